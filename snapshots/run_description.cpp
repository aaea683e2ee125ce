#include "snapshots/run_description.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "input/input_checks.hpp"
#include "input/input_files.hpp"
#include "input/program_inputs.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "snapshots/snapshot_run_data.hpp"

namespace tavik::snapshots {

namespace {

constexpr size_t par_line_length = 80;
constexpr int32_t par_lines_read = 35;       // lines after the sheets' lines that are read
constexpr int32_t par_lines_allocated = 43;  // the scratch table's lines after the sheets'

bool open_run_file(std::string_view name) {
  return input::given(name) &&
         input::open_existing_for_reading(run_file_unit, rt::trim_right(name)).ok();
}

void close_run_file() { (void)rt::close_unit(run_file_unit); }

}  // namespace

void read_run_input(int32_t& code) {
  SnapshotRunData& d = snapshot_run_data;
  code = 0;
  if (!input::open_existing_for_reading(run_file_unit, rt::trim_right(d.run_input_file)).ok()) {
    code = 10;
    return;
  }
  auto inp = std::make_unique<input::TavikInp>();
  std::string faux, fdll;
  int32_t faux_lt_only = 0;
  input::read_input_stru(run_file_unit, log_inp_unit, *inp, faux, fdll, faux_lt_only);
  close_run_file();
  d.inp = *inp;
  d.aux_force_series = std::string(rt::trim_right(faux));
  d.dll_force_series = std::string(rt::trim_right(fdll));
  d.aux_only_via_morison = faux_lt_only != 0;
  d.MORISONLOADONLY = input::solver_input_scalars.MORISONLOADONLY;
  d.XMTN = input::solver_input_scalars.XMTN;
  d.YMTN = input::solver_input_scalars.YMTN;
  d.ZMTN = input::solver_input_scalars.ZMTN;
  d.mode_code = d.inp.MODE == 0 ? 3 : (d.inp.MODE == 7 ? 2 : 1);

  // The rudders, then the two roll-couple points on the transverse axis; their
  // half beam comes with the ship parameters.
  const int32_t nrud = std::max(d.inp.IRUD, 0);
  d.npoint_force = nrud + 2;
  d.point_force_positions.allocate(3, d.npoint_force);
  for (int32_t i = 1; i <= nrud; ++i) {
    d.point_force_positions(1, i) = d.inp.RUD_XR(i);
    d.point_force_positions(2, i) = d.inp.RUD_YR(i);
    d.point_force_positions(3, i) = d.inp.RUD_ZR(i);
  }
}

void read_ssg_header(int32_t& code) {
  SnapshotRunData& d = snapshot_run_data;
  code = 0;
  if (!open_run_file(d.inp.FILE_SSG)) {
    code = 20;
    return;
  }
  std::string line;
  bool ok = rt::read_text_record(run_file_unit, line).ok();
  const std::string head = rt::fixed(line, 11);
  if (ok && head.substr(0, 7) == "Version" && head.substr(8, 3) == "2.0") {
    std::string code_text(1, ' ');
    ok = rt::read_text_record(run_file_unit, line).ok();
    d.ssg_title = rt::fixed(line, 80);
    ok = ok && rt::read_list(run_file_unit, d.ssg_symmetry, code_text).ok() &&
         rt::read_list(run_file_unit, d.nsheets).ok() &&
         rt::read_list(run_file_unit, d.lc_dx, d.lc_dy, d.lc_dz, d.lc_heel, d.lc_trim, d.lc_rotz)
             .ok() &&
         rt::read_list(run_file_unit, d.lc_rotate_first).ok();
    d.ssg_symmetry_code = rt::fixed(code_text, 1);
  } else if (ok) {
    d.ssg_title = rt::fixed(head, 80);
    ok = rt::read_list(run_file_unit, d.ssg_symmetry).ok() &&
         rt::read_text_record(run_file_unit, line).ok();
    // A line with the sheet count, the vertical shift and the trim only gives dx = 0.
    ok = ok && rt::read_list_from(rt::fixed(line, 76) + " 0.0", d.nsheets, d.lc_dz, d.lc_trim,
                                  d.lc_dx)
                   .ok();
    d.lc_dy = d.lc_heel = d.lc_rotz = 0.0f;
    d.lc_rotate_first = false;
  }
  close_run_file();
  // A header that cannot be read leaves no placement to trust.
  const bool finite = std::isfinite(d.lc_dx) && std::isfinite(d.lc_dy) &&
                      std::isfinite(d.lc_dz) && std::isfinite(d.lc_heel) &&
                      std::isfinite(d.lc_trim) && std::isfinite(d.lc_rotz);
  if (!ok || !finite || d.nsheets < 0) code = 20;
}

void read_ship_parameters(int32_t nsheets, int32_t& code) {
  SnapshotRunData& d = snapshot_run_data;
  code = 0;
  std::vector<std::string> lines;
  try {
    lines.assign(static_cast<size_t>(nsheets + par_lines_allocated),
                 std::string(par_line_length, ' '));
  } catch (const std::bad_alloc&) {
    code = 99;
    return;
  }
  if (!open_run_file(d.inp.SHIPPAR)) {
    code = 30;
    return;
  }
  std::string record;
  for (int32_t k = 0; k < nsheets + par_lines_read; ++k) {
    const rt::IoStatus st = rt::read_text_record(run_file_unit, record);
    if (st.end_of_file()) break;
    if (!st.ok()) {
      close_run_file();
      code = 30;
      return;
    }
    lines[static_cast<size_t>(k)] = rt::fixed(record, par_line_length);
  }
  close_run_file();

  // One value from columns 47-58 of a line counted from the sheets' lines; a
  // blank field (or a line the file does not have) gives 0, a field that is
  // no finite number makes the par-file unreadable.
  bool readable = true;
  auto value = [&](int32_t offset) {
    const std::string field = lines[static_cast<size_t>(nsheets + offset - 1)].substr(46, 12);
    float v = 0.0f;
    if (rt::trim(field).empty()) return v;
    if (!rt::read_list_from(field, v).ok() || !std::isfinite(v)) readable = false;
    return v;
  };
  d.par_length = value(12);
  d.par_beam = value(14);
  d.par_volume = value(16);
  d.par_area_1 = value(17);
  for (int32_t c = 0; c < 3; ++c) d.par_point_1[c] = value(18 + c);
  d.par_area_2 = value(23);
  d.par_mass = value(27);
  for (int32_t c = 0; c < 3; ++c) d.par_point_2[c] = value(29 + c);
  if (!readable) {
    code = 30;
    return;
  }
  // The roll-couple points of the point-force series lie at half the beam.
  const int32_t n = d.npoint_force;
  if (n >= 2) {
    d.point_force_positions(2, n - 1) = d.par_beam / 2.0f;
    d.point_force_positions(2, n) = -d.par_beam / 2.0f;
  }
}

void read_run_description(int32_t& code) {
  int32_t c = 0;
  read_run_input(c);
  if (c == 0) read_ssg_header(c);
  if (c == 0) read_ship_parameters(snapshot_run_data.nsheets, c);
  code = -c;
}

}  // namespace tavik::snapshots

#include "snapshots/run_description.hpp"

#include <memory>
#include <string>
#include <vector>

#include "input/input_checks.hpp"
#include "input/input_files.hpp"
#include "input/program_inputs.hpp"
#include "input/run_description.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "snapshots/snapshot_run_data.hpp"
#include "support/results/run_files.hpp"

namespace tavik::snapshots {

namespace {

constexpr int32_t par_lines_read = 35;       // lines after the sheets' lines that are read
constexpr int32_t par_lines_allocated = 43;  // the scratch table's lines after the sheets'

bool open_run_file(std::string_view name) {
  return input::given(name) &&
         input::open_existing_for_reading(run_file_unit, rt::trim_right(name)).ok();
}

void close_run_file() {
  (void)rt::close_unit(run_file_unit);
}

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
  input::point_force_points(d.inp, d.point_force_positions);
  d.npoint_force = static_cast<int32_t>(d.point_force_positions.extent(2));
}

void read_ssg_header(int32_t& code) {
  SnapshotRunData& d = snapshot_run_data;
  code = 0;
  if (!open_run_file(d.inp.FILE_SSG)) {
    code = 20;
    return;
  }
  const bool ok = support::read_sheet_file_header(run_file_unit, d.ssg).ok();
  close_run_file();
  // A header that cannot be read leaves no placement to trust.
  if (!ok || !support::holds_placement(d.ssg)) code = 20;
}

void read_ship_parameters(int32_t nsheets, int32_t& code) {
  SnapshotRunData& d = snapshot_run_data;
  code = 0;
  std::vector<std::string> lines;
  try {
    lines.assign(static_cast<size_t>(nsheets + par_lines_allocated),
                 std::string(support::ship_parameter_line_length, ' '));
  } catch (const std::bad_alloc&) {
    code = 99;
    return;
  }
  if (!open_run_file(d.inp.SHIPPAR)) {
    code = 30;
    return;
  }
  const bool lines_read =
      support::read_ship_parameter_lines(run_file_unit, nsheets + par_lines_read, lines).ok();
  close_run_file();
  if (!lines_read) {
    code = 30;
    return;
  }

  // A blank field (or a line the file does not have) gives 0, a field that is
  // no finite number makes the par-file unreadable.
  input::RunParticulars p;
  const bool readable = input::read_run_particulars(lines, nsheets, true, p) == 0;
  d.par_length = p.total_length;
  d.par_beam = p.beam;
  d.par_volume = p.displacement;
  d.par_area_1 = p.wetted_area;
  for (int32_t c = 0; c < 3; ++c) d.par_point_1[c] = p.LCB[c];
  d.par_area_2 = p.waterplane_area;
  d.par_mass = p.mass;
  for (int32_t c = 0; c < 3; ++c) d.par_point_2[c] = p.LCG[c];
  if (!readable) {
    code = 30;
    return;
  }
  // The roll-couple points of the point-force series lie at half the beam.
  input::place_side_points(d.par_beam, d.point_force_positions);
}

void read_run_description(int32_t& code) {
  int32_t c = 0;
  read_run_input(c);
  if (c == 0) read_ssg_header(c);
  if (c == 0) read_ship_parameters(snapshot_run_data.ssg.nsheets, c);
  code = -c;
}

}  // namespace tavik::snapshots

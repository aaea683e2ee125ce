#include "geometry/sheet_file.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "geometry/panel_geometry.hpp"
#include "input/input_files.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry {
namespace {

constexpr int32_t print_unit = 6;
constexpr size_t title_length = 200;
constexpr float pi_single = 3.1415925f;  // the value of pi the sheet files were made with

// Sequential reading of one sheet file by lines, so that an error can name the
// line where it happened. A free-format read takes as many lines as it needs
// for its items; each read starts on a new line.
class SheetFileCursor {
 public:
  SheetFileCursor(int32_t unit, std::string routine)
      : unit_(unit), routine_(std::move(routine)), file_(rt::inquire_unit(unit).name) {}

  const std::string& file() const { return file_; }
  int64_t line() const { return line_; }

  // One line as text; false at the end of the file.
  bool next_line(std::string& text) {
    const rt::IoStatus st = rt::read_text_record(unit_, text);
    if (st.end_of_file()) return false;
    if (!st.ok()) fail("the file cannot be read", st.message);
    ++line_;
    return true;
  }

  // One free-format read of the items; a read that fails or reaches the end
  // of the file stops the run naming what was being read.
  template <class... A>
  void read(std::string_view what, A&&... items) {
    const rt::IoStatus st = try_read(items...);
    if (st.ok()) return;
    if (st.end_of_file()) fail_at_end("the file ends before " + std::string(what));
    fail("cannot read " + std::string(what), st.message);
  }

  // The same, returning the status instead of stopping: end of file and
  // unreadable values are the caller's to handle. A number that is not
  // finite is unreadable.
  template <class... A>
  rt::IoStatus try_read(A&&... items) {
    const std::vector<rt::InItem> list = rt::make_in_list(std::forward<A>(items)...);
    std::vector<std::string> records;
    std::string text;
    if (!next_line(text)) return rt::IoStatus::error(rt::IOSTAT_END, "end of file");
    records.push_back(std::move(text));
    for (;;) {
      const rt::IoStatus st = rt::read_list_directed_records(records, list);
      const bool needs_more = st.end_of_file() || st.code == rt::IOERR_SHORT_RECORD;
      if (st.ok() && !rt::all_finite(list))
        return rt::IoStatus::error(rt::IOERR_BAD_VALUE, "a value is not a finite number");
      if (!needs_more) return st;
      if (!next_line(text)) return rt::IoStatus::error(rt::IOSTAT_END, "end of file");
      records.push_back(std::move(text));
    }
  }

  // A problem found on the line read last.
  [[noreturn]] void fail(const std::string& problem, const std::string& detail) const {
    stop(problem + " (line " + std::to_string(line_) + ").", detail);
  }
  [[noreturn]] void fail_at_end(const std::string& problem) const {
    stop(problem + " (after line " + std::to_string(line_) + ").", "");
  }

 private:
  [[noreturn]] void stop(const std::string& line, const std::string& detail) const {
    rt::write_list(print_unit, "ERROR: Error detected in " + routine_ + ":");
    rt::write_list(print_unit, "Sheet file: " + std::string(rt::trim(file_)));
    rt::write_list(print_unit, line);
    if (!detail.empty()) rt::write_list(print_unit, detail);
    support::error_stop();
  }

  int32_t unit_;
  std::string routine_;
  std::string file_;
  int64_t line_ = 0;
};

// The extents of the panel model the reader may fill.
struct Capacity {
  int64_t sheets = 0;
  int64_t nodes = 0;
  int64_t positions = 0;
};

Capacity capacity_of(const PANEL_ARRAYS& pa) {
  Capacity c;
  c.sheets = std::min(
      {pa.NP1.extent(1), pa.NP2.extent(1), pa.NP.extent(1), pa.KP.extent(1), pa.MP.extent(1)});
  c.nodes = pa.sheet_nodes.extent(1) >= 3 ? pa.sheet_nodes.extent(2) : 0;
  int64_t p = pa.indom.extent(1);
  for (int64_t e :
       {pa.panel_corners.extent(2), pa.neighbour_stencil.extent(2), pa.xct.extent(2),
        pa.panel_axes.extent(3), pa.corner_xi.extent(2), pa.corner_eta.extent(2),
        pa.side_length.extent(2), pa.panel_moments.extent(2), pa.mode_normal.extent(2),
        pa.skew_tan.extent(1), pa.skew_cos.extent(1), pa.length_i.extent(1), pa.length_j.extent(1),
        pa.panel_jacobian.extent(3), pa.panel_jacobian_inv.extent(3),
        pa.centroid_jacobian_inv.extent(3), pa.kutta_table.extent(2)})
    p = std::min(p, e);
  c.positions = p;
  return c;
}

// State of a read across the one or two files of a model.
struct ReadState {
  const SheetReadOptions& options;
  SheetFileModel& model;
  PANEL_ARRAYS& pa;
  Capacity cap;
  int64_t nodes = 0;  // nodes stored so far
  float wl_tol = 0;   // waterline tolerance, compared with the scaled z
};

// Records 1 to 6 (current layout) or 1 to 3 (old layout); returns the sheet
// count of the file.
int32_t read_header(SheetFileCursor& in, ReadState& rs) {
  SheetFileModel& m = rs.model;
  std::string line;
  if (!in.next_line(line)) in.fail("the file is empty", "");
  m.title = rt::fixed(line, title_length);
  const bool current = m.title.compare(0, 7, "Version") == 0 && m.title.compare(8, 3, "2.0") == 0;
  int32_t nsheet = 0;
  m.marker = " ";
  // The translation, still in metres, on the line just read.
  auto check_translation = [&] {
    for (const float d : {m.DX, m.DY, m.DZ})
      if (std::fabs(d) > max_hull_coordinate)
        in.fail("a translation of the loading condition lies beyond " +
                    hull_coordinate_limit_text(),
                "");
  };
  auto read_symmetry = [&] {
    in.read("the symmetry flag and marker", m.symmetry, rt::fixed_text(m.marker, 1));
    if (m.symmetry != 0 && m.symmetry != 1)
      in.fail("symmetry flag " + std::to_string(m.symmetry) +
                  " is neither 0 (whole body) nor 1 (half body mirrored in y = 0)",
              "");
  };
  if (current) {
    if (!in.next_line(line)) in.fail_at_end("the file ends before the title record");
    m.title = rt::fixed(line, title_length);
    read_symmetry();
    in.read("the number of sheets", nsheet);
    in.read("the loading condition (DX, DY, DZ, HEEL, TRIM, ROTZ)", m.DX, m.DY, m.DZ, m.HEEL,
            m.TRIM, m.ROTZ);
    check_translation();
    in.read("ROTATE_FIRST", m.ROTATE_FIRST);
    m.HEEL = m.HEEL * pi_single / 180.0f;
    m.TRIM = m.TRIM * pi_single / 180.0f;
    m.ROTZ = m.ROTZ * pi_single / 180.0f;
    m.DX /= rs.options.ALENGTH;
    m.DY /= rs.options.ALENGTH;
    m.DZ /= rs.options.ALENGTH;
  } else {
    read_symmetry();
    in.read("the number of sheets, DZ, TRIM and DX", nsheet, m.DZ, m.TRIM, m.DX);
    m.DY = m.HEEL = m.ROTZ = 0.0f;
    check_translation();
    m.ROTATE_FIRST = false;
    m.TRIM = m.TRIM * pi_single / 180.0f;
    m.DX /= rs.options.ALENGTH;
    m.DZ /= rs.options.ALENGTH;
  }
  if (nsheet < 0) in.fail("negative number of sheets " + std::to_string(nsheet), "");
  return nsheet;
}

// Sheet K: header, nodes, corner table and waterline extent. Returns false
// (with the status set) when a hull sheet has too few panels.
bool read_sheet(SheetFileCursor& in, ReadState& rs, int32_t K, bool second_file) {
  PANEL_ARRAYS& pa = rs.pa;
  SheetFileModel& m = rs.model;
  const std::string sheet = "sheet " + std::to_string(K);
  int32_t N1 = 0, N2 = 0, kp = 0, mp = 0;
  in.read("the header of " + sheet, N1, N2, kp, mp);
  pa.KP(K) = kp;
  pa.MP(K) = mp;

  if (kp == 3 || second_file) {
    if (N1 < 5 || N2 < 5) m.few_panels_warning = 1;
  } else {
    if (N1 < 5 || N2 < 5) {
      m.status = sheet_file_too_few_panels;
      return false;
    }
    if (rs.options.KP2MP0_ALLOWED && kp == 2 && mp == 0) pa.MP(K) = 2;
  }
  if (N1 < 0 || N2 < 0)
    in.fail(
        "negative panel count " + std::to_string(N1) + " x " + std::to_string(N2) + " of " + sheet,
        "");

  const int64_t n1 = N1, n2 = N2;
  const int64_t sheet_nodes = (n1 + 1) * (n2 + 1);
  const int64_t sheet_positions = (n1 + 2) * (n2 + 2);
  if (rs.nodes + sheet_nodes > rs.cap.nodes)
    in.fail(sheet + " brings the nodes to " + std::to_string(rs.nodes + sheet_nodes) +
                ", more than the panel model holds (" + std::to_string(rs.cap.nodes) + ")",
            "");
  if (m.npositions + sheet_positions > rs.cap.positions)
    in.fail(sheet + " brings the spline positions to " +
                std::to_string(m.npositions + sheet_positions) +
                ", more than the panel model holds (" + std::to_string(rs.cap.positions) + ")",
            "");

  const int64_t first_node = rs.nodes;
  for (int64_t k = 1; k <= sheet_nodes; ++k) {
    float x = 0, y = 0, z = 0;
    in.read("node " + std::to_string(k) + " of " + sheet, x, y, z);
    for (const float v : {x, y, z})
      if (std::fabs(v) > max_hull_coordinate)
        in.fail("node " + std::to_string(k) + " of " + sheet + " lies beyond " +
                    hull_coordinate_limit_text(),
                "");
    pa.sheet_nodes(1, first_node + k) = x / rs.options.ALENGTH;
    pa.sheet_nodes(2, first_node + k) = y / rs.options.ALENGTH;
    pa.sheet_nodes(3, first_node + k) = z / rs.options.ALENGTH;
  }
  rs.nodes += sheet_nodes;

  const int32_t np1 = N1 + 2, np2 = N2 + 2;
  pa.NP1(K) = np1;
  pa.NP2(K) = np2;
  pa.NP(K) = np1 * np2;

  // Node (p, q) of the sheet, p along the first and q along the second direction.
  auto node = [&](int64_t p, int64_t q) { return first_node + (q - 1) * (n1 + 1) + p; };
  const bool waterline = !second_file && pa.KP(K) == 2 && pa.MP(K) > 0;
  for (int32_t b = 1; b <= np2; ++b)
    for (int32_t a = 1; a <= np1; ++a) {
      const int64_t l = m.npositions + static_cast<int64_t>(b - 1) * np1 + a;
      if (a < 2 || a > np1 - 1 || b < 2 || b > np2 - 1) {
        for (int k = 1; k <= 12; ++k) pa.panel_corners(k, l) = 0.0f;
        continue;
      }
      const int64_t nd[4] = {node(a, b), node(a, b - 1), node(a - 1, b - 1), node(a - 1, b)};
      for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i)
          pa.panel_corners(4 * i + c + 1, l) = pa.sheet_nodes(i + 1, nd[c]);
      if (waterline)
        for (int c = 1; c <= 4; ++c) {
          if (std::fabs(pa.panel_corners(8 + c, l)) < rs.wl_tol) {
            const float x = pa.panel_corners(c, l);
            if (x > m.xwl_max) m.xwl_max = x;
            if (x < m.xwl_min) m.xwl_min = x;
          }
        }
    }
  m.npositions += pa.NP(K);
  return true;
}

// Kutta block: an optional count, then that many records stored at their
// position numbers. Every field is checked against the model read so far
// (nsheet sheets): the wake position (the key), the hull sheet, the edge
// code, the two hull positions and their column codes.
void read_kutta_block(SheetFileCursor& in, ReadState& rs, int32_t nsheet) {
  PANEL_ARRAYS& pa = rs.pa;
  SheetFileModel& m = rs.model;
  for (int64_t l = 1; l <= m.npositions; ++l) pa.kutta_table(1, l) = 0;
  m.n_kutta = 0;
  int32_t count = 0;
  if (!in.try_read(count).ok()) return;  // no Kutta block
  if (count < 0) in.fail("negative number of Kutta records " + std::to_string(count), "");
  m.n_kutta = count;
  for (int32_t r = 1; r <= count; ++r) {
    int32_t pos = 0, v[6] = {};
    in.read("Kutta record " + std::to_string(r), pos, v[0], v[1], v[2], v[3], v[4], v[5]);
    const std::string record = "Kutta record " + std::to_string(r);
    auto check = [&](int64_t value, int64_t lo, int64_t hi, const char* what) {
      if (value < lo || value > hi)
        in.fail(record + " names " + what + " " + std::to_string(value) + ", outside " +
                    std::to_string(lo) + " .. " + std::to_string(hi),
                "");
    };
    check(pos, 1, m.npositions, "position");
    check(v[0], 1, nsheet, "hull sheet");
    check(v[1], 1, 4, "edge code");
    check(v[2], 1, m.npositions, "hull position");
    check(v[3], 1, m.npositions, "hull position");
    check(v[4], 1, 4, "column code");
    check(v[5], 1, 4, "column code");
    for (int k = 0; k < 6; ++k) pa.kutta_table(k + 1, pos) = v[k];
  }
}

void derive_position_geometry(ReadState& rs) {
  PANEL_ARRAYS& pa = rs.pa;
  const SheetFileModel& m = rs.model;
  build_neighbour_stencil(m.nsheet, pa.NP1, pa.NP2, m.npositions, pa.neighbour_stencil);
  mark_real_panels(m.nsheet, pa.NP1, pa.NP2, pa.indom);
  panel_geometry_pass(m.npositions, pa);
  centroid_derivative_pass(m.nsheet, pa);
}

void start_model(ReadState& rs, SheetFileCursor& in) {
  rs.cap = capacity_of(rs.pa);
  if (rs.pa.mode_normal.extent(1) < 6)
    in.fail("the panel model holds fewer than 6 mode normals per position", "");
  SheetFileModel& m = rs.model;
  m.npositions = 0;
  m.xwl_max = -1.0e15f;
  m.xwl_min = 1.0e15f;
  m.few_panels_warning = 0;
  m.n_kutta = 0;
  m.status = sheet_file_ok;
  rs.wl_tol = 1.0e-5f * rs.options.ALENGTH;
}

void open_sheet_file(int32_t unit, const std::string& name) {
  input::OPEN_INPUT_FILES(print_unit, unit, rt::trim(name), "formatted");
}

}  // namespace

std::string hull_coordinate_limit_text() {
  return std::string(rt::trim(rt::format("(1PE9.1)", max_hull_coordinate))) + " m";
}

SheetReadOptions sheet_read_options(float ALENGTH) {
  SheetReadOptions o;
  o.ALENGTH = ALENGTH;
  o.KP2MP0_ALLOWED = input::solver_input_scalars.KP2MP0_ALLOWED;
  return o;
}

void read_sheet_file(const SheetReadOptions& options, int32_t unit, SheetFileModel& model,
                     PANEL_ARRAYS& pa) {
  SheetFileCursor in(unit, "read_sheet_file");
  ReadState rs{options, model, pa, {}};
  start_model(rs, in);
  const int32_t nsheet = read_header(in, rs);
  model.nsheet = nsheet;
  if (nsheet > rs.cap.sheets) {
    model.status = sheet_file_too_many_sheets;
    return;
  }
  for (int32_t K = 1; K <= nsheet; ++K)
    if (!read_sheet(in, rs, K, false)) return;
  read_kutta_block(in, rs, nsheet);
  (void)rt::close_unit(unit);
  derive_position_geometry(rs);
}

void open_read_sheet_file(const SheetReadOptions& options, int32_t unit,
                          const std::string& file_ssg, const std::string& file_fs,
                          SheetFileModel& model, PANEL_ARRAYS& pa) {
  const char* routine = "open_read_sheet_file";
  open_sheet_file(unit, file_ssg);
  int32_t first_count = 0;
  {
    SheetFileCursor in(unit, routine);
    ReadState rs{options, model, pa, {}};
    start_model(rs, in);
    first_count = read_header(in, rs);
    model.nsheet = first_count;
    if (first_count > rs.cap.sheets) {
      model.status = sheet_file_too_many_sheets;
      return;
    }
    for (int32_t K = 1; K <= first_count; ++K)
      if (!read_sheet(in, rs, K, false)) return;
    (void)rt::close_unit(unit);

    open_sheet_file(unit, file_fs);
    SheetFileCursor in2(unit, routine);
    rs.cap = capacity_of(pa);
    const int32_t second_count = read_header(in2, rs);
    if (static_cast<int64_t>(first_count) + second_count > rs.cap.sheets) {
      model.status = sheet_file_too_many_sheets;
      return;
    }
    for (int32_t K = first_count + 1; K <= first_count + second_count; ++K)
      read_sheet(in2, rs, K, true);
    read_kutta_block(in2, rs, first_count + second_count);
    model.nsheet = first_count + second_count;
    (void)rt::close_unit(unit);
    derive_position_geometry(rs);
  }
}

void report_sheet_file_status(int32_t message_unit, const SheetFileModel& model) {
  // The warning comes first: a status stop below must not hide it.
  if (model.few_panels_warning == 1) {
    rt::write_list(message_unit, "WARNING: Too few elements on some free surface patches.");
    rt::write_list(message_unit, "         The recommended minimum element number is 5.");
    rt::write_list(message_unit, std::string(39, ' '));
  }
  switch (model.status) {
    case sheet_file_ok:
      break;
    case sheet_file_too_many_sheets:
      rt::write_list(message_unit, "ERROR: Too many spline sheets.");
      support::error_stop();
    case sheet_file_too_many_panels:
      rt::write_list(message_unit, "ERROR: Too many panels.");
      support::error_stop();
    case sheet_file_too_many_nodes:
      rt::write_list(message_unit, "ERROR: Too many nodes in first direction.");
      support::error_stop();
    case sheet_file_too_few_panels:
      rt::write_list(message_unit, "ERROR: Too few elements on some wet patches.");
      rt::write_list(message_unit, "       The number of mesh in longitudinal and ");
      rt::write_list(message_unit, "       girthwise directions on each patch ");
      rt::write_list(message_unit, "       should be larger than or equal to 5.");
      support::error_stop();
    default:
      rt::write_list(message_unit, "ERROR: Error detected in read_sheet_file:");
      rt::write_list(message_unit, "Unknown status " + std::to_string(model.status));
      support::error_stop();
  }
}

}  // namespace tavik::geometry

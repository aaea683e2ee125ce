/*
 * Turns a sheet file into a panel file. The sheet file is read into memory as a whole; then one
 * pass over the sheets, or two for a half mesh, builds the lists of nodes, panel ranges and
 * corners, and the output is opened once these are complete. It receives the counts, the ranges,
 * the coordinates and the corners in that order. One IoStatus is passed along the write steps, so
 * the first failure skips the remaining ones.
 */
#include "mesh/panel_file.hpp"

#include <cstdio>
#include <new>
#include <vector>

#include "mesh/mesh_state.hpp"
#include "mesh/sheet_writer.hpp"
#include "runtime/edit_fields.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::mesh {

namespace {

// Integers ten to a line in 7 columns.
rt::IoStatus write_integers_10i7(int32_t unit, const std::vector<int32_t>& v) {
  rt::IoStatus st;
  std::string line;
  for (size_t k = 0; k < v.size() && st.ok(); ++k) {
    rt::put_integer(line, v[k], 7);
    // A record goes out after ten values and after the last one: 23 values give lines of 10, 10
    // and 3, and an empty vector writes no line.
    if ((k + 1) % 10 == 0 || k + 1 == v.size()) {
      st = rt::write_text_record(unit, line);
      line.clear();
    }
  }
  return st;
}

// Reals six to a line, E13.5.
rt::IoStatus write_reals_6e13(int32_t unit, const std::vector<float>& v) {
  rt::IoStatus st;
  std::string line;
  for (size_t k = 0; k < v.size() && st.ok(); ++k) {
    rt::put_real_e(line, v[k], 13, 5);
    // Six reals are two nodes of x, y, z, so a node is not split between two lines.
    if ((k + 1) % 6 == 0 || k + 1 == v.size()) {
      st = rt::write_text_record(unit, line);
      line.clear();
    }
  }
  return st;
}

}  // namespace

void write_geo_file(int32_t sheet_unit, const std::string& sheet_file_name, int32_t panel_unit,
                    const std::string& panel_file_name, int32_t& status) {
  const std::string panel_name(rt::trim_right(panel_file_name));
  try {
    SsgContents c;
    std::string error;
    if (!read_ssg_file(sheet_unit, sheet_file_name, c, error)) {
      rt::write_list(print_unit, "ERROR: Error detected in write_geo_file:");
      rt::write_list(print_unit, "Sheet file " + std::string(rt::trim_right(sheet_file_name)) +
                                     " cannot be read: " + error);
      mesh_stage_failed(status, status_writer_failed, "write_geo_file", false);
      return;
    }
    const bool mirrored = c.ISYM == 1;
    const int32_t ns = static_cast<int32_t>(c.sheets.size());
    const int32_t S = mirrored ? 2 * ns : ns;

    // Node numbers of each sheet start after those of the sheets before;
    // mirror sheets follow the last sheet of the file in the same order.
    std::vector<float> nodes;
    std::vector<int32_t> ranges, corners;
    int32_t N = 0, P = 0;
    for (int copy = 0; copy < (mirrored ? 2 : 1); ++copy)
      for (const SsgSheet& sh : c.sheets) {
        const int32_t n1 = sh.N1 + 1, n2 = sh.N2 + 1;
        for (int32_t j = 1; j <= n2; ++j)
          for (int32_t i = 1; i <= n1; ++i) {
            // i runs fastest, as in node() below. With N1 = 2 a row has 3 points, so i = 2, j = 2
            // is p = 4 and node N + 5.
            const size_t p = size_t(j - 1) * n1 + (i - 1);
            nodes.push_back(sh.x[p]);
            nodes.push_back(copy == 0 ? sh.y[p] : -sh.y[p]);
            nodes.push_back(sh.z[p]);
          }
        // First and last panel of the sheet, counted from 1: sheets of 2 x 3 and 4 x 5 panels give
        // 1, 6 and 7, 26.
        ranges.push_back(P + 1);
        ranges.push_back(P + sh.N1 * sh.N2);
        auto node = [&](int32_t i, int32_t j) { return N + (j - 1) * n1 + i; };
        for (int32_t j = 1; j <= sh.N2; ++j)
          for (int32_t i = 1; i <= sh.N1; ++i) {
            if (copy == 0) {
              // The fourth corner carries a minus sign, so every fourth entry of the corner list
              // is negative.
              corners.insert(corners.end(),
                             {node(i + 1, j), node(i, j), node(i, j + 1), -node(i + 1, j + 1)});
            } else {
              // Rows in the opposite order: the corner cycle runs the other way.
              corners.insert(corners.end(),
                             {node(i + 1, j + 1), node(i, j + 1), node(i, j), -node(i + 1, j)});
            }
          }
        // Advanced after the corners are built, because node() captures N by reference and needs
        // the count before this sheet.
        N += n1 * n2;
        P += sh.N1 * sh.N2;
      }

    rt::IoStatus st = support::open_output(panel_unit, panel_name);
    if (st.ok()) st = write_integers_10i7(panel_unit, {S, N, P, 4 * P});
    if (st.ok()) st = rt::write_list(panel_unit, ranges);
    if (st.ok()) st = write_reals_6e13(panel_unit, nodes);
    if (st.ok()) st = write_integers_10i7(panel_unit, corners);
    // Called after a failed write too, so the unit is finished on both paths; its result replaces
    // st.
    st = support::finish_output(panel_unit, st);
    if (!st.ok()) {
      support::report_output_failure(print_unit, "write_geo_file", st,
                                     "Panel file " + panel_name + " cannot be written");
      mesh_stage_failed(status, status_writer_failed, "write_geo_file", false);
    }
  } catch (const std::bad_alloc&) {
    (void)rt::close_unit(sheet_unit);
    support::drop_output(panel_unit);
    mesh_stage_failed(status, status_writer_failed, "write_geo_file", true);
  }
}

}  // namespace tavik::mesh

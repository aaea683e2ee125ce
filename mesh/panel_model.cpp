/*
 * Writes card files: a panel model made from the sheets of one type, and two hierarchy files that
 * place numbered models under a top superelement. write_panel_fem walks the sheets twice, first
 * for nodes and then for elements, and both walks must skip the same sheets and count nodes alike.
 * The hierarchy functions use the sheet file's name but not its data, and tie their cards together
 * by reference numbers from 1 upward. The results of single cards are not tested; close() decides
 * whether a file counts as written.
 */
#include "mesh/panel_model.hpp"

#include <cstdio>
#include <new>

#include "mesh/mesh_state.hpp"
#include "mesh/sheet_writer.hpp"
#include "runtime/edit_fields.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/results/card_format.hpp"
#include "support/run/run_outputs.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::mesh {

std::string panel_model_file_name(std::string_view sheet_file_name, int32_t n) {
  const std::string_view name = rt::trim_right(sheet_file_name);
  const size_t cut = name.find_last_of("/\\");
  // The separator is kept: "out/hull.ssg" with n = 7301 gives "out/T7301.FEM", and a name without
  // a separator gives "T7301.FEM".
  std::string out(cut == std::string_view::npos ? std::string_view() : name.substr(0, cut + 1));
  out += 'T';
  rt::put_integer(out, n, 4);
  out += ".FEM";
  return out;
}

namespace {

using support::CardFile;

void report_failure(std::string_view routine, const std::string& what) {
  rt::write_list(print_unit, "ERROR: Error detected in " + std::string(routine) + ":");
  rt::write_list(print_unit, what);
}

void superelement_cards(CardFile& f, int32_t top, const std::vector<int32_t>& subs) {
  // The first value counts the values in use, itself included: nine here, with the last three
  // zeros as filler. HSUPTRAN and HIERARCH cards follow the same rule.
  f.card("HSUPSTAT", {9, double(top), 12, 0, 5, 0, 0, 0, -1, 0, 0, 0});
  for (const int32_t s : subs) f.card("HSUPSTAT", {9, double(s), 1, 6, 1, 2, 0, 1, -1, 0, 0, 0});
}

// Transformation t: the identity, or the mirror image y -> -y when d = -1.
void transformation_card(CardFile& f, int32_t t, double d) {
  // After the count and t come the 16 values of a 4 x 4 matrix, which makes 18; d stands in the
  // second diagonal place and so multiplies y.
  f.card("HSUPTRAN", {18, double(t), 1, 0, 0, 0, 0, d, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0});
}

}  // namespace

void write_panel_fem(int32_t sheet_unit, const std::string& sheet_file_name, int32_t model_unit,
                     int32_t sheet_type, int32_t n, const Placement& place, int32_t& status) {
  const std::string model_name = panel_model_file_name(sheet_file_name, n);
  try {
    SsgContents c;
    std::string error;
    if (!read_ssg_file(sheet_unit, sheet_file_name, c, error)) {
      report_failure("write_panel_fem", "Sheet file " +
                                            std::string(rt::trim_right(sheet_file_name)) +
                                            " cannot be read: " + error);
      mesh_stage_failed(status, status_writer_failed, "write_panel_fem", false);
      return;
    }
    CardFile f(model_unit, model_name);
    f.card("IDENT", {1, double(n), 0, 0});
    int32_t m = 0;
    for (const SsgSheet& sh : c.sheets) {
      // Skipped sheets use up no node numbers, so m runs from 1 without gaps.
      if (sh.KP != sheet_type) continue;
      for (size_t p = 0; p < sh.x.size(); ++p) {
        ++m;
        float x = sh.x[p], y = sh.y[p], z = sh.z[p];
        support::to_global_coords(x, y, z, place.DX, place.DY, place.DZ, place.HEEL, place.TRIM,
                                  place.ROTZ, place.ROTATE_FIRST);
        f.card("GNODE", {double(m), double(m), 6, 123456});
        f.card("GCOORD", {double(m), x, y, z});
      }
    }
    int32_t e = 0, b = 0;
    for (const SsgSheet& sh : c.sheets) {
      if (sh.KP != sheet_type) continue;
      // b is the number of nodes in the chosen sheets before this one. It agrees with m of the
      // first walk as long as a sheet holds (N1 + 1) * (N2 + 1) points: after a first sheet of 2 x
      // 3 panels b is 12, and the next sheet starts at node 13.
      auto node = [&](int32_t q, int32_t r) { return double(b + (r - 1) * (sh.N1 + 1) + q); };
      for (int32_t r = 1; r <= sh.N2; ++r)
        for (int32_t q = 1; q <= sh.N1; ++q) {
          ++e;
          f.card("GELMNT1", {double(e), double(e), 24, 0, node(q + 1, r), node(q, r),
                             node(q, r + 1), node(q + 1, r + 1)});
          f.card("BEUSLO", {1, 3, 0, 0, double(e), 1, 0, 1, -1, 0, 0, 0});
          f.card("GELREF1", {double(e), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        }
      b += (sh.N1 + 1) * (sh.N2 + 1);
    }
    f.card("BNBCD", {1, 6, 4, 4, 4, 4, 4, 4});
    f.card("IEND", {0, 0, 0, 0});
    if (!f.close()) {
      support::report_output_failure(print_unit, "write_panel_fem", f.status(),
                                     "Panel model " + model_name + " cannot be written");
      mesh_stage_failed(status, status_writer_failed, "write_panel_fem", false);
    }
  } catch (const std::bad_alloc&) {
    (void)rt::close_unit(sheet_unit);
    // f belongs to the try block and is already destroyed here, so the output is dropped by its
    // unit number.
    support::drop_output(model_unit);
    mesh_stage_failed(status, status_writer_failed, "write_panel_fem", true);
  }
}

bool write_hierarchy_t7310(const std::string& sheet_file_name, int32_t model_unit, int32_t n,
                           int32_t ISYM) {
  const bool mirrored = ISYM >= 1;
  const std::string name = panel_model_file_name(sheet_file_name, n);
  CardFile f(model_unit, name);
  f.card("IDENT", {2, double(n), 0, 0});
  superelement_cards(f, n, {7301, 7302, 7303});
  for (const int32_t t : {2, 3, 4}) {
    // Transformations 2 to 4 are identities and 5 to 7 mirror images, so t + 3 is the mirrored
    // partner of t.
    transformation_card(f, t, 1);
    if (mirrored) transformation_card(f, t + 3, -1);
  }
  if (mirrored)
    f.card("HIERARCH", {14, 1, double(n), 1, 2, 0, 0, 6, 2, 3, 4, 5, 6, 7});
  else
    f.card("HIERARCH", {11, 1, double(n), 1, 2, 0, 0, 3, 2, 3, 4, 0});
  const int32_t subs[] = {7301, 7302, 7303};
  for (int32_t k = 0; k < 3; ++k) {
    const double h = 2 + k;
    // h is the number by which the top card refers to this one and also the number of its
    // transformation: 7301 gets 2 and, mirrored, 5; 7303 gets 4 and 7.
    f.card("HIERARCH", {8, h, double(subs[k]), 1, 1, h, 1, 0});
    if (mirrored) f.card("HIERARCH", {8, h + 3, double(subs[k]), 2, 1, h + 3, 1, 0});
  }
  f.card("IEND", {0, 0, 0, 0});
  if (f.close()) return true;
  support::report_output_failure(print_unit, "write_hierarchy_t7310", f.status(),
                                 "Hierarchy file " + name + " cannot be written");
  return false;
}

// Same scheme as write_hierarchy_t7310, with two superelements and no mirror images. Neither
// function catches a failed allocation; it passes on to the caller.
bool write_hierarchy_t7320(const std::string& sheet_file_name, int32_t model_unit, int32_t n) {
  const std::string name = panel_model_file_name(sheet_file_name, n);
  CardFile f(model_unit, name);
  f.card("IDENT", {2, double(n), 0, 0});
  superelement_cards(f, n, {7301, 7302});
  transformation_card(f, 2, 1);
  transformation_card(f, 3, 1);
  f.card("HIERARCH", {10, 1, double(n), 1, 2, 0, 0, 2, 2, 3});
  f.card("HIERARCH", {8, 2, 7301, 1, 1, 2, 1, 0});
  f.card("HIERARCH", {8, 3, 7302, 1, 1, 3, 1, 0});
  f.card("IEND", {0, 0, 0, 0});
  if (f.close()) return true;
  support::report_output_failure(print_unit, "write_hierarchy_t7320", f.status(),
                                 "Hierarchy file " + name + " cannot be written");
  return false;
}

}  // namespace tavik::mesh

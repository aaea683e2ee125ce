/*
 * Takes the hull patches through to the output files of a run. The hull is gridded below and then
 * above the water, the free surface follows, and from there on the results travel through the
 * sheet files, from which the panel files and panel models are made. A negative run.status ends
 * the sequence at once, so no later step works on the results of a failed one.
 */
#include "mesh/mesh_driver.hpp"

#include <algorithm>

#include "mesh/dry_sheet.hpp"
#include "mesh/free_surface.hpp"
#include "mesh/hull_mesh.hpp"
#include "mesh/panel_file.hpp"
#include "mesh/panel_model.hpp"
#include "mesh/sheet_writer.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"

namespace tavik::mesh {

MeshFileNames mesh_file_names(const std::string& FILPRE) {
  const std::string_view trimmed = rt::trim_right(FILPRE);
  // A full prefix of 196 characters gives a .ssg name of 200 characters and a _dry.ssg name of
  // 204.
  const std::string prefix(trimmed.substr(0, std::min<size_t>(trimmed.size(), 196)));
  return {prefix + ".ssg", prefix + ".geo", prefix + "_dry.ssg", prefix + "_dry.geo"};
}

namespace {

// The values must follow the member order of Placement; two swapped floats would still compile.
Placement placement_of(const MeshParameters& p) {
  return {p.DX, p.DY, p.DZ, p.HEEL, p.TRIM, p.ROTZ, p.ROTATE_FIRST};
}

// The loading condition exactly as the sheet file records it (records 5, 6).
bool read_back_loading_condition(const std::string& ssg, MeshParameters& p, int32_t& status) {
  SsgContents c;
  std::string error;
  if (!read_ssg_file(sheet_unit, ssg, c, error)) {
    rt::write_list(print_unit, "ERROR: Error detected in make_mesh_files:");
    rt::write_list(print_unit, "Sheet file " + ssg + " cannot be read back: " + error);
    mesh_stage_failed(status, status_writer_failed, "make_mesh_files", false);
    return false;
  }
  p.DX = c.DX;
  p.DY = c.DY;
  p.DZ = c.DZ;
  // The file holds degrees and p holds radians: 5.729578 comes back as 0.1.
  p.HEEL = c.HEEL / deg_per_rad;
  p.TRIM = c.TRIM / deg_per_rad;
  p.ROTZ = c.ROTZ / deg_per_rad;
  p.ROTATE_FIRST = c.ROTATE_FIRST;
  return true;
}

bool failed(const MeshRun& run) {
  return run.status < 0;
}

}  // namespace

void make_mesh_files(PatchData& d, MeshParameters& p, float vertical_reference, MeshRun& run,
                     HullGrids& g) {
  // With perpendiculars at 0 and 100, DX becomes 50. With a reference of 0 and SINK at -6, DZ
  // becomes 6.
  if (!p.USE_TRANSLATION) {
    p.DX = (d.xAP + d.xFP) / 2.0f;
    p.DZ = vertical_reference - p.SINK;
  }

  make_wet_hull_mesh(placement_of(p), p, d, g, run.status);
  if (failed(run)) return;
  make_dry_hull_mesh(p, d, g, run.status);
  if (failed(run)) return;
  const bool dry = g.DRYFLAG;

  const MeshFileNames names = mesh_file_names(p.FILPRE);
  make_free_surface_mesh({sheet_unit, names.ssg}, d, p, run.IDELETED, run.status);
  if (failed(run)) return;
  // The stage itself has not failed here, so the empty result is turned into a failure before
  // further files are made from it.
  if (free_surface_work.NKEPT == 0) {
    // No wetted patch made a hull sheet: the sheet file holds the free surface alone.
    rt::write_list(print_unit, "ERROR: Error detected in make_free_surface_mesh:");
    rt::write_list(print_unit,
                   "No hull sheet below the waterline: no patch has a usable wetted mesh");
    rt::write_list(print_unit, "at this loading condition. Check the drafts, SINK, HEEL and TRIM.");
    mesh_stage_failed(run.status, status_free_surface_failed, "make_free_surface_mesh", false);
    return;
  }

  if (dry) {
    write_dry_ssg(sheet_unit, names.dry_ssg, p, d.npatch, d.ptype, d.ISYM, run.IDELETED,
                  placement_of(p), g, run.status);
    if (failed(run)) return;
  }

  write_geo_file(sheet_unit, names.ssg, panel_unit, names.geo, run.status);
  if (failed(run)) return;
  if (dry) {
    write_geo_file(sheet_unit, names.dry_ssg, panel_unit, names.dry_geo, run.status);
    if (failed(run)) return;
  }

  // Done before the first panel model, so that every placement_of(p) below carries the values the
  // sheet file holds.
  if (!read_back_loading_condition(names.ssg, p, run.status)) return;

  if (dry) {
    write_panel_fem(sheet_unit, names.dry_ssg, panel_unit, hull_sheet_type, 7301, placement_of(p),
                    run.status);
    if (failed(run)) return;
  }
  write_panel_fem(sheet_unit, names.ssg, panel_unit, hull_sheet_type, 7302, placement_of(p),
                  run.status);
  if (failed(run)) return;
  write_panel_fem(sheet_unit, names.ssg, panel_unit, free_surface_sheet_type, 7303, placement_of(p),
                  run.status);
  if (failed(run)) return;

  // These writers return a bool instead of setting the status; if the first fails, the second is
  // not tried.
  if (!write_hierarchy_t7310(names.ssg, panel_unit, 7310, d.ISYM) ||
      !write_hierarchy_t7320(names.ssg, panel_unit, 7320)) {
    mesh_stage_failed(run.status, status_writer_failed, "make_mesh_files", false);
    return;
  }

  // The free surface shifted back only by DX.
  p.DY = p.DZ = p.HEEL = p.TRIM = p.ROTZ = 0.0f;
  // Uses the same sheets as model 7303 under another placement. The caller gets p back with these
  // five members at zero.
  write_panel_fem(sheet_unit, names.ssg, panel_unit, free_surface_sheet_type, 7373, placement_of(p),
                  run.status);
}

}  // namespace tavik::mesh

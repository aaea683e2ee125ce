/*
 * Carries a run from start-up to the closing success message. Settings build up in layers in the
 * shared parameter block: the defaults file, then the BASELINE keyword, then the dialogue of an
 * interactive run. Once the patch file is read, the drafts are turned into trim and sinkage, the
 * result is checked, and the meshing driver takes over. The helpers that find an unusable input
 * print their message and stop the program, so the steps after them can rely on what was checked.
 */
#include "mesh/mesh_main.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "geometry/sheet_file.hpp"
#include "mesh/defaults.hpp"
#include "mesh/mesh_driver.hpp"
#include "mesh/mesh_state.hpp"
#include "mesh/patch_file.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/banner.hpp"
#include "support/run/command_line.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/run/named_values.hpp"
#include "support/run/run_outputs.hpp"
#include "support/run/run_startup.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::mesh {

MeshIdentity mesh_ident() {
  // __DATE__ is the day this source file was compiled, so a rebuild that does not recompile it
  // keeps the older date.
  return {rt::fixed("NERETH_MESH", 11),
          rt::fixed("Mesh generation for Nereth", 100),
          rt::fixed(support::get_version_text(), 10),
          std::string(10, ' '),
          std::string(100, ' '),
          rt::fixed(support::build_date_text(__DATE__), 11)};
}

namespace {

void say(std::string_view line) {
  rt::write_list(print_unit, line);
}

// INPUT, OUTPUT and MODE from the command line, with their defaults.
void read_keywords(MeshRun& run) {
  int32_t st = 0;
  std::string value(200, ' ');
  support::GetKnownArgWhole("INPUT", value, st, print_unit, "mesh_main");
  if (st == 0) {
    // A given INPUT leaves the extension name blank; the name "defaultsext" goes only with the
    // fallback "defaults".
    run.INPUT = value;
    run.extension_name = std::string(200, ' ');
  } else {
    run.INPUT = rt::fixed("defaults", 200);
    run.extension_name = rt::fixed("defaultsext", 200);
  }
  value.assign(200, ' ');
  support::GetKnownArgWhole("OUTPUT", value, st, print_unit, "mesh_main");
  // Without OUTPUT, the name of the defaults file that was read is also the name written, so an
  // interactive run rewrites its own input.
  run.OUTPUT = st == 0 ? value : run.INPUT;
  std::string mode(5, ' ');
  support::GetKnownArg("MODE", mode, st);
  // Status -4 is accepted as well as 0, provided the value is not blank. Upper case matters
  // because batch() compares with "BATCH" exactly: "batch" selects batch mode, while any other
  // word leaves the run interactive.
  run.MODE = (st == 0 || st == -4) && rt::trimmed_length(mode) > 0
                 ? std::string(rt::trim_right(rt::to_upper(mode)))
                 : std::string("INTER");
}

bool open_patch_file(const std::string& name) {
  int32_t ierr = 0;
  // "OLD" asks for a file that already exists. On success the unit stays open for readgeom, and
  // mesh_main closes it.
  support::OPNFIL(patch_unit, "", name, "", "OLD", "FORMATTED", ierr);
  return ierr == 0;
}

// The loading condition from the drafts at the perpendiculars.
void apply_drafts(MeshParameters& p, const PatchData& d) {
  // Equal perpendiculars would make the divisor of the trim formula below zero.
  if (d.xFP == d.xAP) {
    say("ERROR: Error detected in mesh_main:");
    say("The fore and aft perpendiculars of the pln-file coincide; the trim of the drafts");
    say("cannot be formed. Give two different values xFP and xAP in the pln-file.");
    support::error_stop();
  }
  // BASELINE is added in place, so this function may run only once on a set of parameters; a
  // second call would add it, the trim and the sinkage again.
  p.DRAFTA = p.DRAFTA + p.BASELINE;
  p.DRAFTF = p.DRAFTF + p.BASELINE;
  // With DRAFTA 5, DRAFTF 6, BASELINE 1, xAP 0 and xFP 100, the drafts become 6 and 7, TRIM grows
  // by atan(0.01), about 0.01 rad bow down, and SINK drops by 6.5. BASELINE cancels out of the
  // trim but not out of the mean draft.
  p.TRIM = p.TRIM + std::atan((p.DRAFTF - p.DRAFTA) / (d.xFP - d.xAP));
  p.SINK = p.SINK - (p.DRAFTA + p.DRAFTF) / 2.0f;
}

// Most panels of a patch in one direction: the grid point counts of a patch,
// (NBX + 1)(NBZ + 1), then stay far inside the integer range, and no
// boundary-element mesh comes near it.
constexpr int32_t max_panels_per_direction = 10000;

[[noreturn]] void refuse(std::string_view line1, std::string_view line2) {
  say("ERROR: Error detected in mesh_main:");
  say(line1);
  say(line2);
  support::error_stop();
}

// What no hull can be meshed with: a patch without panels in one direction
// (it would be left out of the mesh without a word) and a placement whose
// sums overflow or lie beyond any hull (a draft or BASELINE near the end of
// the REAL range).
void check_hull_placement(const MeshParameters& p, int32_t npatch) {
  // Only the entries of patches that were read are checked; the rest of the 250 may hold anything.
  for (int32_t k = 1; k <= npatch; ++k) {
    for (const auto& [name, n] : {std::pair{"NBX", p.NBX(k)}, std::pair{"NBZ", p.NBZ(k)}}) {
      const std::string given =
          std::string(name) + "(" + std::to_string(k) + ") = " + std::to_string(n);
      if (n < 1)
        refuse(given + " gives patch " + std::to_string(k) + " no panels.",
               "Every patch needs at least 1 panel in each direction.");
      // At the limit in both directions a patch has 10001 x 10001 = 100,020,001 points, against an
      // int32_t maximum of 2,147,483,647.
      if (n > max_panels_per_direction)
        refuse(given + " is more panels than a patch can take.",
               "A patch takes at most " + std::to_string(max_panels_per_direction) +
                   " panels in each direction.");
    }
  }
  // The drafts already include BASELINE here, hence their labels. DX and DZ are tested as entered,
  // even when USE_TRANSLATION is false and the driver will replace them.
  const std::pair<const char*, float> lengths[] = {{"DRAFTA + BASELINE", p.DRAFTA},
                                                   {"DRAFTF + BASELINE", p.DRAFTF},
                                                   {"SINK", p.SINK},
                                                   {"DX", p.DX},
                                                   {"DY", p.DY},
                                                   {"DZ", p.DZ}};
  // The comparison is negated so that a NaN is refused too: NaN <= limit is false, whereas a plain
  // "greater than" test would let it pass.
  for (const auto& [name, v] : lengths)
    if (!(std::fabs(v) <= geometry::max_hull_coordinate))
      refuse(std::string("The loading condition is out of range: ") + name + " =" +
                 rt::list_directed_value(v) + ".",
             "Lengths of the loading condition must be finite and within " +
                 geometry::hull_coordinate_limit_text() + ".");
  // Angles have no upper limit, only the demand to be finite. They are radians by now, and TRIM
  // includes the part from the drafts.
  for (const auto& [name, v] :
       {std::pair{"TRIM", p.TRIM}, std::pair{"HEEL", p.HEEL}, std::pair{"ROTZ", p.ROTZ}})
    if (!std::isfinite(v))
      refuse(std::string("The loading condition is out of range: ") + name + " is not finite.",
             "Give the angles of the loading condition in degrees.");
}

// Drafts that put the waterline at or above the hull's highest point at both
// perpendiculars leave no part of the hull above the water: the mesh would
// have no waterline. Taken after the drafts include BASELINE.
void check_drafts_below_hull_top(const MeshParameters& p, const PatchData& d) {
  // Starting from minus infinity makes a hull without points fail the test below, since no finite
  // draft is less than that. The points are not yet placed, so their z compares directly with
  // drafts that include BASELINE.
  float top = -std::numeric_limits<float>::infinity();
  for (int32_t k = 1; k <= d.npatch; ++k)
    for (int32_t c = 1; c <= d.ncurv(k); ++c)
      for (int32_t j = 1; j <= d.npts(c, k); ++j) top = std::max(top, d.Z(j, c, k));
  // One end below the top is enough: with the top at 10, drafts of 12 and 8 pass, while 10 and 10
  // are refused. SINK and HEEL play no part.
  if (p.DRAFTA < top || p.DRAFTF < top) return;
  refuse("The drafts put the waterline at or above the hull's highest point: DRAFTA + BASELINE =" +
             rt::list_directed_value(p.DRAFTA) +
             ", DRAFTF + BASELINE =" + rt::list_directed_value(p.DRAFTF) +
             ", highest point z =" + rt::list_directed_value(top) + ".",
         "Give drafts (DRAFTA, DRAFTF from BASELINE) that leave part of the hull above the water.");
}

[[noreturn]] void report_failed_stage(const MeshRun& run) {
  // A stage may have set a negative status without recording its name; the driver is then named
  // instead.
  const std::string stage = run.failed_stage.empty() ? "make_mesh_files" : run.failed_stage;
  say("ERROR: Error detected in " + stage + ":");
  if (run.out_of_memory) say("Can't Allocate required memory");
  rt::write_list(print_unit, "Meshing stopped with status", run.status);
  support::error_stop();
}

void report_deleted_parts(const MeshRun& run, int32_t npatch) {
  for (int32_t i = 1; i <= npatch; ++i) {
    // There is one code per patch, so a patch gets at most one warning: 1 for the wetted mesh, any
    // other nonzero value for the dry one.
    if (run.IDELETED(i) == 0) continue;
    say("WARNING:");
    rt::write_list(
        print_unit,
        run.IDELETED(i) == 1 ? "Mesh on wetted area of part no." : "Mesh on dry area of part no.",
        i);
    say("has been deleted");
  }
}

}  // namespace

void mesh_main() {
  // The blocks are assigned fresh values in place, so nothing from an earlier run in the same
  // process carries over.
  reset_mesh_state();
  PatchData& d = patch_data;
  MeshParameters& p = mesh_parameters;
  MeshRun& run = mesh_run;

  const MeshIdentity id = mesh_ident();
  std::string listing = "tavik_mesh.lis";
  support::NAMSTR("PUT", "OUTNAME", listing);
  int32_t in = input_unit, out = print_unit;
  support::UNITPR(1, in, out);
  int32_t start_status = 0;
  support::PRGINI(
      {rt::trim_right(id.ident), id.title, id.version, id.fourth, id.fifth, id.build_date, "SHORT"},
      start_status);

  read_keywords(run);
  const DefaultsReadResult defaults = read_default_values(
      print_unit, defaults_unit, extension_unit, run.INPUT, run.OUTPUT, run.extension_name, p);

  // Read after the defaults file so that the keyword wins over the file. Status -3 stops the run;
  // any other nonzero status keeps the value p already has.
  float baseline = 0.0f;
  int32_t st = 0;
  support::GetKnownArgReal("BASELINE", baseline, st);
  if (st == 0) p.BASELINE = baseline;
  if (st == -3) {
    say("ERROR: Error detected in mesh_main:");
    say("The value of /BASELINE lies beyond the range of REAL numbers.");
    support::error_stop();
  }

  // A defaults file that could not be read stops only a batch run; an interactive one goes on to
  // the dialogue.
  if (!run.batch()) {
    say("Give name of pln-file (including extension):");
    p.FILNAM = ask_text_default(input_unit, print_unit, p.FILNAM);
  } else if (defaults.error_flag != 0) {
    say("ERROR: Error reading defaults file");
    support::error_stop();
  }

  // A batch run has nobody to ask and stops at the first failure; otherwise the question is
  // repeated until a file opens.
  while (!open_patch_file(p.FILNAM)) {
    const std::string name(rt::trim_right(p.FILNAM));
    const std::string problem = support::input_file_problem(name);
    if (run.batch()) {
      say(problem == "does not exist" ? "ERROR: Pln-file not found"
                                      : "ERROR: Pln-file cannot be opened");
      say("The pln-file " + name + " " + problem + ".");
      support::error_stop();
    }
    say("The pln-file " + name + " " + problem + ".");
    say("Give name of pln-file:");
    p.FILNAM = ask_text_default(input_unit, print_unit, p.FILNAM);
  }
  // The unit is closed before the result is examined, so it is released whether or not the reading
  // succeeded.
  const PatchFileResult patches = readgeom(patch_unit, d);
  (void)rt::close_unit(patch_unit);
  if (patches.status != PatchFileStatus::ok)
    report_patch_file_failure(print_unit, patches, d.npatch);

  // Sized only now because the patch count comes from the patch file. Zero means that nothing was
  // deleted.
  run.IDELETED.resize_fill(0, std::max(d.npatch, 0));

  if (!run.batch()) {
    ask_mesh_parameters(input_unit, print_unit, d.npatch, p, run);
    // Written before apply_drafts changes the parameters, so the file keeps the drafts, TRIM and
    // SINK as entered and can be read again without counting BASELINE twice.
    if (const rt::IoStatus st = write_default_values(extension_unit, run.OUTPUT, p); !st.ok())
      support::stop_output_failure(
          print_unit, "write_default_values", st,
          "The defaults file " + std::string(rt::trim_right(run.OUTPUT)) + " cannot be written");
  }

  apply_drafts(p, d);
  check_hull_placement(p, d.npatch);
  check_drafts_below_hull_top(p, d);
  // No output may replace the hull's patch file or the defaults file, and
  // one run at a time writes the outputs of a stem.
  const MeshFileNames names = mesh_file_names(p.FILPRE);
  // The names come from the same function the driver uses, so the names checked are those it will
  // write.
  support::refuse_outputs_on_inputs(print_unit, "mesh_main",
                                    {{"FILNAM", std::string(rt::trim_right(p.FILNAM))},
                                     {"/INPUT", std::string(rt::trim_right(run.INPUT))},
                                     {"/INPUT", std::string(rt::trim_right(run.INPUT)) + ".inp"}},
                                    {{"FILPRE", names.ssg},
                                     {"FILPRE", names.geo},
                                     {"FILPRE", names.dry_ssg},
                                     {"FILPRE", names.dry_geo}});
  // Dropping the four characters of ".ssg" leaves the shortened prefix that all four names share.
  support::lock_output_stem(print_unit, names.ssg.substr(0, names.ssg.size() - 4));
  make_mesh_files(d, p, 0.0f, run, hull_grids);
  if (run.status < 0) report_failed_stage(run);

  report_deleted_parts(run, d.npatch);
  support::write_finished_success(print_unit);
}

}  // namespace tavik::mesh

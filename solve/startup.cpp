#include "solve/startup.hpp"

#include <cmath>

#include "geometry/hydrostatics.hpp"
#include "input/journal_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "solve/array_sizing.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

bool given(const std::string& name) { return !rt::equal_padded(name, "0"); }

[[noreturn]] void stop(int32_t unit, const std::string& line) {
  (void)rt::write_list(unit, line);
  support::error_stop();
}

}  // namespace

void FILES(input::TavikInp& inp, RunState& run) {
  const int32_t out = run.units.listing;
  // Output files of later steps: each names its member.
  const struct {
    const std::string* name;
    const char* what;
  } outputs[] = {
      {&inp.FILEWP, "the wave-profile and animation output (FILEWP)"},
      {&inp.FILEPR, "the pressure and geometry output (FILEPR)"},
      {&inp.FILEAVD, "the added-resistance output (FILEAVD)"},
      {&inp.FILEPF, "the output file FILEPF"},
      {&inp.FILEFRC, "the force output (FILEFRC)"},
      {&inp.FILEMOT, "the motion output (FILEMOT)"},
      {&inp.DETFRC, "the force-component output (DETFRC)"},
      {&inp.FILEREL, "the relative-motion output (FILEREL)"},
      {&inp.FILEPRESS, "the panel-pressure output (FILEPRESS)"},
      {&inp.FILEACCEL, "the acceleration output (FILEACCEL)"},
      {&inp.FILEWEL, "the wave-elevation output (FILEWEL)"},
      {&inp.FILEDRF, "the drift-force output (FILEDRF)"},
      {&inp.FILE_PANDAT, "the panel data output (FILE_PANDAT)"},
      {&inp.FILE_WLDAT, "the waterline data output (FILE_WLDAT)"},
      {&inp.FILEPRESS_GRN, "the green-water pressure output (FILEPRESS_GRN)"},
      {&inp.FILE_CSTMF, "the constant memory-flow file (FILE_CSTMF)"},
      {&inp.FILEPMOT, "the prescribed motions (FILEPMOT)"},
      {&inp.FILEPMOT_VREM, "the prescribed motions of the marine simulator (FILEPMOT_VREM)"},
      {&inp.FILEPMOT_ROTAVO, "the prescribed motions of the wind-turbine program (FILEPMOT_ROTAVO)"},
  };
  for (const auto& o : outputs)
    if (given(*o.name)) support::stop_not_provided(out, std::string("FILES: ") + o.what);
  if (inp.NOFFUDF > 0) support::stop_not_provided(out, "FILES: the off-body kinematics file (NOFFUDF)");
  if (inp.USE_DLL) support::stop_not_provided(out, "FILES: the user force library (USE_DLL)");
  if (rt::to_lower(rt::trim_right(run.animation_type)) == "byu")
    support::stop_not_provided(out, "FILES: the byu animation files (ANIMTYPE = byu)");

  // The ship-particulars file.
  const std::string shippar(rt::trim_right(inp.SHIPPAR));
  if (!support::open_output(run.units.ship_particulars, shippar).ok())
    stop(out, "ERROR: Unable to open file: " + shippar);
  // No rudder: no rudder file.
  if (inp.IRUD == 0 || !given(inp.FILERUD)) {
    run.rudder_out_unit = 0;
    inp.FILERUD = rt::fixed("0", 200);
  }
  int32_t error = 0;
  input::open_journal_files_off(out, 86, 87, 88, 89, run.units.offbody_points,
                                rt::trim_right(inp.FILEJOU), "OLD", error,
                                offbody_dims.offbody_files_present);
}

}  // namespace tavik::solve

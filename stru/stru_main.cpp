/*
 * Runs a complete load transfer, from reading the run data to writing the load and load-case
 * files. DRUSK drives the steps in a fixed order: input, echo of the settings, pressure results,
 * structural model, load transfer by one of two paths, load-case file, release of the arrays.
 * Settings and results travel mainly through the global stru_input_state and
 * stru_load_input_arrays, so later steps depend on what earlier ones left there. A step that fails
 * prints its reason and ends the program through error_stop.
 */
#include "stru/stru_main.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "stru/direct_series.hpp"
#include "stru/load_cards.hpp"
#include "stru/load_files.hpp"
#include "stru/load_one_pass.hpp"
#include "stru/mapping_arrays.hpp"
#include "stru/mapping_loop.hpp"
#include "stru/model_database.hpp"
#include "stru/panel_search.hpp"
#include "stru/result_type.hpp"
#include "stru/run_data.hpp"
#include "stru/stru_state.hpp"
#include "support/run/banner.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"
#include "support/run/run_outputs.hpp"
#include "support/run/run_startup.hpp"
#include "support/run/system_queries.hpp"
#include "support/run/text_utils.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::stru {

namespace {

// The write status is dropped on purpose of the cast: a line that cannot be printed does not stop
// the run. PRSTOP is where a failed write is checked.
void line(std::string_view t) {
  (void)rt::write_list(print_unit, t);
}
template <class T>
void value(const T& v) {
  (void)rt::write_list(print_unit, v);
}
void stars() {
  line("      " + std::string(49, '*'));
}

// The main routine's lines after a failed step, and the error stop.
// The stop of a step of the load transfer: the program's code and, beside
// it, the step's file and what became of it.
[[noreturn]] void step_failed(int32_t code, const std::string& reason) {
  (void)rt::write_text_record(print_unit, "");
  (void)rt::write_text_record(print_unit, " *** ERROR RETURN FROM DRUSK");
  (void)rt::write_text_record(print_unit, "     ERROR FLAG = " + rt::format("(I10)", code));
  (void)rt::write_text_record(print_unit, " ERROR: " + reason);
  // The reason goes to the error stream as well as to the print unit, so it can be seen without
  // opening the listing.
  std::cerr << "ERROR: " << reason << "\n";
  support::error_stop();
}

// The finite-element file of superelement `type` under the model prefix.
std::string model_file(const std::string& prefix, int32_t type) {
  // The name serves the message about an unreadable model, so a failed FILNUM is no reason to
  // stop: a negative status puts "T?" in place of the number part, as in "RUNT?.FEM" for the
  // prefix "RUN".
  std::string name;
  int32_t status = 0;
  FILNUM("T", type, name, status);
  return std::string(rt::trim_right(prefix)) +
         (status >= 0 ? std::string(rt::trim_right(name)) : "T?") + ".FEM";
}

// Prints the settings and also changes some of them: IACCESS, LBUFFER and WRITEQUASISTATICS are
// brought into combinations the rest of the run expects. It therefore has to run before the load
// files are written, and leaving it out would change more than the listing.
void settings_echo(const MainRunData& run, int32_t waterline) {
  StruInputState& s = stru_input_state;
  line("Prefix of the QUARN input interface files :");
  line(run.FILPRE);
  line("Top level super element number:");
  value(s.ISEANA);
  line("Tolerance in overlapping panel-areas:");
  value(run.DISTOL);
  line("Tolerance in panel-orientation:");
  value(run.ANGTOL);
  line("Waterline:");
  value(waterline);
  line("Fluctuating gravity load:");
  line(s.LFLGRA ? "Fluctuating gravity is included" : "Fluctuating gravity is NOT included");
  // This rule comes before the format rules because they read IACCESS. With LOLD set, an
  // unformatted file and IACCESS = 2, the value becomes 0 here, the sequential branch is taken
  // below and LBUFFER stays as given.
  if (s.LOLD) {
    line("OLD LOAD TRANSFER PROGRAM APPLIED.");
    if (s.IACCESS != 0) {
      line("--ALWAYS SET IACCESS AS 0 IF OLD TAVIK_STRU");
      s.IACCESS = 0;
    }
  }
  line("FORMATTED/UNFORMATTED load interface file:");
  if (s.LFORM) {
    line("The load interface file is SEQUENTIAL  FORMATTED");
    // Formatted output resets any other access code to 0, so a value such as 7 is corrected here
    // and stops the run only when the file is unformatted.
    if (s.IACCESS != 0) {
      line("--ALWAYS SET IACCESS AS 0 IF FORMATTED");
      s.IACCESS = 0;
    }
  } else {
    line("The load interface file is UNFORMATTED");
    if (s.IACCESS == 0) {
      line("--The load interface file is SEQUENTIAL                         UNFORMATTED");
    } else if (s.IACCESS == 1 || s.IACCESS == 2) {
      line(s.IACCESS == 1 ? "--The load interface file is DIRECT BINARY"
                          : "--The load interface file is STREAM  UNFORMATTED");
      // Direct and stream access both need the buffer, so it is switched on with a note in the
      // listing instead of rejecting the input.
      if (!s.LBUFFER) {
        line(s.IACCESS == 1 ? "SET LBUFFER AS TRUE IF IACCESS =1"
                            : "SET LBUFFER AS TRUE IF IACCESS =2");
        s.LBUFFER = true;
      }
    } else {
      line("--ERROR: WRONG IACCESS INPUT:");
      line("         IACCESS CAN ONLY BE SET AS 0/1/2");
      support::error_stop();
    }
  }
  const char* hydrostatic = s.ISTATIC == 1 ? "Include hydrostatic load (rou*g*z)"
                                           : "Hydrostatic loads (rou*g*z) are not included";
  line("Hydrostatic loads:");
  line(hydrostatic);
  line("Stationary loads:");
  line(s.LSTAT ? "Include stationary loads" : "Stationary loads are not included");
  line("Hydrostatic loads:");
  line(hydrostatic);
  if (s.LUSESTRUMODEL) {
    line("Structure model is used for compartment");
    line("only valid if compartment points for all");
    line(" non-empty tanks are user defined or decided");
    line(" by Nereth.");
  }
  line("Output S file for quasi-static or dynamic  structral analysis:");
  // With no time steps the quasi-static file is forced on, whatever the input said. With steps the
  // input decides between quasi-static and dynamic. A negative NSTEP prints neither text here.
  if (s.NSTEP == 0) {
    s.WRITEQUASISTATICS = true;
    line(
        "S file for quasi-static structral analysis is always output when a number of "
        "non-continous time  snapshots have been input.");
  } else if (s.NSTEP > 0 && s.WRITEQUASISTATICS) {
    line(
        "S file for quasi-static structral analysis is output when a number of continous time "
        "snapshots have been given and WriteQuasiStaticS is given as true ");
  } else if (s.NSTEP > 0) {
    line(
        "S file for dynamic structral analysis is output when a number of continous time "
        "snapshots have been given and WriteQuasiStaticS is given as false ");
  }
  line("      ");
  stars();
  line("      ");
  line("      ");
}

// The views may point at strings built in the call itself; those temporaries live until the call
// ends, which is long enough because the lines are printed before the stop.
[[noreturn]] void time_input_stop(std::initializer_list<std::string_view> lines) {
  line(std::string(47, ' '));
  for (std::string_view l : lines) line(l);
  line(std::string(47, ' '));
  support::error_stop();
}

// Checks the time settings against each other and then against the times read with the pressure
// results. Contradictions within the input stop the run, while a difference from the times in the
// file only gives a warning. The sign and order tests apply for any NSTEP, the others only when
// there are time steps.
void check_time_input() {
  const StruInputState& s = stru_input_state;
  if (s.TSTART < 0 || s.TLAST < 0 || s.NSTEP < 0 || s.DELT < 0)
    time_input_stop({"** ERROR: THE FIRST POINT (TSTART), THE LAST POINT(TLAST) IN TIME",
                     "          AND THE NUMBER OF TIME STEPS (NSTEP) ",
                     "          HAVE TO BE LARGER THAN ZERO."});
  if (s.TSTART > s.TLAST)
    time_input_stop(
        {"** ERROR: THE FIRST POINT (TSTART) IN TIME IS AFTER THE LAST POINT (TLAST).",
         "          TSTART = " + std::string(rt::trim(rt::format("(F12.3)", s.TSTART))) +
             ", TLAST = " + std::string(rt::trim(rt::format("(F12.3)", s.TLAST)))});
  if (s.NSTEP <= 0) return;
  // NSTEP counts intervals and NSNAP points, so 100 steps need 101 snapshots.
  if (s.NSTEP + 1 != s.NSNAP)
    time_input_stop({"** ERROR: WRONG INPUT FOR TIME DOMAIN STRUCTURE ANALYSIS.",
                     "          PLEASE CHECK THE INPUT VALUE OF NSTEP."});
  // The end reached by stepping may differ from TLAST by at most a tenth of a step. With TSTART =
  // 0, DELT = 0.5 and NSTEP = 100, TLAST = 50 passes, and 50.1 stops the run because 0.1 exceeds
  // 0.05.
  if (std::fabs(s.NSTEP * s.DELT + s.TSTART - s.TLAST) > static_cast<double>(0.1f) * s.DELT) {
    line(std::string(47, ' '));
    line("** ERROR: WRONG INPUT FOR TIME DOMAIN STRUCTURE ANALYSIS.");
    line("          PLEASE CHECK THE INPUT VALUE OF NSTEP,");
    line("          TSTART,TLAST AND DELT.");
    (void)rt::write_list(print_unit, "          TSTART = ,", s.TSTART, "TLAST= ,", s.TLAST);
    (void)rt::write_list(print_unit, "          AND DELT = .", s.DELT);
    line(std::string(47, ' '));
    support::error_stop();
  }
  const auto& t = stru_load_input_arrays.SNAP_TIME;
  // An absolute tolerance in the unit of the times, not scaled by DELT.
  const double tol = static_cast<double>(0.001f);
  auto warn = [](std::string_view which, std::string_view label, double input,
                 std::string_view file_label, float file_time) {
    line(std::string(47, ' '));
    line("*WARNING: WRONG INPUT FOR TIME DOMAIN STRUCTURE ANALYSIS.");
    line(std::string(" PLEASE CHECK THE INPUT OF ") + std::string(which) + ".");
    line(std::string(label) + rt::format("(F10.3)", input));
    line(std::string(file_label) + rt::format("(F10.3)", file_time));
    line(std::string(47, ' '));
  };
  // The allocation test stands first so that the array is not indexed when no times were read. Its
  // indices start at 1, which makes t(extent) the last snapshot.
  if (t.allocated() && std::fabs(s.TSTART - t(1)) > tol)
    warn("TSTART", "  TSTART = ", s.TSTART, "  FIRST TIME VALUE from SNAPG1.QIF  = ", t(1));
  if (t.allocated() && std::fabs(s.TLAST - t(t.extent(1))) > tol)
    warn("TLAST", "  TLAST = ", s.TLAST, "  LAST TIME VALUE from SNAPG1.QIF  = ", t(t.extent(1)));
}

}  // namespace

// Fills the six identification texts by position: name, description, version, two blank ones and
// the build date in capitals. DRUSK picks 0, 2 and 5 by index for the load files, so the order
// must not change.
void stru_ident(std::array<std::string, 6>& texts) {
  texts = {rt::fixed("TAVIK_STRU", 10),
           rt::fixed("Tavik Load InterPolation", 100),
           rt::fixed(support::get_version_text(), 10),
           std::string(10, ' '),
           std::string(100, ' '),
           rt::fixed(support::build_date_text(__DATE__), 11)};
  support::UPCASE(texts[5], 11);
}

// Nothing is run here: the identification and the main routine are only registered. The "AppMain"
// callback ignores its texts because DRUSK builds its own, and the returned status is not looked
// at.
void stru_register() {
  support::VERARG([](std::array<std::string, 6>& texts) { stru_ident(texts); });
  int32_t status = 0;
  support::AddNamedArg([](std::array<std::string, 6>&) { DRUSK(); }, "AppMain", status);
}

// Assigning fresh objects releases the old arrays. DRUSK calls it last because the headings and
// wave lengths for the load-case file are still read from stru_load_input_arrays.
void DEAHYD() {
  hydro_panel_arrays = HydroPanelArrays{};
  stru_load_input_arrays = StruLoadInputArrays{};
  release_panel_index();
}

// The direct time-domain input's series state and Morison geometry; the
// series files are closed.
void DEASER() {
  namespace u = support::series_unit;
  // Only open units are closed, so the call also suits runs that opened none or only some of the
  // series files.
  for (int32_t unit : {u::motion, u::velocity, u::acceleration, u::pressure, u::morison,
                       u::aux_force, u::dll_force, u::point_force})
    if (rt::is_open(unit)) (void)rt::close_unit(unit);
  time_series_state = TimeSeriesState{};
  morison_series_arrays = MorisonSeriesArrays{};
}

// The message about a failed write goes to print_unit, not to the unit that was passed in.
void PRSTOP(int32_t unit) {
  const support::ClockStamp now = support::clock_stamp();
  if (!rt::write_list(
           unit, "STOP TIME :  date yyyymmdd = " + now.date + "    time hhmmss.sss = " + now.time)
           .ok()) {
    (void)rt::write_list(print_unit, "ERROR: Not able to write into LIS file.");
    support::error_stop();
  }
}

namespace {

// The default path: the panel-to-element matching, then the load files.
void transfer_by_mapping(const MainRunData& run, const std::array<int32_t, 4>& IMGCODE,
                         float froude, const std::array<std::string, 6>& id,
                         const std::string& extension) {
  StruInputState& s = stru_input_state;
  const int32_t LUNIT = print_unit;
  int32_t status = 0;
  // Both mapping routines report through the same status. The frequency path additionally takes
  // the first wave amplitude entry, which the time path has no use for in its call.
  if (s.LTIME)
    MAPPTD(IMGCODE, LUNIT, run.DISTOL, run.ANGTOL, 0, froude, status);
  else
    MAPPFD(IMGCODE, LUNIT, run.DISTOL, run.ANGTOL, run.WAVEAM(1), 0, froude, status);
  // A failed mapping prints code -5 here, with its text after the flag, and stops before LOTRAN
  // can write files from an incomplete mapping.
  if (status != 0) {
    (void)rt::write_text_record(print_unit, "");
    (void)rt::write_text_record(print_unit, " *** ERROR RETURN FROM DRUSK");
    (void)rt::write_text_record(print_unit, "     ERROR FLAG = " + rt::format("(I10)", -5));
    line("ERROR FOUND IN CALCULATING MAPPING INFO");
    support::error_stop();
  }
  (void)rt::write_text_record(print_unit, "1");
  line("LOAD TRANSFER HAS BEEN STARTED: ");
  LOTRAN(load_file_unit, extension, run.FILPRE, id[0], id[2], id[5], froude, status);
  if (status != 0)
    step_failed(-3, "The load files of prefix '" + std::string(rt::trim_right(run.FILPRE)) +
                        "' could not be written (see the lines above).");
}

}  // namespace

// Before any load file is written: the load-case file may not be the run
// data or the model it reads, and a second run writing loads of the same
// prefix stops at once instead of mixing its load files into this run's.
void claim_load_files(const std::string& INPUT, const MainRunData& run) {
  const StruInputState& s = stru_input_state;
  const std::string prefix(rt::trim_right(run.FILPRE));
  // The run data file is listed as an input so that the outputs can be compared with it; the top
  // level model file is added below.
  std::vector<support::RunFile> inputs{{"/INPUT", std::string(rt::trim(INPUT)) + ".inp"}};
  std::vector<support::RunFile> outputs;
  std::string name;
  int32_t status = 0;
  // A name that FILNUM cannot form, shown by a negative status, is left out of the lists, so the
  // comparison covers just the names that exist.
  FILNUM("T", s.ISEANA, name, status);
  if (status >= 0)
    inputs.push_back({"FILPRE", prefix + std::string(rt::trim_right(name)) + ".FEM"});
  FILNUM("S", s.ISEANA, name, status);
  if (status >= 0)
    outputs.push_back({"FILPRE", prefix + std::string(rt::trim_right(name)) + ".FEM"});
  // The comparison comes before the lock, so a run refused for a name clash has not yet claimed
  // the prefix. An empty prefix is locked under the name "loads", which gives the lock a usable
  // stem.
  support::refuse_outputs_on_inputs(print_unit, "DRUSK", inputs, outputs);
  support::lock_output_stem(print_unit, prefix.empty() ? std::string("loads") : prefix);
}

// Main routine of the run. Each step reports through status, which is tested before the next step
// starts; the error flag printed on failure is -4 for opening the interface files, -1 for the
// pressure results, -2 for the model, -5 for the mapping and -3 for writing loads or load cases.
void DRUSK() {
  StruInputState& s = stru_input_state;
  MainRunData run;
  // Both prefixes start as blanks of the fixed text length and are trimmed wherever a file name or
  // message is built from them.
  run.GRIPRE = std::string(text_length, ' ');
  run.FILPRE = std::string(text_length, ' ');
  const int32_t waterline = 0;
  const std::string extension = ".FEM";
  const std::array<int32_t, 4> IMGCODE{1, 2, 3, 4};
  float froude = 0.0f;
  stru_input_state.WATER_DEPTH = 0.0f;
  stru_input_state.LPRESS = true;

  std::array<std::string, 6> id;
  // The texts must be filled before PRGINI, which receives them. The listing name is likewise put
  // under "OUTNAME" before that call.
  stru_ident(id);
  int32_t in = input_unit, out = print_unit;
  support::UNITPR(1, in, out);
  const std::string INPUT = support::listed_run_name("stru", print_unit);
  std::string listing = INPUT + ".LIS";
  support::NAMSTR("PUT", "OUTNAME", listing);
  int32_t status = 0;
  support::PRGINI(
      {rt::trim_right(id[0]), rt::trim_right(id[1]), id[2], id[3], id[4], id[5], "SHORT"}, status);

  RDINPT(input_unit, print_unit, INPUT, run);
  // Needs the prefix filled in by RDINPT, and stands ahead of the steps that write load files.
  claim_load_files(INPUT, run);
  s.run_name = INPUT;
  // Set after the input has been read, so these values replace whatever it left. Stationary loads
  // are therefore off in the echo, and fluctuating gravity is on only for IFLGRA = 1.
  s.LPRESS = true;
  s.LSTAT = false;
  s.LFLGRA = s.IFLGRA == 1;

  line("      ");
  line("      ");
  stars();
  for (int k = 0; k < 3; ++k) line("      ");
  line("                      *****************");
  line("                      * PROGRAM DRUSK *");
  line("                      *****************");
  line("Prefix of QIF file containing the pressure loads:");
  line(rt::trim_right(run.GRIPRE));

  // The analysis type comes from the last four characters of the prefix, compared in capitals:
  // "run1snap" selects the time domain. A prefix shorter than four characters gives an empty tail
  // and so the frequency domain.
  std::string tail(rt::trim_right(run.GRIPRE));
  tail = tail.size() >= 4 ? tail.substr(tail.size() - 4) : std::string();
  support::TXTFMT(tail, "Upper");
  s.LTIME = tail == "SNAP";
  line("****************************************** ");
  if (!s.LTIME) {
    line("INFO: THIS IS FREQUENCY DOMAIN ANALYSIS    ");
    line("      ALL DATA ARE HANDLED THROUGH QIF FILE");
  } else {
    line("INFO: THIS IS TIME DOMAIN ANALYSIS         ");
    line("      DATA CAN BE HANDLED THROUGH QIF FILE ");
    line("      OR DIRECTLY THROUGH TIME HISTORY     ");
    line("      BY SETTING IRESTYP as 3/4 IN SOLVE.inp");
  }
  line("****************************************** ");
  settings_echo(run, waterline);

  int32_t nstars = 5, mstaru = 5;
  support::MESSAG(print_unit, nstars, mstaru);
  support::MSGDSU(2);

  OPNQIF(status);
  if (status != 0) step_failed(-4, "The interface files of the loads could not be opened.");
  RDHYDR(run.GRIPRE, 1, extension, 31, 7, 0, froude, run.GRIPRE, status);
  if (status != 0)
    step_failed(-1, "The pressure results " + std::string(rt::trim_right(run.GRIPRE)) +
                        "G1.QIF could not be read (see the lines above).");
  // Placed after RDHYDR because the check compares the input with the snapshot count and times of
  // the results. IRESTYP = 4 leaves it out.
  if (s.LTIME && s.IRESTYP != 4) check_time_input();
  GM1472(run.FILPRE, s.ISEANA, extension, status);
  if (status != 0)
    step_failed(
        -2,
        "The structural model " + model_file(run.FILPRE, s.ISEANA) +
            " (or a superelement file it names) could not be read: it is missing, empty, cut or "
            "holds a card that cannot be read or a hierarchy that places a superelement "
            "inside itself (see the lines above).");

  s.LTANK = s.NTNK > 0;
  // The older path does its work in one call and gets the matching tolerances directly. The
  // default path first matches panels to elements and then writes. Both end the run with code -3
  // if the files cannot be written.
  if (s.LOLD) {
    LOTRMA(load_file_unit, extension, run.FILPRE, id[0], id[2], id[5], run.DISTOL, run.ANGTOL,
           run.WAVEAM(1), froude, status);
    if (status != 0)
      step_failed(-3, "The load files of prefix '" + std::string(rt::trim_right(run.FILPRE)) +
                          "' could not be written (see the lines above).");
  } else {
    transfer_by_mapping(run, IMGCODE, froude, id, extension);
  }

  const StruLoadInputArrays& a = stru_load_input_arrays;
  // Copies the 1-based arrays into plain vectors for the load-case file; zero headings or
  // frequencies give empty vectors.
  std::vector<float> headings, lengths;
  for (int32_t j = 1; j <= s.NHEAD; ++j) headings.push_back(a.HEADING(j));
  for (int32_t k = 1; k <= s.NFREQ; ++k) lengths.push_back(a.WAVE_LENGTH(k));
  // Speed from the Froude number, Fn * sqrt(g * L): 0.2 with g = 9.81 and a length of 100 gives
  // about 6.26.
  const float speed = froude * std::sqrt(s.GRAV_ACC * s.LREF);
  SolverSea sea;
  sea.TZ = s.TZ;
  WRSFIL(s.ISEANA, headings, lengths, speed, s.WATER_DEPTH, run.FILPRE, sea, status);
  // A load-case file that cannot be written leaves the loads without their cases.
  if (status != 0)
    step_failed(-3, "The load-case file of prefix '" + std::string(rt::trim_right(run.FILPRE)) +
                        "' could not be written (see the lines above).");

  (void)rt::write_text_record(print_unit, "1");
  (void)rt::write_text_record(print_unit, "     GENERATION OF LOADS INTERFACE FILES");
  (void)rt::write_text_record(print_unit, "    " + std::string(39, '-'));
  (void)rt::write_text_record(print_unit, "");
  (void)rt::write_text_record(print_unit, "");
  (void)rt::write_text_record(
      print_unit,
      "    TOP LEVEL SUPERELEMENT FOR SHELL STRUCTURAL MODEL =" + rt::format("(I10)", s.ISEANA));
  (void)rt::write_text_record(print_unit, "");
  PRSTOP(print_unit);
  support::write_finished_success(print_unit);
  // The releases come after the last use of the arrays. A failed step does not get here, since it
  // ends the program instead of returning.
  DEAHYD();
  DEASER();
  DEAMAP();
}

}  // namespace tavik::stru

// Prescribed-motion, prescribed-force and user-force-library checks of the
// solver input, and the terms the check groups share.

#include <string>
#include <string_view>

#include "input/input_checks.hpp"
#include "input/input_files.hpp"
#include "runtime/text.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::input {

// Screens the prescribed motions, auxiliary forces and user force library of a run input that has
// already been read, and repairs some settings in place. Errors write their lines to the listing
// and end the run, so the code after a test can count on the refused combination being absent;
// warnings reset a member and go on. The motion groups run in a fixed order, because an early one
// may rewrite file names and window times that a later one reads. Some drift and mode settings
// live in program-wide blocks outside the TavikInp, and the checks read and change them there.
bool given(std::string_view text) {
  // Only "0" marks an absent name, so an empty or all-blank text counts as given.
  return rt::trim_right(text) != "0";
}

bool any_motion_file_given(const TavikInp& inp) {
  return given(inp.FILEPMOT) || given(inp.FILEPMOT_VREM) || given(inp.FILEPMOT_ROTAVO);
}

bool any_force_file_given(const TavikInp& inp) {
  return given(inp.FILE_FAUX) || given(inp.FILE_FAUX_VREM) || given(inp.FILE_FAUX_ROTAVO);
}

std::string file_member(std::string_view text) {
  // The reset value "0" is padded here as well; given() still recognises it because it trims
  // trailing blanks before comparing.
  return rt::fixed(text, file_name_length);
}

void stop_after_error() {
  support::error_stop();
}

std::string replace_extension4(std::string_view name, std::string_view ext,
                               std::string_view member) {
  const std::string_view t = rt::trim_right(name);
  // The subtraction below is unsigned: for a three-character name it would wrap to a huge count,
  // and substr would keep the whole name with the extension merely appended.
  if (t.size() < 4) {
    listing_line("ERROR: Can not derive an output file name from " + std::string(member) + " = " +
                 std::string(t));
    listing_line("       The name needs at least four characters.");
    stop_after_error();
  }
  // The last four characters go without a search for a dot: "run.mot" with ".wel" gives "run.wel",
  // but "motion" gives "mo.wel".
  return file_member(std::string(t.substr(0, t.size() - 4)) + std::string(ext));
}

namespace {

// Being noreturn, it lets callers use it as the end of a branch, with no return or else after it.
[[noreturn]] void error_lines(std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) listing_line(l);
  stop_after_error();
}

void warning_lines(std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) listing_line(l);
}

[[noreturn]] void start_after_end_error() {
  error_lines({"ERROR: The specified starting time is larger than the ending time of",
               "       prescribed motion. Please check the input parameter of",
               "       tprescribe_start and tprescribe."});
}

// S refers to the caller's TPRESCRIBE_START, so the reset reaches the input itself and later
// groups see a start of 0.
void negative_start_warning(float& S) {
  warning_lines({"WARNING: The specified starting time of prescribed motiont is smaller ",
                 "         than 0 but the ending time of prescribed motion has been specified.",
                 "         Program will reset tprescribe_start as 0.0."});
  S = 0.0f;
}

[[noreturn]] void start_beyond_simulation_error() {
  error_lines({"ERROR: The specified starting time of prescribed motion is longer than the ",
               "       simulation length. Please check the input parameter of",
               "       tprescribe_start."});
}

void end_beyond_simulation_warning(float& T, float TMAX) {
  warning_lines({"WARNING: The specified ending time of prescribed motion is longer than the ",
                 "         simulation length. Program will reset tprescribe the same as tmax."});
  T = TMAX;
}

void drop_motion_files_of_fixed_body(TavikInp& inp) {
  // With no motion file the drift settings stay untouched, so a fixed body with LFMOT_CORR above 0
  // and no motion file is still stopped later by check_drift_motion.
  if (!any_motion_file_given(inp)) return;
  warning_lines({"WARNING: User has specified the motions files together with a fixed mode.",
                 "         All the prescribed motions will be ignored."});
  // All three names are cleared together, so any_motion_file_given is false from here on and
  // check_motion_window leaves this run alone.
  inp.FILEPMOT = file_member("0");
  inp.FILEPMOT_VREM = file_member("0");
  inp.FILEPMOT_ROTAVO = file_member("0");
  if (solver_input_scalars.LFMOT_CORR > 0) {
    warning_lines({"WARNING: User has specified the LF motions files together with a fixed mode.",
                   "         All the LF prescribed motions will be ignored.",
                   "         LFMot_Corr is set as 0 regardless of input."});
    // Both drift settings are cleared. A LFMOT_CORR left above 0 would make check_drift_motion
    // stop the run, since the motion files are gone by then.
    f2t_options.FILEPMOT_LF = file_member("0");
    solver_input_scalars.LFMOT_CORR = 0;
  }
}

// M1: a fixed body outside the F2T mode.
void check_fixed_body(TavikInp& inp) {
  if (inp.MODE != -1 || solver_input_scalars.IF2T != 0) return;
  drop_motion_files_of_fixed_body(inp);
  // The window is checked here as well because check_motion_window returns early once the files
  // are dropped. The references write straight into inp.
  float& T = inp.TPRESCRIBE;
  float& S = inp.TPRESCRIBE_START;
  // A negative end time means that none was given. With TMAX 100, S 10 and T -1 the window becomes
  // 10 to 100; in check_motion_window the same pair is an error.
  if (T < 0.0f && S > 0.0f) {
    warning_lines(
        {"WARNING: User has specified the starting time but ",
         "         not the ending time. Program will reset tprescribe the same as tmax."});
    T = inp.TMAX;
  }
  if (T > 0.0f && S > 0.0f && S > T) start_after_end_error();
  if (S < 0.0f && T > 0.0f) negative_start_warning(S);
  // A TMAX of zero or below sets no limit on the window here.
  if (inp.TMAX > 0.0f) {
    if (S > inp.TMAX) start_beyond_simulation_error();
    // Tested after the start: S is at most TMAX by now, so cutting T down to TMAX cannot place the
    // end before the start.
    if (T > inp.TMAX) end_beyond_simulation_warning(T, inp.TMAX);
  }
}

// M2: at most one source of prescribed motions and one of auxiliary forces.
void check_prescribed_files_together(const TavikInp& inp) {
  // Motions and forces are compared only within their own kind, so one motion file together with
  // one force file passes. Three pair tests per kind leave at most one file of each, which
  // check_drift_motion relies on.
  constexpr std::string_view with_other_motions =
      "       at the same time with other prescribed motions.";
  constexpr std::string_view with_other_forces =
      "       at the same time with other prescribed auxiliary forces.";
  if (given(inp.FILEPMOT) && given(inp.FILEPMOT_VREM)) {
    error_lines({"ERROR: User specified Vrem motions can not be prescribed ", with_other_motions});
  }
  if (given(inp.FILEPMOT) && given(inp.FILEPMOT_ROTAVO)) {
    error_lines(
        {"ERROR: User specified Rotavo motions can not be prescribed ", with_other_motions});
  }
  if (given(inp.FILEPMOT_ROTAVO) && given(inp.FILEPMOT_VREM)) {
    error_lines({"ERROR: User specified Vrem motions can not be prescribed ",
                 "       at the same time with Rotavo prescribed motions."});
  }
  if (given(inp.FILE_FAUX) && given(inp.FILE_FAUX_VREM)) {
    error_lines(
        {"ERROR: User specified Vrem auxiliary forces can not be prescribed ", with_other_forces});
  }
  if (given(inp.FILE_FAUX) && given(inp.FILE_FAUX_ROTAVO)) {
    error_lines({"ERROR: User specified Rotavo auxiliary forces can not be prescribed ",
                 with_other_forces});
  }
  if (given(inp.FILE_FAUX_ROTAVO) && given(inp.FILE_FAUX_VREM)) {
    error_lines({"ERROR: User specified Vrem auxiliary forces can not be prescribed ",
                 "       at the same time with Rotavo prescribed auxiliary forces."});
  }
}

// M3: the time window of given motion files.
void check_motion_window(TavikInp& inp) {
  if (!any_motion_file_given(inp)) return;
  float& T = inp.TPRESCRIBE;
  float& S = inp.TPRESCRIBE_START;
  const int32_t IF2T = solver_input_scalars.IF2T;
  // Has to precede the tests on a positive T: with files given, a start without an end is refused,
  // not filled in from TMAX.
  if (T < 0.0f && S > 0.0f) {
    error_lines({"ERROR: User has specified the starting time of prescribed motion but ",
                 "       not the ending time. Please check the input parameter of",
                 "       tprescribe_start and tprescribe."});
  }
  // An exact zero start with a negative end counts as no window at all. That stops a run with IF2T
  // 0, while IF2T 1 only writes a notice and leaves both times as they are.
  if (S == 0.0f && T < 0.0f) {
    if (IF2T == 0) {
      error_lines({"ERROR: Neither the starting time nor the ending time of prescribed motion",
                   "       time has been specified, although the prescribed motion file name",
                   "       has been given. Please check the input parameter of",
                   "       tprescribe_start and tprescribe."});
    }
    if (IF2T == 1) {
      warning_lines({"Neither the starting nor the ending of prescribed motion",
                     "time has been specified. The whole time duration through",
                     "the precribed motion will be applied."});
    }
  }
  if (T > 0.0f && S > 0.0f && S > T) start_after_end_error();
  if (S < 0.0f && T > 0.0f) negative_start_warning(S);
  // TMAX limits the window only when IF2T is 0. With TMAX 100, a start of 120 stops the run, and a
  // window of 20 to 150 is cut to 20 to 100.
  if (S > inp.TMAX && IF2T == 0) start_beyond_simulation_error();
  if (T > inp.TMAX && IF2T == 0) end_beyond_simulation_warning(T, inp.TMAX);
}

// M4: a window needs a motion file, and overrides a restart.
void check_window_without_files(TavikInp& inp) {
  // Zero does not count as a window time, so a start and end both at 0 pass without a motion file.
  if (!(inp.TPRESCRIBE > 0.0f || inp.TPRESCRIBE_START > 0.0f)) return;
  // MODE -1 is exempt because check_fixed_body may have dropped the files while leaving the window
  // times in place; without the exemption such a run would stop here.
  if (inp.MODE != -1 && !any_motion_file_given(inp)) {
    error_lines({"ERROR: The name of prescribed motion files has not been given yet.",
                 "       Please specify through parameter of filepmot or filepmot_Rotavo or "
                 "filepmot_Vrem."});
  }
  // A fixed body gets here too, so window times left over from dropped files still turn its
  // restart off.
  if (inp.ISTART == 1) {
    inp.ISTART = 0;
    warning_lines({"WARNING: Restart function will be overriden by any prescribed",
                   "         starting or ending time. Please modify the desired",
                   "         starting or ending time for any prescribed motion."});
    listing_line(std::string(59, ' '));
  }
}

// M5: the low-frequency (drift) motion.
void check_drift_motion(const TavikInp& inp) {
  // Both references lead to program-wide blocks, which is why FILEPMOT_LF can be reset below
  // although inp is const.
  int32_t& LFMOT_CORR = solver_input_scalars.LFMOT_CORR;
  std::string& FILEPMOT_LF = f2t_options.FILEPMOT_LF;
  if (!any_motion_file_given(inp) && LFMOT_CORR > 0) {
    error_lines({"ERROR: Prescribed drift motion can not be used alone.",
                 "       The name of prescribed motion files have to be given too.",
                 "       Please specify through parameter of filepmot or filepmot_Rotavo or "
                 "filepmot_Vrem."});
  }
  // The general and Vrem motions need a drift file of their own. A Rotavo motion does not, and is
  // handled by the last test.
  if ((given(inp.FILEPMOT) || given(inp.FILEPMOT_VREM)) && LFMOT_CORR > 0) {
    if (!given(FILEPMOT_LF)) {
      error_lines({"ERROR: User has specified the option to apply prescribed drift motion.",
                   "       The name of prescribed drift motion file has not been given yet.",
                   "       Please specify through parameter of filepmot_LF"});
    }
    check_input_exists(FILEPMOT_LF, listing_unit);
  }
  // A separate drift file is discarded beside a Rotavo motion for every IF2T value, but the
  // warning appears only when IF2T is above 0. LFMOT_CORR keeps its value, so the drift option
  // stays on.
  if (given(inp.FILEPMOT_ROTAVO) && LFMOT_CORR > 0 && given(FILEPMOT_LF)) {
    if (solver_input_scalars.IF2T > 0) {
      warning_lines(
          {"WARINING: User has prescribed Rotavo motion and specific file of ",
           "          drift motion as well. However the drift motion can be only prescribed",
           "          by Rotavo format.filepmot_LF will be reset as empty"});
    }
    FILEPMOT_LF = file_member("0");
  }
}

// The library positions take the place of the wave-elevation (option 1) or
// relative-motion (option 2) points; the Fourier program's entry writes
// fewer lines and labels the refusal of another option differently.
void apply_dll_positions(TavikInp& inp, bool fourier) {
  const int32_t n = inp.NPOSDLL;
  // Without positions or a positive option nothing is replaced. This comes before the range test,
  // so an option of 3 with NPOSDLL 0 passes silently.
  if (n <= 0 || inp.DLL_OPTION <= 0) return;
  if (inp.DLL_OPTION > 2) {
    listing_line(" INFO: dll_option = ", inp.DLL_OPTION);
    listing_line(fourier ? " INFP: dll_option is not supported!"
                         : " INFO: User specified dll_option is not supported!");
    stop_after_error();
  }
  // The option can only be 1 or 2 here, so not being elevation means relative motion. The
  // references pick the target members once, and the code below then serves both cases.
  const bool elevation = inp.DLL_OPTION == 1;
  int32_t& count = elevation ? inp.NWEL : inp.NREL;
  std::string& file = elevation ? inp.FILEWEL : inp.FILEREL;
  rt::FArray<float, 1>& x = elevation ? inp.XWEL : inp.XREL;
  rt::FArray<float, 1>& y = elevation ? inp.YWEL : inp.YREL;
  rt::FArray<float, 1>& z = elevation ? inp.ZWEL : inp.ZREL;
  const std::string_view extra = elevation ? "INFO: extra information of wave elevation at nposdll "
                                             "and positions will be sent to DLL interface"
                                           : "INFO: extra information of relative motion points at "
                                             "nposdll and positions will be sent to DLL "
                                             "interface";
  const std::string_view replaced = elevation ? "INFO: User defined nwel and xwel/ywel/zwel will "
                                                "be replaced by nposdll and xdll/ydll/zdll"
                                              : "INFO: User defined nrel and xrel/yrel/zrel will "
                                                "be replaced by nposdll and xdll/ydll/zdll";

  listing_line("INFO: dll_option = ", inp.DLL_OPTION);
  // Without points of the user's own, the output name is derived from FILEMOT, for example
  // "run.mot" to "run.wel" for option 1. Otherwise the user's file name is kept and only the
  // points are replaced.
  if (count < 1) {
    listing_line(extra);
    file = replace_extension4(inp.FILEMOT, elevation ? ".wel" : ".rel", "filemot");
  } else {
    listing_line(replaced);
    if (!fourier) listing_line(extra);
  }
  // The library's count replaces the user's and is not added to it: NWEL 5 with NPOSDLL 3 ends as
  // 3. It is set after the branch above, which needs the user's count.
  count = n;
  for (int32_t i = 1; i <= n; ++i) {
    x(i) = inp.XDLL(i);
    y(i) = inp.YDLL(i);
    z(i) = inp.ZDLL(i);
  }
}

}  // namespace

void check_prescribed_motions(TavikInp& inp) {
  // Goes first so that a fixed body loses its motion files before the later groups could refuse
  // them, for instance for two motion files given at once.
  check_fixed_body(inp);
  check_prescribed_files_together(inp);
  check_motion_window(inp);
  check_window_without_files(inp);
  check_drift_motion(inp);
}

void check_force_library(TavikInp& inp) {
  // With the library off, none of its members is looked at, not even an unsupported DLL_OPTION.
  if (!inp.USE_DLL) return;
  listing_line("INFO: User defined dll will be applied");
  if (!given(inp.FILEDLL))
    error_lines({"ERROR: The file path of external dll is not specified by users"});
  listing_line("INFO: User defined dll is located at: ", file_member(inp.FILEDLL));
  check_input_exists(inp.FILEDLL, listing_unit);
  apply_dll_positions(inp, false);
}

void apply_dll_positions_fourier(TavikInp& inp) {
  // Only the positions are handled here; the library's file name is neither tested nor listed on
  // this path.
  if (inp.USE_DLL) apply_dll_positions(inp, true);
}

}  // namespace tavik::input

/*
 * Runs the input checks on small, deliberately set run inputs and compares how they end and what
 * they print. A table case starts from presets, changes a few members, calls the check inside
 * stop_status and then reads the listing back from a temporary directory. Behaviour that a table
 * cannot express, such as members a check rewrites, has tests of its own. Part of the input lives
 * in program-wide blocks, so preset_input has to run before a case sets anything in them. Expected
 * texts are compared exactly, blanks included, so a reworded message in the checks needs the same
 * change here.
 */
#include "input/input_checks.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/tests/input_test_support.hpp"

namespace tavik::input {
namespace {

using tavik::testing::stop_status;
using testing::ListingDir;

// A run input at its presets, with the program-wide blocks reset; the members
// without a preset that the checks read get plain values.
std::unique_ptr<TavikInp> preset_input() {
  // These four blocks are globals that outlast a test. Without the reset, an IF2T or LFMOT_CORR
  // set by one case would still be set in the next one.
  solver_input_scalars = SolverInputScalars{};
  f2t_options = F2tOptions{};
  f2t_pressure_path = F2tPressurePath{};
  shared_input_arrays = SharedInputArrays{};
  auto inp = std::make_unique<TavikInp>();
  preset_tavik_inp(*inp);
  // Other cases count on these values: a prescribed start of 150 lies beyond TMAX = 100, "run.wel"
  // is derived from "run.mot", and f2t_ready creates the file "ship.ssg".
  inp->TMAX = 100.f;
  inp->FILEMOT = file_member("run.mot");
  inp->FILE_SSG = file_member("ship.ssg");
  return inp;
}

// One row of a check table. Texts are written without the leading blank of a listing record, which
// run_cases adds. A row with status -1 and an empty first_line demands an empty listing, and its
// last_line is then not looked at.
struct CheckCase {
  const char* name;
  std::function<void(TavikInp&)> setup;
  int status;              // -1: the checks pass
  std::string first_line;  // first listing line; "" for none when the checks pass, else not tested
  std::string last_line = {};  // last listing line, when given
};

// Runs the rows one after another, each with its own directory, listing and preset input, so that
// no row sees the files or settings of an earlier one. The checks are passed in as a function,
// which lets a table drive several checks in a row.
void run_cases(const std::vector<CheckCase>& cases, const std::function<void(TavikInp&)>& checks) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to exist before the checks run: it connects unit 6 to the listing and makes the new
    // directory current, so relative file names in a case resolve there.
    ListingDir dir(std::string("checks"));
    auto inp = preset_input();
    c.setup(*inp);
    // A stop arrives as a ProgramExit exception, which stop_status turns into its status; a normal
    // return gives -1. Any other exception is not caught there and fails the test.
    EXPECT_EQ(stop_status([&] { checks(*inp); }), c.status);
    // Closes unit 6 before reading, so it must come after the checks have printed.
    const auto lines = dir.lines();
    if (c.status == -1 && c.first_line.empty()) {
      // The streamed lines.front() is evaluated only when the expectation fails, that is when
      // there is a first line, so an empty listing is no problem here.
      EXPECT_TRUE(lines.empty()) << lines.front();
      continue;
    }
    // Guards front() and back() below, which are undefined on an empty vector. A failure here
    // returns from run_cases, so the remaining rows of the table are not run.
    ASSERT_FALSE(lines.empty());
    if (!c.first_line.empty()) {
      EXPECT_EQ(lines.front(), " " + c.first_line);
    }
    if (!c.last_line.empty()) {
      EXPECT_EQ(lines.back(), " " + c.last_line);
    }
  }
}

// Formats text followed by a number through the runtime's own list-directed output, so the
// expected line has the same number spacing as the listing. The first character is cut off because
// run_cases puts a blank in front again.
std::string value_line(const std::string& text, int32_t v) {
  std::vector<std::string> records;
  const rt::OutList list = rt::OutListBuilder::build(text, v);
  rt::list_directed_records(list.items, records);
  return records.at(0).substr(1);
}

// Covers the wave options group by group. Limits are tested from both sides where that matters: a
// Tukey window of 1 passes and 1.0001 stops. Negative wave models stand for check mode, and
// several rows use them to show that a rule holds, or is met, whatever the sign.
TEST(WaveChecks, TableOfGroups) {
  const std::vector<CheckCase> cases = {
      {"presets pass", [](TavikInp&) {}, -1, ""},
      {"FFT in check mode, nonlinear",
       [](TavikInp& i) {
         i.IWAVE_MODEL = -10;
         i.ILIN = 1;
       },
       2, "ERROR: Only linear and zero speed can be used."},
      {"FFT in check mode, linear at rest",
       [](TavikInp& i) {
         // Check mode accepts auxiliary forces together with animation here. The next case, with
         // model 10 and node loads from FILE_FAUX_ROTAVO, stops on the animation.
         i.IWAVE_MODEL = -10;
         i.FILE_FAUX = file_member("f.dat");
         i.FILEWP = file_member("anim");
       },
       -1, ""},
      {"FFT with node loads and animation",
       [](TavikInp& i) {
         i.IWAVE_MODEL = 10;
         i.FILE_FAUX_ROTAVO = file_member("f");
         i.FILEWP = file_member("anim");
       },
       2,
       "ERROR: For FFT wave, animation is not supported if node load transfer is desired through "
       "Morison model. "},
      {"stream function in deep water",
       [](TavikInp& i) {
         // A negative depth means infinite water. The two cases that follow set 30 so that this
         // stop cannot be the one they hit.
         i.IWAVE_MODEL = 7;
         solver_input_scalars.SEA_DEPTH = -1.f;
       },
       2, "ERROR: Stream function not allowed in infinite water depth.",
       value_line("       The current wave option is: iwave_model=", 7)},
      {"stream function, two waves",
       [](TavikInp& i) {
         // Model -7 is held to the single-wave rule of the stream function as well, so check mode
         // does not bypass it.
         i.IWAVE_MODEL = -7;
         solver_input_scalars.SEA_DEPTH = 30.f;
         i.NOMEGA = 2;
       },
       2, "ERROR: Only a single wave for this wave model (Stream Function) is allowed."},
      {"stream function, linear",
       [](TavikInp& i) {
         // ILIN is not touched: the case depends on the presets describing a linear run.
         i.IWAVE_MODEL = 7;
         solver_input_scalars.SEA_DEPTH = 30.f;
       },
       2, "ERROR: Only nonlinear option is allowed for this wave model (Stream Function)."},
      {"ilin_surf 6 with Airy",
       [](TavikInp& i) {
         // The messages for ilin_surf 6 and 5 differ in the capitals of "Stream Function and SWD",
         // so the exact comparison also shows which of the two rules stopped the run.
         i.IWAVE_MODEL = 3;
         i.ILIN_SURF = 6;
       },
       2, "ERROR: Only Stream Function and SWD wave are allowed for this free surface condition.",
       value_line("       The current fs condition is: ilin_surf=", 6)},
      {"ilin_surf 5 with model 5",
       [](TavikInp& i) {
         i.IWAVE_MODEL = 5;
         i.ILIN_SURF = 5;
       },
       2, "ERROR: Only stream function and swd wave are allowed for this free surface condition."},
      {"ilin_surf 5 with model 6",
       [](TavikInp& i) {
         i.IWAVE_MODEL = 6;
         i.ILIN_SURF = 5;
       },
       -1, ""},
      {"ilin_surf 5 with FFT",
       [](TavikInp& i) {
         i.IWAVE_MODEL = 10;
         i.ILIN_SURF = 5;
       },
       -1, ""},
      {"drift force, two waves",
       [](TavikInp& i) {
         i.INFWADD = 1;
         i.NOMEGA = 2;
       },
       2, "", "       for drift force calculation!"},
      {"drift force with Airy in check mode",
       [](TavikInp& i) {
         // Model -3 passes as Airy, so the drift force rule ignores the sign of the model. Model 4
         // in the next case stops.
         i.INFWADD = 1;
         i.NOMEGA = 1;
         i.IWAVE_MODEL = -3;
       },
       -1, ""},
      {"drift force with Stokes",
       [](TavikInp& i) {
         i.INFWADD = 1;
         i.NOMEGA = 1;
         i.IWAVE_MODEL = 4;
       },
       2, "", "       applied with airy wave model!"},
      {"constant memory flow",
       [](TavikInp& i) {
         i.FILE_CSTMF = file_member("m");
         i.IFSBC = 2;
       },
       2, "", "       double body solution!"},
      {"negative Tz", [](TavikInp& i) { i.TZ = -1.f; }, 2,
       "ERROR: Seastate information such as Hs or Tp should be larger than zero."},
      {"Tukey window 1 passes", [](TavikInp& i) { i.R_TUKEY_WINDOW = 1.f; }, -1, ""},
      {"Tukey window above 1", [](TavikInp& i) { i.R_TUKEY_WINDOW = 1.0001f; }, 2, "",
       "ERROR: Parameter of r_tukey_window needs to be within [0,1]"},
      {"negative zero padding", [](TavikInp& i) { i.N_ZEROPADDING = -1; }, 2, "",
       "ERROR: NUmber od zero padding should not be less than zero"},
      {"Rotavo sea file in lower case",
       [](TavikInp& i) {
         // The extension is compared with its case: "waves.sea" stops while "waves.SEA" passes
         // further down.
         i.IWAVE_MODEL = 3;
         i.IROTAVOSEA_FILE = file_member("waves.sea");
       },
       2, "ERROR: Rotavo wave component file should have a file extension of SEA."},
      {"Rotavo sea name of two characters",
       [](TavikInp& i) {
         // Two characters are fewer than the three of the extension. The check must report the
         // wrong extension for such a name rather than fail while cutting out its end.
         i.IWAVE_MODEL = 3;
         i.IROTAVOSEA_FILE = file_member("EA");
       },
       2, "ERROR: Rotavo wave component file should have a file extension of SEA."},
      {"Rotavo sea file passes",
       [](TavikInp& i) {
         i.IWAVE_MODEL = 3;
         i.IROTAVOSEA_FILE = file_member("waves.SEA");
       },
       -1, ""},
      {"wave components with Stokes",
       [](TavikInp& i) {
         i.IWAVE_MODEL = 4;
         i.IWAVE_FILE = file_member("w.dat");
       },
       2, "ERROR: Only airy wave, iwave_model=2,3,or 10, is allowed ",
       value_line("       The current wave option is: iwave_model=", 4)},
      {"extreme-wave file of kind 6 passes",
       [](TavikInp& i) {
         // Model 6 may take a component file although the message of the case above names 2, 3 and
         // 10.
         i.IWAVE_MODEL = 6;
         i.IWAVE_FILE = file_member("x.bin");
       },
       -1, ""},
      {"Vrem elevation with check-mode model 8",
       [](TavikInp& i) {
         i.IWAVE_MODEL = -8;
         i.IWAVELEVVREM_FILE = file_member("v.dat");
       },
       2, "ERROR: Only airy wave, iwave_model=2,3,or 10, is allowed "},
      {"model 8 with every wave file: first pair",
       [](TavikInp& i) {
         // Four files that exclude one another in several ways. The expected text fixes the order
         // of the rules: the conflict between components and elevation is reported first, ahead of
         // the Airy-only error that the Vrem file alone gives with model -8.
         i.IWAVE_MODEL = 8;
         i.IWAVE_FILE = file_member("w");
         i.IWAVELEV_FILE = file_member("e");
         i.IWAVELEVVREM_FILE = file_member("v");
         i.IROTAVOSEA_FILE = file_member("r.SEA");
       },
       2, "ERROR: User specified wave elevation can either be prescribed by  ",
       "       They can not be specifield at the same time."},
      {"components with Rotavo",
       [](TavikInp& i) {
         i.IWAVE_MODEL = 3;
         i.IWAVE_FILE = file_member("w");
         i.IROTAVOSEA_FILE = file_member("r.SEA");
       },
       2, "ERROR: User specified wave components can not be used ",
       "       at the same time with user specified wave components from Rotavo."},
      {"Rotavo with Vrem elevation",
       [](TavikInp& i) {
         i.IWAVE_MODEL = 2;
         i.IWAVELEVVREM_FILE = file_member("v");
         i.IROTAVOSEA_FILE = file_member("r.SEA");
       },
       2, "ERROR: User specified Rotavo wave components can not be used "},
      {"SWD file with Airy",
       [](TavikInp& i) {
         // Model 3 may use a component file, so it is the extension that stops this run. "Swd" is
         // recognised in mixed case, unlike the SEA extension.
         i.IWAVE_MODEL = 3;
         i.IWAVE_FILE = file_member("field.Swd");
       },
       2, "ERROR: SWD file can only be used if iwave_model = 9."},
      {"SWD file with the SWD model",
       [](TavikInp& i) {
         i.IWAVE_MODEL = -9;
         i.IWAVE_FILE = file_member("field.swd");
       },
       -1, ""},
  };
  // A stop in check_wave_input leaves by exception, so check_swd_file is reached only when the
  // first check returns. Passing rows therefore vouch for both.
  run_cases(cases, [](TavikInp& inp) {
    check_wave_input(inp);
    check_swd_file(inp);
  });
}

// Covers the time window, the sources and the drift file of prescribed motions. The same gap can
// be a stop, a warning or nothing at all: MODE = -1 (fixed body) and IF2T = 1 soften several of
// the stops.
TEST(MotionChecks, TableOfGroups) {
  const auto fixed_body_with_file = [](TavikInp& i) {
    i.MODE = -1;
    i.FILEPMOT = file_member("pm");
  };
  const std::vector<CheckCase> cases = {
      {"presets pass", [](TavikInp&) {}, -1, ""},
      {"fixed body drops its motion files", fixed_body_with_file, -1,
       "WARNING: User has specified the motions files together with a fixed mode."},
      {"fixed body with start only: end becomes tmax",
       [](TavikInp& i) {
         // Start 10 without an end is a warning for a fixed body. With a motion file on a body
         // that is not fixed, the next case, it stops the run.
         i.MODE = -1;
         i.TPRESCRIBE_START = 10.f;
       },
       -1, "WARNING: User has specified the starting time but "},
      {"forced motion with start only",
       [](TavikInp& i) {
         i.FILEPMOT = file_member("pm");
         i.TPRESCRIBE_START = 10.f;
       },
       2, "ERROR: User has specified the starting time of prescribed motion but "},
      {"start after end",
       [](TavikInp& i) {
         i.MODE = -1;
         i.TPRESCRIBE_START = 30.f;
         i.TPRESCRIBE = 20.f;
       },
       2, "ERROR: The specified starting time is larger than the ending time of"},
      {"no window with a motion file", [](TavikInp& i) { i.FILEPMOT = file_member("pm"); }, 2,
       "ERROR: Neither the starting time nor the ending time of prescribed motion"},
      {"no window with a motion file in F2T",
       [](TavikInp& i) {
         i.FILEPMOT = file_member("pm");
         // The same input as the case before apart from IF2T; the missing window is now a note and
         // the run goes on.
         solver_input_scalars.IF2T = 1;
       },
       -1, "Neither the starting nor the ending of prescribed motion",
       "the precribed motion will be applied."},
      {"start beyond the simulation",
       [](TavikInp& i) {
         i.FILEPMOT_VREM = file_member("v");
         // Start 150 is beyond the preset TMAX of 100. The end of 200 lies after the start, so the
         // start-after-end rule cannot be what stops the run.
         i.TPRESCRIBE_START = 150.f;
         i.TPRESCRIBE = 200.f;
       },
       2, "ERROR: The specified starting time of prescribed motion is longer than the "},
      {"two motion sources",
       [](TavikInp& i) {
         // No window is given either, yet the clash of the two sources has to be the first thing
         // printed.
         i.FILEPMOT = file_member("pm");
         i.FILEPMOT_ROTAVO = file_member("r");
       },
       2, "ERROR: User specified Rotavo motions can not be prescribed "},
      {"two force sources",
       [](TavikInp& i) {
         i.FILE_FAUX_VREM = file_member("v");
         i.FILE_FAUX_ROTAVO = file_member("r");
       },
       2, "ERROR: User specified Vrem auxiliary forces can not be prescribed ",
       "       at the same time with Rotavo prescribed auxiliary forces."},
      {"window without files", [](TavikInp& i) { i.TPRESCRIBE = 20.f; }, 2,
       "ERROR: The name of prescribed motion files has not been given yet."},
      {"window without files, fixed body",
       [](TavikInp& i) {
         // For a fixed body, an end time without motion files passes without a word; the case
         // above stops on it.
         i.MODE = -1;
         i.TPRESCRIBE = 20.f;
       },
       -1, ""},
      {"drift motion alone", [](TavikInp&) { solver_input_scalars.LFMOT_CORR = 1; }, 2,
       "ERROR: Prescribed drift motion can not be used alone."},
      {"drift motion without its file",
       [](TavikInp& i) {
         i.FILEPMOT = file_member("pm");
         // An end of 50 lies within TMAX = 100, so the window is in order and the missing drift
         // file is what remains to stop on.
         i.TPRESCRIBE = 50.f;
         solver_input_scalars.LFMOT_CORR = 1;
       },
       2, "ERROR: User has specified the option to apply prescribed drift motion."},
      {"drift motion file missing",
       [](TavikInp& i) {
         i.FILEPMOT = file_member("pm");
         i.TPRESCRIBE = 50.f;
         solver_input_scalars.LFMOT_CORR = 1;
         // Nothing creates lf.mot in the fresh directory, so the existence test stops the run.
         f2t_options.FILEPMOT_LF = file_member("lf.mot");
       },
       2, "ERROR: The input file lf.mot does not exist!!!"},
      {"Rotavo drift file dropped in F2T",
       [](TavikInp& i) {
         // lf.mot is missing here too, but the run passes: with Rotavo motions in F2T the drift
         // file is dropped with a warning instead of being looked for.
         i.FILEPMOT_ROTAVO = file_member("r");
         i.TPRESCRIBE = 50.f;
         solver_input_scalars.LFMOT_CORR = 1;
         solver_input_scalars.IF2T = 1;
         f2t_options.FILEPMOT_LF = file_member("lf.mot");
       },
       -1, "WARINING: User has prescribed Rotavo motion and specific file of "},
  };
  run_cases(cases, [](TavikInp& inp) { check_prescribed_motions(inp); });
}

// Checks the values check_prescribed_motions writes back, which a table row cannot show. A fixed
// body loses its motion files, drift option and drift file, an end of 100 is cut to TMAX = 50, and
// ISTART goes from 1 to 0.
TEST(MotionChecks, ResetsKeptForTheRun) {
  ListingDir dir("resets");
  auto inp = preset_input();
  inp->MODE = -1;
  inp->FILEPMOT = file_member("pm");
  inp->FILEPMOT_VREM = file_member("v");
  solver_input_scalars.LFMOT_CORR = 2;
  f2t_options.FILEPMOT_LF = file_member("lf");
  inp->TPRESCRIBE = 100.f;
  inp->TMAX = 50.f;
  inp->ISTART = 1;
  // Called without stop_status, so a stop would end the test with an uncaught exception.
  check_prescribed_motions(*inp);
  EXPECT_FALSE(any_motion_file_given(*inp));
  EXPECT_EQ(solver_input_scalars.LFMOT_CORR, 0);
  EXPECT_FALSE(given(f2t_options.FILEPMOT_LF));
  EXPECT_EQ(inp->TPRESCRIBE, 50.f);
  EXPECT_EQ(inp->ISTART, 0);
  const auto lines = dir.lines();
  // The listing ends with a record of 60 blanks, the leading one and 59 more.
  EXPECT_EQ(lines.back(), " " + std::string(59, ' '));

  // In F2T the end beyond the simulation is kept.
  ListingDir dir2("resets2");
  // Clears the blocks left by the first half, so IF2T must be set after this line and not before.
  inp = preset_input();
  solver_input_scalars.IF2T = 1;
  inp->FILEPMOT = file_member("pm");
  inp->TPRESCRIBE = 100.f;
  inp->TMAX = 50.f;
  check_prescribed_motions(*inp);
  EXPECT_EQ(inp->TPRESCRIBE, 100.f);
}

TEST(ForceLibraryChecks, PositionsReplaceOutputPoints) {
  ListingDir dir("dll");
  // An empty file is enough, since this check only needs the library to be there.
  dir.write_file("user.so", "");
  auto inp = preset_input();
  inp->USE_DLL = true;
  inp->FILEDLL = file_member("user.so");
  inp->NPOSDLL = 2;
  // Option 1 sends the library positions to the wave elevation points (NWEL, XWEL, ZWEL); option
  // 2, used below, sends them to the relative-motion points.
  inp->DLL_OPTION = 1;
  inp->XDLL(1) = 1.f, inp->XDLL(2) = 2.f, inp->ZDLL(2) = -3.f;
  check_force_library(*inp);
  // Derived from the preset FILEMOT: "run.mot" becomes "run.wel".
  EXPECT_EQ(rt::trim_right(inp->FILEWEL), "run.wel");
  EXPECT_EQ(inp->NWEL, 2);
  EXPECT_EQ(inp->XWEL(2), 2.f);
  EXPECT_EQ(inp->ZWEL(2), -3.f);
  const auto lines = dir.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], " INFO: User defined dll is located at: " + file_member("user.so"));

  // Relative-motion points already given: the file name stays.
  ListingDir dir2("dll2");
  dir2.write_file("user.so", "");
  inp = preset_input();
  inp->USE_DLL = true;
  inp->FILEDLL = file_member("user.so");
  inp->NPOSDLL = 1;
  inp->DLL_OPTION = 2;
  // The five points given by the user give way to the single library position, so NREL ends as 1,
  // while the file name "mine.rel" is kept.
  inp->NREL = 5;
  inp->FILEREL = file_member("mine.rel");
  check_force_library(*inp);
  EXPECT_EQ(rt::trim_right(inp->FILEREL), "mine.rel");
  EXPECT_EQ(inp->NREL, 1);
}

TEST(ForceLibraryChecks, Stops) {
  const std::vector<CheckCase> cases = {
      {"no library", [](TavikInp& i) { i.USE_DLL = true; }, 2,
       "INFO: User defined dll will be applied",
       "ERROR: The file path of external dll is not specified by users"},
      {"library missing",
       [](TavikInp& i) {
         i.USE_DLL = true;
         i.FILEDLL = file_member("none.so");
       },
       2, "INFO: User defined dll will be applied",
       "ERROR: The input file none.so does not exist!!!"},
  };
  run_cases(cases, [](TavikInp& inp) { check_force_library(inp); });

  // The calls below share one input and one listing, so their output accumulates and is read from
  // the end.
  ListingDir dir("dll3");
  dir.write_file("user.so", "");
  auto inp = preset_input();
  inp->USE_DLL = true;
  inp->FILEDLL = file_member("user.so");
  inp->NPOSDLL = 3;
  // Option 0 is valid and leaves the output points alone: NWEL stays 0 although three positions
  // are given. Option 3 is out of range and stops.
  inp->DLL_OPTION = 0;
  EXPECT_EQ(stop_status([&] { check_force_library(*inp); }), -1);
  EXPECT_EQ(inp->NWEL, 0);
  inp->DLL_OPTION = 3;
  EXPECT_EQ(stop_status([&] { check_force_library(*inp); }), 2);
  // Back to a valid option, so that the next stop comes from the file name.
  inp->DLL_OPTION = 1;
  inp->FILEMOT = file_member("mot");  // too short to derive the elevation file
  EXPECT_EQ(stop_status([&] { check_force_library(*inp); }), 2);
  const auto lines = dir.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2],
            " ERROR: Can not derive an output file name from filemot = mot");
}

// A frequency-to-time run whose files all exist, reading Wamit pressures.
void f2t_ready(ListingDir& dir, TavikInp& inp) {
  // The names follow from the members set below: "pm" needs pm.mot, pm.mot_vel and pm.mot_acc, and
  // ship.ssg comes from preset_input. The files stay empty because the checks only need them to
  // exist. Call this after preset_input, which would wipe the blocks filled here.
  for (const char* f :
       {"waves.dat", "pm.mot", "pm.mot_vel", "pm.mot_acc", "ship.ssg", "body.pnl", "body.gdf"}) {
    dir.write_file(f, "");
  }
  solver_input_scalars.IF2T = 1;
  solver_input_scalars.IF2TP = 1;
  inp.IWAVE_MODEL = 3;
  inp.IWAVE_FILE = file_member("waves.dat");
  inp.FILEPMOT = file_member("pm");
  shared_input_arrays.FILEPATH_PNL = file_member("body.pnl");
  shared_input_arrays.FILEPATH_GDF = file_member("body.gdf");
  f2t_pressure_path.FILEPATH_F2TP = file_member("body");
}

TEST(F2tChecks, ReadyRunAndPanelNumbers) {
  ListingDir dir("f2t");
  auto inp = preset_input();
  f2t_ready(dir, *inp);
  // Panel numbers with gaps between them. The check moves them to the front in their given order,
  // not sorted: 17 and 5 from slots 2 and 4 end up in 1 and 2, slot 4 is zeroed and NPRESS becomes
  // 2.
  shared_input_arrays.NPRESS_ID(2) = 17;
  shared_input_arrays.NPRESS_ID(4) = 5;
  check_f2t_mode(*inp);
  EXPECT_EQ(inp->NPRESS, 2);
  EXPECT_EQ(shared_input_arrays.NPRESS_ID(1), 17);
  EXPECT_EQ(shared_input_arrays.NPRESS_ID(2), 5);
  EXPECT_EQ(shared_input_arrays.NPRESS_ID(4), 0);
  const auto lines = dir.lines();
  ASSERT_GE(lines.size(), 4u);
  const std::string header =
      " F2T: The following panel number has been defined for output in .pres file";
  // The header is printed once per panel, so the last four records are header, 17, header, 5.
  EXPECT_EQ(lines[lines.size() - 4], header);
  EXPECT_EQ(lines[lines.size() - 2], header);
  std::vector<std::string> number;
  const int32_t last_id = 5;
  const rt::OutList five = rt::OutListBuilder::build(last_id);
  // Formats the 5 as the listing does. The record keeps its leading blank here, as it is compared
  // whole.
  rt::list_directed_records(five.items, number);
  EXPECT_EQ(lines.back(), number.at(0));
}

TEST(F2tChecks, AnyRaosResets) {
  ListingDir dir("f2t3");
  auto inp = preset_input();
  f2t_ready(dir, *inp);
  // With IF2TP = 3 the check overrides the input: pressure components 1 and 2 come out as 0 and 1,
  // FILEFRC is blanked, and NPRESS = 3 gives way to the one panel number found in slot 9.
  solver_input_scalars.IF2TP = 3;
  f2t_options.F2T_PRES(3) = 0;
  inp->NPRESS = 3;
  inp->FILEFRC = file_member("ship.frc");
  shared_input_arrays.NPRESS_ID(9) = 4;
  check_f2t_mode(*inp);
  EXPECT_EQ(f2t_options.F2T_PRES(1), 0);
  EXPECT_EQ(f2t_options.F2T_PRES(2), 1);
  EXPECT_FALSE(given(inp->FILEFRC));
  EXPECT_EQ(inp->NPRESS, 1);
  EXPECT_EQ(shared_input_arrays.NPRESS_ID(1), 4);
}

TEST(F2tChecks, Stops) {
  const std::vector<CheckCase> cases = {
      {"IF2T 2", [](TavikInp&) { solver_input_scalars.IF2T = 2; }, 2,
       "F2T STARTED: Tavik will run through F2T option",
       value_line("         which has to be 1 or 0", 2)},
      {"Airy in check mode",
       [](TavikInp& i) {
         // F2T wants model 3 itself; -3 is refused, although the drift force rule accepts it.
         solver_input_scalars.IF2T = 1;
         i.IWAVE_MODEL = -3;
       },
       2, "", "  ERROR: For F2T, wave model has to be set as 3, i.e. Airy wave"},
      {"no wave input",
       [](TavikInp& i) {
         solver_input_scalars.IF2T = 1;
         i.IWAVE_MODEL = 3;
       },
       2, "", "             wave elevation is not given"},
  };
  run_cases(cases, [](TavikInp& inp) { check_f2t_mode(inp); });

  // A change that spoils a run which f2t_ready has made acceptable, with the last line it must
  // lead to. The expected status is 2 throughout, so it is not stored.
  struct Ready {
    const char* name;
    std::function<void(TavikInp&)> change;
    std::string last_line;
  };
  const std::vector<Ready> ready_cases = {
      {"panels by coordinates and numbers",
       [](TavikInp& i) {
         // Three coordinate points and a panel number together stop the run here, whereas the
         // IF2TP = 3 test above lets the panel numbers win.
         i.NPRESS = 3;
         shared_input_arrays.NPRESS_ID(1) = 8;
       },
       "             or through npress_ID"},
      {"velocities missing", [](TavikInp&) { std::remove("pm.mot_vel"); },
       "ERROR: The input file pm.mot_vel does not exist!!!"},
      {"no component", [](TavikInp&) { f2t_options.F2T_PRES.fill(0); },
       "  ERROR F2T: No pressure component is requested, no need to proceed."},
      {"bad IF2TP", [](TavikInp&) { solver_input_scalars.IF2TP = 4; },
       value_line("             which has to be 1 or 2, IF2TP = ", 4)},
      {"Vrem forces", [](TavikInp& i) { i.FILE_FAUX_VREM = file_member("v"); },
       "             Please use file_faux instead."},
      {"animation", [](TavikInp& i) { i.FILEWP = file_member("a"); },
       "ERROR F2T: Animation is not supported."},
  };
  // A loop of its own, because f2t_ready needs the directory and run_cases hands its setup just
  // the input. The change comes last: it may delete a file that f2t_ready wrote, by a relative
  // name that works because the directory is current.
  for (const auto& c : ready_cases) {
    SCOPED_TRACE(c.name);
    ListingDir dir("f2t_stop");
    auto inp = preset_input();
    f2t_ready(dir, *inp);
    c.change(*inp);
    EXPECT_EQ(stop_status([&] { check_f2t_mode(*inp); }), 2);
    const auto lines = dir.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), " " + c.last_line);
  }
}

// IF2TP has no meaning without F2T: the check puts it back to 0, prints one record and lets the
// run go on.
TEST(F2tChecks, IF2TPResetWithoutF2T) {
  ListingDir dir("f2t_reset");
  auto inp = preset_input();
  solver_input_scalars.IF2TP = 2;
  check_f2t_mode(*inp);
  EXPECT_EQ(solver_input_scalars.IF2TP, 0);
  EXPECT_EQ(dir.lines().size(), 1u);
}

TEST(MorisonChecks, TableOfGroups) {
  const std::vector<CheckCase> cases = {
      {"presets pass", [](TavikInp&) {}, -1, ""},
      {"loads only at speed sideways",
       [](TavikInp& i) {
         solver_input_scalars.MORISONLOADONLY = true;
         // Motions are given so that the speed is what stops the run. SPEEDY alone is enough to
         // count as speed.
         i.FILEPMOT = file_member("pm");
         i.SPEEDY = 0.5f;
       },
       2, "  ERROR: If only Morison loads are to be computed, it only supports zero speed."},
      {"loads only without motions", [](TavikInp&) { solver_input_scalars.MORISONLOADONLY = true; },
       2, "  ERROR: If only Morison loads are to be computed, the path of "},
      {"FFT with forces but no model",
       [](TavikInp& i) {
         // Forces without a Morison model are just a warning; the reverse, a model without forces,
         // stops in the next case.
         i.IWAVE_MODEL = 10;
         i.FILE_FAUX = file_member("f");
       },
       -1, "WARNING: Prescribed auxiliary forces/moments needs a Morison model "},
      {"FFT with a model but no forces",
       [](TavikInp& i) {
         i.IWAVE_MODEL = 10;
         i.MOR_TOPSEL = 1;
       },
       2, "ERROR: For this wave model, Morison loads can not be computed"},
      {"nonlinear with linear Morison",
       [](TavikInp& i) {
         // ILIN_MOR = 0 asks for linear Morison loads, which clashes with ILIN = 3. The same
         // setting passes with ILIN = 1 below.
         i.ILIN = 3;
         solver_input_scalars.ILIN_MOR = 0;
       },
       2, "  ERROR: For nonlinear analysis, morison loads should not be handled linearly"},
      {"linear Morison in a linear run",
       [](TavikInp& i) {
         i.ILIN = 1;
         solver_input_scalars.ILIN_MOR = 0;
       },
       -1, ""},
  };
  run_cases(cases, [](TavikInp& inp) {
    // Starts at 7 so that the 0 expected afterwards must have been written by the check. In rows
    // that stop, the exception skips that expectation.
    int32_t flag = 7;
    check_morison_options(inp, flag);
    EXPECT_EQ(flag, 0);
  });
}

// The case where the force transfer flag becomes 1. The two element counts, 40 and 4, are then
// zeroed, so the later program sees no such elements.
TEST(MorisonChecks, ForceTransferOnlyAndDummySheetFile) {
  ListingDir dir("morison");
  auto inp = preset_input();
  inp->IWAVE_MODEL = 10;
  inp->FILE_FAUX = file_member("f");
  inp->MOR_TOPSEL = 2;
  inp->PAE_NELEM = 40;
  inp->TLP_NELEM = 4;
  solver_input_scalars.IF2T = 1;
  solver_input_scalars.MORISONNODELTONLY = true;
  int32_t flag = 0;
  check_morison_options(*inp, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(inp->PAE_NELEM, 0);
  EXPECT_EQ(inp->TLP_NELEM, 0);
  EXPECT_EQ(dir.lines().size(), 10u);  // both information blocks

  ListingDir dir2("morison2");
  inp = preset_input();
  // Loads only together with UDF_LC_INPUT replaces the preset "ship.ssg" by a dummy name. The
  // motion file is set because loads only would stop without one.
  solver_input_scalars.MORISONLOADONLY = true;
  solver_input_scalars.UDF_LC_INPUT = true;
  inp->FILEPMOT = file_member("pm");
  check_morison_options(*inp, flag);
  EXPECT_EQ(rt::trim_right(inp->FILE_SSG), "Tavik_dummy.SSG");
}

// The physical-range checks: each value outside its range stops the run
// with status 2 and names the member; sound runs at model and ship scale
// pass.
TEST(PhysicalRangeChecks, TableOfRanges) {
  // Baseline that passes the range checks, 400 s in steps of 0.1 s or 4000 steps. Rows call it
  // first and then change a member; called afterwards, it would overwrite the change.
  const auto ship = [](TavikInp& i) {
    i.ALENGTH = 100.f, i.GRAV = 9.81f, i.TSTEP = 0.1f, i.TMAX = 400.f;
  };
  // The limit of TMAX is one step: TSTEP = 400 with TMAX = 400 passes, while TSTEP = 500 leaves
  // less than one step and the error names TMAX, not TSTEP. A bad period is reported with its own
  // index, as in PERIOD(2) when the first one is 8 s.
  const std::vector<CheckCase> cases = {
      {"ship scale", ship, -1, ""},
      {"model scale, one wave of 0.9 s",
       [&](TavikInp& i) {
         // 60 s in steps of 0.005 s is 12000 steps. The row guards against limits so tight that
         // they would refuse small models with short waves.
         ship(i), i.ALENGTH = 2.f, i.TSTEP = 0.005f, i.TMAX = 60.f, i.NOMEGA = 1,
                  i.PERIOD(1) = 0.9f;
       },
       -1, ""},
      {"ALENGTH zero", [&](TavikInp& i) { ship(i), i.ALENGTH = 0.f; }, 2,
       "ERROR: Invalid input value for ALENGTH,"},
      {"GRAV negative", [&](TavikInp& i) { ship(i), i.GRAV = -9.81f; }, 2,
       "ERROR: Invalid input value for GRAV,"},
      {"DENSITY zero", [&](TavikInp& i) { ship(i), i.DENSITY = 0.f; }, 2,
       "ERROR: Invalid input value for DENSITY,"},
      {"TSTEP not given", [&](TavikInp& i) { ship(i), i.TSTEP = 0.f; }, 2,
       "ERROR: Invalid input value for TSTEP,"},
      {"TSTEP 1e-30 s", [&](TavikInp& i) { ship(i), i.TSTEP = 1e-30f; }, 2,
       "ERROR: Invalid input value for TSTEP,"},
      {"TMAX of one step", [&](TavikInp& i) { ship(i), i.TSTEP = 400.f; }, -1, ""},
      {"TMAX below one step: no step", [&](TavikInp& i) { ship(i), i.TSTEP = 500.f; }, 2,
       "ERROR: Invalid input value for TMAX,"},
      {"TMAX 1e30 s", [&](TavikInp& i) { ship(i), i.TMAX = 1e30f; }, 2,
       "ERROR: Invalid input value for TMAX,"},
      {"period 1e-3 s",
       [&](TavikInp& i) { ship(i), i.NOMEGA = 2, i.PERIOD(1) = 8.f, i.PERIOD(2) = 1e-3f; }, 2,
       "ERROR: Invalid input value for PERIOD(2),"},
      {"negative period", [&](TavikInp& i) { ship(i), i.NOMEGA = 1, i.PERIOD(1) = -8.f; }, 2,
       "ERROR: Invalid input value for PERIOD(1),"},
      {"calm water with a wave model",
       [&](TavikInp& i) { ship(i), i.NOMEGA = -1, i.IWAVE_MODEL = 3; }, 2,
       "ERROR: Invalid input value for NOMEGA,"},
  };
  run_cases(cases, [](TavikInp& i) { check_physical_ranges(i); });
}

}  // namespace
}  // namespace tavik::input

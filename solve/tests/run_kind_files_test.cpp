// Whole runs of the frequency-to-time and Morison-only courses of
// tavik_solve on the files of a run: no result replaces one of the run's
// inputs (checked against a table of every driver's outputs), a second run
// on the same results stops at once, a result member left out writes
// nothing, and the prescribed-motion records and the sea reach no series
// unless they are on the uniform step, finite and within the run's
// physical bounds. Each refused run ends with status 2, its ERROR lines
// naming the member, file or line, no "FINISHED: SUCCESS" and its inputs
// byte for byte as they were.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "solve/morison/tests/morison_cards.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

namespace fs = std::filesystem;
using ::tavik::testing::any_line_has;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

enum class Course { f2t, morison };
const char* course_name(Course c) {
  return c == Course::f2t ? "frequency-to-time" : "Morison-only";
}

// General-format prescribed motions base.mot, _vel, _acc at 0, dt, ...: a
// small surge oscillation; edit may change the text of each data line
// (file 0, 1, 2; record 0-based).
using LineEdit = std::function<void(int file, int record, std::string& line)>;
void write_motions(const std::string& base, int records, double dt, const LineEdit& edit = {}) {
  const char* ext[3] = {".mot", ".mot_vel", ".mot_acc"};
  for (int f = 0; f < 3; ++f) {
    std::string text = "title=\"response\"\n variables=t,d1,d2,d3,d4,d5,d6,wav\nzone\n";
    for (int i = 0; i < records; ++i) {
      char buf[128];
      std::snprintf(buf, sizeof buf, "%.7f %.10e 0.0 0.0 0.0 0.0 0.0 0.0", i * dt, 0.01 * (f + 1));
      std::string line = buf;
      if (edit) edit(f, i, line);
      if (!line.empty()) text += line + "\n";
    }
    write_file(base + ext[f], text);
  }
}

// The frequency-to-time run: 257 records 0.5 s apart, a component sea of
// amplitude a [m] on the 128 s grid.
void write_f2t_case(const std::string& members, double a = 1.0) {
  write_motions("pm", 257, 0.5);
  char buf[128];
  std::snprintf(buf, sizeof buf, "1\n%.12f %.9e 0.0 0.0\n", 128.0 / 8, a);
  write_file("waves.txt", buf);
  write_file("run.inp",
             "&TAVIK_INP\n  ALENGTH = 100.0\n  GRAV = 9.80665\n  DENSITY = 1025.0\n"
             "  IF2T = 1\n  IF2TP = 0\n  MODE = 0\n  LOUTGLO = F\n  UDF_LC_INPUT = T\n"
             "  FILEPMOT = 'pm'\n  IWAVE_MODEL = 3\n  IWAVE_FILE = 'waves.txt'\n"
             "  F2T_OUTPUT = 0, 0, 1, 0, 0\n  TSTEP = 0.1\n  TMAX = 1.0\n"
             "  TPRESCRIBE_START = 10.0\n  TPRESCRIBE = 100.0\n" +
                 members + "\n/\n");
}

// The Morison-only run: one vertical cylinder through the surface of a
// regular wave, 81 records 0.2 s apart, its beam model morT1.FEM and an
// auxiliary force.
void write_morison_case(const std::string& members) {
  write_file("morT1.FEM",
             morison_cards::beam_model({{1, 0.0, 0.0, -20.0}, {2, 0.0, 0.0, 5.0}}, {{1, 2, 1, 1}}));
  write_motions("pm", 81, 0.2);
  std::ostringstream aux;
  aux << "1 1\n0.0 0.0 -9.5\n0 0 0\n";
  for (int t = 0; t <= 16; ++t) aux << t << " " << 100.0 * t << " 0.0 0.0\n";
  write_file("faux.dat", aux.str());
  write_file(
      "run.inp",
      "&TAVIK_INP\n  ALENGTH = 10.0\n  GRAV = 9.80665\n  DENSITY = 1025.0\n  MODE = 0\n"
      "  LOUTGLO = F\n  UDF_LC_INPUT = T\n  FILEPMOT = 'pm'\n  IWAVE_MODEL = 3\n"
      "  SEA_DEPTH = -1.0\n  WAVE_Z = F\n  TSTEP = 0.2\n  TMAX = 8.0\n"
      "  MORISONLOADONLY = T\n  FILE_FAUX = 'faux.dat'\n"
      "  TPRESCRIBE_START = 0.0\n  TPRESCRIBE = 8.0\n"
      "  NOMEGA = 1\n  PERIOD = 8.0\n  BETA = 0.0\n  AMPLTD = 1.0\n  PHASE = 0.0\n"
      "  MOR_TOPSEL = 1\n  MOR_PATH = 'mor'\n  M2D_NSECT = 1\n  M2D_SREF(1) = 1\n"
      "  M2D_NSUB(1) = 10\n  M2D_DIAM(1) = 2.0\n  M2D_CD_KSI(1) = 1.0\n  M2D_CD_ETA(1) = 1.0\n"
      "  M2D_CA_KSI(1) = 1.0\n  M2D_CA_ETA(1) = 1.0\n" +
          std::string(members.find("SHIPPAR") == std::string::npos ? "  SHIPPAR = 'mo.par'\n"
                                                                   : "") +
          members + "\n/\n");
}

void write_case(Course c, const std::string& members) {
  if (c == Course::f2t)
    write_f2t_case(members);
  else
    write_morison_case(members);
}

// The solver on run.inp with its standard error in stderr.txt.
int run_solve() {
  return run({"/bin/sh", "-c", "\"$0\" /INPUT=run 2>stderr.txt", TAVIK_SOLVE_EXE});
}

const char* success_line(Course c) {
  return c == Course::f2t ? " F2T FINISHED: SUCCESS" : " Morison loads FINISHED: SUCCESS";
}

// The outputs of each driver named like each kind of input of the run.
TEST(RunKindFiles, AnOutputNamedLikeAnInputIsRefusedInEveryDriver) {
  struct Case {
    Course course;
    const char* members;   // the outputs of the run
    const char* input;     // the file that must stay
    const char* expected;  // the refusal
    const char* routine;
  };
  const Case cases[] = {
      {Course::f2t, "FILEMOT = 'pm.mot'", "pm.mot",
       "The output FILEMOT (pm.mot) is the same file as the input FILEPMOT (pm.mot)", "F2T_DRIVER"},
      {Course::f2t, "FILEMOT = 'waves.txt'", "waves.txt",
       "The output FILEMOT (waves.txt) is the same file as the input IWAVE_FILE (waves.txt)",
       "F2T_DRIVER"},
      {Course::f2t, "FILEMOT = 'o'\n  FILEFRC = 'run.inp'", "run.inp",
       "The output FILEFRC (run.inp) is the same file as the input /INPUT (run.inp)", "F2T_DRIVER"},
      {Course::f2t,
       "FILEMOT = 'pm.mot_acc_drift'\n  FILEPMOT_LF = 'pm.mot_acc_drift'\n  LFMOT_CORR = 0",
       "pm.mot_acc_drift",
       "The output FILEMOT (pm.mot_acc_drift) is the same file as the input FILEPMOT_LF",
       "F2T_DRIVER"},
      {Course::f2t,
       "FILEMOT = 'o'\n  FILEPR = 'p'\n  IF2TP = 3\n  FILEPATH_F2TP = 'fd'\n  FILEPRESS = 'fd.5pr'",
       "fd.5pr",
       "The output FILEPRESS (fd.5pr) is the same file as the input FILEPATH_F2TP (fd.5pr)",
       "F2T_DRIVER"},
      {Course::f2t, "FILEMOT = 'o'\n  FILEPR = 'pm.mot_vel'", "pm.mot_vel",
       "The output FILEPR (pm.mot_vel) is the same file as the input FILEPMOT (pm.mot_vel)",
       "F2T_DRIVER"},
      {Course::f2t, "FILEMOT = 'o'\n  SHIPPAR = 'waves.txt'", "waves.txt",
       "The output SHIPPAR (waves.txt) is the same file as the input IWAVE_FILE", "F2T_DRIVER"},
      {Course::morison, "FILEMOT = 'o.mot'\n  FILEPR = 'mo'\n  FILEFRC = 'morT1.FEM'", "morT1.FEM",
       "The output FILEFRC (morT1.FEM) is the same file as the input MOR_PATH (morT1.FEM)",
       "run_morison_only"},
      {Course::morison, "FILEMOT = 'o.mot'\n  FILEPR = 'mo'\n  FILEFRC = 'pm.mot'", "pm.mot",
       "The output FILEFRC (pm.mot) is the same file as the input FILEPMOT (pm.mot)",
       "run_morison_only"},
      {Course::morison, "FILEMOT = 'faux.dat'\n  FILEPR = 'mo'\n  FILEFRC = 'frc'", "faux.dat",
       "The output FILEMOT (faux.dat) is the same file as the input FILE_FAUX (faux.dat)",
       "run_morison_only"},
      {Course::morison,
       "FILEMOT = 'o.mot'\n  FILEPR = 'pm.mot_acc'\n  FILEFRC = 'frc'\n  SHIPPAR = 'run.inp'",
       "run.inp", "The output SHIPPAR (run.inp) is the same file as the input /INPUT (run.inp)",
       "run_morison_only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(course_name(c.course)) + ": " + c.members);
    TempWorkdir wd("run_kind_clash");
    write_case(c.course, c.members);
    if (!fs::exists(c.input)) write_file(c.input, "an input of the run\n");
    const std::string before = read_all(c.input);
    // Twice: a second run may not take the first one's .bak copy either.
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(run_solve(), 2);
      const std::vector<std::string> listing = read_lines("run.LIS");
      EXPECT_TRUE(any_line_has(listing, std::string("ERROR: Error detected in ") + c.routine + ":"))
          << read_all("run.LIS");
      EXPECT_TRUE(any_line_has(listing, c.expected)) << read_all("run.LIS");
      EXPECT_TRUE(any_line_has(read_lines("stderr.txt"), c.expected));
      EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
      EXPECT_EQ(read_all(c.input), before);
      EXPECT_FALSE(fs::exists(std::string(c.input) + ".bak"));
    }
  }
}

// A run that another run's lock keeps from its results stops before it
// writes any; free again, the same input completes and leaves no lock.
TEST(RunKindFiles, ASecondRunOnTheSameOutputsStopsAtOnce) {
  struct Case {
    Course course;
    const char* members;
    const char* stem;    // the other run's lock
    const char* result;  // a file the refused run must not write
  };
  const Case cases[] = {
      {Course::f2t, "FILEMOT = 'shared.mot'", "shared", "shared.mot"},
      {Course::f2t, "FILEMOT = 'o.mot'\n  FILEFRC = 'forces/shared.frc'", "forces/shared",
       "forces/shared.frc"},
      {Course::morison, "FILEMOT = 'o.mot'\n  FILEPR = 'mo'\n  FILEFRC = 'shared.frc'", "shared",
       "shared.frc"},
      {Course::morison, "FILEMOT = 'o.mot'\n  FILEPR = 'shared'\n  FILEFRC = 'frc'",
       "sharedMorison", "sharedMorison"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(course_name(c.course)) + ": " + c.members);
    TempWorkdir wd("run_kind_two_runs");
    fs::create_directory("forces");
    write_case(c.course, c.members);
    {
      const testing::OtherRunLock first_run(c.stem);
      EXPECT_EQ(run_solve(), 2);
      EXPECT_TRUE(
          any_line_has(read_lines("run.LIS"),
                       std::string("ERROR: Another run is writing the outputs ") + c.stem + ".*"))
          << read_all("run.LIS");
      EXPECT_FALSE(any_line_has(read_lines("run.LIS"), "FINISHED: SUCCESS"));
      EXPECT_FALSE(fs::exists(c.result));
    }
    fs::remove(std::string(c.stem) + ".lock");
    EXPECT_EQ(run_solve(), 0) << read_all("run.LIS");
    EXPECT_EQ(read_lines("run.LIS").back(), success_line(c.course));
    EXPECT_TRUE(fs::exists(c.result));
    EXPECT_FALSE(fs::exists(std::string(c.stem) + ".lock"));
  }
}

// A motion file left out of the run input (or given blank) is not written:
// the run completes and writes its other results.
TEST(RunKindFiles, AMotionFileLeftOutIsNotWritten) {
  struct Case {
    Course course;
    const char* members;
    const char* result;  // written all the same
  };
  const Case cases[] = {
      {Course::f2t, "", "motion.AMP"},
      {Course::f2t, "FILEMOT = ' '", "motion.AMP"},
      {Course::morison, "FILEPR = 'mo'\n  FILEFRC = 'frc'", "frc"},
      {Course::morison, "FILEMOT = ''\n  FILEPR = 'mo'\n  FILEFRC = 'frc'", "moMorison"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(course_name(c.course)) + ": " + c.members);
    TempWorkdir wd("run_kind_no_motions");
    write_case(c.course, c.members);
    ASSERT_EQ(run_solve(), 0) << read_all("run.LIS");
    EXPECT_EQ(read_lines("run.LIS").back(), success_line(c.course));
    EXPECT_TRUE(fs::exists(c.result));
    // Nothing under a blank name or the preset "0".
    for (const char* name : {"0", "0_vel", "0_acc", "_vel", "_acc"})
      EXPECT_FALSE(fs::exists(name)) << name;
  }
}

// A file the run cannot do without, left out: the stop names its member.
TEST(RunKindFiles, AParticularsFileLeftOutIsNamed) {
  TempWorkdir wd("run_kind_no_shippar");
  write_morison_case("FILEMOT = 'o.mot'\n  FILEPR = 'mo'\n  FILEFRC = 'frc'\n  SHIPPAR = ' '");
  EXPECT_EQ(run_solve(), 2);
  EXPECT_TRUE(any_line_has(read_lines("run.LIS"),
                           "The member SHIPPAR names no file: give it in the run input."))
      << read_all("run.LIS");
  EXPECT_TRUE(any_line_has(read_lines("stderr.txt"), "The member SHIPPAR names no file"));
  EXPECT_FALSE(any_line_has(read_lines("run.LIS"), "FINISHED: SUCCESS"));
}

// Records that the readers cannot take as they stand: off the uniform step
// of the first two (a gap, a repeated time, a step back), a value that is no
// number, a motion beyond the run's physical bounds. Truth: the uniform grid
// t = k dt and the bounds (one ship length plus the way of a drift at
// sqrt(g L) for surge, a right angle for roll).
TEST(RunKindFiles, MotionRecordsOffTheStepOrBeyondTheBoundsAreRefused) {
  struct Bad {
    const char* what;
    int record;  // 0-based data record of pm.mot
    std::function<std::string(double dt)> line;
    const char* expected;
  };
  const Bad bad[] = {
      {"a gap", 30, [](double) { return std::string("dropped"); }, "is off the uniform step"},
      {"a repeated time", 30,
       [](double dt) {
         char b[96];
         std::snprintf(b, sizeof b, "%.7f 0.01 0 0 0 0 0 0", 29 * dt);
         return std::string(b);
       },
       "is off the uniform step"},
      {"a step back", 30,
       [](double dt) {
         char b[96];
         std::snprintf(b, sizeof b, "%.7f 0.01 0 0 0 0 0 0", 27 * dt);
         return std::string(b);
       },
       "is off the uniform step"},
      {"a NaN", 30,
       [](double dt) {
         char b[96];
         std::snprintf(b, sizeof b, "%.7f 0.01 0 NaN 0 0 0 0", 30 * dt);
         return std::string(b);
       },
       "a value is not a finite number"},
      {"a surge of 1e30 m", 30,
       [](double dt) {
         char b[96];
         std::snprintf(b, sizeof b, "%.7f 1.0E30 0 0 0 0 0 0", 30 * dt);
         return std::string(b);
       },
       "the surge at the body origin is"},
      {"a roll of 100 degrees", 30,
       [](double dt) {
         char b[96];
         std::snprintf(b, sizeof b, "%.7f 0.01 0 0 100.0 0 0 0", 30 * dt);
         return std::string(b);
       },
       "the roll angle at the body origin is"},
  };
  for (Course course : {Course::f2t, Course::morison}) {
    const int records = course == Course::f2t ? 257 : 81;
    const double dt = course == Course::f2t ? 0.5 : 0.2;
    for (const Bad& b : bad) {
      SCOPED_TRACE(std::string(course_name(course)) + ": " + b.what);
      TempWorkdir wd("run_kind_bad_records");
      write_case(course, course == Course::f2t
                             ? "FILEMOT = 'o.mot'"
                             : "FILEMOT = 'o.mot'\n  FILEPR = 'mo'\n  FILEFRC = 'frc'");
      // A gap or a wrong time in all three files alike; values in the motions.
      write_motions("pm", records, dt, [&](int f, int i, std::string& line) {
        if (i != b.record) return;
        const std::string l = b.line(dt);
        const std::string what = b.what;
        const bool every_file =
            what.find("time") != std::string::npos || what.find("step") != std::string::npos;
        if (l == "dropped") {
          line.clear();
        } else if (f == 0 || every_file) {
          line = l;
        }
      });
      EXPECT_EQ(run_solve(), 2);
      const std::vector<std::string> listing = read_lines("run.LIS");
      if (std::string(b.what) == "a NaN") {
        // The record reader refuses a text that is no number, naming the record.
        EXPECT_TRUE(
            any_line_has(listing, "file pm.mot, data record " + std::to_string(b.record + 1)))
            << read_all("run.LIS");
      } else {
        const std::string file_and_line =
            "ERROR: The prescribed motion file pm.mot, line " + std::to_string(b.record + 4);
        EXPECT_TRUE(any_line_has(listing, file_and_line)) << read_all("run.LIS");
        EXPECT_TRUE(any_line_has(listing, b.expected)) << read_all("run.LIS");
      }
      EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
      // The series grow in place: the refused run leaves its head lines only.
      if (fs::exists("o.mot")) {
        EXPECT_LE(read_lines("o.mot").size(), 3u);
      }
    }
  }
}

// A sea whose elevation no ship meets (an amplitude of 1e30 m, or beyond the
// longest hull afloat, the bound of a run that knows no hull whatever its
// ALENGTH) reaches no series: the run stops naming the time and value.
TEST(RunKindFiles, AWaveBeyondTheShipLengthReachesNoSeries) {
  for (double a : {1.0e30, 1.0e4}) {
    SCOPED_TRACE(a);
    TempWorkdir wd("run_kind_big_wave");
    write_f2t_case("FILEMOT = 'o.mot'", a);
    EXPECT_EQ(run_solve(), 2);
    const std::vector<std::string> listing = read_lines("run.LIS");
    EXPECT_TRUE(any_line_has(listing, "ERROR: The incident-wave elevation at t = "))
        << read_all("run.LIS");
    EXPECT_TRUE(
        any_line_has(listing, "beyond its physical bound of 5.0000E+02 m (the ship length)"));
    EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
    if (fs::exists("o.mot")) {
      EXPECT_LE(read_lines("o.mot").size(), 3u);
    }
  }
}

}  // namespace
}  // namespace tavik::solve

namespace tavik::solve {
namespace {

// Members of the Morison model that no model can hold: counts beyond any
// model (which would allocate without a bound), a member of no length, a
// diameter below zero, a section that names nothing. Each is refused where
// the model is read, naming the member.
TEST(RunKindFiles, MorisonMembersNoModelHoldsAreRefused) {
  struct Case {
    const char* what;
    const char* members;
    const char* message;
  };
  const Case cases[] = {
      {"2e9 elements of a member", "M2D_NSUB(1) = 2000000000", "M2D_NSUB"},
      {"a negative diameter", "M2D_DIAM(1) = -2.0", "M2D_DIAM"},
      {"no sections", "M2D_NSECT = -1", "M2D_NSECT"},
      {"a section the model lacks", "M2D_SREF(1) = 7", "M2D_SREF"},
      {"a pressure area of -1 elements", "PAE_NELEM = -1", "PAE_NELEM"},
      {"a member of no length", "", "has no length: its two nodes coincide"},
      {"a beam naming a node the model lacks", "",
       "names the node 3, which is not one of the model's 2 nodes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkdir wd("run_kind_morison_members");
    write_morison_case(std::string("FILEMOT = 'o.mot'\n  FILEPR = 'mo'\n  FILEFRC = 'frc'\n  ") +
                       c.members);
    if (std::string(c.what) == "a member of no length")
      write_file("morT1.FEM", morison_cards::beam_model({{1, 0.0, 0.0, -5.0}, {2, 0.0, 0.0, -5.0}},
                                                        {{1, 2, 1, 1}}));
    if (std::string(c.what) == "a beam naming a node the model lacks")
      write_file("morT1.FEM", morison_cards::beam_model({{1, 0.0, 0.0, -20.0}, {2, 0.0, 0.0, 5.0}},
                                                        {{1, 3, 1, 1}}));
    EXPECT_EQ(run_solve(), 2);
    const std::vector<std::string> listing = read_lines("run.LIS");
    EXPECT_TRUE(any_line_has(listing, c.message)) << read_all("run.LIS") << read_all("stderr.txt");
    EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
    EXPECT_FALSE(any_line_has(read_lines("stderr.txt"), "Floating-point halt"));
    EXPECT_FALSE(fs::exists("run.lock"));
  }
}

}  // namespace
}  // namespace tavik::solve

// Whole runs of tavik_mesh in a temporary folder: the bundled hulls in batch
// mode (files written, read back by the geometry layer, hydrostatics against
// closed forms) and the error stops on bad input.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry/hydrostatics.hpp"
#include "geometry/panel_arrays.hpp"
#include "geometry/sheet_file.hpp"
#include "mesh/sheet_writer.hpp"
#include "mesh/tests/sheet_read_back.hpp"
#include "platform/process.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::mesh {
namespace {

namespace fs = std::filesystem;
using tavik::testing::read_lines;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

// Every run, complete or failed, leaves no fort.<n> file, no temporary of
// an output and no lock file.
int run_mesh(const std::vector<std::string>& args) {
  std::vector<std::string> argv{TAVIK_MESH_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  const platform::SpawnResult r = platform::run_program(argv);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(tavik::testing::stray_files(), std::vector<std::string>{});
  return r.exit_status;
}

// A shell command line in which "$0" is the program.
int run_mesh_shell(const std::string& line) {
  const platform::SpawnResult r = platform::run_program({"/bin/sh", "-c", line, TAVIK_MESH_EXE});
  EXPECT_TRUE(r.started);
  return r.exit_status;
}

bool listing_has(const std::string& text) {
  for (const auto& l : read_lines("tavik_mesh.lis"))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

void copy_example(const std::string& hull) {
  for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / hull))
    fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
}

// The sheet file read by the solver's reader (lengths kept, ALENGTH = 1) and
// the hydrostatics of its hull sheets.
geometry::StaticParticulars hydrostatics_of(const std::string& ssg) {
  SsgContents c;
  std::string error;
  EXPECT_TRUE(read_ssg_file(20, ssg, c, error)) << error;
  geometry::PANEL_ARRAYS pa;
  const geometry::SheetFileModel model = testing::read_back_sheet_file(ssg, c, pa);
  EXPECT_EQ(model.status, geometry::sheet_file_ok);
  EXPECT_EQ(model.nsheet, static_cast<int32_t>(c.sheets.size()));
  return geometry::STATIC(model.symmetry, model.nsheet, pa);
}

const std::vector<std::string> model_files = {"T7301.FEM", "T7302.FEM", "T7303.FEM",
                                              "T7310.FEM", "T7320.FEM", "T7373.FEM"};

TEST(MeshProgram, BoxBargeBatchRunWritesEveryFileAndItsVolumeIsTheBox) {
  TempWorkdir dir;
  copy_example("box_barge");
  ASSERT_EQ(run_mesh({"/MODE=batch", "/INPUT=defaults.inp"}), 0);
  EXPECT_TRUE(listing_has("FINISHED: SUCCESS"));
  for (const std::string f :
       {"box_barge.ssg", "box_barge_dry.ssg", "box_barge.geo", "box_barge_dry.geo"})
    EXPECT_TRUE(fs::exists(f)) << f;
  for (const auto& f : model_files) EXPECT_TRUE(fs::exists(f)) << f;

  // The bottom of the half model runs from x = 0.01 to 99.99 (the end faces
  // are raked by 1 cm) at half-breadth 10 and depth 10 below the waterline;
  // the sides and faces are vertical and add nothing: V = 99.98 * 20 * 10.
  // A sum of about 500 float panel terms: relative error well below 1e-5.
  const geometry::StaticParticulars s = hydrostatics_of("box_barge.ssg");
  EXPECT_NEAR(s.V, 99.98f * 20.0f * 10.0f, 0.2f);               // ~80 float epsilons of 2e4 m^3
  EXPECT_NEAR(s.V, 100.0f * 20.0f * 10.0f, 0.001f * 20000.0f);  // L·B·T
  EXPECT_NEAR(s.draft, 10.0f, 1e-4f);                           // ~80 float epsilons of 10 m
  EXPECT_NEAR(s.beam, 20.0f, 1e-4f);                            // ~80 float epsilons of 10 m
  EXPECT_NEAR(s.length, 100.0f, 1e-3f);                         // ~80 float epsilons of 100 m

  // The dry file is readable by the mesh program's reader.
  SsgContents dry;
  std::string error;
  EXPECT_TRUE(read_ssg_file(20, "box_barge_dry.ssg", dry, error)) << error;
  EXPECT_EQ(dry.sheets.size(), 3u);
}

TEST(MeshProgram, WigleyDisplacementIsFourNinthsOfLBT) {
  TempWorkdir dir;
  copy_example("wigley");
  ASSERT_EQ(run_mesh({"/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  EXPECT_TRUE(listing_has("FINISHED: SUCCESS"));
  // V = B ∫(1 - (2x/L)²)dx ∫(1 - (z/T)²)dz = (4/9) L B T for the Wigley form;
  // 40 x 10 bilinear panels miss it by far less than the 1 % allowed.
  const float exact = 4.0f / 9.0f * 100.0f * 10.0f * 6.25f;
  const geometry::StaticParticulars s = hydrostatics_of("wigley.ssg");
  EXPECT_NEAR(s.V, exact, 0.01f * exact);
  EXPECT_NEAR(s.draft, 6.25f, 1e-3f);  // ~80 float epsilons of the 6.25 m draft through the sheet
}

// The batch run of a hull whose patch file or defaults file is bad.
struct BadInputCase {
  const char* name;
  const char* defaults;  // text of defaults.inp ("" for none)
  const char* pln;       // text of hull.pln ("" for none)
  const char* message;   // expected in the listing
};

constexpr const char* good_defaults =
    "&DEFAULT_VALUES FILNAM='hull.pln', FILPRE='hull', DRAFTA=1.0, DRAFTF=1.0, NBX=4, NBZ=2 /\n";
constexpr const char* one_patch_head = "hull\n1\n1\n1\n10.0 0.0\npatch\n";

TEST(MeshProgram, BadInputIsReportedAndStopsWithTheErrorStatus) {
  const std::string long_pln = std::string("hull\n251\n") + "1\n";
  const BadInputCase cases[] = {
      {"no defaults file", "", "", "ERROR: Error reading defaults file"},
      {"unknown member", "&DEFAULT_VALUES FILNAM='hull.pln', NOSUCH=1 /\n", "",
       "Error in namelist"},
      {"no pln file", good_defaults, "", "ERROR: Pln-file not found"},
      {"too few curves", good_defaults, "hull\n1\n1\n1\n10.0 0.0\npatch\n3\n2\n0 0 0\n0 1 2\n",
       "ERROR: Error detected in readgeom:"},
      {"too few points", good_defaults, "hull\n1\n1\n1\n10.0 0.0\npatch\n2\n2\n0 0 0\n",
       "ERROR: Error detected in readgeom:"},
      {"non-numeric field", good_defaults,
       "hull\n1\n1\n1\n10.0 0.0\npatch\n2\n2\n10 0 0\n10 x 2\n2\n0 0 0\n0 1 2\n",
       "ERROR: Error detected in readgeom:"},
      {"xFP equal to xAP", good_defaults,
       "hull\n1\n1\n1\n5.0 5.0\npatch\n2\n2\n10 0 0\n10 1 2\n2\n0 0 0\n0 1 2\n",
       "The fore and aft perpendiculars of the pln-file coincide"},
      {"more than 250 patches", good_defaults, "hull\n251\n1\n", "ERROR: Too many patches"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkdir dir;
    if (*c.defaults) write_file("defaults.inp", c.defaults);
    if (*c.pln) write_file("hull.pln", c.pln);
    EXPECT_EQ(run_mesh({"/MODE=BATCH", "/INPUT=defaults.inp"}), 2);
    EXPECT_TRUE(listing_has(c.message));
    EXPECT_FALSE(listing_has("FINISHED: SUCCESS"));
    EXPECT_FALSE(fs::exists("hull.ssg"));
  }
}

// Replaces the first occurrence of from in the file by to.
void edit_file(const std::string& file, const std::string& from, const std::string& to) {
  std::string text = tavik::testing::read_all(file);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  write_file(file, text);
}

// The bundled box barge spoiled one way at a time: every case stops with
// status 2 and an ERROR naming the value, the limit or what the name is;
// no case hangs and none writes a sheet file.
TEST(MeshProgram, AbsurdInputsStopNamingTheCause) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::vector<std::string> args;  // beyond /MODE=BATCH /INPUT=defaults.inp
    std::string message;
  };
  const auto defaults = [](std::string from, std::string to) {
    return [=] { edit_file("defaults.inp", from, to); };
  };
  const auto pln_line = [](size_t n, std::string text) {
    return [=] { tavik::testing::replace_line("box_barge.pln", n, text); };
  };
  const std::string point1 = "Bad value in the pln-file at the patch 1, curve 1, point 1: ";
  std::optional<tavik::testing::FifoInput> fifo;
  const Case cases[] = {
      {"NaN draft",
       defaults("DRAFTA = 10.0", "DRAFTA = NaN"),
       {},
       "value NaN of member DRAFTA is not a finite number"},
      {"draft beyond REAL",
       defaults("DRAFTA = 10.0", "DRAFTA = 1e39"),
       {},
       "value 1e39 of member DRAFTA is not a finite number"},
      {"drafts whose mean overflows",
       defaults("DRAFTA = 10.0\n  DRAFTF = 10.0", "DRAFTA = 1e38\n  DRAFTF = 1e38"),
       {},
       "The loading condition is out of range: DRAFTA + BASELINE ="},
      {"BASELINE beyond REAL",
       nullptr,
       {"/BASELINE=1e300"},
       "The value of /BASELINE lies beyond the range of REAL numbers."},
      {"NaN point",
       pln_line(9, "  100.0  NaN  0.0"),
       {},
       point1 + "a value is not a finite number"},
      {"infinite point",
       pln_line(9, "  100.0  0.0  -Infinity"),
       {},
       point1 + "a value is not a finite number"},
      {"point beyond REAL",
       pln_line(9, "  1e39  0.0  0.0"),
       {},
       point1 + "a value is not a finite number"},
      {"point beyond any hull",
       pln_line(9, "  1e38  0.0  0.0"),
       {},
       point1 + "a coordinate beyond 1.0E+06 m is no hull"},
      {"negative patch count", pln_line(2, "-3"), {}, "number of patches: -3 is negative"},
      {"no patch", pln_line(2, "0"), {}, "number of patches: the file holds no patch of a hull"},
      {"negative curve count", pln_line(7, "-2"), {}, "patch 1 curve count: -2 is negative"},
      {"negative point count",
       pln_line(8, "-1"),
       {},
       "patch 1, curve 1 point count: -1 is negative"},
      {"symmetry flag 2",
       pln_line(4, "2"),
       {},
       "symmetry flag: 2 is neither 0 (whole hull) nor 1 (half hull)"},
      {"negative NBX",
       defaults("NBX = 5, 40, 5", "NBX = -5, 40, 5"),
       {},
       "NBX(1) = -5 gives patch 1 no panels."},
      {"NBZ beyond any mesh",
       defaults("NBZ = 5, 10, 5", "NBZ = 5, 2147483647, 5"),
       {},
       "NBZ(2) = 2147483647 is more panels than a patch can take."},
      {"negative drafts",
       defaults("DRAFTA = 10.0\n  DRAFTF = 10.0", "DRAFTA = -5.0\n  DRAFTF = -5.0"),
       {},
       "No hull sheet below the waterline"},
      {"drafts above the hull's top",
       defaults("DRAFTA = 10.0\n  DRAFTF = 10.0", "DRAFTA = 1000.0\n  DRAFTF = 1000.0"),
       {},
       "The drafts put the waterline at or above the hull's highest point"},
      {"heel of 90 degrees",
       defaults("KUTTA = 1", "KUTTA = 1, HEEL = 90.0"),
       {},
       "No hull sheet below the waterline"},
      {"a FIFO as the pln-file",
       [&] { fifo.emplace("box_barge.pln"); },
       {},
       "The pln-file box_barge.pln is a FIFO (named pipe), not a regular file."},
      {"a folder as the pln-file",
       [] {
         fs::remove("box_barge.pln");
         fs::create_directory("box_barge.pln");
       },
       {},
       "The pln-file box_barge.pln is a directory, not a regular file."},
      {"overlong /INPUT",
       nullptr,
       {"/INPUT=" + std::string(201, 'd')},
       "The value of /INPUT is longer than 200 characters."},
      {"overlong FILNAM",
       defaults("'box_barge.pln'", "'" + std::string(201, 'p') + "'"),
       {},
       "FILNAM is longer than 200 characters"},
      {"overlong FILPRE",
       defaults("'box_barge'", "'" + std::string(197, 'p') + "'"),
       {},
       "FILPRE is longer than 196 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkdir dir;
    copy_example("box_barge");
    if (c.spoil) c.spoil();
    std::vector<std::string> args{"/MODE=BATCH", "/INPUT=defaults.inp"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(run_mesh(args), 2);
    EXPECT_TRUE(listing_has(c.message)) << tavik::testing::read_all("tavik_mesh.lis");
    EXPECT_FALSE(listing_has("FINISHED: SUCCESS"));
    EXPECT_FALSE(fs::exists("box_barge_dry.ssg"));
    fifo.reset();
  }
}

TEST(MeshProgram, InteractiveRunTakesItsAnswersFromStandardInput) {
  TempWorkdir dir;
  copy_example("box_barge");
  // Empty answers keep every default; the prefix is changed to "asked".
  std::string answers = "\nasked\n";
  for (int k = 0; k < 80; ++k) answers += "\n";
  write_file("answers.txt", answers);
  const platform::SpawnResult r =
      platform::run_program({"/bin/sh", "-c",
                             std::string("\"$0\" /INPUT=defaults.inp "
                                         "/OUTPUT=new.inp < answers.txt"),
                             TAVIK_MESH_EXE});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(listing_has("Give prefix for output files"));
  EXPECT_TRUE(listing_has("FINISHED: SUCCESS"));
  EXPECT_TRUE(fs::exists("asked.ssg"));
  // The rewritten defaults hold the answer and no BASELINE.
  bool prefix = false, baseline = false;
  for (const auto& l : read_lines("new.inp")) {
    prefix = prefix || l.find("asked") != std::string::npos;
    baseline = baseline || l.find("BASELINE") != std::string::npos;
  }
  EXPECT_TRUE(prefix);
  EXPECT_FALSE(baseline);
}

TEST(MeshProgram, InteractiveRunStopsWhenTheAnswersEnd) {
  TempWorkdir dir;
  copy_example("box_barge");
  write_file("answers.txt", "\n\n\n");
  const platform::SpawnResult r = platform::run_program(
      {"/bin/sh", "-c", "\"$0\" /INPUT=defaults.inp < answers.txt", TAVIK_MESH_EXE});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_TRUE(listing_has("No answer left to read on the input"));
}

// The files the box barge's run writes, with their bytes.
std::vector<std::pair<std::string, std::string>> box_barge_outputs() {
  std::vector<std::pair<std::string, std::string>> files;
  for (std::string f : {"box_barge.ssg", "box_barge_dry.ssg", "box_barge.geo", "box_barge_dry.geo"})
    files.emplace_back(f, tavik::testing::read_all(f));
  for (const auto& f : model_files) files.emplace_back(f, tavik::testing::read_all(f));
  return files;
}

TEST(MeshProgram, AFullDiskFailsTheRunAndLeavesThePreviousOutputsByteForByte) {
  TempWorkdir dir;
  copy_example("box_barge");
  ASSERT_EQ(run_mesh({"/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  const auto previous = box_barge_outputs();
  int64_t total = 0;
  for (const auto& [name, bytes] : previous) total += static_cast<int64_t>(bytes.size());
  // The disk fills: at the last panel model, in the middle of the sheet
  // file, in the listing, and somewhere amid all the files of the run.
  const std::string cases[] = {"0:T7373.FEM", "5000:box_barge.ssg", "500:tavik_mesh.lis",
                               std::to_string(total / 2)};
  for (const std::string& injected : cases) {
    SCOPED_TRACE(injected);
    const bool listing_writable = injected == cases[0] || injected == cases[1];
    EXPECT_EQ(run_mesh_shell("TAVIK_TEST_DISK_FULL=" + injected +
                             " \"$0\" /MODE=BATCH /INPUT=defaults.inp 2>stderr.txt"),
              2);
    const std::string err = tavik::testing::read_all("stderr.txt");
    EXPECT_NE(err.find("ERROR: "), std::string::npos) << err;
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    EXPECT_FALSE(listing_has("FINISHED: SUCCESS"));
    // Where the listing could still take it, it names the file and the cause.
    if (listing_writable) {
      const std::string file = injected.substr(injected.find(':') + 1);
      EXPECT_TRUE(listing_has("file '" + file + "': write: No space left on device"));
    }
    EXPECT_EQ(box_barge_outputs(), previous);
    EXPECT_EQ(tavik::testing::stray_files(), std::vector<std::string>{});
  }
}

// Under a file-size limit (ulimit -f) the write that would pass it fails
// with "File too large" instead of ending the process by its signal: the
// run stops as on a full disk, naming the file, and leaves the previous
// outputs as they were.
TEST(MeshProgram, AFileSizeLimitFailsTheRunAsAFullDiskDoes) {
  TempWorkdir dir;
  copy_example("box_barge");
  ASSERT_EQ(run_mesh({"/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  const auto previous = box_barge_outputs();
  // 20 KiB (bash counts the limit in KiB): the listing fits, the sheet file
  // box_barge.ssg does not.
  const platform::SpawnResult r = platform::run_program(
      {"/bin/bash", "-c", "ulimit -f 20 && \"$0\" /MODE=BATCH /INPUT=defaults.inp 2>stderr.txt",
       TAVIK_MESH_EXE});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 2);
  const std::string err = tavik::testing::read_all("stderr.txt");
  EXPECT_NE(err.find("ERROR: "), std::string::npos) << err;
  EXPECT_TRUE(listing_has("file 'box_barge.ssg': write: File too large"));
  EXPECT_FALSE(listing_has("FINISHED: SUCCESS"));
  EXPECT_EQ(box_barge_outputs(), previous);
  EXPECT_EQ(tavik::testing::stray_files(), std::vector<std::string>{});
}

TEST(MeshProgram, AKilledRunsListingHoldsItsLines) {
  TempWorkdir dir;
  copy_example("box_barge");
  ASSERT_EQ(run_mesh({"/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  const auto previous = box_barge_outputs();
  // Interactive, on a pipe whose writer never writes: the run waits for its
  // first answer until it is killed.
  ASSERT_EQ(run_mesh_shell("mkfifo answers && exec 3<>answers && timeout -s KILL 1 \"$0\" "
                           "/INPUT=defaults.inp < answers"),
            128 + 9);
  EXPECT_TRUE(listing_has("N E R E T H _ M E S H"));
  EXPECT_TRUE(listing_has("Give name of pln-file (including extension):"));
  EXPECT_EQ(box_barge_outputs(), previous);
}

TEST(MeshProgram, ASecondRunOnTheSameOutputsStopsAtOnce) {
  TempWorkdir dir;
  copy_example("box_barge");
  ASSERT_EQ(run_mesh({"/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  const auto previous = box_barge_outputs();
  {
    const tavik::testing::OtherRunLock other_run("box_barge");  // is writing them
    EXPECT_EQ(run_mesh_shell("\"$0\" /MODE=BATCH /INPUT=defaults.inp 2>stderr.txt"), 2);
  }
  EXPECT_TRUE(listing_has("ERROR: Another run is writing the outputs box_barge.*"));
  EXPECT_FALSE(listing_has("FINISHED: SUCCESS"));
  EXPECT_EQ(box_barge_outputs(), previous);
  EXPECT_EQ(run_mesh({"/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
}

// A patch file (or the defaults file) named like one of the run's outputs
// is refused before any output is written, and stays byte for byte.
TEST(MeshProgram, AnOutputNamedLikeAnInputIsRefused) {
  struct Case {
    const char* pln;     // the patch file's name
    const char* prefix;  // FILPRE
    const char* message;
  };
  const Case cases[] = {
      {"box.ssg", "box",
       "The output FILPRE (box.ssg) is the same file as the input FILNAM (box.ssg)"},
      {"hull_dry.geo", "hull",
       "The output FILPRE (hull_dry.geo) is the same file as the input FILNAM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pln);
    TempWorkdir dir;
    copy_example("box_barge");
    fs::rename("box_barge.pln", c.pln);
    edit_file("defaults.inp", "'box_barge.pln'", std::string("'") + c.pln + "'");
    edit_file("defaults.inp", "FILPRE = 'box_barge'", std::string("FILPRE = '") + c.prefix + "'");
    const std::string before = tavik::testing::read_all(c.pln);
    EXPECT_EQ(run_mesh_shell("\"$0\" /MODE=BATCH /INPUT=defaults.inp 2>stderr.txt"), 2);
    EXPECT_TRUE(listing_has(c.message));
    EXPECT_NE(tavik::testing::read_all("stderr.txt").find(c.message), std::string::npos);
    EXPECT_FALSE(listing_has("FINISHED: SUCCESS"));
    EXPECT_EQ(tavik::testing::read_all(c.pln), before);
  }
  // The defaults file named like the sheet file (by a hard link).
  TempWorkdir dir;
  copy_example("box_barge");
  fs::create_hard_link("defaults.inp", "box_barge.geo");
  const std::string before = tavik::testing::read_all("defaults.inp");
  EXPECT_EQ(run_mesh({"/MODE=BATCH", "/INPUT=defaults.inp"}), 2);
  EXPECT_TRUE(listing_has(
      "The output FILPRE (box_barge.geo) is the same file as the input /INPUT (defaults.inp)"));
  EXPECT_EQ(tavik::testing::read_all("defaults.inp"), before);
}

}  // namespace
}  // namespace tavik::mesh

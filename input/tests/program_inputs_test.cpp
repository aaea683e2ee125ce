/*
 * Runs the input entry of each program on one shared run file, chk_full_run.inp, and checks what
 * each hands back: members of the caller's TavikInp, file names, a flag, and mass or library data
 * in arrays. A test writes any side files first, opens the run input with extra members added,
 * then calls one entry. Entries also fill program-wide storage such as solver_input_scalars, so
 * tests and table cases start from a reset. Where a stop is possible the call goes through
 * stop_status, which gives -1 when the entry returned normally and otherwise the status it stopped
 * with.
 */
#include "input/program_inputs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "input/input_conversion.hpp"
#include "input/mass_input.hpp"
#include "input/tests/input_test_support.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::input {
namespace {

using tavik::testing::fixture_text;
using tavik::testing::stop_status;
using testing::ListingDir;
using testing::open_run_input;
using testing::run_input_unit;
using testing::run_log_unit;
using testing::with_members;

class ProgramInputs : public ::testing::Test {
 protected:
  // The reset runs on both sides of a test because what an entry reads outlives the fixture object
  // in program-wide storage.
  void SetUp() override { testing::reset_input_state(); }
  void TearDown() override { testing::reset_input_state(); }
  void open(const std::string& extra = "") {
    open_run_input(dir, with_members(fixture_text("chk_full_run.inp"), extra));
  }
  // Opens the input in the fixture's own directory, so a side file must be written to dir before
  // this call. Tables that need a directory per case make the same call themselves.
  int fourier(const std::string& extra) {
    open(extra);
    return stop_status([&] {
      read_input_fourier(run_input_unit, run_log_unit, *inp, fdll_name, positions, nodes);
    });
  }

  ListingDir dir{"programs"};
  std::unique_ptr<TavikInp> inp = std::make_unique<TavikInp>();
  std::string fdll_name, faux_name;
  rt::FArray<float, 2> positions;
  rt::FArray<int32_t, 1> nodes;
  // Starts at a value that no test expects, so a later 0 or 1 shows that the entry assigned it.
  int32_t flag = 9;
};

TEST_F(ProgramInputs, EachEntryHandsBackOnlyItsMembers) {
  // A member an entry does not hand back keeps the caller's value.
  inp->NOMEGA = 77;
  // Counterpart to NOMEGA above: 180 from the run file must replace this -1, while 77 must survive
  // although the file gives 2 components.
  inp->ALENGTH = -1.f;
  open();
  read_input_plain(run_input_unit, run_log_unit, *inp);
  EXPECT_EQ(inp->ALENGTH, 180.f);
  EXPECT_EQ(rt::trim_right(inp->FILEJOU), "ship");
  EXPECT_EQ(inp->INFMETH, -1);  // preset
  EXPECT_EQ(inp->NOMEGA, 77);
  EXPECT_EQ(solver_input_scalars.NTHRDS, 4);  // program-wide, read in place
  EXPECT_TRUE(std::filesystem::exists(dir.dir() / "run.log_nml2"));

  // Each entry gets a new TavikInp and a new open(). Otherwise a member set by the previous entry
  // could pass for one handed back by this one.
  inp = std::make_unique<TavikInp>();
  open();
  read_input_stru(run_input_unit, run_log_unit, *inp, faux_name, fdll_name, flag);
  EXPECT_EQ(inp->NOMEGA, 2);
  EXPECT_EQ(inp->PERIOD(2), 12.f);
  EXPECT_EQ(inp->IRUD, 1);
  EXPECT_EQ(rt::trim_right(inp->FILEFRC), "ship_total.frc");
  EXPECT_EQ(rt::trim_right(faux_name), "0");
  EXPECT_EQ(rt::trim_right(fdll_name), "0");
  // The name comes back blank-padded to 200 characters, which is why the comparisons trim it
  // first.
  EXPECT_EQ(faux_name.size(), 200u);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(inp->TMAX, 0.f);  // not the load transfer's

  inp = std::make_unique<TavikInp>();
  open();
  read_input_morison_lt(run_input_unit, run_log_unit, *inp, flag);
  EXPECT_EQ(inp->MAINHEADING, 180.f);
  EXPECT_EQ(inp->HS, 3.f);
  // The file holds 2 components, and the heading and height come back, but the component count
  // itself is not among this entry's members.
  EXPECT_EQ(inp->NOMEGA, 0);

  inp = std::make_unique<TavikInp>();
  rt::FArray<float, 1> mass_properties;
  open();
  read_input_mass_loads(run_input_unit, run_log_unit, *inp, mass_properties);
  EXPECT_EQ(inp->MASS, 2.5e7f);
  EXPECT_EQ(inp->ZSHEAR1(2), 5.f);
  EXPECT_EQ(rt::trim_right(inp->FILE_MASS), "ship.mass");
  // The array is passed in without a size and the entry sizes it to 100. Elements without a value
  // in the input, such as the fifth, read as 0.
  ASSERT_EQ(mass_properties.size(), 100u);
  EXPECT_EQ(mass_properties(3), 46.f);
  EXPECT_EQ(mass_properties(5), 0.f);

  inp = std::make_unique<TavikInp>();
  ASSERT_EQ(fourier(""), -1);
  EXPECT_EQ(inp->NOMEGA, 2);
  EXPECT_EQ(inp->NREL, 2);
  EXPECT_EQ(rt::trim_right(fdll_name), "0");
  EXPECT_TRUE(dir.lines().empty());
}

// FILE_MASS in the run file names ship.mass, so the file has to exist before the entry runs. Its
// two cuts end up in load group 1.
TEST_F(ProgramInputs, FourierTakesCutsFromTheMassFile) {
  dir.write_file("ship.mass", fixture_text("chk_ship.mass"));
  ASSERT_EQ(fourier("LOUTGLO = T"), -1);
  EXPECT_EQ(inp->XLOAD1(1, 1), 50.f);
  EXPECT_EQ(inp->NLOAD1, 2);
  EXPECT_EQ(inp->MASS, 0.f);  // the mass stays the entry's own
}

TEST_F(ProgramInputs, FourierRejectsWaveModelsWithoutComponents) {
  // Each pair holds the extra members and the expected status. The sign matters: 9 stops with 2,
  // while -9 runs through.
  const std::pair<const char*, int> cases[] = {{"IWAVE_MODEL = 9", 2},
                                               {"IWAVE_MODEL = -9", -1},
                                               {"IWAVE_MODEL = 2", 2},
                                               {"IWAVE_MODEL = -10, ILIN = 0", -1}};
  for (auto [extra, status] : cases) {
    SCOPED_TRACE(extra);
    // SetUp runs once per test, not once per case, so the loop repeats the reset itself.
    testing::reset_input_state();
    ListingDir case_dir("fourier_model");
    inp = std::make_unique<TavikInp>();
    open_run_input(case_dir, with_members(fixture_text("chk_full_run.inp"), extra));
    EXPECT_EQ(stop_status([&] {
                read_input_fourier(run_input_unit, run_log_unit, *inp, fdll_name, positions, nodes);
              }),
              status);
  }
}

// The solver's "_fdll" series head: three header records, the count, the
// positions and the Morison nodes.
constexpr const char* dll_run = "USE_DLL = T, NPOSDLL = 2, MOR_TOPSEL = 1, FILEFRC = 'run.frc'";

TEST_F(ProgramInputs, FourierReadsTheLibraryPositions) {
  // The count 2 is followed by two positions of three coordinates and one node for each position.
  // Hence positions(3, 2) is 6, the last coordinate of the second position, and nodes(2) is 12.
  dir.write_file("run.frc_fdll", "title=\nvariables=\nzone\n2\n1.0 2.0 3.0\n4.0 5.0 6.0\n11 12\n");
  ASSERT_EQ(fourier(dll_run), -1);
  EXPECT_EQ(rt::trim_right(fdll_name), "run.frc_fdll");
  ASSERT_EQ(positions.extent(2), 2);
  EXPECT_EQ(positions(3, 2), 6.f);
  EXPECT_EQ(nodes(2), 12);
  // The entry must release the unit once the series head is read.
  EXPECT_FALSE(rt::is_open(fdll_series_unit));
}

TEST_F(ProgramInputs, FourierSeriesFaultsStopTheRun) {
  struct Case {
    const char* name;
    const char* series;  // nullptr: no file
    std::string extra;
    // Only the start of the last listing line is compared, so text after it may vary.
    std::string last_line_start;
  };
  // All cases ask for 2 positions. The first file announces 3, the second gives node 0 for
  // position 2, and the third ends before the node line.
  const Case cases[] = {
      {"count differs", "h\nh\nh\n3\n", dll_run,
       " ERROR: Different number of external dll defined in *solve.inp. and file" +
           std::string("run.frc_fdll")},
      {"no node for position 2", "h\nh\nh\n2\n1 2 3 4 5 6\n7 0\n", dll_run,
       " ERROR: No Morison node number found for this dll force location"},
      {"series cut short", "h\nh\nh\n2\n1 2 3 4 5 6\n", dll_run, " Error reading:run.frc_fdll"},
      {"no series", nullptr, dll_run, " ERROR: file does not exist.run.frc_fdll"},
      {"no Morison model", nullptr, "USE_DLL = T, NPOSDLL = 2, MOR_TOPSEL = 0",
       " ERROR: Load transfer of auxiliary forces needs morison model."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::reset_input_state();
    ListingDir case_dir("fdll");
    if (c.series) case_dir.write_file("run.frc_fdll", c.series);
    inp = std::make_unique<TavikInp>();
    open_run_input(case_dir, with_members(fixture_text("chk_full_run.inp"), c.extra));
    EXPECT_EQ(stop_status([&] {
                read_input_fourier(run_input_unit, run_log_unit, *inp, fdll_name, positions, nodes);
              }),
              2);
    const auto lines = case_dir.lines();
    // Calling back() on an empty vector is undefined, so the test ends here if nothing was listed.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, c.last_line_start.size()), c.last_line_start);
  }
  // Without FILEPR no series is read.
  ASSERT_EQ(fourier(std::string(dll_run) + ", FILEPR = '0'"), -1);
  // No series file was written to dir, so the -1 above also shows that the entry did not ask for
  // one.
  EXPECT_EQ(rt::trim_right(fdll_name), "0");
}

TEST_F(ProgramInputs, LoadTransferSeriesNamesAndFlag) {
  struct Case {
    const char* extra;
    int status;
    const char* faux;
    const char* fdll;
    int32_t flag;
  };
  // A series name is FILEFRC plus a suffix, so ship_total.frc becomes ship_total.frc_faux or
  // ship_total.frc_fdll, and "0" stands for no series. Either kind of auxiliary force stops the
  // run when MOR_TOPSEL is 0, but FILEPR = '0' lifts that for FILE_FAUX.
  const Case cases[] = {
      {"FILE_FAUX = 'f.dat', MOR_TOPSEL = 0", 2, "", "", 0},
      {"FILE_FAUX = 'f.dat', MOR_TOPSEL = 0, FILEPR = '0'", -1, "0", "0", 0},
      {"FILE_FAUX = 'f.dat', MOR_TOPSEL = 1", -1, "ship_total.frc_faux", "0", 0},
      {"USE_DLL = T, NPOSDLL = 1, MOR_TOPSEL = 1", -1, "0", "ship_total.frc_fdll", 0},
      {"USE_DLL = T, NPOSDLL = 1, MOR_TOPSEL = 0", 2, "", "", 0},
      {"IWAVE_MODEL = 10, ILIN = 0, SPEEDX = 0.0, FILE_FAUX = 'f.dat', MOR_TOPSEL = 1", -1,
       "ship_total.frc_faux", "0", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    testing::reset_input_state();
    ListingDir case_dir("stru");
    inp = std::make_unique<TavikInp>();
    open_run_input(case_dir, with_members(fixture_text("chk_full_run.inp"), c.extra));
    EXPECT_EQ(stop_status([&] {
                read_input_stru(run_input_unit, run_log_unit, *inp, faux_name, fdll_name, flag);
              }),
              c.status);
    // The names and the flag are fixture members that carry over from the case before, so they are
    // compared only when the entry returned.
    if (c.status != -1) continue;
    EXPECT_EQ(rt::trim_right(faux_name), c.faux);
    EXPECT_EQ(rt::trim_right(fdll_name), c.fdll);
    EXPECT_EQ(flag, c.flag);
  }
}

TEST_F(ProgramInputs, MorisonTransferWritesBothInformationBlocks) {
  open(
      "IWAVE_MODEL = 10, ILIN = 0, IF2T = 1, MORISONNODELTONLY = T, FILE_FAUX = 'f.dat', "
      "MOR_TOPSEL = 1");
  read_input_morison_lt(run_input_unit, run_log_unit, *inp, flag);
  EXPECT_EQ(flag, 1);
  const auto lines = dir.lines();
  // The exact count guards the indexing below and shows that both blocks were written, the first
  // from index 0 and the second from index 4.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], " INFO: For FFT wave, always allow load transfer of prescribed");
  EXPECT_EQ(lines[4], " INFO: Only load transfer of prescribed");
}

}  // namespace
}  // namespace tavik::input

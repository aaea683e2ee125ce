// The solver's sizing: its dump against counts taken from the sheet files by
// a reader of the test's own, the mode lists of a mode file, the refusal of
// malformed files before any count is used, the shapes of the conditional and
// dummy arrays, the allocation-failure stop, and the off-body point file as
// a GNU Fortran program wrote it.

#include "solve/state/array_sizing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/tavik_inp.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

// The solver's sizing as its start-up runs it: the dimensions and the
// program-wide groups, then the boundary-value problem's state.
void size_solver(bvp::BvpState& bvp_state, const input::TavikInp& inp, SizingCounts& counts,
                 SOLVER_DIMS& dims) {
  OFFBODY_ARRAYS offbody;  // recreated by the sizing; these tests read none of it
  geometry::PANEL_ARRAYS pa;
  SetArrayDim(SizingUnits{}, "solve", inp, dims, counts, offbody, pa);
  bvp::size_bvp_state(bvp_state, 6, inp, dims, counts);
}

namespace fs = std::filesystem;
using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::read_lines;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

const fs::path geometry_data = fs::path(TAVIK_SOURCE_ROOT) / "geometry" / "tests" / "data";

input::TavikInp run_input(const std::string& ssg, const std::string& fs_file = "0") {
  input::TavikInp inp;
  input::preset_tavik_inp(inp);
  inp.FILE_SSG = rt::fixed(ssg, 200);
  inp.FILE_FS = rt::fixed(fs_file, 200);
  inp.MFFB.fill(1);
  return inp;
}

// A free-surface sheet file of one 5 x 6 sheet.
std::string fs_sheet_file(int isym) {
  std::string t = "free surface\n " + std::to_string(isym) + " 'o'\n 1 0.0 0.0\n 5 6 3 0\n";
  for (int k = 0; k < 6 * 7; ++k) t += " 1.0 2.0 0.0\n";
  return t;
}

long dump_value(const std::vector<std::string>& log, const std::string& label) {
  for (const auto& l : log)
    if (l.rfind(" " + label, 0) == 0) return std::stol(l.substr(label.size() + 1));
  ADD_FAILURE() << "no line " << label;
  return -1;
}

struct Expected {
  int isym;
  long ntot, nodes, sheets, body_panels, fs_coefs, b;
};

TEST(SetArrayDim, DumpEqualsTheCountsOfTheSheetFiles) {
  SOLVER_DIMS dims;
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  SizingCounts counts;
  // Hand counts of the fixtures: box_barge.ssg, a whole body of 5 sheets
  // (10 x 5, ... panels); its half-body old-layout sibling; and the box with
  // a free-surface file of one 5 x 6 sheet (7 x 8 coefficients, 6 x 7 nodes).
  struct Case {
    std::string ssg, fs;
    int fs_isym;
  };
  const Case cases[] = {{"box_barge.ssg", "0", 0},
                        {"box_barge_half_old.ssg", "0", 0},
                        {"box_barge.ssg", "fs.dat", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ssg + " + " + c.fs);
    TempWorkdir wd("sizing");
    fs::copy_file(geometry_data / c.ssg, c.ssg);
    if (c.fs != "0") write_file("fs.dat", fs_sheet_file(c.fs_isym));
    CapturedUnit listing(6, "listing.txt");
    CapturedUnit debug(123, "debug.log");
    input::TavikInp inp = run_input(c.ssg, c.fs);
    ASSERT_EQ(stop_status([&] { size_solver(bvp_state, inp, counts, dims); }), testing::no_stop);
    const auto log = debug.lines();

    // Independent count: per sheet (NP1 + 2)(NP2 + 2) coefficients and
    // (NP1 + 1)(NP2 + 1) nodes from the sheet records.
    long ntot = 0, nodes = 0, sheets = 0;
    int isym = 0;
    auto add = [&](const fs::path& file, bool fs_layout) {
      const auto lines = read_lines(file);
      size_t at = 0;
      long n = 0;
      if (!fs_layout && lines[0].rfind("Version", 0) == 0) {
        isym = std::stoi(lines[2]);
        n = std::stol(lines[3]);
        at = 6;
      } else {
        isym = std::stoi(lines[1]);
        n = std::stol(lines[2]);
        at = 3;
      }
      for (long s = 0; s < n; ++s) {
        long np1 = 0, np2 = 0;
        sscanf(lines[at].c_str(), "%ld %ld", &np1, &np2);
        ntot += (np1 + 2) * (np2 + 2);
        nodes += (np1 + 1) * (np2 + 1);
        at += 1 + static_cast<size_t>((np1 + 1) * (np2 + 1));
      }
      sheets += n;
    };
    add(c.ssg, false);
    if (c.fs != "0") add("fs.dat", true);
    const long k = isym == 1 ? 2 : 1;
    EXPECT_EQ(dump_value(log, "ntot:      "), ntot);
    EXPECT_EQ(dump_value(log, "nnodes:    "), k * nodes);
    EXPECT_EQ(dump_value(log, "maxn:      "), k * nodes);
    EXPECT_EQ(dump_value(log, "maxsh:     "), k * sheets);
    EXPECT_EQ(dump_value(log, "nmot:      "), 6);
    EXPECT_EQ(dump_value(log, "ndof:      "), 6);
    EXPECT_EQ(dims.isym, isym);
    EXPECT_EQ(counts.ntot, ntot);
    // Calm-water arrays exist with their extents.
    EXPECT_EQ(bvp_state.system_matrix[0].extent(1), ntot);
    EXPECT_EQ(bvp_state.hist[0].potential.lbound(1), 0);
    EXPECT_EQ(bvp_state.hist[0].potential.ubound(1), 4);
    EXPECT_EQ(bvp_state.hist[0].fsc_contrib.lbound(1), 1);
    EXPECT_EQ(bvp_state.hist[1].potential.extent(2), isym == 1 ? ntot : 1);
    EXPECT_EQ(bvp_state.system_matrix[1].extent(1), isym == 1 ? ntot : 1);
  }
}

TEST(SetArrayDim, ModeFileGivesTheModeListsAndConstraintCount) {
  OFFBODY_ARRAYS offbody;
  geometry::PANEL_ARRAYS pa;
  SOLVER_DIMS dims;
  TempWorkdir wd("sizing_modes");
  SizingCounts counts;
  fs::copy_file(geometry_data / "box_barge.ssg", "box.ssg");
  write_file("modes.mtx", "h1\nh2\nh3\nh4\nh5\n 2 1\n");
  CapturedUnit listing(6, "listing.txt");
  CapturedUnit debug(123, "debug.log");
  input::TavikInp inp = run_input("box.ssg");
  inp.FILE_MTX = rt::fixed("modes.mtx", 200);
  inp.MFFB(2) = 0;  // sway held: one constraint
  inp.MFFB(9) = 0;
  inp.MFFB(10) = 0;  // beyond nmot: not counted
  ASSERT_EQ(
      stop_status([&] { SetArrayDim(SizingUnits{}, "solve", inp, dims, counts, offbody, pa); }),
      testing::no_stop);
  ModeLists m;
  size_mode_lists(m, 6, dims);
  EXPECT_EQ(std::vector<int32_t>(m.mode_list_sym.begin(), m.mode_list_sym.end()),
            (std::vector<int32_t>{1, 3, 5, 7, 8}));
  EXPECT_EQ(std::vector<int32_t>(m.mode_list_asym.begin(), m.mode_list_asym.end()),
            (std::vector<int32_t>{2, 4, 6, 9}));
  EXPECT_EQ(std::vector<int32_t>(m.mode_is_sym.begin(), m.mode_is_sym.end()),
            (std::vector<int32_t>{-1, 0, -1, 0, -1, 0, -1, -1, 0}));
  // The panel model's mode signs follow the same lists.
  for (int32_t i = 1; i <= dims.nmot; ++i) EXPECT_EQ(pa.mode_sym(i), m.mode_is_sym(i) != 0);
  EXPECT_EQ(dims.ndof, 11);
  const auto log = debug.lines();
  EXPECT_EQ(dump_value(log, "nmot:      "), 9);
  EXPECT_EQ(dump_value(log, "ndof_aux:  "), 2);
}

TEST(SetArrayDim, MalformedFilesStopBeforeTheirCountsAreUsed) {
  OFFBODY_ARRAYS offbody;
  geometry::PANEL_ARRAYS pa;
  SOLVER_DIMS dims;
  struct Case {
    std::string ssg, mtx, line;
  };
  const std::string good =
      "Version 2.0\ntitle\n 0 'o'\n 1\n 0 0 0 0 0 0\n F\n 1 1 2 1\n"
      " 0 0 0\n 1 0 0\n 0 1 0\n 1 1 0\n";
  const Case cases[] = {
      {"Version 2.0\ntitle\n 2 'o'\n 1\n 0 0 0 0 0 0\n F\n", "0", "symmetry flag 2"},
      {"Version 2.0\ntitle\n 0 'o'\n 2\n 0 0 0 0 0 0\n F\n 1 1 2 1\n 0 0 0\n", "0",
       "record 9: the file ends early"},
      {"Version 2.0\ntitle\n 0 'o'\n 1\n 0 0 0 0 0 0\n F\n 1 x 2 1\n", "0",
       "File bad.ssg, record 7"},
      {good, "h\nh\nh\nh\nh\n 60 40\n", "more than 100 modes"},
      {good, "h\nh\n", "File modes.mtx, record 3: the file ends early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempWorkdir wd("sizing_bad");
    SizingCounts counts;
    write_file("bad.ssg", c.ssg);
    if (c.mtx != "0") write_file("modes.mtx", c.mtx);
    CapturedUnit listing(6, "listing.txt");
    CapturedUnit debug(123, "debug.log");
    input::TavikInp inp = run_input("bad.ssg");
    if (c.mtx != "0") inp.FILE_MTX = rt::fixed("modes.mtx", 200);
    EXPECT_EQ(
        stop_status([&] { SetArrayDim(SizingUnits{}, "solve", inp, dims, counts, offbody, pa); }),
        support::error_stop_status);
    const auto lines = listing.lines();
    EXPECT_TRUE(any_line_has(lines, "ERROR: Error detected in SetArrayDim:"));
    EXPECT_TRUE(any_line_has(lines, c.line)) << (lines.empty() ? "" : lines.back());
  }
}

TEST(SetArrayDim, ConditionsAndFailures) {
  OFFBODY_ARRAYS offbody;
  geometry::PANEL_ARRAYS pa;
  SOLVER_DIMS dims;
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  SizingCounts counts;
  TempWorkdir wd("sizing_cond");
  fs::copy_file(geometry_data / "box_barge.ssg", "box.ssg");
  {
    CapturedUnit listing(6, "listing.txt");
    CapturedUnit debug(123, "debug.log");
    input::TavikInp inp = run_input("box.ssg");
    inp.INFINVS = -1;
    inp.IFSBC = 1;
    inp.SPLINES = false;
    inp.B_FILTER = true;
    ASSERT_EQ(stop_status([&] { size_solver(bvp_state, inp, counts, dims); }), testing::no_stop);
    // The filter group: one unit and one blank 200-character name per hull sheet.
    ASSERT_EQ(bvp_state.filter_sheet_flag.size(), static_cast<size_t>(counts.nsheet_ssg));
    ASSERT_EQ(bvp_state.filter_sheet_file.size(), static_cast<size_t>(counts.nsheet_ssg));
    EXPECT_GT(counts.nsheet_ssg, 0);
    EXPECT_EQ(bvp_state.filter_sheet_file(1), std::string(200, ' '));
    EXPECT_FALSE(bvp_state.pivots[0].allocated());
    EXPECT_FALSE(bvp_state.RHSMAT[0].allocated());
    // Without free-surface sheets the banded operators are empty.
    EXPECT_EQ(bvp_state.BMAT.size(), 0u);
    EXPECT_EQ(dims.nband, 4);
    EXPECT_EQ(dims.ldbmat, 13);
  }
  {
    // A wrong program name still writes the second half of the dump.
    CapturedUnit listing(6, "listing2.txt");
    CapturedUnit debug(123, "debug2.log");
    input::TavikInp inp = run_input("box.ssg");
    EXPECT_EQ(
        stop_status([&] { SetArrayDim(SizingUnits{}, "setup", inp, dims, counts, offbody, pa); }),
        support::error_stop_status);
    EXPECT_TRUE(any_line_has(debug.lines(), "maxsh:"));
    const auto lines = listing.lines();
    EXPECT_TRUE(any_line_has(lines, "prog = setup"));
  }
  {
    // The first allocation that does not fit writes the four records.
    CapturedUnit listing(6, "listing3.txt");
    CapturedUnit debug(123, "debug3.log");
    input::TavikInp inp = run_input("box.ssg");
    EXPECT_EQ(stop_status([&] {
                SetArrayDim(SizingUnits{}, "solve", inp, dims, counts, offbody, pa, {1000});
              }),
              support::error_stop_status);
    const auto lines = listing.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 3], " ERROR: Detected in SET_ARRAYDIM:");
    EXPECT_EQ(lines[lines.size() - 2], " Can't Allocate required memory");
  }
  {
    // The boundary-value problem's state fails as the rest of the sizing:
    // after a sizing that fits, its first allocation over the limit.
    CapturedUnit listing(6, "listing4.txt");
    CapturedUnit debug(123, "debug4.log");
    input::TavikInp inp = run_input("box.ssg");
    ASSERT_EQ(
        stop_status([&] { SetArrayDim(SizingUnits{}, "solve", inp, dims, counts, offbody, pa); }),
        testing::no_stop);
    EXPECT_EQ(stop_status([&] { bvp::size_bvp_state(bvp_state, 6, inp, dims, counts, {1000}); }),
              support::error_stop_status);
    const auto lines = listing.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 3], " ERROR: Detected in SET_ARRAYDIM:");
    EXPECT_EQ(lines[lines.size() - 2], " Can't Allocate required memory");
  }
  bool overflow = false;
  EXPECT_EQ(checked_byte_size({1 << 30, 1 << 30, 1 << 30}, 4, overflow), 0u);
  EXPECT_TRUE(overflow);
  EXPECT_EQ(checked_byte_size({3, -2, 5}, 4, overflow), 0u);
  EXPECT_FALSE(overflow);
}

TEST(SET_ARRAYDIMOFF, ReadsTheOffBodyPointFileGnuFortranWrote) {
  TempWorkdir wd("offbody");
  fs::copy_file(fs::path(TAVIK_TEST_DATA) / "offbody_half.jouxoff", "x.jouxoff");
  CapturedUnit listing(6, "listing.txt");
  rt::OpenSpec open_spec;
  open_spec.file = "x.jouxoff";
  open_spec.status = rt::FileStatus::Old;
  open_spec.form = rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(90, open_spec).ok());
  SOLVER_DIMS dims;
  dims.isym = 1;
  bvp::OffbodyState off;
  off.dims.offbody_files_present = 1;
  off.dims.NOFFUDF = 1;  // the file's count replaces it
  off.dims.INFWADD = 1;
  ASSERT_EQ(stop_status([&] { SET_ARRAYDIMOFF(6, 90, 20, dims, off.dims, off.arrays); }),
            testing::no_stop);
  const OFFBODY_DIMS& d = off.dims;
  const OFFBODY_ARRAYS& o = off.arrays;
  EXPECT_EQ(d.nout, 3);
  EXPECT_EQ(d.NOFFUDF, 2);
  EXPECT_EQ(d.noff, 2);
  EXPECT_EQ(d.nstencil, 1);
  EXPECT_EQ(d.npair, 2);
  EXPECT_EQ(d.nwadd1, 1);
  EXPECT_EQ(d.nwadd2, 1);
  EXPECT_EQ(d.nout_all, 6);
  EXPECT_EQ(d.noff_anti, 2);
  EXPECT_EQ(o.outpt_int2(3), 13);
  EXPECT_EQ(o.outpt_coord(2, 2), 1.0f);
  EXPECT_EQ(o.outpt_coord(3, 3), -0.75f);
  EXPECT_EQ(o.user_point_index(1), 2);
  EXPECT_EQ(o.user_point_index(2), 3);
  EXPECT_EQ(o.offbody_coord(3, 2), -6.0f);
  EXPECT_EQ(o.stencil_int2(4, 1), 8);
  EXPECT_EQ(o.stencil_real(2, 1), 0.375f);
  EXPECT_EQ(o.stencil_int3(1), 7);
  EXPECT_EQ(o.stencil_real2(1), 0.75f);
  EXPECT_EQ(o.pair_int2(2), 4);
  EXPECT_EQ(o.wadd1_vector(3, 1), 3.0f);
  EXPECT_EQ(o.wadd2_vector(2, 1), 5.0f);
  EXPECT_EQ(o.offbody_infl1_asym.extent(2), 2);  // ntot x noff_anti
  EXPECT_EQ(o.outpt_velocity.extent(2), 6);
  EXPECT_FALSE(rt::is_open(90));
}

TEST(SET_ARRAYDIMOFF, ShortFileIsAnErrorNamingTheRecord) {
  TempWorkdir wd("offbody_short");
  // Counts for 3 output points but only one point record.
  rt::OpenSpec open_spec;
  open_spec.file = "short.jouxoff";
  open_spec.status = rt::FileStatus::Replace;
  open_spec.form = rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(90, open_spec).ok());
  ASSERT_TRUE(rt::write_unf(90, int32_t{3}, int32_t{1}).ok());
  ASSERT_TRUE(rt::write_unf(90, int32_t{1}, int32_t{2}, int32_t{3}, 1.0f, 2.0f, 3.0f).ok());
  ASSERT_TRUE(rt::close_unit(90).ok());
  open_spec.status = rt::FileStatus::Old;
  ASSERT_TRUE(rt::open_unit(90, open_spec).ok());
  CapturedUnit listing(6, "listing.txt");
  SOLVER_DIMS dims;
  bvp::OffbodyState off;
  off.dims.offbody_files_present = 1;
  off.dims.NOFFUDF = 1;
  EXPECT_EQ(stop_status([&] { SET_ARRAYDIMOFF(6, 90, 20, dims, off.dims, off.arrays); }),
            support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(), "short.jouxoff, record 3: the file ends early"));
}

}  // namespace
}  // namespace tavik::solve

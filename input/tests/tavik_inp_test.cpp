/*
 * Checks three things in turn: the table that ties each group name to its storage, the presets,
 * and the reading of assignment text through that table. The table is built over one TavikInp, yet
 * some names lead to the program-wide blocks solver_input_scalars and shared_input_arrays, so a
 * value read from text may land outside the object. Those blocks outlive a test, which is why the
 * tests that preset or read values reset them first. The table test looks only at names, types and
 * bounds and reads no values.
 */
#include "input/tavik_inp.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <vector>

#include "input/tests/input_test_support.hpp"
#include "runtime/text.hpp"

namespace tavik::input {
namespace {

using testing::reset_input_state;

// Applies no presets, so a member the text does not name keeps whatever the caller left in it.
rt::NamelistStatus read_text(TavikInp& inp, std::vector<std::string> lines) {
  return tavik_inp_namelist(inp).read_lines(lines);
}

// Text members are padded with blanks to their fixed length, so contents are compared without the
// padding and the length is checked on its own.
std::string trimmed(const std::string& s) {
  return std::string(rt::trim_right(s));
}

// The set drops repeated names, so equal sizes of list and set show that no name occurs twice.
TEST(TavikInpTable, HoldsEveryMemberOnceInDeclaredOrder) {
  TavikInp inp;
  const rt::Namelist nl = tavik_inp_namelist(inp);
  const auto& m = nl.members();
  ASSERT_EQ(m.size(), 376u);
  std::set<std::string> names;
  for (const auto& member : m) names.insert(member.name);
  EXPECT_EQ(names.size(), 376u);

  // Spot rows across the groups of the member list: place, type, rank, bounds, length.
  struct Row {
    // Counted from 1 as in the member list; the lookup below subtracts 1.
    size_t no;
    const char* name;
    rt::ItemType type;
    int rank;
    // Compared only for arrays, as text_len is only for text; the zeros in the other rows are
    // fillers.
    int64_t lo, hi;  // first dimension
    size_t text_len;
  };
  // ISPLINE is the row whose first index is 0, so a table that took every lower bound as 1 would
  // fail here.
  const Row rows[] = {
      {1, "ALENGTH", rt::ItemType::Real32, 0, 0, 0, 0},
      {37, "IRAW", rt::ItemType::Int32, 0, 0, 0, 0},
      {86, "FILE_SSG", rt::ItemType::Text, 0, 0, 0, 200},
      {94, "XLOAD", rt::ItemType::Real32, 2, 1, 3, 0},
      {107, "FILESTATUS", rt::ItemType::Text, 0, 0, 0, 80},
      {115, "ISPLINE", rt::ItemType::Int32, 1, 0, 2, 0},
      {120, "DELETE_FILE", rt::ItemType::Logical, 1, 1, 999, 0},
      {172, "ANIMTYPE", rt::ItemType::Text, 0, 0, 0, 3},
      {239, "ADD_DAMP2", rt::ItemType::Real32, 3, 1, 100, 0},
      {242, "FILE_SHAPE", rt::ItemType::Text, 1, 1, 100, 200},
      {292, "XOFF", rt::ItemType::Real32, 1, 1, 10000, 0},
      {362, "NPRESS_ID", rt::ItemType::Int32, 1, 1, 1000, 0},
      {376, "F2T_NLHS", rt::ItemType::Logical, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto& member = m[r.no - 1];
    EXPECT_EQ(member.name, r.name);
    EXPECT_EQ(member.type, r.type);
    EXPECT_EQ(member.rank, r.rank);
    if (r.rank > 0) {
      EXPECT_EQ(member.bounds[0].lo, r.lo);
      EXPECT_EQ(member.bounds[0].hi, r.hi);
    }
    if (r.type == rt::ItemType::Text) {
      EXPECT_EQ(member.text_len, r.text_len);
    }
  }
}

// Values are put in before the call, so the test shows both what the presets overwrite and what
// they leave.
TEST(TavikInpPresets, GiveTheDocumentedValuesAndLeaveUnpresetMembersAlone) {
  reset_input_state();
  TavikInp inp;
  inp.TSTEP = 0.25f;  // no preset: the caller's value stays
  inp.FILE_SSG = rt::fixed("hull.ssg", 200);
  solver_input_scalars.IGDFPNL = 4;
  preset_tavik_inp(inp);

  EXPECT_EQ(inp.ALENGTH, 1.0f);
  EXPECT_EQ(inp.GRAV, 9.80665f);
  EXPECT_EQ(inp.DENSITY, 1025.0f);
  EXPECT_EQ(inp.VISCOSITY, 1.14e-6f);
  EXPECT_EQ(inp.RAMP_LENGTH, 50.0f);
  EXPECT_EQ(solver_input_scalars.NTHRDS, 1);
  EXPECT_TRUE(inp.SPLINES);
  EXPECT_EQ(trimmed(inp.REGOUT), "trelum_reg.dump");
  EXPECT_EQ(inp.REGOUT.size(), 200u);
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(trimmed(shared_input_arrays.FILE_SHAPE(i)), "0");
  EXPECT_EQ(solver_input_scalars.SEA_DEPTH, -1.0f);
  EXPECT_TRUE(solver_input_scalars.WAVE_Z);
  EXPECT_EQ(solver_input_scalars.MORISONABSTOL, 0.001f);
  EXPECT_EQ(solver_input_scalars.MORISONRELTOL, 0.01f);
  EXPECT_EQ(solver_input_scalars.MORISONMINITER, 20);
  EXPECT_EQ(solver_input_scalars.ILIN_MOR, 3);

  // The markers: bit patterns of the largest real and its negative.
  EXPECT_EQ(std::bit_cast<uint32_t>(inp.REFSPEEDX), 0xFF7FFFFFu);
  // 0x7F7FFFFF is the largest finite float, one step below infinity; setting its sign bit gives
  // the 0xFF7FFFFF expected of REFSPEEDX.
  EXPECT_EQ(std::bit_cast<uint32_t>(inp.XMTN_RUD), 0x7F7FFFFFu);
  EXPECT_EQ(std::bit_cast<uint32_t>(inp.PRS_SLAM_MAX), 0x7F7FFFFFu);
  EXPECT_EQ(std::bit_cast<uint32_t>(inp.BOXLOAD3(6, 99)), 0x7F7FFFFFu);
  EXPECT_EQ(inp.MAINHEADING, -1.0f);
  EXPECT_EQ(inp.UVRSLAM, -1.0f);

  // Element lists and runs.
  EXPECT_EQ(inp.ICOMP(1), 1);
  EXPECT_EQ(inp.ICOMP(2), 0);
  EXPECT_EQ(inp.ICOMP(3), 0);
  EXPECT_EQ(inp.CSNOELM(1), 20);
  EXPECT_EQ(inp.CSNOELM(3), 5);
  EXPECT_EQ(inp.FSDISRATIO(1), 0.75f);
  EXPECT_EQ(inp.ISPLINE(0), 1);
  EXPECT_EQ(inp.ISPLINE(2), 1);
  const float dampramp[] = {1, 1, 0, 0, 0, 1, 0};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(inp.DAMPRAMP(i), dampramp[i - 1]) << i;
  // An element well past the listed ones is zero too.
  EXPECT_EQ(inp.DAMPRAMP(100), 0.0f);

  EXPECT_EQ(inp.TSTEP, 0.25f);
  EXPECT_EQ(trimmed(inp.FILE_SSG), "hull.ssg");
  EXPECT_EQ(solver_input_scalars.IGDFPNL, 4);
}

TEST(TavikInpForm, AssignmentRulesOfTheGroup) {
  reset_input_state();
  TavikInp inp;
  preset_tavik_inp(inp);
  // Group and member names match in either case. When a member is assigned twice the later value
  // holds, so TSTEP ends at 0.2.
  const rt::NamelistStatus st = read_text(inp, {
                                                   "lines before the group are skipped",
                                                   "&tavik_inp",
                                                   "  grav = 9.81  ! lower case, comment",
                                                   "  FILE_SHAPE(3) = 'a.dat'",
                                                   "  TSTEP = 0.1, TSTEP = 0.2",
                                                   "  ANIMTYPE = 'vtfx'",
                                                   "  PERIOD = 2*8.0, 10.0",
                                                   "  XLOAD(2:3,2) = 5., 6.",
                                                   "  ISPLINE(0) = 7",
                                                   "  SPLINES = .FALSE., WAVE_Z = F",
                                                   "/",
                                               });
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(inp.GRAV, 9.81f);
  EXPECT_EQ(trimmed(shared_input_arrays.FILE_SHAPE(3)), "a.dat");
  EXPECT_EQ(shared_input_arrays.FILE_SHAPE(3).size(), 200u);
  // Assigning element 3 must leave its neighbours at the preset "0".
  EXPECT_EQ(trimmed(shared_input_arrays.FILE_SHAPE(2)), "0");
  EXPECT_EQ(trimmed(shared_input_arrays.FILE_SHAPE(4)), "0");
  EXPECT_EQ(inp.TSTEP, 0.2f);
  // The member holds three characters, so the fourth of 'vtfx' is dropped without failing the
  // read.
  EXPECT_EQ(inp.ANIMTYPE, "vtf");
  // The repeat count 2*8.0 fills elements 1 and 2, and 10.0 follows in element 3.
  EXPECT_EQ(inp.PERIOD(1), 8.0f);
  EXPECT_EQ(inp.PERIOD(2), 8.0f);
  EXPECT_EQ(inp.PERIOD(3), 10.0f);
  // The section 2:3 in column 2 takes its two values in order of the first index.
  EXPECT_EQ(inp.XLOAD(2, 2), 5.0f);
  EXPECT_EQ(inp.XLOAD(3, 2), 6.0f);
  EXPECT_EQ(inp.ISPLINE(0), 7);
  EXPECT_EQ(inp.ISPLINE(1), 1);
  EXPECT_FALSE(inp.SPLINES);
  EXPECT_FALSE(solver_input_scalars.WAVE_Z);
}

// Each text has one error and is read alone, so a failed status can be put down to that error.
TEST(TavikInpForm, MalformedAssignmentsFailTheRead) {
  const char* const cases[] = {
      "&TAVIK_INP TSTEPP = 1. /",         // no such member
      "&TAVIK_INP NOMEGA = 'ten' /",      // text for an integer
      "&TAVIK_INP ICOMP = 1, 0, 0, 1 /",  // more values than elements
      "&TAVIK_INP PERIOD(1001) = 1. /",   // index outside the extent
      "&TAVIK_INP ISPLINE(3) = 1 /",      // beyond the upper bound 2
      "&TAVIK_INP TSTEP = 1.",            // no closing slash
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // The shared blocks are cleared for each case, so nothing a failed read stored carries over
    // into the next.
    reset_input_state();
    TavikInp inp;
    EXPECT_FALSE(read_text(inp, {text}).ok());
  }
}

}  // namespace
}  // namespace tavik::input

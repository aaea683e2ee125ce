/*
 * Writes small mass files into a temporary folder, runs read_mass_inp on them and checks what it
 * leaves in the run input, in load_cut_data, in mass_properties and on the listing. Tests share
 * one path: MassRun sets up a fresh state, its read wraps a group body in a file, and a stop comes
 * back as a status instead of ending the test. load_cut_data is global and is reset only when a
 * harness is built, so two reads through one MassRun see each other's results.
 */
#include "input/mass_input.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "input/tests/input_test_support.hpp"

namespace tavik::input {
namespace {

using ::testing::HasSubstr;
using testing::RunInputHarness;

// Marks the open sides of a default box: a cut bounds one side, and the other five stay at plus or
// minus this value.
constexpr float B = mass_box_bound;

// The harness is built before the constructor body runs, so the global blocks are reset and unit 6
// is open before the presets are made.
struct MassRun {
  RunInputHarness h;
  TavikInp run;
  rt::FArray<float, 1> mass_properties{100};

  MassRun() {
    preset_tavik_inp(run);
    // A non-zero fill shows which entries the reader writes: 1 to 6 must turn to 0, while 7 must
    // still be 9.
    mass_properties.fill(9.0f);
  }
  std::optional<int32_t> read(const std::string& body, int32_t* status = nullptr) {
    run.FILE_MASS = rt::fixed(h.write_file("ship.mass", "&MASS_INP\n" + body + "\n/\n"), 200);
    return RunInputHarness::stop_status([&] {
      const int32_t st = read_mass_inp(run, mass_properties);
      if (status) *status = st;
    });
  }
};

TEST(MassInput, MatricesAreDividedByTheDensityRowByRow) {
  MassRun m;
  m.run.DENSITY = 2.0f;
  std::string massmat = "MASSMAT =";
  for (int k = 1; k <= 36; ++k) massmat.append(" ").append(std::to_string(k)).append(".");
  std::string secmat = "SECMAT =";
  // 72 values make two cuts of 36, numbered from 100, so SECMAT(k) is 99 + k.
  for (int k = 0; k < 72; ++k) secmat.append(" ").append(std::to_string(100 + k)).append(".");
  int32_t status = -9;
  ASSERT_FALSE(
      m.read("NLOAD1 = 1, NLOAD3 = 1, XLOAD3 = 0, 0, 4\n" + massmat + "\n" + secmat, &status)
          .has_value())
      << m.h.listing();
  EXPECT_EQ(status, 0);
  const auto& bm = load_cut_data.body_mass_matrix;
  // Element (i - 1) * 6 + j of MASSMAT is row i, column j: value 6(i - 1) + j, halved.
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(bm(i, j), (6 * (i - 1) + j) / 2.0f) << i << "," << j;
  EXPECT_EQ(bm(1, 6), 3.0f);
  EXPECT_EQ(bm(6, 1), 15.5f);
  // Cut 2 is the group-3 cut; its row 1 starts at SECMAT(37) = 136.
  const auto& sec = load_cut_data.cut_section_mass;
  // The last extent counts the cuts of the three groups together: 1 + 0 + 1.
  ASSERT_EQ(sec.extent(3), 2);
  EXPECT_EQ(sec(1, 1, 2), 68.0f);
  EXPECT_EQ(sec(2, 1, 2), (136 + 6) / 2.0f);
  // The last element of cut 1 is SECMAT(36) = 135, right before the start of cut 2.
  EXPECT_EQ(sec(6, 6, 1), 135 / 2.0f);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(m.mass_properties(i), 0.0f);
  EXPECT_EQ(m.mass_properties(7), 9.0f);
}

TEST(MassInput, DefaultBoxesGiveWayToTheFilesBoxValues) {
  MassRun m;
  m.run.BOXLOAD1(2, 1) = 55.0f;  // from the run input: replaced by the default
  ASSERT_FALSE(m.read("NLOAD1 = 2, XLOAD1 = 10, 0, 0, 20, 0, 0\n"
                      "BOXLOAD1(1:6, 2) = 1, 2, 3, 4, 5, 6\n"
                      "NLOAD2 = 1, XLOAD2 = 0, 3, 0\n"
                      "NLOAD3 = 1, XLOAD3 = 0, 0, 4\n"
                      "MASS = 5000., ZCG = 2.5, RGYR_X = 5., MOM_XY = 1.")
                   .has_value());
  // Entries are lower and upper bound pairs for x, y and z. A group-1 cut puts its x in entry 1
  // (10), a group-2 cut its y in entry 3 (3), a group-3 cut its z in entry 5 (4). The second box
  // would start at 20 by default, but the file gives all six values.
  const float expected[4][6] = {
      {10, B, -B, B, -B, B}, {1, 2, 3, 4, 5, 6}, {-B, B, 3, B, -B, B}, {-B, B, -B, B, 4, B}};
  const rt::FArray<float, 2>* boxes[4] = {&m.run.BOXLOAD1, &m.run.BOXLOAD1, &m.run.BOXLOAD2,
                                          &m.run.BOXLOAD3};
  // Cuts are counted within their own group here, unlike the running cut index of
  // cut_section_mass.
  const int column[4] = {1, 2, 1, 1};
  for (int c = 0; c < 4; ++c)
    for (int j = 1; j <= 6; ++j)
      EXPECT_EQ((*boxes[c])(j, column[c]), expected[c][j - 1]) << "box " << c << " entry " << j;
  EXPECT_EQ(m.run.MASS, 5000.0f);
  EXPECT_EQ(m.run.ZCG, 2.5f);
  // The reader's own radii change nothing of the run's.
  EXPECT_EQ(m.run.RGYR_X, 0.0f);
  // These stay zero even though the file gives MASS and MOM_XY.
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(m.mass_properties(i), 0.0f);
  // No matrices in the file: zero matrices.
  for (float v : load_cut_data.body_mass_matrix) EXPECT_EQ(v, 0.0f);
  for (float v : load_cut_data.cut_section_mass) EXPECT_EQ(v, 0.0f);
}

TEST(MassInput, ReachesOnlyTheFirstNineLoadSwitches) {
  MassRun m;
  // Set beforehand so that a write past the ninth switch would show.
  m.run.ILOUT(10) = 4;
  ASSERT_FALSE(m.read("ILOUT = 9*1").has_value());
  EXPECT_EQ(m.run.ILOUT(9), 1);
  EXPECT_EQ(m.run.ILOUT(10), 4);
  MassRun n;
  EXPECT_EQ(n.read("ILOUT(10) = 1"), support::error_stop_status);
}

TEST(MassInput, FailuresStopTheRun) {
  struct Case {
    const char* body;  // nullptr: no mass file of that name
    const char* message;
  };
  // The third case pairs a count over the limit with an unknown member: the limit message must
  // still appear.
  const Case cases[] = {
      {nullptr, "Not able to open mass file: "},
      {"NLOAD2 = 100",
       " Error: Maximum number of load cross sections\n        at each direction is:\n"
       "          99\n"},
      {"NLOAD1 = 100, BOGUS = 1", " Error: Maximum number of load cross sections\n"},
      {"BOGUS = 1", " Not able to read mass information.\n"},
      {"NLOAD1 = 1, XLOAD1(4, 1) = 1.", " Not able to read mass information.\n"},
      {"NFLEX = 2", "NFLEX = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body ? c.body : "no file");
    MassRun m;
    std::optional<int32_t> status;
    if (c.body) {
      status = m.read(c.body);
    } else {
      m.run.FILE_MASS = rt::fixed(m.h.path("missing.mass"), 200);
      // Calls the reader directly, because MassRun::read would create the file.
      status = RunInputHarness::stop_status([&] { read_mass_inp(m.run, m.mass_properties); });
    }
    EXPECT_EQ(status, support::error_stop_status);
    EXPECT_THAT(m.h.listing(), HasSubstr(c.message));
  }
  // 99 cuts in one direction is the largest count accepted; 100 stops above.
  MassRun m;
  EXPECT_FALSE(m.read("NLOAD1 = 99").has_value());
}

// Every fault of the group names the file, the member and the line (the
// group line is line 1 of the file).
TEST(MassInput, AnUnreadableGroupNamesTheFileTheMemberAndTheLine) {
  struct Case {
    const char* body;
    const char* reason;
  };
  const Case cases[] = {
      {"BOGUS = 1", "unknown member BOGUS of namelist group MASS_INP (line 2: BOGUS = 1)"},
      {"NLOAD1 = 1\nXLOAD1(4, 1) = 1.",
       "subscript 4 of member XLOAD1 outside 1:3 (line 3: XLOAD1(4, 1) = 1.)"},
      {"MASS = 1.0\nXCG = abc", "for member XCG (line 3: XCG = abc)"},
      {"RGYR_X = NaN", "RGYR_X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    MassRun m;
    EXPECT_EQ(m.read(c.body), support::error_stop_status);
    const std::string listing = m.h.listing();
    EXPECT_THAT(listing, HasSubstr(" Not able to read mass information.\n"));
    EXPECT_THAT(listing, HasSubstr("ERROR: The mass file " + m.h.path("ship.mass") +
                                   " (FILE_MASS) cannot be read: "));
    EXPECT_THAT(listing, HasSubstr(c.reason));
  }
  MassRun empty;
  // Written without MassRun::read, which would add the group line.
  empty.run.FILE_MASS = rt::fixed(empty.h.write_file("none.mass", "no group here\n"), 200);
  EXPECT_EQ(RunInputHarness::stop_status([&] { read_mass_inp(empty.run, empty.mass_properties); }),
            support::error_stop_status);
  EXPECT_THAT(empty.h.listing(), HasSubstr("the file holds no namelist group MASS_INP"));
}

// The matrix storage must grow from one cut to three on the second read, not keep the extent of
// the first.
TEST(MassInput, ASecondCallWithMoreCutsGetsRoomForThem) {
  MassRun m;
  ASSERT_FALSE(m.read("NLOAD1 = 1").has_value());
  ASSERT_EQ(load_cut_data.cut_section_mass.extent(3), 1);
  // The reader's own SECMAT keeps its values between calls; here the file gives them.
  ASSERT_FALSE(m.read("NLOAD1 = 3, SECMAT(73) = 8.").has_value());
  ASSERT_EQ(load_cut_data.cut_section_mass.extent(3), 3);
  // SECMAT(73) is the first element of cut 3 (2 * 36 + 1), divided by the preset density, 1025,
  // since this test sets none.
  EXPECT_EQ(load_cut_data.cut_section_mass(1, 1, 3), 8.0f / 1025.0f);
}

}  // namespace
}  // namespace tavik::input

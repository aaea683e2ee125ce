#include "input/solver_input.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "input/input_conversion.hpp"
#include "input/mass_input.hpp"
#include "input/tests/input_test_support.hpp"
#include "runtime/text.hpp"

namespace tavik::input {
namespace {

using tavik::testing::fixture_text;
using tavik::testing::stop_status;
using testing::ListingDir;
using testing::open_run_input;
using testing::run_input_unit;
using testing::run_log_unit;
using testing::with_members;

constexpr float M = largest_real;

class SolverInput : public ::testing::Test {
 protected:
  void SetUp() override { testing::reset_input_state(); }
  void TearDown() override { testing::reset_input_state(); }

  // Runs the entry on the full run input with extra members; the exit
  // status, or -1 when it returned.
  int run(const std::string& extra = "") {
    open_run_input(dir, with_members(fixture_text("chk_full_run.inp"), extra));
    return stop_status([&] {
      read_input_solve(run_input_unit, run_log_unit, *inp, mass_properties, morison_faux_lt_only);
    });
  }

  ListingDir dir{"solver"};
  std::unique_ptr<TavikInp> inp = std::make_unique<TavikInp>();
  rt::FArray<float, 1> mass_properties;
  int32_t morison_faux_lt_only = 9;
};

TEST_F(SolverInput, FullRunIsPresetHandedOverAndEchoed) {
  ASSERT_EQ(run(), -1);
  EXPECT_EQ(inp->ALENGTH, 180.f);
  EXPECT_EQ(inp->GRAV, 9.81f);
  EXPECT_EQ(inp->VISCOSITY, 1.14e-6f);  // preset, not in the file
  EXPECT_EQ(inp->RAMP_LENGTH, 50.f);    // preset, not in the file
  EXPECT_EQ(solver_input_scalars.NTHRDS, 4);
  EXPECT_EQ(solver_input_scalars.XMTN, 90.f);
  EXPECT_EQ(rt::trim_right(inp->FILEFRC), "ship_total.frc");
  EXPECT_EQ(inp->MAINHEADING, 180.f);
  EXPECT_EQ(inp->TZ, 10.f);
  EXPECT_EQ(inp->HS, 3.f);
  EXPECT_EQ(morison_faux_lt_only, 0);
  // At forward speed about the double-body flow the incident wave enters the
  // free-surface conditions: IFSCOND 0 of the file becomes 1.
  EXPECT_EQ(inp->IFSCOND, 1);
  EXPECT_FALSE(solver_input_scalars.linear_fs_kinematics);

  ASSERT_EQ(mass_properties.size(), 100u);
  EXPECT_EQ(mass_properties(1), 12.f);
  EXPECT_EQ(mass_properties(4), 0.5f);
  for (int k = 5; k <= 100; ++k) EXPECT_EQ(mass_properties(k), 0.f) << k;

  // Cuts: shear heights from the cut points; group 1 gets default boxes,
  // group 3 keeps its boxes because one entry was given.
  EXPECT_EQ(inp->ZSHEAR1(1), 4.f);
  EXPECT_EQ(inp->ZSHEAR1(2), 5.f);
  const float box1[6] = {120.f, M, -M, M, -M, M};
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(inp->BOXLOAD1(j, 2), box1[j - 1]) << j;
  EXPECT_EQ(inp->BOXLOAD3(1, 1), -1000.f);
  EXPECT_EQ(inp->BOXLOAD3(2, 1), M);
  EXPECT_EQ(inp->BOXLOAD3(5, 1), M);
  for (int k = 1; k <= 40; ++k) EXPECT_EQ(inp->ILOUT(k), 1) << k;

  EXPECT_TRUE(std::filesystem::exists(dir.dir() / "run.log_nml2"));
  const auto lines = dir.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " WARNING: A forward-speed run about the double-body flow requires the");
  EXPECT_EQ(lines[1],
            "          incident wave in the free-surface conditions. Reset ifscond as 1.");
}

TEST_F(SolverInput, MassFileReplacesCutsAndShearHeightsFollow) {
  dir.write_file("ship.mass", fixture_text("chk_ship.mass"));
  ASSERT_EQ(run("LOUTGLO = T"), -1);
  EXPECT_EQ(inp->XLOAD1(1, 2), 100.f);
  EXPECT_EQ(inp->ZSHEAR1(1), 6.f);
  EXPECT_EQ(inp->ZSHEAR1(2), 7.f);
  EXPECT_EQ(inp->MASS, 2.6e7f);
  // The mass file's own box defaults (1e30) are not unset boxes.
  EXPECT_EQ(inp->BOXLOAD1(2, 1), 1e30f);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(mass_properties(k), 0.f) << k;
  EXPECT_EQ(load_cut_data.body_mass_matrix(2, 2), 1.f);
  ASSERT_TRUE(load_cut_data.cut_section_mass.allocated());
  EXPECT_EQ(load_cut_data.cut_section_mass.extent(3), 3);
}

TEST_F(SolverInput, LinearAnalysisAndFreeSurfaceKinematics) {
  struct Case {
    const char* extra;
    bool linear_fs;
    int32_t bernoulli;
    int32_t ifscond = 1;  // the file's 0 reset at forward speed about the double-body flow
  };
  const Case cases[] = {
      {"ILIN = 0, IBERNOULLI = 3", false, 3},
      {"ILIN = 0, IBERNOULLI = 2", false, 0},
      {"SPEEDX = 5.0, IFSBC = 2", false, 1},  // the hull m-terms on the same double-body flow
      {"SPEEDX = 0.0, IFSBC = 2", true, 1, 0},
      {"SPEEDX = 5.0, IFSBC = 3", false, 1},  // the same flow with its mode derivatives
      {"SPEEDX = 5.0, IFSBC = 4", false, 1},  // the same flow plus the constant memory flow
      {"SPEEDX = 0.0, IFSBC = 3", true, 1, 0},
      {"SPEEDX = 5.0, IFSBC = -1", false, 1, 0},  // the uniform stream: no base flow to pair
      {"SPEEDX = 0.0", true, 1, 0},
      {"IFSBC = 0", true, 1, 0},
      {"IFSBC = 1, IFSCOND = 1", false, 1},
      {"IBERNOULLI = 2", true, 2, 0},  // no velocity terms in the pressure: nothing to pair
      {"ILIN_SURF = 1", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    testing::reset_input_state();
    ListingDir case_dir("solver_case");
    inp = std::make_unique<TavikInp>();
    open_run_input(case_dir, with_members(fixture_text("chk_full_run.inp"), c.extra));
    ASSERT_EQ(stop_status([&] {
                read_input_solve(run_input_unit, run_log_unit, *inp, mass_properties,
                                 morison_faux_lt_only);
              }),
              -1);
    EXPECT_EQ(solver_input_scalars.linear_fs_kinematics, c.linear_fs);
    EXPECT_EQ(inp->IBERNOULLI, c.bernoulli);
    EXPECT_EQ(inp->IFSCOND, c.ifscond);
  }
}

TEST_F(SolverInput, FirstFailingGroupInOrderIsReported) {
  // A stream-function wave in deep water (W2) and a negative Tz (W6): only W2 speaks.
  EXPECT_EQ(run("IWAVE_MODEL = 7, NOMEGA = 1, TZ = -1.0"), 2);
  const auto lines = dir.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " ERROR: Stream function not allowed in infinite water depth.");
}

TEST_F(SolverInput, MotionChecksRunBeforeTheSwdCheck) {
  // An SWD file with Airy waves (W9) and two motion sources (M2): M2 first.
  EXPECT_EQ(run("IWAVE_FILE = 'sea.swd', FILEPMOT = 'a', FILEPMOT_VREM = 'b', TPRESCRIBE = 10.0"),
            2);
  const auto lines = dir.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " ERROR: User specified Vrem motions can not be prescribed ");
}

}  // namespace
}  // namespace tavik::input

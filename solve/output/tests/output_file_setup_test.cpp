// What the opening of the run's output files sets up: the wind-turbine
// program's prescribed motions (the window narrowed to the motion sets'
// times, the data files left at their first record and the motion location
// from the locations file) and the panel of the detailed panel dump.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/tests/solver_model.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/units.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/motions/tests/rotavo_data_sets.hpp"
#include "solve/output/output_files.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::no_stop;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;
using testing_rotavo::header;
using testing_rotavo::motion_sets;
using testing_rotavo::rotavo_run_input;

// The start-up of the turbine's motion sets: the window narrowed to their
// times (solver time = seconds x sqrt(g/L)), the data files left at their
// first record for the motion step, and the motion location read from the
// locations file over L and moved into the loading-condition frame.
TEST(RotavoStartUp, FilesOpensTheMotionSetsAndNarrowsTheWindow) {
  MotionsState motions;
  TempWorkdir wd("rotavo_files");
  // Sets from 1.5 s to 2.0 s; with L = 4 m, g = 1 m/s^2 solver time is half
  // of that: 0.75 to 1.0, exact in binary.
  motion_sets(header(6, 1, 3), header(6, 1, 3), header(6, 1, 3), 3);
  write_file("run.pos", "motions\n10 -20 30\ntower\n,100\n");
  struct Case {
    float TMAX, start, end;
    const char* line;
    int status;
    float start_after, end_after;
  };
  const Case cases[] = {
      {2.0f, 0.0f, 3.0f, "WARNING: The first time step in Rotavo prescribed motion file is ",
       no_stop, 0.75f, 1.0f},
      {2.0f, 0.0f, 3.0f,
       "WARNING: The last time step in prescribed Rotavo motion file is shorter than", no_stop,
       0.75f, 1.0f},
      {2.0f, 0.8f, 0.9f, "", no_stop, 0.8f, 0.9f},
      {0.5f, 0.0f, 3.0f, "ERROR: The first time step in prescribed motion file is longer than", 2,
       0, 0},
      {2.0f, 1.5f, 3.0f,
       "ERROR: The last time step in prescribed Rotavo motion file is shorter than ", 2, 0, 0},
  };
  const LoadingFrame frame{0.5f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, false};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " window " + std::to_string(c.start) + " - " +
                 std::to_string(c.end));
    motions.rotavo = {};
    motions.prescribed = {};
    input::TavikInp inp = rotavo_run_input();
    inp.ALENGTH = 4.0f, inp.GRAV = 1.0f;
    inp.TMAX = c.TMAX, inp.TPRESCRIBE_START = c.start, inp.TPRESCRIBE = c.end;
    inp.FILE_ROTAVOLOCATIONS = rt::fixed("run.pos", 200);
    CapturedUnit listing(6, "listing");
    EXPECT_EQ(stop_status([&] {
                OutputFileUnits opened;
                prescribed_motion_files(inp, 6, motions, opened, frame);
              }),
              c.status);
    const auto lines = listing.lines();
    if (*c.line)
      EXPECT_TRUE(any_line_has(lines, c.line));
    else
      EXPECT_FALSE(any_line_has(lines, "WARNING: The"));
    const std::array<int32_t, 3> units = motions.prescribed.files.rotavo_units;
    if (c.status == no_stop) {
      EXPECT_EQ(inp.TPRESCRIBE_START, c.start_after);
      EXPECT_EQ(inp.TPRESCRIBE, c.end_after);
      EXPECT_EQ(motions.prescribed.files.rotavo_name, "run");
      // (10, -20, 30) m over L = 4 m, less the frame origin (0.5, 0, 0.25).
      EXPECT_EQ(motions.rotavo.motion_location, (std::array<float, 3>{2.0f, -5.0f, 7.25f}));
      for (int i = 0; i < 3; ++i) {
        std::vector<std::byte> b(24);
        ASSERT_TRUE(rt::read_stream_bytes(units[static_cast<size_t>(i)], b).ok());
        float first[6];
        std::memcpy(first, b.data(), 24);
        EXPECT_EQ(first[0], static_cast<float>(100 * (78 + i) + 1));
      }
    }
    for (int32_t u : units)
      if (u != 0) (void)rt::close_unit(u);
  }

  // The drift motions of set 83 are not applied by a solver run: it says so
  // and goes on to their set, which this fixture does not have.
  motions.rotavo = {};
  motions.prescribed = {};
  input::TavikInp inp = rotavo_run_input();
  inp.ALENGTH = 4.0f, inp.GRAV = 1.0f, inp.TMAX = 2.0f, inp.TPRESCRIBE = 1.0f;
  const int32_t kept = input::solver_input_scalars.LFMOT_CORR;
  input::solver_input_scalars.LFMOT_CORR = 1;
  CapturedUnit listing(6, "listing");
  EXPECT_EQ(stop_status([&] {
              OutputFileUnits opened;
              prescribed_motion_files(inp, 6, motions, opened);
            }),
            2);
  input::solver_input_scalars.LFMOT_CORR = kept;
  EXPECT_TRUE(any_line_has(listing.lines(),
                           "WARNING: LFMOT_CORR = 1: the drift (low-frequency) motions act only in "
                           "the frequency-to-time run (IF2T = 1); this run goes on without them."));
  (void)rt::close_all();
}

// Of two panels at the same distance from the detail point the first stays.
TEST(DetailPanel, DetailPanelOfEqualDistancesIsTheFirst) {
  TempWorkdir work("detail_panel");
  CapturedUnit debug_log(123, "debug.log");
  CapturedUnit listing(6, "listing");
  geometry::test::SolverModel m;
  geometry::test::write_sheet_file("box.ssg", 1, geometry::test::half_box_sheets());
  geometry::test::read_solver_model("box.ssg", m);
  const int32_t nsheet = m.file.nsheet;
  // Bottom sheet: panel centres at x = -1.6, -0.8, 0, 0.8, 1.6 along the
  // first real row; x = -0.4 is as far from -0.8 as from 0.
  const int32_t NP1 = m.pa.NP1(1);
  const float y = m.pa.xct(2, NP1 + 2);
  const float point[3] = {-0.4f, y, -1.0f};
  const NearestPanel n = nearest_detail_panel(m.pa, nsheet, point);
  EXPECT_EQ(n.j, NP1 + 3);  // second real panel of the first real row
  EXPECT_EQ(n.k, 2);
}

}  // namespace
}  // namespace tavik::solve

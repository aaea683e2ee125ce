// Picking the records of the solver's series at snapshot times: the lining
// up at the common start and the nearest-record search.

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "snapshots/snapshot_run_data.hpp"
#include "snapshots/snapshot_series.hpp"
#include "snapshots/tests/snapshot_runs.hpp"

namespace tavik::snapshots {
namespace {

using namespace testing;
using tavik::testing::TempWorkdir;

// A fresh run record with a pressure series of one panel and/or motions.
void select(bool pressures, bool motions) {
  (void)rt::close_all();
  snapshot_run_data = SnapshotRunData{};
  SnapshotRunData& d = snapshot_run_data;
  d.inp.FILEPR = rt::fixed("p.pr", name_length);
  d.inp.FILEMOT = rt::fixed("m.mot", name_length);
  d.pressure_on = pressures;
  d.motion_on = motions;
  d.npanel = 1;
}

// The time of the picked pressure or motion record of one snapshot after
// the series are lined up.
float picked_time(float snap, bool pressures, bool motions, int32_t& code) {
  select(pressures, motions);
  int32_t status = 0;
  open_snapshot_series(status);
  EXPECT_EQ(status, 0);
  pick_snapshot_records(snap, 1, code);
  const SnapshotRunData& d = snapshot_run_data;
  return pressures ? d.pressure.picked.time : d.motion.picked.time;
}

TEST(Picking, NearestRecordOfHalfSecondSeries) {
  TempWorkdir wd("snap_pick");
  // Records every 0.5 s from 9.5 s: the tolerance is 0.25 s and the
  // search stops at the record nearest to the snapshot, the earlier on a tie.
  write_pressures("p.pr", 1, 20, 9.5, 0.5);
  write_motions("m.mot", 20, 9.5, 0.5);
  struct Case {
    float snap, expected;
    bool pressures;
  } cases[] = {{10.2f, 10.0f, true},
               {10.3f, 10.5f, true},
               {10.25f, 10.0f, true},
               {9.5f, 9.5f, true},
               {12.0f, 12.0f, true},
               // Without pressures the tolerance stays 1e-4: the search runs to
               // 10.5 s and keeps the nearer of 10.0 and 10.5 s.
               {10.2f, 10.0f, false},
               {10.3f, 10.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "snapshot " << c.snap << " pressures " << c.pressures);
    int32_t code = 0;
    EXPECT_FLOAT_EQ(picked_time(c.snap, c.pressures, !c.pressures, code), c.expected);
    EXPECT_EQ(code, 0);
    if (c.pressures)
      EXPECT_FLOAT_EQ(snapshot_run_data.time_tolerance, 0.25f);
    else
      EXPECT_FLOAT_EQ(snapshot_run_data.time_tolerance, 1.0e-4f);
  }
  // Values come with their record: the pressure of panel 1 at 10.0 s.
  int32_t code = 0;
  EXPECT_FLOAT_EQ(picked_time(10.2f, true, false, code), 10.0f);
  EXPECT_FLOAT_EQ(snapshot_run_data.pressure.current.time, 10.0f);
  EXPECT_FLOAT_EQ(snapshot_run_data.pressure.picked.values[0], pressure_value(1, 10.0));
}

TEST(Picking, SeriesAreLinedUpAtTheLatestStart) {
  TempWorkdir wd("snap_align");
  write_pressures("p.pr", 1, 40, 9.0, 0.5);
  write_motions("m.mot", 20, 10.5, 0.5);
  select(true, true);
  int32_t status = 0;
  open_snapshot_series(status);
  ASSERT_EQ(status, 0);
  EXPECT_FLOAT_EQ(snapshot_run_data.series_start, 10.5f);
  EXPECT_FLOAT_EQ(snapshot_run_data.pressure.current.time, 10.5f);
  int32_t code = 0;
  pick_snapshot_records(12.2f, 1, code);
  EXPECT_EQ(code, 0);
  EXPECT_FLOAT_EQ(snapshot_run_data.pressure.picked.time, 12.0f);
  EXPECT_FLOAT_EQ(snapshot_run_data.acceleration.picked.time, 12.0f);
  EXPECT_FLOAT_EQ(snapshot_run_data.acceleration.picked.values[2], motion_value(2, 3, 12.0));
}

TEST(Picking, FailuresOfTheSeries) {
  TempWorkdir wd("snap_fail");
  struct Case {
    const char* what;
    std::function<void()> files;
    int32_t open_status;  // of open_snapshot_series
    int32_t pick_code;    // of the pick at 10.0 s when the series open
  } cases[] = {
      {"one pressure record",
       [] {
         write_pressures("p.pr", 1, 1, 9.5, 0.5);
         write_motions("m.mot", 5, 9.5, 0.5);
       },
       -2101, 0},
      {"panel count of the head",
       [] {
         write_pressures("p.pr", 2, 5, 9.5, 0.5);
         write_motions("m.mot", 5, 9.5, 0.5);
       },
       -1102, 0},
      {"motions on another grid never reach the pressures' start",
       [] {
         write_pressures("p.pr", 1, 10, 9.75, 0.5);
         write_motions("m.mot", 10, 9.5, 0.5);
       },
       -3001, 0},
      {"motions at 1 s beside pressures at 0.5 s pick another instant",
       [] {
         write_pressures("p.pr", 1, 20, 9.5, 0.5);
         write_motions("m.mot", 10, 9.5, 1.0);
       },
       0, -3001},
      {"motions end before the snapshot",
       [] {
         write_pressures("p.pr", 1, 20, 9.5, 0.5);
         write_motions("m.mot", 1, 9.5, 0.5);
       },
       0, -4001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.files();
    select(true, true);
    int32_t status = 0;
    open_snapshot_series(status);
    EXPECT_EQ(status, c.open_status);
    if (status == 0) {
      int32_t code = 0;
      pick_snapshot_records(10.0f, 1, code);
      EXPECT_EQ(code, c.pick_code);
    }
    (void)rt::close_all();
  }
}

}  // namespace
}  // namespace tavik::snapshots

namespace tavik::snapshots {
namespace {

TEST(Picking, ForceSeriesWithoutPointsHoldTheTimeAlone) {
  tavik::testing::TempWorkdir wd("snap_no_points");
  // No points: the count 0, the position record as an empty line, then per
  // step the time and the wave elevation.
  std::string text =
      "title=\"External dll forces\"\nvariables =t f_1 f_2 f_3 f_4 f_5 f_6 wav\nzone\n 0\n\n";
  for (int i = 0; i < 10; ++i)
    text += rt::format("(F14.6,1P,E14.6)", 0.5f * float(i), 0.25f) + "\n";
  tavik::testing::write_file("run.frc_fdll", text);
  (void)rt::close_all();
  snapshot_run_data = SnapshotRunData{};
  SnapshotRunData& d = snapshot_run_data;
  d.inp.MOR_TOPSEL = 1;
  d.aux_only_via_morison = true;
  d.dll_force_on = true;
  d.dll_force_series = "run.frc_fdll";
  int32_t status = 0;
  open_snapshot_series(status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(d.dll_points.count, 0);
  int32_t code = 0;
  pick_snapshot_records(2.0f, 1, code);
  EXPECT_EQ(code, 0);
  EXPECT_FLOAT_EQ(d.dll_force.picked.time, 2.0f);
}

}  // namespace
}  // namespace tavik::snapshots

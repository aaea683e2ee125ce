// The slots of the per-thread scratch: every thread of a team has its own,
// the thread that starts a region keeps slot 0, and a region nested in a
// team's thread (which runs on that thread alone) keeps that thread's slot,
// so that a routine reached there shares no buffer with another thread of
// the team.

#include "solve/state/thread_scratch.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <vector>

namespace tavik::solve {
namespace {

TEST(ThreadScratch, EveryThreadOfATeamHasASlotOfItsOwnAlsoInANestedRegion) {
  EXPECT_EQ(thread_slot(), 0);
  constexpr int32_t team = 6;
  PerThread<std::vector<int32_t>> scratch(scratch_slots(team));
  ASSERT_GE(scratch.size(), team);
  std::vector<int32_t> slot(team, -1), nested(team, -1);
#pragma omp parallel num_threads(team)
  {
    const int32_t t = omp_get_thread_num();
    slot[t] = thread_slot();
    scratch.mine().push_back(t);
#pragma omp parallel num_threads(2)
    {
      if (omp_get_thread_num() == 0) nested[t] = thread_slot();
    }
  }
  std::vector<int32_t> sorted = slot;
  std::sort(sorted.begin(), sorted.end());
  for (int32_t t = 0; t < team; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(sorted[t], t);
    EXPECT_EQ(nested[t], slot[t]);
    // Each slot was written by its one thread alone.
    EXPECT_EQ(scratch[slot[t]], std::vector<int32_t>{t});
  }
}

}  // namespace
}  // namespace tavik::solve

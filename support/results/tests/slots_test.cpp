// Results-file slots: choosing, finding and freeing input and output files.

#include <gtest/gtest.h>

#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"

namespace tavik::support {
namespace {

class Slots : public ::testing::Test {
 protected:
  void SetUp() override { results_layer = ResultsLayer{}; }
  int32_t choose(int32_t nin, const char* fin, int32_t nout, const char* fout) {
    int32_t flag = 0;
    SRES73(nin, fin, nout, fout, 0, flag);
    return flag;
  }
};

TEST_F(Slots, FilesAreFoundFreedAndReported) {
  EXPECT_EQ(choose(10, "FORMATTED", 11, "UNFORMATTED"), 0);
  const int32_t in = results_layer.slots.ISLIN, out = results_layer.slots.ISLOUT;
  EXPECT_NE(in, out);
  EXPECT_EQ(results_layer.slots.RECSZ[static_cast<size_t>(out)], 1024);
  // "CURRENT" returns the numbers in use; the same pair changes nothing.
  int32_t nin = 0, nout = 0, flag = 0;
  SRES73(nin, "CURRENT", nout, "CURRENT", 0, flag);
  EXPECT_EQ(nin, 10);
  EXPECT_EQ(nout, 11);
  EXPECT_EQ(choose(10, "FORMATTED", 0, "DEFAULT"), 0);
  EXPECT_EQ(results_layer.slots.ISLIN, in);
  // A negative number frees the slot of that form and unit.
  EXPECT_EQ(choose(-10, "FORMATTED", 0, "DEFAULT"), 0);
  EXPECT_EQ(results_layer.slots.ISLIN, 0);
  EXPECT_EQ(results_layer.slots.NUMSL[static_cast<size_t>(in)], 0);
}

TEST_F(Slots, TenSlotsInUseLeaveNoRoomEvenForDefault) {
  for (int32_t u = 1; u <= 9; ++u) ASSERT_EQ(choose(u + 20, "FORMATTED", 0, "DEFAULT"), 0) << u;
  // The tenth file takes the last slot; the search of the output side for
  // its pair then finds no slot, which the flag tells although the side
  // only said "DEFAULT": the search comes before the form word.
  EXPECT_EQ(choose(30, "FORMATTED", 0, "DEFAULT"), rf::NO_FREE_SLOT);
  EXPECT_EQ(results_layer.slots.NUMSL[static_cast<size_t>(results_layer.slots.ISLIN)], 30);
  EXPECT_EQ(choose(99, "DEFAULT", 0, "DEFAULT"), rf::NO_FREE_SLOT);
  EXPECT_EQ(choose(99, "FORMATTED", 0, "DEFAULT"), rf::NO_FREE_SLOT);
  // A file that holds a slot is still found (the output side still says 7399).
  EXPECT_EQ(choose(25, "FORMATTED", 0, "DEFAULT"), rf::NO_FREE_SLOT);
  EXPECT_EQ(results_layer.slots.NUMSL[static_cast<size_t>(results_layer.slots.ISLIN)], 25);
}

}  // namespace
}  // namespace tavik::support

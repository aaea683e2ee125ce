/*
 * Pins down how FArray maps subscripts to storage, what its elements hold after construction and
 * refilling, and how copies and zero-size arrays behave; the death test is built only when
 * TAVIK_CHECK_BOUNDS is defined.
 */
#include "runtime/farray.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace tavik::rt {
namespace {

TEST(FArray, ColumnMajorWithDefaultLowerBoundOne) {
  FArray<int, 2> a(3, 4);
  std::iota(a.begin(), a.end(), 0);
  // Storage order: the first subscript runs fastest.
  EXPECT_EQ(a(1, 1), 0);
  EXPECT_EQ(a(2, 1), 1);
  EXPECT_EQ(a(1, 2), 3);
  EXPECT_EQ(a(3, 4), 11);
  EXPECT_EQ(a.size(), 12u);
  EXPECT_EQ(a.lbound(2), 1);
  EXPECT_EQ(a.ubound(2), 4);
}

TEST(FArray, LowerBoundsPerDimension) {
  FArray<float, 2> a(Bounds{0, 2}, Bounds{-1, 1});
  a.fill(0.f);
  a(0, -1) = 1.f;
  a(2, 1) = 9.f;
  EXPECT_EQ(a.data()[0], 1.f);
  // Last element of the 0:2 by -1:1 array: (2 - 0) + (1 + 1) * 3 = 8.
  EXPECT_EQ(a.data()[8], 9.f);
  EXPECT_EQ(a.offset_of(1, 0), 4u);
  EXPECT_EQ(a.extent(1), 3);
}

TEST(FArray, AllocationValueInitialisesAndResizeFills) {
  FArray<double, 1> v(5);
  for (double x : v) EXPECT_EQ(x, 0.0);
  v.resize_fill(2.5, Bounds{0, 3});
  EXPECT_EQ(v.size(), 4u);
  EXPECT_EQ(v(0), 2.5);
  EXPECT_EQ(v(3), 2.5);
}

TEST(FArray, CopyIsDeepAndEmptyArraysAreValid) {
  FArray<bool, 1> flags(3);
  flags(2) = true;
  FArray<bool, 1> copy = flags;
  flags(2) = false;
  EXPECT_TRUE(copy(2));
  // One zero extent empties the whole array, which then counts as unallocated yet still accepts
  // deallocate().
  FArray<int, 3> none(0, 4, 2);
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.allocated());
  none.deallocate();
  EXPECT_EQ(none.size(), 0u);
}

#ifdef TAVIK_CHECK_BOUNDS
TEST(FArrayDeathTest, SubscriptOutsideBoundsAborts) {
  FArray<int, 2> a(Bounds{0, 2}, Bounds{1, 2});
  EXPECT_DEATH(a(3, 1) = 1, "subscript 3 of dimension 1 outside 0:2");
  EXPECT_DEATH(a(0, 0) = 1, "dimension 2");
}
#endif

}  // namespace
}  // namespace tavik::rt

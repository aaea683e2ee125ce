// Element-type node counts: the library's table at its boundaries and the
// one-bit rule of the types 100 ... 163, counted independently here.

#include "support/toolkit/element_types.hpp"

#include <gtest/gtest.h>

namespace tavik::support {
namespace {

TEST(ElementTypes, NodeCountsAtTheTablesBoundaries) {
  struct Case {
    int32_t type, nnod, ierr;
  };
  for (const Case c :
       {Case{15, 2, 0}, Case{23, 3, 0}, Case{24, 4, 0}, Case{20, 20, 0}, Case{22, 0, 0},
        Case{70, -1, 0}, Case{100, 21, 0}, Case{101, 22, 0}, Case{163, 27, 0}, Case{1, 0, -1},
        Case{14, 0, -1}, Case{69, 0, -1}, Case{71, 0, -1}, Case{99, 0, -1}, Case{164, 0, -1},
        Case{0, 0, -1}, Case{-15, 0, -1}}) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type);
    // Both outputs start at 99, so a value the routine fails to set shows up. Types 22 and 70 are
    // known (ierr 0) although their counts are 0 and -1: the count alone does not tell an unknown
    // type.
    int32_t nnod = 99, ierr = 99;
    ELTNOD(c.type, nnod, ierr);
    EXPECT_EQ(nnod, c.nnod);
    EXPECT_EQ(ierr, c.ierr);
  }
}

TEST(ElementTypes, EveryBitRuleTypeSharesOneRowAndCountsItsOneBits) {
  for (int32_t t = 100; t <= 163; ++t) {
    int32_t bits = 0;
    // Type 105 leaves 5, binary 101, so two bits and 23 nodes; type 163 leaves 63, six bits and 27
    // nodes.
    for (int32_t v = t - 100; v > 0; v /= 2) bits += v % 2;
    int32_t idx = 0, ierr = 1, nnod = 0;
    ELTIDX(t, idx, ierr);
    // All 64 types share row 71, so the row cannot supply the differing counts.
    EXPECT_EQ(idx, 71);
    EXPECT_EQ(ierr, 0);
    ELTNOD(t, nnod, ierr);
    EXPECT_EQ(nnod, 21 + bits) << t;
  }
}

}  // namespace
}  // namespace tavik::support

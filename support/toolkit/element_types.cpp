/*
 * Maps an element type to a table row and a node count. ELTIDX alone decides which types are
 * legal, using a table filled at compile time, and ELTNOD calls it before it reads a count.
 */
#include "support/toolkit/element_types.hpp"

#include <array>
#include <bit>

namespace tavik::support {

namespace {
constexpr int32_t illegal = -99;

// Node count of the types 1 ... 70 (index 0 unused); `illegal` marks a type
// the element library does not know.
constexpr std::array<int32_t, 71> node_counts = [] {
  std::array<int32_t, 71> n{};
  n.fill(illegal);
  struct Row {
    int32_t nodes;
    std::array<int32_t, 10> types;  // 0 ends a row
  };
  constexpr Row rows[] = {
      {-1, {70}},
      {0, {22}},
      {1, {11, 18, 19, 45, 47}},
      {2, {2, 10, 12, 13, 15, 16, 17, 40, 46, 51}},
      {3, {3, 23, 25, 41, 59, 63}},
      {4, {5, 9, 24, 33, 42, 52, 60, 64}},
      {6, {6, 26, 27, 32, 34, 43, 55}},
      {8, {8, 21, 28, 29, 35, 44, 56}},
      {9, {61}},
      {10, {31}},
      {12, {38}},
      {15, {30, 37}},
      {16, {57}},
      {18, {36, 58}},
      {20, {20}},
  };
  for (const Row& row : rows)
    for (int32_t t : row.types)
      if (t > 0) n[t] = row.nodes;
  return n;
}();

// This row lies one past the end of node_counts, so it must not be used as an index there.
constexpr int32_t bit_rule_row = 71;
}  // namespace

void ELTIDX(int32_t ITYP, int32_t& IDX, int32_t& IERR) {
  if (ITYP >= 1 && ITYP <= 70) {
    IDX = ITYP;
    // IDX is set for an illegal type too, so callers must test IERR.
    IERR = node_counts[ITYP] == illegal ? -1 : 0;
  } else if (ITYP >= 100 && ITYP <= 163) {
    IDX = bit_rule_row;
    IERR = 0;
  } else {
    IDX = 0;
    IERR = -1;
  }
}

void ELTNOD(int32_t ITYP, int32_t& NNOD, int32_t& IERR) {
  int32_t idx = 0;
  ELTIDX(ITYP, idx, IERR);
  if (IERR != 0) {
    NNOD = 0;
    return;
  }
  // Type 107 gives 107 - 100 = 7, which has three one bits, so 24 nodes.
  NNOD = idx == bit_rule_row ? 21 + std::popcount(static_cast<uint32_t>(ITYP - 100))
                             : node_counts[idx];
}

}  // namespace tavik::support

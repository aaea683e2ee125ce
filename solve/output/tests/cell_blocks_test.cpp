// Cell blocks of the structured patches: a linear node field averages to
// the value at the cell centre in the inner cells, the outer node lines
// never enter a cell, pair mode holds the half-sum and half-difference, and
// a vector block becomes the binary file of the whole name with the text
// file removed.

#include "solve/output/cell_blocks.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing::TempWorkdir;

// One patch of R rows and C columns with the node scalar f(r, c) = r + 10 c.
std::vector<float> linear_field(int32_t R, int32_t C) {
  std::vector<float> v;
  for (int32_t r = 0; r < R; ++r)
    for (int32_t c = 0; c < C; ++c) v.push_back(static_cast<float>(r + 10 * c));
  return v;
}

TEST(CellBlocks, InnerCellsAverageAndOuterNodeLinesAreLeftOut) {
  const std::array<int32_t, 1> R{5}, C{4};
  const CellPatches patches{C, R};
  EXPECT_EQ(cell_count(patches), 12);
  const auto f = linear_field(5, 4);
  const auto v = cell_values(patches, 1, f, f, 0);
  ASSERT_EQ(v.size(), 12u);
  // Cell (r, c): the corner rows and columns moved off the outer lines.
  auto expect = [](int32_t r, int32_t c) {
    const float r0 = r == 0 ? 1 : r, r1 = r == 3 ? r0 : r + 1;
    const float c0 = c == 0 ? 1 : c, c1 = c == 2 ? c0 : c + 1;
    return 0.5f * (r0 + r1) + 5.0f * (c0 + c1);
  };
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 3; ++c)
      EXPECT_FLOAT_EQ(v[static_cast<size_t>(3 * r + c)], expect(r, c)) << r << c;
  // The inner cell (1, 1) is the plain mean of its corners: the field at its centre.
  EXPECT_FLOAT_EQ(v[4], 1.5f + 15.0f);
  // Pair mode: (first + second)/4 sums, then (first - second)/4 sums.
  const std::vector<float> zero(f.size(), 0.0f);
  const auto p = cell_values(patches, 1, f, zero, 1);
  ASSERT_EQ(p.size(), 24u);
  for (size_t k = 0; k < 12; ++k) {
    EXPECT_FLOAT_EQ(p[k], v[k]);
    EXPECT_FLOAT_EQ(p[12 + k], v[k]);
  }
  // A patch of one row or one column has no cell.
  const std::array<int32_t, 2> R2{1, 2}, C2{4, 2};
  EXPECT_EQ(cell_count(CellPatches{C2, R2}), 1);
}

TEST(CellBlocks, VectorBlockBecomesTheBinaryFileAndTheTextFileGoes) {
  TempWorkdir work{"cells"};
  const std::array<int32_t, 1> R{3}, C{3};
  std::vector<float> xyz;
  for (int i = 0; i < 9; ++i)
    for (int d = 0; d < 3; ++d) xyz.push_back(static_cast<float>(i + d));
  write_cell_vectors(6, "cellvec_total.vec", 0, CellPatches{C, R}, xyz, xyz, "replace");
  EXPECT_FALSE(std::filesystem::exists("cellvec_tota"));
  const std::string b = testing::read_all("cellvec_total.vec");
  // 1, the record count 1, the value count n = 4 cells, then 3 n reals.
  ASSERT_EQ(b.size(), 12u + 4 * 12);
  int32_t head[3];
  std::memcpy(head, b.data(), 12);
  EXPECT_EQ(head[0], 1);
  EXPECT_EQ(head[1], 1);
  EXPECT_EQ(head[2], 4);
  float first[3];
  std::memcpy(first, b.data() + 12, 12);
  // Every cell of a 3 x 3 patch takes the centre node 4 four times.
  EXPECT_FLOAT_EQ(first[0], 4.0f);
  EXPECT_FLOAT_EQ(first[2], 6.0f);
  // A name the text file would share is refused.
  EXPECT_EQ(testing::stop_status([&] {
              write_cell_vectors(6, "short.vec", 0, CellPatches{C, R}, xyz, xyz, "replace");
            }),
            2);
}

}  // namespace
}  // namespace tavik::solve

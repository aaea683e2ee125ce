#pragma once
// Reading a VTF animation back in tests: the file is walked block by block
// with the framing words alone (type, id, header size, data size, end
// marker), so a size word that disagrees with what was written breaks the walk.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tavik::solve::vtf_walk {

struct Block {
  int32_t type = 0, id = 0;
  std::vector<unsigned char> header, data;
};

inline int32_t word(const std::vector<unsigned char>& b, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(b.at(at + i)) << (8 * i);
  return static_cast<int32_t>(u);
}
inline float real(const std::vector<unsigned char>& b, size_t at) {
  return std::bit_cast<float>(word(b, at));
}
inline std::string text(const std::vector<unsigned char>& b, size_t at) {
  const char* p = reinterpret_cast<const char*>(b.data() + at);
  return std::string(p, strnlen(p, 80));
}

inline std::vector<unsigned char> file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file header, then every block, each checked to end with -999.
inline std::vector<Block> walk(const std::vector<unsigned char>& b) {
  EXPECT_GE(b.size(), 16u);
  EXPECT_EQ(word(b, 0), 231272);
  EXPECT_EQ(word(b, 4), -160871);
  EXPECT_EQ(word(b, 8), 251271);
  EXPECT_EQ(word(b, 12), 1);
  std::vector<Block> blocks;
  size_t at = 16;
  while (at + 16 <= b.size()) {
    Block k;
    k.type = word(b, at);
    k.id = word(b, at + 4);
    const int32_t hsize = word(b, at + 8), dsize = word(b, at + 12);
    const size_t h0 = at + 16, d0 = h0 + hsize - 8, end = d0 + dsize;
    if (hsize < 8 || dsize < 0 || end + 4 > b.size()) {
      ADD_FAILURE() << "block " << k.type << " id " << k.id << " overruns the file";
      return blocks;
    }
    k.header.assign(b.begin() + h0, b.begin() + d0);
    k.data.assign(b.begin() + d0, b.begin() + end);
    EXPECT_EQ(word(b, end), -999) << "block " << k.type << " id " << k.id;
    blocks.push_back(std::move(k));
    at = end + 4;
  }
  EXPECT_EQ(at, b.size());
  return blocks;
}

}  // namespace tavik::solve::vtf_walk

#include "platform/memory.hpp"

#include <gtest/gtest.h>

namespace tavik::platform {
namespace {

TEST(Meminfo, ParsesFixturesInBytes) {
  auto full = read_memory_status(TAVIK_TEST_DATA "/meminfo_full.txt");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->total, 16318480ull * 1024);
  EXPECT_EQ(full->free, 1204472ull * 1024);
  EXPECT_EQ(full->available, 9876540ull * 1024);
  EXPECT_EQ(full->swap_total, 2097148ull * 1024);
  EXPECT_EQ(full->swap_free, 2097000ull * 1024);

  // Without MemAvailable: free + buffers + cached (not SwapCached).
  auto old = read_memory_status(TAVIK_TEST_DATA "/meminfo_old_kernel.txt");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->available, (100ull + 20 + 300) * 1024);
  EXPECT_EQ(old->swap_total, 0u);
}

TEST(Meminfo, RefusesIncompleteOrBadText) {
  const char* bad[] = {
      "",
      "MemFree: 10 kB\n",                                    // no total
      "MemTotal: lots kB\nMemFree: 1 kB\n",                  // not a number
      "MemTotal: 10 MB\nMemFree: 1 kB\n",                    // unknown unit
      "MemTotal: 99999999999999999999 kB\nMemFree: 1 kB\n",  // out of range
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_meminfo(text));
  }
  EXPECT_FALSE(read_memory_status("/nonexistent/meminfo"));
}

TEST(Meminfo, ThisMachine) {
  auto s = read_memory_status();
  ASSERT_TRUE(s);
  EXPECT_GT(s->total, 0u);
  EXPECT_LE(s->free, s->total);
}

}  // namespace
}  // namespace tavik::platform

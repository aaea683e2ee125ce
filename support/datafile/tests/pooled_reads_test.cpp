// Words read in place from the buffer pool and numbers read ahead agree
// with a model of the file under random writes: buffered, direct and in
// place ones, evictions of a small pool, a close and a reopen.

#include <algorithm>
#include <random>
#include <vector>

#include "support/datafile/tests/datafile_test_support.hpp"
#include "support/datafile/word_transfers.hpp"

namespace tavik::support {
namespace {

using datafile_testing::DataHandlingTest;
using datafile_testing::Settings;

TEST_F(DataHandlingTest, InPlaceReadsFollowEveryWrite) {
  Settings s;
  s.NWR = 64;
  s.LENGT = 5000;  // a handful of buffers: sectors are evicted often
  s.DIRTRA = 128;  // long aligned writes bypass the pool
  start(s);
  ASSERT_EQ(open(1, "pooled.QIN", "NEW"), "EMPTY");
  constexpr int32_t first = 200, words = 3000;
  std::vector<int32_t> model(words + 1, 0);
  {
    std::vector<int32_t> init(words);
    for (int32_t k = 0; k < words; ++k)
      init[static_cast<size_t>(k)] = model[static_cast<size_t>(k + 1)] = k;
    int32_t ip = first;
    MAWS02(1, ip, words, init.data());
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  }
  std::mt19937 rng(11);
  int32_t in_place = 0, ahead = 0, written_in_place = 0;
  auto check = [&](int32_t at) {
    const int32_t ipt = first + at - 1;
    int32_t word = -1;
    if (read_ahead_number(1, ipt, word)) {
      ++ahead;
      ASSERT_EQ(word, model[static_cast<size_t>(at)]) << "read ahead at " << at;
    }
    int32_t n = 40;
    if (const int32_t* p = pooled_read(1, ipt, n, false)) {
      ++in_place;
      ASSERT_GE(n, 1);
      for (int32_t k = 0; k < n && at + k <= words; ++k)
        ASSERT_EQ(p[k], model[static_cast<size_t>(at + k)]) << "in place at " << at + k;
    }
    std::vector<int32_t> got(1);
    int32_t ip = ipt;
    MARS02(1, ip, 1, got.data());
    ASSERT_EQ(got[0], model[static_cast<size_t>(at)]);
  };
  for (int t = 0; t < 4000; ++t) {
    int32_t at = 1 + static_cast<int32_t>(rng() % words);
    const int kind = static_cast<int>(rng() % 10);
    if (kind == 8) {
      // A long write from a sector's start: a direct transfer.
      int32_t ip0 = ((first + at - 2) / s.NWR) * s.NWR + 1;
      if (ip0 < first) ip0 += s.NWR;
      at = ip0 - first + 1;
    }
    if (kind < 6) {
      check(at);
    } else if (kind < 9) {
      // A short write, or a long one that may go past the pool.
      const int32_t n =
          std::min<int32_t>(words - at + 1, kind == 8 ? 200 : 1 + static_cast<int32_t>(rng() % 5));
      std::vector<int32_t> w(static_cast<size_t>(n));
      for (int32_t k = 0; k < n; ++k)
        w[static_cast<size_t>(k)] = model[static_cast<size_t>(at + k)] = -t - k;
      int32_t ip = first + at - 1;
      // Every other short write is put in place when its sector is held.
      int32_t* place = kind < 8 && t % 2 == 0 ? pooled_write(1, ip, n) : nullptr;
      if (place != nullptr) {
        std::copy(w.begin(), w.end(), place);
        ++written_in_place;
      } else {
        MAWS02(1, ip, n, w.data());
      }
      ASSERT_EQ(dhs.safe.IERR, 0) << messages();
    } else {
      MACL02(1);
      ASSERT_EQ(dhs.safe.IERR, 0) << messages();
      ASSERT_NE(open(1, "pooled.QIN", "OLD"), "ERROR") << messages();
    }
    if (HasFatalFailure()) return;
  }
  // Both short ways were taken, not only the transfers.
  EXPECT_GT(in_place, 100);
  EXPECT_GT(ahead, 100);
  EXPECT_GT(written_in_place, 20);
  MACL02(1);
}

// While the data handling traces its transfers, or an error stands, reads
// and writes are not taken in place: the trace lines and the error stay as
// they were.
TEST_F(DataHandlingTest, NoInPlaceReadWhileTracingOrAfterAnError) {
  start();
  ASSERT_EQ(open(1, "trace.QIN", "NEW"), "EMPTY");
  std::vector<int32_t> w(10, 7);
  int32_t ip = 100, n = 1, word = 0;
  MAWS02(1, ip, 10, w.data());
  ASSERT_NE(pooled_read(1, 100, n, false), nullptr);
  ASSERT_NE(pooled_write(1, 100, 2), nullptr);
  dhs.safe.IPSWMD = 1;
  EXPECT_EQ(pooled_read(1, 100, n, false), nullptr);
  EXPECT_FALSE(read_ahead_number(1, 101, word));
  EXPECT_EQ(pooled_write(1, 100, 2), nullptr);
  dhs.safe.IPSWMD = 0;
  dhs.safe.IERR = -3;
  EXPECT_EQ(pooled_read(1, 100, n, false), nullptr);
  EXPECT_FALSE(read_ahead_number(1, 101, word));
  EXPECT_EQ(pooled_write(1, 100, 2), nullptr);
  dhs.safe.IERR = 0;
  // Words that pass their sector's end, or the file limit, are left to the
  // transfer.
  EXPECT_EQ(pooled_write(1, dhs.fil.NWR - 1, 4), nullptr);
  EXPECT_EQ(pooled_write(1, W(entry_of(1) + pkt::KMAX), 2), nullptr);
  // Beyond the written data nothing is handed out.
  n = 1;
  EXPECT_EQ(pooled_read(1, 110, n, false), nullptr);
  MACL02(1);
}

}  // namespace
}  // namespace tavik::support

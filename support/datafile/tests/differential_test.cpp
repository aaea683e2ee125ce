// Random word transfers through the buffer pool against an in-memory array:
// short, partial-sector, gapped and long (direct) runs, with so few buffers
// that they are replaced all the time, write-behind on, no zero-fill and a
// fill word that is not 0. After each batch the hashing table and the chains
// must be sound; after reopening the file every written word must be back.

#include <random>

#include "support/datafile/cd_storage.hpp"
#include "support/datafile/tests/datafile_test_support.hpp"
#include "support/datafile/word_transfers.hpp"

namespace tavik::support {
namespace {

using datafile_testing::DataHandlingTest;
using datafile_testing::Settings;

struct Model {
  std::vector<int32_t> words;
  std::vector<bool> written;
  int64_t highest = 0;
  void write(int64_t p, const std::vector<int32_t>& a) {
    for (size_t k = 0; k < a.size(); ++k) {
      words[static_cast<size_t>(p - 1) + k] = a[k];
      written[static_cast<size_t>(p - 1) + k] = true;
    }
    highest = std::max<int64_t>(highest, p + static_cast<int64_t>(a.size()) - 1);
  }
};

class Differential : public DataHandlingTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(Differential, PoolAgreesWithAnArray) {
  const int32_t nwr = 64;
  Settings s;
  s.NWR = nwr;
  s.DIRTRA = 3 * nwr;
  s.LASY = true;
  s.LZERO = false;
  s.IZERO = 7;
  s.NCDA = 10;
  // Leaves GetParam() buffers or about that many after the packets and table.
  s.LENGT = 0;
  for (int32_t lengt = 600;; lengt += 5) {
    const int32_t next = 19 + 2 * 19 + 4 * s.NCDA + 1;
    const int32_t S = (lengt - next - 3 - 199) / (nwr + 8);
    if (S >= GetParam()) {
      s.LENGT = lengt;
      break;
    }
  }
  start(s);
  SCOPED_TRACE("buffers " + std::to_string(dhs.fil.NBUF));
  ASSERT_GE(dhs.fil.NBUF, 3);
  ASSERT_LE(dhs.fil.NBUF, 13);
  ASSERT_EQ(open(1, "diff.QIN", "NEW"), "EMPTY");
  const int64_t span = 400 * nwr;
  Model m{std::vector<int32_t>(span, 0), std::vector<bool>(span, false)};
  m.highest = 3 * nwr;  // the control area lies below: not compared
  std::mt19937 rng(12345 + GetParam());
  auto uniform = [&](int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
  };
  int32_t value = 1;
  auto check_read = [&](int64_t p, int64_t n) {
    std::vector<int32_t> got(static_cast<size_t>(n));
    int32_t ip = static_cast<int32_t>(p);
    MARS02(1, ip, static_cast<int32_t>(n), got.data());
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
    ASSERT_EQ(ip, p + n);
    for (int64_t k = 0; k < n; ++k) {
      const size_t at = static_cast<size_t>(p - 1 + k);
      if (at >= static_cast<size_t>(3 * nwr) && m.written[at]) {
        ASSERT_EQ(got[static_cast<size_t>(k)], m.words[at]) << "word " << p + k;
      }
    }
  };
  for (int batch = 0; batch < 12; ++batch) {
    for (int t = 0; t < 60; ++t) {
      const int kind = static_cast<int>(uniform(0, 4));
      int64_t n = 0, p = 0;
      switch (kind) {
        case 0:
          n = uniform(1, 5);
          p = uniform(3 * nwr + 1, m.highest + 2 * nwr);
          break;  // short
        case 1:
          n = uniform(nwr / 2, 2 * nwr);
          p = uniform(3 * nwr + 1, m.highest + nwr);
          break;  // partial sectors
        case 2:
          n = uniform(1, nwr);
          p = m.highest + uniform(3, 20) * nwr;
          break;  // a gap
        case 3:
          n = uniform(3, 8) * nwr + uniform(0, nwr);
          p = (uniform(3, 40)) * nwr + 1;
          break;  // direct, aligned
        default:
          n = uniform(3 * nwr, 6 * nwr);
          p = uniform(3 * nwr + 1, 60 * nwr);
          break;  // long, unaligned
      }
      if (p + n > span) continue;
      if (uniform(0, 2) == 0 && m.highest > 3 * nwr) {
        const int64_t rp = uniform(3 * nwr + 1, m.highest);
        const int64_t rn = std::min<int64_t>(uniform(1, 6 * nwr), m.highest - rp + 1);
        check_read(rp, rn);
        continue;
      }
      std::vector<int32_t> a(static_cast<size_t>(n));
      for (auto& w : a) w = value++;
      int32_t ip = static_cast<int32_t>(p);
      MAWS02(1, ip, static_cast<int32_t>(n), a.data());
      ASSERT_EQ(dhs.safe.IERR, 0) << messages();
      ASSERT_EQ(ip, p + n);
      m.write(p, a);
    }
    ASSERT_EQ(pool_faults(), "") << "batch " << batch;
    HCHK02();
    check_read(3 * nwr + 1, m.highest - 3 * nwr);
  }
  const int64_t highest = m.highest;
  MACL02(1);
  ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  ASSERT_EQ(open(1, "diff.QIN", "OLD"), "OLD");
  EXPECT_EQ(W(entry_of(1) + pkt::MRC), highest);  // the high-water mark came back
  check_read(3 * nwr + 1, highest - 3 * nwr);
  EXPECT_EQ(pool_faults(), "");
  EXPECT_EQ(messages().find("HCHK02"), std::string::npos) << messages();
}

INSTANTIATE_TEST_SUITE_P(Buffers, Differential, ::testing::Values(3, 6, 12));

// The CD-arrays page their blocks through the same few buffers: every array
// keeps its words, and no buffer leaves the chains when an array's block is
// brought in.
TEST_F(DataHandlingTest, ControlDataArraysAgreeWithArrays) {
  Settings s;
  s.NWR = 32;
  s.LENGT = 760;
  s.NCDA = 12;
  s.IZERO = 7;
  start(s);
  ASSERT_LE(dhs.fil.NBUF, 12);
  std::mt19937 rng(99);
  std::vector<std::vector<int32_t>> model(13, std::vector<int32_t>(3000, 0));
  std::vector<int32_t> last(13, 0), next(13, 0);
  for (int t = 0; t < 1200; ++t) {
    const int32_t j =
        11 + static_cast<int32_t>(rng() % 2);  // arrays 11, 12 (10 holds the accounts)
    // Half the transfers take the next few words of the array's last one
    // (a table filled slot by slot), the rest lie anywhere.
    const bool along = rng() % 2 == 0;
    const int32_t n =
        along ? 1 + static_cast<int32_t>(rng() % 3) : 1 + static_cast<int32_t>(rng() % 200);
    const int32_t p = along && next[j] >= 1 && next[j] + n <= 2500
                          ? next[j]
                          : 1 + static_cast<int32_t>(rng() % 2500);
    if (rng() % 3 == 0 && last[j] > 0) {
      const int32_t rp = 1 + static_cast<int32_t>(rng() % last[j]);
      const int32_t rn = std::min(n, last[j] - rp + 1);
      std::vector<int32_t> got(static_cast<size_t>(rn));
      int32_t ip = rp;
      NCDR01(j, ip, rn, got.data());
      ASSERT_EQ(dhs.safe.IERR, 0) << messages();
      for (int32_t k = 0; k < rn; ++k) {
        const int32_t expected = model[j][rp - 1 + k];
        if (expected != 0) {
          ASSERT_EQ(got[k], expected) << "array " << j << " word " << rp + k;
        }
      }
      continue;
    }
    std::vector<int32_t> a(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) a[k] = model[j][p - 1 + k] = 1000 * t + k + 1;
    int32_t ip = p;
    NCDW01(j, ip, n, a.data());
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
    ASSERT_EQ(ip, p + n);
    next[j] = p + n;
    last[j] = std::max(last[j], p + n - 1);
    ASSERT_EQ(cd_last_pointer(j), last[j]);
    ASSERT_EQ(pool_faults(), "") << "transfer " << t;
  }
  EXPECT_EQ(ICDR00(12, last[12] + 1), 0);  // beyond the words written
  EXPECT_EQ(dhs.safe.IERR, -3);
}

}  // namespace
}  // namespace tavik::support

namespace tavik::support {
namespace {

using datafile_testing::DataHandlingTest;

// The checking and trace routines report what they see.
TEST_F(DataHandlingTest, TableCountsAndBufferDump) {
  start();
  ASSERT_EQ(open(1, "trace.QIN", "NEW"), "EMPTY");
  std::vector<int32_t> a(3000, 5);
  int32_t ip = 1025;
  MAWS02(1, ip, 3000, a.data());
  dhs.safe.IPSWMD = 4;
  HCHK02();
  dhs.buf.INDX = entry_of(1);
  dhs.buf.OP = 2;
  IBTRAC("TEST");
  dhs.safe.IPSWMD = 0;
  const std::string m = messages();
  // The file's control sector and three data sectors, and three CD-storage
  // blocks: the account array's two blocks (pointers up to 2042) and its directory.
  EXPECT_NE(m.find("     Active entries             7"), std::string::npos) << m;
  EXPECT_NE(m.find("      BUFFER"), std::string::npos);
  EXPECT_NE(m.find(" TEXT OP UNIT INDX"), std::string::npos);
}

}  // namespace
}  // namespace tavik::support

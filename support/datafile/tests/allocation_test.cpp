// File-area allocation and release against an interval set: areas are whole
// sectors, never start below IPLU, never overlap, and once everything is
// given back the next area starts at IPLU again.

#include <map>
#include <random>

#include "support/datafile/accounts.hpp"
#include "support/datafile/tests/datafile_test_support.hpp"
#include "support/datafile/word_transfers.hpp"

namespace tavik::support {
namespace {

using datafile_testing::DataHandlingTest;
using datafile_testing::Settings;

TEST_F(DataHandlingTest, AreasAgainstAnIntervalSet) {
  Settings s;
  s.NWR = 64;
  s.LENGT = 20000;
  start(s);
  ASSERT_EQ(open(1, "alloc.QIN", "NEW"), "EMPTY");
  const int32_t sl = 64, iplu = account_word(1, 7);
  ASSERT_EQ(iplu, 65);
  std::mt19937 rng(4711);
  std::map<int32_t, int32_t> in_use;  // start -> length asked
  auto rounded = [&](int32_t nw) { return ((nw - 1) / sl + 1) * sl; };
  for (int t = 0; t < 3000; ++t) {
    if (in_use.empty() || rng() % 5 < 3) {
      const int32_t nw = 1 + static_cast<int32_t>(rng() % 300);
      int32_t file = 1;
      const int32_t ip = IAMS03(file, nw);
      ASSERT_EQ(dhs.safe.IERR, 0) << messages();
      ASSERT_EQ(file, 1);
      ASSERT_GE(ip, iplu);
      ASSERT_EQ((ip - 1) % sl, 0) << ip;
      // No overlap with the areas in use (neighbours in start order).
      auto after = in_use.lower_bound(ip);
      if (after != in_use.end()) {
        ASSERT_LE(ip + rounded(nw), after->first) << t;
      }
      if (after != in_use.begin()) {
        auto before = std::prev(after);
        ASSERT_LE(before->first + rounded(before->second), ip) << t;
      }
      in_use[ip] = nw;
    } else {
      auto it = in_use.begin();
      std::advance(it, static_cast<long>(rng() % in_use.size()));
      REMS03(1, it->first, it->second);
      ASSERT_EQ(dhs.safe.IERR, 0) << messages();
      in_use.erase(it);
    }
  }
  for (const auto& [ip, nw] : in_use) {
    REMS03(1, ip, nw);
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  }
  EXPECT_EQ(account_word(1, 5), iplu);  // everything back: the high-water mark is IPLU
  int32_t file = 1;
  EXPECT_EQ(IAMS03(file, 1), iplu);
}

TEST_F(DataHandlingTest, ReleasesThatWereNotAllocated) {
  start();
  ASSERT_EQ(open(1, "rel.QIN", "NEW"), "EMPTY");
  int32_t file = 1;
  const int32_t a = IAMS03(file, 10), b = IAMS03(file, 10), c = IAMS03(file, 10);
  EXPECT_EQ(b, a + 1024);
  EXPECT_EQ(c, b + 1024);
  REMS03(1, b, 10);
  EXPECT_EQ(dhs.safe.IERR, 0);
  REMS03(1, b, 10);  // twice
  EXPECT_EQ(dhs.safe.IERR, 1);
  EXPECT_NE(messages().find("Attempt to release area that was not allocated."), std::string::npos);
  REMS03(1, a + 1, 10);  // not on a sector start
  EXPECT_EQ(dhs.safe.IERR, -2);
  dhs.safe.IERR = 0;
  REMS03(1, c + 1024, 10);  // at the high-water mark
  EXPECT_EQ(dhs.safe.IERR, 1);
  // Joining: a below the slot b ... and the last area lowers the mark.
  REMS03(1, a, 10);
  EXPECT_EQ(dhs.safe.IERR, 0);
  EXPECT_EQ(account_word(1, 3), a);
  EXPECT_EQ(account_word(1, 4), c);
  REMS03(1, c, 10);
  EXPECT_EQ(account_word(1, 5), a);  // slot and area reached the mark
}

}  // namespace
}  // namespace tavik::support

namespace tavik::support {
namespace {

using datafile_testing::DataHandlingTest;

TEST_F(DataHandlingTest, SpillIntoFollowingFilesAndTheReserve) {
  datafile_testing::Settings s;
  s.NMDF = 2;
  start(s);
  ASSERT_EQ(open(1, "one.QIN", "NEW"), "EMPTY");
  ASSERT_EQ(open(2, "two.QIN", "NEW"), "EMPTY");
  // Limits of 10 sectors: four fifths (8192) may be used before spilling over.
  set_account_word(1, 6, 10 * 1024 + 1);
  set_account_word(2, 6, 10 * 1024 + 1);
  std::vector<std::pair<int32_t, int32_t>> got;  // (file, pointer)
  for (int k = 0; k < 16; ++k) {
    int32_t file = -1;
    const int32_t ip = IAMS03(file, 1000);
    if (ip == 0) break;
    got.emplace_back(file, ip);
    if (k < 12) {
      EXPECT_EQ(dhs.safe.IERR, 0) << k;
    } else {
      EXPECT_EQ(dhs.safe.IERR, 3) << k;  // from the first file's reserve
    }
  }
  ASSERT_EQ(got.size(), 15u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(got[k], std::make_pair(1, 1025 + 1024 * k));
  for (int k = 0; k < 6; ++k) EXPECT_EQ(got[6 + k], std::make_pair(2, 1025 + 1024 * k));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(got[12 + k], std::make_pair(1, 7169 + 1024 * k));
  EXPECT_EQ(dhs.safe.IERR, -3);
  const std::string m = messages();
  size_t warnings = 0;
  for (size_t at = m.find("Remaining space in MD-file"); at != std::string::npos;
       at = m.find("Remaining space in MD-file", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 1u);  // written once a run
}

}  // namespace
}  // namespace tavik::support

namespace tavik::support {
namespace {

using datafile_testing::DataHandlingTest;

// A file's account survives in its "ALLOCATE" block: OLD takes it over with
// a new, empty free-area record, RESTART writes it back as it stands.
TEST_F(DataHandlingTest, AccountsTakenOverAtOldAndRestartOpens) {
  start();
  ASSERT_EQ(open(1, "kept.QIN", "NEW"), "EMPTY");
  int32_t file = 1;
  const int32_t a = IAMS03(file, 5000);
  const int32_t b = IAMS03(file, 10);
  REMS03(1, a, 5000);  // becomes the slot
  ASSERT_EQ(dhs.safe.IERR, 0);
  int32_t word = 42, ip = b;
  MAWS02(1, ip, 1, &word);
  MACL02(1);
  ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  int32_t slot = a;
  for (const char* how : {"OLD", "RESTART"}) {
    SCOPED_TRACE(how);
    open(1, "kept.QIN", how);
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
    EXPECT_EQ(account_word(1, 1), 2);
    EXPECT_EQ(account_word(1, 3), slot);      // the stored slot
    EXPECT_EQ(account_word(1, 5), b + 1024);  // and high-water mark
    EXPECT_EQ(account_word(1, 6), 2147483641);
    file = 1;
    EXPECT_EQ(IAMS03(file, 1), slot);  // from the slot, which is stored again at close
    slot += 1024;
    MACL02(1);
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  }
  EXPECT_NE(messages().find(" ALLOCATION ACCOUNT MODIFIED"), std::string::npos);
}

}  // namespace
}  // namespace tavik::support

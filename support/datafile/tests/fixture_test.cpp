// A results database written by an independent writer (tests/data/qin/
// make_sample_qin.py) in both byte orders reads back the same words; the
// big-endian file opened OLD is read-only.

#include <filesystem>

#include "support/datafile/accounts.hpp"
#include "support/datafile/catalogue.hpp"
#include "support/datafile/tests/datafile_test_support.hpp"
#include "support/datafile/word_transfers.hpp"
#include "support/run/message.hpp"

namespace tavik::support {
namespace {

using datafile_testing::DataHandlingTest;

// The values run from -492081 (k = 1) to 291900 (k = 100) and change sign between k = 63 and k =
// 64, so both negative and positive words are compared.
std::vector<int32_t> expected_data() {
  std::vector<int32_t> v;
  for (int32_t k = 1; k <= 100; ++k) v.push_back(7919 * k - 500000);
  return v;
}

class Fixture : public DataHandlingTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // start comes first because it resets the whole dhs state. The test then works on its own copy
  // of the sample, since the OLD pass may write to it.
  void SetUp() override {
    start();
    int32_t stars = 5, star_unit = datafile_testing::message_unit;
    MESSAG(datafile_testing::message_unit, stars, star_unit);
    std::filesystem::copy_file(std::string(TAVIK_TEST_DATA) + "/qin/" + GetParam(), GetParam());
  }
  bool big_endian() const { return std::string(GetParam()).find("_be") != std::string::npos; }
};

// Both passes use the same copy and the same MD-file slot, so each must close the file and leave
// the sample's words unchanged for the next.
TEST_P(Fixture, ReadsTheSameWords) {
  for (const char* how : {"OLD", "READ"}) {
    SCOPED_TRACE(how);
    const std::string status = open(1, GetParam(), how);
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
    EXPECT_EQ(status, how);
    EXPECT_EQ(BYTFLG(0, 1), big_endian() ? 2 : -2);
    // The last word written: 100 words from word 1025 end at 1025 + 100 - 1 = 1124.
    EXPECT_EQ(W(entry_of(1) + pkt::MRC), 1124);
    std::vector<int32_t> got(100);
    int32_t ip = 1025;
    MARS02(1, ip, 100, got.data());
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
    EXPECT_EQ(got, expected_data());
    // The stored account (kind 2) is taken over by OLD, made read-only by READ.
    EXPECT_EQ(account_word(1, 1), std::string(how) == "OLD" ? 2 : 3);
    EXPECT_EQ(account_word(1, 5), 2049);
    // Of the four combinations, only sample_le.QIN opened OLD may be written; KMAX is above 0 in
    // that case alone.
    const bool writable = std::string(how) == "OLD" && !big_endian();
    EXPECT_EQ(W(entry_of(1) + pkt::KMAX) > 0, writable);
    int32_t word = 1;
    // Word 1200 lies past the last written word, 1124, so an accepted write leaves the data
    // compared above intact but extends the file.
    ip = 1200;
    MAWS02(1, ip, 1, &word);
    EXPECT_EQ(dhs.safe.IERR, writable ? 0 : -219);
    // The refused write leaves -219 standing, which would fail the check after the close.
    dhs.safe.IERR = 0;
    MACL02(1);
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
    // Without a fresh copy the READ pass would find the high-water mark raised by the write at
    // word 1200. The file is closed by now, so it can be replaced.
    if (writable)
      std::filesystem::copy_file(std::string(TAVIK_TEST_DATA) + "/qin/" + GetParam(), GetParam(),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  const bool told =
      messages().find(" File is swapped, only read access is allowed.") != std::string::npos;
  EXPECT_EQ(told, big_endian());
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, Fixture, ::testing::Values("sample_le.QIN", "sample_be.QIN"));

TEST_F(DataHandlingTest, OnlyResultsDatabasesAreExamined) {
  start();
  std::filesystem::copy_file(std::string(TAVIK_TEST_DATA) + "/qin/sample_be.QIN", "sample_be.dat");
  open(1, "sample_be.dat", "OLD");
  EXPECT_EQ(BYTFLG(0, 1), -2);  // another extension counts as native
  dhs.safe.IERR = 0;
  MACL02(1);
  dhs.safe.IERR = 0;
  // The same bytes under a lower-case extension are examined, so the swapped order is found.
  std::filesystem::copy_file(std::string(TAVIK_TEST_DATA) + "/qin/sample_be.QIN", "lower.qin");
  EXPECT_EQ(open(1, "lower.qin", "READ"), "READ");
  EXPECT_EQ(BYTFLG(0, 1), 2);
  MACL02(1);
  // The next file of the slot starts native again.
  std::filesystem::copy_file(std::string(TAVIK_TEST_DATA) + "/qin/sample_le.QIN", "next.QIN");
  EXPECT_EQ(open(1, "next.QIN", "READ"), "READ");
  EXPECT_EQ(BYTFLG(0, 1), -2);
}

}  // namespace
}  // namespace tavik::support

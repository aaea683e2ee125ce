// Control-packet copies are made in the words left above the buffer pool:
// taking every free copy leaves each buffer's words as they were.

#include <vector>

#include "support/datafile/tests/datafile_test_support.hpp"
#include "support/datafile/word_transfers.hpp"

namespace tavik::support {
namespace {

using datafile_testing::DataHandlingTest;
using datafile_testing::Settings;

TEST_F(DataHandlingTest, PacketCopiesNeverLieInABuffer) {
  Settings s;
  s.NWR = 256;
  s.LENGT = 20000;
  start(s);
  ASSERT_EQ(open(1, "copies.QIN", "NEW"), "EMPTY");
  // The free buffers (the highest of the arena among them) hold fill words,
  // which a search for an unused copy would take for a free slot.
  const int32_t H = dhs.fil.HTAB;
  std::vector<int32_t> free_buffers;
  for (int32_t x = W(H); x != H && x > 0; x = W(x)) free_buffers.push_back(x);
  ASSERT_GE(free_buffers.size(), 3u);
  auto words_of = [&](int32_t x) {
    return std::vector<int32_t>(&W(x - 1), &W(x - 1) + s.NWR + 5);  // links, header and data
  };
  std::vector<std::vector<int32_t>> before;
  for (int32_t x : free_buffers) before.push_back(words_of(x));
  const int32_t E = entry_of(1);
  std::vector<int32_t> copies;
  for (int guard = 0; guard < 2000; ++guard) {
    const int32_t P = CPAK02(E);
    if (P == 0) break;
    copies.push_back(P);
    W(P + pkt::NWTR) = 1;  // in use
  }
  EXPECT_EQ(dhs.safe.IERR, -2);
  EXPECT_NE(messages().find("No free control packet copy is left"), std::string::npos);
  EXPECT_GE(copies.size(), 10u);  // the words kept above the buffers hold about ten
  for (size_t b = 0; b < free_buffers.size(); ++b)
    ASSERT_EQ(words_of(free_buffers[b]), before[b]) << "buffer at " << free_buffers[b];
  // The copies leave the file's chain again before the close.
  for (int32_t P : copies) unlink_node(P);
  dhs.safe.IERR = 0;
}

}  // namespace
}  // namespace tavik::support

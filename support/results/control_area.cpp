/*
 * Reads one keyword block per call and checks its address, keyword and length before reporting it,
 * so a caller can ask for the data part of an accepted block only. read() leaves the current
 * address where it is: go_to() has to set a new one before the next read(), or the same address is
 * refused as a loop. Block count and visited addresses live as long as the walk object, so one
 * object serves one pass over a file.
 */
#include "support/results/control_area.hpp"

#include <algorithm>

#include "support/datafile/accounts.hpp"
#include "support/datafile/catalogue.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/datafile/word_transfers.hpp"

namespace tavik::support {

namespace {
constexpr int32_t max_blocks = 10000;
constexpr int32_t first_part = 512;  // the control area's first part ends at word 512
}  // namespace

int32_t file_kind(int32_t IFILE) {
  // Kinds below 1 are reported as 1.
  const int32_t k = MDIP02(IFILE);
  return k < 1 ? 1 : k;
}

ControlAreaWalk::Step ControlAreaWalk::read(ControlBlock& b) {
  // The first part counts as readable even when the high-water mark is lower, so the limit is at
  // least 512 words.
  const int64_t limit = std::max<int64_t>(file_words(file_), first_part);
  if (++blocks_ > max_blocks) {
    cause_ = "too many blocks";
    return Step::damaged;
  }
  if (!visited_.insert(pos_).second) {
    cause_ = "the chain returns to a block already read";
    return Step::damaged;
  }
  // Six words are fetched at once below, so pos_ + 5 is the last word touched.
  if (pos_ < 1 || pos_ + 5 > limit) {
    cause_ = "a block lies past the data";
    return Step::damaged;
  }
  int32_t head[6] = {};
  int32_t ip = pos_;
  MARS02(file_, ip, 6, head);
  if (dhs.safe.IERR < 0) return Step::read_error;
  if (swap_) SWPTXT(file_, head);
  b.pos = pos_;
  b.keyword = unpack_text(head, 8);
  // The low byte of the first word is the keyword's length k in words. It is also the index of the
  // count word in head, and k of at most 5 keeps head[k] inside the six words read.
  const int32_t k = head[0] % 256;
  if (k < 2 || k > 5) {
    cause_ = "a block without its keyword";
    return Step::damaged;
  }
  b.text_words = k;
  b.count = head[k];
  if (b.count < 1) {
    cause_ = "a block count below 1";
    return Step::damaged;
  }
  // Position 10, k 3 and count 4 end at word 10 + 3 + 4 - 1 = 16. The 64-bit sum keeps a huge
  // count from wrapping round and passing the test.
  if (static_cast<int64_t>(pos_) + k + b.count - 1 > limit) {
    cause_ = "a block lies past the data";
    return Step::damaged;
  }
  return Step::block;
}

bool ControlAreaWalk::data(const ControlBlock& b, int32_t n, std::vector<int32_t>& d) {
  // Words the block doesn't have stay zero, so d has n entries even for a shorter block.
  d.assign(static_cast<size_t>(std::max(n, 0)), 0);
  const int32_t m = std::min(n, b.count);
  if (m <= 0) return true;
  int32_t ip = b.data_at();
  MARS02(file_, ip, m, d.data());
  return dhs.safe.IERR >= 0;
}

}  // namespace tavik::support

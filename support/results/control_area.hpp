#pragma once
// A walk over the control area of an addressable results file: blocks of a
// packed 8-character keyword and a data part whose first word counts it,
// chained on through "IEXT" blocks. The walk refuses a damaged chain (a
// count below 1, a block past the data, a return to a block already read,
// too many blocks) instead of reading on without end.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/datafile/dhs_state.hpp"

namespace tavik::support {

struct ControlBlock {
  int32_t pos = 0;                                      // address of the block's keyword
  std::string keyword;                                  // 8 characters
  int32_t text_words = 3;                               // words of the packed keyword
  int32_t count = 0;                                    // L, the data part's length counting itself
  int32_t data_at() const { return pos + text_words; }  // address of data word 1
  int32_t next() const { return pos + text_words + count; }
};

class ControlAreaWalk {
 public:
  // swap: reverse the keyword's characters of a file in the other byte order.
  ControlAreaWalk(int32_t IFILE, bool swap) : file_(IFILE), swap_(swap) {}
  enum class Step { block, damaged, read_error };
  // Reads the block at the current address.
  Step read(ControlBlock& b);
  // The data words 1 .. n of a block (word 1 = L).
  bool data(const ControlBlock& b, int32_t n, std::vector<int32_t>& d);
  void go_to(int32_t pos) { pos_ = pos; }
  int32_t at() const { return pos_; }
  const std::string& cause() const { return cause_; }

 private:
  int32_t file_;
  bool swap_;
  int32_t pos_ = 1;
  int32_t blocks_ = 0;
  std::set<int32_t> visited_;
  std::string cause_;
};

// The layout kind of MD-file IFILE (1 for every file this system makes).
int32_t file_kind(int32_t IFILE);
// The high-water mark of MD-file IFILE [words].
inline int64_t file_words(int32_t IFILE) {
  if (IFILE < 1 || IFILE > dhs.fil.NMDF) return 0;
  return W(entry_of(IFILE) + pkt::MRC);
}

}  // namespace tavik::support

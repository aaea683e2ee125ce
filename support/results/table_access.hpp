#pragma once
// Word access shared by the addressable routines of the results layer:
// directory entries by index, table words in memory (CD-arrays) or on the
// file, the data handling's failure codes turned into the layer's flags.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "support/results/results_state.hpp"
#include "support/results/word_copy.hpp"
#include "support/results/word_rounding.hpp"

namespace tavik::support {

inline DirectoryEntry& entry_at(int32_t IND) {
  return results_layer.dir
      .entry[static_cast<size_t>(std::clamp(entry_of_index(IND), 0, max_groups))];
}
std::string& name_at(int32_t IND);
// The file number of the current output (input) slot; 0 when none.
int32_t output_file();
int32_t input_file();
bool output_is_addressable();
bool input_is_addressable();

// One table word of entry e at address A: from its CD-array while the table
// is in memory, else from its file. False when the transfer failed.
bool read_table_word(const DirectoryEntry& e, int64_t A, int32_t& word);
bool write_table_word(const DirectoryEntry& e, int64_t A, int32_t word);
// count words at A of MD-file f into / from words (pieces of at most 300).
bool read_words(int32_t f, int64_t A, int32_t count, int32_t* words);
bool write_words(int32_t f, int64_t A, int32_t count, const int32_t* words);
bool read_record_words(int32_t f, int64_t A, int32_t count, float* words);
bool write_record_words(int32_t f, int64_t A, int32_t count, const float* words);

// The table index of references (i, j, k) for NREF references, in 64 bits;
// -1 when a reference lies outside 1 .. its extent.
inline int64_t slot_index(const DirectoryEntry& e, int32_t NREF, int64_t i, int64_t j, int64_t k) {
  const int64_t E2 = e.NWALL2, E3 = e.NWALL3;
  switch (NREF) {
    case 0:
    case 1:
      return i;
    case 2:
      if (j < 1 || j > E2) return -1;
      return E2 * (i - 1) + j;
    case 3:
      if (j < 1 || j > E2 || k < 1 || k > E3) return -1;
      return E3 * (E2 * (i - 1) + j - 1) + k;
    default:
      return -1;
  }
}

// The walk position of a group: the references of the last record got and,
// for a chained group, the next record of its chain. A read whose transfer
// is refused (the data handling's error flag negative) puts it back, so that
// once the error is cleared the next read delivers the record it missed.
struct WalkPosition {
  int32_t IDSEQ = 0, IWPOS2 = 0, IWPOS3 = 0, IPSEQ = 0, last_record = 0;
};
inline WalkPosition walk_position(const DirectoryEntry& e) {
  return {e.IDSEQ, e.IWPOS2, e.IWPOS3, e.IPSEQ, e.last_record};
}
inline void restore_walk_position(DirectoryEntry& e, const WalkPosition& p) {
  e.IDSEQ = p.IDSEQ;
  e.IWPOS2 = p.IWPOS2;
  e.IWPOS3 = p.IWPOS3;
  e.IPSEQ = p.IPSEQ;
  e.last_record = p.last_record;
}

// The lines of a corrupted table: the name and the eight header words.
void report_corrupted(std::string_view name, const DirectoryEntry& e);

}  // namespace tavik::support

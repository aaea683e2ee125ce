/*
 * Moves single table words, blocks of words and whole records between the results layer and either
 * a table in memory or an addressable file. Addresses come in as 64-bit values and are checked
 * before they are narrowed for the data handling, whose error flag is then turned into true or
 * false. Because that flag is shared state, a negative value pending from earlier also makes most
 * transfers report false. Records pass through one shared work buffer, so its contents do not
 * survive a record transfer.
 */
#include "support/results/table_access.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "support/datafile/cd_storage.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/word_transfers.hpp"
#include "support/results/layer_messages.hpp"

namespace tavik::support {

// The clamp keeps the reference inside the directory: an index with no entry of its own yields
// entry 0 or the last one.
std::string& name_at(int32_t IND) {
  return results_layer.dir
      .DGRNAM[static_cast<size_t>(std::clamp(entry_of_index(IND), 0, max_groups))];
}

namespace {
bool addressable(int32_t slot) {
  return slot >= 1 && slot <= max_slots &&
         results_layer.slots.RFFORM[static_cast<size_t>(slot)] == "VETRAK";
}
// Addresses count from 1, so 0 is refused along with anything beyond 32 bits.
bool in_int32(int64_t A) {
  return A >= 1 && A <= INT32_MAX;
}
}  // namespace

int32_t output_file() {
  return slot_file(results_layer.slots.ISLOUT);
}
int32_t input_file() {
  return slot_file(results_layer.slots.ISLIN);
}
bool output_is_addressable() {
  return addressable(results_layer.slots.ISLOUT);
}
bool input_is_addressable() {
  return addressable(results_layer.slots.ISLIN);
}

// An IATAB of 1 or more sends the access to memory. For a table on file the read-ahead is tried
// first, and MARI02 runs only if both attempts miss. A refused address leaves word at 0.
bool read_table_word(const DirectoryEntry& e, int64_t A, int32_t& word) {
  word = 0;
  if (!in_int32(A)) return false;
  int32_t ip = static_cast<int32_t>(A);
  if (e.IATAB >= 1) {
    NCDR01(e.IATAB, ip, 1, &word);
  } else if (number_read_ahead(e.IFTAB, ip, word)) {
    return true;  // no transfer: no error can have been raised
  } else if (!read_ahead_number(e.IFTAB, ip, word)) {
    MARI02(e.IFTAB, ip, 1, &word);
  }
  return dhs.safe.IERR >= 0;
}

bool write_table_word(const DirectoryEntry& e, int64_t A, int32_t word) {
  if (!in_int32(A)) return false;
  int32_t ip = static_cast<int32_t>(A);
  if (e.IATAB >= 1) {
    NCDW01(e.IATAB, ip, 1, &word);
  } else {
    MAWI02(e.IFTAB, ip, 1, &word);
  }
  return dhs.safe.IERR >= 0;
}

bool read_words(int32_t f, int64_t A, int32_t count, int32_t* words) {
  if (count <= 0) return true;
  // The last word must be addressable too: at 2147483647 a count of 1 passes and 2 is refused.
  if (!in_int32(A) || A + count - 1 > INT32_MAX) return false;
  int32_t ip = static_cast<int32_t>(A);
  MARS02(f, ip, count, words);
  return dhs.safe.IERR >= 0;
}

bool write_words(int32_t f, int64_t A, int32_t count, const int32_t* words) {
  if (count <= 0) return true;
  if (!in_int32(A) || A + count - 1 > INT32_MAX) return false;
  int32_t ip = static_cast<int32_t>(A);
  MAWS02(f, ip, count, words);
  return dhs.safe.IERR >= 0;
}

// Record words move through the data handling's work buffer, as integer
// words, and are copied bit for bit into or out of the caller's reals.
bool read_record_words(int32_t f, int64_t A, int32_t count, float* words) {
  static_assert(sizeof(float) == sizeof(int32_t));
  std::array<int32_t, 1024>& buf = dhs.DHSWRK;
  for (int32_t at = 0; at < count; at += static_cast<int32_t>(buf.size())) {
    // A record of 2500 words goes in pieces of 1024, 1024 and 452. If a later piece fails, the
    // earlier ones are already in the caller's array.
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(buf.size()), count - at);
    if (!read_words(f, A + at, n, buf.data())) return false;
    std::memcpy(words + at, buf.data(), static_cast<size_t>(n) * 4);
  }
  return true;
}

bool write_record_words(int32_t f, int64_t A, int32_t count, const float* words) {
  // A record that goes into one sector the pool holds is copied there.
  if (count >= 1 && in_int32(A)) {
    if (int32_t* in_place = pooled_write(f, static_cast<int32_t>(A), count)) {
      std::memcpy(in_place, words, static_cast<size_t>(count) * 4);
      return true;
    }
  }
  std::array<int32_t, 1024>& buf = dhs.DHSWRK;
  for (int32_t at = 0; at < count; at += static_cast<int32_t>(buf.size())) {
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(buf.size()), count - at);
    std::memcpy(buf.data(), words + at, static_cast<size_t>(n) * 4);
    if (!write_words(f, A + at, n, buf.data())) return false;
  }
  return true;
}

void report_corrupted(std::string_view name, const DirectoryEntry& e) {
  layer_line("     Pointer table is empty or corrupted, IDGR:" + std::string(name));
  const int32_t words[] = {e.IATAB, e.IPTAB, e.NWTAB, e.NWALL, e.IDSEQ, e.IFTAB, e.NRTAB, e.IPSEQ};
  const char* labels[] = {"IATAB", "IPTAB", "NWTAB", "NWALL", "IDSEQ", "IFTAB", "NRTAB", "IPSEQ"};
  for (int k = 0; k < 8; ++k) layer_line("         " + std::string(labels[k]) + I(words[k], 10));
}

}  // namespace tavik::support

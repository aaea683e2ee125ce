#pragma once
// The next record of a walk of a data group that GREC73 trusts: asked
// inline by every caller of GREC73, before anything else.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "support/datafile/dhs_state.hpp"
#include "support/results/results_state.hpp"
#include "support/results/word_copy.hpp"

namespace tavik::support {

// Whether the caller's name is the n (at most 8) characters kept. A name
// the caller has just made may still be in its stores, which a load across
// two of them would wait for.
[[gnu::always_inline]] inline bool same_short_name(std::string_view name,
                                                   const std::array<char, 8>& kept, size_t n) {
  if (name.size() != n) return false;
  const char* p = name.data();
  // In the pieces, 4, 2 and 1 characters, in which a short text is stored
  // when it is made, so that each load meets one store.
  size_t k = 0;
  if (n & 8) {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, kept.data(), 8);
    return a == b;
  }
  if (n & 4) {
    uint32_t a = 0, b = 0;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, kept.data(), 4);
    if (a != b) return false;
    k = 4;
  }
  if (n & 2) {
    uint16_t a = 0, b = 0;
    std::memcpy(&a, p + k, 2);
    std::memcpy(&b, kept.data() + k, 2);
    if (a != b) return false;
    k += 2;
  }
  return (n & 1) == 0 || p[k] == kept[k];
}

// Aborts with a report when the state counter stood while a buffer of the
// trusted walk left its sector or a word the walk depends on changed: a
// defect of that word's writer. Asked on every record in a debug build.
void check_trusted_walk(const TrustedWalk& t);
// Stores what the records handed out by next_deferred_on_trusted_walk left
// (the trace state, the access clock, the buffer's stamp, the walk position
// and the record's address), as a read from the pool would have, record by
// record; the walk stays trusted when nothing else moved the state counter.
void settle_walk();

// GREC73's next record of the trusted walk when it is in the next slot of
// the table, has the count and the caller's array the length of the
// record before it, and its sector is at the head of its file's chain: the
// same words and flags as next_on_trusted_walk, with what the read leaves in
// the pool and the directory entry left for settle_walk. False, having
// changed nothing, otherwise. Inline: a walk of short records is mostly
// this.
[[gnu::always_inline]] inline bool next_deferred_on_trusted_walk(std::string_view IDGR,
                                                                 int32_t& NWR, float* REC,
                                                                 int32_t LENREC, int32_t& IFLAG) {
  TrustedWalk& t = results_layer.walk;
  // One counter stands for everything the walk was checked against.
  if (t.data_state != dhs.state || LENREC != t.lenrec ||
      !same_short_name(IDGR, t.name, t.name_length))
    return false;
#ifndef NDEBUG
  check_trusted_walk(t);
#endif
  const int32_t* const p = t.table_next;
  if (p >= t.table_end) return false;
  // The record at A, of the count of the last, whole in its sector and the
  // file (an empty slot has no address there).
  const int32_t A = *p;
  const uint32_t w = static_cast<uint32_t>(A) - t.first_address;
  if (w > t.last_fit || t.record_words[w] != t.count_bits || *t.chain_head != t.record_buffer)
    return false;
  const int32_t* const words = t.record_words + w;
  // (No more than the caller's array takes, which is what the walk kept.)
  const int32_t delivered = std::min(t.delivered, LENREC), flag = t.flag;
  t.table_next = p + 1;
  t.last_address = A;
  dhs.deferred_reads = settle_walk;
  NWR = delivered;
  IFLAG = flag;
  copy_words(REC, words, delivered);
  return true;
}

}  // namespace tavik::support

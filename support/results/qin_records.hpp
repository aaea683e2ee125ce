#pragma once
// The addressable branches of the record routines (".QIN" results databases).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "support/datafile/buffer_pool.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/results/results_state.hpp"
#include "support/results/table_access.hpp"

namespace tavik::support {

void get_addressable(std::string_view routine, std::string_view IDGR, int32_t& NWR,
                     std::span<float> REC, int32_t LENREC, int32_t& IFLAG);
// GREC73's next record of a group on an addressable input slot, when the
// walk finds its table word among the words read ahead (or read ahead from
// a pooled sector) and the record whole in a sector the pool holds, with
// nothing to print: the same words, flags and state as get_addressable,
// without its steps; the walk is then trusted for next_on_trusted_walk. False otherwise, having
// done no more than get_addressable's own first steps (the look-up, the words read ahead), and
// get_addressable is asked.
bool get_addressable_in_place(std::string_view IDGR, int32_t& NWR, std::span<float> REC,
                              int32_t LENREC, int32_t& IFLAG);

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
// Buffer X to the head of the chain of file entry E.
[[gnu::cold, gnu::noinline]] void move_to_head(int32_t E, int32_t X);

// GREC73's next record of the walk checked once by get_addressable_in_place
// and trusted since (results_layer.walk): the same words, flags and pool
// state. False, having changed nothing, when the walk is no longer trusted
// or the record's table word or its words lie outside the walk's two
// sectors. Inline, as it is most of the cost of a walk of short records.
[[gnu::always_inline]] inline bool next_on_trusted_walk(std::string_view IDGR, int32_t& NWR,
                                                        float* REC, int32_t LENREC,
                                                        int32_t& IFLAG) {
  TrustedWalk& t = results_layer.walk;
  // One counter stands for everything the walk was checked against.
  if (t.data_state != dhs.state || !same_short_name(IDGR, t.name, t.name_length)) return false;
#ifndef NDEBUG
  check_trusted_walk(t);
#endif
  // The next slot that holds a record, among the table words of the sector.
  const int32_t* const next = t.table_next;
  const int32_t* p = next;
  int32_t A = 0;
  do {
    if (p >= t.table_end) return false;
    A = *p++;
  } while (A <= 0);
  // The record, whole in its sector and the file.
  const int64_t w = int64_t{A} - t.record_first;
  const int64_t room = t.record_limit - w;  // the sector's words from the record on
  if (w < 0 || room <= 0) return false;
  const int32_t* words = t.record_words + w;
  const int32_t bits = words[0];
  int32_t NWG = t.count_words;
  if (bits != t.count_bits) {
    NWG = nearest(std::bit_cast<float>(bits));
    t.count_bits = bits;
    t.count_words = NWG;
  }
  if (NWG < 1 || NWG > room) return false;
  // Everything the hand-out writes is read first: its stores may alias it.
  const int32_t delivered = std::min(NWG, LENREC);
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(std::max(LENREC, 1), room));
  const int32_t i = t.seq + static_cast<int32_t>(p - next);
  const int32_t E = t.E, X = t.record_buffer;
  int32_t* const stamp_word = t.record_stamp;
  const int32_t* const head = t.chain_head;
  DirectoryEntry& e = *t.entry;
  // Handed out as a read from the pool leaves it: the trace state of the
  // transfer, the buffer stamped and at the head of its file's chain, the
  // walk position, the words last (nothing waits for them).
  DHSBUF& buf = dhs.buf;
  buf.OP = 2;
  buf.INDX = E;
  buf.N = n;
  buf.IP = static_cast<int32_t>(int64_t{A} - 1 + n);
  const int32_t clock = buf.IACCL;
  buf.IACCL = clock + 1;
  buf.direction = 2;
  *stamp_word = clock;
  t.seq = i;
  t.table_next = p;
  e.IDSEQ = i;  // moves the counter: the walk holds on with its new value
  t.data_state = dhs.state;
  e.last_record = A;
  NWR = delivered;
  IFLAG = NWG > LENREC ? rf::RECORD_CUT : 0;
  copy_words(REC, words, delivered);
  if (*head != X) [[unlikely]]
    move_to_head(E, X);
  return true;
}

void get_more_addressable(std::string_view routine, std::string_view IDGR, int32_t& NWR,
                          std::span<const int32_t> IREF, int32_t NREF, int32_t IPT,
                          std::span<float> REC, int32_t LENREC, int32_t& IFLAG);
// PRES73's record of a group on an addressable output slot when it takes
// the next reference of a one-reference table kept in memory and its words
// come from the group's current chunk: the same file words, table, flags and
// state as put_addressable, without its steps. False otherwise, having done
// no more than put_addressable's own look-up, and put_addressable is asked.
bool put_addressable_in_place(std::string_view routine, bool twin, std::string_view IDGR,
                              int32_t NWG, std::span<const float> REC, int32_t& NREC,
                              int32_t& IFLAG);
void put_addressable(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
                     std::span<const float> REC, int32_t& NREC, int32_t& IFLAG);
void put_more_addressable(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
                          std::span<const int32_t> IREF, int32_t NREF, int32_t IPREC,
                          std::span<const float> REC, int32_t& NREC, int32_t& IFLAG);

// n words of the record of NWG words at A from its word IPT into out; a
// record of a file in the other byte order is read whole and its texts
// turned first.
bool read_piece(std::string_view name, int32_t file, int64_t A, int32_t NWG, int32_t IPT, int32_t n,
                float* out);

// The link word of the record at address A (the word in front of it).
bool read_link(int32_t file, int32_t A, int32_t& link);

}  // namespace tavik::support

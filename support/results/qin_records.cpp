// Records of data groups on addressable results files: walking a group's
// pointer table (GREC73), reading a record from a given word (GREM73),
// putting records with their tables made and grown as needed (PRES73) and
// extending them (PREM73).

#include "support/results/qin_records.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/datafile/accounts.hpp"
#include "support/datafile/buffer_pool.hpp"
#include "support/datafile/catalogue.hpp"
#include "support/datafile/cd_storage.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/record_areas.hpp"
#include "support/datafile/word_transfers.hpp"
#include "support/results/card_format.hpp"
#include "support/results/control_area.hpp"
#include "support/results/layer_messages.hpp"
#include "support/results/pointer_tables.hpp"
#include "support/results/table_access.hpp"

namespace tavik::support {

namespace {

// The link sits in the word just before the record's count word, so a chained record at address A
// has its link at A - 1. record_space asks for one word more and returns the address after it:
// space at word 501 gives the link at 501 and the record at 502.
constexpr int32_t link_words = 1;  // the link in front of a chained record

// A reference the caller did not pass reads as 0. The range tests then treat it as below 1, except
// in put_more_addressable, where 0 with NREF 0 stands for the current record.
int32_t ref_at(std::span<const int32_t> r, size_t k) {
  return k < r.size() ? r[k] : 0;
}

// The first reference is printed even when nref is 0, so a line about a sequential group still
// shows its position.
std::string refs_text(int64_t i, int64_t j, int64_t k, int32_t nref) {
  std::string t = I(i, 8);
  if (nref >= 2) t += I(j, 8);
  if (nref >= 3) t += I(k, 8);
  return t;
}

// Shows at most the first four values; n must not exceed the size of REC, which is not tested
// here.
void value_trace(std::string_view name, std::span<const float> REC, int32_t n, int indent = 19) {
  std::string line = std::string(static_cast<size_t>(indent), ' ') + group_name(name);
  for (int32_t k = 0; k < std::min(n, 4); ++k) put_trace_field(line, REC[static_cast<size_t>(k)]);
  layer_line(line);
}

// Texts of a record read from a file in the other byte order, turned for
// the words 1 .. upto of REC (which holds the record from word 1).
void turn_texts(std::string_view name, int32_t file, std::span<float> REC, int32_t upto) {
  // The words pass through an integer array because SWPREC works on integers. Copying bytes both
  // ways keeps each bit pattern, which a conversion from float would change.
  std::vector<int32_t> w(REC.size());
  std::memcpy(w.data(), REC.data(), REC.size() * 4);
  SWPREC(name, file, w, upto);
  std::memcpy(REC.data(), w.data(), REC.size() * 4);
}

// The layer's own walk of one step; false when the group is exhausted.
bool advance(int32_t NREF, int32_t order, int64_t E1, int64_t E2, int64_t E3, int64_t& i,
             int64_t& j, int64_t& k, int64_t NWTAB) {
  // With at most one reference the walk runs up to NWTAB, the highest reference in use, not up to
  // the allocated extent. At the end i has already moved one past NWTAB, so the caller has to
  // reset the position.
  if (NREF <= 1) {
    ++i;
    return i <= NWTAB;
  }
  // Order 2 runs i fastest, otherwise j runs fastest. With extents 2 by 3, order 2 gives (1,1),
  // (2,1), (1,2) and so on, while order 1 gives (1,1), (1,2), (1,3), (2,1). A zero in the slower
  // reference marks a walk that has not begun.
  if (NREF == 2) {
    if (order == 2) {
      if (j == 0) {
        i = 1;
        j = 1;
      } else if (i < E1) {
        ++i;
      } else if (j >= E2) {
        return false;
      } else {
        i = 1;
        ++j;
      }
    } else {
      if (i == 0) {
        i = 1;
        j = 1;
      } else if (j < E2) {
        ++j;
      } else if (i >= E1) {
        return false;
      } else {
        ++i;
        j = 1;
      }
    }
    return true;
  }
  // Three references: the fastest runs first; order 1 k, j, i; order 2 k,
  // i, j; order 3 i, j, k.
  const bool start = order == 1 ? i == 0 : j == 0;
  // The slowest reference is 0 only before the first step, since a step leaves all three at 1 or
  // more. get_addressable sets them back to 0 at the end of the group, which makes the following
  // call start over at (1,1,1).
  if (start) {
    i = j = k = 1;
    return true;
  }
  int64_t* r[3];
  int64_t e[3];
  if (order == 1) {
    r[0] = &k, r[1] = &j, r[2] = &i;
    e[0] = E3, e[1] = E2, e[2] = E1;
  } else if (order == 2) {
    r[0] = &k, r[1] = &i, r[2] = &j;
    e[0] = E3, e[1] = E1, e[2] = E2;
  } else {
    r[0] = &i, r[1] = &j, r[2] = &k;
    e[0] = E1, e[1] = E2, e[2] = E3;
  }
  // Works like an odometer: the fastest reference below its extent is raised, and those already at
  // their extent fall back to 1. In order 1 with extents 2, 2, 3 the position (1,2,3) turns k and
  // then j back to 1 and raises i, giving (2,1,1). When the slowest is also at its extent the
  // group is exhausted.
  for (int q = 0; q < 3; ++q) {
    if (*r[q] < e[q]) {
      ++*r[q];
      return true;
    }
    if (q == 2) return false;
    *r[q] = 1;
  }
  return false;
}

// The record at A into REC: count word first, then up to LENREC words.
// Returns 0, 7304 or a negative flag (with its lines). A record that lies
// in one sector held by the buffer pool is copied from it straight away.
int32_t read_record(std::string_view routine, std::string_view IDGR, int32_t file, int64_t A,
                    std::span<float> REC, int32_t LENREC, int32_t& NWR, int64_t i, int64_t j,
                    int64_t k, int32_t NREF) {
  // Words from A to the end of the file, both included: a file of 1000 words and A = 998 give 3. A
  // value below 1 means the address lies past the end, and nothing is then read.
  const int64_t in_file = file_words(file) - A + 1;
  // In place: as much of the record as the caller's array takes, up to the
  // end of the sector that holds its count word.
  int32_t in_place = std::max(LENREC, 1);
  // The pool look-up takes a 32-bit address, so a larger A goes to the general transfer instead of
  // being cut off by the cast.
  const int32_t* pooled = in_file >= 1 && A <= INT32_MAX
                              ? pooled_read(file, static_cast<int32_t>(A), in_place, false)
                              : nullptr;
  int32_t ahead = 0;
  int32_t count = 0;
  if (pooled != nullptr) {
    count = *pooled;
  } else {
    // The count word and, in the same transfer, as much of the record as the
    // caller's array and the work buffer take (within the file's words).
    ahead = static_cast<int32_t>(std::clamp<int64_t>(
        std::min<int64_t>({LENREC, static_cast<int64_t>(dhs.DHSWRK.size()), in_file}), 1,
        INT32_MAX));
    // ahead is at least 1, so the count word is fetched even when the caller's array takes
    // nothing. It is also held to the size of DHSWRK, the shared work buffer, whose earlier
    // contents are overwritten here.
    if (in_file < 1 || !read_words(file, A, ahead, dhs.DHSWRK.data())) {
      layer_line("     Error reading addressable results file." + group_name(IDGR));
      layer_error_return(routine, rf::ERR_READ_QIN);
      return rf::ERR_READ_QIN;
    }
    count = dhs.DHSWRK[0];
  }
  // The count is stored as a floating-point number. Its bits are reinterpreted and then rounded;
  // converting the integer word itself would give a meaningless length.
  const int32_t NWG = nearest(std::bit_cast<float>(count));
  // The length is tested before it steers any copy. In a file of 1000 words, a record at 998 with
  // count 4 would end at 1001 and is refused. NWR returns the offending count so that the caller
  // can report it.
  if (NWG < 1 || A + NWG - 1 > file_words(file)) {
    NWR = NWG;
    layer_line("     Record is empty or destroyed. IDGR:" + group_name(IDGR));
    layer_line("     POINTER:" + I(A, 12) + " NWG:" + I(NWG, 8));
    layer_line("     NREF:" + I(NREF, 4) + " IREF:" + refs_text(i, j, k, NREF));
    layer_error_return(routine, rf::ERR_RECORD_DESTROYED);
    return rf::ERR_RECORD_DESTROYED;
  }
  int32_t flag = 0;
  NWR = NWG;
  // A record longer than the caller's array is delivered in part and flagged: 25 words into an
  // array of 10 give NWR 10 and RECORD_CUT. The rest can be fetched with get_more_addressable from
  // word 11.
  if (NWG > LENREC) {
    flag = rf::RECORD_CUT;
    NWR = LENREC;
  }
  // Words already at hand, in the pool or in the work buffer, are copied when they cover all that
  // is delivered. A file in the other byte order goes through read_piece instead, because its
  // texts must be turned before the words are given out.
  const bool native = BYTFLG(0, file) <= 0;
  if (native && pooled != nullptr && NWR <= in_place) {
    std::memcpy(REC.data(), pooled, static_cast<size_t>(NWR) * 4);
  } else if (native && NWR <= ahead) {
    std::memcpy(REC.data(), dhs.DHSWRK.data(), static_cast<size_t>(NWR) * 4);
  } else if (!read_piece(group_name(IDGR), file, A, NWG, 1, NWR, REC.data())) {
    layer_line("     Error reading addressable results file." + group_name(IDGR));
    layer_error_return(routine, rf::ERR_READ_QIN);
    return rf::ERR_READ_QIN;
  }
  return flag;
}

}  // namespace

// n words of the record of NWG words at A, from its word IPT, into out. On
// a file in the other byte order the record is read whole and its texts
// turned first, so that a record read in parts gives the words of the
// record read whole.
bool read_piece(std::string_view name, int32_t file, int64_t A, int32_t NWG, int32_t IPT, int32_t n,
                float* out) {
  // IPT counts from 1, so word IPT of the record lies at A + IPT - 1. In native byte order just
  // the n words asked for are read, without the rest of the record.
  if (BYTFLG(0, file) <= 0) return read_record_words(file, A + IPT - 1, n, out);
  std::vector<float> whole(static_cast<size_t>(NWG));
  if (!read_record_words(file, A, NWG, whole.data())) return false;
  turn_texts(name, file, whole, NWG);
  // The part is cut out after the turning, because turn_texts needs the record from its word 1.
  // The caller must keep IPT + n - 1 within NWG.
  std::copy_n(whole.begin() + (IPT - 1), n, out);
  return true;
}

// A record at word 1 has no word in front of it, so that address is refused before any read. The
// link is set to 0 first, so a refused address leaves it as the end of a chain.
bool read_link(int32_t file, int32_t A, int32_t& link) {
  link = 0;
  return A > link_words && read_words(file, A - link_words, 1, &link);
}

namespace {

// Whether directory entry b is the group IDGR on MD-file `file`.
[[gnu::always_inline]] inline bool holds_group(int32_t b, int32_t file, std::string_view IDGR) {
  // The same group name may stand in the directory for several files, so the file is compared as
  // well. The name is compared as one 64-bit value, which holds only for stored names of exactly 8
  // characters; others count as no match.
  const DGRDIR& d = results_layer.dir;
  const std::string& stored = d.DGRNAM[static_cast<size_t>(b)];
  if (d.entry[static_cast<size_t>(b)].IFTAB != file || stored.size() != 8) return false;
  uint64_t have = 0;
  std::memcpy(&have, stored.data(), 8);
  return have == padded_key(IDGR);
}

}  // namespace

namespace {

// What a read from the pool leaves for the next record of a walk (the
// caller has put the buffer at the head of its file's chain): the trace
// state of the transfer, the buffer stamped, the words in REC, the walk
// position and the flag.
[[gnu::always_inline]] inline void hand_out(DirectoryEntry& e, int32_t E, int32_t X, int64_t ip,
                                            int64_t n, const int32_t* words, int32_t NWG, int64_t i,
                                            int32_t A, std::span<float> REC, int32_t LENREC,
                                            int32_t& NWR, int32_t& IFLAG) {
  // ip is the count of file words in front of the record, so ip + n is the last word of the
  // transfer. n is the transfer's length and not the record's: with LENREC 200 and a record of 25
  // words it can be 200 while NWR becomes 25.
  DHSBUF& buf = dhs.buf;
  buf.OP = 2;
  buf.INDX = E;
  buf.N = static_cast<int32_t>(n);
  buf.IP = static_cast<int32_t>(ip + n);
  stamp(X);
  buf.direction = 2;
  const int32_t delivered = std::min(NWG, LENREC);
  copy_words(REC.data(), words, delivered);
  // The walk position moves here, after the caller's tests have passed. A refused fast read
  // therefore leaves the entry at the record before, and the general walk finds the same next
  // record.
  e.IDSEQ = static_cast<int32_t>(i);
  e.last_record = A;
  NWR = delivered;
  IFLAG = NWG > LENREC ? rf::RECORD_CUT : 0;
}

// Reaching this means that something the walk depends on changed without moving dhs.state. The
// program stops there, since further records could come from the wrong words.
[[noreturn]] void trusted_walk_fault(const char* what) {
  std::fprintf(stderr, "ERROR: next_on_trusted_walk: %s while the state counter stood\n", what);
  std::abort();
}

}  // namespace

// The buffer is taken out of its place before it is linked in again, so that it never stands in
// the chain twice.
void move_to_head(int32_t E, int32_t X) {
  unlink_node(X);
  link_head(E, X);
}

// Tests one by one what next_on_trusted_walk infers from the state counter alone. It runs in
// builds without NDEBUG, so code that changes one of these values without moving dhs.state shows
// up there.
void check_trusted_walk(const TrustedWalk& t) {
  const auto holds = [&](int32_t X, int64_t sector) {
    return node_lad(X) == sector && (node_owner(X) == t.E || node_owner(X) == -t.E);
  };
  if (!holds(t.table_buffer, t.table_sector) || !holds(t.record_buffer, t.record_sector))
    trusted_walk_fault("a buffer of the walk left its sector");
  const SAFE& s = dhs.safe;
  if (s.IERR < 0 || s.IPSWMD > 0 || dhs.buf.LASY || results_layer.dir.IPRSW >= 4)
    trusted_walk_fault("the error flag or a switch changed");
  const ResultSlots& slots = results_layer.slots;
  if (slots.ISLIN != t.slot || slots.NUMSL[static_cast<size_t>(t.slot)] != t.file)
    trusted_walk_fault("the input slot changed");
  const DirectoryEntry& e = *t.entry;
  if (e.IDSEQ != t.seq || e.IPTAB != t.iptab || e.NWTAB != t.nwtab || e.IATAB >= 1 ||
      e.IFTAB != t.file || e.NRTAB != t.nrtab)
    trusted_walk_fault("the group's directory entry changed");
  // The walk keeps raw pointers into the arena for the table words, the record words, the stamp
  // and the chain head. If the arena were reallocated they would all dangle.
  if (dhs.fil.area.data() != t.arena) trusted_walk_fault("the arena moved");
}

namespace {

// What the deferred step needs of the count last met and the caller's
// array, and the table position whose records' state is stored.
void keep_for_deferred(TrustedWalk& t, int32_t LENREC) {
  // A lenrec of -1 switches the deferred step off, since no caller passes a negative length. It
  // stays off when the walk does not allow deferring.
  t.lenrec = t.defer ? LENREC : -1;
  t.delivered = std::min(t.count_words, LENREC);
  t.flag = t.count_words > LENREC ? rf::RECORD_CUT : 0;
  // Marks the table position up to which the directory entry and the trace state are up to date.
  // settle_walk measures the deferred steps as the distance from here, so table_next must hold its
  // new value before this function is called.
  t.settled_next = t.table_next;
  // A record of count_words may start at the sector's words 0 ... last_fit.
  const int64_t fit = t.record_limit - t.count_words;
  t.first_address = static_cast<uint32_t>(t.record_first);
  // With 512 valid words in the sector and records of 25 words, fit is 487: a record starting at
  // word 487 takes words 487 to 511, the last that lies whole in the sector. A negative fit is
  // stored as 0 because the field is unsigned, and the test below then switches deferring off.
  t.last_fit = static_cast<uint32_t>(std::max<int64_t>(fit, 0));
  // None may: the deferred step is not taken (no caller's array has a
  // negative length).
  if (t.count_words < 1 || fit < 0) t.lenrec = -1;
}

}  // namespace

// Deferred steps move table_next alone, one table word for a record. This brings the buffer state,
// the walk position and last_record to what as many separate reads would have left; with no such
// steps it just clears the hook.
void settle_walk() {
  dhs.deferred_reads = nullptr;
  TrustedWalk& t = results_layer.walk;
  const int64_t k = t.table_next - t.settled_next;
  if (k <= 0 || t.entry == nullptr) return;
  // Whether the walk is trusted with nothing but its own step since: it
  // then holds on with the counter its position moves.
  const bool trusted = t.data_state == dhs.state;
  const int32_t A = t.last_address;
  // Words of the sector from the record at A to the last valid one. The traced transfer length is
  // cut to it, as the direct read does.
  const int64_t room = t.record_limit - (int64_t{A} - t.record_first);
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(std::max(t.lenrec, 1), room));
  // k reads from the pool, the last of them the record at A.
  DHSBUF& buf = dhs.buf;
  buf.OP = 2;
  buf.INDX = t.E;
  buf.N = n;
  buf.IP = static_cast<int32_t>(int64_t{A} - 1 + n);
  // Gives the stamp the last of k reads would have had. With IACCL at 40 and three reads, the
  // separate stamps would be 40, 41 and 42, so the buffer gets 42 and the counter goes on at 43.
  const int32_t clock = buf.IACCL + static_cast<int32_t>(k) - 1;
  buf.IACCL = clock + 1;
  buf.direction = 2;
  *t.record_stamp = clock;
  t.seq += static_cast<int32_t>(k);
  t.settled_next = t.table_next;
  t.entry->IDSEQ = t.seq;
  t.entry->last_record = A;
  // The counter is taken over only if the walk was valid on entry. Otherwise this would revive a
  // walk that some other change had ended.
  if (trusted) t.data_state = dhs.state;
}

// Hands out the next record of a one-reference walk from buffers the pool already holds, using the
// pointers left by get_addressable_in_place. On false NWR, REC and IFLAG are untouched and the
// caller has to take a slower way; this covers the end of the group and the step into another
// sector.
bool next_on_trusted_walk(std::string_view IDGR, int32_t& NWR, float* REC, int32_t LENREC,
                          int32_t& IFLAG) {
  // Settling comes first because it can move both seq and data_state, which are read below.
  settle_deferred_reads();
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
  // Table words of 0 or less hold no record and are stepped over. If the next words are 0, 0, 731,
  // p ends three words on and the reference becomes seq + 3. Running out of words in this sector
  // does not mean the group has ended, so that is left to the caller.
  do {
    if (p >= t.table_end) return false;
    A = *p++;
  } while (A <= 0);
  // The record, whole in its sector and the file.
  const int64_t w = int64_t{A} - t.record_first;
  // The address comes from the table and may point to any sector. A w below 0 lies before the
  // buffered sector, and a room of 0 or less lies past its valid words.
  const int64_t room = t.record_limit - w;  // the sector's words from the record on
  if (w < 0 || room <= 0) return false;
  const int32_t* words = t.record_words + w;
  const int32_t bits = words[0];
  int32_t NWG = t.count_words;
  // Records of one group often share a length, so the rounding is repeated only when the count
  // word's bits differ from the last ones. Bits and length are stored together and must stay a
  // pair.
  if (bits != t.count_bits) {
    NWG = nearest(std::bit_cast<float>(bits));
    if (NWG < 1) return false;
    t.count_bits = bits;
    t.count_words = NWG;
  }
  // The whole record must lie in the sector, even if the caller's array takes less of it. A record
  // running into the next sector goes the general way.
  if (NWG < 1 || NWG > room) return false;
  // Everything the hand-out writes is read first: its stores may alias it.
  const int32_t delivered = std::min(NWG, LENREC);
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(std::max(LENREC, 1), room));
  // p - next counts the table words passed, empty ones included, so the reference stays in step
  // with the table.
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
  // Comes after table_next has its new value, since that value is copied as the settled position.
  // Called earlier, it would make settle_walk count this record a second time.
  keep_for_deferred(t, LENREC);
  NWR = delivered;
  IFLAG = NWG > LENREC ? rf::RECORD_CUT : 0;
  copy_words(REC, words, delivered);
  if (*head != X) [[unlikely]]
    move_to_head(E, X);
  return true;
}

// Gives the next record without a transfer when the group has at most one reference, no chain and
// a table on the file, and the record's sector is in the pool. On false nothing has been delivered
// and the walk position is unchanged, so get_addressable can do the same step in full. On success
// it also prepares the walk for next_on_trusted_walk.
bool get_addressable_in_place(std::string_view IDGR, int32_t& NWR, std::span<float> REC,
                              int32_t LENREC, int32_t& IFLAG) {
  settle_deferred_reads();
  DGRDIR& d = results_layer.dir;
  const ResultSlots& slots = results_layer.slots;
  const SAFE& s = dhs.safe;
  // Tracing, a standing error and the switches all need the general steps, with their messages and
  // transfers. check_trusted_walk tests the same conditions for a walk under way.
  if (d.IPRSW >= 4 || s.IERR < 0 || s.IPSWMD > 0 || dhs.buf.LASY) return false;
  const int32_t in = slots.ISLIN;
  if (in < 1 || in > max_slots) return false;
  const std::string& form = slots.RFFORM[static_cast<size_t>(in)];
  if (form.size() != 6 || std::memcmp(form.data(), "VETRAK", 6) != 0) return false;
  // The group of the last look-up on the input file (the look-up's own first
  // answer), else the look-up itself, whose answer the general steps take.
  int32_t b = d.ILSTIN;
  // The remembered entry is checked against both name and file, as another group or another input
  // slot may have been used since the last look-up.
  if (b < 1 || b > max_groups || !holds_group(b, slots.NUMSL[static_cast<size_t>(in)], IDGR)) {
    int32_t IND = 0, nref = 0, irec = 0, look = 0;
    IDGR73(IDGR, IND, nref, irec, look);
    if (IND <= 0) return false;
    b = entry_of_index(IND);
  }
  DirectoryEntry& e = d.entry[static_cast<size_t>(b)];
  const int32_t file = e.IFTAB;
  // NRTAB packs three values as decimal digits: 241 means P = 2, IREC = 4 and NREF = 1.
  const int32_t NREF = e.NRTAB % 10, IREC = (e.NRTAB % 100) / 10;
  // Groups with two or three references need the ordered walk of advance, chained records need
  // their links, and a table in memory has no words on the file. All three are left to
  // get_addressable.
  if (NREF < 0 || NREF > 1 || IREC == 5 || e.IATAB >= 1) return false;
  // The next slot that holds a record, among the table words read ahead.
  int64_t i = e.IDSEQ;
  int32_t A = 0;
  // Slot i of the table is file word IPTAB + i, so IPTAB 200 and i = 3 give word 203. Running past
  // NWTAB returns false without resetting anything, because the general walk makes the reset and
  // gives the end flag.
  while (A <= 0) {
    ++i;
    const int64_t T = int64_t{e.IPTAB} + i;
    if (i < 1 || i > e.NWTAB || T < 1 || T > INT32_MAX) return false;
    if (!number_read_ahead(file, static_cast<int32_t>(T), A) &&
        !read_ahead_number(file, static_cast<int32_t>(T), A))
      return false;
  }
  // The record, when it lies in a sector the pool holds (after a sector of
  // the walk's last transfers, most often one read ahead with them).
  if (file < 1 || file > dhs.fil.NMDF || slot_swapped(file)) return false;
  const int32_t E = entry_of(file);
  const int32_t nwr = dhs.fil.NWR;
  if (W(E + pkt::SECTOR) <= 0 || W(E + pkt::KMAX) == 0 || W(E + pkt::PENDING) != 0 || nwr < 1)
    return false;
  const int64_t mrc = W(E + pkt::MRC);
  const int64_t ip = int64_t{A} - 1;
  // Splits the address into sector and offset. With sectors of 512 words, A = 1030 gives ip =
  // 1029, w = 5 and a sector starting after 1024 words. The mask gives the same result as the
  // remainder when nwr is a power of two.
  const int64_t w = (nwr & (nwr - 1)) == 0 ? (ip & (nwr - 1)) : ip % nwr;
  if (mrc - ip < 1) return false;
  int32_t X = recent_buffer(E, ip - w);
  const bool at_head = X != 0;
  if (!at_head) X = held_sector(E, ip - w);
  if (X == 0) return false;
  const int64_t n = std::min<int64_t>({std::max(LENREC, 1), mrc - ip, nwr - w});
  if (n < 1) return false;
  const int32_t* words = node_data(X) + w;
  const int32_t NWG = nearest(std::bit_cast<float>(words[0]));
  // The whole record must end within the file's words, while just the delivered part has to lie in
  // this sector. A long record cut by a short array can therefore still be served here.
  if (NWG < 1 || ip + NWG > mrc) return false;
  if (std::min(NWG, LENREC) > n) return false;
  if (!at_head && W(E) != X) {
    // As a read from the pool leaves it: at the head of the file's chain.
    unlink_node(X);
    link_head(E, X);
  }
  hand_out(e, E, X, ip, n, words, NWG, i, A, REC, LENREC, NWR, IFLAG);
  // The checks made here hold for the next records of the walk while the
  // state counter stands, with the sector of the table word held by the pool.
  const int64_t T = int64_t{e.IPTAB} + i - 1;
  const int64_t table_sector = T - ((nwr & (nwr - 1)) == 0 ? (T & (nwr - 1)) : T % nwr);
  const int32_t XT = held_sector(E, table_sector);
  TrustedWalk& t = results_layer.walk;
  // Marks the kept walk as not valid while its fields are replaced. It stays so if the table's
  // sector is not in the pool or the name is too long to keep.
  t.data_state = 0;
  if (XT != 0 && IDGR.size() <= t.name.size()) {
    t.name_length = IDGR.size();
    std::copy(IDGR.begin(), IDGR.end(), t.name.begin());
    t.entry = &e;
    t.E = E;
    t.seq = static_cast<int32_t>(i);
    int32_t* area = dhs.fil.area.data();
    // Slot k's table word is word table_at + k of the table's sector.
    const int64_t table_at = int64_t{e.IPTAB} - 1 - table_sector;
    const int64_t table_limit = std::clamp<int64_t>(mrc - table_sector, 0, nwr);
    const int64_t next = table_at + i + 1;
    // The end is the first of the sector's valid end and the word after slot NWTAB. Taking at
    // least next turns the case of the last slot into an empty range instead of one that runs
    // backwards.
    const int64_t end = std::max(next, std::min(table_limit, table_at + int64_t{e.NWTAB} + 1));
    // A buffer's words begin 4 words after its node index in the arena, hence the offset used for
    // the table and the record alike.
    t.table_next = area + XT + 4 + next;
    t.table_end = area + XT + 4 + end;
    t.record_words = area + X + 4;
    // Address of the sector's first word, counted from 1 like the table's addresses, so A -
    // record_first is directly the offset in the sector.
    t.record_first = ip - w + 1;
    t.record_limit = std::clamp<int64_t>(mrc - (ip - w), 0, nwr);
    t.chain_head = area + E;
    t.record_stamp = &node_stamp(X);
    t.record_buffer = X;
    t.slot = in;
    t.file = file;
    t.iptab = e.IPTAB;
    t.nwtab = e.NWTAB;
    t.nrtab = e.NRTAB;
    t.table_buffer = XT;
    t.table_sector = table_sector;
    t.record_sector = ip - w;
    t.arena = area;
    t.count_bits = words[0];
    t.count_words = NWG;
    keep_for_deferred(t, LENREC);
    // Taken last, because hand_out has moved the counter by storing the walk position. An earlier
    // value would make the walk invalid at once.
    t.data_state = dhs.state;
  }
  return true;
}

// The general step to the next record: it takes the rest of a chain if one is under way, else
// walks the table to the next word above 0, and then reads the record there. The position lives in
// the directory entry, so successive calls go through the group.
void get_addressable(std::string_view routine, std::string_view IDGR, int32_t& NWR,
                     std::span<float> REC, int32_t LENREC, int32_t& IFLAG) {
  // The padded name is made only for the lines written: a walk asks for the
  // same group record after record.
  const int32_t iprsw = results_layer.dir.IPRSW;
  if (iprsw >= 4) layer_line("     " + std::string(routine) + ", IDGR: " + group_name(IDGR));
  int32_t IND = 0, NREF = 0, IREC = 0;
  IDGR73(IDGR, IND, NREF, IREC, IFLAG);
  const auto name = [&] { return group_name(IDGR); };
  if (IND == 0) {
    IFLAG = rf::PREDEFINED_ABSENT;
    if (iprsw >= 1) layer_line("     Pointer table does not exist. IDGR: " + name());
    return;
  }
  DirectoryEntry& e = entry_at(IND);
  const WalkPosition before = walk_position(e);
  // When the file itself reports an error the walk is put back to where it stood before the call,
  // so that a repeated call tries the same record and does not skip it.
  const auto refused = [&](int32_t flag) {
    IFLAG = flag;
    if (dhs.safe.IERR < 0) restore_walk_position(e, before);
  };
  IFLAG = 0;
  int64_t A = 0;
  // A chain under way goes on at the address kept in IPSEQ, without moving to another table slot.
  // Its records share the references of the first.
  if (IREC == 5 && e.IPSEQ > 0) A = e.IPSEQ;
  int64_t i = e.IDSEQ, j = e.IWPOS2, k = e.IWPOS3;
  if (A == 0) {
    // While the extents are unknown, a table of two or three references has no fixed slot for a
    // combination, so it cannot be walked until PTCL73 has completed it.
    if (NREF >= 2 && e.NWALL < 1) {
      IFLAG = rf::TABLE_TEMPORARY;
      if (iprsw >= 1) layer_line("     Pointer table is temporary and not completed." + name());
      return;
    }
    // Keeps an unset or odd order within what advance knows: 0 becomes 1, and 3 is accepted only
    // with three references.
    const int32_t order = std::clamp(e.IWALKT, 1, NREF == 3 ? 3 : 2);
    while (true) {
      if (!advance(NREF, order, e.NWALL, e.NWALL2, e.NWALL3, i, j, k, e.NWTAB)) {
        // Clearing the position makes the next call begin at the first record again. The caller
        // must stop at END_OF_GROUP, or it will go through the group a second time.
        e.IDSEQ = e.IWPOS2 = e.IWPOS3 = 0;
        e.IPSEQ = 0;
        IFLAG = rf::END_OF_GROUP;
        if (iprsw >= 1) layer_line("     End of data group type." + name());
        return;
      }
      e.IDSEQ = static_cast<int32_t>(i);
      e.IWPOS2 = static_cast<int32_t>(j);
      e.IWPOS3 = static_cast<int32_t>(k);
      const int64_t s = slot_index(e, NREF, i, j, k);
      int32_t word = 0;
      if (s < 0 || !read_table_word(e, e.IPTAB + s, word)) {
        refused(rf::ERR_READ_TABLE);
        layer_line("     Error reading pointer table.");
        layer_error_return(routine, IFLAG);
        return;
      }
      if (word > 0) {
        A = word;
        break;
      }
    }
  }
  if (IREC == 5) {
    int32_t link = 0;
    if (!read_link(e.IFTAB, static_cast<int32_t>(A), link)) {
      refused(rf::ERR_READ_QIN);
      layer_line("     Error reading addressable results file." + name());
      layer_error_return(routine, IFLAG);
      return;
    }
    // A link back to the record itself would hand it out without end.
    e.IPSEQ = link == A ? 0 : std::max(link, 0);
    IFLAG = e.IPSEQ > 0 ? rf::CHAIN_MORE : rf::CHAIN_LAST;
  }
  // Kept so that get_more_addressable can continue this very record; for a later record of a chain
  // the table word would lead back to the first.
  e.last_record = static_cast<int32_t>(A);
  const int32_t flag = read_record(routine, IDGR, e.IFTAB, A, REC, LENREC, NWR, i, j, k, NREF);
  // Only a failed read can put the position back. A destroyed record leaves the walk standing on
  // it, so the next call moves past it.
  if (flag == rf::ERR_READ_QIN) return refused(flag);
  // RECORD_CUT or an error replaces the chain flag set above. For a cut chained record IPSEQ still
  // holds the next address, so the chain is not lost.
  if (flag != 0) IFLAG = flag;
  if (flag < 0) return;
  if (iprsw >= 4) value_trace(IDGR, REC, NWR);
}

// Reads a record from its word IPT on, at references the caller names. It also moves the walk to
// these references, so a following get_addressable goes on from the record after them.
void get_more_addressable(std::string_view routine, std::string_view IDGR, int32_t& NWR,
                          std::span<const int32_t> IREF, int32_t NREF, int32_t IPT,
                          std::span<float> REC, int32_t LENREC, int32_t& IFLAG) {
  const std::string name = group_name(IDGR);
  const int32_t iprsw = results_layer.dir.IPRSW;
  if (iprsw >= 4)
    layer_line("     GREM73, IDGR: " + name +
               refs_text(ref_at(IREF, 0), ref_at(IREF, 1), ref_at(IREF, 2), NREF));
  int32_t IND = 0, nref = 0, IREC = 0, look = 0;
  IDGR73(name, IND, nref, IREC, look);
  if (IND == 0) {
    IFLAG = rf::PREDEFINED_ABSENT;
    if (iprsw >= 1) layer_line("     Pointer table does not exist, IDGR: " + name);
    return;
  }
  DirectoryEntry& e = entry_at(IND);
  const int64_t i = ref_at(IREF, 0), j = ref_at(IREF, 1), k = ref_at(IREF, 2);
  auto outside = [&]() {
    IFLAG = rf::OUTSIDE_TABLE;
    if (iprsw >= 1)
      layer_line("     Reference outside pointer table. IDGR: " + name + " NREF:" + I(NREF, 4) +
                 " IREF:" + refs_text(i, j, k, NREF));
  };
  if (NREF < 0 || NREF > 3) return outside();
  if (IPT < 1) {
    IFLAG = rf::POINTER_OUTSIDE;
    if (iprsw >= 1)
      layer_line("     Pointer is outside record size. " + name + I(i, 8) + I(IPT, 8));
    return;
  }
  if (NREF <= 1) {
    // With at most one reference the limit is the highest slot in use, while the branch below
    // tests the allocated extents. Slots within the extents but never filled are caught later by
    // their table word of 0.
    if (i < 1 || i > e.NWTAB || e.NWTAB == 0) return outside();
  } else {
    if (e.NWALL < 1) {
      IFLAG = rf::TABLE_TEMPORARY;
      if (iprsw >= 1) layer_line("     Pointer table is temporary and not completed." + name);
      return;
    }
    if (i < 1 || i > e.NWALL || j < 1 || j > e.NWALL2) return outside();
    if (NREF == 3 && (k < 1 || k > e.NWALL3)) return outside();
  }
  const int64_t s = slot_index(e, NREF, i, j, k);
  int32_t A = 0;
  if (s < 0) return outside();
  const WalkPosition before = walk_position(e);
  // A chained record is continued where the walk handed it out.
  const bool chained =
      IREC == 5 && e.last_record > 0 && i == e.IDSEQ && (NREF < 2 || j == e.IWPOS2);
  if (chained) {
    A = e.last_record;
  } else if (!read_table_word(e, e.IPTAB + s, A)) {
    IFLAG = rf::ERR_READ_TABLE;
    layer_line("     Error reading from pointer table. IDGR: " + name);
    layer_error_return(routine, IFLAG);
    return;
  }
  // The position is stored before the record is known to exist, so asking for an empty slot also
  // moves the walk there.
  e.IDSEQ = static_cast<int32_t>(i);
  if (NREF >= 2) e.IWPOS2 = static_cast<int32_t>(j);
  if (NREF >= 3) e.IWPOS3 = static_cast<int32_t>(k);
  if (A <= 0) {
    IFLAG = rf::NO_RECORD;
    if (iprsw >= 1)
      layer_line("     Record does not exist. IDGR: " + name + " NREF:" + I(NREF, 4) +
                 " IREF:" + refs_text(i, j, k, NREF));
    return;
  }
  float count = 0.0f;
  if (!read_record_words(e.IFTAB, A, 1, &count)) {
    IFLAG = rf::ERR_READ_QIN;
    // With an error standing in IERR the walk returns to its place before the call, undoing the
    // move made above.
    if (dhs.safe.IERR < 0) restore_walk_position(e, before);
    layer_line("     Error reading from results file. IDGR: " + name + I(IPT, 8) + I(LENREC, 8));
    layer_error_return(routine, IFLAG);
    return;
  }
  const int32_t NWG = nearest(count);
  if (NWG < 1 || A + int64_t{NWG} - 1 > file_words(e.IFTAB)) {
    NWR = NWG;
    IFLAG = rf::ERR_RECORD_DESTROYED;
    layer_line("     Record is empty or destroyed. IDGR:" + name);
    layer_line("     POINTER:" + I(A, 12) + " NWG:" + I(NWG, 8));
    layer_line("     NREF:" + I(NREF, 4) + " IREF:" + refs_text(i, j, k, NREF));
    layer_error_return(routine, IFLAG);
    return;
  }
  // The start lies past the end of the record. NWR returns the full length, which tells the caller
  // where the record ends.
  if (NWG < IPT) {
    NWR = NWG;
    IFLAG = rf::POINTER_OUTSIDE;
    if (iprsw >= 1)
      layer_line("     Pointer is outside record size. " + name + I(i, 8) + I(IPT, 8));
    return;
  }
  // The two look-up results about the kind of group say nothing about this read and are dropped;
  // other results pass through unless the record is cut.
  IFLAG = look == rf::PREDEFINED_ABSENT || look == rf::UNKNOWN_GROUP ? 0 : look;
  // Words from IPT to the end, both included: a record of 40 words read from word 11 has 30 left.
  // An array of 20 then gives NWR 20 and RECORD_CUT.
  const int32_t count_left = NWG - IPT + 1;
  NWR = count_left;
  if (count_left > LENREC) {
    IFLAG = rf::RECORD_CUT;
    NWR = LENREC;
  }
  if (!read_piece(name, e.IFTAB, A, NWG, IPT, NWR, REC.data())) {
    IFLAG = rf::ERR_READ_QIN;
    if (dhs.safe.IERR < 0) restore_walk_position(e, before);
    layer_line("     Error reading from results file. IDGR: " + name + I(IPT, 8) + I(LENREC, 8));
    layer_error_return(routine, IFLAG);
    return;
  }
  if (iprsw >= 4) value_trace(name, REC, NWR);
}

namespace {

// Space for a record of NW words on the output file (after `links` link
// words for a chained record): the address of its first word, 0 on failure.
int32_t record_space(const std::string& name, int32_t file, int32_t NW, int32_t links, int32_t P) {
  // Groups with P = 2 get their space directly from IAMD03, the others from the chunks that CHNK73
  // hands out. On a 0 the caller passes the failure to write_failure, which looks at IERR, so a
  // negative IERR is left standing.
  int32_t IP = 0, st = 0;
  if (P == 2) {
    int32_t f = file;
    IP = IAMD03(f, NW + links);
    // A positive IERR is not treated as a failure here. It is cleared so that it does not stay
    // behind for later calls.
    if (dhs.safe.IERR > 0) dhs.safe.IERR = 0;
    return dhs.safe.IERR < 0 || IP <= 0 ? 0 : IP + links;
  }
  CHNK73(name, 1, 0, file, IP, NW + links, st);
  if (st == rf::ERR_READ_ONLY) dhs.safe.IERR = -319;  // reported as the file's refusal below
  if (st != 0 || dhs.safe.IERR < 0 || IP <= 0) return 0;
  return IP + links;
}

// Turns a refusal by a read-only file into ERR_READ_ONLY and clears IERR; the text passed in is
// then not written. Any other cause writes that text and gives back the caller's flag with IERR
// left as it is.
int32_t write_failure(std::string_view what, int32_t flag) {
  SAFE& s = dhs.safe;
  if (s.IERR == -219 || s.IERR == -319) {
    layer_line("     Writing is not allowed on this file.");
    s.IERR = 0;
    return rf::ERR_READ_ONLY;
  }
  layer_line(what);
  return flag;
}

void put_error_return(std::string_view routine, int32_t flag, const std::string& name, int32_t NREF,
                      int64_t i, int64_t j, int64_t k) {
  // IERR is printed beside the flag, so this has to run before anything clears it. A read-only
  // refusal shows 0 there, because write_failure has already reset it.
  layer_line(" *** ERROR RETURN FROM " + std::string(routine) + ", ERROR FLAG =" + I(flag, 6) +
             I(dhs.safe.IERR, 6));
  if (results_layer.dir.IPRSW >= 0)
    layer_line("     Pointer table error. IDGR:" + name + I(NREF, 8) + refs_text(i, j, k, NREF));
}

}  // namespace

// Appends a record to a one-reference group whose table is still in memory, with space from the
// current chunk. False means that nothing has been stored and put_addressable must do the work.
// True means the call is finished, which includes failures reported through IFLAG.
bool put_addressable_in_place(std::string_view routine, bool twin, std::string_view IDGR,
                              int32_t NWG, std::span<const float> REC, int32_t& NREC,
                              int32_t& IFLAG) {
  DGRDIR& d = results_layer.dir;
  const ResultSlots& slots = results_layer.slots;
  const SAFE& s = dhs.safe;
  if (d.IPRSW > 3 || s.IERR != 0 || s.IPSWCD > 0) return false;
  const int32_t out = slots.ISLOUT;
  if (out < 1 || out > max_slots) return false;
  const std::string& form = slots.RFFORM[static_cast<size_t>(out)];
  if (form.size() != 6 || std::memcmp(form.data(), "VETRAK", 6) != 0) return false;
  // The group of the last look-up on the output file, else the look-up
  // itself, whose answer the general steps take; its table in memory.
  const int32_t file = slots.NUMSL[static_cast<size_t>(out)];
  int32_t b = d.ILSTOU;
  if (b < 1 || b > max_groups || !holds_group(b, file, IDGR)) {
    int32_t IND = 0, nref = 0, irec = 0, look = 0;
    IDGO73(IDGR, IND, nref, irec, look);
    if (IND <= 0) return false;
    b = entry_of_index(IND);
  }
  DirectoryEntry& e = d.entry[static_cast<size_t>(b)];
  if (e.IFTAB != file) return false;
  const int32_t NREF = e.NRTAB % 10, IREC = (e.NRTAB % 100) / 10;
  // NWALL -1 with IATAB set means a table in memory with unknown extents. Chained records need
  // link words, and groups with P of 2 or more do not take their space from the chunk used here.
  if (NREF != 1 || IREC == 5 || e.NWALL != -1 || e.IATAB < 1 || e.NRTAB / 100 >= 2) return false;
  // Words that may really be read from REC. word() gives 0 beyond them, so a short array yields a
  // zero reference, which is refused, and no read outside the array.
  const int32_t given =
      static_cast<int32_t>(std::min<int64_t>(std::max(NWG, 0), static_cast<int64_t>(REC.size())));
  auto word = [&](int32_t n) { return n <= given ? REC[static_cast<size_t>(n - 1)] : 0.0f; };
  if (twin && word(1) < 0.0f) return false;
  // The space reserved is the larger of the count word and NWG. A record may thus be put in part
  // now and filled later by put_more_addressable.
  const int32_t whole = std::max(nearest(word(1)), NWG);
  // The next reference of the table, its slot the next word of the array.
  const int32_t i = nearest(IREC == 3 ? word(3) : word(2));
  const int64_t S = int64_t{e.IPTAB} + i;
  // Only the slot right after the last one is accepted: with NWTAB at 7 that is reference 8. There
  // is then no gap to clear and no earlier record to look for.
  if (whole < 1 || i < 1 || int64_t{i} != int64_t{e.NWTAB} + 1 || S < 1 || S > INT32_MAX)
    return false;
  // The record's words from the group's current chunk of the file.
  ChunkPool& c = dhs.chunks;
  if (c.file != file || file < 1 || file > dhs.fil.NMDF || W(entry_of(file) + pkt::KMAX) == 0)
    return false;
  // The record must fit in what is left of the current chunk and be smaller than a whole chunk.
  // Otherwise a new piece is needed, which the general way gets through CHNK73.
  if (c.NCH < 1 || whole >= c.CS || c.LEFT[0] < whole || c.START[0] < 1) return false;
  // From here on the table and the chunk are changed, so each later exit returns true. Falling
  // back to the general way would put the record twice.
  e.NWTAB = i;
  e.IDSEQ = i;
  e.IPSEQ = static_cast<int32_t>(S);
  // Space is taken from the front of the chunk. START 5001, LEFT 300 and a record of 40 words give
  // A = 5001 and leave START 5041, LEFT 260.
  const int32_t A = c.START[0];
  c.START[0] += whole;
  c.LEFT[0] -= whole;
  int32_t ip = static_cast<int32_t>(S);
  // The direct store serves a table word in the storage's head block; for other words it returns
  // false and NCDW01 does the write.
  if (!cd_word_to_head_block(e.IATAB, ip, A)) NCDW01(e.IATAB, ip, 1, &A);
  auto refuse = [&](std::string_view what, int32_t flag) {
    IFLAG = write_failure(what, flag);
    put_error_return(routine, IFLAG, group_name(IDGR), NREF, i, 0, 0);
  };
  if (s.IERR < 0) {
    refuse("     Error writing to pointer table.", rf::ERR_WRITE_TABLE);
    return true;
  }
  // On entry NREC is the caller's limit, on return the words written. A cut affects what is
  // written, not the space, which stays at whole words.
  int32_t N = std::min(given, NREC);
  if (NREC < given) IFLAG = rf::RECORD_CUT;
  N = std::max(N, 0);
  // The words straight into a sector of the file's last transfers, as
  // write_record_words puts them there; the general transfer otherwise.
  const int32_t E = entry_of(file);
  const int32_t nwr = dhs.fil.NWR;
  const int64_t at = int64_t{A} - 1;
  const int64_t w =
      nwr >= 1 && (nwr & (nwr - 1)) == 0 ? (at & (nwr - 1)) : (nwr >= 1 ? at % nwr : 0);
  // The direct copy needs the words to lie in one sector, within the file's existing sectors, with
  // no pending state, lazy mode or switch against it. Any failed condition gives 0 and so the
  // general transfer.
  const int32_t X = nwr >= 1 && N >= 1 && s.IERR >= 0 && s.IPSWMD <= 0 && !dhs.buf.LASY &&
                            W(E + pkt::SECTOR) > 0 && W(E + pkt::KMAX) > 0 &&
                            at + N <= W(E + pkt::KMAX) && W(E + pkt::PENDING) == 0 && w + N <= nwr
                        ? recent_buffer(E, at - w)
                        : 0;
  if (X != 0) {
    // Drops words read ahead before the sector changes, so that a later read does not get the old
    // contents.
    forget_read_ahead();
    DHSBUF& buf = dhs.buf;
    buf.OP = 1;
    buf.INDX = E;
    node_owner(X) = E;
    stamp(X);
    const int64_t end = at + N;
    // The file's last word moves up when the record ends beyond it, and never down; readers test
    // addresses against this value.
    if (end > W(E + pkt::MRC)) W(E + pkt::MRC) = static_cast<int32_t>(end);
    buf.N = N;
    buf.IP = static_cast<int32_t>(end);
    buf.direction = 2;
    copy_words(node_data(X) + w, REC.data(), N);
  } else if (!write_record_words(file, A, N, REC.data())) {
    refuse("     Error writing to addressable results file.", rf::ERR_WRITE_QIN);
    return true;
  }
  NREC = N;
  return true;
}

// Puts one record: the table is found or created, the references in the record's own words choose
// the slot, and a table that is too small is grown. Then space is taken, its address goes into the
// slot, and the words are written last.
void put_addressable(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
                     std::span<const float> REC, int32_t& NREC, int32_t& IFLAG) {
  const std::string name = group_name(IDGR);
  const int32_t iprsw = results_layer.dir.IPRSW;
  const int32_t given =
      static_cast<int32_t>(std::min<int64_t>(std::max(NWG, 0), static_cast<int64_t>(REC.size())));
  auto word = [&](int32_t n) {
    return n >= 1 && n <= given ? REC[static_cast<size_t>(n - 1)] : 0.0f;
  };
  const int32_t whole = std::max(nearest(word(1)), NWG);  // the record's space [words]
  int32_t IND = 0, NREF = 0, IREC = 0, look = 0;
  IDGO73(IDGR, IND, NREF, IREC, look);
  if (look == rf::UNKNOWN_GROUP) NREF = 1;
  if (look == rf::PREDEFINED_ABSENT || look == rf::UNKNOWN_GROUP) {
    const int32_t code = (IREC == 0 || IREC == 1) ? 10 * IREC + NREF
                         : IREC == 4              ? 40 + NREF
                                                  : 10 * IREC + NREF;
    // An extent below 1 means unknown, so the new table is one under construction, which can take
    // references of any size until it is completed.
    const std::array<int32_t, 3> unknown{-1, 0, 0};
    int32_t flag = 0;
    PTAB73(name, unknown, code, flag);
    if (flag < 0) {
      IFLAG = flag;
      put_error_return(routine, flag, name, NREF, 0, 0, 0);
      return;
    }
    // The look-up is repeated because PTAB73 has just made the entry; IND, NREF and IREC from the
    // first one do not describe it.
    IDGO73(name, IND, NREF, IREC, look);
    if (dhs.safe.IERR < 0 || IND == 0) {
      IFLAG = IND == 0 ? rf::ERR_CREATE_TABLE : rf::ERR_WRITE_TABLE;
      put_error_return(routine, IFLAG, name, NREF, 0, 0, 0);
      return;
    }
  }
  DirectoryEntry& e = entry_at(IND);
  // A negative count word in a twin call means there is nothing to put. IFLAG and NREC stay as the
  // caller set them.
  if (twin && word(1) < 0.0f && NREF >= 1) return;
  int64_t i = 0, j = 0, k = 0;
  auto refuse = [&](int32_t flag) {
    IFLAG = flag;
    if (flag == rf::ERR_REFERENCE_ZERO)
      layer_line("     Reference is zero or negative. IDGR:" + name + "  NREF:" + I(NREF, 4) +
                 "  IREF:" + refs_text(i, j, k, NREF));
    if (flag == rf::ERR_CORRUPTED) report_corrupted(name, e);
    put_error_return(routine, flag, name, NREF, i, j, k);
  };
  if (NREF < 0 || NREF > 3 || e.NWALL < -1) return refuse(rf::ERR_CORRUPTED);
  // Asks PTAB73 for larger extents under the group's existing code. On success IFLAG becomes
  // OUTSIDE_TABLE, which here just reports the extension, and the put goes on. Slot addresses must
  // be worked out after this call, as the table may have moved.
  auto grow = [&](int32_t e1, int32_t e2, int32_t e3) {
    const std::array<int32_t, 3> ext{e1, e2, e3};
    int32_t flag = 0;
    PTAB73(name, std::span<const int32_t>(ext.data(), static_cast<size_t>(std::max(NREF, 1))),
           e.NRTAB, flag);
    if (flag < 0 || dhs.safe.IERR < 0) {
      IFLAG = flag < 0 ? flag : rf::ERR_WRITE_TABLE;
      put_error_return(routine, IFLAG, name, NREF, i, j, k);
      return false;
    }
    IFLAG = rf::OUTSIDE_TABLE;
    if (iprsw > 0) layer_line("     Pointer table extended. " + name + I(NREF, 8));
    return true;
  };
  // The header on the file has to follow the highest references in use. It is rewritten only when
  // one of them rises, and not for a table under construction, whose NWALL is -1.
  auto raise_header = [&](bool raise) {
    if (!raise || e.NWALL < 0) return true;
    int32_t flag = 0;
    PHED73(name, IND, NREF, flag);
    if (flag < 0) {
      IFLAG = flag;
      put_error_return(routine, flag, name, NREF, i, j, k);
      return false;
    }
    return true;
  };
  int64_t S = 0;
  bool memory_list = false;
  bool fresh_slot = false;
  bool zero_owed = false;  // the fresh slot's 0 is still to be written
  // A failure before the record's address is written leaves the fresh slot
  // 0, as if it had been cleared with the words before it.
  auto pay_zero = [&] {
    if (!zero_owed) return;
    zero_owed = false;
    SAFE& sf = dhs.safe;
    // The error that led here is set aside so that the 0 can be written, and put back afterwards
    // for the message and the flag. An error from this write itself takes precedence.
    const int32_t standing = sf.IERR;
    sf.IERR = 0;
    int32_t ip = static_cast<int32_t>(S);
    CDAC01(e.IATAB, ip, 1, 0);
    if (sf.IERR == 0) sf.IERR = standing;
  };
  if (NREF == 0) {
    if (iprsw > 1) layer_line("     PRES73, IDGR: " + name);
    // Without references the records are numbered as they come, each one after the highest so far.
    i = int64_t{e.NWTAB} + 1;
    if (e.NWALL == 0) return refuse(rf::ERR_CORRUPTED);
    if (i > INT32_MAX - 1) return refuse(rf::ERR_MAX_REFERENCE);
    // The table at least doubles, up to max_table_size: with NWALL 100, record 101 asks for 200.
    // Growing one slot at a time would call PTAB73 for every further record.
    if (e.NWALL >= 1 && e.NWALL < i &&
        !grow(static_cast<int32_t>(
                  std::min<int64_t>(std::max<int64_t>(i, 2 * int64_t{e.NWALL}), max_table_size)),
              0, 0))
      return;
    const bool raise = e.NWTAB < i;
    e.NWTAB = std::max<int32_t>(e.NWTAB, static_cast<int32_t>(i));
    e.IDSEQ = static_cast<int32_t>(i);
    if (!raise_header(raise)) return;
    S = e.IPTAB + i;
  } else if (NREF == 1) {
    // Groups with IREC 3 carry the reference in word 3, the others in word 2. It is a
    // floating-point number and is rounded.
    i = nearest(IREC == 3 ? word(3) : word(2));
    if (iprsw > 3) layer_line("     PRES73, IDGR: " + name + I(i, 8));
    if (i < 1) return refuse(rf::ERR_REFERENCE_ZERO);
    S = e.IPTAB + i;
    if (e.NWALL == -1) {
      if (i > e.NWTAB) {
        // The words up to the slot are cleared; the slot's own 0 is left to
        // the record's address that follows at once (or to a failure on the
        // way, below), unless the CD-storage is traced.
        const bool defer = dhs.safe.IPSWCD <= 0 && dhs.safe.IERR == 0 && whole >= 1;
        // With NWTAB 4 and reference 7, slots 5 to 7 are new. If the last 0 is deferred, n is 2
        // and slots 5 and 6 are cleared, while slot 7 gets its address directly.
        const int32_t n = static_cast<int32_t>(i - e.NWTAB) - (defer ? 1 : 0);
        int32_t ip = static_cast<int32_t>(e.IPTAB + e.NWTAB + 1);
        if (n > 0) CDAC01(e.IATAB, ip, n, 0);
        fresh_slot = dhs.safe.IERR >= 0;  // its table word is 0
        zero_owed = defer && fresh_slot;
      }
    } else {
      // An explicit reference grows the table to just that reference, unlike the doubling used for
      // numbered records.
      if (e.NWALL < i && !grow(static_cast<int32_t>(i), 0, 0)) return;
      const bool raise = e.NWTAB < i;
      e.NWTAB = std::max<int32_t>(e.NWTAB, static_cast<int32_t>(i));
      if (!raise_header(raise)) return;
      // Worked out again because PTAB73 may have changed IPTAB.
      S = e.IPTAB + i;
    }
    e.NWTAB = std::max<int32_t>(e.NWTAB, static_cast<int32_t>(i));
    e.IDSEQ = static_cast<int32_t>(i);
  } else {
    i = nearest(word(2));
    // Chained records with two references keep the second one in word 6; the others have it in
    // word 3.
    j = nearest(IREC == 5 && NREF == 2 ? word(6) : word(3));
    k = NREF == 3 ? nearest(word(4)) : 0;
    if (iprsw > 3) layer_line("     PRES73, IDGR: " + name + refs_text(i, j, k, NREF));
    if (i < 1 || j < 1 || (NREF == 3 && k < 1)) return refuse(rf::ERR_REFERENCE_ZERO);
    if (e.NWALL == -1) {
      // While the extents are unknown, a combination of references has no slot of its own. The
      // addresses are listed in order of arrival, with IDSEQ counting them, and the highest
      // references are noted for the extents needed when the table is completed.
      memory_list = true;
      S = e.IPTAB + 1 + e.IDSEQ;
      e.IDSEQ = e.IDSEQ + 1;
      e.NWTAB = std::max<int32_t>(e.NWTAB, static_cast<int32_t>(i));
      e.NWTAB2 = std::max<int32_t>(e.NWTAB2, static_cast<int32_t>(j));
      if (NREF == 3) e.NWTAB3 = std::max<int32_t>(e.NWTAB3, static_cast<int32_t>(k));
    } else {
      if ((i > e.NWALL || j > e.NWALL2 || (NREF == 3 && k > e.NWALL3)) &&
          !grow(static_cast<int32_t>(std::max<int64_t>(e.NWALL, i)),
                static_cast<int32_t>(std::max<int64_t>(e.NWALL2, j)),
                static_cast<int32_t>(std::max<int64_t>(e.NWALL3, k))))
        return;
      // Compared before the maxima are updated, since afterwards the references could no longer
      // exceed them and the header would not be rewritten.
      const bool raise = i > e.NWTAB || j > e.NWTAB2 || (NREF == 3 && k > e.NWTAB3);
      e.NWTAB = std::max<int32_t>(e.NWTAB, static_cast<int32_t>(i));
      e.NWTAB2 = std::max<int32_t>(e.NWTAB2, static_cast<int32_t>(j));
      if (NREF == 3) e.NWTAB3 = std::max<int32_t>(e.NWTAB3, static_cast<int32_t>(k));
      if (!raise_header(raise)) return;
      S = e.IPTAB + slot_index(e, NREF, i, j, k);
      e.IDSEQ = static_cast<int32_t>(i);
      e.IWPOS2 = static_cast<int32_t>(j);
      e.IWPOS3 = static_cast<int32_t>(k);
    }
  }
  int32_t tw = 0;
  const bool under_construction = e.NWALL == -1;
  if (under_construction) {
    e.IPSEQ = static_cast<int32_t>(S);
    // Only an older slot of a one-reference table can already hold something. Slots just added and
    // entries of the arrival list are new, so tw stays 0 without a read.
    if (NREF == 1 && i <= e.NWTAB && !memory_list && !fresh_slot) {
      if (!read_table_word(e, S, tw))
        return refuse(write_failure("     Error reading from pointer table.", rf::ERR_READ_TABLE));
    }
  } else if (!read_table_word(e, S, tw)) {
    return refuse(write_failure("     Error reading from pointer table.", rf::ERR_READ_TABLE));
  }
  const int32_t P = std::max(1, e.NRTAB / 100);
  const int32_t W = whole;
  // No deferred 0 is owed at this exit, because deferring requires whole to be at least 1.
  if (W < 1) return refuse(rf::ERR_RECORD_DESTROYED);
  int32_t A = 0;
  if (IREC == 5) {
    // The slot already leads to a chain, so the new record goes to its end. An arrival list has no
    // slot to share, and its records start chains of their own.
    if (tw > 0 && (!under_construction || NREF == 1)) {
      int32_t last = tw, link = 0;
      for (int64_t steps = 0;; ++steps) {
        if (!read_link(e.IFTAB, last, link))
          return refuse(
              write_failure("     Error reading from pointer table.", rf::ERR_READ_TABLE));
        if (link <= 0) break;
        // A record linked to itself or an unreasonably long chain would keep this loop running, so
        // both are refused as an error.
        if (link == last || steps > 100000000) return refuse(rf::ERR_HEADER);
        last = link;
      }
      A = record_space(name, e.IFTAB, W, link_words, P);
      if (A == 0)
        return refuse(
            write_failure("     Error in allocation of result file record.", rf::ERR_ALLOC_RECORD));
      const int32_t zero = 0;
      // The former last record is linked to the new one, whose own link is set to 0 as the end of
      // the chain. The table word keeps pointing to the first record.
      if (!write_words(e.IFTAB, last - link_words, 1, &A) ||
          !write_words(e.IFTAB, A - link_words, 1, &zero))
        return refuse(write_failure("     Error writing to pointer table.", rf::ERR_WRITE_TABLE));
      e.IPSEQ = last - link_words;
    } else if (tw < 0 && NREF == 1) {
      IFLAG = rf::RECORD_EXISTS;
      return;
    } else {
      A = record_space(name, e.IFTAB, W, link_words, P);
      if (A == 0) {
        pay_zero();
        return refuse(
            write_failure("     Error in allocation of result file record.", rf::ERR_ALLOC_RECORD));
      }
      const int32_t zero = 0;
      // The first record of a chain is entered in the table, and its link of 0 marks it as the
      // last one so far.
      if (!write_table_word(e, S, A) || !write_words(e.IFTAB, A - link_words, 1, &zero))
        return refuse(write_failure("     Error writing to pointer table.", rf::ERR_WRITE_TABLE));
    }
  } else {
    // An existing record is never overwritten by a put. The caller gets RECORD_EXISTS and can
    // change the record with put_more_addressable.
    if (tw > 0) {
      IFLAG = rf::RECORD_EXISTS;
      if (iprsw >= 0) {
        layer_line("     Record is already established. IDGR:" + name + I(NREF, 8) +
                   refs_text(i, j, k, NREF));
        layer_line(std::string(20, ' ') + I(IND, 16) + I(e.IATAB, 16) + I(e.IFTAB, 16) + I(S, 16) +
                   I(tw, 16));
      }
      return;
    }
    if (tw < 0) return refuse(rf::ERR_CORRUPTED);
    A = record_space(name, e.IFTAB, W, 0, P);
    // Without an address to store, the new slot would keep whatever the storage held. The owed 0
    // is written first, so that later calls see an empty slot.
    if (A == 0) {
      pay_zero();
      return refuse(
          write_failure("     Error in allocation of result file record.", rf::ERR_ALLOC_RECORD));
    }
    // This write also settles a deferred 0, since the address takes its place in the slot.
    if (!write_table_word(e, S, A))
      return refuse(write_failure("     Error writing to pointer table.", rf::ERR_WRITE_TABLE));
  }
  int32_t N = std::min(given, NREC);
  if (NREC < given) IFLAG = rf::RECORD_CUT;
  N = std::max(N, 0);
  // The slot already holds the address at this point. If this write fails the slot stays filled,
  // and another put to the same references finds the record established.
  if (!write_record_words(e.IFTAB, A, N, REC.data()))
    return refuse(
        write_failure("     Error writing to addressable results file.", rf::ERR_WRITE_QIN));
  NREC = N;
}

// Writes words into a record from its word IPREC on. If NWG exceeds the present length, the record
// moves to new space: the slot is changed, the old words are copied and the old sectors released.
// A slot with 0 counts as a record of length 0 and gets space the same way.
void put_more_addressable(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
                          std::span<const int32_t> IREF, int32_t NREF, int32_t IPREC,
                          std::span<const float> REC, int32_t& NREC, int32_t& IFLAG) {
  const std::string name = group_name(IDGR);
  const int32_t iprsw = results_layer.dir.IPRSW;
  int32_t IND = 0, nref = 0, IREC = 0, look = 0;
  IDGO73(name, IND, nref, IREC, look);
  if (IND == 0) {
    IFLAG = rf::PREDEFINED_ABSENT;
    layer_line("     Pointer table does not exist, IDGR:" + name);
    return;
  }
  DirectoryEntry& e = entry_at(IND);
  int64_t i = ref_at(IREF, 0), j = ref_at(IREF, 1), k = ref_at(IREF, 2);
  auto error = [&](int32_t flag) {
    IFLAG = flag;
    layer_error_return(routine, flag);
  };
  auto outside = [&]() {
    IFLAG = rf::OUTSIDE_TABLE;
    if (iprsw > 0)
      layer_line("     Reference outside pointer table. IDGR:" + name + " NIREF:" + I(NREF, 4) +
                 " IREF:" + refs_text(i, j, k, NREF));
  };
  if (NREF < 0 || NREF > 3 || e.NWALL < -1) {
    report_corrupted(name, e);
    return error(rf::ERR_CORRUPTED);
  }
  if (IPREC < 1) {
    IFLAG = rf::POINTER_OUTSIDE;
    return;
  }
  int64_t S = 0;
  if (e.NWALL >= 1) {
    if (NREF <= 1) {
      if (e.NWTAB == 0) return outside();
      // In a group without references, 0 stands for the record last put or read. Other values
      // below 1 are refused.
      if (NREF == 0 && i == 0) {
        i = e.IDSEQ;
      } else if (i < 1) {
        if (twin) return outside();
        layer_line("     Reference is zero or negative. IDGR:" + name + "  NREF:" + I(NREF, 4) +
                   "  IREF:" + refs_text(i, j, k, NREF));
        return error(rf::ERR_REFERENCE_ZERO);
      }
      if (i > e.NWTAB) return outside();
      S = e.IPTAB + i;
      e.IDSEQ = static_cast<int32_t>(i);
    } else {
      if (i < 1 || j < 1 || (NREF == 3 && k < 1)) {
        if (twin) return outside();
        layer_line("     Reference is zero or negative. IDGR:" + name + "  NREF:" + I(NREF, 4) +
                   "  IREF:" + refs_text(i, j, k, NREF));
        return error(rf::ERR_REFERENCE_ZERO);
      }
      // A table of two references is grown to take the new pair, except in a twin call. Three
      // references outside the extents are refused by the test further down.
      if (NREF == 2 && (i > e.NWALL || j > e.NWALL2)) {
        if (twin) return outside();
        const std::array<int32_t, 3> ext{static_cast<int32_t>(std::max<int64_t>(e.NWALL, i)),
                                         static_cast<int32_t>(std::max<int64_t>(e.NWALL2, j)), 0};
        int32_t flag = 0;
        PTAB73(name, std::span<const int32_t>(ext.data(), 2), e.NRTAB, flag);
        if (flag < 0) return error(flag);
        IFLAG = rf::OUTSIDE_TABLE;
        if (iprsw > 0)
          layer_line("     Reference outside pointer table. IDGR:" + name + " NIREF:" + I(NREF, 4));
      }
      if (NREF == 3 && (i > e.NWALL || j > e.NWALL2 || k > e.NWALL3)) return outside();
      // Raises the highest references in use and rewrites the header, so that the table on the
      // file and the directory entry agree about them.
      if (i > e.NWTAB || j > e.NWTAB2 || (NREF == 3 && k > e.NWTAB3)) {
        e.NWTAB = std::max<int32_t>(e.NWTAB, static_cast<int32_t>(i));
        e.NWTAB2 = std::max<int32_t>(e.NWTAB2, static_cast<int32_t>(j));
        if (NREF == 3) e.NWTAB3 = std::max<int32_t>(e.NWTAB3, static_cast<int32_t>(k));
        int32_t flag = 0;
        PHED73(name, IND, NREF, flag);
        if (flag < 0) return error(flag);
      }
      S = e.IPTAB + slot_index(e, NREF, i, j, k);
      e.IDSEQ = static_cast<int32_t>(i);
      e.IWPOS2 = static_cast<int32_t>(j);
      e.IWPOS3 = static_cast<int32_t>(k);
    }
  } else if (e.NWALL == -1) {
    if (NREF == 1) {
      if (i < 1 || i > e.NWTAB) return outside();
      S = e.IPTAB + i;
    } else if (NREF == 0) {
      // IDSEQ is the slot of the current record, so a group without references continues the
      // record last handled.
      S = e.IPTAB + e.IDSEQ;
    } else {
      // The arrival list cannot be searched by references. put_addressable left the slot of its
      // last record in IPSEQ, and that record is the one continued, whatever references are
      // passed.
      S = e.IPSEQ;
    }
  } else {
    return outside();
  }
  int32_t tw = 0;
  if (!read_table_word(e, S, tw)) {
    layer_line("     Error reading from pointer table.");
    return error(rf::ERR_READ_TABLE);
  }
  if (tw < 0) {
    IFLAG = rf::NO_RECORD;
    if (iprsw > 0)
      layer_line("     Record does not exist. IDGR:" + name + " NIREF:" + I(NREF, 4) +
                 " IREF:" + refs_text(i, j, k, NREF));
    return;
  }
  int32_t L = 0;
  // A table word of 0 leaves L at 0, so the extension below makes a new record for the slot.
  if (tw > 0) {
    float count = 0.0f;
    if (!read_record_words(e.IFTAB, tw, 1, &count)) {
      layer_line("     Error reading from results file.");
      return error(rf::ERR_READ_QIN);
    }
    L = nearest(count);
  }
  const int32_t P = std::max(1, e.NRTAB / 100);
  if (L < NWG) {
    // A chained record has its link in the word before it, and the space asked for below has no
    // such word. Moving the record would break the chain.
    if (IREC == 5) {
      layer_line("     Data group type 5. IDGR: " + name + " cannot be extended by PREM73");
      layer_line(std::string(24, ' ') + "NWR: " + I(L, 8) + " NWG: " + I(NWG, 8));
      return error(rf::ERR_TYPE5_GROW);
    }
    const int32_t A = record_space(name, e.IFTAB, NWG, 0, P);
    if (A == 0) {
      layer_line("     Error in allocation of result file record.");
      return error(write_failure("", rf::ERR_ALLOC_RECORD));
    }
    // The slot gets the new address while tw keeps the old one, which is still needed as the
    // source of the copy.
    if (!write_table_word(e, S, A)) {
      layer_line("     Error writing to pointer table.");
      return error(write_failure("", rf::ERR_WRITE_TABLE));
    }
    // The new count word is NWG, so the old words are copied from word 2 on, 300 at a time. For L
    // = 700 the pieces start at 2, 302 and 602, the last with 99 words. Words after L are not
    // filled here.
    if (tw > 0 && L >= 1) {
      const float count = static_cast<float>(NWG);
      if (!write_record_words(e.IFTAB, A, 1, &count)) return error(rf::ERR_WRITE_QIN);
      std::array<int32_t, 300> buf{};
      for (int32_t at = 2; at <= L; at += 300) {
        const int32_t n = std::min(300, L - at + 1);
        if (!read_words(e.IFTAB, int64_t{tw} + at - 1, n, buf.data()))
          return error(rf::ERR_READ_QIN);
        if (!write_words(e.IFTAB, int64_t{A} + at - 1, n, buf.data()))
          return error(rf::ERR_WRITE_QIN);
      }
      // The old space is given up after the copy is complete; earlier, it could be reused while
      // still being read.
      release_whole_sectors(P == 2 ? 1 : 0, e.IFTAB, tw, L);
      if (dhs.safe.IERR > 0) dhs.safe.IERR = 0;
    }
    // From here on the record is the one in the new space, and the limits below apply to its new
    // length.
    tw = A;
    L = NWG;
  }
  if (L < IPREC) {
    IFLAG = rf::POINTER_OUTSIDE;
    if (iprsw > 0) {
      layer_line("     Pointer is outside record size. IDGR:" + name + " NIREF:" + I(NREF, 4) +
                 " IREF:" + refs_text(i, j, k, NREF));
      layer_line(std::string(36, ' ') + " IPREC:" + I(IPREC, 8) + " NREC:" + I(NREC, 8) +
                 " NWR: " + I(L, 8));
    }
    return;
  }
  // Words from IPREC to the end of the record: a length of 50 and IPREC 21 give 30. If the caller
  // supplies 12, then 12 are written and RECORD_CUT is set; with more than 30, the surplus is left
  // out without a flag.
  int32_t N = L - IPREC + 1;
  const int32_t given =
      static_cast<int32_t>(std::min<int64_t>(NREC, static_cast<int64_t>(REC.size())));
  if (given < N) {
    IFLAG = rf::RECORD_CUT;
    N = std::max(given, 0);
  }
  if (!write_record_words(e.IFTAB, int64_t{tw} + IPREC - 1, N, REC.data())) {
    layer_line("     Error writing to addressable results file.");
    return error(write_failure("", rf::ERR_WRITE_QIN));
  }
  NREC = N;
}

}  // namespace tavik::support

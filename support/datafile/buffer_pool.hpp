#pragma once
// The buffer pool: sector buffers in the arena, a free list, one chain per
// file (most recently used first), a prime-sized hashing table keyed by
// (file entry, sector address), replacement of the least recently used
// buffer, direct transfers for long aligned runs and the optional
// write-behind. A started write completes at once (there are no
// asynchronous transfers in this system); the pending-write bookkeeping is
// kept so that a written-behind buffer is marked clean when it is next met.
//
// Invariant kept by every routine: each buffer lies in exactly one list (the
// free list or one file's chain), or is its file's one pending write.

#include <cstdint>
#include <string>
#include <string_view>

#include "support/datafile/dhs_state.hpp"

namespace tavik::support {

// BUOP01: lays out the hashing table and the buffers in the words left after
// the packets (IERR := -5 when fewer than 3 buffers fit). The first call of
// the run decides the extended buffer area (GETMSZ "DHSBUF  ", LENEXT).
void BUOP01();

// IBTS02: the buffer holding 0-based address IP of file E. Returns X > 0
// (NW := 0), -X when the first buffered sector further in [IP, IP + NW) is
// in X (NW := its distance from IP), 0 when nothing in the range is
// buffered, or a negative status when finishing a pending write failed.
int32_t IBTS02(int32_t E, int64_t IP, int32_t unused, int64_t& NW);
// IBGT02: a buffer for sector LAD of file E (X0 > 0 names it), linked at the
// head of E's chain with address, owner and stamp cleared; the caller sets
// them and the table entry. Returns the buffer or a negative status.
int32_t IBGT02(int32_t E, int32_t LAD, int32_t X0, int32_t unused);
// HCHK02: checks the hashing table, every chain and that every buffer lies
// in one list; writes a line for each fault found.
void HCHK02();
// The faults HCHK02 would report, as text (empty when the pool is sound).
std::string pool_faults();

// Transfer counters of a unit entry: IWAT00 returns the words counted on U2
// (0 when not counting) and restarts its count; ICHK00 stops counting.
int32_t IWAT00(int32_t U, int32_t U2);
int32_t ICHK00(int32_t U);
// Trace line and statistics of the current transfer state.
void IBTRAC(std::string_view L);

// IBRD02 / IBWT02: N words between A and buffered file E from the 1-based
// address IP (advanced past them). Result N, or a negative status
// with lines on IW: read -20 beyond MRC + 1, -1 a direct read
// failed, -3 a sector read failed, -6 no buffer, -7 file cannot grow;
// write -9 negative MRC, -2 a fill write failed, -4 the fill did not reach
// the sector, -255 a damaged table, -1 a direct write failed, -6, -7.
int32_t IBRD02(int32_t E, int32_t N, int32_t* A, int64_t& IP);
int32_t IBWT02(int32_t E, int32_t N, const int32_t* A, int64_t& IP);
// The words of buffered file E from the 0-based address IP in place, when
// their sector is one the pool already holds: N, the most words wanted,
// becomes the words in place (up to the sector's end); the buffer is
// stamped and put at the head of E's chain and the trace state set as
// IBRD02 would. nullptr when a transfer is needed (the sector not held, a
// pending write, the write-behind on). The words stay valid until the next
// pool operation.
const int32_t* pooled_words(int32_t E, int64_t IP, int32_t& N);

// The place of N words of buffered file E from the 0-based address IP, when
// they lie in one sector the pool already holds: the buffer is marked
// modified, stamped and put at the head of E's chain, the high-water mark
// raised and the trace state set as IBWT02 would; the caller puts the N
// words there before the next pool operation. nullptr when a transfer is
// needed (as pooled_words, or the words pass the sector's end).
int32_t* pooled_words_to_write(int32_t E, int64_t IP, int32_t N);

// Finishes file F's pending write (marks the buffer clean and puts it back
// in its chain); 0 or a negative status.
int32_t finish_pending_write(int32_t F);
// Writes back every modified buffer of file E's chain and marks it clean;
// true when all writes moved NWR words.
bool write_back_chain(int32_t E, int32_t& status);
// Moves every buffer of E's chain to the free list (written back first when
// modified) and removes it from the table; 0 or an error code (-2 write,
// -255 table, -204 chain in a loop).
int32_t release_chain(int32_t E, int32_t& status);

// Memory blocks and report (the extended buffer area is more arena words).
int32_t MEMALC(int64_t bytes, int64_t& distance);
void MEMFRE(int64_t distance);
void MEMSTA(int64_t& available, int64_t& total, int64_t& pagefile, int64_t& address_space,
            int32_t& IST);

// List and node helpers on arena indices.
inline int32_t& node_lad(int32_t X) {
  return W(X + 1);
}
inline int32_t& node_owner(int32_t X) {
  return W(X + 2);
}
// The stamp word of buffer X (a walk of records may have left a stamp
// unstored: it is stored first).
inline int32_t& node_stamp(int32_t X) {
  settle_deferred_reads();
  return W(X + 3);
}
inline int32_t* node_data(int32_t X) {
  return &W(X + 4);
}
void unlink_node(int32_t X);
void link_head(int32_t H, int32_t X);
void link_tail(int32_t H, int32_t X);
// The buffer of sector LAD of file E when it is one of the two most recently
// used of E's chain (a walk that reads a table and its records turns between
// two sectors), moved to the head as IBTS02 would; 0 otherwise. It spares the
// hashing table's search on most transfers.
[[gnu::always_inline]] inline int32_t recent_buffer(int32_t E, int64_t LAD) {
  auto holds = [&](int32_t X) {
    const int32_t owner = X > 0 && X != E ? node_owner(X) : 0;
    return (owner == E || owner == -E) && node_lad(X) == LAD;
  };
  const int32_t X1 = W(E);
  if (X1 <= 0 || X1 == E) return 0;
  if (holds(X1)) return X1;
  const int32_t X2 = W(X1);
  if (!holds(X2)) return 0;
  unlink_node(X2);
  link_head(E, X2);
  return X2;
}
// The buffer holding sector LAD of file E, found in the hashing table and
// left where it is in the chain, unstamped; 0 when the pool does not hold it.
int32_t held_sector(int32_t E, int64_t LAD);
// Stamps the buffer with the access clock and advances the clock.
inline void stamp(int32_t X) {
  node_stamp(X) = dhs.buf.IACCL;
  ++dhs.buf.IACCL;
}
int32_t hash_entry_index(int32_t E, int64_t LAD);
void hash_add(int32_t X, int32_t E, int32_t LAD);
// false when the entry names another buffer.
bool hash_remove(int32_t X, int32_t E, int32_t LAD);

}  // namespace tavik::support

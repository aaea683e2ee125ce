#pragma once
// The CD-storage: up to 200 numbered integer arrays (control-data arrays)
// of unbounded length, addressed by 1-based word pointers, paged in blocks
// of NWR words through the buffer pool and backed by two scratch files: the
// master file with one directory per array and the CD-file with the data
// blocks. A data block holds its base pointer, the file addresses of the
// array's previous and next blocks, then NWR - 3 words of the array.

#include <cstdint>

#include "support/datafile/buffer_pool.hpp"
#include "support/datafile/dhs_state.hpp"

namespace tavik::support {

// CDOP00: lays out the CD-storage for |NCDA| arrays (negative NCDA: a
// restart, the directories are kept) on the scratch units MCDFU[0] (master
// file) and MCDFU[1] (CD-file). Errors in IERR: -1 a file failed to open,
// -2 fewer than 3 buffers fit, -3 the master file is too short, -4 a
// sequential CD-storage file, -6 no room in virtual memory (any negative
// master unit asking for two or more arrays), -7 the zero directories could
// not be written. A zero unit lays out no files; transfers are then refused.
void CDOP00(int32_t NCDA, int32_t NWR, const int32_t MCDFU[2]);

// NCDR01 reads NW words of CD-array IARR from pointer IP into IDATA (IP
// advances by NW); NCDW01 writes them. Errors in IERR: -2 bad arguments or no
// CD-storage files, -3 a read beyond the last pointer written, -1 paging
// failed. NW = 0 does nothing.
void NCDR01(int32_t IARR, int32_t& IP, int32_t NW, int32_t* IDATA);
void NCDW01(int32_t IARR, int32_t& IP, int32_t NW, const int32_t* IDATA);
// CDAC01 sets NW words from IP to ICD (300 words a write); IP advances.
void CDAC01(int32_t IARR, int32_t& IP, int32_t NW, int32_t ICD);
// ICDR00: word IP of CD-array IARR (0 after an error).
int32_t ICDR00(int32_t IARR, int32_t IP);
// IWRB01: brings the block of CD-array IARR holding pointer JJ into a buffer
// (creating missing blocks), with INDI the array's descriptor; returns
// JJ - base (the buffer is DHSBUF's current buffer) or a negative code.
int32_t IWRB01(int32_t IARR, int32_t JJ, int32_t INDI);
// Copies N words from SRC to DST (nothing for N <= 0).
void COPYWD(const int32_t* SRC, int32_t* DST, int32_t N);
// Moves N buffers between owners in the diagnostic counts (not kept here).
void BSTAT(int32_t OLDOWN, int32_t NEWOWN, int32_t N);

// The descriptor pointer of CD-array j and its last pointer written.
inline int32_t cd_descriptor(int32_t j) {
  return dhs.cd.IPCDF + 4 * j;
}
inline int32_t cd_last_pointer(int32_t j) {
  return W(cd_descriptor(j) + 1);
}

// NCDW01 of the one word `value` at pointer IP of CD-array IARR when it
// falls in the block at the head of the array's chain (a table filled slot
// by slot stays in one block) and nothing is traced: the same words and
// state, IP advanced. False, with nothing changed, when NCDW01 is needed.
[[gnu::always_inline]] inline bool cd_word_to_head_block(int32_t IARR, int32_t& IP, int32_t value) {
  const SAFE& s = dhs.safe;
  if (s.IERR != 0 || s.IPSWCD > 0 || dhs.fil.NCDF != 2 || IARR < 1 || IARR > dhs.cd.NCDAD || IP < 1)
    return false;
  const int32_t D = cd_descriptor(IARR);
  const int32_t X = W(D);
  if (X == D || X <= 0) return false;
  int32_t* d = node_data(X);
  const int64_t off = static_cast<int64_t>(IP) - d[0];
  if (off < 0 || off + 1 > dhs.fil.NWR - 3) return false;
  d[3 + off] = value;
  node_owner(X) = dhs.cd.IPCDF;
  if (node_stamp(X) != dhs.buf.IACCL) {
    ++dhs.buf.IACCL;
    node_stamp(X) = dhs.buf.IACCL;
  }
  ++IP;
  if (IP - 1 > W(D + 1)) W(D + 1) = IP - 1;
  dhs.buf.direction = 2;
  return true;
}

}  // namespace tavik::support

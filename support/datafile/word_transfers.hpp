#pragma once
// Word transfers on MD-files by file number, 1-based pointer and count: the
// buffered path through the pool, unbuffered direct sectors, the file limit
// and the high-water mark, and flushing. After an error IERR is negative and
// every later call does nothing (not even moving IPT).

#include <cstdint>

#include "support/datafile/dhs_state.hpp"

namespace tavik::support {

// MAWS02 writes NW words of A at word IPT of MD-file IFILE; IPT advances
// past them. Errors in IERR: -2 bad file number, count or pointer, -219 the
// file is write-protected, -218 not open, -4 beyond the file limit KMAX
// (nothing is written: there are no extension files), -5 an unbuffered transfer off a
// sector boundary, -6 a direct transfer failed, -1 the buffered transfer
// failed. NW = 0 moves nothing.
void MAWS02(int32_t IFILE, int32_t& IPT, int32_t NW, const int32_t* A);
// MAWT02 / MAWI02 write NW numbers (of S words, S the file's size code) at
// number IPT; the whole transfer must lie within KMAX; -8 for a size code
// below 1. MAWI02 reports -4 for every limit case.
void MAWT02(int32_t IFILE, int32_t& IPT, int32_t NW, const int32_t* A);
void MAWI02(int32_t IFILE, int32_t& IPT, int32_t NW, const int32_t* A);
// MARS02 reads NW words at word IPT into A; -3 when the read passes the
// high-water mark MRC. MARD02 / MARI02 read numbers.
void MARS02(int32_t IFILE, int32_t& IPT, int32_t NW, int32_t* A);
void MARD02(int32_t IFILE, int32_t& IPT, int32_t NW, int32_t* A);
void MARI02(int32_t IFILE, int32_t& IPT, int32_t NW, int32_t* A);
// The NW words at word IPT of MD-file IFILE in place in the buffer pool, when
// a read of them (MARS02, or MARI02 with numbers on a file of one word a
// number) would move them from one sector already buffered, within the
// written data, with no error standing and nothing traced; nullptr
// otherwise, and the caller makes the transfer itself. Valid until the
// next call of the data handling.
// NW is the most words wanted and returns the words in place (at least 1:
// up to the sector's end and the written data).
const int32_t* pooled_read(int32_t IFILE, int32_t IPT, int32_t& NW, bool numbers);
// The place of the NW words at word IPT of MD-file IFILE in the buffer pool,
// when a write of them by MAWS02 would put them into one sector already
// buffered, within the file limit, with no error standing and nothing
// traced: the file's state is that of the write done, and the caller puts
// the NW words there before the next call of the data handling. nullptr
// otherwise, and the caller makes the transfer itself (MAWS02).
int32_t* pooled_write(int32_t IFILE, int32_t IPT, int32_t NW);
// One number at IPT of MD-file IFILE as MARI02 reads it, from the words read
// ahead to the end of its sector by an earlier call; false when it cannot be
// had without a transfer of the caller's own (MARI02).
bool read_ahead_number(int32_t IFILE, int32_t IPT, int32_t& word);
// The part of read_ahead_number that needs no transfer: the number when it
// is among the numbers read ahead.
inline bool number_read_ahead(int32_t IFILE, int32_t IPT, int32_t& word) {
  const DataHandling::ReadAhead& a = dhs.ahead;
  if (a.count <= 0 || a.file != IFILE || IPT < a.first || IPT - a.first >= a.count) return false;
  if (dhs.safe.IERR < 0 || dhs.safe.IPSWMD > 0) return false;
  word = a.words[static_cast<size_t>(IPT - a.first)];
  return true;
}

// FLSH02: stores MRC in the first control block and the ten words of the
// file's allocation account at ISAV (kind 2) and writes every modified
// buffer; the commit to the device is left to the close (MACL02). IERR -1
// bad file number, -2 a write failed.
void FLSH02(int32_t IFILE);
// CPAK02: a free 19-word control-packet copy at the top of the arena, above
// its buffers, for entry E, linked at the head of its chain; 0 with IERR -2
// when none is free.
int32_t CPAK02(int32_t E);
// ICOM00: commits a direct file's data to disk; 0 for a sequential unit and
// for a scratch file (deleted at close), -1 when the commit failed.
int32_t ICOM00(int32_t INDU);

}  // namespace tavik::support

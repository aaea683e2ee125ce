/*
 * Hands out file areas for small records from a pool of block-sized chunks, and fills stretches of
 * a file with one value. The pool lives in dhs.chunks between calls of CHNK73: the first call with
 * a valid file binds it, later ones carve records from it, and a call with IFILE 0 ends it. MDCI02
 * does not use the pool, but both functions report trouble through the shared IERR.
 */
#include "support/datafile/record_areas.hpp"

#include <algorithm>
#include <string>

#include "runtime/text.hpp"
#include "support/datafile/accounts.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/word_transfers.hpp"

namespace tavik::support {

namespace {

// True when IERR is negative, with ISTAT set to match. Only -319 is cleared; another negative
// value stays and makes later calls with a positive IFILE fail at once.
bool chunk_failed(std::string_view NAME, int32_t IFILE, int32_t NW, int32_t& ISTAT) {
  SAFE& s = dhs.safe;
  if (s.IERR >= 0) return false;
  if (s.IERR == -319) {
    ISTAT = -7319;
    s.IERR = 0;
    dhs_print("     Writing is not allowed on this file.");
    return true;
  }
  ISTAT = -7318;
  dhs_print(" *** ERROR CHNK73, FLAG=" + I(-7318, 6) + " DHS ERROR FLAG=" + I(s.IERR, 6));
  dhs_print("     Error in allocation of result file record. " + std::string(NAME) + I(IFILE, 4) +
            I(NW, 10));
  return true;
}

// Prepares chunk k (1-based) of the pool; false after a failure.
bool prepare_chunk(int32_t k, std::string_view NAME, int32_t NW, int32_t& ISTAT) {
  ChunkPool& c = dhs.chunks;
  int32_t file = c.file;
  const int32_t S = IAMS03(file, c.CS);
  if (chunk_failed(NAME, c.file, NW, ISTAT)) return false;
  c.START[static_cast<size_t>(k - 1)] = S;
  c.LEFT[static_cast<size_t>(k - 1)] = c.CS;
  // Trims the chunk to end on a block boundary. With CS 1024 and S 1089, r is 65: the last 64
  // words, from 2049, go back and 960 stay.
  const int32_t r = S % c.CS;
  if (r >= 2) {
    REMS03(c.file, S + c.CS - (r - 1), r - 1);
    if (chunk_failed(NAME, c.file, NW, ISTAT)) return false;
    c.LEFT[static_cast<size_t>(k - 1)] = c.CS - (r - 1);
  }
  return true;
}

}  // namespace

void CHNK73(std::string_view NAME, int32_t NGR, int32_t IDUM, int32_t IFILE, int32_t& IP,
            int32_t NW, int32_t& ISTAT) {
  (void)IDUM;
  ISTAT = 0;
  ChunkPool& c = dhs.chunks;
  SAFE& s = dhs.safe;
  if (IFILE < 0) return;
  if (IFILE == 0) {
    if (c.file != 0) {
      for (int32_t k = 1; k <= std::min(c.NCH, 50); ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        if (c.LEFT[i] > 0) {
          // The rest of a chunk begins inside a sector: only its whole
          // sectors can go back.
          release_whole_sectors(0, c.file, c.START[i], c.LEFT[i]);
          // A failure keeps the pool. Chunks already given back have LEFT 0, so a repeated call
          // skips them.
          if (chunk_failed(NAME, c.file, c.LEFT[i], ISTAT)) return;
          c.START[i] = 0;
          c.LEFT[i] = 0;
        }
      }
    }
    c = ChunkPool{};
    return;
  }
  if (s.IERR < 0) {
    chunk_failed(NAME, IFILE, NW, ISTAT);
    return;
  }
  if (NGR < 1 || IFILE > dhs.fil.NMDF || NWSI02(IFILE) == 0) {
    s.IERR = -2;
    dhs_print(" *** ERROR CHNK73: group" + I(NGR, 6) + " of " + std::string(NAME) + " on file" +
              I(IFILE, 4) + " (a group below 1 or a file that is not open).");
    chunk_failed(NAME, IFILE, NW, ISTAT);
    return;
  }
  // Later calls are matched on the file alone, so another NAME on this file shares the chunks.
  if (c.file == 0 && rt::trim_right(c.name).empty()) {
    c.name = rt::fixed(NAME, 8);
    c.file = IFILE;
    IDHS00("NWR", c.CS, 2);
    c.NCH = 0;
    c.START.fill(0);
    c.LEFT.fill(0);
  }
  if (IFILE != c.file) {
    if (NW >= 1) {
      int32_t file = IFILE;
      IP = IAMS03(file, NW);
      chunk_failed(NAME, IFILE, NW, ISTAT);
    }
    return;
  }
  if (c.NCH < NGR) {
    for (int32_t k = c.NCH + 1; k <= std::min(NGR, 50); ++k)
      if (!prepare_chunk(k, NAME, NW, ISTAT)) return;
    c.NCH = NGR;
  }
  if (NW < 1) return;
  if (NW < c.CS) {
    // Beyond 50 groups the chunk depends on NCH: group 51 gets chunk 50 while NCH is 51, but 26
    // once it is 100. Naming the highest group first keeps the mapping fixed.
    const int32_t k = c.NCH <= 50 ? NGR : (50 * NGR - 50) / c.NCH + 1;
    const size_t i = static_cast<size_t>(k - 1);
    // A loop, because a trimmed chunk may still be too short: 960 words cannot hold a record of
    // 1000.
    while (c.LEFT[i] < NW)
      if (!prepare_chunk(k, NAME, NW, ISTAT)) return;
    IP = c.START[i];
    c.START[i] += NW;
    c.LEFT[i] -= NW;
    return;
  }
  int32_t file = IFILE;
  IP = IAMS03(file, NW);
  chunk_failed(NAME, IFILE, NW, ISTAT);
}

void MDCI02(int32_t IFILE, int32_t& IP, int32_t NW, int32_t I) {
  SAFE& s = dhs.safe;
  if (s.IERR < 0) return;
  const std::string entering = "ENTERING MDCI02 : IFILE=" + ::tavik::support::I(IFILE, 4) +
                               " IP=" + ::tavik::support::I(IP, 11) +
                               " NW=" + ::tavik::support::I(NW, 10) +
                               " I =" + ::tavik::support::I(I, 11);
  if (s.IPSWMD >= 3) dhs_print(entering);
  auto fail = [&] {
    s.IERR = -1;
    dhs_error_return("MDCI02", -1);
    dhs_print(entering);
  };
  const int32_t SL = IFILE >= 1 && IFILE <= dhs.fil.NMDF ? NWSI02(IFILE) : 0;
  if (SL == 0) {
    dhs_print(" *** MDCI02: MD-file" + ::tavik::support::I(IFILE, 4) + " is not open.");
    return fail();
  }
  // Rounds down to whole sectors. A negative SL cancels out, as in -64 * (1024 / -64) = 1024; a
  // sector above 1024 words gives 0, which small_fill turns into 1024.
  int32_t M = SL * (1024 / SL);
  int32_t CNT = SL * (s.NWORK / SL);
  const bool large = NW > 10 * static_cast<int64_t>(s.NWORK) || SL < -1024;
  auto small_fill = [&] {
    if (M <= 0) M = 1024;
    std::fill(dhs.DHSWRK.begin(), dhs.DHSWRK.begin() + M, I);
    for (int32_t k = 0; k < NW / M && s.IERR >= 0; ++k) MAWI02(IFILE, IP, M, dhs.DHSWRK.data());
    if (NW % M != 0 && s.IERR >= 0) MAWI02(IFILE, IP, NW % M, dhs.DHSWRK.data());
  };
  if (!large) {
    small_fill();
  } else {
    const int32_t w = NW / CNT;
    const int32_t rem = NW % CNT;
    if (w == 0) CNT = std::abs(SL) * (rem / std::abs(SL) + 1);
    const int32_t saved_switch = s.IPSWAL;
    s.IPSWAL = -1;
    int32_t file = -IFILE;
    const int32_t tmp = IAMI03(file, s.NWORK);
    // Restored before IERR is examined, so every branch runs with the caller's switch.
    s.IPSWAL = saved_switch;
    // Codes below -2 fall back to the small pieces, which need no temporary area; -1 and -2 end in
    // fail.
    if (s.IERR < -2) {
      s.IERR = 0;
      small_fill();
    } else if (s.IERR >= 0) {
      if (s.IERR > 0) s.IERR = 0;
      dhs.work.resize(static_cast<size_t>(std::max(s.NWORK, CNT)), 0);
      // The work array's contents are parked in the temporary area and read back after the fill.
      // Writing advances at, so tmp keeps the start for the read and the release.
      int32_t at = tmp;
      MAWI02(file, at, s.NWORK, dhs.work.data());
      std::fill(dhs.work.begin(), dhs.work.begin() + CNT, I);
      for (int32_t k = 0; k < w && s.IERR >= 0; ++k) MAWI02(IFILE, IP, CNT, dhs.work.data());
      if (rem != 0 && s.IERR >= 0) MAWI02(IFILE, IP, rem, dhs.work.data());
      at = tmp;
      if (s.IERR >= 0) MARI02(file, at, s.NWORK, dhs.work.data());
      if (s.IERR >= 0) REMI03(file, tmp, s.NWORK);
      if (s.IERR > 0) s.IERR = 0;
    }
  }
  if (s.IERR < 0) return fail();
  if (s.IPSWMD >= 3) dhs_print("LEAVING MDCI02 : IP=" + ::tavik::support::I(IP, 11));
}

}  // namespace tavik::support

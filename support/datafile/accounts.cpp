/*
 * Keeps the books on which word areas of each MD-file are in use, and hands out, takes back and
 * lists such areas. The books lie in CD array 10: a ten-word head, ten words a file, the
 * first-free pointers of the CD arrays, then chained records of free areas. ALOP03 lays this out
 * and has to run before the rest; ALMD03 and ALRE03 adjust it later. Requests go through one
 * shared allocate and returns through one shared release, told apart by a twin number. An area is
 * a start and an end one past its last word. Errors travel in dhs.safe.IERR, where negative stops
 * further allocation and release and positive is a warning.
 */
#include "support/datafile/accounts.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/text.hpp"
#include "support/datafile/catalogue.hpp"
#include "support/datafile/cd_storage.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/datafile/word_transfers.hpp"
#include "support/run/message.hpp"

namespace tavik::support {

namespace {

// Array 10 also holds its own first-free pointer, at nwa() + 9, so taking a new record with IACD03
// changes the very array the books are in.
constexpr int32_t account_array = 10;

int32_t get(int32_t p) {
  return ICDR00(account_array, p);
}
void put(int32_t p, int32_t v) {
  int32_t ip = p;
  NCDW01(account_array, ip, 1, &v);
}
int32_t nwa() {
  return get(10);
}
int32_t record_length() {
  return get(2);
}

// Word places of a free-area record R: next, count, entry k at R + 2k.
int32_t entry_start(int32_t R, int32_t k) {
  // k counts from 1: the first entry fills R + 2 and R + 3, right after the link and the count.
  return get(R + 2 * k);
}
int32_t entry_end(int32_t R, int32_t k) {
  return get(R + 2 * k + 1);
}
void set_entry(int32_t R, int32_t k, int32_t start, int32_t end) {
  put(R + 2 * k, start);
  put(R + 2 * k + 1, end);
}

// Clears entry k of record R, lowering the record's count past trailing
// entries whose END is 0 (or START <= 0 when by_start).
void clear_entry(int32_t R, int32_t k, bool by_start) {
  set_entry(R, k, 0, 0);
  int32_t n = get(R + 1);
  // An entry in the middle becomes a hole and the count stays, because later entries are found by
  // their k. Clearing entry 3 of 3 while entry 2 is already a hole brings the count down to 1.
  if (k != n) return;
  --n;
  while (n > 0 && (by_start ? entry_start(R, n) <= 0 : entry_end(R, n) == 0)) --n;
  put(R + 1, n);
}

// The records of a file, bounded so that a damaged chain cannot loop.
template <class F>
void for_each_record(int32_t IFILE, F&& f) {
  // f ends the walk by returning false. The link is read after f has run, so f must leave word R
  // valid; clearing entries does not touch it.
  int32_t R = account_word(IFILE, 8);
  for (int32_t guard = 0; R > 0 && guard < 1000000 && dhs.safe.IERR >= 0; ++guard) {
    if (!f(R)) return;
    R = get(R);
  }
}

}  // namespace

// File 1 has the places 11 to 20, right behind the head. Word 1 is the kind (0 no allocation, 1
// working, 2 saved at the place in word 2, 3 read-only), 3 and 4 the free area in hand, 5 the end
// of the used part, 6 the limit, 7 the lowest usable place, 8 the first free-area record.
int32_t account_word(int32_t IFILE, int32_t w) {
  return get(10 * IFILE + w);
}
void set_account_word(int32_t IFILE, int32_t w, int32_t value) {
  put(10 * IFILE + w, value);
}

int32_t MDIP02(int32_t IFILE) {
  if (dhs.safe.IERR < 0) return 0;
  if (IFILE < 1 || IFILE > dhs.fil.NMDF) {
    dhs_fail("MDIP02", -1);
    return 0;
  }
  // STATUS packs two numbers: 2001 gives 2 here and 1 in MDPR02.
  return W(entry_of(IFILE) + pkt::STATUS) / 1000;
}

int32_t MDPR02(int32_t IFILE) {
  if (dhs.safe.IERR < 0) return 0;
  if (IFILE < 1 || IFILE > dhs.fil.NMDF) {
    dhs_fail("MDPR02", -1);
    return 0;
  }
  return W(entry_of(IFILE) + pkt::STATUS) % 1000;
}

// Sector length in the file's own numbers: 128 words at 2 words a number give 64, and SECTOR 1
// stands for NWR. Zero means an error or a file that is not open, so callers test for it before
// dividing.
int32_t NWSI02(int32_t IFILE) {
  if (dhs.safe.IERR < 0) return 0;
  if (IFILE < 1 || IFILE > dhs.fil.NMDF) {
    dhs_fail("NWSI02", -1);
    dhs_print(" IFILE=" + I(IFILE, 5));
    return 0;
  }
  const int32_t E = entry_of(IFILE);
  if (W(E + pkt::KMAX) == 0) return 0;
  int32_t sector = W(E + pkt::SECTOR);
  if (sector == 1) sector = dhs.fil.NWR;
  const int32_t S = std::max(1, W(E + pkt::STATUS) % 1000);
  const int32_t r = S == 1 ? sector : sector / S;  // nearly every file has one word a number
  // A sector shorter than one number would round to 0, which callers read as not open.
  return r == 0 ? 1 : r;
}

// Files a free area: into words 3 and 4 if they are empty, else into the first hole or spare place
// along the records, else into a new record. A caller that wants words 3 and 4 for another area
// has to file the old one first, while word 3 is still set; otherwise the old one goes straight
// back there and is overwritten.
void ALPF03(int32_t IFILE, int32_t START, int32_t END) {
  if (dhs.safe.IERR < 0) return;
  if (account_word(IFILE, 3) <= 0) {
    set_account_word(IFILE, 3, START);
    set_account_word(IFILE, 4, END);
    return;
  }
  const int32_t RL = record_length();
  int32_t last = 0;
  bool placed = false;
  for_each_record(IFILE, [&](int32_t R) {
    last = R;
    const int32_t n = get(R + 1);
    for (int32_t k = 1; k <= n; ++k)
      if (entry_start(R, k) <= 0) {
        set_entry(R, k, START, END);
        placed = true;
        return false;
      }
    // Entry n + 1 ends at word 2n + 4 of the record. With RL = 61, n = 28 still fits (60) and n =
    // 29 does not (62).
    if (2 * n + 4 <= RL) {
      put(R + 1, n + 1);
      set_entry(R, n + 1, START, END);
      placed = true;
      return false;
    }
    return true;
  });
  if (placed || dhs.safe.IERR < 0) return;
  // The new record comes from array 10 itself and is hung on the last one, or on word 8 if the
  // file has none yet.
  const int32_t R = IACD03(account_array, RL);
  if (dhs.safe.IERR < 0) return;
  if (last > 0)
    put(last, R);
  else
    set_account_word(IFILE, 8, R);
  put(R, 0);
  put(R + 1, 1);
  set_entry(R, 1, START, END);
}

// Refills words 3 and 4 with the free area that starts highest and takes it out of its record;
// with none left both become 0. Picking the highest keeps the rule that try_file and release build
// on: the records hold areas below the one in hand.
void ALNS03(int32_t IFILE) {
  if (dhs.safe.IERR < 0) return;
  int32_t best_R = 0, best_k = 0, best_start = 0;
  for_each_record(IFILE, [&](int32_t R) {
    const int32_t n = get(R + 1);
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t s = entry_start(R, k);
      if (s > best_start) {
        best_start = s;
        best_R = R;
        best_k = k;
      }
    }
    return true;
  });
  int32_t start = 0, end = 0;
  if (best_R > 0) {
    start = best_start;
    end = entry_end(best_R, best_k);
    clear_entry(best_R, best_k, true);
  }
  set_account_word(IFILE, 3, start);
  set_account_word(IFILE, 4, end);
}

// Words still to be had from IP on: the rest up to the array's last pointer, plus the unused
// blocks of the CD-file at NWR - 3 words each. With last pointer 1000, IP = 901, NWR = 128, KMAX =
// 1280 and MRC = 640 that is 100 + 125 * (639 / 128 = 4) = 600. The sum is taken in 64 bits and
// clamped to the 32-bit range.
int32_t NWCD03(int32_t IARR, int32_t IP) {
  const int32_t C = dhs.cd.IPCDF;
  const int64_t nwr = dhs.fil.NWR;
  const int64_t blocks = (static_cast<int64_t>(W(C + pkt::KMAX)) - W(C + pkt::MRC) - 1) / nwr;
  const int64_t words = static_cast<int64_t>(cd_last_pointer(IARR)) - IP + 1 +
                        (nwr - 3) * std::max<int64_t>(0, blocks);
  return static_cast<int32_t>(std::clamp<int64_t>(words, INT32_MIN, INT32_MAX));
}

// Takes NW words at the first-free pointer, moves the pointer past them and returns where they
// start. NW = 0 asks for the pointer without moving it. Failures return 0, with IERR -2 for bad
// arguments, -1 for a storage error and -3 for lack of space, which is checked before the pointer
// moves.
int32_t IACD03(int32_t IARR, int32_t NW) {
  SAFE& s = dhs.safe;
  if (s.IERR < 0) return 0;
  const std::string entering = "ENTERING IACD03 : IARR=" + I(IARR, 5) + " NW=" + I(NW, 10);
  if (s.IPSWAL >= 3) dhs_print(entering);
  auto fail = [&](int32_t code) {
    s.IERR = code;
    dhs_error_return("IACD03", code);
    dhs_print(entering);
    return 0;
  };
  if (IARR < 1 || IARR > dhs.cd.NCDAD || NW < 0) return fail(-2);
  int32_t IP = get(nwa() + IARR - 1);
  if (s.IERR < 0) return fail(-1);
  if (NW == 0) return IP;
  if (IP < 1) {
    dhs_print(entering);
    dhs_print(" *** WARNING FROM IACD03 *** FLAG =" + I(2, 3) + " ALLOCATION POINTER IS NEGATIVE." +
              " IP=" + I(IP, 10));
    IP = 1;
    dhs_print("LEAVING IACD03 : IP=" + I(1, 10));
  }
  if (NWCD03(IARR, IP) < NW) return fail(-3);
  put(nwa() + IARR - 1, IP + NW);
  if (s.IERR < 0) return fail(-1);
  if (s.IPSWAL >= 3) dhs_print("LEAVING IACD03 : IP=" + I(IP, 10));
  return IP;
}

// Undoes IACD03, last area first. With the first free place at 101, releasing 50 words from 51
// ends at 101 and moves it to 51. An area that ends lower stays taken without a message; one that
// ends higher is an error.
void RECD03(int32_t IARR, int32_t IP, int32_t NW) {
  SAFE& s = dhs.safe;
  if (s.IERR < 0) return;
  const std::string entering =
      "ENTERING RECD03 : IARR=" + I(IARR, 5) + " IP=" + I(IP, 10) + " NW=" + I(NW, 10);
  if (s.IPSWAL >= 3) dhs_print(entering);
  if (IARR < 1 || IARR > dhs.cd.NCDAD || IP <= 0 || NW <= 0) {
    dhs_fail("RECD03", -2);
    dhs_print(entering);
    return;
  }
  const int32_t F = get(nwa() + IARR - 1);
  const int64_t top = static_cast<int64_t>(IP) + NW;
  if (top == F) {
    put(nwa() + IARR - 1, IP);
  } else if (top > F) {
    dhs_fail("RECD03", -3);
    dhs_print(entering);
    dhs_print("FIRST FREE ELEMENT IN CD-ARRAY:" + I(F, 10));
    return;
  }
  if (s.IPSWAL >= 3) dhs_print("LEAVING RECD03");
}

// Reads the books, so it refuses while IERR is negative. Callers that want a dump after an error
// set IERR to 0 around the call and put their code back.
void MDMPAC(int32_t IFILE) {
  SAFE& s = dhs.safe;
  dhs_print("Dump of allocation account of file" + I(IFILE, 4));
  if (s.IERR < 0) {
    dhs_print("Dump is prohibited by the error flag");
    return;
  }
  int32_t a[10];
  for (int32_t w = 1; w <= 10; ++w) a[w - 1] = account_word(IFILE, w);
  if (a[0] < 1) {
    dhs_print("This is a Non-Allocation file");
    return;
  }
  dhs_print("Main parameters: ISAV=" + I(a[1], 11) + " IPSL1=" + I(a[2], 11) +
            " IPSL2=" + I(a[3], 11));
  dhs_print("                 IPL1 =" + I(a[4], 11) + " IPL2 =" + I(a[5], 11));
  dhs_print("                 IPLU=" + I(a[6], 11) + " IPRFI=" + I(a[7], 11));
  dhs_print("Internal free areas:   START      LENGTH    DISTANCE");
  int64_t total = 0;
  if (a[2] > 0 && a[3] > a[2]) {
    dhs_print("               " + I(a[2], 11) + I(a[3] - a[2], 11));
    total = a[3] - a[2];
  }
  int64_t counted = 0, empty = 0, previous_end = 0, entries = 0;
  for_each_record(IFILE, [&](int32_t R) {
    const int32_t n = get(R + 1);
    for (int32_t k = 1; k <= n; ++k) {
      ++entries;
      const int32_t st = entry_start(R, k), en = entry_end(R, k);
      const int64_t length = static_cast<int64_t>(en) - st;
      if (length < 1) {
        ++empty;
      } else {
        ++counted;
        total += length;
        if (counted <= 999 || s.IPSWAL > 2)
          dhs_print("               " + I(st, 11) + I(length, 11) + I(st - previous_end, 11));
      }
      previous_end = en;
    }
    return true;
  });
  if (entries == 0) {
    dhs_print("None");
  } else {
    dhs_print("Internal free areas total length:" + I(total, 12));
    dhs_print("Number of empty entries" + I(empty, 10));
  }
}

namespace {

const char* alloc_name(int twin) {
  static constexpr const char* n[] = {"IAMS03", "IAMD03", "IAMI03"};
  return n[twin];
}

struct Attempt {
  int32_t result = 0;
  bool ok = false;
};

// Step 6, the end of the file.
Attempt from_end(int32_t K, int64_t NR, int64_t LO, int64_t LIM) {
  Attempt a;
  const int64_t IPL1 = account_word(K, 5);
  // The limit is one past the last word, so a request may fill the file exactly: limit 257, used
  // end 193 and NR = 64 pass.
  if (LIM - NR < IPL1) return a;
  if (IPL1 >= LO) {
    set_account_word(K, 5, static_cast<int32_t>(IPL1 + NR));
    a.result = static_cast<int32_t>(IPL1);
    a.ok = true;
    return a;
  }
  if (LIM - NR < LO) return a;
  const int32_t s1 = account_word(K, 3), s2 = account_word(K, 4);
  // The used part ends below the lowest usable place, so the area starts at LO and the gap becomes
  // the free area in hand: IPL1 = 1, LO = 65, NR = 64 give place 65, gap 1 to 65 and new end 129.
  // The old area in hand is filed first or it would be lost.
  if (s1 > 0 && s2 > s1) ALPF03(K, s1, s2);
  set_account_word(K, 3, static_cast<int32_t>(IPL1));
  set_account_word(K, 4, static_cast<int32_t>(LO));
  set_account_word(K, 5, static_cast<int32_t>(LO + NR));
  a.result = static_cast<int32_t>(LO);
  a.ok = true;
  return a;
}

// Looks at the area in hand, then the records, then the end of the file, so freed space is used
// before the file grows. NR must already be whole sectors. LIM_out is set even when the file takes
// no allocation, because allocate words its error by it.
Attempt try_file(int32_t K, int64_t NR, bool spill, int64_t& LIM_out) {
  Attempt a;
  const int32_t kind = account_word(K, 1);
  LIM_out = account_word(K, 6);
  if (kind < 1 || kind == 3) return a;
  if (dhs.safe.IPSWAL >= 4) MDMPAC(K);
  const int64_t LO = account_word(K, 7);
  int64_t LIM = account_word(K, 6);
  // With spill on, the used end may grow to 80 percent of the limit, 1001 / 10 * 8 = 800; allocate
  // turns to the rest as a last resort. Free areas are not held to this.
  if (spill) LIM = LIM / 10 * 8;
  LIM_out = LIM;
  const int64_t s1 = account_word(K, 3), s2 = account_word(K, 4);
  if (s2 - NR >= s1) {
    int64_t got = -1;
    // Cut from the front if the area starts at or above LO, else from the back if the piece stays
    // above LO. Area 65 to 193 with NR = 64 gives 65 and leaves 129 to 193.
    if (s1 >= LO) {
      got = s1;
      set_account_word(K, 3, static_cast<int32_t>(s1 + NR));
    } else if (s2 - NR >= LO) {
      got = s2 - NR;
      set_account_word(K, 4, static_cast<int32_t>(got));
    }
    if (got >= 0) {
      // An area used up is replaced at once, so words 3 and 4 do not stay empty while a record
      // still holds one.
      if (account_word(K, 4) - account_word(K, 3) < 1) ALNS03(K);
      a.result = static_cast<int32_t>(got);
      a.ok = true;
      return a;
    }
  }
  // The records hold areas below s1, so with s1 at or under LO none of them reaches a usable
  // place.
  if (s1 > LO) {
    bool found = false;
    for_each_record(K, [&](int32_t R) {
      const int32_t n = get(R + 1);
      for (int32_t k = 1; k <= n; ++k) {
        const int64_t st = entry_start(R, k), en = entry_end(R, k);
        // This also passes over holes, since 0 - NR is below 0.
        if (en - NR < st) continue;
        int64_t got = -1;
        if (st >= LO) {
          got = st;
          set_entry(R, k, static_cast<int32_t>(st + NR), static_cast<int32_t>(en));
        } else if (en - NR >= LO) {
          got = en - NR;
          set_entry(R, k, static_cast<int32_t>(st), static_cast<int32_t>(got));
        } else {
          continue;
        }
        if (entry_end(R, k) - entry_start(R, k) < 1) clear_entry(R, k, false);
        a.result = static_cast<int32_t>(got);
        a.ok = found = true;
        return false;
      }
      return true;
    });
    if (found) return a;
  }
  // A storage error is not a full file: the used end must not move then, and allocate reports -1.
  if (dhs.safe.IERR < 0) return a;
  return from_end(K, NR, LO, LIM);
}

// Returns the first place of the area, or 0. The sign of IFILE is an option: negative lets the
// request go on to files with higher numbers. IFILE comes back without the sign as the file used,
// so a caller has to read it again after the call.
int32_t allocate(int twin, int32_t& IFILE, int32_t NW) {
  SAFE& s = dhs.safe;
  if (s.IERR < 0) return 0;
  // Warnings of an earlier call are dropped, so a positive IERR afterwards belongs to this one.
  if (s.IERR > 0) s.IERR = 0;
  const std::string name = alloc_name(twin);
  if (s.IPSWAL >= 3) dhs_print("ENTERING " + name + " : IFILE=" + I(IFILE, 5) + " NW=" + I(NW, 10));
  int32_t K = std::abs(IFILE);
  auto error = [&](int32_t code) {
    s.IERR = code;
    dhs_error_return(name, code);
    dhs_print("  IFILE=" + I(IFILE, 5) + "  NW=" + I(NW, 10));
    if (code == -1 && K >= 1 && K <= s.NMD) {
      dhs_print("Dump of allocation account of file" + I(K, 4) + " is attempted");
      s.IERR = 0;
      MDMPAC(K);
      s.IERR = code;
    }
    if (s.IPSWAL >= 3)
      dhs_print("LEAVING " + name + " : " + name + "=" + I(0, 10) + " IFILE=" + I(K, 5));
    IFILE = K;
    return 0;
  };
  if (K > s.NMD || IFILE == 0 || NW < 1) return error(-2);
  const int32_t SL = std::abs(NWSI02(K));
  if (SL == 0) return error(-2);  // the file is not open
  // Rounded up to whole sectors: NW = 100 with SL = 64 gives (99 / 64 + 1) * 64 = 128, and NW = 64
  // stays 64.
  const int64_t NR = (static_cast<int64_t>(NW - 1) / SL + 1) * SL;
  const int32_t S0 = MDPR02(K);
  if (dhs.cd.NCDAD < 10 || dhs.fil.NCDF == 0) return error(-3);
  const bool spill = IFILE < 0;
  int64_t LIM = 0;
  Attempt a = try_file(K, NR, spill, LIM);
  bool reserve = false;
  while (!a.ok) {
    if (s.IERR < 0) return error(-1);
    if (reserve || !spill) break;
    int32_t next = 0;
    for (int32_t k = K + 1; k <= s.NMD && next == 0; ++k) {
      // The next file must agree in sector length and in words a number, because NR was rounded
      // with SL and the caller counts in these units.
      const int32_t sl = std::abs(NWSI02(k));
      if (sl != 0 && sl == SL && MDPR02(k) == S0) next = k;
    }
    if (next != 0) {
      K = next;
      a = try_file(K, NR, spill, LIM);
      continue;
    }
    // No later file had room: go back to the file asked for and try its end once more with the
    // full limit. Free areas need no second look, as the limit does not bear on them. IERR stays 3
    // on success to tell that space is short; the message is printed once for each twin.
    reserve = true;
    s.IERR = 3;
    if (!dhs.space_warned[static_cast<size_t>(twin)]) {
      dhs.space_warned[static_cast<size_t>(twin)] = true;
      dhs_print(twin == 0 ? "   * WARNING from IAMS03 *" : "   * WARNING from " + name + " * ");
      dhs_print("Remaining space in MD-file" + I(std::abs(IFILE), 4) + " is small.");
    }
    K = std::abs(IFILE);
    const int32_t kind = account_word(K, 1);
    LIM = account_word(K, 6);
    if (kind == 1 || kind == 2) a = from_end(K, NR, account_word(K, 7), LIM);
  }
  if (a.ok) {
    if (s.IPSWAL >= 4) MDMPAC(K);
    IFILE = K;
    if (s.IPSWAL >= 3)
      dhs_print("LEAVING " + name + " : " + name + "=" + I(a.result, 10) + " IFILE=" + I(K, 5));
    return a.result;
  }
  const int32_t kind = account_word(K, 1);
  if (kind == 3 || (kind >= 1 && LIM < 0)) {
    s.IERR = -319;
    dhs_print(" *** ERROR RETURN FROM " + name + " ***");
    std::string line = "File is protected against writing. IFILE=" + I(IFILE, 5);
    dhs_print(line);
    PRTLIN(line, s.IW);
    IFILE = K;
    return 0;
  }
  s.IERR = -3;
  if (s.IPSWAL < 0) {
    IFILE = K;
    return 0;
  }
  dhs_print(" *** ERROR RETURN FROM " + name + " ***");
  dhs_print("ERROR FLAG =" + I(-3, 6) + "  IFILE=" + I(IFILE, 5) + "  NW=" + I(NW, 10));
  const std::string not_possible =
      "Allocation not possible or space not available in file" + I(K, 4);
  dhs_print(not_possible);
  std::vector<std::string> lines{"", " *** Error in DHS file area allocation.", not_possible};
  const int64_t IPLU = account_word(K, 7), IPL1 = account_word(K, 5);
  if (LIM - NR < IPLU || LIM - NR < IPL1)
    lines.push_back("Previous allocation plus the present request will exceed");
  int32_t nbyin = 8;
  IDHS00("NBYIN", nbyin, 2);
  // Words to gigabytes: a limit of 2147483647 gives 2097151 + 1, then 2048, then 2, and at 8 bytes
  // a word 16. Without the 1 the divisions would round this down to 8.
  const int64_t G = ((LIM / 1024 + 1) / 1024 / 1024) * nbyin;
  lines.push_back("allocation limit" + I(LIM, 12) + " corresponding to" + I(G, 6) +
                  (twin == 0 ? "GByte file size." : "GB file size."));
  lines.push_back("Largest integer pointer is" + I(2147483647, 12) +
                  (twin == 0 ? " on the current version." : " on the current processor."));
  for (std::string& l : lines) PRTLIN(l, s.IW);
  dhs_print("Dump of allocation account of file" + I(K, 4) + " is attempted");
  s.IERR = 0;
  MDMPAC(K);
  s.IERR = -3;
  IFILE = K;
  if (s.IPSWAL >= 3)
    dhs_print("LEAVING " + name + " : " + name + "=" + I(0, 10) + " IFILE=" + I(K, 5));
  return 0;
}

// Puts an area back and joins it to free neighbours, so that space does not break up into small
// pieces. IP has to be a sector start and NW is rounded up as in allocate. An overlap with free or
// unused space gives the warning IERR 1, not an error.
void release(int twin, int32_t IFILE, int32_t IP, int32_t NW) {
  SAFE& s = dhs.safe;
  if (s.IERR < 0) return;
  s.IERR = 0;
  static constexpr const char* names[] = {"REMS03", "REMD03", "REMI03"};
  const std::string name = names[twin];
  auto args = [&] { return " IFILE=" + I(IFILE, 5) + " IP=" + I(IP, 11) + " NW=" + I(NW, 11); };
  if (s.IPSWAL >= 3) dhs_print("ENTERING " + name + " :" + args());
  auto error = [&](int32_t code) {
    s.IERR = code;
    dhs_error_return(name, code);
    dhs_print(args());
    if (IFILE >= 1 && IFILE <= s.NMD) {
      dhs_print("DUMP OF ALLOCATION ACCOUNT OF FILE" + I(IFILE, 4) + " IS ATTEMPTED");
      s.IERR = 0;
      MDMPAC(IFILE);
      s.IERR = code;
    }
    if (s.IPSWAL >= 3) dhs_print("LEAVING " + name);
  };
  if (IFILE < 1 || IFILE > s.NMD) return error(-2);
  const int32_t SL = std::abs(NWSI02(IFILE));
  if (twin == 1) {
    const int32_t S = std::max(1, MDPR02(IFILE));
    if (SL == 0) {
      dhs_print(" *** WARNING FROM REMD03 ***");
      dhs_print("Attempt to release area on file that was not open.");
      dhs_print("STATUS FLAG =" + I(0, 4) + args());
      return;
    }
    IP = static_cast<int32_t>((static_cast<int64_t>(IP) - 1) * S + 1);
    NW = NW * S;
  }
  if (SL == 0 || IP < 1 || NW < 1) return error(-2);
  // First sector start at or after IP. With SL = 64, IP = 65 gives 127 / 64 * 64 + 1 = 65 and
  // passes, while IP = 66 gives 129 and ends in error -2.
  const int64_t A0 = ((static_cast<int64_t>(IP) - 2 + SL) / SL) * SL + 1;
  int64_t B = A0 + ((static_cast<int64_t>(NW) - 1) / SL + 1) * SL;
  if (IP != A0) return error(-2);
  if (s.IPSWAL >= 4) MDMPAC(IFILE);
  const int32_t kind = account_word(IFILE, 1);
  if (twin == 1 && kind == 0) {
    s.IERR = 2;
    dhs_print(" *** WARNING FROM REMD03 ***");
    dhs_print("Attempt to release area on file without allocation.");
    dhs_print("STATUS FLAG =" + I(2, 4) + args());
    return;
  }
  if (kind < 1) return error(-2);
  const int64_t S1 = account_word(IFILE, 3), S2 = account_word(IFILE, 4),
                H = account_word(IFILE, 5);
  int64_t A = A0;
  bool refused = false;
  // A to B is the area, S1 to S2 the free area in hand, H the used end. The records hold nothing
  // at or above S1, so this branch does not search them.
  if (A >= S1) {
    if (A == S1 || A < S2) {
      refused = true;
    } else if (A == S2) {
      if (B < H)
        set_account_word(IFILE, 4, static_cast<int32_t>(B));
      else if (B == H) {
        // The area in hand and the released one together reach the used end, and both leave the
        // used part. With 65 to 129 in hand and H = 257, releasing 129 to 257 puts the end at 65;
        // the next area in hand comes from the records.
        set_account_word(IFILE, 5, static_cast<int32_t>(S1));
        ALNS03(IFILE);
      } else
        refused = true;
    } else if (A >= H) {
      refused = true;
    } else if (B < H) {
      // The released area lies higher and becomes the one in hand. The old one is filed while word
      // 3 still holds it.
      if (S1 > 0 && S2 > S1) ALPF03(IFILE, static_cast<int32_t>(S1), static_cast<int32_t>(S2));
      set_account_word(IFILE, 3, static_cast<int32_t>(A));
      set_account_word(IFILE, 4, static_cast<int32_t>(B));
    } else if (B == H) {
      set_account_word(IFILE, 5, static_cast<int32_t>(A));
    } else {
      refused = true;
    }
  } else {
    if (B > S1) {
      refused = true;
    } else {
      // Both neighbours may be free. With entries 65 to 129 and 193 to 257, releasing 129 to 193
      // moves A to 65 and Eend to 257, and one entry 65 to 257 is left. If B touches S1, the area
      // in hand grows downwards instead.
      const bool join = B == S1;
      int64_t Eend = join ? S2 : B;
      for_each_record(IFILE, [&](int32_t R) {
        const int32_t n = get(R + 1);
        for (int32_t k = 1; k <= n && !refused; ++k) {
          const int64_t st = entry_start(R, k), en = entry_end(R, k);
          // n was read before the loop, so holes and entries cleared on the way still come up
          // here, with start 0.
          if (st <= 0) continue;
          if (st > A) {
            if (Eend == st) {
              Eend = en;
              clear_entry(R, k, false);
            } else if (Eend > st) {
              refused = true;
            }
          } else if (st == A || A < en) {
            refused = true;
          } else if (A == en) {
            A = st;
            clear_entry(R, k, false);
          }
        }
        return !refused;
      });
      if (!refused) {
        if (join) {
          set_account_word(IFILE, 3, static_cast<int32_t>(A));
          set_account_word(IFILE, 4, static_cast<int32_t>(Eend));
        } else {
          // Filed after the walk, when the entries cleared by the merge are free to take it.
          ALPF03(IFILE, static_cast<int32_t>(A), static_cast<int32_t>(Eend));
        }
      }
    }
  }
  if (refused && s.IERR >= 0) {
    s.IERR = 1;
    if (s.IPSWAL >= 0) {
      dhs_print(" *** WARNING FROM " + name + " ***");
      dhs_print("Attempt to release area that was not allocated.");
      dhs_print("ERROR FLAG =" + I(1, 4) + args());
    }
  }
  if (s.IPSWAL >= 4) {
    MDMPAC(IFILE);
    DHSWLK();
  }
  if (s.IERR < 0) return error(-1);
  if (s.IPSWAL >= 3) dhs_print("LEAVING " + name);
}

}  // namespace

int32_t IAMS03(int32_t& IFILE, int32_t NW) {
  return allocate(0, IFILE, NW);
}
int32_t IAMD03(int32_t& IFILE, int32_t NW) {
  return allocate(1, IFILE, NW);
}
int32_t IAMI03(int32_t& IFILE, int32_t NW) {
  return allocate(2, IFILE, NW);
}
void REMS03(int32_t IFILE, int32_t IP, int32_t NW) {
  release(0, IFILE, IP, NW);
}
// Unlike its two twins this one answers a file that is not open or has no allocation with a
// warning, not an error.
void REMD03(int32_t IFILE, int32_t IP, int32_t NW) {
  release(1, IFILE, IP, NW);
}
void REMI03(int32_t IFILE, int32_t IP, int32_t NW) {
  release(2, IFILE, IP, NW);
}

// For areas not cut to sectors: trims inward and releases the whole sectors inside. With SL = 64,
// IP = 50 and NW = 200 that is 65 to 193; the words at both ends stay allocated. Without a whole
// sector inside nothing happens.
void release_whole_sectors(int kind, int32_t IFILE, int64_t IP, int64_t NW) {
  if (dhs.safe.IERR < 0 || IFILE < 1 || IFILE > dhs.safe.NMD || NW < 1) return;
  const int64_t SL = std::abs(NWSI02(IFILE));
  if (SL == 0) return;
  const int64_t first = ((IP - 2 + SL) / SL) * SL + 1;  // the first sector start at or after IP
  const int64_t end = ((IP + NW - 1) / SL) * SL + 1;    // the sector start at or before the end
  if (end - first < SL || first > INT32_MAX || end - first > INT32_MAX) return;
  const int32_t ip = static_cast<int32_t>(first), nw = static_cast<int32_t>(end - first);
  if (kind == 1) {
    REMD03(IFILE, ip, nw);
  } else if (kind == 2) {
    REMI03(IFILE, ip, nw);
  } else {
    REMS03(IFILE, ip, nw);
  }
  // The warning of a refused release is dropped here, so the caller does not see it.
  if (dhs.safe.IERR > 0) dhs.safe.IERR = 0;
}

void ALOP03(int32_t NWR, const int32_t* MMDFU, const int32_t* KMAX) {
  SAFE& s = dhs.safe;
  if (s.IERR < 0) return;
  const int32_t NMD = s.NMD, NCDA = dhs.cd.NCDAD;
  // The same usable words a block as in NWCD03. D is the first multiple of RL, plus 1, behind the
  // pointers: with NWR = 64, NMD = 3 and NCDA = 12 the pointers fill 41 to 52 and the records
  // start at 62.
  const int32_t RL = NWR - 3;
  const int32_t NWA = 10 * NMD + 11;
  const int32_t D = ((NCDA - 2 + NWA) / RL + 1) * RL + 1;
  int32_t P = D;
  const int32_t head[10] = {NWR, RL, 0, 0, 0, 0, 0, 0, 0, NWA};
  int32_t ip = 1;
  NCDW01(account_array, ip, 10, head);
  for (int32_t i = 1; i <= NMD; ++i) {
    const bool account = MMDFU[i - 1] > 0;
    // Words 5 and 7 start at NWR + 1, which keeps the first NWR words of a file out of allocation.
    const int32_t a[10] = {account ? 1 : 0, 0, 0, 0, NWR + 1, KMAX[i - 1] + 1, NWR + 1,
                           account ? P : 0, 0, 0};
    if (account) P += RL;
    ip = 10 * i + 1;
    NCDW01(account_array, ip, 10, a);
  }
  ip = NWA;
  CDAC01(account_array, ip, NCDA, 1);
  ip = D;
  if (P > D) CDAC01(account_array, ip, P - D, 0);
  // Has to follow the fill with 1: array 10 is in use up to P, and a pointer of 1 would hand out
  // its own books.
  put(NWA + 9, P);
  if (s.IERR < 0) {
    s.IERR = -1;
    dhs_error_return("ALOP03", -1);
    return;
  }
  if (s.IPSWAL >= 0) {
    dhs_print("ALLOCATION ACCOUNT OPENED FOR" + I(NCDA, 5) + " CD-ARRAYS");
    for (int32_t i = 1; i <= NMD; ++i)
      if (MMDFU[i - 1] > 0) dhs_print("ALLOCATION ACCOUNT OPENED FOR MD-FILE NO." + I(i, 4));
  }
}

void ALRE03(int32_t NWR, const int32_t* MMDFU, const int32_t* KMAX) {
  (void)NWR;
  SAFE& s = dhs.safe;
  if (s.IERR < 0 || dhs.cd.NCDAD < 10) return;
  for (int32_t i = 1; i <= s.NMD; ++i)
    if (MMDFU[i - 1] > 0 && KMAX[i - 1] > 0) {
      const int32_t S = std::max(1, MDPR02(i));
      // Just the limit follows the new size; free areas and the used end stay. It counts in
      // numbers, so 1280 words at 2 a number give 641.
      set_account_word(i, 6, KMAX[i - 1] / S + 1);
    }
  if (s.IERR < 0) {
    s.IERR = -1;
    dhs_error_return("ALRE03", -1);
    return;
  }
  if (s.IPSWAL >= 0)
    for (int32_t i = 1; i <= s.NMD; ++i)
      if (MMDFU[i - 1] > 0) dhs_print("ALLOCATION ACCOUNT MODIFIED FOR MD-FILE NO." + I(i, 4));
}

namespace {

// Reads the block at IPT: its keyword (texts turned to native order on a
// swapped file) and the word after the text. False on a read error.
bool read_keyword(int32_t IFILE, int32_t IPT, std::string& keyword, int32_t& text_words,
                  int32_t& length) {
  int32_t w[6] = {};
  int32_t ip = IPT;
  MARS02(IFILE, ip, 6, w);
  if (dhs.safe.IERR < 0) return false;
  SWPTXT(IFILE, w);
  keyword = unpack_text(w, 8);
  text_words = w[0] % 256;
  // The word after the text has index text_words in w. A text that would put it outside the six
  // words read gives length 0.
  length = text_words >= 1 && text_words < 6 ? w[text_words] : 0;
  return true;
}

// A stored account that can be trusted: ordered and saved below IPLU.
bool plausible(const std::vector<int32_t>& a) {
  // The order wanted is IPLU, used end, limit. An area in hand must lie between IPLU and the used
  // end, and a saved account's ten words below IPLU, where allocation does not reach.
  const int64_t isav = a[1], s1 = a[2], s2 = a[3], l1 = a[4], l2 = a[5], lu = a[6];
  const bool empty_slot = s1 <= 0 || s2 <= s1;
  if (lu < 1 || l1 < lu || l2 < l1) return false;
  if (!empty_slot && !(lu <= s1 && s2 <= l1)) return false;
  if (a[0] == 2 && (isav < 1 || isav + 9 >= lu)) return false;
  return true;
}

}  // namespace

// Sets up one file's account by the way the file is opened: new files get an ALLOCATE block
// written, old ones have it read back. RESTART and READ set the words themselves and return early.
// An OLD file without a usable account ends with ten zeros, which means no allocation.
void ALMD03(int32_t IFILE, int32_t NWR, int32_t IALLOC, int32_t KMAX, std::string_view STATUS,
            int32_t& IPT) {
  SAFE& s = dhs.safe;
  if (s.IERR < 0) return;
  const int32_t RL = NWR - 3;
  const int32_t NWA = 10 * s.NMD + 11;
  const int32_t P0 = get(NWA + 9);
  int32_t P = P0;
  const std::string status(rt::trim_right(STATUS));
  std::vector<int32_t> account(10, 0);
  auto opened_line = [&] {
    if (s.IPSWAL >= 0) dhs_print("MD-FILE" + I(IFILE, 4) + " ALLOCATION ACCOUNT OPENED");
  };
  auto write_block = [&](const std::vector<int32_t>& words) {
    const auto text = pack_keyword("ALLOCATE");
    int32_t block[14];
    std::copy(text.begin(), text.end(), block);
    // The length 11 counts itself and the ten account words; with three words of keyword the block
    // has 14.
    block[3] = 11;
    std::copy(words.begin(), words.end(), block + 4);
    MAWS02(IFILE, IPT, 14, block);
  };
  if (status == "SCRATCH" || status == "UNKNOWN" || status == "ANY") {
    if (IALLOC > 0) {
      account = {1, 0, 0, 0, NWR + 1, KMAX + 1, NWR + 1, 0, 0, 0};
      write_block(account);
      // Set after the block is written, because the place of a record in array 10 holds for this
      // run alone; the file keeps 0.
      account[7] = P;
      P += RL;
    }
  } else if (status == "NEW" || status == "EMPTY") {
    if (IALLOC > 0) {
      if (IPT == 1) {
        std::string keyword;
        int32_t words = 0, length = 0;
        // A leading block with one of these keywords is stepped over: 3 text words and length 11
        // move IPT from 1 to 15. A new file may hold nothing readable, so a read error is cleared
        // afterwards.
        if (read_keyword(IFILE, 1, keyword, words, length) &&
            (keyword == "VETRAK  " || keyword == "SCRATCH ") && length >= 1)
          IPT = 1 + words + length;
        if (s.IERR < 0) s.IERR = 0;
      }
      account = {2, IPT + 4, 0, 0, NWR + 1, KMAX + 1, NWR + 1, 0, 0, 0};
      write_block(account);
      account[7] = P;
      P += RL;
    }
  } else if (status == "OLD" || status == "READ" || status == "RESTART") {
    std::string keyword;
    int32_t words = 0, length = 0;
    const bool read = read_keyword(IFILE, IPT, keyword, words, length);
    const int32_t C = std::max(1, MDIP02(IFILE));
    std::vector<int32_t> stored(static_cast<size_t>(status == "RESTART" ? 10 : 10 * C), 0);
    bool have = read && keyword == "ALLOCATE";
    if (have) {
      IPT += words + 1;
      MARS02(IFILE, IPT, static_cast<int32_t>(stored.size()), stored.data());
      have = s.IERR >= 0;
    }
    if (s.IERR < 0) s.IERR = 0;
    stored.resize(10);
    if (status == "OLD") {
      if (have && stored[0] == 1) {
        opened_line();
        return;
      }
      if (have && stored[0] == 2) {
        // The limit is taken from KMAX, not from the stored word, as the file size may have
        // changed since.
        stored[5] = std::abs(KMAX) + 1;
        if (plausible(stored)) {
          account = stored;
          account[7] = P;
          P += RL;
        }
      }
    } else if (status == "RESTART") {
      if (!have) return;
      if (stored[0] == 2) {
        stored[5] = std::abs(KMAX) + 1;
        for (int32_t w = 1; w <= 10; ++w)
          set_account_word(IFILE, w, stored[static_cast<size_t>(w - 1)]);
      } else if (stored[0] == 1) {
        set_account_word(IFILE, 6, KMAX + 1);
        // MRC becomes the last used word, one before the used end in word 5.
        if (account_word(IFILE, 1) != 2) W(entry_of(IFILE) + pkt::MRC) = account_word(IFILE, 5) - 1;
      } else {
        return;
      }
      if (s.IERR < 0) {
        dhs_fail("ALMD03", -1);
        return;
      }
      if (s.IPSWAL >= 0) dhs_print("MD-FILE" + I(IFILE, 4) + " ALLOCATION ACCOUNT MODIFIED");
      return;
    } else {  // READ
      if (!have) {
        opened_line();
        return;
      }
      // Kind 3 makes try_file pass the file over and allocate end with -319.
      stored[0] = 3;
      stored[7] = 0;
      for (int32_t w = 1; w <= 10; ++w)
        set_account_word(IFILE, w, stored[static_cast<size_t>(w - 1)]);
      if (s.IERR < 0) {
        dhs_fail("ALMD03", -1);
        return;
      }
      opened_line();
      return;
    }
  } else {
    dhs_print("UNKNOWN FILE STATUS KEYWORD:" + status);
    dhs_fail("ALMD03", -2);
    return;
  }
  for (int32_t w = 1; w <= 10; ++w) set_account_word(IFILE, w, account[static_cast<size_t>(w - 1)]);
  // The new record is zeroed, which reads as no link and no entries, before the pointer moves past
  // it.
  if (P > P0) {
    int32_t ip = P0;
    CDAC01(account_array, ip, P - P0, 0);
  }
  put(NWA + 9, P);
  if (s.IERR < 0) {
    dhs_fail("ALMD03", -1);
    return;
  }
  opened_line();
}

}  // namespace tavik::support

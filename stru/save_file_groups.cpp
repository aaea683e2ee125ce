/*
 * Rebuilds element types, supermatrices, free arrays, macro data and the superelement table in
 * memory from the data blocks behind a control record. Words arrive through load_word and LOAD04
 * strictly in file order, so a count must be read before the words it announces, and a wrong count
 * puts what follows out of step. LTYP04 walks the mask of an element type and hands supermatrices
 * to LSPM04 and superelement data to LSES09, which goes on to LIAS09 or LCMD09. RESM03, RMAR03 and
 * the dump routines work on the directories that LSPM04 builds. Failures travel upward in the
 * shared IERR flag, and callers translate the codes they receive.
 */
#include <algorithm>
#include <array>
#include <string>

#include "stru/save_file.hpp"
#include "stru/save_file_words.hpp"
#include "support/datafile/accounts.hpp"
#include "support/datafile/cd_storage.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/transfers.hpp"
#include "support/datafile/word_transfers.hpp"

namespace tavik::stru {

using namespace save_file_words;

namespace {

// A LOAD04 failure inside a loader: below -2 a record out of place (code
// -3), else a failure of the data handling (-1).
void loader_load_failed(std::string_view routine) {
  // LOAD04's -3 and -4 both become -3 here, its -1 and -2 become -1. A caller of LCMD09 or LMAC04
  // therefore cannot tell a foreign record from a block out of sequence by the code.
  const int32_t code = ierr() < -2 ? -3 : -1;
  ierr() = 0;
  dhs_print(code == -3 ? "     A NON-DATA BLOCK ENCOUNTERED, OR DATA BLOCK NUMBER OUT OF SEQUENCE."
                       : "     NEGATIVE ERROR FLAG RECEIVED FROM Vetrak (DHS)");
  dhs_print("");
  dhs_print(" *** ERROR RETURN FROM " + std::string(routine));
  dhs_print("     ERROR FLAG =" + I(code, 5));
  ierr() = code;
}

}  // namespace

// Several calls may stand in one declaration with a single test of IERR after them: declarators
// are evaluated left to right, so the words come in file order, and LOAD04 does nothing once IERR
// is negative. Calls placed as arguments of one function would have no such fixed order. The value
// is meaningful only after IERR has been tested.
int32_t SaveFileLoader::load_word() {
  int32_t w = 0;
  LOAD04(1, 0, 0, &w, 0);
  return w;
}

// Reads a directory length NWA and then triples A, N, P, each followed at once by its N words or
// units unless the saved pointer is kept. The directory is rebuilt in CD-array IA in another order
// than on the file: target, pointer, N. With ISTYP 2 and IFLAG -3 the file words 12, 40, 900
// become the directory entry 16, 900, 40 and no units are read. IPA and NWA return the directory's
// start and length.
void SaveFileLoader::LCMD09(int32_t IA, int32_t ISTYP, int32_t& IPA, int32_t& NWA, int32_t IFLAG) {
  if (ierr() < 0) return;
  if (ipsw() >= 3) {
    dhs_print("");
    dhs_print(std::string(15, ' ') + " ENTERING LCMD09     IA,ISTYP,IFLAG  =" + I(IA, 5) +
              I(ISTYP, 5) + I(IFLAG, 5));
  }
  // Refused before any word is read, so the position in the save file has not moved.
  if (IA <= 0 || (ISTYP != 1 && ISTYP != 2)) {
    dhs_print("");
    dhs_print("     INPUT ARGUMENT IN ERROR");
    dhs_print("     IA    =" + I(IA, 5));
    dhs_print("     ISTYP =" + I(ISTYP, 5));
    ierr() = -2;
    return;
  }
  NWA = load_word();
  if (ierr() < 0) return loader_load_failed("LCMD09");
  // The directory is reserved before the arrays are, so its start is fixed even when A names the
  // same CD-array as IA and the data are allocated there too.
  IPA = support::IACD03(IA, NWA);
  if (ierr() < 0) return;
  int32_t ip = IPA;
  // Runs over whole triples: an NWA of 6 gives k = 1 and 4, an NWA of 0 none. The test on k + 2
  // keeps the writes within the NWA words reserved.
  for (int32_t k = 1; k + 2 <= NWA; k += 3) {
    int32_t A = load_word(), N = load_word(), P = load_word();
    if (ierr() < 0) return loader_load_failed("LCMD09");
    int32_t pointer = 0, target = A;
    // In the negative modes the MD units are not on the save file, so nothing may be allocated or
    // read for them; CD data (ISTYP 1) follow in every mode.
    const bool keep = ISTYP == 2 && IFLAG < 0;
    // A zero array number or a zero length marks an empty entry. It keeps pointer 0 in the
    // directory, which also stops the load further down.
    if (A != 0 && N != 0) {
      if (ISTYP == 1) {
        pointer = support::IACD03(A, N);
      } else if (keep) {
        pointer = P;
        // Mode -3 enters a file number 4 higher than the saved one; the pointer and the length
        // stay as saved.
        if (IFLAG == -3) target = A + 4;
      } else {
        pointer = support::IAMD03(target, N);
      }
    }
    if (ierr() < 0) return;
    // The entry is written through ip, so that IPA still names the start of the directory on
    // return.
    SCDW00(IA, ip, target);
    SCDW00(IA, ip, pointer);
    SCDW00(IA, ip, N);
    if (!keep && N != 0 && pointer != 0) {
      // ISTYP can be passed straight on because LOAD04 uses the same codes: 1 for a CD-array, 2
      // for an MD-file. The data must be taken now, since the next triple lies directly behind
      // them.
      LOAD04(N, target, pointer, nullptr, ISTYP);
      if (ierr() < 0) return loader_load_failed("LCMD09");
    }
  }
  if (ipsw() >= 3) {
    dhs_print("");
    dhs_print(std::string(15, ' ') + " LEAVING  LCMD09     IPA,NWA   =" + I(IPA, 5) + I(NWA, 5));
  }
}

// Takes a header (a count and its words) and then the macro words (a count and the words), which
// go to a new area of the macro array. The header is read in every mode to get past it, but
// compared only for IFLAG -4. A difference there ends the load before any macro word is read or
// allocated.
void SaveFileLoader::LMAC04(int32_t IFLAG) {
  if (ierr() < 0) return;
  if (ipsw() >= 3) {
    dhs_print("");
    dhs_print(std::string(15, ' ') + " ENTERING LMAC04      IFLAG  =" + I(IFLAG, 5));
  }
  const int32_t nh = load_word();
  if (ierr() < 0) return loader_load_failed("LMAC04");
  // A negative count is treated like 0: the header is empty and the next word is taken as the
  // macro count.
  std::vector<int32_t> header(static_cast<size_t>(std::max(nh, 0)));
  if (nh > 0) LOAD04(nh, 0, 0, header.data(), 0);
  if (ierr() < 0) return loader_load_failed("LMAC04");
  if (IFLAG == -4) {
    // The header's counts of CD-arrays, MD-files and save files and the
    // control-packet length must be this system's.
    const std::array<int32_t, 4> now{dhs.safe.NCDA, dhs.fil.NMDF, dhs.fil.NSF, dhs.fil.LENFT};
    for (size_t k = 0; k < now.size(); ++k) {
      // A header shorter than the four values counts as zero in the missing places, so it is
      // refused unless the system's value is zero as well.
      const int32_t saved = k < header.size() ? header[k] : 0;
      if (saved == now[k]) continue;
      // Both rows are printed whole, this system's values first and the saved ones below, although
      // the comparison stops at the first difference.
      std::string a, b;
      for (size_t j = 0; j < now.size(); ++j) {
        a += I(now[j], 10);
        b += I(j < header.size() ? header[j] : 0, 10);
      }
      dhs_print(" *** ERROR IN DATA FROM SAVE FILE ***");
      dhs_print(a);
      dhs_print(b);
      // The code tells which value differs: -11 the CD-arrays, -12 the MD-files, -13 the save
      // files, -14 the control-packet length. If the first two agree and the third does not, k is
      // 2 and IERR becomes -13.
      ierr() = -11 - static_cast<int32_t>(k);
      return;
    }
  }
  const int32_t nwmac = load_word();
  if (ierr() < 0) return loader_load_failed("LMAC04");
  // A count of zero or less means no macro data: nothing is allocated and the load still succeeds.
  if (nwmac > 0) {
    const int32_t ip = support::IACD03(macro_array, nwmac);
    if (ierr() < 0) return;
    LOAD04(nwmac, macro_array, ip, nullptr, 1);
    if (ierr() < 0) return loader_load_failed("LMAC04");
  }
  if (ipsw() >= 3) {
    dhs_print("");
    dhs_print(std::string(15, ' ') + " LEAVING  LMAC04     NWMAC   =" + I(nwmac, 5));
  }
}

namespace {

// Gives at most six words for a trace line; a shorter mask gives a shorter string.
std::string first_six(std::span<const int32_t> words) {
  std::string m;
  for (size_t k = 0; k < std::min<size_t>(words.size(), 6); ++k) m += I(words[k], 7);
  return m;
}

using MarsArray = std::array<int32_t, 4>;  // ID1, ID2, IPL, IPPMA

// The MARS list at IP38 of the directory array (none for IP38 0).
std::vector<MarsArray> read_mars(int32_t IP38) {
  // An empty list is returned both for "no list" and after a failure, so the caller has to test
  // IERR before it trusts the result.
  std::vector<MarsArray> list;
  if (IP38 < 1) return list;
  int32_t at = IP38, nmars = 0;
  support::NCDR01(supermatrix_directory_array, at, 1, &nmars);
  // After the first read, at stands on the first array's ID1. The count is compared with a quarter
  // of the words NWCD03 reports, since the product 4 * nmars could overflow: a damaged count of
  // 600,000,000 would need 2,400,000,000, beyond 32 bits.
  if (ierr() < 0 || nmars < 0 || nmars > support::NWCD03(supermatrix_directory_array, at) / 4) {
    // A flag already negative from the read is kept; a count that does not fit gets -3.
    if (ierr() >= 0) ierr() = -3;
    return list;
  }
  list.resize(static_cast<size_t>(nmars));
  for (MarsArray& m : list) support::NCDR01(supermatrix_directory_array, at, 4, m.data());
  return list;
}

}  // namespace

// Gives back what an element type loaded before it is loaded again: its
// areas (newest first, so that each lies at the top of its account) and
// its supermatrices. Its MARS list and its subelement link stay.
void SaveFileLoader::release_element_type(int32_t IELT, ElementType& et) {
  if (ipsw() >= 3)
    dhs_print("     RELEASED DATA OF ELEMENT TYPE NO." + I(IELT, 7) +
              " WITH MASK=" + first_six(et.mask));
  for (auto a = et.areas.rbegin(); a != et.areas.rend() && ierr() >= 0; ++a) {
    // An area that is not owned holds a pointer taken over from the save file. Its units were not
    // allocated by the load and must not be given back by it.
    if (!a->owned) continue;
    if (a->code == 19) {
      support::REMD03(a->array, a->pointer, a->words);
      // A positive status from the release is not taken as a failure and is cleared, so that it
      // does not reach the caller.
      if (ierr() > 0) ierr() = 0;
    } else {
      // Codes 18 and 27 both lie in a CD-array and are released by words; only code 19 is counted
      // in units of an MD-file.
      support::RECD03(a->array, a->pointer, a->words);
    }
  }
  for (auto m = et.supermatrices.rbegin(); m != et.supermatrices.rend() && ierr() >= 0; ++m)
    RESM03(supermatrix_directory_array, *m);
  // The lists are emptied even if a release failed, so a later load of the type cannot release the
  // same area twice.
  et.areas.clear();
  et.supermatrices.clear();
  // These two described the area of code 27, which has just been given back.
  et.MPLCD = et.NELT = 0;
}

// Takes the mask from IWORK(1..n+1), where LCON04 left the control words, releases what an earlier
// load of the type holds and then reads the data for each mask word in turn. Areas are recorded in
// the ElementType before their words are read, so after a failure halfway a later load of the same
// type can still release them. The codes separate a stop at a foreign record (-2) and a failed
// allocation (-8) from errors of this record alone.
void SaveFileLoader::LTYP04(int32_t IELT, int32_t IAF, int32_t IFILE, int32_t IFLAG) {
  if (ierr() < 0) return;
  const int32_t n = IWORK(1);
  // The mask is copied out before the first read, so the walk below and the error report do not
  // depend on IWORK staying unchanged.
  std::vector<int32_t> mask_words(static_cast<size_t>(std::max(n, 0)));
  for (int32_t k = 1; k <= n; ++k) mask_words[static_cast<size_t>(k - 1)] = IWORK(1 + k);
  auto entry_block = [&] {
    dhs_print("");
    dhs_print("     ENTERING LTYP04 :");
    dhs_print("     IELT =" + I(IELT, 6) + " IAF =" + I(IAF, 6) + " IFILE =" + I(IFILE, 6) +
              " IFLAG =" + I(IFLAG, 6));
    dhs_print("     MASK =");
    std::string line;
    for (int32_t k = 1; k <= n; ++k) {
      line += I(mask_words[static_cast<size_t>(k - 1)], 10);
      if (k % 10 == 0 || k == n) {
        dhs_print(line);
        line.clear();
      }
    }
  };
  if (ipsw() >= 3) entry_block();
  int32_t mask = 0;
  // Captures mask by reference, so the report names the mask word being loaded at the time; it
  // shows 0 for a failure before the walk has begun.
  auto failed = [&](int32_t code) {
    ierr() = 0;
    dhs_print("");
    dhs_print("");
    dhs_print("");
    dhs_print(" *** ERROR RETURN FROM LTYP04 ***");
    dhs_print("");
    dhs_print("     ERROR FLAG =" + I(code, 3));
    entry_block();
    dhs_print("     ERROR OCCURRING WHEN IMASK =" + I(mask, 6));
    dhs_print("     LEAVING LTYP04");
    ierr() = code;
  };
  // A LOAD04 failure: a record other than a data block stops the type (-2),
  // the others are errors of this record.
  auto load_failed = [&] { failed(ierr() == -3 ? -2 : -4); };
  // A supermatrix that did not load: -2 as above, else an error of the record.
  auto matrix_failed = [&] { failed(ierr() == -2 ? -2 : -7); };
  // Tested before the map is indexed, because indexing creates an entry for IELT.
  if (IAF < 1 || IAF > dhs.safe.NCDA) return failed(-8);
  ElementType& et = element_types()[IELT];
  // A non-empty mask is the sign of an earlier load, even one that failed, since the mask is
  // stored before any data are read.
  if (!et.mask.empty()) {
    release_element_type(IELT, et);
    if (ierr() < 0) return failed(-1);
  }
  et.mask = mask_words;
  for (int32_t k = 1; k <= n; ++k) {
    mask = mask_words[static_cast<size_t>(k - 1)];
    // A zero mask word stands for no data: no word is read from the save file for it.
    if (mask == 0) continue;
    switch (mask) {
      case 18: {  // a word count and the words, into CD-array IAF
        const int32_t nw = load_word();
        if (ierr() < 0) return load_failed();
        if (nw < 0) return failed(-5);
        // An empty array has no area, so there is nothing to record for a later release.
        if (nw == 0) break;
        const int32_t ip = support::IACD03(IAF, nw);
        if (ierr() < 0) return failed(-8);
        // Recorded before the transfer: if LOAD04 fails, the area is still known and can be
        // released.
        et.areas.push_back({18, IAF, ip, nw, true});
        LOAD04(nw, IAF, ip, nullptr, 1);
        if (ierr() < 0) return load_failed();
        break;
      }
      case 19: {  // an MD array: its saved pointer, its units, then (mode 1) the units
        // Both words are present in every mode; whether the units follow them depends on IFLAG.
        const int32_t saved = load_word(), units = load_word();
        if (ierr() < 0) return load_failed();
        if (units < 0) return failed(-5);
        if (IFLAG < 0) {
          // The saved pointer is kept as it is and marked as not owned, so releasing the type
          // leaves those units alone.
          et.areas.push_back({19, IFILE, saved, units, false});
          break;
        }
        if (units == 0) break;
        int32_t file = IFILE;
        const int32_t ip = support::IAMD03(file, units);
        if (ierr() < 0) return failed(-8);
        // A positive status from the allocation is accepted and must not remain in IERR for later
        // steps.
        if (ierr() > 0) ierr() = 0;
        et.areas.push_back({19, file, ip, units, true});
        LOAD04(units, file, ip, nullptr, 2);
        if (ierr() < 0) return load_failed();
        break;
      }
      case 20: {  // a supermatrix of the element type
        int32_t a = 0, p = 0;
        LSPM04(a, p, IFILE);
        if (ierr() < 0) return matrix_failed();
        // The array number is dropped because LSPM04 sets it to the directory array alone; the
        // position p is enough to release the matrix.
        et.supermatrices.push_back(p);
        break;
      }
      case 26: {  // MARS arrays: a count, then ID1, ID2, IPL and a supermatrix each
        // All arrays of the record are loaded into incoming before the held list is touched. A
        // failed read therefore leaves the old list and its supermatrices in place, and only the
        // new matrices are given back.
        const int32_t nm = load_word();
        if (ierr() < 0) return load_failed();
        if (nm < 0) return failed(-5);
        std::vector<MarsArray> incoming;
        // The supermatrices of this record, given back when it fails.
        auto undo = [&] {
          // The flag is set aside because RESM03 returns at once while IERR is negative and would
          // release nothing. It is restored afterwards, as load_failed and matrix_failed choose
          // their codes from it.
          const int32_t code = ierr();
          ierr() = 0;
          for (auto m = incoming.rbegin(); m != incoming.rend(); ++m)
            RESM03(supermatrix_directory_array, (*m)[3]);
          ierr() = code;
        };
        for (int32_t j = 0; j < nm; ++j) {
          MarsArray m{};
          // The three words are read by separate statements to keep the file order; one test after
          // them is enough, because a failure makes the later reads do nothing.
          m[0] = load_word();
          m[1] = load_word();
          m[2] = load_word();
          if (ierr() < 0) {
            undo();
            return load_failed();
          }
          int32_t a = 0;
          // LSPM04 writes the position of the new directory straight into the IPPMA place of the
          // entry.
          LSPM04(a, m[3], IFILE);
          if (ierr() < 0) {
            undo();
            return matrix_failed();
          }
          incoming.push_back(m);
        }
        const bool reload = et.IP38 > 0;
        std::vector<MarsArray> merged = read_mars(et.IP38);
        if (ierr() < 0) return failed(-1);
        // Remembers the length of the list as it is stored, since merged may grow below while the
        // old area has to be released with its old size.
        const size_t old_count = merged.size();
        for (const MarsArray& m : incoming) {
          // The search covers merged as it stands, including arrays added earlier in this loop. If
          // the record itself holds the same ID1 and ID2 twice, the later one replaces the
          // earlier, whose supermatrix is released.
          auto same = std::find_if(merged.begin(), merged.end(), [&](const MarsArray& o) {
            return o[0] == m[0] && o[1] == m[1];
          });
          // Counted from 1. For an array not found this is already the place that push_back gives
          // it: with three arrays held, the new one is number 4.
          const int32_t imars = static_cast<int32_t>(same - merged.begin()) + 1;
          if (same != merged.end()) {
            const MarsArray old = *same;
            if (ipsw() >= 3) {
              dhs_print("     RELEASED MARS ARRAY NO. =" + I(imars, 3) +
                        " NMARS=" + I(static_cast<int32_t>(merged.size()), 7));
              dhs_print("     ID1=" + I(old[0], 4) + " ID2=" + I(old[1], 4) +
                        " IPL=" + I(old[2], 4) + " IPPMA=" + I(old[3], 9));
            }
            // The old supermatrix must go before its entry is overwritten, as the entry holds the
            // pointer to it.
            if (old[3] > 0) RESM03(supermatrix_directory_array, old[3]);
            if (ierr() < 0) return failed(-1);
            *same = m;
          } else {
            merged.push_back(m);
          }
          if (reload && ipsw() >= 3)
            dhs_print("     MERGE RETRACK DATA FOR IELT=" + I(IELT, 7) + " IMARS=" + I(imars, 7) +
                      " NMARS=" + I(static_cast<int32_t>(merged.size()), 7) + " ID1=" + I(m[0], 4) +
                      " ID2=" + I(m[1], 4) + " IPL=" + I(m[2], 4));
        }
        // The stored list cannot grow in place, so it is released and written anew. With three
        // arrays held and two incoming, one of them a replacement, 13 words are given back and 17
        // allocated for four arrays.
        if (reload)
          support::RECD03(supermatrix_directory_array, et.IP38,
                          1 + 4 * static_cast<int32_t>(old_count));
        // Cleared between release and allocation: if a later step fails, the element type does not
        // point to a list that has been given back.
        et.IP38 = 0;
        const int32_t nmars = static_cast<int32_t>(merged.size());
        int32_t ip = support::IACD03(supermatrix_directory_array, 1 + 4 * nmars);
        if (ierr() < 0) return failed(-8);
        // ip serves as the running position of the writes, so the start of the list is kept
        // separately.
        const int32_t list = ip;
        support::NCDW01(supermatrix_directory_array, ip, 1, &nmars);
        for (const MarsArray& m : merged)
          support::NCDW01(supermatrix_directory_array, ip, 4, m.data());
        if (ierr() < 0) return failed(-8);
        // Set only once the whole list has been written without an error.
        et.IP38 = list;
        break;
      }
      case 27: {  // MPLCD: one word per element of the type
        const int32_t nelt = load_word();
        if (ierr() < 0) return load_failed();
        if (nelt < 0) return failed(-5);
        if (ipsw() >= 3)
          dhs_print("     ALLOCATING MPLCD FOR IELT:" + I(IELT, 8) + " NELT:" + I(nelt, 8) +
                    " ICODE" + I(mask, 8));
        // With no elements nothing is allocated and MPLCD and NELT are left as they stand.
        if (nelt == 0) break;
        const int32_t ip = support::IACD03(IAF, nelt);
        if (ierr() < 0) return failed(-8);
        et.areas.push_back({27, IAF, ip, nelt, true});
        // Set before the words are read, like the area record; both are cleared again when the
        // type is released.
        et.MPLCD = ip;
        et.NELT = nelt;
        LOAD04(nelt, IAF, ip, nullptr, 1);
        if (ierr() < 0) return load_failed();
        break;
      }
      case 28: {  // the element type whose subelement this one is
        const int32_t parent = load_word();
        if (ierr() < 0) return load_failed();
        // The link must name another type with a positive number. It is not checked whether that
        // type has been loaded.
        if (parent < 1 || parent == IELT) return failed(-6);
        if (ipsw() >= 3)
          dhs_print("     LOADING OF ELEMENT TYPE NO." + I(IELT, 6) +
                    " BEING SUBELEMENT OF ELEMENT TYPE NO." + I(parent, 6));
        et.parent = parent;
        break;
      }
      case superelement_table_code:
      case superelement_arrays_code:
        LSES09(IELT, mask, IFLAG);
        // A record out of place stops the type (-2); a failure of the data
        // handling is fatal; the others are errors of this record.
        if (ierr() < 0) return failed(ierr() == -3 ? -2 : ierr() == -1 ? -8 : ierr());
        break;
      default:
        // An unknown code has no known length, so the data behind it cannot be located and the
        // rest of the record has to be given up.
        return failed(-3);
    }
  }
  if (ipsw() >= 3) {
    dhs_print("     LOADED DATA OF ELEMENT TYPE NO." + I(IELT, 7) +
              " WITH MASK=" + first_six(mask_words));
    dhs_print("     LEAVING LTYP04");
  }
}

// Allocates the four words that head a supermatrix directory: MD-file, data pointer, units and
// count of saved words. It does not fill them; LSPM04 does that after the data have been loaded.
void SaveFileLoader::ALSM03(int32_t MDI, int32_t& IPMDI, int32_t IFILE) {
  if (ierr() < 0) return;
  auto failed = [&](int32_t code) {
    ierr() = 0;
    for (int k = 0; k < 3; ++k) dhs_print("");
    dhs_print(" *** ERROR RETURN FROM ALSM03 ***");
    dhs_print("");
    dhs_print("     ERROR FLAG =" + I(code, 3));
    dhs_print("");
    dhs_print("     ENTERING ALSM03 : MDI=" + I(MDI, 5) + " IPMDI=" + I(IPMDI, 9) +
              " IFILE=" + I(IFILE, 5));
    dhs_print("");
    dhs_print("     VALUES OF ELEMENTS MAXSUB AND NCDA OF COMMON/SAFE/ :" + I(dhs.safe.MAXSUB, 4) +
              I(dhs.safe.NCDA, 4));
    dhs_print("");
    dhs_print("     DUMP OF MDI OF THE SUPERMATRIX IS ATTEMPTED");
    ierr() = code;
    // PMDI03 finds the negative flag set, so it reports that the dump is prohibited and leaves the
    // code as it is.
    PMDI03(MDI, IPMDI, 0);
  };
  // Both numbers are checked against the system's counts before anything is allocated.
  if (MDI < 1 || MDI > dhs.safe.NCDA || IFILE < 1 || IFILE > dhs.fil.NMDF) return failed(-2);
  IPMDI = support::IACD03(MDI, 4);
  if (ierr() < 0) return failed(-1);
  if (ipsw() >= 3) {
    dhs_print("");
    dhs_print("     LEAVING ALSM03 : IFILE=" + I(IFILE, 5));
  }
}

// Reads the saved directory, then the data, and builds a directory of 4 + nwmdi words in the
// supermatrix directory array. The head is written only after the data have arrived. IARR and IP
// are set only on success, so a caller must not use them after a negative IERR.
void SaveFileLoader::LSPM04(int32_t& IARR, int32_t& IP, int32_t IFILE) {
  if (ierr() < 0) return;
  if (ipsw() >= 3) {
    dhs_print("");
    dhs_print("     ENTERING LSPM04 : IFILE =" + I(IFILE, 4));
  }
  auto failed = [&](int32_t code) {
    ierr() = 0;
    for (int k = 0; k < 3; ++k) dhs_print("");
    dhs_print(" *** ERROR RETURN FROM LSPM04 ***");
    dhs_print("");
    dhs_print("     ERROR FLAG =" + I(code, 3));
    ierr() = code;
  };
  // A record out of place stops the load there (-2); other failures -3.
  auto load_failed = [&] { failed(ierr() == -3 ? -2 : -3); };
  const int32_t nwmdi = load_word();
  if (ierr() < 0) return load_failed();
  // Held locally until the data are loaded. A negative count gives an empty array, and readers of
  // the directory treat the stored negative count as 0 too.
  std::vector<int32_t> saved(static_cast<size_t>(std::max(nwmdi, 0)));
  if (nwmdi > 0) LOAD04(nwmdi, 0, 0, saved.data(), 0);
  if (ierr() < 0) return load_failed();
  const int32_t units = load_word();
  if (ierr() < 0) return load_failed();
  int32_t ipmdi = 0;
  ALSM03(supermatrix_directory_array, ipmdi, IFILE);
  // Any code of ALSM03 becomes -3 here. Its own -2, a bad argument, would otherwise be taken by
  // LTYP04 for a record out of place and stop the type.
  if (ierr() < 0) return failed(-3);
  int32_t file = IFILE;
  // A matrix without units gets pointer 0 and no MD area. RESM03 then skips the data release, and
  // PSMS05 prints it as equal to zero.
  const int32_t ipdata = units > 0 ? support::IAMD03(file, units) : 0;
  if (ierr() < 0) return failed(-3);
  if (units > 0) LOAD04(units, IFILE, ipdata, nullptr, 2);
  if (ierr() < 0) return load_failed();
  const std::array<int32_t, 4> head{IFILE, ipdata, units, nwmdi};
  int32_t at = ipmdi;
  support::NCDW01(supermatrix_directory_array, at, 4, head.data());
  if (nwmdi > 0) {
    // These words have to lie directly behind the four of the head, because read_directory and
    // RESM03 treat both as one block. Nothing may allocate in the directory array between the two
    // allocations. With ipmdi 101 and nwmdi 6 the head is 101 to 104, the saved words are 105 to
    // 110, and a release gives back 10 words from 101.
    int32_t more = support::IACD03(supermatrix_directory_array, nwmdi);
    support::NCDW01(supermatrix_directory_array, more, nwmdi, saved.data());
  }
  if (ierr() < 0) return failed(-3);
  IARR = supermatrix_directory_array;
  IP = ipmdi;
  if (ipsw() >= 3) {
    dhs_print("");
    dhs_print("     LEAVING LSPM04 : IARR =" + I(IARR, 4) + " IP =" + I(IP, 8));
  }
}

// Releases the data of a supermatrix and then its directory. The head has to be read first, since
// the file, the pointer and the size of the data are known only from there. The caller must drop
// its own copy of IPMDI afterwards.
void SaveFileLoader::RESM03(int32_t MDI, int32_t IPMDI) {
  if (ierr() < 0) return;
  dhs_print(" RELEASE OF MATRIX WITH POINTER TO MDI =" + I(IPMDI, 8));
  std::array<int32_t, 4> head{};
  // A copy, because the read moves the position on while IPMDI is still needed for the release and
  // the messages.
  int32_t at = IPMDI;
  support::NCDR01(MDI, at, 4, head.data());
  if (ierr() < 0) {
    const int32_t code = ierr();
    ierr() = 0;
    for (int k = 0; k < 3; ++k) dhs_print("");
    dhs_print(" *** ERROR RETURN FROM RESM03 ***");
    dhs_print("     ERROR FLAG =" + I(code, 3));
    dhs_print("");
    dhs_print("     ENTERING RESM03 : MDI=" + I(MDI, 4) + " IPMDI=" + I(IPMDI, 6));
    ierr() = code;
    PMDI03(MDI, IPMDI, 0);
    return;
  }
  if (ipsw() >= 3) PSMS05(MDI, IPMDI, 0);
  if (head[2] > 0) support::REMD03(head[0], head[1], head[2]);
  // The four head words and the saved words go back in one piece; a negative saved count adds
  // nothing.
  support::RECD03(MDI, IPMDI, 4 + std::max(head[3], 0));
  // A positive status is reported as a warning and cleared, so the caller sees success.
  if (ierr() > 0) {
    dhs_print("");
    dhs_print("");
    dhs_print(" *** WARNING FROM RESM03 ***");
    dhs_print("     STATUS FLAG =" + I(ierr(), 3));
    ierr() = 0;
    PMDI03(MDI, IPMDI, 0);
  }
}

// Works from 1 in both indices. For a general 3 x 4 matrix, entry (2, 3) is at 2 + 3 * 2 = 8 by
// columns and at 3 + 4 * 1 = 7 by rows. IER is set on each call, and the shared IERR is not
// touched.
int32_t INDX29(int32_t I_, int32_t K, int32_t M, int32_t N, int32_t ITYP, int32_t IORD,
               int32_t& IER) {
  IER = 0;
  auto failed = [&](const std::string& what) {
    IER = -1;
    for (int k = 0; k < 3; ++k) dhs_print("");
    dhs_print(" *** ERROR RETURN FROM INDX29 ***");
    dhs_print("");
    dhs_print("     ERROR FLAG =" + I(IER, 3));
    dhs_print("");
    dhs_print(what);
    return 0;
  };
  // The range is checked first for every type, since the formulas below would give a plausible but
  // wrong position for an index outside the matrix.
  if (I_ < 1 || K < 1 || I_ > M || K > N)
    return failed("     I =" + I(I_, 3) + "   K =" + I(K, 3) + "   M =" + I(M, 3) +
                  "   N =" + I(N, 3));
  if (ITYP > 4) return IORD < 2 ? I_ + M * (K - 1) : K + N * (I_ - 1);
  if (ITYP == 4) {
    // Entries (I, K) and (K, I) share one place in the upper triangle: both (2, 3) and (3, 2) give
    // 2 + 3 * 2 / 2 = 5, and the diagonal entry (3, 3) follows at 6.
    if (I_ < K) return I_ + K * (K - 1) / 2;
    if (I_ == K) return I_ * (I_ + 1) / 2;
    return K + I_ * (I_ - 1) / 2;
  }
  if (I_ == K) return I_;
  return failed("     I =" + I(I_, 3) + "   K =" + I(K, 3) + "   ITYP =" + I(ITYP, 3));
}

// ---- Superelement data -------------------------------------------------

void SaveFileLoader::PIAS05(int32_t& IER) {
  IER = 0;
  if (ierr() < 0) return;
  const Iselty& t = iselty();
  std::vector<int32_t> ias(static_cast<size_t>(std::max(t.NIAS, 0)));
  if (t.NIAS > 0) {
    int32_t at = t.IPIAS;
    // A length without a position means that the table has not been allocated yet; this is
    // reported instead of reading from position 0.
    if (t.IPIAS < 1)
      ierr() = -1;
    else
      support::NCDR01(t.IA, at, t.NIAS, ias.data());
  }
  if (ierr() < 0) {
    ierr() = 0;
    IER = -1;
    dhs_print("");
    dhs_print(" ERROR RETURN FROM PIAS05");
    dhs_print(" ERROR FLAG =" + I(IER, 5));
    ierr() = IER;
    return;
  }
  for (const char* line :
       {"1", " TABLE OF SUPERELEMENTS AND TRANS-ELEMENTS INCLUDED IN THIS RUN", " *", "",
        " SELTYP - USER DEFINED NUMBER OF THE SUPERELEMENT",
        "          IF NEGATIV, IT REFERES TO THE PARENT OF THE TRANS-ELEMENT.",
        " IELT   - ELEMENT NUMBER DEFINED BY Vetrak", " LEVEL  - LEVEL AS DEFINED BY THE USER",
        " NLEVEL - LEVEL AS DEFINED BY Vetrak", " NSE    - NUMBER OF SUBELEMENTS",
        "          IF NEGATIV, THE Vetrak NUMBER OF THE PARENT.", "",
        " TYPE     SELTYP      IELT     LEVEL    NLEVEL       NSE", " *"})
    dhs_print(line);
  // Entries count from 0 here, three words each: k is 0 for SELTYP, 1 for IELT and 2 for LEVEL.
  auto word = [&](int32_t e, int32_t k) { return ias[static_cast<size_t>(3 * e + k)]; };
  const int32_t entries = t.NIAS / 3;
  for (int32_t e = 0; e < entries; ++e) {
    const int32_t seltyp = word(e, 0), ielt = word(e, 1), level = word(e, 2);
    if (ielt < 1) {
      dhs_print(" EMPTY" + I(seltyp, 10) + I(ielt, 10) + I(level, 10));
    } else if (seltyp < 0) {
      // A trans-element takes its parent's level; its NSE names the parent.
      const int32_t parent = -seltyp;
      // Element k is entry k, so the parent's level is found at index parent - 1. For SELTYP -2
      // with level 3 in the second entry, the line shows NLEVEL 3 and NSE -2. A parent beyond the
      // table gives level 0.
      const int32_t nlevel = parent <= entries ? word(parent - 1, 2) : 0;
      dhs_print(" TRANS" + I(seltyp, 10) + I(ielt, 10) + I(level, 10) + I(nlevel, 10) +
                I(-parent, 10));
    } else {
      // The table holds no subelement lists: a built entry counts none.
      dhs_print(" BUILT" + I(seltyp, 10) + I(ielt, 10) + I(level, 10) + I(level, 10) + I(0, 10));
    }
  }
}

// Merges the saved index table into the one in memory. The work is done on the local copy now,
// which is written back after all entries have been checked, so a refused table leaves the stored
// one unchanged. IPIAS is returned only after a successful write.
void SaveFileLoader::LIAS09(int32_t IA, int32_t& IPIAS, int32_t& IER) {
  IER = 0;
  if (ierr() < 0) return;
  Iselty& t = iselty();
  if (ipsw() >= 3) {
    dhs_print("");
    dhs_print(std::string(10, ' ') + " ENTERING LIAS09     IA =" + I(IA, 5));
  }
  auto failed = [&](int32_t code, const std::string& why) {
    ierr() = 0;
    if (!why.empty()) dhs_print(why);
    dhs_print("");
    dhs_print(" *** ERROR RETURN FROM LIAS09 ***");
    dhs_print("     ERROR FLAG =" + I(code, 5));
    IER = code;
    ierr() = code;
  };
  // A record out of place (-3) or a block out of sequence (-4) keeps its
  // flag, so that the walk can look at the record; other failures -1.
  auto load_failed = [&] {
    const int32_t f = ierr();
    failed(f == -3 || f == -4 ? f : -1, "     NEGATIVE ERROR FLAG RECEIVED FROM Vetrak LOAD04.");
  };
  auto dhs_failed = [&] { failed(-1, "     NEGATIVE ERROR FLAG RECEIVED FROM Vetrak-DHS."); };
  const int32_t nw = load_word();
  if (ierr() < 0) return load_failed();
  // NIAS has to be set before the load, as the saved length must match it exactly; with its
  // initial value 0 only an empty table passes.
  if (nw != t.NIAS)
    return failed(-5, "     LENGTH OF IAS ON SAVE FILE DIFFERS FROM NIAS IN COMMON/ISELTY/.");
  // Computed in 64 bits: a MAXSUB of 40,000 gives 3,200,000,000, more than 32 bits hold.
  const int64_t scratch = 2LL * dhs.safe.MAXSUB * dhs.safe.MAXSUB;
  if (nw > scratch)
    return failed(-5, "     LOCAL SCRATCH ARRAY IS TOO SMALL. SHOULD BE" + I(nw, 5));
  // The saved table, no longer than the temporary area of WORK.
  std::vector<int32_t> saved_table(static_cast<size_t>(std::max(nw, 0)));
  const int32_t* saved = saved_table.data();
  if (nw > 0) LOAD04(nw, 0, 0, saved_table.data(), 0);
  if (ierr() < 0) return load_failed();
  // The table in memory: allocated at the first load, all entries empty.
  std::vector<int32_t> now(static_cast<size_t>(nw), 0);
  // Without a stored table the copy stays all zero, and a zero IELT marks an empty entry.
  if (t.IPIAS > 0 && nw > 0) {
    int32_t at = t.IPIAS;
    support::NCDR01(t.IA, at, nw, now.data());
    if (ierr() < 0) return dhs_failed();
  }
  auto at = [&](std::vector<int32_t>& v, int32_t e, int32_t k) -> int32_t& {
    return v[static_cast<size_t>(3 * e + k)];
  };
  const int32_t entries = nw / 3;
  // Entry e holds element number e + 1; checks run on a copy so that a
  // refused table changes nothing.
  for (int32_t e = 0; e < entries; ++e) {
    const int32_t seltyp = saved[3 * e], ielt = saved[3 * e + 1], level = saved[3 * e + 2];
    // An empty saved entry says nothing about the element, so an entry already held in memory
    // survives the load.
    if (ielt < 1) continue;
    // The position in the table is the element number, and other lookups rely on that; an entry 4
    // that names element 7 would break them.
    if (ielt != e + 1)
      return failed(-6, "     Vetrak ELEMENT NO." + I(ielt, 5) +
                            " IN IAS IS NOT WHAT EXPECTED. IT SHOULD HAVE BEEN" + I(e + 1, 5) +
                            ".");
    if (seltyp > 0) {
      // An element held as one superelement may not turn into another. The same number, a
      // trans-element or an empty entry is overwritten.
      if (at(now, e, 1) >= 1 && at(now, e, 0) > 0 && at(now, e, 0) != seltyp)
        return failed(-6, "     Vetrak ELEMENT NO." + I(ielt, 5) + " IS ALREADY USED WITH SUPER" +
                              "ELEMENT " + I(at(now, e, 0), 5) + ". (LOADING SUPERELEMENT" +
                              I(seltyp, 5) + ")");
      // A superelement number may belong to one element only. If the new entry 5 brings number 20
      // while entry 2 holds it, entry 2 is emptied with a warning.
      for (int32_t j = 0; j < entries; ++j) {
        if (j == e || at(now, j, 1) < 1 || at(now, j, 0) != seltyp) continue;
        dhs_print("");
        dhs_print(" *** WARNING FROM LIAS09 ***");
        dhs_print("     SUPERELEMENT NO." + I(seltyp, 5) +
                  "     ALREADY EXISTS. THE OLD ONE IS REPLACED BY ELEMENT WITH Vetrak NO." +
                  I(ielt, 5) + ".");
        dhs_print("");
        at(now, j, 0) = at(now, j, 1) = at(now, j, 2) = 0;
      }
    } else if (seltyp < 0) {
      const int32_t parent = -seltyp;
      // The parent is looked up in the merged copy, so it may have been held before or taken from
      // an earlier entry of this same table. It must itself be a superelement, not another
      // trans-element.
      const bool loaded =
          parent <= entries && at(now, parent - 1, 1) >= 1 && at(now, parent - 1, 0) > 0;
      if (!loaded) {
        dhs_print("");
        dhs_print(" *** WARNING FROM LIAS09 ***");
        dhs_print("     TRANS ELEMENT (IELT =" + I(ielt, 5) +
                  ") IGNORED AS THE PARENT ELEMENT (IELT=" + I(parent, 5) +
                  ") HAS NOT BEEN LOADED.");
        // Skips this entry only, with a warning; what the table already held for the element
        // remains.
        continue;
      }
    }
    at(now, e, 0) = seltyp;
    at(now, e, 1) = ielt;
    at(now, e, 2) = level;
  }
  // Allocated once, after the checks, and kept for later loads; IA is remembered with it because
  // the reads use the stored array number.
  if (t.IPIAS < 1 && nw > 0) {
    t.IA = IA;
    t.IPIAS = support::IACD03(IA, nw);
    if (ierr() < 0) {
      // Reset so that the next load tries the allocation again instead of using a bad position.
      t.IPIAS = 0;
      return dhs_failed();
    }
  }
  if (nw > 0) {
    int32_t w = t.IPIAS;
    support::NCDW01(t.IA, w, nw, now.data());
    if (ierr() < 0) return dhs_failed();
  }
  IPIAS = t.IPIAS;
  if (ipsw() >= 3) {
    dhs_print("");
    dhs_print(std::string(10, ' ') + " LEAVING  LIAS09     IPIAS,IER =" + I(IPIAS, 5) + I(IER, 5));
  }
  // PIAS05 sets its argument to 0 at the start, so a separate variable is used and copied back
  // only on failure.
  int32_t ier = 0;
  PIAS05(ier);
  if (ier < 0) IER = ier;
}

// Loads one kind of superelement data, the index table or a group of CD-arrays. Codes from LIAS09
// and LCMD09 are narrowed on the way, but a record out of place stays -3, because LTYP04 turns
// exactly that code into a stop of the type.
void SaveFileLoader::LSES09(int32_t IELT, int32_t ICODE, int32_t IFLAG) {
  if (ierr() < 0) return;
  if (ipsw() >= 3) {
    dhs_print("");
    dhs_print(std::string(10, ' ') + " ENTERING LSES09     IELT,ICODE,IFLAG  =" + I(IELT, 5) +
              I(ICODE, 5) + I(IFLAG, 5));
  }
  auto failed = [&](int32_t code, const std::string& why) {
    ierr() = 0;
    if (!why.empty()) dhs_print(why);
    dhs_print("");
    dhs_print(" *** ERROR RETURN FROM LSES09 ***");
    dhs_print("     ERROR FLAG =" + I(code, 5));
    ierr() = code;
  };
  auto load_failed = [&] {
    const int32_t f = ierr();
    if (f == -3) return failed(-3, "     A NON-DATA BLOCK ENCOUNTERED.");
    if (f == -4) return failed(-4, "     DATA BLOCK NUMBER OUT OF SEQUENCE.");
    failed(-1, "");
  };
  if (ICODE == superelement_table_code) {
    int32_t ipias = 0, ier = 0;
    LIAS09(superelement_array, ipias, ier);
    if (ier < 0) {
      ierr() = 0;
      // LIAS09 has written why; a record out of place keeps its flag.
      failed(ier == -3 || ier == -4 || ier == -1 ? ier : -6,
             "     NEGATIVE ERROR FLAG RETURNED FROM SUBROUTINE WHEN LOADING CD-ARRAY" +
                 I(superelement_array, 5));
      return;
    }
  } else if (ICODE == superelement_arrays_code) {
    // A count of CD-arrays; each its number, its directory length and
    // then its directory and arrays as a free array of type 111.
    const int32_t ncd = load_word();
    if (ierr() < 0) return load_failed();
    for (int32_t k = 0; k < ncd; ++k) {
      // The number and the expected directory length come before the array itself, whose own first
      // word is again its length.
      const int32_t a = load_word(), length = load_word();
      if (ierr() < 0) return load_failed();
      int32_t ipa = 0, nwa = 0;
      // With ISTYP 1 the arrays follow on the file and are loaded whatever IFLAG is. LCMD09
      // already reports a block out of sequence as -3, so -4 does not come from here.
      LCMD09(a, 1, ipa, nwa, IFLAG);
      if (ierr() < 0) {
        const int32_t f = ierr();
        ierr() = 0;
        return failed(
            f == -3 ? -3 : -7,
            "     NEGATIVE ERROR FLAG RETURNED FROM SUBROUTINE WHEN LOADING CD-ARRAY" + I(a, 5));
      }
      // Compares the length announced in front of the array with the one LCMD09 read. The array
      // has been loaded by then, so the error does not undo its allocation.
      if (nwa != length)
        return failed(-5, "     LENGTH OF CD-ARRAY NO." + I(a, 5) + " ON SAVE-FILE IS WRONG.");
    }
  } else {
    return failed(-6, "     DATA TYPE NOT RECOGNIZED, ICODE=" + I(ICODE, 5));
  }
  if (ipsw() >= 3) {
    dhs_print("");
    dhs_print(std::string(10, ' ') + " LEAVING  LSES09");
  }
}

// Releases each supermatrix of the list first and the list last, because the list holds the only
// pointers used to find them. IP38 comes in by value, so the owner of the list has to clear its
// own copy.
void SaveFileLoader::RMAR03(int32_t IP38) {
  if (ierr() < 0) return;
  if (ipsw() >= 3) {
    dhs_print("     ENTERING RMAR03");
    dhs_print("     IP38 =" + I(IP38, 8));
  }
  auto failed = [&] {
    const int32_t code = ierr();
    ierr() = 0;
    dhs_print(" *** ERROR RETURN FROM RMAR03 ***");
    dhs_print("      ERROR FLAG =" + I(code, 5));
    ierr() = code;
  };
  int32_t at = IP38, nmars = 0;
  if (IP38 < 1)
    ierr() = -2;
  else
    support::NCDR01(supermatrix_directory_array, at, 1, &nmars);
  if (ierr() < 0) return failed();
  // The bound also guarantees that 4 * nmars fits in 32 bits in the lines below.
  if (nmars < 0 || nmars > support::NWCD03(supermatrix_directory_array, at) / 4) {
    ierr() = -3;
    return failed();
  }
  // The list is copied out, so it can still be traced after its area has been given back.
  std::vector<int32_t> mars(static_cast<size_t>(4 * nmars));
  if (nmars > 0) support::NCDR01(supermatrix_directory_array, at, 4 * nmars, mars.data());
  if (ierr() < 0) return failed();
  // The supermatrices the arrays hold, then the list itself.
  for (int32_t m = 0; m < nmars; ++m) {
    const int32_t ippma = mars[static_cast<size_t>(4 * m + 3)];
    // An array without a supermatrix has no positive pointer and is passed over. A failed release
    // returns with the list itself still allocated.
    if (ippma > 0) RESM03(supermatrix_directory_array, ippma);
    if (ierr() < 0) return failed();
  }
  support::RECD03(supermatrix_directory_array, IP38, 1 + 4 * nmars);
  // By now the matrices are gone, so a failure to release the list is reduced to a warning and the
  // flag cleared.
  if (ierr() < 0) {
    const int32_t code = ierr();
    ierr() = 0;
    dhs_print(" *** WARNING FROM RMAR03 ***");
    dhs_print("      ERROR FLAG =" + I(code, 5) + "     Failure to release data.");
  }
  if (ipsw() >= 3) {
    dhs_print("     LEAVING RMAR03");
    dhs_print("     NMARS =" + I(nmars, 5));
    dhs_print("     MPMARS :");
    for (int32_t m = 0; m < nmars; ++m) {
      std::string line = "      IMARS =" + I(m + 1, 5) + " :";
      for (int k = 0; k < 4; ++k) line += I(mars[static_cast<size_t>(4 * m + k)], 5);
      dhs_print(line);
    }
  }
}

// ---- Matrix control data -----------------------------------------------

namespace {

// The directory of the supermatrix at (MDI, IPMDI): MD-file, data pointer,
// units, saved word count and the saved words. False after a failed read.
bool read_directory(int32_t MDI, int32_t IPMDI, std::vector<int32_t>& dir) {
  // The result has at least four words, zero until they are read, so the callers can index the
  // head.
  dir.assign(4, 0);
  int32_t at = IPMDI;
  // Positions count from 1; 0 or less means that there is no directory.
  if (IPMDI < 1) {
    ierr() = -2;
    return false;
  }
  support::NCDR01(MDI, at, 4, dir.data());
  if (ierr() < 0) return false;
  // LSPM04 stores the saved count as it was read, so a negative one has to be taken as 0.
  const int32_t n = std::max(dir[3], 0);
  // A count beyond the array's words is a damaged directory.
  if (n > support::NWCD03(MDI, at)) {
    if (ierr() >= 0) ierr() = -3;
    return false;
  }
  dir.resize(static_cast<size_t>(4 + n));
  if (n > 0) support::NCDR01(MDI, at, n, dir.data() + 4);
  return ierr() >= 0;
}

}  // namespace

// Copies a directory into IWORK, either upward from JP or, when JP equals NIWORK, so that it ends
// at the last word. With NIWORK 1000 and 10 words the latter fills 991 to 1000 and NEXT is 1001.
// The error 2906 is positive, so code that tests for a negative IERR does not notice it. NEXT is
// set only on success.
void SaveFileLoader::MDIR29(int32_t IARR, int32_t IP, int32_t JP, int32_t& NEXT) {
  if (ierr() < 0) return;
  const int32_t niwork = dhs.safe.NIWORK;
  auto outside = [&] {
    ierr() = 2906;
    for (int k = 0; k < 3; ++k) dhs_print("");
    dhs_print(" *** ERROR detected by MDIR29 ***");
    dhs_print("     Array pointer outside IWORK. Error flag =" + I(ierr(), 5));
  };
  const bool top = JP == niwork;
  // A first check before the length is known: with NIWORK 1000, JP may be 1 to 992, or exactly
  // 1000.
  if (!top && (JP < 1 || JP >= niwork - 7)) return outside();
  std::vector<int32_t> dir;
  if (IP == 0) {
    // Position 0 stands for no matrix and delivers three zero words, not a four-word head.
    dir.assign(3, 0);
  } else if (!read_directory(IARR, IP, dir)) {
    const int32_t code = ierr();
    for (int k = 0; k < 3; ++k) dhs_print("");
    dhs_print(" *** DHS-Error detected by MDIR29 ***");
    dhs_print("     DHS Error flag =" + I(code, 5));
    return;
  }
  const int32_t n = static_cast<int32_t>(dir.size());
  const int32_t start = top ? niwork - n + 1 : JP;
  // The exact check, made before the first word is stored, so IWORK stays unchanged when the
  // directory does not fit. From 992 of 1000, nine words fit and ten do not.
  if (start < 1 || start + n - 1 > niwork) return outside();
  for (int32_t k = 0; k < n; ++k) IWORK(start + k) = dir[static_cast<size_t>(k)];
  NEXT = start + n;
}

// Unlike its neighbours it does not return silently on a negative IERR but prints that the dump is
// prohibited. Error paths rely on this, as they call it with their code already set and need that
// code kept.
void SaveFileLoader::PMDI03(int32_t MDI, int32_t IPMDI, int32_t IT) {
  std::vector<int32_t> dir;
  if (ierr() < 0 || !read_directory(MDI, IPMDI, dir)) {
    if (ierr() >= 0) ierr() = 0;
    dhs_print("");
    dhs_print("     THE DUMP IS PROHIBITED BY THE ERROR FLAG");
    return;
  }
  // One partition each way: the data are one submatrix.
  dhs_print("");
  dhs_print("     DUMP OF MATRIX CONTROL DATA");
  dhs_print("");
  // IPMA is four words past IPMDI, where the saved words begin behind the head.
  dhs_print("      MDI=" + I(MDI, 4) + " IPMDI=" + I(IPMDI, 9) + " IT=" + I(IT, 4) + " MA=" +
            I(MDI, 4) + " IPMA=" + I(IPMDI + 4, 9) + " NRP=" + I(1, 5) + " NCP=" + I(1, 5));
  dhs_print("");
  dhs_print("     MATRIX OF ROW PARTITIONS");
  dhs_print(I(dir[2], 10));
  dhs_print("");
  dhs_print("     MATRIX OF COLUMN PARTITIONS");
  dhs_print(I(1, 10));
  dhs_print("");
  dhs_print("     ADDRESSES TO THE SUBMATRICES");
  dhs_print("     FILE :" + I(dir[0], 5));
  dhs_print(I(dir[1], 10));
  dhs_print(std::string(15, ' ') + " IT=" + I(IT, 4));
}

void SaveFileLoader::PSMC29(int32_t MDI, int32_t IPMDI) {
  if (ierr() < 0) return;
  std::vector<int32_t> dir;
  if (!read_directory(MDI, IPMDI, dir)) return;
  // A directory with fewer saved words than are printed shows 0 in the missing places.
  auto saved = [&](size_t k) { return 4 + k < dir.size() ? dir[4 + k] : 0; };
  dhs_print("     IDENTIFICATION             :" + I(saved(0), 6) + I(saved(1), 6));
  dhs_print("     SUPERMATRIX TYPE           :" + I(saved(2), 6));
  dhs_print("     FILE NUMBER                :" + I(dir[0], 6));
  dhs_print("     CD ARRAY NO. CONTAINING MA :" + I(MDI, 20));
  dhs_print("     POINTER WITHIN CD ARRAY    :" + I(IPMDI + 4, 6));
  dhs_print("     ROW PARTITIONS             :" + I(1, 6));
  dhs_print("     COLUMN PARTITIONS          :" + I(1, 6));
  dhs_print("     ROWWISE POINTERS           :" + I(1, 6));
  dhs_print("     COLUMNWISE POINTERS        :" + I(1, 6));
}

// Prints the storage of a supermatrix and, for IOP 1 or more, reads its data back to count the
// zeros. RESM03 calls it with IOP 0 when tracing, which avoids reading the whole matrix. A failure
// leaves its negative code in IERR for the caller.
void SaveFileLoader::PSMS05(int32_t MDI, int32_t IPMDI, int32_t IOP) {
  if (ierr() < 0) return;
  // The error block, written with the flag held aside; the flag stays.
  const auto error_return = [&] {
    const int32_t code = ierr();
    ierr() = 0;
    dhs_print("");
    dhs_print("");
    dhs_print(" *** ERROR RETURN FROM PSMS05 ***");
    dhs_print("");
    dhs_print("     ERROR FLAG =" + I(code, 3));
    dhs_print("");
    dhs_print("     IARA =" + I(MDI, 4) + "  IPA =" + I(IPMDI, 6) + "  IOP =" + I(IOP, 6));
    ierr() = code;
  };
  std::vector<int32_t> dir;
  if (!read_directory(MDI, IPMDI, dir)) {
    error_return();
    return;
  }
  const int32_t file = dir[0], address = dir[1], units = dir[2];
  // Converts units into words with the file's size factor, taken as at least 1, in 64 bits so that
  // the product cannot overflow: 300 units of factor 2 are 600 words.
  const int64_t words = static_cast<int64_t>(units) * std::max(support::MDPR02(file), 1);
  // A failure to get the size factor does not stop the print; the factor 1 is used instead.
  if (ierr() < 0) ierr() = 0;
  dhs_print("     CD ARRAY CONTAINING MDI    :" + I(MDI, 19));
  dhs_print("     POINTER TO MDI             :" + I(IPMDI, 6));
  dhs_print("     FILE NUMBER                :" + I(file, 6));
  dhs_print("");
  if (units <= 0)
    dhs_print("     SUBMATRIX :    ROW:" + I(1, 4) + "   COLUMN:" + I(1, 4) +
              "    IS EQUAL TO ZERO");
  else
    dhs_print("     SUBMATRIX :    ROW:" + I(1, 4) + "   COLUMN:" + I(1, 4) +
              "    ADDRESS IN FILE:" + I(address, 12) +
              "    SIZE:" + I(static_cast<int32_t>(words), 12));
  dhs_print(I(static_cast<int32_t>(words), 14));
  const std::string sums = "     MATRIX " + I(static_cast<int32_t>(words), 8) + " WORDS STORED," +
                           I(static_cast<int32_t>(words), 8) + " WORDS ALLOCATED";
  // With no words there is nothing to read, and the percentage at the end would divide by zero.
  if (IOP < 1 || words <= 0) return dhs_print(sums);
  // IOP 1 or more: the stored words read back and their zeros counted.
  std::vector<int32_t> data(static_cast<size_t>(words));
  const int32_t size = std::max(support::MDPR02(file), 1);
  // Turns the 1-based unit address into a 1-based word address: unit 5 with two words per unit
  // starts at word (5 - 1) * 2 + 1 = 9.
  int32_t at = (address - 1) * size + 1;
  support::MARS02(file, at, static_cast<int32_t>(words), data.data());
  if (ierr() < 0) {
    error_return();
    return;
  }
  const int64_t zeros = std::count(data.begin(), data.end(), 0);
  dhs_print(sums + "," + I(static_cast<int32_t>(zeros), 8) + " ZERO WORDS," +
            I(static_cast<int32_t>(words - zeros), 8) + " Values different from zero.");
  dhs_print("");
  // Integer division cuts the fraction off: 2 zeros in 3 words print as 66 percent.
  dhs_print("     " + I(static_cast<int32_t>(100 * zeros / words), 4) + " PERCENT ZEROES.");
}

}  // namespace tavik::stru

// Records by reference on the addressable input slot (GRES73), counting a
// group's records (GNRC73) and starting its walk again (RWND73).

#include "support/results/record_access.hpp"

#include <algorithm>
#include <array>

#include "runtime/edit_fields.hpp"
#include "support/datafile/catalogue.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/results/card_format.hpp"
#include "support/results/control_area.hpp"
#include "support/results/layer_messages.hpp"
#include "support/results/qin_records.hpp"
#include "support/results/table_access.hpp"

namespace tavik::support {

namespace {

// Fetches one record by its references, counts a group's records and sets a group's walk back to
// its start, all on the addressable input slot. GRES73, GNRC73 and RWND73 look the group up with
// IDGR73 and work on its DirectoryEntry, whose pointer table turns references into word addresses
// in the file. A positive table word is a record's address; zero or less means no record. The walk
// position in the entry (IDSEQ, IWPOS2, IWPOS3, IPSEQ) is shared state: GRES73 moves it, RWND73
// clears it, and GNRC73 only reads the entry.
int32_t ref_at(std::span<const int32_t> r, size_t k) {
  return k < r.size() ? r[k] : 0;
}

// At least one field is printed, so a count of zero still shows the first reference, or 0 when
// there is none.
std::string refs_text(std::span<const int32_t> r, int32_t n) {
  std::string t;
  for (int32_t k = 0; k < std::max(n, 1); ++k) t += I(ref_at(r, static_cast<size_t>(k)), 8);
  return t;
}

std::string form_of_input() {
  const int32_t in = results_layer.slots.ISLIN;
  return in >= 1 ? results_layer.slots.RFFORM[static_cast<size_t>(in)] : std::string();
}

}  // namespace

// NWG is written only after the record's length word has been read; returns before that leave the
// caller's value in it.
void GRES73(std::string_view IDGR, int32_t& NWG, std::span<const int32_t> IREF, int32_t NREF,
            std::span<float> REC, int32_t NW, int32_t& IFLAG) {
  IFLAG = 0;
  const std::string name = group_name(IDGR);
  const int32_t iprsw = results_layer.dir.IPRSW;
  // NW bounds the later accesses to REC: a request for 200 words with an array of 80 becomes 80.
  NW = static_cast<int32_t>(std::min<int64_t>(NW, static_cast<int64_t>(REC.size())));
  auto error = [&](int32_t flag) {
    IFLAG = flag;
    layer_error_return("GRES73", flag);
  };
  if (!input_is_addressable()) {
    layer_line("     Impossible file type for operation." + form_of_input());
    return error(rf::ERR_FILE_TYPE);
  }
  if (iprsw > 3) layer_line("     GRES73, IDGR: " + name + refs_text(IREF, NREF));
  int32_t IND = 0, NREFD = 0, IREC = 0;
  IDGR73(name, IND, NREFD, IREC, IFLAG);
  if (IND == 0) {
    IFLAG = rf::PREDEFINED_ABSENT;
    if (iprsw > 0) layer_line("     Pointer table does not exist, IDGR:" + name);
    return;
  }
  // A wrong NREF is reported but not refused. From here on NREFD decides, and references missing
  // from IREF read as 0, which fails the range check below.
  if (NREF != NREFD && NREFD > 0)
    layer_line("     Wrong number of Reference values. IDGR:" + name + " NIREF:" + I(NREF, 4) +
               " NREF:" + I(NREFD, 4));
  DirectoryEntry& e = entry_at(IND);
  const int64_t i = ref_at(IREF, 0), j = ref_at(IREF, 1), k = ref_at(IREF, 2);
  bool inside = false;
  // One reference is held against the length in use, two or three against the allocated sizes.
  // Each reference needs its own upper limit, because a second one past NWALL2 would address a
  // slot of the next row.
  if (NREFD <= 1) {
    inside = i >= 1 && i <= e.NWTAB && e.NWTAB != 0;
  } else {
    inside = e.NWALL >= 1 && i >= 1 && i <= e.NWALL && j >= 1 && j <= e.NWALL2 &&
             (NREFD == 2 || (k >= 1 && k <= e.NWALL3));
  }
  if (!inside) {
    IFLAG = rf::OUTSIDE_TABLE;
    if (iprsw > 0)
      layer_line("     Reference outside pointer table. IDGR:" + name + " NREF:" + I(NREFD, 4) +
                 " IREF:" + refs_text(IREF, NREFD));
    return;
  }
  const WalkPosition before = walk_position(e);
  // A refused transfer leaves the walk where it was.
  auto refused = [&](int32_t flag) {
    if (dhs.safe.IERR < 0) restore_walk_position(e, before);
    error(flag);
  };
  // The walk moves before the table is read, so an empty slot or a destroyed record leaves it at
  // the requested references. Only refused() can put it back, and does so when dhs.safe.IERR is
  // negative.
  e.IDSEQ = static_cast<int32_t>(i);
  if (NREFD >= 2) e.IWPOS2 = static_cast<int32_t>(j);
  if (NREFD >= 3) e.IWPOS3 = static_cast<int32_t>(k);
  int32_t PTR = 0;
  if (!read_table_word(e, e.IPTAB + slot_index(e, NREFD, i, j, k), PTR)) {
    layer_line("     Error reading from pointer table.");
    return refused(rf::ERR_READ_TABLE);
  }
  if (PTR < 1) {
    IFLAG = rf::NO_RECORD;
    if (iprsw > 0)
      layer_line("     Record does not exist. IDGR:" + name + " NREF:" + I(NREFD, 4) +
                 " IREF:" + refs_text(IREF, NREFD));
    return;
  }
  if (IREC == 5) {
    int32_t link = 0;
    if (!read_link(e.IFTAB, PTR, link)) {
      layer_line("     Error reading from results file.");
      return refused(rf::ERR_READ_QIN);
    }
    // A link to the record itself or one below 1 ends the chain. With PTR 500, a link of 500 gives
    // IPSEQ 0 and CHAIN_LAST, while 820 gives IPSEQ 820 and CHAIN_MORE.
    e.IPSEQ = link == PTR ? 0 : std::max(link, 0);
    IFLAG = e.IPSEQ >= 1 ? rf::CHAIN_MORE : rf::CHAIN_LAST;
  }
  // The length word is read alone first, so that the record's extent can be checked against the
  // file before the rest is read.
  float count = 0.0f;
  if (!read_record_words(e.IFTAB, PTR, 1, &count)) {
    layer_line("     Error reading from results file.");
    return refused(rf::ERR_READ_QIN);
  }
  const int32_t COUNT = nearest(count);
  int32_t n = std::min(NW, COUNT);
  auto destroyed = [&]() {
    layer_line("     Record is empty or destroyed. IDGR:" + name);
    layer_line("     POINTER:" + I(PTR, 12) + " NWG:" + I(n, 8));
    layer_line("     NREF:" + I(NREFD, 4) + " IREF:" + refs_text(IREF, NREFD));
    std::string line = "     RECORD:";
    for (int32_t q = 0; q < std::min(n, 6); ++q)
      rt::put_real_e(line, static_cast<double>(REC[static_cast<size_t>(q)]), 12, 4);
    layer_line(line);
    error(rf::ERR_RECORD_DESTROYED);
  };
  // The sum is taken in 64 bits so that a wild length cannot overflow. A record at 991 with 10
  // words ends at word 1000 and needs a file of at least that many.
  if (n < 1 || PTR + int64_t{COUNT} - 1 > file_words(e.IFTAB)) {
    NWG = n;
    return destroyed();
  }
  // This replaces the chain flag set above; for a cut record of a chain, IPSEQ alone still tells
  // whether another follows.
  if (NW < COUNT) IFLAG = rf::RECORD_CUT;
  if (!read_piece(name, e.IFTAB, PTR, COUNT, 1, n, REC.data())) {
    layer_line("     Error reading from results file.");
    return refused(rf::ERR_READ_QIN);
  }
  NWG = n;
  // References are at least 1, so INT32_MIN matches none of them: a record whose delivered words
  // stop short of its references counts as a mismatch.
  auto rec = [&](int32_t w) {
    return w <= n ? nearest(REC[static_cast<size_t>(w - 1)]) : INT32_MIN;
  };
  bool same = true;
  // The record carries its own references, and their place depends on the record type: a single
  // one is in word 3 for type 3 and otherwise in word 2. A group without references has nothing to
  // compare.
  if (NREFD == 1) same = (IREC == 3 ? rec(3) : rec(2)) == i;
  if (NREFD == 2) same = rec(2) == i && (IREC == 5 ? rec(6) : rec(3)) == j;
  if (NREFD == 3) same = rec(2) == i && rec(3) == j && rec(4) == k;
  if (!same) return destroyed();
  if (iprsw >= 3) {
    std::string line = std::string(19, ' ') + name;
    for (int32_t q = 0; q < std::min(n, 4); ++q) put_trace_field(line, REC[static_cast<size_t>(q)]);
    layer_line(line);
  }
}

void GNRC73(std::string_view IDGR, int32_t& NREC, std::span<int32_t, 3> IREF, int32_t& NREF,
            int32_t& IFLAG) {
  IFLAG = 0;
  NREC = 0;
  const std::string name = group_name(IDGR);
  const int32_t iprsw = results_layer.dir.IPRSW;
  if (!input_is_addressable()) {
    IFLAG = rf::ERR_FILE_TYPE;
    layer_line(" *** ERROR GNRC73, FLAG=" + I(IFLAG, 6) + " Impossible file type for operation.");
    return;
  }
  int32_t IND = 0, IREC = 0;
  IDGR73(name, IND, NREF, IREC, IFLAG);
  if (IFLAG == rf::PREDEFINED_ABSENT) {
    if (iprsw > 0) layer_line(" No records of type " + name);
    for (int32_t q = 0; q < std::min(NREF, 3); ++q) IREF[static_cast<size_t>(q)] = 0;
    return;
  }
  if (IFLAG == rf::UNKNOWN_GROUP) {
    if (iprsw > 0) layer_line(" Unknown data group type " + name);
    IREF[0] = 0;
    return;
  }
  const DirectoryEntry& e = entry_at(IND);
  // NREC keeps what was counted up to the failure, so it is no total when this flag comes back.
  auto failed = [&]() {
    IFLAG = rf::ERR_READ_TABLE;
    layer_line(" *** ERROR GNRC73, FLAG=" + I(IFLAG, 6) + "     Error reading pointer table.");
  };
  // Counts the positive words of n table words from A, with the records
  // chained behind them for a two-reference type-5 group.
  auto count_run = [&](int64_t A, int64_t n) {
    // Table words are taken in batches, 700 of them as 300, 300 and 100, and a batch is complete
    // before its chains are followed.
    std::array<int32_t, 300> buf{};
    for (int64_t at = 0; at < n; at += 300) {
      const int32_t m = static_cast<int32_t>(std::min<int64_t>(300, n - at));
      for (int32_t q = 0; q < m; ++q)
        if (!read_table_word(e, A + at + q, buf[static_cast<size_t>(q)])) return false;
      for (int32_t q = 0; q < m; ++q) {
        int32_t w = buf[static_cast<size_t>(q)];
        if (w <= 0) continue;
        ++NREC;
        if (IREC == 5 && NREF == 2) {
          // The step limit ends the loop when links circle through several records, which the test
          // for a self-link does not catch.
          for (int64_t steps = 0; steps < 100000000; ++steps) {
            int32_t link = 0;
            if (!read_link(e.IFTAB, w, link)) return false;
            if (link <= 0 || link == w) break;
            ++NREC;
            w = link;
          }
        }
      }
    }
    return true;
  };
  if (NREF == 0) {
    // Without references the count is taken from the directory and no table word is read.
    IREF[0] = NREC = e.NWTAB;
  } else if (NREF == 1) {
    IREF[0] = e.NWTAB;
    if (e.NWTAB > 0 && !count_run(e.IPTAB + 1, e.NWTAB)) return failed();
  } else if (NREF == 2) {
    IREF[0] = e.NWTAB;
    IREF[1] = e.NWTAB2;
    // Rows lie NWALL2 words apart, but only the first NWTAB2 of each are in use. With NWALL2 10
    // and NWTAB2 4, row 3 is read from IPTAB + 21 to IPTAB + 24.
    if (e.NWTAB != 0 && e.NWTAB2 != 0 && e.NWALL >= 1 && e.NWALL2 >= 1)
      for (int64_t i = 1; i <= e.NWTAB; ++i)
        if (!count_run(e.IPTAB + (i - 1) * e.NWALL2 + 1, e.NWTAB2)) return failed();
  } else if (NREF == 3) {
    IREF[0] = e.NWTAB;
    IREF[1] = e.NWTAB2;
    IREF[2] = e.NWTAB3;
    // The last reference runs fastest. With NWALL2 10 and NWALL3 5, the run for i = 2, j = 3
    // starts at IPTAB + 5 * (10 * 1 + 2) + 1, which is IPTAB + 61.
    if (e.NWTAB != 0 && e.NWTAB2 != 0 && e.NWTAB3 != 0 && e.NWALL >= 1 && e.NWALL2 >= 1 &&
        e.NWALL3 >= 1)
      for (int64_t i = 1; i <= e.NWTAB; ++i)
        for (int64_t j = 1; j <= e.NWTAB2; ++j)
          if (!count_run(e.IPTAB + e.NWALL3 * (e.NWALL2 * (i - 1) + j - 1) + 1, e.NWTAB3))
            return failed();
  }
  if (iprsw > 3) {
    std::string line = "     GNRC73, IDGR: " + name + " NREC:" + I(NREC, 8) + " IREF:";
    for (int32_t q = 0; q < std::max(std::min(NREF, 3), 1); ++q)
      line += I(IREF[static_cast<size_t>(q)], 8);
    layer_line(line);
  }
}

void RWND73(std::string_view IDGR, int32_t IWALK, int32_t& IFLAG) {
  IFLAG = 0;
  if (!input_is_addressable()) return;
  const std::string name = group_name(IDGR);
  DGRDIR& d = results_layer.dir;
  int32_t IND = 0, NREF = 0, IREC = 0, look = 0;
  // The look-up's flag goes to a variable of its own, so IFLAG reports only what this routine
  // decides.
  IDGR73(name, IND, NREF, IREC, look);
  const int32_t highest = NREF == 3 ? 3 : 2;
  if (IWALK < 0 || IWALK > 3 || (IND > 0 && IWALK > highest)) {
    IFLAG = rf::ERR_FILE_TYPE;
    layer_line("     Walk order" + I(IWALK, 4) + " is not one of 1 to" + I(highest, 2) +
               ". IDGR: " + name);
    layer_error_return("RWND73", IFLAG);
    return;
  }
  // The layer's walk order is set even when the group has no table; the group's own order follows
  // once its entry is known.
  if (IWALK != 0) d.IWALK = IWALK;
  if (IND == 0) {
    IFLAG = rf::PREDEFINED_ABSENT;
    if (d.IPRSW > 0) layer_line("     Pointer table does not exist, IDGR:" + name);
    return;
  }
  DirectoryEntry& e = entry_at(IND);
  if (IWALK != 0) e.IWALKT = IWALK;
  if (e.NWTAB == 0) {
    IFLAG = rf::END_OF_GROUP;
    if (d.IPRSW > 0) layer_line("     End of data group type." + name);
    return;
  }
  // IPSEQ must go too, or a chain left open by an earlier read would outlast the rewind.
  e.IDSEQ = 0;
  e.IPSEQ = 0;
  if (NREF >= 2) e.IWPOS2 = 0;
  if (NREF == 3) e.IWPOS3 = 0;
}

}  // namespace tavik::support

// Superelements on addressable results files: registering the groups just
// written under a reference (PSEL73), restoring a superelement's groups
// into the directory (CSEL73) and releasing them (RSEL73).

#include "support/results/superelements.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "runtime/text.hpp"
#include "support/datafile/accounts.hpp"
#include "support/datafile/catalogue.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/datafile/word_transfers.hpp"
#include "support/results/control_area.hpp"
#include "support/results/layer_messages.hpp"
#include "support/results/pointer_tables.hpp"
#include "support/results/table_access.hpp"
#include "support/results/toolkit_registry.hpp"

namespace tavik::support {

namespace {

// Both control area walks give up once they have passed this many blocks with other keywords; the
// 1001st such block is the one that fails.
constexpr int32_t other_blocks = 1000;
constexpr int32_t area_end = 512;   // the control area's first part
constexpr int32_t extension = 512;  // words of a new extension area

// Names of the groups CSEL73 keeps when it clears the input file's entries, provided their NWTAB
// is not 0. RSEL73 tests a shorter list of its own.
bool hierarchy_group(const std::string& name) {
  return name == "HIERARCH" || name == "HSUPTRAN" || name == "HSUPSTAT";
}

// Makes the entry free for reuse: the search in CSEL73 takes an entry with a blank name and IFTAB
// 0. The name is set to eight blanks because names are compared at their full padded width.
void clear_entry(int32_t b) {
  directory_changed();
  results_layer.dir.entry[static_cast<size_t>(b)] = DirectoryEntry{};
  results_layer.dir.DGRNAM[static_cast<size_t>(b)] = std::string(8, ' ');
}

// A negative NWALL with a positive IATAB marks a table held in memory. It has to be freed before
// the entry is cleared, because clearing loses IATAB. The table numbered ICDPT is left alone.
void release_memory_table(DirectoryEntry& e) {
  if (e.NWALL < 0 && e.IATAB > 0 && e.IATAB != results_layer.dir.ICDPT) {
    int32_t ierr = 0;
    SCRFRE(e.IATAB, ierr);
  }
}

// The words of a data group's header read at M: name (text words), data
// part H(1..L). False with a flag on failure.
struct GroupHeader {
  std::string name;
  int32_t text_words = 0;
  std::vector<int32_t> H;  // H[0] = L
};

// Reports the flag under the routine's name but does not touch IFLAG, so callers set that
// themselves.
int32_t csel_fail(int32_t flag) {
  layer_error_return("CSEL73", flag);
  return flag;
}

// Six words are read first, enough for two or three text words and the length word L behind them;
// the data part follows once L is known. The result is 0 or a flag whose message lines are already
// out, and g is complete only on 0. When the first word is 0, empty is set as well, so that the
// caller can choose between skipping the group and failing.
int32_t read_header_at(int32_t file, int32_t M, GroupHeader& g, bool& empty) {
  empty = false;
  int32_t head[6] = {};
  if (!read_words(file, M, 6, head)) {
    layer_line("     Error reading pointer table.");
    layer_line("     File:" + I(file, 4) + " Pointer:" + I(M, 12));
    return rf::ERR_READ_TABLE;
  }
  if (head[0] == 0) {
    empty = true;
    layer_line(" *** Pointer table header is empty or destroyed.");
    layer_line("     File:" + I(file, 4) + " Pointer:" + I(M, 12) + " Text:");
    std::string words = "     Header:";
    for (int32_t w : head) words += I(w, 10);
    layer_line(words);
    return rf::EMPTY_HEADER_SKIPPED;
  }
  SWPTXT(file, head);
  g.name = unpack_text(head, 8);
  // The first word modulo 256 is the number of text words and so also the index of L: with 3 text
  // words, L is head[3]. A negative first word leaves a remainder of 0 or less, which the range
  // test rejects.
  g.text_words = head[0] % 256;
  const bool shaped = g.text_words >= 2 && g.text_words <= 3;
  const int32_t L = shaped ? head[g.text_words] : 0;
  // Other lengths must not pass, because fill_entry indexes H by L: up to H[4] for 5, H[6] for 7
  // and H[8] for 9.
  if (!shaped || rt::trim_right(g.name).empty() || (L != 5 && L != 7 && L != 9)) {
    layer_line(" *** Pointer table header is empty or destroyed.");
    layer_line("     File:" + I(file, 4) + " Pointer:" + I(M, 12) + " Text:" + g.name);
    std::string words = "     Header:";
    for (int32_t w : head) words += I(w, 10);
    layer_line(words);
    return rf::ERR_CORRUPTED;
  }
  g.H.assign(static_cast<size_t>(L), 0);
  // The data part is read again from its first word, since the six words above cut it off: with 3
  // text words and L = 5 it covers M+3 to M+7. The 64-bit sum lets read_words refuse an address
  // that is too large instead of seeing a wrapped one.
  if (!read_words(file, int64_t{M} + g.text_words, L, g.H.data())) {
    layer_line("     Error reading pointer table.");
    layer_line("     File:" + I(file, 4) + " Pointer:" + I(M, 12));
    return rf::ERR_READ_TABLE;
  }
  return 0;
}

// The entry of a restored header, its extents unpacked; false when the
// header's words do not describe a table that lies in the file.
bool fill_entry(DirectoryEntry& e, const GroupHeader& g, int32_t M, int32_t file, int32_t IREF) {
  const std::vector<int32_t>& H = g.H;
  const int32_t L = H[0];
  directory_changed();
  // The entry is overwritten before the checks run, so after a false result it holds rejected
  // values and the caller has to clear it.
  e = DirectoryEntry{};
  e.IPHED = M;
  e.IFTAB = file;
  e.NRTAB = H[1];
  e.IPTAB = H[2];
  e.NWTAB = H[3];
  e.NWALL = H[4];
  // The last digit of the code is the number of references, and the tens digit may be at most 5.
  // Code 22 gives NREF 2 and tens digit 2; code 221 gives NREF 1 and tens digit 2.
  const int32_t NREF = e.NRTAB % 10;
  if (e.NRTAB < 0 || NREF > 3 || (e.NRTAB % 100) / 10 > 5) return false;
  if (L > 5) {
    e.NWTAB2 = H[5];
    e.NWALL2 = H[6];
    if (L == 9) {
      e.NWTAB3 = H[7];
      e.NWALL3 = H[8];
    }
    if (results_layer.dir.IPRSW > 2)
      layer_line("     Expanded pointer table header " + g.name + " read from file.");
  } else if (NREF == 2) {
    // A five-word header packs both extents into one word. 5000004 gives NWTAB2 = 4 and NWTAB =
    // 50. The second extent has to be taken off first, since the division drops it.
    e.NWTAB2 = e.NWTAB % 100000;
    e.NWTAB = e.NWTAB / 100000;
    e.NWALL2 = e.NWALL % 100000;
    e.NWALL /= 100000;
  } else if (NREF == 3) {
    // With three references the word holds three extents, the last two of three digits each:
    // 50004003 gives NWTAB3 = 3, NWTAB2 = 4 and NWTAB = 50. NWTAB is again divided last.
    e.NWTAB3 = e.NWTAB % 1000;
    e.NWTAB2 = (e.NWTAB % 1000000) / 1000;
    e.NWTAB = e.NWTAB / 1000000;
    e.NWALL3 = e.NWALL % 1000;
    e.NWALL2 = (e.NWALL % 1000000) / 1000;
    e.NWALL /= 1000000;
  }
  if (L <= 5 && NREF >= 2 && results_layer.dir.IPRSW > 0)
    layer_line("     Pointer table header " + g.name + " expanded in memory.");
  e.IWALKT = results_layer.dir.IWALK;
  // The entry now belongs to IREF. PSEL73 lists an entry only under the reference in its IRSUP,
  // and claims it only while that is 0.
  e.IRSUP = IREF;
  // The table must lie inside the file.
  int64_t size = std::max(e.NWALL, 0);
  if (NREF >= 2) size *= std::max(e.NWALL2, 0);
  if (NREF >= 3) size *= std::max(e.NWALL3, 0);
  // Negative extents count as 0 in the product, so the size alone would not show them; they are
  // tested one by one.
  if (e.NWALL < 0 || e.NWALL2 < 0 || e.NWALL3 < 0 || e.NWTAB < 0 || size > max_table_size)
    return false;
  // IPTAB is the address of the word before slot 1, so the last slot lies at IPTAB + size. With
  // IPTAB 1000 and 200 slots the file needs at least 1200 words.
  if (e.IPTAB < 1 || e.IPTAB + size > file_words(file)) return false;
  if (e.NWTAB > e.NWALL || (NREF >= 2 && e.NWTAB2 > e.NWALL2) || (NREF >= 3 && e.NWTAB3 > e.NWALL3))
    return false;
  return true;
}

}  // namespace

// Works in four steps: drop the input file's old entries, walk the control area to the matching
// "RESULTS" block, read the "PTAB" list it leads to, then read each listed header into a directory
// entry. The old entries go first, so a failure or an unknown reference later on does not bring
// them back.
void CSEL73(int32_t& IREF, int32_t& IFLAG) {
  IFLAG = 0;
  ResultSlots& s = results_layer.slots;
  DGRDIR& d = results_layer.dir;
  const int32_t in = s.ISLIN;
  auto read_failed = [&](int32_t at) {
    IFLAG = rf::ERR_READ_QIN;
    layer_line("     Error reading addressable result file.");
    layer_line("     File:" + I(input_file(), 4) + " Pointer:" + I(at, 12));
    csel_fail(IFLAG);
  };
  // The slot number is used as an index only after this test, which also checks its range.
  if (!input_is_addressable()) {
    if (dhs.safe.IERR < 0) read_failed(0);
    return;
  }
  const int32_t file = input_file();
  // The slot counts as having no superelement selected until the restore has run to its end; early
  // returns leave the -1 in place.
  s.SELREF[static_cast<size_t>(in)] = -1;
  // Running downwards lets NGROUP shrink past a whole run of freed entries at the end: with NGROUP
  // 5 and entries 5 and 4 cleared, it ends at 3.
  for (int32_t b = d.NGROUP; b >= 1; --b) {
    DirectoryEntry& e = d.entry[static_cast<size_t>(b)];
    const std::string& name = d.DGRNAM[static_cast<size_t>(b)];
    const bool blank = rt::trim_right(name).empty();
    // Entries of other files stay as they are. Of this file's entries, only filled hierarchy
    // groups survive, and their headers are read into the same entries again further down.
    const bool keep = !blank && (e.IFTAB != file || (e.NWTAB != 0 && hierarchy_group(name)));
    if (keep) continue;
    release_memory_table(e);
    clear_entry(b);
    if (b == d.NGROUP) d.NGROUP = b - 1;
  }
  d.ILSTIN = 0;
  const bool swapped = BYTFLG(0, file) > 0;
  const int32_t kind = file_kind(file);
  ControlAreaWalk walk(file, swapped);
  ControlBlock blk;
  int32_t others = 0;
  std::vector<int32_t> data;
  while (true) {
    const ControlAreaWalk::Step step = walk.read(blk);
    if (step == ControlAreaWalk::Step::read_error) return read_failed(walk.at());
    if (step == ControlAreaWalk::Step::damaged) {
      layer_line("     Control area is damaged at word" + I(walk.at(), 11) + ": " + walk.cause() +
                 ".");
      return read_failed(walk.at());
    }
    if (d.IPRSW > 2) layer_line("     CSEL73, Text: " + blk.keyword + " Record:" + I(blk.pos, 8));
    const std::string& key = blk.keyword;
    if (key == "RESULTS ") {
      if (!walk.data(blk, 5, data)) return read_failed(blk.pos);
      if (d.IPRSW > 4) {
        std::string line = "     CSEL73, Text: " + key + " Record:";
        for (int32_t w : data) line += I(w, 8);
        layer_line(line);
      }
      // Reference 0 accepts the first block met and hands its reference back, so that the restored
      // entries and SELREF carry the real one.
      if (IREF == 0 || IREF == data[1]) {
        if (IREF == 0) IREF = data[1];
        break;
      }
    } else if (key == "IEXT    ") {
      if (!walk.data(blk, 3, data)) return read_failed(blk.pos);
      // The walk goes on in the extension area; the file kind decides which data word holds its
      // address.
      walk.go_to(kind == 2 ? data[1] : data[2]);
      continue;
    } else if (key == "IEND    ") {
      // The end of the chain is an ordinary outcome, not a failure: the error flag is cleared and
      // no error return is reported. SELREF stays -1.
      IFLAG = rf::REFERENCE_NOT_FOUND;
      dhs.safe.IERR = 0;
      if (d.IPRSW > 0) layer_line("     Specified Reference not found. IREF:" + I(IREF, 8));
      return;
    } else if (key != "VETRAK  " && key != "SCRATCH " && key != "ALLOCATE") {
      // The count runs on across extension areas, so it also ends a walk through a very long chain
      // of other blocks.
      if (++others > other_blocks) {
        IFLAG = rf::ERR_SE_NOT_FOUND;
        dhs.safe.IERR = 0;
        if (d.IPRSW > 0) {
          layer_line("     Superelement result data not found. IREF:" + I(IREF, 8));
          layer_line("     CSEL73, Text: " + key + " Record:" + I(blk.pos, 8));
        }
        csel_fail(IFLAG);
        return;
      }
    }
    walk.go_to(blk.next());
  }
  const int32_t HP = kind == 2 ? data[1] : data[2];
  s.SELHDR[static_cast<size_t>(in)] = HP;
  GroupHeader ptab;
  bool empty = false;
  int32_t flag = read_header_at(file, HP, ptab, empty);
  if (flag == 0 && ptab.name != "PTAB    ") {
    layer_line(" *** Pointer table header is empty or destroyed.");
    layer_line("     File:" + I(file, 4) + " Pointer:" + I(HP, 12) + " Text:" + ptab.name);
    flag = rf::ERR_CORRUPTED;
  }
  // An empty header is a reason to skip a single group, but without the "PTAB" list nothing can be
  // restored, so here it becomes an error.
  if (empty) flag = rf::ERR_CORRUPTED;
  if (flag != 0) {
    IFLAG = flag;
    csel_fail(flag);
    return;
  }
  if (d.IPRSW > 4) {
    std::string line = "     CSEL73, Text: " + ptab.name + " Record:";
    for (int32_t w : ptab.H) line += I(w, 8);
    layer_line(line);
  }
  const int32_t N = ptab.H[3] % 8192;
  // Bounds both the read below and the number of entries asked for. N of 0 or less passes: nothing
  // is restored, and the reference is still selected.
  if (N > max_groups) {
    IFLAG = rf::ERR_CORRUPTED;
    layer_line(" *** Pointer table header is empty or destroyed.");
    layer_line("     File:" + I(file, 4) + " Pointer:" + I(HP, 12) + " Text:" + ptab.name);
    csel_fail(IFLAG);
    return;
  }
  // One word more than N, because word 0 of the table comes before slot 1; PSEL73 stores the
  // reference there. Indexes into slots are therefore slot numbers.
  std::vector<int32_t> slots(static_cast<size_t>(std::max(N, 0) + 1));
  // The table follows directly on the header. For HP = 2049, 3 text words and a length of 5 it
  // starts at 2057, and slot 1 is word 2058.
  const int64_t table_at = int64_t{HP} + ptab.text_words + ptab.H[0];
  if (N > 0 && !read_words(file, table_at, N + 1, slots.data())) {
    IFLAG = rf::ERR_READ_TABLE;
    layer_line("     Error reading pointer table.");
    layer_line("     File:" + I(file, 4) + " Pointer:" + I(table_at, 12));
    csel_fail(IFLAG);
    return;
  }
  int32_t last_filled = 0;
  for (int32_t i = 1; i <= N; ++i) {
    const int32_t M = slots[static_cast<size_t>(i)];
    // PSEL73 writes 0 for entries that do not belong to the superelement, so gaps in the list are
    // normal.
    if (M <= 0) continue;
    GroupHeader g;
    bool was_empty = false;
    const int32_t f = read_header_at(file, M, g, was_empty);
    if (was_empty) {
      // The positive flag outlives the loop, so a restore that skipped a header still ends with
      // the reference selected but IFLAG not 0.
      IFLAG = rf::EMPTY_HEADER_SKIPPED;
      continue;
    }
    if (f < 0) {
      IFLAG = f;
      csel_fail(f);
      return;
    }
    int32_t IND = 0, nref = 0, irec = 0, look = 0;
    IDGR73(g.name, IND, nref, irec, look);
    int32_t b = 0;
    // A group of this name already held for the same file, such as a kept hierarchy group, gets
    // its own entry back instead of a second one.
    if (IND > 0 && entry_at(IND).IFTAB == file) {
      b = entry_of_index(IND);
    } else {
      // The search resumes behind the entry filled last and steps over other files' groups: after
      // entry 3, with entry 4 in use for another file and entry 5 blank, b becomes 5.
      for (int32_t c = last_filled + 1; c <= max_groups && b == 0; ++c) {
        const DirectoryEntry& e = d.entry[static_cast<size_t>(c)];
        const std::string& n = d.DGRNAM[static_cast<size_t>(c)];
        if ((n == g.name && e.IFTAB == file) || (rt::trim_right(n).empty() && e.IFTAB == 0)) b = c;
      }
    }
    if (b == 0) {
      IFLAG = rf::ERR_TOO_MANY_GROUPS;
      layer_line("     Maximum number of Pointer tables exceeded.");
      csel_fail(IFLAG);
      return;
    }
    last_filled = b;
    directory_changed();
    d.NGROUP = std::max(d.NGROUP, b);
    d.DGRNAM[static_cast<size_t>(b)] = g.name;
    DirectoryEntry& e = d.entry[static_cast<size_t>(b)];
    if (!fill_entry(e, g, M, file, IREF)) {
      // The entry must not stay in the directory with rejected extents. Groups restored before it
      // do stay, while SELREF remains -1.
      clear_entry(b);
      IFLAG = rf::ERR_CORRUPTED;
      layer_line(" *** Pointer table header is empty or destroyed.");
      layer_line("     File:" + I(file, 4) + " Pointer:" + I(M, 12) + " Text:" + g.name);
      csel_fail(IFLAG);
      return;
    }
    // Address of the list slot that points to this header. The cast cannot overflow, since
    // read_words has already accepted the addresses up to table_at + N.
    e.IPSLST = static_cast<int32_t>(table_at + i);
    if (d.IPRSW > 2)
      layer_line("     CSEL73, Data group restored, IDGR: " + g.name + I(index_of_entry(b), 8) +
                 I(e.NRTAB, 8) + I(e.NWTAB, 8));
  }
  s.SELREF[static_cast<size_t>(in)] = IREF;
  if (dhs.safe.IERR < 0) read_failed(walk.at());
}

// Builds the "PTAB" list with one slot for each directory entry, saves the headers, fills the
// slots, and only then enters the reference in the control area. With that order a failure while
// saving headers or slots leaves no block that leads to the unfinished list.
void PSEL73(int32_t IREF, int32_t& IFLAG) {
  IFLAG = 0;
  if (!output_is_addressable()) return;
  ResultSlots& s = results_layer.slots;
  DGRDIR& d = results_layer.dir;
  const int32_t F = output_file();
  auto fail = [&](int32_t flag) {
    IFLAG = flag;
    layer_error_return("PSEL73", flag);
  };
  // CSEL73 reads 0 as a request for the first superelement, so a reference of 0 cannot be asked
  // for by its own number. This is a warning only.
  if (IREF == 0)
    layer_line("  ** Superelement reference" + I(0, 4) +
               " should not be used.     it may not be uniquely restored.");
  const int32_t groups = d.NGROUP;
  {
    // An empty directory still gets a table with one slot. The "PTAB" entry may itself lie beyond
    // this count, which slot_word allows for.
    const std::array<int32_t, 1> ext{std::max(groups, 1)};
    int32_t flag = 0;
    PTAB73("PTAB", ext, 1, flag);
    if (flag < 0) return fail(flag);
  }
  int32_t PIND = 0, nref = 0, irec = 0, look = 0;
  IDGO73("PTAB", PIND, nref, irec, look);
  if (PIND == 0) return fail(rf::ERR_WRITE_TABLE);
  d.ILSTIN = 0;
  d.ILSTOU = 0;
  {
    DirectoryEntry& P = entry_at(PIND);
    // NWALL of -1 marks a table that PTCL73 has still to close. Left at -1, T would make slot_word
    // skip every slot without an error.
    if (P.NWALL == -1) {
      int32_t flag = 0;
      PTCL73("PTAB", flag);
      if (flag < 0) return fail(flag);
    }
  }
  DirectoryEntry& P = entry_at(PIND);
  s.SELHDR[static_cast<size_t>(s.ISLOUT)] = P.IPHED;
  const int32_t T = P.NWALL;  // slots in the superelement's table
  // Word 0 of the table takes the reference. IPTAB - 2 is the header's fourth data word, from
  // which CSEL73 derives the number of slots to read.
  if (P.IFTAB > 0 && P.IPTAB > 2) {
    int32_t ip = P.IPTAB;
    MAWI02(P.IFTAB, ip, 1, &IREF);
    ip = P.IPTAB - 2;
    MAWI02(P.IFTAB, ip, 1, &T);
  }
  if (dhs.safe.IERR < 0) {
    layer_line("     Error writing to pointer table.");
    return fail(rf::ERR_WRITE_TABLE);
  }
  // Copied out because P refers to a directory entry that the loop below resets, while the slot
  // writes and the control area still need these values.
  const int32_t ptab_base = P.IPTAB, ptab_file = P.IFTAB, ptab_head = P.IPHED;
  // Slot v lies at ptab_base + v, so slot 3 of a table at 5000 is word 5003. Entries beyond the
  // table count as written, because there is no slot for them.
  auto slot_word = [&](int32_t v, int32_t value) {
    if (v > T || ptab_file <= 0) return true;
    int32_t ip = ptab_base + v;
    MAWI02(ptab_file, ip, 1, &value);
    return dhs.safe.IERR >= 0;
  };
  for (int32_t v = d.NGROUP; v >= 1; --v) {
    DirectoryEntry& e = d.entry[static_cast<size_t>(v)];
    std::string& name = d.DGRNAM[static_cast<size_t>(v)];
    bool ok = true;
    // The list itself is not a data group: its entry is freed and its slot set to 0, so that
    // CSEL73 will not restore it as one.
    if (name == "PTAB    ") {
      directory_changed();
      name = std::string(8, ' ');
      e = DirectoryEntry{};
      if (v == d.NGROUP) d.NGROUP = v - 1;
      ok = slot_word(v, 0);
    } else if (e.IFTAB != F) {
      ok = slot_word(v, 0);
    } else {
      // A group with no owner yet is claimed by this reference. Groups already owned by another
      // superelement on the same file get slot 0 and keep their owner.
      if (e.IRSUP == 0) e.IRSUP = IREF;
      if (e.IRSUP != IREF) {
        ok = slot_word(v, 0);
      } else {
        if (e.NWALL == -1) {
          int32_t flag = 0;
          PTCL73(name, flag);
          if (flag < 0) return fail(rf::ERR_WRITE_TABLE);
        }
        if (e.IFTAB > 0 && e.IPTAB > 2) {
          int32_t flag = 0;
          PHED73(name, index_of_entry(v), e.NRTAB % 10, flag);
          if (flag < 0) return fail(rf::ERR_WRITE_TABLE);
        } else {
          layer_line("     Error writing to pointer table.IDGR: " + name);
          layer_line("      FILE:" + I(e.IFTAB, 4) + " POINTER:" + I(e.IPTAB, 12) +
                     " SIZE:" + I(e.NWTAB, 12));
        }
        // The slot holds the header's address, which is what CSEL73 passes to read_header_at.
        ok = slot_word(v, e.IFTAB > 0 ? e.IPHED : 0);
        if (v <= T) e.IPSLST = ptab_base + v;
        if (d.IPRSW > 2)
          layer_line("     PSEL73, Data group header saved, IDGR: " + name +
                     " NREF:" + I(e.NRTAB % 10, 4) + " IND:" + I(index_of_entry(v), 4) +
                     " NWALL:" + I(e.NWALL, 10));
      }
    }
    if (!ok) {
      layer_line("     Error writing to pointer table.");
      return fail(rf::ERR_WRITE_TABLE);
    }
  }
  // The file key table: a "RESULTS" block for the reference.
  const int32_t kind = file_kind(F);
  ControlAreaWalk walk(F, false);
  ControlBlock blk;
  int64_t end_of_area = area_end;
  int32_t others = 0;
  std::vector<int32_t> data;
  auto write_fail = [&](const std::string& text) {
    layer_line("     Error writing to addressable results file.CTEXT: " + text +
               " FILE:" + I(F, 4));
    fail(rf::ERR_WRITE_QIN);
  };
  while (true) {
    const ControlAreaWalk::Step step = walk.read(blk);
    if (step != ControlAreaWalk::Step::block) {
      if (step == ControlAreaWalk::Step::damaged)
        layer_line("     Control area is damaged at word" + I(walk.at(), 11) + ": " + walk.cause() +
                   ".");
      layer_line("     Error reading pointer table.");
      return fail(rf::ERR_READ_TABLE);
    }
    const std::string& key = blk.keyword;
    if (key == "IEXT    ") {
      if (!walk.data(blk, 5, data)) return fail(rf::ERR_READ_TABLE);
      const int32_t X = kind == 2 ? data[1] : data[2];
      // Last word of the extension: an area of 512 words at 2049 ends at 2560. The room test at
      // "IEND" depends on this being kept up to date.
      end_of_area = int64_t{X} + (kind == 2 ? data[4] : data[3]) - 1;
      walk.go_to(X);
      continue;
    }
    if (key == "RESULTS ") {
      if (!walk.data(blk, 5, data)) return fail(rf::ERR_READ_TABLE);
      if ((kind == 2 ? data[2] : data[1]) == IREF && kind == 1) {
        // Kept before data[2] is redirected to the new list; it is needed to release the old one.
        const int32_t old = data[2];
        data[2] = ptab_head;
        data[1] = IREF;
        if (!write_words(F, blk.data_at(), 5, data.data())) return write_fail(key);
        // The block already names the new list by the time the old list's space is released below.
        FLSH02(F);
        if (dhs.safe.IERR < 0) return write_fail(key);
        IFLAG = rf::REFERENCE_REPLACED;
        int32_t head[6] = {};
        // Space is released only if the old address still begins with a "PTAB" header, so that a
        // stale pointer does not free other data.
        if (old > 0 && read_words(F, old, 6, head) && unpack_text(head, 8) == "PTAB    ") {
          const int32_t tw = head[0] % 256;
          int32_t h[5] = {};
          if (tw >= 2 && tw <= 3 && read_words(F, int64_t{old} + tw, 5, h)) {
            // Text words, data part, slots and word 0 together: 3 + 5 + 40 + 1 = 49 words for a
            // list of 40 slots.
            const int64_t words = tw + h[0] + (h[3] % (1 << 30)) + 1;
            release_whole_sectors(2, F, old, words);
            if (dhs.safe.IERR > 0) dhs.safe.IERR = 0;
          }
        }
        // The reference has been replaced by now, so trouble in releasing the old list does not
        // count as a failure.
        if (dhs.safe.IERR < 0) dhs.safe.IERR = 0;
        if (d.IPRSW > 1)
          layer_line("     Superelement reference already exists, IDGR: PTAB     IREF:" +
                     I(IREF, 8));
        break;
      }
    } else if (key == "IEND    ") {
      int32_t Q = blk.pos;
      const int32_t Tw = 3;
      // The new "RESULTS" and "IEND" blocks take 8 words each, starting at the old "IEND". In the
      // first area Q = 495 still fits, and Q = 496 needs an extension. The new "IEND" then starts
      // at 503 at the latest, which leaves room for an 8-word "IEXT" block in its place.
      if (Q + 2 * Tw + 10 >= end_of_area) {
        int32_t file = F;
        const int32_t X = IAMS03(file, extension);
        if (dhs.safe.IERR < 0 || X <= 0) {
          layer_line("     Error in allocation of result file record.");
          return fail(rf::ERR_ALLOC_RECORD);
        }
        if (dhs.safe.IERR > 0) dhs.safe.IERR = 0;
        if (X > 2147483640) layer_line("     Large extension pointer" + I(X, 15));
        std::vector<int32_t> iext;
        const auto kw = pack_keyword("IEXT    ");
        iext.insert(iext.end(), kw.begin(), kw.end());
        // The extension's address and length stand in data words 2 and 3, where the walk above
        // looks for them.
        iext.insert(iext.end(), {5, 0, X, extension, 0});
        if (!write_words(F, Q, static_cast<int32_t>(iext.size()), iext.data()))
          return write_fail("IEXT    ");
        // The two new blocks now open the extension instead of replacing the old "IEND".
        Q = X;
      }
      std::vector<int32_t> blocks;
      const auto rk = pack_keyword("RESULTS ");
      const auto ek = pack_keyword("IEND    ");
      blocks.insert(blocks.end(), rk.begin(), rk.end());
      blocks.insert(blocks.end(), {5, IREF, ptab_head, 0, 0});
      blocks.insert(blocks.end(), ek.begin(), ek.end());
      // The closing block goes out in the same write as "RESULTS", so the chain has an end again.
      blocks.insert(blocks.end(), {5, 0, 0, 0, 0});
      if (!write_words(F, Q, static_cast<int32_t>(blocks.size()), blocks.data()))
        return write_fail("RESULTS ");
      FLSH02(F);
      if (dhs.safe.IERR < 0) return write_fail("RESULTS ");
      break;
    } else if (key != "VETRAK  " && key != "SCRATCH " && key != "ALLOCATE" && key != "FILENAME") {
      if (++others > other_blocks) {
        layer_line("     Impossible to update file key table.");
        return fail(rf::ERR_KEY_TABLE);
      }
    }
    walk.go_to(blk.next());
  }
  // The superelement's own table entry is free again.
  for (int32_t b = 1; b <= max_groups; ++b) {
    if (d.DGRNAM[static_cast<size_t>(b)] == "PTAB    ") {
      directory_changed();
      d.entry[static_cast<size_t>(b)].IFTAB = 0;
      d.entry[static_cast<size_t>(b)].IPTAB = 0;
    }
  }
  if (s.ISLIN >= 1) s.SELREF[static_cast<size_t>(s.ISLIN)] = IREF;
}

// Clears the directory entries of both current files, but only when the output slot is
// addressable; an addressable input slot has its selection reset in either case. An early return
// leaves the selections as they were.
void RSEL73(int32_t& IFLAG) {
  IFLAG = 0;
  ResultSlots& s = results_layer.slots;
  DGRDIR& d = results_layer.dir;
  const int32_t fin = input_file(), fout = output_file();
  if (output_is_addressable()) {
    int32_t mode = 0;
    const bool split = SPLMOD("GET", "SPLIT", mode);
    for (int32_t b = d.NGROUP; b >= 1; --b) {
      DirectoryEntry& e = d.entry[static_cast<size_t>(b)];
      std::string& name = d.DGRNAM[static_cast<size_t>(b)];
      if (e.IFTAB != fin && e.IFTAB != fout) continue;
      // Without split mode these two groups outlive the release. HSUPSTAT is not among them,
      // although CSEL73 treats it as a hierarchy group.
      if (!split && (name == "HIERARCH" || name == "HSUPTRAN")) continue;
      if (d.IPRSW > 2)
        layer_line("     RSEL73, Release of data group, IDGR: " + name + I(e.NRTAB % 10, 8) +
                   I(index_of_entry(b), 8) + I(e.NWALL, 8));
      if (e.NWALL < 0 && e.IATAB > 0) {
        int32_t ierr = 0;
        SCRFRE(e.IATAB, ierr);
        // Stops halfway: entries with higher numbers have been released, this one and the lower
        // ones have not. A positive code is passed on in IFLAG and the loop continues.
        if (ierr < 0) {
          IFLAG = rf::ERR_SCRATCH;
          layer_line(" *** ERROR RSEL73, FLAG=" + I(IFLAG, 6) + " Scratch array not located.");
          return;
        }
        if (ierr > 0) IFLAG = ierr;
      }
      // The second and third extents and walk positions are carried over the reset; everything
      // else in the entry goes back to its initial value.
      const DirectoryEntry kept = e;
      directory_changed();
      e = DirectoryEntry{};
      e.NWTAB2 = kept.NWTAB2;
      e.NWTAB3 = kept.NWTAB3;
      e.NWALL2 = kept.NWALL2;
      e.NWALL3 = kept.NWALL3;
      e.IWPOS2 = kept.IWPOS2;
      e.IWPOS3 = kept.IWPOS3;
      name = std::string(8, ' ');
      if (b == d.NGROUP) d.NGROUP = b - 1;
      d.ILSTIN = 0;
      d.ILSTOU = 0;
    }
    s.SELHDR[static_cast<size_t>(s.ISLOUT)] = 0;
    s.SELREF[static_cast<size_t>(s.ISLOUT)] = -1;
  }
  if (input_is_addressable()) {
    s.SELHDR[static_cast<size_t>(s.ISLIN)] = 0;
    s.SELREF[static_cast<size_t>(s.ISLIN)] = -1;
  }
}

}  // namespace tavik::support

// Pointer tables of data groups: made on the output file or collected in a
// scratch array while the extents are unknown (PTAB73), moved to the file
// (PTCL73), their headers written (PHED73); pointer-table cards on
// sequential files.

#include "support/results/pointer_tables.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/datafile/accounts.hpp"
#include "support/datafile/catalogue.hpp"
#include "support/datafile/cd_storage.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/datafile/record_areas.hpp"
#include "support/datafile/word_transfers.hpp"
#include "support/results/card_format.hpp"
#include "support/results/layer_messages.hpp"
#include "support/results/table_access.hpp"
#include "support/results/toolkit_registry.hpp"

namespace tavik::support {

namespace {

constexpr int32_t name_words = 3;  // a group name is packed as its 8-character field
constexpr int32_t piece = 300;     // words moved per transfer

bool predefined(const std::string& name) {
  // Dictionary names pass through group_name, as the caller's did in PTAB73, so both sides have
  // the same form. Empty slots are skipped.
  for (const DataGroupSlot& s : DGRDIC())
    if (!s.name.empty() && group_name(s.name) == name) return true;
  return false;
}

int32_t ref_at(std::span<const int32_t> ITAB, size_t k) {
  // Extents the caller left out read as zero, which on an addressable file means unknown.
  return k < ITAB.size() ? ITAB[k] : 0;
}

std::string itab_text(std::span<const int32_t> ITAB, int32_t nref) {
  std::string t;
  for (int32_t k = 0; k < std::max(nref, 1); ++k) t += I(ref_at(ITAB, static_cast<size_t>(k)), 8);
  return t;
}

// ---- pointer-table cards of sequential files ----------------------------

void table_card(const std::string& name, std::span<const int32_t> ITAB, int32_t ICODE,
                int32_t& IFLAG) {
  ResultSlots& s = results_layer.slots;
  const int32_t slot = s.ISLOUT;
  const bool formatted = s.RFFORM[static_cast<size_t>(slot)] == "FORMATTED";
  const int32_t unit = s.NUMSL[static_cast<size_t>(slot)];
  // ICODE holds P in the hundreds, the record code in the tens and the number of references in the
  // units: 212 gives P 2 and NREF 2. Codes below 100 count as P 1.
  const int32_t P = std::max(1, ICODE / 100), NREF = ICODE % 10;
  // Nothing is written for such a group, and IFLAG keeps the zero set by PTAB73.
  if (formatted && P == 1 && predefined(name)) return;
  std::vector<float> v;
  // A C++ remainder keeps the sign of its dividend, so a negative ICODE arrives here: -3 writes 2
  // as the first value, followed by the first extent.
  if (NREF < 0) {
    v = {static_cast<float>(-1 - NREF), static_cast<float>(ref_at(ITAB, 0)), 0.0f, 0.0f};
  } else if (P < 2) {
    // The first value is the number of values, negated; the code and the extents follow. ICODE 13
    // gives five values: -5, 13 and three extents. Fewer extents are padded to a full card of
    // four.
    const int32_t n = std::max(4, NREF + 2);
    v.assign(static_cast<size_t>(n), 0.0f);
    v[0] = static_cast<float>(-n);
    v[1] = static_cast<float>(ICODE % 100);
    for (int32_t k = 0; k < std::max(NREF, 1); ++k)
      v[static_cast<size_t>(2 + k)] = static_cast<float>(ref_at(ITAB, static_cast<size_t>(k)));
  } else {
    // This layout keeps the full code and adds one value after the extents. ICODE 212 gives -5,
    // 212, two extents and 24.16.
    const int32_t n = std::max(4, NREF + 3);
    v.assign(static_cast<size_t>(n), 0.0f);
    v[0] = static_cast<float>(-n);
    v[1] = static_cast<float>(ICODE);
    for (int32_t k = 0; k < NREF; ++k)
      v[static_cast<size_t>(2 + k)] = static_cast<float>(ref_at(ITAB, static_cast<size_t>(k)));
    v[static_cast<size_t>(2 + NREF)] = 24.16f;
  }
  rt::IoStatus st;
  if (formatted) {
    // Only the first line carries the name; the blank name of the later ones marks them as
    // continuations.
    for (size_t at = 0; at < v.size() && st.ok(); at += 4) {
      const size_t n = std::min<size_t>(4, v.size() - at);
      st = rt::write_text_record(
          unit, card_line(at == 0 ? name : "", std::span<const float>(v.data() + at, n), 16));
    }
  } else {
    // An unformatted card record has room for just four reals, so the remaining values go into a
    // second record without a name.
    std::array<float, 4> first{v[0], v[1], v[2], v[3]};
    st = rt::write_binary_record(unit, card_record(name, first));
    if (st.ok() && v.size() > 4)
      st = rt::write_binary_record(unit, value_record(std::span<const float>(v).subspan(4)));
  }
  // The width is taken before the slot is switched to 24 below, because the layout of the FORMAT24
  // line depends on the old one: at 24, a gap of 24 blanks separates the second and third control
  // fields.
  const int32_t width = card_width(s.WIDTH[static_cast<size_t>(slot)]);
  if (st.ok() && P == 2 && width != 0) {
    if (formatted) {
      std::string line = "FORMAT24";
      put_short_control_field(line, 2.0f);
      put_short_control_field(line, 24.16f);
      if (width == 24) line.append(24, ' ');
      put_short_control_field(line, 0.0f);
      put_short_control_field(line, 0.0f);
      st = rt::write_text_record(unit, line);
    } else {
      const std::array<float, 4> f24{2.0f, 24.16f, 0.0f, 0.0f};
      st = rt::write_binary_record(unit, card_record("FORMAT24", f24));
    }
    s.WIDTH[static_cast<size_t>(slot)] = 24;
  }
  if (!st.ok()) {
    IFLAG = formatted ? rf::ERR_WRITE_FORMATTED : rf::ERR_WRITE_UNFORMATTED;
    layer_line(formatted ? "     Error writing to formatted results file."
                         : "     Error writing to unformatted results file.");
    layer_line("     Fortran I/O Status value:" + I(st.code, 6));
    layer_error_return("PTAB73", IFLAG);
  }
}

// ---- tables on the addressable output file ------------------------------

// FORMLEN of an entry's header: 5 compatible, 7 or 9 expanded.
int32_t form_length(const DirectoryEntry& e) {
  return header_form(e.NRTAB % 10, e.NWALL, e.NWALL2, e.NWALL3);
}

int64_t table_size(const DirectoryEntry& e) {
  const int32_t NREF = e.NRTAB % 10;
  // The size leaves out word 0, which every table has in front of its slots; users of this result
  // add 1. Extents of 10 and 4 give 40 slots and 41 words. Negative extents count as zero, and the
  // product is formed in 64 bits.
  int64_t size = std::max(e.NWALL, 0);
  if (NREF >= 2) size *= std::max(e.NWALL2, 0);
  if (NREF >= 3) size *= std::max(e.NWALL3, 0);
  return size;
}

// The header words after the name: FORMLEN, code, IPTAB, extents.
std::vector<int32_t> header_words(const DirectoryEntry& e, int32_t formlen) {
  const int32_t NREF = e.NRTAB % 10;
  // P 1 codes are stored without their hundred, so 112 becomes 12 while 212 stays as it is.
  const int32_t code = (e.NRTAB >= 100 && e.NRTAB <= 199) ? e.NRTAB - 100 : int32_t{e.NRTAB};
  std::vector<int32_t> h{formlen, code, e.IPTAB};
  if (NREF <= 1) {
    h.insert(h.end(), {e.NWTAB, e.NWALL});
  } else if (formlen == 5 && NREF == 2) {
    // The compatible form packs the extents in use into one word and the allocated ones into the
    // next: 12 and 34 become 1200034. At the limits set by header_form, 21473 and 99999 give
    // 2147399999, which still fits 32 bits.
    h.insert(h.end(), {e.NWTAB * 100000 + e.NWTAB2, e.NWALL * 100000 + e.NWALL2});
  } else if (formlen == 5) {
    // Three references take three decimal digits each for the second and third extent: 12, 3 and 4
    // become 12003004.
    h.insert(h.end(), {e.NWTAB * 1000000 + e.NWTAB2 * 1000 + e.NWTAB3,
                       e.NWALL * 1000000 + e.NWALL2 * 1000 + e.NWALL3});
  } else if (NREF == 2) {
    // The expanded form alternates extents in use and allocated, so the ones in use stand at h[3],
    // h[5] and h[7]. PHED73 relies on these places when it updates a header.
    h.insert(h.end(), {e.NWTAB, e.NWALL, e.NWTAB2, e.NWALL2});
  } else {
    h.insert(h.end(), {e.NWTAB, e.NWALL, e.NWTAB2, e.NWALL2, e.NWTAB3, e.NWALL3});
  }
  return h;
}

// Maps a failed data-handling call to the layer's flag and lines.
int32_t dhs_failure(std::string_view routine, bool allocating, const DirectoryEntry& e) {
  SAFE& s = dhs.safe;
  // Refusal by a read-only file has one code for allocation and another for writing. Both become
  // ERR_READ_ONLY and clear IERR; any other error leaves IERR standing for the caller.
  if ((allocating && s.IERR == -319) || (!allocating && s.IERR == -219)) {
    layer_line("     Writing is not allowed on this file.");
    s.IERR = 0;
    return rf::ERR_READ_ONLY;
  }
  const int32_t flag = allocating ? rf::ERR_ALLOC_TABLE : rf::ERR_WRITE_TABLE;
  layer_line(" *** ERROR " + std::string(routine) + ", FLAG=" + I(flag, 6) +
             " DHS ERROR FLAG=" + I(s.IERR, 6));
  layer_line(allocating ? "     Error in allocation of pointer table."
                        : "     Error writing to pointer table.");
  layer_line("    " + I(e.IATAB, 10) + I(e.IPTAB, 10) + I(e.NWTAB, 10) + I(e.NWALL, 10));
  return flag;
}

// Fills n + 1 table words from IPTAB with zeros.
bool zero_table(const DirectoryEntry& e, int64_t n) {
  // One word more than the slots is cleared, and that count must fit the 32-bit length of the
  // calls below.
  if (n + 1 > INT32_MAX) return false;
  int32_t ip = e.IPTAB;
  // A positive IATAB means the table lives in a memory array; otherwise it lies on file IFTAB.
  if (e.IATAB >= 1) {
    CDAC01(e.IATAB, ip, static_cast<int32_t>(n + 1), 0);
  } else {
    MDCI02(e.IFTAB, ip, static_cast<int32_t>(n + 1), 0);
  }
  return dhs.safe.IERR >= 0;
}

void update_list_slot(const std::string& name, const DirectoryEntry& e) {
  // IPSLST is the address of this group's word on the output file, zero or less when it has none.
  // That word receives the header's address, or 0 while the table is still in memory.
  if (e.IPSLST <= 0 || name == "PTAB    ") return;
  int32_t ip = e.IPSLST;
  const int32_t v = e.IATAB == 0 ? e.IPHED : 0;
  MAWI02(output_file(), ip, 1, &v);
}

// A scratch array for a table under construction, freeing one held by an
// earlier table when none is left. 0 when none can be had.
int32_t scratch_array(const std::string& name) {
  const std::string desc = "POINTER TABLE " + name;
  // When no array is free, one held by another pointer table is given up and the request repeated.
  // The attempts are bounded by the number of groups, so the search ends even if freeing does not
  // help.
  for (int attempt = 0; attempt < max_groups + 1; ++attempt) {
    int32_t slot = 0, ierr = 0;
    SCRGET("PTAB73", desc, slot, ierr);
    if (ierr == 0) return slot;
    std::string find = "POINTER TABLE";
    int32_t held = 0;
    SCRFND("PTAB73", find, held, ierr);
    if (ierr != 0) return 0;
    const DGRDIR& d = results_layer.dir;
    int32_t owner = 0;
    // A negative NWALL marks a table still under construction, so its array holds data that exists
    // nowhere else.
    for (int32_t b = 1; b <= d.NGROUP; ++b)
      if (d.entry[static_cast<size_t>(b)].IATAB == held &&
          d.entry[static_cast<size_t>(b)].NWALL < 0)
        owner = b;
    // With no such owner the array can simply be freed; otherwise PTCL73 first moves the table to
    // the file and then frees the array itself.
    if (owner == 0) {
      SCRFRE(held, ierr);
      continue;
    }
    int32_t flag = 0;
    PTCL73(d.DGRNAM[static_cast<size_t>(owner)], flag);
    if (flag < 0) return 0;
  }
  return 0;
}

// Starts a table under construction in memory.
bool start_memory_table(const std::string& name, DirectoryEntry& e, int32_t& IFLAG) {
  const int32_t array = scratch_array(name);
  if (array == 0) {
    IFLAG = rf::ERR_SCRATCH;
    layer_line(" *** ERROR PTAB73, FLAG=" + I(IFLAG, 6) + " Scratch array not available.");
    return false;
  }
  // NWALL = -1 is the mark of a table under construction that PTAB73, PTCL73 and scratch_array
  // test. IPTAB is now an address in the array, not on the file.
  e.IATAB = array;
  e.NWALL = -1;
  e.IPTAB = IACD03(array, 0);
  int32_t ip = e.IPTAB;
  const int32_t zero = 0;
  NCDW01(array, ip, 1, &zero);
  if (dhs.safe.IERR < 0) {
    IFLAG = dhs_failure("PTAB73", true, e);
    return false;
  }
  return true;
}

// Makes the table of entry IND on the file with the extents of e.
bool make_file_table(const std::string& name, int32_t IND, DirectoryEntry& e, int32_t& IFLAG) {
  // The zeros steer PHED73: without a header address it allocates space, and without a table
  // address it sets IPTAB just after the header.
  e.IATAB = 0;
  e.IPHED = 0;
  e.IPTAB = 0;
  int32_t flag = 0;
  PHED73(name, IND, e.NRTAB % 10, flag);
  if (flag != 0) {
    IFLAG = flag;
    return false;
  }
  // The slots must be zero before use, since a zero word means that no record is established
  // there.
  if (!zero_table(e, table_size(e))) {
    IFLAG = dhs_failure("PTAB73", true, e);
    return false;
  }
  return true;
}

// Copies the old table (on the file) into the new one.
bool copy_table(const DirectoryEntry& old, const DirectoryEntry& e, int32_t& IFLAG) {
  const int32_t NREF = e.NRTAB % 10;
  std::array<int32_t, piece> buf{};
  auto move = [&](int64_t from, int64_t to, int64_t n) {
    // Moves up to 300 words at a time through the buffer: 700 words go as 300, 300 and 100.
    for (int64_t at = 0; at < n; at += piece) {
      const int32_t m = static_cast<int32_t>(std::min<int64_t>(piece, n - at));
      int32_t ip = static_cast<int32_t>(from + at);
      if (old.IATAB >= 1) {
        NCDR01(old.IATAB, ip, m, buf.data());
      } else {
        MARI02(old.IFTAB, ip, m, buf.data());
      }
      if (dhs.safe.IERR < 0) return false;
      int32_t op = static_cast<int32_t>(to + at);
      MAWI02(e.IFTAB, op, m, buf.data());
      if (dhs.safe.IERR < 0) return false;
    }
    return true;
  };
  bool ok = true;
  if (NREF <= 1) {
    // With one reference the slots do not shift when the table grows, so word 0 and the slots in
    // use move in one run.
    ok = move(old.IPTAB, e.IPTAB, int64_t{old.NWTAB} + 1);
  } else if (NREF == 2) {
    // The row length changes with the second extent, so rows are moved one by one. Growing from 4
    // to 6 columns takes row 3 from word 9 to word 13. The added columns keep the zeros written by
    // make_file_table.
    for (int64_t i = 1; ok && i <= old.NWTAB; ++i)
      ok = move(old.IPTAB + (i - 1) * old.NWALL2 + 1, e.IPTAB + (i - 1) * e.NWALL2 + 1, old.NWTAB2);
  } else {
    // The same applies to each pair of first and second reference, with the third extent as the
    // length of the run.
    for (int64_t i = 1; ok && i <= old.NWTAB; ++i)
      for (int64_t j = 1; ok && j <= old.NWTAB2; ++j)
        ok = move(old.IPTAB + old.NWALL3 * (old.NWALL2 * (i - 1) + j - 1) + 1,
                  e.IPTAB + e.NWALL3 * (e.NWALL2 * (i - 1) + j - 1) + 1, old.NWTAB3);
  }
  if (!ok) {
    const bool read_only = dhs.safe.IERR == -219;
    IFLAG = read_only ? rf::ERR_READ_ONLY : rf::ERR_WRITE_TABLE;
    layer_line(" *** ERROR PTAB73, ERROR FLAG=" + I(IFLAG, 6));
    layer_line(read_only ? "     Writing is not allowed on this file."
                         : "     Error writing to pointer table.");
    if (read_only) dhs.safe.IERR = 0;
  }
  return ok;
}

void release_old_table(const DirectoryEntry& old, int32_t& IFLAG) {
  if (old.IATAB >= 1) {
    // An old table in memory has no space on the file to release, only its array.
    int32_t ierr = 0;
    SCRFRE(old.IATAB, ierr);
    if (ierr < 0) IFLAG = rf::ERR_SCRATCH;
    return;
  }
  if (old.IPHED <= 0) return;
  // This has to equal what PHED73 allocated, so it uses the entry saved before the extents were
  // raised. Extents 10 and 4 give 3 + 5 + 1 + 40 = 49 words.
  const int64_t words = name_words + form_length(old) + 1 + table_size(old);
  release_whole_sectors(2, old.IFTAB, old.IPHED, words);
  if (dhs.safe.IERR < 0) {
    const bool read_only = dhs.safe.IERR == -219;
    IFLAG = read_only ? rf::ERR_READ_ONLY : rf::ERR_RELEASE_TABLE;
    layer_line(" *** ERROR PTAB73, ERROR FLAG=" + I(IFLAG, 6));
    layer_line(read_only ? "     Writing is not allowed on this file."
                         : "     Error releasing pointer table.");
    if (read_only) dhs.safe.IERR = 0;
  }
  // Positive values of IERR are not taken as failures and are cleared here.
  if (dhs.safe.IERR > 0) dhs.safe.IERR = 0;
}

void addressable_table(const std::string& name, std::span<const int32_t> ITAB, int32_t ICODE,
                       int32_t& IFLAG) {
  DGRDIR& d = results_layer.dir;
  directory_changed();
  int32_t IND = 0, NREF = 0, IREC = 0, look = 0;
  // IDGO73 tells the cases apart: a positive IND is an existing table, and otherwise look says
  // whether the group is predefined or unknown.
  IDGO73(name, IND, NREF, IREC, look);
  int32_t P = 1;
  bool grow = false;
  DirectoryEntry old;
  if (IND > 0) {
    DirectoryEntry& e = entry_at(IND);
    P = IREC == 4 ? 1 : std::max(1, e.NRTAB / 100);
    // A table still in memory has no extents to compare with or grow from, so it is completed on
    // the file first.
    if (e.NWALL < 0) {
      int32_t flag = 0;
      PTCL73(name, flag);
      if (flag < 0) return void(IFLAG = flag);
    }
    // Saved after PTCL73, so that it holds the file addresses, and before any extent changes,
    // because copying, releasing and undoing all work from it.
    old = e;
    IFLAG = rf::TABLE_EXISTS;
    if (d.IPRSW > 0) layer_line(" Pointer table already exists. IDGR: " + name);
    const int32_t in_use[3] = {e.NWTAB, e.NWTAB2, e.NWTAB3};
    const int32_t alloc[3] = {e.NWALL, e.NWALL2, e.NWALL3};
    const int32_t n = std::max(NREF, 1);
    bool same = true;
    for (int32_t k = 0; k < n; ++k) {
      const int32_t want = ref_at(ITAB, static_cast<size_t>(k));
      // With 5 slots in use and 10 allocated, asking for 3 is refused before anything changes,
      // asking for 7 keeps 10, and asking for 20 gives 20. A zero request also passes and keeps
      // the allocation.
      if (want > 0 && want < in_use[k]) {
        IFLAG = rf::REDUCE_IGNORED;
        if (d.IPRSW >= 0) {
          layer_line("     WARNING PTAB73, IDGR: " + name);
          layer_line("     Attempt to reduce pointer table size is ignored.");
        }
        return;
      }
      if (k < NREF || k == 0) same = same && want == alloc[k];
    }
    if (same) {
      if (d.IPRSW > 0) layer_line("     Pointer table already has requested size. IDGR: " + name);
      return;
    }
    grow = true;
    // The new extents: what was asked, never below what is allocated.
    e.NWALL = std::max(ref_at(ITAB, 0), old.NWALL);
    if (NREF >= 2) e.NWALL2 = std::max(ref_at(ITAB, 1), old.NWALL2);
    if (NREF >= 3) e.NWALL3 = std::max(ref_at(ITAB, 2), old.NWALL3);
  } else {
    // An unknown group gets its record code and number of references from ICODE. For a predefined
    // one without a table, the values returned by IDGO73 stand.
    if (look == rf::UNKNOWN_GROUP) {
      IREC = (ICODE % 100) / 10;
      NREF = ICODE % 10;
    } else if (look != rf::PREDEFINED_ABSENT) {
      IFLAG = rf::ERR_CREATE_TABLE;
      return;
    }
    P = std::max(1, ICODE / 100);
    // The check comes before NGROUP is raised, so a full directory is left untouched.
    if (d.NGROUP + 1 > max_groups) {
      IFLAG = rf::ERR_TOO_MANY_GROUPS;
      layer_line(" *** ERROR PTAB73, ERROR FLAG=" + I(IFLAG, 6) + " NGROUP:" + I(d.NGROUP, 6));
      layer_line("     Too many pointer tables. IDGR: " + name);
      return;
    }
    if (NREF < 0 || NREF > 3 || IREC < 0 || IREC > 5) {
      IFLAG = rf::ERR_CREATE_TABLE;
      layer_line(" *** ERROR PTAB73, FLAG=" + I(IFLAG, 6) +
                 " Failure to create pointer table. IDGR: " + name);
      layer_line("     ITAB:" + itab_text(ITAB, 3));
      return;
    }
    // The new entry is the last one. The failure paths that blank its name and lower NGROUP again
    // depend on that.
    ++d.NGROUP;
    IND = index_of_entry(d.NGROUP);
    DirectoryEntry& e = entry_at(IND);
    e = DirectoryEntry{};
    name_at(IND) = name;
    if (d.IPRSW > 2) {
      layer_line("     Pointer table to be created. IDGR: " + name + " IND:" + I(IND, 6));
      layer_line("     NTAB:" + I(ICODE, 6) + " NREF:" + I(NREF, 4) + " IREC:" + I(IREC, 4) +
                 " ITAB:" + itab_text(ITAB, NREF));
    }
    e.NWALL = ref_at(ITAB, 0);
    e.NWALL2 = NREF >= 2 ? ref_at(ITAB, 1) : 0;
    e.NWALL3 = NREF >= 3 ? ref_at(ITAB, 2) : 0;
  }
  DirectoryEntry& e = entry_at(IND);
  // The code is put together again from its parts: P 2, record code 1 and NREF 2 give 212.
  e.NRTAB = 100 * P + 10 * IREC + NREF;
  e.IFTAB = output_file();
  e.IWALKT = grow ? old.IWALKT : d.IWALK;
  {
    // The product of the extents, in 64 bits (one extent for one reference).
    int64_t product = std::max<int64_t>(e.NWALL, 1);
    // Unlike in table_size, an extent below 1 counts as 1 here, so an unknown extent cannot hide
    // the size of the others.
    if (NREF >= 2) product *= std::max<int64_t>(e.NWALL2, 1);
    if (NREF == 3) product *= std::max<int64_t>(e.NWALL3, 1);
    if (product > max_table_size) {
      IFLAG = rf::ERR_MAX_REFERENCE;
      layer_line(" *** ERROR PTAB73, ERROR FLAG=" + I(IFLAG, 6));
      layer_line("     Maximum reference value exceeded. IDGR: " + name + " NTAB:" + I(ICODE, 6) +
                 " ITAB:" + itab_text(ITAB, NREF));
      // A table being enlarged gets its old entry back, while a new one is taken out of the
      // directory.
      if (grow) {
        e = old;
      } else {
        e = DirectoryEntry{};
        name_at(IND) = std::string(8, ' ');
        --d.NGROUP;
      }
      return;
    }
  }
  // One unknown extent is enough to put the table in memory; PTCL73 later takes the extents from
  // what was used.
  const bool unknown = e.NWALL < 1 || (NREF >= 2 && e.NWALL2 < 1) || (NREF >= 3 && e.NWALL3 < 1);
  if (unknown) {
    e.NWTAB = e.NWTAB2 = e.NWTAB3 = 0;
    // For two or more references PTCL73 reads IDSEQ as the number of record addresses collected in
    // memory, so it starts at zero.
    e.IDSEQ = 0;
    if (!start_memory_table(name, e, IFLAG)) {
      e = DirectoryEntry{};
      name_at(IND) = std::string(8, ' ');
      --d.NGROUP;
      return;
    }
  } else {
    if (!grow && NREF == 2) e.IDSEQ = 1;
    if (!make_file_table(name, IND, e, IFLAG)) return;
    // The old table is released last: until the new one has its header, words and counters, a
    // failure leaves the old words on the file.
    if (grow) {
      if (!copy_table(old, e, IFLAG)) return;
      e.NWTAB = old.NWTAB;
      e.NWTAB2 = old.NWTAB2;
      e.NWTAB3 = old.NWTAB3;
      e.IDSEQ = old.IDSEQ;
      e.IPSEQ = old.IPSEQ;
      e.IWPOS2 = old.IWPOS2;
      e.IWPOS3 = old.IWPOS3;
      e.IPSLST = old.IPSLST;
      e.IRSUP = old.IRSUP;
      int32_t flag = 0;
      // IPHED is set by now, so this call checks the header on the file and rewrites only the
      // extents in use.
      PHED73(name, IND, NREF, flag);
      if (flag != 0) return void(IFLAG = flag);
      int32_t release = 0;
      release_old_table(old, release);
      if (release < 0) return void(IFLAG = release);
      // Success clears the TABLE_EXISTS set on entry; that flag reaches the caller only when the
      // size was already right.
      IFLAG = 0;
    }
  }
  if (d.IPRSW > 1) {
    layer_line("     Pointer table created. IDGR: " + name + " IND:" + I(IND, 6));
    layer_line("     NREF:" + I(NREF, 4) + "ITAB:" + itab_text(ITAB, NREF));
  }
  update_list_slot(name, e);
}

}  // namespace

int32_t header_form(int32_t NREF, int64_t NWALL, int64_t NWALL2, int64_t NWALL3) {
  // The compatible form takes two words for the extents whatever the number of references; larger
  // tables need two words per reference. Extents 500 and 200 give 5, while 500 and 100000 give 7.
  if (NREF == 2) return (NWALL < 21474 && NWALL2 < 100000) ? 5 : 7;
  if (NREF == 3) return (NWALL < 2148 && NWALL2 < 1000 && NWALL3 < 1000) ? 5 : 9;
  return 5;
}

int64_t table_word(int32_t IND, int32_t NREF, std::span<const int32_t> IREF) {
  // Turns references into the address of their table word, in the array or on the file depending
  // on where the table is. The result is -1 when slot_index finds no slot.
  const DirectoryEntry& e = entry_at(IND);
  const int64_t s = slot_index(e, NREF, ref_at(IREF, 0), ref_at(IREF, 1), ref_at(IREF, 2));
  return s < 0 ? -1 : e.IPTAB + s;
}

void PTAB73(std::string_view IDGR, std::span<const int32_t> ITAB, int32_t ICODE, int32_t& IFLAG) {
  IFLAG = 0;
  const std::string name = group_name(IDGR);
  // The form of the output slot decides the path: sequential files get a card, addressable ones a
  // table. Without an output slot, or with another form, nothing happens and IFLAG stays 0.
  const int32_t slot = results_layer.slots.ISLOUT;
  if (slot < 1) return;
  const std::string& form = results_layer.slots.RFFORM[static_cast<size_t>(slot)];
  if (form == "FORMATTED" || form == "UNFORMATTED") {
    table_card(name, ITAB, ICODE, IFLAG);
    if (results_layer.dir.IPRSW > 1)
      layer_line("     Pointer table information stored. IDGR: " + name + I(ICODE, 8) +
                 itab_text(ITAB, std::max(ICODE % 10, 1)));
    return;
  }
  if (form != "VETRAK") return;
  addressable_table(name, ITAB, ICODE, IFLAG);
}

void PHED73(std::string_view IDGR, int32_t IND, int32_t NREF, int32_t& IFLAG) {
  IFLAG = 0;
  const std::string name = group_name(IDGR);
  if (!output_is_addressable()) {
    IFLAG = rf::ERR_FILE_TYPE;
    layer_line("     Impossible file type.");
    layer_error_return("PHED73", IFLAG);
    return;
  }
  // Two jobs, told apart by IPHED: a header already on the file is checked and its extents in use
  // are updated; otherwise space for header and table is allocated and the header written.
  DirectoryEntry& e = entry_at(IND);
  auto corrupted = [&]() {
    IFLAG = rf::ERR_CORRUPTED;
    report_corrupted(name, e);
    layer_error_return("PHED73", IFLAG);
  };
  const std::array<int32_t, 3> packed = pack_keyword(name_at(IND));
  if (rt::trim_right(name_at(IND)).empty()) return corrupted();
  if (e.IFTAB <= 0) return;
  if (e.IPHED > 0) {
    int32_t head[6] = {};
    // The six words are the packed name (3), the form length, the code and the table address.
    if (!read_words(e.IFTAB, e.IPHED, 6, head)) {
      IFLAG = rf::ERR_READ_TABLE;
      layer_line("     Error reading from to pointer table.");
      layer_error_return("PHED73", IFLAG);
      return;
    }
    SWPTXT(e.IFTAB, head);
    // The name on the file must match the directory before anything is overwritten, so a wrong
    // address cannot damage other data.
    if (unpack_text(head, 8) != name_at(IND) || head[0] % 256 != name_words) return corrupted();
    const int32_t formlen = head[name_words];
    if (e.IATAB != 0) return;
    // The words are laid out by the form length found on the file, not one worked out anew, so
    // they match the places already there. Word h[n] belongs at IPHED + name_words + n.
    const std::vector<int32_t> h = header_words(e, formlen);
    if ((NREF <= 1 && formlen != 5) || (formlen != 5 && formlen != 7 && formlen != 9)) {
      IFLAG = rf::ERR_HEADER;
      layer_line("     Error in pointer table header on file.");
      dhs.safe.IERR = 0;
      layer_error_return("PHED73", IFLAG);
      return;
    }
    // Only the words of the extents in use change.
    bool ok = write_words(e.IFTAB, e.IPHED + name_words + 3, 1, &h[3]);
    if (ok && formlen >= 7) ok = write_words(e.IFTAB, e.IPHED + name_words + 5, 1, &h[5]);
    if (ok && formlen == 9) ok = write_words(e.IFTAB, e.IPHED + name_words + 7, 1, &h[7]);
    if (!ok) {
      IFLAG = dhs_failure("PHED73", false, e);
      layer_error_return("PHED73", IFLAG);
    }
    return;
  }
  if (NREF >= 2 && e.NWALL < 0) return corrupted();
  const int32_t formlen = form_length(e);
  // Name, header and table are one contiguous block, and the + 1 is word 0 of the table.
  const int64_t words = name_words + formlen + 1 + table_size(e);
  if (words > INT32_MAX) {
    IFLAG = rf::ERR_MAX_REFERENCE;
    layer_line("     Maximum reference value exceeded. IDGR: " + name);
    layer_error_return("PHED73", IFLAG);
    return;
  }
  int32_t file = e.IFTAB;
  const int32_t at = IAMI03(file, static_cast<int32_t>(words));
  if (dhs.safe.IERR < 0 || at <= 0) {
    // An unusable address without an error code is turned into an error, so that the message
    // carries a negative flag.
    if (dhs.safe.IERR >= 0) dhs.safe.IERR = -3;
    IFLAG = dhs_failure("PHED73", true, e);
    layer_error_return("PHED73", IFLAG);
    return;
  }
  if (dhs.safe.IERR > 0) dhs.safe.IERR = 0;
  e.IPHED = at;
  // For a header at 1000 in compatible form, word 0 of the table is at 1000 + 3 + 5 = 1008. This
  // comes before header_words, which stores IPTAB in the header.
  if (e.IPTAB == 0) e.IPTAB = at + name_words + formlen;
  std::vector<int32_t> block(packed.begin(), packed.end());
  const std::vector<int32_t> h = header_words(e, formlen);
  block.insert(block.end(), h.begin(), h.end());
  if (!write_words(e.IFTAB, at, static_cast<int32_t>(block.size()), block.data())) {
    IFLAG = dhs_failure("PHED73", false, e);
    layer_error_return("PHED73", IFLAG);
    return;
  }
  if (NREF >= 2 &&
      (results_layer.dir.IPRSW > 0 || (NREF == 3 && formlen == 9 && results_layer.dir.IPRSW > -2)))
    layer_line("     Pointer table for " + name +
               (formlen == 5 ? " in compatible form on file." : " in expanded format on file."));
}

void PTCL73(std::string_view IDGR, int32_t& IFLAG) {
  IFLAG = 0;
  if (!output_is_addressable()) return;
  const std::string name = group_name(IDGR);
  int32_t IND = 0, NREF = 0, IREC = 0, look = 0;
  IDGO73(name, IND, NREF, IREC, look);
  if (IND <= 0) return;
  DirectoryEntry& e = entry_at(IND);
  // Only tables under construction have a negative extent, so calling this for a completed table
  // changes nothing.
  if (e.NWALL >= 0) return;
  directory_changed();
  // The entry is about to be pointed at the file; this copy keeps the array's address for reading
  // the collected words and for freeing the array at the end.
  const DirectoryEntry memory = e;
  auto fail = [&](int32_t flag, std::string_view line) {
    IFLAG = flag;
    layer_line(" *** ERROR FROM PTCL73, ERROR FLAG=" + I(flag, 6));
    layer_line(line);
    layer_error_return("PTCL73", flag);
  };
  // The extents become exactly what was used. Tables of two or three references get at least 1 in
  // each direction, so their product is never zero.
  e.NWALL = std::max<int32_t>(e.NWTAB, NREF <= 1 ? 0 : 1);
  if (NREF >= 2) e.NWALL2 = std::max(e.NWTAB2, 1);
  if (NREF >= 3) e.NWALL3 = std::max(e.NWTAB3, 1);
  if (NREF >= 2) e.NWALL = std::max<int32_t>(e.NWTAB, 1);
  // Cleared so that PHED73 allocates a new block and sets both addresses.
  e.IPHED = 0;
  e.IPTAB = 0;
  e.IATAB = 0;
  e.IFTAB = output_file();
  int64_t product = table_size(e);
  if (product > max_table_size) {
    e = memory;
    return fail(rf::ERR_MAX_REFERENCE, "     Maximum reference value exceeded. IDGR: " + name);
  }
  int32_t flag = 0;
  PHED73(name, IND, NREF, flag);
  if (flag != 0) {
    // Going back to the memory addresses and the mark -1 leaves the table under construction, with
    // its array still owned by the entry.
    e.IATAB = memory.IATAB;
    e.IPTAB = memory.IPTAB;
    e.NWALL = -1;
    IFLAG = flag;
    return;
  }
  std::array<int32_t, piece> buf{};
  if (NREF <= 1) {
    // With at most one reference the array already has the layout of the table, so word 0 and the
    // slots are copied as they are.
    const int64_t n = int64_t{e.NWTAB} + 1;
    for (int64_t at = 0; at < n; at += piece) {
      const int32_t m = static_cast<int32_t>(std::min<int64_t>(piece, n - at));
      int32_t ip = static_cast<int32_t>(memory.IPTAB + at);
      NCDR01(memory.IATAB, ip, m, buf.data());
      if (dhs.safe.IERR < 0)
        return fail(rf::ERR_READ_TABLE, "     Error reading from pointer table.");
      int32_t op = static_cast<int32_t>(e.IPTAB + at);
      MAWI02(e.IFTAB, op, m, buf.data());
      if (dhs.safe.IERR < 0)
        return fail(rf::ERR_WRITE_TABLE, "     Error writing to pointer table.");
    }
  } else {
    // With more references the array holds a list of record addresses from word 1 on, not slots.
    // The table is built by reading each record's references, and zeros mark the slots that have
    // no record yet.
    if (!zero_table(e, product))
      return fail(rf::ERR_WRITE_TABLE, "     Error writing to pointer table.");
    const int32_t m = 1;  // link words in front of a chained record
    for (int64_t at = 0; at < memory.IDSEQ; at += piece) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(piece, memory.IDSEQ - at));
      int32_t ip = static_cast<int32_t>(memory.IPTAB + 1 + at);
      NCDR01(memory.IATAB, ip, n, buf.data());
      if (dhs.safe.IERR < 0)
        return fail(rf::ERR_READ_TABLE, "     Error reading from pointer table.");
      for (int32_t q = 0; q < n; ++q) {
        const int32_t A = buf[static_cast<size_t>(q)];
        if (A <= 0) continue;
        std::array<float, 6> rec{};
        // The references follow the record's first real. Record code 5 needs six reals, which
        // fills rec exactly.
        if (!read_record_words(e.IFTAB, A, std::max(NREF, IREC) + 1, rec.data()))
          return fail(rf::ERR_READ_TABLE, "     Error reading from pointer table.");
        const int32_t i = nearest(rec[1]);
        // Records of code 5 have their second reference in the sixth real, not the third.
        const int32_t j = IREC == 5 ? nearest(rec[5]) : nearest(rec[2]);
        const int32_t k = nearest(rec[3]);
        // Slot 0 is refused as well, because word 0 of a table belongs to no record.
        const int64_t s = i >= 1 && i <= e.NWALL ? slot_index(e, NREF, i, j, k) : -1;
        if (s < 1) return fail(rf::ERR_HEADER, "     Error in chaining of records. IDGR:" + name);
        const int64_t T = e.IPTAB + s;
        int32_t word = 0;
        if (!read_table_word(e, T, word))
          return fail(rf::ERR_READ_TABLE, "     Error reading from pointer table.");
        // The first record with these references takes the slot itself. IPSEQ is left at the word
        // that now points to it.
        if (word == 0) {
          if (!write_table_word(e, T, A))
            return fail(rf::ERR_WRITE_TABLE, "     Error writing to pointer table.");
          if (NREF == 2) e.IPSEQ = static_cast<int32_t>(T);
        } else if (IREC == 5 && NREF == 2) {
          // Append the record at the end of the chain of these references.
          int32_t last = word, link = 0;
          // Each chained record has the address of its successor in the word before it, 0 at the
          // end. With 500 linked to 700 and a new record at 900, word 499 holds 700, and word 699
          // holds 0 and receives 900. The step limit ends a chain that runs in a circle.
          for (int32_t steps = 0;; ++steps) {
            if (steps > 100000000 || last <= m)
              return fail(rf::ERR_HEADER, "     Error in chaining of records. IDGR:" + name);
            if (!read_words(e.IFTAB, last - m, 1, &link))
              return fail(rf::ERR_READ_TABLE, "     Error reading from pointer table.");
            if (link == 0) break;
            // The record is in the chain already and is not linked a second time.
            if (link == A) break;
            last = link;
          }
          if (link != A) {
            if (!write_words(e.IFTAB, last - m, 1, &A))
              return fail(rf::ERR_WRITE_TABLE, "     Error writing to pointer table.");
            e.IPSEQ = last - m;
          }
        } else {
          // Without chaining the first record keeps the slot. This is only a notice, and the
          // remaining records are still placed.
          IFLAG = rf::RECORD_EXISTS;
          if (results_layer.dir.IPRSW > 0)
            layer_line("     Record is already established. IDGR:" + name + I(NREF, 8) + I(i, 8) +
                       I(j, 8) + I(k, 8));
        }
      }
    }
  }
  // The list of addresses has been used up, so its count ends with it.
  e.IDSEQ = 0;
  // The array is freed only after its last word has been read, and it goes back to the pool
  // scratch_array draws on.
  if (memory.IATAB >= 1) {
    int32_t ierr = 0;
    SCRFRE(memory.IATAB, ierr);
    if (ierr < 0) {
      IFLAG = rf::ERR_SCRATCH;
      layer_line(" *** ERROR PTCL73, FLAG=" + I(IFLAG, 6) + " Scratch array not available.");
      return;
    }
  }
  // The header now has an address on the file, which replaces the 0 stored while the table was in
  // memory.
  update_list_slot(name, e);
  if (results_layer.dir.IPRSW > 1) layer_line("     Pointer table completed. IDGR: " + name);
}

}  // namespace tavik::support

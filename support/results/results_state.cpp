/*
 * Answers which directory entry holds a named data group, with its reference count, record type
 * and a flag, and falls back on the predefined dictionary when there is none. Names are compared
 * as 64-bit keys of their eight padded characters. IDGR73 searches for readers and IDGO73 for
 * writers, each trying its own last hit first. look_up_and_keep puts a kept answer in front of
 * IDGR73, which stays right only if every change of the directory calls directory_changed.
 */
#include "support/results/results_state.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "support/datafile/dhs_state.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/results/layer_messages.hpp"

namespace tavik::support {

std::string group_name(std::string_view name) {
  std::string out;
  assign_group_name(out, name);
  return out;
}

namespace {

// Whether directory entry b holds the name of key `want`.
bool stored_name_is(int32_t b, uint64_t want) {
  const std::string& have = results_layer.dir.DGRNAM[static_cast<size_t>(b)];
  // The copy below reads eight bytes, so a shorter string must be refused first.
  if (have.size() != 8) return false;
  uint64_t h = 0;
  std::memcpy(&h, have.data(), 8);
  return h == want;
}

// Splits the entry's code into its digits: 132 gives NREF 2 and IREC 3, and the hundreds are
// dropped. The caller has already checked that b is a valid entry.
void found_entry(int32_t b, int32_t& IND, int32_t& NREF, int32_t& IREC, int32_t& IFLAG) {
  const DirectoryEntry& e = results_layer.dir.entry[static_cast<size_t>(b)];
  IND = index_of_entry(b);
  NREF = e.NRTAB % 10;
  IREC = (e.NRTAB % 100) / 10;
  IFLAG = 0;
}

// The predefined dictionary by padded-name key, made once. A file read or
// written card by card asks for the same name again and again: the last
// answer is kept (per thread) and given without a search.
struct LastAnswer {
  uint64_t key = 0;
  bool known = false;
  int32_t code = 0;
  // Needed because key 0 is itself possible, for a name of eight zero bytes, and could not stand
  // for an empty memory.
  bool valid = false;
};
thread_local LastAnswer last_answer;

[[gnu::noinline]] void look_up_dictionary(uint64_t key) {
  static const std::unordered_map<uint64_t, int32_t> by_name = [] {
    std::unordered_map<uint64_t, int32_t> m;
    // emplace keeps the first code when two dictionary names pad to the same key.
    for (const DataGroupSlot& s : DGRDIC()) m.emplace(padded_key(s.name), s.code);
    return m;
  }();
  const auto it = by_name.find(key);
  // A name that is not in the dictionary is remembered too, so asking for it again costs no
  // search.
  last_answer = LastAnswer{key, it != by_name.end(), it != by_name.end() ? it->second : 0, true};
}

// On false, code is left as it was; callers set it to 0 beforehand.
inline bool dictionary_code(uint64_t key, int32_t& code) {
  if (!last_answer.valid || last_answer.key != key) look_up_dictionary(key);
  if (!last_answer.known) return false;
  code = last_answer.code;
  return true;
}

[[gnu::cold, gnu::noinline]] void print_found(const std::string& name, int32_t IND, int32_t NREF,
                                              int32_t IREC) {
  if (results_layer.dir.IPRSW >= 4)
    layer_line("     Pointer table, IDGR: " + name + "  IND:" + I(IND, 4) + "  NREF:" + I(NREF, 2) +
               "  IREC:" + I(IREC, 2));
}

[[gnu::cold, gnu::noinline]] void print_unknown(std::string_view IDGR) {
  layer_line("     Unknown data group type, IDGR: " + group_name(IDGR));
}

[[gnu::cold, gnu::noinline]] void print_predefined(std::string_view IDGR, int32_t NREF,
                                                   int32_t IREC) {
  layer_line("     Predefined data group, IDGR: " + group_name(IDGR) + "  NREF:" + I(NREF, 2) +
             "  IREC:" + I(IREC, 2));
}

// The answer for a name not in the directory: 7309 with the type of its
// code when it is known, else 7331.
inline void not_in_directory(std::string_view IDGR, bool known, int32_t code, int32_t& NREF,
                             int32_t& IREC, int32_t& IFLAG) {
  const int32_t iprsw = results_layer.dir.IPRSW;
  // NREF and IREC keep the zeros the look-ups set at their start, so an unknown name returns no
  // type.
  if (!known) {
    IFLAG = rf::UNKNOWN_GROUP;
    if (iprsw >= 4) print_unknown(IDGR);
    return;
  }
  NREF = code % 10;
  IREC = (code % 100) / 10;
  IFLAG = rf::PREDEFINED_ABSENT;
  if (iprsw >= 4) print_predefined(IDGR, NREF, IREC);
}

}  // namespace

void IDGR73(std::string_view IDGR, int32_t& IND, int32_t& NREF, int32_t& IREC, int32_t& IFLAG) {
  IND = NREF = IREC = IFLAG = 0;
  DGRDIR& d = results_layer.dir;
  // No string is made on the way to a hit: readers ask again and again for
  // one group.
  const uint64_t want = padded_key(IDGR);
  const int32_t fin = slot_file(results_layer.slots.ISLIN);
  const int32_t fout = slot_file(results_layer.slots.ISLOUT);
  auto matches = [&](int32_t b, int32_t file) {
    return d.entry[static_cast<size_t>(b)].IFTAB == file && stored_name_is(b, want);
  };
  int32_t hit = 0;
  // The last hit may be an entry of the output file, so it is taken only if it lies on the input
  // file. Otherwise a group of the same name on the input file would be passed over.
  if (d.ILSTIN > 0 && d.ILSTIN <= max_groups && matches(d.ILSTIN, fin)) hit = d.ILSTIN;
  // Every entry is tried against the input file before any is tried against the output file; the
  // test of hit in both loops keeps the second from replacing a find of the first.
  for (int32_t b = 1; hit == 0 && b <= d.NGROUP; ++b)
    if (matches(b, fin)) hit = b;
  for (int32_t b = 1; hit == 0 && b <= d.NGROUP; ++b)
    if (matches(b, fout)) hit = b;
  if (hit > 0) {
    found_entry(hit, IND, NREF, IREC, IFLAG);
    d.ILSTIN = hit;
    if (d.IPRSW >= 4) print_found(group_name(IDGR), IND, NREF, IREC);
    return;
  }
  int32_t code = 0;
  const bool known = dictionary_code(want, code);
  not_in_directory(IDGR, known, code, NREF, IREC, IFLAG);
}

void look_up_and_keep(KeptLookup& kept, std::string_view IDGR, int32_t& IND, int32_t& NREF,
                      int32_t& IREC, int32_t& IFLAG) {
  DGRDIR& d = results_layer.dir;
  const uint64_t key = padded_key(IDGR);
  const int32_t fin = slot_file(results_layer.slots.ISLIN);
  const int32_t fout = slot_file(results_layer.slots.ISLOUT);
  // The kept answer is refused from print switch 4 on, because IDGR73 would print its finding and
  // a kept one would not.
  if (kept_answer_holds(kept, key)) {
    IND = kept.IND;
    NREF = kept.NREF;
    IREC = kept.IREC;
    IFLAG = kept.IFLAG;
    // IDGR73 would have recorded this hit, so the short way must as well: index 37 is entry (37 +
    // 17) / 18 = 3. An answer without an entry has IND 0 and leaves ILSTIN alone.
    if (IND > 0) d.ILSTIN = entry_of_index(IND);
#ifndef NDEBUG
    // A change of the directory that did not bump the stamp shows here.
    int32_t ind = 0, nref = 0, irec = 0, flag = 0;
    IDGR73(IDGR, ind, nref, irec, flag);
    if (ind != IND || nref != NREF || irec != IREC || flag != IFLAG) {
      std::fprintf(stderr, "ERROR: look_up_kept: the kept answer for %s is stale\n",
                   group_name(IDGR).c_str());
      std::abort();
    }
#endif
    return;
  }
  IDGR73(IDGR, IND, NREF, IREC, IFLAG);
  // Absent and unknown names are kept as well, so creating a group must move the stamp or the old
  // miss would be given again.
  kept = KeptLookup{key, directory_stamp, fin, fout, IND, NREF, IREC, IFLAG};
}

void IDGO73(std::string_view IDGR, int32_t& IND, int32_t& NREF, int32_t& IREC, int32_t& IFLAG) {
  IND = NREF = IREC = IFLAG = 0;
  DGRDIR& d = results_layer.dir;
  const uint64_t want = padded_key(IDGR);
  const int32_t fout = slot_file(results_layer.slots.ISLOUT);
  auto named = [&](int32_t b) { return stored_name_is(b, want); };
  // other remembers the last entry of this name on a file that is not the output file. It never
  // counts as found and serves only to supply a type.
  int32_t hit = 0, other = 0;
  if (d.ILSTOU > 0 && d.ILSTOU <= max_groups && named(d.ILSTOU) &&
      d.entry[static_cast<size_t>(d.ILSTOU)].IFTAB == fout)
    hit = d.ILSTOU;
  for (int32_t b = 1; hit == 0 && b <= d.NGROUP; ++b) {
    if (!named(b)) continue;
    if (d.entry[static_cast<size_t>(b)].IFTAB == fout)
      hit = b;
    else
      other = b;
  }
  if (hit > 0) {
    found_entry(hit, IND, NREF, IREC, IFLAG);
    d.ILSTOU = hit;
    if (d.IPRSW >= 4) print_found(group_name(IDGR), IND, NREF, IREC);
    return;
  }
  int32_t code = 0;
  // The dictionary's code wins over that of another file's entry. The second call repeats the same
  // key and is answered from last_answer without a search.
  const bool known = dictionary_code(want, code) || other > 0;
  if (known && !dictionary_code(want, code)) code = d.entry[static_cast<size_t>(other)].NRTAB;
  not_in_directory(IDGR, known, code, NREF, IREC, IFLAG);
}

float R1MACH(int32_t I) {
  static constexpr uint32_t bits[] = {0x00800001u, 0x7F000000u, 0x33800000u, 0x34000000u,
                                      0x3E9A2099u};
  if (I < 1 || I > 5) return 0.0f;
  return std::bit_cast<float>(bits[I - 1]);
}

}  // namespace tavik::support

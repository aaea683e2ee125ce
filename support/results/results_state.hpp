#pragma once
// The results layer's process-wide state: the data-group directory DGRDIR
// (with the names DGRNAM), the results-file slots RFCUR, RFFORM, RFCARD,
// SELREF, SELHDR, WIDTH and RFSAVE, and the status codes every routine of
// the layer returns. One instance, `results_layer`, is seen by every routine;
// tests start afresh by assigning ResultsLayer{} after closing their files.
//
// A directory entry b (1..200) is handed to callers as its index
// IND = 18 * b - 17; its 18 words keep the names below.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/datafile/dhs_state.hpp"

namespace tavik::support {

// Status codes of the results layer (flags, the last argument of every routine).
namespace rf {
inline constexpr int32_t END_OF_FILE_DATA = 7301;      // end of results data (sequential)
inline constexpr int32_t END_OF_SUPERELEMENT = 7302;   // end of one superelement's results
inline constexpr int32_t END_OF_GROUP = 7303;          // no (more) records in the group
inline constexpr int32_t RECORD_CUT = 7304;            // record longer than the caller's array
inline constexpr int32_t OUTSIDE_TABLE = 7305;         // reference outside the pointer table
inline constexpr int32_t NO_RECORD = 7306;             // record does not exist
inline constexpr int32_t RECORD_EXISTS = 7307;         // record already established
inline constexpr int32_t IMPOSSIBLE_TYPE = 7308;       // impossible file type (copying)
inline constexpr int32_t PREDEFINED_ABSENT = 7309;     // group absent but predefined
inline constexpr int32_t TABLE_EXISTS = 7310;          // table exists or has the size
inline constexpr int32_t TABLE_TEMPORARY = 7321;       // table temporary, not completed
inline constexpr int32_t UNKNOWN_GROUP = 7331;         // unknown data-group name
inline constexpr int32_t POINTER_OUTSIDE = 7332;       // pointer outside the record size
inline constexpr int32_t REDUCE_IGNORED = 7333;        // table reduction ignored
inline constexpr int32_t EMPTY_HEADER_SKIPPED = 7337;  // empty group header skipped
inline constexpr int32_t NO_RESULTS = 7341;            // addressable input without results
inline constexpr int32_t REFERENCE_REPLACED = 7342;    // superelement list replaced
inline constexpr int32_t REFERENCE_NOT_FOUND = 7345;   // superelement not on the file
inline constexpr int32_t CHAIN_MORE = 7351;            // type-5 record, more follow
inline constexpr int32_t CHAIN_LAST = 7352;            // type-5 record, last of its chain
inline constexpr int32_t FORMAT24_READ = 7354;         // a "FORMAT24" card was read
inline constexpr int32_t NO_FREE_SLOT = 7399;          // no free results-file slot

inline constexpr int32_t ERR_END_OF_FILE = -7301;        // "ENDFILE" or physical end of file
inline constexpr int32_t ERR_TOO_LONG = -7304;           // record too long for the array
inline constexpr int32_t ERR_FILE_TYPE = -7308;          // impossible file type
inline constexpr int32_t ERR_SCRATCH = -7311;            // scratch array not available/located
inline constexpr int32_t ERR_CREATE_TABLE = -7312;       // failure to create a pointer table
inline constexpr int32_t ERR_ALLOC_TABLE = -7313;        // allocation of a pointer table
inline constexpr int32_t ERR_WRITE_TABLE = -7314;        // writing a pointer table
inline constexpr int32_t ERR_WRITE_QIN = -7315;          // writing the addressable file
inline constexpr int32_t ERR_WRITE_FORMATTED = -7316;    // writing a formatted file
inline constexpr int32_t ERR_WRITE_UNFORMATTED = -7317;  // writing an unformatted file
inline constexpr int32_t ERR_ALLOC_RECORD = -7318;       // allocation of a record
inline constexpr int32_t ERR_READ_ONLY = -7319;          // writing not allowed
inline constexpr int32_t ERR_RELEASE_TABLE = -7322;      // releasing a pointer table
inline constexpr int32_t ERR_READ_TABLE = -7324;         // reading a pointer table
inline constexpr int32_t ERR_READ_QIN = -7325;           // reading the addressable file
inline constexpr int32_t ERR_READ_FORMATTED = -7326;     // reading a formatted file
inline constexpr int32_t ERR_READ_UNFORMATTED = -7327;   // reading an unformatted file
inline constexpr int32_t ERR_TOO_MANY_GROUPS = -7334;    // more than 200 data groups
inline constexpr int32_t ERR_MAX_REFERENCE = -7335;      // maximum reference value exceeded
inline constexpr int32_t ERR_REFERENCE_ZERO = -7336;     // reference zero or negative
inline constexpr int32_t ERR_CORRUPTED = -7337;          // table or header empty/corrupted
inline constexpr int32_t ERR_EXTEND = -7339;             // extending a record
inline constexpr int32_t ERR_KEY_TABLE = -7344;          // file key table cannot be updated
inline constexpr int32_t ERR_SE_NOT_FOUND = -7346;       // superelement data not found
inline constexpr int32_t ERR_CLOSE = -7349;              // closing a results file
inline constexpr int32_t ERR_TYPE5_GROW = -7353;         // a type-5 record cannot grow
inline constexpr int32_t ERR_RECORD_DESTROYED = -7356;   // record empty or destroyed
inline constexpr int32_t ERR_HEADER = -7399;             // table header unusable / chaining
}  // namespace rf

// The largest product of pointer-table extents.
inline constexpr int64_t max_table_size = 2147300000;
inline constexpr int32_t max_groups = 200;
inline constexpr int32_t max_slots = 10;

// One directory entry: the pointer-table header words 1-8 and the rest.
struct DirectoryEntry {
  // The words a trusted walk depends on are StateWords: a change moves the
  // data handling's state counter.
  StateWord<int32_t> IATAB;  // CD-array of a table under construction; 0 = on the file
  StateWord<int32_t> IPTAB;  // table base: the word of reference k1 is IPTAB + k1
  StateWord<int32_t> NWTAB;  // highest reference-1 value in use
  int32_t NWALL = 0;         // allocated extent of reference 1; -1 = under construction
  // list length under construction, else walk position (which a walk of
  // records may leave unstored)
  StateWord<int32_t, true> IDSEQ;
  StateWord<int32_t> IFTAB;  // MD-file that holds the group
  StateWord<int32_t> NRTAB;  // the group's code 100 P + 10 IREC + NREF
  int32_t IPSEQ = 0;         // last table position filled / walk (chain) pointer
  int32_t IWALKT = 0;        // walk order of this group
  int32_t IPHED = 0;         // file address of the group's header; 0 = none
  int32_t IPSLST = 0;        // file address of its slot in the superelement list
  int32_t IRSUP = 0;         // superelement the group belongs to
  int32_t NWTAB2 = 0;        // highest reference-2 value in use
  int32_t NWTAB3 = 0;        // highest reference-3 value in use
  int32_t NWALL2 = 0;        // allocated extent of reference 2
  int32_t NWALL3 = 0;        // allocated extent of reference 3
  int32_t IWPOS2 = 0;        // reference-2 position of a sequential walk
  int32_t IWPOS3 = 0;        // reference-3 position of a sequential walk
  // Not stored on the file: the address of the chained (type-5) record last
  // handed out, which a continuing read by the same references goes on with.
  DeferredWord<int32_t> last_record;
};

// DGRDIR with DGRNAM.
struct DGRDIR {
  StateWord<int32_t> IPRSW;  // print switch given to SRES73 (-1 .. 4 used)
  int32_t ILSTIN = 0;        // entry of the last successful IDGR73
  int32_t IWALK = 1;         // walk order given to groups created or restored
  int32_t ILSTOU = 0;        // entry of the last successful IDGO73
  int32_t ICDPT = 0;         // the layer's own CD-array for pointer tables (7 or 45)
  int32_t NGROUP = 0;        // entries in use, 0 .. 200
  std::array<DirectoryEntry, max_groups + 1> entry{};  // 1-based; [0] unused
  std::array<std::string, max_groups + 1> DGRNAM;      // 8 characters each
  DGRDIR() { DGRNAM.fill(std::string(8, ' ')); }
};

// The results-file slots (1-based; index 0 unused).
struct ResultSlots {
  StateWord<int32_t> ISLIN;                               // slot of the current input file
  StateWord<int32_t> ISLOUT;                              // slot of the current output file
  std::array<StateWord<int32_t>, max_slots + 1> NUMSL{};  // MD-file or unit; 0 = free
  std::array<int32_t, max_slots + 1> RECSZ{};             // unformatted record size [words]
  std::array<std::string, max_slots + 1> RFFORM;  // "VETRAK", "FORMATTED", "UNFORMATTED", blank
  std::array<std::string, max_slots + 1> RFCARD;  // card read ahead (8 characters)
  std::array<int32_t, max_slots + 1> SELREF{};    // selected superelement; -1 none
  std::array<int32_t, max_slots + 1> SELHDR{};    // its PTAB header address
  std::array<int32_t, max_slots + 1> WIDTH{};     // card width 16 or 24 (0 = 16)
  std::array<std::array<float, 4>, max_slots + 1> RFSAVE{};  // words kept between calls
  bool started = false;                                      // the first SRES73 freed every slot
  ResultSlots() {
    RFFORM.fill(std::string());
    RFCARD.fill(std::string(8, ' '));
    SELREF.fill(-1);
  }
};

// A card being written on a sequential output slot in pieces: the words of
// the record still to come, the values of an unformatted counted record
// waiting for a whole continuation record, and the text lines to come.
struct CardInProgress {
  std::string name = std::string(8, ' ');
  int32_t kind = 0;           // 0 none, 1 counted, 2 open-ended, 3 text (NREF 0), 4 text (NREF 1)
  int64_t left = 0;           // record words still to come
  std::vector<float> values;  // unformatted counted: values of the next record
  int32_t next_line = 0, last_line = 0;  // text records cut between lines
};

// What a sequential input slot keeps of a record cut short, beside RFSAVE:
// the text lines still to come and their line forms.
struct CardBeingRead {
  std::string name = std::string(8, ' ');
  int32_t kind = 0;  // 0 none, 1 counted, 2 open-ended, 3 text (NREF 0), 4 text (NREF 1)
  int32_t next_line = 0, last_line = 0;
  int32_t n1 = 0, c1 = 0, c2 = 0;  // text (NREF 1): lines of the first group, characters
  // Unformatted counted records: the values of a continuation record read
  // but not yet handed out (a record longer than the caller's array).
  std::vector<float> held;
  size_t held_at = 0;
};

// A look-up's answer kept for the records of one slot: the next record of
// the same name, with the same files on the input and output slots and the
// directory unchanged since (stamp), has the same answer.
struct KeptLookup {
  uint64_t key = 0;
  uint64_t stamp = 0;  // 0: nothing kept
  int32_t fin = 0, fout = 0;
  int32_t IND = 0, NREF = 0, IREC = 0, IFLAG = 0;
};

// Bumped by every change of the directory that can change a look-up's
// answer: the entries in use, a name, or the file or code of an entry. It
// moves the data handling's state counter too, so that a reader that
// trusts both asks one of them.
inline uint64_t directory_stamp = 1;
inline void directory_changed() {
  ++directory_stamp;
  data_state_changed();
}

// A walk of one group's records by GREC73 on an addressable input slot,
// checked once and trusted while the data handling's state counter stands.
// Whatever the check depended on moves the counter when it changes: the
// files, their packets and the pool's buffers (a buffer given to another
// sector, a write, an open or close), the arena's size, the directory, and
// the StateWords (the error flag, the trace and write-behind switches, the
// print switch, the results slots, the group's entry words, which GREM73 and
// RWND73 move). A record of the walk so costs one comparison of the counter
// and one of the name; the walk's own step moves the counter too (the walk
// position) and the walk takes its new value.
//
// The records that follow one another in the table, of the count and length
// last met, are handed out without storing what each read from the pool
// leaves (the trace state, the access clock, the buffer's stamp, the walk
// position, the record's address): the walk's position in the table stands
// for them, and settle_walk stores them when anyone looks (every read and
// write of those words, of a buffer's stamp, and a new size of the arena
// asks settle_deferred_reads first).
struct TrustedWalk {
  uint64_t data_state = 0;     // the data handling's state counter when checked; 0: nothing trusted
  std::array<char, 8> name{};  // the group as the caller names it (name_length characters)
  size_t name_length = 0;
  DirectoryEntry* entry = nullptr;  // the group's directory entry
  int32_t E = 0;                    // the file's entry pointer
  int32_t seq = 0;                  // walk position (IDSEQ) after the last record handed out
  // What the record path derives once, as places in the arena:
  const int32_t* table_next = nullptr;    // the table word of slot seq + 1
  const int32_t* table_end = nullptr;     // past the last slot in the table and its sector
  const int32_t* record_words = nullptr;  // the record sector's first word
  int64_t record_first = 0;               // file address (1-based) of that word
  int64_t record_limit = 0;               // its words that lie in the file
  int32_t* chain_head = nullptr;          // the file's chain head word
  int32_t* record_stamp = nullptr;        // the record buffer's stamp word
  int32_t record_buffer = 0;              // the pool buffer of the records' sector
  int32_t count_bits = 0;                 // the last count word met, as stored ...
  int32_t count_words = 0;                // ... and rounded
  // The records handed out without their state stored (settle_walk):
  const int32_t* settled_next = nullptr;  // table_next when their state was last stored
  int32_t last_address = 0;               // file address of the last of them
  int32_t lenrec = 0;                     // the caller's array length they were read with ...
  int32_t delivered = 0, flag = 0;        // ... and the words and flag of one of count_words
  uint32_t first_address = 0;             // record_first, as the address it is
  uint32_t last_fit = 0;  // last word of the sector a record of count_words fits from
  // Off: every record's state is stored as it is handed out (the two give
  // the same state, which a test compares).
  bool defer = true;
  // What the check found, compared again with the state in a debug build
  // (a word changed while the counter stood is a defect of its writer):
  int32_t slot = 0;                             // input slot
  int32_t file = 0;                             // MD-file of the group and its table
  int32_t iptab = 0;                            // table base (IPTAB)
  int32_t nwtab = 0;                            // highest reference in use (NWTAB)
  int32_t nrtab = 0;                            // the group's code (NRTAB)
  int32_t table_buffer = 0;                     // pool buffer of the table's sector
  int64_t table_sector = 0, record_sector = 0;  // 0-based first file words of the two sectors
  const int32_t* arena = nullptr;               // the arena's words
};

// Stores what a walk of records left when the layer it is part of is
// assigned (made afresh), before any other member is replaced.
struct SettleFirst {
  SettleFirst() = default;
  SettleFirst(const SettleFirst&) = default;
  SettleFirst& operator=(const SettleFirst&) {
    settle_deferred_reads();
    return *this;
  }
};

struct ResultsLayer {
  [[no_unique_address]] SettleFirst
      settle_first;  // first: assigned before the directory the walk left words in
  DGRDIR dir;
  ResultSlots slots;
  std::array<CardInProgress, max_slots + 1> writing{};
  std::array<CardBeingRead, max_slots + 1> reading{};
  // The line or record last read from a sequential slot (kept between
  // calls so that a file read card by card reuses one buffer).
  std::string line_buffer;
  std::vector<std::byte> byte_buffer;
  // The record kinds of the sequential slots' last names, written and read.
  std::array<KeptLookup, max_slots + 1> kind_written{};
  std::array<KeptLookup, max_slots + 1> kind_read{};
  TrustedWalk walk;
};
inline ResultsLayer results_layer;

// The file of a results slot (0 for none).
inline int32_t slot_file(int32_t slot) {
  return slot >= 1 && slot <= max_slots
             ? int32_t{results_layer.slots.NUMSL[static_cast<size_t>(slot)]}
             : 0;
}

inline bool kept_answer_holds(const KeptLookup& kept, uint64_t key) {
  return kept.stamp == directory_stamp && kept.key == key &&
         kept.fin == slot_file(results_layer.slots.ISLIN) &&
         kept.fout == slot_file(results_layer.slots.ISLOUT) && results_layer.dir.IPRSW < 4;
}

// The index IND of entry b and back.
inline constexpr int32_t index_of_entry(int32_t b) {
  return 18 * b - 17;
}
inline constexpr int32_t entry_of_index(int32_t IND) {
  return (IND + 17) / 18;
}

// IDGR73: the name look-up of readers (input slot's file first, then the
// output slot's, then the dictionary). IFLAG 0 found (IND > 0), 7309
// predefined but absent (IND 0, NREF and IREC from DGRDIC), 7331 unknown.
void IDGR73(std::string_view IDGR, int32_t& IND, int32_t& NREF, int32_t& IREC, int32_t& IFLAG);
// IDGR73 answered from `kept` when nothing it depends on has changed since
// the answer was kept (and the look-up prints nothing); else asked and kept.
// A kept answer is given inline; look_up_and_keep does the rest (and in a
// debug build checks every kept answer against the look-up).
inline void look_up_kept(KeptLookup& kept, std::string_view IDGR, int32_t& IND, int32_t& NREF,
                         int32_t& IREC, int32_t& IFLAG);
void look_up_and_keep(KeptLookup& kept, std::string_view IDGR, int32_t& IND, int32_t& NREF,
                      int32_t& IREC, int32_t& IFLAG);
// IDGO73: the look-up of writers (the output slot's file only, then the
// dictionary, then the same name on another file: 7309 with its type).
void IDGO73(std::string_view IDGR, int32_t& IND, int32_t& NREF, int32_t& IREC, int32_t& IFLAG);

// R1MACH: machine constant I (1..5) with its exact bit pattern; 0 outside.
float R1MACH(int32_t I);

// A name blank-padded (or cut) to the 8 characters of a data-group name.
std::string group_name(std::string_view name);
// The same as one 64-bit key: the bytes an eight-byte copy of the padded
// name gives.
inline uint64_t padded_key(std::string_view name) {
  const size_t n = std::min<size_t>(name.size(), 8);
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  uint64_t key = 0x2020202020202020ULL;
  if (n == 8) {
    std::memcpy(&key, p, 8);
    return key;
  }
  if constexpr (std::endian::native == std::endian::little) {
    // The characters in registers (two overlapping loads from four on): a
    // padded copy in memory read back whole would wait for its stores.
    uint64_t chars = 0;
    if (n >= 4) {
      uint32_t lo = 0, hi = 0;
      std::memcpy(&lo, p, 4);
      std::memcpy(&hi, p + n - 4, 4);
      chars = lo | (uint64_t{hi} << (8 * (n - 4)));
    } else {
      for (size_t c = 0; c < n; ++c) chars |= uint64_t{p[c]} << (8 * c);
    }
    const uint64_t used = n == 0 ? 0 : ~uint64_t{0} >> (64 - 8 * n);
    return chars | (key & ~used);
  } else {
    for (size_t c = 0; c < n; ++c) {
      const unsigned shift = 8 * (7 - static_cast<unsigned>(c));
      key = (key & ~(uint64_t{0xFF} << shift)) | (uint64_t{p[c]} << shift);
    }
    return key;
  }
}

// The key of a blank-padded eight-character name, at compile time.
constexpr uint64_t name_key(const char (&padded)[9]) {
  uint64_t key = 0;
  for (int c = 0; c < 8; ++c) {
    const int shift = std::endian::native == std::endian::little ? 8 * c : 8 * (7 - c);
    key |= uint64_t{static_cast<unsigned char>(padded[c])} << shift;
  }
  return key;
}
// out := the eight characters of key, in one store (a name read back whole
// right after it is stored is then taken from the store).
inline void assign_key(std::string& out, uint64_t key) {
  if (out.size() != 8) out.assign(8, ' ');
  std::memcpy(out.data(), &key, 8);
}
// The same into a string the caller keeps (no new string per card).
inline void assign_group_name(std::string& out, std::string_view name) {
  if (out.size() != 8) out.assign(8, ' ');
  char* d = out.data();
  if (name.size() >= 8) {
    std::memcpy(d, name.data(), 8);
    return;
  }
  std::memset(d, ' ', 8);
  if (!name.empty()) std::memcpy(d, name.data(), name.size());
}
// Whether name is the blank-padded eight-character name `padded`: one
// comparison of eight bytes (cards are told apart by name record after record).
inline bool is_name(std::string_view name, const char (&padded)[9]) {
  if (name.size() != 8) return false;
  uint64_t a = 0, b = 0;
  std::memcpy(&a, name.data(), 8);
  std::memcpy(&b, padded, 8);
  return a == b;
}

[[gnu::always_inline]] inline void look_up_kept(KeptLookup& kept, std::string_view IDGR,
                                                int32_t& IND, int32_t& NREF, int32_t& IREC,
                                                int32_t& IFLAG) {
#ifdef NDEBUG
  if (kept_answer_holds(kept, padded_key(IDGR))) {
    IND = kept.IND;
    NREF = kept.NREF;
    IREC = kept.IREC;
    IFLAG = kept.IFLAG;
    if (IND > 0) results_layer.dir.ILSTIN = entry_of_index(IND);
    return;
  }
#endif
  look_up_and_keep(kept, IDGR, IND, NREF, IREC, IFLAG);
}

}  // namespace tavik::support

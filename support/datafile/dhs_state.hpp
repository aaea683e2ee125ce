#pragma once
// The data handling system's process-wide state: the parameter block SAFE,
// the file table DHSFIL with its word arena (every pointer of the system is
// a 1-based index into it), the buffer-pool block DHSBUF, the CD-storage
// block CDSTOR and the few further stores of its routines. One instance,
// `dhs`, is seen by every routine; tests start afresh by assigning
// DataHandling{} after closing what they opened.
//
// Word places used throughout (E is an entry pointer, 19 * file number for
// an MD-file; its 19-word control packet is indices E - 17 ... E + 1, and its
// unit entry, the catalogue's seven words, is indices E - 17 ... E - 11):
//   packet word 9  E - 9  extension link        word 15 E - 3  KMAX (file limit)
//   packet word 10 E - 8  save-file kind        word 16 E - 2  INDF (unit entry)
//   packet word 11 E - 7  NWTR                  word 17 E - 1  chain tail
//   packet word 12 E - 6  pending write         word 18 E      chain head
//   packet word 13 E - 5  status word 1000C+S   word 19 E + 1  MRC (high-water mark)
//   packet word 14 E - 4  sector length (block code)
// A buffer node X: X - 1 back link, X forward link, X + 1 file address LAD,
// X + 2 owner (+E modified, -E clean, 0 free), X + 3 stamp, X + 4 ... data.
// A list header H has H - 1 = its last node and H = its first node.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavik::support {

// Moves the data handling's state counter (below, with the state).
inline void data_state_changed();
// Stores what the pool reads of a walk of records have left and not stored
// yet (below, with the state).
inline void settle_deferred_reads();

// A word of the state that a reader may check once and then trust while the
// state counter stands (the error flag, a trace switch, a results slot, a
// walk's directory words): it starts at T{}, is read as its value and is
// written only by assignment, and a write that changes the value moves the
// counter. No reference to the word itself is handed out, so no writer can
// pass by. With Deferred, the word is also one that a walk of records may
// leave unstored (its walk position): every read and write stores what the
// walk left first.
template <class T, bool Deferred = false>
class StateWord {
 public:
  constexpr StateWord() noexcept = default;
  constexpr explicit StateWord(T v) noexcept : v_(v) {}
  constexpr StateWord(const StateWord& other) noexcept requires(!Deferred) = default;
  StateWord(const StateWord& other) noexcept requires(Deferred) : v_(static_cast<T>(other)) {}
  StateWord& operator=(const StateWord& other) noexcept { return *this = static_cast<T>(other); }
  StateWord& operator=(T v) noexcept {
    if constexpr (Deferred) settle_deferred_reads();
    if (v != v_) {
      v_ = v;
      data_state_changed();
    }
    return *this;
  }
  operator T() const noexcept {
    if constexpr (Deferred) settle_deferred_reads();
    return v_;
  }

 private:
  T v_{};
};

// A word that a walk of records may leave unstored (the trace state of the
// last transfer, the access clock, the record last handed out): every read
// and write stores what the walk left first, so that whoever looks sees
// what a read from the pool would have left record by record.
template <class T>
class DeferredWord {
 public:
  constexpr DeferredWord() noexcept = default;
  constexpr DeferredWord(T v) noexcept : v_(v) {}
  DeferredWord(const DeferredWord& other) noexcept : v_(static_cast<T>(other)) {}
  DeferredWord& operator=(const DeferredWord& other) noexcept {
    return *this = static_cast<T>(other);
  }
  DeferredWord& operator=(T v) noexcept {
    settle_deferred_reads();
    v_ = v;
    return *this;
  }
  DeferredWord& operator+=(T v) noexcept { return *this = static_cast<T>(*this) + v; }
  DeferredWord& operator++() noexcept { return *this += T{1}; }
  T operator++(int) noexcept {
    const T was = *this;
    *this = was + T{1};
    return was;
  }
  operator T() const noexcept {
    settle_deferred_reads();
    return v_;
  }

 private:
  T v_{};
};

// The word arena of the file table. Its words are read and written in
// place (a write of file words moves the state counter where it is made);
// a new size, which may move the words, moves the counter itself, and
// stores what a walk of records left in the words first.
class WordArena {
 public:
  WordArena() = default;
  WordArena(const WordArena&) = default;
  WordArena(WordArena&&) noexcept = default;
  WordArena& operator=(const WordArena& other) {
    settle_deferred_reads();
    words_ = other.words_;
    data_state_changed();
    return *this;
  }
  WordArena& operator=(WordArena&& other) noexcept {
    settle_deferred_reads();
    words_ = std::move(other.words_);
    data_state_changed();
    return *this;
  }
  int32_t& operator[](size_t i) { return words_[i]; }
  const int32_t& operator[](size_t i) const { return words_[i]; }
  int32_t* data() { return words_.data(); }
  const int32_t* data() const { return words_.data(); }
  size_t size() const { return words_.size(); }
  void assign(size_t n, int32_t value) {
    settle_deferred_reads();
    words_.assign(n, value);
    data_state_changed();
  }
  void resize(size_t n, int32_t value = 0) {
    settle_deferred_reads();
    words_.resize(n, value);
    data_state_changed();
  }

 private:
  std::vector<int32_t> words_;
};

// SAFE: parameters and switches (words 1-8, 11-23; words 9, 10 unused).
struct SAFE {
  StateWord<int32_t> IERR;   // error flag: 0 fine, negative error (sticky), positive warning
  int32_t IW = 6;            // print unit of every message and trace
  int32_t MAXSUB = 36;       // submatrix size, kept for callers
  int32_t NWORK = 1000000;   // real work area [words]
  int32_t NCDA = 0;          // CD-arrays requested at start-up (0..200)
  int32_t NMD = 0;           // MD-files requested at start-up (0..25)
  int32_t NSA = 0;           // save files requested at start-up (0..25)
  int32_t NIWORK = 1000000;  // integer work area [words]
  int32_t word9 = 0, word10 = 0;
  std::array<int32_t, 9> IPSW{};  // IPSW01 ... IPSW09, spare switches
  int32_t IPSWCD = 0;             // trace level of the CD-storage
  StateWord<int32_t> IPSWMD;      // trace level of MD-files and buffers
  int32_t IPSWAL = 0;             // trace level of allocation, start-up and IDHS00
  int32_t IPSWSA = 0;             // trace level of save files
};

// DHSFIL: the file table header and the arena that follows it.
struct DHSFIL {
  int32_t LENGT = 1000000;  // buffer area [words], indices 2 ... LENGT + 1
  int32_t NEXT = 0;         // last index in use; 0 = not laid out yet
  int32_t HTAB = 0;         // index of the free-list and hashing-table header
  int32_t NWR = 1024;       // block (sector) length [words]
  int32_t NBUF = 0;         // number of buffers
  int32_t NMDF = 0;         // MD-files laid out
  int32_t NSF = 0;          // save files laid out
  int32_t NCDF = 0;         // CD-files: 2 with master and CD-file, else 0
  int32_t LENFT = 19;       // control packet length [words]
  // Index 0 unused; 1 ... LENGT + 1, then the extended buffer area.
  WordArena area;
};

// DHSBUF: the buffer pool's transfer state and switches.
// The words a walk of records may leave unstored are DeferredWords.
struct DHSBUF {
  DeferredWord<int32_t> direction;  // 1 the current CD transfer writes, 2 it reads
  int32_t trace_lines = 0;          // trace line counter
  DeferredWord<int32_t> INDX;       // entry pointer of the file worked on
  DeferredWord<int32_t> N, IP;      // transfer in progress: words, address after them
  int32_t IA = 0;                   // transfer in progress: place in the caller's array
  int32_t LAD = 0;                  // current buffer
  int32_t IST = 0;                  // status of the last transfer
  DeferredWord<int32_t> OP;         // trace operation code
  DeferredWord<int32_t> IACCL;      // access clock
  int32_t word11 = 0;
  int32_t NWS = 64;        // kept for callers
  int32_t DIRTRA = 16000;  // direct-transfer threshold [words]
  int32_t LENEXT = 0;      // extended buffer area [numbers of NBYIN bytes]
  int32_t NBYIN = 8;       // bytes per number
  int32_t word16 = 0;
  int32_t NIPRL = 1;     // size code of new MD-file entries
  bool LMASY = false;    // asynchronous unbuffered MD-files
  StateWord<bool> LASY;  // write-behind of modified buffers
  bool LZERO = true;     // files are cleared when extended
  int32_t IZERO = 0;     // fill word of files and unread buffer words
};

// CDSTOR: the CD-storage layout.
struct CDSTOR {
  int32_t NDIRB = 0;  // directory blocks in the master file
  int32_t NCDB = 0;   // data blocks in the CD-file
  int32_t IPMAS = 0;  // entry pointer of the master file
  int32_t IPCDF = 0;  // entry pointer of the CD-file; base of the descriptors
  int32_t LCDD = 4;   // descriptor length
  int32_t NCDAD = 0;  // number of CD-arrays
  int32_t word7 = 0;
};

// The record-chunk pool of CHNK73.
struct ChunkPool {
  std::string name = std::string(8, ' ');
  int32_t file = 0;
  int32_t CS = 0;   // chunk length [numbers]
  int32_t NCH = 0;  // largest group number seen
  std::array<int32_t, 50> START{}, LEFT{};
};

constexpr std::array<int32_t, 100> all_native() {
  std::array<int32_t, 100> a{};
  for (int32_t& v : a) v = -2;
  return a;
}

// The source of the data handling's state counter: every value it gives is
// new for the process, so a state made afresh (DataHandling{}) never takes
// the counter of an earlier one.
inline uint64_t data_state_source = 0;
inline uint64_t next_data_state() {
  return ++data_state_source;
}

struct DataHandling {
  // Set while a walk of records has handed out records from the pool
  // without storing what each read leaves (the trace state, the access
  // clock, the buffer's stamp, the walk position): the walk's routine that
  // stores it. First of the members, so that a state made afresh drops it
  // before anything else is assigned.
  void (*deferred_reads)() = nullptr;
  // The state counter: moved by every routine that changes what a reader
  // may have checked once (opens and closes, writes of file words, a
  // buffer given to another sector or freed, a pending write finished, the
  // pool laid out, the arena sized, a parameter set) and by every change of
  // a StateWord. A reader that checked a file, its packet, the buffers
  // holding its words and the StateWords it depends on may trust them while
  // the counter stands.
  uint64_t state = next_data_state();
  SAFE safe;
  DHSFIL fil;
  DHSBUF buf;
  CDSTOR cd;
  // Parameters held by IDHS00 alone (not used by the system).
  int32_t FSAVE = 0, MEMA = 0, MEMH = 0, MEMR = 0, MEMP = 0, MEMV = 0;
  double extended_gigabytes = 0.0;  // LENEXT * 2^-27
  // Byte-order state of unit slots 1 ... 100: -2 native (detection
  // pending), 2 swapped by detection, 1 swapped by request.
  std::array<int32_t, 100> byte_order = all_native();
  bool byte_order_ready = false;
  std::vector<std::string> text_groups;  // DGRDIC names of code 41, once collected
  int32_t SPLMOD_mode = 0;
  // The extended buffer area, decided at the first BUOP01 of the run.
  bool extended_decided = false;
  int32_t extended_first = 0;  // first index, 0 = none
  int32_t extended_words = 0;
  // The last arena index a buffer of the arena occupies (0 before BUOP01):
  // control-packet copies are made only above it.
  int32_t buffers_top = 0;
  // Run-wide "space is small" warnings of IAMS03, IAMD03, IAMI03.
  std::array<bool, 3> space_warned{};
  ChunkPool chunks;
  std::array<int32_t, 1024> DHSWRK{};              // the system's work buffer
  std::vector<int32_t> work;                       // the NWORK-word work array, made when needed
  std::array<int64_t, 10> op_calls{}, op_words{};  // transfer statistics by operation
  int32_t last_status_code = 0;                    // status code of the previous MAOP02
  // Unit entries (INDU) of the direct files opened as scratch: deleted at
  // close, so their data is never committed to the storage device.
  std::set<int32_t> scratch_units;
  // Numbers read ahead from one sector of an MD-file for a reader that walks
  // a table word by word: words [first, first + count) of file `file`.
  // Emptied (count 0) by every write of file words, open and close, so a
  // word kept here is never older than the file.
  struct ReadAhead {
    int32_t file = 0;
    int64_t first = 0;
    int32_t count = 0;
    std::array<int32_t, 128> words{};  // a short run: random reads copy little
  } ahead;
  // Sectors of the buffered MD-files read in order: for each file two
  // streams (a walk turns between a table and its records), each the sector
  // that would continue it and the sectors its last read took; and the
  // words of one read of several sectors (laid out by BUOP01).
  struct SectorStreams {
    struct Stream {
      int64_t next = -1;    // 0-based file address of the sector that continues it
      int32_t sectors = 0;  // sectors of its last read
    };
    std::array<std::array<Stream, 2>, 32> files{};
    std::array<uint8_t, 32> last{};  // the stream of each file that moved last
    std::vector<int32_t> words;
  } streams;
};
inline DataHandling dhs;

// Moves the state counter: what readers checked before holds no longer.
inline void data_state_changed() {
  dhs.state = next_data_state();
}

inline void settle_deferred_reads() {
  if (dhs.deferred_reads != nullptr) [[unlikely]]
    dhs.deferred_reads();
}

// Forgets the numbers read ahead (after any change of an MD-file's words);
// a change of the words is a change of the state.
inline void forget_read_ahead() {
  dhs.ahead.count = 0;
  data_state_changed();
}

// Reports an arena index outside the arena and aborts (a defect).
[[noreturn]] void arena_index_fault(int64_t i);

// The arena word of index i (bounds-checked under TAVIK_CHECK_BOUNDS).
inline int32_t& W(int64_t i) {
#ifdef TAVIK_CHECK_BOUNDS
  if (i < 1 || static_cast<size_t>(i) >= dhs.fil.area.size()) arena_index_fault(i);
#endif
  return dhs.fil.area[static_cast<size_t>(i)];
}

// One line on the print unit IW.
void dhs_print(std::string_view line);
// Right-aligned integer in w columns (asterisks when it does not fit).
std::string I(int64_t v, int w);
// Three empty lines, " *** ERROR RETURN FROM <routine> ***" and
// "     ERROR FLAG =" code.
void dhs_error_return(std::string_view routine, int32_t code);
// Sets IERR and writes the error return lines.
void dhs_fail(std::string_view routine, int32_t code);

// Packet word offsets relative to the entry pointer E.
namespace pkt {
inline constexpr int EXT = -9, SAVE_KIND = -8, NWTR = -7, PENDING = -6, STATUS = -5, SECTOR = -4,
                     KMAX = -3, INDF = -2, TAIL = -1, HEAD = 0, MRC = 1;
}
// Unit-entry words (index INDU + n).
namespace ue {
inline constexpr int MXPHYS = 1, IPOS = 2, IUINP = 3, NWS = 4, IORG = 5, NWASY = 6, IUIDNT = 7;
}
inline int32_t entry_of(int32_t ifile) {
  return 19 * ifile;
}

// IDHS00: IOP 1 sets, 2 gets the parameter named by CPAR.
void IDHS00(std::string_view CPAR, int32_t& IPAR, int32_t IOP);
// The version text "VETRAK 8.4-02 /17-OCT-2023/DP" (30 characters).
void DHSVER(std::string& TEXT);
void VETRAKD(std::string& NAME, std::string& TITLE, std::string& VERSION, std::string& TEXT1,
             std::string& TEXT2, std::string& DATE);
// The superelement storage-mode switch: "PUT" stores IVAL; "GET" tests MODE.
bool SPLMOD(std::string_view OPT, std::string_view MODE, int32_t& IVAL);
// The error walkback of the data handling system.
void DHSWLK();

}  // namespace tavik::support

#pragma once
// The unit table behind runtime/units.hpp, shared by its three parts: the
// table and its helpers (unit_table.cpp), the file operations (open, close,
// inquire, the outputs held until the run completes, positioning:
// file_operations.cpp) and the record transfers (formatted, unformatted
// sequential, direct and stream: record_transfers.cpp). The helpers a transfer
// calls on every statement are defined here, so that they inline there.
//
// Choices where the language leaves the runtime free:
// - OPEN of a unit already connected to the same file changes nothing; to
//   another file it closes the first connection, then opens the new one.
// - A file connected to one unit cannot be connected to a second unit.
// - A statement on a unit never opened is refused (IOERR_BAD_UNIT), where
//   GNU Fortran would connect the unit to a file "fort.N": a message meant
//   for a file the program never opened must not become a stray file.
// - The first failed write of a unit (a full disk, a lost mount) is kept:
//   every later write of the unit fails at once with it, and the unit's
//   close reports it, so one checked close per output sees every failure.
// - Outputs opened with replace_at_commit while the run holds its outputs
//   are written to a temporary sibling and renamed into place by
//   commit_outputs; the run sees them under their own names meanwhile.
// - Units 0, 5 and 6 are standard error, input and output until a file is
//   opened on them; after CLOSE of that file they are the standard streams
//   again (rather than a stray "fort.6"), so late diagnostics stay visible.
// - After an end-of-file condition a read gives IOSTAT_END again; a write is
//   refused until REWIND or BACKSPACE. A read directly after a write on a
//   sequential unit is an error. A write after reads truncates the file there:
//   the record written becomes the last one.
// - Direct access: a record inside the file that was never written reads as
//   zero bytes (a hole); a record past the end of the file is an error.

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/unit_file.hpp"
#include "runtime/units.hpp"

namespace tavik::rt {

namespace unit_table {

using detail::UnitFile;

// Sequential position state.
enum class Last { None, Read, Write, EndFile };

struct Unit {
  int32_t number = 0;
  std::string name;  // as given to OPEN, trailing blanks removed
  std::string path;  // the file on disk: name, or a pending output's temporary
  bool flush_each_record = false;
  bool scratch = false;
  bool standard = false;        // preconnected standard stream
  std::FILE* stream = nullptr;  // standard output or error
  UnitFile file;
  Form form = Form::Formatted;
  Access access = Access::Sequential;
  Action action = Action::ReadWrite;
  int64_t recl = 0;
  int64_t next_record = 1;
  ByteOrder byte_order = ByteOrder::Little;
  dev_t dev = 0;
  ino_t ino = 0;
  Last last = Last::None;
  bool partial = false;                     // a non-advancing record is open
  StagedBytes* staged = nullptr;            // a stream writer's bytes not yet handed over
  StagedRecords* staged_records = nullptr;  // a record writer's block, attached
  StagedReads* staged_reads = nullptr;      // a record reader's block, attached
};

// An output the run writes under a temporary name until commit_outputs, or
// (temp empty) a file of an earlier run that the complete run removes.
struct PendingOutput {
  std::string name;
  std::string temp;
  std::string error;         // the failure of its close, if any
  bool keep_backup = false;  // the previous file becomes "<name>.bak"
};

// A pending output whose connection has ended with its descriptor still
// open: its bytes are written out to the system, not yet synced nor renamed
// over the file of its name. Both names are kept relative to the folder's
// descriptor, so that a change of the working directory meanwhile does not
// move the commit.
struct DetachedOutput {
  int32_t unit = 0;
  int fd = -1;
  int dir_fd = -1;                   // the folder of the output and its temporary
  std::string name, temp;            // as the run knows them
  std::string name_base, temp_base;  // within dir_fd
  std::string cleanup;               // the temporary's absolute path (fatal cleanup)
  bool keep_backup = false;          // the previous file becomes "<name>.bak"
  int sync_error = 0;                // an injected failing sync; 0: none
};

// The table's lock: one atomic word (0 free, 1 held, 2 held with threads
// waiting). Taking it free costs one atomic operation, no library call, so
// the records of a file written or read one by one pay little for it;
// a thread that finds it held sleeps until it is handed on.
class TableLock {
 public:
  [[gnu::always_inline]] void lock() {
    int seen = 0;
    if (!state_.compare_exchange_strong(seen, 1, std::memory_order_acquire)) wait_for(seen);
  }
  [[gnu::always_inline]] void unlock() {
    if (state_.exchange(0, std::memory_order_release) == 2) wake_one();
  }

 private:
  [[gnu::noinline]] void wait_for(int seen) {
    if (seen != 2) seen = state_.exchange(2, std::memory_order_acquire);
    while (seen != 0) {
      state_.wait(2, std::memory_order_relaxed);
      seen = state_.exchange(2, std::memory_order_acquire);
    }
  }
  [[gnu::noinline]] void wake_one() { state_.notify_one(); }

  std::atomic<int> state_{0};
};

struct Table {
  TableLock mutex;
  bool hold_outputs = false;
  std::vector<PendingOutput> pending;
  WriteFailure injected;
  std::unordered_map<int32_t, std::unique_ptr<Unit>> units;
  // The unit the last lookup found: statements mostly repeat on one unit.
  // Reset by every change of `units`.
  int32_t cached_number = 0;
  Unit* cached_unit = nullptr;
  int32_t max_subrecord = 2147483639;  // GNU Fortran's default sub-record limit
};

inline Table& table() {
  static Table t;
  return t;
}

inline std::string unit_text(int32_t unit) {
  return "unit " + std::to_string(unit);
}

inline IoStatus err(int code, const char* routine, int32_t unit, const std::string& what) {
  return IoStatus::error(code, std::string(routine) + ": " + unit_text(unit) + ": " + what);
}

inline std::unique_ptr<Unit> make_standard(int32_t number) {
  auto u = std::make_unique<Unit>();
  u->number = number;
  u->standard = true;
  if (number == 5) {
    u->action = Action::Read;
    u->file.attach(STDIN_FILENO, false);
  } else {
    u->action = Action::Write;
    u->stream = number == 6 ? stdout : stderr;
  }
  return u;
}

inline bool is_standard_number(int32_t n) {
  return n == 0 || n == 5 || n == 6;
}

inline void forget_cached_unit(Table& t) {
  t.cached_unit = nullptr;
}

}  // namespace unit_table

// The table's side of a record writer's block (under the table's lock).
// A block stays with its unit until the unit closes (or the writer or
// another block takes its place): records the writer frames while another
// statement ends the staging are moved by the next statement, or the close.
struct StagedRecordsAccess {
  // Moves the records framed so far to the unit's file (while the unit is
  // still writing records) and ends the staging until the writer's next
  // record; a failure stays the unit's failed write.
  static void drain(unit_table::Unit& u) {
    StagedRecords& s = *u.staged_records;
    const size_t framed = s.framed_.load(std::memory_order_acquire);
    const bool writing = u.last == unit_table::Last::Write && u.stream == nullptr &&
                         u.form == Form::Unformatted && u.access == Access::Sequential;
    if (framed > s.moved_ && writing) {
      // The unit's buffer filled first, so that the file is still written
      // in whole buffers.
      const std::byte* p = s.block_.get() + s.moved_;
      const size_t n = framed - s.moved_, first = std::min(n, u.file.write_room());
      if (u.file.write(p, first)) (void)u.file.write(p + first, n - first);
    }
    s.moved_ = framed;
    s.attached_.store(false, std::memory_order_release);
  }
  // The block moved out and parted from its unit.
  static void release(unit_table::Unit& u) {
    drain(u);
    u.staged_records = nullptr;
  }
  // The writer's block attached to the unit, empty.
  static void attach(unit_table::Unit& u, StagedRecords& s, int32_t unit, size_t record_limit) {
    if (u.staged_records != nullptr && u.staged_records != &s) release(u);
    if (!s.block_) s.block_ = std::make_unique<std::byte[]>(StagedRecords::block_bytes);
    s.framed_.store(0, std::memory_order_relaxed);
    s.moved_ = 0;
    s.unit_ = unit;
    s.record_limit_ = record_limit;
    s.attached_.store(true, std::memory_order_release);
    u.staged_records = &s;
  }
  static int32_t unit(const StagedRecords& s) { return s.unit_; }
  static void forget(StagedRecords& s) {
    s.framed_.store(0, std::memory_order_relaxed);
    s.moved_ = 0;
  }
};

// The table's side of a record reader's block (under the table's lock).
struct StagedReadsAccess {
  // Puts the unit back before the records not yet handed out and ends the
  // read-ahead until the reader's next record.
  static void drain(unit_table::Unit& u) {
    StagedReads& s = *u.staged_reads;
    const size_t handed = s.handed_.load(std::memory_order_acquire);
    const size_t taken = s.taken_.load(std::memory_order_relaxed);
    if (taken > handed) (void)u.file.seek(u.file.tell() - static_cast<int64_t>(taken - handed));
    s.taken_.store(handed, std::memory_order_relaxed);
    s.attached_.store(false, std::memory_order_release);
  }
  static void release(unit_table::Unit& u) {
    drain(u);
    u.staged_reads = nullptr;
  }
  static int32_t unit(const StagedReads& s) { return s.unit_; }
  // The whole plain records read ahead on the unit (up to a block) taken
  // into the block, the unit moved past them.
  static void fill(unit_table::Unit& u, StagedReads& s, int32_t unit) {
    if (u.staged_reads != nullptr && u.staged_reads != &s) release(u);
    constexpr size_t block = StagedReads::block_bytes;
    if (u.file.buffered() < block) (void)u.file.peek_ahead(block);
    const size_t avail = std::min(block, u.file.buffered());
    const char* p = u.file.peek(avail);
    size_t at = 0;
    while (p != nullptr && at + 8 <= avail) {
      const int32_t head = read_marker(p + at);
      if (head < 0 || static_cast<size_t>(head) + 8 > avail - at) break;
      if (read_marker(p + at + 4 + static_cast<size_t>(head)) != head) break;
      at += static_cast<size_t>(head) + 8;
    }
    if (at == 0) return;
    if (!s.block_) s.block_ = std::make_unique<std::byte[]>(StagedReads::block_bytes);
    std::memcpy(s.block_.get(), p, at);
    u.file.skip(at);
    s.handed_.store(0, std::memory_order_relaxed);
    s.taken_.store(at, std::memory_order_relaxed);
    s.unit_ = unit;
    s.attached_.store(true, std::memory_order_release);
    u.staged_reads = &s;
  }

 private:
  static int32_t read_marker(const char* p) {
    return static_cast<int32_t>(load_marker(reinterpret_cast<const std::byte*>(p)));
  }
};

namespace unit_table {

// "file 'x.ssg': write: No space left on device"
std::string file_error_text(const Unit& u);

IoStatus os_error(const char* routine, const Unit& u);

PendingOutput* find_pending(Table& t, std::string_view name);

void forget_pending(Table& t, std::string_view name);

// The file a name stands for in this run: a pending output's temporary.
std::string resolve_name(Table& t, const std::string& name);

bool is_pending_path(const Table& t, const std::string& path);

bool close_connection(Table& t, Unit& u, bool remove_file, std::string& error);

// A new file beside name, created exclusively under a random hidden name
// (".<base>.<6 characters>~"), mode 0666 less the umask as for any output.
int create_temporary_sibling(const std::string& name, std::string& temp);

// What a file that is not a regular file is, for the messages.
std::string file_kind_text(mode_t mode);

int open_flags(Action a);

inline int32_t get_le32(const unsigned char* p) {
  const uint32_t v =
      uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  return static_cast<int32_t>(v);
}

inline void put_le32(unsigned char* p, int32_t m) {
  const auto v = static_cast<uint32_t>(m);
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// Moves a stream writer's staged bytes, or a record writer's block, to the
// file; a failure stays the unit's failed write.
inline void drain_staged(Unit& u) {
  if (u.staged_records != nullptr) StagedRecordsAccess::drain(u);
  if (u.staged_reads != nullptr) StagedReadsAccess::drain(u);
  if (u.staged == nullptr || u.staged->bytes.empty()) return;
  (void)u.file.write(u.staged->bytes.data(), u.staged->bytes.size());
  u.staged->bytes.clear();
}

// Ends an open non-advancing record.
inline bool finish_partial(Unit& u) {
  if (!u.partial) return true;
  u.partial = false;
  if (u.stream != nullptr) return std::fputc('\n', u.stream) != EOF;
  return u.file.put('\n');
}

inline Unit* find_unit(Table& t, int32_t number) {
  if (t.cached_unit != nullptr && t.cached_number == number) {
    drain_staged(*t.cached_unit);
    return t.cached_unit;
  }
  Unit* found = nullptr;
  auto it = t.units.find(number);
  if (it != t.units.end()) {
    found = it->second.get();
  } else if (is_standard_number(number)) {
    auto [pos, ok] = t.units.emplace(number, make_standard(number));
    found = pos->second.get();
  }
  if (found != nullptr) {
    t.cached_number = number;
    t.cached_unit = found;
    drain_staged(*found);
  }
  return found;
}

// The unit of a transfer statement; a unit never opened is refused.
inline Unit* unit_for_transfer(Table& t, int32_t number, IoStatus& st) {
  if (number < 0) {
    st = IoStatus::error(IOERR_BAD_UNIT, unit_text(number) + ": unit numbers must not be negative");
    return nullptr;
  }
  if (Unit* u = find_unit(t, number)) return u;
  st = IoStatus::error(IOERR_BAD_UNIT, unit_text(number) + ": unit is not open");
  return nullptr;
}

inline bool check_write_action(const Unit& u) {
  return u.action != Action::Read;
}

inline bool check_read_action(const Unit& u) {
  return u.action != Action::Write;
}

// Common checks before a sequential transfer; prepares the position.
inline IoStatus begin_sequential(Unit& u, bool writing, Form form, const char* routine) {
  if (u.form != form)
    return err(IOERR_WRONG_MODE, routine, u.number,
               form == Form::Formatted ? "formatted transfer on an unformatted unit"
                                       : "unformatted transfer on a formatted unit");
  if (u.access == Access::Direct)
    return err(IOERR_WRONG_MODE, routine, u.number, "sequential transfer on a direct-access unit");
  if (writing ? !check_write_action(u) : !check_read_action(u))
    return err(IOERR_READ_ONLY, routine, u.number,
               writing ? "unit is open for reading only" : "unit is open for writing only");
  if (u.access == Access::Stream || u.standard) return IoStatus::success();
  if (writing) {
    if (u.last == Last::EndFile)
      return err(IOERR_WRONG_MODE, routine, u.number,
                 "write after the end of the file; REWIND or BACKSPACE first");
    if (u.last != Last::Write) {
      // Writing in a sequential file makes this record the last one.
      const int64_t pos = u.file.tell();
      const int64_t size = u.file.size();
      if (size > pos && !u.file.truncate(pos)) return os_error(routine, u);
      u.last = Last::Write;
    }
  } else {
    if (u.last == Last::Write)
      return err(IOERR_WRONG_MODE, routine, u.number,
                 "read after write on a sequential unit; REWIND or BACKSPACE first");
    if (u.last == Last::EndFile) return err(IOSTAT_END, routine, u.number, "end of file");
    u.last = Last::Read;
  }
  return IoStatus::success();
}

}  // namespace unit_table

}  // namespace tavik::rt

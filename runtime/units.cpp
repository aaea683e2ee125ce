#include "runtime/units.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "runtime/fatal_cleanup.hpp"
#include "runtime/text.hpp"
#include "runtime/unit_file.hpp"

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

namespace tavik::rt {

namespace {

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
  bool partial = false;  // a non-advancing record is open
  StagedBytes* staged = nullptr;  // a stream writer's bytes not yet handed over
  StagedRecords* staged_records = nullptr;  // a record writer's block, attached
  StagedReads* staged_reads = nullptr;      // a record reader's block, attached
};

// An output the run writes under a temporary name until commit_outputs, or
// (temp empty) a file of an earlier run that the complete run removes.
struct PendingOutput {
  std::string name;
  std::string temp;
  std::string error;  // the failure of its close, if any
  bool keep_backup = false;  // the previous file becomes "<name>.bak"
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

Table& table() {
  static Table t;
  return t;
}

std::string unit_text(int32_t unit) {
  return "unit " + std::to_string(unit);
}

IoStatus err(int code, const char* routine, int32_t unit, const std::string& what) {
  return IoStatus::error(code, std::string(routine) + ": " + unit_text(unit) + ": " + what);
}

std::unique_ptr<Unit> make_standard(int32_t number) {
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

bool is_standard_number(int32_t n) {
  return n == 0 || n == 5 || n == 6;
}

void forget_cached_unit(Table& t) { t.cached_unit = nullptr; }

}  // namespace

// The table's side of a record writer's block (under the table's lock).
// A block stays with its unit until the unit closes (or the writer or
// another block takes its place): records the writer frames while another
// statement ends the staging are moved by the next statement, or the close.
struct StagedRecordsAccess {
  // Moves the records framed so far to the unit's file (while the unit is
  // still writing records) and ends the staging until the writer's next
  // record; a failure stays the unit's failed write.
  static void drain(Unit& u) {
    StagedRecords& s = *u.staged_records;
    const size_t framed = s.framed_.load(std::memory_order_acquire);
    const bool writing = u.last == Last::Write && u.stream == nullptr && u.form == Form::Unformatted &&
                         u.access == Access::Sequential;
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
  static void release(Unit& u) {
    drain(u);
    u.staged_records = nullptr;
  }
  // The writer's block attached to the unit, empty.
  static void attach(Unit& u, StagedRecords& s, int32_t unit, size_t record_limit) {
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
  static void drain(Unit& u) {
    StagedReads& s = *u.staged_reads;
    const size_t handed = s.handed_.load(std::memory_order_acquire);
    const size_t taken = s.taken_.load(std::memory_order_relaxed);
    if (taken > handed) (void)u.file.seek(u.file.tell() - static_cast<int64_t>(taken - handed));
    s.taken_.store(handed, std::memory_order_relaxed);
    s.attached_.store(false, std::memory_order_release);
  }
  static void release(Unit& u) {
    drain(u);
    u.staged_reads = nullptr;
  }
  static int32_t unit(const StagedReads& s) { return s.unit_; }
  // The whole plain records read ahead on the unit (up to a block) taken
  // into the block, the unit moved past them.
  static void fill(Unit& u, StagedReads& s, int32_t unit) {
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

namespace {

// Moves a stream writer's staged bytes, or a record writer's block, to the
// file; a failure stays the unit's failed write.
void drain_staged(Unit& u) {
  if (u.staged_records != nullptr) StagedRecordsAccess::drain(u);
  if (u.staged_reads != nullptr) StagedReadsAccess::drain(u);
  if (u.staged == nullptr || u.staged->bytes.empty()) return;
  (void)u.file.write(u.staged->bytes.data(), u.staged->bytes.size());
  u.staged->bytes.clear();
}

Unit* find_unit(Table& t, int32_t number) {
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

// Ends an open non-advancing record.
bool finish_partial(Unit& u) {
  if (!u.partial) return true;
  u.partial = false;
  if (u.stream != nullptr) return std::fputc('\n', u.stream) != EOF;
  return u.file.put('\n');
}

// "file 'x.ssg': write: No space left on device"
std::string file_error_text(const Unit& u) {
  if (u.scratch || u.name.empty()) return u.file.error();
  return "file '" + u.name + "': " + u.file.error();
}

IoStatus os_error(const char* routine, const Unit& u) {
  return err(IOERR_OS, routine, u.number, file_error_text(u));
}

PendingOutput* find_pending(Table& t, std::string_view name) {
  for (PendingOutput& p : t.pending)
    if (p.name == name) return &p;
  return nullptr;
}

void forget_pending(Table& t, std::string_view name) {
  std::erase_if(t.pending, [&](const PendingOutput& p) {
    if (p.name != name) return false;
    forget_fatal_cleanup_file(p.temp);
    return true;
  });
}

// The file a name stands for in this run: a pending output's temporary.
std::string resolve_name(Table& t, const std::string& name) {
  if (const PendingOutput* p = find_pending(t, name); p != nullptr && !p->temp.empty())
    return p->temp;
  return name;
}

bool is_pending_path(const Table& t, const std::string& path) {
  for (const PendingOutput& p : t.pending)
    if (!p.temp.empty() && p.temp == path) return true;
  return false;
}

bool close_connection(Table& t, Unit& u, bool remove_file, std::string& error) {
  if (u.staged_records != nullptr) StagedRecordsAccess::release(u);
  if (u.staged_reads != nullptr) StagedReadsAccess::release(u);
  drain_staged(u);
  if (u.staged != nullptr) u.staged->attached = false;
  u.staged = nullptr;
  bool ok = finish_partial(u);
  if (u.standard) {
    if (u.stream != nullptr && std::fflush(u.stream) != 0) ok = false;
    return ok;
  }
  // A pending output reaches the storage device before it may replace the
  // previous file.
  const bool pending = is_pending_path(t, u.path);
  if (pending && !remove_file && !u.file.sync()) {
    error = file_error_text(u);
    ok = false;
  }
  if (!u.file.close() && ok) {
    error = file_error_text(u);
    ok = false;
  }
  if (u.scratch) forget_fatal_cleanup_file(u.path);
  if ((remove_file || u.scratch) && ::unlink(u.path.c_str()) != 0 && errno != ENOENT) {
    error = std::string("delete '") + u.name + "': " + std::strerror(errno);
    ok = false;
  }
  if (pending) {
    if (remove_file) {
      forget_pending(t, u.name);
    } else if (!ok) {
      if (PendingOutput* p = find_pending(t, u.name)) p->error = error;
    }
  }
  return ok;
}

// A new file beside name, created exclusively under a random hidden name
// (".<base>.<6 characters>~"), mode 0666 less the umask as for any output.
int create_temporary_sibling(const std::string& name, std::string& temp) {
  const size_t slash = name.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6];
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int rfd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (rfd < 0 || ::read(rfd, random, sizeof random) != static_cast<ssize_t>(sizeof random)) {
      if (rfd >= 0) ::close(rfd);
      return -1;
    }
    ::close(rfd);
    std::string suffix;
    for (unsigned char c : random) suffix += letters[c % (sizeof letters - 1)];
    temp = dir + "." + base + "." + suffix + "~";
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The unit of a transfer statement; a unit never opened is refused.
Unit* unit_for_transfer(Table& t, int32_t number, IoStatus& st) {
  if (number < 0) {
    st = IoStatus::error(IOERR_BAD_UNIT, unit_text(number) + ": unit numbers must not be negative");
    return nullptr;
  }
  if (Unit* u = find_unit(t, number)) return u;
  st = IoStatus::error(IOERR_BAD_UNIT, unit_text(number) + ": unit is not open");
  return nullptr;
}

bool check_write_action(const Unit& u) {
  return u.action != Action::Read;
}
bool check_read_action(const Unit& u) {
  return u.action != Action::Write;
}

// Common checks before a sequential transfer; prepares the position.
IoStatus begin_sequential(Unit& u, bool writing, Form form, const char* routine) {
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

// What a file that is not a regular file is, for the messages.
std::string file_kind_text(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return S_ISREG(mode) ? "a regular file" : "a special file";
}

int open_flags(Action a) {
  switch (a) {
    case Action::Read:
      return O_RDONLY;
    case Action::Write:
      return O_WRONLY;
    case Action::ReadWrite:
      break;
  }
  return O_RDWR;
}

IoStatus open_locked(Table& t, int32_t unit, const OpenSpec& open_spec) {
  static constexpr const char* R = "open_unit";
  if (unit < 0)
    return IoStatus::error(IOERR_BAD_UNIT, std::string(R) + ": " + unit_text(unit) +
                                               ": unit numbers must not be negative");
  if (open_spec.access == Access::Direct && open_spec.recl <= 0)
    return err(IOERR_BAD_SPEC, R, unit, "direct access needs a record length > 0");
  if (open_spec.access == Access::Direct && open_spec.position == Position::Append)
    return err(IOERR_BAD_SPEC, R, unit, "POSITION='APPEND' is not allowed for direct access");
  if (open_spec.status == FileStatus::Scratch && open_spec.access == Access::Direct && open_spec.recl <= 0)
    return err(IOERR_BAD_SPEC, R, unit, "direct access needs a record length > 0");

  const bool scratch = open_spec.status == FileStatus::Scratch;
  std::string name(trim_right(open_spec.file));
  if (!scratch && name.empty()) return err(IOERR_BAD_SPEC, R, unit, "no file name given");
  // A pending output is opened as its temporary; a new output of a run that
  // holds its outputs gets one.
  std::string path = scratch ? name : resolve_name(t, name);
  const bool is_pending = !scratch && path != name;
  const bool new_output = !scratch && !is_pending && open_spec.replace_at_commit &&
                          t.hold_outputs;
  if (new_output && (open_spec.status == FileStatus::Old ||
                     open_spec.position == Position::Append || open_spec.action == Action::Read))
    return err(IOERR_BAD_SPEC, R, unit,
               "an output replaced when the run completes cannot continue '" + name + "'");

  // Written in place (outputs not held): the previous file is kept at once.
  if (!scratch && !is_pending && !new_output && open_spec.replace_at_commit &&
      open_spec.keep_backup && ::rename(name.c_str(), (name + ".bak").c_str()) != 0 &&
      errno != ENOENT)
    return err(IOERR_OS, R, unit,
               "cannot rename '" + name + "' to '" + name + ".bak': " + std::strerror(errno));

  struct stat st {};
  const bool exists = !scratch && ::stat(path.c_str(), &st) == 0;

  auto it = t.units.find(unit);
  if (it != t.units.end()) {
    Unit& cur = *it->second;
    const bool same = !scratch && !cur.standard && !cur.scratch &&
                      (exists ? (st.st_dev == cur.dev && st.st_ino == cur.ino) : name == cur.name);
    if (same) return IoStatus::success();
  }
  if (exists) {
    for (const auto& [n, u] : t.units) {
      if (n != unit && !u->standard && u->dev == st.st_dev && u->ino == st.st_ino)
        return err(IOERR_ALREADY_OPEN, R, unit,
                   "file '" + name + "' is already connected to " + unit_text(n));
    }
  }
  if (exists && S_ISDIR(st.st_mode)) return err(IOERR_OS, R, unit, "'" + name + "' is a directory");
  // An input is read only from a regular file: a FIFO or a device would
  // block the program or feed it endless data.
  const bool input = open_spec.status == FileStatus::Old || open_spec.action == Action::Read;
  if (exists && input && !S_ISREG(st.st_mode))
    return err(IOERR_OS, R, unit,
               "'" + name + "' is " + file_kind_text(st.st_mode) + ", not a regular file");
  if (open_spec.status == FileStatus::Old && !exists)
    return err(IOERR_NO_FILE, R, unit, "file '" + name + "' does not exist");
  if (open_spec.status == FileStatus::New && exists)
    return err(IOERR_FILE_EXISTS, R, unit, "file '" + name + "' already exists");

  // The unit's previous connection ends before the new one is made.
  if (it != t.units.end()) {
    std::string e;
    close_connection(t, *it->second, false, e);
    forget_cached_unit(t);
    t.units.erase(it);
  }

  auto u = std::make_unique<Unit>();
  u->number = unit;
  u->form = open_spec.form;
  u->access = open_spec.access;
  u->action = open_spec.action;
  u->recl = open_spec.access == Access::Direct ? open_spec.recl : 0;
  u->byte_order = open_spec.byte_order;
  u->scratch = scratch;

  int fd = -1;
  if (scratch) {
    const char* dir = std::getenv("TMPDIR");
    std::string tmpl = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    tmpl += "/tavik_scratch_XXXXXX";
    fd = ::mkstemp(tmpl.data());
    if (fd < 0)
      return err(IOERR_OS, R, unit, "scratch file in '" + tmpl + "': " + std::strerror(errno));
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    (void)add_fatal_cleanup_file(tmpl);
    name = tmpl;
    path = tmpl;
    u->action = Action::ReadWrite;
  } else {
    int create = 0;
    switch (open_spec.status) {
      case FileStatus::Old:
        break;
      case FileStatus::New:
        create = O_CREAT | O_EXCL;
        break;
      case FileStatus::Replace:
        create = O_CREAT | O_TRUNC;
        break;
      case FileStatus::Unknown:
        create = open_spec.action == Action::Read ? 0 : O_CREAT;
        break;
      case FileStatus::Scratch:
        break;
    }
    if (new_output) {
      std::string temp;
      fd = create_temporary_sibling(name, temp);
      if (fd >= 0) {
        forget_pending(t, name);
        t.pending.push_back({name, temp, "", open_spec.keep_backup});
        (void)add_fatal_cleanup_file(temp);
        path = temp;
      }
    } else {
      fd = ::open(path.c_str(), open_flags(open_spec.action) | create | O_CLOEXEC, 0666);
    }
    if (fd < 0 && !new_output && open_spec.action == Action::ReadWrite &&
        (errno == EACCES || errno == EROFS) && open_spec.status != FileStatus::Replace) {
      // A file we may not write to is still readable (or the reverse), as
      // with GNU Fortran when ACTION is not given.
      fd = ::open(path.c_str(), O_RDONLY | create | O_CLOEXEC, 0666);
      if (fd >= 0) {
        u->action = Action::Read;
      } else {
        fd = ::open(path.c_str(), O_WRONLY | create | O_CLOEXEC, 0666);
        if (fd >= 0) u->action = Action::Write;
      }
    }
    if (fd < 0) {
      const int e = errno;
      if (e == ENOENT) return err(IOERR_NO_FILE, R, unit, "file '" + name + "' does not exist");
      if (e == EEXIST) return err(IOERR_FILE_EXISTS, R, unit, "file '" + name + "' already exists");
      return err(IOERR_OS, R, unit, "cannot open '" + name + "': " + std::strerror(e));
    }
  }
  struct stat fst {};
  ::fstat(fd, &fst);
  u->dev = fst.st_dev;
  u->ino = fst.st_ino;
  u->name = name;
  u->path = path;
  u->file.attach(fd, true);
  const WriteFailure& inj = t.injected;
  u->file.set_budgeted(inj.after_bytes >= 0 && !scratch &&
                       name.ends_with(inj.file_suffix));
  if (open_spec.position == Position::Append) {
    const int64_t size = u->file.size();
    if (size > 0) u->file.seek(size);
  }
  forget_cached_unit(t);
  t.units[unit] = std::move(u);
  return IoStatus::success();
}

template <class E>
std::optional<E> lookup(std::string_view word,
                        std::initializer_list<std::pair<const char*, E>> words) {
  const std::string w = to_upper(trim(word));
  for (const auto& [text, value] : words)
    if (w == text) return value;
  return std::nullopt;
}

// Backspace over one formatted record ending before pos.
IoStatus backspace_text(Unit& u) {
  int64_t pos = u.file.tell();
  if (pos == 0) return IoStatus::success();
  char c = 0;
  if (u.file.read_at(pos - 1, &c, 1) != 1) return os_error("backspace_unit", u);
  int64_t end = c == '\n' ? pos - 1 : pos;  // an unterminated last line has no LF
  int64_t start = 0;
  char chunk[4096];
  while (end > 0) {
    const int64_t from = std::max<int64_t>(0, end - static_cast<int64_t>(sizeof chunk));
    const size_t n = static_cast<size_t>(end - from);
    if (u.file.read_at(from, chunk, n) != static_cast<int64_t>(n))
      return os_error("backspace_unit", u);
    const void* hit = nullptr;
    for (size_t i = n; i-- > 0;) {
      if (chunk[i] == '\n') {
        hit = chunk + i;
        break;
      }
    }
    if (hit != nullptr) {
      start = from + (static_cast<const char*>(hit) - chunk) + 1;
      break;
    }
    end = from;
  }
  if (!u.file.seek(start)) return os_error("backspace_unit", u);
  return IoStatus::success();
}

int32_t get_le32(const unsigned char* p) {
  const uint32_t v =
      uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  return static_cast<int32_t>(v);
}

void put_le32(unsigned char* p, int32_t m) {
  const auto v = static_cast<uint32_t>(m);
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// Backspace over one unformatted record (all its sub-records) ending before pos.
IoStatus backspace_binary(Unit& u) {
  static constexpr const char* R = "backspace_unit";
  int64_t pos = u.file.tell();
  for (bool first = true; pos > 0; first = false) {
    unsigned char m[4];
    if (pos < 8 || u.file.read_at(pos - 4, m, 4) != 4)
      return err(IOERR_CORRUPT_RECORD, R, u.number, "no record marker before the position");
    const int32_t tail = get_le32(m);
    if (tail == INT32_MIN) return err(IOERR_CORRUPT_RECORD, R, u.number, "bad record marker");
    const int64_t len = tail < 0 ? -int64_t{tail} : tail;
    const int64_t start = pos - 8 - len;
    if (start < 0 || u.file.read_at(start, m, 4) != 4)
      return err(IOERR_CORRUPT_RECORD, R, u.number, "record markers do not match");
    const int32_t head = get_le32(m);
    const int64_t hlen = head < 0 ? -int64_t{head} : head;
    // The last sub-record of a record has a positive leading marker.
    if (hlen != len || (first && head < 0) || (!first && head > 0))
      return err(IOERR_CORRUPT_RECORD, R, u.number, "record markers do not match");
    pos = start;
    if (tail >= 0) break;  // the first sub-record of the record
  }
  if (!u.file.seek(pos)) return os_error(R, u);
  return IoStatus::success();
}

}  // namespace

// ---- words ------------------------------------------------------------------
std::optional<FileStatus> parse_file_status(std::string_view word) {
  return lookup<FileStatus>(word, {{"OLD", FileStatus::Old},
                                   {"NEW", FileStatus::New},
                                   {"REPLACE", FileStatus::Replace},
                                   {"SCRATCH", FileStatus::Scratch},
                                   {"UNKNOWN", FileStatus::Unknown}});
}
std::optional<Form> parse_form(std::string_view word) {
  return lookup<Form>(word, {{"FORMATTED", Form::Formatted}, {"UNFORMATTED", Form::Unformatted}});
}
std::optional<Access> parse_access(std::string_view word) {
  return lookup<Access>(
      word,
      {{"SEQUENTIAL", Access::Sequential}, {"DIRECT", Access::Direct}, {"STREAM", Access::Stream}});
}
std::optional<Action> parse_action(std::string_view word) {
  return lookup<Action>(
      word, {{"READ", Action::Read}, {"WRITE", Action::Write}, {"READWRITE", Action::ReadWrite}});
}
std::optional<Position> parse_position(std::string_view word) {
  return lookup<Position>(
      word, {{"ASIS", Position::AsIs}, {"REWIND", Position::Rewind}, {"APPEND", Position::Append}});
}

// ---- OPEN, CLOSE, INQUIRE ---------------------------------------------------------
IoStatus open_unit(int32_t unit, const OpenSpec& open_spec) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return open_locked(t, unit, open_spec);
}

IoStatus close_unit(int32_t unit, bool delete_file) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (unit < 0)
    return IoStatus::error(
        IOERR_BAD_UNIT, "close_unit: " + unit_text(unit) + ": unit numbers must not be negative");
  auto it = t.units.find(unit);
  if (it == t.units.end()) return IoStatus::success();
  std::string e;
  const bool ok = close_connection(t, *it->second, delete_file && !it->second->standard, e);
  if (!it->second->standard) {
    forget_cached_unit(t);
    t.units.erase(it);
  }
  if (!ok) return err(IOERR_OS, "close_unit", unit, e.empty() ? "flush failed" : e);
  return IoStatus::success();
}

IoStatus commit_output(int32_t unit) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.units.find(unit);
  if (unit < 0 || it == t.units.end() || it->second->standard)
    return err(IOERR_BAD_UNIT, "commit_output", unit, "no output file is connected");
  Unit& u = *it->second;
  const bool pending = is_pending_path(t, u.path);
  const std::string name = u.name, temp = u.path;
  std::string e;
  const bool ok = close_connection(t, u, false, e);
  forget_cached_unit(t);
  t.units.erase(it);
  if (!pending) {
    if (!ok) return err(IOERR_OS, "commit_output", unit, e.empty() ? "flush failed" : e);
    return IoStatus::success();
  }
  // The new contents replace the previous file now, or not at all.
  const PendingOutput* entry = find_pending(t, name);
  const bool keep_backup = entry != nullptr && entry->keep_backup;
  forget_pending(t, name);
  if (!ok) {
    ::unlink(temp.c_str());
    return err(IOERR_OS, "commit_output", unit, e.empty() ? "flush failed" : e);
  }
  if (keep_backup && ::rename(name.c_str(), (name + ".bak").c_str()) != 0 && errno != ENOENT) {
    const std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    return err(IOERR_OS, "commit_output", unit,
               "cannot rename '" + name + "' to '" + name + ".bak': " + reason);
  }
  if (::rename(temp.c_str(), name.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    return err(IOERR_OS, "commit_output", unit,
               "cannot rename '" + temp + "' to '" + name + "': " + reason);
  }
  // The rename itself reaches the device with its directory.
  const size_t slash = name.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  if (const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    (void)::fsync(fd);
    ::close(fd);
  }
  return IoStatus::success();
}

IoStatus close_all() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  IoStatus first;
  // In unit order, so that the failure reported is the same on every run.
  std::vector<int32_t> numbers;
  for (const auto& [n, u] : t.units) numbers.push_back(n);
  std::sort(numbers.begin(), numbers.end());
  for (int32_t n : numbers) {
    std::string e;
    if (!close_connection(t, *t.units[n], false, e) && first.ok())
      first = err(IOERR_OS, "close_all", n, e.empty() ? "flush failed" : e);
  }
  forget_cached_unit(t);
  t.units.clear();
  if (std::fflush(stdout) != 0 && first.ok())
    first = err(IOERR_OS, "close_all", 6, std::string("standard output: ") + std::strerror(errno));
  std::fflush(stderr);
  return first;
}

// ---- outputs replaced when the run completes -----------------------------------
void hold_outputs() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.hold_outputs = true;
}

bool outputs_held() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.hold_outputs;
}

namespace {
// Closes every unit connected to a pending temporary.
IoStatus close_pending_units(Table& t, bool discard) {
  IoStatus first;
  for (auto it = t.units.begin(); it != t.units.end();) {
    Unit& u = *it->second;
    if (u.standard || !is_pending_path(t, u.path)) {
      ++it;
      continue;
    }
    std::string e;
    if (!close_connection(t, u, discard, e) && !discard && first.ok())
      first = err(IOERR_OS, "commit_outputs", u.number, e);
    it = t.units.erase(it);
  }
  forget_cached_unit(t);
  return first;
}

void remove_temporaries(Table& t) {
  for (const PendingOutput& p : t.pending) {
    if (!p.temp.empty()) ::unlink(p.temp.c_str());
    forget_fatal_cleanup_file(p.temp);
  }
  t.pending.clear();
  t.hold_outputs = false;
}
}  // namespace

IoStatus commit_outputs() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  IoStatus st = close_pending_units(t, false);
  for (const PendingOutput& p : t.pending) {
    if (st.ok() && !p.error.empty())
      st = IoStatus::error(IOERR_OS, "commit_outputs: " + p.error);
  }
  if (!st.ok()) {
    remove_temporaries(t);
    return st;
  }
  for (const PendingOutput& p : t.pending) {
    if (p.temp.empty()) {
      if (::unlink(p.name.c_str()) != 0 && errno != ENOENT && st.ok())
        st = IoStatus::error(IOERR_OS, "commit_outputs: cannot remove '" + p.name +
                                           "': " + std::strerror(errno));
    } else if (p.keep_backup && ::rename(p.name.c_str(), (p.name + ".bak").c_str()) != 0 &&
               errno != ENOENT && st.ok()) {
      st = IoStatus::error(IOERR_OS, "commit_outputs: cannot rename '" + p.name + "' to '" +
                                         p.name + ".bak': " + std::strerror(errno));
    } else if (::rename(p.temp.c_str(), p.name.c_str()) != 0 && st.ok()) {
      st = IoStatus::error(IOERR_OS, "commit_outputs: cannot rename '" + p.temp + "' to '" +
                                         p.name + "': " + std::strerror(errno));
    }
  }
  remove_temporaries(t);
  return st;
}

void discard_outputs() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  (void)close_pending_units(t, true);
  remove_temporaries(t);
}

void remove_at_commit(std::string_view name) {
  const std::string n(trim_right(name));
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (!t.hold_outputs) {
    ::unlink(n.c_str());
    return;
  }
  if (find_pending(t, n) == nullptr) t.pending.push_back({n, "", ""});
}

std::vector<std::string> pending_outputs() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  std::vector<std::string> names;
  for (const PendingOutput& p : t.pending)
    if (!p.temp.empty()) names.push_back(p.name);
  return names;
}

IoStatus set_flush_each_record(int32_t unit, bool on) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return err(IOERR_BAD_UNIT, "set_flush_each_record", unit, "unit is not open");
  u->flush_each_record = on;
  if (on && u->stream == nullptr && !u->file.flush()) return os_error("set_flush_each_record", *u);
  return IoStatus::success();
}

void inject_write_failure(const WriteFailure& failure) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.injected = failure;
  detail::set_write_budget(failure.after_bytes, failure.error_number);
}

UnitInfo inquire_unit(int32_t unit) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  UnitInfo info;
  if (unit < 0) return info;
  const Unit* u = find_unit(t, unit);
  if (u == nullptr) return info;
  info.opened = true;
  info.name = u->scratch ? "" : u->name;
  info.form = u->form;
  info.access = u->access;
  info.action = u->action;
  info.recl = u->recl;
  info.next_record = u->access == Access::Direct ? u->next_record : 0;
  info.byte_order = u->byte_order;
  if (u->access == Access::Stream && !u->standard && u->stream == nullptr && u->file.attached())
    info.pos = u->file.tell() + 1;
  return info;
}

bool is_open(int32_t unit) {
  return inquire_unit(unit).opened;
}

FileInfo inquire_file(std::string_view name) {
  const std::string given(trim_right(name));
  FileInfo info;
  struct stat st {};
  Table& t = table();
  std::lock_guard lock(t.mutex);
  const std::string n = resolve_name(t, given);
  info.exists = !n.empty() && ::stat(n.c_str(), &st) == 0;
  for (const auto& [num, u] : t.units) {
    if (u->standard) continue;
    const bool same =
        info.exists ? (u->dev == st.st_dev && u->ino == st.st_ino) : u->name == given;
    if (same) {
      info.opened = true;
      info.unit = num;
      break;
    }
  }
  return info;
}

std::string file_kind(std::string_view name) {
  const std::string n(trim_right(name));
  struct stat st {};
  if (n.empty() || ::stat(n.c_str(), &st) != 0) return "";
  return file_kind_text(st.st_mode);
}

bool file_exists(std::string_view name) {
  std::string n(trim_right(name));
  {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    n = resolve_name(t, n);
  }
  struct stat st {};
  return !n.empty() && ::stat(n.c_str(), &st) == 0;
}

void set_max_subrecord_length(int32_t bytes) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.max_subrecord = bytes > 0 ? bytes : 2147483639;
  // Blocks staged under the old limit go out as they are.
  for (auto& [number, u] : t.units)
    if (u->staged_records != nullptr) StagedRecordsAccess::drain(*u);
}

// ---- positioning ------------------------------------------------------------------
IoStatus rewind_unit(int32_t unit) {
  static constexpr const char* R = "rewind_unit";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  IoStatus st;
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return unit < 0 ? err(IOERR_BAD_UNIT, R, unit, "negative unit number") : st;
  if (u->access == Access::Direct)
    return err(IOERR_WRONG_MODE, R, unit, "unit is open for direct access");
  if (!finish_partial(*u)) return os_error(R, *u);
  if (u->standard) return st;
  if (!u->file.seek(0)) return os_error(R, *u);
  u->last = Last::None;
  return st;
}

IoStatus backspace_unit(int32_t unit) {
  static constexpr const char* R = "backspace_unit";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr)
    return unit < 0 ? err(IOERR_BAD_UNIT, R, unit, "negative unit number") : IoStatus::success();
  if (u->access != Access::Sequential)
    return err(IOERR_WRONG_MODE, R, unit, "backspace needs sequential access");
  if (u->standard || !u->file.seekable())
    return err(IOERR_WRONG_MODE, R, unit, "cannot backspace a stream that is not a file");
  if (!finish_partial(*u) || !u->file.flush()) return os_error(R, *u);
  if (u->last == Last::EndFile) {
    // Back over the end-of-file condition: the next read meets it again.
    u->last = Last::None;
    return IoStatus::success();
  }
  u->last = Last::None;
  return u->form == Form::Formatted ? backspace_text(*u) : backspace_binary(*u);
}

IoStatus endfile_unit(int32_t unit) {
  static constexpr const char* R = "endfile_unit";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  IoStatus st;
  Unit* u = unit_for_transfer(t, unit, st);
  if (u == nullptr) return st;
  if (u->access == Access::Direct)
    return err(IOERR_WRONG_MODE, R, unit, "unit is open for direct access");
  if (!check_write_action(*u))
    return err(IOERR_READ_ONLY, R, unit, "unit is open for reading only");
  if (!finish_partial(*u)) return os_error(R, *u);
  if (u->standard) return st;
  if (!u->file.truncate(u->file.tell())) return os_error(R, *u);
  u->last = Last::EndFile;
  return st;
}

IoStatus flush_unit(int32_t unit) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return IoStatus::success();
  if (u->stream != nullptr) {
    if (std::fflush(u->stream) != 0) return err(IOERR_OS, "flush_unit", unit, std::strerror(errno));
    return IoStatus::success();
  }
  if (!u->file.flush()) return os_error("flush_unit", *u);
  return IoStatus::success();
}

IoStatus start_writeback(int32_t unit) {
  const IoStatus st = flush_unit(unit);
  if (!st.ok()) return st;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  const Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr || u->stream != nullptr || u->file.fd() < 0) return st;
#ifdef SYNC_FILE_RANGE_WRITE
  // Starts the write-back only: errors of the device surface at the sync of
  // the close, which checks them.
  (void)::sync_file_range(u->file.fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  return st;
}

int64_t unit_position(int32_t unit) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  const Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr || u->standard || u->stream != nullptr || !u->file.attached()) return -1;
  return u->file.tell();
}

// ---- formatted records --------------------------------------------------------------
// A formatted sequential file unit that is already writing (or reading):
// every check of begin_sequential has passed for it, and nothing that would
// change the outcome has happened since.
bool continues_writing(const Unit* u) {
  return u != nullptr && u->last == Last::Write && !u->partial && u->stream == nullptr &&
         u->form == Form::Formatted && u->access == Access::Sequential;
}
bool continues_reading(const Unit* u) {
  return u != nullptr && u->last == Last::Read && !u->partial && !u->standard &&
         u->form == Form::Formatted && u->access == Access::Sequential;
}

namespace {
// Writes text into the current record of a formatted sequential unit; with
// end_record the record is complete, otherwise it stays open for more text
// (non-advancing output).
IoStatus put_text(int32_t unit, std::string_view text, bool end_record, const char* R) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (end_record && unit >= 0) {
    Unit* const u = find_unit(t, unit);
    if (continues_writing(u)) {
      if (!u->file.write_line(text.data(), text.size()) ||
          (u->flush_each_record && !u->file.flush()))
        return os_error(R, *u);
      return IoStatus::success();
    }
  }
  IoStatus st;
  Unit* u = unit_for_transfer(t, unit, st);
  if (u == nullptr) return st;
  if (!u->partial) {
    st = begin_sequential(*u, true, Form::Formatted, R);
    if (!st.ok()) return st;
  }
  u->partial = !end_record;
  if (u->stream != nullptr) {
    if (std::fwrite(text.data(), 1, text.size(), u->stream) != text.size() ||
        (end_record && std::fputc('\n', u->stream) == EOF))
      return err(IOERR_OS, R, unit, std::strerror(errno));
    return st;
  }
  const bool written = end_record ? u->file.write_line(text.data(), text.size())
                                  : u->file.write(text.data(), text.size());
  if (!written || (end_record && u->flush_each_record && !u->file.flush()))
    return os_error(R, *u);
  return st;
}
}  // namespace

IoStatus write_text_record(int32_t unit, std::string_view record) {
  return put_text(unit, record, true, "write_text_record");
}

IoStatus write_text_partial(int32_t unit, std::string_view text) {
  return put_text(unit, text, false, "write_text_partial");
}

IoStatus read_text_record(int32_t unit, std::string& record) {
  static constexpr const char* R = "read_text_record";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (unit >= 0) {
    Unit* const u = find_unit(t, unit);
    if (continues_reading(u)) {
      const int r = u->file.read_line(record);
      if (r < 0) return os_error(R, *u);
      if (r == 0) {
        u->last = Last::EndFile;
        return err(IOSTAT_END, R, unit, "end of file");
      }
      return IoStatus::success();
    }
  }
  IoStatus st;
  record.clear();
  Unit* u = unit_for_transfer(t, unit, st);
  if (u == nullptr) return st;
  if (u->partial) return err(IOERR_WRONG_MODE, R, unit, "read after a non-advancing write");
  st = begin_sequential(*u, false, Form::Formatted, R);
  if (!st.ok()) return st;
  const int r = u->file.read_line(record);
  if (r < 0) return os_error(R, *u);
  if (r == 0) {
    if (!u->standard && u->access == Access::Sequential) u->last = Last::EndFile;
    return err(IOSTAT_END, R, unit, "end of file");
  }
  return st;
}

// ---- unformatted sequential records ---------------------------------------------------
namespace {
// An unformatted sequential file unit that is already writing (or reading):
// every check of begin_sequential has passed for it, and nothing that would
// change the outcome has happened since.
bool continues_writing_records(const Unit* u) {
  return u != nullptr && u->last == Last::Write && u->stream == nullptr &&
         u->form == Form::Unformatted && u->access == Access::Sequential;
}
bool continues_reading_records(const Unit* u) {
  return u != nullptr && u->last == Last::Read && !u->standard &&
         u->form == Form::Unformatted && u->access == Access::Sequential;
}

// Bytes at .. at + n of the record made of the pieces, to dest.
void copy_range(std::span<const std::span<const std::byte>> pieces, size_t at, size_t n,
                unsigned char* dest) {
  for (const auto& piece : pieces) {
    if (n == 0) return;
    if (at >= piece.size()) {
      at -= piece.size();
      continue;
    }
    const size_t take = std::min(n, piece.size() - at);
    std::memcpy(dest, piece.data() + at, take);
    dest += take;
    n -= take;
    at = 0;
  }
}

// n bytes; the short pieces of card records by word moves, not a call.
inline void copy_bytes(unsigned char* to, const std::byte* from, size_t n) {
  if (n >= 8 && n <= 16) {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n > 0) {
    std::memcpy(to, from, n);
  }
}

// The record framed by its two markers, copied once into the unit's buffer.
inline bool put_framed(detail::UnitFile& file, std::span<const std::span<const std::byte>> pieces,
                       size_t total) {
  auto* p = reinterpret_cast<unsigned char*>(file.reserve(total + 8));
  if (p == nullptr) return false;
  const auto l = static_cast<int32_t>(total);
  put_le32(p, l);
  p += 4;
  for (const auto& piece : pieces) {
    copy_bytes(p, piece.data(), piece.size());
    p += piece.size();
  }
  put_le32(p, l);
  return true;
}

// The unit the last statement used, when it has no staged bytes to move
// first; otherwise the full look-up.
inline Unit* unit_of_statement(Table& t, int32_t number) {
  if (t.cached_unit != nullptr && t.cached_number == number && t.cached_unit->staged == nullptr &&
      t.cached_unit->staged_records == nullptr && t.cached_unit->staged_reads == nullptr)
    return t.cached_unit;
  return find_unit(t, number);
}
}  // namespace

IoStatus write_binary_record(int32_t unit, std::span<const std::byte> bytes) {
  const std::span<const std::byte> one[] = {bytes};
  return write_binary_record(unit, std::span<const std::span<const std::byte>>(one));
}

namespace {
IoStatus write_record_locked(Table& t, int32_t unit, std::span<const std::span<const std::byte>> pieces) {
  static constexpr const char* R = "write_binary_record";
  size_t total = 0;
  for (const auto& piece : pieces) total += piece.size();
  const size_t limit = static_cast<size_t>(t.max_subrecord);
  if (unit >= 0 && total <= limit) {
    Unit* const u = unit_of_statement(t, unit);
    if (continues_writing_records(u) && put_framed(u->file, pieces, total))
      return IoStatus::success();
  }
  IoStatus st;
  Unit* u = unit_for_transfer(t, unit, st);
  if (u == nullptr) return st;
  st = begin_sequential(*u, true, Form::Unformatted, R);
  if (!st.ok()) return st;
  if (u->stream != nullptr)
    return err(IOERR_WRONG_MODE, R, unit, "unformatted record on a standard stream");
  if (u->access == Access::Stream) {
    for (const auto& piece : pieces)
      if (!u->file.write(piece.data(), piece.size())) return os_error(R, *u);
    return st;
  }
  if (total <= limit && put_framed(u->file, pieces, total)) return st;
  if (u->file.write_failed()) return os_error(R, *u);
  // Records longer than the sub-record limit (or the buffer) go in pieces:
  // every sub-record but the last has a negative leading marker, every one
  // but the first a negative trailing marker.
  size_t done = 0;
  bool first = true;
  std::vector<unsigned char> chunk;
  do {
    const size_t len = std::min(limit, total - done);
    const bool more = done + len < total;
    const auto l = static_cast<int32_t>(len);
    unsigned char head[4], tail[4];
    put_le32(head, more ? -l : l);
    put_le32(tail, first ? l : -l);
    if (!u->file.write(head, 4)) return os_error(R, *u);
    if (pieces.size() == 1) {
      if (!u->file.write(pieces[0].data() + done, len)) return os_error(R, *u);
    } else {
      for (size_t at = 0; at < len;) {
        const size_t n = std::min<size_t>(len - at, size_t{1} << 16);
        chunk.resize(n);
        copy_range(pieces, done + at, n, chunk.data());
        if (!u->file.write(chunk.data(), n)) return os_error(R, *u);
        at += n;
      }
    }
    if (!u->file.write(tail, 4)) return os_error(R, *u);
    done += len;
    first = false;
  } while (done < total);
  return st;
}
}  // namespace

IoStatus write_binary_record(int32_t unit, std::span<const std::span<const std::byte>> pieces) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return write_record_locked(t, unit, pieces);
}

IoStatus write_staged_record_to_unit(int32_t unit, StagedRecords& staged,
                                     std::span<const std::span<const std::byte>> pieces) {
  size_t total = 0;
  for (const auto& piece : pieces) total += piece.size();
  if (staged.put(unit, pieces, total)) return IoStatus::success();
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // The block's records go first, to the unit it stays with.
  const int32_t was = StagedRecordsAccess::unit(staged);
  if (auto it = t.units.find(was); it != t.units.end() && it->second->staged_records == &staged) {
    if (was == unit) {
      StagedRecordsAccess::drain(*it->second);
    } else {
      StagedRecordsAccess::release(*it->second);
    }
  }
  StagedRecordsAccess::forget(staged);
  IoStatus st = write_record_locked(t, unit, pieces);
  if (!st.ok()) return st;
  Unit* u = unit_of_statement(t, unit);
  if (continues_writing_records(u) && u->staged == nullptr && !u->flush_each_record &&
      !u->file.write_failed())
    StagedRecordsAccess::attach(*u, staged, unit, static_cast<size_t>(t.max_subrecord));
  return st;
}

namespace {
// The records of a sequential unformatted unit, sub-records joined: place(at,
// len) gives the memory for bytes at .. at + len of the record (nullptr: the
// record does not fit; the record is then read past and too_long() returned).
template <class Place, class TooLong>
IoStatus read_record_locked(Table& t, int32_t unit, const char* R, Place&& place, TooLong&& too_long) {
  IoStatus st;
  Unit* u = unit >= 0 ? unit_of_statement(t, unit) : nullptr;
  if (!continues_reading_records(u)) {
    u = unit_for_transfer(t, unit, st);
    if (u == nullptr) return st;
    st = begin_sequential(*u, false, Form::Unformatted, R);
    if (!st.ok()) return st;
    if (u->access == Access::Stream)
      return err(IOERR_WRONG_MODE, R, unit, "record read on a stream-access unit");
  }
  // A whole record that fits the buffer, markers matching, is taken in one
  // copy (the buffer reads ahead for it when it runs past the read-ahead).
  if (const char* p = u->file.peek_ahead(4)) {
    const int32_t head = get_le32(reinterpret_cast<const unsigned char*>(p));
    const size_t len = head >= 0 ? static_cast<size_t>(head) : 0;
    const char* whole = head >= 0 ? u->file.peek_ahead(len + 8) : nullptr;
    if (whole != nullptr &&
        get_le32(reinterpret_cast<const unsigned char*>(whole) + 4 + len) == head) {
      if (std::byte* dest = place(0, len); dest != nullptr || len == 0) {
        if (len > 0) std::memcpy(dest, whole + 4, len);
        u->file.skip(len + 8);
        place(len, 0);
        return st;
      }
    }
  }
  size_t at = 0;
  bool overflow = false;
  std::vector<std::byte> discard;
  for (bool first = true;; first = false) {
    unsigned char m[4];
    const int64_t got = u->file.read(m, 4);
    if (got < 0) return os_error(R, *u);
    if (got == 0 && first) {
      u->last = Last::EndFile;
      return err(IOSTAT_END, R, unit, "end of file");
    }
    if (got != 4)
      return err(IOERR_CORRUPT_RECORD, R, unit, "record marker cut off by the end of the file");
    const int32_t head = get_le32(m);
    if (head == INT32_MIN) return err(IOERR_CORRUPT_RECORD, R, unit, "bad record marker");
    const size_t len = static_cast<size_t>(head < 0 ? -int64_t{head} : head);
    // A corrupt length must not make us allocate more than the file holds.
    // A record and its trailing marker inside the read-ahead are in the file;
    // only a longer one costs the system call for the file's size.
    const bool in_buffer = len + 4 <= u->file.buffered();
    const int64_t size = in_buffer ? 0 : u->file.size();
    if (!in_buffer && size >= 0 && static_cast<int64_t>(len) + 4 > size - u->file.tell())
      return err(IOERR_CORRUPT_RECORD, R, unit,
                 "record length " + std::to_string(len) + " exceeds the rest of the file");
    size_t have = 0;
    while (have < len) {
      // Without a known size (a pipe) the record grows as its bytes arrive.
      const size_t step = size >= 0 ? len - have : std::min<size_t>(len - have, size_t{1} << 20);
      std::byte* dest = overflow ? nullptr : place(at + have, step);
      if (dest == nullptr) {
        overflow = true;
        discard.resize(step);
        dest = discard.data();
      }
      const int64_t n = u->file.read(dest, step);
      if (n < 0) return os_error(R, *u);
      if (static_cast<size_t>(n) != step)
        return err(IOERR_CORRUPT_RECORD, R, unit, "record cut off by the end of the file");
      have += step;
    }
    at += len;
    if (u->file.read(m, 4) != 4)
      return err(IOERR_CORRUPT_RECORD, R, unit, "trailing record marker missing");
    const int32_t tail = get_le32(m);
    const int32_t expect = first ? static_cast<int32_t>(len) : -static_cast<int32_t>(len);
    if (tail != expect && !(len == 0 && tail == 0))
      return err(IOERR_CORRUPT_RECORD, R, unit,
                 "record markers do not match (" + std::to_string(head) + " and " +
                     std::to_string(tail) + ")");
    if (head >= 0) break;
  }
  if (overflow) return too_long();
  place(at, 0);  // the record's length
  return st;
}
}  // namespace

namespace {
template <class Place, class TooLong>
IoStatus read_record_with(int32_t unit, const char* R, Place&& place, TooLong&& too_long) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return read_record_locked(t, unit, R, place, too_long);
}

// The vector sized to each piece of the record as it comes.
auto into_vector(std::vector<std::byte>& bytes) {
  return [&bytes](size_t at, size_t len) {
    if (bytes.size() != at + len) bytes.resize(at + len);
    return bytes.data() + at;
  };
}
}  // namespace

IoStatus read_staged_record_from_unit(int32_t unit, StagedReads& staged, std::vector<std::byte>& bytes) {
  if (staged.take(unit, bytes)) return IoStatus::success();
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // The block's records not handed out go back to the unit it stays with.
  const int32_t was = StagedReadsAccess::unit(staged);
  if (auto it = t.units.find(was); it != t.units.end() && it->second->staged_reads == &staged)
    StagedReadsAccess::release(*it->second);
  IoStatus st = read_record_locked(t, unit, "read_binary_record", into_vector(bytes), [] { return IoStatus::success(); });
  if (!st.ok()) {
    bytes.clear();
    return st;
  }
  Unit* u = unit_of_statement(t, unit);
  if (continues_reading_records(u) && u->file.seekable() && u->staged == nullptr)
    StagedReadsAccess::fill(*u, staged, unit);
  return st;
}

IoStatus read_binary_record(int32_t unit, std::vector<std::byte>& bytes) {
  // The vector is sized to each piece as it comes (the last call, with no
  // bytes, gives the record's length), so a record as long as the one
  // before costs no clearing of memory that is overwritten at once.
  IoStatus st = read_record_with(
      unit, "read_binary_record",
      [&bytes](size_t at, size_t len) {
        if (bytes.size() != at + len) bytes.resize(at + len);
        return bytes.data() + at;
      },
      [] { return IoStatus::success(); });
  if (!st.ok()) bytes.clear();
  return st;
}

IoStatus read_binary_record_into(int32_t unit, std::span<std::byte> dest, size_t& length) {
  length = 0;
  static constexpr const char* R = "read_binary_record_into";
  size_t end = 0;
  IoStatus st = read_record_with(
      unit, R,
      [&](size_t at, size_t len) -> std::byte* {
        end = std::max(end, at + len);
        return at + len <= dest.size() ? dest.data() + at : nullptr;
      },
      [&] {
        return err(IOERR_RECORD_TOO_LONG, R, unit,
                   "record longer than the " + std::to_string(dest.size()) + " bytes expected");
      });
  if (st.ok()) length = end;
  return st;
}

// ---- direct access ----------------------------------------------------------------------
namespace {
IoStatus begin_direct(Unit& u, int64_t rec, bool writing, const char* routine) {
  if (u.access != Access::Direct)
    return err(IOERR_WRONG_MODE, routine, u.number,
               "record number on a unit without direct access");
  if (writing ? !check_write_action(u) : !check_read_action(u))
    return err(IOERR_READ_ONLY, routine, u.number,
               writing ? "unit is open for reading only" : "unit is open for writing only");
  if (rec < 1 || rec > INT64_MAX / u.recl)
    return err(IOERR_BAD_RECORD_NUMBER, routine, u.number,
               "record number " + std::to_string(rec) + " must be positive");
  return IoStatus::success();
}
}  // namespace

IoStatus write_direct_record(int32_t unit, int64_t rec, std::span<const std::byte> bytes) {
  static constexpr const char* R = "write_direct_record";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return err(IOERR_BAD_UNIT, R, unit, "unit is not open");
  IoStatus st = begin_direct(*u, rec, true, R);
  if (!st.ok()) return st;
  const auto recl = static_cast<size_t>(u->recl);
  if (bytes.size() > recl)
    return err(
        IOERR_RECORD_TOO_LONG, R, unit,
        std::to_string(bytes.size()) + " bytes exceed the record length " + std::to_string(recl));
  if (!u->file.seek((rec - 1) * u->recl) || !u->file.write(bytes.data(), bytes.size()))
    return os_error(R, *u);
  const char pad = u->form == Form::Formatted ? ' ' : '\0';
  for (size_t i = bytes.size(); i < recl; ++i)
    if (!u->file.put(pad)) return os_error(R, *u);
  u->next_record = rec + 1;
  return st;
}

IoStatus read_direct_record(int32_t unit, int64_t rec, std::vector<std::byte>& bytes) {
  static constexpr const char* R = "read_direct_record";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  bytes.clear();
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return err(IOERR_BAD_UNIT, R, unit, "unit is not open");
  IoStatus st = begin_direct(*u, rec, false, R);
  if (!st.ok()) return st;
  const int64_t size = u->file.size();
  if (size < rec * u->recl)
    return err(IOERR_BAD_RECORD_NUMBER, R, unit,
               "record " + std::to_string(rec) + " does not exist");
  bytes.resize(static_cast<size_t>(u->recl));
  if (!u->file.seek((rec - 1) * u->recl)) return os_error(R, *u);
  const int64_t n = u->file.read(bytes.data(), bytes.size());
  if (n < 0) return os_error(R, *u);
  if (n != u->recl)
    return err(IOERR_BAD_RECORD_NUMBER, R, unit,
               "record " + std::to_string(rec) + " does not exist");
  u->next_record = rec + 1;
  return st;
}

// ---- stream access ------------------------------------------------------------------------
namespace {
IoStatus begin_stream(Unit& u, std::optional<int64_t> pos, bool writing, const char* routine) {
  if (u.access != Access::Stream || u.form != Form::Unformatted)
    return err(IOERR_WRONG_MODE, routine, u.number,
               "unit is not open for unformatted stream access");
  if (writing ? !check_write_action(u) : !check_read_action(u))
    return err(IOERR_READ_ONLY, routine, u.number,
               writing ? "unit is open for reading only" : "unit is open for writing only");
  if (pos) {
    if (*pos < 1)
      return err(IOERR_BAD_RECORD_NUMBER, routine, u.number,
                 "stream position " + std::to_string(*pos) + " must be positive");
    if (!u.file.seek(*pos - 1)) return os_error(routine, u);
  }
  return IoStatus::success();
}
}  // namespace

IoStatus write_stream_bytes(int32_t unit, std::span<const std::byte> bytes,
                            std::optional<int64_t> pos) {
  static constexpr const char* R = "write_stream_bytes";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return err(IOERR_BAD_UNIT, R, unit, "unit is not open");
  IoStatus st = begin_stream(*u, pos, true, R);
  if (!st.ok()) return st;
  if (!u->file.write(bytes.data(), bytes.size())) return os_error(R, *u);
  return st;
}

IoStatus attach_staged_bytes(int32_t unit, StagedBytes& staged) {
  static constexpr const char* R = "attach_staged_bytes";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return err(IOERR_BAD_UNIT, R, unit, "unit is not open");
  IoStatus st = begin_stream(*u, std::nullopt, true, R);
  if (!st.ok()) return st;
  if (u->staged != nullptr && u->staged != &staged) {
    drain_staged(*u);
    u->staged->attached = false;
  }
  staged.bytes.clear();
  staged.attached = true;
  u->staged = &staged;
  return st;
}

IoStatus read_stream_bytes(int32_t unit, std::span<std::byte> bytes, std::optional<int64_t> pos) {
  static constexpr const char* R = "read_stream_bytes";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return err(IOERR_BAD_UNIT, R, unit, "unit is not open");
  IoStatus st = begin_stream(*u, pos, false, R);
  if (!st.ok()) return st;
  const int64_t n = u->file.read(bytes.data(), bytes.size());
  if (n < 0) return os_error(R, *u);
  if (static_cast<size_t>(n) != bytes.size()) return err(IOSTAT_END, R, unit, "end of file");
  return st;
}

namespace {
void swap_numbers(std::span<std::byte> bytes, size_t width) {
  if (width <= 1) return;
  for (size_t at = 0; at + width <= bytes.size(); at += width)
    std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + width));
}
}  // namespace

IoStatus read_stream_numbers(int32_t unit, std::span<std::byte> bytes, size_t width,
                             std::optional<int64_t> pos) {
  IoStatus st = read_stream_bytes(unit, bytes, pos);
  if (st.ok() && inquire_unit(unit).byte_order == ByteOrder::Big) swap_numbers(bytes, width);
  return st;
}

IoStatus write_stream_numbers(int32_t unit, std::span<const std::byte> bytes, size_t width,
                              std::optional<int64_t> pos) {
  if (inquire_unit(unit).byte_order == ByteOrder::Little || width <= 1)
    return write_stream_bytes(unit, bytes, pos);
  std::vector<std::byte> swapped(bytes.begin(), bytes.end());
  swap_numbers(swapped, width);
  return write_stream_bytes(unit, swapped, pos);
}

}  // namespace tavik::rt

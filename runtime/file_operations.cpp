// The file operations of the unit table: the OPEN words, OPEN, CLOSE,
// INQUIRE, the outputs held until the run completes, and positioning
// (REWIND, BACKSPACE, ENDFILE, flush).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "runtime/fatal_cleanup.hpp"
#include "runtime/text.hpp"
#include "runtime/unit_file.hpp"
#include "runtime/unit_table.hpp"

namespace tavik::rt {

using namespace unit_table;

namespace {

// Declared ahead because open_locked waits on the commit writer, whose state is defined further
// down in a reopened unnamed namespace.
void wait_for_commit_of(const std::string& name);
void wait_for_commits();

// Does the work of open_unit; the caller holds t.mutex. The option and existence checks come
// before the unit's old connection is closed, so an open refused by them leaves that connection as
// it was. A failure after that point, such as open() being denied, leaves the unit unconnected.
// Waiting for a commit with t.mutex held cannot deadlock, since the writer thread finishes its
// commits without taking that lock.
IoStatus open_locked(Table& t, int32_t unit, const OpenSpec& open_spec) {
  static constexpr const char* R = "open_unit";
  if (unit < 0)
    return IoStatus::error(IOERR_BAD_UNIT, std::string(R) + ": " + unit_text(unit) +
                                               ": unit numbers must not be negative");
  if (open_spec.access == Access::Direct && open_spec.recl <= 0)
    return err(IOERR_BAD_SPEC, R, unit, "direct access needs a record length > 0");
  if (open_spec.access == Access::Direct && open_spec.position == Position::Append)
    return err(IOERR_BAD_SPEC, R, unit, "POSITION='APPEND' is not allowed for direct access");
  if (open_spec.status == FileStatus::Scratch && open_spec.access == Access::Direct &&
      open_spec.recl <= 0)
    return err(IOERR_BAD_SPEC, R, unit, "direct access needs a record length > 0");

  const bool scratch = open_spec.status == FileStatus::Scratch;
  std::string name(trim_right(open_spec.file));
  if (!scratch && name.empty()) return err(IOERR_BAD_SPEC, R, unit, "no file name given");
  // A file whose commit is still under way is opened once it is in place.
  if (!scratch) wait_for_commit_of(name);
  // A pending output is opened as its temporary; a new output of a run that
  // holds its outputs gets one.
  std::string path = scratch ? name : resolve_name(t, name);
  // resolve_name giving back another path than the name is what marks a pending output. Reopening
  // a name during the same run therefore continues its temporary instead of making a second one,
  // and new_output stays false for it.
  const bool is_pending = !scratch && path != name;
  const bool new_output = !scratch && !is_pending && open_spec.replace_at_commit && t.hold_outputs;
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

  // Taken on the resolved path, so for a pending output both the identity and the existence checks
  // below look at the temporary. Scratch files have no name yet and count as not existing.
  struct stat st {};
  const bool exists = !scratch && ::stat(path.c_str(), &st) == 0;

  auto it = t.units.find(unit);
  if (it != t.units.end()) {
    Unit& cur = *it->second;
    // An existing file is compared by device and inode, so "a.dat" and "./a.dat" count as the same
    // file. The name decides when there is nothing to stat. Opening a unit again on its own file
    // returns success at once: position and options stay as they were.
    const bool same = !scratch && !cur.standard && !cur.scratch &&
                      (exists ? (st.st_dev == cur.dev && st.st_ino == cur.ino) : name == cur.name);
    if (same) return IoStatus::success();
  }
  if (exists) {
    // Refuses a second connection to a file that another unit holds, also when it is reached by a
    // different spelling or a hard link, as the comparison is by device and inode.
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
    // Each change of t.units in these operations is paired with forget_cached_unit under the same
    // hold of the lock. Keep the two together when adding another place that inserts or erases
    // units.
    forget_cached_unit(t);
    t.units.erase(it);
  }

  auto u = std::make_unique<Unit>();
  u->number = unit;
  u->form = open_spec.form;
  u->access = open_spec.access;
  u->action = open_spec.action;
  // A record length is kept for direct access alone; the other access modes store 0 whatever the
  // caller passed.
  u->recl = open_spec.access == Access::Direct ? open_spec.recl : 0;
  u->byte_order = open_spec.byte_order;
  u->scratch = scratch;

  int fd = -1;
  if (scratch) {
    const char* dir = std::getenv("TMPDIR");
    std::string tmpl = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    tmpl += "/tavik_scratch_XXXXXX";
    // mkstemp writes the chosen name over the X's in place, hence the writable tmpl.data().
    // Afterwards tmpl is the real path, which is then registered for the cleanup and stored as the
    // unit's name.
    fd = ::mkstemp(tmpl.data());
    if (fd < 0)
      return err(IOERR_OS, R, unit, "scratch file in '" + tmpl + "': " + std::strerror(errno));
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    (void)add_fatal_cleanup_file(tmpl);
    name = tmpl;
    path = tmpl;
    // A scratch file starts empty and has to be written before it can be read, so the requested
    // action is overridden.
    u->action = Action::ReadWrite;
  } else {
    int create = 0;
    // Chooses the creation flags. O_EXCL makes NEW hold even when the file appears between the
    // stat above and the open: the EEXIST is then reported with the same code as the earlier
    // check. UNKNOWN with ACTION='READ' creates nothing, so a missing file ends as IOERR_NO_FILE.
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
      // The temporary is made beside the final file, which keeps both on one file system so that a
      // later rename can replace the name in one step.
      fd = create_temporary_sibling(name, temp);
      if (fd >= 0) {
        // An older entry of the name is dropped before the new one is added, so the commit does
        // not handle the same name twice.
        forget_pending(t, name);
        t.pending.push_back({name, temp, "", open_spec.keep_backup});
        (void)add_fatal_cleanup_file(temp);
        path = temp;
      }
    } else {
      fd = ::open(path.c_str(), open_flags(open_spec.action) | create | O_CLOEXEC, 0666);
    }
    // Relies on errno still being that of the open just above. REPLACE is left out because it has
    // to truncate, which read-only access cannot do. The unit's action is changed to what was
    // really obtained, first trying read, then write.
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
      // Saved at once, because building the messages may call functions that change errno.
      const int e = errno;
      if (e == ENOENT) return err(IOERR_NO_FILE, R, unit, "file '" + name + "' does not exist");
      if (e == EEXIST) return err(IOERR_FILE_EXISTS, R, unit, "file '" + name + "' already exists");
      return err(IOERR_OS, R, unit, "cannot open '" + name + "': " + std::strerror(e));
    }
  }
  // The identity is read from the open descriptor and not from the earlier stat, since the file
  // may have been created only now or be a fresh temporary. Later opens and inquire_file compare
  // against these two values.
  struct stat fst {};
  ::fstat(fd, &fst);
  u->dev = fst.st_dev;
  u->ino = fst.st_ino;
  u->name = name;
  u->path = path;
  u->file.attach(fd, true);
  // Whether an injected failure applies to a file is settled here, at its open; units already
  // connected keep their setting. The suffix is matched against the final name and not the path,
  // so a held output is selected by the name the program gave.
  const WriteFailure& inj = t.injected;
  u->file.set_budgeted((inj.after_bytes >= 0 || inj.at_sync) && !scratch &&
                       name.ends_with(inj.file_suffix));
  // An empty file needs no seek, as its end is also its start.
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
  // Upper-casing and trimming make the match independent of case and surrounding blanks: " old "
  // finds "OLD". Abbreviations are not accepted, and an unknown word gives nullopt, leaving the
  // error to the caller.
  const std::string w = to_upper(trim(word));
  for (const auto& [text, value] : words)
    if (w == text) return value;
  return std::nullopt;
}

// Backspace over one formatted record ending before pos.
IoStatus backspace_text(Unit& u) {
  // Looks backwards for the line feed that ends the previous record and seeks to just behind it.
  // With "ab\ncd\n" and pos 6, the last byte is a line feed, so end becomes 5; the search in bytes
  // 0 to 4 hits offset 2 and the new position is 3, the start of "cd". At position 0 nothing
  // happens.
  int64_t pos = u.file.tell();
  if (pos == 0) return IoStatus::success();
  char c = 0;
  if (u.file.read_at(pos - 1, &c, 1) != 1) return os_error("backspace_unit", u);
  int64_t end = c == '\n' ? pos - 1 : pos;  // an unterminated last line has no LF
  int64_t start = 0;
  char chunk[4096];
  // Scans in blocks of at most 4096 bytes from end towards the start of the file, so a long record
  // needs no large buffer. When no line feed turns up, start keeps its 0 and the unit goes to the
  // beginning of the file.
  while (end > 0) {
    const int64_t from = std::max<int64_t>(0, end - static_cast<int64_t>(sizeof chunk));
    const size_t n = static_cast<size_t>(end - from);
    if (u.file.read_at(from, chunk, n) != static_cast<int64_t>(n))
      return os_error("backspace_unit", u);
    const void* hit = nullptr;
    // The index is tested before it is decremented, so the loop also visits element 0 and ends
    // without trouble although size_t cannot go below zero.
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

// Backspace over one unformatted record (all its sub-records) ending before pos.
IoStatus backspace_binary(Unit& u) {
  static constexpr const char* R = "backspace_unit";
  // Each sub-record is a 4-byte marker, its data and a 4-byte marker again. A negative leading
  // marker says that another sub-record follows, a negative trailing one that another precedes.
  // For parts of 5 and 3 bytes the file holds -5, data, 5, 3, data, -3, which is 24 bytes. From 24
  // the first pass goes to 24 - 8 - 3 = 13, the second to 13 - 8 - 5 = 0, where the trailing 5
  // ends the loop.
  int64_t pos = u.file.tell();
  for (bool first = true; pos > 0; first = false) {
    unsigned char m[4];
    if (pos < 8 || u.file.read_at(pos - 4, m, 4) != 4)
      return err(IOERR_CORRUPT_RECORD, R, u.number, "no record marker before the position");
    const int32_t tail = get_le32(m);
    // INT32_MIN has no positive counterpart in 32 bits, so no leading marker of opposite sign
    // could match it.
    if (tail == INT32_MIN) return err(IOERR_CORRUPT_RECORD, R, u.number, "bad record marker");
    const int64_t len = tail < 0 ? -int64_t{tail} : tail;
    // The 8 bytes are the two markers. A damaged length can put start before the file, which is
    // why the sign is tested before the read.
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
  // The unit is moved only after the whole chain of markers has been checked; on a corrupt record
  // it stays where it was.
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
  // The lock is held for the whole open, including a wait for a background commit, so other unit
  // operations wait as well.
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
  // Closing a unit that is not connected is a success, not an error.
  auto it = t.units.find(unit);
  if (it == t.units.end()) return IoStatus::success();
  std::string e;
  // Standard units are never deleted and keep their entry in the table. Any other unit leaves the
  // table even when its close fails, so the failure is reported once and the number is free again.
  const bool ok = close_connection(t, *it->second, delete_file && !it->second->standard, e);
  if (!it->second->standard) {
    forget_cached_unit(t);
    t.units.erase(it);
  }
  if (!ok) return err(IOERR_OS, "close_unit", unit, e.empty() ? "flush failed" : e);
  return IoStatus::success();
}

namespace {

// Ends the connection of a pending output (as close_connection, up to the
// sync) and hands over its descriptor; the pending entry goes, while the
// temporary stays registered for the fatal cleanup until it is renamed. On
// failure the new contents are removed and the previous file stays.
bool detach_pending_output(Table& t, Unit& u, DetachedOutput& d, std::string& error) {
  // The staged data has to be settled and the last partial record finished before the descriptor
  // is released, as nothing can be written through the unit afterwards. Clearing attached tells
  // the staging buffer that its unit is gone.
  if (u.staged_records != nullptr) StagedRecordsAccess::release(u);
  if (u.staged_reads != nullptr) StagedReadsAccess::release(u);
  drain_staged(u);
  if (u.staged != nullptr) u.staged->attached = false;
  u.staged = nullptr;
  const bool ok = finish_partial(u);
  d.unit = u.number;
  d.name = u.name;
  d.temp = u.path;
  // entry points into t.pending, so keep_backup is copied before the erase below invalidates it.
  const PendingOutput* entry = find_pending(t, u.name);
  d.keep_backup = entry != nullptr && entry->keep_backup;
  // Carried along in d because the Unit no longer exists by the time the sync takes place.
  d.sync_error = u.file.injected_sync_error();
  if (ok) d.fd = u.file.release();
  const size_t slash = d.name.find_last_of('/');
  // The slash is kept, so that a file directly under the root, such as "/a.dat", gives the folder
  // "/" and not an empty string.
  const std::string dir = slash == std::string::npos ? "." : d.name.substr(0, slash + 1);
  if (d.fd >= 0) {
    // The later renames go through this descriptor with base names, so they still reach the right
    // folder if the working directory changes before the writer thread gets to them.
    d.dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.dir_fd < 0) error = "folder '" + dir + "': " + std::strerror(errno);
  } else {
    error = file_error_text(u);
    if (error.empty()) error = "flush failed";
  }
  // Removed on success and on failure alike; otherwise commit_outputs would handle a name whose
  // commit is already settled here.
  std::erase_if(t.pending, [&](const PendingOutput& p) { return p.name == d.name; });
  // The folder is opened only once the descriptor was obtained, so this one test covers both
  // failures.
  if (d.dir_fd < 0) {
    if (d.fd >= 0) ::close(d.fd);
    d.fd = -1;
    (void)u.file.close();
    ::unlink(d.temp.c_str());
    forget_fatal_cleanup_file(d.temp);
    return false;
  }
  d.name_base = slash == std::string::npos ? d.name : d.name.substr(slash + 1);
  const size_t temp_slash = d.temp.find_last_of('/');
  d.temp_base = temp_slash == std::string::npos ? d.temp : d.temp.substr(temp_slash + 1);
  // The cleanup registry stores absolute paths and completes a relative one with the working
  // directory of the moment. Making the path absolute now ensures that forget_fatal_cleanup_file
  // finds the entry later, even after a change of directory.
  d.cleanup = d.temp;
  if (d.cleanup.empty() || d.cleanup[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) d.cleanup = std::string(cwd) + "/" + d.cleanup;
  }
  return true;
}

// The rest of the commit, on any thread and without the table's lock: the
// sync, the close, the renames (the previous file to ".bak" when kept) and
// the folder's sync, so that the rename itself reaches the device. A
// failure removes the new contents; the previous file stays.
IoStatus complete_detached_output(DetachedOutput& d) {
  // The sync must succeed before the rename, or a crash could leave the final name on incomplete
  // contents. An injected sync error takes the place of the fsync. The descriptor is closed in
  // each case, and the first failure is the one kept.
  std::string failure;
  if (d.sync_error != 0)
    failure = std::string("sync: ") + std::strerror(d.sync_error);
  else if (::fsync(d.fd) != 0)
    failure = std::string("sync: ") + std::strerror(errno);
  if (::close(d.fd) != 0 && failure.empty())
    failure = std::string("close: ") + std::strerror(errno);
  d.fd = -1;
  IoStatus st;
  const auto give_up = [&](const std::string& what) {
    ::unlinkat(d.dir_fd, d.temp_base.c_str(), 0);
    st = err(IOERR_OS, "commit_output", d.unit, what);
  };
  if (!failure.empty()) {
    give_up("file '" + d.name + "': " + failure);
  } else if (d.keep_backup &&
             ::renameat(d.dir_fd, d.name_base.c_str(), d.dir_fd, (d.name_base + ".bak").c_str()) !=
                 0 &&
             errno != ENOENT) {
    give_up("cannot rename '" + d.name + "' to '" + d.name + ".bak': " + std::strerror(errno));
  } else if (::renameat(d.dir_fd, d.temp_base.c_str(), d.dir_fd, d.name_base.c_str()) != 0) {
    give_up("cannot rename '" + d.temp + "' to '" + d.name + "': " + std::strerror(errno));
  } else {
    (void)::fsync(d.dir_fd);
  }
  ::close(d.dir_fd);
  d.dir_fd = -1;
  // Comes after the rename or the removal: until then a fatal end must still be able to find the
  // temporary.
  forget_fatal_cleanup_file(d.cleanup);
  return st;
}

// Ends the unit's connection for a commit: a pending output is detached
// (pending true), any other output closed as close_unit does.
IoStatus end_for_commit(int32_t unit, DetachedOutput& d, bool& pending) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  pending = false;
  auto it = t.units.find(unit);
  if (unit < 0 || it == t.units.end() || it->second->standard)
    return err(IOERR_BAD_UNIT, "commit_output", unit, "no output file is connected");
  Unit& u = *it->second;
  std::string e;
  bool ok = false;
  // The path decides and not the name, since a unit writes to a temporary exactly when its path is
  // one of the pending ones.
  if (is_pending_path(t, u.path)) {
    pending = true;
    ok = detach_pending_output(t, u, d, e);
  } else {
    ok = close_connection(t, u, false, e);
  }
  forget_cached_unit(t);
  // The unit goes even when ending it failed, so a caller cannot commit the same connection again.
  // pending is then reset, which tells the callers that d holds nothing to complete.
  t.units.erase(it);
  if (!ok) {
    pending = false;
    return err(IOERR_OS, "commit_output", unit, e.empty() ? "flush failed" : e);
  }
  return IoStatus::success();
}

// The commits handed to the writer thread. Never destroyed: a writer still
// at work while the process ends must not find its state gone (the previous
// file then stays, as after a crash, and the exit's cleanup removes the
// temporary).
struct CommitWriter {
  // Guards all the members below. A name stays in in_flight while its commit is queued and while
  // it is being written, whereas the queue loses the entry as soon as work on it starts.
  std::mutex mutex;
  std::condition_variable idle;
  std::deque<DetachedOutput> queue;
  std::vector<std::string> in_flight;  // the names of the commits not yet completed
  bool running = false;
  // Later failures are not stored while this one is waiting; finish_background_commits takes it
  // and clears it.
  IoStatus first_failure;
};
CommitWriter& commit_writer() {
  static CommitWriter* w = new CommitWriter;
  return *w;
}

// Body of the writer thread, also called directly when no thread can be started. The lock is given
// up during the slow sync and renames, so that more commits can be queued meanwhile.
void write_commits() {
  CommitWriter& w = commit_writer();
  std::unique_lock lock(w.mutex);
  while (!w.queue.empty()) {
    DetachedOutput d = std::move(w.queue.front());
    w.queue.pop_front();
    lock.unlock();
    const IoStatus st = complete_detached_output(d);
    lock.lock();
    if (!st.ok() && w.first_failure.ok()) w.first_failure = st;
    if (auto at = std::find(w.in_flight.begin(), w.in_flight.end(), d.name);
        at != w.in_flight.end())
      w.in_flight.erase(at);
  }
  // Set under the same hold of the lock that found the queue empty. A commit queued earlier is
  // therefore seen by the loop, and one queued later finds running false and starts a new writer.
  w.running = false;
  w.idle.notify_all();
}

void wait_for_commits() {
  CommitWriter& w = commit_writer();
  std::unique_lock lock(w.mutex);
  w.idle.wait(lock, [&] { return !w.running; });
}

// Waits when a commit of the name is still under way.
void wait_for_commit_of(const std::string& name) {
  CommitWriter& w = commit_writer();
  std::unique_lock lock(w.mutex);
  // Returns at once when no commit of this name is in flight, so opening "b.dat" is not held up by
  // a commit of "a.dat".
  w.idle.wait(lock, [&] {
    return !w.running ||
           std::find(w.in_flight.begin(), w.in_flight.end(), name) == w.in_flight.end();
  });
}

}  // namespace

IoStatus commit_output(int32_t unit) {
  DetachedOutput d;
  bool pending = false;
  // An output that was not pending has already been closed in place, so its status is the final
  // result.
  if (const IoStatus st = end_for_commit(unit, d, pending); !st.ok() || !pending) return st;
  return complete_detached_output(d);
}

// Success means that the contents were flushed and handed over. A failure of the sync or the
// renames is kept in first_failure and comes out through finish_background_commits.
IoStatus commit_output_in_background(int32_t unit) {
  DetachedOutput d;
  bool pending = false;
  if (const IoStatus st = end_for_commit(unit, d, pending); !st.ok() || !pending) return st;
  CommitWriter& w = commit_writer();
  std::unique_lock lock(w.mutex);
  // The name is copied first, because the move in the next statement empties d.
  w.in_flight.push_back(d.name);
  w.queue.push_back(std::move(d));
  // The running writer checks the queue under this same lock before it stops, so it will pick up
  // the new entry.
  if (w.running) return IoStatus::success();
  try {
    // Started with the lock held: the thread blocks on the mutex until this function lets go, so
    // it cannot set running to false before the next statement has set it to true.
    std::thread(write_commits).detach();
    w.running = true;
  } catch (const std::system_error&) {
    // No thread to be had: the commit completes here.
    lock.unlock();
    // write_commits takes the mutex itself, which is why it had to be released first.
    write_commits();
  }
  return IoStatus::success();
}

IoStatus finish_background_commits() {
  wait_for_commits();
  CommitWriter& w = commit_writer();
  std::lock_guard lock(w.mutex);
  IoStatus st = w.first_failure;
  w.first_failure = IoStatus::success();
  return st;
}

IoStatus close_all() {
  // A failed background commit is not part of this function's result; it stays stored for
  // finish_background_commits.
  wait_for_commits();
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
  // Text still in the C library's buffer may fail to reach a full disk or a closed pipe; flushing
  // it here lets that failure be reported.
  if (std::fflush(stdout) != 0 && first.ok())
    first = err(IOERR_OS, "close_all", 6, std::string("standard output: ") + std::strerror(errno));
  std::fflush(stderr);
  return first;
}

// ---- outputs replaced when the run completes -----------------------------------
void hold_outputs() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // From now on an open with replace_at_commit writes to a temporary and remove_at_commit only
  // takes a note. remove_temporaries ends this state, after a commit as well as after a discard.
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
  // The iterator advances by hand, since erase already returns the next element. When discarding,
  // close errors are ignored because the contents are thrown away anyway.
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
    // After a successful commit the temporaries have been renamed, so this unlink finds nothing
    // and does no harm. Entries without a temporary are removals noted by remove_at_commit.
    if (!p.temp.empty()) ::unlink(p.temp.c_str());
    forget_fatal_cleanup_file(p.temp);
  }
  t.pending.clear();
  t.hold_outputs = false;
}
}  // namespace

IoStatus commit_outputs() {
  // Works in two stages. First the background commits finish, the pending units are closed and
  // recorded errors are looked at; any failure there drops the temporaries and leaves the files
  // still pending as they were. Only then are names changed on disk.
  const IoStatus committed = finish_background_commits();
  Table& t = table();
  std::lock_guard lock(t.mutex);
  IoStatus st = close_pending_units(t, false);
  if (st.ok() && !committed.ok()) st = committed;
  for (const PendingOutput& p : t.pending) {
    if (st.ok() && !p.error.empty()) st = IoStatus::error(IOERR_OS, "commit_outputs: " + p.error);
  }
  if (!st.ok()) {
    remove_temporaries(t);
    return st;
  }
  // Names are changed one after the other, so this stage is not atomic across files. After a
  // failure the loop still goes on to the remaining entries, and replacements already made are not
  // undone.
  for (const PendingOutput& p : t.pending) {
    // An empty temp stands for a file to be removed; one that is already missing counts as done.
    if (p.temp.empty()) {
      if (::unlink(p.name.c_str()) != 0 && errno != ENOENT && st.ok())
        st = IoStatus::error(
            IOERR_OS, "commit_outputs: cannot remove '" + p.name + "': " + std::strerror(errno));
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
  // Commits already handed to the writer are completed and not taken back; the discard concerns
  // the outputs still pending.
  wait_for_commits();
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
  // A name that already has an entry keeps it, so a pending output is not turned into a removal.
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
  // Records buffered before the switch are written now, so that the file is up to date from this
  // call on and not from the next record. Units on a C stream are left alone.
  if (on && u->stream == nullptr && !u->file.flush()) return os_error("set_flush_each_record", *u);
  return IoStatus::success();
}

void inject_write_failure(const WriteFailure& failure) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.injected = failure;
  // A failure is injected either at the sync or after a number of bytes, never both: the unused
  // one is switched off with -1 or 0.
  detail::set_write_budget(failure.at_sync ? -1 : failure.after_bytes, failure.error_number);
  detail::set_sync_failure(failure.at_sync ? failure.error_number : 0);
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
  // The position is one-based as in Fortran, so at the start of the file tell() is 0 and pos is 1.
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
  // A held output is looked up at its temporary, so the program sees its own file as existing
  // before the commit has put it in place.
  const std::string n = resolve_name(t, given);
  info.exists = !n.empty() && ::stat(n.c_str(), &st) == 0;
  for (const auto& [num, u] : t.units) {
    if (u->standard) continue;
    // Without a file to stat, the name as given is compared, because a unit keeps the program's
    // name and not that of the temporary.
    const bool same = info.exists ? (u->dev == st.st_dev && u->ino == st.st_ino) : u->name == given;
    if (same) {
      info.opened = true;
      info.unit = num;
      break;
    }
  }
  return info;
}

std::string file_kind(std::string_view name) {
  // Looks at the name itself without resolve_name, so for a held output the answer is about the
  // file now on disk. An empty result means that there is none.
  const std::string n(trim_right(name));
  struct stat st {};
  if (n.empty() || ::stat(n.c_str(), &st) != 0) return "";
  return file_kind_text(st.st_mode);
}

bool file_exists(std::string_view name) {
  std::string n(trim_right(name));
  {
    // The lock covers the name lookup alone; the stat below runs without it, so a slow file system
    // does not hold up other units.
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
  // Zero or a negative value selects the built-in limit, which still fits a signed 32-bit record
  // marker.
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
  // Rewinding a unit that is not connected is a success without effect; a negative number is an
  // error.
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
  // The search for the previous record reads the file itself, so the unfinished record and the
  // buffered output have to be in it first.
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
  // Cuts the file at the current position: at 100 in a file of 250 bytes, the last 150 are lost.
  if (!u->file.truncate(u->file.tell())) return os_error(R, *u);
  // A backspace directly after this clears the mark and does not move over a record.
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
  // The data must be in the kernel before write-back can start, as sync_file_range does not see
  // the program's own buffer. flush_unit releases the lock on return, so the unit is looked up
  // again below in case it was closed in between.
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
  // Returns -1 where there is no file position. Otherwise the offset is zero-based, one less than
  // the pos that inquire_unit reports for a stream unit.
  if (u == nullptr || u->standard || u->stream != nullptr || !u->file.attached()) return -1;
  return u->file.tell();
}

}  // namespace tavik::rt

// The unit table's helpers that no transfer calls on every statement: file
// names and errors, the outputs held until the run completes, closing a
// connection and making a temporary sibling.
#include "runtime/unit_table.hpp"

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

namespace tavik::rt::unit_table {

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

}  // namespace tavik::rt::unit_table

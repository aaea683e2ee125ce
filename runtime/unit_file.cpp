/*
 * Keeps one buffer and a file offset, base_, for its first byte; the logical position is base_
 * plus what has been consumed or is waiting to be written. Switching from writing to reading
 * flushes first, and switching from reading to writing drops the read-ahead and moves base_ to the
 * logical position. Buffered output and large blocks both pass through sys_write, where the
 * injected limit applies. attach must come first, since it sizes the buffer, and a failed write
 * stays recorded until the next attach.
 */
#include "runtime/unit_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace tavik::rt::detail {

namespace {
constexpr size_t kBufferSize = size_t{1} << 16;

struct WriteBudget {
  std::atomic<int64_t> remaining{-1};  // < 0: no injection
  std::atomic<int> error_number{ENOSPC};
  std::atomic<int> sync_error{0};  // 0: syncs are not injected
};
WriteBudget& write_budget() {
  static WriteBudget b;
  return b;
}
}  // namespace

void set_write_budget(int64_t bytes, int error_number) {
  // The error number is stored before the budget, so a write that already sees the new budget also
  // finds the matching error.
  write_budget().error_number = error_number;
  write_budget().remaining = bytes;
}

void set_sync_failure(int error_number) {
  write_budget().sync_error = error_number;
}

int UnitFile::injected_sync_error() const {
  return budgeted_ ? write_budget().sync_error.load() : 0;
}

ssize_t UnitFile::sys_write(const char* data, size_t n, int64_t offset) {
  if (budgeted_) {
    WriteBudget& b = write_budget();
    int64_t left = b.remaining.load();
    if (left >= 0) {
      size_t take = 0;
      // The share is taken from the budget before the write, and worked out again if another
      // thread changed the budget meanwhile. With 100 bytes left, a 150-byte write is cut to 100
      // and the next one fails with the chosen errno.
      do {
        if (left == 0) {
          errno = b.error_number.load();
          return -1;
        }
        take = std::min<size_t>(n, static_cast<size_t>(left));
      } while (!b.remaining.compare_exchange_weak(left, left - static_cast<int64_t>(take)));
      n = take;
    }
  }
  return seekable_ ? ::pwrite(fd_, data, n, static_cast<off_t>(offset)) : ::write(fd_, data, n);
}

bool UnitFile::fail_write() {
  write_failed_ = true;
  return fail("write");
}

bool UnitFile::sync() {
  if (!flush()) return false;
  // The flush has to come first, because fsync commits only what has reached the file. Pipes and
  // terminals are done after the flush: neither the injection nor fsync applies to them.
  if (const int injected = injected_sync_error(); seekable_ && injected != 0) {
    errno = injected;
    write_failed_ = true;
    return fail("sync");
  }
  if (seekable_ && ::fsync(fd_) != 0) {
    write_failed_ = true;
    return fail("sync");
  }
  return true;
}

UnitFile::~UnitFile() {
  close();
}

void UnitFile::attach(int fd, bool owned) {
  fd_ = fd;
  owned_ = owned;
  struct stat st {};
  seekable_ = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  base_ = 0;
  if (seekable_) {
    const off_t cur = lseek(fd, 0, SEEK_CUR);
    // A regular file continues from the offset the descriptor already has; later reads and writes
    // pass their offset explicitly.
    if (cur > 0) base_ = cur;
  }
  mode_ = Mode::Idle;
  rpos_ = rend_ = wlen_ = 0;
  buf_.assign(kBufferSize, '\0');
  error_.clear();
  write_failed_ = false;
  // Cleared on each attach, so set_budgeted has to be called afterwards to take effect.
  budgeted_ = false;
}

bool UnitFile::fail(const char* what) {
  error_ = std::string(what) + ": " + std::strerror(errno);
  return false;
}

int64_t UnitFile::tell() const {
  switch (mode_) {
    case Mode::Read:
      return base_ + static_cast<int64_t>(rpos_);
    case Mode::Write:
      return base_ + static_cast<int64_t>(wlen_);
    case Mode::Idle:
      break;
  }
  return base_;
}

void UnitFile::to_idle() {
  if (mode_ == Mode::Read) {
    // Only consumed bytes count: with base_ 100, rpos_ 30 and rend_ 80 the position becomes 130
    // and 50 read-ahead bytes are dropped. Pending output is not handled here, so callers flush
    // first.
    base_ += static_cast<int64_t>(rpos_);
    rpos_ = rend_ = 0;
  }
  mode_ = Mode::Idle;
}

bool UnitFile::flush() {
  if (write_failed_) return false;
  if (mode_ != Mode::Write) return true;
  size_t done = 0;
  // One call may store fewer bytes than asked, so this repeats from done until all are out.
  while (done < wlen_) {
    const ssize_t n =
        sys_write(buf_.data() + done, wlen_ - done, base_ + static_cast<int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Keep what was not written, so the position stays consistent.
      std::memmove(buf_.data(), buf_.data() + done, wlen_ - done);
      base_ += static_cast<int64_t>(done);
      wlen_ -= done;
      return fail_write();
    }
    done += static_cast<size_t>(n);
  }
  base_ += static_cast<int64_t>(wlen_);
  wlen_ = 0;
  mode_ = Mode::Idle;
  return true;
}

bool UnitFile::write(const void* data, size_t n) {
  if (write_failed_) return false;
  if (mode_ == Mode::Read) to_idle();
  mode_ = Mode::Write;
  const char* p = static_cast<const char*>(data);
  if (wlen_ + n <= buf_.size()) {
    if (n > 0) std::memcpy(buf_.data() + wlen_, p, n);  // an empty hand-over has no data pointer
    wlen_ += n;
    return true;
  }
  if (!flush()) return false;
  mode_ = Mode::Write;
  if (n < buf_.size()) {
    std::memcpy(buf_.data(), p, n);
    wlen_ = n;
    return true;
  }
  // Large blocks go straight to the file.
  size_t done = 0;
  while (done < n) {
    const ssize_t k = sys_write(p + done, n - done, base_ + static_cast<int64_t>(done));
    if (k < 0) {
      if (errno == EINTR) continue;
      // The buffer is empty at this point, so moving base_ past the stored bytes is enough to keep
      // tell() right.
      base_ += static_cast<int64_t>(done);
      return fail_write();
    }
    done += static_cast<size_t>(k);
  }
  base_ += static_cast<int64_t>(n);
  return true;
}

char* UnitFile::reserve_after_flush(size_t n) {
  if (write_failed_ || n > buf_.size()) return nullptr;
  if (mode_ == Mode::Read) to_idle();
  if (mode_ == Mode::Write && wlen_ + n > buf_.size() && !flush()) return nullptr;
  mode_ = Mode::Write;
  char* p = buf_.data() + wlen_;
  // The n bytes count as output from now on, so the caller has to fill them before the next flush.
  wlen_ += n;
  return p;
}

const char* UnitFile::peek_after_fill(size_t n) {
  if (n > buf_.size()) return nullptr;
  if (mode_ == Mode::Write && !flush()) return nullptr;
  if (mode_ != Mode::Read) {
    to_idle();
    mode_ = Mode::Read;
  }
  // The bytes not yet handed out go to the front; the rest of the buffer
  // is filled behind them, as often as a pipe needs to bring n.
  const size_t left = rend_ - rpos_;
  // With rpos_ 65000, rend_ 65536 and n 1000, the 536 unread bytes move to the front and base_
  // grows by 65000, which leaves tell() unchanged and makes room for the 464 or more still needed.
  if (rpos_ > 0) {
    if (left > 0) std::memmove(buf_.data(), buf_.data() + rpos_, left);
    base_ += static_cast<int64_t>(rpos_);
    rpos_ = 0;
    rend_ = left;
  }
  while (rend_ < n) {
    const int64_t at = base_ + static_cast<int64_t>(rend_);
    const ssize_t k =
        seekable_ ? ::pread(fd_, buf_.data() + rend_, buf_.size() - rend_, static_cast<off_t>(at))
                  : ::read(fd_, buf_.data() + rend_, buf_.size() - rend_);
    if (k < 0) {
      if (errno == EINTR) continue;
      fail("read");
      return nullptr;
    }
    if (k == 0) return nullptr;
    rend_ += static_cast<size_t>(k);
  }
  return buf_.data();
}

bool UnitFile::fill() {
  // Called only with the buffer used up, so base_ can skip all of it. Success with rend_ still 0
  // means end of file.
  base_ += static_cast<int64_t>(rend_);
  rpos_ = rend_ = 0;
  for (;;) {
    const ssize_t n = seekable_ ? ::pread(fd_, buf_.data(), buf_.size(), static_cast<off_t>(base_))
                                : ::read(fd_, buf_.data(), buf_.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("read");
    }
    rend_ = static_cast<size_t>(n);
    return true;
  }
}

int UnitFile::read_line(std::string& line) {
  line.clear();
  if (mode_ == Mode::Write && !flush()) return -1;
  if (mode_ != Mode::Read) {
    to_idle();
    mode_ = Mode::Read;
  }
  bool any = false;
  for (;;) {
    if (rpos_ == rend_) {
      if (!fill()) return -1;
      if (rend_ == 0) return any ? 1 : 0;
    }
    const char* start = buf_.data() + rpos_;
    const size_t avail = rend_ - rpos_;
    const void* nl = std::memchr(start, '\n', avail);
    if (nl != nullptr) {
      const size_t len = static_cast<size_t>(static_cast<const char*>(nl) - start);
      line.append(start, len);
      rpos_ += len + 1;
      // Tested on the assembled line, not the buffer, because the CR may have ended the previous
      // fill. An unterminated last line keeps its CR.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return 1;
    }
    line.append(start, avail);
    rpos_ = rend_;
    any = true;
  }
}

int64_t UnitFile::read(void* data, size_t n) {
  if (mode_ == Mode::Write && !flush()) return -1;
  if (mode_ != Mode::Read) {
    to_idle();
    mode_ = Mode::Read;
  }
  char* out = static_cast<char*>(data);
  size_t got = 0;
  while (got < n) {
    if (rpos_ == rend_) {
      if (n - got >= buf_.size()) {
        // Large reads bypass the buffer.
        base_ += static_cast<int64_t>(rend_);
        rpos_ = rend_ = 0;
        const ssize_t k = seekable_ ? ::pread(fd_, out + got, n - got, static_cast<off_t>(base_))
                                    : ::read(fd_, out + got, n - got);
        if (k < 0) {
          if (errno == EINTR) continue;
          fail("read");
          return -1;
        }
        if (k == 0) break;
        // These bytes never enter the buffer, so base_ itself advances by them.
        base_ += k;
        got += static_cast<size_t>(k);
        continue;
      }
      if (!fill()) return -1;
      if (rend_ == 0) break;
    }
    const size_t take = std::min(n - got, rend_ - rpos_);
    std::memcpy(out + got, buf_.data() + rpos_, take);
    rpos_ += take;
    got += take;
  }
  return static_cast<int64_t>(got);
}

int64_t UnitFile::read_at(int64_t offset, void* data, size_t n) {
  if (!seekable_) {
    errno = ESPIPE;
    fail("read");
    return -1;
  }
  // pread sees only what is in the file, so pending output is written out first.
  if (mode_ == Mode::Write && !flush()) return -1;
  char* out = static_cast<char*>(data);
  size_t got = 0;
  while (got < n) {
    const ssize_t k =
        ::pread(fd_, out + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (k < 0) {
      if (errno == EINTR) continue;
      fail("read");
      return -1;
    }
    if (k == 0) break;
    got += static_cast<size_t>(k);
  }
  return static_cast<int64_t>(got);
}

bool UnitFile::seek(int64_t offset) {
  // A seek inside the read-ahead or to the end of pending output keeps the buffer.
  if (mode_ == Mode::Read && offset >= base_ && offset <= base_ + static_cast<int64_t>(rend_)) {
    rpos_ = static_cast<size_t>(offset - base_);
    return true;
  }
  if (mode_ == Mode::Write && offset == tell()) return true;
  if (!flush()) return false;
  if (!seekable_ && offset != tell()) {
    errno = ESPIPE;
    return fail("seek");
  }
  mode_ = Mode::Idle;
  rpos_ = rend_ = 0;
  base_ = offset;
  return true;
}

int64_t UnitFile::size() {
  struct stat st {};
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  int64_t s = st.st_size;
  // Pending bytes may overwrite existing ones or extend the file: with 1000 bytes stored and base_
  // 900, 50 waiting bytes give 1000 and 200 give 1100.
  if (mode_ == Mode::Write) s = std::max(s, base_ + static_cast<int64_t>(wlen_));
  return s;
}

bool UnitFile::truncate(int64_t length) {
  if (!flush()) return false;
  to_idle();
  if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) return fail("truncate");
  return true;
}

// Leaves the file without a descriptor and with an empty buffer, as a unit
// never opened.
void UnitFile::forget_descriptor() {
  fd_ = -1;
  buf_.clear();
  buf_.shrink_to_fit();
  mode_ = Mode::Idle;
  rpos_ = rend_ = wlen_ = 0;
  base_ = 0;
}

bool UnitFile::close() {
  if (fd_ < 0) return true;
  bool ok = flush() && !write_failed_;
  // The descriptor is closed even after a failed flush, but the text of that earlier error is
  // kept.
  if (owned_ && ::close(fd_) != 0 && ok) {
    write_failed_ = true;
    ok = fail("close");
  }
  forget_descriptor();
  return ok;
}

int UnitFile::release() {
  // owned_ plays no part here. After forget_descriptor, neither close() nor the destructor touches
  // the descriptor again.
  if (fd_ < 0 || !flush() || write_failed_) return -1;
  const int fd = fd_;
  forget_descriptor();
  return fd;
}

}  // namespace tavik::rt::detail

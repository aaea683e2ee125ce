#pragma once
// The buffered byte layer under one unit: a POSIX file descriptor with one
// buffer that serves either reading or writing at a time. Seekable files are
// accessed with pread/pwrite at an explicit offset, so the position is ours
// and switching between reading, writing and seeking costs no system call;
// pipes and terminals fall back to read/write. Records are assembled in the
// buffer, so a record costs a memcpy, not a system call.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tavik::rt::detail {

class UnitFile {
 public:
  UnitFile() = default;
  UnitFile(const UnitFile&) = delete;
  UnitFile& operator=(const UnitFile&) = delete;
  ~UnitFile();

  // Takes ownership of fd (closed by close()); seekability is probed.
  void attach(int fd, bool owned);
  bool attached() const { return fd_ >= 0; }
  bool seekable() const { return seekable_; }
  int fd() const { return fd_; }

  // Each returns false on an operating-system failure; error() has the text.
  bool write(const void* data, size_t n);
  bool put(char c) {
    if (mode_ == Mode::Write && !write_failed_ && wlen_ < buf_.size()) {
      buf_[wlen_++] = c;
      return true;
    }
    return write(&c, 1);
  }
  bool flush();
  // Bytes the buffer still takes before it must be written out.
  size_t write_room() const {
    return mode_ == Mode::Write && !write_failed_ ? buf_.size() - wlen_ : 0;
  }
  // Room for the next n bytes of output at the end of the buffer, written
  // out first when they do not fit; the caller fills all n. nullptr when n
  // exceeds the buffer or a write failed (the caller takes write()).
  char* reserve(size_t n) {
    if (mode_ == Mode::Write && !write_failed_ && wlen_ + n <= buf_.size()) {
      char* p = buf_.data() + wlen_;
      wlen_ += n;
      return p;
    }
    return reserve_after_flush(n);
  }
  // n bytes and a line feed.
  bool write_line(const char* data, size_t n) {
    if (mode_ == Mode::Write && !write_failed_ && wlen_ + n < buf_.size()) {
      std::memcpy(buf_.data() + wlen_, data, n);
      buf_[wlen_ + n] = '\n';
      wlen_ += n + 1;
      return true;
    }
    return write(data, n) && put('\n');
  }

  // One line without its terminator; a CR before the LF is dropped. Returns
  // 1 for a line (also an unterminated last one), 0 at end of file, -1 on error.
  int read_line(std::string& line);
  // Up to n bytes; fewer only at end of file. Returns the count or -1 on error.
  int64_t read(void* data, size_t n);
  // Bytes at an absolute offset, without moving the position.
  int64_t read_at(int64_t offset, void* data, size_t n);

  int64_t tell() const;
  bool seek(int64_t offset);
  // Size of the file including bytes still in the buffer; -1 if unknown.
  int64_t size();
  // Bytes already read ahead and not yet handed out: that many are known to
  // be in the file without asking the system.
  size_t buffered() const { return mode_ == Mode::Read ? rend_ - rpos_ : 0; }
  // The next n bytes when all of them are already read ahead (the position
  // stays), else nullptr; skip(n) then hands them out.
  const char* peek(size_t n) const {
    return mode_ == Mode::Read && rend_ - rpos_ >= n ? buf_.data() + rpos_ : nullptr;
  }
  void skip(size_t n) { rpos_ += n; }
  // The next n bytes in the buffer (the position stays), reading ahead as
  // far as needed when fewer are there: what is left of the read-ahead
  // moves to the front of the buffer first. nullptr when n exceeds the
  // buffer, the file ends first, or the read fails (error() then has it).
  const char* peek_ahead(size_t n) {
    if (const char* p = peek(n)) return p;
    return peek_after_fill(n);
  }
  bool truncate(int64_t length);
  bool close();
  // Writes out the buffer and hands the descriptor to the caller, who
  // syncs and closes it; the file is detached then. -1 when the write-out
  // fails (error() has it; the descriptor stays here for close()).
  int release();
  // The error number an injected failing sync gives this file; 0: none.
  int injected_sync_error() const;

  const std::string& error() const { return error_; }
  // A write (or flush) that failed makes every later write fail at once and
  // the close report it: bytes lost once are never papered over by later ones.
  bool write_failed() const { return write_failed_; }
  // Counts this file's writes against the injected full disk (see
  // WriteFailure in units.hpp).
  void set_budgeted(bool on) { budgeted_ = on; }
  // Commits the file's data to the storage device (fsync).
  bool sync();

 private:
  enum class Mode { Idle, Read, Write };
  bool fail(const char* what);
  void forget_descriptor();
  bool fail_write();
  // One write(2) or pwrite(2) at the file offset, through the injected limit.
  ssize_t sys_write(const char* data, size_t n, int64_t offset);
  bool fill();
  char* reserve_after_flush(size_t n);
  const char* peek_after_fill(size_t n);
  void to_idle();  // drops read-ahead, keeps the logical position

  int fd_ = -1;
  bool owned_ = false;
  bool seekable_ = false;
  Mode mode_ = Mode::Idle;
  std::vector<char> buf_;
  int64_t base_ = 0;  // file offset of buf_[0]
  size_t rpos_ = 0;   // Read: next byte to hand out
  size_t rend_ = 0;   // Read: end of valid bytes
  size_t wlen_ = 0;   // Write: bytes waiting to be written at base_
  std::string error_;
  bool write_failed_ = false;
  bool budgeted_ = false;
};

// The injected full disk of the tests: once `bytes` bytes have gone to
// budgeted files, a write stores what still fits and the next one fails with
// error_number (ENOSPC), as a file system that has filled up does.
// bytes < 0 turns the injection off.
void set_write_budget(int64_t bytes, int error_number);
// The injected failing device: the sync of a budgeted file fails with
// error_number (0 turns it off) while its writes pass.
void set_sync_failure(int error_number);

}  // namespace tavik::rt::detail

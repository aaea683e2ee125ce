#include "support/run/process_services.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/process.hpp"
#include "runtime/text.hpp"
#include "support/run/system_queries.hpp"

namespace tavik::support {

namespace {

constexpr size_t max_fd_name = 512;

std::string trimmed(std::string_view name) { return std::string(rt::trim_right(name)); }

bool has_swap_flag(int32_t handle) {
  return handle >= 0 && handle < static_cast<int32_t>(word_file_state.WordFileSwapFlags.size());
}

// Reads white-space separated numbers from a text file.
class NumberReader {
 public:
  explicit NumberReader(std::FILE* f) : f_(f) {}

  bool next_token(std::string& tok) {
    tok.clear();
    int c = 0;
    while ((c = std::fgetc(f_)) != EOF && std::isspace(c)) {
    }
    while (c != EOF && !std::isspace(c)) {
      tok.push_back(static_cast<char>(c));
      if (tok.size() > 100) return false;
      c = std::fgetc(f_);
    }
    return !tok.empty();
  }

  template <class T>
  bool next(T& value) {
    std::string tok;
    if (!next_token(tok)) return false;
    const char* first = tok.data();
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, tok.data() + tok.size(), value);
    return ec == std::errc() && ptr == tok.data() + tok.size();
  }

 private:
  std::FILE* f_;
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

}  // namespace

void RunCommand(const std::vector<std::string>& argv) { platform::run_program(argv); }

bool delete_file(std::string_view name) {
  const std::string n = trimmed(name);
  if (n.empty()) return false;
  return std::remove(n.c_str()) == 0 || errno == ENOENT;
}

void ConvertToBinary(const std::string& input_name, const std::string& output_name,
                     const int32_t& m) {
  File log(std::fopen("convert.log", "w"), &std::fclose);
  auto log_line = [&](const std::string& text) {
    if (log) std::fputs((text + "\n").c_str(), log.get());
  };
  File in(std::fopen(input_name.c_str(), "r"), &std::fclose);
  if (!in) {
    log_line("Could not open input file: " + input_name);
    return;
  }
  File out(std::fopen(output_name.c_str(), "wb"), &std::fclose);
  if (!out) {
    log_line("Could not open output file: " + output_name);
    return;
  }
  NumberReader reader(in.get());
  int32_t n = 0;
  int32_t k = 0;
  if (!reader.next(n) || !reader.next(k)) {
    log_line("Could not read the record count and values per point from: " + input_name);
    return;
  }
  if (n < 1) return;
  const int64_t per_record = static_cast<int64_t>(k) * m;
  if (k < 0 || m < 0 || per_record > max_convert_values) {
    log_line("Too many values per record in: " + input_name);
    return;
  }
  std::vector<float> record(static_cast<size_t>(per_record));
  for (int32_t i = 1; i <= n; ++i) {
    for (float& v : record) {
      if (!reader.next(v)) {
        log_line("Could not read record " + std::to_string(i) + " of: " + input_name);
        return;
      }
    }
    if (i == 1) {
      const int32_t header[3] = {1, n, k};
      std::fwrite(header, sizeof(int32_t), 3, out.get());
    }
    std::fwrite(record.data(), sizeof(float), record.size(), out.get());
  }
}

void OpenFd(int32_t mode, int32_t& error, int32_t& handle, int64_t& size, std::string_view name) {
  error = 0;
  handle = 0;
  size = 0;
  const std::string n = trimmed(name);
  if (n.size() > max_fd_name) {
    handle = -1;
    return;
  }
  int flags = O_CLOEXEC;
  switch (mode) {
    case fd_create_new: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case fd_open_old: flags |= O_RDWR; break;
    case fd_open_or_create: flags |= O_RDWR | O_CREAT; break;
    case fd_temporary: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case fd_read_only: flags |= O_RDONLY; break;
    default:
      error = EINVAL;
      handle = -1;
      return;
  }
  const int fd = ::open(n.c_str(), flags, 0666);
  if (fd < 0) {
    error = errno;
    handle = fd;
    return;
  }
  // A temporary file loses its name at once, so it is gone at the latest
  // when the descriptor is closed, also after a stop.
  if (mode == fd_temporary) ::unlink(n.c_str());
  struct stat st {};
  if (::fstat(fd, &st) == 0) size = st.st_size / 4;
  handle = fd;
  if (has_swap_flag(fd)) word_file_state.WordFileSwapFlags[fd] = 0;
}

void ReadWriteWords(int32_t handle, int32_t operation, int64_t offset, int64_t count, void* buffer,
                    int32_t& error, int64_t& done) {
  error = 0;
  done = 0;
  const off_t at = ::lseek(handle, static_cast<off_t>(offset) * 4, SEEK_SET);
  if (at < 0) {
    error = errno;
    done = at;
    return;
  }
  const int64_t words = std::clamp<int64_t>(count, 0, 0xFFFF000);
  const size_t bytes = static_cast<size_t>(words) * 4;
  const ssize_t moved = (operation == 1) ? ::write(handle, buffer, bytes)
                                         : ::read(handle, buffer, bytes);
  if (moved < 0) {
    error = errno;
    done = moved;
    return;
  }
  if (moved > 0 && has_swap_flag(handle) && word_file_state.WordFileSwapFlags[handle] != 0) {
    auto* b = static_cast<unsigned char*>(buffer);
    const size_t touched = (static_cast<size_t>(moved) + 3) / 4;
    for (size_t w = 0; w < touched; ++w) {
      std::swap(b[4 * w], b[4 * w + 3]);
      std::swap(b[4 * w + 1], b[4 * w + 2]);
    }
  }
  done = moved / 4;
}

void CommitFd(int32_t handle, int32_t& error, int32_t& result) {
  result = ::fsync(handle) == 0 ? 0 : -1;
  error = result == 0 ? 0 : errno;
}

void CloseFd(int32_t handle, int32_t& error, int32_t& result) {
  result = ::close(handle) == 0 ? 0 : -1;
  error = result == 0 ? 0 : errno;
}

void SetSwapFlag(int32_t handle, int32_t flag) {
  if (has_swap_flag(handle)) word_file_state.WordFileSwapFlags[handle] = flag;
}

void RenameOrRemove(std::string_view old_name, std::string_view new_name, int32_t& error,
                    int32_t& status) {
  error = 0;
  const std::string o = trimmed(old_name);
  const std::string n = trimmed(new_name);
  if (o.size() > max_fd_name || n.size() > max_fd_name) {
    status = -17;
    return;
  }
  if (::access(o.c_str(), F_OK) != 0) {
    status = (errno == ENOENT) ? 1 : 0;
    return;
  }
  if (::access(o.c_str(), W_OK) != 0) {
    error = errno;
    status = -18;
    return;
  }
  if (::access(n.c_str(), F_OK) == 0 && std::remove(n.c_str()) != 0) {
    error = errno;
    status = -16;
    return;
  }
  status = std::rename(o.c_str(), n.c_str()) == 0 ? 0 : -1;
  if (status != 0) error = errno;
}

void RenameFileChars(std::span<const int32_t> old_name, int32_t old_length,
                     std::span<const int32_t> new_name, int32_t new_length, int32_t& status) {
  if (old_length > 255 || new_length > 255) {
    status = -2;
    return;
  }
  const std::string o = from_char_words(old_name, old_length);
  const std::string n = from_char_words(new_name, new_length);
  if (::access(o.c_str(), F_OK) != 0) {
    status = (errno == ENOENT) ? 1 : 0;
    return;
  }
  if (::access(n.c_str(), F_OK) == 0) std::remove(n.c_str());
  status = std::rename(o.c_str(), n.c_str()) == 0 ? 0 : -1;
}

void ErrnoText(int32_t error_number, std::string& text) {
  const std::string message = std::strerror(error_number);
  const size_t n = std::min(message.size(), text.size());
  std::fill(text.begin(), text.end(), '\0');
  std::copy_n(message.begin(), n, text.begin());
}

}  // namespace tavik::support

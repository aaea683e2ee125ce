/*
 * Calls the operating system and the C library directly for separate jobs: starting a program,
 * deleting and renaming files, and turning a text file of numbers into raw binary. In the
 * conversion a reader cuts the input into tokens and parses them, and a single buffer carries one
 * record at a time to the output. No state is kept between calls.
 */
#include "support/run/process_services.hpp"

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

std::string trimmed(std::string_view name) {
  return std::string(rt::trim_right(name));
}

// Reads white-space separated numbers from a text file.
class NumberReader {
 public:
  // The stream is borrowed: the File that owns it must outlive the reader.
  explicit NumberReader(std::FILE* f) : f_(f) {}

  // The next number as scanf's %f takes it: after white space the longest
  // run that can continue a number, so that fixed-width fields written
  // without a blank between them (0.10000E+01-0.50000E+00) read as two. A
  // sign ends the number unless it opens it or follows the exponent letter.
  bool next_token(std::string& tok) {
    tok.clear();
    int c = 0;
    while ((c = std::fgetc(f_)) != EOF && std::isspace(c)) {
    }
    while (c != EOF && !std::isspace(c)) {
      const bool sign = c == '+' || c == '-';
      if (sign && !tok.empty() && tok.back() != 'E' && tok.back() != 'e') {
        // The sign goes back to the stream because it opens the next number: from 1.5-2.5 this
        // call gives 1.5 and the next one -2.5.
        std::ungetc(c, f_);
        break;
      }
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
    // from_chars takes a leading minus but not a plus, so a plus is stepped over first.
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, tok.data() + tok.size(), value);
    // The whole token must be used up, so 3.5 read into an integer fails instead of giving 3.
    return ec == std::errc() && ptr == tok.data() + tok.size();
  }

 private:
  std::FILE* f_;
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

}  // namespace

void RunCommand(const std::vector<std::string>& argv) {
  platform::run_program(argv);
}

bool delete_file(std::string_view name) {
  const std::string n = trimmed(name);
  if (n.empty()) return false;
  // A file that was not there counts as deleted.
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
  // The product is formed in 64 bits: k = 100000 and m = 50000 give 5000000000, which would
  // overflow 32 bits before the limit could refuse it.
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
    // The header waits until the first record has been read whole, so bad data in record 1 leaves
    // no header behind. With n = 4, k = 3 and m = 2 the finished file holds 12 + 4 * 24 = 108
    // bytes.
    if (i == 1) {
      const int32_t header[3] = {1, n, k};
      std::fwrite(header, sizeof(int32_t), 3, out.get());
    }
    std::fwrite(record.data(), sizeof(float), record.size(), out.get());
  }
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

}  // namespace tavik::support

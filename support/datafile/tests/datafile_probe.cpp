// datafile_probe: the check program of the data handling system.
//
//   datafile_probe [KEY=VALUE ...] COMMAND FILE ...
//
// KEY=VALUE pairs (LENGT, NWR, DIRTRA, LZERO, LASY, IZERO) are set with
// IDHS00 before start-up. Start-up opens 30 CD-arrays on two scratch units
// and reserves MD-file 1 (block code 1), which is then opened by name with
// an allocation account. Commands:
//   write FILE          (NEW)  input lines "P N w1 ... wN": MAWS02 at word P
//   append FILE         (OLD)  the same on an existing file
//   read FILE P N [READ] (OLD unless READ): N words from word P, one a line
//   alloc FILE [OLD]    (NEW unless OLD): "A NW" allocates (IAMS03) and
//                       prints the pointer; "F K" releases the K-th area
//                       (REMS03) and prints IERR (0, or the warning 1)
// Messages go to standard error, data to standard output. Exit 0, or 2 after
// the first error, with nothing more on standard output.

#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/units.hpp"
#include "support/datafile/accounts.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/datafile/word_transfers.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"

namespace {

using namespace tavik::support;

constexpr int32_t md_file = 1;
constexpr int32_t md_unit = 12;
constexpr int32_t error_status = 2;

int usage_error(const std::string& text) {
  std::cerr << "ERROR: datafile_probe: " << text << "\n";
  return error_status;
}

std::optional<int32_t> parse_int(std::string_view t) {
  int64_t v = 0;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || v < INT32_MIN || v > INT32_MAX)
    return std::nullopt;
  return static_cast<int32_t>(v);
}

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) break;
    const size_t end = line.find_first_of(" \t\r", at);
    out.push_back(line.substr(at, end - at));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return out;
}

// Ends the run after an error: what was written is closed in place.
int stop_after_error() {
  const int32_t code = dhs.safe.IERR;
  dhs.safe.IERR = 0;
  MACL02(0);
  std::cerr << "ERROR: datafile_probe: the data handling system stopped with IERR " << code << "\n";
  return error_status;
}

// A bad input line: what was written so far is closed in place.
int stop_after_error_with(const std::string& text) {
  MACL02(0);
  std::cerr << "ERROR: datafile_probe: " << text << "\n";
  return error_status;
}

void print(const std::string& line) {
  (void)tavik::rt::write_text_record(6, line);
}

int run(int argc, char** argv) {
  int k = 1;
  std::vector<std::pair<std::string, int32_t>> settings;
  static const std::vector<std::string> keys{"LENGT", "NWR", "DIRTRA", "LZERO", "LASY", "IZERO"};
  for (; k < argc; ++k) {
    const std::string_view a(argv[k]);
    const size_t eq = a.find('=');
    if (eq == std::string_view::npos) break;
    const std::string key(a.substr(0, eq));
    const auto value = parse_int(a.substr(eq + 1));
    bool known = false;
    for (const auto& kk : keys) known = known || kk == key;
    if (!known) return usage_error("unknown parameter " + key);
    if (!value) return usage_error("the value of " + key + " is not an integer");
    settings.emplace_back(key, *value);
  }
  if (k + 1 >= argc) return usage_error("usage: datafile_probe [KEY=VALUE ...] COMMAND FILE ...");
  const std::string command = argv[k];
  std::string file = argv[k + 1];
  const std::vector<std::string> rest(argv + k + 2, argv + argc);

  dhs.safe.IW = 0;
  int32_t in = 5, out = 0;
  UNITPR(1, in, out);
  int32_t stars = 5, star_unit = 0;
  MESSAG(0, stars, star_unit);
  for (auto& [key, value] : settings) IDHS00(key, value, 1);

  std::string status;
  int32_t P = 0, N = 0;
  if (command == "write") {
    status = "NEW";
  } else if (command == "append") {
    status = "OLD";
  } else if (command == "read") {
    if (rest.size() < 2 || rest.size() > 3) return usage_error("read FILE P N [READ]");
    const auto p = parse_int(rest[0]), n = parse_int(rest[1]);
    if (!p || !n) return usage_error("read: P and N must be integers");
    P = *p;
    N = *n;
    if (rest.size() == 3 && rest[2] != "READ")
      return usage_error("read: the fourth word may only be READ");
    status = rest.size() == 3 ? "READ" : "OLD";
  } else if (command == "alloc") {
    if (rest.size() > 1 || (rest.size() == 1 && rest[0] != "OLD"))
      return usage_error("alloc FILE [OLD]");
    status = rest.empty() ? "NEW" : "OLD";
  } else {
    return usage_error("unknown command " + command);
  }

  int32_t NSF = 0, NWR = 0;
  const int32_t MNWS[1] = {1}, MCDFU[2] = {7, 8}, MMDFU[1] = {0};
  OPEN00(30, 1, NSF, NWR, nullptr, MNWS, MCDFU, MMDFU, nullptr);
  if (dhs.safe.IERR < 0) return stop_after_error();
  MAOP02(md_file, 1, md_unit, file, status);
  if (dhs.safe.IERR < 0) return stop_after_error();

  if (command == "read") {
    std::vector<int32_t> words(static_cast<size_t>(std::max(N, 0)));
    MARS02(md_file, P, N, words.data());
    if (dhs.safe.IERR < 0) return stop_after_error();
    std::string text;
    for (int32_t w : words) text += std::to_string(w) + "\n";
    if (!text.empty()) text.pop_back();
    if (N > 0) print(text);
  } else {
    std::vector<std::pair<int32_t, int32_t>> areas;
    std::string line;
    for (int64_t number = 1; std::getline(std::cin, line); ++number) {
      const auto w = words_of(line);
      if (w.empty()) continue;
      const std::string where = "input line " + std::to_string(number) + ": ";
      if (command == "alloc") {
        if (w.size() != 2 || (w[0] != "A" && w[0] != "F"))
          return stop_after_error_with(where + "expected \"A NW\" or \"F K\"");
        const auto v = parse_int(w[1]);
        if (!v) return stop_after_error_with(where + "not an integer: " + std::string(w[1]));
        if (w[0] == "A") {
          int32_t ifile = md_file;
          const int32_t ip = IAMS03(ifile, *v);
          if (dhs.safe.IERR < 0) return stop_after_error();
          areas.emplace_back(ip, *v);
          print(std::to_string(ip));
        } else {
          if (*v < 1 || static_cast<size_t>(*v) > areas.size())
            return stop_after_error_with(where + "no area " + std::to_string(*v));
          const auto [ip, nw] = areas[static_cast<size_t>(*v - 1)];
          REMS03(md_file, ip, nw);
          if (dhs.safe.IERR < 0) return stop_after_error();
          print(std::to_string(dhs.safe.IERR));
          if (dhs.safe.IERR > 0) dhs.safe.IERR = 0;
        }
      } else {
        if (w.size() < 2) return stop_after_error_with(where + "expected \"P N w1 ... wN\"");
        const auto p = parse_int(w[0]), n = parse_int(w[1]);
        if (!p || !n || *n < 0 || static_cast<size_t>(*n) != w.size() - 2)
          return stop_after_error_with(where + "N must count the words that follow");
        std::vector<int32_t> data;
        for (size_t i = 2; i < w.size(); ++i) {
          const auto v = parse_int(w[i]);
          if (!v) return stop_after_error_with(where + "not an integer: " + std::string(w[i]));
          data.push_back(*v);
        }
        int32_t ip = *p;
        MAWS02(md_file, ip, *n, data.data());
        if (dhs.safe.IERR < 0) return stop_after_error();
      }
    }
  }
  MACL02(0);
  if (dhs.safe.IERR < 0) return stop_after_error();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = run(argc, argv);
  (void)tavik::rt::close_all();
  return status;
}

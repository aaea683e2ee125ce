#include "support/run/named_values.hpp"

#include <algorithm>
#include <cctype>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/system_queries.hpp"
#include "support/run/text_utils.hpp"

namespace tavik::support {

namespace {

NamedValues& nv() {
  return named_values;
}

constexpr size_t identifier_line_length = 70;

bool is_blank_text(std::string_view s) {
  return rt::trimmed_length(s) == 0;
}

// Blank-separated words of a text.
std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\0')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\0') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// The stored value cut or padded to the length the caller's text has (len
// characters when it is empty).
void copy_fixed(std::string_view from, std::string& to, size_t len) {
  to = rt::fixed(from, to.empty() ? len : to.size());
}

// The answer of one system query of character-per-word texts.
template <class Query>
std::string query_text(Query query, size_t room) {
  std::vector<int32_t> words(room, ' ');
  int32_t n = static_cast<int32_t>(room);
  query(std::span<int32_t>(words), n);
  return from_char_words(words, std::max(n, 0));
}

}  // namespace

void UNITPR(int32_t opt, int32_t& in, int32_t& out) {
  if (opt == 1) {
    nv().input_unit = in;
    nv().print_unit = out;
  } else if (opt == 2) {
    in = nv().input_unit;
    out = nv().print_unit;
  }
}

void NAMSTR(std::string_view opt, std::string_view key, std::string& value) {
  const std::string k = rt::fixed(key, named_key_length);
  auto it = std::find_if(nv().named.begin(), nv().named.end(),
                         [&](const auto& e) { return e.first == k; });
  if (opt == "PUT") {
    if (it != nv().named.end())
      it->second = rt::fixed(value, named_key_length);
    else if (nv().named.size() < max_named_strings)
      nv().named.emplace_back(k, rt::fixed(value, named_key_length));
  } else if (opt == "GET") {
    copy_fixed(it != nv().named.end() ? std::string_view(it->second) : std::string_view(), value,
               named_key_length);
  }
}

std::string named_string(std::string_view key) {
  std::string value;
  NAMSTR("GET", key, value);
  return std::string(rt::trim_right(value));
}

void TXTBUF(std::string_view opt, std::string_view name, std::span<std::string> text, int32_t n,
            int32_t& ngot, int32_t& ierr) {
  const std::string option = std::string(rt::trim_right(rt::to_upper(rt::fixed(opt, 10))));
  const std::string nm = rt::fixed(name, 8);
  const bool all = is_blank_text(nm);
  auto& lines = nv().text_buffers;
  ierr = 0;
  if (option == "CLEAR") {
    if (all)
      lines.clear();
    else
      std::erase_if(lines, [&](const auto& e) { return e.first == nm; });
  } else if (option == "APPEND") {
    const size_t count = std::min(text.size(), static_cast<size_t>(std::max(n, 0)));
    for (size_t i = 0; i < count; ++i) {
      if (lines.size() >= max_text_buffer_lines) {
        ierr = -1;
        break;
      }
      lines.emplace_back(nm, rt::fixed(text[i], 132));
    }
  } else if (option == "GET") {
    ngot = 0;
    for (const auto& [bname, line] : lines) {
      if (!all && bname != nm) continue;
      if (ngot >= n || static_cast<size_t>(ngot) >= text.size()) {
        ierr = -1;
        break;
      }
      copy_fixed(line, text[static_cast<size_t>(ngot)], 132);
      ++ngot;
    }
  } else if (option == "PRINT") {
    for (const auto& [bname, line] : lines) {
      if (!all && bname != nm) continue;
      const size_t l = std::max<size_t>(rt::trimmed_length(line), 1);
      std::string record(1, ' ');
      record.append(line, 0, l);
      rt::write_text_record(nv().print_unit, record);
    }
  }
}

void PRGNAM(std::string_view opt, std::string& name) {
  if (!opt.empty() && (opt[0] == 'P' || opt[0] == 'p')) {
    if (!is_blank_text(name)) nv().program_name = rt::fixed(name, 20);
  } else {
    copy_fixed(nv().program_name, name, 20);
  }
}

int32_t RUNMOD() {
  return -1;
}

void IDNGET(std::string_view opt, std::string_view ident, std::span<std::string> values,
            int32_t nmax, int32_t& ngot) {
  const size_t d = rt::trimmed_length(ident);
  const std::string id(ident.substr(0, d));
  const size_t nvals = std::min(values.size(), static_cast<size_t>(std::max(nmax, 0)));
  ngot = 0;
  for (size_t i = 0; i < nvals; ++i) values[i].clear();
  const auto& store = nv().identifier_store;

  if (opt == "GET") {
    const std::string head = id + ' ';
    for (size_t li = 0; li < store.size(); ++li) {
      const std::string line = rt::fixed(store[li], identifier_line_length);
      if (line.compare(0, head.size(), head) != 0) continue;
      std::vector<std::string> words = words_of(line);
      words.erase(words.begin());
      for (size_t c = li + 1; c < store.size() && !store[c].empty() && store[c][0] == ' '; ++c)
        for (std::string& w : words_of(store[c])) words.push_back(std::move(w));
      for (size_t i = 0; i < nvals && i < words.size(); ++i) {
        values[i] = words[i];
        ngot = static_cast<int32_t>(i + 1);
      }
      break;
    }
  } else if (opt == "GET-TAIL") {
    const std::string head = id + ':';
    for (const std::string& raw : store) {
      const std::string_view line = rt::trim_right(raw);
      if (line.substr(0, head.size()) != head || line.size() == head.size() || nvals == 0) continue;
      const std::string_view tail = line.substr(head.size());
      values[0] = tail[0] == ' ' ? std::string(rt::trim(tail))
                                 : std::string(tail.substr(0, tail.find(' ')));
      ngot = 1;
    }
  } else if (opt == "IDENTS") {
    for (const std::string& raw : store) {
      if (static_cast<size_t>(ngot) >= nvals) break;
      const std::string line = rt::fixed(raw, identifier_line_length);
      if (line.compare(0, d, id) != 0) continue;
      values[static_cast<size_t>(ngot++)] = line.substr(0, line.find(' '));
    }
  }
  for (size_t i = 0; i < nvals; ++i)
    if (is_blank_text(values[i])) values[i].assign(1, ',');
}

void WRDGET(std::string_view opt, std::string& line, int32_t n, std::string& word) {
  std::vector<std::string> words = words_of(rt::fixed(line, identifier_line_length));
  const size_t k = static_cast<size_t>(std::max(n, 0));
  if (opt == "GET") {
    word = k < words.size() ? words[k] : std::string();
  } else if (opt == "PUT") {
    while (words.size() < k) words.emplace_back(",");
    if (words.size() == k)
      words.emplace_back(rt::trim(word));
    else
      words[k] = std::string(rt::trim(word));
    std::string joined;
    for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
    line = rt::fixed(joined, identifier_line_length);
  }
}

std::string COMPNM() {
  if (!nv().computer_name) nv().computer_name = rt::fixed(query_text(QueryComputerName, 80), 80);
  return std::string(rt::trim_right(*nv().computer_name));
}

std::string PRCTYP() {
  if (!nv().processor_type) nv().processor_type = rt::fixed(query_text(QueryProcessorType, 80), 80);
  return std::string(rt::trim_right(*nv().processor_type));
}

std::string OSVERS() {
  if (!nv().os_version) nv().os_version = rt::fixed(query_text(QueryOsVersion, 80), 80);
  return std::string(rt::trim_right(*nv().os_version));
}

std::string USRNAM() {
  if (!nv().user_name) nv().user_name = rt::fixed(query_text(QueryUserName, 20), 20);
  return std::string(rt::trim_right(*nv().user_name));
}

std::string ACCNAM() {
  return std::string();
}

void ENVVAL(std::string_view name, std::string& value) {
  const size_t len = value.empty() ? 80 : value.size();
  value = std::string(len, ' ');
  const std::string_view n = rt::trim_right(name);
  const std::vector<int32_t> name_words = to_char_words(n);
  // The whole value is fetched, so that it is trimmed before it is cut.
  std::vector<int32_t> words(32768, ' ');
  int32_t room = static_cast<int32_t>(words.size());
  QueryEnvValue(name_words, static_cast<int32_t>(n.size()), words, room);
  if (room > 0) value = rt::fixed(rt::trim(from_char_words(words, room)), len);
}

int32_t LCASEU() {
  std::string v[1];
  int32_t ngot = 0;
  IDNGET("GET", "LETTER-CASE", v, 1, ngot);
  return v[0] == "UPPER" ? -1 : 0;
}

InstallationRecord GETINS() {
  if (!nv().installation) {
    InstallationRecord r;
    std::string v[1];
    int32_t ngot = 0;
    IDNGET("GET", "INSTALLATION", v, 1, ngot);
    std::string inst(rt::trim_right(v[0]));
    const std::string computer = COMPNM();
    if (inst.size() + 1 + computer.size() <= 50) inst += ' ' + computer;
    r.INSTALLATION = rt::fixed(inst, 50);
    r.PROCESSOR = rt::fixed(PRCTYP(), 50);
    r.OPSYS = rt::fixed(OSVERS(), 50);
    r.UPPER = LCASEU();
    nv().installation = r;
  }
  return *nv().installation;
}

int32_t GETMSZ(std::string_view qual) {
  std::string program(20, ' ');
  PRGNAM("GET", program);
  const std::string prog(rt::trim_right(program));
  std::vector<std::string> keys;
  if (!is_blank_text(qual)) keys.push_back("MSIZE-" + prog + "-" + std::string(rt::trim(qual)));
  keys.push_back("MSIZE-" + prog);
  keys.push_back("MSIZE");
  const std::string computer = COMPNM() + "=";
  for (const std::string& key : keys) {
    std::vector<std::string> values(30);
    int32_t ngot = 0;
    IDNGET("GET", key, values, 30, ngot);
    if (ngot == 0) continue;
    int32_t status = 0;
    int32_t plain = RDNUMI(rt::fixed(values[0], 50), status);
    if (status != 0) plain = 0;
    int32_t on_computer = 0;
    for (int32_t i = ngot; i-- > 0;) {
      const std::string& v = values[static_cast<size_t>(i)];
      if (computer.size() > 1 && v.compare(0, computer.size(), computer) == 0) {
        on_computer = RDNUMI(v.substr(computer.size()), status);
        if (status != 0) on_computer = 0;
        break;
      }
    }
    if (on_computer != 0) return on_computer;
    if (plain != 0) return plain;
  }
  return 0;
}

void USRINF(std::string& user, std::string& account, int32_t& mode) {
  user = rt::fixed(USRNAM(), 20);
  account = rt::fixed(ACCNAM(), 20);
  mode = RUNMOD();
}

void GETVRS(std::string_view module, std::string_view option, std::string& text) {
  // Fields P, S, V, I, R and D of the version record and their lengths.
  constexpr std::string_view letters = "PSVIRD";
  constexpr size_t lengths[6] = {20, 255, 20, 20, 100, 20};
  std::array<std::string, 6> fields;
  for (size_t i = 0; i < 6; ++i) fields[i] = std::string(lengths[i], ' ');
  NamedRoutine holder;
  int32_t status = 1;
  LookupNamedRoutine(module, holder, status);
  if (status == 0) {
    status = CallNamedRoutine(holder, fields);
  } else {
    status = 1;
  }
  VRSSTA(2, status);
  const char c =
      option.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(option[0])));
  const size_t k = c == ' ' ? std::string_view::npos : letters.find(c);
  const size_t len = text.empty() ? 20 : text.size();
  text = rt::fixed(k == std::string_view::npos ? std::string_view("Error in GETVRS")
                                               : std::string_view(fields[k]),
                   len);
}

void VRSSTA(int32_t opt, int32_t& status) {
  if (opt == 2)
    nv().version_status = status;
  else if (opt == 1)
    status = nv().version_status;
}

}  // namespace tavik::support

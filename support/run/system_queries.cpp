/*
 * Answers questions about the machine and process, keeps a registry of routines callable by name,
 * and supplies text operations in which an absent text differs from an empty one. Query answers go
 * out through put_char_words, one character per 32-bit word; to_char_words and from_char_words
 * convert whole texts to and from that layout. Registration runs from VERARG or AddNamedArg
 * through SetNamedEntry, and both it and lookup rely on FindNamedEntry to decide which names
 * match. Blank-padded names pass through FtoCStr first, so padding plays no part in the match.
 */
#include "support/run/system_queries.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "platform/system_info.hpp"
#include "runtime/text.hpp"

namespace tavik::support {

namespace {

// room is the capacity in words on entry and the number of characters stored on return: room 10, a
// span of 8 and an answer of 12 characters store 8 and set room to 8. A room of zero or less comes
// back unchanged. Only the first byte of each word is written; the other three keep the caller's
// contents.
void put_char_words(std::string_view answer, std::span<int32_t> text, int32_t& room) {
  if (room <= 0) return;
  const size_t avail = std::min(static_cast<size_t>(room), text.size());
  const size_t n = std::min(avail, answer.size());
  for (size_t i = 0; i < n; ++i) std::memcpy(&text[i], &answer[i], 1);
  room = static_cast<int32_t>(n);
}

// The cast matters: std::toupper is undefined for a negative char, which a non-ASCII byte can be.
char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool is_space(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

// ---- System queries -------------------------------------------------------

void QueryComputerName(std::span<int32_t> text, int32_t& room) {
  // An unknown name is answered as one blank, so room becomes 1, not 0.
  put_char_words(platform::computer_name().value_or(" "), text, room);
}

void QueryProcessorType(std::span<int32_t> text, int32_t& room) {
  put_char_words(platform::processor_text(), text, room);
}

void QueryOsVersion(std::span<int32_t> text, int32_t& room) {
  put_char_words(platform::os_text(), text, room);
}

void QueryEnvValue(std::span<const int32_t> name, int32_t name_length, std::span<int32_t> text,
                   int32_t& room) {
  if (name_length > 79 || name_length < 0) {
    room = 0;
    return;
  }
  // from_char_words also stops at the end of the span, so a name_length beyond it reads nothing
  // outside.
  auto value = platform::environment_value(from_char_words(name, name_length));
  if (!value) {
    room = 0;
    return;
  }
  put_char_words(*value, text, room);
}

void QueryUserName(std::span<int32_t> text, int32_t& room) {
  put_char_words(platform::user_name().value_or(" "), text, room);
}

void QueryNoText(std::span<int32_t>, int32_t& room) {
  room = 0;
}

void QueryProcessId(int32_t& result) {
  // Keeping the low 31 bits makes the result non-negative.
  result = static_cast<int32_t>(static_cast<uint64_t>(platform::process_id()) & 0x7FFFFFFFu);
}

CText GetCwdAlloc() {
  // The answer must fit one of the buffers of 50, 100, ..., 950 characters
  // (its terminating NUL included).
  auto cwd = platform::working_directory();
  // The longest path accepted has 949 characters.
  if (!cwd || cwd->size() + 1 > 950) return std::nullopt;
  return cwd;
}

std::vector<int32_t> to_char_words(std::string_view text) {
  std::vector<int32_t> words(text.size(), 0);
  for (size_t i = 0; i < text.size(); ++i) std::memcpy(&words[i], &text[i], 1);
  return words;
}

std::string from_char_words(std::span<const int32_t> words, int32_t count) {
  const size_t n = std::min(words.size(), static_cast<size_t>(std::max(count, 0)));
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) std::memcpy(&s[i], &words[i], 1);
  return s;
}

// ---- Registry of named routines -------------------------------------------

void add_named_routine(std::string name, int32_t case_flag, NamedRoutine routine) {
  // Appends without looking for a duplicate; since lookup takes the first match, SetNamedEntry
  // searches before it calls this.
  named_routine_registry.entries.push_back({std::move(name), case_flag, std::move(routine)});
}

const NamedRoutineEntry* FindNamedEntry(std::string_view name) {
  for (const NamedRoutineEntry& e : named_routine_registry.entries) {
    if (e.name == name) return &e;
    // The flag belongs to the stored entry, not to the request. With flag 1, case and everything
    // after character 95 are ignored, so two long names that differ only later are the same entry.
    if (e.case_flag == 1) {
      std::string_view a = std::string_view(e.name).substr(0, 95);
      std::string_view b = name.substr(0, 95);
      if (rt::to_upper(a) == rt::to_upper(b)) return &e;
    }
  }
  return nullptr;
}

NamedRoutine FindNamedRoutine(std::string_view name) {
  const NamedRoutineEntry* e = FindNamedEntry(name);
  return e ? e->routine : NamedRoutine{};
}

void LookupNamedRoutine(std::string_view name, NamedRoutine& holder, int32_t& status) {
  const std::string key = FtoCStr(name).value_or("");
  holder = FindNamedRoutine(key);
  status = holder ? 0 : 1;
}

int32_t SetNamedEntry(NamedRoutine routine, const CText& name, int32_t case_flag) {
  if (!name || name->empty()) return 1;
  for (NamedRoutineEntry& e : named_routine_registry.entries) {
    // FindNamedEntry returns a const pointer; comparing addresses reaches the same entry in
    // writable form. The replaced entry keeps its stored name.
    if (&e != FindNamedEntry(*name)) continue;
    e.routine = std::move(routine);
    e.case_flag = case_flag;
    return 0;
  }
  try {
    add_named_routine(*name, case_flag, std::move(routine));
  } catch (const std::bad_alloc&) {
    return -99;
  }
  return 0;
}

void AddNamedArg(NamedRoutine routine, std::string_view name, int32_t& status) {
  CText copy;
  try {
    copy = FtoCStr(name);
  } catch (const std::bad_alloc&) {
    status = -99;
    return;
  }
  // FtoCStr leaves one blank of an all-blank name; emptying it makes SetNamedEntry refuse the name
  // with status 1.
  if (copy && rt::trim_right(*copy).empty()) copy = std::string();
  status = SetNamedEntry(std::move(routine), copy, 1);
}

void VERARG(NamedRoutine routine) {
  std::string key = "VERSION_" + std::to_string(version_keys.count);
  key.resize(20, ' ');
  int32_t status = 0;
  AddNamedArg(std::move(routine), key, status);
  // The number advances only on success, so a failed registration leaves no gap in the keys.
  if (status == 0) ++version_keys.count;
}

int32_t CallNamedRoutine(const NamedRoutine& holder, std::array<std::string, 6>& texts) {
  if (!holder) return 1;
  holder(texts);
  return 0;
}

// ---- Text operations ------------------------------------------------------

CText StrDup(const CText& text) {
  return text;
}

// An absent operand yields the other one; the result is absent only when both are.
CText StrConcat(const CText& a, const CText& b) {
  if (!a) return b;
  if (!b) return a;
  return *a + *b;
}

void StrAppend(CText& slot, const CText& b) {
  if (!b) return;
  if (slot)
    *slot += *b;
  else
    slot = b;
}

CText StrNDup(const CText& text, int32_t n) {
  if (!text) return std::nullopt;
  return text->substr(0, static_cast<size_t>(std::max(n, 0)));
}

CText StrUpperDup(const CText& text) {
  if (!text) return std::nullopt;
  return rt::to_upper(*text);
}

void StrFree(CText& slot) {
  slot.reset();
}

int32_t StrIsEmpty(const CText& text) {
  return (!text || text->empty()) ? 1 : 0;
}

// Absent text is not blank (0) but empty text is (1), whereas StrIsEmpty gives 1 for both.
int32_t StrIsBlank(const CText& text) {
  if (!text) return 0;
  return std::all_of(text->begin(), text->end(), is_space) ? 1 : 0;
}

int32_t StrEqualNoCase(const CText& a, const CText& b) {
  if (!a || !b) return 0;
  return rt::to_upper(*a) == rt::to_upper(*b) ? 1 : 0;
}

int32_t StrEqual(const CText& a, const CText& b) {
  if (!a || !b) return 0;
  return *a == *b ? 1 : 0;
}

// Compares at most n characters, and a text that ends earlier matches only if the other ends there
// too: "INPUT" and "INP" match for n = 3 but not for n = 4.
int32_t StrPrefixNoCase(const CText& text, const CText& prefix, int32_t n) {
  if (!text || !prefix) return 0;
  for (int32_t i = 0; i < n; ++i) {
    const bool text_end = static_cast<size_t>(i) >= text->size();
    const bool prefix_end = static_cast<size_t>(i) >= prefix->size();
    if (text_end || prefix_end) return (text_end && prefix_end) ? 1 : 0;
    if (upper((*text)[i]) != upper((*prefix)[i])) return 0;
  }
  return 1;
}

std::vector<CText> NewPtrArray(int32_t n) {
  return std::vector<CText>(static_cast<size_t>(std::max(n, 0)));
}

// ---- Blank-padded <-> terminated ------------------------------------------

CText FtoCStr(std::string_view text) {
  if (text.empty()) return std::string();
  size_t n = rt::trimmed_length(text);
  return std::string(text.substr(0, std::max<size_t>(n, 1)));
}

// Keeps target's length and returns 1 when text was cut: "ABCDE" into 3 characters gives "ABC" and
// 1. Absent text leaves all blanks and returns 0.
int32_t CopyToPadded(const CText& text, std::string& target) {
  std::fill(target.begin(), target.end(), ' ');
  if (!text) return 0;
  const size_t n = std::min(text->size(), target.size());
  std::copy_n(text->begin(), n, target.begin());
  return text->size() > target.size() ? 1 : 0;
}

}  // namespace tavik::support

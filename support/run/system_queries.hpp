#pragma once
// System queries behind the run identity and file naming, the registry of
// named routines, and the small text operations of the native side of the
// support library, which works on terminated texts (std::optional<std::string>,
// nullopt standing for a missing text) while the programs hold blank-padded
// texts of fixed length.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::support {

// A terminated text; nullopt is "none".
using CText = std::optional<std::string>;

// ---- System queries -------------------------------------------------------
// The answers are character-per-word texts: one character in the first
// (lowest-addressed) byte of each 32-bit word, the other bytes untouched.
// room: on entry the words available (never more than text.size() are
// used), on return the characters written, min(room, length of the answer).
// A room of 0 or less writes nothing.

// The computer's name; one blank when the system gives none.
void QueryComputerName(std::span<int32_t> text, int32_t& room);
// The processor type (the machine text, such as x86_64).
void QueryProcessorType(std::span<int32_t> text, int32_t& room);
// The operating system and its release.
void QueryOsVersion(std::span<int32_t> text, int32_t& room);
// The value of the environment variable named by the first name_length
// words of name; room 0 (text untouched) when it is not set or the name has
// more than 79 characters.
void QueryEnvValue(std::span<const int32_t> name, int32_t name_length, std::span<int32_t> text,
                   int32_t& room);
// The user's login name; one blank when the system gives none.
void QueryUserName(std::span<int32_t> text, int32_t& room);
// Nothing: room := 0.
void QueryNoText(std::span<int32_t> text, int32_t& room);
// The process id with its top bit cleared, so never negative.
void QueryProcessId(int32_t& result);
// The current directory; none when it does not fit in 949 characters.
CText GetCwdAlloc();

// Character-per-word texts to and from ordinary texts.
std::vector<int32_t> to_char_words(std::string_view text);
std::string from_char_words(std::span<const int32_t> words, int32_t count);

// ---- Registry of named routines -------------------------------------------
// A routine takes six texts whose sizes are their lengths.
using NamedRoutine = std::function<void(std::array<std::string, 6>& texts)>;

struct NamedRoutineEntry {
  std::string name;
  int32_t case_flag = 0;  // 1: the name matches in any case
  NamedRoutine routine;
};

struct NamedRoutineRegistry {
  std::vector<NamedRoutineEntry> entries;  // searched from the first added
};
inline NamedRoutineRegistry named_routine_registry;

// Appends an entry (a program's start code does this).
void add_named_routine(std::string name, int32_t case_flag, NamedRoutine routine);
// First entry whose name equals name exactly, or, for an entry with case
// flag 1, agrees after upper-casing the first 95 characters of both.
const NamedRoutineEntry* FindNamedEntry(std::string_view name);
// The routine of FindNamedEntry; empty when none.
NamedRoutine FindNamedRoutine(std::string_view name);
// name is blank-padded. holder := the routine (empty when none);
// status 0 found, 1 not found.
void LookupNamedRoutine(std::string_view name, NamedRoutine& holder, int32_t& status);
// SetNamedEntry: a missing or empty name gives 1; an entry of that name
// (FindNamedEntry) takes the new routine and flag; otherwise a new entry is
// appended. 0 done, -99 no memory (nothing added).
int32_t SetNamedEntry(NamedRoutine routine, const CText& name, int32_t case_flag);
// AddNamedArg: registers the routine under the blank-padded name (case-blind
// entry, flag 1). status 0 done, 1 empty name, -99 no memory.
void AddNamedArg(NamedRoutine routine, std::string_view name, int32_t& status);
// The count of VERARG's keys registered in this run.
struct VersionKeys {
  int32_t count = 0;
};
inline VersionKeys version_keys;
// VERARG: registers the routine under the next key "VERSION_<n>" (n from 0,
// written in one, two or three digits in a key of 20 characters); the count
// advances when the registration succeeds.
void VERARG(NamedRoutine routine);
// Calls the routine held with the six texts. Returns 0 when it was called,
// 1 when the holder is empty; the version module keeps this status.
int32_t CallNamedRoutine(const NamedRoutine& holder, std::array<std::string, 6>& texts);

// ---- Text operations on terminated texts ----------------------------------
CText StrDup(const CText& text);
CText StrConcat(const CText& a, const CText& b);
// slot := slot followed by b (an empty slot receives a copy of b); a
// missing b changes nothing.
void StrAppend(CText& slot, const CText& b);
// The first n characters (all of a shorter text).
CText StrNDup(const CText& text, int32_t n);
CText StrUpperDup(const CText& text);
void StrFree(CText& slot);
int32_t StrIsEmpty(const CText& text);
// 1 when the text holds only white space (an empty text included).
int32_t StrIsBlank(const CText& text);
int32_t StrEqualNoCase(const CText& a, const CText& b);
int32_t StrEqual(const CText& a, const CText& b);
// 1 when the first n characters agree ignoring case; when the text ends
// within them, only if the prefix ends at the same place.
int32_t StrPrefixNoCase(const CText& text, const CText& prefix, int32_t n);
// n texts, all none; no texts for n of 0 or less.
std::vector<CText> NewPtrArray(int32_t n);

// ---- Blank-padded <-> terminated ------------------------------------------
// The padded text without trailing blanks (NUL counts as blank), keeping
// the first character even when it is blank; an empty text stays empty.
CText FtoCStr(std::string_view text);
// Fills target (its size is the length) with blanks and copies text into
// it. Returns 1 when text was longer than target (target holds its first
// characters), else 0; none leaves target blank and gives 0.
int32_t CopyToPadded(const CText& text, std::string& target);

}  // namespace tavik::support

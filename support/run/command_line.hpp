#pragma once
// The command line and the argument file: /KEY and /KEY=value words matched
// against a fixed table of known keywords by exact name or unique
// abbreviation, negation by /NO<keyword>, free keywords stored under the
// name typed, bare words as ARG1 to ARG3, and an argument file (ARGFILE)
// whose [program] and [QUARN] sections complete what the command line left
// out. The parser never stops a program: its refusals are printed as
// "Cmd.Line: " messages (while ARGINFO is above NONE) and counted.

#include <array>
#include <cstdint>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/run/system_queries.hpp"

namespace tavik::support {

// Kinds of argument values.
inline constexpr int32_t arg_kind_switch = 1;
inline constexpr int32_t arg_kind_choice = 2;
inline constexpr int32_t arg_kind_text = 3;
inline constexpr int32_t arg_kind_text4 = 4;  // free keywords too
inline constexpr int32_t arg_kind_integer = 5;
inline constexpr int32_t arg_kind_real = 6;

inline constexpr int32_t max_arguments = 100;

// One row of the known-keyword table.
struct KnownArgDef {
  std::string_view name;
  bool negation_allowed;
  int32_t kind;
  std::span<const std::string_view> choices;  // choice kind only
};

// The 34 known keywords in table order.
std::span<const KnownArgDef> known_arg_table();

struct ArgEntry {
  std::string name;  // table name, or the name typed for a free keyword
  int32_t kind = 0;
  int32_t int_value = 0;  // switch 1/0, choice index (-1 outside the list), integer
  double real_value = 0;  // real kind
  CText text;             // value as stored; none when not given or negated
};

// The process-wide argument list and parse state.
struct ParsedArgumentList {
  std::vector<ArgEntry> args;  // in order of first appearance, at most 100
  bool table_built = false;
  // The 34 table names, then "NO" + name for the keywords that allow
  // negation; known_index maps each to its table row.
  std::vector<std::string> known_names;
  std::vector<int32_t> known_index;
  int32_t ArgInfoLevel = 1;        // 0 NONE, 1 ERROR, 2 ALL (-1 outside the list)
  bool replace_mode = true;        // off only while the argument file is read
  int32_t bare_words = 0;          // bare words seen, never reset
  std::string message;             // the pending parse message
  std::ostream* out = &std::cout;  // where the parser prints (standard output)
};
inline ParsedArgumentList parsed_argument_list;

// Builds the keyword name list once. 1 when built.
int32_t InitKnownArgs();

// argv[0] is the program name, the others command texts. Stores
// EXECUTABLE, parses the texts, prints the error summary, then reads the
// argument file's sections for program_name.
int32_t ParseCmdLine(std::string_view program_name, const std::vector<std::string>& argv);
// Number of errors in the text; -1 for a missing or all-blank text.
int32_t ParseArgText(const CText& text);
// Errors found in the argument file; -1 when none is named or it cannot be
// opened.
int32_t ReadArgFile(std::string_view program_name);
// Stores a typed keyword with its value (none without "="). 0 or more when
// stored, -1 or -2 when refused.
int32_t SetKnownArg(const CText& typed, const CText& value);
// Position in the list (0 to 99), 0 when replace mode keeps an existing
// entry, -2 when the list is full.
int32_t StoreArg(std::string_view name, int32_t kind, int32_t int_value, double real_value,
                 const CText& text);
int32_t StoreIntArg(std::string_view name, int32_t int_value);
// 1 when the name or a unique abbreviation of it is stored.
int32_t HasArg(const CText& name);
// The stored text. status 0 returned, 1 not stored or without text, 2 the
// name matches more than one stored argument.
CText GetArgValue(const CText& name, int32_t& status);

// Position of typed among names: exact name or unique abbreviation; -1
// ambiguous, -2 no match.
int32_t FindArgIndex(std::span<const std::string> names, const CText& typed);
int32_t FindArgIndex(std::span<const std::string_view> names, const CText& typed);
// -1 exact (in any case), the candidate's length for an abbreviation, 0 no
// match. Each hyphen-separated part may be abbreviated; "EXIT" matches only
// exactly.
int32_t MatchArgName(const CText& candidate, const CText& typed);
// 1 and the value when the whole text is one finite number (D or d may
// mark the exponent), else 0. The text is converted as strtod converts it:
// hexadecimal values (0x1.8p1) are read, and a value too small for a
// double becomes 0 (1e-400 is 0.0). A text that starts like a number but goes on
// with something else still leaves the number read in value.
int32_t StrToReal(const CText& text, double& value);
// StrToReal of a whole number strictly between -2147483647 and 2147483647.
int32_t StrToInt(const CText& text, int32_t& value);

// ---- Lookups for the programs (names blank-padded) ------------------------

// value (its size is the field length) := the stored text, blank-padded.
// status as GetArgValue, and -4 when the text is longer than the field
// (the field then holds its first characters).
void GetKnownArg(std::string_view name, std::string& value, int32_t& status);

// The value as a single-precision real: a stored integer or real, or the
// text converted. status 0 found, 1 not given or without value, 2
// ambiguous, -1 the text is no number (value: what was read before it
// stopped, 0.0 when nothing), -3 a number beyond the single-precision
// range (value 0.0).
float LookupKnownArgReal(const CText& name, int32_t& status);
void GetKnownArgReal(std::string_view name, float& value, int32_t& status);

// The value as an integer: a stored integer, or the text converted with
// StrToInt. status 0 found, -99 not given, 1 given without value, 2
// ambiguous, -1 the text is no whole number in range (value 0).
int32_t LookupKnownArgInt(const CText& name, int32_t& status);
void GetKnownArgInt(std::string_view name, int32_t& value, int32_t& status);

}  // namespace tavik::support

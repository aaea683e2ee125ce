/*
 * Turns command-line words and argument-file lines into one process-wide argument list and answers
 * lookups on it. ParseCmdLine joins the words into one text, ParseArgText cuts out keywords and
 * values, SetKnownArg matches and converts them, and StoreArg adds or replaces the entry.
 * ReadArgFile sends its lines down the same path with replacement switched off, so it must run
 * after the command line for that to win. A parse error waits as one pending message in the shared
 * state until flush_message prints and clears it. Lookups match against the stored names, not the
 * table.
 */
#include "support/run/command_line.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "runtime/text.hpp"

namespace tavik::support {

namespace {

using namespace std::string_view_literals;

// Order matters in the choice lists: a stored int_value is the position in the list, and a negated
// choice keyword takes the first entry. HEADER and ARGINFO, the two choice rows that allow
// negation, therefore both start with NONE.
constexpr std::string_view header_choices[] = {"NONE", "SHORT"};
constexpr std::string_view status_choices[] = {"OLD", "NEW", "UNKNOWN"};
constexpr std::string_view interface_choices[] = {"LINE", "WINDOWS", "PICK", "COMMAND"};
constexpr std::string_view device_choices[] = {"3279",
                                               "APOLLO",
                                               "CDC-721",
                                               "DUMMY",
                                               "EGA",
                                               "SVGA-600x800",
                                               "SVGA-1024x768",
                                               "TDV-2200",
                                               "TPAZ-MONO",
                                               "TPAZ-COLOUR",
                                               "TX4014-15-16-54",
                                               "TX4105",
                                               "TX4107-09-13-15",
                                               "VT125",
                                               "VT240",
                                               "VT340",
                                               "VGA",
                                               "WESTWARD-3219",
                                               "WESTWARD-3220",
                                               "X-WINDOW"};
constexpr std::string_view on_off_choices[] = {"ON", "OFF"};
constexpr std::string_view plot_colour_choices[] = {"ON", "OFF", "GREYSCALE"};
constexpr std::string_view plot_format_choices[] = {"CGM-BINARY",    "HPGL-2",         "HPGL-7470",
                                                    "HPGL-7550",     "LN03-PLUS",      "POSTSCRIPT",
                                                    "QUARN-NEUTRAL", "WINDOWS-PRINTER"};
constexpr std::string_view page_size_choices[] = {"A0", "A1", "A2", "A3", "A4", "A5"};
constexpr std::string_view orientation_choices[] = {"PORTRAIT", "LANDSCAPE"};
// The positions double as ArgInfoLevel, because SetKnownArg copies the stored index there: ERROR
// (1) prints messages, ALL (2) also echoes the arguments as they are stored.
constexpr std::string_view arginfo_choices[] = {"NONE", "ERROR", "ALL"};
constexpr std::string_view formfeed_choices[] = {"ASCII", "FORTRAN"};

// The kind decides how SetKnownArg converts a value. A choice row that allows negation needs a
// non-empty list, since choices.front() is read for it.
const KnownArgDef known_args[] = {
    {"EXECUTABLE", false, arg_kind_text, {}},
    {"HEADER", true, arg_kind_choice, header_choices},
    {"PREFIX", false, arg_kind_text, {}},
    {"NAME", false, arg_kind_text, {}},
    {"STATUS", false, arg_kind_choice, status_choices},
    {"ARGFILE", true, arg_kind_text, {}},
    {"INTERFACE", false, arg_kind_choice, interface_choices},
    {"COMPANY-NAME", true, arg_kind_text4, {}},
    {"DISPLAY-DEVICE", false, arg_kind_choice, device_choices},
    {"DISPLAY-COLOUR", false, arg_kind_choice, on_off_choices},
    {"PLOT-COLOUR", false, arg_kind_choice, plot_colour_choices},
    {"PLOT-FORMAT", false, arg_kind_choice, plot_format_choices},
    {"PLOT-PAGE-SIZE", false, arg_kind_choice, page_size_choices},
    {"PLOT-ORIENTATION", false, arg_kind_choice, orientation_choices},
    {"READ-SUPERELEMENT", true, arg_kind_integer, {}},
    {"WRITE-SUPERELEMENT", true, arg_kind_integer, {}},
    {"COMMAND-FILE", true, arg_kind_text, {}},
    {"FORCED-EXIT", true, arg_kind_switch, {}},
    {"MENUFILE", true, arg_kind_text, {}},
    {"HELPFILE", true, arg_kind_text, {}},
    {"ARGINFO", true, arg_kind_choice, arginfo_choices},
    {"STRUCTURE-TYPE", false, arg_kind_text4, {}},
    {"EYEDIR-X", false, arg_kind_real, {}},
    {"EYEDIR-Y", false, arg_kind_real, {}},
    {"EYEDIR-Z", false, arg_kind_real, {}},
    {"PROGRAM", true, arg_kind_text4, {}},
    {"VERSION", true, arg_kind_text4, {}},
    {"MODE", true, arg_kind_text4, {}},
    {"PARENT-NETADDR", false, arg_kind_integer, {}},
    {"PARENT-NODE", false, arg_kind_text4, {}},
    {"NETDEBUG", true, arg_kind_switch, {}},
    {"WINDOW-SIZE", false, arg_kind_integer, {}},
    {"PRINT-FORMFEED", false, arg_kind_choice, formfeed_choices},
    {"INPUT-FILE", true, arg_kind_text, {}},
};

ParsedArgumentList& state() {
  return parsed_argument_list;
}

// Double to single precision; beyond the single range the value becomes an
// infinity, as the hardware conversion gives it.
float to_single(double v) {
  // The range test comes first because converting a double outside the float range is undefined in
  // C++. NaN fails both comparisons and is converted as it is.
  constexpr double top = std::numeric_limits<float>::max();
  if (v > top) return std::numeric_limits<float>::infinity();
  if (v < -top) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

bool is_space(char c) {
  // The cast is needed because isspace is undefined for a negative char value.
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}
char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Prints the pending message (while ARGINFO is above NONE) and clears it.
// Returns whether a message was pending.
bool flush_message() {
  ParsedArgumentList& s = state();
  // A pending message is reported even when ARGINFO suppresses the print, so ParseArgText counts
  // the same errors at every level.
  if (s.message.empty()) return false;
  if (s.ArgInfoLevel > 0 && s.out) *s.out << "Cmd.Line: " << s.message << std::flush;
  s.message.clear();
  return true;
}

// Holds one message at a time: a second call before flush_message replaces the first.
void set_message(std::string text) {
  state().message = std::move(text) + "\n";
}

// Keeps the order of args, so an index found in this copy is also the index in args.
std::vector<std::string> stored_names() {
  std::vector<std::string> names;
  names.reserve(state().args.size());
  for (const ArgEntry& a : state().args) names.push_back(a.name);
  return names;
}

// Resolves a typed name to one index. One exact match beats any number of abbreviations; two exact
// matches, or several abbreviations without an exact one, are ambiguous. Among the devices, VT
// fits VT125, VT240 and VT340 and gives -1, while VT1 gives 13, the position of VT125.
template <class Names>
int32_t find_index(const Names& names, const CText& typed) {
  if (!typed || names.empty()) return -2;
  int32_t matches = 0;
  int32_t found = -2;
  bool exact = false;
  for (size_t i = 0; i < names.size(); ++i) {
    const int32_t m = MatchArgName(std::string(names[i]), typed);
    if (m == 0) continue;
    ++matches;
    if (m == -1) {
      if (exact) return -1;
      exact = true;
      found = static_cast<int32_t>(i);
    } else if (!exact) {
      // An abbreviation sets the result only while no exact match is known, otherwise a longer
      // name later in the list would displace it.
      found = static_cast<int32_t>(i);
    }
  }
  // Without a match, found still has its starting value -2.
  if (exact || matches <= 1) return found;
  return -1;
}

// A token of the command text: [begin, end) of a view that runs until one of
// the stop characters or the end.
size_t token_end(std::string_view text, size_t pos, bool stop_at_equals) {
  while (pos < text.size()) {
    const char c = text[pos];
    // A slash ends a token even with no blank before it, so /HEADER=SHORT/FORCED-EXIT is two
    // keywords. Value scans do not stop at an equals sign, so a value such as a=b stays whole.
    if (is_space(c) || c == '/' || (stop_at_equals && c == '=')) break;
    ++pos;
  }
  return pos;
}

size_t skip_space(std::string_view text, size_t pos) {
  while (pos < text.size() && is_space(text[pos])) ++pos;
  return pos;
}

}  // namespace

std::span<const KnownArgDef> known_arg_table() {
  return known_args;
}

int32_t InitKnownArgs() {
  ParsedArgumentList& s = state();
  if (s.table_built) return 1;
  s.known_names.clear();
  s.known_index.clear();
  const int32_t rows = static_cast<int32_t>(std::size(known_args));
  for (int32_t i = 0; i < rows; ++i) {
    s.known_names.emplace_back(known_args[i].name);
    s.known_index.push_back(i);
  }
  // The negated names must follow all the plain ones, because SetKnownArg takes an index at or
  // past the table size as negated. NOHEADER lands at 34 and maps back to row 1, NOARGFILE at 35
  // and maps to row 5.
  for (int32_t i = 0; i < rows; ++i) {
    if (!known_args[i].negation_allowed) continue;
    s.known_names.push_back("NO" + std::string(known_args[i].name));
    s.known_index.push_back(i);
  }
  s.table_built = true;
  return 1;
}

// Walks both strings in step. Where the characters differ and the typed text is at a hyphen, the
// candidate moves past its own next hyphen, which lets each part be shortened. For P-C against
// PLOT-COLOUR, P matches, the typed hyphen skips LOT-, C matches, and the result is 11.
int32_t MatchArgName(const CText& candidate, const CText& typed) {
  if (!candidate || !typed || typed->empty()) return 0;
  const std::string& c = *candidate;
  const std::string& t = *typed;
  const bool candidate_has_blank = c.find(' ') != std::string::npos;
  size_t ic = 0;
  size_t it = 0;
  while (ic < c.size() && it < t.size()) {
    if (upper(c[ic]) == upper(t[it])) {
      ++ic;
      ++it;
    } else if (t[it] == '-' && it > 0 && !candidate_has_blank) {
      const size_t next = c.find('-', ic);
      // With no hyphen left in the candidate, the loop ends with typed text unread, and the test
      // after it returns 0.
      if (next == std::string::npos) break;
      ic = next + 1;
      ++it;
    } else {
      return 0;
    }
  }
  if (it < t.size()) return 0;
  // Skipping part of a word makes the candidate longer than the typed text, so equal lengths with
  // both read to the end mean that every character matched.
  if (c.size() == t.size() && ic == c.size()) return -1;
  if (rt::to_upper(c) == "EXIT") return 0;
  return static_cast<int32_t>(c.size());
}

int32_t FindArgIndex(std::span<const std::string> names, const CText& typed) {
  return find_index(names, typed);
}

int32_t FindArgIndex(std::span<const std::string_view> names, const CText& typed) {
  return find_index(names, typed);
}

int32_t StrToReal(const CText& text, double& value) {
  if (!text || text->empty()) return 0;
  // Refuses leading blanks and words such as inf or nan, which strtod would take. A signed +inf
  // gets through here and is refused by the range test at the end.
  if (std::string_view("0123456789.+-").find((*text)[0]) == std::string_view::npos) return 0;
  std::string t = *text;
  // D or d marks a decimal exponent; in a hexadecimal value it is a digit.
  const size_t digits = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  const bool hexadecimal =
      t.size() > digits + 1 && t[digits] == '0' && (t[digits + 1] == 'x' || t[digits + 1] == 'X');
  // strtod does not know D exponents: 1.5D3 becomes 1.5e3 and gives 1500. In 0x1D the D has to
  // stay a digit, giving 29.
  if (!hexadecimal)
    for (char& c : t)
      if (c == 'D' || c == 'd') c = 'e';
  // The standard conversion: a value too small for a double is 0 (or a
  // subnormal), one too large is refused below.
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str()) return 0;
  // Set before the trailing text is checked, because LookupKnownArgReal hands back the number read
  // so far: 12abc leaves 12 here and returns 0.
  value = v;
  // Runs to the size of the string, not to a terminating null, so trailing white space is accepted
  // and an embedded null is refused.
  for (const char* p = end; p < t.data() + t.size(); ++p) {
    if (!is_space(*p)) return 0;
  }
  constexpr double largest = std::numeric_limits<double>::max();
  // Written as a negated test so that NaN fails too. Both limits are excluded, so the largest
  // double itself is refused.
  if (!(v > -largest && v < largest)) return 0;
  return 1;
}

int32_t StrToInt(const CText& text, int32_t& value) {
  double v = 0;
  if (!StrToReal(text, v)) return 0;
  // Whole numbers in any real notation pass: 3.0 gives 3 and 1D3 gives 1000, while 2.5 is refused.
  // The range test must come before the cast, which is undefined for a double outside int32_t. On
  // refusal the caller's value is left alone.
  if (v != std::ceil(v) || !(v > -2147483647.0 && v < 2147483647.0)) return 0;
  value = static_cast<int32_t>(v);
  return 1;
}

// Finds an entry by its full name, not by an abbreviation, so a name is stored once. A replaced
// entry keeps its position and the spelling first stored.
int32_t StoreArg(std::string_view name, int32_t kind, int32_t int_value, double real_value,
                 const CText& text) {
  ParsedArgumentList& s = state();
  ArgEntry* entry = nullptr;
  int32_t pos = -1;
  for (size_t i = 0; i < s.args.size(); ++i) {
    if (rt::equal_nocase(s.args[i].name, name)) {
      entry = &s.args[i];
      pos = static_cast<int32_t>(i);
      break;
    }
  }
  if (!entry) {
    // The limit applies only to new names; an existing one can still be replaced when the list is
    // full.
    if (s.args.size() >= static_cast<size_t>(max_arguments)) {
      set_message("Too many command line arguments. Max " + std::to_string(max_arguments) +
                  " allowed.");
      return -2;
    }
    s.args.emplace_back();
    s.args.back().name = std::string(name);
    entry = &s.args.back();
    pos = static_cast<int32_t>(s.args.size() - 1);
  } else if (!s.replace_mode) {
    // While the argument file is read, the entry already there wins, whether it came from the
    // command line or from an earlier line of the file.
    return 0;
  }
  entry->kind = kind;
  entry->int_value = int_value;
  entry->real_value = real_value;
  entry->text = text;
  if (s.ArgInfoLevel > 1 && s.out) {
    *s.out << "     /" << name << " = " << (text ? *text : "(Not specified)") << "\n" << std::flush;
  }
  return pos;
}

int32_t StoreIntArg(std::string_view name, int32_t int_value) {
  return StoreArg(name, arg_kind_integer, int_value, 0.0, std::nullopt);
}

// Stores a known keyword under its full table name, however it was typed: /HEAD=SH becomes HEADER
// with index 1 and text SHORT.
int32_t SetKnownArg(const CText& typed, const CText& value) {
  if (!InitKnownArgs()) return -99;
  if (!typed) return 0;
  ParsedArgumentList& s = state();
  const int32_t found = FindArgIndex(std::span<const std::string>(s.known_names), typed);
  if (found == -1) {
    set_message("Ambiguous match: /" + *typed + " has been ignored.");
    return -1;
  }
  // Only -2 gets here: an unknown keyword is kept as text under the name typed. The ARG1 to ARG3
  // names of bare words take this way, as no table name matches them.
  if (found < 0) return StoreArg(*typed, arg_kind_text4, 0, 0.0, value);

  const KnownArgDef& def = known_args[s.known_index[found]];
  const bool negated = static_cast<size_t>(found) >= std::size(known_args);
  const std::string name(def.name);
  int32_t ival = 0;
  double rval = 0.0;
  CText text;
  switch (def.kind) {
    case arg_kind_switch:
      ival = negated ? 0 : 1;
      text = negated ? "OFF" : "ON";
      break;
    case arg_kind_choice:
      if (negated) {
        // ival stays 0, which is the index of this first choice.
        text = std::string(def.choices.front());
        break;
      }
      if (!value) {
        set_message("/" + name + " must have a value.");
        return -1;
      }
      {
        const int32_t c = FindArgIndex(def.choices, value);
        if (c == -1) return -1;  // ambiguous choice: dropped without a message
        // A value outside the list is no error here: it is stored as typed, with index -1 to mark
        // it.
        if (c < 0) {
          ival = -1;
          text = value;
        } else {
          ival = c;
          text = std::string(def.choices[c]);
        }
      }
      break;
    case arg_kind_integer:
      // A negated integer is stored as 0 without text, so LookupKnownArgInt returns 0 with status
      // 0 while GetArgValue reports status 1.
      if (negated) break;
      // A missing value fails here too, since StrToReal refuses an absent text; the two message
      // forms tell the cases apart.
      if (!StrToInt(value, ival)) {
        set_message(value ? "/" + name + "(=" + *value + ") must have an integer value."
                          : "/" + name + " must have an integer value.");
        return -1;
      }
      text = value;
      break;
    case arg_kind_real:
      if (negated) break;
      if (!StrToReal(value, rval)) {
        set_message(value ? "/" + name + "(=" + *value + ") must have a numerical value."
                          : "/" + name + " must have a numerical value.");
        return -1;
      }
      text = value;
      break;
    default:  // text kinds
      if (!negated) text = value;
      break;
  }
  const int32_t pos = StoreArg(name, def.kind, ival, rval, text);
  if (pos < 0) return pos;
  // The level is taken from the stored entry, not from ival. While the argument file is read,
  // StoreArg may have kept an ARGINFO from the command line, and that one must stay in force.
  if (name == "ARGINFO") {
    for (const ArgEntry& a : s.args) {
      if (a.name == "ARGINFO") s.ArgInfoLevel = a.int_value;
    }
  }
  return 0;
}

int32_t ParseArgText(const CText& text) {
  if (!text || StrIsBlank(text)) return -1;
  state().message.clear();
  const std::string_view t = *text;
  int32_t errors = 0;
  size_t pos = 0;
  // Each pass handles one token and moves pos forward by at least one character, which is what
  // ends the loop.
  while (true) {
    pos = skip_space(t, pos);
    if (pos >= t.size()) return errors;
    const CText rest = std::string(t.substr(pos));
    if (StrPrefixNoCase(rest, "-L", 2)) {
      // The longer spelling is tested first, so -LINE is not taken as -L with INE behind it. -LIST
      // gets length 2 and is refused because a letter follows.
      const size_t len = StrPrefixNoCase(rest, "-LINE", 5) ? 5 : 2;
      const size_t after = pos + len;
      if (after >= t.size() || is_space(t[after])) {
        SetKnownArg("INTERFACE", "LINE");
      } else {
        set_message(std::string(t.substr(pos, len)) + " must stand by itself.");
      }
      pos = after;
      while (pos < t.size() && !is_space(t[pos])) ++pos;
    } else if (t[pos] == '/') {
      const size_t key_begin = pos + 1;
      const size_t key_end = token_end(t, key_begin, true);
      if (key_end == key_begin) {
        set_message("Missing command line argument after / ");
        pos = key_begin;
      } else {
        const std::string key(t.substr(key_begin, key_end - key_begin));
        // Blanks may surround the equals sign: /HEADER = SHORT reads like /HEADER=SHORT. If no
        // equals sign follows, pos already stands at the next token.
        pos = skip_space(t, key_end);
        CText value;
        if (pos < t.size() && t[pos] == '=') {
          pos = skip_space(t, pos + 1);
          // An equals sign with nothing after it, or with a slash next, ends the scan of the whole
          // text. The rest is not read, and the result carries one more error without a message.
          if (pos >= t.size() || t[pos] == '/') return errors + 1;
          const char q = t[pos];
          if (q == '\'' || q == '"') {
            // Quotes let a value hold blanks and slashes, as a path such as '/data/run 1' needs.
            // It runs to the next quote of the same sort, or to the end of the text if there is
            // none.
            const size_t close = t.find(q, pos + 1);
            const size_t stop = (close == std::string_view::npos) ? t.size() : close;
            value = std::string(t.substr(pos + 1, stop - pos - 1));
            pos = (close == std::string_view::npos) ? t.size() : close + 1;
          } else {
            const size_t end = token_end(t, pos, false);
            value = std::string(t.substr(pos, end - pos));
            pos = end;
          }
        }
        SetKnownArg(key, value);
      }
    } else {
      const size_t end = token_end(t, pos, false);
      const std::string word(t.substr(pos, end - pos));
      pos = end;
      ParsedArgumentList& s = state();
      ++s.bare_words;
      // Later bare words are counted but not stored. The count carries over between texts, so bare
      // words in the argument file continue the numbering of the command line.
      if (s.bare_words <= 3) SetKnownArg("ARG" + std::to_string(s.bare_words), word);
    }
    // Flushing after each token keeps the messages in token order and adds at most one error per
    // token.
    if (flush_message()) ++errors;
  }
}

int32_t ReadArgFile(std::string_view program_name) {
  ParsedArgumentList& s = state();
  if (s.args.empty()) return -1;
  if (!InitKnownArgs()) return -99;
  const std::vector<std::string> names = stored_names();
  const int32_t i = FindArgIndex(std::span<const std::string>(names), "ARGFILE");
  // An ARGFILE entry stored by /NOARGFILE has no text, so no file is read for it.
  if (i < 0 || !s.args[i].text) return -1;
  const std::string file_name = *s.args[i].text;

  // The unique_ptr closes the file on every way out and does not call fclose for a null pointer.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(file_name.c_str(), "r"),
                                                       &std::fclose);
  if (!file) {
    if (s.ArgInfoLevel > 1 && s.out) *s.out << "Arg. file :  " << file_name << " not found\n";
    return -1;
  }
  if (s.ArgInfoLevel > 1 && s.out) *s.out << "Reading arg. file:  " << file_name << " \n";

  // Stays off for the whole read so that command-line values are kept. A return placed between
  // here and the line that switches it on again would leave StoreArg refusing replacements
  // afterwards.
  s.replace_mode = false;
  bool reading = false;
  int32_t total = 0;
  char buf[256];
  while (std::fgets(buf, sizeof buf, file.get())) {
    std::string_view line(buf);
    size_t p = skip_space(line, 0);
    line.remove_prefix(p);
    if (!line.empty() && line.front() == '[') {
      std::string_view name = line.substr(1);
      name = name.substr(0, name.find_first_of("]\r\n"));
      // A section header switches reading on or off until the next header; lines before the first
      // header are skipped. The QUARN section is read whatever program_name is.
      reading = rt::equal_nocase(name, program_name) || rt::equal_nocase(name, "QUARN");
      continue;
    }
    // A blank line is empty by now, because skip_space also took its newline.
    if (!reading || line.empty()) continue;
    std::string text(line);
    // The leading slash is optional in the file: HEADER=SHORT and /HEADER=SHORT read alike.
    if (text.front() != '/') text.insert(text.begin(), '/');
    const int32_t n = ParseArgText(text);
    if (n == 0) continue;
    if (n > 0) total += n;
    std::string shown(line);
    if (shown.back() != '\n') shown += '\n';
    // Adds the line itself after any messages ParseArgText has printed for its tokens. It is set
    // directly because shown ends in its own newline, which set_message would double.
    s.message = "Cannot interpret: " + shown;
    flush_message();
  }
  s.replace_mode = true;
  return total;
}

int32_t ParseCmdLine(std::string_view program_name, const std::vector<std::string>& argv) {
  if (argv.empty()) return -99;
  if (SetKnownArg("EXECUTABLE", argv[0]) == -99) return -99;
  // Joining with blanks lets one setting spread over several words, such as /HEADER, = and SHORT.
  // A word with a blank inside is split again unless quote characters are part of it.
  std::string text = " ";
  for (size_t i = 1; i < argv.size(); ++i) text += argv[i] + " ";
  // With nothing after the program name the text is blank and the result is -1, so no summary is
  // printed.
  const int32_t n = ParseArgText(text);
  if (n >= 2) {
    set_message(std::to_string(n) + " errors in parsing of command line arguments.");
  } else if (n == 1) {
    set_message("1 error in parsing of command line arguments.");
  }
  flush_message();
  // The result is not used: errors in the argument file show up as messages, and the return value
  // stays 0.
  ReadArgFile(program_name);
  return 0;
}

int32_t HasArg(const CText& name) {
  if (!InitKnownArgs()) return -99;
  if (!name || state().args.empty()) return 0;
  const std::vector<std::string> names = stored_names();
  // An ambiguous name gives 0 as well. A negated keyword counts as stored: after /NOHEADER, HEADER
  // gives 1.
  return FindArgIndex(std::span<const std::string>(names), name) >= 0 ? 1 : 0;
}

CText GetArgValue(const CText& name, int32_t& status) {
  status = 1;
  if (!InitKnownArgs()) {
    status = -99;
    return std::nullopt;
  }
  if (!name || state().args.empty()) return std::nullopt;
  const std::vector<std::string> names = stored_names();
  const int32_t i = FindArgIndex(std::span<const std::string>(names), name);
  if (i == -1) {
    status = 2;
    return std::nullopt;
  }
  if (i < 0 || !state().args[i].text) return std::nullopt;
  status = 0;
  return state().args[i].text;
}

void GetKnownArg(std::string_view name, std::string& value, int32_t& status) {
  const CText key = FtoCStr(name);
  const CText text = GetArgValue(key, status);
  if (CopyToPadded(text, value) == 1) status = -4;
}

namespace {

// The stored argument that a lookup by name finds, or the status that
// tells why there is none.
const ArgEntry* lookup_entry(const CText& name, int32_t& status) {
  ParsedArgumentList& s = state();
  if (!name || s.args.empty()) {
    status = 1;
    return nullptr;
  }
  if (!InitKnownArgs()) {
    status = -99;
    return nullptr;
  }
  const std::vector<std::string> names = stored_names();
  const int32_t i = FindArgIndex(std::span<const std::string>(names), name);
  if (i == -1) {
    status = 2;
    return nullptr;
  }
  if (i < 0) {
    status = 1;
    return nullptr;
  }
  // Points into args, so it must not be kept across a call that can add an entry and move the
  // vector's storage.
  return &s.args[i];
}

}  // namespace

float LookupKnownArgReal(const CText& name, int32_t& status) {
  const ArgEntry* a = lookup_entry(name, status);
  if (!a) return 0.0f;
  // Large integers may be rounded: 16777217 comes back as 16777216.
  if (a->kind == arg_kind_integer) {
    status = 0;
    return static_cast<float>(a->int_value);
  }
  double v = a->real_value;
  // Entries of the other kinds are converted at lookup: a free keyword /SCALE=2.5 is stored as
  // text and becomes 2.5 here.
  if (a->kind != arg_kind_real) {
    if (!a->text) {
      status = 1;
      return 0.0f;
    }
    v = 0.0;
    if (!StrToReal(a->text, v)) {
      status = -1;
      // The number read may be beyond the single range, as with 1e39abc, so it goes through
      // to_single and becomes an infinity.
      return to_single(v);
    }
  }
  // A number that single precision cannot hold would become an infinity.
  if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
    status = -3;
    return 0.0f;
  }
  status = 0;
  return static_cast<float>(v);
}

void GetKnownArgReal(std::string_view name, float& value, int32_t& status) {
  value = LookupKnownArgReal(FtoCStr(name), status);
}

int32_t LookupKnownArgInt(const CText& name, int32_t& status) {
  const ArgEntry* a = lookup_entry(name, status);
  if (!a) {
    if (status == 1) status = -99;  // a keyword that was not given
    return 0;
  }
  if (a->kind == arg_kind_integer) {
    status = 0;
    return a->int_value;
  }
  if (!a->text) {
    status = 1;
    return 0;
  }
  // Real entries take this way too, through their text: /EYEDIR-X=2.0 gives 2, while 2.5 gives
  // status -1.
  int32_t v = 0;
  status = StrToInt(a->text, v) ? 0 : -1;
  return status == 0 ? v : 0;
}

void GetKnownArgInt(std::string_view name, int32_t& value, int32_t& status) {
  value = LookupKnownArgInt(FtoCStr(name), status);
}

}  // namespace tavik::support

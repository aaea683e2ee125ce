// Parsing of formats and the process-wide cache of parsed formats.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "runtime/format_program.hpp"

namespace tavik::rt {
namespace {

// Turns format text into a flat list of nodes and keeps the parsed programs for reuse. The parser
// is a recursive descent: list and item parsing call each other for nested groups, append nodes
// and literals to the given program, and on an error store a status and unwind with false.
// cached_format tries the calling thread's last text, then a mutex-guarded map shared by the
// process, and parses only when both miss. Format::parse bypasses the cache and hands its program
// to the Format.
constexpr int64_t kMaxRepeat = 1000000000;  // repeat counts
constexpr int64_t kMaxNumber = 100000;      // widths, digits, positions, scale factors
// Bounds the recursion between parse_list and parse_item. The outer parentheses count as one
// level, so 63 groups can nest inside them.
constexpr size_t kMaxNesting = 64;          // nested parentheses

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

class FormatParser {
 public:
  FormatParser(std::string_view fmt_text, Format::Program& program) : s_(fmt_text), p_(program) {}

  IoStatus parse() {
    // Node positions are offsets into this copy, so a program can outlive the text the caller
    // passed.
    p_.text.assign(s_);
    skip_blanks();
    if (!at('(')) return fail("a format starts with '('");
    ++i_;
    // An empty list is accepted, so "()" gives a program without nodes.
    if (!parse_list(0)) return status_;
    ++i_;  // the closing parenthesis
    skip_blanks();
    if (i_ < s_.size()) return fail("text after the closing parenthesis");
    for (const FormatNode& n : p_.nodes) {
      // Relies on the order of FormatOp: whatever compares up to Alpha counts as a data
      // descriptor.
      if (n.op <= FormatOp::Alpha) p_.has_data = true;
    }
    return IoStatus::success();
  }

 private:
  std::string_view s_;
  Format::Program& p_;
  size_t i_ = 0;
  IoStatus status_;

  IoStatus fail(const std::string& what) {
    status_ = IoStatus::error(IOERR_FORMAT, "format error at position " + std::to_string(i_ + 1) +
                                                " of \"" + std::string(s_) + "\": " + what);
    return status_;
  }
  // Lets the bool methods report and unwind in one expression; parse() then returns the stored
  // status_.
  bool failed(const std::string& what) {
    fail(what);
    return false;
  }

  void skip_blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool at(char c) {
    skip_blanks();
    return i_ < s_.size() && upper(s_[i_]) == c;
  }
  bool at_digit() {
    skip_blanks();
    return i_ < s_.size() && is_digit(s_[i_]);
  }
  // Skips blanks but does not consume the character. The '\0' at the end of the text reaches the
  // default case of parse_item, which reports the missing ')'.
  char peek() {
    skip_blanks();
    return i_ < s_.size() ? upper(s_[i_]) : '\0';
  }

  // Unsigned number (blanks inside are insignificant); false above limit.
  bool number(int64_t limit, int64_t& v, const char* what) {
    if (!at_digit()) return failed(std::string("missing ") + what);
    v = 0;
    // at_digit() skips blanks on every turn, so "I5 2" is read as width 52.
    while (at_digit()) {
      v = v * 10 + (s_[i_] - '0');
      // Checking after each digit keeps v at or below the limit before the next multiplication, so
      // int64_t cannot overflow and the later casts to int32_t fit.
      if (v > limit) return failed(std::string(what) + " too large");
      ++i_;
    }
    return true;
  }

  // The reference points into the vector, so it must not be used after another add(), which may
  // reallocate.
  FormatNode& add(FormatOp op, size_t start) {
    p_.nodes.push_back(FormatNode{op});
    FormatNode& n = p_.nodes.back();
    n.text_pos = static_cast<uint32_t>(start);
    return n;
  }
  void finish(FormatNode& n) { n.text_len = static_cast<uint32_t>(i_ - n.text_pos); }

  // Items up to the ')' that closes this level (left at i_).
  bool parse_list(size_t depth) {
    if (at(')')) return true;
    for (;;) {
      bool comma_optional_after = false;
      if (!parse_item(depth, comma_optional_after)) return false;
      if (at(')')) return true;
      if (i_ >= s_.size()) return failed("unbalanced parentheses: missing ')'");
      if (at(',')) {
        ++i_;
        // Without this check "(I5,)" would go back to parse_item.
        if (at(')')) return failed("missing descriptor after ','");
        continue;
      }
      // Without a comma only after P, / and :, or before / and :.
      if (!comma_optional_after && !at('/') && !at(':')) {
        // A repeated slash ("2/") needs no comma before it either.
        size_t j = i_;
        while (j < s_.size() && (is_digit(s_[j]) || s_[j] == ' ')) ++j;
        // The lookahead leaves i_ in place, so parse_item reads the count again. In "('a'2/A)" j
        // moves from the 2 to the slash and the missing comma is accepted.
        if (!(j > i_ && j < s_.size() && s_[j] == '/'))
          return failed("missing ',' between descriptors");
      }
    }
  }

  bool parse_item(size_t depth, bool& comma_optional_after) {
    skip_blanks();
    const size_t start = i_;
    if (i_ >= s_.size()) return failed("unbalanced parentheses: missing ')'");
    // A leading integer: a repeat count, or the n of nX, nH and kP.
    bool have_number = false;
    bool negative = false;
    int64_t num = 0;
    if (at('+') || at('-')) {
      negative = at('-');
      ++i_;
      if (!at_digit()) return failed("a sign must be followed by the scale factor");
    }
    if (at_digit()) {
      if (!number(kMaxRepeat, num, "repeat count")) return false;
      have_number = true;
    }
    const char c = peek();
    // Tested before the zero check below, since 0P is a valid scale factor. In "1PE16.8" num is 1
    // and c is 'P', so a Scale node with n = 1 is added and E16.8 may follow without a comma.
    if (negative || (have_number && c == 'P')) {
      if (c != 'P') return failed("a signed number must be a scale factor kP");
      ++i_;
      if (num > kMaxNumber) return failed("scale factor too large");
      FormatNode& n = add(FormatOp::Scale, start);
      n.n = static_cast<int32_t>(negative ? -num : num);
      finish(n);
      comma_optional_after = true;
      return true;
    }
    // 0X passes and is stored as a skip of zero; 0H passes too, but its own case rejects it.
    if (have_number && num == 0 && c != 'X' && c != 'H')
      return failed("repeat count must be positive");
    const int32_t repeat = have_number ? static_cast<int32_t>(num) : 1;
    const auto no_repeat = [&]() {
      if (have_number) return failed("a repeat count is not allowed here");
      return true;
    };

    switch (c) {
      case '(': {
        if (depth + 1 >= kMaxNesting) return failed("parentheses nested too deeply");
        ++i_;
        const size_t begin = p_.nodes.size();
        FormatNode& g = add(FormatOp::GroupBegin, start);
        g.repeat = repeat;
        // Each group directly inside the outer parentheses overwrites this, so the last one wins.
        // In "(I5,(F8.3),2(A))" the groups begin at nodes 1 and 4, and reversion ends as 4.
        if (depth == 0) p_.reversion = static_cast<uint32_t>(begin);
        if (!parse_list(depth + 1)) return false;
        ++i_;  // ')'
        FormatNode& e = add(FormatOp::GroupEnd, i_ - 1);
        e.text_len = 1;
        e.jump = static_cast<uint32_t>(begin);
        // Goes through the index because parsing the inner list may have moved the nodes. Begin
        // and end point at each other: in "(I5,(F8.3))" node 1 jumps to 3 and node 3 to 1.
        p_.nodes[begin].jump = static_cast<uint32_t>(p_.nodes.size() - 1);
        p_.nodes[begin].text_len = static_cast<uint32_t>(i_ - start);
        return true;
      }
      case ')':
        // Reached when a count has nothing to apply to, as in "(3)".
        return failed("missing descriptor");
      case '\'':
      case '"': {
        if (!no_repeat()) return false;
        return literal(start, c);
      }
      case '/': {
        ++i_;
        FormatNode& n = add(FormatOp::Slash, start);
        n.repeat = repeat;
        finish(n);
        comma_optional_after = true;
        return true;
      }
      case ':': {
        if (!no_repeat()) return false;
        ++i_;
        finish(add(FormatOp::Colon, start));
        comma_optional_after = true;
        return true;
      }
      case 'X': {
        ++i_;
        FormatNode& n = add(FormatOp::Skip, start);
        // The count goes into n, not into repeat, so 5X is one node that skips five.
        n.n = have_number ? static_cast<int32_t>(num) : 1;
        if (have_number && num > kMaxNumber) return failed("X count too large");
        finish(n);
        return true;
      }
      case 'H': {
        if (!have_number || num == 0) return failed("H needs a positive character count");
        ++i_;
        if (i_ + static_cast<size_t>(num) > s_.size()) return failed("H count runs past the end");
        FormatNode& n = add(FormatOp::Literal, start);
        n.n = static_cast<int32_t>(p_.literals.size());
        // Taken by count straight from the text, because blanks and quotes are data here: "3Ha b"
        // stores "a b". The node keeps only the index into literals.
        p_.literals.emplace_back(s_.substr(i_, static_cast<size_t>(num)));
        i_ += static_cast<size_t>(num);
        finish(n);
        return true;
      }
      case 'T': {
        if (!no_repeat()) return false;
        ++i_;
        FormatOp op = FormatOp::Tab;
        if (at('L')) {
          op = FormatOp::TabLeft;
          ++i_;
        } else if (at('R')) {
          op = FormatOp::TabRight;
          ++i_;
        }
        int64_t v;
        if (!number(kMaxNumber, v, "tab position")) return false;
        // Only T rejects zero; TL0 and TR0 are accepted as moves by nothing.
        if (v == 0 && op == FormatOp::Tab) return failed("tab position must be positive");
        FormatNode& n = add(op, start);
        n.n = static_cast<int32_t>(v);
        finish(n);
        return true;
      }
      case 'S': {
        if (!no_repeat()) return false;
        ++i_;
        FormatOp op = FormatOp::SignSuppress;
        if (at('P')) {
          op = FormatOp::SignPlus;
          ++i_;
        } else if (at('S')) {
          // SS and a plain S give the same SignSuppress node.
          ++i_;
        }
        finish(add(op, start));
        return true;
      }
      case 'B': {
        if (!no_repeat()) return false;
        ++i_;
        FormatOp op;
        if (at('N')) {
          op = FormatOp::BlankNull;
        } else if (at('Z')) {
          op = FormatOp::BlankZero;
        } else {
          return failed("unknown descriptor (BN or BZ expected)");
        }
        ++i_;
        finish(add(op, start));
        return true;
      }
      case 'P':
        return failed("P needs a scale factor before it");
      case 'I':
      case 'F':
      case 'E':
      case 'D':
      case 'G':
      case 'L':
      case 'A':
        return data_descriptor(start, repeat);
      default:
        return failed(c == '\0' ? "unbalanced parentheses: missing ')'" : "unknown descriptor");
    }
  }

  bool literal(size_t start, char quote) {
    ++i_;
    std::string text;
    for (;;) {
      if (i_ >= s_.size()) return failed("unterminated character string");
      if (s_[i_] == quote) {
        // A doubled quote stands for one quote character, so 'don''t' yields don't. Blanks are
        // kept, as this loop does not use the skipping helpers.
        if (i_ + 1 < s_.size() && s_[i_ + 1] == quote) {  // doubled quote
          text += quote;
          i_ += 2;
          continue;
        }
        ++i_;
        break;
      }
      text += s_[i_++];
    }
    FormatNode& n = add(FormatOp::Literal, start);
    n.n = static_cast<int32_t>(p_.literals.size());
    p_.literals.push_back(std::move(text));
    finish(n);
    return true;
  }

  bool data_descriptor(size_t start, int32_t repeat) {
    const char c = peek();
    ++i_;
    // -1 marks a width or digit count that was not written, as in a plain A or G0; e = 0 means no
    // exponent width, which is why a written zero is refused below.
    int64_t w = -1;
    int64_t d = -1;
    int64_t e = 0;
    FormatNode node{FormatOp::Real};
    switch (c) {
      case 'I':
        node.op = FormatOp::Integer;
        if (!number(kMaxNumber, w, "width")) return false;
        if (at('.')) {
          ++i_;
          int64_t m;
          if (!number(kMaxNumber, m, "minimum digits")) return false;
          // Width 0 sets no bound, so I0.5 passes while I5.7 fails.
          if (w > 0 && m > w) return failed("I: minimum digits exceed the width");
          node.m = static_cast<int32_t>(m);
        }
        break;
      case 'L':
        node.op = FormatOp::Logical;
        if (!number(kMaxNumber, w, "width")) return false;
        break;
      case 'A':
        node.op = FormatOp::Alpha;
        if (at_digit()) {
          if (!number(kMaxNumber, w, "width")) return false;
          if (w == 0) return failed("A: width must be positive");
        }
        break;
      default: {
        if (c == 'E' && at('S')) {
          ++i_;
          node.real_kind = RealEdit::Kind::ES;
        } else if (c == 'E' && at('N')) {
          ++i_;
          node.real_kind = RealEdit::Kind::EN;
        } else if (c == 'E' || c == 'D') {
          node.real_kind = RealEdit::Kind::E;
          node.letter = c;
        } else if (c == 'G') {
          node.op = FormatOp::General;
          node.real_kind = RealEdit::Kind::G;
        }
        if (!number(kMaxNumber, w, "width")) return false;
        const bool d_optional = c == 'G';
        if (at('.')) {
          ++i_;
          if (!number(kMaxNumber, d, "digits after the point")) return false;
        } else if (!d_optional) {
          return failed("missing '.d' after the width");
        }
        // The exponent part needs a written .d: E16.8E3 gives w = 16, d = 8 and e = 3. After F and
        // D the letter is left for the next item.
        if (at('E') && c != 'F' && c != 'D' && d >= 0) {
          ++i_;
          if (!number(kMaxNumber, e, "exponent digits")) return false;
          if (e == 0) return failed("exponent digits must be positive");
        }
        break;
      }
    }
    FormatNode& n = add(node.op, start);
    n.real_kind = node.real_kind;
    n.letter = node.letter;
    n.m = node.m;
    n.repeat = repeat;
    n.w = static_cast<int32_t>(w);
    n.d = static_cast<int32_t>(d);
    n.e = static_cast<int32_t>(e);
    // The spelling names the field in messages, without its repeat count.
    size_t name = start;
    while (name < i_ && !(upper(s_[name]) >= 'A' && upper(s_[name]) <= 'Z')) ++name;
    // For "(3F8.2)" start is 1 but name is 2, so the stored spelling is the four characters F8.2.
    n.text_pos = static_cast<uint32_t>(name);
    n.text_len = static_cast<uint32_t>(i_ - name);
    return true;
  }
};

// Parsed formats by text. Entries are never removed, so the pointers handed
// out stay valid; past kMaxEntries texts (formats built at run time from
// changing numbers) are parsed per statement instead.
class FormatCache {
 public:
  static constexpr size_t kMaxEntries = 4096;

  const Format::Program* find_or_parse(std::string_view fmt_text,
                                       std::unique_ptr<Format::Program>& scratch,
                                       IoStatus& status) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The key is the exact text, so "(I5)" and "(i5)" are separate entries.
      const auto it = map_.find(std::string(fmt_text));
      if (it != map_.end()) return it->second.get();
    }
    auto program = std::make_unique<Format::Program>();
    // Parsed without holding the mutex, so a long format does not block other threads.
    status = FormatParser(fmt_text, *program).parse();
    if (!status.ok()) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (map_.size() >= kMaxEntries) {
      // When the map is full the caller owns the program, and the returned pointer lives only as
      // long as scratch.
      scratch = std::move(program);
      return scratch.get();
    }
    // If another thread stored the same text in the meantime, emplace keeps that entry and its
    // program is returned.
    auto [it, inserted] = map_.emplace(std::string(fmt_text), std::move(program));
    return it->second.get();
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<Format::Program>> map_;
};

FormatCache& format_cache() {
  static FormatCache cache;
  return cache;
}

}  // namespace

// Starts with an empty program rather than null, because program() dereferences the pointer
// unchecked.
Format::Format() : program_(std::make_unique<Program>()) {}
Format::~Format() = default;
Format::Format(const Format& other) : program_(std::make_unique<Program>(*other.program_)) {}
Format& Format::operator=(const Format& other) {
  if (this != &other) program_ = std::make_unique<Program>(*other.program_);
  return *this;
}
Format::Format(Format&& other) noexcept : program_(std::move(other.program_)) {
  // Refills the source so that a moved-from Format still has a program to return or copy.
  other.program_ = std::make_unique<Program>();
}
Format& Format::operator=(Format&& other) noexcept {
  // Swapping leaves both objects with a program; the source takes over the old one.
  std::swap(program_, other.program_);
  return *this;
}

IoStatus Format::parse(std::string_view fmt_text, Format& out) {
  auto program = std::make_unique<Program>();
  IoStatus status = FormatParser(fmt_text, *program).parse();
  // On an error out keeps its previous program.
  if (status.ok()) out.program_ = std::move(program);
  return status;
}

// Returns null when parsing fails. A hit touches neither status nor scratch, so the caller's
// status must already hold a success value.
const Format::Program* cached_format(std::string_view fmt_text,
                                     std::unique_ptr<Format::Program>& scratch, IoStatus& status) {
  // The statement that ran last on this thread usually runs again.
  thread_local std::string last_text;
  thread_local const Format::Program* last_program = nullptr;
  if (last_program != nullptr && fmt_text == last_text) return last_program;
  const Format::Program* program = format_cache().find_or_parse(fmt_text, scratch, status);
  // A program in scratch belongs to this one call's caller; remembering it would leave
  // last_program dangling. Cache entries are never removed, so they can be kept per thread and
  // reused without the mutex.
  if (program != nullptr && program != scratch.get()) {
    last_text.assign(fmt_text);
    last_program = program;
  }
  return program;
}

}  // namespace tavik::rt

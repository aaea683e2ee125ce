/*
 * Splits the records of one READ into values and converts each to the type of its target.
 * ListScanner takes records on demand from a LineSource, either strings in memory or a connected
 * unit, and keeps a view of the current record and a position in it. The text of a ListValue
 * refers to that record or to the scanner's own buffers, so it has to be stored before next() is
 * called again. A comma state carried between calls tells separators from null values.
 * store_value() parses the text into an element and reports a mismatch as false.
 */
#include "runtime/list_scanner.hpp"

#include <array>
#include <climits>
#include <complex>

#include "runtime/numeric_text.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::rt::detail {

namespace {
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_name_char(char c) {
  return is_name_start(c) || is_digit(c);
}
// Repeat counts beyond this cannot match any array and are refused outright.
constexpr int64_t max_repeat = 1'000'000'000'000'000'000;
}  // namespace

IoStatus RecordSource::next(std::string_view& line) {
  if (index_ >= records_.size()) return IoStatus::error(IOSTAT_END, "end of file");
  line = records_[index_++];
  return IoStatus::success();
}

namespace {
// in_use marks the pair as lent to one UnitSource; a second source alive on the same thread must
// not overwrite a line the first still has views of.
struct ThreadLineBuffer {
  std::string text[2];  // the current line and the one being read
  bool in_use = false;
};
ThreadLineBuffer& thread_line_buffer() {
  thread_local ThreadLineBuffer buffer;
  return buffer;
}
}  // namespace

UnitSource::UnitSource(int32_t unit) : unit_(unit), buffer_(own_) {
  ThreadLineBuffer& shared = thread_line_buffer();
  if (!shared.in_use) {
    shared.in_use = true;
    borrowed_ = true;
    buffer_ = shared.text;
  }
}

UnitSource::~UnitSource() {
  // The flag is looked up for the calling thread, so a source has to be destroyed on the thread
  // that created it.
  if (borrowed_) thread_line_buffer().in_use = false;
}

// A failed read leaves the previous line (and views of it) intact.
IoStatus UnitSource::next(std::string_view& line) {
  IoStatus st = read_text_record(unit_, buffer_[1]);
  if (!st.ok()) return st;
  buffer_[0].swap(buffer_[1]);
  line = buffer_[0];
  return st;
}

// On failure line_ stays as it was, so a message can still quote the last record, while the
// position moves to its end so that none of it is scanned again.
bool ListScanner::next_line() {
  std::string_view line;
  IoStatus st = source_.next(line);
  if (!st.ok()) {
    source_status_ = std::move(st);
    pos_ = line_.size();
    return false;
  }
  line_ = line;
  pos_ = 0;
  ++line_number_;
  started_ = true;
  return true;
}

void ListScanner::skip_blanks() {
  while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
}

bool ListScanner::skip_space() {
  if (!started_ && !next_line()) return false;
  for (;;) {
    skip_blanks();
    if (pos_ < line_.size()) {
      if (!(namelist_ && line_[pos_] == '!')) return true;
      pos_ = line_.size();  // a comment runs to the end of the record
    }
    if (!next_line()) return false;
  }
}

std::string_view ListScanner::take_name() {
  const size_t start = pos_;
  if (pos_ < line_.size() && is_name_start(line_[pos_])) {
    while (pos_ < line_.size() && is_name_char(line_[pos_])) ++pos_;
  }
  return line_.substr(start, pos_ - start);
}

namespace {
// Characters that end an undelimited value: bit 1 in list-directed input,
// bit 2 in namelist input.
constexpr std::array<uint8_t, 256> separator_table = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned char c : std::string_view(" \t\r,/")) t[c] = 3;
  // These end a value in a namelist only: 1;2 is one word in list-directed input but two values in
  // a namelist.
  for (unsigned char c : std::string_view(";!&$")) t[c] = 2;
  return t;
}();
}  // namespace

bool ListScanner::is_separator(char c) const {
  return separator_table[static_cast<unsigned char>(c)] & (namelist_ ? 2 : 1);
}

// In a namelist a word followed by '=', '(' or '%' starts the next object,
// so that a logical value T is not mistaken for a member named T=.
bool ListScanner::looks_like_name() const {
  // Works on a copy of the position and looks no further than the current record. In X=1 Y = 2 the
  // values of X stop at Y, since blanks may precede the '='.
  size_t p = pos_;
  if (p >= line_.size() || !is_name_start(line_[p])) return false;
  while (p < line_.size() && is_name_char(line_[p])) ++p;
  while (p < line_.size() && is_blank(line_[p])) ++p;
  return p < line_.size() && (line_[p] == '=' || line_[p] == '(' || line_[p] == '%');
}

// After a value: blanks, then at most one comma belong to it. A value ended
// by blanks or the record end may still be followed by its comma later on.
void ListScanner::finish_value() {
  // Only blanks of the current record are skipped: fetching another record here could take one the
  // statement does not need and would invalidate value.text.
  skip_blanks();
  if (pos_ < line_.size() && (line_[pos_] == ',' || (namelist_ && line_[pos_] == ';'))) {
    ++pos_;
    pending_separator_ = false;
  } else {
    pending_separator_ = true;
  }
}

// Decides by the first character after blanks and record ends. A '/', '&', '$' or member name is
// reported but not consumed, so the caller can examine it. In 1,,2 the first comma goes with the 1
// in finish_value() and the second yields a null value.
ScanResult ListScanner::next(ListValue& value) {
  value = ListValue{};
  for (;;) {
    if (!skip_space()) return ScanResult::End;
    const char c = line_[pos_];
    if (c == '/') return ScanResult::Slash;
    if (namelist_) {
      if (c == '&' || c == '$') return ScanResult::GroupEnd;
      if (looks_like_name()) return ScanResult::Name;
    }
    if (c == ',' || (namelist_ && c == ';')) {
      ++pos_;
      // This comma belongs to a value that ended with its record, as when a record ending in 1 is
      // followed by one starting with a comma. It is swallowed once; a further comma is a null
      // value.
      if (pending_separator_) {
        pending_separator_ = false;
        continue;
      }
      value.null = true;
      return ScanResult::Value;
    }
    break;
  }
  pending_separator_ = false;

  // r*c or r*
  size_t p = pos_;
  while (p < line_.size() && is_digit(line_[p])) ++p;
  if (p > pos_ && p < line_.size() && line_[p] == '*') {
    int64_t r = 0;
    for (size_t i = pos_; i < p; ++i) {
      const int digit = line_[i] - '0';
      // The test comes before the multiplication, so r cannot overflow. With r at 1e17 a digit 0
      // gives exactly 1e18 and passes, while a digit 1 is refused.
      if (r > (max_repeat - digit) / 10) {  // r * 10 + digit would pass the limit
        message_ = "repeat count too large";
        return ScanResult::Error;
      }
      r = r * 10 + digit;
    }
    if (r == 0) {
      message_ = "zero repeat count";
      return ScanResult::Error;
    }
    value.repeat = r;
    pos_ = p + 1;
    // 3*,5 gives three null values and then 5, as finish_value() takes the comma.
    if (pos_ >= line_.size() || is_separator(line_[pos_])) {
      value.null = true;
      finish_value();
      return ScanResult::Value;
    }
  }

  const char c = line_[pos_];
  if (c == '\'' || c == '"') return scan_quoted(c, value);
  if (c == '(') return scan_complex(value);
  const size_t start = pos_;
  const uint8_t mask = namelist_ ? 2 : 1;
  const char* p0 = line_.data();
  const size_t end = line_.size();
  // The character here is no separator, so at least one is taken and the scan moves on.
  size_t q = pos_;
  while (q < end && !(separator_table[static_cast<unsigned char>(p0[q])] & mask)) ++q;
  pos_ = q;
  value.text = line_.substr(start, pos_ - start);
  finish_value();
  return ScanResult::Value;
}

// A delimited text; a doubled delimiter stands for one, and a record end
// inside the text is not part of it.
ScanResult ListScanner::scan_quoted(char quote, ListValue& value) {
  text_.clear();
  ++pos_;
  for (;;) {
    // Nothing is added between records: ab at the end of one and cd at the start of the next
    // become abcd. If the records run out before the closing delimiter, the result is End.
    if (pos_ >= line_.size()) {
      if (!next_line()) return ScanResult::End;
      continue;
    }
    const size_t stop = line_.find(quote, pos_);
    if (stop == std::string_view::npos) {
      text_.append(line_.substr(pos_));
      pos_ = line_.size();
      continue;
    }
    text_.append(line_.substr(pos_, stop - pos_));
    pos_ = stop + 1;
    // 'it''s' becomes it's. A delimiter that is the last character of its record closes the text.
    if (pos_ < line_.size() && line_[pos_] == quote) {
      text_.push_back(quote);
      ++pos_;
      continue;
    }
    break;
  }
  value.quoted = true;
  value.text = text_;
  finish_value();
  return ScanResult::Value;
}

// One part of (re, im): blanks and record ends may surround it.
bool ListScanner::scan_complex_part(std::string& out, char terminator) {
  out.clear();
  for (;;) {
    skip_blanks();
    if (pos_ < line_.size()) break;
    if (!next_line()) return false;
  }
  while (pos_ < line_.size() && !is_blank(line_[pos_]) && line_[pos_] != ',' && line_[pos_] != ')')
    out.push_back(line_[pos_++]);
  for (;;) {
    skip_blanks();
    if (pos_ < line_.size()) break;
    if (!next_line()) return false;
  }
  // (1.0) fails because the real part meets ')' where ',' is expected, and (,2) because the part
  // is empty.
  if (line_[pos_] != terminator || out.empty()) return false;
  ++pos_;
  return true;
}

ScanResult ListScanner::scan_complex(ListValue& value) {
  ++pos_;
  // Each part has its own string, because fetching a record for the second would invalidate a view
  // of the first.
  if (!scan_complex_part(text_, ',') || !scan_complex_part(imag_, ')')) {
    // Both kinds of failure come back as false; a bad source status shows that the records ran
    // out.
    if (!source_status_.ok()) return ScanResult::End;
    message_ = "bad complex value";
    return ScanResult::Error;
  }
  value.complex = true;
  value.text = text_;
  value.imag = imag_;
  finish_value();
  return ScanResult::Value;
}

}  // namespace tavik::rt::detail

namespace tavik::rt::detail {

size_t element_size(ItemType type) {
  switch (type) {
    case ItemType::Int32:
      return sizeof(int32_t);
    case ItemType::Int64:
      return sizeof(int64_t);
    case ItemType::Real32:
      return sizeof(float);
    case ItemType::Real64:
      return sizeof(double);
    case ItemType::Complex32:
      return sizeof(std::complex<float>);
    case ItemType::Complex64:
      return sizeof(std::complex<double>);
    case ItemType::Logical:
      return sizeof(bool);
    case ItemType::Text:
      return sizeof(std::string);
  }
  return 1;
}

// Numbers and logicals are parsed into locals first, so the element keeps its old value when false
// is returned.
bool store_value(ItemType type, void* element, size_t text_len, const ListValue& value,
                 bool namelist) {
  if (type == ItemType::Text) {
    if (value.complex || (namelist && !value.quoted)) return false;
    auto* s = static_cast<std::string*>(element);
    if (text_len > 0)
      *s = fixed(value.text, text_len);
    else
      s->assign(value.text);
    return true;
  }
  if (value.quoted) return false;
  const bool is_complex = type == ItemType::Complex32 || type == ItemType::Complex64;
  // A complex element takes only a (re, im) constant, and the other types refuse one; a lone 1.5
  // does not set just the real part.
  if (value.complex != is_complex) return false;
  switch (type) {
    case ItemType::Int32: {
      int64_t v = 0;
      // Parsed in 64 bits and then checked, so 2147483648 is refused instead of wrapping.
      if (!parse_fortran_integer(value.text, v) || v < INT32_MIN || v > INT32_MAX) return false;
      *static_cast<int32_t*>(element) = static_cast<int32_t>(v);
      return true;
    }
    case ItemType::Int64: {
      int64_t v = 0;
      if (!parse_fortran_integer(value.text, v)) return false;
      *static_cast<int64_t*>(element) = v;
      return true;
    }
    case ItemType::Real32: {
      float v = 0;
      if (!parse_fortran_real(value.text, v)) return false;
      *static_cast<float*>(element) = v;
      return true;
    }
    case ItemType::Real64: {
      double v = 0;
      if (!parse_fortran_real(value.text, v)) return false;
      *static_cast<double*>(element) = v;
      return true;
    }
    case ItemType::Complex32: {
      float re = 0, im = 0;
      if (!parse_fortran_real(value.text, re) || !parse_fortran_real(value.imag, im)) return false;
      *static_cast<std::complex<float>*>(element) = {re, im};
      return true;
    }
    case ItemType::Complex64: {
      double re = 0, im = 0;
      if (!parse_fortran_real(value.text, re) || !parse_fortran_real(value.imag, im)) return false;
      *static_cast<std::complex<double>*>(element) = {re, im};
      return true;
    }
    case ItemType::Logical: {
      bool v = false;
      if (!parse_fortran_logical(value.text, v)) return false;
      *static_cast<bool*>(element) = v;
      return true;
    }
    case ItemType::Text:
      break;
  }
  return false;
}

}  // namespace tavik::rt::detail

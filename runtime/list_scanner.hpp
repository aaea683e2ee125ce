#pragma once
// The value scanner shared by list-directed and namelist input: it walks the
// records of one READ statement and hands out values, null values and the
// list's end, handling separators, r*c repeats, quoted texts and complex
// constants that may span records. Only the records a statement needs are
// read, so the next statement starts on the record after the last one used.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/io_item.hpp"
#include "runtime/io_status.hpp"

namespace tavik::rt::detail {

// Where the records of one statement come from.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next record; the view stays valid until the next call. IOSTAT_END
  // after the last record.
  virtual IoStatus next(std::string_view& line) = 0;
};

class RecordSource final : public LineSource {
 public:
  explicit RecordSource(std::span<const std::string> records) : records_(records) {}
  IoStatus next(std::string_view& line) override;

 private:
  std::span<const std::string> records_;
  size_t index_ = 0;
};

// Records read from a connected unit, into the thread's line buffer (which
// keeps its capacity from one statement to the next) unless another source
// of the thread holds it.
class UnitSource final : public LineSource {
 public:
  explicit UnitSource(int32_t unit);
  ~UnitSource() override;
  UnitSource(const UnitSource&) = delete;
  UnitSource& operator=(const UnitSource&) = delete;
  IoStatus next(std::string_view& line) override;

 private:
  int32_t unit_;
  bool borrowed_ = false;
  std::string own_[2];
  std::string* buffer_;  // [0] the current line, [1] the next one
};

// One value of the input: `repeat` copies of a constant, or of a null value.
struct ListValue {
  int64_t repeat = 1;
  bool null = false;
  bool quoted = false;   // a delimited text; `text` holds it without delimiters
  bool complex = false;  // `text` is the real part, `imag` the imaginary part
  std::string_view text;
  std::string_view imag;
};

enum class ScanResult {
  Value,     // a value or null value in the ListValue
  Slash,     // '/' ends the list (namelist: ends the group)
  GroupEnd,  // namelist only: '&' or '$' (the caller checks for END)
  Name,      // namelist only: a member name follows, the current values end
  End,       // end of file
  Error,     // malformed value (repeat count, quoted text, complex)
};

class ListScanner {
 public:
  ListScanner(LineSource& source, bool namelist) : source_(source), namelist_(namelist) {}
  // Starting on a record already taken from the source, as if next_line() had read it.
  ListScanner(LineSource& source, bool namelist, std::string_view first_line)
      : source_(source), namelist_(namelist), line_(first_line), started_(true), line_number_(1) {}

  // Next value or list end. On Error, message() says why.
  ScanResult next(ListValue& value);

  // Namelist helpers working on the current position.
  // Skips blanks, line ends and comments; false at end of file.
  bool skip_space();
  bool at_end_of_line() const { return pos_ >= line_.size(); }
  char peek() const { return pos_ < line_.size() ? line_[pos_] : '\n'; }
  void advance() { ++pos_; }
  // Skips blanks on the current line only.
  void skip_blanks();
  // An identifier [A-Za-z_][A-Za-z0-9_]* at the position, or empty.
  std::string_view take_name();
  // Drops the rest of the current record.
  void skip_record() { pos_ = line_.size(); }
  // Starts the value list of a new namelist object.
  void reset_separator() { pending_separator_ = false; }

  // Reads the next record into the scanner; false at end of file.
  bool next_line();

  const IoStatus& source_status() const { return source_status_; }
  int64_t line_number() const { return line_number_; }
  std::string_view line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  bool is_separator(char c) const;
  bool looks_like_name() const;
  ScanResult scan_quoted(char quote, ListValue& value);
  ScanResult scan_complex(ListValue& value);
  bool scan_complex_part(std::string& out, char terminator);
  void finish_value();

  LineSource& source_;
  bool namelist_;
  std::string_view line_;
  size_t pos_ = 0;
  bool started_ = false;
  int64_t line_number_ = 0;
  bool pending_separator_ = false;  // a value ended without its comma yet
  IoStatus source_status_;
  std::string message_;
  std::string text_;  // quoted text or real part, unescaped
  std::string imag_;
};

// Bytes between consecutive elements of an input item of this type.
size_t element_size(ItemType type);

// Stores one (non-null) value into the element, converted to its type;
// false when the value cannot be read as that type. A text element of
// declared length text_len > 0 is cut or blank-padded to it. Namelist texts
// must be delimited.
bool store_value(ItemType type, void* element, size_t text_len, const ListValue& value,
                 bool namelist);

// Appends the list-directed field of one element (without the separating
// blank); for Text the element is a std::string_view.
void append_list_field(std::string& out, ItemType type, const void* element);

}  // namespace tavik::rt::detail

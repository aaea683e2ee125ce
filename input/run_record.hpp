#pragma once
// What a run was made with, kept beside its results for the run that reads
// them: named values, one a line "<NAME> <value>", and fingerprints of the
// contents of files (their length and a 64-bit FNV-1a hash).
//
// The set-up program records its journals' inputs (journal_setup_record.hpp)
// and the solver the run behind each restart save (series_marks.hpp); the
// reading program compares them with its own before it uses the files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::input {

struct RunValue {
  std::string name;    // a member ("TSTEP"), or a file's role ("RESTART_FILE")
  std::string value;   // blank-separated items for an array
  bool array = false;  // set by add_values: a difference names the item
};
using RunValues = std::vector<RunValue>;

// The text of a value: a real in its shortest exact decimal form (read back
// it is the same float), an integer, a logical as T or F.
std::string value_text(float v);
std::string value_text(int32_t v);
std::string value_text(bool v);

// Adds name with the value, or with the first n elements of an array
// (blank-separated).
void add_value(RunValues& values, std::string name, std::string value);
void add_values(RunValues& values, std::string name, std::span<const float> items);
void add_values(RunValues& values, std::string name, std::span<const int32_t> items);

// The value of name, or nullptr.
const RunValue* find_value(const RunValues& values, std::string_view name);

// "<NAME> <value>" lines, and their reading (nullopt for a line without a
// name).
std::string format_run_value(const RunValue& v);
std::optional<RunValue> parse_run_value(std::string_view line);

// The first value of `now` whose name `recorded` holds with another value;
// an array is compared item by item and names the item ("PERIOD(3)").
// Names that only one side holds are passed over.
struct ValueDifference {
  std::string member;    // "TSTEP", "MFFB(3)"
  std::string recorded;  // the item as recorded
  std::string now;       // the item of this run
};
std::optional<ValueDifference> first_difference(const RunValues& recorded, const RunValues& now);

// FNV-1a, 64 bits, over the bytes added; text() is "<bytes> <16 hex digits>".
class ContentFingerprint {
 public:
  void add(std::span<const std::byte> bytes);
  // A record: its length (8 bytes, little-endian) before its bytes, so that
  // the same bytes cut into other records give another fingerprint.
  void add_record(std::span<const std::byte> bytes);
  std::string text() const;

 private:
  uint64_t hash_ = 14695981039346656037ull;
  uint64_t bytes_ = 0;
};

// The fingerprint of a file's contents; nullopt when it cannot be read.
std::optional<std::string> file_fingerprint(std::string_view name);

}  // namespace tavik::input

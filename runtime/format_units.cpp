// Formatted statements on units: records go through the unit table.

#include "runtime/format.hpp"
#include "runtime/format_program.hpp"
#include "runtime/units.hpp"

namespace tavik::rt {
namespace {

// The record goes on by reference so that its contents can be moved out; OutputRun clears the
// buffer before reusing it.
class UnitSink final : public RecordSink {
 public:
  explicit UnitSink(int32_t unit) : unit_(unit) {}
  IoStatus put(std::string& record) override { return write_text_record(unit_, record); }

 private:
  int32_t unit_;
};

// A failed read ends the statement with that status, and items filled before it keep their new
// values.
class UnitSource final : public RecordSource {
 public:
  explicit UnitSource(int32_t unit) : unit_(unit) {}
  IoStatus next(std::string& record) override { return read_text_record(unit_, record); }

 private:
  int32_t unit_;
};

}  // namespace

// Records go out as the format completes them, so an item that fails after a slash leaves the
// earlier record written and drops the unfinished one.
IoStatus write_formatted(int32_t unit, const Format& fmt, std::span<const OutItem> items) {
  UnitSink sink(unit);
  return run_format_output(fmt.program(), items, sink);
}

IoStatus write_formatted(int32_t unit, std::string_view fmt, std::span<const OutItem> items) {
  UnitSink sink(unit);
  return run_format_output(fmt, items, sink);
}

// One record is read before the format starts, so even an empty list consumes one.
IoStatus read_formatted(int32_t unit, const Format& fmt, std::span<const InItem> items) {
  UnitSource source(unit);
  return run_format_input(fmt.program(), items, source);
}

// A malformed text returns its error before the first read, so no record is consumed.
IoStatus read_formatted(int32_t unit, std::string_view fmt, std::span<const InItem> items) {
  UnitSource source(unit);
  return run_format_input(fmt, items, source);
}

}  // namespace tavik::rt

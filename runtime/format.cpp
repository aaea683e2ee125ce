// Formatted statements on internal records.

#include "runtime/format.hpp"

#include "runtime/format_program.hpp"

namespace tavik::rt {
namespace {

// Runs formatted statements on strings in memory by plugging two small adapters into the shared
// format runner: output records are appended to the caller's vector, and input records are taken
// in order from a span, with IOSTAT_END once it is used up.
class VectorSink final : public RecordSink {
 public:
  explicit VectorSink(std::vector<std::string>& records) : records_(records) {}
  IoStatus put(std::string& record) override {
    // Existing entries of the vector are kept, and a record delivered before a later error stays
    // in it.
    records_.push_back(std::move(record));
    return IoStatus::success();
  }

 private:
  std::vector<std::string>& records_;
};

class SpanSource final : public RecordSource {
 public:
  explicit SpanSource(std::span<const std::string> records) : records_(records) {}
  IoStatus next(std::string& record) override {
    if (next_ >= records_.size()) {
      return IoStatus::error(IOSTAT_END, "end of the internal records after record " +
                                             std::to_string(records_.size()));
    }
    // Copies, because the source records are const and the runner gets its own string.
    record = records_[next_++];
    return IoStatus::success();
  }

 private:
  std::span<const std::string> records_;
  size_t next_ = 0;
};

}  // namespace

IoStatus format_records(std::string_view fmt, std::span<const OutItem> items,
                        std::vector<std::string>& records) {
  VectorSink sink(records);
  return run_format_output(fmt, items, sink);
}

IoStatus read_formatted_records(std::span<const std::string> records, std::string_view fmt,
                                std::span<const InItem> items) {
  SpanSource source(records);
  return run_format_input(fmt, items, source);
}

}  // namespace tavik::rt

#pragma once
// The parsed form of a format, shared by the parser, the
// formatted statements and the fuzz target. Groups are flattened into
// GroupBegin/GroupEnd nodes that point at each other, so running a format is
// a walk over one vector with a small stack of repeat counters.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/edit_fields.hpp"
#include "runtime/format.hpp"

namespace tavik::rt {

enum class FormatOp : uint8_t {
  // data edit descriptors
  Integer,  // Iw[.m]
  Real,     // F, E, D, ES, EN w.d[Ee]
  General,  // Gw[.d[Ee]]: I, L or A for the other types
  Logical,  // Lw
  Alpha,    // A[w]
  // control and character string edit descriptors
  Literal,       // 'text', "text", nH...
  Skip,          // nX
  Tab,           // Tn
  TabLeft,       // TLn
  TabRight,      // TRn
  Slash,         // [r]/
  Colon,         // :
  Scale,         // kP
  SignPlus,      // SP
  SignSuppress,  // SS, S
  BlankNull,     // BN
  BlankZero,     // BZ
  GroupBegin,
  GroupEnd,
};

struct FormatNode {
  FormatOp op;
  RealEdit::Kind real_kind = RealEdit::Kind::F;
  char letter = 'E';  // exponent letter of E and D fields
  int32_t repeat = 1;
  int32_t w = -1;  // -1: not given (A)
  int32_t d = -1;
  int32_t e = 0;
  int32_t m = -1;         // Iw.m
  int32_t n = 0;          // X, T, TL, TR count; P factor
  uint32_t jump = 0;      // GroupBegin: index of its end; GroupEnd: of its begin
  uint32_t text_pos = 0;  // descriptor (or literal contents) in Program::text
  uint32_t text_len = 0;
};

struct Format::Program {
  std::string text;                   // the format text as given
  std::vector<FormatNode> nodes;      // without the outer parentheses
  std::vector<std::string> literals;  // contents of literal nodes, by node n
  uint32_t reversion = 0;             // node where a reversion restarts
  bool has_data = false;              // any data edit descriptor at all

  std::string_view spelling(const FormatNode& node) const {
    return std::string_view(text).substr(node.text_pos, node.text_len);
  }
};

// The parse of a format text, from the process-wide cache (entries live as
// long as the process) or, once the cache is full, parsed into scratch;
// nullptr with status set when the text is malformed.
const Format::Program* cached_format(std::string_view fmt_text,
                                     std::unique_ptr<Format::Program>& scratch, IoStatus& status);

// Where formatted records go and come from: the unit table or internal records.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // The record may be taken (moved from); the caller clears it afterwards.
  virtual IoStatus put(std::string& record) = 0;
};
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // The next record, or IOSTAT_END after the last.
  virtual IoStatus next(std::string& record) = 0;
};

IoStatus run_format_output(const Format::Program& program, std::span<const OutItem> items,
                           RecordSink& sink);
IoStatus run_format_input(const Format::Program& program, std::span<const InItem> items,
                          RecordSource& source);
// The same on the parse of a format text, which a malformed text fails.
IoStatus run_format_output(std::string_view fmt_text, std::span<const OutItem> items,
                           RecordSink& sink);
IoStatus run_format_input(std::string_view fmt_text, std::span<const InItem> items,
                          RecordSource& source);

}  // namespace tavik::rt

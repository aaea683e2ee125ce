// Running a parsed format over an output or input list: the walk over the
// descriptors (repeat counts, groups, reversion, colon), the record position
// (X, T, TL, TR, /) and the fields of each item.

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "runtime/edit_fields.hpp"
#include "runtime/format_program.hpp"
#include "runtime/numeric_text.hpp"

namespace tavik::rt {
namespace {

constexpr size_t kMaxRecord = size_t{64} << 20;  // longest record a format may build
constexpr int64_t kMaxIdleSteps = 10000000;      // descriptors run without moving any data
constexpr int64_t kIdleStepsPerRecord = 100;     // a record ended without data weighs as many

// The record position after an X, T, TL or TR descriptor (0-based).
size_t moved_position(const FormatNode& n, size_t pos) {
  const size_t k = static_cast<size_t>(n.n);
  switch (n.op) {
    case FormatOp::Tab:
      return k - 1;
    case FormatOp::TabLeft:
      return pos > k ? pos - k : 0;
    default:  // X, TR
      return pos + k;
  }
}

const char* type_name(ItemType t) {
  switch (t) {
    case ItemType::Int32:
    case ItemType::Int64:
      return "INTEGER";
    case ItemType::Real32:
    case ItemType::Real64:
      return "REAL";
    case ItemType::Complex32:
    case ItemType::Complex64:
      return "COMPLEX";
    case ItemType::Logical:
      return "LOGICAL";
    case ItemType::Text:
      return "CHARACTER";
  }
  return "?";
}

// One element of the list as the format sees it: a complex value is two reals.
struct Element {
  size_t item = 0;   // index in the list
  size_t index = 0;  // element within the item
  int part = 0;      // 0 or 1 (real, imaginary) for complex items
};

template <class Item>
class ElementCursor {
 public:
  explicit ElementCursor(std::span<const Item> items) : items_(items) { skip_empty(); }
  bool more() const { return item_ < items_.size(); }
  Element current() const { return Element{item_, index_, part_}; }
  const Item& item() const { return items_[item_]; }
  void advance() {
    const Item& it = items_[item_];
    const bool complex = it.type == ItemType::Complex32 || it.type == ItemType::Complex64;
    if (complex && part_ == 0) {
      part_ = 1;
      return;
    }
    part_ = 0;
    if (++index_ >= it.count) {
      index_ = 0;
      ++item_;
      skip_empty();
    }
  }

 private:
  void skip_empty() {
    while (item_ < items_.size() && items_[item_].count == 0) ++item_;
  }
  std::span<const Item> items_;
  size_t item_ = 0;
  size_t index_ = 0;
  int part_ = 0;
};

// The walk over the descriptors. next() runs control descriptors through the
// handler and returns the next data edit descriptor, or nullptr where the
// statement ends (no more items at a data descriptor, a colon or the end).
template <class Handler>
class FormatWalk {
 public:
  FormatWalk(const Format::Program& p, Handler& h) : p_(p), h_(h) {}

  const FormatNode* next(bool more_items, IoStatus& status) {
    for (;;) {
      if (++idle_ > kMaxIdleSteps) {
        status = IoStatus::error(IOERR_FORMAT,
                                 "format \"" + p_.text + "\" repeats without transferring data");
        return nullptr;
      }
      if (pc_ == p_.nodes.size()) {
        if (!more_items) return nullptr;
        if (!p_.has_data) {
          status = IoStatus::error(
              IOERR_FORMAT, "format \"" + p_.text + "\" has no data edit descriptor for the items");
          return nullptr;
        }
        // Format reversion: a new record, from the last top-level group, which
        // must hold a data edit descriptor or the items would never be reached.
        if (!reversion_has_data()) {
          status =
              IoStatus::error(IOERR_FORMAT, "format \"" + p_.text +
                                                "\" has no data edit descriptor after reversion");
          return nullptr;
        }
        status = h_.next_record();
        if (!status.ok()) return nullptr;
        pc_ = p_.reversion;
        depth_ = 0;
        continue;
      }
      const FormatNode& n = p_.nodes[pc_];
      switch (n.op) {
        case FormatOp::GroupBegin:
          loops_[depth_++] = n.repeat;
          ++pc_;
          break;
        case FormatOp::GroupEnd:
          if (--loops_[depth_ - 1] > 0) {
            pc_ = n.jump + 1;
          } else {
            --depth_;
            ++pc_;
          }
          break;
        case FormatOp::Colon:
          if (!more_items) return nullptr;
          ++pc_;
          break;
        case FormatOp::Integer:
        case FormatOp::Real:
        case FormatOp::General:
        case FormatOp::Logical:
        case FormatOp::Alpha:
          if (!more_items) return nullptr;
          if (left_ == 0) left_ = n.repeat;
          if (--left_ == 0) ++pc_;
          idle_ = 0;
          return &n;
        default:
          // The budget bounds the output made without moving data: each record a
          // slash ends and each character of a literal counts.
          if (n.op == FormatOp::Slash) idle_ += int64_t{n.repeat} * kIdleStepsPerRecord - 1;
          if (n.op == FormatOp::Literal)
            idle_ += static_cast<int64_t>(p_.literals[static_cast<size_t>(n.n)].size());
          if (idle_ > kMaxIdleSteps) continue;  // reported at the top, before the output is made
          status = h_.control(n);
          if (!status.ok()) return nullptr;
          ++pc_;
          break;
      }
    }
  }

  void progress() { idle_ = 0; }

  bool reversion_has_data() const {
    for (size_t k = p_.reversion; k < p_.nodes.size(); ++k)
      if (p_.nodes[k].op <= FormatOp::Alpha) return true;
    return false;
  }

 private:
  const Format::Program& p_;
  Handler& h_;
  size_t pc_ = 0;
  int32_t left_ = 0;   // remaining uses of a repeated data descriptor
  int32_t loops_[64];  // repeat counts left of the open groups (written before read)
  size_t depth_ = 0;
  int64_t idle_ = 0;
};

// Modes a format changes as it runs (they survive reversion).
struct Modes {
  int scale = 0;
  bool plus = false;
  bool blank_zero = false;
};

IoStatus mismatch(const Format::Program& p, const FormatNode& n, size_t item, ItemType t) {
  return IoStatus::error(IOERR_FORMAT, std::string(p.spelling(n)) + " of format \"" + p.text +
                                           "\" cannot edit item " + std::to_string(item + 1) +
                                           " (" + type_name(t) + ")");
}

// ---- output ------------------------------------------------------------------

class OutputRun {
 public:
  // The record buffer is the thread's own and keeps its capacity from one
  // statement to the next, so writing a record to a unit allocates nothing.
  OutputRun(const Format::Program& p, RecordSink& sink)
      : p_(p), sink_(sink), rec_(record_buffer()) {
    rec_.clear();
  }

  IoStatus next_record() {
    IoStatus st = sink_.put(rec_);
    rec_.clear();
    pos_ = 0;
    return st;
  }

  IoStatus control(const FormatNode& n) {
    switch (n.op) {
      case FormatOp::Literal: {
        const std::string& text = p_.literals[static_cast<size_t>(n.n)];
        char* dst = place(text.size());
        if (dst == nullptr) return too_long();
        std::memcpy(dst, text.data(), text.size());
        return IoStatus::success();
      }
      case FormatOp::Skip:
      case FormatOp::TabRight:
      case FormatOp::Tab:
      case FormatOp::TabLeft:
        pos_ = moved_position(n, pos_);
        break;
      case FormatOp::Slash:
        for (int32_t i = 0; i < n.repeat; ++i) {
          IoStatus st = next_record();
          if (!st.ok()) return st;
        }
        break;
      case FormatOp::Scale:
        modes_.scale = n.n;
        break;
      case FormatOp::SignPlus:
        modes_.plus = true;
        break;
      case FormatOp::SignSuppress:
        modes_.plus = false;
        break;
      default:  // BN, BZ: input only
        break;
    }
    if (pos_ > kMaxRecord) return too_long();
    return IoStatus::success();
  }

  IoStatus field(const FormatNode& n, const OutItem& item, const Element& el) {
    // Fields are written at the end of the record when the position is there
    // (the usual case); after T or TL they overwrite.
    if (pos_ == rec_.size()) {
      IoStatus st = edit(n, item, el, rec_);
      pos_ = rec_.size();
      if (pos_ > kMaxRecord) return too_long();
      return st;
    }
    scratch_.clear();
    IoStatus st = edit(n, item, el, scratch_);
    if (!st.ok()) return st;
    char* dst = place(scratch_.size());
    if (dst == nullptr) return too_long();
    std::memcpy(dst, scratch_.data(), scratch_.size());
    return st;
  }

  IoStatus finish() { return sink_.put(rec_); }

 private:
  IoStatus too_long() {
    return IoStatus::error(IOERR_RECORD_TOO_LONG, "format \"" + p_.text +
                                                      "\" builds a record longer than " +
                                                      std::to_string(kMaxRecord) + " characters");
  }

  // Room for n characters at the position (blank-filling a gap), which then
  // moves past them.
  char* place(size_t n) {
    if (pos_ + n > kMaxRecord) return nullptr;
    if (rec_.size() < pos_ + n) rec_.resize(pos_ + n, ' ');
    char* dst = rec_.data() + pos_;
    pos_ += n;
    return dst;
  }

  IoStatus edit(const FormatNode& n, const OutItem& item, const Element& el, std::string& out) {
    const ItemType t = item.type;
    switch (t) {
      case ItemType::Int32:
      case ItemType::Int64: {
        if (n.op != FormatOp::Integer && n.op != FormatOp::General)
          return mismatch(p_, n, el.item, t);
        const int64_t v = t == ItemType::Int32 ? static_cast<const int32_t*>(item.data)[el.index]
                                               : static_cast<const int64_t*>(item.data)[el.index];
        put_integer(out, v, n.w, n.op == FormatOp::Integer ? n.m : -1, modes_.plus);
        return IoStatus::success();
      }
      case ItemType::Real32:
      case ItemType::Real64:
      case ItemType::Complex32:
      case ItemType::Complex64: {
        if (n.op != FormatOp::Real && n.op != FormatOp::General) return mismatch(p_, n, el.item, t);
        if (n.d < 0) {
          return IoStatus::error(IOERR_FORMAT, std::string(p_.spelling(n)) + " of format \"" +
                                                   p_.text + "\" needs .d for a REAL item");
        }
        double v;
        if (t == ItemType::Real32) {
          v = static_cast<const float*>(item.data)[el.index];
        } else if (t == ItemType::Real64) {
          v = static_cast<const double*>(item.data)[el.index];
        } else if (t == ItemType::Complex32) {
          const auto c = static_cast<const std::complex<float>*>(item.data)[el.index];
          v = el.part == 0 ? c.real() : c.imag();
        } else {
          const auto c = static_cast<const std::complex<double>*>(item.data)[el.index];
          v = el.part == 0 ? c.real() : c.imag();
        }
        put_real(out, v, RealEdit{n.real_kind, n.w, n.d, n.e, modes_.scale, n.letter, modes_.plus});
        return IoStatus::success();
      }
      case ItemType::Logical:
        if (n.op != FormatOp::Logical && n.op != FormatOp::General)
          return mismatch(p_, n, el.item, t);
        put_logical(out, static_cast<const bool*>(item.data)[el.index], n.w);
        return IoStatus::success();
      case ItemType::Text: {
        if (n.op != FormatOp::Alpha && n.op != FormatOp::General)
          return mismatch(p_, n, el.item, t);
        std::string_view s = static_cast<const std::string_view*>(item.data)[el.index];
        size_t len = item.text_len > 0 ? item.text_len : s.size();
        if (s.size() > len) s = s.substr(0, len);
        const size_t w = n.w > 0 ? static_cast<size_t>(n.w) : len;
        if (w > len) out.append(w - len, ' ');
        // The text padded to its declared length, then its first w characters.
        const size_t shown = w < len ? w : len;
        const size_t from_text = shown < s.size() ? shown : s.size();
        out.append(s.substr(0, from_text));
        out.append(shown - from_text, ' ');
        return IoStatus::success();
      }
    }
    return mismatch(p_, n, el.item, t);
  }

  static std::string& record_buffer() {
    thread_local std::string buffer;
    return buffer;
  }

  const Format::Program& p_;
  RecordSink& sink_;
  std::string& rec_;
  std::string scratch_;
  size_t pos_ = 0;
  Modes modes_;
};

// ---- input -------------------------------------------------------------------

class InputRun {
 public:
  InputRun(const Format::Program& p, RecordSource& source) : p_(p), source_(source) {}

  IoStatus start() { return source_.next(rec_); }

  IoStatus next_record() {
    pos_ = 0;
    return source_.next(rec_);
  }

  IoStatus control(const FormatNode& n) {
    switch (n.op) {
      case FormatOp::Literal:
        return IoStatus::error(IOERR_FORMAT, "character string " + std::string(p_.spelling(n)) +
                                                 " in input format \"" + p_.text + "\"");
      case FormatOp::Skip:
      case FormatOp::TabRight:
      case FormatOp::Tab:
      case FormatOp::TabLeft:
        pos_ = moved_position(n, pos_);
        break;
      case FormatOp::Slash:
        for (int32_t i = 0; i < n.repeat; ++i) {
          IoStatus st = next_record();
          if (!st.ok()) return st;
        }
        break;
      case FormatOp::Scale:
        modes_.scale = n.n;
        break;
      case FormatOp::BlankNull:
        modes_.blank_zero = false;
        break;
      case FormatOp::BlankZero:
        modes_.blank_zero = true;
        break;
      default:  // SP, SS, S: output only
        break;
    }
    return IoStatus::success();
  }

  IoStatus field(const FormatNode& n, const InItem& item, const Element& el) {
    const ItemType t = item.type;
    if (t == ItemType::Text) {
      if (n.op != FormatOp::Alpha && n.op != FormatOp::General) return mismatch(p_, n, el.item, t);
      return read_text(n, item, el);
    }
    const bool numeric_ok = t == ItemType::Logical
                                ? (n.op == FormatOp::Logical || n.op == FormatOp::General)
                            : (t == ItemType::Int32 || t == ItemType::Int64)
                                ? (n.op == FormatOp::Integer || n.op == FormatOp::General)
                                : (n.op == FormatOp::Real || n.op == FormatOp::General);
    if (!numeric_ok) return mismatch(p_, n, el.item, t);
    if (n.w <= 0) {
      return IoStatus::error(IOERR_FORMAT, std::string(p_.spelling(n)) + " of format \"" + p_.text +
                                               "\" has no width to read");
    }
    std::string_view raw = take(static_cast<size_t>(n.w));
    std::string& text = field_text_;
    text.assign(raw);
    if (modes_.blank_zero) {
      const size_t first = text.find_first_not_of(' ');
      if (first != std::string::npos) {
        for (size_t i = first; i < text.size(); ++i) {
          if (text[i] == ' ') text[i] = '0';
        }
      }
    } else if (t != ItemType::Logical && text.find(' ') != std::string::npos) {
      // BN: blanks inside a numeric field are ignored (an all-blank field is zero).
      std::string squeezed;
      for (char c : text) {
        if (c != ' ') squeezed += c;
      }
      text = squeezed;
    }
    switch (t) {
      case ItemType::Logical: {
        bool v;
        if (!parse_fortran_logical(text, v)) return bad_value(n, item, el, raw);
        static_cast<bool*>(item.data)[el.index] = v;
        return IoStatus::success();
      }
      case ItemType::Int32:
      case ItemType::Int64: {
        int64_t v;
        if (!parse_fortran_integer(text, v)) return bad_value(n, item, el, raw);
        if (t == ItemType::Int32) {
          if (v < INT32_MIN || v > INT32_MAX) return bad_value(n, item, el, raw);
          static_cast<int32_t*>(item.data)[el.index] = static_cast<int32_t>(v);
        } else {
          static_cast<int64_t*>(item.data)[el.index] = v;
        }
        return IoStatus::success();
      }
      default:
        break;
    }
    // Reals: the d of the descriptor is the implied decimals; a scale factor
    // divides a number written without exponent by 10^k (Inf and NaN stay).
    const int implied = n.d > 0 ? n.d : 0;
    if (modes_.scale != 0 && has_digit(text) && !has_exponent(text)) {
      text += 'E';
      text += std::to_string(-modes_.scale);
    }
    double v;
    float f;
    const bool single = t == ItemType::Real32 || t == ItemType::Complex32;
    if (single ? !parse_fortran_real(text, f, implied) : !parse_fortran_real(text, v, implied)) {
      return bad_value(n, item, el, raw);
    }
    switch (t) {
      case ItemType::Real32:
        static_cast<float*>(item.data)[el.index] = f;
        break;
      case ItemType::Real64:
        static_cast<double*>(item.data)[el.index] = v;
        break;
      case ItemType::Complex32: {
        auto& c = static_cast<std::complex<float>*>(item.data)[el.index];
        if (el.part == 0) {
          c.real(f);
        } else {
          c.imag(f);
        }
        break;
      }
      default: {
        auto& c = static_cast<std::complex<double>*>(item.data)[el.index];
        if (el.part == 0) {
          c.real(v);
        } else {
          c.imag(v);
        }
        break;
      }
    }
    return IoStatus::success();
  }

 private:
  static bool has_digit(std::string_view text) {
    for (char c : text)
      if (c >= '0' && c <= '9') return true;
    return false;
  }

  static bool has_exponent(std::string_view text) {
    bool digit = false;
    for (char c : text) {
      if (c >= '0' && c <= '9') {
        digit = true;
      } else if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') {
        return true;
      } else if ((c == '+' || c == '-') && digit) {
        return true;
      }
    }
    return false;
  }

  // The next w characters of the record, blank-padded past its end (PAD='YES').
  std::string_view take(size_t w) {
    std::string& out = take_buf_;
    out.clear();
    if (pos_ < rec_.size()) out.assign(rec_, pos_, w);
    if (out.size() < w) out.append(w - out.size(), ' ');
    pos_ += w;
    return out;
  }

  IoStatus read_text(const FormatNode& n, const InItem& item, const Element& el) {
    std::string& target = static_cast<std::string*>(item.data)[el.index];
    const size_t len = item.text_len;
    size_t w;
    if (n.w > 0) {
      w = static_cast<size_t>(n.w);
    } else if (len > 0) {
      w = len;
    } else {
      w = pos_ < rec_.size() ? rec_.size() - pos_ : 0;  // the rest of the record
    }
    std::string_view field = take(w);
    if (len == 0) {
      target.assign(field);
    } else if (w >= len) {
      target.assign(field.substr(w - len));  // the rightmost len characters
    } else {
      target.assign(field);
      target.append(len - w, ' ');
    }
    return IoStatus::success();
  }

  // Names the list item and, for an array, the element that failed.
  IoStatus bad_value(const FormatNode& n, const InItem& item, const Element& el,
                     std::string_view raw) {
    std::string where = "item " + std::to_string(el.item + 1);
    if (item.count > 1) where += " element " + std::to_string(el.index + 1);
    return IoStatus::error(IOERR_BAD_VALUE, "bad value '" + std::string(raw) + "' in field " +
                                                std::string(p_.spelling(n)) + " for " + where +
                                                " of format \"" + p_.text + "\"");
  }

  const Format::Program& p_;
  RecordSource& source_;
  std::string rec_;
  std::string take_buf_;
  std::string field_text_;
  size_t pos_ = 0;
  Modes modes_;
};

// Each element of the list through the data edit descriptor the walk gives
// it, until the list or the format ends; the first failure stops it.
template <class Run, class Item>
IoStatus transfer_items(const Format::Program& program, Run& run, std::span<const Item> items) {
  FormatWalk<Run> walk(program, run);
  ElementCursor<Item> cursor(items);
  IoStatus status;
  for (;;) {
    const FormatNode* n = walk.next(cursor.more(), status);
    if (!status.ok() || n == nullptr) return status;
    status = run.field(*n, cursor.item(), cursor.current());
    if (!status.ok()) return status;
    cursor.advance();
  }
}

// A statement on the parse of its format text (cached_format); a malformed
// text transfers nothing and returns the parse's failure.
template <class Item, class Records>
IoStatus run_format_text(std::string_view fmt_text, std::span<const Item> items, Records& records) {
  std::unique_ptr<Format::Program> scratch;
  IoStatus status;
  const Format::Program* program = cached_format(fmt_text, scratch, status);
  if (program == nullptr) return status;
  if constexpr (std::is_same_v<Item, OutItem>)
    return run_format_output(*program, items, records);
  else
    return run_format_input(*program, items, records);
}

}  // namespace

IoStatus run_format_output(const Format::Program& program, std::span<const OutItem> items,
                           RecordSink& sink) {
  OutputRun run(program, sink);
  const IoStatus status = transfer_items(program, run, items);
  if (!status.ok()) return status;
  return run.finish();
}

IoStatus run_format_input(const Format::Program& program, std::span<const InItem> items,
                          RecordSource& source) {
  InputRun run(program, source);
  IoStatus status = run.start();
  if (!status.ok()) return status;
  status = transfer_items(program, run, items);
  if (!status.ok()) return status;
  return IoStatus::success();
}

IoStatus run_format_output(std::string_view fmt_text, std::span<const OutItem> items,
                           RecordSink& sink) {
  return run_format_text(fmt_text, items, sink);
}

IoStatus run_format_input(std::string_view fmt_text, std::span<const InItem> items,
                          RecordSource& source) {
  return run_format_text(fmt_text, items, source);
}

}  // namespace tavik::rt

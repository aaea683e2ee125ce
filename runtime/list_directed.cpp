#include "runtime/list_directed.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <complex>
#include <cstddef>
#include <cstdint>

#include "runtime/edit_fields.hpp"
#include "runtime/list_scanner.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::rt {

namespace {

// Field widths after the separating blank: integers I11 / I20; reals
// 1PG16.9E2 (REAL) and 1PG25.17E3 (DOUBLE PRECISION), i.e. F form with
// trailing blanks where the exponent would stand, 1PE otherwise.
constexpr int int32_width = 11;
constexpr int int64_width = 20;
struct RealLayout {
  int w, d, e;
};
constexpr RealLayout real32_layout{16, 9, 2};
constexpr RealLayout real64_layout{25, 17, 3};

void append_real(std::string& out, double v, RealLayout l) {
  const size_t at = out.size();
  put_real_g(out, v, l.w, l.d, l.e);
  if (out.find('E', at) != std::string::npos) {
    out.resize(at);
    put_real_e(out, v, l.w, l.d - 1, l.e, 1);
  }
}

// (re,im) without blanks inside, right-justified in the width of two real
// fields and their punctuation.
void append_complex(std::string& out, double re, double im, RealLayout l) {
  std::string parts;
  append_real(parts, re, l);
  const std::string_view r = trim(parts);
  std::string iparts;
  append_real(iparts, im, l);
  const std::string_view i = trim(iparts);
  const size_t len = r.size() + i.size() + 3;
  const size_t width = static_cast<size_t>(2 * l.w + 3);
  if (len < width) out.append(width - len, ' ');
  out.push_back('(');
  out.append(r);
  out.push_back(',');
  out.append(i);
  out.push_back(')');
}

void append_element(std::string& out, const OutItem& item, size_t k) {
  switch (item.type) {
    case ItemType::Int32:
      put_integer(out, static_cast<const int32_t*>(item.data)[k], int32_width);
      break;
    case ItemType::Int64:
      put_integer(out, static_cast<const int64_t*>(item.data)[k], int64_width);
      break;
    case ItemType::Real32:
      append_real(out, static_cast<const float*>(item.data)[k], real32_layout);
      break;
    case ItemType::Real64:
      append_real(out, static_cast<const double*>(item.data)[k], real64_layout);
      break;
    case ItemType::Complex32: {
      const auto c = static_cast<const std::complex<float>*>(item.data)[k];
      append_complex(out, c.real(), c.imag(), real32_layout);
      break;
    }
    case ItemType::Complex64: {
      const auto c = static_cast<const std::complex<double>*>(item.data)[k];
      append_complex(out, c.real(), c.imag(), real64_layout);
      break;
    }
    case ItemType::Logical:
      out.push_back(static_cast<const bool*>(item.data)[k] ? 'T' : 'F');
      break;
    case ItemType::Text: {
      const std::string_view t = static_cast<const std::string_view*>(item.data)[k];
      if (item.text_len > 0) {
        out.append(t.substr(0, std::min(t.size(), item.text_len)));
        if (t.size() < item.text_len) out.append(item.text_len - t.size(), ' ');
      } else {
        out.append(t);
      }
      break;
    }
  }
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Characters that end an undelimited value, or may start one the quick
// reading below leaves to the scanner.
constexpr std::array<uint8_t, 256> value_end = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned char c : std::string_view(" \t\r,/")) t[c] = 1;
  t[static_cast<unsigned char>('*')] = 2;  // a repeat count
  return t;
}();

bool reads_in_place(ItemType t) {
  return t == ItemType::Real64 || t == ItemType::Real32 || t == ItemType::Int32 ||
         t == ItemType::Int64;
}

// The usual statement, numbers separated by blanks or single commas that
// all lie on the first record, read in place. False where anything else
// occurs (a null value, a repeat, '/', a value that does not convert, too
// few values in the record): the scanner then reads the statement from the
// start of the record, storing the same values again.
// A real in the plain decimal form that ends at a separator or the record
// end: from_chars reads it where it stands, and the value is the one the
// scanner's text of it would give. Advances p past it; false otherwise.
template <class T>
bool read_plain_real(const char*& p, const char* end, void* element) {
  const char* q = p;
  const bool negative = *q == '-';
  if (*q == '-' || *q == '+') ++q;
  if (q == end || !((*q >= '0' && *q <= '9') || *q == '.')) return false;
  T v;
  const auto [ptr, ec] = std::from_chars(q, end, v, std::chars_format::general);
  if (ec != std::errc() || (ptr != end && value_end[static_cast<unsigned char>(*ptr)] != 1)) {
    return false;
  }
  *static_cast<T*>(element) = negative ? -v : v;
  p = ptr;
  return true;
}

bool read_record_in_place(std::string_view line, std::span<const InItem> items) {
  const char* p = line.data();
  const char* const end = p + line.size();
  detail::ListValue value;
  for (const InItem& item : items) {
    const size_t size = detail::element_size(item.type);
    auto* base = static_cast<std::byte*>(item.data);
    for (size_t k = 0; k < item.count; ++k) {
      while (p < end && is_blank(*p)) ++p;
      if (p == end) return false;
      const char c = *p;
      if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.')) return false;
      void* const element = base + k * size;
      const bool plain = item.type == ItemType::Real64   ? read_plain_real<double>(p, end, element)
                         : item.type == ItemType::Real32 ? read_plain_real<float>(p, end, element)
                                                         : false;
      if (!plain) {
        const char* const start = p;
        while (p < end && value_end[static_cast<unsigned char>(*p)] == 0) ++p;
        if (p < end && value_end[static_cast<unsigned char>(*p)] == 2) return false;
        value.text = std::string_view(start, static_cast<size_t>(p - start));
        if (!detail::store_value(item.type, element, 0, value, false)) return false;
      }
      while (p < end && is_blank(*p)) ++p;
      if (p < end && *p == ',') ++p;
    }
  }
  return true;
}

IoStatus end_of_list_input(const IoStatus& source_status) {
  if (source_status.end_of_file()) {
    return IoStatus::error(IOSTAT_END, "end of file in list-directed read");
  }
  return source_status;
}

IoStatus scan_items(detail::ListScanner& scanner, std::span<const InItem> items);

IoStatus read_items(detail::LineSource& source, std::span<const InItem> items) {
  bool any = false;
  bool in_place = true;
  for (const InItem& item : items) {
    any = any || item.count > 0;
    in_place = in_place && reads_in_place(item.type);
  }
  if (!any) {
    // An empty list still consumes one record.
    std::string_view line;
    const IoStatus st = source.next(line);
    return st.ok() ? st : end_of_list_input(st);
  }
  if (in_place) {
    std::string_view line;
    const IoStatus st = source.next(line);
    if (!st.ok()) return end_of_list_input(st);
    if (read_record_in_place(line, items)) return IoStatus::success();
    detail::ListScanner scanner(source, false, line);
    return scan_items(scanner, items);
  }
  detail::ListScanner scanner(source, false);
  return scan_items(scanner, items);
}

// The general reading, from the scanner's position.
IoStatus scan_items(detail::ListScanner& scanner, std::span<const InItem> items) {
  auto source_failure = [&] { return end_of_list_input(scanner.source_status()); };
  detail::ListValue value;
  int64_t left = 0;  // copies of `value` not yet used
  size_t item_number = 0;
  for (const InItem& item : items) {
    const size_t size = detail::element_size(item.type);
    auto* base = static_cast<std::byte*>(item.data);
    for (size_t k = 0; k < item.count; ++k) {
      ++item_number;
      if (left == 0) {
        switch (scanner.next(value)) {
          case detail::ScanResult::Value:
            break;
          case detail::ScanResult::Slash:
            return IoStatus::success();
          case detail::ScanResult::End:
            return source_failure();
          default:
            return IoStatus::error(
                IOERR_BAD_VALUE,
                scanner.message() + " in item " + std::to_string(item_number) + " of list input");
        }
        left = value.repeat;
      }
      --left;
      if (!value.null &&
          !detail::store_value(item.type, base + k * size, item.text_len, value, false)) {
        return IoStatus::error(IOERR_BAD_VALUE, "bad value '" + std::string(value.text) +
                                                    "' for item " + std::to_string(item_number) +
                                                    " of list input");
      }
    }
  }
  return IoStatus::success();
}

}  // namespace

namespace {
// The one record list-directed output of the items makes, appended to record.
void build_record(std::span<const OutItem> items, std::string& record) {
  size_t reserve = 0;
  for (const OutItem& item : items) reserve += item.count * 26;
  record.reserve(record.size() + reserve);
  bool after_text = false;
  for (const OutItem& item : items) {
    const bool is_text = item.type == ItemType::Text;
    for (size_t k = 0; k < item.count; ++k) {
      // Every value is preceded by one blank, except a text after a text.
      if (!(is_text && after_text)) record.push_back(' ');
      append_element(record, item, k);
      after_text = is_text;
    }
  }
}
}  // namespace

void list_directed_records(std::span<const OutItem> items, std::vector<std::string>& records) {
  std::string record;
  build_record(items, record);
  records.push_back(std::move(record));
}

IoStatus write_list_directed(int32_t unit, std::span<const OutItem> items) {
  // The thread's record buffer keeps its capacity from one statement to the next.
  thread_local std::string record;
  record.clear();
  build_record(items, record);
  return write_text_record(unit, record);
}

IoStatus read_list_directed(int32_t unit, std::span<const InItem> items) {
  detail::UnitSource source(unit);
  return read_items(source, items);
}

IoStatus read_list_directed_records(std::span<const std::string> records,
                                    std::span<const InItem> items) {
  detail::RecordSource source(records);
  return read_items(source, items);
}

std::string list_directed_value(float v) {
  std::string out;
  append_real(out, v, real32_layout);
  return out;
}

std::string list_directed_value(double v) {
  std::string out;
  append_real(out, v, real64_layout);
  return out;
}

std::string list_directed_value(int32_t v) {
  std::string out;
  put_integer(out, v, int32_width);
  return out;
}

std::string list_directed_value(bool v) {
  return v ? "T" : "F";
}

namespace detail {
// Shared with the namelist writer.
void append_list_field(std::string& out, ItemType type, const void* element) {
  OutItem item{type, element, 1};
  append_element(out, item, 0);
}
}  // namespace detail

}  // namespace tavik::rt

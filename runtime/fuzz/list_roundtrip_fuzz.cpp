// Reals taken from arbitrary bytes, written list-directed or by a format and
// read back: the layouts carry enough digits (9 for REAL, 17 for DOUBLE PRECISION) that
// every finite value (negative zero and subnormals included) must come back
// bit for bit, and infinities and NaN as themselves. This checks the digit generation of the writer
// against the number reading of the reader on values no table would list.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"

namespace {

template <class T>
bool same_value(T a, T b) {
  if (std::isnan(a)) return std::isnan(b);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Written and read back list-directed, or with a format of enough digits:
// 1PE with 9 (REAL) or 17 (DOUBLE PRECISION) significant digits.
template <class T>
void round_trip(const uint8_t* data, size_t size, bool formatted) {
  using namespace tavik::rt;
  std::vector<T> values(size / sizeof(T));
  if (values.empty()) return;
  std::memcpy(values.data(), data, values.size() * sizeof(T));
  std::vector<std::string> records;
  const OutItem item = make_out_span(values.data(), values.size());
  const std::string_view fmt = sizeof(T) == 8 ? "(1P3E26.16E3)" : "(1P5E17.8E2)";
  if (formatted) {
    if (!format_records(fmt, std::span<const OutItem>(&item, 1), records).ok()) __builtin_trap();
  } else {
    list_directed_records(std::span<const OutItem>(&item, 1), records);
  }
  std::vector<T> back(values.size(), T(7));
  const InItem in = make_in_span(back.data(), back.size());
  const IoStatus st = formatted
                          ? read_formatted_records(records, fmt, std::span<const InItem>(&in, 1))
                          : read_list_directed_records(records, std::span<const InItem>(&in, 1));
  if (!st.ok()) __builtin_trap();
  for (size_t k = 0; k < values.size(); ++k)
    if (!same_value(values[k], back[k])) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the precision and the layout; the rest are the values.
  const bool formatted = (data[0] & 2) != 0;
  if (data[0] & 1)
    round_trip<double>(data + 1, size - 1, formatted);
  else
    round_trip<float>(data + 1, size - 1, formatted);
  return 0;
}

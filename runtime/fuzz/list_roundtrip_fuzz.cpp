// Reals taken from arbitrary bytes, written list-directed and read back:
// the layout carries enough digits (9 for REAL, 17 for DOUBLE PRECISION) that
// every finite value (negative zero and subnormals included) must come back
// bit for bit, and infinities and NaN as themselves. This checks the digit generation of the writer against the
// number reading of the reader on values no table would list.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/list_directed.hpp"

namespace {

template <class T>
bool same_value(T a, T b) {
  if (std::isnan(a)) return std::isnan(b);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <class T>
void round_trip(const uint8_t* data, size_t size) {
  std::vector<T> values(size / sizeof(T));
  if (values.empty()) return;
  std::memcpy(values.data(), data, values.size() * sizeof(T));
  std::vector<std::string> records;
  const tavik::rt::OutItem item = tavik::rt::make_out_span(values.data(), values.size());
  tavik::rt::list_directed_records(std::span<const tavik::rt::OutItem>(&item, 1), records);
  std::vector<T> back(values.size(), T(7));
  const tavik::rt::InItem in = tavik::rt::make_in_span(back.data(), back.size());
  const tavik::rt::IoStatus st =
      tavik::rt::read_list_directed_records(records, std::span<const tavik::rt::InItem>(&in, 1));
  if (!st.ok()) __builtin_trap();
  for (size_t k = 0; k < values.size(); ++k)
    if (!same_value(values[k], back[k])) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the precision; the rest are the values.
  if (data[0] & 1)
    round_trip<double>(data + 1, size - 1);
  else
    round_trip<float>(data + 1, size - 1);
  return 0;
}

// The list-directed reader takes a statement of numbers only straight from
// the record and leaves everything else to its general scanner. Both roads
// must agree: the same records are read once into numbers only and once with
// an empty text item added, which sends the statement to the scanner; the
// statuses and every value must match.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/list_directed.hpp"

namespace {

using namespace tavik::rt;

struct Targets {
  double d[3] = {-1, -1, -1};
  float f[2] = {-1, -1};
  int32_t i[2] = {-1, -1};
  int64_t k = -1;
};

IoStatus read(const std::vector<std::string>& records, Targets& t, bool general) {
  std::string none;
  std::vector<InItem> items = {make_in_span(t.d, 3), make_in_span(t.f, 2), make_in_span(t.i, 2),
                               make_in_item(t.k)};
  if (general) items.push_back(InItem{ItemType::Text, &none, 0, 0});
  return read_list_directed_records(records, items);
}

template <class T>
bool same(T a, T b) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(a)) return std::isnan(b);
  }
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> records(1);
  for (size_t n = 0; n < size; ++n) {
    if (data[n] == '\n')
      records.emplace_back();
    else
      records.back().push_back(static_cast<char>(data[n]));
  }
  Targets quick, general;
  const IoStatus a = read(records, quick, false);
  const IoStatus b = read(records, general, true);
  if (a.code != b.code) __builtin_trap();
  if (!a.ok()) return 0;  // values stored before a failure may differ in number
  for (int n = 0; n < 3; ++n)
    if (!same(quick.d[n], general.d[n])) __builtin_trap();
  for (int n = 0; n < 2; ++n)
    if (!same(quick.f[n], general.f[n]) || quick.i[n] != general.i[n]) __builtin_trap();
  if (quick.k != general.k) __builtin_trap();
  return 0;
}

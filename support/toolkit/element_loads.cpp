#include "support/toolkit/element_loads.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "support/results/record_access.hpp"
#include "support/results/record_readers.hpp"
#include "support/toolkit/element_types.hpp"
#include "support/toolkit/model_access.hpp"

namespace tavik::support {

namespace {

// Kind of each type index of the toolkit's lookup (1 .. 70 the types, 71
// the types 100 .. 163).
constexpr std::array<int8_t, 72> kind_of_index = [] {
  std::array<int8_t, 72> k{};
  auto set = [&k](int8_t kind, std::initializer_list<int> idx) {
    for (int i : idx) k[i] = kind;
  };
  set(1, {3, 6, 8, 9});
  set(2, {24, 25, 26, 28, 59, 60, 61, 63, 64});
  set(3, {27, 29});
  set(4, {36, 37, 38});
  set(5, {20, 21, 30, 31, 32, 33, 71});
  set(6, {55, 56, 57, 58});
  set(7, {41, 42, 43, 44});
  set(8, {10});
  set(9, {15, 23});
  set(10, {11, 12});
  set(11, {18, 40});
  set(12, {13, 19});
  set(13, {34, 35});
  set(14, {70});
  return k;
}();

constexpr int32_t found = 0, found_more = 7351, found_last = 7352;

}  // namespace

void ELTKND(int32_t t, int32_t& kind, int32_t& status) {
  int32_t idx = 0;
  ELTIDX(t, idx, status);
  kind = status == 0 && idx >= 1 && idx <= 71 ? kind_of_index[idx] : 0;
  if (status != 0) status = -1;
}

void GEOELL(int32_t e, int32_t& marker) {
  marker = 0;
  int32_t lc = 1;
  GEOLLC("GET", lc);
  std::array<float, 64> rec{};
  int32_t nwg = 0, flag = 0;
  const std::array<int32_t, 1> element{e};
  GRES73("GELMNT1", nwg, element, 1, rec, static_cast<int32_t>(rec.size()), flag);
  if ((flag != found && flag != 7304) || nwg < 4) return;
  // the type as stored may carry a sign, which does not change the kind
  int32_t kind = 0, status = 0;
  ELTKND(std::abs(static_cast<int32_t>(std::lround(rec[3]))), kind, status);
  if (kind != 2 && kind != 3 && kind != 13 && kind != 5) return;
  // the element's surface loads in the load case, record by record
  const std::array<int32_t, 2> refs{lc, e};
  GRES73("BEUSLO", nwg, refs, 2, rec, static_cast<int32_t>(rec.size()), flag);
  double a = 0;
  std::string group = "BEUSLO";
  for (;;) {
    if (flag != found && flag != found_more && flag != found_last && flag != 7304) return;
    // words: count, load case, load type, ..., side (9), value (10)
    const bool type3 = nwg >= 10 && std::lround(rec[2]) == 3;
    if (type3 && kind != 5) {
      a = static_cast<double>(rec[9]) * rec[8];
      break;
    }
    if (type3 && rec[9] != 0) a += rec[8];
    if (flag != found_more) {
      if (kind != 5) return;  // no type-3 load on the shell
      break;
    }
    int32_t len = static_cast<int32_t>(rec.size());
    GREC73(group, nwg, rec, len, flag);
  }
  marker = static_cast<int32_t>(std::lround(a));
}

}  // namespace tavik::support

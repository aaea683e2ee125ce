#pragma once
// A wetted-geometry table file (FILE_GEOPRESS) for the tests and benchmarks
// of the dry panels: nlev levels over the height H (solver units), two
// table entries a level at (0, 0) and (1, 0) with the values
// (1, 0, 0, 1, 1), and for every panel and level k the vectors
// a = (0, 0, k H / nlev / 10), b = (0.1, 0, 0), c = (0, 0.1, 0),
// d = (0, 0, 0.1). Returns false when a record cannot be written.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"

namespace tavik::testing {

inline bool write_geopress_tables(const std::string& file, int32_t panels, int32_t nlev, float H,
                                  int32_t unit = 97) {
  rt::OpenSpec s;
  s.file = file;
  s.status = rt::FileStatus::Replace;
  s.form = rt::Form::Unformatted;
  if (!rt::open_unit(unit, s).ok()) return false;
  bool ok = rt::write_unf(unit, nlev, panels, H).ok() &&
            rt::write_unf(unit, std::vector<int32_t>(static_cast<size_t>(nlev), 2)).ok();
  for (int32_t k = 1; ok && k <= nlev; ++k)
    ok = rt::write_unf(unit, std::vector<float>{0, 0, 1, 0}).ok();
  for (int32_t k = 1; ok && k <= nlev; ++k)
    ok = rt::write_unf(unit, std::vector<float>{1, 0, 0, 1, 1, 1, 0, 0, 1, 1}).ok();
  for (int32_t i = 1; ok && i <= panels; ++i)
    for (int32_t k = 1; ok && k <= nlev; ++k) {
      // a1 b1 c1 d1 a2 b2 c2 d2 a3 b3 c3 d3
      const float a3 = 0.1f * static_cast<float>(k) * H / static_cast<float>(nlev);
      ok = rt::write_unf(unit, std::vector<float>{0, 0.1f, 0, 0, 0, 0, 0.1f, 0, a3, 0, 0, 0.1f})
               .ok();
    }
  return rt::close_unit(unit).ok() && ok;
}

}  // namespace tavik::testing

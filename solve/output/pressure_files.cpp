#include "solve/output/pressure_files.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/debug_log.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {
namespace {

[[noreturn]] void write_failed(const std::string& file_name) {
  (void)rt::write_list(6, "ERROR: Not able to write data to unit: " + file_name);
  support::error_stop();
}

}  // namespace

void write_pliv_file(const PlivStep& st, std::span<const float> pressure,
                     std::span<const float> hydrostatic, const geometry::PANEL_ARRAYS& pa) {
  if (st.unit == 0 || !(st.time > 0.0f)) {
    if (st.DEBUGLOG) geometry::write_debug_log("PLIV-file is not written");
    return;
  }
  const int32_t n = st.ILIN != 0 ? st.nbody + st.npan_dry : st.nbody;
  const float scale = st.DENSITY * st.GRAV * st.ALENGTH;
  std::vector<float> values(static_cast<size_t>(std::max(n, 0)));
  for (int32_t j = 1; j <= n; ++j) {
    const float p = pressure[pa.body_pan(j) - 1];
    values[j - 1] = (st.HS_INCLUDED ? p : p - hydrostatic[j - 1]) * scale;
  }
  const float ts = st.time * std::sqrt(st.ALENGTH / st.GRAV);
  const size_t first = std::min<size_t>(values.size(), 100);
  const std::span<const float> v(values);
  bool ok = rt::write_fmt(st.unit, "(F11.3,100(1PE13.5))", ts, v.first(first)).ok();
  for (size_t at = first; ok && at < values.size(); at += 100)
    ok = rt::write_fmt(st.unit, "(11X,100(1PE13.5))",
                       v.subspan(at, std::min<size_t>(100, values.size() - at)))
             .ok();
  if (!ok) write_failed(st.file_name);
}

void write_kr_pressures(int32_t trace, std::span<const float> pressure, int32_t nnode,
                        int32_t nbody, int32_t npan_dry, int32_t unit, bool DEBUGLOG,
                        const geometry::PANEL_ARRAYS& pa) {
  if (DEBUGLOG) geometry::write_debug_log("Write pressures to KR-file:", trace);
  std::vector<float> S(static_cast<size_t>(std::max(nnode, 0)), 0.0f), W(S.size(), 0.0f);
  for (int32_t j = 1; j <= nbody + npan_dry; ++j) {
    const int32_t k = pa.body_pan(j);
    const float a = pa.body_area(j), c = pressure[k - 1] * a;
    for (int q = 1; q <= 4; ++q) {
      const int32_t m = pa.pan_nodes(4 * int64_t{k - 1} + q);
      S[m - 1] += c;
      W[m - 1] += a;
    }
  }
  for (size_t m = 0; m < S.size(); ++m)
    if (W[m] > 0.0f) S[m] /= W[m];
  if (!S.empty() && !rt::write_fmt(unit, "(6E12.5)", std::span<const float>(S)).ok())
    write_failed(rt::inquire_unit(unit).name);
}

}  // namespace tavik::solve

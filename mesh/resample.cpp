/*
 * Spreads m points evenly along a polyline by cumulative chord length, overwriting the input
 * arrays. The checked function tests the counts and array sizes, fills arc, copies the points to
 * wx, wy, wz and interpolates each output from those copies. The span form of resample_polyline
 * turns any status but ok into listing lines followed by error_stop, and the FArray form only
 * wraps its arrays in spans and forwards to it.
 */
#include "mesh/resample.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::mesh {

namespace {

constexpr float vertex_match_tolerance = 1.0e-6f;  // absolute, in the length unit of the points

// Value of one coordinate at arc length d. Every segment is visited and the
// last one that matches decides, so that at a repeated vertex the later copy wins.
float value_at(std::span<const float> c, std::span<const float> arc, int32_t n, float d) {
  // Stays 0 when no segment covers d, as happens when a length is NaN.
  float v = 0.0f;
  for (int32_t j = 0; j + 1 < n; ++j) {
    const float a0 = arc[j];
    const float a1 = arc[j + 1];
    // Vertices are tested before the interior, so a zero-length or very short segment yields a
    // stored coordinate and never divides by a tiny a1 - a0.
    if (std::fabs(d - a0) < vertex_match_tolerance) {
      v = c[j];
    } else if (std::fabs(d - a1) < vertex_match_tolerance) {
      v = c[j + 1];
    } else if ((a0 < d && d < a1) || (a1 < d && d < a0)) {
      // Coordinates 2 and 6 at arc lengths 1 and 3 give 2 + (4 / 2) * 0.5 = 3 for d = 1.5.
      v = c[j] + ((c[j + 1] - c[j]) / (a1 - a0)) * (d - a0);
    }
  }
  return v;
}

}  // namespace

ResampleStatus resample_polyline_checked(int32_t n, std::span<float> x, std::span<float> y,
                                         std::span<float> z, int32_t m, std::span<float> arc,
                                         std::span<float> wx, std::span<float> wy,
                                         std::span<float> wz) {
  // This test comes first, so m <= 0 succeeds whatever n is; m == 1 must be caught before the
  // spacing divides by m - 1.
  if (m <= 0) return ResampleStatus::ok;
  if (n < 2) return ResampleStatus::too_few_input_points;
  if (m == 1) return ResampleStatus::one_output_point;
  // x, y, z hold both input and output, the work arrays only the input: n = 5 and m = 20 need 20
  // and 5 entries.
  const size_t need_xyz = static_cast<size_t>(std::max(n, m));
  const size_t need_n = static_cast<size_t>(n);
  if (x.size() < need_xyz || y.size() < need_xyz || z.size() < need_xyz || arc.size() < need_n ||
      wx.size() < need_n || wy.size() < need_n || wz.size() < need_n) {
    return ResampleStatus::arrays_too_short;
  }

  arc[0] = 0.0f;
  for (int32_t i = 1; i < n; ++i) {
    const float dx = x[i] - x[i - 1];
    const float dy = y[i] - y[i - 1];
    const float dz = z[i] - z[i - 1];
    arc[i] = arc[i - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  const float total = arc[n - 1];
  // A total of 12 with m = 5 gives h = 3 and targets 0, 3, 6, 9, 12. Coinciding points give h = 0,
  // and every output repeats that point.
  const float h = total / static_cast<float>(m - 1);

  // The loop below overwrites x, y, z while later outputs still need the input points.
  std::copy_n(x.begin(), n, wx.begin());
  std::copy_n(y.begin(), n, wy.begin());
  std::copy_n(z.begin(), n, wz.begin());

  for (int32_t k = 0; k < m; ++k) {
    float d = static_cast<float>(k) * h;
    // Rounding can carry the last k * h past total, beyond the reach of every segment; the clamp
    // makes it land on the last input point.
    if (d > total) d = total;
    x[k] = value_at(wx, arc, n, d);
    y[k] = value_at(wy, arc, n, d);
    z[k] = value_at(wz, arc, n, d);
  }
  return ResampleStatus::ok;
}

void report_resample_failure(ResampleStatus status, int32_t n, int32_t m,
                             const ResampleSite& site) {
  const std::string where = std::string(site.patch_word) + " " + std::to_string(site.patch) + ", " +
                            std::string(site.curve_word) + " " + std::to_string(site.curve);
  rt::write_list(6, std::string("ERROR: Error detected in resample_polyline, called from ") +
                        std::string(site.routine));
  switch (status) {
    case ResampleStatus::too_few_input_points:
      rt::write_list(6, "Line of " + where + " has fewer than 2 points; points =", n);
      break;
    case ResampleStatus::one_output_point:
      rt::write_list(6, "Line of " + where + " cannot be resampled to 1 point; points =", m);
      break;
    case ResampleStatus::arrays_too_short:
      rt::write_list(6, "Line of " + where + " exceeds the work arrays; points in, out =", n, m);
      break;
    case ResampleStatus::ok:
      break;
  }
  rt::write_list(
      6, std::string("Please check the input of this ") + std::string(site.patch_word) + ".");
}

void resample_polyline(int32_t n, std::span<float> x, std::span<float> y, std::span<float> z,
                       int32_t m, std::span<float> arc, std::span<float> wx, std::span<float> wy,
                       std::span<float> wz, const ResampleSite& site) {
  const ResampleStatus status = resample_polyline_checked(n, x, y, z, m, arc, wx, wy, wz);
  if (status == ResampleStatus::ok) return;
  report_resample_failure(status, n, m, site);
  support::error_stop();
}

void resample_polyline(int32_t n, rt::FArray<float, 1>& x, rt::FArray<float, 1>& y,
                       rt::FArray<float, 1>& z, int32_t m, rt::FArray<float, 1>& arc,
                       rt::FArray<float, 1>& wx, rt::FArray<float, 1>& wy, rt::FArray<float, 1>& wz,
                       const ResampleSite& site) {
  // Element 1 of each array becomes index 0 of its span.
  const auto view = [](rt::FArray<float, 1>& a) { return std::span<float>(a.data(), a.size()); };
  resample_polyline(n, view(x), view(y), view(z), m, view(arc), view(wx), view(wy), view(wz), site);
}

}  // namespace tavik::mesh

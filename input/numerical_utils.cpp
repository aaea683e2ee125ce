/*
 * Interpolates real and complex tables in one and two dimensions, and adds helpers for sorting,
 * angles and the wave number. The single-precision lookups walk from a hint the caller keeps and
 * they update, which makes a query near the previous one cheap; interpolate_1d and interpolate_2d
 * bisect instead. For two-dimensional complex data locate_dataset_cell finds the corners and local
 * coordinates, and interpolate_dataset_2d_cell weights the corner values. Interval and cell
 * indices are 1-based while spans count from 0, hence the - 1 in the accesses. Bad input is
 * returned as a DatasetCheck or stops the run through stop_with, depending on the entry point.
 */
#include "input/numerical_utils.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::input {

namespace {

constexpr int32_t print_unit = 6;

// Single-precision constants of the phase arithmetic.
constexpr float pi_f = 3.1415927f;
constexpr float two_pi_f = 6.2831855f;
// Below this amplitude a complex number has no usable direction, and vector_angle_deg gives it the
// angle 0.
constexpr double amplitude_floor = 1e-10;

[[noreturn]] void stop_with(int32_t unit, std::string_view line) {
  rt::write_list(unit, line);
  support::error_stop();
}

// For widths up to 1 the tolerance is absolute. Above 1 the test reads w <= w * tolerance, which a
// tolerance below 1 never meets.
bool without_width(float a, float b) {
  const float w = std::fabs(b - a);
  return w <= std::max(w, 1.0f) * cell_width_tolerance;
}

// Maps a .. b to -1 .. 1: x = 3 in 2 .. 6 gives (6 - 8) / 4 = -0.5. A cell without width returns
// 1, which avoids the division by zero and puts the whole weight on the upper end. The clamp makes
// x outside the cell take the value of the nearer end.
float cell_coordinate(float x, float a, float b) {
  if (without_width(a, b)) return 1.0f;
  return std::clamp((2.0f * x - a - b) / (b - a), -1.0f, 1.0f);
}

// Strictly increasing abscissae, as the double-precision tables require.
bool strictly_increasing(std::span<const double> x) {
  for (size_t i = 1; i < x.size(); ++i) {
    if (x[i] - x[i - 1] <= 0.0) return false;
  }
  return true;
}

// Lower index lo (1-based) of the interval of q by bisection; q within the table.
size_t bisect(std::span<const double> x, double q) {
  // The loop keeps x[lo - 1] <= q, so a q on an inner point belongs to the interval on its right,
  // while q on the last point gives the last interval. For x = 1, 2, 4, 8 and q = 4, mid = 2 and
  // then mid = 3 both raise lo, and the result is 3. A table of one point gives 1 at once.
  size_t lo = 1;
  size_t hi = x.size();
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (q < x[mid - 1]) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo;
}

// Value on the segment lo..lo+1 of a table (1-based lo); a table of one point
// is its value.
double segment_value(std::span<const double> x, std::span<const double> y, size_t lo, double q) {
  // A single point has no x[lo] to form a segment with.
  if (x.size() == 1) return y[0];
  const double t = (q - x[lo - 1]) / (x[lo] - x[lo - 1]);
  return t * y[lo] + (1.0 - t) * y[lo - 1];
}

}  // namespace

void amplitude_phase(complex_f z, double& amplitude, float& phase) {
  // The squares are formed in double, where those of large floats cannot overflow. The phase is in
  // radians.
  const double re = z.real();
  const double im = z.imag();
  amplitude = std::sqrt(re * re + im * im);
  phase = vector_angle_deg(z) * (pi_f / 180.0f);
}

// Brings two phases from -pi .. pi within half a turn of each other by adding a full turn to the
// smaller one. For phi1 = -3 and phi2 = 3 the difference 6 exceeds pi, phi1 becomes 3.283 and the
// remaining difference is 0.283.
void unwrap_phases(float& phi1, float& phi2) {
  if (phi2 - phi1 > pi_f) {
    phi1 += two_pi_f;
  } else if (phi2 - phi1 < -pi_f) {
    phi2 += two_pi_f;
  }
}

// Returns k with grid[k - 1] <= x < grid[k], 0 below the first point and n at or above the last;
// the grid must ascend. With the grid 1, 2, 4, hint 1 and x = 4 the upward walk goes 1, 2, 3 and
// returns 3.
int32_t locate_interval(float x, std::span<const float> grid, int32_t& hint) {
  const int32_t n = static_cast<int32_t>(grid.size());
  // The clamp accepts whatever hint holds, including the 0 an earlier call stored or an index from
  // a longer grid.
  int32_t k = std::max(std::min(hint, n - 1), 1);
  if (n == 0) {
    k = 0;
  } else {
    while (k >= 1 && x < grid[k - 1]) --k;
    while (k >= 1 && k < n && x >= grid[k]) ++k;
  }
  hint = k;
  return k;
}

complex_f interpolate_dataset_2d_cell(float xi, float eta, complex_f d11, complex_f d21,
                                      complex_f d22, complex_f d12) {
  // The four weights add up to 4, hence the factor 0.25 below. At xi = eta = 1 only w22 is left,
  // with the value 4, and the result is d22.
  const float w11 = (1.0f - xi) * (1.0f - eta);
  const float w21 = (1.0f + xi) * (1.0f - eta);
  const float w22 = (1.0f + xi) * (1.0f + eta);
  const float w12 = (1.0f - xi) * (1.0f + eta);
  return 0.25f * (w11 * d11 + w21 * d21 + w22 * d22 + w12 * d12);
}

bool locate_dataset_cell(const float point[2], std::span<const float> WvFreq1,
                         std::span<const float> WvDir1, int32_t hint[2], DatasetCell& cell) {
  const int32_t nf = static_cast<int32_t>(WvFreq1.size());
  const int32_t nd = static_cast<int32_t>(WvDir1.size());
  if (nf == 0 || nd == 0) return false;

  const float f = point[0];
  float beta = point[1];
  // Reduces the direction to one turn before the search, so -30 becomes 330; the grid directions
  // are compared in that range.
  beta = beta - 360.0f * std::floor(beta / 360.0f);

  const int32_t kf = locate_interval(f, WvFreq1, hint[0]);
  const int32_t kd = locate_interval(beta, WvDir1, hint[1]);

  // Frequency cell, clamped at both ends of the grid.
  int32_t i1 = kf;
  // Outside the grid the first or last cell is used, and the clamp in cell_coordinate then holds
  // the end value. With a single frequency i1 = i2 = 1, a cell without width.
  if (kf == 0) i1 = 1;
  if (kf == nf) i1 = std::max(nf - 1, 1);
  const int32_t i2 = std::min(i1 + 1, nf);

  // Direction cell, periodic over 360 degrees.
  int32_t j1 = 1;
  int32_t j2 = 1;
  float d1 = WvDir1[0];
  float d2 = WvDir1[0];
  if (nd > 1) {
    if (kd >= 1 && kd < nd) {
      j1 = kd;
      j2 = kd + 1;
      d1 = WvDir1[j1 - 1];
      d2 = WvDir1[j2 - 1];
    } else if (kd == nd) {
      // Past the last direction the cell closes the circle to the first one, a turn further on.
      // With directions 0, 90, 180, 270 and beta = 315 it spans 270 .. 360 and eta is 0, halfway
      // between columns 4 and 1.
      j1 = nd;
      j2 = 1;
      d1 = WvDir1[nd - 1];
      d2 = beta > d1 ? WvDir1[0] + 360.0f : WvDir1[0];
    } else {
      // Below the first direction the last one is moved back a turn instead: for a grid from 10 to
      // 350 and beta = 0 the cell spans -10 .. 10.
      j1 = nd;
      j2 = 1;
      d1 = WvDir1[nd - 1] - 360.0f;
      d2 = WvDir1[0];
    }
  }

  cell.i1 = i1, cell.i2 = i2, cell.j1 = j1, cell.j2 = j2;
  cell.xi = cell_coordinate(f, WvFreq1[i1 - 1], WvFreq1[i2 - 1]);
  cell.eta = cell_coordinate(beta, d1, d2);
  return true;
}

DatasetCheck try_interpolate_dataset_2d(const float point[2],
                                        const rt::FArray<complex_f, 2>& DataSet2D,
                                        std::span<const float> WvFreq1,
                                        std::span<const float> WvDir1, int32_t hint[2],
                                        complex_f& result) {
  // The extents are compared before any element is used, since the cell indices come from the two
  // grids alone. On a result other than ok, result and hint stay as they were.
  if (static_cast<int64_t>(WvFreq1.size()) != DataSet2D.extent(1))
    return DatasetCheck::frequency_extent;
  if (static_cast<int64_t>(WvDir1.size()) != DataSet2D.extent(2))
    return DatasetCheck::direction_extent;
  DatasetCell c;
  if (!locate_dataset_cell(point, WvFreq1, WvDir1, hint, c)) return DatasetCheck::empty_grid;
  const auto& D = DataSet2D;
  result = interpolate_dataset_2d_cell(c.xi, c.eta, D(c.i1, c.j1), D(c.i2, c.j1), D(c.i2, c.j2),
                                       D(c.i1, c.j2));
  return DatasetCheck::ok;
}

std::string_view dataset_check_message(DatasetCheck check) {
  switch (check) {
    case DatasetCheck::frequency_extent:
      return "Invalid dimensions: size(DataSet2D,1) must be the size(WvFreq1)";
    case DatasetCheck::direction_extent:
      return "Invalid dimensions: size(DataSet2D,2) must be the size(WvDir1)";
    case DatasetCheck::empty_grid:
      return "Invalid dimensions: WvFreq1 and WvDir1 must not be empty";
    case DatasetCheck::ok:
      break;
  }
  return "";
}

void interpolate_dataset_2d(int32_t unit, const float point[2],
                            const rt::FArray<complex_f, 2>& DataSet2D,
                            std::span<const float> WvFreq1, std::span<const float> WvDir1,
                            int32_t hint[2], complex_f& result) {
  const DatasetCheck check =
      try_interpolate_dataset_2d(point, DataSet2D, WvFreq1, WvDir1, hint, result);
  if (check != DatasetCheck::ok) stop_with(unit, dataset_check_message(check));
}

ComplexTableSpot locate_complex_1d(float x, std::span<const float> grid, int32_t& hint) {
  const int32_t n = static_cast<int32_t>(grid.size());
  // The grid must not be empty, which interpolate_complex_1d ensures. Index 0 stands for at or
  // before the first point and n for at or past the last; both mean the end value, with no segment
  // to use.
  if (x <= grid[0]) {
    hint = 1;
    return {0, 0.0f};
  }
  if (x >= grid[n - 1]) {
    hint = std::max(n - 1, 1);
    return {n, 0.0f};
  }
  const int32_t i = locate_interval(x, grid, hint);
  // Here x lies strictly between the end points, so grid[i] exists and is above grid[i - 1].
  return {i, (x - grid[i - 1]) / (grid[i] - grid[i - 1])};
}

void interpolate_complex_1d(complex_f& result, float x, std::span<const float> grid,
                            std::span<const complex_f> values, int32_t& hint, int32_t mode) {
  const int32_t n = static_cast<int32_t>(std::min(grid.size(), values.size()));
  if (n < 1) {
    result = complex_f(0.0f, 0.0f);
    return;
  }
  const ComplexTableSpot spot = locate_complex_1d(x, grid.first(n), hint);
  if (spot.i == 0 || spot.i == n) {
    result = values[spot.i == 0 ? 0 : n - 1];
    return;
  }
  const int32_t i = spot.i;
  const float t = spot.t;
  const complex_f v1 = values[i - 1];
  const complex_f v2 = values[i];
  // Mode 2 blends real and imaginary parts, every other mode amplitude and phase. Halfway between
  // 1 and i the first gives 0.5 + 0.5i, of amplitude 0.707, the second amplitude 1 at 45 degrees.
  if (mode == 2) {
    result =
        complex_f(v1.real() + t * (v2.real() - v1.real()), v1.imag() + t * (v2.imag() - v1.imag()));
    return;
  }
  interpolate_amp_phase(result, v1, v2, 1.0f - t, t);
}

void interpolate_amp_phase(complex_f& result, complex_f z1, complex_f z2, float w1, float w2) {
  double a1 = 0.0;
  double a2 = 0.0;
  float phi1 = 0.0f;
  float phi2 = 0.0f;
  amplitude_phase(z1, a1, phi1);
  amplitude_phase(z2, a2, phi2);
  // Without this step phases of 170 and -170 degrees would average to 0; with it the second
  // becomes 190 and the mean is 180.
  unwrap_phases(phi1, phi2);
  const double a = w1 * a1 + w2 * a2;
  const float phi = w1 * phi1 + w2 * phi2;
  result = complex_f(static_cast<float>(a * std::cos(phi)), static_cast<float>(a * std::sin(phi)));
}

int32_t interpolate_1d(std::span<double> out, std::span<const double> x_in,
                       std::span<const double> y, std::span<const double> queries) {
  // The order of x_in is checked even when there are no queries. A return of 1 means values were
  // written, 0 that there was nothing to do.
  if (!strictly_increasing(x_in)) {
    stop_with(print_unit,
              "Input to interpolation routine x_in is not sorted (should be strictly increasing).");
  }
  if (queries.empty()) return 0;
  const size_t n = std::min(x_in.size(), y.size());
  const size_t m = std::min(queries.size(), out.size());
  for (size_t k = 0; k < m; ++k) {
    const double q = queries[k];
    if (n == 0 || q < x_in[0] || q > x_in[n - 1]) {
      stop_with(print_unit,
                "Interpolation value is outside valid range. Extrapolation not supported.");
    }
    const auto xs = x_in.first(n);
    out[k] = segment_value(xs, y, bisect(xs, q), q);
  }
  return 1;
}

// Sorts values in place, ascending, and leaves in index the 1-based place each value came from: 3,
// 1, 2 becomes 1, 2, 3 with index 2, 3, 1. Equal values may change their relative order.
void sort_index(std::span<float> values, std::span<int32_t> index) {
  const int32_t n = static_cast<int32_t>(values.size());
  if (n < 1) return;
  if (index.size() < values.size()) {
    stop_with(print_unit, "ERROR: Error detected in sort_index: fewer index places than values.");
  }
  for (int32_t k = 1; k <= n; ++k) index[k - 1] = k;

  auto v = [&](int32_t i) -> float& { return values[i - 1]; };
  auto exchange = [&](int32_t i, int32_t j) {
    std::swap(values[i - 1], values[j - 1]);
    std::swap(index[i - 1], index[j - 1]);
  };

  // The sub-ranges are disjoint, so an explicit stack gives the same order as
  // the recursion without its depth.
  std::vector<std::pair<int32_t, int32_t>> ranges{{1, n}};
  while (!ranges.empty()) {
    const auto [lo, hi] = ranges.back();
    ranges.pop_back();
    // Ranges of up to six values are finished by direct exchanges.
    if (hi < lo + 6) {
      for (int32_t i = lo; i <= hi - 1; ++i) {
        for (int32_t j = i + 1; j <= hi; ++j) {
          if (v(i) > v(j)) exchange(i, j);
        }
      }
      continue;
    }
    // The pivot is a copy, because the exchanges can move the element it came from.
    const float p = v((lo + hi) / 2);
    int32_t i = lo - 1;
    int32_t j = hi + 1;
    while (true) {
      do {
        ++i;
      } while (v(i) < p);
      do {
        --j;
      } while (p < v(j));
      if (i < j) {
        exchange(i, j);
        continue;
      }
      // Both scans stopped on the same element, which equals the pivot. It stays in the lower
      // range, and moving i on keeps the two ranges disjoint.
      if (i == j) ++i;
      break;
    }
    if (j > lo) ranges.emplace_back(lo, j);
    if (i < hi) ranges.emplace_back(i, hi);
  }
}

bool nearly_equal(float a, float b) {
  // The tolerance grows with the sum of the two values, so for 1000 and 1000.1 it is scaled by
  // about 2000. The floor of 1 makes it absolute near zero and for values that cancel.
  return std::fabs(a - b) <= std::max(std::fabs(a + b), 1.0f) * cell_width_tolerance;
}

void normalized_coordinates(std::span<const float> x, std::span<const float> lower,
                            std::span<const float> upper, std::span<float> out) {
  const size_t n = std::min({x.size(), lower.size(), upper.size(), out.size()});
  for (size_t k = 0; k < n; ++k) out[k] = cell_coordinate(x[k], lower[k], upper[k]);
}

float angle_360(float a) {
  // The remainder takes the sign of a, so -90 becomes 270. A result of 0 is kept for a = 0 only;
  // other multiples of a full turn, such as 720, give 360.
  float r = std::fmod(a, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r == 0.0f && a != 0.0f) return 360.0f;
  return r;
}

void interpolate_linear_table(std::span<const double> x, std::span<const double> y,
                              std::span<const double> queries, std::span<double> out) {
  const size_t m = std::min(queries.size(), out.size());
  if (m < 1) return;
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(m), 0.0);
  const size_t n = std::min(x.size(), y.size());
  if (n == 0) return;
  for (size_t k = 0; k < m; ++k) {
    const double q = queries[k];
    if (n == 1) {
      out[k] = y[0];
      continue;
    }
    // Queries beyond the table continue its first or last segment, where interpolate_1d would stop
    // the run: for x = 0, 1 and y = 0, 2 the query 2 has t = 2 and gives 4. An empty table leaves
    // the zeros filled in above, a single point gives its value throughout.
    size_t j = 1;
    if (q <= x[0]) {
      j = 1;
    } else if (q >= x[n - 1]) {
      j = n - 1;
    } else {
      while (j < n - 1 && !(x[j - 1] <= q && q <= x[j])) ++j;
    }
    out[k] = segment_value(x.first(n), y, j, q);
  }
}

void interpolate_2d(std::span<double> out, std::span<const double> x_in,
                    std::span<const double> y_in, const rt::FArray<double, 2>& z,
                    std::span<const double> xq, std::span<const double> yq) {
  if (!strictly_increasing(x_in)) {
    stop_with(print_unit,
              "Input to interpolation routine x_in is not sorted (should be strictly increasing).");
  }
  if (!strictly_increasing(y_in)) {
    stop_with(print_unit,
              "Input to interpolation routine y_in is not sorted (should be strictly increasing).");
  }
  // Queries are pairs, xq[k] with yq[k], not the product of two axes; the shortest span sets their
  // number.
  const size_t m = std::min({xq.size(), yq.size(), out.size()});
  if (m < 1) return;
  if (z.extent(1) != static_cast<int64_t>(x_in.size())) {
    stop_with(print_unit, "Invalid dimensions: size(z,1) must be the size(x_in)");
  }
  if (z.extent(2) != static_cast<int64_t>(y_in.size())) {
    stop_with(print_unit, "Invalid dimensions: size(z,2) must be the size(y_in)");
  }
  const size_t nx = x_in.size();
  const size_t ny = y_in.size();
  auto outside = [](std::span<const double> axis, double q, std::string_view which) {
    const double lo = axis.empty() ? 0.0 : axis.front();
    const double hi = axis.empty() ? 0.0 : axis.back();
    rt::write_list(print_unit, "range = [", lo, hi, "]", ", value = ", q);
    stop_with(print_unit, which);
  };
  for (size_t k = 0; k < m; ++k) {
    const double qx = xq[k];
    const double qy = yq[k];
    if (nx == 0 || qx < x_in[0] || qx > x_in[nx - 1]) {
      outside(x_in, qx,
              "Interpolation value is outside valid range of x_in. Extrapolation not supported.");
    }
    if (ny == 0 || qy < y_in[0] || qy > y_in[ny - 1]) {
      outside(y_in, qy,
              "Interpolation value is outside valid range of y_in. Extrapolation not supported.");
    }
    const int64_t i = static_cast<int64_t>(bisect(x_in, qx));
    const int64_t j = static_cast<int64_t>(bisect(y_in, qy));
    // An axis of one point passes the range test only for that very value. Its upper index then
    // repeats the lower one with weight 0, which keeps z within bounds and avoids a division by
    // zero.
    const int64_t i2 = nx > 1 ? i + 1 : i;
    const int64_t j2 = ny > 1 ? j + 1 : j;
    const double tx = nx > 1 ? (qx - x_in[i - 1]) / (x_in[i2 - 1] - x_in[i - 1]) : 0.0;
    const double ty = ny > 1 ? (qy - y_in[j - 1]) / (y_in[j2 - 1] - y_in[j - 1]) : 0.0;
    out[k] = (1.0 - tx) * (1.0 - ty) * z(i, j) + tx * (1.0 - ty) * z(i2, j) + tx * ty * z(i2, j2) +
             (1.0 - tx) * ty * z(i, j2);
  }
}

int32_t count_words(std::string_view text) {
  const std::string t = rt::fixed(text, 1024);
  int32_t count = 0;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] == ' ' && t[i + 1] != ' ') ++count;
  }
  return count;
}

void WAVNUM(float omega, float& k, float g, float h, float tol, int32_t& count) {
  constexpr int32_t no_wave = 1000;
  constexpr int32_t max_steps = 200;
  const float tolerance = std::max(tol, 1.0e-5f);
  // No wave: k is 0 and count takes the marker 1000, above the 200 steps an iteration can reach.
  if (omega == 0.0f || g <= 0.0f) {
    k = 0.0f;
    count = no_wave;
    return;
  }
  const float k0 = omega * omega / g;
  k = k0;
  count = 0;
  // A depth of 0 or less is taken as deep water, and from k0 * h = 20 on tanh rounds to 1 in
  // single precision. In both cases k0 is the answer, with count 0.
  if (h <= 0.0f || k0 * h >= 20.0f) return;
  // From k0 every step is positive, so the signed ratio is the stop test.
  float step = 0.0f;
  do {
    const float t = std::tanh(k * h);
    // Newton step for k0 / k = tanh(k h), the dispersion relation divided by k. With omega = 1, g
    // = 9.81 and h = 10 the first step takes k from 0.1019 to about 0.1185.
    step = (k0 / k - t) / ((1.0f - t * t) * h + k0 / (k * k));
    k += step;
    ++count;
  } while (step / k > tolerance && count < max_steps);
}

float vector_angle_deg(complex_f z) {
  const double x = z.real();
  const double y = z.imag();
  if (std::sqrt(x * x + y * y) < amplitude_floor) return 0.0f;
  return std::atan2(z.imag(), z.real()) * 180.0f / pi_f;
}

}  // namespace tavik::input

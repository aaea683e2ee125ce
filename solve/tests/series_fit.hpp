#pragma once
// Fits to the solver's time series (a title, variables and zone header, then
// one line of numbers a step, time first) for the whole-program checks.

#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/harmonic_series.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {

// The rows of numbers of a series file (the three header lines skipped).
inline std::vector<std::vector<double>> series_rows(const std::string& file) {
  std::vector<std::vector<double>> rows;
  const auto lines = testing::read_lines(file);
  for (size_t l = 3; l < lines.size(); ++l) {
    std::istringstream in(lines[l]);
    std::vector<double> v{std::istream_iterator<double>(in), std::istream_iterator<double>()};
    if (!v.empty()) rows.push_back(std::move(v));
  }
  return rows;
}

// Least squares of column col over t0 <= t < t1 by c + a cos wt + b sin wt:
// the amplitude hypot(a, b), the mean c and the share of the column's
// variance about its mean that the harmonic explains.
struct HarmonicFit {
  double amplitude = 0, mean = 0, explained = 0;
  size_t samples = 0;
};
inline HarmonicFit fit_harmonic(const std::vector<std::vector<double>>& rows, size_t col, double w,
                                double t0, double t1 = std::numeric_limits<double>::infinity()) {
  std::vector<double> ts, ys;
  for (const auto& v : rows) {
    if (v.size() <= col || v[0] < t0 || v[0] >= t1) continue;
    ts.push_back(v[0]), ys.push_back(v[col]);
  }
  HarmonicFit h;
  h.samples = ts.size();
  if (ts.size() < 3) return h;
  const std::array<double, 3> x = harmonic_fit(ts, ys, w);
  double mean = 0;
  for (const double y : ys) mean += y;
  mean /= static_cast<double>(ys.size());
  double var = 0, res = 0;
  for (size_t k = 0; k < ts.size(); ++k) {
    var += (ys[k] - mean) * (ys[k] - mean);
    const double e = ys[k] - x[0] - x[1] * std::cos(w * ts[k]) - x[2] * std::sin(w * ts[k]);
    res += e * e;
  }
  h.amplitude = std::hypot(x[1], x[2]);
  h.mean = x[0];
  h.explained = var > 0 ? 1 - res / var : 1;
  return h;
}

// The mean of column col over t0 <= t < t1.
inline double window_mean(const std::vector<std::vector<double>>& rows, size_t col, double t0,
                          double t1) {
  double sum = 0;
  int n = 0;
  for (const auto& v : rows)
    if (v.size() > col && v[0] >= t0 && v[0] < t1) sum += v[col], ++n;
  return n > 0 ? sum / n : std::numeric_limits<double>::quiet_NaN();
}

// The length of the wave along a wave profile (lines of position and
// elevation, no header) over p0 < position < p1: the length between 0.3 and
// 0.8 (in steps of 0.001, the profile's unit) whose harmonic explains most
// of the profile there; 0 with fewer than ten points.
inline double fitted_wave_length(const std::string& file, double p0, double p1) {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : testing::read_lines(file)) {
    std::istringstream in(line);
    double a = 0, b = 0;
    if (in >> a >> b && a > p0 && a < p1) rows.push_back({a, b});
  }
  if (rows.size() < 10) return 0.0;
  double best = 0, most = -1;
  for (int m = 300; m <= 800; ++m) {
    const double lambda = m * 1e-3;
    const HarmonicFit f = fit_harmonic(rows, 1, 2 * M_PI / lambda, p0, p1);
    if (f.explained > most) most = f.explained, best = lambda;
  }
  return best;
}

}  // namespace tavik::solve::test

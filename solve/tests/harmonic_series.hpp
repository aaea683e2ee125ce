#pragma once
// The first harmonic of a column of a solver series (title, variables and
// zone lines, then one record a step): least squares of
// c + a cos wt + b sin wt over the records of a time window.

#include <array>
#include <cmath>
#include <complex>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tavik::solve {

// Least squares of y = c + a cos wx + b sin wx over the samples (x, y):
// {c, a, b}.
inline std::array<double, 3> harmonic_fit(const std::vector<double>& xs,
                                          const std::vector<double>& ys, double w) {
  double n[3][3] = {}, r[3] = {};
  for (size_t k = 0; k < xs.size(); ++k) {
    const double f[3] = {1.0, std::cos(w * xs[k]), std::sin(w * xs[k])};
    for (int i = 0; i < 3; ++i) {
      r[i] += f[i] * ys[k];
      for (int j = 0; j < 3; ++j) n[i][j] += f[i] * f[j];
    }
  }
  // Gaussian elimination of the 3 x 3 normal equations.
  for (int p = 0; p < 3; ++p)
    for (int i = p + 1; i < 3; ++i) {
      const double q = n[i][p] / n[p][p];
      for (int j = p; j < 3; ++j) n[i][j] -= q * n[p][j];
      r[i] -= q * r[p];
    }
  double x[3];
  for (int i = 2; i >= 0; --i) {
    x[i] = r[i];
    for (int j = i + 1; j < 3; ++j) x[i] -= n[i][j] * x[j];
    x[i] /= n[i][i];
  }
  return {x[0], x[1], x[2]};
}

// The harmonic of frequency w in column col of a series' records from time
// t0 on (before t1) as the complex amplitude a - i b of a cos wt + b sin wt
// (its modulus the amplitude, its argument the phase of the cosine).
inline std::complex<double> harmonic_of(const std::vector<std::string>& lines, size_t col, double w,
                                        double t0,
                                        double t1 = std::numeric_limits<double>::infinity()) {
  std::vector<double> t, y;
  for (size_t l = 3; l < lines.size(); ++l) {
    std::istringstream in(lines[l]);
    std::vector<double> v{std::istream_iterator<double>(in), std::istream_iterator<double>()};
    if (v.size() <= col || v[0] < t0 || v[0] >= t1) continue;
    t.push_back(v[0]);
    y.push_back(v[col]);
  }
  const std::array<double, 3> x = harmonic_fit(t, y, w);
  return {x[1], -x[2]};
}

// The same harmonic with a linear trend fitted beside it, c + d t + a cos wt
// + b sin wt: for a free body's sway or yaw, which drift slowly from their
// start.
inline std::complex<double> harmonic_with_trend(
    const std::vector<std::string>& lines, size_t col, double w, double t0,
    double t1 = std::numeric_limits<double>::infinity()) {
  double n[4][5] = {};
  for (size_t l = 3; l < lines.size(); ++l) {
    std::istringstream in(lines[l]);
    std::vector<double> v{std::istream_iterator<double>(in), std::istream_iterator<double>()};
    if (v.size() <= col || v[0] < t0 || v[0] >= t1) continue;
    const double f[4] = {1.0, v[0], std::cos(w * v[0]), std::sin(w * v[0])};
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) n[i][j] += f[i] * f[j];
      n[i][4] += f[i] * v[col];
    }
  }
  // Gauss-Jordan elimination of the 4 x 4 normal equations.
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 4; ++i) {
      if (i == p) continue;
      const double q = n[i][p] / n[p][p];
      for (int j = p; j < 5; ++j) n[i][j] -= q * n[p][j];
    }
  return {n[2][4] / n[2][2], -n[3][4] / n[3][3]};
}

// The amplitude of that harmonic.
inline double harmonic_amplitude(const std::vector<std::string>& lines, size_t col, double w,
                                 double t0, double t1 = std::numeric_limits<double>::infinity()) {
  return std::abs(harmonic_of(lines, col, w, t0, t1));
}

}  // namespace tavik::solve

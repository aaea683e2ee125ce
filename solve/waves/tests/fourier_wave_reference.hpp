#pragma once
// A steady periodic wave by Fourier approximation (Rienecker and Fenton,
// J. Fluid Mech. 104, 1981; Fenton, 1988), solved by Newton's method in
// double precision with its height raised in steps: an independent oracle
// for the solver's stream-function wave, checked itself against recorded
// Fourier-method waves (stream_wave_test.cpp). Period given, no Eulerian
// current, z up from the still-water level, lengths in metres.
//
// In a frame moving with the crest at speed c the stream function is
//   psi(X, y) = -c y + sum_j B_j sinh(j k y) / cosh(j k d) cos(j k X),
// y from the bed; the surface y = d + eta is the streamline psi = -Q and
// holds Bernoulli's 0.5 |v - c|^2 + g y = R.

#include <cmath>
#include <utility>
#include <vector>

namespace tavik::solve::reference {

struct FourierWave {
  int N = 0;
  double g = 9.80665, d = 0, H = 0, T = 0;
  double k = 0, c = 0, Q = 0, R = 0;
  std::vector<double> B;  // B[j], j = 1..N; B[0] unused

  double length() const { return 2 * M_PI / k; }

  // Stream function (wave frame) at phase th and height y above the bed,
  // and its y-derivative (the horizontal velocity in that frame).
  std::pair<double, double> psi(double th, double y) const {
    double p = -c * y, u = -c;
    for (int j = 1; j <= N; ++j) {
      const double jk = j * k, den = std::cosh(jk * d), cj = std::cos(j * th);
      p += B[j] * std::sinh(jk * y) / den * cj;
      u += jk * B[j] * std::cosh(jk * y) / den * cj;
    }
    return {p, u};
  }

  // The surface elevation at phase th = k (x - c t).
  double elevation(double th) const {
    double y = d + 0.5 * H * std::cos(th);
    for (int it = 0; it < 100; ++it) {
      const auto [p, u] = psi(th, y);
      const double dy = (p + Q) / u;
      y -= dy;
      if (std::fabs(dy) < 1e-14 * d) break;
    }
    return y - d;
  }

  // Earth-fixed kinematics at phase th and height z above the still water:
  // horizontal velocity along the heading, vertical velocity, their local
  // time derivatives and d(phi)/dt = -c u.
  struct Kinematics {
    double u = 0, w = 0, ut = 0, wt = 0, phit = 0;
  };
  Kinematics at(double th, double z) const {
    Kinematics r;
    const double y = z + d;
    for (int j = 1; j <= N; ++j) {
      const double jk = j * k, den = std::cosh(jk * d);
      const double C = std::cosh(jk * y) / den, S = std::sinh(jk * y) / den;
      const double cj = std::cos(j * th), sj = std::sin(j * th);
      r.u += jk * B[j] * C * cj;
      r.w += jk * B[j] * S * sj;
      r.ut += c * jk * jk * B[j] * C * sj;
      r.wt -= c * jk * jk * B[j] * S * cj;
    }
    r.phit = -c * r.u;
    return r;
  }
};

namespace fourier_detail {

// Solves A x = b (n x n, row-major) by Gaussian elimination with partial
// pivoting; b becomes x.
inline void solve_dense(std::vector<double>& A, std::vector<double>& b, int n) {
  for (int col = 0; col < n; ++col) {
    int piv = col;
    for (int r = col + 1; r < n; ++r)
      if (std::fabs(A[r * n + col]) > std::fabs(A[piv * n + col])) piv = r;
    if (piv != col) {
      for (int c = 0; c < n; ++c) std::swap(A[col * n + c], A[piv * n + c]);
      std::swap(b[col], b[piv]);
    }
    for (int r = col + 1; r < n; ++r) {
      const double f = A[r * n + col] / A[col * n + col];
      if (f == 0) continue;
      for (int c = col; c < n; ++c) A[r * n + c] -= f * A[col * n + c];
      b[r] -= f * b[col];
    }
  }
  for (int r = n - 1; r >= 0; --r) {
    double s = b[r];
    for (int c = r + 1; c < n; ++c) s -= A[r * n + c] * b[c];
    b[r] = s / A[r * n + r];
  }
}

// Unknowns x = (k, c, Q, R, eta_0..eta_N, B_1..B_N); residuals: the
// surface streamline and Bernoulli at the N + 1 nodes of the half wave,
// zero mean level, the height and k c T = 2 pi.
inline std::vector<double> residuals(const std::vector<double>& x, int N, double g, double d,
                                     double H, double T) {
  const double k = x[0], c = x[1], Q = x[2], R = x[3];
  std::vector<double> f, sech(static_cast<size_t>(N) + 1);
  for (int j = 1; j <= N; ++j) sech[static_cast<size_t>(j)] = 1 / std::cosh(j * k * d);
  double mean = 0;
  for (int m = 0; m <= N; ++m) {
    const double th = M_PI * m / N, eta = x[static_cast<size_t>(4 + m)], y = d + eta;
    double p = -c * y, u = -c, w = 0;
    for (int j = 1; j <= N; ++j) {
      const double jk = j * k, B = x[static_cast<size_t>(4 + N + j)] * sech[static_cast<size_t>(j)];
      const double S = std::sinh(jk * y), C = std::cosh(jk * y);
      const double cj = std::cos(j * th), sj = std::sin(j * th);
      p += B * S * cj;
      u += jk * B * C * cj;
      w += jk * B * S * sj;
    }
    f.push_back(p + Q);
    f.push_back(0.5 * (u * u + w * w) + g * y - R);
    mean += (m == 0 || m == N ? 0.5 : 1.0) * eta;
  }
  f.push_back(mean / N);
  f.push_back(x[4] - x[static_cast<size_t>(4 + N)] - H);
  f.push_back(k * c * T - 2 * M_PI);
  return f;
}

}  // namespace fourier_detail

inline FourierWave fourier_wave(double H, double T, double d, int N = 30, double g = 9.80665) {
  using namespace fourier_detail;
  const int n = 2 * N + 5;
  // Linear wave of the first height step.
  const double omega = 2 * M_PI / T;
  double k = omega * omega / g;
  for (int i = 0; i < 100; ++i) k = omega * omega / (g * std::tanh(k * d));
  std::vector<double> x(static_cast<size_t>(n), 0.0);
  const int steps = 12;
  const double H1 = H / steps, c0 = omega / k;
  x[0] = k, x[1] = c0, x[2] = c0 * d, x[3] = 0.5 * c0 * c0 + g * d;
  for (int m = 0; m <= N; ++m) x[static_cast<size_t>(4 + m)] = 0.5 * H1 * std::cos(M_PI * m / N);
  x[static_cast<size_t>(5 + N)] = 0.5 * H1 * c0 / std::tanh(k * d);
  for (int s = 1; s <= steps; ++s) {
    const double Hs = H * s / steps;
    for (int it = 0; it < 60; ++it) {
      std::vector<double> f = residuals(x, N, g, d, Hs, T);
      double norm = 0;
      for (double v : f) norm = std::max(norm, std::fabs(v));
      if (norm < 1e-13 * g * d) break;
      std::vector<double> J(static_cast<size_t>(n) * n);
      for (int col = 0; col < n; ++col) {
        std::vector<double> xp = x;
        const double h = 1e-7 * std::max(std::fabs(x[static_cast<size_t>(col)]), 1e-3);
        xp[static_cast<size_t>(col)] += h;
        const std::vector<double> fp = residuals(xp, N, g, d, Hs, T);
        for (int r = 0; r < n; ++r)
          J[static_cast<size_t>(r) * n + col] =
              (fp[static_cast<size_t>(r)] - f[static_cast<size_t>(r)]) / h;
      }
      solve_dense(J, f, n);
      for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] -= f[static_cast<size_t>(i)];
    }
  }
  FourierWave w;
  w.N = N, w.g = g, w.d = d, w.H = H, w.T = T;
  w.k = x[0], w.c = x[1], w.Q = x[2], w.R = x[3];
  w.B.assign(static_cast<size_t>(N) + 1, 0.0);
  for (int j = 1; j <= N; ++j) w.B[static_cast<size_t>(j)] = x[static_cast<size_t>(4 + N + j)];
  return w;
}

}  // namespace tavik::solve::reference

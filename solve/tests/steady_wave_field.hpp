#pragma once
// The steady wave field behind a hull on a Cartesian window, and how well its
// waves keep Kelvin's dispersion: the free-surface nodes of a run's last
// animation frame resampled on the window, and the window's energy-weighted
// dispersion of the waves in a band of lateral wave numbers.

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_support.hpp"

namespace tavik::solve::test {

// A field on the window x0 + i h, y0 + j h (i = 0..nx-1 fastest, j = 0..ny-1)
// [m]; points outside every free-surface panel are marked missing.
struct CartesianField {
  double x0 = 0, y0 = 0, h = 1;
  int nx = 0, ny = 0;
  std::vector<double> value;
  std::vector<char> known;
  CartesianField(double x0_, double y0_, double h_, int nx_, int ny_)
      : x0(x0_),
        y0(y0_),
        h(h_),
        nx(nx_),
        ny(ny_),
        value(size_t(nx_) * ny_, 0.0),
        known(size_t(nx_) * ny_, 0) {}
  double x(int i) const { return x0 + i * h; }
  double y(int j) const { return y0 + j * h; }
  size_t at(int i, int j) const { return size_t(j) * nx + i; }
  size_t missing() const { return size_t(std::count(known.begin(), known.end(), 0)); }
};

// The free-surface sheets (kind 3) of a sheet file: per sheet its node
// counts along its two directions and its nodes (x, y [m]), first direction
// fastest.
struct FreeSurfaceSheet {
  int n1 = 0, n2 = 0;  // panels along the first and the second direction
  size_t first = 0;    // the sheet's first node among all the file's nodes
  std::vector<std::array<double, 2>> nodes;
};
struct SheetFileNodes {
  size_t total = 0;  // nodes of every sheet of the file (one half)
  std::vector<FreeSurfaceSheet> free_surface;
};

inline SheetFileNodes read_free_surface_nodes(const std::string& file) {
  const std::vector<std::string> lines = testing::read_lines(file);
  SheetFileNodes s;
  if (lines.size() < 7) return s;
  const int nsheet = std::stoi(lines.at(3));
  size_t line = 6;  // after the head: version, title, symmetry, sheets, loading condition, flag
  for (int k = 0; k < nsheet && line < lines.size(); ++k) {
    std::istringstream head(lines.at(line++));
    FreeSurfaceSheet sheet;
    int kp = 0, mp = 0;
    head >> sheet.n1 >> sheet.n2 >> kp >> mp;
    sheet.first = s.total;
    const size_t n = size_t(sheet.n1 + 1) * size_t(sheet.n2 + 1);
    for (size_t m = 0; m < n && line < lines.size(); ++m) {
      std::istringstream in(lines.at(line++));
      double x = 0, y = 0;
      in >> x >> y;
      sheet.nodes.push_back({x, y});
    }
    s.total += n;
    if (kp == 3) s.free_surface.push_back(std::move(sheet));
  }
  return s;
}

// The last frame's vertical component of a converted animation vector file
// (head 1, frames, nodes; then frames x nodes x 3 values), times L [m].
inline std::vector<double> last_frame_elevations(const std::string& file, double L) {
  const std::string bytes = testing::read_all(file);
  std::vector<double> z;
  if (bytes.size() < 12) return z;
  int32_t head[3];
  std::memcpy(head, bytes.data(), 12);
  const size_t nodes = size_t(head[2]), frames = size_t(head[1]);
  if (frames == 0 || bytes.size() < 12 + frames * nodes * 12) return z;
  const char* last = bytes.data() + 12 + (frames - 1) * nodes * 12;
  z.resize(nodes);
  for (size_t n = 0; n < nodes; ++n) {
    float v[3];
    std::memcpy(v, last + n * 12, 12);
    z[n] = double(v[2]) * L;
  }
  return z;
}

// Linear interpolation on the two triangles of every free-surface panel of
// a half model and its mirror image (the elevation of node n of the image is
// elevation[total + n]).
inline void resample_half_model(const SheetFileNodes& s, const std::vector<double>& elevation,
                                CartesianField& f) {
  const auto triangle = [&](const std::array<double, 3>& px, const std::array<double, 3>& py,
                            const std::array<double, 3>& pz) {
    const double det = (py[1] - py[2]) * (px[0] - px[2]) + (px[2] - px[1]) * (py[0] - py[2]);
    if (det == 0) return;
    const auto [xl, xh] = std::minmax({px[0], px[1], px[2]});
    const auto [yl, yh] = std::minmax({py[0], py[1], py[2]});
    const int i0 = std::max(0, int(std::ceil((xl - f.x0) / f.h))),
              i1 = std::min(f.nx - 1, int(std::floor((xh - f.x0) / f.h)));
    const int j0 = std::max(0, int(std::ceil((yl - f.y0) / f.h))),
              j1 = std::min(f.ny - 1, int(std::floor((yh - f.y0) / f.h)));
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        const double x = f.x(i), y = f.y(j);
        const double a = ((py[1] - py[2]) * (x - px[2]) + (px[2] - px[1]) * (y - py[2])) / det;
        const double b = ((py[2] - py[0]) * (x - px[2]) + (px[0] - px[2]) * (y - py[2])) / det;
        const double c = 1 - a - b;
        if (a < -1e-12 || b < -1e-12 || c < -1e-12) continue;
        f.value[f.at(i, j)] = a * pz[0] + b * pz[1] + c * pz[2];
        f.known[f.at(i, j)] = 1;
      }
  };
  for (const FreeSurfaceSheet& sh : s.free_surface)
    for (int mirror = 0; mirror < 2; ++mirror) {
      const double sy = mirror ? -1.0 : 1.0;
      const size_t base = sh.first + (mirror ? s.total : 0);
      const auto node = [&](int i, int j) { return size_t(j) * size_t(sh.n1 + 1) + size_t(i); };
      for (int j = 0; j < sh.n2; ++j)
        for (int i = 0; i < sh.n1; ++i) {
          const size_t q[4] = {node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)};
          std::array<double, 4> X, Y, Z;
          for (int c = 0; c < 4; ++c) {
            // Nodes of the centre line (written to 6 digits) close the two halves.
            const double y = sh.nodes[q[c]][1];
            X[c] = sh.nodes[q[c]][0], Y[c] = std::fabs(y) < 1e-3 ? 0.0 : sy * y;
            Z[c] = base + q[c] < elevation.size() ? elevation[base + q[c]] : 0.0;
          }
          triangle({X[0], X[1], X[2]}, {Y[0], Y[1], Y[2]}, {Z[0], Z[1], Z[2]});
          triangle({X[0], X[2], X[3]}, {Y[0], Y[2], Y[3]}, {Z[0], Z[2], Z[3]});
        }
    }
}

// Points of the window left outside every panel by the small folds of a half
// model's sheet along the centre line (its nodes of negative y are written
// as y = 0) take the mean of the nearest covered points across, within
// `reach` points; the count of points still uncovered is returned.
inline size_t close_centre_line_gaps(CartesianField& f, int reach) {
  std::vector<size_t> filled;
  for (int j = 0; j < f.ny; ++j)
    for (int i = 0; i < f.nx; ++i) {
      if (f.known[f.at(i, j)]) continue;
      double sum = 0;
      int n = 0;
      for (int dir = -1; dir <= 1; dir += 2)
        for (int d = 1; d <= reach; ++d) {
          const int jj = j + dir * d;
          if (jj < 0 || jj >= f.ny) break;
          if (f.known[f.at(i, jj)]) {
            sum += f.value[f.at(i, jj)], ++n;
            break;
          }
        }
      if (n == 2) f.value[f.at(i, j)] = sum / n, filled.push_back(f.at(i, j));
    }
  for (size_t k : filled) f.known[k] = 1;
  return f.missing();
}

// The energy-weighted dispersion of a steady wave field in the frame of a
// hull running towards +x at a speed of Kelvin wave number k0 = g / U^2:
// every free steady wave has k_x^2 = k0 |k|, so over the window's spectrum
// F (Hann-tapered in x and y), weighted by a sin^2 bump over the lateral wave
// numbers ky_lo k0 <= |ky| <= ky_hi k0 (over ky itself when ky_lo < 0) and
// taken over kx_lo k0 <= kx <= kx_hi k0,
//   ratio = sum k_x^2 |F|^2 / sum k0 |k| |F|^2
// is 1 for Kelvin's waves. The band's edges cross the waves' ridge k_x(ky)
// steeply and the bump is smooth, so neither shifts it; the taper's spread
// of each wave's energy about its wave vector is taken off to second order,
// and what remains is of the order of (1 / (k0 W))^2 for a taper of width W,
// whatever the amplitudes and phases of the waves (the bow and stern
// systems' interference included). energy: the weighted sum of |F|^2.
struct BandDispersion {
  double ratio = 0, energy = 0, mean_k = 0;  // mean_k: the energy-weighted |k| / k0
};
inline BandDispersion band_dispersion(const CartesianField& f, double k0, double ky_lo,
                                      double ky_hi, double kx_lo, double kx_hi) {
  const double pi = std::numbers::pi, W = f.h * f.nx;
  const double dk = 0.25 * 2 * pi / std::max(W, f.h * f.ny);  // four samples a resolution cell
  const int nk = int(std::ceil(std::max(kx_hi, ky_hi) * k0 / dk));
  std::vector<double> wx(f.nx), wy(f.ny);
  for (int i = 0; i < f.nx; ++i) wx[i] = std::pow(std::sin(pi * (i + 0.5) / f.nx), 2);
  for (int j = 0; j < f.ny; ++j) wy[j] = std::pow(std::sin(pi * (j + 0.5) / f.ny), 2);
  // G(kx, y_j) = sum_i w f e^(-i kx x_i), then F(kx, ky) = sum_j G e^(-i ky y_j).
  std::vector<std::complex<double>> G(size_t(nk + 1) * f.ny);
  for (int a = 0; a <= nk; ++a) {
    const double kx = a * dk;
    std::vector<std::complex<double>> ex(f.nx);
    for (int i = 0; i < f.nx; ++i) ex[i] = std::polar(wx[i], -kx * f.x(i));
    for (int j = 0; j < f.ny; ++j) {
      std::complex<double> s = 0;
      for (int i = 0; i < f.nx; ++i) s += ex[i] * f.value[f.at(i, j)];
      G[size_t(a) * f.ny + j] = s * wy[j];
    }
  }
  // The taper's spectral variances along x and y (of |w^|^2: sum w'^2 / sum w^2).
  const auto variance = [&](const std::vector<double>& w) {
    double a = 0, b = 0;
    for (size_t i = 0; i < w.size(); ++i) {
      b += w[i] * w[i];
      if (i + 1 < w.size()) a += std::pow((w[i + 1] - w[i]) / f.h, 2);
    }
    return a / b;
  };
  const double sx2 = variance(wx), sy2 = variance(wy);
  // The band's weight: a sin^2 bump over ky_lo k0 <= |ky| <= ky_hi k0 (over
  // ky itself when ky_lo < 0), zero outside kx_lo k0 <= kx <= kx_hi k0.
  const auto band = [&](double kx, double ky) {
    const double v = ky_lo < 0 ? ky : std::fabs(ky), q = (v / k0 - ky_lo) / (ky_hi - ky_lo);
    if (q <= 0 || q >= 1 || kx < kx_lo * k0 || kx > kx_hi * k0) return 0.0;
    return std::pow(std::sin(pi * q), 2);
  };
  // Each wave's energy is spread about its wave vector by the taper with the
  // variances sx2, sy2: the weighted sum of a symbol b(k) s(k) over the
  // spread energy is that of b s - (sx2 d2/dkx2 + sy2 d2/dky2)(b s) / 2 at
  // the waves' own wave vectors, to second order in the spread.
  const double e = 1e-3 * k0;
  const auto unspread = [&](auto symbol, double kx, double ky) {
    const auto bs = [&](double x, double y) { return symbol(x, y) * band(x, y); };
    const double c = bs(kx, ky);
    const double dxx = (bs(kx + e, ky) - 2 * c + bs(kx - e, ky)) / (e * e);
    const double dyy = (bs(kx, ky + e) - 2 * c + bs(kx, ky - e)) / (e * e);
    return c - 0.5 * (sx2 * dxx + sy2 * dyy);
  };
  const auto kx2 = [](double x, double) { return x * x; };
  const auto k0k = [&](double x, double y) { return k0 * std::hypot(x, y); };
  double num = 0, den = 0, energy = 0, kbar = 0;
  for (int b = -nk; b <= nk; ++b) {
    const double ky = b * dk;
    std::vector<std::complex<double>> ey(f.ny);
    for (int j = 0; j < f.ny; ++j) ey[j] = std::polar(1.0, -ky * f.y(j));
    for (int a = 1; a <= nk; ++a) {
      const double kx = a * dk;
      if (band(kx, ky) == 0 && band(kx + dk, ky) == 0 && band(kx - dk, ky) == 0 &&
          band(kx, ky + dk) == 0 && band(kx, ky - dk) == 0)
        continue;
      std::complex<double> s = 0;
      for (int j = 0; j < f.ny; ++j) s += ey[j] * G[size_t(a) * f.ny + j];
      const double E = std::norm(s);
      num += unspread(kx2, kx, ky) * E;
      den += unspread(k0k, kx, ky) * E;
      energy += band(kx, ky) * E, kbar += band(kx, ky) * std::hypot(kx, ky) * E;
    }
  }
  BandDispersion r;
  r.ratio = den > 0 ? num / den : 0;
  r.energy = energy;
  r.mean_k = energy > 0 ? kbar / energy / k0 : 0;
  return r;
}

}  // namespace tavik::solve::test

/*
 * Sums complex wave amplitudes over a grid of wave vectors to evaluate a directional wave field at
 * one point. The point is turned into the file's axes, each_pair walks the components and passes
 * phase and depth factors to a lambda, and sum_pairs joins them with the amplitudes of the chosen
 * set in window.cur. Sums run in float64 and are narrowed to float32 on return. The constructor
 * must have filled the tables before an evaluation, and close releases them.
 */
#include "solve/waves/swd/hosm_swd_2d.hpp"

#include <cmath>
#include <complex>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves::swd {

// The base construct has to run first, because nx, ny, dkx, dky and depth come from it. The tables
// cover the whole grid even when nsumx or nsumy is smaller, so the row stride is ny + 1 here and
// in each_pair. A negative depth stands for infinite depth and leaves tanh_table at 1.
void HOSM_SWD_2D::constructor(std::string_view file_name, float x0_in, float y0_in, float t0_in,
                              float beta, const HosmOptions& options) {
  construct(file_name, x0_in, y0_in, t0_in, beta, options, false);
  const size_t n = (static_cast<size_t>(nx) + 1) * (static_cast<size_t>(ny) + 1);
  k_table.assign(n, 0.0);
  tanh_table.assign(n, 1.0);
  for (int32_t ix = 0; ix <= nx; ++ix)
    for (int32_t iy = 0; iy <= ny; ++iy) {
      const double kx = ix * dkx, ky = iy * dky;
      const size_t at = static_cast<size_t>(ix) * (ny + 1) + iy;
      k_table[at] = std::sqrt(kx * kx + ky * ky);
      if (depth >= 0.0) tanh_table[at] = std::tanh(k_table[at] * depth);
    }
}

void HOSM_SWD_2D::close() {
  HOSM_SWD::close();
  std::vector<double>().swap(k_table);
  std::vector<double>().swap(tanh_table);
}

template <class Body>
void HOSM_SWD_2D::each_pair(float x, float y, float z, bool vertical, Body&& body) const {
  const double xf = x_file(x, y), yf = y_file(x, y);
  const cplx Ex(std::cos(dkx * xf), -std::sin(dkx * xf));
  const cplx Ey(std::cos(dky * yf), -std::sin(dky * yf));
  const double zd = z;
  // Above z = 0 a positive order replaces exp(k z) by its Taylor terms up to power order - 1,
  // which limits the growth of short waves. With order 3 and k z = 0.2, Eplus is 1 + 0.2 + 0.02 =
  // 1.22 and Eminus is 1 - 0.2 + 0.02 = 0.82.
  const bool series = vertical && zd > 0.0 && order > 0;
  const bool finite = depth >= 0.0;
  // Starting one step behind makes the multiplication at the loop head give 1 for ix = 0, then Ex,
  // then its square, so cos and sin are computed once per axis. Y works the same way.
  cplx X = std::conj(Ex);
  for (int32_t ix = 0; ix <= nsumx; ++ix) {
    X *= Ex;
    cplx Y = std::conj(Ey);
    for (int32_t iy = 0; iy <= nsumy; ++iy) {
      Y *= Ey;
      const double kx = ix * dkx, ky = iy * dky;
      const size_t at = static_cast<size_t>(ix) * (ny + 1) + iy;
      const double k = k_table[at];
      double Ch = 1.0, Sh = 1.0;
      if (vertical) {
        double Eplus, Eminus = 0.0;
        if (series) {
          double tp = 1.0, tm = 1.0;
          Eplus = Eminus = 1.0;
          for (int32_t m = 1; m < order; ++m) {
            tp *= k * zd / m;
            tm *= -k * zd / m;
            Eplus += tp;
            Eminus += tm;
          }
        } else {
          Eplus = std::exp(k * zd);
        }
        Ch = Sh = Eplus;
        if (finite) {
          const double T = tanh_table[at];
          // Where tanh(k d) is 1 the lower exponential has no weight (and may overflow).
          if (T < 1.0) {
            if (!series) Eminus = 1.0 / Eplus;
            // Equals cosh(k(z + d)) / cosh(k d), and sinh over the same cosh for Sh, written with
            // T = tanh(k d) so that no large cosh is formed. At the bed, z = -d, the two terms of
            // Sh cancel. For k = 0, T is 0 and A is 0.5, which gives Ch = 1 and Sh = 0.
            const double A = (1.0 + T) / 2.0;
            Ch = A * Eplus + (1.0 - A) * Eminus;
            Sh = A * Eplus - (1.0 - A) * Eminus;
          }
        }
      }
      body(ix, iy, X, Y, kx, ky, k, Ch, Sh);
    }
  }
}

template <class Body>
void HOSM_SWD_2D::sum_pairs(int set, float x, float y, float z, bool vertical, Body&& body) const {
  const auto& a = window.cur[set];
  each_pair(x, y, z, vertical,
            [&](int32_t ix, int32_t iy, cplx X, cplx Y, double kx, double ky, double k, double Ch,
                double Sh) {
              const cplx ap = a[index(ix, iy)];
              // At iy = 0 both signs index the same element, so the mirror amplitude is zeroed;
              // otherwise that component would count twice.
              const cplx am = iy > 0 ? a[index(ix, -iy)] : cplx(0.0);
              const cplx Yc = std::conj(Y);
              body(X * (ap * Y + am * Yc), X * (ap * Y - am * Yc), kx, ky, k, Ch, Sh);
            });
}

float HOSM_SWD_2D::potential(float x, float y, float z) const {
  double s = 0.0;
  sum_pairs(SwdWindow::C, x, y, z, true,
            [&](cplx Q, cplx, double, double, double, double Ch, double) { s += Ch * Q.real(); });
  return static_cast<float>(s);
}

float HOSM_SWD_2D::potential_dt(float x, float y, float z) const {
  double s = 0.0;
  sum_pairs(SwdWindow::CT, x, y, z, true,
            [&](cplx Q, cplx, double, double, double, double Ch, double) { s += Ch * Q.real(); });
  return static_cast<float>(s);
}

// A component varies as exp(-i(kx x + ky y)), so d/dx brings out -i kx and the real part becomes
// kx Im Q. The mirror component has the opposite ky, hence R with its minus sign for v. The result
// is turned by beta from the file's axes to the caller's.
HosmVec3 HOSM_SWD_2D::velocity_sum(int set, float x, float y, float z) const {
  double u = 0.0, v = 0.0, w = 0.0;
  sum_pairs(set, x, y, z, true,
            [&](cplx Q, cplx R, double kx, double ky, double k, double Ch, double Sh) {
              u += kx * Ch * Q.imag();
              v += ky * Ch * R.imag();
              w += k * Sh * Q.real();
            });
  return {static_cast<float>(cbeta * u - sbeta * v), static_cast<float>(sbeta * u + cbeta * v),
          static_cast<float>(w)};
}

HosmVec3 HOSM_SWD_2D::velocity(float x, float y, float z) const {
  return velocity_sum(SwdWindow::C, x, y, z);
}

HosmVec3 HOSM_SWD_2D::acceleration(float x, float y, float z) const {
  return velocity_sum(SwdWindow::CT, x, y, z);
}

float HOSM_SWD_2D::elevation(float x, float y) const {
  double s = 0.0;
  sum_pairs(SwdWindow::H, x, y, 0.0f, false,
            [&](cplx Q, cplx, double, double, double, double, double) { s += Q.real(); });
  return static_cast<float>(s);
}

float HOSM_SWD_2D::elevation_dt(float x, float y) const {
  double s = 0.0;
  sum_pairs(SwdWindow::HT, x, y, 0.0f, false,
            [&](cplx Q, cplx, double, double, double, double, double) { s += Q.real(); });
  return static_cast<float>(s);
}

HosmVec3 HOSM_SWD_2D::elevation_gradient(float x, float y) const {
  double gx = 0.0, gy = 0.0;
  sum_pairs(SwdWindow::H, x, y, 0.0f, false,
            [&](cplx Q, cplx R, double kx, double ky, double, double, double) {
              gx += kx * Q.imag();
              gy += ky * R.imag();
            });
  return {static_cast<float>(cbeta * gx - sbeta * gy), static_cast<float>(sbeta * gx + cbeta * gy),
          0.0f};
}

// Bernoulli's equation including the hydrostatic term. The squared speed is the same in rotated
// axes, so the turn by beta is left out. Without waves, rho = 1000, grav = 9.81 and z = -10 give
// 98100.
float HOSM_SWD_2D::pressure(float x, float y, float z) const {
  // Velocity and potential rate in one pass over the components.
  const auto& c = window.cur[SwdWindow::C];
  const auto& ct = window.cur[SwdWindow::CT];
  double u = 0.0, v = 0.0, w = 0.0, phit = 0.0;
  each_pair(x, y, z, true,
            [&](int32_t ix, int32_t iy, cplx X, cplx Y, double kx, double ky, double k, double Ch,
                double Sh) {
              const int32_t p = index(ix, iy), m = index(ix, -iy);
              const cplx Yc = std::conj(Y);
              const cplx cm = iy > 0 ? c[m] : cplx(0.0), ctm = iy > 0 ? ct[m] : cplx(0.0);
              const cplx Q = X * (c[p] * Y + cm * Yc), R = X * (c[p] * Y - cm * Yc);
              u += kx * Ch * Q.imag();
              v += ky * Ch * R.imag();
              w += k * Sh * Q.real();
              phit += Ch * (X * (ct[p] * Y + ctm * Yc)).real();
            });
  return static_cast<float>(rho * (-phit - grav * z - (u * u + v * v + w * w) / 2.0));
}

void HOSM_SWD_2D::convergence(float, float, float, std::string_view) {
  (void)rt::write_list(6, "HOSM_SWD_2d::CONVERGENCE Not yet implemented!");
  support::error_stop();
}

void HOSM_SWD_2D::state_group(int32_t u, int set, bool& ok) const {
  // Per ix the components iy = -ny..ny, as in a block of the file.
  for (const cplx& v : window.cur[set]) {
    if (!ok) return;
    ok = rt::write_list(u, v).ok();
  }
}

void HOSM_SWD_2D::dump_component(int32_t ix, int32_t iy, int32_t out) const {
  if (ix < 0 || ix > nx || iy < 0 || iy > ny) {
    error_head("dump_component");
    (void)rt::write_list(msg_unit, "Component out of range: ix, iy = ", ix, iy);
    support::error_stop();
  }
  // The record is tswd followed, for each of the four sets, by the real and imaginary parts at +iy
  // and then at -iy: 1 + 4 * 4 = 17 numbers, within the 19 that the format puts on one record.
  std::vector<double> v{tswd};
  for (int set = 0; set < 4; ++set) {
    const cplx p = window.cur[set][index(ix, iy)];
    const cplx m = iy > 0 ? window.cur[set][index(ix, -iy)] : cplx(0.0);
    v.insert(v.end(), {p.real(), p.imag(), m.real(), m.imag()});
  }
  const rt::OutItem item{rt::ItemType::Real64, v.data(), v.size()};
  if (!rt::write_formatted(out, "(19F13.8)", std::span(&item, 1)).ok()) {
    error_head("dump_component");
    (void)rt::write_list(msg_unit, "Not able to write into file:",
                         std::string(rt::trim_right(rt::inquire_unit(out).name)));
    support::error_stop();
  }
}

}  // namespace tavik::waves::swd

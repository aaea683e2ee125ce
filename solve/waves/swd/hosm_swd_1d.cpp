#include "solve/waves/swd/hosm_swd_1d.hpp"

#include <cmath>
#include <complex>
#include <filesystem>

#include "input/input_files.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/waves/swd/swd_error.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves::swd {

void HOSM_SWD_1D::constructor(std::string_view file_name, float x0_in, float y0_in, float t0_in,
                              float beta, const HosmOptions& options) {
  HosmOptions o = options;
  o.nsumy.reset();
  construct(file_name, x0_in, y0_in, t0_in, beta, o, true);
  tanh_dkd = depth < 0.0 ? 1.0 : std::tanh(static_cast<double>(static_cast<float>(depth)) * dkx);
  tanh_j.assign(static_cast<size_t>(nx) + 1, 0.0);
  for (int32_t j = 1; j <= nx; ++j)
    tanh_j[j] = (tanh_dkd + tanh_j[j - 1]) / (1.0 + tanh_dkd * tanh_j[j - 1]);
}

void HOSM_SWD_1D::close() {
  HOSM_SWD::close();
  std::vector<double>().swap(tanh_j);
}

template <class Body>
void HOSM_SWD_1D::each_component(float x, float y, float z, bool vertical, Body&& body) const {
  const double xf = x_file(x, y);
  const cplx E(std::cos(dkx * xf), -std::sin(dkx * xf));
  const double zd = z;
  const bool series = vertical && zd > 0.0 && order > 0;
  const bool finite = depth >= 0.0;
  const double o = vertical ? std::exp(dkx * zd) : 1.0;
  const double oi = 1.0 / o;
  cplx P(1.0, 0.0);
  double up = 1.0, down = 1.0;
  for (int32_t j = 1; j <= nsumx; ++j) {
    P *= E;
    const double k = j * dkx;
    up *= o;
    down *= oi;
    double Ch = 1.0, Sh = 1.0;
    if (vertical) {
      double Eplus = up;
      if (series) {
        double term = 1.0;
        Eplus = 1.0;
        for (int32_t m = 1; m < order; ++m) {
          term *= j * zd * dkx / m;
          Eplus += term;
        }
      }
      Ch = Sh = Eplus;
      if (finite) {
        const double T = tanh_j[j];
        // Where tanh(k d) is 1 the lower exponential has no weight (and may overflow).
        if (T < 1.0) {
          const double A = (1.0 + T) / 2.0;
          Ch = A * Eplus + (1.0 - A) * down;
          Sh = A * Eplus - (1.0 - A) * down;
        }
      }
    }
    body(j, k, P, Ch, Sh);
  }
}

float HOSM_SWD_1D::scalar_sum(int set, float x, float y, float z, bool vertical) const {
  const auto& a = window.cur[set];
  float s = 0.0f;
  each_component(x, y, z, vertical, [&](int32_t j, double, cplx P, double Ch, double) {
    s = static_cast<float>(s + Ch * (a[j] * P).real());
  });
  return s;
}

HosmVec3 HOSM_SWD_1D::velocity_sum(int set, float x, float y, float z) const {
  const auto& a = window.cur[set];
  double u = 0.0, w = 0.0;
  each_component(x, y, z, true, [&](int32_t j, double k, cplx P, double Ch, double Sh) {
    const cplx p = a[j] * P;
    u += k * Ch * p.imag();
    w += k * Sh * p.real();
  });
  return {static_cast<float>(cbeta * u), static_cast<float>(sbeta * u), static_cast<float>(w)};
}

float HOSM_SWD_1D::potential(float x, float y, float z) const {
  return scalar_sum(SwdWindow::C, x, y, z, true);
}

float HOSM_SWD_1D::potential_dt(float x, float y, float z) const {
  return scalar_sum(SwdWindow::CT, x, y, z, true);
}

HosmVec3 HOSM_SWD_1D::velocity(float x, float y, float z) const {
  return velocity_sum(SwdWindow::C, x, y, z);
}

HosmVec3 HOSM_SWD_1D::acceleration(float x, float y, float z) const {
  return velocity_sum(SwdWindow::CT, x, y, z);
}

float HOSM_SWD_1D::elevation(float x, float y) const {
  return scalar_sum(SwdWindow::H, x, y, 0.0f, false);
}

float HOSM_SWD_1D::elevation_dt(float x, float y) const {
  return scalar_sum(SwdWindow::HT, x, y, 0.0f, false);
}

HosmVec3 HOSM_SWD_1D::elevation_gradient(float x, float y) const {
  const auto& h = window.cur[SwdWindow::H];
  double g = 0.0;
  each_component(x, y, 0.0f, false,
                 [&](int32_t j, double k, cplx P, double, double) { g += k * (h[j] * P).imag(); });
  return {static_cast<float>(cbeta * g), static_cast<float>(sbeta * g), 0.0f};
}

float HOSM_SWD_1D::pressure(float x, float y, float z) const {
  const auto& c = window.cur[SwdWindow::C];
  const auto& ct = window.cur[SwdWindow::CT];
  double u = 0.0, w = 0.0, phit = 0.0;
  each_component(x, y, z, true, [&](int32_t j, double k, cplx P, double Ch, double Sh) {
    const cplx p = c[j] * P;
    u += k * Ch * p.imag();
    w += k * Sh * p.real();
    phit += Ch * (ct[j] * P).real();
  });
  return static_cast<float>(rho * (-phit - grav * z - (u * u + w * w) / 2.0));
}

void HOSM_SWD_1D::convergence(float x, float y, float z, std::string_view name) {
  const std::string target(rt::trim_right(name));
  const auto refuse = [&]() {
    (void)rt::write_list(6, "HOSM_SWD::CONVERGENCE Not able create csv file:");
    (void)rt::write_list(6, target);
    support::error_stop();
  };
  rt::OpenSpec spec;
  spec.file = target;
  spec.status = rt::FileStatus::Replace;
  spec.form = rt::Form::Formatted;
  const int32_t u = input::get_free_unit();
  if (!rt::open_unit(u, spec).ok()) refuse();
  bool ok = rt::write_fmt(u, "(A,F0.9)", std::string("x = "), x).ok();
  ok = ok && rt::write_fmt(u, "(A,F0.9)", std::string("y = "), y).ok();
  ok = ok && rt::write_fmt(u, "(A,F0.9)", std::string("z = "), z).ok();
  ok = ok && rt::write_fmt(u, "(A,F0.9)", std::string("t = "), tswd - t0).ok();
  ok = ok && rt::write_text_record(u, "jx,velx,vely,velz,elev,prs").ok();
  const auto& c = window.cur[SwdWindow::C];
  const auto& ct = window.cur[SwdWindow::CT];
  const auto& h = window.cur[SwdWindow::H];
  const double xr = x0 + static_cast<double>(x) * cbeta + static_cast<double>(y) * sbeta;
  const cplx E = std::exp(cplx(0.0, -dkx * xr));
  const double zd = z, o = std::exp(dkx * zd);
  cplx P(1.0, 0.0);
  double k = 0.0, u_s = 0.0, w_s = 0.0, pt = 0.0, eta = 0.0, C = 1.0, D = 1.0;
  for (int32_t j = 1; j <= nsumx && ok; ++j) {
    k += dkx;
    P *= E;
    double Cj;
    C *= o;
    if (zd > 0.0 && order > 0) {
      double term = 1.0;
      Cj = 1.0;
      for (int32_t i = 1; i < order; ++i) {
        term *= j * dkx * zd / i;
        Cj += term;
      }
    } else {
      Cj = C;
    }
    double F = Cj, G = Cj;
    if (depth >= 0.0) {
      const double T = tanh_j[j];
      D *= 1.0 / o;
      if (T < 1.0) {
        F = (1.0 + T) / 2.0 * Cj + (1.0 - T) / 2.0 * D;
        G = (1.0 + T) / 2.0 * Cj - (1.0 - T) / 2.0 * D;
      }
    }
    u_s += (cplx(0.0, -1.0) * c[j] * P).real() * k * F;
    w_s += (c[j] * P).real() * k * G;
    pt += (ct[j] * P).real() * F;
    eta += (h[j] * P).real();
    const double row[6] = {static_cast<double>(j),
                           u_s * cbeta,
                           u_s * sbeta,
                           w_s,
                           eta,
                           rho * (-(pt + grav * zd) - (w_s * w_s + u_s * u_s) / 2.0)};
    std::string line;
    for (int i = 0; i < 6; ++i) line += (i ? "," : "") + swd_real(row[i], 13);
    ok = rt::write_text_record(u, line).ok();
  }
  const bool closed = rt::close_unit(u, !ok).ok();
  if (!ok || !closed) {
    std::error_code ec;
    std::filesystem::remove(target, ec);
    refuse();
  }
}

void HOSM_SWD_1D::state_group(int32_t u, int set, bool& ok) const {
  ok = ok && rt::write_list(u, cplx(0.0, 0.0)).ok();
  const auto& a = window.cur[set];
  for (int32_t j = 1; j <= nx && ok; ++j) ok = rt::write_list(u, a[j]).ok();
}

void HOSM_SWD_1D::write_dump(const char* operation, int32_t out,
                             const std::vector<double>& values) const {
  const rt::OutItem item{rt::ItemType::Real64, values.data(), values.size()};
  if (!rt::write_formatted(out, "(19F13.8)", std::span(&item, 1)).ok()) {
    error_head(operation);
    (void)rt::write_list(msg_unit, "Not able to write into file:",
                         std::string(rt::trim_right(rt::inquire_unit(out).name)));
    support::error_stop();
  }
}

void HOSM_SWD_1D::dump_state(int32_t out) const {
  std::vector<double> v{tswd};
  for (int set = 0; set < 4; ++set)
    for (int32_t j = 1; j <= nx; ++j) {
      v.push_back(window.cur[set][j].real());
      v.push_back(window.cur[set][j].imag());
    }
  write_dump("dump_state", out, v);
}

void HOSM_SWD_1D::dump_component(int32_t j, int32_t out) const {
  if (j < 1 || j > nx) {
    error_head("dump_component");
    (void)rt::write_list(msg_unit, "Component out of range: j = ", j);
    support::error_stop();
  }
  std::vector<double> v{tswd};
  for (int set = 0; set < 4; ++set) {
    v.push_back(window.cur[set][j].real());
    v.push_back(window.cur[set][j].imag());
  }
  write_dump("dump_component", out, v);
}

}  // namespace tavik::waves::swd

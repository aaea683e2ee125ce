#include "solve/greenwater/shallow_water_riemann.hpp"

#include <cmath>
#include <limits>

#include "geometry/debug_log.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {
namespace {

constexpr float largest = std::numeric_limits<float>::max();
constexpr double residual = 1e-5;
// Guards of the searches: the equations are monotone and the searches end
// long before these; the guards only keep a state with a NaN from hanging.
constexpr int max_steps = 100000, max_false_position = 1000;

double shock_residual(double M, double A, double& J) {
  J = std::sqrt(8.0 * M * M + 1.0);
  return std::sqrt(2.0 * J - 2.0) + M - (J + 1.0) / (4.0 * M) - A;
}

double jump(double d, double dk, double g) {
  return std::sqrt(g / 2.0 * (d - dk) * (d - dk) * (d + dk) / (d * dk));
}

double two_shock_residual(double d, double du, double g, double dL, double dR) {
  return jump(d, dL, g) + jump(d, dR, g) - du;
}

// False position between lo (f <= 0) and hi (f > 0) to |f| < 1e-5.
template <class F>
double false_position(double lo, double flo, double hi, double fhi, F&& f) {
  for (int k = 0; k < max_false_position; ++k) {
    if (!(fhi != flo)) return lo;
    const double x = lo - (hi - lo) * flo / (fhi - flo);
    const double fx = f(x);
    if (std::fabs(fx) < residual || !std::isfinite(fx)) return x;
    if (fx <= 0.0)
      lo = x, flo = fx;
    else
      hi = x, fhi = fx;
  }
  return lo;
}

double shock_mach(double A) {
  double J = 0.0;
  auto F = [&](double M) { return shock_residual(M, A, J); };
  double M = 1.0, f = F(M);
  for (int k = 0; k < max_steps && std::fabs(f) >= residual && f > 0.0; ++k) M *= 0.5, f = F(M);
  if (std::fabs(f) < residual) return M;
  double M2 = M + 1.0, f2 = F(M2);
  for (int k = 0; k < max_steps && f2 <= 0.0; ++k) {
    if (std::fabs(f2) < residual) return M2;
    M = M2, f = f2;
    M2 = M + 1.0, f2 = F(M2);
  }
  if (std::fabs(f2) < residual) return M2;
  return false_position(M, f, M2, f2, F);
}

double two_shock_depth(double du, double g, double dR, double d, double dL) {
  auto F = [&](double x) { return two_shock_residual(x, du, g, dL, dR); };
  double lo = dL, flo = F(lo);
  double hi = d, fhi = F(hi);
  if (std::fabs(fhi) < residual) return hi;
  for (int k = 0; k < max_steps && fhi <= 0.0; ++k) {
    lo = hi, flo = fhi;
    hi = lo + 1.0, fhi = F(hi);
    if (std::fabs(fhi) < residual) return hi;
  }
  return false_position(lo, flo, hi, fhi, F);
}

template <class F>
void pegasus(float& x1f, float& x2f, F&& f, const char* overrun) {
  double x1 = x1f, x2 = x2f, y1 = f(x1), y2 = f(x2), e = std::fabs(x2 - x1);
  for (int it = 0;; ++it) {
    if (it == 100) {
      geometry::write_debug_log(overrun);
      break;
    }
    if (!(y2 != y1)) break;
    const double x3 = x2 - (x2 - x1) * y2 / (y2 - y1), y3 = f(x3);
    if (y2 * y3 > 0.0)
      y1 = y1 * y2 / (y2 + y3);
    else
      x1 = x2, y1 = y2;
    const double step = std::fabs(x2 - x3);
    x2 = x3, y2 = y3;
    if (x3 == x1 || (e < std::ldexp(1.0, -23) * std::fabs(x3) && step >= e)) break;
    e = step;
  }
  x1f = static_cast<float>(x1), x2f = static_cast<float>(x2);
}

struct State {
  float d, u;
};

}  // namespace

void shock_mach_solve(float A, float& M, float& w, float& J) {
  const double m = shock_mach(A);
  double j = 0.0;
  (void)shock_residual(m, A, j);
  M = static_cast<float>(m);
  w = static_cast<float>(m - (j + 1.0) / (4.0 * m));
  J = static_cast<float>(j);
}

float two_shock_depth_solve(float du, float g, float d_R, float& d, float d_L) {
  const double root = two_shock_depth(du, g, d_R, d, d_L);
  d = static_cast<float>(root);
  return static_cast<float>(jump(root, d_R, g));
}

void pegasus1(float& x1, float& x2, float A) {
  double J = 0.0;
  pegasus(
      x1, x2, [&](double M) { return shock_residual(M, A, J); },
      "maximum number of iteration exceeded in pegasus1.");
}

void pegasus2(float& x1, float& x2, float du, float g, float d_L, float d_R) {
  pegasus(
      x1, x2, [&](double d) { return two_shock_residual(d, du, g, d_L, d_R); },
      "maximum number of iteration exceeded in pegasus2.");
}

void shallow_water_riemann(float theta, float g, float delta, float dt, float d_R, float u_R,
                           float d_L, float u_L, float& d, float& u, float& s_lim) {
  if (g < 0.0f) {
    geometry::write_debug_log("ERROR: Negative local vertical acceleration of gravity");
    support::error_stop();
  }
  const float x = theta * delta, xi = 2.0f * x / dt, h = delta / 2.0f, half = dt / 2.0f;
  const float cL = std::sqrt(g * d_L), cR = std::sqrt(g * d_R);
  auto put = [&](float dd, float uu) {
    d = dd, u = uu;
    const float c = std::sqrt(g * dd) + std::fabs(uu);
    s_lim = c > 0.0f ? h / c : largest;
  };
  auto dry = [&] { d = 0.0f, u = 0.0f, s_lim = largest; };
  // The rarefaction fans through the sample point; the left fan of a fan
  // and right shock takes the other rounding of 2/3 and 1/3.
  auto left_fan = [&](float two_thirds, float third) {
    const float uu = two_thirds * (cL + u_L / 2.0f + xi), c = third * (2.0f * cL + u_L - xi);
    put(c * c / g, uu);
  };
  auto right_fan = [&] {
    const float uu = 0.6666666f * (u_R / 2.0f - cR + xi), c = 0.3333333f * (2.0f * cR - u_R + xi);
    put(c * c / g, uu);
  };

  // Dry bed on the right.
  if (d_R < 1e-4f) {
    if (x < (u_L - cL) * half)
      put(d_L, u_L);
    else if (x < (u_L + 2.0f * cL) * half)
      left_fan(0.6666666f, 0.3333333f);
    else
      dry();
    return;
  }

  // A shock on the right.
  if (u_R + 2.0f * cR <= u_L + 2.0f * cL) {
    const float A = (u_L + 2.0f * cL - u_R) / cR;
    float M = 0, w = 0, J = 0;
    shock_mach_solve(A, M, w, J);
    const float c_star = cR * std::sqrt((J - 1.0f) / 2.0f);
    float u_star = u_R + cR * w, d_star = c_star * c_star / g;
    float S_R = u_R + M * cR;
    const float jump_RL =
        std::sqrt(g / 2.0f * (d_R + d_L) * (d_R - d_L) * (d_R - d_L) / (d_R * d_L));
    if (jump_RL <= u_L - u_R || u_star - c_star <= u_L - cL) {
      // Two shocks.
      const float right_jump = two_shock_depth_solve(u_L - u_R, g, d_R, d_star, d_L);
      u_star = u_R + right_jump;
      // Equal depths on a side leave its shock speed undefined: the right state.
      const bool defined = d_star != d_R && d_star != d_L;
      S_R = defined ? (u_star * d_star - u_R * d_R) / (d_star - d_R) : 0.0f;
      const float S_L = defined ? (u_star * d_star - u_L * d_L) / (d_star - d_L) : 0.0f;
      if (defined && x <= S_R * half) {
        if (x >= S_L * half)
          put(d_star, u_star);
        else
          put(d_L, u_L);
      } else {
        put(d_R, u_R);
      }
      return;
    }
    // A left fan and a right shock.
    if (x <= S_R * half) {
      if (x > (u_star - c_star) * half)
        put(d_star, u_star);
      else if (x > (u_L - cL) * half)
        left_fan(0.6666667f, 0.33333334f);
      else
        put(d_L, u_L);
    } else {
      put(d_R, u_R);
    }
    return;
  }

  // A fan on the right.
  if (u_R - u_L < 2.0f * std::fabs(cR - cL)) {
    // Beyond the solver's cases, which only rounding brings about (d_R <=
    // d_L): the right state.
    if (std::fabs(u_R - u_L) < 1e-5f && std::fabs(d_R - d_L) < 1e-5f) {
      d = d_R, u = u_R, s_lim = largest;
      return;
    }
    geometry::write_debug_log("returned without giving a value to d and u");
    geometry::write_debug_log("u0=", u_R);
    geometry::write_debug_log("d0=", d_R);
    geometry::write_debug_log("c0=", cR);
    geometry::write_debug_log("u2=", u_L);
    geometry::write_debug_log("d2=", d_L);
    geometry::write_debug_log("c2=", cL);
    put(d_R, u_R);
    return;
  }
  // Two fans, with a dry middle when they do not meet.
  float c_star = (cL + cR) / 2.0f - (u_R - u_L) / 4.0f, d_star = 0.0f, u_star = 0.0f;
  const bool dry_middle = c_star < 0.0f;
  if (!dry_middle) {
    d_star = c_star * c_star / g;
    u_star = (u_L + u_R) / 2.0f - (cR - cL);
  } else {
    c_star = 0.0f;
  }
  if (x <= (u_R + cR) * half && x >= (u_L - cL) * half) {
    if (dry_middle) {
      if (x < (u_L + 2.0f * cL) * half)
        left_fan(0.6666666f, 0.3333333f);
      else if (x <= (u_R - 2.0f * cR) * half)
        dry();
      else
        right_fan();
    } else if (x < (u_star - c_star) * half) {
      left_fan(0.6666666f, 0.3333333f);
    } else if (x < (u_star + c_star) * half) {
      d = d_star, u = u_star;
      s_lim = c_star > 0.0f ? h / (c_star + std::fabs(u_star)) : largest;
    } else {
      right_fan();
    }
  } else if (x <= (u_R + cR) * half) {
    put(d_L, u_L);
  } else {
    put(d_R, u_R);
  }
}

}  // namespace tavik::solve

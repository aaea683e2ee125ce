#include "solve/greenwater/shallow_water_riemann.hpp"

#include <algorithm>
#include <array>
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

// The shock equation without its right-hand side: F(M) = G(M) - A.
double mach_g(double M, double& J) {
  J = std::sqrt(8.0 * M * M + 1.0);
  return std::sqrt(2.0 * J - 2.0) + M - (J + 1.0) / (4.0 * M);
}

double shock_residual(double M, double A, double& J) {
  return mach_g(M, J) - A;
}

// G and J at the whole numbers M = 1 to 64 where the search starts and
// steps: the numbers the search would compute there.
struct MachStart {
  double G, J;
};
constexpr int mach_starts = 64;
const std::array<MachStart, mach_starts + 1> mach_start = [] {
  std::array<MachStart, mach_starts + 1> t{};
  for (int m = 1; m <= mach_starts; ++m)
    t[static_cast<size_t>(m)].G = mach_g(m, t[static_cast<size_t>(m)].J);
  return t;
}();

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

// One search of the shock equation: its Mach number M and J there.
struct MachSearch {
  double A;
  double lo, flo, J_lo, hi, fhi;  // false-position bracket (F(lo) <= 0 < F(hi))
  int k;                          // false-position steps taken
};

// The start of the search, from M = 1 by halving, then by unit steps:
// true when it ends there (M, J set), else the bracket of the false position.
bool mach_start_search(MachSearch& s, double& M_out, double& J_out) {
  const double A = s.A;
  bool whole = true;  // M a whole number of the start table
  double J = 0.0, M = 1.0;
  auto F = [&](double x, bool from_table, double& Jx) {
    if (from_table && x <= mach_starts) {
      const MachStart& t = mach_start[static_cast<size_t>(x)];
      Jx = t.J;
      return t.G - A;
    }
    return shock_residual(x, A, Jx);
  };
  double f = F(M, true, J);
  for (int k = 0; k < max_steps && std::fabs(f) >= residual && f > 0.0; ++k)
    M *= 0.5, whole = false, f = F(M, false, J);
  if (std::fabs(f) < residual) {
    M_out = M, J_out = J;
    return true;
  }
  double J2 = 0.0, M2 = M + 1.0, f2 = F(M2, whole, J2);
  for (int k = 0; k < max_steps && f2 <= 0.0; ++k) {
    if (std::fabs(f2) < residual) {
      M_out = M2, J_out = J2;
      return true;
    }
    M = M2, f = f2, J = J2;
    M2 = M + 1.0, f2 = F(M2, whole, J2);
  }
  if (std::fabs(f2) < residual) {
    M_out = M2, J_out = J2;
    return true;
  }
  s.lo = M, s.flo = f, s.J_lo = J, s.hi = M2, s.fhi = f2, s.k = 0;
  return false;
}

// The Mach numbers of n right shocks (n <= riemann_batch): each search as
// described, their false-position steps interleaved so that the
// evaluations of different searches overlap.
void shock_machs(size_t n, const float* A, double* M, double* J) {
  MachSearch s[riemann_batch];
  size_t active[riemann_batch];
  size_t na = 0;
  for (size_t q = 0; q < n; ++q) {
    s[q].A = A[q];
    if (!mach_start_search(s[q], M[q], J[q])) active[na++] = q;
  }
  while (na > 0) {
    size_t kept = 0;
    for (size_t a = 0; a < na; ++a) {
      const size_t q = active[a];
      MachSearch& e = s[q];
      if (e.k >= max_false_position || !(e.fhi != e.flo)) {
        M[q] = e.lo, J[q] = e.J_lo;
        continue;
      }
      ++e.k;
      double Jx = 0.0;
      const double x = e.lo - (e.hi - e.lo) * e.flo / (e.fhi - e.flo);
      const double fx = shock_residual(x, e.A, Jx);
      if (std::fabs(fx) < residual || !std::isfinite(fx)) {
        M[q] = x, J[q] = Jx;
        continue;
      }
      if (fx <= 0.0)
        e.lo = x, e.flo = fx, e.J_lo = Jx;
      else
        e.hi = x, e.fhi = fx;
      active[kept++] = q;
    }
    na = kept;
  }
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

}  // namespace

void shock_mach_solve(float A, float& M, float& w, float& J) {
  double m = 0.0, j = 0.0;
  shock_machs(1, &A, &m, &j);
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

namespace {

// The sampling of one problem, p's names in the solver's letters.
struct Sampler {
  float theta, g, delta, dt, d_R, u_R, d_L, u_L;
  float x, xi, h, half, cL, cR;
  RiemannSample& out;
  Sampler(const RiemannProblem& p, RiemannSample& o)
      : theta(p.theta),
        g(p.g),
        delta(p.delta),
        dt(p.dt),
        d_R(p.d_R),
        u_R(p.u_R),
        d_L(p.d_L),
        u_L(p.u_L),
        x(theta * delta),
        xi(2.0f * x / dt),
        h(delta / 2.0f),
        half(dt / 2.0f),
        cL(std::sqrt(g * d_L)),
        cR(std::sqrt(g * d_R)),
        out(o) {}
  void put(float dd, float uu) {
    out.d = dd, out.u = uu;
    const float c = std::sqrt(g * dd) + std::fabs(uu);
    out.s_lim = c > 0.0f ? h / c : largest;
  }
  void dry() { out.d = 0.0f, out.u = 0.0f, out.s_lim = largest; }
  // The rarefaction fans through the sample point; the left fan of a fan
  // and right shock takes the other rounding of 2/3 and 1/3.
  void left_fan(float two_thirds, float third) {
    const float uu = two_thirds * (cL + u_L / 2.0f + xi), c = third * (2.0f * cL + u_L - xi);
    put(c * c / g, uu);
  }
  void right_fan() {
    const float uu = 0.6666666f * (u_R / 2.0f - cR + xi), c = 0.3333333f * (2.0f * cR - u_R + xi);
    put(c * c / g, uu);
  }
  // Every case but the right shock's; for that one the right-hand side A of
  // its shock equation. True when the sample is set.
  bool begin(float& A);
  // The right shock, from the Mach number of its equation.
  void shock(float M, float w, float J);
};

bool Sampler::begin(float& A) {
  if (g < 0.0f) {
    geometry::write_debug_log("ERROR: Negative local vertical acceleration of gravity");
    support::error_stop();
  }
  // Dry bed on the right.
  if (d_R < 1e-4f) {
    if (x < (u_L - cL) * half)
      put(d_L, u_L);
    else if (x < (u_L + 2.0f * cL) * half)
      left_fan(0.6666666f, 0.3333333f);
    else
      dry();
    return true;
  }

  // A shock on the right.
  if (u_R + 2.0f * cR <= u_L + 2.0f * cL) {
    A = (u_L + 2.0f * cL - u_R) / cR;
    return false;
  }

  // A fan on the right.
  if (u_R - u_L < 2.0f * std::fabs(cR - cL)) {
    // Beyond the solver's cases, which only rounding brings about (d_R <=
    // d_L): the right state.
    if (std::fabs(u_R - u_L) < 1e-5f && std::fabs(d_R - d_L) < 1e-5f) {
      out.d = d_R, out.u = u_R, out.s_lim = largest;
      return true;
    }
    geometry::write_debug_log("returned without giving a value to d and u");
    geometry::write_debug_log("u0=", u_R);
    geometry::write_debug_log("d0=", d_R);
    geometry::write_debug_log("c0=", cR);
    geometry::write_debug_log("u2=", u_L);
    geometry::write_debug_log("d2=", d_L);
    geometry::write_debug_log("c2=", cL);
    put(d_R, u_R);
    return true;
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
      out.d = d_star, out.u = u_star;
      out.s_lim = c_star > 0.0f ? h / (c_star + std::fabs(u_star)) : largest;
    } else {
      right_fan();
    }
  } else if (x <= (u_R + cR) * half) {
    put(d_L, u_L);
  } else {
    put(d_R, u_R);
  }
  return true;
}

void Sampler::shock(float M, float w, float J) {
  const float c_star = cR * std::sqrt((J - 1.0f) / 2.0f);
  float u_star = u_R + cR * w, d_star = c_star * c_star / g;
  float S_R = u_R + M * cR;
  const float jump_RL = std::sqrt(g / 2.0f * (d_R + d_L) * (d_R - d_L) * (d_R - d_L) / (d_R * d_L));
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
}

}  // namespace

void shallow_water_riemann_many(std::span<const RiemannProblem> problems,
                                std::span<RiemannSample> samples) {
  for (size_t q0 = 0; q0 < problems.size(); q0 += riemann_batch) {
    const size_t n = std::min(riemann_batch, problems.size() - q0);
    float A[riemann_batch];
    size_t shocks[riemann_batch];
    size_t ns = 0;
    for (size_t q = q0; q < q0 + n; ++q) {
      Sampler sp(problems[q], samples[q]);
      if (!sp.begin(A[ns])) shocks[ns++] = q;
    }
    double M[riemann_batch], J[riemann_batch];
    shock_machs(ns, A, M, J);
    for (size_t k = 0; k < ns; ++k) {
      const size_t q = shocks[k];
      Sampler sp(problems[q], samples[q]);
      const double m = M[k], j = J[k];
      sp.shock(static_cast<float>(m), static_cast<float>(m - (j + 1.0) / (4.0 * m)),
               static_cast<float>(j));
    }
  }
}

void shallow_water_riemann(float theta, float g, float delta, float dt, float d_R, float u_R,
                           float d_L, float u_L, float& d, float& u, float& s_lim) {
  const RiemannProblem p{theta, g, delta, dt, d_R, u_R, d_L, u_L};
  RiemannSample r{};
  shallow_water_riemann_many({&p, 1}, {&r, 1});
  d = r.d, u = r.u, s_lim = r.s_lim;
}

}  // namespace tavik::solve

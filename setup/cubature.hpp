#pragma once
// Two-dimensional cubature over an axis-parallel rectangle [xa, xb] x [ya, yb]
// in double precision, for the panel integrals of the influence equations
// and of the base flow:
//
//   romberg_2d             midpoint sums on 2^L x 2^L cells, Richardson
//                          extrapolation (levels 0 .. 19);
//   subdivide_cubature_2d  quartering until an acceptance test accepts each
//                          piece, each accepted piece integrated by a fixed
//                          rule (the base flow calls it by its other name,
//                          adaptive_cubature_test);
//   adaptive_cubature_2d   quartering driven by the difference of two rules
//                          of different order (adaptive_cubature_gauss);
//   gauss_2d<n>            the n x n Gauss-Legendre product rule, n = 2 .. 7;
//                          gauss4_2d, gauss5_2d (gauss4_rect, gauss5_rect) are
//                          the pair the programs use.
//
// The influence equations number the three methods 1, 2, 3 (INFMETH), the
// base flow 0, 1, 2: cubature_by_selector takes the former, and
// cubature_by_method the latter.
//
// Integrands, rules and tests are any callables:
//   integrand  double f(double x, double y)
//   rule       double rule(const F& f, double xa, double xb, double ya, double yb)
//   test       bool test(const F& f, double xa, double xb, double ya, double yb)
//              (true: the rectangle needs no further division).
// Every call keeps its tableau and its subdivision stack on its own stack
// frame, so calls are re-entrant: different threads may integrate at once,
// and an integrand may itself call a cubature.
//
// Failure is reported only through ier (0 success, -1 failure); the value
// returned is still the best available. Both subdividing methods accept a
// rectangle when their stack of 32 pending rectangles would overflow
// (ier = -1). They also give up subdividing once a rectangle is 2^-30 of the
// whole on a side or 65536 rectangles have been visited: a test that can
// never accept (a field point at or next to the centre of the panel) or a
// rule pair that never agrees (a non-finite integrand) then ends with
// ier = -1 after a bounded number of evaluations, every pending rectangle
// integrated once by the rule, instead of running on. Romberg likewise stops
// at level 12 (16.8 million evaluations) with ier = -1.

#include <array>
#include <cmath>
#include <cstdint>

namespace tavik::setup {

// Default relative tolerance of romberg_2d: 2^-52.
inline constexpr double romberg_default_tolerance = 2.220446049250313e-16;
// Absolute agreement of the adaptive pair that always suffices: 2^-23.
inline constexpr double adaptive_absolute_floor = 1.1920928955078125e-07;
// The tolerance every program caller passes.
inline constexpr double cubature_tolerance = 1e-4;

namespace cubature_detail {

// Subdivision stack positions, counted from 1; a rectangle taken above
// position stack_limit is accepted as it is.
inline constexpr int stack_capacity = 32;
inline constexpr int stack_limit = 28;
// Quarterings after which subdivision stops (sides of 2^-30 of the whole),
// and the rectangles after which it stops in any case.
inline constexpr int depth_limit = 30;
inline constexpr int64_t rectangle_limit = int64_t{1} << 16;
// Romberg levels beyond which the work (4^L evaluations per level) is not
// spent: no integrand the programs pass needs them.
inline constexpr int romberg_level_limit = 12;

struct Rect {
  double xa, xb, ya, yb;
  int depth;
};

// Richardson weights w1(j) = 1 + c(j), w2(j) = -c(j), c(j) = 1/(4^j - 1)
// rounded to single precision.
inline double richardson_c(int j) {
  double p = 1.0;
  for (int i = 0; i < j; ++i) p *= 4.0;
  return static_cast<double>(static_cast<float>(1.0 / (p - 1.0)));
}

// Gauss-Legendre nodes and weights on [-1, 1] for n = 2 .. 7.
template <int n>
struct GaussLegendre;
template <>
struct GaussLegendre<2> {
  static constexpr double t[2] = {-0.5773502691896257, 0.5773502691896257};
  static constexpr double w[2] = {1.0, 1.0};
};
template <>
struct GaussLegendre<3> {
  static constexpr double t[3] = {-0.7745966692414834, 0.0, 0.7745966692414834};
  static constexpr double w[3] = {0.5555555555555556, 0.8888888888888888, 0.5555555555555556};
};
template <>
struct GaussLegendre<4> {
  static constexpr double t[4] = {-0.8611363115940526, -0.33998104358485626, 0.33998104358485626,
                                  0.8611363115940526};
  static constexpr double w[4] = {0.34785484513745385, 0.6521451548625461, 0.6521451548625461,
                                  0.34785484513745385};
};
template <>
struct GaussLegendre<5> {
  static constexpr double t[5] = {-0.906179845938664, -0.5384693101056831, 0.0, 0.5384693101056831,
                                  0.906179845938664};
  static constexpr double w[5] = {0.23692688505618908, 0.47862867049936647, 0.5688888888888889,
                                  0.47862867049936647, 0.23692688505618908};
};
template <>
struct GaussLegendre<6> {
  static constexpr double t[6] = {-0.932469514203152, -0.6612093864662645, -0.2386191860831969,
                                  0.2386191860831969, 0.6612093864662645,  0.932469514203152};
  static constexpr double w[6] = {0.17132449237917036, 0.3607615730481386, 0.46791393457269104,
                                  0.46791393457269104, 0.3607615730481386, 0.17132449237917036};
};
template <>
struct GaussLegendre<7> {
  static constexpr double t[7] = {
      -0.9491079123427585, -0.7415311855993945, -0.4058451513773972, 0.0,
      0.4058451513773972,  0.7415311855993945,  0.9491079123427585};
  static constexpr double w[7] = {0.1294849661688697, 0.27970539148927664, 0.3818300505051189,
                                  0.4179591836734694, 0.3818300505051189,  0.27970539148927664,
                                  0.1294849661688697};
};

// The four quarters of r in stack order: position sp the lower-left, then
// lower-right, upper-right, upper-left (processed first).
inline void push_quarters(std::array<Rect, stack_capacity + 4>& st, int sp, const Rect& r) {
  const double xm = 0.5 * (r.xa + r.xb), ym = 0.5 * (r.ya + r.yb);
  const int d = r.depth + 1;
  st[sp] = {r.xa, xm, r.ya, ym, d};
  st[sp + 1] = {xm, r.xb, r.ya, ym, d};
  st[sp + 2] = {xm, r.xb, ym, r.yb, d};
  st[sp + 3] = {r.xa, xm, ym, r.yb, d};
}

}  // namespace cubature_detail

// n x n Gauss-Legendre product rule: (xb - xa)(yb - ya)/4 times the sum over
// j (y, outer) and i (x, inner) of w(i) w(j) f(x(i), y(j)). Exact for
// polynomials of degree 2n - 1 in each variable.
template <int n, class F>
double gauss_2d(const F& f, double xa, double xb, double ya, double yb) {
  using G = cubature_detail::GaussLegendre<n>;
  const double cx = 0.5 * (xa + xb), hx = 0.5 * (xb - xa);
  const double cy = 0.5 * (ya + yb), hy = 0.5 * (yb - ya);
  double sum = 0.0;
  for (int j = 0; j < n; ++j) {
    const double y = cy + hy * G::t[j];
    for (int i = 0; i < n; ++i) sum += G::w[i] * G::w[j] * f(cx + hx * G::t[i], y);
  }
  return (xb - xa) * (yb - ya) / 4.0 * sum;
}

// The rules as callables, for the subdividing methods.
template <int n>
struct GaussRule {
  template <class F>
  double operator()(const F& f, double xa, double xb, double ya, double yb) const {
    return gauss_2d<n>(f, xa, xb, ya, yb);
  }
};
inline constexpr GaussRule<2> gauss2_2d{};
inline constexpr GaussRule<3> gauss3_2d{};
inline constexpr GaussRule<4> gauss4_2d{};
inline constexpr GaussRule<5> gauss5_2d{};
inline constexpr GaussRule<6> gauss6_2d{};
inline constexpr GaussRule<7> gauss7_2d{};

// Method 1. tol (relative, in) is replaced by the last difference of the
// diagonal; nrows receives the tableau rows used, ier 0 or -1 (level 19
// reached without convergence, or a non-finite value met, which no further
// level can mend, or level 12 reached, see above). A null tol means 2^-52.
template <class F>
double romberg_2d(const F& f, double xa, double xb, double ya, double yb, double* tol = nullptr,
                  int* nrows = nullptr, int* ier = nullptr) {
  constexpr int levels = 20;
  const double eps = tol ? *tol : romberg_default_tolerance;
  std::array<double, levels> prev{}, cur{};
  const double hx = xb - xa, hy = yb - ya;
  prev[0] = f(0.5 * (xa + xb), 0.5 * (ya + yb)) * hx * hy;
  double diff = 0.0;
  for (int L = 1; L < levels; ++L) {
    const int64_t cells = int64_t{1} << L;
    const double hxl = hx / static_cast<double>(cells), hyl = hy / static_cast<double>(cells);
    double sum = 0.0;
    for (int64_t l = 1; l <= cells; ++l) {
      const double y = ya + (static_cast<double>(l) - 0.5) * hyl;
      for (int64_t i = 1; i <= cells; ++i) sum += f(xa + (static_cast<double>(i) - 0.5) * hxl, y);
    }
    cur[0] = hxl * hyl * sum;
    for (int j = 1; j <= L; ++j) {
      const double c = cubature_detail::richardson_c(j);
      cur[j] = (1.0 + c) * cur[j - 1] + (-c) * prev[j - 1];
    }
    diff = std::fabs(cur[L] - prev[L - 1]);
    if (!std::isfinite(diff) ||
        L == cubature_detail::romberg_level_limit) {  // no further level would converge
      if (tol) *tol = diff;
      if (nrows) *nrows = L + 1;
      if (ier) *ier = -1;
      return cur[L];
    }
    if (std::fabs(cur[L]) * eps >= diff) {
      if (tol) *tol = diff;
      if (nrows) *nrows = L + 1;
      if (ier) *ier = 0;
      return cur[L];
    }
    if (L == levels - 1) break;
    prev = cur;
  }
  if (tol) *tol = diff;
  if (nrows) *nrows = levels;
  if (ier) *ier = -1;
  return cur[levels - 1];
}

// Method 2: a rectangle the test accepts is integrated by the rule.
template <class F, class Test, class Rule>
double subdivide_cubature_2d(const F& f, const Test& test, const Rule& rule, double xa, double xb,
                             double ya, double yb, int& ier) {
  using namespace cubature_detail;
  std::array<Rect, stack_capacity + 4> st;
  ier = 0;
  double sum = 0.0;
  bool exhausted = false;  // depth limit met: integrate what is left as it is
  int sp = 1;
  st[1] = {xa, xb, ya, yb, 0};
  int64_t visited = 0;
  while (sp >= 1) {
    const Rect r = st[sp];
    const bool accepted = test(f, r.xa, r.xb, r.ya, r.yb);
    if (r.depth >= depth_limit || ++visited > rectangle_limit) exhausted = true;
    if (accepted || sp > stack_limit || exhausted) {
      sum += rule(f, r.xa, r.xb, r.ya, r.yb);
      if (sp > stack_limit || (exhausted && !accepted)) ier = -1;
      --sp;
    } else {
      push_quarters(st, sp, r);
      sp += 3;
    }
  }
  return sum;
}

// Method 3: accepted when the two rules agree to tol relative to the piece
// or to the sum so far, or absolutely to 2^-23; the higher rule's value is
// summed. A non-finite rule value is accepted at once with ier = -1.
template <class F, class Lo, class Hi>
double adaptive_cubature_2d(const F& f, const Lo& rule_lo, const Hi& rule_hi, double xa, double xb,
                            double ya, double yb, double tol, int& ier) {
  using namespace cubature_detail;
  std::array<Rect, stack_capacity + 4> st;
  ier = 0;
  double sum = 0.0;
  bool exhausted = false;
  int sp = 1;
  st[1] = {xa, xb, ya, yb, 0};
  int64_t visited = 0;
  while (sp >= 1) {
    const Rect r = st[sp];
    const double c = rule_lo(f, r.xa, r.xb, r.ya, r.yb);
    const double b = rule_hi(f, r.xa, r.xb, r.ya, r.yb);
    const double d = std::fabs(c - b);
    const bool agreed =
        std::fabs(b * tol) > d || std::fabs(tol * sum) > d || adaptive_absolute_floor > d;
    if (r.depth >= depth_limit || ++visited > rectangle_limit || !std::isfinite(d))
      exhausted = true;
    if (agreed || sp > stack_limit || exhausted) {
      sum += b;
      if (sp > stack_limit || (exhausted && !agreed)) ier = -1;
      --sp;
    } else {
      push_quarters(st, sp, r);
      sp += 3;
    }
  }
  return sum;
}

// The influence equations' selector: 1 Romberg (tol 1e-4), 2 subdivision
// with the caller's test and gauss4_2d, 3 the gauss4_2d / gauss5_2d pair
// (tol 1e-4); any other selector gives 0 with ier = 0.
template <class F, class Test>
double cubature_by_selector(int sel, const F& f, const Test& test, double xa, double xb, double ya,
                            double yb, int& ier) {
  ier = 0;
  switch (sel) {
    case 1: {
      double tol = cubature_tolerance;
      return romberg_2d(f, xa, xb, ya, yb, &tol, nullptr, &ier);
    }
    case 2:
      return subdivide_cubature_2d(f, test, gauss4_2d, xa, xb, ya, yb, ier);
    case 3:
      return adaptive_cubature_2d(f, gauss4_2d, gauss5_2d, xa, xb, ya, yb, cubature_tolerance, ier);
    default:
      return 0.0;
  }
}

// The base flow's numbering of the same three methods: 0, 1, 2.
template <class F, class Test>
double cubature_by_method(int method, const F& f, const Test& test, double xa, double xb, double ya,
                          double yb, int& ier) {
  return cubature_by_selector(method + 1, f, test, xa, xb, ya, yb, ier);
}

}  // namespace tavik::setup

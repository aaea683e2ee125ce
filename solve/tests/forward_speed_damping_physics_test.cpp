// The heave damping of the Wigley hull (L 100 m, B 10 m, T 6.25 m) under way
// against the far field of a distribution of translating pulsating sources:
// how the radiated power changes with speed at a fixed encounter frequency.
//
// The truth. Sources of density s(x, y) e^{-i w t} at depth d below the calm
// surface of deep water, in the frame of the hull running at U (the water
// streams at -U, time derivatives at points fixed to the hull, free-surface
// condition (d/dt - U d/dx)^2 phi + g phi_z = 0). In plane waves e^{i k.x}
// the surface reflects each component with the pole 1 / (g k - W^2), W =
// w + U k cos(theta) the frequency relative to the water, and the radiation
// condition (w -> w + i0) takes the pole's half residue with the sign of W.
// The power the sources put into the water, <p q> with p = -rho (phi_t -
// U phi_x), is then
//   P = (rho / 8 pi) int_0^2pi dtheta  sum_branches
//         |W|^3 e^{-2 k d} |S(k cos theta, k sin theta)|^2 / |g - 2 W U cos theta|
// over the roots k of g k = W^2 in each direction, S the sources' Fourier
// transform; at rest it is rho w^3 e^{-2 K d} <|S|^2> / (4 g), the ring wave
// alone. Every branch adds, the short system behind the hull (W < 0, k L 29
// at the check's point, 39 at w_e sqrt(L/g) 5.5 and Fn 0.3) as well as the
// ring waves: a wave system the grid could not carry would lower the
// damping, never raise it. For the hull the sources
// are those of its heave, spread over the waterplane with a strength per
// unit length in proportion to the local beam (the half-breadth (B/2)(1 -
// (2x/L)^2)), at a third of the draft: a model of the far field, not of the
// near field's own change with speed, so it is compared as the ratio
// B33(U) / B33(0) at the same w_e.
//
// Measured (w_e sqrt(L/g) and the ratio B33(Fn) / B33(0); the run on the
// radial free-surface grid C_DIST 1.5, JM1 53, TSTEP 0.1 s, the last 8 of 20
// periods; the model as above, and in brackets its spread over the source
// layout: a line on the centre plane at T/3, the waterplane at 0.4 T and at
// T/2):
//   w_e   Fn    uniform stream   double body   model
//   2.2   0.2   0.846            0.920         0.799
//         0.4   0.719            0.883         0.676
//   3.3   0.2   0.953            0.951         0.965 (0.964 - 0.977)
//         0.3   0.897            0.906         0.892 (0.888 - 0.920)
//         0.4   0.837            0.862         0.813 (0.804 - 0.858)
//   4.4   0.2   1.000            0.977         0.980 (0.980 - 0.999)
//         0.4   0.971            0.915         0.918 (0.918 - 0.972)
//   5.5   0.2   1.026            0.993         1.024 (0.991 - 1.072)
//         0.3   1.047            0.980         1.050 (0.982 - 1.150)
//         0.4   1.070            0.963         1.085 (0.975 - 1.253)
// (B33(0) 2.300, 2.047, 1.489 and 0.950 rho V sqrt(g/L) at 2.2, 3.3, 4.4 and
// 5.5.) The uniform stream follows the far field's trend: within 1 % at
// 5.5 and 3.3, inside the model's spread at 4.4, 6 % above it at 2.2 where
// the hull is 0.8 of a wave long and its near field changes with speed the
// most. Converged at 5.5: the radial step halved (JM1 106) moves B33 by +0.6
// to +1.5 % at Fn 0.3 and 0.4, the step halved by -1 %, the waterline
// divided in 80 by under 1 %. The grid's spline derivative of a wave with
// k h = a is sin(a) / (3/4 + cos(a) / 4) / h, at most 1.41 / h (50 / L on
// the radial step of 0.028 L): at Fn 0.2 the grid has no short wave behind
// the hull at all (k L 69 wanted), at Fn 0.3 and 0.4 it carries it 13 % and
// 4 % short, and the halved step, which resolves it within 2 %, moves B33
// by the 1 % above: the model puts at most 0.1 % of the power into that
// system. In B33 at 5.5 the hull pressure's convection takes -0.059 and
// -0.214 rho V sqrt(g/L) of the uniform stream's at Fn 0.2 and 0.4 (the
// rate part -rho phi_t 1.034 and 1.231), -0.027 and -0.090 of the double
// body's. The double-body flow's m-terms and its convection on the free
// surface lower B33 by 10 % at Fn 0.4 and 5.5 (1.017 to 0.915): each alone
// 1 to 2 %, together 8 %, the curvature term 2 % of it, the hull pressure's
// grad Phi.grad phi another 2 %. At the running attitude of Fn 0.4 (the
// run's steady forces: sinkage 0.43 m, trim 0.48 degrees bow up; drafts
// 7.10 m aft and 6.26 m forward on the wall-sided topsides of the example)
// B33 at 5.5 is 0.731 at rest, 0.711 (double body) and 0.817 (uniform
// stream) at Fn 0.4, 22 % below the level hull's at every speed: the flare
// that makes the short waves goes 0.43 m deeper (e^{-2 K 0.43 m} = 0.77).
//
// Against the model tests of Wigley I (Journee 1992, Delft report 0909; the
// hull made from the example's sections at L 100 m, B33 per rho V sqrt(g/L)
// of its own volume, the same grid and step; tests at 3.32, 4.42 and 5.53,
// the mean of their two amplitude groups):
//   w_e   Fn    tests   double body   uniform stream   far field x B33(0)
//   3.3   0     -       1.290
//         0.2   1.296   1.232                           1.246
//         0.4   1.324   1.084                           1.055
//   4.4   0     -       0.758
//         0.2   0.835   0.721
//         0.4   1.003   0.682
//   5.5   0     -       0.372
//         0.2   0.530   0.360         0.373            0.381 (0.398)
//         0.3   0.583   0.345                          0.390 (0.423)
//         0.4   0.714   0.342         0.391            0.405 (0.461)
// (the far field at a third of the draft, in brackets at half of it). The
// tests lie above this linearisation by 0.06 to 0.17 at Fn 0.2 and 0.24 to
// 0.37 at Fn 0.4 at every frequency, about 0.2 to 0.5 rho U B T: an excess
// that grows with the speed whatever the frequency, where the linear far
// field falls at 3.3 and at 5.5 rises by a sixth at most from Fn 0.2 to 0.4
// (the tests by a third). The running attitude does not make it (it lowers
// B33, above); a damping in proportion to U is the mark of the hull's lift
// and viscous cross-flow, which a potential flow without a shed vortex wake
// does not carry.
//
// The check: at w_e sqrt(L/g) 3.3 and Fn 0.3 (tau = U w_e / g = 0.99), where
// the model's layouts agree within 3 %, both base flows within 4 % of the
// model's ratio on the example's grid, whose ratio equals the fine grid's
// within 0.1 % (measured 0.897 and 0.906 against 0.891). A measuring build
// that left the convection U phi_x out of the hull's pressure moved the
// uniform stream's ratio to 0.948 (6 % over the model), which the check
// catches; the curvature term's sign turned moved the double body's to
// 0.921, which it does not (the term's share is small at this frequency).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <future>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/harmonic_series.hpp"
#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

namespace fs = std::filesystem;
using testing::last_line;
using testing::read_all;
using testing::run;
using testing::TempWorkdir;
using testing::write_file;
constexpr double pi = std::numbers::pi;
constexpr double rho = 1025.0, g = 9.80665, L = 100.0, B = 10.0, T = 6.25;

// Gauss-Legendre nodes and weights on [-1, 1].
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<size_t>(n), 0.0), w.assign(static_cast<size_t>(n), 0.0);
  for (int i = 1; i <= n; ++i) {
    double z = std::cos(pi * (i - 0.25) / (n + 0.5)), dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1, p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1);
      const double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-15) break;
    }
    x[static_cast<size_t>(i - 1)] = z, w[static_cast<size_t>(i - 1)] = 2 / ((1 - z * z) * dp * dp);
  }
}

// The far field of the waterplane's sources (lengths in L, g = 1): the
// power at encounter frequency w and speed U up to a common factor.
class PulsatingSources {
 public:
  PulsatingSources(double beam, double depth) : beam_(beam), depth_(depth) {
    gauss_legendre(400, x_, w_);
  }
  double power(double w, double U) const {
    // The branches meet where 4 U w cos(theta) = 1: split the range there.
    std::vector<double> cuts = {0.0, pi};
    if (4 * U * w > 1) cuts.insert(cuts.begin() + 1, std::acos(1 / (4 * U * w)));
    double P = 0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
      P += tanh_sinh([&](double th) { return integrand(th, w, U); }, cuts[i], cuts[i + 1]);
    return 2 * P;  // theta in (pi, 2 pi) mirrors (0, pi)
  }

 private:
  // |S|^2 of sources spread evenly across the local beam.
  double spectrum(double kx, double ky) const {
    std::complex<double> s = 0;
    for (size_t j = 0; j < x_.size(); ++j) {
      const double x = 0.5 * x_[j], b = beam_ * (1 - 4 * x * x), a = ky * b / 2;
      const double across = std::fabs(a) > 1e-12 ? std::sin(a) / a : 1.0;
      s += std::polar(b * across * w_[j] * 0.5, -kx * x);
    }
    return std::norm(s);
  }
  double integrand(double th, double w, double U) const {
    const double c = std::cos(th), sn = std::sin(th);
    double f = 0;
    // W = sigma q, k = q^2: U c q^2 - sigma q + w = 0.
    for (const double sigma : {1.0, -1.0}) {
      std::vector<double> qs;
      if (std::fabs(U * c) < 1e-12) {
        if (sigma > 0) qs.push_back(w);
      } else {
        const double disc = 1 - 4 * U * c * w;
        if (disc < 0) continue;
        for (const double r :
             {(sigma + std::sqrt(disc)) / (2 * U * c), (sigma - std::sqrt(disc)) / (2 * U * c)})
          if (r > 0) qs.push_back(r);
      }
      for (const double q : qs) {
        const double k = q * q, W = sigma * q, jac = std::fabs(1 - 2 * W * U * c);
        if (jac < 1e-14) continue;
        f += std::pow(q, 3) * std::exp(-2 * k * depth_) * spectrum(k * c, k * sn) / jac;
      }
    }
    return f;
  }
  // The double-exponential rule on [a, b]: end-point singularities of the
  // kind 1/sqrt at the branches' meeting cost it nothing.
  template <class F>
  static double tanh_sinh(F f, double a, double b) {
    const int n = 60;
    const double h = 4.0 / n;
    double s = 0;
    for (int j = -n; j <= n; ++j) {
      const double t = j * h, u = pi / 2 * std::sinh(t), x = std::tanh(u);
      const double wt = pi / 2 * std::cosh(t) / (std::cosh(u) * std::cosh(u));
      const double xx = (a + b) / 2 + (b - a) / 2 * x;
      if (xx <= a || xx >= b) continue;
      s += f(xx) * wt;
    }
    return s * h * (b - a) / 2;
  }
  double beam_, depth_;
  std::vector<double> x_, w_;
};

// The heave damping B33 [kg/s] of the hull forced in heave (0.2 m) at w_e
// and Froude number fn, calm water, each run in a folder of its own.
std::vector<double> heave_damping(double we, const std::vector<std::pair<double, int>>& cases) {
  std::vector<fs::path> meshed;
  for (const auto& e : fs::directory_iterator(".")) meshed.push_back(e.path().filename());
  const double Te = 2 * pi / we;
  std::vector<std::future<int>> status;
  std::vector<std::string> names;
  for (const auto& [fn, ifsbc] : cases) {
    const std::string name = "heave" + std::to_string(names.size());
    names.push_back(name);
    fs::create_directory(name);
    for (const fs::path& f : meshed)
      if (fs::is_regular_file(f)) fs::create_hard_link(f, fs::path(name) / f);
    std::ostringstream x;
    x.precision(8);
    x << "  MODE = 3\n  FILEMOT = '" << name << ".mot'\n  FILEFRC = '" << name
      << ".frc'\n  DETFRC = '" << name
      << "'\n  IFOUT(3) = 1\n  IFOUT(9) = 1\n  SPEEDX = " << fn * std::sqrt(g * L)
      << "\n  IFSBC = " << ifsbc
      << "\n  IWAVE_MODEL = 3\n  SEA_DEPTH = -1.0\n  NOMEGA = 1\n  PERIOD(1) = " << Te
      << "\n  AMPLTD(1) = 0.2\n  BETA(1) = 180.0\n  PHASE(1) = 0.0\n  ISMOOTH = 1\n"
      << "  RAMP_LENGTH = 10.0\n  XMTN = 50.0\n  YMTN = 0.0\n  ZMTN = 3.25\n  NTHRDS = 1\n"
      << "  TSTEP = 0.1\n  TMAX = " << 10 + 20 * Te << "\n";
    std::string text = read_all(fs::path(TAVIK_EXAMPLES) / "wigley" / "solve.inp");
    text.insert(text.rfind('/'), x.str());
    write_file(fs::path(name) / (name + ".inp"), text);
    status.push_back(std::async(std::launch::async, [name] {
      return run({"/usr/bin/env", "-C", name, TAVIK_SOLVE_EXE, "/INPUT=" + name});
    }));
  }
  std::vector<double> b;
  for (size_t m = 0; m < names.size(); ++m) {
    const std::string& name = names[m];
    EXPECT_EQ(status[m].get(), 0) << last_line(fs::path(name) / (name + ".LIS"));
    const auto mot = testing::read_lines(fs::path(name) / (name + ".mot"));
    const auto frc = testing::read_lines(fs::path(name) / (name + "_fpress.frc"));
    const double t0 = 10 + 12 * Te;
    const std::complex<double> Z = -harmonic_of(frc, 3, we, t0) / harmonic_of(mot, 3, we, t0);
    b.push_back(Z.imag() / we);
  }
  return b;
}

TEST(ForwardSpeedDamping, HeaveDampingUnderWayFollowsTheFarFieldOfTranslatingSources) {
  TempWorkdir wd("forward_speed_damping");
  mesh_example("wigley");
  const double wnd = 3.3, fn = 0.3;
  const double we = wnd * std::sqrt(g / L);
  const std::vector<double> b = heave_damping(we, {{0.0, 1}, {fn, 0}, {fn, 1}});
  ASSERT_EQ(b.size(), 3u);
  const PulsatingSources sources(B / L, T / (3 * L));
  const double model = sources.power(wnd, fn) / sources.power(wnd, 0.0);
  const double scale = rho * (4.0 / 9.0) * L * B * T * std::sqrt(g / L);
  std::cout << "B33 / (rho V sqrt(g/L)) at w_e sqrt(L/g) " << wnd << ": at rest " << b[0] / scale
            << ", Fn " << fn << " uniform stream " << b[1] / scale << ", double body "
            << b[2] / scale << "; ratios " << b[1] / b[0] << " and " << b[2] / b[0]
            << " against the far field's " << model << "\n";
  EXPECT_NEAR(b[1] / b[0] / model, 1.0, 0.04) << "uniform stream";
  EXPECT_NEAR(b[2] / b[0] / model, 1.0, 0.04) << "double-body flow";
}

}  // namespace
}  // namespace tavik::solve::test

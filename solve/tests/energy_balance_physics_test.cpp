// The energy the forced pitching Wigley hull (L 100 m, B 10 m, T 6.25 m,
// pitch 1 degree about the centre of gravity at w_e = 1.174 rad/s, the
// uniform stream IFSBC 0) radiates, against the flux through closed boxes of
// off-body points around it: a conservation law of the linearisation itself.
//
// The law. In the hull's frame (x forward, speed U, time derivatives at
// points fixed to the hull) the disturbance phi is harmonic in the fluid
// volume V inside a control surface S_c; with n the normal out of V,
//   oint_dV phi_t phi_n dS = int_V grad phi_t . grad phi dV
//                          = d/dt int_V |grad phi|^2 / 2 dV,
// which vanishes averaged (< >) over whole periods of a steady oscillation.
// dV is the hull B, S_c and the free surface F between the waterline and S_c,
// where the Neumann-Kelvin condition (d/dt - U d/dx)^2 phi + g phi_z = 0
// gives phi_z = -(1/g) D^2 phi. Averaged, <phi_t phi_tt> = 0,
// -2U <phi_t phi_xt> = -U d/dx <phi_t^2> and U^2 <phi_t phi_xx> =
// U^2 d/dx <phi_t phi_x> - U^2 <d/dt phi_x^2 / 2>, so
//   <int_F phi_t phi_z dA> = (1/g) oint_dF (U <phi_t^2> - U^2 <phi_t phi_x>) nu_x dl,
// nu the normal out of F in its plane: +-1 on the transverse cuts of S_c, 0
// on its side cuts, into the hull on the waterline. On the hull
// phi_n = -(theta_dot n5 + U theta m5) (n5 out of the hull), and the power of
// the rate part -rho phi_t of the pressure is P_rate = rho <-int phi_t
// theta_dot n5> = 1/2 w_e^2 B55_rate |theta|^2. So
//   P_rate = Pi(S_c) - rho W + rho U <theta int_B phi_t m5 dS>,
//   Pi(S_c) = -rho <int_Sc phi_t phi_n dS> - (rho/g) int_cuts (U <phi_t^2>
//             - U^2 <phi_t phi_x>) nu_x dl,
// with W the same line integral along the waterline. Pi, the flux through
// the box with the free surface's share at its cut, is the same for every
// box around the hull unless the free-surface scheme loses (or makes) energy
// between them: a filter, a damping zone, a discrete condition that is not
// this one. At rest P_rate is the whole damping power and Pi(S_c) = 1/2 w^2
// B55 |theta|^2, the classical balance. (The identity for D phi = -p / rho and
// phi gives a second flux, of the whole pressure, with the terms (U/2) |grad
// phi|^2 n_x on the hull and the box and (U/2g) (D phi)^2 nu_x on the lines;
// measured, it follows Pi within 2 % on both boxes with SCRAD 0.5 and NWL 80
// below. It needs the hull's velocities, which the run does not write, so it is
// not checked here.)
//
// The double-body flow (IFSBC 1) convects with c = U e_x - grad Phi, with
// the curvature term kappa = div c in the kinematic condition: there
// phi_z = -(1/g)(D_c^2 - kappa D_c) phi, D_c = d/dt - c.grad, and because
// kappa = div c the average is again a divergence,
//   <phi_t phi_z> = (1/g) div[c (<phi_t^2> - <phi_t c.grad phi>)],
// so the lines carry c.nu (<phi_t^2> - <phi_t c.grad phi>) / g, which is 0
// on the waterline (c is tangent to it), the hull the double-body m-terms,
// and the points' phi_t = -p/rho + (U e_x - grad Phi).v needs the base flow
// at the points, the mean of the series' velocity (the run adds the base
// flow to it). That mean is the base flow alone only in a run without the
// steady wave: with MSTEADY 1 the run also makes the steady wave of the
// base flow's free-surface residue, a steady solution of the same linear
// problem that leaves the harmonics at w_e as they are (B55 3.968e8 and
// 3.975e8 on NWL 80) but adds its own velocity to the mean, and so to c.
// The double-body runs here take MSTEADY 0.
//
// The points. The run writes velocity and pressure at the off-body points
// (IBERNOULLI 0): p = -rho (phi_t - U phi_x) - rho g z, so phi_t = -p / rho
// + U u at the encounter frequency. The boxes are half boxes (the model is a
// half body, the pitch flow symmetric in y): two transverse planes, a side
// plane and a bottom, the integrals doubled; the cuts at z = 0 are points on
// the free surface. Along the track the points are 2.5 m apart, an eighth of
// the 0.20 L wave behind the hull; in depth Simpson's rule from the surface
// (1 m steps to 4 m, then 1.5 m and 2.5 m). Waterline points 0.3 m and
// 0.9 m off the hull on the free surface give the waterline's values.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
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
using cd = std::complex<double>;

constexpr double rho = 1025.0, g = 9.80665, L = 100.0, pi = std::numbers::pi;
constexpr double waterline_z = 6.25;  // the calm free surface in the input's frame [m]

// An off-body point of a box's surface: its place (x, y from the centre
// plane, z from the calm surface) [m], its quadrature weight [m^2 on a face,
// m on a cut], its outward normal, and its face.
enum Face { aft, fore, side, bottom, cut };
struct BoxPoint {
  double x, y, z, w;
  std::array<double, 3> n;
  Face face;
};

// Midpoints of [a, b] in steps of about h, with their weights.
std::vector<std::pair<double, double>> midpoints(double a, double b, double h) {
  const int n = std::max(1, static_cast<int>(std::lround((b - a) / h)));
  std::vector<std::pair<double, double>> m;
  for (int i = 0; i < n; ++i) m.push_back({a + (i + 0.5) * (b - a) / n, (b - a) / n});
  return m;
}

// The depths of a face and their weights: Simpson's rule on [0, 4 m] in 1 m
// steps, [4 m, 10 m] in 1.5 m steps and on to Z in 2.5 m steps (Z - 10 a
// multiple of 5 m). The flux density of the short wave falls as e^{2kz},
// k = 0.31/m; Simpson's error on it is below 1e-3.
std::vector<std::pair<double, double>> depths(double Z) {
  std::vector<std::pair<double, double>> z;
  auto simpson = [&](double a, double b, int n) {
    const double h = (b - a) / n;
    for (int i = 0; i <= n; ++i) {
      const double w = (i == 0 || i == n ? 1.0 : i % 2 == 1 ? 4.0 : 2.0) * h / 3;
      if (i == 0 && !z.empty())
        z.back().second += w;
      else
        z.push_back({-(a + i * h), w});
    }
  };
  simpson(0.0, 4.0, 4);
  simpson(4.0, 10.0, 4);
  simpson(10.0, Z, static_cast<int>(std::lround((Z - 10.0) / 2.5)));
  return z;
}

// The half box x in [xa, xf], y in [0, Y], z in [-Z, 0].
std::vector<BoxPoint> half_box(double xa, double xf, double Y, double Z) {
  std::vector<BoxPoint> p;
  const auto zs = depths(Z);
  for (const auto& [y, hy] : midpoints(0.0, Y, 2.5)) {
    for (const auto& [z, hz] : zs) {
      p.push_back({xa, y, z, hy * hz, {-1, 0, 0}, aft});
      p.push_back({xf, y, z, hy * hz, {1, 0, 0}, fore});
    }
    p.push_back({xa, y, 0.0, hy, {-1, 0, 0}, cut});
    p.push_back({xf, y, 0.0, hy, {1, 0, 0}, cut});
  }
  for (const auto& [x, hx] : midpoints(xa, xf, 2.5)) {
    for (const auto& [z, hz] : zs) p.push_back({x, Y, z, hx * hz, {0, 1, 0}, side});
    p.push_back({x, Y, 0.0, hx, {0, 1, 0}, cut});
  }
  for (const auto& [x, hx] : midpoints(xa, xf, 5.0))
    for (const auto& [y, hy] : midpoints(0.0, Y, 5.0))
      p.push_back({x, y, -Z, hx * hy, {0, 0, -1}, bottom});
  return p;
}

// Points on the free surface d off the waterline y = f(x) = (B/2)(1 -
// (2x/L - 1)^2), every 2.5 m: the waterline's values, taken at d = 0.3 m
// and 0.9 m and carried linearly to the waterline. Along the waterline
// nu_x dl = f'(x) dx on either side, nu into the hull.
std::vector<BoxPoint> waterline_points(double d) {
  std::vector<BoxPoint> p;
  for (const auto& [x, h] : midpoints(0.0, L, 2.5)) {
    const double xi = 2 * x / L - 1;
    p.push_back({x, 5.0 * (1 - xi * xi) + d, 0.0, h * (-20.0 * xi / L), {1, 0, 0}, cut});
  }
  return p;
}
constexpr double waterline_offsets[2] = {0.3, 0.9};  // [m]

struct Box {
  const char* name;
  double xa, xf, Y, Z;  // [m]; the hull spans x 0 (stern) to 100 (bow)
};
const std::vector<Box> boxes = {{"inner", -15.0, 115.0, 15.0, 15.0},
                                {"outer", -40.0, 140.0, 35.0, 25.0}};

// The set-up's off-body points of all boxes, in the input's frame.
std::string offbody_input(const std::vector<BoxPoint>& all) {
  std::ostringstream s;
  s.precision(7);
  s << "  NOFFUDF = " << all.size() << "\n  XOFF = ";
  for (const BoxPoint& q : all) s << q.x << ", ";
  s << "\n  YOFF = ";
  for (const BoxPoint& q : all) s << q.y << ", ";
  s << "\n  ZOFF = ";
  for (const BoxPoint& q : all) s << q.z + waterline_z << ", ";
  // Class-1 evaluation (the boundary integral at the point) down to 0.2 of
  // a free-surface panel's size below the surface: the interpolation near
  // the surface reads the top metre's flux 10 to 25 % low.
  s << "\n  FSDISRATIO = 0.2, 1.0\n";
  return s.str();
}

// The harmonics at w of the off-body series (IFORM 0: one record a point a
// step, t vx vy vz p) from t0 on: per point u, v, w, p; and in mean the
// velocity's mean, the base flow at the point (the series' velocity carries
// it).
std::vector<std::array<cd, 4>> offbody_harmonics(const fs::path& file, size_t n, double w,
                                                 double t0,
                                                 std::vector<std::array<double, 3>>& mean) {
  std::ifstream in(file);
  std::string line;
  for (int h = 0; h < 3; ++h) std::getline(in, line);
  std::vector<std::array<std::vector<double>, 4>> y(n);
  std::vector<double> t;
  size_t k = 0;
  double time = 0, v[4];
  while (in >> time >> v[0] >> v[1] >> v[2] >> v[3]) {
    if (k == 0) t.push_back(time);
    if (time >= t0)
      for (int c = 0; c < 4; ++c) y[k][static_cast<size_t>(c)].push_back(v[c]);
    k = (k + 1) % n;
  }
  std::vector<double> ts;
  for (double s : t)
    if (s >= t0) ts.push_back(s);
  std::vector<std::array<cd, 4>> h(n);
  mean.assign(n, {});
  for (size_t i = 0; i < n; ++i)
    for (size_t c = 0; c < 4; ++c) {
      if (y[i][c].size() != ts.size()) return {};
      const std::array<double, 3> f = harmonic_fit(ts, y[i][c], w);
      h[i][c] = {f[1], -f[2]};
      if (c < 3) mean[i][c] = f[0];
    }
  return h;
}

struct Balance {
  double hull_power;  // 1/2 w^2 B55 |theta|^2 from the hull's pressure [W]
  double B55;         // [kg m^2/s]
  double A35, B35;    // the heave force of the pitch [kg m, kg m/s]
  double m_term;      // U <theta F3>, F3 the total heave force [W]
  // The hull's terms of the law: the power of the pitch's rate pressure
  // -rho phi_t (phi_t at points fixed to the hull) and the stream's work
  // through the m-terms, rho <theta int phi_t m5 dS> with the m-terms of the
  // run's body condition (speed included) [W].
  double rate_power, m_part;
  // Per box and face (aft, fore, side, bottom, the cuts' free-surface share):
  // the energy flux out of the box [W].
  std::vector<std::array<double, 5>> faces;
  double Pi(size_t box) const {
    double s = 0;
    for (double f : faces[box]) s += f;
    return s;
  }
  // -rho W, the waterline's line integral, from its two rows of points.
  double waterline() const {
    const double a = faces[faces.size() - 2][cut], b = faces.back()[cut];
    const double d0 = waterline_offsets[0], d1 = waterline_offsets[1];
    return a + (a - b) * d0 / (d1 - d0);
  }
};

// The input of a forced pitch (1 degree about the centre of gravity) at
// speed U and w_e in the run folder `name`; extra: more input lines.
void write_forced_pitch_input(const std::string& name, double U, double we, size_t noff,
                              int threads, double dt, int ifsbc, const std::string& extra) {
  const double Te = 2 * pi / we;
  std::ostringstream x;
  x.precision(8);
  x << "  MODE = 5\n  FILEMOT = '" << name << ".mot'\n  FILEFRC = '" << name
    << ".frc'\n  DETFRC = '" << name << "'\n  IFOUT(9) = 1\n  SPEEDX = " << U
    << "\n  IFSBC = " << ifsbc
    << "\n  IWAVE_MODEL = 3\n  SEA_DEPTH = -1.0\n  NOMEGA = 1\n  PERIOD(1) = " << Te
    << "\n  AMPLTD(1) = 1.0\n  BETA(1) = 180.0\n  PHASE(1) = 0.0\n  ISMOOTH = 1\n"
    << "  RAMP_LENGTH = 10.0\n  NOFFUDF = " << noff << "\n  IFORM = 0\n  IBERNOULLI = 0\n"
    << extra << "  XMTN = 50.0\n  YMTN = 0.0\n  ZMTN = 3.25\n  NTHRDS = " << threads
    << "\n  TSTEP = " << dt << "\n  TMAX = " << 10 + 20 * Te << "\n";
  std::string text = read_all(fs::path(TAVIK_EXAMPLES) / "wigley" / "solve.inp");
  text.insert(text.rfind('/'), x.str());
  write_file(fs::path(name) / (name + ".inp"), text);
}

int run_solver(const std::string& name) {
  return run({"/usr/bin/env", "-C", name, TAVIK_SOLVE_EXE, "/INPUT=" + name});
}

// The hull's damping power and the flux through each box of the finished
// forced pitch in the run folder `name` (status: the run's exit status).
Balance forced_pitch_balance(const std::string& name, int status, double U, double we,
                             const std::vector<std::vector<BoxPoint>>& box_points, size_t noff,
                             int ifsbc) {
  const double Te = 2 * pi / we;
  Balance b{};
  EXPECT_EQ(status, 0) << name << ": " << last_line(fs::path(name) / (name + ".LIS"));
  if (status != 0) return b;
  const double t0 = 10 + 12 * Te;
  const auto mot = testing::read_lines(fs::path(name) / (name + ".mot"));
  const auto frc = testing::read_lines(fs::path(name) / (name + "_fpress.frc"));
  const cd theta = harmonic_of(mot, 5, we, t0) * (pi / 180);
  const cd M5 = harmonic_of(frc, 5, we, t0);
  // The power the hull gives the fluid: -<theta_dot M5>.
  b.hull_power = -0.5 * std::real(cd(0, we) * theta * std::conj(M5));
  b.B55 = std::imag(-M5 / theta) / we;
  const cd Z35 = -harmonic_of(frc, 3, we, t0) / theta;
  b.A35 = -Z35.real() / (we * we), b.B35 = Z35.imag() / we;
  b.m_term = U * 0.5 * std::real(theta * std::conj(-Z35 * theta));
  // The hull's terms of the law: the rate pressure's moment and the m-term
  // integral rho int (-phi_t) m5 dS of the pitch about the centre of gravity.
  const auto rate = testing::read_lines(fs::path(name) / (name + "_rate_pressure.frc"));
  const auto mterm = testing::read_lines(fs::path(name) / (name + "_mterm_rate.frc"));
  const cd R5 = harmonic_of(rate, 5, we, t0), Q5 = harmonic_of(mterm, 5, we, t0);
  b.rate_power = -0.5 * std::real(cd(0, we) * theta * std::conj(R5));
  b.m_part = -0.5 * std::real(theta * std::conj(Q5));
  std::vector<std::array<double, 3>> base;
  const auto h = offbody_harmonics(fs::path(name) / (name + ".off"), noff, we, t0, base);
  EXPECT_EQ(h.size(), noff) << "the off-body series is incomplete";
  if (h.size() != noff) return b;
  size_t first = 0;
  for (const auto& points : box_points) {
    std::array<double, 5> f{};
    for (size_t i = 0; i < points.size(); ++i) {
      const BoxPoint& q = points[i];
      const auto& a = h[first + i];
      // The convecting velocity c = U e_x - grad Phi at the point (the
      // uniform stream: U e_x).
      const std::array<double, 3>& V = base[first + i];
      const double c[3] = {U - (ifsbc > 0 ? V[0] : 0.0), ifsbc > 0 ? -V[1] : 0.0,
                           ifsbc > 0 ? -V[2] : 0.0};
      const cd phi_t = -a[3] / rho + c[0] * a[0] + c[1] * a[1] + c[2] * a[2];
      // Both halves of the box: the factor 2.
      if (q.face == cut) {
        const double c_nu = c[0] * q.n[0] + c[1] * q.n[1];
        const cd c_grad = c[0] * a[0] + c[1] * a[1];
        f[cut] -= 2 * rho / g * q.w * c_nu *
                  (0.5 * std::norm(phi_t) - 0.5 * std::real(phi_t * std::conj(c_grad)));
        continue;
      }
      const cd phi_n = q.n[0] * a[0] + q.n[1] * a[1] + q.n[2] * a[2];
      f[q.face] -= 2 * rho * q.w * 0.5 * std::real(phi_t * std::conj(phi_n));
    }
    b.faces.push_back(f);
    first += points.size();
  }
  return b;
}

// The points of every box and of the waterline, and the set-up with them.
struct Points {
  std::vector<std::vector<BoxPoint>> groups;  // the boxes, then the waterline
  size_t count = 0;
  bool meshed = false;
};
// The example's hull with the points, meshed and set up into the working
// folder: with no defaults lines the example as it is (NWL 42 along the
// waterline), else under the name `hull` with these lines added to the
// mesh program's defaults (from the test cache).
Points meshed_with_points(const std::string& hull = "", const std::string& defaults_lines = "") {
  Points p;
  std::vector<BoxPoint> all;
  for (const Box& b : boxes) p.groups.push_back(half_box(b.xa, b.xf, b.Y, b.Z));
  for (double d : waterline_offsets) p.groups.push_back(waterline_points(d));
  for (const auto& g : p.groups) all.insert(all.end(), g.begin(), g.end());
  p.count = all.size();
  if (defaults_lines.empty()) {
    mesh_example("wigley", offbody_input(all));
    p.meshed = !::testing::Test::HasFatalFailure();
    return p;
  }
  const fs::path examples = fs::current_path() / "examples";
  fs::create_directories(examples / hull);
  for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / "wigley"))
    fs::copy_file(e.path(), examples / hull / e.path().filename());
  const fs::path defaults = examples / hull / "defaults.inp";
  std::string text = read_all(defaults);
  text.insert(text.rfind('/'), defaults_lines);
  write_file(defaults, text);
  const fs::path dir = testing::meshed_hull(hull, offbody_input(all), examples, TAVIK_TEST_CACHE,
                                            TAVIK_MESH_EXE, TAVIK_SETUP_EXE);
  EXPECT_FALSE(dir.empty()) << "meshing or setting up " << hull << " failed";
  if (!dir.empty()) testing::copy_meshed_hull(dir);
  fs::remove_all(examples);
  p.meshed = !dir.empty();
  return p;
}

// A run folder of the meshed hull: its files linked, not copied (the
// off-body journals are some 700 MB).
void link_run_folder(const std::string& name) {
  fs::create_directory(name);
  for (const auto& e : fs::directory_iterator("."))
    if (e.is_regular_file()) fs::create_hard_link(e.path(), name / e.path().filename());
}

double encounter_frequency() {
  const double U = 0.3 * std::sqrt(g * L), k = 2 * pi / (1.25 * L);
  return std::sqrt(g * k) + k * U;
}

void print(const char* what, const Balance& b) {
  std::cout << what << ": B55 " << b.B55 << ", A35 " << b.A35 << ", B35 " << b.B35
            << ", hull power " << b.hull_power << " W, waterline -rho W " << b.waterline() << " ("
            << b.faces[b.faces.size() - 2][cut] << " and " << b.faces.back()[cut] << " at "
            << waterline_offsets[0] << " and " << waterline_offsets[1] << " m)"
            << " W, m-term of the whole heave force " << b.m_term << " W; rate power "
            << b.rate_power << " W, m-term part " << b.m_part << " W\n";
  for (size_t i = 0; i < boxes.size(); ++i) {
    const auto& f = b.faces[i];
    std::cout << "  box " << boxes[i].name << ": aft " << f[aft] << ", fore " << f[fore]
              << ", side " << f[side] << ", bottom " << f[bottom] << ", cuts " << f[cut] << "; Pi "
              << b.Pi(i) << " W\n";
  }
}

// At rest the law is the classical one: the power of the pitch damping
// leaves through every box. Measured (the example's grid, TSTEP 0.1 s):
// hull 1.3736e5 W (B55 6.540e8), Pi 1.3676e5 W (0.996) through the inner
// box and 1.3356e5 W (0.972) through the outer one; with the radial steps
// halved (SCRAD 0.5) 0.998 and 0.988: the outer box's 2.8 % is the loss of
// the coarser outer free-surface grid between the boxes, first order in the
// radial step. The quadrature and the evaluation at the points (1 m below
// the surface and deeper: the side plane's flux density follows the deep
// water's e^{2kz} within 3 %) add below 1 %. At rest the hull's pressure is
// its rate pressure -rho phi_t alone: the run's rate-pressure series
// ("_rate_pressure.frc") gives the same power, 1.37359e5 W, to the last
// digit written; the check asks 1e-3 of it (the series' single
// precision). The check: 2 % on the inner
// box, 4 % on the outer box. A free-surface scheme that loses energy (a
// filter, a damping zone come near the hull, a condition whose discrete form
// is not this one), or pressures or velocities at the points that are not
// the hull's flow, break it.
TEST(EnergyBalance, ForcedPitchAtRestRadiatesThroughEveryBox) {
  TempWorkdir wd("energy_balance_rest");
  const Points p = meshed_with_points();
  ASSERT_TRUE(p.meshed);
  link_run_folder("rest");
  const double we = encounter_frequency();
  write_forced_pitch_input("rest", 0.0, we, p.count, 4, 0.1, 0, "");
  const Balance b = forced_pitch_balance("rest", run_solver("rest"), 0.0, we, p.groups, p.count, 0);
  ASSERT_EQ(b.faces.size(), boxes.size() + 2);
  print("at rest", b);
  EXPECT_NEAR(b.rate_power / b.hull_power, 1.0, 1e-3);
  EXPECT_NEAR(b.Pi(0) / b.hull_power, 1.0, 0.02);
  EXPECT_NEAR(b.Pi(1) / b.hull_power, 1.0, 0.04);
}

// Under way (Fn 0.3, tau = U w_e / g = 1.13) the same law must hold, with the
// free surface's share at the cuts and the waterline and the m-term. What
// crosses a box is then less than at rest: behind the hull two systems of
// (k U - w_e)^2 = g k run at w_e, 1.25 L and 0.20 L long, and the short one
// has a negative earth-frame frequency w_0 = w_e - k U, so it carries the
// hull frame's energy flux, E (c_gx - U) w_e / w_0 for a plane wave of
// energy E and earth-frame group velocity c_g, with the other sign. On the
// hull the law reads P_rate + M = Pi - rho W: P_rate the power of the rate
// pressure ("_rate_pressure.frc"), M = rho <theta int phi_t m5 dS> the
// stream's work through the m-terms of the run's body condition
// ("_mterm_rate.frc"), and the waterline's -rho W from the two rows of
// points carried linearly to the waterline; the double-body flow has no
// waterline term (c is tangent to the hull), and its points' limit is
// within 0.3 % of the flux of 0.
//
// What the balance at the hull needs is the free surface's radial steps
// next to the hull. Measured with the uniform stream (powers in W, the
// example's 40 x 10 hull, TSTEP 0.05 s unless given; "ratio" is
// (P_rate + M) / (Pi inner - rho W)):
//   grid                      P_rate   M       -rho W   Pi inner  Pi outer  ratio
//   NWL 42                    8.183e4  8.04e3  -1.342e4  9.855e4   8.583e4  1.056
//   NWL 42, TSTEP 0.1         8.224e4  8.07e3  -1.353e4  9.952e4   8.670e4  1.050
//   NWL 42, hull 60 x 15      8.159e4  7.99e3  -1.345e4  9.913e4   8.761e4  1.046
//   NWL 80                    8.175e4  8.10e3  -1.398e4  9.918e4   9.675e4  1.054
//   NWL 42, SCRAD 0.5         8.266e4  7.50e3  -1.181e4  1.0112e5  8.839e4  1.010
// The waterline division, the step and the hull grid leave the hull 5 %
// above what crosses the inner box; halving the radial steps (SCRAD 0.5;
// the example's steps start at 0.03 L, seven to the 0.20 L wave, and the
// rows next to the hull are where that wave is made and where the
// waterline's values come from) closes the balance to 1 %. (The waterline
// division decides what is lost between the boxes: 13 % on 42 divisions,
// 2.5 % on 80, the along-track resolution of the short wave; the radial
// steps do not move it.) The double-body flow (MSTEADY 0):
//   grid                      P_rate   M       Pi inner  Pi outer  ratio (P_rate + M) / Pi inner
//   NWL 80                    8.257e4  7.99e2  7.641e4   7.465e4   1.091
//   NWL 42, SCRAD 0.5         8.396e4  1.88e3  8.536e4   7.024e4   1.006
// (with MSTEADY 1 the mean velocity at the points carried the steady wave:
// on NWL 80 the outer box took 3.5 % more than the inner one, 7.451e4 and
// 7.713e4, and the hull 1.117 of the inner box). So the fall of B55 with
// speed (6.54e8 at rest, 3.6e8 and 3.7e8 at Fn 0.3 in the uniform stream,
// 4.1e8 in the double-body flow) is what these linearisations radiate, not
// a loss of the scheme: the flux through the box itself falls (the short
// system's flux has the other sign), and in the uniform stream the
// waterline takes 1.2e4 W and the stream's work through the m-terms gives
// back 7.5e3 W.
//
// The checks, both flows on the halved radial steps side by side: the
// hull's P_rate + M within 4 % of the inner box's Pi - rho W (measured
// 1.011 and 1.023 with the two flows at the checks' TSTEP 0.1 s, 1.010 and
// 1.006 at 0.05 s before the base flow's curvature next to the waterline
// was fitted to the real panels only, which moved the double-body flow's
// hull from 1.008 to 1.023 at 0.1 s); the outer box takes no more than the
// inner one (1 %
// for the points' evaluation; a flux that grows between the boxes is a term the
// points' flow lacks, as the steady wave's velocity in c was), and no
// less than 0.75 of it (measured 0.863 and 0.800: the loss of the 42
// divisions along the track).
TEST(EnergyBalance, ForcedPitchUnderWayRadiatesThroughEveryBox) {
  TempWorkdir wd("energy_balance_fn03");
  const Points p = meshed_with_points("wigley_scrad05", "  SCRAD = 0.5\n");
  ASSERT_TRUE(p.meshed);
  const double U = 0.3 * std::sqrt(g * L), we = encounter_frequency();
  const std::array<std::string, 2> names = {"uniform", "double_body"};
  for (const std::string& name : names) link_run_folder(name);
  std::array<std::future<int>, 2> status;
  for (int k = 0; k < 2; ++k) {
    write_forced_pitch_input(names[k], U, we, p.count, 2, 0.1, k, k == 1 ? "  MSTEADY = 0\n" : "");
    status[k] = std::async(std::launch::async, [name = names[k]] { return run_solver(name); });
  }
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(names[k]);
    const Balance b = forced_pitch_balance(names[k], status[k].get(), U, we, p.groups, p.count, k);
    ASSERT_EQ(b.faces.size(), boxes.size() + 2);
    print(names[k].c_str(), b);
    const double waterline = k == 0 ? b.waterline() : 0.0;
    EXPECT_NEAR((b.rate_power + b.m_part) / (b.Pi(0) + waterline), 1.0, 0.04);
    EXPECT_LT(b.Pi(1) / b.Pi(0), 1.01);
    EXPECT_GT(b.Pi(1) / b.Pi(0), 0.75);
  }
}

}  // namespace
}  // namespace tavik::solve::test

// Whole-program check of the pressure of the steady nonlinear waves (the
// stream-function wave, kind 7, the fifth-order Stokes wave, kind 5, and a
// wave-data file holding the Fourier-method wave, kind 9) on a body: the box barge (100 x 20 m, 10
// m draft) held fixed in a steep head wave in 15 m of water (H 6 m, T 10 s; H 3 m for the
// fifth-order wave, whose series do not reach H 6 m at this depth), body-exact (ILIN = 3) with the
// quadratic pressure (IBERNOULLI = 1).
//
// Truth: the mean vertical momentum balance of a steady wave. The weight of
// the water above a level z below the troughs is carried by the mean
// pressure and the mean vertical momentum flux through that level, since
// the surface (p = 0) passes no mass and the mean level is z = 0:
// <p> + rho <w^2> = -rho g z. The box's walls carry no vertical force, so
// the mean Froude-Krylov heave force on its bottom at z = -10 m is
// -rho <w^2> L B, with <w^2> of the Fourier method (Rienecker and Fenton
// 1981) at that depth.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/series_fit.hpp"
#include "solve/tests/solve_examples.hpp"
#include "solve/waves/swd/tests/swd_test_files.hpp"
#include "solve/waves/tests/fourier_wave_reference.hpp"
#include "solve/waves/tests/fourier_wave_swd.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

using testing::last_line;
using testing::read_lines;
using testing::run;
using testing::TempWorkdir;

constexpr double rho = 1025.0, L = 100.0, B = 20.0, draft = 10.0, depth = 15.0;

// <w^2> at height z of the Fourier-method wave, over one wave length.
double mean_w2(const reference::FourierWave& w, double z) {
  double s = 0;
  constexpr int n = 360;
  for (int m = 0; m < n; ++m) {
    const double v = w.at(2 * std::numbers::pi * m / n, z).w;
    s += v * v;
  }
  return s / n;
}

// Two encounter periods of 40 steps from the full wave (no ramp): the mean
// of a sampled harmonic series of up to 19 harmonics a period is exact. A
// box held in the travelling frame at forward speed samples the same phases,
// at the encounter frequency.
TEST(NonlinearWavePressurePhysics, MeanHeaveForceOnAFixedBoxIsTheMomentumBalance) {
  TempWorkdir wd("solve_nonlinear_wave_pressure");
  mesh_example("box_barge", "  SEA_DEPTH = 15.0\n");
  struct Case {
    int kind;
    double H, U;  // [m], forward speed [m/s]
    double tol;   // of rho <w^2> L B
  };
  // Kind 7 of order 12 is the Fourier wave to 1e-5 of H, and the panels'
  // single precision (1e-6 of the 2e8 N of buoyancy) leaves the mean of the
  // Froude-Krylov series to 1e-3 of its 2.5e5 N (measured 2.2e-4 at both
  // speeds). The fifth-order wave in kd 0.8 differs from the Fourier wave by
  // its truncation: 5e-3 (measured 4.4e-4). Without the wave's Bernoulli
  // constant the mean is off by 1.54e6 N (kind 7) and 4.5e5 N (kind 5), six
  // times the truth. The file of kind 9 holds 20 harmonics of the Fourier
  // wave in single precision every 0.05 s; its constant, found from the
  // file's surface at every step, is the kind-7 wave's to 1e-7 of H, so the
  // same tolerance (measured 2.0e-4 at both speeds; without the constant the
  // mean is off by six times the truth, as for kind 7).
  const bool file_kind = waves::swd::testing::have_python();
  std::vector<Case> cases = {Case{7, 6.0, 0.0, 1e-3}, Case{7, 6.0, 3.0, 1e-3},
                             Case{5, 3.0, 0.0, 5e-3}};
  if (file_kind) cases.insert(cases.end(), {Case{9, 6.0, 0.0, 1e-3}, Case{9, 6.0, 3.0, 1e-3}});
  for (const Case& c : cases) {
    const std::string name = "k" + std::to_string(c.kind) + (c.U > 0 ? "u" : "");
    SCOPED_TRACE(::testing::Message()
                 << "kind " << c.kind << ", H " << c.H << " m, U " << c.U << " m/s");
    const auto wave = reference::fourier_wave(c.H, 10.0, depth);
    const double Te = 2 * std::numbers::pi / (2 * std::numbers::pi / 10.0 + wave.k * c.U);
    std::ostringstream s;
    s.precision(10);
    s << "  IWAVE_MODEL = " << c.kind << "\n  NORDER = 12\n  SEA_DEPTH = 15.0\n  NOMEGA = 1\n"
      << "  PERIOD(1) = 10.0\n  BETA(1) = 180.0\n  AMPLTD(1) = " << c.H / 2
      << "\n  PHASE(1) = 0.0\n  ISMOOTH = 0\n  TSTEP = " << Te / 40 << "\n  TMAX = " << 2 * Te
      << "\n  SPEEDX = " << c.U << "\n  IFOUT(17) = 1\n  XMTN = 50.0\n  ZMTN = 10.0\n  ILIN = 3\n"
      << "  FILE_DRYGEO = 'box_barge_dry.geo'\n  IBERNOULLI = 1\n  DETFRC = '" << name << "'\n";
    if (c.kind == 9) {
      const std::string script =
          std::string(TAVIK_SOURCE_ROOT) + "/solve/waves/swd/tests/data/write_swd.py";
      const int records = static_cast<int>((2 * Te + 2.0) / 0.05);
      ASSERT_EQ(std::system(("python3 '" + script + "' fourier.swd " +
                             reference::swd_file_arguments(wave, 20, 0.05, records))
                                .c_str()),
                0);
      s << "  IWAVE_FILE = 'fourier.swd'\n  NSUMX_SWD = -1\n  NSUMY_SWD = -1\n";
    }
    write_input("box_barge", name, s.str());
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=" + name}), 0) << last_line(name + ".LIS");
    ASSERT_EQ(last_line(name + ".LIS"), " FINISHED: SUCCESS");
    const auto f = series_rows(name + "_froudek.frc");
    ASSERT_GE(f.size(), 80u);
    double mean = 0;
    for (size_t k = 0; k < 80; ++k) mean += f[k][3];
    mean /= 80;
    const double truth = -rho * mean_w2(wave, -draft) * L * B;
    SCOPED_TRACE(::testing::Message() << "mean " << mean << " N, truth " << truth << " N");
    EXPECT_NEAR(mean, truth, c.tol * std::fabs(truth));
  }
  if (!file_kind) GTEST_SKIP() << "python3 is not available: the wave-data file cases are left out";
}

}  // namespace
}  // namespace tavik::solve::test

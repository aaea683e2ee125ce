#pragma once
// Test files written by an independent writer (tests/data/write_swd.py) in
// a temporary folder, and the linear-wave truth they carry.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tavik::waves::swd::testing {

inline bool have_python() {
  static const bool ok = std::system("python3 --version > /dev/null 2>&1") == 0;
  return ok;
}

class SwdFiles {
 public:
  SwdFiles() {
    dir_ = std::filesystem::temp_directory_path() /
           ("tavik_swd_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
    std::filesystem::create_directories(dir_);
  }
  ~SwdFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Writes name with the writer's arguments; its path.
  std::string write(const std::string& name, const std::string& args) const {
    const std::filesystem::path script =
        std::filesystem::path(TAVIK_SOURCE_ROOT) / "solve/waves/swd/tests/data/write_swd.py";
    const std::string path = (dir_ / name).string();
    const std::string cmd = "python3 '" + script.string() + "' '" + path + "' " + args;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  static int& counter() {
    static int c = 0;
    return c;
  }
  std::filesystem::path dir_;
};

// One linear wave component: elevation A cos(theta), theta = w T + delta - k X.
struct LinearWave {
  double amp, k, delta, depth, g;  // depth <= 0: infinite
  double omega() const { return std::sqrt(g * k * (depth > 0 ? std::tanh(k * depth) : 1.0)); }
  double p(double z) const {
    return depth > 0 ? std::cosh(k * (z + depth)) / std::cosh(k * depth) : std::exp(k * z);
  }
  double q(double z) const {
    return depth > 0 ? std::sinh(k * (z + depth)) / std::cosh(k * depth) : std::exp(k * z);
  }
};

// The 31 values of slots 1 to 14 (stream function left out: 30 values and
// depth) for a sum of linear waves along X, caller axes by heading beta.
struct Kinematics {
  double phi = 0, phit = 0, u[3] = {}, grad[6] = {}, acc[3] = {}, eta = 0, etat = 0, deta[3] = {},
         hess[3] = {}, pressure = 0;
};

inline Kinematics linear_truth(const std::vector<LinearWave>& waves, double X, double T, double z,
                               double cb, double sb, double rho) {
  Kinematics r;
  double ux = 0, uz = 0, axx = 0, axz = 0, ax = 0, az = 0, ex = 0, exx = 0;
  for (const LinearWave& w : waves) {
    const double om = w.omega(), th = om * T + w.delta - w.k * X;
    const double s = std::sin(th), c = std::cos(th), a = w.amp, g = w.g, k = w.k;
    const double P = w.p(z), Q = w.q(z);
    r.phi += -(g / om) * a * P * s;
    r.phit += -g * a * P * c;
    ux += (g / om) * a * k * P * c;
    uz += -(g / om) * a * k * Q * s;
    axx += (g / om) * a * k * k * P * s;
    axz += (g / om) * a * k * k * Q * c;
    ax += -g * a * k * P * s;
    az += -g * a * k * Q * c;
    r.eta += a * c;
    r.etat += -a * om * s;
    ex += a * k * s;
    exx += -a * k * k * c;
  }
  r.u[0] = cb * ux, r.u[1] = sb * ux, r.u[2] = uz;
  r.grad[0] = cb * cb * axx, r.grad[1] = cb * sb * axx, r.grad[2] = cb * axz;
  r.grad[3] = sb * sb * axx, r.grad[4] = sb * axz, r.grad[5] = -axx;
  r.acc[0] = cb * ax, r.acc[1] = sb * ax, r.acc[2] = az;
  r.deta[0] = cb * ex, r.deta[1] = sb * ex, r.deta[2] = 0;
  r.hess[0] = cb * cb * exx, r.hess[1] = cb * sb * exx, r.hess[2] = sb * sb * exx;
  r.pressure = rho * (-r.phit - waves.front().g * z - 0.5 * (ux * ux + uz * uz));
  return r;
}

}  // namespace tavik::waves::swd::testing

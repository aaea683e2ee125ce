#pragma once
// Small sheet files for the set-up tests, written in the "Version 2.0"
// layout: a Wigley hull, a half-immersed sphere and a flat free-surface
// sheet. Grid points run along the first sheet direction fastest; the
// directions are chosen so that panel normals point into the hull.

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tavik::setup::test {

struct Sheet {
  int I = 0, J = 0, KP = 2, MP = 1;
  // grid point (p, q), p = 0 .. I along the first direction, q = 0 .. J
  std::function<void(int p, int q, double xyz[3])> point;
};

inline void write_ssg(const std::string& path, int isym, const std::vector<Sheet>& sheets,
                      const std::string& title = "test mesh") {
  std::ofstream f(path);
  f << "Version 2.0\n" << title << "\n  " << isym << "   'o'\n  " << sheets.size() << "\n";
  f << "  0.0  0.0  0.0  0.0  0.0  0.0\n F\n";
  f.precision(9);
  for (const Sheet& s : sheets) {
    f << "  " << s.I << "  " << s.J << "  " << s.KP << "  " << s.MP << "\n";
    for (int q = 0; q <= s.J; ++q)
      for (int p = 0; p <= s.I; ++p) {
        double x[3];
        s.point(p, q, x);
        f << "  " << x[0] << "  " << x[1] << "  " << x[2] << "\n";
      }
  }
}

// Wigley hull y = B/2 (1 - (2x/L)^2)(1 - (z/T)^2), starboard half (y >= 0):
// first direction along x, second from the keel up to the waterline.
inline Sheet wigley_sheet(double L, double B, double T, int nx, int nz) {
  Sheet s;
  s.I = nx;
  s.J = nz;
  s.point = [=](int p, int q, double x[3]) {
    const double xx = -L / 2 + L * p / nx;
    // cosine spacing towards the waterline and the keel
    const double z = -T * std::cos(0.5 * M_PI * q / nz);
    x[0] = xx;
    x[1] = B / 2 * (1 - std::pow(2 * xx / L, 2)) * (1 - std::pow(z / T, 2));
    x[2] = z;
  };
  return s;
}

// Lower hemisphere of radius a about the origin: first direction the azimuth
// over [0, pi] (half) or [0, 2 pi] (whole), second the polar angle from the
// waterline down to the pole.
inline Sheet hemisphere_sheet(double a, int nphi, int ntheta, bool half) {
  Sheet s;
  s.I = nphi;
  s.J = ntheta;
  const double span = half ? M_PI : 2 * M_PI;
  s.point = [=](int p, int q, double x[3]) {
    const double phi = span * p / nphi;
    const double theta = 0.5 * M_PI + 0.5 * M_PI * q / ntheta;
    x[0] = a * std::sin(theta) * std::cos(phi);
    x[1] = a * std::sin(theta) * std::sin(phi);
    x[2] = a * std::cos(theta);
    if (q == ntheta) x[0] = x[1] = 0;  // the pole exactly
  };
  return s;
}

// Flat free-surface sheet z = 0 over [x0, x0 + nx dx] x [y0, y0 + ny dy].
inline Sheet flat_sheet(double x0, double y0, double dx, double dy, int nx, int ny) {
  Sheet s;
  s.I = nx;
  s.J = ny;
  s.KP = 3;
  s.MP = 0;
  s.point = [=](int p, int q, double x[3]) {
    x[0] = x0 + dx * p;
    x[1] = y0 + dy * q;
    x[2] = 0;
  };
  return s;
}

}  // namespace tavik::setup::test

#pragma once
// The Fourier-method wave (fourier_wave_reference.hpp) as the harmonics of a
// long-crested finite-depth wave-data file (shape 2): in the earth frame the
// wave travelling along the file's x axis has
//   eta = sum_j E_j cos(j theta), phi = sum_j B_j cosh(j k (z + d)) / cosh(j k d) sin(j theta),
// theta = k x - omega t, so the file's h_j = E_j exp(i j omega t) and
// c_j = i B_j exp(i j omega t) (eta = Re sum h_j exp(-i j k x), phi likewise).
// The writer's arguments for n harmonics, dt and nsteps.

#include <cmath>
#include <sstream>
#include <string>

#include "solve/waves/tests/fourier_wave_reference.hpp"

namespace tavik::solve::reference {

inline std::string swd_file_arguments(const FourierWave& w, int n, double dt, int nsteps) {
  constexpr int samples = 256;  // the elevation's cosine series, exact far beyond n
  std::ostringstream s;
  s.precision(12);
  s << "--shp 2 --depth " << w.d << " --grav " << w.g << " --n " << n << " --dk " << w.k << " --dt "
    << dt << " --nsteps " << nsteps << " --order " << n << " --cid fourier";
  const double omega = 2 * M_PI / w.T;
  for (int j = 0; j <= n; ++j) {
    double E = 0;
    for (int m = 0; m < samples; ++m) {
      const double th = 2 * M_PI * m / samples;
      E += w.elevation(th) * std::cos(j * th);
    }
    E *= (j == 0 ? 1.0 : 2.0) / samples;
    const double B = j >= 1 && j <= w.N ? w.B[j] : 0.0;
    s << " --harmonic " << j << ":" << E << ":0:0:" << B << ":" << j * omega;
  }
  return s.str();
}

}  // namespace tavik::solve::reference

#pragma once
// The pieces every result table of the plain result files is made of: rule
// lines, blanks, the amplitude and phase of a transfer function and the
// heading in whole degrees, and the checked write of a table line.

#include <cmath>
#include <complex>
#include <cstdint>
#include <string>

#include "fourier/fourier_records.hpp"
#include "runtime/format.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::fourier {

// A line of indent blanks and length "-" characters.
inline std::string rule(int32_t indent, int32_t length) {
  return std::string(static_cast<size_t>(indent), ' ') +
         std::string(static_cast<size_t>(length), '-');
}

inline std::string blanks(int32_t n) {
  return std::string(static_cast<size_t>(n), ' ');
}

// Amplitude: the modulus in double precision, rounded to single.
inline float amplitude_of(complex_f z) {
  const double re = z.real(), im = z.imag();
  return static_cast<float>(std::sqrt(re * re + im * im));
}

// Degrees rounded to the nearest integer, halves away from zero.
inline int32_t rounded(float degrees) {
  return static_cast<int32_t>(std::lround(degrees));
}

// Radians to degrees with the program's pi.
inline float degrees_of(float radians) {
  return 180.0f * radians / fourier_scalars.pi;
}

// One table line on the unit; a failed write stops the run naming the file.
inline void table_line(int32_t unit, const std::string& text, const char* routine) {
  const rt::IoStatus st = rt::write_fmt(unit, "(A)", text);
  if (!st.ok()) support::stop_write_failure(print_unit, routine, unit, st);
}

}  // namespace tavik::fourier

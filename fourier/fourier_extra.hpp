#pragma once
// The extra analysis frequencies of the harmonic fits and the choice of the
// motion record reported as the motion transfer function.

#include <array>
#include <cstdint>
#include <string>

namespace tavik::fourier {

inline constexpr int32_t max_extra_frequencies = 10;

struct FourierExtra {
  int32_t NEXTRA = 0;                                 // number of extra frequencies in use (0..10)
  std::array<float, max_extra_frequencies> EXTRA{};   // extra circular frequencies [rad/s]
  std::string RAO_USE = "ACC";                        // "DIS", "VEL" or "ACC": record of rao_motion
};

inline FourierExtra fourier_extra;

}  // namespace tavik::fourier

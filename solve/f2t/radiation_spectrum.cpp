// The four-wide variant (SSE2, every x86-64 processor) and the dispatcher.
#include "solve/f2t/radiation_spectrum.hpp"

#include "solve/waves/vector_lanes4.hpp"

namespace tavik::f2t {
namespace {

using waves::Vec4;
#include "solve/f2t/radiation_spectrum_kernel.inc"

}  // namespace

void radiation_spectrum_4wide(const RadiationBins& b, const RadiationNodes& nodes, double* spectrum_re,
                              double* spectrum_im, float* value_re, float* value_im) {
  spectrum_of_panel<Vec4>(b, nodes, spectrum_re, spectrum_im, value_re, value_im);
}

void radiation_spectrum(const RadiationBins& b, const RadiationNodes& nodes, double* spectrum_re,
                        double* spectrum_im, float* value_re, float* value_im) {
  static const auto variant = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
                                  ? &radiation_spectrum_8wide
                                  : &radiation_spectrum_4wide;
  variant(b, nodes, spectrum_re, spectrum_im, value_re, value_im);
}

}  // namespace tavik::f2t

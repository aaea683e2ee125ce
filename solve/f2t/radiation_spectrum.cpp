// The four-wide variant (SSE2, every x86-64 processor) and the dispatcher.
#include "solve/f2t/radiation_spectrum.hpp"

#include "platform/system_info.hpp"
#include "solve/waves/vector_lanes4.hpp"

namespace tavik::f2t {
namespace {

using waves::Vec4;
#include "solve/f2t/radiation_spectrum_kernel.inc"

}  // namespace

void radiation_spectrum_4wide(const RadiationBins& b, const RadiationNodes& nodes,
                              double* spectrum_re, double* spectrum_im, float* value_re,
                              float* value_im) {
  spectrum_of_panel<Vec4>(b, nodes, spectrum_re, spectrum_im, value_re, value_im);
}

void radiation_nodes_4wide(const std::complex<float>* pr, size_t mode_stride, size_t freq_stride,
                           int32_t count, int32_t nodes, const bool* active, RadiationNodes* out) {
  nodes_of_panels<Vec4>(pr, mode_stride, freq_stride, count, nodes, active, out);
}

void radiation_nodes(const std::complex<float>* pr, size_t mode_stride, size_t freq_stride,
                     int32_t count, int32_t nodes, const bool* active, RadiationNodes* out) {
  static const auto variant =
      platform::cpu_has_avx2_fma() ? &radiation_nodes_8wide : &radiation_nodes_4wide;
  variant(pr, mode_stride, freq_stride, count, nodes, active, out);
}

void radiation_spectrum(const RadiationBins& b, const RadiationNodes& nodes, double* spectrum_re,
                        double* spectrum_im, float* value_re, float* value_im) {
  static const auto variant =
      platform::cpu_has_avx2_fma() ? &radiation_spectrum_8wide : &radiation_spectrum_4wide;
  variant(b, nodes, spectrum_re, spectrum_im, value_re, value_im);
}

}  // namespace tavik::f2t

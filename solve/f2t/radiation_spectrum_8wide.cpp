// The eight-wide variant: compiled for AVX2 and FMA (solve/f2t/CMakeLists.txt),
// called only where the processor has both.
#include "solve/f2t/radiation_spectrum.hpp"
#include "solve/waves/vector_lanes8.hpp"

namespace tavik::f2t {
namespace {

using waves::Vec8;
#include "solve/f2t/radiation_spectrum_kernel.inc"

}  // namespace

void radiation_spectrum_8wide(const RadiationBins& b, const RadiationNodes& nodes,
                              double* spectrum_re, double* spectrum_im, float* value_re,
                              float* value_im) {
  spectrum_of_panel<Vec8>(b, nodes, spectrum_re, spectrum_im, value_re, value_im);
}

void radiation_nodes_8wide(const std::complex<float>* pr, size_t mode_stride, size_t freq_stride,
                           int32_t count, int32_t nodes, const bool* active, RadiationNodes* out) {
  nodes_of_panels<Vec8>(pr, mode_stride, freq_stride, count, nodes, active, out);
}

}  // namespace tavik::f2t

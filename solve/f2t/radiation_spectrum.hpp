#pragma once
// One panel's radiation pressure spectrum over the motion bins that lie on
// the pressure table: per mode the transfer value at each bin, modulus and
// (unwrapped) phase blended linearly between the table's nodes, times the
// bin's motion coefficient, summed over the modes in their order. The
// panel-independent part (where each bin falls, its blend weights, the
// motion coefficients) is worked out once per run in RadiationBins.
// Vector lanes with SLEEF's 1.0-ULP sine and cosine: eight where the
// processor has AVX2 and FMA, else four; the same lanes serve every panel,
// so a panel's spectrum does not depend on the thread that works it.

#include <complex>
#include <cstdint>
#include <vector>

namespace tavik::f2t {

struct RadiationBins {
  int32_t n = 0;      // bins on the table
  int32_t nodes = 0;  // table frequencies
  int32_t head = 0;   // bins [0, head) at the first table frequency: its value
  int32_t tail = 0;   // bins [tail, n) at or above the last one: its value
  // Bins [start[k], start[k + 1]) lie in the table's interval k (0-based,
  // nodes - 1 intervals); start[nodes - 1] = tail.
  std::vector<int32_t> start;
  // Blend weights of the interval's lower and upper node, padded with
  // zeros by a full vector past n.
  std::vector<float> w1, w2;
  // The motion coefficients of the bins, mode by mode (6 x n), and whether
  // a mode moves at all on the table.
  std::vector<double> motion_re, motion_im;
  bool active[6] = {};
};

// One panel's table values, mode by mode: the modulus at each node
// (6 x nodes), each interval's phases made at most pi apart (6 x (nodes-1)
// each) and the values at the two ends of the table (6 each).
struct RadiationNodes {
  std::vector<float> amp, phase, lower, upper;  // phase: at each node (6 x nodes)
  std::complex<float> first[6], last[6];
};

// Scratch of at least n + 8 floats for the transfer values (re, im).
// spectrum_re and spectrum_im (n each) receive the panel's spectrum.
void radiation_spectrum(const RadiationBins& b, const RadiationNodes& nodes, double* spectrum_re,
                        double* spectrum_im, float* value_re, float* value_im);

// The table values of `count` (at most 16) consecutive panels, modes that
// move only: pr points at the first panel's value of mode 1 at the first
// frequency, the next mode mode_stride values on and the next frequency
// freq_stride. nodes[q] receives panel q's moduli, phases made at most pi
// apart per interval, and end values, the panels in vector lanes.
void radiation_nodes(const std::complex<float>* pr, size_t mode_stride, size_t freq_stride,
                     int32_t count, int32_t nodes, const bool* active, RadiationNodes* out);

// The variants behind the dispatch (radiation_spectrum.cpp, radiation_spectrum_8wide.cpp).
void radiation_spectrum_4wide(const RadiationBins& b, const RadiationNodes& nodes,
                              double* spectrum_re, double* spectrum_im, float* value_re,
                              float* value_im);
void radiation_spectrum_8wide(const RadiationBins& b, const RadiationNodes& nodes,
                              double* spectrum_re, double* spectrum_im, float* value_re,
                              float* value_im);
void radiation_nodes_4wide(const std::complex<float>* pr, size_t mode_stride, size_t freq_stride,
                           int32_t count, int32_t nodes, const bool* active, RadiationNodes* out);
void radiation_nodes_8wide(const std::complex<float>* pr, size_t mode_stride, size_t freq_stride,
                           int32_t count, int32_t nodes, const bool* active, RadiationNodes* out);

}  // namespace tavik::f2t

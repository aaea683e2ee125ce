#pragma once
// The inner sum of the drifting-body diffraction pressure over the panels
// of one wave component: acc[m] += cos(phase[m] + shift) * (amp[m] * a),
// in vector lanes with SLEEF's 1.0-ULP cosine (eight lanes where the
// processor has AVX2 and FMA, else four), shift taken modulo 2 pi first.
// The same lanes serve every panel, the last ones padded, so a panel's value
// does not depend on where the panel list is cut.

#include <cstdint>

namespace tavik::f2t {

void lf_cosine_accumulate(int32_t n, float* acc, const float* phase, const float* amp, float shift,
                          float a);

// The variants behind the dispatch (lf_cosine_sum.cpp, lf_cosine_sum_8wide.cpp).
void lf_cosine_accumulate_4wide(int32_t n, float* acc, const float* phase, const float* amp,
                                float shift, float a);
void lf_cosine_accumulate_8wide(int32_t n, float* acc, const float* phase, const float* amp,
                                float shift, float a);

}  // namespace tavik::f2t

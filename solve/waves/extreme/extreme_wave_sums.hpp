#pragma once
// The component sums of the extreme wave (kind 6) at one point: for a pair of
// coefficient tables C = R + i I over n components (n a multiple of eight,
// padded with zeros), with e_j = exp(|k_j| z) exp(-i k_j X) (no decay:
// exp(-i k_j X)): re = sum Re(C e_j), kim = sum k_j Im(C e_j),
// kre = sum |k_j| Re(C e_j); a second pair (R2, I2 not null) shares the
// exponentials. Four lanes on every processor, eight with AVX2 and FMA.

#include <cstddef>

namespace tavik::waves {

struct XtrSums {
  float re = 0, kim = 0, kre = 0;
};

struct XtrSumInput {
  size_t n = 0;
  const float *kw = nullptr, *kabs = nullptr;
  const float *R1 = nullptr, *I1 = nullptr, *R2 = nullptr, *I2 = nullptr;
  float X = 0, z = 0;
  bool decay = true;
};

void xtr_sums(const XtrSumInput& in, XtrSums& s1, XtrSums* s2);
void xtr_sums_8wide(const XtrSumInput& in, XtrSums& s1, XtrSums* s2);

}  // namespace tavik::waves

#pragma once
// Time interpolation of the prescribed auxiliary forces. The force model,
// the sectional loads and the auxiliary-force writer all take the record of
// a time through this one routine, so that the applied, the cut and the
// written forces agree: linear between the two records around the time,
// clamped to the first record before the first time and to the last record
// after the last time, and constant for a table of one record.

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::solve {

// The record of a time: (1 - w) * record(upper) + w * record(upper - 1);
// w = 0 whenever upper is 1.
struct FauxWeights {
  int32_t upper = 1;
  float w = 0;
};

// Weights at time of the ascending times T(1..n). hint is a search start kept
// by the caller between calls (any value in 1..n; it is updated); the result
// does not depend on it. n below 1 gives record 1 with w = 0.
FauxWeights faux_weights(const rt::FArray<float, 1>& T, int32_t n, float time, int32_t& hint);

// The six components (forces, then moments) of point p at the weights, from
// faux (6 x points x records).
void faux_record(const rt::FArray<float, 3>& faux, int32_t p, const FauxWeights& at, float out[6]);

}  // namespace tavik::solve

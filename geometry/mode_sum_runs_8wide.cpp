#include "geometry/mode_sum_runs.hpp"

namespace tavik::geometry::mode_sum_runs {
namespace {
typedef float lanes8 __attribute__((vector_size(32)));
}  // namespace

void subtract_run_12_8wide(const float* packed, int32_t count, float* acc) {
  subtract_run<12, 16, 6, lanes8>(packed, count, acc);
}

void subtract_run_18_8wide(const float* packed, int32_t count, float* acc) {
  subtract_run<18, 24, 3, lanes8>(packed, count, acc);
}

}  // namespace tavik::geometry::mode_sum_runs

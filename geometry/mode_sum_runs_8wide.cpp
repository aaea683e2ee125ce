/*
 * Compiles the shared run templates with 32-byte vectors and picks the instance for the mode
 * count, leaving C untouched for other counts.
 */
#include "geometry/mode_sum_runs.hpp"

namespace tavik::geometry::mode_sum_runs {
namespace {
typedef float lanes8 __attribute__((vector_size(32)));
typedef int32_t ints8 __attribute__((vector_size(32)));
}  // namespace

bool sum_entries_8wide(int32_t ndof, const EntryList& e, float* C) {
  switch (ndof) {
    case 6:
      Sums<6, lanes8, ints8>::in_runs<6>(e, C);
      return true;
    // Tails of 4 rows here and 2 rows at 18 modes select the split kernel, which sets its own
    // Block (12 and 6); only 6 modes uses the argument.
    case 12:
      Sums<12, lanes8, ints8>::in_runs<6>(e, C);
      return true;
    case 18:
      Sums<18, lanes8, ints8>::in_runs<3>(e, C);
      return true;
    default:
      return false;
  }
}

}  // namespace tavik::geometry::mode_sum_runs

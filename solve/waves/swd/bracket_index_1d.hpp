#pragma once
// Interval of an ascending table that holds a value, by bisection.

#include <cstddef>
#include <cstdint>

namespace tavik::waves::swd {

// Index i (1-based) with x(i) <= a < x(i+1) (a = x(m) gives m - 1; a table
// of one or two values gives 1), -1 outside the table. x(i) is
// table[(i - 1) * stride].
int32_t bracket_index_1d(const double* table, int32_t m, double a, std::ptrdiff_t stride = 1);

}  // namespace tavik::waves::swd

#pragma once
// Small numerical routines shared by the solver's subsystems: table and grid
// interpolation (real and complex, by parts or by amplitude and phase), an
// index-carrying sort, the cross product, the finite-depth wave number and the
// argument of a complex value in degrees.
//
// Every routine is re-entrant: nothing is kept between calls and only the
// arguments are written, so the frequency-to-time transfer may call the
// interpolations from its parallel loops as long as each thread passes its own
// hint and result. The routines that stop the run on bad input do so by
// support::error_stop() after writing their line, which throws; inside a
// parallel region call the status-returning forms (try_interpolate_dataset_2d)
// or check the grids once before the region.
//
// Indices are 1-based as in the algorithms (a hint of k means grid(k)); spans
// carry the counts.

#include <complex>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/farray.hpp"

namespace tavik::input {

using complex_f = std::complex<float>;

// Width below which a grid cell counts as having none: 100 * 2**-24.
inline constexpr float cell_width_tolerance = 5.9604645e-6f;

// Interval search with a hint in an ascending grid g(1..n): 0 when x < g(1),
// n when x >= g(n), else k with g(k) <= x < g(k+1). The search starts at the
// hint and walks from there; the result is stored back as the hint.
int32_t locate_interval(float x, std::span<const float> grid, int32_t& hint);

// Bilinear interpolation of a complex data set over wave frequency x wave
// direction (degrees, periodic over 360). DataSet2D is nf x nd, frequency
// index first. Outside the frequency range the end cell is clamped (no
// extrapolation). hint = (frequency, direction) interval hints.
// Stops the run when the grids do not match the data set's extents, writing
// the reason to the given unit.
void interpolate_dataset_2d(int32_t unit, const float point[2],
                            const rt::FArray<complex_f, 2>& DataSet2D,
                            std::span<const float> WvFreq1, std::span<const float> WvDir1,
                            int32_t hint[2], complex_f& result);

enum class DatasetCheck { ok, frequency_extent, direction_extent, empty_grid };

// The bilinear cell of interpolate_dataset_2d for point over the grids: the
// corner indices and the cell coordinates xi, eta in [-1, 1], which
// interpolate_dataset_2d_cell applies to any table on the same grids (one
// search for many panels). False when a grid is empty.
struct DatasetCell {
  int32_t i1 = 1, i2 = 1, j1 = 1, j2 = 1;
  float xi = 0, eta = 0;
};
bool locate_dataset_cell(const float point[2], std::span<const float> WvFreq1,
                         std::span<const float> WvDir1, int32_t hint[2], DatasetCell& cell);

// As interpolate_dataset_2d, but returns what is wrong instead of stopping
// and writes nothing; result is left unchanged unless ok.
DatasetCheck try_interpolate_dataset_2d(const float point[2],
                                        const rt::FArray<complex_f, 2>& DataSet2D,
                                        std::span<const float> WvFreq1,
                                        std::span<const float> WvDir1, int32_t hint[2],
                                        complex_f& result);

// The text that interpolate_dataset_2d writes for a failed check.
std::string_view dataset_check_message(DatasetCheck check);

// One bilinear cell: xi, eta in [-1, 1]; d11 = D(i1,j1), d21 = D(i2,j1),
// d22 = D(i2,j2), d12 = D(i1,j2).
complex_f interpolate_dataset_2d_cell(float xi, float eta, complex_f d11, complex_f d21,
                                      complex_f d22, complex_f d12);

// Interpolation of complex values over an ascending grid; values at the ends
// are held outside it. mode 2: real and imaginary parts; any other mode:
// amplitude and phase (the shorter way round). An empty grid gives 0.
void interpolate_complex_1d(complex_f& result, float x, std::span<const float> grid,
                            std::span<const complex_f> values, int32_t& hint, int32_t mode);

// Where interpolate_complex_1d takes x on a non-empty grid g(1..n): i = 0
// below or at g(1) (the first value), i = n at or above g(n) (the last
// value), else between values i and i + 1 with weight t of value i + 1.
struct ComplexTableSpot {
  int32_t i;
  float t;
};
ComplexTableSpot locate_complex_1d(float x, std::span<const float> grid, int32_t& hint);

// The parts of the amplitude-and-phase blend: amplitude (double) and phase
// (radians, through degrees as the tables hold them) of one value, 0 for a
// vanishing value; and the pair of phases made at most pi apart by adding
// 2 pi to the lower one.
void amplitude_phase(complex_f z, double& amplitude, float& phase);
void unwrap_phases(float& phi1, float& phi2);

// Linear table interpolation in double precision, no extrapolation. Returns 1
// when out holds a value per query, 0 when there is no query. Stops the run
// (message on unit 6) when x_in is not strictly increasing or a query lies
// outside the table; the values of earlier queries are stored by then.
// y holds a value per x_in; out has room for a value per query.
int32_t interpolate_1d(std::span<double> out, std::span<const double> x_in,
                       std::span<const double> y, std::span<const double> queries);

// Ascending sort in place; index(k) becomes the position (1-based) that the
// k-th smallest value had before. Not stable; ties follow the quicksort below.
void sort_index(std::span<float> values, std::span<int32_t> index);

// c = a x b (c may be a or b). Inline: the per-element loops of the solver call it.
inline void cross_product(const float a[3], const float b[3], float c[3]) {
  const float c1 = a[1] * b[2] - a[2] * b[1];
  const float c2 = a[2] * b[0] - a[0] * b[2];
  const float c3 = a[0] * b[1] - a[1] * b[0];
  c[0] = c1;
  c[1] = c2;
  c[2] = c3;
}

// |a - b| <= max(|a + b|, 1) * cell_width_tolerance.
bool nearly_equal(float a, float b);

// Cell coordinate in [-1, 1] of x in [lower, upper]; 1 for a cell without width.
void normalized_coordinates(std::span<const float> x, std::span<const float> lower,
                            std::span<const float> upper, std::span<float> out);

// Amplitude-and-phase blend w1*z1 + w2*z2 with phases unwrapped the shorter way.
void interpolate_amp_phase(complex_f& result, complex_f z1, complex_f z2, float w1, float w2);

// Angle in degrees reduced into (0, 360]; 0 only for a = 0.
float angle_360(float a);

// Linear table interpolation with extrapolation on the end segments; a table
// of one point gives its value everywhere. out has room for a value per query.
void interpolate_linear_table(std::span<const double> x, std::span<const double> y,
                              std::span<const double> queries, std::span<double> out);

// Bilinear table interpolation of z (nx x ny) without extrapolation; stops the
// run (message on unit 6) on unsorted axes or a query outside the table.
void interpolate_2d(std::span<double> out, std::span<const double> x_in,
                    std::span<const double> y_in, const rt::FArray<double, 2>& z,
                    std::span<const double> xq, std::span<const double> yq);

// Number of words of a text of 1024 characters: the places i = 1..1023 where
// character i is a blank and character i+1 is not.
int32_t count_words(std::string_view text);

// Wave number k [1/m] of a wave of circular frequency omega [rad/s] in water of
// depth h [m] under gravity g [m/s2], by Newton steps on omega^2 = g k tanh(k h)
// from the deep-water value omega^2/g, stopping when the relative step is at
// most max(tol, 1e-5) or after 200 steps. count: the steps made; 0 for deep
// water (h <= 0 or k0 h >= 20, k = omega^2/g); 1000 with k = 0 when no wave
// exists (omega = 0 or g <= 0).
void WAVNUM(float omega, float& k, float g, float h, float tol, int32_t& count);

// Argument of z in degrees, in (-180, 180]; 0 when |z| (in double precision)
// is below 1e-10. The degrees are taken with pi as 3.1415927.
float vector_angle_deg(complex_f z);

}  // namespace tavik::input

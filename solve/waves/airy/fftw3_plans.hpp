#pragma once
// Discrete Fourier transforms of real data in double precision over FFTW 3
// (FFTW3): forward from real samples to the half spectrum (divided by the
// length), backward from a half spectrum to real samples (unscaled). A size is
// planned once, in FFTW's estimate mode, on the component's own work arrays,
// and transformed any number of times; one-off transforms plan on the
// caller's arrays.
//
// Two sizes: the primary one (fftw3_init_plans) and a larger secondary one
// (fftw3_init_secondary) for spectral zero-padding, truncation, resampling and
// the second Hilbert transform. Spectrum layout: one dimension, X(k) for
// k = 1..n/2+1 with X(k) = sum_j x(j) exp(-2 pi i (j-1)(k-1)/n); two
// dimensions (nx x ny, first index fastest), the first index halved and the
// columns in the order of the non-negative, then the negative frequencies.
// Arrays are contiguous, first index fastest. Nothing here is re-entrant:
// call it from one thread, outside a parallel region.

#include <complex>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <vector>

namespace tavik::waves {

using cdouble = std::complex<double>;

// Work arrays on 64-byte boundaries, so that FFTW's widest vector codelets
// serve the plans made on them.
template <class T>
struct AlignedAllocator {
  using value_type = T;
  AlignedAllocator() = default;
  template <class U>
  AlignedAllocator(const AlignedAllocator<U>&) {}
  T* allocate(size_t n) {
    const size_t bytes = (n * sizeof(T) + 63) / 64 * 64;
    void* p = std::aligned_alloc(64, bytes == 0 ? 64 : bytes);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { std::free(p); }
  template <class U>
  bool operator==(const AlignedAllocator<U>&) const {
    return true;
  }
};
template <class T>
using WorkArray = std::vector<T, AlignedAllocator<T>>;

// An FFTW plan, opaque here; nullptr: no plan.
using PlanHandle = void*;

struct FFTW3_PLANS {
  // Primary size.
  int32_t nx = 0;              // transform length along the first index, even
  int32_t nxh = 0;             // nx/2 + 1 coefficients along the first index
  int32_t ny = 0;              // extent along the second index (1: one dimension)
  int32_t nyh = 0;             // ny/2 + 1
  int32_t nscale = 0;          // divisor of the forward transform
  int32_t ndim = 0;            // number of dimensions of the set-up
  WorkArray<double> rwork;     // nx x ny
  WorkArray<cdouble> cwork;    // nxh x ny
  WorkArray<cdouble> cwork_y;  // nx x nyh
  PlanHandle plan_fwd = nullptr, plan_bwd = nullptr, plan_fwd_x = nullptr, plan_bwd_x = nullptr,
             plan_fwd_y = nullptr, plan_bwd_y = nullptr;
  // Secondary size.
  int32_t nx2 = 0, nxh2 = 0, ny2 = 0, nyh2 = 0, nscale2 = 0;
  WorkArray<double> rwork2;     // nx2 x ny2
  WorkArray<cdouble> cwork2;    // nxh2 x ny2
  WorkArray<cdouble> cwork2_y;  // nx2 x nyh2
  PlanHandle plan_fwd2 = nullptr, plan_bwd2 = nullptr, plan_fwd2_x = nullptr, plan_bwd2_x = nullptr,
             plan_fwd2_y = nullptr, plan_bwd2_y = nullptr;
  // The primary extents are even: coefficient nxh (column nyh) is a Nyquist term.
  bool even_x = false, even_y = false;
};

inline FFTW3_PLANS fftw3_plans;

// Primary size for n samples (n - 1 when n is odd), one dimension; the
// second argument is accepted and not used. Makes plan_fwd, plan_bwd and the
// per-axis plans. A plan FFTW cannot make is an ERROR.
void fftw3_init_plans(int32_t n, int32_t unused);
// Secondary size for n2 samples (n2 - 1 when odd), one dimension, at least
// the primary size; sets even_x and even_y from the primary size and makes
// the secondary plans.
void fftw3_init_secondary(int32_t n2);
// Releases the work arrays and every plan; the slots are cleared.
void fftw3_destroy_plans();

// output(1..n/2+1) = forward transform of input(1..n) / n; n >= 1.
void fftw3_forward_once(std::span<cdouble> output, int32_t n, std::span<const double> input);
// output(1..n) = backward transform of input(1..n/2+1), unscaled; the
// caller's spectrum is left as it was.
void fftw3_backward_once(std::span<double> output, int32_t n, std::span<const cdouble> input);

// The transform family: copy into the work array, execute the size's plan,
// copy out; forward members divide by the divisor of their axis.
void fftw3_forward(std::span<cdouble> output, std::span<const double> input);
void fftw3_forward_x(std::span<cdouble> output, std::span<const double> input);
void fftw3_forward_y(std::span<cdouble> output, std::span<const double> input);
void fftw3_forward2(std::span<cdouble> output, std::span<const double> input);
void fftw3_forward2_io(std::span<const double> input, std::span<cdouble> output);
void fftw3_forward2_x(std::span<cdouble> output, std::span<const double> input);
void fftw3_forward2_y(std::span<cdouble> output, std::span<const double> input);
void fftw3_backward(std::span<double> output, std::span<const cdouble> input);
void fftw3_backward_io(std::span<const cdouble> input, std::span<double> output);
// The primary backward plan executed on the caller's own arrays (aligned as
// the plan's, being WorkArrays): safe from several threads at once. The
// spectrum (nxh values) is overwritten; signal gets nx values.
void fftw3_backward_new_array(WorkArray<cdouble>& spectrum, WorkArray<double>& signal);
void fftw3_backward_x(std::span<double> output, std::span<const cdouble> input);
void fftw3_backward_y(std::span<double> output, std::span<const cdouble> input);
void fftw3_backward2(std::span<double> output, std::span<const cdouble> input);
void fftw3_backward2_io(std::span<const cdouble> input, std::span<double> output);
void fftw3_backward2_x(std::span<double> output, std::span<const cdouble> input);
void fftw3_backward2_y(std::span<double> output, std::span<const cdouble> input);

// Half spectra between the two sizes: ZEROPAD widens a primary spectrum S
// (nxh x ny) to the secondary size T (nxh2 x ny2), TRUNCATE narrows T to S;
// the Nyquist terms are halved and folded back so that a real signal keeps
// its amplitude.
void ZEROPAD(std::span<cdouble> T, std::span<const cdouble> S);
void TRUNCATE(std::span<cdouble> S, std::span<const cdouble> T);

void fftw3_forward_zeropad(std::span<cdouble> output, std::span<const double> input);
void fftw3_forward_truncate(std::span<cdouble> output, std::span<const double> input);
void fftw3_zeropad_backward(std::span<double> output, std::span<const cdouble> input);
void fftw3_truncate_backward(std::span<double> output, std::span<const cdouble> input);
void fftw3_upsample(std::span<double> output, std::span<const double> input);
void fftw3_downsample(std::span<double> output, std::span<const double> input);
void fftw3_lowpass(std::span<double> output, std::span<const double> input);

// The Hilbert transform (quadrature part) of a one-dimensional real signal
// on the primary (secondary) size: cosines become sines, sines minus cosines,
// the mean and the Nyquist term vanish.
void fftw3_hilbert(std::span<double> output, std::span<const double> input);
void fftw3_hilbert2(std::span<double> output, std::span<const double> input);

}  // namespace tavik::waves

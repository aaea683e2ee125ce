/*
 * Fits a sum of cosines and sines to sampled signals by least squares over a time window. fourint
 * drives the work: it gets or computes each signal's mean, joins the caller's frequencies with the
 * extra ones held in fourier_scalars, builds the right-hand sides and the matrix, and solves the
 * system by LU. In each solution column the K cosine coefficients come first and the K sine
 * coefficients after them, the caller's M ahead of the extras in both halves. read_extra_periods
 * fills the shared list of extras, so it has to run before any fit that is meant to use them.
 */
#include "fourier/harmonic_fit.hpp"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "support/run/command_line.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::fourier {

namespace {

constexpr float two_pi_f = 6.2831855f;

// Samples per cosine/sine table block and signals per matrix product: a block
// of weighted basis values and one of mean-removed samples stay a few MB.
constexpr int32_t sample_block = 4096;
// With 512 signals the sample buffer holds 512 * 4096 floats, 8 MiB; the table holds 4096 floats
// for each of the 2K basis functions.
constexpr int32_t signal_block = 512;

// Integral of cos(s t) over [T1, T2] divided by s, halved: the building block
// of every matrix entry, (sin(s T2) - sin(s T1)) / (2 s).
float half_sin_difference(float s, float T1, float T2) {
  // s must not be zero, or the quotient becomes 0/0 and the NaN spreads through the solve. Since s
  // is a sum or a difference of two frequencies, this is where the rule of non-zero, pairwise
  // different frequencies comes from.
  return (std::sin(s * T2) - std::sin(s * T1)) / (2.0f * s);
}
// (cos(s T1) - cos(s T2)) / (2 s).
float half_cos_difference(float s, float T1, float T2) {
  return (std::cos(s * T1) - std::cos(s * T2)) / (2.0f * s);
}

// Prints the coefficients that fourint does not return. With M = 3 and two extras, K is 5 and the
// first extra has its cosine row at index 3 and its sine row at index 8 of each column of B.
void print_extra_coefficients(int32_t unit, int32_t M, int32_t K, int32_t NSIG,
                              const std::vector<float>& B) {
  const int32_t N = 2 * K;
  std::vector<float> row(static_cast<size_t>(NSIG));
  auto print_row = [&](int32_t index) {
    for (int32_t j = 0; j < NSIG; ++j)
      row[static_cast<size_t>(j)] = B[static_cast<size_t>(j) * N + index];
    std::vector<rt::OutItem> items;
    items.reserve(row.size());
    for (const float& v : row) items.push_back(rt::make_out_item(v));
    (void)rt::write_formatted(unit, "(6E13.5)", items);
  };
  for (int32_t e = 1; e <= fourier_scalars.NEXTRA; ++e) {
    const float period = two_pi_f / fourier_scalars.EXTRA[static_cast<size_t>(e - 1)];
    (void)rt::write_list(unit, "Period:", period, "s  Real parts");
    print_row(M + e - 1);
    (void)rt::write_list(unit, "Period:", period, "s  Imaginary parts");
    print_row(K + M + e - 1);
  }
}

}  // namespace

// Turns each product of two basis functions into a sum over the frequencies s = wq + wp and d = wq
// - wp, for example cos(wp t) cos(wq t) = (cos(d t) + cos(s t)) / 2, and integrates each term in
// closed form. The quadrants are cosine-cosine, cosine-sine, sine-cosine and sine-sine. L must be
// at least 2K; rows beyond 2K are left untouched.
void fourint_normal_matrix(int32_t L, int32_t K, const float* Omega, float T1, float T2,
                           float* matrix) {
  auto A = [&](int32_t i, int32_t j) -> float& {
    return matrix[static_cast<size_t>(j - 1) * L + (i - 1)];
  };
  const float h = (T2 - T1) / 2.0f;
  for (int32_t p = 1; p <= K; ++p) {
    for (int32_t q = 1; q <= K; ++q) {
      const float s = Omega[q - 1] + Omega[p - 1];
      const float ss = half_sin_difference(s, T1, T2);
      const float cs = half_cos_difference(s, T1, T2);
      // On the diagonal d is zero and the difference terms cannot be evaluated, so their limits
      // are used: h for the sine difference and 0 for the cosine one. For w = 1 over [0, 2 pi]
      // both diagonal entries come to about pi and the coupling to about 0.
      if (p == q) {
        A(p, p) = h + ss;
        A(K + p, K + p) = h - ss;
        A(p, K + p) = cs;
        A(K + p, p) = cs;
        continue;
      }
      const float d = Omega[q - 1] - Omega[p - 1];
      const float sd = half_sin_difference(d, T1, T2);
      const float cd = half_cos_difference(d, T1, T2);
      // The signs follow from the product formulas: the sum term enters negatively for sine times
      // sine, and the difference term changes sign when the sine and cosine roles are swapped.
      A(p, q) = ss + sd;
      A(p, K + q) = cs + cd;
      A(K + p, q) = cs - cd;
      A(K + p, K + q) = sd - ss;
    }
  }
}

void fourint_normal_equations(int32_t L, int32_t K, int32_t NSIG, const float* Omega,
                              const float* t, const rt::FArray<float, 2>& x, int32_t I1, int32_t I2,
                              float* matrix, float* rhs) {
  for (int32_t j = 1; j <= NSIG; ++j) {
    float* b = rhs + static_cast<size_t>(j - 1) * L;
    for (int32_t k = 1; k <= K; ++k) {
      const float w = Omega[k - 1];
      float bc = 0.0f;
      float bs = 0.0f;
      // Each pass handles the interval between samples l and l + 1, so the loop stops one short of
      // I2. Times are indexed from 0 and samples from 1, which is why t[l - 1] goes with x(j, l).
      for (int32_t l = I1; l <= I2 - 1; ++l) {
        const float dt = 0.5f * (t[l] - t[l - 1]);
        bc += dt * (x(j, l) * std::cos(w * t[l - 1]) + x(j, l + 1) * std::cos(w * t[l]));
        bs += dt * (x(j, l) * std::sin(w * t[l - 1]) + x(j, l + 1) * std::sin(w * t[l]));
      }
      b[k - 1] = bc;
      b[K + k - 1] = bs;
    }
  }
  fourint_normal_matrix(L, K, Omega, t[I1 - 1], t[I2 - 1], matrix);
}

void fourint_right_hand_sides(int32_t K, int32_t NSIG, const float* Omega, const float* t,
                              const rt::FArray<float, 2>& x, const float* mean, int32_t I1,
                              int32_t I2, float* B) {
  // x is NSIG x samples with lower bounds 1 (the caller's record layout).
  const int32_t N = 2 * K;
  // The matrix products below add to B, so it must start at zero. A window of fewer than two
  // samples has no interval and returns these zeros.
  std::fill(B, B + static_cast<size_t>(N) * NSIG, 0.0f);
  if (I2 <= I1) return;
  const int32_t nsb = std::min(signal_block, NSIG);
  std::vector<float> table(static_cast<size_t>(sample_block) * N);
  std::vector<float> w(static_cast<size_t>(nsb) * sample_block);
  for (int32_t i0 = I1; i0 <= I2; i0 += sample_block) {
    const int32_t ns = std::min(sample_block, I2 - i0 + 1);
    // Trapezoidal weight of each sample: half the spacing to each neighbour
    // inside the window, so the sum of a sample block is a matrix product.
    for (int32_t m = 0; m < ns; ++m) {
      const int32_t i = i0 + m;
      // The window limits I1 and I2 decide here, not the block limits, so a sample on a block edge
      // keeps both its halves and the blocks add up to the sum over the whole window. For times 0,
      // 1, 3 the weights are 0.5, 1.5 and 1.0, which add up to the window length 3.
      const float left = i > I1 ? 0.5f * (t[i - 1] - t[i - 2]) : 0.0f;
      const float right = i < I2 ? 0.5f * (t[i] - t[i - 1]) : 0.0f;
      const float q = left + right;
      for (int32_t k = 0; k < K; ++k) {
        const float arg = Omega[k] * t[i - 1];
        // Columns are packed with ns rows, not sample_block, so a shorter last block stays
        // contiguous and matches the leading dimension given to the product.
        table[static_cast<size_t>(k) * ns + m] = q * std::cos(arg);
        table[static_cast<size_t>(K + k) * ns + m] = q * std::sin(arg);
      }
    }
    for (int32_t j0 = 1; j0 <= NSIG; j0 += signal_block) {
      const int32_t nj = std::min(signal_block, NSIG - j0 + 1);
      // Mean-removed samples of the block, copied in the record's own order
      // (signal fastest); the product reads them transposed.
      const float* xs = x.data();
      for (int32_t m = 0; m < ns; ++m) {
        const float* in = xs + static_cast<size_t>(i0 + m - 1) * NSIG + (j0 - 1);
        float* out = w.data() + static_cast<size_t>(m) * nj;
        for (int32_t jj = 0; jj < nj; ++jj) out[jj] = in[jj] - mean[j0 + jj - 1];
      }
      // (N x ns) times (ns x nj): both factors are stored transposed. The final factor 1.0 keeps
      // what earlier sample blocks put into the same columns of B.
      cblas_sgemm(CblasColMajor, CblasTrans, CblasTrans, N, nj, ns, 1.0f, table.data(), ns,
                  w.data(), nj, 1.0f, B + static_cast<size_t>(j0 - 1) * N, N);
    }
  }
}

void fourint(int32_t unit, int32_t M, int32_t NSIG, const float* omega, const float* t,
             const rt::FArray<float, 2>& x, int32_t I1, int32_t I2, rt::FArray<float, 2>& r,
             bool mean_given, int32_t& error_flag) {
  error_flag = 0;
  const int32_t K = M + fourier_scalars.NEXTRA;
  const int32_t N = 2 * K;
  std::vector<float> Omega, A, B, mean;
  std::vector<lapack_int> pivots;
  try {
    Omega.resize(static_cast<size_t>(K));
    A.resize(static_cast<size_t>(N) * N);
    B.resize(static_cast<size_t>(N) * NSIG);
    mean.resize(static_cast<size_t>(NSIG));
    pivots.resize(static_cast<size_t>(N));
  } catch (const std::bad_alloc&) {
    (void)rt::write_list(unit, "ERROR: Insufficient memory for allocation ", " in fourint");
    support::exit_program(2);
  }

  // Either way the mean ends up in row 2M + 1 of r, and the loop after this block takes it from
  // there. The fit therefore always subtracts the value the caller finds in r.
  if (!mean_given) {
    // Plain average of the window's samples, not weighted by the steps; each
    // signal summed in time order, the record read in its own order.
    std::fill(mean.begin(), mean.end(), 0.0f);
    for (int32_t i = I1; i <= I2; ++i) {
      const float* sample = x.data() + static_cast<size_t>(i - 1) * NSIG;
      for (int32_t j = 0; j < NSIG; ++j) mean[static_cast<size_t>(j)] += sample[j];
    }
    for (int32_t j = 1; j <= NSIG; ++j)
      r(2 * M + 1, j) = mean[static_cast<size_t>(j - 1)] / static_cast<float>(I2 - I1 + 1);
  }
  for (int32_t j = 1; j <= NSIG; ++j) mean[static_cast<size_t>(j - 1)] = r(2 * M + 1, j);
  // The caller's frequencies must come first: the copy into r at the end takes rows 1..M of each
  // half and so leaves the extras behind.
  std::copy(omega, omega + M, Omega.begin());
  std::copy(fourier_scalars.EXTRA.begin(), fourier_scalars.EXTRA.begin() + fourier_scalars.NEXTRA,
            Omega.begin() + M);

  fourint_right_hand_sides(K, NSIG, Omega.data(), t, x, mean.data(), I1, I2, B.data());
  fourint_normal_matrix(N, K, Omega.data(), t[I1 - 1], t[I2 - 1], A.data());

  error_flag = LAPACKE_sgetrf_work(LAPACK_COL_MAJOR, N, N, A.data(), N, pivots.data());
  // A positive code means an exactly zero pivot. The return leaves the coefficient rows of r as
  // they were on entry, while the mean row is already set.
  if (error_flag != 0) {
    (void)rt::write_list(unit, "ERROR: Error decomposing matrix in fourint");
    return;
  }
  // Overwrites B with the solution, one column per signal.
  error_flag =
      LAPACKE_sgetrs_work(LAPACK_COL_MAJOR, 'N', N, NSIG, A.data(), N, pivots.data(), B.data(), N);
  if (error_flag != 0) (void)rt::write_list(unit, "ERROR: Error in back substitution in fourint");

  for (int32_t j = 1; j <= NSIG; ++j) {
    const float* b = B.data() + static_cast<size_t>(j - 1) * N;
    for (int32_t k = 1; k <= M; ++k) {
      r(k, j) = b[k - 1];
      r(M + k, j) = b[K + k - 1];
    }
  }
  if (NSIG < 100 && fourier_scalars.NEXTRA > 0) print_extra_coefficients(unit, M, K, NSIG, B);
}

void read_extra_periods() {
  // Starting from zero lets a repeated call rebuild the list instead of appending to it.
  fourier_scalars.NEXTRA = 0;
  for (int32_t n = 1; n <= max_extra_frequencies; ++n) {
    float period = 0.0f;
    int32_t status = 0;
    support::GetKnownArgReal("T" + std::to_string(n), period, status);
    if (status != 0) continue;
    // The slot is NEXTRA, not n: with only T1 and T3 given they land in slots 0 and 1. A period of
    // 10 s is stored as about 0.628 rad/s.
    fourier_scalars.EXTRA[static_cast<size_t>(fourier_scalars.NEXTRA)] = two_pi_f / period;
    ++fourier_scalars.NEXTRA;
  }
}

}  // namespace tavik::fourier

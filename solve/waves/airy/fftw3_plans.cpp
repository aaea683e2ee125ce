#include "solve/waves/airy/fftw3_plans.hpp"

#include <fftw3.h>

#include <string>
#include <string_view>

#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {
namespace {

constexpr int32_t listing = 6;
constexpr unsigned estimate = FFTW_ESTIMATE;  // 64: no measuring runs

[[noreturn]] void stop(std::string_view routine, std::string_view sentence) {
  (void)rt::write_list(listing, "ERROR: Error detected in " + std::string(routine) + ":");
  (void)rt::write_list(listing, sentence);
  support::error_stop();
}

fftw_plan plan_of(PlanHandle p) {
  return static_cast<fftw_plan>(p);
}
fftw_complex* fc(cdouble* p) {
  return reinterpret_cast<fftw_complex*>(p);
}

// A plan FFTW could not make is never executed.
PlanHandle checked(fftw_plan p, std::string_view routine, std::string_view what, int32_t n) {
  if (p == nullptr)
    stop(routine, "FFTW could not make the " + std::string(what) + " plan for " +
                      std::to_string(n) + " samples.");
  return p;
}

PlanHandle require(PlanHandle p, std::string_view routine) {
  if (p == nullptr)
    stop(routine, "No transform plan has been made for this size (set the size up first).");
  return p;
}

void require_size(size_t have, int64_t need, std::string_view routine, std::string_view what) {
  if (need < 0 || have < static_cast<size_t>(need))
    stop(routine, "The " + std::string(what) + " holds " + std::to_string(have) +
                      " values; the transform needs " + std::to_string(need) + ".");
}

int32_t even_length(int32_t n) {
  return n % 2 == 0 ? n : n - 1;
}

void zero_fill(std::span<cdouble> a) {
  const int64_t n = static_cast<int64_t>(a.size());
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < n; ++i) a[static_cast<size_t>(i)] = cdouble(0.0, 0.0);
}

// The plans of one size: whole transforms and the transforms along each axis.
struct SizePlans {
  PlanHandle fwd, bwd, fwd_x, bwd_x, fwd_y, bwd_y;
};

SizePlans make_plans(int32_t nx, int32_t ny, WorkArray<double>& r, WorkArray<cdouble>& c,
                     WorkArray<cdouble>& cy, std::string_view routine) {
  const int32_t nxh = nx / 2 + 1;
  SizePlans p{};
  if (ny == 1) {
    p.fwd =
        checked(fftw_plan_dft_r2c_1d(nx, r.data(), fc(c.data()), estimate), routine, "forward", nx);
    p.bwd = checked(fftw_plan_dft_c2r_1d(nx, fc(c.data()), r.data(), estimate), routine, "backward",
                    nx);
  } else {
    p.fwd = checked(fftw_plan_dft_r2c_2d(ny, nx, r.data(), fc(c.data()), estimate), routine,
                    "forward", nx);
    p.bwd = checked(fftw_plan_dft_c2r_2d(ny, nx, fc(c.data()), r.data(), estimate), routine,
                    "backward", nx);
  }
  // Along the first index: ny transforms of nx samples, column by column.
  int n1[1] = {nx};
  p.fwd_x = checked(fftw_plan_many_dft_r2c(1, n1, ny, r.data(), nullptr, 1, nx, fc(c.data()),
                                           nullptr, 1, nxh, estimate),
                    routine, "forward first-index", nx);
  p.bwd_x = checked(fftw_plan_many_dft_c2r(1, n1, ny, fc(c.data()), nullptr, 1, nxh, r.data(),
                                           nullptr, 1, nx, estimate),
                    routine, "backward first-index", nx);
  // Along the second index: nx transforms of ny samples, row by row.
  int n2[1] = {ny};
  p.fwd_y = checked(fftw_plan_many_dft_r2c(1, n2, nx, r.data(), nullptr, nx, 1, fc(cy.data()),
                                           nullptr, nx, 1, estimate),
                    routine, "forward second-index", ny);
  p.bwd_y = checked(fftw_plan_many_dft_c2r(1, n2, nx, fc(cy.data()), nullptr, nx, 1, r.data(),
                                           nullptr, nx, 1, estimate),
                    routine, "backward second-index", ny);
  return p;
}

// out = c / divisor, part by part. A power of two divides exactly as a
// product with its inverse, which is several times faster.
void divide(std::span<cdouble> out, std::span<const cdouble> c, int32_t divisor) {
  const double d = static_cast<double>(divisor);
  const double* src = reinterpret_cast<const double*>(c.data());
  double* dst = reinterpret_cast<double*>(out.data());
  const size_t m = 2 * c.size();
  if (divisor > 0 && (divisor & (divisor - 1)) == 0) {
    const double inv = 1.0 / d;
    for (size_t i = 0; i < m; ++i) dst[i] = src[i] * inv;
  } else {
    for (size_t i = 0; i < m; ++i) dst[i] = src[i] / d;
  }
}

// One forward member: input (n real values) -> work -> output (m
// coefficients) / divisor.
void forward_step(PlanHandle plan, WorkArray<double>& r, WorkArray<cdouble>& c,
                  std::span<cdouble> out, std::span<const double> in, int32_t divisor,
                  std::string_view routine) {
  const fftw_plan p = plan_of(require(plan, routine));
  require_size(in.size(), static_cast<int64_t>(r.size()), routine, "signal");
  require_size(out.size(), static_cast<int64_t>(c.size()), routine, "spectrum");
  // Arrays aligned as the plan's own are transformed in place of them (an
  // out-of-place real-to-complex transform leaves its input alone): the
  // copies in and out are the price of other alignments only.
  double* src = const_cast<double*>(in.data());
  if (fftw_alignment_of(src) == fftw_alignment_of(r.data()) &&
      fftw_alignment_of(reinterpret_cast<double*>(out.data())) ==
          fftw_alignment_of(reinterpret_cast<double*>(c.data()))) {
    fftw_execute_dft_r2c(p, src, fc(out.data()));
    divide(out.first(c.size()), out.first(c.size()), divisor);
    return;
  }
  std::copy(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(r.size()), r.begin());
  fftw_execute_dft_r2c(p, r.data(), fc(c.data()));
  divide(out.first(c.size()), c, divisor);
}

void backward_step(PlanHandle plan, WorkArray<cdouble>& c, WorkArray<double>& r,
                   std::span<double> out, std::span<const cdouble> in, std::string_view routine) {
  const fftw_plan p = plan_of(require(plan, routine));
  require_size(in.size(), static_cast<int64_t>(c.size()), routine, "spectrum");
  require_size(out.size(), static_cast<int64_t>(r.size()), routine, "signal");
  std::copy(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(c.size()), c.begin());
  fftw_execute_dft_c2r(p, fc(c.data()), r.data());
  std::copy(r.begin(), r.end(), out.begin());
}

void destroy(PlanHandle& p) {
  if (p != nullptr) fftw_destroy_plan(plan_of(p));
  p = nullptr;
}

void hilbert(PlanHandle fwd, PlanHandle bwd, int32_t ny, int32_t nscale, WorkArray<double>& r,
             WorkArray<cdouble>& c, std::span<double> out, std::span<const double> in,
             std::string_view routine) {
  if (ny > 1) {
    (void)rt::write_list(listing, "Hilbert only works for 1D array (ny = 1, ndim = 1).");
    support::error_stop();
  }
  std::vector<cdouble> H(c.size(), cdouble(0.0, 0.0));
  forward_step(fwd, r, c, H, in, nscale, routine);
  H[0] = cdouble(0.0, 0.0);
  for (size_t i = 1; i < H.size(); ++i) H[i] = cdouble(H[i].imag(), -H[i].real());
  backward_step(bwd, c, r, out, H, routine);
}

}  // namespace

void fftw3_init_plans(int32_t n, int32_t /*unused*/) {
  FFTW3_PLANS& s = fftw3_plans;
  if (n < 2)
    stop("fftw3_init_plans",
         "A transform needs at least 2 samples; " + std::to_string(n) + " given.");
  s.nx = even_length(n);
  s.nscale = s.nx;
  s.ny = 1;
  s.nyh = 1;
  s.ndim = 1;
  s.nxh = s.nx / 2 + 1;
  s.rwork.assign(static_cast<size_t>(s.nx) * s.ny, 0.0);
  s.cwork.assign(static_cast<size_t>(s.nxh) * s.ny, cdouble(0.0, 0.0));
  s.cwork_y.assign(static_cast<size_t>(s.nx) * s.nyh, cdouble(0.0, 0.0));
  const SizePlans p = make_plans(s.nx, s.ny, s.rwork, s.cwork, s.cwork_y, "fftw3_init_plans");
  s.plan_fwd = p.fwd, s.plan_bwd = p.bwd, s.plan_fwd_x = p.fwd_x, s.plan_bwd_x = p.bwd_x;
  s.plan_fwd_y = p.fwd_y, s.plan_bwd_y = p.bwd_y;
}

void fftw3_init_secondary(int32_t n2) {
  FFTW3_PLANS& s = fftw3_plans;
  constexpr const char* routine = "fftw3_init_secondary";
  if (s.plan_fwd == nullptr) stop(routine, "The primary transform size is not set up.");
  if (even_length(n2) < s.nx)
    stop(routine, "The secondary size " + std::to_string(n2) +
                      " is smaller than the primary size " + std::to_string(s.nx) + ".");
  s.nx2 = even_length(n2);
  s.nscale2 = s.nx2;
  s.ny2 = 1;
  s.nyh2 = 1;
  s.nxh2 = s.nx2 / 2 + 1;
  s.even_x = s.nx % 2 == 0;
  s.even_y = s.ny % 2 == 0;
  s.rwork2.assign(static_cast<size_t>(s.nx2) * s.ny2, 0.0);
  s.cwork2.assign(static_cast<size_t>(s.nxh2) * s.ny2, cdouble(0.0, 0.0));
  s.cwork2_y.assign(static_cast<size_t>(s.nx2) * s.nyh2, cdouble(0.0, 0.0));
  const SizePlans p = make_plans(s.nx2, s.ny2, s.rwork2, s.cwork2, s.cwork2_y, routine);
  s.plan_fwd2 = p.fwd, s.plan_bwd2 = p.bwd, s.plan_fwd2_x = p.fwd_x, s.plan_bwd2_x = p.bwd_x;
  s.plan_fwd2_y = p.fwd_y, s.plan_bwd2_y = p.bwd_y;
}

void fftw3_destroy_plans() {
  FFTW3_PLANS& s = fftw3_plans;
  for (WorkArray<double>* r : {&s.rwork, &s.rwork2}) WorkArray<double>().swap(*r);
  for (WorkArray<cdouble>* c : {&s.cwork, &s.cwork2, &s.cwork_y, &s.cwork2_y})
    WorkArray<cdouble>().swap(*c);
  for (PlanHandle* p : {&s.plan_fwd, &s.plan_bwd, &s.plan_fwd2, &s.plan_bwd2, &s.plan_fwd_x,
                        &s.plan_fwd_y, &s.plan_fwd2_x, &s.plan_fwd2_y, &s.plan_bwd_x, &s.plan_bwd_y,
                        &s.plan_bwd2_x, &s.plan_bwd2_y})
    destroy(*p);
  fftw_cleanup();
}

void fftw3_forward_once(std::span<cdouble> output, int32_t n, std::span<const double> input) {
  constexpr const char* routine = "fftw3_forward_once";
  if (n < 1) stop(routine, "A transform needs at least 1 sample; " + std::to_string(n) + " given.");
  require_size(input.size(), n, routine, "signal");
  require_size(output.size(), n / 2 + 1, routine, "spectrum");
  // Out of place, FFTW's real-to-complex transforms leave their input alone.
  PlanHandle p = checked(
      fftw_plan_dft_r2c_1d(n, const_cast<double*>(input.data()), fc(output.data()), estimate),
      routine, "forward", n);
  fftw_execute_dft_r2c(plan_of(p), const_cast<double*>(input.data()), fc(output.data()));
  destroy(p);
  const std::span<cdouble> X = output.first(static_cast<size_t>(n / 2 + 1));
  divide(X, X, n);
}

void fftw3_backward_once(std::span<double> output, int32_t n, std::span<const cdouble> input) {
  constexpr const char* routine = "fftw3_backward_once";
  if (n < 1) stop(routine, "A transform needs at least 1 sample; " + std::to_string(n) + " given.");
  require_size(input.size(), n / 2 + 1, routine, "spectrum");
  require_size(output.size(), n, routine, "signal");
  // The complex-to-real transform overwrites its input: it works on a copy.
  std::vector<cdouble> c(input.begin(), input.begin() + (n / 2 + 1));
  PlanHandle p = checked(fftw_plan_dft_c2r_1d(n, fc(c.data()), output.data(), estimate), routine,
                         "backward", n);
  fftw_execute_dft_c2r(plan_of(p), fc(c.data()), output.data());
  destroy(p);
}

void fftw3_forward(std::span<cdouble> output, std::span<const double> input) {
  FFTW3_PLANS& s = fftw3_plans;
  forward_step(s.plan_fwd, s.rwork, s.cwork, output, input, s.nscale, "fftw3_forward");
}
void fftw3_forward_x(std::span<cdouble> output, std::span<const double> input) {
  FFTW3_PLANS& s = fftw3_plans;
  forward_step(s.plan_fwd_x, s.rwork, s.cwork, output, input, s.nx, "fftw3_forward_x");
}
void fftw3_forward_y(std::span<cdouble> output, std::span<const double> input) {
  FFTW3_PLANS& s = fftw3_plans;
  forward_step(s.plan_fwd_y, s.rwork, s.cwork_y, output, input, s.ny, "fftw3_forward_y");
}
void fftw3_forward2(std::span<cdouble> output, std::span<const double> input) {
  FFTW3_PLANS& s = fftw3_plans;
  forward_step(s.plan_fwd2, s.rwork2, s.cwork2, output, input, s.nscale2, "fftw3_forward2");
}
void fftw3_forward2_io(std::span<const double> input, std::span<cdouble> output) {
  FFTW3_PLANS& s = fftw3_plans;
  forward_step(s.plan_fwd2, s.rwork2, s.cwork2, output, input, s.nscale2, "fftw3_forward2_io");
}
void fftw3_forward2_x(std::span<cdouble> output, std::span<const double> input) {
  FFTW3_PLANS& s = fftw3_plans;
  forward_step(s.plan_fwd2_x, s.rwork2, s.cwork2, output, input, s.nx2, "fftw3_forward2_x");
}
void fftw3_forward2_y(std::span<cdouble> output, std::span<const double> input) {
  FFTW3_PLANS& s = fftw3_plans;
  forward_step(s.plan_fwd2_y, s.rwork2, s.cwork2_y, output, input, s.ny2, "fftw3_forward2_y");
}
void fftw3_backward(std::span<double> output, std::span<const cdouble> input) {
  FFTW3_PLANS& s = fftw3_plans;
  backward_step(s.plan_bwd, s.cwork, s.rwork, output, input, "fftw3_backward");
}
void fftw3_backward_new_array(WorkArray<cdouble>& spectrum, WorkArray<double>& signal) {
  FFTW3_PLANS& s = fftw3_plans;
  const fftw_plan p = plan_of(require(s.plan_bwd, "fftw3_backward_new_array"));
  require_size(spectrum.size(), static_cast<int64_t>(s.cwork.size()), "fftw3_backward_new_array",
               "spectrum");
  require_size(signal.size(), static_cast<int64_t>(s.rwork.size()), "fftw3_backward_new_array",
               "signal");
  fftw_execute_dft_c2r(p, fc(spectrum.data()), signal.data());
}
void fftw3_backward_io(std::span<const cdouble> input, std::span<double> output) {
  FFTW3_PLANS& s = fftw3_plans;
  backward_step(s.plan_bwd, s.cwork, s.rwork, output, input, "fftw3_backward_io");
}
void fftw3_backward_x(std::span<double> output, std::span<const cdouble> input) {
  FFTW3_PLANS& s = fftw3_plans;
  backward_step(s.plan_bwd_x, s.cwork, s.rwork, output, input, "fftw3_backward_x");
}
void fftw3_backward_y(std::span<double> output, std::span<const cdouble> input) {
  FFTW3_PLANS& s = fftw3_plans;
  backward_step(s.plan_bwd_y, s.cwork_y, s.rwork, output, input, "fftw3_backward_y");
}
void fftw3_backward2(std::span<double> output, std::span<const cdouble> input) {
  FFTW3_PLANS& s = fftw3_plans;
  backward_step(s.plan_bwd2, s.cwork2, s.rwork2, output, input, "fftw3_backward2");
}
void fftw3_backward2_io(std::span<const cdouble> input, std::span<double> output) {
  FFTW3_PLANS& s = fftw3_plans;
  backward_step(s.plan_bwd2, s.cwork2, s.rwork2, output, input, "fftw3_backward2_io");
}
void fftw3_backward2_x(std::span<double> output, std::span<const cdouble> input) {
  FFTW3_PLANS& s = fftw3_plans;
  backward_step(s.plan_bwd2_x, s.cwork2, s.rwork2, output, input, "fftw3_backward2_x");
}
void fftw3_backward2_y(std::span<double> output, std::span<const cdouble> input) {
  FFTW3_PLANS& s = fftw3_plans;
  backward_step(s.plan_bwd2_y, s.cwork2_y, s.rwork2, output, input, "fftw3_backward2_y");
}

// ---- spectral zero-padding and truncation -------------------------------------

void ZEROPAD(std::span<cdouble> T, std::span<const cdouble> S) {
  const FFTW3_PLANS& s = fftw3_plans;
  const int64_t nxh = s.nxh, nxh2 = s.nxh2, ny = s.ny, ny2 = s.ny2, K = s.nyh;
  require_size(S.size(), nxh * ny, "ZEROPAD", "primary spectrum");
  require_size(T.size(), nxh2 * ny2, "ZEROPAD", "secondary spectrum");
  zero_fill(T.first(static_cast<size_t>(nxh2 * ny2)));
  auto t = [&](int64_t i, int64_t j) -> cdouble& {
    return T[static_cast<size_t>((i - 1) + (j - 1) * nxh2)];
  };
  auto src = [&](int64_t i, int64_t j) { return S[static_cast<size_t>((i - 1) + (j - 1) * nxh)]; };
  const bool halve_row = s.even_x && nxh != nxh2;
  if (s.ndim == 1) {
    for (int64_t i = 1; i <= nxh; ++i) t(i, 1) = src(i, 1);
    if (halve_row) t(nxh, 1) *= 0.5;
    return;
  }
  for (int64_t j = 1; j <= K; ++j)
    for (int64_t i = 1; i <= nxh; ++i) t(i, j) = src(i, j);
  if (!s.even_y) {
    for (int64_t m = 1; m <= K - 1; ++m)
      for (int64_t i = 1; i <= nxh; ++i) t(i, ny2 - K + 1 + m) = src(i, K + m);
  } else {
    for (int64_t m = 1; m <= K - 2; ++m)
      for (int64_t i = 1; i <= nxh; ++i) t(i, ny2 - K + 2 + m) = src(i, K + m);
  }
  if (halve_row)
    for (int64_t j = 1; j <= ny2; ++j) t(nxh, j) *= 0.5;
  if (s.even_y && ny != ny2)
    for (int64_t i = 1; i <= nxh2; ++i) {
      t(i, K) *= 0.5;
      t(i, ny2 - K + 2) = t(i, K);
    }
}

void TRUNCATE(std::span<cdouble> S, std::span<const cdouble> T) {
  const FFTW3_PLANS& s = fftw3_plans;
  const int64_t nxh = s.nxh, nxh2 = s.nxh2, ny = s.ny, ny2 = s.ny2, K = s.nyh;
  require_size(T.size(), nxh2 * ny2, "TRUNCATE", "secondary spectrum");
  require_size(S.size(), nxh * ny, "TRUNCATE", "primary spectrum");
  zero_fill(S.first(static_cast<size_t>(nxh * ny)));
  auto out = [&](int64_t i, int64_t j) -> cdouble& {
    return S[static_cast<size_t>((i - 1) + (j - 1) * nxh)];
  };
  auto t = [&](int64_t i, int64_t j) { return T[static_cast<size_t>((i - 1) + (j - 1) * nxh2)]; };
  const bool fold_row = s.even_x && nxh != nxh2;
  if (s.ndim == 1) {
    for (int64_t i = 1; i <= nxh; ++i) out(i, 1) = t(i, 1);
    if (fold_row) out(nxh, 1) = cdouble(2.0 * out(nxh, 1).real(), 0.0);
    return;
  }
  for (int64_t j = 1; j <= K; ++j)
    for (int64_t i = 1; i <= nxh; ++i) out(i, j) = t(i, j);
  if (!s.even_y) {
    for (int64_t m = 1; m <= ny - K; ++m)
      for (int64_t i = 1; i <= nxh; ++i) out(i, K + m) = t(i, ny2 - K + 1 + m);
  } else {
    for (int64_t m = 1; m <= ny - K; ++m)
      for (int64_t i = 1; i <= nxh; ++i) out(i, K + m) = t(i, ny2 - K + 2 + m);
    if (ny != ny2) {
      out(1, K) = cdouble(2.0 * out(1, K).real(), 0.0);
      for (int64_t i = 2; i <= nxh; ++i) out(i, K) += t(i, ny2 - K + 2);
    }
  }
  if (fold_row) {
    out(nxh, 1) = cdouble(2.0 * out(nxh, 1).real(), 0.0);
    std::vector<cdouble> row(static_cast<size_t>(ny + 1));
    for (int64_t j = 2; j <= ny; ++j)
      row[static_cast<size_t>(j)] = out(nxh, j) + std::conj(out(nxh, ny + 2 - j));
    for (int64_t j = 2; j <= ny; ++j) out(nxh, j) = row[static_cast<size_t>(j)];
  }
}

// ---- resampling ---------------------------------------------------------------

namespace {
std::vector<cdouble> primary_spectrum() {
  return std::vector<cdouble>(static_cast<size_t>(fftw3_plans.nxh) * fftw3_plans.ny,
                              cdouble(0.0, 0.0));
}
std::vector<cdouble> secondary_spectrum() {
  return std::vector<cdouble>(static_cast<size_t>(fftw3_plans.nxh2) * fftw3_plans.ny2,
                              cdouble(0.0, 0.0));
}
}  // namespace

void fftw3_forward_zeropad(std::span<cdouble> output, std::span<const double> input) {
  std::vector<cdouble> S = primary_spectrum();
  fftw3_forward(S, input);
  ZEROPAD(output, S);
}
void fftw3_forward_truncate(std::span<cdouble> output, std::span<const double> input) {
  std::vector<cdouble> T = secondary_spectrum();
  fftw3_forward2(T, input);
  TRUNCATE(output, T);
}
void fftw3_zeropad_backward(std::span<double> output, std::span<const cdouble> input) {
  std::vector<cdouble> T = secondary_spectrum();
  ZEROPAD(T, input);
  fftw3_backward2(output, T);
}
void fftw3_truncate_backward(std::span<double> output, std::span<const cdouble> input) {
  std::vector<cdouble> S = primary_spectrum();
  TRUNCATE(S, input);
  fftw3_backward(output, S);
}
void fftw3_upsample(std::span<double> output, std::span<const double> input) {
  std::vector<cdouble> S = primary_spectrum(), T = secondary_spectrum();
  fftw3_forward(S, input);
  ZEROPAD(T, S);
  fftw3_backward2(output, T);
}
void fftw3_downsample(std::span<double> output, std::span<const double> input) {
  std::vector<cdouble> S = primary_spectrum(), T = secondary_spectrum();
  fftw3_forward2(T, input);
  TRUNCATE(S, T);
  fftw3_backward(output, S);
}
void fftw3_lowpass(std::span<double> output, std::span<const double> input) {
  std::vector<cdouble> S = primary_spectrum(), T = secondary_spectrum();
  fftw3_forward2(T, input);
  TRUNCATE(S, T);
  ZEROPAD(T, S);
  fftw3_backward2(output, T);
}

// ---- Hilbert transform ----------------------------------------------------------

void fftw3_hilbert(std::span<double> output, std::span<const double> input) {
  FFTW3_PLANS& s = fftw3_plans;
  hilbert(s.plan_fwd, s.plan_bwd, s.ny, s.nscale, s.rwork, s.cwork, output, input, "fftw3_hilbert");
}
void fftw3_hilbert2(std::span<double> output, std::span<const double> input) {
  FFTW3_PLANS& s = fftw3_plans;
  hilbert(s.plan_fwd2, s.plan_bwd2, s.ny2, s.nscale2, s.rwork2, s.cwork2, output, input,
          "fftw3_hilbert2");
}

}  // namespace tavik::waves

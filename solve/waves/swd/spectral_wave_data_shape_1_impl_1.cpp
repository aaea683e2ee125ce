/*
 * Supplies what long-crested waves add to the stepped base class: their part of the header, the
 * choice of how many components to sum, the answers to key queries, and a view of the current
 * spectra for the batch sums. The finite-depth class reuses all of this and hooks in by reading
 * its depth in the middle of the header and by preparing depth factors from it. Those factors need
 * dk, d and n, so the header has to be read before them.
 */
#include "solve/waves/swd/spectral_wave_data_shape_1_impl_1.hpp"

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "runtime/text.hpp"
#include "solve/waves/swd/swd_sums.hpp"

namespace tavik::waves::swd {
namespace {
using detail::phase_step;

}  // namespace

bool SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::read_shape_part(SwdReader& r) {
  const std::string R = routine("constructor");
  const std::string name = trimmed_file();
  order = r.i32();
  n = r.i32();
  dk = r.f32();
  // The depth follows dk directly in the file, so read_depth has to run at this point. An error it
  // has already stored is kept and not replaced by a read failure.
  if (!r.ok() || !read_depth(r)) {
    if (!error.swd_error_raised()) swd_read_failed(*this, r, R, name);
    return false;
  }
  // n = 0 is accepted and leaves the mean component j = 0 alone.
  if (n < 0) {
    error.swd_error_set(
        R, 1003,
        {"SWD file: " + name, "Negative number of spectral components: n = " + swd_int(n)});
    return false;
  }
  return swd_positive_header_real(*this, dk, "dk", R, name);
}

// An absent or negative nsumx means all components. With n = 100, a request of 40 sums up to j =
// 40, -1 gives 100, and 101 is refused with 1004.
bool SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::apply_counts(const SwdOptions& options) {
  if (options.nsumx && *options.nsumx >= 0) {
    if (*options.nsumx > n) {
      error.swd_error_set(
          routine("constructor"), 1004,
          {"Input file: " + trimmed_file(),
           "Number of spectral components in SWD file = " + swd_int(n),
           "Number of requested spectral components   = " + swd_int(*options.nsumx)});
      return false;
    }
    nsumx = *options.nsumx;
  } else {
    nsumx = n;
  }
  return true;
}

std::vector<int32_t> SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::used_values() const {
  // One entry more than nsumx, because component 0 is always listed.
  std::vector<int32_t> v(static_cast<size_t>(nsumx) + 1);
  for (int32_t j = 0; j <= nsumx; ++j) v[j] = j;
  return v;
}

bool SPECTRAL_WAVE_DATA_SHAPE_2_IMPL_1::read_depth(SwdReader& r) {
  d = r.f32();
  if (!r.ok()) return false;
  return swd_finite_header_real(*this, d, "d", routine("constructor"), trimmed_file());
}

bool SPECTRAL_WAVE_DATA_SHAPE_2_IMPL_1::check_before_allocate() {
  const auto d32 = static_cast<float>(d);
  if (d32 <= 0.0f) {
    error.swd_error_set(routine("constructor"), 1003,
                        {"Input file: " + trimmed_file(), "Water depth = " + swd_real(d32, 5),
                         "Postive water depth is required for this implementation!"});
    return false;
  }
  tanh_dkd = std::tanh(d * dk);
  // The inherited component sums read this field, as they do not know tanh_dkd.
  tanh_dkd_value = tanh_dkd;
  // (1 + tanh(j dk d))/2 of the components whose tanh is not yet 1 to the
  // margin: the leading ones, tanh rising with j.
  depth_mix.clear();
  double tj = 0.0;
  for (int32_t j = 1; j <= n; ++j) {
    // The addition rule of tanh steps from j - 1 to j without a new tanh call. If tanh(dk d) =
    // 0.5, the values run 0.5, 0.8, 0.929 and the stored factors 0.75, 0.9, 0.964.
    tj = (tanh_dkd_value + tj) / (1.0 + tanh_dkd_value * tj);
    // Same recurrence and margin as in sum_components, so both turn to the deep-water factor at
    // the same j.
    if (1.0 - tj < detail::deep_water_margin) break;
    depth_mix.push_back((1.0 + tj) * 0.5);
  }
  return true;
}

// The pointers borrow from depth_mix and the window's current columns. A view is therefore built
// afresh for each evaluation and must not be kept across a release or reallocation.
LongCrestedView SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::view() const {
  LongCrestedView v;
  v.x0 = x0, v.cbeta = cbeta, v.sbeta = sbeta, v.dk = dk, v.grav = grav, v.rho = rho;
  v.depth_mix = depth_mix.data();
  v.nmix = static_cast<int32_t>(depth_mix.size());
  v.nsumx = nsumx, v.norder = norder;
  v.finite = finite_depth();
  v.stream_has_mean = stream_has_mean;
  v.c = window.cur[SwdWindow::C].data();
  v.ct = window.cur[SwdWindow::CT].data();
  v.h = window.cur[SwdWindow::H].data();
  v.ht = window.cur[SwdWindow::HT].data();
  return v;
}

void SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::evaluate_points(int32_t count, const float* x,
                                                        const float* y, const float* z,
                                                        const SwdBatch& out) const {
  long_crested_points(view(), count, x, y, z, out);
}

float SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::depth(float, float) const {
  // A depth of -1 stands for infinite depth.
  return -1.0f;
}

Vec3 SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::bottom_normal(float, float) const {
  return {0.0f, 0.0f, 1.0f};
}

void SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::convergence(float x, float y, float z,
                                                    std::string_view csv_file) {
  const auto& c = window.cur[SwdWindow::C];
  const auto& ct = window.cur[SwdWindow::CT];
  const auto& h = window.cur[SwdWindow::H];
  // The sums start from component 0, which has no wave number and so adds nothing to the velocity.
  double u = 0, w = 0, eta = h[0].real(), phit = ct[0].real();
  std::vector<std::array<double, 6>> rows;
  rows.push_back({0, 0, 0, 0, eta, -rho * (phit + grav * z)});
  sum_components(x, y, z, [&](int32_t j, cplx e, double kj, double f, double g) {
    const cplx ce = c[j] * e;
    // The X derivative of Re(c e) is k Im(c e), with X along the heading; cbeta and sbeta split u
    // into x and y in the row.
    u += kj * f * ce.imag();
    w += kj * g * ce.real();
    eta += (h[j] * e).real();
    phit += f * (ct[j] * e).real();
    rows.push_back({static_cast<double>(j), cbeta * u, sbeta * u, w, eta,
                    rho * (-phit - grav * z - 0.5 * (u * u + w * w))});
  });
  write_convergence_table(csv_file, false, x, y, z, rows);
}

int32_t SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::get_int(std::string_view key) {
  const auto is = [&](std::string_view k) { return swd_key_is(key, k); };
  int32_t v = 0;
  if (common_int_key(key, v)) return v;
  if (is("n")) return n;
  if (is("ipol")) return ipol;
  if (is("nsumx")) return nsumx;
  if (is("nsumy")) return -1;
  // An unknown key leaves an error in the object besides returning the largest integer.
  swd_unknown_key(*this, "get_int", key);
  return INT32_MAX;
}

float SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::get_real(std::string_view key) {
  const auto is = [&](std::string_view k) { return swd_key_is(key, k); };
  float v = 0.0f;
  if (common_real_key(key, v)) return v;
  if (is("dt")) return static_cast<float>(dt);
  if (is("dk")) return static_cast<float>(dk);
  if (is("d")) return static_cast<float>(depth_value());
  // The shortest wave summed, so it follows nsumx and not n: dk = 0.01 and nsumx = 100 give about
  // 6.28, while lmax is about 628.
  if (is("lmin")) return swd_wave_length(nsumx * dk);
  if (is("lmax") || is("sizex")) return swd_wave_length(dk);
  if (is("sizey")) return 0.0f;
  swd_unknown_key(*this, "get_real", key);
  return FLT_MAX;
}

}  // namespace tavik::waves::swd

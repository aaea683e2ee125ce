/*
 * Sums short-crested waves pair by pair, taking (kx, +ky) and (kx, -ky) together because they
 * share one vertical factor. The header read supplies nx and ny, apply_counts turns them into the
 * summed counts nsumx and nsumy, and check_before_allocate and used_values depend on those. On
 * grouped shapes update_time also has regroup copy the current amplitudes from window.cur into
 * group_cur, which each_pair then reads. Batch evaluation instead passes a view with raw pointers
 * to window.cur and pair_mix.
 */
#include "solve/waves/swd/spectral_wave_data_shape_5_impl_1.hpp"

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "solve/waves/swd/swd_sums.hpp"

namespace tavik::waves::swd {
namespace {
constexpr double deep_water_margin = 2.220446049250313e-14;  // 100 * 2^-52
}  // namespace

bool SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::read_shape_part(SwdReader& r) {
  const std::string R = routine("constructor");
  const std::string name = trimmed_file();
  order = r.i32();
  nx = r.i32();
  ny = r.i32();
  // A shape's check runs between the reads while the reader is still good, so it judges values
  // that were really read.
  if (r.ok() && !check_counts_read()) return false;
  dkx = r.f32();
  dky = r.f32();
  if (r.ok() && !check_spacings_read()) return false;
  d = deep ? -1.0 : static_cast<double>(r.f32());
  if (!r.ok()) {
    swd_read_failed(*this, r, R, name);
    return false;
  }
  if (nx < 0 || ny < 0) {
    error.swd_error_set(R, 1003,
                        {"SWD file: " + name, "Negative number of spectral components: nx = " +
                                                  swd_int(nx) + ", ny = " + swd_int(ny)});
    return false;
  }
  return swd_positive_header_real(*this, dkx, "dkx", R, name) &&
         swd_positive_header_real(*this, dky, "dky", R, name) &&
         swd_finite_header_real(*this, d, "d", R, name);
}

void SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::release_shape() {
  nx = ny = nsumx = nsumy = 0;
  pair_mix.clear();
  // Swapping with an empty vector gives the memory back, which clear would not; when grouped, an
  // empty group_cur[0] also makes each_pair return without summing.
  for (auto& g : group_cur) std::vector<std::array<cplx, 4>>().swap(g);
}

void SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::update_time(float t) {
  SteppedWaveData::update_time(t);
  // A failed update leaves the current amplitudes as they were: regrouping
  // them again changes nothing.
  if (grouped) regroup();
}

void SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::regroup() {
  const int32_t n = nsumx;
  // Row i of the packed triangle has i + 1 groups, so n = 2 needs 3 * 4 / 2 = 6, and group (2, 1)
  // sits at 2 * 3 / 2 + 1 = 4.
  const size_t m = n < 0 ? 0 : static_cast<size_t>(n + 1) * (n + 2) / 2;
  for (int set = 0; set < 4; ++set) {
    auto& gc = group_cur[set];
    const auto& a = window.cur[set];
    if (a.empty()) return;
    // Zeroing first matters because the tests below skip duplicates: (i, -0) is (i, 0), and for j
    // = i the swapped pair is the same pair. Group (2, 0) thus fills e[0], e[2] and e[3], group
    // (2, 2) fills e[0] and e[1].
    gc.assign(m, {});
    for (int32_t i = 0; i <= n; ++i)
      for (int32_t j = 0; j <= i; ++j) {
        auto& e = gc[static_cast<size_t>(i) * (i + 1) / 2 + j];
        e[0] = a[index(i, j)];
        if (j > 0) e[1] = a[index(i, -j)];
        if (j < i) {
          e[2] = a[index(j, i)];
          e[3] = a[index(j, -i)];
        }
      }
  }
}

bool SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::apply_counts(const SwdOptions& o) {
  const auto one = [&](const std::optional<int32_t>& req, int32_t have, int32_t& out,
                       const char* dir) {
    // Zero is a valid request and keeps index 0 alone; an absent or negative one takes the file's
    // full count.
    if (req && *req >= 0) {
      if (*req > have) {
        error.swd_error_set(routine("constructor"), 1004,
                            {"Input file: " + trimmed_file(),
                             std::string("Number of spectral components in SWD file (") + dir +
                                 ") = " + swd_int(have),
                             std::string("Number of requested spectral components (") + dir +
                                 ") = " + swd_int(*req)});
        return false;
      }
      out = *req;
    } else {
      out = have;
    }
    return true;
  };
  return one(o.nsumx, nx, nsumx, "x-dir") && one(o.nsumy, ny, nsumy, "y-dir");
}

bool SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::check_before_allocate() {
  pair_mix.clear();
  for (int32_t jx = 0; jx <= nsumx; ++jx)
    for (int32_t m = 0; m <= nsumy; ++m) {
      const double kx = jx * dkx, ky = m * dky, k = std::sqrt(kx * kx + ky * ky);
      // Infinite depth (shape 4) or tanh(k d) at 1: plain exponentials.
      const double t = deep ? 1.0 : std::tanh(k * d);
      // The marker -1 cannot be mistaken for a mix, which lies between 0.5 and 1 for a positive
      // depth. The margin is reached just above k d = 16; k d = 1 gives tanh 0.7616 and stores
      // 0.8808.
      pair_mix.push_back(1.0 - t < deep_water_margin ? -1.0 : (1.0 + t) * 0.5);
    }
  return true;
}

std::vector<int32_t> SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::used_values() const {
  std::vector<int32_t> v;
  // The stride comes from ny, not nsumy: with ny = 3 and nsumy = 1 the list is 2, 3, 4 for jx = 0
  // and 9, 10, 11 for jx = 1.
  for (int32_t jx = 0; jx <= nsumx; ++jx)
    for (int32_t jy = -nsumy; jy <= nsumy; ++jy) v.push_back(index(jx, jy));
  return v;
}

namespace {
// The potential-type vertical factors of a component of magnitude k: F for
// the values, G for those differentiated once in z. Above z = 0 with
// norder > 0 the exponentials are their series of norder terms.
inline void vertical_factors(double k, double z, bool taylor, int32_t norder, bool deep, double d,
                             double& f, double& g) {
  double e, dd = 0.0;
  if (taylor) {
    double tp = 1.0, tm = 1.0;
    e = dd = 1.0;
    // The leading 1 counts as a term, so norder = 3 gives 1 + k z + (k z)^2 / 2 for e and the same
    // with -k z for dd.
    for (int32_t i = 1; i < norder; ++i) {
      tp *= k * z / i;
      tm *= -k * z / i;
      e += tp;
      dd += tm;
    }
  } else {
    e = std::exp(k * z);
    if (!deep) dd = 1.0 / e;
  }
  if (deep) {
    f = g = e;
    return;
  }
  const double t = std::tanh(k * d);
  // Here bb is practically 0, and far down e can underflow to 0 and make dd infinite, so the mix
  // below could yield 0 * inf, a NaN.
  if (1.0 - t < deep_water_margin) {
    f = g = e;
  } else {
    // These weights make f = cosh(k (z + d)) / cosh(k d) and g = sinh(k (z + d)) / cosh(k d): at z
    // = 0 they are 1 and tanh(k d), and at z = -d g vanishes, so no flow crosses the bottom.
    const double aa = (1.0 + t) * 0.5, bb = 1.0 - aa;
    f = aa * e + bb * dd;
    g = aa * e - bb * dd;
  }
}

// (P, Q) of a pair of amplitudes a+ (at +ky) and a- (at -ky).
struct PairTerms {
  cplx ap, am, ex, ey;
  std::pair<cplx, cplx> operator()() const {
    // The y derivative multiplies the two halves by -i ky and +i ky, so it needs the difference Q,
    // while the x and z derivatives use the sum P.
    const cplx u = ap * ey, v = am * std::conj(ey);
    return {(u + v) * ex, (u - v) * ex};
  }
};
}  // namespace

template <class Body, class Row>
void SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::each_pair(float x, float y, float z, bool depth_factors,
                                                  Body&& body, Row&& row) const {
  const double xf = x0 + cbeta * x + sbeta * y;
  const double yf = y0 - sbeta * x + cbeta * y;
  const cplx X(std::cos(-dkx * xf), std::sin(-dkx * xf));
  const cplx Y(std::cos(-dky * yf), std::sin(-dky * yf));
  const double zd = z;
  const bool taylor = zd > 0.0 && norder > 0;
  if (grouped) {
    if (group_cur[0].empty()) return;  // no update yet
    const double dk = dkx;
    // Starting one step back at conj(X), the first multiplication yields phase 1 for index 0 and
    // each later one adds a step, so no sine or cosine is needed per component.
    cplx exi = std::conj(X), eyi = std::conj(Y);
    size_t gi = 0;
    for (int32_t i = 0; i <= nsumx; ++i) {
      exi *= X;
      eyi *= Y;
      cplx exj = std::conj(X), eyj = std::conj(Y);
      for (int32_t j = 0; j <= i; ++j, ++gi) {
        exj *= X;
        eyj *= Y;
        const double k = dk * std::sqrt(static_cast<double>(i * i + j * j));
        double f = 1.0, g = 0.0;
        if (depth_factors) vertical_factors(k, zd, taylor, norder, deep, d, f, g);
        const auto first = [&](int set) {
          const auto& e = group_cur[set][gi];
          return PairTerms{e[0], e[1], exi, eyj}();
        };
        // The swapped pair (j, +-i) has the same k and so reuses f and g. For j = i its amplitudes
        // are 0 and the call adds nothing.
        const auto second = [&](int set) {
          const auto& e = group_cur[set][gi];
          return PairTerms{e[2], e[3], exj, eyi}();
        };
        body(i * dk, j * dk, k, f, g, first);
        body(j * dk, i * dk, k, f, g, second);
      }
      row(i);
    }
    return;
  }
  cplx ex = std::conj(X);
  for (int32_t jx = 0; jx <= nsumx; ++jx) {
    ex *= X;
    cplx ey = std::conj(Y);
    for (int32_t m = 0; m <= nsumy; ++m) {
      ey *= Y;
      const double kx = jx * dkx, ky = m * dky, k = std::sqrt(kx * kx + ky * ky);
      double f = 1.0, g = 0.0;
      if (depth_factors) vertical_factors(k, zd, taylor, norder, deep, d, f, g);
      const auto amps = [&](int set) {
        const auto& a = window.cur[set];
        // At m = 0 both signs of ky name the same component, so a- is 0 or it would count twice.
        return PairTerms{a[index(jx, m)], m > 0 ? a[index(jx, -m)] : cplx(0.0), ex, ey}();
      };
      body(kx, ky, k, f, g, amps);
    }
    row(jx);
  }
}

template <class Body>
void SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::sum_pairs(int set, float x, float y, float z,
                                                  bool depth_factors, Body&& body) const {
  each_pair(
      x, y, z, depth_factors,
      [&](double kx, double ky, double k, double f, double g, const auto& amps) {
        const auto [p, q] = amps(set);
        body(p, q, kx, ky, k, f, g);
      },
      [](int32_t) {});
}

void SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::convergence(float x, float y, float z,
                                                    std::string_view csv_file) {
  double u = 0, v = 0, w = 0, eta = 0, phit = 0;
  std::vector<std::array<double, 6>> rows;
  each_pair(
      x, y, z, true,
      [&](double kx, double ky, double k, double f, double g, const auto& amps) {
        const auto [p, q] = amps(SwdWindow::C);
        u += kx * p.imag() * f;
        v += ky * q.imag() * f;
        w += k * p.real() * g;
        eta += amps(SwdWindow::H).first.real();
        phit += amps(SwdWindow::CT).first.real() * f;
      },
      [&](int32_t row) {
        // The sums are not reset between rows, so each row holds the total up to its index and the
        // last one the full sum. The velocity is turned back here from the wave axes to the
        // caller's.
        const double vx = cbeta * u - sbeta * v, vy = sbeta * u + cbeta * v;
        rows.push_back({static_cast<double>(row), vx, vy, w, eta,
                        rho * (-phit - grav * z - 0.5 * (vx * vx + vy * vy + w * w))});
      });
  write_convergence_table(csv_file, true, x, y, z, rows);
}

ShortCrestedView SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::view() const {
  ShortCrestedView v;
  v.x0 = x0, v.y0 = y0, v.cbeta = cbeta, v.sbeta = sbeta, v.dkx = dkx, v.dky = dky, v.d = d;
  v.grav = grav, v.rho = rho;
  v.ny = ny, v.nsumx = nsumx, v.nsumy = nsumy, v.norder = norder;
  // The pointers hold as long as the vectors are not reallocated, so evaluate_points takes a fresh
  // view per call.
  v.pair_mix = pair_mix.data();
  v.grouped = grouped && nsumx == nsumy;
  v.c = window.cur[SwdWindow::C].data();
  v.ct = window.cur[SwdWindow::CT].data();
  v.h = window.cur[SwdWindow::H].data();
  v.ht = window.cur[SwdWindow::HT].data();
  return v;
}

void SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::evaluate_points(int32_t count, const float* x,
                                                        const float* y, const float* z,
                                                        const SwdBatch& out) const {
  short_crested_points(view(), count, x, y, z, out);
}

int32_t SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::get_int(std::string_view key) {
  const auto is = [&](std::string_view k) { return swd_key_is(key, k); };
  int32_t v = 0;
  if (common_int_key(key, v)) return v;
  if (is("nx")) return nx;
  if (is("ny")) return ny;
  if (is("ipol")) return ipol;
  if (is("nsumx")) return nsumx;
  if (is("nsumy")) return nsumy;
  swd_unknown_key(*this, "get_int", key);
  return INT32_MAX;
}

float SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::get_real(std::string_view key) {
  const auto is = [&](std::string_view k) { return swd_key_is(key, k); };
  float v = 0.0f;
  if (common_real_key(key, v)) return v;
  if (is("dt")) return static_cast<float>(dt);
  if (is("dkx")) return static_cast<float>(dkx);
  if (is("dky")) return static_cast<float>(dky);
  if (is("d")) return static_cast<float>(d);
  // The largest summed wave vector gives the shortest wave: 30 and 40 components at spacing 0.1
  // make hypot(3, 4) = 5.
  if (is("lmin")) return swd_wave_length(std::hypot(nsumx * dkx, nsumy * dky));
  if (is("lmax")) return swd_wave_length(std::min(dkx, dky));
  if (is("sizex")) return swd_wave_length(dkx);
  if (is("sizey")) return swd_wave_length(dky);
  swd_unknown_key(*this, "get_real", key);
  return FLT_MAX;
}

}  // namespace tavik::waves::swd

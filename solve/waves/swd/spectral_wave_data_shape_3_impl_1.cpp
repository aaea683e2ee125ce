/*
 * Adds to the infinite-depth wave sums a second set of components that grows towards the bottom,
 * which may be absent, flat or a polyline. Reading the header checks the bottom profile and
 * settles how many second components count. The window hooks then keep the second set at the same
 * time as the first, either from the file or, over a flat bottom, by scaling the first set.
 * Evaluations take the shape 1 result and add the second sum, except pressure, which is rebuilt
 * from the combined fields. UPDATE_TIME2 is a complete time update with its own record stepping
 * and quadratic end columns.
 */
#include "solve/waves/swd/spectral_wave_data_shape_3_impl_1.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <span>

namespace tavik::waves::swd {
namespace {
constexpr double two_pi = 6.283185307179586;
// Above j dk d = 1/2 ln(2^52 / 50) the flat-bottom factor exp(-2 j dk d) is
// below 50 double-precision epsilons: those ch components are left out.
constexpr double flat_cutoff = 16.0658151918445;
}  // namespace

bool SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::read_shape_part(SwdReader& r) {
  const std::string R = routine("constructor");
  const std::string name = trimmed_file();
  const std::string input = "Input file: " + name;
  order = r.i32();
  n = r.i32();
  nh = r.i32();
  dk = r.f32();
  isf = r.i32();
  if (!r.ok()) {
    swd_read_failed(*this, r, R, name);
    return false;
  }
  if (n < 0) {
    error.swd_error_set(
        R, 1003,
        {"SWD file: " + name, "Negative number of spectral components: n = " + swd_int(n)});
    return false;
  }
  if (!swd_positive_header_real(*this, dk, "dk", R, name)) return false;
  // read-profile
  if (isf != 0) {
    // Refused before nsf is read, because the fields from there on are taken as an isf = 0
    // profile.
    error.swd_error_set(
        R, 1003,
        {input, "In the current implementation only isf=0 is supported.", "isf = " + swd_int(isf)});
    return false;
  }
  nsf = r.i32();
  if (!r.ok()) {
    swd_read_failed(*this, r, R, name);
    return false;
  }
  if (nsf < 0) {
    error.swd_error_set(R, 1003, {input, "nsf should not be negative", "nsf = " + swd_int(nsf)});
    return false;
  }
  if (nsf >= 1) {
    // The profile must be in the file before it is allocated.
    const int64_t size = swd_file_size(name);
    // Each profile point takes 8 bytes, two float32 values, and pos() counts from 1. At pos() =
    // 101 with nsf = 5 the file must hold at least 100 + 40 = 140 bytes. A damaged nsf is thus
    // caught before it sizes the vectors.
    if (size >= 0 && r.pos() - 1 + 8 * static_cast<int64_t>(nsf) > size) {
      error.swd_error_set(R, 1003, {"End of file when reading data from file:", name});
      return false;
    }
    xsf.assign(static_cast<size_t>(nsf), 0.0);
    zsf.assign(static_cast<size_t>(nsf), 0.0);
    // All abscissas precede all heights in the file, so the two loops cannot be merged.
    for (double& v : xsf) v = r.f32();
    for (double& v : zsf) v = r.f32();
    if (!r.ok()) {
      swd_read_failed(*this, r, R, name);
      return false;
    }
    // The profile checks below are written as tests for bad values, and a NaN would slip through
    // them since its comparisons are false. Non-finite values therefore have to be stopped here.
    for (size_t i = 0; i < xsf.size(); ++i)
      if (!swd_finite_header_real(*this, xsf[i], "xsf", R, name) ||
          !swd_finite_header_real(*this, zsf[i], "zsf", R, name))
        return false;
  }
  // check-profile
  const auto fail = [&](std::initializer_list<std::string> lines) {
    error.swd_error_set(R, 1003, lines);
    return false;
  };
  // No bottom: nsumxh = -1 marks the second set as empty, and d = -1 is the mark for infinite
  // depth.
  if (nsf == 0) {
    nsumxh = -1;
    d = -1.0;
    return true;
  }
  if (nsf == 1) {
    if (zsf[0] >= 0.0)
      return fail({input, "zsf(1) should be negative", "zsf(1) = " + swd_real(zsf[0], 8)});
    d = -zsf[0];
    // With d = 20 and dk = 0.01 the quotient is 16.07 / 0.2 = 80.3, so 80 second components are
    // kept if nh is larger. The comparison is made in double first, because a tiny d dk gives a
    // quotient that does not fit an int32.
    const double q = flat_cutoff / (d * dk);
    nsumxh = q >= static_cast<double>(nh) ? nh : static_cast<int32_t>(q);
    return true;
  }
  // The cutoff above rests on a flat bottom, so a varying one keeps all nh components.
  nsumxh = nh;
  // The profile has to span one period of the wave field, from 0 to 2 pi / dk, because segment
  // folds points into that range. The far end may miss by 1e-4 of the period: for dk = 0.1 that is
  // 0.0063 on 62.83.
  if (std::fabs(xsf[0]) > 2.220446049250313e-16)
    return fail({input, "xsf(1) should be 0.0", "xsf(1) = " + swd_real(xsf[0], 8)});
  if (std::fabs(xsf[nsf - 1] - two_pi / dk) > 0.0006283185307179586 / dk)
    return fail({input, "xsf(nsf) should be 2*pi/dk", "xsf(nsf) = " + swd_real(xsf[nsf - 1], 8)});
  // Equal neighbours are refused too, since depth and bottom_normal divide by the difference of
  // abscissas.
  for (int32_t i = 2; i <= nsf; ++i)
    if (xsf[i - 2] >= xsf[i - 1])
      return fail({input, "xsf(1:nsf) should be monotonic increasing",
                   "xsf(i-1) = " + swd_real(xsf[i - 2], 8), "xsf(i) = " + swd_real(xsf[i - 1], 8),
                   "i = " + swd_int(i)});
  for (int32_t i = 1; i <= nsf; ++i)
    if (zsf[i - 1] >= 0.0)
      return fail({input, "zsf(1:nsf) should all be negative",
                   "zsf(i) = " + swd_real(zsf[i - 1], 8), "i = " + swd_int(i)});
  // The trapezoid rule gives a negative area, as the heights are negative, so d becomes the
  // positive mean depth. Points (0, -10), (50, -20), (100, -10) give -1500 and d = 15.
  double area = 0.0;
  for (int32_t i = 0; i + 1 < nsf; ++i) area += 0.5 * (zsf[i] + zsf[i + 1]) * (xsf[i + 1] - xsf[i]);
  d = -area / xsf[nsf - 1];
  return true;
}

// Has to agree with the reads in UPDATE_TIME2 and read_step_extra: h and ht always, c and ct for
// amp below 3, then the stored second set. With n = 100, nh = 50 and amp = 1 that is 4 * 101 + 2 *
// 51 = 506 values; with amp = 3 it is 202.
int64_t SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::complexes_per_record() const {
  const int64_t nv = static_cast<int64_t>(n) + 1;
  int64_t m = 2 * nv;
  if (amp < 3) {
    m += 2 * nv;
    if (stored_second()) m += 2 * std::max<int64_t>(static_cast<int64_t>(nh) + 1, 0);
  }
  return m;
}

void SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::allocate_extra() {
  // A stored set has nh + 1 components in every record; a derived one needs
  // no more than c has (those above are zero).
  second.allocate(stored_second() ? std::max(nh + 1, 0) : std::max(std::min(nsumxh, n) + 1, 0));
  // Both sets take the same interpolation settings, so that their sum belongs to one instant and
  // one scheme.
  second.parallel = window.parallel;
  second.interpolation = window.interpolation;
  second.used.clear();
  for (int32_t j = 0; j <= second_top(); ++j) second.used.push_back(j);
}

void SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::read_step_extra(SwdReader& reader, int32_t col) {
  // For amp of 3 or more the record ends after ht; reading on would eat into the next record.
  if (amp >= 3 || !stored_second()) return;
  const auto nv = static_cast<size_t>(second.nvals);
  // Columns count from 1 and lie one after another: with nv = 51, column 3 starts at element 102.
  reader.complexes(
      std::span(second.win[SwdWindow::C].data() + static_cast<size_t>(col - 1) * nv, nv));
  reader.complexes(
      std::span(second.win[SwdWindow::CT].data() + static_cast<size_t>(col - 1) * nv, nv));
}

void SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::extrapolate_extra(int32_t target, int32_t a, int32_t b,
                                                          int32_t c, bool before) {
  // A derived set needs no extrapolated column, because it is computed from the first set after
  // interpolation.
  if (stored_second()) second.extrapolate(target, a, b, c, before);
}

// Has to run after the first window is interpolated and its mean dropped, since the flat-bottom
// branch scales those current values.
void SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::interpolate_extra(double x) {
  auto& ch = second.cur[SwdWindow::C];
  auto& cht = second.cur[SwdWindow::CT];
  if (stored_second()) {
    // Stepping moves the ring of the first window; the second has to adopt it before
    // interpolating, or its columns would be taken in the wrong time order.
    second.ring_start = window.ring_start;
    second.interpolate_to(x);
  } else if (nsf == 1) {
    // Flat bottom: ch_j = exp(-2 j dk d) c_j; components that no update
    // defines in c (above nsumx) are zero.
    const auto& c = window.cur[SwdWindow::C];
    const auto& ct = window.cur[SwdWindow::CT];
    for (int32_t j = 0; j <= second_top(); ++j) {
      if (j > nsumx) {
        ch[j] = cht[j] = 0.0;
        continue;
      }
      // This factor makes the vertical velocity vanish at z = -d: there the first set carries
      // exp(-k d) and the second exp(-2 k d) exp(k d), which is the same, with opposite sign in w.
      // For d = 20, dk = 0.01 and j = 10 it is exp(-4), about 0.018.
      const double f = std::exp(-(2 * j) * dk * d);
      ch[j] = f * c[j];
      cht[j] = f * ct[j];
    }
  }
  // A stored second set brings its own mean, which dropping the mean of the first window does not
  // touch.
  if (!dc_bias && second_top() >= 0) ch[0] = cht[0] = 0.0;
}

void SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::release_shape() {
  SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::release_shape();
  second.release();
}

// The names far, near and middle give the distance of the three source columns from the target, in
// time and not in index. The first set is filled for all four quantities, the second just for its
// two, and only when it is stored.
void SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::fill_quadratic(int32_t target, int32_t far, int32_t near,
                                                       int32_t middle) {
  const auto fill = [&](SwdWindow& w, int set) {
    const auto nv = static_cast<size_t>(w.nvals);
    const auto col = [&](int32_t c) {
      return std::span(w.win[set].data() + static_cast<size_t>(c - 1) * nv, nv);
    };
    swd_quadratic_fill(col(target), col(far), col(near), col(middle));
  };
  for (int set : {SwdWindow::C, SwdWindow::CT, SwdWindow::H, SwdWindow::HT}) fill(window, set);
  if (stored_second())
    for (int set : {SwdWindow::C, SwdWindow::CT}) fill(second, set);
}

void SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::UPDATE_TIME2(float t) {
  const std::string R = routine("update_time");
  const std::string name = trimmed_file();
  SwdWindow& w = window;
  // guard-time, map-time: no tolerance, no clamping
  if (static_cast<double>(t) > tmax) {
    error.swd_error_set(R, 1004,
                        {"SWD file: " + name, "Requested time is too large!",
                         "User time = " + swd_real(t, 5), "Max user time = " + swd_real(tmax, 5)});
    return;
  }
  // The caller's time is shifted by t0 into the file's time, which starts at 0 with the first
  // record.
  tswd = static_cast<double>(t) + t0;
  if (tswd < 0.0) {
    error.swd_error_set(R, 1004,
                        {"SWD file: " + name, "time corresponds to negative swd time!",
                         "time user = " + swd_real(t, 5), "time swd = " + swd_real(tswd, 5)});
    return;
  }
  // locate-step
  const auto i = static_cast<int32_t>(tswd / dt - 1.0e-7 * dt);
  // The small amount taken off before truncation puts a time exactly on a step at the end of the
  // interval before it. With dt = 0.5, tswd = 1.2 gives i = 2 and x = 0.4, while tswd = 2.0 gives
  // i = 3 and x = 1. At tswd = 0 truncation towards zero still yields i = 0.
  const double x = tswd / dt - i;
  // The window should end with record i + 3. Record k belongs to time (k - 1) dt, so the interval
  // from i dt to (i + 1) dt then lies between the two middle columns. With i = 4 and newest_step =
  // 6 one more record is needed; a negative need means going back in time.
  const int32_t need = i - w.newest_step + 3;
  // Going back leaves the end of the file behind, so records may be read again.
  if (need < 0) data_exhausted = false;
  SwdReader reader(unit);
  // reposition: from the first record, as the other update does, so that a
  // failed read before cannot shift the target
  if (need < 0 || need > 4) {
    // At the start there is no record before the first, so three records go into columns 2 to 4
    // and column 1 is filled by extrapolation further down. Otherwise records i to i + 3 fill
    // columns 1 to 4.
    if (i == 0) {
      w.newest_step = 0;
      w.ring_start = 2;
    } else {
      w.newest_step = i - 1;
      w.ring_start = 1;
    }
    // Reads the last complex value before record newest_step + 1. That leaves the reader at the
    // start of the record and shows whether the file reaches so far.
    reader.seek_read_complex(ipos + static_cast<int64_t>(w.newest_step) * size_step - size_complex);
    if (!reader.ok()) {
      if (reader.end_of_file())
        error.swd_error_set(R, 1003, {"End of file when reading data from file:", name});
      else
        error.swd_error_set(R, 1004,
                            {"User time beyond what is available from SWD file:", name,
                             "The file has less content than expected. Not able to recover!!!",
                             "Requested swd-time = " + swd_real(tswd, 5),
                             "Requested user-time = " + swd_real(t, 5)});
      return;
    }
    data_exhausted = false;
  }
  // advance-window
  const int32_t count = data_exhausted ? 0 : i - w.newest_step + 3;
  // Each pass overwrites the column at ring_start, the oldest one. The count was taken after a
  // possible reposition, which changes newest_step, and is zero once the data are exhausted.
  for (int32_t k = 0; k < count; ++k) {
    const auto nv = static_cast<size_t>(w.nvals);
    const auto column = [&](int set) {
      return std::span(w.win[set].data() + static_cast<size_t>(w.ring_start - 1) * nv, nv);
    };
    reader.complexes(column(SwdWindow::H));
    if (!reader.ok()) {
      // A failed read of h with end_of_file() set is an error; without it the record is taken as
      // the one past the last, and the window is closed by extrapolation.
      if (reader.end_of_file()) {
        error.swd_error_set(R, 1003, {"End of file when reading data from file:", name});
        return;
      }
      // Exhaustion: the quadratic step after the newest stored one. It is
      // counted as a step of the window, so that the interval before it is
      // served by the right four columns.
      data_exhausted = true;
      // Kept before newest_step is raised, since the extrapolated step must not count as stored.
      last_stored_step = w.newest_step;
      w.ring_start = w.ring_start % 4 + 1;
      // After the ring has moved, o lists the columns from oldest to newest, so o[3] is the column
      // whose read has just failed and o[2] its nearest neighbour.
      const int32_t* o = w.window_order[w.ring_start - 1];
      fill_quadratic(o[3], o[0], o[2], o[1]);
      ++w.newest_step;
      break;
    }
    reader.complexes(column(SwdWindow::HT));
    if (amp < 3) {
      reader.complexes(column(SwdWindow::C));
      reader.complexes(column(SwdWindow::CT));
    } else {
      // Records of this kind hold elevations alone, so the potential amplitudes are set to zero.
      for (auto& v : column(SwdWindow::C)) v = {};
      for (auto& v : column(SwdWindow::CT)) v = {};
    }
    // The second set goes into the same column, so this has to come before ring_start moves on.
    read_step_extra(reader, w.ring_start);
    // Once h has been read the rest of the record must be there too; a shortfall here is an error
    // and not the end of the data.
    if (!reader.ok()) {
      swd_read_failed(*this, reader, R, name);
      return;
    }
    ++w.newest_step;
    w.ring_start = w.ring_start % 4 + 1;
  }
  // refill-before-first: the quadratic through the first three steps
  if (need < 0 && i == 0) fill_quadratic(1, 4, 2, 3);
  // exhaustion guard
  if (data_exhausted && tswd > (last_stored_step - 1) * dt) {
    // The extrapolated column serves interpolation inside the last stored interval, not times
    // beyond it. With last_stored_step = 11 and dt = 0.5 times up to 5.0 are served.
    error.swd_error_set(
        R, 1004,
        {"User time beyond what is available from SWD file:", name,
         "Extrapolation of spectral data is not performed.",
         "Max stored swd-time = " + swd_real((last_stored_step - 1) * dt, 5),
         "Requested swd-time = " + swd_real(tswd, 5), "Requested user-time = " + swd_real(t, 5)});
    return;
  }
  // interpolate, drop-mean
  w.interpolate_to(x);
  if (!dc_bias) w.drop_mean();
  // Comes last because a derived second set is scaled from the values just interpolated, with the
  // mean already dropped.
  interpolate_extra(x);
}

// Calls body(j, E^j, k_j, exp(-j dk z)) and, unlike sum_components, starts at j = 0, where the
// phase and the vertical factor are 1 and k is 0.
template <class Body>
void SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::sum_second(float x, float y, float z, Body&& body) const {
  const int32_t top = second_top();
  // With no second set the evaluations reduce to the shape 1 results.
  if (top < 0) return;
  const cplx e1 = detail::phase_step(x0, cbeta, sbeta, dk, x, y);
  // exp(-j dk z) at every z: above the still-water level it is kept exact,
  // as the finite-depth factor keeps its decaying part.
  const double g1 = std::exp(-dk * static_cast<double>(z));
  cplx ej = 1.0;
  double kj = 0.0, gj = 1.0;
  for (int32_t j = 0; j <= top; ++j) {
    if (j > 0) {
      ej *= e1;
      kj += dk;
      gj *= g1;
    }
    body(j, ej, kj, gj);
  }
}

float SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::potential(float x, float y, float z) const {
  const auto& ch = second.cur[SwdWindow::C];
  // The qualified name is needed: a plain call would dispatch back to this override and recurse.
  double s = SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::potential(x, y, z);
  sum_second(x, y, z, [&](int32_t j, cplx e, double, double g) { s += (ch[j] * e).real() * g; });
  return static_cast<float>(s);
}

float SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::stream_function(float x, float y, float z) const {
  const auto& ch = second.cur[SwdWindow::C];
  double s = SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::stream_function(x, y, z);
  // The minus sign goes with the factor exp(-k z): the z derivative of this term is then k g Im(c
  // e), the horizontal velocity of the second set.
  sum_second(x, y, z, [&](int32_t j, cplx e, double, double g) { s -= (ch[j] * e).imag() * g; });
  return static_cast<float>(s);
}

float SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::potential_dt(float x, float y, float z) const {
  const auto& cht = second.cur[SwdWindow::CT];
  double s = SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::potential_dt(x, y, z);
  sum_second(x, y, z, [&](int32_t j, cplx e, double, double g) { s += (cht[j] * e).real() * g; });
  return static_cast<float>(s);
}

namespace {
// Serves velocity and local acceleration alike, depending on whether a holds the amplitudes or
// their time derivatives. The horizontal part has the sign of the first set, the vertical part the
// opposite one, since exp(-k z) falls with z.
template <class Self>
Vec3 add_second_velocity(const Self& s, Vec3 v, const std::vector<cplx>& a, float x, float y,
                         float z, const auto& sum) {
  double u = 0.0, w = 0.0;
  sum(x, y, z, [&](int32_t j, cplx e, double kj, double g) {
    const cplx ae = a[j] * e;
    u += kj * g * ae.imag();
    w -= kj * g * ae.real();
  });
  return {static_cast<float>(v[0] + s.cbeta * u), static_cast<float>(v[1] + s.sbeta * u),
          static_cast<float>(v[2] + w)};
}
}  // namespace

Vec3 SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::velocity(float x, float y, float z) const {
  // The lambda lends the member template sum_second to the free helper.
  const auto sum = [this](float a, float b, float c, auto&& body) { sum_second(a, b, c, body); };
  return add_second_velocity(*this, SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::velocity(x, y, z),
                             second.cur[SwdWindow::C], x, y, z, sum);
}

Vec3 SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::local_acceleration(float x, float y, float z) const {
  const auto sum = [this](float a, float b, float c, auto&& body) { sum_second(a, b, c, body); };
  return add_second_velocity(*this, SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::local_acceleration(x, y, z),
                             second.cur[SwdWindow::CT], x, y, z, sum);
}

Vec6 SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::velocity_gradient(float x, float y, float z) const {
  const auto& ch = second.cur[SwdWindow::C];
  Vec6 v = SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::velocity_gradient(x, y, z);
  // a is the derivative of the speed along the heading in that direction, b its derivative in z.
  double a = 0.0, b = 0.0;
  sum_second(x, y, z, [&](int32_t j, cplx e, double kj, double g) {
    const cplx ae = ch[j] * e;
    a -= kj * kj * g * ae.real();
    b -= kj * kj * g * ae.imag();
  });
  const double c = cbeta, s = sbeta;
  // The order is xx, xy, xz, yy, yz, zz. The last entry is -a, so that xx + yy + zz is zero as
  // continuity demands, given that the squares of c and s add to 1.
  const double add[6] = {c * c * a, c * s * a, c * b, s * s * a, s * b, -a};
  for (int i = 0; i < 6; ++i) v[i] = static_cast<float>(v[i] + add[i]);
  return v;
}

// The squared speed mixes the two sets, so a second term cannot simply be added to the shape 1
// pressure. The overrides of potential_dt and velocity supply the combined fields.
float SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::pressure(float x, float y, float z) const {
  const double phit = potential_dt(x, y, z);
  const Vec3 v = velocity(x, y, z);
  const double q = static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                   static_cast<double>(v[2]) * v[2];
  return static_cast<float>(rho * (-phit - grav * z - 0.5 * q));
}

// Needs at least two profile points. The result is the 1-based number of the segment's right end,
// at least 2, so callers may use i - 2 and i - 1 as indices.
int32_t SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::segment(float x, float y, double& xr) const {
  const double big_x = x0 + x * cbeta + y * sbeta;
  const double period = two_pi / dk;
  // Rounding down also brings negative positions into the period: with a period of 100, -30
  // becomes 70.
  xr = big_x - period * std::floor(big_x / period);
  // A point at or past the last abscissa (short of the period by at most
  // the accepted tolerance) lies on the last segment.
  for (int32_t i = 2; i <= nsf; ++i)
    if (xsf[i - 1] > xr) return i;
  return nsf;
}

float SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::depth(float x, float y) const {
  if (nsf == 0) return -1.0f;
  if (nsf == 1) return static_cast<float>(d);
  double xr = 0.0;
  const int32_t i = segment(x, y, xr);
  const double x1 = xsf[i - 2], x2 = xsf[i - 1], z1 = zsf[i - 2], z2 = zsf[i - 1];
  // Linear between the two ends and turned positive: from (0, -10) to (50, -20), xr = 25 gives a
  // depth of 15.
  return static_cast<float>(-(z1 + (xr - x1) * (z2 - z1) / (x2 - x1)));
}

Vec3 SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::bottom_normal(float x, float y) const {
  if (nsf <= 1) return {0.0f, 0.0f, 1.0f};
  double xr = 0.0;
  const int32_t i = segment(x, y, xr);
  const double s = (zsf[i - 1] - zsf[i - 2]) / (xsf[i - 1] - xsf[i - 2]);
  // Scales (-s, 1) to unit length, pointing upwards. A slope of 0.75 gives q = 0.8 and a
  // horizontal part of -0.6, which the heading splits into x and y.
  const double q = 1.0 / std::sqrt(1.0 + s * s);
  return {static_cast<float>(cbeta * (-s * q)), static_cast<float>(sbeta * (-s * q)),
          static_cast<float>(q)};
}

void SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::convergence(float x, float y, float z,
                                                    std::string_view csv_file) {
  const auto& c = window.cur[SwdWindow::C];
  const auto& ct = window.cur[SwdWindow::CT];
  const auto& h = window.cur[SwdWindow::H];
  const auto& ch = second.cur[SwdWindow::C];
  const auto& cht = second.cur[SwdWindow::CT];
  double u = 0, w = 0, eta = h[0].real(), phit = ct[0].real();
  // Component 0 of the second set enters phit alone, as its wave number is 0; the loop below
  // starts at j = 1.
  if (second_top() >= 0) phit += cht[0].real();
  const double g1 = std::exp(-dk * static_cast<double>(z));
  double gj = 1.0;
  std::vector<std::array<double, 6>> rows;
  rows.push_back({0, 0, 0, 0, eta, -rho * (phit + grav * z)});
  sum_components(x, y, z, [&](int32_t j, cplx e, double kj, double f, double g) {
    const cplx ce = c[j] * e;
    u += kj * f * ce.imag();
    w += kj * g * ce.real();
    eta += (h[j] * e).real();
    phit += f * (ct[j] * e).real();
    // Past the end of the second set the rows go on with the first set alone. gj is stepped inside
    // this test and stays aligned with j because j rises by one from 1.
    if (j <= second_top()) {
      gj *= g1;
      const cplx he = ch[j] * e;
      u += kj * gj * he.imag();
      w -= kj * gj * he.real();
      phit += gj * (cht[j] * e).real();
    }
    rows.push_back({static_cast<double>(j), cbeta * u, sbeta * u, w, eta,
                    rho * (-phit - grav * z - 0.5 * (u * u + w * w))});
  });
  write_convergence_table(csv_file, false, x, y, z, rows);
}

int32_t SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1::get_int(std::string_view key) {
  if (swd_key_is(key, "nh")) return nh;
  if (swd_key_is(key, "nsumxh")) return nsumxh;
  if (swd_key_is(key, "isf")) return isf;
  if (swd_key_is(key, "nsf")) return nsf;
  // Other keys, unknown ones included, are answered by shape 1.
  return SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::get_int(key);
}

}  // namespace tavik::waves::swd

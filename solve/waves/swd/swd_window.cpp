#include "solve/waves/swd/swd_window.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "runtime/text.hpp"
#include "solve/waves/swd/spectral_wave_data.hpp"

namespace tavik::waves::swd {
namespace {
// Component loops fork only when the list is long enough to pay for it.
constexpr size_t parallel_threshold = 2048;
}  // namespace

void SwdWindow::allocate(int32_t values) {
  nvals = values;
  for (auto& w : win) w.assign(static_cast<size_t>(values) * 4, {});
  for (auto& c : cur) c.assign(static_cast<size_t>(values), {});
}

void SwdWindow::release() {
  for (auto& w : win) std::vector<std::complex<float>>().swap(w);
  for (auto& c : cur) std::vector<std::complex<double>>().swap(c);
  used.clear();
  nvals = 0;
}

void SwdWindow::read_step(SwdReader& reader, int32_t col, int32_t amp) {
  const auto column = [&](int set) {
    return std::span(win[set].data() + static_cast<size_t>(col - 1) * nvals,
                     static_cast<size_t>(nvals));
  };
  reader.complexes(column(H));
  reader.complexes(column(HT));
  if (amp < 3) {
    reader.complexes(column(C));
    reader.complexes(column(CT));
  } else {
    for (auto& v : column(C)) v = {};
    for (auto& v : column(CT)) v = {};
  }
}

void SwdWindow::extrapolate(int32_t target, int32_t a, int32_t b, int32_t c, bool before) {
  const auto n = static_cast<std::ptrdiff_t>(used.size());
  const auto one = [&](int vset, int dset, int32_t j) {
    const cplx y1 = at(vset, a, j), y2 = at(vset, b, j), y3 = at(vset, c, j);
    const cplx s1 = at(dset, a, j), s2 = at(dset, b, j), s3 = at(dset, c, j);
    cplx value, rate;
    if (before)
      interpolation.extrapolate_before(interpolation, y1, y2, y3, s1, s2, s3, value, rate);
    else
      interpolation.extrapolate_after(interpolation, y1, y2, y3, s1, s2, s3, value, rate);
    at(vset, target, j) = std::complex<float>(value);
    at(dset, target, j) = std::complex<float>(rate);
  };
#pragma omp parallel for schedule(static) if (parallel && used.size() > parallel_threshold)
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    one(C, CT, used[k]);
    one(H, HT, used[k]);
  }
}

void SwdWindow::refill_before_first() {
  const int32_t* o = window_order[ring_start - 1];
  extrapolate(o[0], o[1], o[2], o[3], true);
}

void SwdWindow::interpolate_to(double x) {
  const int32_t* o = window_order[ring_start - 1];
  const auto n = static_cast<std::ptrdiff_t>(used.size());
  const auto one = [&](int vset, int dset, int32_t j) {
    interpolation.interpolate(
        interpolation, x, cplx(at(vset, o[0], j)), cplx(at(vset, o[1], j)), cplx(at(vset, o[2], j)),
        cplx(at(vset, o[3], j)), cplx(at(dset, o[0], j)), cplx(at(dset, o[1], j)),
        cplx(at(dset, o[2], j)), cplx(at(dset, o[3], j)), cur[vset][j], cur[dset][j]);
  };
#pragma omp parallel for schedule(static) if (parallel && used.size() > parallel_threshold)
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    one(C, CT, used[k]);
    one(H, HT, used[k]);
  }
}

void SwdWindow::drop_mean() {
  for (auto& c : cur) c[mean_index] = 0.0;
}

void swd_read_failed(SPECTRAL_WAVE_DATA& self, const SwdReader& reader, const std::string& routine,
                     const std::string& name) {
  if (reader.non_finite()) {
    // The time-step record (0-based, as the file counts its steps) once
    // the record size is known, else the byte.
    const int64_t at = reader.non_finite_at();
    const std::string where =
        self.size_step > 0 && at >= self.ipos
            ? "the time-step record " +
                  swd_int(static_cast<int32_t>((at - self.ipos) / self.size_step))
            : "the record at byte " + std::to_string(at - 1);
    self.error.swd_error_set(
        routine, 1003,
        {"SWD file: " + name, "A spectral amplitude in " + where + " is not a finite number."});
    return;
  }
  self.error.swd_error_set(routine, 1003,
                           {reader.end_of_file() ? "End of file when reading data from file:"
                                                 : "Error when reading data from file:",
                            name});
}

bool swd_finite_header_real(SPECTRAL_WAVE_DATA& self, double value, const char* item,
                            const std::string& routine, const std::string& name) {
  if (std::isfinite(value)) return true;
  self.error.swd_error_set(
      routine, 1003,
      {"SWD file: " + name, std::string("The header value ") + item + " is not a finite number."});
  return false;
}

bool swd_positive_header_real(SPECTRAL_WAVE_DATA& self, double value, const char* item,
                              const std::string& routine, const std::string& name) {
  if (!swd_finite_header_real(self, value, item, routine, name)) return false;
  if (value > 0.0) return true;
  self.error.swd_error_set(routine, 1003,
                           {"SWD file: " + name, std::string("The header value ") + item + " = " +
                                                     swd_real(value, 8) + " is not positive."});
  return false;
}

int32_t swd_open_checked(SPECTRAL_WAVE_DATA& self, const std::string& routine,
                         const std::string& name) {
  const std::string probe = swd_check_magic(name);
  if (!rt::trim_right(probe).empty()) {
    self.error.swd_error_set(routine, 1002, {"SWD file: " + name, probe});
    return 0;
  }
  const SwdStream s = swd_open_stream(name, "old", true);
  if (s.iostat != 0) {
    self.error.swd_error_set(routine, 1001, {"Not able to open SWD file:", name});
    return 0;
  }
  return s.unit;
}

bool swd_read_common_header(SPECTRAL_WAVE_DATA& self, SwdReader& r, const std::string& routine,
                            const std::string& name) {
  (void)r.f32();  // magic, probed already
  const int32_t fmt = r.i32();
  if (!r.ok()) {
    swd_read_failed(self, r, routine, name);
    return false;
  }
  if (fmt != 100) {
    self.error.swd_error_set(
        routine, 1003,
        {"SWD file: " + name, "fmt=" + swd_int(fmt) + " is an unknown swd format parameter."});
    return false;
  }
  self.shp = r.i32();
  self.amp = r.i32();
  self.prog = r.chars(30);
  self.date = r.chars(20);
  const int32_t nid = r.i32();
  if (!r.ok()) {
    swd_read_failed(self, r, routine, name);
    return false;
  }
  // The identification text must fit in the file before it is read.
  const int64_t size = swd_file_size(name);
  if (nid < 0 || (size >= 0 && 70 + static_cast<int64_t>(nid) > size)) {
    if (nid < 0)
      self.error.swd_error_set(
          routine, 1003, {"SWD file: " + name, "Negative length of cid: nid = " + swd_int(nid)});
    else
      self.error.swd_error_set(routine, 1003, {"End of file when reading data from file:", name});
    return false;
  }
  self.cid = r.chars(static_cast<size_t>(nid));
  self.grav = r.f32();
  self.lscale = r.f32();
  self.nstrip = r.i32();
  self.nsteps = r.i32();
  self.dt = r.f32();
  if (!r.ok()) {
    swd_read_failed(self, r, routine, name);
    return false;
  }
  if (!swd_positive_header_real(self, self.grav, "grav", routine, name) ||
      !swd_positive_header_real(self, self.lscale, "lscale", routine, name))
    return false;
  // Shape 6 keeps no time steps: it reads and ignores the step items.
  if (self.shp == 6) {
    if (!swd_finite_header_real(self, self.dt, "dt", routine, name)) return false;
  } else {
    if (!swd_positive_header_real(self, self.dt, "dt", routine, name)) return false;
    // A count that no file holds, or a stripped count that a further strip
    // could not add to.
    if (self.nsteps < 0 || self.nstrip < 0 || self.nstrip > INT32_MAX - self.nsteps) {
      self.error.swd_error_set(
          routine, 1003,
          {"SWD file: " + name, "The header counts nstrip = " + swd_int(self.nstrip) +
                                    " and nsteps = " + swd_int(self.nsteps) +
                                    " are not counts of time steps."});
      return false;
    }
  }
  self.fmt = 100;
  return true;
}

}  // namespace tavik::waves::swd

/*
 * Keeps four consecutive steps of spectral amplitudes from an SWD file in a ring of columns and
 * interpolates them to the requested time. construct opens the file, checks header and options,
 * and loads the first steps; update_time then slides the window forward by reading on, or seeks
 * when the time jumps. Steps are numbered from 1, with step s at the time (s - 1) * dt, and the
 * missing neighbour at either end of the file is extrapolated. The position of the open stream is
 * shared state between update_time and strip, so strip puts it back after copying.
 */
#include "solve/waves/swd/stepped_wave_data.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "input/input_files.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::waves::swd {

std::string SteppedWaveData::trimmed_file() const {
  return std::string(rt::trim_right(file));
}

void SteppedWaveData::construct(std::string_view file_name, float x0_in, float y0_in, float t0_in,
                                float beta, const SwdOptions& options) {
  const std::string R = routine("constructor");
  // reset
  error.swd_error_clear();
  rho = options.rho.value_or(1025.0f);
  // check-t0
  if (t0_in < 0.0f) {
    error.swd_error_set(
        R, 1004,
        {"The temporal seed t0 should be zero or positive.", "t0 = " + swd_real(t0_in, 8)});
    return;
  }
  // store-origin
  t0 = t0_in;
  x0 = x0_in;
  y0 = y0_in;
  file = rt::fixed(file_name, 200);
  const std::string name = trimmed_file();
  // probe-file, open-file
  const int32_t opened = swd_open_checked(*this, R, name);
  if (opened == 0) return;
  unit = opened;
  // read-header
  SwdReader reader(unit);
  if (!swd_read_common_header(*this, reader, R, name)) return;
  if (!read_shape_part(reader)) return;
  // apply-options
  norder = options.norder && *options.norder != 0 ? *options.norder : order;
  dc_bias = options.dc_bias.value_or(false);
  if (!apply_counts(options)) return;
  // bind-interpolation
  int32_t status = 0;
  spectral_interpolation_construct(window.interpolation, options.ipol.value_or(0), dt, status);
  ipol = window.interpolation.ipol;
  if (status != 0) {
    error.swd_error_set(
        R, 1004, {"Input file: " + name, "ipol is out of bounds.", "ipol = " + swd_int(ipol)});
    return;
  }
  // heading-and-tmax
  constexpr double pi = 3.141592653589793;
  cbeta = std::cos(static_cast<double>(beta) * pi / 180.0);
  sbeta = std::sin(static_cast<double>(beta) * pi / 180.0);
  // The last step lies at (nsteps - 1) * dt in file time, and t0 shifts that to the caller's time:
  // 11 steps of 0.5 with t0 = 1 give tmax = 4. The negated comparison below also refuses a NaN.
  tmax = (nsteps - 1) * dt - t0;
  if (!(dt < tmax)) {
    error.swd_error_set(R, 1004,
                        {"Input file: " + name, "Constructor parameter t0 is too large.",
                         "t0 = " + swd_real(t0, 4), "Max application time = " + swd_real(tmax, 4)});
    return;
  }
  if (!check_before_allocate()) return;
  // The first three records must be in the file before the window is
  // allocated for them.
  const int64_t values = values_per_set();
  // A stored complex is two 4-byte reals. With 100 values per set and amp = 1 a record holds 400
  // of them, 3200 bytes, so the check below asks for 9600 bytes after the header.
  const int64_t record = 8 * complexes_per_record();
  const int64_t start = reader.pos();
  const int64_t size = swd_file_size(name);
  if (values > INT32_MAX || (size >= 0 && start - 1 + 3 * record > size)) {
    error.swd_error_set(R, 1003, {"End of file when reading data from file:", name});
    return;
  }
  // allocate-window
  try {
    window.allocate(static_cast<int32_t>(values));
    window.used = used_values();
    allocate_extra();
  } catch (const std::bad_alloc&) {
    window.release();
    error.swd_error_set(R, 1005,
                        {"Input file: " + name,
                         "Not able to allocate space for storing window of spectral components.",
                         "Number of spectral components = " + swd_int(values)});
    return;
  }
  // read-first-steps
  ipos = start;
  // The record size as the header gives it, so that a record refused while
  // it is read is named by its step; measured again below.
  if (record <= INT32_MAX) size_step = static_cast<int32_t>(record);
  // Steps 1 to 3 go to columns 2 to 4; column 1 is left for the step before the first, which has
  // no record and is extrapolated below.
  for (int32_t col = 2; col <= 4; ++col) {
    window.read_step(reader, col, amp);
    read_step_extra(reader, col);
  }
  if (!reader.ok()) {
    swd_read_failed(*this, reader, R, name);
    return;
  }
  // measure-records
  const int64_t d = reader.pos() - ipos;
  // d is the byte length of three records. In the example of 400 complex values per record, d =
  // 9600 gives size_complex = 8 and size_step = 3200, the units in which update_time and strip
  // compute file positions.
  size_complex = static_cast<int32_t>(d / (3 * complexes_per_record()));
  size_step = static_cast<int32_t>(d / 3);
  // extrapolate-before-first, init-window-state
  window.ring_start = 1;
  window.extrapolate(1, 2, 3, 4, true);
  extrapolate_extra(1, 2, 3, 4, true);
  window.newest_step = 3;
}

void SteppedWaveData::update_time(float t) {
  const std::string R = routine("update_time");
  const std::string name = trimmed_file();
  // guard-time
  const double eps = swd_time_eps(t);
  if (t > tmax + eps) {
    error.swd_error_set(R, 1004,
                        {"SWD file: " + name, "Requested time is too large!",
                         "User time = " + swd_real(t, 5), "Max user time = " + swd_real(tmax, 5)});
    return;
  }
  // map-time
  double ts = std::min(static_cast<double>(t), tmax - eps) + t0;
  if (ts < -eps) {
    tswd = ts;
    error.swd_error_set(R, 1004,
                        {"SWD file: " + name, "time corresponds to negative swd time!",
                         "time user = " + swd_real(t, 5), "time swd = " + swd_real(ts, 5)});
    return;
  }
  tswd = std::max(0.0, ts);
  // locate-step
  const auto i = static_cast<int32_t>((tswd - eps) / dt);
  const double x = tswd / dt - i;
  SwdWindow& w = window;
  // reposition
  const int32_t need = i - w.newest_step + 3;
  SwdReader reader(unit);
  if (need < 0 || need > 4) {
    // At i = 0 the loop below reads steps 1 to 3 into columns 2 to 4, as in construct. Otherwise
    // it fills all four columns, starting with step i in column 1. Both ways ring_start ends at 1.
    if (i == 0) {
      w.newest_step = 0;
      w.ring_start = 2;
    } else {
      w.newest_step = i - 1;
      w.ring_start = 1;
    }
    // Reading the one complex value that ends just before the wanted record leaves the stream at
    // that record's first byte. With newest_step = 0 those are the last bytes of the header, so
    // the value itself is not used.
    reader.seek_read_complex(ipos + static_cast<int64_t>(w.newest_step) * size_step - size_complex);
    if (!reader.ok()) {
      error.swd_error_set(
          R, 1003,
          {"User time beyond what is available from SWD file:", name,
           "The file has less content than expected. Not able to recover!!!",
           "Requested swd-time = " + swd_real(tswd, 5), "Requested user-time = " + swd_real(t, 5)});
      return;
    }
  }
  // advance-window
  const int32_t count = i - w.newest_step + 3;
  for (int32_t k = 0; k < count; ++k) {
    if (w.newest_step == nsteps) {
      // No record is left for the step after the last. ring_start moves on first, so that the
      // column of the dropped step is last in the order row and becomes the target, computed from
      // the three newest steps.
      w.ring_start = w.ring_start % 4 + 1;
      const int32_t* o = w.window_order[w.ring_start - 1];
      w.extrapolate(o[3], o[0], o[1], o[2], false);
      extrapolate_extra(o[3], o[0], o[1], o[2], false);
      w.newest_step = i + 3;
    } else {
      // The new record overwrites the oldest column, which ring_start points to; the next column
      // then becomes the oldest, with 4 followed by 1.
      w.read_step(reader, w.ring_start, amp);
      read_step_extra(reader, w.ring_start);
      if (!reader.ok()) {
        swd_read_failed(*this, reader, R, name);
        return;
      }
      ++w.newest_step;
      w.ring_start = w.ring_start % 4 + 1;
    }
  }
  // refill-before-first
  if (need < 0 && i == 0) {
    // Going back to the first interval has overwritten the extrapolated column, so it is built
    // again from the steps just read.
    w.refill_before_first();
    const int32_t* o = w.window_order[w.ring_start - 1];
    extrapolate_extra(o[0], o[1], o[2], o[3], true);
  }
  // interpolate-window, drop-mean
  w.interpolate_to(x);
  if (!dc_bias) w.drop_mean();
  interpolate_extra(x);
}

SteppedWaveData::~SteppedWaveData() {
  if (unit != 0) swd_close_stream(unit);
}

void SteppedWaveData::close() {
  if (unit != 0) swd_close_stream(unit);
  cid.reset();
  window.release();
  release_shape();
  file = rt::fixed("0", 200);
  unit = 0;
}

void SteppedWaveData::write_convergence_table(std::string_view csv_file, bool short_crested,
                                              float x, float y, float z,
                                              const std::vector<std::array<double, 6>>& rows) {
  const std::string R = routine("convergence");
  const std::string target(csv_file);
  const auto refuse = [&]() {
    error.swd_error_set(R, 1001,
                        {"SWD file: " + trimmed_file(), "Not able create csv file:", target});
  };
  rt::OpenSpec spec;
  spec.file = target;
  spec.status = rt::FileStatus::Replace;
  spec.form = rt::Form::Formatted;
  const int32_t u = input::get_free_unit();
  if (!rt::open_unit(u, spec).ok()) return refuse();
  std::vector<std::string> lines;
  if (short_crested)
    lines.emplace_back("For each jx: accumulated values including all jy is presented");
  lines.push_back("x = " + swd_real(x, 9));
  lines.push_back("y = " + swd_real(y, 9));
  lines.push_back("z = " + swd_real(z, 9));
  // tswd is file time; taking t0 off gives the time as the caller passed it.
  lines.push_back("t = " + swd_real(tswd - t0, 9));
  lines.emplace_back("jx,velx,vely,velz,elev,prs");
  for (const auto& r : rows) {
    std::string l;
    for (size_t i = 0; i < r.size(); ++i) l += (i ? "," : "") + swd_real(r[i], 13);
    lines.push_back(std::move(l));
  }
  bool ok = true;
  // After the first failure the remaining lines are skipped, since ok stops the evaluation.
  for (const std::string& l : lines) ok = ok && rt::write_text_record(u, l).ok();
  const bool closed = rt::close_unit(u, !ok).ok();
  // A failed close counts as a failed write, and the incomplete table is removed before the error
  // is stored.
  if (!ok || !closed) {
    std::error_code ec;
    std::filesystem::remove(target, ec);
    refuse();
  }
}

void SteppedWaveData::strip(float tmin, float tmax_new, std::string_view file_new) {
  const std::string R = routine("strip");
  const std::string name = trimmed_file();
  const std::string target(file_new);
  if (tmin >= tmax_new) {
    error.swd_error_set(R, 1004,
                        {"SWD file: " + name, "tmin should be less than tmax",
                         "tmin = " + swd_real(tmin, 5), "tmax = " + swd_real(tmax_new, 5)});
    return;
  }
  const double tmaxf = get_real("tmax");
  if (static_cast<double>(tmax_new) >= tmaxf) {
    error.swd_error_set(R, 1004,
                        {"SWD file: " + name, "tmax should be less than: " + swd_real(tmaxf, 5),
                         "tmax = " + swd_real(tmax_new, 5)});
    return;
  }
  // A start before the first stored step would copy header bytes as a record.
  if (static_cast<double>(tmin) + t0 < 0.0) {
    error.swd_error_set(R, 1004,
                        {"SWD file: " + name, "tmin corresponds to negative swd time!",
                         "tmin = " + swd_real(tmin, 5)});
    return;
  }
  // The range is widened outwards to whole steps, with i0 counted from zero. With t0 = 0 and dt =
  // 0.5, tmin = 1.2 and tmax_new = 3.1 give i0 = 2 and n_new = 7 - 2 + 1 = 6, which covers the
  // times 1.0 to 3.5.
  const auto i0 = static_cast<int32_t>(std::floor((static_cast<double>(tmin) + t0) / dt));
  const int32_t n_new =
      static_cast<int32_t>(std::ceil((static_cast<double>(tmax_new) + t0) / dt)) - i0 + 1;
  // The object's own file must not be replaced under its open stream.
  std::error_code ec;
  // A target that does not exist yet gives false or an error code, and both let the copy go on.
  if (std::filesystem::equivalent(target, name, ec) && !ec) {
    error.swd_error_set(R, 1001,
                        {"SWD file: " + name, "Not able to open new SWD file for writing.", target,
                         "The new file is the object's own file."});
    return;
  }
  // Written beside the name and renamed into place when complete.
  const std::string partial = target + ".part";
  const SwdStream out = swd_open_stream(partial, "replace", true);
  if (out.iostat != 0) {
    error.swd_error_set(
        R, 1001, {"SWD file: " + name, "Not able to open new SWD file for writing.", target});
    return;
  }
  // update_time reads on from the current position without seeking when the time moves little, so
  // every way out from here has to restore it.
  const int64_t ipos_save = rt::inquire_unit(unit).pos;
  // Drops the partial file, moves the stream back with a read of no bytes and only then stores the
  // error.
  const auto give_up = [&](int32_t code, std::initializer_list<std::string> lines) {
    (void)rt::close_unit(out.unit, true);
    std::filesystem::remove(partial, ec);
    std::vector<std::byte> none;
    (void)rt::read_stream_bytes(unit, none, ipos_save);
    error.swd_error_set(R, code, lines);
  };
  const auto read_failed = [&](const rt::IoStatus& st) {
    give_up(1003, {st.code < 0 ? "End of file when reading data from file:"
                               : "Error when reading data from file:",
                   rt::fixed(file, 200)});
  };
  // The header: its bytes as stored, nstrip and nsteps changed.
  std::vector<std::byte> header(static_cast<size_t>(ipos - 1));
  rt::IoStatus st = rt::read_stream_bytes(unit, header, 1);
  if (!st.ok()) return read_failed(st);
  const size_t nid = cid ? cid->size() : 0;
  // The field is copied out and back with memcpy because its offset need not be aligned for an
  // int32_t. The length of cid shifts both offsets: ten characters give 88 and 92.
  const auto patch = [&](size_t offset, int32_t add_or_set, bool add) {
    int32_t v = 0;
    std::memcpy(&v, header.data() + offset, 4);
    v = add ? v + add_or_set : add_or_set;
    std::memcpy(header.data() + offset, &v, 4);
  };
  // i0 is added to the stored nstrip, so repeated strips accumulate: 5 in the file and i0 = 2 give
  // 7.
  patch(78 + nid, i0, true);
  patch(82 + nid, n_new, false);
  const auto write_failed = [&]() {
    give_up(1001, {"SWD file: " + name, "Not able to write the new SWD file:", target});
  };
  if (!rt::write_stream_bytes(out.unit, header).ok()) return write_failed();
  std::vector<std::byte> camp;
  try {
    camp.resize(static_cast<size_t>(std::max(size_step, 0)));
  } catch (const std::bad_alloc&) {
    return give_up(
        1001, {"SWD file: " + name, "Not able to allocate workspace for camp(:).",
               "Requested size is " + swd_int(size_complex > 0 ? size_step / size_complex : 0)});
  }
  for (int32_t k = 0; k < n_new; ++k) {
    // The step index is widened before the multiplication, so that positions beyond 2 GiB do not
    // overflow.
    st = rt::read_stream_bytes(unit, camp, ipos + static_cast<int64_t>(i0 + k) * size_step);
    if (!st.ok()) return read_failed(st);
    if (!rt::write_stream_bytes(out.unit, camp).ok()) return write_failed();
  }
  // Closing comes before the rename and is checked, because buffered data may fail to reach the
  // disk only then.
  if (!rt::close_unit(out.unit).ok()) {
    std::filesystem::remove(partial, ec);
    std::vector<std::byte> none;
    (void)rt::read_stream_bytes(unit, none, ipos_save);
    error.swd_error_set(R, 1001,
                        {"SWD file: " + name, "Not able to write the new SWD file:", target});
    return;
  }
  std::filesystem::rename(partial, target, ec);
  std::vector<std::byte> none;
  (void)rt::read_stream_bytes(unit, none, ipos_save);
  // ec still holds the result of the rename here; the remove below overwrites it.
  if (ec) {
    std::filesystem::remove(partial, ec);
    error.swd_error_set(
        R, 1001, {"SWD file: " + name, "Not able to open new SWD file for writing.", target});
    return;
  }
  const int64_t now = rt::inquire_unit(unit).pos;
  if (now != ipos_save)
    error.swd_error_set(R, 1003,
                        {"Unexpected position of file pointer.", "ipos = " + swd_int(now),
                         "ipos_save = " + swd_int(ipos_save)});
}

}  // namespace tavik::waves::swd

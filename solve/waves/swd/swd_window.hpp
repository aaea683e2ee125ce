#pragma once
// The time window of the step-based wave fields: four stored steps of the
// amplitude sets h, ht, c, ct held as a ring of four columns, read from the
// file on demand, with one extrapolated step before the first and after
// the last stored step, and their interpolation to the current time.

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "solve/waves/swd/spectral_interpolation.hpp"
#include "solve/waves/swd/swd_file.hpp"

namespace tavik::waves::swd {

class SPECTRAL_WAVE_DATA;

struct SwdWindow {
  int32_t nvals = 0;          // complex values per set and step
  std::vector<int32_t> used;  // the value indices that are extrapolated and interpolated
  bool parallel = true;       // component loops may fork (long lists only)
  int32_t mean_index = 0;     // the mean component (zero wave vector)
  int32_t ring_start = 1;
  int32_t newest_step = 0;
  int32_t window_order[4][4] = {{1, 2, 3, 4}, {2, 3, 4, 1}, {3, 4, 1, 2}, {4, 1, 2, 3}};
  // Sets 0..3: c, ct, h, ht; column col (1..4) of value j at [(col - 1) * nvals + j].
  std::vector<std::complex<float>> win[4];
  std::vector<std::complex<double>> cur[4];
  SPECTRAL_INTERPOLATION interpolation;

  enum Set { C = 0, CT = 1, H = 2, HT = 3 };

  std::complex<float>& at(int set, int32_t col, int32_t j) {
    return win[set][static_cast<size_t>(col - 1) * nvals + j];
  }
  void allocate(int32_t values);
  void release();
  // One step record (h, ht, then c, ct when amp < 3) into column col.
  void read_step(SwdReader& reader, int32_t col, int32_t amp);
  // Column `target` from three columns (before: a, b, c after the target;
  // after: a, b, c before it), for the used values.
  void extrapolate(int32_t target, int32_t a, int32_t b, int32_t c, bool before);
  void interpolate_to(double x);
  void drop_mean();
  void refill_before_first();
};

// The file `name` checked to be an SWD file and opened for reading: its
// unit, or 0 after storing the error naming routine (1002: not an SWD file,
// 1001: not able to open it).
int32_t swd_open_checked(SPECTRAL_WAVE_DATA& self, const std::string& routine,
                         const std::string& name);
// Reads and checks the common header into self (steps read-header up to
// cid..dt); false after storing an error naming routine.
bool swd_read_common_header(SPECTRAL_WAVE_DATA& self, SwdReader& reader, const std::string& routine,
                            const std::string& name);
// Stores 1003 for a read that failed (read error or end of file).
void swd_read_failed(SPECTRAL_WAVE_DATA& self, const SwdReader& reader, const std::string& routine,
                     const std::string& name);
// Header reals must be finite: false (1003 naming the item) otherwise.
// The same, and the value must be above 0 (a spacing, a scale, a step).
bool swd_positive_header_real(SPECTRAL_WAVE_DATA& self, double value, const char* item,
                              const std::string& routine, const std::string& name);
bool swd_finite_header_real(SPECTRAL_WAVE_DATA& self, double value, const char* item,
                            const std::string& routine, const std::string& name);

// Steps guard-time to drop-mean of the time update; `nsteps`, `ipos`,
// `size_step`, `size_complex`, `tmax`, `t0` and the window must be set.
void swd_window_update_time(SPECTRAL_WAVE_DATA& self, SwdWindow& window, float t,
                            const std::string& routine);

}  // namespace tavik::waves::swd

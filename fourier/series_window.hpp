#pragma once
// The analysis window of a solver series and its fit: the series is read
// once, keeping only its last steps, and the window's samples are fitted at
// the dataset's analysis frequencies. The point-quantity and sectional-load
// analyses share it.

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/farray.hpp"

namespace tavik::fourier {

// How the time steps of a series are laid out in its file.
struct SeriesLayout {
  int32_t header_lines = 0;
  int32_t lines = 0;        // reads per step; 0: one record of all channels
  int32_t coordinates = 0;  // values passed over after the time on each line
  int32_t values = 0;       // values kept per line (lines > 0), channels (lines 0)
  int32_t stride = 1;       // every stride-th step of the window is a sample
  int32_t channels() const { return lines > 0 ? lines * values : values; }
};

// The samples of the analysis window.
struct SeriesWindow {
  std::vector<float> t;    // sample times [s]
  rt::FArray<float, 2> x;  // (channels, samples)
  int32_t required = 0;    // time steps R the window spans
  int32_t steps = 0;       // complete time steps of the series (at most the record limit)
  int32_t first_step = 0;  // step of the first sample (first data step 1)
  float dt = 0.0f;         // time step between the first two steps [s]
  float last_time = 0.0f;  // time of the last complete step [s]
};

enum class WindowRead {
  ok,
  unreadable,  // a head line or a record cannot be read, holds a value that is no
               // finite number, or the window starts before the first step
  too_short    // the series has no more than R steps
};

// Reads the series open on unit once (head lines, then steps up to its end
// or the record limit) and keeps the samples of its last window: every
// stride-th of the last R + 1 steps, R the window of the dataset's
// six-degree-of-freedom analysis, or, for a dataset that had none, the one
// of its required record length at the time step of this series.
//   [in] routine: named in the allocation-failure stop
WindowRead read_series_window(int32_t unit, const SeriesLayout& layout, int32_t dataset,
                              const char* routine, SeriesWindow& w);

// Fits every channel of the window at the dataset's analysis frequencies
// (built from this window when the dataset has none yet), leaving the
// coefficients in fourier_arrays.coef_6dof (2 nfit + 1, channels) for the
// caller to take and release; with means_given row 2 nfit + 1 holds
// given_mean(channel) and is imposed. Returns the fit's error code (the
// coefficients are released after a failure).
int32_t fit_series_window(int32_t dataset, const SeriesWindow& w, int32_t stride, bool means_given,
                          const std::function<float(int32_t)>& given_mean);

}  // namespace tavik::fourier

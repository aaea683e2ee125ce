#include "fourier/series_window.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <span>
#include <string>

#include "fourier/fourier_records.hpp"
#include "fourier/harmonic_fit.hpp"
#include "fourier/record_analysis.hpp"
#include "runtime/io_item.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::fourier {

namespace {

enum class StepRead { ok, end, bad };

StepRead status_of(const rt::IoStatus& st, std::span<const rt::InItem> items) {
  if (st.end_of_file()) return StepRead::end;
  // A value that is no finite number is as unreadable as a bad one: no NaN
  // reaches the fit.
  if (!st.ok() || !rt::all_finite(items)) return StepRead::bad;
  return StepRead::ok;
}

// One time step into values (the layout's channels); t the step's time,
// the time of its last line.
StepRead read_step(int32_t unit, const SeriesLayout& L, float& t, float* values,
                   std::vector<float>& passed_over) {
  const rt::InItem time = rt::make_in_item(t);
  if (L.lines == 0) {
    const std::array<rt::InItem, 2> items{
        time, rt::InItem{rt::ItemType::Real32, values, static_cast<size_t>(L.values)}};
    return status_of(rt::read_list_directed(unit, items), items);
  }
  passed_over.resize(static_cast<size_t>(std::max(L.coordinates, 1)));
  for (int32_t j = 0; j < L.lines; ++j) {
    const rt::InItem point_values{rt::ItemType::Real32, values + static_cast<size_t>(j) * L.values,
                                  static_cast<size_t>(L.values)};
    const std::array<rt::InItem, 3> items{time,
                                          L.coordinates > 0
                                              ? rt::InItem{rt::ItemType::Real32, passed_over.data(),
                                                           static_cast<size_t>(L.coordinates)}
                                              : point_values,
                                          point_values};
    const std::span<const rt::InItem> list(items.data(), L.coordinates > 0 ? 3 : 2);
    const StepRead r = status_of(rt::read_list_directed(unit, list), list);
    if (r != StepRead::ok) return r;
  }
  return StepRead::ok;
}

// The last steps of a series, kept as they are read so that the file is
// parsed once: step n sits in slot (n - 1) mod capacity once the capacity
// is known (before, the first steps are appended).
class StepRing {
 public:
  explicit StepRing(int32_t channels) : channels_(static_cast<size_t>(channels)) {}
  void set_capacity(int64_t steps) { capacity_ = static_cast<size_t>(std::max<int64_t>(steps, 1)); }
  bool capacity_known() const { return capacity_ > 0; }
  // Storage of step n (1-based) and of its time.
  float* slot(int64_t n, float*& time) {
    const size_t s = slot_index(n);
    if (s >= times_.size()) {
      times_.resize(s + 1);
      values_.resize((s + 1) * channels_);
    }
    time = &times_[s];
    return values_.data() + s * channels_;
  }
  const float* values(int64_t n) const { return values_.data() + slot_index(n) * channels_; }
  float time(int64_t n) const { return times_[slot_index(n)]; }

 private:
  size_t slot_index(int64_t n) const {
    const auto i = static_cast<size_t>(n - 1);
    return capacity_ > 0 ? i % capacity_ : i;
  }
  size_t channels_;
  size_t capacity_ = 0;
  std::vector<float> times_;
  std::vector<float> values_;
};

[[noreturn]] void stop_no_memory(const char* routine) {
  (void)rt::write_list(print_unit,
                       std::string("ERROR: Insufficient memory for allocation in ") + routine);
  support::error_stop();
}

}  // namespace

WindowRead read_series_window(int32_t unit, const SeriesLayout& L, int32_t dataset,
                              const char* routine, SeriesWindow& w) {
  const FourierDataset& d = fourier_datasets.at(static_cast<size_t>(dataset - 1));
  std::string head;
  for (int32_t i = 0; i < L.header_lines; ++i)
    if (!rt::read_text_record(unit, head).ok()) return WindowRead::unreadable;
  const int32_t stride = std::max(L.stride, 1);
  auto samples_of = [&](int32_t r) { return (r + stride - 1) / stride; };
  StepRing ring(L.channels());
  // One slot more than the window's steps: the step being read (which may
  // be cut off by the end of the file) never overwrites the window's first.
  auto fix_window = [&](int32_t r) {
    w.required = r;
    ring.set_capacity(static_cast<int64_t>(samples_of(r)) * stride + 2);
  };
  // The window of the dataset's own six-degree-of-freedom analysis; a
  // dataset that had none takes the one of this series' time step.
  if (d.nfit > 0 && fourier_scalars.nsteps_required_dataset == dataset)
    fix_window(fourier_scalars.nsteps_required);
  std::vector<float> passed_over;
  int32_t n = 0;
  float t1 = 0.0f;
  try {
    while (n < max_series_records) {
      float* time = nullptr;
      float* values = ring.slot(n + 1, time);
      float t = 0.0f;
      const StepRead r = read_step(unit, L, t, values, passed_over);
      if (r == StepRead::end) break;
      if (r == StepRead::bad) return WindowRead::unreadable;
      *time = t;
      ++n;
      if (n == 1) t1 = t;
      if (n == 2) {
        w.dt = t - t1;
        if (!ring.capacity_known()) fix_window(required_window_steps(d, w.dt));
      }
    }
  } catch (const std::bad_alloc&) {
    stop_no_memory(routine);
  }
  w.steps = n;
  if (n >= 1) w.last_time = ring.time(n);
  if (!ring.capacity_known()) w.required = required_window_steps(d, 0.0f);
  if (w.required >= n) return WindowRead::too_short;
  const int32_t S = samples_of(w.required);
  const int64_t B = static_cast<int64_t>(n) - static_cast<int64_t>(S) * stride;
  if (B < 1) return WindowRead::unreadable;  // the first sample before the first step
  try {
    w.t.resize(static_cast<size_t>(S) + 1);
    w.x.allocate(L.channels(), S + 1);
  } catch (const std::bad_alloc&) {
    stop_no_memory(routine);
  }
  const auto C = static_cast<size_t>(L.channels());
  for (int32_t i = 0; i <= S; ++i) {
    const int64_t step = B + static_cast<int64_t>(i) * stride;
    w.t[static_cast<size_t>(i)] = ring.time(step);
    if (C > 0) std::copy_n(ring.values(step), C, &w.x(1, i + 1));
  }
  w.first_step = static_cast<int32_t>(B);
  return WindowRead::ok;
}

int32_t fit_series_window(int32_t dataset, const SeriesWindow& w, int32_t stride, bool means_given,
                          const std::function<float(int32_t)>& given_mean) {
  FourierDataset& d = fourier_datasets.at(static_cast<size_t>(dataset - 1));
  FourierScalars& s = fourier_scalars;
  const auto C = static_cast<int32_t>(w.x.extent(1));
  const auto n = static_cast<int32_t>(w.t.size());
  if (d.nfit == 0) {
    const float two_pi = 2.0f * s.pi;
    build_analysis_frequencies(d, two_pi / (w.t.back() - w.t.front()),
                               two_pi / (static_cast<float>(std::max(stride, 1)) * w.dt));
  }
  s.nsteps_required = w.required;
  s.nsteps_required_dataset = dataset;
  const int32_t K = 2 * d.nfit + 1;
  rt::FArray<float, 2>& coef = fourier_arrays.coef_6dof;
  try {
    coef.resize_fill(0.0f, K, C);
  } catch (const std::bad_alloc&) {
    stop_no_memory("fourint");
  }
  if (means_given)
    for (int32_t c = 1; c <= C; ++c) coef(K, c) = given_mean(c);
  int32_t fit_error = 0;
  fourint(print_unit, d.nfit, C, d.fit_freqs.data(), w.t.data(), w.x, 1, n, coef, means_given,
          fit_error);
  if (fit_error != 0) coef.deallocate();
  return fit_error;
}

}  // namespace tavik::fourier

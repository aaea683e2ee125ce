/*
 * Groups the remaining runs by speed and heading and finds the wave-frequency range they have in
 * common. sort_data drives everything: it deletes excluded runs, reduces speeds and headings to
 * distinct values, builds speed_groups, discards incomplete speeds and only then lets
 * frequency_interval and even_grid set the analysis frequencies. Headings must already be in
 * radians and the omegas filled, as check_dataset leaves them. The groups refer to runs by their
 * 1-based place in fourier_datasets, so that table must not be reordered or shortened afterwards.
 */
#include "fourier/dataset_sorting.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::fourier {

namespace {

// Lies far above any real heading, so calm-sea runs sort to the end, and above largest_heading, so
// they add no heading after the real ones.
constexpr float calm_sea_heading_key = 100000.0f;
constexpr float largest_heading = 360.0f;

[[noreturn]] void stop_no_valid_dataset() {
  (void)rt::write_list(print_unit, "ERROR: None of datasets is valid, please check input.");
  support::error_stop();
}

// Sorts the keys and moves the first (smallest) value of each group of
// values within the tolerance to the front; returns the number of groups,
// counting only groups whose value is at most `largest` (all when
// largest is infinite).
int32_t distinct_to_front(std::vector<float>& keys, float largest) {
  // The keys must not be empty. Sorted keys 0, 5, 5 become 0, 5, 5 with a return value of 2;
  // entries beyond that count are leftovers and carry no meaning.
  std::sort(keys.begin(), keys.end());
  std::vector<float> firsts{keys[0]};
  for (size_t k = 1; k < keys.size(); ++k)
    if (keys[k] - keys[k - 1] > speed_heading_tolerance && keys[k] <= largest)
      firsts.push_back(keys[k]);
  std::copy(firsts.begin(), firsts.end(), keys.begin());
  return static_cast<int32_t>(firsts.size());
}

// The frequencies spaced evenly from omega_low to omega_high (a running
// single-precision sum, as the interface files have always held them).
void even_grid(rt::FArray<float, 1>& freqs, int32_t n) {
  const FourierScalars& s = fourier_scalars;
  freqs.allocate(n);
  freqs(1) = s.omega_low;
  if (n < 2) return;
  // The early return for n = 1 avoids a division by zero here and leaves omega_low as the only
  // frequency. From 0.4 to 1.0 with n = 4 the step is 0.2; the running sum may miss omega_high by
  // rounding.
  const float step = (s.omega_high - s.omega_low) / static_cast<float>(n - 1);
  for (int32_t i = 2; i <= n; ++i) freqs(i) = freqs(i - 1) + step;
}

const FourierDataset& dataset(int32_t d) {
  return fourier_datasets[static_cast<size_t>(d - 1)];
}

void frequency_interval() {
  FourierScalars& s = fourier_scalars;
  s.omega_low = -std::numeric_limits<float>::max();
  s.omega_high = std::numeric_limits<float>::max();
  for (const SpeedGroup& g : speed_groups) {
    // The starting values are replaced for every heading, because sort_data has already dropped
    // speeds that lack a run for one of them.
    std::vector<float> hmin(static_cast<size_t>(s.nheadings), 1.0e15f);
    std::vector<float> hmax(static_cast<size_t>(s.nheadings), -1.0f);
    for (int32_t k = 0; k < g.nwave; ++k) {
      const FourierDataset& d = dataset(g.wave_runs[static_cast<size_t>(k)]);
      const auto first = d.omegas.begin(), last = d.omegas.begin() + std::max(d.ncomp, 1);
      const float fmin = *std::min_element(first, last), fmax = *std::max_element(first, last);
      for (int32_t h = 1; h <= s.nheadings; ++h) {
        if (!same_heading(fourier_arrays.headings(h), d.wave_headings[0])) continue;
        hmin[static_cast<size_t>(h - 1)] = std::min(hmin[static_cast<size_t>(h - 1)], fmin);
        hmax[static_cast<size_t>(h - 1)] = std::max(hmax[static_cast<size_t>(h - 1)], fmax);
      }
    }
    // The range is an intersection, so the largest of the minima and the smallest of the maxima
    // count. Headings covering 0.3 to 1.2 and 0.4 to 1.0 rad/s leave 0.4 to 1.0.
    s.omega_low = std::max(s.omega_low, *std::max_element(hmin.begin(), hmin.end()));
    s.omega_high = std::min(s.omega_high, *std::min_element(hmax.begin(), hmax.end()));
  }
  const float two_pi = 2.0f * s.pi;
  (void)rt::write_list(print_unit, " ");
  (void)rt::write_list(print_unit, "============ Period interval =========");
  (void)rt::write_list(print_unit, "Shortest period in dataset: ", two_pi / s.omega_high, "s");
  (void)rt::write_list(print_unit, "Longest  period in dataset :", two_pi / s.omega_low, "s");
  (void)rt::write_list(print_unit, " ");
}

}  // namespace

bool same_heading(float a, float b) {
  return std::fabs(a - b) <= speed_heading_tolerance;
}

void sort_data() {
  FourierScalars& s = fourier_scalars;
  // Has to come first, since the run numbers stored in the groups below are places in the
  // shortened table.
  std::erase_if(fourier_datasets,
                [](const FourierDataset& d) { return rt::trim_right(d.run_name) == "0"; });
  s.nsets = static_cast<int32_t>(fourier_datasets.size());
  if (s.nsets == 0) stop_no_valid_dataset();

  std::vector<float> speeds, heading_keys;
  for (const FourierDataset& d : fourier_datasets) {
    speeds.push_back(d.SPEEDX);
    // A calm-sea run carries an artificial 90 degree heading, which must not appear as a heading
    // of the analysis.
    heading_keys.push_back(d.calm_sea ? calm_sea_heading_key : d.wave_headings[0]);
  }
  s.nspeeds = distinct_to_front(speeds, std::numeric_limits<float>::infinity());
  s.nheadings = distinct_to_front(heading_keys, largest_heading);
  // Sized for the worst case of one heading per run; only the first nheadings entries are
  // headings.
  fourier_arrays.headings.allocate(s.nsets);
  for (int32_t k = 1; k <= s.nsets; ++k)
    fourier_arrays.headings(k) = heading_keys[static_cast<size_t>(k - 1)];

  speed_groups.clear();
  for (int32_t sp = 0; sp < s.nspeeds; ++sp) {
    SpeedGroup g;
    g.speed = speeds[static_cast<size_t>(sp)];
    for (int32_t d = 1; d <= s.nsets; ++d) {
      const FourierDataset& run = dataset(d);
      if (std::fabs(run.SPEEDX - g.speed) > speed_heading_tolerance) continue;
      // With several calm-sea runs at one speed, the last one in the table is kept.
      if (run.calm_sea) {
        g.calm_run = d;
      } else {
        g.wave_runs.push_back(d);
        ++g.nwave;
      }
    }
    speed_groups.push_back(std::move(g));
  }

  const float pi = s.pi;
  for (SpeedGroup& g : speed_groups) {
    for (int32_t h = 1; h <= s.nheadings; ++h) {
      const float heading = fourier_arrays.headings(h);
      const bool found = std::any_of(g.wave_runs.begin(), g.wave_runs.end(), [&](int32_t d) {
        return same_heading(dataset(d).wave_headings[0], heading);
      });
      if (found) continue;
      // A zero count marks the group for the removal below, as erasing it inside this loop would
      // invalidate the iteration. A speed with only a calm-sea run ends here too.
      g.nwave = 0;
      (void)rt::write_list(print_unit, "ERROR: Heading ", heading * 180.0f / pi,
                           " missing for speed ", g.speed, "m/s");
      (void)rt::write_list(print_unit, "Skipping this speed");
      break;
    }
  }
  std::erase_if(speed_groups, [](const SpeedGroup& g) { return g.nwave == 0; });
  s.nspeeds = static_cast<int32_t>(speed_groups.size());
  // A run without a speed left to analyse would end in an empty success.
  if (s.nspeeds == 0) stop_no_valid_dataset();

  // Sets omega_low and omega_high, which both grids below start from, and may only see groups with
  // all headings.
  frequency_interval();
  if (s.NFREQS > 0) even_grid(fourier_arrays.outfreqs, s.NFREQS);
  if (s.NFREQS_LOAD > 0) even_grid(fourier_arrays.outfreqs_load, s.NFREQS_LOAD);
}

}  // namespace tavik::fourier

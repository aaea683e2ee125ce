/*
 * Turns the sectional-load series of one run into transfer functions and mean loads. For each
 * direction that has cuts, analyse_global_loads walks the load kinds, builds the file name, checks
 * that the target arrays are large enough, reads the window at the end of the series and passes it
 * to loads, which fits it and stores the results. The coefficients travel through the shared
 * fourier_arrays.coef_6dof, which loads releases once it has read them. A failure on the total
 * loads ends the analysis, whereas a part that cannot be read or fitted lets the next kind go on.
 */
#include "fourier/load_analysis.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "fourier/fourier_records.hpp"
#include "fourier/record_analysis.hpp"
#include "fourier/series_window.hpp"
#include "input/input_files.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::fourier {

namespace {

// Width of the file name in printed messages only; the file is opened under the unpadded name.
constexpr size_t load_name_field = 213;

// The load kinds in the order they are analysed, with their part switch
// (0: the total, always) and the line that ends their analysis.
struct LoadKind {
  const char* suffix;
  int32_t part;  // 1..5: index of ILOUT and of the part arrays; 0: the total
  const char* completed;
};
// The total has to stay first: its failure returns before any part of that direction is tried. A
// null last entry means that no such line is printed for the kind.
constexpr std::array<LoadKind, 6> load_kinds{{
    {"_total.ld", 0, nullptr},
    {"_inertia.ld", 1, "Analysis of inertia loads completed"},
    {"_gravity.ld", 2, "Analysis of gravity loads completed"},
    {"_hstat.ld", 3, "Analysis of hydrostatic loads completed"},
    {"_froudek.ld", 4, nullptr},
    {"_radscat.ld", 5, "Analysis of radiation/diffraction loads completed"},
}};
constexpr std::array<const char*, 3> direction_tags{"_x", "_y", "_z"};

// Holds references, so writing through a copy of this struct changes the arrays in fourier_arrays.
struct LoadArrays {
  rt::FArray<float, 3>& mean;     // (direction, component, cut)
  rt::FArray<complex_f, 4>& rao;  // (direction, component, cut, entry)
};

LoadArrays arrays_of(const LoadKind& k) {
  FourierArrays& f = fourier_arrays;
  if (k.part == 0) return {f.gload_mean, f.gload_res};
  // Parts count from 1 and the arrays from 0: hydrostatic loads, part 3, use element 2.
  const auto p = static_cast<size_t>(k.part - 1);
  return {f.gload_part_mean[p], f.gload_part_res[p]};
}

// The series layouts the solver writes: a line per cut and step (time, cut
// point, six loads) after three head lines, or a record per step (time,
// six loads per cut) after one.
SeriesLayout load_layout(int32_t IFORM, int32_t ncut) {
  // Both forms deliver 6 * ncut load signals per time step. For 4 cuts the first spreads them over
  // 4 lines of 6 values, the second puts all 24 in one record.
  if (IFORM == 0) return {3, ncut, 3, 6, 1};
  return {1, 0, 0, 6 * ncut, 1};
}

void write_mean_line(int32_t d, int32_t k, int32_t c, float mean) {
  const rt::IoStatus st =
      rt::write_fmt(mean_file_unit, "(A4,I2,A11,I3,A13,I2,A13,1P,E12.3)", "Cut:", d,
                    "  Section: ", k, "  Component:", c, "  Mean load: ", mean);
  if (!st.ok()) support::stop_write_failure(print_unit);
}

// The fit of one series of direction d and its results; the error status
// is the fit's.
void loads(int32_t dataset, int32_t d, int32_t ncut, const SeriesWindow& w, LoadArrays a,
           int32_t period_offset, bool means_given, int32_t& error_status) {
  const FourierDataset& ds = fourier_datasets.at(static_cast<size_t>(dataset - 1));
  // Supplies the imposed mean of signal s by undoing the numbering s = 6 (k - 1) + c used below:
  // signal 8 is component 2 of cut 2.
  error_status = fit_series_window(dataset, w, 1, means_given, [&](int32_t s) {
    return a.mean(d, (s - 1) % 6 + 1, (s - 1) / 6 + 1);
  });
  if (error_status != 0) {
    (void)rt::write_list(print_unit, "ERROR: Error analyzing global loads");
    return;
  }
  const rt::FArray<float, 2>& coef = fourier_arrays.coef_6dof;
  const int32_t M = ds.nfit;
  for (int32_t k = 1; k <= ncut; ++k)
    for (int32_t c = 1; c <= 6; ++c) {
      const int32_t s = 6 * (k - 1) + c;
      // coef_offset skips a fitted frequency that lies ahead of the wave components, and the sine
      // rows lie M rows below the cosine rows. The results go to the entries after period_offset,
      // so other datasets' entries are not overwritten as long as the offsets do not overlap.
      for (int32_t m = 1; m <= ds.ncomp; ++m)
        a.rao(d, c, k, period_offset + m) = component_transfer_function(
            ds, m, coef(ds.coef_offset + m, s), coef(ds.coef_offset + M + m, s));
      const float mean = coef(2 * M + 1, s);
      // Adds to the array instead of replacing its value, so whatever it held before the call is
      // part of the result. Imposed means are left alone; adding would count them twice.
      if (!means_given) a.mean(d, c, k) += mean;
      write_mean_line(d, k, c, mean);
    }
  fourier_arrays.coef_6dof.deallocate();
}

// Tests the highest indices that loads will write. With period_offset 5 and 3 components the
// entries are 6 to 8, so the last extent must be at least 8.
bool arrays_hold(const LoadArrays& a, int32_t ncut, const FourierDataset& d,
                 int32_t period_offset) {
  return a.mean.extent(1) >= 3 && a.mean.extent(2) >= 6 && a.mean.extent(3) >= ncut &&
         a.rao.extent(3) >= ncut && a.rao.extent(4) >= period_offset + d.ncomp;
}

}  // namespace

void analyse_global_loads(int32_t dataset, int32_t period_offset, bool means_given,
                          int32_t& error_status) {
  error_status = 0;
  const FourierDataset& ds = fourier_datasets.at(static_cast<size_t>(dataset - 1));
  const std::array<int32_t, 3> ncut{ds.NLOAD1, ds.NLOAD2, ds.NLOAD3};
  // Trailing blanks would otherwise end up inside the name; "run1" gives "run1_x_total.ld" for the
  // first direction.
  const std::string stem(rt::trim_right(ds.FILLD));
  for (int32_t d = 1; d <= 3; ++d) {
    const int32_t n = ncut[static_cast<size_t>(d - 1)];
    if (n <= 0) continue;
    for (const LoadKind& kind : load_kinds) {
      // The total is analysed whatever the switches say; a part needs its ILOUT entry to be
      // exactly 1.
      if (kind.part > 0 && ds.ILOUT[static_cast<size_t>(kind.part - 1)] != 1) continue;
      const std::string name = stem + direction_tags[static_cast<size_t>(d - 1)] + kind.suffix;
      const std::string field = rt::fixed(name, load_name_field);
      // The heading appears for the total and for the inertia part only; the other parts print
      // under the heading before them.
      if (kind.part <= 1) {
        (void)rt::write_list(print_unit);
        (void)rt::write_list(print_unit, "=========================================");
        (void)rt::write_list(print_unit, "Analysis for dataset no. ", dataset);
        (void)rt::write_list(print_unit, "File: " + field);
      }
      const LoadArrays a = arrays_of(kind);
      // Must come before the fit, since loads stores by index without checking again.
      if (!arrays_hold(a, n, ds, period_offset)) {
        (void)rt::write_list(print_unit, "ERROR: The sectional-load arrays do not hold the", n,
                             "cuts of " + name);
        error_status = 1;
        return;
      }
      if (!input::open_existing_for_reading(load_series_unit, name).ok()) {
        (void)rt::write_list(print_unit, "ERROR: " + field + " not found");
        support::exit_program(1);
      }
      SeriesWindow w;
      const WindowRead r =
          read_series_window(load_series_unit, load_layout(ds.IFORM, n), dataset, "loads", w);
      (void)rt::close_unit(load_series_unit);
      // A time step needs two records. The check comes before the length test, so a series that
      // stops well before TMAX is reported as cut short and not merely as too short.
      if (r != WindowRead::unreadable && w.steps >= 2)
        check_series_end(ds, name, w.last_time, w.dt);
      // Ends the whole program with status 1, not just this dataset's load analysis.
      if (r == WindowRead::too_short) {
        (void)rt::write_list(print_unit, "Required number of time-steps is  ", w.required);
        (void)rt::write_list(print_unit, "Actual number of time-steps is  ", w.steps);
        (void)rt::write_list(print_unit, "ERROR: Time record too short.");
        support::exit_program(1);
      }
      if (r == WindowRead::unreadable) {
        // A record that is no load record (or a value that is no number).
        (void)rt::write_list(print_unit, "ERROR: Error reading:" + name);
        error_status = 1;
      } else {
        loads(dataset, d, n, w, a, period_offset, means_given, error_status);
      }
      // Only the total's error returns from here. After a failed part the loop goes on, and the
      // next series that is fitted replaces error_status with its own code.
      if (kind.part == 0) {
        if (error_status != 0) return;
        (void)rt::write_list(print_unit);
        (void)rt::write_list(print_unit, "Analysis of total global loads in direction", d,
                             " completed");
      } else if (kind.completed != nullptr) {
        (void)rt::write_list(print_unit, kind.completed);
      }
    }
  }
}

}  // namespace tavik::fourier

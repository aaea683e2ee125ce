/*
 * Reads a time series of seven signals, cuts the analysis window from its end and fits it at the
 * dataset's frequencies. analysis_6dof makes two passes over the file: count_records finds the
 * step, the record count and the last time, then read_window collects the samples, leaving out
 * those near filter steps. The fit goes to fourier_arrays.coef_6dof, which stays allocated for the
 * caller to read and release. print_incoming_wave then puts the measured phase, and for some runs
 * the amplitude, into the dataset, and component_transfer_function relies on these, so it must be
 * called after the fit.
 */
#include "fourier/record_analysis.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <new>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "fourier/harmonic_fit.hpp"
#include "input/input_files.hpp"
#include "input/numerical_utils.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::fourier {

namespace {

// Limits both the records counted and the window length, which is what makes required_window_steps
// able to signal that no window fits.
constexpr int32_t max_records = max_series_records;
// Six motion components, followed by the signal that print_incoming_wave evaluates as the incoming
// wave.
constexpr int32_t nsignals = 7;

struct Sample {
  float t = 0.0f;
  std::array<float, nsignals> v{};
};

// Reading with no items moves past one record. A count of zero or less reads nothing and succeeds.
bool skip_records(int32_t unit, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (!rt::read_list(unit).ok()) return false;
  return true;
}

// One record of the window; a record holding a NaN or an infinity is as
// unreadable as a short one, so no such value reaches the fit.
bool read_sample(int32_t unit, Sample& s) {
  // The items refer to the fields of s, so all_finite tests the values just read. It runs only
  // after a successful read.
  const std::array<rt::InItem, 8> items{rt::make_in_item(s.t),    rt::make_in_item(s.v[0]),
                                        rt::make_in_item(s.v[1]), rt::make_in_item(s.v[2]),
                                        rt::make_in_item(s.v[3]), rt::make_in_item(s.v[4]),
                                        rt::make_in_item(s.v[5]), rt::make_in_item(s.v[6])};
  return rt::read_list_directed(unit, items).ok() && rt::all_finite(items);
}

// First pass: the step of the first two records, the number of records and
// the time of the last. False at a record that cannot be read before the end
// of the file: the window would otherwise be taken before it, in the middle
// of the run.
bool count_records(int32_t unit, int32_t header_lines, float& dt, int32_t& nrec, float& last) {
  dt = 0.0f;
  nrec = 0;
  // A file that ends within its head lines counts as zero records and not as a reading error, so
  // the caller reports it as too short.
  if (!skip_records(unit, header_lines)) return true;
  float t = 0.0f, first = 0.0f, v[6];
  while (nrec < max_records) {
    const rt::IoStatus st = rt::read_list(unit, t, v[0], v[1], v[2], v[3], v[4], v[5]);
    // Tested before the general status because the end of the file is the normal way out of this
    // loop.
    if (st.end_of_file()) break;
    if (!st.ok()) return false;
    ++nrec;
    last = t;
    if (nrec == 1) first = t;
    // Only the first two records set the step; later spacing is taken to be the same.
    if (nrec == 2) dt = t - first;
  }
  return true;
}

// The window's samples, from record I0 on; false at a record that cannot be
// read. Records are numbered as in the file (first data record 1).
bool read_window(int32_t unit, const FourierDataset& d, int32_t I0, int32_t v, bool filtering,
                 bool by_wadd_filter_alone, std::vector<Sample>& samples) {
  const int32_t nf = fourier_scalars.NFILTER;
  // The test of filtering comes first, so the remainder is never taken with an interval below 3,
  // zero included.
  auto filter_record = [&](int32_t n) { return filtering && n % d.KFILTER == 0; };
  Sample s;
  if (!read_sample(unit, s)) return false;
  if (!filter_record(I0)) {
    samples.push_back(s);
    if (filtering && by_wadd_filter_alone) (void)rt::write_list(print_unit, 1, s.t, s.v[0]);
  }
  for (int32_t g = 1; g <= v; ++g) {
    // Reads nf records and keeps the last one, so the records in between must be readable too.
    for (int32_t k = 1; k <= nf; ++k)
      if (!read_sample(unit, s)) return false;
    const int32_t n = I0 + g * nf;
    // Around a filter step the record is not a sample of the same flow.
    if (!filter_record(n) && !filter_record(n - 1)) samples.push_back(s);
  }
  return true;
}

void print_incoming_wave(int32_t dataset, FourierDataset& d) {
  const float pi = fourier_scalars.pi;
  const rt::FArray<float, 2>& c = fourier_arrays.coef_6dof;
  (void)rt::write_list(print_unit, "-------------------------------------------------------- ");
  (void)rt::write_list(print_unit, "Amplitude and phase of incoming wave for dataset", dataset);
  (void)rt::write_list(print_unit, "           Input          Fourier analysis");
  (void)rt::write_list(print_unit, "Period    Amplitude Phase   Amplitude Phase");
  for (int32_t i = 1; i <= d.ncomp; ++i) {
    const size_t ii = static_cast<size_t>(i - 1);
    // Row of component i in the fit, past the lower neighbour frequency if there is one.
    const int32_t k = d.coef_offset + i;
    const float A = c(k, nsignals), B = c(d.nfit + k, nsignals);
    const input::complex_f z(A, -d.comp_sign[ii] * B);
    // The input phase is printed with its sign reversed, to compare with the angle of z. fmod
    // keeps the sign of its argument: a phase of -7 rad becomes 401 degrees and prints as 41.
    const float input_deg = std::fmod(-d.comp_phase_input[ii] * 180.0f / pi, 360.0f);
    const double re = z.real(), im = z.imag();
    const float amplitude = static_cast<float>(std::sqrt(re * re + im * im));
    const float phase_deg = input::vector_angle_deg(z);
    (void)rt::write_fmt(print_unit, "(F10.5,2(F10.5,I6))", d.comp_period[ii], d.comp_amp[ii],
                        static_cast<int32_t>(std::lround(input_deg)), amplitude,
                        static_cast<int32_t>(std::lround(phase_deg)));
    // The measured phase always replaces the stored one. Transfer functions computed later are
    // thereby referred to the wave found in this series.
    d.comp_phase[ii] = phase_deg * pi / 180.0f;
    // A nonlinear wave run takes the wave it really had; a forced or calm-sea
    // run has none, and its amplitude is what its results are divided by.
    if (d.ILIN > 0 && d.run_kind != 1 && !d.calm_sea) d.comp_amp[ii] = amplitude;
  }
}

[[noreturn]] void stop_no_memory() {
  (void)rt::write_list(print_unit, "ERROR: Insufficient memory for allocation in analysis_6dof");
  support::error_stop();
}

}  // namespace

void check_series_end(const FourierDataset& d, const std::string& name, float last_time, float dt) {
  // One and a half steps of slack accept a series that ends one step early. With TMAX = 100 and dt
  // = 0.5, a last time of 99.5 passes and 99 stops the run. A TMAX that is not positive turns the
  // check off.
  if (!(d.TMAX > 0.0f) || !(d.TMAX - last_time > 1.5f * dt)) return;
  (void)rt::write_list(print_unit, "ERROR: The series " + name + " ends at " +
                                       std::string(rt::trim(rt::list_directed_value(last_time))) +
                                       " s, before the end of its run, TMAX = " +
                                       std::string(rt::trim(rt::list_directed_value(d.TMAX))) +
                                       " s.");
  (void)rt::write_list(print_unit,
                       "       Its last periods would not be the run's last: the series is cut "
                       "short (a run that stopped early?).");
  support::error_stop();
}

int32_t required_window_steps(const FourierDataset& d, float dt) {
  // The added 1 counts the record at the start of the window: 100 s at a step of 0.5 s gives 201.
  const float steps = dt > 0.0f ? d.required_length / dt + 1.0f : 0.0f;
  // The comparison is made in float before the conversion, because converting a value too large
  // for int32_t is undefined. Without a positive step the result is max_records, which no record
  // count exceeds, so the caller's length test fails as intended.
  return dt > 0.0f && steps < static_cast<float>(max_records) ? static_cast<int32_t>(steps)
                                                              : max_records;
}

void build_analysis_frequencies(FourierDataset& d, float omega_min, float omega_max) {
  const std::vector<float>& w = d.comp_omega_e;
  if (d.ncomp == 1) {
    // A single component has no spacing to extend, so the neighbour is set at one and a half times
    // its frequency.
    d.fit_freqs = {w[0], std::min(1.5f * w[0], omega_max)};
  } else {
    const int32_t n = d.ncomp;
    d.fit_freqs.clear();
    if (d.coef_offset == 1) d.fit_freqs.push_back(std::max(2.0f * w[0] - w[1], omega_min));
    d.fit_freqs.insert(d.fit_freqs.end(), w.begin(), w.begin() + n);
    d.fit_freqs.push_back(
        std::min(2.0f * w[static_cast<size_t>(n - 1)] - w[static_cast<size_t>(n - 2)], omega_max));
  }
  d.nfit = static_cast<int32_t>(d.fit_freqs.size());
}

// Forms the complex amplitude of a cos + b sin, divides by the wave amplitude and turns it back by
// the wave phase. For a = 0, b = 2, sign 1, amplitude 1 and phase -pi/2, (0, -2) turned by +90
// degrees gives 2. comp_amp must not be zero.
complex_f component_transfer_function(const FourierDataset& d, int32_t k, float a, float b) {
  const size_t kk = static_cast<size_t>(k - 1);
  const float A = d.comp_amp[kk];
  return complex_f(a / A, -d.comp_sign[kk] * b / A) * std::polar(1.0f, -d.comp_phase[kk]);
}

void analysis_6dof(int32_t dataset, const std::string& file_name, int32_t header_lines,
                   bool means_given, const std::array<float, 6>& means, int32_t& error_flag) {
  FourierDataset& d = fourier_datasets.at(static_cast<size_t>(dataset - 1));
  FourierScalars& s = fourier_scalars;
  const std::string name(rt::trim_right(file_name));
  (void)rt::write_list(print_unit);
  (void)rt::write_list(print_unit, "=========================================");
  (void)rt::write_list(print_unit, "Analysis for dataset no. ", dataset);
  (void)rt::write_list(print_unit, "File: ", name);
  error_flag = 0;
  // The length test keeps name.size() - 5 from wrapping round on a short name.
  const bool wadd_record = name.size() >= 5 && name.compare(name.size() - 5, 5, "_wadd") == 0;

  if (!input::open_existing_for_reading(series_unit, name).ok()) {
    (void)rt::write_list(print_unit, "ERROR: " + name + " not found for dataset ", dataset);
    error_flag = 1;
    return;
  }
  float dt = 0.0f, last = 0.0f;
  int32_t nrec = 0;
  if (!count_records(series_unit, header_lines, dt, nrec, last)) {
    (void)rt::close_unit(series_unit);
    (void)rt::write_list(print_unit, "ERROR: Error reading:" + name + " for dataset ", dataset);
    error_flag = 1;
    return;
  }
  if (nrec >= 2) check_series_end(d, name, last, dt);

  // With fewer than two records (or no time step) no window fits either.
  const int32_t nreq = required_window_steps(d, dt);
  s.nsteps_required = nreq;
  s.nsteps_required_dataset = dataset;
  // The window spans at least nreq steps, which takes one record more than that, so an equal count
  // is already too short.
  if (nreq >= nrec) {
    (void)rt::write_list(print_unit, "Required length of time record is ", d.required_length);
    (void)rt::write_list(print_unit, "Required number of time-steps is  ", nreq);
    (void)rt::write_list(print_unit, "ERROR: Time record too short!");
    (void)rt::close_unit(series_unit);
    support::exit_program(1);
  }
  const int32_t nf = s.NFILTER;
  // Rounds up to whole groups of nf records, so the window is never shorter than required and ends
  // on the last record. For nreq = 201, nf = 2 and 1000 records, v is 101 and I0 is 798, which
  // gives 102 samples before filtering.
  const int32_t v = (nreq + nf - 1) / nf;
  const int32_t I0 = nrec - v * nf;

  const bool wadd_by_steady = d.MSTEADY != 0 && d.IFSBC == 1;
  // Two records are dropped per filter interval, so an interval of 2 or less would leave nothing
  // to fit.
  const bool filtering = wadd_record && d.KFILTER >= 3 && (wadd_by_steady || d.WADD_FILTER);
  if (wadd_record && d.WADD_FILTER && d.KFILTER <= 2) {
    (void)rt::write_list(print_unit,
                         "INFO: wadd_filter will be applied only if the filter interval");
    (void)rt::write_list(print_unit, "      in Tavik analysis is higher than 2.");
  }
  std::vector<Sample> samples;
  try {
    samples.reserve(static_cast<size_t>(v) + 1);
  } catch (const std::bad_alloc&) {
    stop_no_memory();
  }
  // The first pass left the unit at its last read, so the file is read again from the start: past
  // the head lines and the I0 - 1 records before the window. Each step runs only if the one before
  // it succeeded.
  const bool read = rt::rewind_unit(series_unit).ok() &&
                    skip_records(series_unit, header_lines + std::max(I0 - 1, 0)) &&
                    read_window(series_unit, d, I0, v, filtering, !wadd_by_steady, samples);
  (void)rt::close_unit(series_unit);
  if (!read || samples.empty()) {
    (void)rt::write_list(print_unit, "ERROR: Error reading:" + name + " for dataset ", dataset);
    error_flag = 1;
    return;
  }

  const float t_first = samples.front().t, t_last = samples.back().t;
  (void)rt::write_list(print_unit, " Analysis of time series from time ", t_first, "  to  time ",
                       t_last);
  const float two_pi = 2.0f * s.pi;
  // The lowest frequency completes one period between the first and last kept samples; the highest
  // completes one per sampling step of nf records.
  const float omega_min = two_pi / (t_last - t_first);
  const float omega_max = two_pi / (static_cast<float>(nf) * dt);
  (void)rt::write_list(print_unit, "  - Minimum Possible Frequency : ", omega_min);
  (void)rt::write_list(print_unit, "  - Maximum Possible Frequency : ", omega_max);
  for (int32_t i = 1; i <= d.ncomp; ++i) {
    if (d.comp_omega_e[static_cast<size_t>(i - 1)] > omega_max) {
      (void)rt::write_list(print_unit, "WARNING: Please increase the sampling point.");
      (void)rt::write_list(print_unit, "WARNING: Too large timestep to capture maximum frequency");
    }
  }
  // Built only while nfit is zero, so later series of the dataset use the same frequencies, even
  // if their own limits differ.
  if (d.nfit == 0) build_analysis_frequencies(d, omega_min, omega_max);

  const auto n = static_cast<int32_t>(samples.size());
  rt::FArray<float, 2> x;
  std::vector<float> t;
  try {
    // The zero fill matters beyond the coefficients: when means are given, only six are copied in,
    // and the seventh signal is then fitted with a mean of 0.
    fourier_arrays.coef_6dof.resize_fill(0.0f, 2 * d.nfit + 1, nsignals);
    x.allocate(nsignals, n);
    t.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    stop_no_memory();
  }
  if (means_given)
    for (int32_t j = 1; j <= 6; ++j)
      fourier_arrays.coef_6dof(2 * d.nfit + 1, j) = means[static_cast<size_t>(j - 1)];
  for (int32_t i = 1; i <= n; ++i) {
    const Sample& smp = samples[static_cast<size_t>(i - 1)];
    t[static_cast<size_t>(i - 1)] = smp.t;
    // Signal is the first index and x has exactly nsignals rows, the layout that fourint walks
    // through by raw pointer.
    for (int32_t j = 1; j <= nsignals; ++j) x(j, i) = smp.v[static_cast<size_t>(j - 1)];
  }
  int32_t fit_error = 0;
  fourint(print_unit, d.nfit, nsignals, d.fit_freqs.data(), t.data(), x, 1, n,
          fourier_arrays.coef_6dof, means_given, fit_error);
  print_incoming_wave(dataset, d);
  if (fit_error != 0) {
    error_flag = 1;
    return;
  }
  (void)rt::write_list(print_unit, "Completed");
}

}  // namespace tavik::fourier

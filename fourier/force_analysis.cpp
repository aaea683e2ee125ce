/*
 * Turns the harmonic fits of a run's force series into added mass, damping, exciting forces, means
 * and drift forces. The entry point fits the total force first and then branches on the kind of
 * run; forced and free runs may fit a second series. Every fit passes its result through the
 * shared fourier_arrays.coef_6dof, so each branch must read what it needs and release that array
 * before the next fit. Component k of the run lands in column period_offset + k of the result
 * arrays.
 */
#include "fourier/force_analysis.hpp"

#include <array>
#include <complex>
#include <string>

#include "fourier/fourier_records.hpp"
#include "fourier/record_analysis.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::fourier {

namespace {

// The solver writes three head lines before the records of its force series.
constexpr int32_t force_header_lines = 3;

struct Coefficients {
  float a, b;  // cosine and sine coefficient of a component's frequency
};

// Rows hold the cosine coefficients first and the sine coefficients nfit rows further down;
// coef_offset skips the rows ahead of the run's own components. With nfit = 5 and coef_offset = 2,
// component 1 has its cosine in row 3, its sine in row 8 and the mean in row 11.
Coefficients coefficients(const FourierDataset& d, int32_t k, int32_t j) {
  const rt::FArray<float, 2>& c = fourier_arrays.coef_6dof;
  return {c(d.coef_offset + k, j), c(d.nfit + d.coef_offset + k, j)};
}

std::array<float, 6> row_of(const rt::FArray<float, 1>& v) {
  std::array<float, 6> r{};
  for (int32_t j = 1; j <= 6; ++j) r[static_cast<size_t>(j - 1)] = v(j);
  return r;
}

float fitted_mean(const FourierDataset& d, int32_t j) {
  return fourier_arrays.coef_6dof(2 * d.nfit + 1, j);
}

// Reads the means from the last fit, so it must be called before coef_6dof is released. A failed
// write ends the run.
void write_mean_line(const FourierDataset& d, const std::string& label, int32_t j1, int32_t j2,
                     int32_t j3) {
  const rt::IoStatus st = rt::write_fmt(mean_file_unit, "(A,1P,3E12.3)", label, fitted_mean(d, j1),
                                        fitted_mean(d, j2), fitted_mean(d, j3));
  if (!st.ok()) support::stop_write_failure(print_unit);
}

// On true the coefficients are held for the caller, who must release them. On false they are
// already released and error_flag is non-zero, so the caller has only to return.
bool analyse(int32_t dataset, const std::string& file, bool means_given,
             const std::array<float, 6>& means, int32_t& error_flag) {
  analysis_6dof(dataset, file, force_header_lines, means_given, means, error_flag);
  if (error_flag == 0) return true;
  fourier_arrays.coef_6dof.deallocate();
  return false;
}

// Added mass a / (A w^2) and damping s b / (A w) of every component in the
// last fit; a rotational forced motion's amplitude is in degrees.
template <class Store>
void radiation_coefficients(const FourierDataset& d, int32_t period_offset, Store store) {
  // Dividing by an amplitude in degrees gives a result per degree; 180/pi turns it into one per
  // radian. Translations keep the factor 1.
  const float f = d.MODE >= 4 && d.MODE <= 6 ? 180.0f / fourier_scalars.pi : 1.0f;
  for (int32_t k = 1; k <= d.ncomp; ++k) {
    const size_t kk = static_cast<size_t>(k - 1);
    // Both products are divisors below, so amplitude and encounter frequency must be non-zero.
    // Amplitude 0.5 at 2 rad/s gives Aw = 1 and Aw2 = 2.
    const float Aw = d.comp_amp[kk] * d.comp_omega_e[kk];
    const float Aw2 = Aw * d.comp_omega_e[kk];
    for (int32_t i = 1; i <= 6; ++i) {
      const Coefficients c = coefficients(d, k, i);
      store(i, period_offset + k, c.a / Aw2 * f, d.comp_sign[kk] * c.b / Aw * f);
    }
  }
}

// The radiation/scattering series: DETFRC up to its first blank (of the 200
// characters) followed by "_radscat.frc".
std::string radscat_name(const std::string& DETFRC) {
  const std::string field = rt::fixed(DETFRC, 200);
  const size_t blank = field.find(' ');
  return blank == std::string::npos ? field : field.substr(0, blank) + "_radscat.frc";
}

// The total force fills rad_force_a and rad_force_b; the radiation/scattering series, fitted
// second, fills column MODE of added_mass and damping. The first set is stored before its
// coefficients are released for the second fit.
void forced_oscillation(int32_t dataset, const FourierDataset& d, int32_t period_offset,
                        bool means_given, int32_t& error_flag) {
  FourierArrays& f = fourier_arrays;
  const int32_t m = d.MODE;
  if (m < 1 || m > 6) {
    // The matrices hold a column per rigid-body mode only.
    (void)rt::write_list(print_unit, "ERROR: Forced mode", m, "of dataset", dataset,
                         "is no rigid-body mode (1 to 6)");
    f.coef_6dof.deallocate();
    error_flag = 1;
    return;
  }
  radiation_coefficients(d, period_offset, [&](int32_t i, int32_t p, float a, float b) {
    f.rad_force_a(i, p) = a;
    f.rad_force_b(i, p) = b;
  });
  // Assigned, not summed as in add_means, so each forced run replaces the means of the one before.
  if (!means_given)
    for (int32_t i = 1; i <= 6; ++i) f.force_mean(i) = fitted_mean(d, i);
  f.coef_6dof.deallocate();
  // A name of "0" means there is no second series: the total-force values are copied, and both
  // pairs of arrays then agree for this mode.
  if (rt::trim_right(d.DETFRC) == "0") {
    (void)rt::write_list(print_unit, " ");
    (void)rt::write_list(print_unit, "No radscat-file for dataset no. ", dataset);
    (void)rt::write_list(print_unit, "Added mass and damping will be taken from total force");
    for (int32_t k = 1; k <= d.ncomp; ++k)
      for (int32_t i = 1; i <= 6; ++i) {
        f.added_mass(i, period_offset + k, m) = f.rad_force_a(i, period_offset + k);
        f.damping(i, period_offset + k, m) = f.rad_force_b(i, period_offset + k);
      }
    return;
  }
  if (!analyse(dataset, radscat_name(d.DETFRC), means_given, row_of(f.force_mean), error_flag))
    return;
  radiation_coefficients(d, period_offset, [&](int32_t i, int32_t p, float a, float b) {
    f.added_mass(i, p, m) = a;
    f.damping(i, p, m) = b;
  });
  f.coef_6dof.deallocate();
}

// Sums over the runs analysed, so force_mean must start from a defined value. Imposed means are
// left alone.
void add_means(const FourierDataset& d, bool means_given) {
  if (means_given) return;
  for (int32_t j = 1; j <= 6; ++j) fourier_arrays.force_mean(j) += fitted_mean(d, j);
}

void restrained_body(const FourierDataset& d, int32_t period_offset, bool means_given) {
  for (int32_t k = 1; k <= d.ncomp; ++k) {
    for (int32_t j = 1; j <= 6; ++j) {
      const Coefficients c = coefficients(d, k, j);
      fourier_arrays.exc_force(j, period_offset + k) = component_transfer_function(d, k, c.a, c.b);
    }
  }
  add_means(d, means_given);
  write_mean_line(d, "Mean horizontal force: ", 1, 3, 5);
  fourier_arrays.coef_6dof.deallocate();
}

// The means of the total force come first; the added-resistance series is then fitted once per
// wave component, each time with that component's own row of drift_force as the means to impose.
void free_body(int32_t dataset, const FourierDataset& d, int32_t period_offset, bool means_given,
               int32_t& error_flag) {
  FourierArrays& f = fourier_arrays;
  add_means(d, means_given);
  write_mean_line(d, "Mean horizontal force: ", 1, 3, 5);
  f.coef_6dof.deallocate();
  if (fourier_scalars.wadd_switch != 1) return;
  const std::string wadd = std::string(rt::trim_right(d.FILEFRC)) + "_wadd";
  for (int32_t k = 1; k <= d.ncomp; ++k) {
    const int32_t p = period_offset + k;
    std::array<float, 6> given{};
    for (int32_t j = 1; j <= 6; ++j) given[static_cast<size_t>(j - 1)] = f.drift_force(p, j);
    if (!analyse(dataset, wadd, means_given, given, error_flag)) return;
    if (!means_given)
      for (int32_t j = 1; j <= 6; ++j) f.drift_force(p, j) += fitted_mean(d, j);
    write_mean_line(d, "Mean horizontal drift force: ", 1, 2, 6);
    const float A = d.comp_amp[static_cast<size_t>(k - 1)];
    // Drift force grows with the square of the wave amplitude, so it is stored per amplitude
    // squared: a mean of 8 at amplitude 2 becomes 2. The line printed above shows the fitted mean
    // before this scaling.
    for (int32_t j = 1; j <= 6; ++j) f.drift_force(p, j) /= A * A;
    f.coef_6dof.deallocate();
  }
}

}  // namespace

void analyse_rigid_motions(int32_t dataset, int32_t period_offset, bool means_given,
                           int32_t& error_flag) {
  error_flag = 0;
  const FourierDataset& d = fourier_datasets.at(static_cast<size_t>(dataset - 1));
  // A successful fit leaves coef_6dof allocated, and each branch below releases it. Any run kind
  // other than 1 or 2 is treated as a free body.
  if (!analyse(dataset, d.FILEFRC, means_given, row_of(fourier_arrays.force_mean), error_flag))
    return;
  switch (d.run_kind) {
    case 1:
      forced_oscillation(dataset, d, period_offset, means_given, error_flag);
      return;
    case 2:
      restrained_body(d, period_offset, means_given);
      return;
    default:
      free_body(dataset, d, period_offset, means_given, error_flag);
  }
}

}  // namespace tavik::fourier

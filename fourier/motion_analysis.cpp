/*
 * Produces the motion transfer functions and mean motions of a run by putting its displacement,
 * velocity and acceleration series through the same steps. analyse_record has analysis_6dof fit a
 * series, reads the coefficients from the shared fourier_arrays.coef_6dof, stores the results and
 * releases that array. The displacement series has to come first, because the other two fall back
 * on its transfer function at low frequencies.
 */
#include "fourier/motion_analysis.hpp"

#include <array>
#include <complex>
#include <string>

#include "fourier/fourier_records.hpp"
#include "fourier/record_analysis.hpp"
#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::fourier {

namespace {

// The solver writes three head lines before the records of its motion series.
constexpr int32_t motion_header_lines = 3;

// The values index the suffix, label and use tables in analyse_record, so the order must match
// theirs.
enum class Record { displacement, velocity, acceleration };

// The transfer function of component k of signal j in the last fit.
complex_f transfer_function(const FourierDataset& d, int32_t k, int32_t j) {
  const rt::FArray<float, 2>& c = fourier_arrays.coef_6dof;
  return component_transfer_function(d, k, c(d.coef_offset + k, j),
                                     c(d.nfit + d.coef_offset + k, j));
}

// The reported motion from a velocity or acceleration transfer function;
// at low frequencies the displacement record's own.
complex_f motion_from(Record r, complex_f H, float omega, complex_f H_dis) {
  // Velocity is i omega times the motion, so this divides by i omega, which swaps the two parts
  // and negates one. For omega = 2, H = (0, 2) gives (1, 0).
  if (r == Record::velocity) {
    if (static_cast<double>(omega) <= static_cast<double>(0.05f)) return H_dis;
    const double w = omega;
    return {static_cast<float>(H.imag() / w), static_cast<float>(-H.real() / w)};
  }
  // Acceleration is -omega^2 times the motion: H = -4 at omega = 2 gives 1. The limit is on the
  // square, so the fallback reaches up to omega = 0.1, against 0.05 for velocity; both avoid
  // dividing by a very small number.
  const float w2 = omega * omega;
  if (w2 <= 0.01f) return H_dis;
  return -H / w2;
}

bool analyse_record(int32_t dataset, int32_t period_offset, bool means_given, Record r,
                    int32_t& error_flag) {
  FourierDataset& d = fourier_datasets.at(static_cast<size_t>(dataset - 1));
  FourierArrays& f = fourier_arrays;
  static constexpr const char* suffix[] = {"", "_vel", "_acc"};
  static constexpr const char* label[] = {
      "Mean displacements: ", "Mean velocities:    ", "Mean accelerations: "};
  static constexpr const char* use[] = {"DIS", "VEL", "ACC"};
  const auto ri = static_cast<size_t>(r);
  rt::FArray<float, 1>& mean = r == Record::displacement ? f.mean_disp
                               : r == Record::velocity   ? f.mean_vel
                                                         : f.mean_acc;
  rt::FArray<complex_f, 2>& rao = r == Record::displacement ? f.disp_rao
                                  : r == Record::velocity   ? f.vel_rao
                                                            : f.acc_rao;

  std::array<float, 6> given{};
  // Copied in every case, but analysis_6dof uses the values only when means_given is set.
  for (int32_t j = 1; j <= 6; ++j) given[static_cast<size_t>(j - 1)] = mean(j);
  const std::string file = std::string(rt::trim_right(d.FILEMOT)) + suffix[ri];
  analysis_6dof(dataset, file, motion_header_lines, means_given, given, error_flag);
  if (error_flag != 0) {
    f.coef_6dof.deallocate();
    return false;
  }
  // RAO_USE can match one record at most, so motion_rao is written by a single pass.
  const bool reported = fourier_scalars.RAO_USE == use[ri];
  for (int32_t k = 1; k <= d.ncomp; ++k) {
    const int32_t p = period_offset + k;
    const float omega = d.comp_omega_e[static_cast<size_t>(k - 1)];
    for (int32_t j = 1; j <= 6; ++j) {
      const complex_f H = transfer_function(d, k, j);
      rao(j, p) = H;
      if (!reported) continue;
      f.motion_rao(j, p) =
          r == Record::displacement ? H : motion_from(r, H, omega, f.disp_rao(j, p));
    }
  }
  // The mean lies in the row after the nfit cosine and nfit sine rows. It holds the imposed mean
  // when one was given, so the line written below is valid in both cases.
  const int32_t mean_row = 2 * d.nfit + 1;
  // Adds to the stored mean, so the value from before the call counts.
  if (!means_given)
    for (int32_t j = 1; j <= 6; ++j) mean(j) += f.coef_6dof(mean_row, j);
  const rt::IoStatus written =
      rt::write_fmt(mean_file_unit, "(A20,1P,6E12.3)", std::string(label[ri]),
                    f.coef_6dof(mean_row, 1), f.coef_6dof(mean_row, 2), f.coef_6dof(mean_row, 3),
                    f.coef_6dof(mean_row, 4), f.coef_6dof(mean_row, 5), f.coef_6dof(mean_row, 6));
  f.coef_6dof.deallocate();
  if (!written.ok()) support::stop_write_failure(print_unit);
  return true;
}

}  // namespace

void analyse_motion_means(int32_t dataset, int32_t period_offset, bool means_given,
                          int32_t& error_flag) {
  error_flag = 0;
  // Stops at the first record that fails; results of the records before it stay stored.
  for (const Record r : {Record::displacement, Record::velocity, Record::acceleration})
    if (!analyse_record(dataset, period_offset, means_given, r, error_flag)) return;
}

}  // namespace tavik::fourier

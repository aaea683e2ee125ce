/*
 * Opens the two result files and stands in for the analyses and tables behind them. The analyses
 * and the pressure table only pass a message for print_unit to stop_not_provided and assign none
 * of mean, result or status, so a caller must not read results from them. The motion table alone
 * returns without a message.
 */
#include "fourier/unbuilt_analyses.hpp"

#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::fourier {

namespace {

// A failed open is reported under the fixed name open_result_files, which fits because that
// function is the only caller.
void open_or_stop(int32_t unit, const std::string& name) {
  const rt::IoStatus st = support::open_output(unit, name);
  if (!st.ok()) support::stop_output_failure(print_unit, "open_result_files", st);
}

}  // namespace

// run_name comes without an extension, since the suffixes are appended as they are: "heave" gives
// heave.fmout and heave.mean.
void open_result_files(const std::string& run_name) {
  open_or_stop(first_result_unit, run_name + ".fmout");
  open_or_stop(mean_file_unit, run_name + ".mean");
}

void analyse_calm_sea(int32_t, int32_t, int32_t) {
  support::stop_not_provided(print_unit, "The analysis of a calm-sea run (NOMEGA = 0)");
}

void analyse_global_loads(int32_t, int32_t, int32_t, int32_t&) {
  support::stop_not_provided(print_unit,
                             "The analysis of sectional loads (FILLD with NLOAD1 to NLOAD3)");
}

// Only file_name is used, so that the message names the series whose analysis was asked for.
void analysis(int32_t, const std::string& file_name, int32_t, int32_t, int32_t,
              rt::FArray<float, 1>&, rt::FArray<complex_f, 2>&, int32_t, int32_t, int32_t,
              int32_t&) {
  support::stop_not_provided(print_unit, "The analysis of the titled point series " + file_name);
}

void analysis_ld(int32_t, const std::string& file_name, int32_t, int32_t, rt::FArray<float, 1>&,
                 rt::FArray<complex_f, 2>&, int32_t, int32_t, int32_t, int32_t&) {
  support::stop_not_provided(print_unit, "The analysis of the point series " + file_name);
}

void analysis_ld_pressure(int32_t, const std::string& pressure_file, const std::string&, int32_t,
                          int32_t, rt::FArray<float, 1>&, rt::FArray<complex_f, 2>&, int32_t,
                          int32_t, int32_t, int32_t, float, float, int32_t&) {
  support::stop_not_provided(
      print_unit,
      "The pressure analysis without the hydrostatic part (HS_REMOVED) of " + pressure_file);
}

void print_motion_amplitudes(int32_t, int32_t, float, const std::array<int32_t, 6>&, int32_t,
                             int32_t, int32_t, float, float, float, int32_t, int32_t, float) {}

void print_diffraction_pressures(float, float, float) {
  support::stop_not_provided(print_unit,
                             "The table of detailed diffraction pressures (WRITE5PFILE)");
}

}  // namespace tavik::fourier

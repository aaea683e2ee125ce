// The load-case file S<n>.FEM: which load cases the load files hold and how
// the structural analysis runs them (time snapshots or harmonic cases of
// every heading and encounter frequency).

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/io_item.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "stru/load_cards.hpp"
#include "stru/load_files.hpp"
#include "stru/stru_state.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::stru {

namespace {

constexpr int32_t s_file_unit = load_file_unit;
constexpr double two_pi = 6.283185307179586;

// The counts passed to s_card must fit these forms: LOHI takes 9 + 3 = 12 values on its first
// line, the others 1 + 7 = 8. A continuation line spends its first field on the 0, which leaves 7
// for next values.
constexpr const char* lohi_form = "(A4,1X,9F5.0,3G10.4)";
constexpr const char* single_form = "(A4,1X, F5.0,7G10.4)";
constexpr const char* lcom8_form = "(A4,1X, F5.0,4G10.4,F10.1,2G10.4)";
constexpr const char* tilo_step_form = "(A4,1X, F5.0,2G10.4,3F10.3,2G10.4)";
constexpr const char* tilo_list_form = "(A4,1X, F5.0,7F10.4)";
constexpr const char* double_form = "(A4,1X, F5.0,4G10.4,F10.4,2G10.4)";

// One card: the first line of first values, then continuation lines of a
// blank name, the value 0 and next values. False after a failed write.
template <class T>
bool s_card(std::string_view name, const std::vector<T>& values, const char* form, size_t first,
            size_t next) {
  const std::string n4 = rt::fixed(name, 4), blank(4, ' ');
  const std::string_view nv = n4, bv = blank;
  const T zero = 0;
  size_t at = 0;
  bool first_line = true;
  // The first_line test lets an empty vector still give one card with just the name. With counts 8
  // and 7, 13 values make two lines: 8 values, then blank name, 0 and the last 5.
  while (first_line || at < values.size()) {
    std::vector<rt::OutItem> items;
    items.push_back(rt::make_out_item(first_line ? nv : bv));
    const size_t count = std::min(first_line ? first : next, values.size() - at);
    if (!first_line) items.push_back(rt::make_out_item(zero));
    // The item points into values instead of copying it, so the vector must stay unchanged until
    // the write below is done.
    if (count > 0) items.push_back({rt::item_type_of<T>(), values.data() + at, count});
    if (!rt::write_formatted(s_file_unit, form, items).ok()) return false;
    at += count;
    first_line = false;
  }
  return true;
}

}  // namespace

bool WRSCR4(std::string_view name, const std::vector<float>& v) {
  if (rt::trim_right(name) == "LOHI") return s_card(name, v, lohi_form, 12, 12);
  return s_card(name, v, single_form, 8, 7);
}

bool WRSCR8(std::string_view name, const std::vector<double>& v) {
  const std::string_view n = rt::trim_right(name);
  return s_card(name, v,
                n == "LCOM"   ? lcom8_form
                : n == "TILO" ? tilo_step_form
                              : double_form,
                8, 7);
}

// Differs from WRSCR8 in TILO alone, which here is an explicit list of times. Three leading values
// and 12 times are 15 values: 8 on the first line, 7 on the second.
bool WRSCRL(std::string_view name, const std::vector<double>& v) {
  const std::string_view n = rt::trim_right(name);
  return s_card(name, v,
                n == "LCOM"   ? lcom8_form
                : n == "TILO" ? tilo_list_form
                              : double_form,
                8, 7);
}

// On return status is 0, FILNUM's negative code when no file name can be formed, or -2 when the
// open, a card or the close fails. Dropping the file for real load cases also leaves 0.
void WRSFIL(int32_t ISEANA, const std::vector<float>& headings, const std::vector<float>& lengths,
            float U, float h, std::string_view FILPRE, const SolverSea& sea, int32_t& status) {
  const StruInputState& s = stru_input_state;
  std::string name;
  status = 0;
  FILNUM("S", ISEANA, name, status);
  if (status < 0) {
    support::report_output_failure(
        print_unit, "WRSFIL",
        rt::IoStatus::error(rt::IOERR_OS, "ISEANA = " + std::to_string(ISEANA) +
                                              " gives no load-case file name (at most 9999999)."));
    return;
  }
  const std::string file =
      std::string(rt::trim_right(FILPRE)) + std::string(rt::trim_right(name)) + ".FEM";
  const rt::IoStatus ost = support::open_output(s_file_unit, file, rt::Form::Formatted,
                                                rt::Access::Sequential, 0, /*keep_backup=*/true);
  if (!ost.ok()) {
    support::report_output_failure(print_unit, "WRSFIL", ost, file);
    status = -2;
    return;
  }
  bool ok = true;
  const float G = s.GRAV_ACC;
  if (!s.LTIME) {
    for (size_t j = 0; j < headings.size() && ok; ++j) {
      const float jj = static_cast<float>(j + 1);
      const float beta = headings[j];
      std::vector<float> frlo{jj, 0, 1}, lcom{jj, 0, 1};
      for (const float lambda : lengths) {
        // A length of zero has no wave number and would divide by zero below, so it gets no
        // frequency and no load case.
        if (lambda <= 1.0e-5f) continue;
        const double kappa = two_pi / lambda;
        // Finite depth uses the tanh dispersion relation, h <= 0 the deep-water one. With G =
        // 9.81, lambda = 100 and deep water, kappa is 0.0628 and omega 0.785; U = 5 at beta = 0
        // then gives (0.785 + 0.314) / two_pi = 0.175 Hz.
        const double omega =
            h > 0 ? std::sqrt(G * kappa * std::tanh(kappa * h)) : std::sqrt(G * kappa);
        frlo.push_back(static_cast<float>((omega + kappa * U * std::cos(beta)) / two_pi));
      }
      const size_t Nd = frlo.size() - 3;
      // Case numbers run on from heading to heading. j counts from 0, so with Nd = 5 the second
      // heading gets 6 to 10. The 3 taken off above are the leading values of frlo.
      for (size_t k = 1; k <= Nd; ++k) lcom.push_back(static_cast<float>(j * Nd + k));
      // The && chain stops at the first card that fails, and ok then ends the heading loop as
      // well.
      ok = WRSCR4("LOHI", {jj, 0, 7, jj, jj, 0, 0, 0, jj}) &&
           WRSCR4("SEAS", {jj, 0, 1, 6, 1, static_cast<float>(beta * 180.0 / M_PI), 0, 0, h, 0}) &&
           WRSCR4("FRLO", frlo) && WRSCR4("LCOM", lcom);
    }
  } else if (s.NSTEP == 0) {
    std::vector<double> tilo{1, 0, 1};
    for (int32_t t = 1; t <= s.NSNAP; ++t) tilo.push_back(stru_load_input_arrays.SNAP_TIME(t));
    ok = WRSCR4("LOHI", {1, 0, 12, 1, 1, 0, 0, 0, 1}) &&
         WRSCR4("SEAS", {1, 0, 1, 7, 1, sea.MAINHEADING, sea.HS, sea.TZ, sea.SEA_DEPTH, 3, 0}) &&
         WRSCRL("LCOM", {1, 0, 2, 1, 1, static_cast<double>(s.NSNAP)}) && WRSCRL("TILO", tilo);
  } else if (s.NSTEP > 0) {
    ok = WRSCR4("LOHI", {1, 0, s.WRITEQUASISTATICS ? 12.0f : 2.0f, 1, 1, 0, 0, 0, 1}) &&
         WRSCR4("SEAS", {1, 0, 1, 7, 1, sea.MAINHEADING, sea.HS, sea.TZ, sea.SEA_DEPTH, 3, 0}) &&
         WRSCR8("LCOM", {1, 0, 2, 1, 1, static_cast<double>(s.NSTEP + 1)}) &&
         WRSCR8("TILO", {1, 0, 2, s.TSTART, s.DELT, s.TLAST});
  }
  // The cards have been written by now and are thrown away with the file. After a failed card this
  // branch is passed over, so that the close below still reports the failure.
  if (!s.LTIME && s.NON_COMPLEX != 0 && ok) {
    // No load-case file for real load cases: none stays from an earlier run.
    support::drop_output(s_file_unit);
    support::remove_stale_output(file);
    return;
  }
  // The close reports a failed write of the file too, naming it.
  rt::IoStatus done = rt::close_unit(s_file_unit);
  // An error from the close takes precedence because it says more; this general text serves when
  // the close succeeds although a card failed.
  if (done.ok() && !ok) done = rt::IoStatus::error(rt::IOERR_OS, "a card could not be written");
  if (!done.ok()) {
    support::report_output_failure(print_unit, "WRSFIL", done, file);
    status = -2;
  }
}

}  // namespace tavik::stru

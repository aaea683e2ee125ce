/*
 * Decides which solver runs can share one analysis and turns each run's wave components into the
 * frequencies the harmonic fit works with. The functions share the tables fourier_datasets and
 * fourier_scalars, in which runs are numbered from 1. The combination check reads headings in
 * degrees, so it has to come before check_dataset, which converts them to radians in place. The
 * check of the detailed pressures reads speed_groups and headings, so it needs sort_data to have
 * run. Combinations that cannot be analysed end the program, while a single unusable run is only
 * reported through status.
 */
#include "fourier/dataset_checks.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "fourier/dataset_sorting.hpp"
#include "fourier/fourier_records.hpp"
#include "input/numerical_utils.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::fourier {

namespace {

// Serves twice: a component below it counts as having no encounter frequency, and two frequencies
// closer than it count as the same.
constexpr float zero_encounter_tolerance = 1.0e-4f;  // [rad/s]
constexpr float beam_sea_tolerance = 1.0e-6f;        // [deg]
constexpr float spacing_tolerance = 0.001f;          // [rad/s]
constexpr float wave_number_tolerance = 1.0e-5f;
constexpr int32_t max_wave_number_steps = 200;

void stop_with(std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) (void)rt::write_list(print_unit, l);
  support::error_stop();
}

FourierDataset& dataset(int32_t i) {
  return fourier_datasets[static_cast<size_t>(i - 1)];
}

// Removes component j (1-based) of the seven component lists.
void remove_component(FourierDataset& d, int32_t j) {
  // comp_sign is not shifted here, so a removal has to happen before check_dataset fills the
  // signs. The vectors keep their size and only ncomp shrinks: with three components and j = 1,
  // entries 2 and 3 move to places 1 and 2, and place 3 keeps a stale copy.
  for (auto* v : {&d.comp_period, &d.wave_headings, &d.comp_amp, &d.comp_phase, &d.comp_phase_input,
                  &d.omegas, &d.comp_omega_e}) {
    for (int32_t k = j; k < d.ncomp; ++k)
      (*v)[static_cast<size_t>(k - 1)] = (*v)[static_cast<size_t>(k)];
  }
  --d.ncomp;
}

void calm_sea_component(FourierDataset& d) {
  d.calm_sea = true;
  if (fourier_scalars.INFWADD > 0)
    stop_with({" ", "ERROR: A calm sea should not be included for wave added resistance."});
  d.ncomp = 1;
  // With this period omega = 2 pi / T = g / (4 U), so U omega / g is 1/4. At 5 m/s and g = 9.81 it
  // gives T = 12.8 s and omega = 0.49 rad/s. A ship at rest would give a zero period and a
  // division by zero later, hence the fixed 1 s.
  d.comp_period[0] = d.SPEEDX != 0.0f ? 8.0f * fourier_scalars.pi * d.SPEEDX / d.GRAV : 1.0f;
  // Degrees, since check_dataset converts it with the rest right afterwards. In a beam sea the
  // cosine vanishes, so the encounter frequency equals the wave frequency at any speed.
  d.wave_headings[0] = 90.0f;
  d.comp_amp[0] = 1.0f;
  d.comp_phase[0] = 0.0f;
}

// Component n = 2..NW2 of a nonlinear single-wave run: the n-th harmonic.
void expand_harmonics(FourierDataset& d) {
  // The lists must already hold NW2 entries; wave_components sizes them so for a run read with one
  // component, ILIN > 0 and a single dataset. Entry 0 must be final, with its encounter frequency
  // already made positive, because each harmonic is derived from it.
  const int32_t nw2 = fourier_scalars.NW2;
  for (int32_t n = 2; n <= nw2; ++n) {
    const size_t k = static_cast<size_t>(n - 1);
    const float fn = static_cast<float>(n);
    d.comp_omega_e[k] = fn * d.comp_omega_e[0];
    d.omegas[k] = fn * d.omegas[0];
    d.comp_period[k] = d.comp_period[0] / fn;
    // The n-th harmonic scales with the n-th power of the amplitude: 2 gives 4 for n = 2 and 8 for
    // n = 3.
    d.comp_amp[k] = std::pow(d.comp_amp[0], fn);
    d.comp_sign[k] = d.comp_sign[0];
    d.wave_headings[k] = d.wave_headings[0];
    d.comp_phase[k] = d.comp_phase[0];
    d.comp_phase_input[k] = d.comp_phase_input[0];
  }
  d.ncomp = nw2;
}

}  // namespace

void check_dataset_combination() {
  FourierScalars& s = fourier_scalars;
  std::vector<FourierDataset>& table = fourier_datasets;
  s.nmodes = 0;
  // nmodes stays 0 when all runs have MODE 0. Otherwise it is one more than the number of changes
  // between neighbours in table order, so MODE 3, 3, 5 gives 2.
  const auto any_forced =
      std::any_of(table.begin(), table.end(), [](const FourierDataset& d) { return d.MODE != 0; });
  if (any_forced) {
    s.nmodes = 1;
    for (size_t j = 1; j < table.size(); ++j)
      if (table[j].MODE != table[j - 1].MODE) ++s.nmodes;
  }
  // A table with more than one mode may not contain a run of MODE 0; the first one found is listed
  // with its number and heading before the stop.
  if (s.nmodes > 1) {
    for (size_t j = 0; j < table.size(); ++j) {
      if (table[j].MODE != 0) continue;
      const float heading = table[j].wave_headings.empty() ? 0.0f : table[j].wave_headings[0];
      (void)rt::write_list(print_unit, static_cast<int32_t>(j + 1), ": ", heading);
      stop_with({"ERROR: Only forced motion can be combined in one Fourier analysis.",
                 "       Free motion should be in a separate Fourier analysis."});
    }
  }
  const auto has_kind = [&](int32_t kind) {
    return std::any_of(table.begin(), table.end(),
                       [kind](const FourierDataset& d) { return d.run_kind == kind; });
  };
  if (has_kind(1) && has_kind(2))
    stop_with({"ERROR: Added mass/damping and excitation force can not ",
               "       be assembled in one Fourier Analysis."});
  // j advances only when a run is kept, because erasing moves the next run into place j. The
  // reference d is invalid after the erase and must not be used there.
  for (size_t j = 0; j < table.size();) {
    const FourierDataset& d = table[j];
    const float heading = d.wave_headings.empty() ? 0.0f : d.wave_headings[0];
    if (d.run_kind == 1 && std::fabs(heading - 90.0f) >= beam_sea_tolerance) {
      (void)rt::write_list(print_unit, rt::trim_right(d.run_name));
      (void)rt::write_list(
          print_unit,
          "For forced motion:Only analysis with wave heading of 90 deg will be handled.");
      (void)rt::write_list(print_unit, " ");
      table.erase(table.begin() + static_cast<std::ptrdiff_t>(j));
      continue;
    }
    ++j;
  }
  // Later code loops and sizes by nsets, so it has to follow the runs dropped above.
  s.nsets = static_cast<int32_t>(table.size());
  if (s.nsets == 0) stop_with({"ERROR: None of datasets is valid, check input."});
}

// Call it once per run: headings and phases are converted in place, and a second call would scale
// them again. status is only ever raised to 1 here, so the caller must clear it, and a run that
// returns early is left partly converted.
void check_dataset(int32_t i, int32_t& status) {
  const FourierScalars& s = fourier_scalars;
  FourierDataset& d = dataset(i);
  const float pi = s.pi;
  if (d.ncomp == 0)
    calm_sea_component(d);
  else
    d.calm_sea = false;

  if (d.ncomp > 0) {
    for (int32_t j = 1; j <= d.ncomp; ++j) {
      const size_t k = static_cast<size_t>(j - 1);
      // Forced oscillations passed the combination check within a tolerance of 90 degrees; they
      // are set to exactly 90 here.
      const float theta = d.run_kind == 1 ? 90.0f : d.wave_headings[k];
      d.wave_headings[k] = theta * pi / 180.0f;
      d.comp_phase[k] = d.comp_phase[k] * pi / 180.0f;
      // Both values are already in radians, as entry k - 1 was converted in the previous pass.
      // Later code takes wave_headings[0] for the whole run, so one run can have only one heading.
      if (j > 1 && std::fabs(d.wave_headings[k] - d.wave_headings[k - 1]) > 1.0e-4f) {
        (void)rt::write_list(print_unit, "WARNING: Different headings found in dataset", i,
                             ". Dataset will be skipped.");
        status = 1;
        return;
      }
      const float omega = 2.0f * pi / d.comp_period[k];
      d.omegas[k] = omega;
      float wave_number = 0.0f;
      // A negative depth stands for deep water, where k = omega^2 / g: 0.5 rad/s gives 0.0255 1/m.
      // Otherwise WAVNUM iterates for the finite depth, and a run that needs more than 200 steps
      // is flagged, though its components are still completed.
      if (d.depth < 0.0f) {
        wave_number = omega * omega / d.GRAV;
      } else {
        int32_t steps = 0;
        input::WAVNUM(omega, wave_number, d.GRAV, d.depth, wave_number_tolerance, steps);
        if (steps > max_wave_number_steps) status = 1;
      }
      // Heading 0 means waves travelling with the ship. For omega = 0.5, deep water and 5 m/s this
      // gives 0.37 rad/s at heading 0 and 0.63 at 180 degrees.
      d.comp_omega_e[k] = omega - std::cos(d.wave_headings[k]) * d.SPEEDX * wave_number;
      d.comp_phase_input[k] = d.comp_phase[k];
    }
    for (int32_t j = 1; j <= d.ncomp; ++j) {
      // A component met at zero frequency has no period to fit and would make the record length
      // below infinite. The loop must stop after the removal, because the later entries have moved
      // down by one.
      if (std::fabs(d.comp_omega_e[static_cast<size_t>(j - 1)]) < zero_encounter_tolerance) {
        remove_component(d, j);
        break;
      }
    }
    for (int32_t j = 1; j <= d.ncomp; ++j) {
      const size_t k = static_cast<size_t>(j - 1);
      // A fast ship in following waves overtakes them and omega_e turns negative: 15 m/s with
      // omega = 1 in deep water gives -0.53. The fit gets the positive frequency, and comp_sign
      // keeps the direction.
      d.comp_sign[k] = d.comp_omega_e[k] >= 0.0f ? 1.0f : -1.0f;
      d.comp_omega_e[k] = std::fabs(d.comp_omega_e[k]);
    }
    if (d.ncomp > 1 && d.ILIN > 0)
      stop_with(
          {" ", "ERROR: Tavik_fourier only allows a single wave component if nonlinear run."});
  }
  const bool harmonics = d.ncomp == 1 && d.ILIN > 0 && s.nsets == 1;
  if (harmonics) expand_harmonics(d);

  d.nfit = 0;
  if (d.ncomp <= 0) {
    // Nothing is left to analyse when the only component met the ship at
    // zero encounter frequency.
    (void)rt::write_list(print_unit, "WARNING: No wave component left in dataset", i,
                         ". Dataset will be skipped.");
    status = 1;
    return;
  }
  // The record must span NCYC2 periods of the lowest encounter frequency and
  // of the closest spacing of two frequencies that is smaller than it. The
  // spacings are taken in ascending order; frequencies that are not
  // distinct cannot be told apart by any record.
  std::vector<float> sorted(d.comp_omega_e.begin(), d.comp_omega_e.begin() + d.ncomp);
  std::sort(sorted.begin(), sorted.end());
  float m = sorted[0];
  int32_t flag = 0;
  for (size_t j = 0; j + 1 < sorted.size(); ++j) {
    const float spacing = sorted[j + 1] - sorted[j];
    if (spacing < zero_encounter_tolerance) {
      (void)rt::write_list(print_unit, "WARNING: Encounter frequencies of dataset", i,
                           "are not distinct. Dataset will be skipped.");
      status = 1;
      return;
    }
    // A spacing replaces m only when it is clearly smaller, so rounding in evenly spaced
    // frequencies does not count. For 0.5, 1.0, 1.5 m stays 0.5 and flag 0; for 0.5, 0.7, 1.2 m
    // becomes 0.2 and flag 1.
    if (std::fabs(spacing - m) > spacing_tolerance && spacing < m) {
      m = spacing;
      flag = 1;
    }
  }
  // With NCYC2 = 2 and m = 0.2 rad/s the record must last 62.8 s.
  d.required_length = static_cast<float>(s.NCYC2) * 2.0f * pi / m;
  // Harmonics are spaced by their own fundamental, so they never need the offset that a close
  // spacing sets.
  d.coef_offset = harmonics ? 0 : flag;
}

void print_dataset_comparison() {
  const std::string rule(55, '-');
  (void)rt::write_list(print_unit, rule);
  (void)rt::write_list(print_unit, "      Comparison of parameters in the datasets");
  (void)rt::write_list(print_unit, rule);
  (void)rt::write_list(print_unit, " ");
  (void)rt::write_list(print_unit, "Dataset   alength  gravity   density   depth");
  int32_t i = 0;
  for (const FourierDataset& d : fourier_datasets)
    (void)rt::write_fmt(print_unit, "(I7,3F10.2,1PE12.4)", ++i, d.ALENGTH, d.GRAV, d.DENSITY,
                        d.depth);
  (void)rt::write_list(print_unit, " ");
  (void)rt::write_list(print_unit, "Dataset    Reference point           Trim angle");
  i = 0;
  for (const FourierDataset& d : fourier_datasets)
    (void)rt::write_fmt(print_unit, "(I7,3F10.2,F10.5)", ++i, d.XMTN, d.YMTN, d.ZMTN,
                        d.ssg.placement.trim);
  (void)rt::write_list(print_unit, " ");
  (void)rt::write_list(print_unit,
                       "Dataset   wllen      displ       warea        zcb         wght       zcg");
  i = 0;
  // The scale factor 1P stays in force for the fields after it; without 0P the last column would
  // print ten times too large.
  for (const FourierDataset& d : fourier_datasets)
    (void)rt::write_fmt(print_unit, "(I7,F10.2,1P,4E12.4,0P,F8.2)", ++i, d.wllen, d.displ, d.warea,
                        d.zcb, d.wght, d.zcg);
}

void check_same_hull() {
  constexpr float tolerance = 1.0e-3f;
  struct Particular {
    const char* name;
    // A pointer to member lets one loop compare all particulars, so a new one needs only a new
    // table row.
    float FourierDataset::*value;
    bool length;  // compared on the scale of the ship length
  };
  static constexpr Particular particulars[] = {
      {"ship length", &FourierDataset::wllen, true},
      {"beam", &FourierDataset::beam, true},
      {"displacement", &FourierDataset::displ, false},
      {"wetted surface area", &FourierDataset::warea, false},
      {"waterplane area", &FourierDataset::waterplane_area, false},
      {"LCB", &FourierDataset::xcb, true},
      {"TCB", &FourierDataset::ycb, true},
      {"VCB", &FourierDataset::zcb, true},
      {"mass", &FourierDataset::wght, false},
      {"LCG", &FourierDataset::xcg, true},
      {"TCG", &FourierDataset::ycg, true},
      {"VCG", &FourierDataset::zcg, true}};
  if (fourier_datasets.empty()) return;
  const FourierDataset& first = fourier_datasets.front();
  for (size_t i = 1; i < fourier_datasets.size(); ++i) {
    const FourierDataset& d = fourier_datasets[i];
    for (const Particular& p : particulars) {
      const float a = first.*p.value, b = d.*p.value;
      // Centre coordinates can lie near zero, where a relative comparison would reject mere
      // rounding, so lengths are measured against the ship length: 200 m allows 0.2 m. Other
      // values use the larger of the pair, and two zeros pass because the test includes equality.
      const float scale = p.length ? std::max(std::fabs(first.wllen), std::fabs(d.wllen))
                                   : std::max(std::fabs(a), std::fabs(b));
      if (std::fabs(a - b) <= tolerance * scale) continue;
      (void)rt::write_list(print_unit, "ERROR: Datasets 1 and " + std::to_string(i + 1) +
                                           " are runs of different hulls: " + p.name + " " +
                                           std::string(rt::trim(rt::list_directed_value(a))) +
                                           " and " +
                                           std::string(rt::trim(rt::list_directed_value(b))) + ".");
      (void)rt::write_list(
          print_unit, "       " + std::string(rt::trim_right(first.run_name)) + " (SHIPPAR = '" +
                          std::string(rt::trim_right(first.SHIPPAR)) + "') and " +
                          std::string(rt::trim_right(d.run_name)) + " (SHIPPAR = '" +
                          std::string(rt::trim_right(d.SHIPPAR)) +
                          "'): one analysis takes the runs of one hull.");
      support::error_stop();
    }
  }
}

void check_fixed_body_details() {
  FourierScalars& s = fourier_scalars;
  if (s.nspeeds > 1)
    stop_with({" ERROR: For fixed modes, only one speed is allowed if detailed ",
               "        pressure components are to be output"});
  const FourierDataset& first = fourier_datasets[0];
  for (const SpeedGroup& g : speed_groups) {
    for (int32_t h = 1; h <= s.nheadings; ++h) {
      // s1 adds up all components of the runs at this heading, while s2 counts a run with ILIN 3
      // as one whatever its ncomp. Two linear runs of 3 and 4 components give 7.
      int32_t s1 = 0, s2 = 0;
      for (int32_t k = 1; k <= g.nwave; ++k) {
        const FourierDataset& d = dataset(g.wave_runs[static_cast<size_t>(k - 1)]);
        if (!same_heading(d.wave_headings[0], fourier_arrays.headings(h))) continue;
        s1 += d.ncomp;
        s2 += d.ILIN == 3 ? 1 : d.ncomp;
      }
      // The first heading sets the count that the other headings are compared with. Only one speed
      // group can be present here, so it is set once.
      if (h == 1) {
        s.ndetail_freqs = first.ILIN == 0 ? s1 : s2;
      } else if ((first.ILIN == 0 && s1 != s.ndetail_freqs) ||
                 (first.ILIN == 1 && s2 != s.ndetail_freqs)) {
        stop_with({" ERROR: For fixed modes and detailed pressure component needed, the number of",
                   "        wave components per heading should be the same"});
      }
    }
  }
  fourier_arrays.detail_freqs.allocate(std::max(s.ndetail_freqs, 0));
  // npanels and nheadings must be final before this, since they fix the size of the collection.
  fourier_arrays.detail_pressures.allocate(s.npanels, s.nheadings, std::max(s.ndetail_freqs, 0));
}

}  // namespace tavik::fourier

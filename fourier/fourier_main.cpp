/*
 * Drives a complete analysis, from the parameters and run list to closed result files. The runs
 * are read, checked and sorted before any output is opened; the work then goes speed by speed and
 * heading by heading. For each heading the matching runs are selected, and their wave components
 * are laid end to end as numbered entries that the tables and cards share. Settings, arrays and
 * run records are global state, so the order of the calls matters. A frequency count of zero is
 * settled by the first heading that supplies entries, and its interface file is opened only then.
 */
#include "fourier/fourier_main.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "fourier/amplitude_tables.hpp"
#include "fourier/analysis_arrays.hpp"
#include "fourier/analysis_driver.hpp"
#include "fourier/calm_sea.hpp"
#include "fourier/common_data.hpp"
#include "fourier/dataset_checks.hpp"
#include "fourier/dataset_sorting.hpp"
#include "fourier/datasets.hpp"
#include "fourier/fourier_parameters.hpp"
#include "fourier/fourier_records.hpp"
#include "fourier/result_cards.hpp"
#include "fourier/result_files.hpp"
#include "fourier/result_tables.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "support/run/banner.hpp"
#include "support/run/command_line.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/run/named_values.hpp"
#include "support/run/run_startup.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::fourier {

namespace {

// A file name of "0" stands for no file; trailing blanks are ignored. A blank name therefore
// counts as given.
bool given(std::string_view name) {
  return rt::trim_right(name) != "0";
}

// Run numbers start at 1 and the records at 0. The number is not range-checked, so the zeros that
// fill the unused part of current_sets must not reach this function.
FourierDataset& dataset(int32_t d) {
  return fourier_datasets[static_cast<size_t>(d - 1)];
}

// One run of one linear wave component: a single frequency whatever the
// parameters asked for.
void single_regular_wave() {
  FourierScalars& s = fourier_scalars;
  // The count of runs is tested first, so the record is read only if it exists. The 1 also
  // replaces a negative load count, which would otherwise switch the pressure output off.
  if (s.nsets == 1 && fourier_datasets[0].ncomp == 1 && fourier_datasets[0].ILIN == 0) {
    s.NFREQS = 1;
    s.NFREQS_LOAD = 1;
  }
}

// Each run's own check; a run it rejects is excluded from what follows.
void check_every_dataset() {
  (void)rt::write_list(print_unit, "INFO: Environment check for analysis set");
  for (int32_t i = 1; i <= fourier_scalars.nsets; ++i) {
    FourierDataset& d = dataset(i);
    (void)rt::write_list(print_unit, i, ": ", rt::trim_right(d.run_name));
    int32_t status = 0;
    check_dataset(i, status);
    // The record stays in place and only its name becomes "0", so the numbers of the other runs do
    // not shift. Only status 1 rejects a run.
    if (status == 1) d.run_name = rt::fixed("0", 200);
  }
}

void no_geometry_for_pressures() {
  // With no panels and no pressure file name, the later tests on npanels skip the load output
  // while the rest of the analysis goes on.
  fourier_scalars.npanels = 0;
  fourier_datasets[0].FILEPR = rt::fixed("0", 200);
  (void)rt::write_list(print_unit, "WARNING: No geometry file found for dataset 1");
  (void)rt::write_list(print_unit, "Pressure data will not be handled");
}

// The result and interface files, and the panel count of the load transfer.
void open_result_and_interface_files(InterfaceFiles& files, const std::string& run_name,
                                     const std::string& load_stem) {
  FourierScalars& s = fourier_scalars;
  FourierDataset& first = fourier_datasets[0];
  // A positive count lets the file be opened now. Zero leaves it to analyse_heading, and a
  // negative count opens no such file.
  if (s.NFREQS > 0) grfinit(files, run_name);
  s.npanels = 0;
  // A negative load count turns pressures and loads off. The names are cleared before FILEPR is
  // tested below, so that block is skipped as well.
  if (s.NFREQS_LOAD < 0) {
    first.FILEPR = rt::fixed("0", 200);
    first.FILEPF = rt::fixed("0", 200);
    s.common_nptforce = 0;
    s.common_ndllforce = 0;
  }
  if (given(first.FILEPR)) {
    if (s.NFREQS_LOAD > 0) {
      // The load interface file was asked for (NFREQS_LOAD > 0): without the
      // panel geometry it cannot be written, and the run must not read as
      // complete.
      int32_t status = 0;
      grfinit_load(files, load_stem, status);
      if (status < 0) {
        (void)rt::write_list(print_unit, "ERROR: The load interface file " + load_stem +
                                             "G1.QIF needs the panel geometry " +
                                             std::string(rt::trim_right(first.FILEPR)) +
                                             "_geo of dataset 1 (FILEPR).");
        support::error_stop();
      }
    } else if (s.NFREQS_LOAD == 0) {
      // The load frequencies are not known yet, so only the panel count is read here. Missing
      // geometry costs just the pressure output in this case, whereas an explicit request above
      // stops the run.
      if (!read_panel_count(s.npanels)) no_geometry_for_pressures();
    }
  }
  open_result_files(run_name);
}

// The frequency list of an interface file from the first heading analysed:
// the entries of a linear first run, else one frequency per selected run
// (its first frequency), and past the selected runs the entries in order.
void first_heading_frequencies(rt::FArray<float, 1>& freqs, int32_t count, int32_t nselected,
                               int32_t nentries) {
  const FourierArrays& a = fourier_arrays;
  freqs.allocate(count);
  const bool linear = fourier_datasets[0].ILIN == 0;
  // Bounded by both counts; elements past the last entry are not set here. For two nonlinear runs
  // of three components each and a count of 2, the list holds the first frequency of each run, not
  // the first two of the six entries.
  for (int32_t i = 1; i <= count && i <= nentries; ++i) {
    if (linear || i > nselected) {
      freqs(i) = a.entry_omega(i);
      continue;
    }
    const FourierDataset& d = dataset(a.current_sets(i));
    for (int32_t j = 1; j <= nentries; ++j) {
      // Exact comparison works because the entries were copied from these same omegas in
      // analyse_heading.
      if (a.entry_omega(j) == d.omegas[0]) {
        freqs(i) = a.entry_omega(j);
        break;
      }
    }
  }
}

// Per heading: the runs selected and the counts of their entries.
struct HeadingSelection {
  int32_t nselected = 0;
  int32_t nentries = 0;
  // A run with ILIN 3 counts as one result frequency however many components it has: one such run
  // of 20 components and a single-component run give 21 entries but 2 result frequencies.
  int32_t nresfreq = 0;
  std::array<int32_t, 6> mode_start{};
};

// Picks the speed's wave runs whose first wave heading matches, in the order of wave_runs.
// mode_start is left at zero for the caller to fill. No match gives zero counts.
HeadingSelection select_datasets(const SpeedGroup& g, int32_t iheading) {
  FourierArrays& a = fourier_arrays;
  HeadingSelection h;
  // Cleared so that no run number of the previous heading remains behind the new selection.
  a.current_sets.fill(0);
  for (int32_t k = 0; k < g.nwave; ++k) {
    const int32_t d = g.wave_runs[static_cast<size_t>(k)];
    const FourierDataset& run = dataset(d);
    if (!same_heading(a.headings(iheading), run.wave_headings[0])) continue;
    a.current_sets(++h.nselected) = d;
    h.nentries += run.ncomp;
    h.nresfreq += run.ILIN == 3 ? 1 : run.ncomp;
  }
  return h;
}

// One element per wave component of the heading. The mode list is needed only when pressures are
// handled and the first run is a forced oscillation, so users of entry_mode must test that it is
// allocated.
void allocate_entries(int32_t nentries) {
  FourierArrays& a = fourier_arrays;
  const FourierScalars& s = fourier_scalars;
  a.entry_omega.allocate(nentries);
  a.entry_period.allocate(nentries);
  a.entry_column.allocate(nentries);
  if ((s.npanels > 0 || s.common_npress > 0) && fourier_datasets[0].run_kind == 1)
    a.entry_mode.allocate(nentries);
}

void release_entries() {
  FourierArrays& a = fourier_arrays;
  for (auto* e : {&a.entry_omega, &a.entry_period}) e->deallocate();
  a.entry_column.deallocate();
  if (a.entry_mode.allocated()) a.entry_mode.deallocate();
}

// The diffraction pressures of a restrained run's heading, kept for the
// speed's table: only what both the collection and the heading's entries
// hold.
void collect_diffraction_pressures(int32_t iheading, int32_t nentries) {
  FourierArrays& a = fourier_arrays;
  const FourierScalars& s = fourier_scalars;
  if (!a.detail_freqs.allocated() || !a.panel_res.allocated()) return;
  // The smallest count protects all the arrays: 10 load frequencies, 8 detail frequencies and 6
  // entries give 6. The frequencies are overwritten by each heading, while the pressures keep a
  // column per heading.
  const int32_t n = std::min({s.NFREQS_LOAD, s.ndetail_freqs, nentries});
  for (int32_t i = 1; i <= n; ++i) {
    a.detail_freqs(i) = a.entry_omega(i);
    for (int32_t p = 1; p <= s.npanels; ++p)
      a.detail_pressures(p, iheading, i) = a.panel_res(p, a.entry_column(i));
  }
}

// Carried from heading to heading within one speed and started afresh for the next.
struct SpeedState {
  int32_t result_cards = 0;
  int32_t load_cards = 0;
  int32_t calm_flag = 0;
  int32_t last_kind = 0;  // run kind of the run analysed last
};

// Handles one heading from selection to release. The entry and analysis arrays are sized for this
// heading alone, so both are released at the end, before the next heading allocates them again.
void analyse_heading(InterfaceFiles& files, int32_t ispeed, int32_t iheading, SpeedState& st,
                     const std::string& run_name, const std::string& load_stem) {
  FourierScalars& s = fourier_scalars;
  FourierArrays& a = fourier_arrays;
  SpeedGroup& g = speed_groups[static_cast<size_t>(ispeed - 1)];
  HeadingSelection h = select_datasets(g, iheading);
  allocate_entries(h.nentries);
  // Still receives the calm_flag of the previous heading: 0 at the first heading of a speed, and
  // -1 at later ones if the speed has a calm-sea run.
  allocate_analysis_arrays(ispeed, iheading, h.nentries, st.calm_flag);

  int32_t entry_offset = 0;
  // The calm-sea run's means, found without means to impose.
  if (g.calm_run > 0 && iheading == 1) analyse_calm_sea(g.calm_run, entry_offset, false);
  if (g.calm_run <= 0) {
    (void)rt::write_list(print_unit, " ");
    (void)rt::write_list(print_unit, "No calm sea run for speed ", g.speed);
    (void)rt::write_list(print_unit, "Attempting to compute mean values from wave runs ");
  }
  // -1 tells the calls below that calm-sea means exist, 0 that means must come from the wave runs.
  st.calm_flag = g.calm_run > 0 ? -1 : 0;

  // Takes only the filled front part of current_sets; the zeros behind it are not run numbers.
  std::vector<int32_t> selected(a.current_sets.begin(), a.current_sets.begin() + h.nselected);
  h.mode_start = forced_mode_starts(selected);
  for (int32_t i = 1; i <= h.nselected; ++i) {
    const int32_t current_set = a.current_sets(i);
    // entry_offset is the number of entries taken by the runs before this one. Runs of 3 and 2
    // components use entries 1 to 3 and 4 to 5.
    analyse_dataset(ispeed, current_set, entry_offset, st.calm_flag);
    const FourierDataset& d = dataset(current_set);
    const int32_t n = d.ncomp;
    for (int32_t j = 1; j <= n; ++j) {
      a.entry_column(entry_offset + j) = entry_offset + j;
      a.entry_omega(entry_offset + j) = d.omegas[static_cast<size_t>(j - 1)];
      a.entry_period(entry_offset + j) = d.comp_period[static_cast<size_t>(j - 1)];
    }
    // Indexed by the column an entry's results are stored in, not by the entry itself.
    if ((s.npanels > 0 || s.common_npress > 0) && d.run_kind == 1 && a.entry_mode.allocated())
      for (int32_t j = 1; j <= n; ++j) a.entry_mode(a.entry_column(entry_offset + j)) = d.MODE;
    print_motion_amplitudes(fmout_unit, g.speed, a.headings(iheading), n, entry_offset, d.XMTN,
                            d.YMTN, d.ZMTN, d.run_kind, d.MODE, d.GRAV);
    // Advanced only after the amplitudes are printed, since printing needs the start of this run's
    // entries.
    entry_offset += n;
    st.last_kind = d.run_kind;
  }
  print_result_tables(h.nentries, ispeed, a.headings(iheading), h.nselected, st.calm_flag,
                      h.mode_start);

  const FourierDataset& first = fourier_datasets[0];
  // Zero asks for the count to be taken from the runs. Once it is non-zero, later headings and
  // speeds keep this list. The frequencies are filled in before the file is initialised, and the
  // cards can be written only after that.
  if (s.NFREQS == 0) {
    s.NFREQS = first.ILIN == 0 ? h.nentries : h.nresfreq;
    first_heading_frequencies(a.outfreqs, s.NFREQS, h.nselected, h.nentries);
    grfinit(files, run_name);
  }
  write_result_cards(files, ispeed, st.result_cards, h.nentries, first.run_kind, h.mode_start);
  // The same late choice for the load file, made only when there are panels.
  if (s.NFREQS_LOAD == 0 && s.npanels > 0) {
    s.NFREQS_LOAD = first.ILIN == 0 ? h.nentries : h.nresfreq;
    first_heading_frequencies(a.outfreqs_load, s.NFREQS_LOAD, h.nselected, h.nentries);
    int32_t status = 0;
    grfinit_load(files, load_stem, status);
  }
  if (s.npanels > 0) {
    write_load_cards(files, ispeed, st.load_cards, h.nentries, first.run_kind);
    // Only restrained runs have diffraction pressures to keep. They must be copied before the
    // analysis arrays are released below.
    if (st.last_kind == 2 && s.WRITE5PFILE) collect_diffraction_pressures(iheading, h.nentries);
  }
  release_analysis_arrays(ispeed, iheading);
  release_entries();
}

void analyse_speeds(InterfaceFiles& files, const std::string& run_name,
                    const std::string& load_stem) {
  FourierScalars& s = fourier_scalars;
  FourierArrays& a = fourier_arrays;
  for (int32_t ispeed = 1; ispeed <= s.nspeeds; ++ispeed) {
    SpeedState st;
    for (int32_t iheading = 1; iheading <= s.nheadings; ++iheading)
      analyse_heading(files, ispeed, iheading, st, run_name, load_stem);
    if (s.npanels > 0) {
      const FourierDataset& first = fourier_datasets[0];
      // The collected pressures cover all headings of one speed, so they are printed after the
      // heading loop and before the arrays are released for the next speed.
      if (st.last_kind == 2 && s.WRITE5PFILE)
        print_diffraction_pressures(first.DENSITY, first.GRAV);
      if (a.detail_freqs.allocated()) a.detail_freqs.deallocate();
      if (a.detail_pressures.allocated()) a.detail_pressures.deallocate();
    }
  }
}

}  // namespace

// Gives, for each forced mode, how many entries precede its first run. Runs of modes 3, 3 and 5
// with 4, 4 and 2 components give 0 for mode 3 and 8 for mode 5. A mode without a run also gives
// 0.
std::array<int32_t, 6> forced_mode_starts(const std::vector<int32_t>& selected_runs) {
  std::array<int32_t, 6> start{};
  std::array<bool, 6> seen{};
  int32_t offset = 0;
  for (const int32_t run : selected_runs) {
    const FourierDataset& d = dataset(run);
    // The seen flag is needed because 0 is a valid start as well as the initial value; without it
    // a repeated mode could overwrite its first start.
    if (d.run_kind == 1 && d.MODE >= 1 && d.MODE <= 6 && !seen[static_cast<size_t>(d.MODE - 1)]) {
      seen[static_cast<size_t>(d.MODE - 1)] = true;
      start[static_cast<size_t>(d.MODE - 1)] = offset;
    }
    // Advances for every run, whatever its kind, to stay in step with entry_offset in
    // analyse_heading.
    offset += d.ncomp;
  }
  return start;
}

// Fits each text to a fixed width. The date comes from __DATE__, so it is the day this source was
// compiled.
FourierIdentity fourier_ident() {
  return {rt::fixed("TAVIK_FOURIER", 13),
          rt::fixed("Transform from time domain to frequency domain", 100),
          rt::fixed(support::get_version_text(), 10),
          std::string(10, ' '),
          std::string(100, ' '),
          rt::fixed(support::build_date_text(__DATE__), 11)};
}

void fourier_main() {
  // Resets settings and arrays, so nothing from an earlier call carries over.
  fourier_scalars = {};
  fourier_arrays = {};
  const FourierIdentity id = fourier_ident();
  int32_t in = input_unit, out = print_unit;
  support::UNITPR(1, in, out);
  const std::string run_name = support::listed_run_name("fourier", print_unit);

  std::string listing = run_name + ".LIS";
  support::NAMSTR("PUT", "OUTNAME", listing);
  int32_t status = 0;
  support::PRGINI({rt::trim_right(id.name), rt::trim_right(id.title), id.version, id.text1,
                   id.text2, id.date, "SHORT"},
                  status);
  // The echo of every run's input; a run that cannot write it loses only
  // the echo, as the solver-input reader reports its own failures.
  int32_t ierr = 0;
  support::OPNFIL(echo_unit, "", run_name, ".log_inp", "NEW", "FORMATTED", ierr);

  read_fourier_parameters(input_unit, print_unit, run_name);
  const std::string load_stem = run_name + "_load";

  read_datasets(status);
  // Needs the run records just read, and must come before the output files are opened, because
  // that step acts on the frequency counts.
  single_regular_wave();
  check_dataset_combination();
  check_every_dataset();
  // Sorting follows the checks, so rejected runs already bear the name "0" here.
  sort_data();
  print_dataset_comparison();
  check_same_hull();
  prepare_common_data();

  InterfaceFiles interface_files;
  open_result_and_interface_files(interface_files, run_name, load_stem);
  // Sized for all runs, since one heading may select every one of them.
  fourier_arrays.current_sets.allocate(fourier_scalars.nsets);
  // Must follow the opening of the files, which is where the panel count is set.
  if (fourier_scalars.npanels > 0 && fourier_scalars.WRITE5PFILE &&
      fourier_datasets[0].run_kind == 2)
    check_fixed_body_details();

  analyse_speeds(interface_files, run_name, load_stem);

  close_interface_files(interface_files);
  close_result_files();
  support::write_finished_success(print_unit);
  support::PRGEND(rt::trim_right(id.name));
}

}  // namespace tavik::fourier

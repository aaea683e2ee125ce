/*
 * Runs the whole snapshot job: it reads the run description, opens the interface file and the
 * series, then for each snapshot time picks the records and writes the cards. snapshot_worker
 * clears the shared run record, lets run_steps do the work, and hands its code to common_end,
 * which closes the units on success and failure alike. Steps report failure by a negative code,
 * and run_steps returns at the first one. The steps depend on each other through
 * snapshot_run_data, so their order must be kept.
 */
#include "snapshots/snapshot_worker.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "input/input_checks.hpp"
#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "snapshots/hs_output.hpp"
#include "snapshots/run_description.hpp"
#include "snapshots/snapshot_qif.hpp"
#include "snapshots/snapshot_run_data.hpp"
#include "snapshots/snapshot_series.hpp"
#include "support/results/record_writers.hpp"
#include "support/results/result_files.hpp"
#include "support/run/file_open.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::snapshots {

namespace {

// The exchange sort compares every pair, about 50 million comparisons just below this limit; from
// the limit on, the times keep the order given.
constexpr int32_t max_sorted_times = 10'000;

void line(int32_t unit, std::string_view text) {
  (void)rt::write_list(unit, text);
}

// Decides which series take part; later steps look only at these switches. Pressures need both a
// file name and a run that is not restricted to Morison loads.
void set_series_switches(int32_t print) {
  SnapshotRunData& d = snapshot_run_data;
  d.motion_on = input::given(d.inp.FILEMOT);
  d.point_force_on = input::given(d.inp.FILEPF);
  d.aux_force_on = input::given(d.aux_force_series);
  d.dll_force_on = input::given(d.dll_force_series);
  d.pressure_on = input::given(d.inp.FILEPR) && !d.MORISONLOADONLY;
  if (d.pressure_on) return;
  line(print, "SNAPG1.QIF FILE WILL NOT INCLUDE PRESSURE AND PANEL INFORMATION.");
  line(print, "THIS IS CAUSED BY NO PRESSURE INPUT OR ONLY MORISON LOADS DESIRED.");
  if (!input::given(d.inp.FILEPR)) line(print, "filepr='0'");
  if (d.MORISONLOADONLY) line(print, "MorisonLoadOnly=.true.");
}

// Every beam element of a three-node model is walked by its segment count,
// and every two-node segment lies within its beam: a count below 1 would
// stop the walk, one past the table's end would read loads of no segment.
bool check_morison_table(int32_t print, const std::string& name) {
  const MorisonTable& m = snapshot_run_data.morison;
  for (int32_t e = 1; e <= m.n_mor_elem;) {
    const int32_t n = m.segment_count(e);
    const bool walked = m.mor_elem_kind == 1;
    // With 10 elements, a three-node beam starting at 9 with count 3 would end at 11 and is
    // refused.
    if (n < 1 || (walked && e + n - 1 > m.n_mor_elem)) {
      (void)rt::write_list(print, "ERROR: Morison element " + std::to_string(e) + " of " + name +
                                      " has the segment count " + std::to_string(n) +
                                      (n < 1 ? " (below 1)" : " (past the last element)"));
      return false;
    }
    // Three-node tables are checked at the first segment of each beam, the same entries that
    // morison_element_cards visits; two-node tables are checked entry by entry.
    e += walked ? n : 1;
  }
  return true;
}

// The Morison element table of "<FILEPR>_geoMorison" and the opening of
// "<PREFIX>_HsOutPut".
int32_t read_morison_table(int32_t print, const std::string& PREFIX) {
  SnapshotRunData& d = snapshot_run_data;
  MorisonTable& m = d.morison;
  const std::string name = std::string(rt::trim_right(d.inp.FILEPR)) + "_geoMorison";
  input::check_input_exists(name, print_unit);
  if (!input::open_existing_for_reading(morison_geometry_unit, name).ok()) return -100;
  auto unreadable = [&] {
    (void)rt::close_unit(morison_geometry_unit);
    (void)rt::write_list(print, "ERROR: The Morison element table " + name + " cannot be read");
    return -100;
  };
  // Negative counts are refused here, before they are used as array sizes.
  if (!rt::read_list(morison_geometry_unit, m.n_mor_elem, m.n_mor_node, m.mor_elem_kind).ok() ||
      m.n_mor_elem < 0 || m.n_mor_node < 0)
    return unreadable();
  if (d.aux_only_via_morison) {
    // No Morison element or node loads pass: no tables, and none are read.
    m.n_mor_elem = m.n_mor_node = 0;
  } else {
    try {
      m.beam_element.allocate(m.n_mor_elem);
      m.segment_count.allocate(m.n_mor_elem);
      m.segment_index.allocate(m.n_mor_elem);
      m.length.allocate(m.n_mor_elem);
      m.node_number.allocate(m.n_mor_node);
    } catch (const std::bad_alloc&) {
      (void)rt::close_unit(morison_geometry_unit);
      return -99;
    }
    // The file lists all element rows first and then the node numbers, so the two loops cannot be
    // swapped.
    for (int32_t e = 1; e <= m.n_mor_elem; ++e)
      if (!rt::read_list(morison_geometry_unit, m.beam_element(e), m.segment_count(e),
                         m.segment_index(e), m.length(e))
               .ok())
        return unreadable();
    for (int32_t j = 1; j <= m.n_mor_node; ++j)
      if (!rt::read_list(morison_geometry_unit, m.node_number(j)).ok()) return unreadable();
  }
  (void)rt::close_unit(morison_geometry_unit);
  // Has to pass before anything walks the table by its segment counts.
  if (!check_morison_table(print, name)) return bad_morison_table_code;
  if (!open_hs_output(PREFIX)) {
    (void)rt::write_list(
        print, "ERROR: Not able to open " + std::string(rt::trim_right(PREFIX)) + "_HsOutPut");
    return -101;
  }
  return 0;
}

// Orders the first nsnap entries in place, so the caller's TIME changes too; entries beyond nsnap
// stay where they are.
void sort_times(std::vector<float>& TIME, int32_t nsnap) {
  // Exchange order: equal times are never exchanged.
  for (int32_t i = 0; i + 1 < nsnap; ++i)
    for (int32_t j = i + 1; j < nsnap; ++j)
      if (TIME[static_cast<size_t>(i)] > TIME[static_cast<size_t>(j)])
        std::swap(TIME[static_cast<size_t>(i)], TIME[static_cast<size_t>(j)]);
}

bool any_series_on() {
  const SnapshotRunData& d = snapshot_run_data;
  // The Morison, auxiliary and DLL series count only with MOR_TOPSEL set, the same condition under
  // which write_snapshot_cards uses them.
  return d.pressure_on || d.motion_on || d.point_force_on ||
         (d.inp.MOR_TOPSEL != 0 && (d.morison_series_on() || d.aux_force_on || d.dll_force_on));
}

// A snapshot time before the record the series stand at takes that record:
// the series are read forward only.
void warn_if_behind(int32_t print, int32_t isnap, float t) {
  const SnapshotRunData& d = snapshot_run_data;
  // Differences within 1e-6 s are taken as rounding and give no warning.
  if (!any_series_on() || !(t < d.series_start - 1.0e-6f)) return;
  (void)rt::write_list(print, "WARNING: Snapshot " + std::to_string(isnap) + " at" +
                                  rt::list_directed_value(t) +
                                  " s lies before the last record read at" +
                                  rt::list_directed_value(d.series_start) +
                                  " s; it takes that record (the series are read forward only)");
}

// Marks the file as complete, so it is written only after every snapshot has succeeded. The record
// already holds its own count word, 4, because it goes straight to PRES73 and not through
// put_card.
int32_t write_end_card() {
  int32_t zero = 0, unit = qif_unit, flag = 0;
  support::SRES73(zero, "DEFAULT", unit, "FORMATTED", 0, flag);
  std::vector<float> rec = {4, 2, 0, 0};
  int32_t n = 4;
  support::PRES73("IEND", n, rec, n, flag);
  return flag < 0 ? -10001 : 0;
}

// The common end: buffers released, every unit of the run closed. The result
// files get their checked close; a failure is a failed write of the
// interface file.
void common_end(int32_t& code) {
  // These two units come before the sweep below, which ignores the result of closing and would
  // lose a late write error. An earlier failure keeps its code; the close error is reported only
  // when code is still 0.
  for (int32_t unit : {qif_unit, hs_output_unit}) {
    if (!rt::is_open(unit)) continue;
    const rt::IoStatus st = support::finish_output(unit, rt::IoStatus::success());
    if (!st.ok() && code == 0) {
      support::report_output_failure(print_unit, "snapshot_worker", st);
      code = -101;
    }
  }
  // Starts at 7 so that the standard input and print units, 5 and 6, stay open.
  for (int32_t unit = 7; unit <= 200; ++unit)
    if (rt::is_open(unit)) (void)rt::close_unit(unit);
  // Assigning a fresh record releases the buffers and resets the switches and the non-finite flag
  // for the next run.
  snapshot_run_data = SnapshotRunData{};
}

int32_t run_steps(std::string& FILE, const std::string& PREFIX, std::vector<float>& TIME,
                  int32_t nsnap, int32_t NSTEP, int32_t print) {
  SnapshotRunData& d = snapshot_run_data;
  // Kept with its extension, because FILE loses it below and read_run_input opens the file by this
  // name.
  d.run_input_file = std::string(rt::trim_right(FILE));
  const size_t L = rt::trimmed_length(FILE);
  // The run name is the input file name without its four-character extension.
  if (L < 4) return -10;
  FILE = rt::fixed(FILE, std::max(FILE.size(), L));
  // "run01.inp" has length 9, so positions 5 to 8 are blanked and "run01" remains; the string
  // keeps its size.
  for (size_t k = L - 4; k < L; ++k) FILE[k] = ' ';

  int32_t ierr = 0;
  support::OPNFIL(log_inp_unit, "", rt::trim_right(FILE), ".log_inp", "NEW", "FORMATTED", ierr);
  if (ierr != 0) return -11;
  int32_t code = 0;
  read_run_description(code);
  // The log unit may still be open on this return; common_end closes it.
  if (code < 0) return code;
  (void)rt::close_unit(log_inp_unit);

  // Ends with success before nsnap is checked, so a run of this type needs no snapshots.
  if (d.inp.IRESTYP == 4) {
    line(print, "LOAD TRANSFER WILL READ ALL RELEVANT DATA FROM TIME HISTORY DIRECTLY.");
    line(print, "NO SNAPG1.QIF NEEDS TO BE GENERATED");
    return 0;
  }
  if (nsnap < 1) return -3502;
  set_series_switches(print);
  // The times are put in order before the snapshot table is written, so that
  // load case i of the file is the snapshot its table entry names.
  if (NSTEP == 0 && nsnap < max_sorted_times) sort_times(TIME, nsnap);
  open_snapshot_qif(rt::trim_right(PREFIX), d.ssg.title, d.mode_code,
                    std::span<const float>(TIME.data(), static_cast<size_t>(nsnap)), code);
  if (code < 0) return code;
  // Comes before the series are opened, because describe_series copies the element and node counts
  // of this table.
  if (d.inp.MOR_TOPSEL != 0 && (code = read_morison_table(print, PREFIX)) < 0) return code;
  open_snapshot_series(code);
  if (code < 0) return code;

  const float first = TIME.empty() ? 0.0f : TIME[0];
  // The series cannot supply the first snapshot if they all begin later: a start at 12 s with a
  // first time of 10 s ends the run. Only the first entry is tested; later entries that lie too
  // early get the warning in the loop.
  if (d.series_start > first) return -3501;
  for (int32_t isnap = 1; isnap <= nsnap; ++isnap) {
    const float t = TIME[static_cast<size_t>(isnap - 1)];
    // Set before picking and writing, since put_card names the snapshot and its time in its
    // message; isnap is 0 while the head is written.
    d.isnap = isnap;
    d.snap_time = t;
    warn_if_behind(print, isnap, t);
    pick_snapshot_records(t, isnap, code);
    if (code < 0) return code;
    write_snapshot_cards(isnap, code);
    if (code < 0) return code;
    // Returns no status, so there is no code to test here.
    write_hs_output(isnap);
  }
  return write_end_card();
}

}  // namespace

void snapshot_worker(std::string& FILE, const std::string& PREFIX, std::vector<float>& TIME,
                     int32_t nsnap, float SC_LEN, float SC_MAS, int32_t NSTEP, int32_t print,
                     int32_t& code) {
  snapshot_run_data = SnapshotRunData{};
  SnapshotRunData& d = snapshot_run_data;
  d.nsnap = nsnap;
  d.SC_LEN = SC_LEN;
  d.SC_MAS = SC_MAS;
  // Missing times are filled with 0, so that run_steps can index nsnap entries; a negative nsnap
  // changes nothing here and is refused later.
  if (TIME.size() < static_cast<size_t>(std::max(nsnap, 0)))
    TIME.resize(static_cast<size_t>(nsnap), 0.0f);
  code = run_steps(FILE, PREFIX, TIME, nsnap, NSTEP, print);
  common_end(code);
}

}  // namespace tavik::snapshots

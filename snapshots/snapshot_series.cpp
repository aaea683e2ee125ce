#include "snapshots/snapshot_series.hpp"

#include <string>

#include "input/input_files.hpp"
#include "runtime/text.hpp"
#include "snapshots/snapshot_run_data.hpp"
#include "support/results/solver_series.hpp"

namespace tavik::snapshots {

namespace {

// The files, counts and switches of the shared series reader from the run.
void describe_series() {
  SnapshotRunData& d = snapshot_run_data;
  d.motion_file = std::string(rt::trim_right(d.inp.FILEMOT));
  d.pressure_file = std::string(rt::trim_right(d.inp.FILEPR));
  d.point_force_file = std::string(rt::trim_right(d.inp.FILEPF));
  d.aux_force_file = d.aux_force_series;
  d.dll_force_file = d.dll_force_series;
  d.IFORM = d.inp.IFORM;
  d.n_mor_elem = d.morison.n_mor_elem;
  d.n_mor_node = d.morison.n_mor_node;
  d.morison_on = d.morison_series_on();
  d.via_morison = d.inp.MOR_TOPSEL != 0;
  d.listing_unit = print_unit;
  d.require_file = [](std::string_view name) { input::check_input_exists(name, print_unit); };
}

}  // namespace

void open_snapshot_series(int32_t& status) {
  describe_series();
  support::open_solver_series(snapshot_run_data, status);
}

void pick_snapshot_records(float snap_time, int32_t isnap, int32_t& code) {
  SnapshotRunData& d = snapshot_run_data;
  // With IRESTYP 3 the load transfer reads the pressures from the series
  // itself: the first snapshot's stand for all.
  support::pick_solver_records(d, snap_time, isnap, d.inp.IRESTYP != 3 || isnap == 1, code);
}

}  // namespace tavik::snapshots

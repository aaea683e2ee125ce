#pragma once
// The solver's time series as the snapshot program reads them: opened, their
// headers checked, lined up at the common start time, and then read forward
// to each snapshot time, keeping the record nearest to it.

#include <cstdint>

namespace tavik::snapshots {

// Opens every series the switches select, reads its header and first record,
// sets series_start to the latest first time and advances every series (the
// Morison series aside) to it; time_tolerance becomes half the spacing of the
// first two pressure records.
//   [out] status 0, or the code of the first failure (-1001 ... -3001, -99)
void open_snapshot_series(int32_t& status);

// Reads every series forward to snap_time and keeps in its picked record the
// nearer of the two records around snap_time - time_tolerance.
//   [out] code 0, -4001 ... -4006 (a series ended), -3001 (the series' picked
//         records lie on different times)
void pick_snapshot_records(float snap_time, int32_t isnap, int32_t& code);

}  // namespace tavik::snapshots

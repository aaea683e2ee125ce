#pragma once
// The snapshot interface file "<PREFIX>G1.QIF": the time-domain load cases
// of the load-transfer program. The definition cards once per run (identity,
// date, title, global constants, body data, the snapshot table, the point
// table and the panel geometry), then per snapshot the rigid-body motion,
// velocity and acceleration, the panel pressures, the point forces, the
// Morison line loads and the nodal loads.

#include <cstdint>
#include <span>
#include <string_view>

namespace tavik::snapshots {

// Opens the file and writes the definition cards; sets npanel from the
// panel geometry file "<FILEPR>_geo" when pressures are transferred.
//   [in] prefix (trimmed PREFIX), title (the sheet file's title), mode_code (no effect on
//        the file), times (the snapshot times)
//   [out] status 0, -101 (open or card write failed), -100 (panel geometry)
void open_snapshot_qif(std::string_view prefix, std::string_view title, int32_t mode_code,
                       std::span<const float> times, int32_t& status);

// The load cards of snapshot isnap from the picked records.
//   [out] status 0 or -101
void write_snapshot_cards(int32_t isnap, int32_t& status);

}  // namespace tavik::snapshots

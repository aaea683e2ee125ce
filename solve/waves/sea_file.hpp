#pragma once
// The sea-state file of the wind-turbine program: keyword lines (funit,
// dunit, dconv, an optional duration), header lines, and one "components"
// block of frequency, amplitude, direction and phase per line. Shared by the
// wave models that take their components from it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::waves {

struct SeaComponent {
  float omega = 0;       // [rad/s]
  double frequency = 0;  // as read, in the file's unit
  float amplitude = 0;   // [m]
  float heading = 0;     // direction of propagation in the solver's convention [rad]
  float phase = 0;       // [rad], negated into (0, 2 pi], shifted by the start time
  float direction = 0;   // as read, in the file's unit and convention
};

// How the rows of the "components" block are read: list-directed, a row may
// run over lines; or one row per record, right after the "components"
// record, every record four numbers (the constant-frequency wave).
enum class SeaRows { list_directed, one_per_record };

struct SeaFile {
  std::vector<SeaComponent> components;
  float duration = 0;  // repeat period [s]; 0 when the file gives none
};

// Reads the open file on unit u and closes it; t0 the start time of the
// wind-turbine simulation [s]. Keyword errors stop with status 6, every
// other error with the error status, after lines naming routine and file.
// The duration line is read only with list-directed rows.
SeaFile read_sea_file(int32_t u, int32_t listing_unit, const std::string& file, float t0,
                      std::string_view routine, SeaRows rows = SeaRows::list_directed);

}  // namespace tavik::waves

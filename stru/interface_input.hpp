#pragma once
// The reader of the results interface file "<prefix>G1.QIF": the card file
// copied into the scratch results database, the global, body and panel
// records, and the frequency-domain results (headings, frequencies ordered
// by wave length, motions, point forces, panel pressures) carried into the
// structural model's axes. A file of time-domain results goes to the
// time-domain readers.

#include <cstdint>
#include <string>
#include <vector>

namespace tavik::stru {

// PREFIX trimmed; FROUDE out (0 at zero speed); IERR 0 after a complete
// read, negative on failure (after its ERROR line), positive for an end
// status of the database layer.
void RDQIFR(const std::string& PREFIX, const std::string& extension, float& FROUDE, int32_t ISTATIC,
            const std::string& run_prefix, int32_t& IERR);

// The solver's pressure history as the snapshot reader with IRESTYP 3
// leaves it open: the record read last and the record picked, the time of
// the record read last and half the record spacing.
struct PressureHistoryState {
  std::string file;
  std::vector<float> current, picked;  // NPANEL pressures each
  float current_time = 0.0f;           // [s]
  float half_spacing = 1.0e-4f;        // [s]
  bool open = false;
};
inline PressureHistoryState pressure_history_state;

// The record of the open pressure history nearest to T into the picked
// buffer, unscaled, read forward from the record in hand (the earlier of
// two on a tie). status 0; a history that ends first stops the run.
void PCKPRS(float T, int32_t& status);

}  // namespace tavik::stru

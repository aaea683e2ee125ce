#pragma once
// The reader of the results interface file "<prefix>G1.QIF": the card file
// copied into the scratch results database, the global, body and panel
// records, and the frequency-domain results (headings, frequencies ordered
// by wave length, motions, point forces, panel pressures) carried into the
// structural model's axes. A file of time-domain results goes to the
// time-domain readers.

#include <cstdint>
#include <string>

namespace tavik::stru {

// PREFIX trimmed; FROUDE out (0 at zero speed); IERR 0 after a complete
// read, negative on failure (after its ERROR line), positive for an end
// status of the database layer.
void RDQIFR(const std::string& PREFIX, const std::string& extension, float& FROUDE, int32_t ISTATIC,
            const std::string& run_prefix, int32_t& IERR);

}  // namespace tavik::stru

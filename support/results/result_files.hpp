#pragma once
// Opening, selecting and closing results files: addressable MD-files
// (".QIN", form "VETRAK") and sequential card-image (".FEM", ".QIF", form
// "FORMATTED") or unformatted (".QIU", form "UNFORMATTED") files on units.
// The data handling system itself is started by OPEN00 (md_files.hpp).

#include <cstdint>
#include <string>
#include <string_view>

namespace tavik::support {

// OPEN73 opens MD-file IMD under PREFIX + NAME + EXT with STATUS and selects
// it (as input for "OLD"/"READ", else as output). STATUS returns "RESULTS",
// "EMPTY" or another word of the opener, or "ERROR" (IERR then cleared).
void OPEN73(int32_t IMD, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string& STATUS);
// SRES73 chooses the input (NIN, FORMIN) and output (NOUT, FORMOUT) files,
// sets the print switch; IFLAG 0, 7341 (input holds no results), 7399 (no
// free slot). NIN/NOUT return the current number for form "CURRENT".
void SRES73(int32_t& NIN, std::string_view FORMIN, int32_t& NOUT, std::string_view FORMOUT,
            int32_t IPRINT, int32_t& IFLAG);
// CLOS73 closes the current input and output files; IOPT < 0 also ends the
// toolkit's run. IFLAG 0, -7311, -7349.
void CLOS73(int32_t IOPT, int32_t& IFLAG);

}  // namespace tavik::support

#pragma once
// Records of the selected superelement on the addressable input slot, by
// reference (GRES73), their count (GNRC73), and the rewind of a walk (RWND73).

#include <cstdint>
#include <span>
#include <string_view>

namespace tavik::support {

// GRES73 reads the record of IDGR with references IREF[0 .. NREF-1] into REC
// (at most NW words, NW <= REC.size()); NWG the words delivered. IFLAG 0,
// 7304, 7305, 7306, 7309, 7351, 7352, or -7308, -7324, -7325, -7356.
void GRES73(std::string_view IDGR, int32_t& NWG, std::span<const int32_t> IREF, int32_t NREF,
            std::span<float> REC, int32_t NW, int32_t& IFLAG);
// GNRC73 counts the records of IDGR; IREF[0..2] the highest references in
// use, NREF the group's count of references.
void GNRC73(std::string_view IDGR, int32_t& NREC, std::span<int32_t, 3> IREF, int32_t& NREF,
            int32_t& IFLAG);
// RWND73 starts the walk of IDGR again; IWALK sets the walk order (1 or 2
// for two references, 1 to 3 for three), 0 leaves it. IFLAG 0, 7303, 7309,
// or -7308 for a walk order the group has not (nothing changes then).
void RWND73(std::string_view IDGR, int32_t IWALK, int32_t& IFLAG);

}  // namespace tavik::support

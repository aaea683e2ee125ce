#pragma once
// The mapping of the structural model onto the hydrodynamic panels: for
// every loaded side of every shell or solid element of every occurrence of
// every superelement, whether it is wet and which panel carries its
// pressure, with the matching report on the listing. MAPPTD serves
// time-domain runs, MAPPFD frequency-domain runs (wet-side rule WL_PRES and
// the splash band of half height WAVEAM).

#include <array>
#include <cstdint>

namespace tavik::stru {

// IMGCODE: the symmetry-image codes (1, 2, 3, 4). IERR 0 or unchanged on
// success; -6 an occurrence's transformation cannot be decoded, -7 a side
// table failed, -8 the mapping arrays cannot be set up.
void MAPPTD(const std::array<int32_t, 4>& IMGCODE, int32_t LUNIT, float DISTOL, float ANGTOL,
            int32_t TNKINT, float FROUDE, int32_t& IERR);
void MAPPFD(const std::array<int32_t, 4>& IMGCODE, int32_t LUNIT, float DISTOL, float ANGTOL,
            float WAVEAM, int32_t TNKINT, float FROUDE, int32_t& IERR);

}  // namespace tavik::stru

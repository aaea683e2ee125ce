#pragma once
// The tables of a dataset's components on <input>.fmout (motion, velocity
// and acceleration amplitudes of a free body, exciting forces of a
// restrained body, added mass and damping of a forced oscillation) and the
// diffraction pressures of a speed's load-transfer panels on <input>.prout
// and <input>.5pd.

#include <cstdint>

namespace tavik::fourier {

// The dataset's tables, right after its analyses: entry j = period_offset +
// i of the heading's frequency list for component i, its results in column
// entry_column(j). A table whose results were released after a failed
// analysis is not printed.
//   [in] unit (.fmout), speed [m/s], heading [rad], ncomp, period_offset,
//        XMTN, YMTN, ZMTN (motion reference point [m]), run_kind
//        (1 forced, 2 restrained, 3 free), MODE (the forced mode), GRAV
void print_motion_amplitudes(int32_t unit, float speed, float heading, int32_t ncomp,
                             int32_t period_offset, float XMTN, float YMTN, float ZMTN,
                             int32_t run_kind, int32_t MODE, float GRAV);

// The speed's diffraction pressures detail_pressures (panel, heading, period) of
// the load-transfer panels: a table on .prout when selected pressures are
// analysed, and lines normalised by DENSITY GRAV on .5pd when that file is
// open (otherwise a WARNING on the listing).
void print_diffraction_pressures(float DENSITY, float GRAV);

}  // namespace tavik::fourier

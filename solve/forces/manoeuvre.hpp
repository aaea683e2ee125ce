#pragma once
// Linear manoeuvring derivatives of the hull by strip theory, once at set-up:
// the wetted hull of the mean position is cut by equally spaced stations
// from the bow to the stern end of the waterline; every section gets an
// empirical sway added mass per unit length, thickened by a turbulent
// boundary layer and corrected behind the parallel middle body, and its
// moment about the origin; their longitudinal derivatives, corrected for
// flow separation, integrate to yuv, yur, nuv and nur. Everything is
// non-dimensional (lengths over ALENGTH, density 1). The whole computation
// is traced on debug.log.

#include <cstdint>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/forces/forces.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The sections at the stations 1 ... N (index k - 1), non-dimensional.
struct ManoeuvreSections {
  std::vector<float> area;     // sectional area of the whole hull
  std::vector<float> breadth;  // waterline breadth
  std::vector<float> draft;    // depth of the section's lowest point
  std::vector<float> girth;    // wetted girth of the whole section
};

// The hull as the station cuts see it.
struct ManoeuvreHull {
  const geometry::PANEL_ARRAYS* panels = nullptr;  // indom, xct, panel_corners
  int32_t isym = 0;                                // 1: the panels are one half of a symmetric hull
  int64_t npan = 0;                                // panel entries cut (entries 1 ... npan)
  float xbow = 0;    // largest x of the hull's waterline (the sheet reader's)
  float xstern = 0;  // smallest x of the hull's waterline
  int32_t N = 200;   // NSTATION_MAN
};

struct ManoeuvreResult {
  int32_t n1 = 0, n2 = 0;  // ends of the forebody and of the middle body (station counts)
  float dx = 0;            // station spacing
  ManoeuvreDerivatives d;  // yuv, yur, nuv, nur
};

// The section phase: sections at every station and the region counts n1, n2
// (written to result), traced on debug.log when trace is on.
void manoeuvre_sections(const ManoeuvreHull& hull, ManoeuvreSections& sections,
                        ManoeuvreResult& result, bool trace = true);

// The whole computation: sections, sectional added mass, corrections and the
// integrals along the hull. nu and U are the non-dimensional viscosity and
// forward speed (U > 0: the boundary layer grows with U xi / nu).
ManoeuvreResult manoeuvre_quantity(const ManoeuvreHull& hull, float nu, float U,
                                   ManoeuvreSections& sections);

// The set-up call with MANOEUVRE on: the hull of the panel model pa, the
// run's scaled VISCOSITY and SPEEDX; the derivatives go to derivatives (the
// sections are traced to debug.log and read by nothing after).
void manoeuvre_quantity(const input::TavikInp& inp, const RunState& run,
                        const geometry::PANEL_ARRAYS& pa, ManoeuvreDerivatives& derivatives);

}  // namespace tavik::solve

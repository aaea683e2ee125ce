#pragma once
// Panel pressures of every output step for programs outside the suite: the
// PLIV file (one line block of panel pressures per step, dimensional) and
// the KR file (one block of node pressures per step, the area-weighted mean
// of the adjacent panels, non-dimensional as given).

#include <cstdint>
#include <span>
#include <string>

#include "geometry/panel_arrays.hpp"

namespace tavik::solve {

struct PlivStep {
  int32_t ILIN = 0;
  float DENSITY = 1025.0f;   // [kg/m^3]
  float GRAV = 9.81f;        // [m/s^2]
  float ALENGTH = 1.0f;      // reference length [m]
  int32_t unit = 0;          // the PLIV unit; 0 = no file
  float time = 0;            // non-dimensional time of the step
  bool HS_INCLUDED = false;  // write the total pressure, hydrostatics included
  bool DEBUGLOG = false;
  std::string file_name;  // for the error message
  int32_t nbody = 0, npan_dry = 0;
};

// Writes the step's line block: the time [s] in F11.3, then the body-list
// pressures [Pa] in 1PE13.5, 100 a line, continuation lines indented 11.
//   pressure: by panel number; hydrostatic: by body-list position.
void write_pliv_file(const PlivStep& step, std::span<const float> pressure,
                     std::span<const float> hydrostatic, const geometry::PANEL_ARRAYS& pa);

// Writes the node means of the panel pressures (by panel number) to the KR
// unit, six values a line in E12.5; trace is the number shown in the
// debug.log trace (with DEBUGLOG).
void write_kr_pressures(int32_t trace, std::span<const float> pressure, int32_t nnode,
                        int32_t nbody, int32_t npan_dry, int32_t unit, bool DEBUGLOG,
                        const geometry::PANEL_ARRAYS& pa);

}  // namespace tavik::solve

// Physical-range checks of the solver input, made before the run starts:
// the constants, the time stepping and the periods of the namelist's
// components. Each refused value is named with its member.

#include <cmath>
#include <string>

#include "input/input_checks.hpp"

namespace tavik::input {

namespace {

// A step below 1e-4 sqrt(L/g) is hundreds of times finer than any panel
// mesh can use (a few hundredths of sqrt(L/g) resolve the shortest waves a
// hull mesh carries); a count of steps above 1e8 is beyond any run (and the
// step counter's range).
constexpr double smallest_step = 1.0e-4;  // in units of sqrt(L/g)
constexpr double largest_step_count = 1.0e8;

[[noreturn]] void refuse(const std::string& member, float value, const std::string& rule) {
  listing_line("ERROR: Invalid input value for " + member + ",");
  listing_line("       " + rule);
  listing_line("       " + member + " = ", value);
  stop_after_error();
}

}  // namespace

void check_physical_ranges(const TavikInp& inp) {
  if (!(inp.ALENGTH > 0.0f))
    refuse("ALENGTH", inp.ALENGTH, "The reference length must be positive.");
  if (!(inp.GRAV > 0.0f)) refuse("GRAV", inp.GRAV, "The acceleration of gravity must be positive.");
  if (!(inp.DENSITY > 0.0f)) refuse("DENSITY", inp.DENSITY, "The water density must be positive.");
  if (!(inp.TSTEP > 0.0f)) refuse("TSTEP", inp.TSTEP, "The time step must be positive.");
  // The run holds trunc((0.1 TSTEP + TMAX) / TSTEP) steps, none for a TMAX
  // below 0.9 TSTEP. TMAX <= 0 takes the run length from the wave
  // components' encounter periods, which the interpretation checks.
  if (inp.TMAX > 0.0f && inp.TMAX < 0.9f * inp.TSTEP)
    refuse("TMAX", inp.TMAX,
           "The simulated time holds no time step of TSTEP = " + std::to_string(inp.TSTEP) + " s.");
  const double time_unit = std::sqrt(static_cast<double>(inp.ALENGTH) / inp.GRAV);  // sqrt(L/g) [s]
  if (inp.TSTEP < smallest_step * time_unit)
    refuse("TSTEP", inp.TSTEP,
           "The time step is below 1e-4 sqrt(ALENGTH/GRAV) = " +
               std::to_string(smallest_step * time_unit) + " s.");
  if (static_cast<double>(inp.TMAX) / inp.TSTEP > largest_step_count)
    refuse("TMAX", inp.TMAX,
           "The run would take more than 1e8 time steps of TSTEP = " + std::to_string(inp.TSTEP) +
               " s.");
  // A period of less than two steps cannot be followed by the time stepping.
  for (int32_t i = 1; i <= inp.NOMEGA && i <= inp.PERIOD.extent(1); ++i)
    if (!(inp.PERIOD(i) >= 2.0f * inp.TSTEP))
      refuse("PERIOD(" + std::to_string(i) + ")", inp.PERIOD(i),
             "A period must be positive and at least two time steps, 2 TSTEP = " +
                 std::to_string(2.0f * inp.TSTEP) + " s.");
  if (inp.NOMEGA < 0 && inp.IWAVE_MODEL != 0)
    refuse("NOMEGA", static_cast<float>(inp.NOMEGA),
           "A negative number of wave components (calm water) contradicts the wave model "
           "IWAVE_MODEL = " +
               std::to_string(inp.IWAVE_MODEL) + ".");
}

}  // namespace tavik::input

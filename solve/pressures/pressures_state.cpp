/*
 * Gives a run's pressure state its arrays, through one allocator that carries the listing unit,
 * the error text and the limits.
 */
#include "solve/pressures/pressures_state.hpp"

namespace tavik::solve {

void size_pressures_state(PressuresState& state, int32_t listing, const input::TavikInp& inp,
                          const SOLVER_DIMS& d, const SizingLimits& limits) {
  const int64_t npan = d.npan, nunk = d.nunk;
  SizingAllocator alloc(listing, "ERROR: Detected in SET_ARRAYDIM:", limits);
  // The reset also drops the per-thread scratch and the selected pressure points, so both have to
  // be filled after this call.
  state = PressuresState{};
  for (auto* v : {&state.point_hydrostatic_pressure, &state.point_froude_krylov_pressure,
                  &state.point_greenwater_pressure})
    alloc(*v, npan);
  alloc(state.panel_total_pressure, nunk);
  alloc(state.panel_fluid_velocity, 3, nunk);
  alloc(state.pressure_components, 5, npan, 15);
  PressureVectors& v = state.vectors;
  for (auto* f : {&v.fpress, &v.FHS, &v.FK, &v.flocal_1, &v.flocal_2, &v.flocal_3, &v.FM, &v.fgeo,
                  &v.fgrw, &v.FM_OSC})
    alloc(*f, d.nmot);
  alloc(state.pressure_state, nunk);
  // Without GEOPRESS this array stays unallocated.
  if (inp.GEOPRESS) alloc(state.geometry.dry_panel_pressure, 5, d.npan_dry);
}

}  // namespace tavik::solve

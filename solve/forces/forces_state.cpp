/*
 * Gives the force vectors, the load-cut arrays and the user library's force sets their extents
 * from the mode count and the input, all through one allocator that carries the listing unit and
 * the limits.
 */
#include "solve/forces/forces_state.hpp"

namespace tavik::solve {

void size_forces_state(ForcesState& s, int32_t listing, const input::TavikInp& inp,
                       const SOLVER_DIMS& d, const SizingLimits& limits) {
  const int64_t nmot = d.nmot;
  SizingAllocator alloc(listing, "ERROR: Detected in SET_ARRAYDIM:", limits);
  for (auto* v : {&s.FTOT, &s.FG, &s.FV, &s.FINERT, &s.FHULLB, &s.FHULLC, &s.FDLLTOT, &s.FAUXTOT,
                  &s.manoeuvre_force, &s.viscous_damping})
    alloc(*v, nmot);
  alloc(s.FMOORING, nmot, 4);
  alloc(s.Frud, 100, nmot);
  alloc(s.FPROP, nmot, 6);
  const int32_t nload[3] = {inp.NLOAD1, inp.NLOAD2, inp.NLOAD3};
  for (int k = 0; k < 3; ++k) {
    LoadCutArrays& g = s.load_cuts[k];
    // Resetting first leaves a group without cuts empty even when the state was sized before.
    g = LoadCutArrays{};
    if (nload[k] <= 0) continue;
    alloc(g.cut_loads, 6, nload[k]);
    alloc(g.cut_loads_parts, 6, nload[k], 40);
    alloc(g.cut_modes_a, 6, nmot, nload[k]);
    alloc(g.cut_modes_b, 6, nmot, nload[k]);
    alloc(g.cut_modes_c, 6, nmot, nload[k]);
  }
  // Emptied first, so a run without USE_DLL holds no force sets from an earlier sizing.
  s.FDLL = FA<float, 2>{};
  if (inp.USE_DLL) alloc(s.FDLL, nmot, inp.NPOSDLL);
}

}  // namespace tavik::solve

#pragma once
// The numerical beach of the free surface (FSPATCH_INFO): a damping
// coefficient per panel that grows smoothly towards the outer edges of the
// free-surface mesh, shaped by the grid type ("r" rectangular, "o" circular,
// "c" channel); a damping given per free-surface patch (DAMP_FS) replaces
// the beach on that patch. The result is fs_patch (one value per panel,
// zero on the body sheets).

#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "runtime/farray.hpp"
#include "solve/free_surface/free_surface_state.hpp"

namespace tavik::solve {

struct BeachOptions {
  int32_t listing = 6;
  int32_t isym = 0;  // 1 = half body: no beach along the plane of symmetry
  int32_t nsheet = 0;
  char grid_type = 'r';   // of the free surface: 'r', 'o' or 'c'
  float BEACH_WIDTH = 0;  // beach width as a fraction of the hull-to-edge clearance
  const rt::FArray<float, 1>* DAMP_FS = nullptr;  // damping per patch MP; 0 = not given
};

// Fills fs_patch. hull_xmax and hull_xmin (largest and smallest x of the
// hull's waterline) become 0 when no hull has set them (|x| > 1e14).
void FSPATCH_INFO(const geometry::PANEL_ARRAYS& pa, FreeSurfaceState& bvp_state,
                  const BeachOptions& o, float& hull_xmax, float& hull_xmin);

}  // namespace tavik::solve

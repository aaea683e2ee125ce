#pragma once
// Side wave profiles: the free-surface elevation along lines parallel to the
// centre line at the end of a run, in the solver's units (lengths over
// ALENGTH). Profile k lies at k Y_DIS times the waterline length from the
// centre line and goes to "side_wave_profile<k>".

#include <cstdint>
#include <functional>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/state/body_pose.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The panel model and the free-surface elevation at a position of it.
struct ProfileMesh {
  const geometry::PANEL_ARRAYS* pa = nullptr;
  int32_t nsheet = 0;
  std::function<float(int64_t position)> elevation;
  float xmax = 0, xmin = 0;  // waterline extent of the hull
};

// One profile at distance factor q and point spacing h: its two debug.log
// lines, then a list-directed record per point on unit (the position as a
// fraction of the waterline length, the elevation), from the line's forward
// end of the mesh to its aft end.
void side_wave_profile(const ProfileMesh& mesh, float q, float h, int32_t unit);

// The five profiles of the run (SPACING > 0), each file replaced; the
// incident wave at the panels' place along the pose's track.
void side_wave_profiles(const input::TavikInp& inp, const RunState& run,
                        const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                        const BodyPose& pose);

}  // namespace tavik::solve

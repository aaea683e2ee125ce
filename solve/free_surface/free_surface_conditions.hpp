#pragma once
// The free-surface conditions of a time step: KINFSC advances the
// free-surface elevation (kinematic condition), DYNFSC (or DYNFSC_BAND) the
// free-surface potential (dynamic condition). A half body (isym = 1) runs
// each condition twice: the symmetric and the antisymmetric part.
// Non-dimensional throughout (lengths over ALENGTH, g = 1).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "geometry/bspline_filter.hpp"
#include "geometry/panel_arrays.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The motions give the body's velocity history (and its displacement).
void KINFSC(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
            const MotionsState& motions, FreeSurfaceState& bvp_state);
void DYNFSC(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
            const MotionsState& motions, FreeSurfaceState& bvp_state);
void DYNFSC_BAND(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                 const MotionsState& motions, FreeSurfaceState& bvp_state);
// The free-surface conditions of a stage: KINFSC, the filter of the new
// elevation, DYNFSC (DYNFSC_BAND without the splines) and the filter of the
// new potential, the same numbers as those in turn; between() is called
// before the dynamic condition (before both where they run as one). Where
// free_surface_stage_chained holds, the two symmetry parts run as two
// chains in one parallel region.
bool free_surface_stage_chained(const input::TavikInp& inp, const RunState& run);
void free_surface_conditions(const input::TavikInp& inp, const RunState& run,
                             const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                             FreeSurfaceState& bvp_state, const std::function<void()>& between);
// The chained free-surface conditions of a stage (where
// free_surface_stage_chained holds) as the piece of a parallel region that
// its caller runs, so that the region can go on with the stage's solves:
// prepare outside the region (the steps that can stop the run: the
// transom entries), run on every thread of it, and finish after it (a
// failed solve stops the run there). complete() tells when the parts' new
// elevations and potentials are stored and filtered, or failed(): from then
// on the threads still in run() write nothing a later phase reads, so a
// thread may go on without waiting for the others to leave run().
class FreeSurfaceChains {
 public:
  FreeSurfaceChains();
  ~FreeSurfaceChains();
  FreeSurfaceChains(const FreeSurfaceChains&) = delete;
  FreeSurfaceChains& operator=(const FreeSurfaceChains&) = delete;
  // The team of the region the conditions take by themselves.
  int32_t prepare(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                  const MotionsState& motions, FreeSurfaceState& bvp_state);
  void run();
  bool complete() const;
  bool failed() const;
  void finish();

 private:
  struct Chains;
  std::unique_ptr<Chains> chains_;
};
// The right-hand sides of the kinematic and the dynamic condition of one
// pass (part 0 symmetric or whole body, 1 antisymmetric), rows 1..nfstot of
// the free-surface system, as KINFSC and DYNFSC form them before their
// solves: the entries of each sheet shared over the threads (transom entries
// on the calling thread), the numbers those of a serial run. DYNFSC_RHS also
// stores the incident convective term of the entries (level 4 of INC_CONV).
void KINFSC_RHS(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                const MotionsState& motions, FreeSurfaceState& bvp_state, int32_t part,
                std::span<float> rhs);
void DYNFSC_RHS(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                const MotionsState& motions, FreeSurfaceState& bvp_state, int32_t part, bool banded,
                std::span<float> rhs);

// The quadratic term of the dynamic condition at free-surface entry i for
// the pass of a part (0 symmetric or whole body, 1 antisymmetric):
// -|V_I + (0, 0, s)|^2 / 2 with the incident velocity V_I on the still-water
// level and the local-flow vertical velocity s of the body motion
// (DYNFSC_QUAD); -|V_I|^2 / 2 alone, for the incident velocity on the
// displaced free surface (DYNFSC_QUAD_SURF).
float DYNFSC_QUAD(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                  const MotionsState& motions, const FreeSurfaceState& bvp_state, int32_t part,
                  int64_t i);
float DYNFSC_QUAD_SURF(const input::TavikInp& inp, const RunState& run,
                       const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                       const FreeSurfaceState& bvp_state, int32_t part, int64_t i);

// Applies a sheet's B-spline filter to that sheet's own block of the
// coefficient array (the ncoll coefficients after offset), never to the block
// at the start of the array.
void apply_sheet_filter(int32_t listing, const geometry::bspline_filter_2d& fmat, int64_t offset,
                        int32_t ncoll, std::span<float> coef);

}  // namespace tavik::solve

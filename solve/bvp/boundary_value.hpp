#pragma once
// The boundary-value problem of a time step and its initial state.
//
// Each step: KINFSC advances the free-surface elevation (kinematic
// condition), DYNFSC (or DYNFSC_BAND) the free-surface potential (dynamic
// condition), BODYBC sets the normal velocity at the hull, MIXBVP solves the
// mixed problem of one symmetry part and OFFBVP carries the solution to the
// off-body points. INIT sets the state at time 0. A half body (isym = 1)
// runs every condition twice: the symmetric and the antisymmetric part.
// Non-dimensional throughout (lengths over ALENGTH, g = 1).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "geometry/bspline_filter.hpp"
#include "solve/state/run_state.hpp"
#include "solve/state/run_waves.hpp"
#include "solve/waves/incident_kinematics.hpp"
#include "solve/waves/waves_at_panels.hpp"

namespace tavik::solve {

// Initial conditions; sets the step counter and the time to 0.
void INIT(const input::TavikInp& inp, RunState& run);
void KINFSC(const input::TavikInp& inp, RunState& run);
void DYNFSC(const input::TavikInp& inp, RunState& run);
void DYNFSC_BAND(const input::TavikInp& inp, RunState& run);
void BODYBC(const input::TavikInp& inp, RunState& run);
// The free-surface conditions of a stage: KINFSC, the filter of the new
// elevation, DYNFSC (DYNFSC_BAND without the splines) and the filter of the
// new potential, the same numbers as those in turn; between() is called
// before the dynamic condition (before both where they run as one). Where
// free_surface_stage_chained holds, the two symmetry parts run as two
// chains in one parallel region.
bool free_surface_stage_chained(const input::TavikInp& inp, const RunState& run);
void free_surface_conditions(const input::TavikInp& inp, RunState& run, const std::function<void()>& between);
// The chained free-surface conditions of a stage (where
// free_surface_stage_chained holds) as the piece of a parallel region that
// its caller runs, so that the region can go on with the stage's solves:
// prepare outside the region (the steps that can stop the run: the
// transom entries), run on every thread of it, and finish after it (a
// failed solve stops the run there). complete() tells when every thread of
// the region has left run(): the parts' new elevations and potentials are
// then stored and filtered, or failed().
class FreeSurfaceChains {
 public:
  FreeSurfaceChains();
  ~FreeSurfaceChains();
  FreeSurfaceChains(const FreeSurfaceChains&) = delete;
  FreeSurfaceChains& operator=(const FreeSurfaceChains&) = delete;
  // The team of the region the conditions take by themselves.
  int32_t prepare(const input::TavikInp& inp, RunState& run);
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
void KINFSC_RHS(const input::TavikInp& inp, const RunState& run, int32_t part,
                std::span<float> rhs);
void DYNFSC_RHS(const input::TavikInp& inp, RunState& run, int32_t part, bool banded,
                std::span<float> rhs);
// One symmetry part: 0 symmetric, 1 antisymmetric; files time level L.
void MIXBVP(const input::TavikInp& inp, RunState& run, int32_t part, int32_t L = 4);
// Both symmetry parts (a half body): with the solution operator both
// parts' products and entry stores in one region; with the LU factors their
// solves side by side on the loop team where that applies; else MIXBVP of
// part 0 then of part 1: the same results.
void MIXBVP_BOTH(const input::TavikInp& inp, RunState& run, int32_t L = 4);
// BODYBC then MIXBVP_BOTH, in one region where BodyConditionAndSolves
// applies: the same results.
void BODYBC_MIXBVP_BOTH(const input::TavikInp& inp, RunState& run);
// BODYBC_MIXBVP_BOTH in one parallel region, as the piece of a region that
// the caller runs, so that the region can go on with work that reads the
// stage's solution: prepare outside the region, run on every thread of it,
// finish after it; stored(part) tells when the part's entry values and
// histories are complete. The threads take the body condition's entries as
// they wake, then the solves (the solution operator's product shares as
// they come; the LU factors' products and substitutions side by side, on
// half of the team each) and a part's entry stores as soon as its solution
// is complete. The same results as BODYBC_MIXBVP_BOTH.
class BodyConditionAndSolves {
 public:
  BodyConditionAndSolves();
  ~BodyConditionAndSolves();
  BodyConditionAndSolves(const BodyConditionAndSolves&) = delete;
  BodyConditionAndSolves& operator=(const BodyConditionAndSolves&) = delete;
  // Outside the region: the stage's pieces and the team of its region (the
  // solution operator: the maths library's threads of the run; the LU
  // factors: the loops' threads, where MIXBVP_BOTH solves side by side); 0,
  // with nothing done, where the stage is not run that way (sheets whose
  // entries are not their grids', a single thread, the maths library's
  // pthread build, an explicit inverse): BODYBC_MIXBVP_BOTH then takes it.
  // A pivot record that is not whole stops the run here, as MIXBVP does.
  int32_t prepare(const input::TavikInp& inp, RunState& run);
  // Every thread of a region of the prepared team; returns when no piece is
  // left to take.
  void run();
  bool stored(int32_t part) const;
  // After the region.
  void finish();

 private:
  struct Pieces;
  std::unique_ptr<Pieces> pieces_;
};
void OFFBVP(const input::TavikInp& inp, RunState& run, int32_t part, int32_t L = 4);
// The off-body potential of the stored constant memory flow.
void OFFBVP_CMF(const RunState& run, std::span<float> result);

// The panel points moved with the body of level L (3 at the start, 4 in a
// pass) into coll_xyz and panel_pos (update_point_coordinates, rotation EUL).
void move_panel_points(const input::TavikInp& inp, const RunState& run, int32_t L);
// The entries of the body-nonlinear wave evaluation: every hull entry of the
// body list (both halves of a half body), then every dry entry.
const std::vector<int32_t>& ilin_list(const RunState& run);

// The incident wave at the panel entries at the run's time, with the body
// displacement of level L (3 at the start, 4 in a step). A linear body keeps
// its entries at the collocation points carried along the travelling frame;
// a body-exact run (ILIN != 0) evaluates them where move_panel_points put
// them, the hull and dry entries through the body-nonlinear list.
waves::PanelWaveInputs panel_wave_inputs(const input::TavikInp& inp, const RunState& run,
                                         int32_t L);

// The quadratic term of the dynamic condition at free-surface entry i for
// the pass of a part (0 symmetric or whole body, 1 antisymmetric):
// -|V_I + (0, 0, s)|^2 / 2 with the incident velocity V_I on the still-water
// level and the local-flow vertical velocity s of the body motion
// (DYNFSC_QUAD); -|V_I|^2 / 2 alone, for the incident velocity on the
// displaced free surface (DYNFSC_QUAD_SURF).
float DYNFSC_QUAD(const input::TavikInp& inp, const RunState& run, int32_t part, int64_t i);
float DYNFSC_QUAD_SURF(const input::TavikInp& inp, const RunState& run, int32_t part, int64_t i);

// Normal velocity at hull panel i of the symmetric and the antisymmetric
// problem at time level L.
float BODYBC_SYM(const input::TavikInp& inp, const RunState& run, int64_t i, int32_t sheet_mp, int32_t L);
float BODYBC_ASYM(const input::TavikInp& inp, const RunState& run, int64_t i, int32_t sheet_mp, int32_t L);

// Normal velocity u nx + v ny + w nz of the component set at (x, y, z) and
// time t: the full value (isym 0) or its symmetric part (INCVNS), the
// antisymmetric part (INCVNA): the velocity kernels' sums dotted with the
// normal. Deep water for SEA_DEPTH < 0; WAVE_Z clips z at 0.
float INCVNS(int32_t isym, float x, float y, float z, float t, const WaveComponents& w, float nx,
             float ny, float nz);
float INCVNA(float x, float y, float z, float t, const WaveComponents& w, float nx, float ny,
             float nz);

// Applies a sheet's B-spline filter to that sheet's own block of the
// coefficient array (the ncoll coefficients after offset), never to the block
// at the start of the array.
void apply_sheet_filter(int32_t listing, const geometry::bspline_filter_2d& fmat, int64_t offset, int32_t ncoll,
                        std::span<float> coef);

// The starting state of a prescribed-motion file's first record: translations
// over ALENGTH, angles in radians, translational velocities over sqrt(g L),
// angular rates (degrees per second) in radians times sqrt(L/g), the solver's
// time unit. Flexible modes as read. The wind-turbine program's records give
// angles and rates in radians already (degrees = false).
void prescribed_start_units(int32_t ndof, float ALENGTH, float GRAV, std::span<float> dm, std::span<float> vm,
                            bool degrees = true);

}  // namespace tavik::solve

#pragma once
// The mixed boundary-value problem of a time step: MIXBVP solves the mixed
// problem of one symmetry part (potential on the free surface, normal
// velocity on the hull known), MIXBVP_BOTH both parts of a half body,
// BODYBC_MIXBVP_BOTH the body condition with them; OFFBVP carries the
// solution to the off-body points; stage_solves is all of it for a stage.

#include <cstdint>
#include <memory>
#include <span>

#include "geometry/panel_arrays.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// One symmetry part: 0 symmetric, 1 antisymmetric; files time level L.
void MIXBVP(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
            bvp::BvpState& bvp_state, int32_t part, int32_t L = 4);
// Both symmetry parts (a half body): with the solution operator both
// parts' products and entry stores in one region; with the LU factors their
// solves side by side on the loop team where that applies; else MIXBVP of
// part 0 then of part 1: the same results.
void MIXBVP_BOTH(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                 const MotionsState& motions, bvp::BvpState& bvp_state, int32_t L = 4);
// BODYBC then MIXBVP_BOTH, in one region where BodyConditionAndSolves
// applies: the same results.
void BODYBC_MIXBVP_BOTH(const input::TavikInp& inp, const RunState& run,
                        const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                        bvp::BvpState& bvp_state);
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
  int32_t prepare(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                  const MotionsState& motions, bvp::BvpState& bvp_state);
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
// The pieces of the solution operator's solves in one region (the entry
// stores of the parts and the body condition's entries), planned by the
// thread that starts the region; kept from call to call.
class OperatorSolvePieces {
 public:
  OperatorSolvePieces();
  ~OperatorSolvePieces();
  OperatorSolvePieces(const OperatorSolvePieces&) = delete;
  OperatorSolvePieces& operator=(const OperatorSolvePieces&) = delete;
  struct Chunks;
  Chunks& chunks() { return *chunks_; }

 private:
  std::unique_ptr<Chunks> chunks_;
};

// The boundary-value solution of a stage (time level 4), after its
// free-surface conditions: the body condition and the mixed solve of the
// symmetric part, of both parts of a half body (BODYBC_MIXBVP_BOTH), then,
// with off-body points, the potential there of each part solved.
void stage_solves(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                  const MotionsState& motions, bvp::BvpState& bvp_state,
                  bvp::OffbodyState& offbody);

// The potential of part (0 symmetric, 1 antisymmetric) at the off-body
// points at level L, into offbody's offbody_scalar5_hist(_asym).
// bvp_state: the solution read, the thread's work vectors of its scratch.
void OFFBVP(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
            bvp::BvpState& bvp_state, bvp::OffbodyState& offbody, int32_t part, int32_t L = 4);
// The off-body potential of the stored constant memory flow (result: one
// value per off-body point).
void OFFBVP_CMF(const RunState& run, const geometry::PANEL_ARRAYS& pa, const OFFBODY_ARRAYS& oa,
                std::span<float> result);

}  // namespace tavik::solve

#pragma once
// The body condition of a stage entry by entry, for the loops of the body
// condition and for the pieces the mixed solves' region takes.

#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/bvp/body_condition.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve::bvp_common {

// The body condition of the parts at the hull entries, entry by entry: the
// zeros of the inactive ones, the coefficient copies and the costly values
// of the active ones, both parts of an entry at once. Every hull entry is
// independent, so any split over threads gives the numbers of a serial run.
class BodyConditionEntries {
 public:
  BodyConditionEntries(const input::TavikInp& inp, const RunState& run,
                       const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                       bvp::BvpState& bvp_state, int32_t L)
      : inp_(inp), run_(run), pa_(pa), motions_(motions), bvp_(bvp_state), L_(L) {
    const SOLVER_DIMS& d = run.dims;
    parts_ = d.isym != 0 && run.ntot_asym == run.ntot ? 2 : 1;
    for (int32_t s = 1; s <= run.nsheet; ++s)
      if (pa.KP(s) == 2) hull_ += pa.NP(s);
    if (hull_ > 0)
      for (int32_t part = 0; part < parts_; ++part) {
        FA<float, 2>& vn = bvp_state.hist_of(part).normal_velocity;
        FA<float, 2>& coef = bvp_state.hist_of(part).normal_velocity_coef;
        arrays_[part] = {&vn(bvp::lev3(L), 1),
                         vn.extent(1),
                         bvp_state.bvp_known[part].data(),
                         &coef(bvp::lev3(L), 1),
                         coef.extent(1),
                         bvp_state.bvp_sol[part].data(),
                         bvp_state.part_selector == (part == 0 ? -1 : 1)};
      }
    indom_ = pa.indom.data();
  }
  int64_t hull() const { return hull_; }
  // Hull entry i of a sheet whose switch MP is mp.
  void entry(int64_t i, int32_t mp) const {
    const int64_t e = i - 1;
    const bool active = indom_[e] != 0;
    for (int32_t part = 0; part < parts_; ++part) {
      const PartArrays& a = arrays_[part];
      a.coef[e * a.coef_stride] = a.sol[e];
      float v = 0.0f;
      if (active && !a.skipped) {
        v = part == 0 ? BODYBC_SYM(inp_, run_, pa_, motions_, bvp_, i, mp, L_)
                      : BODYBC_ASYM(inp_, run_, pa_, motions_, bvp_, i, mp, L_);
        v += 0.0f;  // a zero normal velocity is stored as +0 whatever the normal's sign
      }
      a.vn[e * a.vn_stride] = v;
      a.known[e] = v;
    }
  }

 private:
  // The part's arrays by entry (entry i at index i - 1): its normal-velocity
  // level and known vector, the coefficient level and the solution it takes.
  struct PartArrays {
    float* vn;
    int64_t vn_stride;
    float* known;
    float* coef;
    int64_t coef_stride;
    const float* sol;
    bool skipped;  // the part the run leaves out
  };
  const input::TavikInp& inp_;
  const RunState& run_;
  const geometry::PANEL_ARRAYS& pa_;
  const MotionsState& motions_;
  const bvp::BvpState& bvp_;
  int32_t L_;
  int32_t parts_ = 1;
  int64_t hull_ = 0;
  PartArrays arrays_[2] = {};
  const int32_t* indom_ = nullptr;
};

}  // namespace tavik::solve::bvp_common

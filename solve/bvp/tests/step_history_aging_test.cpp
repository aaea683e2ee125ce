// The end of a step's aging of the boundary-value problem: the output and
// off-body points' histories (five-level shifts, the three-level scalar's
// time filter into its oldest level alone), the nothing-to-do cases, and the
// solves' histories left as the stage aged them.

#include <gtest/gtest.h>

#include <string>

#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/history_aging.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {
namespace {

// A half body of 3 coefficients a part with `nout` output points and `noff`
// off-body points, every history level l of column j holding 10 j + l (the
// output points' vector component k adding 100 k; the antisymmetric part
// the negated values).
struct Model {
  RunState run;
  bvp::BvpState bvp;
  bvp::OffbodyState offbody;
  Model(int32_t nout, int32_t noff) {
    run.ntot = 3, run.ntot_asym = 3, run.dims.isym = 1;
    const rt::Bounds L4{0, 4}, L2{0, 2}, C2{1, 2};
    for (PartHistories& h : bvp.hist) {
      h.potential.allocate(L4, 3), h.flow_vector.allocate(L4, 3, 3);
      for (auto* a : {&h.potential_coef, &h.normal_velocity, &h.normal_velocity_coef,
                      &h.fs_wave_coef, &h.fs_wave})
        a->allocate(L2, 3);
      h.fsc_contrib.allocate(C2, 3);
    }
    offbody.dims.nout = nout, offbody.dims.noff = noff;
    OFFBODY_ARRAYS& o = offbody.arrays;
    const int32_t cols = nout > 0 ? nout : 1, offs = noff > 0 ? noff : 1;
    for (int part = 0; part < 2; ++part) {
      const float sign = part == 0 ? 1.0f : -1.0f;
      auto& vec = part ? o.outpt_vector_hist_asym : o.outpt_vector_hist;
      auto& sc3 = part ? o.outpt_scalar3_hist_asym : o.outpt_scalar3_hist;
      auto& sc5 = part ? o.outpt_scalar5_hist_asym : o.outpt_scalar5_hist;
      auto& off5 = part ? o.offbody_scalar5_hist_asym : o.offbody_scalar5_hist;
      vec.allocate(L4, 3, cols), sc3.allocate(L2, cols), sc5.allocate(L4, cols);
      off5.allocate(L4, offs);
      for (int32_t j = 1; j <= cols; ++j)
        for (int l = 0; l <= 4; ++l) {
          sc5(l, j) = sign * (10.0f * j + l);
          for (int k = 1; k <= 3; ++k) vec(l, k, j) = sign * (100.0f * k + 10.0f * j + l);
          if (l <= 2) sc3(l, j) = sign * (10.0f * j + l * l);
        }
      for (int32_t j = 1; j <= offs; ++j)
        for (int l = 0; l <= 4; ++l) off5(l, j) = sign * (10.0f * j + l);
    }
    for (int32_t j = 1; j <= 3; ++j)
      for (int l = 0; l <= 4; ++l) bvp.hist[0].potential(l, j) = 10.0f * j + l;
  }
};

// Both parts of 2 output points and 1 off-body point: the vector and the
// five-level histories take the next newer level (the newest kept); the
// three-level scalar on levels (0, 1, 4) + 10 j gets level 0 =
// l1 + c ((l2 - 2 l1) + l0) and keeps levels 1 and 2.
TEST(StepHistoryAging, OutputAndOffbodyPointsMoveOneLevel) {
  Model m(2, 1);
  m.run.time_filter_coef = 0.2f;
  bvp::age_step_histories(m.bvp, m.offbody, m.run);
  const OFFBODY_ARRAYS& o = m.offbody.arrays;
  for (int part = 0; part < 2; ++part) {
    SCOPED_TRACE("part " + std::to_string(part));
    const float sign = part == 0 ? 1.0f : -1.0f;
    const auto& vec = part ? o.outpt_vector_hist_asym : o.outpt_vector_hist;
    const auto& sc3 = part ? o.outpt_scalar3_hist_asym : o.outpt_scalar3_hist;
    const auto& sc5 = part ? o.outpt_scalar5_hist_asym : o.outpt_scalar5_hist;
    const auto& off5 = part ? o.offbody_scalar5_hist_asym : o.offbody_scalar5_hist;
    for (int32_t j = 1; j <= 2; ++j) {
      for (int l = 0; l <= 4; ++l) {
        const float newer = static_cast<float>(l < 4 ? l + 1 : 4);
        EXPECT_EQ(sc5(l, j), sign * (10.0f * j + newer));
        for (int k = 1; k <= 3; ++k)
          EXPECT_EQ(vec(l, k, j), sign * (100.0f * k + 10.0f * j + newer));
      }
      const float l0 = sign * (10.0f * j), l1 = sign * (10.0f * j + 1), l2 = sign * (10.0f * j + 4);
      EXPECT_EQ(sc3(0, j), l1 + 0.2f * ((l2 - 2.0f * l1) + l0));
      EXPECT_EQ(sc3(1, j), l1);
      EXPECT_EQ(sc3(2, j), l2);
    }
    for (int l = 0; l <= 4; ++l)
      EXPECT_EQ(off5(l, 1), sign * (10.0f + static_cast<float>(l < 4 ? l + 1 : 4)));
  }
  // The solves' histories aged with them.
  EXPECT_EQ(m.bvp.hist[0].potential(0, 2), 21.0f);
}

// No output points: no point history moves, the off-body points' neither;
// a stage that aged the solves' histories already leaves them to the step's
// end untouched once, and the next step's end ages them again.
TEST(StepHistoryAging, NothingMovesTwice) {
  Model m(0, 1);
  const OFFBODY_ARRAYS before = m.offbody.arrays;
  m.bvp.histories_aged = true;
  bvp::age_step_histories(m.bvp, m.offbody, m.run);
  EXPECT_FALSE(m.bvp.histories_aged);
  EXPECT_EQ(m.bvp.hist[0].potential(0, 2), 20.0f);
  for (auto [got, ref] :
       {std::pair{&m.offbody.arrays.offbody_scalar5_hist, &before.offbody_scalar5_hist},
        std::pair{&m.offbody.arrays.outpt_scalar5_hist, &before.outpt_scalar5_hist},
        std::pair{&m.offbody.arrays.outpt_scalar3_hist, &before.outpt_scalar3_hist}})
    for (int64_t e = 0; e < ref->size(); ++e) EXPECT_EQ(got->data()[e], ref->data()[e]);
  bvp::age_step_histories(m.bvp, m.offbody, m.run);
  EXPECT_EQ(m.bvp.hist[0].potential(0, 2), 21.0f);
}

}  // namespace
}  // namespace tavik::solve

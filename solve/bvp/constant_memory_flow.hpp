#pragma once
// The constant memory flow (READ_CMF): a run that stores it checks that the
// run is long enough for the memory flow to settle and finds the step from
// which it is averaged; a run that reads it takes the stored solution from
// the file FILE_CSTMF (seven lists: the potential, the normal velocity, the
// potential's and the normal velocity's spline coefficients, the
// free-surface elevation and its coefficients, per panel, then the velocity
// triple of every panel), written at the end of a storing run.

#include <cstdint>
#include <string>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

struct CmfOptions {
  int32_t listing = 6;
  int32_t cmf_from_file = 0;     // 1: the file existed and is read; 0: this run stores it
  int32_t unit = 20;             // the file, opened by FILES
  std::string name;              // its name, for messages
  float TSTEP = 0, TMAX = 0;     // time step and run length, non-dimensional
  float SPEEDX = 0, SPEEDY = 0;  // forward and lateral speed, non-dimensional
  int32_t ntot = 0;
  int32_t isym = 0;        // 1 = half body
  int32_t IBERNOULLI = 3;  // 3: the memory flow's Bernoulli term at the output points
  // The run's threads and the body's panel model, for the off-body points of
  // a reading run; a run without off-body points may leave them null.
  const RunState* run = nullptr;
  const geometry::PANEL_ARRAYS* pa = nullptr;
};

// A storing run: the step after which the averaging starts, truncated
// (TMAX + 0.1 TSTEP - tmin) / TSTEP with tmin = max(8 pi SPEEDX, 100 TSTEP);
// a run shorter than tmin stops, one shorter than 2 tmin gets a WARNING. A
// reading run fills the seven arrays and returns cmf_start_step unchanged;
// with off-body points it forms the memory flow's potential there
// (OFFBVP_CMF), its velocity at the output points (out_cmf) and, with
// IBERNOULLI = 3, their steady Bernoulli terms.
//   [in,out] off: the memory-flow sums, the off-body and output-point values
void READ_CMF(const CmfOptions& o, bvp::OffbodyState& off, int32_t& cmf_start_step);

// The end of a storing run: the averages of the run's cmf_count summed
// steps written to FILE_CSTMF, open on run.units.cmf, in the seven lists
// READ_CMF reads; with no step summed the empty file is removed after a
// WARNING (no later run reads it as data).
void write_constant_memory_flow(const input::TavikInp& inp, const RunState& run,
                                bvp::OffbodyState& offbody);

}  // namespace tavik::solve

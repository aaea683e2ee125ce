#pragma once
// Matrix preparation and free-surface operators: the set-up program's
// factorised matrices, the free-surface systems, the local-flow problems.
// This build prepares a calm-water run of a fixed hull, which needs none of
// their contents: the arrays stay as SetArrayDim allocated them.

#include <array>

#include "solve/run_state.hpp"

namespace tavik::solve {

// Reads the factorised matrices and base flow of the set-up journals; sets the
// part selector to 0 and cmf_start_step.
void PRELIM(const input::TavikInp& inp, RunState& run);
void OUTPUT_BFvelocities(const input::TavikInp& inp, RunState& run);
void SETFSC(const input::TavikInp& inp, RunState& run);
void SETFSC_BAND(const input::TavikInp& inp, RunState& run);
void LOCAL(const input::TavikInp& inp, RunState& run);

// The three sparse-solver objects of the free-surface systems, in the order
// SETFSC creates them: the two of the dynamic condition, then the kinematic one.
struct SparseHandle {
  void* symbolic = nullptr;
  void* numeric = nullptr;
  bool created() const { return symbolic != nullptr || numeric != nullptr; }
};
struct SparseHandles {
  std::array<SparseHandle, 3> handles;
};
inline SparseHandles sparse_handles;

// Releases every handle that was created; a handle never created is skipped.
void release_sparse_handles();

}  // namespace tavik::solve

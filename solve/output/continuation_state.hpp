#pragma once
// The continuation state of a restart save: every state the time step reads
// that the restart file's layout does not hold (the mooring lines' count,
// the drift track, the filters' memory, the steering and regulation states,
// the deck water, the slamming and dry-panel histories, ...). SAVE writes
// it after the layout's records as trailing records of the same file, so the
// file and its continuation are renamed into place together and a reader of
// the layout alone still reads the file; READ_RESTART restores it before the
// layout's records, whose presence some of it decides (the spring data).
//
// The trailing records: first a head record, the text "CONTINUATION STATE"
// in 32 characters and the number of items (a 4-byte integer); then one
// record per item, its name in 40 characters and its bytes.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "input/tavik_inp.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/forces/forces_state.hpp"
#include "solve/greenwater/greenwater_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/pressures/pressures_state.hpp"
#include "solve/slamming/slamming_step.hpp"
#include "solve/state/run_state.hpp"
#include "solve/steering/steering_state.hpp"

namespace tavik::solve {

struct ContinuationItem {
  std::string name;  // what the state is, as a refusal names it (at most 40 characters)
  std::function<std::vector<std::byte>()> save;
  // false when the bytes do not fit the state of this run (another size).
  std::function<bool(std::span<const std::byte>)> restore;
};

// The steering, deck-water, slamming and pressure-step states that a
// restart saves and restores beside the run state; the items refer to them.
struct ContinuedStates {
  SteeringState& steering;
  GreenwaterState& greenwater;
  slamming::SlammingState& slamming;
  PressuresState& pressures;
  // The geometry pressures' previous step (panel_pos_prev, wetgeo_vec, wetgeo_val).
  bvp::OffbodyState& offbody;
  // The motion histories.
  MotionsState& motions;
  // The mooring lines.
  ForcesState& forces;
};

// The items of this run, in the order SAVE writes them.
std::vector<ContinuationItem> continuation_items(const input::TavikInp& inp, const RunState& run,
                                                 ContinuedStates states);

inline constexpr const char* continuation_head = "CONTINUATION STATE";
// The item that decides which of the layout's records are present: the
// reader restores it before the layout's records, the others after them.
inline constexpr const char* layout_item = "mooring line count";

}  // namespace tavik::solve

// The force library's own state sized by its code: the components of a run's
// modes, the load-cut groups and the user library's sets only where the input asks for
// them, zero filled, and the sizing's memory check with its records.

#include "solve/forces/forces_state.hpp"

#include <gtest/gtest.h>

#include "input/tavik_inp.hpp"
#include "support/run/exit_program.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::CapturedUnit;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;

TEST(ForcesState, SizedForTheRunsOptionsAndRefusedOverTheMemoryLimit) {
  TempWorkdir wd("forces_state_sizing");
  input::TavikInp inp;
  input::preset_tavik_inp(inp);
  inp.NLOAD2 = 3, inp.USE_DLL = true, inp.NPOSDLL = 2;
  SOLVER_DIMS dims;
  dims.nmot = 8;
  ForcesState f;
  f.FTOT.allocate(2), f.FTOT.fill(3.0f);
  size_forces_state(f, 6, inp, dims);
  for (const auto* v : {&f.FTOT, &f.FG, &f.FV, &f.FINERT, &f.FHULLB, &f.FHULLC, &f.FDLLTOT,
                        &f.FAUXTOT, &f.manoeuvre_force, &f.viscous_damping}) {
    ASSERT_EQ(v->size(), 8u);
    for (float x : *v) EXPECT_EQ(x, 0.0f);
  }
  EXPECT_EQ(f.FMOORING.extent(1), 8);
  EXPECT_EQ(f.FMOORING.extent(2), 4);
  EXPECT_EQ(f.Frud.extent(1), 100);
  EXPECT_EQ(f.Frud.extent(2), 8);
  EXPECT_EQ(f.FDLL.extent(1), 8);
  EXPECT_EQ(f.FDLL.extent(2), 2);
  // Only the second load-cut group is asked for: 3 cuts of 40 components.
  EXPECT_FALSE(f.load_cuts[0].cut_loads.allocated());
  EXPECT_FALSE(f.load_cuts[2].cut_modes_a.allocated());
  EXPECT_EQ(f.load_cuts[1].cut_loads.extent(2), 3);
  EXPECT_EQ(f.load_cuts[1].cut_loads_parts.extent(3), 40);
  EXPECT_EQ(f.load_cuts[1].cut_modes_c.extent(2), 8);

  // Without the options the groups stay empty, even after a sizing with them.
  input::preset_tavik_inp(inp);
  size_forces_state(f, 6, inp, dims);
  EXPECT_FALSE(f.load_cuts[1].cut_loads.allocated());
  EXPECT_EQ(f.FDLL.size(), 0u);

  // 100 x 8 floats of Frud are 3200 bytes: a limit below that stops the run
  // with the sizing's listing records.
  CapturedUnit listing(6, "listing.txt");
  EXPECT_EQ(stop_status([&] { size_forces_state(f, 6, inp, dims, SizingLimits{3199}); }),
            support::error_stop_status);
  const auto lines = listing.lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 3], " ERROR: Detected in SET_ARRAYDIM:");
  EXPECT_EQ(lines[lines.size() - 2], " Can't Allocate required memory");
}

}  // namespace
}  // namespace tavik::solve

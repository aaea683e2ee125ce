// The step rules of a run: the number of steps of its length and the first
// step of a prescribed-motion start.

#include "solve/state/step_counts.hpp"

#include <gtest/gtest.h>

#include "input/tavik_inp.hpp"
#include "runtime/text.hpp"

namespace tavik::solve {
namespace {

TEST(StepRules, StepCountAndFirstStep) {
  // TSTEP = 0.25: an end time within a tenth of a step below a whole step counts it.
  EXPECT_EQ(step_count(0.25f, 10.0f), 40);
  EXPECT_EQ(step_count(0.25f, 9.99f), 40);
  EXPECT_EQ(step_count(0.25f, 10.2f), 40);
  EXPECT_EQ(step_count(0.25f, 10.25f), 41);
  input::TavikInp inp;
  input::preset_tavik_inp(inp);
  inp.TSTEP = 0.25f;
  inp.MODE = -1;
  inp.TPRESCRIBE_START = 1.0f;
  EXPECT_EQ(first_step_rule(inp), 3);
  inp.TPRESCRIBE_START = 0.1f;  // less than half a step
  EXPECT_EQ(first_step_rule(inp), 0);
  inp.MODE = 0;
  inp.TPRESCRIBE_START = 1.0f;
  EXPECT_EQ(first_step_rule(inp), 0);
  inp.FILEPMOT = rt::fixed("motions.dat", 200);
  inp.TPRESCRIBE_START = 0.625f;  // 2.5 rounds away from zero
  EXPECT_EQ(first_step_rule(inp), 2);
}

}  // namespace
}  // namespace tavik::solve

#include "platform/fp_env.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cfenv>
#include <cmath>
#include <csignal>
#include <cstdlib>

namespace tavik::platform {
namespace {

TEST(FpEnvironment, SaveRestoreBringsBackRoundingFlagsAndTraps) {
  FpEnvironment before = save_fp_environment();
  std::feclearexcept(FE_ALL_EXCEPT);
  const int traps_before = enabled_fp_traps();
  {
    FpEnvironmentGuard guard;
    ASSERT_EQ(std::fesetround(FE_DOWNWARD), 0);
    volatile double big = 1e308;
    volatile double r = big * 10.0;
    (void)r;
    EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
    if (supported_fp_traps() & fp_trap_divide_by_zero) {
      ASSERT_TRUE(enable_fp_traps(fp_trap_divide_by_zero));
      EXPECT_TRUE(enabled_fp_traps() & fp_trap_divide_by_zero);
    }
  }
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));
  EXPECT_EQ(enabled_fp_traps(), traps_before);
  restore_fp_environment(before);
}

TEST(FpTraps, EnableDisableRoundTrip) {
  FpEnvironmentGuard guard;
  const int supported = supported_fp_traps();
  if (supported == fp_trap_none) GTEST_SKIP() << "no trap control on this platform";
  ASSERT_TRUE(disable_fp_traps(fp_trap_all));
  EXPECT_EQ(enabled_fp_traps(), fp_trap_none);
  ASSERT_TRUE(enable_fp_traps(supported));
  EXPECT_EQ(enabled_fp_traps(), supported);
  ASSERT_TRUE(disable_fp_traps(fp_trap_overflow));
  EXPECT_EQ(enabled_fp_traps(), supported & ~fp_trap_overflow);
  ASSERT_TRUE(disable_fp_traps(fp_trap_all));
  EXPECT_EQ(enabled_fp_traps(), fp_trap_none);
}

TEST(FpTrapsDeathTest, EnabledDivisionByZeroTraps) {
  if (!(supported_fp_traps() & fp_trap_divide_by_zero)) GTEST_SKIP();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        enable_fp_traps(fp_trap_divide_by_zero);
        volatile double zero = 0.0;
        volatile double r = 1.0 / zero;
        (void)r;
        std::_Exit(0);
      },
      // A sanitizer catches the signal itself and exits with an error.
      [](int status) {
        return (WIFSIGNALED(status) && WTERMSIG(status) == SIGFPE) ||
               (WIFEXITED(status) && WEXITSTATUS(status) != 0);
      },
      "");
}

TEST(FloatingPointHalt, NamesTheHaltAndExitsWithTwo) {
  // An invalid operation under the run's halting ends the process with one
  // line on standard error, not a bare signal.
  EXPECT_EXIT(
      {
        enable_fp_traps(fp_trap_invalid);
        report_fp_halts();
        volatile float zero = 0.0f;
        volatile float q = zero / zero;
        (void)q;
        std::exit(0);
      },
      ::testing::ExitedWithCode(2), "ERROR: Floating-point halt: invalid operation.");
}

}  // namespace
}  // namespace tavik::platform

#include "platform/fp_env.hpp"

#include <initializer_list>

#include "platform/fatal_end.hpp"

namespace tavik::platform {

namespace {

// The trap bits and the C library's exception flags they stand for, one
// pair a trap the library defines (the first pair keeps the table non-empty).
struct TrapFlag {
  int trap;
  int except;
};
constexpr TrapFlag trap_flags[] = {
    {fp_trap_none, 0},
#ifdef FE_INVALID
    {fp_trap_invalid, FE_INVALID},
#endif
#ifdef FE_OVERFLOW
    {fp_trap_overflow, FE_OVERFLOW},
#endif
#ifdef FE_DIVBYZERO
    {fp_trap_divide_by_zero, FE_DIVBYZERO},
#endif
};

int to_except(int mask) {
  int e = 0;
  for (const TrapFlag& f : trap_flags)
    if (mask & f.trap) e |= f.except;
  return e;
}

int from_except(int e) {
  int mask = 0;
  for (const TrapFlag& f : trap_flags)
    if (e & f.except) mask |= f.trap;
  return mask;
}

}  // namespace

#if defined(__GLIBC__)

int supported_fp_traps() {
  // Probe each trap on a saved environment: some targets define the macros
  // but cannot trap.
  std::fenv_t env;
  fegetenv(&env);
  int ok = 0;
  for (int bit : {fp_trap_invalid, fp_trap_overflow, fp_trap_divide_by_zero}) {
    const int e = to_except(bit);
    if (e != 0 && feenableexcept(e) != -1 && (fegetexcept() & e) == e) ok |= bit;
    fesetenv(&env);
  }
  return ok;
}

bool enable_fp_traps(int mask) {
  mask &= fp_trap_all;
  if ((mask & ~supported_fp_traps()) != 0) return false;
  if (mask == 0) return true;
  feclearexcept(to_except(mask));  // a flag raised earlier must not trap at once
  return feenableexcept(to_except(mask)) != -1;
}

bool disable_fp_traps(int mask) {
  mask &= fp_trap_all;
  if (mask == 0) return true;
  return fedisableexcept(to_except(mask)) != -1;
}

int enabled_fp_traps() {
  return from_except(fegetexcept());
}

#else

int supported_fp_traps() {
  return fp_trap_none;
}
bool enable_fp_traps(int mask) {
  return (mask & fp_trap_all) == 0;
}
bool disable_fp_traps(int) {
  return true;
}
int enabled_fp_traps() {
  return fp_trap_none;
}

#endif

FpEnvironment save_fp_environment() {
  FpEnvironment s;
  std::fegetenv(&s.env);
  return s;
}

void restore_fp_environment(const FpEnvironment& saved) {
  std::fesetenv(&saved.env);
}

int raised_fp_flags(int mask) {
  return from_except(std::fetestexcept(to_except(mask)));
}

void clear_fp_flags(int mask) {
  std::feclearexcept(to_except(mask));
}

void report_fp_halts() {
  install_fp_halt_handler();
}

}  // namespace tavik::platform

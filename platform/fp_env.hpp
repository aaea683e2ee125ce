#pragma once
// Floating-point traps (invalid operation, overflow, division by zero) and
// the saving and restoring of the whole floating-point environment.

#include <cfenv>

namespace tavik::platform {

// Trap bits; combine with |.
enum FpTrap : int {
  fp_trap_none = 0,
  fp_trap_invalid = 1,
  fp_trap_overflow = 2,
  fp_trap_divide_by_zero = 4,
  fp_trap_all = 7,
};

// The traps this platform can raise (fp_trap_none where the C library
// cannot enable any).
int supported_fp_traps();
// Turns the traps of the mask on; the others keep their state. False when
// a trap of the mask is not supported or cannot be enabled (then none of
// the mask is changed).
bool enable_fp_traps(int mask);
// Turns the traps of the mask off.
bool disable_fp_traps(int mask);
// The traps that are on now.
int enabled_fp_traps();

// The exception flags of the mask that are raised now, and their clearing.
int raised_fp_flags(int mask);
void clear_fp_flags(int mask);

// A trapped floating-point operation ends the process with a line naming
// the kind ("ERROR: Floating-point halt: invalid operation.") and one naming
// the phase or time step reached, on standard error and in the listing, and
// exit status 2, instead of a bare signal (platform/fatal_end.hpp).
void report_fp_halts();

// The floating-point environment (rounding, raised flags, traps).
struct FpEnvironment {
  std::fenv_t env;
};
FpEnvironment save_fp_environment();
void restore_fp_environment(const FpEnvironment& saved);

// Restores the environment of its construction when it goes out of scope.
class FpEnvironmentGuard {
 public:
  FpEnvironmentGuard() : saved_(save_fp_environment()) {}
  ~FpEnvironmentGuard() { restore_fp_environment(saved_); }
  FpEnvironmentGuard(const FpEnvironmentGuard&) = delete;
  FpEnvironmentGuard& operator=(const FpEnvironmentGuard&) = delete;

 private:
  FpEnvironment saved_;
};

}  // namespace tavik::platform

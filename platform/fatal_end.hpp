#pragma once
// The end of a run that is cut short inside the process: a crash or an
// exit() of a user library the run has called, a trapped floating-point
// operation, an exit() before the run has completed. What the run can still
// do then is done with async-signal-safe calls only:
//   - the ERROR line, and a line naming the phase or time step reached, go
//     to standard error and to the end of the listing (a descriptor of its
//     own, opened when the listing was);
//   - the files registered with rt::add_fatal_cleanup_file (the hidden
//     temporaries of the pending outputs, scratch files, the lock files)
//     are removed; the locks themselves end with the process;
//   - the process ends with status 2 (_exit).
// Buffered records of the units are not written: the data of an open file
// is what reached the disk before the end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tavik::platform {

// The run of a program begins: from now on an exit() before end_run_record
// is an unfinished run (status 2 and an ERROR line naming the program and
// the status it was given). The exit hook is installed once per process.
void begin_run_record(std::string_view program);
// The run has reached its own end: exit() is the program's again; the
// listing's descriptor is closed.
void end_run_record();
// The listing of the run (an empty name forgets it).
void set_fatal_listing(const std::string& name);
// The phase the run is in ("the set-up"; static text, read by the handler
// as it is), and the time step reached within the time loop.
void set_run_phase(const char* phase);
void set_run_step(int64_t step);

// Crash handlers (SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE) for a run that
// calls the user library of the given name. A crash outside a call into the
// library goes on to the handling it had before (a floating-point halt has
// its own, below).
void guard_foreign_library(std::string_view name);

// Marks a call into the user library for its lifetime.
class ForeignCall {
 public:
  ForeignCall();
  ~ForeignCall();
  ForeignCall(const ForeignCall&) = delete;
  ForeignCall& operator=(const ForeignCall&) = delete;
};

// A result area for a user library that ends where an inaccessible page
// begins, so that a write past its end is caught at once and named as such.
class GuardedFloats {
 public:
  GuardedFloats() = default;
  ~GuardedFloats();
  GuardedFloats(const GuardedFloats&) = delete;
  GuardedFloats& operator=(const GuardedFloats&) = delete;
  GuardedFloats(GuardedFloats&& other) noexcept { *this = std::move(other); }
  GuardedFloats& operator=(GuardedFloats&& other) noexcept;
  // n zeroed floats (the area is kept for the next call of the same n);
  // nullptr when the system gives no memory.
  float* zeroed(size_t n);

 private:
  void release();
  void* base_ = nullptr;
  size_t mapped_ = 0, count_ = 0;
  float* data_ = nullptr;
};

// Floating-point halts (SIGFPE) end the run as above with "ERROR:
// Floating-point halt: <kind>." (platform/fp_env.hpp installs it).
void install_fp_halt_handler();

}  // namespace tavik::platform

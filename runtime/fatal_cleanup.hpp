#pragma once
// Files a process must not leave behind when it ends on a fatal signal or an
// unexpected exit: the hidden temporaries of the pending outputs, scratch
// files and the run's lock files. They are registered and forgotten in the
// ordinary flow of the run; unlink_fatal_cleanup_files() is async-signal-safe
// (it reads the registry without locks or allocation and calls only unlink),
// for the crash handler and the exit hook of the run.

#include <string_view>

namespace tavik::rt {

// Registers a file (a relative name is made absolute now, so that the
// handler removes the right file). False when the registry is full: the file
// is then left behind by a fatal end, as before.
bool add_fatal_cleanup_file(std::string_view path);
// Forgets a file (removed or committed by the run itself).
void forget_fatal_cleanup_file(std::string_view path);
// Removes every registered file from the disk (the registry stays).
// Async-signal-safe.
void unlink_fatal_cleanup_files() noexcept;

}  // namespace tavik::rt

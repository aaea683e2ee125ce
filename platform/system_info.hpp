#pragma once
// What the operating system tells about the machine, the user and the
// process.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavik::platform {

// Host name; nullopt when the system gives none.
std::optional<std::string> computer_name();
// Login name of the effective user (password database, then LOGNAME and
// USER); nullopt when none is known.
std::optional<std::string> user_name();
// Machine type, such as "x86_64".
std::string processor_text();
// Operating system and release, such as "Linux 6.1.0-18-amd64".
std::string os_text();
int64_t process_id();
// Value of an environment variable; nullopt when it is not set.
std::optional<std::string> environment_value(const std::string& name);
// Current directory; nullopt when it cannot be told.
std::optional<std::string> working_directory();
// True when the processor runs AVX2 and FMA instructions: the eight-lane
// kernels compiled for them may be called.
bool cpu_has_avx2_fma();

}  // namespace tavik::platform

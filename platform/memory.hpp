#pragma once
// Memory status as the kernel reports it in /proc/meminfo.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavik::platform {

struct MemoryStatus {
  uint64_t total = 0;       // physical memory [bytes]
  uint64_t free = 0;        // unused physical memory [bytes]
  uint64_t available = 0;   // memory available to new work without swapping [bytes]
  uint64_t swap_total = 0;  // swap space [bytes]
  uint64_t swap_free = 0;   // unused swap space [bytes]
};

// Reads the meminfo text ("MemTotal:  16318480 kB" lines). nullopt when
// MemTotal or MemFree is missing or a needed value is unreadable. A kernel
// without MemAvailable gives MemFree + Buffers + Cached as available.
std::optional<MemoryStatus> parse_meminfo(std::string_view text);

// parse_meminfo of the file; nullopt when it cannot be read.
std::optional<MemoryStatus> read_memory_status(const std::string& path = "/proc/meminfo");

}  // namespace tavik::platform

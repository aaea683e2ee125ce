#include "platform/memory.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

namespace tavik::platform {

namespace {

// Value of one "Key: number [kB]" line in bytes; nullopt when unreadable.
std::optional<uint64_t> line_value(std::string_view rest) {
  size_t i = rest.find_first_not_of(" \t");
  if (i == std::string_view::npos) return std::nullopt;
  rest.remove_prefix(i);
  uint64_t v = 0;
  auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
  if (ec != std::errc()) return std::nullopt;
  std::string_view unit(ptr, rest.data() + rest.size() - ptr);
  size_t u = unit.find_first_not_of(" \t");
  unit = (u == std::string_view::npos) ? std::string_view() : unit.substr(u);
  while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) unit.remove_suffix(1);
  if (unit.empty()) return v;
  if (unit == "kB") {
    if (v > UINT64_MAX / 1024) return std::nullopt;
    return v * 1024;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MemoryStatus> parse_meminfo(std::string_view text) {
  std::optional<uint64_t> total, free, available, buffers, cached, swap_total, swap_free;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = (eol == std::string_view::npos) ? std::string_view() : text.substr(eol + 1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = line.substr(0, colon);
    std::optional<uint64_t>* slot = nullptr;
    if (key == "MemTotal")
      slot = &total;
    else if (key == "MemFree")
      slot = &free;
    else if (key == "MemAvailable")
      slot = &available;
    else if (key == "Buffers")
      slot = &buffers;
    else if (key == "Cached")
      slot = &cached;
    else if (key == "SwapTotal")
      slot = &swap_total;
    else if (key == "SwapFree")
      slot = &swap_free;
    if (!slot) continue;
    *slot = line_value(line.substr(colon + 1));
    if (!*slot) return std::nullopt;
  }
  if (!total || !free) return std::nullopt;
  MemoryStatus s;
  s.total = *total;
  s.free = *free;
  s.available = available ? *available : *free + buffers.value_or(0) + cached.value_or(0);
  s.swap_total = swap_total.value_or(0);
  s.swap_free = swap_free.value_or(0);
  return s;
}

std::optional<MemoryStatus> read_memory_status(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return parse_meminfo(text.str());
}

}  // namespace tavik::platform

#include "runtime/fatal_cleanup.hpp"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tavik::rt {

namespace {

// Each slot holds a heap copy of an absolute path or nullptr. The copies are
// made and freed outside signal handlers; a handler only loads the pointers.
constexpr int slot_count = 512;
std::atomic<char*> slots[slot_count];
static_assert(std::atomic<char*>::is_always_lock_free);

std::string absolute(std::string_view path) {
  std::string p(path);
  if (!p.empty() && p[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) p = std::string(cwd) + "/" + p;
  }
  return p;
}

}  // namespace

bool add_fatal_cleanup_file(std::string_view path) {
  if (path.empty()) return true;
  const std::string p = absolute(path);
  char* copy = ::strdup(p.c_str());
  if (copy == nullptr) return false;
  for (std::atomic<char*>& s : slots) {
    char* expected = nullptr;
    if (s.compare_exchange_strong(expected, copy)) return true;
  }
  std::free(copy);
  return false;
}

void forget_fatal_cleanup_file(std::string_view path) {
  if (path.empty()) return;
  const std::string p = absolute(path);
  for (std::atomic<char*>& s : slots) {
    char* held = s.load();
    if (held == nullptr || p != held) continue;
    if (s.compare_exchange_strong(held, nullptr)) {
      std::free(held);
      return;
    }
  }
}

void unlink_fatal_cleanup_files() noexcept {
  for (std::atomic<char*>& s : slots)
    if (const char* p = s.load(); p != nullptr) (void)::unlink(p);
}

}  // namespace tavik::rt

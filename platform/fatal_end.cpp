#include "platform/fatal_end.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "runtime/fatal_cleanup.hpp"

namespace tavik::platform {

namespace {

// What the handlers read: plain atomics and fixed buffers, written in the
// ordinary flow of the run.
std::atomic<bool> run_active{false};
std::atomic<bool> exit_hook_installed{false};
std::atomic<int> listing_fd{-1};
std::atomic<const char*> run_phase{nullptr};
std::atomic<int64_t> run_step{-1};
std::atomic<int> foreign_calls{0};
std::atomic<uintptr_t> guard_begin{0}, guard_end{0};
std::atomic<bool> ending{false};

constexpr size_t name_capacity = 512;
char program_name[name_capacity];
char library_name[name_capacity];

constexpr int guarded_signals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE};
struct sigaction previous_action[NSIG];
bool handler_installed[NSIG];

void copy_name(char (&to)[name_capacity], std::string_view from) {
  const size_t n = from.size() < name_capacity - 1 ? from.size() : name_capacity - 1;
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// A line builder for the handlers: no allocation, no locale.
struct Text {
  char buf[4096];
  size_t len = 0;
  void add(const char* s) {
    while (s != nullptr && *s != '\0' && len < sizeof buf) buf[len++] = *s++;
  }
  void add(int64_t v) {
    char digits[24];
    int n = 0;
    const bool negative = v < 0;
    uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (negative) add("-");
    while (n > 0 && len < sizeof buf) buf[len++] = digits[--n];
  }
};

void write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w <= 0) return;
    data += w;
    n -= static_cast<size_t>(w);
  }
}

// The lines after the end of the listing: the listing is written at explicit
// offsets, so its descriptor's position says nothing; its size does.
void append_to_listing(const Text& t) {
  const int fd = listing_fd.load();
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  off_t at = st.st_size;
  char last = '\n';
  if (at > 0 && ::pread(fd, &last, 1, at - 1) != 1) last = '\n';
  if (last != '\n') {
    if (::pwrite(fd, "\n", 1, at) != 1) return;
    ++at;
  }
  const char* p = t.buf;
  size_t n = t.len;
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, n, at);
    if (w <= 0) return;
    p += w, n -= static_cast<size_t>(w), at += w;
  }
}

// Writes the ERROR line (the text given) and where the run was, removes the
// run's temporaries and lock files and ends the process with status 2.
[[noreturn]] void end_run(Text& t) {
  // A second fatal signal while ending (another thread) only waits for the
  // first one's exit.
  if (ending.exchange(true)) {
    const struct timespec wait = {2, 0};
    ::nanosleep(&wait, nullptr);
    ::_exit(2);
  }
  t.add("\n");
  if (const int64_t step = run_step.load(); step >= 0) {
    t.add("The run stopped in time step ");
    t.add(step);
    t.add(".\n");
  } else if (const char* phase = run_phase.load(); phase != nullptr) {
    t.add("The run stopped in ");
    t.add(phase);
    t.add(".\n");
  }
  write_all(2, t.buf, t.len);
  append_to_listing(t);
  rt::unlink_fatal_cleanup_files();
  ::_exit(2);
}

const char* signal_text(int sig, const siginfo_t* info) {
  switch (sig) {
    case SIGSEGV: {
      const uintptr_t a = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
      if (a != 0 && a >= guard_begin.load() && a < guard_end.load())
        return "SIGSEGV, an access past the end of its result";
      return "SIGSEGV, invalid memory access";
    }
    case SIGBUS:
      return "SIGBUS, bus error";
    case SIGABRT:
      return "SIGABRT, abort";
    case SIGILL:
      return "SIGILL, illegal instruction";
    case SIGFPE:
      return "SIGFPE, arithmetic exception";
    default:
      return "a fatal signal";
  }
}

const char* fp_kind(const siginfo_t* info) {
  switch (info != nullptr ? info->si_code : 0) {
    case FPE_FLTINV:
      return "invalid operation";
    case FPE_FLTOVF:
      return "overflow";
    case FPE_FLTDIV:
      return "division by zero";
    case FPE_INTDIV:
      return "integer division by zero";
    default:
      return "arithmetic exception";
  }
}

void library_line(Text& t, const char* what) {
  t.add("ERROR: the user force library ");
  t.add(library_name);
  t.add(" ended the run (");
  t.add(what);
  t.add(")");
}

// A crash that is not the library's goes to the handling it had before: a
// fault is raised again by the instruction on return, a sent signal is
// raised again and delivered once this handler returns.
void pass_on(int sig, const siginfo_t* info) {
  ::sigaction(sig, &previous_action[sig], nullptr);
  if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

void fatal_signal(int sig, siginfo_t* info, void*) {
  Text t;
  if (foreign_calls.load() > 0) {
    library_line(t, signal_text(sig, info));
    end_run(t);
  }
  if (sig == SIGFPE) {
    t.add("ERROR: Floating-point halt: ");
    t.add(fp_kind(info));
    t.add(".");
    end_run(t);
  }
  pass_on(sig, info);
}

void install(int sig) {
  struct sigaction action {};
  action.sa_sigaction = fatal_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  if (::sigaction(sig, &action, &before) != 0) return;
  // Installed twice (the halts, then the library): the handling before ours
  // stays the one found first.
  if (!handler_installed[sig]) previous_action[sig] = before;
  handler_installed[sig] = true;
}

// An exit() while the run is active: the library's (inside a call into it)
// or an unfinished run's; either way status 2.
void unfinished_exit(int status) {
  if (!run_active.load()) return;
  Text what;
  if (status >= 0) {
    what.add("exit status ");
    what.add(static_cast<int64_t>(status));
  } else {
    what.add("exit");
  }
  what.buf[what.len < sizeof what.buf ? what.len : sizeof what.buf - 1] = '\0';
  Text t;
  if (foreign_calls.load() > 0) {
    library_line(t, what.buf);
  } else {
    t.add("ERROR: ");
    t.add(program_name);
    t.add(": the run ended before it was complete (");
    t.add(what.buf);
    t.add(")");
  }
  end_run(t);
}

#if defined(__GLIBC__)
void exit_hook(int status, void*) {
  unfinished_exit(status);
}
#else
void exit_hook() {
  unfinished_exit(-1);
}
#endif

}  // namespace

void begin_run_record(std::string_view program) {
  copy_name(program_name, program);
  run_phase.store(nullptr);
  run_step.store(-1);
  if (!exit_hook_installed.exchange(true)) {
#if defined(__GLIBC__)
    ::on_exit(exit_hook, nullptr);
#else
    std::atexit(exit_hook);
#endif
  }
  run_active.store(true);
}

void end_run_record() {
  run_active.store(false);
  set_fatal_listing("");
  run_phase.store(nullptr);
  run_step.store(-1);
}

void set_fatal_listing(const std::string& name) {
  // Read access too, to see whether the listing ends inside a line.
  int fd = name.empty() ? -1 : ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && !name.empty()) fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
  const int before = listing_fd.exchange(fd);
  if (before >= 0) ::close(before);
}

void set_run_phase(const char* phase) {
  run_step.store(-1);
  run_phase.store(phase);
}

void set_run_step(int64_t step) {
  run_step.store(step);
}

void guard_foreign_library(std::string_view name) {
  copy_name(library_name, name);
  static bool prepared = false;
  if (!prepared) {
    prepared = true;
    // A library that overflows its stack still gets its line: the handler
    // of this thread runs on a stack of its own.
    static char handler_stack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = handler_stack;
    ss.ss_size = sizeof handler_stack;
    (void)::sigaltstack(&ss, nullptr);
    // The hook again, so that it runs before what the run has registered
    // since its start (exit handlers run last first).
#if defined(__GLIBC__)
    ::on_exit(exit_hook, nullptr);
#else
    std::atexit(exit_hook);
#endif
  }
  for (int sig : guarded_signals) install(sig);
}

void install_fp_halt_handler() {
  install(SIGFPE);
}

ForeignCall::ForeignCall() {
  foreign_calls.fetch_add(1);
}
ForeignCall::~ForeignCall() {
  foreign_calls.fetch_sub(1);
}

GuardedFloats::~GuardedFloats() {
  release();
}

GuardedFloats& GuardedFloats::operator=(GuardedFloats&& other) noexcept {
  if (this != &other) {
    release();
    base_ = std::exchange(other.base_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
    count_ = std::exchange(other.count_, 0);
    data_ = std::exchange(other.data_, nullptr);
  }
  return *this;
}

void GuardedFloats::release() {
  if (base_ == nullptr) return;
  const uintptr_t guard =
      reinterpret_cast<uintptr_t>(base_) + mapped_ - static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  if (guard_begin.load() == guard) {
    guard_begin.store(0);
    guard_end.store(0);
  }
  ::munmap(base_, mapped_);
  base_ = nullptr;
  data_ = nullptr;
  mapped_ = count_ = 0;
}

float* GuardedFloats::zeroed(size_t n) {
  if (base_ == nullptr || n != count_) {
    release();
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t bytes = n * sizeof(float);
    const size_t pages = bytes == 0 ? 1 : (bytes + page - 1) / page;
    const size_t total = (pages + 1) * page;
    void* p = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    char* guard = static_cast<char*>(p) + pages * page;
    if (::mprotect(guard, page, PROT_NONE) != 0) {
      ::munmap(p, total);
      return nullptr;
    }
    base_ = p;
    mapped_ = total;
    count_ = n;
    data_ = reinterpret_cast<float*>(guard - bytes);
    guard_begin.store(reinterpret_cast<uintptr_t>(guard));
    guard_end.store(reinterpret_cast<uintptr_t>(guard) + page);
  }
  std::memset(data_, 0, count_ * sizeof(float));
  return data_;
}

}  // namespace tavik::platform

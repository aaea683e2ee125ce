#pragma once
// Per-thread scratch of the solver's libraries. Each library keeps the work
// buffers of its threads in a scratch object of its own folder (the free
// surface's in solve/free_surface/free_surface_scratch.hpp, the BVP's in
// solve/bvp/bvp_scratch.hpp, the pressure step's in
// solve/pressures/pressure_scratch.hpp), one slot per thread of the largest
// team the run can start, held by that library's own state. Nothing read
// from a slot carries over from one call to the next but buffer sizes, the
// pieces a region's threads were handed and the team choices of the
// substitutions.

#include <omp.h>

#include <cstdint>
#include <memory>

namespace tavik::solve {

// The slot of the calling thread: its number in the innermost parallel
// region that has a team (0 outside every region, and for the thread that
// starts a region). A region inside a team's thread runs on that thread
// alone and keeps its slot; the solver runs one level of teams (the
// OpenMP default it keeps), so no two threads running at once share one.
inline int32_t thread_slot() {
  for (int32_t level = omp_get_level(); level >= 1; --level)
    if (omp_get_team_size(level) > 1) return omp_get_ancestor_thread_num(level);
  return 0;
}

// The slots a scratch object holds: the largest team a region of the run can
// have (the loops' count, the processors of the process, the run's own
// count, whichever is largest).
int32_t scratch_slots(int32_t run_threads);

// One Slot per thread of the largest team: sized once, when its owner is
// made (outside every parallel region); mine() is the calling thread's.
template <class Slot>
class PerThread {
 public:
  explicit PerThread(int32_t slots) : count_(slots < 1 ? 1 : slots), slots_(new Slot[count_]) {}
  int32_t size() const { return count_; }
  Slot& operator[](int32_t slot) { return slots_[slot]; }
  Slot& mine() { return slots_[checked(thread_slot())]; }

 private:
  // A team larger than the slots would share one between two threads.
  int32_t checked(int32_t slot) const { return slot < count_ ? slot : too_many_threads(slot); }
  [[noreturn]] static int32_t too_many_threads(int32_t slot);
  int32_t count_;
  std::unique_ptr<Slot[]> slots_;
};

// Writes the error line naming the thread and stops the process: a team
// was started larger than the one the scratch was sized for.
[[noreturn]] void scratch_slot_fault(int32_t slot);

template <class Slot>
int32_t PerThread<Slot>::too_many_threads(int32_t slot) {
  scratch_slot_fault(slot);
}

// A library's scratch as a member of its state: the state's header needs
// only the scratch's name (the scratch's types are the library's routines'),
// and the library's code that makes it gives the deleter.
template <class T>
using OwnedScratch = std::unique_ptr<T, void (*)(T*)>;

}  // namespace tavik::solve

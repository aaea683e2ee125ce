#include "solve/state/thread_scratch.hpp"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace tavik::solve {

int32_t scratch_slots(int32_t run_threads) {
  return std::max({omp_get_max_threads(), omp_get_num_procs(), run_threads, 1});
}

void scratch_slot_fault(int32_t slot) {
  // Reached inside a parallel region, where no exception may leave: the
  // line goes to standard error and the process stops at once.
  std::fprintf(stderr,
               "ERROR: thread_slot: thread %d of a team larger than the scratch of the "
               "run's largest team\n",
               static_cast<int>(slot));
  std::terminate();
}

}  // namespace tavik::solve

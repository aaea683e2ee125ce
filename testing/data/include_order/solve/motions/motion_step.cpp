#include "solve/state/run_state.hpp"
  #  include "solve/bvp/bvp_state.hpp"

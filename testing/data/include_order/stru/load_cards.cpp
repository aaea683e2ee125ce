#include "fourier/harmonic_fit.hpp"
#include "input/tavik_inp.hpp"

// tavik_fourier: harmonic analysis of the solver's time series into
// frequency-domain transfer functions, mean values and result tables.
#include "fourier/fourier_main.hpp"
#include "support/run/program_entry.hpp"

int main(int argc, char** argv) {
  return tavik::support::program_entry("TAVIK_FOURIER", argc, argv, tavik::fourier::fourier_main);
}

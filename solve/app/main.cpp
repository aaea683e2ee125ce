// tavik_solve: time-domain simulation of wave loads on a ship's panel model.
#include "solve/tavik_solve.hpp"
#include "support/run/program_entry.hpp"

int main(int argc, char** argv) {
  return tavik::support::program_entry("TAVIK_SOLVE", argc, argv, tavik::solve::TAVIK_SOLVE);
}

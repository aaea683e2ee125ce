// tavik_shapshots: picks the solver's records at requested times and writes
// each time as a time-domain load case for the load-transfer program.
#include "snapshots/snapshots_main.hpp"
#include "support/run/program_entry.hpp"

int main(int argc, char** argv) {
  return tavik::support::program_entry("TAVIK_SNAPSHOTS", argc, argv,
                                       tavik::snapshots::snapshots_main);
}

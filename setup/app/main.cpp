// tavik_setup: influence matrices of the panel method and their journal files.
#include "setup/setup_driver.hpp"
#include "support/run/program_entry.hpp"

int main(int argc, char** argv) {
  return tavik::support::program_entry("TAVIK_SETUP", argc, argv, tavik::setup::SETUP);
}

// tavik_stru: matches the loaded sides of a structural model to the
// hydrodynamic panels and transfers the wave loads onto them.
#include "stru/stru_main.hpp"
#include "support/run/program_entry.hpp"
#include "support/run/system_queries.hpp"

int main(int argc, char** argv) {
  return tavik::support::program_entry("TAVIK_STRU", argc, argv, [] {
    tavik::stru::stru_register();
    std::array<std::string, 6> texts;
    (void)tavik::support::CallNamedRoutine(tavik::support::FindNamedRoutine("AppMain"), texts);
  });
}

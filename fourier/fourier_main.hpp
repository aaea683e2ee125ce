#pragma once
// The spine of the Fourier program: it names the run, reads the analysis
// parameters and the run list, reads, checks and sorts the solver runs, and
// analyses every speed and heading.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tavik::fourier {

struct FourierIdentity {
  std::string name;     // "TAVIK_FOURIER" (13 characters)
  std::string title;    // 100 characters
  std::string version;  // 10
  std::string text1;    // 10, blank
  std::string text2;    // 100, blank
  std::string date;     // build date DD-MON-YYYY (11)
};
FourierIdentity fourier_ident();

// For forced oscillations: per rigid-body mode the number of frequency
// entries of the heading before the first selected run of that mode (the
// runs' entries follow one another in the order given); 0 for a mode that
// no run forces.
//   [in] selected_runs: dataset numbers of the heading, in analysis order
std::array<int32_t, 6> forced_mode_starts(const std::vector<int32_t>& selected_runs);

// The run; stops through exit_program (status 2 after an error).
void fourier_main();

}  // namespace tavik::fourier

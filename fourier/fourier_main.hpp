#pragma once
// The spine of the Fourier program: it names the run, reads the analysis
// parameters and the run list, and (in later steps) reads, checks and sorts
// the solver runs and analyses every speed and heading.

#include <string>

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

// The run; stops through exit_program (status 2 after an error).
void fourier_main();

}  // namespace tavik::fourier

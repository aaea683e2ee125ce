#pragma once
// The analysis parameters of a Fourier run, from command-line keywords or
// from the namelist FOURIER_PARAMETERS, and the opening of the run list.

#include <cstdint>
#include <string>

namespace tavik::fourier {

// Without the keyword RUNS the parameters are keywords and the run list is
// <input>.inp; with it they are the group FOURIER_PARAMETERS of <input>.inp
// and the run list is <runs>.inp. On return the parameters are in
// fourier_scalars and the run list is open on input_unit at its start.
//   [in] input_unit, print_unit; run_name (the run's <input>, 96 characters)
void read_fourier_parameters(int32_t input_unit, int32_t print_unit, const std::string& run_name);

}  // namespace tavik::fourier

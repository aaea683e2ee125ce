#pragma once
// The dataset table of a Fourier run: one record per solver run named in the
// run list, filled from the run's input, its sheet file and its
// ship-parameter file.

#include <cstdint>
#include <string>

namespace tavik::fourier {

// Unit on which a run's input, set-up input, sheet file, ship-parameter file
// and selected-pressure header are read, one after the other.
inline constexpr int32_t dataset_unit = 11;

// Reads every run of the run list (open on input_unit at its start) into
// fourier_datasets; nsets is their number. The run list is closed on return.
//   [out] status: 0
// A run input that cannot be opened stops the run with status 1.
void read_datasets(int32_t& status);

// Reads the solver input of dataset i (its run_name set) into its record:
// copied members, run kind, wave components, point sets, selected pressure
// points (from the run, its selected-pressure series header or
// LOCALPRES.INP) and the hydrostatic-pressure decision.
//   [in] i (1-based)   [out] status: 0
void readinp(int32_t i, int32_t& status);

}  // namespace tavik::fourier

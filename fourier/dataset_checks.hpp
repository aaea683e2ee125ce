#pragma once
// Whether the solver runs of a Fourier analysis can be analysed together,
// and the preparation of each run's wave components for the harmonic fit.

#include <cstdint>

namespace tavik::fourier {

// Which kinds of run may be combined (forced oscillations only with each
// other, never with restrained runs); forced oscillations at a heading other
// than 90 degrees are dropped from the table. Stops the run (status 2) when
// the combination cannot be analysed or no run is left. Sets nmodes.
void check_dataset_combination();

// Prepares the wave components of dataset i: radians, wave and encounter
// frequencies, removal of a component of zero encounter frequency, the
// harmonics of a nonlinear single-wave run, the record length. A calm-sea
// run gets one artificial component.
//   [in] i (1-based)
//   [in,out] status: 0 on entry; 1 asks for the run to be excluded
void check_dataset(int32_t i, int32_t& status);

// Three listing tables of the ship parameters of all runs side by side.
void print_dataset_comparison();

// The runs of one analysis share one hull: their principal particulars and
// mass data (ship-parameter files) agree within 1e-3 of their size (lengths
// of the ship length), the rounding of the three digits the solver may write
// them with. Runs of another hull or loading condition would be mixed into
// one transfer function: stops the run (status 2) naming both runs and the
// particular.
void check_same_hull();

// For the detailed diffraction pressures of restrained runs: one speed and
// equal component counts per heading; sizes ndetail_freqs and allocates
// the collection.
void check_fixed_body_details();

}  // namespace tavik::fourier

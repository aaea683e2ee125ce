#pragma once
// The grouping of the solver runs of a Fourier analysis by forward speed and
// wave heading, and the analysis frequencies over the wave-frequency
// interval that every speed and heading covers.

namespace tavik::fourier {

// Speeds and headings are equal within 1.0E-4 (m/s, radians).
inline constexpr float speed_heading_tolerance = 1.0e-4f;
bool same_heading(float a, float b);

// Drops the excluded runs (run_name "0") for good and builds speed_groups,
// headings, nspeeds, nheadings, omega_low, omega_high and, for positive
// counts, outfreqs and outfreqs_load. A speed that lacks a run for one of
// the headings is left out. Stops the run (status 2) when no run or no
// speed is left.
void sort_data();

}  // namespace tavik::fourier

#pragma once
// The frequency-domain panel pressures of the frequency-to-time run: the
// ".5p" file, or the ".5pr" (radiation) and ".5pd" (diffraction) pair of
// FILEPATH_F2TP, read into modf2t's PD and PR with their ordered frequency
// and heading tables.

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/farray.hpp"

namespace tavik::f2t {

// The pressure files, their counts and the ordered tables.
struct PressureRaoData {
  int32_t unit_5p = 0, unit_5pr = 0, unit_5pd = 0;
  std::string name_5p, name_5pr, name_5pd;
  int32_t rao_nfreq = 0;                   // frequency groups of the .5p or .5pr file
  int32_t rao_nfreq_diffraction = 0;       // frequency groups of the diffraction data
  int32_t rao_nhead = 0;                   // headings of the first diffraction group
  rt::FArray<float, 1> rao_freq_read;      // (rao_nfreq) group frequency in file order [rad/s]
  rt::FArray<float, 1> rao_frequencies;    // (rao_nfreq) ascending [rad/s]
  rt::FArray<int32_t, 1> rao_freq_rank;    // (rao_nfreq) position of each file group
  rt::FArray<float, 1> rao_headings_read;  // (rao_nhead) first group's headings in file order [deg]
  rt::FArray<float, 1> rao_headings;       // (rao_nhead) ascending [deg]
  rt::FArray<int32_t, 1> rao_head_rank;    // (rao_nhead) position of each file heading
  rt::FArray<float, 3> pd_re, pd_im;       // (panel, frequency, heading) [Pa/m]
  rt::FArray<float, 3> pr_re, pr_im;       // (panel, mode, frequency) [Pa/m, Pa/rad]
};
inline PressureRaoData pressure_rao_data;

// "TIME LOG: <what>", the step, and its CPU time ("Time spent (s)").
void time_log_step(int32_t listing_unit, const char* what, const std::function<void()>& step);

// Opens the files of kind (1 ".5p", 2 and 3 ".5pr" and ".5pd") and refuses
// any that holds NAN or INF, naming file and line.
void CheckNaN_In_5pFiles(int32_t listing_unit, int32_t kind, const std::string& path);
void check_nan_in_file(int32_t unit, int32_t listing_unit, const std::string& file);

void read_5pr_panel_count(int32_t listing_unit, int32_t& npanel);
void count_5p_frequencies(int32_t listing_unit, int32_t kind, int32_t& nfreq);
void count_5p_headings(int32_t listing_unit, int32_t kind, int32_t npanel, int32_t& nfreq,
                       int32_t& nhead);
void read_sort_frequencies(int32_t listing_unit, int32_t kind);
void read_sort_headings(int32_t listing_unit, int32_t kind, int32_t npanel);
// Dimensional values: diffraction times rho g, radiation of the .5p times
// rho g (rho g L for rotations), of the .5pr times rho omega^2 L (L^2).
void read_pressure_values(int32_t listing_unit, int32_t kind, int32_t npanel, float rho, float L,
                          float g);

// The dimensional values as read (before PD's conjugation), ordered by
// frequency and heading: "Tavik.5pr" (radiation) and "Tavik.5pd"
// (diffraction) in the working directory, each closed when complete.
void write_dimensional_5p(int32_t listing_unit, int32_t npanel);

// A zero total-pressure table ptot(npantot, nmot).
void allocate_total_pressure(int32_t listing_unit);

// The whole import into PD (the conjugate of the file's pair) and PR, and a
// zero total-pressure table ptot(npantot, nmot). rho [kg/m^3]
void READANDGETCOMPLEXPRES(int32_t listing_unit, float rho);

}  // namespace tavik::f2t

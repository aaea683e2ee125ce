#pragma once
// The plain frequency-domain result files of a Fourier run, <input>.fmout,
// .mean and one file per kind of result: created at the start of the run,
// each only when its kind of result exists, headed by the title block of the
// ship parameters, and written by the analyses and the table printers until
// the run ends.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tavik::fourier {

// Units of the result files (the .mean unit is mean_file_unit).
inline constexpr int32_t fmout_unit = 103;        // motion amplitudes, steady results
inline constexpr int32_t relout_unit = 104;       // relative motions
inline constexpr int32_t prout_unit = 105;        // selected and diffraction pressures
inline constexpr int32_t ptfor_unit = 107;        // point forces
inline constexpr int32_t dllout_unit = 108;       // external-library forces
inline constexpr int32_t ldout_unit = 110;        // total sectional loads
inline constexpr int32_t welout_unit = 112;       // wave elevations
inline constexpr int32_t offout_unit = 113;       // off-body fluid kinematics
inline constexpr int32_t pressure_5p_unit = 114;  // .5pr or .5pd panel pressures
// Sectional-load parts: inertia, gravity, hydrostatic, Froude-Krylov,
// radiation/diffraction.
inline constexpr std::array<int32_t, 5> load_part_units{115, 116, 117, 118, 119};

// The files of the run that are open, by unit and name.
struct ResultFiles {
  std::vector<int32_t> units;
  std::vector<std::string> names;
  bool is_open(int32_t unit) const;
};
inline ResultFiles result_files;

// Opens the run's result files, named <run_name><extension>, in their fixed
// order and writes their heads. A file that cannot be created, or a head
// that cannot be written, stops the run with the file named.
void open_result_files(const std::string& run_name);

// The checked close of every result file (at the end of a complete run).
void close_result_files();

}  // namespace tavik::fourier

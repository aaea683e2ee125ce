#pragma once
// The input entries of the set-up, Fourier, load-transfer and snapshot
// programs. Each reads the run input through the one reader, hands back the
// members its program needs and keeps the rest in storage of its own; the
// program-wide members are read in place whichever entry is used.

#include <cstdint>
#include <string>

#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"

namespace tavik::input {

// Unit on which the Fourier entry reads the solver's "_fdll" series.
inline constexpr int32_t fdll_series_unit = 20;

// The set-up program's entry (and the Fourier program's, on each set-up
// input): the geometry, journal and influence-method members.
void read_input_plain(int32_t input_unit, int32_t log_unit, TavikInp& inp);

// The Fourier program's entry for one solver run: the run's waves, cuts (from
// the mass file when LOUTGLO), output points and files. Rejects the wave
// models without component information; with the user force library at
// NPOSDLL positions and FILEPR given, reads the positions and Morison nodes
// from the solver's "_fdll" series.
//   [out] fdll_series_name     FILEFRC + "_fdll", or "0" when not wanted (200 characters)
//   [out] dll_force_positions  3 x NPOSDLL: x, y, z of each library position
//   [out] dll_morison_nodes    NPOSDLL Morison node numbers
// A series that cannot be opened or read stops the run after "Error reading:".
void read_input_fourier(int32_t input_unit, int32_t log_unit, TavikInp& inp,
                        std::string& fdll_series_name, rt::FArray<float, 2>& dll_force_positions,
                        rt::FArray<int32_t, 1>& dll_morison_nodes);

// The load-transfer and snapshot programs' entry.
//   [out] faux_series_name, fdll_series_name  FILEFRC + "_faux" / "_fdll", or "0"
//   [out] morison_faux_lt_only                1 when only prescribed auxiliary forces
//                                             are transferred through the Morison model
void read_input_stru(int32_t input_unit, int32_t log_unit, TavikInp& inp,
                     std::string& faux_series_name, std::string& fdll_series_name,
                     int32_t& morison_faux_lt_only);

// The load-transfer program's entry for the Morison-only transfer of
// prescribed auxiliary forces.
void read_input_morison_lt(int32_t input_unit, int32_t log_unit, TavikInp& inp,
                           int32_t& morison_faux_lt_only);

// Mass and load-cut members with the mass record of the run input.
//   [out] mass_properties  RGYR_X, RGYR_Y, RGYR_Z, MOM_XZ, then zeros (100 reals)
void read_input_mass_loads(int32_t input_unit, int32_t log_unit, TavikInp& inp,
                           rt::FArray<float, 1>& mass_properties);

}  // namespace tavik::input

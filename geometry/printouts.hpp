#pragma once
// Listing blocks of the panel model: the sheet table ("GRID INFORMATION"),
// the principal particulars of the set-up program and the solver's
// hydrostatic, mass and matrix report, in dimensional units. The Fourier
// program reads these blocks back by line and column, so their layout is
// fixed. A failed write stops the run.

#include <cstdint>
#include <string>

#include "runtime/farray.hpp"

namespace tavik::geometry {

// Loading condition of the sheet file: translations non-dimensional, angles [rad].
struct LoadingCondition {
  float DX = 0, DY = 0, DZ = 0;
  float HEEL = 0, TRIM = 0, ROTZ = 0;
  bool ROTATE_FIRST = false;
};

// The sheet table under the title of the sheet file.
//   [in] unit, name, nsheet, NP1, NP2, NP, KP, MP
void print_grid_info(int32_t unit, const std::string& name, int32_t nsheet,
                     const rt::FArray<int32_t, 1>& NP1, const rt::FArray<int32_t, 1>& NP2,
                     const rt::FArray<int32_t, 1>& NP, const rt::FArray<int32_t, 1>& KP,
                     const rt::FArray<int32_t, 1>& MP);

// Particulars of STATIC as the set-up program prints them, non-dimensional on
// entry.
struct PrincipalParticulars {
  float overall_length = 0;
  float waterline_length = 0;
  float draft = 0;
  float beam = 0;
  float volume = 0;
  float wetted_area = 0;
  float LCB = 0, TCB = 0, VCB = 0;
};

// Prints the "PRINCIPAL PARTICULARS" block. Turns its arguments dimensional in
// place with the reference length L [m]: the lengths, LCB, TCB, VCB, DX and DZ
// times L, the volume times L^3, the area times L^2 (DY stays as it was); a
// waterline length beyond 1e15 (none found) becomes 0.
//   [in] unit  [in,out] p, lc  [in] L
void print_principal_particulars(int32_t unit, PrincipalParticulars& p, LoadingCondition& lc,
                                 float L);

// Inputs of the solver's mass-data report; all non-dimensional but rho, g, L.
struct MassDataReport {
  int32_t n = 6;  // number of modes (6 rigid-body + flexible)
  float rho = 0;  // water density [M/L^3]
  float g = 0;    // acceleration of gravity [L/T^2]
  float draft = 0, beam = 0;
  float V = 0;  // displaced volume; raised to 1e-20 in place
  float S = 0;  // wetted area
  float LCB = 0, TCB = 0, VCB = 0;
  float mass = 0;  // mass / (rho L^3)
  float xg = 0, yg = 0, zg = 0;
  float radii[3] = {0, 0, 0};                         // radii of gyration roll, pitch, yaw
  const rt::FArray<float, 2>* mass_matrix = nullptr;  // n x n
  const rt::FArray<float, 2>* A = nullptr;            // restoring matrix, n x n
  const rt::FArray<float, 2>* H = nullptr;            // hydrostatic restoring matrix, n x n
  LoadingCondition lc;
  float xwl_max = 0, xwl_min = 0;                  // waterline x range of the sheet file
  float xdry_max = 0, xdry_min = 0;                // x range of the dry panel geometry
  const rt::FArray<float, 2>* ADD_REST = nullptr;  // additional restoring, 6 x 6
  const rt::FArray<float, 2>* morison = nullptr;   // Morison restoring, 6 x 6
  float Vm = 0;                                    // Morison displaced volume
  float L = 1;                                     // reference length ALENGTH [m]
  float overall_length = 0;                        // overall length of STATIC
};

// Prints the hydrostatic particulars, mass data, number of modes and the mass
// and restoring matrices. IPRECISION 0 prints three decimals, else five.
//   [in] unit, IPRECISION  [in,out] d (V raised to 1e-20)
void print_mass_data(int32_t unit, int32_t IPRECISION, MassDataReport& d);
// The same with IPRECISION of the solver input scalars.
void print_mass_data(int32_t unit, MassDataReport& d);

}  // namespace tavik::geometry

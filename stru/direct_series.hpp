#pragma once
// The direct time-domain input: the solver's own series read at the snapshot
// times. The state of the solver run as this program needs it (its input,
// sheet-file header, ship parameters, force points), the Morison geometry
// and series buffers, the opening and lining up of every series (RDMORS),
// the values at one snapshot (SNPVAL) and the line loads of one Morison beam
// element (MORLL1, MORLL2).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/farray.hpp"
#include "support/results/run_files.hpp"
#include "support/results/solver_series.hpp"

namespace tavik::stru {

inline constexpr int32_t echo_unit = 7;             // "<run>solve.inp.log_inp"
inline constexpr int32_t panel_geometry_unit = 20;  // "<FILEPR>_geo"
inline constexpr int32_t morison_geometry_unit = 22;

// The solver run and its series (SERIES_TIME is series_start, HALF_STEP
// time_tolerance of the shared series reader).
struct TimeSeriesState : support::SolverSeries {
  bool LMOTION = false, LPFORCE = false, LAUXFRC = false, LDLLFRC = false;
  int32_t NFPNT = 0;                         // force points: the rudders, then two at +-B/2
  rt::FArray<float, 2> FPOINT_XYZ;           // (3, NFPNT) mesh axes [m]
  int32_t NPAE = 0;                          // Morison pressure-area elements
  int32_t NAUX = 0, NDLL = 0;                // auxiliary and external-library force items
  float MOT_DT = 0, MOT_T1 = 0, MOT_TN = 0;  // motion series' step, first and last time [s]
  float SNAP_TOL = 1.0e-6f;                  // exact-match tolerance of a snapshot time [s]

  // The solver input (TAVIK_INP) as this program uses it.
  std::string run_input;  // its path: the results prefix's run folder + "solve.inp"
  float ALENGTH = 0, GRAV = 0, DENSITY = 0, SPEEDX = 0;  // [m], [m/s^2], [kg/m^3], [m/s]
  float XMTN = 0, YMTN = 0, ZMTN = 0;                    // motion reference point [m]
  int32_t IRUD = 0;
  std::string FILEPR = "0", FILEFRC = "0", FILEMOT = "0", FILEPF = "0", SHIPPAR = "0",
              FILE_SSG = "0", FILEPRESS = "0", FILEREL = "0", FILLD = "0", DETFRC = "0";
  std::string FAUX = "0", FDLL = "0";  // auxiliary and external-library force series

  // The sheet-file header and the ship parameters.
  support::SheetFileHeader ssg;
  std::vector<std::string> ship_lines;  // n + 43 lines of 80 columns
  float SHIP_LENGTH = 0;                // [m]
  float SHIP_BEAM = 0;                  // [m]
  std::array<float, 10> ship_values{};  // the further values of the table
};
inline TimeSeriesState time_series_state;

// The Morison geometry "<FILEPR>_geoMorison".
struct MorisonSeriesArrays {
  rt::FArray<int32_t, 2> MOR_SEG_INFO;  // (3, NMOR_ELEM): beam element, its segment count, place
  rt::FArray<float, 1> SEG_LENGTH;      // (NMOR_ELEM) segment length [m]
  rt::FArray<int32_t, 1> PAE_ID;        // (NPAE) node of each pressure-area element
  rt::FArray<int32_t, 1> PAE_ID_HS;     // (NPAE) the same, with ISTATIC 0
};
inline MorisonSeriesArrays morison_series_arrays;

// Reads "<name>_geoMorison". status 0, -100 (the file does not open, a count
// is negative, or a line cannot be read: after an ERROR line naming file and
// line), or -101 (a segment length not positive, a segment count below 1
// or past the table; after its ERROR line).
void RDGMOR(const std::string& name, int32_t& status);
// Sizes the Morison series buffers. status 0.
void ALMSER(int32_t& status);
// Allocates the Morison load arrays per snapshot; NNODLOAD = NPAE + NAUX +
// NDLL. Stops (status 1) when the hydrostatic load is to be removed together
// with auxiliary or external point forces.
void ALMLOD(int32_t unit, int32_t& status);
// Opens and lines up every series. status 0 or the code of the failure.
void RDMORS(int32_t& status);
// Every active series read forward to T (snapshot isnap). status 0 or
// negative, after the series' ERROR line on unit.
void SNPVAL(float T, int32_t unit, int32_t& status, int32_t isnap = 0);
// The ERROR line of a failed RDMORS on unit.
void report_series_failure(int32_t unit, int32_t status);
// Line loads at the first end, middle and second end of one beam element of
// segments k0 ... k0 + n - 1, from the picked first (MORLL1) or second
// (MORLL2) force vectors.
void MORLL1(int32_t k0, int32_t n, std::array<float, 9>& q);
void MORLL2(int32_t k0, int32_t n, std::array<float, 9>& q);

// The first and second force vector, the wet fraction of picked segment e.
float picked_wet_fraction(int32_t e);
std::array<float, 3> picked_segment_force(int32_t e, bool second);
std::array<float, 3> picked_node_force(int32_t j, bool second);

}  // namespace tavik::stru

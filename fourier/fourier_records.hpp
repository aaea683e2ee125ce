#pragma once
// The two program-wide records of a Fourier run: the parameters and counts
// (fourier_scalars) and the frequency lists, tables and result arrays
// (fourier_arrays). Tests reset them by assigning fresh values.

#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/farray.hpp"
#include "support/results/run_files.hpp"

namespace tavik::fourier {

using complex_f = std::complex<float>;

inline constexpr int32_t max_extra_frequencies = 10;
inline constexpr int32_t max_output_frequencies = 201;

// Fixed units of the program.
inline constexpr int32_t input_unit = 5;                // parameter file, then the run list
inline constexpr int32_t print_unit = 6;                // listing <input>.LIS
inline constexpr int32_t echo_unit = 7;                 // echo of the runs' input, <input>.log_inp
inline constexpr int32_t geometry_unit = 17;            // panel geometry <pressure file>_geo
inline constexpr int32_t load_interface_unit = 90;      // <input>_loadG1.QIF
inline constexpr int32_t results_interface_unit = 101;  // <input>G1.QIF
inline constexpr int32_t first_result_unit = 103;       // plain result files from here upward
inline constexpr int32_t mean_file_unit = 106;  // <input>.mean: the mean motions, forces and loads

struct FourierScalars {
  // Analysis parameters (keywords or FOURIER_PARAMETERS).
  int32_t IMIRR = 0;          // accepted and stored, not used
  float LENGTH_SCALE = 1.0f;  // length scale of the interface files (non-dimensional)
  float MASS_SCALE = 1.0f;    // mass scale of the interface files (non-dimensional)
  int32_t NFREQS = 0;       // frequencies of the results interface file; 0: from the first heading
  int32_t NFREQS_LOAD = 0;  // the same for the load interface file; negative: no load transfer
  int32_t INTER = 1;        // switch of the card writers
  int32_t NW2 = 5;          // harmonic count of the dataset reading and checks
  int32_t NCYC2 = 1;        // cycle count of the dataset checks
  std::string RAO_USE = "ACC";  // "DIS", "VEL" or "ACC": the record that gives the motions
  int32_t NFILTER = 1;          // filter switch of the time-series analyses
  int32_t NEXTRA = 0;           // extra analysis frequencies in use (0..10)
  std::array<float, max_extra_frequencies> EXTRA{};  // extra circular frequencies [rad/s]
  bool WRITE5PFILE = false;  // write the detailed diffraction pressures of fixed-body runs
  bool HS_REMOVED = false;   // take the hydrostatic pressure out of the pressures

  // Counts of the datasets, their sorting and matching.
  int32_t nsets = 0;              // datasets (solver runs)
  int32_t nspeeds = 0;            // speed groups
  int32_t nheadings = 0;          // distinct headings
  float omega_low = 0.0f;         // wave-frequency interval common to all runs [rad/s]
  float omega_high = 0.0f;        // [rad/s]
  int32_t nmodes = 0;             // forced-motion mode groups
  int32_t wadd_switch = 0;        // 1: wave added-resistance output on
  int32_t npanels = 0;            // hull panels of the load transfer; 0: none
  int32_t common_ncuts = 0;       // load cuts (largest cut group) common to all runs
  int32_t common_nrelmot = 0;     // relative-motion points
  int32_t common_nwelev = 0;      // wave-elevation points
  int32_t common_noffbody = 0;    // off-body points
  int32_t common_npress = 0;      // selected pressure points
  int32_t common_nptforce = 0;    // point-force points
  int32_t common_ndllforce = 0;   // external-library force items
  bool do_rigid_motions = false;  // force analysis on
  bool do_motion_means = false;   // motion analysis on
  int32_t ndetail_freqs = 0;      // frequencies per heading of the detailed diffraction pressures
  int32_t nsteps_required = 0;    // time steps of the current analysis window
  float pi = 3.1415925f;  // the program's pi, one unit in the last place below the nearest float

  // Values of the runs' input kept program-wide by the dataset reader (the
  // last run read wins).
  int32_t INFWADD = 0;       // 1: wave added-resistance analysis
  bool DRY_PRESS = false;    // the solver's dry-panel pressure switch
  int32_t NPOSDLL = 0;       // positions of the user force library
  bool HS_INCLUDED = false;  // the solver kept the hydrostatic pressure in its pressure output

  // ---- Members of the point-quantity and sectional-load analyses ----
  int32_t nsteps_required_dataset = 0;  // the dataset whose window nsteps_required is
  // ---- end of the analyses' members ----
};

inline FourierScalars fourier_scalars;

// One solver run of the analysis. Wave components are indexed from 1
// (component i at [i - 1]); point lists are (3, points) arrays. File names
// are 200 characters, blank-padded; "0" means the run has no such file.
// The per-component lists keep the names the analyses use: comp_period
// (the run's periods), comp_amp (amplitudes), comp_phase (phases, radians
// after the check), comp_phase_input (phases in radians as input),
// comp_omega_e (absolute encounter frequencies), comp_sign (their signs);
// required_length is the shortest record that resolves the frequencies and
// coef_offset is 1 when two encounter frequencies lie closer together than
// the lowest one.
struct FourierDataset {
  // The sheet file's header: its title, the number of sheets and the
  // placement of the mesh (loading condition) [m, deg].
  support::SheetFileHeader ssg;
  std::string run_name;         // the run's input file; "0" excludes the run
  std::string FILE_SSG = "0";   // sheet file; "0" when missing or corrupt
  std::string FILEPR = "0";     // all-panel pressure series (its "_geo" the panel geometry)
  std::string FILEPRESS = "0";  // pressures at the selected points
  std::string FILEMOT = "0";    // motion series (with "_vel" and "_acc" companions); "0": none
  std::string FILEFRC = "0";  // total-force series; its name + "_wadd" the added-resistance series
  std::string FILEPF = "0";   // point-force series
  std::string SHIPPAR = "0";  // ship-parameter file of the solver
  std::string FILEREL = "0";  // relative-motion series
  std::string FILLD = "0";    // prefix of the sectional-load series
  std::string DETFRC = "0";   // prefix of the per-component force series; "0": none
  std::string FILEWEL = "0";  // wave-elevation series
  std::string offbody_file = "0";    // off-body kinematics series
  std::string dll_force_file = "0";  // user-library force series
  float ALENGTH = 1.0f;              // reference length [m]
  float GRAV = 9.81f;                // acceleration of gravity [m/s^2]
  float DENSITY = 1025.0f;           // water density [kg/m^3]
  int32_t run_kind = 3;   // 1 forced oscillation, 2 restrained body in waves, 3 free body in waves
  bool calm_sea = false;  // the run has no waves (its one component is artificial)
  int32_t ILIN = 0;       // > 0: nonlinear run
  int32_t IFORM = 1;      // layout of the solver's series: 0 titled, 1 plain columns
  int32_t MODE = 0;       // 0 free, -1 restrained, 1..6 forced mode
  float xcg = 0.0f, ycg = 0.0f, zcg = 0.0f;     // centre of gravity [m]
  float xcb = 0.0f, ycb = 0.0f, zcb = 0.0f;     // centre of buoyancy [m]
  float XMTN = 0.0f, YMTN = 0.0f, ZMTN = 0.0f;  // motion reference point [m]
  float wllen = 0.0f;                           // total length [m]
  float displ = 0.0f;                           // displacement [m^3]
  float warea = 0.0f;                           // wetted-surface area [m^2]
  float waterplane_area = 0.0f;                 // [m^2]
  float wght = 0.0f;                            // mass [kg]
  float beam = 0.0f;                            // maximum waterline beam [m]
  bool USE_DLL = false;                         // user force library in use
  float SPEEDX = 0.0f;                          // forward speed [m/s]
  float TMAX = 0.0f;                            // end of the run [s]; <= 0: taken from the waves
  float depth = -1.0f;                          // water depth; negative: deep water [m]
  std::vector<float> wave_headings;  // per component: degrees as read, radians after the check
  std::vector<float> omegas;         // per component: wave frequency 2 pi / T [rad/s]
  int32_t NLOAD1 = 0, NLOAD2 = 0, NLOAD3 = 0;  // cuts of the three cut groups (normals x, y, z)
  std::array<int32_t, 5> ILOUT{};              // sectional-load parts written: inertia, gravity,
                                               // hydrostatic, Froude-Krylov, radiation/diffraction
  rt::FArray<float, 2> cut_points1, cut_points2, cut_points3;  // (3, max(cuts, 1)) [m]
  int32_t nrel_points = 0;
  rt::FArray<float, 2> rel_points;  // relative-motion points (3, n) [m]
  int32_t nwel_points = 0;
  rt::FArray<float, 2> wel_points;  // wave-elevation points (3, n) [m]
  int32_t noff_points = 0;
  rt::FArray<float, 2> off_points;  // off-body points (3, n) [m]
  int32_t npres_points = 0;
  rt::FArray<float, 2> pres_points;    // selected pressure points (3, n) [m]
  rt::FArray<int32_t, 1> pres_panel;   // panel matched to each point
  rt::FArray<float, 2> pres_centroid;  // (3, n) that panel's centroid [m]
  rt::FArray<float, 2> pres_normal;    // (3, n) its unit normal
  rt::FArray<float, 1> pres_area;      // its area [m^2]
  rt::FArray<float, 3> pres_corners;   // (4 corners, 3 coordinates, n) [m]
  int32_t nptforce_points = 0;
  rt::FArray<float, 2> ptforce_points;  // rudder points, then (0, +-beam/2, 0) (3, n) [m]
  int32_t ndll_forces = 0;
  rt::FArray<float, 2> dll_points;              // user-library force positions (3, n) [m]
  rt::FArray<int32_t, 1> dll_flags;             // their identifiers
  rt::FArray<float, 2> mass_matrix{6, 6};       // from the ship-parameter file
  rt::FArray<float, 2> restoring_matrix{6, 6};  // from the ship-parameter file
  int32_t KFILTER = 0;                          // the solver's filter interval [steps]
  int32_t MSTEADY = 0;                          // steady-flow switch of the run
  int32_t IFSBC = 0;                            // free-surface condition switch of the run
  bool WADD_FILTER = false;         // thin the added-resistance record around the filter steps
  float required_length = 0.0f;     // record length the analysis window must span [s]
  int32_t coef_offset = 0;          // 1: the frequency list starts with a guard frequency
  int32_t nfit = 0;                 // analysis frequencies; 0 until the first analysis builds them
  std::vector<float> fit_freqs;     // analysis frequencies [rad/s]
  int32_t ncomp = 0;                // wave components
  std::vector<float> comp_omega_e;  // absolute encounter frequency [rad/s]
  std::vector<float> comp_sign;     // sign of the encounter frequency before it was made positive
  std::vector<float> comp_period;   // [s]
  std::vector<float> comp_amp;      // wave amplitude [m] (forced runs: motion amplitude)
  std::vector<float> comp_phase;    // fitted phase [rad]
  std::vector<float> comp_phase_input;  // input phase [rad]
};

// The dataset table; dataset n is fourier_datasets[n - 1].
inline std::vector<FourierDataset> fourier_datasets;

// The runs of one forward speed, in dataset order.
struct SpeedGroup {
  float speed = 0.0f;              // [m/s]
  int32_t nwave = 0;               // wave runs of the speed
  std::vector<int32_t> wave_runs;  // their dataset numbers (first nwave)
  int32_t calm_run = 0;            // dataset number of the calm-sea run; 0: none
};
inline std::vector<SpeedGroup> speed_groups;  // ascending speeds

struct FourierArrays {
  rt::FArray<float, 2> coef_6dof;  // (2 nfit + 1, signals): the coefficients of the last fit
  // Run level.
  rt::FArray<int32_t, 1> current_sets;   // datasets of the current speed and heading
  rt::FArray<float, 1> outfreqs;         // frequencies of the results interface file [rad/s]
  rt::FArray<float, 1> outfreqs_load;    // frequencies of the load interface file [rad/s]
  rt::FArray<float, 1> headings;         // sorted heading keys [rad]
  rt::FArray<float, 2> panel_centroids;  // (3, panels) [m]
  rt::FArray<float, 1> entry_omega;      // per frequency entry of the heading [rad/s]
  rt::FArray<float, 1> entry_period;     // [s]
  rt::FArray<int32_t, 1> entry_column;   // result column of each entry
  rt::FArray<int32_t, 1> entry_mode;     // forced mode of each entry's run
  rt::FArray<float, 1> detail_freqs;     // diffraction-pressure collection: frequencies [rad/s]
  rt::FArray<complex_f, 3> detail_pressures;  // (panels, headings, frequencies)
  std::vector<std::string> shippar_lines;     // head of the last ship-parameter file read (80 ch.)

  // Forces and motions (six rigid-body modes).
  rt::FArray<float, 1> force_mean;      // (6) mean force and moment [N, N m]
  rt::FArray<float, 2> drift_force;     // (n, 6) mean drift force per entry [N, N m]
  rt::FArray<float, 2> rad_force_a;     // (6, n) total added mass of the forced mode
  rt::FArray<float, 2> rad_force_b;     // (6, n) total damping of the forced mode
  rt::FArray<float, 3> added_mass;      // (6, n, 6) force component, entry, forced mode
  rt::FArray<float, 3> damping;         // (6, n, 6)
  rt::FArray<complex_f, 2> exc_force;   // (6, n) excitation per unit wave amplitude
  rt::FArray<float, 1> mean_disp;       // (6) mean displacement [m, rad]
  rt::FArray<float, 1> mean_vel;        // (6) mean velocity
  rt::FArray<float, 1> mean_acc;        // (6) mean acceleration
  rt::FArray<complex_f, 2> motion_rao;  // (6, n) motion per unit wave amplitude
  rt::FArray<complex_f, 2> disp_rao;    // (6, n) from the displacement record
  rt::FArray<complex_f, 2> vel_rao;     // (6, n) from the velocity record
  rt::FArray<complex_f, 2> acc_rao;     // (6, n) from the acceleration record

  // Sectional loads: (3 cut groups, 6 components, cuts[, n]).
  rt::FArray<float, 3> gload_mean;
  rt::FArray<complex_f, 4> gload_res;
  std::array<rt::FArray<float, 3>, 5>
      gload_part_mean;  // inertia, gravity, hydrostatic, Froude-Krylov, rad./diffr.
  std::array<rt::FArray<complex_f, 4>, 5> gload_part_res;

  // Point quantities: mean per channel, transfer function per channel and entry.
  rt::FArray<float, 1> relmot_mean;
  rt::FArray<complex_f, 2> relmot_res;
  rt::FArray<float, 1> welev_mean;
  rt::FArray<complex_f, 2> welev_res;
  rt::FArray<float, 1> offbody_mean;
  rt::FArray<complex_f, 2> offbody_res;
  rt::FArray<float, 1> prpoint_mean;
  rt::FArray<complex_f, 2> prpoint_res;
  rt::FArray<float, 1> panel_mean;
  rt::FArray<complex_f, 2> panel_res;
  rt::FArray<float, 1> ptforce_mean;
  rt::FArray<complex_f, 2> ptforce_res;
  rt::FArray<float, 1> dllforce_mean;
  rt::FArray<complex_f, 2> dllforce_res;
};

inline FourierArrays fourier_arrays;

}  // namespace tavik::fourier

#pragma once
// The run input of every program but the mesh generator: the members of the
// namelist group TAVIK_INP, their presets and their one binding table over the
// runtime's namelist engine.
//
// Most members belong to the calling program's input entry (TavikInp, handed to
// the reader by reference). The members that several solver subsystems read
// directly live in program-wide blocks with one process-wide instance each:
// solver_input_scalars, f2t_options, f2t_pressure_path and shared_input_arrays.
// Values are stored as written in the file; no unit is converted. Units in the
// comments are those of the input file.
//
// Default-constructed storage is 0, false and blank texts; preset_tavik_inp
// gives every member that has one its preset, and leaves the others alone.

#include <cstdint>
#include <limits>
#include <string>

#include "runtime/farray.hpp"
#include "runtime/namelist.hpp"
#include "runtime/text.hpp"

namespace tavik::input {

// The largest single-precision real (bit pattern 7F7FFFFF); its negative marks
// REFSPEEDX as not given, itself the open bounds of unset load-cut boxes.
inline constexpr float largest_real = std::numeric_limits<float>::max();

// Length of the file-name members and of the short texts.
inline constexpr size_t file_name_length = 200;

// Capacities of the fixed arrays; a count above its capacity stops the run.
inline constexpr int32_t max_wave_components = 1000;        // NOMEGA
inline constexpr int32_t max_relative_motion_points = 100;  // NREL
inline constexpr int32_t max_pressure_panels = 1000;        // NPRESS
inline constexpr int32_t max_wave_elevation_points = 100;   // NWEL
inline constexpr int32_t max_auxiliary_forces = 100;        // NAUXI
inline constexpr int32_t max_stream_function_order = 23;    // NORDER
inline constexpr int32_t max_dll_locations = 10;            // NPOSDLL
inline constexpr int32_t max_load_cuts = 99;                // NLOAD, NLOAD1 to NLOAD3
inline constexpr int32_t max_acceleration_points = 100;     // NACCEL
inline constexpr int32_t max_offbody_points = 10000;        // NOFFUDF
inline constexpr int32_t max_flux_panels = 200;             // NPANFLUX
inline constexpr int32_t max_rudders = 100;                 // IRUD + IJET
inline constexpr int32_t max_propellers = 6;                // NPROP
inline constexpr int32_t max_green_water_panels = 1000;     // NPRESS_GRN
inline constexpr int32_t max_morison_sections = 200;        // M2D_NSECT
inline constexpr int32_t max_pressure_elements = 5000;      // PAE_NELEM
inline constexpr int32_t max_anchors = 100;                 // ANC_NELEM
inline constexpr int32_t max_tendons = 100;                 // TLP_NELEM
inline constexpr int32_t max_modes = 100;                   // per-mode arrays (SDIS0, MFFB, ...)

// The members of TAVIK_INP that belong to the calling program.
struct TavikInp {
  // Units and physical constants
  float ALENGTH = 0.0f;    // Reference length; lengths are made non-dimensional by it [m]
  float GRAV = 0.0f;       // Acceleration of gravity [m/s^2]
  float DENSITY = 0.0f;    // Water density [kg/m^3]
  float VISCOSITY = 0.0f;  // Viscosity of the water [m^2/s]

  // Run control and time stepping
  int32_t ILIN = 0;  // Kind of analysis; 0 = linear (resets GEOPRESS, IBERNOULLI, ILIN_SURF)
  int32_t MODE = 0;
  int32_t MSTEADY = 0;
  int32_t ISTART = 0;  // 1 = restart from the run's restart file
  int32_t IPRS2 = 0;
  int32_t ISMOOTH = 0;       // 0 = no ramp at the start
  float TSTEP = 0.0f;        // Time step of the simulation [s]
  float TMAX = 0.0f;         // Length of the simulated time [s]
  float RAMP_LENGTH = 0.0f;  // Length of the start-up wave ramp [s]
  int32_t KFILTER = 0;       // Interval, in time steps, of the filtering
  int32_t NO_OF_CYCLES = 0;
  int32_t IMSTEP = 0;
  int32_t IRESTYP = 0;  // Must be 1, 3 or 4
  bool RELOADFEM = false;
  rt::FArray<int32_t, 1> FFT_OPTION{2};

  // Speed, body and motion reference point
  float SPEEDX = 0.0f;  // Forward speed [m/s]
  float SPEEDY = 0.0f;  // [m/s]
  float SPEEDR = 0.0f;
  rt::FArray<int32_t, 1> MFFB{100};
  rt::FArray<float, 1> SDIS0{100};  // Start displacement, one value per mode
  rt::FArray<float, 1> SVEL0{100};  // Start velocity, one value per mode
  float MASS = 0.0f;                // Mass of the body [kg]
  float XCG = 0.0f;                 // Centre of gravity, x [m]
  float YCG = 0.0f;                 // Centre of gravity, y [m]
  float ZCG = 0.0f;                 // Centre of gravity, z [m]
  int32_t IFORM = 0;
  float RGYR_X = 0.0f;  // Radius of gyration about x [m]
  float RGYR_Y = 0.0f;  // Radius of gyration about y [m]
  float RGYR_Z = 0.0f;  // Radius of gyration about z [m]
  float MOM_XZ = 0.0f;
  float REFSPEEDX = 0.0f;  // Reference speed; left at its preset it becomes SPEEDX [m/s]
  float REFSPEEDY = 0.0f;  // [m/s]
  bool LOUTGLO = false;

  // Method options of the panel method and the free surface
  int32_t IFSBC = 0;  // Free-surface boundary-condition option
  int32_t ISCHEME = 0;
  bool SPLINES = false;  // True selects the B-spline free-surface operators with the sparse solver,
                         // false the banded finite-difference ones
  int32_t ITRANSOM = 0;
  int32_t IFLUX_DB = 0;
  bool D3_OSCILLATION_MOMENTS = false;
  float FMTERMS = 0.0f;
  rt::FArray<int32_t, 1> IKAPPA{3};
  int32_t IFSCOND = 0;
  rt::FArray<int32_t, 1> ISPLINE{rt::Bounds{0, 2}};
  int32_t ISTRETCH = 0;
  int32_t NSHEET_DRYVIEW = 0;
  int32_t IBERNOULLI = 0;  // Set to 0 by the reader in a linear analysis unless it is 3
  rt::FArray<bool, 1> IPRSTERM{4};
  int32_t ILIN_SURF = 0;  // 0 = linear free-surface condition; forced to 0 in a linear analysis
  int32_t IYAW_SSG = 0;
  int32_t CONVECT_SSG = 0;
  int32_t NPANFLUX = 0;
  rt::FArray<int32_t, 1> KPANFLUX{200};
  rt::FArray<int32_t, 1> IPANFLUX{200};
  rt::FArray<int32_t, 1> JPANFLUX{200};
  rt::FArray<float, 1> FPANFLUX{200};
  float BEACH_WIDTH = 0.0f;
  int32_t INFMETH = 0;   // Selector of the influence computation
  int32_t INFORDER = 0;  // Selector of the influence computation
  int32_t INFNMR = 0;    // Selector of the influence computation
  int32_t INFBND = 0;    // Selector of the influence computation
  int32_t INFINVS = 0;   // Selector of the influence computation
  bool B_FILTER =
      false;  // Switches the B-spline filter; the set-up run and the solver run must agree on it
  bool MEM_FILTER = false;
  int32_t N_KERNEL = 0;
  rt::FArray<float, 1> DAMP_FS{100};
  int32_t REL_V_MODEL = 0;
  int32_t INFWADD =
      0;  // 1 = wave added-resistance calculation; not allowed with the FFT wave model
  rt::FArray<float, 1> CSDIMFACTOR{4};
  rt::FArray<int32_t, 1> CSNOELM{3};
  rt::FArray<float, 1> DIFFGRIDSIZE{3};
  rt::FArray<float, 1> FSDISRATIO{2};
  float DAMP_FILTER = 0.0f;
  bool FILTER_3P = false;
  int32_t ITRANSFORM = 0;  // Must be 0 or 3
  bool WADD_FILTER = false;

  // Input files
  std::string FILE_SSG = rt::fixed("", 200);  // Sheet file (.ssg) of the panel model
  std::string FILE_FS = rt::fixed("", 200);
  std::string FILE_DRYGEO = rt::fixed("", 200);  // Panel file (.geo) of the dry geometry
  std::string FILEJOU =
      rt::fixed("", 200);  // Base name of the journal files <FILEJOU>.jou1 and the rest
  std::string FILE_REG = rt::fixed("", 200);   // Input file of the regulation systems
  std::string FILE_MASS = rt::fixed("", 200);  // Mass file, read as namelist group MASS_INP
  std::string FILE_MTX = rt::fixed("", 200);
  std::string FILE_APRS = rt::fixed("", 200);
  std::string FILE_DRAG = rt::fixed("", 200);  // Drag-box file, read as namelist group DRAG_INP
  std::string FILE_PANDAT = rt::fixed("", 200);
  std::string FILE_WLDAT = rt::fixed("", 200);
  std::string FILE_WLDAT0 = rt::fixed("", 200);
  std::string FILEDRF = rt::fixed("", 200);
  std::string FILE_CSTMF = rt::fixed("", 200);
  std::string FILE_XY0 = rt::fixed("", 200);

  // Output files and output switches
  std::string FILEWP = rt::fixed("", 200);
  float TIMWP1 = 0.0f;  // [s]
  float WPSTEP = 0.0f;  // [s]
  std::string FILEPR = rt::fixed("", 200);
  std::string FILEAVD = rt::fixed("", 200);
  std::string FILEPF = rt::fixed("", 200);
  std::string FILEFRC =
      rt::fixed("", 200);  // Total force file; "0" with DETFRC given becomes DETFRC + "_total.frc"
  std::string FILEMOT = rt::fixed("", 200);  // Motion output file
  std::string SHIPPAR = rt::fixed("", 200);
  std::string DETFRC = rt::fixed("", 200);  // Base name of the force-component files
  std::string FILESTATUS = rt::fixed("", 80);
  rt::FArray<bool, 1> DELETE_FILE{999};
  std::string REGOUT = rt::fixed("", 200);  // Output (dump) file of the regulation systems
  int32_t NTIME_PDET = 0;
  rt::FArray<float, 1> XCT_PDET{3};
  std::string ANIMTYPE = rt::fixed("", 3);  // Kind of animation file, three characters
  rt::FArray<int32_t, 1> IFOUT{40};  // Switches of the 40 force-component files; all 0 when DETFRC
                                     // is "0", all 1 when any is positive
  std::string TITLEVTF = rt::fixed("", 80);  // Title of the animation file

  // Incident wave
  int32_t NOMEGA = 0;                 // Number of wave components; at most 1000
  rt::FArray<float, 1> PERIOD{1000};  // Period of each wave component [s]
  rt::FArray<float, 1> BETA{1000};    // Heading of each wave component
  rt::FArray<float, 1> AMPLTD{1000};  // Amplitude of each wave component [m]
  rt::FArray<float, 1> PHASE{1000};   // Phase of each wave component
  int32_t IWAVE_MODEL = 0;  // Incident-wave model: 0 calm water, 1 to 10 the wave kinds (10 FFT);
                            // -3, -5, -7, -9, -10: the same with a kinematics check file, then stop
  std::string IWAVE_FILE = rt::fixed("", 200);     // Wave input file of the chosen model
  std::string IWAVELEV_FILE = rt::fixed("", 200);  // Wave-elevation record in the general format
  int32_t IRUD_WAVE = 0;
  int32_t H1 = 0;
  int32_t H2 = 0;
  int32_t NORDER = 0;        // Order of the stream-function wave; at most 23
  float MAINHEADING = 0.0f;  // Main wave heading; left at -1 it becomes BETA(1) when NOMEGA > 0
  float TZ = 0.0f;           // Wave period; left at 0 it becomes PERIOD(1) when NOMEGA > 0 [s]
  float HS = 0.0f;  // Wave height; left at 0 it becomes twice AMPLTD(1) when NOMEGA > 0 [m]
  float R_TUKEY_WINDOW = 0.0f;  // The solver's input entry requires a value from 0 to 1
  int32_t N_ZEROPADDING = 0;

  // HOSM and SWD wave fields
  int32_t NX_HOSM = 0;
  int32_t NY_HOSM = 0;
  float X0_HOSM = 0.0f;
  float Y0_HOSM = 0.0f;
  float T0_HOSM = 0.0f;  // Time offset: solver time = field time + T0_HOSM [s]
  int32_t IMPL_HOSM = 0;
  float X0_SWD = 0.0f;
  float Y0_SWD = 0.0f;
  float T0_SWD = 0.0f;       // Time offset: solver time = field time + T0_SWD [s]
  int32_t NSUMX_SWD = 0;     // Setting nsumx of the SWD wave field
  int32_t NSUMY_SWD = 0;     // Setting nsumy of the SWD wave field
  int32_t IMPL_SWD = 0;      // Setting impl of the SWD wave field. The same setting selects the
                             // implementation of a HOSM field
  int32_t IPOL_SWD = 0;      // Setting ipol of the SWD wave field
  int32_t NORDER_SWD = 0;    // Setting norder of the SWD wave field
  bool DC_BIAS_SWD = false;  // Setting dc_bias of the SWD wave field

  // Output points and auxiliary forces
  int32_t NREL = 0;                          // Number of relative-motion points; at most 100
  std::string FILEREL = rt::fixed("", 200);  // Relative-motion output file
  rt::FArray<float, 1> XREL{100};            // Relative-motion points, x [m]
  rt::FArray<float, 1> YREL{100};            // Relative-motion points, y [m]
  rt::FArray<float, 1> ZREL{100};            // Relative-motion points, z [m]
  int32_t NPRESS = 0;  // Number of selected pressure panels, given by coordinates; at most 1000
  rt::FArray<float, 1> XPRESS{1000};           // Selected pressure panels, x [m]
  rt::FArray<float, 1> YPRESS{1000};           // Selected pressure panels, y [m]
  rt::FArray<float, 1> ZPRESS{1000};           // Selected pressure panels, z [m]
  std::string FILEPRESS = rt::fixed("", 200);  // Pressure output file of the selected panels
  int32_t IACCEL = 0;
  int32_t NACCEL = 0;                          // Number of acceleration points
  rt::FArray<float, 1> XACCEL{100};            // [m]
  rt::FArray<float, 1> YACCEL{100};            // [m]
  rt::FArray<float, 1> ZACCEL{100};            // [m]
  std::string FILEACCEL = rt::fixed("", 200);  // Acceleration output file
  int32_t NWEL = 0;                            // Number of wave-elevation points; at most 100
  rt::FArray<float, 1> XWEL{100};              // Wave-elevation points, x [m]
  rt::FArray<float, 1> YWEL{100};              // Wave-elevation points, y [m]
  rt::FArray<float, 1> ZWEL{100};              // Wave-elevation points, z [m]
  std::string FILEWEL = rt::fixed("", 200);    // Wave-elevation output file
  int32_t NOFFUDF =
      0;  // Number of user-defined off-body points; with the FFT wave model not allowed
  rt::FArray<float, 1> XOFF{10000};  // Off-body points, x [m]
  rt::FArray<float, 1> YOFF{10000};  // Off-body points, y [m]
  rt::FArray<float, 1> ZOFF{10000};  // Off-body points, z [m]
  int32_t NAUXI = 0;                 // Number of auxiliary forces; at most 100
  rt::FArray<float, 1> XAUXI{100};   // Points of the auxiliary forces, x [m]
  rt::FArray<float, 1> YAUXI{100};   // Points of the auxiliary forces, y [m]
  rt::FArray<float, 1> ZAUXI{100};   // Points of the auxiliary forces, z [m]

  // Load cuts
  int32_t NLOAD = 0;   // Number of common load cuts, copied into the groups that ICOMP selects
  int32_t NLOAD1 = 0;  // Number of cuts of group 1
  int32_t NLOAD2 = 0;  // Number of cuts of group 2
  int32_t NLOAD3 = 0;  // Number of cuts of group 3
  std::string FILLD = rt::fixed("", 200);  // Load output file; "0" switches all ILOUT off
  rt::FArray<float, 2> XLOAD{3, 99};       // Common cut points (x, y, z per cut) [m]
  rt::FArray<float, 2> XLOAD1{3, 99};      // Cut points of group 1 (x, y, z per cut) [m]
  rt::FArray<float, 2> XLOAD2{3, 99};      // Cut points of group 2 [m]
  rt::FArray<float, 2> XLOAD3{3, 99};      // Cut points of group 3 [m]
  rt::FArray<float, 2> BOXLOAD1{6,
                                99};  // Box of each group-1 cut: x, y, z ranges in rows 1-2, 3-4,
                                      // 5-6; left unset, x from the cut on, y and z unbounded [m]
  rt::FArray<float, 2> BOXLOAD2{6,
                                99};  // Box of each group-2 cut; left unset, y from the cut on [m]
  rt::FArray<float, 2> BOXLOAD3{6,
                                99};  // Box of each group-3 cut; left unset, z from the cut on [m]
  rt::FArray<int32_t, 1> ICOMP{3};    // ICOMP(k) = 1 copies NLOAD and XLOAD into group k
  rt::FArray<int32_t, 1> ILOUT{
      40};  // Switches of 40 load outputs; all 0 when FILLD is "0", all 1 when any is positive
  bool SHEARCENTER =
      false;  // True: ZSHEAR1 to ZSHEAR3 are given; false: each becomes the z of its cut point
  rt::FArray<float, 1> ZSHEAR1{99};  // Height of the shear centre per group-1 cut [m]
  rt::FArray<float, 1> ZSHEAR2{99};  // Height of the shear centre per group-2 cut [m]
  rt::FArray<float, 1> ZSHEAR3{99};  // Height of the shear centre per group-3 cut [m]
  float Y_DIS = 0.0f;
  float SPACING = 0.0f;
  bool STRIP_LOAD = false;
  int32_t NSTRIPS = 0;
  float STRIP_DX = 0.0f;

  // Damping and restoring
  float VDAMP = 0.0f;
  float VDAMP_NL = 0.0f;
  rt::FArray<float, 1> DAMPCOF{100};
  rt::FArray<float, 1> T_NATURAL{100};
  float CDAMP1 = 0.0f;
  float CDAMP2 = 0.0f;
  float CDAMP6 = 0.0f;
  rt::FArray<float, 2> ADD_DAMP{6, 6};  // Additional damping matrix over the six rigid-body modes
  rt::FArray<float, 2> ADD_REST{6, 6};  // Additional restoring matrix over the six rigid-body modes
  float VDAMPP = 0.0f;
  float VDAMPP_NL = 0.0f;
  rt::FArray<float, 1> DAMPRAMP{100};

  // Steering: rudders, jets, autopilot, propellers and course keeping
  std::string FILERUD = rt::fixed("", 200);
  int32_t IRUD = 0;  // Number of rudder entries in use; the reader adds IJET to it
  rt::FArray<float, 1> RUD_CL{100};
  rt::FArray<float, 1> RUD_AR{100};
  rt::FArray<float, 1> RUD_XR{100};
  rt::FArray<float, 1> RUD_YR{100};
  rt::FArray<float, 1> RUD_ZR{100};
  rt::FArray<float, 1> RUD_K1{100};
  rt::FArray<float, 1> RUD_K2{100};
  rt::FArray<float, 1> RUD_K3{100};
  rt::FArray<float, 1> RUD_K4{100};
  rt::FArray<float, 1> RUD_K5{100};
  rt::FArray<float, 1> RUD_DRMAX{100};
  rt::FArray<float, 1> RUD_RATEMAX{100};
  rt::FArray<float, 1> RUD_DEADBAND{100};
  float TPILOT = 0.0f;
  rt::FArray<float, 1> RUD_U{100};
  int32_t MODE_PILOT = 0;
  rt::FArray<int32_t, 1> IRUD_GLVIEW{100};
  int32_t NPROP = 0;              // Number of propellers; the propeller arrays have 6 places
  rt::FArray<float, 1> XPROP{6};  // [m]
  rt::FArray<float, 1> YPROP{6};  // [m]
  rt::FArray<float, 1> ZPROP{6};  // [m]
  float TPROP = 0.0f;
  float CPROP = 0.0f;
  float COURSE = 0.0f;
  float DRIFT_ACCEPT = 0.0f;
  float TPOSLOG = 0.0f;
  float ANGLE_DELTA = 0.0f;
  rt::FArray<float, 1> RUD_ANGLE0{100};
  float YAW_ACCEPT = 0.0f;
  std::string FILE_NAV = rt::fixed("", 200);
  float TDRIFT = 0.0f;
  std::string FILE_DRIFT = rt::fixed("", 200);
  std::string FILE_PILOT = rt::fixed("", 200);
  int32_t IFPLD = 0;
  int32_t IJET = 0;  // Number of jets (the JET_ arrays), counted in with the rudders
  rt::FArray<float, 1> JET_VL{100};
  rt::FArray<float, 1> JET_AR{100};
  rt::FArray<float, 1> JET_XR{100};
  rt::FArray<float, 1> JET_YR{100};
  rt::FArray<float, 1> JET_ZR{100};
  rt::FArray<float, 1> JET_K1{100};
  rt::FArray<float, 1> JET_K2{100};
  rt::FArray<float, 1> JET_K3{100};
  rt::FArray<float, 1> JET_K4{100};
  rt::FArray<float, 1> JET_K5{100};
  float XMTN_RUD = 0.0f;  // Reference point used by the steering; left above 10000 the three become
                          // XMTN, YMTN, ZMTN [m]
  float YMTN_RUD = 0.0f;  // See XMTN_RUD [m]
  float ZMTN_RUD = 0.0f;  // See XMTN_RUD [m]

  // Slamming and green water
  std::string FILE_SLAM = rt::fixed("", 200);
  bool INCLUDE_GREENWATER = false;  // Switches green water on deck on
  float TSLAMVIEW1 = 0.0f;
  float TSLAMVIEW2 = 0.0f;
  float UVRSLAM = 0.0f;  // Speed used for slamming; a negative value becomes SPEEDX [m/s]
  float PRS_SLAM_MAX = 0.0f;
  bool GEOPRESS = false;  // Forced to false in a linear analysis
  std::string FILE_GEOPRESS = rt::fixed("", 80);
  int32_t DRY_PRESS = 0;
  bool MEM_GEOPRESS = false;
  float X_GRN = 0.0f;   // [m]
  float DX_GRN = 0.0f;  // [m]
  int32_t NTYPE_GRN = 0;
  float BULWARK = 0.0f;    // [m]
  float DEPTH_GRN = 0.0f;  // [m]
  int32_t WET_PAN = 0;
  int32_t NPRESS_GRN = 0;
  rt::FArray<float, 1> XPRESS_GRN{1000};  // [m]
  rt::FArray<float, 1> YPRESS_GRN{1000};  // [m]
  rt::FArray<float, 1> ZPRESS_GRN{1000};  // [m]
  std::string FILEPRESS_GRN = rt::fixed("", 200);
  bool SLAMPULS = false;
  float TDPRS1 = 0.0f;
  float TDPRS2 = 0.0f;

  // Mooring and manoeuvring
  bool LOAD_MOOR = false;
  bool MOOR_STERN = false;
  bool MANOEUVRE = false;
  int32_t NSTATION_MAN = 0;

  // Morison model
  std::string MOR_PATH = rt::fixed("", 200);
  int32_t MOR_TOPSEL = 0;
  int32_t M2D_NSECT = 0;  // Number of two-dimensional sections
  rt::FArray<int32_t, 1> M2D_SREF{200};
  rt::FArray<int32_t, 1> M2D_NSUB{200};
  rt::FArray<float, 1> M2D_DIAM{200};  // [m]
  rt::FArray<float, 1> M2D_CD_KSI{200};
  rt::FArray<float, 1> M2D_CD_ETA{200};
  rt::FArray<float, 1> M2D_CA_KSI{200};
  rt::FArray<float, 1> M2D_CA_ETA{200};
  int32_t PAE_NELEM = 0;  // Number of pressure elements
  rt::FArray<int32_t, 1> PAE_NODE_NO{5000};
  rt::FArray<float, 1> PAE_X{5000};     // [m]
  rt::FArray<float, 1> PAE_Y{5000};     // [m]
  rt::FArray<float, 1> PAE_Z{5000};     // [m]
  rt::FArray<float, 1> PAE_DIAM{5000};  // [m]
  int32_t ANC_NELEM = 0;                // Number of anchors
  rt::FArray<int32_t, 1> ANC_FNOD{100};
  rt::FArray<int32_t, 1> ANC_WNOD{100};
  rt::FArray<float, 1> ANC_IN{100};
  rt::FArray<float, 1> ANC_X{100};  // [m]
  rt::FArray<float, 1> ANC_PRETEN{100};
  rt::FArray<float, 1> ANC_KH{100};
  rt::FArray<float, 1> ANC_KV{100};
  int32_t TLP_NELEM = 0;  // Number of tendons
  rt::FArray<int32_t, 1> TLP_NOD{100};
  rt::FArray<float, 1> TLP_LENGTH{100};   // [m]
  rt::FArray<float, 1> TLP_OFFSETX{100};  // [m]
  rt::FArray<float, 1> TLP_OFFSETY{100};  // [m]
  rt::FArray<float, 1> TLP_PRETEN{100};
  rt::FArray<float, 1> TLP_K{100};

  // Prescribed motions and forces
  float TPRESCRIBE = 0.0f;                     // End time of the prescribed motions [s]
  float TPRESCRIBE_START = 0.0f;               // Start time of the prescribed motions [s]
  std::string FILEPMOT = rt::fixed("", 200);   // Prescribed-motion file in the general format
  std::string FILE_FAUX = rt::fixed("", 200);  // Prescribed auxiliary-force file
  std::string IROTAVOSEA_FILE =
      rt::fixed("", 200);  // Sea-state file of the wind-turbine program Rotavo
  std::string FILEPMOT_VREM =
      rt::fixed("", 200);  // Prescribed motions written by the marine simulator Vrem
  std::string IWAVELEVVREM_FILE = rt::fixed("", 200);  // Wave-elevation record in the Vrem format
  std::string FILE_FAUX_VREM =
      rt::fixed("", 200);  // Prescribed auxiliary forces in the Vrem format
  std::string FILE_VREMWAVEHEADING = rt::fixed("", 200);     // Wave-heading file of the Vrem run
  std::string FILE_VREMFORCELOCATIONS = rt::fixed("", 200);  // Force locations of the Vrem run
  std::string FILEPMOT_ROTAVO =
      rt::fixed("", 200);  // Name prefix of the prescribed Rotavo motion data sets
  std::string FILE_ROTAVOLOCATIONS = rt::fixed(
      "", 200);  // Rotavo locations file (motion reference point, force positions, start time)
  std::string FILE_FAUX_ROTAVO =
      rt::fixed("", 200);  // Name prefix of the prescribed Rotavo force data sets

  // User force library
  bool USE_DLL = false;  // Switches the user force library on; reset to false when NPOSDLL is 0
  int32_t NPOSDLL = 0;   // Number of locations passed to the user force library; at most 10
  rt::FArray<float, 1> XDLL{10};             // Locations for the user force library, x [m]
  rt::FArray<float, 1> YDLL{10};             // Locations for the user force library, y [m]
  rt::FArray<float, 1> ZDLL{10};             // Locations for the user force library, z [m]
  std::string FILEDLL = rt::fixed("", 200);  // File name of the user force library
  int32_t DLL_OPTION = 0;  // What the user force library receives at its positions: 1 the wave
                           // elevation, 2 the relative motions
};

// Input values read directly by every solver subsystem.
struct SolverInputScalars {
  // Run control and time stepping
  int32_t NSTEP_OUTPUT = 0;  // Interval, in time steps, of the trace lines in debug.log
  bool DEBUGLOG = false;     // Switches the trace file debug.log on
  int32_t IPRECISION = 0;
  int32_t NTHRDS = 0;  // Number of threads of the solver

  // Speed, body and motion reference point
  float XMTN = 0.0f;  // Motion reference point, x [m]
  float YMTN = 0.0f;  // Motion reference point, y [m]
  float ZMTN = 0.0f;  // Motion reference point, z [m]

  // Incident wave
  float SEA_DEPTH = 0.0f;  // Water depth; -1 (any value below 0) deep water; 0 is rejected [m]
  bool WAVE_Z = false;     // True: wave kinematics at points above z = 0 are taken at z = 0

  // Morison model
  bool MORISONLOADONLY = false;  // Only Morison loads are computed; not with the FFT wave model,
                                 // not together with MORISONNODELTONLY
  float MORISONABSTOL = 0.0f;
  float MORISONRELTOL = 0.0f;
  int32_t MORISONMINITER = 0;
  int32_t ILIN_MOR = 0;
  bool MORISONNODELTONLY =
      false;  // Only for a frequency-to-time run (IF2T > 0); not together with MORISONLOADONLY

  // Prescribed motions and forces
  bool ROTAVONEWPOS = false;
  int32_t LFMOT_CORR = 0;

  // Frequency-to-time run
  int32_t IF2T = 0;     // Frequency-to-time run mode; 0 = none
  int32_t IF2TP = 0;    // Option of reading the pressure transfer functions
  int32_t IGDFPNL = 0;  // Not preset by the reader; its storage starts at 0
  int32_t IMOTION_REPRODUCE = 0;
  bool HS_INCLUDED = false;
  bool KP2MP0_ALLOWED = false;
  bool UDF_LC_INPUT = false;  // True: the loading condition is taken from UDF_LC
  bool RLC_INCLUDED = false;
  bool OUTPUTCSONLY = false;
  int32_t F2T_LF_OMP = 0;
  bool F2T_NLHS = false;

  // Not a member of the group: set by the solver's input entry after the read.
  bool linear_fs_kinematics = false;  // incident-wave kinematics on the linear free surface
};
inline SolverInputScalars solver_input_scalars;

// Options of the frequency-to-time run.
struct F2tOptions {
  // Prescribed motions and forces
  std::string FILEPMOT_LF = rt::fixed("", 200);  // Low-frequency prescribed-motion file

  // Frequency-to-time run
  rt::FArray<int32_t, 1> F2T_PRES{3};  // Pressure components to compute and write
  rt::FArray<int32_t, 1> F2T_OUTPUT{5};
  rt::FArray<float, 1> UDF_LC{6};  // User-given loading condition, six values
};
inline F2tOptions f2t_options;

// Base path of the frequency-to-time pressure input.
struct F2tPressurePath {
  // Frequency-to-time run
  std::string FILEPATH_F2TP =
      rt::fixed("", 200);  // Base path of the frequency-domain pressure files
};
inline F2tPressurePath f2t_pressure_path;

// Program-wide arrays of the run input.
struct SharedInputArrays {
  // Input files
  rt::FArray<std::string, 1> FILE_SHAPE{100};  // Names of up to 100 mode-shape files

  // Output points and auxiliary forces
  rt::FArray<int32_t, 1> NPRESS_ID{
      1000};  // Selected pressure panels given by panel number, the other way of choosing them

  // Damping and restoring
  rt::FArray<float, 3> ADD_DAMP2{100, 100, 100};

  // Frequency-to-time run
  std::string FILEPATH_PNL = rt::fixed("", 200);
  std::string FILEPATH_GDF = rt::fixed("", 200);
};
inline SharedInputArrays shared_input_arrays;

// What the reader keeps for itself.
struct ReadTavikInpState {
  // Run control and time stepping
  int32_t IRAW = 0;  // Accepted and kept by the reader alone; it has no effect
  std::string input_file_name = rt::fixed("", 260);  // name of the file on the input unit
  std::string echo_file_name = rt::fixed("", 260);   // log file name followed by "2"
  std::string last_line = rt::fixed("", 260);        // last line copied by the bad-line search
  int32_t echo_unit = 0;
};
inline ReadTavikInpState read_tavik_inp_state;

// Gives every member that has a preset its preset: the caller's members in inp
// and the program-wide ones in their blocks.
void preset_tavik_inp(TavikInp& inp);

// The group TAVIK_INP, every member in declared order, bound to inp and to the
// program-wide blocks. The binding holds addresses: rebuild it for another inp.
rt::Namelist tavik_inp_namelist(TavikInp& inp);

}  // namespace tavik::input

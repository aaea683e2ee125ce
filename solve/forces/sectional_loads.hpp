#pragma once
// Sectional loads at the load cuts through the hull, and their files.
//
// For every cut the part of the body inside the cut's box carries six loads
// (F1, F2, F3 along the body axes and M1, M2, M3 about the cut point, M1 about
// the shear-centre height), split into 40 load components by physical origin
// and summed into the cut's total. Each contribution enters as minus the load
// applied to the part, inertia and flexible terms as matrix times motion, so
// that the total is the load the rest of the body transmits across the cut.
// Everything here is non-dimensional (lengths over ALENGTH, g = 1, forces per
// DENSITY GRAV ALENGTH^3, moments per DENSITY GRAV ALENGTH^4); the files are
// dimensional.
//
// The routine is built over explicit views of the arrays it reads
// (SectionalLoadInputs) so that it can be driven from arrays a test fills;
// LOADS(inp, run, group) binds the program's arrays to them.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/body/body_state.hpp"
#include "solve/body/load_box.hpp"
#include "solve/morison/morison_data.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/pressures/pressures_state.hpp"
#include "solve/state/run_state.hpp"
#include "solve/steering/regulation.hpp"

namespace tavik::solve {

inline constexpr int32_t load_component_count = 40;

// The file suffix of each load component, 1-based by component number.
extern const std::array<const char*, load_component_count + 1> load_component_suffix;

// A list of point loads: entry e is at positions(1..3, e) and its value j is
// values[(e - 1) * entry_stride + (j - 1) * value_stride]. nvalues is 3 for a
// force alone, 6 for a force and a moment.
struct PointLoadList {
  int32_t count = 0;
  const float* positions = nullptr;  // 3 x count, body frame (non-dimensional)
  const float* values = nullptr;
  int64_t entry_stride = 0, value_stride = 1;
  int32_t nvalues = 3;
};

// The body points the pressures are integrated over: points 1 to nwet lie
// below the calm waterline, nwet + 1 to npan are the dry hull above it.
struct LoadBodyPoints {
  int32_t npan = 0, nwet = 0;
  const float* coords = nullptr;  // 3 x npan, body frame
  const float* normal = nullptr;  // ld_normal x npan: unit normal (1..3), roll component (4)
  int64_t ld_normal = 6;
  const float* area = nullptr;     // npan
  const int32_t* panel = nullptr;  // npan: panel number of the point (1-based)
};

// The pressures of the step; a null view is a zero pressure.
struct LoadPressures {
  const float* panel_total = nullptr;    // by panel number (1-based)
  const float* hydrostatic = nullptr;    // npan
  const float* froude_krylov = nullptr;  // npan
  const float* greenwater = nullptr;     // npan
  // The two wetted-geometry pressures of the dry points, by their position
  // among them (1 .. npan - nwet): the first is the one the pressure
  // integration sums into the total geometry pressure force, the second the
  // one it sums into the geometry pressure force.
  const float* geo_first = nullptr;
  const float* geo_second = nullptr;
  const float* components = nullptr;  // 5 x npan x 15 records (vx, vy, vz, rate term, pressure)
};

// The motion of the current (fifth) history level.
struct LoadMotion {
  int32_t ndof = 6;
  const float* x = nullptr;  // ndof displacements (x(4), x(5): roll and pitch [rad])
  const float* v = nullptr;  // ndof body-axis velocities
  const float* a = nullptr;  // ndof body-axis accelerations
  std::array<float, 9> rot_earth_to_body{1, 0, 0, 0, 1, 0, 0, 0, 1};  // by columns
};

// The cuts of one group and its cut matrices.
struct LoadCutGroup {
  int32_t ncut = 0;
  int32_t offset = 0;             // global index of the group's first cut, minus 1
  const float* points = nullptr;  // 3 x ld cut points C, body frame
  const float* boxes =
      nullptr;  // 6 x ld boxes (xmin, xmax, ymin, ymax, zmin, zmax), hull input frame
  const float* zshear = nullptr;  // ld shear-centre heights zs
  // 6 x ndof x ncut: the group's cut mass, damping and stiffness matrices.
  const float* mass = nullptr;
  const float* damping = nullptr;
  const float* stiffness = nullptr;
};

// The global cut matrices of LOUTGLO: section mass (ld_mass x ld_mass per
// cut) and the transfers to the cut point and to the shear-centre point
// (6 x 6 per cut), global cut g at offset g - 1.
struct GlobalCutMatrices {
  const float* section_mass = nullptr;
  int64_t ld_mass = 6;
  const float* load_transform = nullptr;
  const float* shear_transform = nullptr;
};

struct SectionalLoadOptions {
  int32_t ILIN = 0;
  int32_t IBERNOULLI = 0;
  bool LOUTGLO = false, LOAD_MOOR = false, INCLUDE_GREENWATER = false, GEOPRESS = false;
  bool USE_DLL = false;
  bool waterline_file = false;  // the calm-water waterline file was given
  bool debug_line = false;      // write the "loads:" line of each cut to debug.log
};

// Everything LOADS reads but the cut group.
struct SectionalLoadInputs {
  SectionalLoadOptions options;
  LoadBodyPoints points;
  LoadPressures pressures;
  LoadMotion motion;
  GlobalCutMatrices global;
  LoadBoxPlacement placement;               // the hull input frame read from the sheet file
  std::array<float, 3> motion_reference{};  // XMTN, YMTN, ZMTN
  std::array<float, 6> towing{};            // towing force at the motion reference point
  float viscous_roll = 0;                   // FV(4)
  PointLoadList rudders, foils, mooring, propellers, library;
  // Auxiliary forces at the time of the step (6 values per force).
  PointLoadList auxiliary;
  // The run input and the Morison model when its loads enter the cuts (components 33 to 38).
  const input::TavikInp* morison = nullptr;
  const MORISON_DATA* morison_model = nullptr;
  // The body's waterline when its force enters the cuts (linear body, waterline file).
  const WaterlineModule* waterline = nullptr;
};

// The body points once per step for every cut of every group: mapped into
// the hull input frame, and the loads each point gives the load components
// it feeds (its slots), subtracted and about the body origin.
//
// A cut's box bounds the mapped points along one axis in most runs (a
// transverse cut keeps the part ahead of it, a longitudinal one the part to
// one side): the points are then sorted along that axis once (they keep
// their place in the body frame from step to step, so the order is kept
// while the mapped points stay the same) and the part's sum is the
// difference of two prefix sums of the loads in that order, in double
// precision. The prefix sums are taken at the group's cut bounds (its
// marks) only: the points between two neighbouring marks are summed by one
// thread, and these sums are added up in the order of the marks, so the
// results do not depend on the number of threads. A box that bounds the
// points along two or more axes sums its points directly.
inline constexpr int32_t max_load_slots = 20;
struct LoadAxisIndex {
  std::vector<int32_t> order;  // points (0-based) by increasing mapped coordinate
  std::vector<float> key;      // the mapped coordinate in that order
  // Marks of the current group x sum width: row m sums the loads of the
  // points order[marks[0] .. marks[m] - 1].
  std::vector<double> prefix;
};
// How one cut's part of the body is summed.
struct LoadCutPlan {
  int32_t axis = -1;            // -1: every point tested against the box; 0..2: a prefix difference
  int32_t first = 0, last = 0;  // the points order[first .. last - 1] of the axis
  int32_t first_mark = 0, last_mark = 0;  // their places among the axis's marks
};
// The points of an axis between two neighbouring marks of a group.
struct LoadStretch {
  int32_t axis, mark;  // the points order[marks[mark - 1] .. marks[mark] - 1]
};
// How the cuts of one group are summed, kept while the points keep their
// order and the group its boxes.
struct LoadGroupPlan {
  int64_t map_version = -1;  // the mapped points it was made for
  std::vector<float> boxes;  // 6 x ncut: the boxes it was made for
  std::vector<LoadCutPlan> cuts;
  std::array<std::vector<int32_t>, 3>
      marks;  // per axis: the cuts' bounds, counts of points in order, increasing
  std::vector<LoadStretch> stretches;
};
struct LoadPointFrame {
  std::vector<float> mapped;  // 3 x npan
  int32_t nslot = 0;
  std::array<int, max_load_slots> slot_component{};  // load component of each slot
  int32_t npad =
      0;  // the pressure slots (all but the viscous roll, the last) rounded up to a multiple of 4
  // Per point: the load of a unit pressure about the body origin, A (n, P x
  // n), the viscous roll moment of the point, a spare value, then the
  // subtracted pressure of each pressure slot and zeros up to npad.
  std::vector<float> loads;
  bool moved = true;        // the mapped points differ from those of the last step
  int64_t map_version = 0;  // counts the steps whose mapped points differ from the last
  // Filled by LOADS.
  mutable std::array<LoadAxisIndex, 3> axes;
  mutable int64_t ordered_version = -1;  // the map_version the axis orders were made for
  mutable std::vector<LoadGroupPlan> groups;
  mutable size_t current = 0;  // the plan of the group of the current call
};
void map_load_points(const SectionalLoadInputs& in, LoadPointFrame& frame, int32_t threads = 1);

// One group's results: total (6 x ncut) and components (6 x ncut x 40, cut
// faster than component).
struct LoadCutResults {
  float* total = nullptr;
  float* components = nullptr;
};

// The loads of every cut of the group; cuts run in parallel with threads
// threads (results are the serial ones whatever the count).
//   [in] in, frame, group  [out] results
void LOADS(const SectionalLoadInputs& in, const LoadPointFrame& frame, const LoadCutGroup& group,
           LoadCutResults results, int32_t threads = 1);

// a x b into out.
void loads_cross_product(float out[3], const float a[3], const float b[3]);

// The saved state of the program's LOADS calls.
struct SectionalLoadState {
  int32_t faux_interval = 2;  // search start in the auxiliary-force series
  int32_t mapped_step = -1;   // step whose points frame holds
  LoadPointFrame frame;
  std::vector<float> auxiliary;            // 6 x naux at the step's time
  std::vector<float> rudder_points;        // 3 x IRUD
  std::vector<float> propeller_points;     // 3 x NPROP
  std::array<float, 12> mooring_points{};  // 3 x 4
};

struct ForcesState;

// The program's call for group 1, 2 or 3 after the last stage of a step,
// over the pressures of the step's last pressure call and the force
// components of the step's last FORCE evaluation, over the body's panel
// model; motions gives the body rotation and the prescribed auxiliary forces.
// The group's loads go to forces.load_cuts, the saved frame is
// forces.sectional_loads.
void LOADS(const input::TavikInp& inp, const RunState& run, const BodyState& body,
           ForcesState& forces, const PressuresState& pressures, const MORISON_DATA& morison,
           const REGULATION_SYSTEMS& regulation, const MotionsState& motions, int32_t group);

}  // namespace tavik::solve

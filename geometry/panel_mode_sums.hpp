#pragma once
// Mode-by-mode sums over the currently wetted body panels: the hull matrix
// C, the slamming matrix B and the dry-geometry matrix G, and their
// combination M = C (+ B) that the local-flow, force and output steps read.
// A panel counts when its pressure of the step is at least 1e-7 (the rules
// of DRY_PRESS waive the test).

#include <cstdint>
#include <span>
#include <string>

#include "geometry/panel_arrays.hpp"
#include "runtime/farray.hpp"
#include "runtime/io_status.hpp"

namespace tavik::geometry {

struct PanelModeSumInputs {
  int32_t ndof = 6;                  // modes
  int32_t list_length = 0;           // entries of the body-panel list summed for slamming
  int32_t nbody = 0;                 // wet hull entries
  int32_t npan_dry = 0;              // dry entries after them
  int32_t isym = 0;                  // 1: the second half of the wet entries mirrors the first
  const PANEL_ARRAYS* pa = nullptr;  // body_pan, body_slot, body_area, body_nvec, mode_sym
  const rt::FArray<float, 2>* hull_modes = nullptr;  // Phi(k, position)
  const rt::FArray<float, 2>* slam_modes = nullptr;  // Psi(k, entry)
  const rt::FArray<float, 2>* dry_modes = nullptr;   // U(k, dry panel), with GEOPRESS
  const float* pressure = nullptr;                   // P(panel number - 1), non-dimensional
  bool GEOPRESS = false;
  std::string FILE_SLAM = "0";  // "0", "DumpNoCalc", "Dump..." or a file name
  int32_t DRY_PRESS = 0;
};

// The result matrices, ndof x ndof each, sized by the caller.
struct PanelModeSums {
  rt::FArray<float, 2> C, B, G, M;
};

// True when slamming terms are computed for this FILE_SLAM ("0" and
// "DumpNoCalc", blanks trailing, are not).
bool slamming_computed(const std::string& FILE_SLAM);

void panel_mode_sums(const PanelModeSumInputs& in, PanelModeSums& out);

}  // namespace tavik::geometry

namespace tavik::geometry {

// The pressure components of a body point (records of five reals: velocity
// x, y, z, potential-rate term t, pressure p), in the order the pressure
// step keeps them.
namespace pressure_component {
inline constexpr int32_t local_acc = 1;    // local flow per mode acceleration: p = PLA a
inline constexpr int32_t local_vel = 2;    // local flow per mode velocity: p = PLB v
inline constexpr int32_t local_disp = 3;   // local flow per mode displacement: p = PLC x
inline constexpr int32_t memory_sym = 4;   // memory flow, symmetric problem
inline constexpr int32_t memory_asym = 5;  // memory flow, antisymmetric problem
inline constexpr int32_t incident = 6;     // incident wave (Froude-Krylov pressure)
inline constexpr int32_t base_flow = 7;    // steady base flow
inline constexpr int32_t point_motion =
    8;                                  // v: minus the point's own velocity (quadratic terms only)
inline constexpr int32_t slamming = 9;  // t: the part per mode acceleration; p: the explicit part
inline constexpr int32_t cross_term = 12;    // quadratic cross term of Bernoulli's equation
inline constexpr int32_t rate_sum = 13;      // p = -(sum of the rate terms of 1 to 7)
inline constexpr int32_t velocity_sum = 14;  // p = the velocity terms of 1 to 7
inline constexpr int32_t count = 15;
}  // namespace pressure_component

// The detail lines of the selected pressure points: for every point i and
// every body point whose panel is the one matched to i, one line of the time
// over sqrt(GRAV) (F14.6), then in 1PE14.6 fields the point's placed
// coordinates, the pressures of components 1 to 14, the hydrostatic pressure
// and the panel's total pressure (all times scale times GRAV), and the body
// point's wet marker, its number and its panel number.
struct PressureDetail {
  int32_t unit = 0;  // the detailed-pressure file
  float time = 0;    // solver time of the step
  float GRAV = 1;
  float scale = 1;                 // the caller's factor of the pressures (times GRAV)
  std::span<const int32_t> panel;  // matched panel number of each point
  std::span<const float> x, y, z;  // placed coordinates of each point
};

// Per-point inputs of panel_mode_sums_pressures. Lengths are non-dimensional
// (over ALENGTH), pressures per unit of density times gravity (g = 1).
// Mirrored runs (isym = 1) list the port half of the nwet hull points first
// and their mirror images after it (offset nwet / 2); the local flow of a
// mirror point is its twin's, antisymmetric modes with the sign turned.
struct PanelPressureInputs {
  int32_t ndof = 6;  // modes
  int32_t npan = 0;  // body points: nwet hull points, then the dry ones
  int32_t nwet = 0;  // points below the calm waterline
  int32_t isym = 0;
  int32_t IBERNOULLI = 0;  // 1: quadratic Bernoulli; 2: rate terms alone; else linearised
  int32_t threads = 1;     // threads of the loop over the points (the results do not depend on it)
  const PANEL_ARRAYS* pa = nullptr;  // body_pan, body_slot, mode_sym
  // Local-flow solutions by panel-geometry index (ndof x positions).
  const rt::FArray<float, 2>*PLA = nullptr, *PLB = nullptr, *PLC = nullptr;
  const rt::FArray<float, 2>*potloc1 = nullptr, *potloc2 = nullptr;
  const rt::FArray<float, 3>*v1loc = nullptr, *v2loc = nullptr;  // (3, ndof, positions)
  // Steady velocity of the moving frame and base-flow velocity by position.
  const rt::FArray<float, 1>*steady_vel_x = nullptr, *steady_vel_y = nullptr;
  const rt::FArray<float, 1>*base_vel_x = nullptr, *base_vel_y = nullptr, *base_vel_z = nullptr;
  std::span<const float> acc, vel, disp;  // mode accelerations, velocities, displacements (ndof)
  std::span<const float> point_z;         // height of every body point in earth axes (npan)
  // Velocity of every body point from the body's own motion (3 x npan, body
  // axes), for the quadratic Bernoulli pressure on a body that moves through
  // the flow; empty: the points do not move (component 8 is zero).
  std::span<const float> point_velocity;
  // The points above the calm waterline that the wetted-geometry tables
  // wetted in the step (npan - nwet entries, 0 for a wetted point; empty:
  // none): their component 8 holds the flow relative to their wetted part
  // (velocity and rate) and is kept, so that its velocity enters the fluid
  // velocity and the quadratic cross term.
  std::span<const float> dry_point_marks;
  // Slamming computed: component 9 from the slamming pressure of each point
  // and its part per unit mode acceleration (ndof x npan); else cleared.
  bool slamming = false;
  std::span<const float> slam_pressure;
  const rt::FArray<float, 2>* slam_modal = nullptr;
  // Wet/dry rules of the points (nonlinear runs): a point marked dry
  // (wet_marker 1) or left with a pressure below 1e-7 is reset per DRY_PRESS.
  bool wet_dry_rules = false;
  int32_t DRY_PRESS = 0;
  std::span<const int32_t> wet_marker;  // (npan) 0 wet, 1 dry
  // Green water on deck: the deck pressure of every body point (npan), added
  // to the totals of the points above the calm waterline after the wet/dry
  // rules; empty: no green water.
  std::span<const float> greenwater;
  // The detail lines of the step: null when none are due (no points, the
  // time outside the window, not an output step).
  const PressureDetail* detail = nullptr;
};

struct PanelPressureOutputs {
  rt::FArray<float, 3>* components = nullptr;            // (5, npan, 15)
  std::span<float> panel_total_pressure;                 // by panel number
  rt::FArray<float, 2>* panel_fluid_velocity = nullptr;  // (3, panel number)
  std::span<float> hydrostatic, froude_krylov;           // (npan)
};

// The pressure components of the step at every body point and their totals:
// components 1 to 3 and 7 are formed here, 4 to 6 are read as the memory-flow
// and incident-wave kinematics left them (their pressures formed here), 12 to
// 14 are the sums. Component 8 carries minus the point's own velocity with
// IBERNOULLI = 1: the potential rate is taken at the moving point, and the
// cross term -v8 . grad(phi) = u_point . grad(phi) turns it into the rate at
// a fixed place. The hydrostatic pressure is -z; the panel's total pressure
// is the hydrostatic pressure plus components 1 to 7 (with slamming both
// parts of 9, 12 with IBERNOULLI = 1), its fluid velocity the sum of the
// velocities of 1 to 8 (the flow relative to the moving point).
// Returns the status of the detail lines' writes (the records are complete
// all the same).
[[nodiscard]] rt::IoStatus panel_mode_sums_pressures(const PanelPressureInputs& in,
                                                     const PanelPressureOutputs& out);

// panel_mode_sums_pressures in its steps, for a caller that runs them inside
// a parallel region of its own: clear_panels and points on any shares (each
// point is computed by itself, into a buffer of the object), then, once every
// share is done, store_panels and finish on one thread. The results are
// those of panel_mode_sums_pressures whatever the shares.
class PanelPressureSteps {
 public:
  // The serial work of a point [ns], as measured on the Wigley step.
  static constexpr double point_ns = 60.0;

  // Prepares the call's motion as the points and their mirrors take it. The
  // inputs and outputs must outlive the object.
  PanelPressureSteps(const PanelPressureInputs& in, const PanelPressureOutputs& out);
  // Clears share `share` of `shares` of the panels' totals and velocities.
  void clear_panels(int32_t share, int32_t shares) const;
  // The components of the body points first..last (1-based, inclusive).
  void points(int32_t first, int32_t last) const;
  // The points' totals and fluid velocities to their panels, in the points'
  // order (a panel shared by two points keeps the later one's).
  void store_panels() const;
  // The same for share `share` of `shares` of the panels (by panel number),
  // once every point is done: the shares together store what store_panels
  // does, each share after the others or beside them.
  void store_panels(int32_t share, int32_t shares) const;
  // The detail lines, the wet/dry rules and the green water; the status of
  // the detail lines' writes.
  [[nodiscard]] rt::IoStatus finish() const;

 private:
  const PanelPressureInputs& in_;
  const PanelPressureOutputs& out_;
  float* sums_;          // four a point: total, fluid velocity
  const float* motion_;  // the call's motion: a point's, then a mirror point's
};

}  // namespace tavik::geometry

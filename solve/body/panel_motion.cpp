#include "solve/body/panel_motion.hpp"

#include <algorithm>
#include <cmath>

#include "geometry/pressure_points.hpp"
#include "geometry/vec3.hpp"
#include "input/solver_input.hpp"
#include "runtime/list_directed.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/travelling_frame.hpp"

namespace tavik::solve {
namespace {

using V3 = geometry::Vec3<float>;

V3 shape(const ModeShapes& shapes, int32_t k, const V3& p) {
  float r[3];
  SHAPE_AT_POINT(shapes, r, k, p.x, p.y, p.z);
  return {r[0], r[1], r[2]};
}

void zero_point(geometry::PANEL_ARRAYS& pa, int32_t i, int32_t ndof) {
  for (int32_t k = 1; k <= ndof; ++k) pa.body_nvec(k, i) = 0.0f;
  for (int d = 1; d <= 3; ++d) pa.body_xct(d, i) = 0.0f;
  pa.body_area(i) = 0.0f;
}

void no_normal_warning(int32_t unit, int32_t j, int32_t i, const V3& x, const V3& n) {
  (void)rt::write_list(unit, "Warning detected in: CALC_DXCT_VEL_DVEL");
  (void)rt::write_list(unit, "No normal vector defined for panel:");
  (void)rt::write_list(unit, "j   = ", j);
  (void)rt::write_list(unit, "ip  = ", i);
  (void)rt::write_list(unit, "xct = ", x.x, x.y, x.z);
  (void)rt::write_list(unit, "vel = ", n.x, n.y, n.z);
}

// Two points in the tangent plane of the panel at distance of the order h,
// chosen by the largest normal component.
void tangent_points(const V3& x, const V3& n, float h, V3& p1, V3& p2) {
  if (std::fabs(n.x) > std::fabs(n.y)) {
    p1 = {x.x - (n.y + n.z) * h / n.x, x.y + h, x.z + h};
    p2 = {x.x - (n.y - n.z) * h / n.x, x.y + h, x.z - h};
  } else if (std::fabs(n.y) > std::fabs(n.z)) {
    p1 = {x.x + h, x.y - (n.x + n.z) * h / n.y, x.z + h};
    p2 = {x.x + h, x.y - (n.x - n.z) * h / n.y, x.z - h};
  } else {
    p1 = {x.x + h, x.y + h, x.z - (n.x + n.y) * h / n.z};
    p2 = {x.x + h, x.y - h, x.z - (n.x - n.y) * h / n.z};
  }
}

void body_point(const PanelMotionSizes& s, const ModeShapes& shapes, geometry::PANEL_ARRAYS& pa,
                PanelMotion& pm, int32_t i, int32_t j) {
  const int32_t ndof = s.ndof;
  const V3 n{pa.mode_normal(1, j), pa.mode_normal(2, j), pa.mode_normal(3, j)};
  const V3 x{pa.xct(1, j), pa.xct(2, j), pa.xct(3, j)};
  if (geometry::dot(n, n) < 0.9f) {
    for (int32_t k = 1; k <= ndof; ++k) {
      pa.mode_normal(k, j) = 0.0f;
      for (int d = 1; d <= 3; ++d) pm.DXCT(d, k, j) = pm.DVEL(d, k, j) = 0.0f;
    }
    zero_point(pa, i, ndof);
    no_normal_warning(s.listing, j, i, x, n);
    return;
  }
  const float area = pa.panel_moments(1, j);
  const float h = 0.2f * std::sqrt(area);
  V3 p1, p2;
  tangent_points(x, n, h, p1, p2);
  const V3 t1 = p1 - x, t2 = p2 - x;
  const V3 n0 = geometry::cross(t1, t2);
  float F = 1.0f / std::sqrt(geometry::dot(n0, n0));
  if (geometry::dot(n0, n) <= 0.0f) F = -F;
  for (int32_t k = 1; k <= ndof; ++k) {
    const V3 f0 = shape(shapes, k, x), d1 = shape(shapes, k, p1) - f0,
             d2 = shape(shapes, k, p2) - f0;
    pa.mode_normal(k, j) = geometry::dot(n, f0);
    V3 dn = F * (geometry::cross(t1, d2) + geometry::cross(d1, t2));
    // A flexible shape may stretch the panel: only the part of the change
    // normal to n turns the unit normal. The rigid modes have none.
    if (k > 6) dn = dn - geometry::dot(dn, n) * n;
    pm.DXCT(1, k, j) = f0.x, pm.DXCT(2, k, j) = f0.y, pm.DXCT(3, k, j) = f0.z;
    pm.DVEL(1, k, j) = dn.x, pm.DVEL(2, k, j) = dn.y, pm.DVEL(3, k, j) = dn.z;
    pa.body_nvec(k, i) = pa.mode_normal(k, j);
  }
  for (int d = 1; d <= 3; ++d) pa.body_xct(d, i) = pa.xct(d, j);
  pa.body_area(i) = area;
}

void node_shapes(const PanelMotionSizes& s, const ModeShapes& shapes,
                 const geometry::PANEL_ARRAYS& pa, PanelMotion& pm, int32_t m, bool zero) {
  const V3 p{pa.sheet_nodes(1, m), pa.sheet_nodes(2, m), pa.sheet_nodes(3, m)};
  for (int32_t k = 7; k <= s.ndof; ++k) {
    const V3 v = zero ? V3{0, 0, 0} : shape(shapes, k, p);
    pm.node_mode_disp(1, k, m) = v.x, pm.node_mode_disp(2, k, m) = v.y,
                            pm.node_mode_disp(3, k, m) = v.z;
  }
}

}  // namespace

void CALC_DXCT_VEL_DVEL(const PanelMotionSizes& s, const ModeShapes& shapes,
                        geometry::PANEL_ARRAYS& pa, PanelMotion& pm) {
  const int32_t ndof = s.ndof;
  const int32_t P = static_cast<int32_t>(pa.xct.extent(2));
  pm.DXCT.allocate(3, ndof, P);
  pm.DVEL.allocate(3, ndof, P);
  const int32_t npan = std::min<int32_t>(s.npan, static_cast<int32_t>(pa.body_slot.extent(1)));
  for (int32_t i = 1; i <= npan; ++i) {
    const int32_t j = pa.body_slot(i);
    if (j < 1 || j > P)
      zero_point(pa, i, ndof);
    else
      body_point(s, shapes, pa, pm, i, j);
  }
  if (ndof <= 6) return;
  const int32_t nnodes =
      std::min<int32_t>(s.nnodes, static_cast<int32_t>(pa.sheet_nodes.extent(2)));
  if (pm.node_mode_disp.extent(3) != nnodes || pm.node_mode_disp.extent(2) != ndof)
    pm.node_mode_disp.allocate(3, ndof, nnodes);
  int32_t m = 0;
  for (int32_t sheet = 1; sheet <= s.nsheet; ++sheet) {
    const bool zero = pa.MP(sheet) == 0 || pa.KP(sheet) == 3;
    for (int32_t r = 1; r <= pa.NP1(sheet) - 1; ++r)
      for (int32_t c = 1; c <= pa.NP2(sheet) - 1; ++c)
        if (++m <= nnodes) node_shapes(s, shapes, pa, pm, m, zero);
  }
  if (s.ILIN == 3)
    for (int32_t q = m + 1; q <= nnodes; ++q) node_shapes(s, shapes, pa, pm, q, false);
}

namespace {

// The earth-fixed positions of every entry (mirror entries included) of a
// linear run at level L: the body-fixed collocation points carried along the
// travelling frame's track, so that a hull at forward speed meets the
// incident wave at the encounter frequency. They go to the collocation
// positions that a run on the displaced body fills by move_panel_points.
const rt::FArray<float, 2>& entry_positions(const BodyPose& pose, const geometry::PANEL_ARRAYS& pa,
                                            int32_t L, rt::FArray<float, 2>& at) {
  const rt::FArray<float, 2>& x = pa.xct;
  if (at.extent(1) != 3 || at.extent(2) != x.extent(2)) at.allocate(3, x.extent(2));
  const TravellingFrame frame = travelling_frame(pose, L);
  for (int64_t i = 1; i <= x.extent(2); ++i) {
    float* const p = &at(1, i);
    for (int d = 0; d < 3; ++d) p[d] = x(d + 1, i);
    frame.to_earth(p);
  }
  return at;
}

}  // namespace

waves::PanelWaveInputs panel_wave_inputs(const input::TavikInp& inp, const RunState& run,
                                         const geometry::PANEL_ARRAYS& pa, const FA<float, 2>& SDIS,
                                         const BodyPose& pose, int32_t L, PanelPositions& at) {
  waves::PanelWaveInputs p;
  p.nunk = run.dims.nunk;
  p.ntot = run.sizing.ntot;
  p.isym = run.dims.isym;
  p.nsheet = run.nsheet;
  p.KP = &pa.KP, p.NP = &pa.NP, p.indom = &pa.indom;
  p.xct = &pa.xct;
  if (inp.ILIN != 0) {
    p.position = &at.coll_xyz;
    p.ilin_list = ilin_list(run, pa, at);
  } else {
    p.position = &entry_positions(pose, pa, L, at.coll_xyz);
  }
  p.level = L;
  p.ILIN = inp.ILIN;
  p.SDIS = &SDIS;
  p.t = run.time;
  p.ISMOOTH = inp.ISMOOTH;
  p.ramp_duration = run.ramp_time;
  p.skip_inc_fsdat = input::solver_input_scalars.linear_fs_kinematics;
  p.IFSCOND = inp.IFSCOND, p.ILIN_SURF = inp.ILIN_SURF;
  p.threads = run.omp_threads;
  return p;
}

// The panel model placed where the body is at level L: the entries and the
// body-list points moved with the displacement of the level and the pose's
// rotation, so that the incident wave, the wet test and the hydrostatic pressure
// of the pass see one body position. Both halves of a half-body model move as
// the one rotated body; the mirror positions of the free surface sit
// NCOLL_HALF positions on.
void move_panel_points(const input::TavikInp& inp, const RunState& run,
                       const geometry::PANEL_ARRAYS& pa, const FA<float, 2>& SDIS,
                       const BodyPose& pose, const PanelMotion& pm, int32_t L, PanelPositions& at) {
  const int64_t positions = pa.xct.extent(2);
  const int32_t entries = run.panel_counts.nbody + run.dims.npan_dry;
  if (!at.coll_xyz.allocated() || at.coll_xyz.extent(2) != positions)
    at.coll_xyz.allocate(3, positions);
  if (!at.panel_pos.allocated() || at.panel_pos.extent(2) != std::max(entries, 1))
    at.panel_pos.allocate(3, std::max(entries, 1));
  const FA<float, 2>& DISP = SDIS;
  geometry::PointMotionInputs in;
  in.ILIN = inp.ILIN;
  in.nbody = run.panel_counts.nbody;
  in.npan_dry = run.dims.npan_dry;
  in.nsheet = run.nsheet;
  in.isym = run.dims.isym;
  in.mirror_offset = run.sizing.ntot;
  in.X = pose.x0ssg[static_cast<size_t>(L)], in.Y = pose.y0ssg[static_cast<size_t>(L)];
  in.motion.nmodes = run.dims.nmot;
  in.motion.eta = &DISP(L, 1);
  in.motion.eta_stride = DISP.extent(1);
  in.motion.R = pose.EUL.data();
  in.flex_shape = run.dims.nmot > 6 ? &pm.DXCT : nullptr;
  in.clear_positions = positions;
  in.clear_entries = entries;
  geometry::update_point_coordinates(in, pa, at.panel_pos, at.coll_xyz);
}

const std::vector<int32_t>& ilin_list(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                                      PanelPositions& at) {
  std::vector<int32_t>& list = at.ilin_list;
  const int32_t entries = run.panel_counts.nbody + run.dims.npan_dry;
  list.resize(static_cast<size_t>(std::max(entries, 0)));
  for (int32_t j = 1; j <= entries; ++j) list[static_cast<size_t>(j - 1)] = pa.body_slot(j);
  return list;
}

}  // namespace tavik::solve

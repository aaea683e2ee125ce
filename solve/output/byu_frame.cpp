#include "solve/output/byu_frame.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "input/solver_input.hpp"
#include "runtime/format.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/output/outpt_kinematics.hpp"
#include "solve/output/output_files.hpp"
#include "solve/output/pressure_files.hpp"
#include "solve/output/steering_output.hpp"
#include "solve/output/vtf_scenes.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/array_sizing.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

using Vec3 = std::array<float, 3>;
using Mat3 = std::array<float, 9>;  // by columns

Vec3 times(const Mat3& R, const Vec3& x) {
  Vec3 r{};
  for (size_t i = 0; i < 3; ++i)
    for (size_t c = 0; c < 3; ++c) r[i] += R[i + 3 * c] * x[c];
  return r;
}

// Shown rudders: l <= IRUD with IRUD_GLVIEW(l) > 0.
bool rudder_shown(const input::TavikInp& inp, int32_t l) {
  return l <= input::max_rudders && inp.IRUD_GLVIEW(l) > 0;
}

// The ship-moving parts of the transformation file.
int32_t ship_parts(const input::TavikInp& inp, const RunState& run) {
  return std::max(inp.NSHEET_DRYVIEW, run.nsheet_out - 2 * run.nsheet);
}

// The body-list entry of each panel position of the file's half (0: none),
// and the offset of an entry's mirror image in the body list.
struct BodyEntries {
  std::vector<int32_t> at;
  int32_t mirror = 0;
};

BodyEntries body_entries(const RunState& run, const geometry::PANEL_ARRAYS& pa, bool half) {
  BodyEntries b;
  b.at.assign(static_cast<size_t>(std::max<int64_t>(pa.indom.size(), 0)) + 1, 0);
  const int32_t nbody = run.panel_counts.nbody;
  b.mirror = half ? nbody / 2 : 0;
  for (int32_t i = 1; i <= (half ? b.mirror : nbody); ++i) {
    const int32_t g = pa.body_slot(i);
    if (g >= 1 && static_cast<size_t>(g) < b.at.size()) b.at[static_cast<size_t>(g)] = i;
  }
  return b;
}

// The pressure parts of a hull node: the node-weighted sums over its four
// neighbour panels of the dynamic pressure (the total less the incident-wave
// and hydrostatic parts) and of the incident-wave and hydrostatic pressure.
struct NodePressure {
  float dynamic = 0, incident_static = 0;
};

NodePressure node_pressure(const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                           const PressuresState& pressures, int64_t node, const BodyEntries& b,
                           bool mirror) {
  const FA<float, 1>& Q = pressures.panel_total_pressure;
  const FA<float, 1>& H = pressures.point_hydrostatic_pressure;
  const FA<float, 1>& K = pressures.point_froude_krylov_pressure;
  NodePressure r;
  if (node > bvp_state.neighbour_index.extent(2)) return r;
  for (int32_t q = 1; q <= 4; ++q) {
    const int32_t p = bvp_state.neighbour_index(q, node);
    if (p < 1 || static_cast<size_t>(p) >= b.at.size() || b.at[static_cast<size_t>(p)] == 0)
      continue;
    const int32_t i = b.at[static_cast<size_t>(p)] + (mirror ? b.mirror : 0);
    const int32_t k = pa.body_pan(i);
    if (i > H.extent(1) || k < 1 || k > Q.extent(1)) continue;
    const float w = bvp_state.neighbour_data_b(q, node), fk = H(i) + K(i);
    r.dynamic += w * (Q(k) - fk);
    r.incident_static += w * fk;
  }
  return r;
}

// The normal velocity of the flow relative to a hull node: the node-weighted
// sum over its neighbour panels of the body velocity along the generalized
// normals, the forward speed less the steady base flow along the normal, and
// the m-terms of the displaced modes. At the mirror image a mode's normal and
// m-term change sign unless the mode is symmetric; the steady part does not.
float node_normal_velocity(const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                           const MotionsState& motions, const input::TavikInp& inp, int32_t nmot,
                           int64_t node, int32_t it, bool mirror) {
  const int32_t ndof = nmot;
  float v = 0.0f;
  if (node > bvp_state.neighbour_index.extent(2)) return v;
  for (int32_t q = 1; q <= 4; ++q) {
    const int32_t p = bvp_state.neighbour_index(q, node);
    if (p < 1 || p > pa.mode_normal.extent(2)) continue;
    float modes = 0.0f;
    for (int32_t j = 1; j <= ndof; ++j) {
      const float m = p <= bvp_state.mterm.extent(2) ? bvp_state.mterm(j, p) : 0.0f;
      const float term = motions.SVEL(it, j) * pa.mode_normal(j, p) + motions.SDIS(it, j) * m;
      modes += mirror && !pa.mode_sym(j) ? -term : term;
    }
    float steady = inp.SPEEDX * pa.mode_normal(1, p);
    if (p <= bvp_state.baseflow_vel1.extent(1))
      steady -= bvp_state.baseflow_vel1(p) * pa.mode_normal(1, p) +
                bvp_state.baseflow_vel2(p) * pa.mode_normal(2, p) +
                bvp_state.baseflow_vel3(p) * pa.mode_normal(3, p);
    v += bvp_state.neighbour_data_b(q, node) * (modes + steady);
  }
  return v;
}

// Length along x of the panel a free-surface node begins: the distance to
// the next node of its row, for the row's last node to the previous one.
float row_spacing(const geometry::PANEL_ARRAYS& pa, int64_t j, int64_t first, int32_t row_length) {
  const FA<float, 2>& c = pa.sheet_nodes;
  const int64_t col = (j - first) % row_length;
  const int64_t o = col + 1 < row_length ? j + 1 : j - 1;
  if (row_length < 2) return 0.0f;
  const float dx = c(1, o) - c(1, j), dy = c(2, o) - c(2, j), dz = c(3, o) - c(3, j);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void write_transformation(int32_t unit, int32_t listing, const Mat3& R, const Vec3& T) {
  write_byu_values(unit, listing, R, 3);
  write_byu_values(unit, listing, T, 3);
}

// The frame's transformations: the wetted sheets, the ship parts, the rudders.
void write_transformations(const input::TavikInp& inp, const RunState& run,
                           const MotionsState& motions, const SteeringState& steering, int32_t it,
                           const Mat3& R, const Vec3& T) {
  const int32_t unit = run.output_units.rigid_transform, listing = run.units.listing;
  if (unit == 0) return;
  const Mat3 I{1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int32_t k = 1; k <= 2 * run.nsheet; ++k) write_transformation(unit, listing, I, Vec3{});
  for (int32_t k = 1; k <= ship_parts(inp, run); ++k) write_transformation(unit, listing, R, T);
  for (int32_t l = 1; l <= inp.IRUD; ++l) {
    if (!rudder_shown(inp, l)) continue;
    const Mat3 Rl = rotation_by_columns(motions.SDIS(it, 4), motions.SDIS(it, 5),
                                        motions.SDIS(it, 6) + steering.rudder_angle(l));
    // The rudder turns about its stock p and moves with the ship.
    const Vec3 p{inp.RUD_XR(l), inp.RUD_YR(l), inp.RUD_ZR(l)};
    const Vec3 a = times(R, p), b = times(Rl, p);
    write_transformation(unit, listing, Rl,
                         Vec3{a[0] - b[0] + T[0], a[1] - b[1] + T[1], a[2] - b[2] + T[2]});
  }
}

std::span<const float> all(const rt::FArray<float, 1>& v) {
  return {v.data(), static_cast<size_t>(v.size())};
}
std::span<const float> all(const rt::FArray<float, 2>& v) {
  return {v.data(), static_cast<size_t>(v.size())};
}

// The field files of the frame, then the total vectors and the total pressure.
void write_field_files(const input::TavikInp& inp, const RunState& run,
                       const geometry::PANEL_ARRAYS& pa, const PressuresState& pressures,
                       const PanelWaveFields& f) {
  const OutputFileUnits& u = run.output_units;
  const int32_t listing = run.units.listing;
  auto field = [&](int entry, std::span<const float> values) {
    if (u.animation[static_cast<size_t>(entry)] != 0)
      write_byu_values(u.animation[static_cast<size_t>(entry)], listing, values, 6);
  };
  field(1, all(f.nodes.incident));
  field(4, all(f.scalar_b));
  field(2, all(f.nodes.perturbation));
  field(5, all(f.scalar_a));
  field(6, all(f.normal_velocity));
  // Total vectors: the incident vectors with the disturbance elevation added
  // where the add flag is set (the free surface).
  rt::FArray<float, 2> total = f.nodes.incident;
  for (int64_t n = 1; n <= total.extent(2); ++n)
    if (f.add_flag(n) == 1) total(3, n) += f.nodes.perturbation(3, n);
  field(0, all(total));
  if (u.animation[3] == 0) return;
  if (inp.ILIN == 0) {
    std::vector<float> p(static_cast<size_t>(f.scalar_a.size()));
    for (int64_t n = 1; n <= f.scalar_a.extent(1); ++n)
      p[static_cast<size_t>(n - 1)] = f.scalar_a(n) + f.scalar_b(n);
    field(3, p);
    return;
  }
  // Body-exact motion: the node means of the panels' total pressures.
  const int32_t nbody = run.panel_counts.nbody, ndry = run.dims.npan_dry;
  int32_t nnode = 0;
  for (int32_t j = 1; j <= nbody + ndry; ++j) {
    const int32_t k = pa.body_pan(j);
    if (k < 1) continue;
    for (int q = 1; q <= 4; ++q) nnode = std::max(nnode, pa.pan_nodes(4 * int64_t{k - 1} + q));
  }
  write_kr_pressures(u.animation[0], all(pressures.panel_total_pressure), nnode, nbody, ndry,
                     u.animation[3], input::solver_input_scalars.DEBUGLOG, pa);
}

}  // namespace

int32_t byu_transform_count(const input::TavikInp& inp, const RunState& run) {
  int32_t rudders = 0;
  for (int32_t l = 1; l <= inp.IRUD; ++l) rudders += rudder_shown(inp, l) ? 1 : 0;
  return 2 * run.nsheet + ship_parts(inp, run) + rudders;
}

void write_byu_values(int32_t unit, int32_t listing, std::span<const float> values,
                      int per_record) {
  if (values.empty()) return;
  const rt::IoStatus st = rt::write_fmt(unit, per_record == 3 ? "(3E12.5)" : "(6E12.5)", values);
  if (!st.ok()) support::stop_write_failure(listing, "write_byu_frame", unit, st);
}

void write_byu_frame(const input::TavikInp& inp, const RunState& run,
                     const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                     const PressuresState& pressures, const MotionsState& motions,
                     const SteeringState& steering, PanelWaveFields& f, const ModeShapes& shapes,
                     int32_t it, bool frame_due) {
  const bool half = run.dims.isym == 1;
  const int32_t ndof = run.dims.nmot;
  const size_t lvl = static_cast<size_t>(it);
  const float t = run.time;
  const float x0 = motions.pose().x0ssg[lvl], y0 = motions.pose().y0ssg[lvl];

  // The ship's translation and rotation at level it.
  const Vec3 T{x0 - inp.REFSPEEDX * t + motions.SDIS(it, 1),
               y0 - inp.REFSPEEDY * t + motions.SDIS(it, 2), motions.SDIS(it, 3)};
  const Mat3 R = outpt_rotation_matrix(inp, motions, it);

  int64_t P = 0;  // nodes of the file's half
  for (int32_t k = 1; k <= run.nsheet; ++k) P += int64_t{pa.NP1(k) - 1} * (pa.NP2(k) - 1);
  const int64_t nodes = half ? 2 * P : P;
  if (f.nodes.incident.extent(2) != nodes || f.nodes.incident.size() == 0) {
    f.nodes.incident.allocate(3, nodes);
    f.nodes.perturbation.allocate(3, nodes);
    f.add_flag.allocate(nodes);
    f.scalar_a.allocate(nodes);
    f.scalar_b.allocate(nodes);  // kept from step to step with body-exact motion
    f.normal_velocity.allocate(nodes);
    f.scalar_b.fill(0.0f);
  }
  f.nodes.incident.fill(0.0f);
  f.nodes.perturbation.fill(0.0f);
  f.add_flag.fill(1);
  f.scalar_a.fill(0.0f);
  f.normal_velocity.fill(0.0f);
  f.nodes.q = {inp.REFSPEEDX * t - x0, inp.REFSPEEDY * t - y0, 0.0f};

  const BodyEntries entries = body_entries(run, pa, half);
  // A hull node of the body moves rigidly: R x - x + T.
  VtfBodyFrame body;
  body.s = T;
  body.R = R;
  const float psi = motions.SDIS(it, 6), cpsi = std::cos(psi), spsi = std::sin(psi);
  const bool linear = inp.ILIN == 0;
  // Horizontal displacement of a free-surface node (x, y): with body-exact
  // motion it follows the ship's yaw and translation, else it stays.
  auto surface_shift = [&](float x, float y, float& dx, float& dy) {
    dx = linear ? 0.0f : x * cpsi - x - y * spsi + T[0];
    dy = linear ? 0.0f : x * spsi - y + y * cpsi + T[1];
  };
  // The incident elevation at the earth position of the displaced node: the
  // frame's origin x0, y0 carries a node of the linear problem.
  auto incident = [&](float x, float y, float dx, float dy) {
    const float X = x + dx + (linear ? x0 : inp.REFSPEEDX * t);
    const float Y = y + dy + (linear ? y0 : inp.REFSPEEDY * t);
    return incident_elevation(inp, run, X, Y);
  };
  auto put = [](rt::FArray<float, 2>& v, int64_t n, float a, float b, float e) {
    v(1, n) = a, v(2, n) = b, v(3, n) = e;
  };

  int64_t o = 0;
  for (int32_t k = 1; k <= run.nsheet; ++k) {
    const int32_t row = pa.NP1(k) - 1;
    const int64_t n = int64_t{row} * (pa.NP2(k) - 1);
    for (int64_t j = o + 1; j <= o + n; ++j) {
      const float x = pa.sheet_nodes(1, j), y = pa.sheet_nodes(2, j), z = pa.sheet_nodes(3, j);
      const int64_t jm = P + j;
      if (pa.KP(k) == 2) {
        f.add_flag(j) = 0;
        if (half) f.add_flag(jm) = 0;
        // A wall sheet stays where it is, in both halves.
        if (pa.MP(k) == 1) {
          const float xs[3] = {x, y, z}, xm[3] = {x, -y, z};
          const Vec3 d = rigid_displacement(body, xs);
          put(f.nodes.incident, j, d[0], d[1], d[2]);
          put(f.nodes.perturbation, j, d[0], d[1], d[2]);
          if (half) {
            const Vec3 dm = rigid_displacement(body, xm);
            put(f.nodes.incident, jm, dm[0], dm[1], dm[2]);
            put(f.nodes.perturbation, jm, dm[0], dm[1], dm[2]);
          }
        }
        const NodePressure p = node_pressure(pa, bvp_state, pressures, j, entries, false);
        f.scalar_a(j) = p.dynamic;
        if (linear) f.scalar_b(j) = p.incident_static;
        f.normal_velocity(j) =
            node_normal_velocity(pa, bvp_state, motions, inp, run.dims.nmot, j, it, false);
        if (half) {
          const NodePressure pm = node_pressure(pa, bvp_state, pressures, j, entries, true);
          f.scalar_a(jm) = pm.dynamic;
          if (linear) f.scalar_b(jm) = pm.incident_static;
          f.normal_velocity(jm) =
              node_normal_velocity(pa, bvp_state, motions, inp, run.dims.nmot, j, it, true);
        }
      } else if (pa.KP(k) == 3) {
        const NodeElevation e = node_elevation(bvp_state, run.dims.isym, j, it);
        const float anti =
            half && std::fabs(y) >= 0.001f * row_spacing(pa, j, o + 1, row) ? e.anti : 0.0f;
        float dx = 0, dy = 0;
        surface_shift(x, y, dx, dy);
        const float zeta = incident(x, y, dx, dy);
        put(f.nodes.perturbation, j, dx, dy, e.sym + anti);
        put(f.nodes.incident, j, dx, dy, zeta);
        f.scalar_a(j) = e.sym + anti;
        f.scalar_b(j) = zeta;
        f.normal_velocity(j) = e.sym + anti + zeta;
        if (half) {
          surface_shift(x, -y, dx, dy);
          const float zm = incident(x, -y, dx, dy);
          put(f.nodes.perturbation, jm, dx, dy, e.sym - anti);
          put(f.nodes.incident, jm, dx, dy, zm);
          f.scalar_a(jm) = e.sym - anti;
          f.scalar_b(jm) = zm;
          f.normal_velocity(jm) = e.sym - anti + zm;
        }
      } else {
        f.scalar_b(j) = 0.0f;
        if (half) f.scalar_b(jm) = 0.0f;
      }
    }
    o += n;
  }

  // The nodal deformation of the flexible modes.
  if (ndof >= 7 && P >= 1) {
    if (f.flex_deformation.extent(2) != P || f.flex_deformation.size() == 0)
      f.flex_deformation.allocate(3, P);
    f.flex_deformation.fill(0.0f);
    for (int64_t n = 1; n <= P; ++n)
      for (int32_t j = 7; j <= ndof; ++j) {
        float h[3] = {0, 0, 0};
        SHAPE_AT_POINT(shapes, h, j, pa.sheet_nodes(1, n), pa.sheet_nodes(2, n),
                       pa.sheet_nodes(3, n));
        for (int c = 1; c <= 3; ++c) f.flex_deformation(c, n) += motions.SDIS(it, j) * h[c - 1];
      }
  }
  f.filled = true;

  if (!frame_due || run.output_units.animation[0] == 0) return;
  write_transformations(inp, run, motions, steering, it, R, T);
  write_field_files(inp, run, pa, pressures, f);
}

}  // namespace tavik::solve

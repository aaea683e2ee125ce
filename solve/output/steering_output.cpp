/*
 * Computes how far the nodes of the wall and free-surface sheets are displaced at an output step.
 * outpt_elevation_sym fills two fields with the same horizontal shifts, one with the incident and
 * one with the disturbance elevation as third value. node_elevation supplies the disturbance from
 * the panels around a node, split into symmetric and antisymmetric parts so that both sides of a
 * half body can be formed. The rotation helpers supply the matrix R that the wall sheets'
 * displacement needs.
 */
#include "solve/output/steering_output.hpp"

#include <cmath>

#include "geometry/panel_arrays.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/output/outpt_kinematics.hpp"
#include "solve/output/vtf_scenes.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/waves/airy/fft_waves_at_panels.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::solve {

namespace {

// Off the centre line of a half body a node carries the antisymmetric
// elevation; on it that part vanishes.
constexpr float centre_line = 1e-5f;

}  // namespace

// Weighted sum over up to four neighbouring panels, using the stored weights as they are. Four
// weights of 0.25 on elevations 1, 1, 2 and a missing neighbour give 1. A node outside the table
// gets the default result.
NodeElevation node_elevation(const bvp::BvpState& bvp_state, int32_t isym, int64_t node,
                             int32_t it) {
  const FA<float, 2>& sym = bvp_state.hist_of(0).fs_wave;
  const FA<float, 2>& anti = bvp_state.hist_of(1).fs_wave;
  const bool half = isym == 1;
  const int64_t level = bvp::lev3(it);
  NodeElevation e;
  if (node > bvp_state.neighbour_index.extent(2)) return e;
  for (int32_t q = 1; q <= 4; ++q) {
    const int32_t p = bvp_state.neighbour_index(q, node);
    const float w = bvp_state.neighbour_data_b(q, node);
    if (p < 1) continue;
    if (p <= sym.extent(2)) e.sym += w * sym(level, p);
    if (half && p <= anti.extent(2)) e.anti += w * anti(level, p);
  }
  return e;
}

// Reads back the third value that outpt_elevation_sym stored for node n; fields not yet filled or
// a node out of range give 0.
float kept_disturbance_elevation(const PanelWaveFields& fields, int32_t n) {
  const FA<float, 2>& v = fields.nodes.perturbation;
  if (!fields.filled || n < 1 || n > v.extent(2)) return 0.0f;
  return v(3, n);
}

// With ILIN not 0 the matrix comes from the current pose and the level it is ignored; otherwise it
// is built from the roll, pitch and yaw of that level.
std::array<float, 9> outpt_rotation_matrix(const input::TavikInp& inp, const MotionsState& motions,
                                           int32_t it) {
  if (inp.ILIN != 0) return motions.pose().EUL;
  return rotation_by_columns(motions.SDIS(it, 4), motions.SDIS(it, 5), motions.SDIS(it, 6));
}

std::array<float, 9> rotation_by_columns(float roll, float pitch, float yaw) {
  float M[3][3];
  support::frame_rotation(roll, pitch, yaw, M);
  std::array<float, 9> R{};
  // R is stored by columns, so M[0][2] lands in R[6]; readers of R must index it as r + 3c.
  for (size_t c = 0; c < 3; ++c)
    for (size_t r = 0; r < 3; ++r) R[r + 3 * c] = M[r][c];
  return R;
}

void outpt_elevation_sym(const input::TavikInp& inp, const RunState& run,
                         const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                         const MotionsState& motions, int32_t it, const std::array<float, 9>& R,
                         OutptNodeFields& f) {
  const bool half = run.dims.isym == 1;
  const size_t lvl = static_cast<size_t>(it);
  const float t = run.time;
  const bool fft = run.iwave_rec.model->synthesised_sea();
  // Sideways offset from the forward speed and the integrated yaw, applied only when ILIN is 0.
  const float c = inp.ILIN == 0 ? inp.SPEEDX * motions.sdis_integral_hist(it, 6) : 0.0f;
  const BodyPose pose = motions.pose();
  // The moving reference frame's travel less the body's track; it is subtracted from each
  // free-surface shift below.
  f.q = {inp.REFSPEEDX * t - pose.x0ssg[lvl], inp.REFSPEEDY * t - pose.y0ssg[lvl] - c, 0.0f};

  int64_t P = 0;  // nodes of the file's half
  for (int32_t k = 1; k <= run.nsheet; ++k) P += int64_t{pa.NP1(k) - 1} * (pa.NP2(k) - 1);
  // On a half body node j has its mirror image at P + j, so the fields are twice as long.
  const int64_t nodes = half ? 2 * P : P;
  // The arrays are kept between steps and allocated again only when the node count changes.
  if (f.incident.extent(2) != nodes || f.incident.size() == 0) {
    f.incident.allocate(3, nodes);
    f.perturbation.allocate(3, nodes);
  }
  // Needed at each call: sheets that are neither wall nor free surface, and walls with MP other
  // than 1, are not written below and must read as zero.
  f.incident.fill(0.0f);
  f.perturbation.fill(0.0f);

  VtfBodyFrame body;
  body.s = {motions.SDIS(it, 1), motions.SDIS(it, 2), motions.SDIS(it, 3)};
  body.R = R;
  body.q = f.q;
  const float psi = motions.SDIS(it, 6), cpsi = std::cos(psi), spsi = std::sin(psi);
  const float Nx = f.q[0], Ny = f.q[1];
  // The FFT sea at a node's own position (its mirror image), none in a forced motion.
  auto fft_incident = [&](const float node[3], bool mirror) {
    return inp.MODE > 0 ? 0.0f : waves::vtf_node_scalars_fft(node, mirror, t, run.iwave_rec);
  };
  auto put = [](rt::FArray<float, 2>& v, int64_t n, float a, float b, float e) {
    v(1, n) = a, v(2, n) = b, v(3, n) = e;
  };

  int64_t o = 0;
  for (int32_t k = 1; k <= run.nsheet; ++k) {
    const int64_t n = int64_t{pa.NP1(k) - 1} * (pa.NP2(k) - 1);
    for (int64_t j = o + 1; j <= o + n; ++j) {
      const float x = pa.sheet_nodes(1, j), y = pa.sheet_nodes(2, j), z = pa.sheet_nodes(3, j);
      if (pa.KP(k) == 2) {
        // A wall sheet stays where it is.
        if (pa.MP(k) != 1) continue;
        const float xs[3] = {x, y, z}, xm[3] = {x, -y, z};
        const auto d = rigid_displacement(body, xs);
        put(f.incident, j, d[0], d[1], d[2]);
        put(f.perturbation, j, d[0], d[1], d[2]);
        if (!half) continue;
        const auto dm = rigid_displacement(body, xm);
        put(f.incident, P + j, dm[0], dm[1], dm[2]);
        put(f.perturbation, P + j, dm[0], dm[1], dm[2]);
      } else if (pa.KP(k) == 3) {
        const float xs[3] = {x, y, z};
        const NodeElevation e = node_elevation(bvp_state, run.dims.isym, j, it);
        // The antisymmetric part is added on the meshed side and subtracted on the mirror side;
        // with sym 0.5 and anti 0.1 the two nodes get 0.6 and 0.4. On the centre line both get
        // 0.5.
        const float anti = half && std::fabs(y) >= centre_line ? e.anti : 0.0f;
        // The node moves with the body's surge, sway and yaw, less the frame
        // offset; its incident wave is read at its earth position x0 + surge
        // + the turned point, whatever the frame's own speed.
        const float dx = body.s[0] - Nx + x * cpsi - y * spsi - x;
        const float dy = body.s[1] - Ny + x * spsi + y * cpsi - y;
        put(f.perturbation, j, dx, dy, e.sym + anti);
        // Nx contains REFSPEEDX t, so adding that term back leaves the track position plus surge
        // and the turned x.
        put(f.incident, j, dx, dy,
            fft ? fft_incident(xs, false)
                : incident_elevation(inp, run, x + dx + inp.REFSPEEDX * t, y + dy));
        if (!half) continue;
        // The same shift as above with y replaced by -y, for the mirrored node.
        const float dxm = body.s[0] - Nx + x * cpsi + y * spsi - x;
        const float dym = body.s[1] - Ny + x * spsi - y * cpsi + y;
        put(f.perturbation, P + j, dxm, dym, e.sym - anti);
        // The FFT branch takes the original node with the mirror flag, while the other branch
        // needs the mirrored position itself, hence -y.
        put(f.incident, P + j, dxm, dym,
            fft ? fft_incident(xs, true)
                : incident_elevation(inp, run, x + dxm + inp.REFSPEEDX * t, -y + dym));
      }
    }
    // Counts the nodes of every sheet, including those not written, to stay in step with the
    // numbering of sheet_nodes.
    o += n;
  }
}

}  // namespace tavik::solve

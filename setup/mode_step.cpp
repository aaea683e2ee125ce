/*
 * Interpolates the file-read mode shapes, turns a mode number into a displacement vector at a
 * point, and carries one mode step of the base flow from moved panels to a written record. The
 * shape table has to be filled before a vector is asked for a mode above 6. In a mode step the
 * panels are displaced first, which also settles the amplitude eps in mode_step_state, then the
 * flow is solved on them, and last the change in velocity is divided by that same eps. Panels,
 * matrices, shapes and amplitude are global state, so two mode steps cannot overlap.
 */
#include "setup/mode_step.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "input/input_files.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "setup/basis_flow.hpp"
#include "setup/influence_kernel.hpp"
#include "setup/setup_state.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::setup {

// ---- shapes ---------------------------------------------------------------------

float FT_VALUE(const ModeShape& e, float x) {
  const int32_t n = static_cast<int32_t>(std::min(e.shape_x.size(), e.shape_f.size()));
  if (n == 0) return 0.0f;
  if (n == 1) return e.shape_f[0];
  const std::vector<float>& xs = e.shape_x;
  const std::vector<float>& fs = e.shape_f;
  auto line = [&](int32_t a, int32_t b) {  // 0-based pair indices
    return fs[a] + (x - xs[a]) * (fs[b] - fs[a]) / (xs[b] - xs[a]);
  };
  // Beyond either end the nearest segment is prolonged: with pairs (0, 1) and (2, 5), x = -1 gives
  // -1 and x = 3 gives 7.
  if (x < xs[0]) return line(0, 1);
  if (x > xs[n - 1])
    return fs[n - 1] + (x - xs[n - 1]) * (fs[n - 1] - fs[n - 2]) / (xs[n - 1] - xs[n - 2]);
  // The abscissae must ascend, as the first one not below x closes the segment. At an interior
  // repeated abscissa this takes the earlier segment, so the zero-width one is never divided by.
  for (int32_t i = 1; i < n; ++i)
    if (x <= xs[i]) return line(i - 1, i);
  // Reached only when x is NaN, for which every comparison above is false.
  return 0.0f;
}

// Rotations are the cross product of the unit axis with p, linear in the angle, so a displacement
// is simply eps times this vector.
void GET_MODE_VECTOR(float r[3], int32_t k, const float p[3]) {
  const float x = p[0], y = p[1], z = p[2];
  switch (k) {
    case 1:
      r[0] = 1;
      r[1] = 0;
      r[2] = 0;
      return;
    case 2:
      r[0] = 0;
      r[1] = 1;
      r[2] = 0;
      return;
    case 3:
      r[0] = 0;
      r[1] = 0;
      r[2] = 1;
      return;
    case 4:
      r[0] = 0;
      r[1] = -z;
      r[2] = y;
      return;
    case 5:
      r[0] = z;
      r[1] = 0;
      r[2] = -x;
      return;
    case 6:
      r[0] = -y;
      r[1] = x;
      r[2] = 0;
      return;
    default:
      break;
  }
  if (k <= 0) return;
  ModeShapeTable& t = mode_shape_table;
  const size_t e = static_cast<size_t>(k - 7);
  if (e < t.shapes.size() && rt::equal_padded(t.shapes[e].shape_name, "z(x)")) {
    // Projects p, taken from the shape frame's origin, on that frame's x axis; the shape value
    // then acts along its z axis.
    const float xr = x * t.shape_cos - (z + t.shape_z0) * t.shape_sin;
    t.last_t = FT_VALUE(t.shapes[e], xr);
  }
  r[0] = t.last_t * t.shape_sin;
  r[1] = 0;
  r[2] = t.last_t * t.shape_cos;
}

void READ_FT(int32_t file_unit, int32_t lun, const std::string& file_name, ModeShape& entry) {
  int32_t count = 0;
  for (;;) {
    std::string c;
    const rt::IoStatus st = rt::read_fmt(file_unit, "(A1)", rt::fixed_text(c, 1));
    if (!st.ok()) break;  // the end of the file
    ++count;
  }
  (void)rt::rewind_unit(file_unit);
  std::string name;
  (void)rt::read_list(file_unit, rt::fixed_text(name, 10));
  entry.shape_npt = count;
  entry.shape_x.assign(static_cast<size_t>(count), 0.0f);
  entry.shape_f.assign(static_cast<size_t>(count), 0.0f);
  for (int32_t i = 1; i <= count; ++i) {
    const rt::IoStatus st = rt::read_list(file_unit, entry.shape_x[i - 1], entry.shape_f[i - 1]);
    if (!st.ok() || !std::isfinite(entry.shape_x[i - 1]) || !std::isfinite(entry.shape_f[i - 1])) {
      rt::write_list(lun, "ERROR: Error detected in READ_FT:");
      rt::write_list(lun, "Not able to read (ti,fi) at line: ", i + 1);
      rt::write_list(lun, "in file: " + std::string(rt::trim_right(file_name)));
      support::error_stop();
    }
  }
}

void GET_SHAPES(int32_t lun, int32_t file_unit, int32_t nmodes,
                const std::vector<std::string>& names, float theta, float z_offset) {
  ModeShapeTable& t = mode_shape_table;
  // The frame is set before the early return, so it is also valid for a run with rigid-body modes
  // only.
  t.shape_sin = std::sin(theta);
  t.shape_cos = std::cos(theta);
  t.shape_z0 = z_offset;
  if (nmodes <= 6) return;
  t.shapes.assign(static_cast<size_t>(nmodes - 6), ModeShape{});
  for (int32_t m = 7; m <= nmodes; ++m) {
    // at() throws if fewer names than generalized modes are given.
    const std::string& file = names.at(static_cast<size_t>(m - 7));
    input::OPEN_INPUT_FILES(lun, file_unit, file, "formatted");
    ModeShape& e = t.shapes[static_cast<size_t>(m - 7)];
    std::string name;
    (void)rt::read_list(file_unit, rt::fixed_text(name, 10));
    e.shape_name = name;
    if (!rt::equal_padded(name, "z(x)")) {
      rt::write_list(lun, "ERROR: Error detected in GET_SHAPES:");
      rt::write_list(lun, "Shape definition: " + std::string(rt::trim_right(name)));
      rt::write_list(lun, "is not implemented....");
      support::error_stop();
    }
    READ_FT(file_unit, lun, file, e);
    (void)rt::close_unit(file_unit);
  }
}

// ---- mode derivatives -------------------------------------------------------------

void displace_panels_mode(int32_t lun, int32_t n, int32_t m, const rt::FArray<float, 3>& corners0) {
  SetupPanelArrays& s = setup_panel_arrays;
  float& eps = mode_step_state.eps;
  eps = 0.05f;
  if (n <= 0) return;
  // Centres are rebuilt from corners0, not from the current corners, so displacements of
  // successive modes do not add up. pcol keeps these undisplaced centres on return.
  for (int32_t i = 1; i <= n; ++i)
    for (int c = 1; c <= 3; ++c)
      s.pcol(c, i) =
          0.25f * (corners0(1, c, i) + corners0(2, c, i) + corners0(3, c, i) + corners0(4, c, i));
  for (int32_t halvings = 0;; ++halvings) {
    // With no wetted centre zmax stays at -10 and the first amplitude is accepted.
    float zmax = -10.0f;
    bool finite = true;
    for (int32_t i = 1; i <= n; ++i) {
      const float c[3] = {s.pcol(1, i), s.pcol(2, i), s.pcol(3, i)};
      // Only wetted centres: one on or above the water line (a dry hull
      // sheet, the free surface) could never be lowered below it.
      if (!(c[2] <= -0.001f)) continue;
      float mv[3] = {0, 0, 0};
      GET_MODE_VECTOR(mv, m, c);
      const float z = c[2] + eps * mv[2];
      // A separate flag is needed because std::max(zmax, z) returns zmax when z is NaN and would
      // hide it.
      if (!std::isfinite(z)) finite = false;
      zmax = std::max(zmax, z);
    }
    // For heave and a centre at z = -0.02, eps = 0.05 gives 0.03, 0.025 gives 0.005, and 0.0125
    // gives -0.0075, which is accepted. Testing success first lets the smallest amplitude be tried
    // before the run stops.
    if (finite && zmax < 0.0f) break;
    if (!finite || halvings == max_amplitude_halvings) {
      rt::write_list(lun, "ERROR: Detected in dispbf: no displacement of mode", m,
                     "down to 0.05 / 2**" + std::to_string(max_amplitude_halvings) +
                         " keeps every wetted panel centre below the water line.");
      support::error_stop();
    }
    eps *= 0.5f;
  }
  for (int32_t i = 1; i <= n; ++i)
    for (int j = 1; j <= 4; ++j) {
      const float P[3] = {corners0(j, 1, i), corners0(j, 2, i), corners0(j, 3, i)};
      float mv[3] = {0, 0, 0};
      GET_MODE_VECTOR(mv, m, P);
      for (int c = 1; c <= 3; ++c) s.pcorner(j, c, i) = P[c - 1] + eps * mv[c - 1];
      // Replaces the z set by the loop above. Only centres were tested, so a corner may still
      // cross: z = -0.01 raised by 0.0125 is cut back to 0.
      s.pcorner(j, 3, i) = std::fabs(P[2]) < 1e-4f ? 0.0f : std::min(0.0f, P[2] + eps * mv[2]);
    }
}

// The steps depend on each other: bf_amat and bf_sigma pass from the matrix routine to the solver,
// and bf_sigma on to the velocities.
void basefl_mode(int32_t lun, int32_t nsheet_bf, int32_t nunk_bf, int32_t ntail, int32_t nbody_bf,
                 const BaseflowOptions& options) {
  SetupPanelArrays& s = setup_panel_arrays;
  SetupMatrixArrays& m = setup_matrix_arrays;
  basefl_weights(nunk_bf, nsheet_bf, ntail != 0 ? 1 : 0, options.IFLUX_DB, m.bf_weight);
  // The kernel records of the displaced panels (the driver's own fill).
  for (int32_t k = 1; k <= nunk_bf; ++k) {
    // Unit tolerance length, with the area taken from the zeroth moment; pmom must by now describe
    // the displaced panels.
    s.pmom2(1, k) = 1.0f;
    s.pmom2(2, k) = s.pmom(1, k);
    fill_far_moments(&s.pmom(1, k), &s.pmom13(1, k));
  }
  if (options.INFNMR == 1)
    basefl_matrix(lun, 0, m.bf_weight, nbody_bf, m.bf_amat.data(), m.bf_sigma.data(), nsheet_bf,
                  options);
  else
    basis_flow_matrix(lun, 0, m.bf_weight, nbody_bf, m.bf_amat.data(), m.bf_sigma.data(), nsheet_bf,
                      options);
  sleqbf(lun, nbody_bf, m.bf_amat.data(), m.bf_sigma.data());
  // Must test the same option as the matrix choice, so that velocities come from the routine
  // paired with that matrix.
  if (options.INFNMR == 1)
    basefl_velocity(0, nunk_bf, m.bf_sigma.data(), nbody_bf, m.bf_phi.data(), m.bf_u.data(),
                    m.bf_v.data(), m.bf_w.data(), options.N_KERNEL, options.SEA_DEPTH);
  else
    fstgrd1(lun, 0, nunk_bf, m.bf_sigma.data(), nbody_bf, m.bf_phi.data(), m.bf_u.data(),
            m.bf_v.data(), m.bf_w.data(), options.N_KERNEL, options.SEA_DEPTH);
}

// Needs the eps left by displace_panels_mode for this same mode.
void basefl_mode_record(int32_t lun, int32_t isym, int32_t jou3, int32_t jou4, int32_t nbody_bf,
                        float* u, float* v, float* w, int32_t nunk) {
  const SetupPanelArrays& s = setup_panel_arrays;
  const float eps = mode_step_state.eps;
  std::vector<float> record(static_cast<size_t>(7) * std::max(nunk, 0));
  // Rewinding lets each mode read the same undisplaced record again.
  rt::IoStatus st = rt::rewind_unit(jou3);
  if (st.ok()) st = rt::read_unf(jou3, record);
  if (!st.ok()) {
    rt::write_list(lun, "BASEFL");
    rt::write_list(lun, "ERROR: Not able to read data from unit: ", jou3);
    support::error_stop();
  }
  auto ref = [&](int32_t d, int c) { return record[static_cast<size_t>(7) * (d - 1) + c]; };
  // The quotients overwrite u, v and w in place, so body_list must not name an unknown twice.
  for (int32_t l = 1; l <= nbody_bf; ++l) {
    const int32_t d = s.body_list(l);
    if (isym != 0 && d > nunk) {
      const int32_t e = d - nunk;
      u[d - 1] = (u[d - 1] - ref(e, 1)) / eps;
      // The undisplaced v of a mirrored unknown is -ref, hence the plus sign. With nunk = 100, d =
      // 130 uses e = 30; ref 0.2, v = -0.19 and eps = 0.05 give 0.2.
      v[d - 1] = (v[d - 1] + ref(e, 2)) / eps;
      w[d - 1] = (w[d - 1] - ref(e, 3)) / eps;
    } else {
      u[d - 1] = (u[d - 1] - ref(d, 1)) / eps;
      v[d - 1] = (v[d - 1] - ref(d, 2)) / eps;
      w[d - 1] = (w[d - 1] - ref(d, 3)) / eps;
    }
  }
  // Quotients of mirrored unknowns stay in the arrays and are not written. jou4 is not rewound, so
  // records follow in the order of the calls.
  std::vector<float> out(static_cast<size_t>(3) * std::max(nunk, 0));
  for (int32_t k = 1; k <= nunk; ++k) {
    out[3 * static_cast<size_t>(k - 1)] = u[k - 1];
    out[3 * static_cast<size_t>(k - 1) + 1] = v[k - 1];
    out[3 * static_cast<size_t>(k - 1) + 2] = w[k - 1];
  }
  if (const rt::IoStatus ws = rt::write_unf(jou4, out); !ws.ok())
    support::stop_write_failure(lun, "BASEFL", jou4, ws);
}

}  // namespace tavik::setup

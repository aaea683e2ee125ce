// The Morison loads of one evaluation: every member element cut at the
// incident-wave surface and loaded at the middle of its wetted part (drag,
// wave inertia, added-mass reaction, buoyancy), pressure areas, anchors and
// tendons. The loops write only their own item's rows; every sum is formed
// after its loop, in item order, so that the totals do not depend on the
// thread count.

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/debug_log.hpp"
#include "input/numerical_utils.hpp"
#include "input/tavik_inp.hpp"
#include "platform/threads.hpp"
#include "runtime/list_directed.hpp"
#include "solve/morison/morison_model.hpp"
#include "solve/waves/airy_sums.hpp"
#include "solve/waves/airy_wave.hpp"
#include "solve/waves/incident_wave.hpp"

namespace tavik::solve {
namespace {

constexpr float quarter_pi = 0.7853982f;

// y = A x (3 x 3 by columns).
void mat_vec(const Mat3c& A, const float x[3], float y[3]) {
  for (int i = 0; i < 3; ++i) y[i] = A[i] * x[0] + A[i + 3] * x[1] + A[i + 6] * x[2];
}
float norm3(const float a[3]) {
  return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}
float dot3(const float a[3], const float b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void add6(Load6& s, const float* v) {
  for (int i = 0; i < 6; ++i) s[static_cast<size_t>(i)] += v[i];
}
void add_force_moment(Load6& s, const float F[3], const float r[3]) {
  float M[3];
  input::cross_product(r, F, M);
  for (int i = 0; i < 3; ++i)
    s[static_cast<size_t>(i)] += F[i], s[static_cast<size_t>(i) + 3] += M[i];
}

struct Evaluation {
  const input::TavikInp& inp;
  const MorisonMotion& m;
  const IWAVE_REC& rec;
  bool nonlinear;   // MORISONFORCES: instantaneous position and orientation
  int32_t threads;  // loops fork only with two or more
  int32_t mooring_switch;
  Mat3c R, RT, Q, Lm;  // rotations, speed matrix, small-angle global-to-body matrix
  float T[3];          // body reference point
};

float elevation(const float p[3], const Evaluation& ev) {
  return waves::iwave_elevation(p, ev.m.time, ev.rec);
}

void to_global(const Evaluation& ev, const float p[3], float g[3]) {
  mat_vec(ev.R, p, g);
  for (int c = 0; c < 3; ++c) g[c] += ev.T[c];
}

// Elements are taken in blocks of eight: a short Airy component list gives
// the wave at eight points in one vector sum.
constexpr int32_t block_size = 8;
// A thread takes at least this many blocks: below it the fork costs more
// than the work it shares.
constexpr int32_t min_blocks_per_thread = 4;

// An element's points and axes in this evaluation.
struct ElementPoints {
  float Ps[3], Pe[3];  // its own end points, body axes
  float Gs[3], Ge[3];  // the same, global axes
  float ex[3], ez[3];  // local x (along the beam) and z axes, body axes
  float len;           // length of the beam
  int32_t msub, section;
};

void element_points(const Evaluation& ev, const MORISON_DATA& mor, int32_t e, ElementPoints& p) {
  const int32_t b = mor.mor_elem_beam(1, e), k = mor.mor_elem_beam(2, e);
  p.section = mor.mor_beam_section(b);
  p.msub = ev.inp.M2D_NSUB(p.section);
  const float* P1 = &mor.mor_node_body(1, mor.mor_beam_nodes(1, b));
  const float* P2 = &mor.mor_node_body(1, mor.mor_beam_nodes(2, b));
  const float* z = &mor.mor_beam_zaxis(1, b);
  float dP[3];
  for (int c = 0; c < 3; ++c) {
    const float d = (P2[c] - P1[c]) / static_cast<float>(p.msub);
    p.Ps[c] = P1[c] + static_cast<float>(k - 1) * d;
    p.Pe[c] = p.Ps[c] + d;
    dP[c] = P2[c] - P1[c];
    p.ez[c] = z[c];
  }
  to_global(ev, p.Ps, p.Gs);
  to_global(ev, p.Pe, p.Ge);
  p.len = norm3(dP);
  for (int c = 0; c < 3; ++c) p.ex[c] = dP[c] / p.len;
}

// The Airy sums `what` at the block's points, airy_point_block() at a time.
void airy_block(unsigned what, float t, float* x, float* y, float* z, waves::AiryPointSums& out) {
  const int32_t pb = waves::airy_point_block();
  if (pb == block_size) {
    waves::airy_at_points(what, t, x, y, z, out);
    return;
  }
  waves::AiryPointSums part;
  for (int32_t o = 0; o < block_size; o += pb) {
    waves::airy_at_points(what, t, x + o, y + o, z + o, part);
    for (int32_t i = 0; i < pb; ++i) {
      out.eta[o + i] = part.eta[i];
      for (int c = 0; c < 3; ++c) out.vel[c][o + i] = part.vel[c][i], out.acc[c][o + i] = part.acc[c][i];
    }
  }
}

// The incident-wave elevations at the block's element ends.
void end_elevations(const Evaluation& ev, const ElementPoints* p, int32_t n, bool batch, float* es,
                    float* ee) {
  if (!batch) {
    for (int32_t i = 0; i < n; ++i) es[i] = elevation(p[i].Gs, ev), ee[i] = elevation(p[i].Ge, ev);
    return;
  }
  alignas(32) float x[block_size] = {}, y[block_size] = {}, z[block_size] = {};
  waves::AiryPointSums out;
  for (int end = 0; end < 2; ++end) {
    for (int32_t i = 0; i < n; ++i) {
      const float* G = end == 0 ? p[i].Gs : p[i].Ge;
      x[i] = G[0], y[i] = G[1];
    }
    airy_block(waves::airy_elevation, ev.m.time, x, y, z, out);
    float* eta = end == 0 ? es : ee;
    for (int32_t i = 0; i < n; ++i) eta[i] = out.eta[i];
  }
}

// Step 3 for element e: the wetted fraction and the middle of the wetted part.
void surface_crossing(const Evaluation& ev, MORISON_DATA& mor, int32_t e, const ElementPoints& p,
                      float es, float ee) {
  const auto& sc = input::solver_input_scalars;
  const float *Gs = p.Gs, *Ge = p.Ge, *Ps = p.Ps, *Pe = p.Pe;
  const float dG[3]{Ge[0] - Gs[0], Ge[1] - Gs[1], Ge[2] - Gs[2]};
  const float L = norm3(dG);
  if (es <= Gs[2] && ee <= Ge[2]) {
    mor.mor_wet_fraction(e) = 0;
    return;
  }
  float* mid_global = &mor.mor_wet_mid_global(1, e);
  float* mid_body = &mor.mor_wet_mid_body(1, e);
  if (es >= Gs[2] && ee >= Ge[2]) {
    mor.mor_wet_fraction(e) = 1;
    const float* elem_mid = &mor.mor_elem_mid_body(1, e);
    for (int c = 0; c < 3; ++c) mid_global[c] = (Gs[c] + Ge[c]) / 2, mid_body[c] = elem_mid[c];
    return;
  }
  const bool first_end_wet = es > Gs[2];
  float W[3], D[3], M[3];
  for (int c = 0; c < 3; ++c) {
    W[c] = first_end_wet ? Gs[c] : Ge[c];
    D[c] = first_end_wet ? Ge[c] : Gs[c];
    M[c] = (W[c] + D[c]) / 2;
  }
  int32_t steps = 0;
  float eta = elevation(M, ev);
  while (std::fabs(M[2] - eta) > sc.MORISONABSTOL) {
    if (steps >= sc.MORISONMINITER) {
      if (sc.DEBUGLOG) {
#pragma omp critical(morison_debug_log)
        {
          (void)rt::write_list(geometry::debug_log_unit);
          (void)rt::write_list(
              geometry::debug_log_unit,
              "INFO: The procedure of finding the mid point close enough to the free surface");
          (void)rt::write_list(
              geometry::debug_log_unit,
              "      is terminated after 20 loops. Morison element number is: ", e);
        }
      }
      break;
    }
    float* half = M[2] > eta ? D : W;
    for (int c = 0; c < 3; ++c) half[c] = M[c];
    for (int c = 0; c < 3; ++c) M[c] = (W[c] + D[c]) / 2;
    eta = elevation(M, ev);
    ++steps;
  }
  const float* from = first_end_wet ? Gs : Ge;
  const float dm[3]{M[0] - from[0], M[1] - from[1], M[2] - from[2]};
  const float f = norm3(dm) / L;
  mor.mor_wet_fraction(e) = first_end_wet ? f : -f;
  for (int c = 0; c < 3; ++c) {
    if (first_end_wet) {
      mid_global[c] = Gs[c] + (f / 2) * (Ge[c] - Gs[c]);
      mid_body[c] = Ps[c] + (f / 2) * (Pe[c] - Ps[c]);
    } else {
      mid_global[c] = Ge[c] - (f / 2) * (Ge[c] - Gs[c]);
      mid_body[c] = Pe[c] - (f / 2) * (Pe[c] - Ps[c]);
    }
  }
}

// The incident-wave velocity and acceleration at the wetted middles of the
// block's wet elements (global axes).
void water_kinematics(const Evaluation& ev, const MORISON_DATA& mor, int32_t e0, int32_t n,
                      bool batch, float (*u)[3], float (*a)[3]) {
  if (!batch) {
    for (int32_t i = 0; i < n; ++i) {
      const int32_t e = e0 + i;
      if (mor.mor_wet_fraction(e) == 0.0f) continue;
      const float G[3]{mor.mor_wet_mid_global(1, e), mor.mor_wet_mid_global(2, e),
                       mor.mor_wet_mid_global(3, e)};
      for (int c = 0; c < 3; ++c) u[i][c] = a[i][c] = 0;
      waves::iwave_vel_acc(G, ev.m.time, u[i], a[i], ev.rec);
    }
    return;
  }
  alignas(32) float x[block_size] = {}, y[block_size] = {}, z[block_size] = {};
  for (int32_t i = 0; i < n; ++i) {
    const int32_t e = e0 + i;
    if (mor.mor_wet_fraction(e) == 0.0f) continue;
    const float* G = &mor.mor_wet_mid_global(1, e);
    x[i] = G[0], y[i] = G[1], z[i] = G[2];
  }
  waves::AiryPointSums out;
  airy_block(waves::airy_velocity | waves::airy_acceleration, ev.m.time, x, y, z, out);
  for (int32_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) u[i][c] = out.vel[c][i], a[i][c] = out.acc[c][i];
}

// Step 4: wave (u, a, global axes) and structure kinematics at the wetted
// middle r (body axes), into the element's rows and into uw, aw, us, as.
void kinematics(const Evaluation& ev, MORISON_DATA& mor, int32_t e, const float u[3],
                const float a[3], const float r[3], float uw[3], float aw[3], float us[3],
                float as[3]) {
  mat_vec(ev.RT, u, uw);
  mat_vec(ev.RT, a, aw);
  const float V0[3]{ev.m.v[0], ev.m.v[1], ev.m.v[2]}, w[3]{ev.m.v[3], ev.m.v[4], ev.m.v[5]};
  const float A0[3]{ev.m.a[0], ev.m.a[1], ev.m.a[2]}, al[3]{ev.m.a[3], ev.m.a[4], ev.m.a[5]};
  float wr[3], ar[3], speed[3];
  input::cross_product(w, r, wr);
  input::cross_product(al, r, ar);
  const float U[3]{ev.m.SPEEDX, ev.m.SPEEDY, 0};
  mat_vec(ev.Q, U, speed);
  float vr[3], wvr[3];
  for (int c = 0; c < 3; ++c) vr[c] = V0[c] + wr[c];
  input::cross_product(w, vr, wvr);
  for (int c = 0; c < 3; ++c) {
    us[c] = vr[c] + speed[c];
    as[c] = A0[c] + ar[c] + (ev.nonlinear ? wvr[c] : 0.0f);
  }
  float* rows[4]{&mor.mor_water_vel(1, e), &mor.mor_water_acc(1, e), &mor.mor_struct_vel(1, e),
                 &mor.mor_struct_acc(1, e)};
  const float* values[4]{uw, aw, us, as};
  for (int q = 0; q < 4; ++q)
    for (int c = 0; c < 3; ++c) rows[q][c] = values[q][c];
}

void dry_element(MORISON_DATA& mor, int32_t e) {
  for (int c = 1; c <= 3; ++c) {
    mor.mor_load_addmass(c, e) = mor.mor_load_inertia(c, e) = mor.mor_load_drag(c, e) = 0;
    mor.mor_load_buoy(c, e) = mor.mor_load_total(c, e) = 0;
  }
  for (int c = 1; c <= 6; ++c) mor.mor_load_buoy_body(c, e) = 0;
}

// Steps 4 and 5 for wet element e: kinematics, then the loads in body axes
// (u, a: the water's velocity and acceleration, global axes).
void element_loads(const Evaluation& ev, MORISON_DATA& mor, int32_t e, const ElementPoints& p,
                   const float u[3], const float a[3]) {
  const float f = mor.mor_wet_fraction(e);
  const input::TavikInp& inp = ev.inp;
  const int32_t s = p.section;
  const float *ex = p.ex, *ez = p.ez;
  float ey[3];
  input::cross_product(ez, ex, ey);
  const float* mid = &mor.mor_wet_mid_body(1, e);
  const float r[3]{mid[0], mid[1], mid[2]};
  float uw[3], aw[3], us[3], as[3];
  kinematics(ev, mor, e, u, a, r, uw, aw, us, as);
  for (float* v : {uw, aw, us, as}) morison_to_local(ex, ez, v);
  const float D = inp.M2D_DIAM(s);
  const float l = std::fabs(f) * p.len / static_cast<float>(p.msub);
  const float V = quarter_pi * D * D * l;
  const float cak = inp.M2D_CA_KSI(s), cae = inp.M2D_CA_ETA(s);
  float* am_local = &mor.mor_addmass_local(2, e);
  am_local[0] = cak * V, am_local[1] = cae * V;
  const float fam[3]{0, -cak * V * as[1], -cae * V * as[2]};
  const float fin[3]{0, (1 + cak) * V * aw[1], (1 + cae) * V * aw[2]};
  const float ury = uw[1] - us[1], urz = uw[2] - us[2];
  const float fdr[3]{0, 0.5f * inp.M2D_CD_KSI(s) * l * D * ury * std::fabs(ury),
                     0.5f * inp.M2D_CD_ETA(s) * l * D * urz * std::fabs(urz)};
  const float k[3]{ev.RT[6], ev.RT[7], ev.RT[8]};
  const float fbu[3]{0, V * dot3(k, ey), V * dot3(k, ez)};
  const float fbb[3]{0, V * ey[2], V * ez[2]};
  float* local[6]{&mor.mor_f_addmass_local(2, e), &mor.mor_f_inertia_local(2, e),
                  &mor.mor_f_drag_local(2, e),    &mor.mor_f_buoy_local(2, e),
                  &mor.mor_f_buoy_body_local(2, e), &mor.mor_f_sum_local(2, e)};
  for (int c = 1; c <= 2; ++c) {
    local[0][c - 1] = fam[c];
    local[1][c - 1] = fin[c];
    local[2][c - 1] = fdr[c];
    local[3][c - 1] = fbu[c];
    local[4][c - 1] = fbb[c];
    local[5][c - 1] = fam[c] + fin[c] + fdr[c];
  }
  const float am[3]{0, cak * V, cae * V};
  morison_addmass_6x6(am, r, ex, ez, &mor.mor_addmass_6x6(1, 1, e));
  float L[5][6];
  morison_load_to_body(fam, r, ex, ez, L[0]);
  morison_load_to_body(fin, r, ex, ez, L[1]);
  morison_load_to_body(fdr, r, ex, ez, L[2]);
  morison_load_to_body(fbu, r, ex, ez, L[3]);
  morison_load_to_body(fbb, r, ex, ez, L[4]);
  float* loads[5]{&mor.mor_load_addmass(1, e), &mor.mor_load_inertia(1, e),
                  &mor.mor_load_drag(1, e), &mor.mor_load_buoy(1, e),
                  &mor.mor_load_buoy_body(1, e)};
  for (int q = 0; q < 5; ++q)
    for (int c = 0; c < 6; ++c) loads[q][c] = L[q][c];
  float* total = &mor.mor_load_total(1, e);
  for (int c = 0; c < 3; ++c) total[c] = L[0][c] + L[1][c] + L[2][c] + L[3][c];
}

// Steps 3 to 5 for the block of n elements from e0: each element's steps
// read only its own rows.
void element_block(const Evaluation& ev, MORISON_DATA& mor, int32_t e0, int32_t n, bool batch) {
  ElementPoints p[block_size];
  for (int32_t i = 0; i < n; ++i) element_points(ev, mor, e0 + i, p[i]);
  float es[block_size], ee[block_size];
  end_elevations(ev, p, n, batch, es, ee);
  for (int32_t i = 0; i < n; ++i) surface_crossing(ev, mor, e0 + i, p[i], es[i], ee[i]);
  float u[block_size][3], a[block_size][3];
  water_kinematics(ev, mor, e0, n, batch, u, a);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t e = e0 + i;
    if (mor.mor_wet_fraction(e) == 0.0f) {
      dry_element(mor, e);
      continue;
    }
    element_loads(ev, mor, e, p[i], u[i], a[i]);
  }
}

// Step 6: pressures at the node of a pressure area.
void pressure_area(const Evaluation& ev, MORISON_DATA& mor, int32_t j) {
  const int32_t n = mor.pae_node(j);
  float G[3], B[3], nv[3];
  for (int c = 0; c < 3; ++c) {
    G[c] = mor.mor_node_global(c + 1, n), B[c] = mor.mor_node_body(c + 1, n),
    nv[c] = mor.pae_normal(c + 1, j);
    mor.pae_force(c + 1, j) = mor.pae_force_hs_body(c + 1, j) = 0;
  }
  if (!(elevation(G, ev) > G[2])) {
    mor.mor_node_wet(n) = 0;
    mor.pae_p_hs(j) = mor.pae_p_dyn(j) = mor.pae_p_hs_body(j) = 0;
    return;
  }
  mor.mor_node_wet(n) = 1;
  const float A = quarter_pi * ev.inp.PAE_DIAM(j) * ev.inp.PAE_DIAM(j);
  float dphidt = 0, vel[3]{};
  waves::iwave_dphidt_velocity(G, ev.m.time, dphidt, vel, ev.rec);
  mor.pae_p_hs(j) = -G[2];
  mor.pae_p_dyn(j) = -dphidt;
  mor.pae_p_hs_body(j) = -B[2];
  float hs[6], dyn[6], hsb[6];
  morison_pressure_load(-G[2] * A, B, nv, hs);
  morison_pressure_load(-dphidt * A, B, nv, dyn);
  morison_pressure_load(-B[2] * A, B, nv, hsb);
  for (int c = 0; c < 3; ++c) {
    mor.pae_force(c + 1, j) = hs[c] + dyn[c];
    mor.pae_force_hs_body(c + 1, j) = hsb[c];
  }
}

// Step 7: the anchor's force, and its load in body axes into `load`.
void anchor(const Evaluation& ev, MORISON_DATA& mor, int32_t i, float load[6]) {
  const int32_t n = mor.anc_node(i);
  float out[6];
  anchor_load(ev.inp, ev.m.x.data(), i, ev.mooring_switch, ev.Lm.data(), out);
  if (ev.mooring_switch == 0) {
    for (int c = 0; c < 6; ++c) load[c] = out[c];
    for (int c = 1; c <= 3; ++c) mor.anc_force(c, i) = out[c - 1];
    return;
  }
  float F[3], r[3];
  mat_vec(ev.RT, out, F);
  for (int c = 0; c < 3; ++c)
    mor.anc_force(c + 1, i) = F[c], r[c] = mor.mor_node_body(c + 1, n), load[c] = F[c];
  input::cross_product(r, F, load + 3);
}

// Step 8: the tendon's force.
void tendon(const Evaluation& ev, MORISON_DATA& mor, int32_t i) {
  const input::TavikInp& inp = ev.inp;
  const int32_t n = mor.tlp_node(i);
  float G[3], r[3], A[3], fg[3], fb[3];
  for (int c = 0; c < 3; ++c)
    G[c] = mor.mor_node_global(c + 1, n), r[c] = mor.mor_node_body(c + 1, n),
    A[c] = mor.tlp_anchor(c + 1, i);
  if (ev.m.SPEEDX > 0 || ev.m.SPEEDY > 0)
    G[0] -= ev.m.SPEEDX * ev.m.time, G[1] -= ev.m.SPEEDY * ev.m.time;
  if (ev.mooring_switch != 0) {
    const float d[3]{G[0] - A[0], G[1] - A[1], G[2] - A[2]};
    const float s = norm3(d);
    const float T = (s - inp.TLP_LENGTH(i)) * inp.TLP_K(i) + inp.TLP_PRETEN(i);
    for (int c = 0; c < 3; ++c) fg[c] = T * (A[c] - G[c]) / s;
    mat_vec(ev.RT, fg, fb);
  } else {
    float K[36], top[3];
    for (int c = 0; c < 3; ++c) top[c] = mor.tlp_top(c + 1, i);
    tendon_stiffness(inp.TLP_PRETEN(i), inp.TLP_K(i), A, top, K);
    for (int c = 0; c < 3; ++c) {
      float kx = 0;
      for (int q = 0; q < 6; ++q) kx += K[c + 6 * q] * ev.m.x[static_cast<size_t>(q)];
      fg[c] = inp.TLP_PRETEN(i) * (A[c] - r[c]) / inp.TLP_LENGTH(i) - kx;
    }
    mat_vec(ev.Lm, fg, fb);
  }
  for (int c = 0; c < 3; ++c)
    mor.tlp_force_global(c + 1, i) = fg[c], mor.tlp_force_body(c + 1, i) = fb[c];
}

// A static parallel loop over items 1 ... n; serial in place with one
// thread or one item.
template <class Body>
void item_loop(int32_t n, int32_t threads, const Body& body) {
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1 && n > 1)
  for (int32_t i = 1; i <= n; ++i) body(i);
}

// The element sums: each block of elements sums its wet elements' rows in
// element order from zero while they are still in its thread's cache (the
// added-mass matrix, then the added-mass, inertia, drag and buoyancy loads),
// and the block sums are added in block order after the loop. The blocks do
// not depend on the thread count, so neither do the totals.
constexpr int32_t block_sum_width = 36 + 4 * 6;
std::vector<float> block_sums;  // block_sum_width values per block

void sum_block(MORISON_DATA& mor, int32_t e0, int32_t n, float* out) {
  float S[block_sum_width]{};
  for (int32_t e = e0; e < e0 + n; ++e) {
    if (mor.mor_wet_fraction(e) == 0.0f) continue;
    const float* am = &mor.mor_addmass_6x6(1, 1, e);
    for (int i = 0; i < 36; ++i) S[i] += am[i];
    const float* rows[4]{&mor.mor_load_addmass(1, e), &mor.mor_load_inertia(1, e),
                         &mor.mor_load_drag(1, e), &mor.mor_load_buoy(1, e)};
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 6; ++i) S[36 + 6 * k + i] += rows[k][i];
  }
  std::copy(S, S + block_sum_width, out);
}

void add_block_sums(MORISON_DATA& mor, int32_t blocks) {
  float S[block_sum_width]{};
  for (int32_t b = 0; b < blocks; ++b) {
    const float* v = &block_sums[static_cast<size_t>(b) * block_sum_width];
    for (int i = 0; i < block_sum_width; ++i) S[i] += v[i];
  }
  std::copy(S, S + 36, &mor.mor_addmass_total(1, 1));
  Load6* sums[4]{&mor.mor_sum_addmass, &mor.mor_sum_inertia, &mor.mor_sum_drag, &mor.mor_sum_buoy};
  for (int k = 0; k < 4; ++k) std::copy(S + 36 + 6 * k, S + 42 + 6 * k, sums[k]->data());
}

void evaluate(const Evaluation& ev) {
  MORISON_DATA& mor = morison_data;
  const int32_t th = ev.threads;
  // 2 - 5 in one region: the nodes, then block by block, then the block
  // sums in block order.
  const bool move_nodes = ev.nonlinear || ev.m.SPEEDX > 0 || ev.m.SPEEDY > 0;
  const int32_t ne = mor.mor_nelem;
  const int32_t blocks = (ne + block_size - 1) / block_size;
  const bool batch = ev.rec.kind == 3 && waves::airy_short_list();
  const int32_t block_threads = std::min(th, std::max(1, blocks / min_blocks_per_thread));
  if (block_sums.size() < static_cast<size_t>(blocks) * block_sum_width)
    block_sums.resize(static_cast<size_t>(blocks) * block_sum_width);
#pragma omp parallel num_threads(block_threads) if (block_threads > 1)
  {
    if (move_nodes) {
#pragma omp for schedule(static)
      for (int32_t i = 1; i <= mor.mor_nnode; ++i) {
        const float p[3]{mor.mor_node_body(1, i), mor.mor_node_body(2, i), mor.mor_node_body(3, i)};
        float g[3];
        to_global(ev, p, g);
        for (int c = 0; c < 3; ++c) mor.mor_node_global(c + 1, i) = g[c];
      }
    }
#pragma omp for schedule(static)
    for (int32_t b = 0; b < blocks; ++b) {
      const int32_t e0 = 1 + b * block_size, n = std::min(block_size, ne - b * block_size);
      element_block(ev, mor, e0, n, batch);
      sum_block(mor, e0, n, &block_sums[static_cast<size_t>(b) * block_sum_width]);
    }
  }
  add_block_sums(mor, blocks);
  // 6
  mor.mor_sum_pae_hs.fill(0.0f);
  mor.mor_sum_pae_dyn.fill(0.0f);
  item_loop(mor.PAE_NELEM, th, [&](int32_t j) { pressure_area(ev, mor, j); });
  for (int32_t j = 1; j <= mor.PAE_NELEM; ++j) {
    if (mor.mor_node_wet(mor.pae_node(j)) == 0) continue;
    const float A = quarter_pi * ev.inp.PAE_DIAM(j) * ev.inp.PAE_DIAM(j);
    float B[3], nv[3], hs[6], dyn[6];
    for (int c = 0; c < 3; ++c)
      B[c] = mor.mor_node_body(c + 1, mor.pae_node(j)), nv[c] = mor.pae_normal(c + 1, j);
    morison_pressure_load(mor.pae_p_hs(j) * A, B, nv, hs);
    morison_pressure_load(mor.pae_p_dyn(j) * A, B, nv, dyn);
    add6(mor.mor_sum_pae_hs, hs);
    add6(mor.mor_sum_pae_dyn, dyn);
  }
  // 7
  if (mor.ANC_NELEM > 0) {
    mor.mor_sum_anchor.fill(0.0f);
    item_loop(mor.ANC_NELEM, th, [&](int32_t i) { anchor(ev, mor, i, &mor.anc_load(1, i)); });
    for (int32_t i = 1; i <= mor.ANC_NELEM; ++i) add6(mor.mor_sum_anchor, &mor.anc_load(1, i));
  }
  // 8
  if (mor.TLP_NELEM > 0) {
    mor.mor_sum_tendon.fill(0.0f);
    item_loop(mor.TLP_NELEM, th, [&](int32_t i) { tendon(ev, mor, i); });
    for (int32_t i = 1; i <= mor.TLP_NELEM; ++i) {
      const float F[3]{mor.tlp_force_body(1, i), mor.tlp_force_body(2, i),
                       mor.tlp_force_body(3, i)};
      const float r[3]{mor.mor_node_body(1, mor.tlp_node(i)), mor.mor_node_body(2, mor.tlp_node(i)),
                       mor.mor_node_body(3, mor.tlp_node(i))};
      add_force_moment(mor.mor_sum_tendon, F, r);
    }
  }
  // 9
  for (size_t c = 0; c < 6; ++c) {
    mor.mor_load_hydro[c] = mor.mor_sum_addmass[c] + mor.mor_sum_inertia[c] + mor.mor_sum_drag[c];
    mor.mor_load_static[c] =
        mor.mor_sum_buoy[c] + mor.mor_sum_pae_hs[c] + mor.mor_sum_tendon[c] + mor.mor_sum_anchor[c];
    mor.mor_load_rhs[c] = mor.mor_sum_inertia[c] + mor.mor_sum_drag[c] + mor.mor_sum_buoy[c] +
                          mor.mor_sum_pae_dyn[c] + mor.mor_sum_pae_hs[c] + mor.mor_sum_tendon[c] +
                          mor.mor_sum_anchor[c];
  }
}

constexpr Mat3c identity{1, 0, 0, 0, 1, 0, 0, 0, 1};

}  // namespace

void MORISONFORCES(const input::TavikInp& inp, const MorisonMotion& m, const IWAVE_REC& rec,
                   int32_t mooring_switch) {
  Evaluation ev{inp,  m,   rec,      true, platform::loop_threads(), mooring_switch, m.R,
                m.RT, m.Q, identity, {}};
  // I - S(theta): the small-angle global-to-body matrix of the linearised mooring.
  const float th[3]{m.x[3], m.x[4], m.x[5]};
  ev.Lm = {1, -th[2], th[1], th[2], 1, -th[0], -th[1], th[0], 1};
  ev.T[0] = m.x[0] + m.xoff, ev.T[1] = m.x[1] + m.yoff, ev.T[2] = m.x[2];
  evaluate(ev);
}

void morison_forces_serial(const input::TavikInp& inp, const MorisonMotion& m,
                           const IWAVE_REC& rec) {
  Evaluation ev{
      inp, m, rec, false, 1, 0, identity, identity, identity, identity, {m.xoff, m.yoff, 0}};
  evaluate(ev);
}

}  // namespace tavik::solve

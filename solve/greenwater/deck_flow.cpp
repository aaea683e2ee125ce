#include "solve/greenwater/deck_flow.hpp"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "solve/greenwater/deck_setup.hpp"
#include "solve/greenwater/greenwater_data.hpp"
#include "solve/greenwater/shallow_water_riemann.hpp"

namespace tavik::solve {
namespace {

constexpr float dry_depth = 1e-4f;

struct Frame {
  float wx, wy, wz, ax, ay, az, a1, a2, a3, e1, e2, e3;
};

Frame frame_of(const DeckMotion& m) {
  const auto& V = *m.vel;
  const auto& A = *m.acc;
  const int32_t L = m.L;
  // The earth vertical in body axes: the third row of the body-to-earth matrix.
  return {V(L, 4), V(L, 5), V(L, 6), A(L, 4), A(L, 5), A(L, 6),
          A(L, 1), A(L, 2), A(L, 3), m.M[2],  m.M[5],  m.M[8]};
}

// Body-frame position of inside cell (i, j).
void cell_position(const GREENWATER_DATA& gw, int32_t i, int32_t j, float& x, float& y, float& z) {
  const auto& n = gw.deck_normal;
  const float X = gw.xct_grn(1, i, j), Z = gw.xct_grn(3, i, j);
  x = n[2] * X - n[0] * Z, y = gw.xct_grn(2, i, j), z = n[0] * X + n[2] * Z;
}

float local_gravity(const Frame& f, const GREENWATER_DATA& gw, int32_t i, int32_t j, float u,
                    float v) {
  float x, y, z;
  cell_position(gw, i, j, x, y, z);
  return f.e3 + f.a3 + 2.0f * (f.wx * v - f.wy * u) + f.ax * y - f.ay * x +
         f.wx * (f.wz * x - f.wx * z) - f.wy * (f.wy * z - f.wz * y);
}

// The Riemann problem between a left and a right state, the deeper one
// posed on the left: the sample and its step limit.
float riemann(float theta, float g, float delta, float dt, float dl, float ul, float dr, float ur,
              float& d, float& u) {
  float s = grn_largest;
  if (dr <= dl) {
    shallow_water_riemann(theta, g, delta, dt, dr, ur, dl, ul, d, u, s);
  } else {
    shallow_water_riemann(-theta, g, delta, dt, dl, -ul, dr, -ur, d, u, s);
    u = -u;
  }
  return s;
}

struct Sweep {
  int dir;      // 0 along x (rows), 1 along y (columns)
  float delta;  // random offset of the pass
  float dt;
  const Frame* f;
  const DeckFlowOptions* o;
};

// One grid line of a sweep. Returns the smallest step limit of its solves
// (below dt: the line stops there).
float sweep_line(const Sweep& sw, int32_t l, float* wd, float* ww, float* wt) {
  GREENWATER_DATA& gw = greenwater_data;
  const int32_t n = sw.dir == 0 ? gw.nx_grn : gw.ny_grn;
  const float D = gw.DX_GRN, dt = sw.dt, del = sw.delta;
  auto cell = [&](int32_t k) {
    return sw.dir == 0 ? std::array<int32_t, 2>{k, l} : std::array<int32_t, 2>{l, k};
  };
  auto inside = [&](int32_t k) {
    if (k < 1 || k > n) return false;
    const auto c = cell(k);
    return gw.grn_inside(c[0], c[1]) != 0;
  };
  auto depth = [&](int32_t k) {
    const auto c = cell(k);
    return gw.grn_depth_new(c[0], c[1]);
  };
  auto normal_vel = [&](int32_t k) {
    const auto c = cell(k);
    return sw.dir == 0 ? gw.grn_u_new(c[0], c[1]) : gw.grn_v_new(c[0], c[1]);
  };
  auto transverse_vel = [&](int32_t k) {
    const auto c = cell(k);
    return sw.dir == 0 ? gw.grn_v_new(c[0], c[1]) : gw.grn_u_new(c[0], c[1]);
  };
  const bool lower_face = del <= 0.0f;
  const int side = lower_face ? grn_face_record::lower : grn_face_record::upper;
  const float theta = lower_face ? del + 0.5f : del - 0.5f;
  // Which cell holds the point x_k + delta D - w dt / 2: true for the neighbour.
  auto from_neighbour = [&](float w) {
    return lower_face ? !((del + 0.5f) * D - w * dt / 2.0f > 0.0f)
                      : (del - 0.5f) * D - w * dt / 2.0f > 0.0f;
  };
  float s_min = grn_largest;
  for (int32_t k = 1; k <= n; ++k) wd[k - 1] = 0.0f, ww[k - 1] = 0.0f;
  for (int32_t k = 1; k <= n; ++k) {
    if (!inside(k)) continue;
    const auto [i, j] = cell(k);
    const float h = depth(k), w = normal_vel(k);
    const float g = local_gravity(*sw.f, gw, i, j, gw.grn_u_new(i, j), gw.grn_v_new(i, j));
    const int32_t nb = lower_face ? k - 1 : k + 1;
    const float hn = inside(nb) ? depth(nb) : 0.0f, wn = inside(nb) ? normal_vel(nb) : 0.0f;
    float d = 0.0f, u = 0.0f;
    auto solve = [&](float dl, float ul, float dr, float ur) {
      const float s = riemann(theta, g, D, dt, dl, ul, dr, ur, d, u);
      s_min = std::min(s_min, s);
      return s >= dt;
    };
    // Beyond the face (left of a lower face) against the cell.
    auto solve_outer = [&](float dout, float uout, float dc, float uc) {
      return lower_face ? solve(dout, uout, dc, uc) : solve(dc, uc, dout, uout);
    };
    if (g <= 0.0f) {
      // Water in free fall moves without pressure.
      if (from_neighbour(w))
        wd[k - 1] = hn, ww[k - 1] = wn;
      else
        wd[k - 1] = h, ww[k - 1] = w;
      continue;
    }
    const grn_face_record& r = sw.dir == 0 ? gw.grn_xface(i, j) : gw.grn_yface(i, j);
    const bool aft_edge = sw.dir == 0 && lower_face &&
                          std::fabs(gw.xct_grn(1, i, j) - D / 2.0f - gw.X_GRN) < 0.01f * D;
    if (aft_edge) {
      const float ho = sw.o->NTYPE_GRN != 0 ? h : 0.0f, wo = sw.o->NTYPE_GRN != 0 ? -w : 0.0f;
      if (ho < dry_depth && h < dry_depth) continue;
      if (!solve(ho, wo, h, w)) return s_min;
      wd[k - 1] = d, ww[k - 1] = u;
      continue;
    }
    if (r.face_panel[side] == 0) {
      if (hn < dry_depth && h < dry_depth) continue;
      if (!(lower_face ? solve(hn, wn, h, w) : solve(h, w, hn, wn))) return s_min;
      wd[k - 1] = d, ww[k - 1] = u;
      continue;
    }
    // Deck edge: the inflow, the bulwark and the wall.
    float ho = r.face_inflow_depth[side];
    const float wo = ho < dry_depth ? 0.0f : r.face_inflow_vel[side][static_cast<size_t>(sw.dir)];
    const float mx = r.face_normal[side][0], my = r.face_normal[side][1];
    const float uc = gw.grn_u_new(i, j), vc = gw.grn_v_new(i, j);
    const float refl = sw.dir == 0 ? (my * my - mx * mx) * uc - 2.0f * mx * my * vc
                                   : (mx * mx - my * my) * vc - 2.0f * mx * my * uc;
    const float B = sw.o->BULWARK;
    if (ho < dry_depth && h < dry_depth) continue;
    if (ho < dry_depth && h <= B) {
      if (!solve_outer(h, refl, h, w)) return s_min;
      wd[k - 1] = d, ww[k - 1] = u;
      continue;
    }
    // The upper layer over the bulwark, the lower one against the wall.
    float up_dl, up_ul, up_dc, up_uc;
    float low = 0.0f;
    if (ho < dry_depth) {
      up_dl = 0.0f, up_ul = 0.0f, up_dc = h - B, up_uc = w;
      low = B >= dry_depth ? B : 0.0f;
    } else if (h <= B) {
      up_dl = ho, up_ul = wo, up_dc = 0.0f, up_uc = 0.0f;
      low = h >= dry_depth ? h : 0.0f;
    } else {
      up_dl = ho, up_ul = wo, up_dc = h - B, up_uc = w;
      low = B >= dry_depth ? B : 0.0f;
    }
    if (!solve_outer(up_dl, up_ul, up_dc, up_uc)) return s_min;
    const float d1 = d, u1 = u;
    if (low <= 0.0f) {
      wd[k - 1] = d1, ww[k - 1] = u1;
      continue;
    }
    if (!solve_outer(low, refl, low, w)) return s_min;
    const float w1 = std::max(up_dl, up_dc), w2 = low;
    wd[k - 1] = d1 + d;
    ww[k - 1] = (w1 * u1 + w2 * u) / (w1 + w2);
  }
  // The line's new depths and normal velocities, then the transverse
  // velocities carried along with them.
  for (int32_t k = 1; k <= n; ++k) wt[k - 1] = 0.0f;
  for (int32_t k = 1; k <= n; ++k) {
    if (!inside(k)) continue;
    const int32_t nb = lower_face ? k - 1 : k + 1;
    wt[k - 1] =
        from_neighbour(ww[k - 1]) ? (inside(nb) ? transverse_vel(nb) : 0.0f) : transverse_vel(k);
  }
  for (int32_t k = 1; k <= n; ++k) {
    const auto [i, j] = cell(k);
    gw.grn_depth_new(i, j) = wd[k - 1];
    (sw.dir == 0 ? gw.grn_u_new : gw.grn_v_new)(i, j) = ww[k - 1];
    (sw.dir == 0 ? gw.grn_v_new : gw.grn_u_new)(i, j) = wt[k - 1];
  }
  return s_min;
}

// A sweep over every line: the smallest step limit.
float sweep(const Sweep& sw) {
  GREENWATER_DATA& gw = greenwater_data;
  const int32_t lines = sw.dir == 0 ? gw.ny_grn : gw.nx_grn;
  const int32_t width = std::max({gw.nx_grn, gw.ny_grn, 1});
  const int32_t threads = std::clamp(sw.o->threads, 1, std::max(lines, 1));
  const size_t need = static_cast<size_t>(threads) * 3 * static_cast<size_t>(width);
  if (gw.line_work.size() < need) gw.line_work.resize(need);
  std::atomic<bool> stop{false};
  float s_min = grn_largest;
  const int64_t cells = int64_t{gw.nx_grn} * gw.ny_grn;
#pragma omp parallel num_threads(threads) if (threads > 1 && cells >= 512) reduction(min : s_min)
  {
    float* w = gw.line_work.data() +
               static_cast<size_t>(omp_get_thread_num()) * 3 * static_cast<size_t>(width);
#pragma omp for schedule(static)
    for (int32_t l = 1; l <= lines; ++l) {
      if (stop.load(std::memory_order_relaxed)) continue;
      const float s = sweep_line(sw, l, w, w + width, w + 2 * width);
      s_min = std::min(s_min, s);
      if (s < sw.dt) stop.store(true, std::memory_order_relaxed);
    }
  }
  return s_min;
}

}  // namespace

float GREENWATER_FLOW(const DeckMotion& motion, const DeckFlowOptions& options, float dt) {
  GREENWATER_DATA& gw = greenwater_data;
  const Frame f = frame_of(motion);
  gw.grn_max_depth = 0.0f;
  float s_lim = grn_largest;
  // Each pass moves the water by dt / 2 and adds the ship's accelerations
  // over that half.
  const float half = dt / 2.0f;
  for (int pass = 1; pass <= 2; ++pass) {
    const float r = gw.random.next();
    const float delta = std::fabs(r - 0.5f) * gw.grn_sweep_sign;
    if (delta < 0.0f) gw.grn_sweep_sign = 1.0f;
    if (delta > 0.0f) gw.grn_sweep_sign = -1.0f;
    for (int dir = 0; dir <= 1; ++dir) {
      s_lim = std::min(s_lim, sweep(Sweep{dir, delta, dt, &f, &options}));
      if (s_lim < dt) return s_lim;
    }
    // Inertial accelerations of the moving deck.
    float deepest = 0.0f;
    for (const auto& [i, j] : gw.inside_cells) {
      if (i > gw.nx_grn || j > gw.ny_grn) continue;
      const float h = gw.grn_depth_new(i, j);
      if (!(h >= dry_depth)) continue;
      float xs, y, z;
      cell_position(gw, i, j, xs, y, z);
      const float ax = -f.a1 - f.e1 + f.wz * (f.wz * xs - f.wx * z) -
                       f.wy * (f.wx * y - f.wy * xs) - f.ay * z + f.az * y;
      const float ay = -f.a2 - f.e2 + f.wx * (f.wx * y - f.wy * xs) - f.wz * (f.wy * z - f.wz * y) -
                       f.az * xs + f.ax * z;
      const float u = gw.grn_u(i, j), v = gw.grn_v(i, j);
      const float u_old = gw.grn_u_new(i, j), v_new = gw.grn_v_new(i, j);
      const float sixth = half * 0.16666666f;
      auto fu = [&](float w) { return ax + 2.0f * f.wz * w; };
      auto fv = [&](float w) { return ay - 2.0f * f.wz * w; };
      gw.grn_u_new(i, j) = u_old + sixth * (fu(v) + 4.0f * fu((v + v_new) / 2.0f) + fu(v_new));
      gw.grn_v_new(i, j) = v_new + sixth * (fv(u) + 4.0f * fv((u + u_old) / 2.0f) + fv(u_old));
      deepest = std::max(deepest, h);
    }
    if (pass == 2) gw.grn_max_depth = deepest;
  }
  return s_lim;
}

void GREENWATER_LOCAL_GRAVITY(const DeckMotion& motion) {
  GREENWATER_DATA& gw = greenwater_data;
  const Frame f = frame_of(motion);
  for (const auto& [i, j] : gw.inside_cells) {
    if (i > gw.nx_grn || j > gw.ny_grn) continue;
    gw.grn_press_new(i, j) =
        local_gravity(f, gw, i, j, gw.grn_u(i, j), gw.grn_v(i, j)) * gw.grn_depth(i, j);
  }
}

void GREENWATER_PRESSURE(std::span<float> panel_pressure) {
  const GREENWATER_DATA& gw = greenwater_data;
  const DeckModel& m = deck_model;
  std::fill(panel_pressure.begin(), panel_pressure.end(), 0.0f);
  const int32_t n_inside = static_cast<int32_t>(gw.inside_cells.size());
  for (int32_t k = 1; k <= m.n_body && static_cast<size_t>(k) <= panel_pressure.size(); ++k) {
    float xmax = deck_corner(m, k, 1, 1);
    for (int32_t q = 2; q <= 4; ++q) xmax = std::max(xmax, deck_corner(m, k, q, 1));
    if (!(m.centroid(3, k) >= 0.0f && m.normal(3, k) <= -0.9f && xmax >= gw.X_GRN)) continue;
    float sum = 0.0f;
    int32_t count = 0;
    for (int32_t c = 1; c <= n_inside; ++c) {
      if (!gw.grn_cell_panel(k, c)) continue;
      const auto [i, j] = gw.inside_cells[static_cast<size_t>(c - 1)];
      if (i > gw.nx_grn || j > gw.ny_grn) continue;
      sum += gw.grn_press_mean(i, j);
      ++count;
    }
    if (count > 0) panel_pressure[static_cast<size_t>(k - 1)] = sum / static_cast<float>(count);
  }
}

}  // namespace tavik::solve

#include "solve/pressures/body_kinematics.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "geometry/panel_mode_sums.hpp"
#include "platform/threads.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/local_flow.hpp"
#include "solve/pressures/pressure_scratch.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/array_sizing.hpp"

namespace tavik::solve {
namespace {

namespace pc = geometry::pressure_component;

// Body point of every panel position of the modelled half (0: none), in a
// buffer kept from call to call.
const std::vector<int32_t>& points_of_positions(const geometry::PANEL_ARRAYS& pa, int32_t npoints,
                                                std::vector<int32_t>& point) {
  point.assign(pa.xct.size() / 3 + 1, 0);
  for (int32_t i = 1; i <= npoints; ++i) {
    const int32_t g = pa.body_slot(i);
    if (g >= 1 && static_cast<size_t>(g) < point.size()) point[static_cast<size_t>(g)] = i;
  }
  return point;
}

// The tangential derivatives of the potential at a panel, per unit of
// panel index: from the B-spline coefficients (spline form) or from the
// panel values by finite differences over the sheet grid.
enum class Derivatives { splines, dense };

// The coefficients and normal velocities a call reads of a three-level
// history: the second level at the initial state, else the third (with
// order 1 the mean of the second and the third).
enum class Level { second, third, mean };
Level call_level(int32_t IT, int32_t order) {
  return IT == 1 ? Level::second : order == 1 ? Level::mean : Level::third;
}
struct LevelView {
  const float* second;  // the second level of entry 1
  int64_t stride;       // levels per entry
};
LevelView level_view(const FA<float, 2>& h) {
  return {&h(h.lbound(1) + 1, 1), h.extent(1)};
}
template <Level L>
inline float level_value(const LevelView& v, int64_t p) {
  const float* const h = v.second + (p - 1) * v.stride;
  if constexpr (L == Level::mean) return 0.5f * (h[0] + h[1]);
  if constexpr (L == Level::third) return h[1];
  return h[0];
}

// The velocity from the tangential derivatives d1, d2 and the normal
// velocity vn through a position's gradient matrix J (3 x 3).
inline void panel_velocity(const float* J, float d1, float d2, float vn, float v[3]) {
  for (int i = 0; i < 3; ++i) v[i] = J[i] * d1 + J[3 + i] * d2 + J[6 + i] * vn;
}

// Inner panels of a sheet taken in chunks of this many (a chunk walks its
// rows without dividing per panel).
constexpr int64_t chunk = 64;

// The serial work of a panel and part [ns], as measured on the Wigley step.
constexpr double body_kinematics_ns = 19.0;

// What the panels of one part read and write, as plain arrays by position
// (entry p at index p - 1).
struct PartArrays {
  const int32_t* indom;
  const int32_t* stencil;  // 9 a position
  const float* jacobian;   // 9 a position: the spline's or the centroid's
  const float* wdi;
  const float* wdj;
  LevelView coef, vn;
  std::span<const float> dense_phi;
  float* g;              // GRAD15 at the level written, position 1
  int64_t g_dir, g_pos;  // strides between its components and its positions
  const float* phi;      // the five potential levels, position 1
  int64_t phi_pos;
  const float* sx;
  const float* sy;
  const int32_t* point;  // body point of each position (0: none)
  float* c;              // the part's pressure component, body point 1
  int64_t c_point;       // stride between body points (5)
  float mirror;          // 1 symmetric part, -1 antisymmetric
  bool mirrored;
  int32_t M;
};

typedef float lanes __attribute__((vector_size(16)));

// The tangential derivatives of up to four panels (positions e[l] + 1,
// l < n) from the B-spline coefficients of their 3 x 3 blocks, the four
// panels side by side. A stencil entry below 1 lies outside the sheet and
// adds a zero product, which leaves the sum as it is (a sum that starts at
// +0 is never -0).
template <Level L>
void spline_derivatives(const PartArrays& a, const int64_t* e, int n, float d1[4], float d2[4]) {
  static constexpr int32_t outside[9] = {};
  const int32_t* st[4];
  for (int l = 0; l < 4; ++l) st[l] = l < n ? a.stencil + 9 * e[l] : outside;
  lanes s1 = {0, 0, 0, 0}, s2 = {0, 0, 0, 0};
  const auto value = [&](const int32_t* stencil, int m) {
    const int32_t qm = stencil[m];
    return qm >= 1 ? level_value<L>(a.coef, qm) : 0.0f;
  };
  for (int m = 0; m < 9; ++m) {
    const lanes cq = {value(st[0], m), value(st[1], m), value(st[2], m), value(st[3], m)};
    s1 += a.wdi[m] * cq;
    s2 += a.wdj[m] * cq;
  }
  for (int l = 0; l < 4; ++l) d1[l] = s1[l], d2[l] = s2[l];
}

// The velocity of the panel at position e + 1 from its tangential
// derivatives, into the part's history and, on the hull, the records of its
// body point and the point's mirror image.
template <Level L, bool FreeSurface>
inline void panel_records(const PartArrays& a, const KinematicsCall& call, int64_t e, float d1,
                          float d2) {
  const float vn = level_value<L>(a.vn, e + 1);
  float v[3];
  panel_velocity(a.jacobian + 9 * e, d1, d2, vn, v);
  float* const g = a.g + e * a.g_pos;
  if constexpr (FreeSurface) {
    g[0] = v[0], g[a.g_dir] = v[1], g[2 * a.g_dir] = vn;
    return;
  }
  g[0] = v[0], g[a.g_dir] = v[1], g[2 * a.g_dir] = v[2];
  const int32_t i = a.point[e + 1];
  if (i == 0) return;
  const float term = backward_rate(a.phi + e * a.phi_pos, call.order, call.IT, call.dt) -
                     a.sx[e] * v[0] - a.sy[e] * v[1];
  float* const rec = a.c + (i - 1) * a.c_point;
  rec[0] = v[0], rec[1] = v[1], rec[2] = v[2], rec[3] = term;
  if (a.mirrored) {
    float* const image = a.c + (i + a.M - 1) * a.c_point;
    const float m = a.mirror;
    image[0] = m * v[0], image[1] = -m * v[1], image[2] = m * v[2], image[3] = m * term;
  }
}

// The inner panels [first, last) of a sheet of n1 x n2 positions from offset o.
template <Derivatives K, Level L, bool FreeSurface>
void sheet_panels(const PartArrays& a, const KinematicsCall& call, int64_t o, int32_t n1,
                  int32_t n2, int64_t first, int64_t last) {
  const int64_t width = n1 - 2;
  int32_t r = static_cast<int32_t>(first / width) + 2, q = static_cast<int32_t>(first % width) + 2;
  int64_t batch[4];
  int n = 0;
  const auto flush = [&] {
    float d1[4], d2[4];
    spline_derivatives<L>(a, batch, n, d1, d2);
    for (int l = 0; l < n; ++l) panel_records<L, FreeSurface>(a, call, batch[l], d1[l], d2[l]);
    n = 0;
  };
  for (int64_t j = first; j < last; ++j, ++q) {
    if (q > n1 - 1) q = 2, ++r;
    const int64_t e = o + static_cast<int64_t>(r - 1) * n1 + q - 1;
    if (a.indom[e] < 1) continue;
    if constexpr (K == Derivatives::splines) {
      batch[n++] = e;
      if (n == 4) flush();
    } else {
      float d1 = 0.0f, d2 = 0.0f;
      fd_panel_derivatives(a.dense_phi, o, n1, n2, q, r, d1, d2);
      panel_records<L, FreeSurface>(a, call, e, d1, d2);
    }
  }
  if (K == Derivatives::splines && n > 0) flush();
}

template <Derivatives K, bool FreeSurface>
void sheet_panels(Level level, const PartArrays& a, const KinematicsCall& call, int64_t o,
                  int32_t n1, int32_t n2, int64_t first, int64_t last) {
  switch (level) {
    case Level::second:
      return sheet_panels<K, Level::second, FreeSurface>(a, call, o, n1, n2, first, last);
    case Level::third:
      return sheet_panels<K, Level::third, FreeSurface>(a, call, o, n1, n2, first, last);
    case Level::mean:
      return sheet_panels<K, Level::mean, FreeSurface>(a, call, o, n1, n2, first, last);
  }
}

// A piece of a call: the inner panels [first, last) of one sheet of a part.
struct Piece {
  int32_t part;
  int32_t n1, n2;
  bool free_surface;
  int64_t o;  // offset of the sheet's positions
  int64_t first, last;
};

// A call prepared: its parts' arrays and its pieces.
struct Plan {
  PartArrays arrays[2];
  KinematicsCall call;
  Derivatives kind = Derivatives::splines;
  Level hull_level = Level::third;
  std::vector<Piece> pieces;

  void piece(int32_t k) const {
    const Piece& p = pieces[static_cast<size_t>(k)];
    const PartArrays& a = arrays[p.part];
    if (p.free_surface)
      sheet_panels<Derivatives::splines, true>(Level::second, a, call, p.o, p.n1, p.n2, p.first,
                                               p.last);
    else if (kind == Derivatives::splines)
      sheet_panels<Derivatives::splines, false>(hull_level, a, call, p.o, p.n1, p.n2, p.first,
                                                p.last);
    else
      sheet_panels<Derivatives::dense, false>(hull_level, a, call, p.o, p.n1, p.n2, p.first,
                                              p.last);
  }
};

}  // namespace

struct KinematicsBuffers::Kept {
  std::vector<int32_t> point;
  // The dense form differentiates the potential of the current level.
  std::vector<float> dense_phi[2];
  // The plan of the last call prepared on this thread.
  Plan plan;
};

KinematicsBuffers::KinematicsBuffers() : kept_(std::make_unique<Kept>()) {}
KinematicsBuffers::~KinematicsBuffers() = default;

namespace {

KinematicsPieces prepare(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                         bvp::BvpState& bvp_state, PressuresState& pressures,
                         const KinematicsCall& call, Derivatives kind) {
  const int32_t isym = run.dims.isym;
  const int32_t nwet = run.panel_counts.nbody;
  const int32_t level = call.IT + 2;
  const int32_t parts = isym == 1 && run.ntot_asym == run.ntot ? 2 : 1;
  FA<float, 3>& C = pressures.pressure_components;
  KinematicsBuffers::Kept& kept = pressure_thread_scratch(pressures, run).kinematics.kept();
  Plan& plan = kept.plan;
  plan.pieces.clear();
  const auto inner_sheet = [&](int32_t sh) {
    const int32_t KP = pa.KP(sh);
    return (KP == 2 && pa.MP(sh) != 0) || (KP == 3 && kind == Derivatives::splines);
  };
  int64_t items = 0;
  for (int32_t sh = 1; sh <= run.nsheet; ++sh)
    if (inner_sheet(sh))
      items += static_cast<int64_t>(std::max(pa.NP1(sh) - 2, 0)) * std::max(pa.NP2(sh) - 2, 0);
  if (items == 0) return {};
  const std::vector<int32_t>& point =
      points_of_positions(pa, isym == 1 ? nwet / 2 : nwet, kept.point);
  for (int32_t part = 0; part < parts; ++part) {
    std::vector<float>& d = kept.dense_phi[part];
    d.clear();
    if (kind == Derivatives::dense) {
      const FA<float, 2>& phi = bvp_state.hist_of(part).potential;
      d.resize(static_cast<size_t>(run.ntot));
      for (int64_t p = 1; p <= run.ntot; ++p) d[static_cast<size_t>(p - 1)] = phi(level, p);
    }
    FA<float, 3>& G = bvp_state.hist_of(part).flow_vector;
    const FA<float, 2>& phi = bvp_state.hist_of(part).potential;
    PartArrays& a = plan.arrays[part];
    a.indom = pa.indom.data();
    a.stencil = kind == Derivatives::splines ? pa.neighbour_stencil.data() : nullptr;
    a.jacobian = kind == Derivatives::splines ? pa.panel_jacobian_inv.data()
                                              : pa.centroid_jacobian_inv.data();
    a.wdi = run.spline_weights_di.data(), a.wdj = run.spline_weights_dj.data();
    a.coef = kind == Derivatives::splines ? level_view(bvp_state.hist_of(part).potential_coef)
                                          : LevelView{};
    a.vn = level_view(bvp_state.hist_of(part).normal_velocity);
    a.dense_phi = d;
    a.g = &G(level, 1, 1), a.g_dir = G.extent(1), a.g_pos = G.extent(1) * G.extent(2);
    a.phi = &phi(0, 1), a.phi_pos = phi.extent(1);
    a.sx = bvp_state.fs_term_1.data(), a.sy = bvp_state.fs_term_2.data();
    a.point = point.data();
    const int32_t component = part == 0 ? pc::memory_sym : pc::memory_asym;
    a.c = C.size() > 0 ? &C(1, 1, component) : nullptr, a.c_point = C.extent(1);
    a.mirror = part == 0 ? 1.0f : -1.0f, a.mirrored = isym == 1, a.M = call.M;
    // Every inner panel of both parts is its own: the pieces are chunks of
    // a sheet's inner panels.
    int64_t o = 0;
    for (int32_t sh = 1; sh <= run.nsheet; ++sh) {
      const int32_t n1 = pa.NP1(sh), n2 = pa.NP2(sh);
      if (inner_sheet(sh) && n1 > 2 && n2 > 2) {
        const int64_t inner = static_cast<int64_t>(n1 - 2) * (n2 - 2);
        for (int64_t first = 0; first < inner; first += chunk)
          plan.pieces.push_back(
              {part, n1, n2, pa.KP(sh) == 3, o, first, std::min(inner, first + chunk)});
      }
      o += static_cast<int64_t>(n1) * n2;
    }
  }
  plan.call = call;
  plan.kind = kind;
  // The hull panels read the call's levels, the free surface the second.
  plan.hull_level = call_level(call.IT, call.order);
  return {static_cast<int32_t>(plan.pieces.size()),
          static_cast<double>(parts * items) * body_kinematics_ns, &plan};
}

void body_kinematics(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                     bvp::BvpState& bvp_state, PressuresState& pressures,
                     const KinematicsCall& call, Derivatives kind) {
  const KinematicsPieces pieces = prepare(run, pa, bvp_state, pressures, call, kind);
  if (pieces.count == 0) return;
  // The pieces share the loop threads where they pay for waking them.
  const int32_t team = platform::loop_team(pieces.count, pieces.work_ns / pieces.count);
#pragma omp parallel for schedule(static) num_threads(team)
  for (int32_t k = 0; k < pieces.count; ++k) pieces.piece(k);
}

}  // namespace

void KinematicsPieces::piece(int32_t k) const {
  static_cast<const Plan*>(plan)->piece(k);
}
int32_t KinematicsPieces::part(int32_t k) const {
  return static_cast<const Plan*>(plan)->pieces[static_cast<size_t>(k)].part;
}

KinematicsPieces body_kinematics_pieces(const input::TavikInp& inp, const RunState& run,
                                        const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state,
                                        PressuresState& pressures, const KinematicsCall& call) {
  return prepare(run, pa, bvp_state, pressures, call,
                 inp.SPLINES ? Derivatives::splines : Derivatives::dense);
}

void WVPR(const input::TavikInp&, const RunState& run, const geometry::PANEL_ARRAYS& pa,
          bvp::BvpState& bvp_state, PressuresState& pressures, const KinematicsCall& call) {
  body_kinematics(run, pa, bvp_state, pressures, call, Derivatives::splines);
}

void WVPR_DENSE(const input::TavikInp&, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                bvp::BvpState& bvp_state, PressuresState& pressures, const KinematicsCall& call) {
  body_kinematics(run, pa, bvp_state, pressures, call, Derivatives::dense);
}

void DEFORM_PANEL_GEOMETRY(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                           const MotionsState& motions, bvp::BvpState& bvp_state, int32_t IT) {
  const int32_t ndof = run.dims.nmot, level = IT + 2;
  if (ndof <= 0) return;
  const FA<float, 3>& change = bvp_state.ifsbc3_modes;  // (3, panel, mode)
  const FA<float, 2>& saved = bvp_state.ifsbc3_vec3;    // (3, panel)
  int64_t o = 0;
  for (int32_t sh = 1; sh <= run.nsheet; ++sh) {
    const int64_t np = pa.NP(sh);
    if (pa.KP(sh) != 3 && pa.MP(sh) != 0)
      for (int64_t p = o + 1; p <= o + np; ++p) {
        if (pa.indom(p) < 1) continue;
        float b[3], m[3];
        for (int d = 1; d <= 3; ++d) b[d - 1] = m[d - 1] = saved(d, p);
        for (int32_t k = 1; k <= ndof; ++k) {
          const float q = motions.SDIS(level, k);
          for (int d = 1; d <= 3; ++d) b[d - 1] += change(d, p, k) * q;
          if (run.dims.isym != 1) continue;
          const bool sym = run.mode_lists.mode_is_sym(k) != 0;
          m[0] += (sym ? 1.0f : -1.0f) * change(1, p, k) * q;
          m[1] += -change(2, p, k) * q;
          m[2] += (sym ? 1.0f : -1.0f) * change(3, p, k) * q;
        }
        bvp_state.baseflow_vel1(p) = b[0], bvp_state.baseflow_vel2(p) = b[1],
        bvp_state.baseflow_vel3(p) = b[2];
        if (run.dims.isym == 1)
          bvp_state.kappa_vec_1(p) = m[0], bvp_state.kappa_vec_2(p) = m[1],
          bvp_state.kappa_vec_3(p) = m[2];
      }
    o += np;
  }
}

}  // namespace tavik::solve

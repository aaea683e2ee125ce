#include "solve/forces/sectional_loads.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "geometry/debug_log.hpp"
#include "input/input_conversion.hpp"
#include "input/tavik_inp.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/body/mass_modes.hpp"
#include "solve/body/waterline.hpp"
#include "solve/forces/forces.hpp"
#include "solve/forces/forces_state.hpp"
#include "solve/morison/morison_model.hpp"
#include "solve/motions/auxiliary_forces.hpp"
#include "solve/motions/faux_interpolation.hpp"
#include "solve/motions/motions.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/interpreted_input.hpp"
#include "solve/steering/steering_state.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::solve {

const std::array<const char*, load_component_count + 1> load_component_suffix = {
    "",
    "_inertia.ld",
    "_gravity.ld",
    "_ftowing.ld",
    "_rudder.ld",
    "_viscous.ld",
    "_phit.ld",
    "_regsys.ld",
    "_fpress.ld",
    "_mooring.ld",
    "_prop.ld",
    "_flex.ld",
    "_faux.ld",
    "_local_flow_added_mass.ld",
    "_froudek.ld",
    "_greenwater.ld",
    "_pvel.ld",
    "_hstat.ld",
    "_local_flow_damping.ld",
    "_local_flow_stiffness.ld",
    "_memory_flow.ld",
    "_memory_flow_sym.ld",
    "_memory_flow_asym.ld",
    "_radscat.ld",
    "_slam.ld",
    "_pla_slam.ld",
    "_totslam.ld",
    "_geoprs.ld",
    "_geoadms.ld",
    "_totgeoprs.ld",
    "_fcpltm.ld",
    "_bsflow.ld",
    "_manoeuvre.ld",
    "_Morison.ld",
    "_Mor_stru_acc.ld",
    "_Mor_fluid_acc.ld",
    "_Mor_rel_vel.ld",
    "_Mor_buoyancy.ld",
    "_Mor_froudek.ld",
    "_wline.ld",
    "_fdll.ld",
};

namespace {

// Load component numbers.
enum Component : int {
  inertia = 1,
  gravity = 2,
  towing = 3,
  rudder = 4,
  viscous = 5,
  phit = 6,
  regsys = 7,
  fpress = 8,
  mooring = 9,
  propeller = 10,
  flexible = 11,
  auxiliary = 12,
  local_added_mass = 13,
  froude_krylov = 14,
  greenwater = 15,
  pvel = 16,
  hydrostatic = 17,
  local_damping = 18,
  local_stiffness = 19,
  memory_flow = 20,
  memory_flow_sym = 21,
  memory_flow_asym = 22,
  radiation_scattering = 23,
  slam = 24,
  pla_slam = 25,
  totslam = 26,
  geoprs = 27,
  geoadms = 28,
  totgeoprs = 29,
  fcpltm = 30,
  bsflow = 31,
  morison = 33,
  waterline = 39,
  library = 40
};

// The loads of one cut while it is formed, component 0 unused.
using CutLoads = std::array<std::array<float, 6>, load_component_count + 1>;

// The point a cut's loads are taken about.
struct CutFrame {
  float xc, yc, zc, zs;
};

// The 6-vector of the load (F, M) at P about the cut: the moment of the force
// about the cut point, its vertical lever arm in M1 measured from zs.
inline void transfer(const float F[3], const float M[3], const float P[3], const CutFrame& c,
                     float out[6]) {
  out[0] = F[0], out[1] = F[1], out[2] = F[2];
  out[3] = M[0] + (P[1] - c.yc) * F[2] - (P[2] - c.zs) * F[1];
  out[4] = M[1] + (P[2] - c.zc) * F[0] - (P[0] - c.xc) * F[2];
  out[5] = M[2] + (P[0] - c.xc) * F[1] - (P[1] - c.yc) * F[0];
}

inline void subtract(std::array<float, 6>& into, const float g[6], float p) {
  for (int l = 0; l < 6; ++l) into[static_cast<size_t>(l)] -= p * g[l];
}

inline bool in_box(const float* mapped, const float* box) {
  return box[0] < mapped[0] && mapped[0] <= box[1] && box[2] < mapped[1] && mapped[1] <= box[3] &&
         box[4] < mapped[2] && mapped[2] <= box[5];
}

// The point in the hull input frame, in the arithmetic of to_global_coords
// with its rotation R formed once (so the body points fall in the boxes
// exactly as IN_LOAD_BOX places a point).
inline void to_hull_frame(const float* P, const float R[3][3], const LoadBoxPlacement& pl,
                          float* out) {
  float p[3] = {P[0], P[1], P[2]};
  if (pl.order) p[0] += pl.x0, p[1] += pl.y0, p[2] += pl.z0;
  for (int i = 0; i < 3; ++i) out[i] = R[0][i] * p[0] + R[1][i] * p[1] + R[2][i] * p[2];
  if (!pl.order) out[0] += pl.x0, out[1] += pl.y0, out[2] += pl.z0;
}

// Subtracts every entry of the list that lies in the box from the component.
void point_loads(const PointLoadList& list, const float* box, const LoadBoxPlacement& placement,
                 const CutFrame& c, std::array<float, 6>& into) {
  for (int32_t e = 1; e <= list.count; ++e) {
    const float* P = list.positions + 3 * static_cast<int64_t>(e - 1);
    if (!IN_LOAD_BOX(P[0], P[1], P[2], box, placement)) continue;
    const float* v = list.values + (e - 1) * list.entry_stride;
    const float F[3] = {v[0], v[list.value_stride], v[2 * list.value_stride]};
    float M[3] = {0, 0, 0};
    if (list.nvalues >= 6)
      for (int k = 0; k < 3; ++k) M[k] = v[(3 + k) * list.value_stride];
    float g[6];
    transfer(F, M, P, c, g);
    subtract(into, g, 1.0f);
  }
}

// Components 1 and 2: inertia and gravity of the part.
void inertia_and_gravity(const SectionalLoadInputs& in, const LoadCutGroup& group, int32_t cut,
                         CutLoads& L) {
  const LoadMotion& m = in.motion;
  const int32_t ILIN = in.options.ILIN;
  float e[3];
  if (ILIN != 0) {
    for (int k = 0; k < 3; ++k) e[k] = m.rot_earth_to_body[static_cast<size_t>(6 + k)];
  } else {
    e[0] = -m.x[4], e[1] = m.x[3], e[2] = 1.0f;
  }
  if (in.options.LOUTGLO) {
    const int64_t g = group.offset + cut;  // global cut index
    const GlobalCutMatrices& G = in.global;
    const float* Ms = G.section_mass + G.ld_mass * G.ld_mass * (g - 1);
    const float* N = G.load_transform + 36 * (g - 1);
    const float* S = G.shear_transform + 36 * (g - 1);
    float v[6], a[6];
    for (int k = 0; k < 6; ++k) v[k] = m.v[k], a[k] = m.a[k];
    input::transform_load6(ILIN, Ms, G.ld_mass, v, a, N, S, L[inertia].data());
    const float zero[6] = {0, 0, 0, 0, 0, 0};
    const float up[6] = {e[0], e[1], e[2], 0, 0, 0};
    input::transform_load6(ILIN, Ms, G.ld_mass, zero, up, N, S, L[gravity].data());
    return;
  }
  const int64_t ld = 6 * static_cast<int64_t>(m.ndof);
  const float* Mc = group.mass + ld * (cut - 1);
  auto mc = [&](int l, int k) { return Mc[(l - 1) + 6 * (k - 1)]; };
  for (int l = 1; l <= 6; ++l) {
    float s = 0;
    for (int k = 1; k <= m.ndof; ++k) s += m.a[k - 1] * mc(l, k);
    L[inertia][static_cast<size_t>(l - 1)] = s;
    L[gravity][static_cast<size_t>(l - 1)] = e[0] * mc(l, 1) + e[1] * mc(l, 2) + e[2] * mc(l, 3);
  }
  if (ILIN > 0) {
    const float w[3] = {m.v[3], m.v[4], m.v[5]};
    const float r[3] = {mc(2, 6), mc(3, 4), mc(1, 5)};
    float Iw[3];
    for (int i = 0; i < 3; ++i)
      Iw[i] = mc(4 + i, 4) * w[0] + mc(4 + i, 5) * w[1] + mc(4 + i, 6) * w[2];
    float wr[3], wwr[3], wIw[3];
    loads_cross_product(wr, w, r);
    loads_cross_product(wwr, w, wr);
    loads_cross_product(wIw, w, Iw);
    for (int i = 0; i < 3; ++i) {
      L[inertia][static_cast<size_t>(i)] += wwr[i];
      L[inertia][static_cast<size_t>(3 + i)] += wIw[i];
    }
  }
}

// Component 11: damping and stiffness of the flexible modes.
void flexible_terms(const LoadMotion& m, const LoadCutGroup& group, int32_t cut, CutLoads& L) {
  const int64_t ld = 6 * static_cast<int64_t>(m.ndof);
  const float* Cd = group.damping + ld * (cut - 1);
  const float* Cs = group.stiffness + ld * (cut - 1);
  for (int l = 0; l < 6; ++l) {
    float s = 0;
    for (int k = 0; k < m.ndof; ++k) s += m.v[k] * Cd[l + 6 * k] + m.x[k] * Cs[l + 6 * k];
    L[flexible][static_cast<size_t>(l)] = s;
  }
}

// A point's record (record_width values): the load of a unit pressure u
// (6 values), the viscous roll moment, a spare value, then the subtracted
// pressure of each pressure slot, zero beyond the slots up to npad. Sums
// (sum_width values) hold load l of pressure slot s at l npad + s (the slots
// of one load side by side) and the roll moment last.
inline size_t record_width(const LoadPointFrame& f) {
  return 8 + static_cast<size_t>(f.npad);
}
inline size_t sum_width(const LoadPointFrame& f) {
  return 6 * static_cast<size_t>(f.npad) + 1;
}
constexpr size_t max_sum_width = 6 * max_load_slots + 1;

template <class T>
inline void add_point_loads(const float* __restrict rec, int32_t npad, T* __restrict sums) {
  const float* w = rec + 8;
  for (int l = 0; l < 6; ++l) {
    const float u = rec[l];
    T* out = sums + static_cast<ptrdiff_t>(l) * npad;
    for (int32_t s = 0; s < npad; ++s) out[s] += w[s] * u;
  }
  sums[6 * npad] += rec[6];
}

// Steps 2, 3 and 7: the point loads of the body points in the box, summed
// about the body origin slot by slot (by the cut's plan) and then taken to
// the cut.
void body_point_loads(const LoadPointFrame& frame, const LoadCutPlan& plan, const float* box,
                      const CutFrame& c, CutLoads& L) {
  const size_t width = sum_width(frame);
  std::array<double, max_sum_width> sum{};
  if (plan.axis >= 0 && plan.last > plan.first) {
    const LoadAxisIndex& ax = frame.axes[static_cast<size_t>(plan.axis)];
    const double* hi = ax.prefix.data() + width * static_cast<size_t>(plan.last_mark);
    const double* lo = ax.prefix.data() + width * static_cast<size_t>(plan.first_mark);
    for (size_t k = 0; k < width; ++k) sum[k] = hi[k] - lo[k];
  } else if (plan.axis < 0) {
    const size_t npan = frame.mapped.size() / 3, record = record_width(frame);
    for (size_t i = 0; i < npan; ++i) {
      if (!in_box(frame.mapped.data() + 3 * i, box)) continue;
      add_point_loads(frame.loads.data() + record * i, frame.npad, sum.data());
    }
  }
  const auto add = [&c](std::array<float, 6>& out, const float F[6]) {
    out[0] += F[0], out[1] += F[1], out[2] += F[2];
    out[3] += F[3] - (c.yc * F[2] - c.zs * F[1]);
    out[4] += F[4] - (c.zc * F[0] - c.xc * F[2]);
    out[5] += F[5] - (c.xc * F[1] - c.yc * F[0]);
  };
  const int32_t pressures = frame.nslot - 1;
  for (int32_t s = 0; s < pressures; ++s) {
    float F[6];
    for (int l = 0; l < 6; ++l)
      F[l] = static_cast<float>(sum[static_cast<size_t>(l * frame.npad + s)]);
    add(L[static_cast<size_t>(frame.slot_component[static_cast<size_t>(s)])], F);
  }
  const float roll[6] = {0, 0, 0, static_cast<float>(sum[width - 1]), 0, 0};
  add(L[static_cast<size_t>(frame.slot_component[static_cast<size_t>(pressures)])], roll);
}

// The points in order along each axis, made again only when the mapped
// points changed; the three axes share the threads (the whole team, so that
// the runtime keeps its workers; the others wait at the end).
void order_points(const LoadPointFrame& f, int32_t threads) {
  if (f.ordered_version == f.map_version) return;
  const size_t npan = f.mapped.size() / 3;
  for (LoadAxisIndex& ax : f.axes) ax.order.resize(npan), ax.key.resize(npan);
#pragma omp parallel for num_threads(std::max(threads, 1)) \
    schedule(static, 1) if (threads > 1 && npan >= 256)
  for (int a = 0; a < 3; ++a) {
    LoadAxisIndex& ax = f.axes[static_cast<size_t>(a)];
    for (size_t i = 0; i < npan; ++i) ax.order[i] = static_cast<int32_t>(i);
    const float* m = f.mapped.data() + a;
    std::stable_sort(ax.order.begin(), ax.order.end(), [m](int32_t p, int32_t q) {
      return m[3 * static_cast<size_t>(p)] < m[3 * static_cast<size_t>(q)];
    });
    for (size_t j = 0; j < npan; ++j) ax.key[j] = m[3 * static_cast<size_t>(ax.order[j])];
  }
  f.ordered_version = f.map_version;
}

// The loads of the points order[j0 .. j1 - 1] (j1 > j0) into out: runs of at
// most 32 points are summed in single precision, four slots to a vector
// (NP the padded slot count), and their sums added in double precision.
using float4 = float __attribute__((vector_size(16)));
template <int NP>
void sum_points(const LoadPointFrame& f, const int32_t* order, int32_t j0, int32_t j1,
                double* __restrict out) {
  constexpr int NV = NP / 4;
  const size_t record = record_width(f);
  const float* const V = f.loads.data();
  constexpr int32_t run_length = 32;
  for (int32_t j = j0; j < j1; j += run_length) {
    float4 part[6][NV] = {};
    float roll = 0.0f;
    const int32_t end = std::min(j1, j + run_length);
    for (int32_t k = j; k < end; ++k) {
      const float* rec = V + record * static_cast<size_t>(order[k]);
      float4 w[NV];
      std::memcpy(w, rec + 8, sizeof w);
      for (int l = 0; l < 6; ++l) {
        const float4 u = float4{} + rec[l];
        for (int v = 0; v < NV; ++v) part[l][v] += w[v] * u;
      }
      roll += rec[6];
    }
    const bool first = j == j0;
    for (int l = 0; l < 6; ++l)
      for (int v = 0; v < NV; ++v)
        for (int e = 0; e < 4; ++e) {
          double& o = out[l * NP + 4 * v + e];
          o = (first ? 0.0 : o) + part[l][v][e];
        }
    out[6 * NP] = (first ? 0.0 : out[6 * NP]) + roll;
  }
}
void sum_points(const LoadPointFrame& f, const int32_t* order, int32_t j0, int32_t j1,
                double* out) {
  switch (f.npad) {
    case 4:
      return sum_points<4>(f, order, j0, j1, out);
    case 8:
      return sum_points<8>(f, order, j0, j1, out);
    case 12:
      return sum_points<12>(f, order, j0, j1, out);
    case 16:
      return sum_points<16>(f, order, j0, j1, out);
    default:
      return sum_points<20>(f, order, j0, j1, out);
  }
}

// The prefix sums of the step's loads at the marks of each axis the group's
// cuts use: row m holds the sum over the points order[marks[0] .. marks[m] - 1]
// (a cut's part is the difference of two rows, so the points before the
// first mark are never summed). Each stretch between neighbouring marks is
// summed by one thread in the order of the points, and the stretches are
// added up in mark order, so every sum is the serial one whatever the number
// of threads. Runs on the threads of the caller's parallel region.
void sum_stretches(const LoadPointFrame& f) {
  const LoadGroupPlan& g = f.groups[f.current];
  const size_t width = sum_width(f);
  const int32_t n = static_cast<int32_t>(g.stretches.size());
#pragma omp for schedule(dynamic, 4)
  for (int32_t t = 0; t < n; ++t) {
    const LoadStretch& s = g.stretches[static_cast<size_t>(t)];
    const std::vector<int32_t>& marks = g.marks[static_cast<size_t>(s.axis)];
    LoadAxisIndex& ax = f.axes[static_cast<size_t>(s.axis)];
    const size_t m = static_cast<size_t>(s.mark);
    sum_points(f, ax.order.data(), marks[m - 1], marks[m], ax.prefix.data() + m * width);
  }
  // The running sums, row after row, in blocks of columns shared by the
  // threads.
  constexpr size_t block = 16;
  const int32_t blocks = static_cast<int32_t>((width + block - 1) / block);
#pragma omp for schedule(static)
  for (int32_t t = 0; t < 3 * blocks; ++t) {
    const size_t a = static_cast<size_t>(t / blocks), rows = g.marks[a].size();
    if (rows < 2) continue;
    const size_t k0 = block * static_cast<size_t>(t % blocks), k1 = std::min(width, k0 + block);
    double* P = f.axes[a].prefix.data();
    for (size_t m = 1; m < rows; ++m)
      for (size_t k = k0; k < k1; ++k) P[m * width + k] += P[(m - 1) * width + k];
  }
}

// The number of keys (sorted, n >= 1) with !(bound < key), as
// std::upper_bound counts them, without branches on the keys.
int32_t count_not_above(const float* key, int32_t n, float bound) {
  const float* b = key;
  int32_t len = n;
  while (len > 1) {
    const int32_t half = len / 2;
    b += !(bound < b[half - 1]) ? half : 0;
    len -= half;
  }
  return static_cast<int32_t>(b - key) + (!(bound < *b) ? 1 : 0);
}

// How each cut of the group is summed: a box that leaves out points along
// one axis alone (or none) is a difference of that axis's prefix sums; one
// that bounds them along more axes tests every point.
void plan_group(const LoadPointFrame& f, const LoadCutGroup& g, LoadGroupPlan& plan) {
  const int32_t npan = static_cast<int32_t>(f.mapped.size() / 3);
  const size_t ncut = static_cast<size_t>(std::max(g.ncut, 0));
  plan.map_version = f.map_version;
  plan.boxes.assign(g.boxes, g.boxes + 6 * ncut);
  plan.cuts.resize(ncut);
  for (size_t cut = 0; cut < ncut; ++cut) {
    const float* box = g.boxes + 6 * cut;
    LoadCutPlan p;
    int32_t bounded = 0, empty = -1;
    for (size_t a = 0; a < 3; ++a) {
      // Points with box_low < key <= box_high, as the box test takes them
      // (a bound beyond every point, as the open sides of most boxes are,
      // needs no search).
      const auto count_up_to = [&key = f.axes[a].key, npan](float bound) {
        if (npan == 0 || bound < key.front()) return 0;
        if (bound >= key.back()) return npan;
        return count_not_above(key.data(), npan, bound);
      };
      const int32_t first = count_up_to(box[2 * a]), last = count_up_to(box[2 * a + 1]);
      if (first >= last && empty < 0) empty = static_cast<int32_t>(a);
      if (first == 0 && last == npan) continue;
      ++bounded;
      p.axis = static_cast<int32_t>(a), p.first = first, p.last = std::max(first, last);
    }
    if (empty >= 0) {
      p = LoadCutPlan{empty, 0, 0};
    } else if (bounded == 0) {
      p = LoadCutPlan{0, 0, npan};
    } else if (bounded > 1) {
      p = LoadCutPlan{};
    }
    plan.cuts[cut] = p;
  }
  // The marks of each axis: the bounds of its cuts, in increasing order.
  for (std::vector<int32_t>& m : plan.marks) m.clear();
  for (const LoadCutPlan& p : plan.cuts)
    if (p.axis >= 0 && p.last > p.first) {
      std::vector<int32_t>& m = plan.marks[static_cast<size_t>(p.axis)];
      m.push_back(p.first), m.push_back(p.last);
    }
  plan.stretches.clear();
  std::vector<int32_t> place;
  for (size_t a = 0; a < 3; ++a) {
    std::vector<int32_t>& m = plan.marks[a];
    if (m.empty()) continue;
    std::sort(m.begin(), m.end());
    m.erase(std::unique(m.begin(), m.end()), m.end());
    for (size_t k = 1; k < m.size(); ++k)
      plan.stretches.push_back(LoadStretch{static_cast<int32_t>(a), static_cast<int32_t>(k)});
    // Each cut's bounds by their places among the marks.
    place.assign(static_cast<size_t>(npan) + 1, 0);
    for (size_t k = 0; k < m.size(); ++k)
      place[static_cast<size_t>(m[k])] = static_cast<int32_t>(k);
    for (LoadCutPlan& p : plan.cuts) {
      if (p.axis != static_cast<int32_t>(a) || p.last <= p.first) continue;
      p.first_mark = place[static_cast<size_t>(p.first)];
      p.last_mark = place[static_cast<size_t>(p.last)];
    }
  }
}

// The plan of the group (made again when the points were ordered anew or
// the group's boxes differ from those it was made for), made current, and
// room for its prefix sums, row 0 zero.
void plan_cuts(const LoadPointFrame& f, const LoadCutGroup& g, int32_t threads) {
  order_points(f, threads);
  const size_t nbox = 6 * static_cast<size_t>(std::max(g.ncut, 0));
  const auto same = [&](const LoadGroupPlan& p) {
    return p.map_version == f.map_version && p.boxes.size() == nbox &&
           (nbox == 0 || std::memcmp(p.boxes.data(), g.boxes, nbox * sizeof(float)) == 0);
  };
  size_t k = 0;
  while (k < f.groups.size() && !same(f.groups[k])) ++k;
  if (k == f.groups.size()) {
    // A stale plan's place, else a new one (a run has three groups; beyond
    // a few the first gives way).
    constexpr size_t kept_plans = 8;
    k = 0;
    while (k < f.groups.size() && f.groups[k].map_version == f.map_version) ++k;
    if (k == kept_plans) k = 0;
    if (k == f.groups.size()) f.groups.emplace_back();
    plan_group(f, g, f.groups[k]);
  }
  f.current = k;
  const size_t width = sum_width(f);
  for (size_t a = 0; a < 3; ++a) {
    const size_t rows = f.groups[k].marks[a].size();
    std::vector<double>& P = f.axes[a].prefix;
    P.resize(rows * width);
    if (rows > 0) std::fill_n(P.begin(), width, 0.0);
  }
}

// Every component of one cut, and its total.
void cut_loads(const SectionalLoadInputs& in, const LoadPointFrame& frame,
               const LoadCutGroup& group, int32_t cut, CutLoads& L) {
  for (auto& v : L) v.fill(0.0f);
  const float* C = group.points + 3 * static_cast<int64_t>(cut - 1);
  const float* box = group.boxes + 6 * static_cast<int64_t>(cut - 1);
  const CutFrame c{C[0], C[1], C[2], group.zshear[cut - 1]};
  const SectionalLoadOptions& o = in.options;
  const LoadBoxPlacement& pl = in.placement;
  body_point_loads(frame, frame.groups[frame.current].cuts[static_cast<size_t>(cut - 1)], box, c,
                   L);
  inertia_and_gravity(in, group, cut, L);
  flexible_terms(in.motion, group, cut, L);
  // Towing force at the motion reference point.
  const std::array<float, 3>& r = in.motion_reference;
  const bool towed =
      std::any_of(in.towing.begin(), in.towing.end(), [](float f) { return f != 0.0f; });
  if (towed && IN_LOAD_BOX(r[0], r[1], r[2], box, pl)) {
    float g[6];
    transfer(in.towing.data(), in.towing.data() + 3, r.data(), c, g);
    subtract(L[towing], g, 1.0f);
  }
  point_loads(in.rudders, box, pl, c, L[rudder]);
  if (o.ILIN == 0 && o.waterline_file && in.waterline != nullptr)
    waterline_force_in_cut(*in.waterline, C, c.zs, box, pl, L[waterline].data());
  point_loads(in.foils, box, pl, c, L[regsys]);
  point_loads(in.mooring, box, pl, c, L[mooring]);
  point_loads(in.propellers, box, pl, c, L[propeller]);
  point_loads(in.auxiliary, box, pl, c, L[auxiliary]);
  if (o.USE_DLL) point_loads(in.library, box, pl, c, L[library]);
  if (in.morison != nullptr) {
    float S[36];
    morison_section_loads(*in.morison, *in.morison_model, C, c.zs, box, S, pl);
    for (size_t g = 0; g < 6; ++g)
      for (size_t s = 0; s < 6; ++s) L[morison + g][s] = S[6 * g + s];
  }
  for (int l = 0; l < 6; ++l) {
    auto& C6 = L;
    const size_t s = static_cast<size_t>(l);
    C6[memory_flow][s] = C6[memory_flow_sym][s] + C6[memory_flow_asym][s];
    C6[radiation_scattering][s] = C6[local_added_mass][s] + C6[local_damping][s] +
                                  C6[local_stiffness][s] + C6[memory_flow][s];
    C6[geoadms][s] = C6[geoprs][s] - C6[totgeoprs][s];  // as the force geoadms
    C6[totslam][s] = C6[slam][s] - C6[pla_slam][s];
  }
  // The total: components 3 and 6, the pressure breakdowns and the Morison
  // parts are not part of it (component 8 holds the whole pressure).
  for (int l = 0; l < 6; ++l) {
    const size_t s = static_cast<size_t>(l);
    float t = 0;
    for (int j :
         {inertia, gravity, rudder, viscous, regsys, fpress, propeller, flexible, auxiliary})
      t += L[static_cast<size_t>(j)][s];
    if (o.LOAD_MOOR) t += L[mooring][s];
    t += L[waterline][s] + L[morison][s];
    if (o.USE_DLL && in.library.count > 0) t += L[library][s];
    L[0][s] = t;
  }
}

}  // namespace

void loads_cross_product(float out[3], const float a[3], const float b[3]) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

namespace {

// Where the pressure of one slot comes from: value (i - 1 - offset) stride
// of base for point i (1-based), at the wet points, the dry ones or both;
// the panel's total pressure is read through the point's panel. A null base
// is a zero pressure.
struct SlotSource {
  const float* base = nullptr;
  int64_t stride = 1, offset = 0;
  bool wet = true, dry = true;
  bool by_panel = false;
  float sign = -1.0f;  // the slot holds the subtracted pressure
};

SlotSource slot_source(int c, const LoadPressures& p, const LoadBodyPoints& b, bool nonlinear) {
  const int64_t npan = std::max(b.npan, 0);
  // Value 5 (the pressure), or with fourth value 4, of pressure component j.
  const auto component = [&](int32_t j, int32_t value = 5) {
    SlotSource s;
    if (p.components) s.base = p.components + (value - 1) + 5 * npan * (j - 1), s.stride = 5;
    return s;
  };
  const auto wet_only = [](SlotSource s) { return s.dry = false, s; };
  SlotSource s;
  switch (c) {
    case hydrostatic:
      s.base = p.hydrostatic;
      break;
    case fpress:
      s.base = p.panel_total, s.by_panel = true;
      break;
    case froude_krylov:
      s.base = p.froude_krylov;
      break;
    case local_added_mass:
      s = wet_only(component(1));
      break;
    case local_damping:
      s = wet_only(component(2));
      break;
    case local_stiffness:
      s = wet_only(component(3));
      break;
    case memory_flow_sym:
      s = wet_only(component(4));
      break;
    case memory_flow_asym:
      s = wet_only(component(5));
      break;
    case bsflow:
      s = wet_only(component(7));
      break;
    case phit:
      s = wet_only(component(13));
      break;
    case pvel:
      s = wet_only(component(14));
      break;
    case fcpltm:
      s = component(12);
      break;
    // Slamming: the pressure without its acceleration part is subtracted,
    // the acceleration part (fourth value) added.
    case slam:
      s = component(9);
      break;
    case pla_slam:
      s = component(9, 4), s.sign = 1.0f;
      break;
    // Each wetted-geometry component holds the pressure of the force of its
    // name: the geometry pressure the second value, the total geometry
    // pressure the first; both by the dry point's place among the dry ones.
    case geoprs:
      s.base = p.geo_second, s.offset = b.nwet, s.wet = false;
      break;
    case totgeoprs:
      s.base = p.geo_first, s.offset = b.nwet, s.wet = false;
      break;
    case greenwater:
      s.base = p.greenwater, s.wet = false;
      break;
    default:
      s.base = nullptr;
      break;
  }
  if (!nonlinear) s.dry = false;  // a linear run integrates the wet points only
  return s;
}

}  // namespace

void map_load_points(const SectionalLoadInputs& in, LoadPointFrame& frame, int32_t threads) {
  const LoadBodyPoints& b = in.points;
  const LoadPressures& p = in.pressures;
  const SectionalLoadOptions& o = in.options;
  const LoadBoxPlacement& pl = in.placement;
  const int32_t npan = std::max(b.npan, 0);
  const bool nonlinear = o.ILIN == 3;
  // The load components the body points feed in this run.
  std::vector<int> slots = {hydrostatic,
                            fpress,
                            froude_krylov,
                            local_added_mass,
                            local_damping,
                            local_stiffness,
                            memory_flow_sym,
                            memory_flow_asym,
                            bsflow,
                            phit,
                            pvel};
  // The quadratic cross term is formed for the quadratic Bernoulli pressure only.
  if (o.IBERNOULLI == 1) slots.push_back(fcpltm);
  if (nonlinear) slots.insert(slots.end(), {slam, pla_slam});
  if (nonlinear && o.GEOPRESS) slots.insert(slots.end(), {geoprs, totgeoprs});
  if (nonlinear && o.INCLUDE_GREENWATER) slots.push_back(greenwater);
  const int32_t pressures = static_cast<int32_t>(slots.size());
  slots.push_back(viscous);  // last: a roll moment, not a pressure
  frame.nslot = static_cast<int32_t>(slots.size());
  frame.npad = (pressures + 3) / 4 * 4;
  std::array<SlotSource, max_load_slots> source{};
  for (size_t s = 0; s < slots.size(); ++s) {
    frame.slot_component[s] = slots[s];
    source[s] = slot_source(slots[s], p, b, nonlinear);
  }
  const size_t width = record_width(frame);
  const bool same_count = frame.mapped.size() == 3 * static_cast<size_t>(npan);
  if (!same_count) frame.mapped.assign(3 * static_cast<size_t>(npan), 0.0f);
  bool moved = !same_count;
  frame.loads.resize(width * static_cast<size_t>(npan));
  // The rotation of the hull input frame, once for all points.
  float R[3][3];
  support::frame_rotation(pl.a1, pl.a2, pl.a3, R);
  float S = 0;
  for (int32_t i = 1; i <= npan; ++i)
    S += b.area[i - 1] * std::abs(b.normal[b.ld_normal * (i - 1) + 3]);
    // Each point by itself: the points share the threads.
#pragma omp parallel for num_threads(std::max(threads, 1))        \
    schedule(static) if (threads > 1 && npan >= 256) reduction(|| \
                                                               : moved)
  for (int32_t i = 1; i <= npan; ++i) {
    const float* P = b.coords + 3 * static_cast<int64_t>(i - 1);
    float* m = frame.mapped.data() + 3 * static_cast<size_t>(i - 1);
    float q[3];
    to_hull_frame(P, R, pl, q);
    if (q[0] != m[0] || q[1] != m[1] || q[2] != m[2]) moved = true;
    m[0] = q[0], m[1] = q[1], m[2] = q[2];
    // The load of a unit pressure: A (n, P x n) about the body origin.
    const float* n = b.normal + b.ld_normal * (i - 1);
    const float A = b.area[i - 1];
    const float F[3] = {A * n[0], A * n[1], A * n[2]};
    float* v = frame.loads.data() + width * static_cast<size_t>(i - 1);
    v[0] = F[0], v[1] = F[1], v[2] = F[2];
    v[3] = P[1] * F[2] - P[2] * F[1], v[4] = P[2] * F[0] - P[0] * F[2],
    v[5] = P[0] * F[1] - P[1] * F[0];
    const bool wet = i <= b.nwet;
    const int64_t panel = b.panel ? b.panel[i - 1] : 0;
    // The viscous roll moment, spread over the points by their roll lever.
    v[6] = S != 0.0f ? -in.viscous_roll * A * std::abs(n[3]) / S : 0.0f;
    for (int32_t s = 0; s < pressures; ++s) {
      const SlotSource& src = source[static_cast<size_t>(s)];
      float pressure = 0.0f;
      if (src.base && (wet ? src.wet : src.dry))
        pressure = src.by_panel ? src.base[panel - 1] : src.base[(i - 1 - src.offset) * src.stride];
      v[8 + s] = src.sign * pressure;
    }
    v[7] = 0.0f;
    for (int32_t s = pressures; s < frame.npad; ++s) v[8 + s] = 0.0f;
  }
  frame.moved = moved;
  if (moved) ++frame.map_version;
}

void LOADS(const SectionalLoadInputs& in, const LoadPointFrame& frame, const LoadCutGroup& group,
           LoadCutResults results, int32_t threads) {
  const int32_t n = group.ncut;
  plan_cuts(frame, group, threads);
  const size_t stretches = frame.groups[frame.current].stretches.size();
  std::vector<float> m2(in.options.debug_line ? 13 * static_cast<size_t>(std::max(n, 0)) : 0);
  // A few cuts are not worth the threads' start; more take the whole team
  // (one team size keeps the runtime's workers from region to region).
  const int32_t nt = std::max(n, static_cast<int32_t>(stretches)) >= 16 ? std::max(threads, 1) : 1;
  // One region for the step's sums and the cuts: the sums first, every
  // thread waiting for them at the loops' barriers.
#pragma omp parallel num_threads(nt) if (nt > 1)
  {
    sum_stretches(frame);
#pragma omp for schedule(static)
    for (int32_t cut = 1; cut <= n; ++cut) {
      CutLoads L;
      cut_loads(in, frame, group, cut, L);
      for (int l = 0; l < 6; ++l) results.total[l + 6 * (cut - 1)] = L[0][static_cast<size_t>(l)];
      for (int j = 1; j <= load_component_count; ++j)
        for (int l = 0; l < 6; ++l)
          results.components[l + 6 * ((cut - 1) + static_cast<int64_t>(n) * (j - 1))] =
              L[static_cast<size_t>(j)][static_cast<size_t>(l)];
      if (!m2.empty()) {
        size_t k = 13 * static_cast<size_t>(cut - 1);
        for (int j : {1, 2, 3, 4, 5, 7, 8, 10, 11, 12, 33, 40})
          m2[k++] = L[static_cast<size_t>(j)][4];
        m2[k] = L[0][4];
      }
    }
  }
  for (int32_t cut = 1; cut <= n && !m2.empty(); ++cut) {
    const float* v = m2.data() + 13 * (cut - 1);
    geometry::write_debug_log("loads:", std::span<const float>(v, 13));
  }
}

// ---- the program's call ------------------------------------------------------

namespace {

// Level 4 of a 0:4 x nmot history as a plain vector.
std::vector<float> current_level(const rt::FArray<float, 2>& h, int32_t ndof) {
  std::vector<float> v(static_cast<size_t>(ndof), 0.0f);
  if (h.size() == 0) return v;
  for (int32_t k = 1; k <= ndof && k <= h.extent(2); ++k) v[static_cast<size_t>(k - 1)] = h(4, k);
  return v;
}

template <class A>
const float* view_of(const A& a, int64_t needed) {
  return needed > 0 && static_cast<int64_t>(a.size()) >= needed ? a.data() : nullptr;
}

}  // namespace

void LOADS(const input::TavikInp& inp, const RunState& run, const BodyState& body,
           ForcesState& forces, const PressuresState& pressures, const MORISON_DATA& morison,
           const REGULATION_SYSTEMS& regulation, const MotionsState& motions, int32_t group) {
  const geometry::PANEL_ARRAYS& pa = body.panels;
  SectionalLoadState& st = forces.sectional_loads;
  const input::SolverInputScalars& sc = input::solver_input_scalars;
  const int32_t ndof = run.dims.nmot;
  const std::vector<float> x = current_level(motions.SDIS, ndof);
  const std::vector<float> v = current_level(motions.body_vel_hist, ndof);
  const std::vector<float> a = current_level(motions.body_acc_hist, ndof);

  SectionalLoadInputs in;
  SectionalLoadOptions& o = in.options;
  o.ILIN = inp.ILIN;
  o.IBERNOULLI = inp.IBERNOULLI;
  o.LOUTGLO = inp.LOUTGLO;
  o.LOAD_MOOR = inp.LOAD_MOOR;
  o.INCLUDE_GREENWATER = inp.INCLUDE_GREENWATER;
  o.GEOPRESS = inp.GEOPRESS;
  o.USE_DLL = inp.USE_DLL;
  o.waterline_file = run.interpreted.waterline_unit > 0;
  in.waterline = &body.waterline_module;
  o.debug_line = sc.DEBUGLOG && sc.NSTEP_OUTPUT > 0 && run.mstep % sc.NSTEP_OUTPUT == 0;

  LoadBodyPoints& b = in.points;
  b.npan = std::min<int32_t>(run.dims.npan, static_cast<int32_t>(pa.body_area.size()));
  b.nwet = std::min(b.npan, run.panel_counts.nbody);
  b.coords = pa.body_xct.data();
  b.normal = pa.body_nvec.data();
  b.ld_normal = pa.body_nvec.extent(1);
  b.area = pa.body_area.data();
  b.panel = pa.body_pan.data();
  LoadPressures& p = in.pressures;
  p.components = view_of(pressures.pressure_components, 5 * static_cast<int64_t>(b.npan) * 15);
  int32_t panels = 0;
  for (int32_t i = 1; i <= b.npan; ++i) panels = std::max(panels, b.panel[i - 1]);
  p.panel_total = view_of(pressures.panel_total_pressure, panels);
  p.hydrostatic = view_of(pressures.point_hydrostatic_pressure, b.npan);
  p.froude_krylov = view_of(pressures.point_froude_krylov_pressure, b.npan);
  p.greenwater = view_of(pressures.point_greenwater_pressure, b.npan);
  // Geometry pressures of the dry points (geometry_pressures.cpp).
  p.geo_first = view_of(pressures.geometry.g1, b.npan - b.nwet);
  p.geo_second = view_of(pressures.geometry.g2, b.npan - b.nwet);

  in.motion.ndof = ndof;
  in.motion.x = x.data(), in.motion.v = v.data(), in.motion.a = a.data();
  in.motion.rot_earth_to_body = motions.integrator.euler.m.rot_earth_to_body;

  const input::LoadCutData& lc = input::load_cut_data;
  in.global.section_mass = lc.cut_section_mass.data();
  in.global.ld_mass = lc.cut_section_mass.size() ? lc.cut_section_mass.extent(1) : 6;
  in.global.load_transform = lc.cut_load_transform.data();
  in.global.shear_transform = lc.cut_shear_transform.data();

  const LoadingFrame f = loading_frame(run);
  in.placement = LoadBoxPlacement{f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first};
  in.motion_reference = {sc.XMTN, sc.YMTN, sc.ZMTN};
  in.viscous_roll = forces.FV.size() >= 4 ? forces.FV(4) : 0.0f;
  if (inp.MOR_TOPSEL > 0 && morison.mor_transfer_only == 0) {
    in.morison = &inp;
    in.morison_model = &morison;
  }

  if (inp.USE_DLL && inp.NPOSDLL > 0 && forces.FDLL.size() > 0) {
    in.library = PointLoadList{inp.NPOSDLL,
                               run.interpreted.dll_points.data(),
                               forces.FDLL.data(),
                               forces.FDLL.extent(1),
                               1,
                               6};
  }
  // Rudders and jets: the forces of the latest PILOT call at the entries' points.
  const FA<float, 2>& Frud = forces.Frud;
  if (inp.IRUD > 0 && Frud.size() > 0) {
    st.rudder_points.resize(3 * static_cast<size_t>(inp.IRUD));
    for (int32_t r = 1; r <= inp.IRUD; ++r) {
      float* q = st.rudder_points.data() + 3 * (r - 1);
      q[0] = inp.RUD_XR(r), q[1] = inp.RUD_YR(r), q[2] = inp.RUD_ZR(r);
    }
    in.rudders =
        PointLoadList{inp.IRUD, st.rudder_points.data(), Frud.data(), 1, Frud.extent(1), 3};
  }
  // Regulation systems: the foil force list of the step (force, then moment).
  const FoilForces& foils = regulation.foil_forces;
  if (run.NRS >= 1 && foils.count > 0 && foils.force.extent(1) >= 6)
    in.foils = PointLoadList{
        foils.count, foils.position.data(), foils.force.data(), foils.force.extent(1), 1, 6};
  // Propellers: the thrust of each (its column of FPROP) at its point.
  const FA<float, 2>& Fp = forces.FPROP;
  if (inp.NPROP > 0 && Fp.size() > 0 && Fp.extent(1) >= 3 && Fp.extent(2) >= inp.NPROP) {
    st.propeller_points.resize(3 * static_cast<size_t>(inp.NPROP));
    for (int32_t j = 1; j <= inp.NPROP; ++j) {
      float* q = st.propeller_points.data() + 3 * (j - 1);
      q[0] = inp.XPROP(j), q[1] = inp.YPROP(j), q[2] = inp.ZPROP(j);
    }
    in.propellers =
        PointLoadList{inp.NPROP, st.propeller_points.data(), Fp.data(), Fp.extent(1), 1, 3};
  }
  // The four mooring lines at their points (line first in the run's table).
  const FA<float, 2>& FM = forces.FMOORING;
  if (forces.mooring_lines.count > 0 && FM.size() >= 4 * static_cast<size_t>(FM.extent(1))) {
    for (int j = 1; j <= 4; ++j)
      for (int c = 1; c <= 3; ++c)
        st.mooring_points[static_cast<size_t>(3 * (j - 1) + c - 1)] =
            line_at(forces.mooring_lines.position, j, c);
    in.mooring = PointLoadList{4, st.mooring_points.data(), FM.data(), FM.extent(1), 1, 3};
  }
  const AUXILIARY_FORCES& af = motions.auxiliary_forces;
  if (af.nfaux >= 1 && af.nfaux_steps >= 1) {
    // The series at the step's time, once for the three groups of a step,
    // through the one interpolation the force model and the writer use.
    if (st.mapped_step != run.mstep || st.auxiliary.empty()) {
      st.auxiliary.assign(6 * static_cast<size_t>(af.nfaux), 0.0f);
      const FauxWeights w = faux_weights(af.faux_time, af.nfaux_steps, run.time, st.faux_interval);
      for (int32_t j = 1; j <= af.nfaux; ++j)
        faux_record(af.faux, j, w, st.auxiliary.data() + 6 * (j - 1));
    }
    in.auxiliary = PointLoadList{af.nfaux, af.faux_positions.data(), st.auxiliary.data(), 6, 1, 6};
  }
  if (st.mapped_step != run.mstep) {
    map_load_points(in, st.frame, run.omp_threads);
    st.mapped_step = run.mstep;
  }

  const int32_t k = group - 1;
  const int32_t n[3] = {inp.NLOAD1, inp.NLOAD2, inp.NLOAD3};
  const rt::FArray<float, 2>* points[3] = {&inp.XLOAD1, &inp.XLOAD2, &inp.XLOAD3};
  const rt::FArray<float, 2>* boxes[3] = {&inp.BOXLOAD1, &inp.BOXLOAD2, &inp.BOXLOAD3};
  const rt::FArray<float, 1>* heights[3] = {&inp.ZSHEAR1, &inp.ZSHEAR2, &inp.ZSHEAR3};
  LoadCutArrays& cuts = forces.load_cuts[k];
  LoadCutGroup g;
  g.ncut = n[k];
  g.offset = k == 0 ? 0 : (k == 1 ? n[0] : n[0] + n[1]);
  g.points = points[k]->data();
  g.boxes = boxes[k]->data();
  g.zshear = heights[k]->data();
  // The group's cut matrices of the mass and mode data, in solver units;
  // the sizing's arrays (zero) when the run gave none.
  const BodyMatrices& bm = body.body_matrices;
  const size_t d = static_cast<size_t>(k);
  const int64_t need = 6 * static_cast<int64_t>(ndof) * g.ncut;
  auto pick = [&](const rt::FArray<float, 3>& own, const rt::FArray<float, 3>& sized) {
    return static_cast<int64_t>(own.size()) == need ? own.data() : sized.data();
  };
  g.mass = pick(bm.cut_mass[d], cuts.cut_modes_a);
  g.damping = pick(bm.cut_damping[d], cuts.cut_modes_b);
  g.stiffness = pick(bm.cut_stiffness[d], cuts.cut_modes_c);
  LOADS(in, st.frame, g, LoadCutResults{cuts.cut_loads.data(), cuts.cut_loads_parts.data()},
        run.omp_threads);
}

}  // namespace tavik::solve

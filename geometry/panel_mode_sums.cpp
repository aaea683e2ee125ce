#include "geometry/panel_mode_sums.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/mode_sum_runs.hpp"
#include "platform/threads.hpp"
#include "runtime/format.hpp"
#include "runtime/text.hpp"

namespace tavik::geometry {
namespace {

constexpr float wet_pressure = 1e-7f;

namespace mr = mode_sum_runs;
typedef float lanes __attribute__((vector_size(16)));
typedef int32_t ints __attribute__((vector_size(16)));

// C(:, k) -= n(:) w(k) for every mode k, over the counted entries of the
// list in list order. The mode counts of the rigid body and its usual
// flexible extensions take the vector forms (eight lanes where the
// processor has AVX2); every count adds the same products in the same
// order, element by element.
void sum_outer(int32_t ndof, const mr::EntryList& e, float* C) {
  static const bool wide = mr::eight_wide();
  if (wide && mr::sum_entries_8wide(ndof, e, C)) return;
  switch (ndof) {
    case 6:
      return mr::Sums<6, lanes, ints>::in_runs<6>(e, C);
    case 12:
      return mr::Sums<12, lanes, ints>::in_runs<3>(e, C);
    case 18:
      return mr::Sums<18, lanes, ints>::in_runs<2>(e, C);
    default:
      break;
  }
  std::vector<float> w(static_cast<size_t>(std::max(ndof, 0)));
  for (int32_t i = 0; i < e.count; ++i) {
    if (!(i < e.always_to || e.pressure[e.pan[i] - 1] >= wet_pressure)) continue;
    const bool mirror = e.mirrored && i >= e.half;
    const int32_t c = e.slot != nullptr ? e.slot[mirror ? i - e.half : i] : i + 1;
    const float* const q = e.modes + (c - e.mode_lo) * e.mode_stride;
    const float a = e.area[i];
    for (int32_t k = 0; k < ndof; ++k) {
      const float t = q[k] * a;
      w[static_cast<size_t>(k)] = mirror && e.turn_sign[k] != 0 ? -t : t;
    }
    const float* __restrict n = e.normal + i * e.normal_stride;
    for (int32_t k = 0; k < ndof; ++k) {
      float* __restrict c_k = C + int64_t{k} * ndof;
      const float wk = w[static_cast<size_t>(k)];
      for (int32_t r = 0; r < ndof; ++r) c_k[r] -= n[r] * wk;
    }
  }
}

// The list of the body-panel entries first..first+count-1 (1-based), their
// mode quantities the columns of Q.
mr::EntryList entry_list(const PanelModeSumInputs& in, int32_t first, int32_t count,
                         const rt::FArray<float, 2>& Q) {
  const PANEL_ARRAYS& pa = *in.pa;
  mr::EntryList e;
  e.count = std::max(count, 0);
  if (e.count == 0) return e;
  e.pan = &pa.body_pan(first), e.pressure = in.pressure, e.area = &pa.body_area(first);
  e.normal = &pa.body_nvec(1, first), e.normal_stride = pa.body_nvec.extent(1);
  e.mode_lo = Q.lbound(2), e.mode_stride = Q.extent(1);
  e.modes = &Q(1, e.mode_lo);
  return e;
}

}  // namespace

bool mode_sum_runs::eight_wide() {
  return __builtin_cpu_supports("avx2");
}

bool slamming_computed(const std::string& FILE_SLAM) {
  const std::string_view s = rt::trim_right(FILE_SLAM);
  return s != "0" && s != "DumpNoCalc";
}

void panel_mode_sums(const PanelModeSumInputs& in, PanelModeSums& out) {
  const PANEL_ARRAYS& pa = *in.pa;
  const int32_t ndof = in.ndof;
  const bool slam = slamming_computed(in.FILE_SLAM);
  out.C.fill(0.0f);
  if (slam) out.B.fill(0.0f);
  if (in.GEOPRESS) out.G.fill(0.0f);

  // The sign bit a mirror entry gives each mode: antisymmetric modes turned.
  std::vector<uint32_t> turn_sign(static_cast<size_t>(std::max(ndof, 0)));
  for (int32_t k = 1; k <= ndof; ++k)
    turn_sign[static_cast<size_t>(k - 1)] = pa.mode_sym(k) ? 0u : 0x80000000u;
  // The hull: every wet entry (DRY_PRESS 3 and 5 waive the test), the mirror
  // half taking its twin's mode quantity.
  mr::EntryList hull = entry_list(in, 1, in.nbody, *in.hull_modes);
  hull.always_to = in.DRY_PRESS == 3 || in.DRY_PRESS == 5 ? hull.count : 0;
  hull.slot = hull.count > 0 ? &pa.body_slot(1) : nullptr;
  hull.mirrored = in.isym == 1, hull.half = in.nbody / 2;
  hull.turn_sign = turn_sign.data();
  sum_outer(ndof, hull, out.C.data());
  if (slam) {
    // The slamming list: the wet entries, DRY_PRESS 5 all of them, 3 all of
    // the hull's.
    mr::EntryList e = entry_list(in, 1, in.list_length, *in.slam_modes);
    e.always_to = in.DRY_PRESS == 5   ? e.count
                  : in.DRY_PRESS == 3 ? std::clamp(in.nbody, 0, e.count)
                                      : 0;
    sum_outer(ndof, e, out.B.data());
  }
  if (in.GEOPRESS) {
    // The dry panels after the hull entries: the wet ones, DRY_PRESS 5 all.
    mr::EntryList e = entry_list(in, in.nbody + 1, in.npan_dry, *in.dry_modes);
    e.always_to = in.DRY_PRESS == 5 ? e.count : 0;
    sum_outer(ndof, e, out.G.data());
  }
  out.M = out.C;
  if (slam)
    for (size_t e = 0; e < out.M.size(); ++e) out.M.data()[e] += out.B.data()[e];
}

}  // namespace tavik::geometry

namespace tavik::geometry {
namespace {

namespace pc = pressure_component;

// The pressure of a component from its velocity v and its potential-rate term
// t (the rate in the frame moving with the body): linearised about the base
// flow Vb, quadratic, or the rate term alone.
float bernoulli_pressure(int32_t IBERNOULLI, const float v[3], float t, const float Vb[3]) {
  if (IBERNOULLI == 1) return -t - 0.5f * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (IBERNOULLI == 2) return -t;
  return -t - (Vb[0] * v[0] + Vb[1] * v[1] + Vb[2] * v[2]);
}

struct Record {
  float* r;  // five reals
  void set(const float v[3], float t, float p) const {
    r[0] = v[0], r[1] = v[1], r[2] = v[2], r[3] = t, r[4] = p;
  }
};

// The arrays of a call read as plain arrays: the records of point i and
// component c at rec(i, c) (five reals), and the call's motion as a point
// and as a mirror point takes it (the antisymmetric modes' signs turned).
struct CallArrays {
  float* C;
  int64_t point, component;  // strides of C between points and components
  // Mode accelerations, velocities and displacements: [0] a point's, [1] a
  // mirror point's.
  const float* acc[2];
  const float* vel[2];
  const float* disp[2];
  // The local-flow columns (position g's at column(g), mode k at k - 1, the
  // velocities three a mode) and the flow velocities by position.
  struct Columns {
    const float* first = nullptr;  // mode 1 of position 1
    int64_t stride = 0;            // between positions
    const float* column(int32_t g) const { return first + (g - 1) * stride; }
  };
  Columns pot1 = {}, pot2 = {}, pla = {}, plb = {}, plc = {}, w1 = {}, w2 = {};
  const float *base_x = nullptr, *base_y = nullptr, *base_z = nullptr, *steady_x = nullptr,
              *steady_y = nullptr;
  float* rec(int32_t i, int32_t c) const { return C + point * (i - 1) + component * (c - 1); }
};

// Local flow (components 1 to 3) of the hull point i at position g; a mirror
// point takes its twin's values turned by the mirror (y -> -y, antisymmetric
// modes negated).
void local_flow_records(const PanelPressureInputs& in, const CallArrays& ca, int32_t g, bool mirror,
                        const float W[3], const float Vb[3], int32_t i) {
  const int32_t ndof = in.ndof;
  float t1 = 0, t2 = 0, p1 = 0, p2 = 0, p3 = 0, v2[3] = {0, 0, 0}, v3[3] = {0, 0, 0};
  // The columns of position g: mode k at k - 1 (velocities 3 per mode).
  const float *pot1 = ca.pot1.column(g), *pot2 = ca.pot2.column(g);
  const float *pla = ca.pla.column(g), *plb = ca.plb.column(g), *plc = ca.plc.column(g);
  const float *w1 = ca.w1.column(g), *w2 = ca.w2.column(g);
  const float *acc = ca.acc[mirror], *vel = ca.vel[mirror], *disp = ca.disp[mirror];
  for (int32_t k = 0; k < ndof; ++k) {
    const float a = acc[k], u = vel[k], x = disp[k];
    const size_t j = static_cast<size_t>(k);
    t1 += pot1[j] * a;
    t2 += pot2[j] * u;
    p1 += pla[j] * a;
    p2 += plb[j] * u;
    p3 += plc[j] * x;
    for (size_t d = 0; d < 3; ++d) {
      v2[d] += w1[3 * j + d] * u;
      v3[d] += w2[3 * j + d] * x;
    }
  }
  if (mirror) v2[1] = -v2[1], v3[1] = -v3[1];
  // The rate terms in the moving frame: the potential rate less the
  // convection by the frame's steady velocity.
  const float frame_x = W[0] + Vb[0], frame_y = W[1] + Vb[1];
  t2 -= frame_x * v2[0] + frame_y * v2[1];
  const float t3 = -(frame_x * v3[0] + frame_y * v3[1]);
  const float zero[3] = {0, 0, 0};
  if (in.IBERNOULLI == 1 || in.IBERNOULLI == 2) {
    p1 = bernoulli_pressure(in.IBERNOULLI, zero, t1, Vb);
    p2 = bernoulli_pressure(in.IBERNOULLI, v2, t2, Vb);
    p3 = bernoulli_pressure(in.IBERNOULLI, v3, t3, Vb);
  }
  Record{ca.rec(i, pc::local_acc)}.set(zero, t1, p1);
  Record{ca.rec(i, pc::local_vel)}.set(v2, t2, p2);
  Record{ca.rec(i, pc::local_disp)}.set(v3, t3, p3);
}

// The total-pressure entry of panel k. A point of a dry geometry that has
// no panel of the hull (panel number below 1) carries its components but no
// panel total: null. A panel number beyond the store is a fault of the
// caller and stops as an array subscript out of bounds.
float* panel_total(const PanelPressureOutputs& out, int32_t k) {
  if (k < 1) return nullptr;
  const size_t n = out.panel_total_pressure.size();
  if (static_cast<size_t>(k) > n)
    rt::detail::bounds_failure(0, k, rt::Bounds{1, static_cast<int64_t>(n)});
  return &out.panel_total_pressure[static_cast<size_t>(k - 1)];
}

void clear_point(rt::FArray<float, 3>& C, int32_t i) {
  for (int32_t c = 1; c <= pc::count; ++c)
    for (int e = 1; e <= 5; ++e) C(e, i, c) = 0.0f;
}

// The wet/dry rules of one point: reset (the point carries no pressure) or
// correction (the point keeps its disturbance pressure without the
// hydrostatic and incident-wave parts).
void wet_dry_rule(const PanelPressureInputs& in, const PanelPressureOutputs& out, int32_t j) {
  rt::FArray<float, 3>& C = *out.components;
  const int32_t k = in.pa->body_pan(j);
  float* const total = panel_total(out, k);
  if (total == nullptr) return;
  float& Q = *total;
  const bool marked = in.wet_marker[static_cast<size_t>(j - 1)] == 1;
  const bool low = Q < wet_pressure;
  auto reset = [&] {
    out.hydrostatic[static_cast<size_t>(j - 1)] = out.froude_krylov[static_cast<size_t>(j - 1)] =
        0.0f;
    clear_point(C, j);
    for (int d = 1; d <= 3; ++d) (*out.panel_fluid_velocity)(d, k) = 0.0f;
    Q = 0.0f;
  };
  auto correct = [&] {
    Q -=
        out.hydrostatic[static_cast<size_t>(j - 1)] + out.froude_krylov[static_cast<size_t>(j - 1)];
    for (int e = 1; e <= 5; ++e) C(e, j, pc::incident) = 0.0f;
  };
  const bool dry_geometry = j > in.nwet;
  switch (in.DRY_PRESS) {
    case 0:
      if (low || marked) reset();
      return;
    case 2:
      if (low) reset();
      return;
    case 1:
    case 3:
    case 4:
      if (dry_geometry) {
        if (low || marked) reset();
        return;
      }
      if (in.DRY_PRESS != 3 && low) return reset();
      if (!marked) return;
      if (in.DRY_PRESS == 3) return correct();
      correct();
      if (Q < wet_pressure) reset();
      return;
    default:
      if (marked) dry_geometry ? reset() : correct();
      return;
  }
}

rt::IoStatus write_pressure_detail(const PanelPressureInputs& in, const PanelPressureOutputs& out) {
  const PressureDetail& d = *in.detail;
  const rt::FArray<float, 3>& C = *out.components;
  const float t = d.time / std::sqrt(d.GRAV), f = d.scale * d.GRAV;
  std::array<float, 22> v{};
  for (size_t p = 0; p < d.panel.size(); ++p)
    for (int32_t j = 1; j <= in.npan; ++j) {
      const int32_t k = in.pa->body_pan(j);
      if (k < 1 || k != d.panel[p]) continue;
      v[0] = d.x[p], v[1] = d.y[p], v[2] = d.z[p];
      for (int32_t c = 1; c <= 14; ++c) v[static_cast<size_t>(2 + c)] = C(5, j, c) * f;
      v[17] = out.hydrostatic[static_cast<size_t>(j - 1)] * f;
      v[18] = *panel_total(out, k) * f;
      v[19] = in.wet_marker.size() >= static_cast<size_t>(j)
                  ? static_cast<float>(in.wet_marker[static_cast<size_t>(j - 1)])
                  : 0.0f;
      v[20] = static_cast<float>(j), v[21] = static_cast<float>(k);
      rt::IoStatus st = rt::write_fmt(d.unit, "(F14.6,1P,100E14.6)", t, std::span<const float>(v));
      if (!st.ok()) return st;
    }
  return {};
}

// Components 1 to 14 of the body point i, its hydrostatic and Froude-Krylov
// pressures, and its total pressure and fluid velocity in sums[0..3] (the
// panel's entries are placed after the loop over the points).
void point_pressures(const PanelPressureInputs& in, const PanelPressureOutputs& out,
                     const CallArrays& ca, int32_t i, float sums[4]) {
  const PANEL_ARRAYS& pa = *in.pa;
  const int32_t half = in.nwet / 2;
  const bool hull = i <= in.nwet;
  const bool mirror = in.isym == 1 && hull && i > half;
  const int32_t g = pa.body_slot(mirror ? i - half : i);
  const float ys = mirror ? -1.0f : 1.0f;
  float Vb[3] = {0, 0, 0}, W[3] = {0, 0, 0};
  if (hull) {
    const int64_t e = g - 1;
    Vb[0] = ca.base_x[e], Vb[1] = ys * ca.base_y[e], Vb[2] = ca.base_z[e];
    W[0] = ca.steady_x[e] - Vb[0], W[1] = ys * ca.steady_y[e] - Vb[1], W[2] = -Vb[2];
    local_flow_records(in, ca, g, mirror, W, Vb, i);
  } else {
    for (int32_t c : {pc::local_acc, pc::local_vel, pc::local_disp}) {
      float* const r = ca.rec(i, c);
      for (int e = 0; e < 5; ++e) r[e] = 0.0f;
    }
  }
  for (int32_t c : {pc::memory_sym, pc::memory_asym, pc::incident}) {
    float* const r = ca.rec(i, c);
    const float v[3] = {r[0], r[1], r[2]};
    r[4] = bernoulli_pressure(in.IBERNOULLI, v, r[3], Vb);
  }
  const float steady_x = W[0] + Vb[0], steady_y = W[1] + Vb[1];
  const float p7 = in.IBERNOULLI == 2 ? 0.0f
                                      : steady_x * Vb[0] + steady_y * Vb[1] -
                                            0.5f * (Vb[0] * Vb[0] + Vb[1] * Vb[1] + Vb[2] * Vb[2]);
  Record{ca.rec(i, pc::base_flow)}.set(Vb, 0.0f, p7);
  const size_t dry = static_cast<size_t>(i - in.nwet);
  if (!hull && dry <= in.dry_point_marks.size() && in.dry_point_marks[dry - 1] == 0.0f) {
    ca.rec(i, pc::point_motion)[4] = 0.0f;  // the wetted part's own flow, kept
  } else {
    float u[3] = {0, 0, 0};
    if (in.IBERNOULLI == 1 && in.point_velocity.size() >= 3 * static_cast<size_t>(i))
      for (size_t d = 0; d < 3; ++d) u[d] = -in.point_velocity[3 * static_cast<size_t>(i - 1) + d];
    Record{ca.rec(i, pc::point_motion)}.set(u, 0.0f, 0.0f);
  }
  if (in.slamming) {
    // The slamming pressure is its explicit part plus its part per mode
    // acceleration: the record holds the two apart.
    float t9 = 0.0f;
    for (int32_t k = 1; k <= in.ndof; ++k) t9 += (*in.slam_modal)(k, i) * in.acc[k - 1];
    const float zero[3] = {0, 0, 0};
    Record{ca.rec(i, pc::slamming)}.set(zero, t9, in.slam_pressure[static_cast<size_t>(i - 1)]);
  }
  // Sums: the rate terms, the velocity terms and the fluid velocity.
  float rate = 0.0f, velocity_term = 0.0f, V[3] = {0, 0, 0}, squares = 0.0f;
  for (int32_t c = 1; c <= 8; ++c) {
    const float* const r = ca.rec(i, c);
    const float v[3] = {r[0], r[1], r[2]};
    for (int d = 0; d < 3; ++d) V[d] += v[d];
    squares += v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (c > pc::base_flow) continue;
    rate -= r[3];
    velocity_term += r[4] + r[3];
  }
  const float zero[3] = {0, 0, 0};
  float q = 0.0f;
  if (in.IBERNOULLI == 1) {
    q = -0.5f * (V[0] * V[0] + V[1] * V[1] + V[2] * V[2] - squares);
    Record{ca.rec(i, pc::cross_term)}.set(zero, 0.0f, q);
  }
  Record{ca.rec(i, pc::rate_sum)}.set(zero, 0.0f, rate);
  Record{ca.rec(i, pc::velocity_sum)}.set(zero, 0.0f, velocity_term);
  const float hs = -in.point_z[static_cast<size_t>(i - 1)];
  const float fk = ca.rec(i, pc::incident)[4];
  out.hydrostatic[static_cast<size_t>(i - 1)] = hs;
  out.froude_krylov[static_cast<size_t>(i - 1)] = fk;
  float total = hs + rate + velocity_term + q;
  // The whole slamming pressure: the added-mass reaction of the slamming
  // matrix (on the mass side) takes its acceleration part back out.
  if (in.slamming) {
    const float* const r = ca.rec(i, pc::slamming);
    total += r[4] + r[3];
  }
  sums[0] = total, sums[1] = V[0], sums[2] = V[1], sums[3] = V[2];
}

// The arrays of a call as plain arrays, the motion m as PanelPressureSteps
// keeps it.
CallArrays call_arrays(const PanelPressureInputs& in, const PanelPressureOutputs& out,
                       const float* m) {
  rt::FArray<float, 3>& C = *out.components;
  const size_t nd = static_cast<size_t>(std::max(in.ndof, 0));
  CallArrays ca{C.size() > 0 ? C.data() : nullptr,
                C.extent(1),
                C.extent(1) * C.extent(2),
                {m, m + 3 * nd},
                {m + nd, m + 4 * nd},
                {m + 2 * nd, m + 5 * nd}};
  if (in.nwet >= 1) {
    const auto columns = [](const rt::FArray<float, 2>& a) {
      return CallArrays::Columns{&a(1, 1), a.extent(1)};
    };
    const auto columns3 = [](const rt::FArray<float, 3>& a) {
      return CallArrays::Columns{&a(1, 1, 1), a.extent(1) * a.extent(2)};
    };
    ca.pot1 = columns(*in.potloc1), ca.pot2 = columns(*in.potloc2);
    ca.pla = columns(*in.PLA), ca.plb = columns(*in.PLB), ca.plc = columns(*in.PLC);
    ca.w1 = columns3(*in.v1loc), ca.w2 = columns3(*in.v2loc);
    ca.base_x = in.base_vel_x->data(), ca.base_y = in.base_vel_y->data(),
    ca.base_z = in.base_vel_z->data();
    ca.steady_x = in.steady_vel_x->data(), ca.steady_y = in.steady_vel_y->data();
  }
  return ca;
}

}  // namespace

PanelPressureSteps::PanelPressureSteps(const PanelPressureInputs& in,
                                       const PanelPressureOutputs& out)
    : in_(in), out_(out) {
  const PANEL_ARRAYS& pa = *in.pa;
  const int32_t npan = std::max(in.npan, 0);
  thread_local std::vector<float> sums;
  sums.resize(4 * static_cast<size_t>(npan));
  sums_ = sums.data();
  // The call's motion as the points and the mirror points take it.
  thread_local std::vector<float> motion;
  const size_t nd = static_cast<size_t>(std::max(in.ndof, 0));
  motion.resize(6 * nd);
  for (size_t k = 0; k < nd; ++k) {
    const float s_mirror = in.isym == 1 && !pa.mode_sym(static_cast<int32_t>(k + 1)) ? -1.0f : 1.0f;
    motion[k] = in.acc[k], motion[nd + k] = in.vel[k], motion[2 * nd + k] = in.disp[k];
    motion[3 * nd + k] = s_mirror * in.acc[k], motion[4 * nd + k] = s_mirror * in.vel[k];
    motion[5 * nd + k] = s_mirror * in.disp[k];
  }
  motion_ = motion.data();
}

void PanelPressureSteps::clear_panels(int32_t share, int32_t shares) const {
  const auto slice = [&](float* a, size_t n) {
    const size_t s = static_cast<size_t>(share), t = static_cast<size_t>(std::max(shares, 1));
    std::fill(a + n * s / t, a + n * (s + 1) / t, 0.0f);
  };
  slice(out_.panel_total_pressure.data(), out_.panel_total_pressure.size());
  slice(out_.panel_fluid_velocity->data(), out_.panel_fluid_velocity->size());
}

void PanelPressureSteps::points(int32_t first, int32_t last) const {
  const CallArrays ca = call_arrays(in_, out_, motion_);
  for (int32_t i = first; i <= last; ++i)
    point_pressures(in_, out_, ca, i, sums_ + 4 * static_cast<size_t>(i - 1));
}

void PanelPressureSteps::store_panels() const {
  store_panels(0, 1);
}

void PanelPressureSteps::store_panels(int32_t share, int32_t shares) const {
  const PANEL_ARRAYS& pa = *in_.pa;
  // The share's panels: every point is looked at in order, so that a panel
  // of two points keeps the later one's whatever the shares.
  const int64_t n = static_cast<int64_t>(out_.panel_total_pressure.size()), t = std::max(shares, 1);
  const int64_t first = n * share / t + 1, last = n * (share + 1) / t;
  for (int32_t i = 1; i <= in_.npan; ++i) {
    const int32_t k = pa.body_pan(i);
    // (A panel number out of range reaches panel_total in the first or the
    // last share, which reports it.)
    if (shares > 1 && ((share > 0 && k < first) || (share + 1 < shares && k > last))) continue;
    if (float* const stored = panel_total(out_, k)) {
      const float* const p = sums_ + 4 * static_cast<size_t>(i - 1);
      *stored = p[0];
      for (int d = 1; d <= 3; ++d) (*out_.panel_fluid_velocity)(d, k) = p[d];
    }
  }
}

rt::IoStatus PanelPressureSteps::finish() const {
  const PanelPressureInputs& in = in_;
  const PanelPressureOutputs& out = out_;
  const PANEL_ARRAYS& pa = *in.pa;
  rt::IoStatus written = in.detail != nullptr ? write_pressure_detail(in, out) : rt::IoStatus{};
  if (in.wet_dry_rules && !in.slamming)
    for (int32_t j = 1; j <= in.npan; ++j) wet_dry_rule(in, out, j);
  for (int32_t j = in.nwet + 1; j <= in.npan && static_cast<size_t>(j) <= in.greenwater.size(); ++j)
    if (float* const stored = panel_total(out, pa.body_pan(j)))
      *stored += in.greenwater[static_cast<size_t>(j - 1)];
  return written;
}

rt::IoStatus panel_mode_sums_pressures(const PanelPressureInputs& in,
                                       const PanelPressureOutputs& out) {
  const PanelPressureSteps steps(in, out);
  steps.clear_panels(0, 1);
  // Each point by itself: the points share the threads where they pay for
  // waking them.
  const int32_t npan = std::max(in.npan, 0);
  const int32_t team = in.threads > 1 && platform::loop_team(npan, PanelPressureSteps::point_ns) > 1
                           ? in.threads
                           : 1;
  constexpr int32_t chunk = 64;
  const int32_t chunks = (npan + chunk - 1) / chunk;
#pragma omp parallel for num_threads(team) schedule(static)
  for (int32_t c = 0; c < chunks; ++c) steps.points(1 + c * chunk, std::min(npan, (c + 1) * chunk));
  steps.store_panels();
  return steps.finish();
}

}  // namespace tavik::geometry

#include "solve/body/waterline.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/body/mode_shapes.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {
namespace {

using geometry::PANEL_ARRAYS;

constexpr float up_level = -1e-5f;  // a node above this z is in the waterline

template <class... A>
[[noreturn]] void stop_with(int32_t unit, const char* routine, const A&... lines) {
  (void)rt::write_list(unit, std::string("ERROR: Error detected in ") + routine);
  ((void)rt::write_list(unit, lines), ...);
  support::error_stop();
}

struct Point {
  float x, y, z;
};

Point node_point(const PANEL_ARRAYS& pa, int32_t n) {
  return {pa.sheet_nodes(1, n), pa.sheet_nodes(2, n), pa.sheet_nodes(3, n)};
}

bool is_up(const PANEL_ARRAYS& pa, int32_t n) {
  return pa.sheet_nodes(3, n) > up_level;
}

int32_t corner(const PANEL_ARRAYS& pa, int32_t panel, int q) {
  return pa.pan_nodes(4 * int64_t{panel - 1} + q);
}

int up_nodes(const PANEL_ARRAYS& pa, int32_t panel) {
  int n = 0;
  for (int q = 1; q <= 4; ++q) n += is_up(pa, corner(pa, panel, q));
  return n;
}

// Segment point, length and edge count of the panel's edges in the waterline.
struct EdgeSum {
  float sx = 0, sy = 0, sz = 0, length = 0;
  int count = 0;
};

EdgeSum waterline_edges(const PANEL_ARRAYS& pa, int32_t panel) {
  EdgeSum e;
  for (int q = 1; q <= 4; ++q) {
    const int32_t a = corner(pa, panel, q), b = corner(pa, panel, q % 4 + 1);
    if (!is_up(pa, a) || !is_up(pa, b)) continue;
    const Point A = node_point(pa, a), B = node_point(pa, b);
    e.sx += 0.5f * (A.x + B.x);
    e.sy += 0.5f * (A.y + B.y);
    e.sz += 0.5f * (A.z + B.z);
    const float dx = A.x - B.x, dy = A.y - B.y, dz = A.z - B.z;
    e.length += std::sqrt(dx * dx + dy * dy + dz * dz);
    ++e.count;
  }
  return e;
}

void nearest_body_panel(const WaterlineModel& m, waterline_segment& s) {
  float best = std::numeric_limits<float>::max();
  for (int32_t P = 1; P <= m.nbody; ++P) {
    const int32_t g = m.pa.body_slot(P);
    const float dx = s.mid[0] - m.pa.xct(1, g), dy = s.mid[1] - m.pa.xct(2, g),
                dz = s.mid[2] - m.pa.xct(3, g);
    const float d = dx * dx + dy * dy + dz * dz;
    if (P == 1 || d < best) {
      best = d;
      s.near_geo_index = g;
      s.near_panel = m.pa.body_pan(P);
      s.near_body_pos = P;
    }
  }
}

// The nearest qualifying free-surface boundary node on either side of the
// segment (within about 70 degrees of the plane normal to the panel), and
// inverse-distance weights. A side without such a node gets node 0 and
// weight 0; the other side then takes the whole weight.
void free_surface_nodes(int32_t nsheet, const WaterlineModel& m, waterline_segment& s) {
  const PANEL_ARRAYS& pa = m.pa;
  int64_t total = 0;
  for (int32_t k = 1; k <= nsheet; ++k) total += int64_t{pa.NP1(k) - 1} * (pa.NP2(k) - 1);
  const int64_t mirror = m.isym == 1 && s.mid[1] < 0.0f ? total : 0;
  constexpr float none = std::numeric_limits<float>::max();
  float dA = none, dB = none;
  int64_t offset = 0;
  for (int32_t k = 1; k <= nsheet; ++k) {
    const int32_t n1 = pa.NP1(k), n2 = pa.NP2(k);
    if (pa.KP(k) == 3)
      for (int32_t i = 0; i <= n2 - 2; ++i)
        for (int32_t j = 0; j <= n1 - 2; ++j) {
          if (!(j == 0 || j == n1 - 2 || i == 0 || i == n2 - 2)) continue;
          const int32_t node =
              static_cast<int32_t>(offset + mirror + int64_t{i} * (n1 - 1) + j + 1);
          const Point p = node_point(pa, node);
          const float rx = p.x - s.mid[0], ry = p.y - s.mid[1], rz = p.z - s.mid[2];
          const float d = std::sqrt(rx * rx + ry * ry + rz * rz);
          if (!(d > 1e-10f)) continue;
          if (std::fabs(rx * s.normal[0] + ry * s.normal[1] + rz * s.normal[2]) / d >= 0.342f)
            continue;
          const float side = s.normal[0] * ry - s.normal[1] * rx;
          if (side < 0.0f && d < dA) {
            dA = d;
            s.fs_node_a = node;
          } else if (side > 0.0f && d < dB) {
            dB = d;
            s.fs_node_b = node;
          }
        }
    offset += int64_t{n1 - 1} * (n2 - 1);
  }
  const bool a = s.fs_node_a != 0, b = s.fs_node_b != 0;
  if (a && b) {
    s.weight_a = dB / (dA + dB);
    s.weight_b = dA / (dA + dB);
  } else {
    s.weight_a = a ? 1.0f : 0.0f;
    s.weight_b = b ? 1.0f : 0.0f;
  }
}

// Force factor 1/2 eta^2 l / sqrt(1 - nz^2); a horizontal panel (|nz| = 1)
// is outside the model and adds nothing.
float segment_force(const waterline_segment& s) {
  const float nz = s.normal[2];
  const float c = 1.0f - nz * nz;
  if (!(c > 0.0f)) return 0.0f;
  return 0.5f * s.rel_total * s.rel_total * s.length * (1.0f / std::sqrt(c));
}

// Component 3 of the node vectors (3, nodes) at a node, 0 for node 0 (none)
// or no vectors; the array's layout is taken once for a loop over the
// segments.
struct NodeHeights {
  const float* z = nullptr;  // component 3 of the first node
  int64_t stride = 0, lo = 1, hi = 0;
  explicit NodeHeights(const rt::FArray<float, 2>* v) {
    if (v == nullptr || v->extent(2) < 1) return;
    lo = v->lbound(2), hi = v->ubound(2), stride = v->extent(1);
    z = &(*v)(3, lo);
  }
  float operator()(int32_t node) const {
    if (node <= 0 || z == nullptr) return 0.0f;
#ifdef TAVIK_CHECK_BOUNDS
    if (node < lo || node > hi) rt::detail::bounds_failure(1, node, rt::Bounds{lo, hi});
#endif
    return z[(node - lo) * stride];
  }
};

// The waterline file is little-endian: the items go out in memory order.
static_assert(std::endian::native == std::endian::little);

template <class T>
void put(std::vector<std::byte>& out, T v) {
  static_assert(sizeof(T) == 4);
  const size_t at = out.size();
  out.resize(at + 4);
  std::memcpy(out.data() + at, &v, 4);
}

}  // namespace

void MAKE_WATERLINE_Z0(WaterlineModule& module, int32_t message_unit, int32_t nsheet,
                       const WaterlineModel& m) {
  waterline_data& wl = module.wline;
  int32_t nseg = 0;
  for (int32_t h = 1; h <= m.nbody; ++h) nseg += up_nodes(m.pa, m.pa.body_pan(h)) >= 2;
  wl.nseg = nseg;
  wl.seg.allocate(nseg);
  int32_t n = 0;
  for (int32_t h = 1; h <= m.nbody; ++h) {
    const EdgeSum e = waterline_edges(m.pa, m.pa.body_pan(h));
    if (e.count == 0) continue;
    if (++n > nseg) continue;  // counted below; nothing is stored beyond the segments
    waterline_segment& s = wl.seg(n);
    s = waterline_segment{};
    s.mid[0] = e.sx / e.count, s.mid[1] = e.sy / e.count, s.mid[2] = e.sz / e.count;
    s.length = e.length;
    const int32_t g = m.pa.body_slot(h);
    for (int d = 0; d < 3; ++d) s.normal[d] = m.pa.mode_normal(d + 1, g);
    nearest_body_panel(m, s);
    free_surface_nodes(nsheet, m, s);
  }
  if (n != nseg)
    stop_with(message_unit, "MAKE_WATERLINE_Z0",
              "Inconsistency check:", "Number of segments n          = " + std::to_string(n),
              "Number of segments wline%nseg = " + std::to_string(nseg));
}

void GET_WATERLINE_CALM_WATER(WaterlineModule& module, int32_t message_unit,
                              const std::string& file_name, float scale1, float scale2,
                              float length_scale) {
  const char* routine = "GET_WATERLINE_CALM_WATER";
  const std::string name(rt::trim_right(file_name));
  const int32_t unit = input::get_free_unit();
  if (const rt::IoStatus st = input::open_existing_for_reading(unit, name); !st.ok())
    stop_with(message_unit, routine, "Not able to open input file: " + name, st.message);
  auto read_failed = [&](const std::string& what) {
    (void)rt::close_unit(unit);
    stop_with(message_unit, routine, "Not able to read " + what + " of file: " + name);
  };
  waterline_data& wl = module.wline0;
  int32_t nseg = 0;
  if (!rt::read_list(unit, nseg).ok() || nseg < 0) read_failed("the number of segments");
  wl.seg.allocate(nseg);
  wl.nseg = nseg;
  for (int32_t i = 1; i <= nseg; ++i) {
    waterline_segment& s = wl.seg(i);
    float v[5];
    if (!rt::read_list(unit, std::span<float>(v, 5)).ok())
      read_failed("segment " + std::to_string(i));
    for (float x : v)
      if (!std::isfinite(x)) read_failed("a finite number in segment " + std::to_string(i));
    s.mid[0] = v[0] / length_scale, s.mid[1] = v[1] / length_scale, s.mid[2] = v[2] / length_scale;
    s.eta_total = v[3] / length_scale;
    s.pressure_lin = v[4] / (scale1 * scale2 * length_scale);
  }
  (void)rt::close_unit(unit);
}

void update_waterline_elevation(WaterlineModule& module, const ModeShapes& shapes,
                                const WaterlineStep& st) {
  waterline_data& wl = module.wline;
  const geometry::BodyMotion& b = st.motion;
  // The motion terms of the step, read once: the segments' stores cannot
  // change them.
  const bool linear = st.ILIN == 0;
  const float heave = b.mode(3);
  const float cx = linear ? -b.mode(5) : b.rot(3, 1), cy = linear ? b.mode(4) : b.rot(3, 2);
  const int32_t nmodes = b.nmodes, nseg = wl.nseg;
  if (nseg < 1) return;
  waterline_segment* const seg = &wl.seg(1);
  (void)wl.seg(nseg);  // the last segment exists
  const NodeHeights incident_z(st.incident), disturbance_z(st.disturbance);
  // The rigid modes alone need no shape call: their loop keeps the motion
  // terms in registers.
  auto segments = [&](auto flexible) {
    for (int32_t k = 1; k <= nseg; ++k) {
      waterline_segment& s = seg[k - 1];
      const int32_t na = s.fs_node_a, nb = s.fs_node_b;
      const float wa = s.weight_a, wb = s.weight_b;
      const float incident = wa * incident_z(na) + wb * incident_z(nb);
      const float total = wa * disturbance_z(na) + wb * disturbance_z(nb) + incident;
      const float x = s.mid[0], y = s.mid[1];
      float v = linear ? heave + cy * y + cx * x : heave + cx * x + cy * y;
      if constexpr (decltype(flexible)::value)
        for (int32_t j = 7; j <= nmodes; ++j) {
          float shape[3];
          SHAPE_AT_POINT(shapes, shape, j, x, y, 0.0f);
          v += b.mode(j) * shape[2];
        }
      s.eta_incident = incident;
      s.eta_total = total;
      s.rel_total = total - v;
      s.rel_incident = incident - v;
      s.body_dz = v;
      s.pressure_lin = linear ? s.rel_incident + st.total_pressure[s.near_panel - 1] -
                                    st.further_pressure[s.near_body_pos - 1] -
                                    st.hydrostatic_pressure[s.near_body_pos - 1]
                              : 0.0f;
    }
  };
  if (nmodes > 6)
    segments(std::true_type{});
  else
    segments(std::false_type{});
}

void waterline_mode_forces(const WaterlineModule& module, const ModeShapes& shapes, int32_t nmodes,
                           float* result, int64_t stride) {
  for (int32_t j = 1; j <= nmodes; ++j) result[(j - 1) * stride] = 0.0f;
  const waterline_data& wl = module.wline;
  for (int32_t k = 1; k <= wl.nseg; ++k) {
    const waterline_segment& s = wl.seg(k);
    const float f = segment_force(s);
    for (int32_t j = 1; j <= nmodes; ++j) {
      float shape[3];
      SHAPE_AT_POINT(shapes, shape, j, s.mid[0], s.mid[1], s.mid[2]);
      result[(j - 1) * stride] +=
          f * (s.normal[0] * shape[0] + s.normal[1] * shape[1] + s.normal[2] * shape[2]);
    }
  }
}

void waterline_force_in_cut(const WaterlineModule& module, const float c[3], float zx,
                            const float box[6], const LoadBoxPlacement& placement, float out[6]) {
  for (int i = 0; i < 6; ++i) out[i] = 0.0f;
  const waterline_data& wl = module.wline;
  for (int32_t k = 1; k <= wl.nseg; ++k) {
    const waterline_segment& s = wl.seg(k);
    const float x = s.mid[0], y = s.mid[1], z = s.mid[2];
    if (!IN_LOAD_BOX(x, y, z, box, placement)) continue;
    const float f = segment_force(s);
    const float Fx = f * s.normal[0], Fy = f * s.normal[1], Fz = f * s.normal[2];
    out[0] -= Fx;
    out[1] -= Fy;
    out[2] -= Fz;
    out[3] -= (y - c[1]) * Fz - (z - zx) * Fy;
    out[4] -= (z - c[2]) * Fx - (x - c[0]) * Fz;
    out[5] -= (x - c[0]) * Fy - (y - c[1]) * Fx;
  }
}

void write_waterline_step(WaterlineModule& module, int32_t unit, int32_t ILIN, float time,
                          float DENSITY, float GRAV, float ALENGTH) {
  const waterline_data& wl = module.wline;
  std::vector<std::byte>& out = module.step_bytes;
  out.clear();
  const std::string name = rt::inquire_unit(unit).name;
  // The run's first record carries the header. The size of the named file
  // cannot tell: a held output grows beside it until the run commits it.
  const bool first = module.header_unit != unit;
  module.header_unit = unit;
  const float L = ALENGTH;
  if (first) {
    put(out, 3.1415925f);
    put(out, int32_t{1});
    put(out, ILIN);
    put(out, wl.nseg);
    for (int32_t k = 1; k <= wl.nseg; ++k) {
      const waterline_segment& s = wl.seg(k);
      put(out, s.mid[0] * L), put(out, s.mid[1] * L), put(out, s.mid[2] * L);
      put(out, s.length * L);
      put(out, s.normal[0]), put(out, s.normal[1]), put(out, s.normal[2]);
    }
  }
  put(out, time * std::sqrt(L / GRAV));
  const float p = DENSITY * GRAV * L;
  for (int32_t k = 1; k <= wl.nseg; ++k) {
    const waterline_segment& s = wl.seg(k);
    put(out, s.body_dz * L), put(out, s.eta_incident * L), put(out, s.rel_incident * L);
    put(out, s.eta_total * L), put(out, s.rel_total * L), put(out, s.pressure_lin * p);
  }
  if (!rt::write_stream_bytes(unit, out).ok())
    stop_with(6, "write_waterline_step", "Not able to write into file: " + name);
}

void write_waterline_geometry(const WaterlineModule& module, const PANEL_ARRAYS& pa,
                              float ALENGTH) {
  const waterline_data& wl = module.wline;
  const int32_t unit = input::get_free_unit();
  rt::OpenSpec open_spec;
  open_spec.file = "waterline_geometry.dat";
  open_spec.status = rt::FileStatus::Replace;
  bool ok = rt::open_unit(unit, open_spec).ok();
  const float L = ALENGTH;
  for (int32_t k = 1; ok && k <= wl.nseg; ++k)
    ok = rt::write_list(unit, wl.seg(k).mid[0] * L, wl.seg(k).mid[1] * L).ok();
  ok = ok && rt::write_list(unit, "\\\\").ok();
  auto node = [&](int32_t n, int d) { return n > 0 ? pa.sheet_nodes(d, n) * L : 0.0f; };
  for (int32_t k = 1; ok && k <= wl.nseg; ++k) {
    const waterline_segment& s = wl.seg(k);
    const float x = pa.xct(1, s.near_geo_index), xa = node(s.fs_node_a, 1),
                xb = node(s.fs_node_b, 1);
    const bool between = std::min(xa, xb) < x * L && x * L < std::max(xa, xb);
    ok = rt::write_list(unit, "------------------------------").ok() &&
         (between ? rt::write_list(unit, k, x * L, pa.xct(2, s.near_geo_index) * L,
                                   pa.xct(3, s.near_geo_index) * L)
                  : rt::write_list(unit, k, x * L, pa.xct(2, s.near_geo_index) * L,
                                   pa.xct(3, s.near_geo_index) * L, "!!!!!!!!!!!!!!!!!"))
             .ok() &&
         rt::write_list(unit, k, node(s.fs_node_a, 1), node(s.fs_node_a, 2), node(s.fs_node_a, 3),
                        s.weight_a)
             .ok() &&
         rt::write_list(unit, k, node(s.fs_node_b, 1), node(s.fs_node_b, 2), node(s.fs_node_b, 3),
                        s.weight_b)
             .ok();
  }
  if (!rt::close_unit(unit).ok() || !ok)
    stop_with(6, "write_waterline_geometry", "Not able to write into file: waterline_geometry.dat");
}

}  // namespace tavik::solve

#include "solve/output/point_series.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "geometry/pressure_points.hpp"
#include "geometry/vec3.hpp"
#include "input/solver_input.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "solve/body/euler_angles.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/body/waterline.hpp"
#include "solve/greenwater/greenwater_state.hpp"
#include "solve/motions/motions.hpp"
#include "solve/output/outpt_kinematics.hpp"
#include "solve/output/output_files.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/array_sizing.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::solve {

namespace {

using V3 = geometry::Vec3<float>;

// Dimensional scales of the output: length L, gravity g, velocity sqrt(g L),
// time sqrt(L / g).
struct Scales {
  float L, g, V, T;
  explicit Scales(const input::TavikInp& inp)
      : L(inp.ALENGTH),
        g(inp.GRAV),
        V(std::sqrt(inp.GRAV * inp.ALENGTH)),
        T(std::sqrt(inp.ALENGTH / inp.GRAV)) {}
};

V3 row3(const FA<float, 2>& h, int32_t it, int32_t first) {
  return {h(it, first), h(it, first + 1), h(it, first + 2)};
}

// Acceleration of the body point r: the reference acceleration, the angular
// acceleration's part and, for a body-exact run, the centripetal part.
V3 point_acceleration(const input::TavikInp& inp, const RunState& run, const MotionsState& motions,
                      int32_t it, V3 r) {
  const FA<float, 2>& acc = acceleration_history(inp, run, motions);
  const V3 w = row3(motions.SVEL, it, 4), a = row3(acc, it, 4);
  V3 c = row3(acc, it, 1) + geometry::cross(a, r);
  if (inp.ILIN == 3) c = c + geometry::cross(w, geometry::cross(w, r));
  return c;
}

// A vector turned about the y axis by the input frame's trim angle.
V3 turned(V3 v, float c, float s) {
  return {c * v.x - s * v.z, v.y, s * v.x + c * v.z};
}

// A 4-byte item appended in the machine's (little-endian) order.
template <class T>
void put(std::vector<std::byte>& out, T v) {
  static_assert(sizeof(T) == 4);
  const size_t at = out.size();
  out.resize(at + 4);
  std::memcpy(out.data() + at, &v, 4);
}

// One unformatted sequential record (4-byte little-endian length before and
// after) appended to the stream buffer.
void framed(std::vector<std::byte>& out, const std::vector<std::byte>& record) {
  put(out, static_cast<int32_t>(record.size()));
  out.insert(out.end(), record.begin(), record.end());
  put(out, static_cast<int32_t>(record.size()));
}

}  // namespace

void stop_point_series_write(int32_t unit, int32_t listing, const rt::IoStatus& status) {
  support::stop_result_failure(listing,
                               "ERROR: Not able to write into " + rt::inquire_unit(unit).name + ".",
                               "OUTPUT", unit, status);
}

void write_point_record(int32_t unit, int32_t listing, float t, std::span<const float> values,
                        size_t first, size_t per_line) {
  const size_t n1 = std::min(first, values.size());
  rt::IoStatus st = rt::write_fmt(unit, "(F14.6,1P,100E14.6)", t, values.first(n1));
  if (st.ok() && values.size() > n1)
    st = rt::write_fmt(unit, "(14X,1P," + std::to_string(per_line) + "E14.6)", values.subspan(n1));
  if (!st.ok()) stop_point_series_write(unit, listing, st);
}

void write_relative_motions(const input::TavikInp& inp, const RunState& run,
                            OutputPointValues& values, const MotionsState& motions, int32_t it,
                            const std::vector<RelativeMotionPoint>& points) {
  const Scales k(inp);
  const int32_t unit = run.output_units.relative, listing = run.units.listing;
  const float ts = k.T * run.time;
  const Mat3& R = motions.integrator.euler.m.rot_body_to_earth;
  std::vector<float> zrel(points.size());
  for (int32_t i = 1; i <= static_cast<int32_t>(points.size()); ++i) {
    const float x = inp.XREL(i), y = inp.YREL(i), z0 = inp.ZREL(i);
    const float z =
        inp.ILIN != 0
            ? motions.SDIS(it, 3) + at(R, 3, 1) * x + at(R, 3, 2) * y + (at(R, 3, 3) - 1.0f) * z0
            : motions.SDIS(it, 3) + motions.SDIS(it, 4) * y - motions.SDIS(it, 5) * x;
    const RelativeMotionPoint& p = points[static_cast<size_t>(i - 1)];
    zrel[static_cast<size_t>(i - 1)] = z - p.zeta;
    if (i <= values.rel_point_values.extent(1)) values.rel_point_values(i) = z - p.zeta;
    if (inp.IFORM == 0) {
      const std::array<float, 8> v{x * k.L,       y * k.L,       (z - p.zeta) * k.L, p.zeta * k.L,
                                   p.zeta0 * k.L, p.zdisp * k.L, p.zvel * k.V,       p.zacc * k.g};
      write_point_record(unit, listing, ts, v, v.size(), v.size());
    }
  }
  if (inp.IFORM != 1) return;
  for (float& v : zrel) v *= k.L;
  write_point_record(unit, listing, ts, zrel, 7, 8);
}

void write_wave_elevations(const input::TavikInp& inp, const RunState& run,
                           const std::vector<ElevationPoint>& points) {
  const Scales k(inp);
  const int32_t unit = run.output_units.elevation, listing = run.units.listing;
  const float ts = k.T * run.time;
  std::vector<float> pairs;
  for (int32_t i = 1; i <= static_cast<int32_t>(points.size()); ++i) {
    const ElevationPoint& e = points[static_cast<size_t>(i - 1)];
    if (inp.IFORM == 0) {
      const std::array<float, 4> v{inp.XWEL(i) * k.L, inp.YWEL(i) * k.L, e.e1 * k.L, e.e2 * k.L};
      write_point_record(unit, listing, ts, v, v.size(), v.size());
    }
    pairs.push_back(e.e1 * k.L);
    pairs.push_back(e.e2 * k.L);
  }
  if (inp.IFORM == 1) write_point_record(unit, listing, ts, pairs, 16, 16);
}

void match_selected_pressure_points(input::TavikInp& inp, const RunState& run,
                                    const geometry::PANEL_ARRAYS& pa, PressurePointDetail& d) {
  const int32_t n = inp.NPRESS;
  const auto all = [n](rt::FArray<float, 1>& a) {
    return std::span<float>(a.data(), static_cast<size_t>(n));
  };
  d = PressurePointDetail{};
  d.panel.assign(static_cast<size_t>(n), 0);
  d.entry.assign(static_cast<size_t>(n), 0);
  const LoadingFrame f = loading_frame(run);
  geometry::match_pressure_points(n, all(inp.XPRESS), all(inp.YPRESS), all(inp.ZPRESS), d.panel,
                                  run.panel_counts.nbody, run.dims.npan_dry, {f.trim, f.dx, f.dz},
                                  d.entry, input::solver_input_scalars.HS_INCLUDED, pa);
  d.x.assign(inp.XPRESS.data(), inp.XPRESS.data() + n);
  d.y.assign(inp.YPRESS.data(), inp.YPRESS.data() + n);
  d.z.assign(inp.ZPRESS.data(), inp.ZPRESS.data() + n);
}

void write_point_pressures(const input::TavikInp& inp, const RunState& run,
                           const PressuresState& pressures) {
  const PressurePointDetail& d = pressures.points;
  const Scales k(inp);
  const int32_t unit = run.output_units.pressure, listing = run.units.listing;
  const float ts = k.T * run.time, rgl = inp.DENSITY * inp.GRAV * inp.ALENGTH;
  const FA<float, 1>& P = pressures.panel_total_pressure;
  const FA<float, 1>& hs = pressures.point_hydrostatic_pressure;
  const bool hs_included = input::solver_input_scalars.HS_INCLUDED;
  std::vector<float> p(d.panel.size());
  for (size_t i = 0; i < d.panel.size(); ++i) {
    const float total = P(d.panel[i]);
    p[i] = (hs_included ? total : total - hs(d.entry[i])) * rgl;
    if (inp.IFORM == 0) {
      const std::array<float, 4> v{d.x[i] * k.L, d.y[i] * k.L, d.z[i] * k.L, p[i]};
      write_point_record(unit, listing, ts, v, v.size(), v.size());
    }
  }
  if (inp.IFORM == 1) write_point_record(unit, listing, ts, p, 7, 8);
}

void write_deck_pressures(const input::TavikInp& inp, const RunState& run,
                          const GREENWATER_DATA& gw) {
  const Scales k(inp);
  const int32_t unit = run.output_units.pressure_deck, listing = run.units.listing;
  const float ts = k.T * run.time, rgl = inp.DENSITY * inp.GRAV * inp.ALENGTH;
  std::vector<float> pairs;
  for (int32_t m = 1; m <= inp.NPRESS_GRN; ++m) {
    const int32_t i = gw.pressure_point_cells(m, 1), j = gw.pressure_point_cells(m, 2);
    const bool cell = gw.grn_depth.allocated() && i >= 1 && j >= 1 && i <= gw.grn_depth.extent(1) &&
                      j <= gw.grn_depth.extent(2);
    const float p = cell ? gw.grn_press_mean(i, j) * rgl : 0.0f,
                h = cell ? gw.grn_depth(i, j) * k.L : 0.0f;
    if (inp.IFORM == 0) {
      // The points moved to their cells' centres, as given without a deck.
      const bool placed = gw.grn_depth.allocated();
      const float x = placed ? gw.XPRESS_GRN(m) : inp.XPRESS_GRN(m),
                  y = placed ? gw.YPRESS_GRN(m) : inp.YPRESS_GRN(m),
                  z = placed ? gw.ZPRESS_GRN(m) : inp.ZPRESS_GRN(m);
      const std::array<float, 5> v{x * k.L, y * k.L, z * k.L, p, h};
      write_point_record(unit, listing, ts, v, v.size(), v.size());
    }
    pairs.push_back(p);
    pairs.push_back(h);
  }
  // One record, continued by the format's reversion.
  if (inp.IFORM == 1)
    if (const rt::IoStatus st =
            rt::write_fmt(unit, "(F14.6,1P,100E14.6)", ts, std::span<const float>(pairs));
        !st.ok())
      stop_point_series_write(unit, listing, st);
}

void write_point_accelerations(const input::TavikInp& inp, const RunState& run,
                               const ModeShapes& shapes, const MotionsState& motions, int32_t it) {
  const Scales k(inp);
  const FA<float, 2>& acc = acceleration_history(inp, run, motions);
  const float a_in = loading_frame(run).trim, c = std::cos(a_in), s = std::sin(a_in);
  std::vector<float> v;
  for (int32_t i = 1; i <= inp.NACCEL; ++i) {
    const V3 r{inp.XACCEL(i), inp.YACCEL(i), inp.ZACCEL(i)};
    V3 a = point_acceleration(inp, run, motions, it, r);
    for (int32_t j = 7; j <= run.dims.nmot; ++j) {
      float h[3] = {0, 0, 0};
      SHAPE_AT_POINT(shapes, h, j, r.x, r.y, r.z);
      a = a + acc(it, j) * V3{h[0], h[1], h[2]};
    }
    if (inp.IACCEL == 1) a = turned(a, c, s);
    v.insert(v.end(), {a.x * k.g, a.y * k.g, a.z * k.g});
  }
  // Without the turn the record is one line; with it, 100 values a line.
  const size_t per_line = inp.IACCEL == 1 ? 100 : 300;
  write_point_record(run.output_units.acceleration, run.units.listing, k.T * run.time, v, per_line,
                     per_line);
}

void write_sensor_listing(const input::TavikInp& inp, const RunState& run,
                          const MotionsState& motions, int32_t it) {
  const Scales k(inp);
  const int32_t unit = run.output_units.added_resistance, listing = run.units.listing;
  const LoadingFrame f = loading_frame(run);
  V3 r{0, 0, 0};
  support::to_local_coords(r.x, r.y, r.z, f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first);
  const float c = std::cos(f.trim), s = std::sin(f.trim);
  const V3 w = row3(motions.SVEL, it, 4), th = row3(motions.SDIS, it, 4);
  const V3 a = turned(point_acceleration(inp, run, motions, it, r), c, s),
           al = turned(row3(acceleration_history(inp, run, motions), it, 4), c, s);
  const V3 v = turned(row3(motions.SVEL, it, 1) + geometry::cross(w, r), c, s),
           wt = turned(w, c, s);
  const V3 d = turned(row3(motions.SDIS, it, 1) + geometry::cross(th, r), c, s),
           tt = turned(th, c, s);
  const float beta = th.y + f.trim, phi = th.x;
  const std::array<float, 3> grav =
      inp.ILIN == 0
          ? std::array<float, 3>{k.g * std::sin(beta), -k.g * std::sin(phi),
                                 -k.g * std::cos(f.trim)}
          : std::array<float, 3>{k.g * std::sin(beta), -k.g * std::cos(beta) * std::sin(phi),
                                 -k.g * std::cos(beta) * std::cos(phi)};
  const float gl = k.g / k.L;
  const std::array<float, 6> accel{a.x * k.g, a.y * k.g, a.z * k.g,
                                   al.x * gl, al.y * gl, al.z * gl};
  const std::array<float, 6> vel{v.x * k.V,  v.y * k.V,  v.z * k.V,
                                 wt.x / k.T, wt.y / k.T, wt.z / k.T};
  const std::array<float, 6> disp{d.x * k.L, d.y * k.L, d.z * k.L, tt.x, tt.y, tt.z};
  rt::IoStatus st = rt::write_list(unit, k.T * run.time);
  auto block = [&](std::string_view label, std::span<const float> values) {
    if (st.ok()) st = rt::write_text_record(unit, label);
    if (st.ok()) st = rt::write_fmt(unit, "(1P,100E14.6)", values);
  };
  block(" RIGID BODY ACCELERATIONS (M/S2, RAD/S2):        ", accel);
  block(" RIGID BODY VELOCITIES/ANGULAR RATES (M/S,RAD/S):", vel);
  block(" DISPLACEMENTS/ROTATIONS (M,RAD):               ", disp);
  block(" GRAVITY ACCELERATION COMPONENTS (M/S2):         ", grav);
  if (!st.ok()) stop_point_series_write(unit, listing, st);
}

void write_panel_data(const input::TavikInp& inp, const RunState& run,
                      const geometry::PANEL_ARRAYS& pa, const PressuresState& pressures,
                      PanelDataState& st) {
  const Scales k(inp);
  const int32_t unit = run.output_units.panel_stream, listing = run.units.listing;
  const int32_t N = run.panel_counts.nbody;
  // FILES replaces the file at every run: its header goes with the run's
  // first record.
  std::vector<std::byte> out, rec;
  if (st.header_unit != unit) {
    st.header_unit = unit;
    put(rec, 3.1415925f);
    for (int32_t v :
         {int32_t{1}, inp.ILIN, run.dims.isym == 1 ? N / 2 : N, run.dims.isym == 1 ? N - N / 2 : 0})
      put(rec, v);
    framed(out, rec);
    for (int32_t i = 1; i <= N; ++i) {
      rec.clear();
      const int32_t slot = pa.body_slot(i);
      for (int q = 1; q <= 3; ++q) put(rec, pa.body_xct(q, i) * k.L);
      for (int q = 1; q <= 3; ++q) put(rec, pa.body_nvec(q, i));
      for (int corner = 1; corner <= 4; ++corner)
        for (int q = 0; q < 3; ++q) put(rec, pa.panel_corners(4 * q + corner, slot) * k.L);
      put(rec, pa.body_area(i) * k.L * k.L);
      framed(out, rec);
    }
  }
  rec.clear();
  put(rec, k.T * run.time);
  framed(out, rec);
  const FA<float, 1>& p = pressures.panel_total_pressure;
  const FA<float, 2>& u = pressures.panel_fluid_velocity;
  const float rgl = inp.DENSITY * inp.GRAV * inp.ALENGTH;
  for (int32_t i = 1; i <= N; ++i) {
    rec.clear();
    const int32_t j = pa.body_pan(i);
    put(rec, p(j) * rgl);
    for (int q = 1; q <= 3; ++q) put(rec, u(q, j) * k.V);
    framed(out, rec);
  }
  if (const rt::IoStatus st = rt::write_stream_bytes(unit, out); !st.ok())
    stop_point_series_write(unit, listing, st);
}

}  // namespace tavik::solve

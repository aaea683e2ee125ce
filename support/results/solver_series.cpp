#include "support/results/solver_series.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/results/nearest_record.hpp"

namespace tavik::support {

namespace {

rt::IoStatus read_values(int32_t unit, float& time, std::vector<float>& values) {
  if (values.empty()) return rt::read_list(unit, time);
  return rt::read_list(unit, time, std::span<float>(values));
}

rt::IoStatus skip_lines(int32_t unit, int32_t n) {
  std::string line;
  for (int32_t k = 0; k < n; ++k)
    if (const rt::IoStatus st = rt::read_text_record(unit, line); !st.ok()) return st;
  return rt::IoStatus::success();
}

// --- one step of each series ---------------------------------------------------

rt::IoStatus read_motion_step(SolverSeries& d) {
  for (auto [unit, b] :
       {std::pair{series_unit::motion, &d.motion}, std::pair{series_unit::velocity, &d.velocity},
        std::pair{series_unit::acceleration, &d.acceleration}})
    if (const rt::IoStatus st = read_values(unit, b->current.time, b->current.values); !st.ok())
      return st;
  // The three files share one time: the acceleration file's.
  d.motion.current.time = d.velocity.current.time = d.acceleration.current.time;
  return rt::IoStatus::success();
}

rt::IoStatus read_pressure_step(SolverSeries& d) {
  SeriesRecord& r = d.pressure.current;
  return read_values(series_unit::pressure, r.time, r.values);
}

rt::IoStatus read_point_force_step(SolverSeries& d) {
  SeriesRecord& r = d.point_force.current;
  if (d.IFORM != 0) return read_values(series_unit::point_force, r.time, r.values);
  // One line per point: time, the point's position (not kept), its force.
  for (int32_t j = 0; j < d.npoint_force; ++j) {
    float position[3];
    const rt::IoStatus st =
        rt::read_list(series_unit::point_force, r.time, std::span<float>(position, 3),
                      std::span<float>(r.values.data() + 3 * j, 3));
    if (!st.ok()) return st;
  }
  return rt::IoStatus::success();
}

rt::IoStatus read_morison_step(SolverSeries& d) {
  SeriesRecord& e = d.morison_elements.current;
  SeriesRecord& n = d.morison_nodes.current;
  const int32_t u = series_unit::morison;
  if (const rt::IoStatus st = rt::read_list(u, e.time); !st.ok()) return st;
  n.time = e.time;
  for (int32_t k = 0; k < d.n_mor_elem; ++k)
    if (const rt::IoStatus st = rt::read_list(u, std::span<float>(e.values.data() + 7 * k, 7));
        !st.ok())
      return st;
  for (int32_t k = 0; k < d.n_mor_node; ++k)
    if (const rt::IoStatus st = rt::read_list(u, std::span<float>(n.values.data() + 6 * k, 6));
        !st.ok())
      return st;
  return rt::IoStatus::success();
}

rt::IoStatus read_aux_step(SolverSeries& d) {
  SeriesRecord& r = d.aux_force.current;
  return read_values(series_unit::aux_force, r.time, r.values);
}

rt::IoStatus read_dll_step(SolverSeries& d) {
  SeriesRecord& r = d.dll_force.current;
  return read_values(series_unit::dll_force, r.time, r.values);
}

using StepReader = rt::IoStatus (*)(SolverSeries&);

// A series in the picking: the buffers one step fills, how a step is read,
// and the code of a series that ends too early.
struct PickedSeries {
  std::vector<SeriesBuffers*> buffers;
  StepReader read_step;
  int32_t end_code;
  std::vector<std::string> files;  // the file each buffer is read from
  float time() const { return buffers.front()->current.time; }
  float picked_time() const { return buffers.front()->picked.time; }
};

void keep_current(const PickedSeries& s) {
  for (SeriesBuffers* b : s.buffers) b->picked = b->current;
}

// The search of one series from its record in hand to the snapshot time Y.
bool search(SolverSeries& d, const PickedSeries& s, float Y) {
  // The snapshot values take the current record; the next step overwrites
  // the current record whole.
  auto current_to_picked = [&] {
    for (SeriesBuffers* b : s.buffers) {
      std::swap(b->picked.values, b->current.values);
      b->picked.time = b->current.time;
    }
  };
  auto read_step = [&] {
    if (!s.read_step(d).ok()) return false;
    d.series_start = s.time();
    return true;
  };
  const NearestRecordSteps steps{[&] { keep_current(s); }, current_to_picked, read_step,
                                 [&] { return s.time(); }};
  return pick_nearest_record(steps, s.time(), Y, d.time_tolerance, d.same_time_tolerance);
}

// --- opening ---------------------------------------------------------------------

bool open_series(SolverSeries& d, int32_t unit, const std::string& name) {
  if (d.require_file) d.require_file(name);
  rt::OpenSpec spec;
  spec.file = std::string(rt::trim_right(name));
  spec.status = rt::FileStatus::Old;
  spec.action = rt::Action::Read;
  return rt::open_unit(unit, spec).ok();
}

void size_buffers(SeriesBuffers& b, size_t n) {
  b.current.values.assign(n, 0.0f);
  b.picked.values.assign(n, 0.0f);
}

int32_t open_motions(SolverSeries& d, float& slot) {
  struct File {
    int32_t unit;
    const char* suffix;
    SeriesBuffers* b;
    int32_t open_code, read_code;
  };
  const File files[] = {{series_unit::motion, "", &d.motion, -1001, -2001},
                        {series_unit::velocity, "_vel", &d.velocity, -1002, -2002},
                        {series_unit::acceleration, "_acc", &d.acceleration, -1003, -2003}};
  for (const File& f : files) {
    size_buffers(*f.b, 6);
    if (!open_series(d, f.unit, d.motion_file + f.suffix)) return f.open_code;
    if (!skip_lines(f.unit, 3).ok() ||
        !read_values(f.unit, f.b->current.time, f.b->current.values).ok())
      return f.read_code;
    slot = f.b->current.time;
  }
  d.motion.current.time = d.velocity.current.time = slot;
  return 0;
}

// The counts of a fixed-column header: skip label columns, then one or two
// counts of 6 columns and the step count of 7.
bool header_count(int32_t unit, int32_t skip, int32_t& count, int32_t* second = nullptr) {
  std::string line;
  if (!rt::read_text_record(unit, line).ok()) return false;
  int32_t a = 0, b = 0, c = 0;
  const std::string fmt = "(" + std::to_string(skip) + "X," + (second ? "2I6,I7)" : "I6,I7)");
  const rt::IoStatus st =
      second ? rt::read_fmt_from(line, fmt, a, b, c) : rt::read_fmt_from(line, fmt, a, c);
  if (!st.ok()) return false;
  count = a;
  if (second) *second = b;
  return true;
}

int32_t open_pressures(SolverSeries& d, float& slot) {
  SeriesRecord& r = d.pressure.current;
  const int32_t u = series_unit::pressure;
  if (!open_series(d, u, d.pressure_file)) return -1101;
  int32_t count = 0;
  if (!header_count(u, 17, count) || count != d.npanel) return -1102;
  size_buffers(d.pressure, static_cast<size_t>(d.npanel));
  if (!read_values(u, r.time, r.values).ok()) return -2101;
  const float t1 = r.time;
  if (!read_values(u, r.time, r.values).ok()) return -2101;
  d.time_tolerance = 0.5f * (r.time - t1);
  std::string line;
  if (!rt::rewind_unit(u).ok() || !rt::read_text_record(u, line).ok() ||
      !read_values(u, r.time, r.values).ok())
    return -2101;
  slot = r.time;
  return 0;
}

int32_t open_morison(SolverSeries& d, float& slot) {
  if (!open_series(d, series_unit::morison, d.pressure_file + "Morison")) return -1121;
  int32_t elements = 0, nodes = 0;
  if (!header_count(series_unit::morison, 54, elements, &nodes) || elements != d.n_mor_elem ||
      nodes != d.n_mor_node)
    return -1122;
  size_buffers(d.morison_elements, 7 * static_cast<size_t>(d.n_mor_elem));
  size_buffers(d.morison_nodes, 6 * static_cast<size_t>(d.n_mor_node));
  if (!read_morison_step(d).ok()) return -1123;
  slot = d.morison_elements.current.time;
  return 0;
}

// An auxiliary or external-library force series: its points with their
// node numbers, then its first record.
int32_t open_force_points(SolverSeries& d, int32_t unit, const std::string& name,
                          ForcePointTable& t, SeriesBuffers& b, int32_t read_code, float& slot) {
  if (!open_series(d, unit, name)) return -1301;
  if (!skip_lines(unit, 3).ok() || !rt::read_list(unit, t.count).ok() || t.count < 0)
    return read_code;
  t.positions.allocate(3, t.count);
  t.nodes.allocate(t.count);
  size_buffers(b, 6 * static_cast<size_t>(t.count));
  if (t.count > 0 &&
      (!rt::read_list(unit, std::span<float>(t.positions.data(), 3 * size_t(t.count))).ok() ||
       !rt::read_list(unit, std::span<int32_t>(t.nodes.data(), size_t(t.count))).ok()))
    return read_code;
  if (t.count == 0) {
    // Without points the solver writes the position record as an empty line.
    std::string line;
    if (!rt::read_text_record(unit, line).ok()) return read_code;
    if (!rt::trim(line).empty() && !rt::backspace_unit(unit).ok()) return read_code;
  }
  if (!read_values(unit, b.current.time, b.current.values).ok()) return read_code;
  slot = b.current.time;
  return 0;
}

int32_t open_point_forces(SolverSeries& d, float& slot) {
  if (!open_series(d, series_unit::point_force, d.point_force_file)) return -1201;
  size_buffers(d.point_force, 3 * static_cast<size_t>(d.npoint_force));
  if (!skip_lines(series_unit::point_force, d.IFORM != 0 ? 1 : 3).ok() ||
      !read_point_force_step(d).ok())
    return -2501;
  slot = d.point_force.current.time;
  return 0;
}

// The series in picking order, as the switches select them.
std::vector<PickedSeries> selected_series(SolverSeries& d, bool with_pressures) {
  std::vector<PickedSeries> list;
  const std::string& motions = d.motion_file;
  if (d.pressure_on && with_pressures)
    list.push_back({{&d.pressure}, read_pressure_step, -4002, {d.pressure_file}});
  if (d.motion_on)
    list.push_back({{&d.motion, &d.velocity, &d.acceleration},
                    read_motion_step,
                    -4001,
                    {motions, motions + "_vel", motions + "_acc"}});
  if (d.point_force_on)
    list.push_back({{&d.point_force}, read_point_force_step, -4003, {d.point_force_file}});
  if (d.via_morison) {
    const std::string morison = d.pressure_file + "Morison";
    if (d.morison_on)
      list.push_back(
          {{&d.morison_elements, &d.morison_nodes}, read_morison_step, -4004, {morison, morison}});
    if (d.aux_force_on) list.push_back({{&d.aux_force}, read_aux_step, -4005, {d.aux_force_file}});
    if (d.dll_force_on) list.push_back({{&d.dll_force}, read_dll_step, -4006, {d.dll_force_file}});
  }
  return list;
}

void open_and_align(SolverSeries& d, int32_t& status) {
  status = 0;
  float motion_slot = 0, pressure_slot = 0, point_force_slot = 0;
  float aux_slot = 0, morison_slot = 0, dll_slot = 0;
  if (d.motion_on && (status = open_motions(d, motion_slot)) != 0) return;
  if (d.pressure_on && (status = open_pressures(d, pressure_slot)) != 0) return;
  if (d.morison_on && (status = open_morison(d, morison_slot)) != 0) return;
  if (d.aux_force_on &&
      (status = open_force_points(d, series_unit::aux_force, d.aux_force_file, d.aux_points,
                                  d.aux_force, -2301, aux_slot)) != 0)
    return;
  if (d.dll_force_on &&
      (status = open_force_points(d, series_unit::dll_force, d.dll_force_file, d.dll_points,
                                  d.dll_force, -2401, dll_slot)) != 0)
    return;
  if (d.point_force_on && (status = open_point_forces(d, point_force_slot)) != 0) return;

  float T0 = std::max({motion_slot, pressure_slot, point_force_slot});
  if (d.aux_force_on) T0 = std::max(T0, aux_slot);
  if (d.dll_force_on) T0 = std::max(T0, dll_slot);
  if (d.morison_on) T0 = std::max(T0, morison_slot);
  d.series_start = T0;

  struct Advance {
    bool on;
    SeriesBuffers* b;
    StepReader read_step;
  };
  const Advance series[] = {
      {d.motion_on, &d.acceleration, read_motion_step},
      {d.pressure_on, &d.pressure, read_pressure_step},
      {d.point_force_on, &d.point_force, read_point_force_step},
      {d.aux_force_on, &d.aux_force, read_aux_step},
      {d.dll_force_on, &d.dll_force, read_dll_step},
      {d.morison_on && d.align_morison, &d.morison_elements, read_morison_step}};
  for (const Advance& s : series) {
    if (!s.on) continue;
    for (int64_t n = 0;
         n < max_search_steps && std::fabs(s.b->current.time - T0) >= d.time_tolerance; ++n) {
      if (!s.read_step(d).ok()) {
        status = -3001;
        return;
      }
    }
  }
}

}  // namespace

void open_solver_series(SolverSeries& s, int32_t& status) {
  // A series whose head announces more values than memory holds.
  try {
    open_and_align(s, status);
  } catch (const std::bad_alloc&) {
    status = -99;
  }
}

void pick_solver_records(SolverSeries& d, float snap_time, int32_t isnap, bool with_pressures,
                         int32_t& code) {
  code = 0;
  const std::vector<PickedSeries> list = selected_series(d, with_pressures);
  for (const PickedSeries& s : list) {
    if (!search(d, s, snap_time)) {
      code = s.end_code;
      return;
    }
  }
  // A picked record that holds a value that is no finite number would reach
  // the loads: the run stops naming the file and the record's time.
  for (const PickedSeries& s : list) {
    for (size_t k = 0; k < s.buffers.size(); ++k) {
      const SeriesRecord& r = s.buffers[k]->picked;
      if (std::isfinite(r.time) &&
          std::all_of(r.values.begin(), r.values.end(), [](float v) { return std::isfinite(v); }))
        continue;
      (void)rt::write_list(
          d.listing_unit,
          "ERROR: The record at t = " + std::string(rt::trim(rt::list_directed_value(r.time))) +
              " s of " + s.files[k] + ", picked for snapshot " + std::to_string(isnap) + " at " +
              std::string(rt::trim(rt::list_directed_value(snap_time))) +
              " s, holds a value that is no finite number.");
      code = -3503;
      return;
    }
  }
  // Every series must have picked a record of the same time: a series on
  // another time grid, or one that never reached the common start, would
  // hand loads of mixed instants.
  for (const PickedSeries& s : list)
    if (std::fabs(s.picked_time() - list.front().picked_time()) > d.time_tolerance) {
      code = -3001;
      return;
    }
}

}  // namespace tavik::support

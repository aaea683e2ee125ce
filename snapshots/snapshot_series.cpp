#include "snapshots/snapshot_series.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "input/input_files.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "snapshots/snapshot_run_data.hpp"
#include "support/results/nearest_record.hpp"

namespace tavik::snapshots {

namespace {

// The most records one series reads while it is lined up, and per snapshot.
constexpr int64_t max_steps = support::max_search_steps;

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

rt::IoStatus read_motion_step() {
  SnapshotRunData& d = snapshot_run_data;
  for (auto [unit, b] : {std::pair{motion_unit, &d.motion}, std::pair{velocity_unit, &d.velocity},
                         std::pair{acceleration_unit, &d.acceleration}})
    if (const rt::IoStatus st = read_values(unit, b->current.time, b->current.values); !st.ok())
      return st;
  // The three files share one time: the acceleration file's.
  d.motion.current.time = d.velocity.current.time = d.acceleration.current.time;
  return rt::IoStatus::success();
}

rt::IoStatus read_pressure_step() {
  SeriesRecord& r = snapshot_run_data.pressure.current;
  return read_values(pressure_unit, r.time, r.values);
}

rt::IoStatus read_point_force_step() {
  SnapshotRunData& d = snapshot_run_data;
  SeriesRecord& r = d.point_force.current;
  if (d.inp.IFORM != 0) return read_values(point_force_unit, r.time, r.values);
  // One line per point: time, the point's position (not kept), its force.
  for (int32_t j = 0; j < d.npoint_force; ++j) {
    float position[3];
    const rt::IoStatus st = rt::read_list(point_force_unit, r.time, std::span<float>(position, 3),
                                          std::span<float>(r.values.data() + 3 * j, 3));
    if (!st.ok()) return st;
  }
  return rt::IoStatus::success();
}

rt::IoStatus read_morison_step() {
  SnapshotRunData& d = snapshot_run_data;
  SeriesRecord& e = d.morison_elements.current;
  SeriesRecord& n = d.morison_nodes.current;
  if (const rt::IoStatus st = rt::read_list(morison_unit, e.time); !st.ok()) return st;
  n.time = e.time;
  for (int32_t k = 0; k < d.morison.n_mor_elem; ++k)
    if (const rt::IoStatus st =
            rt::read_list(morison_unit, std::span<float>(e.values.data() + 7 * k, 7));
        !st.ok())
      return st;
  for (int32_t k = 0; k < d.morison.n_mor_node; ++k)
    if (const rt::IoStatus st =
            rt::read_list(morison_unit, std::span<float>(n.values.data() + 6 * k, 6));
        !st.ok())
      return st;
  return rt::IoStatus::success();
}

rt::IoStatus read_aux_step() {
  SeriesRecord& r = snapshot_run_data.aux_force.current;
  return read_values(aux_force_unit, r.time, r.values);
}

rt::IoStatus read_dll_step() {
  SeriesRecord& r = snapshot_run_data.dll_force.current;
  return read_values(dll_force_unit, r.time, r.values);
}

// A series in the picking: the buffers one step fills, how a step is read,
// and the code of a series that ends too early.
struct PickedSeries {
  std::vector<SeriesBuffers*> buffers;
  std::function<rt::IoStatus()> read_step;
  int32_t end_code;
  std::vector<std::string> files;  // the file each buffer is read from
  float time() const { return buffers.front()->current.time; }
  float picked_time() const { return buffers.front()->picked.time; }
};

void keep_current(const PickedSeries& s) {
  for (SeriesBuffers* b : s.buffers) b->picked = b->current;
}

// The search of one series from the record at X to the snapshot time Y.
bool search(const PickedSeries& s, float X, float Y) {
  SnapshotRunData& d = snapshot_run_data;
  // The snapshot values take the current record; the next step overwrites
  // the current record whole.
  auto current_to_picked = [&] {
    for (SeriesBuffers* b : s.buffers) {
      std::swap(b->picked.values, b->current.values);
      b->picked.time = b->current.time;
    }
  };
  auto read_step = [&] {
    if (!s.read_step().ok()) return false;
    d.series_start = s.time();
    return true;
  };
  const support::NearestRecordSteps steps{[&] { keep_current(s); }, current_to_picked, read_step,
                                          [&] { return s.time(); }};
  return support::pick_nearest_record(steps, X, Y, d.time_tolerance);
}

// --- opening ---------------------------------------------------------------------

bool open_series(int32_t unit, const std::string& name) {
  input::check_input_exists(name, print_unit);
  return input::open_existing_for_reading(unit, rt::trim_right(name)).ok();
}

void size_buffers(SeriesBuffers& b, size_t n) {
  b.current.values.assign(n, 0.0f);
  b.picked.values.assign(n, 0.0f);
}

int32_t open_motions(float& slot) {
  SnapshotRunData& d = snapshot_run_data;
  const std::string stem(rt::trim_right(d.inp.FILEMOT));
  struct File {
    int32_t unit;
    const char* suffix;
    SeriesBuffers* b;
    int32_t open_code, read_code;
  };
  const File files[] = {{motion_unit, "", &d.motion, -1001, -2001},
                        {velocity_unit, "_vel", &d.velocity, -1002, -2002},
                        {acceleration_unit, "_acc", &d.acceleration, -1003, -2003}};
  for (const File& f : files) {
    size_buffers(*f.b, 6);
    if (!open_series(f.unit, stem + f.suffix)) return f.open_code;
    if (!skip_lines(f.unit, 3).ok() ||
        !read_values(f.unit, f.b->current.time, f.b->current.values).ok())
      return f.read_code;
    slot = f.b->current.time;
  }
  d.motion.current.time = d.velocity.current.time = slot;
  return 0;
}

// The panel count of the header "Panels and steps:" (A17, I6, I7).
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

int32_t open_pressures(float& slot) {
  SnapshotRunData& d = snapshot_run_data;
  SeriesRecord& r = d.pressure.current;
  if (!open_series(pressure_unit, std::string(rt::trim_right(d.inp.FILEPR)))) return -1101;
  int32_t count = 0;
  if (!header_count(pressure_unit, 17, count) || count != d.npanel) return -1102;
  size_buffers(d.pressure, static_cast<size_t>(d.npanel));
  if (!read_values(pressure_unit, r.time, r.values).ok()) return -2101;
  const float t1 = r.time;
  if (!read_values(pressure_unit, r.time, r.values).ok()) return -2101;
  d.time_tolerance = 0.5f * (r.time - t1);
  std::string line;
  if (!rt::rewind_unit(pressure_unit).ok() || !rt::read_text_record(pressure_unit, line).ok() ||
      !read_values(pressure_unit, r.time, r.values).ok())
    return -2101;
  slot = r.time;
  return 0;
}

int32_t open_morison(float& slot) {
  SnapshotRunData& d = snapshot_run_data;
  const MorisonTable& m = d.morison;
  if (!open_series(morison_unit, std::string(rt::trim_right(d.inp.FILEPR)) + "Morison"))
    return -1121;
  int32_t elements = 0, nodes = 0;
  if (!header_count(morison_unit, 54, elements, &nodes) || elements != m.n_mor_elem ||
      nodes != m.n_mor_node)
    return -1122;
  size_buffers(d.morison_elements, 7 * static_cast<size_t>(m.n_mor_elem));
  size_buffers(d.morison_nodes, 6 * static_cast<size_t>(m.n_mor_node));
  if (!read_morison_step().ok()) return -1123;
  slot = d.morison_elements.current.time;
  return 0;
}

// An auxiliary or external-library force series: its points with their
// node numbers, then its first record.
int32_t open_force_points(int32_t unit, const std::string& name, ForcePointTable& t,
                          SeriesBuffers& b, int32_t read_code, float& slot) {
  if (!open_series(unit, name)) return -1301;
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

int32_t open_point_forces(float& slot) {
  SnapshotRunData& d = snapshot_run_data;
  if (!open_series(point_force_unit, std::string(rt::trim_right(d.inp.FILEPF)))) return -1201;
  size_buffers(d.point_force, 3 * static_cast<size_t>(d.npoint_force));
  if (!skip_lines(point_force_unit, d.inp.IFORM != 0 ? 1 : 3).ok() || !read_point_force_step().ok())
    return -2501;
  slot = d.point_force.current.time;
  return 0;
}

// The series in picking order, as the switches select them.
std::vector<PickedSeries> selected_series(int32_t isnap) {
  SnapshotRunData& d = snapshot_run_data;
  std::vector<PickedSeries> list;
  // With IRESTYP 3 the load transfer reads the pressures from the series
  // itself: the first snapshot's stand for all.
  const std::string pressures(rt::trim_right(d.inp.FILEPR)), motions(rt::trim_right(d.inp.FILEMOT));
  if (d.pressure_on && (d.inp.IRESTYP != 3 || isnap == 1))
    list.push_back({{&d.pressure}, read_pressure_step, -4002, {pressures}});
  if (d.motion_on)
    list.push_back({{&d.motion, &d.velocity, &d.acceleration},
                    read_motion_step,
                    -4001,
                    {motions, motions + "_vel", motions + "_acc"}});
  if (d.point_force_on)
    list.push_back({{&d.point_force},
                    read_point_force_step,
                    -4003,
                    {std::string(rt::trim_right(d.inp.FILEPF))}});
  if (d.inp.MOR_TOPSEL != 0) {
    if (!d.aux_only_via_morison)
      list.push_back({{&d.morison_elements, &d.morison_nodes},
                      read_morison_step,
                      -4004,
                      {pressures + "Morison", pressures + "Morison"}});
    if (d.aux_force_on)
      list.push_back({{&d.aux_force}, read_aux_step, -4005, {d.aux_force_series}});
    if (d.dll_force_on)
      list.push_back({{&d.dll_force}, read_dll_step, -4006, {d.dll_force_series}});
  }
  return list;
}

void open_and_align(int32_t& status);

}  // namespace

void open_snapshot_series(int32_t& status) {
  // A series whose head announces more values than memory holds.
  try {
    open_and_align(status);
  } catch (const std::bad_alloc&) {
    status = -99;
  }
}

namespace {

void open_and_align(int32_t& status) {
  SnapshotRunData& d = snapshot_run_data;
  status = 0;
  float motion_slot = 0, pressure_slot = 0, point_force_slot = 0;
  float aux_slot = 0, morison_slot = 0, dll_slot = 0;
  if (d.motion_on && (status = open_motions(motion_slot)) != 0) return;
  if (d.pressure_on && (status = open_pressures(pressure_slot)) != 0) return;
  const bool morison_read = d.morison_series_on();
  if (morison_read && (status = open_morison(morison_slot)) != 0) return;
  if (d.aux_force_on &&
      (status = open_force_points(aux_force_unit, d.aux_force_series, d.aux_points, d.aux_force,
                                  -2301, aux_slot)) != 0)
    return;
  if (d.dll_force_on &&
      (status = open_force_points(dll_force_unit, d.dll_force_series, d.dll_points, d.dll_force,
                                  -2401, dll_slot)) != 0)
    return;
  if (d.point_force_on && (status = open_point_forces(point_force_slot)) != 0) return;

  float T0 = std::max({motion_slot, pressure_slot, point_force_slot});
  if (d.aux_force_on) T0 = std::max(T0, aux_slot);
  if (d.dll_force_on) T0 = std::max(T0, dll_slot);
  if (morison_read) T0 = std::max(T0, morison_slot);
  d.series_start = T0;

  // Every series but the Morison series moves to the common start.
  struct Advance {
    bool on;
    SeriesBuffers* b;
    std::function<rt::IoStatus()> read_step;
  };
  const Advance series[] = {{d.motion_on, &d.acceleration, read_motion_step},
                            {d.pressure_on, &d.pressure, read_pressure_step},
                            {d.point_force_on, &d.point_force, read_point_force_step},
                            {d.aux_force_on, &d.aux_force, read_aux_step},
                            {d.dll_force_on, &d.dll_force, read_dll_step}};
  for (const Advance& s : series) {
    if (!s.on) continue;
    for (int64_t n = 0; n < max_steps && std::fabs(s.b->current.time - T0) >= d.time_tolerance;
         ++n) {
      if (!s.read_step().ok()) {
        status = -3001;
        return;
      }
    }
  }
}

}  // namespace

void pick_snapshot_records(float snap_time, int32_t isnap, int32_t& code) {
  SnapshotRunData& d = snapshot_run_data;
  code = 0;
  const float X = d.series_start;
  const std::vector<PickedSeries> list = selected_series(isnap);
  for (const PickedSeries& s : list) {
    if (!search(s, X, snap_time)) {
      code = s.end_code;
      return;
    }
  }
  // A picked record that holds a value that is no finite number would reach
  // the load case: the run stops naming the file and the record's time.
  for (const PickedSeries& s : list) {
    for (size_t k = 0; k < s.buffers.size(); ++k) {
      const SeriesRecord& r = s.buffers[k]->picked;
      if (std::isfinite(r.time) &&
          std::all_of(r.values.begin(), r.values.end(), [](float v) { return std::isfinite(v); }))
        continue;
      (void)rt::write_list(
          print_unit,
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
  // hand a load case of mixed instants.
  for (const PickedSeries& s : list)
    if (std::fabs(s.picked_time() - list.front().picked_time()) > d.time_tolerance) {
      code = -3001;
      return;
    }
}

}  // namespace tavik::snapshots

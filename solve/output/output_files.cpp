#include "solve/output/output_files.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "input/input_files.hpp"
#include "input/journal_files.hpp"
#include "input/journal_setup_record.hpp"
#include "input/run_files.hpp"
#include "input/series_marks.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/body/waterline.hpp"
#include "solve/morison/morison_data.hpp"
#include "solve/motions/auxiliary_forces.hpp"
#include "solve/motions/prescribed_motion.hpp"
#include "solve/motions/rotavo.hpp"
#include "solve/output/byu_frame.hpp"
#include "solve/output/vtf_scenes.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/interpreted_input.hpp"
#include "solve/state/step_counts.hpp"
#include "solve/steering/steering_state.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::solve {

namespace {

constexpr size_t name_length = 200;  // file-name members and names formed from them

bool given(const std::string& name) {
  return !rt::equal_padded(name, "0");
}

std::string trimmed(const std::string& s) {
  return std::string(rt::trim_right(s));
}

[[noreturn]] void stop_lines(int32_t unit, std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) (void)rt::write_list(unit, l);
  support::error_stop();
}

// A header record that must reach its file.
void header(int32_t listing_unit, const rt::IoStatus& st) {
  if (!st.ok())
    support::stop_result_failure(listing_unit, "ERROR: Not able to write into file.", "FILES",
                                 std::string_view(), st);
}

// A listing record of FILES.
template <class... A>
void note(int32_t unit, const A&... items) {
  if (const rt::IoStatus st = rt::write_list(unit, items...); !st.ok())
    support::stop_result_failure(unit, "ERROR: Not able to write into file.", "FILES", unit, st);
}

// The step of a solver time: the nearest integer of time / TSTEP, halves away
// from zero.
int32_t nearest_step(float time, float TSTEP) {
  return static_cast<int32_t>(std::lround(time / TSTEP));
}

// Everything FILES needs from the run besides the input.
struct FilesContext {
  input::TavikInp& inp;
  RunState& run;
  BodyState& body;
  const geometry::PANEL_ARRAYS& pa;  // the body's panel model
  const MORISON_DATA& morison;
  int32_t out;           // listing
  int32_t restart_step;  // step read from the restart file, 0 for a fresh run
  std::string displacement_line, force_line;
  MotionsState* motions = nullptr;  // prescribed-motion files, auxiliary forces
  OFFBODY_DIMS* offbody = nullptr;  // the off-body journals' presence, the memory-flow file's
};

// A name formed from a member and a suffix. A name beyond the member's 200
// characters would be cut into another file's name, so it is refused.
std::string derived_name(int32_t out, std::string_view stem, std::string_view suffix,
                         std::string_view member) {
  std::string name = std::string(rt::trim_right(stem)) + std::string(suffix);
  if (name.size() > name_length)
    stop_lines(out, {"ERROR: Error detected in FILES ",
                     "The file name formed from " + std::string(member) +
                         " is longer than 200 characters:",
                     name});
  return name;
}

// INITFIL with the run's restart switch and FILESTATUS; true when the file
// was newly opened (it then needs its header).
bool open_series(const FilesContext& c, int32_t unit, const std::string& name, int32_t group,
                 int32_t header_lines, int32_t restart) {
  int32_t fresh = 0;
  input::INITFIL(c.out, unit, name, restart, group, header_lines, fresh, c.inp.FILESTATUS);
  return fresh == 1;
}
bool open_series(const FilesContext& c, int32_t unit, const std::string& name, int32_t group,
                 int32_t header_lines) {
  return open_series(c, unit, name, group, header_lines, c.inp.ISTART);
}

// A result file that no restart continues, opened through the run's held
// outputs (the previous file stays until the run completes).
void open_result(const FilesContext& c, int32_t unit, const std::string& name,
                 rt::Form form = rt::Form::Formatted, rt::Access access = rt::Access::Sequential) {
  const rt::IoStatus st = support::open_output(unit, name, form, access);
  if (!st.ok()) support::stop_output_failure(c.out, "FILES", st, "Not able to open " + name);
}

// Tagged header: title line, variables line, zone line, one record.
void tagged_header(const FilesContext& c, int32_t unit, std::string_view title_prefix,
                   std::string_view title, std::string_view variables, std::string_view zone) {
  const std::string text = std::string(title_prefix) + "\"" + std::string(title) + "\"";
  header(c.out, rt::write_text_record(unit, text));
  header(c.out, rt::write_text_record(unit, variables));
  header(c.out, rt::write_text_record(unit, zone));
}

// ---- step 1: the detailed panel dump ---------------------------------------

void detail_panel_dump(const FilesContext& c) {
  const input::TavikInp& inp = c.inp;
  OutputFileUnits& u = c.run.output_units;
  // The point is given in metres, as every point of the input; the panel
  // centres are non-dimensional.
  const float L = inp.ALENGTH;
  const float p[3] = {inp.XCT_PDET(1) / L, inp.XCT_PDET(2) / L, inp.XCT_PDET(3) / L};
  const NearestPanel n = nearest_detail_panel(c.pa, c.run.nsheet, p);
  u.detail_real_panel = n.k;
  u.detail_panel = n.j;
  u.detail_unit = input::get_free_unit();
  open_result(c, u.detail_unit, "detail.pan");
  const int32_t d = u.detail_unit;
  header(c.out, rt::write_list(d, "Detailed panel data at ntime = ", inp.NTIME_PDET));
  header(c.out, rt::write_list(d, "Panel: k  = ", n.k));
  header(c.out, rt::write_list(d, "Panel: j  = ", n.j));
  if (n.j >= 1) {
    header(c.out, rt::write_list(d, "xct(k)    = ", c.pa.xct(1, n.j) * L, c.pa.xct(2, n.j) * L,
                                 c.pa.xct(3, n.j) * L));
    header(c.out, rt::write_list(d, "nvec(k)   = ", c.pa.mode_normal(1, n.j),
                                 c.pa.mode_normal(2, n.j), c.pa.mode_normal(3, n.j)));
  }
  if (c.run.dims.isym >= 1) {
    // The body-panel list holds the grid panels of the whole mirrored body first.
    header(c.out, rt::write_list(d, "Symmetric panel: k2 = ", n.k + c.run.panel_counts.nbody / 2));
  }
}

// ---- steps 3, 4, 5: journals, constant memory flow, origin track -------------

void journal_files(FilesContext& c) {
  int32_t error = 0;
  const SolverUnits& su = c.run.units;
  input::open_journal_files(c.out, su.journal1, su.journal1a, 12, 13, 14,
                            rt::trim_right(c.inp.FILEJOU), c.inp.IFSBC, "OLD", error);
  if (error < 0) stop_lines(c.out, {"ERROR: Could not open jou-file"});
  input::open_journal_files_off(c.out, 86, 87, 88, 89, su.offbody_points,
                                rt::trim_right(c.inp.FILEJOU), "OLD", error,
                                c.offbody->offbody_files_present);
  if (error < 0) stop_lines(c.out, {"ERROR: Could not open jou-file", "       for offbody points"});
}

void constant_memory_flow_file(FilesContext& c) {
  input::TavikInp& inp = c.inp;
  inp.IBERNOULLI = 3;
  note(c.out, "");
  note(c.out, "Warning: when constant memory flow is to be");
  note(c.out, "         handled, ibernoulli is forced as 3.");
  note(c.out, "");
  const std::string name = trimmed(inp.FILE_CSTMF);
  const int32_t unit = c.run.units.cmf;
  rt::IoStatus st;
  if (rt::file_exists(name)) {
    c.offbody->cmf_from_file = 1;
    st = input::open_existing_for_reading(unit, name);
  } else {
    // Written at the end of the run: held until the run completes.
    c.offbody->cmf_from_file = 0;
    st = support::open_output(unit, name);
  }
  if (!st.ok())
    stop_lines(c.out,
               {"ERROR: Error detected in FILES ", "Not able to to open: " + name, st.message});
}

void origin_track(FilesContext& c) {
  OutputFileUnits& u = c.run.output_units;
  if (!given(c.inp.FILE_XY0)) {
    u.origin_track = 0;
    return;
  }
  u.origin_track = input::get_free_unit();
  open_result(c, u.origin_track, trimmed(c.inp.FILE_XY0));
  header(c.out, rt::write_text_record(u.origin_track, "#  time    x0_ssg     y0_ssg"));
}

// ---- step 6: motion files -----------------------------------------------------

void motion_files(FilesContext& c) {
  OutputFileUnits& u = c.run.output_units;
  if (!given(c.inp.FILEMOT)) {
    u.motion = 0;
    return;
  }
  const std::string base = trimmed(c.inp.FILEMOT);
  u.motion = 23;
  u.motion_vel = input::get_free_unit();
  u.motion_acc = input::get_free_unit();
  const std::pair<int32_t, std::string> files[3] = {
      {u.motion, base},
      {u.motion_vel, derived_name(c.out, base, "_vel", "FILEMOT")},
      {u.motion_acc, derived_name(c.out, base, "_acc", "FILEMOT")}};
  for (const auto& [unit, name] : files)
    if (open_series(c, unit, name, c.restart_step, 4))
      tagged_header(c, unit, "title=", "response", rt::trim_right(c.displacement_line), "zone");
}

// ---- step 7: point files --------------------------------------------------------

// One point file: tagged header (IFORM = 0) or one-line header (IFORM = 1).
struct PointFile {
  const char* title;
  const char* variables;
  std::vector<std::string_view> one_line;  // the one-line header's records
  int32_t one_line_count;                  // h of IFORM = 1
};

void open_point_file(const FilesContext& c, int32_t unit, const std::string& name,
                     const PointFile& f, int32_t npoints) {
  const bool tagged = c.inp.IFORM == 0;
  const int32_t h = tagged ? 3 : f.one_line_count;
  if (!open_series(c, unit, name, c.restart_step + 1, h)) return;
  if (tagged) {
    header(c.out, rt::write_text_record(unit, std::string("title=\"") + f.title + "\""));
    header(c.out, rt::write_text_record(unit, f.variables));
    header(c.out, rt::write_list(unit, "zone i=", npoints, " j=", c.run.nstep));
  } else {
    for (std::string_view l : f.one_line) header(c.out, rt::write_list(unit, l));
  }
}

// The point file named by a member: unit and point count 0 when the name is
// "0"; otherwise opened on the fixed unit (0: a free unit). True when opened.
bool point_file(const FilesContext& c, const std::string& name, int32_t& count, int32_t& unit,
                int32_t fixed_unit, const PointFile& f) {
  if (!given(name)) {
    unit = 0;
    count = 0;
    return false;
  }
  unit = fixed_unit != 0 ? fixed_unit : input::get_free_unit();
  open_point_file(c, unit, trimmed(name), f, count);
  return true;
}

void point_files(FilesContext& c) {
  input::TavikInp& inp = c.inp;
  OutputFileUnits& u = c.run.output_units;
  if (point_file(c, inp.FILEREL, inp.NREL, u.relative, 25,
                 {"relative motions",
                  "variables=t,x,y,zrel,zeta,zeta0,zdisp,zvel,zacc",
                  {"relative motions"},
                  1}) &&
      inp.ILIN != 0 && inp.INCLUDE_GREENWATER) {
    u.deck_heights = 28;
    const std::string deck = derived_name(c.out, inp.FILEREL, "_greenwater", "FILEREL");
    open_point_file(c, u.deck_heights, deck,
                    {"water heights on deck", "variables=t,x,y,h2", {"water heights on deck"}, 1},
                    inp.NREL);
    note(c.out, "WARNING: The water heights on deck are not formed: " + deck);
    note(c.out, "         holds its header and no records follow.");
  }
  if (point_file(c, inp.FILEPRESS, inp.NPRESS, u.pressure, 72,
                 {"selected pressures", "variables=t,x,y,z,pressure", {"selected pressures"}, 1}) &&
      inp.TDPRS2 > 0.0f && inp.TDPRS2 > inp.TDPRS1) {
    u.pressure_detail = 81;
    open_point_file(c, u.pressure_detail, derived_name(c.out, inp.FILEPRESS, "2", "FILEPRESS"),
                    {"detailed selected pressures",
                     "variables=t,x,y,z,p1,p2,...,p15",
                     {"detailed selected pressures"},
                     3},
                    inp.NPRESS);
  }
  point_file(c, inp.FILEPRESS_GRN, inp.NPRESS_GRN, u.pressure_deck, 79,
             {"selected pressures on deck",
              "variables=t,x,y,z,pressure,water height",
              {"selected pressures on deck"},
              1});
  point_file(c, inp.FILEACCEL, inp.NACCEL, u.acceleration, 0,
             {"selected accelerations",
              "variables=t,x,y,z,accelerations",
              {"selected accelerations", "t,accelerations(1:3)"},
              1});
  point_file(c, inp.FILEWEL, inp.NWEL, u.elevation, 80,
             {"selected FS wave elevations",
              "variables=t,x,y,z,elevations",
              {"Time,incoming and total wave elevations at each wave elevation point defined"},
              1});
}

// ---- step 8: prescribed-motion files --------------------------------------------

struct MotionContext {
  input::TavikInp& inp;
  int32_t out;
  MotionsState& motions;  // the prescribed-motion files and the turbine program's headers
  OutputFileUnits& units;
};

// Reads the first value of the next line into t; false at the end of the
// file, a stop with the message on a line that holds no number.
bool read_time(const MotionContext& c, int32_t unit, float& t, std::string_view error) {
  const rt::IoStatus st = rt::read_list(unit, t);
  if (st.end_of_file()) return false;
  if (!st.ok()) stop_lines(c.out, {error});
  return true;
}

float last_time(const MotionContext& c, int32_t unit, float first, std::string_view error) {
  float t = first, next = 0;
  while (read_time(c, unit, next, error)) t = next;
  return t;
}

void open_motion_input(const MotionContext& c, int32_t unit, const std::string& name,
                       std::string_view error) {
  if (!input::open_existing_for_reading(unit, name).ok()) stop_lines(c.out, {error, name});
}

void skip_header_lines(const MotionContext& c, int32_t unit) {
  std::string record;
  for (int i = 0; i < 3; ++i)
    if (!rt::read_text_record(unit, record).ok())
      stop_lines(c.out, {"ERROR: Error reading data from prescribed mot file"});
}

// The window against a file's first time t1 (solver time): a file that
// starts after the run stops it; one that starts after TPRESCRIBE_START moves
// the start to t1.
void window_start(MotionContext& c, float t1, std::initializer_list<std::string_view> too_late,
                  std::initializer_list<std::string_view> moved) {
  if (t1 > c.inp.TMAX) stop_lines(c.out, too_late);
  if (t1 > c.inp.TPRESCRIBE_START) {
    for (std::string_view l : moved) note(c.out, l);
    note(c.out, "         Set tprescribe_start the same  as the first time step in the file");
    c.inp.TPRESCRIBE_START = t1;
  }
}

// The window against a file's last time t2: an end after it moves to t2; a
// start after it stops the run.
void window_end(MotionContext& c, float t2, std::initializer_list<std::string_view> shortened,
                std::initializer_list<std::string_view> before_start) {
  if (c.inp.TPRESCRIBE > t2) {
    for (std::string_view l : shortened) note(c.out, l);
    note(c.out, "         Thus tprescribe is reset the same as the last time step.");
    c.inp.TPRESCRIBE = t2;
  }
  if (c.inp.TPRESCRIBE_START > t2) stop_lines(c.out, before_start);
}

float spread(const float t[3]) {
  return std::max({t[0], t[1], t[2]}) - std::min({t[0], t[1], t[2]});
}

void general_form(MotionContext& c) {
  input::TavikInp& inp = c.inp;
  OutputFileUnits& u = c.units;
  const float to_solver = std::sqrt(inp.GRAV / inp.ALENGTH);
  inp.ILOUT(3) = 1;
  std::string base = trimmed(inp.FILEPMOT);
  const std::string ext = base.size() >= 4 ? base.substr(base.size() - 4) : std::string();
  if (ext != ".mot" && ext != ".MOT") {
    base = derived_name(c.out, base, ".mot", "FILEPMOT");
    inp.FILEPMOT = rt::fixed(base, name_length);
  }
  const std::string names[3] = {base, derived_name(c.out, base, "_vel", "FILEPMOT"),
                                derived_name(c.out, base, "_acc", "FILEPMOT")};
  const char* open_errors[3] = {"ERROR: Error found in opening mot file",
                                "ERROR: Error found in opening mot_vel file",
                                "ERROR: Error found in opening mot_acc file"};
  for (int f = 0; f < 3; ++f) {
    u.prescribed[f] = input::get_free_unit();
    open_motion_input(c, u.prescribed[f], names[f], open_errors[f]);
  }
  for (int f = 0; f < 3; ++f) skip_header_lines(c, u.prescribed[f]);
  const char* read_error = "ERROR: Error reading data from prescribed mot file";
  float first[3], last[3];
  for (int f = 0; f < 3; ++f)
    if (!read_time(c, u.prescribed[f], first[f], read_error)) stop_lines(c.out, {read_error});
  auto times_record = [&](const float t[3]) {
    note(c.out, "t= ", t[0], " , ", t[1], " or", t[2], "  ???");
  };
  if (spread(first) > 1.0e-6f) {
    note(c.out, "ERROR: Inconsistent starting time step from prescribed mot file");
    times_record(first);
    support::error_stop();
  }
  window_start(c, first[0] * to_solver,
               {"ERROR: The first time step in prescribed motion file is longer than",
                "       the simulation length."},
               {"WARNING: The first time step in prescribed motion file is larger than the",
                "         user specified starting time."});
  for (int f = 0; f < 3; ++f) last[f] = last_time(c, u.prescribed[f], first[f], read_error);
  if (spread(last) > 1.0e-6f) {
    note(c.out, "ERROR: Inconsistent maximum time step from prescribed mot file");
    times_record(last);
    support::error_stop();
  }
  window_end(c, last[0] * to_solver,
             {"WARNING: The last time step in prescribed motion file is shorter than the user",
              "         specified tprescribe."},
             {"ERROR: The last time step in prescribed motion file is shorter than user",
              "       specified starting time for prescribed motions."});
  for (int f = 0; f < 3; ++f) {
    (void)rt::rewind_unit(u.prescribed[f]);
    skip_header_lines(c, u.prescribed[f]);
  }
}

void vrem_form(MotionContext& c) {
  input::TavikInp& inp = c.inp;
  OutputFileUnits& u = c.units;
  const float to_solver = std::sqrt(inp.GRAV / inp.ALENGTH);
  inp.ILOUT(3) = 1;
  u.prescribed[0] = input::get_free_unit();
  const int32_t unit = u.prescribed[0];
  open_motion_input(c, unit, trimmed(inp.FILEPMOT_VREM),
                    "ERROR: Error found in opening prescribed Vrem motion files.");
  float first = 0;
  if (!read_time(c, unit, first, "ERROR: Error reading data from prescribed Vrem mot file"))
    stop_lines(c.out, {"ERROR: Error reading data from prescribed Vrem mot file"});
  window_start(c, first * to_solver,
               {"ERROR: The first time step in prescribed Vrem motion file is longer than",
                "       the simulation length."},
               {"WARNING: The first time step in prescribed Vrem motion file is larger than the",
                "         user specified starting time."});
  window_end(
      c,
      last_time(c, unit, first, "ERROR: Error reading data from prescribed mot file") * to_solver,
      {"WARNING: The last time step in prescribed Vrem motion file is shorter than",
       "         the user specified tprescribe."},
      {"ERROR: The last time step in prescribed Vrem motion file is shorter than",
       "       the user specified starting time  for prescribed Vrem motions."});
  (void)rt::rewind_unit(unit);
}

// The window against the first and last time t1, t2 (solver time) of a
// drift series: warnings only.
void low_frequency_window(MotionContext& c, float t1, float t2) {
  const input::TavikInp& inp = c.inp;
  if (t1 > inp.TMAX)
    note(c.out,
         "WARNING: The starting time in  prescribed low frequency motion file is longer than the "
         "total "
         "simulation time. 0 LF motion is applied.");
  if (t1 > inp.TPRESCRIBE_START)
    note(c.out,
         "WARNING: The starting time in prescribed  low frequency motion file is larger than the "
         "user "
         "specified  starting time for prescribed motions.0 LF motion is applied  for those "
         "smaller time "
         "steps.");
  if (inp.TPRESCRIBE > t2)
    note(c.out,
         "WARNING: The last time step in prescribed low frequency motion file is smaller than the "
         "user "
         "specified  ending time for prescribed motions.0 LF motion is applied for  those larger "
         "time "
         "steps.");
}

void low_frequency_form(MotionContext& c) {
  const input::TavikInp& inp = c.inp;
  OutputFileUnits& u = c.units;
  const float to_solver = std::sqrt(inp.GRAV / inp.ALENGTH);
  u.low_frequency = input::get_free_unit();
  const int32_t unit = u.low_frequency;
  open_motion_input(c, unit, trimmed(input::f2t_options.FILEPMOT_LF),
                    "ERROR: Error found in opening prescribed Low frequency motion files.");
  float first = 0;
  if (!read_time(c, unit, first, "ERROR: Error reading data from Low frequency motion files."))
    stop_lines(c.out, {"ERROR: Error reading data from Low frequency motion files."});
  const float t2 =
      last_time(c, unit, first, "ERROR: Error reading data from prescribed mot file") * to_solver;
  low_frequency_window(c, first * to_solver, t2);
  (void)rt::rewind_unit(unit);
}

// The drift set 83 of the turbine program: its times against the window.
void rotavo_low_frequency(MotionContext& c) {
  const float to_solver = std::sqrt(c.inp.GRAV / c.inp.ALENGTH);
  int32_t unit = 0;
  rewind_rotavo_files(c.out, c.inp, c.motions.rotavo, unit);
  const RotavoHeader& lf = c.motions.rotavo.low_frequency;
  low_frequency_window(c, lf.start * to_solver, lf.end * to_solver);
  (void)rt::close_unit(unit);
}

// The turbine program's motion sets 78, 79, 80: checked against each other,
// left open at their first record for the motion step, the point their
// motions act at, and the window narrowed to their times.
void rotavo_form(MotionContext& c, const LoadingFrame& frame) {
  input::TavikInp& inp = c.inp;
  const float to_solver = std::sqrt(inp.GRAV / inp.ALENGTH);
  PrescribedFiles& files = c.motions.prescribed.files;
  ROTAVOPRESCRIBED& rotavo = c.motions.rotavo;
  check_rotavo_times(c.out, inp, rotavo, files.rotavo_units);
  files.rotavo_name = trimmed(inp.FILEPMOT_ROTAVO);
  const auto& sc = input::solver_input_scalars;
  read_rotavo_motion_location(c.out, inp, inp.ALENGTH, {sc.XMTN, sc.YMTN, sc.ZMTN}, rotavo);
  // A location read from the file stands in the input axes like the motion
  // reference point it replaces: into the computational frame as that point.
  const std::string locations(rt::trim_right(inp.FILE_ROTAVOLOCATIONS));
  if (given(inp.FILE_ROTAVOLOCATIONS) && rt::file_exists(locations)) {
    std::array<float, 3>& p = rotavo.motion_location;
    support::to_local_coords(p[0], p[1], p[2], frame.dx, frame.dy, frame.dz, frame.heel, frame.trim,
                             frame.rotz, frame.rotate_first);
  }
  window_start(c, rotavo.motion.start * to_solver,
               {"ERROR: The first time step in prescribed motion file is longer than",
                "       the simulation length."},
               {"WARNING: The first time step in Rotavo prescribed motion file is ",
                "         larger than the user specified starting time."});
  window_end(c, rotavo.motion.end * to_solver,
             {"WARNING: The last time step in prescribed Rotavo motion file is shorter than",
              "         the user specified tprescribe."},
             {"ERROR: The last time step in prescribed Rotavo motion file is shorter than ",
              "       the user specified starting time for prescribed motions."});
}

}  // namespace

void prescribed_motion_files(input::TavikInp& inp, int32_t listing_unit, MotionsState& motions,
                             OutputFileUnits& units, const LoadingFrame& frame) {
  MotionContext c{inp, listing_unit, motions, units};
  const int32_t lf_corr = input::solver_input_scalars.LFMOT_CORR;
  // No step of the time loop applies drift motions: the run goes on without
  // them, and says so once.
  if (lf_corr > 0)
    note(c.out,
         "WARNING: LFMOT_CORR = " + std::to_string(lf_corr) +
             ": the drift (low-frequency) motions act only in the frequency-to-time run (IF2T = 1);"
             " this run goes on without them.");
  if (given(inp.FILEPMOT)) general_form(c);
  if (given(inp.FILEPMOT_VREM)) vrem_form(c);
  if (given(inp.FILEPMOT_ROTAVO)) {
    rotavo_form(c, frame);
    if (lf_corr > 0) rotavo_low_frequency(c);
  }
  if (lf_corr > 0 && given(input::f2t_options.FILEPMOT_LF)) low_frequency_form(c);
}

namespace {

// ---- step 9: animation ------------------------------------------------------------

void animation_start(FilesContext& c, OutputState& output) {
  input::TavikInp& inp = c.inp;
  RunState& run = c.run;
  OutputFileUnits& u = c.run.output_units;
  if (given(inp.FILEWP)) {
    const int32_t s0 = nearest_step(inp.TPRESCRIBE_START, inp.TSTEP);
    if (s0 > run.nwp_first) {
      note(c.out, "INFO: The user input animation starting time is smaller than tprescribe_start.");
      note(c.out, "      Reset the animation starting time the same as tprescribe_start.");
      run.nwp_first = s0;
      // A first step beyond the run leaves no frame, as the run's own count gives.
      run.nwp_count = s0 <= run.nstep ? (run.nstep - s0) / run.nwp_step + 1 : 0;
      run.nwp_last = s0 + (run.nwp_count - 1) * run.nwp_step;
    }
  }
  const std::string shippar = trimmed(inp.SHIPPAR);
  input::require_file_member(c.out, "FILES", "SHIPPAR", shippar);
  open_result(c, run.units.ship_particulars, shippar);
  if (!given(inp.FILEWP)) {
    u.animation[0] = 0;
    return;
  }
  const std::string anim = derived_name(c.out, inp.FILEWP, ".vtf", "FILEWP");
  inp.FILEWP = rt::fixed(anim, name_length);
  const std::string kind(rt::trim_right(run.animation_type));
  if (kind == "vtf") {
    open_vtf_animation(inp, run, c.pa, c.morison, output.vtf_writer, output.vtf_scene, anim);
    return;
  }
  if (kind != "byu") return;

  static const char* suffixes[7] = {"_totwave.vec", "_incwave.vec", "_radwave.vec",  "_totpres.scl",
                                    "_fkrpres.scl", "_radpres.scl", "_velnormal.scl"};
  for (int i = 0; i < 7; ++i)
    run.anim_file_names[i] =
        rt::fixed(derived_name(c.out, anim, suffixes[i], "FILEWP"), name_length);
  // The text result files in their opening order, by entry of ANIM_FILE_NAMES.
  static const std::pair<int, const char*> text_files[7] = {
      {0, "totwave.vec"}, {3, "totpres.scl"}, {1, "incwave.vec"},  {4, "fkrpres.scl"},
      {2, "radwave.vec"}, {5, "radpres.scl"}, {6, "velnormal.scl"}};
  int32_t fresh = 0;
  for (const auto& [entry, name] : text_files) {
    const int32_t unit = entry == 0 ? 60 : input::get_free_unit();
    u.animation[entry] = unit;
    const bool pressures = entry == 3;
    if (pressures) note(c.out, unit, c.restart_step, fresh);
    fresh = open_series(c, unit, name, c.restart_step, -1, 0) ? 1 : 0;
    if (pressures) note(c.out, unit, c.restart_step, fresh);
    if (fresh) header(c.out, rt::write_fmt(unit, "(2I8)", run.nwp_count, run.nnode_out));
  }
  // The head counts the transformations every frame writes.
  u.rigid_transform = 27;
  if (open_series(c, u.rigid_transform, derived_name(c.out, anim, "_rigidmt.tra", "FILEWP"),
                  c.restart_step, 1, 0))
    header(c.out,
           rt::write_fmt(u.rigid_transform, "(2I8)", run.nwp_count, byu_transform_count(inp, run)));
}

// ---- steps 10, 11: wave force and force-component files ----------------------------

void wave_force_file(FilesContext& c) {
  OutputFileUnits& u = c.run.output_units;
  if (!given(c.inp.FILEFRC)) {
    u.wave_force = 0;
    return;
  }
  u.wave_force = 50;
  if (open_series(c, u.wave_force, trimmed(c.inp.FILEFRC), c.restart_step, 4))
    tagged_header(c, u.wave_force, "title=", "wave force and moment", rt::trim_right(c.force_line),
                  "zone");
}

struct ForceKind {
  const char* suffix;
  const char* title;
};
// The 40 force components, by kind.
constexpr ForceKind force_kinds[40] = {
    {"_inertia.frc", "Inertia forces"},
    {"_gravity.frc", "Gravity forces"},
    {"_ftowing.frc", "towing forces"},
    {"_rudder.frc", "Rudder forces"},
    {"_viscous.frc", "Viscous forces"},
    {"_phit.frc", "Forces due to the time derivative of the potential"},
    {"_regsys.frc", "Regulation system forces"},
    {"_fpress.frc", "Total pressure forces"},
    {"_mooring.frc", "Mooring forces"},
    {"_prop.frc", "Propulsion forces "},
    {"_flex.frc", "Internal damping and restoring forces"},
    {"_faux.frc", "Auxilary forces "},
    {"_local_flow_added_mass.frc", "Added mass forces "},
    {"_froudek.frc", "froude-krylov forces on panel model"},
    {"_greenwater.frc", "Green-water forces"},
    {"_pvel.frc", "force due to velocity term in pressure"},
    {"_hstat.frc", "hydrostatic forces on panel model"},
    {"_local_flow_damping.frc", "Local flow damping forces "},
    {"_local_flow_stiffness.frc", "Local flow stiffness forces "},
    {"_memory_flow.frc", "Memory flow forces"},
    {"_memory_flow_sym.frc", "Symmetric memory flow forces "},
    {"_memory_flow_asym.frc", "Anti-symmetric memory flow forces "},
    {"_radscat.frc", "wave memory forces"},
    {"_slam.frc", "Slamming forces "},
    {"_pla_slam.frc", "Slamming added mass forces "},
    {"_totslam.frc", "Total slamming forces "},
    {"_geoprs.frc", "Geopress forces "},
    {"_geoadms.frc", "Geopress added mass forces "},
    {"_totgeoprs.frc", "Total geopress forces "},
    {"_fcpltm.frc", "Cross coupling potential forces "},
    {"_bsflow.frc", "Base flow forces "},
    {"_manoeuvre.frc", "Manoeuvring forces "},
    {"_Morison.frc", "Total forces from the Morison model"},
    {"_Mor_stru_acc.frc", "Morison forces due to structure acc."},
    {"_Mor_fluid_acc.frc", "Morison forces due to fluid particle acc."},
    {"_Mor_rel_vel.frc", "Morison forces due to relative velocity"},
    {"_Mor_buoyancy.frc", "Buoyancy forces on Morison model"},
    {"_Mor_froudek.frc", "Froude-krylov forces on pressure area elements"},
    {"_wline.frc", "Waterline forces "},
    {"_dll.frc", "External dll forces "},
};

void force_component_file(FilesContext& c, int32_t k) {
  int32_t& unit = c.run.output_units.force_components[static_cast<size_t>(k - 1)];
  unit = input::get_free_unit();
  const std::string name = derived_name(c.out, c.inp.DETFRC, force_kinds[k - 1].suffix, "DETFRC");
  if (open_series(c, unit, name, c.restart_step, 4))
    tagged_header(c, unit, " title= ", force_kinds[k - 1].title, rt::trim_right(c.force_line),
                  " zone");
}

// The hull's rate-pressure and m-term files of a forced oscillation.
struct HullRateFile {
  const char* suffix;
  const char* title;
};
constexpr HullRateFile hull_rate_files[2] = {
    {"_rate_pressure.frc", "Forces of the potential rate at the hull points"},
    {"_mterm_rate.frc", "Potential rate times the m-terms over the hull"}};

bool hull_rate_files_written(const input::TavikInp& inp) {
  return given(inp.DETFRC) && inp.MODE > 0 && inp.ILIN == 0;
}

void force_component_files(FilesContext& c) {
  if (!given(c.inp.DETFRC)) return;
  if (hull_rate_files_written(c.inp)) {
    OutputFileUnits& u = c.run.output_units;
    int32_t* units[2] = {&u.rate_pressure, &u.mterm_rate};
    for (size_t f = 0; f < 2; ++f) {
      *units[f] = input::get_free_unit();
      const std::string name =
          derived_name(c.out, c.inp.DETFRC, hull_rate_files[f].suffix, "DETFRC");
      if (open_series(c, *units[f], name, c.restart_step, 4))
        tagged_header(c, *units[f], " title= ", hull_rate_files[f].title,
                      rt::trim_right(c.force_line), " zone");
    }
  }
  for (int32_t k = 1; k <= 40; ++k) {
    // Kinds 25, 26 follow kind 24 and kinds 28, 29 follow kind 27.
    if (k == 25 || k == 26 || k == 28 || k == 29) continue;
    if (c.inp.IFOUT(k) == 0) continue;
    force_component_file(c, k);
    if (k == 24 || k == 27) {
      force_component_file(c, k + 1);
      force_component_file(c, k + 2);
    }
  }
}

// ---- step 12: single-purpose files --------------------------------------------

void tagged_series(FilesContext& c, int32_t& unit, const std::string& name, int32_t h,
                   const char* title, const char* variables) {
  unit = input::get_free_unit();
  if (open_series(c, unit, name, c.restart_step, h))
    tagged_header(c, unit, "title=", title, variables, "zone");
}

// The force files of located forces: header, the location count and the
// positions (dimensional) of the npoints points.
void located_forces(FilesContext& c, int32_t& unit, const char* suffix, const char* title,
                    int32_t npoints, const float* xyz) {
  unit = input::get_free_unit();
  if (!open_series(c, unit, derived_name(c.out, c.inp.FILEFRC, suffix, "FILEFRC"), c.restart_step,
                   -1))
    return;
  tagged_header(c, unit, "title=", title, "variables =t f_1 f_2 f_3 f_4 f_5 f_6 wav", "zone");
  header(c.out, rt::write_list(unit, npoints));
  write_position_record(unit, xyz, npoints, c.inp.ALENGTH);
}

void single_purpose_files(FilesContext& c) {
  input::TavikInp& inp = c.inp;
  RunState& run = c.run;
  OutputFileUnits& u = c.run.output_units;
  if (!given(inp.FILEPR)) {
    u.panel_pressure = 0;
  } else {
    u.panel_pressure = 70;
    // The grid panels of the body-panel list, with the dry panels in a nonlinear run.
    const int32_t panels = run.panel_counts.nbody + (inp.ILIN == 3 ? run.dims.npan_dry : 0);
    if (open_series(c, u.panel_pressure, trimmed(inp.FILEPR), c.restart_step, 1))
      header(c.out, rt::write_fmt(u.panel_pressure, "(A17,I6,I7)", "Panels and steps:", panels,
                                  run.nstep));
  }
  const MORISON_DATA& mor = c.morison;
  if (inp.MOR_TOPSEL != 0 && given(inp.FILEPR) && mor.mor_transfer_only == 0) {
    u.morison = 69;
    if (open_series(c, u.morison, derived_name(c.out, inp.FILEPR, "Morison", "FILEPR"),
                    c.restart_step, 1)) {
      const int32_t elements = mor.PAE_NELEM + 2 * mor.ANC_NELEM + mor.TLP_NELEM;
      header(c.out, rt::write_fmt(u.morison, "(A54,2I6,I7)",
                                  "2D Morison Elements, Pressure Area Elements and steps:",
                                  mor.mor_nelem, elements, run.nstep - first_step_rule(inp)));
    }
  } else {
    u.morison = 0;
  }
  if (!given(inp.FILEAVD)) {
    u.added_resistance = 0;
  } else {
    u.added_resistance = 71;
    if (open_series(c, u.added_resistance, trimmed(inp.FILEAVD), c.restart_step, 13))
      header(c.out, rt::write_list(u.added_resistance, 12, run.nstep));
  }
  if (!given(inp.FILEPF)) {
    u.point_force = 0;
  } else {
    u.point_force = 76;
    const bool tagged = inp.IFORM == 0;
    if (open_series(c, u.point_force, trimmed(inp.FILEPF), c.restart_step, tagged ? 3 : 1)) {
      if (tagged) {
        header(c.out, rt::write_text_record(u.point_force, "title=\"point forces\""));
        header(c.out, rt::write_text_record(u.point_force, "variables=t,x,y,z,Fx,Fy,Fz"));
        // The zone counts the points each step writes: the rudders and the
        // two points of the roll couple.
        header(c.out, rt::write_list(u.point_force, "zone i=", std::max(inp.IRUD, 0) + 2,
                                     " j=", run.nstep));
      } else {
        header(c.out, rt::write_list(u.point_force, "point forces"));
      }
    }
  }
  if (inp.IRUD == 0) inp.FILERUD = rt::fixed("0", name_length);
  if (!given(inp.FILERUD)) {
    u.rudder = 0;
  } else {
    u.rudder = 75;
    if (open_series(c, 75, trimmed(inp.FILERUD), c.restart_step, 3)) {
      header(c.out, rt::write_text_record(75, "title=\"rudder_angle\""));
      header(c.out, rt::write_text_record(75, "variables=t,angle1,d2,d6,force1"));
      header(c.out, rt::write_list(75, "zone i=", inp.IRUD, " j=", run.nstep));
    }
  }
  if (inp.STRIP_LOAD) {
    u.strip_force = input::get_free_unit();
    open_result(c, u.strip_force, "strip_force");
    tagged_header(c, u.strip_force, "title=", "strip forces",
                  "varables=t Fx1 Fy1 Fz1 ... Fxn Fyn Fzn", "zone");
    note(c.out, "WARNING: The strip forces are not formed: strip_force holds its header");
    note(c.out, "         and no records follow.");
  }
  if (!given(inp.FILEDRF))
    u.drift_force = 0;
  else
    tagged_series(c, u.drift_force, trimmed(inp.FILEDRF), 4, "Drift forces",
                  "varables=t f_1 f_2 f_3 ... f_nmot wav");
  if (inp.NOFFUDF > 0) {
    // Named after the wave force file: without it the name would be ".off".
    if (!given(inp.FILEFRC))
      stop_lines(c.out, {"ERROR: Error detected in FILES ",
                         "The off-body kinematics file (NOFFUDF > 0) is named after FILEFRC,",
                         "which is not given."});
    const std::string frc = trimmed(inp.FILEFRC);
    const std::string stem = frc.substr(0, frc.size() >= 4 ? frc.size() - 4 : 0);
    tagged_series(c, u.offbody_kinematics, stem + ".off", 4, "Offbody kinematics",
                  "varables=t,vxi,vyi,vzi,pi,..,(i=1,n)");
  }
  if (inp.INFWADD == 1)
    tagged_series(c, u.wave_added_drift, derived_name(c.out, inp.FILEFRC, "_wadd", "FILEFRC"), 4,
                  "Wave added drift forces", "varables=t f_1 f_2 f_3 ... f_nmot wav");
  const AUXILIARY_FORCES& aux = c.motions->auxiliary_forces;
  if (aux.nfaux > 0)
    located_forces(c, u.aux_force, "_faux", "prescribed auxiliary forces", aux.nfaux,
                   &aux.faux_positions(1, 1));
  if (inp.USE_DLL)
    located_forces(c, u.dll_force, "_fdll", "External dll forces", inp.NPOSDLL,
                   &c.run.interpreted.dll_points(1, 1));
  if (given(inp.FILE_PANDAT)) {
    u.panel_stream = input::get_free_unit();
    open_result(c, u.panel_stream, trimmed(inp.FILE_PANDAT), rt::Form::Unformatted,
                rt::Access::Stream);
  }
  if (!given(inp.FILE_WLDAT)) {
    u.waterline_stream = 0;
  } else {
    u.waterline_stream = input::get_free_unit();
    open_result(c, u.waterline_stream, trimmed(inp.FILE_WLDAT), rt::Form::Unformatted,
                rt::Access::Stream);
  }
  if (given(inp.FILE_WLDAT) || given(inp.FILEDRF))
    MAKE_WATERLINE_Z0(c.body.waterline_module, c.out, run.nsheet,
                      WaterlineModel{c.pa, run.panel_counts.nbody, run.dims.isym});
}

// Options of FILES that later steps of this build do not have.
void refuse_options(const FilesContext& c) {
  const input::TavikInp& inp = c.inp;
  if (inp.IFORM != 0 && inp.IFORM != 1)
    stop_lines(c.out, {"ERROR: Invalid option for IFORM, IFORM = " + std::to_string(inp.IFORM),
                       "       IFORM = 0 writes tagged headers, IFORM = 1 one-line headers."});
}

}  // namespace

std::string variables_line(char letter, int32_t n) {
  std::string line = " variables=t";
  for (int32_t i = 1; i <= n; ++i) line += std::string(",") + letter + std::to_string(i);
  return line + ",wav";
}

NearestPanel nearest_detail_panel(const geometry::PANEL_ARRAYS& pa, int32_t nsheet,
                                  const float point[3]) {
  NearestPanel best;
  float best_d2 = std::numeric_limits<float>::max();
  int32_t c = 0, a = 0;
  for (int32_t s = 1; s <= nsheet; ++s) {
    const int32_t NP1 = pa.NP1(s), NP2 = pa.NP2(s), NP = pa.NP(s);
    if (pa.MP(s) == 0 || pa.KP(s) == 3) {
      c += (NP1 - 2) * (NP2 - 2);
      a += NP;
      continue;
    }
    for (int32_t i = 1; i <= NP; ++i) {
      const int32_t p = a + i;
      if (pa.indom(p) == 0) continue;
      ++c;
      const float dx = pa.xct(1, p) - point[0], dy = pa.xct(2, p) - point[1],
                  dz = pa.xct(3, p) - point[2];
      const float d2 = dx * dx + dy * dy + dz * dz;
      if (d2 < best_d2) {
        best_d2 = d2;
        best = {c, p};
      }
    }
    a += NP;
  }
  return best;
}

void write_position_record(int32_t unit, const float* xyz, int32_t npoints, float scale) {
  std::vector<float> v(static_cast<size_t>(std::max(npoints, 0)) * 3);
  for (size_t i = 0; i < v.size(); ++i) v[i] = xyz[i] * scale;
  if (v.empty()) {
    if (const rt::IoStatus st = rt::write_text_record(unit, ""); !st.ok())
      support::stop_result_failure(6, "ERROR: Not able to write into file.", "FILES", unit, st);
    return;
  }
  if (const rt::IoStatus st = rt::write_fmt(unit, "(1P100E14.6)", std::span<const float>(v));
      !st.ok())
    support::stop_result_failure(6, "ERROR: Not able to write into file.", "FILES", unit, st);
}

bool time_series_open(const OutputFileUnits& u) {
  for (int32_t unit : {u.origin_track,   u.motion,       u.motion_vel,         u.motion_acc,
                       u.relative,       u.deck_heights, u.pressure,           u.pressure_detail,
                       u.pressure_deck,  u.acceleration, u.elevation,          u.wave_force,
                       u.panel_pressure, u.morison,      u.added_resistance,   u.point_force,
                       u.strip_force,    u.drift_force,  u.offbody_kinematics, u.wave_added_drift,
                       u.aux_force,      u.dll_force,    u.panel_stream,       u.waterline_stream,
                       u.rigid_transform})
    if (unit != 0) return true;
  for (int32_t unit : u.animation)
    if (unit != 0) return true;
  for (int32_t unit : u.force_components)
    if (unit != 0) return true;
  return u.rate_pressure != 0 || u.mterm_rate != 0;
}

// The files the run reads, by the member that names them.
std::vector<support::RunFile> run_inputs(const input::TavikInp& inp) {
  return input::run_input_files(inp);
}

// The result files named by members (a name formed from a member keeps the
// member's name); fixed names and the animation's are left out.
std::vector<support::RunFile> run_outputs(const input::TavikInp& inp,
                                          const REGULATION_SYSTEMS& regulation) {
  std::vector<support::RunFile> out;
  auto add = [&](const char* member, const std::string& name,
                 std::initializer_list<const char*> suffixes = {""}) {
    if (!given(name) || rt::trim_right(name).empty()) return;
    for (const char* suffix : suffixes) out.push_back({member, trimmed(name) + suffix});
  };
  add("FILEMOT", inp.FILEMOT, {"", "_vel", "_acc"});
  add("FILEFRC", inp.FILEFRC, {"", "_wadd", "_faux", "_fdll"});
  if (given(inp.DETFRC))
    for (const ForceKind& kind : force_kinds)
      out.push_back({"DETFRC", trimmed(inp.DETFRC) + kind.suffix});
  if (hull_rate_files_written(inp))
    for (const HullRateFile& f : hull_rate_files)
      out.push_back({"DETFRC", trimmed(inp.DETFRC) + f.suffix});
  add("SHIPPAR", inp.SHIPPAR, {"", ".restar"});
  add("FILEREL", inp.FILEREL, {"", "_greenwater"});
  add("FILEPRESS", inp.FILEPRESS, {"", "2"});
  add("FILEPRESS_GRN", inp.FILEPRESS_GRN);
  add("FILEACCEL", inp.FILEACCEL);
  add("FILEWEL", inp.FILEWEL);
  add("FILEPR", inp.FILEPR, {"", "Morison"});
  add("FILEAVD", inp.FILEAVD);
  add("FILEPF", inp.FILEPF);
  add("FILERUD", inp.FILERUD);
  add("FILEDRF", inp.FILEDRF);
  add("FILE_PANDAT", inp.FILE_PANDAT);
  add("FILE_WLDAT", inp.FILE_WLDAT);
  add("FILE_XY0", inp.FILE_XY0);
  add("FILEWP", inp.FILEWP, {".vtf"});
  // The adaptive autopilot's drift log (replaced by the run) and navigation
  // diary (extended by it), only when that autopilot writes them.
  if (inp.IRUD > 0 && inp.MODE_PILOT == 3) {
    add("FILE_DRIFT", inp.FILE_DRIFT);
    add("FILE_NAV", inp.FILE_NAV);
  }
  // The regulation dump and intermediate-variable file only when the
  // regulation systems write them: the preset REGOUT alone names no output.
  const REGULATION_SYSTEMS& rs = regulation;
  if (rs.dump_unit != 0) add("REGOUT", inp.REGOUT);
  if (rs.variable_unit != 0)
    out.push_back({"the intermediate-variable file of FILE_REG", trimmed(rs.variable_file)});
  return out;
}

// Before the first result is written: no result may be one of the run's
// inputs, and every result's stem is locked for the run, so that a second
// run writing the same series stops at once instead of mixing its lines in.
void claim_run_outputs(const FilesContext& c, const REGULATION_SYSTEMS& regulation) {
  // The restart file a restart reads is the one it replaces: an output only.
  const std::vector<support::RunFile> inputs = run_inputs(c.inp);
  const std::vector<support::RunFile> outputs = run_outputs(c.inp, regulation);
  support::refuse_outputs_on_inputs(c.out, "FILES", inputs, outputs);
  for (const support::RunFile& f : outputs)
    support::lock_output_stem(c.out, support::output_stem(f.name));
}

void check_journal_setup(const input::TavikInp& inp, const RunState& run,
                         const input::RunValues& now) {
  const int32_t P = run.units.listing;
  const std::string prefix = trimmed(inp.FILEJOU);
  const std::string record = input::journal_setup_record_name(prefix);
  const std::optional<input::RunValues> recorded = input::read_journal_setup_record(prefix);
  if (!recorded) {
    const std::string line =
        "WARNING: The journals " + prefix + ".jou* have no record " + record +
        " of their set-up (an earlier build of tavik_setup wrote them): ALENGTH, SEA_DEPTH, "
        "the symmetry flag and the sheet file are not checked against this run.";
    note(P, line);
    return;
  }
  const std::optional<input::ValueDifference> d = input::first_difference(*recorded, now);
  if (!d) return;
  std::string why;
  if (d->member == "FILE_SSG" || d->member == "FILE_FS") {
    const std::string file = trimmed(d->member == "FILE_SSG" ? inp.FILE_SSG : inp.FILE_FS);
    why = "The sheet file " + file + " (" + d->member + ") is not the one the journals " + prefix +
          ".jou* were set up from: its contents differ from the set-up's (" + record +
          "). Run tavik_setup again on this sheet file.";
  } else if (d->member == "ISYM") {
    why = "The journals " + prefix + ".jou* were set up for the symmetry flag " + d->recorded +
          " of the sheet file, and the sheet file " + trimmed(inp.FILE_SSG) + " of this run has " +
          d->now + " (" + record + "). Run tavik_setup again on this sheet file.";
  } else {
    why = "The journals " + prefix + ".jou* were set up with " + d->member + " = " + d->recorded +
          " (" + record + "), and this run has " + d->member + " = " + d->now +
          ". Run tavik_setup again with this " + d->member + ", or give the set-up's.";
  }
  stop_lines(P, {"ERROR: Error detected in PRELIM:", why});
}

void FILES(input::TavikInp& inp, RunState& run, BodyState& body, const geometry::PANEL_ARRAYS& pa,
           const MORISON_DATA& morison, const REGULATION_SYSTEMS& regulation, OutputState& output,
           MotionsState& motions, OFFBODY_DIMS& offbody) {
  FilesContext c{inp, run, body,     pa,      morison, run.units.listing, run.first_step,
                 {},  {},  &motions, &offbody};
  refuse_options(c);
  claim_run_outputs(c, regulation);
  // A restart continues each series where it stood at the restart step; a
  // fresh run's series replace the earlier ones, whose marks go with them.
  if (inp.ISTART != 0)
    input::load_series_marks(run.restart_name, run.first_step);
  else
    input::forget_series_marks(run.restart_name);
  if (inp.NTIME_PDET >= 0) detail_panel_dump(c);
  c.displacement_line = variables_line('d', run.dims.nmot);
  c.force_line = variables_line('f', run.dims.nmot);
  journal_files(c);
  if (given(inp.FILE_CSTMF)) constant_memory_flow_file(c);
  origin_track(c);
  motion_files(c);
  point_files(c);
  prescribed_motion_files(inp, c.out, motions, run.output_units, loading_frame(run));
  animation_start(c, output);
  wave_force_file(c);
  force_component_files(c);
  single_purpose_files(c);
}

}  // namespace tavik::solve

#include "snapshots/snapshots_main.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "input/input_files.hpp"
#include "runtime/farray.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/namelist.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "snapshots/snapshot_run_data.hpp"
#include "snapshots/snapshot_worker.hpp"
#include "support/run/banner.hpp"
#include "support/run/command_line.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/run/named_values.hpp"
#include "support/run/run_startup.hpp"
#include "support/run/text_utils.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::snapshots {

namespace {

constexpr int32_t max_namelist_times = 5'000'001;
constexpr int32_t max_listed_times = 10'000;
constexpr size_t mode_length = 5;

void line(std::string_view text) {
  (void)rt::write_list(print_unit, text);
}

[[noreturn]] void stop_after(std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) line(l);
  support::error_stop();
}

constexpr const char* routine = "snapshots_main";

// The keyword's text; with whole, a value longer than length is refused
// (a file name), else it is cut (MODE: its first characters decide).
std::string keyword_text(std::string_view name, size_t length, bool whole) {
  std::string value(length, ' ');
  int32_t status = 0;
  if (whole)
    support::GetKnownArgWhole(name, value, status, print_unit, routine);
  else
    support::GetKnownArg(name, value, status);
  return value;
}

// A scale keyword given with a value that is no number is refused, never
// replaced by the default.
float keyword_scale(std::string_view name) {
  float value = 0.0f;
  int32_t status = 0;
  support::GetKnownArgReal(name, value, status);
  if (status == -1 || status == -3)
    stop_after({std::string("ERROR: Error detected in ") + routine + ":",
                "The value of /" + std::string(name) + " is no finite number."});
  return status == 0 ? value : 1.0f;
}

// A file name longer than its 200 characters would name another file.
void check_name_length(std::string_view member, std::string& text) {
  if (rt::trimmed_length(text) > name_length)
    stop_after(
        {std::string("ERROR: Error detected in ") + routine + ":",
         std::string(member) + " is longer than " + std::to_string(name_length) + " characters."});
  text = rt::fixed(text, name_length);
}

// Scales that are positive numbers, whatever the source of the definition:
// lengths and masses of the load cases are divided and multiplied by them.
void check_scales(const SnapshotDefinition& def) {
  for (const auto& [name, value] : {std::pair{"SC_LEN (/LENGTH_SCALE)", def.SC_LEN},
                                    std::pair{"SC_MAS (/MASS_SCALE)", def.SC_MAS}})
    if (!(value > 0.0f) || !std::isfinite(value))
      stop_after({std::string("ERROR: Error detected in ") + routine + ":",
                  std::string(name) + " = " +
                      std::string(rt::trim(rt::list_directed_value(value))) +
                      ": a scale factor must be a positive number."});
}

// The older list format: the run's input file name, then one time a record
// until the end of the file, the first negative time or 10,000 times.
//   [in] group: the failed read of the namelist group, whose reason is told
//        when the file is no list either
void read_time_list(SnapshotDefinition& def, const rt::NamelistStatus& group) {
  (void)rt::rewind_unit(snapshot_input_unit);
  std::string record;
  auto unreadable = [&] {
    if (group.group_found)
      line("ERROR: SNAPSHOT_DATA, line " + std::to_string(group.line_number) + ": " +
           group.message);
    stop_after({"Error: Error while reading snapshot namelist.",
                "       Check the input of *_snapshot.inp."});
  };
  if (!rt::read_text_record(snapshot_input_unit, record).ok()) unreadable();
  def.FILE = record;
  check_name_length("The run input file name", def.FILE);
  def.TIME.clear();
  while (static_cast<int32_t>(def.TIME.size()) < max_listed_times) {
    float t = 0.0f;
    const rt::IoStatus st = rt::read_list(snapshot_input_unit, t);
    if (st.end_of_file()) break;
    if (!st.ok() || !std::isfinite(t)) unreadable();
    if (t < 0.0f) break;
    def.TIME.push_back(t);
  }
  def.NSTEP = 0;
}

// The regular series TSTART + k DELT, k = 0 ... NSTEP, in place of the list.
void regular_series(SnapshotDefinition& def, int32_t listed, double TSTART, double TLAST,
                    double DELT) {
  const double closure = static_cast<double>(0.1f);
  if (std::fabs(TSTART - TLAST + def.NSTEP * DELT) > closure * DELT) {
    (void)rt::write_list(print_unit, std::string(47, ' '));
    line("** ERROR: WRONG INPUT FOR TIME DOMAIN STRUCTURE ANALYSIS.");
    line("          PLEASE CHECK THE INPUT VALUE OF NSTEP,");
    line("          TSTART,TLAST AND DELT.");
    (void)rt::write_list(print_unit, "          TSTART = ,", TSTART, "TLAST= ,", TLAST);
    (void)rt::write_list(print_unit, "          AND DELT = .", DELT);
    (void)rt::write_list(print_unit, std::string(47, ' '));
    support::error_stop();
  }
  (void)rt::write_list(print_unit, "** INFO: The input snapshots number is: ", listed);
  (void)rt::write_list(print_unit, "          The real snapshots number is overwritten by NSTEP+1 ",
                       def.NSTEP + 1);
  line("          The real snapshots time steps are decided by TSTART/DELT/NSTEP");
  def.TIME.assign(static_cast<size_t>(def.NSTEP) + 1, 0.0f);
  for (int32_t k = 0; k <= def.NSTEP; ++k)
    def.TIME[static_cast<size_t>(k)] = static_cast<float>(TSTART + k * DELT);
}

void read_prompted(SnapshotDefinition& def) {
  auto unreadable = [] { stop_after({"ERROR: The answer cannot be read."}); };
  line("Give file name of input-file (including extension):");
  std::string record;
  if (!rt::read_text_record(input_unit, record).ok()) unreadable();
  def.FILE = record;
  check_name_length("The run input file name", def.FILE);
  def.TIME.clear();
  while (static_cast<int32_t>(def.TIME.size()) < max_listed_times) {
    line("Next snapshot (give negative value to complete input):");
    float t = 0.0f;
    if (!rt::read_list(input_unit, t).ok() || !std::isfinite(t)) unreadable();
    if (t < 0.0f) break;
    def.TIME.push_back(t);
  }
  line("Length scaling (panel unit/FEM unit)");
  if (!rt::read_list(input_unit, def.SC_LEN).ok() || !std::isfinite(def.SC_LEN)) unreadable();
  line("Mass scaling (panel unit/FEM unit)");
  if (!rt::read_list(input_unit, def.SC_MAS).ok() || !std::isfinite(def.SC_MAS)) unreadable();
  def.NSTEP = 0;
}

void open_snapshot_input(const std::string& INPUT) {
  const std::string stem = input::strip_extension(rt::trim_right(INPUT));
  input::check_input_exists(stem + ".inp", print_unit);
  int32_t ierr = 0;
  support::OPNFIL(snapshot_input_unit, "", INPUT, "", "OLD", "FORMATTED", ierr);
  if (ierr != 0) support::OPNFIL(snapshot_input_unit, "", INPUT, ".inp", "OLD", "FORMATTED", ierr);
  if (ierr != 0)
    stop_after({"ERROR: Neither " + std::string(rt::trim_right(INPUT)) + " nor " +
                std::string(rt::trim_right(INPUT)) +
                ".inp can be opened as the snapshot input file"});
}

}  // namespace

SnapshotIdentity snapshots_ident() {
  return {rt::fixed("TAVIK_SNAPSHOTS", 20),
          rt::fixed("Pick snapshots from the time series", 100),
          rt::fixed(support::get_version_text(), 10),
          std::string(10, ' '),
          std::string(100, ' '),
          rt::fixed(support::build_date_text(__DATE__), 11)};
}

void read_snapshot_input(SnapshotDefinition& def) {
  rt::FArray<float, 1> TIME(max_namelist_times);
  double TSTART = 0.0, TLAST = 0.0, DELT = 0.0;
  def.NSTEP = 0;
  rt::Namelist group("SNAPSHOT_DATA");
  // The names are bound one character longer than they may be, so that a
  // longer one is refused instead of cut.
  group.add("FILE", def.FILE, name_length + 1)
      .add("PREFIX", def.PREFIX, name_length + 1)
      .add("TIME", TIME)
      .add("SC_LEN", def.SC_LEN)
      .add("SC_MAS", def.SC_MAS)
      .add("TSTART", TSTART)
      .add("TLAST", TLAST)
      .add("DELT", DELT)
      .add("NSTEP", def.NSTEP)
      .finite_only();
  if (const rt::NamelistStatus st = group.read(snapshot_input_unit); !st.ok()) {
    read_time_list(def, st);
    return;
  }
  check_name_length("SNAPSHOT_DATA: FILE", def.FILE);
  check_name_length("SNAPSHOT_DATA: PREFIX", def.PREFIX);
  if (TSTART < 0.0 || TLAST < 0.0 || DELT < 0.0 || def.NSTEP < 0) {
    (void)rt::write_list(print_unit, std::string(47, ' '));
    line("** ERROR: THE FIRST POINT (TSTART), THE LAST ");
    line("POINT(TLAST) IN TIME");
    line("          AND THE NUMBER OF TIME STEPS (NSTEP) ");
    line("          HAVE TO BE LARGER THAN ZERO.");
    (void)rt::write_list(print_unit, std::string(47, ' '));
    support::error_stop();
  }
  int32_t listed = 0;
  while (listed < max_namelist_times && TIME(listed + 1) != 0.0f) ++listed;
  if (def.NSTEP > 0) {
    regular_series(def, listed, TSTART, TLAST, DELT);
    return;
  }
  def.TIME.assign(TIME.data(), TIME.data() + listed);
}

std::vector<std::string> worker_code_lines(int32_t code) {
  static const std::pair<int32_t, const char*> table[] = {
      {-10, "ERROR: Could not find or read inp-file"},
      {-11, "ERROR: Could not open log_nml file"},
      {-20, "ERROR: Could not find or read ssg-file"},
      {-30, "ERROR: Could not find or read par-file"},
      {-99, "ERROR: Error in memory allocation"},
      {-100, "ERROR: Error opening geometry file"},
      {-101, "ERROR: Error writing to load output file"},
      {-1001, "ERROR: Unable to open motion file"},
      {-1002, "ERROR: Unable to open velocity file"},
      {-1003, "ERROR: Unable to open acceleration file"},
      {-1101, "ERROR: Unable to open file with pressure data"},
      {-1102, "ERROR: Inconsistent number of panels between pressure file and geometry file"},
      {-1121, "ERROR: Unable to open file with Morison load data"},
      {-1122,
       "ERROR: Inconsistent number of Morison elements or nodes between Morison load file "
       "and Morison geometry file"},
      {-1123, "ERROR: Unable to read data from file with Morison loads"},
      {-1131, "ERROR: Invalid segment counts in the Morison geometry file"},
      {-1201, "ERROR: Unable to open file with point force data"},
      {-1301, "ERROR: Unable to open file with auxiliary force data"},
      {-2001, "ERROR: Unable to read data from motion file"},
      {-2002, "ERROR: Unable to read data from velocity file"},
      {-2003, "ERROR: Unable to read data from acceleration file"},
      {-2101, "ERROR: Unable to read data from file with pressures"},
      {-2201, "ERROR: Unable to read data from file with point forces"},
      {-2301, "ERROR: Unable to read data from file with auxiliary forces"},
      {-2401, "ERROR: Unable to read data from file with external dll forces"},
      {-2501, "ERROR: Unable to read data from file with forces"},
      {-3001, "ERROR: Misaligned time records"},
      {-3501, "ERROR: First snapshot is before start of time series"},
      {-3502,
       "ERROR: No snapshot time is given (TIME lists none and NSTEP is 0): the load case "
       "file would hold no load case"},
      {-3503, "ERROR: A value of the load case is no finite number"},
      {-4001, "ERROR: Snapshot is after end of time series for motions"},
      {-4002, "ERROR: Snapshot is after end of time series for pressures"},
      {-4003, "ERROR: Snapshot is after end of time series for forces"},
      {-4004, "ERROR: Snapshot is after end of time series for Morison loads"},
      {-4005, "ERROR: Snapshot is after end of time series for auxiliary forces"},
      {-4006, "ERROR: Snapshot is after end of time series for external dll forces"},
      {-10001, "ERROR: Error writing IEND card"},
  };
  if (code == 0) return {"Successful completion"};
  for (const auto& [c, text] : table)
    if (c == code) return {text};
  return {"ERROR: The snapshot worker ended with code " + std::to_string(code)};
}

void snapshots_main() {
  const SnapshotIdentity id = snapshots_ident();
  std::string listing = "Tavik_snapshots.lis";
  support::NAMSTR("PUT", "OUTNAME", listing);
  int32_t status = 0;
  support::PRGINI({rt::trim_right(id.name), rt::trim_right(id.title), id.version, id.text4,
                   id.text5, id.date, "SHORT"},
                  status);
  int32_t in = input_unit, out = print_unit;
  support::UNITPR(1, in, out);

  std::string MODE = keyword_text("MODE", mode_length, false);
  if (rt::trim(MODE).empty()) MODE = rt::fixed("BATCH", mode_length);
  support::UPCASE(MODE, static_cast<int32_t>(mode_length));
  std::string INPUT(rt::trim_right(keyword_text("INPUT", name_length, true)));
  if (INPUT.empty()) INPUT = "snaps";

  SnapshotDefinition def;
  def.FILE = std::string(name_length, ' ');
  def.PREFIX = rt::fixed("snap", name_length);
  if (rt::trim_right(MODE) == "BATCH") {
    open_snapshot_input(INPUT);
    def.SC_LEN = keyword_scale("LENGTH_SCALE");
    def.SC_MAS = keyword_scale("MASS_SCALE");
    read_snapshot_input(def);
    (void)rt::close_unit(snapshot_input_unit);
  } else {
    read_prompted(def);
  }
  check_scales(def);

  int32_t code = 0;
  snapshot_worker(def.FILE, def.PREFIX, def.TIME, static_cast<int32_t>(def.TIME.size()), def.SC_LEN,
                  def.SC_MAS, def.NSTEP, print_unit, code);
  for (const std::string& l : worker_code_lines(code)) line(l);
  // A failed worker is an error stop: the listing lacks the last line and
  // the process says so.
  if (code != 0) support::error_stop();
  support::write_finished_success(print_unit);
  support::PRGEND(rt::trim_right(id.name));
}

}  // namespace tavik::snapshots

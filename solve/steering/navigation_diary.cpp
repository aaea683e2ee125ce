#include "solve/steering/navigation_diary.hpp"

#include <cmath>
#include <ctime>
#include <initializer_list>

#include "input/input_files.hpp"
#include "input/journal_files.hpp"
#include "input/series_marks.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/waves/wave_setup.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

[[noreturn]] void diary_stop(int32_t listing, std::initializer_list<std::string> lines) {
  for (const std::string& l : lines) (void)rt::write_list(listing, l);
  support::error_stop();
}

void checked(int32_t listing, int32_t unit, const rt::IoStatus& st) {
  if (!st.ok())
    support::stop_result_failure(listing, "ERROR: Not able to write into file.", "init_poslog",
                                 unit, st);
}

std::string diary_line() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char date[16], clock[16];
  std::strftime(date, sizeof date, "%Y%m%d", &t);
  std::strftime(clock, sizeof clock, "%H%M%S", &t);
  return std::string("# Diary date: ") + date + " time: " + clock + ".000";
}

// A file this run writes already on another unit (FILE_DRIFT = FILEMOT):
// two writers would mix their lines in one file, and the other's would be
// lost.
void refuse_second_writer(int32_t P, const std::string& name) {
  const rt::FileInfo f = rt::inquire_file(name);
  if (f.opened)
    diary_stop(
        P, {"ERROR: Error detected in 'init_poslog'",
            "The file " + name + " is written by this run already (unit " + std::to_string(f.unit) +
                "): give the drift log and the navigation diary names of their own."});
}

}  // namespace

std::string condition_check_sum(const ConditionInputs& c) {
  // The weights are fixed once: a diary written with others is refused.
  double s = 1.0 * c.ndof;
  auto normalised = [&](const std::vector<float>& m) {
    if (c.ndof < 1 || m.empty()) return 0.0;
    double sum = 0, big = 0;
    for (float v : m) sum += v, big = std::max(big, double{v});
    return big != 0.0 ? sum / big : 0.0;
  };
  s += 3.0 * normalised(c.mass) + 7.0 * normalised(c.restoring);
  s += 11.0 * c.SPEEDX + 13.0 * c.NOMEGA;
  if (waves::sea_given_by_model(c.IWAVE_MODEL)) {
    s += 17.0 * c.IWAVE_MODEL;
    const std::string_view f = rt::trim_right(c.IWAVE_FILE);
    for (size_t i = 0; i < f.size(); ++i)
      s += (0.5 + 0.01 * static_cast<double>(i + 1)) * static_cast<unsigned char>(f[i]);
  } else {
    for (int32_t k = 1; k <= c.NOMEGA && static_cast<size_t>(k) <= c.PERIOD.size(); ++k) {
      const size_t i = static_cast<size_t>(k - 1);
      s += 19.0 * k * c.PERIOD[i] + 23.0 * k * c.BETA[i] + 29.0 * k * c.AMPLTD[i] +
           31.0 * k * c.PHASE[i];
    }
  }
  s += 37.0 * c.XMTN_RUD + 41.0 * c.YMTN_RUD + 43.0 * c.ZMTN_RUD + 47.0 * c.IRUD;
  for (int32_t k = 1; k <= c.IRUD && static_cast<size_t>(k) <= c.RUD_CL.size(); ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    s += 53.0 * k * c.RUD_CL[i] + 59.0 * k * c.RUD_AR[i] + 61.0 * k * c.RUD_XR[i] +
         67.0 * k * c.RUD_YR[i] + 71.0 * k * c.RUD_ZR[i];
  }
  s += 73.0 * c.TPILOT + 79.0 * c.CDAMP1 + 83.0 * c.CDAMP2 + 89.0 * c.CDAMP6 + 97.0 * c.VDAMP +
       101.0 * c.MODE_PILOT;
  const std::string text = rt::format("(ES20.5)", s);
  return rt::fixed(rt::trim(text), 20);
}

namespace {

bool comment_line(const std::string& l) {
  return l.find('#') != std::string::npos || l.find("//") != std::string::npos;
}

// The four head lines of a new diary: the check sum, the caption, the
// column names and the run's diary line.
void write_diary_head(int32_t P, int32_t u, const std::string& sum) {
  checked(P, u, rt::write_list(u, "# Check sum to identify condition: " + sum));
  checked(P, u, rt::write_list(u, "//caption \"Navigation Log\"  # Easyplot label text"));
  checked(P, u,
          rt::write_fmt(
              u, "(A)",
              " //col_name index rudder drift_pos drift_vel drift_acc yaw_pos yaw_vel yaw_acc"));
  checked(P, u, rt::write_list(u, diary_line()));
}

// The lines of an existing diary (each cut at 130 characters), read on u
// from its position up to byte `end` (to its end when end < 0).
std::vector<std::string> diary_lines(int32_t u, int64_t end) {
  std::vector<std::string> lines;
  for (std::string line;
       (end < 0 || rt::unit_position(u) < end) && rt::read_text_record(u, line).ok();)
    lines.push_back(rt::fixed(line, 130));
  return lines;
}

// The rows of an existing diary: its check sum against the condition's,
// then every data line in solver units; room for `rows` more.
void load_diary_rows(int32_t P, const std::string& name, const std::vector<std::string>& lines,
                     const std::string& sum, float GRAV, int32_t rows, MOTION_FIT_DATA& lmot) {
  int32_t count = 0;
  for (const std::string& l : lines) count += comment_line(l) ? 0 : 1;
  lmot.exp.assign(static_cast<size_t>(count + rows), FIT_ROW{});
  lmot.nexp = count;
  if (lines.empty()) return;
  const size_t colon = lines[0].find(':');
  if (colon == std::string::npos)
    diary_stop(P,
               {"ERROR: Error detected in 'init_poslog'", "False check sum line in file:", name});
  std::string old;
  (void)rt::read_list_from(lines[0].substr(colon + 1), old);
  old = rt::fixed(rt::trim(old), 20);
  (void)rt::write_list(P, "");
  (void)rt::write_list(P, "Check sum from nav-file      = " + old);
  (void)rt::write_list(P, "Check sum based on inp-file  = " + sum);
  (void)rt::write_list(P, "");
  if (old != sum)
    diary_stop(P, {"ERROR: Error detected in INIT_POSLOG:",
                   "The difference in above check sum is suspicious!!!",
                   "Please use another .nav file..."});
  int32_t k = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (comment_line(lines[i])) continue;
    ++k;
    FIT_ROW& r = lmot.exp[static_cast<size_t>(k - 1)];
    int32_t index = 0;
    const rt::IoStatus st = rt::read_list_from(lines[i], index, r.rudder, r.drift_pos, r.drift_vel,
                                               r.drift_acc, r.yaw_pos, r.yaw_vel, r.yaw_acc);
    if (!st.ok())
      diary_stop(
          P, {"ERROR: Error detected in 'init_poslog'", "Missing columns in NAV file",
              "Detected near index: " + std::to_string(k), std::string(rt::trim_right(lines[i]))});
    const float to_rad = 0.017453294f, sg = std::sqrt(GRAV);
    r.rudder *= to_rad, r.yaw_pos *= to_rad;
    r.drift_vel /= sg, r.drift_acc /= GRAV;
    r.yaw_vel *= to_rad / sg, r.yaw_acc *= to_rad / GRAV;
  }
}

}  // namespace

int32_t open_navigation_diary(int32_t P, const std::string& FILE_NAV, const ConditionInputs& c,
                              float GRAV, float TMAX, float TSTEP, const POSLOG_DATA& log,
                              MOTION_FIT_DATA& lmot, bool restart) {
  const std::string name(rt::trim_right(FILE_NAV));
  refuse_second_writer(P, name);
  const int32_t u = input::get_free_unit();
  const int32_t rows = static_cast<int32_t>(TMAX / TSTEP) / log.nfit_steps + 1;
  const std::string sum = condition_check_sum(c);
  if (restart) {
    // A restarted run continues the diary of its session exactly where it
    // stood at the restart step (the rows it wrote later are cut, as every
    // series is) and adds no diary line: the session goes on.
    int32_t fresh = 0;
    input::INITFIL(P, u, name, 1, 1, -1, fresh, "OLD");
    if (fresh == 1) {
      write_diary_head(P, u, sum);
      lmot.exp.assign(static_cast<size_t>(rows), FIT_ROW{});
      lmot.nexp = 0;
      return u;
    }
    const int64_t mark = rt::unit_position(u);
    (void)rt::rewind_unit(u);
    const std::vector<std::string> lines = diary_lines(u, mark);
    load_diary_rows(P, name, lines, sum, GRAV, rows, lmot);
    return u;
  }
  rt::OpenSpec spec;
  spec.file = name;
  if (!rt::file_exists(name)) {
    spec.status = rt::FileStatus::New;
    if (!rt::open_unit(u, spec).ok())
      diary_stop(P, {"ERROR: Error detected in 'init_poslog'", "Not able to to open new: " + name});
    // Its length at each restart save is kept, so that a restart continues it.
    input::register_series(u, name);
    write_diary_head(P, u, sum);
    // As many rows as the run's fits (the rows of a new diary are the run's own).
    lmot.exp.assign(static_cast<size_t>(rows), FIT_ROW{});
    lmot.nexp = 0;
    return u;
  }
  spec.status = rt::FileStatus::Old;
  spec.action = rt::Action::Read;
  if (!rt::open_unit(u, spec).ok())
    diary_stop(P, {"ERROR: Error detected in 'init_poslog'", "Not able to to open old: " + name});
  const std::vector<std::string> lines = diary_lines(u, -1);
  (void)rt::close_unit(u);
  load_diary_rows(P, name, lines, sum, GRAV, rows, lmot);
  spec.action = rt::Action::ReadWrite;
  spec.position = rt::Position::Append;
  if (!rt::open_unit(u, spec).ok())
    diary_stop(P, {"ERROR: Error detected in 'init_poslog'", "Not able to to open old: " + name});
  input::register_series(u, name);
  checked(P, u, rt::write_list(u, diary_line()));
  return u;
}

int32_t open_drift_log(int32_t P, const std::string& FILE_DRIFT, bool restart) {
  const std::string name(rt::trim_right(FILE_DRIFT));
  refuse_second_writer(P, name);
  const int32_t u = input::get_free_unit();
  if (restart) {
    // A restarted run continues the log as the restart's step left it.
    int32_t fresh = 0;
    input::INITFIL(P, u, name, 1, 1, 2, fresh, "REPLACE");
    if (fresh != 1) return u;
  } else {
    // The previous run's drift log stays whole in "<name>.bak", as a
    // previous series does, so that a rerun that fails does not take it.
    if (rt::file_kind(name) == "a regular file") {
      int32_t ist = 0;
      support::RENFIL(name, name + ".bak", ist);
      if (ist != 0 && ist != 1)
        diary_stop(P, {"ERROR: Error detected in 'init_poslog'", "Not able to to open: " + name,
                       "The previous file " + name + " cannot be moved to " + name + ".bak."});
    }
    rt::OpenSpec spec;
    spec.file = name;
    spec.status = rt::FileStatus::Replace;
    if (!rt::open_unit(u, spec).ok())
      diary_stop(P, {"ERROR: Error detected in 'init_poslog'", "Not able to to open: " + name});
    // Its length at each restart save is kept, so that a restart continues it.
    input::register_series(u, name);
  }
  checked(P, u, rt::write_fmt(u, "(A)", "//caption \"Drift Log\"  # Easyplot label text"));
  checked(P, u, rt::write_fmt(u, "(A)", "//col_name drift slow_drift theta slow_theta  rudder"));
  return u;
}

void poslog_write(int32_t P, int32_t unit, const POSLOG_DATA& log, const MOTION_FIT_DATA& lmot,
                  float GRAV) {
  if (lmot.nfit < lmot.nseg) return;
  const int32_t n = log.nfit_steps / log.nlog_steps;
  const int32_t r = lmot.nexp - lmot.nseg + 1;
  if (r < 1 || r > static_cast<int32_t>(lmot.exp.size())) return;
  const FIT_ROW& w = lmot.exp[static_cast<size_t>(r - 1)];
  const float to_deg = 57.295776f;
  for (int32_t i = 1; i <= n + 1 && i <= log.count; ++i) {
    const size_t at = static_cast<size_t>(i - 1);
    const float D = log.tlog[at] - log.tlog[0];
    checked(P, unit,
            rt::write_fmt(unit, "(6F12.3)", log.tlog[at] / std::sqrt(GRAV), log.drift[at],
                          w.drift_pos + w.drift_vel * D + 0.5f * w.drift_acc * D * D,
                          log.dir[at] * to_deg,
                          (w.yaw_pos + w.yaw_vel * D + 0.5f * w.yaw_acc * D * D) * to_deg,
                          w.rudder * to_deg));
  }
}

}  // namespace tavik::solve

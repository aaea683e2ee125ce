#include "support/run/run_startup.hpp"

#include <string>
#include <vector>

#include "platform/fatal_end.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/banner.hpp"
#include "support/run/command_line.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/run/named_values.hpp"
#include "support/run/program_entry.hpp"
#include "support/run/run_outputs.hpp"
#include "support/run/text_utils.hpp"

namespace tavik::support {

namespace {

// A file that cannot be opened at start-up ends the run with status 1.
[[noreturn]] void open_failure(std::string_view name, int32_t ierr) {
  ShowMessageBox(102, "Error opening " + std::string(name));
  std::string text(72, ' ');
  IOSTXT(ierr, text);
  ShowMessageBox(102, text);
  exit_program(1);
}

}  // namespace

void PRGINI(const ProgramIdentity& id, int32_t& status) {
  int32_t in = 0, out = 0;
  UNITPR(2, in, out);
  std::string program(id.PROGRAM);
  PRGNAM("PUT", program);
  OPNMLG(id.PROGRAM, out);
  INPOPN(id.PROGRAM, in);
  BANNER(out, id);

  std::vector<std::string> values(40);
  int32_t ngot = 0;
  IDNGET("GET", "INSTALLATION", values, 40, ngot);
  std::string installation(rt::trim_right(rt::fixed(values[0], 132)));
  for (size_t i = 1; i < static_cast<size_t>(ngot); ++i) {
    const std::string v(rt::trim_right(rt::fixed(values[i], 132)));
    if (installation.size() + 1 + v.size() > 80) break;
    installation += ' ';
    installation += v;
  }
  installation = rt::fixed(installation, 80);
  if (rt::trim_right(installation) != ",") NAMSTR("PUT", "INSTALLATION", installation);
  status = -1;
}

void OPNMLG(std::string_view program, int32_t unit) {
  std::string name(90, ' ');
  NAMSTR("GET", "OUTNAME", name);
  const std::string_view trimmed = rt::trim_right(name);
  int32_t ierr = 0;
  // A second run of the same name stops before it moves the first one's
  // listing aside.
  if (trimmed != "NOOPEN" && (trimmed.empty() || !rt::inquire_file(trimmed).opened))
    lock_output_stem(unit,
                     trimmed.empty() ? std::string(rt::trim_right(program)) : output_stem(trimmed));
  if (trimmed.empty()) {
    OPNFMT(unit, "", rt::trim_right(program), ".MLG", "NEW", ierr);
    if (ierr != 0) open_failure(MAKFNM("", rt::trim_right(program), ".MLG", 90), ierr);
  } else if (trimmed != "NOOPEN") {
    if (rt::inquire_file(trimmed).opened) return;
    OPNFMT(unit, "", trimmed, "", "NEW", ierr);
    if (ierr != 0) open_failure(name, ierr);
  } else {
    return;
  }
  // Each line reaches the file as it is written, so that the listing of a
  // run that is killed or hangs holds every line written so far.
  (void)rt::set_flush_each_record(unit, true);
  // A run cut short by a crash or a floating-point halt writes its last
  // lines here too.
  platform::set_fatal_listing(rt::inquire_unit(unit).name);
}

void INPOPN(std::string_view /*program*/, int32_t unit) {
  std::string name(256, ' ');
  NAMSTR("GET", "INPNAME", name);
  if (rt::trimmed_length(name) == 0) return;
  int32_t ierr = 0;
  OPNFIL(unit, "", name, "", "READ", "FORMATTED", ierr);
  if (ierr != 0) open_failure(rt::trim_right(name), ierr);
}

void PRGEND(std::string_view /*program*/) {
  int32_t in = 0, out = 0;
  UNITPR(2, in, out);
  const rt::IoStatus closed = rt::close_unit(out);
  if (!named_string("INPFILE").empty()) (void)rt::close_unit(in);
  if (!closed.ok()) stop_output_failure(-1, "PRGEND", closed);
}

void write_finished_success(int32_t unit, std::string_view line) {
  // The listing itself first: a line it lost (a full disk) fails the run
  // before any output replaces an earlier one.
  const rt::IoStatus before = rt::flush_unit(unit);
  if (!before.ok()) stop_output_failure(-1, "write_finished_success", before);
  commit_run_outputs(unit);
  rt::IoStatus st = rt::write_list(unit, line);
  if (st.ok()) st = rt::flush_unit(unit);
  if (!st.ok()) stop_output_failure(-1, "write_finished_success", st);
}

static_assert(max_listed_run_name + 4 == named_key_length, "<run>.LIS fills the key's value");

std::string listed_run_name(std::string_view default_name, int32_t unit) {
  std::string value(200, ' ');
  int32_t status = 0;
  GetKnownArg("INPUT", value, status);
  const int32_t n = LENTRM(value);
  if (status == -4 || static_cast<size_t>(n) > max_listed_run_name) {
    (void)rt::write_list(unit, "ERROR: The run name given by /INPUT is longer than " +
                                   std::to_string(max_listed_run_name) +
                                   " characters, the most its listing name <run>.LIS allows.");
    error_stop();
  }
  return n == 0 ? std::string(default_name) : value.substr(0, static_cast<size_t>(n));
}

void GetKnownArgWhole(std::string_view name, std::string& value, int32_t& status, int32_t unit,
                      std::string_view routine) {
  GetKnownArg(name, value, status);
  if (status != -4) return;
  (void)rt::write_list(unit, "ERROR: Error detected in " + std::string(routine) + ":");
  (void)rt::write_list(unit, "The value of /" + std::string(name) + " is longer than " +
                                 std::to_string(value.size()) + " characters.");
  error_stop();
}

}  // namespace tavik::support

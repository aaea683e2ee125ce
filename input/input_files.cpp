#include "input/input_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/fp_env.hpp"
#include "platform/system_info.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/text_utils.hpp"

namespace tavik::input {

namespace {

// Whether a failed open may succeed when tried again: the file is held by
// another process or the system is short of a resource for a moment.
bool transient_open_failure(const std::string& name) {
  // Without blocking: a FIFO opened for reading would wait for a writer.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return false;  // the system lets it be read: the obstacle is not a passing one
  }
  return errno == EBUSY || errno == ETXTBSY || errno == EAGAIN || errno == EINTR;
}

}  // namespace

int32_t get_free_unit() {
  int32_t& counter = input_files_state.unit_counter;
  while (rt::is_open(counter)) ++counter;
  return counter++;
}

void check_input_exists(std::string_view file_name, int32_t message_unit) {
  const std::string name(rt::trim_right(file_name));
  if (rt::file_exists(name)) return;
  rt::write_list(message_unit, "ERROR: The input file " + name + " does not exist!!!");
  support::error_stop();
}

rt::IoStatus open_existing_for_reading(int32_t unit, std::string_view file_name, rt::Form form) {
  rt::OpenSpec open_spec;
  open_spec.file = std::string(file_name);
  open_spec.status = rt::FileStatus::Old;
  open_spec.form = form;
  open_spec.action = rt::Action::Read;
  return rt::open_unit(unit, open_spec);
}

void OPEN_INPUT_FILES(int32_t message_unit, int32_t unit, std::string_view file_name,
                      std::string_view form) {
  const std::string name(rt::trim_right(file_name));
  const std::string_view form_word = rt::trim_right(form);
  constexpr std::string_view error_head = "ERROR: Error detected in OPEN_INPUT_FILES:";

  if (!rt::file_exists(name)) {
    // The system's reason: a missing file, or a folder on its path that
    // cannot be searched.
    struct stat st {};
    const int e = ::stat(name.c_str(), &st) == 0 ? ENOENT : errno;
    rt::write_list(message_unit, error_head);
    rt::write_list(message_unit, "The following input file does not exist!!!");
    rt::write_list(message_unit, name);
    rt::write_list(message_unit, "cannot open '" + name + "': " + std::strerror(e));
    support::error_stop();
  }
  const bool formatted = form_word == "formatted" || form_word == "FORMATTED";
  if (!formatted && form_word != "unformatted" && form_word != "UNFORMATTED") {
    rt::write_list(message_unit, error_head);
    rt::write_list(message_unit, "form = " + std::string(form_word));
    support::error_stop();
  }
  if (rt::is_open(unit)) {
    rt::write_list(message_unit, error_head);
    rt::write_list(message_unit, "Busy unit number. luopn = ", unit);
    support::error_stop();
  }

  const rt::Form record_form = formatted ? rt::Form::Formatted : rt::Form::Unformatted;

  // Only a transient failure is tried again, a few times; any other failure
  // is reported at once rather than waited on.
  int32_t failed = 0;
  rt::IoStatus st = open_existing_for_reading(unit, name, record_form);
  while (!st.ok() && failed + 1 < open_retry_policy.tries && transient_open_failure(name)) {
    if (failed == 0) {
      rt::write_list(message_unit, "Warning detected in OPEN_INPUT_FILES:");
      rt::write_list(message_unit, "Input file: " + name);
      rt::write_list(message_unit, "is opened by another application. We have to wait...");
      (void)rt::flush_unit(message_unit);
    }
    ++failed;
    std::this_thread::sleep_for(std::chrono::milliseconds(open_retry_policy.pause_ms));
    st = open_existing_for_reading(unit, name, record_form);
  }
  if (!st.ok()) {
    rt::write_list(message_unit, error_head);
    rt::write_list(message_unit, "The following input file cannot be opened:");
    rt::write_list(message_unit, name);
    if (!st.message.empty()) rt::write_list(message_unit, st.message);
    support::error_stop();
  }
  if (failed > 0) rt::write_list(message_unit, "Input file ready: " + name);
}

int32_t check_path_length(int32_t name_length) {
  const std::optional<std::string> cwd = platform::working_directory();
  if (!cwd || cwd->size() > 260) return -1;
  const int64_t l = static_cast<int64_t>(rt::trimmed_length(*cwd));
  return l + 1 + name_length > 259 ? -1 : 0;
}

void set_my_ieee_modes(bool halt_invalid, bool halt_overflow, bool halt_divzero) {
  const int supported = platform::supported_fp_traps();
  const struct {
    bool halt;
    int trap;
    const char* name;
  } classes[] = {{halt_invalid, platform::fp_trap_invalid, "halt_invalid"},
                 {halt_overflow, platform::fp_trap_overflow, "halt_overflow"},
                 {halt_divzero, platform::fp_trap_divide_by_zero, "halt_divzero"}};
  for (const auto& c : classes) {
    if ((supported & c.trap) != 0) {
      if (c.halt)
        platform::enable_fp_traps(c.trap);
      else
        platform::disable_fp_traps(c.trap);
    } else if (c.halt) {
      rt::write_list(6, "Error detected in set_my_ieee_modes");
      rt::write_list(6, "Compiler does not support " + std::string(c.name) + "=.true.");
      support::error_stop();
    }
  }
}

std::string get_swd_solver_name(std::string_view header) {
  std::string text(rt::trim_right(header));
  support::TXTFMT(text, "Lower");
  const size_t at = text.find("nml%solver");
  if (at == std::string::npos) return "HOSM";
  std::string rest(rt::trim_right(std::string_view(text).substr(at + 10)));
  if (const size_t next = rest.find("nml%"); next != std::string::npos) rest.resize(next);
  constexpr std::pair<std::string_view, std::string_view> names[] = {
      {"stokes", "Stokes"},           {"fenton", "Fenton"}, {"secondorderode", "SecondOrderODE"},
      {"secondorder", "SecondOrder"}, {"hosm", "HOSM"},     {"linear", "Linear"}};
  for (const auto& [key, result] : names)
    if (rest.find(key) != std::string::npos) return std::string(result);
  return "HOSM";
}

void shrink_real_array(rt::FArray<float, 1>& array, int32_t n) {
  // A count above the current size would read past the array: keep what is there.
  const size_t keep = std::min(static_cast<size_t>(std::max(n, 0)), array.size());
  std::vector<float> values(array.begin(), array.begin() + keep);
  array.deallocate();
  array.allocate(static_cast<int64_t>(keep));
  std::copy(values.begin(), values.end(), array.begin());
}

std::string strip_extension(std::string_view file_name) {
  const std::string_view name = rt::trim_right(file_name);
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string general_motion_file_name(std::string_view file_name) {
  std::string name(rt::trim_right(file_name));
  const std::string_view ext =
      name.size() >= 4 ? std::string_view(name).substr(name.size() - 4) : "";
  if (ext != ".mot" && ext != ".MOT") name += ".mot";
  return name;
}

void create_missing_file(int32_t unit, std::string_view file_name) {
  const std::string name(rt::trim_right(file_name));
  if (rt::file_exists(name)) return;
  rt::OpenSpec open_spec;
  open_spec.file = name;
  open_spec.status = rt::FileStatus::Replace;
  rt::open_unit(unit, open_spec);
}

}  // namespace tavik::input

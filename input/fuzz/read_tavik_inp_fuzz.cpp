// Feeds arbitrary bytes to the run-input reader as the run's input file. Every
// input must end either in a complete read or in the reader's error stop.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "input/read_tavik_inp.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "testing/fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tavik;
using fuzzing::open_on;
using fuzzing::work_dir;
using fuzzing::write_bytes;

constexpr int32_t input_unit = 20;
constexpr int32_t log_unit = 21;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path input = work_dir("inp_fuzz") / "run.inp";
  write_bytes(input, std::string_view(reinterpret_cast<const char*>(data), size));

  input::solver_input_scalars = {};
  input::f2t_options = {};
  input::f2t_pressure_path = {};
  input::shared_input_arrays = {};
  input::read_tavik_inp_state = {};

  // The listing goes to a file of its own, so a long run does not flood the terminal.
  if (!open_on(6, work_dir("inp_fuzz") / "run.LIS", rt::FileStatus::Replace, rt::Action::Write) ||
      !open_on(input_unit, input, rt::FileStatus::Old, rt::Action::Read) ||
      !open_on(log_unit, work_dir("inp_fuzz") / "run.log_nml", rt::FileStatus::Replace,
               rt::Action::Write))
    __builtin_trap();

  input::TavikInp inp;
  try {
    input::read_tavik_inp(input_unit, log_unit, inp);
  } catch (const support::ProgramExit& e) {
    if (e.status != support::error_stop_status) __builtin_trap();
  }
  (void)rt::close_all();
  return 0;
}

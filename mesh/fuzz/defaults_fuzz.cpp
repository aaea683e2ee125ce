// Feeds arbitrary bytes to the reader of the meshing defaults (namelist
// DEFAULT_VALUES). The input is the defaults file; when it holds a line "%%",
// what follows that line is the extension file merged into the group. Every
// input must end in the parameters or the error flag, never a crash or a
// hang, and parameters that were read must write out as a defaults file that
// reads back.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "mesh/defaults.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "testing/fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tavik;
using fuzzing::work_dir;

constexpr int32_t defaults_unit = 13;
constexpr int32_t extension_unit = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The listing goes to a file of its own, so a long run does not flood the terminal.
  static const bool listing = [] {
    return fuzzing::open_on(6, work_dir("defaults_fuzz") / "mesh.LIS", rt::FileStatus::Replace);
  }();
  if (!listing) __builtin_trap();

  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const fs::path defaults = work_dir("defaults_fuzz") / "defaults.inp";
  const fs::path extension = work_dir("defaults_fuzz") / "extension.inp";
  const fs::path written = work_dir("defaults_fuzz") / "written.inp";
  std::string extension_name;
  const auto [defaults_bytes, extension_bytes] = fuzzing::split_files(all);
  fuzzing::write_bytes(defaults, defaults_bytes);
  if (extension_bytes) {
    fuzzing::write_bytes(extension, *extension_bytes);
    extension_name = extension.string();
  }

  try {
    mesh::MeshParameters p;
    std::string output = rt::fixed(written.string(), 200);
    const mesh::DefaultsReadResult r = mesh::read_default_values(
        6, defaults_unit, extension_unit, rt::fixed(defaults.string(), 200), output,
        rt::fixed(extension_name, 200), p);
    if (r.error_flag == 0) {
      // What was read is written back for the next run, which must read it.
      if (!mesh::write_default_values(extension_unit, output, p).ok()) __builtin_trap();
      mesh::MeshParameters q;
      std::string again = output;
      if (mesh::read_default_values(6, defaults_unit, extension_unit, output, again,
                                    rt::fixed("", 200), q)
              .error_flag != 0)
        __builtin_trap();
    }
  } catch (const support::ProgramExit& e) {
    if (e.status != support::error_stop_status) __builtin_trap();
  }
  (void)rt::close_unit(defaults_unit);
  (void)rt::close_unit(extension_unit);
  return 0;
}

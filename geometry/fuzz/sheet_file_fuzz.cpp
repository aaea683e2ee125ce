// Feeds arbitrary bytes to the sheet file reader as a sheet file: every input
// must either load or stop the run through the error stop, never crash,
// overrun the panel model or hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "geometry/sheet_file.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

using namespace tavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = "/tmp/tavik_sheet_file_fuzz_" + std::to_string(getpid()) + ".ssg";
  // The listing and the debug log (singular panel Jacobians) go nowhere.
  static bool quiet = [] {
    rt::OpenSpec sink;
    sink.file = "/dev/null";
    sink.status = rt::FileStatus::Old;
    rt::OpenSpec scratch;
    scratch.status = rt::FileStatus::Scratch;
    return rt::open_unit(6, sink).ok() && rt::open_unit(123, scratch).ok();
  }();
  (void)quiet;
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  geometry::PANEL_ARRAYS pa;
  geometry::PanelModelSizes sizes;
  sizes.max_sheets = 8;
  sizes.nodes = 4096;
  sizes.positions = 4096;
  geometry::size_panel_arrays(pa, sizes);
  rt::OpenSpec open_spec;
  open_spec.file = file;
  open_spec.status = rt::FileStatus::Old;
  open_spec.action = rt::Action::Read;
  if (!rt::open_unit(20, open_spec).ok()) return 0;
  geometry::SheetFileModel model;
  try {
    geometry::read_sheet_file({1.0f, true}, 20, model, pa);
  } catch (const support::ProgramExit&) {
  }
  (void)rt::close_unit(20);
  std::remove(file.c_str());
  return 0;
}

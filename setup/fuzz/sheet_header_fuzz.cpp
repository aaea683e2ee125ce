// Feeds arbitrary bytes to the header pass over the sheet files. The input is
// the first sheet file; when it holds a line "%%", what follows that line is
// a second sheet file read after the first. Every input must end in counts or
// an error status that names the file, never a crash, a hang or counts that
// have wrapped round.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "setup/sheet_header.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tavik;

constexpr int32_t unit = 20;

const fs::path& work_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("tavik_sheet_header_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void write(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const fs::path first = work_dir() / "first.ssg";
  const fs::path second = work_dir() / "second.ssg";
  std::string second_name = "0";
  const size_t split = all.find("\n%%\n");
  if (split == std::string_view::npos) {
    write(first, all);
  } else {
    write(first, all.substr(0, split + 1));
    write(second, all.substr(split + 4));
    second_name = second.string();
  }

  rt::OpenSpec open_spec;
  open_spec.file = first.string();
  open_spec.status = rt::FileStatus::Old;
  open_spec.action = rt::Action::Read;
  if (!rt::open_unit(unit, open_spec).ok()) __builtin_trap();
  setup::SsgHeaderCounts counts;
  const rt::IoStatus st = setup::read_ssg_header(unit, rt::fixed(second_name, 200), counts);
  if (!st.ok() && st.message.find(".ssg") == std::string::npos) __builtin_trap();
  if (st.ok() && (counts.nsheet < 0 || counts.nunk < 0 || counts.np1max < 0)) __builtin_trap();
  (void)rt::close_unit(unit);
  return 0;
}

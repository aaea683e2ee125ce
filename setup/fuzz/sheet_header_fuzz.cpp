// Feeds arbitrary bytes to the header pass over the sheet files. The input is
// the first sheet file; when it holds a line "%%", what follows that line is
// a second sheet file read after the first. Every input must end in counts or
// an error status that names the file, never a crash, a hang or counts that
// have wrapped round.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "setup/sheet_header.hpp"
#include "testing/fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tavik;
using fuzzing::work_dir;

constexpr int32_t unit = 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const fs::path first = work_dir("sheet_header_fuzz") / "first.ssg";
  const fs::path second = work_dir("sheet_header_fuzz") / "second.ssg";
  std::string second_name = "0";
  const auto [first_bytes, second_bytes] = fuzzing::split_files(all);
  fuzzing::write_bytes(first, first_bytes);
  if (second_bytes) {
    fuzzing::write_bytes(second, *second_bytes);
    second_name = second.string();
  }

  if (!fuzzing::open_on(unit, first, rt::FileStatus::Old, rt::Action::Read)) __builtin_trap();
  setup::SsgHeaderCounts counts;
  const rt::IoStatus st = setup::read_ssg_header(unit, rt::fixed(second_name, 200), counts);
  if (!st.ok() && st.message.find(".ssg") == std::string::npos) __builtin_trap();
  if (st.ok() && (counts.nsheet < 0 || counts.nunk < 0 || counts.np1max < 0)) __builtin_trap();
  (void)rt::close_unit(unit);
  return 0;
}

// Feeds arbitrary text to the namelist reader: it must return a status for
// every input, never crash, hang or write outside the bound variables.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/namelist.hpp"

namespace {
struct Box {
  float X_MIN = 0;
  double X_MAX = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavik::rt;
  // Starting with one empty line keeps back() valid before the first newline; "a\n" gives two
  // lines, the second empty.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(static_cast<char>(data[i]));
  }
  int32_t n = 0;
  int64_t big = 0;
  float x = 0;
  double d = 0;
  bool flag = false;
  std::complex<float> c;
  std::string title;
  FArray<int32_t, 1> ia(5);
  // Lower bounds of 0 here and -1 in fl put subscripts off the default base of 1: the first
  // element is m(0,1).
  FArray<float, 2> m(Bounds{0, 2}, 3);
  FArray<std::string, 1> names(3);
  FArray<bool, 1> fl(Bounds{-1, 1});
  FArray<Box, 1> db(2);
  Namelist nml("GRP");
  nml.add("N", n).add("BIG", big).add("X", x).add("D", d).add("FLAG", flag).add("C", c);
  nml.add("TITLE", title, 8).add("IA", ia).add("M", m).add("NAMES", names, 4).add("FL", fl);
  nml.add_component("DB", db, "X_MIN", &Box::X_MIN).add_component("DB", db, "X_MAX", &Box::X_MAX);
  const NamelistStatus st = nml.read_lines(lines);
  // Checked whether or not the read succeeded.
  if (st.line_number < 0 || st.line_number > static_cast<int64_t>(lines.size())) __builtin_trap();
  // title starts empty, so its 8 characters must come from the binding, even when the input fails
  // or never names it.
  if (title.size() != 8) __builtin_trap();
  std::vector<std::string> out;
  // Runs after failed reads too, so the writer also meets partly filled variables.
  nml.write_lines(out);
  return 0;
}

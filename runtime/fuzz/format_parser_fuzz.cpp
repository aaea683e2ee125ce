// Any text as a format: parsing returns a status, and a format
// that parses runs over a small mixed list, for output and for input, without
// crashing or running away.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavik::rt;
  const std::string_view fmt_text(reinterpret_cast<const char*>(data), size);
  Format parsed;
  if (!Format::parse(fmt_text, parsed).ok()) return 0;

  const int32_t i = -42;
  const double x = 7302.0;
  const float y = -1e-40f;
  const bool b = true;
  const std::complex<double> c(0.5, -0.0);
  const OutList out = OutListBuilder::build(i, x, "text", y, b, c);
  std::vector<std::string> records;
  format_records(fmt_text, out.items, records);

  const std::vector<std::string> in_records = {"  12  1.5E+03 abc T", " 7 8 9", "1,2"};
  int32_t ri = 0;
  double rx = 0;
  std::string rs;
  bool rb = false;
  std::complex<float> rc;
  const std::vector<InItem> in = make_in_list(ri, rx, fixed_text(rs, 4), rb, rc);
  read_formatted_records(in_records, fmt_text, in);
  return 0;
}

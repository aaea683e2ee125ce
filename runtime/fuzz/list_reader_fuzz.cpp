// Feeds arbitrary records to the list-directed reader: every input ends in a
// status, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/list_directed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavik::rt;
  std::vector<std::string> records(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      records.emplace_back();
    else
      records.back().push_back(static_cast<char>(data[i]));
  }
  int32_t i = 0;
  int64_t k = 0;
  std::vector<float> x(4);
  double d = 0;
  bool l = false;
  std::string s, fixed5;
  std::complex<double> c;
  const std::vector<InItem> items = make_in_list(i, k, x, d, l, s, fixed_text(fixed5, 5), c);
  const IoStatus st = read_list_directed_records(records, items);
  if (!st.ok() && st.message.empty()) __builtin_trap();
  if (st.ok() && !fixed5.empty() && fixed5.size() != 5) __builtin_trap();
  return 0;
}

// Values taken from arbitrary bytes, written as a namelist group and read
// back into fresh variables: every member must come back as it was, reals
// bit for bit (NaN as NaN), texts with any quotes, blanks and punctuation
// they hold, and arrays with their lower bounds, whatever repeat compression
// the writer chose.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/namelist.hpp"

namespace {

using namespace tavik::rt;

// Reads consecutive values out of the fuzzer's bytes, zeros past the end.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  template <class T>
  T take() {
    T v{};
    unsigned char raw[sizeof(T)] = {};
    for (size_t k = 0; k < sizeof(T) && pos_ < size_; ++k) raw[k] = data_[pos_++];
    std::memcpy(&v, raw, sizeof(T));
    return v;
  }
  // Printable ASCII, so the text survives a file unchanged.
  std::string text(size_t len) {
    std::string s;
    for (size_t k = 0; k < len; ++k) s += static_cast<char>(' ' + take<uint8_t>() % 95);
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

template <class T>
bool same(T a, T b) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(a)) return std::isnan(b);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  } else {
    return a == b;
  }
}

struct Group {
  int32_t n = 0;
  double d = 0;
  bool flag = false;
  std::string title = std::string(12, ' ');
  FArray<float, 1> x{Bounds{0, 5}};
  FArray<int32_t, 2> m{2, 3};
  FArray<std::string, 1> names{3};

  Group() {
    for (std::string& s : names) s = std::string(6, ' ');
  }
  Namelist bind() {
    Namelist nml("ROUND");
    nml.add("N", n).add("D", d).add("FLAG", flag).add("TITLE", title, 12);
    nml.add("X", x).add("M", m).add("NAMES", names, 6);
    return nml;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  Group a;
  a.n = in.take<int32_t>();
  a.d = in.take<double>();
  a.flag = (in.take<uint8_t>() & 1) != 0;
  a.title = in.text(12);
  // Small value sets, so that equal neighbours make the writer compress.
  for (float& v : a.x) v = (in.take<uint8_t>() & 1) ? in.take<float>() : 1.5f;
  for (int32_t& v : a.m) v = static_cast<int32_t>(in.take<uint8_t>() % 3) - 1;
  for (std::string& s : a.names) s = in.text(6);

  std::vector<std::string> lines;
  a.bind().write_lines(lines);
  Group b;
  const NamelistStatus st = b.bind().read_lines(lines);
  if (!st.ok()) __builtin_trap();
  if (!same(a.n, b.n) || !same(a.d, b.d) || a.flag != b.flag || a.title != b.title)
    __builtin_trap();
  for (int64_t i = 0; i <= 5; ++i)
    if (!same(a.x(i), b.x(i))) __builtin_trap();
  for (size_t k = 0; k < a.m.size(); ++k)
    if (a.m.data()[k] != b.m.data()[k]) __builtin_trap();
  for (int i = 1; i <= 3; ++i)
    if (a.names(i) != b.names(i)) __builtin_trap();
  return 0;
}

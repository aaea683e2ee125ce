#pragma once
// The wind-turbine program's data files for the solver's tests: 32-bit
// floats written least significant byte first, whatever the host's order.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace tavik::solve::testing_rotavo {

inline void write_floats(const std::string& name, const std::vector<float>& v) {
  std::ofstream out(name, std::ios::binary);
  for (float f : v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    for (int k = 0; k < 4; ++k) out.put(static_cast<char>(bits >> (8 * k) & 0xffu));
  }
}

}  // namespace tavik::solve::testing_rotavo

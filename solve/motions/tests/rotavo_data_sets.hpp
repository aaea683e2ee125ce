#pragma once
// The wind-turbine program's data files for the solver's tests: 32-bit
// floats written least significant byte first, whatever the host's order,
// the motion sets 78 to 80 of the prefix "run" with their text headers, and
// a run input naming them and the force sets of the prefix "force".

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "input/tavik_inp.hpp"
#include "runtime/text.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::testing_rotavo {

inline void write_floats(const std::string& name, const std::vector<float>& v) {
  std::ofstream out(name, std::ios::binary);
  for (float f : v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    for (int k = 0; k < 4; ++k) out.put(static_cast<char>(bits >> (8 * k) & 0xffu));
  }
}

// Record r (0-based) of a motion set: six values 100 set + 10 r + c.
inline std::vector<float> motion_records(int set, int records) {
  std::vector<float> v;
  for (int r = 0; r < records; ++r)
    for (int c = 1; c <= 6; ++c) v.push_back(static_cast<float>(100 * set + 10 * r + c));
  return v;
}

// The text header of a data set: its dimensions, start time and step.
inline std::string header(int values, int positions, int steps, const std::string& min = "1.5",
                          const std::string& step = "0.25") {
  return "Rotavo output\nNDIMENS 3\nDIMENS " + std::to_string(values) + " " +
         std::to_string(positions) + " " + std::to_string(steps) + "\nMIN " + min + "\nSTEP " +
         step + "\n";
}

// Sets 78, 79, 80 of the prefix "run" with the given headers, data files
// of steps x positions records.
inline void motion_sets(const std::string& h78, const std::string& h79, const std::string& h80,
                        int records) {
  const std::string* h[3] = {&h78, &h79, &h80};
  for (int i = 0; i < 3; ++i) {
    ::tavik::testing::write_file("run.%" + std::to_string(78 + i), *h[i]);
    write_floats("run.$" + std::to_string(78 + i), motion_records(78 + i, records));
  }
}

// A preset run input naming the turbine's motion and force sets.
inline input::TavikInp rotavo_run_input() {
  input::TavikInp inp;
  input::preset_tavik_inp(inp);
  inp.FILEPMOT_ROTAVO = rt::fixed("run", 200);
  inp.FILE_FAUX_ROTAVO = rt::fixed("force", 200);
  return inp;
}

}  // namespace tavik::solve::testing_rotavo

#pragma once
// The matrices the solver prints into its ship-parameter file (SHIPPAR):
// under a label ("RLA:", "RLB:", "RLC:" of the local flow, dimensional) one
// line of ndof values per row.

#include <sstream>
#include <string>
#include <vector>

#include "testing/test_support.hpp"

namespace tavik::solve {

// The ndof x ndof block after the first line holding `label`; empty when the
// file holds no such line.
inline std::vector<std::vector<double>> matrix_block(const std::string& file,
                                                     const std::string& label, int ndof = 6) {
  const auto lines = ::tavik::testing::read_lines(file);
  std::vector<std::vector<double>> m;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(label) == std::string::npos) continue;
    for (size_t r = 1; r <= static_cast<size_t>(ndof) && i + r < lines.size(); ++r) {
      std::istringstream in(lines[i + r]);
      std::vector<double> row(static_cast<size_t>(ndof));
      for (double& x : row) in >> x;
      m.push_back(row);
    }
    break;
  }
  return m;
}

}  // namespace tavik::solve

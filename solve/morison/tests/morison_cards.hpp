#pragma once
// Finite-element beam models of the Morison tests, written card by card in
// the interface-file card layout (the values in 16-column fields, four to a
// line) with the runtime's own edit descriptors.

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/format.hpp"

namespace tavik::solve::morison_cards {

inline std::string card(const std::string& name, const std::vector<double>& values) {
  std::string out;
  for (size_t k = 0; k < values.size(); k += 4) {
    std::string line = k == 0 ? name : std::string();
    line.resize(8, ' ');
    for (size_t j = k; j < std::min(values.size(), k + 4); ++j)
      line += rt::format("(1PE16.8)", static_cast<float>(values[j]));
    out += line + "\n";
  }
  return out;
}

struct FeNode {
  int ext;
  double x, y, z;  // [m]
};
struct FeBeam {
  int n1, n2;          // internal node numbers
  int geono, transno;  // 0: the reference is left out
};

// One superelement of type 1: the nodes, two-node beams (type 15) with their
// reference cards, and with unit_vectors the local z axes of transformation
// 1 (x) and 2 (z).
inline std::string beam_model(const std::vector<FeNode>& nodes, const std::vector<FeBeam>& beams,
                              bool unit_vectors = true) {
  std::string f = card("IDENT", {1, 1, 0});
  for (size_t k = 0; k < nodes.size(); ++k) {
    f += card("GNODE", {double(nodes[k].ext), double(k + 1), 6, 123456});
    f += card("GCOORD", {double(k + 1), nodes[k].x, nodes[k].y, nodes[k].z});
  }
  for (size_t k = 0; k < beams.size(); ++k) {
    const double e = double(k + 1);
    f += card("GELMNT1", {500 + e, e, 15, 0, double(beams[k].n1), double(beams[k].n2)});
    f += card("GELREF1",
              {e, 0, 0, 0, 0, 0, 0, 0, double(beams[k].geono), 0, 0, double(beams[k].transno)});
  }
  if (unit_vectors) {
    f += card("GUNIVEC", {1, 1, 0, 0});
    f += card("GUNIVEC", {2, 0, 0, 1});
  }
  return f + card("IEND", {0, 0, 0, 0});
}

}  // namespace tavik::solve::morison_cards

// Element kinds by type, and the pressure marker of elements of a model
// loaded from a card file: shells take their first type-3 surface load
// (value times side, rounded half away from zero), other kinds none.

#include "support/toolkit/element_loads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/results/card_format.hpp"
#include "toolkit_test_support.hpp"

namespace tavik::support {
namespace {

using toolkit_testing::ToolkitTest;

TEST(ElementKinds, TableOfTypes) {
  struct Case {
    int32_t type, kind, status;
  };
  const Case cases[] = {
      {24, 2, 0},  {25, 2, 0},  {28, 2, 0},  {3, 1, 0},    {15, 9, 0}, {20, 5, 0},
      {100, 5, 0}, {163, 5, 0}, {70, 14, 0}, {34, 13, 0},  {2, 0, 0},  {52, 0, 0},
      {1, 0, -1},  {39, 0, -1}, {71, 0, -1}, {164, 0, -1}, {0, 0, -1}, {-24, 0, -1},
  };
  for (const Case& c : cases) {
    int32_t kind = -9, status = -9;
    ELTKND(c.type, kind, status);
    EXPECT_EQ(kind, c.kind) << c.type;
    EXPECT_EQ(status, c.status) << c.type;
  }
}

// One card of the name and values, four to a line.
std::string card(const std::string& name, const std::vector<float>& values) {
  std::string out;
  for (size_t k = 0; k < values.size(); k += 4) {
    const size_t n = std::min<size_t>(4, values.size() - k);
    out += card_line(k == 0 ? name : "", std::span<const float>(values.data() + k, n), 16) + "\n";
  }
  return out;
}

class ElementLoads : public ToolkitTest {};

TEST_F(ElementLoads, MarkerOfEachElementInLoadCaseOne) {
  std::string f = card("IDENT", {1, 500, 0, 0});
  for (int n = 1; n <= 4; ++n) {
    f += card("GNODE", {float(n), float(n), 6, 123456});
    f += card("GCOORD", {float(n), float(n % 2), float(n / 3), 0});
  }
  struct Element {
    int32_t type;
    std::vector<std::vector<float>> loads;  // (load type, side, value) per BEUSLO record
    int32_t marker;
  };
  const std::vector<Element> elements = {
      {24, {{3, 1, 1}}, 1},
      {24, {{3, -1, 1}}, -1},                      // the other side faces the fluid
      {24, {}, 0},                                 // no surface load
      {24, {{2, 1, 1}}, 0},                        // no load of type 3
      {24, {{2, 1, 1}, {3, 1, 2}, {3, 1, 5}}, 2},  // the first type-3 load of the chain
      {24, {{3, 1, 2.5f}}, 3},                     // halves away from zero
      {25, {{3, 1, -2.5f}}, -3},
      {-24, {{3, 1, 1}}, 1},  // the stored sign of the type is ignored
      {15, {{3, 1, 1}}, 0},   // a beam carries no pressure marker
  };
  for (size_t k = 0; k < elements.size(); ++k) {
    const Element& e = elements[k];
    const float n = float(k + 1);
    std::vector<float> g{n, n, float(e.type), 0, 1, 2};
    if (std::abs(e.type) != 15) g.push_back(3);
    if (std::abs(e.type) == 24) g.push_back(4);
    f += card("GELMNT1", g);
    for (const auto& l : e.loads)
      f += card("BEUSLO", {1, l[0], 0, 0, n, 1, 0, l[1], l[2], 0, 0, 0});
  }
  f += card("IEND", {0, 0, 0, 0});
  testing::write_file("T500.FEM", f);
  ASSERT_EQ(start_toolkit(), 0);
  int32_t ierr = 0;
  GEOSIN("", 500, 1, 31, ierr);
  ASSERT_EQ(ierr, 0) << log_text();
  GEOSET("", 1, 1, ierr);
  ASSERT_EQ(ierr, 0) << log_text();
  for (size_t k = 0; k < elements.size(); ++k) {
    int32_t marker = -99;
    GEOELL(int32_t(k + 1), marker);
    EXPECT_EQ(marker, elements[k].marker) << "element " << k + 1;
  }
  int32_t marker = -99;
  GEOELL(99, marker);  // no such element
  EXPECT_EQ(marker, 0);
}

}  // namespace
}  // namespace tavik::support

// Loading models and asking them questions, against truths that do not come
// from the toolkit: hierarchies written here card by card (the card layout
// written with the runtime's own edit descriptors, not the results layer),
// whose global node coordinates are worked out in double precision from
// the placements; the mesh program's Wigley model, whose mirrored
// occurrences are the first ones with y -> -y; and a model with a file missing.

#include "support/toolkit/model_loading.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/units.hpp"
#include "support/results/record_access.hpp"
#include "support/results/result_files.hpp"
#include "support/results/superelements.hpp"
#include "support/toolkit/copying.hpp"
#include "support/toolkit/element_types.hpp"
#include "support/toolkit/model_access.hpp"
#include "support/toolkit/tests/toolkit_test_support.hpp"

namespace tavik::support {
namespace {

namespace fs = std::filesystem;
using toolkit_testing::ToolkitTest;

// ---- a card-file writer of the test's own -----------------------------------

// One card: the name and its values, four to a line, in 16-column fields
// (or 24-column ones after a FORMAT24 card).
std::string card(const std::string& name, const std::vector<double>& values, int width = 16) {
  const std::string field = width == 24 ? "(1PE24.16)" : "(1PE16.8)";
  std::string out;
  for (size_t k = 0; k < values.size(); k += 4) {
    std::string line = k == 0 ? name : std::string();
    line.resize(8, ' ');
    for (size_t j = k; j < std::min(values.size(), k + 4); ++j)
      line += rt::format(field, static_cast<float>(values[j]));
    out += line + "\n";
  }
  return out;
}

// An affine placement: x_sub = R x_parent + t (R row by row).
struct Placement {
  std::array<std::array<double, 3>, 3> R;
  std::array<double, 3> t;
};

Placement rotation_z(double angle, std::array<double, 3> t) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}}, t};
}
Placement rotation_x(double angle, std::array<double, 3> t) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {{{{1, 0, 0}, {0, c, -s}, {0, s, c}}}, t};
}
Placement mirror_y(std::array<double, 3> t) {
  return {{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, t};
}

// GELMNT2 values 5-16: the columns of the 4 x 4 matrix, rows 1-3.
std::vector<double> gelmnt2(int number, int type, const Placement& p) {
  std::vector<double> v{double(number), double(number), double(type), 0};
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) v.push_back(p.R[row][col]);
  for (int row = 0; row < 3; ++row) v.push_back(p.t[row]);
  return v;
}

// Global coordinates of a point given in superelement coordinates, the
// placements listed from the superelement up to the top level.
std::array<double, 3> to_global(std::array<double, 3> x, const std::vector<Placement>& chain) {
  for (const Placement& p : chain) {  // x_parent = R^T (x_sub - t)
    std::array<double, 3> d{x[0] - p.t[0], x[1] - p.t[1], x[2] - p.t[2]}, y{};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) y[i] += p.R[k][i] * d[k];
    x = y;
  }
  return x;
}

struct Node {
  int ext;
  std::array<double, 3> x;
};

std::string first_level_file(int type, const std::vector<Node>& nodes, int element_type,
                             const std::vector<int>& element) {
  std::string f = card("IDENT", {1, double(type), 0});
  for (size_t k = 0; k < nodes.size(); ++k) {
    f += card("GNODE", {double(nodes[k].ext), double(k + 1), 6, 123456});
    f += card("GCOORD", {double(k + 1), nodes[k].x[0], nodes[k].x[1], nodes[k].x[2]});
  }
  std::vector<double> e{501, 1, double(element_type), 0};
  for (int n : element) e.push_back(n);
  f += card("GELMNT1", e);
  f += card("IEND", {0, 0, 0, 0});
  return f;
}

const std::vector<Node> nodes301{
    {11, {1.0, 2.0, 0.5}}, {12, {-3.0, 0.25, 4.0}}, {13, {7.5, -1.0, 2.0}}};
const std::vector<Node> nodes302{{21, {0.0, 0.0, 1.0}}, {22, {10.0, -4.0, 3.0}}};

const Placement A1 = rotation_z(0.6, {4, -2, 1});     // top -> 200
const Placement A2 = mirror_y({-5, 0, 2});            // top -> 301 (a reflection)
const Placement B1 = rotation_x(-1.1, {0.5, 3, -7});  // 200 -> 301
const Placement B2 = rotation_z(2.0, {1, 1, 1});      // 200 -> 302

// Two levels: T100 places a T200 and a reflected T301; T200 places a T301 and a T302.
void write_two_level_model() {
  testing::write_file("T100.FEM",
                      card("IDENT", {3, 100, 0}) + card("GELMNT2", gelmnt2(1, 200, A1)) +
                          card("GELMNT2", gelmnt2(2, 301, A2)) + card("IEND", {0, 0, 0, 0}));
  testing::write_file("T200.FEM",
                      card("IDENT", {2, 200, 0}) + card("GELMNT2", gelmnt2(1, 301, B1)) +
                          card("GELMNT2", gelmnt2(2, 302, B2)) + card("IEND", {0, 0, 0, 0}));
  testing::write_file("T301.FEM", first_level_file(301, nodes301, 23, {1, 2, 3}));
  testing::write_file("T302.FEM", first_level_file(302, nodes302, 15, {2, 1}));
}

// ---- what the model access answers ---------------------------------------------

struct Occurrence {
  int type_number;
  std::vector<Node> nodes;                 // global coordinates
  std::vector<std::vector<int>> elements;  // external number, type, nodes ...
};

// Loads PREFIX T<isel>.FEM and lists every occurrence by type index.
class Loading : public ToolkitTest {
 protected:
  int32_t load(int32_t isel) {
    EXPECT_EQ(start_toolkit(), 0) << log_text();
    int32_t ierr = 0;
    GEOSIN("", isel, 1, 31, ierr);
    if (ierr != 0) return ierr;
    GEOSET("", 1, 1, ierr);
    return ierr;
  }
  std::map<std::pair<int, int>, Occurrence> listing() {
    std::map<std::pair<int, int>, Occurrence> all;
    int32_t ntyp = 0;
    GEONSE(ntyp);
    for (int32_t t = 1; t <= ntyp; ++t) {
      int32_t itnum = 0, nocc = 0, nelm = 0, nnod = 0, lmax = 0;
      GEOSEL(t, itnum, nocc, nelm, nnod, lmax);
      for (int32_t o = 1; o <= nocc; ++o) {
        GEOCUR(t, o);
        Occurrence occ{itnum, {}, {}};
        for (int32_t n = 1; n <= nnod; ++n) {
          int32_t iext = 0;
          std::array<float, 3> xyz{};
          GEONOD(n, iext, xyz);
          occ.nodes.push_back({iext, {xyz[0], xyz[1], xyz[2]}});
        }
        for (int32_t e = 1; e <= nelm; ++e) {
          int32_t iext = 0, ityp = 0, nn = 0;
          std::array<int32_t, max_element_nodes> nodes{};
          GEOELE(e, iext, ityp, nn, nodes);
          std::vector<int> row{iext, ityp};
          row.insert(row.end(), nodes.begin(), nodes.begin() + nn);
          occ.elements.push_back(row);
        }
        all[{t, o}] = occ;
      }
    }
    return all;
  }
};

void expect_nodes(const Occurrence& got, const std::vector<Node>& local,
                  const std::vector<Placement>& chain) {
  ASSERT_EQ(got.nodes.size(), local.size());
  for (size_t k = 0; k < local.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "node " << k + 1);
    EXPECT_EQ(got.nodes[k].ext, local[k].ext);
    const auto want = to_global(local[k].x, chain);
    // Coordinates up to ~20 through two 4 x 4 products and an inversion in
    // single precision: a few tens of float epsilons of that scale.
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(got.nodes[k].x[i], want[i], 64 * std::numeric_limits<float>::epsilon() * 20);
  }
}

TEST_F(Loading, ATwoLevelHierarchyPutsEveryNodeWhereItsPlacementsSay) {
  write_two_level_model();
  ASSERT_EQ(load(100), 0) << log_text();
  int32_t ntyp = 0;
  GEONSE(ntyp);
  EXPECT_EQ(ntyp, 2);
  // Walk order: the T301 inside the T200 first, then the T302, then the top's own T301.
  const auto all = listing();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.at({1, 1}).type_number, 301);
  EXPECT_EQ(all.at({2, 1}).type_number, 302);
  expect_nodes(all.at({1, 1}), nodes301, {B1, A1});
  expect_nodes(all.at({2, 1}), nodes302, {B2, A1});
  expect_nodes(all.at({1, 2}), nodes301, {A2});
  EXPECT_EQ(all.at({1, 2}).elements, (std::vector<std::vector<int>>{{501, 23, 1, 2, 3}}));
  EXPECT_EQ(all.at({2, 1}).elements, (std::vector<std::vector<int>>{{501, 15, 2, 1}}));
  EXPECT_TRUE(testing::stray_files().empty());
}

// GEOTRA: the transpose of the current occurrence's rotation, whose column
// i is the image of the local axis i; GEOORG: the image of the local origin.
TEST_F(Loading, RotationAndOriginOfTheCurrentOccurrence) {
  EXPECT_EQ(testing::stop_status([] {
              std::array<float, 9> t{};
              GEOTRA(t);
            }),
            1);
  EXPECT_TRUE(log_has("No superelement has been selected. Please call GEOCUR first."))
      << log_text();
  EXPECT_TRUE(log_has("SYSTEM ERROR IN ROUTINE: GEOTRA")) << log_text();
  write_two_level_model();
  ASSERT_EQ(load(100), 0) << log_text();
  struct Case {
    int32_t type, occurrence;
    std::vector<Placement> chain;
  };
  for (const Case& c : {Case{1, 1, {B1, A1}}, Case{2, 1, {B2, A1}}, Case{1, 2, {A2}}}) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " occurrence " << c.occurrence);
    GEOCUR(c.type, c.occurrence);
    std::array<float, 9> t{};
    std::array<float, 3> o{};
    GEOTRA(t);
    GEOORG(o);
    const auto origin = to_global({0, 0, 0}, c.chain);
    // Products of two placements and an inversion in single precision.
    const float tol = 64 * std::numeric_limits<float>::epsilon() * 20;
    for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(o[j], origin[j], tol);
    for (size_t i = 0; i < 3; ++i) {
      std::array<double, 3> e{};
      e[i] = 1;
      const auto image = to_global(e, c.chain);
      for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(t[j * 3 + i], image[j] - origin[j], tol);
    }
  }
}

TEST_F(Loading, OccurrenceNumbersAFullListAndTheDateTexts) {
  write_two_level_model();
  // A DATE record of one 72-character line in the T301 file.
  std::string date_line = "Made by hand for the toolkit tests";
  date_line.resize(72, ' ');
  std::string t301 = testing::read_all("T301.FEM");
  t301.insert(t301.find("GNODE"), card("DATE", {1, 0, 1, 72}) + date_line + "\n");
  testing::write_file("T301.FEM", t301);
  ASSERT_EQ(load(100), 0) << log_text();
  // Indices in discovery order: 2 (T200), 3 (T301 on the top), 4 and 5
  // inside the T200. Numbered in walk order 1, 2, 4, 5, 3: the T301 inside
  // comes first, so the top's own T301 is its second occurrence.
  std::vector<float> rec(16);
  for (const auto& [index, occurrence] :
       std::vector<std::pair<int, int>>{{2, 1}, {4, 1}, {5, 1}, {3, 2}}) {
    int32_t nwg = 0, iflag = 0;
    const std::array<int32_t, 3> iref{index, 0, 0};
    GRES73("HIERARCH", nwg, iref, 1, rec, 16, iflag);
    ASSERT_EQ(iflag, 0) << index;
    EXPECT_EQ(rec[3], float(occurrence)) << index;
  }
  std::array<int32_t, 3> list{};
  int32_t n = 0, ierr = 0;
  QIFGLS(1, "ALL", 3, list, n, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(list, (std::array<int32_t, 3>{1, 2, 4}));
  // Three first-level superelements do not fit a table of two: an error
  // that names the limit, never a shortened model.
  std::array<int32_t, 2> table{};
  GESLST(1, table, n, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(log_has("The model has more than 2 first-level superelements")) << log_text();
  // GEOSET printed the DATE text under the heading of its type, once.
  const auto lines = log();
  int headings = 0;
  for (const auto& l : lines) headings += l == " T301.FEM";
  EXPECT_EQ(headings, 1) << log_text();
  EXPECT_TRUE(log_has(" Made by hand for the toolkit tests")) << log_text();
}

TEST_F(Loading, ASuperelementWithMoreSubSuperelementsThanItsRecordHoldsIsRefused) {
  std::string top = card("IDENT", {2, 900, 0});
  for (int k = 1; k <= hierarch_buffer_words - 7; ++k)
    top += card("GELMNT2", gelmnt2(k, 301, rotation_z(0.0, {double(k), 0, 0})));
  testing::write_file("T900.FEM", top + card("IEND", {0, 0, 0, 0}));
  EXPECT_EQ(load(900), -1);
  EXPECT_TRUE(log_has("ERROR FROM CREHIR, SIZE OF RBUF TOO SMALL.")) << log_text();
  EXPECT_TRUE(log_has("A superelement may hold at most 1016 sub-superelements.")) << log_text();
}

TEST_F(Loading, ASuperelementFileMissingFailsTheLoad) {
  write_two_level_model();
  fs::remove("T302.FEM");
  EXPECT_EQ(load(100), -1);
  EXPECT_TRUE(log_has("Cannot read T302.FEM")) << log_text();
  EXPECT_TRUE(log_has("GEOSIN: Error from QIFHIR")) << log_text();
}

TEST_F(Loading, ASingleSuperelementIsItsOwnGlobalFrame) {
  testing::write_file("T301.FEM", first_level_file(301, nodes301, 23, {1, 2, 3}));
  ASSERT_EQ(load(301), 0) << log_text();
  EXPECT_EQ(geomod.INDOCC[1], 1001);
  const auto all = listing();
  ASSERT_EQ(all.size(), 1u);
  expect_nodes(all.at({1, 1}), nodes301, {});
  for (int k = 0; k < 16; ++k) EXPECT_EQ(geomod.TCUR[k], k % 5 == 0 ? 1.0f : 0.0f);
  // The hierarchy record made for it: (1, type, occurrence 1, level 1, 1, 1, no subs).
  std::vector<float> rec(16);
  int32_t nwg = 0, iflag = 0;
  const std::array<int32_t, 3> iref{1, 0, 0};
  GRES73("HIERARCH", nwg, iref, 1, rec, 16, iflag);
  ASSERT_EQ(iflag, 0);
  EXPECT_EQ(std::vector<float>(rec.begin(), rec.begin() + nwg),
            (std::vector<float>{8, 1, 301, 1, 1, 1, 1, 0}));
}

TEST_F(Loading, WideCardsAfterAFormat24CardLoadTheSame) {
  // The T301 file at width 24: a FORMAT24 control card, then 24-column fields.
  auto wide = [](const std::string& name, const std::vector<double>& values) {
    return card(name, values, 24);
  };
  std::string f = "FORMAT24" + rt::format("(2F16.2)", 2.0f, 24.16f) + "\n";
  f += wide("IDENT", {1, 301, 0});
  for (size_t k = 0; k < nodes301.size(); ++k) {
    f += wide("GNODE", {double(nodes301[k].ext), double(k + 1), 6, 123456});
    f += wide("GCOORD", {double(k + 1), nodes301[k].x[0], nodes301[k].x[1], nodes301[k].x[2]});
  }
  f += wide("GELMNT1", {501, 1, 23, 0, 1, 2, 3});
  // Back to width 16 before the end card, as the copier writes wide files.
  f += "FORMAT16" + rt::format("(2F16.2)", 2.0f, 16.8f) + "\n";
  testing::write_file("T301.FEM",
                      f + "IEND    " + rt::format("(4F16.2)", 0.0f, 0.0f, 0.0f, 0.0f) + "\n");
  ASSERT_EQ(load(301), 0) << log_text();
  const auto all = listing();
  expect_nodes(all.at({1, 1}), nodes301, {});
  EXPECT_EQ(all.at({1, 1}).elements, (std::vector<std::vector<int>>{{501, 23, 1, 2, 3}}));
}

TEST_F(Loading, ASecondLoadReplacesTheFirstModel) {
  write_two_level_model();
  ASSERT_EQ(load(301), 0) << log_text();
  int32_t ierr = 0;
  GEOSIN("", 100, 1, 31, ierr);
  ASSERT_EQ(ierr, 0) << log_text();
  GEOSET("", 1, 1, ierr);
  ASSERT_EQ(ierr, 0) << log_text();
  const auto all = listing();
  ASSERT_EQ(all.size(), 3u);
  expect_nodes(all.at({1, 2}), nodes301, {A2});
}

TEST_F(Loading, AHierarchyOfMoreSuperelementsThanTheListHoldsIsRefused) {
  // A top file that brings its own hierarchy: 1024 first-level
  // superelements below the top, 1025 with it, one more than GEOSIN's list.
  constexpr int subs = 1024;
  std::vector<double> top{8.0 + subs, 1, 950, 1, 2, 0, 0, double(subs)};
  for (int h = 2; h <= subs + 1; ++h) top.push_back(h);
  std::string f = card("IDENT", {2, 950, 0}) + card("HIERARCH", top);
  for (int h = 2; h <= subs + 1; ++h)
    f += card("HIERARCH", {8, double(h), 301, double(h - 1), 1, double(h), 1, 0});
  testing::write_file("T950.FEM", f + card("IEND", {0, 0, 0, 0}));
  EXPECT_EQ(load(950), -1);
  EXPECT_TRUE(log_has("GEOSIN: More superelements than a superelement list holds: 1024"))
      << log_text();
  EXPECT_TRUE(log_has("GEOSIN: Error from QIFGLS")) << log_text();
}

TEST_F(Loading, FourHundredSuperelementsOnTheTopLevel) {
  std::string top = card("IDENT", {2, 900, 0});
  for (int k = 1; k <= 400; ++k)
    top += card("GELMNT2", gelmnt2(k, 301, rotation_z(0.0, {double(k), 0, 0})));
  testing::write_file("T900.FEM", top + card("IEND", {0, 0, 0, 0}));
  testing::write_file("T301.FEM", first_level_file(301, nodes301, 23, {1, 2, 3}));
  ASSERT_EQ(load(900), 0) << log_text();
  int32_t itnum = 0, nocc = 0, nelm = 0, nnod = 0, lmax = 0;
  GEOSEL(1, itnum, nocc, nelm, nnod, lmax);
  EXPECT_EQ(itnum, 301);
  EXPECT_EQ(nocc, 400);
  EXPECT_EQ(nnod, 3);
  GEOCUR(1, 400);
  int32_t iext = 0;
  std::array<float, 3> xyz{};
  GEONOD(1, iext, xyz);
  EXPECT_EQ(xyz[0], 1.0f - 400.0f);  // x_sub = x_top + 400
}

TEST_F(Loading, ALoadFileJoinsItsSuperelementAndGivesTheHighestLoadCase) {
  testing::write_file("T301.FEM", first_level_file(301, nodes301, 23, {1, 2, 3}));
  std::string loads;
  for (int lc : {1, 4, 2}) loads += card("BNLOAD", {double(lc), 0, 0, 0, 2, 6, 1, 0, 0, 0, 0, 0});
  testing::write_file("L301.FEM", loads + card("IEND", {0, 0, 0, 0}));
  ASSERT_EQ(start_toolkit(), 0);
  int32_t ierr = 0;
  GEOSIN("", -1, 1, 31, ierr);  // only the scratch database
  ASSERT_EQ(ierr, 0) << log_text();
  QIFHIR("UPDATE", "", 301, "FORMATTED", 1, 31, 1, ierr);
  ASSERT_EQ(ierr, 0) << log_text();
  GEOSET("", 1, 1, ierr);
  ASSERT_EQ(ierr, 0) << log_text();
  int32_t itnum = 0, nocc = 0, nelm = 0, nnod = 0, lmax = 0;
  GEOSEL(1, itnum, nocc, nelm, nnod, lmax);
  EXPECT_EQ(lmax, 4);
  EXPECT_EQ(nnod, 3);
}

TEST_F(Loading, AnUnformattedTopFileIsReadUnderItsInterfaceFileName) {
  // R5.QIU, the interface file of index 1 and type 5, written unformatted
  // from a card file by the copier.
  testing::write_file("T5.FEM", first_level_file(5, nodes301, 23, {1, 2, 3}));
  ASSERT_EQ(start_toolkit(), 0);
  int32_t ierr = write_unformatted("T5.FEM", "R5.QIU"), iflag = 0;
  EXPECT_EQ(ierr, rf::END_OF_FILE_DATA);
  ierr = 0;  // GEOSIN leaves it as it is on success
  GEOSIN("", -1, 1, 33, ierr);
  ASSERT_EQ(ierr, 0) << log_text();
  QIFREH("", "", 5, "QIU", "NONE", 1, 33, 0, ierr);
  ASSERT_EQ(ierr, 0) << log_text();
  int32_t ref = 1;
  CSEL73(ref, iflag);
  ASSERT_EQ(iflag, 0);
  std::vector<float> rec(8);
  int32_t nwg = 0;
  const std::array<int32_t, 3> first{1, 0, 0};
  GRES73("IDENT", nwg, first, 0, rec, 8, iflag);
  EXPECT_EQ(iflag, 0);
  EXPECT_EQ(rec[2], 5.0f);
  EXPECT_FALSE(rt::is_open(33));
  QIFREH("", "", 5, "XYZ", "NONE", 1, 33, 0, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_TRUE(log_has("QIFREH called with illegal FILTYP: XYZ. It must be FEM, QIF or QIU."))
      << log_text();
}

TEST_F(Loading, ATypeIndexWithoutEntriesAnswersNothingAndSaysNothing) {
  testing::write_file("T301.FEM", first_level_file(301, nodes301, 23, {1, 2, 3}));
  ASSERT_EQ(load(301), 0) << log_text();
  const size_t lines = log().size();
  int32_t itnum = 9, nocc = 9, nelm = 9, nnod = 9, lmax = 9;
  GEOSEL(5, itnum, nocc, nelm, nnod, lmax);
  EXPECT_EQ(nocc, 0);
  EXPECT_EQ(itnum + nelm + nnod, 0);
  EXPECT_EQ(lmax, 9);
  EXPECT_EQ(log().size(), lines);
}

TEST_F(Loading, AnOccurrenceThatDoesNotExistStopsTheRunWithStatusOne) {
  testing::write_file("T301.FEM", first_level_file(301, nodes301, 23, {1, 2, 3}));
  ASSERT_EQ(load(301), 0) << log_text();
  EXPECT_EQ(testing::stop_status([] { GEOCUR(1, 2); }), 1);
  EXPECT_TRUE(log_has("Cannot find reference to superelement in INDOCC")) << log_text();
  EXPECT_TRUE(log_has("SYSTEM ERROR IN ROUTINE: GEOCUR")) << log_text();
}

TEST_F(Loading, ElementReferenceFieldsSingleAndPerNode) {
  // GELREF1 of a three-node element: MATNO 7, FIXNO 5 for all nodes, GEONO
  // and ECCNO as lists (negative values), TRANSNO none; a second element
  // whose ECCNO list the record does not hold.
  std::string f = first_level_file(301, nodes301, 23, {1, 2, 3});
  f.erase(f.rfind("IEND"));
  f += card("GELMNT1", {502, 2, 23, 0, 3, 2, 1});
  f += card("GELREF1", {1, 7, 0, 0, 0, 0, 0, 0, -1, 5, -1, 0, 31, 32, 33, 41, 42, 43});
  f += card("GELREF1", {2, 8, 0, 0, 0, 0, 0, 0, -1, 0, -1, 0, 31, 32, 33, 41});
  testing::write_file("T301.FEM", f + card("IEND", {0, 0, 0, 0}));
  ASSERT_EQ(load(301), 0) << log_text();
  GEOCUR(1, 1);
  struct Case {
    const char* option;
    int32_t ielno, mxval;
    std::vector<int32_t> values;
    int32_t ierr;
  };
  const Case cases[] = {
      {"STR", 0, 3, {}, -3},  // nothing read yet
      {"MATNO", 1, 3, {7}, 0}, {"GEO", 0, 3, {31, 32, 33}, 0}, {"ECC", 0, 3, {41, 42, 43}, 0},
      {"fixno", 0, 3, {5}, 0}, {"TRANSNO", 0, 3, {}, 0},       {"GEONO", 0, 2, {31, 32}, 1},
      {"STR", 0, 3, {}, -2},                             // fits three rows
      {"GEONO", 0, 0, {}, -6}, {"ECCNO", 2, 3, {}, -1},  // the list runs past the record's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.option << " of element " << c.ielno);
    std::array<int32_t, 8> ival{};
    int32_t nval = -1, ierr = 9;
    QIFGF1(c.option, c.ielno, c.mxval, nval, ival, ierr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(std::vector<int32_t>(ival.begin(), ival.begin() + std::max(nval, 0)), c.values);
  }
  EXPECT_TRUE(log_has("QIFGF1 called with illegal OPTION: STR")) << log_text();
}

// ---- the mesh program's Wigley model ------------------------------------------------

class WigleyModel : public Loading {
 protected:
  void SetUp() override { ASSERT_EQ(toolkit_testing::make_wigley_model(), 0); }
};

using toolkit_testing::card_coordinates;

TEST_F(WigleyModel, MirroredOccurrencesAreTheFirstOnesWithYNegatedExactly) {
  ASSERT_EQ(load(7310), 0) << log_text();
  const auto all = listing();
  int32_t ntyp = 0;
  GEONSE(ntyp);
  ASSERT_EQ(ntyp, 3);
  for (int t = 1; t <= 3; ++t) {
    SCOPED_TRACE(::testing::Message() << "type index " << t);
    const Occurrence& first = all.at({t, 1});
    const Occurrence& second = all.at({t, 2});
    const auto cards = card_coordinates("T" + std::to_string(first.type_number) + ".FEM");
    ASSERT_EQ(first.nodes.size(), cards.size());
    ASSERT_EQ(second.nodes.size(), cards.size());
    for (size_t k = 0; k < cards.size(); ++k) {
      EXPECT_EQ(first.nodes[k].x, (std::array<double, 3>{cards[k][0], cards[k][1], cards[k][2]}));
      EXPECT_EQ(second.nodes[k].x, (std::array<double, 3>{cards[k][0], -cards[k][1], cards[k][2]}));
    }
    EXPECT_EQ(first.elements, second.elements);
  }
}

TEST_F(WigleyModel, AMissingSuperelementFileIsRefused) {
  fs::remove("T7302.FEM");
  EXPECT_EQ(load(7310), -1);
  EXPECT_TRUE(log_has("Cannot read T7302.FEM")) << log_text();
  EXPECT_TRUE(log_has("GEOSIN: Error from QIFSIN")) << log_text();
}

}  // namespace
}  // namespace tavik::support

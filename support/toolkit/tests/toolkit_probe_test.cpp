// The check program on the mesh program's Wigley model: every node where the
// card files and their placements put it, the same listing from the model
// written unformatted, one superelement alone, and a model with a file
// missing refused with status 2. No scratch database is left behind.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/units.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/toolkit/copying.hpp"
#include "support/toolkit/tests/toolkit_test_support.hpp"

namespace tavik::support {
namespace {

namespace fs = std::filesystem;

// Runs the probe in the current folder; its standard output and error.
struct ProbeRun {
  int status;
  std::string out, err;
};
ProbeRun probe(const std::string& isel) {
  const auto r = platform::run_program({"/bin/sh", "-c",
                                        std::string("\"$0\" '' \"$1\" > probe.out 2> probe.err"),
                                        TOOLKIT_PROBE, isel});
  return {r.exit_status, testing::read_all("probe.out"), testing::read_all("probe.err")};
}

// Node coordinates per (type index, occurrence), and each type's type number.
struct Listing {
  std::map<std::pair<int, int>, std::vector<std::array<float, 3>>> nodes;
  std::map<int, int> type_number;
};
Listing parse(const std::string& out) {
  Listing l;
  std::istringstream in(out);
  std::pair<int, int> occ{0, 0};
  for (std::string word; in >> word;) {
    if (word == "TYPE") {
      int t = 0, itnum = 0, nocc = 0, nnod = 0, nelm = 0;
      in >> t >> itnum >> nocc >> nnod >> nelm;
      l.type_number[t] = itnum;
    } else if (word == "OCC") {
      in >> occ.first >> occ.second;
    } else if (word == "N") {
      int n = 0, iext = 0;
      std::array<float, 3> x{};
      in >> n >> iext >> x[0] >> x[1] >> x[2];
      l.nodes[occ].push_back(x);
    } else {
      std::string rest;
      std::getline(in, rest);
    }
  }
  return l;
}

using toolkit_testing::card_coordinates;

class ToolkitProbe : public toolkit_testing::ToolkitTest {
 protected:
  void SetUp() override { ASSERT_EQ(toolkit_testing::make_wigley_model(), 0); }
};

bool scratch_database_left() {
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().extension() == ".QIN") return true;
  return false;
}

TEST_F(ToolkitProbe, ListsTheWigleyModelWhereItsCardsAndPlacementsPutIt) {
  const ProbeRun cards = probe("7310");
  ASSERT_EQ(cards.status, 0) << cards.err;
  const Listing l = parse(cards.out);
  ASSERT_EQ(l.type_number.size(), 3u);
  for (const auto& [t, number] : l.type_number) {
    SCOPED_TRACE(::testing::Message() << "T" << number);
    const auto want = card_coordinates("T" + std::to_string(number) + ".FEM");
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(l.nodes.at({t, 1}), want);  // placed by the unit matrix
    auto mirrored = want;                 // placed by the mirror y -> -y
    for (auto& x : mirrored) x[1] = -x[1];
    EXPECT_EQ(l.nodes.at({t, 2}), mirrored);
  }
  EXPECT_FALSE(scratch_database_left());

  // The same files unformatted give the same listing.
  ASSERT_EQ(start_toolkit(), 0);
  for (const std::string f : {"T7310.FEM", "T7301.FEM", "T7302.FEM", "T7303.FEM"}) {
    ASSERT_EQ(write_unformatted(f, f + ".u"), rf::END_OF_FILE_DATA) << log_text();
    fs::rename(f + ".u", f);
  }
  const ProbeRun unformatted = probe("7310");
  ASSERT_EQ(unformatted.status, 0) << unformatted.err;
  EXPECT_EQ(unformatted.out, cards.out);
  EXPECT_TRUE(testing::stray_files().empty());
}

TEST_F(ToolkitProbe, ListsOneSuperelementAloneTheFirstTwoAndRefusesAModelWithAFileMissing) {
  const ProbeRun alone = probe("7301");
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(alone.out.substr(0, alone.out.find('\n')), "TYPE 1 7301 1 451 400");
  const Listing l = parse(alone.out);
  EXPECT_EQ(l.nodes.at({1, 1}), card_coordinates("T7301.FEM"));

  // T7320: the first two superelements alone, with their own hierarchy records.
  const ProbeRun pair = probe("7320");
  ASSERT_EQ(pair.status, 0) << pair.err;
  const Listing p = parse(pair.out);
  EXPECT_EQ(p.type_number, (std::map<int, int>{{1, 7301}, {2, 7302}}));
  EXPECT_EQ(p.nodes.size(), 2u);
  EXPECT_EQ(p.nodes.at({2, 1}), card_coordinates("T7302.FEM"));

  fs::remove("T7303.FEM");
  const ProbeRun missing = probe("7310");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("Cannot read T7303.FEM"), std::string::npos) << missing.err;
  EXPECT_TRUE(missing.out.empty());
  EXPECT_FALSE(scratch_database_left());
}

}  // namespace
}  // namespace tavik::support

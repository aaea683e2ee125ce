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
  const auto r = platform::run_program(
      {"/bin/sh", "-c", std::string("\"$0\" '' \"$1\" > probe.out 2> probe.err"), TOOLKIT_PROBE, isel});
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

std::vector<std::array<float, 3>> card_coordinates(const std::string& file) {
  std::vector<std::array<float, 3>> xyz;
  for (const std::string& line : testing::read_lines(file)) {
    if (!line.starts_with("GCOORD")) continue;
    std::string name;
    float n = 0, x = 0, y = 0, z = 0;
    EXPECT_TRUE(rt::read_fmt_from(line, "(A8,4E16.8)", name, n, x, y, z).ok());
    xyz.push_back({x, y, z});
  }
  return xyz;
}

class ToolkitProbe : public toolkit_testing::ToolkitTest {
 protected:
  void SetUp() override {
    for (const char* f : {"defaults.inp", "wigley.pln"})
      fs::copy_file(fs::path(TAVIK_EXAMPLES) / "wigley" / f, f);
    ASSERT_EQ(testing::run({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  }
  // Rewrites a card file as an unformatted interface file of the same name.
  void make_unformatted(const std::string& file) {
    rt::OpenSpec in, out;
    in.file = file;
    in.status = rt::FileStatus::Old;
    out.file = file + ".u";
    out.status = rt::FileStatus::Replace;
    out.form = rt::Form::Unformatted;
    ASSERT_TRUE(rt::open_unit(31, in).ok());
    ASSERT_TRUE(rt::open_unit(32, out).ok());
    int32_t nin = 31, nout = 32, iflag = 0, ierr = 0;
    SRES73(nin, "FORMATTED", nout, "UNFORMATTED", 0, iflag);
    MRES73(1, ierr);
    EXPECT_EQ(ierr, rf::END_OF_FILE_DATA) << log_text();
    int32_t r1 = -31, r2 = -32;
    SRES73(r1, "FORMATTED", r2, "UNFORMATTED", 0, iflag);
    (void)rt::close_unit(31);
    ASSERT_TRUE(rt::close_unit(32).ok());
    fs::rename(file + ".u", file);
  }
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
    auto mirrored = want;                  // placed by the mirror y -> -y
    for (auto& x : mirrored) x[1] = -x[1];
    EXPECT_EQ(l.nodes.at({t, 2}), mirrored);
  }
  EXPECT_FALSE(scratch_database_left());

  // The same files unformatted give the same listing.
  ASSERT_EQ(start_toolkit(), 0);
  for (const char* f : {"T7310.FEM", "T7301.FEM", "T7302.FEM", "T7303.FEM"}) make_unformatted(f);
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

// The panel model's cards (T<n>.FEM) against the results layer's record
// writer: the same lines byte for byte at width 16, so the model reads back
// through the interface-file readers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/panel_model.hpp"
#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/results/card_format.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/record_writers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "testing/test_support.hpp"

namespace tavik::mesh {
namespace {

using namespace tavik::support;
using support::card_lines;

constexpr int32_t unit = 20;

// The lines PRES73 writes for one record on a fresh card file.
std::vector<std::string> writer_lines(const std::string& name, std::vector<float> rec) {
  results_layer = ResultsLayer{};
  rt::OpenSpec spec;
  spec.file = "card.FEM";
  spec.status = rt::FileStatus::Replace;
  EXPECT_TRUE(rt::open_unit(unit, spec).ok());
  int32_t zero = 0, u = unit, flag = 0;
  SRES73(zero, "DEFAULT", u, "FORMATTED", 0, flag);
  int32_t n = static_cast<int32_t>(rec.size());
  PRES73(name, n, rec, n, flag);
  EXPECT_EQ(flag, 0) << name;
  EXPECT_TRUE(rt::close_unit(unit).ok());
  return testing::read_lines("card.FEM");
}

TEST(MeshCards, DataCardsAreTheRecordWritersLinesByteForByte) {
  testing::TempWorkdir wd("mesh_cards");
  dhs.safe.IW = 0;
  struct Card {
    std::string name;
    std::vector<double> values;  // as the panel model gives them
    bool counted;                // the values start with the word count
  };
  // One card of every kind the panel model writes, with values that single
  // precision holds exactly (coordinates in 1/1024 m).
  const std::vector<Card> cards = {
      {"IDENT", {1, 7301, 0, 0}, false},
      {"GNODE", {17, 17, 6, 123456}, false},
      {"GCOORD", {17, 12.5, -3.0009765625, 0.25}, false},
      {"GELMNT1", {5, 5, 24, 0, 11, 10, 3, 4}, false},
      {"BEUSLO", {1, 3, 0, 0, 5, 1, 0, 1, -1, 0, 0, 0}, false},
      {"GELREF1", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"BNBCD", {1, 6, 4, 4, 4, 4, 4, 4}, false},
      {"HSUPSTAT", {9, 7301, 12, 0, 5, 0, 0, 0, -1, 0, 0, 0}, true},
      {"HSUPTRAN", {18, 2, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}, true},
      {"HIERARCH", {14, 1, 7373, 1, 2, 0, 0, 6, 2, 3, 4, 5, 6, 7}, true},
      {"HIERARCH", {8, 2, 7301, 1, 1, 2, 1, 0}, true},
  };
  for (const Card& c : cards) {
    SCOPED_TRACE(c.name);
    std::vector<float> rec;
    if (!c.counted) rec.push_back(static_cast<float>(c.values.size() + 1));
    for (double v : c.values) rec.push_back(static_cast<float>(v));
    EXPECT_EQ(card_lines(c.name, c.values), writer_lines(c.name, rec));
  }
}

TEST(MeshCards, TheModelsEndCardReadsAsTheEndOfItsData) {
  // The panel model writes its IEND values in value fields where the record
  // writer uses control fields; the readers take both as the end of data.
  testing::TempWorkdir wd("mesh_cards_end");
  dhs.safe.IW = 0;
  std::string text;
  for (const auto& l : card_lines("IEND", {0, 0, 0, 0})) text += l + "\n";
  testing::write_file("end.FEM", text);
  results_layer = ResultsLayer{};
  rt::OpenSpec spec;
  spec.file = "end.FEM";
  spec.status = rt::FileStatus::Old;
  spec.action = rt::Action::Read;
  ASSERT_TRUE(rt::open_unit(unit, spec).ok());
  int32_t u = unit, zero = 0, flag = 0, nwr = 0, lenrec = 16;
  SRES73(u, "FORMATTED", zero, "DEFAULT", 0, flag);
  std::string name;
  std::vector<float> rec(16);
  GREC73(name, nwr, rec, lenrec, flag);
  EXPECT_EQ(flag, rf::END_OF_FILE_DATA);
  EXPECT_EQ(name, "IEND    ");
  (void)rt::close_unit(unit);
}

}  // namespace
}  // namespace tavik::mesh

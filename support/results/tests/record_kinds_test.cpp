// The record kind a sequential slot keeps for its last name follows the
// directory: a pointer table made between two records of a group gives
// the next record the table's kind.

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

#include "results_test_support.hpp"
#include "support/results/pointer_tables.hpp"
#include "support/results/table_access.hpp"

namespace tavik::support {
namespace {

using namespace results_testing;

class RecordKinds : public ResultsTest {
 protected:
  void SetUp() override {
    start_database();
    std::string status = "NEW";
    OPEN73(1, "", path("db.QIN"), "", status);
    ASSERT_NE(status, "ERROR") << messages();
  }
  void TearDown() override {
    int32_t flag = 0;
    CLOS73(0, flag);
  }
  static std::string card(const char* name, float a, float b, float c, float d) {
    char line[96];
    std::snprintf(line, sizeof line, "%-8s%16.8E%16.8E%16.8E%16.8E", name, a, b, c, d);
    return line;
  }
  Record next() {
    Record r;
    std::vector<float> rec(16);
    int32_t nwr = 0, lenrec = 16;
    GREC73(r.name, nwr, rec, lenrec, r.flag);
    r.words.assign(rec.begin(), rec.begin() + std::max(nwr, 0));
    return r;
  }
};

// A card-image file read into the database: the group is unknown at its
// first card (a counted record of four words), its pointer-table card
// makes it an open-ended group of the database, and the same card read
// again is open-ended (the count 5 put in front of its four values).
TEST_F(RecordKinds, ReadingAfterAPointerTableCardTakesTheTablesKind) {
  const std::string fem = path("in.FEM");
  {
    std::ofstream f(fem);
    f << card("MYGRP", 4, 1, 2, 3) << '\n'
      << card("MYGRP", -4, 21, 10, 16) << '\n'
      << card("MYGRP", 4, 1, 2, 3) << '\n'
      << card("IEND", 0, 0, 0, 0) << '\n';
  }
  open_input_file(fem, false);
  const Record before = next();
  EXPECT_EQ(before.flag, rf::UNKNOWN_GROUP) << messages();
  EXPECT_EQ(before.words, (std::vector<float>{4, 1, 2, 3}));
  const Record after = next();
  EXPECT_EQ(after.flag, 0) << messages();
  EXPECT_EQ(after.words, (std::vector<float>{5, 4, 1, 2, 3}));
  EXPECT_EQ(next().flag, rf::END_OF_FILE_DATA);
  close_input_file();
}

// Records written to an unformatted file while the database is the input:
// a group made in the database between two records of the name changes the
// second one's layout.
TEST_F(RecordKinds, WritingAfterTheGroupIsMadeTakesItsKind) {
  constexpr int32_t db_out = 1;  // the database's MD-file
  int32_t flag = 0;
  const std::string qiu = path("out.QIU");
  open_output_file(qiu, true);
  // The database as input, the unformatted file as output.
  int32_t in = db_out, out = file_unit;
  SRES73(in, "VETRAK", out, "UNFORMATTED", 0, flag);
  ASSERT_GE(flag, 0) << messages();
  EXPECT_EQ(put("MYGRP", {5, 1, 2, 3, 4}), 0) << messages();
  // The group made on the database (its slot the output for a moment).
  int32_t keep_in = db_out, db = db_out;
  SRES73(keep_in, "VETRAK", db, "VETRAK", 0, flag);
  ASSERT_GE(flag, 0) << messages();
  const int32_t itab[3] = {10, 0, 0};
  PTAB73("MYGRP", itab, 21, flag);
  ASSERT_GE(flag, 0) << messages();
  SRES73(in, "VETRAK", out, "UNFORMATTED", 0, flag);
  ASSERT_GE(flag, 0) << messages();
  EXPECT_EQ(put("MYGRP", {5, 1, 2, 3, 4}), 0) << messages();
  int32_t unit = -file_unit, zero = 0;
  SRES73(zero, "DEFAULT", unit, "UNFORMATTED", 0, flag);
  ASSERT_TRUE(rt::close_unit(file_unit).ok());

  std::ifstream f(qiu, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
  // A record framed by its length markers: the name field (if any) and reals.
  auto record = [](const char* name, std::vector<float> v) {
    const int32_t len = static_cast<int32_t>((name != nullptr ? 8 : 0) + 4 * v.size());
    const auto* marker = reinterpret_cast<const char*>(&len);
    std::vector<char> r(marker, marker + 4);
    if (name != nullptr) r.insert(r.end(), name, name + 8);
    const auto* p = reinterpret_cast<const char*>(v.data());
    r.insert(r.end(), p, p + 4 * v.size());
    r.insert(r.end(), marker, marker + 4);
    return r;
  };
  // Counted: the name with the first four words, the rest in a record of
  // values; open-ended: the name and the four words after the count.
  std::vector<char> want;
  for (const auto& r :
       {record("MYGRP   ", {5, 1, 2, 3}), record(nullptr, {4}), record("MYGRP   ", {1, 2, 3, 4})})
    want.insert(want.end(), r.begin(), r.end());
  EXPECT_EQ(bytes, want);
}

// Record words round as the library's lround (halves away from zero),
// held to +-2E9; a sweep over the bit patterns of floats.
TEST(RecordWords, RoundAsTheLibraryDoes) {
  const uint32_t limit = std::bit_cast<uint32_t>(2.0e9f);
  for (uint32_t b = 0; b < limit; b += 101)
    for (float v : {std::bit_cast<float>(b), -std::bit_cast<float>(b)})
      ASSERT_EQ(nearest(v), static_cast<int32_t>(std::lround(v))) << v;
  for (float v : {0.5f, -0.5f, 2.5f, -2.5f, 0.49999997f, 8388607.5f, -8388607.5f})
    EXPECT_EQ(nearest(v), static_cast<int32_t>(std::lround(v))) << v;
  EXPECT_EQ(nearest(2.0e9f), 2000000000);
  EXPECT_EQ(nearest(-3.0e38f), -2000000000);
  EXPECT_EQ(nearest(std::numeric_limits<float>::infinity()), 2000000000);
}

}  // namespace
}  // namespace tavik::support

// Card and record files that are damaged or sit at the edges of the
// layout: each is read to a clear flag, never to stale words, a hang or an
// overrun.

#include <array>
#include <bit>
#include <cstring>
#include <fstream>

#include "results_test_support.hpp"
#include "support/datafile/packed_text.hpp"

namespace tavik::support {
namespace {

using namespace results_testing;

class SequentialFaults : public ResultsTest {
 protected:
  // The flags of successive GREC73 calls on a formatted file, until one is
  // negative or the count is reached.
  std::vector<int32_t> flags_of(const std::string& text, int32_t lenrec, int calls,
                                std::vector<float>* last = nullptr) {
    testing::write_file(path("f.FEM"), text);
    open_input_file(path("f.FEM"), false);
    std::vector<int32_t> out;
    std::vector<float> rec(static_cast<size_t>(std::max(lenrec, 1)) + 8, -99.0f);
    for (int k = 0; k < calls; ++k) {
      std::string name;
      int32_t nwr = 0, n = lenrec, flag = 0;
      GREC73(name, nwr, std::span<float>(rec.data(), static_cast<size_t>(std::max(lenrec, 0))), n,
             flag);
      out.push_back(flag);
      if (last) last->assign(rec.begin(), rec.begin() + std::clamp(nwr, 0, lenrec));
      if (flag < 0) break;
    }
    close_input_file();
    return out;
  }
};

TEST_F(SequentialFaults, DamagedAndEdgeCardFiles) {
  const std::string head =
      "HIERARCH  1.00000000E+01  1.00000000E+00  2.00000000E+00  3.00000000E+00\n";
  struct Case {
    const char* what;
    std::string text;
    int32_t lenrec;
    std::vector<int32_t> flags;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"end of file inside a counted record",
       head + "          4.00000000E+00\n",
       64,
       {rf::ERR_READ_FORMATTED},
       "inside the record of HIERARCH"},
      {"end of file inside a text record",
       "TEXT      1.00000000E+00  0.00000000E+00  2.00000000E+00  7.20000000E+01\n" +
           std::string(72, 'a') + "\n",
       64,
       {rf::ERR_READ_FORMATTED},
       "inside the record of TEXT"},
      {"end of file inside a wall tail",
       "BNWALO    1.00000000E+00  1.00000000E+00  1.00000000E+00  3.00000000E+00\n          1.0\n",
       64,
       {rf::ERR_READ_FORMATTED},
       "inside the record of BNWALO"},
      {"a value beyond single precision",
       "GCOORD    1.00000000E+39\n",
       64,
       {rf::ERR_READ_FORMATTED},
       "Overflow or Underflow"},
      {"a value that is no number",
       "GCOORD    1.0000X000E+00\n",
       64,
       {rf::ERR_READ_FORMATTED},
       "Error reading formatted"},
      {"an array below five words",
       "GCOORD    1.00000000E+00\n",
       4,
       {rf::ERR_TOO_LONG},
       "too long"},
      {"a text line over 64 characters",
       "TDNODE    4.00000000E+00  1.00000000E+00  1.70000000E+02  0.00000000E+00\n",
       64,
       {rf::ERR_READ_FORMATTED},
       "longer than 64"},
      {"a pointer-table card longer than the array",
       "GCOORD   -2.00000000E+01  2.10000000E+01  1.00000000E+00\n",
       8,
       {rf::ERR_TOO_LONG},
       "too long"},
      {"an IEND card at width 24",
       "FORMAT24            2.00           24.16            0.00            0.00\n"
       "IEND                1.00            0.00            0.00            0.00\n",
       64,
       {rf::FORMAT24_READ, rf::END_OF_SUPERELEMENT},
       ""},
      // The card before it may continue on named lines: the IEND line that
      // ends it is still read in its 16-column control fields.
      {"an IEND card at width 24 after a record that could continue",
       "FORMAT24            2.00           24.16            0.00            0.00\n"
       "GCOORD                       1.0                     2.0                     3.0           "
       "          4.0\n"
       "IEND                0.00            0.00            0.00            0.00\n",
       64,
       {rf::FORMAT24_READ, rf::PREDEFINED_ABSENT, rf::END_OF_FILE_DATA},
       ""},
      {"a blank line is skipped",
       "\nIEND                0.00\n",
       64,
       {rf::END_OF_FILE_DATA},
       "Unsupported data type ignored."},
      {"the end without IEND", "", 64, {rf::ERR_END_OF_FILE}, "End of result file data."},
      {"a negative record size",
       "IRECSIZE  2.00000000E+00 -5.00000000E+00\n",
       64,
       {rf::ERR_READ_FORMATTED},
       "Record size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t mark = messages().size();
    EXPECT_EQ(flags_of(c.text, c.lenrec, static_cast<int>(c.flags.size())), c.flags);
    EXPECT_NE(messages().find(c.message, mark), std::string::npos) << messages().substr(mark);
  }
}

TEST_F(SequentialFaults, UnderflowReadsAsZero) {
  std::vector<float> rec;
  EXPECT_EQ(flags_of("GCOORD    1.00000000E-50  2.00000000E+00\n", 64, 1, &rec),
            std::vector<int32_t>{rf::PREDEFINED_ABSENT});
  ASSERT_EQ(rec.size(), 5u);
  EXPECT_EQ(rec[1], 0.0f);
  EXPECT_EQ(rec[2], 2.0f);
}

TEST_F(SequentialFaults, WallGroupsReadBackAtWidth24AndUnformatted) {
  // BNWALO: 5 + (A + 1) B values; A = 2, B = 3 gives 9 values after the
  // first line, written and read in 16-column fields (one record unformatted).
  std::vector<float> rec{14, 1, 7, 2, 3};
  for (int k = 1; k <= 9; ++k) rec.push_back(0.5f * static_cast<float>(k));
  for (const bool unformatted : {false, true}) {
    SCOPED_TRACE(unformatted ? "unformatted" : "formatted at width 24");
    const std::string file = path(unformatted ? "w.QIU" : "w.FEM");
    open_output_file(file, unformatted, 24);
    ASSERT_EQ(put("BNWALO", rec), 0) << messages();
    close_output_file();
    open_input_file(file, unformatted);
    if (!unformatted)
      results_layer.slots.WIDTH[static_cast<size_t>(results_layer.slots.ISLIN)] = 24;
    std::vector<float> got(32);
    std::string name;
    int32_t nwr = 0, lenrec = 32, flag = 0;
    GREC73(name, nwr, got, lenrec, flag);
    EXPECT_EQ(flag, 0) << messages();
    got.resize(static_cast<size_t>(nwr));
    EXPECT_EQ(got, rec);
    close_input_file();
  }
}

TEST_F(SequentialFaults, UnformattedWriterSendsZerosBeyondTheWordsGiven) {
  open_output_file(path("z.QIU"), true);
  // A record of three words in an array of five.
  std::vector<float> rec{3, 1, 2, 77, 88};
  int32_t nwg = 3, nrec = 3, flag = 0;
  PRES73("GCOORD", nwg, rec, nrec, flag);
  EXPECT_EQ(flag, 0);
  close_output_file();
  const std::string b = testing::read_all(path("z.QIU"));
  ASSERT_EQ(b.size(), 32u);
  float v[4];
  std::memcpy(v, b.data() + 12, 16);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 2.0f);  // words 4 and 5 of the array stay off the file
  EXPECT_EQ(v[2], 0.0f);
  EXPECT_EQ(v[3], 0.0f);
}

TEST_F(SequentialFaults, CountedRecordsOfRecordSizeZeroContinueInParts) {
  // Record size 0: the continuation goes in card-layout records of four.
  open_output_file(path("r0.QIU"), true);
  ASSERT_EQ(put("IRECSIZE", {2, 0, 0, 0}), 0);
  std::vector<float> rec{11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(put("HIERARCH", rec), 0);
  close_output_file();
  open_input_file(path("r0.QIU"), true);
  std::vector<float> got, buf(6);
  std::string name;
  int32_t nwr = 0, lenrec = 6, flag = 0;
  GREC73(name, nwr, buf, lenrec, flag);
  ASSERT_EQ(flag, rf::RECORD_CUT) << messages();
  got.assign(buf.begin(), buf.begin() + nwr);
  for (int guard = 0; flag == rf::RECORD_CUT && guard < 10; ++guard) {
    lenrec = 6;
    GREM73(name, nwr, std::vector<int32_t>{}, 0, 1, buf, lenrec, flag);
    ASSERT_GE(flag, 0) << messages();
    got.insert(got.end(), buf.begin(), buf.begin() + nwr);
  }
  EXPECT_EQ(flag, rf::PREDEFINED_ABSENT);  // the record is whole; the look-up's flag
  EXPECT_EQ(got, rec);
  close_input_file();
}

TEST_F(SequentialFaults, AWriterCutsATextWithoutTouchingTheReadersPendingCard) {
  // As the file converter does: read from one card file, write to another.
  testing::write_file(path("in.FEM"),
                      "GNODE     1.00000000E+00  1.00000000E+00  6.00000000E+00  0.00000000E+00\n"
                      "GCOORD    1.00000000E+00  2.00000000E+00  3.00000000E+00  4.00000000E+00\n");
  open_input_file(path("in.FEM"), false);
  std::vector<float> rec(16);
  std::string name;
  int32_t nwr = 0, lenrec = 16, flag = 0;
  GREC73(name, nwr, rec, lenrec, flag);  // GNODE; GCOORD is pending
  ASSERT_EQ(name, "GNODE   ");
  rt::OpenSpec spec;
  spec.file = path("out.FEM");
  spec.status = rt::FileStatus::Replace;
  ASSERT_TRUE(rt::open_unit(21, spec).ok());
  int32_t zero = 0, unit = 21;
  SRES73(zero, "DEFAULT", unit, "FORMATTED", 0, flag);
  // A TEXT record of two lines written in two pieces.
  std::vector<float> text{43, 1, 0, 2, 72};
  for (int line = 0; line < 2; ++line) {
    std::array<int32_t, 21> w{};
    std::string t(72, static_cast<char>('a' + line));
    int32_t nchar = 0, nwords = 0;
    TXPK73(t, nchar, w, nwords, 1);
    for (int32_t k = 0; k < nwords; ++k)
      text.push_back(std::bit_cast<float>(w[static_cast<size_t>(k)]));
  }
  int32_t nrec = 30;
  PRES73("TEXT", 43, text, nrec, flag);
  ASSERT_EQ(flag, rf::RECORD_CUT);
  std::vector<float> rest(text.begin() + nrec, text.end());
  int32_t more = static_cast<int32_t>(rest.size());
  PREM73("TEXT", more, std::vector<int32_t>{}, 0, 1, rest, more, flag);
  EXPECT_EQ(flag, 0);
  (void)rt::close_unit(21);
  EXPECT_EQ(testing::read_lines(path("out.FEM")).size(), 3u);
  lenrec = 16;
  GREC73(name, nwr, rec, lenrec, flag);
  ASSERT_EQ(name, "GCOORD  ");
  EXPECT_EQ((std::vector<float>(rec.begin(), rec.begin() + 5)),
            (std::vector<float>{5, 1, 2, 3, 4}));
  close_input_file();
}

// With the look-up print switched on every record takes the general
// routine; without it most take the straight path through the slot's
// staged block. Both must leave the same file and read back the same
// records, also across the blocks' edges (some 100 KB of cards) and where
// a card goes on in further records.
TEST_F(SequentialFaults, StraightAndGeneralRecordsAgree) {
  std::vector<std::pair<std::string, std::vector<float>>> cards;
  for (int k = 1; k <= 3000; ++k) {
    const float x = static_cast<float>(k);
    switch (k % 6) {
      case 0:
        cards.push_back({"HIERARCH", {4, x, -x, 0.5f * x}});
        break;
      case 1:
        cards.push_back({"HIERARCH", {3, x, 2 * x}});
        break;
      case 2:
        cards.push_back({"GCOORD", {9, x, 1, 2, 3, 4, 5, 6, 7}});
        break;
      case 3:
        cards.push_back({"HIERARCH", {6, x, 1, 2, 3, 4}});
        break;
      default:
        cards.push_back({"GCOORD", {5, x, 0.25f * x, -1.5f * x, 1 / x}});
        break;
    }
  }
  cards.push_back({"IEND", {0, 0, 0, 0}});
  for (const int32_t print : {0, 4}) {
    SCOPED_TRACE(print);
    open_output_file(path("cards" + std::to_string(print) + ".QIU"), true);
    results_layer.dir.IPRSW = print;
    for (const auto& [name, words] : cards) ASSERT_EQ(put(name, words), 0) << name << messages();
    results_layer.dir.IPRSW = 0;
    close_output_file();
  }
  const std::string file = testing::read_all(path("cards0.QIU"));
  EXPECT_GT(file.size(), 3 * rt::StagedRecords::block_bytes);
  EXPECT_TRUE(file == testing::read_all(path("cards4.QIU")));

  std::vector<std::vector<Record>> read(2);
  for (const int32_t print : {0, 2}) {
    open_input_file(path("cards0.QIU"), true);
    results_layer.dir.IPRSW = print;
    std::vector<Record>& got = read[print == 0 ? 0 : 1];
    std::vector<float> rec(16);
    for (int guard = 0; guard <= 3001; ++guard) {
      Record r;
      int32_t nwr = 0, lenrec = 16;
      GREC73(r.name, nwr, rec, lenrec, r.flag);
      r.words.assign(rec.begin(), rec.begin() + std::clamp(nwr, 0, 16));
      got.push_back(r);
      if (r.flag != rf::PREDEFINED_ABSENT) break;
    }
    results_layer.dir.IPRSW = 0;
    close_input_file();
  }
  ASSERT_EQ(read[0].size(), cards.size());
  ASSERT_EQ(read[1].size(), cards.size());
  for (size_t k = 0; k < cards.size(); ++k) {
    SCOPED_TRACE(k);
    const Record& a = read[0][k];
    const Record& b = read[1][k];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.words, b.words);
    // What was written: counted cards as given, open-ended ones with their
    // count in front.
    std::vector<float> want = cards[k].second;
    if (cards[k].first == "IEND") want.clear();
    EXPECT_EQ(a.name, group_name(cards[k].first));
    EXPECT_EQ(a.words, want);
  }
  EXPECT_EQ(read[0].back().flag, rf::END_OF_FILE_DATA);
}

}  // namespace
}  // namespace tavik::support

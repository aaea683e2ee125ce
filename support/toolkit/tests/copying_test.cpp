// Copying between results files: a card file into a database and back
// reads back the same records; the control cards of a sequential output;
// a file copied onto itself; the highest load case of a superelement.

#include "support/toolkit/copying.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/units.hpp"
#include "support/results/record_access.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/superelements.hpp"
#include "support/toolkit/tests/toolkit_test_support.hpp"

namespace tavik::support {
namespace {

using toolkit_testing::ToolkitTest;
using Copying = ToolkitTest;

// Pads the name to columns 1-8 and gives each value 16 columns, so a continuation line has to
// start with eight blanks to keep its fields in place. A name longer than eight characters would
// be cut.
std::string line(const std::string& name, std::initializer_list<float> values) {
  std::string out = name;
  out.resize(8, ' ');
  for (float v : values) out += rt::format("(1PE16.8)", v);
  return out + "\n";
}

// A small model with loads in three load cases: counted and open-ended cards.
const std::string model_cards =
    line("IDENT", {1, 301, 0}) + line("GNODE", {11, 1, 6, 123456}) +
    line("GCOORD", {1, 1.5f, -2.25f, 0}) + line("GNODE", {12, 2, 6, 123456}) +
    line("GCOORD", {2, 3, 4, 5}) + line("GELMNT1", {501, 1, 15, 0}) + "        " +
    rt::format("(1P,2E16.8)", 1.0f, 2.0f) + "\n" + line("BNLOAD", {1, 0, 0, 0}) + "        " +
    rt::format("(1P,4E16.8)", 2.0f, 6.0f, 1.0f, 0.0f) + "\n" + line("BNLOAD", {3, 0, 0, 0}) +
    "        " + rt::format("(1P,4E16.8)", 1.0f, 6.0f, 0.0f, 2.0f) + "\n" +
    line("IEND", {0, 0, 0, 0});

// Every record of the sequential file on `unit` in `form`, as name and words.
std::vector<std::pair<std::string, std::vector<float>>> records_of(int32_t unit,
                                                                   const std::string& form) {
  // With nout = 0 the unit is selected for reading only.
  int32_t nin = unit, nout = 0, iflag = 0;
  SRES73(nin, form, nout, "DEFAULT", 0, iflag);
  std::vector<std::pair<std::string, std::vector<float>>> all;
  std::vector<float> rec(1028);
  // Each call to GREC73 uses up one turn, FORMAT24 cards included, so a reader that never reports
  // an end stops after 1000 calls instead of hanging the test.
  for (int guard = 0; guard < 1000; ++guard) {
    std::string name(8, ' ');
    int32_t nwr = 0, lenrec = 1028;
    GREC73(name, nwr, rec, lenrec, iflag);
    // A negative status ends the list just as the end of the data does, without an assertion: a
    // failed read shows only as records missing from the result.
    if (iflag == rf::END_OF_FILE_DATA || iflag == rf::END_OF_SUPERELEMENT || iflag < 0) break;
    // A FORMAT24 card is reported by a status of its own and is left out of the list, so files of
    // different field widths can still compare equal.
    if (iflag == rf::FORMAT24_READ) continue;
    all.emplace_back(name, std::vector<float>(rec.begin(), rec.begin() + nwr));
  }
  // The negated unit number makes SRES73 let go of the unit.
  int32_t release = -unit;
  SRES73(release, form, nout, "DEFAULT", 0, iflag);
  return all;
}

// ASSERT_TRUE needs a void function and returns from this helper only. After a failed open the
// test is marked as failed but still runs on, with the unit unopened.
void open_old(int32_t unit, const std::string& file, bool formatted = true) {
  rt::OpenSpec spec;
  spec.file = file;
  spec.status = rt::FileStatus::Old;
  spec.form = formatted ? rt::Form::Formatted : rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(unit, spec).ok()) << file;
}
// Replace discards an existing file of that name, so the output holds nothing but what the test
// writes.
void open_new(int32_t unit, const std::string& file, bool formatted = true) {
  rt::OpenSpec spec;
  spec.file = file;
  spec.status = rt::FileStatus::Replace;
  spec.form = formatted ? rt::Form::Formatted : rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(unit, spec).ok()) << file;
}

TEST_F(Copying, ACardFileThroughADatabaseAndBackReadsTheSameRecords) {
  ASSERT_EQ(start_toolkit(), 0);
  testing::write_file("in.FEM", model_cards);
  std::string status = "NEW";
  // The status argument goes both ways: NEW asks for a new database, and ERROR comes back if it
  // could not be opened.
  OPEN73(1, "", "model", ".QIN", status);
  ASSERT_NE(status, "ERROR") << log_text();
  open_old(31, "in.FEM");
  int32_t nin = 31, nout = 1, iflag = 0, ierr = 0;
  SRES73(nin, "FORMATTED", nout, "VETRAK", 0, iflag);
  MRES73(1, ierr);
  // A copy that reads a card file to its end finishes with END_OF_FILE_DATA, which is the success
  // status here. A copy out of a database finishes with 0, as further down.
  EXPECT_EQ(ierr, rf::END_OF_FILE_DATA) << log_text();
  PSEL73(1, iflag);
  ASSERT_GE(iflag, 0);
  // Unit 31 is released from the toolkit before it is closed, and the same number is opened again
  // later for the comparison.
  int32_t release = -31, none = 0;
  SRES73(release, "FORMATTED", none, "DEFAULT", 0, iflag);
  (void)rt::close_unit(31);

  int32_t lmax = -1;
  // Naming the database as both input and output is how it is selected for reading. No copy
  // follows until the output is changed to unit 32.
  nin = 1;
  nout = 1;
  SRES73(nin, "VETRAK", nout, "VETRAK", 0, iflag);
  int32_t ref = 0;
  CSEL73(ref, iflag);
  QIFMLC(lmax, ierr);
  EXPECT_EQ(ierr, 0);
  // The loads are in load cases 1 and 3, so 3 is the highest number; a count of the cases would
  // give 2.
  EXPECT_EQ(lmax, 3);

  open_new(32, "out.FEM");
  nin = 1;
  nout = 32;
  SRES73(nin, "VETRAK", nout, "FORMATTED", 0, iflag);
  MRES73(1, ierr);
  EXPECT_EQ(ierr, 0) << log_text();
  CLOS73(1, iflag);
  (void)rt::close_unit(32);
  // The 24 characters are the 8-column name and the first 16-column field. The input's IEND card
  // has 0 in that field, so the 1.00 shows that the end card was not simply passed through.
  EXPECT_EQ(testing::last_line("out.FEM").substr(0, 24), "IEND                1.00");

  open_old(31, "in.FEM");
  open_old(32, "out.FEM");
  auto original = records_of(31, "FORMATTED");
  auto copied = records_of(32, "FORMATTED");
  // The copy is written group by group: compare as sets of records.
  std::sort(original.begin(), original.end());
  std::sort(copied.begin(), copied.end());
  // Names and words must agree exactly, without a tolerance. The sorted lists keep duplicates, so
  // a record written twice fails as surely as a lost one.
  EXPECT_EQ(copied, original);
}

TEST_F(Copying, AnUnformattedOutputStartsWithItsRecordSizeAndEndsWithOneIend) {
  ASSERT_EQ(start_toolkit(), 0);
  testing::write_file("in.FEM", model_cards);
  open_old(31, "in.FEM");
  open_new(32, "out.QIU", false);
  int32_t nin = 31, nout = 32, iflag = 0, ierr = 0;
  SRES73(nin, "FORMATTED", nout, "UNFORMATTED", 0, iflag);
  MRES73(1, ierr);
  EXPECT_EQ(ierr, rf::END_OF_FILE_DATA);
  (void)rt::close_unit(32);
  open_old(32, "out.QIU", false);
  std::vector<std::byte> first;
  ASSERT_TRUE(rt::read_binary_record(32, first).ok());
  // 24 bytes are the 8-character name and four 4-byte words.
  ASSERT_GE(first.size(), 24u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data()), 8), "IRECSIZE");
  float values[4];
  // The words are copied out because the byte buffer may not be read as an array of floats
  // directly.
  std::memcpy(values, first.data() + 8, sizeof values);
  EXPECT_EQ(values[0], 2.0f);
  EXPECT_EQ(values[1], 1024.0f);
  int iends = 0;
  // The first record has been read already, so the count covers the rest of the file up to the
  // first read that fails. Records too short to hold a name are passed over.
  for (std::vector<std::byte> rec; rt::read_binary_record(32, rec).ok();)
    if (rec.size() >= 8 && std::string(reinterpret_cast<const char*>(rec.data()), 8) == "IEND    ")
      ++iends;
  EXPECT_EQ(iends, 1);
}

TEST_F(Copying, ADatabaseCopiedIntoAnotherDatabaseKeepsItsRecords) {
  ASSERT_EQ(start_toolkit(), 0);
  testing::write_file("in.FEM", model_cards);
  std::string status = "NEW";
  OPEN73(1, "", "first", ".QIN", status);
  open_old(31, "in.FEM");
  int32_t nin = 31, nout = 1, iflag = 0, ierr = 0;
  SRES73(nin, "FORMATTED", nout, "VETRAK", 0, iflag);
  MRES73(1, ierr);
  PSEL73(1, iflag);
  int32_t release = -31, none = 0;
  SRES73(release, "FORMATTED", none, "DEFAULT", 0, iflag);
  (void)rt::close_unit(31);

  // The first OPEN73 may have changed the variable, so the request is set again.
  status = "NEW";
  OPEN73(2, "", "second", ".QIN", status);
  ASSERT_NE(status, "ERROR") << log_text();
  nin = 1;
  nout = 2;
  SRES73(nin, "VETRAK", nout, "VETRAK", 0, iflag);
  int32_t ref = 0;
  // The source superelement is selected before MRES73 copies from the database; a card file as
  // input needs no such call.
  CSEL73(ref, iflag);
  MRES73(1, ierr);
  EXPECT_EQ(ierr, 0) << log_text();
  PSEL73(1, iflag);
  ASSERT_GE(iflag, 0) << log_text();
  // Read back from the second database alone.
  nin = 2;
  nout = 2;
  SRES73(nin, "VETRAK", nout, "VETRAK", 0, iflag);
  ref = 0;
  CSEL73(ref, iflag);
  ASSERT_EQ(iflag, 0) << log_text();
  std::vector<float> rec(8);
  int32_t nwg = 0;
  // Just one reference value is passed to GRES73, so the 2 alone picks the record and the zeros
  // are filler.
  const std::array<int32_t, 3> node2{2, 0, 0};
  GRES73("GCOORD", nwg, node2, 1, rec, 8, iflag);
  EXPECT_EQ(iflag, 0);
  // The record's first word counts its words, itself included. The card GCOORD 2, 3, 4, 5
  // therefore comes back as five words: 5, 2, 3, 4, 5.
  EXPECT_EQ(std::vector<float>(rec.begin(), rec.begin() + nwg),
            (std::vector<float>{5, 2, 3, 4, 5}));
  int32_t lmax = 0;
  QIFMLC(lmax, ierr);
  EXPECT_EQ(lmax, 3);
}

TEST_F(Copying, ADatabaseCopiedOntoItselfIsRefused) {
  ASSERT_EQ(start_toolkit(), 0);
  std::string status = "NEW";
  OPEN73(1, "", "model", ".QIN", status);
  int32_t nin = 1, nout = 1, iflag = 0, ierr = 0;
  // The same pair of arguments serves for plain reading in the other tests, so the refusal is
  // expected from MRES73 and not from this call.
  SRES73(nin, "VETRAK", nout, "VETRAK", 0, iflag);
  MRES73(1, ierr);
  EXPECT_EQ(ierr, rf::IMPOSSIBLE_TYPE);
  EXPECT_TRUE(log_has("Impossible file type for operation.")) << log_text();
  EXPECT_TRUE(log_has("     Input  file:VETRAK Unit     1")) << log_text();
  CLOS73(1, iflag);
}

}  // namespace
}  // namespace tavik::support

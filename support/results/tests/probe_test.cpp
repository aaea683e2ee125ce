// The check program end to end: records of every type written as card
// files at both widths, unformatted files and databases, whole and in
// pieces, and read back whole and in parts.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/datafile/packed_text.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

// Drives the probe executable through the shell and compares text: records() builds the sample,
// as_lines() turns it into the probe's input form and also into the output expected back. Floats
// travel as bit patterns, so a comparison of lines is an exact comparison of values. The fixture
// runs the program and leaves its output and error text in files, which the tests read after each
// call.
struct Rec {
  std::string name;
  // w[0] is the record's length in words, itself included: {5, 1, 1.5f, -2.25f, 0} is a whole
  // record.
  std::vector<float> w;
};

// Packs the text into words and carries their bits over unchanged into floats, since a record
// holds nothing but floats. The values mean nothing as numbers and must not go through arithmetic.
std::vector<float> packed(const std::string& text) {
  std::string t = text;
  std::array<int32_t, max_packed_words> words{};
  int32_t nchar = 0, nwords = 0;
  TXPK73(t, nchar, words, nwords, 1);
  std::vector<float> out;
  for (int32_t k = 0; k < nwords; ++k)
    out.push_back(std::bit_cast<float>(words[static_cast<size_t>(k)]));
  return out;
}

// Runs through the alphabet from c and wraps after Z: line_of('X', 4) gives XYZA, because (23 + 3)
// % 26 is 0. Neighbouring characters differ, so a shifted or lost piece shows in a comparison.
std::string line_of(char c, size_t n) {
  std::string s;
  for (size_t k = 0; k < n; ++k) s += static_cast<char>('A' + (c - 'A' + k) % 26);
  return s;
}

// One record of each kind, grouped by data group in reference order (the
// order a database walk gives them back).
std::vector<Rec> records() {
  std::vector<Rec> r;
  // 2000 words in all, more than the probe's default piece of 1028, so this record is split in
  // writing and in reading even without a parameter.
  std::vector<float> big{2000};
  for (int k = 2; k <= 2000; ++k) big.push_back(static_cast<float>(k) * 0.25f);
  big[1] = 1;  // the reference of a one-reference group
  r.push_back({"XCOUNT", big});
  r.push_back({"HIERARCH", {10, 1, 2, 3, 4, 5, 6, 7, 8, 9}});
  r.push_back({"HIERARCH", {4, 2, -7.5f, 1e-30f}});
  r.push_back({"GCOORD", {5, 1, 1.5f, -2.25f, 0}});
  r.push_back({"GCOORD", {5, 2, 3.0e20f, -1e-20f, 0.1f}});
  // GELMNT1 is filed under its word 3.
  std::vector<float> element{101, 2, 2, 24, 0};
  for (int k = 6; k <= 101; ++k) element.push_back(static_cast<float>(k));
  r.push_back({"GELMNT1", {9, 1, 1, 24, 0, 5, 6, 7, 8}});
  r.push_back({"GELMNT1", element});
  element[1] = element[2] = 3;
  r.push_back({"GELMNT1", element});
  r.push_back({"BNLOAD", {9, 1, 0, 0, 0, 3, 1.5f, 2.5f, 3.5f}});
  r.push_back({"BNLOAD", {9, 1, 0, 0, 0, 3, -1.5f, -2.5f, -3.5f}});
  r.push_back({"BNLOAD", {7, 2, 0, 0, 0, 1, 42}});
  // The leading 0 holds the place of the length, which is known only after the packed lines are
  // appended. The date and node records below are filled in the same way.
  std::vector<float> text{0, 1, 2, 3, 72};
  for (char c : {'A', 'K', 'T'}) {
    const std::vector<float> p = packed(line_of(c, 60) + std::string(12, ' '));
    text.insert(text.end(), p.begin(), p.end());
  }
  text[0] = static_cast<float>(text.size());
  r.push_back({"TEXT", text});
  std::vector<float> date{0, 1, 0, 1, 72};
  const std::vector<float> d = packed("19-DEC-2026" + std::string(61, ' '));
  date.insert(date.end(), d.begin(), d.end());
  date[0] = static_cast<float>(date.size());
  r.push_back({"DATE", date});
  // 120 stands for one string of 20 characters and 230 for two strings of 30, in step with the
  // three strings packed below.
  std::vector<float> node{0, 7, 100 * 1 + 20, 100 * 2 + 30};
  for (const std::string& s : {line_of('C', 20), line_of('M', 30), line_of('X', 30)}) {
    const std::vector<float> p = packed(s);
    node.insert(node.end(), p.begin(), p.end());
  }
  node[0] = static_cast<float>(node.size());
  r.push_back({"TDNODE", node});
  return r;
}

// The groups whose records as_lines() fills up to whole fours when padding is asked for; a new
// open-ended group in records() has to be named here too.
bool open_ended(const std::string& name) {
  return name == "GCOORD" || name == "GELMNT1" || name == "BNLOAD";
}

// With padded set, open-ended records get zeros until the words after the count are a multiple of
// four, and the count is raised to match. The BNLOAD record of 7 words has 6 after its count, so
// it becomes 9 words with a count of 9; a GCOORD record of 5 stays as it is.
std::string as_lines(const std::vector<Rec>& recs, bool padded) {
  std::string out;
  char hex[12];
  // r is a copy on purpose: padding must not reach the caller's records, which serve again for the
  // next form.
  for (Rec r : recs) {
    if (padded && open_ended(r.name)) {
      while ((r.w.size() - 1) % 4 != 0) r.w.push_back(0.0f);
      r.w[0] = static_cast<float>(r.w.size());
    }
    out += r.name;
    for (float v : r.w) {
      std::snprintf(hex, sizeof hex, " %08X", std::bit_cast<uint32_t>(v));
      out += hex;
    }
    out += "\n";
  }
  return out;
}

class Probe : public ::testing::Test {
 protected:
  // The arguments go to the shell unquoted, so they must hold no blanks. Error text lands in the
  // output name with .err added, and any answer of the shell other than 0 is returned as 2.
  int probe(const std::vector<std::string>& args, const std::string& in, const std::string& out) {
    std::string cmd = RESULTS_PROBE;
    for (const auto& a : args) cmd += " " + a;
    cmd += " < " + in + " > " + out + " 2> " + out + ".err";
    return std::system(cmd.c_str()) == 0 ? 0 : 2;
  }
  testing::TempWorkdir wd_{"results_probe"};
};

TEST_F(Probe, EveryRecordTypeTravelsThroughEveryFormWholeAndInPieces) {
  const std::vector<Rec> recs = records();
  testing::write_file("in.txt", as_lines(recs, false));
  for (const std::string& form :
       {std::string("FEM"), std::string("FEM24"), std::string("QIU"), std::string("QIN")}) {
    SCOPED_TRACE(form);
    // The reader is told no form and goes by the file name's ending. FEM and FEM24 therefore share
    // the name f.FEM, and each form has to be read back before the next one writes.
    const std::string ext = form == "FEM24" ? "FEM" : form;
    std::filesystem::create_directories("whole");
    std::filesystem::create_directories("pieces");
    const std::string whole = "whole/f." + ext, pieces = "pieces/f." + ext;
    ASSERT_EQ(probe({"write", form, whole}, "in.txt", "w.out"), 0)
        << testing::read_all("w.out.err");
    // With pieces of 37 words the 2000-word record takes 55 calls, 54 of 37 words and one of 2.
    ASSERT_EQ(probe({"BUF=37", "write", form, pieces}, "in.txt", "p.out"), 0)
        << testing::read_all("p.out.err");
    // The two databases are compared only through the records they give back, not byte by byte.
    if (form != "QIN") {
      EXPECT_EQ(testing::read_all(whole), testing::read_all(pieces));
    }
    const std::string want = as_lines(recs, form != "QIN");
    for (const std::string& file : {whole, pieces}) {
      // The small size forces every record longer than 30 words through the continuation calls; at
      // 1028 only the 2000-word record needs them.
      for (const char* lenrec : {"LENREC=1028", "LENREC=30"}) {
        SCOPED_TRACE(file + " " + std::string(lenrec));
        ASSERT_EQ(probe({lenrec, "read", file}, "/dev/null", "r.out"), 0)
            << testing::read_all("r.out.err");
        EXPECT_EQ(testing::read_all("r.out"), want);
      }
    }
  }
}

TEST_F(Probe, UnformattedCountedRecordsGoInWholeRecordsOfTheRecordSize) {
  // 2000 words with record size 1024: the name with words 1-4, then 1024
  // and 972 values, whatever the pieces.
  testing::write_file("in.txt", as_lines({records()[0]}, false));
  ASSERT_EQ(probe({"BUF=37", "write", "QIU", "f.QIU"}, "in.txt", "w.out"), 0);
  const std::string b = testing::read_all("f.QIU");
  // Each record has a 4-byte length marker before and after it, hence the 8. The first holds the
  // 8-byte name and 4 words, 24 bytes; the others hold 1024 * 4 = 4096 and 972 * 4 = 3888.
  ASSERT_EQ(b.size(), (8 + 24) + (8 + 4096) + (8 + 3888));
  // Reads the leading marker of the record that starts at byte at. The second record starts at 24
  // + 8 = 32, the third at 32 + 8 + 4096 = 4136.
  auto marker = [&](size_t at) {
    uint32_t m = 0;
    std::memcpy(&m, b.data() + at, 4);
    return m;
  };
  EXPECT_EQ(marker(0), 24u);
  EXPECT_EQ(marker(32), 4096u);
  EXPECT_EQ(marker(32 + 8 + 4096), 3888u);
}

TEST_F(Probe, ADatabaseWrittenElsewhereReadsInBothByteOrders) {
  // data/qin/make_results_qin.py wrote both files and the records they hold.
  const std::string data = std::string(TAVIK_TEST_DATA) + "/qin/";
  const std::string want = testing::read_all(data + "results_expected.txt");
  for (const char* order : {"le", "be"}) {
    for (const char* lenrec : {"LENREC=1028", "LENREC=6"}) {
      SCOPED_TRACE(std::string(order) + " " + lenrec);
      const std::string file = std::string("results_") + order + ".QIN";
      // The same name is copied once for each record length, so without overwrite_existing the
      // second copy would throw.
      std::filesystem::copy_file(data + file, file,
                                 std::filesystem::copy_options::overwrite_existing);
      ASSERT_EQ(probe({lenrec, "read", file}, "/dev/null", "r.out"), 0)
          << testing::read_all("r.out.err");
      EXPECT_EQ(testing::read_all("r.out"), want);
    }
  }
}

// A record the database holds already is a positive answer: the probe warns,
// keeps the first record and ends with status 0.
TEST_F(Probe, ADuplicateRecordIsKeptOnceWithAWarning) {
  // Both lines decode to length 5 and reference 1; only the values differ, 1, 2, 3 against 4, 5,
  // 6, so the final read shows which record was kept.
  const std::string first = "GCOORD 40A00000 3F800000 3F800000 40000000 40400000\n";
  testing::write_file("dup.txt", first + "GCOORD 40A00000 3F800000 40800000 40A00000 40C00000\n");
  EXPECT_EQ(probe({"write", "QIN", "d.QIN"}, "dup.txt", "o"), 0) << testing::read_all("o.err");
  EXPECT_NE(testing::read_all("o.err").find("WARNING: results_probe: input line 2: GCOORD"),
            std::string::npos);
  ASSERT_EQ(probe({"read", "d.QIN"}, "/dev/null", "r"), 0) << testing::read_all("r.err");
  EXPECT_EQ(testing::read_all("r"), first);
}

TEST_F(Probe, BadInputIsRefusedWithStatusTwo) {
  // XYZ fails in the hexadecimal parser before anything of the record is written. The second call
  // fails when the missing file is opened.
  testing::write_file("bad.txt", "GCOORD 40A00000 XYZ\n");
  EXPECT_EQ(probe({"write", "FEM", "f.FEM"}, "bad.txt", "o"), 2);
  EXPECT_EQ(probe({"read", "missing.FEM"}, "/dev/null", "o"), 2);
}

}  // namespace
}  // namespace tavik::support

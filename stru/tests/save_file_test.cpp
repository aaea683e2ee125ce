// The save-file loader on synthetic save files: records of 20 words
// written through the data handling system's own record writer on a
// sequential save file, then loaded back; the loaded words are read back
// from the CD-arrays and the MD-file they went to.

#include "stru/save_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "stru/result_type.hpp"
#include "support/datafile/accounts.hpp"
#include "support/datafile/cd_storage.hpp"
#include "support/datafile/tests/datafile_test_support.hpp"
#include "support/datafile/transfers.hpp"
#include "support/datafile/word_transfers.hpp"

namespace tavik::stru {
namespace {

using namespace tavik::support;

constexpr int32_t NWSR = 24, block_words = NWSR - 3, save_unit = 44;

class SaveFileTest : public datafile_testing::DataHandlingTest {
 protected:
  // The system with 30 CD-arrays, MD-file 1 open and one sequential save
  // file; with two MD-files the second is unbuffered (sectors of 64 words).
  void start_with_save_file(int32_t md_files = 1) {
    dhs = DataHandling{};
    loader = SaveFileLoader{};
    dhs.safe.IW = datafile_testing::message_unit;
    int32_t in = 5, out = datafile_testing::message_unit;
    UNITPR(1, in, out);
    int32_t NSF = 1, NWR = 0;
    const int32_t mnws[2] = {1, 1}, mcdfu[2] = {7, 8}, units[2] = {0, 0}, mnwsr[1] = {NWSR},
                  msfu[1] = {save_unit};
    OPEN00(30, md_files, NSF, NWR, mnwsr, mnws, mcdfu, units, msfu);
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
    ASSERT_EQ(open(1, "md.QIN", "NEW"), "EMPTY") << messages();
    if (md_files > 1) {
      std::string name = "direct.QIN", status = "NEW";
      MAOP02(2, -64, 13, name, status);
      ASSERT_EQ(dhs.safe.IERR, 0) << messages();
    }
    indu_ = W(19 * (md_files + 1) + pkt::INDF);
  }
  ~SaveFileTest() override { (void)rt::close_unit(save_unit); }

  SaveFileLoader loader;

  void record(std::vector<int32_t> r) {
    r.resize(NWSR, 0);
    ASSERT_EQ(ITPO00(indu_, r.data()), NWSR);
  }
  void control(int32_t m1, int32_t m2, const std::vector<int32_t>& words) {
    std::vector<int32_t> r{1, m1, m2, static_cast<int32_t>(words.size())};
    r.insert(r.end(), words.begin(), words.end());
    record(r);
  }
  // The data words in full blocks, numbered from first.
  void data(const std::vector<int32_t>& words, int32_t first = 1) {
    for (size_t at = 0, b = static_cast<size_t>(first); at < words.size(); at += block_words, ++b) {
      const size_t n = std::min<size_t>(block_words, words.size() - at);
      std::vector<int32_t> r{2, static_cast<int32_t>(b), static_cast<int32_t>(n)};
      r.insert(r.end(), words.begin() + static_cast<long>(at),
               words.begin() + static_cast<long>(at + n));
      record(r);
    }
  }
  void end_marks(int n = 2) {
    for (int k = 0; k < n; ++k) record({0});
  }
  void rewind() { ASSERT_EQ(ITPR00(indu_), 0); }

  struct Result {
    int32_t IPFREE = 0, NFREE = 0;
  };
  Result load(int32_t iflag = 1, std::vector<int32_t> mp = {0, 0}, std::vector<int32_t> mn = {},
              int32_t ldstop = 0, int32_t ifile = 1) {
    rewind();
    Result r;
    r.NFREE = ldstop;
    loader.ADDF04(iflag, static_cast<int32_t>(mp.size() / 2), mp,
                  static_cast<int32_t>(mn.size() / 2), mn, /*IARR=*/5, ifile, /*IAF=*/6,
                  /*IAFREE=*/7, r.IPFREE, r.NFREE);
    return r;
  }
  std::vector<int32_t> cd(int32_t array, int32_t ip, int32_t n) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    NCDR01(array, ip, n, v.data());
    return v;
  }

  int32_t indu_ = 0;
};

std::vector<int32_t> iota(int32_t from, int32_t n) {
  std::vector<int32_t> v(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) v[static_cast<size_t>(k)] = from + k;
  return v;
}

// One free-data record: a CD item of 25 words and an MD item of 10 (each
// its code and then its words, across three data blocks) and a
// supermatrix; then an element type's record. Everything lands where the
// directory says, and the directory holds the items with their new places.
TEST_F(SaveFileTest, FreeDataElementTypeAndSupermatrixLoadWhereTheDirectorySays) {
  start_with_save_file();
  const std::vector<int32_t> cd_words = iota(100, 25), md_words = iota(500, 10),
                             type_words = iota(900, 4), matrix = iota(700, 6);
  control(0, 0, {11, 0, 0, 0, 0, 25, 12, 0, 0, 0, 0, 10, 4, 0, 0, 0, 0});
  std::vector<int32_t> stream{11};
  stream.insert(stream.end(), cd_words.begin(), cd_words.end());
  stream.push_back(12);
  stream.insert(stream.end(), md_words.begin(), md_words.end());
  // The supermatrix: 2 directory words, then 6 units of data.
  for (int32_t w : {2, 41, 42, 6}) stream.push_back(w);
  stream.insert(stream.end(), matrix.begin(), matrix.end());
  data(stream);
  control(7, 1, {18});
  std::vector<int32_t> t{4};
  t.insert(t.end(), type_words.begin(), type_words.end());
  data(t);
  end_marks();
  dhs.safe.IPSWSA = 3;
  const Result r = load();
  ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  const std::string m = messages();
  EXPECT_NE(m.find("SAVE RECORD WITH ID. MARK         0         0 LOADED"), std::string::npos) << m;
  EXPECT_NE(m.find("NO. OF RECORDS LOADED   :    2"), std::string::npos) << m;
  EXPECT_NE(m.find("REAL-CLOCK TIME:"), std::string::npos);
  EXPECT_NE(m.find("TIME USED  (IN SECONDS)"), std::string::npos);
  ASSERT_EQ(r.NFREE, 6 + 6 + 5);
  const std::vector<int32_t> dir = cd(7, r.IPFREE, r.NFREE);
  EXPECT_EQ(dir[0], 11);
  EXPECT_EQ(dir[3], 5);  // CD data into IARR
  EXPECT_EQ(dir[5], 25);
  EXPECT_EQ(cd(5, dir[4], 25), cd_words);
  EXPECT_EQ(dir[6], 12);
  EXPECT_EQ(dir[9], 1);  // MD data into MD-file 1
  std::vector<int32_t> back(10);
  int32_t ipt = dir[10];
  MARS02(1, ipt, 10, back.data());
  EXPECT_EQ(back, md_words);
  EXPECT_EQ(dir[12], 4);
  const int32_t mdi = dir[15], ipmdi = dir[16];
  const std::vector<int32_t> head = cd(mdi, ipmdi, 6);
  EXPECT_EQ(head[0], 1);
  EXPECT_EQ(head[2], 6);
  EXPECT_EQ(head[3], 2);
  EXPECT_EQ(head[4], 41);
  ipt = head[1];
  std::vector<int32_t> mback(6);
  MARS02(1, ipt, 6, mback.data());
  EXPECT_EQ(mback, matrix);
  // The element type's words in CD-array IAF.
  EXPECT_EQ(cd(6, IACD03(6, 0) - 4, 4), type_words);
  loader.RESM03(mdi, ipmdi);
  EXPECT_EQ(dhs.safe.IERR, 0) << messages();
}

// How the walk ends and what it leaves out.
TEST_F(SaveFileTest, SelectionEndsAndErrors) {
  struct Case {
    const char* what;
    int32_t iflag;
    std::vector<int32_t> mn;
    int end_marks;  // 2: the file's end, 1: the physical end follows one
    bool md_item;   // a free MD item
    int32_t ierr;
    const char* line;
  };
  for (const Case& c : {
           Case{"flag 0", 0, {}, 2, false, -2, " *** ERROR RETURN FROM ADDF04 ***"},
           Case{"two end marks", 1, {}, 2, false, 0, "NO. OF RECORDS LOADED   :    2"},
           Case{
               "element type 7 left out", 1, {7, 0}, 2, false, 0, "NO. OF RECORDS IGNORED  :    1"},
           Case{"physical end after one end mark",
                1,
                {},
                1,
                false,
                0,
                "ERROR INTERPRETED AS END OF SAVE FILE"},
           Case{"MD data in the negative mode", -1, {}, 2, true, -1, "SAVE FILE CONTAINS MD DATA"},
       }) {
    SCOPED_TRACE(c.what);
    start_with_save_file();
    dhs.safe.IPSWSA = 2;
    control(0, 0,
            c.md_item ? std::vector<int32_t>{12, 0, 0, 0, 0, 2}
                      : std::vector<int32_t>{11, 0, 0, 0, 0, 2});
    data({c.md_item ? 12 : 11, 1, 2});
    control(7, 1, {18});
    data({1, 42});
    end_marks(c.end_marks);
    const Result r = load(c.iflag, {0, 0}, c.mn, c.iflag < 0 ? -1 : 0);
    EXPECT_EQ(dhs.safe.IERR, c.ierr) << messages();
    EXPECT_NE(messages().find(c.line), std::string::npos) << messages();
    if (c.ierr == 0) {
      EXPECT_EQ(r.NFREE, 6);
    }
    dhs.safe.IERR = 0;
    (void)rt::close_unit(save_unit);
  }
}

// Records that do not fit: a control record with no control words is
// passed over with its data (warning -4, the next record taken with status
// 1); a data block out of sequence puts the record in error (status 2) and
// the walk goes on with the next control record.
TEST_F(SaveFileTest, BadRecordsAreWarningsOrRecordsInError) {
  start_with_save_file();
  record({1, 0, 0, 0});
  data({11, 9, 9});
  control(0, 0, {11, 0, 0, 0, 0, 22});
  data(iota(11, block_words));  // the code and 20 words in block 1 ...
  data({77, 77}, /*first=*/3);  // ... but block 3 follows
  control(0, 0, {11, 0, 0, 0, 0, 2});
  data({11, 5, 6});
  end_marks();
  const Result r = load();
  EXPECT_EQ(dhs.safe.IERR, 2) << messages();
  const std::string m = messages();
  EXPECT_NE(m.find("ERROR FLAG =   -4"), std::string::npos) << m;
  EXPECT_NE(m.find(" *** ERROR RETURN FROM LOAD04 ***"), std::string::npos) << m;
  EXPECT_NE(m.find("ERROR WHEN PROCESSING RECORD WITH ID. MARK"), std::string::npos) << m;
  ASSERT_EQ(r.NFREE, 6);
  const std::vector<int32_t> dir = cd(7, r.IPFREE, 6);
  EXPECT_EQ(cd(5, dir[4], 2), (std::vector<int32_t>{5, 6}));
}

// More than 1000 records in error abandon the load.
TEST_F(SaveFileTest, The1001stRecordInErrorAbandonsTheLoad) {
  start_with_save_file();
  for (int k = 0; k < 1001; ++k) {
    control(0, 0, {11, 0, 0, 0, 0, 2});
    data({11, 1, 2}, /*first=*/2);
  }
  end_marks();
  load();
  EXPECT_EQ(dhs.safe.IERR, -6);
  EXPECT_NE(messages().find(" *** ERROR RETURN FROM ADDF04 ***"), std::string::npos);
}

// Only the physical end ends the walk quietly: a read that fails before it
// (here the save unit gone) is an error.
TEST_F(SaveFileTest, AReadErrorBeforeTheEndIsAnError) {
  start_with_save_file();
  control(0, 0, {11, 0, 0, 0, 0, 2});
  data({11, 1, 2});
  end_marks();
  rewind();
  loader.SADM04(1);
  int32_t ICON = 0, MARK[2] = {9, 9};
  loader.LCON04(ICON, MARK);
  ASSERT_EQ(ICON, 0);
  EXPECT_EQ(MARK[0], 0);
  EXPECT_EQ(loader.IWORK(1), 6);
  ASSERT_TRUE(rt::close_unit(save_unit).ok());
  ICON = 1;
  loader.LCON04(ICON, MARK);
  EXPECT_EQ(dhs.safe.IERR, -1) << messages();
  EXPECT_NE(messages().find(" *** ERROR RETURN FROM LCON04 ***"), std::string::npos);
  EXPECT_EQ(messages().find("ERROR INTERPRETED AS END OF SAVE FILE"), std::string::npos);
}

// The superelement index table of three entries (a built superelement,
// its trans-element, an empty entry), then a second table that gives the
// same superelement another element (the old one replaced) and a
// trans-element whose parent is not loaded (ignored); and superelement
// CD-arrays, loaded as free arrays of type 111.
TEST_F(SaveFileTest, SuperelementTablesMergeAndPrint) {
  start_with_save_file();
  loader.iselty().NIAS = 9;
  control(5, 1, {29});
  data({9, 10, 1, 2, -1, 2, 1, 0, 0, 0});
  control(5, 2, {29});
  data({9, 0, 0, 0, -3, 2, 1, 10, 3, 4});
  control(5, 3, {30});
  data({1, 12, 3, 3, 13, 2, 0, 55, 66});
  end_marks();
  load();
  ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  const std::string m = messages();
  for (const char* line :
       {" TABLE OF SUPERELEMENTS AND TRANS-ELEMENTS INCLUDED IN THIS RUN",
        " TYPE     SELTYP      IELT     LEVEL    NLEVEL       NSE",
        " BUILT        10         1         2         2         0",
        " TRANS        -1         2         1         2        -1",
        " EMPTY         0         0         0",
        "     SUPERELEMENT NO.   10     ALREADY EXISTS. THE OLD ONE IS REPLACED BY ELEMENT "
        "WITH Vetrak NO.    3.",
        "     TRANS ELEMENT (IELT =    2) IGNORED AS THE PARENT ELEMENT (IELT=    3) HAS NOT "
        "BEEN LOADED."})
    EXPECT_NE(m.find(line), std::string::npos) << line << "\n" << m;
  EXPECT_EQ(cd(loader.iselty().IA, loader.iselty().IPIAS, 9),
            (std::vector<int32_t>{0, 0, 0, -1, 2, 1, 10, 3, 4}));
  // CD-array 12 holds the directory of the listed array in CD-array 13.
  const std::vector<int32_t> dir = cd(12, IACD03(12, 0) - 3, 3);
  EXPECT_EQ(dir[0], 13);
  EXPECT_EQ(dir[2], 2);
  EXPECT_EQ(cd(13, dir[1], 2), (std::vector<int32_t>{55, 66}));
}

// Bad superelement data put their record in error, change no table, and
// the walk goes on with the next control record.
TEST_F(SaveFileTest, BadSuperelementDataAreRecordsInError) {
  struct Case {
    const char* what;
    std::vector<int32_t> earlier;  // a table loaded first
    int32_t code;
    std::vector<int32_t> words;
    int32_t first_block;
    const char* line;
  };
  for (const Case& c : {
           Case{"table length",
                {},
                29,
                {6, 10, 1, 1, 0, 0, 0},
                1,
                "LENGTH OF IAS ON SAVE FILE DIFFERS FROM NIAS IN COMMON/ISELTY/."},
           Case{"element numbering",
                {},
                29,
                {9, 10, 2, 1, 0, 0, 0, 0, 0, 0},
                1,
                "Vetrak ELEMENT NO.    2 IN IAS IS NOT WHAT EXPECTED. IT SHOULD HAVE BEEN    1."},
           Case{"element of another superelement",
                {9, 10, 1, 1, 0, 0, 0, 0, 0, 0},
                29,
                {9, 11, 1, 1, 0, 0, 0, 0, 0, 0},
                1,
                "Vetrak ELEMENT NO.    1 IS ALREADY USED WITH SUPERELEMENT    10. (LOADING "
                "SUPERELEMENT   11)"},
           Case{"CD-array length",
                {},
                30,
                {1, 12, 4, 3, 13, 2, 0, 55, 66},
                1,
                "LENGTH OF CD-ARRAY NO.   12 ON SAVE-FILE IS WRONG."},
           Case{"block out of sequence",
                {},
                30,
                {1, 12, 3},
                2,
                "DATA BLOCK NUMBER OUT OF SEQUENCE."},
           Case{"no data block", {}, 30, {}, 1, "A NON-DATA BLOCK ENCOUNTERED."},
       }) {
    SCOPED_TRACE(c.what);
    start_with_save_file();
    dhs.safe.IPSWSA = 1;
    loader.iselty().NIAS = 9;
    if (!c.earlier.empty()) {
      control(5, 1, {29});
      data(c.earlier);
    }
    control(5, 2, {c.code});
    data(c.words, c.first_block);
    control(0, 0, {11, 0, 0, 0, 0, 2});
    data({11, 5, 6});
    end_marks();
    const std::vector<int32_t> table =
        c.earlier.empty() ? std::vector<int32_t>{}
                          : std::vector<int32_t>(c.earlier.begin() + 1, c.earlier.end());
    const Result r = load();
    EXPECT_EQ(dhs.safe.IERR, 2) << messages();
    const std::string m = messages();
    EXPECT_NE(m.find(c.line), std::string::npos) << m;
    EXPECT_NE(m.find(" *** ERROR RETURN FROM LSES09 ***"), std::string::npos) << m;
    EXPECT_NE(m.find("NO. OF RECORDS IN ERROR :    1"), std::string::npos) << m;
    ASSERT_EQ(r.NFREE, 6);
    EXPECT_EQ(cd(5, cd(7, r.IPFREE, 6)[4], 2), (std::vector<int32_t>{5, 6}));
    if (!table.empty()) {
      EXPECT_EQ(cd(loader.iselty().IA, loader.iselty().IPIAS, 9), table);
    }
    dhs.safe.IERR = 0;
    (void)rt::close_unit(save_unit);
  }
  loader.LSES09(5, 31, 1);
  EXPECT_EQ(dhs.safe.IERR, -6);
  EXPECT_NE(messages().find("DATA TYPE NOT RECOGNIZED, ICODE=   31"), std::string::npos);
}

// A loaded supermatrix: its directory read into IWORK, its storage report,
// and its release through a MARS list that gives every word back.
TEST_F(SaveFileTest, SupermatrixDirectoryReportAndRelease) {
  start_with_save_file();
  control(0, 0, {4, 0, 0, 0, 0});
  data({2, 41, 42, 6, 1, 0, 3, 0, 0, 6});
  end_marks();
  const Result r = load();
  ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  const std::vector<int32_t> item = cd(7, r.IPFREE, 5);
  const int32_t mdi = item[3], ipmdi = item[4];
  int32_t next = 0;
  loader.MDIR29(mdi, ipmdi, 1, next);
  EXPECT_EQ(next, 7);
  EXPECT_EQ(loader.IWORK(1), 1);  // the MD-file
  EXPECT_EQ(loader.IWORK(3), 6);  // units
  EXPECT_EQ(loader.IWORK(6), 42);
  loader.MDIR29(mdi, ipmdi, dhs.safe.NIWORK, next);
  EXPECT_EQ(loader.IWORK(dhs.safe.NIWORK), 42);
  EXPECT_EQ(next, dhs.safe.NIWORK + 1);
  ASSERT_EQ(dhs.safe.IERR, 0);
  loader.PSMS05(mdi, ipmdi, 0);
  EXPECT_NE(messages().find("     MATRIX        6 WORDS STORED,       6 WORDS ALLOCATED"),
            std::string::npos)
      << messages();
  loader.PSMS05(mdi, ipmdi, 1);
  EXPECT_NE(messages().find("     MATRIX        6 WORDS STORED,       6 WORDS ALLOCATED,       3 "
                            "ZERO WORDS,       3 Values different from zero."),
            std::string::npos)
      << messages();
  EXPECT_NE(messages().find("       50 PERCENT ZEROES."), std::string::npos);
  const int32_t top = IACD03(mdi, 0);
  int32_t ip38 = IACD03(mdi, 5);
  const int32_t list = ip38;
  const std::vector<int32_t> mars{1, 1, 2, 3, ipmdi};
  NCDW01(mdi, ip38, 5, mars.data());
  loader.RMAR03(list);
  EXPECT_EQ(dhs.safe.IERR, 0) << messages();
  EXPECT_NE(messages().find(" RELEASE OF MATRIX WITH POINTER TO MDI ="), std::string::npos);
  EXPECT_EQ(IACD03(mdi, 0), top);  // the list given back

  loader.MDIR29(mdi, ipmdi, 0, next);
  EXPECT_EQ(dhs.safe.IERR, 2906);
  EXPECT_NE(messages().find("     Array pointer outside IWORK. Error flag = 2906"),
            std::string::npos);

  // A directory whose word count passes its array is refused, not read.
  dhs.safe.IERR = 0;
  int32_t bad = IACD03(mdi, 4);
  const int32_t damaged = bad;
  const std::vector<int32_t> head{1, 1, 1, 2147483647};
  NCDW01(mdi, bad, 4, head.data());
  loader.MDIR29(mdi, damaged, 1, next);
  EXPECT_LT(dhs.safe.IERR, 0);
  EXPECT_NE(messages().find(" *** DHS-Error detected by MDIR29 ***"), std::string::npos);
}

// An element type loaded twice. The first load places its CD words (18),
// its MD array (19), a supermatrix (20), two MARS arrays (26), its MPLCD
// (27) and its parent (28). The second gives back the first load's areas
// (so CD-array IAF ends where the first load left it), replaces the MARS
// array of the same ID1 and ID2, adds a new one, and keeps the rest.
TEST_F(SaveFileTest, AnElementTypeLoadedAgainMergesItsMarsArrays) {
  start_with_save_file();
  // A supermatrix in the save-file layout: no directory words, n units.
  auto matrix = [](std::vector<int32_t> units) {
    std::vector<int32_t> w{0, static_cast<int32_t>(units.size())};
    w.insert(w.end(), units.begin(), units.end());
    return w;
  };
  auto element_type = [&](int32_t mark2, int32_t id2_second, int32_t first_unit) {
    control(3, mark2, {18, 19, 20, 26, 27, 28});
    std::vector<int32_t> d{2, 81, 82};                      // 18
    for (int32_t w : {0, 2, 91, 92}) d.push_back(w);        // 19: saved pointer, 2 units
    for (int32_t w : matrix({first_unit})) d.push_back(w);  // 20
    d.push_back(2);                                         // 26: two MARS arrays
    for (int32_t w : {1, 1, 4}) d.push_back(w);
    for (int32_t w : matrix({first_unit + 1, first_unit + 2})) d.push_back(w);
    for (int32_t w : {1, id2_second, 5}) d.push_back(w);
    for (int32_t w : matrix({first_unit + 3})) d.push_back(w);
    for (int32_t w : {3, 71, 72, 73}) d.push_back(w);  // 27: NELT 3
    d.push_back(2);                                    // 28: parent 2
    data(d);
  };
  element_type(1, 2, 100);
  element_type(2, 3, 200);  // array (1, 1) again, (1, 3) new
  end_marks();
  dhs.safe.IPSWSA = 3;
  load(1, {3, 1});
  ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  const ElementType first = loader.element_types().at(3);
  const int32_t top = IACD03(6, 0);
  ASSERT_EQ(first.areas.size(), 3u);
  EXPECT_EQ(cd(6, first.areas[0].pointer, 2), (std::vector<int32_t>{81, 82}));
  EXPECT_EQ(cd(6, first.MPLCD, 3), (std::vector<int32_t>{71, 72, 73}));
  EXPECT_EQ(first.NELT, 3);
  EXPECT_EQ(first.parent, 2);
  std::vector<int32_t> md(2);
  int32_t ipt = first.areas[1].pointer;
  MARS02(1, ipt, 2, md.data());
  EXPECT_EQ(md, (std::vector<int32_t>{91, 92}));
  const std::vector<int32_t> list = cd(9, first.IP38, 9);
  EXPECT_EQ(list[0], 2);
  EXPECT_EQ((std::vector<int32_t>(list.begin() + 1, list.begin() + 4)),
            (std::vector<int32_t>{1, 1, 4}));
  const std::string m1 = messages();
  EXPECT_NE(m1.find("     ALLOCATING MPLCD FOR IELT:       3 NELT:       3 ICODE      27"),
            std::string::npos)
      << m1;
  EXPECT_NE(m1.find("     LOADING OF ELEMENT TYPE NO.     3 BEING SUBELEMENT OF ELEMENT TYPE NO."
                    "     2"),
            std::string::npos);
  EXPECT_EQ(m1.find("MERGE RETRACK"), std::string::npos);

  load(1, {3, 2});
  ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  const ElementType& second = loader.element_types().at(3);
  EXPECT_EQ(IACD03(6, 0), top);  // the first load's words given back
  const std::vector<int32_t> merged = cd(9, second.IP38, 13);
  EXPECT_EQ(merged[0], 3);
  auto ids = [&](size_t at) {
    return std::vector<int32_t>(merged.begin() + static_cast<long>(at),
                                merged.begin() + static_cast<long>(at + 3));
  };
  EXPECT_EQ(ids(1), (std::vector<int32_t>{1, 1, 4}));
  EXPECT_EQ(ids(5), (std::vector<int32_t>{1, 2, 5}));
  EXPECT_EQ(ids(9), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(merged[8], list[8]);  // (1, 2) kept where it was
  // The replacing array holds the second load's units.
  const std::vector<int32_t> head = cd(9, merged[4], 3);
  std::vector<int32_t> units(2);
  ipt = head[1];
  MARS02(head[0], ipt, 2, units.data());
  EXPECT_EQ(units, (std::vector<int32_t>{201, 202}));
  const std::string m = messages();
  for (const char* line :
       {"     RELEASED DATA OF ELEMENT TYPE NO.      3 WITH MASK=     18     19     20     26     "
        "27     28",
        "     RELEASED MARS ARRAY NO. =  1 NMARS=      2",
        "     MERGE RETRACK DATA FOR IELT=      3 IMARS=      1 NMARS=      2 ID1=   1 ID2=   1 "
        "IPL=   4",
        "     MERGE RETRACK DATA FOR IELT=      3 IMARS=      3 NMARS=      3 ID1=   1 ID2=   3 "
        "IPL=   5"})
    EXPECT_NE(m.find(line), std::string::npos) << line << "\n" << m;
  // Releasing the list gives every supermatrix of it back.
  loader.RMAR03(second.IP38);
  EXPECT_EQ(dhs.safe.IERR, 0) << messages();
}

// What the element type's codes refuse: each puts its record in error and
// the walk goes on; in the negative modes an MD array keeps its saved
// pointer and nothing of it is read.
TEST_F(SaveFileTest, ElementTypeCodesInErrorAndKeptPointers) {
  struct Case {
    const char* what;
    std::vector<int32_t> mask, words;
    int32_t iflag, flag;  // flag: LTYP04's, 0 when the record loads
  };
  for (const Case& c : {
           Case{"unknown code", {21}, {1, 5}, 1, -3},
           Case{"negative count", {18}, {-2}, 1, -5},
           Case{"its own subelement", {28}, {4}, 1, -6},
           Case{"a supermatrix cut short", {20}, {0, 4, 1}, 1, -2},
           Case{"kept MD pointer", {19, 18}, {65, 7, 2, 31, 32}, -1, 0},
       }) {
    SCOPED_TRACE(c.what);
    start_with_save_file();
    dhs.safe.IPSWSA = 1;
    control(4, 1, c.mask);
    data(c.words);
    control(0, 0, {11, 0, 0, 0, 0, 2});
    data({11, 5, 6});
    end_marks();
    const Result r = load(c.iflag, {0, 0}, {}, -1);
    const std::string m = messages();
    if (c.flag == 0) {
      ASSERT_EQ(dhs.safe.IERR, 0) << m;
      const ElementType& et = loader.element_types().at(4);
      ASSERT_EQ(et.areas.size(), 2u);
      EXPECT_EQ(et.areas[0].pointer, 65);
      EXPECT_EQ(et.areas[0].words, 7);
      EXPECT_FALSE(et.areas[0].owned);
      EXPECT_EQ(cd(6, et.areas[1].pointer, 2), (std::vector<int32_t>{31, 32}));
    } else {
      EXPECT_EQ(dhs.safe.IERR, 2) << m;
      EXPECT_NE(m.find("     ERROR FLAG =" + I(c.flag, 3)), std::string::npos) << m;
      EXPECT_NE(m.find(" *** ERROR RETURN FROM LTYP04 ***"), std::string::npos) << m;
      EXPECT_NE(m.find("NO. OF RECORDS IN ERROR :    1"), std::string::npos) << m;
    }
    ASSERT_EQ(r.NFREE, 6);
    EXPECT_EQ(cd(5, cd(7, r.IPFREE, 6)[4], 2), (std::vector<int32_t>{5, 6}));
    dhs.safe.IERR = 0;
    (void)rt::close_unit(save_unit);
  }
}

// MD data count units of the file's size code: 3 units of 2 words are the
// 6 words from word 2 * (IP - 1) + 1. A count whose words pass 32 bits is
// refused before anything moves.
TEST_F(SaveFileTest, MdDataCountUnitsOfTheSizeCode) {
  start_with_save_file();
  W(entry_of(1) + pkt::STATUS) = 1002;
  control(0, 0, {12, 0, 0, 0, 0, 3});
  data({12, 1, 2, 3, 4, 5, 6});
  end_marks();
  const Result r = load();
  ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  const std::vector<int32_t> item = cd(7, r.IPFREE, 6);
  std::vector<int32_t> back(6);
  int32_t ipt = 2 * (item[4] - 1) + 1;
  MARS02(1, ipt, 6, back.data());
  EXPECT_EQ(back, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));

  rewind();
  loader.SADM04(1);
  int32_t ICON = 0, MARK[2] = {0, 0};
  loader.LCON04(ICON, MARK);
  ASSERT_EQ(ICON, 0);
  loader.LOAD04(1 << 30, 1, 1, nullptr, 2);
  EXPECT_EQ(dhs.safe.IERR, -1);
  EXPECT_NE(messages().find(" *** ERROR RETURN FROM LOAD04 ***"), std::string::npos);
}

// An unbuffered MD-file: the data go out in one chained transfer that
// ICHK02 confirms and releases. A packet whose count differs from the words
// expected is an error; a packet that points to itself is a broken chain.
TEST_F(SaveFileTest, ChainedTransfersOfAnUnbufferedFile) {
  start_with_save_file(2);
  const int32_t E = entry_of(2);
  // The items keep their saved places (an unbuffered file has no
  // allocation account): the second sector of MD-file 2, then a place off a
  // sector start, whose write fails and puts its record in error.
  control(0, 0, {12, 0, 0, 2, 65, 10});
  std::vector<int32_t> words{12};
  for (int32_t k = 1; k <= 10; ++k) words.push_back(k);
  data(words);
  control(0, 0, {12, 0, 0, 2, 2, 10});
  data(words);
  end_marks();
  dhs.safe.IPSWMD = 1;
  const Result r = load(1, {0, 0}, {}, 0, -2);
  dhs.safe.IPSWMD = 0;
  ASSERT_EQ(dhs.safe.IERR, 2) << messages();
  EXPECT_EQ(r.NFREE, 6);
  EXPECT_NE(messages().find("ENTERING ICHK02 : IFILE=  2"), std::string::npos);
  EXPECT_NE(messages().find("Pointer is not a sector boundary"), std::string::npos);
  dhs.safe.IERR = 0;
  const std::vector<int32_t> item = cd(7, r.IPFREE, 6);
  EXPECT_EQ(item[3], 2);
  EXPECT_EQ(item[4], 65);
  std::vector<int32_t> back(10);
  int32_t ipt = 65;
  MARS02(2, ipt, 10, back.data());
  EXPECT_EQ(back, (std::vector<int32_t>(words.begin() + 1, words.end())));
  EXPECT_EQ(W(E), E);  // nothing left in the chain
  EXPECT_EQ(W(E - 1), E);

  // Two packets, the second's transfer short by three words.
  const int32_t good = CPAK02(E), short_one = CPAK02(E);
  W(good + pkt::NWTR) = 8;
  W(good - 18 + ue::NWASY) = 8;
  W(short_one + pkt::NWTR) = 10;
  W(short_one - 18 + ue::NWASY) = 7;
  ICHK02(2);
  EXPECT_EQ(dhs.safe.IERR, -1);
  const std::string m = messages();
  EXPECT_NE(m.find("Error status from chek of asynchronous transfer. IFILE=   2 ISTAT=         7 "
                   "INDI=" +
                   I(short_one, 10) + " NWTR=        10"),
            std::string::npos)
      << m;
  EXPECT_EQ(m.find("INDI=" + I(good, 10)), std::string::npos);
  EXPECT_EQ(W(E), E);  // both released
  EXPECT_EQ(W(good + pkt::NWTR), 0);
  EXPECT_EQ(CPAK02(E), good);  // its slot free again

  dhs.safe.IERR = 0;
  const int32_t P = W(E);
  EXPECT_EQ(IARL02(P), 0);  // NWTR of a fresh copy
  const int32_t loop = CPAK02(E);
  W(loop) = loop;
  EXPECT_EQ(IARL02(loop), 0);
  EXPECT_EQ(dhs.safe.IERR, -1);
  EXPECT_NE(messages().find(" *** ERROR RETURN FROM IARL02 *** ERROR FLAG:   -1"),
            std::string::npos);
  EXPECT_NE(messages().find("Pointer error in chain of I/O packets. INDX=" + I(loop, 10) +
                            " IPF=" + I(loop, 10) + " IPB=" + I(E, 10)),
            std::string::npos)
      << messages();
  EXPECT_EQ(W(loop - 1), E);  // nothing changed
  W(loop) = E;
  dhs.safe.IERR = 0;
  IARL02(loop);
  EXPECT_EQ(W(E), E);
}

// The input step that restores the results from a save file: a save file
// that the data handling does not hold ends it with status -1 and the
// restore-error lines.
TEST(SaveFileInput, AMissingSaveFileEndsTheInputStep) {
  testing::TempWorkdir wd("stru_dat459");
  dhs = DataHandling{};
  int32_t status = 0;
  float froude = 0.0f;
  {
    testing::CapturedUnit listing(6, wd.dir() / "listing.txt");
    RDHYDR("box", 0, ".FEM", 31, 7, 1, froude, "box", status);
  }
  EXPECT_EQ(status, -1);
  EXPECT_EQ(dhs.safe.IERR, 0);
  const std::string m = testing::read_all(wd.dir() / "listing.txt");
  EXPECT_NE(m.find(" *** ERROR RETURN FROM ADDF04 ***"), std::string::npos) << m;
  EXPECT_NE(m.find(" *** ERROR RETURN FROM DAT459"), std::string::npos) << m;
  EXPECT_NE(m.find(" *** ERROR RESTORING HYDRODYNAMIC LOADS AND MOTION DATA"), std::string::npos);
  dhs = DataHandling{};
}

TEST(SaveFileMatrices, SubmatrixEntryPositions) {
  struct Case {
    int32_t i, k, m, n, type, order, index, ier;
  };
  for (const Case& c :
       {Case{1, 1, 3, 3, 4, 1, 1, 0}, Case{1, 2, 3, 3, 4, 1, 2, 0}, Case{2, 2, 3, 3, 4, 1, 3, 0},
        Case{3, 1, 3, 3, 4, 1, 4, 0}, Case{3, 3, 3, 3, 4, 1, 6, 0}, Case{2, 3, 3, 4, 5, 1, 8, 0},
        Case{2, 3, 3, 4, 5, 2, 7, 0}, Case{2, 2, 3, 3, 1, 1, 2, 0}, Case{1, 2, 3, 3, 1, 1, 0, -1},
        Case{4, 1, 3, 3, 5, 1, 0, -1}}) {
    int32_t ier = 5;
    EXPECT_EQ(INDX29(c.i, c.k, c.m, c.n, c.type, c.order, ier), c.index)
        << c.i << "," << c.k << " type " << c.type;
    EXPECT_EQ(ier, c.ier);
  }
}

// The clock in 64 bits: a rate of a million counts a second passes 32 bits
// in a day; a load over midnight still takes a positive time.
TEST(SaveFileClock, SecondsOfTheDayAndTimeOverMidnight) {
  const int64_t rate = 1000000;
  EXPECT_DOUBLE_EQ(clock_seconds(3 * 86400 * rate + 5 * rate + 250000, rate), 5.25);
  EXPECT_DOUBLE_EQ(clock_seconds(86399 * rate, rate), 86399.0);
  EXPECT_DOUBLE_EQ(elapsed_clock(86390.0, 10.0), 20.0);
  EXPECT_DOUBLE_EQ(elapsed_clock(10.0, 30.0), 20.0);
}

}  // namespace
}  // namespace tavik::stru

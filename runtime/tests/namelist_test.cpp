#include "runtime/namelist.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"

namespace tavik::rt {
namespace {

std::vector<std::string> read_fixture(const std::string& name) {
  std::ifstream in(std::string(TAVIK_TEST_DATA) + "/namelist/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> written(const Namelist& nml) {
  std::vector<std::string> lines;
  nml.write_lines(lines);
  return lines;
}

struct Box {
  float X_MIN = 0;
  float X_MAX = 0;
};

// ---- writing: expected texts are GNU Fortran's output of the .f90 beside them

TEST(NamelistWrite, MatchesGfortranGroup) {
  int32_t n = 3;
  int64_t big = -12345678901;
  float x = 1.5f;
  double d = 0.1;
  bool flag = true;
  std::string title = "it's";
  std::complex<float> c(1.0f, -2.0f);
  FArray<int32_t, 1> iarr(5);
  iarr(1) = iarr(2) = iarr(3) = 1;
  iarr(4) = iarr(5) = 2;
  FArray<float, 1> xs(Bounds{0, 6});
  xs(3) = 2.5f;
  FArray<double, 1> ds(3);
  ds(1) = 1.0;
  ds(2) = ds(3) = 2.0;
  FArray<bool, 1> fl(4);
  fl(1) = true;
  FArray<std::string, 1> names(3);
  names(1) = names(2) = "ab";
  names(3) = "c";
  FArray<int32_t, 2> m2(2, 3);
  for (int k = 0; k < 6; ++k) m2.data()[k] = k + 1;
  FArray<Box, 1> db(2);
  db(1) = {-1.0f, 1.0f};
  db(2) = {-1.0f, 3.0f};

  Namelist nml("group");
  nml.add("N", n).add("BIG", big).add("X", x).add("D", d).add("FLAG", flag);
  nml.add("TITLE", title, 8).add("C", c).add("IARR", iarr).add("XS", xs).add("DS", ds);
  nml.add("FL", fl).add("NAMES", names, 3).add("M2", m2);
  nml.add_component("DB", db, "X_MIN", &Box::X_MIN).add_component("DB", db, "X_MAX", &Box::X_MAX);
  EXPECT_EQ(written(nml), read_fixture("namelist_write.txt"));
}

TEST(NamelistWrite, MatchesGfortranLineBreaks) {
  int32_t i = 7;
  FArray<int32_t, 1> ia(30), ib(30);
  for (int k = 1; k <= 30; ++k) {
    ia(k) = k;
    ib(k) = k * 1000000;
  }
  FArray<float, 1> ra(12);
  for (int k = 1; k <= 12; ++k) ra(k) = static_cast<float>(k) / 3.0f;
  FArray<double, 1> da(8);
  for (int k = 1; k <= 8; ++k) da(k) = k / 3.0;
  FArray<bool, 1> la(60);
  for (int k = 1; k <= 60; ++k) la(k) = k % 2 == 0;
  FArray<std::string, 1> ta(10);
  for (int k = 1; k <= 10; ++k) ta(k) = "it's" + std::to_string(k);
  std::string long_text = "x";
  FArray<float, 1> rr(6);
  const float rv[6] = {1, 1, 2, 2, 2, 1};
  std::copy(rv, rv + 6, rr.data());

  Namelist nml("G");
  nml.add("I", i).add("IA", ia).add("IB", ib).add("RA", ra).add("DA", da).add("LA", la);
  nml.add("TA", ta, 10).add("LONG", long_text, 100).add("RR", rr);
  EXPECT_EQ(written(nml), read_fixture("namelist_write_lines.txt"));
}

TEST(NamelistWrite, MatchesGfortranRepeatsAndEmptyArray) {
  FArray<int32_t, 1> ia(20), iz(0), ic(12);
  const int32_t iv[20] = {1, 1, 2, 3, 3, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12, 12, 12, 12, 13};
  std::copy(iv, iv + 20, ia.data());
  FArray<std::complex<float>, 1> ca(7);
  for (int k = 1; k <= 7; ++k) ca(k) = {static_cast<float>(k), -static_cast<float>(k)};
  FArray<std::string, 1> tb(8);
  const char* tv[8] = {"a", "b", "b", "c", "d", "e", "f", "g"};
  for (int k = 1; k <= 8; ++k) tb(k) = tv[k - 1];
  ic(12) = 5;

  Namelist nml("rep");
  nml.add("IA", ia).add("IZ", iz).add("CA", ca).add("TB", tb, 2).add("IC", ic);
  EXPECT_EQ(written(nml), read_fixture("namelist_write_repeats.txt"));
}

TEST(NamelistWrite, RepeatsFollowTheFieldsNotTheBits) {
  // Runs of equal bits are found without formatting; values of other bits
  // that show the same field (two NaNs) still make one run, and values that
  // compare equal but show different fields (0 and -0) do not.
  FArray<float, 1> x(7);
  const float nan_a = std::bit_cast<float>(0x7fc00000u), nan_b = std::bit_cast<float>(0x7fc00001u);
  const float xv[7] = {2.5f, 2.5f, nan_a, nan_b, 0.0f, -0.0f, -0.0f};
  std::copy(xv, xv + 7, x.data());
  Namelist nml("bits");
  nml.add("X", x);
  std::string text;
  for (const std::string& line : written(nml)) text += line + "\n";
  SCOPED_TRACE(text);
  EXPECT_NE(text.find(" 2*2.50000000"), std::string::npos);
  EXPECT_NE(text.find(" 2*NaN"), std::string::npos);
  EXPECT_NE(text.find("0.00000000    , 2*-0.00000000"), std::string::npos);
}

// ---- reading -------------------------------------------------------------

// The variables of namelist/namelist_read.f90, with its initial values.
struct Grp {
  int32_t n = -1;
  FArray<int32_t, 1> ia{5};
  FArray<int32_t, 2> m{2, 3};
  float x = -1;
  FArray<float, 1> xs{Bounds{0, 4}};
  double d = -1;
  bool flag = false;
  FArray<bool, 1> fl{3};
  std::string title = "none";
  FArray<std::string, 1> names{3};
  std::complex<float> c{0, 0};
  FArray<Box, 1> db{2};
  Namelist nml{"GRP"};

  Grp() {
    ia.fill(-1);
    m.fill(-1);
    xs.fill(-1);
    names.fill("nn");
    db.fill(Box{-9, -9});
    nml.add("n", n).add("ia", ia).add("m", m).add("x", x).add("xs", xs).add("d", d);
    nml.add("flag", flag).add("fl", fl).add("title", title, 6).add("names", names, 3);
    nml.add("c", c).add_component("db", db, "x_min", &Box::X_MIN);
    nml.add_component("db", db, "x_max", &Box::X_MAX);
  }
  NamelistStatus read(const std::vector<std::string>& lines) { return nml.read_lines(lines); }
  std::vector<int32_t> ia_values() const { return {ia.begin(), ia.end()}; }
  std::vector<int32_t> m_values() const { return {m.begin(), m.end()}; }
};

// A run input with other text and groups before the one wanted; each value
// as GNU Fortran read it.
TEST(NamelistRead, FullGroupAsGfortranReadsIt) {
  Grp g;
  const NamelistStatus st = g.read(read_fixture("namelist_read.nml"));
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(g.n, 3);
  EXPECT_EQ(g.ia_values(), (std::vector<int32_t>{1, 2, -1, -1, -1}));
  EXPECT_EQ(g.m_values(), (std::vector<int32_t>{-1, -1, -1, -1, 9, -1}));
  EXPECT_EQ(g.x, 2.5f);
  EXPECT_EQ(std::vector<float>(g.xs.begin(), g.xs.end()), (std::vector<float>{-1, 7, 7, 7, -1}));
  EXPECT_EQ(g.d, 1000.0);
  EXPECT_TRUE(g.flag);
  EXPECT_EQ(std::vector<bool>(g.fl.begin(), g.fl.end()), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(g.title, "a\"b   ");
  EXPECT_EQ(g.names(2), "q  ");
  EXPECT_EQ(g.names(1), "nn ");
  EXPECT_EQ(g.c, std::complex<float>(1, 2));
  EXPECT_EQ(g.db(2).X_MIN, 4.0f);
  EXPECT_EQ(g.db(2).X_MAX, -9.0f);
}

// Inputs GNU Fortran accepts, and the array IA or M after each.
TEST(NamelistRead, SubscriptsSectionsRepeatsAndNulls) {
  struct Case {
    const char* input;
    std::vector<int32_t> ia;
    std::vector<int32_t> m;
  };
  const std::vector<int32_t> ia0(5, -1), m0(6, -1);
  const std::vector<Case> cases = {
      {"&grp ia(2:4)=5,6 /", {-1, 5, 6, -1, -1}, m0},
      {"&grp ia(1:5:2)=8,8,8 /", {8, -1, 8, -1, 8}, m0},
      {"&grp ia(5:1:-2)=1,2,3 /", {3, -1, 2, -1, 1}, m0},
      {"&grp ia(3)=1,2,3 /", {-1, -1, 1, 2, 3}, m0},
      {"&grp ia( 2 )=3 /", {-1, 3, -1, -1, -1}, m0},
      {"&grp ia=2*,7 /", {-1, -1, 7, -1, -1}, m0},
      {"&grp ia=,2 /", {-1, 2, -1, -1, -1}, m0},
      {"&grp ia=3* /", ia0, m0},
      {"&grp ia=1,\n 2 /", {1, 2, -1, -1, -1}, m0},
      {"&grp ia=1 ,\n ,2 /", {1, -1, 2, -1, -1}, m0},
      {"&grp ia=1 ! c\n 2 /", {1, 2, -1, -1, -1}, m0},
      {"&grp ia=1,2/ n=4", {1, 2, -1, -1, -1}, m0},
      {"&grp ia=1,2 &end", {1, 2, -1, -1, -1}, m0},
      {"$grp ia=4 $end", {4, -1, -1, -1, -1}, m0},
      {"&grp m=1,2,3 /", ia0, {1, 2, 3, -1, -1, -1}},
      {"&grp m(1,2)=1 m(2,1)=2 /", ia0, {-1, 2, 1, -1, -1, -1}},
      {"&grp m(1:2,3)=7,8 /", ia0, {-1, -1, -1, -1, 7, 8}},
      {"&grp m(:,2)=7,8 /", ia0, {-1, -1, 7, 8, -1, -1}},
      {"&grp m(2,:)=1,2,3 /", ia0, {-1, 1, -1, 2, -1, 3}},
      // From a given element the values fill storage order (GNU Fortran
      // instead runs the last subscript and stops after m(2,3)).
      {"&grp m(2,2)=1,2,3 /", ia0, {-1, -1, -1, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::vector<std::string> lines;
    std::string s = c.input;
    for (size_t p; (p = s.find('\n')) != std::string::npos; s.erase(0, p + 1))
      lines.push_back(s.substr(0, p));
    lines.push_back(s);
    Grp g;
    const NamelistStatus st = g.read(lines);
    EXPECT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(g.ia_values(), c.ia);
    EXPECT_EQ(g.m_values(), c.m);
  }
}

TEST(NamelistRead, ScalarsLogicalsTextsAndNames) {
  Grp g;
  const std::vector<std::string> lines = {
      "&GrP N = 7 , x=1.5+3 d=2.5D-1",
      "\tfl=t .f. .TRUE. flag=t title='it''s a long one' c=( 1.5 ,",
      " -2 ) names=2*'ab' db%x_min=1,2 db(1)%X_MAX=5 /"};
  const NamelistStatus st = g.read(lines);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(g.n, 7);
  EXPECT_EQ(g.x, 1500.0f);
  EXPECT_EQ(g.d, 0.25);
  EXPECT_EQ(std::vector<bool>(g.fl.begin(), g.fl.end()), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(g.flag);  // "t flag=t": the second t starts the next name
  EXPECT_EQ(g.title, "it's a");
  EXPECT_EQ(g.c, std::complex<float>(1.5f, -2.0f));
  EXPECT_EQ(g.names(1), "ab ");
  EXPECT_EQ(g.names(2), "ab ");
  EXPECT_EQ(g.names(3), "nn ");
  EXPECT_EQ(g.db(1).X_MIN, 1.0f);
  EXPECT_EQ(g.db(2).X_MIN, 2.0f);
  EXPECT_EQ(g.db(1).X_MAX, 5.0f);
  EXPECT_EQ(g.db(2).X_MAX, -9.0f);
}

TEST(NamelistRead, SkipsToTheGroupByName) {
  struct Case {
    std::vector<std::string> lines;
    int32_t n;
  };
  const std::vector<Case> cases = {
      {{"&GRPX n=1 /", "&grp n=2 /"}, 2},
      {{"! &grp n=1 /", "&grp n=2 /"}, 2},
      {{"abc &grp n=3 /"}, 3},
      {{"&grp", "", " n=5", "/"}, 5},
      {{"&grp /"}, -1},
      {{"&grp n=1 /", "&grp n=4 /"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    Grp g;
    const NamelistStatus st = g.read(c.lines);
    EXPECT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(g.n, c.n);
  }
}

// Each failure gives its status with the offending line; what was assigned
// before it stays.
TEST(NamelistRead, FailuresReportLineAndKeepEarlierValues) {
  struct Case {
    std::vector<std::string> lines;
    int code;
    int64_t line_number;
    int32_t n;  // N afterwards
  };
  const std::vector<Case> cases = {
      {{"&grp n=1,", " zz=3, x=2 /"}, IOERR_NAMELIST, 2, 1},  // unknown member
      {{"&grp n=1,", " x=abc /"}, IOERR_BAD_VALUE, 2, 1},     // bad real
      {{"&grp n=1.5 /"}, IOERR_BAD_VALUE, 1, -1},             // real for integer
      {{"&grp n=99999999999 /"}, IOERR_BAD_VALUE, 1, -1},     // overflow
      {{"&grp n=2 flag=7 /"}, IOERR_BAD_VALUE, 1, 2},         // bad logical
      {{"&grp n=2 title=abc /"}, IOERR_BAD_VALUE, 1, 2},      // unquoted text
      {{"&grp n=2", "c=1.0 /"}, IOERR_BAD_VALUE, 2, 2},       // real for complex
      {{"&grp n=2", "", "ia(6)=1 /"}, IOERR_NAMELIST, 3, 2},  // index out of range
      {{"&grp xs(-1)=1 /"}, IOERR_NAMELIST, 1, -1},
      {{"&grp db(3)%x_max=5 /"}, IOERR_NAMELIST, 1, -1},
      {{"&grp db(1)%zz=5 /"}, IOERR_NAMELIST, 1, -1},
      {{"&grp ia(2:6)=1 /"}, IOERR_NAMELIST, 1, -1},  // section out of range
      {{"&grp m(1)=1 /"}, IOERR_NAMELIST, 1, -1},     // subscript count
      {{"&grp m(1,2,3)=1 /"}, IOERR_NAMELIST, 1, -1},
      {{"&grp n(1)=1 /"}, IOERR_NAMELIST, 1, -1},               // scalar subscripted
      {{"&grp ia(1:5:0)=1 /"}, IOERR_NAMELIST, 1, -1},          // zero stride
      {{"&grp n=4 ia=1,2,3,4,5,6 /"}, IOERR_NAMELIST, 1, 4},    // too many values
      {{"&grp n=4, ia=1000000000*0 /"}, IOERR_NAMELIST, 1, 4},  // huge repeat count
      {{"&grp ia(2:4)=5,6,7,8 /"}, IOERR_NAMELIST, 1, -1},
      {{"&grp m(2,3)=1,2 /"}, IOERR_NAMELIST, 1, -1},
      {{"&grp n=1,2 /"}, IOERR_NAMELIST, 1, 1},
      {{"&grp ia=0*1 /"}, IOERR_BAD_VALUE, 1, -1},          // zero repeat count
      {{"&grp n 1 /"}, IOERR_NAMELIST, 1, -1},              // no '='
      {{"&grp n=1 x=2 &grp n=3 /"}, IOERR_NAMELIST, 1, 1},  // not ended by /
      {{"&grp n=1", " x=3"}, IOSTAT_END, 2, 1},             // end of file inside
      {{"&other n=1 /"}, IOSTAT_END, 1, -1},                // group missing
      {{}, IOSTAT_END, 0, -1},
      {{"&grp 5 /"}, IOERR_NAMELIST, 1, -1},
      {{"&grp n=3 title='abc"}, IOSTAT_END, 1, 3},  // open quote
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.empty() ? std::string("(empty)") : c.lines.back());
    Grp g;
    const NamelistStatus st = g.read(c.lines);
    EXPECT_EQ(st.code, c.code) << st.message;
    EXPECT_FALSE(st.message.empty());
    EXPECT_EQ(st.line_number, c.line_number);
    if (c.line_number > 0) {
      EXPECT_EQ(st.line, c.lines[c.line_number - 1]);
    }
    EXPECT_EQ(g.n, c.n);
  }
}

// A group whose numbers must be finite refuses NaN, infinities and numbers
// beyond the range of the member's type, naming the member; without the
// setting the reader takes them as GNU Fortran does.
TEST(NamelistRead, FiniteOnlyGroupsRefuseNonFiniteNumbers) {
  struct Case {
    std::string line;
    const char* member;  // as the message names it
  };
  const Case cases[] = {
      {"&grp n=2, x=NaN /", "X"},
      {"&grp x=2., d=-Infinity /", "D"},
      {"&grp x=1e39 /", "X"},  // beyond REAL: an infinity
      {"&grp d=1d309 /", "D"},
      {"&grp xs(3)=+Inf /", "XS(3)"},
      {"&grp xs=1., 2., nan /", "XS(2)"},  // lower bound 0
      {"&grp c=(1.0,NaN) /", "C"},
      {"&grp db(2)%x_max=inf /", "DB(2)%X_MAX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Grp plain;
    EXPECT_TRUE(plain.read({c.line}).ok());
    Grp g;
    g.nml.finite_only();
    const NamelistStatus st = g.read({"! comment", c.line});
    EXPECT_EQ(st.code, IOERR_BAD_VALUE);
    EXPECT_NE(st.message.find(std::string("of member ") + c.member + " is not a finite number"),
              std::string::npos)
        << st.message;
    EXPECT_EQ(st.line_number, 2);
  }
  Grp g;
  g.nml.finite_only();
  EXPECT_TRUE(g.read({"&grp x=3.4e38, d=1d308, c=(1.,-2.), xs(0)=-1e-45 /"}).ok());
}

// Whether the group's first line was found tells an unclosed group from a
// file without the group.
TEST(NamelistRead, ReportsWhetherTheGroupWasFound) {
  Grp g;
  EXPECT_FALSE(g.read({"! only a comment"}).group_found);
  EXPECT_FALSE(g.read({"&other n=1 /"}).group_found);
  const NamelistStatus open = g.read({"! comment", "&grp n=1,", " x=2."});
  EXPECT_EQ(open.code, IOSTAT_END);
  EXPECT_TRUE(open.group_found);
  EXPECT_TRUE(g.read({"&grp n=1 /"}).group_found);
}

// What the writer produces, the reader takes back unchanged.
TEST(NamelistRoundTrip, WrittenGroupReadsBack) {
  Grp a;
  a.n = 12;
  a.x = 0.1f;
  a.d = -1.0 / 3.0;
  a.title = "it's ";
  a.c = {1e10f, -1e-10f};
  for (int k = 1; k <= 5; ++k) a.ia(k) = k * k;
  a.m(2, 3) = 7;
  a.xs(0) = 3.4e38f;
  a.fl(2) = true;
  a.names(3) = "'x'";
  a.db(2) = {0.5f, 1.5f};
  std::vector<std::string> lines;
  a.nml.write_lines(lines);

  Grp b;
  const NamelistStatus st = b.read(lines);
  ASSERT_TRUE(st.ok()) << st.message << " in: " << st.line;
  std::vector<std::string> again;
  b.nml.write_lines(again);
  EXPECT_EQ(again, lines);
  EXPECT_EQ(b.x, 0.1f);
  EXPECT_EQ(b.d, -1.0 / 3.0);
  EXPECT_EQ(b.names(3), "'x'");
}

// Through a file unit: a list-directed record and two groups, then the
// second group read back past the first; each read starts on a new record.
TEST(NamelistUnit, WriteAndReadThroughAFile) {
  constexpr int32_t unit = 41;
  OpenSpec open_spec;
  open_spec.file = "namelist_unit_test.tmp";
  open_spec.status = FileStatus::Replace;
  ASSERT_TRUE(open_unit(unit, open_spec).ok());
  Grp a;
  a.n = 5;
  a.ia(3) = 8;
  int32_t k = 9;
  Namelist other("OTHER");
  other.add("K", k);
  ASSERT_TRUE(write_list(unit, "header", int32_t{1}).ok());
  ASSERT_TRUE(other.write(unit).ok());
  ASSERT_TRUE(a.nml.write(unit).ok());
  ASSERT_TRUE(rewind_unit(unit).ok());

  std::string word;
  int32_t one = 0;
  ASSERT_TRUE(read_list(unit, word, one).ok());
  EXPECT_EQ(word, "header");
  EXPECT_EQ(one, 1);
  Grp b;
  const NamelistStatus st = b.nml.read(unit);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(b.n, 5);
  EXPECT_EQ(b.ia(3), 8);
  const NamelistStatus again = b.nml.read(unit);
  EXPECT_EQ(again.code, IOSTAT_END);
  EXPECT_TRUE(close_unit(unit, true).ok());
}

}  // namespace
}  // namespace tavik::rt

namespace tavik::rt {
namespace {

// Whole derived-type elements as GNU Fortran reads them (recorded with
// gfortran 12): DB(2) = 1 2 fills that element's components in order, a
// third value is an error; DB = 1 2 3 4 fills element after element.
TEST(NamelistRead, WholeDerivedTypeElements) {
  struct Case {
    const char* line;
    bool ok;
    std::vector<float> db;  // x_min, x_max of elements 1 to 3
  };
  const Case cases[] = {
      {"&g db(2) = 1 2, db(3)%x_max = 9 /", true, {0, 0, 1, 2, 0, 9}},
      {"&g db(2) = 1 /", true, {0, 0, 1, 0, 0, 0}},
      {"&g db = 1 2 3 4 /", true, {1, 2, 3, 4, 0, 0}},
      {"&g db(1) = 1 2 3 /", false, {1, 2, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FArray<Box, 1> db(3);
    Namelist nml("g");
    nml.add_component("db", db, "x_min", &Box::X_MIN).add_component("db", db, "x_max", &Box::X_MAX);
    EXPECT_EQ(nml.read_lines(std::vector<std::string>{c.line}).ok(), c.ok);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(db(i + 1).X_MIN, c.db[2 * i]);
      EXPECT_EQ(db(i + 1).X_MAX, c.db[2 * i + 1]);
    }
  }
}

}  // namespace
}  // namespace tavik::rt

#include "support/run/named_values.hpp"

#include <gtest/gtest.h>

#include "runtime/text.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

class NamedValuesTest : public ::testing::Test {
 protected:
  tavik::testing::TempWorkdir dir_;
};

TEST_F(NamedValuesTest, NamedStringsKeepTheirFirstHundredKeys) {
  EXPECT_EQ(named_string("OUTNAME"), "");
  std::string value(10, 'x');
  NAMSTR("GET", "OUTNAME", value);
  EXPECT_EQ(value, std::string(10, ' '));

  for (int i = 1; i <= 101; ++i) {
    std::string v = "value" + std::to_string(i);
    NAMSTR("PUT", "KEY" + std::to_string(i), v);
  }
  EXPECT_EQ(named_string("KEY100"), "value100");
  EXPECT_EQ(named_string("KEY101"), "");  // the store was full
  std::string v = "changed";
  NAMSTR("PUT", "KEY1", v);
  EXPECT_EQ(named_string("KEY1"), "changed");
  std::string got;
  NAMSTR("GET", "KEY1", got);
  EXPECT_EQ(got.size(), 90u);
}

TEST_F(NamedValuesTest, ProgramNameAndUnits) {
  std::string name = "TAVIK_SOLVE";
  PRGNAM("put", name);
  std::string blank = "   ";
  PRGNAM("P", blank);
  std::string got;
  PRGNAM("GET", got);
  EXPECT_EQ(rt::trim_right(got), "TAVIK_SOLVE");
  int32_t in = 5, out = 6;
  UNITPR(1, in, out);
  in = out = 0;
  UNITPR(2, in, out);
  EXPECT_EQ(in, 5);
  EXPECT_EQ(out, 6);
  EXPECT_EQ(RUNMOD(), -1);
}

TEST_F(NamedValuesTest, IdentifierStoreLookups) {
  std::vector<std::string> values(3);
  int32_t ngot = 7;
  IDNGET("GET", "MSIZE", values, 3, ngot);
  EXPECT_EQ(ngot, 0);
  EXPECT_EQ(values, (std::vector<std::string>{",", ",", ","}));

  named_values.identifier_store = {"MSIZE 500 PC1=800",     "  PC2=900",
                                   "MSIZE-TAVIK_SOLVE 300", "SITE:Oslo",
                                   "SITE: Main office",     "MSIZE-X 1"};
  values.assign(5, "");
  IDNGET("GET", "MSIZE", values, 5, ngot);
  EXPECT_EQ(ngot, 3);
  EXPECT_EQ(values, (std::vector<std::string>{"500", "PC1=800", "PC2=900", ",", ","}));

  IDNGET("GET-TAIL", "SITE", values, 5, ngot);
  EXPECT_EQ(ngot, 1);
  EXPECT_EQ(values[0], "Main office");

  IDNGET("IDENTS", "MSIZE", values, 5, ngot);
  EXPECT_EQ(ngot, 3);
  EXPECT_EQ(values[2], "MSIZE-X");

  named_values.computer_name = "PC2";
  EXPECT_EQ(GETMSZ(""), 900);
  named_values.computer_name = "OTHER";
  EXPECT_EQ(GETMSZ(""), 500);
  std::string solver = "TAVIK_SOLVE";
  PRGNAM("PUT", solver);
  EXPECT_EQ(GETMSZ(" "), 300);
}

TEST_F(NamedValuesTest, WordsAndTextBuffers) {
  std::string line = "ONE TWO";
  std::string word;
  WRDGET("GET", line, 1, word);
  EXPECT_EQ(word, "TWO");
  WRDGET("GET", line, 5, word);
  EXPECT_EQ(word, "");
  word = "FIVE";
  WRDGET("PUT", line, 4, word);
  EXPECT_EQ(rt::trim_right(line), "ONE TWO , , FIVE");

  std::vector<std::string> text = {"first", "second"};
  int32_t ngot = 0, ierr = 0;
  TXTBUF("append", "A", text, 2, ngot, ierr);
  TXTBUF("APPEND", "B", text, 1, ngot, ierr);
  std::vector<std::string> out(1);
  TXTBUF("GET", "A", out, 1, ngot, ierr);
  EXPECT_EQ(ngot, 1);
  EXPECT_EQ(ierr, -1);  // a second line of A did not fit
  TXTBUF("CLEAR", "A", out, 0, ngot, ierr);
  std::vector<std::string> all(3);
  TXTBUF("GET", " ", all, 3, ngot, ierr);
  EXPECT_EQ(ngot, 1);
  EXPECT_EQ(rt::trim_right(all[0]), "first");
  EXPECT_EQ(ierr, 0);

  std::vector<std::string> many(130, "x");
  TXTBUF("APPEND", "C", many, 130, ngot, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(named_values.text_buffers.size(), 120u);
}

TEST_F(NamedValuesTest, EnvironmentAndVersionFallBacks) {
  ::setenv("TAVIK_TEST_ENV", "  value  ", 1);
  std::string v(4, 'x');
  ENVVAL("TAVIK_TEST_ENV", v);
  EXPECT_EQ(v, "valu");
  std::string none;
  ENVVAL("TAVIK_TEST_ENV_UNSET", none);
  EXPECT_EQ(none, std::string(80, ' '));
  ENVVAL(std::string(80, 'N'), none);
  EXPECT_EQ(none, std::string(80, ' '));

  std::string text;
  GETVRS("VERSION_1", "v", text);
  EXPECT_EQ(text, std::string(20, ' '));
  int32_t status = 0;
  VRSSTA(1, status);
  EXPECT_EQ(status, 1);
  GETVRS("VERSION_1", "Q", text);
  EXPECT_EQ(rt::trim_right(text), "Error in GETVRS");

  named_values.identifier_store = {"INSTALLATION Yard-7", "LETTER-CASE UPPER"};
  named_values.computer_name = "HOST1";
  const InstallationRecord r = GETINS();
  EXPECT_EQ(rt::trim_right(r.INSTALLATION), "Yard-7 HOST1");
  EXPECT_EQ(r.UPPER, -1);
}

}  // namespace
}  // namespace tavik::support

#include "support/run/message.hpp"

#include <gtest/gtest.h>

#include "runtime/text.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

using tavik::testing::read_lines;
using tavik::testing::stop_status;

constexpr int32_t log_unit = 30;
constexpr int32_t print_unit = 31;

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tavik::testing::open_output(log_unit, "log.txt");
    tavik::testing::open_output(print_unit, "print.txt");
    int32_t in = 5, out = print_unit;
    UNITPR(1, in, out);
  }
  void start(int32_t nstars, int32_t mstaru) { MESSAG(log_unit, nstars, mstaru); }
  std::vector<std::string> log() {
    (void)rt::close_unit(log_unit);
    return read_lines("log.txt");
  }
  std::vector<std::string> print() {
    (void)rt::close_unit(print_unit);
    return read_lines("print.txt");
  }
  static std::string line(int i) {
    return std::string(rt::trim_right(message_module.buffer[static_cast<size_t>(i)]));
  }
  tavik::testing::TempWorkdir dir_;
};

TEST_F(MessageTest, LongTextsAreSplitWithContinuationMarks) {
  start(5, 5);
  const std::string text(200, 'x');
  const struct {
    size_t length;
    std::vector<std::string> lines;
  } cases[] = {
      {80, {std::string(80, 'x')}},
      {81, {std::string(78, 'x') + " &", "& xxx"}},
      {200,
       {std::string(78, 'x') + " &", "& " + std::string(76, 'x') + " &",
        "& " + std::string(46, 'x')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    MSGCLR();
    MSGPUT(text.substr(0, c.length));
    ASSERT_EQ(message_module.line_count, static_cast<int32_t>(c.lines.size()));
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(line(static_cast<int>(i)), c.lines[i]);
  }
}

TEST_F(MessageTest, AddWrapsAtTheMarginWidth) {
  start(5, 5);  // usable width 78 - 5 = 73 columns
  MSGPUT(std::string(60, 'a'));
  MSGADD(1, "bbbbb ccccccc");  // columns 62-66 fit, "ccccccc" would reach 74
  EXPECT_EQ(line(0), std::string(60, 'a') + " bbbbb");
  EXPECT_EQ(line(1), "ccccccc");

  MSGCLR();
  MSGPUT(std::string(70, 'a'));
  MSGADD(1, "nobreakhere");  // no blank within the room: the whole word moves
  EXPECT_EQ(line(0), std::string(70, 'a'));
  EXPECT_EQ(line(1), "nobreakhere");

  MSGCLR();
  MSGPUT("COUNT:");
  MSGADI(2, -42);
  EXPECT_EQ(line(0), "COUNT:  -42");
}

TEST_F(MessageTest, PlaceholderFieldsAreFoundAndFilled) {
  start(5, 5);
  const struct {
    const char* text;
    int32_t col, width, ndec;
    char kind;
  } fields[] = {
      {"N=$$$$ X", 3, 4, 0, 'I'}, {"V=$$$.$$ X", 3, 6, 2, 'F'}, {"V=$$$E$$ X", 3, 6, 2, 'E'},
      {"V=.$$ X", 3, 3, 2, 'F'},  {"V=E$$$ X", 3, 4, 3, 'E'},   {"END $$$.", 5, 4, 0, 'F'},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.text);
    MSGCLR();
    MSGPUT(f.text);
    const PlaceholderField got = FINDLC();
    EXPECT_EQ(got.line, 1);
    EXPECT_EQ(got.col, f.col);
    EXPECT_EQ(got.width, f.width);
    EXPECT_EQ(got.ndec, f.ndec);
    EXPECT_EQ(got.kind, f.kind);
  }

  const struct {
    const char* text;
    int32_t ival;
    const char* fill;  // nullptr: fill with text
    const char* expect;
  } fills[] = {
      {"[$$$$]", 12345, nullptr, "[****]"},  {"[$$$]", 7, nullptr, "[  7]"},
      {"[$$$$]", 0, "ABCDE", "[****]"},      {"[$$$$]", 0, "AB", "[AB  ]"},
      {"END $$$.", 42, nullptr, "END   42"},
  };
  for (const auto& f : fills) {
    SCOPED_TRACE(f.text);
    MSGCLR();
    MSGPUT(f.text);
    if (f.fill)
      MSGFLT(f.fill);
    else
      MSGFLI(f.ival);
    EXPECT_EQ(line(0), f.expect);
  }
}

TEST_F(MessageTest, MissingFieldAppendsAndReportsWithoutStopping) {
  start(5, 5);
  MSGPUT("NO FIELD");
  EXPECT_EQ(stop_status([] { MSGFLI(17); }), -1);
  EXPECT_EQ(line(0), "NO FIELD 17");
  const auto p = print();
  ASSERT_GE(p.size(), 3u);
  EXPECT_EQ(p[0], "***** ILLEGAL USE OF \"MESSAG\" MODULE *****");
  EXPECT_EQ(p[1], "      SUBROUTINE: FINDLC");
  EXPECT_EQ(p[2], "      $$ FIELD NOT FOUND, J=        1");
}

TEST_F(MessageTest, FieldEndingInAFieldCharacterStops) {
  start(5, 5);
  MSGPUT("X $$.$$.");
  EXPECT_EQ(stop_status([] { FINDLC(); }), 1);
}

TEST_F(MessageTest, PrintedLinesCarryTheStarMargin) {
  start(5, 5);
  MSGPUT("FILE NOT FOUND");
  MSGPUT("SECOND LINE");
  MSGUSE(2);
  EXPECT_EQ(message_module.line_count, 0);
  MSGUSE(2);  // empty buffer: nothing
  MSGDSU(4);
  MSGPUT("DEFAULT LEVEL");
  MSGUSE(99);  // the default level, with a box request
  MSGPUT("CAPPED");
  MSGUSE(108);  // level 8 capped to MSTARU 5
  MSGPUT("HELP");
  MSGUSE(-100);
  const auto l = log();
  const std::vector<std::string> expect = {
      "    ** FILE NOT FOUND", "       SECOND LINE", "  **** DEFAULT LEVEL",
      " ***** CAPPED",         "       HELP",
  };
  std::vector<std::string> printed;
  for (const auto& s : l)
    if (!rt::trim_right(s).empty()) printed.push_back(std::string(rt::trim_right(s)));
  EXPECT_EQ(printed, expect);
  EXPECT_TRUE(print().empty());  // no misuse
}

TEST_F(MessageTest, SuppressedLevelsAreCountedAndIllegalSeverityIsReported) {
  start(5, 5);
  MSGLVL("OFF", 2);
  MSGLVL("OFF", 2);
  MSGLVL("ON", 2);
  for (int32_t sev : {0, 2, 3}) {
    MSGPUT("LEVEL " + std::to_string(sev));
    MSGUSE(sev);
  }
  // ON for level 3 while only 0 to 2 are off: 0 to 2 are lowered, then a report.
  EXPECT_EQ(stop_status([] { MSGLVL("ON", 3); }), -1);
  MSGPUT("AGAIN 2");
  MSGUSE(2);
  MSGPUT("BAD SEVERITY");
  EXPECT_EQ(stop_status([] { MSGUSE(-7); }), -1);  // printed at the default level 0

  std::vector<std::string> printed;
  for (const auto& s : log())
    if (!rt::trim_right(s).empty()) printed.push_back(std::string(rt::trim_right(s)));
  EXPECT_EQ(printed,
            (std::vector<std::string>{"   *** LEVEL 3", "    ** AGAIN 2", "       BAD SEVERITY"}));
  const auto p = print();
  ASSERT_GE(p.size(), 10u);
  EXPECT_EQ(p[2], "      ILLEGAL \"ON: CALL. LEVEL=        3");
  EXPECT_NE(std::find(p.begin(), p.end(), "      ILLEGAL VALUE OF ISEV=       -7"), p.end());
}

TEST_F(MessageTest, SettingsOutOfRangeAreCorrectedWithReports) {
  int32_t nstars = 3, mstaru = 12;
  EXPECT_EQ(stop_status([&] { MESSAG(log_unit, nstars, mstaru); }), -1);
  EXPECT_EQ(mstaru, 10);
  EXPECT_EQ(nstars, 10);
  MSGDSU(11);
  EXPECT_EQ(message_module.LSTARU, 10);
  MSGSEV(2, 3);  // ignored
  EXPECT_EQ(message_module.IERR, 4);
  EXPECT_EQ(message_module.IWAR, 2);
  int reports = 0;
  for (const auto& s : print()) reports += s.starts_with("***** ILLEGAL USE");
  EXPECT_EQ(reports, 4);
}

TEST_F(MessageTest, MisuseStopsWithStatusOne) {
  // Before MESSAG: putting a line stops after the report, WINDUP and WALK.
  EXPECT_EQ(stop_status([] { MSGPUT("TOO EARLY"); }), 1);
  const auto p = print();
  const std::vector<std::string> expect = {
      "***** ILLEGAL USE OF \"MESSAG\" MODULE *****",
      "      SUBROUTINE: MSGICK",
      "      MESSAG HAS NOT BEEN INITIALISED        0",
      "      MESSAGE BUFFER IS EMPTY.",
      "",
      " ***** WINDUP DUMMY ROUTINE CALLED",
      "        ",
      "        ",
      " %PROGRAM WALKBACK BY RUNLIB:WALK:",
      " _________________________________",
      "        ",
      " %NOT IMPLEMENTED",
  };
  EXPECT_EQ(p, expect);

  start(5, 5);
  EXPECT_EQ(stop_status([] { MSGLVL("SOMETIMES", 1); }), 1);
  // "NO ABORT" lets exactly one report pass.
  MSGMIS("NO ABORT", "", 0);
  EXPECT_EQ(stop_status([] { MSGMIS("ANY", "TEXT", 1); }), -1);
  EXPECT_EQ(stop_status([] { MSGMIS("ANY", "TEXT", 1); }), 1);
}

TEST_F(MessageTest, FullBufferIsClearedAndSystemErrorStops) {
  start(5, 5);
  for (int i = 1; i <= 24; ++i) MSGPUT("LINE " + std::to_string(i));
  MSGPUT("LINE 25");
  EXPECT_EQ(message_module.line_count, 1);
  EXPECT_EQ(line(0), "LINE 25");

  std::string taken;
  int32_t len = 0;
  MSGTAK(taken, len);
  EXPECT_EQ(len, 7);
  MSGTAK(taken, len);
  EXPECT_EQ(len, -1);

  MSGPUT("DISK FULL");
  EXPECT_EQ(stop_status([] { MSGSYS("WRITER"); }), 1);
  const auto l = log();
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(rt::trim_right(l[0]), " ***** SYSTEM ERROR IN ROUTINE: WRITER *****");
  EXPECT_EQ(l[1], "       DISK FULL");
}

TEST_F(MessageTest, LogUnitThatIsNotOpenStaysOff) {
  int32_t nstars = 5, mstaru = 5;
  MESSAG(77, nstars, mstaru);
  MSGPUT("LOST");
  MSGUSE(1);
  tavik::testing::open_output(77, "late.txt");
  MSGPUT("STILL LOST");
  MSGUSE(1);
  (void)rt::close_unit(77);
  EXPECT_TRUE(read_lines("late.txt").empty());
}

TEST_F(MessageTest, PrintLineIsCutAt132Characters) {
  std::string longer(140, 'L');
  PRTLIN(longer, print_unit);
  EXPECT_EQ(longer, std::string(140, ' '));
  std::string exact(132, 'E');
  PRTLIN(exact, print_unit);
  const auto p = print();
  const std::vector<std::string> expect = {"",
                                           "",
                                           "",
                                           " ** WARNING ** From print routine. ",
                                           " Next line has  140 characters - truncated to 132",
                                           std::string(132, 'L'),
                                           std::string(132, 'E')};
  EXPECT_EQ(p, expect);
}

}  // namespace
}  // namespace tavik::support

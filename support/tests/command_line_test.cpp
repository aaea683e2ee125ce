/*
 * Runs command texts through the parser and checks what it stores, what it prints and what the
 * lookups return. The parser works on the global parsed_argument_list, which also holds the output
 * stream, the message level and the replace mode. The fixture therefore resets it around each
 * test, and the table tests call SetUp again for each case that parses. Name matching and number
 * conversion are tested on their own, and ArgFile adds argument files with sections to the same
 * fixture.
 */
#include "support/run/command_line.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/text.hpp"
#include "support/run/program_entry.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

namespace fs = std::filesystem;

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is replaced first, because a fresh one would drop the stream pointer set below.
    parsed_argument_list = ParsedArgumentList{};
    out.str("");
    parsed_argument_list.out = &out;
  }
  // Takes the pointer to this fixture's stream out of the global list before the stream is
  // destroyed.
  void TearDown() override { parsed_argument_list = ParsedArgumentList{}; }

  // Compares whole names, unlike GetKnownArg, which also takes abbreviations. The pointer leads
  // into the list, so look up again after further parsing.
  const ArgEntry* entry(std::string_view name) {
    for (const ArgEntry& a : parsed_argument_list.args)
      if (a.name == name) return &a;
    return nullptr;
  }
  std::string get(std::string_view name, int32_t& status, size_t len = 40) {
    // The # filling shows up in the result if the lookup leaves the value untouched. len is the
    // room offered, so a short one tests truncation.
    std::string value(len, '#');
    GetKnownArg(name, value, status);
    return std::string(rt::trim_right(value));
  }
  // Parses a solver command line as the entry builds it.
  void parse_solver(std::string_view user_text) {
    Tefmain("TAVIK_SOLVE", build_command_text("TAVIK_SOLVE", user_text));
  }

  std::ostringstream out;
};

TEST_F(CommandLine, EntryKeywordsComeFirst) {
  struct Case {
    std::string user;
    std::string key;
    std::string value;
    int32_t status;
  };
  // HEADER, NAME and EXECUTABLE are there even for an empty user text. The blank before
  // /NAME=OTHER keeps it apart from the program name, whereas run1 without one runs into it.
  const Case cases[] = {
      {"", "HEADER", "NONE", 0},
      {"", "NAME", "TAVIK_SOLVE", 0},
      {"", "EXECUTABLE", "TAVIK_SOLVE", 0},
      // an unquoted value ends at a slash; INPUT abbreviates INPUT-FILE
      {"/INPUT=run1", "NAME", "TAVIK_SOLVE", 0},
      {"/INPUT=run1", "INPUT", "run1", 0},
      {"/INPUT=run1", "INPUT-FILE", "run1", 0},
      // a leading bare word is glued to the program name
      {"run1 /INPUT=x", "NAME", "TAVIK_SOLVErun1", 0},
      {"run1 /INPUT=x", "ARG1", "", 1},
      // the later value wins
      {" /NAME=OTHER", "NAME", "OTHER", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + " -> " + c.key);
    SetUp();
    parse_solver(c.user);
    // No case expects -7, so a lookup that fails to set the status is noticed.
    int32_t status = -7;
    EXPECT_EQ(get(c.key, status), c.value);
    EXPECT_EQ(status, c.status);
  }
  EXPECT_EQ(out.str(), "");
}

// One command text each: what is stored under which name, and what the
// parser prints.
TEST_F(CommandLine, KeywordsValuesAndMessages) {
  // In the rows below, kind 1 goes with ON and OFF, 2 with keywords that take one of a set of
  // words, 3 with ARGFILE, 4 with names kept as typed, 5 with whole numbers and 6 with reals. For
  // kinds 1 and 2, ival is a code for the stored word: SHORT is 1, LONG is -1 and NONE is 0.
  struct Case {
    std::string text;
    std::string name;  // stored entry to check ("" none)
    int32_t kind;
    int32_t ival;
    double rval;
    CText stored;
    int32_t errors;
    std::string printed;
  };
  // A missing value, which differs from the empty text that /KEY='' stores.
  const CText none;
  // /I fits both INPUT-FILE and INTERFACE, and /P-F fits both PLOT-FORMAT and PRINT-FORMFEED,
  // while /PR-F leaves one. A NO prefix turns HEADER into NONE and drops the value given to
  // ARGFILE, but NONAME stays a name of its own. FORCED-EXIT is ON even with the value no; the
  // prefix is what gives OFF. The whole number 1.0E1 is stored as 10.
  const Case cases[] = {
      {"/ANIM", "ANIM", 4, 0, 0, none, 0, ""},
      {"/I=x", "", 0, 0, 0, none, 1, "Cmd.Line: Ambiguous match: /I has been ignored.\n"},
      {"/NOHEA", "HEADER", 2, 0, 0, "NONE", 0, ""},
      // NOH abbreviates both NOHEADER and NOHELPFILE
      {"/NOH", "", 0, 0, 0, none, 1, "Cmd.Line: Ambiguous match: /NOH has been ignored.\n"},
      {"/NO", "", 0, 0, 0, none, 1, "Cmd.Line: Ambiguous match: /NO has been ignored.\n"},
      {"/NONAME", "NONAME", 4, 0, 0, none, 0, ""},
      {"/HEADER=s", "HEADER", 2, 1, 0, "SHORT", 0, ""},
      {"/header=LONG", "HEADER", 2, -1, 0, "LONG", 0, ""},
      {"/PLOT-FORMAT=HPGL", "", 0, 0, 0, none, 0, ""},
      {"/PLOT-F=hpgl-2", "PLOT-FORMAT", 2, 1, 0, "HPGL-2", 0, ""},
      {"/HEADER", "", 0, 0, 0, none, 1, "Cmd.Line: /HEADER must have a value.\n"},
      {"/READ-SUPERELEMENT=1.0E1", "READ-SUPERELEMENT", 5, 10, 0, "1.0E1", 0, ""},
      {"/READ-SUPERELEMENT=2.5", "", 0, 0, 0, none, 1,
       "Cmd.Line: /READ-SUPERELEMENT(=2.5) must have an integer value.\n"},
      {"/READ-SUPERELEMENT=2147483647", "", 0, 0, 0, none, 1,
       "Cmd.Line: /READ-SUPERELEMENT(=2147483647) must have an integer value.\n"},
      {"/READ-SUPERELEMENT", "", 0, 0, 0, none, 1,
       "Cmd.Line: /READ-SUPERELEMENT must have an integer value.\n"},
      {"/NOREAD-SUPERELEMENT=4", "READ-SUPERELEMENT", 5, 0, 0, none, 0, ""},
      {"/EYEDIR-X=1D-3", "EYEDIR-X", 6, 0, 0.001, "1D-3", 0, ""},
      {"/EYEDIR-X= 1.0", "EYEDIR-X", 6, 0, 1.0, "1.0", 0, ""},
      {"/EYEDIR-X=abc", "", 0, 0, 0, none, 1,
       "Cmd.Line: /EYEDIR-X(=abc) must have a numerical value.\n"},
      {"/EYEDIR-Z", "", 0, 0, 0, none, 1, "Cmd.Line: /EYEDIR-Z must have a numerical value.\n"},
      {"/FORCED-EXIT=no", "FORCED-EXIT", 1, 1, 0, "ON", 0, ""},
      {"/NOFORCED-EXIT", "FORCED-EXIT", 1, 0, 0, "OFF", 0, ""},
      {"/ARGFILE='my args.txt'", "ARGFILE", 3, 0, 0, "my args.txt", 0, ""},
      {"/ARGFILE=\"my args.txt\"", "ARGFILE", 3, 0, 0, "my args.txt", 0, ""},
      {"/KEY=''", "KEY", 4, 0, 0, "", 0, ""},
      {"/NOARGFILE=x", "ARGFILE", 3, 0, 0, none, 0, ""},
      {"/P-F=ASCII", "", 0, 0, 0, none, 1, "Cmd.Line: Ambiguous match: /P-F has been ignored.\n"},
      {"/PR-F=f", "PRINT-FORMFEED", 2, 1, 0, "FORTRAN", 0, ""},
      {"-L", "INTERFACE", 2, 0, 0, "LINE", 0, ""},
      {"-line", "INTERFACE", 2, 0, 0, "LINE", 0, ""},
      {"-lx", "", 0, 0, 0, none, 1, "Cmd.Line: -l must stand by itself.\n"},
      {"-LINES", "", 0, 0, 0, none, 1, "Cmd.Line: -LINE must stand by itself.\n"},
      {"/ /ANIM", "ANIM", 4, 0, 0, none, 1, "Cmd.Line: Missing command line argument after / \n"},
      // a missing value at the end: one error, the rest is not parsed
      {"/ANIM=1 /B= /C", "ANIM", 4, 0, 0, "1", 1, ""},
      {"/B= /C", "", 0, 0, 0, none, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    EXPECT_EQ(ParseArgText(c.text + " "), c.errors);
    EXPECT_EQ(out.str(), c.printed);
    // A case without a name must store nothing, so each entry found is reported by name.
    if (c.name.empty()) {
      for (const ArgEntry& a : parsed_argument_list.args) ADD_FAILURE() << "stored " << a.name;
      continue;
    }
    const ArgEntry* a = entry(c.name);
    // Ends the whole test when the entry is absent, since the checks below read through the
    // pointer.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, c.kind);
    EXPECT_EQ(a->int_value, c.ival);
    EXPECT_DOUBLE_EQ(a->real_value, c.rval);
    EXPECT_EQ(a->text, c.stored);
    // In "/ANIM=1 /B= /C" the missing value of B stops the parse, so ANIM is stored but C must not
    // be.
    if (c.name == "ANIM") {
      EXPECT_EQ(entry("C"), nullptr);
    }
  }
}

TEST_F(CommandLine, BareWordsRepeatsAndBlankTexts) {
  // Bare words become ARG1 to ARG3 in order, whatever stands between them; the fourth, d, is
  // dropped without counting as an error. The second /X replaces the first.
  EXPECT_EQ(ParseArgText(" a /X=1 b c d /X=2 "), 0);
  int32_t st = 0;
  EXPECT_EQ(get("ARG1", st), "a");
  EXPECT_EQ(get("ARG2", st), "b");
  EXPECT_EQ(get("ARG3", st), "c");
  EXPECT_EQ(HasArg("ARG4"), 0);
  EXPECT_EQ(get("X", st), "2");
  EXPECT_EQ(ParseArgText(" e "), 0);  // the counter is never reset
  EXPECT_EQ(HasArg("ARG4"), 0);
  // A missing or blank text gives -1, which sets it apart from 0, a text parsed without errors.
  EXPECT_EQ(ParseArgText(std::nullopt), -1);
  EXPECT_EQ(ParseArgText(" \t "), -1);
  EXPECT_EQ(ParseArgText(""), -1);
}

TEST_F(CommandLine, SummaryAndArgInfoLevels) {
  // The first word of the list is the program name. The summary counts the errors and says "error"
  // for one and "errors" for more.
  ParseCmdLine("TAVIK_SOLVE", {"TAVIK_SOLVE", "/I=1"});
  EXPECT_EQ(out.str(),
            "Cmd.Line: Ambiguous match: /I has been ignored.\n"
            "Cmd.Line: 1 error in parsing of command line arguments.\n");

  SetUp();
  ParseCmdLine("TAVIK_SOLVE", {"TAVIK_SOLVE", "/I=1 /HEADER"});
  EXPECT_NE(out.str().find("Cmd.Line: 2 errors in parsing of command line arguments.\n"),
            std::string::npos);

  SetUp();  // NONE silences everything, the summary included
  ParseCmdLine("TAVIK_SOLVE", {"TAVIK_SOLVE", "/ARGINFO=NONE /I=1 /HEADER"});
  EXPECT_EQ(out.str(), "");

  SetUp();  // ALL echoes what is stored after it
  // ANIM comes before ARGINFO and so is not echoed. /INP is echoed under its full name, and a name
  // without a value shows as not specified.
  ParseCmdLine("TAVIK_SOLVE", {"TAVIK_SOLVE", "/ANIM /ARGINFO=ALL /SPEED=3 /INP"});
  EXPECT_EQ(out.str(), "     /SPEED = 3\n     /INPUT-FILE = (Not specified)\n");
}

TEST_F(CommandLine, ListHoldsAHundredNames) {
  // Fills the list to its limit; StoreArg returns a negative number when it cannot store.
  for (int i = 0; i < max_arguments; ++i) {
    ASSERT_GE(StoreArg("K" + std::to_string(i), 4, 0, 0, "v"), 0);
  }
  // In a full list a new name is refused and counts as one error, but K7 exists already and takes
  // its new value.
  EXPECT_EQ(ParseArgText("/NEW=1 /K7=w"), 1);
  EXPECT_EQ(out.str(), "Cmd.Line: Too many command line arguments. Max 100 allowed.\n");
  int32_t st = 0;
  EXPECT_EQ(get("K7", st), "w");
  EXPECT_EQ(HasArg("NEW"), 0);
}

TEST(ArgNames, MatchArgNameAndFindArgIndex) {
  struct Case {
    const char* candidate;
    const char* typed;
    int32_t result;
  };
  // The result is -1 for an exact match in any case, the candidate's length for an abbreviation
  // and 0 for no match: HEA gives 6, P-F gives 14. EXIT has to be typed in full, and a hyphen
  // cannot skip a part that holds a blank, so A-C does not fit "A B-C".
  const Case cases[] = {
      {"HEADER", "header", -1},
      {"HEADER", "HEA", 6},
      {"HEADER", "HEADERS", 0},
      {"PRINT-FORMFEED", "P-F", 14},
      {"PRINT-FORMFEED", "PRINT-", 14},
      {"PROGRAM", "PR-F", 0},
      {"EXIT", "EX", 0},
      {"EXIT", "exit", -1},
      {"A B-C", "A-C", 0},
      {"HEADER", "", 0},
      {"-X", "-", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.candidate) + " / " + c.typed);
    EXPECT_EQ(MatchArgName(std::string(c.candidate), std::string(c.typed)), c.result);
  }
  EXPECT_EQ(MatchArgName(std::nullopt, "A"), 0);

  // The index counts from 0; -1 means that several names fit equally well and -2 that none does.
  // XY and xy are both exact because case is ignored.
  const std::vector<std::string> names = {"ABC", "ABD", "AB", "XY", "xy"};
  EXPECT_EQ(FindArgIndex(names, "AB"), 2);  // exact beats abbreviations
  EXPECT_EQ(FindArgIndex(names, "ABC"), 0);
  EXPECT_EQ(FindArgIndex(names, "A"), -1);   // abbreviates three
  EXPECT_EQ(FindArgIndex(names, "XY"), -1);  // two exact matches
  EXPECT_EQ(FindArgIndex(names, "Q"), -2);
  EXPECT_EQ(FindArgIndex(std::vector<std::string>{}, "A"), -2);
}

TEST(ArgNumbers, StrToRealAndStrToInt) {
  struct Case {
    const char* text;
    int32_t real_ok;
    double real;  // the value left in the result (start value 99)
    int32_t int_ok;
  };
  // A refused text may still change the result: "3 apples" leaves 3, while "abc" leaves the 99.
  // Trailing blanks are accepted and a leading one is not. The integer limits are exclusive, so
  // 2147483646 passes and 2147483647 is refused although it would fit.
  const Case cases[] = {
      {"1.0E1", 1, 10.0, 1},
      {"1D-3", 1, 0.001, 0},
      {"2.5d0", 1, 2.5, 0},
      {"+5", 1, 5.0, 1},
      {"-.5", 1, -0.5, 0},
      {"7.", 1, 7.0, 1},
      {"12  ", 1, 12.0, 1},
      {"3 apples", 0, 3.0, 0},
      {"abc", 0, 99, 0},
      {" 1", 0, 99, 0},
      {"", 0, 99, 0},
      {".", 0, 99, 0},
      {"+-1", 0, 99, 0},
      {"-inf", 0, -std::numeric_limits<double>::infinity(), 0},
      // strtod's conversion: overflow reads as an infinity (refused), underflow
      // as 0, hexadecimal values with their binary exponent; D is a hex digit.
      {"1e400", 0, std::numeric_limits<double>::infinity(), 0},
      {"1e-400", 1, 0.0, 1},
      {"0x1.8p1", 1, 3.0, 1},
      {"0x1D", 1, 29.0, 1},
      {"2147483646", 1, 2147483646.0, 1},
      {"2147483647", 1, 2147483647.0, 0},
      {"-2147483647", 1, -2147483647.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 99;
    EXPECT_EQ(StrToReal(std::string(c.text), v), c.real_ok);
    // Skipped only when the text was refused and the start value is both expected and still there.
    if (c.real_ok || c.real != 99 || v != 99) {
      EXPECT_DOUBLE_EQ(v, c.real);
    }
    int32_t i = 0;
    EXPECT_EQ(StrToInt(std::string(c.text), i), c.int_ok);
    // Compared only on success, because casting an infinite expected value to an integer is
    // undefined.
    if (c.int_ok) {
      EXPECT_EQ(i, static_cast<int32_t>(c.real));
    }
  }
  double v = 0;
  EXPECT_EQ(StrToReal(std::nullopt, v), 0);
}

TEST_F(CommandLine, GetKnownArgStatuses) {
  parse_solver(" /RUNS=abcdef /INTERFACE=PICK");
  int32_t st = 9;
  // The value has six characters, so a room of 4 cuts it and gives a negative status, while a room
  // of 6 just holds it.
  EXPECT_EQ(get("RUNS", st, 4), "abcd");
  EXPECT_EQ(st, -4);
  EXPECT_EQ(get("RUNS    ", st, 6), "abcdef");  // a padded name is found like the bare one
  EXPECT_EQ(st, 0);
  // stored names are searched: IN abbreviates only INTERFACE among them
  EXPECT_EQ(get("IN", st), "PICK");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(get("E", st), "TAVIK_SOLVE");  // of EXECUTABLE and EYEDIR-X only one is stored
  EXPECT_EQ(st, 0);
  EXPECT_EQ(get("MISSING", st), "");
  EXPECT_EQ(st, 1);
  EXPECT_EQ(get("", st), "");
  EXPECT_EQ(st, 1);
}

TEST_F(CommandLine, RealAndIntegerLookups) {
  // The quotes keep the blank of '3 apples' inside the value. The text abc would be refused for
  // EYEDIR-X during parsing, but B3 keeps it and the lookup reports it.
  parse_solver(
      " /BASELINE=2.5 /B2=2.5D0 /B3=abc /B4='3 apples' /EYEDIR-X=0.1 /READ-SUPERELEMENT=7 "
      "/MIRROR=3 /NFREQS=2.5 /CYCLES /T1=1e60 /T2=1e-400 /T3=0x1.8p1 /T4=-1e39 /T5=0x10");
  struct Case {
    const char* name;
    int32_t real_status;
    float real;
    int32_t int_status;
    int32_t integer;
  };
  // The integer lookup tells an absent name (-99) from one without a value (1); the real lookup
  // gives 1 for both. An ambiguous name gives 2 in both. B4 is refused with -1 but still leaves
  // the 3 that was read.
  const Case cases[] = {
      {"BASELINE", 0, 2.5f, -1, 0},
      {"BASELINE            ", 0, 2.5f, -1, 0},
      {"B2", 0, 2.5f, -1, 0},
      {"B3", -1, 0.0f, -1, 0},
      {"B4", -1, 3.0f, -1, 0},
      {"EYEDIR-X", 0, 0.1f, -1, 0},  // the text 0.1 is not a whole number
      {"READ-SUPERELEMENT", 0, 7.0f, 0, 7},
      {"MIRROR", 0, 3.0f, 0, 3},
      {"NFREQS", 0, 2.5f, -1, 0},
      {"CYCLES", 1, 0.0f, 1, 0},
      {"ABSENT", 1, 0.0f, -99, 0},
      {"B", 2, 0.0f, 2, 0},  // BASELINE, B2, B3, B4
      // Beyond single precision: refused, not turned into an infinity.
      {"T1", -3, 0.0f, -1, 0},
      {"T4", -3, 0.0f, -1, 0},
      // Converted as strtod converts: underflow to 0, hexadecimal values read.
      {"T2", 0, 0.0f, 0, 0},
      {"T3", 0, 3.0f, 0, 3},
      {"T5", 0, 16.0f, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither -5 nor 42 is expected anywhere, so the zeros in the failing rows show that the
    // lookup itself clears the result.
    float r = -5;
    int32_t st = 42;
    GetKnownArgReal(c.name, r, st);
    EXPECT_EQ(st, c.real_status);
    EXPECT_EQ(r, c.real);
    int32_t i = -5;
    GetKnownArgInt(c.name, i, st);
    EXPECT_EQ(st, c.int_status);
    EXPECT_EQ(i, c.integer);
  }
}

class ArgFile : public CommandLine {
 protected:
  // Writes the argument file and returns its path. The stream is a temporary, closed at the end of
  // its statement, so the text is in the file before a parser opens it. The name holds a blank, so
  // command lines must quote it.
  std::string write(const std::string& text) {
    const fs::path p = dir / "my args.txt";
    std::ofstream(p) << text;
    return p.string();
  }
  tavik::testing::TempWorkdir wd_{"argfile"};
  // Must follow wd_, because members are initialised in the order they are declared.
  const fs::path dir = wd_.dir();
};

TEST_F(ArgFile, SectionsCompleteTheCommandLine) {
  // Lines before the first section and those of TAVIK_SETUP are not used. Section names may be
  // indented and in any case, and a line may start with or without a slash.
  const std::string file = write(
      "INPUT-FILE=before_any_section\n"
      "[TAVIK_SETUP]\n"
      "INPUT-FILE=setup_only\n"
      "  [TAVIK_SOLVE]\n"
      "\n"
      "   INPUT-FILE=from_file\n"
      "/SPEED=1 /MODE=m1\n"
      "SPEED=2\n"
      "[quarn]\n"
      "/PREFIX=all\n"
      "/NAME=from_file\n");
  parse_solver(" /ARGFILE=\"" + file + "\" /MODE=cmd");
  int32_t st = 0;
  EXPECT_EQ(get("INPUT", st), "from_file");
  EXPECT_EQ(get("SPEED", st), "1");     // first occurrence in the file wins
  EXPECT_EQ(get("MODE", st), "cmd");    // the command line stays
  EXPECT_EQ(get("PREFIX", st), "all");  // [QUARN] is read by every program
  // The entry stored NAME before the file was read, so the file's value does not replace it.
  EXPECT_EQ(get("NAME", st), "TAVIK_SOLVE");
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(parsed_argument_list.replace_mode);
  // replace mode is on again after the file
  EXPECT_EQ(ParseArgText("/SPEED=3"), 0);
  EXPECT_EQ(get("SPEED", st), "3");
}

TEST_F(ArgFile, MissingFileOtherSectionsAndBadLines) {
  // no such file: -1, reported at level ALL only
  // a path holds slashes, so it is given in quotes
  parse_solver(" /ARGFILE='" + (dir / "none.arg").string() + "'");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(ReadArgFile("TAVIK_SOLVE"), -1);
  // Level 2 is the ALL level, at which the missing file is also reported in print.
  parsed_argument_list.ArgInfoLevel = 2;
  out.str("");
  EXPECT_EQ(ReadArgFile("TAVIK_SOLVE"), -1);
  EXPECT_EQ(out.str(), "Arg. file :  " + (dir / "none.arg").string() + " not found\n");

  // no section for this program: nothing read
  SetUp();
  const std::string other = write("[TAVIK_STRU]\nSPEED=1\n");
  parse_solver(" /ARGFILE='" + other + "'");
  EXPECT_EQ(HasArg("SPEED"), 0);
  // The file exists but has no section for this program, which counts as 0 errors and not as the
  // -1 of a missing file.
  EXPECT_EQ(ReadArgFile("TAVIK_SOLVE"), 0);

  // no ARGFILE, or one without a value
  SetUp();
  EXPECT_EQ(ReadArgFile("TAVIK_SOLVE"), -1);
  parse_solver(" /NOARGFILE");
  EXPECT_EQ(ReadArgFile("TAVIK_SOLVE"), -1);

  // lines with errors; an over-long line goes on as the next line
  SetUp();
  // The 244 blanks and the 11 characters of "/LONG=abcde" make 255, where the line is cut. The
  // rest, fghijk, is read as a line of its own and becomes a name without a value.
  const std::string bad =
      write("[TAVIK_SOLVE]\nI=1 /HEADER\nok=1\n" + std::string(244, ' ') + "/LONG=abcdefghijk\n");
  parsed_argument_list.ArgInfoLevel = 2;
  // Stored directly, so the file is read once, by the call below. The stream is emptied afterwards
  // because level 2 echoes stored arguments.
  StoreArg("ARGFILE", 3, 0, 0, bad);
  out.str("");
  // The two errors are /I and /HEADER; the "Cannot interpret" line repeats their source line and
  // is not counted. The lower-case program name still finds its section.
  EXPECT_EQ(ReadArgFile("tavik_solve"), 2);
  EXPECT_EQ(out.str(), "Reading arg. file:  " + bad +
                           " \n"
                           "Cmd.Line: Ambiguous match: /I has been ignored.\n"
                           "Cmd.Line: /HEADER must have a value.\n"
                           "Cmd.Line: Cannot interpret: I=1 /HEADER\n"
                           "     /ok = 1\n"
                           "     /LONG = abcde\n"
                           "     /fghijk = (Not specified)\n");
}

}  // namespace
}  // namespace tavik::support

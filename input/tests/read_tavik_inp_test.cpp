/*
 * Feeds small namelist texts to read_tavik_inp and checks the four things it produces: a stop
 * status, messages on the listing and the log, members derived from others, and an echo file that
 * can be read as input again. RunInputHarness::read writes the text, runs the reader and returns
 * the stop status, or no value when the reader returned normally; listing() and log() are looked
 * at afterwards. Most tests walk a table with a new harness and a new TavikInp for each case, so
 * that no case sees the values of another. The missing-file and echo tests open the units
 * themselves because they need control over the files between the steps.
 */
#include "input/read_tavik_inp.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/tests/input_test_support.hpp"
#include "runtime/text.hpp"

namespace tavik::input {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::RunInputHarness;

// Stands for an open side of a load box. A box holds a lower and an upper bound for x, y and z in
// turn.
constexpr float M = largest_real;
std::string trimmed(const std::string& s) {
  return std::string(rt::trim_right(s));
}
std::string group(const std::string& body) {
  return "&TAVIK_INP\n" + body + "\n/\n";
}

// ---- checks ----------------------------------------------------------------

struct CheckCase {
  const char* body;
  const char* message;  // expected on the listing; empty for none
  // Independent of the message: USE_DLL = T without locations expects an INFO text and still runs
  // on.
  bool stops;
};

TEST(ReadTavikInpChecks, CountsAndOptions) {
  // Limits are tested at the last accepted value and the first refused one where both are listed,
  // such as NOMEGA 1000 and 1001. IRUD and IJET share one limit, so 60 + 40 passes and 60 + 41
  // stops. With 1 + 2147483647 the sum leaves the 32-bit range, and it must still be reported
  // rather than wrap to a negative number below the limit. SEA_DEPTH refuses 0 but accepts -5.
  const CheckCase cases[] = {
      {"NOMEGA = 1000", "", false},
      {"NOMEGA = 1001",
       "ERROR: The total number of wave components is beyond the limit of         1000", true},
      {"NREL = 100, NWEL = 100, NAUXI = 100, NPRESS = 1000", "", false},
      {"NREL = 101", "relative motion points is beyond the limit of", true},
      {"NPRESS = 1001", "selected pressure panels is beyond the limit of", true},
      {"NWEL = 101", "wave elevation points is beyond the limit of", true},
      {"NAUXI = 101", "auxiliary forces is beyond the limit of", true},
      {"NORDER = 23", "", false},
      {"NORDER = 24", "ERROR: The order of stream function is beyond the limit of 23.", true},
      {"ITRANSFORM = 0", "", false},
      {"ITRANSFORM = 1", "       itransform =            1", true},
      {"SEA_DEPTH = -5", "", false},
      {"SEA_DEPTH = 0", "Finite Water depth has to be larger than zero.", true},
      {"IRESTYP = 4", "", false},
      {"IRESTYP = 2", "ERROR: Invalid input value for IRESTYP,", true},
      {"NPOSDLL = 11", "locations for user defined dll is beyond the limit of", true},
      {"USE_DLL = T", "INFO: The input number of external dll location is 0.", false},
      {"MORISONLOADONLY = T, IWAVE_MODEL = 10", "this wave model is not supported.", true},
      {"MORISONLOADONLY = T, IWAVE_MODEL = -10", "", false},
      {"MORISONNODELTONLY = T", "Please set MorisonNodeLTOnly as FALSE.", true},
      {"MORISONNODELTONLY = T, IF2T = 1, MORISONLOADONLY = T",
       "It is not allowed to set MorisonLoadOnly and MorisonNodeLTOnly both as true.", true},
      {"NOFFUDF = 5, IWAVE_MODEL = 10", "       Set iwave_model=3 ", true},
      {"INFWADD = 1, IWAVE_MODEL = -10", "ERROR: Offbody point calculation and", true},
      {"NOFFUDF = 5, IWAVE_MODEL = 3", "", false},
      // Capacities of the fixed arrays.
      {"NLOAD1 = 99, NLOAD2 = 99, NLOAD3 = 99, NLOAD = 99", "", false},
      {"NLOAD = 100", "(NLOAD) is beyond the limit of           99", true},
      {"NLOAD2 = 100", "(NLOAD2) is beyond the limit of           99", true},
      {"NACCEL = 101", "(NACCEL) is beyond the limit of          100", true},
      {"NOFFUDF = 10001", "(NOFFUDF) is beyond the limit of        10000", true},
      {"NPANFLUX = 201", "(NPANFLUX) is beyond the limit of          200", true},
      {"IRUD = 60, IJET = 40", "", false},
      {"IRUD = 60, IJET = 41", "(IRUD + IJET) is beyond the limit of          100", true},
      {"IRUD = 1, IJET = 2147483647", "(IRUD + IJET) is beyond the limit of", true},
      {"NPROP = 7", "(NPROP) is beyond the limit of            6", true},
      {"NPRESS_GRN = 1001", "(NPRESS_GRN) is beyond the limit of         1000", true},
      {"M2D_NSECT = 201", "(M2D_NSECT) is beyond the limit of          200", true},
      {"PAE_NELEM = 5001", "(PAE_NELEM) is beyond the limit of         5000", true},
      {"ANC_NELEM = 101", "(ANC_NELEM) is beyond the limit of          100", true},
      {"TLP_NELEM = 101", "(TLP_NELEM) is beyond the limit of          100", true},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.body);
    RunInputHarness h;
    TavikInp inp;
    const auto status = h.read(group(c.body), inp);
    if (c.stops) {
      EXPECT_EQ(status, support::error_stop_status);
    } else {
      EXPECT_FALSE(status.has_value());
    }
    const std::string listing = h.listing();
    // An empty message does not demand an empty listing, only one without an error.
    if (*c.message) {
      EXPECT_THAT(listing, HasSubstr(c.message));
    } else {
      EXPECT_THAT(listing, Not(HasSubstr("ERROR")));
    }
  }
}

// The reader changes the caller's member as well as printing the INFO line, so later code can rely
// on USE_DLL meaning at least one location.
TEST(ReadTavikInpChecks, UseDllWithoutLocationsIsSwitchedOff) {
  RunInputHarness h;
  TavikInp inp;
  ASSERT_FALSE(h.read(group("USE_DLL = T, NPOSDLL = 0"), inp).has_value());
  EXPECT_FALSE(inp.USE_DLL);
}

// NOMEGA is stored before the misspelt TSTEPP ends the read, so the count checks have to run on
// what was read so far, ahead of the bad-line report. With the order turned round, the user would
// see the spelling fault and not the count.
TEST(ReadTavikInpChecks, ACountTheReadReachedIsReportedBeforeALaterBadLine) {
  RunInputHarness h;
  TavikInp inp;
  EXPECT_EQ(h.read("&TAVIK_INP\nNOMEGA = 1001\nTSTEPP = 1.\n/\n", inp), support::error_stop_status);
  EXPECT_THAT(h.listing(), HasSubstr("wave components is beyond the limit of"));
  EXPECT_THAT(h.listing(), Not(HasSubstr("during reading line")));
}

// ---- bad-line location -----------------------------------------------------

struct BadLineCase {
  const char* name;
  std::string text;
  // Counted from 1 over the whole text, including lines in front of the group.
  int line;
  std::string line_text;
};

TEST(ReadTavikInpBadLine, ReportsTheLineAndItsText) {
  const BadLineCase cases[] = {
      {"misspelt member on line 7",
       "&TAVIK_INP\nALENGTH = 100.\nGRAV = 9.81\n\nTSTEP = 0.1\nTMAX = 10.\nTSTEPP = 1.\n"
       "NOMEGA = 0\n/\n",
       7, "TSTEPP = 1."},
      {"lines before the group count", "run of the week\n\n&TAVIK_INP\nTSTEP = 'x'\n/\n", 4,
       "TSTEP = 'x'"},
      {"too many values", "&TAVIK_INP\nICOMP = 1, 0, 0, 1\n/\n", 2, "ICOMP = 1, 0, 0, 1"},
      {"index out of range", "&TAVIK_INP\nTSTEP = 1.\nBETA(1001) = 0.\n/\n", 3, "BETA(1001) = 0."},
      {"missing closing slash on 3 lines", "&TAVIK_INP\nTSTEP = 1.\nTMAX = 2.\n", 4, "TMAX = 2."},
      {"no group line", "TSTEP = 1.\n/\n", 1, "TSTEP = 1."},
      // Lines before the group move the fault, never onto line 1: a group
      // left open fails past its last line as above, an open quote at its line.
      {"comment before a group left open", "! run of the week\n&TAVIK_INP\nTSTEP = 1.\nTMAX = 2.\n",
       5, "TMAX = 2."},
      {"blank line before a group left open", "\n&TAVIK_INP\nTSTEP = 1.\n", 4, "TSTEP = 1."},
      {"comment before an open quote", "! run\n\n&TAVIK_INP\nFILE_SSG = 'a.ssg\nTSTEP = 1.\n/\n", 4,
       "FILE_SSG = 'a.ssg"},
      {"non-finite value", "! run\n&TAVIK_INP\nTSTEP = 1.\nTMAX = NaN\n/\n", 4, "TMAX = NaN"},
      {"value beyond REAL", "&TAVIK_INP\nTSTEP = 1e39\n/\n", 2, "TSTEP = 1e39"},
      {"empty file", "", 1, ""},
      // The cut at 260 characters hides the fault: every part reads, and the
      // line the full read stopped at is reported.
      {"fault beyond the 260-character cut",
       "&TAVIK_INP\nTSTEP = 1." + std::string(255, ' ') + "TSTEPP = 2.\n/\n", 2, "TSTEP = 1."},
  };
  for (const BadLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunInputHarness h;
    TavikInp inp;
    EXPECT_EQ(h.read(c.text, inp), support::error_stop_status);
    const std::string expected =
        " [get_namelist]\n ERROR: An error condition occurred during "
        "reading line " +
        std::string(12 - std::to_string(c.line).size(), ' ') + std::to_string(c.line) + "\n " +
        c.line_text + "\n";
    EXPECT_THAT(h.listing(), HasSubstr(expected));
    // The same block must reach both outputs, as a user may look at only one of them.
    EXPECT_THAT(h.log(), HasSubstr(expected));
  }
}

TEST(ReadTavikInpBadLine, GarbageAndOverlongLinesEndWithTheErrorStatus) {
  std::string garbage = "&TAVIK_INP\n";
  // 37 is odd and so shares no factor with 256, which makes any 256 steps in a row visit every
  // byte value once. The 600 bytes therefore include line breaks, quotes and nulls, and they are
  // the same on every run.
  for (int i = 0; i < 600; ++i) garbage.push_back(static_cast<char>((i * 37 + 11) % 256));
  // Holds a null byte in the middle, so the string below is built with an explicit length. Built
  // from the pointer alone it would end at the null.
  static const char binary_name[] = "&TAVIK_INP\n\xff\xfe\0\x01 = 3\n/\n";
  // The last two are well-formed text of extreme size: a 5000-digit integer and a 100000-character
  // name.
  const std::string inputs[] = {
      garbage,
      std::string(binary_name, sizeof(binary_name) - 1),
      "&TAVIK_INP\nNOMEGA = " + std::string(5000, '1') + "\n/\n",
      "&TAVIK_INP\n" + std::string(100000, 'A') + "\n/\n",
  };
  for (const std::string& text : inputs) {
    RunInputHarness h;
    TavikInp inp;
    // Only the status and the word ERROR are required here, since the line that gets blamed is of
    // no interest for such input.
    EXPECT_EQ(h.read(text, inp), support::error_stop_status);
    EXPECT_THAT(h.listing(), HasSubstr("ERROR"));
  }
}

// The unit is opened while the file exists, because status Old needs it, and the file is removed
// before the read. The reader must then notice by name that it is gone, even though the unit is
// still connected.
TEST(ReadTavikInp, MissingInputFileIsReportedOnTheLog) {
  RunInputHarness h;
  TavikInp inp;
  const std::string file = h.write_file("gone.inp", "&TAVIK_INP /\n");
  rt::OpenSpec in;
  in.file = file;
  in.status = rt::FileStatus::Old;
  ASSERT_TRUE(rt::open_unit(RunInputHarness::input_unit, in).ok());
  std::filesystem::remove(file);
  rt::OpenSpec log;
  log.file = h.path("run.log_nml");
  log.status = rt::FileStatus::Replace;
  ASSERT_TRUE(rt::open_unit(RunInputHarness::log_unit, log).ok());
  // Calls the reader directly, since h.read would leave no room to delete the file between the
  // open and the read.
  EXPECT_EQ(RunInputHarness::stop_status([&] {
              read_tavik_inp(RunInputHarness::input_unit, RunInputHarness::log_unit, inp);
            }),
            support::error_stop_status);
  // The log names the file before it reports the fault, so the heading line must be written ahead
  // of the existence check.
  EXPECT_THAT(h.log(), HasSubstr(" Reading namelist data from: " + file + "\n"));
  EXPECT_THAT(h.log(), HasSubstr(" [get_namelist]\n ERROR: The input file " + file +
                                 " does not exist!!!\n"));
}

// ---- derived members -------------------------------------------------------

TEST(ReadTavikInpDerived, CommonCutsShearHeightsAndDefaultBoxes) {
  // NLOAD and XLOAD are common cuts, three coordinates each, and fill group 1, which has none of
  // its own. Groups 2 and 3 give their own counts and are left alone.
  RunInputHarness h;
  TavikInp inp;
  ASSERT_FALSE(h.read(group("NLOAD = 2, XLOAD = 10, 0, 1, 20, 0, 2\n"
                            "NLOAD2 = 1, XLOAD2 = 0, 3, 0\n"
                            "NLOAD3 = 2, BOXLOAD3(1, 2) = 7."),
                      inp)
                   .has_value());
  EXPECT_EQ(inp.NLOAD1, 2);
  EXPECT_EQ(inp.XLOAD1(1, 2), 20.0f);
  // Without a given shear height the z coordinate of the cut is used: 1 for the first cut and 2
  // for the second.
  EXPECT_EQ(inp.ZSHEAR1(1), 1.0f);
  EXPECT_EQ(inp.ZSHEAR1(2), 2.0f);
  // A default box in group 1 reaches from the cut to infinity along x and is open in y and z, so
  // the cut at x = 10 gives 10 to M. The table is indexed box first and from 0, the member bound
  // first and from 1.
  const float box1[2][6] = {{10, M, -M, M, -M, M}, {20, M, -M, M, -M, M}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(inp.BOXLOAD1(j, i), box1[i - 1][j - 1]) << i << j;
  // Group 2 keeps its own cut and gets the default along y.
  EXPECT_EQ(inp.NLOAD2, 1);
  // Group 2 opens its box along y, so the cut at y = 3 sets the third bound.
  const float box2[6] = {-M, M, 3, M, -M, M};
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(inp.BOXLOAD2(j, 1), box2[j - 1]) << j;
  // One given entry keeps all boxes of group 3 as read.
  EXPECT_EQ(inp.BOXLOAD3(1, 2), 7.0f);
  // M is what an untouched entry holds. A default box would have -M here and the z of the cut in
  // the fifth place, so these two values show that no default was filled in.
  EXPECT_EQ(inp.BOXLOAD3(1, 1), M);
  EXPECT_EQ(inp.BOXLOAD3(5, 1), M);
}

// ICOMP = 0, 1, 1 sends the common cut to groups 2 and 3 only, so group 1 keeps its own cut at 9.
TEST(ReadTavikInpDerived, IcompSelectsGroupsAndShearCentresStayWhenGiven) {
  RunInputHarness h;
  TavikInp inp;
  ASSERT_FALSE(h.read(group("NLOAD = 1, XLOAD = 1, 2, 3, ICOMP = 0, 1, 1\n"
                            "NLOAD1 = 1, XLOAD1 = 9, 9, 9\n"
                            "SHEARCENTER = T, ZSHEAR2 = 5., ZSHEAR1 = 6."),
                      inp)
                   .has_value());
  EXPECT_EQ(inp.XLOAD1(1, 1), 9.0f);
  EXPECT_EQ(inp.NLOAD2, 1);
  EXPECT_EQ(inp.NLOAD3, 1);
  EXPECT_EQ(inp.XLOAD3(3, 1), 3.0f);
  // Given heights win over derived ones, which would be 9 for group 1 and 3 for group 2.
  EXPECT_EQ(inp.ZSHEAR1(1), 6.0f);
  EXPECT_EQ(inp.ZSHEAR2(1), 5.0f);
  // Group 3 opens its box along z, from the cut at z = 3 upwards, with x and y unbounded.
  EXPECT_EQ(inp.BOXLOAD3(5, 1), 3.0f);
  EXPECT_EQ(inp.BOXLOAD3(1, 1), -M);
}

TEST(ReadTavikInpDerived, MarkersAndSwitches) {
  struct Case {
    const char* body;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*check)(const TavikInp&);
  };
  const Case cases[] = {
      {"SPEEDX = 5.",
       [](const TavikInp& i) {
         // A speed that is not given follows SPEEDX. The next case shows that a given value is
         // kept, even a given 0, so 0 cannot be the sign for "not given".
         EXPECT_EQ(i.REFSPEEDX, 5.0f);
         EXPECT_EQ(i.UVRSLAM, 5.0f);
         EXPECT_EQ(trimmed(i.FILEFRC), "0");
       }},
      {"SPEEDX = 5., REFSPEEDX = 2., UVRSLAM = 0.",
       [](const TavikInp& i) {
         EXPECT_EQ(i.REFSPEEDX, 2.0f);
         EXPECT_EQ(i.UVRSLAM, 0.0f);
       }},
      {"XMTN = 1., YMTN = 2., ZMTN = 3.",
       [](const TavikInp& i) {
         // The rudder point takes over the motion point when it is not given itself.
         EXPECT_EQ(i.XMTN_RUD, 1.0f);
         EXPECT_EQ(i.YMTN_RUD, 2.0f);
         EXPECT_EQ(i.ZMTN_RUD, 3.0f);
       }},
      {"XMTN_RUD = 10000., YMTN_RUD = 4.", [](const TavikInp& i) { EXPECT_EQ(i.YMTN_RUD, 4.0f); }},
      {"DETFRC = 'ship'",
       [](const TavikInp& i) { EXPECT_EQ(trimmed(i.FILEFRC), "ship_total.frc"); }},
      {"DETFRC = 'ship', FILEFRC = 'f.frc', IFOUT(7) = 1",
       [](const TavikInp& i) {
         // With a force file named, a single 1 in IFOUT switches on all 40 entries. Without a file
         // name the next case expects the same entry to be cleared to 0.
         EXPECT_EQ(trimmed(i.FILEFRC), "f.frc");
         for (int k = 1; k <= 40; ++k) EXPECT_EQ(i.IFOUT(k), 1);
       }},
      {"IFOUT(7) = 1", [](const TavikInp& i) { EXPECT_EQ(i.IFOUT(7), 0); }},
      {"FILLD = 'loads', ILOUT(5) = 1",
       [](const TavikInp& i) {
         // ILOUT follows the same pattern with FILLD. A -1 is not spread but stays as given, and
         // the file name '0' counts as no file.
         for (int k = 1; k <= 40; ++k) EXPECT_EQ(i.ILOUT(k), 1);
       }},
      {"FILLD = 'loads', ILOUT(5) = -1", [](const TavikInp& i) { EXPECT_EQ(i.ILOUT(5), -1); }},
      {"FILLD = '0', ILOUT(5) = 1", [](const TavikInp& i) { EXPECT_EQ(i.ILOUT(5), 0); }},
      {"NOMEGA = 2, PERIOD = 8, 10, BETA = 180, 90, AMPLTD = 1.5, 1",
       [](const TavikInp& i) {
         // Heading and period match the first component, which here also has the largest
         // amplitude. The height is twice that amplitude, 2 * 1.5 = 3, unless HS is given.
         EXPECT_EQ(i.MAINHEADING, 180.0f);
         EXPECT_EQ(i.TZ, 8.0f);
         EXPECT_EQ(i.HS, 3.0f);
       }},
      {"NOMEGA = 2, PERIOD = 8, 10, BETA = 180, 90, AMPLTD = 1.5, 1, HS = 4",
       [](const TavikInp& i) { EXPECT_EQ(i.HS, 4.0f); }},
      {"NOMEGA = 0, AMPLTD = 1.5",
       [](const TavikInp& i) {
         // With no components the amplitude is ignored, so heading, period and height stay at
         // their presets.
         EXPECT_EQ(i.MAINHEADING, -1.0f);
         EXPECT_EQ(i.TZ, 0.0f);
         EXPECT_EQ(i.HS, 0.0f);
       }},
      {"IRUD = 2, IJET = 1", [](const TavikInp& i) { EXPECT_EQ(i.IRUD, 3); }},
      {"ILIN = 0, GEOPRESS = T, IBERNOULLI = 2, ILIN_SURF = 1",
       [](const TavikInp& i) {
         // ILIN = 0 clears these three settings, except that an IBERNOULLI of 3 is kept, as the
         // next case shows. With ILIN = 1 all three stay as given.
         EXPECT_FALSE(i.GEOPRESS);
         EXPECT_EQ(i.IBERNOULLI, 0);
         EXPECT_EQ(i.ILIN_SURF, 0);
       }},
      {"ILIN = 0, IBERNOULLI = 3", [](const TavikInp& i) { EXPECT_EQ(i.IBERNOULLI, 3); }},
      {"ILIN = 1, GEOPRESS = T, IBERNOULLI = 2, ILIN_SURF = 1",
       [](const TavikInp& i) {
         EXPECT_TRUE(i.GEOPRESS);
         EXPECT_EQ(i.IBERNOULLI, 2);
         EXPECT_EQ(i.ILIN_SURF, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    RunInputHarness h;
    TavikInp inp;
    // A stopped read leaves the members half set, so the checks are not run after one; the listing
    // is printed to show why it stopped.
    ASSERT_FALSE(h.read(group(c.body), inp).has_value()) << h.listing();
    c.check(inp);
  }
}

// Only ILIN_SURF is given, so ILIN stays at its preset. The conflict is worth a warning but does
// not stop the run.
TEST(ReadTavikInpDerived, LinearAnalysisWarnsAboutANonlinearSurface) {
  RunInputHarness h;
  TavikInp inp;
  ASSERT_FALSE(h.read(group("ILIN_SURF = 2"), inp).has_value());
  EXPECT_THAT(h.listing(),
              HasSubstr(" WARNING: A linear analysis requires linear free surface condition.\n"
                        "          Reset ilin_surf as 0.\n"));
}

// ---- echo ------------------------------------------------------------------

TEST(ReadTavikInpEcho, ReadBackAsInputGivesTheSameMembers) {
  RunInputHarness h;
  TavikInp first;
  // Covers forms that an echo could easily lose: a doubled quote, single array elements, a
  // subscript of 0, a three-dimensional element, a repeat count and members kept outside TavikInp.
  ASSERT_FALSE(h.read(group("ALENGTH = 120., SPEEDX = 7.5, TITLEVTF = 'it''s a test'\n"
                            "NOMEGA = 2, PERIOD = 8, 10, BETA = 180, 90, AMPLTD = 1.5, 1\n"
                            "FILE_SHAPE(2) = 'mode7.dat', ISPLINE(0) = 3, SPLINES = F\n"
                            "NLOAD1 = 1, XLOAD1 = 4, 5, 6, ADD_DAMP2(3, 2, 1) = 0.125\n"
                            "SEA_DEPTH = 250., IF2T = 1, UDF_LC = 6*2.5, F2T_PRES(2) = 0"),
                      first)
                   .has_value());
  // The echo takes the name of the log with a "2" added.
  const std::string echo = h.path("run.log_nml2");
  ASSERT_TRUE(std::filesystem::exists(echo));
  std::vector<std::string> first_lines;
  // Has to be taken before the second read, because the namelist also covers program-wide storage
  // that the second read overwrites.
  tavik_inp_namelist(first).write_lines(first_lines);

  // Read the echo as a run input of its own into fresh storage.
  RunInputHarness h2;
  TavikInp second;
  std::filesystem::copy_file(echo, h2.path("echo.inp"));
  rt::OpenSpec in;
  in.file = h2.path("echo.inp");
  in.status = rt::FileStatus::Old;
  ASSERT_TRUE(rt::open_unit(RunInputHarness::input_unit, in).ok());
  rt::OpenSpec log;
  log.file = h2.path("again.log_nml");
  log.status = rt::FileStatus::Replace;
  ASSERT_TRUE(rt::open_unit(RunInputHarness::log_unit, log).ok());
  ASSERT_FALSE(RunInputHarness::stop_status([&] {
                 read_tavik_inp(RunInputHarness::input_unit, RunInputHarness::log_unit, second);
               }).has_value());
  EXPECT_EQ(second.ALENGTH, 120.0f);
  // Never given in the first input, only derived from SPEEDX. The echo lists it as an ordinary
  // value, and reading it back must not derive it differently.
  EXPECT_EQ(second.REFSPEEDX, 7.5f);
  EXPECT_EQ(trimmed(second.TITLEVTF), "it's a test");
  EXPECT_EQ(trimmed(shared_input_arrays.FILE_SHAPE(2)), "mode7.dat");
  EXPECT_EQ(shared_input_arrays.ADD_DAMP2(3, 2, 1), 0.125f);
  EXPECT_EQ(solver_input_scalars.SEA_DEPTH, 250.0f);
  EXPECT_EQ(f2t_options.UDF_LC(6), 2.5f);
  // The x of the single cut, filled in as a default box by the first read and now read back as a
  // given one.
  EXPECT_EQ(second.BOXLOAD1(1, 1), 4.0f);
  std::vector<std::string> second_lines;
  tavik_inp_namelist(second).write_lines(second_lines);
  // Comparing all lines catches members that the single checks above do not look at.
  EXPECT_EQ(first_lines, second_lines);
}

TEST(ReadTavikInpEcho, TooLongLogNameWritesNoEcho) {
  RunInputHarness h;
  const std::string dir = h.path("");
  // Trimmed length 259: one above what the echo name allows.
  const std::string log = dir + std::string(259 - dir.size(), 'l');
  TavikInp inp;
  // A missing echo is not an error: the read still returns normally and only informs the user.
  ASSERT_FALSE(h.read(group("TSTEP = 1."), inp, log).has_value());
  EXPECT_THAT(h.listing(),
              HasSubstr(" INFO: Too long file name of .log_nml2         260\n"
                        "       The detailed info of namelist will not be printed \n"));
  EXPECT_FALSE(std::filesystem::exists(log + "2"));
}

// The other side of the same limit: 258 characters plus the "2" give 259, which still gets its
// echo and no message.
TEST(ReadTavikInpEcho, LogNameOf258CharactersGetsItsEcho) {
  RunInputHarness h;
  const std::string dir = h.path("");
  const std::string log = dir + std::string(258 - dir.size(), 'l');
  TavikInp inp;
  ASSERT_FALSE(h.read(group("TSTEP = 1."), inp, log).has_value());
  EXPECT_TRUE(std::filesystem::exists(log + "2"));
  EXPECT_THAT(h.listing(), Not(HasSubstr("INFO")));
}

}  // namespace
}  // namespace tavik::input

// Whole runs of tavik_stru on hand-made boxes: every matched side must name
// the panel that holds its centre (or, in the splash band, the point just
// below the waterline), worked out here from the geometry alone; and the
// runs that must end with an ERROR line and status 2.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stru/tests/stru_cases.hpp"
#include "testing/test_support.hpp"

namespace tavik::stru {
namespace {

using namespace cases;
using tavik::testing::any_line_has;
using tavik::testing::read_lines;
using tavik::testing::TempWorkdir;

int run_stru() {
  return tavik::testing::run({TAVIK_STRU_EXE});
}

// What the matching report says of each side: occurrence, element ->
// candidate number (0 for a dry side).
using Report = std::map<std::pair<int, int>, int>;

Report matching_report(const std::vector<std::string>& listing) {
  Report r;
  int occurrence = 0;
  for (const std::string& l : listing) {
    if (l.find("NUMBER OF ACTUAL OCCURENCES   :") != std::string::npos) {
      occurrence = std::stoi(l.substr(l.find(':') + 1));
      continue;
    }
    const bool matched = l.rfind("PANEL MATCHING   ", 0) == 0;
    const bool dry = l.rfind("NO EXT PRESSURE  ", 0) == 0;
    if (!matched && !dry) continue;
    std::istringstream in(l.substr(17));
    int intno = 0, extno = 0, cand = 0;
    in >> intno >> extno >> cand;
    r[{occurrence, extno}] = matched ? cand : 0;
  }
  return r;
}

// The panel (1 ... n) whose quadrilateral holds the point p (body axes) on
// its plane within a small distance, 0 when none.
int panel_holding(const std::vector<Quad>& panels, const V& p) {
  for (size_t k = 0; k < panels.size(); ++k) {
    const Quad& q = panels[k];
    const V n = q.normal(), c = q.centre();
    const double off = (p[0] - c[0]) * n[0] + (p[1] - c[1]) * n[1] + (p[2] - c[2]) * n[2];
    if (std::fabs(off) > 1e-3) continue;
    V lo = q.c[0], hi = q.c[0];
    for (const V& x : q.c)
      for (size_t i = 0; i < 3; ++i) lo[i] = std::min(lo[i], x[i]), hi[i] = std::max(hi[i], x[i]);
    bool inside = true;
    for (size_t i = 0; i < 3; ++i) inside = inside && p[i] >= lo[i] - 1e-3 && p[i] <= hi[i] + 1e-3;
    if (inside) return static_cast<int>(k + 1);
  }
  return 0;
}

std::vector<Quad> to_model(const Body& b, const std::vector<Quad>& body_quads) {
  std::vector<Quad> out = body_quads;
  for (Quad& q : out)
    for (V& p : q.c) p = b.to_model(p);
  return out;
}

std::string listing_text() {
  std::string s;
  for (const std::string& l : read_lines("stru.LIS")) s += l + "\n";
  return s;
}

// A box 6 m x 6 m x 6 m at 3 m draft: panels of 1 m on its wet part,
// shells of 3 m on its whole surface (without the deck). Each wet shell
// takes the panel at its centre; the shells above the waterline are dry.
TEST(StruProgram, OneSuperelementBoxMatchesThePanelAtEachSideCentre) {
  TempWorkdir wd("stru_box");
  ResultsFile f;
  f.body.o = {0, 0, 3};  // the waterline of the body's axes at model z = 3
  f.panels = box(0, 6, -3, 3, -3, 0, 1, 1);
  write_results("box", f);
  const std::vector<Quad> shells = box(0, 6, -3, 3, 0, 6, 3, 3);
  write_model(1, shells);
  write_run_data(" GRIPRE = 'box'\n NTNK = 0\n IPRINT = 4");
  EXPECT_EQ(run_stru(), 2);
  const std::vector<std::string> listing = read_lines("stru.LIS");
  EXPECT_TRUE(any_line_has(
      listing, "ERROR: Writing the load files (LOTRAN) is not provided by this build."));
  EXPECT_TRUE(any_line_has(listing, "LOAD TRANSFER HAS BEEN STARTED:"));
  const Report r = matching_report(listing);
  ASSERT_EQ(r.size(), shells.size()) << listing_text();
  int wet = 0;
  for (size_t e = 0; e < shells.size(); ++e) {
    const V c = shells[e].centre();
    const int expected = c[2] < 3 ? panel_holding(f.panels, {c[0], c[1], c[2] - 3}) : 0;
    SCOPED_TRACE(::testing::Message()
                 << "element " << e + 1 << " centre " << c[0] << " " << c[1] << " " << c[2]);
    if (c[2] < 3) {
      ASSERT_GT(expected, 0);
      ++wet;
    }
    EXPECT_EQ(r.at({1, int(e + 1)}), expected);
  }
  EXPECT_EQ(wet, 12);  // bottom 4, sides and ends 2 each below the waterline
  EXPECT_TRUE(any_line_has(listing, "*** A GRAND TOTAL OF      0 LEGAL ELEMENTS"));
}

// Half a box (y >= 0) placed as it stands and mirrored about y = 0, with
// pressures of both halves (two values per panel): the sides of the mirror
// image take the candidate NPANEL + p of their mirrored panel p.
TEST(StruProgram, MirroredOccurrenceTakesTheMirrorImagesPanels) {
  TempWorkdir wd("stru_mirror");
  ResultsFile f;
  f.body.o = {0, 0, 3};
  f.panels = box(0, 6, 0, 3, -3, 0, 1, 1, true);
  f.images = 2;
  write_results("half", f);
  const std::vector<Quad> shells = box(0, 6, 0, 3, 0, 3, 3, 3, true);
  write_model(2, shells);
  write_placed_twice(1, 2);
  write_run_data(" GRIPRE = 'half'\n NTNK = 0\n IPRINT = 4");
  EXPECT_EQ(run_stru(), 2);
  const std::vector<std::string> listing = read_lines("stru.LIS");
  const Report r = matching_report(listing);
  ASSERT_EQ(r.size(), 2 * shells.size()) << listing_text();
  const int N = static_cast<int>(f.panels.size());
  for (size_t e = 0; e < shells.size(); ++e) {
    const V c = shells[e].centre();
    const int p = panel_holding(f.panels, {c[0], c[1], c[2] - 3});
    SCOPED_TRACE(::testing::Message() << "element " << e + 1);
    ASSERT_GT(p, 0);
    EXPECT_EQ(r.at({1, int(e + 1)}), p);
    EXPECT_EQ(r.at({2, int(e + 1)}), N + p);
  }
  // The mirror image decodes as a reflection and half a turn about x.
  size_t at = 0;
  for (size_t i = 0; i < listing.size(); ++i)
    if (listing[i].find("NUMBER OF ACTUAL OCCURENCES   :     2") != std::string::npos) at = i;
  ASSERT_GT(at, 0u);
  EXPECT_NE(listing[at + 4].find("REFLECTION ABOUT THE XY-PLANE:     YES"), std::string::npos);
  EXPECT_NE(listing[at + 5].find("ROTATION   ABOUT THE X-AXIS  :   180.00"), std::string::npos);
}

// A body trimmed by 3 degrees and shifted, in a splash band of half height
// 1.6 m: sides below the waterline are searched at their centre, sides in
// the band above it at the point 0.1 m below the body's waterline under
// their centre, sides above the band are dry.
TEST(StruProgram, TrimmedShiftedBodyWithTheSplashBand) {
  TempWorkdir wd("stru_band");
  ResultsFile f;
  f.body = Body::trimmed(3.0, {40, 0, 5});
  f.panels = box(0, 6, -3, 3, -3, 0, 1, 1);
  write_results("trim", f);
  const std::vector<Quad> body_shells = box(0, 6, -3, 3, -3, 3, 3, 1);
  write_model(1, to_model(f.body, body_shells));
  write_run_data(" GRIPRE = 'trim'\n NTNK = 0\n IPRINT = 4\n WAVEAM = 1.6");
  EXPECT_EQ(run_stru(), 2);
  const Report r = matching_report(read_lines("stru.LIS"));
  ASSERT_EQ(r.size(), body_shells.size()) << listing_text();
  int probes = 0;
  for (size_t e = 0; e < body_shells.size(); ++e) {
    const V c = body_shells[e].centre();  // body axes
    SCOPED_TRACE(::testing::Message()
                 << "element " << e + 1 << " body centre " << c[0] << " " << c[1] << " " << c[2]);
    int expected = 0;
    if (c[2] <= 0) {
      expected = panel_holding(f.panels, c);
    } else if (c[2] < 1.6) {
      // The probe: the body's point (x', y', -0.1) under the centre. Mixing
      // body and model axes in its height would put it 2.1 m deeper here,
      // on the panels two rows down.
      expected = panel_holding(f.panels, {c[0], c[1], -0.1});
      ++probes;
    }
    EXPECT_EQ(r.at({1, int(e + 1)}), expected);
  }
  EXPECT_EQ(probes, 16);  // the rows at z' = 0.5 and 1.5: two shells on each side and end
}

TEST(StruProgram, BadInputsEndWithAnErrorLineAndStatus2) {
  struct Case {
    const char* what;
    std::string members;
    int bad_panel;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no results file", " GRIPRE = 'absent'\n NTNK = 0", 0,
       "ERROR: The results interface file absentG1.QIF does not exist."},
      {"a panel number beyond the panels", " GRIPRE = 'box'\n NTNK = 0", 999,
       "The panel number 999 of a W1PANPRE card lies outside 1 to"},
      {"the default NTNK on a model without tanks", " GRIPRE = 'box'", 0,
       " due to errors in finding no tanks"},
      {"IACCESS = 3", " GRIPRE = 'box'\n NTNK = 0\n IACCESS = 3", 0,
       "--ERROR: WRONG IACCESS INPUT:"},
      {"a misspelt member", " GRIPRE = 'box'\n NTNKS = 0", 0,
       "Error: Error while reading stru.input namelist."},
      {"a tolerance that is no number", " GRIPRE = 'box'\n NTNK = 0\n DISTOL = NaN", 0,
       "The value of DISTOL in STRU_PARAMETERS is no finite number."},
      {"no run data", "", 0, "ERROR: The input file stru.inp does not exist!!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkdir wd("stru_errors");
    ResultsFile f;
    f.body.o = {0, 0, 3};
    f.panels = box(0, 6, -3, 3, -3, 0, 1, 1);
    f.bad_panel = c.bad_panel;
    write_results("box", f);
    write_model(1, box(0, 6, -3, 3, 0, 6, 3, 3));
    if (!c.members.empty()) write_run_data(c.members);
    EXPECT_EQ(run_stru(), 2);
    const std::vector<std::string> listing = read_lines("stru.LIS");
    EXPECT_TRUE(any_line_has(listing, c.message)) << listing_text();
    EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
    if (c.bad_panel != 0 || c.members.find("absent") != std::string::npos) {
      EXPECT_TRUE(any_line_has(listing, "     ERROR FLAG =         -1"));
    }
  }
}

}  // namespace
}  // namespace tavik::stru

namespace tavik::stru {
namespace {

// The settings echo and the kind of run chosen by the results prefix.
TEST(StruProgram, SettingsEchoAndTheKindOfRun) {
  struct Case {
    const char* what;
    std::string members;
    int status;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"defaults",
       " GRIPRE = 'box'\n NTNK = 0",
       2,
       {"INFO: THIS IS FREQUENCY DOMAIN ANALYSIS", "Fluctuating gravity is included",
        "--The load interface file is DIRECT BINARY",
        "S file for quasi-static structral analysis is always output", "Include hydrostatic load",
        "LOAD TRANSFER HAS BEEN STARTED:"}},
      {"formatted files reset IACCESS",
       " GRIPRE = 'box'\n NTNK = 0\n LFORM = T\n IACCESS = 3\n IFLGRA = 0",
       2,
       {"The load interface file is SEQUENTIAL  FORMATTED",
        "--ALWAYS SET IACCESS AS 0 IF FORMATTED", "Fluctuating gravity is NOT included",
        "LOAD TRANSFER HAS BEEN STARTED:"}},
      {"a prefix ending in SNAP, in any case",
       " GRIPRE = 'runSnap'",
       1,
       {"INFO: THIS IS TIME DOMAIN ANALYSIS", "READ IRESTYP FROM SOLVE.INP",
        "ERROR: Unable to open solve inp-file:runsolve.inp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkdir wd("stru_echo");
    ResultsFile f;
    f.body.o = {0, 0, 3};
    f.panels = box(0, 6, -3, 3, -3, 0, 1, 1);
    write_results("box", f);
    write_model(1, box(0, 6, -3, 3, 0, 6, 3, 3));
    write_run_data(c.members);
    EXPECT_EQ(run_stru(), c.status);
    const std::vector<std::string> listing = read_lines("stru.LIS");
    for (const std::string& l : c.lines) EXPECT_TRUE(any_line_has(listing, l)) << l;
  }
}

}  // namespace
}  // namespace tavik::stru

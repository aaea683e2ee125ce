// Whole runs of tavik_stru in the time domain on a hand-made box with a
// rectangular tank inside it: the snapshot file as the snapshot program
// writes it, the sides matched to the panel at their centre, and the tank
// table with the box centre and the roof corner that the apparent
// acceleration of the last snapshot picks.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "stru/tests/stru_cases.hpp"
#include "testing/test_support.hpp"

namespace tavik::stru {
namespace {

using namespace cases;
using tavik::testing::any_line_has;
using tavik::testing::read_lines;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

// rfind with position 0 matches at the start of a line and nowhere else, so the same words further
// along a line are not counted.
int count_lines(const std::vector<std::string>& listing, const std::string& start) {
  int n = 0;
  for (const std::string& l : listing) n += l.rfind(start, 0) == 0 ? 1 : 0;
  return n;
}

// "<prefix>G1.QIF" of two snapshots at 0.5 and 1.0 s, the body at the
// model's waterline z = 3, as the snapshot program lays out its cards. The
// last snapshot surges forward at surge_acc [m/s^2].
void write_snapshot_file(const std::string& prefix, const std::vector<Quad>& panels,
                         double surge_acc, int bad_panel = 0, bool velocities = true) {
  std::string t = card("IDENT", {1, 1, 0, 0});
  t += card("WGLOBDEF", {4, 9.80665, 1025, 0});
  t += card("WBODCON", {7, 1, 1, 1, 1, 0});
  // The 32 is the card's word count: 16 up to the resize and 16 of a 4 by 4 matrix. The matrix
  // runs column by column, so its last four values 0, 0, 3, 1 lift the body 3 m, and the rest
  // leaves it unturned.
  std::vector<double> body = {32, 1, 6};
  body.resize(16, 0.0);
  for (double v : {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1}) body.push_back(v);
  t += card("WBODY", body);
  // The last word is the time, 0.5 * s. The runs below ask for these two times with TSTART and
  // TLAST.
  for (int s = 1; s <= 2; ++s) t += card("WDRESREF", {7, double(s), 1, 1, 3, double(s), 0.5 * s});
  for (size_t p = 0; p < panels.size(); ++p) {
    const Quad& q = panels[p];
    const V c = q.centre(), n = q.normal();
    // 25 is the word count: 13 words here and the 12 corner coordinates added below. The count and
    // the contents have to change together.
    std::vector<double> v = {25,   1,    double(p + 1), 1,    q.area(), double(p + 1), 1,
                             c[0], c[1], c[2],          n[0], n[1],     n[2]};
    // Dimension outside, corner inside: the four x come first, then the four y, then the four z.
    for (size_t i = 0; i < 3; ++i)
      for (size_t k = 0; k < 4; ++k) v.push_back(q.c[k][i]);
    t += card("W1PANEL", v);
  }
  for (int s = 1; s <= 2; ++s) {
    // Just the second snapshot accelerates. A run that took the first one instead would see a tank
    // at rest and pick corner 8 where corner 7 is expected.
    const double a = s == 2 ? surge_acc : 0.0;
    t += card("W1MOTION", {10, 1, double(s), 0, 0, 0, 0, 0, 0, 0});
    if (velocities) {
      t += card("W1VELOCI", {10, 1, double(s), 0, 0, 0, 0, 0, 0, 0});
      t += card("W1ACCELE", {10, 1, double(s), 0, a, 0, 0, 0, 0, 0});
    }
    for (size_t p = 1; p <= panels.size(); ++p) {
      // bad_panel replaces the number on the very last card, the last panel of snapshot 2; the
      // cards before it stay valid. Zero means no replacement.
      const double panel = bad_panel != 0 && s == 2 && p == panels.size() ? bad_panel : double(p);
      // The running number goes on over the snapshots: with 108 panels, panel 1 of snapshot 2 gets
      // (2 - 1) * 108 + 1 = 109.
      t += card("W1PANPRE",
                {9, double((s - 1) * panels.size() + p), double(s), 1, 1, 0, 1000.0 + p, panel, 1});
    }
  }
  t += card("IEND", {4, 2, 0, 0});
  write_file(prefix + "G1.QIF", t);
}

// "T1.FEM": the hull shells (load case 1, the wetted side's marker) and
// the walls of a tank x 1..3, y -1..1, z 1..3 in load case 2, load type 3
// (with one_tank_a_wall, wall k a tank of its own, load case 1 + k).
void write_model_with_tank(const std::vector<Quad>& hull, const std::vector<Quad>& tank,
                           bool one_tank_a_wall = false) {
  std::string t = card("IDENT", {1, 1, 0, 0});
  int node = 0;
  // Hull before tank, so a hull element's number is its place in hull plus one.
  // expect_sides_matched relies on this when it turns extno back into a side.
  std::vector<Quad> all = hull;
  all.insert(all.end(), tank.begin(), tank.end());
  for (const Quad& q : all)
    for (const V& p : q.c) {
      ++node;
      t += card("GNODE", {double(node), double(node), 6, 123456});
      t += card("GCOORD", {double(node), p[0], p[1], p[2]});
    }
  for (size_t e = 1; e <= all.size(); ++e) {
    // Quads share no nodes, even where their corners coincide, so element e has the nodes 4 * (e -
    // 1) + 1 to 4 * e; element 3 has 9 to 12.
    const double b = 4.0 * double(e - 1);
    // With 20 hull sides the first tank wall is element 21 and gets load case 2 either way. With
    // one_tank_a_wall the next walls get 3, 4 and so on, so 101 walls end at load case 102.
    const double lc = e <= hull.size() ? 1 : one_tank_a_wall ? double(e - hull.size() + 1) : 2;
    t += card("GELMNT1", {double(e), double(e), 24, 0, b + 1, b + 2, b + 3, b + 4});
    t += card("BEUSLO", {lc, 3, 0, 0, double(e), 1, 0, 1, -1, 0, 0, 0});
    t += card("GELREF1", {double(e), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  }
  t += card("IEND", {0, 0, 0, 0});
  write_file("T1.FEM", t);
}

// members goes into the same namelist group as the fixed values and has to bring its own IRESTYP;
// the default fits the snapshot file.
void write_solver_input(const std::string& members = " IRESTYP = 1") {
  write_file("boxsolve.inp",
             "box\n&TAVIK_INP\n ALENGTH = 6.0, GRAV = 9.80665, DENSITY = 1025.0\n"
             " ILIN = 0, MODE = 0, TSTEP = 0.1, TMAX = 10.0\n" +
                 members + "\n/\n");
}

// Lifted 3 m, the panels cover the lower half of the hull, z 0 to 3, and the upper half stays dry.
// The last two arguments of box are cell sizes and the top is open: 36 bottom and 4 * 18 side
// panels make 108, the hull has 4 + 16 = 20 sides, the tank 5 walls.
struct TankRun {
  std::vector<Quad> panels = box(0, 6, -3, 3, -3, 0, 1, 1);  // body axes
  std::vector<Quad> hull = box(0, 6, -3, 3, 0, 6, 3, 3);     // model axes
  std::vector<Quad> tank = box(1, 3, -1, 1, 1, 3, 2, 2);
};

// Every wet hull side takes the panel at its centre (the body 3 m below
// the model's origin); the dry ones are searched in vain, or with LIN_SNAP
// not searched at all.
void expect_sides_matched(const std::vector<std::string>& listing, const TankRun& b,
                          bool lin_snap) {
  int wet = 0;
  for (const std::string& l : listing) {
    if (l.rfind("PANEL MATCHING   ", 0) != 0) continue;
    // The prefix is 17 characters long, its three blanks included; the numbers follow it.
    std::istringstream in(l.substr(17));
    int intno = 0, extno = 0, cand = 0;
    in >> intno >> extno >> cand;
    // ASSERT leaves this function at once, so a number beyond the hull fails the test before it is
    // used as an index.
    ASSERT_LE(extno, int(b.hull.size()));
    const V sc = b.hull[size_t(extno - 1)].centre();
    const Quad& q = b.panels[size_t(cand - 1)];
    // Bounding box of the panel's corners. These panels are parallel to the axes, so one of the
    // three extents is zero, and the comparison below needs its 1e-3 margin.
    V lo = q.c[0], hi = q.c[0];
    for (const V& x : q.c)
      for (size_t i = 0; i < 3; ++i) lo[i] = std::min(lo[i], x[i]), hi[i] = std::max(hi[i], x[i]);
    for (size_t i = 0; i < 3; ++i) {
      // From model to body axes: the bottom side with centre (1.5, -1.5, 0) becomes (1.5, -1.5,
      // -3) and falls in the panel x 1 to 2, y -2 to -1, z -3.
      const double v = i == 2 ? sc[i] - 3 : sc[i];
      EXPECT_GE(v, lo[i] - 1e-3) << l;
      EXPECT_LE(v, hi[i] + 1e-3) << l;
    }
    ++wet;
  }
  // Wet are the 4 bottom sides and the lower row of 2 on each of the 4 walls, 4 + 8 = 12. The
  // upper row makes the 8 dry ones, so the two counts together account for the 20 hull sides.
  EXPECT_EQ(wet, 12);
  EXPECT_EQ(count_lines(listing, lin_snap ? "NO EXT PRESSURE (DRY)" : "NO extPANEL MATCH"), 8);
}

// At rest the pressure depends on height alone, so the corners at z = 3 tie. A forward
// acceleration presses the liquid aft, and the least pressure moves to the two roof corners at x =
// 3, of which the one with y = 1 is expected. The third case keeps the acceleration but gives both
// points as input, to show that the input goes first.
TEST(StruTimeDomain, SnapshotFileBoxWithATankMatchesSidesAndPicksTheRoofCorner) {
  struct Case {
    const char* what;
    double surge_acc;
    bool lin_snap;
    const char* corner;  // zero-pressure point of the last snapshot, 3E12.4
  };
  const TankRun b;
  for (const Case& c :
       {Case{"at rest: the four roof corners tie, corner 8", 0.0, false,
             "  0.1000E+01  0.1000E+01  0.3000E+01"},
        Case{"forward acceleration: corner 7", 2.0, true, "  0.3000E+01  0.1000E+01  0.3000E+01"},
        Case{"the user's points win", 2.0, false, nullptr}}) {
    SCOPED_TRACE(c.what);
    TempWorkdir wd("stru_tank");
    write_snapshot_file("boxSNAP", b.panels, c.surge_acc);
    write_solver_input();
    write_model_with_tank(b.hull, b.tank);
    // Both points lie outside the tank (x 1 to 3, y -1 to 1, z 1 to 3), so neither can be mistaken
    // for a corner or a centre worked out from the walls.
    const std::string user = c.corner ? ""
                                      : "\n NZERPT = 1\n ZERUSR = 2\n ZEROPT = 9.0, 8.0, 7.0"
                                        "\n NACCPT = 1\n ACCUSR = 2\n ACCPT = 4.0, 5.0, 6.0";
    // TNKNUM = 2 is the load case that write_model_with_tank gives the tank walls; load case 1
    // belongs to the hull.
    write_run_data(std::string(" GRIPRE = 'boxSNAP'\n NTNK = 1\n TNKNUM = 2\n IPRINT = 4\n") +
                   " TSTART = 0.5\n TLAST = 1.0\n LIN_SNAP = " + (c.lin_snap ? "T" : "F") + user);
    EXPECT_EQ(run_stru(), 0);
    const std::vector<std::string> listing = read_lines("stru.LIS");
    // Joined into one text so that a failed check prints the whole listing beside the line it
    // missed.
    std::string all;
    for (const std::string& l : listing) all += l + "\n";
    EXPECT_TRUE(any_line_has(listing, "INFO: THIS IS TIME DOMAIN ANALYSIS")) << all;
    EXPECT_EQ(listing.back(), " FINISHED: SUCCESS") << all;
    expect_sides_matched(listing, b, c.lin_snap);
    EXPECT_TRUE(any_line_has(listing, " The number of non-empty tanks is  1."));
    EXPECT_TRUE(any_line_has(listing, " Tank load case No.   2:"));
    if (!c.corner) {
      EXPECT_TRUE(any_line_has(listing, " The zero pressure reference point, given as input, is:"));
      EXPECT_TRUE(any_line_has(listing, " The acceleration reference point, given as input, is:"));
      EXPECT_TRUE(any_line_has(listing, "    0.9000E+01  0.8000E+01  0.7000E+01")) << all;
      EXPECT_TRUE(any_line_has(listing, "    0.4000E+01  0.5000E+01  0.6000E+01")) << all;
      continue;
    }
    // The tank table: the box centre is the acceleration point.
    EXPECT_TRUE(any_line_has(listing, "     0.2000E+01  0.0000E+00  0.2000E+01")) << all;
    EXPECT_TRUE(any_line_has(listing, std::string("    ") + c.corner)) << all;
  }
}

// A run beside another in the folder that holds the scratch database
// TMPP1.QIN takes its own <run>.TMPP1.QIN, completes, and leaves the other
// run's database as it was.
TEST(StruTimeDomain, ARunBesideAnotherTakesItsOwnScratchDatabase) {
  const TankRun b;
  TempWorkdir wd("stru_side_by_side");
  write_snapshot_file("boxSNAP", b.panels, 0.0);
  write_solver_input();
  write_model_with_tank(b.hull, b.tank);
  write_run_data(" GRIPRE = 'boxSNAP'\n NTNK = 1\n TNKNUM = 2\n TSTART = 0.5\n TLAST = 1.0");
  // The text is compared again at the end, which shows that the run did not write to this file.
  write_file("TMPP1.QIN", "the other run's database\n");
  {
    // The lock lives as long as this block: held through run_stru, gone again before TMPP1.QIN is
    // read below.
    const testing::OtherRunLock other("TMPP1.QIN");
    EXPECT_EQ(run_stru(), 0);
  }
  const std::vector<std::string> listing = read_lines("stru.LIS");
  EXPECT_EQ(listing.back(), " FINISHED: SUCCESS");
  EXPECT_TRUE(any_line_has(
      listing,
      " NOTE: Another run in this folder holds TMPP1.QIN; this run writes stru.TMPP1.QIN."));
  EXPECT_TRUE(std::filesystem::exists("stru.TMPP1.QIN"));
  EXPECT_EQ(testing::read_all("TMPP1.QIN"), "the other run's database\n");
}

TEST(StruTimeDomain, WithoutVelocitiesTheTankIsAtRest) {
  const TankRun b;
  TempWorkdir wd("stru_td_rest");
  // surge_acc is 2.0, but with velocities false neither motion card is written and the value does
  // not reach the run. If it did, corner 7 at x = 3 would turn up instead of corner 8 at x = 1.
  write_snapshot_file("boxSNAP", b.panels, 2.0, 0, false);
  write_solver_input();
  write_model_with_tank(b.hull, b.tank);
  write_run_data(" GRIPRE = 'boxSNAP'\n NTNK = 1\n TNKNUM = 2\n TSTART = 0.5\n TLAST = 1.0");
  EXPECT_EQ(run_stru(), 0);
  const std::vector<std::string> listing = read_lines("stru.LIS");
  EXPECT_TRUE(any_line_has(listing, "WARNING: The results hold no velocities (W1VELOCI)"));
  EXPECT_TRUE(any_line_has(listing, "WARNING: The results hold no accelerations (W1ACCELE)"));
  // Gravity alone: the four roof corners tie and corner 8 is taken.
  EXPECT_TRUE(any_line_has(listing, "      0.1000E+01  0.1000E+01  0.3000E+01"));
}

// Frequency domain: the zero-pressure point is the centre of the roof.
TEST(StruTanks, FrequencyDomainTableAndTheLimitOfTankLoadCases) {
  const TankRun b;
  {
    TempWorkdir wd("stru_fd_tank");
    ResultsFile f;
    // The same 3 m lift as on the WBODY card of the snapshot file, so the panels again cover the
    // lower half of the hull.
    f.body.o = {0, 0, 3};
    f.panels = b.panels;
    write_results("box", f);
    write_model_with_tank(b.hull, b.tank);
    write_run_data(" GRIPRE = 'box'\n NTNK = 1\n TNKNUM = 2\n IPRINT = 4");
    EXPECT_EQ(run_stru(), 0);
    const std::vector<std::string> listing = read_lines("stru.LIS");
    EXPECT_TRUE(any_line_has(listing, " Tank load case No.   2:"));
    EXPECT_TRUE(any_line_has(listing, "center of the roof of the circumscribing cube"));
    // Roof centre: the middle of x 1 to 3 and of y -1 to 1, at the top z = 3. The line after it is
    // the box centre, which differs in z alone.
    EXPECT_TRUE(any_line_has(listing, "     0.2000E+01  0.0000E+00  0.3000E+01"));
    EXPECT_TRUE(any_line_has(listing, "     0.2000E+01  0.0000E+00  0.2000E+01"));
    EXPECT_EQ(listing.back(), " FINISHED: SUCCESS");
  }
  {
    // 101 tank load cases: one more than the tank tables hold.
    TempWorkdir wd("stru_many_tanks");
    ResultsFile f;
    f.body.o = {0, 0, 3};
    f.panels = b.panels;
    write_results("box", f);
    // Whole copies of the tank are added until there are at least 101 walls, then the surplus is
    // cut. The copies lie on top of each other; what matters is the load cases 2 to 102, of which
    // the hundredth is 101.
    std::vector<Quad> walls;
    while (walls.size() < 101) walls.insert(walls.end(), b.tank.begin(), b.tank.end());
    walls.resize(101);
    write_model_with_tank(b.hull, walls, true);
    write_run_data(" GRIPRE = 'box'\n NTNK = 1\n TNKNUM = 2");
    EXPECT_EQ(run_stru(), 2);
    const std::vector<std::string> listing = read_lines("stru.LIS");
    EXPECT_TRUE(any_line_has(listing,
                             "ERROR: TNKELM: The model holds more than 100 tank load "
                             "cases; load case 102 is one too many."));
    EXPECT_TRUE(any_line_has(listing, " due to errors in finding no tanks"));
  }
}

TEST(StruTimeDomain, BadSnapshotInputsEndWithAnErrorLineAndStatus2) {
  struct Case {
    const char* what;
    int bad_panel;
    std::string solver, members, message;
  };
  // Each case spoils one thing and keeps the rest usable. For NSTEP the time span itself agrees,
  // 0.5 + 5 * 0.1 = 1.0 s; what does not fit is that the file holds two snapshots, 0.5 s apart.
  const std::vector<Case> cases = {
      {"a panel number beyond the panels", 999, " IRESTYP = 1", "",
       "The panel number 999 of a W1PANPRE card lies outside 1 to 108."},
      {"an NSTEP that does not fit the snapshots", 0, " IRESTYP = 1", "\n NSTEP = 5\n DELT = 0.1",
       "** ERROR: WRONG INPUT FOR TIME DOMAIN STRUCTURE ANALYSIS."},
      {"a snapshot after the end of the pressure history", 0, " IRESTYP = 3, FILEPR = 'run.pr'", "",
       "ERROR: RDSNPH: The pressure history run.pr ends before snapshot 2 at"},
      {"a first time after the last", 0, " IRESTYP = 1", "\n TSTART = 1.0\n TLAST = 0.5",
       "          TSTART = 1.000, TLAST = 0.500"},
  };
  const TankRun b;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkdir wd("stru_td_bad");
    write_snapshot_file("boxSNAP", b.panels, 0.0, c.bad_panel);
    write_solver_input(c.solver);
    // Records 0.25 s apart up to 0.75 s: the snapshot at 1.0 s lies beyond.
    std::string history = "Panels and steps:" + rt::format("(I6,I7)", 108, 4) + "\n";
    // Four records of 108 pressures, as the header line says. The file is written in each case,
    // but just the one with IRESTYP = 3 names it.
    for (int k = 0; k < 4; ++k) {
      history += rt::format("(F10.4)", 0.25 * k);
      for (int p = 0; p < 108; ++p) history += " 1000.0";
      history += "\n";
    }
    write_file("run.pr", history);
    write_model_with_tank(b.hull, b.tank);
    // c.members comes after TSTART and TLAST. A name assigned twice in a namelist keeps its last
    // value, so the fourth case runs with 1.0 and 0.5 in place of 0.5 and 1.0.
    write_run_data(" GRIPRE = 'boxSNAP'\n NTNK = 1\n TNKNUM = 2\n TSTART = 0.5\n TLAST = 1.0" +
                   c.members);
    EXPECT_EQ(run_stru(), 2);
    const std::vector<std::string> listing = read_lines("stru.LIS");
    std::string all;
    for (const std::string& l : listing) all += l + "\n";
    EXPECT_TRUE(any_line_has(listing, c.message)) << all;
    EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
    if (c.bad_panel != 0) {
      EXPECT_TRUE(any_line_has(listing, "     ERROR FLAG =         -1"));
    }
  }
}

// The same box straight from the solver's series (IRESTYP 4): the mesh 3 m
// below the model's origin by its sheet file, records every 0.25 s; the
// last snapshot surges forward at surge_acc.
void write_direct_run(const TankRun& b, double surge_acc, SolverRun r = {}) {
  r.panels = b.panels;
  r.dz = 3.0;
  // Kind 2 is the acceleration; the other kinds stay zero. With records every 0.25 s, t > 0.9
  // begins at the 1.0 s record, which leaves the snapshot at 0.5 s at rest.
  r.motion = [surge_acc](int kind, double t) {
    return std::array<double, 6>{kind == 2 && t > 0.9 ? surge_acc : 0.0, 0, 0, 0, 0, 0};
  };
  write_solver_run("box", r);
  write_direct_solver_input("boxsolve.inp", "box");
  write_model_with_tank(b.hull, b.tank);
}

// Expects the corners and the centre of the snapshot-file runs, so both ways into the program are
// held to one result. DELT = 0.5 with NSTEP = 1 is one step from 0.5 to 1.0 s, thus two snapshots.
TEST(StruTimeDomain, SolverSeriesBoxWithATankMatchesSidesAndPicksTheRoofCorner) {
  const TankRun b;
  struct Case {
    const char* what;
    double surge_acc;
    bool lin_snap;
    const char* corner;
  };
  for (const Case& c :
       {Case{"at rest: corner 8", 0.0, false, "  0.1000E+01  0.1000E+01  0.3000E+01"},
        Case{"forward acceleration: corner 7", 2.0, true,
             "  0.3000E+01  0.1000E+01  0.3000E+01"}}) {
    SCOPED_TRACE(c.what);
    TempWorkdir wd("stru_direct_tank");
    write_direct_run(b, c.surge_acc);
    write_run_data(std::string(" GRIPRE = 'boxSNAP'\n NTNK = 1\n TNKNUM = 2\n IPRINT = 4\n") +
                   " TSTART = 0.5\n TLAST = 1.0\n DELT = 0.5\n NSTEP = 1\n LIN_SNAP = " +
                   (c.lin_snap ? "T" : "F"));
    EXPECT_EQ(run_stru(), 0);
    const std::vector<std::string> listing = read_lines("stru.LIS");
    std::string all;
    for (const std::string& l : listing) all += l + "\n";
    EXPECT_TRUE(any_line_has(listing, "ALL DATA IS HANDLED DIRECTLY")) << all;
    EXPECT_TRUE(any_line_has(listing, " ALL RELEVANT TIME HISTORY ARE IMPORTED.")) << all;
    EXPECT_EQ(listing.back(), " FINISHED: SUCCESS") << all;
    expect_sides_matched(listing, b, c.lin_snap);
    EXPECT_TRUE(any_line_has(listing, " Tank load case No.   2:"));
    EXPECT_TRUE(any_line_has(listing, "     0.2000E+01  0.0000E+00  0.2000E+01")) << all;
    EXPECT_TRUE(any_line_has(listing, std::string("    ") + c.corner)) << all;
  }
}

TEST(StruTimeDomain, BadSolverSeriesEndWithAnErrorLineAndStatus2) {
  struct Case {
    const char* what;
    double last, motion_dt;
    int header_panels;
    std::string members, message;
  };
  // A series that ends at 0.75 s falls short of the snapshot at 1.0 s. NSTEP = 4 with DELT = 0.1
  // ends at 0.9 s, not at TLAST. A motion step of 0.4 s does not fall in with the 0.25 s of the
  // pressures, and a header count of 7 contradicts the 108 panels.
  const std::vector<Case> cases = {
      {"a snapshot after the end of the series", 0.75, 0.0, -1, "",
       "ERROR: Snapshot is after end of time series for pressures"},
      {"an NSTEP that does not fit the snapshots", 2.0, 0.0, -1, "\n NSTEP = 4\n DELT = 0.1",
       "** ERROR: WRONG INPUT FOR TIME DOMAIN STRUCTURE ANALYSIS."},
      {"motions on another time grid", 2.0, 0.4, -1, "", "ERROR: Misaligned time records"},
      {"a pressure series of another panel count", 2.0, 0.0, 7, "",
       "ERROR: RDMORS: The header (line 1) of the pressure series box.pr"},
  };
  const TankRun b;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkdir wd("stru_direct_bad");
    SolverRun r;
    r.last = c.last;
    r.motion_dt = c.motion_dt;
    r.header_panels = c.header_panels;
    write_direct_run(b, 0.0, r);
    // A case without members of its own gets steps that fit, so the message it waits for is not
    // masked by the one about NSTEP.
    const std::string steps = c.members.empty() ? "\n NSTEP = 1\n DELT = 0.5" : c.members;
    write_run_data(" GRIPRE = 'boxSNAP'\n NTNK = 1\n TNKNUM = 2\n TSTART = 0.5\n TLAST = 1.0" +
                   steps);
    EXPECT_EQ(run_stru(), 2);
    const std::vector<std::string> listing = read_lines("stru.LIS");
    std::string all;
    for (const std::string& l : listing) all += l + "\n";
    EXPECT_TRUE(any_line_has(listing, c.message)) << all;
    EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
  }

  // A time history that cannot be read (here its panel geometry cannot be
  // opened: a folder holds the name) gives the restore error and status -1
  // of the hydrodynamic-results step, and the run stops with status 2.
  TempWorkdir wd("stru_direct_unread");
  write_direct_run(b, 0.0);
  std::filesystem::remove("box.pr_geo");
  // create_directory fails on a name that a file still holds, so the file has to go first.
  std::filesystem::create_directory("box.pr_geo");
  write_run_data(
      " GRIPRE = 'boxSNAP'\n NTNK = 1\n TNKNUM = 2\n TSTART = 0.5\n TLAST = 1.0\n NSTEP = 1\n DELT "
      "= 0.5");
  EXPECT_EQ(run_stru(), 2);
  const std::vector<std::string> listing = read_lines("stru.LIS");
  std::string all;
  for (const std::string& l : listing) all += l + "\n";
  EXPECT_TRUE(any_line_has(listing, " *** ERROR RETURN FROM DAT459")) << all;
  EXPECT_TRUE(any_line_has(listing, "     ERROR FLAG =         -1")) << all;
  EXPECT_TRUE(any_line_has(listing, " *** ERROR RESTORING HYDRODYNAMIC LOADS AND MOTION DATA"))
      << all;
  EXPECT_FALSE(any_line_has(listing, "ALL RELEVANT TIME HISTORY ARE IMPORTED."));
  EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
}

}  // namespace
}  // namespace tavik::stru

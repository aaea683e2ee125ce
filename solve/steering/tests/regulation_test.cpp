#include "solve/steering/regulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "runtime/units.hpp"
#include "solve/steering/fins.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing::CapturedUnit;
using testing::read_lines;
using testing::stop_status;
using testing::TempWorkdir;
using testing::write_file;

constexpr float eps = std::numeric_limits<float>::epsilon();
constexpr int32_t reg_unit = 17;

struct Regulation : ::testing::Test {
  TempWorkdir work{"regulation"};
  CapturedUnit debug_log{123, "debug.log"};
  CapturedUnit listing{6, "listing"};
  REGULATION_SYSTEMS rs;
  RegulationInput in;
  void SetUp() override {
    in.listing = 6;
    in.unit = reg_unit;
    in.file_name = "fins.reg";
    in.GRAV = 9.81f;
  }
  void read(const std::string& text) {
    write_file("fins.reg", text);
    rt::OpenSpec spec;
    spec.file = "fins.reg";
    spec.status = rt::FileStatus::Old;
    spec.action = rt::Action::Read;
    ASSERT_TRUE(rt::open_unit(reg_unit, spec).ok());
    rs = REGULATION_SYSTEMS{};
    REGSIN(in, rs);
    (void)rt::close_unit(reg_unit);
  }
  int32_t read_status(const std::string& text) {
    return stop_status([&] { read(text); });
  }
  std::string listing_text() {
    std::string all;
    for (const auto& l : listing.lines()) all += l + "\n";
    return all;
  }
};

// Histories of a body at rest but for a roll angle and rate at level 4.
struct RollState {
  rt::FArray<float, 2> sdis{rt::Bounds{0, 4}, 6}, bvel{rt::Bounds{0, 4}, 6};
  rt::FArray<float, 1> Fregs{6};
  RegulationState at(float time, float speed, int32_t IT = 2) {
    RegulationState st;
    st.IT = IT, st.level = 4, st.time = time, st.SPEEDX = speed;
    st.sdis = &sdis, st.body_vel = &bvel;
    return st;
  }
};

// One physical roll fin (CL 3 per rad, 2 m^2, lever 8 m, inflow 0.9 of the
// ship speed of 6 m/s, mean 1 deg, amplitude 10 deg, period 7 s, phase 30
// deg) run at ALENGTH 1 m and 100 m: its roll moment at t = 2.3 s is the
// closed form 0.5 rho CL A (0.9 U)^2 delta lever in both, once the solver's
// moment is taken back by rho g L^4. Float: a few eps of the moment.
TEST_F(Regulation, RollFinMomentIsTheSameDimensionalMomentAtEveryReferenceLength) {
  const std::string file =
      "harmonic roll fin\n1 0\nfins.iv\n441 1 8\n3.0 2.0 8.0 0.9 1.0 10.0 7.0 30.0 0\n";
  const double rho = 1025, g = 9.81, U = 6.0, t = 2.3;
  const double delta = (1.0 + 10.0 * std::sin(2 * M_PI * t / 7.0 + 30.0 * M_PI / 180)) * M_PI / 180;
  const double exact = 0.5 * rho * 3.0 * 2.0 * (0.9 * U) * (0.9 * U) * delta * 8.0;
  for (float L : {1.0f, 100.0f}) {
    SCOPED_TRACE(L);
    in.ALENGTH = L;
    read(file);
    RollState s;
    const float T = std::sqrt(L / 9.81f), V = std::sqrt(9.81f * L);
    REGS(s.at(static_cast<float>(t) / T, static_cast<float>(U) / V), rs, s.Fregs);
    const double M = s.Fregs(4) * rho * g * std::pow(double{L}, 4);
    EXPECT_NEAR(M, exact, 16 * eps * std::abs(exact));
    for (int k : {1, 2, 3, 5, 6}) EXPECT_EQ(s.Fregs(k), 0.0f);
  }
}

// One controlled foil in metres (CL 3 per rad, 4 m^2, at x 30 m, y 5 m,
// z -3 m, lift up, offset 5 deg), its static law fed back from the
// vertical motion of the point (20, 4, 0) m with 0.02 rad per metre, on a
// ship at 6 m/s heaving 0.5 m, rolled 2 deg and pitched 1 deg, read at
// ALENGTH 1 m and 100 m: lift, roll and pitch moments are the closed form
// 1/2 rho CL A U^2 (alpha0 - K z_r) with z_r = heave + roll y_r - pitch x_r,
// times 1, y and -x, in both once taken back by rho g L^3 and L^4. Float:
// a few eps of each.
TEST_F(Regulation, FoilLiftIsTheSameDimensionalForceAtEveryReferenceLength) {
  std::string par = "3.0 4.0 30.0 5.0 -3.0 0 0 1 1 20.0 4.0 0 1 0 0 1 0 0 1 0.02";
  for (int k = 21; k <= 40; ++k) par += " 0";
  const std::string file = "foil\n1 0\nfoil.iv\n711 1 42\n" + par + " 5.0 1 0\n";
  const double rho = 1025, g = 9.81, U = 6.0, d2r = M_PI / 180;
  const double heave = 0.5, roll = 2 * d2r, pitch = 1 * d2r;
  const double zr = heave + roll * 4.0 - pitch * 20.0;
  const double F3 = 0.5 * rho * 3.0 * 4.0 * U * U * (5 * d2r - 0.02 * zr);
  for (float L : {1.0f, 100.0f}) {
    SCOPED_TRACE(L);
    in.ALENGTH = L;
    read(file);
    RollState s;
    s.sdis(4, 3) = static_cast<float>(heave) / L;
    s.sdis(4, 4) = static_cast<float>(roll), s.sdis(4, 5) = static_cast<float>(pitch);
    rt::FArray<float, 2> acc{rt::Bounds{0, 4}, 6};
    RegulationState st = s.at(0.0f, static_cast<float>(U) / std::sqrt(9.81f * L));
    st.foil.acc = &acc;
    REGS(st, rs, s.Fregs);
    const double force = rho * g * std::pow(double{L}, 3), moment = force * L;
    EXPECT_NEAR(s.Fregs(3) * force, F3, 16 * eps * std::abs(F3));
    EXPECT_NEAR(s.Fregs(4) * moment, 5.0 * F3, 16 * eps * std::abs(5.0 * F3));
    EXPECT_NEAR(s.Fregs(5) * moment, -30.0 * F3, 16 * eps * std::abs(30.0 * F3));
    for (int k : {1, 2, 6}) EXPECT_EQ(s.Fregs(k), 0.0f);
  }
}

// Two systems of one model, each listing its own roll moment and angle: the
// entries pair with their own system (the file gives them in that order),
// and the intermediate-variable file carries the moment and its label.
TEST_F(Regulation, TwoSystemsOfOneModelListTheirOwnValues) {
  read(
      "two feedback fins\n2 0\nfins.iv\n"
      "443 1 8\n1.0 1.0 1.0 1.0 0.0 2.0 0.0 0.0 2\n17 59\n"
      "443 1 8\n1.0 1.0 2.0 1.0 0.0 -3.0 0.0 0.0 1\n17\n");
  ASSERT_EQ(rs.NIVS, 3);
  RollState s;
  s.sdis(4, 4) = 0.1f;
  REGS(s.at(0.0f, 1.0f, 1), rs, s.Fregs);
  // delta = gain x roll (gain in rad per rad after the degree conversion);
  // lift = 0.5 delta U^2, moment = lever x lift.
  const float d1 = 2.0f * (3.1415927f / 180) * 0.1f, d2 = -3.0f * (3.1415927f / 180) * 0.1f;
  const float M1 = 0.5f * d1, M2 = 2.0f * 0.5f * d2;
  EXPECT_NEAR(rs.listed_values[0], M1, 4 * eps * std::abs(M1));
  EXPECT_NEAR(rs.listed_values[1], d1 * 180 / 3.1415925f,
              8 * eps * std::abs(d1 * 180 / 3.1415925f));
  EXPECT_NEAR(rs.listed_values[2], M2, 4 * eps * std::abs(M2));
  EXPECT_NEAR(s.Fregs(4), M1 + M2, 8 * eps * std::abs(M2));
  EXPECT_EQ(rs.listed_labels[0], " Roll moment from global fin.");
  EXPECT_EQ(rs.listed_labels[1], " Active fin angle, deg.");
}

// Model 442 switches on the sign of the sine; exactly 0 gives the lower
// angle: at t = 0 with phase 0 the fin stands at mean - amplitude.
TEST_F(Regulation, SquareWaveAtAZeroSineTakesTheLowerAngle) {
  in.ALENGTH = 1.0f;
  read("square wave\n1 0\nfins.iv\n442 1 8\n2.0 1.0 1.0 1.0 1.0 5.0 10.0 0.0 0\n");
  RollState s;
  REGS(s.at(0.0f, 1.0f), rs, s.Fregs);
  const float lower = (1.0f - 5.0f) * 3.1415927f / 180;
  EXPECT_NEAR(s.Fregs(4), 0.5f * 2.0f * lower, 4 * eps);
  const float quarter = 10.0f * std::sqrt(9.81f) / 4;  // a quarter period: the sine is 1
  REGS(s.at(quarter, 1.0f), rs, s.Fregs);
  EXPECT_NEAR(s.Fregs(4), 0.5f * 2.0f * (6.0f * 3.1415927f / 180), 4 * eps);
}

// The echo of the input goes to the dump file at print level 1.
TEST_F(Regulation, PrintLevelOneEchoesTheInputToTheDumpFile) {
  in.REGOUT = "fins.dump";
  read("echo\n1 1\nfins.iv\n441 1 8\n1 1 1 1 0 1 5 0 1\n60\n");
  (void)rt::close_unit(rs.dump_unit);
  const auto dump = read_lines("fins.dump");
  ASSERT_GE(dump.size(), 10u);
  EXPECT_EQ(dump[1], " Waking up in Subroutine REGSIN.");
  EXPECT_EQ(dump[6], std::string(" Number of Systems                    ") + "    1");
  EXPECT_EQ(dump.back(), " Exit from Subroutine REGSIN.");
}

// 40 parameters of a controlled foil: slot 9 the response variable,
// slots 6 - 8 a direction.
std::string foil_parameters(float ieta) {
  std::string par;
  for (int k = 1; k <= 40; ++k) {
    float v = 1.0f;
    if (k == 3) v = 30.0f;
    if (k == 5) v = -2.0f;
    if (k == 6 || k == 8) v = 3.0f;
    if (k == 7) v = 4.0f;
    if (k == 9) v = ieta;
    par += std::to_string(v) + " ";
  }
  return par + "0\n";
}

// Every check of the file stops with the error status and names its cause.
TEST_F(Regulation, BadRegulationFilesStop) {
  struct Case {
    const char* what;
    std::string file;
    const char* message;
  };
  const Case cases[] = {
      {"too many systems", "t\n6 0\nf\n", "NRS       = 6"},
      {"too many members", "t\n1 0\nf\n441 6 8\n", "MEMBER(MM) = 6"},
      {"too many parameters", "t\n1 0\nf\n441 1 43\n", "NRP(MM)   = 43"},
      {"unknown model", "t\n1 0\nf\n500 1 1\n1 0\n", "model(mm) = 500"},
      {"zero period", "t\n1 0\nf\n441 1 8\n1 1 1 1 0 1 0 0 0\n", "period of the fin angle"},
      {"a roll fin of negative area", "t\n1 0\nf\n441 1 8\n1 -1 1 1 0 1 5 0 0\n",
       "The fin area (parameter 2) of system 1, member 1 is negative."},
      {"missing values", "t\n1 0\nf\n441 1 8\n1 1 1\n",
       "Not able to read the parameters of member 1"},
      {"not a number", "t\n1 0\nf\n443 1 8\n1 1 nan 1 0 1 5 0 0\n",
       "the parameters of member 1 of system 1"},
      {"response variable", "t\n1 0\nf\n711 1 40\n" + foil_parameters(7.0f), "IETA = 7"},
      {"listed variable", "t\n1 0\nf\n441 1 8\n1 1 1 1 0 1 5 0 1\n97\n",
       "Intermediate variable 97"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_status(c.file), 2);
    (void)rt::close_unit(reg_unit);
  }
  const std::string all = listing_text();
  for (const Case& c : cases)
    EXPECT_NE(all.find(c.message), std::string::npos) << c.what << "\n" << all;
}

// The controlled foil: points over L into the frame, its direction made a
// unit vector, times scaled, the states cleared, and the defaults of a
// 40-parameter member.
TEST_F(Regulation, FoilParametersArePrepared) {
  in.ALENGTH = 10.0f;
  in.frame.dx = 1.0f, in.frame.dz = 0.5f, in.frame.trim = 0.1f;
  read("foil\n1 0\nf\n711 1 40\n" + foil_parameters(2.7f));
  EXPECT_EQ(rs.NRP(1), 42);
  EXPECT_EQ(rs.PAR(1, 1, 41), 0.0f);
  EXPECT_EQ(rs.PAR(1, 1, 42), 1.0f);
  // The trim-only frame: x' = (x - x0) cos a + (z - z0) sin a, z' = (z - z0) cos a - (x - x0) sin
  // a.
  const float x = 3.0f - 1.0f, z = -0.2f - 0.5f, c = std::cos(0.1f), s = std::sin(0.1f);
  EXPECT_NEAR(rs.PAR(1, 1, 3), x * c + z * s, 4 * eps * 3);
  EXPECT_NEAR(rs.PAR(1, 1, 5), z * c - x * s, 4 * eps * 3);
  const float n = std::sqrt(34.0f);
  EXPECT_NEAR(rs.PAR(1, 1, 6), 3 / n, eps);
  EXPECT_NEAR(rs.PAR(1, 1, 7), 4 / n, eps);
  EXPECT_EQ(rs.PAR(1, 1, 9), 2.0f);
  EXPECT_NEAR(rs.PAR(1, 1, 14), std::sqrt(9.81f / 10.0f), eps);
  EXPECT_NEAR(rs.PAR(1, 1, 15), 0.981f, eps);
  for (int k : {24, 26, 28, 30, 35, 40}) EXPECT_EQ(rs.PAR(1, 1, k), 0.0f) << k;
}

// The end-of-step shift of the foil states.
TEST(RegulationStates, ShiftMovesCurrentIntoPrevious) {
  rt::FArray<float, 3> PAR{5, 5, 42};
  for (int k = 23; k <= 40; ++k) PAR(2, 3, k) = static_cast<float>(k);
  regs_shift_states(PAR, 2, 3);
  EXPECT_EQ(PAR(2, 3, 23), 24.0f);
  EXPECT_EQ(PAR(2, 3, 24), 0.0f);
  EXPECT_EQ(PAR(2, 3, 29), 30.0f);
  EXPECT_EQ(PAR(2, 3, 31), 32.0f);
  EXPECT_EQ(PAR(2, 3, 34), 35.0f);
  EXPECT_EQ(PAR(2, 3, 35), 0.0f);
  EXPECT_EQ(PAR(2, 3, 39), 40.0f);
  EXPECT_EQ(PAR(2, 3, 40), 0.0f);
}

// ---- LOCATE_FIN7 -------------------------------------------------------------------

// Three sheets: a body sheet of four positions (the third a ghost), a
// free-surface sheet whose panel sits on the fin, a second body sheet.
struct FinGrid {
  rt::FArray<int32_t, 1> KP{3}, NP{3}, flag{7};
  rt::FArray<float, 2> xct{3, 7};
  rt::FArray<float, 3> axes{3, 3, 7};
  FinPanelGrid grid(int32_t isym) { return {3, &KP, &NP, &flag, &xct, &axes, isym}; }
  FinGrid() {
    KP(1) = 2, KP(2) = 3, KP(3) = 2;
    NP(1) = 4, NP(2) = 1, NP(3) = 2;
    const float pts[7][3] = {{0.5f, 0.1f, -0.05f}, {0.5f, 0.1f, -0.05f}, {0.3f, 0.1f, -0.1f},
                             {0.2f, 0.1f, -0.1f},  {0.3f, 0.1f, -0.1f},  {0.9f, 0.1f, -0.1f},
                             {0.3f, 0.12f, -0.1f}};
    for (int l = 1; l <= 7; ++l) {
      flag(l) = l == 3 ? 0 : 1;
      for (int c = 1; c <= 3; ++c) xct(c, l) = pts[l - 1][c - 1];
      // Outward normal of a side panel, (0, 0.6, -0.8).
      axes(3, 1, l) = 0.0f, axes(3, 2, l) = 0.6f, axes(3, 3, l) = -0.8f;
    }
  }
};

struct FinLocation : Regulation {
  FinGrid g;
  // One fin of model 451 with its axis from p to q (metres, L = 10 m).
  void fin(std::array<float, 3> p, std::array<float, 3> q) {
    rs = REGULATION_SYSTEMS{};
    rs.NRS = 1, rs.MODEL(1) = 451, rs.MEMBER(1) = 1, rs.NRP(1) = 13;
    for (int c = 0; c < 3; ++c) rs.PAR(1, 1, 1 + c) = p[c], rs.PAR(1, 1, 4 + c) = q[c];
  }
};

// The nearest candidate of the body sheets: the ghost (flag 0) and the
// free-surface panel on the fin are skipped, of the two equal first
// positions the first is kept. The frame: b = n' x a, n' the inward normal,
// a along e x n'; orthonormal and right-handed.
TEST_F(FinLocation, NearestBodyPanelAndAnOrthonormalFinFrame) {
  fin({2.5f, 1.0f, -1.0f}, {3.5f, 1.0f, -1.0f});
  LOCATE_FIN7(rs, g.grid(0), LoadingFrame{}, 10.0f, 6);
  EXPECT_EQ(rs.PAR(1, 1, 19), 7.0f);  // (0.3, 0.12, -0.1): 0.0004 from the middle (0.3, 0.1, -0.1)
  EXPECT_EQ(rs.PAR(1, 1, 20), 0.0f);
  EXPECT_EQ(rs.NRP(1), 29);
  const float b[3] = {rs.PAR(1, 1, 21), rs.PAR(1, 1, 22), rs.PAR(1, 1, 23)};
  const float n[3] = {rs.PAR(1, 1, 24), rs.PAR(1, 1, 25), rs.PAR(1, 1, 26)};
  const float a[3] = {rs.PAR(1, 1, 27), rs.PAR(1, 1, 28), rs.PAR(1, 1, 29)};
  EXPECT_FLOAT_EQ(n[1], -0.6f);
  EXPECT_FLOAT_EQ(n[2], 0.8f);
  auto dot = [](const float* u, const float* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  for (const float* u : {b, n, a}) EXPECT_NEAR(dot(u, u), 1.0f, 4 * eps);
  EXPECT_NEAR(dot(a, b), 0.0f, 4 * eps);
  EXPECT_NEAR(dot(a, n), 0.0f, 4 * eps);
  EXPECT_NEAR(dot(b, n), 0.0f, 4 * eps);
  // b = n' x a, and along the axis (1, 0, 0) for an axis in the panel plane.
  EXPECT_NEAR(b[0], 1.0f, 4 * eps);
  // A tie: move the winner away; positions 1 and 2 stand at the same point.
  g.xct(2, 7) = 5.0f;
  fin({4.0f, 1.0f, -0.5f}, {6.0f, 1.0f, -0.5f});
  LOCATE_FIN7(rs, g.grid(0), LoadingFrame{}, 10.0f, 6);
  EXPECT_EQ(rs.PAR(1, 1, 19), 1.0f);
}

// A fin wholly at y < 0 on a half body is the mirror image: flag 1, the
// middle point mirrored for the search, the normal (n1, -n2, n3); on a whole
// body it is not mirrored.
TEST_F(FinLocation, FinOnTheMissingHalfIsMirrored) {
  fin({2.5f, -1.2f, -1.0f}, {3.5f, -1.2f, -1.0f});
  LOCATE_FIN7(rs, g.grid(1), LoadingFrame{}, 10.0f, 6);
  EXPECT_EQ(rs.PAR(1, 1, 19), 7.0f);
  EXPECT_EQ(rs.PAR(1, 1, 20), 1.0f);
  EXPECT_FLOAT_EQ(rs.PAR(1, 1, 25), -0.6f);
  EXPECT_FLOAT_EQ(rs.PAR(1, 1, 26), -0.8f);
  fin({2.5f, -1.2f, -1.0f}, {3.5f, -1.2f, -1.0f});
  LOCATE_FIN7(rs, g.grid(0), LoadingFrame{}, 10.0f, 6);
  EXPECT_EQ(rs.PAR(1, 1, 20), 0.0f);
}

// No candidate panel, coincident axis points, an axis along the normal:
// the frame cannot be built and the run stops.
TEST_F(FinLocation, UndefinedFinFramesStop) {
  fin({1, 1, 1}, {1, 1, 1});
  EXPECT_EQ(stop_status([&] { LOCATE_FIN7(rs, g.grid(0), LoadingFrame{}, 10.0f, 6); }), 2);
  fin({1, 1, 1}, {1, 1.6f, 0.2f});
  EXPECT_EQ(stop_status([&] { LOCATE_FIN7(rs, g.grid(0), LoadingFrame{}, 10.0f, 6); }), 2);
  for (int l = 1; l <= 7; ++l) g.flag(l) = l == 5 ? 1 : 0;  // only the free-surface panel
  fin({1, 1, 1}, {2, 1, 1});
  EXPECT_EQ(stop_status([&] { LOCATE_FIN7(rs, g.grid(0), LoadingFrame{}, 10.0f, 6); }), 2);
  const std::string all = listing_text();
  EXPECT_NE(all.find("the two points of the fin axis coincide."), std::string::npos) << all;
  EXPECT_NE(all.find("the fin axis is normal to the hull"), std::string::npos) << all;
  EXPECT_NE(all.find("no candidate hull panel"), std::string::npos) << all;
}

}  // namespace
}  // namespace tavik::solve

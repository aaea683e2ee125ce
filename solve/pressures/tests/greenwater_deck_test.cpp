// The green-water deck on small flat decks: its set-up (deck panels,
// boundary, grid, faces, cells on panels, pressure points), the inflow over
// its edge, the shallow-water flow on it against Ritter's dam break, a lake
// at rest, walls that keep the water and an open aft edge that drains, the
// ship's surge acceleration, and the pressures of water at rest.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/debug_log.hpp"
#include "solve/greenwater/deck_flow.hpp"
#include "solve/greenwater/deck_inflow.hpp"
#include "solve/greenwater/deck_setup.hpp"
#include "solve/greenwater/greenwater_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/pressures/tests/flat_deck.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/run_state.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing::any_line_has;
using testing::CapturedUnit;
using testing::TempWorkdir;

constexpr float pi = std::numbers::pi_v<float>;
// An order-1 value (a coordinate [m], a normal's component, a depth) held in
// float: ~8 float epsilons.
constexpr float kFloatUnit = 1e-6f;

DeckSetupInput setup_input(float X_GRN, float DX_GRN) {
  DeckSetupInput in;
  in.X_GRN = X_GRN, in.DX_GRN = DX_GRN;
  return in;
}

// A ship at rest: histories (0:4, 6) of zeros, level 4.
struct Ship {
  rt::FArray<float, 2> disp{rt::Bounds{0, 4}, 6}, vel{rt::Bounds{0, 4}, 6},
      acc{rt::Bounds{0, 4}, 6};
  DeckMotion motion() const { return DeckMotion{4, &vel, &acc, {1, 0, 0, 0, 1, 0, 0, 0, 1}}; }
};

float volume(const GREENWATER_DATA& gw) {
  double v = 0;
  for (const auto& [i, j] : gw.inside_cells) v += gw.grn_depth(i, j);
  return static_cast<float>(v * gw.DX_GRN * gw.DX_GRN);
}

// Sub-steps of dt, each accepted: the deck state after n of them.
void run_flow(const Ship& ship, const DeckFlowOptions& o, float dt, int n, GREENWATER_DATA& gw) {
  for (int s = 0; s < n; ++s) {
    gw.grn_depth_new = gw.grn_depth, gw.grn_u_new = gw.grn_u, gw.grn_v_new = gw.grn_v;
    const float limit = GREENWATER_FLOW(ship.motion(), o, dt, gw);
    ASSERT_LE(dt, limit) << "sub-step " << s;
    gw.grn_depth = gw.grn_depth_new, gw.grn_u = gw.grn_u_new, gw.grn_v = gw.grn_v_new;
  }
}

class GreenWaterDeck : public ::testing::Test {
 protected:
  GreenwaterState greenwater_state;  // the test's own deck model and water
  TempWorkdir wd{"greenwater_deck"};
  CapturedUnit log{geometry::debug_log_unit, "debug.log"};
  CapturedUnit listing{6, "listing.txt"};
};

TEST_F(GreenWaterDeck, SetUpOfARectangularDeck) {
  greenwater_state.deck_model = flat_deck(4, 2, 0.6f, 1.0f, 0.2f, 0.15f);
  DeckSetupInput in = setup_input(0.5f, 0.01f);
  rt::FArray<float, 1> X(1000), Y(1000), Z(1000);
  X(1) = 5.0f, Y(1) = 0.003f, Z(1) = 0.15f;  // far ahead of the deck
  in.NPRESS_GRN = 1, in.XPRESS_GRN = &X, in.YPRESS_GRN = &Y, in.ZPRESS_GRN = &Z;
  SET_GREENWATER_PANEL(in, greenwater_state);
  const GREENWATER_DATA& gw = greenwater_state.greenwater_data;
  const auto lines = log.lines();
  EXPECT_TRUE(any_line_has(lines, "8  top panels")) << lines.front();
  EXPECT_TRUE(any_line_has(lines, "12  boundary line segments"));
  // The grid starts at X_GRN, aft of the deck; the empty last row and
  // column are trimmed.
  EXPECT_EQ(gw.nx_grn, 50);
  EXPECT_EQ(gw.ny_grn, 20);
  EXPECT_EQ(gw.grn_inside_count, 800);
  EXPECT_NEAR(gw.X_GRN, 0.5f, kFloatUnit);
  EXPECT_NEAR(gw.DX_GRN, 0.01f, 1e-8f);  // ~8 float epsilons of 0.01 m
  EXPECT_NEAR(gw.deck_normal[2], 1.0f, kFloatUnit);
  EXPECT_EQ(gw.grn_inside(10, 5), 0);
  EXPECT_EQ(gw.grn_inside(11, 5), 1);
  // Deck-edge faces with their outward normals; none inside the deck.
  constexpr int lo = grn_face_record::lower, up = grn_face_record::upper;
  EXPECT_NE(gw.grn_xface(11, 5).face_panel[lo], 0);
  EXPECT_FLOAT_EQ(gw.grn_xface(11, 5).face_normal[lo][0], -1.0f);
  EXPECT_EQ(gw.grn_xface(11, 5).face_panel[up], 0);
  EXPECT_FLOAT_EQ(gw.grn_xface(50, 5).face_normal[up][0], 1.0f);
  EXPECT_FLOAT_EQ(gw.grn_yface(20, 1).face_normal[lo][1], -1.0f);
  EXPECT_EQ(gw.grn_yface(20, 1).face_side[lo], -1);
  EXPECT_EQ(gw.grn_yface(20, 20).face_side[up], 1);
  EXPECT_EQ(gw.grn_yface(20, 1).face_fs_point[lo], 1);
  // Every inside cell lies on one deck panel of 10 x 10 cells.
  for (int32_t k = 1; k <= 8; ++k) {
    int cells = 0;
    for (int32_t c = 1; c <= gw.grn_inside_count; ++c) cells += gw.grn_cell_panel(k, c) ? 1 : 0;
    EXPECT_EQ(cells, 100) << "panel " << k;
  }
  // The far pressure point goes to the nearest cell centre of the grid.
  EXPECT_EQ(gw.pressure_point_cells(1, 1), 50);
  EXPECT_EQ(gw.pressure_point_cells(1, 2), 11);
  EXPECT_NEAR(gw.XPRESS_GRN(1), 0.995f,
              1e-5f);  // cell centres as sums of float steps of 0.01 m: ~80 float epsilons of 1 m
  EXPECT_NEAR(gw.YPRESS_GRN(1), 0.005f,
              1e-5f);  // cell centres as sums of float steps of 0.01 m: ~80 float epsilons of 1 m
  EXPECT_NEAR(gw.ZPRESS_GRN(1), 0.15f,
              1e-5f);  // cell centres as sums of float steps of 0.01 m: ~80 float epsilons of 1 m
}

TEST_F(GreenWaterDeck, AngleSumIsTwoPiInsideAndZeroOutside) {
  greenwater_state.deck_model = flat_deck(4, 2, 0.6f, 1.0f, 0.2f, 0.15f);
  std::vector<std::pair<int32_t, int32_t>> outline;  // the outer edges of the 4 x 2 panels
  for (int32_t i = 1; i <= 4; ++i) outline.emplace_back(i, 1), outline.emplace_back(4 + i, 3);
  outline.emplace_back(4, 2), outline.emplace_back(8, 2), outline.emplace_back(1, 4),
      outline.emplace_back(5, 4);
  struct Case {
    float x, y, sum;
  };
  for (const Case& c :
       {Case{0.8f, 0.0f, 2 * pi}, Case{0.601f, 0.099f, 2 * pi}, Case{0.7f, -0.05f, 2 * pi},
        Case{0.59f, 0.0f, 0.0f}, Case{1.2f, 0.3f, 0.0f}, Case{0.8f, -0.11f, 0.0f}}) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    // Sums of float atan2 angles round the outline: ~100 float epsilons of 2 pi.
    EXPECT_NEAR(deck_angle_sum(c.x, c.y, outline, greenwater_state.deck_model), c.sum, 1e-4f);
  }
  EXPECT_NEAR(deck_angle_sum4(0.65f, -0.05f, 1, greenwater_state.deck_model), 2 * pi, 1e-4f);
  EXPECT_NEAR(deck_angle_sum4(0.75f, -0.05f, 1, greenwater_state.deck_model), 0.0f, 1e-4f);
}

TEST_F(GreenWaterDeck, BadDecksStop) {
  struct Case {
    const char* name;
    float X_GRN, DX_GRN;
    bool fs_point;
    const char* message;
  };
  for (const Case& c : {Case{"deck aft of X_GRN", 1.5f, 0.01f, true, "X_GRN"},
                        Case{"no cell size", 0.5f, 0.0f, true, "DX_GRN"},
                        Case{"no free-surface point", 0.5f, 0.05f, false, "no free-surface point"},
                        Case{"cells far too small", 0.5f, 1e-5f, true, "1e7 cells"}}) {
    SCOPED_TRACE(c.name);
    greenwater_state.greenwater_data = GREENWATER_DATA{};
    greenwater_state.deck_model = flat_deck(2, 1, 0.6f, 1.0f, 0.2f, 0.15f);
    if (!c.fs_point)
      greenwater_state.deck_model.fs_point(3, 1) =
          -0.5f;  // below the calm water: no free-surface point
    EXPECT_EQ(testing::stop_status(
                  [&] { SET_GREENWATER_PANEL(setup_input(c.X_GRN, c.DX_GRN), greenwater_state); }),
              2);
  }
  const auto lines = listing.lines();
  EXPECT_TRUE(any_line_has(lines, "X_GRN"));
  EXPECT_TRUE(any_line_has(lines, "DX_GRN"));
  EXPECT_TRUE(any_line_has(lines, "no free-surface point"));
  EXPECT_TRUE(any_line_has(lines, "1e7 cells"));
}

// The aft limit of the grid on a deck whose first cell lies off the deck:
// the grid's aft edge, not -DX_GRN / 2.
TEST_F(GreenWaterDeck, AftEdgeOfTheGridWhenTheFirstCellIsOffTheDeck) {
  greenwater_state.deck_model = flat_deck(2, 1, 0.6f, 1.0f, 0.2f, 0.15f);
  SET_GREENWATER_PANEL(setup_input(0.3f, 0.02f), greenwater_state);
  EXPECT_EQ(greenwater_state.greenwater_data.grn_inside(1, 1), 0);
  EXPECT_NEAR(greenwater_state.greenwater_data.X_GRN, 0.3f, kFloatUnit);
}

TEST_F(GreenWaterDeck, InflowWhereTheSeaStandsAboveTheBulwark) {
  greenwater_state.deck_model = flat_deck(4, 2, 0.6f, 1.0f, 0.2f, 0.15f);
  SET_GREENWATER_PANEL(setup_input(0.6f, 0.01f), greenwater_state);
  Ship ship;
  struct Case {
    float eta, bulwark, depth;
  };
  for (const Case& c : {Case{0.10f, 0.0f, 0.0f}, Case{0.20f, 0.0f, 0.05f}, Case{0.20f, 0.06f, 0.0f},
                        Case{0.15005f, 0.0f, 0.0f}}) {
    SCOPED_TRACE(::testing::Message() << "eta " << c.eta << ", bulwark " << c.bulwark);
    greenwater_state.greenwater_data.grn_max_depth = 0.0f;
    DeckInflowInputs in;
    in.disp = &ship.disp, in.vel = &ship.vel;
    in.BULWARK = c.bulwark;
    in.incident = [&](float, float, float, float& eta, float v[3]) {
      eta = c.eta, v[0] = 0.1f, v[1] = -0.02f, v[2] = -0.3f;
    };
    GREENWATER_BC(in, greenwater_state);
    const GREENWATER_DATA& gw = greenwater_state.greenwater_data;
    EXPECT_NEAR(gw.grn_max_depth, c.depth, kFloatUnit);
    const grn_face_record& r = gw.grn_xface(40, 7);  // forward edge
    EXPECT_NEAR(r.face_inflow_depth[grn_face_record::upper], c.depth, kFloatUnit);
    const auto& v = r.face_inflow_vel[grn_face_record::upper];
    EXPECT_FLOAT_EQ(v[0], c.depth > 0 ? 0.1f : 0.0f);
    EXPECT_FLOAT_EQ(v[1], c.depth > 0 ? -0.02f : 0.0f);
    EXPECT_EQ(v[2], 0.0f);  // downward: stored as 0
    // The aft edge of the grid gets no inflow.
    EXPECT_EQ(gw.grn_xface(1, 7).face_inflow_depth[grn_face_record::lower], 0.0f);
  }
}

TEST_F(GreenWaterDeck, DryDeckAndLakeAtRest) {
  greenwater_state.deck_model = flat_deck(4, 2, 0.6f, 1.0f, 0.2f, 0.15f);
  SET_GREENWATER_PANEL(setup_input(0.6f, 0.01f), greenwater_state);
  GREENWATER_DATA& gw = greenwater_state.greenwater_data;
  Ship ship;
  const DeckFlowOptions walls{1, 0.05f, 2};
  EXPECT_EQ(GREENWATER_FLOW(ship.motion(), walls, 0.01f, greenwater_state.greenwater_data),
            grn_largest);
  EXPECT_EQ(gw.grn_max_depth, 0.0f);
  for (const auto& [i, j] : gw.inside_cells) gw.grn_depth(i, j) = 0.01f;
  run_flow(ship, walls, 0.02f, 40, greenwater_state.greenwater_data);
  for (const auto& [i, j] : gw.inside_cells) {
    ASSERT_EQ(gw.grn_depth(i, j), 0.01f) << i << ", " << j;
    ASSERT_EQ(gw.grn_u(i, j), 0.0f);
    ASSERT_EQ(gw.grn_v(i, j), 0.0f);
  }
  EXPECT_EQ(gw.grn_max_depth, 0.01f);
}

// Water of depth h0 on the aft half of the deck, the forward half dry:
// walls all round keep it (random choice keeps the volume statistically: a
// few per cent), an open aft edge lets it out at the critical outflow of a
// reservoir, q = (8/27) h0 c0 per unit width (Ritter's state at the dam,
// h = 4 h0 / 9, u = 2 c0 / 3), until the fan reflected from the front
// reaches the edge after 0.2 / c0.
TEST_F(GreenWaterDeck, WallsKeepTheWaterAndAnOpenAftEdgeDrains) {
  const float h0 = 0.02f, c0 = std::sqrt(h0), dt = 0.01f;
  const int steps = 140;
  for (int32_t aft : {1, 0}) {
    SCOPED_TRACE(aft ? "walls" : "open aft edge");
    greenwater_state.greenwater_data = GREENWATER_DATA{};
    greenwater_state.deck_model = flat_deck(4, 2, 0.6f, 1.0f, 0.2f, 0.15f);
    SET_GREENWATER_PANEL(setup_input(0.6f, 0.01f), greenwater_state);
    GREENWATER_DATA& gw = greenwater_state.greenwater_data;
    for (const auto& [i, j] : gw.inside_cells)
      gw.grn_depth(i, j) = gw.xct_grn(1, i, j) < 0.8f ? h0 : 0.0f;
    const float v0 = volume(greenwater_state.greenwater_data);
    run_flow(Ship{}, DeckFlowOptions{aft, 1.0f, 2}, dt, steps, greenwater_state.greenwater_data);
    const float out = aft ? 0.0f : 8.0f / 27.0f * h0 * c0 * 0.2f * dt * static_cast<float>(steps);
    // The random choice keeps the volume statistically (a few per cent, 5%); the drained volume
    // follows the critical outflow to the 10% the reflected fan and the grid's first cells
    // allow.
    EXPECT_NEAR(volume(greenwater_state.greenwater_data), v0 - out, 0.05f * v0);
    if (!aft) {
      EXPECT_NEAR(v0 - volume(greenwater_state.greenwater_data), out, 0.1f * out);
    }
  }
}

// Still water of depth h0 = 0.1 behind a dam at x = 1 in a channel between
// walls: at t = 1.2 the depth approaches Ritter's h = (2 c0 - xi)^2 / 9
// (xi = (x - 1) / t) in L1 as the cells shrink.
TEST_F(GreenWaterDeck, DamBreakApproachesRitter) {
  const float h0 = 0.1f, c0 = std::sqrt(h0), t_end = 1.2f;
  std::vector<double> errors;
  for (float dx : {0.04f, 0.02f, 0.01f, 0.005f}) {
    greenwater_state.greenwater_data = GREENWATER_DATA{};
    const float b = 2 * dx;  // two rows of cells between the walls
    greenwater_state.deck_model = flat_deck(20, 1, 0.0f, 2.0f, b, 0.1f);
    SET_GREENWATER_PANEL(setup_input(0.0f, dx), greenwater_state);
    GREENWATER_DATA& gw = greenwater_state.greenwater_data;
    for (const auto& [i, j] : gw.inside_cells)
      gw.grn_depth(i, j) = gw.xct_grn(1, i, j) < 1.0f ? h0 : 0.0f;
    const float dt = dx / 2;  // Courant number 1/4 of the fastest wave 2 c0
    run_flow(Ship{}, DeckFlowOptions{1, 1.0f, 1}, dt, static_cast<int>(std::lround(t_end / dt)),
             greenwater_state.greenwater_data);
    double e = 0;
    for (const auto& [i, j] : gw.inside_cells) {
      const double xi = (gw.xct_grn(1, i, j) - 1.0) / t_end;
      const double exact = xi <= -c0 ? h0 : xi >= 2 * c0 ? 0.0 : std::pow(2 * c0 - xi, 2) / 9.0;
      e += std::fabs(gw.grn_depth(i, j) - exact) * dx * dx;
    }
    errors.push_back(e / b /
                     (h0 * 3 * c0 * t_end));  // per unit width, relative to the fan's volume scale
  }
  SCOPED_TRACE(::testing::Message() << "L1 errors " << errors[0] << ", " << errors[1] << ", "
                                    << errors[2] << ", " << errors[3]);
  for (size_t k = 1; k < errors.size(); ++k) EXPECT_LT(errors[k], errors[k - 1]);
  // The random-choice scheme converges at first order at best on the rarefaction, less near its
  // corners: an observed order above 0.3 over three halvings, and the finest grid within 5% of
  // the fan's volume.
  EXPECT_GT(std::log2(errors[0] / errors[3]) / 3.0, 0.3);
  EXPECT_LT(errors[3], 0.05);
}

// A uniform layer under the ship's constant surge acceleration a: away from
// the walls its velocity changes by -a dt per sub-step, whatever the threads.
TEST_F(GreenWaterDeck, SurgeAccelerationChangesTheVelocityByMinusADt) {
  greenwater_state.deck_model = flat_deck(4, 2, 0.6f, 1.0f, 0.2f, 0.15f);
  SET_GREENWATER_PANEL(setup_input(0.6f, 0.01f), greenwater_state);
  GREENWATER_DATA& gw = greenwater_state.greenwater_data;
  for (const auto& [i, j] : gw.inside_cells) gw.grn_depth(i, j) = 0.01f;
  Ship ship;
  const float a = 0.05f, dt = 0.02f;
  for (int L = 0; L <= 4; ++L) ship.acc(L, 1) = a;
  const GREENWATER_DATA start = gw;
  run_flow(ship, DeckFlowOptions{1, 0.05f, 1}, dt, 1, greenwater_state.greenwater_data);
  const GREENWATER_DATA serial = gw;
  for (int32_t j = 1; j <= gw.ny_grn; ++j)
    for (int32_t i = 4; i <= 37; ++i) {
      ASSERT_NEAR(gw.grn_u(i, j), -a * dt,
                  1e-7f)
          << i << ", " << j;                          // ~100 float epsilons of a dt = 1e-3 m/s
      ASSERT_NEAR(gw.grn_depth(i, j), 0.01f, 1e-7f);  // ~100 float epsilons of 0.01 m
    }
  gw = start;
  run_flow(ship, DeckFlowOptions{1, 0.05f, 4}, dt, 1, greenwater_state.greenwater_data);
  for (const auto& [i, j] : gw.inside_cells) {
    ASSERT_EQ(gw.grn_u(i, j), serial.grn_u(i, j));
    ASSERT_EQ(gw.grn_depth(i, j), serial.grn_depth(i, j));
  }
}

// A rough sea on a moving deck: uneven water with dry patches, fast
// currents, inflow over the edges and a bulwark, an open aft edge, a
// rolling and pitching ship and a spell of free fall (g_loc <= 0 on part
// of the deck). The threads split the deck's cells wherever they fall; the
// water is bit for bit that of one thread, step by step, and a rejected
// sub-step draws the same random offsets.
TEST_F(GreenWaterDeck, RoughDeckFlowIsTheSameOnAnyNumberOfThreads) {
  auto run = [this](int32_t threads) {
    greenwater_state.greenwater_data = GREENWATER_DATA{};
    greenwater_state.deck_model = flat_deck(10, 2, 0.0f, 1.0f, 0.2f, 0.1f);
    SET_GREENWATER_PANEL(setup_input(0.0f, 0.01f), greenwater_state);
    GREENWATER_DATA& gw = greenwater_state.greenwater_data;
    for (const auto& [i, j] : gw.inside_cells) {
      const float x = static_cast<float>(i), y = static_cast<float>(j);
      const bool dry = (i + j) % 7 == 0 || i > 80;
      gw.grn_depth(i, j) = dry ? 0.0f : 0.02f + 0.005f * std::sin(0.3f * x) * std::cos(0.2f * y);
      gw.grn_u(i, j) = 0.3f * std::sin(0.5f * x + y),
                  gw.grn_v(i, j) = 0.2f * std::cos(0.7f * y + x);
    }
    int n = 0;
    for (int32_t j = 1; j <= gw.ny_grn; ++j)
      for (int32_t i = 1; i <= gw.nx_grn; ++i)
        for (grn_face_record* r : {&gw.grn_xface(i, j), &gw.grn_yface(i, j)})
          for (int side : {0, 1}) {
            if (r->face_panel[side] == 0) continue;
            ++n;
            r->face_inflow_depth[side] = n % 3 == 0 ? 0.0f : 0.01f + 0.002f * (n % 5);
            r->face_inflow_vel[side] = {0.05f * (n % 4) - 0.07f, 0.01f * (n % 3) - 0.02f, 0.0f};
          }
    Ship ship;
    ship.vel(4, 4) = 0.02f, ship.vel(4, 5) = 0.05f, ship.vel(4, 6) = 0.01f;
    ship.acc(4, 1) = 0.03f, ship.acc(4, 2) = -0.02f, ship.acc(4, 5) = -0.05f,
                ship.acc(4, 6) = 0.02f;
    const DeckMotion motion{
        4, &ship.vel, &ship.acc, {0.99f, 0, 0.0998f, 0, 1, 0, -0.0998f, 0, 0.995f}};
    const DeckFlowOptions o{0, 0.015f, threads};
    std::vector<float> history;
    for (int s = 0; s < 24; ++s) {
      // Free fall over the port side from sub-step 8 to 15.
      const bool falling = s >= 8 && s < 16;
      ship.acc(4, 3) = falling ? -1.0f : 0.01f, ship.acc(4, 4) = falling ? 3.0f : 0.1f;
      gw.grn_depth_new = gw.grn_depth, gw.grn_u_new = gw.grn_u, gw.grn_v_new = gw.grn_v;
      if (s % 6 == 5) {
        EXPECT_LT(GREENWATER_FLOW(motion, o, 1.0f, greenwater_state.greenwater_data), 1.0f);
        history.push_back(gw.grn_sweep_sign);
        gw.grn_depth_new = gw.grn_depth, gw.grn_u_new = gw.grn_u, gw.grn_v_new = gw.grn_v;
      }
      const float dt = 0.005f,
                  limit = GREENWATER_FLOW(motion, o, dt, greenwater_state.greenwater_data);
      EXPECT_GE(limit, dt) << "sub-step " << s;
      history.insert(history.end(), {limit, gw.grn_max_depth, gw.grn_sweep_sign});
      for (const auto* a : {&gw.grn_depth_new, &gw.grn_u_new, &gw.grn_v_new})
        history.insert(history.end(), a->data(), a->data() + a->size());
      gw.grn_depth = gw.grn_depth_new, gw.grn_u = gw.grn_u_new, gw.grn_v = gw.grn_v_new;
    }
    return history;
  };
  const std::vector<float> serial = run(1);
  for (int32_t threads : {3, 8}) {
    const std::vector<float> parallel = run(threads);
    ASSERT_EQ(parallel.size(), serial.size());
    size_t differ = 0;
    for (size_t k = 0; k < serial.size(); ++k)
      differ += std::memcmp(&serial[k], &parallel[k], sizeof(float)) != 0 ? 1 : 0;
    EXPECT_EQ(differ, 0u) << threads << " threads";
  }
}

// Water at rest on a level deck of a ship at rest: cell pressure = depth,
// each deck panel the mean of its cells, every other panel 0.
TEST_F(GreenWaterDeck, WaterAtRestPressesWithItsDepth) {
  greenwater_state.deck_model = flat_deck(4, 2, 0.6f, 1.0f, 0.2f, 0.15f);
  SET_GREENWATER_PANEL(setup_input(0.6f, 0.01f), greenwater_state);
  GREENWATER_DATA& gw = greenwater_state.greenwater_data;
  for (const auto& [i, j] : gw.inside_cells)
    gw.grn_depth(i, j) = 0.001f * static_cast<float>(i % 7 + j % 3);
  const Ship ship;
  GREENWATER_LOCAL_GRAVITY(ship.motion(), greenwater_state.greenwater_data);
  for (const auto& [i, j] : gw.inside_cells) {
    ASSERT_EQ(gw.grn_press_new(i, j), gw.grn_depth(i, j));
    gw.grn_press_mean(i, j) = gw.grn_press_new(i, j);
  }
  std::vector<float> p(9, -1.0f);
  GREENWATER_PRESSURE(p, greenwater_state);
  for (int32_t k = 1; k <= 8; ++k) {
    double sum = 0;
    int n = 0;
    for (const auto& [i, j] : gw.inside_cells) {
      const float x = gw.xct_grn(1, i, j), y = gw.xct_grn(2, i, j);
      if (deck_angle_sum4(x, y, k, greenwater_state.deck_model) > 4) sum += gw.grn_depth(i, j), ++n;
    }
    ASSERT_EQ(n, 100);
    EXPECT_NEAR(p[static_cast<size_t>(k - 1)], sum / n, 1e-7)
        << "panel " << k;  // a float mean of 100 depths of 0.02 m
  }
  EXPECT_EQ(p[8], 0.0f);
}

// The pressure step's green water over one time step: the deck water
// advances once per step, from the state the last step accepted, however
// many stages the integrator evaluates (only the last stage's result is
// kept); an emptied deck clears its panels' pressures.
TEST_F(GreenWaterDeck, DeckWaterAdvancesOncePerStepWhateverTheStages) {
  input::TavikInp inp;
  inp.ILIN = 3, inp.INCLUDE_GREENWATER = true, inp.MODE = 1;  // a forced run: no incident wave
  inp.TSTEP = 0.05f, inp.NTYPE_GRN = 1, inp.BULWARK = 1.0f;
  RunState run;
  const bvp::BvpState bvp_state;  // no wetted-panel inflow: the flow histories stay unread
  run.dims.npan = 9, run.dims.nmot = 6;
  MotionsState motions;  // at rest
  size_motion_histories(motions, 6, 6);
  PressuresState pressures;  // the test's own pressure-step state
  FA<float, 1>& deck_panels = pressures.point_greenwater_pressure;
  deck_panels.allocate(9);
  auto flooded = [this] {
    greenwater_state.greenwater_data = GREENWATER_DATA{};
    greenwater_state.deck_model = flat_deck(4, 2, 0.6f, 1.0f, 0.2f, 0.15f);
    SET_GREENWATER_PANEL(setup_input(0.6f, 0.01f), greenwater_state);
    for (const auto& [i, j] : greenwater_state.greenwater_data.inside_cells)
      greenwater_state.greenwater_data.grn_depth(i, j) =
          greenwater_state.greenwater_data.xct_grn(1, i, j) < 0.8f ? 0.02f : 0.0f;
    greenwater_state.greenwater_data.grn_max_depth = 0.02f;  // as the last flow step left it
  };
  auto step = [&](int32_t n, int32_t nstages) {
    for (int32_t stage = 1; stage <= nstages; ++stage) {
      PressureCall call;
      call.IT = 2, call.step = n, call.stage = stage, call.nstages = nstages;
      call.time = inp.TSTEP * static_cast<float>(n);
      greenwater_step(inp, run, bvp_state, ModeShapes{}, motions, greenwater_state, pressures, call,
                      false);
    }
  };
  flooded();
  step(1, 1);
  step(2, 1);
  const GREENWATER_DATA one = greenwater_state.greenwater_data;
  const std::vector<float> one_panels(deck_panels.data(), deck_panels.data() + 9);
  flooded();
  step(1, 4);
  step(2, 2);
  const GREENWATER_DATA& gw = greenwater_state.greenwater_data;
  for (const auto& [i, j] : gw.inside_cells) {
    ASSERT_EQ(gw.grn_depth(i, j), one.grn_depth(i, j)) << i << ", " << j;
    ASSERT_EQ(gw.grn_u(i, j), one.grn_u(i, j));
  }
  for (int32_t k = 1; k <= 9; ++k)
    EXPECT_EQ(deck_panels(k), one_panels[static_cast<size_t>(k - 1)]) << "panel " << k;
  for (int32_t k : {1, 2, 5, 6})
    EXPECT_NEAR(one_panels[static_cast<size_t>(k - 1)], 0.02f,
                0.002f)
        << "panel " << k;  // the 0.02 m layer, moved by less than 10% in two steps
  EXPECT_EQ(one_panels[8], 0.0f);
  // The water has moved, by two steps only: the front has not
  // gone further than 2 TSTEP times the front speed 2 sqrt(0.02) = 0.28
  // beyond the dam at x = 0.8 (cell 20 | 21).
  EXPECT_GT(gw.grn_depth(21, 10), 0.0f);
  EXPECT_EQ(gw.grn_depth(25, 10), 0.0f);
  // A deck whose water lies below DEPTH_GRN counts as empty: no pressure.
  inp.DEPTH_GRN = 1.0f;
  step(3, 2);
  for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(deck_panels(k), 0.0f);
  for (const auto& [i, j] : gw.inside_cells) ASSERT_EQ(gw.grn_depth(i, j), 0.0f);
}

}  // namespace
}  // namespace tavik::solve

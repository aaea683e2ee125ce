// The tank pressure cards (WRTKTD, WRTKFD): on every side of an element
// that bounds a filled tank, the weight density of the tank fluid times
// the head of the side centre along the apparent gravity, measured from the
// tank's zero-pressure point. The tank motion table (TANKACC) holds the
// apparent acceleration in units of g; the tank-loaded sides of each element
// are found at the first snapshot (or heading-frequency pair) and kept in
// the tank side arrays for the rest of the superelement.

#include <array>
#include <cfloat>
#include <string>
#include <vector>

#include "runtime/list_directed.hpp"
#include "stru/load_files.hpp"
#include "stru/load_writers.hpp"
#include "stru/mapping_arrays.hpp"
#include "stru/panel_search.hpp"
#include "stru/side_geometry.hpp"
#include "stru/stru_state.hpp"
#include "stru/tank_data.hpp"
#include "support/toolkit/element_loads.hpp"
#include "support/toolkit/element_types.hpp"
#include "support/toolkit/model_access.hpp"

namespace tavik::stru {

namespace {

using namespace writers;

void set_load_case(int32_t lc) {
  int32_t v = lc;
  support::GEOLLC("PUT", v);
}

// The weight density of tank slot t [N/m^3]: the density of the last tank
// of the run data with its load case, times g; 0 when none has it.
float tank_weight_density(int32_t t) {
  const StruInputState& s = stru_input_state;
  const StruInputTables& u = stru_input_tables;
  const int32_t id = tank_state.TANKLC[static_cast<size_t>(t - 1)];
  float rg = 0.0f;
  for (int32_t n = 1; n <= std::min(s.NTNK, max_tanks); ++n)
    if (u.TNKNUM(n) == id) rg = u.RHOTAN(n) * s.GRAV_ACC;
  return rg;
}

void no_density_warning(int32_t id) {
  auto pad = [](std::string t) {
    t.resize(std::max<size_t>(t.size(), 47), ' ');
    return t;
  };
  const std::string x4(4, ' ');
  listing_line(std::string(47, ' '));
  listing_line(x4 + pad("    *** WARNING:***"));
  listing_line(x4 + pad("    No tank-identification number in the Tavik "));
  listing_line(x4 + pad("    direct input file matches the property load"));
  listing_line(x4 + pad("    ") + i_field(id, 3) + pad(" hydro-pressure given in Quilde to  "));
  listing_line(x4 + pad("    identify tanks in the structural model."));
  listing_line(x4 + pad("    No tank-pressure is transferred to that"));
  listing_line(x4 + pad("    tank."));
  listing_line(x4 + std::string(47, ' '));
}

// The loaded sides of element X (occurrence f) in the load case of tank
// slot t, into the tank side arrays.
void identify_sides(int32_t f, int32_t X, int32_t t) {
  TankSideArrays& ts = tank_side_arrays;
  set_load_case(tank_state.TANKLC[static_cast<size_t>(t - 1)]);
  int32_t code = 0;
  support::GEOELL(X, code);
  ts.ISIDE_TANKS(t, X, f) = code;
  ts.NLOSID_TANK(t, X, f) = 0;
  if (code == 0) return;
  std::array<int32_t, support::max_element_nodes> nodes{};
  int32_t ext = 0, type = 0, nn = 0;
  support::GEOELE(X, ext, type, nn, nodes);
  LoadedSides sides;
  int32_t st = 0;
  SIDNOD(type, std::span<const int32_t>(nodes.data(), MAXNOD), code, sides, st);
  if (st < 0) return;
  ts.NSIDE_TANK(t, X, f) = sides.NSIDE;
  ts.NLOSID_TANK(t, X, f) = std::min<int32_t>(sides.NLOSID, MAXSID);
  ts.LODIR_TANK(t, X, f) = sides.LODIR >= 1 ? 1 : -1;
  for (int32_t k = 1; k <= ts.NLOSID_TANK(t, X, f); ++k) {
    const size_t q = static_cast<size_t>(k - 1);
    ts.LOSINO_TANK(k, t, X, f) = sides.LOSINO[q];
    ts.NNOLS_TANK(k, t, X, f) = sides.NNOLS[q];
    Point c{}, n{};
    SIDCEN(sides.C1[q], sides.C2[q], sides.C3[q], sides.C4[q], c, n);
    ts.XM_TANK(k, t, X, f) = c[0];
    ts.YM_TANK(k, t, X, f) = c[1];
    ts.ZM_TANK(k, t, X, f) = c[2];
  }
}

// One tank-loaded side as the writers see it.
struct TankSide {
  Vec centre;
  int32_t nodes, code;
  float lodir;
};

// Calls side(t, rho_g, TankSide) for every tank-loaded side of element X
// of occurrence f of superelement index U, in slot and side order, until it
// returns false; first: the first snapshot or heading-frequency pair, when
// the sides are identified and the warnings written.
template <class SideCards>
void tank_sides(int32_t U, int32_t f, int32_t X, bool first, SideCards side) {
  const TankState& tk = tank_state;
  const TankSideArrays& ts = tank_side_arrays;
  const MappingArrays& m = mapping_arrays;
  bool identified = false;
  bool go_on = true;
  for (int32_t t = 1; t <= tk.NTANK && go_on; ++t) {
    if (tk.LEMPTY_TANK[static_cast<size_t>(t - 1)] || m.LPAN_ITANK(t, X, f, U) == 0) continue;
    const float rg = tank_weight_density(t);
    if (rg < FLT_MIN) {
      if (first && f == 1) no_density_warning(tk.TANKLC[static_cast<size_t>(t - 1)]);
      continue;
    }
    if (first) {
      identify_sides(f, X, t);
      identified = true;
    }
    if (ts.ISIDE_TANKS(t, X, f) == 0) continue;
    for (int32_t k = 1; k <= ts.NLOSID_TANK(t, X, f) && go_on; ++k)
      go_on =
          side(t, rg,
               TankSide{{ts.XM_TANK(k, t, X, f), ts.YM_TANK(k, t, X, f), ts.ZM_TANK(k, t, X, f)},
                        ts.NNOLS_TANK(k, t, X, f),
                        side_code(ts.LOSINO_TANK(k, t, X, f), ts.NSIDE_TANK(t, X, f)),
                        ts.LODIR_TANK(t, X, f) >= 1 ? 1.0f : -1.0f});
  }
  if (identified) set_load_case(1);
}

// A side whose centre lies more than 0.001 above the zero-pressure point
// along the body's vertical holds no fluid (with the structural model's
// compartments).
bool above_the_fluid(const Vec& d) {
  if (!stru_input_state.LUSESTRUMODEL) return false;
  const auto& M = transfer_shared_state.BODY_MATRIX;
  return d[0] * M(1, 3) + d[1] * M(2, 3) + d[2] * M(3, 3) > 0.001f;
}

Vec table_vector(int64_t first) {
  const auto& T = tank_table.TANKACC;
  return {T(first), T(first + 1), T(first + 2)};
}

}  // namespace

void WRTKTD(LoadCardWriter& cards, int32_t U, int32_t f, int32_t X, int32_t& LINO, int32_t unit,
            int32_t i, int32_t LC, int32_t& status) {
  status = 0;
  const StruInputState& s = stru_input_state;
  const TankTable& tt = tank_table;
  if (!tt.TANKACC.allocated() || i > tt.NSNAP) return;
  const float* zaxis = transfer_shared_state.BODY_ZAXIS;
  const Vec e{zaxis[0], zaxis[1], zaxis[2]};
  tank_sides(U, f, X, i == 1, [&](int32_t t, float rg, const TankSide& side) {
    Vec a = table_vector(tankacc_td(1, i, 1, t, tt.NSNAP));
    const Vec r = table_vector(tankacc_td(1, i, 2, t, tt.NSNAP));
    const Vec d = minus(side.centre, r);
    if (above_the_fluid(d)) return true;
    if (i == 1) ++load_file_counters.NCARD_TNK;
    // The static head of the vessel at rest is taken off without static loads.
    if (s.ISTATIC == 0) a = minus(a, e);
    const float p = -side.lodir * rg * dot(a, d);
    if (write_side_card(cards, unit, static_cast<float>(LC), X, side.nodes, side.code, p, nullptr,
                        LINO) < 0) {
      pressure_card_failed("TANK BEUSLO", LC, X);
      status = -12;
      return false;
    }
    return true;
  });
}

void WRTKFD(LoadCardWriter& cards, int32_t U, int32_t f, int32_t NSEL, int32_t X, int32_t unit,
            int32_t& LINO, int32_t i, int32_t e, int32_t& status) {
  status = 0;
  const StruInputState& s = stru_input_state;
  const TankTable& tt = tank_table;
  if (!tt.TANKACC.allocated() || i > tt.NHEAD || e > tt.NFREQ) return;
  // The hull cards' numbering: the static entries (met first) take no number.
  const bool zero = stru_load_input_arrays.WAVE_LENGTH(e) <= zero_length;
  const int32_t m = ((i - 1) * s.NFREQ + e) - s.ISTATN * i;
  const int32_t base = (m - 1) * NSEL + f;
  tank_sides(U, f, X, i == 1 && e == 1, [&](int32_t t, float rg, const TankSide& side) {
    const Vec a_im = table_vector(tankacc_fd(1, i, e, 1, t, tt.NHEAD, tt.NFREQ));
    const Vec a_re = table_vector(tankacc_fd(1, i, e, 2, t, tt.NHEAD, tt.NFREQ));
    const Vec r = table_vector(tankacc_fd(1, i, e, 3, t, tt.NHEAD, tt.NFREQ));
    const Vec d = minus(side.centre, r);
    if (above_the_fluid(d)) return true;
    if (i == 1 && e == 1) ++load_file_counters.NCARD_TNK;
    if (zero) return true;
    const float re = -side.lodir * rg * dot(a_re, d), im = -side.lodir * rg * dot(a_im, d);
    int32_t lc = base, st = 0;
    if (s.NON_COMPLEX == 0) {
      st = write_side_card(cards, unit, static_cast<float>(lc), X, side.nodes, side.code, re, &im,
                           LINO);
    } else {
      lc = 2 * base - 1;
      st = write_side_card(cards, unit, static_cast<float>(lc), X, side.nodes, side.code, re,
                           nullptr, LINO);
      if (st >= 0) {
        lc = 2 * base;
        st = write_side_card(cards, unit, static_cast<float>(lc), X, side.nodes, side.code, im,
                             nullptr, LINO);
      }
    }
    if (st < 0) {
      pressure_card_failed("TANK BEUSLO", lc, X);
      status = -12;
      return false;
    }
    return true;
  });
}

}  // namespace tavik::stru

// The card writers of a time-domain run: rigid-body acceleration and
// gravity (WRRBTD), hull pressures (WRHLTD) and Morison loads (WRMORS), one
// load case per snapshot and occurrence, (t - 1) nocc + i.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "stru/load_cards.hpp"
#include "stru/load_files.hpp"
#include "stru/load_writers.hpp"
#include "stru/mapping_arrays.hpp"
#include "stru/side_geometry.hpp"
#include "stru/stru_state.hpp"

namespace tavik::stru {

namespace writers {

namespace {

// Column t of a (k, t) series, zero where the series was not read.
Vec series(const rt::FArray<float, 2>& a, int32_t first, int32_t t) {
  // A series that ends before snapshot t counts as zero there instead of being read past its last
  // column.
  if (!a.allocated() || t > a.extent(2)) return {};
  return {a(first, t), a(first + 1, t), a(first + 2, t)};
}

}  // namespace

// The vectors are combined in the axes of the input series first and rotated into the occurrence's
// axes last, so the same snapshot serves occurrences of different orientation.
RigidAcceleration rigid_acceleration(const Occurrence& o, int32_t t) {
  const StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const TransferSharedState& b = transfer_shared_state;
  const Vec T{b.BODY_ORIGIN[0], b.BODY_ORIGIN[1], b.BODY_ORIGIN[2]};
  const Vec P{b.BODY_REF_POINT[0], b.BODY_REF_POINT[1], b.BODY_REF_POINT[2]};
  const Vec d = minus(T, P);
  const Vec acc = series(a.ACCELERATION_TD, 1, t), alpha = series(a.ACCELERATION_TD, 4, t);
  const Vec omega = series(a.VELOCITY_TD, 4, t);
  // The centripetal term is quadratic in the rotation rate and is dropped for linearised
  // snapshots. With omega (0, 0, 0.1) and d (10, 0, 0) it is (-0.1, 0, 0), pointing back towards
  // the motion reference point.
  const Vec c = s.LIN_SNAP ? Vec{} : cross(omega, cross(omega, d));
  const Vec sa = plus(plus(acc, cross(alpha, d)), c);
  RigidAcceleration r;
  // The lever runs from the occurrence's local origin to the hydrodynamic origin, the point at
  // which the linear acceleration holds.
  r.lever = rotate(o.R, minus(T, o.origin));
  r.linear = rotate(o.R, sa);
  r.angular = rotate(o.R, alpha);
  // A negative determinant means that R contains a reflection. Angular acceleration is an axial
  // vector and needs an extra change of sign there; the lever and the linear acceleration are
  // ordinary vectors and do not.
  if (o.det < 0.0f)
    for (float& x : r.angular) x = -x;
  return r;
}

// Without a gravity series the vessel at rest stands in for it, gravity of size G against the
// body's vertical axis.
Vec snapshot_gravity(int32_t t) {
  const StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const float* e = transfer_shared_state.BODY_ZAXIS;
  const float G = s.GRAV_ACC;
  Vec g =
      a.GRAVITY_TD.allocated() ? series(a.GRAVITY_TD, 1, t) : Vec{-G * e[0], -G * e[1], -G * e[2]};
  // Adding G times the vertical axis removes gravity at rest. With G 9.81 and axis (0, 0, 1), a
  // snapshot of (0.5, 0, -9.78) leaves (0.5, 0, 0.03); without a series the result is zero.
  if (s.ISTATIC == 0) g = plus(g, {G * e[0], G * e[1], G * e[2]});
  return g;
}

}  // namespace writers

using namespace writers;

void WRRBDS(LoadCardWriter& cards, bool frequency_domain, int32_t U, int32_t unit, int32_t& LINO,
            int32_t nocc, float froude, int32_t& status) {
  if (frequency_domain)
    WRRBFD(cards, U, nocc, froude, unit, LINO, status);
  else
    WRRBTD(cards, U, nocc, unit, LINO, status);
}

void WRRBTD(LoadCardWriter& cards, int32_t U, int32_t nocc, int32_t unit, int32_t& LINO,
            int32_t& status) {
  const StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  // The occurrences' axes do not change with the snapshot, so the table is built once and used for
  // both the acceleration and the gravity cards.
  const std::vector<Occurrence> occ = occurrence_table(U, nocc);
  std::array<float, 16> v{};
  auto card = [&](const char* name, int32_t NW) {
    return write_card(cards, name, v, NW, unit, LINO, status);
  };
  for (int32_t t = 1; t <= s.NSNAP; ++t)
    for (int32_t i = 1; i <= nocc; ++i) {
      const RigidAcceleration r = rigid_acceleration(occ[static_cast<size_t>(i - 1)], t);
      v = {};
      // Occurrences run fastest: with 3 occurrences, snapshot 2 of occurrence 1 is load case 4.
      // The gravity cards below repeat this number so that they join the same load case.
      v[0] = static_cast<float>((t - 1) * nocc + i);
      for (int k = 0; k < 3; ++k) {
        v[4 + k] = r.lever[k];
        v[8 + k] = r.linear[k];
        v[11 + k] = r.angular[k];
      }
      if (!card("BRIGAC", 14)) return;
    }
  // Gravity in the body axes.
  if (s.IFLGRA == 1)
    for (int32_t t = 1; t <= s.NSNAP; ++t) {
      // Gravity is the same for the whole vessel, so it is formed once per snapshot and then
      // rotated for each occurrence.
      const Vec g = snapshot_gravity(t);
      for (int32_t i = 1; i <= nocc; ++i) {
        const Vec lg = rotate(occ[static_cast<size_t>(i - 1)].R, g);
        v = {};
        v[0] = static_cast<float>((t - 1) * nocc + i);
        v[3] = 1.0f;
        for (int k = 0; k < 3; ++k) v[4 + k] = lg[k];
        if (!card("BGRAV", 7)) return;
      }
    }
  // Without occurrences there are no load cases for the snapshot references to describe.
  if (nocc < 1) return;
  for (int32_t t = 1; t <= s.NSNAP; ++t) {
    const float time =
        a.SNAP_TIME.allocated() && t <= a.SNAP_TIME.extent(1) ? a.SNAP_TIME(t) : 0.0f;
    // Assigning the whole array also zeroes the places not listed. A snapshot without a stored
    // time still gets its card, with time 0.
    v = {7.0f, static_cast<float>(t), 1.0f, 1.0f, 3.0f, static_cast<float>(t), time};
    if (!card("WDRESREF", 7)) return;
  }
}

HullSides hull_sides(int32_t U, int32_t f) {
  const MappingArrays& m = mapping_arrays;
  const int32_t NBELM = m.NBELM_ARR(U);
  HullSides h;
  h.first.reserve(static_cast<size_t>(NBELM) + 1);
  // The leading 0 makes first a running total: elements with 2, 0 and 3 loaded sides give 0, 2, 2,
  // 5.
  h.first.push_back(0);
  for (int32_t X = 1; X <= NBELM; ++X) {
    const float sign = m.LODIR_ARR(X, f, U) > 0 ? 1.0f : -1.0f;
    for (int32_t k = 1; k <= m.NLOSID_ARR(X, f, U); ++k) {
      // A side without a matched panel is left out here, so the writers need no test for it.
      if (m.LPANEL_ARR(k, X, f, U) == 0) continue;
      const int32_t code = side_code(m.LOSINO_ARR(k, X, f, U), m.NSIDE_ARR(X, f, U));
      h.sides.push_back({m.IEMIN_ARR(k, X, f, U), m.WETFAC_ARR(k, X, f, U) * sign,
                         static_cast<float>(code),
                         std::clamp(m.NNOLS_ARR(k, X, f, U), 0, max_side_nodes)});
    }
    // Pushed for elements without sides too, which keeps first indexable by element number; such
    // an element has an empty range.
    h.first.push_back(static_cast<int32_t>(h.sides.size()));
  }
  return h;
}

// Cards are built straight in the output buffer when framed_card_room gives space, and go one by
// one through write_side_card otherwise. Both ways use the same value, node count and code, so a
// change to the card's content must be made in both.
void WRHLTD(LoadCardWriter& cards, const HullSides& sides, int32_t X, int32_t unit, int32_t& NLSET,
            int32_t& LINO, int32_t i, int32_t LC, int32_t& status) {
  status = 0;
  NLSET = 1;
  const HullSide* from = sides.sides.data() + sides.first[static_cast<size_t>(X - 1)];
  const HullSide* to = sides.sides.data() + sides.first[static_cast<size_t>(X)];
  if (from == to) return;
  // Counted at the first snapshot alone, which makes the counter a number per snapshot.
  if (i == 1) load_file_counters.NCARD_EXT += static_cast<int32_t>(to - from);
  // The column of snapshot i; panel numbers count from 1, hence the - 1 where it is read.
  const float* pressure = &stru_load_input_arrays.PRESSURE_TD(1, i);
  const float lc = static_cast<float>(LC);
  // A card of n nodes: the load case, the element, n values and zeros to
  // the end of its last line.
  auto lines = [](int32_t n) { return (8 + n + 3) / 4; };
  size_t size = 0;
  // A line is 26 bytes. This total must match what the loop below writes, since the room is asked
  // for before any card is built.
  for (const HullSide* s = from; s != to; ++s) size += static_cast<size_t>(lines(s->nodes)) * 26;
  if (std::byte* at = framed_card_room(cards, unit, size)) {
    // The first two lines of every card of the element, the side's node
    // count and code filled in per card.
    std::byte head[52];
    const float first[4] = {lc, 1.0f, 0.0f, 0.0f},
                second[4] = {static_cast<float>(X), 0.0f, 0.0f, 0.0f};
    // The inner call builds the first line and returns where the second begins.
    framed_card_line(framed_card_line(head, "BEUSLO  ", first), "        ", second);
    // The panels of the sides a few elements on are fetched while these
    // cards are built: matched panels lie anywhere in the pressures.
    constexpr ptrdiff_t ahead = 16;
    // The end of the sides of all elements, not of this one, so the prefetch can reach into the
    // next elements and still stay inside the array.
    const HullSide* last = sides.sides.data() + sides.sides.size();
    int32_t written = 0;
    for (const HullSide* s = from; s != to; ++s) {
      if (last - s > ahead) __builtin_prefetch(pressure + s[ahead].panel - 1);
      const float value = s->factor * pressure[s->panel - 1];
      const float n = static_cast<float>(s->nodes);
      std::memcpy(at, head, sizeof head);
      // The four values of a line start at its byte 9, so these are the second and fourth values
      // of the second line, words 6 and 8 of the card. They are copied as bytes because the
      // positions are not aligned for a float.
      std::memcpy(at + 26 + 9 + 4, &n, 4);
      std::memcpy(at + 26 + 9 + 12, &s->code, 4);
      at += sizeof head;
      for (int32_t q = 0; q < s->nodes; q += 4) {
        float v[4];
        // The side has one uniform pressure, repeated for its nodes: with 6 nodes the second value
        // line holds it twice and then two zeros.
        for (int32_t c = 0; c < 4; ++c) v[c] = q + c < s->nodes ? value : 0.0f;
        at = framed_card_line(at, "        ", v);
      }
      written += lines(s->nodes);
    }
    // LINO moves on only after the whole batch has been accepted, so a failed batch leaves the
    // line count as it was.
    if (!framed_cards_added(cards, unit)) {
      pressure_card_failed("BEUSLO", LC, X);
      status = -12;
      return;
    }
    LINO += written;
    return;
  }
  for (const HullSide* s = from; s != to; ++s) {
    const float value = s->factor * pressure[s->panel - 1];
    if (write_side_card(cards, unit, lc, X, s->nodes, static_cast<int32_t>(s->code), value, nullptr,
                        LINO) < 0) {
      pressure_card_failed("BEUSLO", LC, X);
      status = -12;
      return;
    }
  }
}

// Two passes over snapshots and occurrences: the beam loads first, then the node and point loads.
// The second pass runs even when the beams are left out.
void WRMORS(LoadCardWriter& cards, int32_t U, int32_t& LINO, int32_t unit, int32_t& status) {
  status = 0;
  const StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const int32_t nocc = mapping_arrays.NSEL_ARR(U);
  const int32_t NB = s.NMOR_ELEM, NN = s.NNODLOAD;
  const bool statics = s.ISTATIC == 0;
  std::array<float, 20> v{};
  auto card = [&](const char* name, int32_t NW, int32_t ref) {
    int32_t st = 0;
    WRCARD(cards, unit, s.LFORM, name, v, NW, LINO, st);
    if (st >= 0) return true;
    card_failed(name);
    failed_card_reference(static_cast<int32_t>(v[0]),
                          "MORISON BEAM ELEMENT/NODES REFERENCE NO.= ", ref);
    status = -12;
    return false;
  };
  // A static part that was not read removes nothing.
  auto at = [](const auto& arr, auto... idx) { return arr.allocated() ? arr(idx...) : 0.0f; };
  auto beload1 = [&](float lc, int32_t elem, float s1, float s2, const Vec& q) {
    v = {};
    v[0] = lc;
    v[1] = 1.0f;
    v[3] = 1.0f;
    v[4] = static_cast<float>(elem);
    v[5] = s1;
    v[6] = s2;
    v[7] = 6.0f;
    // The same three components go to both ends, which makes the line load constant between s1 and
    // s2.
    for (int k = 0; k < 3; ++k) v[9 + k] = v[12 + k] = q[k];
    return card("BELOAD1", 16, elem);
  };
  const bool beams = NB > 0 && s.AUX_ONLY == 0 && a.MOR_ELEM.allocated();
  for (int32_t t = 1; t <= s.NSNAP && beams; ++t)
    for (int32_t i = 1; i <= nocc; ++i) {
      support::GEOCUR(U, i);
      const float lc = static_cast<float>((t - 1) * nocc + i);
      for (int32_t e = 1; e <= NB; ++e) {
        if (s.MOR_LOAD_KIND == 0) {
          if (!beload1(lc, a.MOR_ELEM(e), at(a.MOR_SECTION, 1, e, t), at(a.MOR_SECTION, 2, e, t),
                       {at(a.MOR_LOAD, 1, e, t), at(a.MOR_LOAD, 2, e, t), at(a.MOR_LOAD, 3, e, t)}))
            return;
          // The static part has sections of its own, which may differ from those of the dynamic
          // load. It is therefore removed by a second card with reversed sign rather than by
          // subtracting the values.
          if (statics && a.HS_ELEM.allocated() &&
              !beload1(lc, a.HS_ELEM(e), at(a.HS_SECTION, 1, e, t), at(a.HS_SECTION, 2, e, t),
                       {-at(a.HS_LOAD, 1, e, t), -at(a.HS_LOAD, 2, e, t), -at(a.HS_LOAD, 3, e, t)}))
            return;
        } else {
          v = {};
          v[0] = lc;
          v[1] = 1.0f;
          v[3] = 1.0f;
          v[4] = static_cast<float>(a.MOR_ELEM(e));
          v[5] = 9.0f;
          // Here the nine values of both parts stand at the same places, so the static part is
          // subtracted within the one card.
          for (int k = 1; k <= 9; ++k)
            v[8 + k] = at(a.MOR_LOAD3, k, e, t) - (statics ? at(a.HS_LOAD3, k, e, t) : 0.0f);
          if (!card("BELLO2", 18, a.MOR_ELEM(e))) return;
        }
      }
    }
  // Limited to the entries that NODEN holds, whatever NPOINT says.
  const int32_t points =
      std::min<int32_t>(s.NPOINT, static_cast<int32_t>(stru_input_tables.NODEN.extent(1)));
  for (int32_t t = 1; t <= s.NSNAP; ++t)
    for (int32_t i = 1; i <= nocc; ++i) {
      support::GEOCUR(U, i);
      const float lc = static_cast<float>((t - 1) * nocc + i);
      for (int32_t n = 1; n <= NN && a.MOR_NODE.allocated(); ++n) {
        const int32_t node = a.MOR_NODE(n);
        // A node-load position of node 0 names no node: it has no card.
        if (node != 0) {
          v = {};
          v[0] = lc;
          v[1] = 1.0f;
          v[4] = static_cast<float>(node);
          v[5] = 6.0f;
          for (int k = 1; k <= 6; ++k) v[5 + k] = at(a.MOR_NODE_LOAD, k, n, t);
          if (!card("BNLOAD", 12, node)) return;
        }
        // The static entry has its own node number and is tested separately, so it gets its card
        // even where the dynamic entry at the same position names no node.
        if (!statics || !a.HS_NODE.allocated() || a.HS_NODE(n) == 0) continue;
        v = {};
        v[0] = lc;
        v[1] = 1.0f;
        v[4] = static_cast<float>(a.HS_NODE(n));
        v[5] = 6.0f;
        // The static part has forces alone; the three moment words stay 0 from the reset above.
        for (int k = 1; k <= 3; ++k) v[5 + k] = -at(a.HS_NODE_LOAD, k, n, t);
        if (!card("BNLOAD", 12, a.HS_NODE(n))) return;
      }
      for (int32_t p = 1; p <= points; ++p) {
        v = {};
        v[0] = lc;
        v[4] = static_cast<float>(stru_input_tables.NODEN(p));
        v[5] = 3.0f;
        // A point without a force series still gets its card, with zero forces, so the number of
        // cards does not depend on what was read.
        const bool have = a.POINT_FORCE_TD.allocated() && p <= a.POINT_FORCE_TD.extent(3);
        for (int k = 1; k <= 3; ++k) v[5 + k] = have ? a.POINT_FORCE_TD(k, t, p) : 0.0f;
        if (!card("BNLOAD", 9, stru_input_tables.NODEN(p))) return;
      }
    }
}

}  // namespace tavik::stru

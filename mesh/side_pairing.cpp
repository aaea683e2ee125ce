/*
 * Pairs the points of two facing sides so that both outputs have the same number of points. After
 * the first pair is chosen, the walk holds two near points, C and N, and two far points, F and G,
 * and compares their x, which is expected to fall along both sides. A pass either writes the pair
 * C, F or drops a point from the side that is too dense. Where the far side does not reach, far
 * points are constructed. The last two pairs are appended after the walk, and the total count is
 * returned.
 */
#include "mesh/side_pairing.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "mesh/free_surface.hpp"
#include "mesh/free_surface_state.hpp"

namespace tavik::mesh {

namespace {

struct Pt {
  float x = 0.0f, y = 0.0f;
};

}  // namespace

int32_t pair_tunnel_sides(const SidePairingInput& in, const Line& tx, const Line& ty,
                          const Line& sx, const Line& sy, Line& ux, Line& uy, Line& vx, Line& vy) {
  constexpr std::string_view routine = "pair_tunnel_sides";
  const int32_t nt = in.nt, ns = in.ns;
  // The code below reads tx(3) and sx(ns - 1), which sets these minimum lengths.
  if (nt < 3 || ns < 2) {
    free_surface_error({"ERROR: Error detected in pair_tunnel_sides",
                        "The sides of a rectangular sheet are too short: " + std::to_string(nt) +
                            " and " + std::to_string(ns) + " points."});
  }
  const auto T = [&](int32_t k) { return Pt{tx(k), ty(k)}; };
  const auto S = [&](int32_t k) { return Pt{sx(k), sy(k)}; };
  const int32_t p = nt - in.ngeo;
  // Moves x by 1/rem of its distance to tx(p), so repeated steps with falling rem end there: from
  // 10 toward 4 with rem = 3, 2, 1 it gives 8, 6, 4.
  const auto toward_pivot = [&](float x, int32_t rem) {
    return rem > 0 ? tx(p) + (x - tx(p)) * static_cast<float>(rem - 1) / static_cast<float>(rem)
                   : tx(p);
  };
  const auto inside_near = [&](float x) { return in.xa < x && x < in.xf; };

  ux(1) = tx(1);
  uy(1) = ty(1);
  const float xs = in.mode == 0 ? tx(1) : in.xstart;

  int32_t a = 2;
  // Skips a near point strictly between xa and xf when its step is at most half of dnear. The same
  // rule then applies to the next one; at most one point is skipped each time.
  if (2.0f * (tx(1) - tx(2)) <= in.dnear && inside_near(tx(2))) a = 3;
  int32_t b = a + 1;
  if (a + 1 <= nt && 2.0f * (tx(a) - tx(a + 1)) <= in.dnear && inside_near(tx(a + 1))) b = a + 2;
  if (b > nt) {
    free_surface_error(
        {"ERROR: Error detected in pair_tunnel_sides",
         "The near side of a rectangular sheet is too short: " + std::to_string(nt) + " points."});
  }
  const float tx_ns = tx(std::min(ns, nt));
  Pt C = T(a), N = T(b);
  int32_t rem = p - b;

  Pt V1;
  // Records how much of S is used: 0 for none, 1 to ns for the last index taken, ns + 1 for all of
  // it.
  int32_t j = 0;
  if (in.mode == 1 && in.xstart > sx(1)) {
    V1 = {in.xstart, in.ystart};
    j = 0;
  } else if (in.mode == 0 && tx(1) > sx(1)) {
    // With dfar = 2, a start 1 or more ahead of S(1) gets its own far point; a nearer one snaps to
    // S(1).
    if (2.0f * (tx(1) - sx(1)) >= in.dfar) {
      V1 = {tx(1), sy(1)};
      j = 0;
    } else {
      V1 = S(1);
      j = 1;
    }
  } else if (sx(ns) < xs && xs <= sx(1)) {
    // Last far point ahead of the start; none (i = 0) when the start is at S(1).
    int32_t i = 0;
    for (int32_t m = 1; m <= ns; ++m)
      if (sx(m) > xs) i = m;
    if (in.mode == 0) {
      j = i + 1;
      V1 = S(j);
    } else {
      j = i;
      V1 = {-in.xstart, in.ystart};
    }
  } else if (in.mode == 0) {
    if (2.0f * std::fabs(sx(ns) - tx(1)) < in.dfar) {
      V1 = S(ns);
      j = ns;
    } else {
      V1 = {tx(1), sy(ns)};
      j = ns + 1;
    }
  } else {
    V1 = {-in.xstart, in.ystart};
    j = ns + 1;
  }
  vx(1) = V1.x;
  vy(1) = V1.y;

  Pt F, G;
  int32_t r = 0;
  // Stays false where the branch below sets G itself; otherwise r, the index F was taken from,
  // decides G.
  bool choose_g = false;
  if (j == 0) {
    if (2.0f * std::fabs(sx(1) - tx(2)) < in.dfar) {
      F = S(1);
      r = 1;
      choose_g = true;
    } else {
      F = {tx(2), sy(1)};
      if (2.0f * std::fabs(tx(3) - sx(1)) >= in.dfar) {
        G = {tx(3), sy(1)};
        j = 0;
      } else {
        G = S(1);
        j = 1;
      }
    }
  } else {
    if (j + 1 < ns) {
      r = 2.0f * in.dfar > sx(j + 1) + sx(j + 2) - 2.0f * sx(j) ? j + 1 : j + 2;
      F = S(r);
    } else if (j + 1 == ns) {
      F = S(ns);
      r = ns;
    } else {
      F = 2.0f * (sx(ns) - tx(2)) >= tx(2) - tx_ns ? Pt{tx(2), sy(ns)}
                                                   : Pt{toward_pivot(V1.x, rem), sy(ns)};
      r = ns + 1;
    }
    choose_g = true;
  }
  if (choose_g) {
    if (r + 1 < ns) {
      // Compares the near step with the mean distance of the next two far points. For distances
      // 1.5 and 3, a near step of 1 takes r + 1 and a step of 4 takes r + 2.
      j = 2.0f * (tx(3) - tx(2)) > sx(r + 1) + sx(r + 2) - 2.0f * sx(r) ? r + 1 : r + 2;
      G = S(j);
    } else if (r + 1 == ns) {
      G = S(ns);
      j = ns;
    } else {
      G = 2.0f * (sx(ns) - tx(3)) >= tx(3) - tx_ns ? Pt{tx(3), sy(ns)}
                                                   : Pt{toward_pivot(F.x, rem), sy(ns)};
      j = ns + 1;
    }
  }

  int32_t k = 1;
  Pt Z;
  // Chooses the next G once the old one has moved into F, so it must run after F = G.
  const auto rule_f = [&]() {
    if (j == 0) {
      // Jumps to S(1) once N is nearer to it than to F: with F.x = 10 and sx(1) = 5, N.x = 7 takes
      // S(1) but N.x = 8 constructs a point there.
      if (sx(1) >= N.x || F.x - N.x > N.x - sx(1)) {
        G = S(1);
        j = 1;
      } else {
        G = {N.x, sy(1)};
      }
    } else if (j < ns) {
      ++j;
      G = S(j);
    } else if (j == ns) {
      const float g = sx(ns - 1) - sx(ns);
      // Steps at least half the last far spacing beyond S: with g = 4 and sx(ns) = 10, Z.x = 9
      // gives 8 and Z.x = 7 gives 7.
      G = g >= 2.0f * (sx(ns) - Z.x) ? Pt{sx(ns) - g / 2.0f, sy(ns)} : Pt{Z.x, sy(ns)};
      j = ns + 1;
    } else {
      G = Z;
    }
  };
  const auto advance_near = [&]() {
    C = N;
    ++b;
    N = T(b);
    --rem;
  };
  // Every step advances the near side or the far cursor, except a far skip
  // past the end of S; the guard stops a walk that would not end.
  int64_t guard = 4 * static_cast<int64_t>(nt + ns) + 100;
  // With falling x this also keeps b below nt, so T(b + 1) exists inside the loop.
  while (N.x > tx(nt)) {
    if (--guard < 0) {
      free_surface_error({"ERROR: Error detected in pair_tunnel_sides",
                          "The sides of a rectangular sheet cannot be paired."});
    }
    if (rem > 0) {
      // Z is derived from G before the shift, hence from the point that is F when rule_f uses it.
      Z = {toward_pivot(G.x, rem), sy(ns)};
    } else {
      const float dx = tx(b + 1) - tx(p), dy = ty(b + 1) - ty(p);
      const float rho = std::sqrt(dx * dx + dy * dy);
      Z = {tx(p) - rho * std::cos(in.phi), sy(ns) + rho * std::sin(in.phi)};
    }
    bool emit = false;
    if (C.x < F.x) {
      // The far side is denser here: G has not passed C either, so F is dropped without output.
      if (C.x <= G.x && sx(ns) < F.x && F.x < sx(1)) {
        F = G;
        rule_f();
      } else {
        emit = true;
      }
    } else if (F.x <= N.x && inside_near(C.x)) {
      advance_near();
    } else {
      emit = true;
    }
    if (emit) {
      // Counts the pair about to be written and the two appended after the loop.
      check_capacity(routine, "points on a side of a rectangular sheet", k + 3, line_capacity);
      ++k;
      ux(k) = C.x;
      uy(k) = C.y;
      vx(k) = F.x;
      vy(k) = F.y;
      // N must advance before rule_f, which compares against it.
      advance_near();
      F = G;
      rule_f();
    }
  }
  check_capacity(routine, "points on a side of a rectangular sheet", k + 2, line_capacity);
  // Both windows still hold unwritten points when N reaches the end; without any pass the result
  // is three pairs.
  ux(k + 1) = C.x;
  uy(k + 1) = C.y;
  vx(k + 1) = F.x;
  vy(k + 1) = F.y;
  ux(k + 2) = N.x;
  uy(k + 2) = N.y;
  vx(k + 2) = G.x;
  vy(k + 2) = G.y;
  return k + 2;
}

}  // namespace tavik::mesh

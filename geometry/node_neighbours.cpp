/*
 * Gives each sheet node four panel slots with weights and lists them in a text table.
 * FIND_NEIGHBOUR numbers all sheets first, since an edge search may look into later ones, then
 * walks the nodes sheet by sheet. An interior node takes the four panels around it; an edge node
 * takes two panels of its own sheet, a corner node one, and search_sheet_neighbours fills the
 * remaining slots and sets all four weights. Slots carries one node's result from these steps to
 * the output arrays and the table.
 */
#include "geometry/node_neighbours.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::geometry {
namespace {

struct D3 {
  double x, y, z;
};
D3 operator-(D3 a, D3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(D3 a, D3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
double norm(D3 a) {
  return std::sqrt(dot(a, a));
}

// One sheet's numbering: first position, first panel number, NP1, NP2.
struct SheetIndex {
  int64_t A = 0;  // positions of the earlier sheets
  int64_t P = 0;  // panels of the earlier sheets
  int32_t n1 = 0, n2 = 0, kind = 0;
  // K and J are 1-based and count the ghost ring. With n1 = 6 and n2 = 5, the first real panel (2,
  // 2) is position A + 8 and number 1 in the sheet, the last (5, 4) is A + 23 and number 12.
  // in_sheet holds only for real panels.
  int64_t position(int32_t K, int32_t J) const { return A + int64_t{J - 1} * n1 + K; }
  int32_t in_sheet(int32_t K, int32_t J) const { return (J - 2) * (n1 - 2) + (K - 1); }
};

// The four slots of the node being worked on.
struct Slots {
  // geo is a position, panel a number over all sheets, own a number within the panel's sheet, or 0
  // where the slot merely repeats another.
  int32_t geo[4] = {0, 0, 0, 0}, panel[4] = {0, 0, 0, 0}, own[4] = {0, 0, 0, 0};
  float w[4] = {0, 0, 0, 0};
};

// Keeps a reference to the inputs, which must outlive it; sheets must be complete before the first
// search.
struct Finder {
  const NeighbourInputs& in;
  std::vector<SheetIndex> sheets;

  D3 xct(int64_t g) const { return {(*in.xct)(1, g), (*in.xct)(2, g), (*in.xct)(3, g)}; }
  D3 corner(int64_t g, int q) const {
    return {(*in.xcorner)(q, g), (*in.xcorner)(4 + q, g), (*in.xcorner)(8 + q, g)};
  }
  void put(Slots& s, int slot, const SheetIndex& sh, int32_t K, int32_t J) const {
    s.geo[slot] = static_cast<int32_t>(sh.position(K, J));
    // Set before panel, which adds the earlier sheets' panels to it: own 1 after 12 panels gives
    // panel 13.
    s.own[slot] = sh.in_sheet(K, J);
    s.panel[slot] = static_cast<int32_t>(sh.P + s.own[slot]);
  }
  void copy_slot(Slots& s, int to, int from) const {
    // A filler that keeps the indices of an unused slot valid. Wherever a slot is copied its
    // weight is set to 0, so the repeated panel is not counted twice.
    s.geo[to] = s.geo[from], s.panel[to] = s.panel[from], s.own[to] = 0;
  }
  D3 from_node(const Slots& s, int slot, D3 P) const { return xct(s.geo[slot]) - P; }

  // Inverse-distance weights between slots a and b.
  void pair_weights(Slots& s, int a, int b, D3 P) const {
    // Each weight uses the other slot's distance: distances 1 and 3 give 0.75 and 0.25, and a
    // single zero distance gives 1 and 0 without dividing by it.
    const double da = norm(from_node(s, a, P)), db = norm(from_node(s, b, P));
    s.w[a] = static_cast<float>(db / (da + db));
    s.w[b] = static_cast<float>(da / (da + db));
  }
  // Normalised inverse squares over slots 0..2, slot 3 weight 0.
  void three_weights(Slots& s, D3 P) const {
    // Distances 1, 1 and 2 give inverses 1, 1 and 0.25, so weights of about 0.444, 0.444 and
    // 0.111.
    float inv[3], sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const D3 d = from_node(s, i, P);
      inv[i] = static_cast<float>(1.0 / dot(d, d));
      sum += inv[i];
    }
    for (int i = 0; i < 3; ++i) s.w[i] = static_cast<float>(double{inv[i]} / sum);
    s.w[3] = 0.0f;
  }
  void four_weights(Slots& s, D3 P) const {
    const D3 d[4] = {from_node(s, 0, P), from_node(s, 1, P), from_node(s, 2, P),
                     from_node(s, 3, P)};
    const double a[3] = {d[0].x, d[0].y, d[0].z}, b[3] = {d[1].x, d[1].y, d[1].z},
                 c[3] = {d[2].x, d[2].y, d[2].z}, e[3] = {d[3].x, d[3].y, d[3].z};
    inverse_square_weights(a, b, c, e, s.w);
  }

  // Distance from P to the outline of a panel, in double.
  double outline_distance(int64_t g, D3 P) const {
    double best = std::numeric_limits<double>::max();
    for (int q = 1; q <= 4; ++q) {
      // The modulus closes the outline, side 4 running from corner 4 back to corner 1. A point
      // well inside the panel still gets its distance to the nearest side, not zero.
      const D3 A = corner(g, q), B = corner(g, q % 4 + 1), e = B - A;
      const double ee = dot(e, e);
      D3 c;
      // A side of almost no length, as where two corners coincide, would divide by zero in the
      // projection, so its midpoint stands for it.
      if (ee < 2.220446049250313e-16) {
        c = {0.5 * (A.x + B.x), 0.5 * (A.y + B.y), 0.5 * (A.z + B.z)};
      } else {
        // Clamping keeps the foot of the perpendicular on the side; beyond either end the nearest
        // point is that corner.
        const double t = std::clamp(dot(P - A, e) / ee, 0.0, 1.0);
        c = {A.x + t * e.x, A.y + t * e.y, A.z + t * e.z};
      }
      best = std::min(best, norm(P - c));
    }
    return best;
  }

  // Completes slots s..3 (s = 1 or 2, 0-based) of an edge node at P.
  void search_sheet_neighbours(int32_t own_sheet, D3 P, int s, Slots& slots) const {
    // The centimetre tolerance in non-dimensional length: a reference length of 100 m gives
    // 0.0001.
    const double t = 0.01 / in.ALENGTH;
    const int32_t own_kind = sheets[own_sheet - 1].kind;
    struct Candidate {
      int32_t sheet, J, K;
      double d2;
    };
    Candidate c[9];
    int d = 0;
    for (int32_t k = 1; k <= in.nsheet; ++k) {
      const SheetIndex& sh = sheets[k - 1];
      // Only other sheets of the same kind count, so a hull node at the waterline takes no
      // free-surface panel.
      if (k == own_sheet || sh.kind != own_kind) continue;
      for (int32_t J = 1; J <= sh.n2; ++J)
        for (int32_t K = 1; K <= sh.n1; ++K) {
          const int64_t g = sh.position(K, J);
          // Ghost positions have all-zero corners and would otherwise match a node near the
          // origin.
          if ((*in.interior_flag)(g) == 0 || outline_distance(g, P) > t) continue;
          // d counts every match, but only the first nine in scan order are stored, and the
          // nearest are chosen among those.
          if (d < 9) {
            const D3 r = xct(g) - P;
            c[d] = {k, J, K, dot(r, r)};
          }
          ++d;
        }
    }
    const int stored = std::min(d, 9);
    // The nearest three stored candidates, ties to the earlier one.
    int order[9];
    for (int i = 0; i < stored; ++i) order[i] = i;
    std::stable_sort(order, order + stored, [&](int a, int b) { return c[a].d2 < c[b].d2; });
    auto take = [&](int slot, int cand) {
      put(slots, slot, sheets[c[cand].sheet - 1], c[cand].K, c[cand].J);
    };
    const bool body = own_kind == 1 || own_kind == 2;
    // d panels join the s already in place. With fewer than four in total the spare slots repeat
    // slot 0 at zero weight, and the weighting follows the number of distinct panels.
    if (d == 0) {
      for (int i = s; i < 4; ++i) copy_slot(slots, i, 0);
      if (s == 1) {
        slots.w[0] = 1, slots.w[1] = slots.w[2] = slots.w[3] = 0;
      } else {
        pair_weights(slots, 0, 1, P);
        slots.w[2] = slots.w[3] = 0;
      }
    } else if (d == 1) {
      take(s, 0);
      for (int i = s + 1; i < 4; ++i) copy_slot(slots, i, 0);
      if (s == 1) {
        pair_weights(slots, 0, 1, P);
        slots.w[2] = slots.w[3] = 0;
      } else if (own_kind < 3) {
        slots.w[0] = slots.w[1] = slots.w[2] = 0.33333334f, slots.w[3] = 0;
      } else {
        three_weights(slots, P);
      }
    } else if (d == 2) {
      // Both matches are used, so their order by distance does not matter here.
      take(s, 0);
      take(s + 1, 1);
      if (s == 1) {
        copy_slot(slots, 3, 0);
        if (body)
          slots.w[0] = slots.w[1] = slots.w[2] = 0.33333334f, slots.w[3] = 0;
        else
          three_weights(slots, P);
      } else if (body) {
        for (float& w : slots.w) w = 0.25f;
      } else {
        four_weights(slots, P);
      }
    } else {
      // A corner node (s = 1) takes the nearest three, an edge node (s = 2) the nearest two.
      for (int i = s; i < 4; ++i) take(i, order[i - s]);
      if (s == 1 && body) {
        for (float& w : slots.w) w = 0.25f;
      } else {
        four_weights(slots, P);
      }
    }
  }
};

// Which corner of numerical panel (K, J) node (k, j) is: its corners are
// nodes (K, J), (K, J-1), (K-1, J-1), (K-1, J).
int corner_of(int32_t K, int32_t J, int32_t k, int32_t j) {
  // Valid only when the node really is a corner of the panel; other pairs still return a number
  // from 1 to 4.
  if (k == K) return j == J ? 1 : 2;
  return j == J - 1 ? 3 : 4;
}

}  // namespace

// Every distance must be non-zero, since an infinite inverse leaves no usable weights. Distances
// 1, 1, 1 and 2 give about 0.308 three times and 0.077.
void inverse_square_weights(const double d1[3], const double d2[3], const double d3[3],
                            const double d4[3], float w[4]) {
  const double* d[4] = {d1, d2, d3, d4};
  float inv[4], sum = 0.0f;
  for (int i = 0; i < 4; ++i) {
    inv[i] = static_cast<float>(1.0 / (d[i][0] * d[i][0] + d[i][1] * d[i][1] + d[i][2] * d[i][2]));
    sum += inv[i];
  }
  for (int i = 0; i < 4; ++i) w[i] = static_cast<float>(double{inv[i]} / sum);
}

void FIND_NEIGHBOUR(int32_t unit, const NeighbourInputs& in, const NodeNeighbours& out) {
  Finder f{in, {}};
  int64_t A = 0, P = 0;
  for (int32_t k = 1; k <= in.nsheet; ++k) {
    SheetIndex s{A, P, (*in.NP1)(k), (*in.NP2)(k), (*in.KP)(k)};
    f.sheets.push_back(s);
    A += int64_t{s.n1} * s.n2;
    P += int64_t{s.n1 - 2} * (s.n2 - 2);
  }
  const int32_t info = input::get_free_unit();
  rt::OpenSpec open_spec;
  open_spec.file = "neighbor.info";
  open_spec.status = rt::FileStatus::Replace;
  // The first failure of the table's open or writes is the one reported.
  rt::IoStatus written = rt::open_unit(info, open_spec);
  // After a failure further writes are skipped while the node loop goes on filling the arrays; the
  // stop comes after the loop.
  const auto write_info = [&](const auto&... items) {
    if (written.ok()) written = rt::write_list(info, items...);
  };
  int32_t node = 0;
  for (int32_t sheet = 1; sheet <= in.nsheet; ++sheet) {
    const SheetIndex& sh = f.sheets[sheet - 1];
    const int32_t n1 = sh.n1, n2 = sh.n2;
    for (int32_t j = 1; j <= n2 - 1; ++j)
      for (int32_t k = 1; k <= n1 - 1; ++k) {
        ++node;
        Slots s;
        const bool edge_k = k == 1 || k == n1 - 1, edge_j = j == 1 || j == n2 - 1;
        // The node's position: the corner of a panel of its own sheet.
        auto node_position = [&](int32_t K, int32_t J) {
          return f.corner(sh.position(K, J), corner_of(K, J, k, j));
        };
        if (!edge_k && !edge_j) {
          f.put(s, 0, sh, k, j), f.put(s, 1, sh, k + 1, j), f.put(s, 2, sh, k, j + 1),
              f.put(s, 3, sh, k + 1, j + 1);
          // Equal weights on the hull kinds; elsewhere the weights follow the distances from the
          // node to the collocation points.
          if (sh.kind < 3) {
            for (float& w : s.w) w = 0.25f;
          } else {
            f.four_weights(s, node_position(k, j));
          }
        } else if (edge_k && edge_j) {
          // The one real panel at this sheet corner, inside the ghost ring.
          const int32_t K = k == 1 ? 2 : n1 - 1, J = j == 1 ? 2 : n2 - 1;
          f.put(s, 0, sh, K, J);
          f.search_sheet_neighbours(sheet, node_position(K, J), 1, s);
        } else {
          // The two real panels that share this edge node, one on each side of it along the edge.
          // Either has the node as a corner; the first supplies its position.
          int32_t K1, J1, K2, J2;
          if (k == 1)
            K1 = 2, J1 = j, K2 = 2, J2 = j + 1;
          else if (k == n1 - 1)
            K1 = n1 - 1, J1 = j, K2 = n1 - 1, J2 = j + 1;
          else if (j == 1)
            K1 = k + 1, J1 = 2, K2 = k, J2 = 2;
          else
            K1 = k + 1, J1 = n2 - 1, K2 = k, J2 = n2 - 1;
          f.put(s, 0, sh, K1, J1), f.put(s, 1, sh, K2, J2);
          f.search_sheet_neighbours(sheet, node_position(K1, J1), 2, s);
        }
        for (int q = 0; q < 4; ++q) {
          (*out.node_geo_index)(q + 1, node) = s.geo[q];
          (*out.node_panel)(q + 1, node) = s.panel[q];
          (*out.node_weights)(q + 1, node) = s.w[q];
        }
        // The weights are rounded to single precision, so their sum is compared with a tolerance;
        // a mismatch is reported and the run continues.
        if (std::fabs(s.w[0] + s.w[1] + s.w[2] + s.w[3] - 1.0f) > 1e-5f)
          (void)rt::write_list(unit, "weight of node", node, "/= 1");
        write_info(" nodal point", node, " sheet number", sheet);
        write_info(" numerical panel indices");
        write_info(s.geo[0], s.geo[1], s.geo[2], s.geo[3]);
        write_info(" physical  panel indices");
        write_info(s.panel[0], s.panel[1], s.panel[2], s.panel[3]);
        write_info(" physical  panel indices in sheet");
        write_info(s.own[0], s.own[1], s.own[2], s.own[3]);
        write_info(s.w[0], s.w[1], s.w[2], s.w[3]);
      }
  }
  // Closing is checked too, since a write error may surface only then.
  if (written.ok()) written = rt::close_unit(info);
  if (!written.ok())
    support::stop_result_failure(unit, "ERROR: Not able to write into file.", "FIND_NEIGHBOUR",
                                 open_spec.file, written);
}

}  // namespace tavik::geometry

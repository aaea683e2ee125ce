/*
 * Finds the hydrodynamic panel, or symmetry image of one, that lies at a given point and faces the
 * right way. Candidates are tried from the nearest centroid outwards, each judged by area and then
 * by angle, until one passes or the passes run out. FNDPAN takes the candidates from a box tree
 * when build_panel_index has made one for the same panels and images, and otherwise from a full
 * scan; both routes share the distance formula and tie rule, so they pick the same candidate. The
 * tree lives in panel_search_state and must be rebuilt when the panel centroids change. TNKEMP
 * separately sets the empty-tank flags.
 */
#include "stru/panel_search.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <queue>

#include "stru/stru_state.hpp"

namespace tavik::stru {

namespace {

constexpr float start_distance = 1.0e12f;  // squared; a coordinate 1.0e6 away is never examined
// A slightly smaller value than pi_single, so opposite normals can come out a little above 180
// degrees; the upper bound in test_candidate allows for that.
constexpr float pi_search = 3.1415925f;
constexpr int32_t leaf_size = 8;

// Signs (x, y) of image codes 1 to 4.
constexpr float image_sx[5] = {0, 1, 1, -1, -1};
// Entry 0 is a filler, since codes count from 1 and index these tables directly.
constexpr float image_sy[5] = {0, 1, -1, -1, 1};

struct Candidate {
  int32_t panel;  // 1..NPANEL
  float sx, sy;
};

// Candidates number the panels of the first image, then those of the second, and so on. With
// NPANEL = 100, candidate 250 has position 2 and is panel 50 under the code IMGCODE[2].
Candidate candidate_of(int32_t c, int32_t NPANEL, std::span<const int32_t> IMGCODE) {
  const int32_t position = (c - 1) / NPANEL;
  const int32_t code = IMGCODE[static_cast<size_t>(position)];
  return {c - position * NPANEL, image_sx[code], image_sy[code]};
}

// The squared coordinate differences of the centroid (sx cx, sy cy, cz)
// from P, as the search forms them.
struct Distance {
  float dx2, dy2, dz2, sum;
};
Distance distance(float x, float y, float z, const std::array<float, 3>& P) {
  const float dx = x - P[0], dy = y - P[1], dz = z - P[2];
  Distance d{dx * dx, dy * dy, dz * dz, 0.0f};
  // The order of the additions is part of the result: scan and tree compare these single-precision
  // sums for equality, so both must form them alike.
  d.sum = d.dx2 + d.dy2;
  d.sum = d.sum + d.dz2;
  return d;
}

// The candidate's image centroid.
std::array<float, 3> image_centre(int32_t c, int32_t NPANEL, std::span<const int32_t> IMGCODE) {
  const Candidate k = candidate_of(c, NPANEL, IMGCODE);
  const auto& C = hydro_panel_arrays.PANEL_CENTRE;
  return {k.sx * C(1, k.panel), k.sy * C(2, k.panel), C(3, k.panel)};
}

// Heron's area from the three side lengths, |radicand| as the search takes it.
float heron_abs(const std::array<float, 3>& a, const std::array<float, 3>& b,
                const std::array<float, 3>& c) {
  auto len = [](const std::array<float, 3>& u, const std::array<float, 3>& v) {
    const float x = u[0] - v[0], y = u[1] - v[1], z = u[2] - v[2];
    return std::sqrt(x * x + y * y + z * z);
  };
  const float la = len(a, b), lb = len(b, c), lc = len(c, a);
  const float s = 0.5f * (la + lb + lc);
  // For a point on a panel edge rounding can make the radicand slightly negative; the absolute
  // value keeps the root real.
  return std::sqrt(std::fabs(s * (s - la) * (s - lb) * (s - lc)));
}

float area_sum(int32_t c, int32_t NPANEL, std::span<const int32_t> IMGCODE,
               const std::array<float, 3>& P) {
  const Candidate k = candidate_of(c, NPANEL, IMGCODE);
  const auto& K = hydro_panel_arrays.PANEL_CORNER;
  std::array<std::array<float, 3>, 4> corner{};
  for (int j = 1; j <= 4; ++j)
    corner[static_cast<size_t>(j - 1)] = {k.sx * K(1, j, k.panel), k.sy * K(2, j, k.panel),
                                          K(3, j, k.panel)};
  float A = 0.0f;
  for (size_t j = 0; j < 4; ++j) A += heron_abs(corner[j], corner[(j + 1) % 4], P);
  return A;
}

enum class Verdict { accepted, area, reversed, angle };

Verdict test_candidate(int32_t c, int32_t NPANEL, std::span<const int32_t> IMGCODE,
                       const std::array<float, 3>& N, int32_t LREVERSE,
                       const std::array<float, 3>& P, float DISTOL, float ANGTOL) {
  const Candidate k = candidate_of(c, NPANEL, IMGCODE);
  const float A = area_sum(c, NPANEL, IMGCODE, P);
  // DISTOL is a percentage: a sum of 1.5 against an area of 1 is 50 percent over. The area test
  // comes first, so a candidate that fails it never reaches the angle counts.
  if (A / hydro_panel_arrays.PANEL_AREA(k.panel) - 1.0f > DISTOL / 100.0f) return Verdict::area;
  const auto& M = hydro_panel_arrays.PANEL_NORMAL;
  float cosine =
      N[0] * (k.sx * M(1, k.panel)) + N[1] * (k.sy * M(2, k.panel)) + N[2] * M(3, k.panel);
  // Only the lowest bit counts, so 1 and -1 both mean reversed.
  if ((LREVERSE & 1) != 0) cosine = -cosine;
  if (std::fabs(cosine) > 1.0f) cosine = cosine < 0.0f ? -1.0f : 1.0f;
  const float angle = std::fabs(std::acos(cosine) * 180.0f / pi_search);
  // With ANGTOL 30 an angle of 160 is reversed, 20 is accepted and 90 fails as an angle.
  if (180.0f - ANGTOL < angle && angle < 180.0f + ANGTOL) return Verdict::reversed;
  if (angle <= ANGTOL) return Verdict::accepted;
  return Verdict::angle;
}

// One pass of the literal scan over the candidates of list (rising
// numbers): the best not yet examined, 0 when none.
template <class List>
int32_t scan_pass(const List& list, int32_t NPANEL, std::span<const int32_t> IMGCODE,
                  const std::array<float, 3>& P, std::span<const int32_t> examined) {
  float D = start_distance;
  int32_t best = 0;
  for (const int32_t c : list) {
    if (std::find(examined.begin(), examined.end(), c) != examined.end()) continue;
    const std::array<float, 3> x = image_centre(c, NPANEL, IMGCODE);
    const Distance d = distance(x[0], x[1], x[2], P);
    // At equal sums the later candidate wins, because the sum is compared with <=. If the whole
    // distance lies along one axis, the strict test on that coordinate fails and the earlier one
    // stays. The list must therefore come in rising numbers.
    if (d.dx2 < D && d.dy2 < D && d.dz2 < D && d.sum <= D) {
      best = c;
      D = d.sum;
    }
  }
  return best;
}

// Every candidate number 1..count in order, without storing them.
struct AllCandidates {
  int32_t count;
  struct It {
    int32_t c;
    int32_t operator*() const { return c; }
    It& operator++() {
      ++c;
      return *this;
    }
    bool operator!=(const It& o) const { return c != o.c; }
  };
  It begin() const { return {1}; }
  It end() const { return {count + 1}; }
};

// The search's passes over the candidates that next_pass hands out.
template <class NextPass>
PanelSearchResult run_passes(int32_t NPANEL, std::span<const int32_t> IMGCODE,
                             const std::array<float, 3>& N, int32_t LREVERSE,
                             const std::array<float, 3>& P, float DISTOL, float ANGTOL,
                             NextPass&& next_pass) {
  PanelSearchResult r;
  std::array<int32_t, max_search_passes> examined{};
  for (int32_t pass = 0; pass < max_search_passes; ++pass) {
    const int32_t c =
        next_pass(std::span<const int32_t>(examined.data(), static_cast<size_t>(pass)));
    // Zero means that no candidate is left; the counts so far go back with the result.
    if (c == 0) return r;
    // Recorded before the test, so a rejected candidate is skipped by the passes that follow.
    examined[static_cast<size_t>(pass)] = c;
    switch (test_candidate(c, NPANEL, IMGCODE, N, LREVERSE, P, DISTOL, ANGTOL)) {
      case Verdict::accepted:
        // This is the candidate number, image included, not the bare panel number.
        r.IPANEL = c;
        return r;
      case Verdict::area:
        ++r.NAREA;
        break;
      case Verdict::reversed:
        ++r.NREVERSED;
        break;
      case Verdict::angle:
        ++r.NANGLE;
        break;
    }
  }
  return r;
}

// The same conditions as the first comparison in scan_pass, so the tree admits exactly the
// candidates that a scan could pick.
bool eligible(const Distance& d) {
  return d.dx2 < start_distance && d.dy2 < start_distance && d.dz2 < start_distance &&
         d.sum <= start_distance;
}

// A lower bound of every single-precision squared distance from P to a
// point of the box (the slack covers the rounding of the differences).
double box_bound(const PanelIndex::Node& n, const std::array<float, 3>& P) {
  double s = 0.0;
  for (size_t i = 0; i < 3; ++i) {
    // The gap to the box along one axis: for a box from 2 to 5 it is 1 at P = 1, 0 at P = 3 and 2
    // at P = 7.
    const double g = std::max({double(n.lo[i]) - P[i], double(P[i]) - n.hi[i], 0.0});
    s += g * g;
  }
  return s * (1.0 - 1.0e-5);
}

// The k smallest distances' largest (ties kept), then every eligible
// candidate at most that far, in rising candidate numbers. full: fewer
// than k eligible candidates exist, so the list holds them all.
std::vector<int32_t> nearest_candidates(const PanelIndex& ix, const std::array<float, 3>& P,
                                        size_t k, bool& full) {
  // The largest value is on top, so once k values are held the top is the k-th smallest so far and
  // the bound for skipping boxes.
  std::priority_queue<float> heap;
  std::vector<int32_t> stack{0};
  while (!stack.empty()) {
    const PanelIndex::Node& n = ix.nodes[static_cast<size_t>(stack.back())];
    stack.pop_back();
    if (heap.size() == k && box_bound(n, P) > heap.top()) continue;
    // A negative left marks a leaf, whose candidates are examined one by one.
    if (n.left < 0) {
      for (int32_t i = n.begin; i < n.end; ++i) {
        const auto& x = ix.xyz[static_cast<size_t>(ix.order[static_cast<size_t>(i)])];
        const Distance d = distance(x[0], x[1], x[2], P);
        if (!eligible(d)) continue;
        if (heap.size() < k) {
          heap.push(d.sum);
        } else if (d.sum < heap.top()) {
          heap.pop();
          heap.push(d.sum);
        }
      }
      continue;
    }
    // Nearer child last, so it is visited first.
    const PanelIndex::Node& l = ix.nodes[static_cast<size_t>(n.left)];
    const PanelIndex::Node& r = ix.nodes[static_cast<size_t>(n.right)];
    if (box_bound(l, P) <= box_bound(r, P)) {
      stack.push_back(n.right);
      stack.push_back(n.left);
    } else {
      stack.push_back(n.left);
      stack.push_back(n.right);
    }
  }
  // Too few values to fill the heap means that no box was skipped, so every eligible candidate was
  // seen.
  full = heap.size() < k;
  if (heap.empty()) return {};
  const float limit = heap.top();
  std::vector<int32_t> out;
  // The second walk picks up ties that the heap dropped. With k = 2 and distances 1, 4, 4, 9 the
  // limit is 4 and three candidates are returned.
  stack.assign(1, 0);
  while (!stack.empty()) {
    const PanelIndex::Node& n = ix.nodes[static_cast<size_t>(stack.back())];
    stack.pop_back();
    if (box_bound(n, P) > limit) continue;
    if (n.left >= 0) {
      stack.push_back(n.left);
      stack.push_back(n.right);
      continue;
    }
    for (int32_t i = n.begin; i < n.end; ++i) {
      const int32_t c0 = ix.order[static_cast<size_t>(i)];
      const auto& x = ix.xyz[static_cast<size_t>(c0)];
      const Distance d = distance(x[0], x[1], x[2], P);
      if (eligible(d) && d.sum <= limit) out.push_back(c0 + 1);
    }
  }
  // The tree yields them in box order, but the tie rule of scan_pass relies on rising numbers.
  std::sort(out.begin(), out.end());
  return out;
}

int32_t build_node(PanelIndex& ix, int32_t begin, int32_t end) {
  PanelIndex::Node n{};
  n.begin = begin;
  n.end = end;
  n.lo = {INFINITY, INFINITY, INFINITY};
  n.hi = {-INFINITY, -INFINITY, -INFINITY};
  for (int32_t i = begin; i < end; ++i) {
    const auto& x = ix.xyz[static_cast<size_t>(ix.order[static_cast<size_t>(i)])];
    for (size_t a = 0; a < 3; ++a) {
      n.lo[a] = std::min(n.lo[a], x[a]);
      n.hi[a] = std::max(n.hi[a], x[a]);
    }
  }
  const int32_t id = static_cast<int32_t>(ix.nodes.size());
  // The node is stored before its children, which puts the root at index 0, where both walks
  // start.
  ix.nodes.push_back(n);
  if (end - begin <= leaf_size) return id;
  size_t axis = 0;
  for (size_t a = 1; a < 3; ++a)
    if (n.hi[a] - n.lo[a] > n.hi[axis] - n.lo[axis]) axis = a;
  // Splitting at the median of the widest axis halves the count whatever the panel layout, so the
  // depth grows only with its logarithm; 20 candidates become 10 and 10, then leaves of 5.
  const int32_t mid = begin + (end - begin) / 2;
  std::nth_element(ix.order.begin() + begin, ix.order.begin() + mid, ix.order.begin() + end,
                   [&](int32_t a, int32_t b) {
                     return ix.xyz[static_cast<size_t>(a)][axis] <
                            ix.xyz[static_cast<size_t>(b)][axis];
                   });
  const int32_t left = build_node(ix, begin, mid);
  const int32_t right = build_node(ix, mid, end);
  // Set through the index, because the recursion appends to nodes and a reference taken earlier
  // could dangle.
  ix.nodes[static_cast<size_t>(id)].left = left;
  ix.nodes[static_cast<size_t>(id)].right = right;
  return id;
}

// The codes must agree in order as well as in number, since a candidate's number depends on the
// position of its code. Centroids are not compared.
bool index_serves(int32_t NPANEL, int32_t NIMG, std::span<const int32_t> IMGCODE) {
  const PanelIndex& ix = panel_search_state.index;
  if (!ix.built() || ix.NPANEL != NPANEL || static_cast<int32_t>(ix.codes.size()) != NIMG)
    return false;
  return std::equal(ix.codes.begin(), ix.codes.end(), IMGCODE.begin());
}

}  // namespace

PanelSearchResult FNDPAN_scan(int32_t NPANEL, int32_t NIMG, std::span<const int32_t> IMGCODE,
                              std::array<float, 3> N, int32_t LREVERSE, std::array<float, 3> P,
                              float DISTOL, float ANGTOL) {
  if (NPANEL < 1 || NIMG < 1) return {};
  // Each pass runs over all images of all panels, so the cost grows with their product times the
  // number of passes.
  const AllCandidates all{NIMG * NPANEL};
  return run_passes(NPANEL, IMGCODE, N, LREVERSE, P, DISTOL, ANGTOL,
                    [&](std::span<const int32_t> examined) {
                      return scan_pass(all, NPANEL, IMGCODE, P, examined);
                    });
}

void FNDPAN(int32_t NPANEL, int32_t NIMG, std::span<const int32_t> IMGCODE, float NX, float NY,
            float NZ, int32_t LREVERSE, float XC, float YC, float ZC, float DISTOL, float ANGTOL,
            int32_t& IPANEL, int32_t& NAREA, int32_t& NANGLE, int32_t& NREVERSED) {
  const std::array<float, 3> N{NX, NY, NZ}, P{XC, YC, ZC};
  PanelSearchResult r;
  if (NPANEL >= 1 && NIMG >= 1 && index_serves(NPANEL, NIMG, IMGCODE)) {
    // The nearest few first; all candidates of the 25 passes when those run out.
    bool full = false;
    // Two candidates often settle the search; ties can make the list longer.
    std::vector<int32_t> near = nearest_candidates(panel_search_state.index, P, 2, full);
    bool widened = full;
    r = run_passes(
        NPANEL, IMGCODE, N, LREVERSE, P, DISTOL, ANGTOL, [&](std::span<const int32_t> examined) {
          // Widening waits until every near candidate has been examined. Until then nothing
          // outside the list can be closer than what remains in it, so the order equals that of
          // the full scan.
          if (examined.size() >= near.size() && !widened) {
            near = nearest_candidates(panel_search_state.index, P, max_search_passes, full);
            widened = true;
          }
          return scan_pass(near, NPANEL, IMGCODE, P, examined);
        });
  } else {
    r = FNDPAN_scan(NPANEL, NIMG, IMGCODE, N, LREVERSE, P, DISTOL, ANGTOL);
  }
  IPANEL = r.IPANEL;
  NAREA = r.NAREA;
  NANGLE = r.NANGLE;
  NREVERSED = r.NREVERSED;
}

void build_panel_index(int32_t NPANEL, int32_t NIMG, std::span<const int32_t> IMGCODE) {
  // Releasing first means that a call without panels or images leaves no index, and FNDPAN falls
  // back to the scan.
  release_panel_index();
  if (NPANEL < 1 || NIMG < 1) return;
  PanelIndex& ix = panel_search_state.index;
  ix.NPANEL = NPANEL;
  ix.codes.assign(IMGCODE.begin(), IMGCODE.begin() + NIMG);
  const int32_t count = NIMG * NPANEL;
  ix.xyz.resize(static_cast<size_t>(count));
  for (int32_t c = 1; c <= count; ++c)
    ix.xyz[static_cast<size_t>(c - 1)] = image_centre(c, NPANEL, IMGCODE);
  ix.order.resize(static_cast<size_t>(count));
  std::iota(ix.order.begin(), ix.order.end(), 0);
  // A range is split only from 9 candidates on, so a leaf below the root holds at least 4. That
  // keeps the nodes under count / 2, and the reserve covers them all.
  ix.nodes.reserve(static_cast<size_t>(4 * count / leaf_size + 4));
  (void)build_node(ix, 0, count);
}

void release_panel_index() {
  panel_search_state.index = PanelIndex{};
}

// The excess that test_candidate compares with DISTOL / 100, as a fraction: 0 for a point inside a
// flat panel, 0.5 where the triangles sum to 1.5 times its area.
void PANDIS(int32_t ICAND, std::span<const int32_t> IMGCODE, int32_t NPANEL, float X, float Y,
            float Z, float& RATIO) {
  const Candidate k = candidate_of(ICAND, NPANEL, IMGCODE);
  RATIO =
      area_sum(ICAND, NPANEL, IMGCODE, {X, Y, Z}) / hydro_panel_arrays.PANEL_AREA(k.panel) - 1.0f;
}

// Flags are kept by position in TANKLC, not by tank number. With TNKNUM 3, 7 and TANKLC 7, 9, 3,
// positions 1 and 3 become non-empty and 2 stays empty. The matching report reads these flags, so
// this must run before its tank counts.
void TNKEMP(int32_t N) {
  tank_state.LEMPTY_TANK.fill(true);
  const int32_t n = std::min<int32_t>(N, 100);
  for (int32_t i = 1; i <= std::min<int32_t>(stru_input_state.NTNK, max_tanks); ++i) {
    const int32_t number = stru_input_tables.TNKNUM(i);
    for (int32_t c = 1; c <= n; ++c)
      if (tank_state.TANKLC[static_cast<size_t>(c - 1)] == number) {
        tank_state.LEMPTY_TANK[static_cast<size_t>(c - 1)] = false;
        break;
      }
  }
}

}  // namespace tavik::stru

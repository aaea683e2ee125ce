/*
 * Turns an element type, its node list and a side code into loaded faces, and computes centres,
 * normals, areas and wetted fractions of such faces. SIDNOD looks the type up in two fixed tables
 * and delivers corner node numbers. Those numbers go through corner_points, which fetches
 * coordinates from the current superelement occurrence, into functions that work on points alone;
 * the variants taking N1 to N4 are thin wrappers around them. The fixed tables are built on first
 * use and not changed afterwards, while key_store is state that outlives a call.
 */
#include "stru/side_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/text.hpp"
#include "support/toolkit/model_access.hpp"

namespace tavik::stru {

namespace {

// PUT and GET both bring the key to this length before storing or comparing it, so the same short
// key matches itself however it was padded.
constexpr size_t key_length = 16;
constexpr int32_t max_key_values = 100;

// A solid face: its nodes and corners as positions in the element's node list.
struct Face {
  std::vector<int32_t> nodes;
  // Positions count from 1. A 0 in the fourth place marks a triangular face.
  std::array<int32_t, 4> corners;
};

// The order of the faces is their face number: SIDNOD matches the first face with the leftmost
// digit of the side code, so reordering a list changes which face is loaded.
struct SolidType {
  int32_t type;
  std::vector<Face> faces;
};

const std::vector<SolidType>& solid_types() {
  static const std::vector<SolidType> table = {
      {20,
       {{{7, 8, 1, 9, 13, 20, 19, 12}, {1, 13, 19, 7}},
        {{5, 11, 17, 16, 15, 10, 3, 4}, {3, 5, 17, 15}},
        {{1, 2, 3, 10, 15, 14, 13, 9}, {1, 3, 15, 13}},
        {{7, 12, 19, 18, 17, 11, 5, 6}, {5, 7, 19, 17}},
        {{7, 6, 5, 4, 3, 2, 1, 8}, {1, 7, 5, 3}},
        {{19, 20, 13, 14, 15, 16, 17, 18}, {13, 15, 17, 19}}}},
      {21,
       {{{5, 6, 7, 8}, {5, 6, 7, 8}},
        {{1, 2, 6, 5}, {1, 2, 6, 5}},
        {{2, 3, 7, 6}, {2, 3, 7, 6}},
        {{3, 4, 8, 7}, {7, 3, 4, 8}},
        {{4, 1, 5, 8}, {1, 5, 8, 4}},
        {{1, 4, 3, 2}, {4, 3, 2, 1}}}},
      {30,
       {{{3, 4, 5, 9, 14, 13, 12, 8}, {3, 5, 14, 12}},
        {{5, 6, 1, 7, 10, 15, 14, 9}, {5, 1, 10, 14}},
        {{1, 2, 3, 8, 12, 11, 10, 7}, {1, 3, 12, 10}},
        {{1, 2, 3, 4, 5, 6}, {1, 5, 3, 0}},
        {{14, 13, 12, 11, 10, 15}, {10, 12, 14, 0}}}},
      {31,
       {{{3, 4, 5, 9, 10, 8}, {3, 5, 10, 0}},
        {{5, 6, 1, 7, 10, 9}, {1, 10, 5, 0}},
        {{1, 2, 3, 8, 10, 7}, {1, 3, 10, 0}},
        {{1, 6, 5, 4, 3, 2}, {1, 5, 3, 0}}}},
      {32,
       {{{2, 3, 6, 5}, {2, 3, 6, 5}},
        {{3, 1, 4, 6}, {3, 1, 4, 6}},
        {{1, 2, 5, 4}, {4, 1, 2, 5}},
        {{1, 3, 2}, {1, 3, 2, 0}},
        {{4, 5, 6}, {4, 5, 6, 0}}}},
      {33,
       {{{3, 2, 4}, {4, 3, 2, 0}},
        {{1, 3, 4}, {1, 3, 4, 0}},
        {{2, 1, 4}, {2, 1, 4, 0}},
        {{1, 2, 3}, {1, 2, 3, 0}}}},
  };
  return table;
}

// Shell types: nodes on the side and the corners for a side code <= 0.
struct ShellType {
  std::vector<int32_t> types;
  int32_t nodes;
  std::array<int32_t, 4> corners;
};

// Types with the same node count and corner positions share one row. On the six and eight node
// sides the corners are every other node, so 1, 3, 5 and 7 for eight nodes.
const std::vector<ShellType>& shell_types() {
  static const std::vector<ShellType> table = {
      {{24, 60, 64}, 4, {1, 2, 3, 4}},
      {{25, 59, 63}, 3, {1, 2, 3, 0}},
      {{26, 34}, 6, {1, 3, 5, 0}},
      {{28, 35}, 8, {1, 3, 5, 7}},
  };
  return table;
}

Point minus(const Point& a, const Point& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
float length2(const Point& a) {
  return a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
}

}  // namespace

// The store holds one key at a time. A second PUT is refused, even with the same key, and leaves
// the first list as it was.
bool PUTGET(std::string_view OPER, std::string_view KEY, int32_t N, std::span<const int32_t> IVAL) {
  const std::string key = rt::fixed(KEY, key_length);
  if (OPER == "PUT") {
    if (key_store.stored) return false;
    key_store.stored = true;
    key_store.key = key;
    key_store.values.clear();
    // Three limits apply together: N, the 100 value maximum and the length of IVAL. With N = 150
    // and 120 values supplied, the first 100 are kept.
    for (int32_t i = 0; i < std::min(N, max_key_values) && i < static_cast<int32_t>(IVAL.size());
         ++i)
      key_store.values.push_back(IVAL[static_cast<size_t>(i)]);
    return true;
  }
  if (OPER == "GET") {
    // Only IVAL[0] is looked up and N plays no part. The empty test comes before that read.
    if (!key_store.stored || key != key_store.key || IVAL.empty()) return false;
    return std::find(key_store.values.begin(), key_store.values.end(), IVAL[0]) !=
           key_store.values.end();
  }
  return false;
}

void SIDNOD(int32_t ITYPE, std::span<const int32_t> NODES, int32_t ISID, LoadedSides& out,
            int32_t& IERR) {
  IERR = 0;
  // Translates a 1-based position into a node number. Positions outside the list give 0, so a
  // short node list yields zeros instead of a read past its end.
  auto node = [&NODES](int32_t position) {
    return position > 0 && position <= static_cast<int32_t>(NODES.size())
               ? NODES[static_cast<size_t>(position - 1)]
               : 0;
  };
  for (const ShellType& s : shell_types()) {
    if (std::find(s.types.begin(), s.types.end(), ITYPE) == s.types.end()) continue;
    out.NSIDE = 1;
    out.NLOSID = 1;
    out.LOSINO[0] = std::abs(ISID);
    // For shells only the sign of the code carries a direction; a code of 0 counts as positive
    // here.
    out.LODIR = ISID < 0 ? -1 : 1;
    for (int32_t i = 1; i <= max_side_nodes; ++i) out.SIDNODES(i, 1) = node(i);
    out.NNOLS[0] = s.nodes;
    std::array<int32_t, 4> c = s.corners;
    // Only the used corners are reversed, so a triangle's 0 stays last: {1, 3, 5, 0} becomes {5,
    // 3, 1, 0}. Reversing the order turns the normal computed from these corners around. A code of
    // 0 keeps the table order.
    const int count = c[3] != 0 ? 4 : 3;
    if (ISID > 0) std::reverse(c.begin(), c.begin() + count);
    out.C1[0] = node(c[0]);
    out.C2[0] = node(c[1]);
    out.C3[0] = node(c[2]);
    out.C4[0] = count == 4 ? node(c[3]) : 0;
    return;
  }
  for (const SolidType& s : solid_types()) {
    if (s.type != ITYPE) continue;
    out.LODIR = 1;
    out.NSIDE = static_cast<int32_t>(s.faces.size());
    out.NLOSID = 0;
    // A solid's code is read as decimal digits, one per face from the left, and a face is loaded
    // when its digit is 1. For a type with six faces, 101000 gives faces 1 and 3. The sign is
    // ignored, and widening to 64 bits first lets the absolute value of the lowest 32-bit number
    // fit.
    int64_t m = std::llabs(static_cast<int64_t>(ISID));
    for (int32_t i = 1; i <= out.NSIDE; ++i) {
      int64_t power = 1;
      for (int32_t k = 0; k < out.NSIDE - i; ++k) power *= 10;
      const int64_t digit = m / power;
      // The digit is removed before the test below, so a skipped face still moves the reading on
      // to the next digit.
      m %= power;
      if (digit != 1) continue;
      const Face& f = s.faces[static_cast<size_t>(i - 1)];
      // Loaded faces are packed without gaps: k is the 0-based slot, i the face number kept in
      // LOSINO. Slots from NLOSID upwards are not cleared and may hold values of an earlier call.
      const int32_t k = out.NLOSID++;
      out.LOSINO[static_cast<size_t>(k)] = i;
      out.NNOLS[static_cast<size_t>(k)] = static_cast<int32_t>(f.nodes.size());
      for (int32_t j = 1; j <= max_side_nodes; ++j)
        out.SIDNODES(j, k + 1) = j <= static_cast<int32_t>(f.nodes.size())
                                     ? node(f.nodes[static_cast<size_t>(j - 1)])
                                     : 0;
      out.C1[static_cast<size_t>(k)] = node(f.corners[0]);
      out.C2[static_cast<size_t>(k)] = node(f.corners[1]);
      out.C3[static_cast<size_t>(k)] = node(f.corners[2]);
      out.C4[static_cast<size_t>(k)] = f.corners[3] != 0 ? node(f.corners[3]) : 0;
    }
    return;
  }
  out.NSIDE = 0;
  out.NLOSID = 0;
  out.LODIR = 1;
  IERR = -1;
}

std::vector<Point> corner_points(int32_t N1, int32_t N2, int32_t N3, int32_t N4) {
  std::vector<Point> p;
  for (const int32_t n : {N1, N2, N3, N4}) {
    // Only a 0 in the fourth place ends the list early, so the result has three or four points.
    if (n == 0 && p.size() == 3) break;
    int32_t ext = 0;
    Point xyz{};
    support::GEONOD(n, ext, xyz);
    p.push_back(xyz);
  }
  return p;
}

void triangle_normal(const Point& P1, const Point& P2, const Point& P3, float TOL, Point& N,
                     float& LEN) {
  // The length of this cross product is twice the triangle's area. Points (0,0,0), (2,0,0),
  // (2,2,0) give N = (0,0,4) and LEN = 4, and N is then scaled to (0,0,1). A length below TOL
  // leaves N unscaled, and LEN tells the caller so.
  const Point a = minus(P2, P1), b = minus(P3, P2);
  N = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  LEN = std::sqrt(length2(N));
  if (TOL <= std::fabs(LEN))
    for (float& c : N) c /= LEN;
}

void TRINRM(int32_t N1, int32_t N2, int32_t N3, Point& N, float TOL, float& LEN) {
  const std::vector<Point> p = corner_points(N1, N2, N3, 0);
  triangle_normal(p[0], p[1], p[2], TOL, N, LEN);
}

void side_centre_normal(std::span<const Point> corners, Point& centre, Point& normal) {
  const size_t n = corners.size();
  centre = {0, 0, 0};
  for (const Point& p : corners)
    for (int i = 0; i < 3; ++i) centre[static_cast<size_t>(i)] += p[static_cast<size_t>(i)];
  for (float& c : centre) c /= static_cast<float>(n);
  constexpr float tol = 1.0e-5f;
  float len = 0.0f;
  triangle_normal(corners[0], corners[1], corners[2], tol, normal, len);
  // When the first three corners nearly coincide or lie on one line, the triples starting at
  // corners 1, 2 and 3 are tried in turn, wrapping round the side, until one is long enough. They
  // run in the same sense, so the direction of the normal is kept on a flat convex side.
  if (n == 4)
    for (size_t first = 1; first < 4 && std::fabs(len) < tol; ++first)
      triangle_normal(corners[first], corners[(first + 1) % 4], corners[(first + 2) % 4], tol,
                      normal, len);
}

void SIDCEN(int32_t N1, int32_t N2, int32_t N3, int32_t N4, Point& centre, Point& normal) {
  side_centre_normal(corner_points(N1, N2, N3, N4), centre, normal);
}

float TRIARE(const Point& P1, const Point& P2, const Point& P3) {
  // Heron's formula on squared lengths: 16 A² = 4 b² c² - (b² + c² - a²)². Sides 3, 4, 5 give t =
  // 0 and sqrt(576) / 4 = 6. Clamping at 0 keeps rounding on a flat triangle from producing a NaN.
  const float b2 = length2(minus(P2, P1)), c2 = length2(minus(P3, P2)), a2 = length2(minus(P3, P1));
  const float t = b2 + c2 - a2;
  return std::sqrt(std::max(4.0f * b2 * c2 - t * t, 0.0f)) / 4.0f;
}

void side_wet_fraction(std::span<const Point> corners, const rt::FArray<float, 2>& R,
                       const float* O, float& WETFAC, float LEVEL, int32_t& IERR) {
  IERR = 0;
  const int n = static_cast<int>(corners.size());
  std::array<Point, 4> q{};
  for (int k = 0; k < n; ++k)
    for (int i = 1; i <= 3; ++i) {
      float s = 0.0f;
      // Dot product of the offset from O with column i of R, which turns model axes into body
      // axes; the third component is the height compared with LEVEL.
      for (int j = 1; j <= 3; ++j)
        s += R(j, i) * (corners[static_cast<size_t>(k)][static_cast<size_t>(j - 1)] - O[j - 1]);
      q[static_cast<size_t>(k)][static_cast<size_t>(i - 1)] = s;
    }
  std::array<int, 4> flag{};
  int W = 0, U = 0;
  for (int k = 0; k < n; ++k) {
    const float z = q[static_cast<size_t>(k)][2];
    flag[static_cast<size_t>(k)] = z <= LEVEL ? 1 : -1;
    // A corner exactly on the level counts in both W and U. A side touching the level from above
    // is therefore dry, while one lying wholly on it is wet because W is tested first.
    if (z <= LEVEL) ++W;
    if (z >= LEVEL) ++U;
  }
  if (W == n) {
    WETFAC = 1.0f;
    return;
  }
  if (W == 0 || U == n) {
    WETFAC = 0.0f;
    return;
  }
  float M = TRIARE(q[0], q[1], q[2]);
  if (n == 4) M += TRIARE(q[0], q[2], q[3]);
  if (M < 1.0e-6f) {
    IERR = -1;
    return;
  }
  // The tolerance grows with the side: an area of 4 gives 0.0002. Corners this close to the level
  // get flag 0, and those that were above it now count as wet.
  const float t = 1.0e-4f * std::sqrt(M);
  for (int k = 0; k < n; ++k) {
    if (std::fabs(q[static_cast<size_t>(k)][2] - LEVEL) >= t) continue;
    if (flag[static_cast<size_t>(k)] == -1) ++W;
    flag[static_cast<size_t>(k)] = 0;
  }
  if (W == n) {
    WETFAC = 1.0f;
    return;
  }
  // Edge codes: 1 crosses the level, 2 is wet, 0 lies on the level, -1 is dry.
  std::array<int, 4> edge{};
  bool wet_edge = false;
  for (int k = 0; k < n; ++k) {
    const int s = flag[static_cast<size_t>(k)], e = flag[static_cast<size_t>((k + 1) % n)];
    int c = 0;
    if (s == -1)
      c = e == 1 ? 1 : -1;
    else if (s == 1)
      c = e == -1 ? 1 : 2;
    else
      c = e == 1 ? 2 : (e == -1 ? -1 : 0);
    edge[static_cast<size_t>(k)] = c;
    if (c == 1 || c == 2) wet_edge = true;
  }
  if (!wet_edge) {
    WETFAC = 0.0f;
    return;
  }
  std::vector<Point> v;
  for (int k = 0; k < n; ++k) {
    const int next = (k + 1) % n;
    const Point& a = q[static_cast<size_t>(k)];
    const Point& b = q[static_cast<size_t>(next)];
    const int c = edge[static_cast<size_t>(k)];
    if (c == 0 || c == 2) {
      if (k == 0) v.push_back(q[0]);
      if (next != 0) v.push_back(b);
    } else if (c == 1) {
      if (k == 0 && flag[0] != -1) v.push_back(q[0]);
      // Both ends are more than rounding away from the level and on opposite sides of it, so the
      // divisor is not 0. Heights -1 and 3 with LEVEL 0 give u = 0.25.
      const float u = (LEVEL - a[2]) / (b[2] - a[2]);
      v.push_back({a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, LEVEL});
      if (flag[static_cast<size_t>(next)] != -1 && next != 0) v.push_back(b);
    } else if (flag[static_cast<size_t>(k)] == 0) {
      v.push_back(a);
    }
  }
  float wet = 0.0f;
  if (v.size() >= 3) {
    // The area is summed as a fan of triangles from v[0]. One dry corner of four gives five
    // points: three wet corners and two crossings.
    wet = TRIARE(v[0], v[1], v[2]);
    if (v.size() >= 4) wet += TRIARE(v[0], v[2], v[3]);
    if (v.size() == 5) wet += TRIARE(v[0], v[3], v[4]);
  }
  const float fraction = wet / M;
  if (fraction > 1.0f) {
    WETFAC = 1.0f;
    IERR = 1;
    return;
  }
  WETFAC = fraction;
  if (fraction < 0.0f) IERR = -1;
}

void SIDWET(int32_t N1, int32_t N2, int32_t N3, int32_t N4, const rt::FArray<float, 2>& R,
            const float* O, float& WETFAC, float LEVEL, int32_t& IERR) {
  side_wet_fraction(corner_points(N1, N2, N3, N4), R, O, WETFAC, LEVEL, IERR);
}

}  // namespace tavik::stru

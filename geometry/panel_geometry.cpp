/*
 * Fills the geometry tables of the sheet grids and stops the run at a panel whose 3 x 3 matrix
 * cannot be inverted. All tables share one numbering: sheets follow one another, and within a
 * sheet a runs faster than b. panel_geometry works on one bare corner table, real_panel_geometry
 * adds what is derived from it, and panel_geometry_pass stores the result where indom is set.
 * centroid_derivative_pass differences the stored xct of neighbouring positions, so it needs
 * panel_geometry_pass to have finished first.
 */
#include "geometry/panel_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "geometry/gauss_jordan.hpp"
#include "geometry/vec3.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry {
namespace {

// Smallest normal single-precision number: below it a squared length counts as 0.
constexpr float tiny = 1.1754944e-38f;

using V3 = Vec3<float>;

// k counts from 0; the table holds four x, then four y, then four z, so k = 1 reads c[1], c[5] and
// c[9].
V3 corner(const float c[12], int k) {
  return {c[k], c[4 + k], c[8 + k]};
}

// Mean edge vectors along the first and second grid directions.
void mean_edges(const float c[12], V3& T1, V3& T2) {
  const V3 P1 = corner(c, 0), P2 = corner(c, 1), P3 = corner(c, 2), P4 = corner(c, 3);
  // T1 runs from the middle of side P3-P4 to the middle of P1-P2, T2 from the middle of P2-P3 to
  // that of P4-P1. The corner order therefore decides the direction of the panel axes and the
  // normal.
  T1 = 0.5f * ((P1 + P2) - (P3 + P4));
  T2 = 0.5f * ((P1 + P4) - (P2 + P3));
}

// Integer power with x^0 = 1 (also for x = 0).
float ipow(float x, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

constexpr float binomial[5][5] = {
    {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};

// Area moments over the flat quadrilateral (xi, eta), corners clockwise, by
// the boundary integral of each side with the integrands expanded exactly.
// Stored order: r outer, m inner, M(0,0) M(1,0) .. M(4,0) M(0,1) .. M(0,4).
void area_moments(const float xi[4], const float eta[4], float moments[15]) {
  int idx = 0;
  for (int r = 0; r <= 4; ++r) {
    for (int m = 0; m + r <= 4; ++m) {
      float sum = 0.0f;
      for (int s = 0; s < 4; ++s) {
        const int e = (s + 1) % 4;
        const float xs = xi[s], ys = eta[s];
        const float dx = xi[e] - xs, dy = eta[e] - ys;
        float S1 = 0.0f, S2 = 0.0f;
        // On a side, xi = xs + t dx and eta = ys + t dy with t from 0 to 1. Expanding xi^m eta^r
        // gives powers t^(p+q); S1 is their integral, hence the divisor p + q + 1, and S2 the
        // integral with one more factor t.
        for (int p = 0; p <= m; ++p)
          for (int q = 0; q <= r; ++q) {
            const float t = binomial[m][p] * binomial[r][q] * ipow(xs, m - p) * ipow(dx, p) *
                            ipow(ys, r - q) * ipow(dy, q);
            S1 += t / static_cast<float>(p + q + 1);
            S2 += t / static_cast<float>(p + q + 2);
          }
        // Adds two boundary forms of the same area integral, one along d xi and one along d eta;
        // the 0.5 below takes their mean. The signs need clockwise corners: for the unit square
        // (.5,.5), (.5,-.5), (-.5,-.5), (-.5,.5) each side adds 0.5 at m = r = 0, and half of 2 is
        // the area 1.
        sum += (ys * dx / static_cast<float>(r + 1) - xs * dy / static_cast<float>(m + 1)) * S1 +
               static_cast<float>(m - r) * dx * dy * S2 / static_cast<float>((m + 1) * (r + 1));
      }
      moments[idx++] = 0.5f * sum;
    }
  }
}

}  // namespace

void build_neighbour_stencil(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                             const rt::FArray<int32_t, 1>& NP2, int64_t npositions,
                             rt::FArray<int32_t, 2>& neighbour_stencil) {
  // Neighbours off the sheet are skipped below, so their 0 comes from this clearing.
  for (int64_t l = 1; l <= npositions; ++l)
    for (int k = 1; k <= 9; ++k) neighbour_stencil(k, l) = 0;
  int64_t e = 0;
  for (int32_t K = 1; K <= nsheet; ++K) {
    const int32_t n1 = NP1(K), n2 = NP2(K);
    for (int32_t b = 1; b <= n2; ++b)
      for (int32_t a = 1; a <= n1; ++a) {
        // In a first sheet with n1 = 4, position (2, 2) is l = 6. Its neighbour at di = 1, dj = 0
        // is number 7 and goes to slot 6; slot 5 holds the position itself.
        const int64_t l = e + static_cast<int64_t>(b - 1) * n1 + a;
        for (int dj = -1; dj <= 1; ++dj)
          for (int di = -1; di <= 1; ++di) {
            const int32_t aa = a + di, bb = b + dj;
            if (aa >= 1 && aa <= n1 && bb >= 1 && bb <= n2)
              neighbour_stencil(3 * (dj + 1) + (di + 1) + 1, l) =
                  static_cast<int32_t>(e + static_cast<int64_t>(bb - 1) * n1 + aa);
          }
      }
    e += static_cast<int64_t>(n1) * n2;
  }
}

void mark_real_panels(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                      const rt::FArray<int32_t, 1>& NP2, rt::FArray<int32_t, 1>& indom) {
  // l advances once per position in the shared numbering. A sheet with fewer than three positions
  // in either direction gets no real panel.
  int64_t l = 0;
  for (int32_t K = 1; K <= nsheet; ++K)
    for (int32_t b = 1; b <= NP2(K); ++b)
      for (int32_t a = 1; a <= NP1(K); ++a)
        indom(++l) = (a != 1 && a != NP1(K) && b != 1 && b != NP2(K)) ? 1 : 0;
}

void panel_geometry(const float corners[12], float centroid[3], float axes[9], float local[12],
                    float moments[15], float sides[4]) {
  const V3 P[4] = {corner(corners, 0), corner(corners, 1), corner(corners, 2), corner(corners, 3)};
  const V3 c = 0.25f * (P[0] + P[1] + P[2] + P[3]);
  centroid[0] = c.x;
  centroid[1] = c.y;
  centroid[2] = c.z;
  V3 T1, T2;
  mean_edges(corners, T1, T2);
  // Cleared ahead of both early returns, which is how a degenerate panel gets its zeros.
  for (int k = 0; k < 15; ++k) moments[k] = 0.0f;
  for (int k = 0; k < 9; ++k) axes[k] = 0.0f;
  const float t1sq = dot(T1, T1), t2sq = dot(T2, T2);
  if (t1sq == 0.0f || t2sq == 0.0f) return;

  const V3 e1 = (1.0f / std::sqrt(t1sq)) * T1;
  const V3 e2 = (1.0f / std::sqrt(t2sq)) * T2;
  // e1 and e2 have unit length, so nsq is the squared sine of the angle between the mean edges and
  // does not depend on the panel's size.
  const V3 np = cross(e1, e2);
  const float nsq = dot(np, np);
  if (nsq < tiny) {
    for (int k = 0; k < 12; ++k) local[k] = 0.0f;
    for (int k = 0; k < 4; ++k) sides[k] = 0.0f;
    return;
  }
  const V3 n = (1.0f / std::sqrt(nsq)) * np;
  // e2 serves only to find the normal. Rebuilding the second axis from n and e1 keeps the frame
  // orthonormal on a skewed panel too.
  const V3 t2 = cross(n, e1);
  const V3 rows[3] = {e1, t2, n};
  for (int i = 0; i < 3; ++i) {
    axes[i + 0] = rows[i].x;
    axes[i + 3] = rows[i].y;
    axes[i + 6] = rows[i].z;
  }
  for (int k = 0; k < 4; ++k) {
    const V3 d = P[k] - c;
    local[k] = dot(e1, d);
    local[4 + k] = dot(t2, d);
    // n is perpendicular to both mean edges, so the four heights are equal in size and alternate
    // in sign, up to rounding. Sides and moments ignore them and describe the panel's projection
    // on the mean plane.
    local[8 + k] = dot(n, d);
  }
  for (int k = 0; k < 4; ++k) {
    const int e = (k + 1) % 4;
    const float dx = local[e] - local[k], dy = local[4 + e] - local[4 + k];
    const float sq = dx * dx + dy * dy;
    sides[k] = sq < tiny ? 0.0f : std::sqrt(sq);
  }
  area_moments(local, local + 4, moments);
}

namespace {

// A singular 3 x 3 matrix of one panel: the run stops naming the sheet and
// the panel's position in it, on the listing (and in the debug log when the
// program keeps one).
[[noreturn]] void singular_panel_matrix(const PANEL_ARRAYS& pa, int64_t l, std::string_view pass,
                                        std::string_view matrix, const std::string& message) {
  // These stay 0 in the message if no sheet covers l.
  int32_t K = 0, a = 0, b = 0;
  int64_t e = 0;
  for (int64_t k = 1; k <= pa.NP1.extent(1); ++k) {
    const int64_t n1 = pa.NP1(k), count = n1 * pa.NP2(k);
    if (n1 > 0 && l <= e + count) {
      K = static_cast<int32_t>(k);
      // Reverses the numbering: with n1 = 4 and l - e = 6 the offset is 5, so a = 5 % 4 + 1 = 2
      // and b = 5 / 4 + 1 = 2. The test n1 > 0 keeps the division defined.
      a = static_cast<int32_t>((l - e - 1) % n1 + 1);
      b = static_cast<int32_t>((l - e - 1) / n1 + 1);
      break;
    }
    e += count;
  }
  write_singular_to_debug_log(message);
  constexpr int32_t listing = 6;
  rt::write_list(listing, "ERROR: Error detected in " + std::string(pass) + ":");
  rt::write_list(listing, "The " + std::string(matrix) + " of sheet " + std::to_string(K) +
                              ", panel at position (" + std::to_string(a) + "," +
                              std::to_string(b) + "), is singular: " + message);
  rt::write_list(listing,
                 "A sheet point that is infinite or coincides with another, or an ALENGTH out "
                 "of range, makes the panel degenerate.");
  support::error_stop();
}

}  // namespace

bool real_panel_geometry(const float corners[12], RealPanel& g, std::string& singular) {
  g = RealPanel{};
  // panel_geometry may return without writing local and sides; the zeros set here and in g then
  // stand.
  float local[12] = {};
  panel_geometry(corners, g.centroid, g.axes, local, g.moments, g.sides);
  for (int k = 0; k < 4; ++k) {
    g.xi[k] = local[k];
    g.eta[k] = local[4 + k];
  }

  // Generalized normal of the rigid-body modes, moments about the origin.
  const float nx = g.axes[2], ny = g.axes[5], nz = g.axes[8];
  const float x = g.centroid[0], y = g.centroid[1], z = g.centroid[2];
  g.mode_normal[0] = nx;
  g.mode_normal[1] = ny;
  g.mode_normal[2] = nz;
  g.mode_normal[3] = y * nz - z * ny;
  g.mode_normal[4] = z * nx - x * nz;
  g.mode_normal[5] = x * ny - y * nx;

  // Side midpoints and the two medians in the panel frame.
  const float* xi = g.xi;
  const float* eta = g.eta;
  const float m12x = (xi[0] + xi[1]) / 2, m12y = (eta[0] + eta[1]) / 2;
  const float m23x = (xi[1] + xi[2]) / 2, m23y = (eta[1] + eta[2]) / 2;
  const float m34x = (xi[2] + xi[3]) / 2, m34y = (eta[2] + eta[3]) / 2;
  const float m41x = (xi[3] + xi[0]) / 2, m41y = (eta[3] + eta[0]) / 2;
  // d1 and d2 are T1 and T2 in the panel frame. The first axis lies along T1, so skew_tan measures
  // how far d2 leans from the second axis: d2 = (-0.5, 1) gives 0.5 and a skew_cos of about 0.894.
  const float d1x = m12x - m34x, d1y = m12y - m34y;
  const float d2x = m41x - m23x, d2y = m41y - m23y;
  g.skew_tan = -(d2x / d2y);
  g.skew_cos = 1.0f / std::sqrt(1.0f + g.skew_tan * g.skew_tan);
  g.length_i = std::sqrt(d1x * d1x + d1y * d1y);
  g.length_j = std::sqrt(d2x * d2x + d2y * d2y);

  V3 T1, T2;
  mean_edges(corners, T1, T2);
  // Zero axes give a zero normal row, so a degenerate panel shows up as a singular matrix.
  const V3 rows[3] = {T1, T2, {nx, ny, nz}};
  float Z[9] = {};
  for (int i = 0; i < 3; ++i) {
    g.jacobian[i + 0] = rows[i].x;
    g.jacobian[i + 3] = rows[i].y;
    g.jacobian[i + 6] = rows[i].z;
  }
  // The inversion works in place, so it gets a copy and jacobian stays intact; Z is a zero
  // right-hand side whose result is not used.
  std::copy(g.jacobian, g.jacobian + 9, g.jacobian_inv);
  return gauss_jordan_try(g.jacobian_inv, 3, 3, Z, 3, singular);
}

void panel_geometry_pass(int64_t npositions, PANEL_ARRAYS& pa) {
  const int64_t nmodes = pa.mode_normal.extent(1);
  for (int64_t l = 1; l <= npositions; ++l) {
    // centroid_derivative_pass reads the zero xct of ghosts. panel_jacobian_inv is not written for
    // them.
    if (pa.indom(l) == 0) {
      for (int i = 1; i <= 3; ++i) {
        pa.xct(i, l) = 0.0f;
        for (int j = 1; j <= 3; ++j) {
          pa.panel_axes(i, j, l) = 0.0f;
          pa.panel_jacobian(i, j, l) = 0.0f;
        }
      }
      for (int k = 1; k <= 4; ++k)
        pa.corner_xi(k, l) = pa.corner_eta(k, l) = pa.side_length(k, l) = 0.0f;
      for (int k = 1; k <= 15; ++k) pa.panel_moments(k, l) = 0.0f;
      for (int64_t k = 1; k <= nmodes; ++k) pa.mode_normal(k, l) = 0.0f;
      pa.skew_tan(l) = pa.skew_cos(l) = 0.0f;
      pa.length_i(l) = pa.length_j(l) = 1.0f;
      continue;
    }
    RealPanel g;
    std::string singular;
    // Passes the address of the first value as a table of twelve, so one position's corner values
    // must be contiguous.
    if (!real_panel_geometry(&pa.panel_corners(1, l), g, singular))
      singular_panel_matrix(pa, l, "panel_geometry_pass", "panel Jacobian", singular);
    for (int i = 1; i <= 3; ++i) {
      pa.xct(i, l) = g.centroid[i - 1];
      for (int j = 1; j <= 3; ++j) {
        pa.panel_axes(i, j, l) = g.axes[(i - 1) + 3 * (j - 1)];
        pa.panel_jacobian(i, j, l) = g.jacobian[(i - 1) + 3 * (j - 1)];
        pa.panel_jacobian_inv(i, j, l) = g.jacobian_inv[(i - 1) + 3 * (j - 1)];
      }
    }
    for (int k = 1; k <= 4; ++k) {
      pa.corner_xi(k, l) = g.xi[k - 1];
      pa.corner_eta(k, l) = g.eta[k - 1];
      pa.side_length(k, l) = g.sides[k - 1];
    }
    for (int k = 1; k <= 15; ++k) pa.panel_moments(k, l) = g.moments[k - 1];
    for (int k = 1; k <= 6; ++k) pa.mode_normal(k, l) = g.mode_normal[k - 1];
    pa.skew_tan(l) = g.skew_tan;
    pa.skew_cos(l) = g.skew_cos;
    pa.length_i(l) = g.length_i;
    pa.length_j(l) = g.length_j;
  }
}

void centroid_derivative_pass(int32_t nsheet, PANEL_ARRAYS& pa) {
  int64_t e = 0;
  for (int32_t K = 1; K <= nsheet; ++K) {
    const int32_t n1 = pa.NP1(K), n2 = pa.NP2(K);
    // Collocation point of position (a, b) of this sheet; a position beyond
    // the sheet counts as a ghost (zero).
    auto c = [&](int32_t a, int32_t b, int i) -> float {
      // Each index is tested against its own range, since a past n1 would otherwise number a
      // position of the next row.
      if (a < 1 || a > n1 || b < 1 || b > n2) return 0.0f;
      return pa.xct(i, e + static_cast<int64_t>(b - 1) * n1 + a);
    };
    for (int32_t b = 1; b <= n2; ++b)
      for (int32_t a = 1; a <= n1; ++a) {
        const int64_t l = e + static_cast<int64_t>(b - 1) * n1 + a;
        if (pa.indom(l) == 0) continue;
        float M[9], Z[9] = {};
        for (int i = 1; i <= 3; ++i) {
          float da, db;
          // Positions 1 and n1 are ghosts, so the first real panel differences forwards and the
          // last backwards. The three-point form is exact for a quadratic: real values 1, 4, 9
          // give (-3 + 16 - 9) / 2 = 2 at the first. With n1 = 3 both tests hold and the forward
          // form wins.
          if (a == 2)
            da = (-3 * c(a, b, i) + 4 * c(a + 1, b, i) - c(a + 2, b, i)) / 2;
          else if (a == n1 - 1)
            da = (c(a - 2, b, i) - 4 * c(a - 1, b, i) + 3 * c(a, b, i)) / 2;
          else
            da = (c(a + 1, b, i) - c(a - 1, b, i)) / 2;
          if (b == 2)
            db = (-3 * c(a, b, i) + 4 * c(a, b + 1, i) - c(a, b + 2, i)) / 2;
          else if (b == n2 - 1)
            db = (c(a, b - 2, i) - 4 * c(a, b - 1, i) + 3 * c(a, b, i)) / 2;
          else
            db = (c(a, b + 1, i) - c(a, b - 1, i)) / 2;
          M[0 + 3 * (i - 1)] = da;
          M[1 + 3 * (i - 1)] = db;
          M[2 + 3 * (i - 1)] = pa.mode_normal(i, l);
        }
        std::string singular;
        if (!gauss_jordan_try(M, 3, 3, Z, 3, singular))
          singular_panel_matrix(pa, l, "centroid_derivative_pass", "centroid Jacobian", singular);
        // M holds the inverse by now. Ghosts were skipped above, so their entries keep what they
        // had.
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) pa.centroid_jacobian_inv(i, j, l) = M[(i - 1) + 3 * (j - 1)];
      }
    e += static_cast<int64_t>(n1) * n2;
  }
}

}  // namespace tavik::geometry

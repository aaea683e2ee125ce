/*
 * Builds a control surface around the hull from horizontal cuts of its panels. For each depth
 * level, build_cut_levels gets cut segments from intpan, has cleanseg join them into directed
 * chains, moves them outwards with offset_chain and merges them into the outlines held in
 * tracked_groups. The merged outlines alone set the plan shape: cs_rings_and_bottoms spreads
 * points along them, repeats that ring on each level and fills the bottom with rows towards a
 * spine. The rings live in cs_rings, which write_cs_fem turns into cards and gencsmesh_part into
 * control_surface_model. gencsmesh_part frees the ring arrays, so it must come after write_cs_fem.
 */
#include "setup/cut_level.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <string>

#include "runtime/list_directed.hpp"
#include "setup/control_surface.hpp"
#include "setup/setup_state.hpp"
#include "support/run/exit_program.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::setup {

namespace {

// Largest finite float, the start value of the minimum and maximum searches below.
constexpr float huge_real = 3.4028235e38f;
// Smallest normal float; offset_chain treats a sum of two normals shorter than this as zero.
constexpr float tiny_real = 1.17549435e-38f;
constexpr const char* new_header = "ERROR: Detected in gencsmesh_new:         ";

float dist(float x1, float y1, float x2, float y2) {
  return std::hypot(x2 - x1, y2 - y1);
}

float seg_length(const CutSegment& s) {
  return dist(s[0], s[1], s[2], s[3]);
}

// The listing's WARNING block for segments left out at a level.
void warn_left_out(int32_t lun, const std::string& what, float zcut,
                   const std::vector<int32_t>& numbers) {
  // the level in input length units below the mean free surface
  rt::write_list(lun, "WARNING: " + what + " at the cut level z =",
                 zcut * control_surface_model.cs_card_length,
                 "are left out of the control surface:");
  std::string line = "        segments";
  for (size_t k = 0; k < numbers.size(); ++k) {
    line += " " + std::to_string(numbers[k]);
    // A line goes out once it passes 70 characters, and the last number forces out what remains.
    // An empty list prints no segment line.
    if (line.size() > 70 || k + 1 == numbers.size()) {
      rt::write_list(lun, line);
      line = "        ";
    }
  }
}

}  // namespace

// ---- plane cuts of the hull panels -------------------------------------------

void intpan(int32_t lun, int32_t nsheet, float zcut, int32_t maxseg, LevelCut& cut) {
  // Cuts the panels with the plane z = zcut and stores one segment per panel crossed at exactly
  // two points. The segment ends follow the corner order of the panel here; cleanseg gives them
  // their direction later.
  const SetupPanelArrays& s = setup_panel_arrays;
  // Tolerance in z, so that an edge ending on the plane counts as cut. A panel with corner heights
  // 0, 0, -1, -1 cut at z = 0 is met by its two upright edges, at t = 0 and t = 1, which gives its
  // top edge as the waterline segment.
  constexpr float eps = 1.0e-6f;
  constexpr const char* header = "ERROR: Detected in intpan:         ";
  cut.nseg = 0;
  float smin = huge_real, smax = -huge_real;
  bool free_surface_panel = false;
  // Runs over the panels of all sheets in storage order. Skipped sheets and skipped panels must
  // still advance it, or the later sheets would read the wrong corners.
  int32_t k = 0;
  for (int32_t j = 1; j <= nsheet; ++j) {
    // Sheets of this kind are not cut. They are searched for a panel with ipanel 1, which the
    // waterline test at the end asks for.
    if (s.KP(j) == 3) {
      for (int32_t n = 1; n <= s.NP(j); ++n)
        if (s.ipanel(k + n) == 1) free_surface_panel = true;
      k += s.NP(j);
      continue;
    }
    for (int32_t n = 1; n <= s.NP1(j) * s.NP2(j); ++n) {
      ++k;
      if (s.ipanel(k) == 0) continue;
      float px[4], py[4];
      int32_t npt = 0;
      for (int32_t e = 1; e <= 4; ++e) {
        // Corner 4 pairs with corner 1, so the four edges close the panel.
        const int32_t f = e % 4 + 1;
        const float x1 = s.pcorner(e, 1, k), y1 = s.pcorner(e, 2, k), z1 = s.pcorner(e, 3, k);
        const float dx = s.pcorner(f, 1, k) - x1, dy = s.pcorner(f, 2, k) - y1,
                    z2 = s.pcorner(f, 3, k), dz = z2 - z1;
        const bool taken =
            (z1 <= zcut + eps && z2 >= zcut - eps) || (z1 >= zcut - eps && z2 <= zcut + eps);
        // Nearly level edges are left out, those whose rise is at most a thousandth of their
        // length, because t divides by dz. The negated comparison also rejects an edge of zero
        // length, where 0 / 0 gives NaN.
        if (!taken || !(dz * dz / (dx * dx + dy * dy + dz * dz) > 1.0e-6f)) continue;
        // The check comes before the store, so a fourth crossing stops the run instead of being
        // recorded.
        if (npt == 3)
          cs_error_stop(lun, header, {"More than 3 points of a panel cuting a xy plane! "});
        const float t = (zcut - z1) / dz;
        px[npt] = x1 + dx * t;
        py[npt] = y1 + dy * t;
        ++npt;
      }
      if (npt != 2) continue;
      if (cut.nseg >= maxseg) continue;  // cannot happen: one segment per panel
      const int32_t m = ++cut.nseg;
      cut.seg_xy(1, 1, m) = px[0];
      cut.seg_xy(2, 1, m) = py[0];
      cut.seg_xy(1, 2, m) = px[1];
      cut.seg_xy(2, 2, m) = py[1];
      const float nx = s.pgnorm(1, k), ny = s.pgnorm(2, k);
      if (nx * nx + ny * ny < 1.0e-6f)
        cs_error_stop(lun, header, {"Cut a panel on a horizontal plane is not allowed "});
      // The horizontal part of the panel normal is rescaled to unit length; the test above keeps r
      // away from zero.
      const float r = std::sqrt(nx * nx + ny * ny);
      cut.seg_normal(1, m) = nx / r;
      cut.seg_normal(2, m) = ny / r;
      const float size = std::max(s.plen1(k), s.plen2(k));
      smin = std::min(smin, size);
      smax = std::max(smax, size);
    }
  }
  // One size serves the whole level: the middle between the smallest and largest cut panel, so 1.0
  // and 3.0 give 2.0. With no segment the two start values cancel to 0. offset_chain scales its
  // shift by this size.
  const float level_size = (smin + smax) / 2;
  for (int32_t m = 1; m <= maxseg; ++m) cut.seg_size(m) = level_size;
  // Every waterline segment needs a free-surface panel beside it.
  if (zcut > -1.0e-6f && cut.nseg >= 1 && !free_surface_panel)
    cs_error_stop(lun, header, {"Free surface panel next to a weterline segment not found! "});
}

// ---- chains of one level ---------------------------------------------------------

namespace {

// Converts p in place from the control surface's own axes to global ones, so that the gap message
// shows a position in the user's coordinates.
void point_to_global(float p[3]) {
  const SetupPanelArrays& s = setup_panel_arrays;
  support::to_global_coords(p[0], p[1], p[2], s.cs_lc_offset[0], s.cs_lc_offset[1],
                            s.cs_lc_offset[2], s.cs_lc_angles[0], s.cs_lc_angles[1],
                            s.cs_lc_angles[2], s.cs_rotate_first);
}

[[noreturn]] void cleanseg_stop(int32_t lun, std::string_view what) {
  rt::write_list(lun);
  rt::write_list(lun, "ERROR: Detected in cleanseg:         ");
  rt::write_list(lun, what);
  rt::write_list(lun, "   ");
  support::error_stop();
}

}  // namespace

// Turns the loose segments of one level into directed chains and changes cut in place: ends are
// swapped, welded together and normals recomputed. seg_link(1, m) is the segment before m and
// seg_link(2, m) the one after it, -1 for a loose end. seg_order lists the segments chain by
// chain, and seg_group holds the chain number, 0 for a segment in no chain or in a chain that was
// discarded.
void cleanseg(int32_t lun, LevelCut& cut, LevelChains& ch, float zcut) {
  const int32_t nseg = cut.nseg;
  auto& xy = cut.seg_xy;
  auto& nrm = cut.seg_normal;
  // The chain walk below takes seg_group 0 as not yet visited, so the array has to start at zero.
  ch.seg_group.allocate(nseg);
  ch.seg_order.allocate(nseg);
  ch.seg_link.resize_fill(-1, 2, nseg);
  ch.ngroup = 0;
  if (nseg < 1) return;

  // orientation: the incoming normal on the left of the direction
  float lmin = huge_real, lmax = 0;
  for (int32_t k = 1; k <= nseg; ++k) {
    const float dx = xy(1, 2, k) - xy(1, 1, k), dy = xy(2, 2, k) - xy(2, 1, k);
    // The sign is that of the normal against the left-hand side (-dy, dx) of the segment. With
    // direction (1, 0) and normal (0, -1) it is -1, so the ends swap; the direction becomes (-1,
    // 0), whose left is (0, -1).
    if (nrm(2, k) * dx - nrm(1, k) * dy < 0)
      for (int c = 1; c <= 2; ++c) std::swap(xy(c, 1, k), xy(c, 2, k));
    // These are squared lengths; the roots are taken once, for dgap.
    lmin = std::min(lmin, dx * dx + dy * dy);
    lmax = std::max(lmax, dx * dx + dy * dy);
  }
  // Largest gap that may be welded: a fifth of the mean of the longest and shortest segment.
  // Lengths 1 and 3 allow 0.4.
  const float dgap = 0.2f * (std::sqrt(lmax) + std::sqrt(lmin)) / 2;

  // linking: end e (1 start, 2 end) of m to the nearest loose opposite end
  auto link_end = [&](int32_t m, int32_t e) {
    // A start can meet only an end and an end only a start, which keeps the direction the same
    // along a chain.
    const int32_t o = 3 - e;  // the end of the other segment that meets it
    int32_t best = 0;
    float dbest = huge_real;
    for (int32_t X = 1; X <= nseg; ++X) {
      // A segment may not link to itself, and an end already in use is passed over, so no end
      // belongs to two links.
      if (X == m || ch.seg_link(o, X) != -1) continue;
      const float d = dist(xy(1, e, m), xy(2, e, m), xy(1, o, X), xy(2, o, X));
      if (d < dbest) {
        dbest = d;
        best = X;
      }
    }
    if (best != 0 && dbest < dgap) {
      // Both sides of the link are set together. The walk along seg_link(2, ...) and the lookup of
      // the previous segment in offset_chain depend on links being mutual.
      ch.seg_link(e, m) = best;
      ch.seg_link(o, best) = m;
      // Both ends move to their common middle and become exactly equal. Later code tells closed
      // rings from open ones by an exact comparison of ends.
      for (int c = 1; c <= 2; ++c) {
        const float mid = (xy(c, e, m) + xy(c, o, best)) / 2;
        xy(c, e, m) = mid;
        xy(c, o, best) = mid;
      }
    } else if (std::fabs(xy(2, e, m)) > dgap) {
      // An end without a partner is accepted only within dgap of y = 0, where the hull half meets
      // the symmetry plane. Farther out it means a hole in the panelling, and the run stops with
      // the position.
      float p[3] = {xy(1, e, m), xy(2, e, m), zcut};
      point_to_global(p);
      rt::write_list(lun);
      rt::write_list(lun, "ERROR: Detected in cleanseg:         ");
      rt::write_list(lun, "Panels not connected, gap is too large at position (x,y,z) =");
      rt::write_list(lun, "(", p[0], p[1], p[2], ")");
      rt::write_list(lun, "   ");
      support::error_stop();
    }
  };
  // Ends joined by an earlier segment are skipped here, so no pair is welded twice.
  for (int32_t m = 1; m <= nseg; ++m) {
    if (ch.seg_link(1, m) == -1) link_end(m, 1);
    if (ch.seg_link(2, m) == -1) link_end(m, 2);
  }
  // loose ends onto the symmetry plane
  for (int32_t m = 1; m <= nseg; ++m)
    for (int e = 1; e <= 2; ++e)
      if (ch.seg_link(e, m) == -1) xy(2, e, m) = 0.0f;

  // chains, each from a loose start or else from the largest start x
  int32_t g = 0, i = 0;
  for (int32_t j = 1; j <= nseg; ++j) {
    if (ch.seg_group(j) != 0) continue;
    int32_t start = 0;
    // Loose starts come first, so an open chain is walked from its front end. Once they are used
    // up, the segments still unvisited lie on closed chains, which can start anywhere.
    for (int32_t k = 1; k <= nseg && start == 0; ++k)
      if (ch.seg_group(k) == 0 && ch.seg_link(1, k) == -1) start = k;
    if (start == 0) {
      float xbest = -huge_real;
      for (int32_t k = 1; k <= nseg; ++k)
        if (ch.seg_group(k) == 0 && xy(1, 1, k) > xbest) {
          xbest = xy(1, 1, k);
          start = k;
        }
    }
    if (start == 0) break;
    ++g;
    // Follows the next links until the chain runs out or comes back to its start. The count guards
    // against links that loop without meeting the start, which would otherwise write past
    // seg_order.
    for (int32_t k = start;;) {
      if (i >= nseg) cleanseg_stop(lun, "error when finding connectivity");
      ch.seg_order(++i) = k;
      ch.seg_group(k) = g;
      k = ch.seg_link(2, k);
      if (k == -1 || k == start) break;
    }
  }
  std::vector<int32_t> unreached;
  for (int32_t k = 1; k <= nseg; ++k)
    if (ch.seg_group(k) == 0) unreached.push_back(k);
  if (!unreached.empty())
    warn_left_out(lun,
                  std::to_string(unreached.size()) + " cut segments that no chain start reaches",
                  zcut, unreached);

  // exact in-plane normals on the left of each final direction
  for (int32_t k = 1; k <= nseg; ++k) {
    // Welding has turned the segments slightly, so the panel normals no longer fit them. The new
    // normal is the direction turned left by 90 degrees: direction (0, 1) gives (-1, 0).
    if (ch.seg_group(k) == 0) continue;
    const float dx = xy(1, 2, k) - xy(1, 1, k), dy = xy(2, 2, k) - xy(2, 1, k);
    const float L = std::sqrt(dx * dx + dy * dy);
    nrm(1, k) = -dy / L;
    nrm(2, k) = dx / L;
  }
  // A segment with a loose end touches the symmetry plane. A negative y part of its normal is set
  // to zero without rescaling, so (-0.8, -0.6) becomes (-0.8, 0), and it then adds no y shift at
  // the joint with its neighbour in offset_chain.
  for (int32_t k = 1; k <= nseg; ++k)
    if (ch.seg_link(1, k) == -1 || ch.seg_link(2, k) == -1) nrm(2, k) = std::max(0.0f, nrm(2, k));

  // groups that lie inside an earlier group (on its normals' side)
  std::vector<float> mx(nseg + 1), my(nseg + 1);
  for (int32_t k = 1; k <= nseg; ++k) {
    mx[k] = (xy(1, 1, k) + xy(1, 2, k)) / 2;
    my[k] = (xy(2, 1, k) + xy(2, 2, k)) / 2;
  }
  // marked[m] is 1 once a segment of group m is found inside an earlier group. Group 1 has no
  // earlier group and stays unmarked.
  std::vector<int32_t> marked(g + 1, 0);
  for (int32_t m = 2; m <= g; ++m)
    for (int32_t H = 1; H <= nseg; ++H) {
      if (ch.seg_group(H) != m) continue;
      int32_t K = 0;
      float dbest = huge_real;
      for (int32_t k = 1; k <= nseg; ++k) {
        // Compares only with groups numbered below m; the nearest mid-point among them decides the
        // side.
        if (ch.seg_group(k) < 1 || ch.seg_group(k) >= m) continue;
        const float d = dist(mx[H], my[H], mx[k], my[k]);
        if (d < dbest) {
          dbest = d;
          K = k;
        }
      }
      if (K == 0) continue;
      // Distance from H to K measured along K's normal, which points inwards. With K at (0, 1),
      // normal (0, -1) and H at (0, 0.5) it is 0.5 * -1 = -0.5, so H lies inside.
      const float L = (mx[K] - mx[H]) * nrm(1, K) + (my[K] - my[H]) * nrm(2, K);
      if (marked[m] == 0 && L < 0)
        marked[m] = 1;
      else if (marked[m] == 1 && L > 0)
        cleanseg_stop(lun, "xy cut segment group is crossing with each other");
    }
  int32_t nmarked = 0;
  for (int32_t m = 1; m <= g; ++m) nmarked += marked[m];
  if (g >= 2 && nmarked > 0) {
    // Inner groups get number 0 and the rest close up. With three groups and the second marked,
    // the numbers 1, 2, 3 become 1, 0, 2. Group 0 is what track_cs_groups leaves out.
    std::vector<int32_t> renumber(g + 1, 0);
    int32_t r = 0;
    for (int32_t m = 1; m <= g; ++m) {
      if (marked[m] == 1)
        ++r;
      else
        renumber[m] = m - r;
    }
    for (int32_t k = 1; k <= nseg; ++k)
      if (ch.seg_group(k) > 0) ch.seg_group(k) = renumber[ch.seg_group(k)];
  }
  ch.ngroup = g - nmarked;
}

// Moves the chains outwards, against their normals, by scale times the level's panel size. Each
// joint is moved once, by the segment that starts there, and the same values are written to the
// end of the segment before it, so joints stay exactly closed.
void offset_chain(LevelCut& cut, LevelChains& ch, float scale) {
  auto& xy = cut.seg_xy;
  for (int32_t i = 1; i <= cut.nseg; ++i) {
    const float d = scale * cut.seg_size(i);
    const int32_t p = ch.seg_link(1, i), q = ch.seg_link(2, i);
    if (p == -1) {
      // A loose start sits on the symmetry plane and moves along it, towards larger x; a loose end
      // below moves towards smaller x. Their y stays 0.
      xy(1, 1, i) += d;
    } else {
      const float mx = cut.seg_normal(1, p) + cut.seg_normal(1, i);
      const float my = cut.seg_normal(2, p) + cut.seg_normal(2, i);
      // The joint moves by d along the bisector of the two normals. For normals (-1, 0) and (0,
      // -1) with d = 1 the sum has length 1.414, and a joint at (2, 2) goes to about (2.707,
      // 2.707).
      const float m = std::sqrt(mx * mx + my * my);
      if (m < tiny_real) {
        ch.seg_group(i) = 0;  // the normals cancel: i drops out of its chain
        continue;
      }
      const float nx = xy(1, 1, i) - d * (mx / m), ny = xy(2, 1, i) - d * (my / m);
      xy(1, 1, i) = nx;
      xy(2, 1, i) = ny;
      xy(1, 2, p) = nx;
      xy(2, 2, p) = ny;
    }
    if (q == -1) xy(1, 2, i) -= d;
  }
}

// ---- ring groups down the levels ------------------------------------------------

int32_t segment_side_test(const CutSegment& a, const CutSegment& b, float lmax) {
  // Tells where segment a lies relative to the directed line of b: 0 on its left, which is the
  // inner side of a ring, 1 on its right, 2 along the line, 3 when the two segments cross, and -1
  // when none of these holds. merge_ring_outlines decides everything from these codes.
  const float Mx = (b[0] + b[2]) / 2, My = (b[1] + b[3]) / 2;
  const float L = seg_length(b);
  // A b of zero length gives NaN here. Every side test then fails and the call ends at den == 0
  // with -1.
  const float ux = (b[2] - b[0]) / L, uy = (b[3] - b[1]) / L;
  const float nx = -uy, ny = ux;
  const float d1 = (a[0] - Mx) * nx + (a[1] - My) * ny;
  const float d2 = (a[2] - Mx) * nx + (a[3] - My) * ny;
  // Ends within one hundredth of lmax of the line count as lying on it. One end on the line and
  // the other clearly off it takes the side of the other.
  const float t = 0.01f * lmax;
  const bool in1 = std::fabs(d1) < t, in2 = std::fabs(d2) < t;
  if (d1 > t && d2 > t) return 0;
  if ((d1 > t && in2) || (d2 > t && in1)) return 0;
  if (d1 < -t && d2 < -t) return 1;
  if ((d1 < -t && in2) || (d2 < -t && in1)) return 1;
  if (in1 && in2) return 2;
  // the two lines' crossing, as fractions along a and along b
  const float ax = a[2] - a[0], ay = a[3] - a[1], bx = b[2] - b[0], by = b[3] - b[1];
  // Cross product of the two directions, zero for parallel segments.
  const float den = ax * by - ay * bx;
  if (den == 0) return -1;
  const float wx = b[0] - a[0], wy = b[1] - a[1];
  // For a from (0, -1) to (0, 1) and b from (1, 0) to (-1, 0), den is 4 and both fractions are 2 /
  // 4 = 0.5, so the segments cross and the result is 3. Meeting exactly at an end does not count.
  const float sA = (wx * by - wy * bx) / den;
  const float sB = (wx * ay - wy * ax) / den;
  return (sA > 0 && sA < 1 && sB > 0 && sB < 1) ? 3 : -1;
}

// Returns the common outline of two rings and sets merged when they overlap; otherwise it returns
// A and leaves merged false. Both rings must have at least one segment, because their first ones
// are read directly. Ring direction matters, since inside means left of a segment.
SegmentChain merge_ring_outlines(const SegmentChain& A, const SegmentChain& B, bool& merged) {
  merged = false;
  const int32_t na = static_cast<int32_t>(A.size()), nb = static_cast<int32_t>(B.size());
  float lmax = 0;
  // The scale for every tolerance here comes from the longest segment of A alone, so swapping A
  // and B can change the result.
  for (const CutSegment& s : A) lmax = std::max(lmax, seg_length(s));
  struct Box {
    float xmin = huge_real, xmax = -huge_real, ymin = huge_real, ymax = -huge_real;
    float cx() const { return (xmin + xmax) / 2; }
    float cy() const { return (ymin + ymax) / 2; }
  };
  auto mids = [](const SegmentChain& R, Box& box) {
    std::vector<std::array<float, 2>> m(R.size());
    for (size_t k = 0; k < R.size(); ++k) {
      m[k] = {(R[k][0] + R[k][2]) / 2, (R[k][1] + R[k][3]) / 2};
      // The boxes enclose the segment mid-points, not the end points, so they are slightly smaller
      // than the rings.
      box.xmin = std::min(box.xmin, m[k][0]);
      box.xmax = std::max(box.xmax, m[k][0]);
      box.ymin = std::min(box.ymin, m[k][1]);
      box.ymax = std::max(box.ymax, m[k][1]);
    }
    return m;
  };
  Box ba, bb;
  const auto ma = mids(A, ba), mb = mids(B, bb);
  // reference (nearest mid-point on the other ring) and state of each segment
  auto classify = [&](const SegmentChain& R, const std::vector<std::array<float, 2>>& mr,
                      const SegmentChain& O, const std::vector<std::array<float, 2>>& mo,
                      std::vector<int32_t>& ref, std::vector<int32_t>& state) {
    ref.assign(R.size(), 0);
    state.assign(R.size(), 0);
    for (size_t k = 0; k < R.size(); ++k) {
      float dbest = huge_real;
      for (size_t o = 0; o < O.size(); ++o) {
        const float d = dist(mr[k][0], mr[k][1], mo[o][0], mo[o][1]);
        if (d < dbest) {
          dbest = d;
          ref[k] = static_cast<int32_t>(o);
        }
      }
      state[k] = segment_side_test(R[k], O[ref[k]], lmax);
    }
  };
  std::vector<int32_t> refA, stA, refB, stB;
  classify(A, ma, B, mb, refA, stA);
  classify(B, mb, A, ma, refB, stB);
  const float cAx = ba.cx(), cAy = ba.cy(), cBx = bb.cx(), cBy = bb.cy();
  // Rings whose mid-point boxes and box centres lie apart in x or in y are reported as not merged,
  // before the segment states are looked at.
  if (cBy < ba.ymin || (ba.ymax < cBy && cAy < bb.ymin) || bb.ymax < cAy || cBx < ba.xmin ||
      (ba.xmax < cBx && cAx < bb.xmin) || bb.xmax < cAx)
    return A;
  // allA means that every segment of A lies outside B. If the same holds for B the rings are
  // separate; if it holds for A alone, A surrounds B and is the outline by itself.
  const bool allA = std::all_of(stA.begin(), stA.end(), [](int32_t s) { return s == 1; });
  const bool allB = std::all_of(stB.begin(), stB.end(), [](int32_t s) { return s == 1; });
  if (allA && allB) return A;
  merged = true;
  if (allA) return A;
  if (allB) return B;

  // the outline walk over the outer parts of both rings
  struct Ring {
    const SegmentChain* seg;
    const std::vector<int32_t>* ref;
    const std::vector<int32_t>* st;
    int32_t n;
  };
  const Ring ra{&A, &refA, &stA, na}, rb{&B, &refB, &stB, nb};
  // The walk begins on the ring whose first segment starts at the larger x, so that it starts on
  // the outer outline; a tie goes to B.
  const bool start_on_b = A[0][0] <= B[0][0];
  const Ring R = start_on_b ? rb : ra;
  const Ring T = start_on_b ? ra : rb;
  const CutSegment& r0 = (*R.seg)[0];
  // A gap between first start and last end wider than lmax marks the starting ring as open. Its
  // outline must then not be closed at the end.
  const bool r_open = dist(r0[0], r0[1], R.seg->back()[2], R.seg->back()[3]) > lmax;
  SegmentChain out;
  int32_t idx[2];  // current segment (0-based) on R (0) and on T (1)
  int32_t cur;     // 0: walking R, 1: walking T
  const Ring* rings[2] = {&R, &T};
  // The first segment already crosses the other ring: one segment runs from its start to the end
  // of the crossed segment, and the walk continues on T.
  if ((*R.st)[0] == 3) {
    const int32_t k = (*R.ref)[0];
    out.push_back({r0[0], r0[1], (*T.seg)[k][2], (*T.seg)[k][3]});
    idx[0] = 1;
    idx[1] = k + 1;
    cur = 1;
  } else {
    out.push_back(r0);
    idx[0] = 1;
    idx[1] = 0;
    cur = 0;
  }
  const int32_t cap = na + nb;
  // The walk ends when either ring is used up. A change of ring can set the other index back to an
  // earlier segment, so the cap of na + nb segments is what bounds a walk that would circle.
  while (idx[0] < rings[0]->n && idx[1] < rings[1]->n && static_cast<int32_t>(out.size()) < cap) {
    const Ring& C = *rings[cur];
    const Ring& D = *rings[1 - cur];
    const int32_t c = idx[cur];
    const int32_t sc = (*C.st)[c];
    // The ring is left at a crossing, or when this segment and the next are both inside and the
    // segment nearest to the next one lies outside.
    bool leave = sc == 3;
    if (!leave && sc == 0 && c + 1 < C.n && (*C.st)[c + 1] == 0)
      leave = (*D.st)[(*C.ref)[c + 1]] == 1;
    const CutSegment& cs = (*C.seg)[c];
    if (leave) {
      // Starts from the nearest segment of the other ring and goes forward to one that is outside
      // or crossing, or to the last one. A single bridging segment replaces the part that is
      // skipped.
      int32_t m = (*C.ref)[c];
      while (m < D.n - 1 && (*D.st)[m] != 1 && (*D.st)[m] != 3) ++m;
      out.push_back({cs[0], cs[1], (*D.seg)[m][2], (*D.seg)[m][3]});
      idx[cur] = c + 1;
      idx[1 - cur] = m + 1;
      cur = 1 - cur;
    } else {
      out.push_back(cs);
      idx[cur] = c + 1;
    }
  }
  if (!r_open) {
    // The end is copied exactly, because cs_rings_and_bottoms takes a ring with any gap at all as
    // open.
    out.back()[2] = out.front()[0];
    out.back()[3] = out.front()[1];
  }
  return out;
}

// Merges the chains of one level into the outlines in tracked_groups, which persist from level to
// level. Calls build on each other, so the order of the levels can affect the outlines.
void track_cs_groups(int32_t lun, const LevelCut& cut, const LevelChains& ch, float zcut) {
  // the level's chains in chain order (group 0 left out)
  int32_t ngroups = 0;
  for (int32_t k = 1; k <= cut.nseg; ++k) ngroups = std::max(ngroups, ch.seg_group(k));
  std::vector<SegmentChain> chains(ngroups);
  std::vector<std::vector<int32_t>> numbers(ngroups);
  for (int32_t i = 1; i <= cut.nseg; ++i) {
    const int32_t k = ch.seg_order(i);
    // Slots of seg_order that no chain filled hold no segment number and are skipped too.
    if (k < 1 || ch.seg_group(k) < 1) continue;
    chains[ch.seg_group(k) - 1].push_back(
        {cut.seg_xy(1, 1, k), cut.seg_xy(2, 1, k), cut.seg_xy(1, 2, k), cut.seg_xy(2, 2, k)});
    numbers[ch.seg_group(k) - 1].push_back(k);
  }
  std::vector<SegmentChain>& groups = tracked_groups.outlines;
  // Groups are created only here, while the list is empty. Later calls can enlarge or fuse groups
  // but never add one.
  if (groups.empty()) {
    for (SegmentChain& c : chains)
      if (!c.empty()) groups.push_back(std::move(c));
    return;
  }
  // growth: each group takes every chain that overlaps it
  std::vector<bool> used(chains.size(), false);
  // W is replaced after each merge, so later chains are tested against the enlarged outline. A
  // chain that was used goes to no second group.
  for (SegmentChain& W : groups)
    for (size_t h = 0; h < chains.size(); ++h) {
      if (used[h] || chains[h].empty()) continue;
      bool merged = false;
      SegmentChain next = merge_ring_outlines(W, chains[h], merged);
      if (merged) {
        used[h] = true;
        W = std::move(next);
      }
    }
  // fusion of groups that came to overlap
  std::vector<bool> absorbed(groups.size(), false);
  // Two groups that were apart may meet after growing. The later one is merged into the earlier,
  // and the following ones are tested against the result.
  for (size_t g1 = 0; g1 < groups.size(); ++g1) {
    if (absorbed[g1]) continue;
    for (size_t g2 = g1 + 1; g2 < groups.size(); ++g2) {
      if (absorbed[g2]) continue;
      bool merged = false;
      SegmentChain next = merge_ring_outlines(groups[g1], groups[g2], merged);
      if (merged) {
        absorbed[g2] = true;
        groups[g1] = std::move(next);
      }
    }
  }
  std::vector<SegmentChain> kept;
  for (size_t g = 0; g < groups.size(); ++g)
    if (!absorbed[g]) kept.push_back(std::move(groups[g]));
  groups = std::move(kept);
  // chains that no group took: the surface may miss part of the hull there
  std::vector<int32_t> dropped;
  for (size_t h = 0; h < chains.size(); ++h)
    if (!used[h] && !chains[h].empty())
      dropped.insert(dropped.end(), numbers[h].begin(), numbers[h].end());
  if (!dropped.empty()) warn_left_out(lun, "Cut chains that overlap no ring group", zcut, dropped);
}

// ---- ring points, smoothing, spine ----------------------------------------------

void cspointsgen(int32_t lun, bool by_area, int32_t noelmhalfwl, int32_t iopen,
                 const SegmentChain& chain, int32_t wl_ptno, float* pts) {
  // The number of intervals on half a ring fixes the number of points: 10 intervals need 11 points
  // on an open ring and 20 on a closed one, whose last point joins up with the first.
  if ((iopen == 0 && wl_ptno != 2 * noelmhalfwl) || (iopen == 1 && wl_ptno != noelmhalfwl + 1)) {
    rt::write_list(lun);
    rt::write_list(lun, by_area ? "ERROR: Detected in cspointsgen_area:            "
                                : "ERROR: Detected in cspointsgen_length:            ");
    rt::write_list(lun, "       wl_ptno not in line with noelmhalfwl");
    rt::write_list(lun, "       Program stop!!!  ");
    support::error_stop();
  }
  // With no points or no segments pts is left untouched.
  if (wl_ptno < 1 || chain.empty()) return;
  const int32_t n = static_cast<int32_t>(chain.size());
  const bool open = iopen == 1;
  float xmin = huge_real, xmax = -huge_real, ymin = huge_real, ymax = -huge_real;
  for (const CutSegment& s : chain) {
    xmin = std::min(xmin, s[0]);
    xmax = std::max(xmax, s[0]);
    ymin = std::min(ymin, s[1]);
    ymax = std::max(ymax, s[1]);
  }
  xmin = std::min(xmin, chain.back()[2]);
  xmax = std::max(xmax, chain.back()[2]);
  if (open) {
    xmin = std::min(xmin, chain.front()[2]);
    xmax = std::max(xmax, chain.front()[2]);
  }
  // An open ring is half an outline, so its centre lies on the symmetry plane y = 0.
  const float Cx = (xmin + xmax) / 2, Cy = open ? 0.0f : (ymin + ymax) / 2;
  // weights: signed sector areas seen from C, or lengths
  std::vector<float> J(n);
  float A = 0;
  for (int32_t k = 0; k < n; ++k) {
    const CutSegment& s = chain[k];
    if (by_area) {
      const float S[2] = {s[0], s[1]}, E[2] = {s[2], s[3]}, C[2] = {Cx, Cy};
      const float w = std::sqrt(triAreaSquared(S, E, C));
      // The weight is positive when C lies to the left of the segment. For S = (1, 0), E = (0, 1)
      // and C = (0, 0) the product is 1, so it is positive. Where the outline turns back on itself
      // the weight is negative and cancels part of the sum.
      J[k] = (s[2] - s[0]) * (Cy - s[3]) - (s[3] - s[1]) * (Cx - s[2]) >= 0 ? w : -w;
    } else {
      J[k] = seg_length(s);
    }
    A += J[k];
  }
  // Weight between neighbouring points: an open ring has one interval fewer than points, a closed
  // ring as many.
  const float a = open ? A / static_cast<float>(wl_ptno - 1) : A / static_cast<float>(wl_ptno);
  int32_t cur = 0;
  float t = 0;
  if (open) {
    pts[0] = xmax;
    pts[1] = 0;
  } else {
    // A closed ring starts on the segment whose mid-point is nearest to (xmax, Cy); on a tie the
    // later one wins. t is the fraction at which it reaches y = Cy, or 0 for a level segment.
    float dbest = huge_real;
    for (int32_t k = 0; k < n; ++k) {
      const float d =
          dist((chain[k][0] + chain[k][2]) / 2, (chain[k][1] + chain[k][3]) / 2, xmax, Cy);
      if (d <= dbest) {
        dbest = d;
        cur = k;
      }
    }
    const CutSegment& s = chain[cur];
    t = s[1] != s[3] ? (s[1] - Cy) / (s[1] - s[3]) : 0.0f;
    pts[0] = s[0] + (s[2] - s[0]) * t;
    pts[1] = Cy;
  }
  for (int32_t i = 2; i <= wl_ptno; ++i) {
    // K is the weight left on the current segment after the last point. Whole segments are added
    // until it covers a.
    float K = (1 - t) * J[cur];
    // at most one lap per point: a chain whose weights do not add up
    // (a degenerate outline) cannot hold the walk
    for (int32_t steps = 0; K < a && steps < n; ++steps) {
      if (open && cur == n - 1) break;
      cur = open ? cur + 1 : (cur + 1) % n;
      K += J[cur];
    }
    // K - a is what lies beyond the new point. With weights 2 and 3, t = 0.5 and a = 2.5, K goes
    // from 1 to 4 and the new t is 1 - 1.5 / 3 = 0.5. A segment of zero weight puts the point at
    // its end.
    t = J[cur] != 0 ? 1 - (K - a) / J[cur] : 1.0f;
    const CutSegment& s = chain[cur];
    // The last point of an open ring is placed on the chain's end, so rounding in the walk cannot
    // move it off the symmetry plane.
    if (open && i == wl_ptno) t = 1;
    const CutSegment& e = open && i == wl_ptno ? chain.back() : s;
    pts[2 * (i - 1)] = e[0] + t * (e[2] - e[0]);
    pts[2 * (i - 1) + 1] = e[1] + t * (e[3] - e[1]);
  }
  // Evenly spread points rarely hit the tips of the outline. The points with the smallest and
  // largest x are moved to xmin and xmax, so the ring keeps its full length.
  int32_t imin = 0, imax = 0;
  for (int32_t i = 0; i < wl_ptno; ++i)
    if (pts[2 * i] <= pts[2 * imin]) imin = i;
  pts[2 * imin] = xmin;
  for (int32_t i = 0; i < wl_ptno; ++i)
    if (pts[2 * i] >= pts[2 * imax]) imax = i;
  pts[2 * imax] = xmax;
}

// One smoothing pass over n points stored as x, y pairs. Point 1, and the last point of an open
// ring, are left out of the smoothing.
void respace_ring(int32_t iopen, int32_t n, float* P) {
  if (n < 2) return;
  const int32_t nedge = iopen == 1 ? n - 1 : n;
  std::vector<float> len(n + 1), mx(n + 1), my(n + 1);
  float xmin = huge_real, xmax = -huge_real;
  for (int32_t k = 1; k <= n; ++k) {
    xmin = std::min(xmin, P[2 * (k - 1)]);
    xmax = std::max(xmax, P[2 * (k - 1)]);
  }
  for (int32_t k = 1; k <= nedge; ++k) {
    // After the last point comes point 1 again, which the closed ring's extra edge needs.
    const int32_t q = k % n + 1;
    const float *a = &P[2 * (k - 1)], *b = &P[2 * (q - 1)];
    len[k] = dist(a[0], a[1], b[0], b[1]);
    mx[k] = (a[0] + b[0]) / 2;
    my[k] = (a[1] + b[1]) / 2;
  }
  // New positions are collected in a copy while lengths and mid-points come from the old ones, so
  // the result does not depend on the order of the points.
  std::vector<float> out(P, P + 2 * n);
  const int32_t last = iopen == 1 ? n - 1 : n;
  for (int32_t p = 2; p <= last; ++p) {
    // A point moves when its two edges differ by more than a factor of 2. Points at x = 0, 1, 4
    // have edges 1 and 3; the middle one goes to (0.5 + 2.5) / 2 = 1.5, leaving edges 1.5 and 2.5.
    const float q = len[p] / len[p - 1];
    if (q > 2.0f || q < 0.5f) {
      out[2 * (p - 1)] = (mx[p - 1] + mx[p]) / 2;
      out[2 * (p - 1) + 1] = (my[p - 1] + my[p]) / 2;
    }
  }
  // Smoothing pulls the tips inwards, so the old smallest and largest x are put back.
  int32_t imin = 0, imax = 0;
  for (int32_t i = 1; i < n; ++i)
    if (out[2 * i] < out[2 * imin]) imin = i;
  out[2 * imin] = xmin;
  for (int32_t i = 1; i < n; ++i)
    if (out[2 * i] > out[2 * imax]) imax = i;
  out[2 * imax] = xmax;
  std::copy(out.begin(), out.end(), P);
}

namespace {

// A step of the spine; a spine too short to step (fewer points than its
// division needs) has every point at its start.
float spine_step(float length, int32_t intervals) {
  return intervals > 0 ? length / static_cast<float>(intervals) : 0.0f;
}

}  // namespace

// Gives each ring point a partner on a line inside the ring, at the same index; the bottom rows
// run between the two. The spine follows the longer direction of the ring and may visit a position
// twice, once from each side.
void cs_bottom_spine(int32_t iopen, int32_t npts, const float* ring, float* spine) {
  if (npts < 1) return;
  float xmin = huge_real, xmax = -huge_real, ymin = huge_real, ymax = -huge_real;
  for (int32_t k = 0; k < npts; ++k) {
    xmin = std::min(xmin, ring[2 * k]);
    xmax = std::max(xmax, ring[2 * k]);
    ymin = std::min(ymin, ring[2 * k + 1]);
    ymax = std::max(ymax, ring[2 * k + 1]);
  }
  const float hx = (xmax - xmin) / 2;
  // Half the width in y. An open ring spans only one side of the symmetry plane, so its whole
  // extent is already the half.
  const float ey = iopen == 1 ? ymax - ymin : (ymax - ymin) / 2;
  auto put = [&](int32_t k, float x, float y) {  // 1-based k
    spine[2 * (k - 1)] = x;
    spine[2 * (k - 1) + 1] = y;
  };
  if (hx >= ey) {
    // elongated: along y = y of point 1, from x0 towards smaller x
    const float x0 = ring[0] - ey, y = ring[1];
    if (iopen == 1) {
      const float f = spine_step(2 * (hx - ey), npts - 1);
      for (int32_t k = 1; k <= npts; ++k) put(k, x0 - static_cast<float>(k - 1) * f, y);
    } else {
      // A closed ring goes out along the spine and back. With 8 points, points 1 to 4 take steps 0
      // to 3, point 5 is at the far end with step 4, and points 6 to 8 return over steps 3, 2, 1,
      // opposite their partners.
      const int32_t g = npts / 2;
      const float f = spine_step(2 * (hx - ey), g);
      for (int32_t k = 1; k <= g; ++k) put(k, x0 - static_cast<float>(k - 1) * f, y);
      for (int32_t j = 0; j <= npts - g - 1; ++j)
        put(npts - j, x0 - static_cast<float>(j + 1) * f, y);
    }
    return;
  }
  if (iopen == 1) {
    // wide open: along x = cx, out from the end points' centre and back
    const float cx = (ring[0] + ring[2 * (npts - 1)]) / 2;
    const float cy = (ring[1] + ring[2 * (npts - 1) + 1]) / 2;
    // The middle point is the farthest out. Five points give gg = 3 and steps 0, 1, 2, 1, 0.
    const int32_t gg = (npts + 1) / 2;
    const float f = spine_step(ey - hx, gg - 1);
    for (int32_t k = 1; k <= gg; ++k) put(k, cx, cy + static_cast<float>(k - 1) * f);
    for (int32_t k = gg + 1; k <= npts; ++k) put(k, cx, cy + static_cast<float>(npts - k) * f);
    return;
  }
  // wide closed: along x = cx through the centre of points 1 and g; the
  // first quarter rises to cy + (ey - hx), the second falls back to cy at
  // point g + 1, the third reaches cy - (ey - hx) at point g + m and the last
  // returns towards cy.
  const int32_t g = npts / 2;
  const float cx = (ring[0] + ring[2 * (std::max(g, 1) - 1)]) / 2;
  const float cy = (ring[1] + ring[2 * (std::max(g, 1) - 1) + 1]) / 2;
  const int32_t m = (g + 1) / 2;
  // With a single point in the first quarter there is nothing to step over, so all points collapse
  // onto the centre.
  const float h = m > 1 ? ey - hx : 0.0f;
  const float f = spine_step(ey - hx, m - 1);
  for (int32_t k = 1; k <= m; ++k) put(k, cx, cy + static_cast<float>(k - 1) * f);
  // For 8 points g = 4 and m = 2, and the offsets in units of h are 0, 1, 2/3, 1/3, 0, -1, -2/3,
  // -1/3.
  for (int32_t k = m + 1; k <= npts; ++k) {
    float u;
    if (k <= g + 1)
      u = spine_step(static_cast<float>(g + 1 - k), g + 1 - m);
    else if (k <= g + m)
      u = -spine_step(static_cast<float>(k - g - 1), m - 1);
    else
      u = -spine_step(static_cast<float>(npts + 1 - k), npts + 1 - g - m);
    put(k, cx, cy + u * h);
  }
}

// ---- the card file and the model from the rings ----------------------------------

namespace {

// f(row, p, q) for every side from point p to its next point q on rows
// 1 .. nrows of group g's point rows: an open ring has no side from its last
// point back to its first.
template <class F>
void for_each_ring_side(int32_t g, int32_t nrows, F&& f) {
  const int32_t P = cs_rings.cs_npts(g);
  const bool open = cs_rings.cs_ring_open(g) == 1;
  for (int32_t row = 1; row <= nrows; ++row)
    for (int32_t p = 1; p <= P; ++p) {
      if (p == P && open) continue;
      f(row, p, p == P ? 1 : p + 1);
    }
}

}  // namespace

// Writes the nodes of all side rings, then those of all bottoms, then the elements in the same
// order. The lowest ring and the first bottom row are separate nodes, even where they coincide.
void write_cs_fem(int32_t lun) {
  const CsRingDescription& r = cs_rings;
  CsCardWriter file(lun);
  std::vector<int32_t> first_side(r.cs_ngroup + 1), first_bottom(r.cs_ngroup + 1);
  for (int32_t g = 1; g <= r.cs_ngroup; ++g) {
    for (int32_t l = 1; l <= r.cs_nlevel(g); ++l)
      for (int32_t p = 1; p <= r.cs_npts(g); ++p) {
        const int32_t n =
            file.node(r.cs_ring_xy(1, p, l, g), r.cs_ring_xy(2, p, l, g), r.cs_zlevel(l));
        // The first node number of each block is kept, since the elements find their corners by
        // counting from it.
        if (l == 1 && p == 1) first_side[g] = n;
      }
  }
  for (int32_t g = 1; g <= r.cs_ngroup; ++g) {
    const float z = r.cs_zlevel(r.cs_nlevel(g));
    for (int32_t row = 1; row <= r.cs_nrow(g) + 1; ++row)
      for (int32_t p = 1; p <= r.cs_npts(g); ++p) {
        const int32_t n = file.node(r.cs_bottom_xy(1, p, row, g), r.cs_bottom_xy(2, p, row, g), z);
        if (row == 1 && p == 1) first_bottom[g] = n;
      }
  }
  // Quadrilaterals between rows l and l + 1 of a block of P points a row.
  auto elements = [&](int32_t first, int32_t rows, int32_t g) {
    const int32_t P = r.cs_npts(g);
    // Relies on consecutive node numbers, written row by row with P points a row. With first = 1
    // and P = 20, point 3 of row 2 is node 1 + 20 + 3 - 1 = 23, so the node loops above must keep
    // this order.
    auto node = [&](int32_t row, int32_t pt) { return first + (row - 1) * P + pt - 1; };
    for_each_ring_side(g, rows - 1, [&](int32_t l, int32_t p, int32_t q) {
      file.element(node(l, q), node(l, p), node(l + 1, p), node(l + 1, q), 1.0f);
    });
  };
  for (int32_t g = 1; g <= r.cs_ngroup; ++g) elements(first_side[g], r.cs_nlevel(g), g);
  for (int32_t g = 1; g <= r.cs_ngroup; ++g) elements(first_bottom[g], r.cs_nrow(g) + 1, g);
  file.finish("write_cs_fem");
}

// Fills the waterline and panel arrays from the rings and then releases the ring arrays. Panels
// run through all sides and then all bottoms, the order in which write_cs_fem writes its elements.
void gencsmesh_part(int32_t lun) {
  CsRingDescription& r = cs_rings;
  int32_t nwl = 0, npan = 0;
  for (int32_t g = 1; g <= r.cs_ngroup; ++g) {
    const int32_t s = r.cs_ring_open(g) == 1 ? r.cs_npts(g) - 1 : r.cs_npts(g);
    nwl += s;
    // The sides have one strip fewer than levels, the bottom has cs_nrow strips. Four levels, two
    // rows and 20 sides give (4 + 2 - 1) * 20 = 100 panels. The loops below must fill exactly this
    // many.
    npan += (r.cs_nlevel(g) + r.cs_nrow(g) - 1) * s;
  }
  if (!allocate_control_surface_model(npan, nwl))
    cs_error_stop(lun, "ERROR: Detected in gencsmesh: ", {"  Cannot allocate memory for arrays! "});
  ControlSurfaceModel& cs = control_surface_model;
  int32_t j = 0;
  // Row 1 is the ring at the top level, so a single row of sides gives the waterline segments.
  for (int32_t g = 1; g <= r.cs_ngroup; ++g)
    for_each_ring_side(g, 1, [&](int32_t, int32_t k, int32_t q) {
      const float Ax = r.cs_ring_xy(1, k, 1, g), Ay = r.cs_ring_xy(2, k, 1, g);
      const float dx = r.cs_ring_xy(1, q, 1, g) - Ax, dy = r.cs_ring_xy(2, q, 1, g) - Ay;
      const float L = std::sqrt(dx * dx + dy * dy);
      ++j;
      cs.cs_wl_mid(1, j) = (Ax + r.cs_ring_xy(1, q, 1, g)) / 2;
      cs.cs_wl_mid(2, j) = (Ay + r.cs_ring_xy(2, q, 1, g)) / 2;
      cs.cs_wl_length(j) = L;
      waterline_normal(dx, dy, L, &cs.cs_wl_normal(1, j));
    });
  int32_t k = 0;
  auto panel = [&](const float c1[3], const float c2[3], const float c3[3], const float c4[3]) {
    ++k;
    quad_centroid(c1, c2, c3, c4, &cs.cs_pan_centre(1, k));
    quad_normal(c1, c2, c3, c4, &cs.cs_pan_normal(1, k));
    cs.cs_pan_area(k) = quad_area(c1, c2, c3, c4);
  };
  // Panels between rows row and row + 1 of points at(row, point).
  auto strip = [&](int32_t g, int32_t rows, auto at) {
    for_each_ring_side(g, rows - 1, [&](int32_t row, int32_t m, int32_t q) {
      float c1[3], c2[3], c3[3], c4[3];
      // The corners go round the quadrilateral: along the upper row, down, and back along the
      // lower one. Another order would change the normal or make the sides cross.
      at(row, m, c1);
      at(row, q, c2);
      at(row + 1, q, c3);
      at(row + 1, m, c4);
      panel(c1, c2, c3, c4);
    });
  };
  for (int32_t g = 1; g <= r.cs_ngroup; ++g)
    strip(g, r.cs_nlevel(g), [&](int32_t l, int32_t p, float c[3]) {
      c[0] = r.cs_ring_xy(1, p, l, g);
      c[1] = r.cs_ring_xy(2, p, l, g);
      c[2] = r.cs_zlevel(l);
    });
  for (int32_t g = 1; g <= r.cs_ngroup; ++g) {
    const float z = r.cs_zlevel(r.cs_nlevel(g));
    strip(g, r.cs_nrow(g) + 1, [&](int32_t row, int32_t p, float c[3]) {
      c[0] = r.cs_bottom_xy(1, p, row, g);
      c[1] = r.cs_bottom_xy(2, p, row, g);
      c[2] = z;
    });
  }
  // Nothing may read the rings after this point.
  r.cs_bottom_xy.deallocate();
  r.cs_ring_xy.deallocate();
}

// ---- the generator -----------------------------------------------------------

void cs_rings_and_bottoms(int32_t lun, int32_t N1, float fs, float r, int32_t ncut) {
  // Works in three passes over the groups: ring lengths and point counts, then the rings, then the
  // bottoms. The arrays are sized for the largest group, so each needs the counts of all groups
  // from the pass before it.
  CsRingDescription& d = cs_rings;
  const std::vector<SegmentChain>& groups = tracked_groups.outlines;
  const int32_t ng = tracked_groups.trk_ngroup();
  d.cs_ngroup = ng;
  d.cs_ring_open.allocate(ng);
  d.cs_npts.allocate(ng);
  d.cs_nrow.allocate(ng);
  std::vector<float> ring_len(ng + 1, 0.0f);
  std::vector<int32_t> noelmhalfwl(ng + 1, 0);
  float Lmax = -huge_real;
  for (int32_t g = 1; g <= ng; ++g) {
    const SegmentChain& c = groups[g - 1];
    for (const CutSegment& s : c) ring_len[g] += seg_length(s);
    // Any gap at all makes a ring open, which is why earlier steps write joined ends as equal
    // values. An open ring is half an outline, so its length is doubled to compare with closed
    // ones.
    if (dist(c.front()[0], c.front()[1], c.back()[2], c.back()[3]) > 0.0f) {
      d.cs_ring_open(g) = 1;
      ring_len[g] *= 2;
    }
    Lmax = std::max(Lmax, ring_len[g]);
  }
  // Also stops when there are no groups, since Lmax then keeps its negative start value.
  if (!(Lmax > 0.0f))
    cs_error_stop(lun, new_header, {"the cut rings of the hull have no length! "});
  int32_t maxpts = 0;
  for (int32_t g = 1; g <= ng; ++g) {
    // A group's share of N1 may truncate to 0: one interval on its half ring
    // at least, so that its rings and spine have the points they need.
    noelmhalfwl[g] =
        std::max(1, static_cast<int32_t>((ring_len[g] / Lmax) * static_cast<float>(N1)));
    // The longest ring gets N1 intervals per half and the others a share by length. With lengths
    // 100 and 25 and N1 = 20 the shorter gets 5 intervals, hence 10 points if closed and 6 if
    // open.
    d.cs_npts(g) = d.cs_ring_open(g) == 1 ? noelmhalfwl[g] + 1 : 2 * noelmhalfwl[g];
    maxpts = std::max(maxpts, d.cs_npts(g));
  }
  d.cs_ring_xy.allocate(2, maxpts, ncut + 1, ng);
  d.cs_nlevel.resize_fill(ncut + 1, ng);
  for (int32_t g = 1; g <= ng; ++g) {
    // The points are handed on as a plain run of x, y pairs, so the first index of cs_ring_xy must
    // vary fastest.
    float* ring1 = &d.cs_ring_xy(1, 1, 1, g);
    // The same factor picks the spacing rule and the smoothing: above 2 the points are spread by
    // area instead of length.
    cspointsgen(lun, fs > 2.0f, noelmhalfwl[g], d.cs_ring_open(g), groups[g - 1], d.cs_npts(g),
                ring1);
    if (fs > 5.0f)
      cs_error_stop(lun, new_header,
                    {"smoothing too much, this factor is not allowed to be larger than 5.0"});
    // The fraction is cut off: 3.5 gives 2 passes, and values below 2 give none.
    const int32_t npass = static_cast<int32_t>(fs) - 1;
    for (int32_t p = 1; p <= npass; ++p) respace_ring(d.cs_ring_open(g), d.cs_npts(g), ring1);
    // Every level repeats the ring of level 1, so the sides of the control surface are vertical.
    for (int32_t l = 2; l <= d.cs_nlevel(g); ++l)
      for (int32_t p = 1; p <= d.cs_npts(g); ++p)
        for (int c = 1; c <= 2; ++c) d.cs_ring_xy(c, p, l, g) = d.cs_ring_xy(c, p, 1, g);
  }
  int32_t maxrow = 0;
  for (int32_t g = 1; g <= ng; ++g) {
    const int32_t nl = d.cs_nlevel(g);
    float xmin = huge_real, xmax = -huge_real, ymin = huge_real, ymax = -huge_real;
    for (int32_t p = 1; p <= d.cs_npts(g); ++p) {
      xmin = std::min(xmin, d.cs_ring_xy(1, p, nl, g));
      xmax = std::max(xmax, d.cs_ring_xy(1, p, nl, g));
      ymin = std::min(ymin, d.cs_ring_xy(2, p, nl, g));
      ymax = std::max(ymax, d.cs_ring_xy(2, p, nl, g));
    }
    const float wx = 0.5f * (xmax - xmin);
    const float wy = d.cs_ring_open(g) == 1 ? ymax - ymin : 0.5f * (ymax - ymin);
    const float m = std::min(wx, wy);
    // Number of rows from the rim to the spine, with a row width of about r times the thickness of
    // the lowest layer. A half width of 3.2, a thickness of 0.5 and r = 1.2 give 5.33, cut to 5.
    d.cs_nrow(g) = static_cast<int32_t>(m / (d.cs_zlevel(nl - 1) - d.cs_zlevel(nl)) / r);
    maxrow = std::max(maxrow, d.cs_nrow(g));
  }
  d.cs_bottom_xy.allocate(2, maxpts, maxrow + 1, ng);
  for (int32_t g = 1; g <= ng; ++g) {
    const int32_t n = d.cs_npts(g), nl = d.cs_nlevel(g), nr = d.cs_nrow(g);
    const float* P = &d.cs_ring_xy(1, 1, nl, g);
    std::vector<float> F(2 * static_cast<size_t>(n));
    cs_bottom_spine(d.cs_ring_open(g), n, P, F.data());
    for (int32_t p = 1; p <= n; ++p)
      for (int c = 1; c <= 2; ++c) {
        const float Pv = P[2 * (p - 1) + c - 1], Fv = F[2 * (p - 1) + c - 1];
        d.cs_bottom_xy(c, p, 1, g) = Pv;
        // Rows in between are spaced evenly on the line from ring point to spine point: with nr =
        // 4 they lie at 1/4, 1/2 and 3/4. The last row is set directly to the spine, free of
        // rounding.
        for (int32_t k = 1; k <= nr - 1; ++k)
          d.cs_bottom_xy(c, p, k + 1, g) =
              Pv + static_cast<float>(k) * ((Fv - Pv) / static_cast<float>(nr));
        d.cs_bottom_xy(c, p, nr + 1, g) = Fv;
      }
  }
}

namespace {

void build_cut_levels(int32_t lun, const int32_t CSNOELM[3], const float CSDIMFACTOR[4],
                      int32_t nsheet, float tdraft);

}  // namespace

void gencsmesh_new(int32_t lun, const int32_t CSNOELM[3], const float CSDIMFACTOR[4],
                   int32_t nsheet, float tdraft) {
  // Turns a failed allocation anywhere in the generation into the listing's error message and a
  // stop.
  try {
    build_cut_levels(lun, CSNOELM, CSDIMFACTOR, nsheet, tdraft);
  } catch (const std::bad_alloc&) {
    cs_error_stop(lun, new_header, {"Cannot allocate memory for arrays! "});
  }
}

namespace {

// Runs the whole generation in its required order. CSNOELM holds the intervals per half ring and
// the number of layers; CSDIMFACTOR holds the offset scale, the smoothing factor, the depth factor
// and the growth ratio. Indices start at 0 here, while the messages count from 1.
void build_cut_levels(int32_t lun, const int32_t CSNOELM[3], const float CSDIMFACTOR[4],
                      int32_t nsheet, float tdraft) {
  const float r = CSDIMFACTOR[3];
  if (r > 1.2f)
    cs_error_stop(lun, new_header, {"vertical growth ratio is not allowed to be larger than 1.2!"});
  const int32_t ncut = CSNOELM[1];
  if (ncut < 3) cs_error_stop(lun, new_header, {"cut levels is less than 3! "});
  if (ncut >= INT32_MAX / 4) throw std::bad_alloc();  // the level arrays hold ncut + 1
  // The layers must have thickness: a growth ratio (not preset) and a depth
  // factor that are positive, and a hull with draft.
  if (!(r > 0.0f))
    cs_error_stop(
        lun, new_header,
        {"vertical growth ratio CSDIMFACTOR(4) must be greater than 0 (it has no default)!"});
  if (!(CSDIMFACTOR[2] > 0.0f))
    cs_error_stop(lun, new_header,
                  {"depth factor CSDIMFACTOR(3) must be greater than 0 (it has no default)!"});
  // Depth of the control surface as a multiple of the draft. The negated test also stops on NaN.
  const float D = CSDIMFACTOR[2] * tdraft;
  if (!(D > 0.0f))
    cs_error_stop(lun, new_header, {"the wet hull has no draft to scale the depth by! "});

  CsRingDescription& d = cs_rings;
  // Both shared states are cleared first. Outlines left from an earlier run would otherwise be
  // merged with the new cuts.
  d = CsRingDescription{};
  tracked_groups = TrackedGroups{};
  const std::vector<float> z = geometric_levels(D, r, ncut);
  d.cs_zlevel.allocate(ncut + 1);
  std::copy(z.begin(), z.end(), d.cs_zlevel.begin());

  const SetupPanelArrays& s = setup_panel_arrays;
  // Counts the panels that intpan can cut, with the same sheet and panel tests. As a panel gives
  // at most one segment, the arrays suffice for any level.
  int32_t maxseg = 0, k = 0;
  for (int32_t j = 1; j <= nsheet; ++j) {
    if (s.KP(j) == 3) {
      k += s.NP(j);
      continue;
    }
    for (int32_t n = 1; n <= s.NP1(j) * s.NP2(j); ++n)
      if (s.ipanel(++k) != 0) ++maxseg;
  }
  LevelCut cut;
  LevelCut level1;
  LevelChains chains1;
  cut.seg_normal.allocate(2, maxseg);
  cut.seg_size.allocate(maxseg);
  cut.seg_xy.allocate(2, 2, maxseg);
  // ncut layers have ncut + 1 bounding levels, and the bottom level is cut as well.
  for (int32_t L = 1; L <= ncut + 1; ++L) {
    const float zcut = d.cs_zlevel(L);
    intpan(lun, nsheet, zcut, maxseg, cut);
    LevelChains chains;
    cleanseg(lun, cut, chains, zcut);
    // The shift comes before tracking, so the outlines that are merged already have their distance
    // from the hull.
    offset_chain(cut, chains, CSDIMFACTOR[0]);
    if (L == 1) {
      // cut is reused for the next level, so the shifted waterline cut is copied for the second
      // pass after the loop.
      level1 = cut;
      chains1 = chains;
    }
    track_cs_groups(lun, cut, chains, zcut);
  }
  // the waterline chains once more, after the deepest level
  track_cs_groups(lun, level1, chains1, d.cs_zlevel(1));
  if (tracked_groups.trk_ngroup() == 0)
    cs_error_stop(lun, new_header, {"the mean free surface cuts no hull panel! "});

  cs_rings_and_bottoms(lun, CSNOELM[0], CSDIMFACTOR[1], r, ncut);
  // Cards first: the next call frees the ring coordinates that they are written from.
  write_cs_fem(lun);
  gencsmesh_part(lun);
  d.cs_zlevel.deallocate();
  d.cs_nlevel.deallocate();
}

}  // namespace

}  // namespace tavik::setup

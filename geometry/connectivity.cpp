/*
 * Walks the outer ring of positions of each sheet, records the panel just inside, and then looks
 * for the panel of another sheet that meets the same edge. FIND_CONNECTIVITY fills and checks all
 * records in the shared panel_connectivity before it calls find_cross_sheet_neighbour on the edge
 * records in ascending order, because a later record takes its ktype from an earlier one. The
 * lookups and write_connectivity_info read that state by linear scan, and free_pancon must empty
 * it before a second build. Positions are numbered through all sheets, first direction fastest,
 * starting at 1.
 */
#include "geometry/connectivity.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "geometry/vec3.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::geometry {
namespace {

constexpr int32_t connectivity_info_unit = 400;

using P3 = Vec3<double>;

// Corner k (1..4, 5 = 1) of position l.
P3 corner_of(const rt::FArray<float, 2>& pc, int64_t l, int k) {
  // Wraps the corner number so that edge k can be taken as corners k and k + 1: k = 5 gives (5 -
  // 1) % 4 + 1 = 1. Rows 1 to 4 of a column hold x, 5 to 8 y and 9 to 12 z.
  k = (k - 1) % 4 + 1;
  return {pc(k, l), pc(4 + k, l), pc(8 + k, l)};
}

// Corner k of position l in single precision (the edge-record tests).
using F3 = Vec3<float>;
F3 fcorner(const rt::FArray<float, 2>& pc, int64_t l, int k) {
  k = (k - 1) % 4 + 1;
  return {pc(k, l), pc(4 + k, l), pc(8 + k, l)};
}
float fdist(F3 a, F3 b) {
  return norm(a - b);
}

[[noreturn]] void record_error(int32_t unit, const char* what, int32_t ip, const pancon& r) {
  rt::write_list(unit, "ERROR: Error detected in FIND_CONNECTIVITY");
  rt::write_list(unit, what);
  rt::write_list(unit, "ip = ", ip);
  rt::write_list(unit, "pancon(ip) = ", r.corner, r.jc, r.posy0, r.zero_y, r.outer, r.isheet,
                 r.iedge, r.jedge, r.jsheet, r.ieqn, r.i, r.j, r.i_kp, r.j_kp, r.iglview, r.jglview,
                 r.ktype, r.u, r.v, r.jbeyond);
  support::error_stop();
}

// Records a sheet of NP1 x NP2 positions yields in the order of appending.
int64_t records_of_sheet(int64_t n1, int64_t n2) {
  // Equals 2 n1 + 2 n2 - 4 when both sizes are at least 2. For n1 = 1, n2 = 5 it gives 10 against
  // 8. A short direction only ever makes this count the larger one, so differences cannot cancel
  // between sheets in the caller's comparison of sums.
  return 4 + 2 * std::max<int64_t>(0, n1 - 2) + 2 * std::max<int64_t>(0, n2 - 2);
}

}  // namespace

void FIND_CONNECTIVITY(int32_t message_unit, int32_t isym, int32_t nsheet,
                       const rt::FArray<int32_t, 1>& indom, const rt::FArray<int32_t, 1>& NP1,
                       const rt::FArray<int32_t, 1>& NP2, const rt::FArray<int32_t, 1>& KP,
                       const rt::FArray<float, 2>& panel_corners) {
  PanelConnectivity& pc = panel_connectivity;
  int64_t n = 0, written = 0;
  for (int32_t K = 1; K <= nsheet; ++K) {
    n += 2 * static_cast<int64_t>(NP1(K)) + 2 * static_cast<int64_t>(NP2(K)) - 4;
    written += records_of_sheet(NP1(K), NP2(K));
  }
  // Records that are already built stop the run, so free_pancon has to come before another call.
  // The count is summed in 64 bits to let the limit test work before it is narrowed.
  if (pc.built || n > std::numeric_limits<int32_t>::max()) {
    rt::write_list(message_unit, "ERROR: Error detected in FIND_CONNECTIVITY");
    rt::write_list(message_unit, "Not able to allocate pancon(n_boundary_panel).");
    rt::write_list(message_unit,
                   "n_boundary_panel = ", static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)));
    support::error_stop();
  }
  // Sheets with fewer than two positions along a direction do not give one
  // record per ring position; stop before any record is filled.
  if (written != n) {
    rt::write_list(message_unit, "ERROR: Error detected in FIND_CONNECTIVITY");
    rt::write_list(message_unit, "ip /= n_boundary_panel");
    rt::write_list(message_unit, "ip               = ", static_cast<int32_t>(written));
    rt::write_list(message_unit, "n_boundary_panel = ", static_cast<int32_t>(n));
    support::error_stop();
  }
  pc.n_boundary_panel = static_cast<int32_t>(n);
  pc.records.allocate(std::max<int64_t>(n, 0));
  pc.built = true;

  int32_t ip = 0;
  int64_t e = 0;
  for (int32_t K = 1; K <= nsheet; ++K) {
    const int32_t n1 = NP1(K), n2 = NP2(K);
    // Global number of position (a, b) of sheet K, where e counts the positions of the sheets
    // before it. With e = 0 and n1 = 6, position (2, 3) is 2 * 6 + 2 = 14.
    auto pos = [&](int32_t a, int32_t b) {
      return static_cast<int32_t>(e + static_cast<int64_t>(b - 1) * n1 + a);
    };
    // Appends the record of ring position (a, b) with inner panel (ia, ib). A negative iedge marks
    // a corner, which gets a block of positions instead of the edge tests.
    auto add = [&](int32_t a, int32_t b, int32_t ia, int32_t ib, int32_t iedge) {
      pancon& r = pc.records(++ip);
      r.isheet = K;
      r.i_kp = KP(K);
      r.ieqn = pos(a, b);
      r.i = pos(ia, ib);
      // Counts the inner positions row by row without the ring: n1 = 6 and (ia, ib) = (3, 3) give
      // 1 * 4 + 2 = 6.
      r.iglview = (ib - 2) * (n1 - 2) + (ia - 1);
      r.iedge = iedge;
      if (iedge < 0) {
        r.corner = true;
        // The block starts at the corner itself and steps inwards, so jc(2,2) is the diagonal
        // inner panel at each of the four corners. Which direction p and q follow depends on the
        // corner: at (n1, 1) p runs along the second direction and q back along the first, so with
        // n1 = 6 the entry p = 1, q = 2 is position (5, 1).
        for (int p = 1; p <= 3; ++p)
          for (int q = 1; q <= 3; ++q) {
            int32_t ca, cb;
            if (a == 1 && b == 1) {
              ca = p, cb = q;
            } else if (b == 1) {
              ca = n1 - q + 1, cb = p;
            } else if (a == 1) {
              ca = q, cb = n2 - p + 1;
            } else {
              ca = n1 - q + 1, cb = n2 - p + 1;
            }
            r.jc_at(p, q) = pos(ca, cb);
          }
        return;
      }
      // Edge record: symmetry-plane and collapsed-edge tests on the inner panel.
      const F3 P1 = fcorner(panel_corners, r.i, 1), P2 = fcorner(panel_corners, r.i, 2);
      const F3 P3c = fcorner(panel_corners, r.i, 3), P4 = fcorner(panel_corners, r.i, 4);
      // One hundredth of the longer diagonal makes the tests follow the panel size. A diagonal of
      // 2 gives d = 0.02, so with isym > 0 an edge whose ends have y = 0.01 and -0.015 lies on the
      // plane. Both ends must pass; an edge that only touches the plane at one end does not count.
      const float d = 0.01f * std::max(fdist(P1, P3c), fdist(P2, P4));
      const F3 A = fcorner(panel_corners, r.i, iedge), B = fcorner(panel_corners, r.i, iedge + 1);
      if (isym > 0 && std::fabs(A.y) < d && std::fabs(B.y) < d) {
        r.zero_y = true;
        r.posy0 = {0.5 * (static_cast<double>(A.x) + B.x), 0.5 * (static_cast<double>(A.y) + B.y),
                   0.5 * (static_cast<double>(A.z) + B.z)};
      }
      if (fdist(A, B) < d) r.outer = true;
    };

    // The edge numbers here follow the same layout as jbeyond in the search: 1 faces the next
    // position in the first direction, 3 the previous one, 4 the next row and 2 the previous row.
    // A 4 x 4 sheet yields 4 corners and 8 edge records, the 12 counted in n.
    add(1, 1, 2, 2, -1);
    for (int32_t a = 2; a <= n1 - 1; ++a) add(a, 1, a, 2, 2);
    add(n1, 1, n1 - 1, 2, -1);
    for (int32_t b = 2; b <= n2 - 1; ++b) {
      add(1, b, 2, b, 3);
      add(n1, b, n1 - 1, b, 1);
    }
    add(1, n2, 2, n2 - 1, -1);
    for (int32_t a = 2; a <= n1 - 1; ++a) add(a, n2, a, n2 - 1, 4);
    add(n1, n2, n1 - 1, n2 - 1, -1);
    e += static_cast<int64_t>(n1) * n2;
  }

  // All records are checked before any search starts, so a ring position with indom > 0 or an
  // inner panel with indom = 0 stops the run before neighbours are matched.
  for (int32_t k = 1; k <= pc.n_boundary_panel; ++k) {
    const pancon& r = pc.records(k);
    if (indom(r.ieqn) > 0) record_error(message_unit, "indom( pancon(ip)%ieqn ) > 0", k, r);
    if (indom(r.i) == 0) record_error(message_unit, "indom( pancon(ip)%i ) = 0", k, r);
  }
  // Corners and symmetry-plane edges are left out and keep j = -1. The ascending order matters,
  // since the ktype choice reads the matches of records already searched.
  for (int32_t k = 1; k <= pc.n_boundary_panel; ++k) {
    const pancon& r = pc.records(k);
    if (!r.corner && !r.zero_y)
      find_cross_sheet_neighbour(k, nsheet, indom, NP1, NP2, KP, panel_corners);
  }
}

void find_cross_sheet_neighbour(int32_t ip, int32_t nsheet, const rt::FArray<int32_t, 1>& indom,
                                const rt::FArray<int32_t, 1>& NP1,
                                const rt::FArray<int32_t, 1>& NP2, const rt::FArray<int32_t, 1>& KP,
                                const rt::FArray<float, 2>& panel_corners) {
  PanelConnectivity& pc = panel_connectivity;
  pancon& r = pc.records(ip);
  const P3 P =
      0.5 * (corner_of(panel_corners, r.i, r.iedge) + corner_of(panel_corners, r.i, r.iedge + 1));
  // Gives the facing edge: 1 and 3 swap, as do 2 and 4. The distance between the two edge
  // midpoints is the panel's extent across the edge, and a tenth of it is the largest gap accepted
  // as a match.
  const int opposite = (r.iedge + 1) % 4 + 1;
  const P3 Po =
      0.5 * (corner_of(panel_corners, r.i, opposite) + corner_of(panel_corners, r.i, opposite + 1));
  const P3 dh = P - Po;
  const double tolerance = static_cast<double>(0.1f) * std::sqrt(dot(dh, dh));
  double best = std::numeric_limits<double>::max();
  double best_t = 0.0;
  bool found = false;

  int64_t e = 0;
  for (int32_t s = 1; s <= nsheet; ++s) {
    const int64_t np = static_cast<int64_t>(NP1(s)) * NP2(s);
    if (s != r.isheet) {
      // Restarts for each sheet and counts only positions with indom other than 0, so jglview
      // numbers panels within their own sheet.
      int32_t seq = 0;
      for (int64_t k = e + 1; k <= e + np; ++k) {
        if (indom(k) == 0) continue;
        ++seq;
        for (int E = 1; E <= 4; ++E) {
          const P3 A = corner_of(panel_corners, k, E), B = corner_of(panel_corners, k, E + 1);
          const P3 AB = B - A;
          const double len2 = dot(AB, AB);
          double t;
          P3 Q;
          // A nearly collapsed edge has no usable direction, and dividing by its squared length
          // would spoil t, so its midpoint stands for the whole edge.
          if (len2 < 2.220446049250313e-16) {
            Q = 0.5 * (A + B);
            t = 0.5;
          } else {
            // Projects P on the edge and keeps the foot between its ends. For A = (0,0,0), B =
            // (2,0,0) and P = (3,1,0), 6 / 4 = 1.5 is clamped to 1 and Q becomes B.
            t = std::clamp(dot(P - A, AB) / len2, 0.0, 1.0);
            Q = A + t * AB;
          }
          const P3 dq = Q - P;
          const double dist = std::sqrt(dot(dq, dq));
          // The strict comparison keeps the first of equally near edges, in order of sheet, panel
          // and edge. The record is overwritten with each better candidate, so its match fields
          // and best_t must be updated together.
          if (dist < best && dist < tolerance) {
            best = dist;
            best_t = t;
            found = true;
            r.j = static_cast<int32_t>(k);
            r.jsheet = s;
            r.jedge = E;
            r.jglview = seq;
          }
        }
      }
    }
    e += np;
  }

  // Without a match jsheet is still 0 and no valid index for KP, so the function has to return
  // before the lines below. j and ktype stay at -1.
  if (!found) {
    r.outer = true;
    return;
  }
  r.j_kp = KP(r.jsheet);
  const double t = best_t;
  // Turns the edge fraction t into panel coordinates from -0.5 to 0.5, with corner 1 at (0.5, 0.5)
  // and corner 3 at (-0.5, -0.5). On edge 1, t = 0.25 gives u = 0.5, v = 0.25. The row step for
  // jbeyond uses the size of the matched sheet, not that of the record's own.
  switch (r.jedge) {
    case 1:
      r.u = 0.5, r.v = 0.5 - t, r.jbeyond = r.j + 1;
      break;
    case 2:
      r.u = 0.5 - t, r.v = -0.5, r.jbeyond = r.j - NP1(r.jsheet);
      break;
    case 3:
      r.u = -0.5, r.v = t - 0.5, r.jbeyond = r.j - 1;
      break;
    default:
      r.u = t - 0.5, r.v = 0.5, r.jbeyond = r.j + NP1(r.jsheet);
      break;
  }
  // A match on a sheet with another KP counts as outer but keeps its j, which is why
  // find_pancon_entry compares the two KP values itself.
  r.outer = r.j_kp != r.i_kp;
  if (r.jsheet > r.isheet) {
    r.ktype = 1;
  } else {
    r.ktype = 1;
    // Looks for an earlier record that pairs the same two panels the other way round and takes the
    // opposite side. Where panel 5 of sheet 1 matched panel 40 of sheet 2 with ktype 1, the record
    // from 40 back to 5 gets 2. Panels that do not pair up mutually leave it at 1.
    for (int32_t k = 1; k <= ip; ++k) {
      const pancon& o = pc.records(k);
      if (o.i == r.j && o.j == r.i) {
        r.ktype = o.ktype == 1 ? 2 : 1;
        break;
      }
    }
  }
}

int32_t find_pancon_entry(int32_t k, int32_t& j) {
  const PanelConnectivity& pc = panel_connectivity;
  if (!pc.built) return 0;
  for (int32_t ip = 1; ip <= pc.n_boundary_panel; ++ip) {
    const pancon& r = pc.records(ip);
    // Corners, symmetry-plane edges and unmatched edges drop out through j > 0, as their j keeps
    // its initial -1.
    if (r.ieqn == k && r.j > 0 && r.i_kp == r.j_kp) {
      j = r.j;
      return 1;
    }
  }
  return 0;
}

bool on_symmetry_plane(int32_t ieqn) {
  const PanelConnectivity& pc = panel_connectivity;
  if (!pc.built) return false;
  for (int32_t ip = 1; ip <= pc.n_boundary_panel; ++ip) {
    const pancon& r = pc.records(ip);
    // A ring position has a single record, so the first hit decides; a corner falls through to
    // false.
    if (r.ieqn == ieqn && !r.corner) return r.zero_y;
  }
  return false;
}

void free_pancon() {
  PanelConnectivity& pc = panel_connectivity;
  if (!pc.built) return;
  pc.records.deallocate();
  pc.n_boundary_panel = 0;
  pc.built = false;
}

void write_connectivity_info(int32_t message_unit, const rt::FArray<float, 2>& xct) {
  const int32_t u = connectivity_info_unit;
  rt::OpenSpec open_spec;
  open_spec.file = "connectivity.info";
  open_spec.status = rt::FileStatus::Replace;
  if (const rt::IoStatus opened = rt::open_unit(u, open_spec); !opened.ok())
    support::stop_output_failure(message_unit, "write_connectivity_info", opened);
  // With no records built the count is 0 and the file is left without entries.
  const PanelConnectivity& pc = panel_connectivity;
  auto point = [&](const char* label, int32_t l) {
    rt::write_list(u, label, xct(1, l), xct(2, l), xct(3, l));
  };
  for (int32_t ip = 1; ip <= pc.n_boundary_panel; ++ip) {
    const pancon& r = pc.records(ip);
    rt::write_list(u, "Boundary panel: ", ip);
    rt::write_list(u, "    %i      = ", r.i);
    rt::write_list(u, "    %ieqn   = ", r.ieqn);
    rt::write_list(u, "    %corner = ", r.corner);
    rt::write_list(u, "    %zero_y = ", r.zero_y);
    rt::write_list(u, "    %outer  = ", r.outer);
    rt::write_list(u, "    %isheet = ", r.isheet);
    rt::write_list(u, "    %iglview= ", r.iglview);
    rt::write_list(u, "    %i_kp   = ", r.i_kp);
    if (r.i > 0) point("    xct(:,i)= ", r.i);
    // The branches follow the kind of record, so match fields are printed only where they were
    // set. An outer edge off the symmetry plane gets just the common lines, even if it holds a j
    // from a sheet with another KP.
    if (r.corner) {
      for (int32_t q = 1; q <= 3; ++q)
        for (int32_t p = 1; p <= 3; ++p) rt::write_list(u, "    %jc(i,j)= ", p, q, r.jc_at(p, q));
    } else if (r.zero_y) {
      rt::write_list(u, "    %posy0  = ", r.posy0);
      rt::write_list(u, "    %iedge  = ", r.iedge);
    } else if (!r.outer) {
      rt::write_list(u, "    %j      = ", r.j);
      rt::write_list(u, "    %iedge  = ", r.iedge);
      rt::write_list(u, "    %jedge  = ", r.jedge);
      rt::write_list(u, "    %jsheet = ", r.jsheet);
      rt::write_list(u, "    %j_kp   = ", r.j_kp);
      rt::write_list(u, "    %jglview= ", r.jglview);
      rt::write_list(u, "    %ktype  = ", r.ktype);
      rt::write_list(u, "    %u, %v  = ", r.u, r.v);
      if (r.j > 0) point("    xct(:,j)= ", r.j);
    }
  }
  support::close_output(u, message_unit, "write_connectivity_info");
}

}  // namespace tavik::geometry

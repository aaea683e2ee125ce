/*
 * Marches from bow to stern and turns a panel hull into manoeuvring derivatives. Panels cut by a
 * station plane become line segments, whose sums and extremes give the section's area, breadth,
 * draft and girth; the relative growth of the area then splits the hull into forebody, middle body
 * and afterbody. A second phase takes those sections and region counts, forms the added-mass curve
 * and its moment, reduces their slopes and integrates the result. Afterbody values build on the
 * station before, so the stations must run in increasing order.
 */
#include "solve/forces/manoeuvre.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "geometry/debug_log.hpp"
#include "runtime/format.hpp"
#include "solve/state/array_sizing.hpp"

namespace tavik::solve {
namespace {

// One section contour piece: where a station plane cuts one panel.
struct Segment {
  float y1 = 0, z1 = 0, y2 = 0, z2 = 0;
};

template <class... A>
void trace_fmt(std::string_view fmt, const A&... args) {
  // The caller gets no status: a failed write is only passed on to the debug log's own handler.
  if (!rt::write_fmt(geometry::debug_log_unit, fmt, args...).ok())
    geometry::debug_log_write_failed();
}

// The cut of panel entry p by the plane x = xk, when the panel reaches it.
bool cut_panel(const geometry::PANEL_ARRAYS& pa, int64_t p, float xk, Segment& seg) {
  float x[4], y[4], z[4];
  for (int q = 0; q < 4; ++q) {
    x[q] = pa.panel_corners(1 + q, p);
    y[q] = pa.panel_corners(5 + q, p);
    z[q] = pa.panel_corners(9 + q, p);
  }
  if (xk < *std::min_element(x, x + 4) || xk > *std::max_element(x, x + 4)) return false;
  int ends = 0;
  for (int e = 0; e < 4 && ends < 2; ++e) {
    const int i = e, j = (e + 1) % 4;
    // A positive product means both corners lie on the same side of the plane; zero lets an edge
    // that only touches it through.
    if ((x[i] - xk) * (x[j] - xk) > 0.0f) continue;
    // Such an edge runs along the plane, and the interpolation below would divide by almost
    // nothing.
    if (std::fabs(x[j] - x[i]) < 1e-7f) {
      // An edge in the station plane is the segment itself; a degenerate one is ignored.
      const float d2 = (x[i] - x[j]) * (x[i] - x[j]) + (y[i] - y[j]) * (y[i] - y[j]) +
                       (z[i] - z[j]) * (z[i] - z[j]);
      if (d2 >= 1e-7f) {
        seg = {y[i], z[i], y[j], z[j]};
        return true;
      }
      continue;
    }
    // Linear position of the plane along the edge: corners at x = 2 and 4 with the plane at 2.5
    // give t = 0.25.
    const float t = (xk - x[i]) / (x[j] - x[i]);
    const float ye = y[i] + t * (y[j] - y[i]), ze = z[i] + t * (z[j] - z[i]);
    // The first crossing fills both ends, so a panel touched at a single point yields a segment of
    // zero length, which adds nothing to area or girth.
    if (++ends == 1)
      seg = {ye, ze, ye, ze};
    else
      seg.y2 = ye, seg.z2 = ze;
  }
  return true;
}

// Relative growth of the area from station i - 1 to i (1-based), or NaN
// where the area at i is zero (such a station is not counted).
float area_change(const ManoeuvreSections& s, int32_t i) {
  const float a = s.area[static_cast<size_t>(i - 1)];
  // NaN fails both comparisons in the region count, which is how an empty station drops out of n1
  // and n2.
  if (a == 0.0f) return std::nanf("");
  return (a - s.area[static_cast<size_t>(i - 2)]) / a;
}

}  // namespace

void manoeuvre_sections(const ManoeuvreHull& hull, ManoeuvreSections& s, ManoeuvreResult& r,
                        bool trace) {
  const geometry::PANEL_ARRAYS& pa = *hull.panels;
  const int32_t N = hull.N;
  // Refilling with zeros clears the sections of an earlier call, and a station that cuts no panel
  // keeps these zeros.
  for (auto* v : {&s.area, &s.breadth, &s.draft, &s.girth})
    v->assign(static_cast<size_t>(std::max(N, 0)), 0.0f);
  r.dx = (hull.xbow - hull.xstern) / static_cast<float>(N);
  // The segment store grows with the cuts: a station may cut any number of panels.
  std::vector<Segment> segs;
  float xk = hull.xbow, Rinc = 0.0f, Rdec = 0.0f;
  for (int32_t k = 1; k <= N; ++k) {
    // The step comes before the cut, so station 1 lies one spacing behind the bow and station N at
    // the stern end: with xbow 0.5, xstern -0.5 and N = 200, dx is 0.005 and the first plane is at
    // 0.495.
    xk -= r.dx;
    segs.clear();
    for (int64_t p = 1; p <= hull.npan; ++p) {
      if (pa.indom(p) == 0 || std::fabs(pa.xct(3, p)) < 1e-5f) continue;
      Segment seg;
      if (cut_panel(pa, p, xk, seg)) segs.push_back(seg);
    }
    if (trace) {
      geometry::write_debug_log(" station", k, " number of segments",
                                static_cast<int32_t>(segs.size()));
      for (const Segment& g : segs)
        geometry::write_debug_log("y1", g.y1, " z1", g.z1, " y2", g.y2, " z2", g.z2);
    }
    if (segs.empty()) continue;
    float S = 0.0f, girth = 0.0f, ymax = -3.4028235e38f, ymin = 3.4028235e38f;
    float zlow1 = 3.4028235e38f, zlow2 = 3.4028235e38f;
    for (const Segment& g : segs) {
      // Twice the trapezium between the piece and the centre plane; a horizontal bottom piece adds
      // nothing. A box side at y = 2 that is 3 deep gives 4 x 3 = 12, the area of the whole box
      // when only one half is panelled.
      S += std::fabs(g.y1 + g.y2) * std::fabs(g.z2 - g.z1);
      girth += std::sqrt((g.y2 - g.y1) * (g.y2 - g.y1) + (g.z2 - g.z1) * (g.z2 - g.z1));
      ymax = std::max({ymax, g.y1, g.y2});
      ymin = std::min({ymin, g.y1, g.y2});
      zlow1 = std::min(zlow1, g.z1);
      zlow2 = std::min(zlow2, g.z2);
    }
    const size_t i = static_cast<size_t>(k - 1);
    // S/2 per side is the area between the contour and the centre plane.
    if (hull.isym == 0) {
      s.area[i] = S / 2.0f;
      s.breadth[i] = ymax - ymin;
      s.girth[i] = girth;
    } else {
      s.area[i] = S;
      s.breadth[i] = 2.0f * ymax;
      s.girth[i] = 2.0f * girth;
    }
    // Depth is counted from z = 0, over both ends of the segments.
    s.draft[i] = std::max(std::fabs(zlow1), std::fabs(zlow2));
    if (k >= 2 && k <= N - 1) {
      const float ratio = (s.area[i] - s.area[i - 1]) / s.area[i];
      if (ratio > 0.0f) Rinc = std::max(Rinc, ratio);
      if (-ratio > 0.0f) Rdec = std::max(Rdec, -ratio);
    }
  }
  r.n1 = r.n2 = 0;
  for (int32_t i = 2; i <= N; ++i) {
    const float ratio = area_change(s, i);
    // The thresholds are 0.7 percent of the steepest growth and fall. With Rinc 0.5 and Rdec 0.4
    // they are 0.0035 and -0.0028, so a growth of 0.002 counts for n2 only. Since the second is
    // never above the first, n2 is at least n1.
    if (ratio > 0.007f * Rinc) ++r.n1;
    if (ratio > -0.007f * Rdec) ++r.n2;
  }
  if (!trace) return;
  geometry::write_debug_log(" some quantities for manoeuvring effect simulation");
  geometry::write_debug_log(" xstern", hull.xstern, " xbow", hull.xbow, " n1", r.n1, " n2", r.n2);
  geometry::write_debug_log(" number of stations for manoeuvring effect simulation", N);
  for (int32_t k = 1; k <= N; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    trace_fmt("('station',I4,' area',F9.2,' breadth',F9.2,' draft',F9.2,' girth',F9.2)", k,
              s.area[i], s.breadth[i], s.draft[i], s.girth[i]);
  }
}

ManoeuvreResult manoeuvre_quantity(const ManoeuvreHull& hull, float nu, float U,
                                   ManoeuvreSections& s) {
  ManoeuvreResult r;
  manoeuvre_sections(hull, s, r);
  const int32_t N = hull.N;
  const float dx = r.dx;
  const size_t n = static_cast<size_t>(N);
  // Index m holds station m; index 0 is the bow end, where both curves are 0.
  std::vector<float> myy(n + 1, 0.0f), mry(n + 1, 0.0f), dmyy(n + 1, 0.0f), dmry(n + 1, 0.0f);
  const auto at = [&](const std::vector<float>& v, int32_t m) {
    return v[static_cast<size_t>(m - 1)];
  };

  // These live outside the loop because the afterbody branch updates the values left by the
  // previous station.
  float Te = 0.0f, Be = 0.0f, sigma = 0.0f, sigma_r = 0.0f, xi = 0.0f;
  for (int32_t m = 1; m <= N; ++m) {
    const float T = at(s.draft, m), B = at(s.breadth, m), A = at(s.area, m), G = at(s.girth, m);
    xi += dx;
    // The thickness grows with the distance xi from the bow: at xi = 0.5 and U xi / nu = 100000
    // the power is 10 and delta is about 0.002.
    const float delta = 0.03975f * xi / std::pow(U * xi / nu, 0.2f);
    // The first station has no station before it: it is a middle-body
    // station even where the area curve would put it in the afterbody.
    if (m < r.n1) {
      Te = T + delta / 2.0f;
      Be = B + delta / 2.0f;
      sigma = (A + G * delta / 2.0f) / (Te * Be);
    } else if (m < r.n2 || m == 1) {
      Te = T + delta;
      Be = B + delta;
      sigma = (A + G * delta) / (Te * Be);
      // Keeps the bare section coefficient, without boundary layer, at the last middle-body
      // station; the first afterbody station measures its change from it.
      if (m == r.n2 - 1 || (m == 1 && m >= r.n2)) sigma_r = A / (T * B);
    } else {
      Te = Te + (T - at(s.draft, m - 1));
      // The breadth follows the hull by three quarters only: a fall from 0.15 to 0.14 takes 0.0075
      // off Be, while the draft above follows in full.
      Be = Be + 0.75f * (B - at(s.breadth, m - 1));
      // A vanishing section counts as coefficient 0, which avoids dividing by a zero draft or
      // breadth.
      const float sigma_n = A < 1e-6f ? 0.0f : A / (T * B);
      sigma = sigma + 0.85f * (sigma_n - sigma_r);
      sigma_r = sigma_n;
    }
    const float E = std::exp(Be * (0.2f * sigma - 0.587f) / Te);
    const float s4 = sigma * sigma * sigma * sigma;
    const size_t k = static_cast<size_t>(m);
    myy[k] =
        1.57078f * Te * Te *
        (1.6148f * s4 + 0.7529f + E * (0.388f - 1.3283f * s4 + 0.1485f * sigma) - 0.4677f * sigma);
    mry[k] = (hull.xbow - xi) * myy[k];
    dmyy[k] = (myy[k] - myy[k - 1]) / dx;
    dmry[k] = (mry[k] - mry[k - 1]) / dx;
    geometry::write_debug_log("ksi and original myy mry values");
    trace_fmt("(I4,2X,E15.6,2X,E15.6,2X,E15.6)", m, xi, myy[k], mry[k]);
  }
  geometry::write_debug_log(" myy and mry without adjustment");
  for (int32_t i = 1; i <= N; ++i)
    trace_fmt("(I4,2X,E15.6,2X,E15.6)", i, myy[static_cast<size_t>(i)],
              mry[static_cast<size_t>(i)]);

  // A falling added mass gains less than it loses; separation where the
  // draft falls by 20 degrees or more towards the stern.
  for (int32_t i = 1; i <= N; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (dmyy[k] <= 0.0f) dmyy[k] = 0.44f * dmyy[k];
    if (dmry[k] <= 0.0f) dmry[k] = 0.56f * dmry[k];
  }
  // The limit is a draft loss of about 0.364 dx between neighbours. The slope at the station
  // behind is zeroed, so the curves stay level there; this has to precede the summation below.
  for (int32_t i = 1; i <= N - 1; ++i)
    if (std::atan((at(s.draft, i) - at(s.draft, i + 1)) / dx) >= 0.349066f)
      dmyy[static_cast<size_t>(i + 1)] = dmry[static_cast<size_t>(i + 1)] = 0.0f;
  for (int32_t i = 1; i <= N; ++i) {
    const size_t k = static_cast<size_t>(i);
    // Rebuilds the curves in place from the adjusted slopes, so a reduced loss at one station
    // carries on to every station behind it.
    myy[k] = (i == 1 ? 0.0f : myy[k - 1]) + dx * dmyy[k];
    mry[k] = (i == 1 ? 0.0f : mry[k - 1]) + dx * dmry[k];
  }

  // The integrals along the hull, by parts.
  std::vector<float> Y1(n + 1, 0.0f), Y2(n + 1, 0.0f), Y3(n + 1, 0.0f), Y4(n + 1, 0.0f);
  xi = 0.0f;
  for (int32_t i = 1; i <= N; ++i) {
    const size_t k = static_cast<size_t>(i);
    xi += dx;
    const float x = hull.xbow - xi, xp = x + dx;
    if (i == 1) {
      Y1[1] = -myy[1];
      Y2[1] = -x * myy[1];
      Y3[1] = Y1[1] * (x + dx / 2.0f);
      Y4[1] = Y2[1] * (x + dx / 2.0f);
      continue;
    }
    Y1[k] = Y1[k - 1] - (myy[k] - myy[k - 1]);
    Y2[k] = Y2[k - 1] - (mry[k] - mry[k - 1]);
    // Equals the change of Y1 times the midpoint x + dx / 2, as at station 1. With x = 0.4, dx =
    // 0.1 and Y1 going from -1 to -1.5 the step is -0.6 + 0.5 - 0.125 = -0.225, or -0.5 x 0.45.
    Y3[k] = Y3[k - 1] + x * Y1[k] - xp * Y1[k - 1] + (dx / 2.0f) * (Y1[k - 1] + Y1[k]);
    Y4[k] = Y4[k - 1] + x * Y2[k] - xp * Y2[k - 1] + (dx / 2.0f) * (Y2[k - 1] + Y2[k]);
  }
  // Filled by position, so this order must match the field order of ManoeuvreDerivatives.
  r.d = {Y1[n], Y2[n], Y3[n], Y4[n]};
  geometry::write_debug_log("yuv,yur,nuv,nur");
  // The factor 1025 goes to the log only; the returned derivatives stay without it.
  trace_fmt("(4(2X,E15.6))", 1025.0f * r.d.yuv, 1025.0f * r.d.yur, 1025.0f * r.d.nuv,
            1025.0f * r.d.nur);
  geometry::write_debug_log("ksi   Area   myy    mry   after adjustment");
  for (int32_t i = 1; i <= N; ++i)
    trace_fmt("(I4,2X,F10.4,2X,E15.6,2X,E15.6,2X,E15.6)", i, static_cast<float>(i) * dx,
              at(s.area, i), myy[static_cast<size_t>(i)], mry[static_cast<size_t>(i)]);
  return r;
}

void manoeuvre_quantity(const input::TavikInp& inp, const RunState& run,
                        const geometry::PANEL_ARRAYS& pa, ManoeuvreDerivatives& derivatives) {
  ManoeuvreHull hull;
  hull.panels = &pa;
  hull.isym = run.dims.isym;
  // The file's half of a half body: the section rule doubles it.
  hull.npan = hull.isym == 1 ? run.panel_counts.nslot / 2 : run.panel_counts.nslot;
  // The hull length is divided by this count, so it must be positive.
  hull.N = inp.NSTATION_MAN;
  hull.xbow = run.sheet_model.xwl_max;
  hull.xstern = run.sheet_model.xwl_min;
  ManoeuvreSections sections;
  const ManoeuvreResult r = manoeuvre_quantity(hull, inp.VISCOSITY, inp.SPEEDX, sections);
  derivatives = r.d;
}

}  // namespace tavik::solve

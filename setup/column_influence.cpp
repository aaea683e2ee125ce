/*
 * Integrates the source and dipole influence of panels at field points, and spreads it over the
 * nine spline basis functions of a panel. The column routines getic1d, getic2a and getic2b fix one
 * source panel and run over the points, while getic2 fixes one point and runs over the panels.
 * They read geometry from the shared setup_panel_arrays, which must be filled first, and write to
 * the result object passed in. A half body is treated by mirroring the field point in y and
 * forming sums and differences. getic2a and getic2 stop at the first failed integration and leave
 * a record in the result, whereas getic2b counts failures and goes on.
 */
#include "setup/column_influence.hpp"

#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "runtime/list_directed.hpp"
#include "setup/bilinear_panel.hpp"
#include "setup/flat_panel_forms.hpp"
#include "setup/panel_class_quadrature.hpp"
#include "setup/setup_state.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::setup {
namespace {

using namespace spline_expansion;

// The bilinear panel of slot p from its four corners.
BilinearPanelMap slot_map(int32_t p) {
  const SetupPanelArrays& s = setup_panel_arrays;
  Vec3d c[4];
  for (int k = 0; k < 4; ++k)
    c[k] = {s.pcorner(k + 1, 1, p), s.pcorner(k + 1, 2, p), s.pcorner(k + 1, 3, p)};
  return panel_map_from_corners(c[0], c[1], c[2], c[3]);
}

// The corner number k is 1-based here, as in pcorner, while the loop in slot_map counts from 0 and
// adds one.
Vec3d corner(int32_t p, int k) {
  const SetupPanelArrays& s = setup_panel_arrays;
  return {s.pcorner(k, 1, p), s.pcorner(k, 2, p), s.pcorner(k, 3, p)};
}

// Keeps the slot number and the field point but not the corners: report_integration_failure looks
// the corners up again, so the panel model must still hold the same panel when the report is
// written.
IntegrationFailure failure_at(const char* routine, int32_t p, const Vec3d& xf) {
  IntegrationFailure f;
  f.failed = true;
  f.routine = routine;
  f.panel = p;
  f.xf[0] = xf.x;
  f.xf[1] = xf.y;
  f.xf[2] = xf.z;
  return f;
}

// Double widen-add-round of a single-precision entry.
inline void add_to(float& e, double v) {
  // The sum is rounded to single precision after each addition, so the last digits depend on the
  // order of the terms. Reordering loops that end here changes results slightly.
  e = static_cast<float>(static_cast<double>(e) + v);
}

}  // namespace

void report_integration_failure(int32_t lunit, const IntegrationFailure& f) {
  rt::write_list(lunit,
                 std::string("ERROR: Error in panel integration detected in ") + f.routine + ":");
  // The corners as the cubature's parameter square meets them: 3, 2, 1, 4.
  const int order[4] = {3, 2, 1, 4};
  // The labels number the positions in the cubature's order, not the slot's own corners: "x1 = "
  // shows corner 3 and "x3 = " shows corner 1.
  const char* label[4] = {"x1 = ", "x2 = ", "x3 = ", "x4 = "};
  for (int k = 0; k < 4; ++k) {
    const Vec3d c = corner(f.panel, order[k]);
    rt::write_list(lunit, label[k], c.x, c.y, c.z);
  }
  rt::write_list(lunit, "xf = ", f.xf[0], f.xf[1], f.xf[2]);
  support::error_stop();
}

void report_near_failures(int32_t lunit, int32_t count) {
  for (int32_t i = 0; i < count; ++i) rt::write_list(lunit, " influence matrix fail in getic2b");
}

// After a false return some arrays may already have their new size and others not, so the object
// must not be used for integration.
bool InfluenceColumns::allocate(int32_t N) {
  try {
    X.resize(static_cast<size_t>(N));
    Y.resize(static_cast<size_t>(N));
    Z.resize(static_cast<size_t>(N));
    // Twelve columns are six source integrals followed by six dipole integrals, as spread in
    // getic1d reads them; eighteen are nine source and nine dipole spline values. getic2a and
    // getic2b use columns 1 and 7 of the twelve.
    ic_const.allocate(N, 12);
    ic_spline.allocate(N, 18);
    ic_const_anti.allocate(N, 12);
    ic_spline_anti.allocate(N, 18);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// ---- flat panels in double precision ---------------------------------------------

void vquadr_dp(int32_t j, const FlatPanelView& pv, float* result, float t, std::vector<double>& X,
               std::vector<double>& Y, std::vector<double>& Z) {
  const int32_t N = pv.npan;
  if (N <= 0) return;
  // The sign of j only selects the mirror and its size gives the slot, so j = -3 and j = 3 both
  // lead to p = 2. Slot 0 cannot be asked for.
  const size_t p = static_cast<size_t>(j > 0 ? j : -j) - 1;
  const float* T = pv.paxes + 9 * p;
  const float* c = pv.pcol + 3 * p;
  for (int32_t k = 0; k < N; ++k) {
    const float* xk = pv.pcol + 3 * static_cast<size_t>(k);
    // Instead of mirroring the panel, the field point is reflected in y. The panel's axes, centre
    // and moments then serve both cases unchanged.
    const float yk = j > 0 ? xk[1] : -xk[1];
    // Reflection in the plane z = -t: with t = 10 a point at z = -2 goes to 2 - 20 = -18.
    const float zk = t > 0.0f ? -xk[2] - 2.0f * t : xk[2];
    // The operands are single precision and the differences are widened only afterwards; the
    // rotation below is then done in double.
    const double dx = xk[0] - c[0], dy = yk - c[1], dz = zk - c[2];
    // Each line is the dot product of the offset with one panel axis, whose components lie three
    // apart in T.
    X[k] = double(T[0]) * dx + double(T[3]) * dy + double(T[6]) * dz;
    Y[k] = double(T[1]) * dx + double(T[4]) * dy + double(T[7]) * dz;
    Z[k] = double(T[2]) * dx + double(T[5]) * dy + double(T[8]) * dz;
  }
  // Near (r^2 < 40 A), intermediate (< 150 A) and far points, each form over
  // its points in ascending order.
  const size_t ld = static_cast<size_t>(N);
  // Each panel has 15 moments in a row, and the first of them scales the distance limits below.
  const float* mu = pv.pmom + 15 * p;
  const double A = mu[0];
  for (int32_t k = 0; k < N; ++k) {
    // The result is stored by columns, so column col of this point lies col * ld entries further
    // on. The three forms get the same out and ld and fill the row in the same way.
    float* out = result + k;
    if (pv.ipanel[k] == 0) {
      for (int col = 0; col < 12; ++col) out[col * ld] = 0.0f;
      continue;
    }
    // Squared distances are compared, which saves the root. For A = 4 the near form holds below r2
    // = 160 (r about 12.6) and the intermediate one below 600 (r about 24.5); a point exactly on a
    // limit goes to the farther form.
    const double r2 = X[k] * X[k] + Y[k] * Y[k] + Z[k] * Z[k];
    if (r2 < 40.0 * A)
      flat_forms::near_pair(pv.pxi + 4 * p, pv.peta + 4 * p, pv.pside + 4 * p, mu[0], X[k], Y[k],
                            Z[k], out, ld);
    else if (r2 < 150.0 * A)
      flat_forms::mid_pair(mu, X[k], Y[k], Z[k], out, ld);
    else
      flat_forms::far_pair(mu, X[k], Y[k], Z[k], out, ld);
  }
}

void getic1d(int32_t isym, int32_t p, int32_t N, InfluenceColumns& ic, const SplineOrders& orders,
             const float stencil_weights[9], float t) {
  const SetupPanelArrays& s = setup_panel_arrays;
  const FlatPanelView pv = flat_panel_view(s, N);
  const bool half = isym == 1;
  vquadr_dp(p, pv, ic.ic_const.data(), t, ic.X, ic.Y, ic.Z);
  if (half) {
    // ic_spline serves as scratch space for the mirror panel's twelve integrals here. Its final
    // values are written only by the last loop, after these have been used up.
    vquadr_dp(-p, pv, ic.ic_spline.data(), t, ic.X, ic.Y, ic.Z);
    for (int32_t c = 1; c <= 12; ++c)
      for (int32_t n = 1; n <= N; ++n) {
        // The difference has to be taken first because the next line overwrites ic_const. With 5
        // from the panel and 2 from its mirror, the antisymmetric value is 3 and the symmetric one
        // 7.
        ic.ic_const_anti(n, c) = ic.ic_const(n, c) - ic.ic_spline(n, c);
        ic.ic_const(n, c) = ic.ic_const(n, c) + ic.ic_spline(n, c);
      }
  }
  // l1, w and h turn moments in the panel's own x and y into moments in the spline parameters,
  // with u = (x + w y) / l1 and v = y / h.
  const double l1 = s.plen1(p), w = s.pslope(p);
  const double h = double(s.plen2(p)) * double(s.pcos(p));
  // The 18 values of one point from its twelve integrals m(1 .. 12).
  const auto spread = [&](const rt::FArray<float, 2>& m, int32_t n, rt::FArray<float, 2>& out) {
    for (int kind = 0; kind < 2; ++kind) {  // source, dipole
      const int o = 6 * kind + 1;
      const double m1 = m(n, o), m2 = m(n, o + 1), m3 = m(n, o + 2), m4 = m(n, o + 3),
                   m5 = m(n, o + 4), m6 = m(n, o + 5);
      // With l1 = 2, w = 0.5, h = 4, m2 = 3 and m3 = 2 this gives Iu = (3 + 1) / 2 = 2 and Iv =
      // 0.5. The second-order values below are the same substitution squared out, with m4, m5 and
      // m6 as the xx, yy and xy moments.
      const double Iu = (m2 + w * m3) / l1, Iv = m3 / h;
      const double Iuu = (m4 + 2.0 * w * m6 + w * w * m5) / (l1 * l1);
      const double Iuv = (m6 + w * m5) / (l1 * h), Ivv = m5 / (h * h);
      for (int k = 0; k < 9; ++k) {
        double v = 0.0;
        // This term assigns v where the next two add to it, so it must stay first. Its product is
        // rounded to single precision before the double terms are added.
        if (orders.constant) v = static_cast<float>(stencil_weights[k] * static_cast<float>(m1));
        if (orders.linear) v += w_u[k] * Iu + w_v[k] * Iv;
        if (orders.quadratic) v += w_uu[k] * Iuu + w_uv[k] * Iuv + w_vv[k] * Ivv;
        // The source values (kind 0) land in columns 1 to 9 and the dipole values (kind 1) in 10
        // to 18.
        out(n, 9 * kind + k + 1) = static_cast<float>(v);
      }
    }
  };
  for (int32_t n = 1; n <= N; ++n) {
    // The zeros also clear what the mirror pass left in ic_spline, columns 1 to 12, for slots
    // without a panel.
    if (s.ipanel(n) == 0) {
      for (int32_t c = 1; c <= 18; ++c) {
        ic.ic_spline(n, c) = 0.0f;
        if (half) ic.ic_spline_anti(n, c) = 0.0f;
      }
      continue;
    }
    spread(ic.ic_const, n, ic.ic_spline);
    if (half) spread(ic.ic_const_anti, n, ic.ic_spline_anti);
  }
}

// ---- numerical integration over the bilinear panel --------------------------------

namespace {

// The self panel takes the adaptive pair where the distance test could
// never accept.
int self_selector(int meth) {
  // Selectors other than 1 and 2 pass through unchanged. Callers use the result only for the
  // panel's own field point; the other points keep meth.
  return (meth == 1 || meth == 2) ? 3 : meth;
}

// The mirror image's constant source and dipole (srcm, dipm) folded into the
// panel's own: src and dip become the symmetric sums, src_anti and dip_anti
// the antisymmetric differences.
void fold_mirror_constant(float& src, float& dip, float& src_anti, float& dip_anti, double srcm,
                          double dipm) {
  // The arguments are references and src and dip are overwritten before the differences are
  // formed, so the old values must be kept in copies.
  const float s1 = src, d1 = dip;
  src = static_cast<float>(double(s1) + srcm);
  src_anti = static_cast<float>(double(s1) - srcm);
  dip = static_cast<float>(double(d1) + dipm);
  dip_anti = static_cast<float>(double(d1) - dipm);
}

}  // namespace

void getic2a(int32_t isym, int32_t meth, int32_t jpanel, int32_t N, InfluenceColumns& ic,
             float depth) {
  const SetupPanelArrays& s = setup_panel_arrays;
  const bool half = isym > 0;
  const BilinearPanelMap m = slot_map(jpanel);
  const int self = self_selector(meth);
  // Clears the record of an earlier call, so that a set failure afterwards belongs to this panel.
  // On an early return the rows from i onwards are incomplete.
  ic.failure = IntegrationFailure{};
  for (int32_t i = 1; i <= N; ++i) {
    // Of the twelve constant-density columns only 1 and 7 are written in this routine; the others
    // keep their old contents.
    if (s.ipanel(i) == 0) {
      ic.ic_const(i, 1) = ic.ic_const(i, 7) = 0.0f;
      for (int32_t c = 1; c <= 18; ++c) ic.ic_spline(i, c) = 0.0f;
      if (half) {
        ic.ic_const_anti(i, 1) = ic.ic_const_anti(i, 7) = 0.0f;
        for (int32_t c = 1; c <= 18; ++c) ic.ic_spline_anti(i, c) = 0.0f;
      }
      continue;
    }
    Vec3d xf{s.pcol(1, i), s.pcol(2, i), s.pcol(3, i)};
    // The panel's own point is replaced by the centre of the bilinear surface before the sea-bed
    // reflection, so that the image also belongs to that exact centre.
    if (i == jpanel) xf = m.X0;
    // With depth = 10 a point at z = -2 moves to -(-2 + 20) = -18. Zero or negative depth leaves
    // the point where it is.
    if (depth > 0.0f) xf.z = -(xf.z + static_cast<double>(2.0f * depth));
    double src, dip;
    int ier = i == jpanel ? panel_src_dip_const_split(self, m, xf, src, dip)
                          : panel_src_dip_const(meth, m, xf, src, dip);
    if (ier != 0) {
      ic.failure = failure_at("getic2a", jpanel, xf);
      return;
    }
    ic.ic_const(i, 1) = static_cast<float>(src);
    ic.ic_const(i, 7) = static_cast<float>(dip);
    // The mirrored point is formed after the centre and sea-bed steps, so it matches the point
    // actually integrated.
    const Vec3d xm{xf.x, -xf.y, xf.z};
    if (half) {
      double srcm, dipm;
      // The mirrored point uses the plain routine with meth on the self row too; the split routine
      // is kept for the unmirrored point.
      if (panel_src_dip_const(meth, m, xm, srcm, dipm) != 0) {
        ic.failure = failure_at("getic2a", jpanel, xf);
        return;
      }
      fold_mirror_constant(ic.ic_const(i, 1), ic.ic_const(i, 7), ic.ic_const_anti(i, 1),
                           ic.ic_const_anti(i, 7), srcm, dipm);
    }
    std::array<double, 9> s9, d9;
    ier = i == jpanel ? panel_src_dip_spline_split(self, m, xf, s9, d9)
                      : panel_src_dip_spline(meth, m, xf, s9, d9);
    if (ier != 0) {
      ic.failure = failure_at("getic2a", jpanel, xf);
      return;
    }
    if (!half) {
      for (int k = 0; k < 9; ++k) {
        ic.ic_spline(i, k + 1) = static_cast<float>(s9[k]);
        ic.ic_spline(i, k + 10) = static_cast<float>(d9[k]);
      }
      continue;
    }
    std::array<double, 9> s9m, d9m;
    if (panel_src_dip_spline(meth, m, xm, s9m, d9m) != 0) {
      ic.failure = failure_at("getic2a", jpanel, xm);
      return;
    }
    // Here both parts are still in double and each sum or difference is rounded once, unlike the
    // constant values, whose first part was already rounded when stored.
    for (int k = 0; k < 9; ++k) {
      ic.ic_spline(i, k + 1) = static_cast<float>(s9[k] + s9m[k]);
      ic.ic_spline_anti(i, k + 1) = static_cast<float>(s9[k] - s9m[k]);
      ic.ic_spline(i, k + 10) = static_cast<float>(d9[k] + d9m[k]);
      ic.ic_spline_anti(i, k + 10) = static_cast<float>(d9[k] - d9m[k]);
    }
  }
}

void getic2(int32_t isym, int32_t meth, int32_t kself, float x, float y, float z, int32_t N,
            InfluenceRows& r) {
  const SetupPanelArrays& s = setup_panel_arrays;
  r.failure = IntegrationFailure{};
  const bool half = isym > 0;
  // The spline rows are built up by addition and slots without a panel are skipped below, so the
  // zeros are needed for both.
  r.pmom.fill(0.0f);
  r.crow.fill(0.0f);
  r.pmoma.fill(0.0f);
  r.crowa.fill(0.0f);
  const int self = self_selector(meth);
  const Vec3d xf{x, y, z}, xm{x, -static_cast<double>(y), z};
  for (int32_t i = 1; i <= N; ++i) {
    if (s.ipanel(i) == 0) continue;
    const BilinearPanelMap m = slot_map(i);
    // The self panel's singular integral needs the field point exactly at
    // the centre of the bilinear panel: the stored collocation point is its
    // single-precision rounding, a few 1e-8 off the surface, where the
    // dipole integral is not defined to the tolerance. An image point keeps
    // its offset from the collocation point.
    const Vec3d xs =
        i == kself ? m.X0 + (xf - Vec3d{s.pcol(1, i), s.pcol(2, i), s.pcol(3, i)}) : xf;
    double src, dip;
    // Only the self panel sees the shifted point xs; the remaining panels integrate at xf as it
    // was passed in.
    int ier = i == kself ? panel_src_dip_const_split(self, m, xs, src, dip)
                         : panel_src_dip_const(meth, m, xf, src, dip);
    if (ier != 0) {
      r.failure = failure_at("getic2", i, xf);
      return;
    }
    r.pmom(i, 1) = static_cast<float>(src);
    r.pmom(i, 7) = static_cast<float>(dip);
    if (half) {
      double srcm, dipm;
      if (panel_src_dip_const(meth, m, xm, srcm, dipm) != 0) {
        r.failure = failure_at("getic2", i, xm);
        return;
      }
      fold_mirror_constant(r.pmom(i, 1), r.pmom(i, 7), r.pmoma(i, 1), r.pmoma(i, 7), srcm, dipm);
    }
    std::array<double, 9> s9, d9;
    ier = i == kself ? panel_src_dip_spline_split(self, m, xs, s9, d9)
                     : panel_src_dip_spline(meth, m, xf, s9, d9);
    if (ier != 0) {
      r.failure = failure_at("getic2", i, xf);
      return;
    }
    for (int k = 0; k < 9; ++k) {
      // The nine values go to the coefficients of this panel's stencil. They are added, not set,
      // because neighbouring panels can share a coefficient.
      const int32_t c = s.nbr9(k + 1, i);
      add_to(r.crow(c, 1), s9[k]);
      add_to(r.crow(c, 7), d9[k]);
    }
    if (half) {
      std::array<double, 9> s9m, d9m;
      if (panel_src_dip_spline(meth, m, xm, s9m, d9m) != 0) {
        r.failure = failure_at("getic2", i, xm);
        return;
      }
      // The panel's own part is already in crow from the loop above, so crow receives only the
      // mirror part here, while crowa gets the complete difference.
      for (int k = 0; k < 9; ++k) {
        const int32_t c = s.nbr9(k + 1, i);
        add_to(r.crowa(c, 1), s9[k] - s9m[k]);
        add_to(r.crow(c, 1), s9m[k]);
        add_to(r.crowa(c, 7), d9[k] - d9m[k]);
        add_to(r.crow(c, 7), d9m[k]);
      }
    }
  }
}

// ---- distance classes -------------------------------------------------------------

namespace {

// The field points of one image: the collocation point of slot p, mirrored
// in y = 0 (mirror) and/or with the source point reflected in the sea bed
// (image). The point contribution adds the direct, mirror, image and
// mirror-image terms of one quadrature point in that order.
struct ClassKernel {
  int32_t isym;
  // A negative value switches the sea-bed terms off; zero still counts as a sea bed.
  float d;
  // Held by reference, so the columns must outlive the kernel.
  InfluenceColumns& ic;

  // Row p with field point P.
  void add(int32_t p, const Vec3d& P, const PanelQuadraturePoint& q,
           const std::array<double, 9>& B) const {
    const Vec3d nh = (1.0 / q.jac) * q.n;
    const auto term = [&](const Vec3d& F, const Vec3d& x, const Vec3d& n, double sign, bool sym,
                          bool anti) {
      const Vec3d r = F - x;
      const double rr = geometry::norm(r);
      // The source term is weight / r and the dipole term (r . n) weight / r^3. For r = (0, 0, 2),
      // n = (0, 0, 1) and weight 4 they are 2 and 1.
      const double h = q.weight / rr, g = geometry::dot(r, n) * q.weight / (rr * rr * rr);
      if (sym) {
        add_to(ic.ic_const(p, 1), h);
        add_to(ic.ic_const(p, 7), g);
        for (int k = 0; k < 9; ++k) {
          add_to(ic.ic_spline(p, k + 1), h * B[k]);
          add_to(ic.ic_spline(p, k + 10), g * B[k]);
        }
      }
      if (anti) {
        add_to(ic.ic_const_anti(p, 1), sign * h);
        add_to(ic.ic_const_anti(p, 7), sign * g);
        for (int k = 0; k < 9; ++k) {
          add_to(ic.ic_spline_anti(p, k + 1), sign * h * B[k]);
          add_to(ic.ic_spline_anti(p, k + 10), sign * g * B[k]);
        }
      }
    };
    const bool half = isym > 0;
    // Mirroring the field point stands in for mirroring the panel. Its terms enter the symmetric
    // arrays with plus and the antisymmetric ones with minus.
    const Vec3d Pm{P.x, -P.y, P.z};
    term(P, q.x, nh, 1.0, true, half);
    if (half) term(Pm, q.x, nh, -1.0, true, true);
    if (d >= 0.0f) {
      // The source point is reflected in z = -d and its normal changes sign in z with it: for d =
      // 10 a point at z = -3 goes to 3 - 20 = -17.
      const Vec3d xi{q.x.x, q.x.y, -q.x.z - 2.0 * static_cast<double>(d)};
      const Vec3d ni{nh.x, nh.y, -nh.z};
      term(P, xi, ni, 1.0, true, half);
      if (half) term(Pm, xi, ni, -1.0, true, true);
    }
  }
};

}  // namespace

void getic2b(int32_t isym, int32_t jpan, int32_t N, InfluenceColumns& ic, float d) {
  const SetupPanelArrays& s = setup_panel_arrays;
  // Everything below adds to these arrays, so they must start from zero; slots without a panel
  // simply keep the zeros.
  ic.ic_const.fill(0.0f);
  ic.ic_spline.fill(0.0f);
  ic.ic_const_anti.fill(0.0f);
  ic.ic_spline_anti.fill(0.0f);
  ic.near_failures = 0;
  const bool half = isym > 0;
  const Vec3d c1 = corner(jpan, 1), c2 = corner(jpan, 2), c3 = corner(jpan, 3),
              c4 = corner(jpan, 4);
  const BilinearPanelMap m = panel_map_from_corners(c1, c2, c3, c4);
  const float side[4] = {s.pside(1, jpan), s.pside(2, jpan), s.pside(3, jpan), s.pside(4, jpan)};
  const double H = panel_size(c1, c2, c3, c4, side);
  const auto samples = panel_sample_points(m);
  // Indexed by distance class. Entry 0 stays empty because class 0 points are integrated at once.
  std::array<std::vector<int32_t>, 5> lists;

  // Near field by the adaptive pair, each of the (up to) four images.
  const auto near = [&](int32_t i) {
    const Vec3d P{s.pcol(1, i), s.pcol(2, i), s.pcol(3, i)};
    const auto integrate = [&](const Vec3d& F, double& src, double& dip, std::array<double, 9>& s9,
                               std::array<double, 9>& d9) {
      // The outcome is counted but the values are still added by the caller. With mirror and sea
      // bed one point can add up to eight failures, two for each of four integrations.
      if (panel_src_dip_const(3, m, F, src, dip) != 0) ++ic.near_failures;
      if (panel_src_dip_spline(3, m, F, s9, d9) != 0) ++ic.near_failures;
    };
    const auto add = [&](rt::FArray<float, 2>& c, rt::FArray<float, 2>& sp, double sign, double src,
                         double dip, const std::array<double, 9>& s9,
                         const std::array<double, 9>& d9) {
      add_to(c(i, 1), sign * src);
      add_to(c(i, 7), sign * dip);
      for (int k = 0; k < 9; ++k) {
        add_to(sp(i, k + 1), sign * s9[k]);
        add_to(sp(i, k + 10), sign * d9[k]);
      }
    };
    double src, dip;
    std::array<double, 9> s9, d9;
    integrate(P, src, dip, s9, d9);
    add(ic.ic_const, ic.ic_spline, 1.0, src, dip, s9, d9);
    if (half) {
      // The direct values must reach both sets of arrays before the next integrate call overwrites
      // src, dip, s9 and d9.
      add(ic.ic_const_anti, ic.ic_spline_anti, 1.0, src, dip, s9, d9);
      integrate({P.x, -P.y, P.z}, src, dip, s9, d9);
      add(ic.ic_const_anti, ic.ic_spline_anti, -1.0, src, dip, s9, d9);
      add(ic.ic_const, ic.ic_spline, 1.0, src, dip, s9, d9);
    }
    if (d >= 0.0f) {
      // Here the field point is reflected in the sea bed, where ClassKernel reflects the source
      // point; the distance between the two is the same either way.
      const double zi = static_cast<double>(-static_cast<float>(P.z) - 2.0f * d);
      integrate({P.x, P.y, zi}, src, dip, s9, d9);
      add(ic.ic_const, ic.ic_spline, 1.0, src, dip, s9, d9);
      if (half) {
        add(ic.ic_const_anti, ic.ic_spline_anti, 1.0, src, dip, s9, d9);
        integrate({P.x, -P.y, zi}, src, dip, s9, d9);
        add(ic.ic_const_anti, ic.ic_spline_anti, -1.0, src, dip, s9, d9);
        add(ic.ic_const, ic.ic_spline, 1.0, src, dip, s9, d9);
      }
    }
  };

  for (int32_t i = 1; i <= N; ++i) {
    // The panel's own point is left out because it gets a quadrature of its own below; sorting it
    // in here as well would count it twice.
    if (i == jpan || s.ipanel(i) == 0) continue;
    const int cls =
        distance_class(sample_distance(samples, {s.pcol(1, i), s.pcol(2, i), s.pcol(3, i)}), H);
    if (cls == 0)
      near(i);
    else
      lists[static_cast<size_t>(cls)].push_back(i);
  }
  const ClassKernel kernel{isym, d, ic};
  // The self panel at its centre X0 first, then the classes in order.
  for_each_self_point(m, [&](const PanelQuadraturePoint& q) {
    kernel.add(jpan, m.X0, q, panel_basis_all(q.s, q.t));
  });
  for (int cls = 1; cls <= 4; ++cls) {
    const auto& list = lists[static_cast<size_t>(cls)];
    if (list.empty()) continue;
    // Quadrature points form the outer loop, so the nine basis values are worked out once per
    // point and reused for the whole list.
    for_each_class_point(m, cls, [&](const PanelQuadraturePoint& q) {
      const std::array<double, 9> B = panel_basis_all(q.s, q.t);
      for (int32_t p : list) kernel.add(p, {s.pcol(1, p), s.pcol(2, p), s.pcol(3, p)}, q, B);
    });
  }
}

}  // namespace tavik::setup

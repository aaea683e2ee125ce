/*
 * Finds the source strengths that make the flow meet the flux condition on the body panels, then
 * evaluates that flow at the panels and off-body points and writes it to the journals. basefl runs
 * the steps in a fixed order: the weights feed the right-hand side, sleqbf turns that right-hand
 * side into the strengths in place, and the velocity, gradient and record steps read what the step
 * before left. The panel integration route goes through image_influence, which adds up one source
 * and its reflections for one field point. Panel geometry, results and the enlarged counts live in
 * shared arrays, so a mode step that moves the panels has to come after the steady record is
 * written.
 */
#include "setup/base_flow.hpp"

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "platform/threads.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "setup/basis_flow.hpp"
#include "setup/equations.hpp"
#include "setup/influence_kernel.hpp"
#include "setup/mode_step.hpp"
#include "setup/offbody_points.hpp"
#include "setup/panel_model_update.hpp"
#include "setup/setup_driver.hpp"
#include "setup/setup_state.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::setup {

namespace {

constexpr float two_pi = 6.2831855f;

// Collects raw pointers into the panel arrays and copies no data. A view must not be kept across a
// reallocation of those arrays, so the callers build one per call.
KernelPanelView kernel_view() {
  const SetupPanelArrays& s = setup_panel_arrays;
  KernelPanelView v;
  v.paxes = s.paxes.data();
  v.pxi = s.pxi.data();
  v.peta = s.peta.data();
  v.pcol = s.pcol.data();
  v.pside = s.pside.data();
  v.pmom13 = s.pmom13.data();
  v.pmom2 = s.pmom2.data();
  return v;
}

// The image system of a field point: the calm-water plane always, the
// y-mirror of a half mesh, and the depth images z -> z +- 2 i h.
struct ImageSystem {
  // Only the value 1 adds the y-mirrored points; with any other value just the z reflection is
  // summed.
  int32_t isym = 0;
  // Holds the result of depth_image_layers, not the raw option, so it is 0 whenever the depth is
  // not positive, and depth is then never used.
  int32_t n_kernel = 0;
  float depth = 0;
};

// Potential and velocity at (x, y, z) of a unit source on panel q with all
// its images; velocities found at an image point are reflected back.
void image_influence(const KernelPanelView& pv, int32_t q, float x, float y, float z,
                     const ImageSystem& im, float& phi, float vel[3]) {
  // The source panel stays where it is and the field point is reflected instead, so one panel
  // serves all its images. With isym = 1 and n_kernel = 3 there are 7 levels of z with 4 points
  // each, which makes 28 kernel calls for one source and one field point.
  phi = 0;
  vel[0] = vel[1] = vel[2] = 0;
  auto one = [&](float px, float py, float pz, float sy, float sz) {
    const float p[3] = {px, py, pz};
    // The kernel fills two sets of results; only phis and vs are summed, while phid and vd are
    // dropped.
    float phid = 0, phis = 0, vs[3] = {0, 0, 0}, vd[3] = {0, 0, 0};
    (void)panel_influence_global(p, 0, q, pv, phid, phis, true, vs, vd);
    // Every image has the same sign of strength, so the potential and the x velocity add up
    // unchanged. Only the component normal to a mirror plane flips, through sy or sz. At z = 0 the
    // two points of a pair coincide, and their z velocities cancel, which is the rigid wall
    // condition on the calm-water plane.
    phi += phis;
    vel[0] += vs[0];
    vel[1] += sy * vs[1];
    vel[2] += sz * vs[2];
  };
  auto pair = [&](float zz) {
    one(x, y, zz, 1.0f, 1.0f);
    one(x, y, -zz, 1.0f, -1.0f);
    if (im.isym == 1) {
      one(x, -y, zz, -1.0f, 1.0f);
      one(x, -y, -zz, -1.0f, -1.0f);
    }
  };
  pair(z);
  if (im.n_kernel > 0) {
    // Each step adds one level above and one below. At the sea bed z = -h the level z + 2h = h is
    // the reflection of z itself, so their vertical velocities cancel, and z + 4h cancels z - 2h
    // in the same way. Cutting the series after n_kernel steps leaves only the last lower level
    // without its partner.
    for (int32_t i = 1; i <= im.n_kernel; ++i) {
      const float shift = 2.0f * static_cast<float>(i) * im.depth;
      pair(z + shift);
      pair(z - shift);
    }
  }
}

// Applies the depth rule once, so the matrix, the panel velocities and the off-body velocities see
// the same images for the same options. Differing image sets would give velocities that no longer
// match the solved strengths.
ImageSystem images(int32_t isym, int32_t N_KERNEL, float SEA_DEPTH) {
  ImageSystem im;
  im.isym = isym;
  im.n_kernel = depth_image_layers(N_KERNEL, SEA_DEPTH);
  im.depth = SEA_DEPTH;
  return im;
}

// The values of entry k = 1 .. n of each array in turn, entry after entry:
// one journal record.
std::vector<float> interleaved(int32_t n,
                               std::initializer_list<const rt::FArray<float, 1>*> arrays) {
  std::vector<float> out;
  // A negative n reserves nothing and the loop below then gives an empty record. For n = 2 and
  // arrays a, b the order is a(1), b(1), a(2), b(2).
  out.reserve(arrays.size() * static_cast<size_t>(std::max(n, 0)));
  for (int32_t k = 1; k <= n; ++k)
    for (const rt::FArray<float, 1>* a : arrays) out.push_back((*a)(k));
  return out;
}

[[noreturn]] void basefl_stop(int32_t listing, const std::string& line) {
  rt::write_list(listing, line);
  support::error_stop();
}

// Source index (1-based) of panel-flux entry e: the interior unknown
// (IPANFLUX, JPANFLUX) of body sheet KPANFLUX; 0 when it addresses none.
int32_t flux_entry_source(int32_t e, int32_t n, int32_t nsheet, const BaseflowOptions& o) {
  const SetupPanelArrays& s = setup_panel_arrays;
  const int32_t sheet = (*o.KPANFLUX)(e), ir = (*o.IPANFLUX)(e), jr = (*o.JPANFLUX)(e);
  // The sheet range is tested before KP is read, so a bad sheet number never indexes the array. KP
  // = 2 marks a body sheet here and in basefl_weights.
  if (sheet < 1 || sheet > nsheet || s.KP(sheet) != 2) return 0;
  if (ir < 1 || ir > s.NP1(sheet) - 2 || jr < 1 || jr > s.NP2(sheet) - 2) return 0;
  int64_t offset = 0;
  for (int32_t t = 1; t < sheet; ++t) offset += s.NP(t);
  // Interior indices start at 1 but the sheet's grid has a border row and column, so (ir, jr) is
  // grid point (ir + 1, jr + 1). With NP1 = 5 on the first sheet, entry (1, 1) gives 0 + 1 * 5 + 1
  // + 1 = 7, the second point of the second row.
  const int64_t k = offset + static_cast<int64_t>(jr) * s.NP1(sheet) + ir + 1;
  // The system is numbered by position in body_list, not by unknown, so the unknown k has to be
  // looked up. An interior point that owns no source falls through to 0.
  for (int32_t j = 1; j <= n; ++j)
    if (s.body_list(j) == k) return j;
  return 0;
}

}  // namespace

int32_t depth_image_layers(int32_t N_KERNEL, float SEA_DEPTH) {
  return (N_KERNEL > 0 && SEA_DEPTH > 0) ? N_KERNEL : 0;
}

void check_infnmr(int32_t listing, int32_t INFNMR) {
  if (INFNMR == 0 || INFNMR == 1) return;
  basefl_stop(listing, "ERROR: INFNMR = " + std::to_string(INFNMR) +
                           " has no meaning: the base flow is by cubature (0) or by panel "
                           "integration (1).");
}

void basefl_weights(int32_t nunk, int32_t nsheet, int32_t ramp, int32_t IFLUX_DB,
                    rt::FArray<float, 1>& weight) {
  // Border unknowns and sheets other than body sheets get 1 here too, unlike in the branch below.
  if (IFLUX_DB == 1) {
    for (int32_t k = 1; k <= nunk; ++k) weight(k) = 1.0f;
    return;
  }
  for (int32_t k = 1; k <= nunk; ++k) weight(k) = 0.0f;
  const SetupPanelArrays& s = setup_panel_arrays;
  int64_t offset = 0;
  // The offset advances in the loop header, before sh does, so sheets skipped by continue still
  // count towards the position of the next one.
  for (int32_t sh = 1; sh <= nsheet; offset += s.NP(sh), ++sh) {
    if (s.KP(sh) != 2) continue;
    const int32_t n1 = s.NP1(sh), n2 = s.NP2(sh);
    if (n1 < 3 || n2 < 3) continue;
    auto at = [&](int32_t i, int32_t j) { return offset + static_cast<int64_t>(j - 1) * n1 + i; };
    // The x extent is taken from the four corners of the interior grid only, since the border
    // points are not collocation points of the flux condition.
    const float xc[4] = {s.pcol(1, at(2, 2)), s.pcol(1, at(n1 - 1, 2)), s.pcol(1, at(2, n2 - 1)),
                         s.pcol(1, at(n1 - 1, n2 - 1))};
    float xmax = xc[0], xmin = xc[0];
    for (float x : xc) {
      xmax = std::max(xmax, x);
      xmin = std::min(xmin, x);
    }
    const float h = (xmax - xmin) / 2.0f;
    for (int32_t j = 2; j <= n2 - 1; ++j) {
      for (int32_t i = 2; i <= n1 - 1; ++i) {
        float w = 1.0f;
        if (ramp == 1) {
          // The ramp covers the first half of the sheet's length from xmin. At d = 0 the weight is
          // 0, at d = h / 2 it is 1 - exp(-1.1513), about 0.68, and just below d = h it is about
          // 0.99, after which w stays 1.
          const float d = s.pcol(1, at(i, j)) - xmin;
          // h = 0: the formula's limit, 1 everywhere
          if (d < h && h > 0.0f) w = 1.0f - std::exp(-4.6052f * (d / h) * (d / h));
        }
        weight(at(i, j)) = w;
      }
    }
  }
}

void basefl_matrix(int32_t listing, int32_t isym, const rt::FArray<float, 1>& weight, int32_t n,
                   float* A, float* rhs, int32_t nsheet, const BaseflowOptions& o) {
  const SetupPanelArrays& s = setup_panel_arrays;
  const KernelPanelView pv = kernel_view();
  const ImageSystem im = images(isym, o.N_KERNEL, o.SEA_DEPTH);
#pragma omp parallel for schedule(dynamic, 8)
  // Each pass writes only row j of A and entry j of rhs, so the threads share no output.
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t p = s.body_list(j);
    const float x = s.pcol(1, p), y = s.pcol(2, p), z = s.pcol(3, p);
    const float nx = s.paxes(3, 1, p), ny = s.paxes(3, 2, p), nz = s.paxes(3, 3, p);
    for (int32_t k = 1; k <= n; ++k) {
      float phi = 0, vel[3];
      image_influence(pv, s.body_list(k), x, y, z, im, phi, vel);
      // Column-major storage, as sleqbf expects: the row is the field point j and the column the
      // source k. The size_t cast keeps the product from overflowing 32 bits, which would happen
      // from n of about 46341.
      A[(j - 1) + static_cast<size_t>(k - 1) * n] = vel[0] * nx + vel[1] * ny + vel[2] * nz;
    }
    rhs[j - 1] = weight(p) * s.pgnorm(1, p);
    // Added after the row is filled, because the inner loop assigns the diagonal entry. flow_at
    // adds the same jump to the velocity, and the two must agree for the solved flow to meet the
    // flux condition.
    A[(j - 1) + static_cast<size_t>(j - 1) * n] += two_pi;
  }
  // Has to follow the loop, which assigns rhs and would wipe out the added flux.
  add_panel_flux_entries(listing, n, nsheet, o, rhs);
}

void add_panel_flux_entries(int32_t listing, int32_t n, int32_t nsheet, const BaseflowOptions& o,
                            float* rhs) {
  // Returns before any entry array is touched, as their pointers are null by default.
  if (o.NPANFLUX <= 0) return;
  if (o.NPANFLUX > o.FPANFLUX->extent(1))
    basefl_stop(listing, "ERROR: NPANFLUX exceeds the " + std::to_string(o.FPANFLUX->extent(1)) +
                             " panel-flux entries");
  for (int32_t e = 1; e <= o.NPANFLUX; ++e) {
    const int32_t j = flux_entry_source(e, n, nsheet, o);
    if (j == 0) {
      rt::write_list(listing, "BASEFL");
      rt::write_list(listing, "ERROR: Panel-flux entry " + std::to_string(e) +
                                  " does not address a body panel");
      support::error_stop();
    }
    // The flux is added unweighted, and entries that address the same panel accumulate.
    rhs[j - 1] += (*o.FPANFLUX)(e);
  }
}

void sleqbf(int32_t listing, int32_t n, float* A, float* b) {
  if (n < 1) return;  // no sources: nothing to solve
  std::vector<lapack_int> ipiv;
  try {
    ipiv.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    basefl_stop(listing, "ERROR: Insufficient memory for sleqbf");
  }
  // A named object, so that it lives until the end of the function and spans both the
  // factorisation and the solve.
  const platform::BlasThreads threads(platform::system_threads(n));
  // A positive result means an exactly zero pivot, a negative one a rejected argument; both end
  // the run here. A nearly singular matrix still passes this test.
  if (LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, A, n, ipiv.data()) != 0) {
    rt::write_list(listing, "ERROR: Error decomposing matrix in sleqbf");
    report_singular_system_causes(listing);
    support::error_stop();
  }
  if (LAPACKE_sgetrs(LAPACK_COL_MAJOR, 'N', n, 1, A, n, ipiv.data(), b, n) != 0)
    basefl_stop(listing, "ERROR: Error in back substitution in sleqbf");
}

namespace {

// Potential and velocity at (x, y, z) of the n sources of body_list with
// strengths sigma and their images; the source on panel self (0: none) adds
// its own normal jump 2 pi sigma n. Summed over the sources in list order.
void flow_at(const KernelPanelView& pv, const ImageSystem& im, float x, float y, float z,
             const float* sigma, int32_t n, int32_t self, float out[4]) {
  const SetupPanelArrays& s = setup_panel_arrays;
  float sp = 0, su = 0, sv = 0, sw = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t q = s.body_list(k);
    float f = 0, vel[3];
    image_influence(pv, q, x, y, z, im, f, vel);
    const float sk = sigma[k - 1];
    sp += sk * f;
    su += sk * vel[0];
    sv += sk * vel[1];
    sw += sk * vel[2];
    // Compares unknown numbers, not list positions. Numbers start at 1, so self = 0 matches no
    // source, and a free-surface panel gets no jump because it is not in body_list.
    if (q == self) {
      su += two_pi * sk * s.paxes(3, 1, q);
      sv += two_pi * sk * s.paxes(3, 2, q);
      sw += two_pi * sk * s.paxes(3, 3, q);
    }
  }
  out[0] = sp;
  out[1] = su;
  out[2] = sv;
  out[3] = sw;
}

}  // namespace

void basefl_velocity(int32_t isym, int32_t nunk, const float* sigma, int32_t n, float* phi,
                     float* u, float* v, float* w, int32_t N_KERNEL, float SEA_DEPTH) {
  const SetupPanelArrays& s = setup_panel_arrays;
  const KernelPanelView pv = kernel_view();
  const ImageSystem im = images(isym, N_KERNEL, SEA_DEPTH);
#pragma omp parallel for schedule(dynamic, 8)
  for (int32_t p = 1; p <= nunk; ++p) {
    float r[4] = {0, 0, 0, 0};
    // An unknown without a panel has no collocation point to evaluate, so r keeps its zeros and
    // the outputs are still set.
    if (s.ipanel(p) != 0) flow_at(pv, im, s.pcol(1, p), s.pcol(2, p), s.pcol(3, p), sigma, n, p, r);
    phi[p - 1] = r[0];
    u[p - 1] = r[1];
    v[p - 1] = r[2];
    w[p - 1] = r[3];
  }
}

void FSTGRDOFF(int32_t listing, int32_t isym, const float* sigma, int32_t n, const float* points,
               int32_t npts, float* phi, float* u, float* v, float* w, int32_t N_KERNEL,
               float SEA_DEPTH) {
  const KernelPanelView pv = kernel_view();
  const ImageSystem im = images(isym, N_KERNEL, SEA_DEPTH);
  std::vector<float> xyz;
  try {
    // The loop below reads this private copy. The bound on npts keeps a negative count from
    // forming an invalid range; the loop then does nothing.
    xyz.assign(points, points + 3 * static_cast<size_t>(std::max(npts, 0)));
  } catch (const std::bad_alloc&) {
    basefl_stop(listing, "Insufficient memory for arrays in FSTGRDOFF.");
  }
#pragma omp parallel for schedule(dynamic, 8)
  for (int32_t k = 1; k <= npts; ++k) {
    const float* P = &xyz[3 * static_cast<size_t>(k - 1)];
    float r[4];
    flow_at(pv, im, P[0], P[1], P[2], sigma, n, 0, r);
    // Accumulates, so a caller that does not clear the arrays first gets the old values added in.
    phi[k - 1] += r[0];
    u[k - 1] += r[1];
    v[k - 1] += r[2];
    w[k - 1] += r[3];
  }
}

void basefl_derivatives(int32_t nsheet, int32_t nunk, const float* u, const float* v, float* ux,
                        float* uvxy, float* vy) {
  for (int32_t k = 0; k < nunk; ++k) ux[k] = uvxy[k] = vy[k] = 0.0f;
  const SetupPanelArrays& s = setup_panel_arrays;
  // Running start of the sheet within the unknowns, advanced even for sheets that are skipped.
  int64_t offset = 0;
  for (int32_t sh = 1; sh <= nsheet; offset += s.NP(sh), ++sh) {
    const int32_t n1 = s.NP1(sh), n2 = s.NP2(sh);
    if (s.KP(sh) != 3 || n1 < 3 || n2 < 3) continue;
    // 0-based position of unknown (i, j) of the sheet
    auto at = [&](int32_t i, int32_t j) {
      return offset + static_cast<int64_t>(j - 1) * n1 + i - 1;
    };
    for (int32_t j = 2; j <= n2 - 1; ++j) {
      for (int32_t i = 2; i <= n1 - 1; ++i) {
        // Central differences inside and one-sided ones next to the border. With n1 = 6, i = 2
        // takes f(3) - f(2), i = 5 takes f(5) - f(4), and i = 3 and 4 take half the difference of
        // their neighbours, so the border values are not used.
        auto along_row = [&](const float* f) {
          if (i == 2) return f[at(i + 1, j)] - f[at(i, j)];
          if (i == n1 - 1) return f[at(i, j)] - f[at(i - 1, j)];
          return (f[at(i + 1, j)] - f[at(i - 1, j)]) / 2.0f;
        };
        auto across_rows = [&](const float* f) {
          if (j == 2) return f[at(i, j + 1)] - f[at(i, j)];
          if (j == n2 - 1) return f[at(i, j)] - f[at(i, j - 1)];
          return (f[at(i, j + 1)] - f[at(i, j - 1)]) / 2.0f;
        };
        const float ui = along_row(u), uj = across_rows(u);
        const float vi = along_row(v), vj = across_rows(v);
        // Grid differences are per grid step; the inverse panel Jacobian
        // turns them into derivatives along x and y.
        const int64_t k = at(i, j) + 1;
        const float a = s.pjac_inv(1, 1, k), b = s.pjac_inv(1, 2, k);
        const float c = s.pjac_inv(2, 1, k), d = s.pjac_inv(2, 2, k);
        ux[k - 1] = ui * a + uj * b;
        vy[k - 1] = vi * c + vj * d;
        // The mean of du/dy and dv/dx, the two cross derivatives: ui * c + uj * d is the first and
        // vi * a + vj * b the second.
        uvxy[k - 1] = (ui * c + uj * d + vi * a + vj * b) / 2.0f;
      }
    }
  }
}

void basefl_mode_step(const BaseflowUnits& units, const BaseflowModel& model,
                      const BaseflowOptions& options) {
  SetupMatrixArrays& m = setup_matrix_arrays;
  BaseflowState& bs = baseflow_state;
  // 12.1 the mode records replace what the equations wrote to .jou4
  if (!rt::rewind_unit(units.jou4).ok()) {
    rt::write_list(units.listing, "BASEFL");
    rt::write_list(units.listing, "ERROR: Not able to rewind unit: ", units.jou4);
    support::error_stop();
  }
  // 12.2 the whole hull, so that each mode may break the symmetry
  if (model.isym == 1)
    mirror_half_hull(units.listing, model.ndof, model.nsheet, model.nunk, bs.nbody_bf);
  // 12.3 the undisplaced corners
  try {
    // Sized by the count for the whole hull, so the mirroring above has to be done before the
    // corners are saved.
    m.bf_corners0.allocate(4, 3, bs.nunk_bf);
  } catch (const std::bad_alloc&) {
    rt::write_list(units.listing, "ERROR: Insufficient memory for ", "basefl arrays");
    support::error_stop();
  }
  const SetupPanelArrays& s = setup_panel_arrays;
  std::copy(s.pcorner.begin(), s.pcorner.begin() + static_cast<ptrdiff_t>(m.bf_corners0.size()),
            m.bf_corners0.begin());
  // 12.4 heave, roll and pitch: surge, sway and yaw leave the flow unchanged
  for (int32_t mode = 1; mode <= model.ndof; ++mode) {
    // With ndof = 6 this leaves modes 3, 4 and 5. Modes above 6 would not be skipped.
    if (mode == 1 || mode == 2 || mode == 6) continue;
    // Each mode is given the saved corners, not those left by the mode before. The geometry
    // derived from the corners must be recomputed next, since the solve reads normals and
    // collocation points.
    displace_panels_mode(units.listing, bs.nunk_bf, mode, m.bf_corners0);
    compute_panel_geometry(model.ndof, bs.nunk_bf);
    basefl_mode(units.listing, bs.nsheet_bf, bs.nunk_bf, model.ntail, bs.nbody_bf, options);
    rt::write_list(units.listing, " mode", mode);
    basefl_mode_record(units.listing, model.isym, units.jou3, units.jou4, bs.nbody_bf,
                       m.bf_u.data(), m.bf_v.data(), m.bf_w.data(), model.nunk);
  }
}

void basefl(const BaseflowUnits& units, const BaseflowModel& model,
            const BaseflowOptions& options) {
  SetupMatrixArrays& m = setup_matrix_arrays;
  BaseflowState& bs = baseflow_state;
  const int32_t nunk = model.nunk, nbody = model.nbody;
  const int32_t noffpts = setup_run_state.noffpts;

  // Tested before any allocation or summing. A large N_KERNEL without a positive depth passes,
  // because no depth images are taken then.
  if (options.SEA_DEPTH > 0 && options.N_KERNEL > max_depth_images) {
    rt::write_list(units.listing, "ERROR: The base flow would sum N_KERNEL =", options.N_KERNEL,
                   "depth images,");
    basefl_stop(units.listing, "       more than the " + std::to_string(max_depth_images) +
                                   " any sensible sea depth (SEA_DEPTH) or N_KERNEL needs.");
  }

  // 1. arrays
  const bool mirrored = options.IFSBC == 3 && model.isym == 1;
  // The mode step solves the whole hull in the same arrays, so they are allocated at double size
  // now. The steady solve still uses nunk and nbody.
  bs.nunk_bf = mirrored ? 2 * nunk : nunk;
  bs.nsheet_bf = mirrored ? 2 * model.nsheet : model.nsheet;
  bs.nbody_bf = mirrored ? 2 * nbody : nbody;
  try {
    m.bf_ux.allocate(nunk);
    m.bf_uvxy.allocate(nunk);
    m.bf_vy.allocate(nunk);
    m.bf_phi.allocate(bs.nunk_bf);
    m.bf_u.allocate(bs.nunk_bf);
    m.bf_v.allocate(bs.nunk_bf);
    m.bf_w.allocate(bs.nunk_bf);
    m.bf_weight.allocate(bs.nunk_bf);
    m.bf_sigma.allocate(bs.nbody_bf);
    // Doubling nbody makes this four times as large. The steady matrix is stored with leading
    // dimension nbody at the front of the block, so when mirrored its entries do not sit at the
    // array's own (j, k) positions.
    m.bf_amat.allocate(bs.nbody_bf, bs.nbody_bf);
    m.bf_list1.allocate(bs.nbody_bf);
    m.bf_list2.allocate(bs.nbody_bf);
    m.bf_list3.allocate(bs.nbody_bf);
    m.bf_list4.allocate(bs.nbody_bf);
    if (noffpts > 0) {
      m.bf_off_phi.allocate(noffpts);
      m.bf_off_u.allocate(noffpts);
      m.bf_off_v.allocate(noffpts);
      m.bf_off_w.allocate(noffpts);
    }
  } catch (const std::bad_alloc&) {
    basefl_stop(units.listing, "ERROR: Insufficient memory for basefl arrays");
  }

  // 2. weights
  basefl_weights(nunk, model.nsheet, model.ntail != 0 ? 1 : 0, options.IFLUX_DB, m.bf_weight);

  // 3. matrix and right-hand side
  check_infnmr(units.listing, options.INFNMR);
  if (options.INFNMR == 1)
    basefl_matrix(units.listing, model.isym, m.bf_weight, nbody, m.bf_amat.data(),
                  m.bf_sigma.data(), model.nsheet, options);
  else
    basis_flow_matrix(units.listing, model.isym, m.bf_weight, nbody, m.bf_amat.data(),
                      m.bf_sigma.data(), model.nsheet, options);

  // 4. source strengths
  sleqbf(units.listing, nbody, m.bf_amat.data(), m.bf_sigma.data());

  // 5. values at the unknowns
  if (options.INFNMR == 1)
    basefl_velocity(model.isym, nunk, m.bf_sigma.data(), nbody, m.bf_phi.data(), m.bf_u.data(),
                    m.bf_v.data(), m.bf_w.data(), options.N_KERNEL, options.SEA_DEPTH);
  else
    fstgrd1(units.listing, model.isym, nunk, m.bf_sigma.data(), nbody, m.bf_phi.data(),
            m.bf_u.data(), m.bf_v.data(), m.bf_w.data(), options.N_KERNEL, options.SEA_DEPTH);

  // 6. gradient terms on the free surface
  basefl_derivatives(model.nsheet, nunk, m.bf_u.data(), m.bf_v.data(), m.bf_ux.data(),
                     m.bf_uvxy.data(), m.bf_vy.data());

  // 7. off-body points
  if (noffpts > 0) {
    // FSTGRDOFF adds to what the arrays hold, so they must start from zero.
    for (auto* a : {&m.bf_off_phi, &m.bf_off_u, &m.bf_off_v, &m.bf_off_w}) a->fill(0.0f);
    FSTGRDOFF(units.listing, model.isym, m.bf_sigma.data(), nbody,
              offbody_setup_data.off_xyz.data(), noffpts, m.bf_off_phi.data(), m.bf_off_u.data(),
              m.bf_off_v.data(), m.bf_off_w.data(), options.N_KERNEL, options.SEA_DEPTH);
  }

  // 8. the .jou3 record
  const std::vector<float> record =
      interleaved(nunk, {&m.bf_phi, &m.bf_u, &m.bf_v, &m.bf_w, &m.bf_ux, &m.bf_vy, &m.bf_weight});
  // Written before the mode step, which moves the panels and reuses the velocity arrays.
  if (const rt::IoStatus st = rt::write_unf(units.jou3, record); !st.ok())
    support::stop_write_failure(units.listing, "BASEFL", units.jou3, st);

  // 9. the .jou3off record: phi, u, v, w of each off-body point
  if (noffpts > 0) {
    const std::vector<float> off =
        interleaved(noffpts, {&m.bf_off_phi, &m.bf_off_u, &m.bf_off_v, &m.bf_off_w});
    if (const rt::IoStatus st = rt::write_unf(units.jou3off, off); !st.ok())
      support::stop_write_failure(units.listing, "BASEFL", units.jou3off, st);
  }

  // 10. off-body arrays are not kept
  m.bf_off_phi.deallocate();
  m.bf_off_u.deallocate();
  m.bf_off_v.deallocate();
  m.bf_off_w.deallocate();

  // 11, 12. mode derivatives
  if (options.IFSBC != 3) return;
  basefl_mode_step(units, model, options);
}

}  // namespace tavik::setup

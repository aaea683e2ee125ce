/*
 * Assembles the source system of the double-body flow and, for given strengths, evaluates
 * potential and velocity at the panels. Both assemblies read the shared setup_panel_arrays, which
 * must be filled first. Field point and source panel are paired the same way in both: the distance
 * class selects adaptive cubature or a fixed Gauss rule, while a panel acting on itself takes the
 * self rule. Images move the field point, not the source, so one panel map and one set of
 * quadrature points serve the whole image set. Threads write to separate columns or field points,
 * and failure counts are printed once the parallel loops have ended.
 */
#include "setup/basis_flow.hpp"

#include <omp.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "runtime/list_directed.hpp"
#include "setup/cubature.hpp"
#include "setup/equations.hpp"
#include "setup/panel_class_quadrature.hpp"
#include "setup/setup_state.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::setup {

namespace {

constexpr float two_pi = 6.2831855f;  // 2 pi in single precision

// One member of the image set of a field point F with normal n:
// F' = (Fx, sy Fy, sz (Fz + shift)), n' = (nx, sy ny, sz nz). A mirrored
// coordinate's derivative changes sign with it.
struct ImageMap {
  double sy, sz, shift;
};

// F itself and its calm-water mirror, their y-mirrors on a half mesh, then
// for k = 1 .. L the same four at z + 2kh and at z - 2kh (the offset formed
// in single precision).
std::vector<ImageMap> image_maps(int32_t isym, int32_t N_KERNEL, float SEA_DEPTH) {
  std::vector<ImageMap> maps;
  // The first entry pushed is the identity map, so loops over the list include the direct term and
  // need no separate case for it.
  auto group = [&](double shift) {
    maps.push_back({1, 1, shift});
    maps.push_back({1, -1, shift});
    if (isym > 0) {
      maps.push_back({-1, 1, shift});
      maps.push_back({-1, -1, shift});
    }
  };
  group(0);
  // With L = 3 on a half mesh the list holds 4 * (1 + 2 * 3) = 28 maps; on a full mesh it holds
  // 14. The order of the list is also the summation order, so changing it can change the last bits
  // of the results.
  const int32_t L = depth_image_layers(N_KERNEL, SEA_DEPTH);
  for (int32_t k = 1; k <= L; ++k) {
    const float shift = 2.0f * static_cast<float>(k) * SEA_DEPTH;
    group(static_cast<double>(shift));
    group(-static_cast<double>(shift));
  }
  return maps;
}

// The shift is added before the sign flip: z = -2 with shift 20 and sz = -1 gives -18, the
// calm-water mirror of the shifted point at 18.
Vec3d image_point(const Vec3d& F, const ImageMap& m) {
  return {F.x, m.sy * F.y, m.sz * (F.z + m.shift)};
}
Vec3d image_normal(const Vec3d& n, const ImageMap& m) {
  return {n.x, m.sy * n.y, m.sz * n.z};
}

// Sum over the image set of the kernel ((x - F') . n') / |x - F'|^3: the
// normal derivative at F of the potential of a unit source at x.
double kernel_sum(const std::vector<ImageMap>& maps, const Vec3d& F, const Vec3d& n,
                  const Vec3d& x) {
  double sum = 0;
  for (const ImageMap& m : maps) {
    const Vec3d r = x - image_point(F, m);
    const double r2 = geometry::dot(r, r);
    sum += geometry::dot(r, image_normal(n, m)) / (r2 * std::sqrt(r2));
  }
  return sum;
}

// Potential 1/|F' - x| and its gradient with respect to F, summed over the
// image set.
struct SourceSums {
  double phi = 0, u = 0, v = 0, w = 0;
};
// The gradient of 1/|F' - x| in image coordinates is (x - F')/r^3. Since F'y = sy Fy + 0 and F'z =
// sz (Fz + shift), the chain rule brings in sy and sz to return v and w to the axes of F.
SourceSums source_sums(const std::vector<ImageMap>& maps, const Vec3d& F, const Vec3d& x) {
  SourceSums s;
  for (const ImageMap& m : maps) {
    const Vec3d r = x - image_point(F, m);
    const double r2 = geometry::dot(r, r);
    const double inv = 1.0 / std::sqrt(r2);
    const double inv3 = inv / r2;
    s.phi += inv;
    s.u += r.x * inv3;
    s.v += m.sy * r.y * inv3;
    s.w += m.sz * r.z * inv3;
  }
  return s;
}

Vec3d corner(const SetupPanelArrays& s, int c, int64_t k) {
  return {s.pcorner(c, 1, k), s.pcorner(c, 2, k), s.pcorner(c, 3, k)};
}
Vec3d collocation_point(const SetupPanelArrays& s, int64_t k) {
  return {s.pcol(1, k), s.pcol(2, k), s.pcol(3, k)};
}
Vec3d unit_normal(const SetupPanelArrays& s, int64_t k) {
  return {s.paxes(3, 1, k), s.paxes(3, 2, k), s.paxes(3, 3, k)};
}

// A source panel as the classification and the rules see it.
struct SourcePanel {
  BilinearPanelMap map;
  std::array<Vec3d, 9> samples;
  double size = 0;
};

// Gathers what depends on the source panel alone, so that a loop over many field points computes
// the map, samples and size once.
SourcePanel source_panel(const SetupPanelArrays& s, int64_t k) {
  SourcePanel p;
  const Vec3d c1 = corner(s, 1, k), c2 = corner(s, 2, k), c3 = corner(s, 3, k),
              c4 = corner(s, 4, k);
  p.map = panel_map_from_corners(c1, c2, c3, c4);
  p.samples = panel_sample_points(p.map);
  p.size = panel_size(c1, c2, c3, c4, &s.pside(1, k));
  return p;
}

[[noreturn]] void memory_stop(int32_t listing, const char* line) {
  rt::write_list(listing, line);
  support::error_stop();
}

// The failure lines of the near-field cubatures, in entry order.
void report_failures(int32_t listing, const std::vector<int32_t>& fails, const char* line) {
  for (int32_t f : fails)
    for (int32_t i = 0; i < f; ++i) rt::write_list(listing, line);
}

}  // namespace

// ---- integrands ---------------------------------------------------------------

double normal_velocity_integrand(const BasisFlowPoint& p, double a, double b) {
  const Vec3d r = p.F - p.map->half_point(a, b);
  // J carries the surface element of the half-scale square. For a flat unit square |XS| = |XT| =
  // 0.5, so the area vector has length 0.25 and the half-scale factor 4 makes J = 1, the panel's
  // area.
  const double J = geometry::norm(p.map->half_normal(a, b));
  const double r2 = geometry::dot(r, r);
  return geometry::dot(p.N, r) * J / (r2 * std::sqrt(r2));
}

double source_potential_integrand(const BasisFlowPoint& p, double a, double b) {
  const Vec3d r = p.F - p.map->half_point(a, b);
  return geometry::norm(p.map->half_normal(a, b)) / geometry::norm(r);
}

namespace {
double source_velocity_integrand(const BasisFlowPoint& p, double a, double b, int c) {
  const Vec3d r = p.F - p.map->half_point(a, b);
  const double J = geometry::norm(p.map->half_normal(a, b));
  const double r2 = geometry::dot(r, r);
  // Component c is 0 for x, 1 for y and anything else for z.
  const double rc = c == 0 ? r.x : c == 1 ? r.y : r.z;
  return rc * J / (r2 * std::sqrt(r2));
}

// One cubature over the half-scale square; a non-finite value fails.
template <class F>
double near_cubature(int method, const F& f, const BilinearPanelMap& map, const Vec3d& xf,
                     int& fail) {
  // The test needs only the panel, the field point and the rectangle, so the integrand argument is
  // ignored.
  auto far_test = [&](const auto&, double aa, double ab, double ca, double cb) {
    return panel_far_test(map, xf, aa, ab, ca, cb);
  };
  int ier = 0;
  const double v = cubature_by_method(method, f, far_test, -0.5, 0.5, -0.5, 0.5, ier);
  // fail is set here but not cleared, so a caller can run several cubatures on one flag and must
  // zero it beforehand. The value is returned even after a failure, leaving the caller to decide
  // whether to use it.
  if (ier != 0 || !std::isfinite(v)) fail = -1;
  return v;
}
}  // namespace

double source_velocity_x_integrand(const BasisFlowPoint& p, double a, double b) {
  return source_velocity_integrand(p, a, b, 0);
}
double source_velocity_y_integrand(const BasisFlowPoint& p, double a, double b) {
  return source_velocity_integrand(p, a, b, 1);
}
double source_velocity_z_integrand(const BasisFlowPoint& p, double a, double b) {
  return source_velocity_integrand(p, a, b, 2);
}

double basis_flow_near(int method, const Vec3d& F, const BilinearPanelMap& map, const Vec3d& n,
                       int& fail) {
  fail = 0;
  const BasisFlowPoint p{&map, F, n};
  return near_cubature(
      method, [&](double a, double b) { return normal_velocity_integrand(p, a, b); }, map, F, fail);
}

std::array<double, 4> fstgrd1_near(int method, const Vec3d& F, const BilinearPanelMap& map,
                                   int& fail) {
  fail = 0;
  // These four integrands do not read N, so a zero normal is enough.
  const BasisFlowPoint p{&map, F, {0, 0, 0}};
  using Integrand = double (*)(const BasisFlowPoint&, double, double);
  // The order potential, x, y, z fixes the meaning of result[0] to result[3], which fstgrd1 relies
  // on when it applies the image signs. The four integrals run as separate cubatures, so each is
  // refined for its own integrand.
  constexpr Integrand integrands[4] = {source_potential_integrand, source_velocity_x_integrand,
                                       source_velocity_y_integrand, source_velocity_z_integrand};
  std::array<double, 4> result{};
  for (int c = 0; c < 4; ++c)
    result[static_cast<size_t>(c)] = near_cubature(
        method, [&](double a, double b) { return integrands[c](p, a, b); }, map, F, fail);
  return result;
}

// ---- the source system ------------------------------------------------------

void basis_flow_matrix(int32_t listing, int32_t isym, const rt::FArray<float, 1>& weight, int32_t n,
                       float* A, float* rhs, int32_t nsheet, const BaseflowOptions& options) {
  // An empty system returns before anything is written, so the panel-flux entries are not added
  // either.
  if (n < 1) return;
  const SetupPanelArrays& s = setup_panel_arrays;
  const std::vector<ImageMap> maps = image_maps(isym, options.N_KERNEL, options.SEA_DEPTH);
  const int32_t threads = available_threads(n);
  std::vector<Vec3d> F, nrm;
  std::vector<int32_t> fails;
  std::vector<std::array<std::vector<int32_t>, 5>> lists;  // per thread, rows by class
  try {
    F.resize(static_cast<size_t>(n));
    nrm.resize(static_cast<size_t>(n));
    fails.assign(static_cast<size_t>(n), 0);
    lists.resize(static_cast<size_t>(threads));
    // Full capacity is reserved here because a row enters at most one list per column. The
    // push_back calls in the parallel loop then need no allocation, and no bad_alloc can arise
    // from them inside the OpenMP region, where the handler below could not catch it. Slot 0 stays
    // empty, as class 0 rows are integrated at once.
    for (auto& l : lists)
      for (auto& rows : l) rows.reserve(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    memory_stop(listing, "ERROR: Insufficient memory for arrays in basis_flow_matrix.");
  }
  // Row and column numbers count sources, while the panel arrays are indexed through body_list;
  // copying points and normals into source order spares the inner loops that lookup.
  for (int32_t j = 1; j <= n; ++j) {
    F[static_cast<size_t>(j - 1)] = collocation_point(s, s.body_list(j));
    nrm[static_cast<size_t>(j - 1)] = unit_normal(s, s.body_list(j));
  }

#pragma omp parallel for num_threads(threads) schedule(dynamic, 4)
  for (int32_t col = 1; col <= n; ++col) {
    auto& list = lists[static_cast<size_t>(omp_get_thread_num())];
    // Clearing keeps the reserved capacity, so a thread reuses its lists from column to column.
    for (auto& rows : list) rows.clear();
    // Columns are contiguous. The offset is formed in size_t because 32 bits would overflow on
    // large systems: column 50001 of n = 50000 would start at 2.5e9.
    float* a = A + static_cast<size_t>(col - 1) * n;
    for (int32_t row = 0; row < n; ++row) a[row] = 0.0f;
    const int64_t k = s.body_list(col);
    const SourcePanel sp = source_panel(s, k);
    const Vec3d m = sp.map.normal(0, 0);
    // The centre area vector is divided by its length to give a unit normal. weight is indexed by
    // the unknown k, rhs by the source number.
    rhs[col - 1] = static_cast<float>(weight(k) * (m.x / geometry::norm(m)));

    for (int32_t row = 0; row < n; ++row) {
      // The diagonal is left to the self rule below, since the direct kernel is singular on the
      // panel's own surface.
      if (row == col - 1) continue;
      const Vec3d& f = F[static_cast<size_t>(row)];
      // The class comes from the real field point and then holds for its images too, so all of an
      // entry's images go through the same kind of rule.
      const int cls = distance_class(sample_distance(sp.samples, f), sp.size);
      if (cls > 0) {
        list[static_cast<size_t>(cls)].push_back(row);
        continue;
      }
      for (const ImageMap& im : maps) {
        int fail = 0;
        const double v = basis_flow_near(2, image_point(f, im), sp.map,
                                         image_normal(nrm[static_cast<size_t>(row)], im), fail);
        // One column is handled by one thread, so its counter needs no lock. A near entry can add
        // up to one failure per image.
        if (fail != 0) ++fails[static_cast<size_t>(col - 1)];
        // basis_flow_near integrates with F - x, the reverse of kernel_sum, hence the subtraction
        // here and the addition in the fixed rules.
        if (std::isfinite(v)) a[row] -= v;
      }
    }

    double G = 0;
    const Vec3d& n_own = nrm[static_cast<size_t>(col - 1)];
    for_each_self_point(sp.map, [&](const PanelQuadraturePoint& q) {
      // The field point is the map centre X0, not the stored collocation point. The image set
      // includes the identity, but on a flat panel with normal n_own its term vanishes, because x
      // - X0 then lies in the panel's plane.
      G += q.weight * kernel_sum(maps, sp.map.X0, n_own, q.x);
    });
    // The sum is kept in double and rounded once here, unlike the off-diagonal entries, which
    // round at each addition.
    a[col - 1] = two_pi + G;

    for (int cls = 1; cls <= 4; ++cls) {
      const std::vector<int32_t>& rows = list[static_cast<size_t>(cls)];
      if (rows.empty()) continue;
      // Points are generated once per class and applied to all its rows, rather than once per row.
      // A row sits in one list only, so its entry receives the points of a single rule, in the
      // rule's order.
      for_each_class_point(sp.map, cls, [&](const PanelQuadraturePoint& q) {
        for (const int32_t row : rows)
          a[row] += q.weight * kernel_sum(maps, F[static_cast<size_t>(row)],
                                          nrm[static_cast<size_t>(row)], q.x);
      });
    }
  }
  // The listing is written by one thread after the loop, so the line order does not depend on
  // scheduling.
  report_failures(listing, fails, " basis flow matrix fail");
  // This call adds to rhs, so it has to follow the loop that assigns rhs.
  add_panel_flux_entries(listing, n, nsheet, options, rhs);
}

// ---- the flow at the panels ---------------------------------------------------

namespace {

// The points of the one-cell rule of a source panel, kept for every field
// point beyond two panel sizes (most of them).
struct FarPoint {
  Vec3d x;
  double weight;
};

struct FlowSums {
  float phi = 0, u = 0, v = 0, w = 0;
  // Adds one quadrature point of weight w_sigma (the strength included).
  void add(double w_sigma, const SourceSums& s) {
    // The product is formed in double and the running sum is rounded to float at every point, so
    // the order of the calls affects the last bits.
    phi += w_sigma * s.phi;
    u += w_sigma * s.u;
    v += w_sigma * s.v;
    w += w_sigma * s.w;
  }
};

}  // namespace

void fstgrd1(int32_t listing, int32_t isym, int32_t nunk, const float* sigma, int32_t n, float* phi,
             float* u, float* v, float* w, int32_t N_KERNEL, float SEA_DEPTH) {
  // Zeroing comes before the early return, so a call without sources yields zero flow, and
  // unknowns skipped later keep these zeros.
  for (int32_t p = 0; p < nunk; ++p) phi[p] = u[p] = v[p] = w[p] = 0.0f;
  if (n < 1 || nunk < 1) return;
  const SetupPanelArrays& s = setup_panel_arrays;
  const std::vector<ImageMap> maps = image_maps(isym, N_KERNEL, SEA_DEPTH);
  std::vector<SourcePanel> src;
  std::vector<std::array<FarPoint, 16>> far;
  std::vector<int32_t> far_count, own, fails;
  try {
    src.resize(static_cast<size_t>(n));
    far.resize(static_cast<size_t>(n));
    far_count.assign(static_cast<size_t>(n), 0);
    own.assign(static_cast<size_t>(nunk), 0);
    fails.assign(static_cast<size_t>(nunk), 0);
  } catch (const std::bad_alloc&) {
    memory_stop(listing, "ERROR: Insufficient memory for arrays in fstgrd1.");
  }
  const int32_t threads = available_threads(std::max(n, nunk));
#pragma omp parallel for num_threads(threads) schedule(static)
  for (int32_t i = 1; i <= n; ++i) {
    const size_t si = static_cast<size_t>(i - 1);
    src[si] = source_panel(s, s.body_list(i));
    for_each_class_point(src[si].map, 4, [&](const PanelQuadraturePoint& q) {
      // The 16 slots match the 4 x 4 Gauss rule on a single square; far_count starts at 0 and
      // serves as the write position. Each iteration touches only its own source's slots.
      far[si][static_cast<size_t>(far_count[si]++)] = {q.x, q.weight};
    });
  }
  // Inverts body_list: if body_list(3) is 7, own[6] becomes 3. Zero means that the unknown is not
  // a source, which works because sources count from 1. Entries outside 1 .. nunk are skipped to
  // stay within the array.
  for (int32_t i = 1; i <= n; ++i)
    if (s.body_list(i) >= 1 && s.body_list(i) <= nunk)
      own[static_cast<size_t>(s.body_list(i) - 1)] = i;

#pragma omp parallel for num_threads(threads) schedule(dynamic, 8)
  for (int32_t j = 1; j <= nunk; ++j) {
    const int32_t own_source = own[static_cast<size_t>(j - 1)];
    const bool in_use = s.ipanel(j) != 0;
    // An unknown with neither a panel nor a source keeps its zeros.
    if (!in_use && own_source == 0) continue;
    const Vec3d F = collocation_point(s, j);
    FlowSums out;
    for (int32_t i = 1; i <= n; ++i) {
      const SourcePanel& sp = src[static_cast<size_t>(i - 1)];
      const double sg = sigma[i - 1];
      if (i == own_source) {
        // the panel's own centre by the self rule, then the normal jump
        for_each_self_point(sp.map, [&](const PanelQuadraturePoint& q) {
          out.add(q.weight * sg, source_sums(maps, sp.map.X0, q.x));
        });
        // This is the surface jump 2 pi sigma n, the counterpart of the 2 pi on the matrix
        // diagonal. It acts on the velocity only; the potential has none. Row 3 of paxes for panel
        // j is the unit normal.
        out.u += two_pi * sigma[i - 1] * s.paxes(3, 1, j);
        out.v += two_pi * sigma[i - 1] * s.paxes(3, 2, j);
        out.w += two_pi * sigma[i - 1] * s.paxes(3, 3, j);
        continue;
      }
      // A source whose ipanel entry is zero takes its own self term and nothing from the other
      // sources.
      if (!in_use) continue;
      const int cls = distance_class(sample_distance(sp.samples, F), sp.size);
      if (cls == 0) {
        for (const ImageMap& im : maps) {
          int fail = 0;
          const std::array<double, 4> I = fstgrd1_near(2, image_point(F, im), sp.map, fail);
          // The four integrals share one flag, so an image counts once however many of them
          // failed.
          if (fail != 0) ++fails[static_cast<size_t>(j - 1)];
          // One non-finite integral drops all four for this image, so potential and velocity are
          // summed over the same images.
          if (!(std::isfinite(I[0]) && std::isfinite(I[1]) && std::isfinite(I[2]) &&
                std::isfinite(I[3])))
            continue;
          out.phi += sg * I[0];
          // The gradient of 1/|F - x| is -(F - x)/r^3, hence the minus signs on the velocity and
          // the plus on the potential. sy and sz turn the image's components back to the axes of
          // F.
          out.u -= sg * I[1];
          out.v -= im.sy * sg * I[2];
          out.w -= im.sz * sg * I[3];
        }
      } else if (cls == 4) {
        // Distant pairs reuse the stored points instead of rebuilding the rule for each field
        // point.
        const auto& pts = far[static_cast<size_t>(i - 1)];
        for (int32_t q = 0; q < far_count[static_cast<size_t>(i - 1)]; ++q)
          out.add(pts[static_cast<size_t>(q)].weight * sg,
                  source_sums(maps, F, pts[static_cast<size_t>(q)].x));
      } else {
        // Classes 1 to 3 generate their points for each pair, as only the one-cell rule is stored.
        for_each_class_point(sp.map, cls, [&](const PanelQuadraturePoint& q) {
          out.add(q.weight * sg, source_sums(maps, F, q.x));
        });
      }
    }
    phi[j - 1] = out.phi;
    u[j - 1] = out.u;
    v[j - 1] = out.v;
    w[j - 1] = out.w;
  }
  report_failures(listing, fails, " basis flow integral fail");
}

}  // namespace tavik::setup

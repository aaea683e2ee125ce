#include "solve/free_surface/free_surface_operators.hpp"

#include <lapacke.h>
#include <suitesparse/umfpack.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/connectivity.hpp"
#include "geometry/debug_log.hpp"
#include "platform/threads.hpp"
#include "runtime/list_directed.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

const float edge_value_weights[4][9] = {{0, 4, 4, 0, 24, 24, 0, 4, 4},
                                        {4, 24, 4, 4, 24, 4, 0, 0, 0},
                                        {4, 4, 0, 24, 24, 0, 4, 4, 0},
                                        {0, 0, 0, 4, 24, 4, 4, 24, 4}};
const float edge_du_weights[4][9] = {{0, -8, 8, 0, -48, 48, 0, -8, 8},
                                     {-16, 0, 16, -16, 0, 16, 0, 0, 0},
                                     {-8, 8, 0, -48, 48, 0, -8, 8, 0},
                                     {0, 0, 0, -16, 0, 16, -16, 0, 16}};
const float edge_dv_weights[4][9] = {{0, -16, -16, 0, 0, 0, 0, 16, 16},
                                     {-8, -48, -8, 8, 48, 8, 0, 0, 0},
                                     {-16, -16, 0, 0, 0, 0, 16, 16, 0},
                                     {0, 0, 0, -8, -48, -8, 8, 48, 8}};

namespace {

constexpr int32_t listing_unit = 6;

// Blocks of a solve's sweeps, about as many as this (the two sweeps' tasks
// together at most max_sweep_tasks). Few and large: a block handed from one core to another
// costs about as much as a hundred rows (the Wigley sheet's solve on 4
// threads: 64 blocks no faster than one thread, 16 two thirds of its time).
constexpr int64_t sweep_blocks = 16;
static_assert(8 * sweep_blocks <= max_sweep_tasks);

[[noreturn]] void stop_lines(int32_t unit, std::initializer_list<std::string> lines) {
  for (const std::string& l : lines) (void)rt::write_list(unit, l);
  support::error_stop();
}

// Sheet and position of panel P, for messages.
std::string panel_name(const geometry::PANEL_ARRAYS& pa, int64_t P) {
  int64_t first = 0;
  for (int64_t s = 1; s <= pa.NP.extent(1); ++s) {
    const int64_t n = pa.NP(s);
    if (n > 0 && P <= first + n) {
      const int64_t n1 = pa.NP1(s);
      return "panel " + std::to_string(P) + " (sheet " + std::to_string(s) + ", position (" +
             std::to_string((P - first - 1) % n1 + 1) + "," +
             std::to_string((P - first - 1) / n1 + 1) + "))";
    }
    first += n;
  }
  return "panel " + std::to_string(P);
}

// Whether the run has a wave model (any but calm water).
bool iwave_present(const IWAVE_REC& iwave_rec) {
  return !waves::iwave_calm(iwave_rec);
}

[[noreturn]] void sparse_status_stop(int32_t listing, int status) {
  (void)rt::write_list(listing, "MKL_DSS Solver returned error code ",
                       static_cast<int32_t>(status));
  support::error_stop();
}

// Hull slope -n_c/n_z of hull panel H, refusing a vertical normal.
float hull_slope(const geometry::PANEL_ARRAYS& pa, int64_t P, int64_t H, int c) {
  const float nz = pa.mode_normal(3, H);
  if (nz == 0.0f)
    stop_lines(listing_unit,
               {"ERROR: Error detected in the transom set-up:",
                "The hull " + panel_name(pa, H) + " beside the transom " + panel_name(pa, P) +
                    " has a vertical normal (n_z = 0); the transom slope is undefined."});
  return -pa.mode_normal(c, H) / nz;
}

}  // namespace

float EDGEMEAN(int32_t c, int32_t d, int64_t p, const geometry::PANEL_ARRAYS& pa) {
  const int32_t c2 = c == 4 ? 1 : c + 1;
  return (pa.panel_corners(4 * (d - 1) + c, p) + pa.panel_corners(4 * (d - 1) + c2, p)) / 2.0f;
}

TransomPairing transom_pairing(const geometry::PANEL_ARRAYS& pa, int64_t P) {
  TransomPairing t;
  t.hull1 = pa.kutta_table(3, P);
  t.hull2 = pa.kutta_table(4, P);
  t.edge1 = pa.kutta_table(5, P);
  t.edge2 = pa.kutta_table(6, P);
  const int64_t n = pa.indom.extent(1);
  for (int32_t e : {t.edge1, t.edge2})
    if (e < 1 || e > 4)
      stop_lines(listing_unit,
                 {"ERROR: Error detected in the transom set-up:",
                  "The transom record of " + panel_name(pa, P) + " gives the hull edge " +
                      std::to_string(e) + "; edges are numbered 1 to 4."});
  for (int32_t h : {t.hull1, t.hull2})
    if (h < 1 || h > n)
      stop_lines(listing_unit,
                 {"ERROR: Error detected in the transom set-up:",
                  "The transom record of " + panel_name(pa, P) + " names the hull panel " +
                      std::to_string(h) + ", which is not a panel of the model."});
  return t;
}

int64_t transom_neighbour(const geometry::PANEL_ARRAYS& pa, int64_t P, int32_t n1) {
  switch (pa.kutta_table(2, P)) {
    case 1:
      return P + 1;
    case 2:
      return P - n1;
    case 3:
      return P - 1;
    case 4:
      return P + n1;
    default:
      stop_lines(listing_unit,
                 {"ERROR: Error detected in the transom set-up:",
                  "The transom record of " + panel_name(pa, P) + " gives the edge code " +
                      std::to_string(pa.kutta_table(2, P)) + "; edge codes are 1 to 4."});
  }
}

namespace {

// Zero-filled transom geometry of ntot panels.
void allocate_transom_data(TransomData& td, int64_t ntot) {
  for (auto* a : {&td.transom_t, &td.transom_x, &td.transom_y, &td.transom_z, &td.transom_dzdx,
                  &td.transom_dzdy})
    a->allocate(ntot);
}

}  // namespace

void store_transom_point(const geometry::PANEL_ARRAYS& pa, int64_t P, int64_t N, TransomData& td) {
  const TransomPairing tp = transom_pairing(pa, P);
  const int32_t e = pa.kutta_table(2, P);
  const float yA = EDGEMEAN(e, 2, N, pa);
  float m1[3], m2[3];
  for (int d = 1; d <= 3; ++d) {
    m1[d - 1] = EDGEMEAN(tp.edge1, d, tp.hull1, pa);
    m2[d - 1] = EDGEMEAN(tp.edge2, d, tp.hull2, pa);
  }
  const float dy = m2[1] - m1[1];
  const float t = std::fabs(dy) > 0.001f ? std::fabs((yA - m1[1]) / dy) : 1.0f;
  td.transom_t(P) = t;
  td.transom_x(P) = t * m2[0] + (1 - t) * m1[0];
  td.transom_y(P) = yA;
  td.transom_z(P) = t * m2[2] + (1 - t) * m1[2];
  td.transom_dzdx(P) =
      t * hull_slope(pa, P, tp.hull2, 1) + (1 - t) * hull_slope(pa, P, tp.hull1, 1);
  td.transom_dzdy(P) =
      t * hull_slope(pa, P, tp.hull2, 2) + (1 - t) * hull_slope(pa, P, tp.hull1, 2);
}

bool is_transom_panel(const geometry::PANEL_ARRAYS& pa, int64_t P, float SPEEDX, int32_t ITRANSOM) {
  return pa.kutta_table(1, P) != 0 && SPEEDX > 0.1f && ITRANSOM == 1;
}

bool run_has_incident_wave(const IWAVE_REC& iwave_rec, int32_t NOMEGA) {
  return waves::iwave_calm(iwave_rec) ? NOMEGA > 0 : iwave_present(iwave_rec);
}

void put_row_entry(FscRow& row, int32_t column, double kin, double full, double half) {
  auto it = std::lower_bound(row.begin(), row.end(), column,
                             [](const FscRowEntry& a, int32_t c) { return a.column < c; });
  if (it != row.end() && it->column == column)
    *it = {column, kin, full, half};
  else
    row.insert(it, {column, kin, full, half});
}

void FILL_FSC_CSR(const FreeSurfaceState& bvp_state, const geometry::PANEL_ARRAYS& pa, int32_t e,
                  int64_t P, int32_t n1, const std::array<int32_t, 9>& offsets, int32_t NOMEGA,
                  const IWAVE_REC& iwave_rec, FscRow& row, TransomData& td) {
  const int64_t b = transom_neighbour(pa, P, n1);
  store_transom_point(pa, P, b, td);
  const int ec = pa.kutta_table(2, P) - 1;
  const bool wave = run_has_incident_wave(iwave_rec, NOMEGA);
  // Convective derivative along the frame-relative flow at the edge midpoint,
  // with the velocities and the metric of the neighbour across the edge.
  const float Ux = bvp_state.fs_term_1(b) - bvp_state.baseflow_vel1(b),
              Uy = bvp_state.fs_term_2(b) - bvp_state.baseflow_vel2(b);
  const float cu = Ux * pa.panel_jacobian_inv(1, 1, b) + Uy * pa.panel_jacobian_inv(2, 1, b);
  const float cv = Ux * pa.panel_jacobian_inv(1, 2, b) + Uy * pa.panel_jacobian_inv(2, 2, b);
  for (int m = 0; m < 9; ++m) {
    const float A = edge_value_weights[ec][m];
    if (A <= 1.0f) continue;
    const double pot = wave ? A : cu * edge_du_weights[ec][m] + cv * edge_dv_weights[ec][m];
    put_row_entry(row, e + offsets[static_cast<size_t>(m)], A, pot, pot);
  }
}

bool ring_tie_crosses_symmetry_plane(const geometry::PANEL_ARRAYS& pa, int32_t s, int32_t r,
                                     int32_t c, int64_t P) {
  const int32_t n1 = pa.NP1(s), n2 = pa.NP2(s);
  if (c == 1 || c == n1) {
    // The column edge's record beside the position (itself unless a corner).
    const int32_t rr = std::clamp(r, 2, n2 - 1);
    return geometry::on_symmetry_plane(static_cast<int32_t>(P + static_cast<int64_t>(rr - r) * n1));
  }
  if (r == 1 || r == n2) return geometry::on_symmetry_plane(static_cast<int32_t>(P));
  return false;
}

int32_t assemble_fsc_rows(FreeSurfaceState& bvp_state, const geometry::PANEL_ARRAYS& pa,
                          int32_t nsheet, int32_t nfstot, const std::array<float, 9>& val,
                          const std::array<float, 9>& dxi, const std::array<float, 9>& deta,
                          const FscOptions& opt, const IWAVE_REC& iwave_rec) {
  FreeSurfaceState& m = bvp_state;
  allocate_transom_data(m.transom, pa.indom.extent(1));
  std::vector<int32_t> rowindex(static_cast<size_t>(nfstot) + 1, 1);
  std::vector<int32_t> columns;
  std::vector<double> kin, full, half;
  std::vector<int32_t> odd_ties;
  const float s = opt.ISCHEME == 1 ? opt.TSTEP : opt.TSTEP / 2.0f;
  FscRow row;
  walk_free_surface(pa, nsheet, [&](int32_t k, int32_t r, int32_t c, int64_t P, int32_t e) {
    const int32_t n1 = pa.NP1(k), n2 = pa.NP2(k);
    row.clear();
    std::array<int32_t, 9> o{};
    for (int q = 0; q < 9; ++q)
      o[static_cast<size_t>(q)] = static_cast<int32_t>(pa.neighbour_stencil(q + 1, P) - P);
    int32_t partner = 0;
    const bool tied = geometry::find_pancon_entry(e, partner) == 1 && opt.INFBND == 0;
    int32_t odd_column = 0;
    auto ring = [&](int32_t inward) {
      put_row_entry(row, e, -1, -1, -1);
      put_row_entry(row, tied ? partner : inward, 1, 1, 1);
      if (!tied && opt.INFBND == 0 && ring_tie_crosses_symmetry_plane(pa, k, r, c, P))
        odd_column = inward;
    };
    if (is_transom_panel(pa, P, opt.SPEEDX, opt.ITRANSOM)) {
      FILL_FSC_CSR(bvp_state, pa, e, P, n1, o, opt.NOMEGA, iwave_rec, row, m.transom);
    } else if (c == 1) {
      ring(e + 1);
    } else if (c == n1) {
      ring(e - 1);
    } else if (r == 1) {
      ring(e + n1);
    } else if (r == n2) {
      ring(e - n1);
    } else {
      const float a = s * (opt.steady_vel_x[P - 1] - opt.base_vel_x[P - 1]);
      const float cc = s * (opt.steady_vel_y[P - 1] - opt.base_vel_y[P - 1]);
      const float mu = -(pa.panel_jacobian_inv(1, 1, P) * a + pa.panel_jacobian_inv(2, 1, P) * cc);
      const float nu = -(pa.panel_jacobian_inv(1, 2, P) * a + pa.panel_jacobian_inv(2, 2, P) * cc);
      for (size_t q = 0; q < 9; ++q) {
        const float conv = mu * dxi[q] + nu * deta[q];
        const float f = val[q] + conv;
        const float h = val[q] + conv * 0.5f;
        put_row_entry(row, e + o[q], val[q], f, h);
      }
    }
    for (const FscRowEntry& x : row) {
      if (x.column < 1 || x.column > nfstot)
        stop_lines(listing_unit,
                   {"ERROR: Error detected in setfsc:",
                    "The equation of " + panel_name(pa, P) + " reaches the unknown " +
                        std::to_string(x.column) + ", outside the free surface (1 to " +
                        std::to_string(nfstot) + ")."});
      if (x.column == odd_column) odd_ties.push_back(static_cast<int32_t>(columns.size()));
      columns.push_back(x.column);
      kin.push_back(x.kin);
      full.push_back(x.full);
      half.push_back(x.half);
    }
    rowindex[static_cast<size_t>(e)] = static_cast<int32_t>(columns.size()) + 1;
  });
  // rowindex[e] (0-based) is the 1-based start of row e + 1, rowindex[0] = 1.
  const int32_t nnz = static_cast<int32_t>(columns.size());
  m.fsc_rowindex.allocate(nfstot + 1);
  for (int32_t r = 1; r <= nfstot + 1; ++r)
    m.fsc_rowindex(r) = rowindex[static_cast<size_t>(r - 1)];
  m.fsc_columns.allocate(nnz);
  m.fsc_values_kin.allocate(nnz);
  m.fsc_values_full.allocate(nnz);
  m.fsc_values_half.allocate(nnz);
  for (int32_t q = 1; q <= nnz; ++q) {
    const size_t i = static_cast<size_t>(q - 1);
    m.fsc_columns(q) = columns[i];
    m.fsc_values_kin(q) = kin[i];
    m.fsc_values_full(q) = full[i];
    m.fsc_values_half(q) = half[i];
  }
  m.sparse_handles.odd_ties = std::move(odd_ties);
  return nnz;
}

void factorise_fsc(FreeSurfaceState& bvp_state, int32_t nfstot, int32_t nnz, int32_t listing) {
  FreeSurfaceState& m = bvp_state;
  SparseHandles& h = m.sparse_handles;
  release_sparse_handles(h);
  // The 1-based compressed rows of A are the compressed columns of A^T.
  h.col_start.resize(static_cast<size_t>(nfstot) + 1);
  h.row_index.resize(static_cast<size_t>(nnz));
  for (int32_t r = 1; r <= nfstot + 1; ++r)
    h.col_start[static_cast<size_t>(r - 1)] = m.fsc_rowindex(r) - 1;
  for (int32_t q = 1; q <= nnz; ++q) h.row_index[static_cast<size_t>(q - 1)] = m.fsc_columns(q) - 1;
  // The frontal matrices of a free-surface grid are small: UMFPACK's BLAS
  // calls run on one thread (20000 unknowns: 0.3 s on one thread against
  // 4.8 s of processor time spread over all of them, under load).
  platform::BlasThreads one_thread(1);
  double control[UMFPACK_CONTROL];
  umfpack_di_defaults(control);
  control[UMFPACK_ORDERING] = UMFPACK_ORDERING_AMD;
  control[UMFPACK_IRSTEP] = 0;
  int status = umfpack_di_symbolic(nfstot, nfstot, h.col_start.data(), h.row_index.data(), nullptr,
                                   &h.symbolic, control, nullptr);
  if (status != UMFPACK_OK) sparse_status_stop(listing, status);
  const rt::FArray<double, 1>* values[3] = {&m.fsc_values_full, &m.fsc_values_half,
                                            &m.fsc_values_kin};
  // Under way the two convection operators (the collocation matrix plus a
  // step of the derivative along the relative flow) take strict partial
  // pivoting. At UMFPACK's default thresholds the diagonal pivots it prefers
  // on their nearly symmetric pattern can all but vanish after elimination
  // (on the Wigley's sheet with the waterline extended, at TSTEP 0.025 s, a
  // pivot 1e-18 of the largest), and the solves, which take no refinement
  // step, then err by the size of the solution at single entries: a point
  // disturbance put into the potential every step, which grew into a wave
  // ahead of the bow. At rest the three matrices are the collocation matrix
  // and keep its factors.
  const auto same = [nnz](const rt::FArray<double, 1>& a, const rt::FArray<double, 1>& b) {
    return std::equal(a.data(), a.data() + nnz, b.data());
  };
  const bool under_way =
      !same(m.fsc_values_full, m.fsc_values_kin) || !same(m.fsc_values_half, m.fsc_values_kin);
  double strict[UMFPACK_CONTROL];
  std::copy(control, control + UMFPACK_CONTROL, strict);
  strict[UMFPACK_PIVOT_TOLERANCE] = strict[UMFPACK_SYM_PIVOT_TOLERANCE] = 1.0;
  const auto control_of = [&](int k) { return k < 2 && under_way ? strict : control; };
  for (int k = 0; k < 3; ++k) {
    SparseHandle& x = h.handles[static_cast<size_t>(k)];
    status = umfpack_di_numeric(h.col_start.data(), h.row_index.data(), values[k]->data(),
                                h.symbolic, &x.numeric, control_of(k), nullptr);
    if (status == UMFPACK_OK) status = extract_sparse_factors(x.numeric, x.factors);
    if (status != UMFPACK_OK) sparse_status_stop(listing, status);
  }
  if (h.odd_ties.empty()) return;
  for (size_t k = 0; k < 3; ++k) {
    std::vector<double>& v = h.values_odd[k];
    v.assign(values[k]->data(), values[k]->data() + nnz);
    for (int32_t q : h.odd_ties) v[static_cast<size_t>(q)] = -v[static_cast<size_t>(q)];
    status =
        umfpack_di_numeric(h.col_start.data(), h.row_index.data(), v.data(), h.symbolic,
                           &h.handles_odd[k].numeric, control_of(static_cast<int>(k)), nullptr);
    if (status == UMFPACK_OK)
      status = extract_sparse_factors(h.handles_odd[k].numeric, h.handles_odd[k].factors);
    if (status != UMFPACK_OK) sparse_status_stop(listing, status);
  }
}

namespace {

// The blocks of a solve's sweeps, their dependencies and the order they
// are handed out.
void plan_sweep_tasks(SparseFactors& f) {
  SweepTasks& t = f.tasks;
  t = SweepTasks{};
  const int32_t n = f.n;
  const size_t N = static_cast<size_t>(n);
  // A row's work: its entries and its own value.
  std::vector<int64_t> work_f(N), work_b(N);
  for (size_t k = 0; k < N; ++k) {
    work_f[k] = f.u_start[k + 1] - f.u_start[k] + 1;
    work_b[k] = f.l_start[k + 1] - f.l_start[k] + 1;
    t.work += work_f[k] + work_b[k];
  }
  {  // The rows' own graph, for its figures: each sweep's rows in their
     // order, a row one level and its work beyond the rows it reads.
    std::vector<int32_t> level(N);
    std::vector<int64_t> chain(N);
    const auto walk = [&](int32_t sweep, size_t k, const std::vector<int32_t>& start,
                          const std::vector<int32_t>& index, const std::vector<int64_t>& work) {
      int32_t l = 0;
      int64_t c = 0;
      for (int32_t e = start[k]; e < start[k + 1]; ++e) {
        const size_t j = static_cast<size_t>(index[static_cast<size_t>(e)]);
        l = std::max(l, level[j]);
        c = std::max(c, chain[j]);
      }
      level[k] = l + 1;
      chain[k] = c + work[k];
      t.row_levels[sweep] = std::max(t.row_levels[sweep], level[k]);
      t.row_chain[sweep] = std::max(t.row_chain[sweep], chain[k]);
    };
    for (size_t k = 0; k < N; ++k) walk(0, k, f.u_start, f.u_index, work_f);
    for (size_t k = N; k-- > 0;) walk(1, k, f.l_start, f.l_index, work_b);
  }
  // Blocks of consecutive rows, each at most per_block of work, cut where
  // one small subtree of the elimination tree ends and another (or the
  // rows above them) begins: the subtrees' forward sweeps need nothing of
  // each other, nor their backward sweeps. The tree: a row's parent is the
  // first later row that reads it.
  const int64_t per_block = std::max<int64_t>(1, (t.work + sweep_blocks - 1) / sweep_blocks);
  std::vector<int32_t> parent(N, -1), subtree(N, -1);
  for (size_t k = 0; k < N; ++k)
    for (int32_t e = f.u_start[k]; e < f.u_start[k + 1]; ++e) {
      int32_t& up = parent[static_cast<size_t>(f.u_index[static_cast<size_t>(e)])];
      if (up < 0 || up > static_cast<int32_t>(k)) up = static_cast<int32_t>(k);
    }
  std::vector<int64_t> below(N);
  for (size_t k = 0; k < N; ++k) {
    below[k] += work_f[k] + work_b[k];
    if (parent[k] >= 0) below[static_cast<size_t>(parent[k])] += below[k];
  }
  // subtree[k]: the root of the largest subtree of at most per_block work
  // that holds row k (-1 above them).
  for (size_t k = N; k-- > 0;)
    if (below[k] <= per_block)
      subtree[k] = parent[k] >= 0 && subtree[static_cast<size_t>(parent[k])] >= 0
                       ? subtree[static_cast<size_t>(parent[k])]
                       : static_cast<int32_t>(k);
  std::vector<int32_t> block(N);
  t.row_first.assign(1, 0);
  int64_t acc = 0;
  for (size_t k = 0; k < N; ++k) {
    const int64_t w = work_f[k] + work_b[k];
    if (acc > 0 &&
        (acc + w > per_block || (subtree[k] != subtree[k - 1] && 4 * acc >= per_block))) {
      t.row_first.push_back(static_cast<int32_t>(k));
      acc = 0;
    }
    block[k] = static_cast<int32_t>(t.row_first.size()) - 1;
    acc += w;
  }
  t.row_first.push_back(n);
  // The cuts at subtree ends can make blocks as small as a quarter of
  // per_block: beyond the progress flags' room, the whole solve is one block
  // (its rows in the same order, so the same numbers, on one thread).
  if (2 * (t.row_first.size() - 1) > static_cast<size_t>(max_sweep_tasks)) {
    t.row_first = {0, n};
    block.assign(N, 0);
  }
  const int32_t nb = static_cast<int32_t>(t.row_first.size()) - 1;
  t.blocks = nb;
  // Task dependencies: the blocks whose rows a task reads, and for a
  // backward block the forward blocks that read the right-hand side
  // entries it overwrites.
  std::vector<int32_t> pivot_of_row(N);
  for (size_t k = 0; k < N; ++k)
    pivot_of_row[static_cast<size_t>(f.q[k])] = static_cast<int32_t>(k);
  std::vector<int32_t> seen(static_cast<size_t>(2 * nb), -1);
  t.dep_start.assign(1, 0);
  const auto add = [&](int32_t task, int32_t d) {
    if (d == task || seen[static_cast<size_t>(d)] == task) return;
    seen[static_cast<size_t>(d)] = task;
    t.dep.push_back(d);
  };
  for (int32_t task = 0; task < 2 * nb; ++task) {
    const int32_t b = task < nb ? task : task - nb;
    for (int32_t k = t.row_first[static_cast<size_t>(b)];
         k < t.row_first[static_cast<size_t>(b) + 1]; ++k) {
      const size_t K = static_cast<size_t>(k);
      if (task < nb) {
        for (int32_t e = f.u_start[K]; e < f.u_start[K + 1]; ++e)
          add(task, block[static_cast<size_t>(f.u_index[static_cast<size_t>(e)])]);
      } else {
        add(task, b);
        for (int32_t e = f.l_start[K]; e < f.l_start[K + 1]; ++e)
          add(task, nb + block[static_cast<size_t>(f.l_index[static_cast<size_t>(e)])]);
        add(task, block[static_cast<size_t>(pivot_of_row[static_cast<size_t>(f.p[K])])]);
      }
    }
    t.dep_start.push_back(static_cast<int32_t>(t.dep.size()));
  }
  // Levels and the longest chain of work over the tasks, in the sweeps'
  // own order (forward ascending, backward descending: dependencies first).
  std::vector<int32_t> sequence, level(static_cast<size_t>(2 * nb));
  std::vector<int64_t> chain(static_cast<size_t>(2 * nb)), own(static_cast<size_t>(2 * nb));
  for (int32_t b = 0; b < nb; ++b) sequence.push_back(b);
  for (int32_t b = nb - 1; b >= 0; --b) sequence.push_back(nb + b);
  for (int32_t task : sequence) {
    const size_t T = static_cast<size_t>(task);
    int32_t l = 0;
    int64_t c = 0;
    for (int32_t e = t.dep_start[T]; e < t.dep_start[T + 1]; ++e) {
      l = std::max(l, level[static_cast<size_t>(t.dep[static_cast<size_t>(e)])]);
      c = std::max(c, chain[static_cast<size_t>(t.dep[static_cast<size_t>(e)])]);
    }
    const int32_t b = task < nb ? task : task - nb;
    int64_t w = 0;
    for (int32_t k = t.row_first[static_cast<size_t>(b)];
         k < t.row_first[static_cast<size_t>(b) + 1]; ++k)
      w += (task < nb ? work_f : work_b)[static_cast<size_t>(k)];
    own[T] = w;
    level[T] = l + 1;
    chain[T] = c + w;
    t.task_levels = std::max(t.task_levels, level[T]);
    t.task_chain = std::max(t.task_chain, chain[T]);
  }
  // Handed out longest remaining chain first (the work of a task and of
  // the longest chain after it): the blocks on the critical path start as
  // early as they can and the others fill the waits. A dependency's chain
  // is longer than its dependants', so it is handed out before them.
  std::vector<int64_t> rest(static_cast<size_t>(2 * nb), 0);
  for (auto it = sequence.rbegin(); it != sequence.rend(); ++it) {
    const size_t T = static_cast<size_t>(*it);
    rest[T] += own[T];
    for (int32_t e = t.dep_start[T]; e < t.dep_start[T + 1]; ++e) {
      int64_t& r = rest[static_cast<size_t>(t.dep[static_cast<size_t>(e)])];
      r = std::max(r, rest[T]);
    }
  }
  t.order = sequence;
  std::stable_sort(t.order.begin(), t.order.end(), [&](int32_t a, int32_t b) {
    return rest[static_cast<size_t>(a)] > rest[static_cast<size_t>(b)];
  });
}

}  // namespace

int extract_sparse_factors(void* numeric, SparseFactors& f) {
  f = SparseFactors{};
  int lnz = 0, unz = 0, n_row = 0, n_col = 0, nz_udiag = 0;
  int status = umfpack_di_get_lunz(&lnz, &unz, &n_row, &n_col, &nz_udiag, numeric);
  if (status != UMFPACK_OK) return status;
  if (n_row != n_col || n_row <= 0) return UMFPACK_ERROR_invalid_system;
  const size_t n = static_cast<size_t>(n_row);
  std::vector<int> Lp(n + 1), Lj(static_cast<size_t>(lnz)), Up(n + 1), Ui(static_cast<size_t>(unz)),
      P(n), Q(n);
  std::vector<double> Lx(static_cast<size_t>(lnz)), Ux(static_cast<size_t>(unz)), Dx(n), Rs(n);
  int do_recip = 0;
  status = umfpack_di_get_numeric(Lp.data(), Lj.data(), Lx.data(), Up.data(), Ui.data(), Ux.data(),
                                  P.data(), Q.data(), Dx.data(), &do_recip, Rs.data(), numeric);
  if (status != UMFPACK_OK) return status;
  // A zero pivot: the numeric factorisation reports it as singular already.
  for (double d : Dx)
    if (d == 0.0 || !std::isfinite(d)) return UMFPACK_WARNING_singular_matrix;
  f.p.assign(P.begin(), P.end());
  f.q.assign(Q.begin(), Q.end());
  f.multiply = do_recip != 0;
  f.scale.resize(n);
  for (size_t k = 0; k < n; ++k) f.scale[k] = Rs[static_cast<size_t>(P[k])];
  // U^T row by row: column k of U above its diagonal.
  f.u_start.assign(1, 0);
  for (size_t k = 0; k < n; ++k) {
    for (int e = Up[k]; e < Up[k + 1]; ++e)
      if (static_cast<size_t>(Ui[static_cast<size_t>(e)]) < k) {
        f.u_index.push_back(Ui[static_cast<size_t>(e)]);
        f.u_value.push_back(Ux[static_cast<size_t>(e)]);
      }
    f.u_start.push_back(static_cast<int32_t>(f.u_index.size()));
  }
  f.u_reciprocal.resize(n);
  for (size_t k = 0; k < n; ++k) f.u_reciprocal[k] = 1.0 / Dx[k];
  // L^T row by row: the transpose of L's rows below the unit diagonal.
  f.l_start.assign(n + 1, 0);
  for (size_t i = 0; i < n; ++i)
    for (int e = Lp[i]; e < Lp[i + 1]; ++e)
      if (static_cast<size_t>(Lj[static_cast<size_t>(e)]) < i)
        ++f.l_start[static_cast<size_t>(Lj[static_cast<size_t>(e)]) + 1];
  for (size_t k = 0; k < n; ++k) f.l_start[k + 1] += f.l_start[k];
  f.l_index.resize(static_cast<size_t>(f.l_start[n]));
  f.l_value.resize(f.l_index.size());
  std::vector<int32_t> next(f.l_start.begin(), f.l_start.end() - 1);
  for (size_t i = 0; i < n; ++i)
    for (int e = Lp[i]; e < Lp[i + 1]; ++e) {
      const size_t j = static_cast<size_t>(Lj[static_cast<size_t>(e)]);
      if (j >= i) continue;
      const size_t at = static_cast<size_t>(next[j]++);
      f.l_index[at] = static_cast<int32_t>(i);
      f.l_value[at] = Lx[static_cast<size_t>(e)];
    }
  f.n = n_row;
  plan_sweep_tasks(f);
  return UMFPACK_OK;
}

namespace {

// Sum of v[e] y[index[e]] over [begin, end): four partial sums, so that the
// additions of a long row do not wait on each other.
inline double row_dot(const double* v, const int32_t* index, const double* y, int32_t begin,
                      int32_t end) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  int32_t e = begin;
  for (; e + 4 <= end; e += 4) {
    s0 += v[e] * y[index[e]];
    s1 += v[e + 1] * y[index[e + 1]];
    s2 += v[e + 2] * y[index[e + 2]];
    s3 += v[e + 3] * y[index[e + 3]];
  }
  for (; e < end; ++e) s0 += v[e] * y[index[e]];
  return (s0 + s1) + (s2 + s3);
}

// Entries of a row taken one by one at its end nearest the diagonal: they
// read the unknowns found just before, the rest of the row is summed while
// those are still being found.
constexpr int32_t recent_entries = 4;

// Row k of U^T z = y: z[k] from y_k and the earlier rows' z.
inline double forward_row(const SparseFactors& f, int32_t k, double y_k, const double* z) {
  const int32_t* us = f.u_start.data();
  const int32_t* ui = f.u_index.data();
  const double* uv = f.u_value.data();
  // Columns ascending: the last entries are the nearest the diagonal.
  const int32_t b = us[k], e = us[k + 1], m = std::max(b, e - recent_entries);
  double t = y_k - row_dot(uv, ui, z, b, m);
  for (int32_t q = m; q < e; ++q) t -= uv[q] * z[ui[q]];
  return t * f.u_reciprocal[static_cast<size_t>(k)];
}

// Row k of L^T w = z: w[k] from z_k and the later rows' w.
inline double backward_row(const SparseFactors& f, int32_t k, double z_k, const double* w) {
  const int32_t* ls = f.l_start.data();
  const int32_t* li = f.l_index.data();
  const double* lv = f.l_value.data();
  // Rows ascending: the first entries are the nearest the diagonal.
  const int32_t b = ls[k], e = ls[k + 1], m = std::min(e, b + recent_entries);
  double t = z_k - row_dot(lv, li, w, m, e);
  for (int32_t q = m - 1; q >= b; --q) t -= lv[q] * w[li[q]];
  return t;
}

// The two sweeps on y = Q^T b in place: U^T z = y, then L^T w = z.
void triangular_sweeps(const SparseFactors& f, double* y) {
  for (int32_t k = 0; k < f.n; ++k) y[k] = forward_row(f, k, y[k], y);
  for (int32_t k = f.n - 1; k >= 0; --k) y[k] = backward_row(f, k, y[k], y);
}

// Pivot k's solution value in its original row's units.
inline double unscaled(const SparseFactors& f, size_t k, double v) {
  return f.multiply ? v * f.scale[k] : v / f.scale[k];
}

// x = R P^T w: pivot k's value to its original row, scaled back.
template <class Out>
void unpermute(const SparseFactors& f, const double* y, Out&& out) {
  for (size_t k = 0; k < static_cast<size_t>(f.n); ++k)
    out(static_cast<size_t>(f.p[k]), unscaled(f, k, y[k]));
}

// The factors of a handle's matrix (the symmetric part's when the
// antisymmetric part has none of its own); null when not factorised.
const SparseFactors* factors_of(const SparseHandles& h, FscHandle which, bool odd) {
  const size_t k = static_cast<size_t>(which);
  const SparseHandle& x = odd && h.handles_odd[k].created() ? h.handles_odd[k] : h.handles[k];
  return x.factors.ready() ? &x.factors : nullptr;
}

}  // namespace

void solve_with_factors(const SparseFactors& f, const double* b, double* x, double* y) {
  for (size_t k = 0; k < static_cast<size_t>(f.n); ++k) y[k] = b[static_cast<size_t>(f.q[k])];
  triangular_sweeps(f, y);
  unpermute(f, y, [x](size_t i, double v) { x[i] = v; });
}

int fsc_solve_status(SparseHandles& sh, FscHandle which, std::vector<double>& rhs,
                     std::vector<double>& work, bool odd) {
  const SparseFactors* f = factors_of(sh, which, odd);
  if (!f) return UMFPACK_ERROR_invalid_Numeric_object;
  if (rhs.size() != static_cast<size_t>(f->n)) return UMFPACK_ERROR_argument_missing;
  std::vector<double>& y = sh.solve_w[odd ? 1 : 0];
  y.resize(rhs.size());
  work.resize(rhs.size());
  solve_with_factors(*f, rhs.data(), work.data(), y.data());
  rhs.swap(work);
  return UMFPACK_OK;
}

namespace {

// Whether every block a task reads is done.
bool sweep_task_ready(const SolveProgress& p, const SweepTasks& t, int32_t task) {
  for (int32_t e = t.dep_start[static_cast<size_t>(task)];
       e < t.dep_start[static_cast<size_t>(task) + 1]; ++e)
    if (p.done[t.dep[static_cast<size_t>(e)]].load(std::memory_order_acquire) == 0) return false;
  return true;
}

// The first task in the hand-out order, from position `from`, that nobody has
// claimed and whose blocks are done (-1: none); unclaimed tells whether any
// task at all is left to claim.
int32_t ready_sweep_task(const SolveProgress& p, const SweepTasks& t, int32_t from,
                         bool& unclaimed) {
  unclaimed = false;
  const int32_t tasks = 2 * t.blocks;
  for (int32_t i = from; i < tasks; ++i) {
    const int32_t task = t.order[static_cast<size_t>(i)];
    if (p.claimed[task].load(std::memory_order_relaxed) != 0) continue;
    unclaimed = true;
    if (sweep_task_ready(p, t, task)) return task;
  }
  return -1;
}

// Takes p's tasks until every one is claimed: a forward block reads its
// rows' right-hand side entries (y = Q^T b on the fly), a backward block
// writes its rows' solution x = R P^T w into rhs. A thread claims only a
// task whose blocks are done, the first such in the hand-out order (longest
// remaining chain first), so that no thread holds a task while it waits:
// the thread that finishes a block, on its core, goes on with the tasks it
// freed, instead of waking a sleeping claimant that on a loaded machine
// waits for a core. A thread that finds none ready while some are left
// waits for the next finished block. The blocks' progress flags are read
// only by the solve's own threads: their waits and notifies take the
// sweeps' board. A task's rows are summed the same way whoever claims it.
void take_sweep_tasks(SolveProgress& p, std::span<float> rhs) {
  const SparseFactors& f = *p.factors;
  const SweepTasks& t = f.tasks;
  const int32_t nb = t.blocks, tasks = 2 * nb;
  double* z = p.z;
  double* w = p.w;
  for (;;) {
    // Every task before position `next` of the order is claimed.
    int32_t from = p.next.load(std::memory_order_relaxed);
    while (from < tasks &&
           p.claimed[t.order[static_cast<size_t>(from)]].load(std::memory_order_relaxed) != 0)
      ++from;
    for (int32_t seen = p.next.load(std::memory_order_relaxed);
         seen < from && !p.next.compare_exchange_weak(seen, from, std::memory_order_relaxed);) {
    }
    if (from >= tasks) return;
    bool unclaimed = false;
    int32_t task = ready_sweep_task(p, t, from, unclaimed);
    if (task >= 0) {
      uint8_t free = 0;
      if (!p.claimed[task].compare_exchange_strong(free, 1, std::memory_order_acq_rel)) continue;
    } else {
      if (!unclaimed) return;
      platform::wait_until(
          [&] {
            bool left = false;
            return ready_sweep_task(p, t, from, left) >= 0 || !left;
          },
          platform::WaitChannel::sparse_sweeps);
      continue;
    }
    const int32_t b = task < nb ? task : task - nb;
    const int32_t first = t.row_first[static_cast<size_t>(b)],
                  last = t.row_first[static_cast<size_t>(b) + 1];
    if (task < nb) {
      for (int32_t k = first; k < last; ++k)
        z[k] = forward_row(
            f, k, static_cast<double>(rhs[static_cast<size_t>(f.q[static_cast<size_t>(k)])]), z);
    } else {
      for (int32_t k = last - 1; k >= first; --k) {
        w[k] = backward_row(f, k, z[k], w);
        // Adding +0 turns a negative zero into +0: a field at rest is plain zeros.
        rhs[static_cast<size_t>(f.p[static_cast<size_t>(k)])] =
            static_cast<float>(unscaled(f, static_cast<size_t>(k), w[k])) + 0.0f;
      }
    }
    p.done[task].store(1, std::memory_order_release);
    platform::notify_waiters(platform::WaitChannel::sparse_sweeps);
  }
}

}  // namespace

int fsc_solve_join(SparseHandles& sh, FscHandle which, std::span<float> rhs, bool odd,
                   SolveProgress& p, bool starter) {
  if (!starter) {
    // The starter's check of the factors is short.
    platform::wait_until([&p] { return p.state.load(std::memory_order_acquire) != 0; });
    if (p.state.load(std::memory_order_acquire) != 1) return p.status;
    take_sweep_tasks(p, rhs);
    return UMFPACK_OK;
  }
  const SparseFactors* f = factors_of(sh, which, odd);
  p.status = !f                                        ? UMFPACK_ERROR_invalid_Numeric_object
             : rhs.size() != static_cast<size_t>(f->n) ? UMFPACK_ERROR_argument_missing
                                                       : UMFPACK_OK;
  if (p.status != UMFPACK_OK) {
    p.state.store(2, std::memory_order_release);
    platform::notify_waiters();
    return p.status;
  }
  std::vector<double>& z = sh.solve_w[odd ? 1 : 0];
  std::vector<double>& w = sh.solve_w_back[odd ? 1 : 0];
  z.resize(rhs.size());
  w.resize(rhs.size());
  p.factors = f;
  p.z = z.data();
  p.w = w.data();
  p.state.store(1, std::memory_order_release);
  platform::notify_waiters();
  take_sweep_tasks(p, rhs);
  // The blocks other threads took.
  for (int32_t task = 0; task < 2 * f->tasks.blocks; ++task) {
    const std::atomic<uint8_t>& d = p.done[task];
    if (d.load(std::memory_order_acquire) == 0)
      platform::wait_until([&d] { return d.load(std::memory_order_acquire) != 0; },
                           platform::WaitChannel::sparse_sweeps);
  }
  return UMFPACK_OK;
}

int fsc_solve_status(SparseHandles& sh, FscHandle which, std::span<float> rhs, bool odd) {
  SolveProgress p;
  return fsc_solve_join(sh, which, rhs, odd, p, true);
}

void fsc_solve_stop(int32_t listing, int status) {
  sparse_status_stop(listing, status);
}

void fsc_solve(SparseHandles& sh, FscHandle which, std::vector<double>& rhs,
               std::vector<double>& work, int32_t listing, bool odd) {
  const int status = fsc_solve_status(sh, which, rhs, work, odd);
  if (status != UMFPACK_OK) sparse_status_stop(listing, status);
}

void release_sparse_handles(SparseHandles& h) {
  for (SparseHandle& x : h.handles)
    if (x.numeric) umfpack_di_free_numeric(&x.numeric);
  for (SparseHandle& x : h.handles_odd)
    if (x.numeric) umfpack_di_free_numeric(&x.numeric);
  if (h.symbolic) umfpack_di_free_symbolic(&h.symbolic);
  h.handles = {};
  h.handles_odd = {};
  h.values_odd = {};
  h.symbolic = nullptr;
  for (auto& w : h.solve_w) w = {};
}

SparseHandles::~SparseHandles() {
  release_sparse_handles(*this);
}

void SparseHandles::swap(SparseHandles& other) noexcept {
  using std::swap;
  swap(symbolic, other.symbolic);
  swap(handles, other.handles);
  swap(odd_ties, other.odd_ties);
  swap(values_odd, other.values_odd);
  swap(handles_odd, other.handles_odd);
  swap(col_start, other.col_start);
  swap(row_index, other.row_index);
  swap(solve_w, other.solve_w);
  swap(solve_w_back, other.solve_w_back);
}

namespace {

FscOptions fsc_options(const input::TavikInp& inp, const FreeSurfaceState& bvp_state) {
  FscOptions o;
  o.TSTEP = inp.TSTEP;
  o.ISCHEME = inp.ISCHEME;
  o.ITRANSOM = inp.ITRANSOM;
  o.INFBND = inp.INFBND;
  o.NOMEGA = inp.NOMEGA;
  o.SPEEDX = inp.SPEEDX;
  o.steady_vel_x = bvp_state.fs_term_1.data();
  o.steady_vel_y = bvp_state.fs_term_2.data();
  o.base_vel_x = bvp_state.baseflow_vel1.data();
  o.base_vel_y = bvp_state.baseflow_vel2.data();
  return o;
}

}  // namespace

void SETFSC(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
            FreeSurfaceState& bvp_state) {
  geometry::write_debug_log("Setting up free surface equations ...");
  run.dims.nnz_fs = assemble_fsc_rows(
      bvp_state, pa, run.nsheet, run.dims.nfstot, run.spline_weights, run.spline_weights_di,
      run.spline_weights_dj, fsc_options(inp, bvp_state), run.iwave_rec);
  factorise_fsc(bvp_state, run.dims.nfstot, run.dims.nnz_fs, run.units.listing);
}

// ---- banded operators --------------------------------------------------------

void cmat_splines(int32_t ldab, int32_t kl, int32_t nfstot, int32_t nsheet,
                  const geometry::PANEL_ARRAYS& pa, rt::FArray<float, 2>& CMAT,
                  const std::array<float, 9>& val, float SPEEDX, int32_t ITRANSOM, bool odd) {
  CMAT.fill(0.0f);
  geometry::write_debug_log("CMAT dimensions: ", ldab, nfstot);
  auto A = [&](int32_t i, int32_t j) -> float& {
    if (j < 1 || j > nfstot || std::abs(i - j) > kl)
      stop_lines(listing_unit,
                 {"ERROR: Error detected in cmat_splines:",
                  "The equation " + std::to_string(i) + " reaches the unknown " +
                      std::to_string(j) + ", outside the band of the free-surface system."});
    return band(CMAT, kl, i, j);
  };
  walk_free_surface(pa, nsheet, [&](int32_t k, int32_t r, int32_t c, int64_t P, int32_t e) {
    const int32_t n1 = pa.NP1(k), n2 = pa.NP2(k);
    auto off = [&](int q) { return static_cast<int32_t>(pa.neighbour_stencil(q + 1, P) - P); };
    const bool transom =
        pa.kutta_table(1, P) != 0 && static_cast<double>(SPEEDX) > 0.1 && ITRANSOM == 1;
    if (transom) {
      const int32_t code = pa.kutta_table(2, P);
      (void)transom_neighbour(pa, P, n1);  // refuses a code outside 1..4
      for (int q = 0; q < 9; ++q)
        if (edge_value_weights[code - 1][q] > 1.0f)
          A(e, e + off(q)) = edge_value_weights[code - 1][q];
    } else if (c == 1 || c == n1 || r == 1 || r == n2) {
      const int32_t inward = c == 1 ? e + 1 : c == n1 ? e - 1 : r == 1 ? e + n1 : e - n1;
      A(e, e) = -1;
      A(e, inward) = odd && ring_tie_crosses_symmetry_plane(pa, k, r, c, P) ? -1 : 1;
    } else {
      for (int q = 0; q < 9; ++q) A(e, e + off(q)) = val[static_cast<size_t>(q)];
    }
  });
}

void setup_finite_difference(int32_t nsheet, const geometry::PANEL_ARRAYS& pa,
                             rt::FArray<int32_t, 2>& xi_idx, rt::FArray<int32_t, 2>& eta_idx,
                             rt::FArray<float, 2>& xi_w, rt::FArray<float, 2>& eta_w,
                             rt::FArray<float, 2>& fs_jac) {
  const bool trace = input::solver_input_scalars.DEBUGLOG;
  int64_t P = 0;
  int32_t e = 0;
  for (int32_t k = 1; k <= nsheet; ++k) {
    const int32_t n1 = pa.NP1(k), n2 = pa.NP2(k);
    const bool fs = pa.KP(k) == 3;
    for (int32_t r = 1; r <= n2; ++r)
      for (int32_t c = 1; c <= n1; ++c) {
        ++P;
        if (fs) ++e;
        if (c == 1 || c == n1 || r == 1 || r == n2) continue;
        auto set = [&](rt::FArray<int32_t, 2>& idx, rt::FArray<float, 2>& w, int32_t pos,
                       int32_t last, int64_t step) {
          const int64_t p[3] = {pos == 2      ? P
                                : pos == last ? P - 2 * step
                                              : P - step,
                                pos == 2      ? P + step
                                : pos == last ? P - step
                                              : P,
                                pos == 2      ? P + 2 * step
                                : pos == last ? P
                                              : P + step};
          const float wt[3][3] = {{-1.5f, 2.0f, -0.5f}, {0.5f, -2.0f, 1.5f}, {-0.5f, 0.0f, 0.5f}};
          const int row = pos == 2 ? 0 : pos == last ? 1 : 2;
          for (int q = 1; q <= 3; ++q) {
            idx(q, P) = static_cast<int32_t>(p[q - 1]);
            w(q, P) = wt[row][q - 1];
          }
        };
        set(xi_idx, xi_w, c, n1 - 1, 1);
        set(eta_idx, eta_w, r, n2 - 1, n1);
        if (!fs) continue;
        for (int q = 1; q <= 4; ++q) fs_jac(q, e) = 0.0f;
        for (int q = 1; q <= 3; ++q) {
          fs_jac(1, e) += xi_w(q, P) * pa.xct(1, xi_idx(q, P));
          fs_jac(3, e) += xi_w(q, P) * pa.xct(2, xi_idx(q, P));
          fs_jac(2, e) += eta_w(q, P) * pa.xct(1, eta_idx(q, P));
          fs_jac(4, e) += eta_w(q, P) * pa.xct(2, eta_idx(q, P));
          if (trace)
            geometry::write_debug_log("setup", static_cast<int32_t>(P), e, q, xi_idx(q, P),
                                      eta_idx(q, P));
        }
      }
  }
}

void bmat_finite_difference(const FscOptions& opt, int32_t ldab, int32_t kl, int32_t nfstot,
                            int32_t nsheet, const geometry::PANEL_ARRAYS& pa,
                            rt::FArray<float, 2>& BMAT, rt::FArray<float, 2>& BMAT2,
                            const rt::FArray<int32_t, 2>& xi_idx,
                            const rt::FArray<int32_t, 2>& eta_idx, const rt::FArray<float, 2>& xi_w,
                            const rt::FArray<float, 2>& eta_w, const rt::FArray<float, 2>& fs_jac,
                            const IWAVE_REC& iwave_rec, TransomData& td) {
  BMAT.fill(0.0f);
  BMAT2.fill(0.0f);
  geometry::write_debug_log("BMAT dimensions: ", ldab, nfstot);
  const float s = opt.ISCHEME == 1 ? opt.TSTEP : opt.TSTEP / 2.0f;
  auto a_of = [&](int64_t Q) { return opt.steady_vel_x[Q - 1] - opt.base_vel_x[Q - 1]; };
  auto c_of = [&](int64_t Q) { return opt.steady_vel_y[Q - 1] - opt.base_vel_y[Q - 1]; };
  auto entry = [&](rt::FArray<float, 2>& M, int32_t i, int32_t j) -> float& {
    if (j < 1 || j > nfstot || std::abs(i - j) > kl)
      stop_lines(listing_unit,
                 {"ERROR: Error detected in bmat_finite_difference:",
                  "The equation " + std::to_string(i) + " reaches the unknown " +
                      std::to_string(j) + ", outside the band of the free-surface system."});
    return band(M, kl, i, j);
  };
  auto identity_row = [&](int32_t e, bool trace) {
    entry(BMAT, e, e) = 1.0f;
    entry(BMAT2, e, e) = 1.0f;
    if (trace) geometry::write_debug_log("b-element:", 2 * kl + 1, e, 1.0f);
  };
  // Convection entries of row e_row at panel Pp with the velocities of panel
  // V; a stencil panel Q of the same sheet has the equation e_row + Q - Pp.
  auto convection = [&](int32_t e_row, int64_t Pp, int64_t V, bool trace) {
    const float det = fs_jac(1, e_row) * fs_jac(4, e_row) - fs_jac(2, e_row) * fs_jac(3, e_row);
    if (det == 0.0f)
      stop_lines(listing_unit,
                 {"ERROR: Error detected in bmat_finite_difference:",
                  "The free-surface grid at " + panel_name(pa, Pp) +
                      " has a zero Jacobian; its panel centres do not span the plane."});
    const float Vf = s / det;
    const float p = a_of(V) * fs_jac(4, e_row) - c_of(V) * fs_jac(2, e_row);
    const float q = a_of(V) * fs_jac(3, e_row) - c_of(V) * fs_jac(1, e_row);
    for (int m = 1; m <= 3; ++m) {
      const int32_t i = static_cast<int32_t>(e_row + xi_idx(m, Pp) - Pp);
      const int32_t j = static_cast<int32_t>(e_row + eta_idx(m, Pp) - Pp);
      float& bi = entry(BMAT, e_row, i);
      bi -= Vf * p * xi_w(m, Pp);
      entry(BMAT2, e_row, i) -= 0.5f * Vf * p * xi_w(m, Pp);
      if (trace && std::fabs(bi) > 1e-8f)
        geometry::write_debug_log("b-element:", 2 * kl + 1 + e_row - i, i, bi);
      float& bj = entry(BMAT, e_row, j);
      bj += Vf * q * eta_w(m, Pp);
      entry(BMAT2, e_row, j) += 0.5f * Vf * q * eta_w(m, Pp);
      if (trace && std::fabs(bj) > 1e-8f)
        geometry::write_debug_log("b-element:", 2 * kl + 1 + e_row - j, j, bj);
    }
  };
  walk_free_surface(pa, nsheet, [&](int32_t k, int32_t r, int32_t c, int64_t P, int32_t e) {
    const int32_t n1 = pa.NP1(k), n2 = pa.NP2(k);
    if (pa.kutta_table(1, P) != 0 && opt.SPEEDX > 0.1f && opt.ITRANSOM == 1) {
      const int64_t N = transom_neighbour(pa, P, n1);
      store_transom_point(pa, P, N, td);
      if (iwave_present(iwave_rec)) {
        identity_row(e, false);
      } else {
        entry(BMAT, e, e) = 0.0f;
        entry(BMAT2, e, e) = 0.0f;
        convection(e, P, N, false);
      }
    } else if (c == 1 || c == n1 || r == 1 || r == n2) {
      identity_row(e, true);
    } else {
      identity_row(e, true);
      convection(e, P, P, true);
    }
  });
}

void close_downwind_differences(const FscOptions& opt, int32_t nsheet,
                                const geometry::PANEL_ARRAYS& pa, rt::FArray<float, 2>& xi_w,
                                rt::FArray<float, 2>& eta_w, const rt::FArray<float, 2>& fs_jac) {
  walk_free_surface(pa, nsheet, [&](int32_t k, int32_t r, int32_t c, int64_t P, int32_t e) {
    const int32_t n1 = pa.NP1(k), n2 = pa.NP2(k);
    if (c == 1 || c == n1 || r == 1 || r == n2) return;
    const float a = opt.steady_vel_x[P - 1] - opt.base_vel_x[P - 1];
    const float cc = opt.steady_vel_y[P - 1] - opt.base_vel_y[P - 1];
    const float det = fs_jac(1, e) * fs_jac(4, e) - fs_jac(2, e) * fs_jac(3, e);
    if (det == 0.0f) return;
    // (U - grad Phi) . grad xi and . grad eta: the potential is carried
    // towards decreasing xi where the first is positive.
    const float along_xi = (a * fs_jac(4, e) - cc * fs_jac(2, e)) / det;
    const float along_eta = (cc * fs_jac(1, e) - a * fs_jac(3, e)) / det;
    // A flow along the edge, within the rounding of the Jacobian, does not
    // cross it.
    const float rounding = 1e-4f * (std::fabs(a) + std::fabs(cc)) *
                           (std::fabs(fs_jac(1, e)) + std::fabs(fs_jac(2, e)) +
                            std::fabs(fs_jac(3, e)) + std::fabs(fs_jac(4, e))) /
                           std::fabs(det);
    auto close = [&](rt::FArray<float, 2>& w, int32_t pos, int32_t last, float along) {
      const bool forward = pos == 2, backward = !forward && pos == last;
      if ((forward && along < -rounding) || (backward && along > rounding))
        for (int q = 1; q <= 3; ++q) w(q, P) = 0.0f;
    };
    close(xi_w, c, n1 - 1, along_xi);
    close(eta_w, r, n2 - 1, along_eta);
  });
}

void fd_horizontal_gradient(const FreeSurfaceState& bvp_state, const rt::FArray<float, 2>& f,
                            int64_t l, int64_t P, int32_t e, float& gx, float& gy) {
  const FreeSurfaceState& m = bvp_state;
  float fxi = 0, feta = 0;
  for (int q = 1; q <= 3; ++q) {
    fxi += m.fd_weight_i(q, P) * f(l, m.fd_index_i(q, P));
    feta += m.fd_weight_j(q, P) * f(l, m.fd_index_j(q, P));
  }
  const float xxi = m.fs_jacobian(1, e), xeta = m.fs_jacobian(2, e), yxi = m.fs_jacobian(3, e),
              yeta = m.fs_jacobian(4, e);
  const float det = xxi * yeta - xeta * yxi;  // non-zero: the set-up refuses a degenerate grid
  gx = (yeta * fxi - yxi * feta) / det;
  gy = (xxi * feta - xeta * fxi) / det;
}

namespace {

void factorise_band(rt::FArray<float, 2>& ab, int32_t kl, int32_t n, rt::FArray<int32_t, 1>& ipiv,
                    const char* message) {
  const lapack_int info = LAPACKE_sgbtrf(LAPACK_COL_MAJOR, n, n, kl, kl, ab.data(),
                                         static_cast<lapack_int>(ab.extent(1)), ipiv.data());
  if (info != 0) {
    (void)rt::write_list(listing_unit, message, static_cast<int32_t>(info));
    support::error_stop();
  }
}

}  // namespace

void SETFSC_BAND(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
                 FreeSurfaceState& bvp_state) {
  FreeSurfaceState& m = bvp_state;
  const SOLVER_DIMS& d = run.dims;
  geometry::write_debug_log("Setting up free surface equations ...");
  allocate_transom_data(m.transom, pa.indom.extent(1));
  platform::BlasThreads threads(run.blas_threads);
  // The convection operators are formed for a forward speed only; a drift
  // or a turn without one would leave the free surface unconvected.
  if (!(std::fabs(inp.SPEEDX) > 0.01f) && (inp.SPEEDY != 0.0f || inp.SPEEDR != 0.0f))
    support::stop_not_provided(run.units.listing,
                               "SETFSC_BAND: the banded free-surface operators (SPLINES = F) "
                               "with a drift or turn (SPEEDY, SPEEDR) and no forward speed");
  if (std::fabs(inp.SPEEDX) > 0.01f) {
    geometry::write_debug_log("Enter setup_finite_difference...");
    m.fs_jacobian.allocate(4, d.nfstot);
    setup_finite_difference(run.nsheet, pa, m.fd_index_i, m.fd_index_j, m.fd_weight_i,
                            m.fd_weight_j, m.fs_jacobian);
    close_downwind_differences(fsc_options(inp, bvp_state), run.nsheet, pa, m.fd_weight_i,
                               m.fd_weight_j, m.fs_jacobian);
    geometry::write_debug_log("Enter bmat_finite_difference...");
    bmat_finite_difference(fsc_options(inp, bvp_state), d.ldbmat, d.nband, d.nfstot, run.nsheet, pa,
                           m.BMAT, m.BMAT2, m.fd_index_i, m.fd_index_j, m.fd_weight_i,
                           m.fd_weight_j, m.fs_jacobian, run.iwave_rec, m.transom);
    geometry::write_debug_log("LU-decomposition...");
    factorise_band(m.BMAT, d.nband, d.nfstot, m.ipiv_bmat,
                   "ERROR: Error decomposing matrix BMAT in SETFSC: ERR = ");
    factorise_band(m.BMAT2, d.nband, d.nfstot, m.ipiv_bmat2,
                   "ERROR: Error decomposing matrix BMAT2 in SETFSC: ERR = ");
  }
  geometry::write_debug_log("Enter cmat_splines...");
  cmat_splines(d.ldcmat, d.nbandc, d.nfstot, run.nsheet, pa, m.CMAT, run.spline_weights, inp.SPEEDX,
               inp.ITRANSOM);
  factorise_band(m.CMAT, d.nbandc, d.nfstot, m.ipiv_cmat,
                 "ERROR: Error decomposing matrix CMAT in SETFSC: ERR = ");
  m.CMAT_A.deallocate();
  if (d.isym == 1 && inp.INFBND == 0) {
    m.CMAT_A.allocate(d.ldcmat, d.nfstot);
    m.ipiv_cmat_a.allocate(d.nfstot);
    cmat_splines(d.ldcmat, d.nbandc, d.nfstot, run.nsheet, pa, m.CMAT_A, run.spline_weights,
                 inp.SPEEDX, inp.ITRANSOM, true);
    factorise_band(m.CMAT_A, d.nbandc, d.nfstot, m.ipiv_cmat_a,
                   "ERROR: Error decomposing matrix CMAT in SETFSC: ERR = ");
  }
}

}  // namespace tavik::solve

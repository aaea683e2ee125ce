#include "solve/bvp/matrix_preparation.hpp"

#include <suitesparse/umfpack.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "geometry/debug_log.hpp"
#include "geometry/node_neighbours.hpp"
#include "geometry/panel_arrays.hpp"
#include "input/input_files.hpp"
#include "input/journal_records.hpp"
#include "platform/threads.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/body/panel_motion.hpp"
#include "solve/body/wetted_dry_panels.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/constant_memory_flow.hpp"
#include "solve/bvp/fd_weights_by_neighbour.hpp"
#include "solve/bvp/forward_speed.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "solve/bvp/mterms.hpp"
#include "solve/bvp/output_point_fields.hpp"
#include "solve/free_surface/free_surface_damping.hpp"
#include "solve/greenwater/greenwater_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

namespace {

using geometry::write_debug_log;

bool given(const std::string& name) {
  return !rt::equal_padded(name, "0");
}

[[noreturn]] void stop_lines(int32_t unit, std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) (void)rt::write_list(unit, l);
  support::error_stop();
}

std::string read_failure(const rt::IoStatus& st) {
  return st.end_of_file() ? std::string("the file ends before it") : st.message;
}

// The journal files of the run, by unit.
struct Journals {
  std::string prefix;
  std::string name(const char* suffix) const { return prefix + suffix; }
};

// A journal record that could not be read: the run stops naming file and record.
[[noreturn]] void journal_record_failed(int32_t out, const std::string& file,
                                        const std::string& record, const rt::IoStatus& st) {
  stop_lines(out, {"ERROR: Error detected in PRELIM",
                   "Journal file " + file + ", " + record + ": " + read_failure(st),
                   "Probably mismatch between geometry in", "setup and solve...."});
}

// Rows of column-major matrices from row files read together.
void read_rows(int32_t out, std::span<const input::RowFile> files,
               std::span<const std::string> names, int64_t rows, int64_t N) {
  input::RowReadFailure failure;
  const rt::IoStatus st = input::read_row_records(files, rows, N, failure);
  if (!st.ok())
    journal_record_failed(out, names[failure.file], "record of row " + std::to_string(failure.row),
                          st);
}

// The square n x n matrix a (column-major) replaced by its transpose, a
// block pair at a time so that both blocks stay in the cache; each pair is
// one thread's.
void transpose_in_place(float* a, size_t n) {
  constexpr size_t block = 32;
  const int64_t blocks = static_cast<int64_t>((n + block - 1) / block);
#pragma omp parallel for schedule(dynamic) \
    num_threads(platform::loop_team(static_cast <int64_t>(n)))
  for (int64_t b = 0; b < blocks; ++b) {
    const size_t ib = static_cast<size_t>(b) * block;
    for (size_t jb = ib; jb < n; jb += block) {
      const size_t ie = std::min(ib + block, n), je = std::min(jb + block, n);
      for (size_t j = jb; j < je; ++j)
        for (size_t i = ib; i < std::min(ie, ib == jb ? j : ie); ++i)
          std::swap(a[i + n * j], a[j + n * i]);
    }
  }
}

// A system matrix and, for LU factors, its pivot vector with every pivot in
// 1 .. N. An inverse or a complete solution operator (INFINVS <= 0) is only
// multiplied with: it is kept transposed (bvp_state.hpp).
void read_system(int32_t out, const std::string& file, int64_t N, int32_t INFINVS,
                 rt::FArray<float, 2>& A, rt::FArray<int32_t, 1>& ipvt, bool& tiles,
                 const char* pivot_name) {
  const size_t n = static_cast<size_t>(N);
  tiles = false;
  rt::IoStatus st = input::read_matrix_record(12, std::span<float>(A.data(), n * n));
  if (!st.ok())
    journal_record_failed(out, file, std::string("record of the matrix of ") + pivot_name, st);
  if (INFINVS <= 0) {
    transpose_in_place(A.data(), n);
    return;
  }
  st = input::read_pivot_record(12, std::span<int32_t>(ipvt.data(), n));
  if (st.code == rt::IOERR_BAD_VALUE) {
    for (const char* l : {"ERROR: Error detected in PRELIM", "Strange data from program setup.",
                          "Pivot vector out of bounds...", "Probably mismatch between geometry in",
                          "setup and solve...."})
      (void)rt::write_list(out, l);
    (void)rt::write_list(out, std::string("Pivot vector ") + pivot_name + " = ",
                         std::span<const int32_t>(ipvt.data(), n));
    support::error_stop();
  }
  if (!st.ok())
    journal_record_failed(out, file, std::string("record of the pivot vector ") + pivot_name, st);
  // LU factors: only the substitution reads them, in tiles.
  store_lu_tiles(std::span<float>(A.data(), n * n), static_cast<int32_t>(N));
  tiles = true;
}

void option_checks(const input::TavikInp& inp, int32_t out, const OFFBODY_DIMS& od) {
  const int32_t read_flag = od.cmf_from_file;
  const bool storing = given(inp.FILE_CSTMF) && read_flag == 0;
  if (storing && inp.NOMEGA != 0)
    stop_lines(out, {"ERROR: Only a calm sea run is allowed,if the ",
                     "       constant memory flow solution is to be", "       stored!"});
  if (storing && inp.MSTEADY == 0)
    stop_lines(out, {"ERROR: Steady flow should be considered, if ",
                     "       the constant memory flow solution is ", "       to be stored!"});
  if (inp.IFSBC == 4) {
    if (storing)
      stop_lines(out, {"ERROR: Constant memory flow data is required,", "       when ifsbc=4."});
    if (inp.MSTEADY == 1)
      stop_lines(out, {"ERROR: Steady flow should not be included,", "       when ifsbc=4."});
  }
  if (inp.IFSBC == 1 && od.INFWADD == 1 && read_flag == 0 && inp.MSTEADY == 1)
    stop_lines(out,
               {"ERROR: Constant memory flow is combined,",
                "       with its first order quantity, drift", "       force cannot be computed."});
}

// The base flow per unit forward speed at the output points (".jou3off").
void output_point_base_flow(const input::TavikInp& inp, const Journals& j, int32_t isym,
                            int32_t out, bvp::OffbodyState& offbody) {
  OFFBODY_ARRAYS& o = offbody.arrays;
  const int32_t n = offbody.dims.nout;
  std::vector<float> record(4 * static_cast<size_t>(n));
  const rt::IoStatus st = input::read_influence_row(89, record);
  if (!st.ok())
    journal_record_failed(out, j.name(".jou3off"), "record of the output points' base flow", st);
  for (int32_t i = 1; i <= n; ++i) {
    const size_t r = 4 * static_cast<size_t>(i - 1);
    o.outpt_bf_value(i) = record[r], o.outpt_bf_u(i) = record[r + 1];
    o.outpt_bf_v(i) = record[r + 2], o.outpt_bf_w(i) = record[r + 3];
  }
  write_debug_log("Enter BFSPEEDOFF:");
  BFSPEEDOFF(inp.IFSBC, inp.SPEEDX, inp.SPEEDY, isym, inp.IBERNOULLI, n,
             output_point_steady_flow(offbody));
}

// The base flow per unit forward speed at the panels (".jou3"), or none.
// The hull m-terms of IFSBC 2 stand on the double-body flow as those of
// IFSBC 1 do: their integral identity holds for a steady flow that is
// tangent to the hull, which the uniform stream alone is not.
void panel_base_flow(const input::TavikInp& inp, const Journals& j, int32_t out, int32_t ntot,
                     bvp::BvpState& state) {
  if (inp.IFSBC >= 1 && inp.IFSBC <= 4) {
    write_debug_log("Read baseflow quantities:");
    std::vector<float> record(7 * static_cast<size_t>(ntot));
    const rt::IoStatus st = input::read_influence_row(13, record);
    if (!st.ok()) journal_record_failed(out, j.name(".jou3"), "record of the base flow", st);
    for (int32_t i = 1; i <= ntot; ++i) {
      const float* r = record.data() + 7 * static_cast<size_t>(i - 1);
      state.baseflow_1(i) = r[0], state.baseflow_vel1(i) = r[1], state.baseflow_vel2(i) = r[2],
      state.baseflow_vel3(i) = r[3];
      state.baseflow_5(i) = r[4], state.baseflow_6(i) = r[5], state.base_factor(i) = r[6];
    }
    return;
  }
  write_debug_log("Set baseflow = 0:");
  for (int32_t i = 1; i <= ntot; ++i) {
    state.baseflow_1(i) = state.baseflow_vel1(i) = state.baseflow_vel2(i) = state.baseflow_vel3(i) =
        0.0f;
    state.baseflow_5(i) = state.baseflow_6(i) = 0.0f;
    state.base_factor(i) = 1.0f;
  }
}

// IFSBC 4 with output points: the memory-flow part of the output points'
// kinematics joins their steady part, mirror images included.
void fold_memory_flow_into_steady_flow(bvp::OffbodyState& offbody, int32_t isym) {
  OFFBODY_ARRAYS& o = offbody.arrays;
  auto& V = o.outpt_bf_velocity;        // (0:4, 3, m)
  auto& P = o.outpt_bf_bernoulli_hist;  // (0:4, m)
  const int32_t n = offbody.dims.nout;
  const int64_t l4 = V.lbound(1) + 3, l5 = V.lbound(1) + 4;
  const int64_t p4 = P.lbound(1) + 3, p5 = P.lbound(1) + 4;
  for (int32_t j = 1; j <= n; ++j) {
    for (int32_t k = 1; k <= 3; ++k) {
      V(l4, k, j) += V(l5, k, j);
      V(l5, k, j) = 0.0f;
    }
    P(p4, j) += P(p5, j);
    P(p5, j) = 0.0f;
    if (isym > 0) {
      for (int32_t k = 1; k <= 3; ++k) {
        V(l4, k, n + j) = V(l4, k, j);
        V(l5, k, n + j) = 0.0f;
      }
      V(l4, 2, n + j) = -V(l4, 2, n + j);
      P(p4, n + j) = P(p4, j);
      P(p5, n + j) = 0.0f;
    }
  }
  o.cmf_outpt_vector.fill(0.0f);
}

// The filter list at the end of ".jou2": the count, then the names.
void filter_list(const input::TavikInp& inp, const Journals& j, int32_t out, bvp::BvpState& state) {
  auto bspline_error = [&](const std::string& detail) {
    stop_lines(out, {"ERROR: Error in reading data for b-spline",
                     "the error might be in SETUP module that b_filter",
                     "is set to be false and in SOLVE b-spline filter ", "is used",
                     "Journal file " + j.name(".jou2") + ": " + detail});
  };
  int32_t nf = 0;
  rt::RecordReader reader;
  rt::IoStatus st = reader.next(12);
  if (st.ok() && reader.remaining() != sizeof(int32_t))
    bspline_error("the record of the filter count is not one integer");
  if (st.ok()) st = reader.get(std::span<int32_t>(&nf, 1));
  if (!st.ok()) bspline_error("record of the filter count: " + read_failure(st));
  if (nf < 0 || nf > static_cast<int32_t>(state.filter_sheet_flag.size()))
    bspline_error("the filter count " + std::to_string(nf) + " is not one of 0 to the " +
                  std::to_string(state.filter_sheet_flag.size()) + " sheets");
  if (nf == 0) return;
  for (int32_t l = 1; l <= nf; ++l) state.filter_sheet_flag(l) = input::get_free_unit();
  std::vector<std::string> names(static_cast<size_t>(nf));
  st = reader.next(12);
  if (st.ok() && reader.remaining() != names.size() * 200)
    bspline_error("the record of the filter names does not hold " + std::to_string(nf) +
                  " names of 200 characters");
  if (st.ok()) st = reader.take(rt::InItem{rt::ItemType::Text, names.data(), names.size(), 200});
  if (!st.ok()) bspline_error("record of the filter names: " + read_failure(st));
  for (int32_t l = 1; l <= nf; ++l) state.filter_sheet_file(l) = names[static_cast<size_t>(l - 1)];
  if (inp.MEM_FILTER) {
    auto& kept = state.bspline_filters;
    kept.assign(static_cast<size_t>(nf), geometry::bspline_filter_2d{});
    for (int32_t l = 1; l <= nf; ++l)
      geometry::read_bspline_filter_2D(out, state.filter_sheet_flag(l), state.filter_sheet_file(l),
                                       kept[static_cast<size_t>(l - 1)]);
  }
}

// Running numbers of the real panels of the body sheets (coef_number_a) and
// of the hull sheets among them (coef_number_b); 0 elsewhere.
void output_numbering(const geometry::PANEL_ARRAYS& pa, int32_t nsheet, bvp::BvpState& state) {
  state.coef_number_a.fill(0);
  state.coef_number_b.fill(0);
  int32_t c1 = 0, c2 = 0;
  int64_t offset = 0;
  for (int32_t k = 1; k <= nsheet; ++k) {
    const int64_t n = int64_t{pa.NP1(k)} * pa.NP2(k);
    if (pa.MP(k) != 0 && pa.KP(k) != 3)
      for (int64_t g = offset + 1; g <= offset + n; ++g) {
        if (pa.indom(g) == 0) continue;
        state.coef_number_a(g) = ++c1;
        if (pa.KP(k) == 2) state.coef_number_b(g) = ++c2;
      }
    offset += n;
  }
}

// Depth and dry flag of every geometry panel of a linear analysis.
void dry_flags(const geometry::PANEL_ARRAYS& pa, int32_t npan, int32_t npan_grid,
               OFFBODY_ARRAYS& o) {
  for (int32_t k = 1; k <= std::min(npan, npan_grid); ++k) {
    o.panel_int_b(k) = 0;
    o.panel_real_a(k) = std::fabs(pa.body_xct(3, k));
  }
  for (int32_t k = npan_grid + 1; k <= npan; ++k) o.panel_int_b(k) = 1;
}

}  // namespace

void find_nearest_fs_panels(const geometry::PANEL_ARRAYS& pa, int32_t isym, int32_t ntot,
                            int32_t npan, rt::FArray<int32_t, 1>& nearest) {
  for (int32_t k = 1; k <= npan; ++k) {
    const float x = pa.body_xct(1, k);
    float y = pa.body_xct(2, k);
    if (y < 0.0f && isym > 0) y = -y;
    int32_t best = 0;
    float best_d2 = 0.0f;
    for (int32_t j = 1; j <= ntot; ++j) {
      // Ghost panels have no collocation point of their own: real panels only.
      if (pa.indom(j) == 0 || std::fabs(pa.xct(3, j)) > 0.001f) continue;
      const float dx = x - pa.xct(1, j), dy = y - pa.xct(2, j);
      const float d2 = dx * dx + dy * dy;
      if (best == 0 || d2 < best_d2) best = j, best_d2 = d2;
    }
    nearest(k) = best;
  }
}

void PRELIM(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
            bvp::BvpState& state, GreenwaterState& greenwater, BodyState& body,
            bvp::OffbodyState& offbody) {
  state.mode_shapes = &body.mode_shapes;  // the body condition's transom heave reads them
  const int32_t out = run.units.listing;
  const int32_t N = run.ntot;
  const bool half = run.dims.isym != 0 && run.ntot_asym == run.ntot;
  const Journals j{std::string(rt::trim_right(inp.FILEJOU))};
  OFFBODY_ARRAYS& o = offbody.arrays;
  refuse_mterms_without_rows(inp, out);  // before any journal is read
  const int32_t noff = offbody.dims.noff, nout = offbody.dims.nout;

  // 1, 2
  if (!waves::iwave_calm(run.iwave_rec)) (void)waves::iwave_prelim(run.iwave_rec);
  state.part_selector = 0;
  write_debug_log("Reading boundary integral equation from setup ...");

  // 3 - 5: the right-hand-side rows and the factorised systems.
  if (inp.INFINVS >= 0) {
    // The rows stay rows (RHSMAT is kept transposed, bvp_state.hpp).
    std::vector<input::RowFile> files{{run.units.journal1, state.RHSMAT[0].data(), true}};
    std::vector<std::string> names{j.name(".jou1")};
    if (half)
      files.push_back({run.units.journal1a, state.RHSMAT[1].data(), true}),
          names.push_back(j.name(".jou1a"));
    read_rows(out, files, names, N, N);
  }
  read_system(out, j.name(".jou2"), N, inp.INFINVS, state.system_matrix[0], state.pivots[0],
              state.factor_tiles[0], "ipvta");
  if (half)
    read_system(out, j.name(".jou2"), N, inp.INFINVS, state.system_matrix[1], state.pivots[1],
                state.factor_tiles[1], "ipvtaa");

  // 6: the off-body rows; ".jou2off" alternates symmetric and antisymmetric rows.
  // The set-up writes the known-value rows to ".jou1off" (".jou1aoff") and
  // the coefficient rows to ".jou2off": offbody_infl1 is the influence of the
  // solution coefficients, offbody_infl2 that of the known values; the rows
  // stay rows (the arrays are kept transposed).
  if (noff > 0) {
    write_debug_log("Reading off-body kinematics ...");
    std::vector<input::RowFile> files{{86, o.offbody_infl2.data(), true}};
    std::vector<std::string> names{j.name(".jou1off")};
    if (half)
      files.push_back({87, o.offbody_infl2_asym.data(), true}),
          names.push_back(j.name(".jou1aoff"));
    read_rows(out, files, names, noff, N);
    files = {{88, o.offbody_infl1.data(), true}};
    names = {j.name(".jou2off")};
    if (half)
      files.push_back({88, o.offbody_infl1_asym.data(), true}), names.push_back(j.name(".jou2off"));
    read_rows(out, files, names, noff, N);
  }

  // 7 - 9: option checks.
  if (nout > 0 && inp.ILIN == 0)
    for (int32_t p = 1; p <= nout; ++p)
      if (o.outpt_coord(3, p) > 0.0f)
        stop_lines(out, {"ERROR: Offbody point found above the free ",
                         "       surface. This is not allowed in the ", "       linear analysis!"});
  option_checks(inp, out, offbody.dims);

  // 10 - 12: steady velocity, output-point base flow, constant memory flow.
  write_debug_log("Enter SPEED:");
  SPEED(pa, state, inp.SPEEDX, inp.SPEEDY, inp.SPEEDR, N);
  if (nout > 0) output_point_base_flow(inp, j, run.dims.isym, out, offbody);
  if (given(inp.FILE_CSTMF)) {
    CmfOptions c;
    c.listing = out;
    c.cmf_from_file = offbody.dims.cmf_from_file;
    c.unit = run.units.cmf;
    c.name = std::string(rt::trim_right(inp.FILE_CSTMF));
    c.TSTEP = inp.TSTEP, c.TMAX = inp.TMAX, c.SPEEDX = inp.SPEEDX;
    c.ntot = N;
    c.SPEEDY = inp.SPEEDY, c.IBERNOULLI = inp.IBERNOULLI, c.isym = run.dims.isym;
    c.run = &run, c.pa = &pa;
    READ_CMF(c, offbody, run.cmf_start_step);
  }

  // 13 - 16: base flow and forward-speed body terms.
  write_debug_log("Skip GTERM...");
  panel_base_flow(inp, j, out, N, state);
  write_debug_log("Enter BFSPEED:");
  BfspeedOptions b;
  b.nmot = run.dims.nmot, b.IFSBC = inp.IFSBC, b.ntot = N, b.nsheet = run.nsheet,
  b.isym = run.dims.isym;
  b.listing = out, b.SPEEDX = inp.SPEEDX, b.FMTERMS = inp.FMTERMS;
  b.IKAPPA = {inp.IKAPPA(1), inp.IKAPPA(2), inp.IKAPPA(3)};
  b.jou4_name = j.name(".jou4");
  // The mode displacements and normal changes at the panels, as the panel
  // motion transfer left them (the local-flow velocities are LOCAL's own).
  b.mode_disp = &body.panel_motion.DXCT;
  b.mode_dnormal = &body.panel_motion.DVEL;
  BFSPEED(pa, state, o, b);
  if (inp.IFSBC == 2) {
    write_debug_log("Enter MTERMS_RHS...");
    MTERMS_RHS(pa, state, run.dims, run.mode_lists, 14, out, N);
    write_debug_log("Enter MTERMS...");
    MTERMS(pa, state, run.dims, run.mode_lists, out);
  }
  if (inp.IFSBC == 4 && nout > 0 && inp.IBERNOULLI == 3)
    fold_memory_flow_into_steady_flow(offbody, run.dims.isym);

  // 18: the free-surface beach.
  BeachOptions beach;
  beach.listing = out, beach.isym = run.dims.isym, beach.nsheet = run.nsheet;
  beach.grid_type = run.sheet_model.marker.empty() ? ' ' : run.sheet_model.marker[0];
  beach.BEACH_WIDTH = inp.BEACH_WIDTH;
  beach.DAMP_FS = &inp.DAMP_FS;
  FSPATCH_INFO(pa, state, beach, run.sheet_model.xwl_max, run.sheet_model.xwl_min);

  // 19 - 21: filter list, pressure-panel geometry, the journals closed.
  if (inp.B_FILTER) filter_list(inp, j, out, state);
  if (inp.GEOPRESS) {
    run.geopress_unit = input::get_free_unit();
    input::OPEN_INPUT_FILES(out, run.geopress_unit, inp.FILE_GEOPRESS, "unformatted");
    get_geo(body.wetted_geometry, out, run.geopress_unit, inp.MEM_GEOPRESS, run.dims.npan_dry);
  }
  for (int32_t u : {run.units.journal1, run.units.journal1a, 12}) (void)rt::close_unit(u);
  if (inp.IFSBC > 0) (void)rt::close_unit(13), (void)rt::close_unit(14);
  if (noff > 0)
    for (int32_t u : {86, 87, 88, 89}) (void)rt::close_unit(u);

  // 22 - 26: neighbours, output numbering, deck, nearest free-surface panels, dry flags.
  geometry::NeighbourInputs ni;
  ni.nsheet = run.nsheet;
  ni.interior_flag = &pa.indom, ni.NP1 = &pa.NP1, ni.NP2 = &pa.NP2;
  ni.KP = &pa.KP, ni.xct = &pa.xct, ni.xcorner = &pa.panel_corners;
  ni.ALENGTH = inp.ALENGTH;
  // The panel numbers of the four neighbours are kept as reals, exact below 2^24.
  rt::FArray<int32_t, 2> node_panel(4, std::max<int64_t>(state.neighbour_index.extent(2), 1));
  geometry::FIND_NEIGHBOUR(out, ni, {&state.neighbour_index, &node_panel, &state.neighbour_data_b});
  for (int64_t i = 1; i <= state.neighbour_data_c.extent(2); ++i)
    for (int32_t q = 1; q <= 4; ++q)
      state.neighbour_data_c(q, i) = static_cast<float>(node_panel(q, i));
  output_numbering(pa, run.nsheet, state);
  if (inp.INCLUDE_GREENWATER) {
    greenwater.deck_model = deck_model_of_panels(pa, run.dims.npan, N, run.dims.isym);
    DeckSetupInput deck;
    deck.listing = out;
    deck.X_GRN = inp.X_GRN, deck.DX_GRN = inp.DX_GRN;
    deck.NPRESS_GRN = inp.NPRESS_GRN;
    deck.XPRESS_GRN = &inp.XPRESS_GRN, deck.YPRESS_GRN = &inp.YPRESS_GRN,
    deck.ZPRESS_GRN = &inp.ZPRESS_GRN;
    deck.frame = loading_frame(run);
    SET_GREENWATER_PANEL(deck, greenwater);
  }
  greenwater.greenwater_data.grn_sweep_sign = 1.0f;
  const int32_t npan = run.dims.npan;
  find_nearest_fs_panels(pa, run.dims.isym, N, npan, o.panel_int_a);
  if (inp.ILIN == 0 && npan > 0) dry_flags(pa, npan, run.panel_counts.nbody, o);
}

void OUTPUT_BFvelocities(const input::TavikInp&, RunState&) {}

}  // namespace tavik::solve

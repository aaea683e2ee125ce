#include "solve/bvp/mterms.hpp"

#include <lapacke.h>

#include <string>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

[[noreturn]] void stop_lines(int32_t unit, std::initializer_list<std::string> lines) {
  for (const std::string& l : lines) (void)rt::write_list(unit, l);
  support::error_stop();
}

}  // namespace

void refuse_mterms_without_rows(const input::TavikInp& inp, int32_t listing) {
  if (inp.IFSBC == 2 && inp.INFINVS < 0)
    stop_lines(listing,
               {"ERROR: IFSBC = 2 needs the right-hand-side influence rows, which are not stored",
                "       with INFINVS < 0 (the complete solution operator); choose INFINVS >= 0."});
}

void MTERMS_RHS(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state, const SOLVER_DIMS& d,
                const ModeLists& s, int32_t unit, int32_t listing, int64_t ntot) {
  FA<float, 2>& rhs = bvp_state.mterm_rhs;
  rhs.fill(0.0f);
  const int32_t n_hull = d.nbodpan, ndof = d.nmot;
  const bool half = d.isym != 0;
  std::vector<float> c(half ? 6 : 3);
  for (int64_t P = 1; P <= ntot; ++P) {
    if (pa.indom(P) == 0) continue;
    for (int32_t q = 1; q <= n_hull; ++q) {
      rt::RecordReader rec;
      rt::IoStatus st = rec.next(unit);
      if (st.ok()) st = rec.get(std::span<float>(c));
      if (!st.ok())
        stop_lines(listing, {"ERROR: Error detected in MTERMS_RHS:",
                             "The velocity-coefficient journal (.jou4) ends or is short at panel " +
                                 std::to_string(P) + ", hull point " + std::to_string(q) + ": " +
                                 st.message});
      const int32_t H = pa.body_panel_list(q);
      const float d1 = bvp_state.baseflow_vel1(H) - bvp_state.fs_term_1(H);
      const float d2 = bvp_state.baseflow_vel2(H) - bvp_state.fs_term_2(H);
      const float d3 = bvp_state.baseflow_vel3(H);
      if (!half) {
        const float sv = c[0] * d1 + c[1] * d2 + c[2] * d3;
        for (int32_t m = 1; m <= ndof; ++m) rhs(m, P) += pa.mode_normal(m, H) * sv;
        continue;
      }
      // A record holds the velocity at P of the source at H plus (symmetric)
      // or minus (antisymmetric) that of its mirror image, both as velocities
      // at P. The identity pairs the mirror hull point's flow, the mirror image
      // of the flow at H, with the mirror source: its sway component enters
      // with the opposite sign, which the other part's sway component holds.
      const float sv = c[0] * d1 + c[4] * d2 + c[2] * d3;
      const float av = c[3] * d1 + c[1] * d2 + c[5] * d3;
      for (int32_t k = 1; k <= d.nmot_sym; ++k)
        rhs(s.mode_list_sym(k), P) += pa.mode_normal(s.mode_list_sym(k), H) * sv;
      for (int32_t k = 1; k <= d.nmot_asym; ++k)
        rhs(s.mode_list_asym(k), P) += pa.mode_normal(s.mode_list_asym(k), H) * av;
    }
  }
}

namespace {

int32_t open_text(const char* name, int32_t listing) {
  const int32_t u = input::get_free_unit();
  if (!support::open_output(u, name).ok())
    stop_lines(listing,
               {"ERROR: Error detected in MTERMS:", std::string("Not able to open: ") + name});
  return u;
}

void check(const rt::IoStatus& st, int32_t listing) {
  if (!st.ok())
    support::stop_result_failure(listing, "ERROR: Not able to write into file.", "MTERMS",
                                 std::string_view(), st);
}

}  // namespace

void MTERMS(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state, const SOLVER_DIMS& d,
            const ModeLists& s, int32_t listing) {
  const int32_t n = d.nbodpan, q = d.nfspan;
  std::vector<float> rmat(static_cast<size_t>(n) * n), HB, FSB(static_cast<size_t>(q) * n),
      b(static_cast<size_t>(n));
  std::vector<lapack_int> ipiv(static_cast<size_t>(n));
  const int32_t u_rmat = open_text("rmat.txt", listing),
                u_fs = open_text("compare_FS.txt", listing),
                u_b = open_text("compare_B.txt", listing);
  auto gather = [&](int32_t part) {
    const FA<float, 2>& M = bvp_state.RHSMAT[part];
    for (int32_t j = 1; j <= n; ++j) {
      const int32_t hj = pa.body_panel_list(j);
      // M is stored transposed: M(hj, r) is row r's entry in column hj.
      for (int32_t i = 1; i <= n; ++i)
        rmat[static_cast<size_t>(i - 1 + n * (j - 1))] = M(hj, pa.body_panel_list(i));
      for (int32_t i = 1; i <= q; ++i)
        FSB[static_cast<size_t>(i - 1 + q * (j - 1))] = M(hj, pa.fs_panel_list(i));
    }
    HB = rmat;
    for (int32_t i = 1; i <= n; ++i)
      check(rt::write_list(u_rmat, i, rmat[static_cast<size_t>((i - 1) * (n + 1))]), listing);
    const lapack_int info =
        n == 0 ? -4 : LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, rmat.data(), n, ipiv.data());
    if (info != 0) {
      if (part == 0) stop_lines(listing, {"ERROR: Error decomposing matrix in rmat"});
      stop_lines(listing, {"ERROR: Error decomposing matrix in rmata", "- antisymmetric part"});
    }
  };
  auto solve_mode = [&](int32_t m) {
    FA<float, 2>& mterm = bvp_state.mterm;
    const FA<float, 2>& rhs = bvp_state.mterm_rhs;
    for (int32_t i = 1; i <= n; ++i) b[static_cast<size_t>(i - 1)] = rhs(m, pa.body_panel_list(i));
    if (LAPACKE_sgetrs(LAPACK_COL_MAJOR, 'N', n, 1, rmat.data(), n, ipiv.data(), b.data(), n) != 0)
      stop_lines(listing,
                 {"ERROR: Error in back substitution in mterms", "for mode " + std::to_string(m)});
    for (int32_t i = 1; i <= n; ++i)
      mterm(m, pa.body_panel_list(i)) = b[static_cast<size_t>(i - 1)];
    for (int32_t j = 1; j <= q; ++j) {
      float fc = 0;
      for (int32_t i = 1; i <= n; ++i)
        fc += FSB[static_cast<size_t>(j - 1 + q * (i - 1))] * b[static_cast<size_t>(i - 1)];
      check(rt::write_list(u_fs, m, j, fc, rhs(m, pa.fs_panel_list(j))), listing);
    }
    for (int32_t j = 1; j <= n; ++j) {
      float hc = 0;
      for (int32_t i = 1; i <= n; ++i)
        hc += HB[static_cast<size_t>(j - 1 + n * (i - 1))] * b[static_cast<size_t>(i - 1)];
      check(rt::write_list(u_b, m, j, hc, rhs(m, pa.body_panel_list(j))), listing);
    }
  };
  gather(0);
  for (int32_t k = 1; k <= d.nmot_sym; ++k) solve_mode(s.mode_list_sym(k));
  if (d.isym == 1) gather(1);
  for (int32_t k = 1; k <= d.nmot_asym; ++k) solve_mode(s.mode_list_asym(k));
  for (int32_t u : {u_rmat, u_fs, u_b}) support::close_output(u, listing, "MTERMS");
}

}  // namespace tavik::solve

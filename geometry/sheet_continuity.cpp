#include "geometry/sheet_continuity.hpp"

#include "geometry/connectivity.hpp"
#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry {
namespace {

[[noreturn]] void unsupported_sheets(int32_t unit) {
  rt::write_list(unit, "ERROR: Error detected in 'sheet_continuity'");
  rt::write_list(unit, "The procedure can not yet handle this sheets.");
  support::error_stop();
}

bool row_is_empty(const rt::FArray<float, 2>& m, int32_t r, int32_t n) {
  for (int32_t c = 1; c <= n; ++c)
    if (m(r, c) != 0.0f) return false;
  return true;
}

[[noreturn]] void singular_row(int32_t unit, const char* name, const pancon& rec, int32_t ip,
                               const rt::FArray<float, 2>& xct) {
  rt::write_list(unit, "ERROR: Error detected in 'sheet_continuity'");
  rt::write_list(unit, std::string("Singular equation detected '") + name + "' ieqn = ", rec.ieqn);
  rt::write_list(unit, "index of boundary number = ", ip);
  write_connectivity_info(unit, xct);
  support::error_stop();
}

}  // namespace

void sheet_continuity(int32_t message_unit, int32_t n, int32_t isym,
                      const rt::FArray<float, 2>& xct, const rt::FArray<int32_t, 1>& NP1,
                      rt::FArray<float, 2>& amat, rt::FArray<float, 2>& amata) {
  const PanelConnectivity& pc = panel_connectivity;
  if (pc.n_boundary_panel < 1) return;
  for (int32_t ip = 1; ip <= pc.n_boundary_panel; ++ip) {
    const pancon& rec = pc.records(ip);
    if (rec.i_kp != 2 && rec.i_kp != 3) unsupported_sheets(message_unit);
    if (rec.corner) continue;
    if (rec.outer) {
      int32_t s = 0;
      switch (rec.iedge) {
        case 1:
          s = -1;
          break;
        case 2:
          s = NP1(rec.isheet);
          break;
        case 3:
          s = 1;
          break;
        default:
          s = -NP1(rec.isheet);
          break;
      }
      const int32_t r = rec.ieqn;
      amat(r, r) = 1.0f;
      amat(r, r + s) = -2.0f;
      amat(r, r + 2 * s) = 1.0f;
      if (isym > 0) {
        amata(r, r) = 1.0f;
        amata(r, r + s) = -2.0f;
        amata(r, r + 2 * s) = 1.0f;
      }
    } else if (!rec.zero_y) {
      if (rec.j < 1) {
        rt::write_list(message_unit, "ERROR: Error detected in 'sheet_continuity'");
        rt::write_list(message_unit, "i           = ", ip);
        rt::write_list(message_unit, "pancon(i)%i = ", rec.i);
        rt::write_list(message_unit, "pancon(i)%j = ", rec.j);
        support::error_stop();
      }
      if (rec.j_kp != 2 && rec.j_kp != 3) unsupported_sheets(message_unit);
    }
  }
  for (int32_t ip = 1; ip <= pc.n_boundary_panel; ++ip) {
    const pancon& rec = pc.records(ip);
    if (row_is_empty(amat, rec.ieqn, n)) singular_row(message_unit, "amat", rec, ip, xct);
    if (isym != 0 && row_is_empty(amata, rec.ieqn, n))
      singular_row(message_unit, "amata", rec, ip, xct);
  }
}

void impose_edge_continuity(int32_t n, int32_t isym, rt::FArray<float, 2>& amat,
                            rt::FArray<float, 2>& amata, rt::FArray<float, 2>& rhsmat,
                            rt::FArray<float, 2>& rhsmata) {
  const PanelConnectivity& pc = panel_connectivity;
  if (pc.n_boundary_panel < 1) return;
  auto continuity_row = [n](rt::FArray<float, 2>& a, rt::FArray<float, 2>& rhs, int32_t r,
                            int32_t j) {
    for (int32_t c = 1; c <= n; ++c) a(r, c) = 0.0f;
    a(r, r) = 1.0f;
    a(r, j) = -1.0f;
    rhs(r, r) = 0.0f;
  };
  for (int32_t ip = 1; ip <= pc.n_boundary_panel; ++ip) {
    const pancon& rec = pc.records(ip);
    const bool same_kind = (rec.i_kp == 2 && rec.j_kp == 2) || (rec.i_kp == 3 && rec.j_kp == 3);
    if (rec.zero_y || rec.j <= 0 || !same_kind) continue;
    continuity_row(amat, rhsmat, rec.ieqn, rec.j);
    if (isym > 0) continuity_row(amata, rhsmata, rec.ieqn, rec.j);
  }
}

}  // namespace tavik::geometry

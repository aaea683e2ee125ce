/*
 * Integrates the source and dipole kernels for one field point over every panel slot, one row of
 * result per slot. vquadr turns the point into each panel's frame, vquadr_loc sorts the panels by
 * squared distance against area, and each of the three lists goes to its own form, which fills the
 * rows of its panels. Work arrays passed in by a caller must have been sized with reserve first.
 */
#include "setup/quadrature.hpp"

#include <cmath>
#include <new>

#include "runtime/list_directed.hpp"
#include "setup/flat_panel_forms.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::setup {
// The view copies no panel data: it points into the arrays of s and is valid only while they stay
// allocated where they are.
FlatPanelView flat_panel_view(const SetupPanelArrays& s, int32_t npan) {
  return FlatPanelView{npan,           s.pxi.data(),  s.peta.data(),  s.pcol.data(),
                       s.pside.data(), s.pmom.data(), s.paxes.data(), s.ipanel.data()};
}

bool VquadrWork::reserve(int32_t npan) {
  // A negative count becomes zero here; cast directly to size_t it would turn into a huge size.
  const size_t n = npan > 0 ? static_cast<size_t>(npan) : 0;
  try {
    X.resize(n);
    Y.resize(n);
    Z.resize(n);
    near_list.resize(n);
    mid_list.resize(n);
    far_list.resize(n);
  } catch (const std::bad_alloc&) {
    // Some arrays may already have the new size at this point, so the work arrays are not to be
    // used after false.
    return false;
  }
  return true;
}

void vquadr(int32_t lunit, float x, float y, float z, const FlatPanelView& pv, float* result) {
  // With no panels, result is left untouched.
  if (pv.npan <= 0) return;
  VquadrWork work;
  if (!work.reserve(pv.npan)) {
    rt::write_list(lunit, "ERROR: Insufficient memory for ", "arrays in vquadr.");
    support::error_stop();
  }
  vquadr(x, y, z, pv, work, result);
}

void vquadr(float x, float y, float z, const FlatPanelView& pv, VquadrWork& work, float* result) {
  const int32_t npan = pv.npan;
  if (npan <= 0) return;
  float* X = work.X.data();
  float* Y = work.Y.data();
  float* Z = work.Z.data();
  for (int32_t p = 0; p < npan; ++p) {
    const float* T = pv.paxes + 9 * static_cast<size_t>(p);
    const float* c = pv.pcol + 3 * static_cast<size_t>(p);
    const float dx = x - c[0], dy = y - c[1], dz = z - c[2];
    // Rows of T stored column by column: row i is T[i], T[i+3], T[i+6].
    X[p] = T[0] * dx + T[3] * dy + T[6] * dz;
    Y[p] = T[1] * dx + T[4] * dy + T[7] * dz;
    Z[p] = T[2] * dx + T[5] * dy + T[8] * dz;
  }
  vquadr_loc(X, Y, Z, pv, work.near_list.data(), work.mid_list.data(), work.far_list.data(),
             result);
}

void vquadr_loc(const float* X, const float* Y, const float* Z, const FlatPanelView& pv,
                int32_t* near_list, int32_t* mid_list, int32_t* far_list, float* result) {
  const int32_t npan = pv.npan;
  if (npan <= 0) return;
  const size_t ld = static_cast<size_t>(npan);
  // Columns 1 and 2 hold R0^2 and the area while the panels are sorted.
  for (int32_t p = 0; p < npan; ++p) {
    result[p] = X[p] * X[p] + Y[p] * Y[p] + Z[p] * Z[p];
    result[ld + p] = pv.pmom[15 * static_cast<size_t>(p)];
  }
  int32_t nnear = 0, nmid = 0, nfar = 0;
  for (int32_t p = 0; p < npan; ++p) {
    if (pv.ipanel[p] == 0) {
      // All twelve columns are cleared, which also removes the squared distance and area parked in
      // the first two.
      for (int c = 0; c < 12; ++c) result[p + c * ld] = 0.0f;
      continue;
    }
    const float r02 = result[p], area = result[ld + p];
    // Both sides are squared lengths, so no root is needed. For an area of 2, a squared distance
    // below 80 is near, from 80 to below 300 intermediate, and from 300 on far.
    if (r02 < 40.0f * area) {
      near_list[nnear++] = p + 1;
    } else if (r02 < 150.0f * area) {
      mid_list[nmid++] = p + 1;
    } else {
      far_list[nfar++] = p + 1;
    }
  }
  // The forms run only after the sorting loop has ended, because they overwrite the two columns it
  // reads.
  if (nnear > 0) vquadr_near(X, Y, Z, pv, near_list, nnear, result);
  if (nmid > 0) vquadr_mid(X, Y, Z, pv, mid_list, nmid, result);
  if (nfar > 0) vquadr_far(X, Y, Z, pv, far_list, nfar, result);
}

void vquadr_far(const float* X, const float* Y, const float* Z, const FlatPanelView& pv,
                const int32_t* list, int32_t count, float* result) {
  const size_t ld = static_cast<size_t>(pv.npan);
  for (int32_t l = 0; l < count; ++l) {
    const size_t p = static_cast<size_t>(list[l] - 1);
    // A form gets the first element of row p and the stride ld, so column c of that row, counted
    // from 0, lies c * ld further on.
    flat_forms::far_pair(pv.pmom + 15 * p, X[p], Y[p], Z[p], result + p, ld);
  }
}

void vquadr_mid(const float* X, const float* Y, const float* Z, const FlatPanelView& pv,
                const int32_t* list, int32_t count, float* result) {
  const size_t ld = static_cast<size_t>(pv.npan);
  for (int32_t l = 0; l < count; ++l) {
    const size_t p = static_cast<size_t>(list[l] - 1);
    flat_forms::mid_pair(pv.pmom + 15 * p, X[p], Y[p], Z[p], result + p, ld);
  }
}

void vquadr_near(const float* X, const float* Y, const float* Z, const FlatPanelView& pv,
                 const int32_t* list, int32_t count, float* result) {
  const size_t ld = static_cast<size_t>(pv.npan);
  for (int32_t l = 0; l < count; ++l) {
    const size_t p = static_cast<size_t>(list[l] - 1);
    // The closed form works from the corners and edge lengths; of the fifteen moments it is given
    // only the first, the area.
    flat_forms::near_pair(pv.pxi + 4 * p, pv.peta + 4 * p, pv.pside + 4 * p, pv.pmom[15 * p], X[p],
                          Y[p], Z[p], result + p, ld);
  }
}

}  // namespace tavik::setup

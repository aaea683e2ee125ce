#pragma once
// Symmetric and antisymmetric parts of the incident wave stored for a half
// body: entry i (1..ncoll_half) and its mirror image at row i + ncoll_half;
// output point j at row nrow_pan + j and its mirror image n_outpt rows
// further. A scalar and the x and z components of a vector are even under
// y -> -y in the symmetric part, the y component odd; the antisymmetric part
// takes the opposite choice; both carry the factor 1/2, so they add up to
// the value at the half-body entry. Pure reads of the record.

#include <array>
#include <cstdint>

#include "solve/waves/iwave_rec.hpp"

namespace tavik::waves {

using Vec2 = std::array<float, 2>;
using Vec3 = std::array<float, 3>;

namespace mirror_detail {
inline float half_sum(float a, float b) {
  return (a + b) * 0.5f;
}
inline float half_diff(float a, float b) {
  return (a - b) * 0.5f;
}
// The part of a 3-vector at rows r and its mirror rm: sym keeps x and z even.
inline Vec3 part3(const rt::FArray<float, 2>& v, int32_t r, int32_t rm, bool sym) {
  if (sym)
    return {half_sum(v(1, r), v(1, rm)), half_diff(v(2, r), v(2, rm)), half_sum(v(3, r), v(3, rm))};
  return {half_diff(v(1, r), v(1, rm)), half_sum(v(2, r), v(2, rm)), half_diff(v(3, r), v(3, rm))};
}
// The part of the normal velocity a . v, the y and z terms summed first.
inline float dotn(const rt::FArray<float, 2>& v, int32_t r, int32_t rm, const float a[3],
                  bool sym) {
  const float sx = sym ? v(1, r) + v(1, rm) : v(1, r) - v(1, rm);
  const float sy = sym ? v(2, r) - v(2, rm) : v(2, r) + v(2, rm);
  const float sz = sym ? v(3, r) + v(3, rm) : v(3, r) - v(3, rm);
  return (sy * a[1] + sz * a[2] + sx * a[0]) * 0.5f;
}
}  // namespace mirror_detail

inline float SYM_ELEV(int32_t i, const solve::IWAVE_REC& r) {
  return mirror_detail::half_sum(r.pan_eta(i), r.pan_eta(i + r.ncoll_half));
}
inline float ANTI_ELEV(int32_t i, const solve::IWAVE_REC& r) {
  return mirror_detail::half_diff(r.pan_eta(i), r.pan_eta(i + r.ncoll_half));
}
inline Vec2 SYM_VEC2(int32_t i, const solve::IWAVE_REC& r) {
  const int32_t m = i + r.ncoll_half;
  return {mirror_detail::half_sum(r.pan_grad(1, i), r.pan_grad(1, m)),
          mirror_detail::half_diff(r.pan_grad(2, i), r.pan_grad(2, m))};
}
inline Vec2 ANTI_VEC2(int32_t i, const solve::IWAVE_REC& r) {
  const int32_t m = i + r.ncoll_half;
  return {mirror_detail::half_diff(r.pan_grad(1, i), r.pan_grad(1, m)),
          mirror_detail::half_sum(r.pan_grad(2, i), r.pan_grad(2, m))};
}
inline float SYM_SCAL(int32_t i, const solve::IWAVE_REC& r) {
  return mirror_detail::half_sum(r.row_dphidt(i), r.row_dphidt(i + r.ncoll_half));
}
inline float ANTI_SCAL(int32_t i, const solve::IWAVE_REC& r) {
  return mirror_detail::half_diff(r.row_dphidt(i), r.row_dphidt(i + r.ncoll_half));
}
inline Vec3 SYM_VEC3(int32_t i, const solve::IWAVE_REC& r) {
  return mirror_detail::part3(r.row_vel, i, i + r.ncoll_half, true);
}
inline Vec3 ANTI_VEC3(int32_t i, const solve::IWAVE_REC& r) {
  return mirror_detail::part3(r.row_vel, i, i + r.ncoll_half, false);
}
// a: a 3-vector in the frame of the half-body entry (the panel normal).
inline float SYM_DOTN(int32_t i, const float a[3], const solve::IWAVE_REC& r) {
  return mirror_detail::dotn(r.row_vel, i, i + r.ncoll_half, a, true);
}
inline float ANTI_DOTN(int32_t i, const float a[3], const solve::IWAVE_REC& r) {
  return mirror_detail::dotn(r.row_vel, i, i + r.ncoll_half, a, false);
}

inline float SYM_SCAL_OFF(int32_t j, const solve::IWAVE_REC& r) {
  const int32_t p = r.nrow_pan + j;
  return mirror_detail::half_sum(r.row_dphidt(p), r.row_dphidt(p + r.n_outpt));
}
inline float ANTI_SCAL_OFF(int32_t j, const solve::IWAVE_REC& r) {
  const int32_t p = r.nrow_pan + j;
  return mirror_detail::half_diff(r.row_dphidt(p), r.row_dphidt(p + r.n_outpt));
}
inline Vec3 SYM_VEC3_OFF(int32_t j, const solve::IWAVE_REC& r) {
  const int32_t p = r.nrow_pan + j;
  return mirror_detail::part3(r.row_vel, p, p + r.n_outpt, true);
}
inline Vec3 ANTI_VEC3_OFF(int32_t j, const solve::IWAVE_REC& r) {
  const int32_t p = r.nrow_pan + j;
  return mirror_detail::part3(r.row_vel, p, p + r.n_outpt, false);
}
inline float SCAL_AT_OFF(int32_t j, const solve::IWAVE_REC& r) {
  return r.row_dphidt(r.nrow_pan + j);
}
inline Vec3 VEC3_AT_OFF(int32_t j, const solve::IWAVE_REC& r) {
  const int32_t p = r.nrow_pan + j;
  return {r.row_vel(1, p), r.row_vel(2, p), r.row_vel(3, p)};
}

}  // namespace tavik::waves

#include "solve/body/euler_angles.hpp"

#include <cmath>

namespace tavik::solve {
namespace {

constexpr Mat3 identity{1, 0, 0, 0, 1, 0, 0, 0, 1};

Mat3 transpose(const Mat3& a) {
  Mat3 t{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) at(t, i, j) = at(a, j, i);
  return t;
}

Mat3 product(const Mat3& a, const Mat3& b) {
  Mat3 c{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float s = 0.0f;
      for (int l = 1; l <= 3; ++l) s += at(a, i, l) * at(b, l, j);
      at(c, i, j) = s;
    }
  return c;
}

Mat3 sum(const Mat3& a, const Mat3& b, float fb = 1.0f) {
  Mat3 c{};
  for (size_t i = 0; i < 9; ++i) c[i] = a[i] + fb * b[i];
  return c;
}

// One elementary rotation about axis `axis` (1 x, 2 y, 3 z) by angle a and
// its first and second derivatives with respect to a.
struct Elementary {
  Mat3 value{}, d1{}, d2{};
};

Elementary elementary(int axis, float a) {
  const float c = std::cos(a), s = std::sin(a);
  const int p = axis % 3 + 1, q = (axis + 1) % 3 + 1;  // the plane of the rotation
  Elementary e;
  at(e.value, axis, axis) = 1.0f;
  at(e.value, p, p) = c, at(e.value, p, q) = -s, at(e.value, q, p) = s, at(e.value, q, q) = c;
  at(e.d1, p, p) = -s, at(e.d1, p, q) = -c, at(e.d1, q, p) = c, at(e.d1, q, q) = -s;
  at(e.d2, p, p) = -c, at(e.d2, p, q) = s, at(e.d2, q, p) = -s, at(e.d2, q, q) = -c;
  return e;
}

// R = Rz(psi) Ry(theta) Rx(phi) with its first and second time derivatives
// by the product rule over the three factors.
struct RotationDerivatives {
  Mat3 R{}, dR{}, ddR{};
};

RotationDerivatives rotation_derivatives(float phi, float theta, float psi, const float rate[3],
                                         const float acc[3]) {
  const Elementary f[3] = {elementary(3, psi), elementary(2, theta), elementary(1, phi)};
  // Factor order psi, theta, phi: rates and accelerations in that order.
  const float w[3] = {rate[2], rate[1], rate[0]};
  const float a[3] = {acc[2], acc[1], acc[0]};
  auto chain = [&](const Mat3& m0, const Mat3& m1, const Mat3& m2) {
    return product(product(m0, m1), m2);
  };
  RotationDerivatives r;
  r.R = chain(f[0].value, f[1].value, f[2].value);
  Mat3 first[3];
  for (int i = 0; i < 3; ++i)
    for (size_t e = 0; e < 9; ++e) first[i][e] = f[i].d1[e] * w[i];
  r.dR = sum(sum(chain(first[0], f[1].value, f[2].value), chain(f[0].value, first[1], f[2].value)),
             chain(f[0].value, f[1].value, first[2]));
  Mat3 second[3];
  for (int i = 0; i < 3; ++i)
    for (size_t e = 0; e < 9; ++e) second[i][e] = f[i].d2[e] * w[i] * w[i] + f[i].d1[e] * a[i];
  Mat3 dd =
      sum(sum(chain(second[0], f[1].value, f[2].value), chain(f[0].value, second[1], f[2].value)),
          chain(f[0].value, f[1].value, second[2]));
  dd = sum(dd, chain(first[0], first[1], f[2].value), 2.0f);
  dd = sum(dd, chain(first[0], f[1].value, first[2]), 2.0f);
  dd = sum(dd, chain(f[0].value, first[1], first[2]), 2.0f);
  r.ddR = dd;
  return r;
}

void angles_and_rates(int32_t k, const rt::FArray<float, 2>& sdis,
                      const rt::FArray<float, 2>& motion_vel, float ang[3], float rate[3]) {
  for (int i = 0; i < 3; ++i) ang[i] = sdis(k, 4 + i), rate[i] = motion_vel(k, 4 + i);
}

void form_matrices(float phi, float theta, float psi, const float rate[3], KinematicMatrices& m) {
  const float cf = std::cos(phi), sf = std::sin(phi), ct = std::cos(theta), st = std::sin(theta);
  const float dphi = rate[0], dth = rate[1];
  const float zero[3] = {0, 0, 0};
  const RotationDerivatives d = rotation_derivatives(phi, theta, psi, rate, zero);
  m.rot_body_to_earth = d.R;
  m.rot_earth_to_body = transpose(d.R);
  m.rot_rate_t = transpose(d.dR);
  // By columns.
  m.euler_rate_matrix = {1, 0, 0, 0, cf, -sf, -st, sf * ct, cf * ct};
  const float tt = std::tan(theta), sec = 1.0f / std::cos(theta);
  m.euler_rate_inverse = {1, 0, 0, sf * tt, cf, sf * sec, cf * tt, -sf, cf * sec};
  m.euler_rate_matrix_dot = {0,
                             0,
                             0,
                             0,
                             -sf * dphi,
                             -cf * dphi,
                             -ct * dth,
                             cf * ct * dphi - sf * st * dth,
                             -sf * ct * dphi - cf * st * dth};
  m.tilt_matrix = {ct, 0, -st, sf * st, cf, sf * ct, cf * st, -sf, cf * ct};
  m.tilt_matrix_t = transpose(m.tilt_matrix);
}

}  // namespace

void set_euler_level(const EulerInputs& in, int32_t k, const rt::FArray<float, 2>& sdis,
                     const rt::FArray<float, 2>& motion_vel, rt::FArray<float, 2>* body_vel,
                     EulerState& st) {
  KinematicMatrices& m = st.m;
  const int32_t ndof = in.ndof;
  // 1. Matrices.
  if (in.ILIN == 0) {
    m.rot_body_to_earth = m.rot_earth_to_body = m.euler_rate_matrix = m.euler_rate_inverse =
        identity;
    m.tilt_matrix = m.tilt_matrix_t = identity;
  } else {
    float ang[3], rate[3];
    angles_and_rates(k, sdis, motion_vel, ang, rate);
    form_matrices(ang[0], ang[1], ang[2], rate, m);
  }
  // 2. Body-axis velocities: (u, v, w) = R^T xdot, (p, q, r) = E etadot.
  if (body_vel != nullptr) {
    for (int i = 1; i <= 3; ++i) {
      float u = 0.0f, w = 0.0f;
      for (int l = 1; l <= 3; ++l) {
        u += at(m.rot_earth_to_body, i, l) * motion_vel(k, l);
        w += at(m.euler_rate_matrix, i, l) * motion_vel(k, 3 + l);
      }
      (*body_vel)(k, i) = u;
      (*body_vel)(k, 3 + i) = w;
    }
    for (int32_t j = 7; j <= ndof; ++j) (*body_vel)(k, j) = motion_vel(k, j);
  }
  // 3. Frame velocity: the earth-plane velocity turned into the frame's heading.
  if (st.frame_velocity.size() < static_cast<size_t>(ndof)) st.frame_velocity.allocate(ndof);
  if (st.frame_motion.size() < static_cast<size_t>(ndof)) st.frame_motion.allocate(ndof);
  auto& fv = st.frame_velocity;
  auto& fm = st.frame_motion;
  const float psi = sdis(k, 6);
  for (int32_t j = 1; j <= ndof; ++j) fv(j) = motion_vel(k, j);
  if (in.ILIN == 3) {
    const float xd = motion_vel(k, 1), yd = motion_vel(k, 2);
    fv(1) = std::cos(psi) * xd + std::sin(psi) * yd;
    fv(2) = std::cos(psi) * yd - std::sin(psi) * xd;
  }
  // 4. Frame motion.
  fm(1) = fm(2) = 0.0f;
  for (int32_t j = 3; j <= 5; ++j) fm(j) = sdis(k, j);
  for (int32_t j = 7; j <= ndof; ++j) fm(j) = sdis(k, j);
  fm(6) = grid_heading(in, fv(1), fv(2), psi, fm(6));
}

float grid_heading(const EulerInputs& in, float u, float v, float psi, float heading) {
  if (in.IYAW_SSG == 0) return 0.0f;
  if (in.IYAW_SSG != 1) return in.ILIN != 0 ? psi : 0.0f;
  const float a = u + in.SPEEDX, b = v;
  if (std::fabs(a) <= 1e-8f && std::fabs(b) <= 1e-8f) return 0.0f;
  if (in.ILIN == 3) return std::atan2(-b, a);
  if (in.SPEEDX > 0.0f) return -b / in.SPEEDX;
  return heading;  // no forward speed, a linear run: the frame keeps its heading
}

Mat3 rotation_rate_matrix(int32_t k, const rt::FArray<float, 2>& sdis,
                          const rt::FArray<float, 2>& motion_vel) {
  float ang[3], rate[3];
  const float zero[3] = {0, 0, 0};
  angles_and_rates(k, sdis, motion_vel, ang, rate);
  return rotation_derivatives(ang[0], ang[1], ang[2], rate, zero).dR;
}

Mat3 rotation_accel_matrix(int32_t k, const rt::FArray<float, 2>& sdis,
                           const rt::FArray<float, 2>& motion_vel,
                           const rt::FArray<float, 2>& acc) {
  float ang[3], rate[3];
  angles_and_rates(k, sdis, motion_vel, ang, rate);
  const float a[3] = {acc(k, 4), acc(k, 5), acc(k, 6)};
  return rotation_derivatives(ang[0], ang[1], ang[2], rate, a).ddR;
}

void reduce_symmetric_system(int32_t n, float* A, float* b, int32_t flag, int32_t& m) {
  auto a = [&](int i, int j) -> float& { return A[static_cast<size_t>((i - 1) + n * (j - 1))]; };
  const int keep[3] = {1, 3, 5};
  float sub[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sub[i][j] = a(keep[i], keep[j]);
  float with7[3][2]{};  // column 7 and row 7 against the kept modes
  if (flag == 0)
    for (int i = 0; i < 3; ++i) with7[i][0] = a(keep[i], 7), with7[i][1] = a(7, keep[i]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a(i + 1, j + 1) = sub[i][j];
  b[1] = b[2];
  b[2] = b[4];
  b[5] = 0.0f;
  if (flag == 0) {
    for (int i = 0; i < 3; ++i) a(i + 1, 4) = with7[i][0], a(4, i + 1) = with7[i][1];
    a(4, 4) = 0.0f;
    b[3] = b[6];
    m = 4;
  } else {
    b[3] = 0.0f;
    m = 3;
  }
}

}  // namespace tavik::solve

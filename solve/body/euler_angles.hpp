#pragma once
// Euler angles of the body: roll phi, pitch theta and yaw psi (radians), the
// rotation from body axes to earth axes R = Rz(psi) Ry(theta) Rx(phi), the
// matrix E that maps Euler-angle rates to the body angular velocity
// (omega = E (phi', theta', psi')), its inverse and time derivative, the tilt
// Ry(theta) Rx(phi), and the frame in which the free surface is solved.
// Every 3 x 3 matrix is stored by columns: element (i, j) at i + 3 (j - 1).

#include <array>
#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::solve {

using Mat3 = std::array<float, 9>;

inline float& at(Mat3& m, int i, int j) {
  return m[static_cast<size_t>(i - 1 + 3 * (j - 1))];
}
inline float at(const Mat3& m, int i, int j) {
  return m[static_cast<size_t>(i - 1 + 3 * (j - 1))];
}

// The kinematic matrices of one history level; zero until first formed.
struct KinematicMatrices {
  Mat3 rot_body_to_earth{}, rot_earth_to_body{};                            // R and its transpose
  Mat3 euler_rate_matrix{}, euler_rate_inverse{}, euler_rate_matrix_dot{};  // E, E^-1, dE/dt
  Mat3 tilt_matrix{}, tilt_matrix_t{};  // Ry(theta) Rx(phi) and its transpose
  Mat3 rot_rate_t{};                    // (dR/dt)^T
};

// The state SETEUL forms: the matrices and the free-surface frame.
struct EulerState {
  KinematicMatrices m;
  rt::FArray<float, 1> frame_velocity;  // ndof: velocity of the free-surface frame
  rt::FArray<float, 1> frame_motion;    // ndof: its motion (entry 6 its yaw) [rad, solver lengths]
};

// What SETEUL reads of the run.
struct EulerInputs {
  int32_t ndof = 6;
  int32_t ILIN = 0;      // 0 linear: every matrix is the identity
  float SPEEDX = 0;      // forward speed U [solver units]
  int32_t IYAW_SSG = 0;  // 0 fixed frame heading, 1 heading along the track, other the body yaw
};

// Forms the matrices of level k from sdis(k, 4..6) and motion_vel(k, 4..6),
// the body-axis velocities body_vel(k, .) when body_vel is given (SETEUL2
// passes none) and the free-surface frame.
//   [in] in, k, sdis, motion_vel  [out] body_vel (optional)  [in,out] st
void set_euler_level(const EulerInputs& in, int32_t k, const rt::FArray<float, 2>& sdis,
                     const rt::FArray<float, 2>& motion_vel, rt::FArray<float, 2>* body_vel,
                     EulerState& st);

// The heading of the free-surface frame that IYAW_SSG chooses: 0 fixed, 1
// along the track of the velocity (u, v) relative to the forward speed
// (heading kept when there is neither speed nor a nonlinear run), any other
// value the body yaw psi (0 in a linear run). [rad]
float grid_heading(const EulerInputs& in, float u, float v, float psi, float heading);

// dR/dt at level k.
Mat3 rotation_rate_matrix(int32_t k, const rt::FArray<float, 2>& sdis,
                          const rt::FArray<float, 2>& motion_vel);
// d2R/dt2 at level k from the angles, the rates and the Euler-angle
// accelerations acc(k, 4..6).
Mat3 rotation_accel_matrix(int32_t k, const rt::FArray<float, 2>& sdis,
                           const rt::FArray<float, 2>& motion_vel, const rt::FArray<float, 2>& acc);

// Condenses a motion system A x = b of leading dimension n to the
// longitudinal modes surge, heave, pitch (equations 1, 2, 3); with flag 0
// the first constraint equation of a six-mode system (equation 7) becomes
// equation 4 and m = 4, otherwise m = 3.
//   [in,out] A (n x n by columns), b  [out] m
void reduce_symmetric_system(int32_t n, float* A, float* b, int32_t flag, int32_t& m);

}  // namespace tavik::solve

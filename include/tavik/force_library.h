/*
 * The user force library of tavik_solve.
 *
 * A user library is a shared object that exports CAL_FORCE_DLL. The solver
 * loads it once per run (the name in FILEDLL; a name without a slash is the
 * file of that name in the run's working folder) and calls CAL_FORCE_DLL at
 * every force evaluation with the body state in metres, seconds and degrees.
 * The library returns, for each of its npos points, the force [N] and the
 * moment [N m] in body axes; the solver adds them to the body's forces.
 * A floating-point overflow, division by zero or invalid operation raised
 * during the call, or a NaN or infinite result, stops the run.
 *
 * The test mode of the solver (NPOSDLL < 0) calls the five test entries
 * below instead, once, and ends the run.
 */
#ifndef TAVIK_FORCE_LIBRARY_H
#define TAVIK_FORCE_LIBRARY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * in_loop        1 inside the time loop, 0 at the initial-state evaluation
 * ILIN           0 linear run, 3 nonlinear run
 * npos           number of points N
 * positions      3 x N: x, y, z of each point in body axes [m], point after point
 * wave_input     N: the wave input chosen by DLL_OPTION (0 none, 1 the total
 *                wave elevation at the point, 2 the relative vertical motion) [m]
 * displacement   6: earth-axis x, y, z of the body origin [m], roll, pitch, yaw [deg]
 * velocity       6: body-axis u, v, w [m/s], p, q, r [deg/s]
 * acceleration   6: body-axis translations [m/s^2], rotations [deg/s^2]
 * displacement_integral  6: the time integral of the displacement in
 *                non-dimensional displacement units times seconds
 * track_x, track_y  the moving frame's position in the earth plane [m]
 * speed          forward speed [m/s]
 * time           [s]
 * result         6 x N: Fx, Fy, Fz [N], Mx, My, Mz [N m] of each point, body axes
 */
typedef void (*tavik_cal_force_dll_fn)(int32_t in_loop, int32_t ILIN, int32_t npos,
                                       const float* positions, const float* wave_input,
                                       const float* displacement, const float* velocity,
                                       const float* acceleration,
                                       const float* displacement_integral, float track_x,
                                       float track_y, float speed, float time, float* result);
void CAL_FORCE_DLL(int32_t in_loop, int32_t ILIN, int32_t npos, const float* positions,
                   const float* wave_input, const float* displacement, const float* velocity,
                   const float* acceleration, const float* displacement_integral, float track_x,
                   float track_y, float speed, float time, float* result);

/* Test entries: the larger and the sum of two values, of two pairs, the
 * larger of two integers, and BB = 2 AA of a 4 x 3 array (column order). */
typedef void (*tavik_max2_fn)(float a, float b, float* result);
typedef void (*tavik_sum2_fn)(float a, float b, float* result);
typedef void (*tavik_sum2new_fn)(const float* AA, const float* BB, float* CC);
typedef void (*tavik_max2int_fn)(int32_t i, int32_t j, int32_t* result);
typedef void (*tavik_array_fn)(const float* AA, float* BB);
void MAX2(float a, float b, float* result);
void SUM2(float a, float b, float* result);
void SUM2NEW(const float* AA, const float* BB, float* CC);
void MAX2INT(int32_t i, int32_t j, int32_t* result);
void ARRAY(const float* AA, float* BB);

#ifdef __cplusplus
}
#endif

#endif

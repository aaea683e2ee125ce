#pragma once
// The exact one-dimensional shallow-water Riemann problem of the deck flow:
// a left and a right constant state (depth d, velocity u along the sweep)
// under a local vertical acceleration of gravity g, beds dry on the right
// included, sampled at time dt/2 and distance theta * delta from the face.
// States in single precision; the two root searches in double precision.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavik::solve {

// The sampled state and the largest step it allows, h / (c + |u|) with
// h = delta / 2 (the largest float for a dry sample). Needs d_R <= d_L: a
// caller with the deeper state on the right mirrors the problem. A negative
// g stops the run (status 2) with its ERROR line on debug.log.
//   [in] theta, g, delta, dt, d_R, u_R, d_L, u_L  [out] d, u, s_lim
void shallow_water_riemann(float theta, float g, float delta, float dt, float d_R, float u_R,
                           float d_L, float u_L, float& d, float& u, float& s_lim);

// The same for many problems at once, each sample exactly the one above;
// their root searches interleaved, which lets a line of cells overlap them.
struct RiemannProblem {
  float theta, g, delta, dt, d_R, u_R, d_L, u_L;
};
struct RiemannSample {
  float d = 0, u = 0, s_lim = 0;
};
inline constexpr size_t riemann_batch = 128;  // problems searched together
void shallow_water_riemann_many(std::span<const RiemannProblem> problems,
                                std::span<RiemannSample> samples);

// The right-shock equation sqrt(2J - 2) + M - (J + 1)/(4M) = A with
// J = sqrt(8 M^2 + 1), searched from M = 1 (halving, unit steps, then false
// position to a residual below 1e-5).
//   [in] A  [out] M, w = M - (J + 1)/(4M), J
void shock_mach_solve(float A, float& M, float& w, float& J);

// The two-shock depth: the d with jump(d, d_L) + jump(d, d_R) = du, where
// jump(d, d_k) = sqrt(g/2 (d - d_k)^2 (d + d_k) / (d d_k)), searched from the
// start d upward in unit steps from the lower bracket d_L, then by false
// position to a residual below 1e-5. Returns jump(d, d_R) at the root.
//   [in] du, g, d_R, d_L  [in,out] d
float two_shock_depth_solve(float du, float g, float d_R, float& d, float d_L);

// The same two equations by the Pegasus method on the bracket [x1, x2]: the
// root in x2, the retained end in x1. After 100 iterations a line on
// debug.log and the last iterate.
void pegasus1(float& x1, float& x2, float A);
void pegasus2(float& x1, float& x2, float du, float g, float d_L, float d_R);

}  // namespace tavik::solve

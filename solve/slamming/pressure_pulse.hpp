#pragma once
// The pressure-pulse formulation: an inflow law Vr(h) = sum_j vi_cof(j) h^(j-1)
// fitted over the time step for an assumed relative acceleration, and the
// mean pressure of the step per contour point as a linear function of that
// acceleration, p(a) = puls1 + puls2 a.

#include <array>
#include <cstdint>

#include "solve/slamming/slam_data.hpp"

namespace tavik::solve::slamming {

inline constexpr int32_t vi_cof_unit = 601;  // "vi_cof.dat", the fit's trace

struct InflowLaw {
  double h1 = 0;                        // immersion at the end of the step
  std::array<double, NGAMMA> vi_cof{};  // the first ngamma entries are set
};

// Fits the law for the section now at immersion h0 with relative vertical
// velocity Vr0 and assumed relative acceleration a over the step dt from t:
// passes exactly through (h0, Vr0) and (h1, Vr0 + a dt). Three gamma
// functions: the closed form (traced on vi_cof.dat); other counts: the
// constrained least squares of LAPACK's DGGLSE. A section that does not move
// relative to the water over the step (h1 = h0) keeps Vr(h) = Vr0; a sample
// landing on h0 or h1 is left out of the closed form's curvature.
InflowLaw find_vi_cof(int32_t msg_unit, const slam_section& section, double Vr0, double a,
                      double h0, double t, double dt);

// Fills snap's puls1 and puls2 from the two fits (a1 -> h1, v1; a2 -> h2, v2;
// a2 != a1); traces on debug.log when debuglog is on.
void PRS_PULS(double h0, double h1, double h2, double a1, double a2,
              const std::array<double, NGAMMA>& v1_cof, const std::array<double, NGAMMA>& v2_cof,
              double dt, const slam_section& section, bem2d_snapshot& snap, bool debuglog);

}  // namespace tavik::solve::slamming

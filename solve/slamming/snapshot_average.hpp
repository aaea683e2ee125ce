#pragma once
// A section's 2-D water-entry solution carried over to the hull panels of its
// box: weighted means of the snapshot over the contour points near a panel
// centre in the y-z plane; the vertical 2-D force of the section.

#include <cstdint>
#include <string>

#include "solve/slamming/slam_data.hpp"

namespace tavik::solve::slamming {

struct PointPair {
  double a = 0, b = 0;
};

// Means of Cs and Psi over the run of contour points around the nearest one
// that lie within r2 (squared radius) and between zmin and zmax; s tilts the
// query height by s (xc - x). With `ordered` the search uses S.contour,
// which must have been rebuilt from S's points since they last changed: the
// nearest point found from fewer distances and the last panel's result
// taken again for the same query (the same values as without).
PointPair SNAPSHOT_AT_PANEL(double x, double y, double z, double s, double zmin, double zmax,
                            double r2, const bem2d_snapshot& S, bool ordered = false);
// Means of puls1 and puls2 over the run of points within r2.
PointPair SNAPSHOT_PULS_AT_POINT(double x, double y, double z, double s, double r2,
                                 const bem2d_snapshot& S, bool ordered = false);
// Means of Cs and Psi over the run of points within r2.
PointPair SNAPSHOT_COEF_AT_POINT(double x, double y, double z, double s, double r2,
                                 const bem2d_snapshot& S);
double WEIGHTED_MEAN(const Vec<double>& w, const Vec<double>& v);

// Vertical force per unit length of the 2-D pressure psi (a2 - a1) +
// max(cs, 0) min(V, 0)^2 / 2 over the contour [head x solver length].
double SECTION_FORCE_2D(const bem2d_snapshot& S, double V, double a1, double a2);

// The snapshot's interpolation against rows k and k + 1 of its table (old
// layout), on the slamming debug file when it is open: each value and
// whether it lies between the two rows' values.
void SNAPSHOT_CHECK_PRINT(int32_t k, const bem2d_snapshot& S, const bem2d_table& tab);

// The snapshot as np - 1 quadrilateral strips over the box length, tilted by
// the slope s, in the panel-file layout; and the nodal 2-D pressures of
// those strips, node by node (np >= 2). Each opens its file (replace),
// writes and closes it; a failure stops naming the file.
void WRITE_SNAPSHOT_STRIPS(const bem2d_snapshot& S, double s, const std::string& name,
                           int32_t unit);
void WRITE_SNAPSHOT_PRESSURE(const bem2d_snapshot& S, double V, double a1, double a2,
                             const std::string& name, int32_t unit);

}  // namespace tavik::solve::slamming

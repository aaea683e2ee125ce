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

}  // namespace tavik::solve::slamming

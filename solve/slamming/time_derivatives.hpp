#pragma once
// Time derivatives of a section history at t0 from the values at the current,
// last and second-last step (times t0, t1, t2; a negative time means no value
// yet): one-sided while the history is short, the three-point formulas on
// uneven spacing after that.

namespace tavik::solve::slamming {

inline double first_time_derivative(double y0, double y1, double y2, double t0, double t1,
                                    double t2) {
  if (t1 < 0 && t2 < 0) return 0.0;
  if (t1 >= 0 && t2 < 0) return (y0 - y1) / (t0 - t1);
  const double D1 = t1 - t0, D2 = t2 - t0;
  return ((y2 - y0) * D1 * D1 + (y0 - y1) * D2 * D2) / (D1 * (t1 - t2) * D2);
}

inline double second_time_derivative(double y0, double y1, double y2, double t0, double t1,
                                     double t2) {
  if (t2 < 0) return 0.0;
  return 2.0 * ((y0 - y2) * (t1 - t0) - (y0 - y1) * (t2 - t0)) /
         ((t1 - t0) * (t2 - t0) * (t1 - t2));
}

}  // namespace tavik::solve::slamming

#pragma once
// Equal-arc-length resampling of a three-dimensional polyline, used for every
// grid line of the hull patches and for the waterline-direction lines of the
// free-surface sheets. Single precision throughout.

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/farray.hpp"

namespace tavik::mesh {

// Where a resampling is asked for, so that a degenerate line can be reported
// by patch (or sheet) and curve (or line) before the run stops.
struct ResampleSite {
  std::string_view routine;  // calling routine, e.g. "make_wet_hull_mesh"
  std::string_view patch_word = "patch";
  int32_t patch = 0;  // patch or sheet number
  std::string_view curve_word = "curve";
  int32_t curve = 0;  // curve, row or line number
};

// Outcome of the checked resampling.
enum class ResampleStatus : int32_t {
  ok = 0,
  too_few_input_points = 1,  // n < 2 with m >= 1: a single point has no length to divide
  one_output_point = 2,      // m == 1: the spacing L/(m-1) is undefined
  arrays_too_short = 3,      // x, y, z shorter than max(n, m) or arc, wx, wy, wz shorter than n
};

// Replaces the n points in x, y, z by m points equally spaced in cumulative
// chord length (in place).
//   [in]     n          number of input points
//   [in,out] x, y, z    the n input points; on return the first m entries hold the output
//   [in]     m          number of output points; m <= 0 leaves x, y, z unchanged
//   [out]    arc        cumulative chord length of the input points, arc[0] = 0
//   [out]    wx, wy, wz copies of the input points (work space)
// Returns the status without reporting; nothing is written unless it is ok.
ResampleStatus resample_polyline_checked(int32_t n, std::span<float> x, std::span<float> y,
                                         std::span<float> z, int32_t m, std::span<float> arc,
                                         std::span<float> wx, std::span<float> wy,
                                         std::span<float> wz);

// As resample_polyline_checked; a degenerate resampling (one input point,
// one output point, arrays too short) is reported in the listing with the
// site and stops the run with the error status.
void resample_polyline(int32_t n, std::span<float> x, std::span<float> y, std::span<float> z,
                       int32_t m, std::span<float> arc, std::span<float> wx, std::span<float> wy,
                       std::span<float> wz, const ResampleSite& site);

// Convenience form on whole one-dimensional arrays (lower bound 1 each).
void resample_polyline(int32_t n, rt::FArray<float, 1>& x, rt::FArray<float, 1>& y,
                       rt::FArray<float, 1>& z, int32_t m, rt::FArray<float, 1>& arc,
                       rt::FArray<float, 1>& wx, rt::FArray<float, 1>& wy, rt::FArray<float, 1>& wz,
                       const ResampleSite& site);

// Writes the "ERROR:" lines of a failed resampling to the listing (unit 6).
void report_resample_failure(ResampleStatus status, int32_t n, int32_t m, const ResampleSite& site);

}  // namespace tavik::mesh

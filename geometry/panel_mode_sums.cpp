#include "geometry/panel_mode_sums.hpp"

#include "runtime/text.hpp"

namespace tavik::geometry {
namespace {

constexpr float wet_pressure = 1e-7f;

// C(:, k) -= n(:) * w(k) for every mode k: a rank-one update of C, with
// w(k) = weight(k) formed on the stack in chunks of modes.
template <class Weight>
void subtract_outer(int32_t ndof, const float* __restrict n, Weight weight,
                    float* __restrict C) {
  constexpr int32_t chunk = 128;
  float w[chunk];
  for (int32_t k0 = 0; k0 < ndof; k0 += chunk) {
    const int32_t nk = ndof - k0 < chunk ? ndof - k0 : chunk;
    for (int32_t k = 0; k < nk; ++k) w[k] = weight(k0 + k + 1);
    for (int32_t k = 0; k < nk; ++k) {
      float* __restrict c = C + int64_t{k0 + k} * ndof;
      const float wk = w[k];
      for (int32_t i = 0; i < ndof; ++i) c[i] -= n[i] * wk;
    }
  }
}

}  // namespace

bool slamming_computed(const std::string& FILE_SLAM) {
  const std::string_view s = rt::trim_right(FILE_SLAM);
  return s != "0" && s != "DumpNoCalc";
}

void panel_mode_sums(const PanelModeSumInputs& in, PanelModeSums& out) {
  const PANEL_ARRAYS& pa = *in.pa;
  const int32_t ndof = in.ndof;
  const bool slam = slamming_computed(in.FILE_SLAM);
  auto wet = [&](int32_t j) { return in.pressure[pa.body_pan(j) - 1] >= wet_pressure; };
  out.C.fill(0.0f);
  if (slam) out.B.fill(0.0f);
  if (in.GEOPRESS) out.G.fill(0.0f);

  const int32_t half = in.nbody / 2;
  const bool hull_test = in.DRY_PRESS != 3 && in.DRY_PRESS != 5;
  for (int32_t j = 1; j <= in.nbody; ++j) {
    if (hull_test && !wet(j)) continue;
    const float a = pa.body_area(j);
    // The mirror half takes its twin's mode quantity, antisymmetric modes
    // with the sign turned.
    const bool mirror = in.isym == 1 && j > half;
    const int32_t g = pa.body_slot(mirror ? j - half : j);
    subtract_outer(ndof, &pa.body_nvec(1, j), [&](int32_t k) {
      const float t = (*in.hull_modes)(k, g) * a;
      return mirror && !pa.mode_sym(k) ? -t : t;
    }, out.C.data());
  }
  if (slam) {
    for (int32_t j = 1; j <= in.list_length; ++j) {
      const bool counts = in.DRY_PRESS == 5 || (in.DRY_PRESS == 3 && j <= in.nbody) || wet(j);
      if (!counts) continue;
      const float a = pa.body_area(j);
      subtract_outer(ndof, &pa.body_nvec(1, j),
                     [&](int32_t k) { return (*in.slam_modes)(k, j) * a; }, out.B.data());
    }
  }
  if (in.GEOPRESS) {
    for (int32_t i = 1; i <= in.npan_dry; ++i) {
      const int32_t j = in.nbody + i;
      if (in.DRY_PRESS != 5 && !wet(j)) continue;
      const float a = pa.body_area(j);
      subtract_outer(ndof, &pa.body_nvec(1, j),
                     [&](int32_t k) { return (*in.dry_modes)(k, i) * a; }, out.G.data());
    }
  }
  out.M = out.C;
  if (slam)
    for (size_t e = 0; e < out.M.size(); ++e) out.M.data()[e] += out.B.data()[e];
}

}  // namespace tavik::geometry

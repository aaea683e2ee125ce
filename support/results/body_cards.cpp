#include "support/results/body_cards.hpp"

#include <cmath>

#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "support/results/record_writers.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::support {

namespace {

constexpr float deg = card_pi / 180.0f;

}  // namespace

void to_body_frame(const LoadingCondition& lc, float& x, float& y, float& z) {
  support::to_local_coords(x, y, z, lc.dx, lc.dy, lc.dz, lc.heel * deg, lc.trim * deg,
                           lc.rotz * deg, lc.rotate_first);
}

std::array<float, 16> body_placement_matrix(const LoadingCondition& lc, float SL) {
  const float a = lc.heel * deg, b = lc.trim * deg, c = lc.rotz * deg;
  const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b),
              sc = std::sin(c), cc = std::cos(c);
  float tx = lc.dx, ty = lc.dy, tz = lc.dz;
  if (lc.rotate_first) support::to_global_coords(tx, ty, tz, 0.0f, 0.0f, 0.0f, a, b, c, false);
  return {cb * cc,
          sa * sb * cc - ca * sc,
          ca * sb * cc + sa * sc,
          0.0f,
          cb * sc,
          sa * sb * sc + ca * cc,
          ca * sb * sc - sa * cc,
          0.0f,
          -sb,
          sa * cb,
          ca * cb,
          0.0f,
          tx * SL,
          ty * SL,
          tz * SL,
          1.0f};
}

std::array<float, 31> body_card_values(float body, const BodyParticulars& b,
                                       const LoadingCondition& lc, float SL, float SM) {
  std::array<float, 31> v{};
  v[0] = body;
  v[1] = b.length * SL;
  v[2] = b.mass * SM;
  v[3] = b.wetted_area * SL * SL;
  v[4] = b.waterplane_area * SL * SL;
  v[5] = b.volume * SL * SL * SL;
  size_t k = 6;
  for (const std::array<float, 3>& p : {b.cog, b.cob, b.mrp}) {
    float x = p[0], y = p[1], z = p[2];
    to_body_frame(lc, x, y, z);
    v[k++] = x * SL;
    v[k++] = y * SL;
    v[k++] = z * SL;
  }
  const std::array<float, 16> m = body_placement_matrix(lc, SL);
  for (float e : m) v[k++] = e;
  return v;
}

bool read_geo_panel(int32_t unit, GeoPanel& p) {
  for (auto& c : p.corner)
    if (!rt::read_list(unit, c[0], c[1], c[2]).ok()) return false;
  return rt::read_list(unit, p.centroid[0], p.centroid[1], p.centroid[2]).ok() &&
         rt::read_list(unit, p.normal[0], p.normal[1], p.normal[2]).ok() &&
         rt::read_list(unit, p.area).ok();
}

void write_panel_cards(std::string_view file, int32_t geo_unit, float SL, int32_t& npanels,
                       int32_t& status) {
  npanels = 0;
  status = 0;
  rt::OpenSpec spec;
  spec.file = std::string(file);
  spec.status = rt::FileStatus::Old;
  spec.action = rt::Action::Read;
  if (!rt::open_unit(geo_unit, spec).ok()) {
    status = -1;
    return;
  }
  int32_t n = 0;
  if (!rt::read_list(geo_unit, n).ok() || n < 0) {
    (void)rt::close_unit(geo_unit);
    status = -2;
    return;
  }
  npanels = n;
  for (int32_t i = 1; i <= n; ++i) {
    GeoPanel g;
    if (!read_geo_panel(geo_unit, g)) {
      status = -2;
      break;
    }
    const auto& corner = g.corner;
    const auto& centroid = g.centroid;
    const auto& normal = g.normal;
    const float area = g.area;
    std::array<float, 25> rec = {25.0f,
                                 1.0f,
                                 static_cast<float>(i),
                                 1.0f,
                                 area * SL * SL,
                                 static_cast<float>(i),
                                 1.0f,
                                 centroid[0] * SL,
                                 centroid[1] * SL,
                                 centroid[2] * SL,
                                 normal[0],
                                 normal[1],
                                 normal[2]};
    for (int j = 0; j < 3; ++j)
      for (int c = 0; c < 4; ++c) rec[static_cast<size_t>(13 + 4 * j + c)] = corner[c][j] * SL;
    int32_t nrec = 25, flag = 0;
    PRES73("W1PANEL", nrec, rec, nrec, flag);
    if (flag != 0) {
      status = flag;
      break;
    }
  }
  (void)rt::close_unit(geo_unit);
}

}  // namespace tavik::support

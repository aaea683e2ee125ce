#include "setup/control_surface_reader.hpp"

#include <array>
#include <cmath>
#include <cstdlib>

#include "runtime/list_directed.hpp"
#include "setup/control_surface.hpp"
#include "setup/setup_state.hpp"

namespace tavik::setup {

CsPanelCollector::CsPanelCollector(int32_t lun, float ALENGTH, int32_t isym)
    : lun_(lun), ALENGTH_(ALENGTH), isym_(isym) {}

void CsPanelCollector::add_element(int32_t type, int32_t marker,
                                   std::span<const std::array<float, 3>> nodes) {
  const int32_t t = std::abs(type);
  if (t != 24 && t != 25)
    cs_error_stop(lun_, reader_header,
                  {"Element type not supported!",
                   "Only flat quadrilateral or triangulr thin shell elements are supported"});
  if (marker == 0) return;  // not part of the control surface
  const size_t k = nodes.size();
  std::array<float, 3> P[5]{};
  float sum[3] = {0, 0, 0};
  for (size_t i = 0; i < k && i < 4; ++i) {
    float p[3] = {nodes[i][0] / ALENGTH_, nodes[i][1] / ALENGTH_, nodes[i][2] / ALENGTH_};
    cs_point_to_local(p);
    if (p[2] > cs_reader_tolerance)
      cs_error_stop(lun_, reader_header,
                    {"Panel node is found above the mean free surface!",
                     "Mesh shall be created only up to the mean free surface!"},
                    false);
    if (isym_ == 1 && p[1] < -cs_reader_tolerance)
      cs_error_stop(lun_, reader_header,
                    {"The corresponding section model is symmetrical against y=0 plane, node with "
                     "y<0 is not allowed!",
                     "Check the quality of the input control surface model!"},
                    false);
    P[i] = {p[0], p[1], p[2]};
    for (int c = 0; c < 3; ++c) sum[c] += p[c];
  }
  const float sign = marker > 0 ? -1.0f : 1.0f;  // a positive marker faces the other side
  // waterline segments: sides with both ends on the mean free surface
  for (size_t i = 0; i < k; ++i) {
    const std::array<float, 3>& a = P[i];
    const std::array<float, 3>& b = P[(i + 1) % k];
    if (!(std::fabs(a[2]) < cs_reader_tolerance && std::fabs(b[2]) < cs_reader_tolerance)) continue;
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    const float l = std::sqrt(dx * dx + dy * dy);
    wl_mid_.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2});
    wl_length_.push_back(l);
    wl_normal_.push_back({sign * dy / l, sign * -dx / l});
  }
  const float corners = t == 24 ? 4.0f : 3.0f;
  centre_.push_back({sum[0] / corners, sum[1] / corners, sum[2] / corners});
  std::array<float, 3> n;
  float area;
  if (t == 24) {
    quad_normal(P[0].data(), P[1].data(), P[2].data(), P[3].data(), n.data());
    area = quad_area(P[0].data(), P[1].data(), P[2].data(), P[3].data());
  } else {
    quad_normal(P[0].data(), P[1].data(), P[2].data(), P[0].data(), n.data());
    area = std::sqrt(triAreaSquared3(P[0].data(), P[1].data(), P[2].data()));
  }
  for (float& v : n) v *= sign;
  normal_.push_back(n);
  area_.push_back(area);
}

void CsPanelCollector::finish() {
  if (wl_length_.empty())
    cs_error_stop(lun_, reader_header,
                  {"Waterline segments not found!",
                   "FEM file shall be given in the input coordinate, also...",
                   "There shall be panels with their sides align with water line"},
                  false);
  if (area_.empty())
    cs_error_stop(lun_, reader_header,
                  {"No valid shell panels found!",
                   "Make sure dummy hydro pressure is assign with LC No.1!"},
                  false);
  // Green's theorem: both sums are the enclosed waterplane area.
  float Ax = 0, Ay = 0;
  for (size_t j = 0; j < wl_length_.size(); ++j) {
    Ax += wl_mid_[j][0] * wl_length_[j] * wl_normal_[j][0];
    Ay += wl_mid_[j][1] * wl_length_[j] * wl_normal_[j][1];
  }
  if (!(std::fabs((Ax - Ay) / Ax) <= cs_reader_tolerance))
    cs_error_stop(lun_, reader_header,
                  {"Waterline area not closed!", "Check the quality of the input control surface model!"},
                  false);
  // The divergence theorem: the enclosed volume from each coordinate.
  float V[3] = {0, 0, 0};
  for (size_t k = 0; k < area_.size(); ++k)
    for (int c = 0; c < 3; ++c) V[c] += centre_[k][c] * area_[k] * normal_[k][c];
  if (!(std::fabs((V[0] - V[1]) / V[2]) <= cs_reader_tolerance) ||
      !(std::fabs((V[0] - V[2]) / V[2]) <= cs_reader_tolerance))
    cs_error_stop(lun_, reader_header,
                  {"Enclosed volumn within the control surface not equal from the integration in "
                   "x y and z directions!",
                   "Check the quality of the input control surface model!"},
                  false);
  const int32_t nwlseg = segments(), ncspan = panels();
  rt::write_list(lun_, "      ");
  rt::write_list(lun_, " *** There are in total ", nwlseg, "waterline segments and");
  rt::write_list(lun_, std::string(24, ' '), ncspan, "plane surface elements identified!");
  rt::write_list(lun_, "      ");
  if (!allocate_control_surface_model(ncspan, nwlseg))
    cs_error_stop(lun_, reader_header, {"Can't Allocate required memory!"});
  ControlSurfaceModel& m = control_surface_model;
  for (int32_t k = 1; k <= ncspan; ++k)
    for (int c = 1; c <= 3; ++c) {
      m.cs_pan_centre(c, k) = centre_[k - 1][c - 1];
      m.cs_pan_normal(c, k) = normal_[k - 1][c - 1];
      m.cs_pan_area(k) = area_[k - 1];
    }
  for (int32_t j = 1; j <= nwlseg; ++j)
    for (int c = 1; c <= 2; ++c) {
      m.cs_wl_mid(c, j) = wl_mid_[j - 1][c - 1];
      m.cs_wl_normal(c, j) = wl_normal_[j - 1][c - 1];
      m.cs_wl_length(j) = wl_length_[j - 1];
    }
  *this = CsPanelCollector(lun_, ALENGTH_, isym_);  // the working lists go
}

}  // namespace tavik::setup

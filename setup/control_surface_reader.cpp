/*
 * Control runs from gencs_fromfem, which guards against failed allocation, into
 * read_predefined_surface, which starts the toolkit, loads the card file into its scratch database
 * and walks the elements of the single superelement. Each element goes to a CsPanelCollector,
 * which scales and turns its nodes, gathers panels and waterline segments in growing lists, and
 * stops the run on bad geometry. Once the elements are in, the toolkit is closed and finish()
 * tests the lists for closure, then allocates and fills the shared control_surface_model. The
 * model is therefore written only from a surface that passed every check.
 */
#include "setup/control_surface_reader.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <new>

#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "setup/control_surface.hpp"
#include "setup/setup_state.hpp"
#include "support/results/result_files.hpp"
#include "support/run/message.hpp"
#include "support/toolkit/element_loads.hpp"
#include "support/toolkit/element_types.hpp"
#include "support/toolkit/model_access.hpp"
#include "support/toolkit/model_loading.hpp"
#include "support/toolkit/toolkit_start.hpp"

namespace tavik::setup {

CsPanelCollector::CsPanelCollector(int32_t lun, float ALENGTH, int32_t isym)
    : lun_(lun), ALENGTH_(ALENGTH), isym_(isym) {}

// The type is tested before the marker, so an element of another type stops the run even when it
// carries no pressure. With marker 0 the nodes are never looked at and may be empty.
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
    // Scaling comes first because the tolerance below is non-dimensional: with ALENGTH = 200 m,
    // 1e-4 allows a node 0.02 m above the surface. A node within the tolerance keeps its own z and
    // is not moved to 0.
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
  // One sign serves both the panel and its waterline side, since the two helper normals agree for
  // a wall. Corners (1,0,0), (1,1,0), (1,1,-1), (1,0,-1) give +x from quad_normal, and the side
  // from (1,0) to (1,1) gives (dy, -dx) = (1, 0), also +x. A positive marker turns both to -x, so
  // changing the corner order or one formula alone would break the closure sums.
  const float sign = marker > 0 ? -1.0f : 1.0f;  // a positive marker faces the other side
  // waterline segments: sides with both ends on the mean free surface
  for (size_t i = 0; i < k; ++i) {
    const std::array<float, 3>& a = P[i];
    // The modulo closes the outline, pairing the last node with the first.
    const std::array<float, 3>& b = P[(i + 1) % k];
    if (!(std::fabs(a[2]) < cs_reader_tolerance && std::fabs(b[2]) < cs_reader_tolerance)) continue;
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    const float l = std::sqrt(dx * dx + dy * dy);
    wl_mid_.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2});
    wl_length_.push_back(l);
    float n[2];
    waterline_normal(dx, dy, l, n);
    wl_normal_.push_back({sign * n[0], sign * n[1]});
  }
  // The centre is the plain mean of the corners, so the divisor has to match the number of nodes
  // summed above.
  const float corners = t == 24 ? 4.0f : 3.0f;
  centre_.push_back({sum[0] / corners, sum[1] / corners, sum[2] / corners});
  std::array<float, 3> n;
  float area;
  if (t == 24) {
    quad_normal(P[0].data(), P[1].data(), P[2].data(), P[3].data(), n.data());
    area = quad_area(P[0].data(), P[1].data(), P[2].data(), P[3].data());
  } else {
    // Repeating the first corner as the fourth reduces the formula to (P0 - P1) x (P2 - P0), which
    // is the triangle's normal with the same orientation as a quadrilateral numbered the same way
    // round.
    quad_normal(P[0].data(), P[1].data(), P[2].data(), P[0].data(), n.data());
    // The helper returns the squared area, hence the root.
    area = std::sqrt(triAreaSquared3(P[0].data(), P[1].data(), P[2].data()));
  }
  // Only the normal takes the sign; the area stays non-negative, and the sums in finish() rely on
  // that.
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
    cs_error_stop(
        lun_, reader_header,
        {"No valid shell panels found!", "Make sure dummy hydro pressure is assign with LC No.1!"},
        false);
  // Green's theorem: both sums are the enclosed waterplane area.
  float Ax = 0, Ay = 0;
  // A half body needs no segments along y = 0: there y is 0 and the normal has no x part, so both
  // terms vanish. For a waterline with x from -1 to 1 and y from 0 to 1, Ax = 1*1*1 + (-1)*1*(-1)
  // = 2 and Ay = 1*2*1 = 2.
  for (size_t j = 0; j < wl_length_.size(); ++j) {
    Ax += wl_mid_[j][0] * wl_length_[j] * wl_normal_[j][0];
    Ay += wl_mid_[j][1] * wl_length_[j] * wl_normal_[j][1];
  }
  // Written as a negated <= so that a NaN also stops the run, for instance 0/0 when both sums are
  // zero.
  if (!(std::fabs((Ax - Ay) / Ax) <= cs_reader_tolerance))
    cs_error_stop(
        lun_, reader_header,
        {"Waterline area not closed!", "Check the quality of the input control surface model!"},
        false);
  // The divergence theorem: the enclosed volume from each coordinate.
  float V[3] = {0, 0, 0};
  // The open top at z = 0 and, for a half body, the open side at y = 0 add nothing to any of the
  // three sums, so they need no panels. A box 2 by 2 in plan and 1 deep gives 4 from each
  // coordinate; for z it is the bottom alone, (-1)*4*(-1).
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
  // Allocation also sets ncspan and nwlseg in the run state, which stay at zero until this point.
  if (!allocate_control_surface_model(ncspan, nwlseg))
    cs_error_stop(lun_, reader_header, {"Can't Allocate required memory!"});
  ControlSurfaceModel& m = control_surface_model;
  // The model's arrays count from 1 and the working lists from 0, hence the shifts by one.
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

namespace {

// The model file of the toolkit's scratch database (the first of its eight
// MD-file units, 12 .. 19).
constexpr int32_t model_file = 1;

// The toolkit's database and its files closed, so that the units it took
// are free for the journals and no scratch file stays behind.
void close_toolkit_files() {
  int32_t flag = 0;
  support::CLOS73(1, flag);
}

// The toolkit is closed first because cs_error_stop does not return.
[[noreturn]] void toolkit_failure(int32_t lun, std::string_view what, int32_t status) {
  close_toolkit_files();
  cs_error_stop(lun, reader_header,
                {what, "status " + std::to_string(status) +
                           ": see the toolkit's lines above; check the card file T7304.FEM!"},
                false);
}

}  // namespace

namespace {

void read_predefined_surface(int32_t lun, float ALENGTH, int32_t isym);

}  // namespace

void gencs_fromfem(int32_t lun, float ALENGTH, int32_t isym) {
  try {
    read_predefined_surface(lun, ALENGTH, isym);
  } catch (const std::bad_alloc&) {
    close_toolkit_files();
    cs_error_stop(lun, reader_header, {"Can't Allocate required memory!"});
  }
}

namespace {

void read_predefined_surface(int32_t lun, float ALENGTH, int32_t isym) {
  setup_run_state.ncspan = 0;
  setup_run_state.nwlseg = 0;
  rt::write_list(lun, "        ----------------------------------------------------------");
  rt::write_list(lun, "        Reading data from predefined control surface T7304.FEM ...");
  rt::write_list(lun, "        ----------------------------------------------------------");
  // toolkit messages reach the listing
  int32_t nstars = 5, mstaru = 5;
  support::MESSAG(lun, nstars, mstaru);
  support::MSGDSU(2);
  int32_t nscr = 100, status = 0;
  const std::array<int32_t, 2> control_units{7, 8};
  const std::array<int32_t, 8> md_units{-12, -13, -14, -15, -16, -17, -18, -19};
  support::QIFTOL(lun, lun, nscr, control_units, 8, md_units, status);
  if (status != 0) toolkit_failure(lun, "The interface-file toolkit could not be started,", status);
  support::GEOSIN("", 7304, model_file, input::get_free_unit(), status);
  if (status != 0)
    toolkit_failure(lun, "The control surface model T7304.FEM could not be read,", status);
  support::GEOSET("", model_file, model_file, status);
  if (status != 0)
    toolkit_failure(lun, "The control surface model T7304.FEM could not be opened,", status);

  int32_t ntyp = 0;
  // A count of zero is refused here as well as a count above one.
  support::GEONSE(ntyp);
  if (ntyp != 1) {
    close_toolkit_files();
    cs_error_stop(lun, reader_header,
                  {"More than one superelements are found in the control surface model!"});
  }
  int32_t itnum = 0, nocc = 0, nel = 0, nnod = 0, lmax = 0;
  support::GEOSEL(1, itnum, nocc, nel, nnod, lmax);
  if (nocc != 1) {
    close_toolkit_files();
    cs_error_stop(lun, reader_header,
                  {"More than one occurences are found in the control surface model!"});
  }
  support::GEOCUR(1, 1);
  CsPanelCollector collector(lun, ALENGTH, isym);
  std::array<int32_t, support::max_element_nodes> nodes{};
  std::vector<std::array<float, 3>> xyz;
  for (int32_t e = 1; e <= nel; ++e) {
    int32_t iext = 0, type = 0, k = 0;
    support::GEOELE(e, iext, type, k, nodes);
    const bool shell = std::abs(type) == 24 || std::abs(type) == 25;
    int32_t marker = 0;
    if (shell) support::GEOELL(e, marker);
    xyz.clear();
    // Coordinates are fetched only for marked shells; for the rest the collector gets an empty
    // list, which it does not read.
    if (marker != 0)
      for (int32_t i = 0; i < k; ++i) {
        std::array<float, 3> p{};
        int32_t external = 0;
        support::GEONOD(nodes[i], external, p);
        xyz.push_back(p);
      }
    // add_element will not return for this type, so this is the last chance to close the files.
    if (!shell) close_toolkit_files();  // the element's type stops the run
    collector.add_element(type, marker, xyz);
  }
  // The collector holds its own copies by now, so finish() needs nothing from the toolkit, and a
  // failed check there stops the run with the files already closed.
  close_toolkit_files();
  collector.finish();
}

}  // namespace

}  // namespace tavik::setup

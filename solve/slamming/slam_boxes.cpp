#include "solve/slamming/slam_boxes.hpp"

#include <algorithm>
#include <new>
#include <span>
#include <string_view>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "solve/slamming/slam_messages.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve::slamming {

std::string slam_panel_file_name(int32_t isec) {
  return rt::format("(A,I3.3,A)", std::string_view("slamming_panels"), isec,
                    std::string_view(".geo"));
}

namespace {

Vec3 centre_of(const HullPanels& h, int32_t i) {
  const int32_t k = (*h.point_list_index)(i);
  return {(*h.points)(1, k), (*h.points)(2, k), (*h.points)(3, k)};
}

[[noreturn]] void empty_box(int32_t msgunit, int32_t isec, const slam_box& b) {
  const auto v = box_vertices(b);
  auto extreme = [&](int c, bool largest) {
    double r = v[0][size_t(c)];
    for (const Vec3& p : v) r = largest ? std::max(r, p[size_t(c)]) : std::min(r, p[size_t(c)]);
    return r;
  };
  (void)rt::write_list(msgunit, "ERROR: Error detected in GET_SLAMGEO");
  (void)rt::write_list(msgunit, "No Yorl panels in slamming box!");
  (void)rt::write_list(msgunit, "Slamming box index = ", isec);
  (void)rt::write_list(msgunit, "Center of box = ", b.xc, b.yc, b.zc);
  (void)rt::write_list(msgunit, "Box vertices:");
  (void)rt::write_list(msgunit, "xmin = ", extreme(0, false));
  (void)rt::write_list(msgunit, "xmax = ", extreme(0, true));
  (void)rt::write_list(msgunit, "ymin = ", extreme(1, false));
  (void)rt::write_list(msgunit, "ymax = ", extreme(1, true));
  (void)rt::write_list(msgunit, "zmin = ", extreme(2, false));
  (void)rt::write_list(msgunit, "zmax = ", extreme(2, true));
  support::error_stop();
}

}  // namespace

void GET_SLAMGEO(int32_t nmode, int32_t msgunit, int32_t isec, slam_panel_set& set,
                 const HullPanels& hull, const slam_section& section) {
  const slam_box& box = section.tab.box;
  int32_t npan = 0;
  for (int32_t i = 1; i <= hull.nlist; ++i)
    if (box_contains(centre_of(hull, i), box)) ++npan;
  set.npan = npan;
  if (npan == 0) empty_box(msgunit, isec, box);
  try {
    set.panel.assign(size_t(npan), slam_panel{});
    set.nmode = nmode;
    size_t next = 0;
    for (int32_t i = 1; i <= hull.nlist; ++i) {
      const Vec3 c = centre_of(hull, i);
      if (!box_contains(c, box)) continue;
      slam_panel& p = set.panel[next++];
      const int32_t k = (*hull.point_list_index)(i);
      const int32_t col = (*hull.node_list_index)(i);
      p.gnorm.assign(size_t(std::max(nmode, 0)), 0.0);
      p.pmode.assign(size_t(std::max(nmode, 0)), 0.0);
      p.ipan = i;
      p.area = (*hull.panel_values)(k);
      for (int32_t j = 1; j <= nmode; ++j) p.gnorm[size_t(j - 1)] = (*hull.gen_normals)(j, k);
      p.centre = c;
      for (int32_t n = 1; n <= 4; ++n) {
        const int32_t node = (*hull.corner_nodes)(n, col);
        for (int32_t d = 1; d <= 3; ++d)
          p.corner[size_t(n - 1)][size_t(d - 1)] = (*hull.node_xyz)(d, node);
      }
      p.zmin = p.zmax = p.corner[0][2];
      for (const Vec3& q : p.corner) {
        p.zmin = std::min(p.zmin, q[2]);
        p.zmax = std::max(p.zmax, q[2]);
      }
      p.dyz2max = 0;
      for (size_t a = 0; a < 4; ++a)
        for (size_t b = a + 1; b < 4; ++b) {
          const double dy = p.corner[a][1] - p.corner[b][1], dz = p.corner[a][2] - p.corner[b][2];
          p.dyz2max = std::max(p.dyz2max, dy * dy + dz * dz);
        }
    }
  } catch (const std::bad_alloc&) {
    error_stop_on(msgunit, {"ERROR: Error detected in GET_SLAMGEO", "Not able to allocate!",
                            "ierr = 1", "Slamming box index = " + std::to_string(isec)});
  }
  write_slam_panels(msgunit, set, slam_panel_file_name(isec), slam_panel_file_unit);
}

namespace {

// Opens a file of the panel-file family (status replace) or stops naming it.
void open_panel_file(int32_t msgunit, const std::string& name, int32_t unit,
                     std::string_view routine) {
  rt::OpenSpec spec;
  spec.file = name;
  spec.status = rt::FileStatus::Replace;
  spec.action = rt::Action::Write;
  const rt::IoStatus st = rt::open_unit(unit, spec);
  if (!st.ok()) support::stop_output_failure(msgunit, routine, st, name);
}

void close_panel_file(int32_t msgunit, const std::string& name, int32_t unit,
                      std::string_view routine, const rt::IoStatus& written) {
  const rt::IoStatus st = support::finish_output(unit, written);
  if (!st.ok()) support::stop_output_failure(msgunit, routine, st, name);
}

}  // namespace

void write_slam_panels(int32_t msgunit, const slam_panel_set& set, const std::string& name,
                       int32_t unit) {
  open_panel_file(msgunit, name, unit, "write_slam_panels");
  const int32_t n = set.npan;
  rt::IoStatus st = rt::write_fmt(unit, "(4I8)", 1, 4 * n, n, 4 * n);
  if (st.ok()) st = rt::write_fmt(unit, "(2I8)", 1, n);
  for (int32_t i = 0; i < n && st.ok(); ++i)
    for (const Vec3& c : set.panel[size_t(i)].corner) {
      st = rt::write_fmt(unit, "(3E12.5)", c[0], c[1], c[2]);
      if (!st.ok()) break;
    }
  for (int32_t i = 1; i <= n && st.ok(); ++i)
    st = rt::write_fmt(unit, "(4I8)", 4 * i - 3, 4 * i - 2, 4 * i - 1, -4 * i);
  close_panel_file(msgunit, name, unit, "write_slam_panels", st);
}

void write_slam_box(int32_t msgunit, const std::string& name, int32_t unit,
                    const slam_section& section, std::optional<double> ymin,
                    std::optional<double> ymax, std::optional<double> zmin,
                    std::optional<double> zmax) {
  const std::array<Vec3, 8> v = box_vertices(section.tab.box, ymin, ymax, zmin, zmax);
  std::array<double, 24> xyz{};
  for (size_t k = 0; k < 8; ++k)
    for (size_t c = 0; c < 3; ++c) xyz[3 * k + c] = v[k][c];
  // The faces by their vertex numbers, the last of each negative.
  const std::array<int32_t, 24> faces{1, 2, 4, -3, 5, 6, 8, -7, 1, 2, 6, -5,
                                      3, 4, 8, -7, 1, 3, 7, -5, 2, 4, 8, -6};
  open_panel_file(msgunit, name, unit, "write_slam_box");
  rt::IoStatus st = rt::write_fmt(unit, "(4I8)", 1, 8, 6, 24);
  if (st.ok()) st = rt::write_fmt(unit, "(2I8)", 1, 6);
  if (st.ok()) st = rt::write_fmt(unit, "(6E12.5)", std::span<const double>(xyz));
  if (st.ok()) st = rt::write_fmt(unit, "(10I8)", std::span<const int32_t>(faces));
  close_panel_file(msgunit, name, unit, "write_slam_box", st);
}

void write_slam_panel_result(int32_t msgunit, const slam_panel_set& set,
                             const std::array<double, 6>& x, const std::string& name,
                             int32_t unit) {
  open_panel_file(msgunit, name, unit, "write_slam_panel_result");
  rt::IoStatus st;
  for (int32_t i = 0; i < set.npan && st.ok(); ++i) {
    const slam_panel& p = set.panel[static_cast<size_t>(i)];
    double value = p.pconst;
    for (size_t j = 0; j < 6 && j < p.pmode.size(); ++j) value += p.pmode[j] * x[j];
    st = rt::write_fmt(unit, "(4E12.5)", value, value, value, value);
  }
  close_panel_file(msgunit, name, unit, "write_slam_panel_result", st);
}

}  // namespace tavik::solve::slamming

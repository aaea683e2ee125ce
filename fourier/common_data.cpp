/*
 * Settles which quantities all datasets have in common and prepares the pressure points for
 * analysis. prepare_common_data starts from the first dataset's counts and switches a quantity off
 * where one dataset differs or lacks a needed file. If selected pressures remain, the points are
 * moved by the first run's placement; for datasets with a panel file, find_panel matches them to
 * the nearest panels and make_pr2file copies those panels' pressures to a shorter series. Both
 * take the common count by reference, so a failure in one dataset turns selected pressures off for
 * all.
 */
#include "fourier/common_data.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/results/body_cards.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::fourier {

namespace {

constexpr size_t file_name_length = 200;
constexpr float no_panel_distance = 1.0e8f;
constexpr std::string_view make_pr2file_routine = "make_pr2file";

// A file counts as absent only when its name is the single character 0, trailing blanks aside.
bool given(std::string_view name) {
  return rt::trim_right(name) != "0";
}

// The name up to its first blank (the whole name when it has none).
std::string up_to_first_blank(std::string_view name) {
  const size_t blank = name.find(' ');
  return std::string(blank == std::string_view::npos ? name : name.substr(0, blank));
}

// The "_sel" name: written from the first blank, or over the last four of
// the 200 characters when the first blank lies beyond position 197 or the
// name has none.
std::string selected_series_name(std::string_view name) {
  std::string field = rt::fixed(name, file_name_length);
  const size_t blank = field.find(' ');
  // Index 196 is the last at which four characters still fit into 200. A name of 7 characters,
  // run1.pr, has its first blank at index 7 and becomes run1.pr_sel, padded with blanks to 200.
  const size_t at = (blank == std::string::npos || blank + 1 > 197) ? 196 : blank;
  field.replace(at, 4, "_sel");
  return field;
}

void lines(std::initializer_list<std::string_view> text) {
  for (std::string_view l : text) (void)rt::write_list(print_unit, l);
}

// The placement of the first run's mesh: origin, angles in radians, flag.
struct Placement {
  float dx, dy, dz, heel, trim, rotz;
  bool rotate_first;
};

Placement first_placement() {
  // The first dataset's placement serves the points of every dataset. Its angles are in degrees,
  // so a heel of 90 becomes pi / 2.
  const support::LoadingCondition& lc = fourier_datasets[0].ssg.placement;
  const float rad = fourier_scalars.pi / 180.0f;
  return {lc.dx, lc.dy, lc.dz, lc.heel * rad, lc.trim * rad, lc.rotz * rad, lc.rotate_first};
}

void place(const Placement& p, float& x, float& y, float& z) {
  support::to_local_coords(x, y, z, p.dx, p.dy, p.dz, p.heel, p.trim, p.rotz, p.rotate_first);
}

// The panel geometry of the solver's "_geo" file.
struct PanelGeometry {
  int32_t np = 0;
  rt::FArray<float, 2> centroids, normals;
  rt::FArray<float, 1> areas;
  rt::FArray<float, 3> corners;  // (4, 3, np)
};

// Reads <name>_geo; false (after the find_panel lines) when it is missing,
// unreadable or holds no panel.
bool read_panel_geometry(std::string_view name, PanelGeometry& g) {
  rt::OpenSpec spec;
  spec.file = up_to_first_blank(name) + "_geo";
  spec.status = rt::FileStatus::Old;
  if (!rt::open_unit(panel_input_unit, spec).ok()) {
    lines({"Message from find_panel",
           "No pressure-geometry file found - pressures cannot be analyzed"});
    return false;
  }
  // The number of panels comes first and sizes the arrays. A bad record ends the loop early with g
  // partly filled, so callers must not use g after a false result.
  bool ok = rt::read_list(panel_input_unit, g.np).ok() && g.np > 0;
  if (ok) {
    g.centroids.allocate(3, g.np);
    g.normals.allocate(3, g.np);
    g.areas.allocate(g.np);
    g.corners.allocate(4, 3, g.np);
    for (int32_t k = 1; ok && k <= g.np; ++k) {
      support::GeoPanel p;
      ok = support::read_geo_panel(panel_input_unit, p);
      if (!ok) break;
      for (int32_t i = 1; i <= 3; ++i) {
        for (int32_t c = 1; c <= 4; ++c) g.corners(c, i, k) = p.corner[c - 1][i - 1];
        g.centroids(i, k) = p.centroid[i - 1];
        g.normals(i, k) = p.normal[i - 1];
      }
      g.areas(k) = p.area;
    }
  }
  (void)rt::close_unit(panel_input_unit);
  if (!ok)
    lines({"Message from find_panel",
           "No usable pressure-geometry file found - pressures cannot be analyzed"});
  return ok;
}

void close_both() {
  (void)rt::close_unit(panel_input_unit);
  support::drop_output(selected_output_unit);
}

[[noreturn]] void stop_selected_write(const rt::IoStatus& st) {
  support::stop_write_failure(print_unit, make_pr2file_routine, selected_output_unit, st);
}

void write_step(int32_t format, float time, int32_t n, const rt::FArray<float, 2>& points,
                const rt::FArray<int32_t, 1>& panel, const std::vector<float>& pressures) {
  auto p_of = [&](int32_t j) { return pressures[static_cast<size_t>(panel(j) - 1)]; };
  rt::IoStatus st;
  // Format 0 writes one line per point and repeats the time and the position on each; a format
  // other than 0 or 1 writes no values.
  if (format == 0) {
    for (int32_t j = 1; j <= n && st.ok(); ++j)
      st = rt::write_fmt(selected_output_unit, "(F10.4,1P,4E16.6)", time, points(1, j),
                         points(2, j), points(3, j), p_of(j));
  } else if (format == 1) {
    // One row per step, seven values to a line: 16 points give lines of 7, 7 and 2 values, with
    // the time on the first alone.
    std::vector<float> row;
    for (int32_t j = 1; j <= std::min(n, 7); ++j) row.push_back(p_of(j));
    st = rt::write_fmt(selected_output_unit, "(F11.3,1P,7E13.5)", time, row);
    for (int32_t j0 = 8; j0 <= n && st.ok(); j0 += 7) {
      row.clear();
      for (int32_t j = j0; j <= std::min(n, j0 + 6); ++j) row.push_back(p_of(j));
      st = rt::write_fmt(selected_output_unit, "(14X,1P,7E13.5)", row);
    }
  }
  if (!st.ok()) stop_selected_write(st);
}

}  // namespace

void find_panel(const std::string& name, int32_t& n, rt::FArray<float, 2>& points,
                const PanelMatch& match) {
  PanelGeometry g;
  if (!read_panel_geometry(name, g)) {
    // Without geometry no point can be matched; the 0 reaches the caller's common count and the
    // points stay unmoved.
    n = 0;
    return;
  }
  const Placement p = first_placement();
  for (int32_t i = 1; i <= n; ++i) {
    float best = no_panel_distance;
    // The point is moved before its distances are taken, and the moved coordinates are those that
    // the table below and the selected series show.
    place(p, points(1, i), points(2, i), points(3, i));
    for (int32_t k = 1; k <= g.np; ++k) {
      const float dx = points(1, i) - g.centroids(1, k);
      const float dy = points(2, i) - g.centroids(2, k);
      const float dz = points(3, i) - g.centroids(3, k);
      const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
      // Strictly smaller, so of equally near panels the lowest number wins: distances 2.0, 1.5 and
      // 1.5 give panel 2. When no panel passes the test, the panel number keeps the value it had
      // on entry.
      if (best > distance) {
        (*match.panel)(i) = k;
        best = distance;
      }
    }
  }
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t k = (*match.panel)(i);
    if (k < 1 || k > g.np) continue;  // no panel nearer than 1.0E8
    for (int32_t c = 1; c <= 3; ++c) {
      (*match.centroid)(c, i) = g.centroids(c, k);
      (*match.normal)(c, i) = g.normals(c, k);
      for (int32_t corner = 1; corner <= 4; ++corner)
        (*match.corners)(corner, c, i) = g.corners(corner, c, k);
    }
    (*match.area)(i) = g.areas(k);
  }
  lines({"Matching information of coordinates and panels, in global system",
         "    Pressure point coordinates     Panel   Centroid "});
  for (int32_t i = 1; i <= n; ++i)
    (void)rt::write_fmt(print_unit, "(I3,1X,3F15.4,1X,I5,1X,3F15.5)", i, points(1, i), points(2, i),
                        points(3, i), (*match.panel)(i), (*match.centroid)(1, i),
                        (*match.centroid)(2, i), (*match.centroid)(3, i));
  (void)rt::write_list(print_unit, " ");
}

void make_pr2file(int32_t format, std::string& name, int32_t& n, const rt::FArray<float, 2>& points,
                  const rt::FArray<int32_t, 1>& panel) {
  rt::OpenSpec spec;
  spec.file = std::string(rt::trim_right(name));
  spec.status = rt::FileStatus::Old;
  if (!rt::open_unit(panel_input_unit, spec).ok()) {
    n = 0;
    lines({"Message from make_pr2file",
           "ERROR: No pressure file found - pressures cannot be analyzed"});
    return;
  }
  // The source must be open by now, because name changes here to the file being written. The
  // caller gets the new name even if a later step fails, and the count 0 then tells that there is
  // nothing to analyse.
  name = selected_series_name(name);
  if (!support::open_output(selected_output_unit, rt::trim_right(name)).ok()) {
    n = 0;
    lines({"Message from make_pr2file", "ERROR: Unable to open output-file"});
    (void)rt::close_unit(panel_input_unit);
    return;
  }
  std::string label;
  int32_t np = 0, nsteps = 0;
  // The heading line holds a 17-character label, then the numbers of panels and of steps. A panel
  // number of 0 gets past this test, but then the range check below turns down the first point.
  if (!rt::read_fmt(panel_input_unit, "(A17,I6,I7)", rt::fixed_text(label, 17), np, nsteps).ok() ||
      np < 0) {
    n = 0;
    lines({"Message from make_pr2file",
           "ERROR: Cannot read pressure file - no pressures will be analyzed"});
    close_both();
    return;
  }
  // A matched panel that the series does not hold would be read outside
  // the step's values.
  for (int32_t j = 1; j <= n; ++j) {
    if (panel(j) >= 1 && panel(j) <= np) continue;
    (void)rt::write_list(print_unit, "Message from make_pr2file");
    (void)rt::write_list(print_unit, "ERROR: Panel", panel(j), "of pressure point", j,
                         "is not among the", np, "panels of the pressure file");
    (void)rt::write_list(print_unit, "       - no pressures will be analyzed");
    n = 0;
    close_both();
    return;
  }
  rt::IoStatus st = rt::write_list(selected_output_unit, "title=\"selected pressures\"");
  // Only format 0 carries a variables and a zone line; 3 points over 100 steps give i=3 and j=100,
  // matching its one line per point and step.
  if (st.ok() && format == 0) {
    st = rt::write_list(selected_output_unit, "variables=t,x,y,z,pressure");
    if (st.ok())
      st = rt::write_fmt(selected_output_unit, "(A8,I5,A3,I7)", " zone i=", n, " j=", nsteps);
  }
  if (!st.ok()) stop_selected_write(st);
  // Sized once from the heading line and reused; each step is read as its time followed by the
  // values of all np panels, of which write_step picks the matched ones.
  std::vector<float> pressures(static_cast<size_t>(np), 0.0f);
  for (int32_t step = 1; step <= nsteps; ++step) {
    float time = 0.0f;
    if (!rt::read_list(panel_input_unit, time, pressures).ok()) {
      n = 0;
      lines({"Message from make_pr2file",
             "ERROR: Cannot read pressure file - no pressures will be analyzed"});
      (void)rt::close_unit(panel_input_unit);
      // The series keeps what was written; the count 0 keeps it unread.
      if (!support::close_output_reported(selected_output_unit, print_unit, make_pr2file_routine))
        support::error_stop();
      return;
    }
    write_step(format, time, n, points, panel, pressures);
  }
  (void)rt::close_unit(panel_input_unit);
  support::close_output(selected_output_unit, print_unit, make_pr2file_routine);
}

// Prints no matching table, though the failure lines of read_panel_geometry still appear. Only the
// centroids are kept; on failure panel_centroids stays as it was.
void find_panel_silent(const std::string& name) {
  PanelGeometry g;
  if (!read_panel_geometry(name, g)) return;
  fourier_arrays.panel_centroids = g.centroids;
}

void prepare_common_data() {
  FourierScalars& s = fourier_scalars;
  std::vector<FourierDataset>& table = fourier_datasets;
  // The table must hold at least one dataset.
  const FourierDataset& first = table[0];
  // The largest of the three load counts is taken: 4, 0 and 6 give 6.
  s.common_ncuts = std::max({first.NLOAD1, first.NLOAD2, first.NLOAD3});
  s.common_nrelmot = first.nrel_points;
  s.common_nwelev = first.nwel_points;
  s.common_noffbody = first.noff_points;
  s.common_npress = first.npres_points;
  s.common_nptforce = first.nptforce_points;
  s.common_ndllforce = first.ndll_forces;
  s.do_rigid_motions = true;
  s.do_motion_means = true;
  // The first dataset is included so that its own file names are tested too. Counts of 3, 3 and 2
  // wave elevation points give 0, not 2. For the pressure points only the counts are compared,
  // their files being dealt with below.
  for (const FourierDataset& d : table) {
    if (d.npres_points != first.npres_points) s.common_npress = 0;
    if (d.ndll_forces != first.ndll_forces || !given(d.dll_force_file)) s.common_ndllforce = 0;
    if (d.nptforce_points != first.nptforce_points || !given(d.FILEPF)) s.common_nptforce = 0;
    if (d.noff_points != first.noff_points || !given(d.offbody_file)) s.common_noffbody = 0;
    if (d.nwel_points != first.nwel_points || !given(d.FILEWEL)) s.common_nwelev = 0;
    if (d.nrel_points != first.nrel_points || !given(d.FILEREL)) s.common_nrelmot = 0;
    if (!given(d.FILEFRC)) s.do_rigid_motions = false;
    if (!given(d.FILEMOT)) s.do_motion_means = false;
    if (d.NLOAD1 != first.NLOAD1 || d.NLOAD2 != first.NLOAD2 || d.NLOAD3 != first.NLOAD3 ||
        !given(d.FILLD))
      s.common_ncuts = 0;
  }

  if (s.common_npress > 0) {
    const Placement p = first_placement();
    for (size_t k = 0; k < table.size(); ++k) {
      FourierDataset& d = table[k];
      if (given(d.FILEPR)) {
        find_panel(
            d.FILEPR, s.common_npress, d.pres_points,
            {&d.pres_panel, &d.pres_centroid, &d.pres_normal, &d.pres_area, &d.pres_corners});
        if (!given(d.FILEPRESS)) {
          (void)rt::write_list(print_unit, " ");
          (void)rt::write_list(print_unit, "Dataset no. ", static_cast<int32_t>(k + 1));
          // make_pr2file rewrites the name it is given, so it works on FILEPRESS and leaves FILEPR
          // intact for find_panel_silent.
          d.FILEPRESS = d.FILEPR;
          make_pr2file(d.IFORM, d.FILEPRESS, s.common_npress, d.pres_points, d.pres_panel);
        }
      } else {
        lines({"Information of coordinates of panels, in global system",
               "    Pressure point coordinates =   Panel   Centroid "});
        // Without a panel file the moved point serves as its own centroid; panel number, normal,
        // area and corners are not set here.
        for (int32_t j = 1; j <= s.common_npress; ++j) {
          place(p, d.pres_points(1, j), d.pres_points(2, j), d.pres_points(3, j));
          for (int32_t c = 1; c <= 3; ++c) d.pres_centroid(c, j) = d.pres_points(c, j);
          (void)rt::write_fmt(print_unit, "(I3,1X,3F15.4,1X,3F15.5)", j, d.pres_points(1, j),
                              d.pres_points(2, j), d.pres_points(3, j), d.pres_centroid(1, j),
                              d.pres_centroid(2, j), d.pres_centroid(3, j));
        }
        (void)rt::write_list(print_unit, " ");
      }
    }
  }
  if (s.HS_REMOVED) find_panel_silent(first.FILEPR);
}

}  // namespace tavik::fourier

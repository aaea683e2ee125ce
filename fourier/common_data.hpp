#pragma once
// The result counts that every solver run of a Fourier analysis shares, and
// the matching of the selected pressure points to the hull panels.

#include <cstdint>
#include <string>

#include "runtime/farray.hpp"

namespace tavik::fourier {

// Units of the panel geometry / all-panel pressure input and of the
// selected-pressure output while these routines run.
inline constexpr int32_t panel_input_unit = 17;
inline constexpr int32_t selected_output_unit = 18;

// The common counts and switches of fourier_scalars (0 or false where the
// runs do not agree), the matching of every run's selected pressure points
// (writing <FILEPR>_sel where a run has only all-panel pressures), and with
// HS_REMOVED the panel centroids of the first run.
void prepare_common_data();

// The outputs of the matching of n points to the panels of one run.
struct PanelMatch {
  rt::FArray<int32_t, 1>* panel;   // (n) matched panel
  rt::FArray<float, 2>* centroid;  // (3, n)
  rt::FArray<float, 2>* normal;    // (3, n)
  rt::FArray<float, 1>* area;      // (n)
  rt::FArray<float, 3>* corners;   // (4, 3, n)
};

// Matches each point, placed into the panel system of the first run, to the
// nearest panel centroid of <name>_geo (the first of equal distances).
//   [in] name: the all-panel pressure file (200 characters)
//   [in,out] n: points; 0 when the geometry file is missing or unusable
//   [in,out] points (3, n): placed in place
//   [out] match
void find_panel(const std::string& name, int32_t& n, rt::FArray<float, 2>& points,
                const PanelMatch& match);

// Writes the pressures of the matched panels of the all-panel series name
// as the selected-pressure series <name>_sel in the record format (0
// titled, 1 plain columns).
//   [in,out] name: the all-panel series on entry, the "_sel" name on return
//   [in,out] n: points; 0 after any failure (the pressures are switched off)
void make_pr2file(int32_t format, std::string& name, int32_t& n, const rt::FArray<float, 2>& points,
                  const rt::FArray<int32_t, 1>& panel);

// The centroids of all panels of <name>_geo into fourier_arrays.panel_centroids.
void find_panel_silent(const std::string& name);

}  // namespace tavik::fourier

#pragma once
// The hull panels inside a section's slamming box and the panel file that
// shows them ("slamming_panelsNNN.geo").

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/farray.hpp"
#include "solve/slamming/slam_data.hpp"

namespace tavik::solve::slamming {

inline constexpr int32_t slam_panel_file_unit = 960;

// The hull geometry the panel selection reads (single precision, solver
// coordinates): for each of the N hull panels its column in the corner-node
// table and its index in the per-panel arrays.
struct HullPanels {
  const rt::FArray<float, 2>* points = nullptr;              // (3, panels) centre points
  const rt::FArray<float, 2>* gen_normals = nullptr;         // (nmode, panels)
  const rt::FArray<float, 1>* panel_values = nullptr;        // (panels) areas
  const rt::FArray<float, 2>* node_xyz = nullptr;            // (3, nodes)
  const rt::FArray<int32_t, 1>* node_list_index = nullptr;   // (N)
  const rt::FArray<int32_t, 1>* point_list_index = nullptr;  // (N)
  const rt::FArray<int32_t, 2>* corner_nodes = nullptr;      // (4, panels)
  int32_t nlist = 0;                                         // N
};

// "slamming_panels" + isec in three digits + ".geo".
std::string slam_panel_file_name(int32_t isec);

// Selects the hull panels whose centre lies strictly inside the section's box,
// builds their records and writes the section's panel file. An empty box
// stops the run, naming the section and its limits.
void GET_SLAMGEO(int32_t nmode, int32_t msgunit, int32_t isec, slam_panel_set& set,
                 const HullPanels& hull, const slam_section& section);

// The panel file of a set: two header lines, four corner nodes per panel
// (not shared), one line of node numbers per panel.
void write_slam_panels(int32_t msgunit, const slam_panel_set& set, const std::string& name,
                       int32_t unit);

// The section's box as a six-panel file of the same family: eight vertices
// (the optional limits replace the box's y and z limits) and six faces.
void write_slam_box(int32_t msgunit, const std::string& name, int32_t unit,
                    const slam_section& section, std::optional<double> ymin = {},
                    std::optional<double> ymax = {}, std::optional<double> zmin = {},
                    std::optional<double> zmax = {});

// One line per panel of the set, its four corner nodes' value: the panel's
// pressure pconst + sum over the rigid-body modes of pmode(j) x(j).
void write_slam_panel_result(int32_t msgunit, const slam_panel_set& set,
                             const std::array<double, 6>& x, const std::string& name, int32_t unit);

}  // namespace tavik::solve::slamming

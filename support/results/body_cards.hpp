#pragma once
// The body data that the frequency-domain and the snapshot interface files
// write alike: points taken into the body frame of the loading condition,
// the "WBODY" card with its 4 x 4 placement of the mesh, and the "W1PANEL"
// cards of every panel of the solver's panel geometry file.

#include <array>
#include <cstdint>
#include <string_view>

#include "support/results/run_files.hpp"

namespace tavik::support {

// pi as the interface files take it: one unit in the last place below the
// nearest single-precision value; every degree-to-radian factor uses it.
inline constexpr float card_pi = 3.1415925f;

// A point of the sheet file's frame in the body frame.
//   [in,out] x, y, z [m]
void to_body_frame(const LoadingCondition& lc, float& x, float& y, float& z);

// The particulars of the "WBODY" card, points in the sheet file's frame.
struct BodyParticulars {
  float length = 0.0f;           // total length [m]
  float mass = 0.0f;             // [kg]
  float wetted_area = 0.0f;      // [m^2]
  float waterplane_area = 0.0f;  // [m^2]
  float volume = 0.0f;           // displacement volume [m^3]
  std::array<float, 3> cog{};    // centre of gravity [m]
  std::array<float, 3> cob{};    // centre of buoyancy [m]
  std::array<float, 3> mrp{};    // motion reference point [m]
};

// The 4 x 4 placement row by row: the rotation of heel, trim and rotz, and
// the origin shift times SL in the last row (turned first when the rotation
// comes first).
std::array<float, 16> body_placement_matrix(const LoadingCondition& lc, float SL);

// The 31 values of "WBODY": body number, particulars scaled by SL and SM
// (areas SL^2, volume SL^3), the three points in the body frame times SL and
// the placement matrix.
std::array<float, 31> body_card_values(float body, const BodyParticulars& b,
                                       const LoadingCondition& lc, float SL, float SM);

// One panel of the solver's panel geometry file <FILEPR>_geo: seven
// list-directed records (four corners, the centroid, the unit normal, the
// area).
struct GeoPanel {
  float corner[4][3];  // corners 1..4, (x, y, z) [m]
  float centroid[3];   // [m]
  float normal[3];     // unit normal
  float area = 0.0f;   // [m^2]
};
// Reads the next panel from the unit; false when a record cannot be read.
bool read_geo_panel(int32_t unit, GeoPanel& p);

// Reads <file> (the panel count, then per panel four corners, the centroid,
// the unit normal and the area, one list-directed read each) on geo_unit and
// writes one "W1PANEL" card per panel through the current output file:
// 1, i, 1, area SL^2, i, 1, centroid SL, normal, corner x, y, z SL (the
// panel file's frame).
//   [out] npanels: the count read (0 when the file does not open)
//   [out] status: 0; -1 the file does not open; -2 a record cannot be read;
//         otherwise the card writer's flag
void write_panel_cards(std::string_view file, int32_t geo_unit, float SL, int32_t& npanels,
                       int32_t& status);

}  // namespace tavik::support

#pragma once
// The panel search of an element side: among the panels of the requested
// symmetry images, nearest centroid first, the first of at most 25 whose
// quadrilateral holds the side's centre (within DISTOL percent of its area)
// and whose normal agrees with the side's within ANGTOL degrees.
//
// FNDPAN hands out its candidates through a k-d tree of the image
// centroids when one has been built for the panels (build_panel_index, once
// per mapping), otherwise by the literal scan of every candidate in every
// pass (FNDPAN_scan), which the tree reproduces exactly: the same
// single-precision distances, ties taken as the scan takes them.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tavik::stru {

inline constexpr int32_t max_search_passes = 25;

// The search's outcome: the candidate number (image position - 1) x NPANEL
// + panel, 0 when none; the rejections by area, angle and reversed normal.
struct PanelSearchResult {
  int32_t IPANEL = 0;
  int32_t NAREA = 0;
  int32_t NANGLE = 0;
  int32_t NREVERSED = 0;
};

// One side's search. IMGCODE holds NIMG image codes 1..4; N the side's
// unit normal; LREVERSE (lowest bit) negates the normal test; P the centre.
// The eighth argument of the callers is not read and not passed here.
void FNDPAN(int32_t NPANEL, int32_t NIMG, std::span<const int32_t> IMGCODE, float NX, float NY,
            float NZ, int32_t LREVERSE, float XC, float YC, float ZC, float DISTOL, float ANGTOL,
            int32_t& IPANEL, int32_t& NAREA, int32_t& NANGLE, int32_t& NREVERSED);
// The same search with the literal scan of every candidate in every pass.
PanelSearchResult FNDPAN_scan(int32_t NPANEL, int32_t NIMG, std::span<const int32_t> IMGCODE,
                              std::array<float, 3> N, int32_t LREVERSE, std::array<float, 3> P,
                              float DISTOL, float ANGTOL);

// RATIO := (sum of the four triangle areas of the point with the
// candidate's corners) / panel area - 1.
void PANDIS(int32_t ICAND, std::span<const int32_t> IMGCODE, int32_t NPANEL, float X, float Y,
            float Z, float& RATIO);

// LEMPTY_TANK(1..100) := true, then false at the first position of
// TNKNUM(i), i = 1..NTNK, in TANKLC(1..N).
void TNKEMP(int32_t N);

// The tank list and flags the tank routines keep.
struct TankState {
  int32_t NTANK = 0;
  std::array<int32_t, 100> TANKLC{};    // tank load-case numbers found in the model
  std::array<bool, 100> LEMPTY_TANK{};  // tank load case not listed in TNKNUM
};
inline TankState tank_state;

// A k-d tree of the centroids of the images of PANEL_CENTRE.
struct PanelIndex {
  int32_t NPANEL = 0;
  std::vector<int32_t> codes;             // the image codes it was built for
  std::vector<std::array<float, 3>> xyz;  // centroid of candidate c at c - 1
  struct Node {
    std::array<float, 3> lo, hi;  // bounding box
    int32_t begin, end;           // range of order
    int32_t left = -1, right = -1;
  };
  std::vector<Node> nodes;
  std::vector<int32_t> order;  // candidate numbers - 1, grouped by leaf
  bool built() const { return !nodes.empty(); }
};
struct PanelSearchState {
  PanelIndex index;
};
inline PanelSearchState panel_search_state;

// Builds the index of the NIMG images of hydro_panel_arrays.PANEL_CENTRE.
void build_panel_index(int32_t NPANEL, int32_t NIMG, std::span<const int32_t> IMGCODE);
// Drops the index (the panels have changed or are released).
void release_panel_index();

}  // namespace tavik::stru

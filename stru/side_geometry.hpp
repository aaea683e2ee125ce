#pragma once
// Element sides: the loaded sides of shell and solid elements with their
// nodes and corners (SIDNOD), a side's centre and unit normal (SIDCEN,
// TRINRM), the part of a side below the waterline (SIDWET, TRIARE), and the
// one-key store of integer lists (PUTGET). Node numbers are internal node
// numbers of the current superelement occurrence; their coordinates come
// from GEONOD. Reals are single precision.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/farray.hpp"

namespace tavik::stru {

inline constexpr int32_t max_side_nodes = 20;
inline constexpr int32_t max_loaded_sides = 6;

using Point = std::array<float, 3>;

// The key store of PUTGET.
struct KeyStore {
  bool stored = false;
  std::string key;              // 16 characters
  std::vector<int32_t> values;  // at most 100
};
inline KeyStore key_store;

// "PUT": stores KEY and IVAL(1..N) when the store is empty (true), else
// false. "GET": true when KEY is the stored key and IVAL(1) one of its
// values. Any other OPER: false.
bool PUTGET(std::string_view OPER, std::string_view KEY, int32_t N, std::span<const int32_t> IVAL);

// The loaded sides of one element.
struct LoadedSides {
  int32_t NSIDE = 0;   // faces of the type (1 for shells, 0 for an unknown type)
  int32_t NLOSID = 0;  // loaded sides
  std::array<int32_t, max_loaded_sides> LOSINO{};  // side or face numbers
  std::array<int32_t, max_loaded_sides> NNOLS{};   // nodes on each side
  rt::FArray<int32_t, 2> SIDNODES = rt::FArray<int32_t, 2>(max_side_nodes, max_loaded_sides);
  int32_t LODIR = 1;  // orientation sign of the loaded sides
  std::array<int32_t, max_loaded_sides> C1{}, C2{}, C3{}, C4{};  // corner nodes (C4 0: triangle)
};

// ITYPE element type, NODES(20) its nodes, ISID the side code. IERR 0, or
// -1 for a type outside the side tables (NSIDE = NLOSID = 0).
void SIDNOD(int32_t ITYPE, std::span<const int32_t> NODES, int32_t ISID, LoadedSides& out,
            int32_t& IERR);

// Normal (P2 - P1) x (P3 - P2) of the triangle and its length LEN; divided
// by LEN when TOL <= |LEN|.
void triangle_normal(const Point& P1, const Point& P2, const Point& P3, float TOL, Point& N,
                     float& LEN);
void TRINRM(int32_t N1, int32_t N2, int32_t N3, Point& N, float TOL, float& LEN);

// Centre (mean of the corners) and unit normal of a side of three or four
// corners, the normal from the first corner triple of length >= 1.0e-5.
void side_centre_normal(std::span<const Point> corners, Point& centre, Point& normal);
void SIDCEN(int32_t N1, int32_t N2, int32_t N3, int32_t N4, Point& centre, Point& normal);

// Area of the triangle of the three points (0 for a flat one).
float TRIARE(const Point& P1, const Point& P2, const Point& P3);

// Wetted fraction of a side of three or four corners (model axes) below
// LEVEL in the body axes of R (3 x 3, columns the body axes) and origin O.
// IERR 0; -1 degenerate side (WETFAC untouched) or a negative fraction; +1
// a fraction above 1 set to 1.
void side_wet_fraction(std::span<const Point> corners, const rt::FArray<float, 2>& R,
                       const float* O, float& WETFAC, float LEVEL, int32_t& IERR);
void SIDWET(int32_t N1, int32_t N2, int32_t N3, int32_t N4, const rt::FArray<float, 2>& R,
            const float* O, float& WETFAC, float LEVEL, int32_t& IERR);

// The corner points of nodes N1..N4 (N4 0: three corners) of the current occurrence.
std::vector<Point> corner_points(int32_t N1, int32_t N2, int32_t N3, int32_t N4);

}  // namespace tavik::stru

#pragma once
// Records of the sheet file (.ssg): the six header records, the sheet headers,
// the point records, the Kutta block, and a reader of the current layout for
// the mesh program's own writers (panel file, panel models, loading condition),
// which never read the Kutta block.
//
// Free-format records are written list-directed; the type literals "  3   0"
// and "   2   1" and the empty tail "   0" keep a blank before their first
// digit, so that readers take them as further integers.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/io_status.hpp"

namespace tavik::mesh {

// Kind of a sheet: the type pair of its header.
enum class SheetKind {
  free_surface,  // KP = 3, MP = 0
  hull,          // KP = 2, MP = 1
};

// Title of <prefix>.ssg: the name without a leading "." and without its last
// four characters (the extension); empty when nothing is left.
std::string ssg_title(std::string_view file_name);

// Records 1 to 6 of a sheet file.
struct SsgHeader {
  std::string title;                   // record 2 as written
  int32_t ISYM = 0;                    // symmetry flag
  bool marker = true;                  // <prefix>.ssg: the flag is followed by "   'o'"
  int32_t NSHEET = 0;                  // number of sheets that follow
  float DX = 0, DY = 0, DZ = 0;        // loading-condition translation [length]
  float HEEL = 0, TRIM = 0, ROTZ = 0;  // loading-condition angles [rad]; written in degrees
  bool ROTATE_FIRST = false;           // rotations applied before the translation
};
rt::IoStatus write_ssg_header(int32_t unit, const SsgHeader& header);

// Sheet header: N1, N2 and the type pair of the kind.
rt::IoStatus write_ssg_sheet_header(int32_t unit, int32_t n1, int32_t n2, SheetKind kind);

// One point record, (1X, 1P, 3(E13.6, 3X)): 49 characters.
std::string ssg_point_record(float x, float y, float z);
rt::IoStatus write_ssg_point(int32_t unit, float x, float y, float z);

// Kutta block: "   0" when there are no records, else the count and then the
// records of seven integers (I8, 2I3, 2I8, 2I3).
rt::IoStatus write_ssg_no_kutta(int32_t unit);
rt::IoStatus write_ssg_kutta_count(int32_t unit, int32_t ncon);
std::string ssg_kutta_record(const std::array<int32_t, 7>& fields);
rt::IoStatus write_ssg_kutta_record(int32_t unit, const std::array<int32_t, 7>& fields);

// A sheet as read back: the header counts and type pair, and the
// (N1 + 1)(N2 + 1) points with the first direction fastest.
struct SsgSheet {
  int32_t N1 = 0, N2 = 0, KP = 0, MP = 0;
  std::vector<float> x, y, z;
};

// A sheet file as the mesh program reads it back (current layout).
struct SsgContents {
  std::string title;
  int32_t ISYM = 0;
  int32_t NSHEET = 0;
  float DX = 0, DY = 0, DZ = 0;        // [length]
  float HEEL = 0, TRIM = 0, ROTZ = 0;  // [degrees], as in the file
  bool ROTATE_FIRST = false;
  std::vector<SsgSheet> sheets;
};

// Reads the sheet file open on unit from its first record, up to the last
// sheet block. Returns false with a description of the record that failed
// (truncated file, unreadable value, negative counts).
bool read_ssg_contents(int32_t unit, SsgContents& contents, std::string& error);

// Opens the file on unit (existing, formatted), reads it and closes the unit.
bool read_ssg_file(int32_t unit, std::string_view file_name, SsgContents& contents,
                   std::string& error);

}  // namespace tavik::mesh

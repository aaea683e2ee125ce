#pragma once
// The files of a solver run that the programs reading its results need
// besides the series: the header of the sheet file (the placement of the
// mesh and the sheet count) and the ship-parameter table of the par-file
// (values in columns 47-58 of lines counted from the sheet count). Each
// program keeps its own checks and messages around them.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/io_status.hpp"

namespace tavik::support {

// The placement of the mesh in the sheet file's frame: the loading condition.
struct LoadingCondition {
  float dx = 0.0f, dy = 0.0f, dz = 0.0f;        // origin shift [m]
  float heel = 0.0f, trim = 0.0f, rotz = 0.0f;  // angles [deg]
  bool rotate_first = false;                    // rotate before shifting
};

// The header of a sheet file, in its newer ("Version 2.0") or older layout.
struct SheetFileHeader {
  std::string title = std::string(80, ' ');  // title record, 80 characters
  int32_t symmetry = 0;                      // 1: half body modelled, mirrored in y = 0
  std::string symmetry_code = " ";           // the item after the flag (newer layout)
  int32_t nsheets = 0;                       // number of sheets
  LoadingCondition placement;                // the loading condition of the mesh
};

// Reads the header from the start of the sheet file open on unit. The older
// layout has no title record (its first line is the title), no sideways
// shift, heel or yaw, and a line of the sheet count, the vertical shift, the
// trim and, when given, the shift along x (else 0). The status of the first
// record that cannot be read, else ok; the unit stays open where it stopped.
rt::IoStatus read_sheet_file_header(int32_t unit, SheetFileHeader& header);

// True when the header gives a sheet count (not negative) and a finite
// placement: a header read in full but holding no numbers a program can
// place the mesh by is refused by the check of this.
bool holds_placement(const SheetFileHeader& header);

// The lines of the principal particulars in the solver's par-file, counted
// after the sheets' lines of its grid table (line S + n for S sheets), as
// the solver's mass-data report lays them out: the hydrostatic block (ten
// lines, Waterplane Area and LCF, a rule, the two metacentric heights and
// the empty record that ends the block), then the mass block.
namespace ship_parameter_line {
inline constexpr int32_t total_length = 12;
inline constexpr int32_t beam = 14;
inline constexpr int32_t displacement = 16;
inline constexpr int32_t wetted_area = 17;
inline constexpr int32_t LCB = 18;  // TCB and VCB follow
inline constexpr int32_t waterplane_area = 22;
inline constexpr int32_t mass = 28;
inline constexpr int32_t LCG = 30;  // TCG and VCG follow
}  // namespace ship_parameter_line

// Length of a par-file line as the table keeps it.
inline constexpr size_t ship_parameter_line_length = 80;

// Reads up to `count` lines of the par-file open on unit into lines[0 ...],
// each cut or padded to 80 columns (no more than lines holds); lines past
// the end of the file stay as they were. The status of a record that cannot
// be read, else ok (also at an early end of the file); lines_read, when
// given, receives the number of lines the file held of them.
rt::IoStatus read_ship_parameter_lines(int32_t unit, int32_t count, std::vector<std::string>& lines,
                                       int32_t* lines_read = nullptr);

enum class ShipParameterField {
  number,       // a finite number, in value
  blank,        // a blank field, or a line the table does not have
  not_a_number  // a field that holds no finite number
};

// The value in columns 47-58 of table line `line` (1-based); value is set
// only for a number.
ShipParameterField ship_parameter_value(const std::vector<std::string>& lines, int32_t line,
                                        float& value);

}  // namespace tavik::support

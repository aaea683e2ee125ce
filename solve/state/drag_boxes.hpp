#pragma once
// The drag-box file (FILE_DRAG): namelist group DRAG_INP, a number of boxes
// and up to 100 box records. Read and echoed once at start-up; nothing else
// in the solver uses the boxes.

#include <cstdint>
#include <string>

#include "runtime/farray.hpp"
#include "runtime/namelist.hpp"

namespace tavik::solve {

inline constexpr int32_t max_drag_boxes = 100;

// One box, in the order of the namelist record; 0 until the file sets it.
struct DragBox {
  float X_MIN = 0, X_CEN = 0, X_MAX = 0;  // limits and centre in x [m]
  float Y_MIN = 0, Y_CEN = 0, Y_MAX = 0;  // limits and centre in y [m]
  float Z_MIN = 0, Z_CEN = 0, Z_MAX = 0;  // limits and centre in z [m]
  float CDX = 0, CDY = 0, CDZ = 0;        // drag coefficients in x, y, z, non-dimensional
  float AX = 0, AY = 0, AZ = 0;           // areas in x, y, z [m^2]
};

struct DRAG_INP {
  int32_t NDRAGBOX = 0;  // number of boxes
  rt::FArray<DragBox, 1> DB{max_drag_boxes};
};

// The group bound to the members of d.
rt::Namelist drag_inp_namelist(DRAG_INP& d);

// Opens the named file (status old) on a free unit, writes "Reading namelist
// data from: <name>" to the message unit, reads DRAG_INP and echoes it there.
// A missing file, a read error or a non-finite component stops the run with
// ERROR lines on the message unit.
//   [in] message_unit  [in] file_name (200 characters)  [out] boxes
void get_namelist(int32_t message_unit, const std::string& file_name, DRAG_INP& boxes);

}  // namespace tavik::solve

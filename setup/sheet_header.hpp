#pragma once
// Fast pass over the sheet file(s) of the panel mesh before the panel model is
// allocated: the number of sheets, of spline unknowns and the symmetry flag,
// from the header and the per-sheet size records; grid points are skipped.

#include <cstdint>
#include <string>

#include "runtime/io_status.hpp"

namespace tavik::setup {

// What the header pass finds.
struct SsgHeaderCounts {
  int32_t nsheet = 0;  // sheets of the first file plus those of the second
  int32_t nunk = 0;    // sum over the sheets of (I + 2)(J + 2), I x J panels
  int32_t np1max = 0;  // largest I + 2
  int32_t isym = 0;    // symmetry flag of the (last read) header: 1 = half mesh
};

// Reads the sheet file connected to unit (opened "OLD", positioned at its
// start) and closes it; when second_file is not "0" opens that file on the
// same unit and reads it too, leaving it open. A file that cannot be opened
// or read, or a sheet with a negative panel count, or counts beyond the
// integer range give an error status whose message names the file and the
// record; the counts are then incomplete.
//   [in] unit, second_file  [out] counts
rt::IoStatus read_ssg_header(int32_t unit, const std::string& second_file, SsgHeaderCounts& counts);

}  // namespace tavik::setup

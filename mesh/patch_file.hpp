#pragma once
// The patch file (pln file): the hull as patches of girth curves, each curve
// a list of points. readgeom reads it in two passes, the first to size the
// patch arrays, the second to fill them.

#include <cstdint>
#include <string>

#include "mesh/mesh_state.hpp"

namespace tavik::mesh {

// Outcome of readgeom.
enum class PatchFileStatus : int32_t {
  ok = 0,
  unreadable = 1,        // the file ends early or holds a value of the wrong type
  too_many_patches = 2,  // more than max_patches patches (nothing beyond the count is read)
  no_storage = 3,        // the patch arrays cannot be allocated
  bad_value = 4,         // a value no hull can have: a negative count, no patch, a symmetry
                         // flag other than 0 and 1, a coordinate not finite or beyond
                         // max_hull_coordinate
};

struct PatchFileResult {
  PatchFileStatus status = PatchFileStatus::ok;
  std::string detail;  // the record that could not be read, or what is wrong with its value
};

// Reads the patch file open on patch_unit at its first line into d.
//   [in] patch_unit  [out] d
PatchFileResult readgeom(int32_t patch_unit, PatchData& d);

// The listing lines of a failed readgeom, then the error stop.
[[noreturn]] void report_patch_file_failure(int32_t print_unit, const PatchFileResult& r,
                                            int32_t npatch);

}  // namespace tavik::mesh

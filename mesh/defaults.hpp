#pragma once
// The meshing parameters of namelist DEFAULT_VALUES: reading the defaults
// file (with the merge of an extension file), the interactive dialogue that
// offers every parameter with its current value as default, and writing the
// chosen values back for the next run.

#include <cstdint>
#include <string>

#include "mesh/mesh_state.hpp"
#include "runtime/namelist.hpp"

namespace tavik::mesh {

// The group bound to the members of p. with_baseline false leaves out
// BASELINE (the group as written). FILNAM and FILPRE are bound at text_len
// characters (200 when read, 80 when written).
rt::Namelist default_values_namelist(MeshParameters& p, bool with_baseline, size_t text_len);

// Result of read_default_values.
struct DefaultsReadResult {
  int32_t error_flag = 0;  // 0 read; 1 no defaults file, or the namelist could not be read
  std::string detail;      // why the namelist read failed (empty otherwise)
};

// Sets every member to its built-in default, then reads the group from INPUT
// (or INPUT + ".inp") on defaults_unit, first merging the extension file
// when extension_name is not blank. OUTPUT gets ".inp" appended when it
// names the file INPUT and INPUT + ".inp" was the one read.
//   [in] print_unit, defaults_unit, extension_unit, INPUT, extension_name
//   [in,out] OUTPUT  [out] p
DefaultsReadResult read_default_values(int32_t print_unit, int32_t defaults_unit,
                                       int32_t extension_unit, const std::string& INPUT,
                                       std::string& OUTPUT, const std::string& extension_name,
                                       MeshParameters& p);

// Prompts on print_unit and answers from input_unit. An empty or unreadable
// answer gives the default; the end of the answers stops the run.
int32_t ask_int_default(int32_t input_unit, int32_t print_unit, int32_t def);
float ask_real_default(int32_t input_unit, int32_t print_unit, float def);
std::string ask_text_default(int32_t input_unit, int32_t print_unit, const std::string& def);

// The dialogue over every meshing parameter of the run, for npatch patches.
//   [in,out] p, run (the default of the transformation-order prompt)
void ask_mesh_parameters(int32_t input_unit, int32_t print_unit, int32_t npatch, MeshParameters& p,
                         MeshRun& run);

// Writes the group (without BASELINE) to OUTPUT on unit; angles in degrees.
// Returns the failure of the open, a write or the close, naming the file.
[[nodiscard]] rt::IoStatus write_default_values(int32_t unit, const std::string& OUTPUT,
                                                MeshParameters& p);

}  // namespace tavik::mesh

#pragma once
// The spine of the mesh program: identity, start-up, keywords, defaults,
// patch file, the dialogue (unless the mode is BATCH), the loading condition
// and the meshing driver, then the report of deleted mesh parts.

#include <string>

#include "support/run/run_startup.hpp"

namespace tavik::mesh {

// The program's identity texts for the start-up sequence.
struct MeshIdentity {
  std::string ident;       // 11 characters
  std::string title;       // 100
  std::string version;     // 10
  std::string fourth;      // 10, blank
  std::string fifth;       // 100, blank
  std::string build_date;  // 11, DD-MON-YYYY
};
MeshIdentity mesh_ident();

// The run; returns after "FINISHED: SUCCESS", stops through exit_program on
// every error (status 2).
void mesh_main();

}  // namespace tavik::mesh

#pragma once
// The snapshot program's main routine: it identifies the program, starts the
// listing "Tavik_snapshots.lis", reads its keywords and the snapshot
// definition (the namelist SNAPSHOT_DATA of the snapshot input file, the
// file's older list format, or prompts), runs the worker and reports its
// return code.

#include <cstdint>
#include <string>
#include <vector>

namespace tavik::snapshots {

// The snapshot definition as the main routine hands it to the worker.
struct SnapshotDefinition {
  std::string FILE;         // the solver run's input file with its extension (200 characters)
  std::string PREFIX;       // stem of the output files (200 characters)
  std::vector<float> TIME;  // the snapshot times [s], nsnap of them
  float SC_LEN = 1.0f;
  float SC_MAS = 1.0f;
  int32_t NSTEP = 0;
};

// Reads the snapshot input file on its unit (open): the namelist group, or
// the older list format when the group cannot be read. Stops the run after
// its ERROR lines when the definition is unusable.
//   [in,out] def: SC_LEN and SC_MAS preset by the keywords
void read_snapshot_input(SnapshotDefinition& def);

// The listing line(s) of a worker return code; none for 0.
std::vector<std::string> worker_code_lines(int32_t code);

// The run; status 0 after a complete run, 2 after any failure.
void snapshots_main();

}  // namespace tavik::snapshots

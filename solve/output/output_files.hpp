#pragma once
// The output files of a solver run (FILES): which files exist, under which
// names and units, and what their header lines say; the journal files of the
// set-up program and the constant-memory-flow file are opened here too, and
// the prescribed-motion files are read once to learn their time window. The
// data lines are written step by step by the result output.
//
// A unit variable holding 0 means that its file is not open. Result files
// that a restarted run continues are opened through INITFIL, which keeps
// each exactly as it stood at the restart step (the marks beside the restart
// file, input/series_marks.hpp); a fresh run moves the previous files to
// ".bak" first. A header is written only into a newly opened file.

#include <array>
#include <cstdint>
#include <string>

#include "geometry/panel_arrays.hpp"
#include "input/run_record.hpp"
#include "solve/body/body_state.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/morison/morison_data.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/output/output_state.hpp"
#include "solve/state/output_units.hpp"
#include "solve/state/run_state.hpp"
#include "solve/steering/regulation.hpp"

namespace tavik::solve {

// " variables=t,d1,d2,...,d<n>,wav" (letter 'd') or with ",f" (letter 'f'):
// one leading blank, no other blank, never cut.
std::string variables_line(char letter, int32_t n);

// The panel nearest to point among the real panels of the first nsheet body sheets
// (MP != 0, KP != 3): k its running number among the real panels of all
// sheets, j its panel number; of equal distances the first panel stays.
struct NearestPanel {
  int32_t k = 0, j = 0;
};
NearestPanel nearest_detail_panel(const geometry::PANEL_ARRAYS& pa, int32_t nsheet,
                                  const float point[3]);

// One list of positions in the layout of the auxiliary-force headers: x, y, z
// of each point times scale, 1PE14.6 each, 100 values to a line; no points
// give one empty line.
void write_position_record(int32_t unit, const float* xyz, int32_t npoints, float scale);

// Opens the prescribed-motion files of the general form (FILEPMOT, ".mot"
// appended when it has no such extension, with "_vel" and "_acc"), the Vrem
// form, the turbine program's motion sets (FILEPMOT_ROTAVO, their motion
// location moved into the loading-condition frame) and the low-frequency
// motions, reads each once to its end, narrows TPRESCRIBE_START and
// TPRESCRIBE (solver time) to the files' times and leaves every file at its
// first data line; messages go to listing_unit.
void prescribed_motion_files(input::TavikInp& inp, int32_t listing_unit, MotionsState& motions,
                             OutputFileUnits& units, const LoadingFrame& frame = {});

// True when FILES opened a time series or animation file that the result
// output writes step by step.
bool time_series_open(const OutputFileUnits& units);

// Before the journals are read: the record of their set-up
// (<FILEJOU>.jousetup) must agree with this run's values `now`
// (input::journal_setup_values: ALENGTH, SEA_DEPTH, the sheet file's
// symmetry flag and the contents of its sheet files, as the run input gives
// them); a difference stops the run with an ERROR naming it. Journals
// without the record (of an earlier set-up build) are taken after a WARNING.
void check_journal_setup(const input::TavikInp& inp, const RunState& run,
                         const input::RunValues& now);

// Opens every output file of the run, reads the prescribed-motion files and
// starts the animation output (the VTF file and scene in `output`); builds
// the body's waterline (of the body's panel model pa) when a series needs it.
//   [in,out] motions: the prescribed-motion files and headers; the auxiliary
//   forces' locations are read  [out] offbody: offbody_files_present (the
//   off-body journals opened) and cmf_from_file (the memory-flow file existed)
void FILES(input::TavikInp& inp, RunState& run, BodyState& body, const geometry::PANEL_ARRAYS& pa,
           const MORISON_DATA& morison, const REGULATION_SYSTEMS& regulation, OutputState& output,
           MotionsState& motions, OFFBODY_DIMS& offbody);

}  // namespace tavik::solve

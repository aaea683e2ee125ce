#pragma once
// SETUP, the main routine of tavik_setup: names the run, starts the run
// services, reads the run input and the panel mesh, builds the panel model,
// opens the journal files, has the influence equations assembled and
// factorised, solves the base flow and ends with "FINISHED: SUCCESS".
// Steps that this build does not provide stop the run at their place in the
// sequence with an ERROR line that names the option.

#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/hydrostatics.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::setup {

// The six identification texts of the start-up banner.
struct SetupIdentity {
  std::string program;  // "TAVIK_SETUP" (11)
  std::string title;    // "Setup matrices for Tavik_Solve" (100)
  std::string version;  // version text (10)
  std::string update;   // blank (10)
  std::string notes;    // blank (100)
  std::string date;     // build date DD-MON-YYYY (11)
};
SetupIdentity setup_ident();

// Variables of the driver, passed by reference to the steps.
struct SetupScalars {
  int32_t ndof = 6;                    // rigid-body modes, first extent of pgnorm
  int32_t nsheet = 0;                  // sheets of both sheet files
  int32_t nsheet_cap = 0;              // allocated sheet capacity
  int32_t nunk = 0;                    // spline unknowns, sum of (I + 2)(J + 2)
  int32_t np1max = 0;                  // largest NP1 (not used further)
  int32_t isym = 0;                    // 1 = half mesh mirrored in y = 0
  std::string sym_char;                // the character after the symmetry flag
  std::string sheet_title;             // title record of the sheet file (200)
  float dx = 0, dy = 0, dz = 0;        // loading-condition offsets, non-dim.
  float heel = 0, trim = 0, rotz = 0;  // loading-condition angles [rad]
  bool rotate_first = false;           // rotate before translating
  int32_t istat = 0;                   // status of the sheet reader
  int32_t ifs_few = 0;             // 1: a free-surface sheet has fewer than 5 panels in a direction
  int32_t ntail = 0;               // connectivity records of the sheet file's tail
  float wl_xmax = 0, wl_xmin = 0;  // x range of the hull's waterline, non-dim.
  int32_t nbody = 0;               // length of body_list
  geometry::StaticParticulars particulars;  // wet hull, non-dim.
};

// The whole run.
void SETUP();

// Steps 12 to 19: header pass, allocation of the panel model (capacity rule
// with IFSBC), sheet reader, unknown lists, kernel records and principal
// particulars. Fills setup_panel_arrays and the scalars; stops the run on
// every error.
void load_panel_model(const std::string& FILE_SSG, const std::string& FILE_FS, float ALENGTH,
                      int32_t IFSBC, SetupScalars& sc);

// Kernel records of every unknown: pmom2 = (1, area), pmom13 the far-field
// record from pmom.
void fill_kernel_records(int32_t nunk);

// User off-body points: non-dimensional, in the mesh frame, points within
// 0.001 input length units of the free surface put on it.
void localise_user_offbody_points(int32_t NOFFUDF, float ALENGTH, const SetupScalars& sc);

// Depth images of the base flow: 0 at infinite depth, N_KERNEL when given,
// else the smallest n >= 1 with 5 * waterline length <= n * depth.
int32_t n_kernel_for_depth(float SEA_DEPTH, float waterline_length, int32_t N_KERNEL);

// Name of the k-th filter file: FILEJOU + ".jou" + (k + 4) in two digits.
std::string filter_file_name(std::string_view FILEJOU, int32_t k);

// The stop of a step this build does not provide: one ERROR line naming it.
using support::stop_not_provided;

}  // namespace tavik::setup

/*
 * Runs the set-up stage from input to finished journals: SETUP reads the run data, scales depth
 * and points by ALENGTH, loads the panel model, and then calls the equation, base-flow and filter
 * steps in a fixed order. The steps hand results on through shared state (setup_panel_arrays,
 * setup_run_state, control_surface_model), through the SetupScalars record and through
 * Fortran-style units that stay open between them. The panel model must be loaded before the
 * geometry steps, and the journals must be open before the equations. Errors found here are
 * written to the listing unit and end the run, so the steps return no status to SETUP.
 */
#include "setup/setup_driver.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include "geometry/bspline_filter.hpp"
#include "geometry/hydrostatics.hpp"
#include "geometry/panel_arrays.hpp"
#include "geometry/panel_types.hpp"
#include "geometry/printouts.hpp"
#include "geometry/sheet_file.hpp"
#include "input/input_files.hpp"
#include "input/journal_files.hpp"
#include "input/journal_setup_record.hpp"
#include "input/program_inputs.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "setup/base_flow.hpp"
#include "setup/control_surface.hpp"
#include "setup/control_surface_reader.hpp"
#include "setup/cut_level.hpp"
#include "setup/equations.hpp"
#include "setup/influence_kernel.hpp"
#include "setup/offbody_equations.hpp"
#include "setup/offbody_points.hpp"
#include "setup/seteqn1.hpp"
#include "setup/setup_state.hpp"
#include "setup/sheet_header.hpp"
#include "support/run/banner.hpp"
#include "support/run/command_line.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/run/named_values.hpp"
#include "support/run/run_outputs.hpp"
#include "support/run/run_startup.hpp"
#include "support/run/text_utils.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::setup {

namespace {

// Fixed units of the set-up program.
constexpr int32_t run_data_unit = 5;
constexpr int32_t listing_unit = 6;
constexpr int32_t mesh_unit = 10;
constexpr int32_t jou1_unit = 11, jou1a_unit = 15, jou2_unit = 12, jou3_unit = 13, jou4_unit = 14;
constexpr int32_t jou1off_unit = 16, jou1aoff_unit = 17, jou2off_unit = 18, jou3off_unit = 19,
                  jouxoff_unit = 20;
// Shares number 16 with jou1off_unit. This works because SETUP closes the namelist log right after
// the input is read, long before open_journals can open the off-body files. Keeping the log open
// for longer would need another number here.
constexpr int32_t namelist_log_unit = 16;

// Does not return, so callers may use it in the middle of a check without a return path after it.
[[noreturn]] void stop(std::string_view line) {
  rt::write_list(listing_unit, line);
  support::error_stop();
}

// Progress lines: nine blanks, the text and an empty line.
void progress(std::string_view text) {
  (void)rt::write_fmt(listing_unit, "(9X,A,/)", text);
}

// Status Old makes a missing file an open failure instead of creating an empty one. Trailing
// blanks are cut because names may arrive padded to a fixed width. The result is only true or
// false; the caller words the message.
bool open_old(int32_t unit, std::string_view file, rt::Form form = rt::Form::Formatted) {
  rt::OpenSpec open_spec;
  open_spec.file = std::string(rt::trim_right(file));
  open_spec.status = rt::FileStatus::Old;
  open_spec.form = form;
  return rt::open_unit(unit, open_spec).ok();
}

// ---- steps 3 to 8 ----------------------------------------------------------

void start_run_services(const SetupIdentity& id) {
  support::ProgramIdentity pid;
  pid.PROGRAM = id.program;
  pid.TITLE = id.title;
  pid.PROGID = id.version;
  pid.UPDATE = id.update;
  pid.NOTES = id.notes;
  pid.RELDATE = id.date;
  pid.HEADER = "SHORT";
  int32_t status = 0;
  support::PRGINI(pid, status);
}

// The file named like the run is preferred to "<run>.inp".
void open_run_data(const std::string& run) {
  if (open_old(run_data_unit, run)) return;
  int32_t ierr = 0;
  support::OPNFIL(run_data_unit, " ", run + ".inp", "", "OLD", "FORMATTED", ierr);
  if (ierr != 0) {
    rt::write_list(listing_unit, "ERROR: Unable to open rundata file");
    stop("The run data file " + run + ".inp " + support::input_file_problem(run + ".inp") + ".");
  }
}

void open_namelist_log() {
  rt::OpenSpec open_spec;
  // The fixed name together with status Replace means that runs started in the same directory
  // overwrite one another's log.
  open_spec.file = "setup_nml.log";
  open_spec.status = rt::FileStatus::Replace;
  if (!rt::open_unit(namelist_log_unit, open_spec).ok())
    stop("ERROR: Unable to open file: setup_nml.log");
}

// ---- steps 13 to 19 --------------------------------------------------------

void allocation_failure() {
  stop("ERROR: Insufficient memory for allocation of arrays.");
}

// Sizes the shared arrays before take_reader_model fills them. sheets and unknowns may be doubled
// for a mirrored half, while nunk is the count actually read; nbr9 and cgrad follow nunk and so
// have no columns for mirrored unknowns. The allocations are made without a handler here:
// load_panel_model catches std::bad_alloc around the call.
void allocate_setup_panel_arrays(int32_t sheets, int32_t unknowns, int32_t nunk, int32_t ndof) {
  SetupPanelArrays& s = setup_panel_arrays;
  s.NP1.allocate(sheets);
  s.NP2.allocate(sheets);
  s.NP.allocate(sheets);
  s.KP.allocate(sheets);
  s.MP.allocate(sheets);
  s.nbr9.allocate(9, nunk);
  s.cgrad.allocate(3, 3, nunk);
  s.ipanel.allocate(unknowns);
  s.pcorner.allocate(4, 3, unknowns);
  s.pxi.allocate(4, unknowns);
  s.peta.allocate(4, unknowns);
  s.pcol.allocate(3, unknowns);
  s.pside.allocate(4, unknowns);
  s.pmom.allocate(15, unknowns);
  s.paxes.allocate(3, 3, unknowns);
  s.pgnorm.allocate(ndof, unknowns);
  s.pslope.allocate(unknowns);
  s.pcos.allocate(unknowns);
  s.plen1.allocate(unknowns);
  s.plen2.allocate(unknowns);
  s.pjac.allocate(3, 3, unknowns);
  s.pjac_inv.allocate(3, 3, unknowns);
  s.pmom13.allocate(13, unknowns);
  s.pmom2.allocate(2, unknowns);
  s.body_list.allocate(unknowns);
}

// The reader's array holds the same column-major layout as the set-up array
// (which may be larger); its values land at the start.
template <class T, int R1, int R2>
void take(const rt::FArray<T, R1>& from, rt::FArray<T, R2>& to) {
  // Copies flat, element by element, so the ranks may differ but the leading extents must agree,
  // or the values would land in the wrong columns. With a (3, 100) source and a (3, 200) target,
  // columns 1 to 100 are filled and 101 to 200 are left as they were. The smaller of the two sizes
  // bounds the copy.
  std::copy(from.begin(), from.begin() + std::min(from.size(), to.size()), to.begin());
}

// Needs allocate_setup_panel_arrays to have run and the reader's model to be still alive, since
// these are copies out of it. pmom2 and pmom13 have no counterpart here; fill_kernel_records
// derives them afterwards from the pmom copied below.
void take_reader_model(const geometry::PANEL_ARRAYS& pa, const geometry::PanelTypeCounts& counts) {
  SetupPanelArrays& s = setup_panel_arrays;
  take(pa.NP1, s.NP1);
  take(pa.NP2, s.NP2);
  take(pa.NP, s.NP);
  take(pa.KP, s.KP);
  take(pa.MP, s.MP);
  take(pa.indom, s.ipanel);
  take(pa.neighbour_stencil, s.nbr9);
  take(pa.panel_corners, s.pcorner);
  take(pa.corner_xi, s.pxi);
  take(pa.corner_eta, s.peta);
  take(pa.xct, s.pcol);
  take(pa.side_length, s.pside);
  take(pa.panel_moments, s.pmom);
  take(pa.panel_axes, s.paxes);
  take(pa.mode_normal, s.pgnorm);
  take(pa.skew_tan, s.pslope);
  take(pa.skew_cos, s.pcos);
  take(pa.length_i, s.plen1);
  take(pa.length_j, s.plen2);
  take(pa.panel_jacobian, s.pjac);
  take(pa.panel_jacobian_inv, s.pjac_inv);
  take(pa.centroid_jacobian_inv, s.cgrad);
  // body_list: the panel-owning unknowns of body sheets
  std::copy(pa.hull_panel_list.begin(), pa.hull_panel_list.begin() + counts.nkp2pan,
            s.body_list.begin());
}

// Serves both openings of the sheet file, the header pass and the full read, so that either
// failure gives the same listing.
[[noreturn]] void mesh_open_failure(const std::string& FILE_SSG) {
  rt::write_list(listing_unit, "ERROR: Unable to open mesh ssg file");
  rt::write_list(listing_unit, rt::fixed(FILE_SSG, 200));
  const std::string name(rt::trim_right(FILE_SSG));
  rt::write_list(listing_unit,
                 "The sheet file " + name + " " + support::input_file_problem(name) + ".");
  support::error_stop();
}

// ---- steps 23 to 30 --------------------------------------------------------

void control_surface(const input::TavikInp& inp, const SetupScalars& sc) {
  // Every route writes "T7304.FEM" in, or reads it from, input coordinates.
  set_cs_lc_transform(sc.dx, sc.dy, sc.dz, sc.heel, sc.trim, sc.rotz, sc.rotate_first);
  // The transform and this length are set before the route is chosen, because all three routes
  // below depend on them.
  set_cs_card_length(inp.ALENGTH);
  if (inp.RELOADFEM) {
    // Checked first so that a missing file is reported by name rather than as a failure inside the
    // reload.
    if (!rt::file_exists(cs_file_name)) stop("ERROR: File of T7304.FEM not found");
    gencs_fromfem(listing_unit, inp.ALENGTH, sc.isym);
  } else if (inp.CSNOELM(3) <= 1) {
    // At most one element in CSNOELM(3) selects this generator, which takes the draft and needs no
    // box. Larger values go to the branch below, which first derives a box from the sheets and
    // then meshes it.
    gencsmesh_new(listing_unit, &inp.CSNOELM(1), &inp.CSDIMFACTOR(1), sc.nsheet,
                  sc.particulars.draft);
  } else {
    const CsBox box = getcsdim(listing_unit, &inp.CSDIMFACTOR(1), sc.nsheet, sc.isym);
    gencsmesh(listing_unit, box, &inp.CSNOELM(1), inp.CSDIMFACTOR(4));
  }
  // This ends the program with exit code 0 before open_journals is reached, so the journals of an
  // earlier run stay untouched. SETUP calls this function only for INFWADD = 1, so the switch has
  // no effect otherwise.
  if (input::solver_input_scalars.OUTPUTCSONLY) {
    rt::write_list(listing_unit, "INFO: Output control surface mesh only.");
    rt::write_list(listing_unit, "      File of T7304.FEM has been generated.");
    rt::write_list(listing_unit, "      Tavik SETUP is terminated.");
    support::write_finished_success(listing_unit);
    support::exit_program(0);
  }
}

// The journal names are FILEJOU with a suffix of up to 9 characters
// (".jou1aoff") in a name of 200: a longer FILEJOU would cut them into one
// another's name.
constexpr size_t max_journal_prefix_length = 200 - 9;

// The length is counted without trailing blanks. The limit is 200 - 9 = 191: a prefix of 191
// characters passes, since 191 + 9 fills the name exactly, and one of 192 is refused. SETUP calls
// this straight after reading the input, before any costly work.
void check_journal_prefix(const std::string& FILEJOU) {
  if (rt::trimmed_length(FILEJOU) <= max_journal_prefix_length) return;
  rt::write_list(listing_unit, "ERROR: Error detected in SETUP:");
  rt::write_list(listing_unit,
                 "The value of FILEJOU is longer than " +
                     std::to_string(max_journal_prefix_length) +
                     " characters, the most its journal names <FILEJOU>.jou1aoff allow.");
  support::error_stop();
}

// The order matters: outputs are first compared with the inputs, then the stem is locked, and only
// then are files opened. Opening any earlier could destroy an input or another run's journals
// before the check had a chance to refuse.
void open_journals(const input::TavikInp& inp) {
  // The journals replace neither the run input nor the panel model they are
  // computed from.
  std::vector<support::RunFile> inputs{
      {"/INPUT", std::string(rt::trim_right(input::read_tavik_inp_state.input_file_name))},
      {"FILE_SSG", std::string(rt::trim_right(inp.FILE_SSG))}};
  // The name "0" stands for no separate file, the same test load_panel_model uses to choose its
  // reader, so it is not listed as an input.
  if (!rt::equal_padded(inp.FILE_FS, "0"))
    inputs.push_back({"FILE_FS", std::string(rt::trim_right(inp.FILE_FS))});
  std::vector<support::RunFile> outputs;
  for (const std::string& name : input::journal_file_names(inp.FILEJOU))
    outputs.push_back({"FILEJOU", name});
  // The set-up record is written only at the very end of the run, but its name is checked here
  // with the journals, so a clash stops the run before the equations are computed.
  outputs.push_back({"FILEJOU", input::journal_setup_record_name(inp.FILEJOU)});
  support::refuse_outputs_on_inputs(listing_unit, "SETUP", inputs, outputs);
  // One run at a time writes the journals of a FILEJOU.
  support::lock_output_stem(listing_unit, rt::trim_right(inp.FILEJOU));
  int32_t error = 0;
  input::open_journal_files(listing_unit, jou1_unit, jou1a_unit, jou2_unit, jou3_unit, jou4_unit,
                            rt::trim_right(inp.FILEJOU), 1, rt::trim_right(inp.FILESTATUS), error);
  if (error < 0) support::error_stop();  // the opener has named the file and the reason
  // The off-body files are opened only when there are points, so noffpts must have its final value
  // by now. close_journals repeats this test and would miss open units if the count changed in
  // between.
  if (setup_run_state.noffpts > 0) {
    int32_t present = 0;
    input::open_journal_files_off(listing_unit, jou1off_unit, jou1aoff_unit, jou2off_unit,
                                  jou3off_unit, jouxoff_unit, rt::trim_right(inp.FILEJOU),
                                  rt::trim_right(inp.FILESTATUS), error, present);
    if (error < 0) support::error_stop();  // the opener has named the file and the reason
  } else {
    // Without points nothing would overwrite off-body files left under this FILEJOU by an earlier
    // run, and they would not belong to the new journals.
    input::remove_stale_offbody_files(rt::trim_right(inp.FILEJOU));
  }
}

// The control surface's panels and waterline segments as the off-body
// points take them: the producer's model with INFWADD = 1, none otherwise.
ControlSurfacePoints control_surface_points(int32_t INFWADD) {
  // The result owns nothing: it copies the two counts and points into the arrays of
  // control_surface_model. Those arrays must not be reallocated until writexoffwcs, the last user,
  // has run. For other values of INFWADD the default record is returned. It has to be called after
  // control_surface, which builds the model.
  ControlSurfacePoints cs;
  if (INFWADD != 1) return cs;
  const ControlSurfaceModel& m = control_surface_model;
  cs.ncspan = setup_run_state.ncspan;
  cs.nwlseg = setup_run_state.nwlseg;
  cs.cs_pan_centre = m.cs_pan_centre.data();
  cs.cs_pan_normal = m.cs_pan_normal.data();
  cs.cs_pan_area = m.cs_pan_area.data();
  cs.cs_wl_mid = m.cs_wl_mid.data();
  cs.cs_wl_normal = m.cs_wl_normal.data();
  cs.cs_wl_length = m.cs_wl_length.data();
  return cs;
}

void influence_equations(const input::TavikInp& inp, const SetupScalars& sc, float SEA_DEPTH) {
  progress("Setting up the boundary integral equation ...");
  // INFORDER picks the set-up: 0 column by column, 1 seteqn, anything else seteqn_v2. seteqn takes
  // no INFBND, so that input has no effect for INFORDER = 1. The depth passed is already divided
  // by ALENGTH, and values of 0 or below mean infinite depth.
  if (inp.INFORDER == 0)
    seteqn1(listing_unit, jou1_unit, jou1a_unit, jou2_unit, jou4_unit, sc.isym, sc.nsheet, sc.nunk,
            inp.ISPLINE, inp.INFMETH, inp.INFBND, inp.INFINVS, SEA_DEPTH);
  else if (inp.INFORDER == 1)
    seteqn(listing_unit, jou1_unit, jou1a_unit, jou2_unit, jou4_unit, sc.isym, sc.nsheet, sc.nunk,
           inp.ISPLINE, inp.INFMETH, inp.INFINVS, SEA_DEPTH);
  else
    seteqn_v2(listing_unit, jou1_unit, jou1a_unit, jou2_unit, jou4_unit, sc.isym, sc.nsheet,
              sc.nunk, inp.ISPLINE, inp.INFMETH, inp.INFBND, inp.INFINVS, SEA_DEPTH);
  // Tests noff_pot, not the noffpts that decides whether the off-body files are open. It runs
  // after the main equations and is handed the same jou4_unit, so the order of the two calls fixes
  // the order of what they write there.
  if (setup_run_state.noff_pot > 0) {
    progress("Setting up off-body kinematics ...");
    seteqn_offbody(listing_unit, jou1off_unit, jou1aoff_unit, jou2off_unit, jou4_unit, sc.isym,
                   sc.nsheet, sc.nunk, inp.ISPLINE, SEA_DEPTH);
  }
}

// inp is not const because N_KERNEL is replaced by the count actually used; the value given by the
// user is kept in a local only for the test below.
void base_flow(input::TavikInp& inp, const SetupScalars& sc, float SEA_DEPTH) {
  progress("Solving for the base-flow...");
  const int32_t given = inp.N_KERNEL;
  inp.N_KERNEL = n_kernel_for_depth(SEA_DEPTH, sc.wl_xmax - sc.wl_xmin, given);
  // Listed only when the program chose the count itself, that is for finite depth and a given
  // value below 1. A count from the user, or the 0 of infinite depth, is not reported.
  if (SEA_DEPTH > 0 && given < 1) rt::write_list(listing_unit, " n_kernel", inp.N_KERNEL);

  BaseflowUnits units;
  units.listing = listing_unit;
  units.jou3 = jou3_unit;
  units.jou3off = jou3off_unit;
  units.jou4 = jou4_unit;
  BaseflowModel model;
  model.isym = sc.isym;
  model.nsheet = sc.nsheet;
  model.nunk = sc.nunk;
  model.ntail = sc.ntail;
  model.nbody = sc.nbody;
  model.ndof = sc.ndof;
  BaseflowOptions options;
  options.IFLUX_DB = inp.IFLUX_DB;
  options.NPANFLUX = inp.NPANFLUX;
  // These four options are pointers to arrays inside inp, not copies, so inp must outlive the
  // basefl call.
  options.KPANFLUX = &inp.KPANFLUX;
  options.IPANFLUX = &inp.IPANFLUX;
  options.JPANFLUX = &inp.JPANFLUX;
  options.FPANFLUX = &inp.FPANFLUX;
  options.INFNMR = inp.INFNMR;
  options.N_KERNEL = inp.N_KERNEL;
  options.SEA_DEPTH = SEA_DEPTH;
  options.IFSBC = inp.IFSBC;
  basefl(units, model, options);
}

void bspline_filters(const input::TavikInp& inp, const SetupScalars& sc) {
  const std::clock_t t0 = std::clock();
  SetupPanelArrays& s = setup_panel_arrays;
  // A first pass counts the sheets of type 3 so the two lists can be sized. The second pass
  // applies the same test, which keeps k within nfs; a change to one test must be made to the
  // other.
  int32_t nfs = 0;
  for (int32_t j = 1; j <= sc.nsheet; ++j)
    if (s.KP(j) == 3) ++nfs;
  try {
    s.lufilt.allocate(nfs);
    s.filtfile.allocate(nfs);
  } catch (const std::bad_alloc&) {
    rt::write_list(listing_unit, "ERROR: Error allocate lufilt,... in setup", 1);
    support::error_stop();
  }
  geometry::bspline_filter_2d fmat;  // one record, filled anew for every sheet
  int32_t k = 0;
  for (int32_t j = 1; j <= sc.nsheet; ++j) {
    if (s.KP(j) != 3) continue;
    ++k;
    s.lufilt(k) = input::get_free_unit();
    s.filtfile(k) = filter_file_name(inp.FILEJOU, k);
    geometry::create_bspline_filter_2D(listing_unit, inp.H1, inp.H2, s.NP1(j), s.NP2(j), -0.001f,
                                       fmat);
    geometry::write_bspline_filter_2D(listing_unit, s.lufilt(k), s.filtfile(k), fmat);
  }
  std::vector<std::string> names(s.filtfile.begin(), s.filtfile.end());
  // The number of filters goes out before their names, so a reader knows how many to expect. Both
  // records follow whatever the equations have put on this unit, and are written even when k is 0.
  // They need jou2 still open, which is why SETUP calls this before close_journals.
  rt::IoStatus written = rt::write_unf(jou2_unit, k);
  if (written.ok()) written = rt::write_unf(jou2_unit, names);
  if (!written.ok()) support::stop_write_failure(listing_unit, "SETUP", jou2_unit, written);
  const std::clock_t t1 = std::clock();
  rt::write_list(listing_unit, "Cpu time used for creating b-spline filter",
                 static_cast<float>(t1 - t0) / static_cast<float>(CLOCKS_PER_SEC));
}

// Beside the journals, what they were set up with, for the solver to
// compare with its own input and sheet file.
void write_setup_record(const input::TavikInp& inp, const SetupScalars& sc, float SEA_DEPTH_input) {
  // The depth recorded is the one from the input, before the division by ALENGTH, so that it
  // compares with another program's own input directly.
  const input::RunValues values = input::journal_setup_values(
      inp.ALENGTH, SEA_DEPTH_input, inp.INFINVS, sc.isym, inp.FILE_SSG, inp.FILE_FS);
  const int32_t unit = input::get_free_unit();
  if (const rt::IoStatus st = input::write_journal_setup_record(unit, inp.FILEJOU, values);
      !st.ok())
    support::stop_output_failure(listing_unit, "SETUP", st,
                                 input::journal_setup_record_name(inp.FILEJOU));
}

// Closes through close_output, which is given the listing unit and a caller name for its messages.
// The off-body units are closed under the same condition that opened them.
void close_journals() {
  for (int32_t u : {jou1_unit, jou1a_unit, jou2_unit, jou3_unit, jou4_unit})
    support::close_output(u, listing_unit, "close_journals");
  if (setup_run_state.noffpts > 0)
    for (int32_t u : {jou1off_unit, jou1aoff_unit, jou2off_unit, jou3off_unit, jouxoff_unit})
      support::close_output(u, listing_unit, "close_journals");
}

}  // namespace

// ---- public steps -------------------------------------------------------------

SetupIdentity setup_ident() {
  SetupIdentity id;
  id.program = "TAVIK_SETUP";
  id.title = rt::fixed("Setup matrices for Tavik_Solve", 100);
  id.version = rt::fixed(support::get_version_text(), 10);
  id.update = std::string(10, ' ');
  id.notes = std::string(100, ' ');
  id.date = support::build_date_text(__DATE__);
  return id;
}

// Needs pmom filled. The addresses of element (1, k) hand whole columns to fill_far_moments, 15
// values in and 13 out, which relies on the first index running fastest. Only the first nunk
// columns are set; in arrays doubled for a mirrored half the remaining ones are not touched here.
void fill_kernel_records(int32_t nunk) {
  SetupPanelArrays& s = setup_panel_arrays;
  for (int32_t k = 1; k <= nunk; ++k) {
    s.pmom2(1, k) = 1.0f;
    s.pmom2(2, k) = s.pmom(1, k);
    fill_far_moments(&s.pmom(1, k), &s.pmom13(1, k));
  }
}

// Reads the sheet file twice: a header pass yields the sizes, the arrays are allocated from them,
// and a full read fills them. sc.ndof is an input, used to size the mode normals, while most other
// fields of sc are results.
void load_panel_model(const std::string& FILE_SSG, const std::string& FILE_FS, float ALENGTH,
                      int32_t IFSBC, SetupScalars& sc) {
  // 12. header pass
  if (!open_old(mesh_unit, FILE_SSG)) mesh_open_failure(FILE_SSG);
  SsgHeaderCounts counts;
  // The status is kept and the unit closed before it is examined, so the same unit number is free
  // for the second reading.
  const rt::IoStatus header = read_ssg_header(mesh_unit, rt::fixed(FILE_FS, 200), counts);
  (void)rt::close_unit(mesh_unit);
  if (!header.ok()) {
    rt::write_list(listing_unit, "ERROR: Unable to read the sheet file header");
    stop(header.message);
  }
  sc.nsheet = counts.nsheet;
  sc.nunk = counts.nunk;
  sc.np1max = counts.np1max;
  sc.isym = counts.isym;
  sc.nsheet_cap = sc.nsheet;

  // 13. allocation, doubled for the mirrored half of the mode step
  const bool doubled = IFSBC == 3 && sc.isym == 1;
  // For example, 3 sheets with 400 unknowns give room for 6 sheets and 800 unknowns. sc.nsheet and
  // sc.nunk keep the undoubled counts, which the later steps loop over.
  if (doubled) sc.nsheet_cap = 2 * sc.nsheet;
  const int32_t unknowns = doubled ? 2 * sc.nunk : sc.nunk;
  geometry::PANEL_ARRAYS pa;  // the reader's model: lists, grid points, tail records
  try {
    geometry::PanelModelSizes sizes;
    sizes.max_sheets = sc.nsheet_cap;
    sizes.nodes = sc.nunk;  // (I+1)(J+1) <= (I+2)(J+2)
    sizes.positions = sc.nunk;
    sizes.modes = sc.ndof;
    for (int64_t& n : sizes.list_sizes) n = sc.nunk;
    geometry::size_panel_arrays(pa, sizes);
    allocate_setup_panel_arrays(sc.nsheet_cap, unknowns, sc.nunk, sc.ndof);
  } catch (const std::bad_alloc&) {
    allocation_failure();
  }

  // 14. the mesh
  const geometry::SheetReadOptions options = geometry::sheet_read_options(ALENGTH);
  geometry::SheetFileModel model;
  // With "0" only the sheet file exists and it is opened here. Otherwise open_read_sheet_file
  // receives both names and does the opening itself.
  if (rt::equal_padded(FILE_FS, "0")) {
    if (!open_old(mesh_unit, FILE_SSG)) mesh_open_failure(FILE_SSG);
    geometry::read_sheet_file(options, mesh_unit, model, pa);
  } else {
    geometry::open_read_sheet_file(options, mesh_unit, std::string(rt::trim_right(FILE_SSG)),
                                   std::string(rt::trim_right(FILE_FS)), model, pa);
  }
  (void)rt::close_unit(mesh_unit);

  // 15. warnings and statuses
  geometry::report_sheet_file_status(listing_unit, model);
  // The set-up arrays were sized from the header pass, so both counts must agree before the model
  // is copied and indexed by them.
  if (model.nsheet != sc.nsheet || model.npositions != sc.nunk)
    stop("ERROR: The sheet file holds other sheet sizes than its header pass found.");
  sc.sheet_title = rt::fixed(model.title, 200);
  sc.isym = model.symmetry;
  sc.sym_char = model.marker;
  sc.dx = model.DX;
  sc.dy = model.DY;
  sc.dz = model.DZ;
  sc.heel = model.HEEL;
  sc.trim = model.TRIM;
  sc.rotz = model.ROTZ;
  sc.rotate_first = model.ROTATE_FIRST;
  sc.istat = model.status;
  sc.ifs_few = model.few_panels_warning;
  sc.ntail = model.n_kutta;
  sc.wl_xmax = model.xwl_max;
  sc.wl_xmin = model.xwl_min;

  // 16. unknown lists; 19. principal particulars (read-only on the model)
  const geometry::PanelTypeCounts lists = geometry::count_grid_sizes(sc.nsheet, pa);
  // The three steps from the counts to take_reader_model all read pa, which is local and gone on
  // return. Whatever later steps need must be copied by then.
  sc.nbody = lists.nkp2pan;
  sc.particulars = geometry::STATIC(sc.isym, sc.nsheet, pa);
  take_reader_model(pa, lists);

  // 17. kernel records; 18. the reader's lists, grid points and tail records
  // go with pa
  fill_kernel_records(sc.nunk);
}

// Changes the shared point arrays in place, so it must run exactly once: a second call would
// divide and transform them again.
void localise_user_offbody_points(int32_t NOFFUDF, float ALENGTH, const SetupScalars& sc) {
  SetupPanelArrays& s = setup_panel_arrays;
  for (int32_t i = 1; i <= NOFFUDF; ++i) {
    s.XOFF(i) /= ALENGTH;
    s.YOFF(i) /= ALENGTH;
    s.ZOFF(i) /= ALENGTH;
    support::to_local_coords(s.XOFF(i), s.YOFF(i), s.ZOFF(i), sc.dx, sc.dy, sc.dz, sc.heel, sc.trim,
                             sc.rotz, sc.rotate_first);
    // Snaps points within 0.001 input length units of the plane z = 0 onto it. With ALENGTH = 100
    // the limit is 0.00001, so a scaled height of 0.000005 becomes 0. It comes after the
    // transform, which can itself move a point to or from that plane.
    if (std::fabs(s.ZOFF(i)) < 0.001f / ALENGTH) s.ZOFF(i) = 0.0f;
  }
}

// Returns 0 for infinite depth and a given count of 1 or more unchanged. Otherwise it finds the
// smallest n of at least 1 for which n times the depth reaches five waterline lengths. For depth
// 0.3 and length 1 the need is 5: the search starts at 16 - 1 = 15 (4.5), passes 16 (4.8) and
// stops at 17 (5.1).
int32_t n_kernel_for_depth(float SEA_DEPTH, float waterline_length, int32_t N_KERNEL) {
  if (SEA_DEPTH <= 0) return 0;
  if (N_KERNEL >= 1) return N_KERNEL;
  const float need = 5.0f * waterline_length;
  const double guess = std::floor(static_cast<double>(need) / SEA_DEPTH) - 1.0;
  // The search starts one below the rounded-down quotient, so the float comparison in the loop
  // decides the result and only a few steps are needed. The cap of 2.0e9 keeps the conversion to
  // an integer in range for very small depths, and the lower bound covers a short waterline.
  int64_t n = std::max<int64_t>(1, static_cast<int64_t>(std::min(guess, 2.0e9)));
  while (need > static_cast<float>(n) * SEA_DEPTH && n < INT32_MAX) ++n;
  return static_cast<int32_t>(n);
}

// The numbers begin after the .jou1 to .jou4 journals: k = 1 gives ".jou05" and k = 6 gives
// ".jou10". The I2.2 format supplies the leading zero. The name comes back in a fixed width of
// 200.
std::string filter_file_name(std::string_view FILEJOU, int32_t k) {
  const std::string number = rt::format("(I2.2)", k + 4);
  return rt::fixed(std::string(rt::trim_right(FILEJOU)) + ".jou" + number, 200);
}

void SETUP() {
  // 1 - 5. identification, units, run name, listing, start-up sequence
  const SetupIdentity id = setup_ident();
  int32_t in = run_data_unit, out = listing_unit;
  support::UNITPR(1, in, out);
  // The listing is not open yet: a refusal goes to standard output.
  const std::string run = support::listed_run_name("setup", listing_unit);
  std::string listing_name = run + ".LIS";
  support::NAMSTR("PUT", "OUTNAME", listing_name);
  start_run_services(id);

  // 6 - 10. run data and namelist
  input::check_input_exists(run + ".inp", listing_unit);
  open_run_data(run);
  open_namelist_log();
  auto inp = std::make_unique<input::TavikInp>();
  input::read_input_plain(run_data_unit, namelist_log_unit, *inp);
  // Frees unit 16, which open_journals may need for an off-body file.
  support::close_output(namelist_log_unit, listing_unit, "SETUP");
  // Written as a negated comparison so that a NaN is refused as well as zero and negative values.
  // Depth and points are divided by ALENGTH further down.
  if (!(inp->ALENGTH > 0.0f)) stop("ERROR: ALENGTH must be positive.");
  check_infnmr(listing_unit, inp->INFNMR);
  check_journal_prefix(inp->FILEJOU);
  SetupPanelArrays& s = setup_panel_arrays;
  // The point arrays are moved, not copied: from here on setup_panel_arrays owns them and the ones
  // in inp must not be read.
  s.XOFF = std::move(inp->XOFF);
  s.YOFF = std::move(inp->YOFF);
  s.ZOFF = std::move(inp->ZOFF);
  setup_run_state.NOFFUDF = inp->NOFFUDF;
  // Checks the count against both the fixed maximum and the real array length, before
  // localise_user_offbody_points loops up to it.
  if (inp->NOFFUDF > max_user_offbody_points || inp->NOFFUDF > s.XOFF.extent(1))
    stop("ERROR: NOFFUDF exceeds the " + std::to_string(max_user_offbody_points) +
         " user off-body points.");

  // 11. non-dimensional depth
  float& SEA_DEPTH = input::solver_input_scalars.SEA_DEPTH;
  // SEA_DEPTH is a reference to the shared input scalar, so the division below changes it for
  // every later reader. This copy keeps the original for write_setup_record. A depth of 30 with
  // ALENGTH 150 becomes 0.2; zero and negative values keep their meaning of infinite depth.
  const float SEA_DEPTH_input = SEA_DEPTH;  // [m]
  if (SEA_DEPTH != 0) SEA_DEPTH = SEA_DEPTH / inp->ALENGTH;

  // 12 - 19. panel model
  SetupScalars sc;
  load_panel_model(inp->FILE_SSG, inp->FILE_FS, inp->ALENGTH, inp->IFSBC, sc);

  // 20. user off-body points
  localise_user_offbody_points(inp->NOFFUDF, inp->ALENGTH, sc);

  // 21. listing of the grid and the particulars, in input units
  geometry::print_grid_info(listing_unit, sc.sheet_title, sc.nsheet, s.NP1, s.NP2, s.NP, s.KP,
                            s.MP);
  geometry::PrincipalParticulars pp;
  pp.overall_length = sc.particulars.length;
  pp.waterline_length = sc.wl_xmax - sc.wl_xmin;
  pp.draft = sc.particulars.draft;
  pp.beam = sc.particulars.beam;
  pp.volume = sc.particulars.V;
  pp.wetted_area = sc.particulars.S;
  pp.LCB = sc.particulars.LCB;
  pp.TCB = sc.particulars.TCB;
  pp.VCB = sc.particulars.VCB;
  geometry::LoadingCondition lc{sc.dx, sc.dy, sc.dz, sc.heel, sc.trim, sc.rotz, sc.rotate_first};
  geometry::print_principal_particulars(listing_unit, pp, lc, inp->ALENGTH);
  geometry::check_sea_depth(listing_unit, SEA_DEPTH, sc.particulars.draft, inp->ALENGTH);

  // 22 - 24. control surface and off-body points
  setup_run_state.noffpts = 0;
  // Comes before the point set-up, which takes the surface's panels as points, and may end the
  // program when only the mesh is wanted.
  if (inp->INFWADD == 1) control_surface(*inp, sc);
  const ControlSurfacePoints cs = control_surface_points(inp->INFWADD);
  if (inp->NOFFUDF > 0 || inp->INFWADD > 0) {
    write_xoffbody_lis(inp->INFWADD, sc.wl_xmax, sc.wl_xmin, inp->NOFFUDF, inp->DIFFGRIDSIZE,
                       inp->FSDISRATIO, cs);
    OffbodyPoint_Setup(listing_unit, sc.nsheet, sc.nunk, sc.isym, inp->INFWADD, inp->NOFFUDF, cs);
  }

  // 25 - 28. journals, influence equations, base flow
  open_journals(*inp);
  influence_equations(*inp, sc, SEA_DEPTH);
  base_flow(*inp, sc, SEA_DEPTH);
  if (setup_run_state.noffpts > 0)
    writexoffwcs(jouxoff_unit, inp->INFWADD, sc.isym, inp->NOFFUDF, cs);

  // 30 - 32. filters, closing, end
  if (inp->B_FILTER) bspline_filters(*inp, sc);
  close_journals();
  // Written last, after the journals are closed, so a run that stops earlier never reaches it.
  write_setup_record(*inp, sc, SEA_DEPTH_input);
  progress("Setup completed successfully.");
  support::write_finished_success(listing_unit);
}

}  // namespace tavik::setup

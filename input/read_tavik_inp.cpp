#include "input/read_tavik_inp.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::input {
namespace {

constexpr int32_t listing_unit = 6;
constexpr size_t record_length = 260;  // lines and file names are held in 260 characters

// One list-directed record; a failed write of a message is not reported.
template <class... A>
void say(int32_t unit, const A&... args) {
  (void)rt::write_list(unit, args...);
}

bool not_given(std::string_view text) {
  return rt::trim_right(text) == "0";
}

// ---- checks of the read values ---------------------------------------------

void stop_above_limit(std::string_view what, int64_t count, int32_t limit) {
  if (count <= limit) return;
  say(listing_unit,
      std::string("ERROR: The total number of ") + std::string(what) + " is beyond the limit of ",
      limit);
  support::error_stop();
}

// Counts that size fixed arrays of the group but that the listed checks leave
// open; above its array a count would make the derivations and every later
// loop over it run past the storage.
void check_array_capacities(const TavikInp& inp) {
  stop_above_limit("common load cuts (NLOAD)", inp.NLOAD, max_load_cuts);
  stop_above_limit("load cuts of group 1 (NLOAD1)", inp.NLOAD1, max_load_cuts);
  stop_above_limit("load cuts of group 2 (NLOAD2)", inp.NLOAD2, max_load_cuts);
  stop_above_limit("load cuts of group 3 (NLOAD3)", inp.NLOAD3, max_load_cuts);
  stop_above_limit("acceleration points (NACCEL)", inp.NACCEL, max_acceleration_points);
  stop_above_limit("user defined offbody points (NOFFUDF)", inp.NOFFUDF, max_offbody_points);
  stop_above_limit("flux panels (NPANFLUX)", inp.NPANFLUX, max_flux_panels);
  stop_above_limit("rudders and jets (IRUD + IJET)",
                   static_cast<int64_t>(inp.IRUD) + static_cast<int64_t>(inp.IJET), max_rudders);
  stop_above_limit("propellers (NPROP)", inp.NPROP, max_propellers);
  stop_above_limit("green water pressure points (NPRESS_GRN)", inp.NPRESS_GRN,
                   max_green_water_panels);
  stop_above_limit("Morison 2D sections (M2D_NSECT)", inp.M2D_NSECT, max_morison_sections);
  stop_above_limit("Morison pressure elements (PAE_NELEM)", inp.PAE_NELEM, max_pressure_elements);
  stop_above_limit("Morison anchors (ANC_NELEM)", inp.ANC_NELEM, max_anchors);
  stop_above_limit("Morison tendons (TLP_NELEM)", inp.TLP_NELEM, max_tendons);
}

void check_counts_and_options(TavikInp& inp) {
  SolverInputScalars& s = solver_input_scalars;
  stop_above_limit("wave components", inp.NOMEGA, max_wave_components);
  stop_above_limit("relative motion points", inp.NREL, max_relative_motion_points);
  stop_above_limit("selected pressure panels", inp.NPRESS, max_pressure_panels);
  stop_above_limit("wave elevation points", inp.NWEL, max_wave_elevation_points);
  stop_above_limit("auxiliary forces", inp.NAUXI, max_auxiliary_forces);
  if (inp.NORDER > max_stream_function_order) {
    say(listing_unit, "ERROR: The order of stream function is beyond the limit of 23.");
    support::error_stop();
  }
  if (inp.ITRANSFORM != 0 && inp.ITRANSFORM != 3) {
    say(listing_unit, "ERROR: Invalid option for itransform,");
    say(listing_unit, "       itransform = ", inp.ITRANSFORM);
    support::error_stop();
  }
  if (s.SEA_DEPTH == 0.0f) {
    say(listing_unit, "ERROR: Invalid input value for Sea_depth,");
    say(listing_unit, "       Finite Water depth has to be larger than zero.");
    say(listing_unit, "       For deep water, please specify this value as -1.");
    say(listing_unit, "       Sea_depth = ", s.SEA_DEPTH);
    support::error_stop();
  }
  if (inp.IRESTYP != 1 && inp.IRESTYP != 3 && inp.IRESTYP != 4) {
    say(listing_unit, "ERROR: Invalid input value for IRESTYP,");
    say(listing_unit, "       IRESTYP = ", inp.IRESTYP);
    support::error_stop();
  }
  stop_above_limit("locations for user defined dll", inp.NPOSDLL, max_dll_locations);
  check_array_capacities(inp);
  if (inp.USE_DLL && inp.NPOSDLL == 0) {
    inp.USE_DLL = false;
    say(listing_unit,
        "INFO: The input number of external dll location is 0. Set use_dll as false.");
  }
  if (s.MORISONLOADONLY && inp.IWAVE_MODEL == 10) {
    say(listing_unit,
        "  ERROR: If only Morison loads are to be computed, this wave model is not supported.");
    support::error_stop();
  }
  if (s.MORISONNODELTONLY && s.IF2T == 0) {
    say(listing_unit, "  ERROR: MorisonNodeLTOnly is only relevant for Tavik F2T, i.e. IF2T>0.");
    say(listing_unit, "         Please set MorisonNodeLTOnly as FALSE.");
    support::error_stop();
  }
  if (s.MORISONNODELTONLY && s.MORISONLOADONLY) {
    say(listing_unit,
        "  ERROR: It is not allowed to set MorisonLoadOnly and MorisonNodeLTOnly both as true.");
    support::error_stop();
  }
}

// ---- bad-line location -----------------------------------------------------

// The lines of the input file from its start, as far as they can be read.
struct InputLines {
  std::vector<std::string> lines;
  bool stopped_by_error = false;  // a line could not be read (not the end of the file)
};

InputLines read_input_lines(int32_t input_unit) {
  InputLines in;
  if (!rt::rewind_unit(input_unit).ok()) {
    in.stopped_by_error = true;
    return in;
  }
  std::string record;
  for (;;) {
    const rt::IoStatus st = rt::read_text_record(input_unit, record);
    if (st.end_of_file()) break;
    if (!st.ok()) {
      in.stopped_by_error = true;
      break;
    }
    in.lines.push_back(record);
  }
  return in;
}

[[noreturn]] void report_bad_line(int32_t log_unit, int64_t line_number,
                                  std::string_view line_text) {
  const std::string text(rt::trim_right(line_text));
  for (const int32_t unit : {log_unit, listing_unit}) {
    say(unit, "[get_namelist]");
    say(unit, "ERROR: An error condition occurred during reading line ",
        static_cast<int32_t>(line_number));
    say(unit, text);
  }
  support::error_stop();
}

// Reads growing leading parts of the file, each cut to 260 characters a line
// and closed by a slash, until one fails: that part's last line is the bad
// one. Parts that end before the group line are passed over when the file
// holds the group (lines before the group count but are never the bad one);
// a part that holds the group line and still reaches its end (a quote left
// open) fails at its last line. The copies are kept in memory. When a copy reaches the end of the
// file (or a line that cannot be read) and still reads, the search ends and the location the full
// read gave is reported.
[[noreturn]] void locate_bad_line(int32_t input_unit, int32_t log_unit, TavikInp& inp,
                                  const rt::NamelistStatus& full_read) {
  ReadTavikInpState& state = read_tavik_inp_state;
  const InputLines in = read_input_lines(input_unit);
  const rt::Namelist nl = tavik_inp_namelist(inp);
  const bool group_in_file = full_read.group_found;
  std::vector<std::string> copy;
  for (size_t i = 1;; ++i) {
    copy.clear();
    bool stopped_early = false;
    bool at_end_of_file = false;
    for (size_t k = 1; k <= i; ++k) {
      if (k > in.lines.size()) {
        stopped_early = true;
        at_end_of_file = !in.stopped_by_error;
        break;
      }
      state.last_line = rt::fixed(in.lines[k - 1], record_length);
      copy.emplace_back(rt::trim_right(state.last_line));
    }
    if (!at_end_of_file) copy.emplace_back("/");
    // A part that stops before the group line does not hold the group yet;
    // that is no fault of its last line while the file goes on and has one.
    const rt::NamelistStatus st = nl.read_lines(copy);
    const bool before_group =
        st.code == rt::IOSTAT_END && !st.group_found && group_in_file && !stopped_early;
    if (!st.ok() && !before_group)
      report_bad_line(log_unit, static_cast<int64_t>(i), state.last_line);
    if (stopped_early) {
      const int64_t line =
          full_read.line_number > 0 ? full_read.line_number : static_cast<int64_t>(i);
      report_bad_line(log_unit, line, rt::fixed(full_read.line, record_length));
    }
  }
}

// ---- derived members ---------------------------------------------------------

struct CutGroup {
  int32_t& count;
  rt::FArray<float, 2>& points;
  rt::FArray<float, 2>& boxes;
  rt::FArray<float, 1>& zshear;
};

// Column i of the default box of a group-k cut: from the cut's coordinate k
// up to the largest real along axis k, unbounded along the others.
void set_default_box(CutGroup& g, int k, int32_t i) {
  constexpr float M = largest_real;
  for (int axis = 1; axis <= 3; ++axis) {
    g.boxes(2 * axis - 1, i) = -M;
    g.boxes(2 * axis, i) = M;
  }
  g.boxes(2 * k - 1, i) = g.points(k, i);
}

bool boxes_all_unset(const CutGroup& g) {
  for (int32_t i = 1; i <= g.count; ++i)
    for (int j = 1; j <= 6; ++j)
      if (g.boxes(j, i) != largest_real) return false;
  return true;
}

void derive_load_cuts(TavikInp& inp) {
  CutGroup groups[3] = {{inp.NLOAD1, inp.XLOAD1, inp.BOXLOAD1, inp.ZSHEAR1},
                        {inp.NLOAD2, inp.XLOAD2, inp.BOXLOAD2, inp.ZSHEAR2},
                        {inp.NLOAD3, inp.XLOAD3, inp.BOXLOAD3, inp.ZSHEAR3}};
  if (inp.NLOAD > 0) {
    for (int k = 1; k <= 3; ++k) {
      if (inp.ICOMP(k) != 1) continue;
      CutGroup& g = groups[k - 1];
      g.count = inp.NLOAD;
      for (int32_t i = 1; i <= inp.NLOAD; ++i)
        for (int r = 1; r <= 3; ++r) g.points(r, i) = inp.XLOAD(r, i);
    }
  }
  apply_load_cut_defaults(inp);
}

// Output switches: all off without their file, all on when any is on.
void derive_switches(rt::FArray<int32_t, 1>& switches, std::string_view file) {
  if (not_given(file)) {
    switches.fill(0);
    return;
  }
  for (const int32_t v : switches) {
    if (v > 0) {
      switches.fill(1);
      return;
    }
  }
}

// A file-name member whose "0" means "no such file" and that the input left
// out (or gave blank) names no file either: it takes "0", so that no output
// is opened, and no input looked for, under an empty name.
void blank_file_names_not_given(TavikInp& inp) {
  for (std::string* name : {&inp.DETFRC,
                            &inp.FILEFRC,
                            &inp.FILEMOT,
                            &inp.FILEREL,
                            &inp.FILEPRESS,
                            &inp.FILEPRESS_GRN,
                            &inp.FILEACCEL,
                            &inp.FILEWEL,
                            &inp.FILEPR,
                            &inp.FILEAVD,
                            &inp.FILEPF,
                            &inp.FILERUD,
                            &inp.FILEDRF,
                            &inp.FILE_PANDAT,
                            &inp.FILE_WLDAT,
                            &inp.FILE_CSTMF,
                            &inp.FILE_XY0,
                            &inp.FILEWP,
                            &inp.FILE_SLAM,
                            &inp.FILEPMOT,
                            &inp.FILEPMOT_VREM,
                            &inp.FILEPMOT_ROTAVO,
                            &f2t_options.FILEPMOT_LF})
    if (rt::trim_right(*name).empty()) *name = rt::fixed("0", std::max<size_t>(name->size(), 1));
}

void derive_members(TavikInp& inp) {
  SolverInputScalars& s = solver_input_scalars;
  blank_file_names_not_given(inp);
  if (inp.REFSPEEDX == -largest_real) inp.REFSPEEDX = inp.SPEEDX;
  if (inp.UVRSLAM < 0.0f) inp.UVRSLAM = inp.SPEEDX;
  derive_load_cuts(inp);
  derive_switches(inp.ILOUT, inp.FILLD);
  derive_switches(inp.IFOUT, inp.DETFRC);
  if (inp.XMTN_RUD > 10000.0f) {
    inp.XMTN_RUD = s.XMTN;
    inp.YMTN_RUD = s.YMTN;
    inp.ZMTN_RUD = s.ZMTN;
  }
  if (!not_given(inp.DETFRC) && not_given(inp.FILEFRC))
    inp.FILEFRC =
        rt::fixed(std::string(rt::trim_right(inp.DETFRC)) + "_total.frc", file_name_length);
  if (inp.ILIN == 0) {
    inp.GEOPRESS = false;
    if (inp.IBERNOULLI != 3) inp.IBERNOULLI = 0;
    if (inp.ILIN_SURF > 0) {
      say(listing_unit, "WARNING: A linear analysis requires linear free surface condition.");
      say(listing_unit, "         Reset ilin_surf as 0.");
    }
    inp.ILIN_SURF = 0;
  }
  if (inp.NOMEGA > 0) {
    if (inp.MAINHEADING == -1.0f) inp.MAINHEADING = inp.BETA(1);
    if (inp.TZ == 0.0f) inp.TZ = inp.PERIOD(1);
    if (inp.HS == 0.0f) inp.HS = 2.0f * inp.AMPLTD(1);
  }
  // The sum is at most the rudder capacity (checked); taken wide so that a
  // negative pair cannot overflow.
  if (inp.IJET != 0) inp.IRUD = static_cast<int32_t>(static_cast<int64_t>(inp.IRUD) + inp.IJET);
  if ((inp.NOFFUDF > 0 || inp.INFWADD == 1) && (inp.IWAVE_MODEL == 10 || inp.IWAVE_MODEL == -10)) {
    say(listing_unit, "ERROR: Offbody point calculation and");
    say(listing_unit, "       wave added resistance calculation are");
    say(listing_unit, "       not supported if FFT method is used ");
    say(listing_unit, "       for wave kinematics.");
    say(listing_unit, "       Set iwave_model=3 ");
    support::error_stop();
  }
}

// ---- echo ------------------------------------------------------------------

void write_echo(int32_t log_unit, TavikInp& inp) {
  ReadTavikInpState& state = read_tavik_inp_state;
  const rt::UnitInfo log = rt::inquire_unit(log_unit);
  const size_t length = rt::trimmed_length(log.name);
  if (length > record_length - 2) {
    say(listing_unit, "INFO: Too long file name of .log_nml2", static_cast<int32_t>(length + 1));
    say(listing_unit, "      The detailed info of namelist will not be printed ");
    return;
  }
  state.echo_file_name = rt::fixed(std::string(rt::trim_right(log.name)) + "2", record_length);
  state.echo_unit = get_free_unit();
  rt::OpenSpec open_spec;
  open_spec.file = std::string(rt::trim_right(state.echo_file_name));
  open_spec.status = rt::FileStatus::Replace;
  open_spec.action = rt::Action::Write;
  // The echo is a result of the run like its other logs: a failed open,
  // write or close stops the run naming the file.
  rt::IoStatus st = rt::open_unit(state.echo_unit, open_spec);
  if (!st.ok()) support::stop_output_failure(listing_unit, "read_tavik_inp", st, open_spec.file);
  st = tavik_inp_namelist(inp).write(state.echo_unit);
  const rt::IoStatus closed = rt::close_unit(state.echo_unit);
  if (st.ok()) st = closed;
  if (!st.ok()) support::stop_output_failure(listing_unit, "read_tavik_inp", st, open_spec.file);
}

}  // namespace

void apply_load_cut_defaults(TavikInp& inp) {
  CutGroup groups[3] = {{inp.NLOAD1, inp.XLOAD1, inp.BOXLOAD1, inp.ZSHEAR1},
                        {inp.NLOAD2, inp.XLOAD2, inp.BOXLOAD2, inp.ZSHEAR2},
                        {inp.NLOAD3, inp.XLOAD3, inp.BOXLOAD3, inp.ZSHEAR3}};
  for (CutGroup& g : groups) {
    if (g.count > 0 && !inp.SHEARCENTER)
      for (int32_t i = 1; i <= g.count; ++i) g.zshear(i) = g.points(3, i);
  }
  for (int k = 1; k <= 3; ++k) {
    CutGroup& g = groups[k - 1];
    if (g.count > 0 && boxes_all_unset(g))
      for (int32_t i = 1; i <= g.count; ++i) set_default_box(g, k, i);
  }
}

void read_tavik_inp(int32_t input_unit, int32_t log_unit, TavikInp& inp) {
  ReadTavikInpState& state = read_tavik_inp_state;
  preset_tavik_inp(inp);

  state.input_file_name = rt::fixed(rt::inquire_unit(input_unit).name, record_length);
  const std::string input_name(rt::trim_right(state.input_file_name));
  say(log_unit, "Reading namelist data from: " + input_name);
  if (input_name.empty() || !rt::file_exists(input_name)) {
    say(log_unit, "[get_namelist]");
    say(log_unit, "ERROR: The input file " + input_name + " does not exist!!!");
    support::error_stop();
  }

  const rt::NamelistStatus read = tavik_inp_namelist(inp).read(input_unit);
  if (read.ok()) (void)rt::close_unit(input_unit);

  check_counts_and_options(inp);
  if (!read.ok()) locate_bad_line(input_unit, log_unit, inp, read);

  derive_members(inp);
  write_echo(log_unit, inp);
}

}  // namespace tavik::input

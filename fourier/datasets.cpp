#include "fourier/datasets.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "input/input_checks.hpp"
#include "input/input_files.hpp"
#include "input/program_inputs.hpp"
#include "input/run_description.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/results/run_files.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::fourier {

namespace {

using input::given;

constexpr size_t file_name_length = 200;
constexpr int32_t shippar_lines_after_sheets = 40;
constexpr int32_t max_pressure_header_records = 100000;
constexpr int32_t max_header_integers = 1000;

std::string file_field(std::string_view text) {
  return rt::fixed(text, file_name_length);
}

// Opened "old" and read-only: a missing file is never made as an empty one.
bool open_old(int32_t unit, std::string_view name) {
  return input::open_existing_for_reading(unit, rt::trim_right(name)).ok();
}

void close_input(int32_t unit) {
  (void)rt::close_unit(unit);
}

// The name with its last four characters (an extension such as ".ssg")
// replaced by the suffix, the length taken without trailing blanks and NULs.
std::string replace_last_four(std::string_view name, std::string_view suffix) {
  const size_t n = rt::trimmed_length(name);
  std::string base(name.substr(0, n >= 4 ? n - 4 : 0));
  return base + std::string(suffix);
}

// The record's leading items of type T (integers or reals), read one by one
// until an item that is not one (at most max_header_integers).
template <class T>
int32_t count_leading(const std::string& record) {
  int32_t count = 0;
  size_t pos = 0;
  while (count < max_header_integers) {
    pos = record.find_first_not_of(" ,\t", pos);
    if (pos == std::string::npos) break;
    const size_t end = record.find_first_of(" ,\t", pos);
    const std::string token = record.substr(pos, end == std::string::npos ? end : end - pos);
    if (std::is_integral_v<T> && token.find_first_not_of("+-0123456789") != std::string::npos)
      break;
    T value{};
    if (!rt::read_list_from(token, value).ok()) break;
    ++count;
    if (end == std::string::npos) break;
    pos = end;
  }
  return count;
}

void allocate_pressure_points(FourierDataset& d, int32_t n) {
  d.pres_points.allocate(3, n);
  d.pres_panel.allocate(n);
  d.pres_area.allocate(n);
  d.pres_centroid.allocate(3, n);
  d.pres_normal.allocate(3, n);
  d.pres_corners.allocate(4, 3, n);
}

void pressure_header_warning(FourierDataset& d) {
  (void)rt::write_list(print_unit,
                       "WARNING: No correct pres file was found, all the pressures will be used.");
  d.FILEPRESS = file_field("0");
}

// The number of points of the selected-pressure series, read as the solver
// writes it: with IFORM 0 its head is the title, the variables and the zone
// record "zone i= <points> j= <steps>"; with IFORM 1 the title alone, and
// the points are the values after the time of the first step's record and
// its continuation records (at least 14 leading blanks). -1 when the head
// or the first record cannot be read.
int32_t pressure_series_points(int32_t IFORM) {
  std::string record;
  if (!rt::read_text_record(dataset_unit, record).ok()) return -1;
  if (IFORM == 0) {
    if (!rt::read_text_record(dataset_unit, record).ok() ||
        !rt::read_text_record(dataset_unit, record).ok())
      return -1;
    const size_t at = record.find("i=");
    if (record.find("zone") == std::string::npos || at == std::string::npos) return -1;
    const std::string rest = record.substr(at + 2);
    int32_t points = -1;
    return count_leading<int32_t>(rest) >= 1 && rt::read_list_from(rest, points).ok() ? points : -1;
  }
  if (!rt::read_text_record(dataset_unit, record).ok()) return -1;
  int32_t values = count_leading<float>(record);
  if (values < 1) return -1;
  for (int32_t r = 1; r <= max_pressure_header_records; ++r) {
    if (!rt::read_text_record(dataset_unit, record).ok()) break;
    if (!rt::trim_right(rt::fixed(record, 14)).empty()) break;
    values += count_leading<float>(record);
  }
  return values - 1;
}

// The series must hold as many points as the run defines. It is opened
// "old": a missing file is a series that cannot be read, never an empty new
// file.
void check_pressure_header(FourierDataset& d) {
  if (!open_old(dataset_unit, d.FILEPRESS)) {
    pressure_header_warning(d);
    return;
  }
  const int32_t panels = pressure_series_points(d.IFORM);
  close_input(dataset_unit);
  if (panels < 0) {
    pressure_header_warning(d);
    return;
  }
  if (panels == d.npres_points) return;
  d.FILEPRESS = file_field("0");
  (void)rt::write_list(
      print_unit,
      "WARNING: The input number of selected pressure panels from solve.inp is: ", d.npres_points);
  (void)rt::write_list(
      print_unit, "WARNING: The number of selected pressure panels in .pres file is: ", panels);
  (void)rt::write_list(print_unit, "WARNING: The input number from solve.inp will be applied.");
  if (!given(d.FILEPR)) {
    (void)rt::write_list(print_unit,
                         "ERROR: All panel pressure has to be used due to this mismatch.");
    support::error_stop();
  }
}

void localpres_missing(FourierDataset& d) {
  (void)rt::write_list(echo_unit,
                       "WARNING: No correct file LOCALPRES.INP was found, all the pressures");
  (void)rt::write_list(echo_unit, "will be analyzed, if specified");
  d.npres_points = 0;
}

// The pressure points of a run that defines none in its input.
void read_localpres(int32_t i, FourierDataset& d) {
  (void)rt::write_list(echo_unit, "Dataset number: ", i);
  (void)rt::write_list(echo_unit, "WARNING: No local pressure calculation records defined");
  (void)rt::write_list(echo_unit, "The file LOCALPRES.INP will be opened instead");
  if (!open_old(dataset_unit, "LOCALPRES.INP")) {
    localpres_missing(d);
    return;
  }
  int32_t count = 0;
  if (!rt::read_list(dataset_unit, count).ok() || count < 0) {
    close_input(dataset_unit);
    localpres_missing(d);
    return;
  }
  d.npres_points = count;
  allocate_pressure_points(d, count);
  if (count != 0) {
    d.FILEPRESS = file_field("0");
    std::vector<float> xyz(3 * static_cast<size_t>(count), 0.0f);
    const rt::IoStatus st = rt::read_list(dataset_unit, xyz);
    if (st.end_of_file()) {
      localpres_missing(d);
    } else {
      for (int32_t j = 1; j <= count; ++j)
        for (int32_t k = 1; k <= 3; ++k) d.pres_points(k, j) = xyz[3 * (j - 1) + (k - 1)];
    }
  }
  for (int32_t j = 1; j <= d.npres_points; ++j) d.pres_panel(j) = j;
  close_input(dataset_unit);
}

void selected_pressure_points(int32_t i, const input::TavikInp& inp, FourierDataset& d) {
  d.npres_points = inp.NPRESS;
  if (inp.NPRESS <= 0) {
    read_localpres(i, d);
    return;
  }
  if (!given(d.FILEPRESS) && !given(d.FILEPR)) {
    (void)rt::write_list(print_unit, "ERROR: Selected pressure panels are defined.");
    (void)rt::write_list(print_unit,
                         "       However neither All panel pressure nor pres file is selected");
    support::error_stop();
  }
  allocate_pressure_points(d, inp.NPRESS);
  for (int32_t j = 1; j <= inp.NPRESS; ++j) {
    d.pres_points(1, j) = inp.XPRESS(j);
    d.pres_points(2, j) = inp.YPRESS(j);
    d.pres_points(3, j) = inp.ZPRESS(j);
    d.pres_panel(j) = j;
  }
  if (given(d.FILEPRESS)) check_pressure_header(d);
}

void points_from(rt::FArray<float, 2>& points, int32_t n, const rt::FArray<float, 1>& x,
                 const rt::FArray<float, 1>& y, const rt::FArray<float, 1>& z) {
  points.allocate(3, std::max(n, 0));
  for (int32_t j = 1; j <= n; ++j) {
    points(1, j) = x(j);
    points(2, j) = y(j);
    points(3, j) = z(j);
  }
}

void cut_points_from(rt::FArray<float, 2>& cuts, int32_t n, const rt::FArray<float, 2>& xload) {
  cuts.allocate(3, std::max(n, 1));
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t k = 1; k <= 3; ++k) cuts(k, j) = xload(k, j);
}

void wave_components(const input::TavikInp& inp, FourierDataset& d) {
  d.ncomp = inp.NOMEGA;
  const int32_t n = (inp.NOMEGA == 1 && inp.ILIN > 0 && fourier_scalars.nsets == 1)
                        ? std::max(fourier_scalars.NW2, 1)
                        : std::max(inp.NOMEGA, 1);
  for (auto* v : {&d.comp_period, &d.wave_headings, &d.comp_amp, &d.comp_phase, &d.comp_phase_input,
                  &d.omegas, &d.comp_omega_e, &d.comp_sign})
    v->assign(static_cast<size_t>(n), 0.0f);
  for (int32_t j = 1; j <= inp.NOMEGA; ++j) {
    d.comp_period[j - 1] = inp.PERIOD(j);
    d.wave_headings[j - 1] = inp.BETA(j);
    d.comp_amp[j - 1] = inp.AMPLTD(j);
    d.comp_phase[j - 1] = inp.PHASE(j);
  }
}

// The off-body points of the run come from the set-up input of its mesh;
// the series is the one the solver names after its force series.
void offbody_points(int32_t i, const input::TavikInp& inp, FourierDataset& d) {
  d.noff_points = 0;
  d.off_points.allocate(3, 0);
  if (inp.NOFFUDF < 1) return;
  const std::string setup_name = replace_last_four(d.FILE_SSG, "_setup.inp");
  if (!open_old(dataset_unit, setup_name)) {
    (void)rt::write_list(print_unit, "ERROR: Unable to open inp-file for dataset no. ", i);
    support::exit_program(1);
  }
  // The set-up input must not replace the run's program-wide values (water
  // depth, motion reference point).
  const input::SolverInputScalars run_scalars = input::solver_input_scalars;
  auto setup = std::make_unique<input::TavikInp>();
  input::read_input_plain(dataset_unit, echo_unit, *setup);
  input::solver_input_scalars = run_scalars;
  close_input(dataset_unit);
  d.noff_points = setup->NOFFUDF;
  points_from(d.off_points, setup->NOFFUDF, setup->XOFF, setup->YOFF, setup->ZOFF);

  const std::string series = replace_last_four(d.FILEFRC, ".off");
  if (!rt::file_exists(series)) {
    (void)rt::write_list(print_unit, "ERROR: The input file " + series + " does not exist!!!");
    support::error_stop();
  }
  d.offbody_file = file_field(series);
  if (d.ILIN > 0) {
    (void)rt::write_list(
        print_unit, "Warning: Velocity and pressure is 0 when a nonlinear offbody point is dry.");
    (void)rt::write_list(
        print_unit,
        "         For such case, the results of fourier activity will not be linear and correct.");
  }
}

void hydrostatic_pressure_decision(const FourierDataset& d) {
  FourierScalars& s = fourier_scalars;
  const bool hs_included = input::solver_input_scalars.HS_INCLUDED;
  auto removed_during_solve = [] {
    (void)rt::write_list(
        print_unit,
        "WARNING: Hydrostatic (including restoring) pressure has been removed during solve");
    (void)rt::write_list(print_unit, "         No need to remove again during Fourier analysis");
    (void)rt::write_list(print_unit, "         Reset HS_REMOVED=.FALSE.");
  };
  if (!s.HS_REMOVED) return;
  if (d.run_kind == 1) {
    if (!hs_included) {
      removed_during_solve();
      s.HS_REMOVED = false;
    }
    return;
  }
  if (hs_included) {
    (void)rt::write_list(print_unit,
                         "WARNING: Removing Hydrostatic (including restoring) pressure is only "
                         "applied for forced motions");
    (void)rt::write_list(print_unit, "         Reset HS_REMOVED=.FALSE. for free or fixed motions");
  } else {
    removed_during_solve();
  }
  s.HS_REMOVED = false;
}

void copy_run_input(const input::TavikInp& inp, FourierDataset& d) {
  d.FILE_SSG = inp.FILE_SSG;
  d.FILEPR = inp.FILEPR;
  d.FILEPRESS = inp.FILEPRESS;
  d.FILEFRC = inp.FILEFRC;
  d.FILEMOT = inp.FILEMOT;
  d.FILEPF = inp.FILEPF;
  d.SHIPPAR = inp.SHIPPAR;
  d.FILEREL = inp.FILEREL;
  d.FILLD = inp.FILLD;
  d.DETFRC = inp.DETFRC;
  d.FILEWEL = inp.FILEWEL;
  d.ALENGTH = inp.ALENGTH;
  d.GRAV = inp.GRAV;
  d.DENSITY = inp.DENSITY;
  d.ILIN = inp.ILIN;
  d.IFORM = inp.IFORM;
  d.MODE = inp.MODE;
  d.XMTN = input::solver_input_scalars.XMTN;
  d.YMTN = input::solver_input_scalars.YMTN;
  d.ZMTN = input::solver_input_scalars.ZMTN;
  d.SPEEDX = inp.SPEEDX;
  d.TMAX = inp.TMAX;
  d.KFILTER = inp.KFILTER;
  d.MSTEADY = inp.MSTEADY;
  d.IFSBC = inp.IFSBC;
  d.WADD_FILTER = inp.WADD_FILTER;
  d.USE_DLL = inp.USE_DLL;
  for (int32_t k = 1; k <= 5; ++k) d.ILOUT[static_cast<size_t>(k - 1)] = inp.ILOUT(k);
  d.depth = input::solver_input_scalars.SEA_DEPTH;
  FourierScalars& s = fourier_scalars;
  s.INFWADD = inp.INFWADD;
  s.wadd_switch = inp.INFWADD == 1 ? 1 : 0;
  s.DRY_PRESS = inp.DRY_PRESS;
  s.NPOSDLL = inp.NPOSDLL;
  s.HS_INCLUDED = input::solver_input_scalars.HS_INCLUDED;
}

// --- sheet file --------------------------------------------------------------

// The run's results are located and described by its sheet file (placement
// of the mesh, the sheet count that positions every value of the
// ship-parameter file): a run whose sheet file is missing or cannot be read
// stops the analysis.
[[noreturn]] void stop_unreadable_file(std::string_view line, int32_t i, std::string_view member,
                                       std::string_view name, std::string_view reason) {
  (void)rt::write_list(print_unit, line, i);
  (void)rt::write_list(print_unit, "       " + std::string(member) + " = '" +
                                       std::string(rt::trim_right(name)) +
                                       "': " + std::string(reason));
  support::error_stop();
}

void read_sheet_file(int32_t i, FourierDataset& d) {
  const bool opened = given(d.FILE_SSG) && open_old(dataset_unit, d.FILE_SSG);
  if (!opened)
    stop_unreadable_file("ERROR: ssg-file not found for dataset number: ", i, "FILE_SSG",
                         d.FILE_SSG, "no such file can be opened.");
  auto corrupt = [&](std::string_view reason) {
    close_input(dataset_unit);
    stop_unreadable_file("ERROR: Corrupt ssg-file for dataset number: ", i, "FILE_SSG", d.FILE_SSG,
                         reason);
  };
  if (!support::read_sheet_file_header(dataset_unit, d.ssg).ok())
    corrupt("its head cannot be read.");
  std::string line;
  for (int32_t k = 1; k <= d.ssg.nsheets; ++k) {
    int32_t ni1 = 0, nj1 = 0, type = 0, subtype = 0;
    const rt::IoStatus st = rt::read_list(dataset_unit, ni1, nj1, type, subtype);
    if (st.end_of_file()) break;
    if (!st.ok()) corrupt("the head of sheet " + std::to_string(k) + " cannot be read.");
    const int64_t points = static_cast<int64_t>(ni1 + 1) * (nj1 + 1);
    bool ended = false;
    for (int64_t p = 0; p < points; ++p) {
      const rt::IoStatus sp = rt::read_text_record(dataset_unit, line);
      if (sp.end_of_file()) {
        ended = true;
        break;
      }
      if (!sp.ok()) corrupt("a point of sheet " + std::to_string(k) + " cannot be read.");
    }
    if (ended) break;
  }
  close_input(dataset_unit);
}

// --- ship-parameter file -----------------------------------------------------

// Six rows of a 6 x 6 matrix, 12-character exponent fields from column 1;
// false at a row that is missing or holds no six finite numbers.
bool read_matrix_rows(rt::FArray<float, 2>& m) {
  std::string record;
  for (int32_t r = 1; r <= 6; ++r) {
    if (!rt::read_text_record(dataset_unit, record).ok()) return false;
    float row[6] = {};
    if (!rt::read_fmt_from(rt::fixed(record, 72), "(6E12.3)", row[0], row[1], row[2], row[3],
                           row[4], row[5])
             .ok())
      return false;
    for (int32_t c = 1; c <= 6; ++c) {
      if (!std::isfinite(row[c - 1])) return false;
      m(r, c) = row[c - 1];
    }
  }
  return true;
}

// Reads on to the head line of a matrix ("###  Mass matrix ###"); false at
// the end of the file. The rows of a run with flexible modes and the lines
// between the blocks are passed over whatever their count.
bool skip_to_matrix(std::string_view title) {
  std::string record;
  while (rt::read_text_record(dataset_unit, record).ok())
    if (record.find(title) != std::string::npos) return true;
  return false;
}

// The principal particulars and mass data of the run, as the solver wrote
// them into its ship-parameter file. Every value is needed (the interface
// files carry them, the runs of one analysis are compared by them): a file
// that is missing, ends early or holds a field without a finite number (an
// overflowed "********") stops the analysis naming the file and the line.
void read_ship_parameters(int32_t i, FourierDataset& d) {
  std::vector<std::string>& lines = fourier_arrays.shippar_lines;
  const int32_t S = d.ssg.nsheets;
  lines.assign(static_cast<size_t>(S + shippar_lines_after_sheets),
               std::string(support::ship_parameter_line_length, ' '));
  if (!open_old(dataset_unit, d.SHIPPAR))
    stop_unreadable_file("ERROR: shippar-file not found for dataset number: ", i, "SHIPPAR",
                         d.SHIPPAR, "no such file can be opened.");
  auto corrupt = [&](const std::string& reason) {
    close_input(dataset_unit);
    stop_unreadable_file("ERROR: Corrupt shippar-file for dataset number: ", i, "SHIPPAR",
                         d.SHIPPAR, reason);
  };
  if (!support::read_ship_parameter_lines(dataset_unit, static_cast<int32_t>(lines.size()), lines)
           .ok())
    corrupt("its first " + std::to_string(lines.size()) + " lines cannot be read.");
  input::RunParticulars p;
  if (const int32_t refused = input::read_run_particulars(lines, S, false, p); refused != 0)
    corrupt("line " + std::to_string(refused) + " holds no finite number in columns 47-58.");
  d.wllen = p.total_length;
  d.beam = p.beam;
  d.displ = p.displacement;
  d.warea = p.wetted_area;
  d.xcb = p.LCB[0];
  d.ycb = p.LCB[1];
  d.zcb = p.LCB[2];
  d.waterplane_area = p.waterplane_area;
  d.wght = p.mass;
  d.xcg = p.LCG[0];
  d.ycg = p.LCG[1];
  d.zcg = p.LCG[2];
  // The two side points of the point forces lie at half the beam.
  input::place_side_points(d.beam, d.ptforce_points);
  if (!skip_to_matrix("Mass matrix") || !read_matrix_rows(d.mass_matrix))
    corrupt("the mass matrix after line " + std::to_string(S + shippar_lines_after_sheets) +
            " is missing or holds no six finite numbers a row.");
  if (!skip_to_matrix("Restoring matrix") || !read_matrix_rows(d.restoring_matrix))
    corrupt("the restoring matrix is missing or holds no six finite numbers a row.");
  close_input(dataset_unit);
}

}  // namespace

void readinp(int32_t i, int32_t& status) {
  status = 0;
  FourierDataset& d = fourier_datasets[static_cast<size_t>(i - 1)];
  if (!open_old(dataset_unit, d.run_name)) {
    (void)rt::write_list(print_unit, "ERROR: Unable to open inp-file for dataset no. ", i);
    support::exit_program(1);
  }
  auto inp = std::make_unique<input::TavikInp>();
  std::string fdll_name;
  rt::FArray<float, 2> dll_positions;
  rt::FArray<int32_t, 1> dll_nodes;
  input::read_input_fourier(dataset_unit, echo_unit, *inp, fdll_name, dll_positions, dll_nodes);
  close_input(dataset_unit);
  copy_run_input(*inp, d);
  if (d.IFORM != 0 && d.IFORM != 1) {
    // The series of no other layout can be read.
    (void)rt::write_list(print_unit, "ERROR: IFORM of dataset no.", i, "is", d.IFORM,
                         "; the solver writes its series with IFORM 0 or 1");
    support::error_stop();
  }
  d.dll_force_file = fdll_name.empty() ? file_field("0") : file_field(fdll_name);

  offbody_points(i, *inp, d);
  d.run_kind = d.MODE == 0 ? 3 : (d.MODE == -1 ? 2 : 1);
  hydrostatic_pressure_decision(d);

  wave_components(*inp, d);
  d.nrel_points = inp->NREL;
  points_from(d.rel_points, inp->NREL, inp->XREL, inp->YREL, inp->ZREL);
  d.nwel_points = inp->NWEL;
  points_from(d.wel_points, inp->NWEL, inp->XWEL, inp->YWEL, inp->ZWEL);
  d.NLOAD1 = inp->NLOAD1;
  d.NLOAD2 = inp->NLOAD2;
  d.NLOAD3 = inp->NLOAD3;
  cut_points_from(d.cut_points1, inp->NLOAD1, inp->XLOAD1);
  cut_points_from(d.cut_points2, inp->NLOAD2, inp->XLOAD2);
  cut_points_from(d.cut_points3, inp->NLOAD3, inp->XLOAD3);
  // Rudder points, then the two sides at half the beam (set with the ship
  // parameters).
  input::point_force_points(*inp, d.ptforce_points);
  d.nptforce_points = static_cast<int32_t>(d.ptforce_points.extent(2));
  d.ndll_forces = std::max(inp->NPOSDLL, 0);
  d.dll_points.allocate(3, d.ndll_forces);
  d.dll_flags.allocate(d.ndll_forces);
  for (int32_t k = 1; k <= d.ndll_forces && k <= dll_positions.extent(2); ++k) {
    for (int32_t c = 1; c <= 3; ++c) d.dll_points(c, k) = dll_positions(c, k);
    if (k <= dll_nodes.extent(1)) d.dll_flags(k) = dll_nodes(k);
  }
  selected_pressure_points(i, *inp, d);
}

void read_datasets(int32_t& status) {
  status = 0;
  std::vector<std::string> lines;
  std::string record;
  while (rt::read_text_record(input_unit, record).ok()) lines.push_back(record);
  int32_t nsets = 0;
  for (const std::string& l : lines)
    if (!l.empty() && l[0] != ' ') ++nsets;
  fourier_scalars.nsets = nsets;
  fourier_datasets.assign(static_cast<size_t>(nsets), FourierDataset{});
  // The i-th record takes the i-th line of the file, blank lines included.
  for (int32_t i = 1; i <= nsets; ++i) {
    FourierDataset& d = fourier_datasets[static_cast<size_t>(i - 1)];
    d.run_name = file_field(lines[static_cast<size_t>(i - 1)]);
    readinp(i, status);
    read_sheet_file(i, d);
    read_ship_parameters(i, d);
  }
  close_input(input_unit);
  status = 0;
}

}  // namespace tavik::fourier

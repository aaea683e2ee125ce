/*
 * Prepares the solver's time series for the structural run, holding everything in shared global
 * state instead of passing it along. RDGMOR comes first: it reads the Morison geometry and sets
 * the segment and node counts by which the other steps size their arrays. RDMORS then copies
 * switches, file names and counts into the series state and opens the series, which also yields
 * the auxiliary and dll point counts that ALMLOD adds up. For each snapshot SNPVAL picks the
 * records at one time, and the accessors and MORLL1/MORLL2 at the end read those picked buffers by
 * one-based index.
 */
#include "stru/direct_series.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>

#include "input/input_files.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "stru/stru_state.hpp"
#include "support/results/member_line_loads.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::stru {

namespace {

// The result of the write is dropped, so a message that cannot be written leaves the caller's
// status as it is.
void line(int32_t unit, std::string_view t) {
  (void)rt::write_list(unit, t);
}

// Segment series are in use only with a Morison selection and without AUX_ONLY; RDMORS takes
// morison_on from here.
bool morison_elements_read() {
  return stru_input_state.MOR_TOPSEL != 0 && stru_input_state.AUX_ONLY == 0;
}

// The first and last time and the step of the motion series, in a pass of
// its own over the file.
int32_t prescan_motions() {
  // Returns 0, -1001 when the file does not open, or -2001 when the three heading lines or the
  // first two records cannot be read. A file with a single record therefore fails, since the step
  // needs two. These are codes that report_series_failure has texts for.
  TimeSeriesState& d = time_series_state;
  const int32_t u = support::series_unit::motion;
  const std::string name = d.motion_file;
  input::check_input_exists(name, print_unit);
  if (!input::open_existing_for_reading(u, name).ok()) return -1001;
  auto skip3 = [&] {
    std::string l;
    for (int k = 0; k < 3; ++k)
      if (!rt::read_text_record(u, l).ok()) return false;
    return true;
  };
  float t = 0, v[6];
  auto record = [&] { return rt::read_list(u, t, std::span<float>(v, 6)).ok(); };
  if (!skip3() || !record()) return -2001;
  d.MOT_T1 = t;
  if (!record()) return -2001;
  // The step comes from the first two records alone: times 0.0 and 0.5 give 0.5, whatever spacing
  // follows later.
  d.MOT_DT = t - d.MOT_T1;
  // Starting over lets the loop below see the second record again. Without it, a file of exactly
  // two records would end with MOT_TN equal to MOT_T1.
  if (!rt::rewind_unit(u).ok() || !skip3()) return -2001;
  // Kept apart from t and updated only after a complete read, so a broken last record cannot
  // supply the end time.
  float last = d.MOT_T1;
  while (record()) last = t;
  d.MOT_TN = last;
  (void)rt::close_unit(u);
  return 0;
}

}  // namespace

// Status is -100 when the file cannot be opened, read or stored, and -101 when its contents are
// unusable. With no Morison selection, or with AUX_ONLY and a good header, status is left
// untouched, so the caller must set it beforehand.
void RDGMOR(const std::string& name, int32_t& status) {
  StruInputState& s = stru_input_state;
  TimeSeriesState& d = time_series_state;
  MorisonSeriesArrays& m = morison_series_arrays;
  // Cleared ahead of the early return, so that a run without Morison elements leaves no counts
  // from which ALMSER or ALMLOD would allocate.
  s.MOR_LOAD_KIND = -1;
  d.NPAE = 0;
  s.NMOR_ELEM = 0;
  if (s.MOR_TOPSEL == 0) return;
  const std::string file = std::string(rt::trim_right(name)) + "_geoMorison";
  input::check_input_exists(file, print_unit);
  const int32_t u = morison_geometry_unit;
  if (!input::open_existing_for_reading(u, file).ok()) {
    status = -100;
    return;
  }
  int32_t at = 1;
  auto unreadable = [&] {
    (void)rt::close_unit(u);
    line(print_unit,
         "ERROR: RDGMOR: " + file + " cannot be read at line " + std::to_string(at) + ".");
    status = -100;
  };
  int32_t ne = 0, npae = 0, kind = -1;
  if (!rt::read_list(u, ne, npae, kind).ok() || ne < 0 || npae < 0) return unreadable();
  s.NMOR_ELEM = ne;
  d.NPAE = npae;
  s.MOR_LOAD_KIND = kind;
  // With AUX_ONLY the header's counts are still stored, but the tables stay unallocated and the
  // rest of the file is not read.
  if (s.AUX_ONLY == 0) {
    try {
      // At least one entry is allocated, so a file with zero segments or nodes still yields valid
      // arrays.
      m.MOR_SEG_INFO.allocate(3, std::max(ne, 1));
      m.SEG_LENGTH.allocate(std::max(ne, 1));
      m.PAE_ID.allocate(std::max(npae, 1));
      if (s.ISTATIC == 0) m.PAE_ID_HS.allocate(std::max(npae, 1));
    } catch (const std::bad_alloc&) {
      (void)rt::close_unit(u);
      status = -100;
      return;
    }
    status = 0;
    for (int32_t i = 1; i <= ne; ++i) {
      ++at;
      if (!rt::read_list(u, m.MOR_SEG_INFO(1, i), m.MOR_SEG_INFO(2, i), m.MOR_SEG_INFO(3, i),
                         m.SEG_LENGTH(i))
               .ok() ||
          !std::isfinite(m.SEG_LENGTH(i)))
        return unreadable();
    }
    for (int32_t i = 1; i <= npae; ++i) {
      ++at;
      if (!rt::read_list(u, m.PAE_ID(i)).ok()) return unreadable();
      if (s.ISTATIC == 0) m.PAE_ID_HS(i) = m.PAE_ID(i);
    }
  }
  (void)rt::close_unit(u);
  if (s.AUX_ONLY != 0) return;
  // A segment count below 1 would hold the walk over a three-node beam's
  // segments at one segment; one past the table's end would read loads of
  // no segment.
  for (int32_t e = 1; e <= ne; ++e)
    if (!(m.SEG_LENGTH(e) > 0.0f)) {
      line(print_unit, "ERROR: RDGMOR: Morison segment " + std::to_string(e) + " of " + file +
                           " (line " + std::to_string(e + 1) + ") has no positive length.");
      status = -101;
      return;
    }
  // With load kind 1 the first segment of a beam carries the beam's segment count, and the walk
  // jumps from beam to beam. With 5 segments, a count of 3 at segment 1 leads to segment 4; a
  // count of 2 there ends exactly at 5, while 3 would reach 6 and is refused. For other kinds each
  // segment is visited and its count need only be at least 1.
  for (int32_t e = 1; e <= ne;) {
    const int32_t n = m.MOR_SEG_INFO(2, e);
    const bool walked = s.MOR_LOAD_KIND == 1;
    if (n < 1 || (walked && e + n - 1 > ne)) {
      line(print_unit, "ERROR: RDGMOR: Morison segment " + std::to_string(e) + " of " + file +
                           " has the segment count " + std::to_string(n) +
                           (n < 1 ? " (below 1)." : " (past the last segment)."));
      status = -101;
      return;
    }
    e += walked ? n : 1;
  }
}

// Sizes the zero-filled current and picked buffers from RDGMOR's counts. Status becomes 0 only if
// something was sized; otherwise it keeps its old value.
void ALMSER(int32_t& status) {
  const StruInputState& s = stru_input_state;
  TimeSeriesState& d = time_series_state;
  if (s.AUX_ONLY != 0) return;
  auto size = [](support::SeriesBuffers& b, size_t n) {
    b.current.values.assign(n, 0.0f);
    b.picked.values.assign(n, 0.0f);
  };
  if (s.NMOR_ELEM > 0) {
    // Seven values per segment: a force of three components, the wet fraction, then a second force
    // of three. The accessors below rely on this layout.
    size(d.morison_elements, 7 * static_cast<size_t>(s.NMOR_ELEM));
    status = 0;
  }
  if (d.NPAE > 0) {
    // Six values per node, two forces of three components each.
    size(d.morison_nodes, 6 * static_cast<size_t>(d.NPAE));
    status = 0;
  }
}

namespace {
void allocate_morison_loads(int32_t unit, int32_t& status);
}  // namespace

// Turns a failed allocation into status -100, so no exception reaches the caller. It must follow
// RDMORS, which sets NAUX and NDLL.
void ALMLOD(int32_t unit, int32_t& status) {
  try {
    allocate_morison_loads(unit, status);
  } catch (const std::bad_alloc&) {
    status = -100;
  }
}

namespace {

void allocate_morison_loads(int32_t unit, int32_t& status) {
  StruInputState& s = stru_input_state;
  const TimeSeriesState& d = time_series_state;
  StruLoadInputArrays& a = stru_load_input_arrays;
  // At least one snapshot column is allocated, even when NSNAP is 0.
  const int32_t NE = s.NMOR_ELEM, NS = std::max(s.NSNAP, 1);
  s.NNODLOAD = 0;
  if (NE > 0 && s.AUX_ONLY == 0 && (s.MOR_LOAD_KIND == 0 || s.MOR_LOAD_KIND == 1)) {
    a.allocate_beam_loads(s.MOR_LOAD_KIND, NE, NS);
    status = 0;
    // ISTATIC 0 needs a second set of beam loads beside the first, as it does for the node loads
    // further down.
    if (s.ISTATIC == 0) a.allocate_beam_loads(s.MOR_LOAD_KIND, NE, NS, true);
  }
  // The node total is the sum of all point-load sources: 10 Morison nodes, 2 auxiliary points and
  // 1 dll point give NNODLOAD 13.
  if (d.NPAE > 0) s.NNODLOAD = d.NPAE;
  if (d.LAUXFRC && d.NAUX > 0) {
    s.NNODLOAD += d.NAUX;
    // ISTATIC 0 together with auxiliary or dll points ends the program here instead of returning a
    // status.
    if (s.ISTATIC == 0) {
      line(unit, "Removal of hydrostatic load is not available for auxilary point forces");
      support::exit_program(1);
    }
  }
  if (d.LDLLFRC && d.NDLL > 0) {
    s.NNODLOAD += d.NDLL;
    if (s.ISTATIC == 0) {
      line(unit, "Removal of hydrostatic load is not available for External dll Point forces");
      support::exit_program(1);
    }
  }
  const int32_t NN = s.NNODLOAD;
  if (NN < 1) return;
  a.MOR_NODE_LOAD.allocate(6, NN, NS);
  a.MOR_NODE.allocate(NN);
  status = 0;
  if (s.ISTATIC == 0) {
    // Three components per node suffice here, against six in MOR_NODE_LOAD.
    a.HS_NODE_LOAD.allocate(3, NN, NS);
    a.HS_NODE.allocate(NN);
  }
}

}  // namespace

// Status is 0 on success, else the code of the prescan or of the opening, which
// report_series_failure puts into words.
void RDMORS(int32_t& status) {
  const StruInputState& s = stru_input_state;
  TimeSeriesState& d = time_series_state;
  status = 0;
  // The switches are settled before the opening, which works from this state. Point forces need a
  // nonzero count as well as their flag, and auxiliary and dll forces count only with a Morison
  // selection.
  d.motion_on = d.LMOTION;
  d.pressure_on = s.LPRESS;
  d.point_force_on = d.LPFORCE && d.NFPNT > 0;
  d.via_morison = s.MOR_TOPSEL != 0;
  d.morison_on = morison_elements_read();
  d.aux_force_on = d.via_morison && d.LAUXFRC;
  d.dll_force_on = d.via_morison && d.LDLLFRC;
  // Every series, the Morison series too, is lined up at the common start:
  // the picking starts each from its own record.
  d.align_morison = true;
  d.motion_file = std::string(rt::trim_right(d.FILEMOT));
  d.pressure_file = std::string(rt::trim_right(d.FILEPR));
  d.point_force_file = std::string(rt::trim_right(d.FILEPF));
  d.aux_force_file = std::string(rt::trim_right(d.FAUX));
  d.dll_force_file = std::string(rt::trim_right(d.FDLL));
  d.npanel = s.NPANEL;
  d.npoint_force = d.NFPNT;
  d.n_mor_elem = s.NMOR_ELEM;
  d.n_mor_node = d.NPAE;
  d.listing_unit = print_unit;
  d.require_file = [](std::string_view name) { input::check_input_exists(name, print_unit); };
  const auto& sc = input::solver_input_scalars;
  // The prescan runs only for these run kinds. Its status is assigned inside the condition, so a
  // failure returns before any series is opened, and a skipped prescan leaves status at 0.
  if (d.LMOTION && (sc.MORISONLOADONLY || sc.IF2T != 0) && (status = prescan_motions()) != 0)
    return;
  support::open_solver_series(d, status);
  // The point counts are known only after the opening. A series that is switched off gives 0, so a
  // count left from before cannot enter ALMLOD's total.
  d.NAUX = d.aux_force_on ? d.aux_points.count : 0;
  d.NDLL = d.dll_force_on ? d.dll_points.count : 0;
}

// Picks the records of all series for time T into the picked buffers. Status goes back to the
// caller unchanged; this routine only adds a message for the codes that mean a series ended too
// early or the time records do not line up.
void SNPVAL(float T, int32_t unit, int32_t& status, int32_t isnap) {
  TimeSeriesState& d = time_series_state;
  d.same_time_tolerance = d.SNAP_TOL;
  support::pick_solver_records(d, T, isnap, true, status);
  const char* series = nullptr;
  switch (status) {
    case -4001:
      series = "motions";
      break;
    case -4002:
      series = "pressures";
      break;
    case -4003:
      series = "forces";
      break;
    case -4004:
      series = "morison forces";
      break;
    case -4005:
      series = "auxiliary forces";
      break;
    case -4006:
      series = "external dll forces";
      break;
    default:
      break;
  }
  if (series) line(unit, std::string("ERROR: Snapshot is after end of time series for ") + series);
  if (status == -3001) line(unit, "ERROR: Misaligned time records");
}

// Relies on the names and counts that RDMORS stored in the series state, so it must be called
// after it. The status is only read, and a code without its own text is reported by number.
void report_series_failure(int32_t unit, int32_t status) {
  const TimeSeriesState& d = time_series_state;
  const std::string mot = d.motion_file, pr = d.pressure_file;
  std::string what;
  switch (status) {
    case -1001:
      what = "The motion series " + mot + " cannot be opened.";
      break;
    case -1002:
      what = "The velocity series " + mot + "_vel cannot be opened.";
      break;
    case -1003:
      what = "The acceleration series " + mot + "_acc cannot be opened.";
      break;
    case -2001:
      what = "The first records of the motion series " + mot + " cannot be read.";
      break;
    case -2002:
      what = "The first record of " + mot + "_vel cannot be read.";
      break;
    case -2003:
      what = "The first record of " + mot + "_acc cannot be read.";
      break;
    case -1101:
      what = "The pressure series " + pr + " cannot be opened.";
      break;
    case -1102:
      what = "The header (line 1) of the pressure series " + pr + " is no \"Panels and steps:\"" +
             " line with the " + std::to_string(d.npanel) + " panels of " + pr + "_geo.";
      break;
    case -2101:
      what = "The first two records of the pressure series " + pr + " cannot be read.";
      break;
    case -1121:
      what = "The Morison series " + pr + "Morison cannot be opened.";
      break;
    case -1122:
      what = "The header (line 1) of the Morison series " + pr + "Morison does not give the " +
             std::to_string(d.n_mor_elem) + " segments and " + std::to_string(d.n_mor_node) +
             " pressure-area elements of " + pr + "_geoMorison.";
      break;
    case -1123:
      what = "The first record of the Morison series " + pr + "Morison cannot be read.";
      break;
    case -1301:
      what = "An auxiliary or external force series cannot be opened.";
      break;
    case -2301:
      what = "The head or first record of " + d.aux_force_file + " cannot be read.";
      break;
    case -2401:
      what = "The head or first record of " + d.dll_force_file + " cannot be read.";
      break;
    case -1201:
      what = "The point-force series " + d.point_force_file + " cannot be opened.";
      break;
    case -2501:
      what = "The first record of " + d.point_force_file + " cannot be read.";
      break;
    case -99:
      what = "The series buffers cannot be allocated.";
      break;
    case -3001:
      what =
          "Misaligned time records: a series ends before the common start or lies on another "
          "time grid.";
      break;
    default:
      what = "The solver's series cannot be read (status " + std::to_string(status) + ").";
      break;
  }
  line(unit, "ERROR: RDMORS: " + what);
}

float picked_wet_fraction(int32_t e) {
  // The wet fraction sits between the two forces of a segment: for e = 2 the index is 7 + 3 = 10.
  return time_series_state.morison_elements.picked.values[7 * static_cast<size_t>(e - 1) + 3];
}

std::array<float, 3> picked_segment_force(int32_t e, bool second) {
  const std::vector<float>& E = time_series_state.morison_elements.picked.values;
  // The second force starts at offset 4, past the wet fraction. Segment 2 has its first force at 7
  // to 9 and its second at 11 to 13.
  const size_t k = 7 * static_cast<size_t>(e - 1) + (second ? 4 : 0);
  return {E[k], E[k + 1], E[k + 2]};
}

std::array<float, 3> picked_node_force(int32_t j, bool second) {
  const std::vector<float>& N = time_series_state.morison_nodes.picked.values;
  // No wet fraction lies between the forces here, so the second starts at offset 3: node 3 has it
  // at 15 to 17.
  const size_t k = 6 * static_cast<size_t>(j - 1) + (second ? 3 : 0);
  return {N[k], N[k + 1], N[k + 2]};
}

namespace {

// Gathers length, wet fraction and force of the n segments from k0 on and lets split_member_load
// turn them into the nine values of q. The segments must lie within the table, as RDGMOR has
// checked for load kind 1, and SNPVAL must have picked the snapshot.
void member_loads(int32_t k0, int32_t n, bool second, std::array<float, 9>& q) {
  std::vector<support::MemberSegment> segments;
  // A negative n would turn into a huge size when cast, hence the lower bound of 0; the loop then
  // adds nothing.
  segments.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int32_t e = k0; e < k0 + n; ++e)
    segments.push_back({morison_series_arrays.SEG_LENGTH(e), picked_wet_fraction(e),
                        picked_segment_force(e, second)});
  q = support::split_member_load(segments);
}

}  // namespace

// Works from the first force of each segment; MORLL2 does the same with the second, using equal
// lengths and wet fractions.
void MORLL1(int32_t k0, int32_t n, std::array<float, 9>& q) {
  member_loads(k0, n, false, q);
}
void MORLL2(int32_t k0, int32_t n, std::array<float, 9>& q) {
  member_loads(k0, n, true, q);
}

}  // namespace tavik::stru

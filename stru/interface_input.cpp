/*
 * Loads the solver's results cards, and the Morison and pressure-history files beside them, into
 * the shared arrays from which structural loads are built. RDQIFR opens the card file and
 * read_results moves the cards to a scratch database, from which the later reads fetch records
 * group by group. The body transformation has to be in place first, because the panel, force and
 * motion readers turn card vectors with it. The first wave reference card decides the path: kind 3
 * hands over to the time-domain reader, other kinds build lists of headings and frequencies for
 * the frequency-domain reader. Failures travel up as negative statuses or stop the program at
 * once. A pressure history stays open after the read so that PCKPRS can go on picking records from
 * it.
 */
#include "stru/interface_input.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "input/input_files.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "stru/orientation.hpp"
#include "stru/result_type.hpp"
#include "stru/stru_state.hpp"
#include "stru/wave_utilities.hpp"
#include "support/results/nearest_record.hpp"
#include "support/results/record_access.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/superelements.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/run/run_outputs.hpp"
#include "support/toolkit/copying.hpp"

namespace tavik::stru {

namespace {

// Word 0 of a buffer holds the card's value count, so a card can carry at most 99 values, in words
// 1 to 99.
constexpr int32_t buffer_words = 100;
constexpr int32_t scratch_md_file = 1;
constexpr float match_tolerance = 1.0e-5f;
// Negative on purpose: a frequency number that never received a position then fails the f < 1
// tests of the card loops.
constexpr int32_t no_position = -9999;

// The routine named in the ERROR lines of the card checks.
const char* reader = "RDQIFR";

using Buffer = std::array<float, buffer_words>;

void line(std::string_view t) {
  (void)rt::write_list(print_unit, t);
}

// A flag of 0 means a record is in hand and a negative one a failure. PREDEFINED_ABSENT is tested
// separately by the loops that accept a missing group.
bool group_ended(int32_t flag) {
  return flag >= 1 && flag <= support::rf::END_OF_GROUP;
}

// The next record of the group into buf; words beyond its count read as 0.
int32_t fetch(std::string_view group, Buffer& buf) {
  // The callers reuse one buffer for card after card, so without this a short card would show
  // values of the card before it.
  buf.fill(0.0f);
  std::string name(group);
  int32_t nwr = 0, len = buffer_words, flag = 0;
  support::GREC73(name, nwr, buf, len, flag);
  // The count comes from the file as a real, so it is limited to 0 to 99 before it steers the
  // loops. A count of 12 keeps words 1 to 12 and clears 13 to 99.
  const int32_t count = std::clamp(static_cast<int32_t>(buf[0]), 0, buffer_words - 1);
  for (int32_t k = std::max(count + 1, 1); k < buffer_words; ++k)
    buf[static_cast<size_t>(k)] = 0.0f;
  // A value that is no number would reach the loads unseen.
  if (flag >= 0 && !group_ended(flag))
    for (int32_t k = 1; k <= count; ++k) {
      if (std::isfinite(buf[static_cast<size_t>(k)])) continue;
      line(std::string("ERROR: Error detected in ") + reader + ":");
      line("Value " + std::to_string(k) + " of a " + std::string(group) +
           " card is no finite number.");
      // Negative like the database's own failures, so the callers' flag < 0 test gives up on this
      // card as well.
      return -1;
    }
  return flag;
}

// Puts the next fetch at the start of the group. Where a caller drops the returned flag, the fetch
// that follows supplies the status.
int32_t rewind(std::string_view group) {
  int32_t flag = 0;
  support::RWND73(group, 0, flag);
  return flag;
}

// The number of records in a group. A failure shows only in flag, so flag has to be tested before
// the count is used as an array size.
int32_t count(std::string_view group, int32_t& flag) {
  int32_t n = 0, nref = 0;
  std::array<int32_t, 3> iref{};
  support::GNRC73(group, n, iref, nref, flag);
  return n;
}

// Cards store numbers as reals. This cuts towards zero, so 3.0 gives 3 but 2.99 gives 2; use
// nearest where the writer may have rounded.
int32_t whole(float v) {
  return static_cast<int32_t>(v);
}
int32_t nearest(float v) {
  return static_cast<int32_t>(std::lround(v));
}

// B v and B p + o with the body transformation.
std::array<float, 3> rotated(const Buffer& b, int i, int j, int k) {
  const auto& B = transfer_shared_state.BODY_MATRIX;
  // i, j and k are word positions in the buffer, not values. Complex cards alternate real and
  // imaginary parts, so a caller passes 6, 8, 10 for the real vector and 7, 9, 11 for the
  // imaginary one.
  const float v[3] = {b[static_cast<size_t>(i)], b[static_cast<size_t>(j)],
                      b[static_cast<size_t>(k)]};
  std::array<float, 3> r{};
  for (int row = 1; row <= 3; ++row)
    r[static_cast<size_t>(row - 1)] = B(row, 1) * v[0] + B(row, 2) * v[1] + B(row, 3) * v[2];
  return r;
}
// For points only: the origin is added after the turn. Directions such as normals, forces and
// motions go through rotated, since an added origin would falsify them.
std::array<float, 3> transformed(float x, float y, float z) {
  const auto& B = transfer_shared_state.BODY_MATRIX;
  const float* o = transfer_shared_state.BODY_ORIGIN;
  std::array<float, 3> r{};
  for (int row = 1; row <= 3; ++row)
    r[static_cast<size_t>(row - 1)] = B(row, 1) * x + B(row, 2) * y + B(row, 3) * z + o[row - 1];
  return r;
}

// A number of a card that indexes no entry of its array.
int32_t bad_number(std::string_view card, std::string_view what, int32_t value, int32_t limit) {
  line(std::string("ERROR: Error detected in ") + reader + ":");
  line("The " + std::string(what) + " " + std::to_string(value) + " of a " + std::string(card) +
       " card lies outside 1 to " + std::to_string(limit) + ".");
  // Returned so that a caller can print the message and leave with a failure status in one
  // statement.
  return -1;
}

// Working tables of one read, filled from the wave reference cards and then used to place each
// force, motion and pressure. Two numberings meet here: the frequency number a card carries and
// the position after sorting by wavelength, which indexes the result arrays.
struct Reader {
  int32_t NREF = 0;
  // Row 1 holds the heading number and row 2 the frequency number of each reference; wave_of looks
  // both up.
  rt::FArray<int32_t, 2> REF_INDEX;
  rt::FArray<float, 2> REF_VALUE;
  rt::FArray<int32_t, 1> SORT_INDEX, POSITION;  // POSITION(k): the position of frequency number k
  // Headings and frequencies stand once each, in order of first appearance. HEAD_LIST and
  // FREQ_LIST must stay as long as NHEAD and NFREQ, which count their entries.
  std::vector<float> HEAD_LIST, FREQ_LIST, WAVE_LIST;
  // Pressures per wave, a wave being one pair of heading and frequency.
  int32_t NPP = 0;
};

// Fills the matrix and origin that rotated and transformed read, so it must run before any card
// with vectors is read. After a failed fetch the old transformation is left as it was.
int32_t read_body() {
  Buffer b;
  StruInputState& s = stru_input_state;
  TransferSharedState& t = transfer_shared_state;
  (void)rewind("WBODY");
  const int32_t flag = fetch("WBODY", b);
  if (flag >= 0) {
    s.LREF = b[2];
    // The matrix is stored by columns with a step of four words: column 1 in words 16 to 18,
    // column 2 in 20 to 22, column 3 in 24 to 26. Words 19, 23 and 27 are skipped.
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r)
        t.BODY_MATRIX(r + 1, c + 1) = b[static_cast<size_t>(16 + 4 * c + r)];
    for (int r = 0; r < 3; ++r) t.BODY_ORIGIN[r] = b[static_cast<size_t>(28 + r)];
    // This has to follow the two loops above, because transformed uses the matrix and origin they
    // have just set.
    const std::array<float, 3> ref = transformed(b[13], b[14], b[15]);
    for (int r = 0; r < 3; ++r) {
      t.BODY_REF_POINT[r] = ref[static_cast<size_t>(r)];
      t.BODY_ZAXIS[r] = t.BODY_MATRIX(r + 1, 3);
    }
  }
  return flag;
}

// Sizes the panel arrays from the record count, then fills them by the panel number on each card,
// so the card order does not matter. A file without panels is no failure here: pressures are
// switched off and 0 is returned.
int32_t read_panels(int32_t ISTATIC) {
  StruInputState& s = stru_input_state;
  HydroPanelArrays& h = hydro_panel_arrays;
  int32_t flag = 0;
  s.NPANEL = count("W1PANEL", flag);
  if (flag < 0) return flag;
  if (s.NPANEL > 0) {
    h.PANEL_CENTRE.allocate(3, s.NPANEL);
    h.PANEL_AREA.allocate(s.NPANEL);
    h.PANEL_NORMAL.allocate(3, s.NPANEL);
    h.PANEL_CORNER.allocate(3, 4, s.NPANEL);
    if (ISTATIC == 0) h.PANEL_CENTRE_BODY.allocate(3, s.NPANEL);
  } else {
    // With pressures off, a time-domain read goes on with its other loads, while a
    // frequency-domain read stops the program.
    s.LPRESS = false;
    line("NO PANEL INFO (W1PANEL) GIVEN IN *G1.QIF FILE.");
  }
  if (!s.LPRESS) return 0;
  (void)rewind("W1PANEL");
  Buffer b;
  for (;;) {
    flag = fetch("W1PANEL", b);
    if (flag < 0) return flag;
    if (group_ended(flag)) return 0;
    const int32_t p = whole(b[2]);
    // Checked before the number is used as an index, since it comes straight from the file.
    if (p < 1 || p > s.NPANEL) return bad_number("W1PANEL", "panel number", p, s.NPANEL);
    h.PANEL_AREA(p) = b[4];
    const std::array<float, 3> c = transformed(b[7], b[8], b[9]);
    const std::array<float, 3> n = rotated(b, 10, 11, 12);
    for (int i = 1; i <= 3; ++i) {
      h.PANEL_CENTRE(i, p) = c[static_cast<size_t>(i - 1)];
      h.PANEL_NORMAL(i, p) = n[static_cast<size_t>(i - 1)];
      // The untransformed centre is kept because the hydrostatic part is worked out from the
      // height in the body's own axes.
      if (ISTATIC == 0) h.PANEL_CENTRE_BODY(i, p) = b[static_cast<size_t>(6 + i)];
    }
    // Corner coordinates are grouped by axis: four x values, then four y, then four z. Corner 2
    // therefore takes words 14, 18 and 22.
    for (int j = 1; j <= 4; ++j) {
      const std::array<float, 3> q =
          transformed(b[static_cast<size_t>(12 + j)], b[static_cast<size_t>(16 + j)],
                      b[static_cast<size_t>(20 + j)]);
      for (int i = 1; i <= 3; ++i) h.PANEL_CORNER(i, j, p) = q[static_cast<size_t>(i - 1)];
    }
  }
}

// Heading h and frequency position f of reference r; false after the
// ERROR lines (status -1 in status).
bool wave_of(Reader& rd, std::string_view card, int32_t r, int32_t& h, int32_t& k, int32_t& f,
             int32_t& status) {
  // The reference is checked first because it indexes the table that yields the heading and
  // frequency numbers.
  if (r < 1 || r > rd.NREF) {
    status = bad_number(card, "reference number", r, rd.NREF);
    return false;
  }
  h = rd.REF_INDEX(1, r);
  k = rd.REF_INDEX(2, r);
  if (h < 1 || h > stru_input_state.NHEAD) {
    status = bad_number(card, "heading number", h, stru_input_state.NHEAD);
    return false;
  }
  // The limit is NREF, the size of POSITION, not the number of different frequencies. With 6
  // references and 3 frequencies, number 5 passes here but has the position -9999, which the
  // caller must still reject.
  if (k < 1 || k > rd.NREF) {
    status = bad_number(card, "frequency number", k, rd.NREF);
    return false;
  }
  f = rd.POSITION(k);
  return true;
}

// Reports a frequency number without a position and ends the program, so callers need no status
// after it. p is a panel or point number and is printed only when panel is true.
[[noreturn]] void no_frequency(std::string_view card, int32_t h, int32_t k, int32_t p, bool panel) {
  line("ERROR: The frequency referred to this " + std::string(card) + "  does not exist.");
  if (panel)
    (void)rt::write_list(print_unit, "IHEAD, IFREQ, IPANEL", h, k, p);
  else
    (void)rt::write_list(print_unit, "IHEAD, IFREQ, IPANEL", h, k);
  support::error_stop();
}

// Steps 10 to 14 of a frequency-domain file; the status.
int32_t read_frequency_domain(Reader& rd) {
  StruInputState& s = stru_input_state;
  StruLoadInputArrays& a = stru_load_input_arrays;
  const int32_t NF = s.NFREQ, NH = s.NHEAD;
  // References count pairs of heading and frequency, so 3 frequencies at 2 headings give 6
  // references and this warning. Reading goes on regardless.
  if (NF != rd.NREF)
    line(
        "WARNING: The number of unique frequency is  different from the total number of "
        "WDRESREF.  If this is forced motion, Tavik load transfer may fail if  all the "
        "frequencies for each run are in fact the same.");
  rd.WAVE_LIST.assign(static_cast<size_t>(std::max(NF, 1)), 0.0f);
  for (int32_t j = 1; j <= NF; ++j) {
    float T = 0, w = 0, k = 0;
    int32_t c = 0;
    // Still in order of first appearance, so the wavelength found here lands under the same index
    // as its frequency.
    const float omega = rd.FREQ_LIST[static_cast<size_t>(j - 1)];
    WAVPAR(omega, 2, s.WATER_DEPTH, s.GRAV_ACC, 0.001f * omega,
           rd.WAVE_LIST[static_cast<size_t>(j - 1)], T, w, k, c);
  }
  std::vector<int32_t> order(static_cast<size_t>(std::max(NF, 1)));
  SORTRI(1, NF, rd.WAVE_LIST, order);
  // The two tables are inverses. For an order of 3, 1, 2, SORT_INDEX(1) is 3 and POSITION(3) is 1,
  // so a card with frequency number 3 is stored at position 1.
  for (int32_t p = 1; p <= NF; ++p) {
    rd.SORT_INDEX(p) = order[static_cast<size_t>(p - 1)];
    rd.POSITION(order[static_cast<size_t>(p - 1)]) = p;
  }
  a.WAVE_LENGTH.allocate(NF);
  a.FREQUENCY.allocate(NF);
  a.HEADING.allocate(NH);
  a.MOTION_RE.allocate(6, NF, NH);
  a.MOTION_IM.allocate(6, NF, NH);
  // WAVE_LIST is already in sorted order at this point, while FREQ_LIST still has the file's order
  // and is therefore read through SORT_INDEX.
  for (int32_t p = 1; p <= NF; ++p) {
    a.WAVE_LENGTH(p) = rd.WAVE_LIST[static_cast<size_t>(p - 1)];
    a.FREQUENCY(p) = rd.FREQ_LIST[static_cast<size_t>(rd.SORT_INDEX(p) - 1)];
  }
  for (int32_t h = 1; h <= NH; ++h) a.HEADING(h) = rd.HEAD_LIST[static_cast<size_t>(h - 1)];

  // Points.
  int32_t flag = 0;
  const int32_t npoints = count("W1POINT", flag);
  if (flag < 0) return flag;
  if (npoints > 0) {
    s.NPOINT = npoints;
    a.POINT_XYZ.allocate(3, npoints);
    // The middle index runs over the waves, frequency position fastest, as the point force loop
    // computes it.
    a.POINT_FORCE_RE.allocate(6, NF * NH, npoints);
    a.POINT_FORCE_IM.allocate(6, NF * NH, npoints);
    StruInputTables& t = stru_input_tables;
    // The node table only ever grows here, and by copying, so entries it already holds survive
    // until a point card replaces them.
    if (t.NODEN.extent(1) < npoints) {
      rt::FArray<int32_t, 1> grown(npoints);
      for (int32_t q = 1; q <= t.NODEN.extent(1); ++q) grown(q) = t.NODEN(q);
      t.NODEN = std::move(grown);
    }
  } else {
    // Without points a positive NPOINT drops to 0, while a negative one is kept.
    s.NPOINT = std::min(0, s.NPOINT);
  }
  Buffer b;
  if (rewind("W1POINT") == 0 && npoints > 0)
    for (;;) {
      flag = fetch("W1POINT", b);
      if (flag < 0) return flag;
      if (group_ended(flag)) break;
      const int32_t q = whole(b[2]);
      if (q < 1 || q > npoints) return bad_number("W1POINT", "point number", q, npoints);
      const std::array<float, 3> x = transformed(b[4], b[5], b[6]);
      for (int i = 1; i <= 3; ++i) a.POINT_XYZ(i, q) = x[static_cast<size_t>(i - 1)];
      stru_input_tables.NODEN(q) = whole(b[7]);
    }

  // Pressure count and symmetry.
  const int32_t npre = count("W1PANPRE", flag);
  if (flag < 0) return flag;
  // The test avoids a division by zero. With 2400 records, 2 headings and 3 frequencies this gives
  // 400 pressures per wave.
  rd.NPP = NH * NF > 0 ? npre / (NH * NF) : 0;
  if (rd.NPP > 0) {
    a.PRESSURE_RE.allocate(rd.NPP, NF, NH);
    a.PRESSURE_IM.allocate(rd.NPP, NF, NH);
  }
  // The ratio of pressures to panels sets ISYM: 400 pressures on 400 panels give 1, on 200 panels
  // 2, and on 100 panels 3. Zero pressures match none of the cases.
  if (rd.NPP > 0 && rd.NPP == s.NPANEL)
    s.ISYM = 1;
  else if (rd.NPP > 0 && rd.NPP == 2 * s.NPANEL)
    s.ISYM = 2;
  else if (rd.NPP > 0 && rd.NPP == 4 * s.NPANEL)
    s.ISYM = 3;
  else {
    // Also reached when there are no pressures at all, since the frequency-domain transfer does
    // not continue without them.
    line("ERROR: Error detected in RDQIFR:");
    line("The " + std::to_string(npre) + " W1PANPRE records give " + std::to_string(rd.NPP) +
         " pressures per wave, which is not 1, 2 or 4 times the " + std::to_string(s.NPANEL) +
         " panels.");
    return -1;
  }

  // Point forces.
  if (rewind("W1POIFOR") == 0)
    for (;;) {
      flag = fetch("W1POIFOR", b);
      if (flag < 0) return flag;
      // A group that is absent counts as an empty one, so a file without point forces is accepted.
      if (group_ended(flag) || flag == support::rf::PREDEFINED_ABSENT) break;
      const int32_t r = whole(b[2]), q = whole(b[3]);
      int32_t h = 0, k = 0, f = 0, st = 0;
      if (!wave_of(rd, "W1POIFOR", r, h, k, f, st)) return st;
      if (q < 1 || q > npoints) return bad_number("W1POIFOR", "point number", q, npoints);
      if (f < 1) no_frequency("W1POIFOR", h, k, q, true);
      // Flat index of the wave: with 3 frequencies, position 2 of heading 2 goes to 2 + 3 * 1 = 5.
      const int32_t at = f + NF * (h - 1);
      const std::array<float, 3> fr = rotated(b, 6, 8, 10), fi = rotated(b, 7, 9, 11);
      // Moments are only turned, not moved to another reference point, and fill rows 4 to 6 below
      // the forces.
      const std::array<float, 3> mr = rotated(b, 12, 14, 16), mi = rotated(b, 13, 15, 17);
      for (int i = 1; i <= 3; ++i) {
        a.POINT_FORCE_RE(i, at, q) = fr[static_cast<size_t>(i - 1)];
        a.POINT_FORCE_IM(i, at, q) = fi[static_cast<size_t>(i - 1)];
        a.POINT_FORCE_RE(i + 3, at, q) = mr[static_cast<size_t>(i - 1)];
        a.POINT_FORCE_IM(i + 3, at, q) = mi[static_cast<size_t>(i - 1)];
      }
    }

  // Motions.
  if (rewind("W1MOTION") >= 0)
    for (;;) {
      flag = fetch("W1MOTION", b);
      if (flag < 0) return flag;
      if (group_ended(flag) || flag == support::rf::PREDEFINED_ABSENT) break;
      int32_t h = 0, k = 0, f = 0, st = 0;
      if (!wave_of(rd, "W1MOTION", whole(b[2]), h, k, f, st)) return st;
      if (f < 1) no_frequency("W1MOTION", h, k, 0, false);
      // Words 4 to 9 hold the translations and 10 to 15 the rotations, each component as a real
      // part followed by its imaginary part.
      const std::array<float, 3> tr = rotated(b, 4, 6, 8), rr = rotated(b, 10, 12, 14);
      const std::array<float, 3> ti = rotated(b, 5, 7, 9), ri = rotated(b, 11, 13, 15);
      for (int i = 1; i <= 3; ++i) {
        a.MOTION_RE(i, f, h) = tr[static_cast<size_t>(i - 1)];
        a.MOTION_RE(i + 3, f, h) = rr[static_cast<size_t>(i - 1)];
        a.MOTION_IM(i, f, h) = ti[static_cast<size_t>(i - 1)];
        a.MOTION_IM(i + 3, f, h) = ri[static_cast<size_t>(i - 1)];
      }
    }

  // Pressures.
  if (rewind("W1PANPRE") >= 0)
    for (;;) {
      flag = fetch("W1PANPRE", b);
      if (flag < 0) return flag;
      // This is the normal end of the whole read. END_OF_GROUP becomes 0, while another ending
      // flag is passed up as it is.
      if (group_ended(flag)) return flag == support::rf::END_OF_GROUP ? 0 : flag;
      const int32_t p = whole(b[8]);
      int32_t h = 0, k = 0, f = 0, st = 0;
      if (!wave_of(rd, "W1PANPRE", whole(b[2]), h, k, f, st)) return st;
      if (f < 1) no_frequency("W1PANPRE", h, k, p, true);
      if (p < 1 || p > rd.NPP) return bad_number("W1PANPRE", "panel number", p, rd.NPP);
      // A pressure is a scalar and acts along the panel normal, which is already turned, so no
      // rotation is needed here.
      a.PRESSURE_RE(p, f, h) = b[6];
      a.PRESSURE_IM(p, f, h) = b[7];
    }
  return 0;
}

// The rigid-body arrays of a snapshot that its file leaves without motions,
// velocities or accelerations: the body at rest, gravity along -z of the body.
void body_at_rest(std::string_view missing) {
  // Only prints the warning. The state of rest itself comes from the caller, which gives every
  // snapshot the upright gravity vector before it reads any motions.
  line("WARNING: The results hold no " + std::string(missing) +
       "; the body is taken at rest for them.");
}

constexpr int32_t hs_output_unit = 25;

// The Morison element and node loads of every snapshot, and with ISTATIC 0
// their hydrostatic parts from "<prefix>_HsOutPut". The status.
int32_t read_morison(int32_t ISTATIC, const std::string& prefix) {
  StruInputState& s = stru_input_state;
  StruLoadInputArrays& a = stru_load_input_arrays;
  // At least 1, because it serves both as a divisor and as an array extent.
  const int32_t NS = std::max(s.NSNAP, 1);
  Buffer b;
  int32_t flag = 0;
  auto per_snapshot = [&](std::string_view group) {
    // Records per snapshot: 600 records over 20 snapshots are 30 elements.
    const int32_t n = count(group, flag);
    return n / NS;
  };
  // The element count is assigned inside the condition. BELLO2 is tried when BELOAD1 is ruled out
  // or empty, and the flag test in the second branch keeps a failed count from being taken for an
  // empty group. If neither group has records, MOR_LOAD_KIND keeps the value set before this call.
  if (s.IRESTYP != 4 && s.AUX_ONLY == 0 && (s.NMOR_ELEM = per_snapshot("BELOAD1")) > 0) {
    s.MOR_LOAD_KIND = 0;
  } else if (flag >= 0) {
    const int32_t n = per_snapshot("BELLO2");
    if (n >= 1) {
      s.NMOR_ELEM = n;
      s.MOR_LOAD_KIND = 1;
    }
  }
  if (flag < 0) return flag;
  // Records snapshot by snapshot, element by element; the record names its
  // snapshot.
  auto walk = [&](std::string_view group, int32_t per, auto store) -> int32_t {
    // A group that cannot be positioned is skipped without a failure.
    if (rewind(group) != 0) return 0;
    // j only counts rounds: the snapshot comes from the record, but the element index k comes from
    // the record's place. Each snapshot's records must therefore be complete, together and in the
    // same element order.
    for (int32_t j = 1; j <= s.NSNAP; ++j)
      for (int32_t k = 1; k <= per; ++k) {
        flag = fetch(group, b);
        if (flag < 0) return flag;
        if (group_ended(flag)) return 0;
        const int32_t sn = whole(b[1]);
        if (sn < 1 || sn > s.NSNAP) return bad_number(group, "snapshot number", sn, s.NSNAP);
        store(k, sn);
      }
    return 0;
  };
  // Stores a vector in three consecutive rows starting at at, so at = 4 fills rows 4 to 6.
  auto put = [](rt::FArray<float, 3>& arr, int32_t at, const std::array<float, 3>& v, int32_t k,
                int32_t sn) {
    for (int i = 0; i < 3; ++i) arr(at + i, k, sn) = v[static_cast<size_t>(i)];
  };
  const int32_t NE = s.NMOR_ELEM;
  if (s.AUX_ONLY == 0 && NE > 0 && s.MOR_LOAD_KIND == 0) {
    a.allocate_beam_loads(0, NE, NS);
    if (const int32_t st = walk("BELOAD1", NE,
                                [&](int32_t k, int32_t sn) {
                                  // Element numbers have no snapshot index and are rewritten in
                                  // each snapshot, which works because the elements keep their
                                  // order.
                                  a.MOR_ELEM(k) = whole(b[5]);
                                  a.MOR_SECTION(1, k, sn) = b[6];
                                  a.MOR_SECTION(2, k, sn) = b[7];
                                  put(a.MOR_LOAD, 1, rotated(b, 10, 11, 12), k, sn);
                                });
        st != 0)
      return st;
  } else if (s.AUX_ONLY == 0 && NE > 0 && s.MOR_LOAD_KIND == 1) {
    a.allocate_beam_loads(1, NE, NS);
    if (const int32_t st = walk("BELLO2", NE,
                                [&](int32_t k, int32_t sn) {
                                  // This kind carries three force vectors per element, stored in
                                  // rows 1 to 3, 4 to 6 and 7 to 9, and no section values.
                                  a.MOR_ELEM(k) = whole(b[5]);
                                  put(a.MOR_LOAD3, 1, rotated(b, 10, 11, 12), k, sn);
                                  put(a.MOR_LOAD3, 4, rotated(b, 13, 14, 15), k, sn);
                                  put(a.MOR_LOAD3, 7, rotated(b, 16, 17, 18), k, sn);
                                });
        st != 0)
      return st;
  }
  s.NNODLOAD = per_snapshot("BNLOAD");
  if (flag < 0) return flag;
  const int32_t NN = s.NNODLOAD;
  if (NN > 0) {
    a.MOR_NODE.allocate(NN);
    a.MOR_NODE_LOAD.allocate(6, NN, NS);
    // Element loads are not stored in this mode, so the kind could still be -1. Setting 0 lets the
    // node loads pass the kind test before the hydrostatic file is opened.
    if (s.AUX_ONLY > 0) s.MOR_LOAD_KIND = 0;
    if (const int32_t st = walk("BNLOAD", NN,
                                [&](int32_t k, int32_t sn) {
                                  a.MOR_NODE(k) = whole(b[5]);
                                  put(a.MOR_NODE_LOAD, 1, rotated(b, 7, 8, 9), k, sn);
                                  put(a.MOR_NODE_LOAD, 4, rotated(b, 10, 11, 12), k, sn);
                                });
        st != 0)
      return st;
  }
  if (ISTATIC != 0) return 0;

  // The hydrostatic parts.
  const bool elements = s.AUX_ONLY == 0 && NE > 0;
  // The kind chosen above also decides how many values an element line of the hydrostatic file
  // has, so the arrays must be sized for the same kind.
  if (elements) a.allocate_beam_loads(s.MOR_LOAD_KIND, NE, NS, true);
  if (NN > 0) {
    a.HS_NODE_LOAD.allocate(3, NN, NS);
    a.HS_NODE.allocate(NN);
  }
  // With any other kind the layout of the element lines is undefined, so the file is not opened.
  if (s.MOR_LOAD_KIND != 0 && s.MOR_LOAD_KIND != 1) return 0;
  const std::string name = std::string(rt::trim_right(prefix)) + "_HsOutPut";
  input::check_input_exists(name, print_unit);
  (void)rt::close_unit(hs_output_unit);
  if (!input::open_existing_for_reading(hs_output_unit, name).ok()) {
    line("ERROR: Could not open this file:");
    line(name);
    support::error_stop();
  }
  // Raised before each read, so the message names the line that failed and not the last good one.
  int32_t at_line = 0;
  auto failed = [&] {
    line("Error while reading file : " + name);
    line(std::string("ERROR: ") + reader + ": " + name + " ends or cannot be read at line " +
         std::to_string(at_line) + ".");
    support::error_stop();
  };
  const auto& B = transfer_shared_state.BODY_MATRIX;
  // The same turn as rotated, but for values read straight from the text file instead of a card
  // buffer.
  auto turned = [&](const float* v) {
    std::array<float, 3> r{};
    for (int i = 1; i <= 3; ++i)
      r[size_t(i - 1)] = B(i, 1) * v[0] + B(i, 2) * v[1] + B(i, 3) * v[2];
    return r;
  };
  for (int32_t j = 1; j <= s.NSNAP; ++j) {
    // Without element loads the file holds no snapshot line: the node
    // lines of snapshot j are its own.
    int32_t sn = j;
    if (s.AUX_ONLY == 0) {
      ++at_line;
      // The number on the line replaces j, so snapshots may stand in any order in the file.
      if (!rt::read_list(hs_output_unit, sn).ok()) failed();
      if (sn < 1 || sn > s.NSNAP) {
        line(std::string("ERROR: ") + reader + ": The snapshot number " + std::to_string(sn) +
             " at line " + std::to_string(at_line) + " of " + name + " lies outside 1 to " +
             std::to_string(s.NSNAP) + ".");
        support::error_stop();
      }
      // Without element loads the loop count is 0, yet the snapshot line above has still been
      // consumed. This keeps the reading in step with the file.
      for (int32_t k = 1; k <= (elements ? NE : 0); ++k) {
        ++at_line;
        // The element number may be written as a real: it is rounded.
        float e = 0;
        float v[9] = {};
        if (s.MOR_LOAD_KIND == 0) {
          float sec[2] = {};
          // Six numbers per line for this kind: the element, two section values and one force
          // vector. The section values are stored without being turned.
          if (!rt::read_list(hs_output_unit, e, sec[0], sec[1], v[0], v[1], v[2]).ok()) failed();
          a.HS_SECTION(1, k, sn) = sec[0];
          a.HS_SECTION(2, k, sn) = sec[1];
          put(a.HS_LOAD, 1, turned(v), k, sn);
        } else {
          if (!rt::read_list(hs_output_unit, e, std::span<float>(v, 9)).ok()) failed();
          // q = 0, 1, 2 reads the vectors at v, v + 3 and v + 6 and stores them from rows 1, 4 and
          // 7.
          for (int q = 0; q < 3; ++q) put(a.HS_LOAD3, 1 + 3 * q, turned(v + 3 * q), k, sn);
        }
        a.HS_ELEM(k) = nearest(e);
      }
    }
    // Node lines follow the element lines of their snapshot and have the node number last, after
    // the three force components.
    for (int32_t k = 1; k <= NN; ++k) {
      ++at_line;
      float v[3] = {};
      int32_t node = 0;
      if (!rt::read_list(hs_output_unit, v[0], v[1], v[2], node).ok()) failed();
      a.HS_NODE(k) = node;
      put(a.HS_NODE_LOAD, 1, turned(v), k, sn);
    }
  }
  (void)rt::close_unit(hs_output_unit);
  return 0;
}

constexpr int32_t pressure_history_unit = 21;

[[noreturn]] void history_failure(std::string_view what) {
  line(what);
  support::error_stop();
}

// The next record of the pressure history into its current buffer.
bool read_history_record(float& t) {
  // The length of current tells the read how many pressures to take, so it must be sized to the
  // panel count before the first call.
  std::vector<float>& c = pressure_history_state.current;
  return rt::read_list(pressure_history_unit, t, std::span<float>(c)).ok();
}

// The record of the open pressure history nearest to T into its picked
// buffer, read forward from the record in hand; false when the history
// ends first.
bool pick_history_record(float T) {
  // Moves the shared reading position forward and leaves the result in picked. The steps let the
  // search copy the current record, swap it with the picked one, read the next and ask its time.
  // The state lasts between calls, so a later call carries on from the record in hand.
  PressureHistoryState& H = pressure_history_state;
  const support::NearestRecordSteps steps{
      [&] { H.picked = H.current; }, [&] { std::swap(H.picked, H.current); },
      [&] { return read_history_record(H.current_time); }, [&] { return H.current_time; }};
  return support::pick_nearest_record(steps, H.current_time, T, H.half_spacing);
}

// The panel pressures of every snapshot from the solver's pressure history
// FILEPR: the record nearest each snapshot time, read forward once, scaled
// to the structure's units, less the hydrostatic part when ISTATIC is 0.
// The status: 0, or -1102 for a history of another panel count.
int32_t pressures_from_history(float RHO_G, int32_t ISTATIC) {
  StruInputState& s = stru_input_state;
  StruLoadInputArrays& a = stru_load_input_arrays;
  const HydroPanelArrays& h = hydro_panel_arrays;
  const int32_t NP = s.NPANEL, NS = s.NSNAP, u = pressure_history_unit;
  a.PRESSURE_TD.allocate(std::max(NP, 1), std::max(NS, 1));
  line("Pressure array has been allocated.");
  const std::string name(rt::trim(s.FILEPR));
  input::check_input_exists(name, print_unit);
  (void)rt::close_unit(u);
  if (!input::open_existing_for_reading(u, name).ok())
    history_failure("Error while reading file : " + name);
  std::string header;
  int32_t count = 0, steps = 0;
  // The header is taken as text and then decoded by columns: 17 are skipped, the panel count
  // stands in columns 18 to 23 and the step count in 24 to 30.
  if (!rt::read_text_record(u, header).ok() ||
      !rt::read_fmt_from(header, "(17X,I6,I7)", count, steps).ok()) {
    line("ERROR: RDSNPH: The header of the pressure history " + name + " (line 1) is no");
    line("       \"Panels and steps:\" line with the panel and step counts.");
    support::error_stop();
  }
  // Checked before any record is read, because the list read takes exactly this many values and a
  // wrong count would run across record boundaries.
  if (count != NP) {
    line("ERROR: RDSNPH: The pressure history " + name + " holds " + std::to_string(count) +
         " panels a step, the results file " + std::to_string(NP) + ".");
    return -1102;
  }
  PressureHistoryState& H = pressure_history_state;
  // Starts from a fresh state, so no record or time of an earlier history can be picked.
  H = PressureHistoryState{};
  H.file = name;
  H.current.assign(static_cast<size_t>(NP), 0.0f);
  H.picked = H.current;
  float t1 = 0.0f, t2 = 0.0f;
  // Two records are needed to find the time step, so a history with a single record ends the
  // program here.
  if (!read_history_record(t1) || !read_history_record(t2))
    history_failure("Error while reading file : " + name);
  // The step is taken from the first two records and used for the whole history: times 0.0 and 0.2
  // give 0.1.
  H.half_spacing = (t2 - t1) * 0.5f;
  // Goes back and reads past the header again so that record 1 is in hand. Otherwise the search
  // would start at record 2 and snapshots near the first time would miss their record.
  if (!rt::rewind_unit(u).ok() || !rt::read_text_record(u, header).ok() ||
      !read_history_record(H.current_time))
    history_failure("Error while reading file : " + name);
  // Set only once a first record is in hand; PCKPRS refuses to run before that.
  H.open = true;
  // The history holds exactly one pressure per panel, which is the case without symmetry copies.
  s.ISYM = 1;
  const float ratio = s.MASS_LEN_RATIO;
  for (int32_t i = 1; i <= NS; ++i) {
    const float T = a.SNAP_TIME(i);
    // A snapshot before the record in hand takes that record: the history
    // is read forward only.
    if (T < H.current_time - 1.0e-6f)
      (void)rt::write_list(print_unit, "WARNING: Snapshot " + std::to_string(i) + " at" +
                                           rt::list_directed_value(T) +
                                           " s lies before the last record read at" +
                                           rt::list_directed_value(H.current_time) +
                                           " s; it takes that record (the series are read "
                                           "forward only)");
    if (!pick_history_record(T)) {
      line("Error while reading pressure");
      line("ERROR: RDSNPH: The pressure history " + name + " ends before snapshot " +
           std::to_string(i) + " at" + rt::list_directed_value(T) + " s.");
      support::error_stop();
    }
    const std::vector<float>& picked = H.picked;
    for (int32_t j = 1; j <= NP; ++j) {
      const float P = picked[static_cast<size_t>(j - 1)];
      // picked keeps the pressure as read; only the stored value is scaled.
      a.PRESSURE_TD(j, i) = P * ratio;
      // The height is negative below the body's origin, so adding takes pressure off: with RHO_G
      // 10000, a centre at -4 and a scaled pressure of 50000, 10000 remains. A pressure of exactly
      // 0 marks a dry panel and is left alone.
      if (ISTATIC == 0 && P != 0.0f) a.PRESSURE_TD(j, i) += RHO_G * h.PANEL_CENTRE_BODY(3, j);
    }
  }
  // The unit is left open on purpose, because PCKPRS goes on reading from it.
  return 0;
}

// The time-domain results of a snapshot file, snapshot by snapshot, into
// the model's axes; with history the panel pressures come from the solver's
// pressure history, the file's own W1PANPRE values replacing theirs. The
// status: 0 after a complete read (7303 read as 0), negative after a
// failure, 7309 without snapshot records.
int32_t RDQIFT(float RHO_G, int32_t ISTATIC, const std::string& prefix, bool history = false) {
  StruInputState& s = stru_input_state;
  StruLoadInputArrays& a = stru_load_input_arrays;
  const HydroPanelArrays& h = hydro_panel_arrays;
  reader = history ? "RDSNPH" : "RDQIFT";
  // The destructor puts the routine name back on every way out, including the many early returns,
  // so later messages name the right reader.
  struct Restore {
    ~Restore() { reader = "RDQIFR"; }
  } restore;
  s.LTIME = true;
  if (input::solver_input_scalars.MORISONLOADONLY) {
    s.LPRESS = false;
    line("DUE TO MORISON LOADS ONLY: MorisonLoadOnly=.TRUE.");
    line("PRESSURE LOADS ARE NOT TRANSFERRED INTO L*.FEM");
  } else if (!s.LPRESS) {
    line("PRESSURE LOADS ARE NOT TRANSFERRED INTO L*.FEM");
    line("TRY SETTING IRESTYP = 4 in SOLVE.INP");
  }
  if (history && s.LPRESS) line("Read panel pressures from time history.");
  Buffer b;
  int32_t flag = 0;

  // Snapshot times.
  s.NSNAP = count("WDRESREF", flag);
  if (flag < 0) return flag;
  const int32_t NS = s.NSNAP;
  a.SNAP_TIME.allocate(std::max(NS, 1));
  // The caller has already fetched from this group to find out the kind, so the reading starts
  // over at its first record.
  flag = rewind("WDRESREF");
  if (flag < 0 || flag == support::rf::PREDEFINED_ABSENT) return flag;
  for (;;) {
    flag = fetch("WDRESREF", b);
    if (flag < 0) return flag;
    if (group_ended(flag)) break;
    const int32_t j = whole(b[1]);
    if (j < 1 || j > NS) return bad_number("WDRESREF", "snapshot number", j, NS);
    // Times are stored under the card's own snapshot number, and later cards refer to the same
    // numbers.
    a.SNAP_TIME(j) = b[6];
  }
  // Turns the card's value into a snapshot number and checks it. It returns 0 or the failure
  // status, and j must be used only after a 0.
  auto snapshot = [&](std::string_view card, float v, int32_t& j) {
    j = whole(v);
    return j >= 1 && j <= NS ? 0 : bad_number(card, "snapshot number", j, NS);
  };

  // Points.
  const int32_t npoints = count("W1POINT", flag);
  if (flag < 0) return flag;
  if (npoints > 0) {
    a.POINT_XYZ.allocate(3, npoints);
    a.POINT_FORCE_TD.allocate(3, std::max(NS, 1), npoints);
  }
  // The number of points can only be lowered to what the file holds, not raised.
  if (npoints < s.NPOINT) s.NPOINT = npoints;
  if (rewind("W1POINT") == 0 && npoints > 0)
    for (;;) {
      flag = fetch("W1POINT", b);
      if (flag < 0) return flag;
      if (group_ended(flag)) break;
      const int32_t q = whole(b[2]);
      if (q < 1 || q > npoints) return bad_number("W1POINT", "point number", q, npoints);
      for (int i = 1; i <= 3; ++i) a.POINT_XYZ(i, q) = b[static_cast<size_t>(3 + i)];
    }

  // Pressure count and symmetry.
  int32_t NPP = 0;
  if (history && s.LPRESS) {
    if (const int32_t st = pressures_from_history(RHO_G, ISTATIC); st != 0) return st;
    // Matches the ISYM of 1 set by the history reader and is the limit for the panel numbers of
    // the pressure cards read later.
    NPP = s.NPANEL;
  } else if (s.LPRESS) {
    const int32_t npre = count("W1PANPRE", flag);
    if (flag < 0) return flag;
    NPP = NS > 0 ? npre / NS : 0;
    // Unlike in the frequency domain, missing pressures are no failure here: they are switched off
    // and the other loads are still read.
    if (NPP < 1) {
      s.LPRESS = false;
      line("NO PRESSURE INFO (W1PANPRE) GIVEN IN *G1.QIF.");
      line("PRESSURE LOADS ARE NOT TRANSFERRED INTO L*.FEM");
      line("TRY SETTING IRESTYP = 4 in SOLVE.INP");
    } else {
      if (NPP == s.NPANEL)
        s.ISYM = 1;
      else if (NPP == 2 * s.NPANEL)
        s.ISYM = 2;
      else if (NPP == 4 * s.NPANEL)
        s.ISYM = 3;
      else {
        line("ERROR: Error detected in RDQIFT:");
        line("The " + std::to_string(npre) + " W1PANPRE records give " + std::to_string(NPP) +
             " pressures per snapshot, which is not 1, 2 or 4 times the " +
             std::to_string(s.NPANEL) + " panels.");
        return -1;
      }
      a.PRESSURE_TD.allocate(NPP, NS);
    }
  }

  // Point forces.
  if (npoints > 0 && rewind("W1POIFOR") == 0)
    for (;;) {
      flag = fetch("W1POIFOR", b);
      if (flag < 0) return flag;
      if (group_ended(flag) || flag == support::rf::PREDEFINED_ABSENT) break;
      int32_t j = 0;
      if (const int32_t st = snapshot("W1POIFOR", b[2], j); st != 0) return st;
      const int32_t q = whole(b[3]);
      if (q < 1 || q > npoints) return bad_number("W1POIFOR", "point number", q, npoints);
      const std::array<float, 3> f = rotated(b, 6, 7, 8);
      for (int i = 1; i <= 3; ++i) a.POINT_FORCE_TD(i, j, q) = f[static_cast<size_t>(i - 1)];
    }

  // Motions with the gravity vector, velocities, accelerations: sized by
  // the snapshots and indexed by the records' snapshot numbers.
  const auto& B = transfer_shared_state.BODY_MATRIX;
  const float g = s.GRAV_ACC;
  // v is the gravity vector in the body's axes; the matrix brings it to the model's axes.
  auto set_gravity = [&](int32_t j, const float v[3]) {
    for (int r = 1; r <= 3; ++r)
      a.GRAVITY_TD(r, j) = B(r, 1) * v[0] + B(r, 2) * v[1] + B(r, 3) * v[2];
  };
  const int32_t NA = std::max(NS, 1);
  a.MOTION_TD.allocate(6, NA);
  a.GRAVITY_TD.allocate(3, NA);
  a.VELOCITY_TD.allocate(6, NA);
  a.ACCELERATION_TD.allocate(6, NA);
  const float rest[3] = {0, 0, -g};
  // Set for all snapshots first, so one without a motion card still has gravity. The motion cards
  // below overwrite it.
  for (int32_t j = 1; j <= NS; ++j) set_gravity(j, rest);
  // Lets one loop read three groups of the same layout. The array pointer also tells the loop when
  // it is reading motions.
  struct Series {
    const char* card;
    rt::FArray<float, 2>* array;
    const char* what;
  };
  for (const Series& sr : {Series{"W1MOTION", &a.MOTION_TD, "motions (W1MOTION)"},
                           Series{"W1VELOCI", &a.VELOCITY_TD, "velocities (W1VELOCI)"},
                           Series{"W1ACCELE", &a.ACCELERATION_TD, "accelerations (W1ACCELE)"}}) {
    const int32_t n = count(sr.card, flag);
    if (flag < 0) return flag;
    if (n == 0) {
      body_at_rest(sr.what);
      continue;
    }
    if ((flag = rewind(sr.card)) < 0) return flag;
    for (;;) {
      flag = fetch(sr.card, b);
      if (flag < 0) return flag;
      if (group_ended(flag) || flag == support::rf::PREDEFINED_ABSENT) break;
      int32_t j = 0;
      if (const int32_t st = snapshot(sr.card, b[2], j); st != 0) return st;
      const std::array<float, 3> t = rotated(b, 4, 5, 6), r = rotated(b, 7, 8, 9);
      for (int i = 1; i <= 3; ++i) {
        (*sr.array)(i, j) = t[static_cast<size_t>(i - 1)];
        (*sr.array)(i + 3, j) = r[static_cast<size_t>(i - 1)];
      }
      // Gravity follows from the body's angles, so only the motion cards change it, not velocities
      // or accelerations.
      if (sr.array == &a.MOTION_TD) {
        // Taken from the card and not from the turned vector r, because the formulas below need
        // the angles about the body's own axes, in radians.
        const float roll = b[7], pitch = b[8];
        // The linear form replaces sines by angles and cosines by 1. For g = 9.81, roll 0.1 and
        // pitch 0 it gives (0, -0.981, -9.81), while the full form gives about (0, -0.979, -9.761)
        // and keeps the length g.
        if (s.LIN_SNAP) {
          const float v[3] = {g * pitch, -g * roll, -g};
          set_gravity(j, v);
        } else {
          const float v[3] = {g * std::sin(pitch), -g * std::cos(pitch) * std::sin(roll),
                              -g * std::cos(roll) * std::cos(pitch)};
          set_gravity(j, v);
        }
      }
    }
  }

  // Panel pressures.
  if (s.LPRESS) {
    if ((flag = rewind("W1PANPRE")) < 0) return flag;
    for (;;) {
      flag = fetch("W1PANPRE", b);
      if (flag < 0) return flag;
      if (group_ended(flag) || flag == support::rf::PREDEFINED_ABSENT) break;
      int32_t j = 0;
      if (const int32_t st = snapshot("W1PANPRE", b[2], j); st != 0) return st;
      const int32_t p = whole(b[7]);
      if (p < 1 || p > NPP) return bad_number("W1PANPRE", "panel number", p, NPP);
      const float P = b[6];
      // The hydrostatic pressure of the panel centroid's height in the body's
      // axes is taken off; a pressure of exactly 0 (a dry panel) stays 0.
      const int32_t base = (p - 1) % std::max(s.NPANEL, 1) + 1;
      // Panel numbers past NPANEL belong to symmetry copies, which take the height of their base
      // panel: with 100 panels, p = 250 gives (249 mod 100) + 1 = 50.
      a.PRESSURE_TD(p, j) =
          ISTATIC == 0 && P != 0.0f ? P + RHO_G * h.PANEL_CENTRE_BODY(3, base) : P;
    }
  }
  // Morison loads come last and their status becomes the result of the whole time-domain read.
  return s.MOR_TOPSEL != 0 ? read_morison(ISTATIC, prefix) : 0;
}

// The element-load kind from the head of the solver run's Morison geometry
// "<FILEPR>_geoMorison". The status: 0, or -1 after the ERROR line.
int32_t morison_geometry_kind() {
  constexpr int32_t morison_geometry_unit = 22;
  const std::string name = std::string(rt::trim(stru_input_state.FILEPR)) + "_geoMorison";
  input::check_input_exists(name, print_unit);
  if (!input::open_existing_for_reading(morison_geometry_unit, name).ok()) {
    line("ERROR: RDQIFR: The Morison geometry " + name + " cannot be opened.");
    return -1;
  }
  // The kind is the third number on the line; the first two are read only to reach it.
  int32_t segments = 0, elements = 0, kind = -1;
  const bool read = rt::read_list(morison_geometry_unit, segments, elements, kind).ok();
  (void)rt::close_unit(morison_geometry_unit);
  if (!read) {
    line("ERROR: RDQIFR: The head (line 1) of the Morison geometry " + name +
         " holds no three counts.");
    return -1;
  }
  // A first value only: read_morison replaces it when it finds element load records.
  stru_input_state.MOR_LOAD_KIND = kind;
  return 0;
}

// Steps 3 to 14 once the card file is open on its unit.
int32_t read_results(Reader& rd, const std::string& PREFIX, float& FROUDE, int32_t ISTATIC) {
  StruInputState& s = stru_input_state;
  std::string status = "NEW";
  // The scratch database TMPP1.QIN is one run's at a time: a run beside
  // another in the folder takes <run>.TMPP1.QIN.
  const std::string scratch = s.run_name.empty()
                                  ? std::string("TMPP1.QIN")
                                  : support::claim_fixed_name(print_unit, "TMPP1.QIN", s.run_name);
  // The open call takes the name in three pieces, so the last six characters are cut off:
  // TMPP1.QIN leaves TMP, and run7.TMPP1.QIN leaves run7.TMP.
  const std::string scratch_prefix =
      scratch.substr(0, scratch.size() - std::string("P1.QIN").size());
  if (scratch != "TMPP1.QIN")
    line("NOTE: Another run in this folder holds TMPP1.QIN; this run writes " + scratch + ".");
  support::OPEN73(scratch_md_file, scratch_prefix, "P1", ".QIN", status);
  int32_t nin = results_card_unit, nout = scratch_md_file, flag = 0, ierr = 0;
  support::SRES73(nin, "FORMATTED", nout, "VETRAK", 0, flag);
  support::MRES73(1, ierr);
  // Without the copy into the scratch file there is nothing to read, so the program ends here
  // instead of returning a status.
  if (ierr < 0) {
    line("*** ERROR RETURN FROM MRES73, PROGRAM STOPS");
    support::error_stop();
  }
  support::PSEL73(1, flag);
  int32_t release = -results_card_unit, none = 0;
  support::SRES73(release, "FORMATTED", none, "DEFAULT", 0, flag);
  // From here on both input and output are the scratch file, so the fetches below read the
  // database and not the card text.
  nin = nout = scratch_md_file;
  support::SRES73(nin, "VETRAK", nout, "VETRAK", 0, flag);
  int32_t ref = 0;
  support::CSEL73(ref, flag);
  if (flag < 0) return flag;

  Buffer b;
  (void)rewind("WGLOBDEF");
  if ((flag = fetch("WGLOBDEF", b)) < 0) return flag;
  s.GRAV_ACC = b[1];
  // The product of gravity and density, used later to take the hydrostatic part off the pressures.
  const float RHO_G = b[1] * b[2];
  // Only a flag word of 1 takes the depth from the card; otherwise -1 is stored and handed on to
  // WAVPAR.
  s.WATER_DEPTH = nearest(b[3]) == 1 ? b[4] : -1.0f;
  // Must come before the Froude number, which needs LREF, and before the panels, which need the
  // transformation.
  if ((flag = read_body()) < 0) return flag;
  (void)rewind("WBODCON");
  if ((flag = fetch("WBODCON", b)) < 0) return flag;
  const float U = b[6];
  // At zero speed the result is 0 without touching the division. For a speed of 10, gravity 9.81
  // and LREF 100 it is 10 / 31.32, about 0.32.
  FROUDE = std::fabs(U) > 0.0f ? U / std::sqrt(s.GRAV_ACC * s.LREF) : 0.0f;
  if (s.LPRESS && (flag = read_panels(ISTATIC)) != 0) return flag;

  rd.NREF = count("WDRESREF", flag);
  if (flag < 0) return flag;
  rd.REF_INDEX.allocate(2, std::max(rd.NREF, 1));
  rd.REF_VALUE.allocate(2, std::max(rd.NREF, 1));
  // Both tables start with no position in any entry; only the frequencies that are really found
  // receive one during sorting.
  rd.SORT_INDEX.resize_fill(no_position, std::max(rd.NREF, 1));
  rd.POSITION.resize_fill(no_position, std::max(rd.NREF, 1));
  if (rewind("WDRESREF") != support::rf::PREDEFINED_ABSENT)
    for (;;) {
      flag = fetch("WDRESREF", b);
      if (flag < 0) return flag;
      if (group_ended(flag)) break;
      const int32_t r = whole(b[1]), kind = whole(b[4]);
      const float heading = b[6], frequency = b[9];
      // The first card of kind 3 settles the whole read: the time-domain reader takes over, reads
      // this group again from its start, and the loop is not resumed.
      if (kind == 3) {
        s.LTIME = true;
        RDSCAL(PREFIX);
        // For these result types the kind is taken from the geometry file before the load records
        // are looked at.
        if (s.MOR_TOPSEL != 0 && s.IRESTYP > 3 && (flag = morison_geometry_kind()) != 0)
          return flag;
        if (s.IRESTYP == 3) (void)rt::write_list(print_unit, "IRESTYP = ", 3);
        // The time-domain reader's status is the result of the input.
        return RDQIFT(RHO_G, ISTATIC, PREFIX, s.IRESTYP == 3);
      }
      s.LTIME = false;
      // The frequency-domain path always needs panels and pressures, so the program ends here when
      // they have been switched off.
      if (!s.LPRESS) {
        line(
            "FOR FREQUENCY DOMAIN LOAD TRANSFER, PRESSURE LOADS  CAN NOT BE TRANSFERRED WITHOUT "
            "PANEL INFORMATION THROUGH QIF.");
        support::error_stop();
      }
      // Checked only on this path; in the time domain word 1 is a snapshot number and is checked
      // by its own reader.
      if (r < 1 || r > rd.NREF) return bad_number("WDRESREF", "reference number", r, rd.NREF);
      rd.REF_VALUE(1, r) = heading;
      rd.REF_VALUE(2, r) = frequency;
      rd.REF_INDEX(1, r) = whole(b[5]);
      rd.REF_INDEX(2, r) = whole(b[8]);
      // A negative result means the value is not yet in the list within the tolerance. The list
      // and its counter must grow together, since NHEAD tells the next search how far to look.
      if (FNDTOL(heading, rd.HEAD_LIST, s.NHEAD, match_tolerance) < 0) {
        rd.HEAD_LIST.push_back(heading);
        ++s.NHEAD;
      }
      if (FNDTOL(frequency, rd.FREQ_LIST, s.NFREQ, match_tolerance) < 0) {
        rd.FREQ_LIST.push_back(frequency);
        ++s.NFREQ;
      }
    }
  // Guards the code that follows, which divides and sizes its arrays by these two counts.
  if (s.NFREQ == 0 || s.NHEAD == 0) {
    line("ERROR: Error detected in RDQIFR:");
    line("The file holds no wave condition (WDRESREF).");
    return -1;
  }
  return read_frequency_domain(rd);
}

}  // namespace

// Picks the history record nearest T for a caller that works after the snapshots have been read.
// The pressures are left in the picked buffer as the file has them, without scaling or hydrostatic
// correction. Reading only goes forward, so the times should not decrease from call to call.
// Failures end the program, so status comes back as 0.
void PCKPRS(float T, int32_t& status) {
  status = 0;
  const PressureHistoryState& H = pressure_history_state;
  if (!H.open || !rt::is_open(pressure_history_unit)) {
    line("ERROR: PCKPRS: No pressure history is open.");
    support::error_stop();
  }
  if (!pick_history_record(T)) {
    line("Error while reading pressure");
    line("ERROR: PCKPRS: The pressure history " + H.file + " ends before" +
         rt::list_directed_value(T) + " s.");
    support::error_stop();
  }
}

// Entry point of the results input. IERR is 0 after a complete read, negative after a failure that
// was reported, and can be a positive flag when a group was absent.
void RDQIFR(const std::string& PREFIX, const std::string& extension, float& FROUDE, int32_t ISTATIC,
            const std::string& run_prefix, int32_t& IERR) {
  (void)extension;
  (void)run_prefix;
  StruInputState& s = stru_input_state;
  IERR = 0;
  // The wave counters are raised one by one while reading and must match the empty lists of a new
  // Reader, so a second call has to start from 0.
  s.NHEAD = s.NFREQ = s.NPANEL = 0;
  // Stands for no element load kind yet; the valid kinds are 0 and 1.
  s.MOR_LOAD_KIND = -1;
  int32_t open = 0;
  support::OPNFIL(results_card_unit, PREFIX, "G1", ".QIF", "OLD", "FORMATTED", open);
  if (open != 0) {
    const std::string name = support::MAKFNM(PREFIX, "G1", ".QIF");
    line("ERROR: The results interface file " + std::string(rt::trim_right(name)) + " " +
         support::input_file_problem(rt::trim_right(name)) + ".");
    IERR = -1;
    return;
  }
  Reader rd;
  IERR = read_results(rd, PREFIX, FROUDE, ISTATIC);
  int32_t st = 0;
  // Reached after good and failed reads alike, so the card unit is free for the next call. The
  // close has its own status and cannot change IERR.
  support::CLSUNI(results_card_unit, st);
}

}  // namespace tavik::stru

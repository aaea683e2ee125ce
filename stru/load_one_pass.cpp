/*
 * Transfers hydrodynamic panel pressures, rigid-body accelerations, tank pressures and Morison
 * loads to a finite element model as load cards. LOTRMA drives the run: it counts the static wave
 * lengths, builds the panel index and collects the tank data first, because the writers it then
 * calls for each superelement and occurrence depend on them. The side and tank writers work on the
 * occurrence LOTRMA has made current, take the loaded sides of its elements and turn each side's
 * pressure into a card. Cards are tied together by the load case number, which runs over the
 * occurrences fastest and over the snapshots or heading-frequency pairs slowest. Input, pressures
 * and load sums are shared state, and failures travel back as a negative status that each caller
 * tests before going on.
 */
#include "stru/load_one_pass.hpp"

#include <array>
#include <cfloat>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "stru/load_cards.hpp"
#include "stru/load_files.hpp"
#include "stru/load_writers.hpp"
#include "stru/mapping_arrays.hpp"
#include "stru/matching_report.hpp"
#include "stru/orientation.hpp"
#include "stru/panel_search.hpp"
#include "stru/side_geometry.hpp"
#include "stru/stru_state.hpp"
#include "stru/tank_data.hpp"
#include "support/results/interface_cards.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"
#include "support/toolkit/element_loads.hpp"
#include "support/toolkit/element_types.hpp"
#include "support/toolkit/model_access.hpp"

namespace tavik::stru {

namespace {

// Negative, so the status < 0 tests of the callers stop on it, and different from the -7 of a
// failed side step, which LOTRMA reports with another message.
constexpr int32_t write_failed_status = -12;

using writers::dot;
using writers::i_field;
using writers::Occurrence;
using writers::rotate;
using writers::side_code;
using writers::Vec;
using writers::zero_length;

// The result of the write is dropped on purpose: a listing record that fails does not stop the
// transfer.
void text(int32_t unit, std::string_view t) {
  (void)rt::write_text_record(unit, t);
}

// The symmetry images searched: one per pressure value of a panel.
struct Images {
  // Only the first count entries are searched, though the whole array is handed to the panel
  // routines.
  std::array<int32_t, 4> codes{1, 2, 3, 4};
  int32_t count = 1;
};
Images images() {
  Images im;
  // ISYM 1, 2 and 3 give 1, 2 and 4 images. The clamp keeps the shift in range and the count
  // within the four codes: ISYM 0 gives 1 and ISYM 7 gives 4.
  im.count = 1 << (std::clamp(stru_input_state.ISYM, 1, 3) - 1);
  return im;
}

// A card of a writer; a failed write names the card and its load case and
// element (or node) on the listing and gives status -12.
bool put_card(LoadCardWriter& cards, int32_t unit, const char* name, std::vector<float>& v,
              int32_t NW, int32_t& LINO, int32_t& status, std::string_view reference_label,
              int32_t reference) {
  // The vector is brought to NW + 4 words, with zeros for those the caller did not set. It keeps
  // that length afterwards, so callers refill v from scratch before each card.
  v.resize(static_cast<size_t>(NW + 4), 0.0f);
  if (writers::write_card(cards, name, v, NW, unit, LINO, status)) return true;
  // v[0] holds the load case in the cards that pass through here, so it can be named without a
  // further argument. A caller that puts something else first would get a misleading report.
  writers::failed_card_reference(static_cast<int32_t>(v[0]), reference_label, reference);
  return false;
}

// A BEUSLO card of element e's side (n nodes, side code): load case lc and
// n equal values of re (and with im as many of im, a complex card); a
// failed write names the card, load case and element on the listing and
// gives status -12.
bool beuslo(LoadCardWriter& cards, int32_t unit, float lc, int32_t e, int32_t n, int32_t code,
            float re, const float* im, int32_t& LINO, int32_t& status,
            const char* what = "BEUSLO") {
  // A negative return is the failure. On success status is left untouched, so the caller must have
  // cleared it beforehand.
  if (writers::write_side_card(cards, unit, lc, e, n, code, re, im, LINO) >= 0) return true;
  writers::pressure_card_failed(what, static_cast<int32_t>(lc), e);
  status = write_failed_status;
  return false;
}

// The loaded sides of element e of the current occurrence for the selected
// load number: false when it has none (or takes no pressure); status -7
// after a failure of the side tables.
bool loaded_sides(int32_t e, int32_t type,
                  const std::array<int32_t, support::max_element_nodes>& nodes, LoadedSides& sides,
                  int32_t& status) {
  int32_t code = 0;
  support::GEOELL(e, code);
  // Code 0 means that the selected load number puts no load on this element. The answer depends on
  // the load number last set through GEOLLC, which is how the same function serves both hull and
  // tank sides.
  if (code == 0) return false;
  int32_t st = 0;
  SIDNOD(type, std::span<const int32_t>(nodes.data(), MAXNOD), code, sides, st);
  // SIDNOD's -1 is no error: the element is passed over and status stays as it was. Since false is
  // returned for a failure too, callers must look at status to tell the two apart.
  if (st == -1) return false;
  if (st < 0) {
    text(print_unit, "        ERROR RETURN FROM LOACON, IER =" + i_field(st, 3));
    status = -7;
    return false;
  }
  return true;
}

// k counts from 1 as in the side loops, while the arrays of LoadedSides start at 0.
std::vector<Point> side_corners(const LoadedSides& sides, int32_t k) {
  const size_t q = static_cast<size_t>(k - 1);
  return corner_points(sides.C1[q], sides.C2[q], sides.C3[q], sides.C4[q]);
}

// The panel search at P along the side normal N.
int32_t find_panel(const Images& im, const Point& N, int32_t REFL, const Point& P, float DISTOL,
                   float ANGTOL) {
  // cand is the panel number, counted from 1, and 0 tells the caller that nothing matched. The
  // other three results of the search are not passed on.
  int32_t cand = 0, narea = 0, nangle = 0, nrev = 0;
  FNDPAN(stru_input_state.NPANEL, im.count, im.codes, N[0], N[1], N[2], REFL, P[0], P[1], P[2],
         DISTOL, ANGTOL, cand, narea, nangle, nrev);
  return cand;
}

// The frequency-domain cards of element e (j of m occurrences): per
// matched side, every heading and dynamic wave length, with the side's
// force and moment added to the load sums.
void SIDCPX(LoadCardWriter& cards, int32_t e, int32_t j, int32_t REFL, int32_t m,
            const LoadedSides& sides, const Images& im, float DISTOL, float ANGTOL, float WAVEAM,
            int32_t unit, int32_t& KCOUNT, int32_t& LINO, int32_t& NUNSID, int32_t& status) {
  StruInputState& in = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const auto& B = transfer_shared_state.BODY_MATRIX;
  const float* O = transfer_shared_state.BODY_ORIGIN;
  const int32_t NOH = in.NHEAD, NOK = in.NFREQ;
  // The load direction of the element decides the sign of the card pressure: LODIR above 0 keeps
  // the panel pressure and anything else reverses it.
  const float sign = sides.LODIR > 0 ? 1.0f : -1.0f;
  NUNSID = 0;
  // Set as soon as an element with loaded sides arrives, before any side is matched, so it is 1
  // even if no card follows.
  KCOUNT = 1;
  for (int32_t k = 1; k <= sides.NLOSID; ++k) {
    const size_t q = static_cast<size_t>(k - 1);
    const std::vector<Point> corners = side_corners(sides, k);
    Point c{}, nrm{};
    side_centre_normal(corners, c, nrm);
    float w = 1.0f;
    if (in.WL_PRES == 1) {
      int32_t st = 0;
      side_wet_fraction(corners, B, O, w, 0.0f, st);
      // The side is dropped before the panel search, so it does not count in NUNSID as an
      // unmatched one.
      if (st == -1) continue;
    }
    // The x limits are compared with the side centre in model coordinates, not with the body
    // coordinate xb worked out below.
    const bool band = WAVEAM > 0.0f && in.WL_PRES_XMIN <= c[0] && c[0] <= in.WL_PRES_XMAX;
    const float d1 = c[0] - O[0], d2 = c[1] - O[1], d3 = c[2] - O[2];
    // The columns of B are the body axes in model coordinates, so each sum projects the lever from
    // the body origin on one axis. zb is then the height above the body's waterline plane, also
    // when the body is trimmed or heeled.
    const float xb = B(1, 1) * d1 + B(2, 1) * d2 + B(3, 1) * d3;
    const float yb = B(1, 2) * d1 + B(2, 2) * d2 + B(3, 2) * d3;
    const float zb = B(1, 3) * d1 + B(2, 3) * d2 + B(3, 3) * d3;
    if (band) {
      // Inside the band the weight falls linearly from 1 at -WAVEAM to 0 at +WAVEAM. With WAVEAM
      // 2, a centre at zb = -1 gets 3/4 = 0.75, at zb = 0 gets 0.5 and at zb = 1 gets 1/4 = 0.25.
      // This replaces a wet fraction found above.
      if (std::fabs(zb) <= WAVEAM)
        w = (WAVEAM - zb) / (2.0f * WAVEAM);
      else
        w = zb < -WAVEAM ? 1.0f : 0.0f;
    }
    // Three ways in: a wet fraction above 0.01 for WL_PRES 1, a centre at or below the waterline
    // for WL_PRES 2, and a positive weight in the splash band whatever WL_PRES is. A side that
    // fails all three is dry and is not counted as unmatched.
    const bool accepted =
        (in.WL_PRES == 1 && w > 0.01f) || (in.WL_PRES == 2 && zb <= 0.0f) || (band && w > 0.0f);
    if (!accepted) continue;
    // Above the still waterline inside the band the pressure is taken just
    // below it: the point of the body's waterline plane 0.1 under the side.
    Point probe = c;
    // Only the third coordinate is replaced: xb, yb and the height -0.1 are turned back to a model
    // z by the third row of B. The x and y of the side centre are kept, so on an inclined body the
    // probe is not exactly the foot of the normal.
    if (zb > 0.0f && band) probe[2] = B(3, 1) * xb + B(3, 2) * yb + B(3, 3) * -0.1f + O[2];
    const int32_t p = find_panel(im, nrm, REFL, probe, DISTOL, ANGTOL);
    if (p == 0) {
      // The side gets no card, and the loop goes on so that the other sides of the element can
      // still be loaded.
      ++NUNSID;
      continue;
    }
    const int32_t n = sides.NNOLS[q];
    const int32_t code = side_code(sides.LOSINO[q], sides.NSIDE);
    for (int32_t i = 1; i <= NOH; ++i) {
      // Counted anew for each heading, as the static wave lengths are met. The field is shared:
      // LOTRMA reads it for the load case listing of the next superelement, and after a complete
      // heading it holds the full number again.
      in.ISTATN = 0;
      for (int32_t kk = 1; kk <= NOK; ++kk) {
        const float pr = a.PRESSURE_RE(p, kk, i), pi_ = a.PRESSURE_IM(p, kk, i);
        if (a.WAVE_LENGTH(kk) <= zero_length) {
          ++in.ISTATN;
          continue;
        }
        // Numbers the dynamic pairs without gaps, provided the static wave lengths come first;
        // otherwise ISTATN would still grow after numbers had been given out. With NOK 4 and the
        // first one static, heading 2 and kk 3 give 1 * 3 + 2 = 5.
        const int32_t dyn = (i - 1) * (NOK - in.ISTATN) + (kk - in.ISTATN);
        // A complex card holds both parts under one load case. For pair 5, occurrence 1 of 2, that
        // is (5 - 1) * 2 + 1 = 9.
        if (in.NON_COMPLEX == 0) {
          const float im = w * sign * pi_;
          if (!beuslo(cards, unit, static_cast<float>((dyn - 1) * m + j), e, n, code, w * sign * pr,
                      &im, LINO, status))
            return;
        } else {
          // Without complex cards each pair takes two load cases, the odd one for the real part
          // and the even one for the imaginary part. Pair 5, occurrence 1 of 2, gives L = 2 * 4 *
          // 2 + 2 = 18, so the real part goes to 17 and the imaginary part to 18.
          const int32_t L = 2 * (dyn - 1) * m + 2 * j;
          if (!beuslo(cards, unit, static_cast<float>(L - 1), e, n, code, w * sign * pr, nullptr,
                      LINO, status) ||
              !beuslo(cards, unit, static_cast<float>(L), e, n, code, w * sign * pi_, nullptr, LINO,
                      status))
            return;
        }
        SUMLOD(sides.C1[q], sides.C2[q], sides.C3[q], sides.C4[q], c[0], c[1], c[2],
               std::complex<float>(pr, pi_), REFL != 0, 1, i, kk);
      }
    }
  }
}

// The time-domain cards of element e: per matched side one card a snapshot.
void side_cards_td(LoadCardWriter& cards, int32_t e, int32_t j, int32_t REFL, int32_t m,
                   const LoadedSides& sides, const Images& im, float DISTOL, float ANGTOL,
                   int32_t unit, int32_t& KCOUNT, int32_t& LINO, int32_t& NUNSID, int32_t& status) {
  const StruInputState& in = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const float sign = sides.LODIR > 0 ? 1.0f : -1.0f;
  KCOUNT = 1;
  NUNSID = 0;
  for (int32_t k = 1; k <= sides.NLOSID; ++k) {
    const size_t q = static_cast<size_t>(k - 1);
    const std::vector<Point> corners = side_corners(sides, k);
    Point c{}, nrm{};
    side_centre_normal(corners, c, nrm);
    float w = 1.0f;
    // Without LIN_SNAP the weight stays 1 and each loaded side is searched, whatever its height.
    if (in.LIN_SNAP) {
      int32_t st = 0;
      side_wet_fraction(corners, transfer_shared_state.BODY_MATRIX,
                        transfer_shared_state.BODY_ORIGIN, w, 0.0f, st);
      if (st == -1) continue;
    }
    // Sides wetted by one hundredth or less get no card and are not counted as unmatched.
    if (w <= 0.01f) continue;
    const int32_t p = find_panel(im, nrm, REFL, c, DISTOL, ANGTOL);
    if (p == 0) {
      ++NUNSID;
      continue;
    }
    const int32_t n = sides.NNOLS[q];
    const int32_t code = side_code(sides.LOSINO[q], sides.NSIDE);
    // The panel is searched once for the side and serves all snapshots; only the pressure and the
    // load case change. With 3 occurrences, snapshot 4 of occurrence 2 is load case 3 * 3 + 2 =
    // 11.
    for (int32_t l = 1; l <= in.NSNAP; ++l)
      if (!beuslo(cards, unit, static_cast<float>((l - 1) * m + j), e, n, code,
                  sign * w * a.PRESSURE_TD(p, l), nullptr, LINO, status))
        return;
  }
}

// The LFVOLU line that opens every failure report of the driver.
void error_head(int32_t code) {
  text(print_unit, "");
  text(print_unit, "");
  text(print_unit, "    *** ERROR IN ROUTINE LFVOLU. IERR =" + i_field(code, 3));
}

}  // namespace

// status is not cleared here but in WRRBD1, so a direct caller has to set it to 0 first.
void WRRBF1(LoadCardWriter& cards, int32_t U, int32_t nocc, float froude, int32_t unit,
            int32_t& LINO, int32_t& status) {
  const StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  for (int32_t i = 1; i <= nocc; ++i) {
    const Occurrence o = rigid_occurrence(U, i);
    int32_t m = 0;
    for (int32_t ih = 1; ih <= s.NHEAD; ++ih)
      for (int32_t j = 1; j <= s.NFREQ; ++j) {
        // m counts only the dynamic pairs and starts again for each occurrence, so a pair has the
        // same number in all of them. With the static wave lengths first, it equals the pair
        // number the side and tank cards use.
        if (a.WAVE_LENGTH(j) <= zero_length) continue;
        ++m;
        if (!WRRBFD_pair(cards, o, ih, j, m, i, nocc, froude, unit, LINO, status)) return;
        // The reference belongs to the pair and not to an occurrence, so it is written with the
        // first occurrence only, and only for complex cards.
        if (i == 1 && s.NON_COMPLEX == 0 &&
            !WRRBFD_reference(cards, m, ih, j, froude, unit, LINO, status))
          return;
      }
  }
}

void WRRBT1(LoadCardWriter& cards, int32_t U, int32_t nocc, int32_t unit, int32_t& LINO,
            int32_t& status) {
  const StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  std::vector<float> v;
  for (int32_t i = 1; i <= nocc; ++i) {
    const Occurrence o = rigid_occurrence(U, i);
    for (int32_t t = 1; t <= s.NSNAP; ++t) {
      // Same numbering as the side, tank and Morison cards of a snapshot, so they all meet in one
      // load case: snapshot 2 of occurrence 3 of 4 is 1 * 4 + 3 = 7.
      const float lc = static_cast<float>((t - 1) * nocc + i);
      const writers::RigidAcceleration r = writers::rigid_acceleration(o, t);
      // assign clears what the previous card left behind. Word 7, between the lever and the linear
      // acceleration, is set by nobody and must stay 0.
      v.assign(14, 0.0f);
      v[0] = lc;
      for (int c = 0; c < 3; ++c) {
        v[4 + c] = r.lever[c];
        v[8 + c] = r.linear[c];
        v[11 + c] = r.angular[c];
      }
      if (!put_card(cards, unit, "BRIGAC", v, 14, LINO, status, "BODY REFERENCE NO.= ", i)) return;
      if (s.IFLGRA == 1) {
        // The gravity of the snapshot is turned by the R of the occurrence, so occurrences placed
        // differently get different components for the same snapshot.
        const Vec lg = rotate(o.R, writers::snapshot_gravity(t));
        v.assign(7, 0.0f);
        v[0] = lc;
        v[3] = 1.0f;
        for (int c = 0; c < 3; ++c) v[4 + c] = lg[c];
        if (!put_card(cards, unit, "BGRAV", v, 7, LINO, status, "BODY REFERENCE NO.= ", i)) return;
      }
      // Point loads are written for each occurrence. Without a force table the cards still appear,
      // with zero components.
      for (int32_t p = 1; p <= s.NPOINT; ++p) {
        v.assign(9, 0.0f);
        v[0] = lc;
        v[4] = static_cast<float>(stru_input_tables.NODEN(p));
        v[5] = 3.0f;
        for (int c = 0; c < 3; ++c)
          v[6 + c] = a.POINT_FORCE_TD.allocated() ? a.POINT_FORCE_TD(c + 1, t, p) : 0.0f;
        if (!put_card(cards, unit, "BNLOAD", v, 9, LINO, status,
                      "NODE REFERENCE NO.= ", stru_input_tables.NODEN(p)))
          return;
      }
      // One card a snapshot, numbered by t alone, so later occurrences would only repeat it. The
      // time is 0 when no snapshot times were read in.
      if (i == 1) {
        v = {7.0f,
             static_cast<float>(t),
             1.0f,
             1.0f,
             3.0f,
             static_cast<float>(t),
             a.SNAP_TIME.allocated() ? a.SNAP_TIME(t) : 0.0f};
        if (!put_card(cards, unit, "WDRESREF", v, 7, LINO, status, "SNAPSHOT NO.= ", t)) return;
      }
    }
  }
}

void WRRBD1(LoadCardWriter& cards, bool frequency_domain, int32_t U, int32_t unit, int32_t& LINO,
            int32_t nocc, float froude, int32_t& status) {
  // Cleared here for both branches, since neither of them does it and both leave it alone on
  // success.
  status = 0;
  if (frequency_domain)
    WRRBF1(cards, U, nocc, froude, unit, LINO, status);
  else
    WRRBT1(cards, U, nocc, unit, LINO, status);
}

void WRMOR1(LoadCardWriter& cards, int32_t j, int32_t nocc, int32_t& LINO, int32_t unit,
            int32_t& status) {
  status = 0;
  const StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const bool beams = s.NMOR_ELEM > 0 && s.AUX_ONLY == 0;
  // ISTATIC 0 asks for loads without the static part, so the hydrostatic loads are taken off again
  // below.
  const bool statics = s.ISTATIC == 0;
  std::vector<float> v;
  auto card = [&](const char* name, int32_t NW, int32_t reference) {
    return put_card(cards, unit, name, v, NW, LINO, status,
                    "MORISON BEAM ELEMENT/NODES REFERENCE NO.= ", reference);
  };
  for (int32_t t = 1; t <= s.NSNAP; ++t) {
    const float lc = static_cast<float>((t - 1) * nocc + j);
    // The two kinds differ in card and in table: kind 0 gives three components for a section of
    // the beam, kind 1 nine components for the whole element. An unallocated table means no card
    // rather than an error.
    if (beams && s.MOR_LOAD_KIND == 0 && a.MOR_LOAD.allocated()) {
      for (int32_t e = 1; e <= s.NMOR_ELEM; ++e) {
        v.assign(16, 0.0f);
        v[0] = lc;
        v[1] = 1.0f;
        v[3] = 1.0f;
        v[4] = static_cast<float>(a.MOR_ELEM(e));
        v[5] = a.MOR_SECTION(1, e, t);
        v[6] = a.MOR_SECTION(2, e, t);
        v[7] = 6.0f;
        // The same three components go in twice, which makes up the six values announced in word
        // 7: the load is constant along the section.
        for (int c = 0; c < 3; ++c) v[9 + c] = v[12 + c] = a.MOR_LOAD(c + 1, e, t);
        if (!card("BELOAD1", 16, a.MOR_ELEM(e))) return;
      }
    } else if (beams && s.MOR_LOAD_KIND == 1 && a.MOR_LOAD3.allocated()) {
      for (int32_t e = 1; e <= s.NMOR_ELEM; ++e) {
        v.assign(18, 0.0f);
        v[0] = lc;
        v[1] = 1.0f;
        v[3] = 1.0f;
        v[4] = static_cast<float>(a.MOR_ELEM(e));
        v[5] = 9.0f;
        const bool minus = statics && a.HS_LOAD3.allocated();
        // With nine components the hydrostatic part can be subtracted in place: 5 from the Morison
        // table and 3 from the hydrostatic one give a single card with 2. This relies on both
        // tables listing the elements in the same order.
        for (int c = 0; c < 9; ++c)
          v[9 + c] = a.MOR_LOAD3(c + 1, e, t) - (minus ? a.HS_LOAD3(c + 1, e, t) : 0.0f);
        if (!card("BELLO2", 18, a.MOR_ELEM(e))) return;
      }
    }
    // For kind 0 the hydrostatic part has its own elements and sections, so it cannot be
    // subtracted in place. It goes out as a second, negated card in the same load case: 5 on one
    // card and -3 on the other.
    if (beams && statics && s.MOR_LOAD_KIND == 0 && a.HS_LOAD.allocated()) {
      for (int32_t e = 1; e <= s.NMOR_ELEM; ++e) {
        v.assign(16, 0.0f);
        v[0] = lc;
        v[1] = 1.0f;
        v[3] = 1.0f;
        v[4] = static_cast<float>(a.HS_ELEM(e));
        v[5] = a.HS_SECTION(1, e, t);
        v[6] = a.HS_SECTION(2, e, t);
        v[7] = 6.0f;
        for (int c = 0; c < 3; ++c) v[9 + c] = v[12 + c] = -a.HS_LOAD(c + 1, e, t);
        if (!card("BELOAD1", 16, a.HS_ELEM(e))) return;
      }
    }
    // Node loads; a position without a node (0) carries nothing.
    if (a.MOR_NODE_LOAD.allocated())
      for (int32_t n = 1; n <= s.NNODLOAD; ++n) {
        if (a.MOR_NODE(n) == 0) continue;
        v.assign(12, 0.0f);
        v[0] = lc;
        v[1] = 1.0f;
        v[4] = static_cast<float>(a.MOR_NODE(n));
        v[5] = 6.0f;
        for (int c = 0; c < 6; ++c) v[6 + c] = a.MOR_NODE_LOAD(c + 1, n, t);
        if (!card("BNLOAD", 12, a.MOR_NODE(n))) return;
      }
    if (statics && a.HS_NODE_LOAD.allocated())
      for (int32_t n = 1; n <= s.NNODLOAD; ++n) {
        if (a.HS_NODE(n) == 0) continue;
        v.assign(12, 0.0f);
        v[0] = lc;
        v[1] = 1.0f;
        v[4] = static_cast<float>(a.HS_NODE(n));
        v[5] = 6.0f;
        // The hydrostatic table has forces only, so the three moment words keep the zeros from
        // assign although six values are announced.
        for (int c = 0; c < 3; ++c) v[6 + c] = -a.HS_NODE_LOAD(c + 1, n, t);
        if (!card("BNLOAD", 12, a.HS_NODE(n))) return;
      }
  }
}

void SIDPRS(LoadCardWriter& cards, int32_t j, int32_t m, int32_t nelm, int32_t& LINO, int32_t unit,
            int32_t& NUNMOC, int32_t REFL, int32_t& KCOUNT, float DISTOL, float ANGTOL,
            float WAVEAM, int32_t& status) {
  status = 0;
  const StruInputState& in = stru_input_state;
  const Images im = images();
  std::array<int32_t, support::max_element_nodes> nodes{};
  LoadedSides sides;
  for (int32_t e = 1; e <= nelm; ++e) {
    int32_t ext = 0, type = 0, nn = 0;
    nodes.fill(0);
    support::GEOELE(e, ext, type, nn, nodes);
    // Kind 1 is meant for 3-node beams and kind 0 for 2-node beams, and a beam of the other sort
    // ends the program. The test stands before the skips below, so it also runs when no pressures
    // are transferred.
    if ((in.MOR_LOAD_KIND == 1 && type == 15) || (in.MOR_LOAD_KIND == 0 && type == 23)) {
      (void)rt::write_list(
          print_unit,
          "Error: It is not allowed to have 2node and 3node beams to exist at the same time.");
      support::error_stop();
    }
    // Beams get no side pressure; types 15 and 23 are loaded by the Morison cards instead.
    if (type == 4 || type == 15 || type == 23) continue;
    if (in.LTIME && !in.LPRESS) continue;
    // A false result has two meanings: with a negative status the side tables failed and the
    // occurrence is given up, otherwise the element is merely unloaded.
    if (!loaded_sides(e, type, nodes, sides, status)) {
      if (status < 0) return;
      continue;
    }
    int32_t NUNSID = 0;
    if (in.LTIME)
      side_cards_td(cards, e, j, REFL, m, sides, im, DISTOL, ANGTOL, unit, KCOUNT, LINO, NUNSID,
                    status);
    else
      SIDCPX(cards, e, j, REFL, m, sides, im, DISTOL, ANGTOL, WAVEAM, unit, KCOUNT, LINO, NUNSID,
             status);
    if (status < 0) return;
    // Counts elements, not sides: an element with three unmatched sides adds 1. The counter is
    // only added to, so the caller resets it between occurrences.
    if (NUNSID > 0) ++NUNMOC;
  }
}

void WRTKOP(LoadCardWriter& cards, int32_t nelm, int32_t f, int32_t NSEL, int32_t& LINO,
            int32_t unit, int32_t& status) {
  status = 0;
  const StruInputState& s = stru_input_state;
  const StruInputTables& u = stru_input_tables;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const TransferSharedState& b = transfer_shared_state;
  const TankState& ts = tank_state;
  const TankTable& tt = tank_table;
  if (s.LTIME && !s.LPRESS) return;
  const Vec e_axis{b.BODY_ZAXIS[0], b.BODY_ZAXIS[1], b.BODY_ZAXIS[2]};
  // The third column of the body matrix, the body's upward axis in model coordinates, used to tell
  // whether a side lies above the zero-pressure point.
  const Vec vertical{b.BODY_MATRIX(1, 3), b.BODY_MATRIX(2, 3), b.BODY_MATRIX(3, 3)};
  std::array<int32_t, support::max_element_nodes> nodes{};
  LoadedSides sides;
  auto table = [&](int64_t at) { return tt.TANKACC(at); };
  for (int32_t t = 1; t <= ts.NTANK; ++t) {
    if (ts.LEMPTY_TANK[static_cast<size_t>(t - 1)]) continue;
    const int32_t id = ts.TANKLC[static_cast<size_t>(t - 1)];
    int32_t selected = id;
    // Selects the tank's own load number, so that loaded_sides returns the sides of this tank and
    // not those of the hull.
    support::GEOLLC("PUT", selected);
    float rho_g = 0.0f;
    for (int32_t n = 1; n <= s.NTNK; ++n)
      if (u.TNKNUM(n) == id) rho_g = u.RHOTAN(n) * s.GRAV_ACC;
    // Catches a tank without a matching entry and one whose density is zero. The tank is skipped
    // and the run goes on; the warning is given for the first occurrence only, to avoid repeating
    // it.
    if (rho_g < FLT_MIN) {
      if (f == 1) {
        const std::string b47(47, ' ');
        text(print_unit, "    " + b47);
        for (const std::string& l :
             {std::string("    *** WARNING:***"),
              std::string("    No tank-identification number in the Tavik "),
              std::string("    direct input file matches the property load"),
              "    " + i_field(id, 3) + " hydro-pressure given in Quilde to  ",
              std::string("    identify tanks in the structural model."),
              std::string("    No tank-pressure is transferred to that"), std::string("    tank.")})
          text(print_unit, "    " + rt::fixed(l, 47));
        text(print_unit, "    " + b47);
      }
      continue;
    }
    for (int32_t e = 1; e <= nelm; ++e) {
      int32_t ext = 0, type = 0, nn = 0;
      nodes.fill(0);
      support::GEOELE(e, ext, type, nn, nodes);
      if (!loaded_sides(e, type, nodes, sides, status)) {
        if (status < 0) return;
        continue;
      }
      const float sign = sides.LODIR >= 1 ? 1.0f : -1.0f;
      for (int32_t k = 1; k <= sides.NLOSID; ++k) {
        const size_t q = static_cast<size_t>(k - 1);
        Point c{}, nrm{};
        SIDCEN(sides.C1[q], sides.C2[q], sides.C3[q], sides.C4[q], c, nrm);
        const int32_t n = sides.NNOLS[q];
        const int32_t code = side_code(sides.LOSINO[q], sides.NSIDE);
        // The lever from the tank's zero-pressure point r; a side more than
        // 0.001 above it holds no fluid when the model bounds the tank.
        auto lever = [&](const Vec& r, Vec& d) {
          for (int i = 0; i < 3; ++i) d[i] = c[i] - r[i];
          // d is filled in before the test, so it is valid whenever true is returned. Without
          // LUSESTRUMODEL each side is accepted and the pressure may change sign above the
          // zero-pressure point.
          return !(s.LUSESTRUMODEL && dot(d, vertical) > 0.001f);
        };
        if (s.LTIME) {
          for (int32_t i = 1; i <= s.NSNAP; ++i) {
            Vec acc{}, r{}, d{};
            for (int cc = 0; cc < 3; ++cc) {
              acc[cc] = table(tankacc_td(cc + 1, i, 1, t, tt.NSNAP));
              r[cc] = table(tankacc_td(cc + 1, i, 2, t, tt.NSNAP));
            }
            if (!lever(r, d)) continue;
            // The table's apparent acceleration is in units of g and holds
            // the static gravity; without the static loads the vessel at
            // rest's part (BODY_ZAXIS) is taken off.
            if (s.ISTATIC == 0)
              for (int cc = 0; cc < 3; ++cc) acc[cc] -= e_axis[cc];
            // The apparent acceleration points up for a vessel at rest, so a side below the point
            // gives a negative product and the minus sign makes the pressure positive. With rho_g
            // 10, acc (0, 0, 1) and d (0, 0, -2), U is -2 and the pressure 20 for sign 1.
            const float U = dot(acc, d);
            if (!beuslo(cards, unit, static_cast<float>((i - 1) * NSEL + f), e, n, code,
                        -sign * rho_g * U, nullptr, LINO, status, "TANK BEUSLO"))
              return;
          }
          continue;
        }
        // The pairs of the hull cards: dynamic wave lengths only.
        for (int32_t i = 1; i <= s.NHEAD; ++i) {
          // A local count, so the shared ISTATN is not disturbed. It is updated before the lever
          // test, so a skipped side does not shift the pair numbers.
          int32_t Z = 0;
          for (int32_t fe = 1; fe <= s.NFREQ; ++fe) {
            if (a.WAVE_LENGTH(fe) <= zero_length) {
              ++Z;
              continue;
            }
            const int32_t mm = (i - 1) * (s.NFREQ - Z) + (fe - Z);
            Vec im{}, re{}, r{}, d{};
            for (int cc = 0; cc < 3; ++cc) {
              // The order in the table is imaginary part, real part, zero-pressure point; swapping
              // the first two would turn the phase of the load without any error showing.
              im[cc] = table(tankacc_fd(cc + 1, i, fe, 1, t, tt.NHEAD, tt.NFREQ));
              re[cc] = table(tankacc_fd(cc + 1, i, fe, 2, t, tt.NHEAD, tt.NFREQ));
              r[cc] = table(tankacc_fd(cc + 1, i, fe, 3, t, tt.NHEAD, tt.NFREQ));
            }
            if (!lever(r, d)) continue;
            const float pr = -sign * rho_g * dot(re, d), pim = -sign * rho_g * dot(im, d);
            // The same load case as the hull card of this pair and occurrence: pair 5, occurrence
            // 1 of 2, gives 9, or 17 and 18 when the parts are written apart.
            const int32_t base = (mm - 1) * NSEL + f;
            if (s.NON_COMPLEX == 0) {
              if (!beuslo(cards, unit, static_cast<float>(base), e, n, code, pr, &pim, LINO, status,
                          "TANK BEUSLO"))
                return;
            } else if (!beuslo(cards, unit, static_cast<float>(2 * base - 1), e, n, code, pr,
                               nullptr, LINO, status, "TANK BEUSLO") ||
                       !beuslo(cards, unit, static_cast<float>(2 * base), e, n, code, pim, nullptr,
                               LINO, status, "TANK BEUSLO")) {
              return;
            }
          }
        }
      }
    }
  }
  // Back to load number 1, because SIDPRS runs next and would otherwise find the sides of the last
  // tank. The error returns above skip this, which is acceptable only because LOTRMA then stops.
  int32_t one = 1;
  support::GEOLLC("PUT", one);
}

void LOTRMA(int32_t unit, std::string_view extension, std::string_view FILPRE,
            std::string_view program, std::string_view version, std::string_view release_date,
            float DISTOL, float ANGTOL, float WAVEAM, float froude, int32_t& IER) {
  StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const int32_t L = print_unit;
  IER = 0;
  // The sums gather over all superelements and occurrences of one run, so they are emptied once
  // here and not per file.
  load_sums.clear();
  int32_t KCOUNT = 0, LINO = 0, NUNMOC = 0, total = 0;
  // Needed before the first side is processed, since the load case listing below subtracts it from
  // NFREQ.
  s.ISTATN = 0;
  for (int32_t k = 1; k <= s.NFREQ; ++k)
    if (a.WAVE_LENGTH(k) <= zero_length) ++s.ISTATN;
  matching_heading(L);
  int32_t N = 0;
  support::GEONSE(N);
  const Images im = images();
  // Must come before any panel search, and with the same panel and image counts that find_panel
  // passes later.
  build_panel_index(s.NPANEL, im.count, im.codes);
  if (s.LTANK) {
    int32_t st = 0;
    TANKDATA(N, 0, froude, st);
    // The status of the tank data goes back unchanged as IER, before any load file has been
    // opened.
    if (st != 0) {
      text(L, " ERROR Found during collecting tank data");
      text(L, "");
      IER = st;
      return;
    }
  }
  std::string file;
  const writers::LoadFileFailure failed{"LOTRMA", unit, file, IER};
  LoadCardWriter cards;
  auto write_failed = [&](int32_t code) { failed.write_failed(code); };
  std::vector<float> v(8);
  for (int32_t i = 1; i <= N; ++i) {
    int32_t n = 0, m = 0, nelm = 0, nnod = 0, lmax = 0;
    support::GEOSEL(i, n, m, nelm, nnod, lmax);
    // A lone 1 in the first column is the Fortran carriage control for a new page, so each
    // superelement after the first starts on its own page.
    if (i > 1) text(L, "1");
    text(L, "    SUPELELEMENT  TYPE  NUMBER    :" + i_field(n, 6));
    text(L, "");
    text(L, "    NUMBER OF ACTUAL OCCURENCES   :" + i_field(m, 6));
    text(L, "");
    if (!s.LTIME) PRLCAS(m, s.NHEAD, s.NFREQ - s.ISTATN, 0, 0, 1, 1, 0, 1, 1, L);
    std::string name;
    int32_t fst = 0;
    FILNUM("L", n, name, fst);
    if (fst < 0) {
      error_head(-3);
      text(L, "        ERROR RETURN FROM FILNUM, IER =" + i_field(fst, 3));
      support::report_output_failure(
          L, "LOTRMA",
          rt::IoStatus::error(rt::IOERR_OS, "The superelement type number " + std::to_string(n) +
                                                " gives no load file name (at most 9999999)."));
      IER = -3;
      return;
    }
    // LFORM chooses the file form here and is passed again to the card writes below; the two must
    // agree for the records to fit the file.
    const int32_t ost =
        OPNBAK(unit, FILPRE, name, extension, "NEW", s.LFORM ? "FORMATTED" : "UNFORMATTED", &file);
    if (ost != 0) {
      support::report_output_failure(L, "LOTRMA",
                                     rt::IoStatus::error(ost, "cannot open the load file"), file);
      IER = -4;
      return;
    }
    int32_t status = 0;
    v.assign({1.0f, static_cast<float>(n), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    WRCARD(cards, unit, s.LFORM, "IDENT", v, 4, LINO, status);
    if (status < 0) return write_failed(-5);
    support::WRDATE(unit, s.LFORM, program, version, release_date, LINO, status);
    if (status < 0) return write_failed(-5);
    // Writes the rigid-body cards of all occurrences in one go, ahead of the loop below, with i as
    // the superelement index and not the type number n.
    WRRBD1(cards, !s.LTIME, i, unit, LINO, m, froude, status);
    if (status < 0) return write_failed(-2);
    int32_t type_total = 0;
    for (int32_t j = 1; j <= m; ++j) {
      // Makes occurrence j current. The element, load and transformation queries that follow take
      // no occurrence argument, so this has to come first.
      support::GEOCUR(i, j);
      if (s.LTANK) {
        WRTKOP(cards, nelm, j, m, LINO, unit, status);
        if (status == -7) {
          error_head(-7);
          failed(-7, rt::IoStatus::error(rt::IOERR_OS,
                                         "the tank sides of an element of "
                                         "superelement type " +
                                             std::to_string(n) + " could not be found"));
          IER = -7;
          return;
        }
        if (status < 0) return write_failed(-2);
        int32_t one = 1;
        support::GEOLLC("PUT", one);
      }
      std::array<float, 9> T{};
      support::GEOTRA(T);
      int32_t refl = 0, dst = 0;
      float a1 = 0, a2 = 0, a3 = 0, det = 0;
      DECODT(T.data(), 3, 3, 1, 0.001f, 0.01f, refl, a1, a2, a3, det, dst);
      // The matrix is printed with its determinant so that the bad placement can be found in the
      // model. The tank cards of this occurrence may already be written by then, but the run ends
      // here.
      if (dst < 0) {
        error_head(-6);
        text(L, "        ERROR RETURN FROM RUTINE DECODT, IER =" + i_field(dst, 3));
        text(L, "        SUPERELEMENT TYPE NUMBER :" + i_field(n, 4) + " OCCURENCE" +
                    " NUMBER :" + i_field(j, 4));
        text(L, "              DETT =" + rt::format("(E12.4)", det) + " AND TRANS =");
        for (int r = 0; r < 3; ++r)
          text(L, std::string(19, ' ') + rt::format("(3E12.4)", T[static_cast<size_t>(3 * r)],
                                                    T[static_cast<size_t>(3 * r + 1)],
                                                    T[static_cast<size_t>(3 * r + 2)]));
        return failed(
            -6, rt::IoStatus::error(rt::IOERR_OS, "occurrence " + std::to_string(j) +
                                                      " of superelement type " + std::to_string(n) +
                                                      " is not placed by a rotation"));
      }
      SIDPRS(cards, j, m, nelm, LINO, unit, NUNMOC, refl != 0 ? 1 : 0, KCOUNT, DISTOL, ANGTOL,
             WAVEAM, status);
      // A failed side step of the hull comes back as -2, while the same status from the tank
      // writer is passed on as -7 above.
      if (status == -7) {
        error_head(-2);
        return failed(-2, rt::IoStatus::error(rt::IOERR_OS,
                                              "the loaded sides of an element of "
                                              "superelement type " +
                                                  std::to_string(n) + " could not be found"));
      }
      if (status < 0) return write_failed(-2);
      // SIDPRS adds to NUNMOC, so it is moved to the type's total and zeroed. An element that
      // stays unmatched in three occurrences therefore counts three times.
      type_total += NUNMOC;
      NUNMOC = 0;
      // Morison loads go only to the superelement type named by MOR_TOPSEL, in each of its
      // occurrences. A MOR_TOPSEL of 0 or a negative kind switches them off.
      if (s.LTIME && s.MOR_TOPSEL != 0 && s.MOR_TOPSEL == n && s.MOR_LOAD_KIND >= 0) {
        WRMOR1(cards, j, m, LINO, unit, status);
        if (status < 0) return write_failed(status);
      }
    }
    total += type_total;
    v.assign(8, 0.0f);
    WRCARD(cards, unit, s.LFORM, "IEND", v, 1, LINO, status);
    if (status < 0) return write_failed(-5);
    // Buffered records may fail only when the file is closed, so the result counts as much as that
    // of a card write. The unit must also be free before the next superelement opens its file on
    // it.
    const rt::IoStatus cst = rt::close_unit(unit);
    if (!cst.ok()) return failed(-8, cst);
  }
  text(L, "");
  text(L, "");
  text(L, "");
  text(L, std::string("    ") +
              (total > 0 ? "  WARNING: A GRAND TOTAL OF " : "  *** A GRAND TOTAL OF ") +
              i_field(total, 6) + " LEGAL ELEMENTS " +
              "DID NOT MATCH WITH ANY HYDRODYNAMIC PANELS!");
  text(L, "      NO PRESSURE HAVE BEEN TRANSFERRED TO THESE ELEMENTS.");
  // The sums are gathered in frequency-domain runs whatever IFLGRA is; the flag only decides
  // whether they are printed.
  if (s.IFLGRA == 1) print_load_sums(KCOUNT);
}

}  // namespace tavik::stru

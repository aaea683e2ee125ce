/*
 * Finds the hydrodynamic panel that belongs to a loaded side of the structural model and stores
 * the match in the mapping arrays. MAPPTD (time domain) and MAPPFD (frequency domain) fill one
 * MappingState and run the same driver, which walks through types, occurrences, elements and
 * sides. The state carries the current indices down these levels and the counts of unmatched
 * elements back up. Arrays, tank data and panel index must be ready before the walk starts. A
 * returned failure puts a code in IERR, which is otherwise left untouched, so the caller has to
 * set it to 0 beforehand.
 */
#include "stru/mapping_loop.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "stru/mapping_arrays.hpp"
#include "stru/matching_report.hpp"
#include "stru/orientation.hpp"
#include "stru/panel_search.hpp"
#include "stru/side_geometry.hpp"
#include "stru/stru_state.hpp"
#include "stru/tank_data.hpp"
#include "support/run/exit_program.hpp"
#include "support/toolkit/element_loads.hpp"
#include "support/toolkit/element_types.hpp"
#include "support/toolkit/model_access.hpp"

namespace tavik::stru {

namespace {

// A failed listing write is ignored and the mapping goes on.
void text(int32_t unit, std::string_view t) {
  (void)rt::write_text_record(unit, t);
}
std::string fmt_i(int32_t v, int w) {
  return rt::format("(I" + std::to_string(w) + ")", v);
}

// Elements of these types are recorded and counted, but their sides are not searched.
bool is_beam(int32_t t) {
  return t == 4 || t == 15 || t == 23;
}

// The working values of one call of a driver.
struct MappingState {
  // Selects the wetness test, some listing texts and whether corner nodes are stored.
  bool frequency_domain = false;
  int32_t LUNIT = 6;
  // WAVEAM stays 0 in the time domain; in the frequency domain the waterline band exists only when
  // it is above 0.
  float DISTOL = 0, ANGTOL = 0, WAVEAM = 0;
  std::array<int32_t, 4> IMGCODE{};
  int32_t NIMG = 1;
  bool tanks = false;
  // Elements with an unmatched side, for the occurrence, the type and the whole run. The first two
  // are added to the next one and then cleared.
  int32_t NUNMOC = 0, NUNMSE = 0, NUNMTO = 0;
  // Current element.
  int32_t ISE = 0, IOCC = 0, INTNO = 0, EXTNO = 0, IELTYP = 0, type_number = 0;
  // 1 if the transformation of the occurrence holds a reflection, else 0; the panel search gets it
  // along with the side normal.
  int32_t REFL = 0;
  // Unmatched sides of the current element.
  int32_t NUNSID = 0;
  // True once a side of the current element has found its panel.
  bool LELMAT = false;
};

// Writes the head only; the caller adds the lines that say what failed.
void error_head(int32_t LUNIT, int32_t code) {
  text(LUNIT, "");
  text(LUNIT, "");
  text(LUNIT, "    *** ERROR IN ROUTINE LFVOLU. IERR =" + fmt_i(code, 3));
}

void transformation_block(const MappingState& s, int32_t refl, float a1, float a2, float a3) {
  const int32_t L = s.LUNIT;
  text(L, "");
  text(L, "       TRANSFORMATION OF SUPERELEMENT FROM TOP LEVEL, TO LOCAL COORDINATE SYSTEM:");
  text(L,
       std::string("          REFLECTION ABOUT THE XY-PLANE:     ") + (refl != 0 ? "YES" : "NO "));
  text(L, "          ROTATION   ABOUT THE X-AXIS  : " + rt::format("(F8.2)", a1));
  text(L, "          ROTATION   ABOUT THE Y-AXIS  : " + rt::format("(F8.2)", a2));
  text(L, "          ROTATION   ABOUT THE Z-AXIS  : " + rt::format("(F8.2)", a3));
  text(L, "1");
  (void)rt::write_list(
      L, s.frequency_domain
             ? "ELEMENT_TYPES          INTNO   EXTNO    PANEL_NO   IELTYP      ILOSI  NPAN_IND"
             : "ELEMENT_TYPES          INTNO   EXTNO    PANEL_NO   IELTYP      ILOSI   NPAN_IND");
}

// A dry side (not searched), or one whose search found no panel.
void tank_or_nothing(MappingState& s, int32_t k, bool counted_dry) {
  ModelIdentState& m = model_ident_state;
  const int32_t IPRINT = stru_input_state.IPRINT;
  // A side of a tank wall goes to the tank routines and is not counted as a side without pressure.
  if (is_tank_wall(s.INTNO, s.IOCC, s.ISE)) {
    INFTSH(s.LUNIT, s.INTNO, s.IOCC, s.ISE, s.EXTNO, s.IELTYP, k);
    INFTPO(s.LUNIT, s.INTNO, s.IOCC, s.ISE, s.EXTNO, s.IELTYP, k);
    return;
  }
  if (counted_dry) {
    ++m.NNOPRS;
    if (IPRINT >= 4)
      element_line(s.LUNIT, "NO EXT/INT PRESS ", {s.INTNO, s.EXTNO, 0, s.IELTYP, k, m.NNOPRS});
  }
}

// Steps 20 to 26 for loaded side k; false when the side table failed.
void side_step(MappingState& s, int32_t k, const LoadedSides& sides) {
  MappingArrays& a = mapping_arrays;
  ModelIdentState& m = model_ident_state;
  const StruInputState& in = stru_input_state;
  const int32_t IPRINT = in.IPRINT;
  const int32_t e = s.INTNO, o = s.IOCC, t = s.ISE;
  // The side starts as unmatched, so an early return below still leaves a defined result:
  // IEMIN_ARR -1 and LPANEL_ARR 0.
  a.IEMIN_ARR(k, e, o, t) = -1;
  a.LPANEL_ARR(k, e, o, t) = 0;
  a.NNOLS_ARR(k, e, o, t) = sides.NNOLS[static_cast<size_t>(k - 1)];
  const int32_t N1 = sides.C1[static_cast<size_t>(k - 1)],
                N2 = sides.C2[static_cast<size_t>(k - 1)],
                N3 = sides.C3[static_cast<size_t>(k - 1)],
                N4 = sides.C4[static_cast<size_t>(k - 1)];
  const std::vector<Point> corners = corner_points(N1, N2, N3, N4);
  Point c{}, n{};
  side_centre_normal(corners, c, n);
  const auto& B = transfer_shared_state.BODY_MATRIX;
  const float* O = transfer_shared_state.BODY_ORIGIN;
  float w = 1.0f;
  bool searched = false;
  Point probe = c;
  auto wet_fraction = [&](float& frac) {
    int32_t st = 0;
    side_wet_fraction(corners, B, O, frac, 0.0f, st);
    return st != -1;
  };
  if (!s.frequency_domain) {
    // Without LIN_SNAP the fraction stays 1 and the side is searched wherever it lies. If the
    // fraction cannot be found, the side stays unmatched and no counter changes.
    if (in.LIN_SNAP && !wet_fraction(w)) return;
    a.WETFAC_ARR(k, e, o, t) = w;
    searched = w > 0.01f;
  } else {
    if (in.WL_PRES == 1 && !wet_fraction(w)) return;
    // The test on WAVEAM also keeps the division by 2A below away from zero.
    const bool band = s.WAVEAM > 0.0f && in.WL_PRES_XMIN <= c[0] && c[0] <= in.WL_PRES_XMAX;
    const float d1 = c[0] - O[0], d2 = c[1] - O[1], d3 = c[2] - O[2];
    // The body axes are the columns of B, so the transposed product turns the offset from the body
    // origin into body coordinates. zb is then the height of the side centre above the still
    // waterline.
    const float xb = B(1, 1) * d1 + B(2, 1) * d2 + B(3, 1) * d3;
    const float yb = B(1, 2) * d1 + B(2, 2) * d2 + B(3, 2) * d3;
    const float zb = B(1, 3) * d1 + B(2, 3) * d2 + B(3, 3) * d3;
    const float A = s.WAVEAM;
    if (band) {
      // The wet share falls linearly from 1 at zb = -A to 0 at zb = A: with A = 2 a centre at zb =
      // 1 gives (2 - 1) / 4 = 0.25. Inside the band this replaces the fraction from
      // side_wet_fraction.
      if (std::fabs(zb) <= A)
        w = (A - zb) / (2.0f * A);
      else
        w = zb < -A ? 1.0f : 0.0f;
    }
    a.WETFAC_ARR(k, e, o, t) = w;
    // WL_PRES 1 asks for more than 1 % wet area, WL_PRES 2 looks only at the height of the centre,
    // and inside the band any wet share is enough.
    searched =
        (in.WL_PRES == 1 && w > 0.01f) || (in.WL_PRES == 2 && zb <= 0.0f) || (band && w > 0.0f);
    // Above the still waterline inside the band the pressure is taken just
    // below it: the point of the body's waterline plane 0.1 under the side.
    if (zb > 0.0f && band) probe[2] = B(3, 1) * xb + B(3, 2) * yb + B(3, 3) * -0.1f + O[2];
  }
  if (!searched) {
    ++m.NDRY;
    if (IPRINT >= 4)
      element_line(s.LUNIT, s.frequency_domain ? "NO EXT PRESSURE  " : "NO EXT PRESSURE (DRY) ",
                   {e, s.EXTNO, 0, s.IELTYP, k, m.NDRY});
    tank_or_nothing(s, k, true);
    return;
  }
  int32_t cand = 0, narea = 0, nangle = 0, nrev = 0;
  // The search starts from the probe point, which can lie lower than the side centre, but uses the
  // normal of the side itself. A cand of 0 or less means that no panel was accepted.
  FNDPAN(stru_input_state.NPANEL, s.NIMG, s.IMGCODE, n[0], n[1], n[2], s.REFL, probe[0], probe[1],
         probe[2], s.DISTOL, s.ANGTOL, cand, narea, nangle, nrev);
  auto counts = [&] {
    return "(" + fmt_i(narea, 2) + "," + fmt_i(nangle, 2) + "," + fmt_i(nrev, 2) + ")";
  };
  if (cand > 0) {
    const int32_t NPANEL = stru_input_state.NPANEL;
    // cand packs panel and image into one number that counts from 1. With NPANEL 100, cand 250 is
    // panel 50 of image 2, and cand 100 is panel 100 of image 0; without the -1 the latter would
    // fall to panel 0 of image 1.
    const int32_t p = (cand - 1) % NPANEL + 1, img = (cand - 1) / NPANEL;
    if (IPRINT >= 5) {
      std::string line =
          std::string(7, ' ') + fmt_i(s.EXTNO, 5) + fmt_i(p, 9) + "-" + fmt_i(img, 1) + "R";
      if (narea != 0 || nangle != 0 || nrev != 0) line += std::string(18, ' ') + counts();
      text(s.LUNIT, line);
    }
    // Stored in packed form, so a reader has to split off the image in the same way.
    a.IEMIN_ARR(k, e, o, t) = cand;
    a.LPANEL_ARR(k, e, o, t) = 1;
    s.LELMAT = true;
    ++m.NMATCH;
    if (IPRINT >= 3)
      element_line(s.LUNIT, "PANEL MATCHING   ", {e, s.EXTNO, cand, s.IELTYP, k, m.NMATCH});
    if (s.tanks) INFTAL(s.LUNIT, e, o, t, s.EXTNO, s.IELTYP, k);
    return;
  }
  ++s.NUNSID;
  ++m.NNOEXT;
  if (IPRINT >= 4)
    element_line(s.LUNIT, "NO extPANEL MATCH", {e, s.EXTNO, 0, s.IELTYP, k, m.NNOEXT});
  if (IPRINT >= 5)
    text(s.LUNIT, std::string(6, ' ') + "*" + fmt_i(s.EXTNO, 5) + std::string(19, ' ') +
                      "NO MATCH   " + counts());
  // NNOEXT above counts this side in either case; NNOPAN leaves out tank walls, which may still
  // get their pressure from a tank.
  if (!is_tank_wall(e, o, t)) {
    ++m.NNOPAN;
    if (IPRINT >= 4)
      element_line(s.LUNIT, "NO PANEL MATCHING", {e, s.EXTNO, 0, s.IELTYP, k, m.NNOPAN});
  }
  if (s.tanks) {
    INFTSH(s.LUNIT, e, o, t, s.EXTNO, s.IELTYP, k);
    INFTPO(s.LUNIT, e, o, t, s.EXTNO, s.IELTYP, k);
  }
}

// Steps 10 to 19 for element INTNO; false after a failure that ends the call.
bool element_step(MappingState& s, int32_t& IERR) {
  MappingArrays& a = mapping_arrays;
  ModelIdentState& m = model_ident_state;
  const StruInputState& in = stru_input_state;
  const int32_t IPRINT = in.IPRINT;
  const int32_t e = s.INTNO, o = s.IOCC, t = s.ISE;
  std::array<int32_t, support::max_element_nodes> nodes{};
  int32_t nn = 0;
  // Gets only the element number, so it relies on GEOCUR having selected the type and occurrence
  // in map_model.
  support::GEOELE(e, s.EXTNO, s.IELTYP, nn, nodes);
  a.IBELMX_ARR(e, o, t) = s.EXTNO;
  a.IELTYP_ARR(e, o, t) = s.IELTYP;
  a.NNO_ARR(e, o, t) = nn;
  // NNO_ARR holds the full count, but at most MAXNOD nodes are kept: of 27 nodes 20 are stored. A
  // loop over INOD_ARR must be limited in the same way.
  for (int32_t i = 1; i <= std::min(nn, MAXNOD); ++i)
    a.INOD_ARR(i, e, o, t) = nodes[static_cast<size_t>(i - 1)];
  // MOR_LOAD_KIND decides which of the types 15 and 23 may occur; type 4 passes with either value.
  // The wrong one stops the program here instead of returning through IERR.
  if ((in.MOR_LOAD_KIND == 1 && s.IELTYP == 15) || (in.MOR_LOAD_KIND == 0 && s.IELTYP == 23)) {
    (void)rt::write_list(
        s.LUNIT,
        "Error: It is not allowed to have 2node and 3node beams to exist at the same time.");
    support::error_stop();
  }
  if (is_beam(s.IELTYP)) {
    ++m.NBEAM;
    if (IPRINT >= 3)
      element_line(s.LUNIT, s.frequency_domain ? "Morison beams    " : "Beams elements   ",
                   {e, s.EXTNO, 0, s.IELTYP, 0, m.NBEAM});
    return true;
  }
  // Without pressure loads a time-domain run needs the element data stored above, but no sides.
  if (!s.frequency_domain && !in.LPRESS) return true;
  int32_t code = 0;
  support::GEOELL(e, code);
  a.ISIDE_ARR(e, o, t) = code;
  // Side code 0 ends the element without a panel search. With tanks it is handed to INFSD0,
  // otherwise it is only counted.
  if (code == 0) {
    if (!s.tanks) {
      ++m.NISID0;
      if (IPRINT >= 4)
        element_line(s.LUNIT, "ISIDE0 ILLEGAL   ", {e, s.EXTNO, 0, s.IELTYP, 0, m.NISID0});
    } else {
      bool done = false;
      INFSD0(s.LUNIT, e, o, t, s.EXTNO, s.IELTYP, done);
    }
    return true;
  }
  LoadedSides sides;
  int32_t st = 0;
  // The span covers MAXNOD entries whatever nn is, so max_element_nodes must not be smaller than
  // MAXNOD.
  SIDNOD(s.IELTYP, std::span<const int32_t>(nodes.data(), MAXNOD), code, sides, st);
  // Status -1 marks an element type that takes no pressure: the element is skipped and the run
  // goes on. Any lower status ends the call with IERR -7.
  if (st == -1) {
    if (IPRINT >= 4)
      element_line(s.LUNIT, "ILLEGAL ELEMENT  ", {e, s.EXTNO, 0, s.IELTYP, sides.NLOSID});
    if (IPRINT >= 5)
      text(s.LUNIT, "      ***" + fmt_i(s.EXTNO, 14) + "          NO PRESSURE TRANSFER" +
                        " TO ELEMENT TYPE " + fmt_i(s.IELTYP, 3) + ".");
    if (s.frequency_domain) a.LILLEGAL_ARR(e, o, t) = 1;
    return true;
  }
  if (st < 0) {
    IERR = -7;
    error_head(s.LUNIT, IERR);
    text(s.LUNIT, "        ERROR RETURN FROM LOACON, IER =" + fmt_i(st, 3));
    return false;
  }
  a.NSIDE_ARR(e, o, t) = sides.NSIDE;
  a.NLOSID_ARR(e, o, t) = sides.NLOSID;
  a.LODIR_ARR(e, o, t) = sides.LODIR;
  for (int32_t k = 1; k <= sides.NLOSID; ++k) {
    const size_t q = static_cast<size_t>(k - 1);
    a.LOSINO_ARR(k, e, o, t) = sides.LOSINO[q];
    // These arrays have storage only if LTIME was off when ALLMAP ran.
    if (s.frequency_domain) {
      a.INODC1_ARR(k, e, o, t) = sides.C1[q];
      a.INODC2_ARR(k, e, o, t) = sides.C2[q];
      a.INODC3_ARR(k, e, o, t) = sides.C3[q];
      a.INODC4_ARR(k, e, o, t) = sides.C4[q];
    }
  }
  // Both are cleared before the sides because side_step only raises them.
  s.NUNSID = 0;
  s.LELMAT = false;
  for (int32_t k = 1; k <= sides.NLOSID; ++k) side_step(s, k, sides);
  CNTELM(s.LELMAT, s.tanks, e, o, t);
  // Counts elements, not sides: three unmatched sides add 1, and so does a single unmatched side
  // next to a matched one.
  if (s.NUNSID > 0) ++s.NUNMOC;
  return true;
}

void map_model(MappingState& s, int32_t TNKINT, float FROUDE, int32_t& IERR) {
  (void)TNKINT;
  const int32_t L = s.LUNIT;
  const StruInputState& in = stru_input_state;
  ModelIdentState& m = model_ident_state;
  MappingArrays& a = mapping_arrays;
  // ISYM 1, 2 and 3 give 1, 2 and 4 images; values outside this range are clamped to its ends.
  s.NIMG = 1 << (std::clamp(in.ISYM, 1, 3) - 1);
  // NTYPE is the extent ALLSEL uses, so it has to be read first.
  support::GEONSE(m.NTYPE);
  int32_t st = 0;
  ALLSEL(L, st);
  if (st == 0) {
    MODINF(L);
    ALLMAP(L, st);
  }
  if (st != 0) {
    IERR = -8;
    error_head(L, IERR);
    text(L, "        ERROR CLOSING LOAD FILE FOR SUPERELEMENT NUMBER:" + fmt_i(st, 4));
    text(L, std::string(14, ' ') + "ON FILE UNIT");
    return;
  }
  // Comes after ALLMAP and before the walk, which asks is_tank_wall about the sides. A status
  // other than 0 is passed on as IERR unchanged.
  if (s.tanks) {
    TNKMAP(m.NTYPE, 0, FROUDE, st);
    if (st != 0) {
      IERR = st;
      return;
    }
  }
  build_panel_index(in.NPANEL, s.NIMG, s.IMGCODE);
  matching_heading(L);
  // The loop counters live in the state so that the element and side steps see the current
  // indices.
  for (s.ISE = 1; s.ISE <= m.NTYPE; ++s.ISE) {
    const int32_t nelem = a.NBELM_ARR(s.ISE), nocc = a.NSEL_ARR(s.ISE);
    s.type_number = a.ISETYP_ARR(s.ISE);
    s.NUNMSE = 0;
    // The counters cover one type and run on over all its occurrences until MAPSTA.
    m.reset_counters();
    const std::array<int32_t, 1> type{s.type_number};
    // MODINF left these types out of the extents, so indexing the mapping arrays with their
    // elements could run past the end.
    if (PUTGET("GET", "COMBINED-MODEL", 1, type)) continue;
    for (s.IOCC = 1; s.IOCC <= nocc; ++s.IOCC) {
      text(L, "1");
      text(L, "    SUPELELEMENT  TYPE  NUMBER    :" + fmt_i(s.type_number, 6));
      text(L, "");
      text(L, "    NUMBER OF ACTUAL OCCURENCES   :" + fmt_i(s.IOCC, 6));
      text(L, "");
      // Selects the occurrence that GEOTRA and the element calls below refer to, so it must come
      // before them.
      support::GEOCUR(s.ISE, s.IOCC);
      std::array<float, 9> T{};
      support::GEOTRA(T);
      int32_t refl = 0, dst = 0;
      float a1 = 0, a2 = 0, a3 = 0, det = 0;
      DECODT(T.data(), 3, 3, 1, 0.001f, 0.01f, refl, a1, a2, a3, det, dst);
      if (dst < 0) {
        IERR = -6;
        error_head(L, IERR);
        text(L, "        ERROR RETURN FROM RUTINE DECODT, IER =" + fmt_i(dst, 3));
        text(L, "        SUPERELEMENT TYPE NUMBER :" + fmt_i(s.type_number, 4) + " OCCURENCE" +
                    " NUMBER :" + fmt_i(s.IOCC, 4));
        text(L, "              DETT =" + rt::format("(E12.4)", det) + " AND TRANS =");
        // T is stored column by column; row i is made of entries i, 3 + i and 6 + i.
        for (int i = 0; i < 3; ++i)
          text(L, std::string(19, ' ') + rt::format("(3E12.4)", T[static_cast<size_t>(i)],
                                                    T[static_cast<size_t>(3 + i)],
                                                    T[static_cast<size_t>(6 + i)]));
        return;
      }
      s.REFL = refl != 0 ? 1 : 0;
      a.REFL_ARR(s.IOCC, s.ISE) = s.REFL;
      if (in.IPRINT >= 3) transformation_block(s, refl, a1, a2, a3);
      for (s.INTNO = 1; s.INTNO <= nelem; ++s.INTNO)
        if (!element_step(s, IERR)) return;
      if (s.NUNMOC > 0) {
        s.NUNMSE += s.NUNMOC;
        if (in.IPRINT >= 4) {
          text(L, "");
          text(L, "     ** A TOTAL OF " + fmt_i(s.NUNMOC, 4) + " LEGAL ELEMENTS IN ACTUAL" +
                      " OCCURENCE NO." + fmt_i(s.IOCC, 8));
          text(L, "       OF SUPERELEMENT TYPE" + fmt_i(s.type_number, 8) + " DID NOT MATCH!");
        }
        // Cleared so that the next occurrence does not count these elements again.
        s.NUNMOC = 0;
      }
    }
    if (s.NUNMSE > 0 && in.IPRINT >= 1) {
      text(L, "");
      text(L, "     ** A TOTAL OF " + fmt_i(s.NUNMSE, 4) + " LEGAL ELEMENTS IN" +
                  " SUPERELEMENT NO." + fmt_i(s.type_number, 8) + " DID NOT MATCH!");
    }
    // Raised before MAPSTA so that the run total it receives includes this type; NUNMSE is cleared
    // only after that call.
    s.NUNMTO += s.NUNMSE;
    text(L, "1");
    MAPSTA(L, s.tanks, s.NUNMSE, s.NUNMTO);
    s.NUNMSE = 0;
  }
  text(L, "");
  text(L, "");
  text(L, "");
  // Written also for a total of 0; only the opening words change.
  text(L, std::string("    ") +
              (s.NUNMTO > 0 ? "  WARNING: A GRAND TOTAL OF " : "  *** A GRAND TOTAL OF ") +
              fmt_i(s.NUNMTO, 6) + " LEGAL ELEMENTS " +
              "DID NOT MATCH WITH ANY HYDRODYNAMIC PANELS!");
  text(L, "      NO PRESSURE HAVE BEEN TRANSFERRED TO THESE ELEMENTS.");
}

}  // namespace

// Leaves WAVEAM at 0. The side search depends on LPRESS and, for linear snapshots, on the wet
// fraction.
void MAPPTD(const std::array<int32_t, 4>& IMGCODE, int32_t LUNIT, float DISTOL, float ANGTOL,
            int32_t TNKINT, float FROUDE, int32_t& IERR) {
  MappingState s;
  s.frequency_domain = false;
  s.LUNIT = LUNIT;
  s.DISTOL = DISTOL;
  s.ANGTOL = ANGTOL;
  s.IMGCODE = IMGCODE;
  s.tanks = stru_input_state.LTANK;
  map_model(s, TNKINT, FROUDE, IERR);
}

// Stores corner nodes per side, so LTIME must be off for ALLMAP to give them room.
void MAPPFD(const std::array<int32_t, 4>& IMGCODE, int32_t LUNIT, float DISTOL, float ANGTOL,
            float WAVEAM, int32_t TNKINT, float FROUDE, int32_t& IERR) {
  MappingState s;
  s.frequency_domain = true;
  s.LUNIT = LUNIT;
  s.DISTOL = DISTOL;
  s.ANGTOL = ANGTOL;
  s.WAVEAM = WAVEAM;
  s.IMGCODE = IMGCODE;
  s.tanks = stru_input_state.LTANK;
  map_model(s, TNKINT, FROUDE, IERR);
}

}  // namespace tavik::stru

/*
 * Writes the matching listing and keeps the counters behind it. The element routines judge from
 * the tank survey's arrays and the empty-tank flags what internal pressure a side gets, raise
 * counters in model_ident_state and, from IPRINT 3 or 4 on, print a line that ends with the new
 * counter value. MAPSTA only reads those counters, together with morison_counts, so it belongs
 * after the last element has been counted. No routine here sets a counter back to zero, and none
 * returns a write status.
 */
#include "stru/matching_report.hpp"

#include <string>

#include "runtime/format.hpp"
#include "runtime/units.hpp"
#include "stru/mapping_arrays.hpp"
#include "stru/panel_search.hpp"
#include "stru/stru_state.hpp"

namespace tavik::stru {

namespace {

void text(int32_t unit, std::string_view t) {
  (void)rt::write_text_record(unit, t);
}
std::string i10(int32_t v) {
  return rt::format("(I10)", v);
}

// The tank survey's flags, false when the survey has not run.
bool flag3(const rt::FArray<int32_t, 3>& a, int32_t i, int32_t j, int32_t k) {
  // The extents are tested ahead of the element, and && stops at the first failure, so an index
  // above its extent gives false without being read. Indices count from 1; the caller keeps them
  // there.
  return a.allocated() && i <= a.extent(1) && j <= a.extent(2) && k <= a.extent(3) &&
         a(i, j, k) != 0;
}

// A tank counts for an element when it is not flagged empty and the survey has marked it there.
// The flag is read at tank - 1 before any extent is tested, so tank must lie within LEMPTY_TANK.
bool tank_counts(int32_t tank, int32_t INTNO, int32_t IOCC, int32_t ISE) {
  const auto& a = mapping_arrays.LPAN_ITANK;
  if (tank_state.LEMPTY_TANK[static_cast<size_t>(tank - 1)]) return false;
  return a.allocated() && tank <= a.extent(1) && INTNO <= a.extent(2) && IOCC <= a.extent(3) &&
         ISE <= a.extent(4) && a(tank, INTNO, IOCC, ISE) != 0;
}

// Counts one side once per tank in NTKPAN, and once in NTKSHR when several tanks press on it. A
// wall between the non-empty tanks 2 and 5 adds 2 to NTKPAN and 1 to NTKSHR; its share line shows
// the count 2 where the other lines show the tank number.
void tank_loop(int32_t LUNIT, int32_t INTNO, int32_t IOCC, int32_t ISE, int32_t EXTNO,
               int32_t IELTYP, int32_t s) {
  ModelIdentState& m = model_ident_state;
  int32_t count = 0;
  for (int32_t t = 1; t <= tank_state.NTANK; ++t) {
    if (!tank_counts(t, INTNO, IOCC, ISE)) continue;
    ++m.NTKPAN;
    ++count;
    if (stru_input_state.IPRINT >= 4)
      element_line(LUNIT, "ITANK PANEL      ", {INTNO, EXTNO, t, IELTYP, s, m.NTKPAN});
  }
  if (count >= 2) {
    ++m.NTKSHR;
    if (stru_input_state.IPRINT >= 4)
      element_line(LUNIT, "NTANK PANEL SHARE", {INTNO, EXTNO, count, IELTYP, s, m.NTKSHR});
  }
}

}  // namespace

void matching_heading(int32_t LUNIT) {
  // The "1" in the first column is the carriage control for a new page.
  text(LUNIT, "1");
  text(LUNIT, "");
  text(LUNIT, "    MATCHING INFORMATION BETWEEN PANEL AND SHELL STRUCTURAL MODELS");
  text(LUNIT, "    " + std::string(39, '-') + std::string(24, '-'));
  text(LUNIT, "");
  text(LUNIT, "");
}

// Six values after a 17-character label fill 77 columns; a label of another length would shift the
// columns against the other lines.
void element_line(int32_t LUNIT, std::string_view label, std::initializer_list<int32_t> values) {
  std::string line(label);
  for (const int32_t v : values) line += i10(v);
  text(LUNIT, line);
}

bool is_tank_wall(int32_t INTNO, int32_t IOCC, int32_t ISE) {
  return flag3(mapping_arrays.LPAN_TANK, INTNO, IOCC, ISE);
}

void INFSD0(int32_t LUNIT, int32_t INTNO, int32_t IOCC, int32_t ISE, int32_t EXTNO, int32_t IELTYP,
            bool& DONE) {
  ModelIdentState& m = model_ident_state;
  // Side 0 is legal only for a tank wall that the survey also marked in ISIDE_TANK; otherwise the
  // element goes to NISID0 and no tank is counted.
  if (!flag3(mapping_arrays.ISIDE_TANK, INTNO, IOCC, ISE) || !is_tank_wall(INTNO, IOCC, ISE)) {
    ++m.NISID0;
    if (stru_input_state.IPRINT >= 4)
      element_line(LUNIT, "ISIDE0 T ILLEGAL ", {INTNO, EXTNO, 0, IELTYP, 0, m.NISID0});
  } else {
    // NELTNK is raised here directly, so passing the same element on to CNTELM as well would count
    // it twice.
    ++m.NELTNK;
    ++m.NTKONL;
    if (stru_input_state.IPRINT >= 3)
      element_line(LUNIT, "TANK PRESS ONLY  ", {INTNO, EXTNO, 0, IELTYP, 0, m.NTKONL});
    tank_loop(LUNIT, INTNO, IOCC, ISE, EXTNO, IELTYP, 0);
  }
  // Set on both branches: an element with side 0 is finished here, whether legal or not.
  DONE = true;
}

void INFTSH(int32_t LUNIT, int32_t INTNO, int32_t IOCC, int32_t ISE, int32_t EXTNO, int32_t IELTYP,
            int32_t K) {
  if (is_tank_wall(INTNO, IOCC, ISE)) tank_loop(LUNIT, INTNO, IOCC, ISE, EXTNO, IELTYP, K);
}

// Counterpart of tank_loop that also raises NTKEXT, the count of tank pressure on top of external
// pressure. Both counters rise once per tank, so a side with two tanks adds 2 to each, and NTKSHR
// is left alone.
void INFTAL(int32_t LUNIT, int32_t INTNO, int32_t IOCC, int32_t ISE, int32_t EXTNO, int32_t IELTYP,
            int32_t K) {
  if (!is_tank_wall(INTNO, IOCC, ISE)) return;
  ModelIdentState& m = model_ident_state;
  for (int32_t t = 1; t <= tank_state.NTANK; ++t) {
    if (!tank_counts(t, INTNO, IOCC, ISE)) continue;
    ++m.NTKPAN;
    ++m.NTKEXT;
    if (stru_input_state.IPRINT >= 4)
      element_line(LUNIT, "TANK PANEL ALSO  ", {INTNO, EXTNO, t, IELTYP, K, m.NTKPAN});
  }
}

void INFTPO(int32_t LUNIT, int32_t INTNO, int32_t IOCC, int32_t ISE, int32_t EXTNO, int32_t IELTYP,
            int32_t K) {
  // Only a side without a panel, LPANEL_ARR 0, can have tank pressure alone. LPANEL_ARR is read
  // without an extent test, so it must be set up and its entry for side K settled before this
  // call.
  if (mapping_arrays.LPANEL_ARR(K, INTNO, IOCC, ISE) != 0 || !is_tank_wall(INTNO, IOCC, ISE))
    return;
  ModelIdentState& m = model_ident_state;
  ++m.NTKONL;
  if (stru_input_state.IPRINT >= 3)
    element_line(LUNIT, "TANK PRESS ONLY  ", {INTNO, EXTNO, 0, IELTYP, K, m.NTKONL});
}

void CNTELM(bool LELMAT, bool tanks, int32_t INTNO, int32_t IOCC, int32_t ISE) {
  ModelIdentState& m = model_ident_state;
  // An external match takes precedence, so a call raises at most one of the two counters, and a
  // matched tank wall goes to NELEXT alone.
  if (LELMAT)
    ++m.NELEXT;
  else if (tanks && is_tank_wall(INTNO, IOCC, ISE))
    ++m.NELTNK;
}

void MAPSTA(int32_t LUNIT, bool tanks, int32_t NUNMSE, int32_t NUNMTO) {
  const ModelIdentState& m = model_ident_state;
  const int32_t IPRINT = stru_input_state.IPRINT;
  auto row = [LUNIT](std::string_view label, std::initializer_list<int32_t> values) {
    std::string line(label);
    for (const int32_t v : values) line += i10(v);
    text(LUNIT, line);
  };
  auto banner = [LUNIT](std::string_view t) { text(LUNIT, " " + std::string(t)); };
  row("* The total No. of shell elements exposed to external hydro pressure       : ", {m.NMATCH});
  if (IPRINT >= 4) {
    row("* The total No. of shell elements NOT exposed to int/ext  hydro pressure   : ",
        {m.NNOPRS});
    row("--The total No. of shell elements NOT exposed to external hydro pressure   : ", {m.NDRY});
    row("* The total No. of shell elements NOT MATCHING to any Int/ext hydro panel  : ",
        {m.NNOPAN});
    row("--The total No. of shell elements NOT MATCHING to any external hydro panel : ",
        {m.NNOEXT, NUNMSE, NUNMTO});
    row("* The total No. of shell elements with no legal side specification         : ",
        {m.NISID0});
    row("* The total No. of beam elements in this structure model                   : ", {m.NBEAM});
  }
  if (tanks) {
    banner("*********************************TANK*****************************************");
    row("* The total No. of shell elements with internal tank pressure              : ",
        {m.NTKPAN});
    if (IPRINT >= 4) {
      row("*-The total No. of shell elements with internal tank pressure only (once)  : ",
          {m.NTKONL});
      row("--The total No. of shell elements with internal tank pressure AND ex pre   : ",
          {m.NTKEXT});
      row("--The total No. of shell elements with internal pres shared by other tank  : ",
          {m.NTKSHR});
    }
  }
  if (IPRINT >= 4) {
    banner("*********************************VERIFY***************************************");
    row("The total No. of shell elements exposed to external hydro pressure, into MINUS card: ",
        {m.NELEXT});
    row("The total No. of shell elements with internal tank pressure only,   into MINUS card: ",
        {m.NELTNK});
  }
  // The Morison block needs both the top-level setting and a time-domain run. Its rows appear only
  // for positive counts, so the banner can stand alone.
  if (stru_input_state.MOR_TOPSEL != 0 && stru_input_state.LTIME) {
    banner("*********************************MORISON**************************************");
    if (morison_counts.NMOR_ELEM > 0 && stru_input_state.AUX_ONLY == 0)
      row("* The total No. of Morison elements with line loads (BELOAD1/BELLO2)      : ",
          {morison_counts.NMOR_ELEM});
    if (morison_counts.NNODLOAD > 0)
      row("* The total No. of Morison elements with node loads (BNLOAD)              : ",
          {morison_counts.NNODLOAD});
  }
}

}  // namespace tavik::stru

/*
 * Allocates and releases the arrays that describe the model per superelement type and per element
 * side, and surveys the types to find the extents those arrays need. The order is fixed: NTYPE
 * must be set first, ALLSEL makes the per-type arrays, MODINF fills them and takes the maxima, and
 * ALLMAP sizes the large arrays by these maxima. ALLTNK and DEATNK manage the tank side arrays
 * separately. Running out of memory is reported on the listing unit and through IERR, and arrays
 * made before that point stay allocated.
 */
#include "stru/mapping_arrays.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <string>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "stru/panel_search.hpp"
#include "stru/side_geometry.hpp"
#include "stru/stru_state.hpp"
#include "support/toolkit/model_access.hpp"

namespace tavik::stru {

namespace {

// The allocation's error number of a failed allocation (the C++ runtime
// gives none of its own).
constexpr int32_t allocation_failed = 1;

// The write status is dropped, so a listing that cannot be written does not stop the survey.
void text(int32_t unit, std::string_view t) {
  (void)rt::write_text_record(unit, t);
}

// Allocates a (dims) inside the handler; on failure the two ERROR lines and
// IERR, and false.
template <class A, class... D>
bool allocate(int32_t LUNIT, A& a, std::string_view name, std::string_view extents_label,
              std::initializer_list<int32_t> shown, int32_t& IERR, D... dims) {
  try {
    // A negative extent counts as 0, so it gives an empty array instead of a bad size request.
    // Only bad_alloc becomes a return value; another exception passes on to the caller.
    a.allocate(std::max<int32_t>(dims, 0)...);
    return true;
  } catch (const std::bad_alloc&) {
    IERR = allocation_failed;
    (void)rt::write_list(LUNIT, "ERROR: Allocation error with " + std::string(name) + " ");
    std::string line = "       " + std::string(extents_label) + " ";
    for (const int32_t v : shown) line += " " + std::to_string(v);
    (void)rt::write_list(LUNIT, line);
    return false;
  }
}

std::string i6(int32_t v) {
  return rt::format("(I6)", v);
}

}  // namespace

// Stops at the first array that fails, with IERR set and the arrays before it still allocated.
void ALLSEL(int32_t LUNIT, int32_t& IERR) {
  IERR = 0;
  const int32_t n = model_ident_state.NTYPE;
  MappingArrays& m = mapping_arrays;
  for (auto [a, name] :
       {std::pair{&m.NBELM_ARR, "NBELM_ARR"}, std::pair{&m.NSEL_ARR, "NSEL_ARR"},
        std::pair{&m.NNOD_ARR, "NNOD_ARR"}, std::pair{&m.ISETYP_ARR, "ISETYP_ARR"}})
    if (!allocate(LUNIT, *a, name, "NTYPE", {n}, IERR, n)) return;
}

// Fills the per-type arrays while it writes the survey, so ALLSEL must have succeeded before. The
// maxima start again from 0 on each call.
void MODINF(int32_t LUNIT) {
  ModelIdentState& s = model_ident_state;
  s.NSEL = s.NBELM = s.NNODMX = 0;
  text(LUNIT, "1");
  text(LUNIT, "");
  text(LUNIT, "    INFORMATION OF STRUCTURAL MODELS");
  text(LUNIT, "    " + std::string(39, '-') + std::string(24, '-'));
  text(LUNIT, "");
  text(LUNIT, "");
  const int32_t IPRINT = stru_input_state.IPRINT;
  for (int32_t i = 1; i <= s.NTYPE; ++i) {
    int32_t ISETYP = 0, NOCC = 0, NELEM = 0, NNODE = 0, other = 0;
    support::GEOSEL(i, ISETYP, NOCC, NELEM, NNODE, other);
    auto pair = [&](std::string_view label, int32_t v) {
      text(LUNIT, "    " + std::string(label) + i6(v));
      text(LUNIT, "");
    };
    pair("SUPELELEMENT  TYPE  NUMBER    :", ISETYP);
    pair("Number of occurences of this superelement type        :", NOCC);
    pair("Number of basic elements in this superelement type    :", NELEM);
    if (IPRINT >= 3) pair("Number of nodes in this superelement type             :", NNODE);
    // Kept for every type, also for those left out of the maxima below.
    mapping_arrays.ISETYP_ARR(i) = ISETYP;
    mapping_arrays.NSEL_ARR(i) = NOCC;
    mapping_arrays.NBELM_ARR(i) = NELEM;
    mapping_arrays.NNOD_ARR(i) = NNODE;
    const std::array<int32_t, 1> type{ISETYP};
    // A type for which PUTGET answers true does not widen the mapping arrays. With types of 10, 50
    // and 30 elements of which the second is such a type, NBELM becomes 30 and element 50 has no
    // place in the arrays. A loop that fills them must therefore skip the same types.
    if (!PUTGET("GET", "COMBINED-MODEL", 1, type)) {
      s.NSEL = std::max(s.NSEL, NOCC);
      s.NBELM = std::max(s.NBELM, NELEM);
      s.NNODMX = std::max(s.NNODMX, NNODE);
    }
  }
  if (IPRINT >= 3) {
    text(LUNIT, "1");
    text(LUNIT, "    STRUCTURE MODEL    :");
    text(LUNIT, "");
    text(LUNIT, "    The maximum element number for all superelement type/occurence is    :" +
                    i6(s.NBELM));
    text(LUNIT, "");
    text(LUNIT, "    The maximum node number for all superelement type/occurence is       :" +
                    i6(s.NNODMX));
    text(LUNIT, "");
  }
}

// Each array is sized for the largest type, so smaller types leave their tail unused. With NBELM
// 1000, NSEL 2 and NTYPE 3, an array per side takes 20 x 1000 x 2 x 3 = 120000 entries.
void ALLMAP(int32_t LUNIT, int32_t& IERR) {
  IERR = 0;
  const ModelIdentState& s = model_ident_state;
  MappingArrays& m = mapping_arrays;
  const int32_t B = s.NBELM, S = s.NSEL, T = s.NTYPE;
  if (!allocate(LUNIT, m.REFL_ARR, "REFL_ARR", "NBELM,NSEL,NTYPE", {S, T}, IERR, S, T)) return;
  for (auto [a, name] :
       {std::pair{&m.IBELMX_ARR, "IBELMX_ARR"}, std::pair{&m.IELTYP_ARR, "IELTYP_ARR"},
        std::pair{&m.NNO_ARR, "NNO_ARR"}, std::pair{&m.ISIDE_ARR, "ISIDE_ARR"},
        std::pair{&m.NSIDE_ARR, "NSIDE_ARR"}, std::pair{&m.NLOSID_ARR, "NLOSID_ARR"},
        std::pair{&m.LILLEGAL_ARR, "LILLEGAL_ARR"}, std::pair{&m.LODIR_ARR, "LODIR_ARR"}})
    if (!allocate(LUNIT, *a, name, "NBELM,NSEL,NTYPE", {B, S, T}, IERR, B, S, T)) return;
  if (!allocate(LUNIT, m.INOD_ARR, "INOD_ARR", "MAXNOD,NBELM,NSEL,NTYPE", {MAXNOD, B, S, T}, IERR,
                MAXNOD, B, S, T))
    return;
  for (auto [a, name] :
       {std::pair{&m.LOSINO_ARR, "LOSINO_ARR"}, std::pair{&m.IEMIN_ARR, "IEMIN_ARR"},
        std::pair{&m.LPANEL_ARR, "LPANEL_ARR"}, std::pair{&m.NNOLS_ARR, "NNOLS_ARR"}})
    if (!allocate(LUNIT, *a, name, "MAXSID,NBELM,NSEL,NTYPE", {MAXSID, B, S, T}, IERR, MAXSID, B, S,
                  T))
      return;
  // Kept out of the loop above because it holds float, while the pairs of one braced list must
  // share a type.
  if (!allocate(LUNIT, m.WETFAC_ARR, "WETFAC_ARR", "MAXSID,NBELM,NSEL,NTYPE", {MAXSID, B, S, T},
                IERR, MAXSID, B, S, T))
    return;
  // The corner nodes are stored in the frequency domain only. Code that writes them needs LTIME to
  // be off at this point, or it would index arrays without storage.
  if (!stru_input_state.LTIME)
    for (auto [a, name] :
         {std::pair{&m.INODC1_ARR, "INODC1_ARR"}, std::pair{&m.INODC2_ARR, "INODC2_ARR"},
          std::pair{&m.INODC3_ARR, "INODC3_ARR"}, std::pair{&m.INODC4_ARR, "INODC4_ARR"}})
      if (!allocate(LUNIT, *a, name, "MAXSID,NBELM,NSEL,NTYPE", {MAXSID, B, S, T}, IERR, MAXSID, B,
                    S, T))
        return;
  text(LUNIT, "    INFO: Relevant arrays are all allocated succefully.");
  text(LUNIT, "");
}

// The lists are split by value type and rank, since the pointers in one list must have the same
// type. After a time-domain run the INODC arrays were never allocated by ALLMAP, and the LPAN
// arrays do not come from it at all, so deallocate also meets arrays that may hold nothing.
void DEAMAP() {
  MappingArrays& m = mapping_arrays;
  for (auto* a : {&m.NSEL_ARR, &m.NBELM_ARR, &m.NNOD_ARR, &m.ISETYP_ARR}) a->deallocate();
  for (auto* a : {&m.IELTYP_ARR, &m.NNO_ARR, &m.ISIDE_ARR, &m.NSIDE_ARR, &m.NLOSID_ARR,
                  &m.LILLEGAL_ARR, &m.LODIR_ARR, &m.LPAN_TANK})
    a->deallocate();
  for (auto* a : {&m.INOD_ARR, &m.LOSINO_ARR, &m.IEMIN_ARR, &m.LPANEL_ARR, &m.NNOLS_ARR,
                  &m.INODC1_ARR, &m.INODC2_ARR, &m.INODC3_ARR, &m.INODC4_ARR, &m.LPAN_ITANK})
    a->deallocate();
  m.WETFAC_ARR.deallocate();
}

void ALLTNK(int32_t NS, int32_t NB, int32_t LUNIT, int32_t& IERR) {
  IERR = 0;
  TankSideArrays& t = tank_side_arrays;
  // The number of tanks comes from tank_state and not from the caller, so it must be known before
  // this call.
  const int32_t NT = tank_state.NTANK;
  // A second allocation without the release in between fails, as the
  // allocation of an allocated array does.
  if (t.ISIDE_TANKS.allocated()) {
    // ISIDE_TANKS stands for the whole set because it is made first. A call that failed on a later
    // array leaves it allocated too, so DEATNK has to run before the next try.
    IERR = allocation_failed;
    (void)rt::write_list(LUNIT, "ERROR: Allocation error with ISIDE_TANKS ");
    (void)rt::write_list(LUNIT, "       NBELM,NTANK,NBEL  " + std::to_string(NB) + " " +
                                    std::to_string(NT) + " " + std::to_string(NS));
    return;
  }
  for (auto [a, name] :
       {std::pair{&t.ISIDE_TANKS, "ISIDE_TANKS"}, std::pair{&t.NSIDE_TANK, "NSIDE_TANK"},
        std::pair{&t.NLOSID_TANK, "NLOSID_TANK"}, std::pair{&t.LODIR_TANK, "LODIR_ARR"}})
    if (!allocate(LUNIT, *a, name, "NBELM,NTANK,NBEL", {NB, NT, NS}, IERR, NT, NB, NS)) return;
  for (auto [a, name] :
       {std::pair{&t.LOSINO_TANK, "LOSINO_TANK"}, std::pair{&t.NNOLS_TANK, "NNOLS_TANK"}})
    if (!allocate(LUNIT, *a, name, "MAXSID,NBELM,NTANK,NBEL", {MAXSID, NB, NT, NS}, IERR, MAXSID,
                  NT, NB, NS))
      return;
  for (auto [a, name] : {std::pair{&t.XM_TANK, "XM_TANK"}, std::pair{&t.YM_TANK, "YM_TANK"},
                         std::pair{&t.ZM_TANK, "ZM_TANK"}})
    if (!allocate(LUNIT, *a, name, "MAXSID,NBELM,NTANK,NBEL", {MAXSID, NB, NT, NS}, IERR, MAXSID,
                  NT, NB, NS))
      return;
  text(LUNIT, "    INFO: Relevant TANK arrays are all allocated succefully.");
  text(LUNIT, "");
}

// Assigning a fresh set drops the storage of all the arrays at once and leaves ISIDE_TANKS
// unallocated, which is the state ALLTNK asks for.
void DEATNK() {
  tank_side_arrays = TankSideArrays{};
}

}  // namespace tavik::stru

#pragma once
// The survey of the structural model per superelement type and the mapping
// arrays that the matching fills for every loaded side of every element of
// every occurrence (ALLSEL, MODINF, ALLMAP, DEAMAP), and the tank side
// arrays of one superelement type (ALLTNK, DEATNK).

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::stru {

inline constexpr int32_t MAXNOD = 20;  // nodes per element kept
inline constexpr int32_t MAXSID = 20;  // sides per element kept

// Extents of the model and the matching counters of the current superelement.
struct ModelIdentState {
  int32_t NTYPE = 0;   // superelement types
  int32_t NSEL = 0;    // most occurrences of a type
  int32_t NBELM = 0;   // most elements of a type
  int32_t NNODMX = 0;  // most nodes of a type
  int32_t NMATCH = 0, NNOEXT = 0, NNOPAN = 0, NDRY = 0, NNOPRS = 0, NISID0 = 0, NBEAM = 0;
  int32_t NTKPAN = 0, NTKONL = 0, NTKEXT = 0, NTKSHR = 0, NELEXT = 0, NELTNK = 0;
  void reset_counters() {
    NMATCH = NNOEXT = NNOPAN = NDRY = NNOPRS = NISID0 = NBEAM = 0;
    NTKPAN = NTKONL = NTKEXT = NTKSHR = NELEXT = NELTNK = 0;
  }
};
inline ModelIdentState model_ident_state;

struct MappingArrays {
  rt::FArray<int32_t, 1> ISETYP_ARR, NSEL_ARR, NBELM_ARR, NNOD_ARR;  // (NTYPE)
  rt::FArray<int32_t, 2> REFL_ARR;                                   // (NSEL, NTYPE) logical
  rt::FArray<int32_t, 3> IBELMX_ARR, IELTYP_ARR, NNO_ARR, ISIDE_ARR, NSIDE_ARR, NLOSID_ARR,
      LILLEGAL_ARR, LODIR_ARR;      // (NBELM, NSEL, NTYPE)
  rt::FArray<int32_t, 4> INOD_ARR;  // (MAXNOD, NBELM, NSEL, NTYPE)
  rt::FArray<int32_t, 4> LOSINO_ARR, IEMIN_ARR, LPANEL_ARR, NNOLS_ARR;    // (MAXSID, ...)
  rt::FArray<float, 4> WETFAC_ARR;                                        // (MAXSID, ...)
  rt::FArray<int32_t, 4> INODC1_ARR, INODC2_ARR, INODC3_ARR, INODC4_ARR;  // frequency domain
  // Tank walls (filled by the tank survey): (NBELM, NSEL, NTYPE) and
  // (tank, NBELM, NSEL, NTYPE).
  rt::FArray<int32_t, 3> LPAN_TANK, ISIDE_TANK;
  rt::FArray<int32_t, 4> LPAN_ITANK;
};
inline MappingArrays mapping_arrays;

struct TankSideArrays {
  rt::FArray<int32_t, 3> ISIDE_TANKS, NSIDE_TANK, NLOSID_TANK, LODIR_TANK;  // (NTANK, NB, NS)
  rt::FArray<int32_t, 4> LOSINO_TANK, NNOLS_TANK;  // (MAXSID, NTANK, NB, NS)
  rt::FArray<float, 4> XM_TANK, YM_TANK, ZM_TANK;
};
inline TankSideArrays tank_side_arrays;

void ALLSEL(int32_t LUNIT, int32_t& IERR);
void MODINF(int32_t LUNIT);
void ALLMAP(int32_t LUNIT, int32_t& IERR);
void DEAMAP();
void ALLTNK(int32_t NS, int32_t NB, int32_t LUNIT, int32_t& IERR);
void DEATNK();

}  // namespace tavik::stru

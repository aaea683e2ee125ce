/*
 * Five entries read the run input, each for a different use, and hand their caller just the
 * members that use needs. They share one path: the listed members are copied into a fresh
 * TavikInp, read_tavik_inp fills it, the entry's own steps check or complete it, and the listed
 * members are copied back. The steps therefore see the full input, while members outside the list
 * are dropped with the temporary object. What the steps derive beyond those members, such as
 * series names, positions or flags, goes out through separate reference arguments. Bad input ends
 * in stop_after_error(), so the copy back is then not reached.
 */
#include "input/program_inputs.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "input/input_checks.hpp"
#include "input/mass_input.hpp"
#include "input/read_tavik_inp.hpp"
#include "input/solver_input.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::input {

namespace {

using I = TavikInp;

// The members an entry hands back, copied between the caller's storage and
// the entry's own: in before the read (members without a preset keep the
// caller's values), out after it.
template <class... M>
struct HandedBack {
  std::tuple<M...> members;
  // The fold assigns one member per stored pointer-to-member, left to right. The same list serves
  // both directions; only the order of the arguments decides which object is written.
  void copy(TavikInp& to, const TavikInp& from) const {
    std::apply([&](auto... m) { ((to.*m = from.*m), ...); }, members);
  }
};
// Deduces the pointer types, so a list can be declared as const auto without spelling out the type
// of each member.
template <class... M>
HandedBack<M...> handed_back(M... m) {
  return {std::tuple<M...>(m...)};
}

const auto plain_members = handed_back(
    &I::ALENGTH, &I::FILE_SSG, &I::FILE_FS, &I::FILE_DRYGEO, &I::FILEJOU, &I::FILESTATUS,
    &I::IFLUX_DB, &I::ISPLINE, &I::NPANFLUX, &I::KPANFLUX, &I::IPANFLUX, &I::JPANFLUX, &I::FPANFLUX,
    &I::INFMETH, &I::INFORDER, &I::INFNMR, &I::INFBND, &I::INFINVS, &I::B_FILTER, &I::H1, &I::H2,
    &I::IFSBC, &I::N_KERNEL, &I::INFWADD, &I::CSDIMFACTOR, &I::CSNOELM, &I::NOFFUDF, &I::XOFF,
    &I::YOFF, &I::ZOFF, &I::DIFFGRIDSIZE, &I::FSDISRATIO, &I::RELOADFEM);

// XMTN, YMTN, ZMTN and HS_INCLUDED are program-wide and read in place.
const auto fourier_members = handed_back(
    &I::ILIN, &I::MODE, &I::ALENGTH, &I::GRAV, &I::DENSITY, &I::SPEEDX, &I::NOMEGA, &I::PERIOD,
    &I::BETA, &I::AMPLTD, &I::PHASE, &I::NLOAD1, &I::NLOAD2, &I::NLOAD3, &I::XLOAD1, &I::XLOAD2,
    &I::XLOAD3, &I::IRUD, &I::RUD_XR, &I::RUD_YR, &I::RUD_ZR, &I::ILOUT, &I::IFORM, &I::NREL,
    &I::XREL, &I::YREL, &I::ZREL, &I::NWEL, &I::XWEL, &I::YWEL, &I::ZWEL, &I::NPRESS, &I::XPRESS,
    &I::YPRESS, &I::ZPRESS, &I::FILEPR, &I::FILEFRC, &I::FILLD, &I::FILEREL, &I::FILEWEL,
    &I::FILEPRESS, &I::FILEMOT, &I::FILEPF, &I::SHIPPAR, &I::DETFRC, &I::FILE_SSG, &I::DRY_PRESS,
    &I::INFWADD, &I::NOFFUDF, &I::KFILTER, &I::MSTEADY, &I::IFSBC, &I::WADD_FILTER, &I::USE_DLL,
    &I::NPOSDLL, &I::TMAX);

// USE_DLL is not handed back here although the steps test it; the caller learns the outcome from
// the series name alone.
const auto stru_members = handed_back(
    &I::ILIN, &I::MODE, &I::ALENGTH, &I::GRAV, &I::DENSITY, &I::SPEEDX, &I::NOMEGA, &I::PERIOD,
    &I::BETA, &I::AMPLTD, &I::PHASE, &I::NLOAD1, &I::NLOAD2, &I::NLOAD3, &I::XLOAD1, &I::XLOAD2,
    &I::XLOAD3, &I::IRUD, &I::RUD_XR, &I::RUD_YR, &I::RUD_ZR, &I::ILOUT, &I::IFORM, &I::NREL,
    &I::XREL, &I::YREL, &I::ZREL, &I::NPRESS, &I::XPRESS, &I::YPRESS, &I::ZPRESS, &I::FILEPR,
    &I::FILEFRC, &I::FILLD, &I::FILEREL, &I::FILEPRESS, &I::FILEMOT, &I::FILEPF, &I::SHIPPAR,
    &I::DETFRC, &I::FILE_SSG, &I::DRY_PRESS, &I::MOR_TOPSEL, &I::IRESTYP);

const auto morison_lt_members =
    handed_back(&I::MAINHEADING, &I::TZ, &I::HS, &I::FILEPR, &I::IRESTYP);

// The computed mass properties are not part of this list; they leave through the array argument of
// read_input_mass_loads.
const auto mass_loads_members =
    handed_back(&I::FILESTATUS, &I::MASS, &I::XCG, &I::YCG, &I::ZCG, &I::FILE_MASS, &I::NLOAD1,
                &I::NLOAD2, &I::NLOAD3, &I::XLOAD1, &I::XLOAD2, &I::XLOAD3, &I::ZSHEAR1,
                &I::ZSHEAR2, &I::ZSHEAR3, &I::BOXLOAD1, &I::BOXLOAD2, &I::BOXLOAD3, &I::FILE_SSG,
                &I::FILE_FS, &I::FILE_DRYGEO, &I::FILE_MTX);

// Reads the run input into the entry's own storage, handing the listed
// members in and out; between the read and the hand-back the entry's own
// steps run on the full set of members.
template <class Members, class Steps>
void read_with_own_storage(int32_t input_unit, int32_t log_unit, TavikInp& inp,
                           const Members& members, Steps&& steps) {
  // Held on the heap by a unique_ptr, so the storage is released even when the read or a step
  // leaves by an exception.
  auto own = std::make_unique<TavikInp>();  // the members nobody reads afterwards
  members.copy(*own, inp);
  read_tavik_inp(input_unit, log_unit, *own);
  steps(*own);
  // Must come after the steps, since they may change listed members; copying earlier would lose
  // those changes.
  members.copy(inp, *own);
}

// Trailing blanks go first, so that "run1   " with "_fdll" gives "run1_fdll" and not a name with
// blanks in the middle.
std::string series_name(std::string_view FILEFRC, std::string_view suffix) {
  return file_member(std::string(rt::trim_right(FILEFRC)) + std::string(suffix));
}

// Common exit for a failed open or read. It never returns, so callers need no branch after it, and
// the unit is closed before the run stops.
[[noreturn]] void series_read_error(const std::string& name) {
  listing_line("Error reading:", name);
  (void)rt::close_unit(fdll_series_unit);
  stop_after_error();
}

// Models 2, 9 and 10 stop the run; any other value passes. IWAVE_MODEL is not among the
// handed-back members, so the test has to run on the entry's own storage.
void check_fourier_wave_model(const TavikInp& own) {
  if (own.IWAVE_MODEL == 9) {
    listing_line("iwave_model = ", own.IWAVE_MODEL);
    listing_line("ERROR: It is not allowed to do Fourier analysis since we do not have ");
    listing_line("       direct wave component information for this wave model.");
    stop_after_error();
  }
  if (own.IWAVE_MODEL == 2 || own.IWAVE_MODEL == 10) {
    listing_line("iwave_model = ", own.IWAVE_MODEL);
    listing_line("ERROR: It is not allowed to do Fourier analysis for this wave model.");
    stop_after_error();
  }
}

// Head of the solver's "_fdll" series: three header records, the count of
// library positions, their coordinates and the Morison node of each.
void read_fdll_series(const TavikInp& own, const std::string& name, rt::FArray<float, 2>& positions,
                      rt::FArray<int32_t, 1>& nodes) {
  const std::string_view file = rt::trim_right(name);
  if (!rt::file_exists(file)) {
    listing_line("ERROR: file does not exist.", name);
    stop_after_error();
  }
  rt::OpenSpec open_spec;
  open_spec.file = std::string(file);
  open_spec.status = rt::FileStatus::Old;
  open_spec.action = rt::Action::Read;
  if (!rt::open_unit(fdll_series_unit, open_spec).ok()) series_read_error(name);

  std::string record;
  // The header records are read only to move past them; each overwrites the one before.
  for (int k = 0; k < 3; ++k) {
    if (!rt::read_text_record(fdll_series_unit, record).ok()) series_read_error(name);
  }
  int32_t count = 0;
  if (!rt::read_list(fdll_series_unit, count).ok()) series_read_error(name);
  // The arrays below are sized by NPOSDLL, so the file must agree. With NPOSDLL = 2 the reads take
  // 6 coordinates and then 2 nodes; a file written for 3 positions would have its third position
  // taken for node numbers.
  if (count != own.NPOSDLL) {
    listing_line("ERROR: Different number of external dll defined in *solve.inp. and file", name);
    (void)rt::close_unit(fdll_series_unit);
    stop_after_error();
  }
  positions.allocate(3, own.NPOSDLL);
  nodes.allocate(own.NPOSDLL);
  if (!rt::read_list(fdll_series_unit, positions).ok()) series_read_error(name);
  if (!rt::read_list(fdll_series_unit, nodes).ok()) series_read_error(name);
  // Node 0 means that no Morison node belongs to the position; the first one found stops the run
  // with its coordinates listed.
  for (int32_t j = 1; j <= own.NPOSDLL; ++j) {
    if (nodes(j) == 0) {
      listing_line("ERROR: No Morison node number found for this dll force location",
                   positions(1, j), positions(2, j), positions(3, j));
      (void)rt::close_unit(fdll_series_unit);
      stop_after_error();
    }
  }
  (void)rt::close_unit(fdll_series_unit);
}

}  // namespace

void read_input_plain(int32_t input_unit, int32_t log_unit, TavikInp& inp) {
  read_with_own_storage(input_unit, log_unit, inp, plain_members, [](TavikInp&) {});
}

void read_input_fourier(int32_t input_unit, int32_t log_unit, TavikInp& inp,
                        std::string& fdll_series_name, rt::FArray<float, 2>& dll_force_positions,
                        rt::FArray<int32_t, 1>& dll_morison_nodes) {
  read_with_own_storage(input_unit, log_unit, inp, fourier_members, [&](TavikInp& own) {
    if (own.LOUTGLO) {
      // The cuts and ILOUT come from the mass file; boxes, mass and the mass
      // record stay the entry's own.
      rt::FArray<float, 1> mass_record(mass_properties_size);
      // Filled before the mass file is read, because read_mass_inp takes the record as an
      // argument. The record is local and ends with this block.
      fill_mass_properties(own, mass_record);
      (void)read_mass_inp(own, mass_record);
    }
    check_fourier_wave_model(own);
    if (own.NPOSDLL > 0) apply_dll_positions_fourier(own);
    // All three conditions are needed to read a series. Otherwise the name is built from "0" and
    // the caller's two arrays stay as they were passed in.
    if (own.USE_DLL && own.NPOSDLL > 0 && given(own.FILEPR)) {
      if (own.MOR_TOPSEL == 0) {
        listing_line("ERROR: Load transfer of auxiliary forces needs morison model.");
        stop_after_error();
      }
      fdll_series_name = series_name(own.FILEFRC, "_fdll");
      read_fdll_series(own, fdll_series_name, dll_force_positions, dll_morison_nodes);
    } else {
      fdll_series_name = file_member("0");
    }
  });
}

// Unlike the Fourier entry, this one only forms the series names and opens neither file. Each name
// is decided on its own, so one can be real while the other is built from "0".
void read_input_stru(int32_t input_unit, int32_t log_unit, TavikInp& inp,
                     std::string& faux_series_name, std::string& fdll_series_name,
                     int32_t& morison_faux_lt_only) {
  read_with_own_storage(input_unit, log_unit, inp, stru_members, [&](TavikInp& own) {
    if (any_force_file_given(own) && given(own.FILEPR)) {
      if (own.MOR_TOPSEL == 0) {
        listing_line("ERROR: Load transfer of auxiliary forces needs morison model.");
        stop_after_error();
      }
      faux_series_name = series_name(own.FILEFRC, "_faux");
    } else {
      faux_series_name = file_member("0");
    }
    if (own.USE_DLL && given(own.FILEPR)) {
      if (own.MOR_TOPSEL == 0) {
        listing_line("ERROR: Load transfer of external fll forces needs morison model.");
        stop_after_error();
      }
      fdll_series_name = series_name(own.FILEFRC, "_fdll");
    } else {
      fdll_series_name = file_member("0");
    }
    // Stops only when IF2T is nonzero and both sources of the loading condition are absent; an SSG
    // file or UDF_LC_INPUT alone is enough. IF2T and UDF_LC_INPUT come from the shared
    // solver_input_scalars, not from the entry's storage.
    if (solver_input_scalars.IF2T != 0 && !given(own.FILE_SSG) &&
        !solver_input_scalars.UDF_LC_INPUT) {
      listing_line(
          "  ERROR F2T: Tavik needs either SSG file or manual input to get loading condition ");
      listing_line("             Use extra parameters UDF_LC_input and UDF_LC ");
      stop_after_error();
    }
    // Cleared first, so a value left in the caller's variable by an earlier call cannot pass for a
    // result of this one.
    morison_faux_lt_only = 0;
    flag_auxiliary_force_transfer(own, morison_faux_lt_only);
  });
}

void read_input_morison_lt(int32_t input_unit, int32_t log_unit, TavikInp& inp,
                           int32_t& morison_faux_lt_only) {
  read_with_own_storage(input_unit, log_unit, inp, morison_lt_members, [&](TavikInp& own) {
    morison_faux_lt_only = 0;
    flag_auxiliary_force_transfer(own, morison_faux_lt_only);
  });
}

void read_input_mass_loads(int32_t input_unit, int32_t log_unit, TavikInp& inp,
                           rt::FArray<float, 1>& mass_properties) {
  // The properties are computed from the entry's storage while it still exists, and before the
  // copy back, so changes made to listed members on the way also reach the caller.
  read_with_own_storage(input_unit, log_unit, inp, mass_loads_members,
                        [&](TavikInp& own) { fill_mass_properties(own, mass_properties); });
}

}  // namespace tavik::input

/*
 * Starts the interface-file toolkit with fresh parameters and scratch files, then opens the
 * structural model in the one MD-file left free for it. OPNQIF has to come before GM1472, which
 * uses the toolkit and the parameters set there.
 */
#include "stru/model_database.hpp"

#include <array>
#include <string>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "stru/stru_state.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/run/message.hpp"
#include "support/toolkit/model_access.hpp"
#include "support/toolkit/model_loading.hpp"
#include "support/toolkit/toolkit_start.hpp"

namespace tavik::stru {

namespace {
constexpr int32_t md_files = 8;
constexpr int32_t model_md_file = 4;
}  // namespace

void OPNQIF(int32_t& IERR) {
  IERR = 0;
  support::SAFE& safe = support::dhs.safe;
  // Resetting the whole block first drops anything left from an earlier start; the assignments
  // below then set the sizes and switches needed.
  safe = support::SAFE{};
  safe.IERR = 0;
  safe.MAXSUB = 0;
  safe.IPSW.fill(0);
  safe.IPSWCD = safe.IPSWMD = safe.IPSWAL = safe.IPSWSA = 0;
  safe.IW = print_unit;
  safe.NWORK = 100000;
  safe.NIWORK = 20000;
  support::dhs.fil.LENGT = 99991;
  std::array<int32_t, md_files> units{-12, -13, -14, 15, -16, -17, -18, -19};
  int32_t nscr = 100;
  const std::array<int32_t, 2> iucd{10, 11};
  support::QIFTOL(print_unit, print_unit, nscr, iucd, md_files, units, IERR);
  if (IERR != 0) {
    (void)rt::write_text_record(print_unit, " *** ERROR OPENING QIFTOOL ");
    (void)rt::write_text_record(print_unit, "     ERROR FLAG =" + rt::format("(I5)", IERR));
    return;
  }
  for (int32_t k = 1; k <= md_files; ++k) {
    // MD-file 4 gets no scratch file, because GM1472 opens the model there.
    if (k == model_md_file) continue;
    int32_t& u = units[static_cast<size_t>(k - 1)];
    // The unit is passed on without its sign: entry 1, -12, is opened as unit 12.
    u = u < 0 ? -u : u;
    std::string name(8, ' '), mode = "SCRATCH ";
    support::MAOP02(k, 1, u, name, mode);
  }
}

void GM1472(std::string_view FILPRE, int32_t ISEANA, std::string_view extension, int32_t& IERR) {
  (void)extension;
  const bool trace = support::dhs.safe.IPSW[7] > 0;
  auto say = [](std::string_view t) {
    support::MSGPUT(t);
    support::MSGUSE(-1);
  };
  if (trace) say("ENTERING SUBROUTINE GM1472 ");
  IERR = 0;
  const std::string prefix(rt::trim(FILPRE));
  support::GEOSIN(prefix, ISEANA, model_md_file, model_unit, IERR);
  // GEOSET runs only after GEOSIN has succeeded, so IERR keeps the code of the routine that failed
  // first.
  if (IERR == 0) support::GEOSET(prefix, model_md_file, model_md_file, IERR);
  if (IERR != 0) {
    say("ERROR FROM OPENING QIN MODEL DATABASES");
    return;
  }
  if (trace) say("LEAVING SUBROUTINE GM1472 ");
}

}  // namespace tavik::stru

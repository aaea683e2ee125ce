// toolkit_probe PREFIX ISEL: loads the model whose top file is
// PREFIX + "T" + ISEL + ".FEM" the way the programs do (QIFTOL, GEOSIN,
// GEOSET) and lists it on standard output:
//   TYPE t ITNUM NOCC NNOD NELM          for every type index t
//   OCC t o                              for every occurrence, then
//   N n IEXT x y z                       per node (global coordinates)
//   E e IEXT ITYP NNOD n1 ... nk         per element
// Messages go to standard error. Exit status 0 after the listing, 2 when
// the model cannot be loaded, 1 after a fatal stop of the toolkit.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/results/result_files.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"
#include "support/toolkit/element_types.hpp"
#include "support/toolkit/model_access.hpp"
#include "support/toolkit/model_loading.hpp"
#include "support/toolkit/toolkit_start.hpp"

namespace {

using namespace tavik::support;

constexpr int32_t error_unit = 0;     // standard error, preconnected
constexpr int32_t message_unit = 99;  // the message module's log on standard error
constexpr int32_t model_unit = 31;
constexpr int32_t model_file = 1;

// A real with 9 significant digits, without its leading blanks.
std::string real(float v) {
  return std::string(tavik::rt::trim(tavik::rt::format("(1PE16.8)", v)));
}

int list_model(std::string_view prefix, int32_t isel) {
  tavik::rt::OpenSpec log;
  log.file = "/dev/stderr";
  log.status = tavik::rt::FileStatus::Old;
  log.action = tavik::rt::Action::Write;
  // Standard error that cannot be opened as a file (for instance /dev/null)
  // takes no messages: the module then writes none.
  const bool log_open = tavik::rt::open_unit(message_unit, log).ok();
  int32_t in = 5, out = error_unit, nstars = 5, mstaru = 5;
  UNITPR(1, in, out);
  MESSAG(log_open ? message_unit : 0, nstars, mstaru);
  int32_t nscr = 100, ierr = 0;
  const std::array<int32_t, 2> iucd{7, 8};
  const std::vector<int32_t> units{-12, -13, -14, -15, -16, -17, -18, -19};
  QIFTOL(error_unit, log_open ? message_unit : -1, nscr, iucd, 8, units, ierr);
  if (ierr != 0) return error_stop_status;
  GEOSIN(prefix, isel, model_file, model_unit, ierr);
  if (ierr != 0) return error_stop_status;
  GEOSET("", model_file, model_file, ierr);
  if (ierr != 0) return error_stop_status;
  std::string text;
  int32_t ntyp = 0;
  GEONSE(ntyp);
  for (int32_t t = 1; t <= ntyp; ++t) {
    int32_t itnum = 0, nocc = 0, nelm = 0, nnod = 0, lmax = 0;
    GEOSEL(t, itnum, nocc, nelm, nnod, lmax);
    text += "TYPE " + std::to_string(t) + " " + std::to_string(itnum) + " " + std::to_string(nocc) +
            " " + std::to_string(nnod) + " " + std::to_string(nelm) + "\n";
    for (int32_t o = 1; o <= nocc; ++o) {
      GEOCUR(t, o);
      text += "OCC " + std::to_string(t) + " " + std::to_string(o) + "\n";
      for (int32_t n = 1; n <= nnod; ++n) {
        int32_t iext = 0;
        std::array<float, 3> xyz{};
        GEONOD(n, iext, xyz);
        text += "N " + std::to_string(n) + " " + std::to_string(iext) + " " + real(xyz[0]) + " " +
                real(xyz[1]) + " " + real(xyz[2]) + "\n";
      }
      for (int32_t e = 1; e <= nelm; ++e) {
        int32_t iext = 0, ityp = 0, nn = 0;
        std::array<int32_t, max_element_nodes> nodes{};
        GEOELE(e, iext, ityp, nn, nodes);
        text += "E " + std::to_string(e) + " " + std::to_string(iext) + " " + std::to_string(ityp) +
                " " + std::to_string(nn);
        for (int32_t k = 0; k < nn; ++k) text += " " + std::to_string(nodes[k]);
        text += "\n";
      }
      if (text.size() > (1u << 20)) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        text.clear();
      }
    }
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  int32_t iflag = 0;
  CLOS73(1, iflag);
  return std::fflush(stdout) == 0 ? 0 : error_stop_status;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  int32_t isel = 0;
  const std::string_view number = argc == 3 ? std::string_view(argv[2]) : std::string_view();
  const auto parsed = std::from_chars(number.data(), number.data() + number.size(), isel);
  if (argc != 3 || parsed.ec != std::errc() || parsed.ptr != number.data() + number.size()) {
    std::fprintf(stderr, "usage: toolkit_probe PREFIX ISEL (ISEL an integer)\n");
    return error_stop_status;
  }
  try {
    status = list_model(argv[1], isel);
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  (void)tavik::rt::close_all();
  return status;
}

#pragma once
// An interface file loaded into a scratch results database the way the
// toolkit converts one (OPEN73, SRES73 from the card file into the database,
// MRES73), and the records the database then holds, for the tests of the
// programs that write interface files. The toolkit, the results layer and
// the data handling start afresh and end released; the toolkit's messages go
// to "toolkit.log" in the current folder.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/results/record_access.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/superelements.hpp"
#include "support/results/toolkit_registry.hpp"
#include "support/run/message.hpp"
#include "support/toolkit/copying.hpp"
#include "support/toolkit/model_access.hpp"
#include "support/toolkit/model_loading.hpp"
#include "support/toolkit/toolkit_start.hpp"
#include "testing/test_support.hpp"

namespace tavik::support::interface_database {

struct Loaded {
  int32_t copy_status = 0;                 // MRES73's IERR (7301: the whole file was read)
  int32_t select_status = 0;               // PSEL73's IFLAG of the copied groups
  std::map<std::string, int32_t> records;  // the database's record count of each group asked
  std::vector<std::string> log;            // the toolkit's messages
};

inline void reset_state() {
  toolkit_registry = ToolkitRegistry{};
  results_layer = ResultsLayer{};
  geomod = GEOMOD{};
  geosin_state = GeosinState{};
  dhs = DataHandling{};
}

// Loads the card-image file into the database "interface.QIN" and counts
// the records of each group named.
inline Loaded load(const std::string& file, const std::set<std::string>& groups) {
  constexpr int32_t log_unit = 61, card_unit = 31;
  Loaded out;
  reset_state();
  tavik::testing::open_output(log_unit, "toolkit.log");
  int32_t in = 5, msg = log_unit, nstars = 5, mstaru = 5;
  UNITPR(1, in, msg);
  MESSAG(log_unit, nstars, mstaru);
  std::vector<int32_t> md_units;
  for (int32_t k = 0; k < 8; ++k) md_units.push_back(-12 - k);
  const std::array<int32_t, 2> iucd{7, 8};
  int32_t nscr = 100, ierr = 0, iflag = 0;
  QIFTOL(log_unit, log_unit, nscr, iucd, 8, md_units, ierr);
  std::string status = "NEW";
  if (ierr == 0) OPEN73(1, "", "interface", ".QIN", status);
  rt::OpenSpec spec;
  spec.file = file;
  spec.status = rt::FileStatus::Old;
  spec.action = rt::Action::Read;
  if (ierr != 0 || status == "ERROR" || !rt::open_unit(card_unit, spec).ok()) {
    out.copy_status = -1;
  } else {
    int32_t nin = card_unit, nout = 1, none = 0;
    SRES73(nin, "FORMATTED", nout, "VETRAK", 0, iflag);
    MRES73(1, out.copy_status);
    PSEL73(1, out.select_status);
    int32_t release = -card_unit;
    SRES73(release, "FORMATTED", none, "DEFAULT", 0, iflag);
    (void)rt::close_unit(card_unit);
    nin = 1;
    nout = 1;
    SRES73(nin, "VETRAK", nout, "VETRAK", 0, iflag);
    int32_t ref = 0;
    CSEL73(ref, iflag);
    for (const std::string& g : groups) {
      int32_t nrec = 0, nref = 0;
      std::array<int32_t, 3> iref{};
      GNRC73(g, nrec, iref, nref, iflag);
      out.records[g] = iflag < 0 ? iflag : nrec;
    }
    CLOS73(1, iflag);
  }
  (void)rt::flush_unit(log_unit);
  out.log = tavik::testing::read_lines("toolkit.log");
  (void)rt::close_unit(log_unit);
  dhs.safe.IERR = 0;
  if (dhs.fil.HTAB > 0) MACL02(0);
  reset_state();
  return out;
}

}  // namespace tavik::support::interface_database

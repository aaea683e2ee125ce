// Arbitrary bytes opened as a results database: selecting its first
// superelement (CSEL73) and walking every group restored (RWND73, GREC73,
// GNRC73) either works or stops with a flag; nothing hangs, crashes or
// reads past the caller's array.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/results/record_access.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/superelements.hpp"
#include "support/results/tests/layer_start.hpp"
#include "support/results/toolkit_registry.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"
#include "testing/fuzz_support.hpp"

using namespace tavik::support;

// Runs one input from a fresh layer to a closed file. A trap is raised only for an over-long read
// that was reported as good; flags and data handling errors are accepted outcomes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initialiser runs once per process, so the message set-up is not repeated for each
  // input.
  static const bool ready = (quiet_messages(99), true);
  (void)ready;
  const std::filesystem::path file = tavik::fuzzing::work_dir("results_database") / "f.QIN";
  tavik::fuzzing::write_bytes(file, std::string_view(reinterpret_cast<const char*>(data), size));
  // The layer keeps its state in globals, which would carry files and directory entries from one
  // input to the next. The settings follow the resets because the resets would wipe them, and they
  // precede start_results_layer.
  dhs = DataHandling{};
  results_layer = ResultsLayer{};
  toolkit_registry = ToolkitRegistry{};
  dhs.safe.IW = 99;
  dhs.fil.LENGT = 60000;
  dhs.fil.NWR = 256;
  start_results_layer();
  std::string status = "READ";
  OPEN73(1, "", file.string(), "", status);
  if (status != "ERROR") {
    int32_t iref = 0, flag = 0;
    CSEL73(iref, flag);
    if (flag >= 0 && flag != rf::REFERENCE_NOT_FOUND) {
      // The names are copied first, so the loop that reads records does not depend on the
      // directory staying unchanged.
      std::vector<std::string> names;
      for (int32_t b = 1; b <= results_layer.dir.NGROUP; ++b)
        if (!tavik::rt::trim_right(results_layer.dir.DGRNAM[static_cast<size_t>(b)]).empty())
          names.push_back(results_layer.dir.DGRNAM[static_cast<size_t>(b)]);
      std::vector<float> rec(40);
      for (const std::string& name : names) {
        int32_t nrec = 0, nref = 0;
        std::array<int32_t, 3> highest{};
        GNRC73(name, nrec, highest, nref, flag);
        RWND73(name, 0, flag);
        // The bound of 2000 ends a group whose records never report an end.
        for (int k = 0; k < 2000 && flag >= 0 && flag != rf::END_OF_GROUP; ++k) {
          std::string n = name;
          // lenrec goes in by reference, so it is set back to the array's 40 reals before each
          // read.
          int32_t nwr = 0, lenrec = 40;
          GREC73(n, nwr, rec, lenrec, flag);
          if (nwr > 40 && flag >= 0) __builtin_trap();
        }
        // IERR is shared by all data handling calls; an error left from this group would still
        // stand when the next group is read.
        dhs.safe.IERR = 0;
      }
    }
    dhs.safe.IERR = 0;
    CLOS73(0, flag);
  }
  // This also covers the path on which the open failed and nothing above cleared the error.
  dhs.safe.IERR = 0;
  MACL02(0);
  return 0;
}

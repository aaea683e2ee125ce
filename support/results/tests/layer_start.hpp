#pragma once
// The start of the results layer for its check program, tests, benchmark
// and fuzz targets, as the interface-file toolkit starts it: the scratch
// registry of 100 arrays, MD-file 1 reserved (unit 0 at the start) with
// md_unit recorded in MDUNIT, the data handling system silent.

#include <cstdint>

#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/results/toolkit_registry.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"

namespace tavik::support {

// Every message of the layer, the data handling and the message module to
// unit (connected to /dev/null): the fuzz targets and the benchmark.
inline void quiet_messages(int32_t unit) {
  rt::OpenSpec spec;
  spec.file = "/dev/null";
  spec.status = rt::FileStatus::Old;
  (void)rt::open_unit(unit, spec);
  int32_t in = 5, out = unit, stars = 5, star_unit = unit;
  UNITPR(1, in, out);
  MESSAG(unit, stars, star_unit);
  dhs.safe.IW = unit;
}

inline void start_results_layer(int32_t md_unit = 12) {
  dhs.safe.IPSWCD = dhs.safe.IPSWMD = dhs.safe.IPSWAL = dhs.safe.IPSWSA = -1;
  setup_scratch_registry(100);
  toolkit_registry.MDUNIT[0] = 1;
  toolkit_registry.MDUNIT[1] = md_unit;
  int32_t NSF = 0, NWR = 0;
  const int32_t MNWS[1] = {1}, MCDFU[2] = {7, 8}, MMDFU[1] = {0};
  OPEN00(100, 1, NSF, NWR, nullptr, MNWS, MCDFU, MMDFU, nullptr);
}

}  // namespace tavik::support

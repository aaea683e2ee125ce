// Arbitrary bytes opened as a results database ".QIN" (OLD, then READ) and
// read: every open either succeeds or is refused with IERR, every read stays
// within the high-water mark, and nothing hangs or overruns.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/datafile/word_transfers.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"
#include "testing/fuzz_support.hpp"

namespace {

using namespace tavik::support;

void read_as(const std::string& file, const char* how) {
  dhs = DataHandling{};
  dhs.safe.IW = 99;
  dhs.safe.IPSWMD = -1;
  dhs.safe.IPSWAL = -1;
  dhs.safe.IPSWCD = -1;
  dhs.fil.LENGT = 30000;
  dhs.fil.NWR = 256;
  int32_t NSF = 0, NWR = 0;
  const int32_t mnws[1] = {1}, mcdfu[2] = {7, 8}, units[1] = {0};
  OPEN00(30, 1, NSF, NWR, nullptr, mnws, mcdfu, units, nullptr);
  std::string name = file, status = how;
  MAOP02(1, 1, 12, name, status);
  if (dhs.safe.IERR >= 0) {
    const int32_t mrc = W(entry_of(1) + pkt::MRC);
    std::vector<int32_t> words(4096);
    for (int32_t p = 1; p <= mrc && p < 64 * 1024; p += 4096) {
      int32_t ip = p;
      MARS02(1, ip, std::min<int32_t>(4096, mrc - p + 1), words.data());
      if (dhs.safe.IERR < 0) __builtin_trap();  // within the high-water mark a read must succeed
    }
  }
  dhs.safe.IERR = 0;
  MACL02(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    tavik::rt::OpenSpec spec;
    spec.file = "/dev/null";
    spec.status = tavik::rt::FileStatus::Old;
    (void)tavik::rt::open_unit(99, spec);
    int32_t in = 5, out = 99;
    UNITPR(1, in, out);
    int32_t stars = 5, star_unit = 99;
    MESSAG(99, stars, star_unit);
    return true;
  }();
  (void)ready;
  const auto dir = tavik::fuzzing::work_dir("qin");
  const std::string file = (dir / "input.QIN").string();
  tavik::fuzzing::write_bytes(file, std::string_view(reinterpret_cast<const char*>(data), size));
  read_as(file, "OLD");
  read_as(file, "READ");
  return 0;
}

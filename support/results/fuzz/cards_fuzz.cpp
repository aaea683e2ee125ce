// Arbitrary bytes read as an interface file: the first byte chooses the
// form (formatted or unformatted), the card width and the caller's array;
// the rest is the file. Every record is read with GREC73 and, while it is
// cut, GREM73: no call may deliver more words than the array takes, hang
// or overrun.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/tests/layer_start.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"
#include "testing/fuzz_support.hpp"

using namespace tavik::support;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (quiet_messages(99), true);
  (void)ready;
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const bool unformatted = (mode & 1) != 0;
  const std::filesystem::path file = tavik::fuzzing::work_dir("results_cards") / "f";
  tavik::fuzzing::write_bytes(file,
                              std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  results_layer = ResultsLayer{};
  dhs.safe.IW = 99;
  tavik::rt::OpenSpec spec;
  spec.file = file.string();
  spec.status = tavik::rt::FileStatus::Old;
  spec.form = unformatted ? tavik::rt::Form::Unformatted : tavik::rt::Form::Formatted;
  spec.action = tavik::rt::Action::Read;
  if (!tavik::rt::open_unit(20, spec).ok()) return 0;
  int32_t unit = 20, zero = 0, flag = 0;
  SRES73(unit, unformatted ? "UNFORMATTED" : "FORMATTED", zero, "DEFAULT", 0, flag);
  results_layer.slots.WIDTH[1] = (mode & 2) ? 24 : 16;
  const int32_t lenrec = 5 + (mode >> 2);
  std::vector<float> rec(static_cast<size_t>(lenrec));
  for (int calls = 0; calls < 20000; ++calls) {
    std::string name;
    int32_t nwr = 0, cap = lenrec;
    GREC73(name, nwr, rec, cap, flag);
    if (nwr > lenrec || cap > lenrec) __builtin_trap();
    if (flag < 0 || flag == rf::END_OF_FILE_DATA) break;
    for (int more = 0; flag == rf::RECORD_CUT && more < 20000; ++more) {
      cap = lenrec;
      int32_t got = 0;
      GREM73(name, got, std::vector<int32_t>{}, 0, 1, rec, cap, flag);
      if (cap > lenrec) __builtin_trap();
    }
    if (flag < 0) break;
  }
  (void)tavik::rt::close_unit(20);
  return 0;
}

#include "support/toolkit/toolkit_records.hpp"

#include "support/results/record_access.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/superelements.hpp"
#include "support/run/message.hpp"

namespace tavik::support::toolkit {

void select_database(int32_t mdf, int32_t& iflag) {
  int32_t nin = mdf, nout = mdf;
  SRES73(nin, "VETRAK", nout, "VETRAK", 0, iflag);
}

void select_superelement(int32_t& index, int32_t& iflag) {
  int32_t iref = index == 1 ? 0 : index;
  CSEL73(iref, iflag);
  if (index != 1) index = iref;
}

int32_t read_record(std::string_view name, std::span<const int32_t, 3> iref, int32_t nref,
                    std::vector<float>& rec, int32_t& nwg) {
  if (rec.empty()) rec.resize(8);
  int32_t iflag = 0;
  GRES73(name, nwg, iref, nref, rec, static_cast<int32_t>(rec.size()), iflag);
  if (iflag == rf::RECORD_CUT) {
    const int32_t full = nearest(rec[0]);
    if (full > static_cast<int32_t>(rec.size())) {
      rec.resize(static_cast<size_t>(full));
      GRES73(name, nwg, iref, nref, rec, full, iflag);
    }
  }
  if (iflag == rf::CHAIN_MORE || iflag == rf::CHAIN_LAST) iflag = 0;
  return iflag;
}

void say(std::string_view text) {
  MSGPUT(text);
  MSGUSE(-1);
}

void say_int(std::string_view text, int32_t value) {
  MSGPUT(text);
  MSGADI(1, value);
  MSGUSE(-1);
}

void say_flag(std::string_view text, int32_t value) {
  MSGPUT(text);
  MSGFLI(value);
  MSGUSE(-1);
}

}  // namespace tavik::support::toolkit

#pragma once
// The record readers: on an addressable input slot GREC73 walks one data
// group; on a sequential slot it hands out the next card, whatever its
// group, with its name in IDGR. GREM73 delivers the rest of a record that
// did not fit (flag 7304). The _R twins serve the file converter.
//
// REC holds single-precision words (word 1 = the record's length as a real;
// packed texts as their integer bit patterns). LENREC is the capacity used
// (at most REC.size()); on a sequential slot it may come back changed.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "support/results/trusted_walk.hpp"

namespace tavik::support {

// The words of REC a read may fill: LENREC, within the array.
inline int32_t record_capacity(std::span<float> REC, int32_t LENREC) {
  return static_cast<int32_t>(std::clamp<int64_t>(LENREC, 0, static_cast<int64_t>(REC.size())));
}

// The records of GREC73 and GREC73_R other than the next of a trusted walk
// in its table.
void get_record(std::string& IDGR, int32_t& NWR, std::span<float> REC, int32_t& LENREC,
                int32_t& IFLAG);
void get_record_R(std::string& IDGR, int32_t& NWR, std::span<float> REC, int32_t& LENREC,
                  int32_t& IFLAG);

// The next record of a trusted walk is the common call: it is asked inline,
// in the caller's loop, before anything else.
inline void GREC73(std::string& IDGR, int32_t& NWR, std::span<float> REC, int32_t& LENREC,
                   int32_t& IFLAG) {
  if (next_deferred_on_trusted_walk(IDGR, NWR, REC.data(), record_capacity(REC, LENREC), IFLAG))
    return;
  get_record(IDGR, NWR, REC, LENREC, IFLAG);
}
void GREM73(std::string& IDGR, int32_t& NWR, std::span<const int32_t> IREF, int32_t NREF,
            int32_t IPT, std::span<float> REC, int32_t& LENREC, int32_t& IFLAG);
inline void GREC73_R(std::string& IDGR, int32_t& NWR, std::span<float> REC, int32_t& LENREC,
                     int32_t& IFLAG) {
  if (next_deferred_on_trusted_walk(IDGR, NWR, REC.data(), record_capacity(REC, LENREC), IFLAG))
    return;
  get_record_R(IDGR, NWR, REC, LENREC, IFLAG);
}
void GREM73_R(std::string& IDGR, int32_t& NWR, std::span<const int32_t> IREF, int32_t NREF,
              int32_t IPT, std::span<float> REC, int32_t& LENREC, int32_t& IFLAG);

}  // namespace tavik::support

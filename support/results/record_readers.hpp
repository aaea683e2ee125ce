#pragma once
// The record readers: on an addressable input slot GREC73 walks one data
// group; on a sequential slot it hands out the next card, whatever its
// group, with its name in IDGR. GREM73 delivers the rest of a record that
// did not fit (flag 7304). The _R twins serve the file converter.
//
// REC holds single-precision words (word 1 = the record's length as a real;
// packed texts as their integer bit patterns). LENREC is the capacity used
// (at most REC.size()); on a sequential slot it may come back changed.

#include <cstdint>
#include <span>
#include <string>

namespace tavik::support {

void GREC73(std::string& IDGR, int32_t& NWR, std::span<float> REC, int32_t& LENREC, int32_t& IFLAG);
void GREM73(std::string& IDGR, int32_t& NWR, std::span<const int32_t> IREF, int32_t NREF,
            int32_t IPT, std::span<float> REC, int32_t& LENREC, int32_t& IFLAG);
void GREC73_R(std::string& IDGR, int32_t& NWR, std::span<float> REC, int32_t& LENREC,
              int32_t& IFLAG);
void GREM73_R(std::string& IDGR, int32_t& NWR, std::span<const int32_t> IREF, int32_t NREF,
              int32_t IPT, std::span<float> REC, int32_t& LENREC, int32_t& IFLAG);

}  // namespace tavik::support

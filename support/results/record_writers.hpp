#pragma once
// The record writers: PRES73 puts one record (REC[0] = its full length,
// NWG words given, at most NREC written in this call) on the output slot;
// PREM73 continues a record (flag 7304) or extends one on an addressable
// file. The _R twins serve the file converter.

#include <cstdint>
#include <span>
#include <string_view>

namespace tavik::support {

void PRES73(std::string_view IDGR, int32_t NWG, std::span<float> REC, int32_t& NREC,
            int32_t& IFLAG);
void PREM73(std::string_view IDGR, int32_t NWG, std::span<const int32_t> IREF, int32_t NREF,
            int32_t IPREC, std::span<const float> REC, int32_t& NREC, int32_t& IFLAG);
void PRES73_R(std::string_view IDGR, int32_t NWG, std::span<float> REC, int32_t& NREC,
              int32_t& IFLAG);
void PREM73_R(std::string_view IDGR, int32_t NWG, std::span<const int32_t> IREF, int32_t NREF,
              int32_t IPREC, std::span<const float> REC, int32_t& NREC, int32_t& IFLAG);

}  // namespace tavik::support

#pragma once
// The addressable branches of the record routines (".QIN" results databases).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavik::support {

void get_addressable(std::string_view routine, std::string_view IDGR, int32_t& NWR,
                     std::span<float> REC, int32_t LENREC, int32_t& IFLAG);
void get_more_addressable(std::string_view routine, std::string_view IDGR, int32_t& NWR,
                          std::span<const int32_t> IREF, int32_t NREF, int32_t IPT,
                          std::span<float> REC, int32_t LENREC, int32_t& IFLAG);
void put_addressable(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
                     std::span<const float> REC, int32_t& NREC, int32_t& IFLAG);
void put_more_addressable(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
                          std::span<const int32_t> IREF, int32_t NREF, int32_t IPREC,
                          std::span<const float> REC, int32_t& NREC, int32_t& IFLAG);

// n words of the record of NWG words at A from its word IPT into out; a
// record of a file in the other byte order is read whole and its texts
// turned first.
bool read_piece(std::string_view name, int32_t file, int64_t A, int32_t NWG, int32_t IPT, int32_t n,
                float* out);

// The link word of the record at address A (the word in front of it).
bool read_link(int32_t file, int32_t A, int32_t& link);

}  // namespace tavik::support

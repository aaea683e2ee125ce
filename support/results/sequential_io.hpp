#pragma once
// The sequential branches of the record routines (card-image and
// unformatted interface files). `routine` names the caller in the
// error-return line; `twin` selects the converter's variants.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavik::support {

void put_sequential(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
                    std::span<const float> REC, int32_t& NREC, int32_t& IFLAG);
void put_more_sequential(std::string_view routine, std::string_view IDGR, int32_t NWG,
                         std::span<const float> REC, int32_t& NREC, int32_t& IFLAG);
void get_sequential(std::string_view routine, bool twin, std::string& IDGR, int32_t& NWR,
                    std::span<float> REC, int32_t& LENREC, int32_t& IFLAG);
void get_more_sequential(std::string_view routine, std::string_view IDGR, int32_t& NWR, int32_t IPT,
                         std::span<float> REC, int32_t& LENREC, int32_t& IFLAG);

// A record word as a whole number: the nearest (halves away from zero),
// held to +-2E9; a NaN gives -2E9.
int32_t round_word(float v);

// True for the names of the two groups whose tails travel in 16-column
// fields and, unformatted, as one record.
bool is_wall_group(std::string_view name);
// True for "IEND" and the names that begin with "FORMAT".
bool is_control_card(std::string_view name);
// True for the names that begin with "FORMAT".
bool begins_format(std::string_view name);

}  // namespace tavik::support

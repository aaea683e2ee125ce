#pragma once
// Cards written straight onto a sequential interface file, beside the
// records of the data-group layer on the same unit: WRTCRD writes one card
// (formatted 1PE16.8 lines or unformatted records), DATTXT builds the four
// identification lines of a "DATE" card and WRDATE writes that card. The
// load-transfer, Fourier and snapshot programs share them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavik::support {

inline constexpr int32_t date_text_lines = 4;
inline constexpr int32_t date_line_length = 72;

// Fills count lines of length characters: date and time, program and
// version, computer and installation, user and account, in upper case.
// Fewer than four lines or a length below 72 leave every line blank.
//   [in] program, version, release_date (11 characters)
//   [out] lines (count entries)
void DATTXT(std::string_view program, std::string_view version, std::string_view release_date,
            int32_t count, std::span<std::string> lines, int32_t length);

// Writes one card of NW values: formatted when LFORM, else unformatted
// sequential records. "TEXT" and "DATE" cards are followed by their text
// lines, names beginning with "TD" by their coded name and text lines.
//   [in] values (NW entries; missing ones read as zero)  [in] text lines
//   [in,out] LINO: every line written adds one
//   [out] status: 0, or negative after a failed write (the card ends there)
void WRTCRD(int32_t unit, bool LFORM, std::string_view name, std::span<const float> values,
            int32_t NW, std::span<const std::string> text, int32_t& LINO, int32_t& status);

// The "DATE" card (1, 0, 4, 72 and the four lines of DATTXT) through WRTCRD.
void WRDATE(int32_t unit, bool LFORM, std::string_view program, std::string_view version,
            std::string_view release_date, int32_t& LINO, int32_t& status);

}  // namespace tavik::support

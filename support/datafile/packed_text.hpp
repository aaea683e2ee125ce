#pragma once
// Packed texts and the predefined data-group dictionary, shared by the data
// handling system and the results-file layer. A packed text is a header word
// 256 * characters + words (the words counting the header) followed by the
// characters four to a word in storage order, the last word blank-padded.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavik::support {

// The longest packed text [characters] and its word count with the header.
inline constexpr int32_t max_packed_chars = 80;
inline constexpr int32_t max_packed_words = 21;

// TXPK73: MODE 1 packs TEXT into WORDS: NCHAR := min(TEXT length, 80),
// NWORDS := (NCHAR - 1) / 4 + 2 (an 8-character keyword takes 3 words, header
// 2051); WORDS must hold NWORDS words.
// MODE 2 unpacks WORDS into TEXT (blank-padded to its length on entry):
// NWORDS := header mod 256, NCHAR := header / 256; the text is taken only when
// NWORDS > 1, 0 < NCHAR <= 80, NWORDS - 1 <= NCHAR <= 4 * (NWORDS - 1) and
// WORDS holds NWORDS words; otherwise TEXT becomes blank and NCHAR 0.
// Any other MODE does nothing.
void TXPK73(std::string& TEXT, int32_t& NCHAR, std::span<int32_t> WORDS, int32_t& NWORDS,
            int32_t MODE);

// Packs an 8-character keyword (blank-padded) into its 3 words.
std::array<int32_t, 3> pack_keyword(std::string_view keyword);
// The text of a packed text of at most 80 characters, blank-padded to
// length; blank when the header is invalid or the words do not hold it.
std::string unpack_text(std::span<const int32_t> words, size_t length = 8);

// DGRDIC: 200 slots of an 8-character name (blank-padded) and a code,
// code = 10 * data-group type + number of reference values
// (+ 100 * precision). Slots without a name are blank with code 0.
struct DataGroupSlot {
  std::string_view name;
  int32_t code;
};
inline constexpr int32_t dgrdic_slots = 200;
const std::array<DataGroupSlot, dgrdic_slots>& DGRDIC();

}  // namespace tavik::support

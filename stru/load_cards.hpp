#pragma once
// The load interface files L<n>.FEM: their names, their opening (the
// previous file is kept as ".bak" once the run completes) and the card
// writer in the four forms. A card is an 8-character name and real values,
// four to a line:
//   formatted        the name and E16.8 fields (the DATE card 1PE16.8),
//                    continuation lines after 8 blanks;
//   sequential       records of 24 bytes (name, four reals) and 72-byte
//                    text records, framed by the runtime's record markers;
//   direct, stream   every line framed by its length in one byte before and
//                    after (26 bytes a card line, 74 a text line), the byte
//                    75 before an IDENT card and 130 after an IEND card; the
//                    direct form's records of one byte are these bytes in
//                    order, so both are written as a stream.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/units.hpp"

namespace tavik::stru {

// The card writer of a run's load files, owned by the routine that writes
// them: whether cards are written (WRCARD on unit -1 turns writing off, -2
// on again), and the framed cards of each open load file collected in one
// buffer per unit, attached to the unit while the file is open and handed
// to it in blocks (the unit takes what is left at its close). The map's
// entries stay where they are, so the last unit's is kept at hand. A writer
// that goes while a file is still open hands its bytes over and detaches.
struct LoadCardWriter {
  LoadCardWriter() = default;
  LoadCardWriter(const LoadCardWriter&) = delete;
  LoadCardWriter& operator=(const LoadCardWriter&) = delete;
  ~LoadCardWriter();

  bool writing_on = true;
  std::unordered_map<int32_t, rt::StagedBytes> staged;
  int32_t last_unit = 0;            // the unit of the buffer last looked up
  rt::StagedBytes* last = nullptr;  // and that buffer
};

// The first character of prefix and number in decimal (a minus sign kept)
// in an 8-character field. A number of 10,000,000 or more leaves name blank,
// sets status -1 and writes the two refusal lines to the listing; success
// leaves status as it was.
void FILNUM(std::string_view prefix, int32_t number, std::string& name, int32_t& status);

// Opens <prefix><name><extension> on unit, new, through the run's outputs
// with the previous file kept as "<file>.bak". form_text: "FORMATTED",
// "UNFORMATTED" or "IEEE-UNFORMATTED", optionally "=<record length>"; an
// unformatted file is sequential (IACCESS 0) or framed (IACCESS 1 direct,
// 2 stream; the same bytes). Returns the open's status code (0 on success) and
// the file name.
int32_t OPNBAK(int32_t unit, std::string_view prefix, std::string_view name,
               std::string_view extension, std::string_view status_text, std::string_view form_text,
               std::string* file = nullptr);

// Writes one card of NW values in the form LFORM and IACCESS select. The
// values are padded with zeros to a multiple of four in values (room for
// three more is the caller's). Unit -1 turns card writing off, -2 on again.
//   [in,out] LINO: every line written adds one
//   [out] status: 0, or -1 after a failed write (the card ends there)
void WRCARD(LoadCardWriter& cards, int32_t unit, bool LFORM, std::string_view name,
            std::span<float> values, int32_t NW, int32_t& LINO, int32_t& status);

// The framed form's cards built in place by a writer of many cards of one
// layout: room for size bytes at the end of the unit's staged bytes, to be
// filled with framed_card_line; nullptr where the file is not framed
// binary, card writing is off or the unit takes no staged bytes (WRCARD
// then). framed_cards_added hands a full block over to the unit: false
// after a failed write.
std::byte* framed_card_room(LoadCardWriter& cards, int32_t unit, size_t size);
bool framed_cards_added(LoadCardWriter& cards, int32_t unit);

// One line of a card in the framed form: its length 24, the 8-character
// name (blanks on a continuation line), four reals, 24 again. Returns the
// byte after it.
inline std::byte* framed_card_line(std::byte* at, const char* name8, const float* v4) {
  at[0] = std::byte{24};
  std::memcpy(at + 1, name8, 8);
  std::memcpy(at + 9, v4, 16);
  at[25] = std::byte{24};
  return at + 26;
}

// One text line of a card (72 characters, blank-padded) in the file's form.
void WRCARD_TEXT(LoadCardWriter& cards, int32_t unit, bool LFORM, std::string_view line,
                 int32_t& LINO, int32_t& status);

}  // namespace tavik::stru

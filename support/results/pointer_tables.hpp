#pragma once
// Pointer tables of data groups on the current output slot: on an
// addressable file a header (the group name packed, FORMLEN, code, IPTAB,
// extents in compatible or expanded form) followed by one word per
// combination of references holding the record's address; in memory while
// the extents are unknown; on a sequential file a pointer-table card.

#include <cstdint>
#include <span>
#include <string_view>

namespace tavik::support {

// PTAB73 creates or grows the table of IDGR: ITAB[0 .. NREF-1] the requested
// extents (below 1: unknown), ICODE = 100 P + 10 IREC + NREF. IFLAG 0, 7310
// exists/has the size, 7333 reduction ignored, or an error (-7311, -7312,
// -7313, -7314, -7319, -7322, -7334, -7335, -7337).
void PTAB73(std::string_view IDGR, std::span<const int32_t> ITAB, int32_t ICODE, int32_t& IFLAG);
// PTCL73 completes a table under construction (moves it to the file).
void PTCL73(std::string_view IDGR, int32_t& IFLAG);
// PHED73 writes the header of entry IND (creating header and table space)
// or updates its extent words.
void PHED73(std::string_view IDGR, int32_t IND, int32_t NREF, int32_t& IFLAG);

// FORMLEN of a table header for the allocated extents: 5 (compatible form)
// while the extents fit its packed words, else 7 (two references) or 9.
int32_t header_form(int32_t NREF, int64_t NWALL, int64_t NWALL2, int64_t NWALL3);

// The table word of references IREF (NREF 0..3) in entry IND's table.
int64_t table_word(int32_t IND, int32_t NREF, std::span<const int32_t> IREF);

}  // namespace tavik::support

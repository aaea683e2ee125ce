#pragma once
// The interface data-type table DTYTAB: the 192 data types of the family's
// interface files (200 slots, slot 56 blank, slot 192 IEND), each with its
// category, a description and which record words hold reference numbers.
// QIFDTY walks it; QIFMLC (copying.hpp) uses the category and first field
// list to find load-case numbers.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavik::support {

inline constexpr int32_t dtytab_slots = 200;
inline constexpr int32_t dtytab_used = 192;

// One reference field of a record: its kind ("NODE", "ELEM", "LOAD" ...), its
// word position in the record (word 1 is the word count; -1 = a trailing
// list) and its number kind (1, 2 or 3; in GNODE and GELMNT1 1 marks the
// internal and 2 the external number).
struct DataTypeField {
  std::string_view KIND;  // 4 characters
  int32_t POS = 0;
  int32_t NUM = 0;
};

// One slot of the table as QIFDTY returns it.
struct DataTypeEntry {
  std::string NAME;  // 8 characters, blank-padded
  std::string CAT;   // 4 characters: GENE, HIER, MODL, LOAD, RESU, SERI, WHYD, MELE, SOIL
  std::string DESC;  // up to 50 characters
  int32_t FLAG1 = 0, FLAG2 = 0, FLAG3 = 0;
  int32_t NSEC = 0;   // secondary identification fields
  int32_t NPRIM = 0;  // primary reference fields = the group's reference count NREF
  int32_t NPTR = 0;   // pointer fields (length of the second list)
  std::array<DataTypeField, 3> first{};   // NPRIM + NSEC fields
  std::array<DataTypeField, 5> second{};  // NPTR fields
};

// Walk position of QIFDTY (the slot returned last; 0 before the first call).
struct DataTypeCursor {
  int32_t slot = 0;
};
inline DataTypeCursor data_type_cursor;

// IOP 1: first slot; 2: next slot; 0 or less: look NAME up (not found:
// IFLAG -4, NAME unchanged). A blank slot, or a walk past slot 200, gives
// NAME "????????" and IFLAG -3; slot 192 (IEND) gives IFLAG 1; any other
// slot IFLAG 0. [in,out] NAME, [out] ENTRY (ENTRY.NAME = NAME), [out] IFLAG.
void QIFDTY(int32_t IOP, std::string& NAME, DataTypeEntry& ENTRY, int32_t& IFLAG);

}  // namespace tavik::support

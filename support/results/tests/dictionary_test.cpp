// The data-group look-ups against the predefined dictionary and the
// directory, and the machine constants.

#include <gtest/gtest.h>

#include <bit>

#include "support/results/results_state.hpp"

namespace tavik::support {
namespace {

TEST(Dictionary, LookUpsGiveTypeAndReferencesOfTheCode) {
  results_layer = ResultsLayer{};
  struct Case {
    const char* name;
    int32_t flag, irec, nref;
  } cases[] = {{"TEXT", rf::PREDEFINED_ABSENT, 4, 0},    {"GNODE", rf::PREDEFINED_ABSENT, 3, 1},
               {"BNLOAD", rf::PREDEFINED_ABSENT, 5, 2},  {"CPDATA", rf::PREDEFINED_ABSENT, 0, 0},
               {"AMDLOAD", rf::PREDEFINED_ABSENT, 0, 3}, {"", rf::PREDEFINED_ABSENT, 0, 0},
               {"NOSUCH", rf::UNKNOWN_GROUP, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t IND = -1, NREF = -1, IREC = -1, IFLAG = -1;
    IDGR73(c.name, IND, NREF, IREC, IFLAG);
    EXPECT_EQ(IFLAG, c.flag);
    EXPECT_EQ(IND, 0);
    EXPECT_EQ(IREC, c.irec);
    EXPECT_EQ(NREF, c.nref);
  }
}

TEST(Dictionary, EachLookUpSearchesItsOwnFileFirst) {
  results_layer = ResultsLayer{};
  ResultSlots& s = results_layer.slots;
  DGRDIR& d = results_layer.dir;
  s.ISLIN = 1;
  s.ISLOUT = 2;
  s.NUMSL[1] = 4;
  s.NUMSL[2] = 5;
  // The same name on both files, and a group only on a third file.
  d.NGROUP = 3;
  d.DGRNAM[1] = "GCOORD  ";
  d.entry[1].IFTAB = 5;
  d.entry[1].NRTAB = 21;
  d.DGRNAM[2] = "GCOORD  ";
  d.entry[2].IFTAB = 4;
  d.entry[2].NRTAB = 21;
  d.DGRNAM[3] = "MYOWN   ";
  d.entry[3].IFTAB = 9;
  d.entry[3].NRTAB = 241;
  int32_t IND = 0, NREF = 0, IREC = 0, IFLAG = 0;
  IDGR73("GCOORD", IND, NREF, IREC, IFLAG);
  EXPECT_EQ(IND, index_of_entry(2));
  IDGO73("GCOORD", IND, NREF, IREC, IFLAG);
  EXPECT_EQ(IND, index_of_entry(1));
  // Only on another file: the writer's look-up takes its type (code 241:
  // double precision, type 4, one reference; the precision is not returned).
  IDGO73("MYOWN", IND, NREF, IREC, IFLAG);
  EXPECT_EQ(IFLAG, rf::PREDEFINED_ABSENT);
  EXPECT_EQ(IND, 0);
  EXPECT_EQ(IREC, 4);
  EXPECT_EQ(NREF, 1);
  IDGR73("MYOWN", IND, NREF, IREC, IFLAG);
  EXPECT_EQ(IFLAG, rf::UNKNOWN_GROUP);
}

TEST(Dictionary, MachineConstantsHaveTheirBitPatterns) {
  const uint32_t want[] = {0x00800001u, 0x7F000000u, 0x33800000u, 0x34000000u, 0x3E9A2099u};
  for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(std::bit_cast<uint32_t>(R1MACH(i)), want[i - 1]) << i;
  EXPECT_EQ(R1MACH(4), 0x1p-23f);
  EXPECT_EQ(R1MACH(2), 0x1p127f);
}

}  // namespace
}  // namespace tavik::support

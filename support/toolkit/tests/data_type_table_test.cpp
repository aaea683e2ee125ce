// The interface data-type table: its walk and look-up, the rows the toolkit
// relies on, and its agreement with the results layer's own dictionary on
// the number of reference values of every group both know.

#include "support/toolkit/data_type_table.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/datafile/packed_text.hpp"

namespace tavik::support {
namespace {

TEST(DataTypeTable, AWalkEndsAtIendAndThenHandsOutNoName) {
  std::string name;
  DataTypeEntry e;
  int32_t iflag = 9, named = 0, blank = 0;
  QIFDTY(1, name, e, iflag);
  EXPECT_EQ(name, "IDENT   ");
  for (int32_t slot = 2; slot <= 192; ++slot) {
    if (iflag == 0) ++named;
    if (iflag == -3) ++blank;
    QIFDTY(2, name, e, iflag);
  }
  EXPECT_EQ(name, "IEND    ");
  EXPECT_EQ(iflag, 1);
  EXPECT_EQ(named, 190);  // slots 1 ... 191 but the blank slot 56
  EXPECT_EQ(blank, 1);
  QIFDTY(2, name, e, iflag);
  EXPECT_EQ(name, "????????");
  EXPECT_EQ(iflag, -3);
  for (int k = 0; k < 20; ++k) QIFDTY(2, name, e, iflag);  // past slot 200
  EXPECT_EQ(iflag, -3);
}

TEST(DataTypeTable, LookUpGivesTheRowsFieldsAndRefusesAnUnknownName) {
  std::string name = "GELREF1";
  DataTypeEntry e;
  int32_t iflag = 9;
  QIFDTY(0, name, e, iflag);
  EXPECT_EQ(iflag, 0);
  EXPECT_EQ(e.CAT, "MODL");
  EXPECT_EQ(e.DESC, "Element - references");
  EXPECT_EQ(e.NPTR, 5);
  EXPECT_EQ(e.second[2].KIND, "TRAN");
  EXPECT_EQ(e.second[2].POS, -1);
  EXPECT_EQ(e.second[2].NUM, 3);
  name = "BEUSLO";
  QIFDTY(0, name, e, iflag);
  EXPECT_EQ(e.CAT, "LOAD");
  EXPECT_EQ(e.first[0].KIND, "LOAD");
  EXPECT_EQ(e.first[1].KIND, "ELEM");
  EXPECT_EQ(e.first[1].POS, 6);
  name = "NOSUCH";
  QIFDTY(0, name, e, iflag);
  EXPECT_EQ(iflag, -4);
  EXPECT_EQ(name, "NOSUCH");
}

TEST(DataTypeTable, PrimaryFieldsAreTheDictionarysReferenceCounts) {
  std::string name;
  DataTypeEntry e;
  int32_t iflag = 0, compared = 0;
  for (QIFDTY(1, name, e, iflag); iflag != 1; QIFDTY(2, name, e, iflag)) {
    if (iflag != 0) continue;
    for (const DataGroupSlot& g : DGRDIC())
      if (g.name == name) {
        EXPECT_EQ(e.NPRIM, g.code % 10) << name;
        ++compared;
      }
    // Every load group is addressed by its load case first.
    if (e.CAT == "LOAD" && e.NPRIM > 0) {
      EXPECT_EQ(e.first[0].KIND, "LOAD") << name;
    }
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace tavik::support

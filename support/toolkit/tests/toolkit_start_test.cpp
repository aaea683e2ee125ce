// The toolkit's start: the registry it leaves, the order in which scratch
// arrays are then handed out, and its refusals of too many MD-files.

#include <gtest/gtest.h>

#include "support/toolkit/tests/toolkit_test_support.hpp"

namespace tavik::support {
namespace {

using toolkit_testing::ToolkitTest;
using Start = ToolkitTest;

TEST_F(Start, TenArraysBecomeThirtyWithTheToolkitsOwnSeven) {
  int32_t nscr = 10;
  std::vector<int32_t> units{-12, -13};
  const std::array<int32_t, 2> iucd{7, 8};
  int32_t ierr = 5;
  QIFTOL(toolkit_testing::log_unit, toolkit_testing::log_unit, nscr, iucd, 2, units, ierr);
  EXPECT_EQ(ierr, 0) << log_text();
  EXPECT_EQ(nscr, 30);
  for (int32_t s = 1; s <= 99; ++s) {
    SCOPED_TRACE(::testing::Message() << "slot " << s);
    const ScratchSlot& slot = toolkit_registry.SCRREG[s];
    if (s >= 7 && s <= 10) {
      EXPECT_EQ(slot.state, 2);
      EXPECT_EQ(slot.owner, "QIFTOL");
    } else {
      EXPECT_EQ(slot.state, s <= 30 ? 0 : -2);
    }
  }
  EXPECT_EQ(toolkit_registry.MDUNIT[0], 2);
  EXPECT_EQ(toolkit_registry.MDUNIT[1], 12);
  EXPECT_EQ(toolkit_registry.MDUNIT[2], 13);
  EXPECT_TRUE(log_has("Qiftool    version 8.3-10   17-OCT-2023"));
}

TEST_F(Start, AHundredArraysHandOutOneToNineThenFiftyOne) {
  ASSERT_EQ(start_toolkit(), 0) << log_text();
  for (int32_t s = 10; s <= 50; ++s)
    EXPECT_EQ(toolkit_registry.SCRREG[s].owner,
              s == 10 || s >= 45 ? std::string("QIFTOL") : std::string("VETRAK"))
        << s;
  std::vector<int32_t> handed;
  for (int k = 0; k < 10; ++k) {
    int32_t slot = 0, ierr = 0;
    SCRGET("TEST", "A TEST ARRAY", slot, ierr);
    ASSERT_EQ(ierr, 0);
    handed.push_back(slot);
  }
  EXPECT_EQ(handed, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 51}));
}

TEST_F(Start, TooManyMdFilesAreRefused) {
  struct Case {
    int32_t nmd, ierr;
    const char* line;
  };
  // 99 MD-files pass the toolkit's own check; the data handling system opens at most 25.
  for (const Case c : {Case{100, -1, "*****      NMD=     100, MAX=    99     *****"},
                       Case{99, -3, "*****    CANNOT INITIATE I/O SYSTEM     *****"},
                       Case{26, -3, "*****    CANNOT INITIATE I/O SYSTEM     *****"}}) {
    SCOPED_TRACE(::testing::Message() << "NMD = " << c.nmd);
    toolkit_testing::reset_toolkit_state();
    EXPECT_EQ(start_toolkit(100, c.nmd), c.ierr);
    EXPECT_TRUE(log_has(c.line)) << log_text();
    EXPECT_TRUE(log_has("ERROR RETURN FROM QIFTOL, ERROR FLAG ="));
  }
}

TEST_F(Start, ASecondStartChangesNothing) {
  ASSERT_EQ(start_toolkit(), 0);
  int32_t slot = 0, ierr = 0;
  SCRGET("TEST", "KEPT", slot, ierr);
  EXPECT_EQ(start_toolkit(), 0);
  EXPECT_EQ(toolkit_registry.SCRREG[slot].state, 1);
  EXPECT_EQ(INICNT(), 1);
}

}  // namespace
}  // namespace tavik::support

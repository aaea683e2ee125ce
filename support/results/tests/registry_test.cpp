// The toolkit registries: scratch arrays, the index stack, file types and
// the version record.
#include <gtest/gtest.h>

#include <string>

#include "runtime/units.hpp"
#include "support/results/toolkit_registry.hpp"
#include "support/run/message.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

// Checks the toolkit's process-wide bookkeeping through its calls and directly through the state
// they leave in toolkit_registry. The tests share that global and the message module, so the
// fixture puts both back to their initial values before each test. Each test then starts the part
// it needs, the scratch registry or the index stack, before using it.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    toolkit_registry = ToolkitRegistry{};
    message_module = MessageModule{};
  }
};

TEST_F(Registry, SmallStartFreesThirtyArraysButTheToolkitsOwn) {
  setup_scratch_registry(30);
  for (int32_t n = 1; n <= 99; ++n) {
    SCOPED_TRACE(n);
    // State -2 marks a slot beyond the 30 asked for, 2 a slot reserved for the toolkit and 0 a
    // free one. Slots count from 1, so n indexes SCRREG directly.
    const int32_t want = n > 30 ? -2 : (n >= 7 && n <= 10) ? 2 : 0;
    EXPECT_EQ(toolkit_registry.SCRREG[static_cast<size_t>(n)].state, want);
  }
}

TEST_F(Registry, LargeStartHandsOutOneToNineThenFiftyOne) {
  setup_scratch_registry(100);
  EXPECT_EQ(toolkit_registry.SCRREG[45].owner, "QIFTOL");
  EXPECT_EQ(toolkit_registry.SCRREG[44].owner, "VETRAK");
  int32_t slot = 0, ierr = 0;
  // Slots 10 to 50 are passed over: after nine requests the tenth is answered with 51.
  for (int32_t want : {1, 2, 3, 4, 5, 6, 7, 8, 9, 51}) {
    SCRGET("PTAB73", "POINTER TABLE", slot, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(slot, want);
  }
}

TEST_F(Registry, FreeAllLeavesReservedSlotsAndFindSearchesFromTheHint) {
  setup_scratch_registry(30);
  int32_t slot = 0, ierr = 0;
  // The same description is filed in slots 1 and 3, so the search below can show that its starting
  // point matters.
  SCRGET("PTAB73", "POINTER TABLE GCOORD", slot, ierr);
  SCRGET("PTAB73", "POINTER TABLE GNODE", slot, ierr);
  SCRGET("PTAB73", "POINTER TABLE GCOORD", slot, ierr);
  ASSERT_EQ(slot, 3);
  std::string desc = "POINTER TABLE GCOORD";
  // Starting at 2 steps over the match in slot 1; the description comes back at a length of 50.
  slot = 2;
  SCRFND("PTAB73", desc, slot, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(slot, 3);  // hint 2: slots 2..99 first
  EXPECT_EQ(desc.size(), 50u);
  // -1 frees all but the reserved slots. The single calls after it show the refusals: -2 for
  // reserved slot 10, 1 for slot 3, which is free already, and -1 for 100, past the last slot.
  SCRFRE(-1, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(toolkit_registry.SCRREG[10].state, 2);
  EXPECT_EQ(toolkit_registry.SCRREG[3].state, 0);
  SCRFRE(10, ierr);
  EXPECT_EQ(ierr, -2);
  SCRFRE(3, ierr);
  EXPECT_EQ(ierr, 1);
  SCRFRE(100, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST_F(Registry, FileTypeKeywords) {
  tavik::testing::TempWorkdir dir;
  constexpr int32_t log_unit = 30;
  tavik::testing::open_output(log_unit, "log.txt");
  int32_t in = 5, out = log_unit, nstars = 0, mstaru = 1;
  UNITPR(1, in, out);
  MESSAG(log_unit, nstars, mstaru);
  struct Case {
    const char* type;
    const char* ext;
  } cases[] = {{"FEM-FILES", ".FEM"}, {"SET-QIN", ".QIN"}, {"QIU", ".QIU"}, {"SET-XYZ", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Question marks make leftovers visible: the whole field must be overwritten, so .FEM comes
    // back with 16 blanks after it and an unknown type as 20 blanks.
    std::string ext(20, '?');
    QIFEXT(c.type, ext);
    std::string want = c.ext;
    want.resize(20, ' ');
    EXPECT_EQ(ext, want);
  }
  (void)rt::close_unit(log_unit);
  // The log is read only after its unit is closed, so that the message is in the file by then.
  const auto lines = tavik::testing::read_lines("log.txt");
  bool said = false;
  for (const auto& l : lines)
    said |= l.find("QIFEXT called with unknown file type: SET-XYZ") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST_F(Registry, TwoHundredPushesAndPopsInOrder) {
  IRESET();
  EXPECT_EQ(IEMPTY(), -1);
  for (int32_t k = 1; k <= 200; ++k) IPUSH(k);
  EXPECT_EQ(IEMPTY(), 0);
  // Popping runs backwards because the last index pushed comes off first: 200, then 199, down to
  // 1.
  for (int32_t k = 200; k >= 1; --k) {
    int32_t v = 0;
    IPOP(v);
    ASSERT_EQ(v, k);
  }
  EXPECT_EQ(IEMPTY(), -1);
}

TEST_F(Registry, VersionRecordFieldsAreCutToTheCallersLength) {
  // The length of each string passed in is the field length of the answer. The x fill in t1 and t2
  // would show up if a field without text were left untouched instead of blanked.
  std::string name(7, ' '), title(100, ' '), version(10, ' '), t1(10, 'x'), t2(100, 'x'),
      date(11, ' ');
  QIFTOOLD(name, title, version, t1, t2, date);
  EXPECT_EQ(name, "QIFTOOL");
  EXPECT_EQ(title.substr(0, 29), "Quarn Interface File Toolkit ");
  EXPECT_EQ(version, "8.3-10    ");
  EXPECT_EQ(t1, std::string(10, ' '));
  EXPECT_EQ(date, "17-OCT-2023");
}

}  // namespace
}  // namespace tavik::support

// The report of the numeric model against GNU Fortran's own output of the
// same report from the compiler's intrinsics (tests/data/machine_report.f90,
// run once; its output kept beside it).

#include "support/toolkit/machine_report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

TEST(MachineReport, IsGnuFortransReportByteForByte) {
  testing::TempWorkdir work("prmach");
  rt::OpenSpec spec;
  spec.file = "report.txt";
  spec.status = rt::FileStatus::Replace;
  ASSERT_TRUE(rt::open_unit(21, spec).ok());
  ASSERT_TRUE(PRMACH(21).ok());
  ASSERT_TRUE(rt::close_unit(21).ok());
  EXPECT_EQ(testing::read_all("report.txt"),
            testing::read_all(std::string(TAVIK_TEST_DATA) + "/machine_report.txt"));
}

TEST(MachineReport, AFailedWriteIsReported) {
  EXPECT_FALSE(PRMACH(77).ok());  // a unit never opened refuses the write
}

}  // namespace
}  // namespace tavik::support

#include "fourier/fourier_parameters.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "runtime/units.hpp"
#include "support/run/command_line.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::stop_status;
using tavik::testing::write_file;

class FourierParameters : public ::testing::Test {
 protected:
  void SetUp() override {
    fourier_scalars = {};
    support::parsed_argument_list = {};
    support::parsed_argument_list.out = &parse_messages_;
    write_file("runs.inp", "run1.inp\n");
  }
  void TearDown() override {
    (void)rt::close_unit(input_unit);
    support::parsed_argument_list = {};
    fourier_scalars = {};
  }
  // Reads the parameters of the run "case" from the given command text;
  // returns the stop status, or -1 when the routine returned.
  int read(const std::string& keywords) {
    if (!keywords.empty()) {
      EXPECT_GE(support::ParseArgText(keywords), 0);
    }
    return stop_status([] { read_fourier_parameters(input_unit, print_unit, "case"); });
  }
  std::vector<std::string> listing() { return listing_.lines(); }

  std::ostringstream parse_messages_;
  tavik::testing::TempWorkdir dir_{"fourier_parameters"};
  tavik::testing::CapturedUnit listing_{print_unit, "listing.txt"};
};

TEST_F(FourierParameters, KeywordsOverTheDefaultsAndTheRunListOfTheRunName) {
  write_file("case.inp", "run1.inp\n");
  ASSERT_EQ(read("/NFREQS=202 /LOAD_NFREQS=-1 /T2=10 /T5=4 /USE=dis /LENGTH_SCALE=2.5 /FILTER=3"),
            -1);
  const FourierScalars& s = fourier_scalars;
  EXPECT_EQ(s.NFREQS, 201);
  EXPECT_EQ(s.NFREQS_LOAD, -1);
  EXPECT_EQ(s.NEXTRA, 2);
  EXPECT_FLOAT_EQ(s.EXTRA[0], 6.2831855f / 10.0f);
  EXPECT_FLOAT_EQ(s.EXTRA[1], 6.2831855f / 4.0f);
  EXPECT_EQ(s.RAO_USE, "DIS");
  EXPECT_EQ(s.LENGTH_SCALE, 2.5f);
  EXPECT_EQ(s.NFILTER, 3);
  EXPECT_EQ(s.NW2, 5);  // defaults stay
  EXPECT_EQ(s.MASS_SCALE, 1.0f);
  EXPECT_FALSE(s.WRITE5PFILE);
  EXPECT_TRUE(rt::inquire_unit(input_unit).opened);  // the run list is open
  const auto lines = listing();
  EXPECT_TRUE(any_line_has(lines, "WARNING: NFREQS reduced to 201 - maximum allowed value"));
  EXPECT_TRUE(any_line_has(lines, "runs=case"));
  EXPECT_TRUE(any_line_has(lines, "Rigid body motions from displacement time records"));
}

TEST_F(FourierParameters, NamelistCountsExtraFrequenciesUpToTheFirstZero) {
  write_file("case.inp",
             "&FOURIER_PARAMETERS NFREQS=202, NEXTRA=3, EXTRA=0.5, 0.0, 0.7, RAO_USE='vel',\n"
             " WRITE5PFILE=T, HS_REMOVED=.TRUE. /\n");
  ASSERT_EQ(read("/RUNS=runs"), -1);
  const FourierScalars& s = fourier_scalars;
  EXPECT_EQ(s.NFREQS, 202);  // only the keyword is capped
  EXPECT_EQ(s.NEXTRA, 1);
  EXPECT_EQ(s.EXTRA[0], 0.5f);
  EXPECT_EQ(s.RAO_USE, "VEL");
  EXPECT_TRUE(s.WRITE5PFILE);
  EXPECT_TRUE(s.HS_REMOVED);
  const auto lines = listing();
  EXPECT_TRUE(any_line_has(lines, "runs=runs"));
  EXPECT_TRUE(any_line_has(lines, "Rigid body motions from velocity time records"));
}

TEST_F(FourierParameters, BadInputStopsWithItsLine) {
  struct Case {
    std::string parameters, keywords, line;
  };
  const std::vector<Case> cases{
      {"&FOURIER_PARAMETERS NFREQS=x /\n", "/RUNS=runs", "ERROR: Error in namelist"},
      {"&FOURIER_PARAMETERS LENGTH_SCALE=NaN /\n", "/RUNS=runs", "ERROR: Error in namelist"},
      {"", "/RUNS=runs", "does not exist"},
      {"&FOURIER_PARAMETERS /\n", "/RUNS=absent", "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters + c.keywords);
    SetUp();
    std::filesystem::remove("case.inp");
    if (!c.parameters.empty()) write_file("case.inp", c.parameters);
    tavik::testing::CapturedUnit listing(print_unit, "stop.txt");
    EXPECT_EQ(read(c.keywords), 2);
    EXPECT_TRUE(any_line_has(listing.lines(), c.line));
    (void)rt::close_unit(input_unit);
  }
}

}  // namespace
}  // namespace tavik::fourier

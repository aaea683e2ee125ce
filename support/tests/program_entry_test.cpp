#include "support/run/program_entry.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/command_line.hpp"
#include "support/run/exit_program.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

namespace fs = std::filesystem;

class ProgramEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    parsed_argument_list = ParsedArgumentList{};
    parsed_argument_list.out = &out;
  }
  void TearDown() override { parsed_argument_list = ParsedArgumentList{}; }
  static std::string arg(std::string_view name) {
    std::string v(60, ' ');
    int32_t st = 0;
    GetKnownArg(name, v, st);
    return std::string(rt::trim_right(v));
  }
  std::ostringstream out;
};

TEST_F(ProgramEntry, ExitStatusOfEachWayToEnd) {
  struct Case {
    const char* what;
    MainRoutine main;
    int status;
  };
  const Case cases[] = {
      {"returns", [] {}, 0},
      {"complete job", [] { exit_program(0); }, 0},
      {"error stop", [] { error_stop(); }, 2},
      {"support failure", [] { exit_program(1); }, 1},
      {"wave-component file", [] { exit_program(6); }, 6},
      {"escaped exception", [] { throw std::runtime_error("broken"); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(program_entry("TAVIK_SOLVE", std::vector<std::string>{}, c.main), c.status);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (std::string_view(c.what) == "escaped exception") {
      EXPECT_EQ(err, "ERROR: TAVIK_SOLVE: broken\n");
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

TEST_F(ProgramEntry, ParsesTheCommandLineBeforeTheMainRoutine) {
  std::string name, input, header, argfile;
  const char* argv[] = {"/usr/bin/tavik_solve", "/INPUT=run1", "/ARGFILE=my args.txt"};
  const int status = program_entry("TAVIK_SOLVE", 3, const_cast<char**>(argv), [&] {
    name = arg("NAME");
    input = arg("INPUT");
    header = arg("HEADER");
    argfile = arg("ARGFILE");
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(name, "TAVIK_SOLVE");
  EXPECT_EQ(input, "run1");
  EXPECT_EQ(header, "NONE");
  EXPECT_EQ(argfile, "my args.txt");  // a value with a blank stays one value
  EXPECT_EQ(out.str(), "");
}

TEST(CommandText, BuiltAsTheProgramsExpect) {
  EXPECT_EQ(build_command_text("TAVIK_SOLVE", ""), "/NOHEADER /NAME=TAVIK_SOLVE");
  EXPECT_EQ(build_command_text("YORL_MESH", "/INPUT=run1"), "/NOHEADER /NAME=YORL_MESH/INPUT=run1");
  EXPECT_EQ(user_command_text({"run1", "/INPUT=x"}), "run1 /INPUT=x");
  EXPECT_EQ(user_command_text({"/A=b c", "/B='d e'", "/C=say \"x y\""}),
            "/A=\"b c\" /B='d e' /C='say \"x y\"'");
}

TEST_F(ProgramEntry, StopClosesUnitsSoBufferedListingIsWritten) {
  tavik::testing::TempWorkdir wd("entry");
  const fs::path listing = wd.dir() / "run.LIS";
  const int status = program_entry("TAVIK_SOLVE", std::vector<std::string>{}, [&] {
    rt::OpenSpec open_spec;
    open_spec.file = listing.string();
    open_spec.status = rt::FileStatus::Replace;
    ASSERT_TRUE(rt::open_unit(6, open_spec).ok());
    rt::write_text_record(6, " ERROR: bad input");
    exit_program(6);
  });
  EXPECT_EQ(status, 6);
  EXPECT_FALSE(rt::is_open(6) && !rt::inquire_unit(6).name.empty());
  std::ifstream in(listing);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, " ERROR: bad input");
  fs::remove(listing);
}

TEST(MessageBox, GoesToStandardErrorWithoutWaiting) {
  struct Case {
    int32_t type;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {100, "Done   ", "Information: Done\n"},
      {101, std::string_view("Careful\0\0", 9).data(), "Warning: Careful\n"},
      {102, "Error opening run.inp", "Error: Error opening run.inp\n"},
      {110, "Help text", "Help: Help text\n"},
      {7, "No caption", "No caption\n"},
      {102, "    ", "Error: \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ::testing::internal::CaptureStderr();
    ShowMessageBox(c.type, std::string_view(c.text, c.type == 101 ? 9 : std::strlen(c.text)));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.shown);
  }
  int32_t result = 5;
  EXPECT_EQ(MsgWindowExists(result), 0);
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace tavik::support

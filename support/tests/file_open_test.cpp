#include "support/run/file_open.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

using tavik::testing::read_all;
using tavik::testing::write_file;

class FileOpenTest : public ::testing::Test {
 protected:
  tavik::testing::TempWorkdir dir_;
};

TEST_F(FileOpenTest, NewFileMovesTheOldOneToBak) {
  write_file("x.dat", "first\n");
  int32_t ierr = -5;
  OPNFIL(40, "", "x.dat", "", "NEW", "FORMATTED", ierr);
  ASSERT_EQ(ierr, 0);
  rt::write_text_record(40, "second");
  (void)rt::close_unit(40);
  EXPECT_EQ(read_all("x.dat.bak"), "first\n");
  EXPECT_EQ(read_all("x.dat"), "second\n");

  OPNFIL(40, "", "x", ".dat", "NEW", "FORMATTED", ierr);  // a second run replaces the backup
  ASSERT_EQ(ierr, 0);
  (void)rt::close_unit(40);
  EXPECT_EQ(read_all("x.dat.bak"), "second\n");
  EXPECT_EQ(read_all("x.dat"), "");

  OPNFIL(41, "", "fresh.lis", "", "PRINT", "FORMATTED", ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FALSE(std::filesystem::exists("fresh.lis.bak"));
}

TEST_F(FileOpenTest, AppendStartsAtTheEndAndOldAtTheStart) {
  write_file("a.txt", "one\n");
  int32_t ierr = 0;
  OPNFIL(42, "", "a.txt", "", "APPEND", "FORMATTED", ierr);
  ASSERT_EQ(ierr, 0);
  rt::write_text_record(42, "two");
  (void)rt::close_unit(42);
  EXPECT_EQ(read_all("a.txt"), "one\ntwo\n");

  OPNFIL(42, "", "a.txt", "", "OLD", "FORMATTED", ierr);
  std::string record;
  ASSERT_TRUE(rt::read_text_record(42, record).ok());
  EXPECT_EQ(record, "one");
  (void)rt::close_unit(42);

  OPNFIL(43, "", "a.txt", "", "READ", "FORMATTED", ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_FALSE(rt::write_text_record(43, "refused").ok());
}

TEST_F(FileOpenTest, FormWordsScratchAndUnknownModes) {
  int32_t ierr = 0;
  OPNFIL(44, "", "data.bin", "", "UNKNOWN", "UNFORMATTED=2048", ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(rt::inquire_unit(44).form, rt::Form::Unformatted);
  OPNFIL(45, "", "ieee.bin", "", "UNKNOWN", "IEEE-UNFORMATTED", ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(rt::inquire_unit(45).form, rt::Form::Unformatted);

  OPNFIL(46, "", "ignored.name", "", "SCRATCH", "FORMATTED", ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FALSE(std::filesystem::exists("ignored.name"));

  ierr = 123;
  OPNFIL(47, "", "x", "", "LATER", "FORMATTED", ierr);  // not a mode word: nothing happens
  EXPECT_EQ(ierr, 123);
  EXPECT_FALSE(rt::is_open(47));

  OPNFIL(47, "", "missing.dat", "", "OLD", "FORMATTED", ierr);
  EXPECT_EQ(ierr, 29);
  std::string text;
  IOSTXT(ierr, text);
  EXPECT_EQ(rt::trim_right(text), "    29:FILE NOT FOUND");

  // The wrappers: blank mode reads an existing file, OPNFMT's NEW is a print file.
  write_file("w.txt", "w\n");
  OPNOLD(48, "", "w", ".txt", " ", "FORMATTED", ierr);
  EXPECT_EQ(ierr, 0);
  OPNFMT(49, "", "w", ".txt2", "NEW", ierr);
  EXPECT_EQ(ierr, 0);
  int32_t ist = -9;
  CLSUNI(49, ist);
  EXPECT_EQ(ist, 0);
}

// An input that is not a regular file is refused at once, never read: a
// FIFO would block the open for ever, a device would feed endless data.
TEST_F(FileOpenTest, InputsOpenOnlyFromRegularFiles) {
  std::filesystem::create_directory("folder.pln");
  ASSERT_EQ(::mkfifo("pipe.inp", 0600), 0);
  write_file("plain.inp", "x\n");
  struct Case {
    const char* name;
    int32_t ierr;
    const char* problem;
  };
  const Case cases[] = {
      {"plain.inp", 0, "cannot be opened for reading"},
      {"folder.pln", 30, "is a directory, not a regular file"},
      {"pipe.inp", 30, "is a FIFO (named pipe), not a regular file"},
      {"/dev/zero", 30, "is a character device, not a regular file"},
      {"missing.inp", 29, "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* mode : {"OLD", "READ"}) {
      int32_t ierr = -5;
      OPNFIL(48, "", c.name, "", mode, "FORMATTED", ierr);
      EXPECT_EQ(ierr, c.ierr) << mode;
      (void)rt::close_unit(48);
    }
    EXPECT_EQ(input_file_problem(c.name), c.problem);
  }
}

TEST_F(FileOpenTest, UnreadableRecordLengthIsAReadError) {
  int32_t ierr = 0;
  OPNFIL(49, "", "data.bin", "", "UNKNOWN", "UNFORMATTED=2x4", ierr);
  EXPECT_EQ(ierr, 64);  // INPUT CONVERSION ERROR
  EXPECT_FALSE(rt::is_open(49));
  EXPECT_FALSE(std::filesystem::exists("data.bin"));
}

TEST_F(FileOpenTest, FailedBakRenameStopsWithStatusOne) {
  write_file("y.dat", "old\n");
  std::filesystem::create_directories("y.dat.bak/inside");  // a non-empty folder cannot be replaced
  int32_t ierr = 0;
  EXPECT_EQ(
      tavik::testing::stop_status([&] { OPNFIL(50, "", "y.dat", "", "NEW", "FORMATTED", ierr); }),
      1);
  EXPECT_EQ(read_all("y.dat"), "old\n");
}

TEST_F(FileOpenTest, NamesRenamesAndStatusTexts) {
  EXPECT_EQ(rt::trim_right(MAKFNM("dir\\", "run", ".LIS")), "dir\\run.LIS");
  EXPECT_EQ(MAKFNM("ab ", "cd", "ef", 5), "abcde");
  int32_t ist = 0;
  RENFIL("not_there", "elsewhere", ist);
  EXPECT_EQ(ist, 1);
  RENFIL(std::string(256, 'n'), "b", ist);
  EXPECT_EQ(ist, -2);

  std::string text(80, '?');
  IOSTXT(9999, text);
  EXPECT_EQ(text.substr(0, 36), "OPERATING SYSTEM MESSAGE NO.:   9999");
  std::string shortt(30, '?');
  IOSTXT(9999, shortt);
  EXPECT_EQ(rt::trim_right(shortt), "OPERATING SYSTEM MESSAGE NO.:");
  std::string t616;
  IOSTXT(616, t616);
  EXPECT_EQ(rt::trim_right(t616), "   616:INVALID NUMBER IN INPUT");
}

TEST_F(FileOpenTest, ScratchNameIsClaimedExclusively) {
  file_open_state = FileOpenState{};
  ::setenv("TMPDIR", dir_.dir().c_str(), 1);
  const std::string name(rt::trim_right(TMPNAM()));
  EXPECT_EQ(TMPNAM(), rt::fixed(name, 80));  // fixed for the process
  const std::string prefix = dir_.dir().string() + "/";
  ASSERT_EQ(name.substr(0, prefix.size()), prefix);
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // user name (or TMP), four digits of the process id, then the random part
  const std::string own = name.substr(prefix.size());
  EXPECT_GE(own.size(), 4u + 6u);
  file_open_state = FileOpenState{};
  EXPECT_NE(rt::trim_right(TMPNAM()), name);  // a second claim gets another name
  ::unsetenv("TMPDIR");
}

// A name that cannot be claimed is never handed out: the folder does not
// exist, or the prefix leaves no room for the random suffix.
TEST_F(FileOpenTest, ScratchNameThatCannotBeClaimedStopsTheRun) {
  const std::string cases[] = {dir_.dir().string() + "/no/such/folder",
                               dir_.dir().string() + "/" + std::string(80, 'd')};
  for (const std::string& tmpdir : cases) {
    SCOPED_TRACE(tmpdir);
    file_open_state = FileOpenState{};
    ::setenv("TMPDIR", tmpdir.c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(tavik::testing::stop_status([] { (void)TMPNAM(); }), 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error: TMPNAM: "), std::string::npos);
    EXPECT_FALSE(file_open_state.scratch_name.has_value());
  }
  ::unsetenv("TMPDIR");
  file_open_state = FileOpenState{};
}

}  // namespace
}  // namespace tavik::support

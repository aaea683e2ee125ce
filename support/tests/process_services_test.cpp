#include "support/run/process_services.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/run/system_queries.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

namespace fs = std::filesystem;
using tavik::testing::read_all;
using tavik::testing::write_file;

class ProcessServices : public ::testing::Test {
 protected:
  tavik::testing::TempWorkdir wd_{"procsvc"};
};

TEST_F(ProcessServices, RunCommandWaitsAndDeleteFileRemoves) {
  RunCommand({"/bin/sh", "-c", "sleep 0.2; echo x > done.txt"});
  EXPECT_TRUE(fs::exists("done.txt"));   // the command has ended when RunCommand returns
  RunCommand({"/nonexistent/command"});  // not started: nothing reported
  RunCommand({});
  EXPECT_TRUE(delete_file("done.txt   "));
  EXPECT_FALSE(fs::exists("done.txt"));
  EXPECT_TRUE(delete_file("done.txt"));  // already gone
  EXPECT_FALSE(delete_file("   "));
}

TEST_F(ProcessServices, ConvertToBinaryLayout) {
  // n = 2 records, k = 4 values per point, groups of m = 3: 12 + 2 * 48 bytes.
  std::string text = "2 4\n";
  for (int i = 1; i <= 24; ++i) text += std::to_string(i) + ".5 ";
  write_file("anim.txt", text);
  const int32_t m = 3;
  ConvertToBinary("anim.txt", "anim.bin", m);
  const std::string bin = read_all("anim.bin");
  ASSERT_EQ(bin.size(), 108u);
  int32_t header[3];
  std::memcpy(header, bin.data(), 12);
  EXPECT_EQ(header[0], 1);
  EXPECT_EQ(header[1], 2);
  EXPECT_EQ(header[2], 4);
  float values[24];
  std::memcpy(values, bin.data() + 12, 96);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(values[i], i + 1.5f);
  EXPECT_EQ(read_all("convert.log"), "");

  // Fixed-width E12.5 fields, a negative one joined to the field before it.
  write_file("fields.txt", "       1       1\n 0.12346E+01-0.50000E+00-0.33000E-01\n");
  ConvertToBinary("fields.txt", "fields.bin", m);
  const std::string fields = read_all("fields.bin");
  ASSERT_EQ(fields.size(), 24u);
  std::memcpy(values, fields.data() + 12, 12);
  EXPECT_EQ(values[0], 1.2346f);
  EXPECT_EQ(values[1], -0.5f);
  EXPECT_EQ(values[2], -0.033f);

  write_file("empty.txt", "0 4\n");
  ConvertToBinary("empty.txt", "empty.bin", m);
  EXPECT_EQ(read_all("empty.bin"), "");
}

TEST_F(ProcessServices, ConvertToBinaryFailuresGoToTheLog) {
  const int32_t m = 3;
  ConvertToBinary("missing.txt", "out.bin", m);
  EXPECT_EQ(read_all("convert.log"), "Could not open input file: missing.txt\n");

  write_file("in.txt", "1 1\n1 2 3\n");
  ConvertToBinary("in.txt", "nodir/out.bin", m);
  EXPECT_EQ(read_all("convert.log"), "Could not open output file: nodir/out.bin\n");

  struct Case {
    const char* input;
    const char* log;
  };
  const Case cases[] = {
      {"2 1\n1 2 3\n4 x 6\n", "Could not read record 2 of: in.txt\n"},
      {"2 1\n1 2 3\n", "Could not read record 2 of: in.txt\n"},
      {"two 1\n", "Could not read the record count and values per point from: in.txt\n"},
      {"1 50001\n", "Too many values per record in: in.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    write_file("in.txt", c.input);
    ConvertToBinary("in.txt", "out.bin", m);
    EXPECT_EQ(read_all("convert.log"), c.log);
    const std::string bin = read_all("out.bin");
    // only whole records are written: header and the first record at most
    EXPECT_TRUE(bin.empty() || bin.size() == 12 + 12) << bin.size();
  }
}

TEST_F(ProcessServices, RenameByCharacterWords) {
  write_file("b.txt", "A");
  int32_t st = -1;
  const std::vector<int32_t> from = to_char_words("b.txt"), to = to_char_words("c.txt");
  RenameFileChars(from, 5, to, 5, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(read_all("c.txt"), "A");
  RenameFileChars(from, 5, to, 5, st);
  EXPECT_EQ(st, 1);
  RenameFileChars(from, 256, to, 5, st);
  EXPECT_EQ(st, -2);
}

}  // namespace
}  // namespace tavik::support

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
  void SetUp() override { word_file_state = WordFileState{}; }
  tavik::testing::TempWorkdir wd_{"procsvc"};
};

TEST_F(ProcessServices, RunCommandWaitsAndDeleteFileRemoves) {
  RunCommand({"/bin/sh", "-c", "sleep 0.2; echo x > done.txt"});
  EXPECT_TRUE(fs::exists("done.txt"));  // the command has ended when RunCommand returns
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

TEST_F(ProcessServices, OpenFdModes) {
  write_file("ten.bin", "0123456789");
  int32_t err = -1, fd = -1, res = 0;
  int64_t size = -1;

  OpenFd(fd_read_only, err, fd, size, "ten.bin   ");
  ASSERT_GT(fd, 0);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(size, 2);
  CloseFd(fd, err, res);
  EXPECT_EQ(res, 0);

  OpenFd(fd_create_new, err, fd, size, "ten.bin");
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(err, EEXIST);

  OpenFd(fd_open_old, err, fd, size, "none.bin");
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(err, ENOENT);

  OpenFd(9, err, fd, size, "ten.bin");
  EXPECT_EQ(fd, -1);

  OpenFd(fd_open_or_create, err, fd, size, std::string(513, 'a'));
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(err, 0);

  OpenFd(fd_temporary, err, fd, size, "temp.bin");
  ASSERT_GT(fd, 0);
  CloseFd(fd, err, res);
  EXPECT_FALSE(fs::exists("temp.bin"));

  CloseFd(fd, err, res);  // closed twice
  EXPECT_EQ(res, -1);
  EXPECT_EQ(err, EBADF);
}

TEST_F(ProcessServices, WordTransfersAndByteOrder) {
  int32_t err = 0, fd = -1, res = 0;
  int64_t size = 0, done = 0;
  OpenFd(fd_create_new, err, fd, size, "words.bin");
  ASSERT_GT(fd, 0);
  const unsigned char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ReadWriteWords(fd, 1, 0, 4, const_cast<unsigned char*>(bytes), err, done);
  EXPECT_EQ(done, 4);
  CommitFd(fd, err, res);
  EXPECT_EQ(res, 0);

  unsigned char buf[12] = {};
  ReadWriteWords(fd, 0, 2, 3, buf, err, done);  // 3 words at offset 2 of 4
  EXPECT_EQ(done, 2);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(buf[0], 9);
  EXPECT_EQ(buf[7], 16);
  CloseFd(fd, err, res);

  OpenFd(fd_read_only, err, fd, size, "words.bin");
  ASSERT_GT(fd, 0);
  EXPECT_EQ(size, 4);
  SetSwapFlag(fd, 1);
  ReadWriteWords(fd, 0, 0, 1, buf, err, done);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(buf[1], 3);
  EXPECT_EQ(buf[2], 2);
  EXPECT_EQ(buf[3], 1);
  ReadWriteWords(fd, 0, -1, 1, buf, err, done);  // the seek fails
  EXPECT_EQ(err, EINVAL);
  EXPECT_LT(done, 0);
  ReadWriteWords(fd, 1, 0, 1, buf, err, done);  // read-only
  EXPECT_EQ(err, EBADF);
  EXPECT_LT(done, 0);
  CloseFd(fd, err, res);
  SetSwapFlag(500, 1);  // no flag for such a handle: ignored
}

TEST_F(ProcessServices, RenameWithReplacement) {
  write_file("a.txt", "A");
  write_file("b.txt", "B");
  int32_t err = -1, st = -1;
  RenameOrRemove("a.txt   ", "b.txt  ", err, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(read_all("b.txt"), "A");
  EXPECT_FALSE(fs::exists("a.txt"));

  RenameOrRemove("a.txt", "b.txt", err, st);  // no old file: the new one stays
  EXPECT_EQ(st, 1);
  EXPECT_EQ(read_all("b.txt"), "A");

  RenameOrRemove(std::string(513, 'x'), "b.txt", err, st);
  EXPECT_EQ(st, -17);

  const std::vector<int32_t> from = to_char_words("b.txt"), to = to_char_words("c.txt");
  RenameFileChars(from, 5, to, 5, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(read_all("c.txt"), "A");
  RenameFileChars(from, 5, to, 5, st);
  EXPECT_EQ(st, 1);
  RenameFileChars(from, 256, to, 5, st);
  EXPECT_EQ(st, -2);
}

TEST(ErrnoTextTest, PaddedWithNulOrCut) {
  const std::string expected = std::strerror(ENOENT);
  std::string text(80, 'x');
  ErrnoText(ENOENT, text);
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_EQ(text.substr(expected.size()), std::string(80 - expected.size(), '\0'));
  std::string short_text(4, 'x');
  ErrnoText(ENOENT, short_text);
  EXPECT_EQ(short_text, expected.substr(0, 4));
}

}  // namespace
}  // namespace tavik::support

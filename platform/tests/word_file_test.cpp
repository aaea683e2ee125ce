/*
 * Runs the word-file calls against real files in a scratch directory of the process, so the tests
 * name files by relative paths. An open hands back a descriptor that the transfers, commit and
 * close then take, and outcomes come back through reference arguments that the tests reuse from
 * call to call. The fixture resets the shared word_file_state before each of its tests.
 */
#include "platform/word_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavik::platform {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& f, const std::string& text) {
  // The stream is a temporary: it is flushed and closed when the statement ends, before a test
  // opens the file again.
  std::ofstream(f, std::ios::binary) << text;
}
std::string read_all(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class WordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    word_file_state = WordFileState{};
    dir_ = fs::temp_directory_path() / ("tavik_wordfile_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leave the directory before deleting it: current_path() in the next SetUp would fail from a
    // deleted one.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
};

TEST_F(WordFile, OpenModes) {
  write_file("ten.bin", "0123456789");
  int32_t err = -1, fd = -1, res = 0;
  int64_t size = -1;

  // The trailing blanks are not part of the name: this opens ten.bin, whose 10 bytes hold two
  // 4-byte words.
  OpenFd(fd_read_only, err, fd, size, "ten.bin   ");
  ASSERT_GT(fd, 0);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(size, 2);  // whole words only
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
  // A 513-character name fails with err 0, so a caller must judge an open by fd and not by err.
  OpenFd(fd_open_or_create, err, fd, size, std::string(513, 'a'));
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(err, 0);

  // A temporary file: exclusive, owner-only while it has a name, gone at close.
  write_file("taken.bin", "x");
  OpenFd(fd_temporary, err, fd, size, "taken.bin");
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(err, EEXIST);
  OpenFd(fd_temporary, err, fd, size, "temp.bin");
  ASSERT_GT(fd, 0);
  struct stat st {};
  // The name is already gone while the file is open, so the mode is read through the descriptor.
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists("temp.bin"));
  CloseFd(fd, err, res);
  EXPECT_EQ(res, 0);
  CloseFd(fd, err, res);  // closed twice
  EXPECT_EQ(res, -1);
  EXPECT_EQ(err, EBADF);
}

TEST_F(WordFile, TransfersAtWordOffsetsAndByteOrder) {
  int32_t err = 0, fd = -1, res = 0;
  int64_t size = 0, done = 0;
  OpenFd(fd_create_new, err, fd, size, "words.bin");
  ASSERT_GT(fd, 0);
  unsigned char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Arguments: 1 to write or 0 to read, then the offset and the count, both in words.
  ReadWriteWords(fd, 1, 0, 4, bytes, err, done);
  EXPECT_EQ(done, 4);
  CommitFd(fd, err, res);
  EXPECT_EQ(res, 0);

  unsigned char buf[12] = {};
  ReadWriteWords(fd, 0, 2, 3, buf, err, done);  // 3 words at offset 2 of 4
  // Word 2 starts at byte 8, which holds 9; only two words remain, and the short count is no
  // error.
  EXPECT_EQ(done, 2);
  EXPECT_EQ(buf[0], 9);
  EXPECT_EQ(buf[7], 16);
  ReadWriteWords(fd, 0, 4, 3, buf, err, done);  // at the end: nothing
  EXPECT_EQ(done, 0);
  EXPECT_EQ(err, 0);

  // Past 4 GB: the offset is 64-bit (a sparse file).
  const int64_t far = (int64_t{1} << 30) + 7;  // word 2^30 + 7 is byte 4 GB + 28
  ReadWriteWords(fd, 1, far, 1, bytes, err, done);
  EXPECT_EQ(done, 1);
  ReadWriteWords(fd, 0, far, 1, buf, err, done);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(buf[3], 4);
  CloseFd(fd, err, res);

  OpenFd(fd_read_only, err, fd, size, "words.bin");
  ASSERT_GT(fd, 0);
  // An offset cut to 32 bits would put both transfers at byte 28, where they would still agree;
  // the size tells the difference.
  EXPECT_EQ(size, far + 1);
  SetSwapFlag(fd, 1);
  ReadWriteWords(fd, 0, 0, 1, buf, err, done);
  EXPECT_EQ(done, 1);
  // The first word, stored as 1 2 3 4, arrives as 4 3 2 1.
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(buf[3], 1);
  ReadWriteWords(fd, 0, -1, 1, buf, err, done);
  EXPECT_EQ(err, EINVAL);
  // A failure gives a negative count, unlike the 0 at the end of the file.
  EXPECT_LT(done, 0);
  ReadWriteWords(fd, 1, 0, 1, buf, err, done);  // read-only
  EXPECT_EQ(err, EBADF);
  EXPECT_LT(done, 0);
  CloseFd(fd, err, res);

  // A new open of the same descriptor number starts native.
  OpenFd(fd_read_only, err, fd, size, "words.bin");
  ReadWriteWords(fd, 0, 0, 1, buf, err, done);
  EXPECT_EQ(buf[0], 1);
  CloseFd(fd, err, res);
  fs::remove("words.bin");
}

TEST_F(WordFile, RenameWithReplacement) {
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
}

TEST(ErrnoTextTest, PaddedWithNulOrCut) {
  const std::string expected = std::strerror(ENOENT);
  std::string text(80, 'x');
  // The x filler shows that the whole tail is overwritten, while the string keeps its length of
  // 80.
  ErrnoText(ENOENT, text);
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_EQ(text.substr(expected.size()), std::string(80 - expected.size(), '\0'));
  std::string short_text(4, 'x');
  ErrnoText(ENOENT, short_text);
  EXPECT_EQ(short_text, expected.substr(0, 4));
}

}  // namespace
}  // namespace tavik::platform

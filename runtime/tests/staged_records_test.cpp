// Records written through a writer's block: the file is the one the same
// records written one by one make, whatever other statements come between
// them, from this thread or another.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "runtime/units.hpp"

namespace tavik::rt {
namespace {

namespace fs = std::filesystem;

class StagedRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tavik_staged_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    (void)close_all();
    inject_write_failure({});
    set_max_subrecord_length(0);
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (fs::path(dir_) / name).string(); }
  void open(int32_t unit, const std::string& name) {
    OpenSpec s;
    s.file = path(name);
    s.status = FileStatus::Replace;
    s.form = Form::Unformatted;
    ASSERT_TRUE(open_unit(unit, s).ok());
  }
  std::string slurp(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Record k: a name and k bytes of its own, so that every record differs.
  static std::string record(const std::string& who, int k) {
    return who + std::to_string(k) + ":" +
           std::string(static_cast<size_t>(k % 37), static_cast<char>('a' + k % 26));
  }
  static IoStatus staged(int32_t unit, StagedRecords& block, const std::string& r) {
    const std::span<const std::byte> pieces[] = {std::as_bytes(std::span<const char>(r))};
    return write_staged_record(unit, block, std::span<const std::span<const std::byte>>(pieces));
  }
  static IoStatus direct(int32_t unit, const std::string& r) {
    return write_binary_record(unit, std::as_bytes(std::span<const char>(r)));
  }
  static std::vector<std::string> read_back(int32_t unit) {
    std::vector<std::string> out;
    std::vector<std::byte> bytes;
    while (read_binary_record(unit, bytes).ok())
      out.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return out;
  }

  std::string dir_;
};

// The same statements with the records staged and written one by one: the
// two files are equal byte for byte (records longer than a block and than
// a sub-record among them), and the staged unit reads back in order after
// a rewind and a write of its own between the records.
TEST_F(StagedRecordsTest, FilesAreTheSameAsRecordsWrittenOneByOne) {
  struct Step {
    int records;        // staged records from the next number on
    bool direct_after;  // then one record written directly
  };
  const Step steps[] = {{1, false}, {3000, true}, {1, true}, {0, true}, {2500, false}};
  set_max_subrecord_length(100000);
  static StagedRecords block_of_test;  // outlives the connection
  StagedRecords* block = &block_of_test;
  // The records in order, each with the way it goes to the staged file.
  std::vector<std::pair<std::string, bool>> records;
  int k = 0;
  for (const Step& s : steps) {
    for (int i = 0; i < s.records; ++i, ++k)
      records.emplace_back(k == 1500   ? std::string(70000, 'L')
                           : k == 1600 ? std::string(150000, 'M')
                                       : record("s", k),
                           true);
    if (s.direct_after) records.emplace_back(record("d", k), false);
  }
  open(31, "staged.bin");
  for (const auto& [r, stage] : records)
    ASSERT_TRUE((stage ? staged(31, *block, r) : direct(31, r)).ok());
  open(32, "plain.bin");
  for (const auto& [r, stage] : records) ASSERT_TRUE(direct(32, r).ok());
  std::vector<std::string> want;
  for (const auto& [r, stage] : records) want.push_back(r);
  ASSERT_TRUE(flush_unit(31).ok());
  ASSERT_TRUE(flush_unit(32).ok());
  EXPECT_EQ(slurp("staged.bin"), slurp("plain.bin"));
  ASSERT_TRUE(rewind_unit(31).ok());
  EXPECT_EQ(read_back(31), want);
  ASSERT_TRUE(close_unit(31).ok());
  ASSERT_TRUE(close_unit(32).ok());
  EXPECT_EQ(slurp("staged.bin"), slurp("plain.bin"));
  // A record after the close is refused as any write to a closed unit.
  EXPECT_FALSE(staged(31, *block, "late").ok());
}

// One thread stages its records while another writes its own to the same
// unit: every record comes back whole, each thread's in its order.
TEST_F(StagedRecordsTest, RecordsOfTwoThreadsStayWholeAndInOrder) {
  constexpr int kRecords = 20000;
  static StagedRecords block_of_test;
  StagedRecords* block = &block_of_test;
  open(33, "two.bin");
  std::thread writer([&] {
    for (int i = 0; i < kRecords; ++i) (void)staged(33, *block, record("s", i));
  });
  std::thread other([] {
    for (int i = 0; i < kRecords; ++i) (void)direct(33, record("d", i));
  });
  writer.join();
  other.join();
  ASSERT_TRUE(close_unit(33).ok());
  OpenSpec s;
  s.file = path("two.bin");
  s.status = FileStatus::Old;
  s.form = Form::Unformatted;
  ASSERT_TRUE(open_unit(33, s).ok());
  int next_s = 0, next_d = 0;
  for (const std::string& r : read_back(33)) {
    if (r[0] == 's') {
      ASSERT_EQ(r, record("s", next_s));
      ++next_s;
    } else {
      ASSERT_EQ(r, record("d", next_d));
      ++next_d;
    }
  }
  EXPECT_EQ(next_s, kRecords);
  EXPECT_EQ(next_d, kRecords);
}

// A disk that fills up under staged records: a later record's write or the
// close reports it, and the file keeps what fitted.
TEST_F(StagedRecordsTest, AFullDiskIsReported) {
  WriteFailure f;
  f.after_bytes = 100000;
  f.file_suffix = "full.bin";
  inject_write_failure(f);
  static StagedRecords block_of_test;
  StagedRecords* block = &block_of_test;
  open(34, "full.bin");
  int failed_at = -1;
  for (int i = 0; i < 20000 && failed_at < 0; ++i)
    if (!staged(34, *block, record("s", i)).ok()) failed_at = i;
  EXPECT_GT(failed_at, 0);
  const IoStatus closed = close_unit(34);
  EXPECT_FALSE(closed.ok());
  EXPECT_NE(closed.message.find("full.bin"), std::string::npos) << closed.message;
  EXPECT_EQ(fs::file_size(path("full.bin")), 100000u);
}

// Records read through a reader's block and one by one, with other
// statements between them: the same records, statuses and positions, up
// to a damaged record at the end that both meet with the same error.
TEST_F(StagedRecordsTest, ReadsAreTheSameAsRecordsReadOneByOne) {
  open(41, "records.bin");
  for (int k = 0; k < 4000; ++k) {
    const std::string r = k == 700   ? std::string(70000, 'L')
                          : k == 900 ? std::string()
                                     : record("r", k);
    ASSERT_TRUE(direct(41, r).ok());
  }
  ASSERT_TRUE(close_unit(41).ok());
  {
    std::ofstream f(path("records.bin"), std::ios::binary | std::ios::app);
    const char damaged[] = {100, 0, 0, 0, 'c', 'u', 't'};
    f.write(damaged, sizeof damaged);
  }
  fs::copy_file(path("records.bin"), path("copy.bin"));
  OpenSpec s;
  s.status = FileStatus::Old;
  s.form = Form::Unformatted;
  s.file = path("records.bin");
  ASSERT_TRUE(open_unit(41, s).ok());
  s.file = path("copy.bin");
  ASSERT_TRUE(open_unit(42, s).ok());
  static StagedReads block;
  enum Op { reads, backspace, plain_read, rewind };
  const std::pair<Op, int> ops[] = {{reads, 500},    {backspace, 1}, {reads, 1},
                                    {plain_read, 1}, {reads, 1000},  {backspace, 3},
                                    {reads, 2000},   {rewind, 1},    {reads, 5000}};
  std::vector<std::byte> a, b;
  int n = 0;
  for (const auto& [op, count] : ops) {
    for (int i = 0; i < count; ++i, ++n) {
      SCOPED_TRACE(n);
      IoStatus sa, sb;
      switch (op) {
        case reads:
          sa = read_staged_record(41, block, a);
          sb = read_binary_record(42, b);
          break;
        case plain_read:
          sa = read_binary_record(41, a);
          sb = read_binary_record(42, b);
          break;
        case backspace:
          sa = backspace_unit(41);
          sb = backspace_unit(42);
          break;
        case rewind:
          sa = rewind_unit(41);
          sb = rewind_unit(42);
          break;
      }
      ASSERT_EQ(sa.code, sb.code) << sa.message;
      if (!sb.ok()) {
        std::string m = sa.message;
        if (const size_t at = m.find("unit 41"); at != std::string::npos)
          m.replace(at, 7, "unit 42");
        EXPECT_EQ(m, sb.message);
        break;
      }
      ASSERT_EQ(a, b);
      ASSERT_EQ(unit_position(41), unit_position(42));
    }
  }
  EXPECT_GT(n, 5000);
}

}  // namespace
}  // namespace tavik::rt

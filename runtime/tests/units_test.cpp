#include "runtime/units.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavik::rt {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh directory of its own, which is also TMPDIR.
class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tavik_units_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(dir_);
    const char* t = std::getenv("TMPDIR");
    if (t != nullptr) old_tmpdir_ = t;
    ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    (void)close_all();
    fs::current_path(old_);
    if (old_tmpdir_)
      ::setenv("TMPDIR", old_tmpdir_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    fs::remove_all(dir_);
  }

  static std::string slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static OpenSpec open_spec(std::string file, FileStatus status = FileStatus::Unknown) {
    OpenSpec s;
    s.file = std::move(file);
    s.status = status;
    return s;
  }
  // Every record until the end of the file.
  static std::vector<std::string> read_all(int32_t unit) {
    std::vector<std::string> lines;
    std::string line;
    IoStatus st;
    while ((st = read_text_record(unit, line)).ok()) lines.push_back(line);
    EXPECT_EQ(st.code, IOSTAT_END) << st.message;
    return lines;
  }

  fs::path dir_, old_;
  std::optional<std::string> old_tmpdir_;
};

using Lines = std::vector<std::string>;

TEST_F(Units, TextRecordsRoundTrip) {
  ASSERT_TRUE(open_unit(10, open_spec("out.txt", FileStatus::New)).ok());
  for (std::string_view r : {"first", "", "  blanks kept  ", "last"})
    ASSERT_TRUE(write_text_record(10, r).ok());
  ASSERT_TRUE(close_unit(10).ok());
  EXPECT_EQ(slurp("out.txt"), "first\n\n  blanks kept  \nlast\n");

  ASSERT_TRUE(open_unit(10, open_spec("out.txt", FileStatus::Old)).ok());
  EXPECT_EQ(read_all(10), (Lines{"first", "", "  blanks kept  ", "last"}));
  std::string line = "stale";
  EXPECT_EQ(read_text_record(10, line).code, IOSTAT_END);  // again, still the end
  EXPECT_EQ(line, "");
}

TEST_F(Units, LineEndsAndUnterminatedLastLine) {
  struct Case {
    const char* bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"\r\n\n", {"", ""}},
      {"x\r", {"x\r"}},  // a CR without LF is data
      {"a\r\r\n", {"a\r"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    put("in.txt", c.bytes);
    ASSERT_TRUE(open_unit(11, open_spec("in.txt", FileStatus::Old)).ok());
    EXPECT_EQ(read_all(11), c.lines);
    ASSERT_TRUE(close_unit(11).ok());
  }
}

TEST_F(Units, RecordsAcrossBufferBoundaries) {
  // Long and many records cross the layer's buffer edges, CRLF split included.
  Lines expect;
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    std::string r(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26));
    if (i == 777) r.assign(200000, 'L');
    expect.push_back(r);
    bytes += r + (i % 3 == 0 ? "\r\n" : "\n");
  }
  put("big.txt", bytes);
  ASSERT_TRUE(open_unit(12, open_spec("big.txt", FileStatus::Old)).ok());
  EXPECT_EQ(read_all(12), expect);
}

TEST_F(Units, OpenStatusWords) {
  put("have.txt", "kept\n");
  EXPECT_EQ(open_unit(10, open_spec("none.txt", FileStatus::Old)).code, IOERR_NO_FILE);
  EXPECT_FALSE(fs::exists("none.txt"));
  EXPECT_EQ(open_unit(10, open_spec("have.txt", FileStatus::New)).code, IOERR_FILE_EXISTS);
  EXPECT_FALSE(is_open(10));

  ASSERT_TRUE(open_unit(10, open_spec("have.txt", FileStatus::Unknown)).ok());
  EXPECT_EQ(read_all(10), Lines{"kept"});
  ASSERT_TRUE(close_unit(10).ok());

  ASSERT_TRUE(open_unit(10, open_spec("fresh.txt", FileStatus::Unknown)).ok());
  EXPECT_TRUE(fs::exists("fresh.txt"));
  ASSERT_TRUE(close_unit(10).ok());

  ASSERT_TRUE(open_unit(10, open_spec("have.txt", FileStatus::Replace)).ok());
  EXPECT_EQ(fs::file_size("have.txt"), 0u);
  ASSERT_TRUE(close_unit(10).ok());

  // Reading a missing file with status UNKNOWN does not create it.
  OpenSpec ro = open_spec("absent.txt");
  ro.action = Action::Read;
  EXPECT_EQ(open_unit(10, ro).code, IOERR_NO_FILE);
  EXPECT_FALSE(fs::exists("absent.txt"));

  fs::create_directory("sub");
  EXPECT_EQ(open_unit(10, open_spec("sub", FileStatus::Old)).code, IOERR_OS);
  EXPECT_EQ(open_unit(-1, open_spec("x.txt")).code, IOERR_BAD_UNIT);
  OpenSpec direct = open_spec("d.bin");
  direct.access = Access::Direct;
  EXPECT_EQ(open_unit(10, direct).code, IOERR_BAD_SPEC);  // no record length
}

TEST_F(Units, ConnectionsOfUnitsAndFiles) {
  ASSERT_TRUE(open_unit(10, open_spec("a.txt")).ok());
  ASSERT_TRUE(write_text_record(10, "one").ok());
  // The same file on the same unit: nothing changes, the position stays.
  ASSERT_TRUE(open_unit(10, open_spec("a.txt  ", FileStatus::Old)).ok());
  ASSERT_TRUE(write_text_record(10, "two").ok());
  // The same file on another unit is refused, even as REPLACE.
  EXPECT_EQ(open_unit(11, open_spec("a.txt", FileStatus::Replace)).code, IOERR_ALREADY_OPEN);
  EXPECT_FALSE(is_open(11));
  // Another file on the unit closes the first (its records reach the disk).
  ASSERT_TRUE(open_unit(10, open_spec("b.txt")).ok());
  EXPECT_EQ(slurp("a.txt"), "one\ntwo\n");
  EXPECT_EQ(inquire_unit(10).name, "b.txt");
  EXPECT_EQ(inquire_file("a.txt").unit, -1);
  // ...so it may now go on another unit.
  EXPECT_TRUE(open_unit(11, open_spec("a.txt", FileStatus::Old)).ok());
}

TEST_F(Units, InquireByNumberAndName) {
  OpenSpec s = open_spec("d.bin", FileStatus::New);
  s.form = Form::Unformatted;
  s.access = Access::Direct;
  s.action = Action::Write;
  s.recl = 24;
  ASSERT_TRUE(open_unit(40, s).ok());
  const UnitInfo u = inquire_unit(40);
  EXPECT_TRUE(u.opened);
  EXPECT_EQ(u.name, "d.bin");
  EXPECT_EQ(u.form, Form::Unformatted);
  EXPECT_EQ(u.access, Access::Direct);
  EXPECT_EQ(u.action, Action::Write);
  EXPECT_EQ(u.recl, 24);
  EXPECT_EQ(u.next_record, 1);

  const FileInfo f = inquire_file("d.bin");
  EXPECT_TRUE(f.exists);
  EXPECT_TRUE(f.opened);
  EXPECT_EQ(f.unit, 40);
  EXPECT_TRUE(inquire_file((dir_ / "d.bin").string()).opened);  // the same file by another name

  EXPECT_FALSE(inquire_unit(41).opened);
  EXPECT_FALSE(inquire_unit(-3).opened);
  const FileInfo none = inquire_file("nothing.txt");
  EXPECT_FALSE(none.exists);
  EXPECT_FALSE(none.opened);
  EXPECT_TRUE(file_exists("d.bin"));
  EXPECT_FALSE(file_exists("nothing.txt"));

  ASSERT_TRUE(close_unit(40).ok());
  EXPECT_FALSE(is_open(40));
  EXPECT_FALSE(inquire_file("d.bin").opened);
  EXPECT_TRUE(close_unit(40).ok());  // closing a closed unit is no error
  EXPECT_EQ(close_unit(-1).code, IOERR_BAD_UNIT);
}

TEST_F(Units, SequentialDirectionRules) {
  ASSERT_TRUE(open_unit(10, open_spec("s.txt")).ok());
  ASSERT_TRUE(write_text_record(10, "a").ok());
  std::string line;
  EXPECT_EQ(read_text_record(10, line).code, IOERR_WRONG_MODE);  // read after write

  for (std::string_view r : {"b", "c"}) ASSERT_TRUE(write_text_record(10, r).ok());
  ASSERT_TRUE(rewind_unit(10).ok());
  ASSERT_TRUE(read_text_record(10, line).ok());
  EXPECT_EQ(line, "a");
  // A write after reads makes its record the last one.
  ASSERT_TRUE(write_text_record(10, "B").ok());
  ASSERT_TRUE(rewind_unit(10).ok());
  EXPECT_EQ(read_all(10), (Lines{"a", "B"}));
  // At the end of the file a write is refused until the unit is positioned.
  EXPECT_EQ(write_text_record(10, "x").code, IOERR_WRONG_MODE);
  ASSERT_TRUE(backspace_unit(10).ok());
  ASSERT_TRUE(write_text_record(10, "C").ok());
  ASSERT_TRUE(rewind_unit(10).ok());
  EXPECT_EQ(read_all(10), (Lines{"a", "B", "C"}));
}

TEST_F(Units, ActionsAndForms) {
  put("r.txt", "x\n");
  OpenSpec r = open_spec("r.txt", FileStatus::Old);
  r.action = Action::Read;
  ASSERT_TRUE(open_unit(10, r).ok());
  EXPECT_EQ(write_text_record(10, "no").code, IOERR_READ_ONLY);
  EXPECT_EQ(endfile_unit(10).code, IOERR_READ_ONLY);
  EXPECT_EQ(slurp("r.txt"), "x\n");

  OpenSpec w = open_spec("w.txt");
  w.action = Action::Write;
  ASSERT_TRUE(open_unit(11, w).ok());
  std::string line;
  EXPECT_EQ(read_text_record(11, line).code, IOERR_READ_ONLY);

  OpenSpec u = open_spec("u.bin");
  u.form = Form::Unformatted;
  ASSERT_TRUE(open_unit(12, u).ok());
  EXPECT_EQ(write_text_record(12, "text").code, IOERR_WRONG_MODE);
  EXPECT_EQ(read_text_record(12, line).code, IOERR_WRONG_MODE);
  const std::byte b[1] = {std::byte{1}};
  EXPECT_EQ(write_binary_record(10, b).code, IOERR_WRONG_MODE);
  EXPECT_EQ(write_direct_record(12, 1, b).code, IOERR_WRONG_MODE);
  EXPECT_EQ(write_stream_bytes(12, b).code, IOERR_WRONG_MODE);
}

TEST_F(Units, ReadOnlyFileOpensForReading) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  put("ro.txt", "data\n");
  fs::permissions("ro.txt", fs::perms::owner_read);
  ASSERT_TRUE(open_unit(10, open_spec("ro.txt", FileStatus::Old)).ok());
  EXPECT_EQ(inquire_unit(10).action, Action::Read);
  EXPECT_EQ(read_all(10), Lines{"data"});
}

TEST_F(Units, UnitNeverOpenedIsRefusedAndMakesNoFile) {
  std::string line;
  std::vector<std::byte> bytes;
  EXPECT_EQ(write_text_record(17, "implicit").code, IOERR_BAD_UNIT);
  EXPECT_EQ(read_text_record(18, line).code, IOERR_BAD_UNIT);
  EXPECT_EQ(write_binary_record(19, bytes).code, IOERR_BAD_UNIT);
  EXPECT_EQ(endfile_unit(20).code, IOERR_BAD_UNIT);
  EXPECT_FALSE(is_open(17));
  EXPECT_EQ(write_text_record(-2, "x").code, IOERR_BAD_UNIT);
  EXPECT_EQ(read_text_record(-2, line).code, IOERR_BAD_UNIT);
  (void)close_all();
  EXPECT_TRUE(fs::is_empty(fs::current_path()));  // no fort.N of any kind
}

TEST_F(Units, PreconnectedStandardStreams) {
  for (int32_t n : {0, 5, 6}) EXPECT_TRUE(is_open(n)) << n;
  EXPECT_EQ(inquire_unit(5).action, Action::Read);
  EXPECT_EQ(write_text_record(5, "x").code, IOERR_READ_ONLY);
  std::string line;
  EXPECT_EQ(read_text_record(6, line).code, IOERR_READ_ONLY);

  testing::internal::CaptureStdout();
  ASSERT_TRUE(write_text_record(6, "to stdout").ok());
  ASSERT_TRUE(open_unit(6, open_spec("listing.txt", FileStatus::Replace)).ok());
  ASSERT_TRUE(write_text_record(6, "to the listing").ok());
  ASSERT_TRUE(close_unit(6).ok());
  // After the listing is closed, 6 is standard output again.
  ASSERT_TRUE(write_text_partial(6, "back ").ok());
  ASSERT_TRUE(write_text_record(6, "again").ok());
  ASSERT_TRUE(flush_unit(6).ok());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout\nback again\n");
  EXPECT_EQ(slurp("listing.txt"), "to the listing\n");
  EXPECT_FALSE(fs::exists("fort.6"));
}

TEST_F(Units, ScratchFilesLiveInTmpdirUntilClosed) {
  OpenSpec s;
  s.status = FileStatus::Scratch;
  ASSERT_TRUE(open_unit(20, s).ok());
  ASSERT_TRUE(open_unit(21, s).ok());
  EXPECT_EQ(inquire_unit(20).name, "");
  auto files = [&] {
    return std::distance(fs::directory_iterator(dir_), fs::directory_iterator{});
  };
  EXPECT_EQ(files(), 2);
  ASSERT_TRUE(write_text_record(20, "kept for a while").ok());
  ASSERT_TRUE(rewind_unit(20).ok());
  EXPECT_EQ(read_all(20), Lines{"kept for a while"});
  ASSERT_TRUE(close_unit(20).ok());
  EXPECT_EQ(files(), 1);
  (void)close_all();
  EXPECT_EQ(files(), 0);
}

TEST_F(Units, CloseAllFlushesAndDeleteOnClose) {
  ASSERT_TRUE(open_unit(30, open_spec("keep.txt")).ok());
  ASSERT_TRUE(open_unit(31, open_spec("drop.txt")).ok());
  ASSERT_TRUE(write_text_record(30, "kept").ok());
  ASSERT_TRUE(write_text_partial(30, "unfinished").ok());
  ASSERT_TRUE(close_unit(31, /*delete_file=*/true).ok());
  EXPECT_FALSE(fs::exists("drop.txt"));
  (void)close_all();
  EXPECT_FALSE(is_open(30));
  EXPECT_EQ(slurp("keep.txt"), "kept\nunfinished\n");
  EXPECT_TRUE(is_open(6));  // the standard streams stay usable
}

TEST_F(Units, AppendAndNonAdvancingOutput) {
  put("log.txt", "old\nno newline");
  OpenSpec a = open_spec("log.txt", FileStatus::Old);
  a.position = Position::Append;
  ASSERT_TRUE(open_unit(10, a).ok());
  ASSERT_TRUE(write_text_partial(10, "ab").ok());
  ASSERT_TRUE(write_text_partial(10, "cd").ok());
  ASSERT_TRUE(write_text_record(10, "ef").ok());
  ASSERT_TRUE(close_unit(10).ok());
  EXPECT_EQ(slurp("log.txt"), "old\nno newlineabcdef\n");
}

TEST_F(Units, BackspaceAndEndfileOnText) {
  ASSERT_TRUE(open_unit(10, open_spec("t.txt")).ok());
  for (std::string_view r : {"r1", "", "r3"}) ASSERT_TRUE(write_text_record(10, r).ok());
  std::string line;
  ASSERT_TRUE(backspace_unit(10).ok());
  ASSERT_TRUE(read_text_record(10, line).ok());
  EXPECT_EQ(line, "r3");
  ASSERT_TRUE(backspace_unit(10).ok());
  ASSERT_TRUE(backspace_unit(10).ok());
  ASSERT_TRUE(read_text_record(10, line).ok());
  EXPECT_EQ(line, "");
  ASSERT_TRUE(read_text_record(10, line).ok());
  // Backspace over the end-of-file condition: the end again, then the last record.
  EXPECT_EQ(read_text_record(10, line).code, IOSTAT_END);
  ASSERT_TRUE(backspace_unit(10).ok());
  EXPECT_EQ(read_text_record(10, line).code, IOSTAT_END);
  ASSERT_TRUE(backspace_unit(10).ok());
  ASSERT_TRUE(backspace_unit(10).ok());
  ASSERT_TRUE(read_text_record(10, line).ok());
  EXPECT_EQ(line, "r3");
  // At the start of the file backspace does nothing.
  ASSERT_TRUE(rewind_unit(10).ok());
  ASSERT_TRUE(backspace_unit(10).ok());
  ASSERT_TRUE(read_text_record(10, line).ok());
  EXPECT_EQ(line, "r1");
  // ENDFILE cuts the file after the record read.
  ASSERT_TRUE(endfile_unit(10).ok());
  EXPECT_EQ(read_text_record(10, line).code, IOSTAT_END);
  ASSERT_TRUE(rewind_unit(10).ok());
  EXPECT_EQ(read_all(10), Lines{"r1"});

  // A last line without terminator is one record for backspace too.
  put("u.txt", std::string(5000, 'x') + "\nlast");
  ASSERT_TRUE(open_unit(11, open_spec("u.txt", FileStatus::Old)).ok());
  ASSERT_TRUE(read_text_record(11, line).ok());
  ASSERT_TRUE(read_text_record(11, line).ok());
  ASSERT_TRUE(backspace_unit(11).ok());
  ASSERT_TRUE(read_text_record(11, line).ok());
  EXPECT_EQ(line, "last");
  ASSERT_TRUE(backspace_unit(11).ok());
  ASSERT_TRUE(backspace_unit(11).ok());
  ASSERT_TRUE(read_text_record(11, line).ok());
  EXPECT_EQ(line, std::string(5000, 'x'));
}

TEST_F(Units, ParseOpenWords) {
  EXPECT_EQ(parse_file_status("old"), FileStatus::Old);
  EXPECT_EQ(parse_file_status("NEW  "), FileStatus::New);
  EXPECT_EQ(parse_file_status("Replace"), FileStatus::Replace);
  EXPECT_EQ(parse_file_status("SCRATCH"), FileStatus::Scratch);
  EXPECT_EQ(parse_file_status("unknown"), FileStatus::Unknown);
  EXPECT_EQ(parse_file_status("OLDER"), std::nullopt);
  EXPECT_EQ(parse_file_status(""), std::nullopt);
  EXPECT_EQ(parse_form("unformatted"), Form::Unformatted);
  EXPECT_EQ(parse_form("FORMATTED"), Form::Formatted);
  EXPECT_EQ(parse_form("BINARY"), std::nullopt);
  EXPECT_EQ(parse_access("direct"), Access::Direct);
  EXPECT_EQ(parse_access("Stream"), Access::Stream);
  EXPECT_EQ(parse_access("SEQUENTIAL "), Access::Sequential);
  EXPECT_EQ(parse_access("RANDOM"), std::nullopt);
  EXPECT_EQ(parse_action("read"), Action::Read);
  EXPECT_EQ(parse_action("WRITE"), Action::Write);
  EXPECT_EQ(parse_action("readwrite"), Action::ReadWrite);
  EXPECT_EQ(parse_action("READ WRITE"), std::nullopt);
  EXPECT_EQ(parse_position("append"), Position::Append);
  EXPECT_EQ(parse_position("ASIS"), Position::AsIs);
}

TEST_F(Units, RecordsFromThreadsStayWhole) {
  ASSERT_TRUE(open_unit(50, open_spec("threads.txt")).ok());
  constexpr int kThreads = 8, kRecords = 2000;
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t)
    pool.emplace_back([t] {
      const std::string r = "thread " + std::to_string(t) + std::string(40, '.');
      for (int i = 0; i < kRecords; ++i) write_text_record(50, r);
    });
  for (auto& th : pool) th.join();
  ASSERT_TRUE(rewind_unit(50).ok());
  std::vector<int> counts(kThreads);
  for (const std::string& line : read_all(50)) {
    ASSERT_EQ(line.size(), 48u);
    ++counts.at(static_cast<size_t>(line[7] - '0'));
  }
  for (int c : counts) EXPECT_EQ(c, kRecords);
}

// ---- outputs that survive ------------------------------------------------------
// A full disk, injected: the failure is the system's own ENOSPC text.
class FullDisk : public Units {
 protected:
  void TearDown() override {
    inject_write_failure({});
    discard_outputs();
    Units::TearDown();
  }
  static void fill_after(int64_t bytes, std::string suffix = "") {
    WriteFailure f;
    f.after_bytes = bytes;
    f.file_suffix = std::move(suffix);
    inject_write_failure(f);
  }
};

TEST_F(FullDisk, EveryKindOfWriteFailsAndTheCloseReportsItNamingTheFile) {
  // Each write below goes past the 10 bytes the disk still takes; whichever
  // statement meets the failure (a write, or only the close of a buffered
  // file), the close reports it with the file and the system's reason.
  struct Case {
    const char* file;
    Form form;
    Access access;
    int64_t recl;
  };
  const Case cases[] = {{"a.txt", Form::Formatted, Access::Sequential, 0},
                        {"b.bin", Form::Unformatted, Access::Sequential, 0},
                        {"c.dir", Form::Unformatted, Access::Direct, 8},
                        {"d.str", Form::Unformatted, Access::Stream, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fill_after(10);
    OpenSpec s = open_spec(c.file, FileStatus::Replace);
    s.form = c.form;
    s.access = c.access;
    s.recl = c.recl;
    ASSERT_TRUE(open_unit(30, s).ok());
    const std::vector<std::byte> bytes(8, std::byte{1});
    for (int64_t k = 1; k <= 3; ++k) {
      IoStatus st;
      if (c.form == Form::Formatted)
        st = write_text_record(30, "12345678");
      else if (c.access == Access::Sequential)
        st = write_binary_record(30, bytes);
      else if (c.access == Access::Direct)
        st = write_direct_record(30, k, bytes);
      else
        st = write_stream_bytes(30, bytes);
      (void)st;  // buffered: the failure may show only at the close
    }
    const IoStatus closed = close_unit(30);
    EXPECT_EQ(closed.code, IOERR_OS);
    EXPECT_NE(closed.message.find(std::string("file '") + c.file + "'"), std::string::npos)
        << closed.message;
    EXPECT_NE(closed.message.find("No space left on device"), std::string::npos) << closed.message;
    EXPECT_EQ(fs::file_size(c.file), 10u);  // what fitted, and no more
  }
}

TEST_F(FullDisk, FirstFailedWriteSticksUntilTheClose) {
  fill_after(4, ".lis");
  ASSERT_TRUE(open_unit(30, open_spec("run.lis", FileStatus::Replace)).ok());
  ASSERT_TRUE(set_flush_each_record(30, true).ok());
  ASSERT_TRUE(open_unit(31, open_spec("other.txt", FileStatus::Replace)).ok());
  ASSERT_TRUE(write_text_record(30, "abc").ok());  // 4 bytes fit
  EXPECT_EQ(write_text_record(30, "d").code, IOERR_OS);
  inject_write_failure({});  // space is freed: the lost line stays lost
  EXPECT_EQ(write_text_record(30, "e").code, IOERR_OS);
  EXPECT_EQ(flush_unit(30).code, IOERR_OS);
  EXPECT_EQ(close_unit(30).code, IOERR_OS);
  EXPECT_EQ(slurp("run.lis"), "abc\n");
  // A file the suffix does not name was never limited.
  ASSERT_TRUE(write_text_record(31, "fine").ok());
  EXPECT_TRUE(close_unit(31).ok());
  EXPECT_EQ(slurp("other.txt"), "fine\n");
}

TEST_F(FullDisk, EarlyWriteBackKeepsTheFileAndReportsAFullDisk) {
  // A file sent to the device early and then written on holds what a file
  // written in one go holds; a full disk met by the early flush is reported
  // there and again at the close.
  ASSERT_TRUE(open_unit(30, open_spec("early.txt", FileStatus::Replace)).ok());
  ASSERT_TRUE(open_unit(31, open_spec("whole.txt", FileStatus::Replace)).ok());
  ASSERT_TRUE(write_text_record(30, "first").ok());
  ASSERT_TRUE(start_writeback(30).ok());
  ASSERT_TRUE(write_text_record(30, "second").ok());
  ASSERT_TRUE(write_text_record(31, "first").ok());
  ASSERT_TRUE(write_text_record(31, "second").ok());
  ASSERT_TRUE(close_unit(30).ok());
  ASSERT_TRUE(close_unit(31).ok());
  EXPECT_EQ(slurp("early.txt"), slurp("whole.txt"));
  EXPECT_TRUE(start_writeback(30).ok());  // a unit no longer open: nothing to do

  fill_after(4, ".jou");
  ASSERT_TRUE(open_unit(32, open_spec("run.jou", FileStatus::Replace)).ok());
  ASSERT_TRUE(write_text_record(32, "abcdefgh").ok());  // buffered
  EXPECT_EQ(start_writeback(32).code, IOERR_OS);
  EXPECT_EQ(close_unit(32).code, IOERR_OS);
}

TEST_F(Units, FlushEachRecordPutsEveryLineInTheFileAtOnce) {
  ASSERT_TRUE(open_unit(30, open_spec("run.lis", FileStatus::Replace)).ok());
  ASSERT_TRUE(set_flush_each_record(30, true).ok());
  ASSERT_TRUE(write_text_record(30, "first").ok());
  EXPECT_EQ(slurp("run.lis"), "first\n");  // still open, nothing buffered
  ASSERT_TRUE(write_text_partial(30, "pro").ok());
  ASSERT_TRUE(write_text_record(30, "gress").ok());
  EXPECT_EQ(slurp("run.lis"), "first\nprogress\n");
  EXPECT_EQ(set_flush_each_record(99, true).code, IOERR_BAD_UNIT);
}

class HeldOutputs : public Units {
 protected:
  void SetUp() override {
    Units::SetUp();
    put("model.ssg", "previous\n");
    hold_outputs();
  }
  void TearDown() override {
    discard_outputs();
    Units::TearDown();
  }
  static OpenSpec output(const std::string& name) {
    OpenSpec s = open_spec(name, FileStatus::Replace);
    s.replace_at_commit = true;
    return s;
  }
  // Every file of the folder (hidden ones too).
  static std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::current_path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(HeldOutputs, CommitReplacesTheFilesTheRunSawUnderTheirNames) {
  ASSERT_TRUE(open_unit(20, output("model.ssg")).ok());
  ASSERT_TRUE(write_text_record(20, "new").ok());
  ASSERT_TRUE(close_unit(20).ok());
  EXPECT_EQ(slurp("model.ssg"), "previous\n");  // other programs see the old file
  // The run reads back what it wrote, under the name.
  ASSERT_TRUE(open_unit(21, open_spec("model.ssg", FileStatus::Old)).ok());
  EXPECT_EQ(read_all(21), Lines{"new"});
  EXPECT_TRUE(file_exists("model.ssg"));
  EXPECT_TRUE(inquire_file("model.ssg").opened);
  // A new output of no earlier file, left open until the commit.
  ASSERT_TRUE(open_unit(22, output("T1.FEM")).ok());
  ASSERT_TRUE(write_text_record(22, "cards").ok());
  EXPECT_FALSE(fs::exists("T1.FEM"));
  EXPECT_TRUE(file_exists("T1.FEM"));
  put("stale.jou1off", "old off-body data");
  remove_at_commit("stale.jou1off");
  EXPECT_EQ(pending_outputs(), (std::vector<std::string>{"model.ssg", "T1.FEM"}));

  ASSERT_TRUE(commit_outputs().ok());
  EXPECT_EQ(slurp("model.ssg"), "new\n");
  EXPECT_EQ(slurp("T1.FEM"), "cards\n");
  EXPECT_FALSE(is_open(21));
  EXPECT_EQ(files(), (std::vector<std::string>{"T1.FEM", "model.ssg"}));  // no temporaries
  EXPECT_FALSE(outputs_held());
}

TEST_F(HeldOutputs, AFailedRunLeavesThePreviousFilesByteForByte) {
  put("stale.jou1off", "old off-body data");
  remove_at_commit("stale.jou1off");
  ASSERT_TRUE(open_unit(20, output("model.ssg")).ok());
  ASSERT_TRUE(write_text_record(20, "half a sheet file").ok());
  ASSERT_TRUE(open_unit(22, output("T1.FEM")).ok());
  discard_outputs();
  EXPECT_EQ(slurp("model.ssg"), "previous\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"model.ssg", "stale.jou1off"}));
}

TEST_F(HeldOutputs, ADroppedOutputKeepsThePreviousFile) {
  ASSERT_TRUE(open_unit(20, output("model.ssg")).ok());
  ASSERT_TRUE(write_text_record(20, "rejected").ok());
  ASSERT_TRUE(close_unit(20, /*delete_file=*/true).ok());
  EXPECT_TRUE(pending_outputs().empty());
  ASSERT_TRUE(commit_outputs().ok());
  EXPECT_EQ(slurp("model.ssg"), "previous\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"model.ssg"}));
}

TEST_F(HeldOutputs, OneFailedOutputCommitsNothing) {
  WriteFailure f;
  f.after_bytes = 0;
  f.file_suffix = ".FEM";
  inject_write_failure(f);
  ASSERT_TRUE(open_unit(20, output("model.ssg")).ok());
  ASSERT_TRUE(write_text_record(20, "new").ok());
  ASSERT_TRUE(open_unit(22, output("T1.FEM")).ok());
  ASSERT_TRUE(write_text_record(22, "cards").ok());  // buffered
  (void)close_unit(22);                              // a writer that passed the failure over
  inject_write_failure({});
  const IoStatus st = commit_outputs();
  EXPECT_EQ(st.code, IOERR_OS);
  EXPECT_NE(st.message.find("T1.FEM"), std::string::npos) << st.message;
  EXPECT_EQ(slurp("model.ssg"), "previous\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"model.ssg"}));
}

// A file rewritten during the run (the restart file): each complete version
// replaces the previous one at once; a version that fails keeps the last one.
TEST_F(HeldOutputs, CommitOfOneOutputReplacesItAtOnceOrNotAtAll) {
  ASSERT_TRUE(open_unit(20, output("model.ssg")).ok());
  ASSERT_TRUE(write_text_record(20, "save 1").ok());
  ASSERT_TRUE(open_unit(22, output("T1.FEM")).ok());
  ASSERT_TRUE(commit_output(20).ok());
  EXPECT_EQ(slurp("model.ssg"), "save 1\n");
  EXPECT_FALSE(is_open(20));
  EXPECT_EQ(pending_outputs(), (std::vector<std::string>{"T1.FEM"}));  // the others wait

  WriteFailure f;
  f.after_bytes = 3;
  f.file_suffix = ".ssg";
  inject_write_failure(f);
  ASSERT_TRUE(open_unit(20, output("model.ssg")).ok());
  (void)write_text_record(20, "save 2, longer than the disk takes");
  const IoStatus st = commit_output(20);
  inject_write_failure({});
  EXPECT_EQ(st.code, IOERR_OS);
  EXPECT_NE(st.message.find("model.ssg"), std::string::npos) << st.message;
  EXPECT_EQ(slurp("model.ssg"), "save 1\n");
  EXPECT_EQ(pending_outputs(), (std::vector<std::string>{"T1.FEM"}));
  discard_outputs();
  EXPECT_EQ(files(), (std::vector<std::string>{"model.ssg"}));  // no temporaries left
  EXPECT_EQ(commit_output(20).code, IOERR_BAD_UNIT);
}

// An output that keeps its previous file keeps it as ".bak" when it is
// committed by itself, as at the commit of all; a file of no earlier
// version leaves no ".bak".
TEST_F(HeldOutputs, CommitOfOneOutputKeepsThePreviousFileAsBak) {
  OpenSpec s = output("model.ssg");
  s.keep_backup = true;
  ASSERT_TRUE(open_unit(20, s).ok());
  ASSERT_TRUE(write_text_record(20, "new").ok());
  ASSERT_TRUE(commit_output(20).ok());
  EXPECT_EQ(slurp("model.ssg"), "new\n");
  EXPECT_EQ(slurp("model.ssg.bak"), "previous\n");
  s = output("L1.FEM");
  s.keep_backup = true;
  ASSERT_TRUE(open_unit(21, s).ok());
  ASSERT_TRUE(write_text_record(21, "cards").ok());
  ASSERT_TRUE(commit_output(21).ok());
  EXPECT_EQ(files(), (std::vector<std::string>{"L1.FEM", "model.ssg", "model.ssg.bak"}));
}

// A commit left to the writer thread: after the wait the new file is in
// place (with its ".bak" when kept) and no temporary is left, the commits
// complete in the order given, and an open of the name meanwhile waits for
// the file.
TEST_F(HeldOutputs, ABackgroundCommitIsInPlaceAfterTheWait) {
  ASSERT_TRUE(open_unit(20, output("run.series")).ok());
  ASSERT_TRUE(write_text_record(20, "marks of save 1").ok());
  OpenSpec s = output("model.ssg");
  s.keep_backup = true;
  ASSERT_TRUE(open_unit(21, s).ok());
  ASSERT_TRUE(write_text_record(21, "save 1").ok());
  ASSERT_TRUE(commit_output_in_background(20).ok());
  ASSERT_TRUE(commit_output_in_background(21).ok());
  EXPECT_FALSE(is_open(21));
  EXPECT_TRUE(pending_outputs().empty());
  ASSERT_TRUE(open_unit(22, open_spec("model.ssg", FileStatus::Old)).ok());
  EXPECT_EQ(read_all(22), Lines{"save 1"});
  ASSERT_TRUE(close_unit(22).ok());
  ASSERT_TRUE(finish_background_commits().ok());
  EXPECT_EQ(slurp("run.series"), "marks of save 1\n");
  EXPECT_EQ(slurp("model.ssg"), "save 1\n");
  EXPECT_EQ(slurp("model.ssg.bak"), "previous\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"model.ssg", "model.ssg.bak", "run.series"}));
  EXPECT_TRUE(finish_background_commits().ok());  // nothing under way
}

// A device that loses the write-back: the writes pass, the sync fails. The
// failure comes at the wait, naming the file and the reason; the previous
// file stays and the new contents go. The same failure at a commit made
// at once is returned there.
TEST_F(HeldOutputs, AFailedSyncInTheBackgroundIsReportedAtTheWait) {
  WriteFailure f;
  f.at_sync = true;
  f.error_number = EIO;
  f.file_suffix = ".ssg";
  inject_write_failure(f);
  ASSERT_TRUE(open_unit(20, output("model.ssg")).ok());
  ASSERT_TRUE(write_text_record(20, "save 2").ok());
  ASSERT_TRUE(commit_output_in_background(20).ok());
  IoStatus st = finish_background_commits();
  EXPECT_EQ(st.code, IOERR_OS);
  EXPECT_NE(st.message.find("model.ssg"), std::string::npos) << st.message;
  EXPECT_NE(st.message.find("sync: Input/output error"), std::string::npos) << st.message;
  EXPECT_TRUE(finish_background_commits().ok());  // reported once
  EXPECT_EQ(slurp("model.ssg"), "previous\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"model.ssg"}));
  ASSERT_TRUE(open_unit(20, output("model.ssg")).ok());
  ASSERT_TRUE(write_text_record(20, "save 3").ok());
  st = commit_output(20);
  inject_write_failure({});
  EXPECT_NE(st.message.find("sync: Input/output error"), std::string::npos) << st.message;
  EXPECT_EQ(slurp("model.ssg"), "previous\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"model.ssg"}));
}

TEST_F(HeldOutputs, OutputsCannotContinueAFileAndAreWrittenInPlaceWhenNotHeld) {
  OpenSpec s = output("model.ssg");
  s.status = FileStatus::Old;
  EXPECT_EQ(open_unit(20, s).code, IOERR_BAD_SPEC);
  s = output("model.ssg");
  s.position = Position::Append;
  EXPECT_EQ(open_unit(20, s).code, IOERR_BAD_SPEC);
  discard_outputs();  // ends the hold
  ASSERT_TRUE(open_unit(20, output("model.ssg")).ok());
  ASSERT_TRUE(write_text_record(20, "in place").ok());
  ASSERT_TRUE(close_unit(20).ok());
  EXPECT_EQ(slurp("model.ssg"), "in place\n");
}

}  // namespace
}  // namespace tavik::rt
/*
 * Runs the unformatted record layer against real files: reference files from the test data
 * directory are read and reproduced byte for byte, and hand-built byte strings check layout and
 * damage. Sequential records sit between 4-byte lengths, direct records have a fixed size, and
 * stream access has no framing. The fixture gives each test its own scratch directory and
 * afterwards resets what the process shares: open units, the sub-record limit and the current
 * directory. Two helpers write and read one fixed list of records, so they must agree on its order
 * and types.
 */
#include "runtime/unformatted.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "runtime/units.hpp"

namespace tavik::rt {
namespace {

namespace fs = std::filesystem;

// Fixtures are named through this prefix because the tests run inside a scratch directory, where a
// bare file name means a new file.
const std::string kData = std::string(TAVIK_TEST_DATA) + "/unformatted/";

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// Replaces any earlier content. The temporary stream is closed at the end of the statement, so the
// bytes are in the file before the next open.
void put(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}
// Copies the integer as the host stores it; on a little-endian machine le32(4) is the bytes 04 00
// 00 00.
std::string le32(int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

class Unformatted : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tavik_unf_XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs a mutable buffer, and dir_
    // is taken from it afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  // Units are closed first, while their files still exist; a test ended early by a failed
  // assertion may have left some open.
  void TearDown() override {
    (void)close_all();
    // The limit is not tied to a unit, so a value of 4 or 8 left behind would split the records of
    // the next test.
    set_max_subrecord_length(0);
    // The scratch directory is still the current one here, so step out of it before removing it.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static IoStatus open(int32_t unit, const std::string& file, FileStatus status,
                       Access access = Access::Sequential, int64_t recl = 0,
                       Action action = Action::ReadWrite) {
    OpenSpec s;
    s.action = action;
    s.file = file;
    s.status = status;
    s.form = Form::Unformatted;
    s.access = access;
    s.recl = recl;
    return open_unit(unit, s);
  }
  fs::path dir_, old_;
};

// The records of tests/data/unformatted/records.f90, written by the runtime.
void write_fixture_records(int32_t unit) {
  // Each call makes one record, and the logicals take four bytes like the integers, so this one
  // holds 4 + 4 + 4 + 8 + 4 + 4 = 28 bytes.
  ASSERT_TRUE(write_unf(unit, int32_t{42}, int32_t{-7}, 1.5f, 2.25, true, false).ok());
  const std::string name = "PANEL";
  const int32_t three = 3;
  OutList l = OutListBuilder::build(name, three);
  // The string has five characters; the declared length makes the record carry three trailing
  // blanks, which the reader checks.
  l.items[0].text_len = 8;  // CHARACTER*8
  ASSERT_TRUE(write_unformatted(unit, l.items).ok());
  ASSERT_TRUE(write_unf(unit, std::complex<float>(1, -2), std::complex<double>(3, 4)).ok());
  // A write without items still makes a record, of length zero, and the reader has to step over it
  // with an equally empty read.
  ASSERT_TRUE(write_unf(unit).ok());
  std::vector<float> a;
  // The reader repeats this float product, so the values can be compared exactly.
  for (int i = 1; i <= 5; ++i) a.push_back(0.1f * static_cast<float>(i));
  ASSERT_TRUE(write_unf(unit, int32_t{5}, a).ok());
  ASSERT_TRUE(write_unf(unit, int64_t{1234567890123}).ok());
}

// Reads the records of records.f90 and checks every value.
void check_fixture_records(int32_t unit) {
  int32_t i1 = 0, i2 = 0, n = 0;
  float r1 = 0;
  double d1 = 0;
  bool l1 = false, l2 = true;
  ASSERT_TRUE(read_unf(unit, i1, i2, r1, d1, l1, l2).ok());
  EXPECT_EQ(i1, 42);
  EXPECT_EQ(i2, -7);
  EXPECT_EQ(r1, 1.5f);
  EXPECT_EQ(d1, 2.25);
  EXPECT_TRUE(l1);
  EXPECT_FALSE(l2);
  std::string name;
  // The string starts empty, so the width to read has to be given: 8 bytes of text, then the
  // integer.
  ASSERT_TRUE(read_unf(unit, fixed_text(name, 8), n).ok());
  EXPECT_EQ(name, "PANEL   ");
  EXPECT_EQ(n, 3);
  std::complex<float> c;
  std::complex<double> z;
  ASSERT_TRUE(read_unf(unit, c, z).ok());
  EXPECT_EQ(c, std::complex<float>(1, -2));
  EXPECT_EQ(z, std::complex<double>(3, 4));
  ASSERT_TRUE(read_unf(unit).ok());
  // A count, then as many values: taken apart item by item.
  RecordReader rec;
  ASSERT_TRUE(rec.next(unit).ok());
  ASSERT_TRUE(rec.get(n).ok());
  ASSERT_EQ(n, 5);
  std::vector<float> a(static_cast<size_t>(n));
  ASSERT_TRUE(rec.get(a).ok());
  // The count and its five floats use up the record: 4 + 5 * 4 = 24 bytes.
  EXPECT_EQ(rec.remaining(), 0u);
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(a[static_cast<size_t>(i - 1)], 0.1f * static_cast<float>(i));
  int64_t k = 0;
  ASSERT_TRUE(read_unf(unit, k).ok());
  EXPECT_EQ(k, 1234567890123);
  EXPECT_EQ(read_unf(unit, k).code, IOSTAT_END);
}

TEST_F(Unformatted, ReadsWhatGfortranWrote) {
  // Both files hold the same values. No limit is set for the second one, since its markers alone
  // tell the reader where a record continues.
  for (const char* file : {"records.bin", "records_sub8.bin"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(open(10, kData + file, FileStatus::Old, Access::Sequential, 0, Action::Read).ok());
    check_fixture_records(10);
    ASSERT_TRUE(close_unit(10).ok());
  }
}

TEST_F(Unformatted, WritesWhatGfortranWrites) {
  // records_sub8.bin was written with sub-records of at most 8 bytes; the
  // same limit here must give the same continuation markers.
  for (const auto& [file, limit] :
       {std::pair{"records.bin", 0}, std::pair{"records_sub8.bin", 8}}) {
    SCOPED_TRACE(file);
    // Set before the open, so that all records of the file are written under it; 0 goes with the
    // file that has no forced splits.
    set_max_subrecord_length(limit);
    ASSERT_TRUE(open(10, "out.bin", FileStatus::Replace).ok());
    write_fixture_records(10);
    ASSERT_TRUE(close_unit(10).ok());
    EXPECT_EQ(slurp("out.bin"), slurp(kData + file));
  }
}

TEST_F(Unformatted, ShortAndLongReads) {
  ASSERT_TRUE(open(10, "s.bin", FileStatus::New).ok());
  ASSERT_TRUE(write_unf(10, int32_t{1}, int32_t{2}, int32_t{3}).ok());
  ASSERT_TRUE(write_unf(10, int32_t{4}).ok());
  ASSERT_TRUE(rewind_unit(10).ok());
  int32_t a = 0, b = 0, c = 0, d = 0;
  ASSERT_TRUE(read_unf(10, a).ok());  // fewer items: the rest of the record is skipped
  EXPECT_EQ(a, 1);
  // The second record holds one integer and two are asked for: b gets the 4 and c finds nothing
  // left.
  IoStatus st = read_unf(10, b, c);
  EXPECT_EQ(st.code, IOERR_SHORT_RECORD);
  EXPECT_NE(st.message.find("unit 10"), std::string::npos) << st.message;
  EXPECT_EQ(b, 4);  // items before the shortage are filled
  // The failed read has still moved past the record, so one backspace returns to its start and the
  // 4 can be read again.
  ASSERT_TRUE(backspace_unit(10).ok());
  ASSERT_TRUE(read_unf(10, d).ok());
  EXPECT_EQ(d, 4);

  RecordReader rec;
  ASSERT_TRUE(rewind_unit(10).ok());
  ASSERT_TRUE(rec.next(10).ok());
  std::vector<int32_t> four(4);
  // The first record has 12 bytes, and four integers need 16.
  EXPECT_EQ(rec.get(four).code, IOERR_SHORT_RECORD);
}

TEST_F(Unformatted, RecordsAcrossTheBufferEndBothWays) {
  // Records of up to 3000 bytes and one longer than a unit's buffer cross
  // the buffer's end many times, written whole or from two pieces (a name
  // and its values): the file is the record layout byte for byte (each
  // record between two 4-byte lengths), and every record reads back bit for
  // bit, into a growing vector or into the caller's array.
  std::vector<std::string> records;
  std::string expect;
  for (int i = 0; i < 240; ++i) {
    // Lengths jump about between 0 and 3000: record 0 is empty, record 1 has 977 bytes, record 4
    // has 3908 - 3001 = 907.
    const size_t n = i == 150 ? 70000 : static_cast<size_t>(i * 977 % 3001);
    std::string r(n, '\0');
    // The pattern depends on record and position, so bytes that are shifted or taken from a
    // neighbouring record show up.
    for (size_t k = 0; k < n; ++k) r[k] = static_cast<char>((i * 31 + k * 7) & 0xff);
    expect += le32(static_cast<int32_t>(n)) + r + le32(static_cast<int32_t>(n));
    records.push_back(std::move(r));
  }
  auto bytes_of = [](const std::string& r) {
    return std::as_bytes(std::span<const char>(r.data(), r.size()));
  };
  ASSERT_TRUE(open(10, "span.bin", FileStatus::Replace).ok());
  for (size_t i = 0; i < records.size(); ++i) {
    const std::span<const std::byte> whole = bytes_of(records[i]);
    if (i % 2 == 0) {
      ASSERT_TRUE(write_binary_record(10, whole).ok());
    } else {
      // The pieces together are the whole record; for lengths below 3 the first piece is empty.
      const std::span<const std::byte> pieces[] = {whole.first(whole.size() / 3),
                                                   whole.subspan(whole.size() / 3)};
      ASSERT_TRUE(
          write_binary_record(10, std::span<const std::span<const std::byte>>(pieces)).ok());
    }
  }
  ASSERT_TRUE(close_unit(10).ok());
  const std::string file = slurp("span.bin");
  // Fatal on purpose: the mismatch search below walks both strings over the length of the first.
  ASSERT_EQ(file.size(), expect.size());
  EXPECT_TRUE(file == expect) << "first difference at byte "
                              << std::mismatch(file.begin(), file.end(), expect.begin()).first -
                                     file.begin();

  ASSERT_TRUE(open(10, "span.bin", FileStatus::Old, Access::Sequential, 0, Action::Read).ok());
  // The array has room for the longest record, 70000 bytes. Both buffers are reused, so a short
  // record after a long one must report its own length.
  std::vector<std::byte> got, into(80000);
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const std::span<const std::byte> want = bytes_of(records[i]);
    if (i % 2 == 0) {
      ASSERT_TRUE(read_binary_record(10, got).ok());
      ASSERT_TRUE(std::ranges::equal(got, want));
    } else {
      size_t length = 0;
      ASSERT_TRUE(read_binary_record_into(10, into, length).ok());
      ASSERT_TRUE(std::ranges::equal(std::span(into).first(length), want));
    }
  }
  EXPECT_EQ(read_binary_record(10, got).code, IOSTAT_END);
  EXPECT_TRUE(got.empty());
  ASSERT_TRUE(close_unit(10).ok());

  // Pieces split into sub-records give the markers of the same bytes written whole.
  set_max_subrecord_length(8);
  const std::string r = "ABCDEFGHIJKLMNOPQRS";
  for (const char* name : {"one.bin", "two.bin"}) {
    ASSERT_TRUE(open(10, name, FileStatus::Replace).ok());
    const std::span<const std::byte> whole = bytes_of(r);
    const std::span<const std::byte> pieces[] = {whole.first(5), whole.subspan(5)};
    ASSERT_TRUE((name[0] == 'o'
                     ? write_binary_record(10, whole)
                     : write_binary_record(10, std::span<const std::span<const std::byte>>(pieces)))
                    .ok());
    ASSERT_TRUE(close_unit(10).ok());
  }
  EXPECT_EQ(slurp("two.bin"), slurp("one.bin"));
  // 19 bytes split as 8 + 8 + 3, three sub-records with two 4-byte markers each: 19 + 24 = 43
  // bytes.
  EXPECT_EQ(slurp("one.bin").size(), r.size() + 8 * 3);
}

TEST_F(Unformatted, BackspaceRewindEndfile) {
  set_max_subrecord_length(4);  // backspace over a record of three sub-records too
  ASSERT_TRUE(open(10, "b.bin", FileStatus::New).ok());
  for (int32_t i = 1; i <= 3; ++i) {
    const std::vector<int32_t> rec(static_cast<size_t>(i), i);
    ASSERT_TRUE(write_unf(10, rec).ok());
  }
  std::vector<int32_t> v(3);
  ASSERT_TRUE(backspace_unit(10).ok());
  ASSERT_TRUE(read_unf(10, v).ok());
  EXPECT_EQ(v, (std::vector<int32_t>{3, 3, 3}));
  // The third record has just been read, so the first step goes back over it and the second over
  // the record of two integers.
  ASSERT_TRUE(backspace_unit(10).ok());
  ASSERT_TRUE(backspace_unit(10).ok());
  std::vector<int32_t> two(2);
  ASSERT_TRUE(read_unf(10, two).ok());
  EXPECT_EQ(two, (std::vector<int32_t>{2, 2}));
  // The unit stands after the second record, so the third is cut off, and the reads below meet the
  // end after two records.
  ASSERT_TRUE(endfile_unit(10).ok());
  ASSERT_TRUE(rewind_unit(10).ok());
  int32_t x = 0;
  ASSERT_TRUE(read_unf(10, x).ok());
  ASSERT_TRUE(read_unf(10, x).ok());
  EXPECT_EQ(read_unf(10, x).code, IOSTAT_END);
  ASSERT_TRUE(rewind_unit(10).ok());
  ASSERT_TRUE(backspace_unit(10).ok());  // at the start: nothing to do
  ASSERT_TRUE(read_unf(10, x).ok());
  EXPECT_EQ(x, 1);
}

TEST_F(Unformatted, CorruptFilesAreReportedNotTrusted) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // A sound record is length, data, same length. A negative leading length announces another
  // sub-record; a negative trailing length says one came before, which the last case gets wrong.
  const Case cases[] = {
      {"trailing marker differs", le32(4) + le32(7) + le32(5)},
      {"huge length in a small file", le32(0x7ffffff0) + le32(1) + le32(0x7ffffff0)},
      {"marker cut off", std::string("\x04\x00", 2)},
      {"record cut off", le32(8) + le32(1)},
      {"most negative marker", le32(INT32_MIN) + le32(0)},
      {"continued record ends early", le32(-4) + le32(1) + le32(4)},
      {"continuation with a positive tail",
       le32(-4) + le32(1) + le32(4) + le32(4) + le32(2) + le32(4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("c.bin", c.bytes);
    ASSERT_TRUE(open(10, "c.bin", FileStatus::Old).ok());
    int32_t v = 0;
    // The variable takes four bytes, so the cases with complete data fail because of their markers
    // and not for want of items.
    const IoStatus st = read_unf(10, v);
    EXPECT_EQ(st.code, IOERR_CORRUPT_RECORD) << st.message;
    ASSERT_TRUE(close_unit(10).ok());
  }
  // A damaged length after records already read ahead is refused the same
  // way, and the good records before it are still delivered.
  std::string good;
  for (int32_t k = 1; k <= 100; ++k) good += le32(4) + le32(k) + le32(4);
  put("c.bin", good + le32(0x7ffffff0) + le32(1) + le32(0x7ffffff0));
  ASSERT_TRUE(open(10, "c.bin", FileStatus::Old).ok());
  for (int32_t k = 1; k <= 100; ++k) {
    int32_t v = 0;
    ASSERT_TRUE(read_unf(10, v).ok());
    ASSERT_EQ(v, k);
  }
  {
    int32_t v = 0;
    const IoStatus st = read_unf(10, v);
    EXPECT_EQ(st.code, IOERR_CORRUPT_RECORD);
    EXPECT_NE(st.message.find("exceeds the rest of the file"), std::string::npos) << st.message;
  }
  ASSERT_TRUE(close_unit(10).ok());
  // Backspace checks the leading marker against the trailing one.
  put("c.bin", le32(4) + le32(1) + le32(8));
  ASSERT_TRUE(open(10, "c.bin", FileStatus::Old).ok());
  std::vector<std::byte> raw;
  ASSERT_EQ(read_binary_record(10, raw).code, IOERR_CORRUPT_RECORD);
  EXPECT_EQ(backspace_unit(10).code, IOERR_CORRUPT_RECORD);
}

TEST_F(Unformatted, DirectAccessMatchesGfortran) {
  // rt reads the file gfortran wrote, and writes the same bytes.
  ASSERT_TRUE(
      open(20, kData + "direct.bin", FileStatus::Old, Access::Direct, 12, Action::Read).ok());
  int32_t i = 0;
  float r = 0;
  bool l = false;
  double d = 0;
  std::string t;
  // Records are addressed by number, so the last can be read first; the double takes 8 of the 12
  // bytes and the rest is ignored.
  ASSERT_TRUE(read_rec(20, 4, d).ok());
  EXPECT_EQ(d, 6.5);
  ASSERT_TRUE(read_rec(20, 1, i, r, l).ok());
  EXPECT_EQ(i, 1);
  EXPECT_EQ(r, 2.5f);
  EXPECT_TRUE(l);
  // One past the record last read, which was number 1 and not the highest one touched.
  EXPECT_EQ(inquire_unit(20).next_record, 2);
  ASSERT_TRUE(read_rec(20, 3, fixed_text(t, 12)).ok());
  EXPECT_EQ(t, "ABCDEFGHIJKL");
  // Preset to a non-zero value so that the zero below must come from the file.
  i = -1;
  ASSERT_TRUE(read_rec(20, 2, i).ok());  // never written: zero bytes
  EXPECT_EQ(i, 0);
  EXPECT_EQ(read_rec(20, 5, i).code, IOERR_BAD_RECORD_NUMBER);  // past the end
  EXPECT_EQ(read_rec(20, 0, i).code, IOERR_BAD_RECORD_NUMBER);
  // Four items need 16 bytes, more than the record length of 12.
  EXPECT_EQ(read_rec(20, 1, i, r, l, i).code, IOERR_SHORT_RECORD);
  EXPECT_EQ(write_rec(20, 1, i).code, IOERR_READ_ONLY);

  ASSERT_TRUE(open(21, "d.bin", FileStatus::New, Access::Direct, 12).ok());
  ASSERT_TRUE(write_rec(21, 1, int32_t{1}, 2.5f, true).ok());
  ASSERT_TRUE(write_rec(21, 3, std::string("ABCDEFGHIJKL")).ok());
  ASSERT_TRUE(write_rec(21, 4, 6.5).ok());  // a short record is padded with zero bytes
  // The refused write must leave record 2 as zero bytes, or the comparison with the reference file
  // fails.
  EXPECT_EQ(write_rec(21, 2, std::string(13, 'x')).code, IOERR_RECORD_TOO_LONG);
  EXPECT_EQ(write_rec(21, -1, i).code, IOERR_BAD_RECORD_NUMBER);
  ASSERT_TRUE(close_unit(21).ok());
  EXPECT_EQ(slurp("d.bin"), slurp(kData + "direct.bin"));
}

TEST_F(Unformatted, FormattedDirectRecordsArePaddedWithBlanks) {
  // As gfortran writes them: RECL bytes per record, no line terminators.
  OpenSpec s;
  // The form is left at its default here, unlike in the open helper, and the padding becomes
  // blanks instead of zero bytes.
  s.file = "f.txt";
  s.access = Access::Direct;
  s.recl = 6;
  ASSERT_TRUE(open_unit(22, s).ok());
  const std::string ab = "ab";
  ASSERT_TRUE(write_direct_record(22, 2, std::as_bytes(std::span(ab))).ok());
  ASSERT_TRUE(flush_unit(22).ok());
  // Record 1 was skipped and reads as six zero bytes; record 2 is the two letters and four blanks.
  EXPECT_EQ(slurp("f.txt"), std::string(6, '\0') + "ab    ");
}

TEST_F(Unformatted, StreamAccess) {
  ASSERT_TRUE(open(30, "s.bin", FileStatus::New, Access::Stream).ok());
  // The comparison is just a true logical, stored in four bytes after the integer's 04 03 02 01.
  ASSERT_TRUE(write_unf(30, int32_t{0x01020304}, 'A' == 'A').ok());  // no record markers
  const std::string xy = "XY";
  // Positions count from 1, so position 3 replaces the integer's bytes 02 01.
  ASSERT_TRUE(write_stream_bytes(30, std::as_bytes(std::span(xy)), 3).ok());  // overwrite in place
  ASSERT_TRUE(flush_unit(30).ok());
  EXPECT_EQ(slurp("s.bin"), std::string("\x04\x03XY\x01\0\0\0", 8));

  std::array<std::byte, 4> four{};
  ASSERT_TRUE(read_stream_bytes(30, four, 5).ok());
  EXPECT_EQ(four[0], std::byte{1});
  // From position 7 two of the 8 bytes are left, fewer than the four asked for.
  EXPECT_EQ(read_stream_bytes(30, four, 7).code, IOSTAT_END);
  EXPECT_EQ(read_stream_bytes(30, four, 0).code, IOERR_BAD_RECORD_NUMBER);
}

}  // namespace
}  // namespace tavik::rt

// The solver's reading of row journals: rows of ".jou1" and ".jou1a",
// interleaved record by record, land in the rows of column-major matrices
// for every block size, and a short or missing record names file and row.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "input/journal_records.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::input {
namespace {

using testing::TempWorkdir;

void open(int32_t unit, const std::string& name, rt::FileStatus status) {
  rt::OpenSpec spec;
  spec.file = name;
  spec.status = status;
  spec.form = rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(unit, spec).ok());
}

// Row i of the matrix m (rows x n, row-major here) as record i of the file.
void write_rows(const std::string& name, const std::vector<float>& m, int64_t rows, int64_t n) {
  open(30, name, rt::FileStatus::Replace);
  for (int64_t i = 0; i < rows; ++i)
    ASSERT_TRUE(
        write_influence_row(30, std::span<const float>(m.data() + i * n, static_cast<size_t>(n)))
            .ok());
  ASSERT_TRUE(rt::close_unit(30).ok());
}

TEST(JournalRows, InterleavedRowsLandInTheRowsOfColumnMajorMatrices) {
  TempWorkdir wd("journal_rows");
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  for (const int64_t n : {1, 5, 131}) {
    std::vector<float> a(static_cast<size_t>(n * n)), b(a.size());
    for (auto* v : {&a, &b})
      for (float& x : *v) x = d(gen);
    write_rows("x.jou1", a, n, n);
    write_rows("x.jou1a", b, n, n);
    for (const int64_t block : {1, 7, 64, 200})
      for (const bool contiguous : {false, true}) {
        SCOPED_TRACE("n = " + std::to_string(n) + ", block = " + std::to_string(block) +
                     (contiguous ? ", second file's rows contiguous" : ""));
        open(31, "x.jou1", rt::FileStatus::Old);
        open(32, "x.jou1a", rt::FileStatus::Old);
        std::vector<float> A(a.size(), -9.0f), B(b.size(), -9.0f);
        const RowFile files[2] = {{31, A.data()}, {32, B.data(), contiguous}};
        RowReadFailure failure;
        ASSERT_TRUE(read_row_records(files, n, n, failure, block).ok());
        for (int64_t i = 0; i < n; ++i)
          for (int64_t j = 0; j < n; ++j) {
            ASSERT_EQ(A[j * n + i], a[i * n + j]) << i << ", " << j;
            ASSERT_EQ(B[contiguous ? i * n + j : j * n + i], b[i * n + j]) << i << ", " << j;
          }
        // Both files are at their end: nothing was skipped or read twice.
        std::vector<float> extra(static_cast<size_t>(n));
        EXPECT_TRUE(read_influence_row(31, extra).end_of_file());
        EXPECT_TRUE(read_influence_row(32, extra).end_of_file());
        (void)rt::close_unit(31);
        (void)rt::close_unit(32);
      }
  }
}

TEST(JournalRows, AShortOrMissingRecordNamesFileAndRow) {
  TempWorkdir wd("journal_rows_short");
  const int64_t n = 6;
  std::vector<float> a(n * n, 1.0f);
  write_rows("x.jou1", a, n, n);
  write_rows("x.jou1a", a, 4, n);  // two rows short
  struct Case {
    int64_t columns;  // values expected per record
    size_t file;
    int64_t row;
    int code;
  };
  const Case cases[] = {{n, 1, 5, rt::IOSTAT_END},
                        {n + 1, 0, 1, rt::IOERR_SHORT_RECORD},
                        {n - 1, 0, 1, rt::IOERR_RECORD_TOO_LONG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    open(31, "x.jou1", rt::FileStatus::Old);
    open(32, "x.jou1a", rt::FileStatus::Old);
    std::vector<float> A(static_cast<size_t>(n * c.columns)), B(A.size());
    const RowFile files[2] = {{31, A.data()}, {32, B.data()}};
    RowReadFailure failure;
    const rt::IoStatus st = read_row_records(files, n, c.columns, failure, 4);
    EXPECT_EQ(st.code, c.code) << st.message;
    EXPECT_EQ(failure.file, c.file);
    EXPECT_EQ(failure.row, c.row);
    (void)rt::close_unit(31);
    (void)rt::close_unit(32);
  }
}

}  // namespace
}  // namespace tavik::input

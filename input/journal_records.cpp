/*
 * Moves spans of reals and integers to and from unformatted records, one record per call, and
 * checks on reading that a record is exactly as long as its destination. The named readers and
 * writers go through read_values and write_values, and read_row_records and read_jou2 build on the
 * readers. Units are read from where they stand, so the caller positions them first; the first
 * status that is not ok ends a read and is returned.
 */
#include "input/journal_records.hpp"

#include <algorithm>
#include <bit>
#include <string>

#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"

namespace tavik::input {

namespace {

template <class T>
rt::IoStatus write_values(int32_t unit, std::span<const T> values) {
  return rt::write_unf(unit, values);
}

// The record straight into the values: journals are little-endian, as the host.
static_assert(std::endian::native == std::endian::little);
template <class T>
rt::IoStatus read_values(int32_t unit, std::span<T> values) {
  // The size of the span sets the length required: three floats expect a record of 12 bytes. A
  // longer record comes back as an error code from the runtime, a shorter one is found from
  // length, so both tests are needed.
  const size_t expected = values.size() * sizeof(T);
  size_t length = 0;
  rt::IoStatus st = rt::read_binary_record_into(unit, std::as_writable_bytes(values), length);
  if (st.code == rt::IOERR_RECORD_TOO_LONG)
    return rt::IoStatus::error(
        rt::IOERR_RECORD_TOO_LONG,
        "journal record of more than the " + std::to_string(expected) + " bytes expected");
  if (!st.ok()) return st;
  if (length < expected)
    return rt::IoStatus::error(rt::IOERR_SHORT_RECORD,
                               "journal record of " + std::to_string(length) + " bytes, expected " +
                                   std::to_string(expected));
  return {};
}

}  // namespace

rt::IoStatus write_influence_row(int32_t unit, std::span<const float> row) {
  return write_values(unit, row);
}
rt::IoStatus write_matrix_record(int32_t unit, std::span<const float> matrix) {
  return write_values(unit, matrix);
}
rt::IoStatus write_pivot_record(int32_t unit, std::span<const int32_t> pivots) {
  return write_values(unit, pivots);
}
rt::IoStatus write_velocity_record(int32_t unit, std::span<const float> velocity) {
  return write_values(unit, velocity);
}

rt::IoStatus read_influence_row(int32_t unit, std::span<float> row) {
  return read_values(unit, row);
}
rt::IoStatus read_matrix_record(int32_t unit, std::span<float> matrix) {
  return read_values(unit, matrix);
}
rt::IoStatus read_velocity_record(int32_t unit, std::span<float> velocity) {
  return read_values(unit, velocity);
}

rt::IoStatus read_pivot_record(int32_t unit, std::span<int32_t> pivots) {
  rt::IoStatus st = read_values(unit, pivots);
  if (!st.ok()) return st;
  // The range test runs once the whole record is in pivots, so a refused record has already
  // overwritten them. For n = 3 the values 1 to 3 pass and 0 or 4 is refused; repeated values
  // pass.
  const auto n = static_cast<int64_t>(pivots.size());
  for (int64_t i = 0; i < n; ++i) {
    if (pivots[i] < 1 || pivots[i] > n)
      return rt::IoStatus::error(rt::IOERR_BAD_VALUE, "pivot " + std::to_string(i + 1) + " = " +
                                                          std::to_string(pivots[i]) +
                                                          " outside 1 .. " + std::to_string(n));
  }
  return {};
}

rt::IoStatus read_row_records(std::span<const RowFile> files, int64_t rows, int64_t N,
                              RowReadFailure& failure, int64_t block) {
  if (rows < 1 || N < 1 || files.empty()) return {};
  // At least one row and at most all of them per pass: rows = 100 with block = 64 gives passes of
  // 64 and 36.
  block = std::max<int64_t>(1, std::min(block, rows));
  const size_t n = static_cast<size_t>(N);
  const bool buffered =
      std::any_of(files.begin(), files.end(), [](const RowFile& f) { return !f.rows_contiguous; });
  // Each file has a slice of block rows here, contiguous ones too, so that f alone locates it;
  // with no file to transpose the buffer stays empty.
  std::vector<float> buffer(buffered ? files.size() * static_cast<size_t>(block) * n : 0);
  for (int64_t first = 0; first < rows; first += block) {
    const int64_t count = std::min(block, rows - first);
    for (int64_t r = 0; r < count; ++r)
      for (size_t f = 0; f < files.size(); ++f) {
        float* row =
            files[f].rows_contiguous
                ? files[f].matrix + static_cast<size_t>(first + r) * n
                : buffer.data() + (f * static_cast<size_t>(block) + static_cast<size_t>(r)) * n;
        const rt::IoStatus st = read_influence_row(files[f].unit, std::span<float>(row, n));
        if (!st.ok()) {
          // The file counts from 0, the row from 1. Rows of this pass still in the buffer do not
          // reach their matrix; earlier passes are complete.
          failure = {f, first + r + 1};
          return st;
        }
      }
    // Transpose: the block's part of sixteen columns at a time, each column
    // part written in one run.
    for (size_t f = 0; f < files.size(); ++f) {
      if (files[f].rows_contiguous) continue;
      const float* b = buffer.data() + f * static_cast<size_t>(block) * n;
      float* m = files[f].matrix + static_cast<size_t>(first);
      const size_t ld = static_cast<size_t>(rows);
      size_t j = 0;
      // With n = 40 this takes j = 0 and 16 and leaves columns 32 to 39 to the loop after it.
      for (; j + 16 <= n; j += 16) {
        float* c = m + j * ld;
        for (int64_t r = 0; r < count; ++r) {
          const float* src = b + static_cast<size_t>(r) * n + j;
          for (size_t q = 0; q < 16; ++q) c[q * ld + static_cast<size_t>(r)] = src[q];
        }
      }
      for (; j < n; ++j)
        for (int64_t r = 0; r < count; ++r)
          m[j * ld + static_cast<size_t>(r)] = b[static_cast<size_t>(r) * n + j];
    }
  }
  return {};
}

rt::IoStatus read_jou2(int32_t unit, int32_t N, int32_t isym, int32_t INFINVS, Jou2Systems& out) {
  const size_t n = N > 0 ? static_cast<size_t>(N) : 0;
  auto one_system = [&](std::vector<float>& a, std::vector<int32_t>& ipvt) {
    a.assign(n * n, 0.0f);
    rt::IoStatus st = read_matrix_record(unit, a);
    if (!st.ok() || INFINVS <= 0) return st;
    ipvt.assign(n, 0);
    return read_pivot_record(unit, ipvt);
  };
  // The records come as matrix, pivots, matrix, pivots. Pivots are not read when INFINVS <= 0, nor
  // the second system unless isym is 1; members not read keep what out held before.
  rt::IoStatus st = one_system(out.A, out.ipvt);
  if (!st.ok() || isym != 1) return st;
  return one_system(out.Aa, out.ipvta);
}

}  // namespace tavik::input

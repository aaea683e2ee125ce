#pragma once
// Records of the influence-equation journals, one write or read per record:
//   ".jou1", ".jou1a"  N rows of N reals (right-hand-side operator, one row each)
//   ".jou2"            N x N matrices (column-major) and N-integer pivot vectors;
//                      INFINVS > 0: LU factors, pivots (and the same for the
//                      antisymmetric system of a half body); 0: inverse(s);
//                      < 0: inverse times the right-hand-side operator
//   ".jou4"            velocity records of 3 reals (6 for a half body:
//                      symmetric part, then antisymmetric part)
//   ".jou1off", ".jou1aoff", ".jou2off"  N-real rows of the off-body points
// Records are unformatted sequential with 4-byte length markers; records
// beyond 2 GiB continue in sub-records, as the runtime writes them.

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/io_status.hpp"

namespace tavik::input {

// One row of N reals (".jou1", ".jou1a", ".jou1off", ".jou1aoff", ".jou2off").
rt::IoStatus write_influence_row(int32_t unit, std::span<const float> row);
// An N x N matrix, column-major.
rt::IoStatus write_matrix_record(int32_t unit, std::span<const float> matrix);
// The N pivot rows of an LU factorisation, 1-based.
rt::IoStatus write_pivot_record(int32_t unit, std::span<const int32_t> pivots);
// A velocity record: 3 reals, or 6 for a half body.
rt::IoStatus write_velocity_record(int32_t unit, std::span<const float> velocity);

// Readers: the record must hold exactly the values expected; a shorter or
// longer record is an error (IOERR_SHORT_RECORD / IOERR_RECORD_TOO_LONG).
rt::IoStatus read_influence_row(int32_t unit, std::span<float> row);
rt::IoStatus read_matrix_record(int32_t unit, std::span<float> matrix);
// Also checks every pivot against 1 .. N (IOERR_BAD_VALUE otherwise).
rt::IoStatus read_pivot_record(int32_t unit, std::span<int32_t> pivots);
rt::IoStatus read_velocity_record(int32_t unit, std::span<float> velocity);

// One row file read into a column-major matrix: record i is row i. With
// rows_contiguous the records lie one after another instead (record i at
// matrix + (i - 1) N: the transpose, N x rows column-major).
struct RowFile {
  int32_t unit = 0;
  float* matrix = nullptr;  // rows x N, column-major, leading dimension rows
  bool rows_contiguous = false;
};

// Reads rows records of N reals from each file, record i of every file in
// the order given before record i + 1 (".jou1" and ".jou1a" alternate), into
// row i of its matrix. The rows of a column-major matrix go through a buffer
// of block rows and are transposed into the columns a block at a time, so
// that the matrix is written column by column; contiguous rows are read in
// place. failed_file and failed_row (1-based) name the record of a failure.
struct RowReadFailure {
  size_t file = 0;
  int64_t row = 0;
};
rt::IoStatus read_row_records(std::span<const RowFile> files, int64_t rows, int64_t N,
                              RowReadFailure& failure, int64_t block = 64);

// The factorised systems of ".jou2" as the solver reads them.
struct Jou2Systems {
  std::vector<float> A;        // N x N: LU factors, inverse or inverse times operator
  std::vector<int32_t> ipvt;   // N pivots (INFINVS > 0 only)
  std::vector<float> Aa;       // the antisymmetric system (half body only)
  std::vector<int32_t> ipvta;  // its pivots (INFINVS > 0 and half body only)
};
// Reads the records of ".jou2" from its start for N unknowns, the symmetry
// flag and INFINVS; the unit is left after them.
rt::IoStatus read_jou2(int32_t unit, int32_t N, int32_t isym, int32_t INFINVS, Jou2Systems& out);

}  // namespace tavik::input

/*
 * Turns node values of structured patches into cell averages and writes them through one shared
 * unit. Both public writers take their count from cell_count and their values from cell_values,
 * then pass them to write_block_file, which opens and closes the unit within the call. The vector
 * writer goes on to convert the closed text file and delete it, while the scalar writer ends with
 * the text file.
 */
#include "solve/output/cell_blocks.hpp"

#include <array>
#include <string>

#include "input/journal_files.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/process_services.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {
namespace {

constexpr int32_t cell_block_unit = 901;

// The text file of a block: the first 12 characters of the name.
std::string text_file_name(std::string_view name) {
  return std::string(rt::trim_right(name.substr(0, std::min<size_t>(12, name.size()))));
}

// Writes the head line and body of a block and closes the unit.
void write_block_file(int32_t listing, const std::string& file, std::string_view status,
                      int64_t cells, const std::vector<float>& values) {
  int32_t fresh = 0;
  input::INITFIL(listing, cell_block_unit, file, 0, 1, 1, fresh, status);
  rt::IoStatus st;
  // The head goes out only when INITFIL sets fresh to 1; the values follow in either case. Without
  // values the head stands alone.
  if (fresh == 1) st = rt::write_fmt(cell_block_unit, "(2I8)", 1, static_cast<int32_t>(cells));
  if (st.ok() && !values.empty())
    st = rt::write_fmt(cell_block_unit, "(6E12.5)", std::span<const float>(values));
  // The unit is closed even after a failed write, and a write error takes precedence over a close
  // error in the report.
  const rt::IoStatus closed = rt::close_unit(cell_block_unit);
  if (!st.ok() || !closed.ok())
    support::stop_result_failure(listing, "ERROR: Not able to write into " + file + ".",
                                 "write_block_file", file, st.ok() ? closed : st);
}

}  // namespace

int64_t cell_count(const CellPatches& patches) {
  int64_t d = 0;
  // The test on both sizes matters: an empty 0 by 0 patch would otherwise count (-1)(-1) = 1 cell.
  // A patch of 5 rows and 4 columns gives 4 * 3 = 12.
  for (size_t p = 0; p < patches.columns.size(); ++p)
    if (patches.rows[p] >= 2 && patches.columns[p] >= 2)
      d += int64_t{patches.rows[p] - 1} * (patches.columns[p] - 1);
  return d;
}

// Values lie cell by cell with their components adjacent. second is read only in pair mode and may
// be empty otherwise.
std::vector<float> cell_values(const CellPatches& patches, int32_t components,
                               std::span<const float> first, std::span<const float> second,
                               int32_t pair) {
  const int64_t d = cell_count(patches);
  const size_t nc = static_cast<size_t>(components);
  std::vector<float> out(static_cast<size_t>(pair == 1 ? 2 * d : d) * nc, 0.0f);
  int64_t offset = 0, cell = 0;
  for (size_t p = 0; p < patches.columns.size(); ++p) {
    const int32_t C = patches.columns[p], R = patches.rows[p];
    for (int32_t r = 0; r + 1 < R; ++r)
      for (int32_t c = 0; c + 1 < C; ++c, ++cell) {
        // Corner rows and columns, moved inwards off the patch's outer node lines.
        std::array<int32_t, 2> cols{c, c + 1}, rws{r, r + 1};
        // The lower index moves first because the upper one may copy it. With C = 5, c = 0 gives
        // columns 1, 1; c = 1 gives 1, 2; c = 3 gives 3, 3. Repeated nodes keep four terms in the
        // sum, so the factor 0.25 still holds.
        if (c == 0) cols[0] = c + 1;
        if (r == 0) rws[0] = r + 1;
        if (c == C - 2) cols[1] = cols[0];
        if (r == R - 2) rws[1] = rws[0];
        for (size_t k = 0; k < nc; ++k) {
          float S1 = 0.0f, S2 = 0.0f;
          for (const int32_t rr : rws)
            for (const int32_t cc : cols) {
              const size_t node = static_cast<size_t>(offset + int64_t{rr} * C + cc);
              S1 += first[node * nc + k];
              if (pair == 1) S2 += second[node * nc + k];
            }
          if (pair == 1) {
            out[static_cast<size_t>(cell) * nc + k] = 0.25f * (S1 + S2);
            // Corner sums S1 = 4 and S2 = 2 give 1.5 in the first half and 0.5 here, d cells
            // later.
            out[static_cast<size_t>(cell + d) * nc + k] = 0.25f * (S1 - S2);
          } else {
            out[static_cast<size_t>(cell) * nc + k] = 0.25f * S1;
          }
        }
      }
    // Patches without cells advance the offset too, since their nodes still take up places in the
    // input.
    offset += int64_t{R} * C;
  }
  return out;
}

void write_cell_vectors(int32_t listing, std::string_view name, int32_t pair,
                        const CellPatches& patches, std::span<const float> first,
                        std::span<const float> second, std::string_view status) {
  const std::string text = text_file_name(name), binary(rt::trim_right(name));
  if (text == binary) {
    (void)rt::write_list(listing, "ERROR: The cell-vector file name " + binary +
                                      " must be longer than its 12-character text file name.");
    support::error_stop();
  }
  const int64_t cells = cell_count(patches) * (pair == 1 ? 2 : 1);
  write_block_file(listing, text, status, cells, cell_values(patches, 3, first, second, pair));
  support::ConvertToBinary(text, binary, 3);
  // The file is removed directly, never through a command line built from its name.
  if (!support::delete_file(text))
    (void)rt::write_list(listing, "WARNING: Unable to delete file: " + text);
}

void write_cell_scalars(int32_t listing, std::string_view name, int32_t pair,
                        const CellPatches& patches, std::span<const float> first,
                        std::span<const float> second, std::string_view status) {
  const int64_t cells = cell_count(patches) * (pair == 1 ? 2 : 1);
  write_block_file(listing, text_file_name(name), status, cells,
                   cell_values(patches, 1, first, second, pair));
}

}  // namespace tavik::solve

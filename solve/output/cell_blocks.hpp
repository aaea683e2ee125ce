#pragma once
// Cell blocks of the "byu" animation: node values of the structured panel
// patches averaged over the cells' four corners. The outermost node lines of
// a patch never enter a cell (edge and corner cells take the nearest inner
// nodes). A vector block is written as text and converted into a binary
// file; a scalar block stays a text file.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tavik::solve {

// The structured patches: patch p has rows[p] rows of columns[p] nodes,
// numbered row by row, patch after patch.
struct CellPatches {
  std::span<const int32_t> columns;  // C_p
  std::span<const int32_t> rows;     // R_p
};

// Cells of all patches: the sum of (R_p - 1)(C_p - 1).
int64_t cell_count(const CellPatches& patches);

// The cell values, `components` values per node: 0.25 of the corner sum of
// first; in pair mode (pair = 1) cells 1 ... d hold 0.25 of the corner sum
// of first + second and cells d + 1 ... 2d that of first - second.
std::vector<float> cell_values(const CellPatches& patches, int32_t components,
                               std::span<const float> first, std::span<const float> second,
                               int32_t pair);

// The block of cell vectors (x, y, z per node) as the binary file `name`:
// written as text first under the first 12 characters of the name on unit
// 901, converted, and the text file deleted. A name of 12 characters or
// fewer, which would convert the text file onto itself, stops the run.
void write_cell_vectors(int32_t listing, std::string_view name, int32_t pair,
                        const CellPatches& patches, std::span<const float> first,
                        std::span<const float> second, std::string_view status);
// The block of cell scalars as the text file of the first 12 characters of name.
void write_cell_scalars(int32_t listing, std::string_view name, int32_t pair,
                        const CellPatches& patches, std::span<const float> first,
                        std::span<const float> second, std::string_view status);

}  // namespace tavik::solve

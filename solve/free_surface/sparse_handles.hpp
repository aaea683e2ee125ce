#pragma once
// The sparse free-surface systems' factorisations: UMFPACK's symbolic
// analysis of the shared pattern, the numeric objects of the three matrices
// (and of a half body's antisymmetric twins), their factors laid out for the
// solves and the solves' workspace. The boundary-value state owns one set for
// the run; the set frees its UMFPACK objects when released or destroyed.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavik::solve {

// The two sweeps of a solve in blocks of consecutive rows that the threads
// of a region take in turn: task b < blocks is block b's forward sweep (U^T),
// task blocks + b its backward sweep (L^T, which also writes its rows'
// solution out); each task waits only for the tasks whose rows it reads.
// Planned once with the factors.
constexpr int32_t max_sweep_tasks = 256;
struct SweepTasks {
  int32_t blocks = 0;
  std::vector<int32_t> row_first;       // block b: rows [row_first[b], row_first[b + 1])
  std::vector<int32_t> order;           // the tasks in the order they are handed out
  std::vector<int32_t> dep_start, dep;  // task t waits for dep[dep_start[t] .. dep_start[t + 1])
  // The dependency graph's shape: levels of the rows (forward, backward),
  // the longest chain of rows' entries (each row counted as its entries
  // plus one) against all of them, and the same over the tasks.
  int32_t row_levels[2] = {0, 0};
  int64_t row_chain[2] = {0, 0}, task_chain = 0, work = 0;
  int32_t task_levels = 0;
};

// The factors of one matrix M = A^T (the compressed rows of A read as
// compressed columns), P R M Q = L U with R the row scaling, copied out of
// the numeric object and laid out for the solve with A = M^T: a forward
// sweep with U^T and a backward one with L^T, each row's entries
// contiguous (dot products, no scattered writes).
struct SparseFactors {
  int32_t n = 0;
  std::vector<int32_t> p, q;  // P[k] = original row of pivot k; Q[k] its column
  std::vector<double> scale;  // Rs of the pivot rows, Rs[P[k]]
  bool multiply = false;      // R multiplies the rows by Rs (else divides)
  // Row k of U^T (column k of U above the diagonal) and the reciprocal of
  // the diagonal.
  std::vector<int32_t> u_start, u_index;
  std::vector<double> u_value, u_reciprocal;
  // Row k of L^T (column k of L below its unit diagonal).
  std::vector<int32_t> l_start, l_index;
  std::vector<double> l_value;
  SweepTasks tasks;
  bool ready() const { return n > 0; }
};

// One UMFPACK factorisation: the numeric object of one matrix and its
// factors for the solves; the three share the symbolic analysis of the
// common pattern.
struct SparseHandle {
  void* numeric = nullptr;
  SparseFactors factors;
  bool created() const { return numeric != nullptr; }
};

// The set owns its UMFPACK objects: it moves but does not copy, and frees
// them when destroyed (or earlier, by release_sparse_handles).
struct SparseHandles {
  void* symbolic = nullptr;             // AMD ordering of the shared pattern
  std::array<SparseHandle, 3> handles;  // fsc_handle_full, fsc_handle_half, fsc_handle_kin
  // A half body's antisymmetric part: the same three matrices with the
  // ghost-ring ties across the symmetry plane negated (its field is odd in
  // y), their values and factors. Only where the ghost rings honour the
  // sheet connectivity (INFBND = 0): the mirror image is the partner across
  // the plane. Otherwise every ring ties to its inward neighbour, as the
  // seam of a whole hull does, and no tie is negated.
  std::vector<int32_t> odd_ties;  // 0-based stored entries of those ties
  std::array<std::vector<double>, 3> values_odd;
  std::array<SparseHandle, 3> handles_odd;
  // 0-based compressed columns of the transposed matrices (the compressed
  // rows of fsc_rowindex/fsc_columns, converted once).
  std::vector<int32_t> col_start, row_index;
  // The solves' workspace, kept for the run (a step solves eight times), one
  // per symmetry part so that the two parts' solves may run side by side.
  std::vector<double> solve_w[2], solve_w_back[2];

  SparseHandles() = default;
  SparseHandles(const SparseHandles&) = delete;
  SparseHandles& operator=(const SparseHandles&) = delete;
  SparseHandles(SparseHandles&& other) noexcept { swap(other); }
  SparseHandles& operator=(SparseHandles&& other) noexcept {
    SparseHandles taken(std::move(other));
    swap(taken);
    return *this;  // the objects held before are freed with taken
  }
  ~SparseHandles();
  void swap(SparseHandles& other) noexcept;
};

// Frees every factorisation of the set and leaves it empty.
void release_sparse_handles(SparseHandles& h);

}  // namespace tavik::solve

#include "solve/bvp/mixed_solves.hpp"

#include <lapacke.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "geometry/sheet_filters.hpp"
#include "platform/column_products.hpp"
#include "platform/threads.hpp"
#include "runtime/list_directed.hpp"
#include "solve/bvp/body_condition.hpp"
#include "solve/bvp/body_condition_entries.hpp"
#include "solve/bvp/bvp_scratch.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/influence_solve.hpp"
#include "solve/free_surface/condition_common.hpp"
#include "solve/state/output_units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

namespace {
using namespace bvp_common;
}  // namespace

namespace {

// Unknowns of the mixed problem (every sheet's panels).
int64_t mixed_unknowns(const RunState& run, const geometry::PANEL_ARRAYS& pa) {
  int64_t panels = 0;
  for (int32_t s = 1; s <= run.nsheet; ++s) panels += pa.NP(s);
  return panels;
}

// Entry i of a sheet of kind kp: its solution coefficient and entry value
// into the histories of the unknown it holds at level L.
inline void store_mixed_entry(bvp::BvpState& bvp_state, int32_t part, int32_t L, int32_t kp,
                              int64_t i, const FA<float, 1>& x, const FA<float, 1>& b) {
  if (kp == 2) {
    bvp_state.hist_of(part).potential_coef(bvp::lev3(L), i) = x(i);
    bvp_state.hist_of(part).potential(L, i) = b(i);
  } else if (kp == 1 || kp == 3) {
    bvp_state.hist_of(part).normal_velocity_coef(bvp::lev3(L), i) = x(i);
    bvp_state.hist_of(part).normal_velocity(bvp::lev3(L), i) = b(i);
  }
}

// The entry values of a part's solution and their histories at level L, by
// every thread of the enclosing region (no barrier at the end).
void store_mixed_solution(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                          bvp::BvpState& bvp_state, int32_t part, int32_t L, size_t n) {
  const FA<float, 1>& x = bvp_state.bvp_sol[part];
  FA<float, 1>& b = bvp_state.bvp_known[part];
  geometry::spline_panel_values_team(run.nsheet, pa.NP1, pa.NP2, pa.neighbour_stencil, pa.indom,
                                     std::span<const float>(x.data(), n),
                                     std::span<float>(b.data(), n));
  int64_t o = 0;
  for (int32_t s = 1; s <= run.nsheet; ++s) {
    const int32_t kp = pa.KP(s);
#pragma omp for schedule(static) nowait
    for (int64_t i = o + 1; i <= o + pa.NP(s); ++i)
      store_mixed_entry(bvp_state, part, L, kp, i, x, b);
    o += pa.NP(s);
  }
}

// The entry values and stores of both parts in pieces of whole grid rows of
// one sheet, for the threads that finish the parts' products.
struct MixedStoreChunks {
  struct Rows {
    int32_t sheet;
    int64_t offset;       // positions of the earlier sheets
    int32_t first, last;  // grid rows first .. last
  };
  std::vector<Rows> rows;
  const geometry::PANEL_ARRAYS* panels = nullptr;
  bvp::BvpState* state = nullptr;
  int32_t L = 4;
  size_t n = 0;

  // The pieces of the run's sheets (about rows_entries entries each); false
  // when a sheet's entries are not its grid's positions.
  bool plan(const RunState& r, const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state,
            int32_t level, size_t unknowns) {
    constexpr int64_t rows_entries = 128;
    panels = &pa, state = &bvp_state, L = level, n = unknowns;
    rows.clear();
    int64_t o = 0;
    for (int32_t s = 1; s <= r.nsheet; ++s) {
      const int32_t n1 = pa.NP1(s), n2 = pa.NP2(s);
      if (n1 < 0 || n2 < 0 || static_cast<int64_t>(n1) * n2 != pa.NP(s)) return false;
      const int32_t step =
          static_cast<int32_t>(std::max<int64_t>(1, rows_entries / std::max(n1, 1)));
      for (int32_t b = 1; b <= n2; b += step) rows.push_back({s, o, b, std::min(n2, b + step - 1)});
      o += pa.NP(s);
    }
    return static_cast<size_t>(o) == unknowns;
  }

  static void run_chunk(void* context, int32_t part, int32_t chunk) {
    const MixedStoreChunks& c = *static_cast<const MixedStoreChunks*>(context);
    const geometry::PANEL_ARRAYS& pa = *c.panels;
    const Rows& r = c.rows[static_cast<size_t>(chunk)];
    bvp::BvpState& bvp_state = *c.state;
    const FA<float, 1>& x = bvp_state.bvp_sol[part];
    FA<float, 1>& b = bvp_state.bvp_known[part];
    const int32_t n1 = pa.NP1(r.sheet), n2 = pa.NP2(r.sheet), kp = pa.KP(r.sheet);
    const std::span<const float> xs(x.data(), c.n);
    const std::span<float> bs(b.data(), c.n);
    for (int32_t row = r.first; row <= r.last; ++row)
      geometry::spline_row_values(r.offset, n1, n2, row, pa.neighbour_stencil, pa.indom, xs, bs);
    for (int64_t i = r.offset + static_cast<int64_t>(r.first - 1) * n1 + 1;
         i <= r.offset + static_cast<int64_t>(r.last) * n1; ++i)
      store_mixed_entry(bvp_state, part, c.L, kp, i, x, b);
  }
};

}  // namespace

void MIXBVP(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
            bvp::BvpState& bvp_state, int32_t part, int32_t L) {
  const int64_t panels = mixed_unknowns(run, pa);
  if (panels == 0) return;
  const size_t n = static_cast<size_t>(panels);
  BvpThreadScratch& scratch = bvp_thread_scratch(bvp_state, run);
  std::vector<float>& work = scratch.mixed_work;
  work.resize(n);
  {
    platform::BlasThreads threads(run.blas_threads);
    solve_influence(bvp_state, part, inp.INFINVS,
                    std::span<const float>(bvp_state.bvp_known[part].data(), n),
                    std::span<float>(bvp_state.bvp_sol[part].data(), n), work, scratch.lu, "mixbvp",
                    listing_unit);
  }
  // The entry values of the solution and their histories, in one region.
#pragma omp parallel num_threads(platform::loop_team(panels, entry_store_ns, 1))
  store_mixed_solution(run, pa, bvp_state, part, L, n);
}

namespace {

// The body condition's hull entries in pieces for the threads of the mixed
// solves' region.
struct BodyConditionChunks {
  struct Entries {
    int64_t first, last;
    int32_t mp;
  };
  std::vector<Entries> pieces;
  const BodyConditionEntries* entries = nullptr;

  void plan(const RunState& run, const geometry::PANEL_ARRAYS& pa,
            const BodyConditionEntries& body) {
    constexpr int64_t piece_entries = 32;
    entries = &body;
    pieces.clear();
    int64_t o = 0;
    for (int32_t s = 1; s <= run.nsheet; ++s) {
      if (pa.KP(s) == 2)
        for (int64_t i = o + 1; i <= o + pa.NP(s); i += piece_entries)
          pieces.push_back({i, std::min<int64_t>(o + pa.NP(s), i + piece_entries - 1), pa.MP(s)});
      o += pa.NP(s);
    }
  }

  static void run_chunk(void* context, int32_t, int32_t chunk) {
    const BodyConditionChunks& c = *static_cast<const BodyConditionChunks*>(context);
    const Entries& e = c.pieces[static_cast<size_t>(chunk)];
    for (int64_t i = e.first; i <= e.last; ++i) c.entries->entry(i, e.mp);
  }
};

}  // namespace

struct OperatorSolvePieces::Chunks {
  MixedStoreChunks stores;
  BodyConditionChunks conditions;
};

OperatorSolvePieces::OperatorSolvePieces() : chunks_(std::make_unique<Chunks>()) {}
OperatorSolvePieces::~OperatorSolvePieces() = default;

namespace {

// With the solution operator, a half body's stage in one region: the whole
// team takes the body condition's pieces (when given) as it wakes, then
// both parts' product shares in turn and the entry values and stores of a
// part as soon as its solution is complete. False where that does not apply
// (nothing done).
bool operator_solves_in_one_region(const input::TavikInp& inp, const RunState& run,
                                   const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                                   bvp::BvpState& bvp_state, int32_t L,
                                   const BodyConditionEntries* body) {
  const int64_t panels = mixed_unknowns(run, pa);
  if (inp.INFINVS >= 0 || panels <= 0) return false;
  OperatorSolvePieces::Chunks& pieces = bvp_thread_scratch(bvp_state, run).operator_pieces.chunks();
  MixedStoreChunks& stores = pieces.stores;
  BodyConditionChunks& conditions = pieces.conditions;
  if (!stores.plan(run, pa, bvp_state, L, static_cast<size_t>(panels))) return false;
  PartChunks before;
  if (body != nullptr) {
    conditions.plan(run, pa, *body);
    before = {static_cast<int32_t>(conditions.pieces.size()), &BodyConditionChunks::run_chunk,
              &conditions};
  }
  const size_t n = static_cast<size_t>(panels);
  const platform::BlasThreads threads(run.blas_threads);
  solve_operator_both(
      bvp_state,
      {std::span<const float>(bvp_state.bvp_known[0].data(), n),
       std::span<const float>(bvp_state.bvp_known[1].data(), n)},
      {std::span<float>(bvp_state.bvp_sol[0].data(), n),
       std::span<float>(bvp_state.bvp_sol[1].data(), n)},
      before, {static_cast<int32_t>(stores.rows.size()), &MixedStoreChunks::run_chunk, &stores});
  return true;
}

}  // namespace

namespace {

// Both parts' LU solves side by side on the loop team of `team` threads:
// where the loops and the maths library have one count (the products then
// run on as many threads as the library's would), the library is the
// OpenMP build (its calls inside the region run on their calling threads),
// the stored form is the LU factors (two half-team substitutions at once
// beat two whole-team ones in turn; with the solution operator, products
// alone, the Wigley step gained nothing beyond its noise) and the system is
// one the library runs on all its threads.
bool lu_side_by_side(const input::TavikInp& inp, const RunState& run, int64_t panels,
                     int32_t team) {
  return team >= 2 && run.blas_threads == team && platform::blas_runs_on_openmp_pool() &&
         inp.INFINVS > 0 && panels > 0 &&
         platform::system_threads(static_cast<int32_t>(panels)) == 0;
}

}  // namespace

struct BodyConditionAndSolves::Pieces {
  struct alignas(64) Counter {
    std::atomic<int32_t> value{0};
  };
  std::optional<BodyConditionEntries> body;
  BodyConditionChunks conditions;
  MixedStoreChunks stores;
  bool lu = false;
  OperatorSolvesInRegion operator_solves;
  // The LU factors' solves and the region's own counters of the body
  // condition's pieces and the parts' stores.
  SideBySideSolves lu_solves;
  int32_t team = 0;
  Counter next_condition, conditions_done, next_store[2], stores_done[2];

  void run_lu();
};

BodyConditionAndSolves::BodyConditionAndSolves() : pieces_(std::make_unique<Pieces>()) {}
BodyConditionAndSolves::~BodyConditionAndSolves() = default;

int32_t BodyConditionAndSolves::prepare(const input::TavikInp& inp, const RunState& run,
                                        const geometry::PANEL_ARRAYS& pa,
                                        const MotionsState& motions, bvp::BvpState& bvp_state) {
  const int64_t panels = mixed_unknowns(run, pa);
  const int32_t loops = platform::loop_threads();
  Pieces& p = *pieces_;
  p.lu = inp.INFINVS > 0;
  if (panels <= 0 || inp.INFINVS == 0 || (p.lu && !lu_side_by_side(inp, run, panels, loops)))
    return 0;
  if (!p.stores.plan(run, pa, bvp_state, 4, static_cast<size_t>(panels))) return 0;
  p.body.emplace(inp, run, pa, motions, bvp_state, 4);
  p.conditions.plan(run, pa, *p.body);
  const size_t n = static_cast<size_t>(panels);
  const std::array<std::span<const float>, 2> known{
      std::span<const float>(bvp_state.bvp_known[0].data(), n),
      std::span<const float>(bvp_state.bvp_known[1].data(), n)};
  const std::array<std::span<float>, 2> solution{std::span<float>(bvp_state.bvp_sol[0].data(), n),
                                                 std::span<float>(bvp_state.bvp_sol[1].data(), n)};
  const int32_t conditions = static_cast<int32_t>(p.conditions.pieces.size());
  const int32_t stores = static_cast<int32_t>(p.stores.rows.size());
  if (!p.lu) {
    // The team the products take in the maths library's scope of the run.
    const platform::BlasThreads threads(run.blas_threads);
    return p.operator_solves.prepare(bvp_state, known, solution,
                                     {conditions, &BodyConditionChunks::run_chunk, &p.conditions},
                                     {stores, &MixedStoreChunks::run_chunk, &p.stores});
  }
  p.lu_solves.prepare(bvp_state, inp.INFINVS, loops, known, solution, "mixbvp", listing_unit);
  for (Pieces::Counter* c : {&p.next_condition, &p.conditions_done, &p.next_store[0],
                             &p.next_store[1], &p.stores_done[0], &p.stores_done[1]})
    c->value.store(0, std::memory_order_relaxed);
  p.team = loops;
  return loops;
}

void BodyConditionAndSolves::Pieces::run_lu() {
  const int32_t conditions_count = static_cast<int32_t>(conditions.pieces.size());
  const int32_t stores_count = static_cast<int32_t>(stores.rows.size());
  // The data of the solves first, on the threads as they wake.
  for (int32_t c;
       (c = next_condition.value.fetch_add(1, std::memory_order_relaxed)) < conditions_count;) {
    BodyConditionChunks::run_chunk(&conditions, -1, c);
    conditions_done.value.fetch_add(1, std::memory_order_acq_rel);
    platform::notify_waiters();
  }
  platform::wait_until(
      [&] { return conditions_done.value.load(std::memory_order_acquire) >= conditions_count; });
  const int32_t thread = omp_get_thread_num();
  lu_solves.run(thread);
  // The stores of a part once its solution is complete, the thread's own
  // part first.
  const int32_t own = thread < team / 2 ? 0 : 1;
  for (const int32_t part : {own, 1 - own}) {
    platform::wait_until([&] { return lu_solves.solved(part); });
    for (int32_t c;
         (c = next_store[part].value.fetch_add(1, std::memory_order_relaxed)) < stores_count;) {
      MixedStoreChunks::run_chunk(&stores, part, c);
      stores_done[part].value.fetch_add(1, std::memory_order_release);
      platform::notify_waiters();
    }
  }
}

void BodyConditionAndSolves::run() {
  if (pieces_->lu)
    pieces_->run_lu();
  else
    pieces_->operator_solves.run();
}

bool BodyConditionAndSolves::stored(int32_t part) const {
  const Pieces& p = *pieces_;
  if (!p.lu) return p.operator_solves.followed_up(part);
  return p.stores_done[part].value.load(std::memory_order_acquire) >=
         static_cast<int32_t>(p.stores.rows.size());
}

void BodyConditionAndSolves::finish() {
  if (pieces_->lu) pieces_->lu_solves.finish();
}

void BODYBC_MIXBVP_BOTH(const input::TavikInp& inp, const RunState& run,
                        const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                        bvp::BvpState& bvp_state) {
  // The calling thread's; the region's threads reach it through this name.
  BodyConditionAndSolves& stage = bvp_thread_scratch(bvp_state, run).stage;
  if (const int32_t team = stage.prepare(inp, run, pa, motions, bvp_state); team > 1) {
#pragma omp parallel num_threads(team)
    stage.run();
    stage.finish();
    return;
  }
  const BodyConditionEntries body(inp, run, pa, motions, bvp_state, 4);
  if (operator_solves_in_one_region(inp, run, pa, motions, bvp_state, 4, &body)) return;
  BODYBC(inp, run, pa, motions, bvp_state);
  MIXBVP_BOTH(inp, run, pa, motions, bvp_state);
}

void MIXBVP_BOTH(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                 const MotionsState& motions, bvp::BvpState& bvp_state, int32_t L) {
  const int64_t panels = mixed_unknowns(run, pa);
  const int32_t team = platform::loop_threads();
  const bool side_by_side = lu_side_by_side(inp, run, panels, team);
  if (operator_solves_in_one_region(inp, run, pa, motions, bvp_state, L, nullptr)) return;
  if (!side_by_side) {
    MIXBVP(inp, run, pa, bvp_state, 0, L);
    MIXBVP(inp, run, pa, bvp_state, 1, L);
    return;
  }
  const size_t n = static_cast<size_t>(panels);
  // The calling thread's; the region's threads reach it through this name.
  SideBySideSolves& solves = bvp_thread_scratch(bvp_state, run).side_by_side;
  auto known = [&](int32_t part) {
    return std::span<const float>(bvp_state.bvp_known[part].data(), n);
  };
  auto solution = [&](int32_t part) { return std::span<float>(bvp_state.bvp_sol[part].data(), n); };
  solves.prepare(bvp_state, inp.INFINVS, team, {known(0), known(1)}, {solution(0), solution(1)},
                 "mixbvp", listing_unit);
#pragma omp parallel num_threads(team)
  solves.run(omp_get_thread_num());
  solves.finish();
  // Both parts' entry values and histories, in one region.
#pragma omp parallel num_threads(platform::loop_team(2 * panels, entry_store_ns, 2))
  {
    store_mixed_solution(run, pa, bvp_state, 0, L, n);
    store_mixed_solution(run, pa, bvp_state, 1, L, n);
  }
}

void stage_solves(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                  const MotionsState& motions, bvp::BvpState& bvp_state,
                  bvp::OffbodyState& offbody) {
  const bool half = run.dims.isym == 1;
  if (half) {
    BODYBC_MIXBVP_BOTH(inp, run, pa, motions, bvp_state);
  } else {
    BODYBC(inp, run, pa, motions, bvp_state);
    MIXBVP(inp, run, pa, bvp_state, 0);
  }
  // Each part's off-body values read that part's solution alone.
  if (offbody.dims.noff >= 1) {
    OFFBVP(inp, run, pa, bvp_state, offbody, 0);
    if (half) OFFBVP(inp, run, pa, bvp_state, offbody, 1);
  }
}

namespace {

// (1/4 pi) (MX u1 + MK u2) at the off-body points: u1 the solution
// coefficients (hull potential, free-surface normal velocity), u2 the known
// values (hull normal velocity, free-surface potential); kind-1 sheets give 0.
// unknown(i, kp) and known(i, kp) read entry i of a sheet of kind kp; result
// holds one value per off-body point (a column of MX and MK).
// u1, u2 and w are the products' work vectors (their storage kept by the
// caller from call to call).
struct OffbodyWork {
  std::vector<float>&u1, &u2, &w;
};
template <class Unknown, class Known>
void offbody_products(const RunState& run, const geometry::PANEL_ARRAYS& pa, const FA<float, 2>& MX,
                      const FA<float, 2>& MK, Unknown&& unknown, Known&& known,
                      std::span<float> result, OffbodyWork work) {
  const int32_t noff = static_cast<int32_t>(result.size());
  const size_t n = static_cast<size_t>(run.ntot);
  std::vector<float>&u1 = work.u1, &u2 = work.u2, &w = work.w;
  u1.assign(n, 0.0f);
  u2.assign(n, 0.0f);
  w.resize(static_cast<size_t>(noff));
  int64_t o = 0;
  for (int32_t s = 1; s <= run.nsheet; ++s) {
    const int32_t kp = pa.KP(s);
    if (kp == 2 || kp == 3)
      for (int64_t i = o + 1; i <= o + pa.NP(s); ++i) {
        u1[static_cast<size_t>(i - 1)] = unknown(i, kp);
        u2[static_cast<size_t>(i - 1)] = known(i, kp);
      }
    o += pa.NP(s);
  }
  const float alpha = 0.07957747f;  // 1 / (4 pi)
  const platform::BlasThreads threads(run.blas_threads);
  // MX and MK hold each point's row in a column (ntot x noff); the products
  // round the same on every team.
  platform::column_products(run.ntot, noff, alpha, MX.data(), run.ntot, u1.data(), result.data(),
                            threads.count());
  platform::column_products(run.ntot, noff, alpha, MK.data(), run.ntot, u2.data(), w.data(),
                            threads.count());
  for (int32_t j = 0; j < noff; ++j) result[static_cast<size_t>(j)] += w[static_cast<size_t>(j)];
}

}  // namespace

void OFFBVP(const input::TavikInp&, const RunState& run, const geometry::PANEL_ARRAYS& pa,
            bvp::BvpState& bvp_state, bvp::OffbodyState& offbody, int32_t part, int32_t L) {
  OFFBODY_ARRAYS& oa = offbody.arrays;
  const int32_t noff = offbody.dims.noff;
  // Kept from call to call (this thread's).
  BvpThreadScratch& scratch = bvp_thread_scratch(bvp_state, run);
  std::vector<float>& w = scratch.offbody_result;
  w.resize(static_cast<size_t>(noff));
  offbody_products(
      run, pa, part == 0 ? oa.offbody_infl1 : oa.offbody_infl1_asym,
      part == 0 ? oa.offbody_infl2 : oa.offbody_infl2_asym,
      [&](int64_t i, int32_t kp) {
        return kp == 2 ? bvp_state.hist_of(part).potential_coef(bvp::lev3(L), i)
                       : bvp_state.hist_of(part).normal_velocity_coef(bvp::lev3(L), i);
      },
      [&](int64_t i, int32_t kp) {
        return kp == 2 ? bvp_state.hist_of(part).normal_velocity(bvp::lev3(L), i)
                       : bvp_state.hist_of(part).potential(L, i);
      },
      w, {scratch.offbody_unknown, scratch.offbody_known, scratch.offbody_product});
  FA<float, 2>& hist = part == 0 ? oa.offbody_scalar5_hist : oa.offbody_scalar5_hist_asym;
  for (int32_t j = 1; j <= noff; ++j) hist(L, j) = w[static_cast<size_t>(j - 1)];
}

void OFFBVP_CMF(const RunState& run, const geometry::PANEL_ARRAYS& pa, const OFFBODY_ARRAYS& oa,
                std::span<float> result) {
  // Once, when the constant memory flow is read: work vectors of its own.
  std::vector<float> u1, u2, w;
  offbody_products(
      run, pa, oa.offbody_infl1, oa.offbody_infl2,
      [&](int64_t i, int32_t kp) {
        return kp == 2 ? oa.cmf_potential_coef(i) : oa.cmf_normal_velocity_coef(i);
      },
      [&](int64_t i, int32_t kp) {
        return kp == 2 ? oa.cmf_normal_velocity(i) : oa.cmf_potential(i);
      },
      result, {u1, u2, w});
}

}  // namespace tavik::solve

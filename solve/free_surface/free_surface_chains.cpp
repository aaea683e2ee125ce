#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "geometry/sheet_filters.hpp"
#include "input/solver_input.hpp"
#include "platform/threads.hpp"
#include "runtime/list_directed.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/free_surface/condition_common.hpp"
#include "solve/free_surface/free_surface_conditions.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/free_surface/free_surface_scratch.hpp"
#include "solve/free_surface/free_surface_smoothing.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/free_surface/free_surface_steps.hpp"
#include "solve/free_surface/free_surface_terms.hpp"
#include "solve/motions/motions.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/run_waves.hpp"
#include "solve/state/travelling_frame.hpp"
#include "solve/steering/propellers.hpp"
#include "solve/waves/fields/swd_wave.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/mirror_parts.hpp"
#include "solve/waves/stream/stream_wave.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

using namespace fsc;

namespace {
using namespace bvp_common;
}  // namespace

namespace {

// Whether the dynamic right-hand side of a part reads the new elevation of
// both parts: the wave models' incident residual and quadratic term on the
// displaced free surface, and the surface expansion of the incident-velocity
// form.
bool dynamic_reads_both_elevations(const input::TavikInp& inp, const RunState& run) {
  if (inp.ILIN_SURF == 6) return true;
  const bool residual = inp.ILIN_SURF == 1 || inp.ILIN_SURF == 3 || inp.ILIN_SURF == 5;
  return residual && incident_on(inp, run) && !waves::iwave_calm(run.iwave_rec);
}

// Progress of the two chains of a stage, one per part, in one region, shared
// by its threads: the chunks of each condition's equations handed out and
// computed, and the state of each part's new elevation.
struct StageProgress {
  std::atomic<int32_t> kin_next[2] = {0, 0}, kin_done[2] = {0, 0};
  std::atomic<int32_t> dyn_next[2] = {0, 0}, dyn_done[2] = {0, 0};
  std::atomic<int32_t> elevation[2] = {0,
                                       0};  // 0 pending, 1 stored and filtered, -1 its solve failed
  // Each part's two solves, which the threads left idle join once started.
  std::atomic<int32_t> kin_started[2] = {0, 0}, dyn_started[2] = {0, 0};
  SolveProgress kin_solve[2], dyn_solve[2];
};

// The chunks of n equations taken as the threads come: rhs_of(range) for
// each, then complete() on the thread that computed the last one (it has
// seen every chunk's values).
template <class RhsOf, class Complete>
void take_chunks(std::atomic<int32_t>& next, std::atomic<int32_t>& done, int32_t n, RhsOf&& rhs_of,
                 Complete&& complete) {
  constexpr int32_t chunk = condition_chunk;
  for (int32_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) * chunk < n;) {
    const EquationRange range{c * chunk, std::min(n, (c + 1) * chunk)};
    rhs_of(range);
    const int32_t m = range.last - range.first;
    if (done.fetch_add(m, std::memory_order_acq_rel) + m == n) complete();
  }
}

// The steps after a part's free-surface solve in a stage's chain, as pieces
// of grid lines that the region's threads take as they come: the thread
// that solved the part copies the solution to the part's spline
// coefficients and opens them; then (1) the entry values of the rows of every
// sheet and the level-4 histories at their entries, (2) the filter's rows,
// (3) its columns, (4) its entry values. A step reads what the step before
// wrote on neighbouring lines, so its pieces open once every piece of the
// step before is done: the thread that completes the last piece of a step
// opens the next, and the one that completes the last of all stores 1 to
// `over` (the part's elevation or potential stored and filtered). A piece's
// lines are fixed by the grid, not by the thread: the values of
// store_elevation (or store_potential) and filter_free_surface_part on one
// thread.
class FollowUpPieces {
 public:
  // Outside the region, for the stage's solve of a part (the lines the same
  // every stage): false where the steps do not go by sheet rows (entries
  // beyond the sheets' positions), and then the solver's thread takes them
  // in turn.
  bool plan(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
            FreeSurfaceState& bvp_state, FreeSurfaceField field, int32_t part,
            std::atomic<int32_t>& over);
  // The solver's thread, once the solution sol is complete: the
  // coefficients, then the pieces it can take.
  void start(std::span<const float> sol);
  // Takes pieces of the open step while any is left (none before start).
  void take();

 private:
  struct Lines {
    int32_t sheet;  // step 1: the sheet number; steps 2 to 4: the index in filter_sheets_
    int32_t first, last;
  };
  static constexpr int32_t steps = 4;
  // Positions of a step's piece: a few thousand of a step's work over the
  // threads that wait for it.
  static constexpr int64_t piece_positions = 256;
  void run_piece(int32_t step, const Lines& l, FilterLineWork& lw) const;
  // Opens the first step after `step` that has pieces, else stores `over`.
  void open_after(int32_t step);

  const input::TavikInp* inp_ = nullptr;
  const RunState* run_ = nullptr;
  const geometry::PANEL_ARRAYS* pa_ = nullptr;
  FreeSurfaceState* bvp_state_ = nullptr;
  FreeSurfaceField field_ = FreeSurfaceField::elevation;
  int32_t part_ = 0;
  std::atomic<int32_t>* over_ = nullptr;
  std::vector<int64_t> sheet_offset_;  // positions before each sheet (index = sheet number)
  std::vector<FilterSheet> filter_sheets_;
  std::vector<Lines> pieces_[steps];
  std::vector<float> c_, v_;  // the filter's work coefficients and values
  std::optional<PartFilterLines> lines_;
  alignas(64) std::atomic<int32_t> open_{0};  // the open step + 1; 0 none yet, steps + 1 all done
  struct alignas(64) Count {
    std::atomic<int32_t> next{0}, done{0};
  };
  Count count_[steps];
};

// Rows [first, last) (0-based) of sheet K: their entry values from the
// part's coefficients BVP_SOL into BVP_KNOWN, and the level-4 histories of
// the field at their entries (the elevation at every entry; the potential
// at those of the body and free-surface sheets), as store_elevation and
// store_potential store them.
void store_level_rows(const geometry::PANEL_ARRAYS& pa, FreeSurfaceState& bvp_state,
                      FreeSurfaceField field, int32_t part, int32_t K, int64_t e, int32_t first,
                      int32_t last) {
  const FA<float, 1>& x = bvp_state.bvp_sol[part];
  FA<float, 1>& v = bvp_state.bvp_known[part];
  const std::span<const float> c(x.data(), static_cast<size_t>(x.extent(1)));
  const std::span<float> values(v.data(), static_cast<size_t>(v.extent(1)));
  const int32_t NP1 = pa.NP1(K);
  for (int32_t b = first; b < last; ++b)
    geometry::spline_row_values(e, NP1, pa.NP2(K), b + 1, pa.neighbour_stencil, pa.indom, c,
                                values);
  if (field == FreeSurfaceField::potential && !potential_sheet(pa.KP(K))) return;
  const LevelHistories h = level_histories(bvp_state, field, part);
  for (int64_t i = e + static_cast<int64_t>(first) * NP1 + 1;
       i <= e + static_cast<int64_t>(last) * NP1; ++i)
    h.store(i);
}

bool FollowUpPieces::plan(const input::TavikInp& inp, const RunState& run,
                          const geometry::PANEL_ARRAYS& pa, FreeSurfaceState& bvp_state,
                          FreeSurfaceField field, int32_t part, std::atomic<int32_t>& over) {
  inp_ = &inp, run_ = &run, pa_ = &pa, bvp_state_ = &bvp_state, field_ = field, part_ = part;
  over_ = &over;
  open_.store(0, std::memory_order_relaxed);
  for (Count& c : count_) {
    c.next.store(0, std::memory_order_relaxed);
    c.done.store(0, std::memory_order_relaxed);
  }
  sheet_offset_.assign(static_cast<size_t>(run.nsheet) + 1, 0);
  int64_t positions = 0;
  for (int32_t K = 1; K <= run.nsheet; ++K) {
    sheet_offset_[static_cast<size_t>(K)] = positions;
    positions += pa.NP(K);
  }
  if (positions != run.ntot) return false;
  // Pieces of whole lines of about piece_positions positions each.
  const auto split = [](std::vector<Lines>& into, int32_t sheet, int32_t lines, int32_t length) {
    if (lines < 1 || length < 1) return;
    const int64_t size = static_cast<int64_t>(lines) * length;
    const int32_t n = static_cast<int32_t>(
        std::clamp<int64_t>((size + piece_positions - 1) / piece_positions, 1, lines));
    for (int32_t q = 0; q < n; ++q)
      into.push_back({sheet, static_cast<int32_t>(static_cast<int64_t>(q) * lines / n),
                      static_cast<int32_t>(static_cast<int64_t>(q + 1) * lines / n)});
  };
  for (std::vector<Lines>& p : pieces_) p.clear();
  filter_sheets_.clear();
  for (int32_t K = 1; K <= run.nsheet; ++K) {
    if (pa.NP1(K) >= 1) split(pieces_[0], K, pa.NP2(K), pa.NP1(K));
    if (pa.KP(K) == 3 && pa.NP1(K) >= 1 && pa.NP2(K) >= 1)
      filter_sheets_.push_back({sheet_offset_[static_cast<size_t>(K)], pa.NP1(K), pa.NP2(K)});
  }
  for (int32_t f = 0; f < static_cast<int32_t>(filter_sheets_.size()); ++f) {
    const FilterSheet& sh = filter_sheets_[static_cast<size_t>(f)];
    split(pieces_[1], f, sh.n2, sh.n1);
    split(pieces_[2], f, sh.n1, sh.n2);
    split(pieces_[3], f, sh.n2, sh.n1);
  }
  c_.resize(static_cast<size_t>(run.ntot));
  v_.resize(c_.size());
  lines_.emplace(inp, run, pa, bvp_state, field, part, c_.data(), v_.data());
  return true;
}

void FollowUpPieces::run_piece(int32_t step, const Lines& l, FilterLineWork& lw) const {
  if (step == 0) {
    store_level_rows(*pa_, *bvp_state_, field_, part_, l.sheet,
                     sheet_offset_[static_cast<size_t>(l.sheet)], l.first, l.last);
    return;
  }
  const FilterSheet& sh = filter_sheets_[static_cast<size_t>(l.sheet)];
  if (step == 1)
    lines_->rows(lw, sh, l.first, l.last);
  else if (step == 2)
    lines_->columns(lw, sh, l.first, l.last);
  else
    for (int32_t b = l.first; b < l.last; ++b) lines_->values(sh, b);
}

void FollowUpPieces::open_after(int32_t step) {
  int32_t s = step + 1;
  while (s < steps && pieces_[static_cast<size_t>(s)].empty()) ++s;
  open_.store(s + 1, std::memory_order_release);
  if (s == steps) over_->store(1, std::memory_order_release);
  platform::notify_waiters();
}

void FollowUpPieces::start(std::span<const float> sol) {
  spline_fit_coefficients(*inp_, *run_, *pa_, *bvp_state_, part_, sol);
  open_after(-1);
  take();
}

void FollowUpPieces::take() {
  FilterLineWork* lw = nullptr;
  for (;;) {
    const int32_t step = open_.load(std::memory_order_acquire) - 1;
    if (step < 0 || step >= steps) return;
    const std::vector<Lines>& pieces = pieces_[static_cast<size_t>(step)];
    const int32_t n = static_cast<int32_t>(pieces.size());
    Count& count = count_[step];
    if (count.next.load(std::memory_order_relaxed) >= n) return;
    const int32_t k = count.next.fetch_add(1, std::memory_order_relaxed);
    if (k >= n) return;
    if (lw == nullptr) lw = &free_surface_thread_scratch(*bvp_state_, *run_).filter_lines;
    run_piece(step, pieces[static_cast<size_t>(k)], *lw);
    // The last piece's thread has acquired every piece's writes: its
    // opening of the next step publishes them.
    if (count.done.fetch_add(1, std::memory_order_acq_rel) + 1 == n) open_after(step);
  }
}

}  // namespace

// The four steps of a stage as two chains, one per part, in one parallel
// region without a barrier: the kinematic right-hand sides of both parts in
// chunks; on the thread that completes a part's, its solve (joined by the
// threads left idle), then its coefficients, entry values and elevation
// filter as follow-up pieces that the idle threads share; then that part's
// dynamic right-hand side in chunks (once both parts' elevations are
// filtered where it reads both), its solve, store and potential filter
// alike. A thread stays in the region's chains until both parts are through,
// taking the follow-ups' pieces meanwhile. A failed solve stops the run
// after the region, the kinematic condition's before the dynamic one's, the
// symmetric part's first.
struct FreeSurfaceChains::Chains {
  const input::TavikInp* inp = nullptr;
  const RunState* run = nullptr;
  const geometry::PANEL_ARRAYS* pa = nullptr;
  const MotionsState* motions = nullptr;
  FreeSurfaceState* bvp_state = nullptr;
  const IncidentGradient* GI = nullptr;
  int32_t parts = 1, n = 0;
  FscHandle dynamic_factors = FscHandle::full;
  std::span<float> kin[2], dyn[2];
  bool joined = false;
  int kin_status[2] = {0, 0}, dyn_status[2] = {0, 0};
  std::optional<StageProgress> progress;
  // Each part's dynamic chain is over (its potential stored and filtered, or
  // its solve failed): set after its status, by the thread that completes
  // its follow-up (or that ran the failed solve).
  alignas(64) std::atomic<int32_t> dynamic_over[2] = {0, 0};
  // The steps after each part's kinematic and dynamic solve, in pieces for
  // the threads that wait (where the grid allows: follow_ups_shared).
  bool follow_ups_shared = false;
  FollowUpPieces kin_follow_up[2], dyn_follow_up[2];

  // Whether a part's dynamic right-hand side may be formed: 0 not yet, 1
  // yes, -1 never (a kinematic solve failed).
  int32_t dynamic_ready(int32_t part) const {
    const int32_t own = progress->elevation[part].load(std::memory_order_acquire);
    if (!joined || own < 0) return own;
    const int32_t other = progress->elevation[1 - part].load(std::memory_order_acquire);
    return other < 0 ? -1 : std::min(own, other);
  }
  void kinematic_chain(int32_t part) {
    StageProgress& p = *progress;
    p.kin_started[part].store(1, std::memory_order_release);
    platform::notify_waiters();
    kin_status[part] = fsc_solve_join(bvp_state->sparse_handles, FscHandle::kin, kin[part],
                                      part == 1, p.kin_solve[part], true);
    if (kin_status[part] == 0 && follow_ups_shared) {
      // The follow-up's last piece stores the elevation's state.
      kin_follow_up[part].start(kin[part]);
      return;
    }
    if (kin_status[part] == 0) {
      spline_fit_coefficients(*inp, *run, *pa, *bvp_state, part, kin[part]);
      store_elevation(*run, *pa, *bvp_state, part, false);
      filter_free_surface_part(*inp, *run, *pa, *bvp_state, FreeSurfaceField::elevation, part);
    }
    p.elevation[part].store(kin_status[part] == 0 ? 1 : -1, std::memory_order_release);
    platform::notify_waiters();
  }
  void dynamic_chain(int32_t part) {
    StageProgress& p = *progress;
    p.dyn_started[part].store(1, std::memory_order_release);
    platform::notify_waiters();
    dyn_status[part] = fsc_solve_join(bvp_state->sparse_handles, dynamic_factors, dyn[part],
                                      part == 1, p.dyn_solve[part], true);
    if (dyn_status[part] == 0 && follow_ups_shared) {
      dyn_follow_up[part].start(dyn[part]);
      return;
    }
    if (dyn_status[part] == 0) {
      spline_fit_coefficients(*inp, *run, *pa, *bvp_state, part, dyn[part]);
      store_potential(*run, *pa, *bvp_state, part, false);
      filter_free_surface_part(*inp, *run, *pa, *bvp_state, FreeSurfaceField::potential, part);
    }
    dynamic_over[part].store(1, std::memory_order_release);
    platform::notify_waiters();
  }
  // Whether a part's conditions are through: its dynamic chain over, or
  // never to run (a kinematic solve failed) once its own kinematic chain is.
  bool part_through(int32_t part) const {
    if (dynamic_over[part].load(std::memory_order_acquire) != 0) return true;
    return progress->elevation[part].load(std::memory_order_acquire) != 0 &&
           dynamic_ready(part) < 0;
  }
  // The pieces of the follow-ups open now, taken by a thread with nothing
  // else to do.
  void take_follow_ups() {
    if (!follow_ups_shared) return;
    for (int32_t part = 0; part < parts; ++part) {
      kin_follow_up[part].take();
      dyn_follow_up[part].take();
    }
  }
  // The kinematic solves started so far, joined by a thread with nothing
  // else to do (a finished one returns at once).
  void join_kinematic_solves() {
    StageProgress& p = *progress;
    for (int32_t part = 0; part < parts; ++part)
      if (p.kin_started[part].load(std::memory_order_acquire) != 0)
        (void)fsc_solve_join(bvp_state->sparse_handles, FscHandle::kin, kin[part], part == 1,
                             p.kin_solve[part], false);
  }
  void run_thread();
};

FreeSurfaceChains::FreeSurfaceChains() : chains_(std::make_unique<Chains>()) {}
FreeSurfaceChains::~FreeSurfaceChains() = default;

int32_t FreeSurfaceChains::prepare(const input::TavikInp& inp, const RunState& run,
                                   const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                                   FreeSurfaceState& bvp_state) {
  const SOLVER_DIMS& d = run.dims;
  Chains& c = *chains_;
  kinematic_prelude(inp, run, motions, bvp_state);
  c.inp = &inp, c.run = &run, c.pa = &pa, c.motions = &motions, c.bvp_state = &bvp_state;
  c.GI = &step_incident_gradient(inp, run, pa, motions, bvp_state);
  c.parts = condition_parts(run), c.n = d.nfstot;
  c.dynamic_factors = second_dynamic_stage(bvp_state) ? FscHandle::half : FscHandle::full;
  for (int32_t part = 0; part < 2; ++part) {
    c.kin[part] = condition_rhs(bvp_state, run, part, c.n);
    c.dyn[part] = condition_rhs(bvp_state, run, 2 + part, c.n);
  }
  // The transom entries of both conditions on this thread, where a stop at
  // their set-up can end the run: the dynamic ones read the potential of the
  // last levels only, none of the new elevation.
  for (int32_t part = 0; part < c.parts; ++part)
    kinematic_rhs(inp, run, pa, motions, bvp_state, part, *c.GI, c.kin[part], EntryPhase::transoms);
  for (int32_t part = 0; part < c.parts; ++part)
    dynamic_rhs(inp, run, pa, motions, bvp_state, part, false, c.dyn[part], EntryPhase::transoms);
  c.joined = c.parts == 2 && dynamic_reads_both_elevations(inp, run);
  for (int32_t part = 0; part < 2; ++part) c.kin_status[part] = c.dyn_status[part] = 0;
  c.progress.emplace();
  for (int32_t part = 0; part < 2; ++part) c.dynamic_over[part].store(0, std::memory_order_relaxed);
  c.follow_ups_shared = true;
  for (int32_t part = 0; part < c.parts; ++part)
    c.follow_ups_shared =
        c.follow_ups_shared &&
        c.kin_follow_up[part].plan(inp, run, pa, bvp_state, FreeSurfaceField::elevation, part,
                                   c.progress->elevation[part]) &&
        c.dyn_follow_up[part].plan(inp, run, pa, bvp_state, FreeSurfaceField::potential, part,
                                   c.dynamic_over[part]);
  return platform::loop_team(free_surface_positions(pa, run.nsheet));
}

void FreeSurfaceChains::Chains::run_thread() {
  StageProgress& p = *progress;
  for (int32_t part = 0; part < parts; ++part)
    take_chunks(
        p.kin_next[part], p.kin_done[part], n,
        [&](EquationRange range) {
          kinematic_rhs(*inp, *run, *pa, *motions, *bvp_state, part, *GI, kin[part],
                        EntryPhase::interior_range, range);
        },
        [&] { kinematic_chain(part); });
  for (;;) {
    bool waiting[2] = {false, false};
    for (int32_t part = 0; part < parts; ++part) {
      const int32_t ready = dynamic_ready(part);
      waiting[part] = ready == 0;
      if (ready <= 0) continue;
      take_chunks(
          p.dyn_next[part], p.dyn_done[part], n,
          [&](EquationRange range) {
            dynamic_rhs(*inp, *run, *pa, *motions, *bvp_state, part, false, dyn[part],
                        EntryPhase::interior_range, range);
          },
          [&] { dynamic_chain(part); });
    }
    if (!waiting[0] && !waiting[1]) break;
    // A part's kinematic chain still runs on another thread (a solve, a
    // store and a filter: short): its solve is joined while it lasts.
    platform::wait_until([&] {
      take_follow_ups();
      join_kinematic_solves();
      for (int32_t part = 0; part < parts; ++part)
        if (waiting[part] && dynamic_ready(part) != 0) return true;
      return false;
    });
  }
  // Every dynamic equation is handed out: the dynamic solves are joined as
  // they start (a part whose kinematic solve failed has none).
  bool joined_dynamic[2] = {false, false};
  for (;;) {
    bool pending = false;
    for (int32_t part = 0; part < parts; ++part) {
      if (joined_dynamic[part] || dynamic_ready(part) <= 0) continue;
      if (p.dyn_started[part].load(std::memory_order_acquire) == 0) {
        pending = true;
        continue;
      }
      (void)fsc_solve_join(bvp_state->sparse_handles, dynamic_factors, dyn[part], part == 1,
                           p.dyn_solve[part], false);
      joined_dynamic[part] = true;
    }
    if (!pending) break;
    platform::wait_until([&] {
      take_follow_ups();
      for (int32_t part = 0; part < parts; ++part)
        if (!joined_dynamic[part] && p.dyn_started[part].load(std::memory_order_acquire) != 0)
          return true;
      return false;
    });
  }
  // The follow-ups still open, until both parts are through.
  if (!follow_ups_shared) return;
  platform::wait_until([&] {
    take_follow_ups();
    for (int32_t part = 0; part < parts; ++part)
      if (!part_through(part)) return false;
    return true;
  });
}

void FreeSurfaceChains::run() {
  chains_->run_thread();
}

// Every write a reader of the new free surface or of failed() needs is the
// kinematic chain's (the elevation, its spline coefficients and filter, the
// kinematic status, published by elevation[part]) or the dynamic chain's
// (the potential, its coefficients and filter, the dynamic status,
// published by dynamic_over[part]); the dynamic chain starts only after it
// has acquired the elevations it reads, and its solve's starter returns only
// once every block of the solution is written. A thread still in run() after
// that touches only the stage's progress counters.
bool FreeSurfaceChains::complete() const {
  const Chains& c = *chains_;
  for (int32_t part = 0; part < c.parts; ++part)
    if (!c.part_through(part)) return false;
  return true;
}

bool FreeSurfaceChains::failed() const {
  const Chains& c = *chains_;
  for (int32_t part = 0; part < c.parts; ++part)
    if (c.kin_status[part] != 0 || c.dyn_status[part] != 0) return true;
  return false;
}

void FreeSurfaceChains::finish() {
  const Chains& c = *chains_;
  stop_on_failed_solve(c.parts, c.kin_status);
  stop_on_failed_solve(c.parts, c.dyn_status);
}

namespace {

void stage_chains(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                  const MotionsState& motions, FreeSurfaceState& bvp_state) {
  // The calling thread's; the region's threads reach it through this name.
  FreeSurfaceChains& chains = free_surface_thread_scratch(bvp_state, run).chains;
  const int32_t team = chains.prepare(inp, run, pa, motions, bvp_state);
#pragma omp parallel num_threads(team)
  chains.run();
  chains.finish();
}

}  // namespace

bool free_surface_stage_chained(const input::TavikInp& inp, const RunState& run) {
  // As KINFSC steps the parts together and both conditions store with their
  // solves; the equations counted by chunks.
  const bool together = condition_parts(run) == 1 || !kinematic_parts_coupled(inp, run);
  return inp.SPLINES && together && run.filter_step_flag != 1 && run.dims.nfstot > 0;
}

void free_surface_conditions(const input::TavikInp& inp, const RunState& run,
                             const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                             FreeSurfaceState& bvp_state, const std::function<void()>& between) {
  if (free_surface_stage_chained(inp, run)) {
    between();
    stage_chains(inp, run, pa, motions, bvp_state);
    return;
  }
  KINFSC(inp, run, pa, motions, bvp_state);
  filter_free_surface(inp, run, pa, bvp_state, FreeSurfaceField::elevation);
  between();
  if (inp.SPLINES)
    DYNFSC(inp, run, pa, motions, bvp_state);
  else
    DYNFSC_BAND(inp, run, pa, motions, bvp_state);
  filter_free_surface(inp, run, pa, bvp_state, FreeSurfaceField::potential);
}

}  // namespace tavik::solve

/*
 * Saves the state of a run as a sequence of binary records and reads it back into the same arrays.
 * restart_records lists the pieces of the live arrays that make up the layout's records, and SAVE
 * and READ_RESTART both walk that list, so the run must be set up alike on both sides.
 * READ_RESTART restores the layout item of the continuation state before it builds the list, and
 * the other items after the records. restart_file_fingerprint repeats over the file the digest
 * that SAVE took from memory; it needs the unit still open, so it has to run before READ_RESTART
 * closes it.
 */
#include "solve/output/restart_file.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "geometry/debug_log.hpp"
#include "input/series_marks.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/output/continuation_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/steering/steering_state.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

// A record is a list of pieces: `entries` entries of `stride` 4-byte values
// each, of which the first `stored` go to the file (the stored levels of a
// history whose level index runs fastest, or a whole array as one entry).
struct Piece {
  // Points into an array owned by the solver state. The piece owns nothing and is good only as
  // long as that array is not reallocated.
  std::byte* base;
  // Counts are in 4-byte values, with `stored` no larger than `stride`. A history of 5 levels and
  // 6 modes has stored 4, entries 6 and stride 5.
  size_t stored, entries, stride;
  // Size in the file, not in memory: the 5 by 6 history gives 4 * 4 * 6 = 96 bytes, while the
  // array itself takes 120.
  size_t bytes() const { return 4 * stored * entries; }
};
// A history whose last level the reader completes from the level before.
struct LastLevel {
  // First value of the history. Entry e has its levels at base[e * levels] onwards, so completing
  // it needs at least two levels, or no entries at all.
  float* base;
  size_t levels, entries;
};

// Takes an array as a single entry without gaps. Piece counts in units of 4 bytes, so T has to be
// a 4-byte type; a wider one would be cut short in the file.
template <class T, int R>
Piece whole(rt::FArray<T, R>& a) {
  return {reinterpret_cast<std::byte*>(a.data()), a.size(), 1, a.size()};
}
template <class T, size_t N>
Piece whole(std::array<T, N>& a) {
  return {reinterpret_cast<std::byte*>(a.data()), N, 1, N};
}
// A lone integer becomes a piece of one value, so that it can share a record with arrays.
Piece whole(int32_t& v) {
  return {reinterpret_cast<std::byte*>(&v), 1, 1, 1};
}
// Levels 1 .. L - 1 of a history of L levels (the first extent) per entry.
template <int R>
Piece levels(rt::FArray<float, R>& h) {
  // An empty history counts as one level. That avoids a division by zero below and gives stored 0
  // and entries 0, a record of no bytes that still keeps its place in the file.
  const size_t L = h.size() ? static_cast<size_t>(h.extent(1)) : 1;
  return {reinterpret_cast<std::byte*>(h.data()), L - 1, h.size() / L, L};
}

// The pieces are joined without separators into one file record. `completes` takes no part in
// writing; the reader applies it once the pieces of the record are in place.
struct RestartRecord {
  const char* trace;  // the group's debug.log trace, or nullptr
  std::vector<Piece> pieces;
  std::vector<LastLevel> completes;
  // The reader compares this sum with the length of the record it found, before it copies anything
  // into the arrays.
  size_t bytes() const {
    size_t n = 0;
    for (const Piece& p : pieces) n += p.bytes();
    return n;
  }
};

// Compares the characters, not the pointers. A record without a trace matches no text.
bool is_trace(const RestartRecord& r, std::string_view text) {
  return r.trace && r.trace == text;
}

// Pairs the stored levels with the completion of the last one, so a history added through here
// cannot be written without its newest level being rebuilt on reading.
template <int R>
RestartRecord history(rt::FArray<float, R>& h, const char* trace = nullptr) {
  const size_t L = h.size() ? static_cast<size_t>(h.extent(1)) : 1;
  return {trace, {levels(h)}, {{h.data(), L, h.size() / L}}};
}

// The records after the first, in file order, under the conditions they
// are written; the same list drives the writer and the reader.
std::vector<RestartRecord> restart_records(const input::TavikInp& inp, const RunState& run,
                                           bvp::BvpState& bvp_state, SteeringState& steering,
                                           bvp::OffbodyState& offbody, PressuresState& pressures,
                                           MotionsState& motions, MooringLineData& mooring) {
  OFFBODY_ARRAYS& o = offbody.arrays;
  const OFFBODY_DIMS& od = offbody.dims;
  // With isym equal to 1 the boundary-value histories and the output-point histories come in two
  // parts, and the second part adds records to the file.
  const bool half = run.dims.isym == 1;
  std::vector<RestartRecord> r;
  // Appends the seven records of one symmetry part. Both parts go through here and so share one
  // order; `first` gives the traces to the first part alone.
  auto bvp = [&](auto& phi, auto& phi_c, auto& vn, auto& vn_c, auto& fs, auto& fs_c, auto& fsc,
                 bool first) {
    r.push_back(history(phi, first ? "Save velocity potential and spline coefficients" : nullptr));
    r.push_back(history(phi_c));
    r.push_back(history(vn, first ? "Save normal velocity and spline coefficients" : nullptr));
    r.push_back(history(vn_c));
    r.push_back(history(fs, first ? "Save free surface wave and spline coefficients" : nullptr));
    r.push_back(history(fs_c));
    r.push_back(history(fsc, first ? "Save free surface conditon contribution" : nullptr));
  };
  bvp(bvp_state.hist[0].potential, bvp_state.hist[0].potential_coef,
      bvp_state.hist[0].normal_velocity, bvp_state.hist[0].normal_velocity_coef,
      bvp_state.hist[0].fs_wave, bvp_state.hist[0].fs_wave_coef, bvp_state.hist[0].fsc_contrib,
      true);
  if (half) {
    // Remembers the position instead of a reference, because the seven push_backs that follow may
    // move the vector's storage.
    const size_t at = r.size();
    bvp(bvp_state.hist[1].potential, bvp_state.hist[1].potential_coef,
        bvp_state.hist[1].normal_velocity, bvp_state.hist[1].normal_velocity_coef,
        bvp_state.hist[1].fs_wave, bvp_state.hist[1].fs_wave_coef, bvp_state.hist[1].fsc_contrib,
        false);
    r[at].trace = "Save the same data for the anti-symmetric part";
  }
  const size_t first_motion = r.size();
  // The reader knows a layout record by its position and byte count and by nothing else. Two
  // histories of equal size swapped here would load into each other's arrays without an error, so
  // this order is part of the file format.
  for (auto* h : {&motions.SDIS, &motions.SVEL, &motions.sdis_integral_hist, &motions.force_hist,
                  &motions.body_vel_hist, &motions.SACC, &motions.body_acc_hist})
    r.push_back(history(*h));
  r[first_motion].trace = "Save displacement, motion and force";
  // The body's track, restored into the motions that own it.
  for (auto* v : {&motions.x0ssg, &motions.y0ssg, &motions.origin_aux})
    r.push_back(
        {nullptr, {{reinterpret_cast<std::byte*>(v->data()), 4, 1, 5}}, {{v->data(), 5, 1}}});
  // From here on, whole arrays are stored. There is no level to rebuild, hence the empty
  // completion list.
  r.push_back({"Save spring constants", {whole(mooring.K)}, {}});
  r.push_back({nullptr, {whole(mooring.B)}, {}});
  r.push_back({"Save pressure data", {whole(pressures.pressure_state)}, {}});
  if (inp.IRUD > 0) {
    PILOT_ARRAYS& p = steering.pilot_arrays;
    rt::FArray<float, 1>& rudder_angle = steering.rudder_angle;
    // Limits the count to the array's length, so the piece never reaches past its end. IRUD 2 with
    // an array of 4 angles stores 2 of them, 8 bytes.
    const size_t nr =
        static_cast<size_t>(std::min(inp.IRUD, static_cast<int32_t>(rudder_angle.size())));
    r.push_back(
        {"Save autopilot",
         {whole(p.history_count), {reinterpret_cast<std::byte*>(rudder_angle.data()), nr, 1, nr}},
         {}});
    // Four histories share one record, so the reader checks their combined size and not the size
    // of each.
    r.push_back({nullptr,
                 {whole(p.yaw_history), whole(p.sway_history), whole(p.sway_vel_history),
                  whole(p.yaw_rate_history)},
                 {}});
  }
  if (inp.MOR_TOPSEL > 0) {
    auto& m = motions.morison_added_mass_hist;  // 0:4 x 6 x 6, level first
    // Record k picks level k out of the interleaved array: the base is moved by k values, and one
    // value is taken from every five. For 180 values that is 36 entries, or 144 bytes a record.
    for (int32_t k = 0; k < 4; ++k)
      r.push_back({k == 0 ? "Save morison related added mass" : nullptr,
                   {{reinterpret_cast<std::byte*>(m.data() + k), 1, m.size() / 5, 5}},
                   {}});
    // The completion hangs on the last of the four records because it copies level 3 into level 4.
    // On an earlier record it would run before level 3 had been read and would copy an old value.
    r.back().completes.push_back({m.data(), 5, m.size() / 5});
  }
  if (mooring.count > 0) r.push_back({"Save spring data", {whole(mooring.position)}, {}});
  if (od.nout >= 1) {
    // The symmetric part comes first and the anti-symmetric one follows for a half body, as with
    // the boundary-value histories.
    for (int part = 0; part < (half ? 2 : 1); ++part) {
      auto& a = part ? o.outpt_scalar3_hist_asym : o.outpt_scalar3_hist;
      auto& b = part ? o.outpt_vector_hist_asym : o.outpt_vector_hist;
      auto& c = part ? o.outpt_scalar5_hist_asym : o.outpt_scalar5_hist;
      auto& d = part ? o.offbody_scalar5_hist_asym : o.offbody_scalar5_hist;
      r.push_back(history(a, part == 0 ? "Save offbody point started" : nullptr));
      // One record per output point: levels 1 - 4 of each of its 3 components.
      const size_t per_point = b.size() / static_cast<size_t>(std::max(od.nout, 1));
      // Each point's record holds 4 levels of 3 components, 48 bytes, and the fifth level is
      // completed point by point. `per_point` is the distance in values from one point to the
      // next.
      for (int32_t i = 0; i < od.nout; ++i) {
        float* point = b.data() + static_cast<size_t>(i) * per_point;
        r.push_back({nullptr, {{reinterpret_cast<std::byte*>(point), 4, 3, 5}}, {{point, 5, 3}}});
      }
      r.push_back(history(c));
      if (od.noff >= 1) r.push_back(history(d));
    }
  }
  return r;
}

[[noreturn]] void save_failure(int32_t listing, const std::string& name, const rt::IoStatus& st) {
  support::stop_result_failure(listing, "ERROR: Not able to write into SAVE file.", "SAVE", name,
                               st);
}

// The bytes of one record as the file stores them.
void record_bytes(const RestartRecord& rec, std::vector<std::byte>& bytes) {
  // Clearing keeps the capacity, so one buffer serves all records of a save with few allocations.
  bytes.clear();
  for (const Piece& p : rec.pieces)
    for (size_t e = 0; e < p.entries; ++e) {
      // The stride moves through memory while the output stays packed. In a 5-level history entry
      // 2 starts at byte 4 * 2 * 5 = 40 and contributes 16 bytes, skipping its newest level.
      const std::byte* from = p.base + 4 * e * p.stride;
      bytes.insert(bytes.end(), from, from + 4 * p.stored);
    }
}

// A view of the caller's integer, not a copy, so the variable has to outlive the span. SAVE and
// restart_file_fingerprint both start their digest with it, which keeps the two comparable.
std::span<const std::byte> step_bytes(const int32_t& step) {
  return {reinterpret_cast<const std::byte*>(&step), sizeof step};
}

// Widths of the text fields in the trailing records. Writer and reader share them, and a change
// makes files written before it unreadable as continuation state.
constexpr size_t head_chars = 32, name_chars = 40;

// A fixed width lets the reader cut the text off by offset, without a stored length.
void append_text(std::vector<std::byte>& bytes, const std::string& text, size_t n) {
  const std::string t = rt::fixed(text, n);
  for (char c : t) bytes.push_back(static_cast<std::byte>(c));
}

// The trailing records of the continuation state: the head, then an item a
// record.
std::vector<std::vector<std::byte>> continuation_records(const input::TavikInp& inp,
                                                         const RunState& run,
                                                         ContinuedStates states) {
  const std::vector<ContinuationItem> items = continuation_items(inp, run, states);
  std::vector<std::vector<std::byte>> out;
  std::vector<std::byte> head;
  append_text(head, continuation_head, head_chars);
  // The item count fills the 4 bytes after the text, which makes the head record 32 + 4 = 36 bytes
  // long, the length is_continuation_head asks for.
  const int32_t n = static_cast<int32_t>(items.size());
  const auto* nb = reinterpret_cast<const std::byte*>(&n);
  head.insert(head.end(), nb, nb + sizeof n);
  out.push_back(std::move(head));
  for (const ContinuationItem& item : items) {
    std::vector<std::byte> rec;
    // The name goes in front of the item's own bytes, so a reader can find the item by name and
    // hand on what follows character 40.
    append_text(rec, item.name, name_chars);
    const std::vector<std::byte> b = item.save();
    rec.insert(rec.end(), b.begin(), b.end());
    out.push_back(std::move(rec));
  }
  return out;
}

bool is_continuation_head(const std::vector<std::byte>& rec) {
  // The length test comes first: it turns most records away cheaply and guarantees that the 32
  // characters read next exist.
  if (rec.size() != head_chars + 4) return false;
  const std::string text(reinterpret_cast<const char*>(rec.data()), head_chars);
  return rt::trim_right(text) == continuation_head;
}

[[noreturn]] void refuse_continuation(int32_t listing, const std::string& name,
                                      const std::string& why) {
  (void)rt::write_list(listing, "ERROR: Error detected in READ_RESTART:");
  (void)rt::write_list(listing, "File " + name + ": " + why +
                                    ": the restarted run cannot continue the run that wrote it. "
                                    "Start the run afresh (ISTART = 0).");
  support::error_stop();
}

// Restores the continuation state from the trailing records (from `at`, the
// head) of the restart file: the item the layout depends on, or the others;
// a missing item or one of another size is refused, naming it.
void restore_continuation(const input::TavikInp& inp, RunState& run, ContinuedStates states,
                          const std::vector<std::vector<std::byte>>& recs, size_t at,
                          int32_t listing, const std::string& name, bool layout) {
  // The caller's search for the head stops at recs.size() when there is none, so this index means
  // that the continuation state is absent.
  if (at >= recs.size())
    refuse_continuation(
        listing, name,
        "the restart file holds no continuation state (the mooring lines, the drift track, the "
        "filters' memory and the other states the step reads; an earlier build wrote it)");
  // Asked for again on each call, so the second pass gets its list from the run as it stands after
  // the layout item has been restored.
  std::vector<ContinuationItem> items = continuation_items(inp, run, states);
  for (ContinuationItem& item : items) {
    // With `layout` true this passes over all items but the layout item; with it false it passes
    // over just that one. The two calls together cover the list once.
    if ((item.name == layout_item) != layout) continue;
    const std::vector<std::byte>* found = nullptr;
    // Looks an item up by name, so the order of the items in the file does not matter. The search
    // starts after the head and takes the first match.
    for (size_t r = at + 1; r < recs.size() && !found; ++r) {
      const std::vector<std::byte>& rec = recs[r];
      // A record shorter than the name field cannot be an item, and reading 40 characters from it
      // would run past its end.
      if (rec.size() < name_chars) continue;
      const std::string text(reinterpret_cast<const char*>(rec.data()), name_chars);
      // The wanted name goes through the same fixed width as on writing, and the right-hand blanks
      // are dropped on both sides before comparing.
      if (rt::trim_right(text) == rt::trim_right(rt::fixed(item.name, name_chars))) found = &rec;
    }
    if (!found) refuse_continuation(listing, name, "the restart file holds no " + item.name);
    // The name field is known to be complete here, so the subspan is valid, though it may be
    // empty. The item itself decides whether the bytes fit.
    if (!item.restore(std::span<const std::byte>(*found).subspan(name_chars)))
      refuse_continuation(
          listing, name,
          "the " + item.name + " of the restart file does not fit this run (another size)");
  }
}

}  // namespace

// Walks the record list twice, first for the fingerprint and then for the file, because the marks
// file that carries the fingerprint has to be written before the restart file.
void SAVE(const input::TavikInp& inp, const RunState& run, bvp::BvpState& bvp_state,
          ContinuedStates states, int32_t step) {
  const int32_t unit = run.units.restart, listing = run.units.listing;
  const bool trace = input::solver_input_scalars.DEBUGLOG;
  const std::string name(rt::trim_right(run.restart_name));
  // The previous save is in place (or its failure stops the run) before
  // this one is written.
  finish_restart_save(run);
  // The list points at the live arrays and copies nothing. They must stay unchanged until the last
  // record is written, or the file would differ from its fingerprint.
  const std::vector<RestartRecord> records =
      restart_records(inp, run, bvp_state, states.steering, states.offbody, states.pressures,
                      states.motions, states.forces.mooring_lines);
  std::vector<std::byte> bytes;
  // The record beside the file names this state by its fingerprint, so a
  // restart takes the restart file only with the record written for it.
  input::ContentFingerprint fingerprint;
  fingerprint.add_record(step_bytes(step));
  for (const RestartRecord& rec : records) {
    record_bytes(rec, bytes);
    fingerprint.add_record(bytes);
  }
  // Serialised once and kept, so the digest and the file receive the very same bytes.
  const std::vector<std::vector<std::byte>> continuation = continuation_records(inp, run, states);
  for (const std::vector<std::byte>& rec : continuation) fingerprint.add_record(rec);
  // The series reach the disk up to this step before the restart file
  // says the step is saved.
  if (const rt::IoStatus st = input::save_series_marks(name, step, fingerprint.text()); !st.ok())
    save_failure(listing, input::series_marks_name(name), st);
  if (const rt::IoStatus st = support::open_output(unit, name, rt::Form::Unformatted); !st.ok())
    save_failure(listing, name, st);
  if (trace) geometry::write_debug_log("Save time step", step);
  // The step number is record 1, which is why the reader counts the records that follow from 2.
  if (const rt::IoStatus st = rt::write_unf(unit, step); !st.ok()) save_failure(listing, name, st);
  for (const RestartRecord& rec : records) {
    if (trace && rec.trace) {
      // The autopilot trace also prints two numbers. It is recognised by its text, so a change to
      // the string in restart_records has to be repeated here.
      if (is_trace(rec, "Save autopilot"))
        geometry::write_debug_log(rec.trace, inp.IRUD, states.steering.pilot_arrays.history_count);
      else
        geometry::write_debug_log(rec.trace);
    }
    record_bytes(rec, bytes);
    if (const rt::IoStatus st = rt::write_binary_record(unit, bytes); !st.ok())
      save_failure(listing, name, st);
  }
  if (trace && states.offbody.dims.nout >= 1)
    geometry::write_debug_log("Save offbody point finished");
  // These records must come last: the reader takes all records before the head for the layout's.
  for (const std::vector<std::byte>& rec : continuation)
    if (const rt::IoStatus st = rt::write_binary_record(unit, rec); !st.ok())
      save_failure(listing, name, st);
  // Each complete save replaces the previous restart file, so a run that
  // fails later still leaves the state of its last save. The sync and the
  // rename (after the marks file's) complete on the runtime's writer thread
  // while the next steps run: a save costs the step only its writes.
  if (const rt::IoStatus st = rt::commit_output_in_background(unit); !st.ok())
    save_failure(listing, name, st);
}

// The wait is not tied to a unit, so a failure is reported under the restart file's name. SAVE
// calls this first, and thus a failed earlier save ends the run before a new one begins.
void finish_restart_save(const RunState& run) {
  if (const rt::IoStatus st = rt::finish_background_commits(); !st.ok())
    save_failure(run.units.listing, std::string(rt::trim_right(run.restart_name)), st);
}

void READ_RESTART(const input::TavikInp& inp, RunState& run, bvp::BvpState& bvp_state,
                  ContinuedStates states) {
  const int32_t unit = run.units.restart, listing = run.units.listing;
  const std::string name(rt::trim_right(run.restart_name));
  // Tracing depends on the debug unit being open, not on the DEBUGLOG option that SAVE consults.
  const bool log = rt::is_open(geometry::debug_log_unit);
  // The whole file after the step number: the continuation state at its end
  // decides which of the layout's records are present.
  std::vector<std::vector<std::byte>> recs;
  for (std::vector<std::byte> bytes;;) {
    const rt::IoStatus s = rt::read_binary_record(unit, bytes);
    if (s.end_of_file()) break;
    // Any failure other than the end of the file is fatal. The record number adds 2 to those
    // already held: with 3 read, the step number was record 1, they were 2 to 4, and record 5
    // failed.
    if (!s.ok()) {
      (void)rt::write_list(listing, "ERROR: Error detected in READ_RESTART:");
      (void)rt::write_list(listing, "File " + name + ", record " + std::to_string(recs.size() + 2) +
                                        ": " + s.message);
      support::error_stop();
    }
    recs.push_back(bytes);
  }
  // Afterwards `head` is both the index of the head record and the number of layout records before
  // it.
  size_t head = 0;
  while (head < recs.size() && !is_continuation_head(recs[head])) ++head;
  // This has to come before restart_records, whose list depends on sizes and conditions of the run
  // that the layout item restores.
  restore_continuation(inp, run, states, recs, head, listing, name, true);
  size_t next = 0;
  for (const RestartRecord& rec :
       restart_records(inp, run, bvp_state, states.steering, states.offbody, states.pressures,
                       states.motions, states.forces.mooring_lines)) {
    const int64_t record = static_cast<int64_t>(next) + 2;
    if (log && is_trace(rec, "Save offbody point started"))
      geometry::write_debug_log("Read offbody point started");
    const size_t expected = rec.bytes();
    // The test for the end comes first, so recs[next] is not touched beyond the layout's records.
    if (next >= head || recs[next].size() != expected) {
      const std::string why = next >= head
                                  ? std::string("the file ends early")
                                  : "it holds " + std::to_string(recs[next].size()) +
                                        " bytes, this run expects " + std::to_string(expected) +
                                        " (a file of another model or other options?)";
      (void)rt::write_list(listing, "ERROR: Error detected in READ_RESTART:");
      (void)rt::write_list(listing,
                           "File " + name + ", record " + std::to_string(record) + ": " + why);
      support::error_stop();
    }
    // Runs straight through the packed record while the destination jumps by the stride, the
    // reverse of record_bytes. The size check above ensures that the pieces use up the record
    // exactly.
    const std::byte* from = recs[next].data();
    ++next;
    for (const Piece& p : rec.pieces)
      for (size_t e = 0; e < p.entries; ++e, from += 4 * p.stored)
        std::copy(from, from + 4 * p.stored, p.base + 4 * e * p.stride);
    // Runs after the pieces are in place, since it copies from a level that may just have been
    // read. With 5 levels, entry 2 sets value 14 from value 13.
    for (const LastLevel& h : rec.completes)
      for (size_t e = 0; e < h.entries; ++e)
        h.base[e * h.levels + h.levels - 1] = h.base[e * h.levels + h.levels - 2];
  }
  // Layout records left over before the head mean that the writer had more of them than this run,
  // for example from a half body or an autopilot.
  if (next != head) {
    (void)rt::write_list(listing, "ERROR: Error detected in READ_RESTART:");
    (void)rt::write_list(
        listing,
        "File " + name + ", record " + std::to_string(next + 2) +
            ": a record this run does not expect (a file of another model or other options?)");
    support::error_stop();
  }
  restore_continuation(inp, run, states, recs, head, listing, name, false);
  if (log) geometry::write_debug_log("Read offbody point finished");
  (void)rt::close_unit(unit);
}

// Expects the unit just after record 1, whose value it takes from run.first_step, and leaves the
// unit there again for READ_RESTART.
std::optional<std::string> restart_file_fingerprint(RunState& run) {
  const int32_t unit = run.units.restart;
  input::ContentFingerprint fingerprint;
  fingerprint.add_record(step_bytes(run.first_step));
  std::vector<std::byte> bytes;
  // A read error is not fatal here. It is remembered until the unit has been put back, and then
  // gives nullopt in place of a digest over part of the records.
  bool whole = true;
  for (;;) {
    const rt::IoStatus s = rt::read_binary_record(unit, bytes);
    if (s.end_of_file()) break;
    if (!s.ok()) {
      whole = false;
      break;
    }
    fingerprint.add_record(bytes);
  }
  // Back to where the input interpretation left the unit: after record 1.
  if (!rt::rewind_unit(unit).ok() || !rt::read_binary_record(unit, bytes).ok()) {
    (void)rt::write_list(run.units.listing, "ERROR: Error detected in READ_RESTART:");
    (void)rt::write_list(
        run.units.listing,
        "File " + std::string(rt::trim_right(run.restart_name)) + ": it cannot be read again.");
    support::error_stop();
  }
  // Tested after the repositioning, so the unit stands after record 1 whichever result is
  // returned.
  if (!whole) return std::nullopt;
  return fingerprint.text();
}

void check_restart_record_found(const RunState& run) {
  // Relies on the shared series_marks having been filled beforehand; a restart entry there is
  // enough to go on.
  if (input::series_marks.restart) return;
  const std::string name(rt::trim_right(run.restart_name));
  (void)rt::write_list(run.units.listing, "ERROR: Error detected in READ_RESTART:");
  (void)rt::write_list(run.units.listing,
                       "The restart file " + name + " has no record " +
                           input::series_marks_name(name) +
                           " of the run that wrote it: the restart cannot be shown to "
                           "continue this run. Start the run afresh (ISTART = 0).");
  support::error_stop();
}

}  // namespace tavik::solve

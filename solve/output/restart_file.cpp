#include "solve/output/restart_file.hpp"

#include <functional>
#include <string>

#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "solve/array_sizing.hpp"
#include "geometry/debug_log.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

// The records after the first, in file order. Each record is a list of
// contiguous spans; the same list drives the writer and the reader.
struct RecordSpan {
  std::byte* data;
  size_t bytes;
};
template <class T, int R>
RecordSpan span_of(rt::FArray<T, R>& a) {
  return {reinterpret_cast<std::byte*>(a.data()), a.size() * sizeof(T)};
}
template <class T, size_t N>
RecordSpan span_of(std::array<T, N>& a) {
  return {reinterpret_cast<std::byte*>(a.data()), N * sizeof(T)};
}

struct RestartRecord {
  const char* trace;  // the section's debug.log trace, or nullptr
  std::vector<RecordSpan> spans;
};

std::vector<RestartRecord> restart_records(const input::TavikInp& inp, RunState& run) {
  SolverPanelArrays& s = solver_panel_arrays;
  OFFBODY_ARRAYS& o = offbody_arrays;
  const OFFBODY_DIMS& od = offbody_dims;
  const bool half = solver_dims.isym == 1;
  std::vector<RestartRecord> r;
  auto bvp = [&](auto& phi, auto& phi_c, auto& vn, auto& vn_c, auto& fs, auto& fs_c, auto& fsc,
                 bool first) {
    r.push_back({first ? "Save velocity potential and spline coefficients" : nullptr,
                 {span_of(phi), span_of(phi_c)}});
    r.push_back({first ? "Save normal velocity and spline coefficients" : nullptr,
                 {span_of(vn), span_of(vn_c)}});
    r.push_back({first ? "Save free surface wave and spline coefficients" : nullptr,
                 {span_of(fs), span_of(fs_c)}});
    r.push_back({first ? "Save free surface conditon contribution" : nullptr, {span_of(fsc)}});
  };
  bvp(s.potential_hist, s.potential_coef_hist, s.normal_velocity_hist, s.normal_velocity_coef_hist,
      s.fs_wave_hist, s.fs_wave_coef_hist, s.fsc_contrib_hist, true);
  if (half) {
    const size_t at = r.size();
    bvp(s.potential_hist_asym, s.potential_coef_hist_asym, s.normal_velocity_hist_asym,
        s.normal_velocity_coef_hist_asym, s.fs_wave_hist_asym, s.fs_wave_coef_hist_asym,
        s.fsc_contrib_hist_asym, false);
    r[at].trace = "Save the same data for the anti-symmetric part";
  }
  r.push_back({"Save displacement, motion and force",
               {span_of(s.SDIS), span_of(s.SVEL), span_of(s.sdis_integral_hist), span_of(s.force_hist),
                span_of(s.body_vel_hist), span_of(s.SACC), span_of(s.body_acc_hist), span_of(run.x0ssg),
                span_of(run.y0ssg), span_of(run.origin_aux)}});
  r.push_back({"Save spring constants", {span_of(run.spring_constants_1), span_of(run.spring_constants_2)}});
  r.push_back({"Save pressure data", {span_of(s.pressure_state)}});
  if (inp.MOR_TOPSEL > 0)
    r.push_back({"Save morison related added mass", {span_of(s.morison_added_mass_hist)}});
  if (od.nout >= 1) {
    r.push_back({"Save offbody point started", {span_of(o.outpt_scalar3_hist), span_of(o.outpt_vector_hist),
                                                span_of(o.outpt_scalar5_hist)}});
    if (od.noff >= 1) r.push_back({nullptr, {span_of(o.offbody_scalar5_hist)}});
    if (half) {
      r.push_back({nullptr, {span_of(o.outpt_scalar3_hist_asym), span_of(o.outpt_vector_hist_asym),
                             span_of(o.outpt_scalar5_hist_asym)}});
      if (od.noff >= 1) r.push_back({nullptr, {span_of(o.offbody_scalar5_hist_asym)}});
    }
  }
  return r;
}

[[noreturn]] void save_failure(int32_t listing) {
  (void)rt::write_list(listing, "ERROR: Not able to write into SAVE file.");
  support::error_stop();
}

}  // namespace

void SAVE(const input::TavikInp& inp, RunState& run, int32_t step) {
  const int32_t unit = run.units.restart, listing = run.units.listing;
  const bool trace = input::solver_input_scalars.DEBUGLOG;
  const std::string name(rt::trim_right(run.restart_name));
  if (!support::open_output(unit, name, rt::Form::Unformatted).ok()) save_failure(listing);
  if (!rt::write_unf(unit, step).ok()) save_failure(listing);
  std::vector<std::byte> bytes;
  for (const RestartRecord& rec : restart_records(inp, run)) {
    if (trace && rec.trace) geometry::write_debug_log(rec.trace);
    bytes.clear();
    for (const RecordSpan& sp : rec.spans) bytes.insert(bytes.end(), sp.data, sp.data + sp.bytes);
    if (!rt::write_binary_record(unit, bytes).ok()) save_failure(listing);
  }
  if (trace && offbody_dims.nout >= 1) geometry::write_debug_log("Save offbody point finished");
  if (!support::close_output_reported(unit, listing, "SAVE")) save_failure(listing);
}

void READ_RESTART(const input::TavikInp& inp, RunState& run) {
  const int32_t unit = run.units.restart, listing = run.units.listing;
  const std::string name(rt::trim_right(run.restart_name));
  int64_t record = 1;
  std::vector<std::byte> bytes;
  for (const RestartRecord& rec : restart_records(inp, run)) {
    ++record;
    const rt::IoStatus s = rt::read_binary_record(unit, bytes);
    size_t expected = 0;
    for (const RecordSpan& sp : rec.spans) expected += sp.bytes;
    if (!s.ok() || bytes.size() != expected) {
      const std::string why = !s.ok() ? (s.end_of_file() ? std::string("the file ends early") : s.message)
                                      : "it holds " + std::to_string(bytes.size()) + " bytes, this run expects " +
                                            std::to_string(expected);
      (void)rt::write_list(listing, "ERROR: Error detected in READ_RESTART:");
      (void)rt::write_list(listing, "File " + name + ", record " + std::to_string(record) + ": " + why);
      support::error_stop();
    }
    size_t at = 0;
    for (const RecordSpan& sp : rec.spans) {
      std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + sp.bytes), sp.data);
      at += sp.bytes;
    }
  }
  (void)rt::close_unit(unit);
}

}  // namespace tavik::solve

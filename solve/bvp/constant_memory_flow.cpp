#include "solve/bvp/constant_memory_flow.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "input/input_checks.hpp"
#include "runtime/io_item.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/bvp/fd_weights_by_neighbour.hpp"
#include "solve/state/array_sizing.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/process_services.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

template <class... A>
void listing_line(int32_t unit, const A&... items) {
  if (const rt::IoStatus st = rt::write_list(unit, items...); !st.ok())
    support::stop_result_failure(unit, "ERROR: Not able to write into file.",
                                 "constant memory flow", unit, st);
}

// A listing record that must reach the file.
template <class... A>
void cmf_listing(const RunState& run, const A&... items) {
  if (!rt::write_list(run.units.listing, items...).ok()) support::error_stop();
}

void storing_run(const CmfOptions& o, int32_t& cmf_start_step) {
  // 25.132742 is 8 pi in single precision; of equal products the second is taken.
  const float a = 25.132742f * o.SPEEDX, b = 100.0f * o.TSTEP;
  const float tmin = a > b ? a : b;
  if (o.TMAX < tmin) {
    listing_line(o.listing, "");
    listing_line(o.listing, "ERROR: time step duration is too small");
    listing_line(o.listing, "       should at lest larger than     ");
    listing_line(o.listing, "       max(8*PI*SpeedX/Grav,100*tstep)");
    support::error_stop();
  }
  if (o.TMAX < 2.0f * tmin) {
    listing_line(o.listing, "");
    listing_line(o.listing, "WARNING: time step duration might be ");
    listing_line(o.listing, "       too small. Is the result ");
    listing_line(o.listing, "       stablized in the end?");
  }
  cmf_start_step = static_cast<int32_t>((o.TMAX + 0.1f * o.TSTEP - tmin) / o.TSTEP);
}

// The stored flow at the off-body points, then its velocity at the output
// points; points of a kind the tables do not serve keep their entries.
void offbody_points(const CmfOptions& o, bvp::OffbodyState& off) {
  OFFBODY_ARRAYS& c = off.arrays;
  const OFFBODY_DIMS& d = off.dims;
  if (o.run == nullptr || o.pa == nullptr) {  // a caller that did not hand over the panel model
    listing_line(o.listing,
                 "ERROR: Error detected in READ_CMF: no panel model for the off-body points");
    support::error_stop();
  }
  const size_t noff = static_cast<size_t>(d.noff), nout = static_cast<size_t>(std::max(d.nout, 0));
  std::span<float> off_values(c.cmf_offbody_scalar.data(), noff);
  OFFBVP_CMF(*o.run, *o.pa, c, off_values);
  std::vector<float> t1(nout), t2(nout), t3(nout);
  for (size_t i = 1; i <= nout; ++i) {
    const int64_t p = static_cast<int64_t>(i);
    t1[i - 1] = c.cmf_outpt_vector(1, p), t2[i - 1] = c.cmf_outpt_vector(2, p),
           t3[i - 1] = c.cmf_outpt_vector(3, p);
  }
  const size_t n = static_cast<size_t>(std::max(o.ntot, 0));
  fd_weights_by_neighbour(c, off_values, d.noff,
                          std::span<float>(c.cmf_outpt_scalar_a.data(), nout), t1, t2, t3, d.nout,
                          std::span<const float>(c.cmf_potential.data(), n), c.cmf_flow_vector,
                          o.ntot, o.isym, 0);
  for (size_t i = 1; i <= nout; ++i) {
    const int64_t p = static_cast<int64_t>(i);
    c.cmf_outpt_vector(1, p) = t1[i - 1], c.cmf_outpt_vector(2, p) = t2[i - 1],
                          c.cmf_outpt_vector(3, p) = t3[i - 1];
  }
  if (o.IBERNOULLI == 3) baseflow_bernoulli_terms(off, o.SPEEDX, o.SPEEDY, o.isym);
}

void reading_run(const CmfOptions& o, bvp::OffbodyState& off) {
  listing_line(o.listing, "");
  listing_line(o.listing, "Reading in constant memory flow data...");
  listing_line(o.listing, "");
  OFFBODY_ARRAYS& c = off.arrays;
  const size_t n = static_cast<size_t>(std::max(o.ntot, 0));
  struct List {
    float* data;
    size_t count;
    const char* what;
  };
  const List lists[7] = {
      {c.cmf_potential.data(), n, "potential"},
      {c.cmf_normal_velocity.data(), n, "normal velocity"},
      {c.cmf_potential_coef.data(), n, "spline coefficients of the potential"},
      {c.cmf_normal_velocity_coef.data(), n, "spline coefficients of the normal velocity"},
      {c.cmf_fs_wave.data(), n, "free-surface elevation"},
      {c.cmf_fs_wave_coef.data(), n, "spline coefficients of the free-surface elevation"},
      {c.cmf_flow_vector.data(), 3 * n, "velocity"},
  };
  for (int k = 0; k < 7; ++k) {
    std::span<float> values(lists[k].data, lists[k].count);
    const rt::IoStatus st = rt::read_list(o.unit, values);
    const rt::InItem item = rt::make_in_item(values);
    std::string reason;
    if (st.end_of_file())
      reason = "the file ends before its " + std::to_string(lists[k].count) + " values";
    else if (!st.ok())
      reason = st.message;
    else if (!rt::all_finite(std::span<const rt::InItem>(&item, 1)))
      reason = "a value is not a finite number";
    if (reason.empty()) continue;
    listing_line(o.listing, "ERROR: Error detected in READ_CMF");
    listing_line(o.listing, "Constant memory flow file " + o.name + ", list " +
                                std::to_string(k + 1) + " of 7 (" + lists[k].what + "): " + reason);
    support::error_stop();
  }
  if (off.dims.noff > 0) offbody_points(o, off);
}

}  // namespace

void READ_CMF(const CmfOptions& o, bvp::OffbodyState& off, int32_t& cmf_start_step) {
  if (o.cmf_from_file == 0)
    storing_run(o, cmf_start_step);
  else
    reading_run(o, off);
}

void write_constant_memory_flow(const input::TavikInp& inp, const RunState& run,
                                bvp::OffbodyState& offbody) {
  if (!input::given(inp.FILE_CSTMF) || offbody.dims.cmf_from_file != 0) return;
  OFFBODY_ARRAYS& o = offbody.arrays;
  const std::string name(rt::trim_right(inp.FILE_CSTMF));
  if (run.cmf_count == 0) {
    // No step was summed: an empty file must not be read as averages later.
    cmf_listing(run,
                "WARNING: no time step lies in the averaging window of the constant memory flow;");
    cmf_listing(run, "         the file " + name + " is removed.");
    (void)rt::close_unit(run.units.cmf, true);
    if (rt::file_exists(name) && !support::delete_file(name))
      cmf_listing(run, "WARNING: Unable to delete file: " + name);
    return;
  }
  const float n = static_cast<float>(run.cmf_count);
  for (auto* a : {&o.cmf_potential, &o.cmf_normal_velocity, &o.cmf_potential_coef,
                  &o.cmf_normal_velocity_coef, &o.cmf_fs_wave, &o.cmf_fs_wave_coef})
    for (float& v : *a) v /= n;
  for (float& v : o.cmf_flow_vector) v /= n;
  cmf_listing(run, "");
  cmf_listing(run, "Writing out constant memory flow data...");
  cmf_listing(run, "");
  const int32_t u = run.units.cmf;
  const size_t nt = static_cast<size_t>(run.ntot);
  for (auto* a : {&o.cmf_potential, &o.cmf_normal_velocity, &o.cmf_potential_coef,
                  &o.cmf_normal_velocity_coef, &o.cmf_fs_wave, &o.cmf_fs_wave_coef})
    if (const rt::IoStatus st = rt::write_list(u, std::span<const float>(a->data(), nt)); !st.ok())
      support::stop_result_failure(run.units.listing, "ERROR: Not able to write into file: " + name,
                                   "write_constant_memory_flow", name, st);
  if (const rt::IoStatus st =
          rt::write_list(u, std::span<const float>(o.cmf_flow_vector.data(), 3 * nt));
      !st.ok())
    support::stop_result_failure(run.units.listing, "ERROR: Not able to write into file: " + name,
                                 "write_constant_memory_flow", name, st);
}

}  // namespace tavik::solve

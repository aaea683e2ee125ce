#include "solve/bvp/constant_memory_flow.hpp"

#include <algorithm>
#include <span>

#include "runtime/io_item.hpp"
#include "runtime/list_directed.hpp"
#include "solve/state/array_sizing.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

template <class... A>
void listing_line(int32_t unit, const A&... items) {
  if (const rt::IoStatus st = rt::write_list(unit, items...); !st.ok())
    support::stop_result_failure(unit, "ERROR: Not able to write into file.", "constant memory flow", unit, st);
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

void reading_run(const CmfOptions& o) {
  listing_line(o.listing, "");
  listing_line(o.listing, "Reading in constant memory flow data...");
  listing_line(o.listing, "");
  OFFBODY_ARRAYS& c = offbody_arrays;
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
  if (offbody_dims.noff > 0)
    support::stop_not_provided(
        o.listing,
        "OFFBVP_CMF: The constant memory flow at the off-body points (a reading run with "
        "off-body points)");
}

}  // namespace

void READ_CMF(const CmfOptions& o, int32_t& cmf_start_step) {
  if (o.cmf_from_file == 0)
    storing_run(o, cmf_start_step);
  else
    reading_run(o);
}

}  // namespace tavik::solve

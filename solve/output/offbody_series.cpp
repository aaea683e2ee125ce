#include "solve/output/offbody_series.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "solve/output/output_files.hpp"
#include "solve/state/array_sizing.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

std::vector<float> offbody_values(const OffbodyRecordInput& in) {
  const float T = std::sqrt(in.ALENGTH / in.GRAV), V = in.ALENGTH / T;
  const float P = in.DENSITY * in.GRAV * in.ALENGTH;
  std::vector<float> v;
  v.reserve(4 * static_cast<size_t>(std::max(in.n, 0)));
  for (int32_t i = 1; i <= in.n; ++i) {
    const int32_t j = in.half && (*in.mirrored)(i) == 1 ? i + in.offset : i;
    float q[4] = {(*in.velocity)(1, j) * V, (*in.velocity)(2, j) * V, (*in.velocity)(3, j) * V,
                  (*in.pressure)(j)*P};
    if (in.ILIN == 3 && q[3] < 0.0f) q[0] = q[1] = q[2] = q[3] = 0.0f;
    v.insert(v.end(), q, q + 4);
  }
  return v;
}

void write_offbody_record(int32_t unit, int32_t listing, const OffbodyRecordInput& in) {
  const std::vector<float> v = offbody_values(in);
  const float t = in.t * std::sqrt(in.ALENGTH / in.GRAV);
  const std::span<const float> all(v);
  rt::IoStatus st;
  if (in.IFORM == 0) {
    for (size_t i = 0; st.ok() && i < v.size(); i += 4)
      st = rt::write_fmt(unit, "(F11.3,4P,100E13.5)", t, all.subspan(i, 4));
  } else if (in.IFORM == 1) {
    // 25 points fill a line of 100 fields; further points go on lines of
    // their own under the first line's values.
    const size_t first = std::min<size_t>(v.size(), 100);
    st = rt::write_fmt(unit, "(F11.3,4P,100E13.5)", t, all.first(first));
    if (st.ok() && v.size() > first)
      st = rt::write_fmt(unit, "(11X,4P,100E13.5)", all.subspan(first));
  }
  if (!st.ok())
    support::stop_result_failure(listing, "ERROR: Not able to write into file.",
                                 "write_offbody_record", unit, st);
}

void write_offbody_kinematics(const input::TavikInp& inp, const RunState& run,
                              const bvp::OffbodyState& offbody) {
  const OFFBODY_DIMS& od = offbody.dims;
  const OFFBODY_ARRAYS& o = offbody.arrays;
  const int32_t unit = run.output_units.offbody_kinematics;
  if (unit == 0 || od.NOFFUDF <= 0) return;
  OffbodyRecordInput in;
  in.n = od.NOFFUDF;
  in.offset = od.nout;
  in.half = run.dims.isym == 1;
  in.mirrored = &o.user_point_index;
  in.velocity = &o.outpt_velocity;
  in.pressure = &o.outpt_pressure;
  in.t = run.time;
  in.ALENGTH = inp.ALENGTH, in.GRAV = inp.GRAV, in.DENSITY = inp.DENSITY;
  in.ILIN = inp.ILIN, in.IFORM = inp.IFORM;
  write_offbody_record(unit, run.units.listing, in);
}

}  // namespace tavik::solve

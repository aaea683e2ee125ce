/*
 * Sums the velocities of one panel and its images at a field point and writes them as one record.
 * GETVEL chains the steps: velocity_record fills the values and returns their count, which the
 * write then uses as the record length. The panel model is read from the shared
 * setup_panel_arrays, which must be filled beforehand. The status-returning write and the error
 * stop are separate functions, so a caller can write first and decide on stopping later.
 */
#include "setup/velocity_coefficients.hpp"

#include <span>

#include "input/journal_records.hpp"
#include "runtime/list_directed.hpp"
#include "setup/influence_kernel.hpp"
#include "setup/setup_state.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::setup {
namespace {

// Source velocity of panel m at the point, global axes.
void source_velocity(const KernelPanelView& pv, int32_t m, float x, float y, float z, float v[3]) {
  const float p[3] = {x, y, z};
  float phid, phis, vd[3];
  // Only v is handed on; phid, phis and vd are dropped.
  panel_influence_global(p, 0, m, pv, phid, phis, true, v, vd);
}

}  // namespace

int32_t velocity_record(int32_t isym, float x, float y, float z, int32_t m, float depth,
                        float values[6]) {
  const KernelPanelView pv = kernel_panel_view(setup_panel_arrays);
  // The image terms start at zero, so the sums below hold unchanged when a mirror or bottom pass
  // is skipped.
  float v[3], vm[3] = {0, 0, 0}, vi[3] = {0, 0, 0}, vmi[3] = {0, 0, 0};
  source_velocity(pv, m, x, y, z, v);
  if (isym == 1) {
    source_velocity(pv, m, x, -y, z, vm);
    vm[1] = -vm[1];  // mirror panel: reflect back in y = 0
  }
  if (depth > 0.0f) {
    // With depth 20, a point at z = -3 is taken at 3 - 40 = -37, as far below the bottom as the
    // point lies above it.
    const float zi = -z - 2.0f * depth;
    source_velocity(pv, m, x, y, zi, vi);
    vi[2] = -vi[2];  // bottom image: reflect back in z = -depth
    if (isym == 1) {
      source_velocity(pv, m, x, -y, zi, vmi);
      // This image is reflected in both planes, so both components change sign.
      vmi[1] = -vmi[1];
      vmi[2] = -vmi[2];
    }
  }
  if (isym == 1) {
    for (int i = 0; i < 3; ++i) {
      values[i] = v[i] + vm[i] + vi[i] + vmi[i];
      // The mirror panel and its bottom image carry the opposite strength, hence the two minus
      // signs.
      values[3 + i] = v[i] - vm[i] + vi[i] - vmi[i];
    }
    return 6;
  }
  // values[3] to values[5] stay untouched here, so callers must go by the returned count.
  for (int i = 0; i < 3; ++i) values[i] = v[i] + vi[i];
  return 3;
}

rt::IoStatus try_write_velocity_values(const float* values, int32_t count, int32_t jou4_unit) {
  return input::write_velocity_record(jou4_unit,
                                      std::span<const float>(values, static_cast<size_t>(count)));
}

void stop_velocity_write(int32_t lunit, int32_t jou4_unit, const rt::IoStatus& status) {
  support::stop_write_failure(lunit, "GETVEL", jou4_unit, status);
}

void write_velocity_values(const float* values, int32_t count, int32_t jou4_unit, int32_t lunit) {
  const rt::IoStatus st = try_write_velocity_values(values, count, jou4_unit);
  if (!st.ok()) stop_velocity_write(lunit, jou4_unit, st);
}

void GETVEL(int32_t isym, float x, float y, float z, int32_t m, int32_t jou4_unit, float depth,
            int32_t lunit) {
  float values[6];
  const int32_t n = velocity_record(isym, x, y, z, m, depth, values);
  write_velocity_values(values, n, jou4_unit, lunit);
}

}  // namespace tavik::setup

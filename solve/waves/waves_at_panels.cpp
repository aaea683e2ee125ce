#include "solve/waves/waves_at_panels.hpp"

#include <cmath>

#include "solve/waves/incident_wave.hpp"

namespace tavik::waves {
namespace {

// (a, b) in the axes of the body's heading psi.
void turn(float& a, float& b, float c, float s) {
  const float a0 = a, b0 = b;
  a = c * a0 + s * b0;
  b = c * b0 - s * a0;
}

}  // namespace

void turn_to_heading(const PanelWaveInputs& in, solve::IWAVE_REC& rec) {
  if (in.ILIN != 3) return;
  const float psi = (*in.SDIS)(in.level, 6);
  const float c = std::cos(psi), s = std::sin(psi);
  for (int32_t i = 1; i <= in.nunk; ++i) {
    turn(rec.row_vel(1, i), rec.row_vel(2, i), c, s);
    turn(rec.pan_grad(1, i), rec.pan_grad(2, i), c, s);
  }
}

void IWAVE_AT_PANS(const PanelWaveInputs& in, solve::IWAVE_REC& rec) {
  rec.model->at_panels(in, rec);
}

void kinematics_at_points(WaveModel& model, const PointWaveInputs& in, solve::IWAVE_REC& rec,
                          bool advance, bool evaluate) {
  if (advance) {
    model.update(in.t);
    model.ramp(in.ISMOOTH, in.t, in.ramp_duration);
  }
  const WaveModel& m = model;
  const float psi = in.ILIN != 0 ? (*in.SDIS)(in.level, 6) : 0.0f;
  const float c = std::cos(psi), s = std::sin(psi);
  // The earth-fixed evaluation point of body-frame (x, y, z).
  auto place = [&](float x, float y, float z, float P[3]) {
    if (in.ILIN == 0) {
      P[0] = x + in.XPATH, P[1] = y;
    } else {
      P[0] = in.XPATH + (*in.SDIS)(in.level, 1) + x * c - y * s;
      P[1] = in.YPATH + (*in.SDIS)(in.level, 2) + x * s + y * c;
    }
    P[2] = z;
  };
  if (evaluate) {
    for (int32_t j = 1; j <= in.m; ++j) {
      const float x = (*in.points)(1, j), y = (*in.points)(2, j), z = (*in.points)(3, j);
      float P[3];
      place(x, y, z, P);
      m.dphidt_velocity(P, in.t, rec.row_dphidt(in.nunk + j), &rec.row_vel(1, in.nunk + j));
      if (in.isym > 0) {
        place(x, -y, z, P);
        const int32_t r = in.nunk + in.m + j;
        m.dphidt_velocity(P, in.t, rec.row_dphidt(r), &rec.row_vel(1, r));
      }
    }
  }
  if (in.ILIN > 0) {
    const int32_t rows = in.isym == 1 ? 2 * in.m : in.m;
    for (int32_t r = in.nunk + 1; r <= in.nunk + rows; ++r)
      turn(rec.row_vel(1, r), rec.row_vel(2, r), c, s);
  }
}

void iwave_update_points(const PointWaveInputs& in, solve::IWAVE_REC& rec) {
  rec.model->at_points(in, rec);
}

}  // namespace tavik::waves

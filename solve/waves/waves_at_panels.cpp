#include "solve/waves/waves_at_panels.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/threads.hpp"
#include "solve/waves/airy/airy_wave.hpp"
#include "solve/waves/airy/component_waves.hpp"
#include "solve/waves/airy/constant_frequency_wave.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/stokes/stokes5_wave.hpp"
#include "solve/waves/fields/swd_wave.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {
namespace {

// The wave at entry p, at its own position, into row p, by the sheet's kind.
void evaluate_entry(const PanelWaveInputs& in, int32_t kind_of_sheet, int32_t p,
                    solve::IWAVE_REC& rec) {
  const float* x = &(*in.position)(1, p);
  float* vel = &rec.row_vel(1, p);
  if (kind_of_sheet == 2) {
    iwave_dphidt_velocity(x, in.t, rec.row_dphidt(p), vel, rec);
  } else if (kind_of_sheet == 3) {
    if (in.skip_inc_fsdat) {
      rec.pan_eta(p) = 0.0f;
      rec.pan_grad(1, p) = rec.pan_grad(2, p) = 0.0f;
      vel[0] = vel[1] = vel[2] = 0.0f;
    } else {
      iwave_elev_grad(x[0], x[1], rec.pan_eta(p), &rec.pan_grad(1, p), vel, in.t, rec);
    }
  } else {
    rec.pan_eta(p) = iwave_elevation_pans(x, in.t, rec);
    iwave_dphidt_velocity(x, in.t, rec.row_dphidt(p), vel, rec);
  }
}

// The constant-frequency wave's sums of a sheet kind at cw_block points,
// as the Airy point sums hold them.
void cw_at_points(int32_t kind_of_sheet, const float* x, const float* y, const float* z,
                  AiryPointSums& r) {
  CwPointSums c;
  if (kind_of_sheet == 3) {
    cw_elev_grad_block(x, y, c);
  } else {
    cw_dphidt_velocity_block(x, y, z, c);
    if (kind_of_sheet != 2) cw_elevation_block(x, y, c);
  }
  for (int i = 0; i < cw_block; ++i) {
    r.eta[i] = c.eta[i], r.dphidt[i] = c.dphidt[i];
    r.grad[0][i] = c.grad[0][i], r.grad[1][i] = c.grad[1][i];
    for (int k = 0; k < 3; ++k) r.vel[k][i] = c.vel[k][i];
  }
}

// The Airy wave with a short component list, the constant-frequency wave
// or the fifth-order Stokes wave: the active entries of a block of a sheet
// (rows first + 1 .. first + count) evaluated several at a time by
// sums(what, points, x, y, z, results) at up to `block` points.
template <class Sums>
void evaluate_block(const PanelWaveInputs& in, int32_t kind_of_sheet, int32_t first, int32_t count,
                    solve::IWAVE_REC& rec, int32_t block, const Sums& sums) {
  constexpr unsigned hull = airy_dphidt | airy_velocity, surface = airy_elevation | airy_surface;
  constexpr unsigned other = airy_elevation | airy_dphidt | airy_velocity;
  if (kind_of_sheet == 3 && in.skip_inc_fsdat) {
    for (int32_t p = first + 1; p <= first + count; ++p)
      if ((*in.indom)(p) != 0) evaluate_entry(in, kind_of_sheet, p, rec);
    return;
  }
  const unsigned what = kind_of_sheet == 2 ? hull : kind_of_sheet == 3 ? surface : other;
  int32_t rows[8];
  alignas(32) float x[8] = {}, y[8] = {}, z[8] = {};
  AiryPointSums r;
  int32_t c = 0;
  auto flush = [&] {
    for (int32_t i = c; i < block; ++i) x[i] = y[i] = z[i] = 0.0f;
    sums(what, c, x, y, z, r);
    for (int32_t i = 0; i < c; ++i) {
      const int32_t p = rows[i];
      if (kind_of_sheet != 2) rec.pan_eta(p) = r.eta[i];
      if (kind_of_sheet == 3) {
        rec.pan_grad(1, p) = r.grad[0][i];
        rec.pan_grad(2, p) = r.grad[1][i];
      } else {
        rec.row_dphidt(p) = r.dphidt[i];
      }
      for (int k = 0; k < 3; ++k) rec.row_vel(k + 1, p) = r.vel[k][i];
    }
    c = 0;
  };
  auto add = [&](int32_t p) {
    rows[c] = p;
    x[c] = (*in.position)(1, p), y[c] = (*in.position)(2, p), z[c] = (*in.position)(3, p);
    if (++c == block) flush();
  };
  for (int32_t p = first + 1; p <= first + count; ++p) {
    if ((*in.indom)(p) == 0) continue;
    add(p);
    if (in.isym == 1) add(p + in.ntot);
  }
  if (c > 0) flush();
}

// Entry p of the body-nonlinear list: the elevation always, the kinematics
// only below the incident surface or below z = 0 of the body frame.
void evaluate_listed(const PanelWaveInputs& in, int32_t p, solve::IWAVE_REC& rec) {
  const float* x = &(*in.position)(1, p);
  const float eta = iwave_elevation_pans(x, in.t, rec);
  rec.pan_eta(p) = eta;
  if (eta > x[2] || (*in.xct)(3, p) < 0.0f) {
    iwave_dphidt_velocity(x, in.t, rec.row_dphidt(p), &rec.row_vel(1, p), rec);
  } else {
    rec.row_dphidt(p) = 0.0f;
    rec.row_vel(1, p) = rec.row_vel(2, p) = rec.row_vel(3, p) = 0.0f;
  }
}

// Kind 1 at entry p, at its own position, into row p.
void evaluate_entry_incpl(const PanelWaveInputs& in, int32_t kind_of_sheet, int32_t p,
                          solve::IWAVE_REC& rec) {
  const float* x = &(*in.position)(1, p);
  if (kind_of_sheet == 2)
    inc_dphidt_velocity_incpl(x, in.t, rec.row_dphidt(p), &rec.row_vel(1, p));
  else
    inc_fs_velocity_incpl(x[0], x[1], in.t, rec.pan_eta(p), &rec.row_vel(1, p));
}

// Kind 1: the sheet loops, the elevation gradient of the modelled half and
// the list loop of the body-nonlinear mode.
void incpl_at_panels(const PanelWaveInputs& in, solve::IWAVE_REC& rec) {
  const bool mirror = in.isym == 1;
  const int32_t threads = in.threads;
  int32_t offset = 0;
  for (int32_t s = 1; s <= in.nsheet; ++s) {
    const int32_t kind_of_sheet = (*in.KP)(s);
    const int32_t count = (*in.NP)(s);
    if (!(kind_of_sheet == 2 && in.ILIN > 0)) {
#pragma omp parallel for schedule(static) num_threads(threads) if (threads >= 2)
      for (int32_t j = 1; j <= count; ++j) {
        const int32_t p = offset + j;
        if ((*in.indom)(p) == 0) continue;
        evaluate_entry_incpl(in, kind_of_sheet, p, rec);
        if (mirror) evaluate_entry_incpl(in, kind_of_sheet, p + in.ntot, rec);
      }
    }
    offset += count;
  }

  if (in.IFSCOND > 0 || in.ILIN_SURF > 0) {
    const int32_t n = in.ntot;
    const size_t m = static_cast<size_t>(std::max(n, 0));
    std::vector<float> G1(m), G2(m), G3(m), G4(m);
    inc_fs_gradeta_incpl(in.isym, n, std::span<const float>(in.position->data(), 3 * m), in.t, G1,
                         G2, G3, G4);
    for (int32_t i = 1; i <= n; ++i) {
      const size_t e = static_cast<size_t>(i - 1);
      rec.pan_grad(1, i) = G1[e] + G3[e];
      rec.pan_grad(2, i) = G2[e] + G4[e];
      if (in.isym > 0) {
        rec.pan_grad(1, n + i) = G1[e] - G3[e];
        rec.pan_grad(2, n + i) = G4[e] - G2[e];
      }
    }
  }

  if (in.ILIN > 0) {
    const int32_t listed = static_cast<int32_t>(in.ilin_list.size());
#pragma omp parallel for schedule(static) num_threads(threads) if (threads >= 2)
    for (int32_t j = 0; j < listed; ++j) {
      const int32_t p = in.ilin_list[static_cast<size_t>(j)];
      const float* x = &(*in.position)(1, p);
      const float eta = inc_elevation_incpl(x, in.t);
      rec.pan_eta(p) = eta;
      if (eta > x[2] || (*in.xct)(3, p) < 0.0f) {
        inc_dphidt_velocity_incpl(x, in.t, rec.row_dphidt(p), &rec.row_vel(1, p));
      } else {
        rec.row_dphidt(p) = 0.0f;
        rec.row_vel(1, p) = rec.row_vel(2, p) = rec.row_vel(3, p) = 0.0f;
      }
    }
  }
}

// (a, b) in the axes of the body's heading psi.
void turn(float& a, float& b, float c, float s) {
  const float a0 = a, b0 = b;
  a = c * a0 + s * b0;
  b = c * b0 - s * a0;
}

// Kinds 2 to 9: advanced and ramped first, then the sheet loops and the
// list loop of the body-nonlinear mode.
void waves_at_panels(const PanelWaveInputs& in, solve::IWAVE_REC& rec) {
  iwave_update(in.t, rec);
  iwave_ramp(in.ISMOOTH, in.t, in.ramp_duration, rec);

  const bool mirror = in.isym == 1;
  const int32_t threads = in.threads;
  // A short Airy component list, the constant-frequency wave, the
  // fifth-order Stokes wave and the SWD wave field are summed over several
  // entries at once.
  const bool short_airy = rec.kind == 3 && airy_short_list();
  const bool cw = rec.kind == 2, stokes5 = rec.kind == 5, swd = rec.kind == 9;
  const float t = in.t;
  const auto airy_sums = [t](unsigned what, int32_t, const float* x, const float* y, float* z,
                             AiryPointSums& r) { airy_at_points(what, t, x, y, z, r); };
  const auto stokes5_sums = [t](unsigned what, int32_t n, const float* x, const float* y,
                                float* z, AiryPointSums& r) {
    stokes5_at_points(what, t, n, x, y, z, r);
  };
  const auto swd_sums = [](unsigned what, int32_t n, const float* x, const float* y, float* z,
                           AiryPointSums& r) { swd_at_points(what, n, x, y, z, r); };
  int32_t offset = 0;
  for (int32_t s = 1; s <= in.nsheet; ++s) {
    const int32_t kind_of_sheet = (*in.KP)(s);
    const int32_t count = (*in.NP)(s);
    if (kind_of_sheet == 2 && in.ILIN > 0) {
      // the body-nonlinear mode evaluates the listed hull entries below
    } else if (short_airy || cw || stokes5 || swd) {
      const auto cw_sums = [kind_of_sheet](unsigned, int32_t, const float* x, const float* y,
                                           float* z, AiryPointSums& r) {
        cw_at_points(kind_of_sheet, x, y, z, r);
      };
      constexpr int32_t block = 64;
      const int32_t blocks = (count + block - 1) / block;
      // A short Airy list and the constant-frequency wave take about 8 ns an
      // entry on one thread: a small sheet of them runs serially rather than
      // wake the threads.
      const bool cheap = short_airy || cw;
      const int32_t team = threads >= 2 && (!cheap || platform::loop_team(count, 8.0) > 1) ? threads : 1;
#pragma omp parallel for schedule(static) num_threads(team)
      for (int32_t b = 0; b < blocks; ++b) {
        const int32_t from = offset + b * block, n = std::min(block, count - b * block);
        if (stokes5)
          evaluate_block(in, kind_of_sheet, from, n, rec, 8, stokes5_sums);
        else if (swd)
          evaluate_block(in, kind_of_sheet, from, n, rec, 8, swd_sums);
        else if (cw)
          evaluate_block(in, kind_of_sheet, from, n, rec, cw_block, cw_sums);
        else
          evaluate_block(in, kind_of_sheet, from, n, rec, airy_point_block(), airy_sums);
      }
    } else {
#pragma omp parallel for schedule(static) num_threads(threads) if (threads >= 2)
      for (int32_t j = 1; j <= count; ++j) {
        const int32_t p = offset + j;
        if ((*in.indom)(p) == 0) continue;
        evaluate_entry(in, kind_of_sheet, p, rec);
        if (mirror) evaluate_entry(in, kind_of_sheet, p + in.ntot, rec);
      }
    }
    offset += count;
  }

  if (in.ILIN > 0) {
    const int32_t listed = static_cast<int32_t>(in.ilin_list.size());
#pragma omp parallel for schedule(static) num_threads(threads) if (threads >= 2)
    for (int32_t j = 0; j < listed; ++j)
      evaluate_listed(in, in.ilin_list[static_cast<size_t>(j)], rec);
  }
}

}  // namespace

void IWAVE_AT_PANS(const PanelWaveInputs& in, solve::IWAVE_REC& rec) {
  if (rec.kind == 0) return;
  if (rec.kind == 1) {
    incpl_at_panels(in, rec);
  } else {
    waves_at_panels(in, rec);
  }

  if (rec.kind > 0 && in.ILIN == 3) {
    const float psi = (*in.SDIS)(in.level, 6);
    const float c = std::cos(psi), s = std::sin(psi);
    for (int32_t i = 1; i <= in.nunk; ++i) {
      turn(rec.row_vel(1, i), rec.row_vel(2, i), c, s);
      turn(rec.pan_grad(1, i), rec.pan_grad(2, i), c, s);
    }
  }
}

void iwave_update_points(const PointWaveInputs& in, solve::IWAVE_REC& rec) {
  if (rec.kind == 0) return;
  if (rec.kind != 1) {
    iwave_update(in.t, rec);
    iwave_ramp(in.ISMOOTH, in.t, in.ramp_duration, rec);
  }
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
  for (int32_t j = 1; j <= in.m; ++j) {
    const float x = (*in.points)(1, j), y = (*in.points)(2, j), z = (*in.points)(3, j);
    float P[3];
    if (rec.kind >= 1 && rec.kind <= 9) {
      place(x, y, z, P);
      iwave_dphidt_velocity(P, in.t, rec.row_dphidt(in.nunk + j), &rec.row_vel(1, in.nunk + j),
                            rec);
      if (in.isym > 0) {
        place(x, -y, z, P);
        const int32_t r = in.nunk + in.m + j;
        iwave_dphidt_velocity(P, in.t, rec.row_dphidt(r), &rec.row_vel(1, r), rec);
      }
    }
  }
  if (rec.kind > 0 && in.ILIN > 0) {
    const int32_t rows = in.isym == 1 ? 2 * in.m : in.m;
    for (int32_t r = in.nunk + 1; r <= in.nunk + rows; ++r)
      turn(rec.row_vel(1, r), rec.row_vel(2, r), c, s);
  }
}

}  // namespace tavik::waves

#pragma once
// The panel loops of the wave families: the entries of every sheet and of the
// body-nonlinear list, evaluated by one family's model. Each loop is a
// template over the family's final model class, so an entry's evaluation
// calls the family's kernels directly.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "platform/threads.hpp"
#include "solve/waves/airy/airy_sums.hpp"
#include "solve/waves/iwave_rec.hpp"
#include "solve/waves/waves_at_panels.hpp"

namespace tavik::waves::panel_loops {

// The wave at entry p, at its own position, into row p, by the sheet's kind.
template <class Model>
void evaluate_entry(const Model& m, const PanelWaveInputs& in, int32_t kind_of_sheet, int32_t p,
                    solve::IWAVE_REC& rec) {
  const float* x = &(*in.position)(1, p);
  float* vel = &rec.row_vel(1, p);
  if (kind_of_sheet == 2) {
    m.dphidt_velocity(x, in.t, rec.row_dphidt(p), vel);
  } else if (kind_of_sheet == 3) {
    if (in.skip_inc_fsdat) {
      rec.pan_eta(p) = 0.0f;
      rec.pan_grad(1, p) = rec.pan_grad(2, p) = 0.0f;
      vel[0] = vel[1] = vel[2] = 0.0f;
    } else {
      m.elev_grad(x[0], x[1], in.t, rec.pan_eta(p), &rec.pan_grad(1, p), vel);
    }
  } else {
    rec.pan_eta(p) = m.elevation_pans(x, in.t);
    m.dphidt_velocity(x, in.t, rec.row_dphidt(p), vel);
  }
}

// The active entries of a block of a sheet (rows first + 1 .. first + count)
// evaluated several at a time by sums(what, points, x, y, z, results) at up
// to `block` points, as the Airy point sums hold them.
template <class Model, class Sums>
void evaluate_block(const Model& m, const PanelWaveInputs& in, int32_t kind_of_sheet, int32_t first,
                    int32_t count, solve::IWAVE_REC& rec, int32_t block, const Sums& sums) {
  constexpr unsigned hull = airy_dphidt | airy_velocity, surface = airy_elevation | airy_surface;
  constexpr unsigned other = airy_elevation | airy_dphidt | airy_velocity;
  if (kind_of_sheet == 3 && in.skip_inc_fsdat) {
    for (int32_t p = first + 1; p <= first + count; ++p)
      if ((*in.indom)(p) != 0) evaluate_entry(m, in, kind_of_sheet, p, rec);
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
template <class Model>
void evaluate_listed(const Model& m, const PanelWaveInputs& in, int32_t p, solve::IWAVE_REC& rec) {
  const float* x = &(*in.position)(1, p);
  const float eta = m.elevation_pans(x, in.t);
  rec.pan_eta(p) = eta;
  if (eta > x[2] || (*in.xct)(3, p) < 0.0f) {
    m.dphidt_velocity(x, in.t, rec.row_dphidt(p), &rec.row_vel(1, p));
  } else {
    rec.row_dphidt(p) = 0.0f;
    rec.row_vel(1, p) = rec.row_vel(2, p) = rec.row_vel(3, p) = 0.0f;
  }
}

// A family without sums over several points: every entry on its own.
struct NoBlockSums {};

// How a family sums over several points: at up to `block` points at a time,
// sums_of_sheet(kind_of_sheet) giving the sums of a sheet; `cheap` where an
// entry takes about 8 ns on one thread, so that a small sheet runs serially
// rather than wake the threads.
template <class SumsOfSheet>
struct BlockSums {
  int32_t block = 8;
  bool cheap = false;
  SumsOfSheet sums_of_sheet;
};

// The model advanced and ramped first, then the sheet loops and the list loop
// of the body-nonlinear mode; with block sums (and `blocked`), the sheets'
// entries are summed over several points at once.
template <class Model, class Blocks = NoBlockSums>
void waves_at_panels(Model& model, const PanelWaveInputs& in, solve::IWAVE_REC& rec,
                     bool blocked = false, const Blocks& blocks_of = {}) {
  model.update(in.t);
  model.ramp(in.ISMOOTH, in.t, in.ramp_duration);
  const Model& m = model;

  const bool mirror = in.isym == 1;
  const int32_t threads = in.threads;
  int32_t offset = 0;
  for (int32_t s = 1; s <= in.nsheet; ++s) {
    const int32_t kind_of_sheet = (*in.KP)(s);
    const int32_t count = (*in.NP)(s);
    bool done = kind_of_sheet == 2 && in.ILIN > 0;  // the listed hull entries come below
    if constexpr (!std::is_same_v<Blocks, NoBlockSums>) {
      if (!done && blocked) {
        const auto sums = blocks_of.sums_of_sheet(kind_of_sheet);
        constexpr int32_t block = 64;
        const int32_t nblocks = (count + block - 1) / block;
        const int32_t team =
            threads >= 2 && (!blocks_of.cheap || platform::loop_team(count, 8.0) > 1) ? threads : 1;
#pragma omp parallel for schedule(static) num_threads(team)
        for (int32_t b = 0; b < nblocks; ++b) {
          const int32_t from = offset + b * block, n = std::min(block, count - b * block);
          evaluate_block(m, in, kind_of_sheet, from, n, rec, blocks_of.block, sums);
        }
        done = true;
      }
    }
    if (!done) {
#pragma omp parallel for schedule(static) num_threads(threads) if (threads >= 2)
      for (int32_t j = 1; j <= count; ++j) {
        const int32_t p = offset + j;
        if ((*in.indom)(p) == 0) continue;
        evaluate_entry(m, in, kind_of_sheet, p, rec);
        if (mirror) evaluate_entry(m, in, kind_of_sheet, p + in.ntot, rec);
      }
    }
    offset += count;
  }

  if (in.ILIN > 0) {
    const int32_t listed = static_cast<int32_t>(in.ilin_list.size());
#pragma omp parallel for schedule(static) num_threads(threads) if (threads >= 2)
    for (int32_t j = 0; j < listed; ++j)
      evaluate_listed(m, in, in.ilin_list[static_cast<size_t>(j)], rec);
  }
}

}  // namespace tavik::waves::panel_loops

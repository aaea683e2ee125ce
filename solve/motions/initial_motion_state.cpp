#include "solve/motions/initial_motion_state.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "input/solver_input.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/body/euler_angles.hpp"
#include "solve/motions/motions.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/motions/prescribed_motion.hpp"
#include "solve/motions/rotavo.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/output_units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

namespace {

constexpr int32_t listing_unit = 6;

const input::SolverInputScalars& scalars() {
  return input::solver_input_scalars;
}

}  // namespace

void prescribed_start_units(int32_t ndof, float ALENGTH, float GRAV, std::span<float> dm,
                            std::span<float> vm, bool degrees) {
  const float deg = degrees ? 0.7853982f / 45.0f : 1.0f;
  const float vel = std::sqrt(GRAV * ALENGTH), time = std::sqrt(ALENGTH / GRAV);
  for (int32_t k = 0; k < std::min(ndof, 6); ++k) {
    const size_t i = static_cast<size_t>(k);
    if (k < 3) {
      dm[i] /= ALENGTH;
      vm[i] /= vel;
    } else {
      dm[i] *= deg;
      vm[i] *= deg * time;
    }
  }
}

namespace {

// One list-directed record of a prescribed-motion file: a time, n values
// (kept) and `extra` further values; false when it cannot be read or holds a
// value that is not finite.
bool read_start_record(int32_t unit, size_t n, size_t extra, std::vector<float>& values) {
  std::vector<float> rec(1 + n + extra);
  if (!rt::read_list(unit, rec).ok()) return false;
  for (float v : rec)
    if (!std::isfinite(v)) return false;
  values.assign(rec.begin() + 1, rec.end());
  return true;
}

[[noreturn]] void unreadable_start(const std::string& file) {
  (void)rt::write_list(listing_unit, "Error detected in INIT:");
  (void)rt::write_list(listing_unit,
                       "ERROR: The first record of the prescribed motion cannot be read from: " +
                           std::string(rt::trim_right(file)));
  support::error_stop();
}

// The start state from the wind-turbine program's displacement and velocity
// data sets (78, 79): the record the per-step reader starts from (the first
// one, or the last consumed), of the set's first position, ndof values each,
// in metres, radians and their rates; both data files are then rewound.
void rotavo_start_record(const input::TavikInp& inp, int32_t ndof, const ROTAVOPRESCRIBED& m,
                         const PrescribedFiles& files, std::vector<float>& dm,
                         std::vector<float>& vm) {
  const auto& units = files.rotavo_units;
  const int32_t records = std::max(1, m.records_consumed);
  const int32_t positions = m.motion.DIMENS[1], values = m.motion.DIMENS[0];
  std::vector<float>* out[2] = {&dm, &vm};
  for (size_t k = 0; k < 2; ++k) {
    for (int32_t rec = 1; rec <= records; ++rec)
      if (values < ndof || !read_rotavo_motion_step(units[k], positions, values, *out[k]))
        unreadable_start(inp.FILEPMOT_ROTAVO);
    out[k]->resize(static_cast<size_t>(ndof));
    (void)rt::rewind_unit(units[k]);
  }
}

}  // namespace

// The start of a prescribed motion (general format, Vrem, then the
// wind-turbine program's data sets; each one given overwrites level 3): the
// first record of the file in the solver's units, tested against SDIS0 and
// SVEL0, carried from the point the file gives the motion at to the body
// origin. The general and Vrem files stay after their first record; the
// turbine program's data files are rewound for the per-step reader.
void prescribed_start(const input::TavikInp& inp, int32_t ndof, const ROTAVOPRESCRIBED& turbine,
                      const PrescribedFiles& files, const OutputFileUnits& output_units,
                      FA<float, 2>& SDIS, FA<float, 2>& body_vel_hist) {
  const bool general = !rt::equal_padded(inp.FILEPMOT, "0"),
             vrem = !rt::equal_padded(inp.FILEPMOT_VREM, "0"),
             rotavo = !rt::equal_padded(inp.FILEPMOT_ROTAVO, "0");
  const size_t n = static_cast<size_t>(ndof);
  const auto& units = output_units.prescribed;
  for (int source = 0; source < 3; ++source) {
    std::vector<float> dm, vm;
    std::array<float, 3> r = {scalars().XMTN, scalars().YMTN, scalars().ZMTN};
    if (source == 0) {
      if (!general) continue;
      if (!read_start_record(units[0], n, 1, dm)) unreadable_start(inp.FILEPMOT);
      if (!read_start_record(units[1], n, 1, vm)) unreadable_start(inp.FILEPMOT);
      dm.resize(n), vm.resize(n);
    } else if (source == 1) {
      if (!vrem) continue;
      std::vector<float> all;
      if (!read_start_record(units[0], 2 * n, n, all)) unreadable_start(inp.FILEPMOT_VREM);
      dm.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
      vm.assign(all.begin() + static_cast<std::ptrdiff_t>(n),
                all.begin() + static_cast<std::ptrdiff_t>(2 * n));
    } else {
      if (!rotavo) continue;
      rotavo_start_record(inp, ndof, turbine, files, dm, vm);
      r = turbine.motion_location;
    }
    prescribed_start_units(ndof, inp.ALENGTH, inp.GRAV, dm, vm, source != 2);
    for (int32_t k = 1; k <= ndof; ++k) {
      const size_t j = static_cast<size_t>(k - 1);
      if (std::fabs(inp.SDIS0(k) - dm[j]) > 1e-5f || std::fabs(inp.SVEL0(k) - vm[j]) > 1e-5f) {
        (void)rt::write_list(listing_unit, "Error detected in INIT:");
        (void)rt::write_list(
            listing_unit,
            "ERROR: Inconsistent input related to: sdis0/svel0/prescribed motion files.");
        (void)rt::write_list(listing_unit, "Please adjust your input");
        (void)rt::write_list(listing_unit, "sdis0 = ", std::span<const float>(inp.SDIS0.data(), n));
        (void)rt::write_list(listing_unit, "dm    = ", std::span<const float>(dm));
        (void)rt::write_list(listing_unit, "svel0 = ", std::span<const float>(inp.SVEL0.data(), n));
        (void)rt::write_list(listing_unit, "vm    = ", std::span<const float>(vm));
        support::error_stop();
      }
    }
    // From the point r the file gives the motion at to the body origin: x - r x (phi, theta, psi).
    const float X = r[0], Y = r[1], Z = r[2];
    const auto transfer = [&](const std::vector<float>& m, FA<float, 2>& h) {
      const float a = ndof >= 4 ? m[3] : 0.0f, b = ndof >= 5 ? m[4] : 0.0f,
                  c = ndof >= 6 ? m[5] : 0.0f;
      h(3, 1) = m[0] - Z * b + Y * c;
      h(3, 2) = m[1] - X * c + Z * a;
      h(3, 3) = m[2] + X * b - Y * a;
      for (int32_t k = 4; k <= ndof; ++k) h(3, k) = m[static_cast<size_t>(k - 1)];
    };
    transfer(dm, SDIS);
    transfer(vm, body_vel_hist);
  }
}

// The frame of the sheet grid at the start: its velocity is the earth-axis
// velocity of level 3, turned into the body heading when the rotation is
// nonlinear; its pose has no horizontal offset, the start heave, roll and
// pitch, the flexible modes and the grid heading that IYAW_SSG chooses (fixed,
// along the track, or the body yaw).
void initial_grid_frame(const input::TavikInp& inp, int32_t ndof, MotionsState& motions) {
  EulerState& e = motions.integrator.euler;
  if (e.frame_velocity.size() < static_cast<size_t>(ndof)) e.frame_velocity.allocate(ndof);
  if (e.frame_motion.size() < static_cast<size_t>(ndof)) e.frame_motion.allocate(ndof);
  auto& DISP = motions.SDIS;
  auto& VEL = motions.body_vel_hist;
  auto& EVEL = motions.SVEL;
  auto& fv = e.frame_velocity;
  auto& fm = e.frame_motion;
  const float psi = ndof >= 6 ? DISP(3, 6) : 0.0f;
  for (int32_t j = 1; j <= ndof; ++j) fv(j) = EVEL(3, j);
  if (inp.ILIN > 0) {
    fv(1) = std::cos(psi) * EVEL(3, 1) + std::sin(psi) * EVEL(3, 2);
    fv(2) = std::cos(psi) * EVEL(3, 2) - std::sin(psi) * EVEL(3, 1);
  }
  for (int32_t j = 1; j <= ndof; ++j)
    if (j != 6) fm(j) = j <= 2 ? 0.0f : DISP(3, j);
  // The heading along the track takes the body-axis velocities at the start.
  if (ndof >= 6)
    fm(6) = grid_heading(EulerInputs{ndof, inp.ILIN, inp.SPEEDX, inp.IYAW_SSG}, VEL(3, 1),
                         VEL(3, 2), psi, fm(6));
}

}  // namespace tavik::solve

#include "solve/state/physical_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/state/array_sizing.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

namespace {

constexpr float right_angle = std::numbers::pi_v<float> / 2.0f;
constexpr float force_factor = 1000.0f;  // times rho g V

// Within the bound, and a number: a NaN fails every comparison.
bool within(float value, float bound) {
  return std::fabs(value) <= bound;
}

BoundExcess excess(std::string quantity, BoundExcess::Kind kind, float value, float bound,
                   std::string reason, std::optional<std::array<float, 2>> at = std::nullopt) {
  BoundExcess e;
  e.quantity = std::move(quantity), e.kind = kind, e.value = value, e.bound = bound,
  e.reason = std::move(reason);
  e.at = at;
  return e;
}

}  // namespace

std::optional<BoundExcess> first_bound_excess(const BoundedState& s) {
  using Kind = BoundExcess::Kind;
  const float t = std::max(s.time, 0.0f), L = s.L;
  const float drift_speed = std::fabs(s.speed) + std::sqrt(L);  // sqrt(g L), g = 1
  if (s.elevation_entry != 0 && !within(s.elevation, L))
    return excess(
        "the free-surface elevation at spline coefficient " + std::to_string(s.elevation_entry),
        Kind::length, s.elevation, L, "the ship length", s.elevation_at);
  if (!within(s.displacement[2], L))
    return excess("the heave of the centre of gravity", Kind::length, s.displacement[2], L,
                  "the ship length");
  const float horizontal = L + drift_speed * t;
  const char* way = "the ship length and the way of a drift at the speed of the run plus sqrt(g L)";
  if (!within(s.displacement[0], horizontal))
    return excess("the surge of the centre of gravity", Kind::length, s.displacement[0], horizontal,
                  way);
  if (!within(s.displacement[1], horizontal))
    return excess("the sway of the centre of gravity", Kind::length, s.displacement[1], horizontal,
                  way);
  if (!within(s.displacement[3], right_angle))
    return excess("the roll angle", Kind::angle, s.displacement[3], right_angle, "a right angle");
  if (!within(s.displacement[4], right_angle))
    return excess("the pitch angle", Kind::angle, s.displacement[4], right_angle, "a right angle");
  const float yaw = right_angle + (std::fabs(s.turn_rate) + 2.0f * drift_speed / L) * t;
  if (!within(s.displacement[5], yaw))
    return excess("the yaw angle", Kind::angle, s.displacement[5], yaw,
                  "a right angle and the turn of the run and of a drift of the hull's ends");
  // Without a displaced volume (a hull that is not afloat) there is no force scale.
  if (!(s.V > 0.0f)) return std::nullopt;
  const float F = force_factor * s.V;
  static const char* const names[6] = {"the surge force", "the sway force",   "the heave force",
                                       "the roll moment", "the pitch moment", "the yaw moment"};
  for (size_t k = 0; k < 6; ++k)
    if (!within(s.force[k], k < 3 ? F : F * L))
      return excess(names[k], k < 3 ? Kind::force : Kind::moment, s.force[k], k < 3 ? F : F * L,
                    k < 3 ? "a thousand times the weight of the displaced water, rho g V"
                          : "a thousand times rho g V L");
  return std::nullopt;
}

float bounded_ship_length(const RunState& run) {
  // The wetted hull's length; a model without one keeps ALENGTH.
  if (run.particulars.length > 0.0f && std::isfinite(run.particulars.length))
    return run.particulars.length;
  return 1.0f;
}

void check_incident_elevation(int32_t listing_unit, float t, float eta, float L) {
  if (within(eta, L)) return;
  auto number = [](float v) { return std::string(rt::trim(rt::format("(1PE12.4)", v))); };
  auto seconds = [](float v) { return std::string(rt::trim(rt::format("(F12.3)", v))); };
  (void)rt::write_text_record(listing_unit, " ");
  (void)rt::write_list(listing_unit, "ERROR: The incident-wave elevation at t = " + seconds(t) +
                                         " s is " + number(eta) + " m,");
  (void)rt::write_list(listing_unit, "ERROR: beyond its physical bound of " + number(L) +
                                         " m (the ship length): the wave input (its amplitudes or "
                                         "its wave file) is not a sea. Execution stopped.");
  support::error_stop();
}

BoundedState bounded_state(const input::TavikInp& inp, const RunState& run,
                           const geometry::PANEL_ARRAYS& pa, const FA<float, 2>& SDIS,
                           const FA<float, 2>& force_hist, const FA<float, 2>& elevation,
                           const FA<float, 2>& elevation_asym) {
  BoundedState s;
  s.L = bounded_ship_length(run);
  s.time = run.time;
  s.V = run.particulars.V;
  s.speed = std::max(std::hypot(inp.SPEEDX, inp.SPEEDY), std::hypot(inp.REFSPEEDX, inp.REFSPEEDY));
  s.turn_rate = inp.SPEEDR;
  const int64_t modes = std::min<int64_t>({6, SDIS.extent(2), force_hist.extent(2)});
  for (int64_t j = 1; j <= modes; ++j) {
    s.displacement[static_cast<size_t>(j - 1)] = SDIS(4, j);
    s.force[static_cast<size_t>(j - 1)] = force_hist(4, j);
  }
  // The centre of gravity moves with the body origin and the rotations.
  auto& d = s.displacement;
  const float xg = inp.XCG, yg = inp.YCG, zg = inp.ZCG;
  const std::array<float, 3> origin{d[0], d[1], d[2]};
  d[0] = origin[0] + zg * d[4] - yg * d[5];
  d[1] = origin[1] + xg * d[5] - zg * d[3];
  d[2] = origin[2] + yg * d[3] - xg * d[4];
  // On either side of a half body the elevation is the symmetric part plus
  // or minus the antisymmetric one.
  const bool asym = run.dims.isym != 0 && run.ntot_asym == run.ntot;
  const FA<float, 2>& sym = elevation;
  const FA<float, 2>& anti = elevation_asym;
  const int64_t n = std::min<int64_t>(run.ntot, sym.extent(2));
  const int64_t na = asym ? std::min<int64_t>(n, anti.extent(2)) : 0;
  for (int64_t j = 1; j <= n; ++j) {
    const float e = std::fabs(sym(2, j)) + (j <= na ? std::fabs(anti(2, j)) : 0.0f);
    if (s.elevation_entry == 0 || !(e <= s.elevation)) {
      s.elevation = e;
      s.elevation_entry = static_cast<int32_t>(j);
      if (std::isnan(e)) break;
    }
  }
  if (s.elevation_entry >= 1 && s.elevation_entry <= pa.xct.extent(2))
    s.elevation_at = {pa.xct(1, s.elevation_entry), pa.xct(2, s.elevation_entry)};
  return s;
}

std::vector<std::string> divergence_advice(bool free_surface, double TSTEP,
                                           double free_surface_step_limit, double T) {
  auto seconds = [](double v) {
    return std::string(rt::trim(rt::format("(F12.3)", static_cast<float>(v))));
  };
  const bool within_limit = free_surface_step_limit == 0 ||
                            (free_surface_step_limit > 0 && TSTEP <= 0.8 * free_surface_step_limit);
  if (!free_surface || !within_limit)
    return {"ERROR: The likely cause is a time step too long for the run (TSTEP = " +
            seconds(TSTEP * T) + " s): shorten TSTEP. Execution stopped."};
  const std::string limit = free_surface_step_limit > 0
                                ? "within the free surface's stability limit of " +
                                      seconds(free_surface_step_limit * T) + " s found at start"
                                : "not limited by the free surface at this speed (found at start)";
  return {"ERROR: The step is not the cause: TSTEP = " + seconds(TSTEP * T) + " s is " + limit +
              ", and a shorter step does not remove this growth.",
          "ERROR: The free-surface sheet grows at that place: refine or even out its panels "
          "there (EXTEND, RAD, C_DIST of the mesh) or run the banded free-surface operators "
          "(SPLINES = F). Execution stopped."};
}

void check_physical_bounds(const input::TavikInp& inp, const RunState& run,
                           const geometry::PANEL_ARRAYS& pa, const FA<float, 2>& SDIS,
                           const FA<float, 2>& force_hist, const FA<float, 2>& elevation,
                           const FA<float, 2>& elevation_asym) {
  const std::optional<BoundExcess> excess =
      first_bound_excess(bounded_state(inp, run, pa, SDIS, force_hist, elevation, elevation_asym));
  if (!excess) return;
  using Kind = BoundExcess::Kind;
  const float L = inp.ALENGTH, T = std::sqrt(inp.ALENGTH / inp.GRAV),
              rho_g = inp.DENSITY * inp.GRAV;
  float scale = L;
  const char* unit = "m";
  switch (excess->kind) {
    case Kind::length:
      break;
    case Kind::angle:
      scale = 180.0f / std::numbers::pi_v<float>, unit = "deg";
      break;
    case Kind::force:
      scale = rho_g * L * L * L, unit = "N";
      break;
    case Kind::moment:
      scale = rho_g * L * L * L * L, unit = "N m";
      break;
  }
  auto number = [](float v) { return std::string(rt::trim(rt::format("(1PE12.4)", v))); };
  auto seconds = [](float v) { return std::string(rt::trim(rt::format("(F12.3)", v))); };
  std::string quantity = excess->quantity;
  if (excess->at)
    quantity += " (x = " + seconds((*excess->at)[0] * L) +
                " m, y = " + seconds((*excess->at)[1] * L) + " m)";
  const int32_t u = run.units.listing;
  (void)rt::write_text_record(u, " ");
  (void)rt::write_list(u, "ERROR: The run diverges at t = " + seconds(run.time * T) +
                              " s (time step " + std::to_string(run.mstep) + "): " + quantity +
                              " is " + number(excess->value * scale) + " " + unit + ",");
  (void)rt::write_list(u, "ERROR: beyond its physical bound of " + number(excess->bound * scale) +
                              " " + unit + " (" + excess->reason + ").");
  for (const std::string& line :
       divergence_advice(excess->at.has_value(), inp.TSTEP, run.free_surface_step_limit, T))
    (void)rt::write_list(u, line);
  support::error_stop();
}

}  // namespace tavik::solve

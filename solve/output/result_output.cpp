/*
 * Turns the non-dimensional state of one time level into the run's output files. OUTPUT first
 * forms the reference elevation, then the wave fields and the waterline, and after that calls the
 * series writers that use them; a unit number of zero generally means that a file is not wanted.
 * Lengths scale with the ship length L, times with sqrt(L / g) and velocities with sqrt(g L). The
 * wave fields stay in the output state between calls, so some results depend on what an earlier
 * call left there. OUTGEO and vtf_global_loads stand apart from the steps and write the geometry
 * and the load curves.
 */
#include "solve/output/result_output.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/solver_input.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "solve/body/waterline.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/forces/sectional_loads.hpp"
#include "solve/morison/morison_model.hpp"
#include "solve/motions/motions.hpp"
#include "solve/output/byu_frame.hpp"
#include "solve/output/force_series.hpp"
#include "solve/output/geometry_files.hpp"
#include "solve/output/outpt_kinematics.hpp"
#include "solve/output/output_files.hpp"
#include "solve/output/point_series.hpp"
#include "solve/output/pressure_files.hpp"
#include "solve/output/sectional_load_files.hpp"
#include "solve/output/steering_output.hpp"
#include "solve/output/vtf_scenes.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/slamming/slamming_step.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/physical_bounds.hpp"
#include "solve/waves/incident_kinematics.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

using Vec3 = std::array<float, 3>;

// Right-handed product: (1, 0, 0) and (0, 1, 0) give (0, 0, 1). The order of the arguments
// matters, because swapping them turns the sign of the lever-arm terms below.
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A failed series write names the file it failed on.
[[noreturn]] void series_write_failure(int32_t unit, int32_t listing, const rt::IoStatus& st) {
  // The name is looked up from the unit, so callers need to pass no more than the number they were
  // writing to.
  support::stop_result_failure(listing,
                               "ERROR: Not able to write into " + rt::inquire_unit(unit).name + ".",
                               "OUTPUT", unit, st);
}

// One record of a series: the time, then the values, 100 to a line.
void write_series_line(int32_t unit, int32_t listing, float t, const std::vector<float>& values) {
  // The 1P scale puts one digit before the decimal point of the values, so 0.05 appears as
  // 5.000000E-02. The time is written in fixed form and is not affected.
  if (const rt::IoStatus st =
          rt::write_fmt(unit, "(F14.6,1P,100E14.6)", t, std::span<const float>(values));
      !st.ok())
    series_write_failure(unit, listing, st);
}

// The reference elevation of the series ("wav"), non-dimensional: the
// forced mode's displacement in a forced-oscillation run, else the incident
// wave at the ship origin.
float reference_elevation(const input::TavikInp& inp, const RunState& run,
                          const OutputPointValues& values, const MotionsState& motions,
                          int32_t it) {
  // MODE doubles as the column of the motion history: a run forced in mode 3 reports SDIS(it, 3)
  // as its reference.
  if (inp.MODE >= 1) return motions.SDIS(it, inp.MODE);
  // A synthesised sea gives the value kept for output point 1. OUTPUT asks for it before its own
  // field work, so it is the value that stood there on entry.
  if (run.iwave_rec.model->synthesised_sea()) return values.point_wave_elevations(1);
  // A body-exact run refers the wave to its displaced origin.
  const bool exact = inp.ILIN == 3;
  const BodyPose pose = motions.pose();
  // With a track of 0.2 and a surge of 0.01, a body-exact run evaluates the wave at x = 0.21 and
  // other runs at 0.2. In those other runs y stays 0, whatever the sway track holds.
  const float x = pose.x0ssg[static_cast<size_t>(it)] + (exact ? motions.SDIS(it, 1) : 0.0f);
  const float y = exact ? pose.y0ssg[static_cast<size_t>(it)] + motions.SDIS(it, 2) : 0.0f;
  // The calm case is evaluated from the run's wave components by INCETA, and other waves by the
  // wave model at the still-water level z = 0.
  if (waves::iwave_calm(run.iwave_rec)) return INCETA(x, y, run_components(inp, run), run.time);
  const float p[3] = {x, y, 0.0f};
  return waves::iwave_elevation(p, run.time, run.iwave_rec);
}

// The motion series FILEMOT and its "_vel" and "_acc" companions at the
// motion reference point, dimensional (angles in degrees).
void write_motion_series(const input::TavikInp& inp, const RunState& run,
                         const MotionsState& motions, int32_t it, float wav) {
  const OutputFileUnits& u = run.output_units;
  const auto& sc = input::solver_input_scalars;
  const int32_t n = run.dims.nmot, listing = run.units.listing;
  // Scales from non-dimensional to physical values. For L = 100 and g = 9.81, T is about 3.19 and
  // V about 31.3; L / T equals V, and V / T equals g.
  const float L = inp.ALENGTH, g = inp.GRAV, T = std::sqrt(L / g), V = std::sqrt(g * L);
  const float deg = 57.295776f, t = run.time;
  const Vec3 r{sc.XMTN, sc.YMTN, sc.ZMTN};
  const size_t lvl = static_cast<size_t>(it);
  const BodyPose pose = motions.pose();

  // Displacement of the reference point: with linear rotations, or on a
  // body-exact run s + (R - I) r with the body's rotation R.
  const float s1 = motions.SDIS(it, 1), s2 = motions.SDIS(it, 2), s3 = motions.SDIS(it, 3);
  const float th4 = motions.SDIS(it, 4), th5 = motions.SDIS(it, 5), th6 = motions.SDIS(it, 6);
  // This is the small-angle product of rotation and lever arm, theta x r. The second component
  // also takes SPEEDX times the integral history of mode 6, the sideways path of a ship that moves
  // ahead on a turned heading.
  float moved[3] = {r[2] * th5 - r[1] * th6,
                    r[0] * th6 - r[2] * th4 + inp.SPEEDX * motions.sdis_integral_hist(it, 6),
                    r[1] * th4 - r[0] * th5};
  if (inp.ILIN == 3) {
    // Replaces all three components, so the linear terms and the SPEEDX contribution above do not
    // enter a body-exact run.
    const Mat3& R = motions.integrator.euler.m.rot_body_to_earth;
    for (int i = 1; i <= 3; ++i) {
      // Starting from -r gives (R - I) r without forming the difference matrix. For a quarter turn
      // about z and r = (1, 0, 0), R r is (0, 1, 0) and the displacement is (-1, 1, 0).
      float q = -r[static_cast<size_t>(i - 1)];
      for (int j = 1; j <= 3; ++j) q += at(R, i, j) * r[static_cast<size_t>(j - 1)];
      moved[i - 1] = q;
    }
  }
  // One place for each mode and a last one for the wave elevation, so the wave column is at index
  // n however many flexible modes there are.
  std::vector<float> d(static_cast<size_t>(n) + 1);
  // A mode whose MFFB is zero is reported at its initial offset SDIS0, without the computed motion
  // or the lever arm. The track of the origin is added in both cases.
  d[0] = inp.MFFB(1) != 0 ? pose.x0ssg[lvl] + s1 + moved[0] : inp.SDIS0(1) + pose.x0ssg[lvl];
  // Takes out the steady advance of the reference frame: at t = 2 and REFSPEEDX = 0.3 the surge is
  // lowered by 0.6. All of this is still non-dimensional, so it has to precede the scaling by L.
  if (inp.MODE <= 1) d[0] -= t * inp.REFSPEEDX;
  // Comes after the other surge terms because it discards them: with MODE 2 or higher the surge
  // column is zero.
  if (inp.MODE >= 2) d[0] = 0.0f;
  d[1] = inp.MFFB(2) != 0 ? pose.y0ssg[lvl] + s2 + moved[1] : inp.SDIS0(2) + pose.y0ssg[lvl];
  d[1] -= t * inp.REFSPEEDY;
  d[2] = inp.MFFB(3) != 0 ? s3 + moved[2] : inp.SDIS0(3);
  // Covers the three translations alone. The angles must not be multiplied by L, and the flexible
  // modes get their own factor further down.
  for (int k = 0; k < 3; ++k) d[static_cast<size_t>(k)] *= L;
  for (int32_t k = 4; k <= 6; ++k) d[static_cast<size_t>(k - 1)] = motions.SDIS(it, k) * deg;
  // A flexible mode's amplitude is a length, in metres in the series.
  for (int32_t k = 7; k <= n; ++k)
    d[static_cast<size_t>(k - 1)] = (inp.MFFB(k) != 0 ? motions.SDIS(it, k) : inp.SDIS0(k)) * L;
  d[static_cast<size_t>(n)] = wav * L;
  write_series_line(u.motion, listing, T * t, d);

  // Velocity and acceleration of the reference point (rigid-body part). A
  // forced harmonic motion leaves its acceleration in the body-axis history
  // alone (the earth-axis one is formed only for a free body).
  const FA<float, 2>& acc = acceleration_history(inp, run, motions);
  const Vec3 w{motions.SVEL(it, 4), motions.SVEL(it, 5), motions.SVEL(it, 6)};
  const Vec3 a{acc(it, 4), acc(it, 5), acc(it, 6)};
  // Motion of the reference point caused by rotation. A yaw rate of 0.1 with r = (2, 0, 0) adds
  // 0.2 to the sway velocity and nothing to surge or heave.
  const Vec3 wr = cross(w, r), ar = cross(a, r);
  std::vector<float> v(static_cast<size_t>(n) + 1), b(static_cast<size_t>(n) + 1);
  for (int32_t k = 1; k <= 3; ++k) {
    v[static_cast<size_t>(k - 1)] = (motions.SVEL(it, k) + wr[static_cast<size_t>(k - 1)]) * V;
    b[static_cast<size_t>(k - 1)] = (acc(it, k) + ar[static_cast<size_t>(k - 1)]) * g;
  }
  // Angular rates scale with 1 / T and angular accelerations with g / L, which is 1 / T squared;
  // the factor `deg` then turns radians into degrees. The bound on n keeps the index within the
  // arrays.
  for (int32_t k = 4; k <= 6 && k <= n; ++k) {
    v[static_cast<size_t>(k - 1)] = motions.SVEL(it, k) * deg / T;
    b[static_cast<size_t>(k - 1)] = acc(it, k) * deg * g / L;
  }
  // Flexible amplitudes are lengths, so their rates take V and g like the translations, with no
  // lever arm and no degrees.
  for (int32_t k = 7; k <= n; ++k) {
    v[static_cast<size_t>(k - 1)] = motions.SVEL(it, k) * V;
    b[static_cast<size_t>(k - 1)] = acc(it, k) * g;
  }
  // The velocity and acceleration files end with the same elevation in metres as the motion file,
  // so the three series can be read side by side.
  v[static_cast<size_t>(n)] = b[static_cast<size_t>(n)] = wav * L;
  // The companion files are optional, each with its own unit. The caller has already checked the
  // unit of the motion file.
  if (u.motion_vel != 0) write_series_line(u.motion_vel, listing, T * t, v);
  if (u.motion_acc != 0) write_series_line(u.motion_acc, listing, T * t, b);
}

// The PLIV record of the step: the body panels' pressures (FILEPR), from
// the first step on.
void write_panel_pressures(const input::TavikInp& inp, const RunState& run,
                           const geometry::PANEL_ARRAYS& pa, const PressuresState& pressures) {
  // Collects plain values for the file writer, which therefore needs neither the input nor the run
  // state.
  PlivStep st;
  st.ILIN = inp.ILIN;
  st.DENSITY = inp.DENSITY;
  st.GRAV = inp.GRAV;
  st.ALENGTH = inp.ALENGTH;
  st.unit = run.output_units.panel_pressure;
  st.time = run.time;
  st.HS_INCLUDED = input::solver_input_scalars.HS_INCLUDED;
  st.DEBUGLOG = input::solver_input_scalars.DEBUGLOG;
  st.file_name = std::string(rt::trim_right(inp.FILEPR));
  st.nbody = run.panel_counts.nbody;
  st.npan_dry = run.dims.npan_dry;
  const FA<float, 1>& p = pressures.panel_total_pressure;
  const FA<float, 1>& h = pressures.point_hydrostatic_pressure;
  // Both pressures are passed as views of the whole arrays, and nothing is copied here. The arrays
  // must not be resized during the call.
  write_pliv_file(st, std::span<const float>(p.data(), static_cast<size_t>(p.size())),
                  std::span<const float>(h.data(), static_cast<size_t>(h.size())), pa);
}

// The waterline of the step: the wave elevation at the free-surface nodes
// beside each segment, the body's vertical displacement there and the
// relative elevation between them.
void update_step_waterline(const input::TavikInp& inp, const PressuresState& pressures,
                           const MotionsState& motions, int32_t it, const OutptNodeFields& nodes,
                           const std::array<float, 9>& R, int32_t nmot, BodyState& body) {
  WaterlineStep st;
  st.ILIN = inp.ILIN;
  st.motion.nmodes = nmot;
  // Points at mode 1 of level `it`. The level index runs fastest, so the next mode lies one full
  // set of levels further on: with 5 levels, mode 3 is 10 values after mode 1. The stride below
  // carries that distance.
  st.motion.eta = &motions.SDIS(it, 1);
  st.motion.eta_stride = motions.SDIS.extent(1);
  // R and the node fields are borrowed from the caller, so both must be complete before this call
  // and live until it returns.
  st.motion.R = R.data();
  st.disturbance = &nodes.perturbation;
  st.incident = &nodes.incident;
  const auto span_of = [](const FA<float, 1>& v) {
    return std::span<const float>(v.data(), static_cast<size_t>(v.size()));
  };
  st.total_pressure = span_of(pressures.panel_total_pressure);
  st.hydrostatic_pressure = span_of(pressures.point_hydrostatic_pressure);
  st.further_pressure = span_of(pressures.point_froude_krylov_pressure);
  // The result is kept in body.waterline_module, from where OUTPUT passes it to the waterline
  // stream.
  update_waterline_elevation(body.waterline_module, body.mode_shapes, st);
}

}  // namespace

// One test for the work and the files: either consumer alone, the drift force or the waterline
// stream, is reason enough to compute the waterline.
bool step_waterline_kept(const RunState& run) {
  return run.output_units.drift_force != 0 || run.output_units.waterline_stream != 0;
}

// Computes the waterline from scratch, with its own rotation and node fields. The fields kept in
// the output state are left alone, which matters for the relative-motion points that read them
// later.
void update_output_waterline(const input::TavikInp& inp, const RunState& run,
                             const bvp::BvpState& bvp_state, const PressuresState& pressures,
                             const MotionsState& motions, const geometry::PANEL_ARRAYS& pa,
                             BodyState& body, int32_t it) {
  if (!step_waterline_kept(run)) return;
  const std::array<float, 9> R = outpt_rotation_matrix(inp, motions, it);
  OutptNodeFields nodes;
  // Fills `nodes`, which the next call reads, so the two cannot change places.
  outpt_elevation_sym(inp, run, pa, bvp_state, motions, it, R, nodes);
  update_step_waterline(inp, pressures, motions, it, nodes, R, run.dims.nmot, body);
}

// The order of the calls carries data: the reference elevation feeds several series, the relative
// elevations are taken before a "byu" frame renews the fields, and the waterline is updated before
// the force series gets the body that holds it.
void OUTPUT(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
            const bvp::OffbodyState& offbody, const PressuresState& pressures,
            const ForcesState& forces, const SteeringState& steering, BodyState& body,
            const geometry::PANEL_ARRAYS& pa, OutputState& output, const MORISON_DATA& morison,
            const GreenwaterState& greenwater, slamming::SlammingState& slamming,
            const MotionsState& motions, int32_t it) {
  const OutputFileUnits& u = run.output_units;
  const float L = inp.ALENGTH, T = std::sqrt(L / inp.GRAV);
  const size_t lvl = static_cast<size_t>(it);
  // Times T and lengths L make the origin track physical. The pose arrays are indexed directly by
  // the level number.
  if (u.origin_track != 0)
    if (const rt::IoStatus st =
            rt::write_fmt(u.origin_track, "(3F14.6)", T * run.time, motions.pose().x0ssg[lvl] * L,
                          motions.pose().y0ssg[lvl] * L);
        !st.ok())
      series_write_failure(u.origin_track, run.units.listing, st);
  const float wav = reference_elevation(inp, run, output.point_values, motions, it);
  // The wave column of every series stays within the run's bounds.
  if (inp.MODE < 1)
    check_incident_elevation(run.units.listing, T * run.time, wav * L,
                             bounded_ship_length(run) * L);
  // Frame and point kinematics: the panel wave fields of the step, for the
  // animation frame, the output points and the waterline.
  const std::string_view kind = rt::trim_right(run.animation_type);
  const bool vtf = kind == "vtf", byu = kind == "byu";
  // The two animation types keep their open files in different places. Any other type leaves this
  // false, and then no frame falls due.
  const bool animation_open = vtf ? output.vtf_writer.unit != 0 : byu && u.animation[0] != 0;
  const bool due = animation_open && vtf_frame_due(run, run.mstep);
  const bool waterline = step_waterline_kept(run);
  // Wider than `due`: points, the waterline and a nonzero ILIN also need the wave fields at steps
  // that draw no frame.
  const bool field_step = due || inp.NREL > 0 || inp.NWEL > 0 || waterline || inp.ILIN != 0;
  PanelWaveFields& fields = output.panel_wave_fields;
  // Identity until a branch below needs the rotation of the level.
  std::array<float, 9> R{1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (field_step && vtf) {
    R = outpt_rotation_matrix(inp, motions, it);
    // Renews the kept fields at this level. The frame, the relative elevations and the waterline
    // of this call can then share them without computing them again.
    outpt_elevation_sym(inp, run, pa, bvp_state, motions, it, R, fields.nodes);
    fields.filled = true;
    // Stores a pointer, not a copy, and it stays set after OUTPUT returns. The output state must
    // therefore outlive its use, and a later refill of the fields shows through it.
    slamming.step.level_field = &fields.nodes.perturbation;
    if (due)
      write_vtf_frame(inp, run, pa, morison, pressures, motions, output.vtf_writer,
                      output.vtf_scene, body.animation_frame, it, run.mstep, fields.nodes, R);
  }
  // The relative-motion points read the fields as they stand: with the "byu"
  // animation those of the previous output step.
  const std::vector<RelativeMotionPoint> rel =
      outpt_elevation_modes(inp, run, fields, output.point_values, body, motions, it);
  // Called at each field step of a "byu" run, not just when a frame is drawn; `due` tells the
  // callee which case it has.
  if (field_step && byu)
    write_byu_frame(inp, run, pa, bvp_state, pressures, motions, steering, fields, body.mode_shapes,
                    it, due);
  if (waterline) {
    // The waterline takes the node fields of the moving frame, whatever the
    // animation type.
    if (!vtf) {
      R = outpt_rotation_matrix(inp, motions, it);
      update_output_waterline(inp, run, bvp_state, pressures, motions, pa, body, it);
    } else {
      // The node fields are those of this call: a wanted waterline makes field_step true, so the
      // "vtf" branch above has filled them and set R.
      update_step_waterline(inp, pressures, motions, it, fields.nodes, R, run.dims.nmot, body);
    }
  }
  // Receives the non-dimensional reference elevation, as the motion series does, and not the value
  // scaled by L that went to the bounds check.
  write_force_series(inp, run, morison, pressures.vectors, forces, steering.Fregs, body, motions,
                     offbody, it, wav);
  if (u.panel_stream != 0) write_panel_data(inp, run, pa, pressures, output.panel_data);
  if (u.waterline_stream != 0)
    write_waterline_step(body.waterline_module, u.waterline_stream, inp.ILIN, run.time, inp.DENSITY,
                         inp.GRAV, inp.ALENGTH);
  if (u.motion != 0) write_motion_series(inp, run, motions, it, wav);
  if (inp.NREL >= 1 && u.relative != 0)
    write_relative_motions(inp, run, output.point_values, motions, it, rel);
  // The elevations are computed as an argument of the writer, so a run without this file does not
  // spend the work.
  if (inp.NWEL >= 1 && u.elevation != 0)
    write_wave_elevations(
        inp, run, outpt_elevation_plain(inp, run, fields, output.point_values, body, motions, it));
  if (inp.NPRESS >= 1 && u.pressure != 0) write_point_pressures(inp, run, pressures);
  if (inp.NPRESS_GRN >= 1 && u.pressure_deck != 0)
    write_deck_pressures(inp, run, greenwater.greenwater_data);
  // Waits until the time is past zero, so the starting state gives no entry here.
  if (u.added_resistance != 0 && run.time > 0.0f) write_sensor_listing(inp, run, motions, it);
  if (inp.NACCEL != 0 && u.acceleration != 0)
    write_point_accelerations(inp, run, body.mode_shapes, motions, it);
  if (u.panel_pressure != 0) write_panel_pressures(inp, run, pa, pressures);
  // Needs the panel pressure file as well as the Morison file, a time past zero and a model that
  // is not limited to transfer.
  if (u.panel_pressure != 0 && u.morison != 0 && run.time > 0.0f && morison.mor_transfer_only == 0)
    write_morison_results(morison, inp.DENSITY, inp.GRAV, inp.ALENGTH, u.morison, run.time);
}

// Hands panels, counts and scales to the geometry writer. The model holds a pointer to the
// caller's panels, which is enough because it is used within this call only.
void OUTGEO(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
            const MORISON_DATA& morison) {
  GeometryFileModel model;
  model.panels = &pa;
  model.ndof = run.dims.nmot;
  model.nw = run.panel_counts.nbody;
  model.nd = run.dims.npan_dry;
  model.L = inp.ALENGTH;
  model.g = inp.GRAV;
  GeometryFileOptions options;
  options.stem = std::string(rt::trim_right(inp.FILEPR));
  options.IGDFPNL = input::solver_input_scalars.IGDFPNL;
  options.DEBUGLOG = input::solver_input_scalars.DEBUGLOG;
  options.listing = run.units.listing;
  write_geometry_files(model, options);
  // Uses the same options, and so the same file stem, as the body geometry. They must be filled in
  // before this point.
  if (inp.MOR_TOPSEL != 0) write_morison_geometry_file(options, inp, morison, inp.ALENGTH);
}

// Gathers the load files and the frame range for the overload that does the writing. The start
// step is rounded to the nearest integer, so a quotient of 99.9999 gives step 100, where cutting
// it off would give 99.
void vtf_global_loads(const input::TavikInp& inp, const RunState& run, OutputState& output) {
  // Without an open animation file there is nothing to attach the loads to, and the call does
  // nothing.
  if (output.vtf_writer.unit == 0) return;
  VtfGlobalLoadFiles f;
  f.listing = run.units.listing;
  f.units = output.load_files.total;
  f.cuts = {inp.NLOAD1, inp.NLOAD2, inp.NLOAD3};
  f.IFORM = inp.IFORM;
  // The load files start after the prescribed motion's start step.
  f.start_step = static_cast<int32_t>(std::lround(inp.TPRESCRIBE_START / inp.TSTEP));
  // First frame, spacing and number of frames come from the run's own output window, so the loads
  // are matched to the frames of the animation.
  f.first = run.nwp_first;
  f.increment = run.nwp_step;
  f.frames = run.nwp_count;
  vtf_global_loads(output.vtf_writer, f);
}

}  // namespace tavik::solve

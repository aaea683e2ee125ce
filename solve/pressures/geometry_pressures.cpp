/*
 * Decides for every dry panel whether the current step wets it and turns the wetted part into the
 * pressures g1 and g2. Each stage feeds the next: the wet records and elevations go into the
 * wetted geometry, that into the flow terms, and those into the pressures, so the order of the
 * calls matters. The integration then weights the stored pressures with area and generalised
 * normal, and relies on the first routine having run for the step.
 */
#include "solve/pressures/geometry_pressures.hpp"

#include <algorithm>
#include <span>

#include "geometry/panel_mode_sums.hpp"
#include "solve/body/wetted_dry_panels.hpp"
#include "solve/motions/motions.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/run_waves.hpp"

namespace tavik::solve {

void dry_panel_geometry_pressures(const input::TavikInp& inp, const RunState& run,
                                  const geometry::PANEL_ARRAYS& pa, PressuresState& pressures,
                                  BodyState& body, const MotionsState& motions, OFFBODY_ARRAYS& o,
                                  const PressureCall& call, const KinematicMatrices& m) {
  const PressureVectors& pv = pressures.vectors;
  GeometryPressures& gp = pressures.geometry;
  const int32_t N = run.dims.npan_dry, npan = run.dims.npan;
  const int32_t v = run.panel_counts.nbody;
  if (N < 1) return;
  // Both arrays follow the size of g1, so they must only ever be resized together.
  if (gp.g1.size() != static_cast<size_t>(N)) gp.g1.allocate(N), gp.g2.allocate(N);

  // The tables and the body terms take the points in the body frame, the
  // wave and the elevation test the moved ones.
  const DryPanelPoints pts{v, N, &pa.body_xct, &pv.point_wave_coords};
  const std::span<const int32_t> f(pv.panel_wet_flag.data(), static_cast<size_t>(npan));
  const std::span<const float> g(pv.panel_wet_depth.data(), static_cast<size_t>(npan));
  const std::span<float> dry_elev(o.wetgeo_val.data(), 2 * static_cast<size_t>(N));
  panel_wet_wave_values(pts, run.iwave_rec, run_components(inp, run), call.time, pa.body_nvec, f, g,
                        o.dry_panel_records, dry_elev);
  const WetGeometryStep step{
      &gp.dry_panel_pressure, &o.wetgeo_vec, &o.wetgeo_a, &o.wetgeo_b, &o.wetgeo_c, &o.wetgeo_d};
  get_pgeo(body.wetted_geometry, run.units.listing, pts, run.geopress_unit, inp.TSTEP,
           o.dry_panel_records, dry_elev, step);

  // A panel that the step leaves dry carries no flow term and no mode
  // term, whatever an earlier step wetted.
  o.dry_vec_b.fill(0.0f);
  o.mode_panel_matrix.fill(0.0f);
  DryFlowInputs in;
  in.ndof = run.dims.nmot;
  in.level = call.IT + 2;
  in.U = inp.SPEEDX;
  in.modal_acc = &motions.body_acc_hist;
  in.body_vel = &motions.body_vel_hist;
  in.body_dis = &motions.SDIS;
  in.M1 = m.rot_earth_to_body.data();
  in.M2 = m.rot_rate_t.data();  // the time derivative of rot_earth_to_body
  // The records of pressure component 8 at the dry points.
  FA<float, 3>& C = pressures.pressure_components;
  // C is passed below as flat storage, so its second extent has to go along separately.
  in.r0 = static_cast<int32_t>(C.extent(2));
  dry_panel_flow_terms(
      in, body.mode_shapes, pts, o.dry_panel_records, step, std::span<float>(C.data(), C.size()),
      std::span<float>(o.dry_vec_b.data(), static_cast<size_t>(N)), o.mode_panel_matrix);
  for (int32_t i = 1; i <= N; ++i) {
    const bool wet = o.dry_panel_records(i).wet != 0;
    o.dry_vec_a(i) = wet ? 0.0f : 1.0f;
    // Dry points follow the nbody wet ones in the component table: with v = 100, dry point 1 reads
    // column 101.
    gp.g1(i) = wet ? C(4, v + i, geometry::pressure_component::point_motion) : 0.0f;
    gp.g2(i) = wet ? -o.dry_vec_b(i) : 0.0f;
  }
}

void integrate_geometry_pressures(const geometry::PANEL_ARRAYS& pa, const GeometryPressures& gp,
                                  int32_t ndof, int32_t nwet, int32_t npan, FA<float, 1>& geoprs,
                                  FA<float, 1>& totgeoprs) {
  // The smaller count keeps the loop inside g1 when that holds fewer points than npan - nwet.
  const int32_t N = std::min<int32_t>(npan - nwet, static_cast<int32_t>(gp.g1.size()));
  for (int32_t i = 1; i <= N; ++i) {
    const int32_t j = nwet + i;
    const float a = pa.body_area(j), p1 = gp.g1(i) * a, p2 = gp.g2(i) * a;
    // Panels left dry have both pressures at zero and drop out here.
    if (p1 == 0.0f && p2 == 0.0f) continue;
    for (int32_t k = 1; k <= ndof; ++k) {
      // Adds to what the caller passes in: g1 = -0.5, area 2 and normal 0.5 add -0.5.
      totgeoprs(k) += p1 * pa.body_nvec(k, j);
      geoprs(k) += p2 * pa.body_nvec(k, j);
    }
  }
}

}  // namespace tavik::solve

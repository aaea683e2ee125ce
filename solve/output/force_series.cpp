#include "solve/output/force_series.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/input_checks.hpp"
#include "input/numerical_utils.hpp"
#include "input/solver_input.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "solve/body/waterline.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/forces/forces.hpp"
#include "solve/forces/forces_state.hpp"
#include "solve/morison/morison_data.hpp"
#include "solve/motions/auxiliary_forces.hpp"
#include "solve/motions/faux_interpolation.hpp"
#include "solve/motions/motions.hpp"
#include "solve/output/added_resistance_points.hpp"
#include "solve/output/output_files.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/interpreted_input.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

constexpr int32_t listing_unit = 6;

// A failed record write of a force series names the file it failed on.
void check_write(const rt::IoStatus& s, int32_t unit, const char* what) {
  if (s.ok()) return;
  support::stop_result_failure(listing_unit,
                               std::string("ERROR: Not able to write into ") + what + " " +
                                   rt::inquire_unit(unit).name + ".",
                               "OUTPUT", unit, s);
}

// y = A x over the ndof modes (A ndof x ndof), x the level it of history h.
void matrix_times_level(const FA<float, 2>& A, const FA<float, 2>& h, int32_t it, int32_t ndof,
                        std::span<float> y, float sign) {
  for (int32_t k = 1; k <= ndof; ++k) {
    float f = 0.0f;
    for (int32_t j = 1; j <= ndof; ++j) f += A(k, j) * h(it, j);
    y[static_cast<size_t>(k - 1)] += sign * f;
  }
}

// The sum over the columns (items) of a ndof x items array.
void column_sum(const FA<float, 2>& a, int64_t items, int32_t ndof, std::span<float> out) {
  for (int64_t c = 1; c <= std::min<int64_t>(items, a.extent(2)); ++c)
    for (int32_t k = 1; k <= ndof && k <= a.extent(1); ++k)
      out[static_cast<size_t>(k - 1)] += a(k, c);
}

void copy_vector(const FA<float, 1>& v, int32_t ndof, std::span<float> out) {
  for (int32_t k = 1; k <= ndof && k <= static_cast<int32_t>(v.size()); ++k)
    out[static_cast<size_t>(k - 1)] = v(k);
}

// The memory flow less the local-flow reactions, as a forced-oscillation
// run reports its radiation force: with linear body motion the three
// local-flow matrices applied to the level's acceleration, velocity and
// displacement; otherwise the local-flow term vectors of the pressures.
void memory_flow_with_local_flow(const input::TavikInp& inp, const PressureVectors& pv,
                                 const MotionsState& motions, int32_t it, int32_t ndof,
                                 std::span<float> out) {
  copy_vector(pv.FM, ndof, out);
  if (inp.ILIN == 0) {
    matrix_times_level(motions.mode_force_d, motions.SDIS, it, ndof, out, -1.0f);
    matrix_times_level(motions.mode_force_c, motions.SVEL, it, ndof, out, -1.0f);
    matrix_times_level(motions.mode_force_a, motions.body_acc_hist, it, ndof, out, -1.0f);
  } else {
    for (int32_t k = 1; k <= ndof; ++k)
      out[static_cast<size_t>(k - 1)] += pv.flocal_1(k) + pv.flocal_2(k) + pv.flocal_3(k);
  }
}

// The Morison components of the latest evaluation: 33 the whole load, 34
// to 36 the added-mass reaction, wave inertia and drag, 37 the static loads
// (buoyancy, hydrostatic pressure areas, anchors, tendons), 38 the dynamic
// pressure on the pressure areas; zero without a Morison model.
void morison_component(const MORISON_DATA& m, int32_t k, int32_t ndof, std::span<float> out) {
  for (size_t c = 0; c < 6 && c < static_cast<size_t>(ndof); ++c) {
    float v = 0;
    switch (k) {
      case 33:
        v = m.mor_load_hydro[c] + m.mor_load_static[c] + m.mor_sum_pae_dyn[c];
        break;
      case 34:
        v = m.mor_sum_addmass[c];
        break;
      case 35:
        v = m.mor_sum_inertia[c];
        break;
      case 36:
        v = m.mor_sum_drag[c];
        break;
      case 37:
        v = m.mor_load_static[c];
        break;
      default:
        v = m.mor_sum_pae_dyn[c];
        break;
    }
    out[c] = v;
  }
}

}  // namespace

void write_force_record(int32_t unit, float t, std::span<const float, 6> f, float wav,
                        const Vec3f& ref, int32_t ndof, float L) {
  std::vector<float> v(static_cast<size_t>(std::max(ndof, 6)) + 1, 0.0f);
  const float L3 = L * L * L, L4 = L3 * L;
  const float F[3] = {f[0] * L3, f[1] * L3, f[2] * L3};
  const float P[3] = {ref[0] * L, ref[1] * L, ref[2] * L};
  float FxP[3];
  input::cross_product(F, P, FxP);
  for (size_t k = 0; k < 3; ++k) {
    v[k] = F[k];
    v[3 + k] = f[3 + k] * L4 + FxP[k];
  }
  v.back() = wav * L;
  check_write(rt::write_fmt(unit, "(F14.6,1P,100E14.6)", t, std::span<const float>(v)), unit,
              "force file");
}

void force_component(const input::TavikInp& inp, const MORISON_DATA& morison,
                     const PressureVectors& pv, const ForcesState& forces,
                     const rt::FArray<float, 1>& Fregs, const BodyState& body,
                     const MotionsState& motions, int32_t nmot, int32_t k, int32_t it,
                     std::span<const float> waterline, std::span<float> out) {
  const int32_t ndof = nmot;
  std::fill(out.begin(), out.end(), 0.0f);
  switch (k) {
    case 1:  // minus the mass times the accelerations, with the nonlinear inertia term
      if (inp.ILIN != 0) copy_vector(forces.FINERT, ndof, out);
      matrix_times_level(body.mass_matrix, motions.body_acc_hist, it, ndof, out, -1.0f);
      break;
    case 2:
      copy_vector(forces.FG, ndof, out);
      break;
    case 3:
      break;  // the force model has no towing line: its force is zero
    case 4:
      for (int32_t r = 1; r <= inp.IRUD && r <= forces.Frud.extent(1); ++r)
        for (int32_t c = 1; c <= ndof; ++c) out[static_cast<size_t>(c - 1)] += forces.Frud(r, c);
      break;
    case 5:
      copy_vector(forces.FV, ndof, out);
      break;
    case 6:
      copy_vector(pv.phit, ndof, out);
      break;
    case 7:
      copy_vector(Fregs, ndof, out);
      break;
    case 8:  // the pressure integral without the local-flow added-mass reaction
      copy_vector(pv.fpress, ndof, out);
      matrix_times_level(motions.mode_force_a, motions.body_acc_hist, it, ndof, out, -1.0f);
      break;
    case 9:
      column_sum(forces.FMOORING, forces.FMOORING.extent(2), ndof, out);
      break;
    case 10:
      column_sum(forces.FPROP, inp.NPROP, ndof, out);
      break;
    case 11:
      for (int32_t c = 1; c <= ndof; ++c)
        out[static_cast<size_t>(c - 1)] = forces.FHULLB(c) + forces.FHULLC(c);
      break;
    case 12:
      copy_vector(forces.FAUXTOT, ndof, out);
      break;
    case 13:
      copy_vector(pv.flocal_1, ndof, out);
      break;
    case 14:
      copy_vector(pv.FK, ndof, out);
      break;
    case 15:
      copy_vector(pv.fgrw, ndof, out);
      break;
    case 16:
      copy_vector(pv.pvel, ndof, out);
      break;
    case 17:
      copy_vector(pv.FHS, ndof, out);
      break;
    case 18:
      copy_vector(pv.flocal_2, ndof, out);
      break;
    case 19:
      copy_vector(pv.flocal_3, ndof, out);
      break;
    case 20:
      copy_vector(pv.FM, ndof, out);
      break;
    case 21:
      copy_vector(pv.memory_flow_sym, ndof, out);
      break;
    case 22:
      copy_vector(pv.memory_flow_asym, ndof, out);
      break;
    case 23:
      if (!inp.D3_OSCILLATION_MOMENTS)
        copy_vector(pv.FM_OSC, ndof, out);
      else
        memory_flow_with_local_flow(inp, pv, motions, it, ndof, out);
      break;
    case 24:
      copy_vector(pv.slam, ndof, out);
      break;
    case 25:
      copy_vector(pv.pla_slam, ndof, out);
      break;
    case 26:
      copy_vector(pv.totslam, ndof, out);
      break;
    case 27:
      copy_vector(pv.fgeo, ndof, out);
      break;
    case 28:
      copy_vector(pv.geoadms, ndof, out);
      break;
    case 29:
      copy_vector(pv.totgeoprs, ndof, out);
      break;
    case 30:
      copy_vector(pv.fcpltm, ndof, out);
      break;
    case 31:
      copy_vector(pv.bsflow, ndof, out);
      break;
    case 32:
      copy_vector(forces.manoeuvre_force, ndof, out);
      break;
    case 39:
      for (int32_t c = 1; c <= ndof && c <= static_cast<int32_t>(waterline.size()); ++c)
        out[static_cast<size_t>(c - 1)] = waterline[static_cast<size_t>(c - 1)];
      break;
    case 40:
      copy_vector(forces.FDLLTOT, ndof, out);
      break;
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
      morison_component(morison, k, ndof, out);
      break;
    default:
      break;
  }
}

void write_force_components(const input::TavikInp& inp, const MORISON_DATA& morison,
                            const PressureVectors& vectors, const ForcesState& forces,
                            const rt::FArray<float, 1>& Fregs, const BodyState& body,
                            const MotionsState& motions, const std::array<int32_t, 40>& units,
                            int32_t nmot, int32_t it, float t_out, float wav,
                            std::span<const float> waterline) {
  const auto& sc = input::solver_input_scalars;
  const int32_t ndof = nmot;
  const float rho_g = inp.DENSITY * inp.GRAV;
  std::vector<float> v(static_cast<size_t>(ndof));
  for (int32_t k = 1; k <= 40; ++k) {
    const int32_t unit = units[static_cast<size_t>(k - 1)];
    if (inp.IFOUT(k) == 0 || unit == 0) continue;
    force_component(inp, morison, vectors, forces, Fregs, body, motions, nmot, k, it, waterline, v);
    std::array<float, 6> f{};
    for (size_t c = 0; c < 6 && c < v.size(); ++c) f[c] = v[c] * rho_g;
    write_force_record(unit, t_out, f, wav, {sc.XMTN, sc.YMTN, sc.ZMTN}, ndof, inp.ALENGTH);
  }
}

void write_located_forces(int32_t unit, float t, std::span<const float> values, int32_t m,
                          float wav, float rho_g, float L, const char* what) {
  const float L3 = L * L * L, L4 = L3 * L;
  std::vector<float> first, rest;
  for (int32_t p = 0; p < m; ++p) {
    std::vector<float>& line = p < 4 ? first : rest;
    for (size_t c = 0; c < 6; ++c) {
      const float v = values[static_cast<size_t>(6 * p) + c];
      line.push_back(v * rho_g * (c < 3 ? L3 : L4));
    }
  }
  (m <= 4 ? first : rest).push_back(wav * L);
  check_write(rt::write_fmt(unit, "(F14.6,1P,100E14.6)", t, std::span<const float>(first)), unit,
              what);
  if (m > 4)
    check_write(rt::write_fmt(unit, "(14X,1P,100E14.6)", std::span<const float>(rest)), unit, what);
}

void write_dll_force_sets(int32_t unit, const rt::FArray<float, 2>& FDLL, float t, float wav,
                          float DENSITY, float GRAV, float L, int32_t m) {
  std::vector<float> values(static_cast<size_t>(6 * std::max(m, 0)), 0.0f);
  for (int32_t p = 1; p <= m && p <= FDLL.extent(2); ++p)
    for (int32_t c = 1; c <= 6 && c <= FDLL.extent(1); ++c)
      values[static_cast<size_t>(6 * (p - 1) + c - 1)] = FDLL(c, p);
  write_located_forces(unit, t * std::sqrt(L / GRAV), values, m, wav, DENSITY * GRAV, L,
                       "dll force file");
}

void write_prescribed_aux_forces(const AUXILIARY_FORCES& aux, int32_t unit, float t, float wav,
                                 float DENSITY, float GRAV, float L) {
  int32_t hint = 1;
  const FauxWeights w = faux_weights(aux.faux_time, aux.nfaux_steps, t, hint);
  std::vector<float> values(static_cast<size_t>(6 * aux.nfaux));
  for (int32_t p = 1; p <= aux.nfaux; ++p)
    faux_record(aux.faux, p, w, &values[static_cast<size_t>(6 * (p - 1))]);
  write_located_forces(unit, t * std::sqrt(L / GRAV), values, aux.nfaux, wav, DENSITY * GRAV, L,
                       "force file");
}

void write_point_forces(int32_t unit, const PointForceInput& p) {
  // Each point: position and force, dimensional. The roll couple carries the
  // viscous roll moment as two opposite vertical forces half a beam off the
  // centre plane.
  const float L3 = p.L * p.L * p.L;
  std::vector<std::array<float, 6>> points;
  for (int32_t r = 1; r <= p.IRUD; ++r) {
    const rt::FArray<float, 2>& X = *p.rudder_points;
    const rt::FArray<float, 2>& R = *p.rudder_forces;
    points.push_back({X(1, r) * p.L, X(2, r) * p.L, X(3, r) * p.L, p.rho_g * L3 * R(r, 1),
                      p.rho_g * L3 * R(r, 2), p.rho_g * L3 * R(r, 3)});
  }
  const float couple = p.beam > 0.0f ? p.rho_g * L3 * p.roll_moment / p.beam : 0.0f;
  points.push_back({0.0f, 0.5f * p.beam * p.L, 0.0f, 0.0f, 0.0f, couple});
  points.push_back({0.0f, -0.5f * p.beam * p.L, 0.0f, 0.0f, 0.0f, -couple});
  if (p.IFORM == 0) {
    for (const auto& q : points)
      check_write(rt::write_fmt(unit, "(F14.6,1P,12E11.3)", p.t, std::span<const float>(q)), unit,
                  "force file");
    return;
  }
  std::vector<float> forces;
  for (const auto& q : points) forces.insert(forces.end(), q.begin() + 3, q.end());
  const size_t first = std::min<size_t>(forces.size(), 12);
  check_write(
      rt::write_fmt(unit, "(F14.6,1P,12E11.3)", p.t, std::span<const float>(forces.data(), first)),
      unit, "force file");
  if (forces.size() > first)
    check_write(rt::write_fmt(unit, "(14X,1P,12E11.3)",
                              std::span<const float>(forces.data() + first, forces.size() - first)),
                unit, "force file");
}

namespace {

// The total wave force of the step, non-dimensional, times rho g.
std::array<float, 6> wave_force(const input::TavikInp& inp, const PressureVectors& pv,
                                const FA<float, 2>& moor, const MotionsState& motions, int32_t nmot,
                                int32_t it) {
  const int32_t n = nmot;
  std::vector<float> F(static_cast<size_t>(n), 0.0f);
  if (inp.MODE <= 0) {
    // The fluid force of the equations of motion less the local-flow
    // added-mass reaction and the mooring lines: their sway force and yaw
    // moment are no more wave loads than their surge (a stern line in beam
    // seas would otherwise show as a wave yaw moment).
    for (int32_t k = 1; k <= n; ++k) F[static_cast<size_t>(k - 1)] = motions.force_hist(it, k);
    matrix_times_level(motions.mode_force_a, motions.body_acc_hist, it, n, F, -1.0f);
    for (int64_t line = 1; line <= moor.extent(2); ++line)
      for (int32_t k = 1; k <= std::min<int32_t>(n, static_cast<int32_t>(moor.extent(1))); ++k)
        F[static_cast<size_t>(k - 1)] -= moor(k, line);
  } else if (!inp.D3_OSCILLATION_MOMENTS) {
    copy_vector(pv.FM_OSC, n, F);
  } else {
    memory_flow_with_local_flow(inp, pv, motions, it, n, F);
  }
  std::array<float, 6> f{};
  const float rho_g = inp.DENSITY * inp.GRAV;
  for (size_t k = 0; k < 6 && k < F.size(); ++k) f[k] = F[k] * rho_g;
  return f;
}

// The drift force of the step (times rho g): the viscous, gravity and
// pressure forces less the local-flow added-mass reaction, taken into the
// earth axes with the body's rotation, the waterline force added for linear
// body motion, the moment carried to the displaced origin.
std::array<float, 6> drift_force(const input::TavikInp& inp, const PressureVectors& pv,
                                 const ForcesState& forces, const MotionsState& motions,
                                 int32_t nmot, int32_t it, std::span<const float> waterline) {
  const int32_t n = nmot;
  std::vector<float> W(static_cast<size_t>(std::max(n, 6)), 0.0f);
  for (int32_t k = 1; k <= n; ++k)
    W[static_cast<size_t>(k - 1)] = forces.FV(k) + forces.FG(k) + pv.fpress(k);
  matrix_times_level(motions.mode_force_a, motions.body_acc_hist, it, n, W, -1.0f);
  const float F[3] = {W[0], W[1], W[2]}, M[3] = {W[3], W[4], W[5]};
  const float d[3] = {motions.SDIS(it, 1), motions.SDIS(it, 2), motions.SDIS(it, 3)};
  const float th[3] = {motions.SDIS(it, 4), motions.SDIS(it, 5), motions.SDIS(it, 6)};
  float Fp[3], Mp[3], a[3], b[3];
  if (inp.ILIN == 0) {
    input::cross_product(th, F, a);
    input::cross_product(th, M, b);
    for (int c = 0; c < 3; ++c) {
      Fp[c] = F[c] + a[c] + waterline[static_cast<size_t>(c)];
      Mp[c] = M[c] + b[c] + waterline[static_cast<size_t>(3 + c)];
    }
  } else {
    const Mat3& R = motions.integrator.euler.m.rot_body_to_earth;
    for (int i = 1; i <= 3; ++i) {
      Fp[i - 1] = Mp[i - 1] = 0.0f;
      for (int j = 1; j <= 3; ++j) {
        Fp[i - 1] += at(R, i, j) * F[j - 1];
        Mp[i - 1] += at(R, i, j) * M[j - 1];
      }
    }
  }
  input::cross_product(d, Fp, a);
  const float rho_g = inp.DENSITY * inp.GRAV;
  return {Fp[0] * rho_g,          Fp[1] * rho_g,          Fp[2] * rho_g,
          (Mp[0] + a[0]) * rho_g, (Mp[1] + a[1]) * rho_g, (Mp[2] + a[2]) * rho_g};
}

}  // namespace

void write_force_series(const input::TavikInp& inp, const RunState& run,
                        const MORISON_DATA& morison, const PressureVectors& vectors,
                        const ForcesState& forces, const rt::FArray<float, 1>& Fregs,
                        const BodyState& body, const MotionsState& motions,
                        const bvp::OffbodyState& offbody, int32_t it, float wav) {
  const OutputFileUnits& u = run.output_units;
  const auto& sc = input::solver_input_scalars;
  const int32_t n = run.dims.nmot;
  const float L = inp.ALENGTH, T = std::sqrt(L / inp.GRAV), rho_g = inp.DENSITY * inp.GRAV;
  const float t = run.time;
  const float t_out = T * t;
  const Vec3f ref{sc.XMTN, sc.YMTN, sc.ZMTN};

  if (u.wave_force != 0)
    write_force_record(u.wave_force, t_out,
                       wave_force(inp, vectors, forces.FMOORING, motions, run.dims.nmot, it), wav,
                       ref, n, L);

  // The waterline force enters the drift force and its own component file;
  // it is zero while no drift series is written.
  std::vector<float> waterline(static_cast<size_t>(std::max(n, 6)), 0.0f);
  if (u.drift_force != 0) {
    // With linear body motion the pressure acts on the mean wetted surface
    // only: the drift force adds the waterline force of the relative wave
    // elevation between the mean and the actual free surface.
    if (inp.ILIN == 0)
      waterline_mode_forces(body.waterline_module, body.mode_shapes, n, waterline.data());
    write_force_record(u.drift_force, t_out,
                       drift_force(inp, vectors, forces, motions, run.dims.nmot, it, waterline),
                       wav, ref, n, L);
  }
  if (u.wave_added_drift != 0) {
    // The second-order momentum flux through the control surface round the
    // hull, the body advancing at SPEEDX; its mean over whole wave periods
    // is the added resistance.
    const AddedResistancePointSet points = gather_added_resistance_points(run, offbody);
    const AddedResistance r = added_resistance_forces(points.view(), inp.SPEEDX, 0.0f);
    const std::array<float, 6> f{r.Fx * rho_g, r.Fy * rho_g, 0.0f, 0.0f, 0.0f, r.Mz * rho_g};
    write_force_record(u.wave_added_drift, t_out, f, wav, ref, n, L);
  }
  // The located forces take the non-dimensional time and scale it themselves.
  if (u.aux_force != 0 && motions.auxiliary_forces.nfaux > 0)
    write_prescribed_aux_forces(motions.auxiliary_forces, u.aux_force, t, wav, inp.DENSITY,
                                inp.GRAV, L);
  if (u.dll_force != 0 && inp.USE_DLL)
    write_dll_force_sets(u.dll_force, forces.FDLL, t, wav, inp.DENSITY, inp.GRAV, L, inp.NPOSDLL);
  if (input::given(inp.DETFRC))
    write_force_components(inp, morison, vectors, forces, Fregs, body, motions, u.force_components,
                           run.dims.nmot, it, t_out, wav, waterline);
  // The forced oscillation's hull terms of the radiated energy: the rate
  // pressure's forces [N, N m], and the m-term integrals rho int (-phi_t)
  // m_k dS [W per metre or radian of mode k], both about the motion
  // reference point (the m-terms of a rotation about it combine those about
  // the origin as its normal does, hence the same transfer).
  if (u.rate_pressure != 0 || u.mterm_rate != 0) {
    const float velocity = std::sqrt(inp.GRAV * L);
    std::array<float, 6> f{}, m{};
    for (int32_t c = 1; c <= 6 && c <= n; ++c) {
      f[static_cast<size_t>(c - 1)] = vectors.rate_force(c) * rho_g;
      m[static_cast<size_t>(c - 1)] = vectors.mterm_rate(c) * rho_g * velocity / L;
    }
    if (u.rate_pressure != 0) write_force_record(u.rate_pressure, t_out, f, wav, ref, n, L);
    if (u.mterm_rate != 0) write_force_record(u.mterm_rate, t_out, m, wav, ref, n, L);
  }
  if (u.point_force != 0 && t > 0.0f) {
    PointForceInput p;
    p.IFORM = inp.IFORM, p.t = t_out, p.rho_g = rho_g, p.L = L;
    p.rudder_points = &run.interpreted.rudder_points, p.rudder_forces = &forces.Frud;
    p.IRUD = inp.IRUD, p.roll_moment = forces.FV(4), p.beam = run.particulars.beam;
    write_point_forces(u.point_force, p);
  }
}

}  // namespace tavik::solve

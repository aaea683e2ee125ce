#pragma once
// The force series of a solver run: the total wave force FILEFRC, the drift
// force FILEDRF, the wave added drift force "<FILEFRC>_wadd", the prescribed
// auxiliary forces "<FILEFRC>_faux", the user-library force sets
// "<FILEFRC>_fdll", the 40 force components "<DETFRC>_<kind>.frc" and the
// point forces FILEPF. FILES opens the files and writes their headers; the
// writers here add one record group per output step.
//
// Everything handed in is non-dimensional (lengths over L = ALENGTH, g = 1,
// forces per rho g L^3); the records are dimensional: time t sqrt(L/g),
// forces rho g L^3, moments rho g L^4, lengths and elevations L.

#include <array>
#include <cstdint>
#include <span>

#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/body/body_state.hpp"
#include "solve/forces/forces_state.hpp"
#include "solve/morison/morison_data.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/output/added_resistance_points.hpp"
#include "solve/pressures/pressures_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// One force record on unit: t [s], then ndof values: the forces f(1:3)
// (already times rho g) times L^3, the moments about the motion reference
// point P = ref L, f(4:6) L^4 + F x P, zeros for the flexible modes; then the
// wave elevation wav L. A failed write stops the run naming the file.
void write_force_record(int32_t unit, float t, std::span<const float, 6> f, float wav,
                        const Vec3f& ref, int32_t ndof, float L);

// The vector of force component k (1..40) at history level it, ndof values,
// non-dimensional: the term vectors of the force model and the pressure step
// combined as the component's file reports them. waterline is the step's
// waterline force vector (ndof values, zeros when no drift series is open).
// The pressure step's own vectors come from `vectors`, the force model's
// from `forces`, the regulation forces from Fregs; motions gives the
// local-flow mode matrices.
void force_component(const input::TavikInp& inp, const MORISON_DATA& morison,
                     const PressureVectors& vectors, const ForcesState& forces,
                     const rt::FArray<float, 1>& Fregs, const BodyState& body,
                     const MotionsState& motions, int32_t nmot, int32_t k, int32_t it,
                     std::span<const float> waterline, std::span<float> out);

// The records of every switched-on component file of the step on its unit
// of units (kind k on units[k - 1], 0: not open).
void write_force_components(const input::TavikInp& inp, const MORISON_DATA& morison,
                            const PressureVectors& vectors, const ForcesState& forces,
                            const rt::FArray<float, 1>& Fregs, const BodyState& body,
                            const MotionsState& motions, const std::array<int32_t, 40>& units,
                            int32_t nmot, int32_t it, float t_out, float wav,
                            std::span<const float> waterline);

// One record group of forces at located points: t [s], then the six values
// of each of the m points (values(6, m): forces times rho g L^3, moments
// times rho g L^4), four points on the first line, the rest on lines that
// begin with 14 blanks, and the wave elevation wav L at the end.
void write_located_forces(int32_t unit, float t, std::span<const float> values, int32_t m,
                          float wav, float rho_g, float L, const char* what);

// The user-library force sets of the step (FDLL, the first six rows of its
// m columns) on unit, at the non-dimensional time t; the moments keep the
// library's own reference point.
void write_dll_force_sets(int32_t unit, const rt::FArray<float, 2>& FDLL, float t, float wav,
                          float DENSITY, float GRAV, float L, int32_t m);

// The prescribed auxiliary forces at the non-dimensional time t,
// interpolated in the table of the auxiliary-force input as the force
// model applies them.
void write_prescribed_aux_forces(const AUXILIARY_FORCES& aux, int32_t unit, float t, float wav,
                                 float DENSITY, float GRAV, float L);

// The points of the point-force series: the rudders, then the roll couple
// of the viscous roll moment at +-B/2.
struct PointForceInput {
  int32_t IFORM = 1;
  float t = 0;  // [s]
  float rho_g = 1, L = 1;
  const rt::FArray<float, 2>* rudder_points = nullptr;  // 3 x IRUD, non-dimensional
  const rt::FArray<float, 2>* rudder_forces = nullptr;  // rows 1..IRUD, columns 1..3
  int32_t IRUD = 0;
  float roll_moment = 0;  // viscous roll moment, non-dimensional
  float beam = 0;         // hull beam, non-dimensional
};
// The point-force lines of one step.
void write_point_forces(int32_t unit, const PointForceInput& p);

// OUTPUT's force series of the step at level it with the reference
// elevation wav: FILEFRC, FILEDRF, _wadd, _faux, _fdll, the components and
// FILEPF, in this order, each record at the time of the level, the time of
// the motions whose forces it holds. The drift series reads the waterline
// elevations that the step's waterline update left; motions gives the body
// rotation, the local-flow mode matrices and the prescribed auxiliary forces;
// offbody the output points' velocities of the added-resistance series;
// forces and Fregs the force components of the step's last evaluation.
void write_force_series(const input::TavikInp& inp, const RunState& run,
                        const MORISON_DATA& morison, const PressureVectors& vectors,
                        const ForcesState& forces, const rt::FArray<float, 1>& Fregs,
                        const BodyState& body, const MotionsState& motions,
                        const bvp::OffbodyState& offbody, int32_t it, float wav);

}  // namespace tavik::solve

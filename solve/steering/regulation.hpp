#pragma once
// Regulation systems: roll-stabilising fins on the hull and foils with a
// control law, up to five systems of up to five identical members each,
// defined in the regulation file.
//
// REGSIN reads the file once before time stepping and brings every
// parameter to the solver's units (lengths over ALENGTH, times over
// sqrt(ALENGTH/GRAV), angles in radians, points into the panel model's
// frame). LOCATE_FIN7 finds, for every fin of the local-flow models, the
// hull panel nearest the middle of its axis and builds the fin frame from
// the axis and that panel's normal. REGS turns the systems into the
// regulation force vector Fregs at every force evaluation; REGS_UPDATE
// advances the stored controller states at the end of every time step.
//
// Models:
//   441, 442, 443  a fin acting on roll only, its angle harmonic (441), a
//                  square wave (442) or fed back from roll (443)
//   451, 452, 453  a fin on the hull with local flow, the same three laws
//   711            a foil with a control law and stored states

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "runtime/farray.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/state/run_state.hpp"
#include "solve/steering/fins.hpp"

namespace tavik::solve {

// Capacity: listed intermediate variables, systems (and members per
// system), parameters per member.
inline constexpr std::array<int32_t, 3> MAXREG{110, 5, 42};

// The forces the foil models leave per member: point of action (body
// frame) and generalised force, for the sectional loads. Emptied at every
// evaluation; the roll-only fins of models 441 to 443 leave none.
struct FoilForces {
  int32_t count = 0;
  rt::FArray<float, 2> position{3, 25};
  rt::FArray<float, 2> force;  // ndof x 25
};

struct REGULATION_SYSTEMS {
  int32_t NRS = 0;                     // number of systems, 0 .. 5
  rt::FArray<int32_t, 1> MODEL{5};     // model number of each system
  rt::FArray<int32_t, 1> MEMBER{5};    // identical members of each system
  rt::FArray<int32_t, 1> NRP{5};       // parameters per member
  rt::FArray<float, 3> PAR{5, 5, 42};  // PAR(system, member, k), solver units after REGSIN
  int32_t NIVS = 0;                    // intermediate variables listed
  // Each listed variable: model number, member, variable number, and the
  // system it was given with (so two systems of one model list their own).
  rt::FArray<int32_t, 2> IVLIST{4, 110};
  int32_t print_level = 0;
  std::string title = std::string(80, ' ');           // 80 characters
  std::string variable_file = std::string(200, ' ');  // 200 characters
  int32_t dump_unit = 0;      // regulation dump file (print level > 0), else 0
  int32_t variable_unit = 0;  // intermediate-variable file (NIVS >= 1), else 0
  // The listed values of the latest evaluation and their labels (set at the
  // first evaluation, kept for the run).
  std::vector<float> listed_values;
  std::vector<std::string> listed_labels;
  FoilForces foil_forces;  // the foils' forces of the latest evaluation
};

// What REGSIN needs beside the file.
struct RegulationInput {
  int32_t listing = 6;
  int32_t unit = 17;      // the regulation file, open for reading
  std::string file_name;  // its name, for the messages
  float GRAV = 9.81f;     // [m/s^2]
  float ALENGTH = 1.0f;   // reference length [m]
  std::string REGOUT = "trelum_reg.dump";
  std::string FILESTATUS = "new";  // open status of the dump file
  LoadingFrame frame;              // the panel model's frame (non-dimensional origin)
};

// Reads and prepares the regulation file.  [in] in  [out] rs
void REGSIN(const RegulationInput& in, REGULATION_SYSTEMS& rs);

// The hull panels the fin search visits: the sheet grid of the panel model.
struct FinPanelGrid {
  int32_t nsheet = 0;
  const rt::FArray<int32_t, 1>* KP = nullptr;        // sheet kind, 2 = body sheet
  const rt::FArray<int32_t, 1>* NP = nullptr;        // positions per sheet
  const rt::FArray<int32_t, 1>* flag = nullptr;      // per position, nonzero: a candidate panel
  const rt::FArray<float, 2>* xct = nullptr;         // (3, pos) reference point
  const rt::FArray<float, 3>* panel_axes = nullptr;  // (3, 3, pos) row 3 the unit normal
  int32_t isym = 0;                                  // 1: only the half y >= 0 is modelled
};

// Slots 1 - 6 of every member of models 451 - 453 (the fin axis, input
// metres) into the panel frame over ALENGTH; slot 19 the nearest candidate
// panel, 20 the mirror flag, 21 - 29 the fin frame by columns; NRP = 29.
// Stops when no panel qualifies or the fin frame cannot be built.
//   [in] grid, frame, ALENGTH, listing  [in,out] rs
void LOCATE_FIN7(REGULATION_SYSTEMS& rs, const FinPanelGrid& grid, const LoadingFrame& frame,
                 float ALENGTH, int32_t listing);

// The state REGS reads: histories (levels 0 .. 4 x ndof) at level L.
struct RegulationState {
  int32_t ndof = 6;
  int32_t IT = 1;  // 1 the initial evaluation, 2 in the time loop
  int32_t level = 3;
  float time = 0;    // non-dimensional
  float SPEEDX = 0;  // non-dimensional forward speed
  const rt::FArray<float, 2>* sdis = nullptr;
  const rt::FArray<float, 2>* body_vel = nullptr;
  int32_t listing = 6;
  // What the controlled foils read beside the above (accelerations, time
  // step, ILIN, frame origin and rotations, the incident wave); REGS fills
  // in the fields it shares with the state above.
  FoilContext foil;
  // What the fins on the hull read beside the above (REGS fills in the
  // shared fields).
  FinFlowContext fin;
};

// One evaluation: Fregs (ndof) the sum over every system and member.
//   [in] st  [in,out] rs (listed values)  [out] Fregs
void REGS(const RegulationState& st, REGULATION_SYSTEMS& rs, rt::FArray<float, 1>& Fregs);

// The end-of-step shift of the model-711 controller states.
void REGS_UPDATE(REGULATION_SYSTEMS& rs);

// The flow fields of the boundary-value problem that a fin on the hull
// reads, handed in by the caller that holds them (a null field contributes
// nothing): the steady base flow (bx, by, bz) and speed terms (sa, sb) at
// every panel, each mode's local flow (3, ndof, panels) and the memory
// flow's velocity history (0:4, 3, panels) of the symmetric problem and of
// a half body's antisymmetric one.
struct FinBvpFlow {
  const rt::FArray<float, 1>*bx = nullptr, *by = nullptr, *bz = nullptr;
  const rt::FArray<float, 1>*sa = nullptr, *sb = nullptr;
  const rt::FArray<float, 3>*local_vel = nullptr, *local_disp = nullptr;
  const rt::FArray<float, 3>*memory_s = nullptr, *memory_a = nullptr;
};

// The program's calls: the set-up (after the regulation file is open on
// the regulation unit), the force assembly's evaluation, the end of a step;
// pa is the body's panel model, where the fins are placed.
void REGSIN(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
            REGULATION_SYSTEMS&
                rs);  // The evaluation's regulation forces go to Fregs (ndof, SteeringState's);
// the motions give the body-axes acceleration.
struct MotionsState;
void REGS(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
          int32_t IT, const FinBvpFlow& flow, const ModeShapes& shapes, const MotionsState& motions,
          REGULATION_SYSTEMS& rs, rt::FArray<float, 1>& Fregs);
void REGS_UPDATE(const input::TavikInp& inp, const RunState& run, REGULATION_SYSTEMS& rs);

}  // namespace tavik::solve

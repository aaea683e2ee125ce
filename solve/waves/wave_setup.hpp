#pragma once
// The wave input set-up of a run: checks the wave input against the wave kind
// IWAVE_MODEL, sets up the kind's model and fills the run's wave record; the
// check runs of the negative kinds end the program here. The solver hands
// down what it needs of the run (WaveSetupContext); every decision by the
// kind is taken here, and the questions the rest of the solver asks of a kind
// are answered here too.

#include <cstdint>

#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/waves/iwave_rec.hpp"

namespace tavik::waves {

// The units the wave set-up reads and writes.
struct WaveSetupUnits {
  int32_t listing = 6;      // the run's listing
  int32_t debug = 123;      // debug.log
  int32_t wave_input = 74;  // wave component, coefficient and sea files
  int32_t wave_aux_1 = 23;  // the motion file of the check runs (FILEMOT)
  int32_t wave_aux_2 = 91;  // the heading file of the Vrem elevations
};

// What the wave set-up takes from the run: the namelist components converted
// by the start-up, the run's times and the counts of the panel model.
struct WaveSetupContext {
  WaveSetupUnits units;
  const rt::FArray<float, 1>* wave_omega = nullptr;    // component frequencies, non-dimensional
  const rt::FArray<float, 1>* wave_omega_e = nullptr;  // encounter frequencies, non-dimensional
  const rt::FArray<float, 1>* wave_k = nullptr;        // wave numbers, non-dimensional
  float rotavo_start_time = 0;  // start of the wind-turbine program's simulation [s]
  float tmax_waves = 0;         // run length taken after the run modes [s]
  int32_t nstep = 0;            // time steps of the run
  int32_t nunk = 0;             // panel rows: every entry of the panel model, mirror half included
  int32_t ntot = 0;             // entries of the modelled half
  int32_t nout = 0;             // output points
  int32_t nout_all = 0;         // rows of every off-body and output point after the panel rows
};

// Reads the run's wave input (the context's converted namelist components and
// the input's BETA, AMPLTD, PHASE) and fills rec; kind 0 stores the kind only.
// Every error stops the run after its lines in the listing.
//   [in] inp, c   [out] rec
void set_up_incident_wave(const input::TavikInp& inp, const WaveSetupContext& c,
                          solve::IWAVE_REC& rec);

// The kinds the set-up knows: calm water, the families' kinds 1 to 10 and
// the check runs -3, -5, -7, -9 and -10.
bool accepted_wave_kind(int32_t kind);
// Every kind but calm water goes through the set-up, which refuses a kind it
// does not know.
bool needs_setup(int32_t kind);
// The line the listing gives before the set-up of a kind whose field comes
// from a wave-data library: the library's name and its version; text is null
// for every other kind.
struct SetUpAnnouncement {
  const char* text = nullptr;
  const char* value = nullptr;
};
SetUpAnnouncement set_up_announcement(int32_t kind);
// The kind's sea is synthesised by FFT from point series kept before the
// run, which hold no off-body points nor the added-resistance points.
bool refuses_off_body_points(int32_t kind);
// The kind takes its components from the namelist arrays, so their count is
// bounded by the arrays' length.
bool bounded_component_count(int32_t kind);
// A wave model of the families (kinds 1 to 10), with its wave file, gives the
// sea; calm water and the check runs leave it to the namelist components.
bool sea_given_by_model(int32_t kind);
// The kind's field comes from a wave-data file placed by an origin in space
// and time (X0_SWD, Y0_SWD, T0_SWD) and uses the first heading only.
bool takes_field_origin(int32_t kind);

}  // namespace tavik::waves

#pragma once
// The FFT-based irregular sea (wave kind 10): its grid in the solver's units
// (lengths over ALENGTH, g = 1, time over sqrt(ALENGTH/GRAV)), the synthesis
// of the whole time history of every wave quantity at a point by one inverse
// FFT per quantity and heading column, and the per-step evaluation, which
// interpolates the kept histories linearly in time and applies the ramp.
// The synthesis is periodic with the grid period N dt; the evaluation
// reduces the time modulo that period. Single precision.

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/farray.hpp"
#include "solve/waves/airy/fft_wave_grid.hpp"
#include "solve/waves/airy/fft_work.hpp"
#include "solve/waves/airy/fftw3_plans.hpp"

namespace tavik::solve {
struct IWAVE_REC;
}

namespace tavik::waves {

// Columns of point_series.
inline constexpr int32_t col_eta = 1, col_u = 2, col_v = 3, col_w = 4, col_ut = 5, col_vt = 6,
                         col_wt = 7, col_phi = 8, col_dphidt = 9, col_etax = 10, col_etay = 11;

struct FftWaveState {
  int32_t fft_log2n = 0, fft_n = 0, fft_nhalf = 0;
  int32_t fft_nfreq = 0;    // bins N/2 + 1
  int32_t fft_nhead = 0;    // heading columns
  int32_t fft_nsamp = 0;    // samples N + 1
  float fft_tcut = 0;       // shortest period of the grid [s]
  float fft_fnyq = 0;       // Nyquist frequency [Hz]
  float fft_omega_nyq = 0;  // [rad/s]
  float fft_domega = 0;     // bin step [rad/s]
  float fft_dt = 0;         // sample interval, non-dimensional
  float fft_speed = 0;      // forward speed, non-dimensional
  int32_t wave_number_status = 0;
  float pt_x = 0, pt_y = 0, pt_z = 0;  // current evaluation point
  float t_now = 0;                     // time of the last update
  int32_t step_k = 0;                  // 1-based index of the upper sample
  float step_frac = 0;                 // fraction between samples k-1 and k
  float ramp_factor = 0;
};

// Work of the current point: cos and sin of the component phases, and the
// depth functions of every bin.
struct FftPointWork {
  std::vector<float> cos_psi, sin_psi;       // (nfreq x nhead), bin fastest
  std::vector<float> Fc, Fs, Fp;             // (nfreq)
  std::vector<float> amp;                    // (nfreq) one quantity's amplitudes
  std::vector<float> cosp, sinp;             // (nfreq) phases of one quantity
  WorkArray<float> series;                   // (N + 1)
  std::vector<float> psi;                    // (nfreq) phases of one heading column
  std::vector<std::vector<int32_t>> active;  // per heading column: bins with amplitude
  std::vector<uint8_t> used;                 // (nfreq) a bin with amplitude in any column
};

struct FftWaveData {
  rt::FArray<float, 1> grid_time;                        // (N + 1) sample times, non-dimensional
  rt::FArray<float, 1> grid_omega, grid_k;               // (nfreq) non-dimensional
  rt::FArray<float, 2> grid_amp, grid_delta, grid_beta;  // (nfreq, nhead) half amplitude, rad, rad
  rt::FArray<float, 2> grid_cosb, grid_sinb, grid_omega_e;
  rt::FArray<float, 2> grid_proj, grid_psi;  // current point: projection, phase
  rt::FArray<float, 2> point_series;         // (N + 1, 11) histories of the current point
  FftPointWork point;                        // the current point's phases and depth functions
};

// The kept histories per panel-model entry and point (sample index last).
struct FftWaveSeries {
  rt::FArray<float, 2> elev_series;        // (entry, N + 1)
  rt::FArray<float, 3> grad_series;        // (2, entry, N + 1)
  rt::FArray<float, 2> dphidt_series;      // (entry, N + 1)
  rt::FArray<float, 3> vel_series;         // (3, entry, N + 1)
  rt::FArray<float, 3> acc_series;         // (3, entry, N + 1), check run only
  rt::FArray<float, 1> ref_elev_series;    // (N + 1) at the origin
  rt::FArray<float, 2> outpt_elev_series;  // (output point, N + 1)
};

// The kind-10 model's data: the grid, the current point's work and the kept
// histories. It belongs to the run's kind-10 model object
// (fft_wave_field(rec)); a check run or a test owns its own.
struct FftWaveField {
  MODWAVEFFT store;  // the components as read and their grid (dimensional)
  FftWork work;      // the run's inverse transform and its arrays
  FftWaveState state;
  FftWaveData data;
  FftWaveSeries series;
};

// The data of the record's kind-10 model (select_wave_model(rec, 10)).
FftWaveField& fft_wave_field(const solve::IWAVE_REC& rec);

// Builds the kind-10 grid from the fitted component store, makes the run's
// plan (measuring when expected_transforms repays it) and prints
// "WAVE INFORMATION".
void fft_wave_grid_setup(FftWaveField& f, int32_t listing_unit, float GRAV, float ALENGTH,
                         int32_t MODE, int64_t expected_transforms = 0);

// Point builders: each fills the columns it names of point_series.
void fft_wave_point_phases(FftWaveField& f, const float point[3]);
void fft_wave_point_series(FftWaveField& f);                       // 1
void fft_wave_fs_series(FftWaveField& f, float x, float y);        // 1; 2-4; 10-11 at z = 0
void fft_wave_body_series(FftWaveField& f, const float point[3]);  // 9; 2-4
void fft_wave_pt_series(FftWaveField& f, const float point[3]);    // 9; 2-4; 1
void fft_wave_check_fs_series(FftWaveField& f, float x, float y);  // 1; 2-4; 10-11; 5-7; 9
void fft_wave_check_pt_series(FftWaveField& f, float x, float y, float z);  // 1; 2-4; 5-7; 9
void fft_wave_potential_series(FftWaveField& f);  // 8 at the current point

// Destinations of the columns 1 to 11 (entry 0 unused), N + 1 samples each;
// a column without a destination is not built.
using FftColumns = std::array<float*, 12>;
// The histories a panel-model entry of that sheet kind keeps, straight into
// the destinations: the columns of fft_wave_body_series (kind 2),
// fft_wave_fs_series (kind 3) or fft_wave_pt_series (any other kind).
void fft_wave_entry_series(FftWaveField& f, int32_t kind_of_sheet, const float point[3],
                           const FftColumns& to);

// Spectral synthesis: c(1..n) amplitudes and p(1..n) phases of n = N/2 + 1
// bins; the zero-frequency and Nyquist phases are taken as 0. The N + 1
// samples (the last repeating the first) go to out.
void fft_wave_synthesis(FftWork& work, int32_t N, int32_t n, const float* c, const float* p,
                        float* out);

// Step state.
void inc_update_fft(FftWaveField& f, float t);
void inc_ramp_fft(FftWaveField& f, int32_t ramp_switch, float t, float ramp_duration);
void inc_ramp_off_fft(FftWaveField& f);
int32_t inc_prelim_fft();
bool inc_present_fft(const FftWaveField& f);

// The elevation at any point (x, y) and time t, without kept series: the
// direct sums of the grid components at the two samples around t,
// interpolated and ramped as the kept series are. For every caller of the
// elevation at a point; it reads only the grid, so parallel loops may call it.
float inc_elevation_fft(const FftWaveField& f, const float point[3], float t);

// Evaluators at the kept entry or point i (1-based), interpolated and ramped.
float inc_elevation_pan_fft(const FftWaveField& f, int32_t i);
void inc_elev_grad_pan_fft(const FftWaveField& f, int32_t i, float& eta, float grad[2],
                           float vel[3]);
void inc_dphidt_velocity_pan_fft(const FftWaveField& f, int32_t i, float& dphidt, float vel[3]);
float inc_elevation_ref_fft(const FftWaveField& f);
float inc_elevation_outpt_fft(const FftWaveField& f, int32_t i);
float inc_elevation_outpt2_fft(const FftWaveField& f, int32_t i);
void inc_elev_kin_grad_pan_fft(const FftWaveField& f, int32_t i, float& eta, float acc[3],
                               float vel[3], float& dphidt, float grad[2]);
void inc_elev_kin_pan_fft(const FftWaveField& f, int32_t i, float& eta, float acc[3], float vel[3],
                          float& dphidt);
float inc_dphidt_pan_fft(const FftWaveField& f, int32_t i);
void inc_velocity_pan_fft(const FftWaveField& f, int32_t i, float vel[3]);
void inc_acceleration_pan_fft(const FftWaveField& f, int32_t i, float acc[3]);

// Allocates the kept histories for the run's entries and points, zeroed;
// writes the size and the planning mode to the listing first.
void alloc_fft_wave_series(FftWaveField& f, int32_t listing_unit, int32_t nrow_pan,
                           int32_t n_outrow, int32_t n_outpt);

}  // namespace tavik::waves

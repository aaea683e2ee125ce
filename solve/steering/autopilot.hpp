#pragma once
// The adaptive rudder's observation of the ship (autopilot mode 3): a
// position log that records, every log interval, how far the rudder's
// reference point lies beside the course line (the drift) and how far the
// heading deviates from the course (the heading error), and the fit record
// whose rows, one per fit interval with the rudder held, the adaptive
// rudder chooses from. Solver units throughout (times non-dimensional,
// lengths over ALENGTH, angles in radians).

#include <array>
#include <cstdint>
#include <vector>

namespace tavik::solve {

struct POSLOG_DATA {
  float course = 0, cos_course = 1, sin_course = 0;
  int32_t nfit_steps = 0;  // fit interval in time steps, a whole number of log intervals
  int32_t nlog_steps = 1;  // log interval in time steps
  int32_t nseg = 3;        // fit intervals in one fit window
  int32_t count = 0;       // filled log entries, 1 .. nlog
  int32_t nlog = 0;        // capacity: nseg fit intervals of samples plus one
  std::vector<float> tlog, drift, dir;  // entry 0 the oldest
};

// One fit interval: the rudder held, the fitted drift and heading error at
// its start (value, slope, second derivative) and the sample times bounding it.
struct FIT_ROW {
  float rudder = 0;
  float drift_pos = 0, drift_vel = 0, drift_acc = 0;
  float yaw_pos = 0, yaw_vel = 0, yaw_acc = 0;
  float t_start = 0, t_end = 0;
};

struct MOTION_FIT_DATA {
  int32_t nseg = 3;
  int32_t nfit = 0;  // fit instants so far
  int32_t nexp = 0;  // valid rows of exp
  std::vector<FIT_ROW> exp;
  FIT_ROW cur;
  float drift_end = 0, drift_end_vel = 0, yaw_end = 0, yaw_end_vel = 0;
};

// The whole time steps of an interval (solver time), its roundings off a
// whole number of steps taken as that number.
int32_t whole_steps(float interval, float TSTEP);

// The log's and the record's sizes from the intervals (solver time):
// nlog_steps = max(1, int(TPOSLOG / TSTEP)), the fit interval rounded down
// to whole log intervals, rows for the run int(TMAX / TSTEP) / nfit_steps
// + 1. A fit interval shorter than the log interval stops (status 2).
void size_poslog(int32_t listing, float COURSE, float TPILOT, float TPOSLOG, float TSTEP,
                 float TMAX, POSLOG_DATA& log, MOTION_FIT_DATA& lmot);

// Where the rudder's reference point (X, Y, Z) of a state is.
struct PoslogState {
  int32_t ILIN = 0;
  bool surge_free = false, sway_free = false;
  std::array<float, 6> d{};                           // displacements (Euler angles)
  std::array<float, 6> d0{};                          // initial displacements SDIS0
  std::array<float, 9> R{1, 0, 0, 0, 1, 0, 0, 0, 1};  // body rotation, by columns
  float x0 = 0, y0 = 0;                               // earth position of the body frame's origin
  float yaw_integral = 0;                             // time integral of the yaw angle
  float SPEEDX = 0;
  std::array<float, 3> ref{};     // XMTN_RUD, YMTN_RUD, ZMTN_RUD
  std::array<float, 3> motion{};  // XMTN, YMTN, ZMTN
};

// The run's check of the sized log (the intervals in seconds, for the
// message): a fit interval of fewer than three log intervals leaves the
// parabola of its first fit undetermined; it stops at set-up (status 2)
// naming TPILOT, TPOSLOG and TSTEP.
void check_fit_samples(int32_t listing, const POSLOG_DATA& log, float TPILOT, float TPOSLOG,
                       float TSTEP);
// The first entry from the initial displacements (no origin terms).
void poslog_first_entry(POSLOG_DATA& log, const PoslogState& s, float t);
// The drift and heading error of the current state.
void poslog_drift(const POSLOG_DATA& log, const PoslogState& s, float& drift, float& dir);
// Adds (stage 1) or overwrites (later stages) the step's entry; a full log
// slides, dropping its oldest.
void poslog_update(POSLOG_DATA& log, const PoslogState& s, float t, int32_t istage);

bool poslog_due(int32_t step, const POSLOG_DATA& log);
// The fit of a chain of m parabolas, one per n samples, joined with
// continuous value and slope, by equality-constrained least squares; the
// first M samples of (t, y) form the rows (row m n + 1 takes part as a zero
// row). Segment i is centred at t[0] + (i - 1/2) L, L = t[n-1] - t[0].
// Per segment its value and slope at its start and its second derivative;
// the value and slope at the end of the last. Optionally the start value
// and slope of segment 1 are prescribed. A failed solve stops (status 2).
struct ParabolaChain {
  std::vector<float> start_value, start_slope, second;
  float end_value = 0, end_slope = 0;
};
ParabolaChain multi_parabel_fit(int32_t listing, const std::vector<float>& t,
                                const std::vector<float>& y, int32_t M, int32_t m, int32_t n,
                                const float* start_value = nullptr,
                                const float* start_slope = nullptr);

// What a fit instant keeps: the log's drift and heading error fitted, the
// rows of the window's intervals (re-)estimated, the latest fit's row added
// at the last stage of the step. The diary line of a new row goes to
// diary_unit (0: none) from the fourth fit on; GRAV scales it to the
// diary's units.
void poslog_fit(int32_t listing, const POSLOG_DATA& log, MOTION_FIT_DATA& lmot, float rudder,
                int32_t istage, int32_t nstage, int32_t diary_unit, float GRAV);
bool poslog_fit_due(int32_t step, int32_t first, const POSLOG_DATA& log);

// The value of nfun functions sampled at npnt points of npar coordinates
// (x and f column-major, npnt rows) at x0: a local linear least-squares fit
// through the nearest samples (scaled maximum distance, scale one length
// per coordinate: at least npar + 1 and at most 3 (npar + 1) of them, all
// within unit distance if there are enough), weighted by the cubic spline
// kernel; the mean of the samples when there are fewer than npar + 1 (0
// without any). Two trace lines on debug.log per solve. A scale that is not
// positive or a failed solve stops (status 2).
void lsq_interpolate(int32_t listing, int32_t npnt, int32_t npar, int32_t nfun,
                     const std::vector<float>& x, const std::vector<float>& f,
                     const std::vector<float>& x0, const std::vector<float>& scale,
                     std::vector<float>& result);
// The same with Euclidean distances scaled by the data's own spread and a
// radius grown until npar + 1 samples lie inside; fewer samples stop.
void lsq_interpolate_checked(int32_t listing, int32_t npnt, int32_t npar, int32_t nfun,
                             const std::vector<float>& x, const std::vector<float>& f,
                             const std::vector<float>& x0, std::vector<float>& result);

// The candidate c[j] of least predicted cost of drift and heading against
// the accepted drift L and heading error E over a horizon of at least T
// and two fit intervals (2 h each), from the state now (x0, u0, psi0, r0)
// and each candidate's predicted accelerations ax[j], ay[j]; the lowest
// index of equal costs, c[0] when none is finite.
float select_rudder_candidate(float h, float xT, float psiT, float L, float E, float x0, float u0,
                              float psi0, float r0, const std::vector<float>& ax,
                              const std::vector<float>& ay, const std::vector<float>& c, float T);

// The adaptive rudder's limits (solver units, radians).
struct RudderAdaption {
  float ANGLE_DELTA = 0, DRIFT_ACCEPT = 0, YAW_ACCEPT = 0, TDRIFT = 0;
};
// Stops (status 2) unless the fit interval and every limit are positive.
void check_rudder_adaption(int32_t listing, const RudderAdaption& a, float TPILOT);

// "update_rudder.dat" of a run: the unit it goes to and whether the run's
// first update has opened it there.
struct RudderUpdateFile {
  int32_t unit = 0;
  bool open = false;
};

// One update of the rudder command delta from the rows of lmot, its change
// at most ANGLE_DELTA; a line on "update_rudder.dat" (opened on file.unit at
// the first update of the run).
void update_rudder(RudderUpdateFile& file, int32_t listing, const MOTION_FIT_DATA& lmot,
                   float& delta, const RudderAdaption& a);

// The x in [lo, hi] where c4 x^4 + c3 x^3 + c2 x^2 + c1 x + c0 is least:
// the real roots of its derivative inside, then lo, then hi; ties go to the
// earlier.
float quartic_minimum(float c0, float c1, float c2, float c3, float c4, float lo, float hi);

// f at (x0, y0, z0) from scattered samples: a locally weighted linear least
// squares fit, distances scaled by the data's spread, the radius grown until
// a sample lies inside. Without samples the run stops (status 2); samples
// all at the point give their mean.
float interpolate_3d_irregular_data(int32_t listing, const std::vector<float>& x,
                                    const std::vector<float>& y, const std::vector<float>& z,
                                    const std::vector<float>& f, float x0, float y0, float z0);

// The adaptive rudder of a run: its log and fit record, its files' units
// (0: none), its limits and the commands held at the start of the step.
struct AdaptiveRudderState {
  POSLOG_DATA log;
  MOTION_FIT_DATA lmot;
  int32_t diary_unit = 0, drift_unit = 0;
  RudderUpdateFile update;
  RudderAdaption limits;
  std::vector<float> held;  // per rudder, the command at the step's first stage
};

}  // namespace tavik::solve

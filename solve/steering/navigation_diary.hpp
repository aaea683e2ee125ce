#pragma once
// The adaptive rudder's files: the navigation diary, which keeps the fit
// rows across runs of one condition (ship, loading, waves, rudders, pilot)
// behind a check sum of that condition, and the drift log, the measured
// drift and heading error beside their fitted curves.

#include <cstdint>
#include <string>
#include <vector>

#include "solve/steering/autopilot.hpp"

namespace tavik::solve {

// The inputs that identify a condition, in solver units.
struct ConditionInputs {
  int32_t ndof = 0;
  std::vector<float> mass, restoring;  // ndof x ndof by columns
  float SPEEDX = 0;
  int32_t NOMEGA = 0;
  std::vector<float> PERIOD, BETA, AMPLTD, PHASE;
  float XMTN_RUD = 0, YMTN_RUD = 0, ZMTN_RUD = 0;
  int32_t IRUD = 0;
  std::vector<float> RUD_CL, RUD_AR, RUD_XR, RUD_YR, RUD_ZR;
  float TPILOT = 0, CDAMP1 = 0, CDAMP2 = 0, CDAMP6 = 0, VDAMP = 0;
  int32_t MODE_PILOT = 0, IWAVE_MODEL = 0;
  std::string IWAVE_FILE;
};

// A fixed weighted sum of the condition's inputs as 20 characters
// (ES20.5, left-adjusted).
std::string condition_check_sum(const ConditionInputs& c);

// Opens the diary FILE_NAV on a free unit (returned): a new one gets its
// four header lines and room for the run's rows; an existing one must carry
// the condition's check sum, its rows are read (in solver units) and the
// run's diary line appended. Stops (status 2) on a differing check sum or a
// data line without its eight columns. The diary's length reaches the
// restart record at every save; a restarted run (restart) cuts it back to
// its length at the restart step and goes on there, as the run straight
// through writes it (no second diary line).
int32_t open_navigation_diary(int32_t listing, const std::string& FILE_NAV,
                              const ConditionInputs& c, float GRAV, float TMAX, float TSTEP,
                              const POSLOG_DATA& log, MOTION_FIT_DATA& lmot, bool restart = false);

// Opens the drift log FILE_DRIFT (replaced) on a free unit with its two
// header lines; a restarted run continues it as the restart's step left it.
int32_t open_drift_log(int32_t listing, const std::string& FILE_DRIFT, bool restart = false);

// From the third fit on, the oldest interval of the window: time, drift and
// its fit, heading error and its fit, rudder (degrees, seconds).
void poslog_write(int32_t listing, int32_t unit, const POSLOG_DATA& log,
                  const MOTION_FIT_DATA& lmot, float GRAV);

}  // namespace tavik::solve

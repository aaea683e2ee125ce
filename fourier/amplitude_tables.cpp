/*
 * Turns finished frequency-domain results into text tables: motion, velocity and acceleration
 * amplitudes, exciting forces, added mass and damping, and diffraction pressures per panel. Both
 * public functions only read the shared fourier_arrays and fourier_scalars, so the analysis has to
 * fill these before the call; when a needed array is not allocated they return without output. The
 * first function picks tables by run kind and hands them to a printer object that holds the speed,
 * heading and range of periods. The second walks periods, headings and panels itself and feeds up
 * to two result files.
 */
#include "fourier/amplitude_tables.hpp"

#include <cmath>
#include <string>

#include "fourier/fourier_records.hpp"
#include "fourier/result_files.hpp"
#include "fourier/table_format.hpp"
#include "input/numerical_utils.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::fourier {

namespace {

// Every table line passes its write status through here, so a failed write is reported with the
// routine and unit instead of leaving a silently shortened table.
void checked(int32_t unit, const rt::IoStatus& st, const char* routine) {
  if (!st.ok()) support::stop_write_failure(print_unit, routine, unit, st);
}

// Describes one modulus-and-phase table. The values pointer does not own its array, which must
// stay allocated until the table is printed; modes holds the 1-based first indices into that
// array, one per pair of columns.
struct Table {
  int32_t empty_lines;
  std::string title;
  std::string columns;
  std::string units;
  const rt::FArray<complex_f, 2>* values;
  int32_t modes[3];
};

// Carries what the rows of one call have in common, so that a table needs only its texts and its
// data source. Rows cover entries offset + 1 to offset + ncomp; with an offset of 10 and ncomp of
// 3 these are entries 11, 12 and 13.
class MotionPrinter {
 public:
  // The point x, y, z is used only as heading text; it does not shift or transform the printed
  // values.
  MotionPrinter(int32_t unit, float speed, float heading, int32_t ncomp, int32_t period_offset,
                float x, float y, float z)
      : unit_(unit), speed_(speed), heading_(heading), ncomp_(ncomp), offset_(period_offset) {
    // The text ends with a closing parenthesis but has no opening one, because each label put
    // before it ends in "(x,y,z) = (".
    point_ = rt::format("(F9.3,A,F9.3,A,F9.3,A)", x, ",", y, ",", z, ")");
  }
  void line(const std::string& text) {
    checked(unit_, rt::write_fmt(unit_, "(A)", text), "print_motion_amplitudes");
  }
  void empty(int32_t n) {
    for (int32_t i = 0; i < n; ++i) line("");
  }
  // Kinds 3 and 2: modulus and phase of three modes per row.
  void complex_table(const Table& t, const std::string& point_label) {
    const std::string r = rule(5, 74);
    empty(t.empty_lines);
    line(r);
    line(t.title);
    line(r);
    line(point_label + point_);
    line(r);
    line(blanks(6) + "Speed Heading Period" + blanks(5) + t.columns);
    line(r);
    line(blanks(6) + " L/T    deg      T       " + t.units);
    line(r);
    const FourierArrays& f = fourier_arrays;
    for (int32_t i = 1; i <= ncomp_; ++i) {
      // Two indices are in play: j numbers the entry and gives its period, while q is the column
      // where the result arrays keep that entry. Swapping them would pair a period with another
      // entry's results.
      const int32_t j = offset_ + i, q = f.entry_column(j);
      std::string row =
          rt::format("(4X,F7.3,I6,F9.3)", speed_, rounded(degrees_of(heading_)), f.entry_period(j));
      for (const int32_t m : t.modes) {
        // The first index is the mode and the second the column. Each value adds 16 characters, 11
        // for the modulus and 5 for the phase in whole degrees, so three modes after the
        // 26-character start give a row of 74.
        const complex_f v = (*t.values)(m, q);
        row += rt::format("(ES11.3,I5)", amplitude_of(v), rounded(input::vector_angle_deg(v)));
      }
      line(row);
    }
  }
  // Kind 1: added mass and damping of the forced mode.
  void radiation_table(int32_t mode, float GRAV) {
    struct Forced {
      int32_t empty;
      const char* title;
      const char* columns;
      const char* units;
      int32_t c[3];
    };
    // Ordered by forced mode, surge to yaw, since the lookup uses mode - 1. The list c must agree
    // with the column titles: heave has 1, 3, 5 for A13, A33, A53 and then B13, B33, B53.
    static const Forced tables[6] = {
        {4,
         "ADDED MASS AND DAMPING DUE TO SURGE",
         "     A11       A31       A51       B11       B31       B51  ",
         "  M         M         ML       M/T       M/T       ML/T",
         {1, 3, 5}},
        {2,
         "ADDED MASS AND DAMPING DUE TO SWAY ",
         "     A22       A42       A62       B22       B42       B62  ",
         "  M        ML         ML       M/T       ML/T      ML/T",
         {2, 4, 6}},
        {2,
         "ADDED MASS AND DAMPING DUE TO HEAVE",
         "     A13       A33       A53       B13       B33       B53  ",
         "  M         M         ML       M/T       M/T       ML/T",
         {1, 3, 5}},
        {2,
         "ADDED MASS AND DAMPING DUE TO ROLL (in radians)",
         "     A24       A44       A64       B24       B44       B64  ",
         "  ML       ML2       ML2       ML/T      ML2/T     ML2/T",
         {2, 4, 6}},
        {2,
         "ADDED MASS AND DAMPING DUE TO PITCH (in radians)",
         "     A15       A35       A55       B15       B35       B55  ",
         "  ML        ML       ML2       ML/T      ML/T      ML2/T",
         {1, 3, 5}},
        {2,
         "ADDED MASS AND DAMPING DUE TO YAW (in radians)",
         "     A26       A46       A66       B26       B46       B66  ",
         "  ML       ML2       ML2       ML/T      ML2/T     ML2/T",
         {2, 4, 6}},
    };
    // Any mode outside 2 to 6 is treated as surge, which keeps the table index within 0 to 5.
    const int32_t m = mode >= 2 && mode <= 6 ? mode : 1;
    const Forced& t = tables[m - 1];
    const std::string r = rule(5, 74);
    empty(t.empty);
    line(r);
    line(blanks(m == 6 ? 21 : 20) + t.title);
    line(r);
    line(blanks(14) + "Moments wrt : (x,y,z) = (" + point_);
    line(r);
    line(blanks(6) + "Speed  Omega" + t.columns);
    line("");
    line(r);
    line(blanks(22) + t.units);
    line(r);
    const FourierArrays& f = fourier_arrays;
    const float cos_beta = std::cos(heading_);
    for (int32_t i = 1; i <= ncomp_; ++i) {
      const int32_t j = offset_ + i, q = f.entry_column(j);
      const float w = f.entry_omega(j);
      // The Omega column shows the frequency of encounter, not the stored wave frequency. With w =
      // 1, speed 2, GRAV 9.81 and a heading of pi, the cosine is -1 and the result is 1 + 2 /
      // 9.81, about 1.204. GRAV must not be zero, and heading must be in radians.
      const float we = w - (cos_beta * speed_ * w * w) / GRAV;
      std::string row = rt::format("(4X,F7.3,F7.3)", speed_, we);
      // The indices are response mode, column, forced mode. All three added masses go out before
      // the dampings, to match the A columns standing left of the B columns.
      for (const int32_t c : t.c) row += rt::format("(ES10.2)", f.added_mass(c, q, m));
      for (const int32_t c : t.c) row += rt::format("(ES10.2)", f.damping(c, q, m));
      line(row);
    }
  }

 private:
  int32_t unit_;
  float speed_, heading_;
  int32_t ncomp_, offset_;
  std::string point_;
};

}  // namespace

// Kind 3 prints six motion tables, kind 2 prints two exciting force tables, and any other kind
// prints one radiation table for MODE. MODE and GRAV matter only in that last case.
void print_motion_amplitudes(int32_t unit, float speed, float heading, int32_t ncomp,
                             int32_t period_offset, float XMTN, float YMTN, float ZMTN,
                             int32_t run_kind, int32_t MODE, float GRAV) {
  const FourierArrays& f = fourier_arrays;
  const FourierScalars& s = fourier_scalars;
  MotionPrinter p(unit, speed, heading, ncomp, period_offset, XMTN, YMTN, ZMTN);
  if (run_kind == 3) {
    // Only what the motion analysis still holds (it releases its arrays
    // when it fails).
    if (!s.do_motion_means || !f.disp_rao.allocated() || !f.vel_rao.allocated() ||
        !f.acc_rao.allocated())
      return;
    const std::string at = blanks(12) + "Translations at : (x,y,z) = (";
    const std::string c135 = "|M1|    <M1     |M3|    <M3     |M5|    <M5";
    const std::string c246 = "|M2|    <M2     |M4|    <M4     |M6|    <M6";
    // Displacement, velocity and acceleration each get an odd-mode and an even-mode table. Title,
    // units and array must change together, as nothing checks that they agree.
    const Table tables[6] = {
        {4,
         blanks(23) + "MOTION AMPLITUDES IN SURGE-HEAVE-PITCH",
         c135,
         " L/L    deg      L/L    deg     deg/L   deg",
         &f.disp_rao,
         {1, 3, 5}},
        {2,
         blanks(25) + "MOTION AMPLITUDES IN SWAY-ROLL-YAW",
         c246,
         " L/L    deg     deg/L   deg     deg/L   deg",
         &f.disp_rao,
         {2, 4, 6}},
        {2,
         blanks(23) + "VELOCITY AMPLITUDES IN SURGE-HEAVE-PITCH",
         c135,
         "L/TL    deg     L/TL    deg    deg/TL   deg",
         &f.vel_rao,
         {1, 3, 5}},
        {2,
         blanks(25) + "VELOCITY AMPLITUDES IN SWAY-ROLL-YAW",
         c246,
         "L/TL    deg    deg/TL   deg    deg/TL   deg",
         &f.vel_rao,
         {2, 4, 6}},
        {2,
         blanks(23) + "ACCELERATION AMPLITUDES IN SURGE-HEAVE-PITCH",
         c135,
         "1/T2    deg     1/T2    deg   deg/T2L   deg",
         &f.acc_rao,
         {1, 3, 5}},
        {2,
         blanks(25) + "ACCELERATION AMPLITUDES IN SWAY-ROLL-YAW",
         c246,
         "1/T2    deg   deg/T2L   deg    deg/T2L   deg",
         &f.acc_rao,
         {2, 4, 6}},
    };
    for (const Table& t : tables) p.complex_table(t, at);
  } else if (run_kind == 2) {
    if (!s.do_rigid_motions || !f.exc_force.allocated()) return;
    const std::string wrt = blanks(14) + "Moments wrt : (x,y,z) = (";
    const Table tables[2] = {
        {2,
         blanks(24) + "EXCITING FORCES IN SURGE-HEAVE-PITCH",
         "|X1|    <X1     |X3|    <X3     |X5|    <X5",
         "M/T2    deg     M/T2    deg    M/LT2   deg",
         &f.exc_force,
         {1, 3, 5}},
        {2,
         blanks(26) + "EXCITING FORCES IN SWAY-ROLL-YAW",
         "|X2|    <X2     |X4|    <X4     |X6|    <X6",
         "M/T2    deg    M/LT2    deg    M/LT2   deg",
         &f.exc_force,
         {2, 4, 6}},
    };
    for (const Table& t : tables) p.complex_table(t, wrt);
  } else {
    // Added mass and damping share each row, so both arrays are required before anything is
    // written.
    if (!s.do_rigid_motions || !f.added_mass.allocated() || !f.damping.allocated()) return;
    p.radiation_table(MODE, GRAV);
  }
}

// Rows run by period, then heading, then panel, with the panel changing fastest. The table in the
// prout file and the .5pd lines are switched on independently of each other.
void print_diffraction_pressures(float DENSITY, float GRAV) {
  const FourierArrays& f = fourier_arrays;
  const FourierScalars& s = fourier_scalars;
  if (!f.detail_pressures.allocated() || !f.detail_freqs.allocated()) return;
  // The frequency list sets the number of periods, so the third dimension of the pressure array
  // has to hold at least that many.
  const auto N = static_cast<int32_t>(f.detail_freqs.size());
  const auto H = static_cast<int32_t>(f.detail_pressures.extent(2));
  const auto P = static_cast<int32_t>(f.detail_pressures.extent(1));
  // Divisor for the .5pd values only; the table keeps the pressures as stored. With density 1000
  // and GRAV 9.81 it is 9810, so a pressure of 4905 is written as 0.5. It must not be zero.
  const float u = DENSITY * GRAV;
  const float two_pi = 2.0f * s.pi;
  constexpr const char* routine = "print_diffraction_pressures";
  auto line = [&](int32_t unit, const std::string& text) {
    checked(unit, rt::write_fmt(unit, "(A)", text), routine);
  };
  const bool table = s.common_npress > 0 && result_files.is_open(prout_unit);
  if (table) {
    const std::string r = rule(7, 92);
    for (int i = 0; i < 4; ++i) line(prout_unit, "");
    line(prout_unit, r);
    line(prout_unit, blanks(26) + "  Diffraction PRESSURES              ");
    line(prout_unit, r);
    line(prout_unit, blanks(10) +
                         " Period   heading      M        PanelID       |Pressure|    <Press     "
                         "REAL       IMAG");
    line(prout_unit, r);
  }
  // A closed .5pd file is not an error: a warning is printed, its own write status is ignored, and
  // the run goes on.
  const bool lines_5pd = result_files.is_open(pressure_5p_unit);
  if (!lines_5pd)
    (void)rt::write_list(print_unit,
                         "WARNING: No .5pd file is open: the diffraction pressures go to no file");
  for (int32_t p = 1; p <= N; ++p) {
    const float T = two_pi / f.detail_freqs(p);
    for (int32_t h = 1; h <= H; ++h) {
      // Pressure columns beyond the end of the heading list are still printed, with a heading of 0
      // degrees, which avoids reading past that list.
      const float beta =
          h <= static_cast<int32_t>(f.headings.size()) ? degrees_of(f.headings(h)) : 0.0f;
      for (int32_t k = 1; k <= P; ++k) {
        const complex_f z = f.detail_pressures(k, h, p);
        const float amplitude = amplitude_of(z);
        const float phase = input::vector_angle_deg(z);
        if (table)
          line(prout_unit,
               rt::format("(10X,F8.3,1X,F8.3,1X,I6,1X,I12,6X,ES12.3,2X,I6,2X,ES12.3,2X,ES12.3)", T,
                          beta, 1, k, amplitude, rounded(phase), z.real(), z.imag()));
        // Modulus and both parts are scaled by u, but the phase is not, since dividing by a
        // positive number leaves the angle unchanged. It also keeps its decimals here, whereas the
        // table rounds it to whole degrees.
        if (lines_5pd)
          line(pressure_5p_unit, rt::format("(E14.6,E14.6,I3,I6,4ES14.6)", T, beta, 1, k,
                                            amplitude / u, phase, z.real() / u, z.imag() / u));
      }
    }
  }
  if (table) line(prout_unit, rule(7, 87));
}

}  // namespace tavik::fourier

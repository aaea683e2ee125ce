#include "solve/waves/sea_file.hpp"

#include <cmath>
#include <initializer_list>
#include <new>

#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/waves/wave_file_errors.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {
namespace {

constexpr float pi = 3.1415927f;
constexpr float two_pi = 6.2831855f;
constexpr double two_pi_double = 6.2831854820251465;
constexpr int32_t sea_keyword_status = 6;

bool starts(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}
std::string_view columns(std::string_view s, size_t from, size_t to) {
  return from - 1 < s.size() ? s.substr(from - 1, to - from + 1) : std::string_view();
}
bool blank(std::string_view s) {
  return s.find_first_not_of(" \t") == std::string_view::npos;
}
bool descriptive(std::string_view s) {
  for (const char* p :
       {"funit", "dunit", "dconv", "seed:", "amp m", "phase", "dir m", "durat", "sourc", "ident"})
    if (starts(s, p)) return true;
  return false;
}

// Which of the values stands from column 8 of a keyword line; none is the
// keyword error (status 6).
size_t keyword_value(std::string_view s, std::initializer_list<std::string_view> values,
                     int32_t out, const char* error) {
  size_t i = 0;
  for (const std::string_view v : values) {
    if (columns(s, 8, 7 + v.size()) == v) return i;
    ++i;
  }
  wave_line(out, error);
  support::exit_program(sea_keyword_status);
}

// The next line of the file, cut to 80 characters; false at the end or a
// read error.
bool next_line(int32_t u, std::string& s) {
  if (!rt::read_text_record(u, s).ok()) return false;
  if (s.size() > 80) s.resize(80);
  return true;
}

void rewind(int32_t out, int32_t u, const std::string& file, std::string_view routine) {
  const rt::IoStatus s = rt::rewind_unit(u);
  if (!s.ok()) wave_stop_unreadable(out, routine, "the start", file, s);
}

}  // namespace

SeaFile read_sea_file(int32_t u, int32_t out, const std::string& file, float t0,
                      std::string_view routine, SeaRows rows) {
  SeaFile sea;
  const bool per_record = rows == SeaRows::one_per_record;
  // Keyword pass.
  double wf = 0;
  float xf = 0;
  bool nautical = false, has_funit = false, has_dunit = false, has_dconv = false;
  std::string s;
  while (next_line(u, s)) {
    if (!per_record && starts(s, "duration")) {
      const size_t at = s.rfind("duration:");
      const std::string_view value =
          at == std::string::npos ? columns(s, 9, s.size()) : std::string_view(s).substr(at + 9);
      float d = 0;
      if (!rt::read_list_from(value, d).ok() || !std::isfinite(d))
        wave_stop_in_file(out, routine, "Not able to read the duration of the SEA file " + file);
      sea.duration = d;
    } else if (starts(s, "funit")) {
      has_funit = true;
      wf = keyword_value(
               s, {"Hz", "rad/s"}, out,
               " Error: Neither Hz nor rad/s can be found during reading funit in SEA file.") == 0
               ? two_pi_double
               : 1.0;
    } else if (starts(s, "dunit")) {
      has_dunit = true;
      xf = keyword_value(
               s, {"deg", "rad"}, out,
               " Error: Neither deg nor rad can be found during reading dunit in SEA file.") == 0
               ? 0.017453292f
               : 1.0f;
    } else if (starts(s, "dconv")) {
      has_dconv = true;
      nautical =
          keyword_value(s, {"naut", "cart"}, out,
                        " Error: Neither naut nor cart can be found during reading dconv in SEA "
                        "file.") == 0;
    }
  }
  if (!has_funit) wave_line(out, " Error: funit can not be found in SEA file.");
  if (!has_dunit) wave_line(out, " Error: dunit can not be found in SEA file.");
  if (!has_dconv) wave_line(out, " Error: dconv can not be found in SEA file.");
  if (!has_funit || !has_dunit || !has_dconv) support::exit_program(sea_keyword_status);

  // Count pass: the rows of the one "components" block.
  rewind(out, u, file, routine);
  int32_t c = -1;
  int32_t line_number = 0, start_line = 0;
  while (next_line(u, s)) {
    ++line_number;
    if (descriptive(s)) continue;
    if (!blank(s) && c >= 0) ++c;
    if (columns(s, 1, 10) == "components") {
      if (c >= 0) {
        wave_stop_in_file(out, routine,
                          "A second \"components\" block (line " + std::to_string(line_number) +
                              ") in the SEA file " + file +
                              "; the file may hold one block of wave components only.");
      }
      c = 0, start_line = line_number;
    }
  }
  if (c <= 0) wave_stop(out, "ERROR: no wave component was defined in SEA file.");
  try {
    sea.components.resize(static_cast<size_t>(c));
  } catch (const std::bad_alloc&) {
    wave_line(out, "ERROR: Can't Allocate required memory");
    wave_stop(out, "       use iwave_model=3");
  }

  // Reading pass.
  rewind(out, u, file, routine);
  for (int32_t r = 1; r <= start_line; ++r) (void)next_line(u, s);
  for (int32_t i = 1; i <= c; ++i) {
    double f = 0;
    float a = 0, dir = 0, p = 0;
    if (per_record) {
      const std::string where =
          "record " + std::to_string(start_line + i) + " of the SEA file " + file;
      if (!next_line(u, s))
        wave_stop_in_file(out, routine, "Not able to read " + where + ": the file ends early");
      if (blank(s) || descriptive(s) || !rt::read_list_from(s, f, a, dir, p).ok())
        wave_stop_in_file(
            out, routine,
            "Wave component " + std::to_string(i) + " is not four numbers: " + where +
                "; the component records must follow the \"components\" record directly.");
      if (!std::isfinite(f) || !std::isfinite(a) || !std::isfinite(dir) || !std::isfinite(p) ||
          !(f > 0))
        wave_stop_in_file(out, routine,
                          "The frequency, amplitude, direction or phase of " + where +
                              " is not a finite number, or the frequency is not positive.");
    } else {
      const rt::IoStatus st = rt::read_list(u, f, a, dir, p);
      const std::string row = "wave component row " + std::to_string(i);
      if (!st.ok()) wave_stop_unreadable(out, routine, row, file, st);
      wave_check_finite(out, routine, row, file, {f, a, dir, p});
      if (!(f > 0))
        wave_stop_in_file(out, routine,
                          "The frequency of " + row + " of the file " + file + " is not positive.");
    }
    SeaComponent& k = sea.components[static_cast<size_t>(i - 1)];
    const float dd = xf * dir;
    k.heading = nautical ? two_pi - dd : (dd >= 0.0f && dd <= pi ? dd + pi : dd - pi);
    k.frequency = f;
    k.direction = dir;
    k.omega = static_cast<float>(f * wf);
    const float q = t0 != 0.0f ? std::fmod(k.omega * t0 + p, two_pi) : p;
    k.phase = q < 0.0f ? -q : two_pi - q;
    k.amplitude = a;
  }
  (void)rt::close_unit(u);  // an input file: its close status is not needed
  return sea;
}

}  // namespace tavik::waves

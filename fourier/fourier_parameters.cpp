/*
 * Settles the parameters of a Fourier run in the shared fourier_scalars and leaves the run list
 * open for the caller. The keyword RUNS picks the source: left out or blank, the parameters come
 * from other command-line keywords; given, they come from a namelist in the run's input file. Both
 * paths overwrite only what the user supplies, so the values already in fourier_scalars act as
 * defaults. The merged values are then checked and echoed before the run list is opened. The
 * namelist path must close the input unit first, because the run list is opened on the same unit.
 */
#include "fourier/fourier_parameters.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "fourier/fourier_records.hpp"
#include "fourier/harmonic_fit.hpp"
#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/namelist.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/command_line.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/run/text_utils.hpp"

namespace tavik::fourier {

namespace {

constexpr size_t runs_length = 200;
// Width of the codes DIS, VEL and ACC, which echo_arguments compares exactly.
constexpr size_t rao_use_length = 3;

constexpr const char* routine = "read_fourier_parameters";

// Callers rely on this not returning: they carry on without a return of their own after a refusal.
[[noreturn]] void refuse(int32_t print_unit, const std::string& what) {
  (void)rt::write_list(print_unit, std::string("ERROR: Error detected in ") + routine + ":");
  (void)rt::write_list(print_unit, what);
  support::error_stop();
}

// A keyword given with a value that is no number is refused: the run would
// otherwise go on with the default as if the keyword had not been given.
void take_int(std::string_view keyword, int32_t& member) {
  // The value goes through a local, so the member changes only on status 0. Any status other than
  // 0 and -1 leaves the default in place. The listing unit is the program-wide print_unit, as none
  // is passed in.
  int32_t value = 0, status = 0;
  support::GetKnownArgInt(keyword, value, status);
  if (status == 0) member = value;
  if (status == -1)
    refuse(print_unit, "The value of /" + std::string(keyword) + " is no whole number.");
}

void take_real(std::string_view keyword, float& member) {
  float value = 0.0f;
  int32_t status = 0;
  support::GetKnownArgReal(keyword, value, status);
  if (status == 0) member = value;
  // Two statuses lead to refusal here, against one in take_int, since a real can also be read and
  // yet not be finite.
  if (status == -1 || status == -3)
    refuse(print_unit, "The value of /" + std::string(keyword) + " is no finite number.");
}

// The analysis window spans NCYC2 periods of the lowest encounter frequency:
// fewer than one leaves no period to fit. The scales divide lengths and
// masses of the interface files.
void check_parameters(int32_t print_unit, const FourierScalars& s, bool keywords) {
  // Messages use the spelling the user typed: /CYCLES on the command line, NCYC2 in the namelist.
  auto name = [&](const char* keyword, const char* member) {
    return keywords ? std::string("/") + keyword : std::string(member);
  };
  if (s.NCYC2 < 1)
    refuse(print_unit, name("CYCLES", "NCYC2") + " = " + std::to_string(s.NCYC2) +
                           ": the analysis needs at least one cycle.");
  // Writing the test as !(value > 0) also refuses NaN, for which every comparison is false;
  // isfinite then catches infinity.
  for (const auto& [keyword, value] :
       {std::pair{"LENGTH_SCALE", s.LENGTH_SCALE}, std::pair{"MASS_SCALE", s.MASS_SCALE}})
    if (!(value > 0.0f) || !std::isfinite(value))
      refuse(print_unit, name(keyword, keyword) + " = " +
                             std::string(rt::trim(rt::list_directed_value(value))) +
                             ": a scale factor must be a positive number.");
}

// Pads or cuts to three characters before raising the case, so that "dis" becomes "DIS" and
// matches the comparisons in echo_arguments.
void upper_rao_use(FourierScalars& s) {
  s.RAO_USE = rt::fixed(s.RAO_USE, rao_use_length);
  support::UPCASE(s.RAO_USE, static_cast<int32_t>(rao_use_length));
}

void read_keywords(int32_t print_unit, FourierScalars& s) {
  take_int("MIRROR", s.IMIRR);
  take_real("LENGTH_SCALE", s.LENGTH_SCALE);
  take_real("MASS_SCALE", s.MASS_SCALE);
  take_int("NFREQS", s.NFREQS);
  // Only the upper end is limited: 250 becomes 201 with a warning, while 0 passes through and
  // keeps its meaning of taking the frequencies from the first heading.
  if (s.NFREQS > max_output_frequencies) {
    s.NFREQS = max_output_frequencies;
    (void)rt::write_list(print_unit, "WARNING: NFREQS reduced to 201 - maximum allowed value");
  }
  take_int("LOAD_NFREQS", s.NFREQS_LOAD);
  take_int("HARMONICS", s.NW2);
  take_int("CYCLES", s.NCYC2);
  take_int("INTER", s.INTER);
  read_extra_periods();
  take_int("FILTER", s.NFILTER);
  std::string use(rao_use_length, ' ');
  int32_t status = 0;
  support::GetKnownArg("USE", use, status);
  // A USE keyword given with a blank value selects ACC; without the keyword the member keeps its
  // earlier value.
  if (status == 0) s.RAO_USE = rt::trim_right(use).empty() ? "ACC" : use;
  upper_rao_use(s);
}

// Opens the file named exactly, else name + ".inp"; false when neither opens.
bool open_exact_or_inp(int32_t unit, const std::string& name) {
  rt::OpenSpec spec;
  spec.file = name;
  spec.status = rt::FileStatus::Old;
  // The exact name wins, so a name that already carries its extension opens here and the ".inp"
  // attempt is not made.
  if (rt::open_unit(unit, spec).ok()) return true;
  int32_t ierr = 0;
  support::OPNFIL(unit, "", name, ".inp", "OLD", "FORMATTED", ierr);
  // A negative ierr is the only outcome counted as failure.
  return ierr >= 0;
}

void read_namelist(int32_t input_unit, int32_t print_unit, const std::string& run_name,
                   FourierScalars& s) {
  input::check_input_exists(run_name + ".inp", print_unit);
  if (!open_exact_or_inp(input_unit, run_name)) {
    (void)rt::write_list(print_unit, "ERROR: Unable to open input file", run_name);
    support::error_stop();
  }
  // The group reads the list into an rt array, so EXTRA is copied in first and back after the
  // read. Entries the file does not set thereby keep their earlier values.
  rt::FArray<float, 1> extra(max_extra_frequencies);
  for (int32_t i = 1; i <= max_extra_frequencies; ++i)
    extra(i) = s.EXTRA[static_cast<size_t>(i - 1)];
  // The member is registered below with a width of three, so it is brought to that length first.
  s.RAO_USE = rt::fixed(s.RAO_USE, rao_use_length);
  rt::Namelist group("FOURIER_PARAMETERS");
  group.add("IMIRR", s.IMIRR)
      .add("LENGTH_SCALE", s.LENGTH_SCALE)
      .add("MASS_SCALE", s.MASS_SCALE)
      .add("NFREQS", s.NFREQS)
      .add("NFREQS_LOAD", s.NFREQS_LOAD)
      .add("INTER", s.INTER)
      .add("NW2", s.NW2)
      .add("NCYC2", s.NCYC2)
      .add("RAO_USE", s.RAO_USE, rao_use_length)
      .add("NFILTER", s.NFILTER)
      .add("NEXTRA", s.NEXTRA)
      .add("EXTRA", extra)
      .add("WRITE5PFILE", s.WRITE5PFILE)
      .add("HS_REMOVED", s.HS_REMOVED)
      .finite_only();
  const rt::NamelistStatus st = group.read(input_unit);
  if (!st.ok()) {
    (void)rt::write_list(print_unit, "ERROR: Error in namelist");
    if (!st.message.empty()) (void)rt::write_list(print_unit, st.message);
    (void)rt::close_unit(input_unit);
    support::error_stop();
  }
  // Repeated after the read because the file may give the code in lower case.
  upper_rao_use(s);
  // The count follows the list, whatever the file gave: up to the first zero.
  for (int32_t i = 1; i <= max_extra_frequencies; ++i)
    s.EXTRA[static_cast<size_t>(i - 1)] = extra(i);
  // Zeros mark the unused tail. With EXTRA = 0.4, 0.6, 0, ... the first zero is at index 2, so
  // NEXTRA becomes 2 even if the group set it to 5; a list without zeros counts as 10.
  s.NEXTRA =
      extra(max_extra_frequencies) > 0.0f
          ? max_extra_frequencies
          : static_cast<int32_t>(std::find(s.EXTRA.begin(), s.EXTRA.end(), 0.0f) - s.EXTRA.begin());
  (void)rt::close_unit(input_unit);
}

void echo_arguments(int32_t print_unit, const std::string& run_name, const std::string& runs,
                    const std::string& rao_use) {
  (void)rt::write_list(print_unit, "===== ARGUMENTS =====");
  (void)rt::write_list(print_unit, "input=" + std::string(rt::trim_right(run_name)));
  (void)rt::write_list(print_unit, "runs=" + std::string(rt::trim_right(runs)));
  (void)rt::write_list(print_unit, " ");
  if (rao_use == "DIS")
    (void)rt::write_list(print_unit, "Rigid body motions from displacement time records");
  if (rao_use == "VEL")
    (void)rt::write_list(print_unit, "Rigid body motions from velocity time records");
  if (rao_use == "ACC")
    (void)rt::write_list(print_unit, "Rigid body motions from acceleration time records");
  (void)rt::write_list(print_unit);
}

}  // namespace

void read_fourier_parameters(int32_t input_unit, int32_t print_unit, const std::string& run_name) {
  FourierScalars& s = fourier_scalars;
  const std::string name(rt::trim_right(run_name));
  std::string runs(runs_length, ' ');
  int32_t status = 0;
  support::GetKnownArg("RUNS", runs, status);
  // The buffer starts blank, so an absent RUNS and a blank one both trim to an empty string and
  // select the keywords.
  runs = std::string(rt::trim_right(runs));
  const bool from_keywords = runs.empty();
  if (from_keywords) {
    read_keywords(print_unit, s);
    // Without RUNS the input file itself holds the run list: for the run name "ship" the list is
    // sought as "ship", then "ship.inp".
    runs = name;
  } else {
    read_namelist(input_unit, print_unit, name, s);
  }
  // Runs after either path, so keyword and namelist values meet the same limits, and a refused
  // value stops the run before the run list is opened.
  check_parameters(print_unit, s, from_keywords);
  echo_arguments(print_unit, name, runs, s.RAO_USE);

  input::check_input_exists(runs + ".inp", print_unit);
  // On success the unit stays open on purpose, since the caller reads the run list from it.
  if (!open_exact_or_inp(input_unit, runs)) {
    (void)rt::write_list(print_unit, "ERROR: Unable to open rundata file");
    support::error_stop();
  }
}

}  // namespace tavik::fourier

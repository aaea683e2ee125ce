#include "fourier/fourier_main.hpp"

#include <string_view>

#include "fourier/fourier_parameters.hpp"
#include "fourier/fourier_records.hpp"
#include "geometry/transforms/transforms.hpp"
#include "runtime/text.hpp"
#include "support/run/command_line.hpp"
#include "support/run/banner.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/run/named_values.hpp"
#include "support/run/run_startup.hpp"

namespace tavik::fourier {

namespace {

constexpr size_t run_name_length = 96;

// The value of INPUT, or "fourier" when it is absent or blank.
std::string run_name_from_keywords() {
  std::string value(run_name_length, ' ');
  int32_t status = 0;
  support::GetKnownArg("INPUT", value, status);
  const std::string name(rt::trim_right(value));
  return name.empty() ? "fourier" : name;
}

}  // namespace

FourierIdentity fourier_ident() {
  return {rt::fixed("TAVIK_FOURIER", 13),
          rt::fixed("Transform from time domain to frequency domain", 100),
          rt::fixed(geometry::get_version_text(), 10),
          std::string(10, ' '),
          std::string(100, ' '),
          rt::fixed(support::build_date_text(__DATE__), 11)};
}

void fourier_main() {
  fourier_scalars = {};
  fourier_arrays = {};
  const FourierIdentity id = fourier_ident();
  int32_t in = input_unit, out = print_unit;
  support::UNITPR(1, in, out);
  const std::string run_name = run_name_from_keywords();

  std::string listing = run_name + ".LIS";
  support::NAMSTR("PUT", "OUTNAME", listing);
  int32_t status = 0;
  support::PRGINI({rt::trim_right(id.name), rt::trim_right(id.title), id.version, id.text1,
                   id.text2, id.date, "SHORT"},
                  status);
  // The echo of every run's input; a run that cannot write it loses only
  // the echo, as the solver-input reader reports its own failures.
  int32_t ierr = 0;
  support::OPNFIL(echo_unit, "", run_name, ".log_inp", "NEW", "FORMATTED", ierr);

  read_fourier_parameters(input_unit, print_unit, run_name);

  support::stop_not_provided(print_unit, "The reading of the solver runs of the run list");
}

}  // namespace tavik::fourier

#include "support/toolkit/machine_report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "runtime/format.hpp"

namespace tavik::support {

namespace {

// Writes records to one unit and keeps the first failure.
struct Report {
  int32_t unit;
  rt::IoStatus status;
  template <class... A>
  void line(std::string_view fmt, const A&... args) {
    if (!status.ok()) return;
    status = rt::write_fmt(unit, fmt, args...);
  }
};

// A label of the report: "NAME(x)" padded to 16 columns, then ": ".
std::string label(std::string_view name, std::string_view variable) {
  std::string text(name);
  text += '(';
  text += variable;
  text += ')';
  text.resize(16, ' ');
  return text + ": ";
}

// The ten model parameters of the default real. The report's double-precision
// block shows the same values: its variable is a default real too.
void real_block(Report& r, std::string_view suffix) {
  using F = std::numeric_limits<float>;
  const std::string x = "x" + std::string(suffix);
  const int32_t digits = F::digits;
  const float epsilon = F::epsilon();
  const float huge = F::max();
  const float tiny = F::min();
  const int32_t maxexponent = F::max_exponent;
  const int32_t minexponent = F::min_exponent;
  const int32_t precision = F::digits10;
  const int32_t radix = F::radix;
  const int32_t range = std::min(F::max_exponent10, -F::min_exponent10);
  const int32_t kind = sizeof(float);
  r.line("(5X,A,I10)", std::string_view(label("DIGITS", x)), digits);
  r.line("(5X,A,1PE13.5)", std::string_view(label("EPSILON", x)), epsilon);
  r.line("(5X,A,1PE13.5)", std::string_view(label("HUGE", x)), huge);
  r.line("(5X,A,1PE13.5)", std::string_view(label("TINY", x)), tiny);
  r.line("(5X,A,I10)", std::string_view(label("MAXEXPONENT", x)), maxexponent);
  r.line("(5X,A,I10)", std::string_view(label("MINEXPONENT", x)), minexponent);
  r.line("(5X,A,I10)", std::string_view(label("PRECISION", x)), precision);
  r.line("(5X,A,I10)", std::string_view(label("RADIX", x)), radix);
  r.line("(5X,A,I10)", std::string_view(label("RANGE", x)), range);
  r.line("(5X,A,I10)", std::string_view(label("KIND", x)), kind);
}

void integer_block(Report& r, std::string_view title, std::string_view suffix) {
  using I = std::numeric_limits<int32_t>;
  const int32_t digits = I::digits;
  const int32_t huge = I::max();
  const int32_t range = I::digits10;
  const int32_t kind = sizeof(int32_t);
  r.line("(5X)");
  r.line("(5X,A)", title);
  r.line("(5X,A,I10)", std::string_view(label("DIGITS", suffix)), digits);
  r.line("(5X,A,I20)", std::string_view(label("HUGE", suffix)), huge);
  r.line("(5X,A,I10)", std::string_view(label("RANGE", suffix)), range);
  r.line("(5X,A,I10)", std::string_view(label("KIND", suffix)), kind);
}

// The largest n up to which every integer survives the round trip through
// the default real, and which conversion back fails first.
void accuracy_line(Report& r) {
  for (int32_t n = 1;; ++n) {
    const float x = static_cast<float>(n);
    const int32_t truncated = static_cast<int32_t>(x);
    const int32_t nearest = static_cast<int32_t>(std::lround(x));
    if (truncated != n || nearest != n) {
      const int32_t accurate = n - 1;
      r.line("(5X,A,I10)",
             std::string_view(truncated != n ? "Accurate int(real): " : "Accurate nint(real): "),
             accurate);
      return;
    }
  }
}

}  // namespace

rt::IoStatus PRMACH(int32_t IUNIT) {
  Report r{IUNIT, {}};
  r.line("(5X)");
  r.line("(5X,A)", std::string_view("==== Default Real (single precision) ==== "));
  real_block(r, "");
  accuracy_line(r);
  r.line("(5X)");
  r.line("(5X,A)", std::string_view("===== Double Precision ===== "));
  real_block(r, "d");
  integer_block(r, "===== Single Integer ===== ", "is");
  integer_block(r, "===== Default Integer ===== ", "ik");
  integer_block(r, "===== Large  Integer ===== ", "id");
  // 9 * 10**k in 32-bit integer arithmetic: the last one wraps.
  uint32_t power = 1;
  for (int32_t k = 1; k <= 9; ++k) {
    power *= 10u;
    const int32_t value = static_cast<int32_t>(9u * power);
    r.line("(5X,A,I2,A,I20)", std::string_view("VALUE 9*10**"), k, std::string_view(" :"), value);
  }
  return r.status;
}

}  // namespace tavik::support

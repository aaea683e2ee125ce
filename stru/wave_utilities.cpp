/*
 * Turns one given wave quantity into the other three, sorts a list together with its index, and
 * prints a line cut to the page width. The three functions do not call each other and keep no
 * state; results go back through references and spans.
 */
#include "stru/wave_utilities.hpp"

#include <cmath>
#include <utility>

#include "input/numerical_utils.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"

namespace tavik::stru {

namespace {
constexpr float two_pi = 6.2831855f;
}

void WAVPAR(float VALUE, int32_t IOPT, float H, float G, float THRESH, float& WAVLEN, float& PERIOD,
            float& OMEGA, float& WAVENUM, int32_t& COUNT) {
  auto zero = [&] { WAVLEN = PERIOD = OMEGA = WAVENUM = 0.0f; };
  // A NaN fails VALUE > THRESH and so ends in the zeros too. COUNT then stays as the caller had
  // it.
  if (!(VALUE > THRESH) || IOPT < 0 || IOPT > 3) {
    zero();
    return;
  }
  if (IOPT == 0 || IOPT == 3) {
    if (IOPT == 0) {
      WAVLEN = VALUE;
      WAVENUM = two_pi / WAVLEN;
    } else {
      WAVENUM = VALUE;
      WAVLEN = two_pi / WAVENUM;
    }
    // For large WAVENUM * H the tanh goes to 1 and both forms agree.
    OMEGA = THRESH < H ? std::sqrt(G * WAVENUM * std::tanh(WAVENUM * H)) : std::sqrt(G * WAVENUM);
    PERIOD = two_pi / OMEGA;
    return;
  }
  if (IOPT == 1) {
    PERIOD = VALUE;
    OMEGA = two_pi / PERIOD;
  } else {
    OMEGA = VALUE;
    PERIOD = two_pi / OMEGA;
  }
  COUNT = 0;
  input::WAVNUM(OMEGA, WAVENUM, G, H, THRESH, COUNT);
  // A count of 1000 or more is taken as no solution, and the given quantity is zeroed with the
  // rest.
  if (COUNT < 1000)
    WAVLEN = two_pi / WAVENUM;
  else
    zero();
}

void SORTRI(int32_t IOPT, int32_t N, std::span<float> VALUES, std::span<int32_t> INDEX) {
  for (int32_t i = 1; i <= N; ++i) INDEX[static_cast<size_t>(i - 1)] = i;
  for (int32_t i = 1; i < N; ++i)
    for (int32_t j = i + 1; j <= N; ++j) {
      float& a = VALUES[static_cast<size_t>(i - 1)];
      float& b = VALUES[static_cast<size_t>(j - 1)];
      // In descending order the values 2, 2 are exchanged once and leave INDEX as 2, 1.
      const bool swap = IOPT == 1 ? a > b : a <= b;
      if (!swap) continue;
      std::swap(a, b);
      std::swap(INDEX[static_cast<size_t>(i - 1)], INDEX[static_cast<size_t>(j - 1)]);
    }
}

void PRTMOD(int32_t unit, std::string& LINE) {
  const int32_t length = static_cast<int32_t>(LINE.size());
  int32_t l = length;
  if (l > 132) {
    for (int k = 0; k < 3; ++k) (void)rt::write_text_record(unit, "");
    (void)rt::write_text_record(unit, "  ***WARNING*** FROM PRINT MODULE. ");
    (void)rt::write_text_record(
        unit, rt::format("(A,I4,A,I4)", " NEXT LINE HAS ", l, " CHARACTERS - TRUNCATED TO", 132));
    l = 131;
  } else if (l == 132) {
    // A line of exactly 132 loses its last character without a warning, since the leading blank
    // takes one place.
    l = 131;
  }
  (void)rt::write_text_record(unit, " " + LINE.substr(0, static_cast<size_t>(l)));
  LINE.assign(static_cast<size_t>(length), ' ');
}

}  // namespace tavik::stru

#pragma once
// What the card writers of the load files share: small vector
// algebra, the occurrence table (origin, rotation into the local axes and
// its determinant per superelement occurrence), the side code of a BEUSLO
// card and the listing lines of a failed card write.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "stru/stru_state.hpp"
#include "support/toolkit/matrix_routines.hpp"
#include "support/toolkit/model_access.hpp"

namespace tavik::stru::writers {

// A wave length at most this long marks a static (zero-frequency) entry [m].
inline constexpr float zero_length = 1.0e-5f;

using Vec = std::array<float, 3>;

inline Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec plus(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline float dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// R (column by column) applied to v.
inline Vec rotate(const std::array<float, 9>& R, const Vec& v) {
  Vec out{};
  for (int i = 0; i < 3; ++i) out[i] = R[i] * v[0] + R[3 + i] * v[1] + R[6 + i] * v[2];
  return out;
}

// One occurrence of a superelement: the origin of its local axes (global
// coordinates), the rotation from global into local axes and its
// determinant (negative for a mirrored occurrence).
struct Occurrence {
  Vec origin{};
  std::array<float, 9> R{};
  float det = 1.0f;
};

inline std::vector<Occurrence> occurrence_table(int32_t U, int32_t nocc) {
  std::vector<Occurrence> t(static_cast<size_t>(std::max(nocc, 0)));
  for (int32_t i = 1; i <= nocc; ++i) {
    Occurrence& o = t[static_cast<size_t>(i - 1)];
    support::GEOCUR(U, i);
    support::GEOORG(o.origin);
    support::GEOTRA(o.R);
    std::array<float, 9> W{};
    std::array<int32_t, 3> IPIV{};
    support::MXDETM(o.R.data(), 3, W.data(), IPIV.data(), o.det);
  }
  return t;
}

// Side s of an element of S sides: s itself for one side, else 10^(S - s).
inline int32_t side_code(int32_t s, int32_t S) {
  if (S == 1) return s;
  int32_t code = 1;
  for (int32_t k = 0; k < S - s; ++k) code *= 10;
  return code;
}

inline std::string i_field(int32_t v, int w) {
  return rt::format("(I" + std::to_string(w) + ")", v);
}

inline void listing_line(std::string_view t) { (void)rt::write_text_record(print_unit, t); }

// A card could not be written: its name on the listing.
inline void card_failed(std::string_view name) {
  listing_line("        ERROR RETURN WHEN WRITING CARD =" + rt::fixed(name, 8));
}

// A BEUSLO card could not be written (what: "BEUSLO" or "TANK BEUSLO").
inline void pressure_card_failed(std::string_view what, int32_t lc, int32_t element) {
  listing_line("        ERROR RETURN WHEN WRITING " + std::string(what) + " CARD");
  listing_line("        LOADING CASE NO.= " + i_field(lc, 4));
  listing_line("        ELEMENT REFERENCE NO.= " + i_field(element, 16));
}

// The BEUSLO card of one side: load case, element X, the side's n nodes
// (at most max_side_nodes) and code, the n real values re (and with im the
// n imaginary values). Returns the card writer's status.
int32_t write_side_card(int32_t unit, float lc, int32_t X, int32_t n, int32_t code, float re,
                        const float* im, int32_t& LINO);

}  // namespace tavik::stru::writers

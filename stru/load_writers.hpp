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
#include "stru/load_files.hpp"
#include "stru/stru_state.hpp"
#include "support/run/run_outputs.hpp"
#include "support/toolkit/matrix_routines.hpp"
#include "support/toolkit/model_access.hpp"

namespace tavik::stru::writers {

// A wave length at most this long marks a static (zero-frequency) entry [m].
inline constexpr float zero_length = 1.0e-5f;

using Vec = std::array<float, 3>;

inline Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec plus(const Vec& a, const Vec& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline Vec minus(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline float dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// R (column by column) applied to v.
inline Vec rotate(const std::array<float, 9>& R, const Vec& v) {
  Vec out{};
  for (int i = 0; i < 3; ++i) out[i] = R[i] * v[0] + R[3 + i] * v[1] + R[6 + i] * v[2];
  return out;
}

// One occurrence of a superelement (its origin, rotation into local axes
// and determinant), and the table of all nocc occurrences of index U.
using Occurrence = RigidOccurrence;

inline std::vector<Occurrence> occurrence_table(int32_t U, int32_t nocc) {
  std::vector<Occurrence> t;
  t.reserve(static_cast<size_t>(std::max(nocc, 0)));
  for (int32_t i = 1; i <= nocc; ++i) t.push_back(rigid_occurrence(U, i));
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

inline void listing_line(std::string_view t) {
  (void)rt::write_text_record(print_unit, t);
}

// A card could not be written: its name on the listing.
inline void card_failed(std::string_view name) {
  listing_line("        ERROR RETURN WHEN WRITING CARD =" + rt::fixed(name, 8));
}

// Card name of NW values v in the file's form; a failed write names the
// card on the listing and gives status -12.
bool write_card(LoadCardWriter& cards, const char* name, std::span<float> v, int32_t NW,
                int32_t unit, int32_t& LINO, int32_t& status);

// The load case of a card that could not be written and what it refers to
// (reference_label, e.g. "NODE REFERENCE NO.= ", then the number).
inline void failed_card_reference(int32_t lc, std::string_view reference_label, int32_t reference) {
  listing_line("        LOADING CASE NO.= " + i_field(lc, 4));
  listing_line("        " + std::string(reference_label) + i_field(reference, 16));
}

// A BEUSLO card could not be written (what: "BEUSLO" or "TANK BEUSLO").
inline void pressure_card_failed(std::string_view what, int32_t lc, int32_t element) {
  listing_line("        ERROR RETURN WHEN WRITING " + std::string(what) + " CARD");
  failed_card_reference(lc, "ELEMENT REFERENCE NO.= ", element);
}

// The BEUSLO card of one side: load case, element X, the side's n nodes
// (at most max_side_nodes) and code, the n real values re (and with im the
// n imaginary values). Returns the card writer's status.
int32_t write_side_card(LoadCardWriter& cards, int32_t unit, float lc, int32_t X, int32_t n,
                        int32_t code, float re, const float* im, int32_t& LINO);

// The failure report of the load file being written by routine on unit
// (file: its name): a failed write, open or close names the file and the
// reason on the listing and standard error, keeps the previous file and
// sets IER to the step's code.
struct LoadFileFailure {
  std::string_view routine;
  int32_t unit;
  const std::string& file;
  int32_t& IER;
  void operator()(int32_t code, const rt::IoStatus& st) const {
    support::report_output_failure(print_unit, routine, st, file);
    support::drop_output(unit);
    IER = code;
  }
  // A card could not be written: the unit is closed first (its own error
  // named where closing fails too).
  void write_failed(int32_t code) const {
    rt::IoStatus st = rt::close_unit(unit);
    if (st.ok()) st = rt::IoStatus::error(rt::IOERR_OS, "a card could not be written");
    (*this)(code, st);
  }
};

// The BRIGAC values of occurrence o at snapshot t in its local axes: the
// lever from the occurrence's origin to the hydrodynamic origin, the
// acceleration of the hydrodynamic origin a + alpha x d + omega x (omega x d)
// (d = origin - motion reference point; without the centripetal part for
// linear snapshots) and the angular acceleration (reversed for a mirrored
// occurrence). A series that was not read counts as zero.
struct RigidAcceleration {
  Vec lever{}, linear{}, angular{};
};
RigidAcceleration rigid_acceleration(const Occurrence& o, int32_t t);

// The gravity of snapshot t in model axes (-G times the body's z axis where
// it was not read); with ISTATIC 0 only its change against the vessel at rest.
Vec snapshot_gravity(int32_t t);

}  // namespace tavik::stru::writers

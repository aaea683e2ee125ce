/*
 * Turns body motions, point forces and panel pressures into structural load cards, with a load
 * file for each superelement type that is not passed over. LOTRAN drives the run: it opens a file,
 * writes header, rigid-body and pressure cards in that order, and closes it before the next type.
 * Input comes from shared state that must be filled beforehand. Rigid-body and pressure code work
 * out load-case numbers separately, and these must agree for the loads of one wave and occurrence
 * to meet in one case. Pressure forces also gather in load_sums, which LOTRAN clears first and may
 * print last.
 */
#include "stru/load_files.hpp"

#include <array>
#include <cmath>
#include <string>

#include "input/numerical_utils.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "stru/load_cards.hpp"
#include "stru/load_writers.hpp"
#include "stru/mapping_arrays.hpp"
#include "stru/orientation.hpp"
#include "stru/panel_search.hpp"
#include "stru/side_geometry.hpp"
#include "stru/stru_state.hpp"
#include "support/results/interface_cards.hpp"
#include "support/run/run_outputs.hpp"
#include "support/toolkit/matrix_routines.hpp"
#include "support/toolkit/model_access.hpp"

namespace tavik::stru {

namespace {

constexpr float pi = 3.14159265358979f;

using writers::cross;
using writers::i_field;
using writers::Occurrence;
using writers::occurrence_table;
using writers::rotate;
using writers::side_code;
using writers::Vec;
using writers::zero_length;

void text(int32_t unit, std::string_view t) {
  (void)rt::write_text_record(unit, t);
}

float wave_number(float omega, float G, float h) {
  // A negative depth stands for deep water, where k has the closed form omega^2 / G: omega = 0.5
  // and G = 9.81 give 0.0255. Any other depth, zero included, goes to WAVNUM.
  if (h < 0.0f) return omega * omega / G;
  float k = 0.0f;
  int32_t count = 0;
  input::WAVNUM(omega, k, G, h, 1.0e-5f, count);
  return k;
}

}  // namespace

// Adds the force of a uniform complex pressure on one side, and its moment about the coordinate
// origin, to set K, wave length L and heading M. Indices outside the fixed table are dropped
// without a message, and print_load_sums shows zeros for lengths and headings beyond it.
void SUMLOD(int32_t N1, int32_t N2, int32_t N3, int32_t N4, float X, float Y, float Z,
            std::complex<float> PC, bool LREV, int32_t K, int32_t M, int32_t L) {
  if (K < 1 || K > LoadSums::sets || L < 1 || L > LoadSums::lengths || M < 1 ||
      M > LoadSums::headings)
    return;
  float A = 0.0f;
  std::array<float, 3> n{};
  ELMNAR(N1, N2, N3, N4, A, n);
  const float s = LREV ? -1.0f : 1.0f;
  std::array<std::complex<float>, 3> F{};
  // Pressure pushes against the normal n, hence the minus sign; LREV turns the force round. With A
  // = 2, PC = 3 + i and n = (0, 0, 1), Fz is -6 - 2i. At X = 1, Y = 2, Z = 0 the moments are Mx =
  // -12 - 4i and My = 6 + 2i.
  for (int c = 0; c < 3; ++c) F[c] = -s * A * PC * n[c];
  const std::array<std::complex<float>, 3> Mo{Y * F[2] - Z * F[1], Z * F[0] - X * F[2],
                                              X * F[1] - Y * F[0]};
  for (int c = 0; c < 3; ++c) {
    load_sums.at(c + 1, K, L, M) += F[c];
    load_sums.at(c + 4, K, L, M) += Mo[c];
  }
}

// ISTA, IGRA, IDYN and IACC are block positions counted from 1, not mere switches: block B starts
// at case LC1 + (B - 1) * NS, and 0 leaves that load type out.
void PRLCAS(int32_t NS, int32_t NDIR, int32_t NLEN, int32_t ICODE, int32_t NTIME, int32_t LC1,
            int32_t IGRA, int32_t ISTA, int32_t IDYN, int32_t IACC, int32_t LUNIT) {
  const std::string b18(18, ' ');
  for (const std::string& l :
       {std::string(),
        std::string(" ") + "   THE FOLLOWING LOADCASES ARE GENERATED FOR " +
            "THIS SUPERELEMENT TYPE:",
        std::string(), std::string(13, ' ') + "LOAD TYPES:", std::string(),
        b18 + "STA - HYDROSTATIC LOAD", b18 + "GRA - GRAVITY LOAD", b18 + "DYN - HYDRODYNAMIC LOAD",
        b18 + "ACC - ACCELERATION OR INERTIA LOAD", std::string(),
        std::string(13, ' ') + "BOUNDARY CONDITIONS:", std::string(),
        b18 + "SX  - SYMMETRIC LOAD ABOUT THE XZ-PLANE",
        b18 + "SY  - SYMMETRIC LOAD ABOUT THE YZ-PLANE",
        b18 + "AX  - ANTISYMMETRIC LOAD ABOUT THE XZ-PLANE",
        b18 + "AY  - ANTISYMMETRIC LOAD ABOUT THE YZ-PLANE", std::string()})
    text(LUNIT, l);
  if (NTIME > 0) {
    text(LUNIT, " " + std::string("   LC      LOAD   SUPERELE.  WAVE  WAVE  BOUNDARY ") + "  TIME");
    text(LUNIT, " " + std::string("   NUMBER  TYPE   INDEX      DIR.  LEN.  CONDITION") + "  STEP");
  } else {
    text(LUNIT, " " + std::string("   LC      LOAD   SUPERELE.  WAVE  WAVE  BOUNDARY"));
    text(LUNIT, " " + std::string("   NUMBER  TYPE   INDEX      DIR.  LEN.  CONDITION"));
  }
  text(LUNIT, "");
  auto block_lines = [&](int32_t B, const char* kind) {
    for (int32_t v = 1; v <= NS; ++v)
      text(LUNIT, " " + i_field(LC1 + (B - 1) * NS + (v - 1), 7) + kind + i_field(v, 5));
  };
  if (ISTA > 0) block_lines(ISTA, "     STA    ");
  if (IGRA > 0) block_lines(IGRA, "     GRA    ");
  static const std::vector<std::vector<const char*>> labels = {
      {},          {"  SX"},    {"  AX"},         {"  SX"},
      {"  SX"},    {"  AX"},    {"  SX", "  AX"}, {"  SX SY"},
      {"  SX AY"}, {"  AX SY"}, {"  AX AY"},      {"  SX SY", "  SX AY", "  AX SY", "  AX AY"}};
  // C is the number of boundary conditions for ICODE and has to match the length of its entry in
  // labels: two for 6, four for 11. Code 0 gives one case without a label. A code outside 0 to 11
  // gives C = 0, so pass prints no lines.
  const int32_t C = ICODE == 0 ? 1
                               : (ICODE >= 1 && ICODE <= 11 ? (ICODE == 6    ? 2
                                                               : ICODE == 11 ? 4
                                                                             : 1)
                                                            : 0);
  const std::vector<const char*> label =
      ICODE >= 1 && ICODE <= 11 ? labels[static_cast<size_t>(ICODE)] : std::vector<const char*>{};
  auto pass = [&](int32_t B, const char* kind) {
    const int32_t S = std::max(NTIME, 1);
    for (int32_t d = 1; d <= NDIR; ++d)
      for (int32_t l = 1; l <= NLEN; ++l)
        for (int32_t c = 1; c <= C; ++c)
          for (int32_t s = 1; s <= S; ++s)
            for (int32_t v = 1; v <= NS; ++v) {
              // The occurrence v varies fastest, then time step, condition, wave length and
              // heading. With LC1 = 1, B = 1, NS = 2, S = C = 1 and NLEN = 3, the case v = 1, l =
              // 3, d = 2 is 1 + 4 + 6 = 11.
              const int32_t lc = LC1 + (B - 1) * NS + (v - 1) + NS * (s - 1) + NS * S * (c - 1) +
                                 NS * S * C * (l - 1) + NS * S * C * NLEN * (d - 1);
              text(LUNIT,
                   " " + i_field(lc, 7) + kind + i_field(v, 5) + i_field(d, 9) + i_field(l, 6));
              // The leading + is Fortran carriage control for printing over the previous line, so
              // the label and the time step land in blank columns of the row just written.
              if (static_cast<size_t>(c) <= label.size())
                text(LUNIT, "+" + std::string(39, ' ') + label[static_cast<size_t>(c - 1)]);
              if (NTIME > 0) text(LUNIT, "+" + std::string(49, ' ') + i_field(s, 3));
            }
  };
  if (IDYN > 0 || IACC > 0) {
    // Equal positions mean that both loads share the same cases, so one combined table is printed.
    // This test has to come first; at least one position is positive here, so equal ones cannot
    // both be zero.
    if (IDYN == IACC) {
      pass(IDYN, "     DYN-ACC");
    } else if (IDYN == 0) {
      pass(IACC, "     ACC    ");
    } else if (IACC == 0) {
      pass(IDYN, "     DYN    ");
    } else {
      pass(IDYN, "     DYN    ");
      pass(IACC, "     ACC    ");
    }
  }
}

// GEOCUR selects occurrence i of type U, and the two calls after it read the origin and rotation
// of that current occurrence, so the order matters. The determinant is kept because a negative one
// marks a mirrored occurrence.
RigidOccurrence rigid_occurrence(int32_t U, int32_t i) {
  RigidOccurrence o;
  support::GEOCUR(U, i);
  support::GEOORG(o.origin);
  support::GEOTRA(o.R);
  std::array<float, 9> W{};
  std::array<int32_t, 3> IPIV{};
  support::MXDETM(o.R.data(), 3, W.data(), IPIV.data(), o.det);
  return o;
}

float encounter_frequency(int32_t ih, int32_t j, float froude) {
  const StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const float G = s.GRAV_ACC;
  const float omega = a.FREQUENCY(j);
  const float k = wave_number(omega, G, s.WATER_DEPTH);
  // The Froude number is turned into a speed with the reference length. Froude 0.2, LREF = 100 and
  // G = 9.81 give 6.26; in deep water with omega = 0.5 and heading 0 the result is 0.5 + 6.26 *
  // 0.0255 = 0.66.
  const float speed = froude * std::sqrt(G * s.LREF);
  return omega + std::cos(a.HEADING(ih)) * speed * k;
}

namespace writers {

// Gives the rigid-body writers one way to fail: the card is reported by name, status becomes -12
// and false tells the caller to stop. On success status is left untouched.
bool write_card(LoadCardWriter& cards, const char* name, std::span<float> v, int32_t NW,
                int32_t unit, int32_t& LINO, int32_t& status) {
  int32_t st = 0;
  WRCARD(cards, unit, stru_input_state.LFORM, name, v, NW, LINO, st);
  if (st < 0) {
    card_failed(name);
    status = -12;
    return false;
  }
  return true;
}

}  // namespace writers

// Writes the rigid-body acceleration and the point loads of one wave and one occurrence. m numbers
// the waves that have a length, while j still indexes the input arrays, so the two differ once a
// zero length was passed over. The return is false as soon as a card fails, with status set.
bool WRRBFD_pair(LoadCardWriter& cards, const RigidOccurrence& o, int32_t ih, int32_t j, int32_t m,
                 int32_t i, int32_t nocc, float froude, int32_t unit, int32_t& LINO,
                 int32_t& status) {
  const StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const TransferSharedState& b = transfer_shared_state;
  const int32_t NOK = s.NFREQ;
  const float G = s.GRAV_ACC;
  const Vec e{b.BODY_ZAXIS[0], b.BODY_ZAXIS[1], b.BODY_ZAXIS[2]};
  // Gravity points against the body z axis, given here in the same axes as the motions so that it
  // can be crossed with the rotation below.
  const Vec g0{-G * e[0], -G * e[1], -G * e[2]};
  const Vec T{b.BODY_ORIGIN[0], b.BODY_ORIGIN[1], b.BODY_ORIGIN[2]};
  const Vec d{T[0] - b.BODY_REF_POINT[0], T[1] - b.BODY_REF_POINT[1], T[2] - b.BODY_REF_POINT[2]};
  std::array<float, 24> v{};
  auto card = [&](const char* name, int32_t NW) {
    return writers::write_card(cards, name, v, NW, unit, LINO, status);
  };
  const float we = encounter_frequency(ih, j, froude);
  // The acceleration amplitudes -we^2 X, real and imaginary parts.
  std::array<std::array<float, 6>, 2> A{}, X{};
  for (int c = 0; c < 6; ++c) {
    X[0][c] = a.MOTION_RE(c + 1, j, ih);
    X[1][c] = a.MOTION_IM(c + 1, j, ih);
    // A motion X exp(i we t) has the acceleration -we^2 X. It takes the encounter frequency rather
    // than the wave frequency, since the moving body meets the waves at that rate.
    A[0][c] = -we * we * X[0][c];
    A[1][c] = -we * we * X[1][c];
  }
  // The body origin as seen from the occurrence, turned into the occurrence's own axes. It is the
  // point to which the accelerations on the card belong.
  const Vec q = rotate(o.R, {T[0] - o.origin[0], T[1] - o.origin[1], T[2] - o.origin[2]});
  std::array<Vec, 2> lin{}, ang{};
  for (int p = 0; p < 2; ++p) {
    const Vec alpha{A[p][3], A[p][4], A[p][5]};
    const Vec axd = cross(alpha, d);
    // Motions refer to BODY_REF_POINT, so moving the acceleration to the body origin adds alpha x
    // d. The sum is formed in body axes and rotated afterwards.
    lin[p] = rotate(o.R, {A[p][0] + axd[0], A[p][1] + axd[1], A[p][2] + axd[2]});
    ang[p] = rotate(o.R, alpha);
    // An angular acceleration is an axial vector: under a mirroring transformation it needs a
    // change of sign that the linear acceleration does not.
    if (o.det < 0.0f)
      for (float& x : ang[p]) x = -x;
    if (s.IFLGRA == 1) {
      // The rotating body sees gravity change direction, to first order by rotation x g0. With g0
      // = (0, 0, -9.81), a rotation of 0.1 about x adds 0.981 along y, before the turn into
      // occurrence axes. It uses the motion X, not the acceleration A.
      const Vec tg = rotate(o.R, cross({X[p][3], X[p][4], X[p][5]}, g0));
      for (int c = 0; c < 3; ++c) lin[p][c] += tg[c];
    }
  }
  // Point forces are stored with all frequencies of a heading together, zero lengths included: NOK
  // = 10, j = 2 and ih = 3 give column 22. That is why j is used here and not m.
  const int32_t column = j + NOK * (ih - 1);
  if (s.NON_COMPLEX == 0) {
    // One complex case holds both parts. With nocc = 3, wave 2 and occurrence 1 make case 4, the
    // number PRLCAS lists for it when LC1 and B are 1.
    const float lc = static_cast<float>((m - 1) * nocc + i);
    v = {};
    v[0] = lc;
    v[2] = 1.0f;
    for (int c = 0; c < 3; ++c) {
      v[4 + c] = q[c];
      v[8 + c] = lin[0][c];
      v[11 + c] = ang[0][c];
      v[14 + c] = lin[1][c];
      v[17 + c] = ang[1][c];
    }
    if (!card("BRIGAC", 20)) return false;
    for (int32_t p = 1; p <= s.NPOINT; ++p) {
      v = {};
      v[0] = lc;
      v[2] = 1.0f;
      v[4] = static_cast<float>(stru_input_tables.NODEN(p));
      v[5] = 6.0f;
      for (int c = 0; c < 6; ++c) {
        v[6 + c] = a.POINT_FORCE_RE(c + 1, column, p);
        v[12 + c] = a.POINT_FORCE_IM(c + 1, column, p);
      }
      if (!card("BNLOAD", 18)) return false;
    }
    return true;
  }
  for (int p = 0; p < 2; ++p) {
    v = {};
    // Real load cases come in pairs, the real part on the odd number and the imaginary part on the
    // next. With nocc = 3, m = 2 and i = 1 the pair is 7 and 8. The point loads below repeat the
    // same formula.
    v[0] = static_cast<float>(2 * nocc * (m - 1) + 2 * i - 1 + p);
    for (int c = 0; c < 3; ++c) {
      v[4 + c] = q[c];
      v[8 + c] = lin[p][c];
      v[11 + c] = ang[p][c];
    }
    if (!card("BRIGAC", 16)) return false;
  }
  // All real-part point loads are written before the imaginary ones, so the cards of one case stay
  // together.
  for (int part = 0; part < 2; ++part)
    for (int32_t p = 1; p <= s.NPOINT; ++p) {
      v = {};
      v[0] = static_cast<float>(2 * nocc * (m - 1) + 2 * i - 1 + part);
      v[2] = 1.0f;
      v[4] = static_cast<float>(stru_input_tables.NODEN(p));
      v[5] = 3.0f;
      for (int c = 0; c < 3; ++c)
        v[6 + c] =
            part == 0 ? a.POINT_FORCE_RE(c + 1, column, p) : a.POINT_FORCE_IM(c + 1, column, p);
      if (!card("BNLOAD", 12)) return false;
    }
  return true;
}

bool WRRBFD_reference(LoadCardWriter& cards, int32_t ref, int32_t ih, int32_t j, float froude,
                      int32_t unit, int32_t& LINO, int32_t& status) {
  const StruLoadInputArrays& a = stru_load_input_arrays;
  // From the fifth value on come four triples led by the numbers 1 to 4; they carry the heading,
  // the wave frequency, two zeros and the encounter frequency.
  std::array<float, 16> v = {16.0f,
                             static_cast<float>(ref),
                             1.0f,
                             4.0f,
                             1.0f,
                             static_cast<float>(ih),
                             a.HEADING(ih),
                             2.0f,
                             static_cast<float>(j),
                             a.FREQUENCY(j),
                             3.0f,
                             0.0f,
                             0.0f,
                             4.0f,
                             static_cast<float>(j),
                             encounter_frequency(ih, j, froude)};
  return writers::write_card(cards, "WDRESREF", v, 16, unit, LINO, status);
}

void WRRBFD(LoadCardWriter& cards, int32_t U, int32_t nocc, float froude, int32_t unit,
            int32_t& LINO, int32_t& status) {
  const StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const int32_t NOH = s.NHEAD, NOK = s.NFREQ;
  const std::vector<Occurrence> occ = occurrence_table(U, nocc);
  int32_t m = 0;
  for (int32_t ih = 1; ih <= NOH; ++ih)
    for (int32_t j = 1; j <= NOK; ++j) {
      // A zero length is passed over before m is advanced, which keeps the case numbers without
      // gaps.
      if (a.WAVE_LENGTH(j) <= zero_length) continue;
      ++m;
      for (int32_t i = 1; i <= nocc; ++i)
        if (!WRRBFD_pair(cards, occ[static_cast<size_t>(i - 1)], ih, j, m, i, nocc, froude, unit,
                         LINO, status))
          return;
    }
  // Reference cards go with complex load cases alone. The second pass skips the same zero lengths,
  // so ref takes the same values as m did.
  if (s.NON_COMPLEX != 0 || nocc < 1) return;
  int32_t ref = 0;
  for (int32_t ih = 1; ih <= NOH; ++ih)
    for (int32_t j = 1; j <= NOK; ++j) {
      if (a.WAVE_LENGTH(j) <= zero_length) continue;
      if (!WRRBFD_reference(cards, ++ref, ih, j, froude, unit, LINO, status)) return;
    }
}

namespace writers {

int32_t write_side_card(LoadCardWriter& cards, int32_t unit, float lc, int32_t X, int32_t n,
                        int32_t code, float re, const float* im, int32_t& LINO) {
  // The clamp keeps the node values inside the fixed array below. NW counts eight leading values
  // plus one value per node, or two with an imaginary part: four nodes give 12 or 16.
  n = std::clamp(n, 0, max_side_nodes);
  const int32_t NW = 8 + n * (im ? 2 : 1);
  // Room for the card writer's padding to a multiple of four.
  std::array<float, 8 + 2 * max_side_nodes + 4> v{};
  v[0] = lc;
  v[1] = 1.0f;
  v[2] = im ? 1.0f : 0.0f;
  v[4] = static_cast<float>(X);
  v[5] = static_cast<float>(n);
  v[7] = static_cast<float>(code);
  // The pressure is uniform over the side, so each node gets the same value. Real parts of all
  // nodes come first, then the imaginary parts, not in alternating pairs.
  for (int32_t q = 0; q < n; ++q) v[static_cast<size_t>(8 + q)] = re;
  if (im)
    for (int32_t q = 0; q < n; ++q) v[static_cast<size_t>(8 + n + q)] = *im;
  int32_t st = 0;
  WRCARD(cards, unit, stru_input_state.LFORM, "BEUSLO", v, NW, LINO, st);
  return st;
}

}  // namespace writers

void WRHLFD(LoadCardWriter& cards, int32_t U, int32_t f, int32_t NSEL, int32_t X, int32_t unit,
            int32_t& NLSET, int32_t& LINO, int32_t i, int32_t e, int32_t& status) {
  status = 0;
  NLSET = 1;
  const StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const MappingArrays& m = mapping_arrays;
  const bool zero = a.WAVE_LENGTH(e) <= zero_length;
  // Numbers the wave without the zero lengths and relies on WRBEUS keeping ISTATN current. With
  // NFREQ = 5 and a zero length in first place, heading 2 and e = 2 give 7 - 2 = 5, right after
  // the four waves of heading 1.
  const int32_t mm = ((i - 1) * s.NFREQ + e) - s.ISTATN * i;
  const bool mirrored = m.REFL_ARR(f, U) != 0;
  const float sign = m.LODIR_ARR(X, f, U) > 0 ? 1.0f : -1.0f;
  for (int32_t k = 1; k <= m.NLOSID_ARR(X, f, U); ++k) {
    if (m.LPANEL_ARR(k, X, f, U) == 0) continue;
    // Counted for the first heading and frequency alone, which makes it a number per wave. It
    // stands before the zero-length skip so that a zero first length does not leave the count at
    // 0.
    if (i == 1 && e == 1) ++load_file_counters.NCARD_EXT;
    if (zero) continue;
    const int32_t p = m.IEMIN_ARR(k, X, f, U);
    int32_t nres = 0;
    std::array<float, 4> rre{}, rim{};
    const size_t NPP = static_cast<size_t>(a.PRESSURE_RE.extent(1));
    // Each span is one column of the pressure array, all panels for this frequency and heading,
    // and needs the first index to be contiguous in memory.
    NODPRE(std::span<const float>(&a.PRESSURE_RE(1, e, i), NPP),
           std::span<const float>(&a.PRESSURE_IM(1, e, i), NPP), p, s.NPANEL, 0, nres, rre, rim);
    const float pr = rre[0], pi_ = rim[0];
    const float w = m.WETFAC_ARR(k, X, f, U);
    const int32_t n = m.NNOLS_ARR(k, X, f, U);
    const int32_t code = side_code(m.LOSINO_ARR(k, X, f, U), m.NSIDE_ARR(X, f, U));
    const float re = w * sign * pr, im = w * sign * pi_;
    // Same numbering as in WRRBFD_pair, with NSEL for nocc and f for the occurrence, so the
    // pressure falls into the case that holds the matching acceleration. The split into 2 * base -
    // 1 and 2 * base likewise matches its real and imaginary pair.
    const int32_t base = (mm - 1) * NSEL + f;
    int32_t lc = base, st = 0;
    if (s.NON_COMPLEX == 0) {
      st = writers::write_side_card(cards, unit, float(lc), X, n, code, re, &im, LINO);
    } else {
      lc = 2 * base - 1;
      st = writers::write_side_card(cards, unit, float(lc), X, n, code, re, nullptr, LINO);
      if (st >= 0) {
        lc = 2 * base;
        st = writers::write_side_card(cards, unit, float(lc), X, n, code, im, nullptr, LINO);
      }
    }
    if (st < 0) {
      writers::pressure_card_failed("BEUSLO", lc, X);
      status = -12;
      return;
    }
    // The panel's pressure on the side: its force and moment to the sums.
    Point c{}, nrm{};
    SIDCEN(m.INODC1_ARR(k, X, f, U), m.INODC2_ARR(k, X, f, U), m.INODC3_ARR(k, X, f, U),
           m.INODC4_ARR(k, X, f, U), c, nrm);
    // The sums take the pressure as read from the panel, without w and sign; the orientation
    // reaches SUMLOD through mirrored. i goes in as heading and e as length, indexed by input
    // position, zero lengths not removed.
    SUMLOD(m.INODC1_ARR(k, X, f, U), m.INODC2_ARR(k, X, f, U), m.INODC3_ARR(k, X, f, U),
           m.INODC4_ARR(k, X, f, U), c[0], c[1], c[2], std::complex<float>(pr, pi_), mirrored, 1, i,
           e);
  }
}

// Walks all elements of each occurrence for each snapshot or wave and hands them to the tank and
// hull writers. Both loops test status, so the first failure ends the work and is reported once at
// the end. A type without elements or occurrences writes nothing and returns 0.
void WRBEUS(LoadCardWriter& cards, int32_t U, int32_t& LINO, int32_t unit, int32_t& NLSET,
            int32_t& status) {
  status = 0;
  StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const MappingArrays& m = mapping_arrays;
  const int32_t NBELM = m.NBELM_ARR(U), NSEL = m.NSEL_ARR(U);
  if (NBELM == 0 || NSEL == 0) return;
  const bool tanks =
      s.NTNK > 0 && tank_state.NTANK > 0 && m.LPAN_TANK.allocated() && m.LPAN_ITANK.allocated();
  if (tanks) {
    int32_t st = 0;
    ALLTNK(NSEL, NBELM, print_unit, st);
    if (st != 0) {
      status = -12;
      (void)rt::write_list(print_unit,
                           s.LTIME ? "ERROR FOUND WHILE WRITING BEUSLO CARDS IN TIME DOMAIN"
                                   : "ERROR FOUND WHILE WRITING BEUSLO CARDS IN FREQUENCY DOMAIN");
      // The early return bypasses the common release at the end, so the tank arrays are given back
      // here.
      DEATNK();
      return;
    }
  }
  // An element may carry tank and hull pressure at once; the tank goes first, and the hull follows
  // if that left status at 0. Elements of types 4, 15 and 23 get no pressure cards.
  auto element_cards = [&](int32_t f, int32_t X, auto tank_writer, auto hull_writer) {
    const int32_t type = m.IELTYP_ARR(X, f, U);
    if (type == 4 || type == 15 || type == 23) return;
    if (tanks && m.LPAN_TANK(X, f, U) != 0) tank_writer();
    if (status == 0 && m.ISIDE_ARR(X, f, U) != 0 && m.LILLEGAL_ARR(X, f, U) == 0) hull_writer();
  };
  if (s.LPRESS && s.LTIME) {
    // The mapping stays as it is through the snapshots: each occurrence's
    // sides are gathered once.
    std::vector<HullSides> hull;
    hull.reserve(static_cast<size_t>(NSEL));
    for (int32_t f = 1; f <= NSEL; ++f) hull.push_back(hull_sides(U, f));
    for (int32_t i = 1; i <= s.NSNAP && status == 0; ++i)
      for (int32_t f = 1; f <= NSEL && status == 0; ++f) {
        support::GEOCUR(U, f);
        // Snapshots take the place of waves in the numbering: with NSEL = 3, occurrence 2 of
        // snapshot 2 is case 5.
        const int32_t lc = (i - 1) * NSEL + f;
        const HullSides& sides = hull[static_cast<size_t>(f - 1)];
        for (int32_t X = 1; X <= NBELM && status == 0; ++X)
          element_cards(
              f, X, [&] { WRTKTD(cards, U, f, X, LINO, unit, i, lc, status); },
              [&] { WRHLTD(cards, sides, X, unit, NLSET, LINO, i, lc, status); });
      }
  } else if (s.LPRESS) {
    for (int32_t i = 1; i <= s.NHEAD && status == 0; ++i) {
      // Restarted for each heading and raised as zero lengths are met, as the case numbers in
      // WRHLFD require. A complete heading leaves it at the total again, which LOTRAN needs when
      // it lists the cases of the next type.
      s.ISTATN = 0;
      for (int32_t e = 1; e <= s.NFREQ && status == 0; ++e) {
        if (a.WAVE_LENGTH(e) <= zero_length) ++s.ISTATN;
        for (int32_t f = 1; f <= NSEL && status == 0; ++f) {
          // Makes f the current occurrence for the geometry calls of the writers, so it must
          // precede the element loop.
          support::GEOCUR(U, f);
          for (int32_t X = 1; X <= NBELM && status == 0; ++X)
            element_cards(
                f, X, [&] { WRTKFD(cards, U, f, NSEL, X, unit, LINO, i, e, status); },
                [&] { WRHLFD(cards, U, f, NSEL, X, unit, NLSET, LINO, i, e, status); });
        }
      }
    }
  }
  if (tanks) DEATNK();
  if (status < 0)
    (void)rt::write_list(print_unit,
                         s.LTIME ? "ERROR FOUND WHILE WRITING BEUSLO CARDS IN TIME DOMAIN"
                                 : "ERROR FOUND WHILE WRITING BEUSLO CARDS IN FREQUENCY DOMAIN");
}

void print_load_sums(int32_t nsets) {
  const StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const int32_t NOH = s.NHEAD, NOK = s.NFREQ;
  for (const char* l : {"1",
                        "",
                        "",
                        "    SUM OF LOADS WRITTEN TO THE LOADS INTERFACE FILES",
                        "    -------------------------------------------------",
                        "",
                        "    (SHELL/SOLID STRUCTURAL MODEL)",
                        "",
                        "",
                        "    EXPLANATION:",
                        "    ------------",
                        "",
                        "    HDG = HEADING ANGLE IN DEGREES",
                        "    WL  = WAVELENGTH",
                        "    OMG = ANGULAR FREQUENCY",
                        "    FRQ = FREQUENCY IN HERTZ",
                        "    PER = WAVE PERIOD",
                        "",
                        "",
                        "    DYNAMIC:",
                        "    --------",
                        ""})
    text(print_unit, l);
  text(print_unit, std::string("    HDG        WL      OMG      FRQ      PER       ") +
                       "          FX          FY          FZ          MX          M" +
                       "Y          MZ");
  text(print_unit, "");
  for (int32_t j = 1; j <= NOH; ++j)
    for (int32_t k = 1; k <= NOK; ++k)
      for (int32_t set = 1; set <= nsets; ++set) {
        const float omega = a.FREQUENCY(k), frq = omega / (2.0f * pi);
        // A zero length prints period 0 instead of the inverse of its frequency. For omega = 0.5
        // the frequency is 0.0796 Hz and the period 12.57.
        const float per = a.WAVE_LENGTH(k) > zero_length ? 1.0f / frq : 0.0f;
        std::string re = rt::format("(2F10.2,3F9.3)", a.HEADING(j) * 180.0f / pi, a.WAVE_LENGTH(k),
                                    omega, frq, per) +
                         std::string(7, ' ') + " RE  ";
        // 54 blanks equal the width of the columns on the RE line, 20 + 27 + 7, so both rows of
        // numbers line up.
        std::string im = std::string(54, ' ') + " IM  ";
        const bool inside = j <= LoadSums::headings && k <= LoadSums::lengths;
        for (int32_t c = 1; c <= 6; ++c) {
          const std::complex<float> x = inside ? load_sums.at(c, set, k, j) : std::complex<float>();
          re += rt::format("(1PE12.4)", x.real());
          im += rt::format("(1PE12.4)", x.imag());
        }
        text(print_unit, re);
        text(print_unit, im);
        text(print_unit, "");
      }
}

// Writes the load files of all superelement types one after another on the same unit. IER stays 0
// on success; -3 means no file name, -4 a failed open, and failed cards or a failed close go
// through the failure helper. Any failure ends the run, so later types get no file.
void LOTRAN(int32_t unit, std::string_view extension, std::string_view FILPRE,
            std::string_view program, std::string_view version, std::string_view release_date,
            float froude, int32_t& IER) {
  StruInputState& s = stru_input_state;
  const StruLoadInputArrays& a = stru_load_input_arrays;
  const MappingArrays& mp = mapping_arrays;
  IER = 0;
  // Sums and counters are shared state that the writers add to, so a second call would otherwise
  // carry on from the totals of the first.
  load_sums.clear();
  load_file_counters = LoadFileCounters{};
  int32_t LINO = 0, status = 0;
  const int32_t NOH = s.NHEAD, NOK = s.NFREQ;
  s.ISTATN = 0;
  // PRLCAS below needs the total of zero lengths before WRBEUS has run for the first time.
  for (int32_t k = 1; k <= NOK; ++k)
    if (a.WAVE_LENGTH(k) <= zero_length) ++s.ISTATN;
  text(print_unit, "1");
  std::string file;
  const writers::LoadFileFailure failed{"LOTRAN", unit, file, IER};
  LoadCardWriter cards;
  auto write_failed = [&](int32_t code) { failed.write_failed(code); };
  int32_t NTYPE = model_ident_state.NTYPE;
  bool first = true;
  std::array<float, 8> v{};
  for (int32_t i = 1; i <= NTYPE; ++i) {
    const int32_t n = mp.ISETYP_ARR(i), m = mp.NSEL_ARR(i);
    const std::array<int32_t, 1> key{n};
    // A type for which this lookup succeeds gets neither a listing nor a load file.
    if (PUTGET("GET", "COMBINED-MODEL", 1, key)) continue;
    // A 1 in the first column starts a new page under Fortran carriage control. The first type
    // uses the page begun before the loop.
    if (!first) text(print_unit, "1");
    first = false;
    text(print_unit, "    SUPELELEMENT  TYPE  NUMBER    :" + i_field(n, 6));
    text(print_unit, "");
    text(print_unit, "    NUMBER OF ACTUAL OCCURENCES   :" + i_field(m, 6));
    text(print_unit, "");
    // Gravity, dynamic and acceleration loads all take block 1, so the last two appear as one
    // DYN-ACC table. Zero lengths are left out of the count, which keeps the listed numbers equal
    // to those on the cards.
    if (!s.LTIME) PRLCAS(m, NOH, NOK - s.ISTATN, 0, 0, 1, 1, 0, 1, 1, print_unit);
    std::string name;
    int32_t fst = 0;
    FILNUM("L", n, name, fst);
    if (fst < 0) {
      support::report_output_failure(
          print_unit, "LOTRAN",
          rt::IoStatus::error(rt::IOERR_OS, "The superelement type number " + std::to_string(n) +
                                                " gives no load file name (at most 9999999)."));
      IER = -3;
      return;
    }
    const int32_t ost =
        OPNBAK(unit, FILPRE, name, extension, "NEW", s.LFORM ? "FORMATTED" : "UNFORMATTED", &file);
    if (ost != 0) {
      support::report_output_failure(print_unit, "LOTRAN",
                                     rt::IoStatus::error(ost, "cannot open the load file"), file);
      IER = -4;
      return;
    }
    v = {1.0f, static_cast<float>(n), 0.0f, 0.0f};
    WRCARD(cards, unit, s.LFORM, "IDENT", v, 4, LINO, status);
    if (status < 0) return write_failed(-2);
    // The 4 and 72 announce the text lines that follow, and must agree with the line count and
    // width asked of DATTXT.
    v = {1.0f, 0.0f, 4.0f, 72.0f};
    WRCARD(cards, unit, s.LFORM, "DATE", v, 4, LINO, status);
    if (status < 0) return write_failed(-2);
    std::array<std::string, 4> lines;
    support::DATTXT(program, version, release_date, 4, lines, 72);
    for (const std::string& l : lines) {
      WRCARD_TEXT(cards, unit, s.LFORM, l, LINO, status);
      if (status < 0) return write_failed(-2);
    }
    WRRBDS(cards, !s.LTIME, i, unit, LINO, m, froude, status);
    if (status < 0) return write_failed(-2);
    WRBEUS(cards, i, LINO, unit, load_file_counters.NLSET, status);
    if (status < 0) return write_failed(-2);
    // Only the one superelement type named by MOR_TOPSEL gets these cards, and only in the time
    // domain. Here the code from WRMORS is passed on as it is, where the other steps report -2.
    if (s.LTIME && s.MOR_TOPSEL != 0 && s.MOR_TOPSEL == n && s.MOR_LOAD_KIND >= 0) {
      WRMORS(cards, i, LINO, unit, status);
      if (status < 0) return write_failed(status);
    }
    v = {0.0f, 0.0f, 0.0f, 0.0f};
    WRCARD(cards, unit, s.LFORM, "IEND", v, 1, LINO, status);
    if (status < 0) return write_failed(-2);
    // The unit is opened again for the next type, so each file has to be closed within its own
    // pass; a failed close also ends the run.
    const rt::IoStatus cst = rt::close_unit(unit);
    if (!cst.ok()) return failed(-8, cst);
  }
  text(print_unit, "1");
  (void)rt::write_list(print_unit, "LOAD TRANSFER IS FINISHED");
  (void)rt::write_list(print_unit, "Number of BEUSLO cards for external per time or NOK/NOH:",
                       load_file_counters.NCARD_EXT);
  (void)rt::write_list(print_unit, "Number of BEUSLO cards for    tank  per time or NOK/NOH:",
                       load_file_counters.NCARD_TNK);
  // The sums cover all types written in this call. NLSET, set by the pressure writers, tells how
  // many sets are printed for each heading and length.
  if (s.IFLGRA == 1) print_load_sums(load_file_counters.NLSET);
  WRCARD(cards, -2, s.LFORM, "", v, 0, LINO, status);
}

}  // namespace tavik::stru

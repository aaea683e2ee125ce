#pragma once
// The load files of the default path: LOTRAN writes one file L<n>.FEM per
// superelement type (header cards, rigid-body cards, hull pressure cards,
// IEND) with its listing, the card counts and the table of load sums.
// The writers of both domains (rigid-body, gravity, Morison, hull and tank
// pressure cards) and the side operations PRLCAS, NODPRE, CPHASE, PNTACC,
// WRHYDS and SUMLOD.

#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "stru/load_cards.hpp"
#include "stru/side_geometry.hpp"

namespace tavik::stru {

// The sums of the loads written: (component 6, load set 4, wave length
// 200, heading 73), complex.
struct LoadSums {
  static constexpr int32_t sets = 4, lengths = 200, headings = 73;
  std::vector<std::complex<float>> table =
      std::vector<std::complex<float>>(6u * sets * lengths * headings);
  std::complex<float>& at(int32_t component, int32_t set, int32_t length, int32_t heading) {
    return table[static_cast<size_t>(
        ((((heading - 1) * lengths) + (length - 1)) * sets + (set - 1)) * 6 + (component - 1))];
  }
  void clear() { std::fill(table.begin(), table.end(), std::complex<float>()); }
};
inline LoadSums load_sums;

// The card counters of the run: hull BEUSLO cards and tank BEUSLO cards per
// snapshot or heading-frequency pair, and the load sets of the sum table.
struct LoadFileCounters {
  int32_t NCARD_EXT = 0, NCARD_TNK = 0, NLSET = 0;
};
inline LoadFileCounters load_file_counters;

// The force and moment (about the origin) of the complex pressure PC on the
// side of corner nodes N1..N4 (N4 0: a triangle), acting at (X, Y, Z), added
// to the sums at (set K, wave length L, heading M); LREV reverses the
// normal. Positions beyond the table add nothing.
void SUMLOD(int32_t N1, int32_t N2, int32_t N3, int32_t N4, float X, float Y, float Z,
            std::complex<float> PC, bool LREV, int32_t K, int32_t M, int32_t L);

// The listing's table of the load sums (headings, wave lengths, nsets load
// sets).
void print_load_sums(int32_t nsets);

// The listing of the load cases of one superelement type.
void PRLCAS(int32_t NS, int32_t NDIR, int32_t NLEN, int32_t ICODE, int32_t NTIME, int32_t LC1,
            int32_t IGRA, int32_t ISTA, int32_t IDYN, int32_t IACC, int32_t LUNIT);

// The load files of every superelement type. IER 0, or -2 a failed card
// write, -3 a refused file number, -4 a failed open, -8 a failed close
// (each reported with the file on the listing and standard error).
void LOTRAN(int32_t unit, std::string_view extension, std::string_view FILPRE,
            std::string_view program, std::string_view version, std::string_view release_date,
            float froude, int32_t& IER);

// The rigid-body cards of a frequency-domain run for superelement index U
// with nocc occurrences; status -12 after a failed card write.
void WRRBFD(LoadCardWriter& cards, int32_t U, int32_t nocc, float froude, int32_t unit,
            int32_t& LINO, int32_t& status);

// The rigid-body cards of superelement index U: WRRBFD when frequency_domain,
// else WRRBTD.
void WRRBDS(LoadCardWriter& cards, bool frequency_domain, int32_t U, int32_t unit, int32_t& LINO,
            int32_t nocc, float froude, int32_t& status);

// The rigid-body cards of a time-domain run for superelement index U with
// nocc occurrences: BRIGAC per snapshot and occurrence (the acceleration of
// the hydrodynamic origin a + alpha x d + omega x (omega x d), d = origin -
// motion reference point, in the occurrence's axes), BGRAV with fluctuating
// gravity (with ISTATIC 0 the change against the vessel at rest), and one
// WDRESREF per snapshot. status -12 after a failed card write.
void WRRBTD(LoadCardWriter& cards, int32_t U, int32_t nocc, int32_t unit, int32_t& LINO,
            int32_t& status);

// The Morison cards of superelement index U (time domain): beam line loads
// (BELOAD1 or BELLO2), node loads and the user points' loads (BNLOAD); with
// ISTATIC 0 each dynamic card followed by the removal of its static part.
// status 0, or -12 after a failed card write.
void WRMORS(LoadCardWriter& cards, int32_t U, int32_t& LINO, int32_t unit, int32_t& status);

// Occurrence i of superelement index U made current: the origin of its
// local axes, R (model to local axes, column by column) and det R.
struct RigidOccurrence {
  std::array<float, 3> origin{};
  std::array<float, 9> R{};
  float det = 1.0f;
};
RigidOccurrence rigid_occurrence(int32_t U, int32_t i);

// The encounter frequency of heading ih and frequency j at the speed of froude.
float encounter_frequency(int32_t ih, int32_t j, float froude);

// The BRIGAC and BNLOAD cards of pair m (heading ih, frequency j) for
// occurrence i of nocc, and the WDRESREF card of reference ref; false after
// a failed write (status -12, the card named on the listing).
bool WRRBFD_pair(LoadCardWriter& cards, const RigidOccurrence& o, int32_t ih, int32_t j, int32_t m,
                 int32_t i, int32_t nocc, float froude, int32_t unit, int32_t& LINO,
                 int32_t& status);
bool WRRBFD_reference(LoadCardWriter& cards, int32_t ref, int32_t ih, int32_t j, float froude,
                      int32_t unit, int32_t& LINO, int32_t& status);

// The hull and tank pressure cards of superelement index U.
void WRBEUS(LoadCardWriter& cards, int32_t U, int32_t& LINO, int32_t unit, int32_t& NLSET,
            int32_t& status);

// The loaded hull sides of occurrence f of superelement index U in card
// order, gathered from the mapping arrays once for all snapshots: element
// X's sides are sides[first[X - 1]] to sides[first[X] - 1], each with the
// panel whose pressure it takes, its factor (wetted fraction times the sign
// of the load direction), its node count and side code.
struct HullSide {
  int32_t panel = 0;
  float factor = 0.0f;
  float code = 0.0f;
  int32_t nodes = 0;
};
struct HullSides {
  std::vector<int32_t> first;  // (NBELM + 1)
  std::vector<HullSide> sides;
};
HullSides hull_sides(int32_t U, int32_t f);

// The hull BEUSLO cards of element X of occurrence f: time domain at
// snapshot i in load case LC (the occurrence's sides gathered by
// hull_sides); frequency domain at heading i and frequency e (the load
// cases of the non-static pairs, ISTATN the static entries of the heading
// met so far). status -12 after a failed card write.
void WRHLTD(LoadCardWriter& cards, const HullSides& sides, int32_t X, int32_t unit, int32_t& NLSET,
            int32_t& LINO, int32_t i, int32_t LC, int32_t& status);
void WRHLFD(LoadCardWriter& cards, int32_t U, int32_t f, int32_t NSEL, int32_t X, int32_t unit,
            int32_t& NLSET, int32_t& LINO, int32_t i, int32_t e, int32_t& status);

// The tank BEUSLO cards of element X of occurrence f: the tank fluid's
// weight density times the head of each side centre along the apparent
// gravity from the tank's zero-pressure point. Time domain at snapshot i in
// load case LC (with ISTATIC 0 less the head of the vessel at rest);
// frequency domain at heading i and frequency e, numbered as the hull cards
// (no cards at static entries). status -12 after a failed card write.
void WRTKTD(LoadCardWriter& cards, int32_t U, int32_t f, int32_t X, int32_t& LINO, int32_t unit,
            int32_t i, int32_t LC, int32_t& status);
void WRTKFD(LoadCardWriter& cards, int32_t U, int32_t f, int32_t NSEL, int32_t X, int32_t unit,
            int32_t& LINO, int32_t i, int32_t e, int32_t& status);

// The pressure(s) that candidate IPAN hands to a side under the symmetry
// combination ICODE (N panels per image; PRE, PIM the candidates of every
// image one after the other): NRES (1, 2 or 4) values into RRE and RIM.
// An image beyond the candidates given counts as zero.
void NODPRE(std::span<const float> PRE, std::span<const float> PIM, int32_t IPAN, int32_t N,
            int32_t ICODE, int32_t& NRES, std::span<float, 4> RRE, std::span<float, 4> RIM);

// Y(j) = Re(A exp(i PHI(j))), j = 1..N.
void CPHASE(std::complex<float> A, int32_t N, std::span<const float> PHI, std::span<float> Y);

// The acceleration at point P of the two harmonic motion records at
// positions I1 and I2 (1-based) of WORK (three translations, three
// rotations each), at unit circular frequency and gravity factor: ACC(1..3)
// of the first, ACC(4..6) of the second, vertical components negated.
// IERR 0.
void PNTACC(std::span<const float> WORK, int32_t I1, int32_t I2, const float P[3], float ACC[6],
            int32_t& IERR);

// The hydrostatic pressure cards of element IEL of occurrence IOCC (NS
// occurrences): per loaded side whose centre lies at or below ZREF (body
// axes), a BEUSLO card in load case IOCC + (ISTA - 1) NS + LC1 - 1 with
// RHO G times the depth of each node below ZREF (0 above). The card
// writer's status of the last card.
void WRHYDS(LoadCardWriter& cards, int32_t IEL, int32_t IOCC, int32_t NS, const LoadedSides& sides,
            int32_t ISTA, int32_t LC1, float ZREF, float G, float RHO, int32_t IUNIT, bool LFORM,
            int32_t& IREC, int32_t& status);

// The sea of a time-domain run, from the solver's input.
struct SolverSea {
  float MAINHEADING = 0.0f, HS = 0.0f, TZ = 0.0f, SEA_DEPTH = 0.0f;
};

// The load-case file S<ISEANA>.FEM. Headings [rad], wave lengths [m],
// ship speed U [m/s], water depth h (not positive: deep water). status -1
// when the number is refused, -2 after a failed open, write or close (each
// reported).
void WRSFIL(int32_t ISEANA, const std::vector<float>& headings, const std::vector<float>& lengths,
            float U, float h, std::string_view FILPRE, const SolverSea& sea, int32_t& status);

}  // namespace tavik::stru

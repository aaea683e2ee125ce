#pragma once
// The load files of the default path: LOTRAN writes one file L<n>.FEM per
// superelement type (header cards, rigid-body cards, hull pressure cards,
// IEND) with its listing, the card counts and the table of load sums.
// The frequency-domain writers: WRRBFD (BRIGAC, BNLOAD and WDRESREF per
// heading-frequency pair and occurrence) and WRHLFD (BEUSLO of every
// matched side); the side operations PRLCAS, NODPRE and SUMLOD.

#include <array>
#include <complex>
#include <cstdint>
#include <string_view>
#include <vector>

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
void WRRBFD(int32_t U, int32_t nocc, float froude, int32_t unit, int32_t& LINO, int32_t& status);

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
bool WRRBFD_pair(const RigidOccurrence& o, int32_t ih, int32_t j, int32_t m, int32_t i,
                 int32_t nocc, float froude, int32_t unit, int32_t& LINO, int32_t& status);
bool WRRBFD_reference(int32_t ref, int32_t ih, int32_t j, float froude, int32_t unit,
                      int32_t& LINO, int32_t& status);

// The hull pressure cards of superelement index U (frequency domain).
void WRBEUS(int32_t U, int32_t& LINO, int32_t unit, int32_t& NLSET, int32_t& status);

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

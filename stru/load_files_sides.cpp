// Side operations of the card writers: the pressures a matched panel hands
// to a side under a symmetry combination (NODPRE), the real signal of a
// complex amplitude (CPHASE), the harmonic rigid-body acceleration at a
// point (PNTACC) and the hydrostatic pressure cards of an element (WRHYDS).

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "stru/load_cards.hpp"
#include "stru/load_files.hpp"
#include "stru/load_writers.hpp"
#include "stru/stru_state.hpp"
#include "stru/tank_data.hpp"

namespace tavik::stru {

// Real and imaginary parts go through the same sign table. Results follow the order of the rows,
// so ICODE 3 and 6 give the symmetric value first and the antisymmetric one second. Entries of RRE
// and RIM past NRES keep what they held.
void NODPRE(std::span<const float> PRE, std::span<const float> PIM, int32_t IPAN, int32_t N,
            int32_t ICODE, int32_t& NRES, std::span<float, 4> RRE, std::span<float, 4> RIM) {
  // Candidate IPAN in image k (0..3).
  auto at = [&](std::span<const float> P, int32_t k) {
    // 64-bit arithmetic keeps k times N from overflowing. Positions count from 1: with N 100,
    // candidate 3 of image 2 is position 203, read from P[202].
    const int64_t q = static_cast<int64_t>(IPAN) + static_cast<int64_t>(k) * N;
    return q >= 1 && q <= static_cast<int64_t>(P.size()) ? P[static_cast<size_t>(q - 1)] : 0.0f;
  };
  // The sign of image k in each combination: symmetric (+) or
  // antisymmetric (-) about the xz-plane, then about the yz-plane.
  using Signs = std::array<float, 4>;
  // Image 1 is the mirror about the xz-plane, image 3 the one about the yz-plane and image 2 has
  // both, so its sign is plus again in AXAY. A zero leaves the image out of the combination.
  static constexpr Signs SX{1, 1, 0, 0}, AX{1, -1, 0, 0}, SXSY{1, 1, 1, 1}, SXAY{1, 1, -1, -1},
      AXSY{1, -1, -1, 1}, AXAY{1, -1, 1, -1};
  std::vector<Signs> rows;
  switch (ICODE) {
    case 1:
    case 4:
      rows = {SX};
      break;
    case 2:
    case 5:
      rows = {AX};
      break;
    case 3:
    case 6:
      rows = {SX, AX};
      break;
    case 7:
      rows = {SXSY};
      break;
    case 8:
      rows = {SXAY};
      break;
    case 9:
      rows = {AXSY};
      break;
    case 10:
      rows = {AXAY};
      break;
    case 11:
      rows = {SXSY, SXAY, AXSY, AXAY};
      break;
    default:
      break;
  }
  // A code outside 1 to 11 takes image 0 as it stands, without averaging.
  if (rows.empty()) {
    NRES = 1;
    RRE[0] = at(PRE, 0);
    RIM[0] = at(PIM, 0);
    return;
  }
  NRES = static_cast<int32_t>(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    const Signs& c = rows[r];
    // Dividing by the number of images lets the parts add up to the pressures they came from: 10
    // and 4 give 7 symmetric and 3 antisymmetric, and 7 + 3 = 10, 7 - 3 = 4.
    const float images = c[2] != 0.0f ? 4.0f : 2.0f;
    float re = 0.0f, im = 0.0f;
    for (int32_t k = 0; k < 4; ++k) {
      if (c[static_cast<size_t>(k)] == 0.0f) continue;
      re += c[static_cast<size_t>(k)] * at(PRE, k);
      im += c[static_cast<size_t>(k)] * at(PIM, k);
    }
    RRE[r] = re / images;
    RIM[r] = im / images;
  }
}

void CPHASE(std::complex<float> A, int32_t N, std::span<const float> PHI, std::span<float> Y) {
  // The smallest of N and the two span lengths ends the loop. Values of Y past it are left as they
  // were.
  const int32_t n = std::min<int32_t>(N, static_cast<int32_t>(std::min(PHI.size(), Y.size())));
  for (int32_t j = 0; j < n; ++j)
    Y[static_cast<size_t>(j)] = A.real() * std::cos(PHI[static_cast<size_t>(j)]) -
                                A.imag() * std::sin(PHI[static_cast<size_t>(j)]);
}

void PNTACC(std::span<const float> WORK, int32_t I1, int32_t I2, const float P[3], float ACC[6],
            int32_t& IERR) {
  IERR = 0;
  // The first six places take the record at I1, the last six the one at I2; a component outside
  // WORK counts as 0.
  float amp[12] = {};
  for (int32_t k = 0; k < 6; ++k) {
    const int64_t p1 = int64_t{I1} + k, p2 = int64_t{I2} + k;
    const int64_t n = static_cast<int64_t>(WORK.size());
    amp[k] = p1 >= 1 && p1 <= n ? WORK[static_cast<size_t>(p1 - 1)] : 0.0f;
    amp[6 + k] = p2 >= 1 && p2 <= n ? WORK[static_cast<size_t>(p2 - 1)] : 0.0f;
  }
  PACCFD(0, P, amp, 1.0f, 1.0f, ACC);
  ACC[2] = -ACC[2];
  ACC[5] = -ACC[5];
}

void WRHYDS(LoadCardWriter& cards, int32_t IEL, int32_t IOCC, int32_t NS, const LoadedSides& sides,
            int32_t ISTA, int32_t LC1, float ZREF, float G, float RHO, int32_t IUNIT, bool LFORM,
            int32_t& IREC, int32_t& status) {
  status = 0;
  const auto& TSH4 = transfer_shared_state.TSH4;
  // Height in the body axes, from the third row of TSH4 with its translation; ZREF is compared in
  // the same axes.
  auto height = [&](const Point& x) {
    return TSH4(3, 1) * x[0] + TSH4(3, 2) * x[1] + TSH4(3, 3) * x[2] + TSH4(3, 4);
  };
  const float s = sides.LODIR > 0 ? 1.0f : -1.0f;
  std::vector<float> v;
  for (int32_t k = 1; k <= sides.NLOSID; ++k) {
    const size_t q = static_cast<size_t>(k - 1);
    Point c{}, n{};
    SIDCEN(sides.C1[q], sides.C2[q], sides.C3[q], sides.C4[q], c, n);
    // The centre decides for the whole side, so a side that is kept can still have nodes above
    // ZREF.
    if (height(c) - ZREF > 0.0f) continue;
    const int32_t nn = std::min<int32_t>(sides.NNOLS[q], max_side_nodes);
    v.assign(static_cast<size_t>(nn + 12), 0.0f);
    // Occurrences run fastest within a static case: IOCC 2, ISTA 3, NS 4 and LC1 1 give 2 + 8 + 1
    // - 1 = 10.
    v[0] = static_cast<float>(IOCC + (ISTA - 1) * NS + LC1 - 1);
    v[1] = 1.0f;
    v[4] = static_cast<float>(IEL);
    v[5] = static_cast<float>(nn);
    v[7] = static_cast<float>(writers::side_code(sides.LOSINO[q], sides.NSIDE));
    for (int32_t i = 1; i <= nn; ++i) {
      Point x{};
      int32_t ext = 0;
      support::GEONOD(sides.SIDNODES(i, k), ext, x);
      // Node values start at the ninth word, hence the nn + 8 words written. A node 2 below ZREF
      // with G 9.81 and RHO 1000 gets 19620, with the sign of the load direction.
      v[static_cast<size_t>(7 + i)] = s * std::max(0.0f, -(height(x) - ZREF) * G * RHO);
    }
    WRCARD(cards, IUNIT, LFORM, "BEUSLO", v, nn + 8, IREC, status);
    // A card that cannot be written ends the element's cards with its status.
    if (status < 0) return;
  }
}

}  // namespace tavik::stru

#pragma once
// The matching report's classification of tank-wall sides and its counts
// per superelement (INFSD0, INFTSH, INFTAL, INFTPO, CNTELM, MAPSTA), and the
// element lines of the report: a 17-character label and integers in ten
// columns each.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace tavik::stru {

// The heading of the matching report on a new page of the listing.
void matching_heading(int32_t LUNIT);

void element_line(int32_t LUNIT, std::string_view label, std::initializer_list<int32_t> values);

void INFSD0(int32_t LUNIT, int32_t INTNO, int32_t IOCC, int32_t ISE, int32_t EXTNO, int32_t IELTYP,
            bool& DONE);
void INFTSH(int32_t LUNIT, int32_t INTNO, int32_t IOCC, int32_t ISE, int32_t EXTNO, int32_t IELTYP,
            int32_t K);
void INFTAL(int32_t LUNIT, int32_t INTNO, int32_t IOCC, int32_t ISE, int32_t EXTNO, int32_t IELTYP,
            int32_t K);
void INFTPO(int32_t LUNIT, int32_t INTNO, int32_t IOCC, int32_t ISE, int32_t EXTNO, int32_t IELTYP,
            int32_t K);
void CNTELM(bool LELMAT, bool tanks, int32_t INTNO, int32_t IOCC, int32_t ISE);
void MAPSTA(int32_t LUNIT, bool tanks, int32_t NUNMSE, int32_t NUNMTO);

// True when the element is a tank wall (tank survey's LPAN_TANK).
bool is_tank_wall(int32_t INTNO, int32_t IOCC, int32_t ISE);

// The Morison counts that the statistics show in time-domain runs.
struct MorisonCounts {
  int32_t NMOR_ELEM = 0;
  int32_t NNODLOAD = 0;
};
inline MorisonCounts morison_counts;

}  // namespace tavik::stru

#pragma once
// The time-domain input taken directly from the solver's series (IRESTYP 4):
// the solver's run input, the sheet-file header and the ship parameters
// (RDTINP and its parts), the panel geometry "<FILEPR>_geo", the model
// transform, and per snapshot the series' values scaled and turned into the
// structural model's axes (RDTIMH). Also the operations the run does not
// call: MORSPL, ADDPTH, ADDPT1 and RDPARL.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tavik::stru {

// GRIPRE the results prefix (its last four characters give way to
// "solve.inp"); FROUDE out; STATUS 0 after the last snapshot, else negative
// (-11 echo file, -10/-20/-30/-99 the run's files, -100 the panel geometry
// does not open, the series' codes), the input arrays released.
void RDTIMH(const std::string& GRIPRE, float& FROUDE, int32_t LUNIT, int32_t& STATUS);

// Steps 17 to 22 for snapshot i from the picked records of every series:
// pressures scaled (less rho g z with ISTATIC 0, RHOG = rho g), forces,
// motions and Morison loads scaled and turned into the model's axes.
void store_snapshot(int32_t i, float RHOG);

// STATUS 0, -10 (run input), -20 (sheet file), -30 (ship parameters), -99.
void RDTINP(int32_t& STATUS);
// The run input on the solver input path; STATUS 0, 10 or 99.
void RDSINP(int32_t& STATUS);
// The sheet-file header; STATUS 20 when the file does not open or its header
// cannot be read, else unchanged.
void RDSSGH(int32_t& STATUS);
// The ship-parameter lines for sheet count N; STATUS 0, 99 or 30.
void RDSHPP(int32_t N, int32_t& STATUS);
// The value in columns 47-58 of buffered ship-parameter line LINE (0 for a
// blank field).
float SHPVAL(int32_t LINE);

// The run's file names (those given) prefixed by the folder DIR.
void ADDPTH(const std::string& DIR);
// NAME becomes the first N characters of TEXT followed by the old trimmed
// NAME, cut at NAME's length.
void ADDPT1(int32_t N, const std::string& TEXT, std::string& NAME);

// The run parameters from a line-oriented file open on UNIT: a label line
// before every value or list. False (after an ERROR line naming the line)
// when a value before the optional tail of reference points cannot be read.
bool RDPARL(int32_t UNIT, std::string& GRIPRE, std::string& FILPRE, float& DISTOL, float& ANGTOL);

// The line loads at the first end, middle and second end of one beam
// element from N segments with force vectors V (3 x N), centre positions POS
// (fractions of the element), lengths SEGLEN and the element length ELEN;
// LLMAX the largest of the three intensities.
void MORSPL(int32_t N, std::span<const float> V, std::span<const float> POS,
            std::span<const float> SEGLEN, float ELEN, std::array<float, 9>& LL, float& LLMAX);

}  // namespace tavik::stru

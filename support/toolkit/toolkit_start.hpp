#pragma once
// The toolkit's start: the MD-file units, the registries and the data
// handling system, in one call before any model is loaded.

#include <cstdint>
#include <span>

namespace tavik::support {

// Most MD-files the toolkit accepts.
inline constexpr int32_t max_md_files = 99;

// IUNIT: the caller's listing, afterwards the print unit of the data
// handling system and of the standard unit pair. IPRINT: unit of the
// start-up report, -1 silent. NSCR [in,out]: in-memory arrays (10 becomes
// 30). IUCD: the data handling system's two control-file units. IMD(NMD):
// the MD-file units (negative: opened later, recorded by absolute value).
// IERR [in,out]: 0, -1 too many MD-files, or the data handling system's
// negative flag. A second call does nothing (the option word's bit 0 clear)
// and reports a nonzero IERR the caller brought.
void QIFTOL(int32_t IUNIT, int32_t IPRINT, int32_t& NSCR, std::span<const int32_t, 2> IUCD,
            int32_t NMD, std::span<const int32_t> IMD, int32_t& IERR);

}  // namespace tavik::support

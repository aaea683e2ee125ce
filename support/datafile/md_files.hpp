#pragma once
// MD-files by number: open by name with their control area (MAOP02), close
// one or all (MACL02, CLOS02, UNCL00), and the start-up of the whole data
// handling system (MDOP00, SAOP00, WCTL00 and OPEN00, which calls them and
// the CD-storage, pool and account set-ups in their fixed order).
//
// The control area of an MD-file, from word 1: blocks of an 8-character
// keyword packed in 3 words (header 2051) and a data part whose first word
// counts the data part: "VETRAK  " (5: MRC, size code, format 1, 0),
// "SCRATCH " / "UNKNOWN " / "EMPTY   " (3: MRC, size code), "FILENAME"
// (the packed name), "ALLOCATE" (11: the ten account words), "RESULTS ",
// "IEXT    " (continue at data word 2), "EXTEND  ", "IEND    " (5: zeros).

#include <cstdint>
#include <string>

namespace tavik::support {

// MAOP02 opens MD-file IFILE (bit 30 ignored) under FILENAME with STATUS
// ("NEW", "OLD", "EXTEND", "RESTART", "ANY", "UNKNOWN", "SCRATCH", "READ",
// "EMPTY"), block code NWS (1 = NWR, > 1 own length, < 0 unbuffered without
// control area; 0 refused) on unit |IU| (recorded only); IU > 0 gives the file
// an allocation account. STATUS returns "EMPTY" (new control area, or an old
// file without data), "RESULTS" (a "RESULTS " block was met) or "ERROR".
// Errors in IERR: -202 file number, -208 still open, -206 block code 0,
// -205 backup rename failed, -204 a control area of another format or
// damaged (a count below 1, a block past the data, a loop, a file shorter
// than its high-water mark), -7 an extension file, the catalogue's codes
// (-11 not found, -12 exists, -17 name too long, ...). After a failure the
// file is not open. A file found in the other byte order, or opened "READ",
// is write-protected.
void MAOP02(int32_t IFILE, int32_t NWS, int32_t IU, std::string& FILENAME, std::string& STATUS);
// MACL02 closes MD-file IFILE (its control block and account updated, its
// buffers written back), or with IFILE = 0 every MD-file and the CD-storage.
// IERR 209 (a warning) when the file is not open; -201 bad number; -2 a
// buffer or close failed; -255 a damaged table; -204 a chain in a loop.
void MACL02(int32_t IFILE);
// CLOS02 writes back and frees every buffer of the pool.
void CLOS02();
// UNCL00 closes the unit or handle of unit entry INDU; the close result
// (0, or negative when the system reports a failure).
int32_t UNCL00(int32_t INDU, int32_t MODE);

// Start-up: MDOP00 lays out the arena and opens the MD-files given units
// (scratch files), SAOP00 the save files, WCTL00 writes the initial control
// blocks. Failures only through IERR and their lines.
void MDOP00(int32_t NMDF, int32_t NWR, const int32_t* MNWS, const int32_t* MMDFU, int32_t* LEN);
void SAOP00(int32_t NSF, const int32_t* MNWSR, const int32_t* MSFU);
void WCTL00();

// OPEN00 starts the data handling system: NCDA CD-arrays (0..200) on the
// scratch units MCDFU[0..1], NMDF MD-files (0..25) with block codes MNWS and
// units MMDFU (0 = opened later by name), NSF save files (negative: a
// restart; |NSF| is stored back), NWR the block length (below 2: the
// default, returned). IERR 0, or -1 a step failed, -2 NCDA out of range or
// MD-file units with fewer than 10 CD-arrays, -3 NMDF, -4 NSF, -5 NWR,
// -6 a save-file block length, -8 a negative CD-storage unit.
void OPEN00(int32_t NCDA, int32_t NMDF, int32_t& NSF, int32_t& NWR, const int32_t* MNWSR,
            const int32_t* MNWS, const int32_t MCDFU[2], const int32_t* MMDFU, const int32_t* MSFU);

}  // namespace tavik::support

#pragma once
// Allocation accounts. All accounts live in CD-array 10: word 1 NWR, word 2
// the free-area record length RL = NWR - 3, word 10 NWA = 10 * NMD + 11,
// words 10i+1 ... 10i+10 the account of MD-file i, words NWA + j - 1 the
// first free element of CD-array j, and from D = ((NCDA - 2 + NWA) / RL + 1)
// * RL + 1 the free-area records. An MD-file's account (kind, ISAV, IPSL1,
// IPSL2, IPL1, IPL2, IPLU, IPRFI, 0, 0) describes the current slot
// [IPSL1, IPSL2), the high-water mark IPL1, the limit IPL2 and the lowest
// pointer IPLU; every other free area is an entry (START, END) of the file's
// chain of free-area records (next record, entries in use, then pairs).
// Pointers and lengths are in the file's numbers.

#include <cstdint>
#include <string_view>

namespace tavik::support {

// Word w (1..10) of MD-file IFILE's account and its setter.
int32_t account_word(int32_t IFILE, int32_t w);
void set_account_word(int32_t IFILE, int32_t w, int32_t value);

// ALPF03 puts [START, END) into MD-file IFILE's account (as the slot when
// there is none, else into the first empty or new entry of its records).
void ALPF03(int32_t IFILE, int32_t START, int32_t END);
// ALNS03 makes the internal free area of highest START the current slot
// (0, 0 when there is none) and clears its entry.
void ALNS03(int32_t IFILE);
// IACD03 allocates NW words at the top of CD-array IARR and returns their
// pointer (NW = 0: the first free element). IERR -2 bad arguments, -3 no
// room, -1 a CD-storage transfer failed.
int32_t IACD03(int32_t IARR, int32_t NW);
// RECD03 gives back NW words at IP when they end at the first free element
// (an area below the top stays allocated); -3 when they pass it.
void RECD03(int32_t IARR, int32_t IP, int32_t NW);
// NWCD03: words still available to CD-array IARR from pointer IP on.
int32_t NWCD03(int32_t IARR, int32_t IP);
// MDMPAC prints MD-file IFILE's account on IW.
void MDMPAC(int32_t IFILE);
// The format code C, the size code S and the sector length in numbers (0
// for a file that is not open) of MD-file IFILE; IERR -1 for a bad number.
int32_t MDIP02(int32_t IFILE);
int32_t MDPR02(int32_t IFILE);
int32_t NWSI02(int32_t IFILE);

// IAMS03 (IAMD03, IAMI03: the same rules, other texts) allocates an area of
// NW numbers, rounded up to whole sectors, in MD-file IFILE and returns its
// pointer: from the current slot, then the internal free areas, then the end
// of the file, never below IPLU nor reaching IPL2. A negative IFILE lets the
// request spill into following MD-files of the same sector length and size
// code and keeps a fifth of each limit in reserve; IFILE returns the file
// used. Result 0 on failure: IERR -2 bad arguments (also a file that is not
// open), -3 no room (or fewer than 10 CD-arrays), -319 read-only, -1 a
// CD-storage transfer failed; IERR 3 is the warning that the area lies in
// the reserve.
int32_t IAMS03(int32_t& IFILE, int32_t NW);
int32_t IAMD03(int32_t& IFILE, int32_t NW);
int32_t IAMI03(int32_t& IFILE, int32_t NW);

// REMS03 (REMI03) gives the area of NW numbers at IP back to MD-file IFILE's
// account, joining neighbouring free space; IERR 1 when the area was not
// allocated (it overlaps free space or lies at or beyond IPL1), -2 bad
// arguments, a pointer off a sector start, no account or a file not open.
// REMD03 takes IP and NW in units of the size code and warns (IERR 0 or 2)
// for a file that is not open or has no account.
void REMS03(int32_t IFILE, int32_t IP, int32_t NW);
void REMD03(int32_t IFILE, int32_t IP, int32_t NW);
void REMI03(int32_t IFILE, int32_t IP, int32_t NW);

// Gives back the whole sectors that lie inside the area of NW numbers at IP
// (REMS03 for kind 0, REMD03 for 1, REMI03 for 2): a record area carved
// from a shared sector cannot be given back alone, so what is below one
// sector stays allocated. A warning (IERR > 0) is cleared.
void release_whole_sectors(int kind, int32_t IFILE, int64_t IP, int64_t NW);

// ALOP03 lays out CD-array 10 at a fresh start: files with MMDFU[i] > 0 get
// an account of kind 1 with IPL2 = KMAX[i] + 1. ALRE03 adjusts the limits
// after a restart.
void ALOP03(int32_t NWR, const int32_t* MMDFU, const int32_t* KMAX);
void ALRE03(int32_t NWR, const int32_t* MMDFU, const int32_t* KMAX);
// ALMD03 sets up MD-file IFILE's account at an open with status STATUS and
// writes ("SCRATCH", "UNKNOWN", "ANY", "NEW", "EMPTY") or reads ("OLD",
// "READ", "RESTART") its "ALLOCATE" block at IPT, which returns past it. A
// stored account whose words are not ordered IPLU <= IPSL1 <= IPSL2 <= IPL1
// <= IPL2 (an empty slot allowed), or whose ISAV does not lie below IPLU,
// is not taken over: the file opens without an account.
void ALMD03(int32_t IFILE, int32_t NWR, int32_t IALLOC, int32_t KMAX, std::string_view STATUS,
            int32_t& IPT);

}  // namespace tavik::support

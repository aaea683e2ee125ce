#pragma once
// Old structural save files loaded back into the data handling system.
//
// A save file holds records of NWSR words (the record length of its file
// table entry); word 1 is the kind: 0 an end mark (two in a row end the
// file), 1 a control record (identification mark in words 2-3, N control
// words from word 5 after their count in word 4), 2 a data block (block
// number, word count ND, ND data words), 3 nothing for the loader. The data
// of a control record follow it in blocks numbered from 1.
//
// Record access (save_file_records.cpp): SADM04 sets up the administration
// vector (IWORK(102..111)) and the two record buffers of WORK, TPRW04
// rewinds, TPRD04 / ICHK04 read one record, TPMB04 steps back one record,
// LCON04 finds the next control record and LOAD04 delivers the data words
// that follow it.
// Loaders (the data groups in save_file_groups.cpp, the walk in
// save_file.cpp): ADDF04 walks the file and loads the records selected by
// their marks: element-type data (LTYP04), free supermatrices (LSPM04), free CD
// and MD data, macro data (LMAC04) and free data of type 111 (LCMD09).
// TIMUSE reports the time a traced load takes.
//
// Layouts that the loaders define here (the least that keeps their
// interfaces). An element type's mask words name its data, in mask order:
//   18  a word count and the words, into CD-array IAF;
//   19  an MD array: its saved pointer and its units; in load mode 1 the
//       units follow and go to a new area of the MD-file, in the negative
//       modes the saved pointer is kept and nothing follows;
//   20  a supermatrix;
//   26  MARS arrays: a count, then per array ID1, ID2, IPL and its
//       supermatrix (IPPMA is the new place of its directory). The list
//       lies in CD-array 9 (NMARS, then ID1, ID2, IPL, IPPMA each); an
//       element type loaded again merges its list: an array of the same
//       ID1 and ID2 replaces the one held (released), others are added;
//   27  MPLCD: the element count NELT and one word per element, into
//       CD-array IAF;
//   28  the element type whose subelement this one is;
//   29  the superelement index table (its length and its entries of
//       SELTYP, IELT, LEVEL; entry k is element k);
//   30  the superelement CD-arrays (a count; each the array number, its
//       directory length and then the array as a free array of type 111).
// An element type loaded again first gives back the areas and
// supermatrices of its earlier load. A supermatrix is its directory (a
// word count and the words) and then its data (a count of units of the
// MD-file's size code and the units); its directory in CD-array 9 is the
// MD-file, the data pointer, the units, the directory word count and the
// saved directory words.
//
// Every routine returns at once while IERR of the data handling system is
// negative, and reports its failure by a negative IERR with its lines on
// the print unit IW; trace lines appear when IPSWSA reaches their level.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace tavik::stru {

// What the loader keeps of each element type it loaded.
struct ElementType {
  struct Area {
    int32_t code, array, pointer, words;  // CD-array or MD-file; words or units
    bool owned;                           // allocated by the load (not a kept pointer)
  };
  std::vector<int32_t> mask;           // the mask of its last load
  std::vector<Area> areas;             // codes 18, 19, 27
  std::vector<int32_t> supermatrices;  // code 20: directories in CD-array 9
  int32_t IP38 = 0;                    // its MARS list in CD-array 9 (0: none)
  int32_t MPLCD = 0, NELT = 0;         // code 27 in CD-array IAF
  int32_t parent = 0;                  // code 28
};

// The superelement index table: NIAS words in CD-array IA from IPIAS
// (allocated at the first load).
struct Iselty {
  int32_t NIAS = 0, IA = 0, IPIAS = 0;
};

// The loader of save files: the routines below and what they keep between
// calls (the integer work array, the status of each file's last read, the
// element types and superelement table loaded, the clock of the timings).
// One loader serves one load of a run; its owner passes it to the routines
// as the object they are called on.
class SaveFileLoader {
 public:
  // The integer work array (1-based) and its slots.
  int32_t& IWORK(int32_t i);
  std::map<int32_t, ElementType>& element_types() { return element_types_; }
  Iselty& iselty() { return iselty_; }

  void SADM04(int32_t ISFILE);
  void TPRW04(int32_t ISFILE);
  // Words read, -3 at the physical end of the file, -1 a failed read.
  int32_t TPRD04(int32_t ISFILE, int32_t* BUF);
  int32_t ICHK04(int32_t ISFILE);
  void TPMB04(int32_t ISFILE);
  // ICON in: 0 read on, 1 pass over the data blocks of the current record in
  // silence, 2 look first at the record in the current buffer. ICON out: 0 a
  // control record found (MARK set, its control words in IWORK(1..N+1)), 1
  // the end of the file (two end marks), -1 the physical end of the file
  // (IERR 0), -2 / -3 / -4 a control record found after that warning. A read
  // that fails before the physical end is an error: IERR -1.
  void LCON04(int32_t& ICON, int32_t MARK[2]);
  // The next NW data words: ISTYP 0 or negative into IA, 1 into CD-array IF
  // from IP, 2 into MD-file IF from unit IP (NW units of its size code).
  // MD data go to an unbuffered file in one chained transfer (ICHK02), to a
  // buffered one block by block. IERR -1 a failed read or transfer (or MD
  // words past the file's 32-bit word addresses), -2 the temporary area too
  // small, -3 a record other than a data block, -4 a block out of sequence.
  void LOAD04(int32_t NW, int32_t IF, int32_t IP, int32_t* IA, int32_t ISTYP);
  void PSAD04(int32_t ICODE);

  // The save-file loader (arguments as their names; see above). IERR 0 every
  // selected record loaded, 1 a record taken after a warning, 2 some records
  // in error, negative the load abandoned (-1, -2, -6).
  void ADDF04(int32_t IFLAG, int32_t NPMARK, std::span<const int32_t> MPMARK, int32_t NNMARK,
              std::span<const int32_t> MNMARK, int32_t IARR, int32_t IFILE, int32_t IAF,
              int32_t IAFREE, int32_t& IPFREE, int32_t& LDSTOP);

  // IERR -2 stopped at a record other than a data block, -3 an unknown
  // data code, -4 a block out of sequence, -5 a negative count, -6 a bad
  // subelement link, -7 a supermatrix that did not load, -8 and -1 the data
  // handling failed.
  void LTYP04(int32_t IELT, int32_t IAF, int32_t IFILE, int32_t IFLAG);
  void LCMD09(int32_t IA, int32_t ISTYP, int32_t& IPA, int32_t& NWA, int32_t IFLAG);
  void LMAC04(int32_t IFLAG);
  void SCDW00(int32_t IA, int32_t& IP, int32_t VALUE);

  // Superelement data of element type IELT with data code ICODE. IERR -3 a
  // record other than a data block, -4 a block out of sequence, -5 a wrong
  // length, -6 a bad table or code, -7 a CD-array that failed, -1 the data
  // handling failed.
  void LSES09(int32_t IELT, int32_t ICODE, int32_t IFLAG);
  // Loads the index table into CD-array IA and merges it with the one held;
  // prints it (PIAS05). IER as IERR of LSES09.
  void LIAS09(int32_t IA, int32_t& IPIAS, int32_t& IER);
  void PIAS05(int32_t& IER);
  // Releases the MARS list at IP38 of CD-array 9 (NMARS, then ID1, ID2, IPL,
  // IPPMA per array) and the supermatrices its arrays hold.
  void RMAR03(int32_t IP38);

  void LSPM04(int32_t& IARR, int32_t& IP, int32_t IFILE);
  void ALSM03(int32_t MDI, int32_t& IPMDI, int32_t IFILE);
  void RESM03(int32_t MDI, int32_t IPMDI);
  // The directory of the supermatrix at (IARR, IP) into IWORK from JP
  // (JP = NIWORK: ending at the top); NEXT the position after it. IERR 2906
  // for a JP outside IWORK.
  void MDIR29(int32_t IARR, int32_t IP, int32_t JP, int32_t& NEXT);
  void PMDI03(int32_t MDI, int32_t IPMDI, int32_t IT);
  void PSMC29(int32_t MDI, int32_t IPMDI);
  void PSMS05(int32_t MDI, int32_t IPMDI, int32_t IOP);

  // MODE 0 / 1: start values / elapsed since them; MODE 2 / 3 the same with
  // their lines; -1 and below print the values given.
  void TIMUSE(float& CLOCK, float& CPU, float& CHANNEL, int32_t MODE);

 private:
  // ISADM: IWORK(102..111).
  enum Adm { ISFILE_ = 1, NWREST, NWSR, NWBLKH, IPOBUF, IPAID, IPBUF1, IPBUF2, IPPBUF, NDBR };
  int32_t& adm(Adm k);
  // The first word of record buffer b (1 or 2) in WORK.
  int32_t buffer_start(int32_t b);
  // The next data word (LOAD04 of one word into a local).
  int32_t load_word();
  void release_element_type(int32_t IELT, ElementType& et);

  std::vector<int32_t> iwork_;             // IWORK(1..NIWORK) at [1..]
  std::array<int32_t, 27> last_status_{};  // of the last read, per save file
  std::map<int32_t, ElementType> element_types_;
  Iselty iselty_;
  double previous_clock_ = -1.0, day_offset_ = 0.0;  // clock seconds of TIMUSE
};

// The transfers chained to an unbuffered MD-file IFILE: each control
// packet copy in the file's chain holds the words expected (NWTR) and, in
// its own unit entry's counter, the words moved. Every packet is released
// (IARL02); one whose count differs from NWTR, or is negative, gives
// IERR -1. A buffered file's chain holds its buffers: nothing to check.
void ICHK02(int32_t IFILE);
// Unlinks packet INDX from its file's chain and frees it; returns its
// former NWTR. A packet pointing to itself (or outside the arena) is a
// broken chain: IERR -1, 0 returned, nothing changed.
int32_t IARL02(int32_t INDX);

// Position of entry (I, K) of an M x N submatrix of type ITYP (above 4
// general, by columns or with IORD >= 2 by rows; 4 symmetric, the upper
// triangle by columns; below 4 diagonal). IER -1 and 0 outside it.
int32_t INDX29(int32_t I, int32_t K, int32_t M, int32_t N, int32_t ITYP, int32_t IORD,
               int32_t& IER);

// Seconds since midnight of a clock count at rate counts a second, in 64
// bits (rate x 86400 passes 32 bits above 24,855 counts a second).
double clock_seconds(int64_t count, int64_t rate);
// The clock time elapsed from start to now, across midnight.
double elapsed_clock(double start, double now);

}  // namespace tavik::stru

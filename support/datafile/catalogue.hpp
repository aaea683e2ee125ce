#pragma once
// The file catalogue: the one place where the data handling system opens a
// file, either as a sequential unformatted unit of the runtime (save files)
// or as a direct-access file of 4-byte words through the word layer
// (MD-files such as a results database ".QIN", the master file, the
// CD-file, scratch files). It names scratch files, moves an old file aside
// to "<name>.bak", fills the unit entry (the first seven packet words) and
// detects results databases written in the other byte order. Every message
// names ICAT00. Also here: the message routines and the byte-order helpers.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/datafile/dhs_state.hpp"

namespace tavik::support {

// Status codes of the catalogue (ISTAT in) and of MAOP02.
inline constexpr int32_t cat_new = 1, cat_old = 2, cat_unknown = 3, cat_scratch = 5, cat_read = 6;
// The longest file name the catalogue takes [characters].
inline constexpr size_t max_catalogue_name = 260;
// MXLEN of a direct file and of a sequential unit [words].
inline constexpr int32_t direct_file_limit = 2147483640;
inline constexpr int32_t sequential_file_limit = 1000000000;

// ICATMD: opens CNAME on unit IU (>= 0; recorded, never connected for a
// direct file) with status ISTAT and organisation IORG (1 sequential,
// 2 direct) and fills the unit entry at INDU.
// [out] MXLEN the file's largest length; [in,out] ISTAT on return the opened
// state: 0 sequential (not SCRATCH) or an existing empty direct file opened
// OLD/READ, 3 direct file holding data, 4 direct file empty, 5 scratch,
// 6 direct ".QIN" opened OLD and found byte-swapped (only reading allowed).
// Result 0, or a negative code: -1 ... -5 bad arguments, -17 a name longer
// than 260 characters, -|IOSTAT| a failed sequential open, for a failed
// direct open -11 not found, -12 exists, -15 no permission, -7 no space,
// -14 a bad name, -10 busy, else -13. Nothing changes on failure.
int32_t ICATMD(int32_t INDU, int32_t NWS, int32_t& MXLEN, int32_t IU, std::string_view CNAME,
               int32_t& ISTAT, int32_t IORG);
// ICATSC: a scratch file for unit |IU| (negative: sequential) at the unit
// entry NEXT; IU returns NEXT on every return. Result as ICATMD.
int32_t ICATSC(int32_t& IU, int32_t NWS, int32_t& MXLEN);
// ICAT00: as ICATSC with status UNKNOWN and the name CNAME.
int32_t ICAT00(int32_t& IU, int32_t NWS, int32_t& MXLEN, std::string_view CNAME);

// DAOP00: for ISTAT 1 (NEW) renames an existing CNAME to "<CNAME>.bak",
// replacing an older backup. Result 0 or -205 (with the error lines).
int32_t DAOP00(std::string_view CNAME, int32_t ISTAT);

// BYTFLG: IOP 0 returns the byte-order state of unit slot ISLOT (1..100;
// 0 outside); another IOP stores it as the state and returns it.
int32_t BYTFLG(int32_t IOP, int32_t ISLOT);
// BYTFLG(0, ISLOT) without the call: whether slot ISLOT reads swapped words.
inline bool slot_swapped(int32_t ISLOT) {
  return ISLOT >= 1 && ISLOT <= 100 && dhs.byte_order[static_cast<size_t>(ISLOT - 1)] > 0;
}
// SWPTXT: on a swapped slot reverses the bytes of words 2 ... n of the
// packed text ITXT (n = header mod 256) and returns n; 0 on a native slot,
// n itself when n < 2, and 0 (nothing turned) when n exceeds the words held
// or the 21 words of an 80-character text.
int32_t SWPTXT(int32_t ISLOT, std::span<int32_t> ITXT);
// SWPREC: on a swapped slot turns the packed texts of record IREC (NW words)
// of data group CNAME back into characters: from word 6 for "DATE" and
// "TEXT", from word 5 for the groups of code 41; other records unchanged.
void SWPREC(std::string_view CNAME, int32_t ISLOT, std::span<int32_t> IREC, int32_t NW);

// The unit slot of a unit entry index.
int32_t unit_slot(int32_t INDU);

// Message routines: CMSG00 writes " ROUTINE CMSG00 CALLED:" and the text
// after one blank; CMSGWD the same for a text of (N - 1) / 4 words (at most
// 15); MSGA00 the 120-character text, then " ROUTINE MSGA00 CALLED:";
// MSGW00 " DUMMY ROUTINE MSGW00 CALLED:".
void CMSG00(std::string_view text);
void CMSGWD(int32_t N, std::span<const int32_t> words);
int32_t MSGA00(std::string_view text);
int32_t MSGW00();

// An error text through CMSG00 and then PRTLIN; with star the first five
// characters of the PRTLIN copy become " *** ".
void report_text(const std::string& text, bool star = false);
// The system's text for an error number, indented by five blanks, through
// CMSG00 and PRTLIN.
void report_errno(int32_t error_number);

}  // namespace tavik::support

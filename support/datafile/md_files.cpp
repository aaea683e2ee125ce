/*
 * Opens and closes numbered MD-files and starts the whole data handling system, with all state in
 * the global dhs: a packet per file in the word arena, a shared buffer pool, and the sticky error
 * word IERR. MAOP02 goes through the catalogue, fills the packet, then either walks an existing
 * control area or writes a new one. Closing runs the other way: the control area is brought up to
 * date through the pool, buffers are written back, and only then is the unit committed and closed.
 * OPEN00 runs the set-up steps in a fixed order and stops at the first that leaves IERR negative.
 * Most entry points return at once while IERR is negative, so an earlier error has to be cleared
 * before they do anything.
 */
#include "support/datafile/md_files.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/word_file.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/datafile/accounts.hpp"
#include "support/datafile/buffer_pool.hpp"
#include "support/datafile/catalogue.hpp"
#include "support/datafile/cd_storage.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/datafile/transfers.hpp"
#include "support/datafile/word_transfers.hpp"
#include "support/run/message.hpp"

namespace tavik::support {

namespace {

// Returns a reference into the arena, so callers both read and assign packet words through it.
int32_t& pk(int32_t E, int off) {
  return W(E + off);
}

// The longest walk through a control area [blocks].
constexpr int32_t max_control_blocks = 10000;

// Maps the status text to the catalogue's code. "EMPTY" reuses the code of the last accepted open,
// or scratch when there has been none, so its result depends on earlier MAOP02 calls.
int32_t status_code(const std::string& status) {
  if (status == "NEW") return cat_new;
  if (status == "OLD" || status == "EXTEND" || status == "RESTART") return cat_old;
  if (status == "ANY" || status == "UNKNOWN") return cat_unknown;
  if (status == "SCRATCH") return cat_scratch;
  if (status == "READ") return cat_read;
  if (status == "EMPTY") return dhs.last_status_code != 0 ? dhs.last_status_code : cat_scratch;
  return 0;  // refused by the catalogue
}

// Puts a packet in its closed state: KMAX 0 means not open, and HEAD and TAIL pointing at E itself
// form an empty buffer ring. The zeroing has to come first, because the words set below may lie in
// the zeroed range.
void clear_packet(int32_t E) {
  for (int off = pkt::NWTR; off <= pkt::INDF; ++off) pk(E, off) = 0;
  pk(E, pkt::NWTR) = -1;
  pk(E, pkt::STATUS) = 1000 + dhs.buf.NIPRL % 1000;
  pk(E, pkt::TAIL) = E;
  pk(E, pkt::HEAD) = E;
  pk(E, pkt::MRC) = 0;
}

void name_lines(const std::string& FILENAME, const std::string& STATUS) {
  dhs_print(std::string(17, ' ') + " NAME   " + std::string(rt::trim_right(FILENAME)));
  dhs_print(std::string(17, ' ') + " STATUS " + STATUS);
}

// Writes a control block (keyword and data part) at ipt, which advances.
void write_block(int32_t IFILE, int32_t& ipt, std::string_view keyword,
                 const std::vector<int32_t>& data) {
  const auto text = pack_keyword(keyword);
  std::vector<int32_t> words(text.begin(), text.end());
  // The count word counts itself as well as the data. "IEND    " with four zeros therefore stores
  // the count 5 and takes 3 + 1 + 4 = 8 words.
  words.push_back(static_cast<int32_t>(data.size()) + 1);
  words.insert(words.end(), data.begin(), data.end());
  MAWS02(IFILE, ipt, static_cast<int32_t>(words.size()), words.data());
}

// Updates MRC in the first control block and writes the account back.
void update_control_area(int32_t IFILE) {
  const int32_t E = entry_of(IFILE);
  // KMAX is negative for a write-protected file and 0 for a closed one, and a negative SECTOR
  // marks a file without a control area. MRC above 5 ensures that the six words read next exist.
  if (!(pk(E, pkt::KMAX) > 0 && pk(E, pkt::MRC) > 5 && pk(E, pkt::SECTOR) >= 0)) return;
  int32_t head[6] = {};
  int32_t ip = 1;
  MARS02(IFILE, ip, 6, head);
  if (dhs.safe.IERR < 0) return;
  // The low byte of the header word is the keyword length in words: 2051 % 256 = 3. The count is
  // then head[3], which is word 4 of the file, and the data begins at word 5.
  const int32_t k = head[0] % 256;
  if (k == 3 && head[1] != 0) {
    const int32_t count = head[3];
    // A count below 4 leaves no room for a format word, and such a block is taken as format 1.
    // Otherwise the third data word, word 7 of the file, must be 1 before anything is overwritten.
    bool format1 = count < 4;
    if (!format1 && pk(E, pkt::MRC) >= 7) {
      int32_t data[3] = {};
      ip = 5;
      MARS02(IFILE, ip, 3, data);
      format1 = data[2] == 1;
    }
    // Word 5 is the first data word, where the stored high-water mark sits. Only that one word is
    // replaced, so the rest of the block stays as it was.
    if (format1) {
      ip = 5;
      const int32_t mrc = pk(E, pkt::MRC);
      MAWS02(IFILE, ip, 1, &mrc);
    }
  }
  // The ten account words of file n start at 10 * n + 1, so file 2 has words 21 to 30. The second
  // of them is the word address in the MD-file where the copy of the account goes; a value below 1
  // means there is no place to write it.
  if (dhs.safe.IERR >= 0 && dhs.fil.NCDF != 0 && account_word(IFILE, 1) > 1) {
    std::array<int32_t, 10> account{};
    int32_t p = 10 * IFILE + 1;
    NCDR01(10, p, 10, account.data());
    int32_t at = account[1];
    if (dhs.safe.IERR >= 0 && at >= 1) MAWS02(IFILE, at, 10, account.data());
  }
}

// Closes one file in an order that matters: the control area is changed while the buffers still
// exist, the pending transfer is finished, the chain is written back, and then the unit is
// committed and closed. An error before the commit returns with KMAX unchanged, so the packet
// still counts as open. A commit or close error returns -2, but the packet is already marked
// closed.
int32_t close_file(int32_t IFILE) {
  const int32_t E = entry_of(IFILE);
  update_control_area(IFILE);
  if (dhs.safe.IERR < 0) return dhs.safe.IERR;
  if (finish_pending_write(E) < 0) {
    dhs_print(" *** Error from finish of asyncronous transfer. IST:" + I(-1, 6));
    return -211;
  }
  int32_t status = 0;
  const int32_t r = release_chain(E, status);
  if (r == -2) {
    dhs_print(" *** Error writing buffer to disk. IST:" + I(status, 6));
    return -2;
  }
  if (r == -255) {
    dhs_print(" MACL02 Undetected error in hashing table.");
    DHSWLK();
    return -255;
  }
  if (r == -204) {
    dhs_print("     CHAIN OF BUFFERS IS LINKED IN LOOP. N:" + I(status, 8));
    return -204;
  }
  // A kept file's data reaches the storage device before it is closed
  // (a file open for reading only has nothing to commit).
  const int32_t committed = pk(E, pkt::KMAX) > 0 ? ICOM00(pk(E, pkt::INDF)) : 0;
  // The close is attempted even when the commit failed, so the unit is not kept because of that
  // error.
  const int32_t closed = UNCL00(pk(E, pkt::INDF), 0);
  pk(E, pkt::KMAX) = 0;
  pk(E, pkt::MRC) = 0;
  if (committed != 0 || closed != 0) {
    dhs_print(" *** Error closing MD-file" + I(IFILE, 4) + ".");
    return -2;
  }
  return 0;
}

// The control-area walk of an old file; 0 or an error code.
struct Walk {
  // STATUS and FILENAME are references to the caller's strings, so what the walk stores there is
  // seen by the caller of MAOP02.
  int32_t IFILE, E, IU;
  std::string& STATUS;
  std::string& FILENAME;
  bool restart;
  bool results = false;
};

// Prints where and why the walk stopped and returns -204, so that a caller can report and leave in
// one statement.
int32_t walk_error(int32_t pos, const std::string& cause) {
  dhs_print("     Control area is damaged at word" + I(pos, 11) + ": " + cause);
  return -204;
}

// Follows the blocks from word 1, checking each one before its data is used. A blank keyword,
// "IEND    " or a keyword not handled here ends the walk with success. MRC, STATUS and FILENAME
// may already have been changed when an error is returned; MAOP02 then clears the packet.
int32_t walk_control_area(Walk& w) {
  SAFE& s = dhs.safe;
  const int32_t NWR = dhs.fil.NWR;
  // The real high-water mark is not known until the "VETRAK  " block has been read. One block
  // length stands in for it, so that the first reads are accepted.
  pk(w.E, pkt::MRC) = NWR;
  // Kept as a copy because w.STATUS may be set to "EMPTY" during the walk, while later blocks
  // still depend on what was asked for.
  const std::string asked = w.STATUS;
  std::set<int32_t> visited;
  int32_t pos = 1;
  for (int32_t blocks = 0;; ++blocks) {
    if (blocks >= max_control_blocks) return walk_error(pos, "too many blocks.");
    // An "IEXT    " block can send the walk backwards, so every start position is remembered and a
    // second visit ends the walk instead of repeating it forever.
    if (!visited.insert(pos).second) return walk_error(pos, "the chain returns to a block.");
    const int64_t mrc = pk(w.E, pkt::MRC);
    // Six words are read from pos, so pos + 5 must not pass the mark. With a mark of 256 the last
    // position accepted is 251.
    if (pos < 1 || pos + 5 > mrc) return walk_error(pos, "a block lies past the data.");
    int32_t head[6] = {};
    int32_t ip = pos;
    MARS02(w.IFILE, ip, 6, head);
    if (s.IERR < 0) return s.IERR;
    SWPTXT(w.IFILE, head);
    const std::string keyword = unpack_text(head, 8);
    if (rt::trim_right(keyword).empty()) return 0;
    const int32_t k = head[0] % 256;
    if (k >= 6) return 0;  // not a keyword of this system
    const int64_t count = head[k];
    if (count < 1) return walk_error(pos, "a block count below 1.");
    // Computed in 64 bits because the count comes from the file and could overflow a 32-bit sum. A
    // block at word 1 with k = 3 and count 5 fills words 1 to 8, so next is 9.
    const int64_t next = pos + k + count;
    if (next - 1 > std::max<int64_t>(mrc, NWR) || next > INT32_MAX)
      return walk_error(pos, "a block lies past the data.");
    // Reads n data words from just after the count word: for a block at word 1 with k = 3 they
    // start at word 5. The caller has to test IERR before using the result, which stays
    // zero-filled where nothing was read.
    auto data = [&](int32_t n) {
      std::vector<int32_t> d(static_cast<size_t>(n), 0);
      int32_t at = pos + k + 1;
      MARS02(w.IFILE, at, n, d.data());
      return d;
    };
    if (keyword == "VETRAK  ") {
      if (!w.restart && (count < 3 || count > 10))
        return walk_error(pos, "an identification block of another length.");
      const std::vector<int32_t> d = data(static_cast<int32_t>(std::min<int64_t>(count - 1, 9)));
      if (s.IERR < 0) return s.IERR;
      // The format word is present only when the count exceeds 3; shorter blocks count as format
      // 1. A restart accepts other formats too.
      const int32_t format = count > 3 ? d[2] : 1;
      if (!w.restart && format != 1) {
        std::string line = " *** Integer data type in file:" + I(w.IFILE, 4) +
                           " cannot be processed by this library version.";
        dhs_print(line);
        PRTLIN(line, s.IW);
        return -204;
      }
      const int32_t stored_mrc = d[0];
      // The mark stored in the file is compared with the size recorded in the unit entry, so a
      // shortened file is refused here and not at some later read. A negative size counts as 0.
      const int32_t size = W(pk(w.E, pkt::INDF) + ue::MXPHYS);
      const int64_t words = size < 0 ? 0 : size;
      if (stored_mrc < 0 || stored_mrc > words) {
        dhs_print("     File holds" + I(words, 12) + " words, below its high-water mark" +
                  I(stored_mrc, 12) + ".");
        return -204;
      }
      // From here on reads are bounded by the file's own mark, which also limits the blocks still
      // to be walked.
      pk(w.E, pkt::MRC) = stored_mrc;
      pk(w.E, pkt::STATUS) = 1000 * std::max(format, 1) + d[1];
      // A file is empty when its mark does not pass this block, or, except on a restart, when it
      // lies within the first NWR words. With next = 9 and NWR = 256, an "OLD" file marked 200 is
      // empty, but a "RESTART" file is empty only up to 8. "READ" and "EXTEND" never get this
      // result.
      if ((asked == "OLD" || w.restart) &&
          (stored_mrc <= next - 1 || (!w.restart && stored_mrc <= NWR)))
        w.STATUS = "EMPTY";
    } else if (keyword == "FILENAME") {
    } else if (keyword == "ALLOCATE") {
      // Only a positive IU asks for an account. "EXTEND" is passed on as "OLD", and the address
      // goes in a copy so that pos still points at this block.
      if (w.IU > 0) {
        int32_t at = pos;
        const std::string as = asked == "EXTEND" ? "OLD" : asked;
        ALMD03(w.IFILE, NWR, w.IU, pk(w.E, pkt::KMAX), as, at);
        if (s.IERR < 0) return s.IERR;
      }
      // A restart needs nothing after the allocation block, and it also stops at any keyword other
      // than "VETRAK  ", "FILENAME" or "ALLOCATE".
      if (w.restart) return 0;
    } else if (w.restart) {
      return 0;
    } else if (keyword == "RESULTS ") {
      if (s.IPSWMD > 0)
        dhs_print("MD-FILE" + I(w.IFILE, 4) + " Is Vetrak direct access Results file.");
      w.results = true;
    } else if (keyword == "IEXT    ") {
      // The address is the second data word, so the count must be at least 3: itself and two
      // words. The address is not checked here; the tests at the top of the loop reject one that
      // is below 1, past the mark or already visited.
      if (count < 3) return walk_error(pos, "a continuation without its address.");
      const std::vector<int32_t> d = data(2);
      if (s.IERR < 0) return s.IERR;
      pos = d[1];
      continue;
    } else if (keyword == "EXTEND  ") {
      const std::vector<int32_t> d = data(static_cast<int32_t>(std::min<int64_t>(count - 1, 30)));
      if (s.IERR < 0) return s.IERR;
      // The packed name starts at the fifth data word. It is put in the caller's FILENAME before
      // the open is refused with -7, so the caller learns which file was meant.
      if (d.size() > 4) w.FILENAME = unpack_text(std::span<const int32_t>(d).subspan(4), 80);
      dhs_print("      Extension file control packet not defined.");
      dhs_print("      Unable to open Extension file:" + std::string(rt::trim_right(w.FILENAME)));
      return -7;
    } else {
      return 0;
    }
    pos = static_cast<int32_t>(next);
  }
}

// Lays down the first control area from word 1, each block starting where ipt was left by the one
// before. For "NEW" the "VETRAK  " block fills words 1 to 8 and "FILENAME" starts at word 9.
// Otherwise the status itself is the keyword, with a count of 3.
void write_new_control_area(int32_t IFILE, int32_t IU, const std::string& FILENAME,
                            std::string& STATUS) {
  const int32_t E = entry_of(IFILE);
  const int32_t S = pk(E, pkt::STATUS) % 1000;
  int32_t ipt = 1;
  if (STATUS == "NEW") {
    // The mark is written as 0 and is replaced by update_control_area when the file is closed.
    write_block(IFILE, ipt, "VETRAK  ", {0, S, 1, 0});
    pk(E, pkt::STATUS) = 1000 + S;
    std::string name(rt::trim_right(FILENAME));
    std::array<int32_t, max_packed_words> packed{};
    int32_t nchar = 0, nwords = 0;
    TXPK73(name, nchar, packed, nwords, 1);
    write_block(IFILE, ipt, "FILENAME",
                std::vector<int32_t>(packed.begin(), packed.begin() + nwords));
  } else {
    write_block(IFILE, ipt, STATUS, {pk(E, pkt::MRC), S});
    pk(E, pkt::STATUS) = 1000 + S;
  }
  // The allocation block has to come before "IEND    ", because a walk stops there and would not
  // find it.
  if (IU > 0) ALMD03(IFILE, dhs.fil.NWR, IU, pk(E, pkt::KMAX), STATUS, ipt);
  write_block(IFILE, ipt, "IEND    ", {0, 0, 0, 0});
  STATUS = "EMPTY";
}

}  // namespace

// Entries with IORG 1 belong to the runtime's unit table and are closed by unit number. For the
// others the same word holds a file descriptor, and the entry is also taken out of scratch_units.
// An index below 1 has nothing to close and gives 0.
int32_t UNCL00(int32_t INDU, int32_t MODE) {
  (void)MODE;
  if (INDU < 1) return 0;
  if (W(INDU + ue::IORG) == 1) {
    return rt::close_unit(W(INDU + ue::IUIDNT)).ok() ? 0 : -1;
  }
  int32_t error = 0, result = 0;
  platform::CloseFd(W(INDU + ue::IUIDNT), error, result);
  dhs.scratch_units.erase(INDU);
  return result;
}

// Checks the request, opens the file through the catalogue, fills the packet and then handles the
// control area. If the control area fails, the open is undone before the error is reported.
void MAOP02(int32_t IFILE, int32_t NWS, int32_t IU, std::string& FILENAME, std::string& STATUS) {
  // Done before the IERR test, so read-ahead is dropped even when the call then returns without
  // opening anything.
  forget_read_ahead();
  SAFE& s = dhs.safe;
  DHSFIL& f = dhs.fil;
  if (s.IERR < 0) return;
  IFILE &= ~(1 << 30);
  bool results = false;
  auto fail = [&](int32_t code, const std::string& line) {
    s.IERR = code;
    for (int k = 0; k < 3; ++k) dhs_print("");
    if (!line.empty()) dhs_print(line);
    dhs_print(" *** ERROR RETURN FROM MAOP02 ***");
    dhs_print("ERROR FLAG =" + I(code, 6));
    STATUS = "ERROR";
    dhs.buf.direction = 2;
  };
  if (IFILE < 1 || IFILE > f.NMDF)
    return fail(-202, " *** FILE NUMBER IS WRONG" + I(IFILE, 5) + " MAXIMUM" + I(f.NMDF, 5));
  const int32_t E = entry_of(IFILE);
  std::string status(rt::trim_right(STATUS));
  const int32_t code = status_code(status);
  // Both words must be non-zero for the file to count as open here.
  if (pk(E, pkt::KMAX) != 0 && pk(E, pkt::MRC) != 0)
    return fail(-208, " *** File is open, IFILE:" + I(IFILE, 5));
  if (NWS == 0)
    return fail(-206, "*** NWS=0 I=" + I(IFILE, 5) + " ILLEGAL FOR STANDARD VERSION ***");
  // With NWR = 256, a code of 1 gives blocks of 256 words, 2048 gives 2048 and -512 gives 512. The
  // sign is kept separately in the packet's SECTOR word.
  const int32_t block = NWS < 0 ? -NWS : (NWS == 1 ? f.NWR : NWS);
  // DAOP00 has to run before the catalogue call, since it deals with a file that already has this
  // name. If it fails, nothing has been opened yet and there is nothing to undo.
  if (status == "NEW") {
    const int32_t r = DAOP00(FILENAME, cat_new);
    if (r < 0) {
      std::string line = "     RENAME failed, IER = " + I(r, 6);
      PRTLIN(line, s.IW);
      return fail(-205, "");
    }
  }
  if (code != 0) dhs.last_status_code = code;
  int32_t limit = 0, opened = code;
  // opened goes in as the requested code and may come back changed; 6 is treated below as a file
  // that can only be read. limit returns the length in words.
  const int32_t K = ICATMD(E - f.LENFT + 1, block, limit, std::abs(IU), FILENAME, opened, 2);
  if (K < 0) {
    if (s.IPSWMD != -1) {
      dhs_print(" *** MD-FILE" + I(IFILE, 4) + " NOT OPENED. UNIT" + I(std::abs(IU), 5) + " INDEX" +
                I(E - f.LENFT + 1, 6) + " STATUS:" + I(K, 6));
      name_lines(FILENAME, STATUS);
      static constexpr std::pair<int32_t, const char*> causes[] = {
          {-18, "     File is protected or read only."},
          {-17, "     File name too long."},
          {-16, "     File rename failed."},
          {-15, "     File protection violation."},
          {-14, "     File specification in error."},
          {-13, "     File could not be created."},
          {-12, "     File already exist."},
          {-11, "     File not found."},
          {-10, "     File locked by another user."},
          {-7, "     File space not available."}};
      for (const auto& [c, text] : causes)
        if (c == K) dhs_print(text);
    }
    // This exit does not use fail, because the messages depend on IPSWMD. The catalogue's code
    // goes unchanged to IERR, and the packet is cleared so that the number stays free.
    STATUS = "ERROR";
    clear_packet(E);
    s.IERR = K;
    dhs.buf.direction = 2;
    return;
  }
  const int32_t indu = E - f.LENFT + 1;
  if (s.IPSWMD >= 0) {
    dhs_print("MD-FILE" + I(IFILE, 4) + " OPENED ON UNIT" + I(std::abs(IU), 5) + " WITH INDEX" +
              I(indu, 6) + " MAX LENGTH=" + I(limit, 11) + " WORDS AND BLOCKSIZE=" + I(block, 7));
    name_lines(FILENAME, STATUS);
  }
  pk(E, pkt::NWTR) = -1;
  if (pk(E, pkt::STATUS) == 0) pk(E, pkt::STATUS) = dhs.buf.NIPRL;
  pk(E, pkt::SECTOR) = NWS;
  pk(E, pkt::KMAX) = limit;
  pk(E, pkt::INDF) = indu;
  pk(E, pkt::TAIL) = E;
  pk(E, pkt::HEAD) = E;
  pk(E, pkt::MRC) = 0;
  // A negative KMAX is the write-protect mark. update_control_area and both closing paths test for
  // KMAX > 0, so such a file gets no control-area update and no commit.
  if (status == "READ" || opened == 6) pk(E, pkt::KMAX) = -limit;
  if (code == cat_old && opened == 6) {
    MSGPUT("Only Reading is allowed from existing file " + std::string(rt::trim_right(FILENAME)));
    MSGUSE(2);
  }
  int32_t error = 0;
  // Files with a negative block code have no control area, so none is looked for or written.
  if (NWS > 0) {
    if (status == "OLD" || status == "EXTEND" || status == "READ" || status == "RESTART") {
      Walk w{IFILE, E, IU, STATUS, FILENAME, status == "RESTART"};
      error = walk_control_area(w);
      results = w.results;
      if (status == "READ" && s.IERR >= 0 && error >= 0 && w.STATUS == "EMPTY") w.STATUS = "EMPTY";
    } else if (status == "NEW" || status == "SCRATCH" || status == "UNKNOWN" || status == "EMPTY") {
      write_new_control_area(IFILE, IU, FILENAME, STATUS);
      if (s.IERR < 0) error = s.IERR;
    }
  }
  if (error < 0 || s.IERR < 0) {
    // The code is saved before IERR is cleared for the clean-up, and fail puts it back at the end.
    // The chain is released before the unit is closed, and clear_packet comes last because it
    // resets the ring.
    const int32_t code_out = error < 0 ? error : int32_t{s.IERR};
    s.IERR = 0;
    int32_t st = 0;
    (void)finish_pending_write(E);
    (void)release_chain(E, st);
    (void)UNCL00(indu, 0);
    clear_packet(E);
    return fail(code_out, "");
  }
  dhs.buf.direction = 2;
  // Takes precedence over an "EMPTY" that the walk may have stored.
  if (results) STATUS = "RESULTS";
}

// Collects the MD-file entries and, when the CD-storage is open, its two file entries and one
// descriptor per array, then empties each buffer ring. It does not close any unit. On an error the
// hash table is left as it is.
void CLOS02() {
  SAFE& s = dhs.safe;
  DHSFIL& f = dhs.fil;
  if (s.IERR < 0 || f.HTAB < 1) return;
  const bool trace = s.IPSWCD > 0 || s.IPSWMD > 0;
  if (trace) dhs_print("     ENTERING CLOS02");
  std::vector<int32_t> entries;
  for (int32_t i = 1; i <= f.NMDF; ++i) entries.push_back(entry_of(i));
  if (f.NCDF == 2) {
    entries.push_back(dhs.cd.IPMAS);
    entries.push_back(dhs.cd.IPCDF);
    for (int32_t j = 1; j <= dhs.cd.NCDAD; ++j) entries.push_back(cd_descriptor(j));
  }
  for (int32_t E : entries) {
    // A zero link means that no ring was ever set up at this entry; an empty ring points at
    // itself.
    if (W(E) == 0) continue;
    int32_t status = 0;
    // Entries up to 19 * NMDF are those of the MD-files; the CD-storage entries are not given this
    // step.
    if (E <= 19 * f.NMDF && finish_pending_write(E) < 0) {
      s.IERR = -11;
      break;
    }
    // CD-array chains write through the CD-file's unit.
    const int32_t owner = E > 19 * f.NMDF && E != dhs.cd.IPMAS ? dhs.cd.IPCDF : E;
    if (owner != E) {
      // Buffers of an array: written as the CD-file's blocks.
      while (W(E) != E && W(E) > 0) {
        const int32_t b = W(E);
        unlink_node(b);
        link_head(owner, b);
      }
      continue;
    }
    const int32_t r = release_chain(E, status);
    if (r < 0) {
      s.IERR = r == -2 ? -1 : r;
      break;
    }
  }
  // The CD-file's own turn came before the arrays handed their buffers to it, so its chain must be
  // released a second time to write those out.
  if (s.IERR >= 0 && f.NCDF == 2) {
    int32_t status = 0;
    const int32_t r = release_chain(dhs.cd.IPCDF, status);
    if (r < 0) s.IERR = r == -2 ? -1 : r;
  }
  if (s.IERR < 0) {
    dhs_print(" *** ERROR RETURN FROM CLOS02 ***");
    dhs_print("     ERROR FLAG =" + I(s.IERR, 5));
    return;
  }
  // Every chain head is cleared once the buffers are free; a head left behind would lead a lookup
  // to a buffer that is no longer in use.
  for (int32_t h = 0; h < W(f.HTAB + 2); ++h) W(f.HTAB + 4 + h) = 0;
  dhs.buf.IACCL = 1;
  if (trace) dhs_print("     LEAVING CLOS02");
}

// A single file goes through close_file. With 0, all control areas are updated first, because that
// needs the pool, then CLOS02 empties the pool, and the units are closed last.
void MACL02(int32_t IFILE) {
  forget_read_ahead();
  SAFE& s = dhs.safe;
  DHSFIL& f = dhs.fil;
  if (s.IERR < 0) return;
  if (s.IPSWMD > 2) {
    dhs_print("");
    dhs_print("     ENTERING MACL02 : IFIL=" + I(IFILE, 5));
  }
  IFILE &= ~(1 << 30);
  auto fail = [&](int32_t code, const std::string& line) {
    s.IERR = code;
    if (!line.empty()) dhs_print(line);
    for (int k = 0; k < 3; ++k) dhs_print("");
    dhs_print(" *** ERROR RETURN FROM MACL02 ***");
    dhs_print("     ERROR FLAG =" + I(code, 5));
  };
  if (IFILE < 0 || IFILE > f.NMDF)
    return fail(-201, " *** FILE NUMBER IS WRONG" + I(IFILE, 5) + " MAXIMUM" + I(f.NMDF, 5));
  if (IFILE >= 1) {
    const int32_t E = entry_of(IFILE);
    if (pk(E, pkt::KMAX) == 0) {
      // A positive code, so later calls that test for IERR < 0 still run.
      s.IERR = 209;
      if (s.IPSWMD >= 0)
        dhs_print(" *** MD-FILE" + I(IFILE, 4) + " IS NOT OPEN.     NIPREA" +
                  I(pk(E, pkt::STATUS), 6) + " MRC" + I(pk(E, pkt::MRC), 11) + " KMAX" + I(0, 11));
      pk(E, pkt::MRC) = 0;
      return;
    }
    const int32_t r = close_file(IFILE);
    if (r < 0) return fail(r, "");
  } else {
    for (int32_t i = 1; i <= f.NMDF; ++i) {
      update_control_area(i);
      if (s.IERR < 0) return fail(s.IERR, "");
    }
    CLOS02();
    if (s.IERR < 0) return fail(s.IERR, "");
    // A failed commit or close does not stop the loop: the remaining files and the CD-storage are
    // still closed, and the last failing number is reported at the end.
    int32_t failed = 0;
    for (int32_t i = 1; i <= f.NMDF; ++i) {
      const int32_t E = entry_of(i);
      if (pk(E, pkt::KMAX) != 0) {
        if (pk(E, pkt::KMAX) > 0 && ICOM00(pk(E, pkt::INDF)) != 0) failed = i;
        if (UNCL00(pk(E, pkt::INDF), 0) != 0) failed = i;
        pk(E, pkt::KMAX) = 0;
      }
      pk(E, pkt::MRC) = 0;
    }
    if (f.NCDF == 2) {
      (void)UNCL00(W(dhs.cd.IPMAS + pkt::INDF), 0);
      (void)UNCL00(W(dhs.cd.IPCDF + pkt::INDF), 0);
      W(dhs.cd.IPMAS + pkt::KMAX) = 0;
      W(dhs.cd.IPCDF + pkt::KMAX) = 0;
      // With NCDF back at 0, a later CLOS02 or MACL02 leaves the CD-storage entries alone.
      f.NCDF = 0;
    }
    if (failed != 0) return fail(-2, " *** Error closing MD-file" + I(failed, 4) + ".");
  }
  if (s.IPSWMD > 0) dhs_print("     LEAVING MACL02 : NW=" + I(IFILE, 5));
}

// Clears the arena and gives each MD-file an entry of LENFT words by advancing NEXT. Files without
// a unit are only reserved and wait for MAOP02. LEN is written only for files opened here.
void MDOP00(int32_t NMDF, int32_t NWR, const int32_t* MNWS, const int32_t* MMDFU, int32_t* LEN) {
  SAFE& s = dhs.safe;
  DHSFIL& f = dhs.fil;
  if (s.IERR < 0) return;
  f.area.assign(static_cast<size_t>(f.LENGT) + 2, 0);
  f.NWR = NWR;
  f.NEXT = 1;
  f.NMDF = NMDF;
  dhs.buf.trace_lines = 0;
  dhs.buf.IACCL = 1;
  auto fail = [&](int32_t code, const std::string& line) {
    s.IERR = code;
    dhs_print("     " + line);
    dhs_error_return("MDOP00", code);
  };
  for (int32_t i = 1; i <= NMDF; ++i) {
    const int32_t E = entry_of(i);
    dhs.buf.INDX = E;
    const int32_t u = std::abs(MMDFU[i - 1]);
    const int32_t c = MNWS[i - 1];
    if (u == 0) {
      clear_packet(E);
      pk(E, pkt::STATUS) = dhs.buf.NIPRL;
      pk(E, pkt::SECTOR) = c;
      if (s.IPSWMD >= 0)
        dhs_print("     MD-FILE" + I(i, 4) + " RESERVED IO PACKET WITH INDEX" + I(f.NEXT, 6));
      f.NEXT += f.LENFT;
      continue;
    }
    if (c == 0) return fail(-6, "*** MNWS(I)=0 I=" + I(i, 4) + " ILLEGAL FOR STANDARD VERSION ***");
    const int32_t block = (c < 0 || c > 1) ? std::abs(c) : NWR;
    int32_t unit = u;
    // unit goes in as the unit number and comes back as the index stored in INDF.
    const int32_t r = ICATSC(unit, block, LEN[i - 1]);
    if (r < 0) return fail(-1, "*** FILE NOT ESTABLISHED. STATUS:" + I(r, 6) + " WORDS ***");
    pk(E, pkt::NWTR) = 0;
    pk(E, pkt::STATUS) = 1000 + dhs.buf.NIPRL % 1000;
    pk(E, pkt::SECTOR) = c;
    pk(E, pkt::KMAX) = LEN[i - 1];
    pk(E, pkt::INDF) = unit;
    pk(E, pkt::TAIL) = E;
    pk(E, pkt::HEAD) = E;
    pk(E, pkt::MRC) = 0;
    if (s.IPSWMD >= 0)
      dhs_print("     MD-FILE" + I(i, 4) + " OPENED ON UNIT" + I(u, 5) + " WITH INDEX" +
                I(unit, 6) + " MAX LENGTH=" + I(LEN[i - 1], 11) +
                " WORDS AND BLOCKSIZE=" + I(block, 7));
    f.NEXT += f.LENFT;
  }
  // Each buffer takes NWR words and five more. With 29000 words left and NWR = 256 that gives
  // 29000 / 261 = 111 buffers, and fewer than 3 is refused.
  f.NBUF = (f.LENGT - f.NEXT + 1) / (NWR + 5);
  if (f.NBUF < 3)
    return fail(-2, "*** BUFFER AREA" + I(f.LENGT - f.NEXT + 1, 10) +
                        " WORDS TOO SMALL FOR BUFFER SIZE" + I(NWR + 5, 7) + " WORDS ***");
  dhs.buf.direction = 2;
}

void SAOP00(int32_t NSF, const int32_t* MNWSR, const int32_t* MSFU) {
  SAFE& s = dhs.safe;
  DHSFIL& f = dhs.fil;
  if (s.IERR < 0) return;
  f.NSF = NSF;
  if (f.NEXT < 0) return dhs_fail("SAOP00", -4);
  // NEXT is still 0 when OPEN00 had no MD-files and skipped MDOP00, so the arena has to be created
  // here.
  if (f.NEXT == 0) {
    f.area.assign(static_cast<size_t>(f.LENGT) + 2, 0);
    f.NEXT = 1;
  }
  for (int32_t i = 1; i <= NSF; ++i) {
    // Save-file packets follow directly after those of the MD-files, so NMDF must be final before
    // this runs.
    const int32_t E = 19 * (f.NMDF + i);
    const int32_t u = MSFU[i - 1];
    const int32_t b = MNWSR[i - 1];
    if (u == 0) {
      if (s.IPSWSA >= 0)
        dhs_print("     SAVE-FILE" + I(i, 4) + " RESERVED IO PACKET WITH INDEX" + I(f.NEXT, 6));
      pk(E, pkt::SECTOR) = b;
      pk(E, pkt::KMAX) = 0;
      pk(E, pkt::INDF) = 0;
      f.NEXT += f.LENFT;
      continue;
    }
    // The sign is turned round for the catalogue: 12 is passed as -12 and treated as tape, while
    // -12 is passed as 12 and reported with a maximum length.
    int32_t unit = -u, limit = 0;
    if (ICATSC(unit, b, limit) < 0) return dhs_fail("SAOP00", -1);
    pk(E, pkt::SAVE_KIND) = u > 0 ? -1 : 0;
    if (s.IPSWSA >= 0) {
      if (u > 0)
        dhs_print("     SAVE-FILE" + I(i, 4) + " OPENED ON UNIT" + I(u, 5) + " WITH INDEX" +
                  I(unit, 6) + " ON MAGNETIC TAPE WITH BLOCKSIZE=" + I(b, 7) + " WORDS");
      else
        dhs_print("     SAVE-FILE" + I(i, 4) + " OPENED ON UNIT" + I(u, 5) + " WITH INDEX" +
                  I(unit, 6) + " MAX LENGTH=" + I(limit, 11) + " WORDS AND BLOCKSIZE=" + I(b, 7) +
                  " WORDS");
    }
    f.NEXT += f.LENFT;
    pk(E, pkt::SECTOR) = b;
    pk(E, pkt::KMAX) = limit;
    pk(E, pkt::INDF) = unit;
    IASY00(unit);
  }
}

void WCTL00() {
  SAFE& s = dhs.safe;
  if (s.IERR < 0) return;
  for (int32_t i = 1; i <= std::min(s.NMD, dhs.fil.NMDF); ++i) {
    const int32_t E = entry_of(i);
    // Skips files not yet opened and those with a negative block code, which carry no control
    // area.
    if (pk(E, pkt::KMAX) == 0 || pk(E, pkt::SECTOR) < 0) continue;
    int32_t ipt = 1;
    // Five data words give a count of 6, and the 1 in third place is the format word that
    // update_control_area looks for. The block takes 9 words, so the next one starts at word 10.
    write_block(i, ipt, "SCRATCH ", {pk(E, pkt::MRC), pk(E, pkt::STATUS), 1, 0, 0});
    if (dhs.fil.NCDF != 0 && ICDR00(10, 10 * i + 1) > 0) {
      std::vector<int32_t> account(10, 0);
      int32_t p = 10 * i + 1;
      NCDR01(10, p, 10, account.data());
      write_block(i, ipt, "ALLOCATE", account);
    }
    write_block(i, ipt, "IEND    ", {0, 0, 0, 0});
  }
}

void OPEN00(int32_t NCDA, int32_t NMDF, int32_t& NSF, int32_t& NWR, const int32_t* MNWSR,
            const int32_t* MNWS, const int32_t MCDFU[2], const int32_t* MMDFU,
            const int32_t* MSFU) {
  SAFE& s = dhs.safe;
  DHSFIL& f = dhs.fil;
  s.IERR = 0;
  // The sign of NSF is only a flag, so it is read before the count is made positive for the
  // caller.
  const bool restart = NSF < 0;
  NSF = std::abs(NSF);
  std::string version;
  DHSVER(version);
  auto entry_trace = [&] {
    dhs_print("");
    dhs_print("     ENTERING OPEN00 : NCDA=" + I(NCDA, 4) + " NMDF=" + I(NMDF, 4) +
              " NSF=" + I(NSF, 4) + " NWR=" + I(NWR, 5));
    auto values = [&](const char* label, const int32_t* v, int32_t n) {
      if (n <= 0 || v == nullptr) return;
      dhs_print("");
      std::string line = "     " + std::string(label);
      for (int32_t k = 0; k < n; ++k) {
        if (k > 0 && k % 20 == 0) {
          dhs_print(line);
          line = "     ";
        }
        line += I(v[k], 6);
      }
      dhs_print(line);
    };
    // The trace is also printed for refused arguments, so the counts are limited to 25 entries
    // before the arrays are read.
    values(" MNWSR=", MNWSR, std::clamp(NSF, 0, 25));
    values(" MNWS=", MNWS, std::clamp(NMDF, 0, 25));
    values(" MCDFU=", MCDFU, 2);
    values(" MMDFU=", MMDFU, std::clamp(NMDF, 0, 25));
    values(" MSFU=", MSFU, std::clamp(NSF, 0, 25));
  };
  auto error_exit = [&](int32_t code) {
    s.IERR = code;
    for (int k = 0; k < 3; ++k) dhs_print("");
    dhs_print(" *** ERROR RETURN FROM OPEN00 ***");
    dhs_print("");
    dhs_print("     ERROR FLAG =" + I(code, 3));
    entry_trace();
    if (s.IPSWAL > 2) {
      dhs_print("");
      dhs_print("     LEAVING OPEN00");
    }
  };
  if (s.IPSWAL >= 0) {
    dhs_print("    CONTROL INFORMATION FROM VETRAK DATA HANDLING SYSTEM.");
    dhs_print("     " + std::string(53, '*'));
    dhs_print("");
    dhs_print("     Subroutine library version : " + version);
  }
  if (s.IPSWAL > 2) entry_trace();
  s.NCDA = NCDA;
  s.NMD = NMDF;
  s.NSA = NSF;
  if (NWR < 2)
    NWR = f.NWR;
  else
    f.NWR = NWR;
  if (s.IPSWAL >= 0) dhs_print("     ");
  if (NCDA < 0 || NCDA > 200) return error_exit(-2);
  if (NMDF < 0 || NMDF > 25) return error_exit(-3);
  if (NSF > 25) return error_exit(-4);
  // Any positive block code means the file goes through the pool, so NWR has to be usable even
  // when there are no CD-arrays.
  bool positive_sector = false;
  for (int32_t k = 0; k < NMDF; ++k) positive_sector = positive_sector || MNWS[k] > 0;
  if ((NCDA > 0 || positive_sector) && (NWR < 1 || NWR >= f.LENGT)) return error_exit(-5);
  for (int32_t k = 0; k < NSF; ++k)
    if (MNWSR[k] < 1 || 2 * static_cast<int64_t>(MNWSR[k]) + 111 > s.NIWORK) return error_exit(-6);
  if (NCDA > 0 && (MCDFU[0] < 0 || MCDFU[1] < 0)) return error_exit(-8);
  bool units = false;
  for (int32_t k = 0; k < NMDF; ++k) units = units || MMDFU[k] != 0;
  if (units && NCDA < 10) return error_exit(-2);
  std::vector<int32_t> lengths(static_cast<size_t>(std::max(NMDF, 1)), 0);
  // Runs one set-up step and turns any failure into -1; the step's own code is replaced in IERR. A
  // false result makes OPEN00 return, and what earlier steps opened is left as it is.
  auto step = [&](auto&& call) {
    call();
    if (s.IERR < 0) {
      error_exit(-1);
      return false;
    }
    if (s.IPSWAL >= 0) dhs_print("     ");
    return true;
  };
  // Cleared before the first step because SAOP00 uses NEXT = 0 to tell that the arena does not
  // exist yet, and places its packets by NMDF.
  f.NEXT = 0;
  f.NMDF = 0;
  f.NSF = 0;
  f.NCDF = 0;
  dhs.cd = CDSTOR{};
  if (NMDF > 0 && !step([&] { MDOP00(NMDF, NWR, MNWS, MMDFU, lengths.data()); })) return;
  if (NSF > 0 && !step([&] { SAOP00(NSF, MNWSR, MSFU); })) return;
  if (NCDA > 0 && !step([&] { CDOP00(restart ? -NCDA : NCDA, NWR, MCDFU); })) return;
  // Comes after the steps that advance NEXT, and before WCTL00, whose blocks are written through
  // MAWS02.
  if (!step([&] { BUOP01(); })) return;
  if (NCDA > 0 && MCDFU[0] > 0 && MCDFU[1] > 0) {
    std::vector<int32_t> flags(static_cast<size_t>(std::max(NMDF, 1)), 0);
    for (int32_t k = 0; k < NMDF; ++k) flags[static_cast<size_t>(k)] = MMDFU[k];
    // A restart takes ALRE03 in place of ALOP03 and does not call WCTL00, so no initial control
    // blocks are written from word 1.
    if (restart) {
      if (!step([&] { ALRE03(NWR, flags.data(), lengths.data()); })) return;
    } else {
      if (!step([&] { ALOP03(NWR, flags.data(), lengths.data()); })) return;
      if (!step([&] { WCTL00(); })) return;
    }
  }
  if (s.IPSWAL > 2) {
    dhs_print("");
    dhs_print("     LEAVING OPEN00");
  }
}

}  // namespace tavik::support

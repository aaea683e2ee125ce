/*
 * Keeps growing arrays of 32-bit words in linked blocks on a CD-file, with a master file that maps
 * an array's block numbers to block addresses; both files are worked through the buffer pool.
 * CDOP00 must come first, as it opens the files, builds one descriptor per array and sizes the
 * pool. Reads and writes meet in cd_transfer, which splits a request by blocks and asks
 * array_buffer for the buffer of each piece. When the array's own chain lacks the block, IWRB01
 * finds, reads or creates it and leaves the buffer index in dhs.buf.LAD.
 */
#include "support/datafile/cd_storage.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/datafile/buffer_pool.hpp"
#include "support/datafile/catalogue.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/transfers.hpp"

namespace tavik::support {

// Overlapping ranges are allowed, and a zero or negative N copies nothing.
void COPYWD(const int32_t* SRC, int32_t* DST, int32_t N) {
  if (N > 0) std::memmove(DST, SRC, static_cast<size_t>(N) * 4);
}

void BSTAT(int32_t OLDOWN, int32_t NEWOWN, int32_t N) {
  (void)OLDOWN;
  (void)NEWOWN;
  (void)N;
}

namespace {

// Lists are circular: the successor of X is at X and its predecessor at X - 1. File packets and
// array descriptors use the same two words as list heads, and an empty list points to itself.
int32_t& fwd(int32_t X) {
  return W(X);
}
int32_t& back(int32_t X) {
  return W(X - 1);
}

void clear_area() {
  DHSFIL& f = dhs.fil;
  f.area.assign(static_cast<size_t>(f.LENGT) + 2, 0);
}

// Reserves a packet at NEXT for a file the catalogue opened there.
int32_t reserve_packet(int32_t indu, int32_t limit) {
  // The packet sits 18 words into the unit entry, which INDF points back to. HEAD and TAIL name
  // the packet itself, the form of an empty chain.
  const int32_t E = indu + 18;
  W(E + pkt::NWTR) = 0;
  W(E + pkt::STATUS) = 1000 + dhs.buf.NIPRL % 1000;
  W(E + pkt::SECTOR) = dhs.fil.NWR;
  W(E + pkt::KMAX) = limit;
  W(E + pkt::INDF) = indu;
  W(E + pkt::TAIL) = E;
  W(E + pkt::HEAD) = E;
  W(E + pkt::MRC) = 0;
  return E;
}

// Appends every buffer of list `from` in front of list `to`; `from` empties.
void splice_all(int32_t from, int32_t to) {
  // An empty list must return here; otherwise its head would be linked into the other list as if
  // it were a buffer.
  if (fwd(from) == from) return;
  const int32_t first = fwd(from), last = back(from);
  const int32_t old_first = fwd(to);
  fwd(to) = first;
  back(first) = to;
  fwd(last) = old_first;
  back(old_first) = last;
  fwd(from) = from;
  back(from) = from;
}

// Three words of a block are its header: the first array pointer it holds, the 1-based address of
// the previous block and that of the next, 0 meaning none. With NWR = 100, 97 words are left for
// data.
int32_t block_words() {
  return dhs.fil.NWR - 3;
}

// Master-file word at 1-based address a, read and written through the pool.
bool master_read(int64_t a, int32_t& v) {
  // IBRD02 advances the address it is given, so it works on a copy; master_write does the same.
  int64_t ip = a;
  return IBRD02(dhs.cd.IPMAS, 1, &v, ip) == 1;
}
bool master_write(int64_t a, int32_t v) {
  int64_t ip = a;
  return IBWT02(dhs.cd.IPMAS, 1, &v, ip) == 1;
}

// The buffer of the CD-file block at 0-based address, or a negative code.
int32_t cd_block(int64_t lad) {
  const int32_t C = dhs.cd.IPCDF;
  int64_t nw = 1;
  const int32_t X = IBTS02(C, lad, 0, nw);
  if (X > 0) return X;
  int32_t failure = 0;
  const int32_t Y = IBGT02(C, static_cast<int32_t>(lad), 0, 0);
  if (Y < 0) return Y;
  // IBGT02 leaves address, owner and table entry to its caller. A negative owner marks the buffer
  // as unmodified; code that changes the block later stores C with a positive sign.
  node_lad(Y) = static_cast<int32_t>(lad);
  node_owner(Y) = -C;
  hash_add(Y, C, static_cast<int32_t>(lad));
  const int32_t indf = W(C + pkt::INDF);
  const int32_t got = IINP00(indf, dhs.fil.NWR, node_data(Y), lad, indf);
  (void)failure;
  // A result of -3 is taken as nothing read, and whatever the read did not deliver is filled with
  // IZERO, so no words of the buffer's former sector remain.
  if (got > dhs.fil.NWR || (got < 0 && got != -3)) return -2;
  std::fill(node_data(Y) + std::max(0, got), node_data(Y) + dhs.fil.NWR, dhs.buf.IZERO);
  return Y;
}

void iwrb_error(const char* text, int32_t status, int32_t code, int32_t IARR, int32_t JJ,
                int32_t INDI) {
  dhs_print(std::string(text) + I(status, 8));
  dhs_print("INPUT ARGUMENTS : IA=" + I(IARR, 5) + " JJ=" + I(JJ, 10) + " INDI=" + I(INDI, 8));
  dhs_print(" *** ERROR RETURN FROM IWRB01 ***");
  dhs_print("     ERROR FLAG =" + I(code, 5));
}

// The 1-based master address of directory entry k of array IARR, appending
// directory blocks that are missing; 0 when the master file failed.
int64_t directory_entry(int32_t IARR, int64_t k) {
  const int32_t nwr = dhs.fil.NWR;
  // The first NCDAD sectors of the master file are the arrays' first directory blocks. With NWR =
  // 100, array 2 starts at 101 and its entry k = 5 is at 101 + 3 + 5 = 109. For k = 100 the chain
  // is followed once and k becomes 3.
  int64_t start = static_cast<int64_t>(IARR - 1) * nwr + 1;
  while (k >= block_words()) {
    int32_t next = 0;
    if (!master_read(start + 2, next)) return 0;
    if (next == 0) {
      // The new directory block is written before its predecessor is linked to it, so a failed
      // write leaves no link to a block that was not stored.
      const int64_t fresh = static_cast<int64_t>(dhs.cd.NDIRB) * nwr + 1;
      std::vector<int32_t> block(static_cast<size_t>(nwr), 0);
      block[1] = static_cast<int32_t>(start);
      int64_t ip = fresh;
      if (IBWT02(dhs.cd.IPMAS, nwr, block.data(), ip) != nwr) return 0;
      ++dhs.cd.NDIRB;
      if (!master_write(start + 2, static_cast<int32_t>(fresh))) return 0;
      next = static_cast<int32_t>(fresh);
    }
    start = next;
    k -= block_words();
  }
  return start + 3 + k;
}

int32_t find_block(int32_t IARR, int32_t JJ, int32_t INDI) {
  const int32_t C = dhs.cd.IPCDF;
  const int32_t nwr = dhs.fil.NWR;
  const int32_t nb = block_words();
  // A buffer of the chain holding JJ, or a neighbour that knows its address.
  int64_t address = 0;  // 1-based start of JJ's block when known
  int32_t count = 0;
  for (int32_t x = fwd(C); x != C && x > 0; x = fwd(x)) {
    // A chain cannot hold more buffers than the pool has, so a larger count means a loop, and the
    // search moves on to the master file.
    if (++count > dhs.fil.NBUF) break;
    if (x < INDI) {
      dhs_print("     A buffer pointer has an impossible value. INDX=" + I(C, 8) +
                " INDI=" + I(INDI, 8) + " LAD =" + I(x, 10));
      return -2;
    }
    const int32_t* d = node_data(x);
    const int64_t base = d[0];
    if (base <= JJ && JJ <= base + nb - 1) {
      dhs.buf.LAD = x;
      return static_cast<int32_t>(JJ - base);
    }
    // A neighbouring block saves the directory lookup. With 97 data words and base 195, pointers
    // 98 to 194 lie in the previous block. A block whose base is above 1 must have a predecessor,
    // so a zero link here is an error.
    if (base > JJ && base - JJ <= nb) {
      if (d[1] == 0) return -2;
      address = d[1];
    } else if (JJ > base + nb - 1 && JJ - (base + nb - 1) <= nb && d[2] != 0) {
      address = d[2];
    }
  }
  // Block numbers start at 0: with 97 data words, JJ = 200 gives k = 199 / 97 = 2. That block
  // starts at pointer 195, so the returned offset is 5.
  const int64_t k = (static_cast<int64_t>(JJ) - 1) / nb;
  if (address == 0) {
    const int64_t entry = directory_entry(IARR, k);
    int32_t value = 0;
    if (entry == 0 || !master_read(entry, value)) {
      iwrb_error("     Error reading from Master-file. ISTUS=", dhs.buf.IST, -3, IARR, JJ, INDI);
      return -3;
    }
    address = value;
  }
  if (address != 0) {
    const int32_t X = cd_block(address - 1);
    if (X < 0) {
      iwrb_error("     Error reading from CD-file. ISTUS=", X, -2, IARR, JJ, INDI);
      return -2;
    }
    dhs.buf.LAD = X;
    return static_cast<int32_t>(JJ - node_data(X)[0]);
  }
  // The block does not exist yet: create it and every missing one before it.
  int64_t kb = k - 1;
  int64_t previous = 0;  // 1-based start of the nearest earlier block
  for (; kb >= 0; --kb) {
    const int64_t entry = directory_entry(IARR, kb);
    int32_t value = 0;
    if (entry == 0 || !master_read(entry, value)) {
      iwrb_error("     Error reading from Master-file. ISTUS=", dhs.buf.IST, -3, IARR, JJ, INDI);
      return -3;
    }
    if (value != 0) {
      previous = value;
      break;
    }
  }
  int32_t X = 0;
  for (int64_t kn = kb + 1; kn <= k; ++kn) {
    const int64_t lad = static_cast<int64_t>(dhs.cd.NCDB) * nwr;
    int32_t prev_base = 0;
    if (previous != 0) {
      const int32_t P = cd_block(previous - 1);
      if (P < 0) {
        iwrb_error("     Error reading from CD-file. ISTUS=", P, -2, IARR, JJ, INDI);
        return -2;
      }
      // The base is copied out now because IBGT02 below may take P's buffer for the new block. The
      // owner becomes positive so that the new forward link is written back.
      prev_base = node_data(P)[0];
      node_data(P)[2] = static_cast<int32_t>(lad + 1);
      node_owner(P) = C;
    }
    X = IBGT02(C, static_cast<int32_t>(lad), 0, 0);
    if (X < 0) {
      iwrb_error("     Error reading from CD-file. ISTUS=", X, -2, IARR, JJ, INDI);
      return -2;
    }
    node_lad(X) = static_cast<int32_t>(lad);
    node_owner(X) = C;
    hash_add(X, C, static_cast<int32_t>(lad));
    int32_t* d = node_data(X);
    std::fill(d, d + nwr, dhs.buf.IZERO);
    // Without a predecessor the block starts at pointer 1; with 97 data words the following ones
    // start at 98 and 195.
    d[0] = previous == 0 ? 1 : prev_base + nb;
    d[1] = static_cast<int32_t>(previous);
    d[2] = 0;
    stamp(X);
    ++dhs.cd.NCDB;
    W(C + pkt::MRC) = dhs.cd.NCDB * nwr;
    // d must not be used from here on, since directory_entry and master_write go through the pool
    // and may replace buffers.
    const int64_t entry = directory_entry(IARR, kn);
    if (entry == 0 || !master_write(entry, static_cast<int32_t>(lad + 1))) {
      iwrb_error("     Error reading from Master-file. ISTUS=", dhs.buf.IST, -3, IARR, JJ, INDI);
      return -3;
    }
    previous = lad + 1;
  }
  // The master-file work may have reused the new block's buffer: find it again.
  X = cd_block(previous - 1);
  if (X < 0) return -2;
  dhs.buf.LAD = X;
  return static_cast<int32_t>(JJ - node_data(X)[0]);
}

void ncdr_error(int32_t code, const char* cause, int32_t IARR, int32_t IP, int32_t NW) {
  dhs.safe.IERR = code;
  if (cause[0] != '\0') dhs_print(cause);
  dhs_error_return("NCDR01", code);
  dhs_print("ENTERING NCDR01 : IA=" + I(IARR, 5) + " IP=" + I(IP, 10) + " NW=" + I(NW, 10));
  DHSWLK();
}

// The buffer of CD-array IARR holding pointer p (its chain first), or a
// negative code.
int32_t array_buffer(int32_t IARR, int32_t p) {
  const int32_t D = cd_descriptor(IARR);
  const int32_t nb = block_words();
  int32_t count = 0;
  for (int32_t x = fwd(D); x != D && x > 0; x = fwd(x)) {
    if (++count > dhs.fil.NBUF) break;
    const int32_t base = node_data(x)[0];
    if (base <= p && p <= base + nb - 1) return x;
  }
  // After IWRB01 returns, the block's buffer is in this array's chain again and LAD still names
  // it; the offset matters here just as an error signal.
  const int32_t off = IWRB01(IARR, p, D);
  if (off < 0) return off;
  return dhs.buf.LAD;
}

void touch(int32_t IARR, int32_t X) {
  const int32_t D = cd_descriptor(IARR);
  // The buffer in use moves to the head, where head_block_transfer looks first and which keeps the
  // chain in order of use.
  if (fwd(D) != X) {
    unlink_node(X);
    link_head(D, X);
  }
  // A buffer that already carries the current clock value is left alone, so repeated access to one
  // block does not advance the clock.
  if (node_stamp(X) != dhs.buf.IACCL) {
    ++dhs.buf.IACCL;
    node_stamp(X) = dhs.buf.IACCL;
  }
}

// NCDF is 2 just when CDOP00 went on to open the two files; after its virtual-memory or space-only
// modes, transfers are refused.
bool cd_arguments_ok(int32_t IARR, int32_t IP) {
  return dhs.fil.NCDF == 2 && IARR >= 1 && IARR <= dhs.cd.NCDAD && IP >= 1;
}

// A transfer within the block at the head of the array's chain (a table
// filled or read slot by slot stays in one block): what the general loop
// below does for it; false when the general path is needed.
bool head_block_transfer(int32_t IARR, int32_t& IP, int32_t NW, int32_t* IDATA, bool write) {
  const SAFE& s = dhs.safe;
  // A pending positive IERR or a trace level above 1 needs the lines that cd_transfer prints, so
  // both take the general path.
  if (s.IERR != 0 || s.IPSWCD > 1 || NW < 1 || !cd_arguments_ok(IARR, IP)) return false;
  const int32_t D = cd_descriptor(IARR);
  const int32_t X = fwd(D);
  if (X == D || X <= 0) return false;
  int32_t* d = node_data(X);
  const int64_t off = static_cast<int64_t>(IP) - d[0];
  const int64_t last = static_cast<int64_t>(IP) + NW - 1;
  // Refusing a read beyond the last written pointer here leaves it to cd_transfer to report it as
  // -3.
  if (off < 0 || off + NW > block_words() || (!write && last > W(D + 1))) return false;
  if (write) {
    COPYWD(IDATA, d + 3 + off, NW);
    node_owner(X) = dhs.cd.IPCDF;
  } else {
    COPYWD(d + 3 + off, IDATA, NW);
  }
  if (node_stamp(X) != dhs.buf.IACCL) {
    ++dhs.buf.IACCL;
    node_stamp(X) = dhs.buf.IACCL;
  }
  IP += NW;
  if (IP - 1 > W(D + 1)) W(D + 1) = IP - 1;
  return true;
}

void cd_transfer(int32_t IARR, int32_t& IP, int32_t NW, int32_t* IDATA, bool write) {
  if (head_block_transfer(IARR, IP, NW, IDATA, write)) return;
  SAFE& s = dhs.safe;
  if (s.IERR > 0 || s.IPSWCD > 1) {
    dhs_print("");
    dhs_print("ENTERING NCDR01 : IA=" + I(IARR, 5) + " IP=" + I(IP, 10) + " NW=" + I(NW, 10));
  }
  if (!cd_arguments_ok(IARR, IP) || NW < 0) {
    ncdr_error(-2, " *** Input argument in error.", IARR, IP, NW);
    return;
  }
  if (NW == 0) return;
  const int32_t D = cd_descriptor(IARR);
  // W(D + 1) is the highest pointer written so far. Writes may go past it and leave a gap, whose
  // words in newly created blocks hold IZERO.
  if (!write && static_cast<int64_t>(IP) + NW - 1 > W(D + 1)) {
    ncdr_error(-3, " *** Attempt to read outside written data.", IARR, IP, NW);
    return;
  }
  const int32_t nb = block_words();
  int64_t p = IP, at = 0, remaining = NW;
  while (remaining > 0) {
    const int32_t X = array_buffer(IARR, static_cast<int32_t>(p));
    if (X < 0) {
      ncdr_error(-1, "", IARR, IP, NW);
      return;
    }
    int32_t* d = node_data(X);
    const int64_t off = p - d[0];
    // A piece ends at the block's end. With 97 data words, IP = 190 and NW = 10 in the block with
    // base 98, off is 92, so 5 words go there and 5 into the block with base 195.
    const int64_t n = std::min<int64_t>(remaining, nb - off);
    if (write) {
      COPYWD(IDATA + at, d + 3 + off, static_cast<int32_t>(n));
      if (s.IPSWCD != 0) BSTAT(node_owner(X), dhs.cd.IPCDF, 1);
      node_owner(X) = dhs.cd.IPCDF;
    } else {
      COPYWD(d + 3 + off, IDATA + at, static_cast<int32_t>(n));
    }
    touch(IARR, X);
    p += n;
    at += n;
    remaining -= n;
  }
  // IP and the last written pointer move after the whole transfer. An error in a later block
  // leaves both unchanged, though earlier blocks may already hold new words.
  IP += NW;
  if (IP - 1 > W(D + 1)) W(D + 1) = IP - 1;
  if (s.IPSWCD > 1) dhs_print("LEAVING NCDR01 : IP=" + I(IP, 10));
}

}  // namespace

void CDOP00(int32_t NCDA, int32_t NWR, const int32_t MCDFU[2]) {
  SAFE& s = dhs.safe;
  DHSFIL& f = dhs.fil;
  CDSTOR& cd = dhs.cd;
  if (s.IERR < 0) return;
  // A negative NCDA asks for a restart, which skips the clearing of the directories below; its
  // magnitude is the number of arrays.
  const bool restart = NCDA < 0;
  NCDA = std::abs(NCDA);
  cd.NDIRB = NCDA;
  cd.NCDAD = NCDA;
  cd.NCDB = 0;
  cd.LCDD = 4;
  dhs.buf.direction = 2;
  f.NWR = NWR;
  auto fail = [&](int32_t code) {
    s.IERR = code;
    dhs_error_return("CDOP00", code);
    dhs_print("     MASTER-FILE AND CD-FILE OPENED ON UNITS" + I(MCDFU[0], 5) + " AND" +
              I(MCDFU[1], 5) + " FOR" + I(NCDA, 5) + " CD-ARRAYS WITH BLOCKSIZE " + I(NWR, 6));
  };
  if (f.NEXT < 0) return fail(-1);
  // A positive NEXT means the arena is in use, so the entries go behind those of the NMDF + NSF
  // files already there; with 0 the whole arena is cleared first.
  if (f.NEXT > 0) {
    f.NEXT = (f.NMDF + f.NSF) * f.LENFT + 1;
  } else {
    clear_area();
    f.NEXT = 1;
  }
  if (MCDFU[0] < 0) {
    // Virtual-memory mode: its store holds one location.
    f.NCDF = 0;
    if (NCDA >= 2) {
      s.IERR = -6;
      dhs_print("NOT SUFFICIENT SPACE FOR" + I(NCDA, 5) + " CD-ARRAYS IN" + I(1, 10) +
                " LOCATIONS IN CDVMS.");
      return fail(-6);
    }
    if (s.IPSWCD >= 0)
      dhs_print("CD-STORAGE OPENED IN VIRTUAL MEMORY FOR" + I(NCDA, 5) + " CD-ARRAYS IN" +
                I(f.NBUF, 6) + " BUFFERS");
    return;
  }
  // A zero unit reserves arena room for two entries and the descriptors without opening anything.
  if (MCDFU[0] == 0 || MCDFU[1] == 0) {
    f.NCDF = 0;
    f.NEXT += 2 * f.LENFT + 4 * NCDA;
    return;
  }
  f.NCDF = 2;
  int32_t unit = MCDFU[0], limit = 0;
  if (ICATSC(unit, NWR, limit) < 0) return fail(-1);
  cd.IPMAS = reserve_packet(unit, limit);
  // ICATSC places its entry at NEXT, so NEXT has to move on before the second open or the CD-file
  // would overwrite the master file's entry.
  f.NEXT += f.LENFT;
  const int32_t master_limit = limit;
  unit = MCDFU[1];
  if (ICATSC(unit, NWR, limit) < 0) return fail(-1);
  // A negative unit makes ICATSC open a sequential file, recognised by its limit. Blocks are
  // reached by address, so that is refused.
  if (limit == sequential_file_limit || master_limit == sequential_file_limit) return fail(-4);
  cd.IPCDF = reserve_packet(unit, limit);
  f.NEXT += f.LENFT;
  for (int32_t j = 1; j <= NCDA; ++j) {
    // A descriptor takes four words: the CD-file's unit entry, the two chain links, which point to
    // D itself while the chain is empty, and the last written pointer.
    const int32_t D = cd_descriptor(j);
    W(D - 2) = W(cd.IPCDF + pkt::INDF);
    W(D - 1) = D;
    W(D) = D;
    W(D + 1) = 0;
    f.NEXT += 4;
    if (s.IPSWCD > 0) dhs_print("CD-ARRAY INDX=" + I(D, 8));
  }
  if (static_cast<int64_t>(master_limit) < static_cast<int64_t>(NWR) * NCDA) return fail(-3);
  if (!restart) {
    // A zero directory entry means that the block does not exist, so the first directory blocks
    // must be zero before any lookup. They are written directly because the pool has not been
    // sized yet.
    std::vector<int32_t> zeros(static_cast<size_t>(NWR), 0);
    const int32_t indf = W(cd.IPMAS + pkt::INDF);
    forget_read_ahead();
    for (int32_t j = 0; j < NCDA; ++j)
      if (IOUT00(indf, NWR, zeros.data(), static_cast<int64_t>(j) * NWR, indf) != NWR)
        return fail(-7);
  }
  // A buffer needs NWR data words plus five for its two links, address, owner and stamp. With NWR
  // = 100 and 9500 words left, 9500 / 105 gives 90 buffers.
  f.NBUF = (f.LENGT - f.NEXT + 1) / (NWR + 5);
  if (f.NBUF < 3) return fail(-2);
  // The directory blocks count as written data from now on; IBRD02 refuses addresses beyond the
  // recorded length.
  W(cd.IPMAS + pkt::MRC) = NWR * NCDA;
  if (s.IPSWCD >= 0)
    dhs_print("MASTER-FILE AND CD-FILE OPENED ON UNITS" + I(MCDFU[0], 5) + " AND" + I(MCDFU[1], 5) +
              " FOR" + I(NCDA, 5) + " CD-ARRAYS WITH BLOCKSIZE " + I(NWR, 6));
}

int32_t IWRB01(int32_t IARR, int32_t JJ, int32_t INDI) {
  const int32_t C = dhs.cd.IPCDF;
  // The array's buffers form the CD-file's chain for the search and are
  // given back to the array afterwards, so that no buffer leaves every chain.
  splice_all(INDI, C);
  // The result is held until the chain has been given back, which therefore happens after a failed
  // search too.
  const int32_t result = find_block(IARR, JJ, INDI);
  splice_all(C, INDI);
  return result;
}

void NCDR01(int32_t IARR, int32_t& IP, int32_t NW, int32_t* IDATA) {
  if (dhs.safe.IERR < 0) return;
  const bool write = dhs.buf.direction == 1;
  cd_transfer(IARR, IP, NW, IDATA, write);
  // Reading is the resting state, so a write has to set direction to 1 right before the call, as
  // NCDW01 does.
  dhs.buf.direction = 2;
}

void NCDW01(int32_t IARR, int32_t& IP, int32_t NW, const int32_t* IDATA) {
  if (dhs.safe.IERR < 0) return;
  if (dhs.safe.IPSWCD > 1)
    dhs_print("ENTERING NCDW01 : IA=" + I(IARR, 5) + " IP=" + I(IP, 10) + " NW=" + I(NW, 10));
  dhs.buf.direction = 1;
  // The const can be cast away because with direction 1 the transfer just reads from IDATA.
  NCDR01(IARR, IP, NW, const_cast<int32_t*>(IDATA));
  if (dhs.safe.IERR < 0) dhs_print(" *** ERROR RETURN FROM NCDW01 ***");
  if (dhs.safe.IPSWCD > 1 || dhs.safe.IERR > 0) dhs_print("LEAVING NCDW01 : IP=" + I(IP, 10));
}

void CDAC01(int32_t IARR, int32_t& IP, int32_t NW, int32_t ICD) {
  SAFE& s = dhs.safe;
  if (s.IERR < 0) return;
  if (s.IPSWCD > 0)
    dhs_print("ENTERING CDAC01 : IARR=" + I(IARR, 5) + " IP=" + I(IP, 10) + " NW=" + I(NW, 10) +
              " ICD=" + I(ICD, 10));
  const int32_t entry_ip = IP;
  std::fill(dhs.DHSWRK.begin(), dhs.DHSWRK.begin() + std::min(NW, 300), ICD);
  if (NW <= 300) {
    NCDW01(IARR, IP, NW, dhs.DHSWRK.data());
  } else {
    // DHSWRK supplies at most 300 words at a time: NW = 700 is written as 300, 300 and 100. IP
    // advances after each piece that succeeds, which is why the error line prints the saved
    // entry_ip.
    for (int32_t k = 0; k < NW / 300 && s.IERR >= 0; ++k) NCDW01(IARR, IP, 300, dhs.DHSWRK.data());
    if (NW % 300 != 0 && s.IERR >= 0) NCDW01(IARR, IP, NW % 300, dhs.DHSWRK.data());
  }
  if (s.IERR < 0) {
    // The code set by the failed write is replaced by -1, so a caller sees one error code from
    // this routine.
    s.IERR = -1;
    dhs_error_return("CDAC01", -1);
    dhs_print("ENTERING CDAC01 : IARR=" + I(IARR, 5) + " IP=" + I(entry_ip, 10) +
              " NW=" + I(NW, 10) + " ICD=" + I(ICD, 10));
  }
  if (s.IPSWCD > 0) dhs_print("LEAVING CDAC01 : IP=" + I(IP, 10));
}

// Returns 0 on failure as well, so a caller has to check IERR to tell an error from a stored zero.
int32_t ICDR00(int32_t IARR, int32_t IP) {
  SAFE& s = dhs.safe;
  if (s.IERR < 0) return 0;
  if (s.IPSWCD > 0) dhs_print("ENTERING ICDR00 : IA=" + I(IARR, 5) + " IP=" + I(IP, 10));
  auto fail = [&](int32_t code) {
    s.IERR = code;
    dhs_error_return("ICDR00", code);
    dhs_print("ENTERING ICDR00 : IA=" + I(IARR, 5) + " IP=" + I(IP, 10));
    return 0;
  };
  if (!cd_arguments_ok(IARR, IP)) return fail(-2);
  if (IP > cd_last_pointer(IARR)) return fail(-3);
  const int32_t X = array_buffer(IARR, IP);
  if (X < 0) return fail(-1);
  touch(IARR, X);
  // The three header words come before the data: pointer 200 in the block with base 195 is word 3
  // + 200 - 195 = 8 of the buffer.
  const int32_t value = node_data(X)[3 + IP - node_data(X)[0]];
  if (s.IPSWCD > 0) dhs_print("LEAVING ICDR00 : ICDR00=" + I(value, 10));
  return value;
}

}  // namespace tavik::support

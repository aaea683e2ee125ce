/*
 * Reads a save file record by record: control words go to IWORK, data words to core, a CD storage
 * or an MD-file. SADM04 has to run first, because it lays out the two record buffers and the
 * temporary area that the later steps find through adm(). LCON04 then looks for a control record,
 * and LOAD04 delivers the data blocks behind it, each call carrying on where the last one stopped.
 * Both read with TPRD04 and confirm with ICHK04. Failures travel in the shared ierr(), and
 * routines that test it on entry do nothing while it is negative.
 */
#include <algorithm>
#include <string>

#include "stru/save_file.hpp"
#include "stru/save_file_words.hpp"
#include "support/datafile/accounts.hpp"
#include "support/datafile/cd_storage.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/transfers.hpp"
#include "support/datafile/word_transfers.hpp"

namespace tavik::stru {

using namespace save_file_words;

namespace {

// Positions in the work array count from 1, as do the pointers kept in the admin words.
int32_t& work(int64_t i) {
  return dhs.work[static_cast<size_t>(i - 1)];
}

// Save files follow the NMDF MD-files in one table of 19-word entries: with NMDF = 10, save file 2
// starts at 19 * 12 = 228.
int32_t entry(int32_t ISFILE) {
  return 19 * (dhs.fil.NMDF + ISFILE);
}
int32_t& pk(int32_t E, int off) {
  return support::W(E + off);
}
bool legal(int32_t ISFILE) {
  return ISFILE >= 1 && ISFILE <= dhs.fil.NSF;
}
// One word has two uses: negative marks a sequential file, otherwise it is the current position of
// a direct file. A position must therefore never go below zero.
bool sequential(int32_t E) {
  return pk(E, pkt::SAVE_KIND) < 0;
}

void fail(std::string_view routine, int32_t code) {
  support::dhs_fail(routine, code);
}

}  // namespace

// Words count from 1, hence the extra element. At least 111 exist whatever NIWORK says, so admin
// words can be read before SADM04 has run, and they are then zero. Growth may move the vector, so
// don't hold a reference while NIWORK can rise.
int32_t& SaveFileLoader::IWORK(int32_t i) {
  const size_t need = static_cast<size_t>(std::max(dhs.safe.NIWORK, 111)) + 1;
  if (iwork_.size() < need) iwork_.resize(need, 0);
  return iwork_[static_cast<size_t>(i)];
}

// The admin words start at IWORK(101). LCON04 fills IWORK(1) to IWORK(n + 1), so a control record
// of more than 99 words would run into them.
int32_t& SaveFileLoader::adm(Adm k) {
  return IWORK(101 + k);
}

int32_t SaveFileLoader::buffer_start(int32_t b) {
  return b == 1 ? adm(IPBUF1) : adm(IPBUF2);
}

// Prepares the work array for one file: buffer 1, buffer 2, then the temporary area. With nwsr =
// 512 and MAXSUB = 64 they start at 1, 513 and 1025, and need is 1024 + 1 + 8192 = 9217. Nothing
// is changed until the checks have passed.
void SaveFileLoader::SADM04(int32_t ISFILE) {
  if (ierr() < 0) return;
  if (ipsw() >= 3) dhs_print("ENTERING SADM04 : ISFILE =" + I(ISFILE, 3));
  int32_t code = 0;
  // An illegal number gives -1 here, so that no table entry is looked up for it.
  const int32_t nwsr = legal(ISFILE) ? pk(entry(ISFILE), pkt::SECTOR) : -1;
  const int64_t need = 2LL * nwsr + 1 + 2LL * dhs.safe.MAXSUB * dhs.safe.MAXSUB;
  if (!legal(ISFILE) || nwsr < 0)
    code = -2;
  else if (dhs.safe.NWORK < need)
    code = -3;
  else if (dhs.safe.NIWORK <= 110)
    code = -4;
  if (code != 0) {
    fail("SADM04", code);
    dhs_print("ENTERING SADM04 : ISFILE =" + I(ISFILE, 3));
    return;
  }
  if (dhs.work.size() < static_cast<size_t>(dhs.safe.NWORK))
    dhs.work.resize(static_cast<size_t>(dhs.safe.NWORK), 0);
  adm(ISFILE_) = ISFILE;
  adm(NWREST) = 0;
  adm(NWSR) = nwsr;
  adm(NWBLKH) = block_header;
  adm(IPOBUF) = 1;
  adm(IPAID) = 2 * nwsr + 1;
  adm(IPBUF1) = 1;
  adm(IPBUF2) = nwsr + 1;
  adm(IPPBUF) = 4;
  adm(NDBR) = 0;
  // The check of NWORK against need and the resize above keep this fill inside the array. Zeroed
  // buffers also read as end records (kind 0), so LOAD04 refuses to deliver before a record has
  // been read.
  std::fill(dhs.work.begin(), dhs.work.begin() + need, 0);
  if (ipsw() >= 3) dhs_print("LEAVING SADM04");
}

// A direct file is rewound by setting its position to 0; its MRC stays as it was.
void SaveFileLoader::TPRW04(int32_t ISFILE) {
  if (ierr() < 0) return;
  if (ipsw() >= 4) dhs_print("ENTERING TPRW04 : ISFILE=" + I(ISFILE, 3));
  if (!legal(ISFILE)) return fail("TPRW04", -1);
  const int32_t E = entry(ISFILE);
  int32_t st = 0;
  if (sequential(E))
    st = support::ITPR00(pk(E, pkt::INDF));
  else
    pk(E, pkt::SAVE_KIND) = 0;
  if (st < 0) return fail("TPRW04", st);
  if (ipsw() >= 4) dhs_print("LEAVING TPRW04 : ISTAT=" + I(st, 6));
}

// Reads one record into BUF and returns a status: -3 for the physical end, -1 for another failure,
// otherwise what the read returned. A failed read does not set ierr() here; the caller must act on
// the status.
int32_t SaveFileLoader::TPRD04(int32_t ISFILE, int32_t* BUF) {
  if (ierr() < 0) return -1;
  if (ipsw() >= 4) dhs_print("ENTERING TPRD04 : ISFILE=" + I(ISFILE, 3));
  if (!legal(ISFILE)) {
    fail("TPRD04", -1);
    return -1;
  }
  const int32_t E = entry(ISFILE);
  const int32_t u = pk(E, pkt::INDF), nwsr = pk(E, pkt::SECTOR);
  int32_t st = 0;
  if (sequential(E)) {
    st = support::ITPI00(u, BUF);
    // The runtime's end of file is the physical end; any other failure is
    // a read error.
    if (st == -1)
      st = -3;
    else if (st < 0)
      st = -1;
  } else {
    const int32_t at = pk(E, pkt::SAVE_KIND);
    st = support::IINP00(u, nwsr, BUF, at, u);
    // The position moves only by what was read, so a failed read can be repeated from the same
    // place. A direct read of zero words counts as an error.
    if (st > 0)
      pk(E, pkt::SAVE_KIND) = at + st;
    else if (st != -3)
      st = -1;
  }
  // Kept per file because ICHK04 reports this status rather than asking the runtime again.
  last_status_[static_cast<size_t>(ISFILE)] = st;
  if (ipsw() >= 4) dhs_print("LEAVING TPRD04 : ISTAT=" + I(st, 6));
  return st;
}

// Completes the last TPRD04 on this file. The end, -3, is returned without raising ierr(), since
// LCON04 treats it as a way to finish; other negative states set ierr() to -1.
int32_t SaveFileLoader::ICHK04(int32_t ISFILE) {
  if (ierr() < 0) return -1;
  if (!legal(ISFILE)) {
    fail("ICHK04", -1);
    return -1;
  }
  const int32_t E = entry(ISFILE);
  const int32_t st = last_status_[static_cast<size_t>(ISFILE)];
  // MRC is the furthest position reached in a direct file, so it rises here but does not fall on a
  // backspace or rewind.
  if (!sequential(E) && pk(E, pkt::SAVE_KIND) > pk(E, pkt::MRC))
    pk(E, pkt::MRC) = pk(E, pkt::SAVE_KIND);
  if (st < 0 && st != -3) {
    ierr() = -1;
    dhs_print(" *** ERROR RETURN FROM ICHK04 ***");
    dhs_print(" ISTAT =" + I(st, 6));
    dhs_print(" ISFILE =" + I(ISFILE, 3));
  }
  if (ipsw() >= 4) dhs_print("LEAVING ICHK04 : ISTAT=" + I(st, 6));
  return st;
}

// Steps back one record. A direct position stops at 0, because a negative value would turn the
// entry into a sequential one.
void SaveFileLoader::TPMB04(int32_t ISFILE) {
  if (ierr() < 0) return;
  if (ipsw() >= 4) dhs_print("ENTERING TPMB04 : ISFILE=" + I(ISFILE, 3));
  if (!legal(ISFILE)) return fail("TPMB04", -1);
  const int32_t E = entry(ISFILE);
  int32_t st = 0;
  if (sequential(E))
    st = support::ITPB00(pk(E, pkt::INDF));
  else
    pk(E, pkt::SAVE_KIND) = std::max(0, pk(E, pkt::SAVE_KIND) - pk(E, pkt::SECTOR));
  if (st < 0) return fail("TPMB04", st);
  if (ipsw() >= 4)
    dhs_print("LEAVING TPMB04 : ISTAT=" + I(st, 6) + " IPOS=" + I(pk(E, pkt::SAVE_KIND), 10) +
              " MRC=" + I(pk(E, pkt::MRC), 10));
}

void SaveFileLoader::PSAD04(int32_t ICODE) {
  if (ipsw() < 4) return;
  const int32_t b1 = adm(IPBUF1), b2 = adm(IPBUF2);
  // Before SADM04 the buffer pointers are zero, and work() would index in front of the array.
  const bool ready = !dhs.work.empty() && b2 >= 1;
  dhs_print(I(ICODE, 3) + " ISFILE:" + I(adm(ISFILE_), 3) + " NWSR:" + I(adm(NWSR), 5) +
            " NWBLKH:" + I(adm(NWBLKH), 2) + " IPAID:" + I(adm(IPAID), 5) + " NDBR:" +
            I(adm(NDBR), 4) + " IPOBUF:" + I(adm(IPOBUF), 2) + " IPPBUF:" + I(adm(IPPBUF), 5) +
            " IPBUF1:" + I(b1, 6) + " NDWR1:" + I(ready ? work(b1 + 2) : 0, 5) +
            " IPBUF2:" + I(b2, 6) + " NDWR2:" + I(ready ? work(b2 + 2) : 0, 5));
}

// Searches for the next control record. On return MARK holds its two marks, IWORK(1) its word
// count n and IWORK(2) onwards its words. ICON comes back 0 when found, 1 at the logical end, -1
// at the physical end, or the last warning code (-2 to -4) if a record was found after odd ones. A
// positive ICON on entry passes over data blocks silently; 2 also examines the current buffer
// first.
void SaveFileLoader::LCON04(int32_t& ICON, int32_t MARK[2]) {
  if (ierr() < 0) return;
  int32_t entry_icon = ICON;
  if (entry_icon > 2) {
    fail("LCON04", -1);
    return;
  }
  const int32_t nwsr = adm(NWSR);
  int32_t ends = 0, warning = 0;
  auto warn = [&](int32_t flag) {
    dhs_print(" *** WARNING FROM LCON04 ***");
    dhs_print("     ERROR FLAG =" + I(flag, 5));
    warning = flag;
  };
  // One record: true when it is the control record sought (or the end).
  enum class Step { read_on, found, end };
  auto take = [&](const int32_t* r) {
    const int32_t kind = r[0];
    // Two end records in a row close the save file; a single one is passed over, and any other
    // record restarts the count.
    if (kind == 0) return ++ends >= 2 ? Step::end : Step::read_on;
    ends = 0;
    if (kind == 1) {
      MARK[0] = r[1];
      MARK[1] = r[2];
      const int32_t n = r[3];
      // The four leading words and the n control words must fit in one record: with nwsr = 512, n
      // may be at most 508, or less if max_control_words is lower.
      if (n >= 1 && n <= max_control_words && n + 4 <= nwsr) {
        IWORK(1) = n;
        for (int32_t k = 1; k <= n; ++k) IWORK(1 + k) = r[3 + k];
        return Step::found;
      }
      warn(-4);
      entry_icon = 1;  // its data blocks are passed over in silence
      return Step::read_on;
    }
    if (kind == 2) {
      if (!(entry_icon > 0 || r[1] < 1)) warn(-2);
      return Step::read_on;
    }
    if (kind != 3) warn(-3);
    return Step::read_on;
  };
  auto finish = [&](Step s) {
    // Data blocks are numbered from 1 after each control record, and LOAD04 checks the next block
    // against this.
    adm(NDBR) = 1;
    if (s == Step::end) {
      ICON = 1;
      return;
    }
    // The control record is the current buffer, its words all taken.
    adm(IPPBUF) = buffer_start(adm(IPOBUF)) + nwsr;
    ICON = warning;
  };
  // LOAD04 may have stopped on a control or end record that it had already read; reading on at
  // once would lose it.
  if (entry_icon == 2) {
    const Step s = take(&work(buffer_start(adm(IPOBUF))));
    if (s != Step::read_on) return finish(s);
  }
  for (;;) {
    adm(IPOBUF) = 1;
    PSAD04(2);
    int32_t st = TPRD04(adm(ISFILE_), &work(adm(IPBUF1)));
    // ICHK04 is skipped after a read error, which the st < 0 branch below reports.
    if (st >= 0 || st == -3) st = ICHK04(adm(ISFILE_));
    if (st == -3) {
      warn(-1);
      dhs_print("     ERROR INTERPRETED AS END OF SAVE FILE");
      ierr() = 0;
      ICON = -1;
      return;
    }
    if (st < 0) {
      ierr() = 0;
      fail("LCON04", -1);
      return;
    }
    const Step s = take(&work(adm(IPBUF1)));
    if (s != Step::read_on) return finish(s);
  }
}

namespace {

// The copy's own unit entry holds the count of the words its transfer moved.
int32_t packet_unit(int32_t P) {
  // P addresses the last word of a packet of LENFT words: with LENFT = 100 and P = 1000 the copy
  // begins at 901.
  return P - dhs.fil.LENFT + 1;
}
int32_t& packet_count(int32_t P) {
  return support::W(packet_unit(P) + support::ue::NWASY);
}

bool arena_index(int64_t i) {
  return i >= 1 && i < static_cast<int64_t>(dhs.fil.area.size());
}

// A direct transfer of an unbuffered MD-file: a control packet copy chained
// to the file records the words expected and, once the write has returned
// (every transfer completes at once here), the words it moved; ICHK02
// confirms and releases it.
void chained_write(int32_t IF, int32_t ipt, int32_t nw, const int32_t* A) {
  const int32_t P = support::CPAK02(support::entry_of(IF));
  if (P == 0) return;
  support::W(P + pkt::NWTR) = nw;
  packet_count(P) = 0;
  support::MAWS02(IF, ipt, nw, A);
  if (ierr() < 0) {
    // The write failed: its packet is released all the same.
    const int32_t code = ierr();
    // IARL02 returns at once while ierr() is negative, so the code is put aside and restored after
    // the release.
    ierr() = 0;
    IARL02(P);
    ierr() = code;
    return;
  }
  // Set only after a successful write; ICHK02 compares it with NWTR and would report a zero as a
  // failed transfer.
  packet_count(P) = nw;
  ICHK02(IF);
}

}  // namespace

// Takes a packet out of its doubly linked chain and returns its former NWTR. W(INDX) points
// forward and W(INDX - 1) back. Both neighbours are checked before anything is written, so a
// broken chain is left untouched. The links are zeroed afterwards, so releasing the same packet
// twice ends in the pointer error, 0 being no valid index.
int32_t IARL02(int32_t INDX) {
  if (ierr() < 0) return 0;
  const int32_t IPF = arena_index(INDX) ? support::W(INDX) : 0;
  const int32_t IPB = arena_index(INDX - 1) ? support::W(INDX - 1) : 0;
  // A packet that points to itself, or outside the arena, is a broken chain.
  if (!arena_index(INDX + pkt::NWTR) || !arena_index(INDX) || IPF == INDX || IPB == INDX ||
      !arena_index(IPF) || !arena_index(IPF - 1) || !arena_index(IPB)) {
    ierr() = -1;
    dhs_print(" *** ERROR RETURN FROM IARL02 *** ERROR FLAG:" + I(-1, 5));
    dhs_print("     Pointer error in chain of I/O packets." + std::string(" INDX=") + I(INDX, 10) +
              " IPF=" + I(IPF, 10) + " IPB=" + I(IPB, 10));
    return 0;
  }
  support::W(IPB) = IPF;
  support::W(IPF - 1) = IPB;
  support::W(INDX) = 0;
  support::W(INDX - 1) = 0;
  const int32_t former = support::W(INDX + pkt::NWTR);
  support::W(INDX + pkt::NWTR) = 0;
  return former;
}

// Confirms and releases the transfers chained to an MD-file. The entry itself is the head of the
// chain, which is empty when W(E) points to E.
void ICHK02(int32_t IFILE) {
  if (ierr() < 0) return;
  if (dhs.safe.IPSWMD >= 1) dhs_print("ENTERING ICHK02 : IFILE=" + I(IFILE, 3));
  if (IFILE < 1 || IFILE > dhs.fil.NMDF) {
    fail("ICHK02", -1);
    dhs_print("ENTERING ICHK02 : IFILE=" + I(IFILE, 3));
    return;
  }
  const int32_t E = support::entry_of(IFILE);
  // Only an unbuffered file chains transfers; a buffered file's chain holds
  // its buffers.
  if (support::W(E + pkt::SECTOR) < 0) {
    bool failed = false;
    // Each step unlinks one packet, so a sound chain ends within the packet
    // slots of the arena.
    const int64_t most = static_cast<int64_t>(dhs.fil.area.size()) / dhs.fil.LENFT + 1;
    for (int64_t step = 0; step <= most; ++step) {
      const int32_t INDI = support::W(E);
      if (INDI == E) break;
      const int32_t NWTR = arena_index(INDI + pkt::NWTR) ? support::W(INDI + pkt::NWTR) : 0;
      const int32_t ISTAT =
          arena_index(packet_unit(INDI) + support::ue::NWASY) ? packet_count(INDI) : 0;
      // A mismatch is only noted here: setting ierr() now would make IARL02 return without
      // unlinking, and the remaining packets would stay chained.
      if (ISTAT < 0 || ISTAT != NWTR) {
        failed = true;
        dhs_print(" *** ERROR RETURN FROM ICHK02 ***");
        dhs_print("     ERROR FLAG =" + I(-1, 5));
        dhs_print("     Error status from chek of asynchronous transfer." + std::string(" IFILE=") +
                  I(IFILE, 4) + " ISTAT=" + I(ISTAT, 10) + " INDI=" + I(INDI, 10) +
                  " NWTR=" + I(NWTR, 10));
      }
      IARL02(INDI);
      if (ierr() < 0) return;
      // Stops a chain that never returns to its head. With an arena of 1000 words and LENFT = 100,
      // most is 11, and the twelfth release raises the error.
      if (step == most) {
        ierr() = -1;
        dhs_print(" *** ERROR RETURN FROM IARL02 *** ERROR FLAG:" + I(-1, 5));
        dhs_print("     Pointer error in chain of I/O packets.");
        return;
      }
    }
    if (failed) ierr() = -1;
  }
  if (dhs.safe.IPSWMD >= 1) dhs_print("LEAVING ICHK02");
}

// Delivers the next NW units to core (ISTYP <= 0), a CD storage (1) or an MD-file (2). A block
// need not be used up: IPPBUF keeps the place for the next call. Errors are -1 for reading,
// writing or addressing, -2 for too much data for the temporary area, -3 for a wrong type or
// record kind, and -4 for a block out of sequence.
void SaveFileLoader::LOAD04(int32_t NW, int32_t IF, int32_t IP, int32_t* IA, int32_t ISTYP) {
  if (ierr() < 0) return;
  auto error = [&](int32_t code) {
    ierr() = 0;
    support::dhs_error_return("LOAD04", code);
    dhs_print("ENTERING LOAD04 : NW=" + I(NW, 5) + " IF=" + I(IF, 3) + " IP=" + I(IP, 8) +
              " ISTYP=" + I(ISTYP, 3));
    const int32_t level = dhs.safe.IPSWSA;
    // PSAD04 prints only from level 4, so the level is raised for this one dump and then put back.
    dhs.safe.IPSWSA = 4;
    PSAD04(1);
    dhs.safe.IPSWSA = level;
    ierr() = code;
  };
  if (NW < 1) return;
  if (ISTYP >= 3) return error(-3);
  // MD data count units of the file's size code S: NW * S words from word
  // (IP - 1) * S + 1, in 64 bits; what passes the 32-bit word addresses of
  // an MD-file cannot be delivered.
  int64_t S = 1;
  bool collect = false;  // into the temporary area, written in one transfer
  int64_t words = NW, word_pointer = 1;
  if (ISTYP == 2) {
    S = std::max(support::MDPR02(IF), 1);
    if (ierr() < 0) return error(-1);
    words = static_cast<int64_t>(NW) * S;
    // With S = 2, IP = 3 and NW = 5, the 10 words go to word addresses 5 to 14.
    word_pointer = (static_cast<int64_t>(IP) - 1) * S + 1;
    if (IP < 1 || word_pointer - 1 + words >= INT32_MAX) return error(-1);
    // An unbuffered file gets its data in a single transfer, so pieces from several blocks are
    // first gathered behind the buffers.
    collect = support::NWSI02(IF) < 0;
    if (collect && words > static_cast<int64_t>(dhs.safe.MAXSUB) * dhs.safe.MAXSUB)
      return error(-2);
  }
  int64_t rest = words;
  adm(NWREST) = static_cast<int32_t>(rest);
  int32_t cd_pointer = IP;
  int32_t md_pointer = static_cast<int32_t>(word_pointer);
  int64_t delivered = 0;
  for (;;) {
    const int32_t start = buffer_start(adm(IPOBUF));
    const int32_t kind = work(start);
    if (kind < 1) return error(-3);
    int32_t available = 0;
    // The block's word count less what has been taken already: 500 words with 200 used leave 300.
    // A control record leaves available at 0, so the first load after LCON04 goes straight to the
    // next record.
    if (kind == 2) available = work(start + 2) - (adm(IPPBUF) - (start + block_header));
    if (available > 0) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(available, rest));
      const int32_t* from = &work(adm(IPPBUF));
      if (ISTYP <= 0) {
        support::COPYWD(from, IA + delivered, n);
      } else if (ISTYP == 1) {
        support::NCDW01(IF, cd_pointer, n, from);
        if (ierr() < 0) return error(-1);
      } else if (collect) {
        support::COPYWD(from, &work(adm(IPAID) + delivered), n);
      } else {
        support::MAWS02(IF, md_pointer, n, from);
        if (ierr() < 0) return error(-1);
      }
      delivered += n;
      adm(IPPBUF) += n;
      rest -= n;
      adm(NWREST) = static_cast<int32_t>(rest);
    }
    // Tested before reading on, so no record is fetched until its data is wanted, even when the
    // current block is exhausted.
    if (rest == 0) {
      if (collect) {
        chained_write(IF, static_cast<int32_t>(word_pointer), static_cast<int32_t>(words),
                      &work(adm(IPAID)));
        if (ierr() < 0) return error(-1);
      }
      return;
    }
    // The next record into the other buffer: the data block that must follow.
    const int32_t other = 3 - adm(IPOBUF);
    int32_t st = TPRD04(adm(ISFILE_), &work(buffer_start(other)));
    if (st >= 0 || st == -3) st = ICHK04(adm(ISFILE_));
    // The physical end also counts as an error here, because words are still owed to the caller.
    if (st < 0) {
      ierr() = 0;
      return error(-1);
    }
    adm(IPOBUF) = other;
    adm(IPPBUF) = buffer_start(other) + block_header;
    // The buffers have been switched by now, so an unexpected control record stays current and
    // LCON04 can pick it up with ICON = 2.
    if (work(buffer_start(other)) != 2) return error(-3);
    if (work(buffer_start(other) + 1) != adm(NDBR)) return error(-4);
    ++adm(NDBR);
  }
}

// Writes the single word VALUE to a CD storage at IP, which is passed by reference and shown again
// on leaving.
void SaveFileLoader::SCDW00(int32_t IA, int32_t& IP, int32_t VALUE) {
  if (ierr() < 0) return;
  if (ipsw() >= 4) dhs_print("ENTERING SCDW00 : IA=" + I(IA, 4) + " IP=" + I(IP, 8));
  support::NCDW01(IA, IP, 1, &VALUE);
  if (ipsw() >= 4) dhs_print("LEAVING SCDW00 : IP=" + I(IP, 8));
}

}  // namespace tavik::stru

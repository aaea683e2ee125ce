#include "support/datafile/word_transfers.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/word_file.hpp"
#include "support/datafile/buffer_pool.hpp"
#include "support/datafile/cd_storage.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/transfers.hpp"
#include "support/run/message.hpp"

namespace tavik::support {

namespace {

enum class Kind { words, numbers, pointer_numbers };

struct Member {
  const char* name;
  bool write;
  Kind kind;
};

int32_t& pk(int32_t E, int off) {
  return W(E + off);
}

void transfer_error(const Member& m, int32_t status, const std::string& cause, int32_t IFILE,
                    int32_t IPT, int32_t NW) {
  SAFE& s = dhs.safe;
  s.IERR = status;
  dhs_print(" *** ERROR RETURN FROM " + std::string(m.name) + " ***");
  if (!cause.empty()) dhs_print(cause);
  dhs_print("ERROR FLAG =" + I(status, 6));
  const int32_t mrc = IFILE >= 1 && IFILE <= dhs.fil.NMDF ? pk(entry_of(IFILE), pkt::MRC) : 0;
  dhs_print("ENTERING " + std::string(m.name) + " : IFILE=" + I(IFILE, 4) + " IPT=" + I(IPT, 11) +
            " NW=" + I(NW, 10) + " MRC=" + I(mrc, 11));
  dhs.buf.OP = 3;
  IBTRAC(m.name);
  WALK();
}

void word_transfer(const Member& m, int32_t IFILE, int32_t& IPT, int32_t NW, int32_t* A) {
  SAFE& s = dhs.safe;
  DHSBUF& b = dhs.buf;
  if (m.write) forget_read_ahead();
  if (s.IERR < 0) {
    b.direction = 2;
    return;
  }
  const bool numbers = m.kind != Kind::words;
  if (s.IPSWMD >= (numbers ? 2 : 1))
    dhs_print("ENTERING " + std::string(m.name) + " : IFILE=" + I(IFILE, 4) + " IPT=" + I(IPT, 11) +
              " NW=" + I(NW, 10));
  auto done = [&] {
    if (s.IPSWMD > (numbers ? 1 : 0))
      dhs_print("LEAVING " + std::string(m.name) + " : IPT=" + I(IPT, 11));
    b.direction = 2;
  };
  if (IFILE < 1 || IFILE > dhs.fil.NMDF) {
    transfer_error(m, -2, "Error in input argument.", IFILE, IPT, NW);
    return done();
  }
  if (NW == 0) return done();
  if (NW < 0 || IPT < 1) {
    transfer_error(m, -2, "Error in input argument.", IFILE, IPT, NW);
    return done();
  }
  const int32_t E = entry_of(IFILE);
  const int32_t kmax = pk(E, pkt::KMAX);
  const int32_t sector = pk(E, pkt::SECTOR);
  const bool pointer_limits = m.kind == Kind::pointer_numbers;
  // Words of the transfer.
  int64_t S = 1;
  if (numbers) {
    S = pk(E, pkt::STATUS) % 1000;
    if (S < 1 && m.write) {
      transfer_error(m, -8, "Error in file control information.", IFILE, IPT, NW);
      return done();
    }
    S = std::max<int64_t>(S, 1);
  }
  const int64_t first = (static_cast<int64_t>(IPT) - 1) * S + 1;
  const int64_t count = static_cast<int64_t>(NW) * S;
  const int64_t last = first + count - 1;
  auto next_pointer = [&](int64_t next_word) {
    // Word files (S = 1, nearly every transfer) spare the 64-bit division.
    const int64_t next = S == 1 ? next_word : (next_word - 1) / S + 1;
    IPT = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
  };
  if (m.write && kmax < 0) {
    if (pointer_limits)
      transfer_error(m, -4, "Attempt to write outside file limit.", IFILE, IPT, NW);
    else
      transfer_error(m, -219, "File is protected against writing. IFILE=" + I(IFILE, 4), IFILE, IPT,
                     NW);
    return done();
  }
  const int32_t indf = pk(E, pkt::INDF);
  if (sector < 0) {
    // An unbuffered file: direct sectors of |sector| words.
    const int64_t block = -static_cast<int64_t>(sector);
    if ((first - 1) % block != 0) {
      transfer_error(m, -5, "Pointer is not a sector boundary on direct transfer.", IFILE, IPT, NW);
      return done();
    }
    const int64_t limit = m.write ? kmax : pk(E, pkt::MRC);
    if (last > limit + 1 || kmax == 0) {
      if (!m.write)
        transfer_error(m, -3, "Attempt to read outside written data.", IFILE, IPT, NW);
      else if (kmax == 0 && !pointer_limits)
        transfer_error(m, -218, "File is not open. IFILE" + I(IFILE, 4), IFILE, IPT, NW);
      else
        transfer_error(m, -4, "Attempt to write outside file limit.", IFILE, IPT, NW);
      return done();
    }
    b.OP = m.write ? 4 : 5;
    b.INDX = E;
    int64_t at = 0;
    int32_t c = 0;
    // A write ends on whole sectors: the last partial sector goes from a
    // copy padded with fill words, never from beyond the caller's array.
    std::vector<int32_t> tail;
    while (at < count) {
      pk(E, pkt::NWTR) = static_cast<int32_t>(count - at);
      int64_t left = std::min<int64_t>(count - at, 268431360 / block * block);
      int32_t* from = A + at;
      if (m.write && left < block) {
        tail.assign(static_cast<size_t>(block), b.IZERO);
        std::copy(A + at, A + at + left, tail.begin());
        from = tail.data();
      } else if (m.write) {
        left = left / block * block;
      }
      const int32_t ask = static_cast<int32_t>(left);
      c = m.write ? IOUT00(indf, ask, from, first - 1 + at, indf)
                  : IINP00(indf, ask, from, first - 1 + at, indf);
      if (m.write && c > count - at) c = static_cast<int32_t>(count - at);
      b.IST = c;
      if (c < 1) {
        pk(E, pkt::NWTR) = 0;
        transfer_error(m, c == -7 && numbers ? -7 : -6,
                       "Error status from direct transfer routine." + I(c, 8), IFILE, IPT, NW);
        return done();
      }
      at += c;
      if (m.write && first - 1 + at > pk(E, pkt::MRC))
        pk(E, pkt::MRC) = static_cast<int32_t>(std::min<int64_t>(first - 1 + at, kmax));
      pk(E, pkt::NWTR) = 0;
    }
    const int64_t next = block * ((first + count - 2) / block) + block + 1;
    next_pointer(next);
    return done();
  }
  if (sector == 0) {
    // Memory files are not made by this system: such a packet is never open.
    transfer_error(
        m, m.write && !pointer_limits ? -218 : (m.write ? -4 : -3),
        m.write ? "File is not open. IFILE" + I(IFILE, 4) : "Attempt to read outside written data.",
        IFILE, IPT, NW);
    return done();
  }
  const int32_t limit = m.write ? kmax : pk(E, pkt::MRC);
  // Without extension files a transfer that passes the limit is refused
  // whole: nothing is written past or up to the limit, and nothing is read.
  const int64_t within = last <= limit ? count : 0;
  if (within > 0) {
    int64_t ip = first;
    const int32_t st = m.write ? IBWT02(E, static_cast<int32_t>(within), A, ip)
                               : IBRD02(E, static_cast<int32_t>(within), A, ip);
    if (st <= 0) {
      if (!(m.kind != Kind::words && !m.write && s.IERR < 0)) s.IERR = -1;
      const int32_t flag = s.IERR;
      dhs_print(" *** ERROR RETURN FROM " + std::string(m.name) + " ***");
      dhs_print("ERROR FLAG =" + I(flag, 6));
      return done();
    }
  }
  if (within < count) {
    if (!m.write)
      transfer_error(m, -3, "Attempt to read outside written data.", IFILE, IPT, NW);
    else if (kmax == 0 && !pointer_limits)
      transfer_error(m, -218, "File is not open. IFILE" + I(IFILE, 4), IFILE, IPT, NW);
    else
      transfer_error(m, -4, "Attempt to write outside file limit.", IFILE, IPT, NW);
    return done();
  }
  next_pointer(first + count);
  done();
}

constexpr Member mws{"MAWS02", true, Kind::words};
constexpr Member mwt{"MAWT02", true, Kind::numbers};
constexpr Member mwi{"MAWI02", true, Kind::pointer_numbers};
constexpr Member mrs{"MARS02", false, Kind::words};
constexpr Member mrd{"MARD02", false, Kind::numbers};
constexpr Member mri{"MARI02", false, Kind::numbers};

}  // namespace

void MAWS02(int32_t IFILE, int32_t& IPT, int32_t NW, const int32_t* A) {
  word_transfer(mws, IFILE, IPT, NW, const_cast<int32_t*>(A));
}
void MAWT02(int32_t IFILE, int32_t& IPT, int32_t NW, const int32_t* A) {
  word_transfer(mwt, IFILE, IPT, NW, const_cast<int32_t*>(A));
}
void MAWI02(int32_t IFILE, int32_t& IPT, int32_t NW, const int32_t* A) {
  word_transfer(mwi, IFILE, IPT, NW, const_cast<int32_t*>(A));
}
void MARS02(int32_t IFILE, int32_t& IPT, int32_t NW, int32_t* A) {
  word_transfer(mrs, IFILE, IPT, NW, A);
}
void MARD02(int32_t IFILE, int32_t& IPT, int32_t NW, int32_t* A) {
  word_transfer(mrd, IFILE, IPT, NW, A);
}
void MARI02(int32_t IFILE, int32_t& IPT, int32_t NW, int32_t* A) {
  word_transfer(mri, IFILE, IPT, NW, A);
}

const int32_t* pooled_read(int32_t IFILE, int32_t IPT, int32_t& NW, bool numbers) {
  const SAFE& s = dhs.safe;
  if (s.IERR < 0 || s.IPSWMD > 0 || IFILE < 1 || IFILE > dhs.fil.NMDF || NW < 1 || IPT < 1)
    return nullptr;
  const int32_t E = entry_of(IFILE);
  if (pk(E, pkt::SECTOR) <= 0 || pk(E, pkt::KMAX) == 0) return nullptr;
  if (numbers && pk(E, pkt::STATUS) % 1000 > 1) return nullptr;
  const int64_t ip = static_cast<int64_t>(IPT) - 1;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(NW, pk(E, pkt::MRC) - ip));
  if (n < 1) return nullptr;
  const int32_t* words = pooled_words(E, ip, n);
  if (words == nullptr) return nullptr;
  dhs.buf.direction = 2;
  NW = n;
  return words;
}

int32_t* pooled_write(int32_t IFILE, int32_t IPT, int32_t NW) {
  const SAFE& s = dhs.safe;
  if (s.IERR < 0 || s.IPSWMD > 0 || IFILE < 1 || IFILE > dhs.fil.NMDF || NW < 1 || IPT < 1)
    return nullptr;
  const int32_t E = entry_of(IFILE);
  const int32_t kmax = pk(E, pkt::KMAX);
  if (pk(E, pkt::SECTOR) <= 0 || kmax <= 0 || static_cast<int64_t>(IPT) + NW - 1 > kmax)
    return nullptr;
  int32_t* words = pooled_words_to_write(E, static_cast<int64_t>(IPT) - 1, NW);
  if (words == nullptr) return nullptr;
  dhs.buf.direction = 2;
  return words;
}

bool read_ahead_number(int32_t IFILE, int32_t IPT, int32_t& word) {
  DataHandling::ReadAhead& a = dhs.ahead;
  if (dhs.safe.IERR < 0 || dhs.safe.IPSWMD > 0) return false;
  if (number_read_ahead(IFILE, IPT, word)) return true;
  int32_t n = static_cast<int32_t>(a.words.size());
  const int32_t* in_place = pooled_read(IFILE, IPT, n, true);
  if (in_place == nullptr) return false;
  std::copy_n(in_place, n, a.words.begin());
  a.file = IFILE;
  a.first = IPT;
  a.count = n;
  word = a.words[0];
  return true;
}

int32_t ICOM00(int32_t INDU) {
  if (W(INDU + ue::IORG) == 1 || dhs.scratch_units.count(INDU) != 0) return 0;
  int32_t error = 0, result = 0;
  platform::CommitFd(W(INDU + ue::IUIDNT), error, result);
  return result;
}

void FLSH02(int32_t IFILE) {
  SAFE& s = dhs.safe;
  if (s.IERR < 0) return;
  const bool trace = s.IPSWCD > 0 || s.IPSWMD > 0;
  if (trace) dhs_print("ENTERING FLSH02");
  dhs.buf.OP = 6;
  const int32_t file = IFILE & ~(1 << 30);
  auto fail = [&](int32_t code, const std::string& line) {
    s.IERR = code;
    if (!line.empty()) dhs_print(line);
    dhs_print(" *** ERROR RETURN FROM FLSH02 ***");
    dhs_print("ERROR FLAG =" + I(code, 6));
  };
  if (file < 1 || file > dhs.fil.NMDF) return fail(-1, "");
  const int32_t E = entry_of(file);
  if (pk(E, pkt::KMAX) == 0) return;
  if (pk(E, pkt::SECTOR) > 0) {
    if (pk(E, pkt::KMAX) > 0 && pk(E, pkt::MRC) >= 6) {
      int32_t head[6] = {};
      int32_t ip = 1;
      MARS02(file, ip, 6, head);
      const int32_t k = head[0] % 256;
      if (s.IERR >= 0 && k > 0 && k <= 4 && head[1] != 0) {
        int32_t block[6] = {};
        ip = k + 1;
        const int32_t L = head[k];
        const int32_t want = std::clamp(L, 1, 4);
        MARS02(file, ip, want, block);
        if (s.IERR >= 0 && !(L >= 5 && want >= 4 && block[3] == 2)) {
          ip = k + 2;
          const int32_t mrc = pk(E, pkt::MRC);
          MAWS02(file, ip, 1, &mrc);
        }
      }
      if (s.IERR >= 0 && dhs.fil.NCDF != 0) {
        int32_t p = 10 * file + 1;
        if (ICDR00(10, p) > 1) {
          std::array<int32_t, 10> account{};
          NCDR01(10, p, 10, account.data());
          int32_t at = account[1];
          if (s.IERR >= 0 && at >= 1) MAWS02(file, at, 10, account.data());
        }
      }
      if (s.IERR < 0) return;
    }
    if (finish_pending_write(E) < 0)
      return fail(-11, "ERROR RETURN FROM IWAT00: IST=" + I(0, 6) + " INDX=" + I(E, 6));
    int32_t status = 0;
    if (!write_back_chain(E, status)) {
      if (status == -204)
        fail(-2, "CHAIN OF BUFFERS IS LINKED IN LOOP. N:" + I(dhs.fil.NBUF, 8));
      else
        fail(-2, "");
      return;
    }
  }
  // The data now lies with the operating system; the one commit to the
  // storage device is made when the file is closed (a commit per flush cost
  // a device round trip each time, also for scratch files).
  if (trace) dhs_print("LEAVING FLSH02");
}

int32_t CPAK02(int32_t E) {
  const DHSFIL& f = dhs.fil;
  // The copies lie in the words left above the buffers, never in a buffer.
  const int32_t floor = std::max(f.NEXT, dhs.buffers_top);
  for (int32_t slot = f.LENGT; slot - 17 > floor; slot -= 19) {
    if (W(slot + pkt::NWTR) != 0 || W(slot) != 0 || W(slot - 1) != 0) continue;
    for (int off = -17; off <= 1; ++off) W(slot + off) = W(E + off);
    W(slot + pkt::NWTR) = 0;
    link_head(E, slot);
    return slot;
  }
  dhs.safe.IERR = -2;
  dhs_print(" *** ERROR RETURN FROM CPAK02 ***");
  dhs_print("     No free control packet copy is left in the buffer area.");
  return 0;
}

}  // namespace tavik::support

#include "support/datafile/buffer_pool.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/memory.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/transfers.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"

namespace tavik::support {

namespace {

// Sectors of one read of a walk that reads a file in order.
constexpr int32_t first_sectors_ahead = 4;  // a stream's first read in order
constexpr int32_t most_sectors_ahead = 32;
constexpr int32_t most_words_ahead = 32768;  // 128 KB

int32_t& fwd(int32_t X) {
  return W(X);
}
int32_t& back(int32_t X) {
  return W(X - 1);
}
int32_t table_size() {
  return dhs.fil.HTAB > 0 ? W(dhs.fil.HTAB + 2) : 0;
}
int32_t& table(int32_t h) {
  return W(dhs.fil.HTAB + 4 + h);
}
int32_t& pk(int32_t E, int off) {
  return W(E + off);
}

// a mod m for a word address and a buffer or table size. Addresses and
// sizes fit 32 bits: the remainder is taken in 32 bits, several times
// quicker than a 64-bit division, and the same number.
int64_t remainder_of(int64_t a, int64_t m) {
  if (a >= 0 && a <= UINT32_MAX && m > 0 && m <= UINT32_MAX)
    return static_cast<uint32_t>(a) % static_cast<uint32_t>(m);
  return a % m;
}

bool is_prime_candidate(int64_t t) {
  const int64_t limit = std::llround(std::sqrt(static_cast<double>(t))) + 1;
  for (int64_t d = 3; d <= limit && d < t; d += 2)
    if (t % d == 0) return false;
  return true;
}

}  // namespace

void unlink_node(int32_t X) {
  const int32_t b = back(X), f = fwd(X);
  fwd(b) = f;
  back(f) = b;
  fwd(X) = 0;
  back(X) = 0;
}

namespace {

// Links X between the neighbours prev and next of one list.
void insert_between(int32_t prev, int32_t next, int32_t X) {
  fwd(X) = next;
  back(X) = prev;
  fwd(prev) = X;
  back(next) = X;
}

// A written-behind buffer goes back in front of the node it stored.
void put_back(int32_t Y) {
  if (fwd(Y) < 0 && back(Y) < 0) {
    const int32_t n = -fwd(Y);
    insert_between(back(n), n, Y);
  }
}

}  // namespace

void link_head(int32_t H, int32_t X) {
  insert_between(H, fwd(H), X);
}

void link_tail(int32_t H, int32_t X) {
  insert_between(back(H), H, X);
}

int32_t hash_entry_index(int32_t E, int64_t LAD) {
  return static_cast<int32_t>(remainder_of(static_cast<int64_t>(E) + LAD, table_size()));
}

void hash_add(int32_t X, int32_t E, int32_t LAD) {
  int32_t& e = table(hash_entry_index(E, LAD));
  if (e == 0)
    e = X;
  else if (e > 0)
    e = -2;
  else
    --e;
}

bool hash_remove(int32_t X, int32_t E, int32_t LAD) {
  int32_t& e = table(hash_entry_index(E, LAD));
  if (e == X)
    e = 0;
  else if (e < 0)
    ++e;
  else if (e > 0)
    return false;
  return true;
}

int32_t IWAT00(int32_t U, int32_t U2) {
  (void)U;
  const int32_t counted = std::max(0, W(U2 + ue::NWASY));
  W(U2 + ue::NWASY) = 0;
  return counted;
}

int32_t ICHK00(int32_t U) {
  W(U + ue::NWASY) = -1;
  return 0;
}

void IBTRAC(std::string_view L) {
  DHSBUF& b = dhs.buf;
  const int32_t op = std::clamp<int32_t>(b.OP, 0, 9);
  if (op != 3) {
    ++dhs.op_calls[static_cast<size_t>(op)];
    if (std::abs(dhs.safe.IPSWCD) >= 2 || std::abs(dhs.safe.IPSWMD) >= 2)
      dhs.op_words[static_cast<size_t>(op)] += b.N;
  }
  if (!(std::abs(dhs.safe.IPSWCD) >= 3 || std::abs(dhs.safe.IPSWMD) >= 3 || op == 3)) return;
  static constexpr const char* names[] = {"    ", "IBWT", "IBRD", "IERR", "MAWT",
                                          "MARD", "FLSH", "IAWT", "IARD", "ICHK"};
  if (b.trace_lines % 25 == 0)
    dhs_print(
        " TEXT OP UNIT INDX    N      IP   IA    LAD     IST MRC     L       IRD    ISKR"
        "    IBUF NBUF   IACCL LADASY");
  ++b.trace_lines;
  const int32_t E = b.INDX;
  const bool entry = E > 0 && E + 1 < static_cast<int64_t>(dhs.fil.area.size());
  dhs_print(" " + std::string(L.substr(0, 4)) + " " + names[op] +
            I(entry ? pk(E, pkt::INDF) : 0, 5) + I(E, 5) + I(b.N, 6) + I(b.IP, 8) + I(b.IA, 5) +
            I(b.LAD, 7) + I(b.IST, 8) + I(entry ? pk(E, pkt::MRC) : 0, 8) +
            I(entry ? pk(E, pkt::TAIL) : 0, 8) + I(entry ? pk(E, pkt::HEAD) : 0, 8) +
            I(dhs.fil.NBUF, 6) + I(b.IACCL, 8));
  // At level 4, or for an error, every buffer of the file's chain follows.
  if (!entry || !(std::abs(dhs.safe.IPSWMD) >= 4 || op == 3)) return;
  int32_t count = 0;
  for (int32_t x = W(E); x != E && x > 0 && ++count <= dhs.fil.NBUF; x = W(x)) {
    std::string line = "      BUFFER" + I(x, 9) + " LINKS" + I(W(x - 1), 9) + I(W(x), 9) + " LAD" +
                       I(node_lad(x), 11) + " OWNER" + I(node_owner(x), 7) + " STAMP" +
                       I(node_stamp(x), 9) + " DATA";
    for (int32_t k = 0; k < std::min(4, dhs.fil.NWR); ++k) line += I(node_data(x)[k], 12);
    dhs_print(line);
  }
}

int32_t MEMALC(int64_t bytes, int64_t& distance) {
  // The block becomes more words of the arena, addressed with its indices.
  distance = 0;
  const int64_t words = bytes / 4;
  if (words < 1) return -1;
  auto& area = dhs.fil.area;
  const int64_t first = static_cast<int64_t>(area.size());
  if (first + words > INT32_MAX) return -1;
  try {
    area.resize(static_cast<size_t>(first + words), 0);
  } catch (const std::bad_alloc&) {
    return -1;  // asked once; the caller warns
  }
  distance = first;
  return 0;
}

void MEMFRE(int64_t distance) {
  auto& area = dhs.fil.area;
  if (distance > 0 && static_cast<size_t>(distance) <= area.size())
    area.resize(static_cast<size_t>(distance));
}

void MEMSTA(int64_t& available, int64_t& total, int64_t& pagefile, int64_t& address_space,
            int32_t& IST) {
  const auto status = platform::read_memory_status();
  IST = 0;
  if (!status) {
    dhs_print(" *** ERROR GlobalMemoryStatus failed ***");
    IST = -1;
    return;
  }
  const int64_t n = dhs.buf.NBYIN > 0 ? dhs.buf.NBYIN : 8;
  available = static_cast<int64_t>(status->available) / n;
  total = static_cast<int64_t>(status->total) / n;
  pagefile = static_cast<int64_t>(status->swap_total) / n;
  address_space = (int64_t{1} << 47) / n;
  if (dhs.safe.IPSWCD >= 0) {
    auto gb = [](int64_t c) { return I((c + 1) / 134217728, 6) + " GB"; };
    dhs_print("Total physical memory     =" + I(total, 14) + " Numbers" + gb(total));
    dhs_print("Physical memory available =" + I(available, 14) + "   \"   " + gb(available));
    dhs_print("Pagefile size             =" + I(pagefile, 14) + "   \"   " + gb(pagefile));
    dhs_print("Address space available =" + I(address_space, 16) + "   \"   " + gb(address_space));
  }
}

void BUOP01() {
  data_state_changed();
  SAFE& s = dhs.safe;
  DHSFIL& f = dhs.fil;
  DHSBUF& b = dhs.buf;
  if (s.IERR < 0) return;
  if (s.IPSWAL > 1) dhs_print("ENTERING BUOP01");
  b.IACCL = 1;
  dhs.streams = {};
  const int32_t slot = f.NWR + 5;
  int32_t nbx = 0;
  if (!dhs.extended_decided) {
    dhs.extended_decided = true;
    const int64_t size = GETMSZ("DHSBUF  ");
    int64_t lenext = b.LENEXT;
    if (size != 0 && b.NBYIN > 0)
      lenext = lenext < 1 ? size / b.NBYIN : std::max<int64_t>(lenext, size / b.NBYIN);
    b.LENEXT = static_cast<int32_t>(std::min<int64_t>(lenext, INT32_MAX));
    if (b.LENEXT > f.NWR) {
      const int64_t bytes = static_cast<int64_t>(b.LENEXT) * b.NBYIN;
      int64_t distance = 0;
      if (MEMALC(bytes, distance) != 0 || distance <= 0) {
        dhs_print("   * WARNING FROM BUOP01 *");
        dhs_print(" EXTENDED BUFFER AREA NOT ALLOCATED.");
        if (distance < 0) dhs_print("     OFFSET IS NEGATIVE.");
      } else {
        const int64_t words = bytes / 4;
        if ((words - 4) / slot < 1) {
          dhs_print("   * WARNING FROM BUOP01 *");
          dhs_print(" EXTENDED BUFFER AREA NOT ALLOCATED.");
          dhs_print("     REQUESTED BYTES:" + I(bytes, 14) + "  GRANTED BYTES:" + I(bytes, 14));
        }
        dhs.extended_first = static_cast<int32_t>(distance) + 1;  // back link on the first word
        dhs.extended_words = static_cast<int32_t>(words);
      }
    }
  }
  if (dhs.extended_first > 0) nbx = (dhs.extended_words - 3) / slot;
  const int64_t n0 = f.NEXT;
  const int64_t S = (static_cast<int64_t>(f.LENGT) - n0 - 3 - 3 * nbx - 199) / (f.NWR + 8);
  if (S < 3) {
    s.IERR = -5;
    dhs_print(" *** ERROR RETURN FROM BUOP01 *** ERROR FLAG =" + I(-5, 5));
    dhs_print("Insufficient buffer area: LENGTH=" + I(f.LENGT, 10) + " NEXT=" + I(n0 + 3, 10) +
              " LNGTBF=" + I(slot, 8));
    dhs_print(" BUFFER AREA=" + I(f.LENGT - n0 - 3, 10) + " BUFFER SIZE=" + I(f.NWR, 8) +
              " NUMBER OF BUFFERS=" + I(S, 8));
    dhs_print("LEAVING BUOP01");
    f.NBUF = static_cast<int32_t>(S);
    f.NEXT = static_cast<int32_t>(n0 + 3);
    dhs.buffers_top = 0;
    return;
  }
  int64_t m = 3 * (nbx + S);
  if (m % 2 == 0) ++m;
  int64_t P = m + 2;
  while (!is_prime_candidate(P)) P += 2;
  f.HTAB = static_cast<int32_t>(n0 + 2);
  const int32_t H = f.HTAB;
  fwd(H) = H;
  back(H) = H;
  W(H + 1) = nbx >= 3 ? dhs.extended_first : 0;
  W(H + 2) = static_cast<int32_t>(P);
  for (int64_t h = 0; h < P; ++h) table(static_cast<int32_t>(h)) = 0;
  if (s.IPSWAL >= 0) dhs_print(" HASHING TABLE WITH" + I(P, 8) + " ENTRIES AT INDEX" + I(H, 8));
  const int64_t S2 = (static_cast<int64_t>(f.LENGT) - n0 - P - 204) / slot;
  f.NBUF = static_cast<int32_t>(S2);
  f.NEXT = static_cast<int32_t>(n0 + P + 7);
  dhs.buffers_top = static_cast<int32_t>(n0 + P + 7 + S2 * slot - 2);
  for (int64_t j = 0; j < S2; ++j) {
    const int32_t X = static_cast<int32_t>(n0 + P + 7 + j * slot);
    node_lad(X) = 0;
    node_owner(X) = 0;
    node_stamp(X) = 0;
    link_tail(H, X);
  }
  if (s.IPSWAL >= 0)
    dhs_print(" BUFFER AREA=" + I(f.LENGT - (n0 + P + 7), 10) + " BUFFER SIZE=" + I(f.NWR, 8) +
              " NUMBER OF BUFFERS=" + I(S2, 8));
  if (nbx >= 3) {
    for (int32_t j = 0; j < nbx; ++j) {
      const int32_t X = dhs.extended_first + 1 + j * slot;
      node_lad(X) = 0;
      node_owner(X) = 0;
      node_stamp(X) = 0;
      link_tail(H, X);
    }
    if (s.IPSWAL >= 0)
      dhs_print(" EXTENDED BUFFER AREA=" + I(dhs.extended_words - 4, 12) +
                " BUFFER SIZE=" + I(f.NWR, 8) + " NUMBER OF BUFFERS=" + I(nbx, 8));
    f.NBUF += nbx;
  }
  // The words of a read of several sectors, when the pool has buffers
  // enough that one read takes no more than an eighth of them.
  const int64_t sectors =
      std::min<int64_t>({most_sectors_ahead, f.NBUF / 8, most_words_ahead / std::max(f.NWR, 1)});
  if (sectors >= 2) dhs.streams.words.assign(static_cast<size_t>(sectors * f.NWR), 0);
  if (s.IPSWAL > 1) dhs_print("LEAVING BUOP01");
}

int32_t finish_pending_write(int32_t F) {
  const int32_t Y = -pk(F, pkt::PENDING);
  if (Y <= 0) return 0;
  data_state_changed();
  const int32_t indf = pk(F, pkt::INDF);
  const int32_t st = IWAT00(indf, indf);
  if (st < 0) return st;
  ICHK00(indf);
  pk(F, pkt::PENDING) = 0;
  node_owner(Y) = -F;
  put_back(Y);
  return 0;
}

namespace {

bool holds(int32_t X, int32_t E, int64_t LAD) {
  return X > 0 && std::abs(node_owner(X)) == E && node_lad(X) == LAD;
}

void move_to_head(int32_t E, int32_t X) {
  if (fwd(E) == X) return;
  unlink_node(X);
  link_head(E, X);
}

// The buffer holding sector LAD of file E, moved to the head of E's chain;
// 0 when the pool does not hold it (no read, no eviction).
int32_t pooled_sector(int32_t E, int64_t LAD) {
  const int32_t X = recent_buffer(E, LAD);
  if (X != 0) return X;
  if (dhs.fil.HTAB < 1 || table_size() < 1) return 0;
  const int32_t H = table(hash_entry_index(E, LAD));
  if (!holds(H, E, LAD)) return 0;
  move_to_head(E, H);
  return H;
}

}  // namespace

int32_t held_sector(int32_t E, int64_t LAD) {
  const int32_t X1 = W(E);
  if (holds(X1, E, LAD) && X1 != E) return X1;
  if (dhs.fil.HTAB < 1 || table_size() < 1) return 0;
  const int32_t H = table(hash_entry_index(E, LAD));
  return holds(H, E, LAD) ? H : 0;
}

int32_t IBTS02(int32_t E, int64_t IP, int32_t unused, int64_t& NW) {
  (void)unused;
  const DHSFIL& f = dhs.fil;
  if (f.HTAB < 1 || table_size() < 1) {
    dhs_print(" *** ERROR Hashing table is corrupted. IXHASH:" + I(f.HTAB, 10) +
              " NWHASH:" + I(table_size(), 10));
    DHSWLK();
    dhs.safe.IERR = -255;
    return 0;
  }
  if (f.NWR < 1) {
    dhs_print(" *** ERROR NWR is wrong: " + I(f.NWR, 10));
    DHSWLK();
    dhs.safe.IERR = -255;
    return 0;
  }
  const int64_t w = remainder_of(IP, f.NWR);
  const int64_t LAD = IP - w;
  const int32_t h = hash_entry_index(E, LAD);
  const int32_t e = table(h);
  if (holds(e, E, LAD)) {
    if (pk(E, pkt::PENDING) == -e) {
      const int32_t st = finish_pending_write(E);
      if (st < 0) return -std::abs(st);
    }
    move_to_head(E, e);
    NW = 0;
    return e;
  }
  if (e >= 0) {
    bool walk = false;
    for (int64_t s = LAD + f.NWR; s < IP + NW; s += f.NWR) {
      const int32_t es = table(hash_entry_index(E, s));
      if (es == 0) continue;
      if (es < 0) {
        walk = true;
        break;
      }
      if (holds(es, E, s)) {
        NW = s - IP;
        return -es;
      }
    }
    if (!walk) return 0;
  }
  int32_t best = 0;
  int64_t best_d = 0;
  int32_t count = 0;
  for (int32_t b = fwd(E); b != E && b != 0; b = fwd(b)) {
    if (++count > f.NBUF) {
      dhs.safe.IERR = -2;
      dhs_print("     ERROR RETURN FROM IBTS02 ERROR FLAG:" + I(-2, 5));
      dhs_print("     Chain of buffers is linked in loop. N:" + I(count, 8));
      DHSWLK();
      return 0;
    }
    if (b < E) {
      dhs.safe.IERR = -1;
      dhs_print("     ERROR RETURN FROM IBTS02 ERROR FLAG:" + I(-1, 5));
      dhs_print("     A buffer in front of control packet. INDX:" + I(E, 8) + " LAD:" + I(b, 10));
      DHSWLK();
      dhs.buf.OP = 3;
      IBTRAC("IBTS");
      return 0;
    }
    const int64_t d = static_cast<int64_t>(node_lad(b)) - IP;
    if (d < NW && d + f.NWR > 0) {
      if (d <= 0) {
        int32_t& t = table(h);
        if (t == 0) {
          t = b;
          DHSWLK();
        } else if (t == -1) {
          t = b;
        }
        move_to_head(E, b);
        NW = 0;
        return b;
      }
      if (best == 0 || d < best_d) {
        best = b;
        best_d = d;
      }
    }
  }
  if (best != 0) {
    NW = best_d;
    return -best;
  }
  return 0;
}

namespace {

// The buffer IBGT02 takes when it chooses: the first free one, else the
// least recently used of the pool's first buffer and the tails of the
// chains.
int32_t chosen_victim() {
  const DHSFIL& f = dhs.fil;
  const int32_t H = f.HTAB;
  if (fwd(H) > H && back(H) > H) return fwd(H);
  int32_t v = f.NEXT;
  auto consider = [&](int32_t tail) {
    if (tail >= f.NEXT && node_stamp(tail) < node_stamp(v)) v = tail;
  };
  for (int32_t i = 1; i <= f.NMDF; ++i) {
    const int32_t Ei = entry_of(i);
    if (pk(Ei, pkt::SECTOR) >= 0) consider(back(Ei));
  }
  const CDSTOR& cd = dhs.cd;
  if (f.NCDF != 0 && cd.IPCDF > 0) {
    consider(back(cd.IPMAS));
    consider(back(cd.IPCDF));
    for (int32_t j = 1; j <= cd.NCDAD; ++j) consider(back(cd.IPCDF + 4 * j));
  }
  return v;
}

}  // namespace

int32_t IBGT02(int32_t E, int32_t LAD, int32_t X0, int32_t unused) {
  data_state_changed();  // a buffer changes its sector
  (void)unused;
  (void)LAD;
  const DHSFIL& f = dhs.fil;
  const int32_t H = f.HTAB;
  int32_t v = X0 > 0 ? X0 : chosen_victim();
  int32_t F = std::abs(node_owner(v));
  bool skip_write = false;
  if (F > 0) {
    const int32_t Y = -pk(F, pkt::PENDING);
    if (Y > 0) {
      const int32_t indf = pk(F, pkt::INDF);
      IWAT00(indf, indf);
      ICHK00(indf);
      pk(F, pkt::PENDING) = 0;
      node_owner(Y) = -F;
      if (node_stamp(v) >= node_stamp(Y)) {
        v = Y;
        fwd(v) = 0;
        back(v) = 0;
        skip_write = true;
      } else {
        put_back(Y);
      }
    }
  }
  if (!skip_write && fwd(v) > 0 && back(v) > 0) unlink_node(v);
  const int32_t owner = node_owner(v);
  if (owner != 0) {
    F = std::abs(owner);
    if (owner > 0 && !skip_write) {
      const int32_t indf = pk(F, pkt::INDF);
      const int32_t st = IOUT00(indf, f.NWR, node_data(v), node_lad(v), indf);
      if (st != f.NWR) {
        dhs_print(" *** ERROR FROM IBGT02 *** ERROR WRITING BUFFER TO FILE" + I(st, 6) +
                  I(node_lad(v), 12) + I(f.NWR, 8));
        DHSWLK();
        std::string line = "*** Error writing to file" + I(F / 19, 4) + " at pointer" +
                           I(node_lad(v), 12) + " length" + I(f.NWR, 8);
        PRTLIN(line, dhs.safe.IW);
        if (st == -7) dhs.safe.IERR = -7;
        link_head(F, v);  // the buffer keeps its sector and stays reachable
        return -std::abs(st == 0 ? 1 : st);
      }
    }
    if (!hash_remove(v, F, node_lad(v))) {
      dhs_print(" IBGT02 Undetected error in hashing table." +
                I(table(hash_entry_index(F, node_lad(v))), 10) + I(v, 10) +
                I(hash_entry_index(F, node_lad(v)), 10) + I(H, 10));
      DHSWLK();
      HCHK02();
      link_tail(H, v);
      return -255;
    }
    node_lad(v) = 0;
    node_owner(v) = 0;
    node_stamp(v) = 0;
  }
  link_head(E, v);
  return v;
}

std::string pool_faults() {
  const DHSFIL& f = dhs.fil;
  if (f.HTAB < 1) return {};
  std::string faults;
  const int32_t P = table_size();
  int64_t active = 0, previous = 0, collisions = 0;
  for (int32_t h = 0; h < P; ++h) {
    const int32_t e = table(h);
    if (e > 0) {
      ++active;
      if (hash_entry_index(std::abs(node_owner(e)), node_lad(e)) != h)
        faults += " HCHK02 Undetected error in hashing table. Hash table index" + I(h, 8) + "\n";
    } else if (e == -1) {
      ++previous;
    } else if (e < -1) {
      collisions += -e;
    }
  }
  if (active + previous + collisions > f.NBUF)
    faults += " ERROR  HCHK02 Number of Entries exceed Buffers.\n";
  // Every buffer in exactly one list, or pending.
  int64_t members = 0;
  auto walk = [&](int32_t Hd, bool check_hash) {
    int32_t count = 0;
    for (int32_t b = fwd(Hd); b != Hd; b = fwd(b)) {
      if (b <= 0 || ++count > f.NBUF) {
        faults += " CHAIN OF BUFFERS IS LINKED IN LOOP. N:" + I(count, 8) + "\n";
        return;
      }
      if (back(fwd(b)) != b) faults += " ERROR  HCHK02 Chain links disagree at" + I(b, 10) + "\n";
      ++members;
      if (check_hash) {
        const int32_t e = table(hash_entry_index(std::abs(node_owner(b)), node_lad(b)));
        if ((e > 0 && e != b) || e == 0)
          faults += " ERROR  HCHK02 Hash table entry is wrong.        IC =" + I(e, 10) +
                    " is not equal to  IH =" + I(b, 10) + "\n";
      }
    }
  };
  walk(f.HTAB, false);
  for (int32_t i = 1; i <= f.NMDF; ++i) {
    const int32_t E = entry_of(i);
    if (W(E) == 0) continue;  // a packet never laid out
    walk(E, true);
    if (pk(E, pkt::PENDING) < 0) ++members;
  }
  const CDSTOR& cd = dhs.cd;
  if (f.NCDF != 0 && cd.IPCDF > 0) {
    walk(cd.IPMAS, true);
    walk(cd.IPCDF, true);
    for (int32_t j = 1; j <= cd.NCDAD; ++j) walk(cd.IPCDF + 4 * j, true);
  }
  if (members != f.NBUF)
    faults += " ERROR  HCHK02 Buffers in the lists:" + I(members, 8) + " of" + I(f.NBUF, 8) + "\n";
  return faults;
}

void HCHK02() {
  if (dhs.safe.IPSWMD > 0) dhs_print("ENTERING HCHK02 : IFILE=" + I(0, 5));
  const std::string faults = pool_faults();
  size_t at = 0;
  while (at < faults.size()) {
    const size_t end = faults.find('\n', at);
    dhs_print(faults.substr(at, end - at));
    at = end + 1;
  }
  if (dhs.safe.IPSWMD > 2 && dhs.fil.HTAB > 0) {
    const int32_t P = table_size();
    int64_t active = 0, previous = 0, collisions = 0, unused = 0;
    for (int32_t h = 0; h < P; ++h) {
      const int32_t e = table(h);
      if (e > 0)
        ++active;
      else if (e == -1)
        ++previous;
      else if (e < -1)
        collisions += -e;
      else
        ++unused;
    }
    dhs_print("     Hashing table size" + I(P, 10));
    dhs_print("     Active entries    " + I(active, 10));
    dhs_print("     Previous collision" + I(previous, 10));
    dhs_print("     Collision entries " + I(collisions, 10));
    dhs_print("     Unused entries    " + I(unused, 10));
    dhs_print("     Free Buffers      " + I(dhs.fil.NBUF - active - previous - collisions, 10));
  }
  if (dhs.safe.IPSWMD > 0) dhs_print("LEAVING HCHK02 : NW=" + I(0, 5));
}

namespace {

// The modified buffers of file E's chain that hold adjacent sectors written
// back in runs, one gathered write a run, and marked clean: the file's words
// are those the writes of one buffer at a time give, in a fraction of the
// system calls. A buffer alone, and every buffer of a run whose write
// failed, stays modified for the caller's own writes, which report a
// failure. Nothing is written while the chain is damaged.
void write_back_runs(int32_t E) {
  const int32_t nwr = dhs.fil.NWR;
  if (nwr < 1) return;
  std::vector<int32_t> dirty;
  int32_t count = 0;
  for (int32_t b = fwd(E); b != E && b > 0; b = fwd(b)) {
    if (++count > dhs.fil.NBUF) return;
    if (node_owner(b) > 0) dirty.push_back(b);
  }
  if (dirty.size() < 2) return;
  std::sort(dirty.begin(), dirty.end(),
            [](int32_t a, int32_t b) { return node_lad(a) < node_lad(b); });
  const int32_t indf = pk(E, pkt::INDF);
  std::vector<const int32_t*> blocks;
  for (size_t first = 0; first < dirty.size();) {
    size_t end = first + 1;
    while (end < dirty.size() &&
           int64_t{node_lad(dirty[end])} == int64_t{node_lad(dirty[end - 1])} + nwr)
      ++end;
    if (end - first >= 2) {
      blocks.clear();
      for (size_t k = first; k < end; ++k) blocks.push_back(node_data(dirty[k]));
      const int32_t n = static_cast<int32_t>(end - first);
      if (write_blocks(indf, blocks.data(), n, nwr, node_lad(dirty[first])) == int64_t{n} * nwr)
        for (size_t k = first; k < end; ++k) node_owner(dirty[k]) = -E;
    }
    first = end;
  }
}

}  // namespace

bool write_back_chain(int32_t E, int32_t& status) {
  write_back_runs(E);
  int32_t count = 0;
  for (int32_t b = fwd(E); b != E && b > 0; b = fwd(b)) {
    if (++count > dhs.fil.NBUF) {
      status = -204;
      return false;
    }
    if (node_owner(b) > 0) {
      const int32_t indf = pk(E, pkt::INDF);
      const int32_t st = IOUT00(indf, dhs.fil.NWR, node_data(b), node_lad(b), indf);
      if (st != dhs.fil.NWR) {
        status = st;
        return false;
      }
      node_owner(b) = -E;
    }
  }
  return true;
}

int32_t release_chain(int32_t E, int32_t& status) {
  data_state_changed();
  write_back_runs(E);
  int32_t count = 0;
  const int32_t H = dhs.fil.HTAB;
  while (fwd(E) != E && fwd(E) > 0) {
    const int32_t b = fwd(E);
    if (++count > dhs.fil.NBUF) {
      status = count;
      return -204;
    }
    if (node_owner(b) > 0) {
      const int32_t indf = pk(E, pkt::INDF);
      const int32_t st = IOUT00(indf, dhs.fil.NWR, node_data(b), node_lad(b), indf);
      if (st != dhs.fil.NWR) {
        status = st;
        return -2;
      }
    }
    unlink_node(b);
    link_tail(H, b);
    if (!hash_remove(b, E, node_lad(b))) {
      status = b;
      return -255;
    }
    node_owner(b) = 0;
    node_lad(b) = 0;
    node_stamp(b) = 0;
  }
  return 0;
}

namespace {

void size_line(int32_t E, int64_t address, int64_t length) {
  const int64_t gb = ((address + length) / 1024 + 1) * dhs.buf.NBYIN / 1048576;
  std::string line = "*** Error writing to file" + I(E / 19, 4) + " at pointer" + I(address, 12) +
                     " length" + I(length, 10) + " file size" + I(gb, 8) + "GB";
  PRTLIN(line, dhs.safe.IW);
}

// Write-behind: the file's least recently used modified buffer is written
// now, and marked clean when it is next met.
int32_t write_behind(int32_t E) {
  if (!dhs.buf.LASY || pk(E, pkt::PENDING) != 0 || E > 19 * dhs.fil.NMDF) return 0;
  const int32_t X = back(E);
  if (X == E || fwd(E) == X || X <= 0) return 0;  // fewer than two buffers
  if (node_owner(X) <= 0 || fwd(X) <= 0 || back(X) <= 0) return 0;
  data_state_changed();
  const int32_t next = fwd(X);
  unlink_node(X);
  fwd(X) = -next;
  back(X) = -next;
  pk(E, pkt::PENDING) = -X;
  const int32_t indf = pk(E, pkt::INDF);
  IASY00(indf);
  const int32_t st = IOUT00(indf, dhs.fil.NWR, node_data(X), node_lad(X), indf);
  if (st != dhs.fil.NWR) {
    size_line(E, node_lad(X), dhs.fil.NWR);
    if (st == -7) dhs.safe.IERR = -7;
    finish_pending_write(E);
    node_owner(X) = E;  // still modified: the write did not happen
    return -12;
  }
  return 0;
}

// Read-ahead. A walk that reads the sectors of an MD-file in order has the
// sectors that follow read with the one it asks for, in one transfer, each
// into a buffer of its own: a pass over a file costs a few system calls in
// place of one a sector. The buffers are the pool's like any other (found
// through the table, written to, stolen), so what a reader sees is what
// one-sector reads give: no sector the pool holds is read again (it may be
// newer than the disk), and read-ahead never writes a buffer back.

using Stream = DataHandling::SectorStreams::Stream;

// The file number of entry E when E is a buffered MD-file's (not a chain of
// the CD-storage), else 0.
int32_t streamed_file(int32_t E) {
  const int32_t file = E / 19;
  if (E % 19 != 0 || file < 1 || file > dhs.fil.NMDF ||
      file >= static_cast<int32_t>(dhs.streams.files.size()))
    return 0;
  if (E == dhs.cd.IPMAS || E == dhs.cd.IPCDF) return 0;
  return pk(E, pkt::SECTOR) > 0 ? file : 0;
}

// Whether the hashing table tells, without a walk of the chain, that no
// buffer holds sector LAD of file E (a shared entry tells nothing).
bool surely_not_held(int32_t E, int64_t LAD) {
  const int32_t e = table(hash_entry_index(E, LAD));
  return e == 0 || (e > 0 && !holds(e, E, LAD));
}

// The sectors one read of file E from sector LAD takes (LAD's own among
// them). A read that continues one of the file's two streams (the sector
// after the last one read) takes the sectors that follow, twice as many as
// the stream's last read, from the first to the most, up to the first
// sector the pool may hold and the end of the written data and of the
// file. 1 for a read out of order (which starts a stream in place of the
// one that moved less recently), without the read-ahead's words (a small
// pool), with the write-behind on or a write pending.
int32_t sectors_to_read(int32_t E, int64_t LAD) {
  DataHandling::SectorStreams& st = dhs.streams;
  const int32_t nwr = dhs.fil.NWR;
  const int64_t most = nwr > 0 ? static_cast<int64_t>(st.words.size()) / nwr : 0;
  const int32_t file = streamed_file(E);
  if (most < 2 || file == 0 || dhs.buf.LASY || pk(E, pkt::PENDING) != 0) return 1;
  std::array<Stream, 2>& streams = st.files[static_cast<size_t>(file)];
  uint8_t& last = st.last[static_cast<size_t>(file)];
  const int k = streams[0].next == LAD ? 0 : (streams[1].next == LAD ? 1 : -1);
  if (k < 0) {
    last = static_cast<uint8_t>(1 - last);
    streams[last] = {LAD + nwr, 1};
    return 1;
  }
  last = static_cast<uint8_t>(k);
  Stream& s = streams[static_cast<size_t>(k)];
  const int64_t wanted = std::min<int64_t>(most, std::max(first_sectors_ahead, 2 * s.sectors));
  int64_t end = pk(E, pkt::MRC);
  const int32_t mxphys = W(pk(E, pkt::INDF) + ue::MXPHYS);
  if (mxphys >= 0) end = std::min<int64_t>(end, mxphys);
  int32_t n = 1;
  for (; n < wanted; ++n) {
    const int64_t at = LAD + int64_t{n} * nwr;
    if (at >= end || at > INT32_MAX - nwr || !surely_not_held(E, at)) break;
  }
  s = {LAD + int64_t{n} * nwr, n};
  return n;
}

// Buffers for the sectors read ahead after sector LAD of file E, whose
// buffer X0 holds it, before the read that fills them: each sector takes
// the buffer the pool would give next, when that is free or clean and not
// one of this read's; a buffer that must be written first ends them. They
// are registered for their sectors at once, so that the next choice passes
// them by, and stamped with the clock (not advanced), so that none is the
// least recently used while the others are taken. The read's buffers, X0
// first, go to `taken`; returns how many.
int32_t take_sectors_ahead(int32_t E, int32_t X0, int64_t LAD, int32_t sectors, int32_t* taken) {
  const int32_t nwr = dhs.fil.NWR;
  node_stamp(X0) = dhs.buf.IACCL;
  taken[0] = X0;
  int32_t count = 1;
  for (int32_t j = 1; j < sectors; ++j) {
    const int64_t at = LAD + int64_t{j} * nwr;
    const int32_t v = chosen_victim();
    const int32_t owner = node_owner(v);
    if (owner > 0 || (owner == -E && node_lad(v) >= LAD && node_lad(v) < at)) break;
    const int32_t X = IBGT02(E, static_cast<int32_t>(at), v, 0);
    if (X < 0) break;
    node_lad(X) = static_cast<int32_t>(at);
    node_owner(X) = -E;
    node_stamp(X) = dhs.buf.IACCL;
    hash_add(X, E, static_cast<int32_t>(at));
    taken[count++] = X;
  }
  return count;
}

// Buffers a failed read had taken go back to the free list, as if never
// taken: none is found again as its sector's words.
void give_back(const int32_t* buffers, int32_t count) {
  for (int32_t j = 0; j < count; ++j) {
    const int32_t X = buffers[j];
    unlink_node(X);
    (void)hash_remove(X, std::abs(node_owner(X)), node_lad(X));
    node_lad(X) = 0;
    node_owner(X) = 0;
    node_stamp(X) = 0;
    link_tail(dhs.fil.HTAB, X);
  }
}

// A buffer for sector LAD of file E holding the file's words (fill words
// where the file has none), read ahead with the sectors that follow when a
// walk reads in order: one read straight into the buffers of the sectors.
// Returns the buffer or a negative status.
int32_t load_sector(int32_t E, int32_t LAD, bool read, int32_t& failure) {
  const int32_t X = IBGT02(E, LAD, 0, 0);
  if (X < 0) {
    failure = X == -7 ? -7 : -6;
    return failure;
  }
  node_lad(X) = LAD;
  node_owner(X) = -E;
  hash_add(X, E, LAD);
  int32_t* data = node_data(X);
  const int32_t n = dhs.fil.NWR;
  if (!read) {
    std::fill(data, data + n, dhs.buf.IZERO);
    return X;
  }
  const int32_t indf = pk(E, pkt::INDF);
  const int32_t sectors = sectors_to_read(E, LAD);
  if (sectors >= 2) {
    // A failed read of several sectors is made again one sector at a time,
    // which reports the failure as every read does.
    std::array<int32_t, most_sectors_ahead> taken{};
    std::array<int32_t*, most_sectors_ahead> blocks{};
    const int32_t stamp0 = node_stamp(X);
    const int32_t count =
        take_sectors_ahead(E, X, LAD, std::min<int32_t>(sectors, most_sectors_ahead), taken.data());
    for (int32_t j = 0; j < count; ++j) blocks[static_cast<size_t>(j)] = node_data(taken[j]);
    const int64_t got = read_blocks(indf, blocks.data(), count, n, LAD);
    if (got >= 0) {
      for (int32_t j = 0; j < count; ++j) {
        const int64_t from_file = std::clamp<int64_t>(got - int64_t{j} * n, 0, n);
        std::fill(blocks[static_cast<size_t>(j)] + from_file, blocks[static_cast<size_t>(j)] + n,
                  dhs.buf.IZERO);
      }
      const int32_t own = static_cast<int32_t>(std::min<int64_t>(got, n));
      dhs.buf.IST = own > 0 ? own : -3;
      move_to_head(E, X);
      return X;
    }
    give_back(taken.data() + 1, count - 1);
    node_stamp(X) = stamp0;
  }
  const int32_t got = IINP00(indf, n, data, LAD, indf);
  dhs.buf.IST = got;
  if (got > n || (got < 0 && got != -3)) {
    // The buffer holds no words of the sector: a later read, once the file
    // reads again, must not take what it held for the file's.
    give_back(&X, 1);
    failure = -3;
    return -3;
  }
  std::fill(data + std::max(0, got), data + n, dhs.buf.IZERO);
  return X;
}

bool sector_aligned(int32_t E, int64_t ip) {
  const int32_t sector = pk(E, pkt::SECTOR);
  if (remainder_of(ip, dhs.fil.NWR) != 0) return false;
  return sector <= 1 || ip % sector == 0;
}

void read_error(int32_t status, int32_t E, int32_t N, int64_t IP) {
  dhs_error_return("IBRD02", status);
  dhs_print("INPUT ARGUMENTS : INDX=" + I(E, 8) + " NW=" + I(N, 10) + " IP=" + I(IP, 12));
  DHSWLK();
}

void write_error(int32_t status, int32_t E, int32_t N, int64_t IP) {
  dhs_error_return("IBWT02", status);
  dhs_print("Input arguments: INDX=" + I(E, 8) + " NW=" + I(N, 10) + " IP=" + I(IP, 12));
}

// The end of a buffered transfer: the trace state, the write-behind and the
// advanced pointer; N, or the write-behind's failure.
int32_t end_transfer(int32_t E, int32_t N, int64_t ip, int64_t& IP,
                     void (*report)(int32_t, int32_t, int32_t, int64_t)) {
  dhs.buf.N = N;
  dhs.buf.IP = static_cast<int32_t>(ip);
  const int32_t st = write_behind(E);
  if (st < 0) {
    report(st, E, N, IP);
    return st;
  }
  IP = ip + 1;
  return N;
}

}  // namespace

int32_t IBRD02(int32_t E, int32_t N, int32_t* A, int64_t& IP) {
  DHSBUF& b = dhs.buf;
  const int32_t nwr = dhs.fil.NWR;
  b.OP = 2;
  b.INDX = E;
  int64_t ip = IP - 1;
  if (static_cast<int64_t>(pk(E, pkt::MRC)) - N - ip < -1) {
    read_error(-20, E, N, IP);
    return -20;
  }
  int64_t remaining = N, ia = 0;
  while (remaining > 0) {
    const int64_t w = remainder_of(ip, nwr);
    const int64_t LAD = ip - w;
    int64_t range = remaining;
    int32_t X = recent_buffer(E, LAD);
    if (X == 0) X = IBTS02(E, ip, 0, range);
    if (X == 0 && dhs.safe.IERR < 0) {
      read_error(-1, E, N, IP);
      return -1;
    }
    if (X <= 0 && pk(E, pkt::PENDING) != 0) {
      const int32_t st = finish_pending_write(E);
      if (st < 0) {
        read_error(-11, E, N, IP);
        return -11;
      }
      continue;
    }
    if (X <= 0 && b.DIRTRA >= 0 && remaining >= b.DIRTRA && remaining >= nwr &&
        sector_aligned(E, ip)) {
      const int64_t c = (remaining / nwr) * nwr;
      const int32_t indf = pk(E, pkt::INDF);
      int64_t got = 0;
      while (got < c) {
        const int64_t ask = std::min<int64_t>(c - got, 268431360);
        const int32_t r = IINP00(indf, static_cast<int32_t>(ask), A + ia + got, ip + got, indf);
        if (r == -3) break;
        if (r < 1) {
          read_error(-1, E, N, IP);
          return -1;
        }
        got += r;
        if (r < ask) break;  // end of the file's words
      }
      // Buffers newer than the disk win over what was just read.
      int32_t count = 0;
      for (int32_t x = fwd(E); x != E && x > 0; x = fwd(x)) {
        if (++count > dhs.fil.NBUF) break;
        const int64_t at = node_lad(x);
        if (at < ip || at >= ip + got) continue;
        if (node_owner(x) == 0) {
          read_error(-7, E, N, IP);
          dhs_print("     Unable to extend file size.");
          return -7;
        }
        if (node_owner(x) > 0) {
          const int64_t n = std::min<int64_t>(nwr, ip + got - at);
          std::memcpy(A + ia + (at - ip), node_data(x), static_cast<size_t>(n) * 4);
        }
        stamp(x);
      }
      ip += got;
      ia += got;
      remaining -= got;
      if (got > 0) continue;
    }
    if (X <= 0) {
      int32_t failure = 0;
      X = load_sector(E, static_cast<int32_t>(LAD), true, failure);
      if (X < 0) {
        read_error(X, E, N, IP);
        return X;
      }
    }
    const int64_t n = std::min<int64_t>(nwr - w, remaining);
    std::memcpy(A + ia, node_data(X) + w, static_cast<size_t>(n) * 4);
    ip += n;
    ia += n;
    remaining -= n;
    stamp(X);
  }
  return end_transfer(E, N, ip, IP, read_error);
}

const int32_t* pooled_words(int32_t E, int64_t IP, int32_t& N) {
  const int32_t nwr = dhs.fil.NWR;
  if (N < 1 || nwr < 1 || IP < 0 || dhs.buf.LASY || pk(E, pkt::PENDING) != 0) return nullptr;
  // Sectors are nearly always a power of two long: a mask spares a division.
  const int64_t w = (nwr & (nwr - 1)) == 0 ? (IP & (nwr - 1)) : remainder_of(IP, nwr);
  const int64_t LAD = IP - w;
  const int32_t X = pooled_sector(E, LAD);
  if (X == 0) return nullptr;
  N = static_cast<int32_t>(std::min<int64_t>(N, nwr - w));
  DHSBUF& b = dhs.buf;
  b.OP = 2;
  b.INDX = E;
  b.N = N;
  b.IP = static_cast<int32_t>(IP + N);
  stamp(X);
  return node_data(X) + w;
}

int32_t* pooled_words_to_write(int32_t E, int64_t IP, int32_t N) {
  const int32_t nwr = dhs.fil.NWR;
  if (N < 1 || nwr < 1 || IP < 0 || dhs.buf.LASY || pk(E, pkt::PENDING) != 0) return nullptr;
  const int64_t w = (nwr & (nwr - 1)) == 0 ? (IP & (nwr - 1)) : remainder_of(IP, nwr);
  if (w + N > nwr) return nullptr;
  const int64_t LAD = IP - w;
  const int32_t X = pooled_sector(E, LAD);
  if (X == 0) return nullptr;
  // What IBWT02 does for words in a sector the pool holds.
  forget_read_ahead();
  DHSBUF& b = dhs.buf;
  b.OP = 1;
  b.INDX = E;
  node_owner(X) = E;
  stamp(X);
  const int64_t end = IP + N;
  if (end > pk(E, pkt::MRC)) pk(E, pkt::MRC) = static_cast<int32_t>(end);
  b.N = N;
  b.IP = static_cast<int32_t>(end);
  return node_data(X) + w;
}

int32_t IBWT02(int32_t E, int32_t N, const int32_t* A, int64_t& IP) {
  DHSBUF& b = dhs.buf;
  forget_read_ahead();
  const int32_t nwr = dhs.fil.NWR;
  b.OP = 1;
  b.INDX = E;
  int64_t ip = IP - 1;
  int64_t remaining = N, ia = 0;
  while (remaining > 0) {
    const int64_t w = remainder_of(ip, nwr);
    const int64_t LAD = ip - w;
    int64_t range = remaining + w;
    int32_t X = recent_buffer(E, LAD);
    if (X == 0) X = IBTS02(E, ip, 0, range);
    if (X == 0 && dhs.safe.IERR < 0) {
      write_error(-1, E, N, IP);
      return -1;
    }
    if (X <= 0 && pk(E, pkt::PENDING) != 0) {
      if (finish_pending_write(E) < 0) {
        write_error(-11, E, N, IP);
        return -11;
      }
      continue;
    }
    if (X <= 0) {
      const int64_t mrc = pk(E, pkt::MRC);
      if (mrc < 0) {
        write_error(-9, E, N, IP);
        return -9;
      }
      const int64_t end = mrc == 0 ? 0 : ((mrc + nwr - 1) / nwr) * nwr;
      if ((!b.LZERO || LAD <= end) && b.DIRTRA <= remaining && nwr <= remaining &&
          sector_aligned(E, ip)) {
        const int64_t c = (remaining / nwr) * nwr;
        // Buffers of the range are superseded by the direct write.
        const int32_t H = dhs.fil.HTAB;
        int32_t count = 0;
        for (int32_t x = fwd(E); x != E && x > 0;) {
          const int32_t next = fwd(x);
          if (++count > dhs.fil.NBUF) break;
          const int64_t at = node_lad(x);
          if (at >= LAD && at < LAD + c) {
            if (!hash_remove(x, E, node_lad(x))) {
              write_error(-255, E, N, IP);
              dhs_print("Undetected error in hashing table.");
              DHSWLK();
              return -255;
            }
            node_lad(x) = 0;
            node_owner(x) = 0;
            node_stamp(x) = 0;
            unlink_node(x);
            link_tail(H, x);
          }
          x = next;
        }
        const int32_t indf = pk(E, pkt::INDF);
        int64_t done = 0;
        while (done < c) {
          const int64_t ask = std::min<int64_t>(c - done, 268431360 / nwr * nwr);
          const int32_t r = IOUT00(indf, static_cast<int32_t>(ask),
                                   const_cast<int32_t*>(A + ia + done), ip + done, indf);
          if (r < 1) {
            const int32_t st = r == -7 ? -7 : -1;
            write_error(st, E, N, IP);
            size_line(E, ip + done, c - done);
            return st;
          }
          done += r;
        }
        ip += c;
        ia += c;
        remaining -= c;
        if (ip > pk(E, pkt::MRC)) pk(E, pkt::MRC) = static_cast<int32_t>(ip);
        continue;
      }
      int32_t failure = 0;
      const bool fresh = LAD >= end;
      X = load_sector(E, static_cast<int32_t>(LAD), false, failure);
      if (X < 0) {
        write_error(X == -7 ? -7 : -6, E, N, IP);
        return X == -7 ? -7 : -6;
      }
      if (fresh) {
        if (b.LZERO && LAD > end) {
          const int32_t indf = pk(E, pkt::INDF);
          int64_t at = end;
          for (; at < LAD; at += nwr) {
            const int32_t r = IOUT00(indf, nwr, node_data(X), at, indf);
            if (r != nwr) {
              write_error(r == -7 ? -7 : -2, E, N, IP);
              dhs_print("Error clearing a block on file. IST=" + I(r, 6) + " INDF=" + I(indf, 6) +
                        I(at, 12) + I(nwr, 8));
              size_line(E, at, nwr);
              return r == -7 ? -7 : -2;
            }
          }
          if (at != LAD) {
            write_error(-4, E, N, IP);
            return -4;
          }
        }
      } else if (w != 0 || remaining < nwr) {
        const int32_t indf = pk(E, pkt::INDF);
        const int32_t got = IINP00(indf, nwr, node_data(X), LAD, indf);
        if (got > nwr || (got < 0 && got != -3)) {
          write_error(-3, E, N, IP);
          DHSWLK();
          return -3;
        }
        std::fill(node_data(X) + std::max(0, got), node_data(X) + nwr, b.IZERO);
      }
    }
    node_owner(X) = E;
    const int64_t n = std::min<int64_t>(nwr - w, remaining);
    std::memcpy(node_data(X) + w, A + ia, static_cast<size_t>(n) * 4);
    ip += n;
    ia += n;
    remaining -= n;
    stamp(X);
    if (ip > pk(E, pkt::MRC)) pk(E, pkt::MRC) = static_cast<int32_t>(ip);
  }
  return end_transfer(E, N, ip, IP, write_error);
}

}  // namespace tavik::support

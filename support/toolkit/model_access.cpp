/*
 * Answers questions about a loaded finite-element model from the tables in the shared geomod
 * object and from records of the selected database. GEOSET selects the database, has GEOSRF fill
 * the tables and prints the DATE texts when the option word is 1. GEOCUR then turns a type index
 * and an occurrence number into a table entry, stores its local-to-global matrix and leaves the
 * superelement that holds its data selected. GEONOD, GEOELE and QIFGF1 read from that selection,
 * so GEOCUR has to come before them, and GEOSEL, which selects something else, puts it back before
 * it returns.
 */
#include "support/toolkit/model_access.hpp"

#include <algorithm>
#include <bit>
#include <string>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/results/record_access.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/superelements.hpp"
#include "support/run/message.hpp"
#include "support/run/text_utils.hpp"
#include "support/toolkit/copying.hpp"
#include "support/toolkit/element_types.hpp"
#include "support/toolkit/matrix_routines.hpp"
#include "support/toolkit/model_loading.hpp"
#include "support/toolkit/toolkit_records.hpp"

namespace tavik::support {

namespace {

using toolkit::nearest;
using toolkit::read_record;
using toolkit::say_flag;
using toolkit::select_superelement;

GEOMOD& gm() {
  return geomod;
}

// The tables' entries 1 ... NENT of one table.
std::span<const int32_t> entries(const std::array<int32_t, model_table_entries + 1>& table) {
  // Word 0 is left out, so the position that INDFND finds in the span, counted from 1, is also the
  // entry number in the full table.
  return std::span<const int32_t>(table).subspan(1, static_cast<size_t>(gm().NENT));
}

// Selects superelement `index` (0 and 1: the first on the file); the flag.
int32_t select_or_zero(int32_t index) {
  int32_t iref = std::max(index, 0), iflag = 0;
  select_superelement(iref, iflag);
  return iflag;
}

// The type number of superelement `index`: value 2 of its HIERARCH record
// or, without one, of its IDENT record; -1 when neither can be read.
int32_t type_number(int32_t index) {
  std::vector<float> rec(1024);
  int32_t nwg = 0;
  const std::array<int32_t, 3> iref{index, 0, 0};
  int32_t iflag = read_record("HIERARCH", iref, 1, rec, nwg);
  // A cut record is good enough here, because only the third value is wanted and the tail of a
  // long child list does not matter.
  if ((iflag == 0 || iflag == rf::RECORD_CUT) && nwg >= 3) return nearest(rec[2]);
  if (iflag < 0) return -1;
  // The IDENT fallback changes the selected superelement and leaves it changed, so callers select
  // again or restore afterwards.
  if (select_or_zero(index) < 0) return -1;
  const std::array<int32_t, 3> first{1, 0, 0};
  iflag = read_record("IDENT", first, 0, rec, nwg);
  if (iflag == 0 && nwg >= 3) return nearest(rec[2]);
  return -1;
}

// Counts the records of a group in the selected superelement. An absent or unknown group is an
// ordinary answer of 0 records and its flag is cleared, so callers need to test only for a
// negative flag.
int32_t group_count(std::string_view name, int32_t& iflag) {
  int32_t nrec = 0, nref = 0;
  std::array<int32_t, 3> iref{};
  GNRC73(name, nrec, iref, nref, iflag);
  if (iflag == rf::PREDEFINED_ABSENT || iflag == rf::UNKNOWN_GROUP) iflag = 0;
  return nrec;
}

// Re-selects the data superelement of the current occurrence, so that a
// question about another type between GEOCUR and GEONOD changes nothing.
void restore_current_selection() {
  // ICUR is 0 until GEOCUR has run, and then there is no selection to bring back.
  if (gm().ICUR >= 1 && gm().ICUR <= gm().NENT) (void)select_or_zero(gm().IDATA1[gm().ICUR]);
}

}  // namespace

// A linear search that answers the first match and looks at no more than the list really holds,
// whatever N says. Looking for 1002 in (1001, 2001, 1002) gives 3.
int32_t INDFND(int32_t ICODE, std::span<const int32_t> LIST, int32_t N) {
  const int32_t n = std::min<int32_t>(N, static_cast<int32_t>(LIST.size()));
  for (int32_t k = 0; k < n; ++k)
    if (LIST[k] == ICODE) return k + 1;
  return -1;
}

void GEOXPT(std::span<float, 3> XYZ) {
  // The point is copied first because XYZ is also the result. The fourth component 1 brings in the
  // translation column: with unit axes and origin (10, 0, 0), the point (1, 2, 3) becomes (11, 2,
  // 3).
  const float point[4] = {XYZ[0], XYZ[1], XYZ[2], 1.0f};
  float out[4];
  MXMULT(gm().TCUR.data(), point, out, 4, 4, 1);
  XYZ[0] = out[0];
  XYZ[1] = out[1];
  XYZ[2] = out[2];
}

void GEONSE(int32_t& NTYP) {
  NTYP = gm().IHIERA[0];
}

// Trailing blanks of COPT are ignored. An unknown option is reported and changes neither IVAL nor
// the stored word. PUT takes the value without a range check.
void GEOLLC(std::string_view COPT, int32_t& IVAL) {
  const std::string_view c = rt::trim_right(COPT);
  if (c == "GET") {
    IVAL = gm().LLC;
  } else if (c == "PUT") {
    gm().LLC = IVAL;
  } else {
    MSGPUT("GEOLLC called with illegal value of COPT:");
    MSGADD(1, COPT);
    MSGUSE(5);
  }
}

// Fills the four tables in three steps: list the first-level superelements, find for each entry
// the superelement that holds its nodes, then number types and occurrences. It changes the
// selected superelement and clears ICUR, so GEOCUR must be called again afterwards.
void GEOSRF(int32_t IHA, int32_t& IERR) {
  IERR = 0;
  GEOMOD& g = gm();
  auto fatal = [](std::string_view text) {
    MSGPUT(text);
    MSGSYS("GEOSRF");
  };
  int32_t first = 0, iflag = 0;
  CSEL73(first, iflag);
  if (iflag < 0) fatal("Cannot select the first superelement of the model");
  // Entries of an earlier model must go, above all in IDATA1, where 0 means "no data superelement
  // found yet" in the passes below. Word 0 of IHIERA is set at the end.
  std::fill(g.IHIERA.begin() + 1, g.IHIERA.end(), 0);
  std::fill(g.IDATA1.begin() + 1, g.IDATA1.end(), 0);
  std::fill(g.INDOCC.begin(), g.INDOCC.end(), 0);
  std::fill(g.LODMAX.begin(), g.LODMAX.end(), 0);
  g.ICUR = 0;
  int32_t ierr = 0;
  GESLST(IHA, std::span<int32_t>(g.IHIERA).subspan(1), g.NENT, ierr);
  if (ierr != 0) fatal("Cannot list the first-level superelements of the model");
  // Nothing was listed, or the first one listed is superelement 1 itself: the model is a single
  // superelement. It becomes entry 1 with type index 1 and occurrence 1, hence 1001.
  if (g.NENT == 0 || g.IHIERA[1] == 1) {
    g.NENT = 1;
    g.IHIERA[0] = 1;
    g.IDATA1[1] = first;
    g.INDOCC[1] = 1001;
    QIFMLC(g.LODMAX[1], ierr);
    if (ierr < 0) fatal("Cannot read the load data of the model");
    return;
  }
  std::vector<int32_t> type(static_cast<size_t>(g.NENT) + 1, 0);
  // Two passes are needed because the occurrence with nodes may come after one without. If entries
  // 1 and 2 are both of type 7 and only entry 2 has nodes, pass 1 leaves entry 1 at 0 and resolves
  // entry 2, and pass 2 lets entry 1 take over IDATA1 of entry 2.
  for (int32_t pass = 1; pass <= 2; ++pass) {
    for (int32_t i = 1; i <= g.NENT; ++i) {
      if (g.IDATA1[i] != 0) continue;
      if (type[i] == 0) {
        std::vector<float> rec(1024);
        int32_t nwg = 0;
        const std::array<int32_t, 3> iref{g.IHIERA[i], 0, 0};
        if (read_record("HIERARCH", iref, 1, rec, nwg) != 0 || nwg < 3)
          fatal("Cannot read hierarchy data");
        type[i] = nearest(rec[2]);
      }
      int32_t f = 0;
      RSEL73(f);
      if (select_or_zero(g.IHIERA[i]) >= 0) {
        // A GNODE group that can be rewound shows that this superelement holds nodes itself, so it
        // is its own data superelement. Its load cases are asked for while it is still selected.
        RWND73("GNODE", 0, f);
        if (f == 0) {
          g.IDATA1[i] = g.IHIERA[i];
          QIFMLC(g.LODMAX[i], ierr);
          if (ierr < 0) fatal("Cannot read the load data of the model");
        }
      }
      if (g.IDATA1[i] == 0) {
        // An entry without nodes borrows from the first resolved entry of its type. The highest
        // load case goes along with the index, since both describe the same data.
        for (int32_t j = 1; j <= g.NENT; ++j)
          if (type[j] == type[i] && g.IDATA1[j] != 0) {
            g.IDATA1[i] = g.IDATA1[j];
            g.LODMAX[i] = g.LODMAX[j];
            break;
          }
      }
      // A type of which no occurrence has nodes keeps its own (empty) data.
      if (pass == 2 && g.IDATA1[i] == 0) g.IDATA1[i] = g.IHIERA[i];
      // Each round ends with the first superelement selected, so that the selection made above
      // does not carry over into the HIERARCH read of the next round.
      int32_t zero = 0;
      CSEL73(zero, f);
      if (f < 0) fatal("Cannot select the first superelement of the model");
    }
  }
  // The type index is the place of a type number in the order of first appearance. Types 7, 3, 7
  // give seen = (7, 3) and the INDOCC words 1001, 2001, 1002.
  std::vector<int32_t> seen;
  for (int32_t i = 1; i <= g.NENT; ++i) {
    auto it = std::find(seen.begin(), seen.end(), type[i]);
    const int32_t t = static_cast<int32_t>(it - seen.begin()) + 1;
    if (it == seen.end()) seen.push_back(type[i]);
    const int32_t occurrence =
        static_cast<int32_t>(std::count(type.begin() + 1, type.begin() + i + 1, type[i]));
    // A larger occurrence would spill into the thousands: 1000 x 1 + 1000 = 2000 would read as
    // type index 2, occurrence 0.
    if (occurrence > max_occurrences) {
      MSGPUT("Superelement type");
      MSGADI(1, type[i]);
      MSGADD(1, "occurs more than");
      MSGADI(1, max_occurrences);
      MSGADD(1, "times, the most the occurrence table holds.");
      MSGSYS("GEOSRF");
    }
    g.INDOCC[i] = 1000 * t + occurrence;
  }
  g.IHIERA[0] = static_cast<int32_t>(seen.size());
}

// Each type is printed once, through the first listed superelement that has it. A superelement
// that cannot be selected or has no DATE group is passed over without a message, whereas a failed
// list or a failed write is fatal.
void GEODAT(std::string_view TEXT, int32_t IUNIT, int32_t IHA) {
  GEOMOD& g = gm();
  std::vector<int32_t> list;
  if (g.IHIERA[1] != 0) {
    list.assign(superelement_list_size, 0);
    int32_t n = 0, ierr = 0;
    QIFGLS(IHA, "ALL", superelement_list_size, list, n, ierr);
    if (ierr != 0) {
      MSGPUT("Cannot write DATE information");
      MSGSYS("GEODAT");
    }
    list.resize(static_cast<size_t>(n));
  } else {
    list = {0};
  }
  std::vector<int32_t> printed;
  auto line = [IUNIT](std::string_view text) {
    if (!rt::write_text_record(IUNIT, " " + std::string(text)).ok()) {
      MSGPUT("Cannot write DATE information");
      MSGSYS("GEODAT");
    }
  };
  for (const int32_t index : list) {
    const int32_t type = type_number(index);
    if (std::find(printed.begin(), printed.end(), type) != printed.end()) continue;
    // The type counts as printed before its DATE group is looked up, so later occurrences are not
    // tried when this one has none.
    printed.push_back(type);
    // The message buffer serves to join text and number: TEXT "RUN" and type 7 give the heading
    // "RUNT7.FEM".
    MSGCLR();
    MSGADD(0, TEXT);
    MSGADD(0, "T");
    MSGADI(0, type);
    MSGADD(0, ".FEM");
    std::string heading;
    int32_t len = 0;
    MSGTAK(heading, len);
    heading = heading.substr(0, static_cast<size_t>(std::max(len, 0)));
    int32_t iflag = select_or_zero(index);
    if (iflag < 0) continue;
    RWND73("DATE", 0, iflag);
    if (iflag != 0) continue;
    std::vector<float> rec(1024);
    bool first = true;
    for (;;) {
      std::string name = "DATE";
      int32_t nwr = 0, lenrec = 1024;
      GREC73(name, nwr, rec, lenrec, iflag);
      if (iflag != 0 && iflag != rf::RECORD_CUT) break;
      // The heading waits until a record has really been read, so a group without readable records
      // leaves no bare heading.
      if (first) {
        line("");
        line(heading);
        line("");
        first = false;
      }
      // Value 4 holds the number of text lines, and the lines start at the sixth word. A record
      // shorter than four values prints only the closing blank line.
      const int32_t nlines = nwr >= 4 ? nearest(rec[3]) : 0;
      size_t at = 5;
      for (int32_t l = 0; l < nlines && at < static_cast<size_t>(nwr); ++l) {
        std::vector<int32_t> words;
        // Text words are bit patterns, not numbers, so they are taken over bit by bit and not
        // rounded with nearest.
        const int32_t header = std::bit_cast<int32_t>(rec[at]);
        // The header modulo 256 is the length of the line in words, the header included. The lower
        // limit 1 keeps the loop moving, because a length of 0 would read the same header again.
        const int32_t nw = std::clamp(header % 256, 1, 21);
        for (int32_t k = 0; k < nw && at + k < static_cast<size_t>(nwr); ++k)
          words.push_back(std::bit_cast<int32_t>(rec[at + k]));
        line(rt::trim_right(unpack_text(words, 80)));
        at += static_cast<size_t>(nw);
      }
      line("");
    }
  }
}

void GEOSET(std::string_view TEXT, int32_t IFIN, int32_t IFOUT, int32_t& IERR) {
  int32_t nin = IFIN, nout = IFOUT, iflag = 0;
  SRES73(nin, "VETRAK", nout, "VETRAK", 0, iflag);
  if (iflag != 0) {
    say_flag("GEOSET: Error from SRES73, IERR = $$$$", iflag);
    IERR = -1;
    return;
  }
  int32_t ierr = 0;
  // The tables are built from the superelement selection that SRES73 has just set up, so this
  // order is fixed. IERR is written only on failure.
  GEOSRF(1, ierr);
  if (ierr != 0) {
    say_flag("GEOSET: Error from GEOSRF, IERR = $$$$", ierr);
    IERR = -1;
    return;
  }
  if (gm().LLC == 1) GEODAT(TEXT, dhs.safe.IW, 1);
}

void GEOSEL(int32_t ITYP, int32_t& ITNUM, int32_t& NOCC, int32_t& NELM, int32_t& NNOD,
            int32_t& LMAX) {
  // Counts the occurrences by the thousands of INDOCC (2003 / 1000 = 2) and answers the other
  // questions from the last one found. An unknown type index is not an error: the counts come back
  // as 0.
  GEOMOD& g = gm();
  NOCC = 0;
  int32_t last = 0;
  for (int32_t i = 1; i <= g.NENT; ++i)
    if (g.INDOCC[i] / 1000 == ITYP) {
      ++NOCC;
      last = i;
    }
  if (NOCC == 0) {
    ITNUM = NELM = NNOD = 0;
    return;
  }
  auto fatal = [ITYP] {
    MSGPUT("Cannot access information on superelement with");
    MSGADD(1, "index");
    MSGADI(1, ITYP);
    MSGSYS("GEOSEL");
  };
  ITNUM = type_number(g.IHIERA[last]);
  if (ITNUM < 0) fatal();
  // Nodes and elements are counted in the data superelement, because the occurrence itself may
  // hold none.
  if (select_or_zero(g.IDATA1[last]) < 0) fatal();
  int32_t iflag = 0;
  NNOD = group_count("GNODE", iflag);
  if (iflag < 0) fatal();
  NELM = group_count("GELMNT1", iflag);
  if (iflag < 0) fatal();
  LMAX = g.LODMAX[last];
  // The counts above moved the selection, and a following GEONOD or GEOELE would otherwise read
  // from the wrong superelement.
  restore_current_selection();
}

namespace {

// TCUR starts as the unit matrix, so without this check GEOTRA and GEOORG would give a believable
// answer before GEOCUR has run.
void require_current(std::string_view routine) {
  if (gm().ICUR > 0) return;
  MSGPUT("No superelement has been selected. Please");
  MSGADD(1, "call GEOCUR first.");
  MSGSYS(routine);
}

}  // namespace

void GEOTRA(std::span<float, 9> T) {
  require_current("GEOTRA");
  const GEOMOD& g = gm();
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j)
      T[static_cast<size_t>(j * 3 + i)] = g.TCUR[static_cast<size_t>(i * 4 + j)];
}

void GEOORG(std::span<float, 3> ORIGIN) {
  require_current("GEOORG");
  const GEOMOD& g = gm();
  for (size_t i = 0; i < 3; ++i) ORIGIN[i] = g.TCUR[12 + i];
}

void GEOCUR(int32_t ITYP, int32_t IOCC) {
  GEOMOD& g = gm();
  auto fatal = [ITYP, IOCC] {
    MSGPUT("Cannot select superelement with index");
    MSGADI(1, ITYP);
    MSGADD(1, "and occurrence");
    MSGADI(1, IOCC);
    MSGSYS("GEOCUR");
  };
  // The key is built as GEOSRF stored it: type index 2 and occurrence 3 look for 2003.
  const int32_t entry = INDFND(1000 * ITYP + IOCC, entries(g.INDOCC), g.NENT);
  if (entry < 1) {
    MSGPUT("Cannot find reference to superelement in INDOCC");
    MSGPUT("Dump of IHIERA, IDATA1 and INDOCC from GEOMOD.INC");
    MSGUSE(5);
    for (int32_t i = 1; i <= g.NENT; ++i) {
      MSGPUT("    $$$$   $$$$$$$$$   $$$$$$$$$   $$$$$$$$$");
      MSGFLI(i);
      MSGFLI(g.IHIERA[i]);
      MSGFLI(g.IDATA1[i]);
      MSGFLI(g.INDOCC[i]);
      MSGUSE(5);
    }
    fatal();
  }
  g.ICUR = entry;
  const int32_t index = g.IHIERA[entry];
  // The occurrence itself is selected first, since its own IDENT and RSUPTRAN records describe its
  // placement. The data superelement follows at the end.
  if (select_or_zero(index) < 0) fatal();
  std::vector<float> ident(4);
  int32_t nwg = 0;
  const std::array<int32_t, 3> first{1, 0, 0};
  if (read_record("IDENT", first, 0, ident, nwg) != 0 || nwg < 2) fatal();
  const int32_t level = nearest(ident[1]);
  // A model of one first-level superelement has no placement, so local and global coordinates are
  // the same.
  if (index < 2 && level == 1) {
    MXUNIT(g.TCUR.data(), 4, 4);
  } else {
    std::vector<float> r(18);
    if (read_record("RSUPTRAN", first, 1, r, nwg) != 0 || nwg < 18) fatal();
    float w[24];
    int32_t ipiv[4], ierr = 0;
    float inverse[16];
    // RSUPTRAN leads from global to local coordinates, with the matrix after two leading words.
    // TCUR must lead the other way, hence the inverse.
    MXINVS(&r[2], 4, inverse, w, ipiv, ierr);
    if (ierr != 0) {
      MSGPUT("Transformation from global to local coordinates");
      MSGADD(1, "cannot be inverted.");
      MSGSYS("GEOCUR");
    }
    std::copy(std::begin(inverse), std::end(inverse), g.TCUR.begin());
  }
  // This must be the last selection: occurrences of one type share the nodes and elements of one
  // superelement, and the readers take whatever is selected.
  if (select_or_zero(g.IDATA1[entry]) < 0) fatal();
}

void GEONOD(int32_t INOD, int32_t& IEXT, std::span<float, 3> XYZ) {
  auto fatal = [INOD] {
    MSGPUT("Cannot access information for node with internal");
    MSGADD(1, "number");
    MSGADI(1, INOD);
    MSGSYS("GEONOD");
  };
  const std::array<int32_t, 3> iref{INOD, 0, 0};
  std::array<float, 3> words{};
  std::string name = "GNODE";
  int32_t nwr = 0, lenrec = 1, iflag = 0;
  // One word is read from value 2 on, the external number. A cut record is expected, because the
  // rest of the record is left behind.
  GREM73(name, nwr, iref, 1, 2, std::span<float>(words).first(1), lenrec, iflag);
  if ((iflag != 0 && iflag != rf::RECORD_CUT) || nwr < 1) fatal();
  IEXT = nearest(words[0]);
  name = "GCOORD";
  lenrec = 3;
  GREM73(name, nwr, iref, 1, 3, words, lenrec, iflag);
  if ((iflag != 0 && iflag != rf::RECORD_CUT) || nwr < 3) fatal();
  XYZ[0] = words[0];
  XYZ[1] = words[1];
  XYZ[2] = words[2];
  // The stored coordinates are local to the shared data superelement. TCUR alone makes them belong
  // to the current occurrence.
  GEOXPT(XYZ);
}

void GEOELE(int32_t IELM, int32_t& IEXT, int32_t& ITYP, int32_t& NNOD, std::span<int32_t> NODES) {
  auto cannot = [IELM] {
    MSGPUT("Cannot access information for");
    MSGADD(1, "element with internal number");
    MSGADI(1, IELM);
    MSGSYS("GEOELE");
  };
  GEOMOD& g = gm();
  const std::array<int32_t, 3> iref{IELM, 0, 0};
  int32_t nwg = 0;
  if (read_record("GELMNT1", iref, 1, g.RECBUF, nwg) != 0 || nwg < 5) cannot();
  IEXT = nearest(g.RECBUF[1]);
  ITYP = nearest(g.RECBUF[3]);
  int32_t ierr = 0;
  ELTNOD(ITYP, NNOD, ierr);
  if (ierr != 0) {
    MSGPUT("Illegal element type:");
    MSGADI(1, ITYP);
    MSGADD(1, "stored with");
    MSGPUT("element with internal number");
    MSGADI(1, IELM);
    MSGSYS("GEOELE");
  }
  // The node numbers start at the sixth value, so four nodes need a record of at least nine. NODES
  // must have room for them as well.
  if (NNOD > static_cast<int32_t>(NODES.size()) || 5 + NNOD > nwg) cannot();
  for (int32_t k = 1; k <= NNOD; ++k) NODES[k - 1] = nearest(g.RECBUF[4 + k]);
}

namespace {

// The order matters: option number r is read from word r + 1 of GELREF1, so MATNO is word 2 and
// TRANSNO word 12. That is why a record needs at least 13 values.
const std::string gelref1_options[] = {"MATNO",    "ADDNO", "INTNO", "MINTNO", "STRANO", "STRENO",
                                       "STREPONO", "GEONO", "FIXNO", "ECCNO",  "TRANSNO"};
constexpr int32_t first_per_node_option = 8;  // GEONO

}  // namespace

void QIFGF1(std::string_view OPTION, int32_t IELNO, int32_t MXVAL, int32_t& NVAL,
            std::span<int32_t> IVAL, int32_t& IERR) {
  // Answers from a buffered record, so several options of one element cost one read. IERR is -1
  // for an unreadable or too short record, -2 for the option, -3 without an element, -4 or -5 when
  // the node count cannot be found, -6 for MXVAL and 1 for a shortened list.
  GEOMOD& g = gm();
  NVAL = 0;
  IERR = 0;
  if (IELNO > 0) {
    const std::array<int32_t, 3> iref{IELNO, 0, 0};
    // The buffer is marked empty before the read, so that a failed read cannot leave old or
    // partial data for a later call with IELNO 0.
    g.gelref_element = 0;
    g.gelref_nodes = -1;
    if (read_record("GELREF1", iref, 1, g.GELREF, g.gelref_nwg) != 0 || g.gelref_nwg < 13) {
      IERR = -1;
      return;
    }
    g.gelref_element = IELNO;
  } else if (g.gelref_element == 0) {
    MSGPUT("QIFGF1 called with IELNO = 0, but no data has");
    MSGPUT("been read. Call QIFGF1 with a positive element");
    MSGPUT("number first.");
    MSGUSE(5);
    IERR = -3;
    return;
  }
  const int32_t row = MATCHN(OPTION, gelref1_options);
  if (row <= 0) {
    MSGPUT("QIFGF1 called with illegal OPTION:");
    MSGADD(1, OPTION);
    MSGUSE(5);
    IERR = -2;
    return;
  }
  const int32_t mxval = std::min<int32_t>(MXVAL, static_cast<int32_t>(IVAL.size()));
  auto refuse_mxval = [&] {
    MSGPUT("QIFGF1 called with illegal value of MXVAL: $$$$$$$");
    MSGFLI(MXVAL);
    MSGADD(0, ". The value must be positive.");
    MSGUSE(5);
    IERR = -6;
    NVAL = 0;
  };
  const int32_t value = row + 1;  // GELREF1 value of the option
  const int32_t f = nearest(g.GELREF[static_cast<size_t>(value)]);
  if (row < first_per_node_option) {
    if (mxval <= 0) return refuse_mxval();
    NVAL = 1;
    IVAL[0] = f;
    return;
  }
  // A per-node field has three cases: 0 gives no value, a positive number holds for all nodes, and
  // a negative one says that a list with one number per node follows.
  if (f == 0) return;
  if (f > 0) {
    if (mxval <= 0) return refuse_mxval();
    NVAL = 1;
    IVAL[0] = f;
    return;
  }
  if (g.gelref_nodes < 0) {
    std::vector<float> elem(16);
    int32_t nwg = 0;
    const std::array<int32_t, 3> iref{g.gelref_element, 0, 0};
    if (read_record("GELMNT1", iref, 1, elem, nwg) != 0 || nwg < 4) {
      IERR = -4;
      return;
    }
    int32_t ierr = 0;
    ELTNOD(nearest(elem[3]), g.gelref_nodes, ierr);
    if (ierr != 0) {
      g.gelref_nodes = -1;
      IERR = -5;
      return;
    }
  }
  // The list follows the eleven fields, after the lists of the earlier
  // per-node options whose values are negative.
  int32_t start = 13;
  // With 4 nodes and negative GEONO and FIXNO, the ECCNO list starts at 13 + 4 + 4 = 21.
  for (int32_t r = first_per_node_option; r < row; ++r)
    if (nearest(g.GELREF[static_cast<size_t>(r + 1)]) < 0) start += g.gelref_nodes;
  if (mxval <= 0) return refuse_mxval();
  const int32_t n = std::min(mxval, g.gelref_nodes);
  if (start + n > g.gelref_nwg) {  // the record ends before the list
    IERR = -1;
    return;
  }
  for (int32_t k = 0; k < n; ++k) IVAL[k] = nearest(g.GELREF[static_cast<size_t>(start + k)]);
  NVAL = n;
  if (MXVAL < g.gelref_nodes) IERR = 1;
}

}  // namespace tavik::support

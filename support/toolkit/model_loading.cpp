/*
 * Loads a finite-element model from interface files into a result database and writes the records
 * that tie its superelements together. GEOSIN opens a scratch database and calls QIFHIR, which
 * copies the top file. If that file brings no HIERARCH records, QIFHIR follows the GELMNT2 records
 * downwards, reading a file and writing HIERARCH and HSUPTRAN records for each superelement;
 * otherwise QIFSIN loads the listed ones. In both ways CRERSU then stores accumulated
 * transformations, which needs the parent chain to be complete. The selected files and
 * superelement are shared state that nearly every routine changes.
 */
#include "support/toolkit/model_loading.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <string>

#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/results/record_access.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/record_writers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/superelements.hpp"
#include "support/results/toolkit_registry.hpp"
#include "support/run/file_open.hpp"
#include "support/run/message.hpp"
#include "support/toolkit/copying.hpp"
#include "support/toolkit/matrix_routines.hpp"
#include "support/toolkit/toolkit_records.hpp"

namespace tavik::support {

namespace {

using toolkit::nearest;
using toolkit::read_record;
using toolkit::say;
using toolkit::say_flag;
using toolkit::say_int;
using toolkit::select_database;
using toolkit::select_superelement;

// Writes one record on the output slot (the database) and answers its flag.
int32_t put_record(std::string_view name, std::span<float> rec) {
  // The callers follow this with PSEL73, which names the superelement that the written records go
  // to.
  int32_t nrec = static_cast<int32_t>(rec.size());
  int32_t iflag = 0;
  PRES73(name, nrec, rec, nrec, iflag);
  return iflag;
}

// "Cannot read <file>" with the text of the open's status first (severity 2).
void report_cannot_read(int32_t iostat, std::string_view fullname) {
  std::string text(72, ' ');
  IOSTXT(iostat, text);
  MSGPUT(std::string(rt::trim_right(text)) + "  Cannot read " +
         std::string(rt::trim_right(fullname)));
  MSGUSE(2);
}

// Closes a unit after a successful open; a failed close is reported with
// severity 1 (the file was only read).
void close_input_unit(int32_t iunit) {
  int32_t ist = 0;
  CLSUNI(iunit, ist);
  if (ist != 0) {
    MSGOPR(ist);
    MSGUSE(1);
  }
}

// The type number of superelement isel: value 2 of its HIERARCH record, or
// of its IDENT record when it has none. 0 when neither can be read.
int32_t type_of(int32_t isel) {
  // Unlike a HIERARCH read, the IDENT fallback leaves isel selected on return. A cut HIERARCH
  // record is not accepted and leads to the fallback too.
  std::vector<float> rec(hierarch_buffer_words);
  int32_t nwg = 0;
  const std::array<int32_t, 3> iref{isel, 0, 0};
  int32_t iflag = read_record("HIERARCH", iref, 1, rec, nwg);
  if (iflag == 0 && nwg >= 3) return nearest(rec[2]);
  int32_t f = 0;
  select_superelement(isel, f);
  const std::array<int32_t, 3> first{1, 0, 0};
  iflag = read_record("IDENT", first, 0, rec, nwg);
  if (iflag == 0 && nwg >= 3) return nearest(rec[2]);
  return 0;
}

bool is_filtyp(std::string_view filtyp, std::string_view word) {
  return rt::trim_right(filtyp) == word;
}

// Opens a ".QIF"/".QIU" file of superelement index i and type n (n < 1: NAME itself).
int32_t open_interface_file(std::string_view prefix, std::string_view name, int32_t i, int32_t n,
                            std::string_view filtyp, int32_t iunit, std::string& form,
                            std::string& fullname) {
  form = is_filtyp(filtyp, "QIU") ? "UNFORMATTED" : "FORMATTED";
  std::string base(rt::trim_right(name));
  if (n > 0) {
    int32_t ierr = 0;
    // The empty string tells QIFRNM that the length is not limited, so the name comes back without
    // padding.
    base.clear();
    QIFRNM(i, n, base, ierr);
  }
  std::string ext(20, ' ');
  QIFEXT(filtyp, ext);
  fullname = MAKFNM(prefix, base, rt::trim_right(ext));
  int32_t iostat = 0;
  DUMRTN("PUT-IDENT", is_filtyp(filtyp, "QIU") ? "RESULT-FILE+QIU" : "RESULT-FILE+QIF", prefix,
         base);
  OPNOLD(iunit, prefix, base, rt::trim_right(ext), "OLD", form, iostat);
  return iostat;
}

void illegal_filtyp(std::string_view routine, std::string_view filtyp) {
  MSGPUT(std::string(routine) + " called with illegal FILTYP:");
  MSGADD(1, filtyp);
  MSGADD(0, ". It must be FEM, QIF or QIU.");
  MSGUSE(5);
}

// Opens the file of superelement `index` of type `type` in the kind FILTYP:
// "FEM" PREFIX + fem_name + type + ".FEM" (type < 1: fem_name alone),
// "QIF"/"QIU" the interface-file name of QIFRNM (type < 1: NAME). False
// after the failure is reported.
bool open_superelement_file(std::string_view routine, std::string_view PREFIX,
                            std::string_view fem_name, std::string_view NAME, int32_t index,
                            int32_t type, std::string_view FILTYP, int32_t IUNIT, std::string& form,
                            std::string& fullname) {
  int32_t iostat = 0;
  if (is_filtyp(FILTYP, "FEM")) {
    form = "FORMATTED";
    DUMRTN("PUT-IDENT", "FEM-FILES", PREFIX, fem_name);
    // QIFOPN may change the form after looking into the file. The caller needs the form found,
    // because it hands it to SRES73 for the copy.
    QIFOPN(PREFIX, fem_name, type, form, IUNIT, 0, fullname, iostat);
  } else if (is_filtyp(FILTYP, "QIF") || is_filtyp(FILTYP, "QIU")) {
    iostat = open_interface_file(PREFIX, NAME, index, type, FILTYP, IUNIT, form, fullname);
  } else {
    illegal_filtyp(routine, FILTYP);
    return false;
  }
  if (iostat != 0) {
    report_cannot_read(iostat, fullname);
    return false;
  }
  return true;
}

}  // namespace

// ---- names --------------------------------------------------------------------

void QIFRNM(int32_t I, int32_t N, std::string& NAME, int32_t& IERR) {
  // The length of NAME on entry is the room for the result, and an empty string sets no limit. I =
  // 3, N = 12 gives "R12H3", but with room for four characters "H3" padded with blanks; I = 1
  // gives "R12". On an error NAME is not changed.
  if (I <= 0) {
    IERR = -2;
    return;
  }
  if (N <= 0) {
    IERR = -3;
    return;
  }
  const size_t room = NAME.size();
  std::string name = "R" + std::to_string(N);
  if (I != 1) name += "H" + std::to_string(I);
  if (room > 0 && name.size() > room) name = "H" + std::to_string(I);
  if (room > 0 && name.size() > room) {
    IERR = -1;
    return;
  }
  IERR = 0;
  if (room > 0) name.resize(room, ' ');
  NAME = name;
}

// ---- opening and the form probe -------------------------------------------------

void QIFOPN(std::string_view PREFIX, std::string_view NAME, int32_t N, std::string& FORM,
            int32_t IUNIT, int32_t IPRINT, std::string& FULLNAME, int32_t& IOSTAT) {
  // Opens the file and reads its first record to see whether the assumed form is right, trying the
  // other form once if not. NAME "T" with N = 7 opens "T7.FEM". On return either IOSTAT is 0 and
  // the unit stands at its start, or the open failed or neither form could be read.
  std::string name80(rt::trim_right(NAME));
  if (N >= 1) name80 += std::to_string(N);
  FULLNAME = MAKFNM(PREFIX, name80, ".FEM");
  std::string form(rt::trim_right(FORM));
  if (form != "UNFORMATTED") form = "FORMATTED";
  bool switched = false;
  for (;;) {
    IOSTAT = 0;
    OPNRDF(IUNIT, PREFIX, name80, ".FEM", "OLD", form, IOSTAT);
    // A file that cannot be opened at all is not tried in the other form, since the form is not
    // what is wrong.
    if (IOSTAT != 0) return;
    std::string card(8, ' ');
    std::array<float, 4> values{};
    rt::IoStatus st;
    if (form == "FORMATTED") {
      st = rt::read_fmt(IUNIT, "(A8,4E16.8)", card, values[0], values[1], values[2], values[3]);
    } else {
      std::vector<std::byte> bytes;
      st = rt::read_binary_record(IUNIT, bytes);
      // A first record needs an 8-character name and four values, together 24 bytes. Anything
      // shorter counts as the wrong form.
      if (st.ok() && bytes.size() < 8 + 4 * sizeof(float))
        st = rt::IoStatus::error(rt::IOERR_SHORT_RECORD, "first record too short");
    }
    if (st.code < 1) {
      (void)rt::rewind_unit(IUNIT);
      FORM = form;
      return;
    }
    if (switched) {
      // The caller must see a failure even if the translated status is 0, so the raw code takes
      // its place.
      IOSTAT = io_status_code(st);
      if (IOSTAT == 0) IOSTAT = st.code;
      close_input_unit(IUNIT);
      return;
    }
    const std::string other = form == "FORMATTED" ? "UNFORMATTED" : "FORMATTED";
    if (IPRINT > 0) {
      MSGPUT(std::string(rt::trim_right(FULLNAME)));
      MSGADD(1, "is not a");
      MSGADD(1, form);
      MSGADD(1, "file.");
      MSGPUT("Trying");
      MSGADD(1, other);
      MSGADD(1, "read instead.");
      MSGUSE(0);
    }
    switched = true;
    // The unit must be free again before the next turn opens it in the other form. The switched
    // flag limits the loop to two turns.
    close_input_unit(IUNIT);
    form = other;
  }
}

// ---- copying one file into the database ----------------------------------------

void QIFREH(std::string_view PREFIX, std::string_view NAME, int32_t ISEL, std::string_view FILTYP,
            std::string_view LOADOPT, int32_t MDF, int32_t IUNIT, int32_t IPRINT, int32_t& IERR) {
  // Copies one file into superelement 1 of the database. With a positive ISEL the file is named by
  // type, for instance "T5.FEM" for ISEL = 5, otherwise by NAME.
  std::string form, fullname;
  const bool fem = is_filtyp(FILTYP, "FEM");
  if (!open_superelement_file("QIFREH", PREFIX, ISEL > 0 ? std::string_view("T") : NAME, NAME, 1,
                              ISEL > 0 ? ISEL : 0, FILTYP, IUNIT, form, fullname)) {
    IERR = -1;
    return;
  }
  int32_t iflag = 0;
  // Gives the file's slot back and closes the unit, so that a failed copy does not keep either one
  // occupied for the next file.
  auto fail = [&] {
    IERR = -1;
    int32_t f = 0;
    int32_t unit = -IUNIT, none = 0;
    SRES73(unit, form, none, "DEFAULT", 0, f);
    close_input_unit(IUNIT);
  };
  int32_t nin = IUNIT;
  int32_t nout = MDF;
  SRES73(nin, form, nout, "VETRAK", 0, iflag);
  if (iflag == rf::NO_FREE_SLOT) return fail();
  if (IPRINT == 1) {
    MSGPUT("Reading");
    MSGADD(1, rt::trim_right(fullname));
    MSGUSE(0);
  }
  MRES73(2, iflag);
  if (iflag < 0) return fail();
  PSEL73(1, iflag);
  if (iflag < 0) return fail();
  if (fem) {
    // A FEM file is finished after one copy. Its unit is closed here already because QIFRLO opens
    // the load file on the same unit.
    close_input_unit(IUNIT);
    int32_t unit = -IUNIT, none = 0;
    SRES73(unit, form, none, "DEFAULT", 0, iflag);
    if (rt::trim_right(LOADOPT) == "NONE") {
      select_database(MDF, iflag);
    } else {
      int32_t ierr = 0;
      // The negated IPRINT keeps QIFRLO quiet about a missing load file when IPRINT is 1. A
      // missing file answers 1 and is accepted; only a negative answer is a failure.
      QIFRLO(PREFIX, 1, LOADOPT, MDF, IUNIT, -IPRINT, ierr);
      if (ierr < 0) {
        IERR = -1;
        return;
      }
    }
    IERR = 0;
    return;
  }
  select_database(MDF, iflag);
  int32_t nrec = 0, nref = 0;
  std::array<int32_t, 3> iref{};
  GNRC73("HIERARCH", nrec, iref, nref, iflag);
  if (iflag < 0) return fail();
  // With exactly one HIERARCH record the file is selected again and copied with option 1. This is
  // why its unit was not closed after the first copy.
  if (nrec == 1) {
    nin = IUNIT;
    nout = MDF;
    SRES73(nin, form, nout, "VETRAK", 0, iflag);
    MRES73(1, iflag);
    if (iflag < 0) return fail();
    PSEL73(1, iflag);
    RSEL73(iflag);
    select_database(MDF, iflag);
  }
  int32_t unit = -IUNIT, none = 0;
  SRES73(unit, form, none, "DEFAULT", 0, iflag);
  select_database(MDF, iflag);
  close_input_unit(IUNIT);
  IERR = 0;
}

namespace {

// Copies the open file on IUNIT (in `form`) into superelement ISEL of the
// database with MRES73 option `iopt`, registers it, then releases the file's
// slot, selects the database on both sides and closes the unit. IERR -1
// when the copy or the registration fails.
void copy_into_superelement(int32_t IUNIT, const std::string& form, const std::string& fullname,
                            int32_t MDF, int32_t ISEL, int32_t iopt, int32_t IPRINT,
                            int32_t& IERR) {
  int32_t nin = IUNIT, nout = MDF, iflag = 0;
  SRES73(nin, form, nout, "VETRAK", 0, iflag);
  if (IPRINT > 0) {
    MSGPUT("Reading");
    MSGADD(1, rt::trim_right(fullname));
    MSGUSE(0);
  }
  IERR = 0;
  // Without a slot nothing is copied, but the steps below still run, so the unit is closed on each
  // path.
  if (iflag != rf::NO_FREE_SLOT) {
    MRES73(iopt, iflag);
    if (iflag >= 0) PSEL73(ISEL, iflag);
    // The cleanup calls use a flag of their own, so that their result cannot hide a failed copy or
    // registration in iflag.
    int32_t f = 0;
    RSEL73(f);
  }
  if (iflag < 0 || iflag == rf::NO_FREE_SLOT) IERR = -1;
  int32_t unit = -IUNIT, none = 0, f = 0;
  SRES73(unit, form, none, "DEFAULT", 0, f);
  // Releasing the file's slot also drops the selection, and the callers go on reading from the
  // database.
  select_database(MDF, f);
  close_input_unit(IUNIT);
}

}  // namespace

void QIFRET(std::string_view PREFIX, int32_t ISEL, int32_t ITYP, std::string_view FILTYP,
            int32_t MDF, int32_t IUNIT, int32_t IPRINT, int32_t& IERR) {
  int32_t iflag = 0;
  // The database must be selected before type_of, which looks up the type there when ITYP is not
  // given.
  select_database(MDF, iflag);
  const int32_t type = ITYP >= 1 ? ITYP : type_of(ISEL);
  std::string form, fullname;
  if (!open_superelement_file("QIFRET", PREFIX, "T", "", ISEL, type, FILTYP, IUNIT, form,
                              fullname)) {
    IERR = -1;
    return;
  }
  copy_into_superelement(IUNIT, form, fullname, MDF, ISEL, 1, IPRINT, IERR);
}

void QIFRLO(std::string_view PREFIX, int32_t ISEL, std::string_view FORM, int32_t MDF,
            int32_t IUNIT, int32_t IPRINT, int32_t& IERR) {
  // Adds the load file, "L" plus the type number, to a superelement that is already in the
  // database. IERR 1 means that the file could not be opened, which callers accept, and a negative
  // IERR that the copy failed.
  int32_t iflag = 0;
  select_database(MDF, iflag);
  int32_t type = type_of(ISEL);
  if (type == 0) {
    if (IPRINT != 0) {
      MSGPUT("IDENT record not found");
      MSGUSE(2);
    }
    // Without a type number the superelement's index takes its place in the file name.
    type = ISEL;
  }
  std::string form(rt::trim_right(FORM)), fullname;
  int32_t iostat = 0;
  DUMRTN("PUT-IDENT", "FEM-FILES", PREFIX, "L");
  QIFOPN(PREFIX, "L", type, form, IUNIT, IPRINT, fullname, iostat);
  if (iostat != 0) {
    if (IPRINT >= 0) report_cannot_read(iostat, fullname);
    IERR = 1;
    return;
  }
  // The load groups join the superelement's own groups (option 11 keeps its selection).
  int32_t iref = ISEL;
  select_superelement(iref, iflag);
  copy_into_superelement(IUNIT, form, fullname, MDF, ISEL, 11, IPRINT, IERR);
}

// ---- hierarchy records ---------------------------------------------------------

void CREHIR(int32_t IPAR, int32_t ISEL, int32_t IFIRST, int32_t& NSUB, int32_t LRBUF,
            std::span<float> RBUF, int32_t& IERR) {
  // Writes the HIERARCH record of superelement ISEL from its IDENT record and its number of
  // GELMNT2 records. The failure code is set first, so each early return reports a failure without
  // setting it again.
  IERR = -1;
  auto too_small = [] {
    say("ERROR FROM CREHIR, SIZE OF RBUF TOO SMALL.");
    MSGPUT("A superelement may hold at most");
    MSGADI(1, hierarch_buffer_words - 8);
    MSGADD(1, "sub-superelements.");
    MSGUSE(-1);
  };
  if (LRBUF < 8 || static_cast<size_t>(LRBUF) > RBUF.size()) return too_small();
  int32_t iflag = 0;
  RSEL73(iflag);
  int32_t iref = ISEL;
  select_superelement(iref, iflag);
  if (iflag < 0) return say_flag("ERROR FROM CSEL73, IERR= $$$$$", iflag);
  std::vector<float> ident(5);
  int32_t nwg = 0;
  const std::array<int32_t, 3> first{1, 0, 0};
  iflag = read_record("IDENT", first, 0, ident, nwg);
  if (iflag != 0) return say_flag("ERROR FROM GREC73, IERR= $$$$$", iflag);
  const int32_t level = nearest(ident[1]);
  const int32_t type = nearest(ident[2]);
  NSUB = 0;
  // Only a superelement of level 2 or higher is put together from others. At level 1 the count
  // stays 0 and GELMNT2 is not asked for.
  if (level >= 2) {
    int32_t nrec = 0, nref = 0;
    std::array<int32_t, 3> refs{};
    GNRC73("GELMNT2", nrec, refs, nref, iflag);
    if (iflag < 0) return say_flag("ERROR FROM GNRC73, IERR= $$$$$", iflag);
    NSUB = nrec;
    if (LRBUF < NSUB + 8) return too_small();
  }
  const int32_t self = std::max(ISEL, 1);
  // Top superelement 1 of type 9 and level 2, with three children from index 2 on, gives 11, 1, 9,
  // 0, 2, 1, 1, 3, 2, 3, 4. Word 4 stays 0 until QIFOCC puts the occurrence number there.
  RBUF[0] = static_cast<float>(NSUB + 8);
  RBUF[1] = static_cast<float>(self);
  RBUF[2] = static_cast<float>(type);
  RBUF[3] = 0.0f;
  RBUF[4] = static_cast<float>(level);
  RBUF[5] = static_cast<float>(self);
  RBUF[6] = static_cast<float>(IPAR);
  RBUF[7] = static_cast<float>(NSUB);
  for (int32_t k = 0; k < NSUB; ++k) RBUF[8 + k] = static_cast<float>(IFIRST + k);
  // The record describes ISEL but is stored under superelement 1, together with those of all other
  // superelements.
  int32_t top = 1;
  select_superelement(top, iflag);
  iflag = put_record("HIERARCH", RBUF.first(NSUB + 8));
  if (iflag < 0) return say_flag("ERROR FROM PRES73, IERR= $$$$$", iflag);
  PSEL73(1, iflag);
  if (iflag < 0) return say_flag("ERROR FROM PSEL73, IERR= $$$$$", iflag);
  // ISEL is selected again because the caller goes on to read its data, as QIFHIR does with
  // GELMNT2.
  iref = ISEL;
  select_superelement(iref, iflag);
  if (iflag < 0) return say_flag("ERROR FROM CSEL73, IERR= $$$$$", iflag);
  IERR = 0;
}

void CREHSU(int32_t IPAR, int32_t ISEL, int32_t ITYP, int32_t IPOS, int32_t& IERR) {
  // Writes the HSUPTRAN record that places ISEL in its parent, taken from the parent's GELMNT2
  // record number IPOS.
  IERR = -1;
  int32_t iflag = 0;
  int32_t parent = IPAR;
  select_superelement(parent, iflag);
  if (iflag < 0) return say_flag("ERROR FROM CSEL73, IERR= $$$$$", iflag);
  RWND73("GELMNT2", 0, iflag);
  std::array<float, 18> rec{};
  // The search relies on ascending element numbers: a number beyond IPOS means that the wanted one
  // is missing. The end of the group is an error as well.
  for (;;) {
    std::string name = "GELMNT2";
    int32_t nwr = 0, lenrec = 18;
    GREC73(name, nwr, rec, lenrec, iflag);
    if (iflag != 0 && iflag != rf::RECORD_CUT)
      return say_flag("ERROR FROM GREC73, IERR= $$$$$", iflag);
    const int32_t number = nearest(rec[1]);
    if (number == IPOS) break;
    if (number > IPOS) return say("ERROR FROM CREHSU");
  }
  // The parent's record must name the type that was loaded as ISEL. Otherwise the position is
  // counted wrongly and the matrix would belong to another superelement.
  if (nearest(rec[3]) != ITYP) return say("ERROR FROM CREHSU");
  std::array<float, 18> h{};
  h[0] = 18.0f;
  // The record is filed under the superelement's own index, which CREHIR also writes into word 6
  // of HIERARCH. ACCTRA finds the matrix through that word.
  h[1] = static_cast<float>(ISEL);
  // Columns 1-3 from values 5-7, 8-10, 11-13, column 4 from 14-16; row 4 (0, 0, 0, 1).
  for (int32_t col = 0; col < 4; ++col) {
    for (int32_t row = 0; row < 3; ++row) h[2 + 4 * col + row] = rec[5 + 3 * col + row];
    // The file holds only three rows per column. The added row (0, 0, 0, 1) makes the matrix
    // square, so that ACCTRA can multiply along the parent chain and keep the translations.
    h[2 + 4 * col + 3] = col == 3 ? 1.0f : 0.0f;
  }
  int32_t top = 1;
  select_superelement(top, iflag);
  iflag = put_record("HSUPTRAN", h);
  if (iflag < 0) return say_flag("ERROR FROM PRES73, IERR= $$$$$", iflag);
  PSEL73(1, iflag);
  if (iflag < 0) return say_flag("ERROR FROM PSEL73, IERR= $$$$$", iflag);
  int32_t self = ISEL;
  select_superelement(self, iflag);
  if (iflag < 0) return say_flag("ERROR FROM CSEL73, IERR= $$$$$", iflag);
  IERR = 0;
}

void ACCTRA(int32_t ISEL, int32_t ITOP, float* T, int32_t& IERR) {
  // Multiplies the placements from ISEL upwards until the parent is ITOP. For superelement 5
  // inside 2 inside 1, with ITOP = 1, the result is the matrix of 5 times the matrix of 2. After
  // an error T holds only part of the product.
  MXUNIT(T, 4, 4);
  IERR = 0;
  std::vector<float> rec(hierarch_buffer_words);
  int32_t s = ISEL;
  // The limit on the number of steps ends the walk if damaged parent entries form a ring.
  for (int32_t guard = 0; guard <= superelement_list_size * 4; ++guard) {
    int32_t nwg = 0;
    const std::array<int32_t, 3> iref{s, 0, 0};
    int32_t iflag = read_record("HIERARCH", iref, 1, rec, nwg);
    if (iflag != 0 || nwg < 7) {
      IERR = -1;
      return;
    }
    const int32_t reference = nearest(rec[5]);
    const int32_t parent = nearest(rec[6]);
    std::vector<float> h(18);
    const std::array<int32_t, 3> href{reference, 0, 0};
    iflag = read_record("HSUPTRAN", href, 1, h, nwg);
    if (iflag != 0 || nwg < 18) {
      IERR = -1;
      return;
    }
    // The product needs its own storage, because T is still being read while the result is formed.
    float product[16];
    MXMULT(T, &h[2], product, 4, 4, 4);
    MXCOPY(product, T, 4, 4);
    if (parent == ITOP) return;
    // The walk has reached the top, or a superelement that is its own parent, without meeting
    // ITOP, so ITOP is not an ancestor of ISEL.
    if (parent == 1 || parent == s) {
      IERR = -2;
      return;
    }
    s = parent;
  }
  IERR = -1;  // a loop in the parent chain
}

void CRERSU(int32_t ISEL, std::string_view WHEN, int32_t& IERR) {
  // Stores the accumulated placement of ISEL as its RSUPTRAN record, the one that GEOCUR reads
  // later. The HIERARCH and HSUPTRAN records of ISEL and of its ancestors below the top must exist
  // before the call.
  IERR = -1;
  int32_t iflag = 0;
  int32_t iref = ISEL;
  select_superelement(iref, iflag);
  if (iflag < 0) return;
  // Flag 0 means that the superelement has data, while a positive flag means that it is still
  // empty. WHEN can restrict the work to one of the two, and being passed over counts as success.
  const bool has_data = iflag == 0;
  const std::string_view when = rt::trim_right(WHEN);
  if ((when == "IFDATA" && !has_data) || (when == "IFEMPTY" && has_data)) {
    IERR = 0;
    return;
  }
  std::vector<float> rec(18);
  int32_t nwg = 0;
  const std::array<int32_t, 3> one{1, 0, 0};
  // An RSUPTRAN record that is already there is kept, so a repeated call adds no second one.
  if (has_data && read_record("RSUPTRAN", one, 1, rec, nwg) == 0) {
    IERR = 0;
    return;
  }
  float t[16];
  int32_t ierr = 0;
  ACCTRA(ISEL, 1, t, ierr);
  if (ierr != 0) return;
  // An empty superelement first gets an IDENT record, with level and type taken from words 5 and 3
  // of HIERARCH. Occurrences whose type was loaded elsewhere can then be selected and identified
  // too.
  if (!has_data) {
    std::vector<float> h(hierarch_buffer_words);
    const std::array<int32_t, 3> self{ISEL, 0, 0};
    if (read_record("HIERARCH", self, 1, h, nwg) != 0) return;
    std::array<float, 4> ident{4.0f, h[4], h[2], 0.0f};
    if (put_record("IDENT", ident) < 0) return;
  }
  std::array<float, 18> r{};
  r[0] = 18.0f;
  r[1] = 1.0f;
  for (int32_t k = 0; k < 16; ++k) r[2 + k] = t[k];
  if (put_record("RSUPTRAN", r) < 0) return;
  PSEL73(ISEL, iflag);
  if (iflag < 0) return;
  RSEL73(iflag);
  if (iflag < 0) return;
  IERR = 0;
}

void QIFOCC(int32_t ISEL, int32_t& IOCC, int32_t& IERR) {
  // Answers the occurrence number in word 4 of the HIERARCH record, assigning one if it is still
  // 0. The new number is one above the highest among other superelements of the type: if they hold
  // 1 and 2, this one becomes 3.
  IERR = -1;
  std::vector<float> rec(hierarch_buffer_words);
  int32_t nwg = 0;
  const std::array<int32_t, 3> self{ISEL, 0, 0};
  if (read_record("HIERARCH", self, 1, rec, nwg) != 0 || nwg < 4) return;
  const int32_t present = nearest(rec[3]);
  if (present > 0) {
    IOCC = present;
    IERR = 0;
    return;
  }
  const int32_t type = nearest(rec[2]);
  const int32_t full_length = nwg;
  int32_t largest = 0, iflag = 0;
  RWND73("HIERARCH", 0, iflag);
  if (iflag < 0) return;
  // Only the first four words of the other records matter, so a fixed buffer will do and cut
  // records are accepted.
  std::vector<float> other(1000);
  for (;;) {
    std::string name = "HIERARCH";
    int32_t nwr = 0, lenrec = 1000;
    GREC73(name, nwr, other, lenrec, iflag);
    if (iflag == rf::END_OF_GROUP) break;
    if (iflag != 0 && iflag != rf::RECORD_CUT) return;
    if (nwr < 4) continue;
    if (nearest(other[1]) != ISEL && nearest(other[2]) == type)
      largest = std::max(largest, nearest(other[3]));
  }
  IOCC = largest + 1;
  const std::array<float, 1> word{static_cast<float>(IOCC)};
  int32_t nrec = 1;
  // Only word 4 is rewritten in place. The full length is passed along so that the record keeps
  // its child list.
  PREM73("HIERARCH", full_length, self, 1, 4, word, nrec, iflag);
  if (iflag < 0) return;
  IERR = 0;
}

// ---- lists of superelements ------------------------------------------------------

namespace {

// A HIERARCH card that places a superelement inside itself: the card of
// superelement `index` names an ancestor (`ancestor`) as its child, or is of
// the type of an ancestor, which would then hold itself without end.
void report_placed_inside_itself(int32_t index, int32_t ancestor, int32_t type, bool top) {
  MSGPUT("The HIERARCH card of superelement");
  MSGADI(1, index);
  if (type > 0) {
    MSGADD(1,
           top ? "places the top superelement (type" : "places its enclosing superelement of type");
    MSGADI(1, type);
    MSGADD(0, top ? ") inside itself." : " inside itself.");
  } else {
    MSGADD(1, "places superelement");
    MSGADI(1, ancestor);
    MSGADD(1, "inside itself.");
  }
  MSGUSE(2);
}

// The depth-first walk below IHA shared by QIFGLS and GESLST: each visited
// superelement (IHA included) is offered to `take` with its level; `take`
// answers false to end the walk. A read failure answers the index being
// read through `failed`; so does a superelement placed inside itself (a
// child that is one of its ancestors or of an ancestor's type), reported.
template <class Take>
int32_t walk_hierarchy(int32_t IHA, Take take, int32_t& failed) {
  // Parents come before their children and siblings in record order: if 1 holds 2 and 3, and 2
  // holds 4, the order is 1, 2, 4, 3. The result is 0 after a complete walk, 1 when `take` ends
  // it, and otherwise the flag of a failed read or -1.
  std::vector<float> rec(hierarch_buffer_words);
  struct Frame {
    int32_t index = 0, type = 0;
    std::vector<int32_t> children;
    size_t next = 0;
  };
  auto read = [&](int32_t index, Frame& frame, int32_t& level) {
    int32_t nwg = 0;
    const std::array<int32_t, 3> iref{index, 0, 0};
    const int32_t iflag = read_record("HIERARCH", iref, 1, rec, nwg);
    if (iflag != 0 || nwg < 8) {
      failed = index;
      return iflag != 0 ? iflag : -1;
    }
    level = nearest(rec[4]);
    // The child count is limited to the words really read, so a wrong count cannot reach beyond
    // the record.
    const int32_t nsub = std::clamp(nearest(rec[7]), 0, nwg - 8);
    frame.index = index;
    frame.type = nearest(rec[2]);
    frame.children.assign(static_cast<size_t>(nsub), 0);
    // The children are copied into the frame because the next read overwrites the shared buffer.
    for (int32_t k = 0; k < nsub; ++k) frame.children[k] = nearest(rec[8 + k]);
    return 0;
  };
  std::vector<Frame> stack(1);
  int32_t level = 0;
  if (int32_t f = read(IHA, stack[0], level); f != 0) return f;
  if (!take(IHA, level, !stack[0].children.empty())) return 1;
  IRESET();
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.children.size()) {
      // Each frame below the root was entered with two pushes, so two values come off. The root
      // was entered without any.
      if (stack.size() > 1) {
        int32_t v = 0;
        IPOP(v);
        IPOP(v);
      }
      stack.pop_back();
      continue;
    }
    const int32_t child = top.children[top.next++];
    // This check needs only the index and is made before the child is read. The type check further
    // down has to wait for the child's record.
    for (const Frame& a : stack)
      if (a.index == child) {
        report_placed_inside_itself(top.index, child, 0, false);
        failed = top.index;
        return -1;
      }
    if (stack.size() > static_cast<size_t>(superelement_list_size)) {
      failed = child;
      return -1;
    }
    // These values are taken from `top` before push_back below, which may move the frames and
    // leave the reference dangling.
    const int32_t parent = top.index;
    IPUSH(parent);
    IPUSH(static_cast<int32_t>(top.next));
    Frame frame;
    if (int32_t f = read(child, frame, level); f != 0) return f;
    // A type inside itself would repeat without end even if the indices differ, because each
    // occurrence of a type has the same contents.
    for (const Frame& a : stack)
      if (frame.type > 0 && a.type == frame.type) {
        report_placed_inside_itself(child, a.index, frame.type, a.index == 1);
        failed = child;
        return -1;
      }
    if (!take(child, level, !frame.children.empty())) return 1;
    stack.push_back(std::move(frame));
  }
  return 0;
}

}  // namespace

void QIFGLS(int32_t IHA, std::string_view SELECT, int32_t MAXN, std::span<int32_t> LIST, int32_t& N,
            int32_t& IERR) {
  const std::string_view select = rt::trim_right(SELECT);
  const bool all = select == "ALL";
  const bool first_level = select == "FIRST-LEVEL";
  const bool higher = select == "HIGHER-LEVEL";
  N = 0;
  IERR = 0;
  int32_t nrec = 0, nref = 0, iflag = 0;
  std::array<int32_t, 3> iref{};
  GNRC73("HIERARCH", nrec, iref, nref, iflag);
  // A database without HIERARCH records gives an empty list and no error.
  if (nrec == 0 && iflag >= 0) return;
  const int32_t room = std::min<int32_t>(MAXN, static_cast<int32_t>(LIST.size()));
  bool first = true;
  auto take = [&](int32_t index, int32_t level, bool has_children) {
    bool listed;
    // The starting superelement is judged by whether it has children, and the ones after it by
    // their level.
    if (first) {
      listed = all || (higher && has_children) || (first_level && !has_children);
      first = false;
    } else {
      listed = all || (first_level && level == 1) || (higher && level > 1);
    }
    if (!listed) return true;
    if (N >= room) {
      // The list is full: IERR 1 tells the caller that more follow, and N and the entries so far
      // stay valid.
      IERR = 1;
      return false;
    }
    LIST[N++] = index;
    return true;
  };
  int32_t failed = IHA;
  const int32_t status = walk_hierarchy(IHA, take, failed);
  // A positive status has two sources. With IERR 1 it is the full list from above; otherwise it is
  // a positive read flag and counts as a failure.
  if (status < 0 || (status != 0 && IERR != 1)) {
    MSGPUT("ERROR RETURN FROM QIFGLS, IHA = $$$$$$$ ");
    MSGFLI(failed);
    MSGUSE(2);
    N = 0;
    IERR = -1;
  }
}

void GESLST(int32_t IHA, std::span<int32_t> LIST, int32_t& N, int32_t& IERR) {
  // Lists the superelements of level 1 below IHA, in the order of the walk. Unlike QIFGLS it
  // treats a full list as a failure and answers N = 0 then.
  IERR = 0;
  int32_t nrec = 0, nref = 0, iflag = 0;
  std::array<int32_t, 3> iref{};
  GNRC73("HIERARCH", nrec, iref, nref, iflag);
  auto fail = [&](int32_t index) {
    MSGPUT("ERROR RETURN FROM GESLST, IHA = $$$$$$$ ");
    MSGFLI(index);
    MSGUSE(2);
    N = 0;
    IERR = -1;
  };
  if (iflag != 0) return fail(IHA);
  // With no more than one record there is no hierarchy to walk. LIST gets superelement 1 even when
  // N is 0.
  if (nrec <= 1) {
    N = nrec;
    if (!LIST.empty()) LIST[0] = 1;
    return;
  }
  N = 0;
  bool full = false;
  auto take = [&](int32_t index, int32_t level, bool) {
    if (level != 1) return true;
    if (static_cast<size_t>(N) >= LIST.size()) {
      full = true;
      return false;
    }
    LIST[N++] = index;
    return true;
  };
  int32_t failed = IHA;
  const int32_t status = walk_hierarchy(IHA, take, failed);
  if (full) {
    MSGPUT("The model has more than");
    MSGADI(1, static_cast<int32_t>(LIST.size()));
    MSGADD(1, "first-level superelements, the most the model tables hold.");
    MSGUSE(2);
    return fail(IHA);
  }
  if (status != 0) return fail(failed);
}

// ---- the loaders ------------------------------------------------------------------

void QIFSIN(std::span<const int32_t> LIST, int32_t N, std::string_view MODE,
            std::string_view LEVELSEL, std::string_view UPD, std::string_view PREFIX,
            std::string_view FILTYP, std::string_view LOADOPT, int32_t MDF, int32_t IUNIT,
            int32_t IPRINT, int32_t& IERR) {
  // Loads the files of the listed superelements, then stores their transformations and, with UPD
  // "UPDATE", their occurrence numbers. IERR is -1 for loading, -3 for a transformation and -2 for
  // an occurrence number.
  if (N < 1) {
    IERR = 0;
    return;
  }
  const bool one = rt::trim_right(MODE) == "ONE";
  const std::string_view levelsel = rt::trim_right(LEVELSEL);
  const std::string when = levelsel == "ALL" ? "ALWAYS" : std::string(levelsel);
  std::vector<int32_t> types;
  types.reserve(64);
  auto known = [&](int32_t t) { return std::find(types.begin(), types.end(), t) != types.end(); };
  auto add_type = [&](int32_t t) {
    if (static_cast<int32_t>(types.size()) >= max_loaded_types) {
      MSGPUT("QIFSIN: The model has more than");
      MSGADI(1, max_loaded_types);
      MSGADD(1, "superelement types.");
      MSGUSE(2);
      return false;
    }
    types.push_back(t);
    return true;
  };
  std::vector<float> rec(hierarch_buffer_words);
  // With MODE "ONE" a type whose nodes are already in the database counts as loaded from the
  // start, so its file is not read again.
  if (one) {
    for (int32_t k = 0; k < N; ++k) {
      const int32_t t = type_of(LIST[k]);
      if (t == 0 || known(t)) continue;
      int32_t iref = LIST[k], iflag = 0;
      select_superelement(iref, iflag);
      if (iflag != 0) continue;
      int32_t nwg = 0;
      std::string name = "GNODE";
      RWND73(name, 0, iflag);
      if (iflag == 0) {
        int32_t lenrec = static_cast<int32_t>(rec.size());
        GREC73(name, nwg, rec, lenrec, iflag);
        if ((iflag == 0 || iflag == rf::RECORD_CUT) && !add_type(t)) {
          IERR = -1;
          return;
        }
      }
    }
  }
  for (int32_t k = 0; k < N; ++k) {
    const int32_t isel = LIST[k];
    const int32_t t = type_of(isel);
    // For types 7, 3, 7 in mode "ONE", the files of 7 and 3 are read once each and the third
    // superelement gets no data of its own.
    if (!(one && known(t))) {
      if (!add_type(t)) {
        IERR = -1;
        return;
      }
      int32_t ierr = 0;
      QIFRET(PREFIX, isel, t, FILTYP, MDF, IUNIT, IPRINT, ierr);
      if (ierr != 0) {
        // A superelement whose file cannot be read leaves its occurrences
        // without nodes: the model is refused rather than loaded in part.
        IERR = -1;
        return;
      }
      if (rt::trim_right(LOADOPT) != "NONE" && is_filtyp(FILTYP, "FEM")) {
        QIFRLO(PREFIX, isel, LOADOPT, MDF, IUNIT, -IPRINT, ierr);
        if (ierr < 0) continue;
      }
    }
    // This runs for superelements without a file of their own too, since each occurrence has its
    // own placement even when it shares its data.
    if (levelsel != "NONE") {
      int32_t ierr = 0;
      CRERSU(isel, when, ierr);
      if (ierr != 0) {
        IERR = -3;
        return;
      }
    }
  }
  if (rt::trim_right(UPD) == "UPDATE") {
    for (int32_t k = 0; k < N; ++k) {
      int32_t iocc = 0, ierr = 0;
      QIFOCC(LIST[k], iocc, ierr);
      if (ierr != 0) {
        IERR = -2;
        return;
      }
    }
  }
  IERR = 0;
}

void QIFHIR(std::string_view OPT, std::string_view PREFIX, int32_t ISEL, std::string_view LOADOPT,
            int32_t MDF, int32_t IUNIT, int32_t IPRINT, int32_t& IERR) {
  // Loads the top superelement and builds the hierarchy below it. IERR 1 is not a failure: the top
  // file brought its own HIERARCH records, and the caller has to load the rest.
  int32_t ierr = 0;
  QIFREH(PREFIX, "", ISEL, "FEM", LOADOPT, MDF, IUNIT, IPRINT, ierr);
  if (ierr != 0) {
    say_int("ERROR FROM TRANSFERRING SUPERELEMENT", ISEL);
    IERR = -1;
    return;
  }
  int32_t iflag = 0, top = 1;
  select_superelement(top, iflag);
  int32_t nrec = 0, nref = 0;
  std::array<int32_t, 3> iref{};
  GNRC73("HIERARCH", nrec, iref, nref, iflag);
  if (nrec > 0) {
    IERR = 1;
    return;
  }
  std::vector<float> rbuf(hierarch_buffer_words);
  int32_t nsub = 0;
  // The top superelement is entered as its own parent, and its children take the indices from 2
  // on.
  CREHIR(1, 1, 2, nsub, hierarch_buffer_words, rbuf, ierr);
  if (ierr != 0) {
    say("ERROR CREATING TOP LEVEL HIERARCH CARD");
    IERR = -1;
    return;
  }
  int32_t next_free = 2 + nsub;

  // The pending work: (parent, index, type) of each superelement still to read.
  struct Pending {
    int32_t parent, index, type;
  };
  // Work is taken from the front and added at the back, so the model is read level by level and
  // the children of one parent stay next to each other.
  std::deque<Pending> work;
  std::vector<float> g(hierarch_buffer_words);
  for (int32_t i = 1; i <= nsub; ++i) {
    std::string name = "GELMNT2";
    int32_t nwr = 0, lenrec = 18;
    const std::array<int32_t, 3> ref{i, 0, 0};
    GREM73(name, nwr, ref, 1, 1, g, lenrec, iflag);
    if (iflag != 0 && iflag != rf::RECORD_CUT) {
      say_int("ERROR FROM GREM73, IERR =", iflag);
      IERR = -1;
      return;
    }
    work.push_back({1, 1 + i, nearest(g[3])});
  }
  int32_t last_parent = 0, ipos = 0;
  while (!work.empty()) {
    const Pending p = work.front();
    work.pop_front();
    // Because siblings are adjacent, their position in the parent is counted simply by watching
    // for a change of parent. A superelement that is passed over for its type still counts, which
    // keeps the positions of those after it right.
    ipos = p.parent == last_parent ? ipos + 1 : 1;
    last_parent = p.parent;
    if (p.type <= 0) continue;
    QIFRET(PREFIX, p.index, p.type, "FEM", MDF, IUNIT, IPRINT, ierr);
    if (ierr != 0) {
      say_int("ERROR FROM READING SUPERELEMENT", p.type);
      IERR = -1;
      return;
    }
    int32_t children = 0;
    // The file must be loaded first, since CREHIR reads the IDENT record that it brings. CREHIR
    // also gives the children their indices from next_free on.
    CREHIR(p.parent, p.index, next_free, children, hierarch_buffer_words, rbuf, ierr);
    if (ierr == 0) CREHSU(p.parent, p.index, p.type, ipos, ierr);
    if (ierr != 0) {
      say_int("ERROR FROM TRANSFERRING SUPERELEMENT", p.type);
      IERR = -1;
      return;
    }
    if (children > 0) {
      // CREHSU has left this superelement selected, so the rewind applies to its own GELMNT2
      // records and not to those of the parent.
      RWND73("GELMNT2", 0, iflag);
      for (int32_t j = 1; j <= children; ++j) {
        // Records with other numbers are skipped on the way to j. The group is not rewound between
        // children, so the numbers must come in ascending order.
        for (;;) {
          std::string name = "GELMNT2";
          int32_t nwr = 0, lenrec = 18;
          GREC73(name, nwr, g, lenrec, iflag);
          if (iflag != 0 && iflag != rf::RECORD_CUT) {
            say_int("ERROR FROM GREM73, IERR =", iflag);
            IERR = -1;
            return;
          }
          if (nearest(g[1]) == j) break;
        }
        work.push_back({p.index, next_free + j - 1, nearest(g[3])});
      }
      // With next_free = 5 and two children, these take 5 and 6 and the next parent starts at 7.
      next_free += children;
    }
  }
  // The transformations wait until all HIERARCH and HSUPTRAN records exist. Superelement 1 is left
  // out, because it is not placed inside another one.
  select_superelement(top, iflag);
  GNRC73("HIERARCH", nrec, iref, nref, iflag);
  for (int32_t i = 2; i <= nrec; ++i) {
    CRERSU(i, "ALWAYS", ierr);
    if (ierr != 0) {
      say_int("ERROR FROM TRANSFERRING SUPERELEMENT", i);
      IERR = -1;
      return;
    }
  }
  if (rt::trim_right(OPT) == "UPDATE") {
    select_superelement(top, iflag);
    std::vector<int32_t> list(superelement_list_size);
    int32_t n = 0;
    QIFGLS(1, "ALL", superelement_list_size, list, n, ierr);
    if (ierr != 0) {
      if (ierr == 1)
        say_int("QIFHIR: More superelements than a superelement list holds:",
                superelement_list_size);
      say_int("ERROR FROM UPDATING SUPERELEMENT INDICES, I =", n);
      IERR = -1;
      return;
    }
    for (int32_t k = 0; k < n; ++k) {
      int32_t iocc = 0;
      QIFOCC(list[k], iocc, ierr);
      if (ierr != 0) {
        say_int("ERROR FROM UPDATING SUPERELEMENT INDICES, I =", k + 1);
        IERR = -1;
        return;
      }
    }
  }
  IERR = 0;
}

void GEOSIN(std::string_view FILNAM, int32_t ISEL, int32_t MDF, int32_t IUNIT, int32_t& IERR) {
  std::string ext(20, ' ');
  QIFEXT("QIN", ext);
  // The database name is joined in the message buffer: ISEL = 5 gives "R5".
  MSGCLR();
  MSGADD(0, "R");
  MSGADI(0, ISEL);
  std::string name;
  int32_t len = 0;
  MSGTAK(name, len);
  name = name.substr(0, static_cast<size_t>(std::max(len, 0)));
  int32_t iflag = 0;
  // A database left open by an earlier call is closed first, through the unit number remembered in
  // geosin_state, which may differ from the new MDF.
  if (geosin_state.open) {
    int32_t unit = -IUNIT, none = 0;
    SRES73(unit, "FORMATTED", none, "DEFAULT", 0, iflag);
    select_database(geosin_state.MDF, iflag);
    CLOS73(1, iflag);
    geosin_state.open = false;
  }
  std::string status = "SCRATCH";
  OPEN73(MDF, "", name, rt::trim_right(ext), status);
  if (rt::trim_right(status) == "ERROR") {
    MSGPUT("ERROR FROM OPENING SCRATCH QIN FILE");
    MSGUSE(-1);
    IERR = -1;
    return;
  }
  geosin_state = GeosinState{true, name, MDF};
  // A negative ISEL only opens the empty database and loads nothing.
  if (ISEL < 0) return;
  int32_t ierr = 0;
  QIFHIR("UPDATE", FILNAM, ISEL, "NONE", MDF, IUNIT, 0, ierr);
  if (ierr < 0) {
    say_flag("GEOSIN: Error from QIFHIR, IERR = $$$$", ierr);
    IERR = -1;
    return;
  }
  // With 0 QIFHIR has built and loaded the whole hierarchy. Going on means that it answered 1, so
  // the files below the top are still to be read.
  if (ierr == 0) return;
  int32_t top = 0;
  CSEL73(top, iflag);
  std::vector<int32_t> list(superelement_list_size);
  int32_t n = 0;
  if (iflag >= 0) QIFGLS(1, "ALL", superelement_list_size, list, n, ierr);
  if (iflag < 0 || ierr != 0) {
    if (ierr == 1)
      say_int("GEOSIN: More superelements than a superelement list holds:", superelement_list_size);
    say_flag("GEOSIN: Error from QIFGLS, IERR = $$$$", iflag < 0 ? iflag : ierr);
    IERR = -1;
    return;
  }
  // The first entry of the list is superelement 1, which QIFHIR has already loaded, so loading
  // starts at the second. If the list has no other entry, QIFSIN gets N = 0 and returns at once.
  QIFSIN(std::span<const int32_t>(list).subspan(1), n - 1, "ONE", "ALL", "KEEP", FILNAM, "FEM",
         "NONE", MDF, IUNIT, 0, ierr);
  if (ierr != 0) {
    say_flag("GEOSIN: Error from QIFSIN, IERR = $$$$", ierr);
    IERR = -1;
  }
}

}  // namespace tavik::support

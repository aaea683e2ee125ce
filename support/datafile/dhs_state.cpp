/*
 * Keeps the data handling system's parameters, messages and version text. IDHS00 is the way in by
 * name: it strips the name's trailing blanks, finds the matching word in the shared state `dhs`,
 * and copies it from or to the caller's IPAR. Messages go through dhs_print, so they follow
 * whatever print unit IW holds at that moment. The error routines build on the same printing, and
 * dhs_fail also records the code in IERR. SPLMOD and the version routines stand apart from the
 * parameter table.
 */
#include "support/datafile/dhs_state.hpp"

#include <cstdio>
#include <cstdlib>

#include "runtime/edit_fields.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/message.hpp"
#include "support/run/text_utils.hpp"

namespace tavik::support {

// Index 0 of the arena is unused, so the upper limit printed is the size less one. It writes to
// stderr, not to unit IW, and does not return.
void arena_index_fault(int64_t i) {
  std::fprintf(stderr, "data handling arena index %lld outside 1..%zu\n", static_cast<long long>(i),
               dhs.fil.area.size() - 1);
  std::abort();
}

// The result of the write is dropped, so a failed print neither stops the caller nor changes IERR.
void dhs_print(std::string_view line) {
  (void)rt::write_text_record(dhs.safe.IW, line);
}

std::string I(int64_t v, int w) {
  std::string s;
  rt::put_integer(s, v, w);
  return s;
}

void dhs_error_return(std::string_view routine, int32_t code) {
  for (int k = 0; k < 3; ++k) dhs_print("");
  dhs_print(" *** ERROR RETURN FROM " + std::string(routine) + " ***");
  dhs_print("     ERROR FLAG =" + I(code, 5));
}

// Replaces whatever code IERR held before; dhs_error_return alone prints the same lines and leaves
// IERR as it was.
void dhs_fail(std::string_view routine, int32_t code) {
  dhs.safe.IERR = code;
  dhs_error_return(routine, code);
}

namespace {

// Callers may pass blank-padded names: "NWR   " matches "NWR". Leading blanks and lower case still
// count as differences.
std::string key_of(std::string_view cpar) {
  return std::string(rt::trim_right(cpar));
}

// The switch word of an "IPSW..." keyword other than IPSWMD (a StateWord,
// set and got by name), or nullptr.
int32_t* switch_of(const std::string& k) {
  SAFE& s = dhs.safe;
  if (k == "IPSWCD") return &s.IPSWCD;
  if (k == "IPSWAL") return &s.IPSWAL;
  if (k == "IPSWSA") return &s.IPSWSA;
  // "IPSW03" gives IPSW[2]. "IPSW00" and "IPSW10" fit no spare switch and give nullptr.
  if (k.size() == 6 && k[4] == '0' && k[5] >= '1' && k[5] <= '9') return &s.IPSW[k[5] - '1'];
  return nullptr;
}

int32_t* held_only(const std::string& k) {
  if (k == "FSAVE") return &dhs.FSAVE;
  if (k == "MEMA") return &dhs.MEMA;
  if (k == "MEMH") return &dhs.MEMH;
  if (k == "MEMR") return &dhs.MEMR;
  if (k == "MEMP") return &dhs.MEMP;
  if (k == "MEMV") return &dhs.MEMV;
  return nullptr;
}

void note(const std::string& text) {
  dhs_print("     " + text);
}

}  // namespace

// A name that is not recognized leaves IPAR unchanged, prints two lines and returns before the
// "Leaving" trace; IERR is not set. An IOP other than 1 or 2 prints a message and changes no
// parameter.
void IDHS00(std::string_view CPAR, int32_t& IPAR, int32_t IOP) {
  SAFE& s = dhs.safe;
  DHSFIL& f = dhs.fil;
  DHSBUF& b = dhs.buf;
  const std::string k = key_of(CPAR);
  // IPSWAL and IPAR are read at each call, not when the lambda is made. Setting IPSWAL from 0 to 3
  // therefore traces only "Leaving", and after a get that line shows the value fetched.
  auto trace = [&](const char* what) {
    if (s.IPSWAL > 2) {
      dhs_print("");
      dhs_print(std::string(what) + " IDHS00: CPAR=" + std::string(CPAR) + " IPAR=" + I(IPAR, 10) +
                " IOP=" + I(IOP, 4));
    }
  };
  trace("Entering");
  if (IOP == 1) {
    // Most parameters are plain words that do not move the state counter themselves, so it is
    // moved here for every set, even one whose name is then refused.
    data_state_changed();
    if (k == "IERR") {
      // IERR is sticky; setting it to 0 through this branch clears it.
      s.IERR = IPAR;
      note("Error Flag:        IERR =" + I(IPAR, 3));
    } else if (k == "IW") {
      s.IW = IPAR;
      note("Print unit:        IW     =" + I(IPAR, 6));
    } else if (k == "MAXSUB") {
      s.MAXSUB = IPAR;
      note("Submatrix size:    MAXSUB =" + I(IPAR, 6));
    } else if (k == "NWORK") {
      s.NWORK = IPAR;
      note("Real work area:    NWORK  =" + I(IPAR, 8));
    } else if (k == "NIWORK") {
      s.NIWORK = IPAR;
      note("Integer work area: NIWORK =" + I(IPAR, 8));
    } else if (k == "IPSWMD") {
      s.IPSWMD = IPAR;
    } else if (k.rfind("IPSW", 0) == 0) {
      // IPSWMD has to be tested before this prefix branch: a StateWord hands out no pointer, so
      // switch_of would return nullptr and the value would be dropped. Other unknown IPSW names
      // are passed over without a message.
      if (int32_t* w = switch_of(k)) *w = IPAR;
    } else if (k == "LENGT") {
      // Only the number is stored; the arena is not resized here.
      f.LENGT = IPAR;
      note("Buffer area:       LENGT  =" + I(IPAR, 12));
    } else if (k == "NWR") {
      f.NWR = IPAR;
      if (s.IPSWAL > 2) note("Buffer size:       NWR    =" + I(IPAR, 6));
    } else if (k == "NWS") {
      b.NWS = IPAR;
    } else if (k == "NIPRL") {
      b.NIPRL = IPAR;
    } else if (k == "LENEXT") {
      b.LENEXT = IPAR;
      // 134217728 is 2^27, and 2^27 numbers of 8 bytes make 2^30 bytes. LENEXT = 268435456 thus
      // shows as 2.00 GB.
      dhs.extended_gigabytes = IPAR / 134217728.0;
      if (s.IPSWAL > 2) {
        char gb[32];
        std::snprintf(gb, sizeof gb, "%8.2f", dhs.extended_gigabytes);
        note("Extended buffer:   LENEXT =" + I(IPAR, 12) + " Numbers" + gb + " GB");
      }
    } else if (k == "NBYIN") {
      b.NBYIN = IPAR;
    } else if (k == "LASY") {
      // Any value but 0 or 1 leaves the switch as it was, without a message; LMASY and LZERO do
      // the same.
      if (IPAR == 0 || IPAR == 1) b.LASY = IPAR == 1;
    } else if (k == "LMASY") {
      if (IPAR == 0 || IPAR == 1) b.LMASY = IPAR == 1;
    } else if (k == "LZERO") {
      if (IPAR == 0) {
        b.LZERO = false;
        note("Files Not cleared: LZERO  =      F");
      } else if (IPAR == 1) {
        b.LZERO = true;
        note("Zeroing of files:  IZERO  =" + I(b.IZERO, 6));
      }
    } else if (k == "IZERO") {
      b.IZERO = IPAR;
    } else if (k == "DIRTRA") {
      b.DIRTRA = IPAR;
      note("Direct transfer:   IDRTRA =" + I(IPAR, 6));
    } else if (int32_t* h = held_only(k)) {
      *h = IPAR;
    } else {
      // NMDF, NSF, NCDF and NCDA also end here: they can be fetched with IOP 2 but not set.
      note("Not allowed to change parameter: " + std::string(CPAR));
      note(" *** ERROR return from IDHS00 ***");
      return;
    }
  } else if (IOP == 2) {
    if (k == "IERR")
      IPAR = s.IERR;
    else if (k == "IW")
      IPAR = s.IW;
    else if (k == "MAXSUB")
      IPAR = s.MAXSUB;
    else if (k == "NWORK")
      IPAR = s.NWORK;
    else if (k == "NIWORK")
      IPAR = s.NIWORK;
    else if (k == "IPSWMD")
      IPAR = s.IPSWMD;
    else if (k.rfind("IPSW", 0) == 0) {
      if (int32_t* w = switch_of(k)) IPAR = *w;
    } else if (k == "LENGT")
      IPAR = f.LENGT;
    else if (k == "NWR")
      IPAR = f.NWR;
    else if (k == "NWS")
      IPAR = b.NWS;
    else if (k == "NIPRL")
      IPAR = b.NIPRL;
    else if (k == "LENEXT")
      IPAR = b.LENEXT;
    else if (k == "NBYIN")
      IPAR = b.NBYIN;
    else if (k == "LMASY")
      IPAR = b.LMASY ? 1 : 0;
    else if (k == "LASY")
      IPAR = b.LASY ? 1 : 0;
    else if (k == "LZERO")
      IPAR = b.LZERO ? 1 : 0;
    else if (k == "IZERO")
      IPAR = b.IZERO;
    else if (k == "DIRTRA")
      IPAR = b.DIRTRA;
    else if (k == "NMDF")
      IPAR = f.NMDF;
    else if (k == "NSF")
      IPAR = f.NSF;
    else if (k == "NCDF")
      IPAR = f.NCDF;
    else if (k == "NCDA")
      IPAR = s.NCDA;
    else if (int32_t* h = held_only(k))
      IPAR = *h;
    else {
      note("Parameter name not recognized :" + std::string(CPAR));
      note(" *** ERROR return from IDHS00 ***");
      return;
    }
  } else {
    note("Option value not recognized :" + I(IOP, 10));
  }
  trace("Leaving");
}

void VETRAKD(std::string& NAME, std::string& TITLE, std::string& VERSION, std::string& TEXT1,
             std::string& TEXT2, std::string& DATE) {
  NAME = rt::fixed("VETRAKD", 7);
  TITLE = rt::fixed("General Finite Element Library", 100);
  VERSION = rt::fixed("8.4-02", 7);
  TEXT1 = std::string(50, ' ');
  TEXT2 = std::string(100, ' ');
  std::string month = "oct";
  UPCASE(month, 3);
  DATE = rt::fixed("17-" + month + "-2023", 11);
}

void DHSVER(std::string& TEXT) {
  std::string name, title, version, t1, t2, date;
  VETRAKD(name, title, version, t1, t2, date);
  // VETRAKD fills in a name ending in D, so the suffix is "/DP". The text is then 7 + 7 + 1 + 11 +
  // 3 = 29 characters, one short of the 30 it is fixed to.
  const std::string suffix = rt::trim_right(name) == "VETRAKS" ? "/SP" : "/DP";
  TEXT = rt::fixed("VETRAK " + version + "/" + date + suffix, 30);
}

bool SPLMOD(std::string_view OPT, std::string_view MODE, int32_t& IVAL) {
  const std::string opt(rt::trim_right(OPT));
  if (opt == "PUT") {
    // The mode is stored without a range check, and the false returned after a PUT does not mean
    // failure.
    dhs.SPLMOD_mode = IVAL;
    return false;
  }
  if (opt != "GET") return false;
  IVAL = 0;
  const int32_t m = dhs.SPLMOD_mode;
  const std::string mode(rt::trim_right(MODE));
  // True when the stored mode is in the set. With mode 4 stored, "SPLIT" and "MATRIX" hold, while
  // "SPLIT+SUPER" does not.
  auto in = [m](std::initializer_list<int32_t> set) {
    for (int32_t v : set)
      if (v == m) return true;
    return false;
  };
  bool result = false;
  if (mode == "SPLIT")
    result = in({1, 2, 4, 5});
  else if (mode == "SPLIT+SUPER")
    result = in({2, 5});
  else if (mode == "SPLIT+SUPER+MATRIX")
    result = in({5});
  else if (mode == "MATRIX")
    result = in({3, 4, 5});
  else if (mode == "SPLIT+MATRIX")
    result = in({4, 5});
  else
    return false;
  // For a known MODE, IVAL receives the stored mode even when the answer is false; an unknown MODE
  // has already returned with IVAL = 0.
  IVAL = m;
  return result;
}

void DHSWLK() {
  WALK();
}

}  // namespace tavik::support

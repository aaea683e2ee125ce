/*
 * Opens files for the data handling system and records the result in the unit entry in the arena.
 * The three catalogue entry points end in open_file, which checks the arguments, settles the name,
 * opens a runtime unit or a word-layer handle, and fills the entry last, so a failed open leaves
 * the entry as it was. ICATMD works on the entry its caller names, while ICATSC and ICAT00 go
 * through short_form to the one at NEXT. The byte-order state that open_file sets for a unit slot
 * later decides whether SWPREC and SWPTXT turn packed texts back.
 */
#include "support/datafile/catalogue.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/word_file.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/run/file_open.hpp"
#include "support/run/message.hpp"
#include "support/run/text_utils.hpp"

namespace tavik::support {

void CMSG00(std::string_view text) {
  dhs_print(" ROUTINE CMSG00 CALLED:");
  dhs_print(" " + std::string(text));
}

// N counts a header word besides the text, in bytes: N = 13 gives (13 - 1) / 4 = 3 words, or 12
// characters. A span shorter than that ends the copy early, and the rest of the line stays blank.
void CMSGWD(int32_t N, std::span<const int32_t> words) {
  std::string line(120, ' ');
  const int32_t n = std::min<int32_t>(std::max(0, (N - 1) / 4), 15);
  for (int32_t k = 0; k < n && static_cast<size_t>(k) < words.size(); ++k)
    std::memcpy(&line[static_cast<size_t>(4 * k)], &words[static_cast<size_t>(k)], 4);
  dhs_print(" ROUTINE CMSG00 CALLED:");
  dhs_print(" " + line);
}

int32_t MSGA00(std::string_view text) {
  dhs_print(" " + rt::fixed(text, 120));
  dhs_print(" ROUTINE MSGA00 CALLED:");
  return 0;
}

int32_t MSGW00() {
  dhs_print(" DUMMY ROUTINE MSGW00 CALLED:");
  return 0;
}

void report_text(const std::string& text, bool star) {
  CMSG00(text);
  std::string copy = text;
  if (star) copy.replace(0, std::min<size_t>(5, copy.size()), " *** ");
  PRTLIN(copy, dhs.safe.IW);
}

void report_errno(int32_t error_number) {
  // The buffer starts as NULs so that the end of the system's text can be found; a text that fills
  // all 120 characters is kept whole.
  std::string text(120, '\0');
  platform::ErrnoText(error_number, text);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  report_text("     " + text);
}

// Entries are LENFT words long and start at index 1, so this rounds up: INDU = 1 gives slot 1 and
// INDU = LENFT + 1 gives slot 2.
int32_t unit_slot(int32_t INDU) {
  return (INDU + dhs.fil.LENFT - 1) / dhs.fil.LENFT;
}

int32_t BYTFLG(int32_t IOP, int32_t ISLOT) {
  if (ISLOT < 1 || ISLOT > 100) return 0;
  int32_t& state = dhs.byte_order[static_cast<size_t>(ISLOT - 1)];
  // IOP = 0 is the query, so a state of 0 cannot be stored again through this routine. A store of
  // the same value still reports a change.
  if (IOP != 0) {
    state = IOP;
    data_state_changed();
  }
  return state;
}

int32_t SWPTXT(int32_t ISLOT, std::span<int32_t> ITXT) {
  if (BYTFLG(0, ISLOT) < 1 || ITXT.empty()) return 0;
  const int32_t n = ITXT[0] % 256;
  // A text of one word is just its header; returning 1 lets SWPREC step over it. A header that
  // gives 0 or less makes SWPREC stop.
  if (n < 2) return n;
  if (n > max_packed_words || static_cast<size_t>(n) > ITXT.size()) return 0;
  // The header at index 0 is left alone because the swapping handle has already put it right as a
  // number. That same swap reversed the characters behind it, which is undone here.
  for (int32_t k = 1; k < n; ++k) {
    auto* b = reinterpret_cast<unsigned char*>(&ITXT[static_cast<size_t>(k)]);
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
  }
  return n;
}

void SWPREC(std::string_view CNAME, int32_t ISLOT, std::span<int32_t> IREC, int32_t NW) {
  if (BYTFLG(0, ISLOT) <= 0) return;
  // The names of the code 41 groups are collected once, at the first record met on a swapped slot;
  // groups added to the dictionary afterwards are not noticed.
  if (!dhs.byte_order_ready) {
    for (const DataGroupSlot& s : DGRDIC())
      if (s.code == 41) dhs.text_groups.emplace_back(s.name);
    dhs.byte_order_ready = true;
  }
  const std::string name = rt::fixed(CNAME, 8);
  int32_t start = 0;
  if (name == "DATE    " || name == "TEXT    ") start = 6;
  for (const std::string& g : dhs.text_groups)
    if (g == name) start = 5;
  if (start == 0) return;
  const int32_t last = std::min<int32_t>(NW, static_cast<int32_t>(IREC.size()));
  // k is the 1-based word where a text's header lies, and the header's length leads to the next
  // one: with k = 6 and n = 4, words 7 to 9 are turned and the next header is expected at word 10.
  // A length below 1 ends the walk, which also prevents an endless loop.
  for (int32_t k = start; k <= last;) {
    const int32_t n =
        SWPTXT(ISLOT, IREC.subspan(static_cast<size_t>(k - 1), static_cast<size_t>(last - k + 1)));
    if (n < 1) break;
    k += n;
  }
}

namespace {

const char* status_text(int32_t istat) {
  switch (istat) {
    case cat_new:
      return "NEW     ";
    case cat_old:
      return "OLD     ";
    case cat_unknown:
      return "UNKNOWN ";
    case cat_scratch:
      return "SCRATCH ";
    case cat_read:
      return "READ    ";
    default:
      return "        ";
  }
}

int32_t argument_error(int32_t code, const std::string& text, int64_t value,
                       bool with_value = true) {
  dhs_print("  ** ERROR **, ICAT00 has detected an error ");
  report_text(with_value ? text + I(value, 10) : text);
  return code;
}

// The catalogue's code for a failed direct open, from the system's error.
int32_t direct_open_code(int32_t error_number) {
  switch (error_number) {
    case ENOENT:
      return -11;
    case EEXIST:
      return -12;
    case EACCES:
    case EPERM:
    case EROFS:
      return -15;
    case ENOSPC:
    case EDQUOT:
      return -7;
    case ENAMETOOLONG:
      return -17;
    case ENOTDIR:
    case EISDIR:
    case EINVAL:
      return -14;
    case EBUSY:
    case ETXTBSY:
      return -10;
    default:
      return -13;
  }
}

// Upper and lower case count alike, and at least one character must stand before the extension.
bool is_qin(std::string name) {
  std::string upper = std::string(rt::trim_right(name));
  UPCASE(upper, static_cast<int32_t>(upper.size()));
  return upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".QIN") == 0;
}

// The general body of the three forms.
int32_t open_file(int32_t INDU, int32_t NWS, int32_t& MXLEN, int32_t IU, std::string_view CNAME,
                  int32_t& ISTAT, int32_t IORG) {
  if (INDU < 1) return argument_error(-1, "     INDU less equal 0 ", INDU);
  if (NWS < 1) return argument_error(-2, "     NWS less equal 0 ", NWS);
  if (ISTAT != cat_new && ISTAT != cat_old && ISTAT != cat_unknown && ISTAT != cat_scratch &&
      ISTAT != cat_read)
    return argument_error(-3, "     Illegal ISTAT :", ISTAT);
  if (IORG != 1 && IORG != 2) return argument_error(-4, "     Illegal IORG : ", IORG);
  if (IU < 0) return argument_error(-5, "     Negative unit number :", IU);
  std::string name(rt::trim_right(CNAME));
  // A longer name would be cut and might name another file.
  if (name.size() > max_catalogue_name)
    return argument_error(-17, "     File name too long.", 0, false);
  // A blank name is built from the unit number: unit 7 becomes "SCR0007" for a scratch file and
  // "DHS0007" otherwise.
  if (name.empty()) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", IU);
    name = std::string(ISTAT == cat_scratch ? "SCR" : "DHS") + digits;
  }
  if (ISTAT == cat_scratch && name.find('/') == std::string::npos) {
    name = std::string(rt::trim_right(TMPNAM())) + name;
    if (name.size() > max_catalogue_name) name.resize(max_catalogue_name);
  }
  std::string status = status_text(ISTAT);
  int32_t mxphys = 0;
  // For a sequential file the recorded handle stays the unit number; OpenFd replaces it for a
  // direct file.
  int32_t handle = IU;
  const int32_t slot = unit_slot(INDU);
  const SAFE& s = dhs.safe;
  if (IORG == 1) {
    rt::OpenSpec spec;
    spec.file = name;
    spec.form = rt::Form::Unformatted;
    spec.access = rt::Access::Sequential;
    switch (ISTAT) {
      case cat_scratch:
        spec.status = rt::FileStatus::Scratch;
        break;
      case cat_read:
        status = "OLD     ";
        spec.status = rt::FileStatus::Old;
        spec.action = rt::Action::Read;
        break;
      case cat_new: {
        // The old file is moved out of the way first, because status New expects that no file of
        // this name exists. The rename's own result is not looked at here.
        int32_t ist = 0;
        RENFIL(name, name + ".bak", ist);
        spec.status = rt::FileStatus::New;
        break;
      }
      case cat_old:
        spec.status = rt::FileStatus::Old;
        break;
      default:
        spec.status = rt::FileStatus::Unknown;
        break;
    }
    const rt::IoStatus st = rt::open_unit(IU, spec);
    if (!st.ok()) {
      const int32_t ios = io_status_code(st);
      dhs_print(" *** ERROR ***, ICAT00 has detected I/O error from the runtime library:");
      report_text("     Sequential OPEN failed, IOSTAT = " + I(ios, 10));
      std::string explanation(72, ' ');
      IOSTXT(ios, explanation);
      report_text("     " + std::string(rt::trim_right(explanation)));
      return -std::abs(ios);
    }
    // cat_read had its status text changed to OLD above, so both ways of opening an existing file
    // record -1 as the physical size; the other statuses record 0.
    mxphys = status == "OLD     " ? -1 : 0;
    MXLEN = sequential_file_limit;
    ISTAT = ISTAT == cat_scratch ? 5 : 0;
    if (s.IPSWSA >= 0)
      dhs_print(" Sequential file opened (CNAME,IU,NWS,STATUS) : " + name + " " + I(IU, 6) +
                I(NWS, 10) + "   " + status);
  } else {
    int32_t error = 0;
    int64_t size = 0;
    platform::OpenFd(ISTAT, error, handle, size, name);
    if (handle < 0) {
      report_text("     Direct access CIO OPEN failed, IOSTAT = " + I(handle, 10));
      dhs_print(" *** ERROR ***, ICAT00 has detected CIO I/O  error:");
      report_errno(error);
      return direct_open_code(error);
    }
    mxphys = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
    // The requested status is kept because ISTAT is overwritten with the opened state, while the
    // tests below still depend on what was asked for.
    const int32_t requested = ISTAT;
    if (ISTAT != 5) ISTAT = size < 1 ? 4 : 3;
    if ((requested == cat_old || requested == cat_read) && size == 0) {
      ISTAT = 0;
      mxphys = -1;
    }
    MXLEN = direct_file_limit;
    if (s.IPSWMD >= 0) {
      dhs_print(" Direct file opened: " + name);
      dhs_print(" (IUINP,NWS,IUIDNT,MXPHYS,STATUS) :  " + I(IU, 10) + I(NWS, 10) + I(handle, 6) +
                I(mxphys, 20) + "   " + status);
    }
    // Byte order: a results database of the other byte order is read
    // through a swapping handle.
    int32_t unused = 0;
    // A state of 2 was detected for an earlier file in this slot, so it goes back to -2 and the
    // new file is judged afresh. A forced state of 1 stays, and the probe below runs just for a
    // slot at -2.
    if (BYTFLG(0, slot) == 2) BYTFLG(-2, slot);
    if ((requested == cat_old || requested == cat_read) && is_qin(name) && BYTFLG(0, slot) == -2 &&
        size >= 2) {
      int32_t head[2] = {0, 0};
      int64_t done = 0;
      platform::ReadWriteWords(handle, 0, 0, 2, head, error, done);
      // The second word holds characters, which read the same in either byte order, so it
      // identifies the file. The first is a number that looks huge when its bytes are reversed: 1
      // would read as 16777216, well above 65536.
      if (done == 2 && std::memcmp(&head[1], "VETR", 4) == 0 && head[0] >= 65536) {
        BYTFLG(2, slot);
        platform::SetSwapFlag(handle, 1);
        // A file opened with cat_read keeps state 3, since its caller asked for reading anyway;
        // cat_old has to be told that writing is ruled out.
        if (requested == cat_old) {
          ISTAT = 6;
          dhs_print(" File is swapped, only read access is allowed.");
        }
      }
    }
    (void)unused;
  }
  // Sequential files are not probed, so a state detected for the slot's previous file must not
  // carry over to this one.
  if (IORG == 1 && BYTFLG(0, slot) == 2) BYTFLG(-2, slot);
  if (s.IPSWMD >= 0) {
    const int32_t state = BYTFLG(0, slot);
    if (state == 1)
      dhs_print(" File is swapped (forced)");
    else if (state == 2)
      dhs_print(" File is swapped (autodetect)");
    else if (state < 0)
      dhs_print(" File is native");
  }
  // An entry index can be used again for another file, so a non-scratch open has to remove the
  // mark its predecessor may have left.
  if (IORG == 2 && ISTAT == 5)
    dhs.scratch_units.insert(INDU);
  else
    dhs.scratch_units.erase(INDU);
  W(INDU + ue::MXPHYS) = mxphys;
  W(INDU + ue::IPOS) = 1;
  W(INDU + ue::IUINP) = IU;
  W(INDU + ue::NWS) = NWS;
  W(INDU + ue::IORG) = IORG;
  W(INDU + ue::NWASY) = -1;
  W(INDU + ue::IUIDNT) = handle;
  return 0;
}

// The sign of IU picks the organisation: -12 opens unit 12 sequentially, 12 opens it direct, and 0
// counts as direct. IU is replaced by NEXT before anything can fail. NEXT itself is not advanced,
// so the caller must move it on before opening another file. The opened state stays in the local
// istat and does not reach the caller.
int32_t short_form(int32_t& IU, int32_t NWS, int32_t& MXLEN, std::string_view CNAME,
                   int32_t istat) {
  const int32_t iorg = IU < 0 ? 1 : 2;
  // INT32_MIN has no positive counterpart, so it is passed on negative and open_file refuses it
  // with -5.
  int32_t unit = IU == INT32_MIN ? IU : std::abs(IU);
  const int32_t indu = dhs.fil.NEXT;
  IU = indu;
  if (indu < 1) return argument_error(-1, "     INDU less equal 0 ", indu);
  return open_file(indu, NWS, MXLEN, unit, CNAME, istat, iorg);
}

}  // namespace

int32_t ICATMD(int32_t INDU, int32_t NWS, int32_t& MXLEN, int32_t IU, std::string_view CNAME,
               int32_t& ISTAT, int32_t IORG) {
  return open_file(INDU, NWS, MXLEN, IU, CNAME, ISTAT, IORG);
}

int32_t ICATSC(int32_t& IU, int32_t NWS, int32_t& MXLEN) {
  return short_form(IU, NWS, MXLEN, "", cat_scratch);
}

int32_t ICAT00(int32_t& IU, int32_t NWS, int32_t& MXLEN, std::string_view CNAME) {
  return short_form(IU, NWS, MXLEN, CNAME, cat_unknown);
}

int32_t DAOP00(std::string_view CNAME, int32_t ISTAT) {
  const std::string name(rt::trim_right(CNAME));
  if (ISTAT != cat_new || name.empty()) return 0;
  int32_t error = 0, status = 0;
  platform::RenameOrRemove(name, name + ".bak", error, status);
  // A negative status is the failure signal; anything else, whatever RenameOrRemove did, lets the
  // caller go on.
  if (status >= 0) return 0;
  report_text(" *** ERROR ***, DAOP00 has detected CIO Rename  error:");
  report_errno(error);
  return -205;
}

}  // namespace tavik::support

/*
 * Opens, closes and renames files on numbered units, turns I/O statuses into numbers and texts,
 * and claims a scratch-file name. The opening variants adjust the mode or form and end in OPNFIL,
 * which builds the name with MAKFNM, moves a file aside through RENFIL for new output and opens
 * the unit. Runtime statuses pass through io_status_code, whose numbers IOSTXT looks up in
 * status_texts. The scratch name lives in the shared file_open_state: TMPNAM fills it once, and an
 * exit handler removes the file.
 */
#include "support/run/file_open.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>

#include "runtime/numeric_text.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/named_values.hpp"
#include "support/run/process_services.hpp"
#include "support/run/program_entry.hpp"
#include "support/run/system_queries.hpp"
#include "support/run/text_utils.hpp"

namespace tavik::support {

namespace {

// Runs at normal process exit through std::atexit. The name is held as a fixed 80-character field,
// so it is trimmed before the removal.
void remove_scratch_marker() {
  if (file_open_state.scratch_name)
    std::remove(std::string(rt::trim_right(*file_open_state.scratch_name)).c_str());
}

// The status texts, in table order.
constexpr std::pair<int32_t, const char*> status_texts[] = {
    {21, "DUPLICATE FILE SPECIFICATIONS"},
    {22, "INPUT RECORD TOO LONG"},
    {23, "BACKSPACE ERROR"},
    {24, "END-OF-FILE DURING READ"},
    {25, "RECORD NUMBER OUTSIDE RANGE"},
    {26, "OPEN OR DEFINE FILE REQUIRED"},
    {27, "TOO MANY RECORDS IN I/O STATEMEMT"},
    {28, "CLOSE ERROR"},
    {29, "FILE NOT FOUND"},
    {30, "OPEN FAILURE"},
    {31, "MIXED FILE ACCESS MODE"},
    {32, "INVALID LOGICAL UNIT NUMBER"},
    {33, "ENDFILE ERROR"},
    {34, "UNIT ALREADY OPEN"},
    {35, "SEGMENTED RECORD FORMAT ERROR"},
    {36, "ATTEMPT TO ACCESS NON-EXISTENT RECORD"},
    {37, "INCONSISTENT RECORD LENGTH"},
    {38, "ERROR DURING WRITE"},
    {39, "ERROR DURING READ"},
    {40, "RECURSIVE I/O OPERATION"},
    {41, "INSUFFICIENT VIRTUAL MEMORY"},
    {42, "NO SUCH DEVICE"},
    {43, "FILE NAME SPECIFICATION ERROR"},
    {44, "INCONSISTENT RECORD TYPE"},
    {45, "KEYWORD VALUE ERROR IN OPEN STATEMENT"},
    {46, "INCONSISTENT OPEN/CLOSE PARAMETERS"},
    {47, "WRITE TO READONLY FILE"},
    {48, "INVALID ARGUMENT TO FORTRAN RUN-TIME LIBRARY"},
    {49, "INVALID KEY SPECIFICATION"},
    {50, "INCONSISTENT KEY CHANGE OR DUPLICATE KEY"},
    {51, "INCONSISTENT FILE ORGANIZATION"},
    {52, "SPECIFIED RECORD LOCKED"},
    {53, "NO CURRENT RECORD"},
    {54, "REWRITE ERROR"},
    {55, "DELETE ERROR"},
    {56, "UNLOCK ERROR"},
    {57, "FIND ERROR"},
    {59, "LIST-DIRECTED I/O SYNTAX ERROR"},
    {60, "INFINITE FORMAT LOOP"},
    {61, "FORMAT/VARIABLE-TYPE MISMATCH"},
    {62, "SYNTAX ERROR IN FORMAT"},
    {63, "OUTPUT CONVERSION ERROR"},
    {64, "INPUT CONVERSION ERROR"},
    {66, "OUTPUT STATEMENT OVERFLOWS RECORD"},
    {67, "INPUT STATEMENT REQUIRES TOO MUCH DATA"},
    {68, "VARIABLE FORMAT EXPRESSION VALUE ERROR"},
    {600, "ACCESS NOT ALLOWED"},
    {601, "FILE ALREADY EXISTS"},
    {602, "FILE NOT FOUND"},
    {603, "TOO MANY OPEN FILES"},
    {605, "ILLEGAL STRUCTURE FOR UNFORMATTED FILE"},
    {607, "FILE READ-ONLY OR LOCKED AGAINST WRITING"},
    {608, "NO SPACE LEFT ON DEVICE"},
    {612, "FILE NOT OPEN FOR READING OR FILE LOCKED"},
    {613, "END OF FILE ENCOUNTERED"},
    {616, "INVALID NUMBER IN INPUT"},
};

std::string right_int(int32_t value, int32_t width) {
  std::string text;
  int32_t nchar = 0;
  INTTXT(value, "R", text, width, nchar);
  return text;
}

}  // namespace

// Apart from 0, the numbers listed here are keys of status_texts, so a changed number needs a
// matching row there. A missing file gives 29, which IOSTXT shows as FILE NOT FOUND. Unlisted
// codes pass through unchanged and may have no text.
int32_t io_status_code(const rt::IoStatus& status) {
  switch (status.code) {
    case rt::IOSTAT_OK:
      return 0;
    case rt::IOSTAT_END:
      return 24;
    case rt::IOERR_BAD_UNIT:
      return 32;
    case rt::IOERR_ALREADY_OPEN:
      return 34;
    case rt::IOERR_NO_FILE:
      return 29;
    case rt::IOERR_FILE_EXISTS:
      return 601;
    case rt::IOERR_OS:
      return 30;
    case rt::IOERR_BAD_SPEC:
      return 45;
    case rt::IOERR_WRONG_MODE:
      return 31;
    case rt::IOERR_READ_ONLY:
      return 47;
    case rt::IOERR_FORMAT:
      return 62;
    case rt::IOERR_BAD_VALUE:
      return 64;
    case rt::IOERR_SHORT_RECORD:
      return 67;
    case rt::IOERR_CORRUPT_RECORD:
      return 605;
    case rt::IOERR_BAD_RECORD_NUMBER:
      return 25;
    case rt::IOERR_RECORD_TOO_LONG:
      return 22;
    case rt::IOERR_NAMELIST:
      return 39;
    default:
      return status.code;
  }
}

// Each part loses its trailing blanks before joining, so padded fields leave no gaps: a padded
// prefix run, the name a and the extension .dat give runa.dat.
std::string MAKFNM(std::string_view prefix, std::string_view name, std::string_view ext,
                   size_t length) {
  std::string fn;
  fn.append(rt::trim_right(prefix));
  fn.append(rt::trim_right(name));
  fn.append(rt::trim_right(ext));
  return rt::fixed(fn, length);
}

void RENFIL(std::string_view old_name, std::string_view new_name, int32_t& ist) {
  const std::string_view from = rt::trim_right(old_name);
  const std::string_view to = rt::trim_right(new_name);
  // Longer names are refused with -2 before any rename is tried.
  if (from.size() > 255 || to.size() > 255) {
    ist = -2;
    return;
  }
  RenameFileChars(to_char_words(from), static_cast<int32_t>(from.size()), to_char_words(to),
                  static_cast<int32_t>(to.size()), ist);
}

void OPNFIL(int32_t unit, std::string_view prefix, std::string_view name, std::string_view ext,
            std::string_view mode, std::string_view form, int32_t& ierr) {
  const std::string fn(rt::trim_right(MAKFNM(prefix, name, ext, 255)));

  std::string f = rt::fixed(form, 20);
  int64_t recl = 0;
  // The form may carry a record length in the four characters after an equals sign:
  // UNFORMATTED=512 gives the length 512 and, once the tail is blanked, the form word UNFORMATTED.
  if (const size_t eq = f.find('='); eq != std::string::npos) {
    int64_t value = 0;
    if (!rt::parse_fortran_integer(f.substr(eq + 1, 4), value)) {
      // The record length cannot be read: a read error of the form word.
      ierr = io_status_code(rt::IoStatus::error(rt::IOERR_BAD_VALUE, "record length"));
      return;
    }
    recl = value;
    f.replace(eq, std::string::npos, std::string(f.size() - eq, ' '));
  }
  std::string_view form_word = rt::trim_right(f);
  if (form_word == "IEEE-UNFORMATTED") form_word = "UNFORMATTED";

  const std::string_view m = rt::trim_right(mode);
  rt::OpenSpec open_spec;
  open_spec.file = fn;
  bool rotate = false;
  if (m == "OLD") {
    open_spec.status = rt::FileStatus::Old;
  } else if (m == "READ") {
    open_spec.status = rt::FileStatus::Old;
    open_spec.action = rt::Action::Read;
  } else if (m == "APPEND") {
    open_spec.status = rt::FileStatus::Old;
    open_spec.position = rt::Position::Append;
  } else if (m == "NEW" || m == "PRINT") {
    open_spec.status = rt::FileStatus::New;
    rotate = true;
  } else if (m == "SCRATCH") {
    open_spec.status = rt::FileStatus::Scratch;
    // A scratch unit is opened without a name, so the name parts passed in have no effect.
    open_spec.file.clear();
  } else if (m == "UNKNOWN") {
    open_spec.status = rt::FileStatus::Unknown;
  } else {
    // An unknown mode word opens nothing and leaves ierr as the caller set it.
    return;
  }

  // The rename comes before the open because status New is for a name not yet in use: out.dat is
  // moved to out.dat.bak first.
  if (rotate && !fn.empty()) {
    int32_t ist = 0;
    RENFIL(fn, fn + ".bak", ist);
    // Only -1 stops the run; after other results, such as the -2 for a name that is too long, the
    // open is still tried.
    if (ist == -1) {
      ShowMessageBox(102, "RENAME FILE as .BAK FAILED: " + rt::fixed(fn, 90));
      exit_program(1);
    }
  }

  const std::optional<rt::Form> parsed_form = rt::parse_form(form_word);
  if (!parsed_form) {
    ierr = io_status_code(rt::IoStatus::error(rt::IOERR_BAD_SPEC, "form"));
    return;
  }
  open_spec.form = *parsed_form;
  open_spec.recl = recl > 0 ? recl : 0;
  ierr = io_status_code(rt::open_unit(unit, open_spec));
  // An APPEND unit has to stay at the end of the file; a rewind would put its next write at the
  // start.
  if (ierr == 0 && m != "APPEND") rt::rewind_unit(unit);
}

// Returns a phrase to be put after the file name. The last text is what remains when the file
// exists and is a regular one.
std::string input_file_problem(std::string_view name) {
  const std::string kind = rt::file_kind(name);
  if (kind.empty()) return "does not exist";
  if (kind != "a regular file") return "is " + kind + ", not a regular file";
  return "cannot be opened for reading";
}

// The first check that applies gives the answer, from the folder down to the file itself, and
// fallback is returned when none explains the failure. The error_code overloads report trouble
// through ec instead of throwing.
std::string output_file_problem(std::string_view name, bool exists_refused,
                                std::string_view fallback) {
  namespace fs = std::filesystem;
  const std::string n(rt::trim_right(name));
  std::error_code ec;
  if (!n.empty() && (n.back() == '/' || fs::is_directory(n, ec)))
    return "is a directory, not a file";
  fs::path dir = fs::path(n).parent_path();
  const std::string shown = dir.empty() ? std::string(".") : dir.string();
  if (!dir.empty()) {
    // The nearest part of the path that exists tells a missing folder from a file in the way.
    fs::path p = dir;
    while (!p.empty() && !fs::exists(p, ec)) p = p.parent_path();
    // For a/b/out.dat where a is a plain file, the walk up stops at a and names it. Where a is a
    // folder without b, this test passes and the next one reports the missing folder a/b.
    if (!p.empty() && !fs::is_directory(p, ec))
      return "lies under " + p.string() + ", which is not a folder";
    if (!fs::is_directory(dir, ec)) return "lies in the folder " + shown + ", which does not exist";
  }
  if (exists_refused && fs::exists(n, ec)) return "exists already";
  // errno is read directly after the failed access call, before another call can change it. Only
  // permission causes are reported here; others fall through to the next check.
  if (::access(dir.empty() ? "." : dir.c_str(), W_OK) != 0 &&
      (errno == EACCES || errno == EROFS || errno == EPERM))
    return "cannot be written: permission denied in the folder " + shown;
  // The file is tested on its own because a write-protected file can lie in a writable folder.
  if (fs::exists(n, ec) && ::access(n.c_str(), W_OK) != 0 &&
      (errno == EACCES || errno == EROFS || errno == EPERM))
    return "cannot be written: permission denied";
  return std::string(fallback);
}

void OPNOLD(int32_t unit, std::string_view prefix, std::string_view name, std::string_view ext,
            std::string_view mode, std::string_view form, int32_t& ierr) {
  std::string m = rt::fixed(mode, 10);
  // A blank mode counts as OLD; the other words keep the meaning OPNFIL gives them.
  if (rt::trimmed_length(m) == 0) m = "OLD";
  OPNFIL(unit, prefix, name, ext, m, form, ierr);
}

void OPNRDF(int32_t unit, std::string_view prefix, std::string_view name, std::string_view ext,
            std::string_view mode, std::string_view form, int32_t& ierr) {
  // OLD is narrowed to READ, so OPNFIL asks for read access only; other modes pass unchanged.
  const std::string_view m = rt::trim_right(mode) == "OLD" ? std::string_view("READ") : mode;
  OPNFIL(unit, prefix, name, ext, m, form, ierr);
}

void OPNFMT(int32_t unit, std::string_view prefix, std::string_view name, std::string_view ext,
            std::string_view mode, int32_t& ierr) {
  // NEW and PRINT take the same branch in OPNFIL, so both move an existing file aside.
  const std::string_view m = rt::trim_right(mode) == "NEW" ? std::string_view("PRINT") : mode;
  OPNFIL(unit, prefix, name, ext, m, "FORMATTED", ierr);
}

void CLSUNI(int32_t unit, int32_t& ist) {
  ist = io_status_code(rt::close_unit(unit));
}

void CLSUNT(int32_t unit, int32_t& ist) {
  ist = io_status_code(rt::close_unit(unit));
}

void DUMRTN(std::string_view, std::string_view, std::string_view, std::string_view) {}

void IOSTXT(int32_t ios, std::string& text) {
  // The size of text on entry is the field width to fill; an empty string gets 72 characters.
  const size_t len = text.empty() ? 72 : text.size();
  text = std::string(len, ' ');
  const std::string key = right_int(ios, 6);
  for (const auto& [code, message] : status_texts) {
    if (right_int(code, 6) == key) {
      text = rt::fixed(rt::fixed(key + ":" + message, 72), len);
      return;
    }
  }
  text = rt::fixed("OPERATING SYSTEM MESSAGE NO.:", len);
  // The message takes 29 characters and a blank follows, so the number goes in from position 30
  // and needs a field of at least 36. Code 58, which has no row, ends here.
  if (len >= 36) text.replace(30, 6, key);
}

std::string TMPNAM() {
  // One name serves the whole process: later calls return it without creating another file.
  if (file_open_state.scratch_name) return *file_open_state.scratch_name;
  std::string dir(80, ' ');
  ENVVAL("TMPDIR", dir);
  std::string d(rt::trim_right(dir));
  // With no directory text the name stays relative to the current directory.
  if (!d.empty()) d += '/';
  std::string user = USRNAM();
  if (user.empty()) user = "TMP";
  int32_t process_id = 0;
  QueryProcessId(process_id);
  const std::string pid = std::to_string(process_id);
  // The process id is padded to 10 digits and its last four go into the name: 12345 becomes
  // 0000012345 and gives 2345. The min keeps the unsigned count of zeros from wrapping for a
  // longer text.
  const std::string digits = std::string(10 - std::min<size_t>(pid.size(), 10), '0') + pid;
  const std::string base(rt::trim_right(MAKFNM(d, user, digits.substr(6, 4), 80)));

  // The name is claimed by creating a file of it exclusively, with a random
  // suffix, so that no other user can guess it and plant a file first. A
  // name that cannot be claimed is never handed out.
  if (base.size() + 6 > 80) {
    ShowMessageBox(102, "TMPNAM: the scratch-file prefix " + base +
                            " leaves no room for its 6-character random suffix in 80 characters");
    exit_program(1);
  }
  std::string templ = base + "XXXXXX";
  // mkstemp overwrites the X characters in templ, so templ is the real name from here on. The file
  // stays after its descriptor is closed and keeps the name claimed.
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) {
    ShowMessageBox(102,
                   "TMPNAM: cannot create a scratch file " + templ + ": " + std::strerror(errno));
    exit_program(1);
  }
  ::close(fd);
  // Stored before the handler is registered, because the handler reads it from the shared state.
  // The early return at the top keeps the registration to one.
  file_open_state.scratch_name = rt::fixed(templ, 80);
  std::atexit(remove_scratch_marker);
  return *file_open_state.scratch_name;
}

}  // namespace tavik::support

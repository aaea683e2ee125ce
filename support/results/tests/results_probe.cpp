// results_probe: the check program of the results-file layer.
//
//   results_probe [BUF=n] write FORM FILE [IREF]
//   results_probe [LENREC=n] read FILE
//
// Start-up as the interface-file toolkit does it: the data handling system
// with 100 CD-arrays and one MD-file reserved (unit 0), its unit in MDUNIT,
// the scratch-array registry. Records travel as lines "NAME h1 h2 ...", the
// words as 8-digit hexadecimal bit patterns (h1 = the record's length).
//
// write: FORM QIN, FEM, FEM24 or QIU. Each input record goes out with PRES73
// in a piece of at most BUF words (default 1028), the rest with PREM73 in
// pieces of at most BUF. QIN: a new database, at the end the unfinished
// tables completed, the groups registered as superelement IREF (default 1).
// FEM24 first writes the card "FORMAT24" (2.0, 24.16) and sets the width 24.
// read: a database (".QIN") is opened READ, its first superelement selected
// and every group walked; a card or record file (".QIU" unformatted, other
// names formatted) is read to its end. Each record in at most LENREC words
// (default 1028), the rest with GREM73; printed in the input's line form,
// control cards left out.
// Messages go to standard error. Exit 0, or 2 after a negative flag.

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/results/pointer_tables.hpp"
#include "support/results/record_access.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/record_writers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/superelements.hpp"
#include "support/results/tests/layer_start.hpp"
#include "support/results/toolkit_registry.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"
#include "support/run/run_outputs.hpp"

namespace {

using namespace tavik::support;
namespace rt = tavik::rt;

// Turns the command line into one write or one read and passes records between text lines and a
// results file. run() picks the command; write_command() prepares the output and lets
// write_records() consume standard input, while read_command() calls read_one() until the input
// ends. All of them work on the library's global state, which start_up() must set before any other
// library call. Functions that return int give the exit status: 0 to go on, anything else is
// handed straight up to main().
constexpr int error_status = 2;
constexpr int32_t file_unit = 20;
constexpr int32_t md_file = 1;
// start_results_layer() stores this unit in MDUNIT[1], the place that belongs to md_file, so the
// two constants go together.
constexpr int32_t md_unit = 12;

// Reports and returns the status in one step, so that a caller can write return usage_error(...)
// and leave.
int usage_error(const std::string& text) {
  std::cerr << "ERROR: results_probe: " << text << "\n";
  return error_status;
}

int flag_error(const std::string& routine, int32_t flag) {
  std::cerr << "ERROR: results_probe: " << routine << " answered " << flag << "\n";
  return error_status;
}

// The whole text must be a number: 12x, an empty text and a value beyond 64 bits all give nullopt.
std::optional<int64_t> parse_int(std::string_view t) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// At most eight digits, so the value cannot overflow 32 bits. A 0x prefix is refused: parsing
// stops at the x, and the end test then fails.
std::optional<uint32_t> parse_hex(std::string_view t) {
  uint32_t v = 0;
  if (t.empty() || t.size() > 8) return std::nullopt;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// The words are views into line and hold only while that text is unchanged. A carriage return
// counts as a separator, so lines ending in CR LF give the same words.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while ((at = line.find_first_not_of(" \t\r", at)) != std::string_view::npos) {
    const size_t end = line.find_first_of(" \t\r", at);
    out.push_back(line.substr(at, end - at));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return out;
}

// The message units are set first, so that whatever the start of the layer reports goes to unit 0
// already and stays out of the printed records.
void start_up() {
  dhs.safe.IW = 0;
  int32_t in = 5, out = 0, stars = 5, star_unit = 0;
  UNITPR(1, in, out);
  MESSAG(0, stars, star_unit);
  start_results_layer(md_unit);
}

std::string name8(std::string_view n) {
  return group_name(n);
}

// The references of a record on the output file, as the writer takes them.
std::vector<int32_t> references_of(const std::string& name, const std::vector<float>& w) {
  int32_t IND = 0, NREF = 0, IREC = 0, flag = 0;
  IDGO73(name, IND, NREF, IREC, flag);
  // A group the output does not know is treated as having one reference.
  if (flag == rf::UNKNOWN_GROUP) NREF = 1;
  // k counts words from 1, as record descriptions do. A word beyond the end of a short record is
  // taken as 0.
  auto word = [&](size_t k) {
    return k <= w.size() ? static_cast<int32_t>(std::lround(w[k - 1])) : 0;
  };
  // The single 0 stands for no reference; write_records() turns it into a reference count of 0 for
  // PREM73.
  if (NREF == 0) return {0};
  if (NREF == 1) return {IREC == 3 ? word(3) : word(2)};
  // With IREC 5 the second reference is word 6: {9, 1, 0, 0, 0, 3, ...} gives 1 and 3. For other
  // kinds it is word 3.
  if (NREF == 2) return {word(2), IREC == 5 ? word(6) : word(3)};
  return {word(2), word(3), word(4)};
}

int write_records(int32_t buf) {
  std::string line;
  for (int64_t number = 1; std::getline(std::cin, line); ++number) {
    const auto w = words_of(line);
    // Blank lines are skipped but still counted, so the number in a message matches the line in
    // the input.
    if (w.empty()) continue;
    const std::string where = "input line " + std::to_string(number) + ": ";
    if (w.size() < 2 || w[0].size() > 8) return usage_error(where + "expected \"NAME h1 h2 ...\"");
    const std::string name = name8(w[0]);
    std::vector<float> rec;
    for (size_t k = 1; k < w.size(); ++k) {
      const auto v = parse_hex(w[k]);
      if (!v) return usage_error(where + "not a hexadecimal word: " + std::string(w[k]));
      // The bits are taken as they are, with no conversion of the number, which keeps every value
      // exact.
      rec.push_back(std::bit_cast<float>(*v));
    }
    const int32_t n = static_cast<int32_t>(rec.size());
    // The first piece is the whole record when it fits in buf; the loop further down then has
    // nothing to do.
    int32_t piece = std::min(n, buf), flag = 0;
    std::vector<float> part(rec.begin(), rec.begin() + piece);
    PRES73(name, piece, part, piece, flag);
    if (flag < 0) return flag_error("PRES73", flag);
    if (flag == rf::RECORD_EXISTS) {
      // A positive answer: the database keeps its first record of these
      // references and the run goes on without this one.
      std::cerr << "WARNING: results_probe: " << where << name << " is in the database already ("
                << flag << "); the line is not written\n";
      continue;
    }
    // Counting goes on from piece as it stands after PRES73.
    int32_t written = piece;
    const std::vector<int32_t> refs = references_of(name, rec);
    // VETRAK marks the output slot as a database, where PREM73 is given the length of the whole
    // record; a sequential file is given the length of the piece.
    const bool addressable =
        results_layer.slots.RFFORM[static_cast<size_t>(results_layer.slots.ISLOUT)] == "VETRAK";
    while (written < n) {
      int32_t size = std::min(buf, n - written);
      // For 2000 words and buf 37 the first turn passes 2000 to a database and 37 to a sequential
      // file, both starting at word 38. The larger of the count in the record and the words on the
      // line is used, so the length never falls below what is sent.
      const int32_t nwg =
          addressable ? std::max(static_cast<int32_t>(std::lround(rec[0])), n) : size;
      std::vector<float> more(rec.begin() + written, rec.begin() + written + size);
      PREM73(name, nwg, refs,
             static_cast<int32_t>(refs.size() == 1 && refs[0] == 0 ? 0 : refs.size()), written + 1,
             more, size, flag);
      if (flag < 0) return flag_error("PREM73", flag);
      // PREM73 reports in size what it took. Without this test an answer of 0 would repeat the
      // same piece for ever.
      if (size <= 0) return usage_error(where + "the record makes no progress");
      written += size;
    }
  }
  return 0;
}

int write_command(const std::string& form, const std::string& file, int32_t iref, int32_t buf) {
  start_up();
  if (dhs.safe.IERR < 0) return flag_error("OPEN00", dhs.safe.IERR);
  int32_t flag = 0;
  if (form == "QIN") {
    std::string status = "NEW";
    OPEN73(md_file, "", file, "", status);
    // OPEN73 answers through status, not through a flag, so the -1 in the message is supplied
    // here.
    if (status == "ERROR") return flag_error("OPEN73", -1);
    if (const int st = write_records(buf); st != 0) return st;
    // A reference to the live directory, not a copy, so the loop sees the groups that
    // write_records() has just made. Entries count from 1.
    const DGRDIR& d = results_layer.dir;
    for (int32_t b = 1; b <= d.NGROUP; ++b) {
      // A negative NWALL marks a table still unfinished; the others need no completion. This has
      // to come before the superelement is registered and the database closed.
      if (d.entry[static_cast<size_t>(b)].NWALL >= 0) continue;
      PTCL73(d.DGRNAM[static_cast<size_t>(b)], flag);
      if (flag < 0) return flag_error("PTCL73", flag);
    }
    PSEL73(iref, flag);
    if (flag < 0) return flag_error("PSEL73", flag);
    RSEL73(flag);
    if (flag < 0) return flag_error("RSEL73", flag);
    CLOS73(0, flag);
    if (flag < 0) return flag_error("CLOS73", flag);
    return 0;
  }
  const bool unformatted = form == "QIU";
  if (!unformatted && form != "FEM" && form != "FEM24") return usage_error("unknown form " + form);
  const rt::IoStatus st =
      open_output(file_unit, file, unformatted ? rt::Form::Unformatted : rt::Form::Formatted);
  if (!st.ok()) return usage_error(st.message);
  int32_t zero = 0, unit = file_unit;
  SRES73(zero, "DEFAULT", unit, unformatted ? "UNFORMATTED" : "FORMATTED", 0, flag);
  // Stricter than the checks elsewhere: a positive answer is refused here as well, because records
  // must not go to a slot that was not set as asked.
  if (flag != 0) return flag_error("SRES73", flag);
  if (form == "FEM24") {
    // The card goes out before WIDTH is changed, so it is written at the width in force until then
    // and only the records after it use 24. In the other order a reader would meet wide fields
    // before the card that announces them.
    std::vector<float> card{2.0f, 24.16f, 0.0f, 0.0f};
    int32_t nrec = 4;
    PRES73("FORMAT24", 4, card, nrec, flag);
    if (flag < 0) return flag_error("PRES73", flag);
    results_layer.slots.WIDTH[static_cast<size_t>(results_layer.slots.ISLOUT)] = 24;
  }
  if (const int s = write_records(buf); s != 0) return s;
  CLOS73(0, flag);
  if (flag < 0) return flag_error("CLOS73", flag);
  // A failure to close the unformatted file ends in status 2, so that a file not fully written
  // does not pass as a success.
  if (unformatted && !close_output_reported(file_unit, 0, "results_probe")) return error_status;
  return 0;
}

void print_record(const std::string& name, const std::vector<float>& words) {
  std::string line(rt::trim_right(name));
  char hex[10];
  for (float v : words) {
    // A blank, eight digits and the closing null make exactly the 10 characters of hex. The output
    // can be fed back to the write command.
    std::snprintf(hex, sizeof hex, " %08X", std::bit_cast<uint32_t>(v));
    line += hex;
  }
  std::cout << line << "\n";
}

// One record: the first piece, then GREM73 until it is whole.
int read_one(std::string& name, int32_t lenrec, int32_t& flag, bool addressable, bool& printed) {
  // A return of 0 with printed still false means that no record came, either at an end or after a
  // control card; the caller tells them apart by flag.
  printed = false;
  std::vector<float> buf(static_cast<size_t>(std::max(lenrec, 1)));
  int32_t NWR = 0, cap = lenrec;
  GREC73(name, NWR, buf, cap, flag);
  // The end of the file is a negative flag but a normal finish, so it is let through as 0.
  if (flag < 0) return flag == rf::ERR_END_OF_FILE ? 0 : flag_error("GREC73", flag);
  if (flag == rf::END_OF_GROUP || flag == rf::END_OF_FILE_DATA || flag == rf::END_OF_SUPERELEMENT ||
      flag == rf::FORMAT24_READ)
    return 0;
  // The clamp keeps the copy inside buf whatever word count comes back.
  std::vector<float> rec(buf.begin(), buf.begin() + std::clamp(NWR, 0, lenrec));
  int32_t IND = 0, NREF = 0, IREC = 0, look = 0;
  IDGR73(name, IND, NREF, IREC, look);
  std::vector<int32_t> refs{0, 0, 0};
  if (addressable && IND > 0) {
    // The directory is addressed by word with 18 words to an entry: IND 1 to 18 give entry 1 and
    // IND 19 gives (19 + 17) / 18 = 2. The entry's three values serve as the references for
    // GREM73.
    const DirectoryEntry& e = results_layer.dir.entry[static_cast<size_t>((IND + 17) / 18)];
    refs = {e.IDSEQ, e.IWPOS2, e.IWPOS3};
  }
  int32_t more = flag;
  while (more == rf::RECORD_CUT) {
    // n words are held already, so the next piece starts at n + 1; c and got are set anew each
    // turn because the call may change them.
    int32_t n = static_cast<int32_t>(rec.size()), c = lenrec, got = n;
    GREM73(name, got, refs, NREF, n + 1, buf, c, more);
    if (more < 0) return flag_error("GREM73", more);
    // The count from GREM73 has two meanings. For a database or a counted record it is the words
    // of this piece; for other sequential records it is the total so far. With 30 words held, 30
    // in the first case and 60 in the second both mean 30 fresh words.
    const bool counted =
        !addressable && (IREC == 0 || IREC == 1) && name != "TEXT    " && name != "DATE    ";
    const int32_t fresh = addressable || counted ? got : got - n;
    // A record still cut but bringing nothing new would keep the loop running for ever.
    if (fresh <= 0 && more == rf::RECORD_CUT)
      return usage_error("GREM73 makes no progress on " + name);
    rec.insert(rec.end(), buf.begin(), buf.begin() + std::clamp(fresh, 0, lenrec));
  }
  // An open-ended or text record read in pieces carries its whole count.
  if (!addressable && !rec.empty() && IREC != 0 && IREC != 1)
    rec[0] = static_cast<float>(rec.size());
  print_record(name, rec);
  printed = true;
  return 0;
}

int read_command(const std::string& file, int32_t lenrec) {
  start_up();
  if (dhs.safe.IERR < 0) return flag_error("OPEN00", dhs.safe.IERR);
  int32_t flag = 0;
  // The last four characters decide the form, compared in upper case, so .qin and .QIN are treated
  // alike; a shorter name is compared whole.
  const std::string ext = file.size() >= 4 ? file.substr(file.size() - 4) : file;
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  if (upper(ext) == ".QIN") {
    std::string status = "READ";
    OPEN73(md_file, "", file, "", status);
    if (status == "ERROR") return flag_error("OPEN73", -1);
    int32_t iref = 0;
    CSEL73(iref, flag);
    // REFERENCE_NOT_FOUND is tested by name beside the negative flags, as there is then no
    // superelement whose groups could be walked.
    if (flag < 0 || flag == rf::REFERENCE_NOT_FOUND) return flag_error("CSEL73", flag);
    const DGRDIR& d = results_layer.dir;
    // The names are collected before any record is read, so the walk does not depend on the
    // directory staying as it is. Blank names are left out.
    std::vector<std::string> names;
    for (int32_t b = 1; b <= d.NGROUP; ++b)
      if (!rt::trim_right(d.DGRNAM[static_cast<size_t>(b)]).empty())
        names.push_back(d.DGRNAM[static_cast<size_t>(b)]);
    for (std::string name : names) {
      RWND73(name, 0, flag);
      if (flag < 0) return flag_error("RWND73", flag);
      // A group with no records is not an error; the walk goes on with the next name.
      if (flag == rf::END_OF_GROUP) continue;
      for (int64_t guard = 0;; ++guard) {
        // A fresh copy each turn, since read_one() takes the name by reference and may change it.
        // Here the name asks for a group, while on a sequential file it starts empty and is filled
        // in.
        std::string n = name;
        bool printed = false;
        if (const int st = read_one(n, lenrec, flag, true, printed); st != 0) return st;
        // Nothing printed ends this group, not the run.
        if (!printed) break;
      }
    }
    CLOS73(0, flag);
    return flag < 0 ? flag_error("CLOS73", flag) : 0;
  }
  const bool unformatted = upper(ext) == ".QIU";
  rt::OpenSpec spec;
  spec.file = file;
  spec.status = rt::FileStatus::Old;
  spec.form = unformatted ? rt::Form::Unformatted : rt::Form::Formatted;
  spec.action = rt::Action::Read;
  const rt::IoStatus st = rt::open_unit(file_unit, spec);
  if (!st.ok()) return usage_error(st.message);
  int32_t unit = file_unit, zero = 0;
  SRES73(unit, unformatted ? "UNFORMATTED" : "FORMATTED", zero, "DEFAULT", 0, flag);
  if (flag != 0) return flag_error("SRES73", flag);
  while (true) {
    std::string name;
    bool printed = false;
    if (const int s = read_one(name, lenrec, flag, false, printed); s != 0) return s;
    // The loop stops on the end flags and not on printed: a FORMAT24 card prints nothing either,
    // yet the records follow it.
    if (flag == rf::END_OF_FILE_DATA || flag == rf::ERR_END_OF_FILE) break;
  }
  (void)rt::close_unit(file_unit);  // an input: nothing to lose
  return 0;
}

int run(int argc, char** argv) {
  int32_t buf = 1028, lenrec = 1028;
  int k = 1;
  for (; k < argc; ++k) {
    const std::string_view a(argv[k]);
    const size_t eq = a.find('=');
    // Parameters stand before the command. The first argument without an equals sign ends them, so
    // later arguments may contain one.
    if (eq == std::string_view::npos) break;
    const auto v = parse_int(a.substr(eq + 1));
    // The upper limit keeps the value within 32 bits for the casts below, and the lower one makes
    // each piece hold at least one word.
    if (!v || *v < 1 || *v > 100000000)
      return usage_error("not a positive count: " + std::string(a));
    if (a.substr(0, eq) == "BUF") {
      buf = static_cast<int32_t>(*v);
    } else if (a.substr(0, eq) == "LENREC") {
      lenrec = static_cast<int32_t>(*v);
    } else {
      return usage_error("unknown parameter " + std::string(a.substr(0, eq)));
    }
  }
  // The command needs both FORM and FILE after it; with fewer arguments control falls through to
  // the usage message at the end.
  if (k < argc && std::string_view(argv[k]) == "write" && k + 2 < argc) {
    int32_t iref = 1;
    if (k + 3 < argc) {
      const auto v = parse_int(argv[k + 3]);
      if (!v) return usage_error("IREF must be an integer");
      iref = static_cast<int32_t>(*v);
    }
    return write_command(argv[k + 1], argv[k + 2], iref, buf);
  }
  if (k < argc && std::string_view(argv[k]) == "read" && k + 1 < argc)
    return read_command(argv[k + 1], lenrec);
  return usage_error("usage: results_probe [BUF=n] write FORM FILE [IREF] | [LENREC=n] read FILE");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int status = run(argc, argv);
    // Called for failing statuses as well as for 0, but skipped when an exception leaves run().
    MACL02(0);
    return status;
  } catch (...) {
    // Any exception, such as a failed allocation, ends in the same status 2 as a reported error
    // instead of aborting the program.
    std::cerr << "ERROR: results_probe: stopped\n";
    return error_status;
  }
}

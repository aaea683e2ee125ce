// Results-file slots: choosing the input and output files (SRES73), opening
// an addressable file as a results file (OPEN73) and closing (CLOS73).

#include "support/results/result_files.hpp"

#include <cstdlib>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/datafile/accounts.hpp"
#include "support/datafile/catalogue.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/datafile/record_areas.hpp"
#include "support/results/control_area.hpp"
#include "support/results/layer_messages.hpp"
#include "support/results/pointer_tables.hpp"
#include "support/results/results_state.hpp"
#include "support/results/toolkit_registry.hpp"
#include "support/run/file_open.hpp"
#include "support/run/run_startup.hpp"

namespace tavik::support {

namespace {

ResultSlots& S() {
  return results_layer.slots;
}

// Puts slot F into the state the search in choose_side takes as free: number 0 and a blank form
// together. ISLIN, ISLOUT, RECSZ and RFSAVE are left alone, so a caller that wants the slot
// deselected must change the selection itself.
void free_slot(int32_t F) {
  ResultSlots& s = S();
  s.NUMSL[static_cast<size_t>(F)] = 0;
  s.RFFORM[static_cast<size_t>(F)].clear();
  s.RFCARD[static_cast<size_t>(F)] = std::string(8, ' ');
  s.SELREF[static_cast<size_t>(F)] = -1;
  s.SELHDR[static_cast<size_t>(F)] = 0;
  // A slot placed again starts at the default card width: a width left by
  // the previous file would misread the next one.
  s.WIDTH[static_cast<size_t>(F)] = 0;
  // Fresh objects drop a half-written card and any values read but not handed out; otherwise the
  // next file in this slot would continue a record of the last one.
  results_layer.writing[static_cast<size_t>(F)] = CardInProgress{};
  results_layer.reading[static_cast<size_t>(F)] = CardBeingRead{};
  directory_changed();  // a walk trusted on the slot's file ends here
}

std::string form_word(std::string_view form) {
  return std::string(rt::trim_right(form));
}

// Empties the directory by its count alone; the entries keep their old words. It also sets ICDPT,
// and since choose_side calls it only while ICDPT is 0, a second addressable file joins the
// existing directory instead of wiping it.
void start_directory() {
  DGRDIR& d = results_layer.dir;
  directory_changed();
  d.NGROUP = 0;
  d.IWALK = 1;
  d.ILSTIN = 0;
  // An NCDA of 49 gives array 7, and 50 gives 45. Neither is 0, which would mean not started.
  d.ICDPT = dhs.safe.NCDA < 50 ? 7 : 45;
}

// Reads the control area of an addressable input file: true when a
// "RESULTS" block is found (7341 otherwise).
bool holds_results(int32_t file, bool input_side) {
  const bool swapped = BYTFLG(0, file) > 0;
  ControlAreaWalk walk(file, swapped);
  ControlBlock b;
  while (true) {
    const ControlAreaWalk::Step step = walk.read(b);
    // Any step other than a block ends the walk without results. IERR is cleared because the
    // caller learns the outcome from the return value and a leftover error would be met by later
    // calls.
    if (step != ControlAreaWalk::Step::block) {
      if (step == ControlAreaWalk::Step::damaged && results_layer.dir.IPRSW > 0)
        layer_line("     MD-file:" + I(file, 5) + " control area is damaged at word" +
                   I(walk.at(), 11) + ": " + walk.cause() + ".");
      dhs.safe.IERR = 0;
      return false;
    }
    const std::string& key = b.keyword;
    if (key == "RESULTS ") {
      if (results_layer.dir.IPRSW > 0)
        layer_line("     MD-file:" + I(file, 5) + " is direct access Results file.");
      return true;
    }
    // This block does not lead to its neighbour: the walk jumps to an address taken from its data,
    // word 2 for a file of kind 2 and word 3 otherwise. All three words must be readable first.
    if (key == "IEXT    ") {
      std::vector<int32_t> d;
      if (!walk.data(b, 3, d)) {
        dhs.safe.IERR = 0;
        return false;
      }
      walk.go_to(file_kind(file) == 2 ? d[1] : d[2]);
      continue;
    }
    // An input file may have any of the five named blocks before "RESULTS", and they are stepped
    // over. On the output side every keyword but "IEND" enters here, yet only "VETRAK", "SCRATCH"
    // and "ALLOCATE" are stepped over; the others end the walk with false.
    if (key == "VETRAK  " || key == "SCRATCH " || key == "ALLOCATE" || key == "EXTEND  " ||
        key == "FILENAME" || (!input_side && key != "IEND    ")) {
      if (!input_side && key != "VETRAK  " && key != "SCRATCH " && key != "ALLOCATE") return false;
      walk.go_to(b.next());
      continue;
    }
    return false;  // "IEND" or another keyword: no results
  }
}

// Completes every unfinished table of the files of the two slots, so that
// what was written can be read.
void complete_tables(int32_t fin, int32_t fout) {
  DGRDIR& d = results_layer.dir;
  for (int32_t b = 1; b <= d.NGROUP; ++b) {
    const DirectoryEntry& e = d.entry[static_cast<size_t>(b)];
    // A negative NWALL marks a table still under construction. PTCL73 takes the group by name, so
    // the name is passed and not the entry number.
    if ((e.IFTAB == fin || e.IFTAB == fout) && e.NWALL < 0) {
      int32_t flag = 0;
      PTCL73(d.DGRNAM[static_cast<size_t>(b)], flag);
    }
  }
}

// One side of SRES73. Returns false when the call ends (7399).
bool choose_side(bool input, int32_t& N, std::string_view FORM, int32_t& IFLAG) {
  // The form is compared without trailing blanks. A negative N asks for release: -12 with "VETRAK"
  // looks for the slot that holds MD-file 12 and frees it. The result tells SRES73 whether to go
  // on, and SRES73 heeds it for the input side only.
  ResultSlots& s = S();
  StateWord<int32_t>& current = input ? s.ISLIN : s.ISLOUT;
  const std::string form = form_word(FORM);
  const std::string label = input ? "     Input  result file is " : "     Output result file is ";
  // Asking again for the file already selected returns before anything is reset, so its read-ahead
  // card, width and half-read record survive. A negative N cannot match here, because only numbers
  // that are not negative are stored.
  if (current >= 1 && s.RFFORM[static_cast<size_t>(current)] == form &&
      s.NUMSL[static_cast<size_t>(current)] == N)
    return true;
  int32_t found = 0, free = 0;
  // One pass finds both the slot that already holds the file and the first free one. Being free
  // takes number 0 and a blank form, so a slot placed with number 0 still counts as used.
  for (int32_t F = 1; F <= max_slots; ++F) {
    if (found == 0 && !form.empty() && s.RFFORM[static_cast<size_t>(F)] == form &&
        s.NUMSL[static_cast<size_t>(F)] == std::abs(N))
      found = F;
    if (free == 0 && s.NUMSL[static_cast<size_t>(F)] == 0 &&
        s.RFFORM[static_cast<size_t>(F)].empty())
      free = F;
  }
  const bool addressable = form == "VETRAK";
  if (found > 0) {
    if (N < 0) {
      free_slot(found);
      current = 0;
      return input;  // a freed output side ends the call
    }
    current = found;
  } else {
    if (free == 0) {
      IFLAG = rf::NO_FREE_SLOT;
      if (results_layer.dir.IPRSW > 0) layer_line("     MD-file:" + I(N, 5) + " is empty.");
      return false;
    }
    if (form == "FORMATTED" || form == "UNFORMATTED" || addressable) {
      // There is no slot to release for this number, so the side ends just as a successful release
      // would, with nothing selected or changed.
      if (N < 0) return input;
      current = free;
      if (addressable) {
        // The directory must be ready before groups of an addressable file can be entered;
        // sequential files do not need it here.
        if (results_layer.dir.ICDPT == 0) start_directory();
        const bool results = holds_results(N, input);
        // Missing results set 7341 but do not stop the selection: the slot is still filled below
        // and the file becomes the current input. For an output file the finding is not used, as a
        // new file has no results yet.
        if (input && !results) {
          IFLAG = rf::NO_RESULTS;
          if (results_layer.dir.IPRSW > 0) layer_line("     MD-file:" + I(N, 5) + " is empty.");
        }
        if (results_layer.dir.IPRSW > 0) layer_line(label + form + " MD-file" + I(N, 4));
      } else if (results_layer.dir.IPRSW > 0) {
        layer_line(label + form + " Fortran unit" + I(N, 4));
      }
      // The slot is cleared before it is filled, since a slot released through the last branch
      // below had only its number and form reset and may still hold a card or width.
      free_slot(free);
      s.NUMSL[static_cast<size_t>(free)] = N;
      s.RFFORM[static_cast<size_t>(free)] = form;
      directory_changed();
      // free_slot does not touch RECSZ, so both sides set the record size of 1024 words for an
      // unformatted file here.
      if (!input && form == "UNFORMATTED") s.RECSZ[static_cast<size_t>(free)] = 1024;
      if (input && form == "UNFORMATTED") s.RECSZ[static_cast<size_t>(free)] = 1024;
    } else if (form == "DEFAULT") {
      return true;
    } else if (form == "CURRENT") {
      // The caller's N is overwritten with the file number of the selected slot, or 0 when no slot
      // is selected.
      N = slot_file(current);
      return true;
    } else {
      // Any other word, a blank form included, releases the current slot. Clearing number and form
      // is enough for the search above to find it free, and the directory stamp moves because
      // look-ups depend on the slot's file.
      if (current >= 1) {
        s.NUMSL[static_cast<size_t>(current)] = 0;
        s.RFFORM[static_cast<size_t>(current)].clear();
        directory_changed();
      }
      return true;
    }
  }
  // Reading back from the file being written needs its pointer tables finished first. ISLOUT is
  // still the output slot of an earlier call here, because the input side is chosen first.
  if (input && current >= 1 && s.ISLOUT >= 1 &&
      s.RFFORM[static_cast<size_t>(s.ISLOUT)] == s.RFFORM[static_cast<size_t>(current)] &&
      s.NUMSL[static_cast<size_t>(s.ISLOUT)] == s.NUMSL[static_cast<size_t>(current)])
    complete_tables(s.NUMSL[static_cast<size_t>(current)], s.NUMSL[static_cast<size_t>(s.ISLOUT)]);
  return true;
}

}  // namespace

void SRES73(int32_t& NIN, std::string_view FORMIN, int32_t& NOUT, std::string_view FORMOUT,
            int32_t IPRINT, int32_t& IFLAG) {
  // The print switch is set before either side is chosen, since both print by it.
  IFLAG = 0;
  results_layer.dir.IPRSW = IPRINT;
  if (IPRINT >= 3) {
    layer_line("     Maintenance file is fortran unit" + I(dhs.safe.IW, 4) + " Printswitch" +
               I(IPRINT, 4));
    layer_line("     Input  result file is " + std::string(FORMIN) + " Fortran unit" + I(NIN, 4));
    layer_line("     Output result file is " + std::string(FORMOUT) + " Fortran unit" + I(NOUT, 4));
  }
  if (!S().started) {
    for (int32_t F = 1; F <= max_slots; ++F) free_slot(F);
    S().started = true;
  }
  // A false return, which means no free slot for the input, leaves the output side untouched.
  if (!choose_side(true, NIN, FORMIN, IFLAG)) return;
  // The output side has its own flag so that it cannot wipe the input's 7341. Only 7399 replaces
  // it: input without results and a good output returns 7341, but with no slot for the output the
  // call returns 7399.
  int32_t out_flag = 0;
  choose_side(false, NOUT, FORMOUT, out_flag);
  if (out_flag == rf::NO_FREE_SLOT) IFLAG = out_flag;
}

void OPEN73(int32_t IMD, std::string_view PREFIX, std::string_view NAME, std::string_view EXT,
            std::string& STATUS) {
  std::string file = std::string(rt::trim_right(PREFIX)) + std::string(rt::trim_right(NAME)) +
                     std::string(rt::trim_right(EXT));
  if (file.size() > 512) file.resize(512);
  // Element 0 of MDUNIT serves as the highest MD-file number allowed, and the units follow from
  // element 1. The test comes before IMD is used as an index below.
  const int32_t NMD = toolkit_registry.MDUNIT[0];
  if (IMD > NMD || IMD > 99) {
    layer_line(" Error from OPEN73: Could not open file.");
    layer_line(" File name: " + file);
    layer_line(" Illegal MD-file number=" + I(IMD, 5));
    STATUS = "ERROR";
    return;
  }
  if (IMD >= 1 && NWSI02(IMD) > 0) {
    MACL02(IMD);
    if (dhs.safe.IERR > 0) dhs.safe.IERR = 0;
  }
  // The word asked for is kept apart because MAOP02 gets status to change, while the choice
  // between input and output must rest on what the caller wanted.
  const std::string asked = std::string(rt::trim_right(STATUS)).substr(0, 7);
  std::string status = asked;
  const int32_t unit = IMD >= 1 ? toolkit_registry.MDUNIT[static_cast<size_t>(IMD)] : 0;
  MAOP02(IMD, 1, unit, file, status);
  if (dhs.safe.IERR < 0) {
    STATUS = "ERROR";
    layer_line(" Error from OPEN73: Could not open file.");
    layer_line(" File name: " + file);
    dhs.safe.IERR = 0;
    return;
  }
  STATUS = status;
  const bool reading = asked == "OLD" || asked == "READ";
  if (reading && rt::trim_right(status) == "EMPTY") {
    layer_line(" Warning from OPEN73: Old file is empty.");
    layer_line(" File name: " + file);
  }
  // SRES73 takes the file numbers by reference, so copies are passed. "DEFAULT" leaves the other
  // side's selection as it was.
  int32_t zero = 0, imd = IMD, flag = 0;
  if (reading) {
    SRES73(imd, "VETRAK", zero, "DEFAULT", 0, flag);
    STATUS = "RESULTS";
  } else {
    SRES73(zero, "DEFAULT", imd, "VETRAK", 0, flag);
  }
  results_layer.dir.IPRSW = 0;
}

// Addressable files go first: directory entries are released, then the MD-files closed. Formatted
// units follow, and last the run is ended if asked. An error in the addressable part returns at
// once, before the later steps.
void CLOS73(int32_t IOPT, int32_t& IFLAG) {
  IFLAG = 0;
  ResultSlots& s = S();
  // Slot 0, meaning nothing selected, reads as a blank form and so matches none of the words
  // tested below.
  const auto form = [&](int32_t F) {
    return F >= 1 ? s.RFFORM[static_cast<size_t>(F)] : std::string();
  };
  const int32_t in = s.ISLIN, out = s.ISLOUT;
  if (form(out) == "VETRAK" || form(in) == "VETRAK") {
    int32_t ip = 0, st = 0;
    CHNK73("", 1, 0, 0, ip, 0, st);
    DGRDIR& d = results_layer.dir;
    while (d.NGROUP > 0) {
      const int32_t b = d.NGROUP;
      DirectoryEntry& e = d.entry[static_cast<size_t>(b)];
      if (d.IPRSW >= 3)
        layer_line("     CLOS73, Release of data group, IDGR: " + d.DGRNAM[static_cast<size_t>(b)] +
                   I(e.NRTAB % 10, 8) + I(index_of_entry(b), 8) + I(e.NWALL, 8));
      // A table under construction has its own scratch array, which must be given back before the
      // entry is wiped and its number lost. ICDPT is the layer's shared array and stays.
      if (e.NWALL < 0 && e.IATAB > 0 && e.IATAB != d.ICDPT) {
        int32_t ierr = 0;
        SCRFRE(e.IATAB, ierr);
        if (ierr < 0) {
          IFLAG = rf::ERR_SCRATCH;
          layer_line(" *** ERROR CLOS73, FLAG=" + I(IFLAG, 6) + " Scratch array not located.");
          return;
        }
      }
      // The superelement list address and superelement number outlive the reset; everything else
      // in the entry returns to its defaults.
      const int32_t keep_list = e.IPSLST, keep_super = e.IRSUP;
      directory_changed();
      e = DirectoryEntry{};
      e.IPSLST = keep_list;
      e.IRSUP = keep_super;
      d.DGRNAM[static_cast<size_t>(b)] = std::string(8, ' ');
      // Both look-ups try the last hit first and check it only against max_groups, so a number
      // left here could point past the entries in use.
      d.ILSTIN = 0;
      d.ILSTOU = 0;
      d.NGROUP = b - 1;
    }
    // A failure is remembered and reported only after both files have been tried, and the slot is
    // freed in either case.
    int32_t failed = 0;
    auto close_md = [&](int32_t F) {
      MACL02(s.NUMSL[static_cast<size_t>(F)]);
      if (dhs.safe.IERR < 0) failed = dhs.safe.IERR;
      if (dhs.safe.IERR > 0) dhs.safe.IERR = 0;
      free_slot(F);
    };
    // When both sides hold one MD-file it is closed once; a second slot for it is only freed.
    if (form(in) == "VETRAK" && form(out) == "VETRAK" &&
        s.NUMSL[static_cast<size_t>(in)] == s.NUMSL[static_cast<size_t>(out)]) {
      close_md(out);
      if (in != out) free_slot(in);
    } else {
      if (form(out) == "VETRAK") close_md(out);
      if (form(in) == "VETRAK") close_md(in);
    }
    if (failed < 0) {
      IFLAG = rf::ERR_CLOSE;
      layer_line(" *** ERROR CLOS73, FLAG=" + I(IFLAG, 6) + " Error closing result file.");
      dhs.safe.IERR = 0;
      return;
    }
  }
  // If one slot serves both sides, the first pass blanks its form and the second skips it, so the
  // unit is not closed twice.
  for (const int32_t F : {out, in}) {
    if (form(F) != "FORMATTED") continue;
    // The unit is read before free_slot sets it to 0. A failed close sets the flag but lets the
    // loop go on to the other file.
    const int32_t unit = s.NUMSL[static_cast<size_t>(F)];
    const rt::IoStatus st = rt::close_unit(unit);
    free_slot(F);
    if (!st.ok()) {
      IFLAG = rf::ERR_CLOSE;
      layer_line(" *** ERROR CLOS73, FLAG=" + I(IFLAG, 6) + " Error closing result file.");
      layer_line("     " + st.message);
    }
  }
  if (IOPT < 0) {
    std::string name(7, ' '), title(100, ' '), version(10, ' '), t1(10, ' '), t2(100, ' '),
        date(11, ' ');
    QIFTOOLD(name, title, version, t1, t2, date);
    PRGEND(name);
  }
}

}  // namespace tavik::support

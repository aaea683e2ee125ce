/*
 * Copies result records from the input slot to the output slot, either of which can be an
 * addressable or a sequential file, and finds the highest load reference in the data types. An
 * addressable input is walked group by group through the directory, a sequential one is read
 * straight through; both end up in the same record loop. Records too long for one transfer are
 * completed in pieces. The slots and the directory are shared state in results_layer, so both
 * files must be selected before MRES73 is called. Negative flags mean failure and are passed up in
 * IERR.
 */
#include "support/toolkit/copying.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/results/layer_messages.hpp"
#include "support/results/pointer_tables.hpp"
#include "support/results/record_access.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/record_writers.hpp"
#include "support/results/results_state.hpp"
#include "support/results/superelements.hpp"
#include "support/toolkit/data_type_table.hpp"
#include "support/toolkit/toolkit_records.hpp"

namespace tavik::support {

namespace {

using toolkit::nearest;

// The most words taken by the first read of a record. What lies beyond comes back as a cut record
// and is moved by copy_rest in pieces of piece_words.
constexpr int32_t copy_buffer_words = 1028;
constexpr int32_t piece_words = 1024;

ResultSlots& slots() {
  return results_layer.slots;
}
int32_t input_slot() {
  return slots().ISLIN;
}
int32_t output_slot() {
  return slots().ISLOUT;
}
std::string_view form_of(int32_t slot) {
  // A slot outside 1 to max_slots has an empty form, so it is neither addressable nor sequential
  // and MRES73 refuses it.
  return slot >= 1 && slot <= max_slots ? rt::trim_right(slots().RFFORM[slot]) : std::string_view{};
}
int32_t number_of(int32_t slot) {
  return slot >= 1 && slot <= max_slots ? slots().NUMSL[slot] : 0;
}
bool addressable(int32_t slot) {
  return form_of(slot) == "VETRAK";
}
bool sequential(int32_t slot) {
  return form_of(slot) == "FORMATTED" || form_of(slot) == "UNFORMATTED";
}

// Writes a control card (8-character name and its values) on the output.
int32_t control_card(std::string_view name, std::initializer_list<float> values) {
  std::vector<float> rec(values);
  int32_t nrec = static_cast<int32_t>(rec.size()), iflag = 0;
  PRES73_R(name, nrec, rec, nrec, iflag);
  return iflag;
}

// The reference values stored in a record of a group with nref references
// and record type irec, as the readers check them.
std::array<int32_t, 3> stored_references(std::span<const float> rec, int32_t nref, int32_t irec) {
  std::array<int32_t, 3> iref{};
  // Indexes count from 0, and a word that was not delivered reads as 0.
  auto word = [&](size_t k) { return k < rec.size() ? nearest(rec[k]) : 0; };
  if (nref <= 1) {
    // Record type 3 holds its single reference one word further on than the others.
    iref[0] = word(irec == 3 ? 2 : 1);
  } else if (nref == 2) {
    iref[0] = word(1);
    iref[1] = word(irec == 5 ? 5 : 2);
  } else {
    iref = {word(1), word(2), word(3)};
  }
  return iref;
}

// Copies the words of a record beyond the first `written` ones: those read
// already, then the rest of the record in pieces of 1024 words.
int32_t copy_rest(const std::string& name, std::span<const float> buf, int32_t delivered,
                  int32_t written) {
  int32_t ind = 0, nref = 0, irec = 0, iflag = 0;
  IDGR73(name, ind, nref, irec, iflag);
  // The first word of a record is its full length. The caller guarantees that at least this word
  // was delivered.
  const int32_t full = nearest(buf[0]);
  // Only the delivered words are used: the buffer is reused from record to record, and its tail
  // may still hold an earlier one.
  const std::array<int32_t, 3> iref = stored_references(buf.first(delivered), nref, irec);
  const bool seq_out = sequential(output_slot());
  int32_t next_write = written + 1;
  auto put = [&](std::span<const float> words) {
    while (!words.empty()) {
      int32_t nrec = static_cast<int32_t>(std::min<size_t>(words.size(), piece_words));
      // A sequential output is given the length of the piece, an addressable one the length of the
      // whole record each time.
      const int32_t nwg = seq_out ? nrec : full;
      int32_t f = 0;
      PREM73_R(name, nwg, iref, nref, next_write, words, nrec, f);
      if (f < 0) return f;
      // Without this stop an output that accepts no words would keep the loop going forever.
      if (nrec <= 0) return rf::ERR_TOO_LONG;
      next_write += nrec;
      words = words.subspan(static_cast<size_t>(nrec));
    }
    return 0;
  };
  // First the words that were read but not yet accepted. With 3000 words in all, 1028 delivered
  // and 1000 written, words 1001 to 1028 come from the buffer; then 1029 to 2052 and 2053 to 3000
  // are read as pieces.
  if (int32_t f = put(buf.subspan(written, delivered - written)); f < 0) return f;
  std::vector<float> piece(piece_words);
  for (int32_t next_read = delivered + 1; next_read <= full;) {
    std::string n = name;
    int32_t nwr = 0, lenrec = piece_words, f = 0;
    GREM73_R(n, nwr, iref, nref, next_read, piece, lenrec, f);
    if (f < 0) return f;
    if (nwr <= 0) break;
    if (int32_t g = put(std::span<const float>(piece).first(nwr)); g < 0) return g;
    next_read += nwr;
    // Any flag other than a cut means that this piece ended the record.
    if (f != rf::RECORD_CUT) break;
  }
  return 0;
}

// The copy loop: records from the input to the output until the group (an
// addressable input) or the file (a sequential input) ends.
int32_t copy_loop(const std::string& group, int32_t& IERR) {
  // Returns 0 at the end of a group, 1 at the end of the file or superelement with that code in
  // IERR, and -1 on failure.
  std::vector<float> buf(copy_buffer_words);
  for (;;) {
    // Reset on every turn to the group asked for. For a sequential input that is a blank name, and
    // the name written below is the one the read has left here.
    std::string name = group;
    int32_t nwr = 0, lenrec = copy_buffer_words, iflag = 0;
    GREC73_R(name, nwr, buf, lenrec, iflag);
    if (iflag == rf::END_OF_FILE_DATA || iflag == rf::END_OF_SUPERELEMENT) {
      IERR = iflag;
      return 1;
    }
    if (iflag == rf::END_OF_GROUP) {
      // A wide group leaves the output at width 24. The card announces the return to 16 before the
      // slot is changed, so the file and the slot agree for the next group.
      if (sequential(output_slot()) && results_layer.slots.WIDTH[output_slot()] > 16) {
        if (int32_t f = control_card("FORMAT16", {2.0f, 16.8f}); f < 0) {
          IERR = f;
          return -1;
        }
        results_layer.slots.WIDTH[output_slot()] = 16;
      }
      return 0;
    }
    if (iflag == rf::FORMAT24_READ) {
      // Wide cards follow: a card-image output takes them at width 24 too.
      if (form_of(output_slot()) == "FORMATTED") {
        if (int32_t f = control_card("FORMAT24", {2.0f, 24.16f}); f < 0) {
          IERR = f;
          return -1;
        }
        results_layer.slots.WIDTH[output_slot()] = 24;
      }
      // This flag only announces the card width; there is no record to write yet.
      continue;
    }
    const bool cut = iflag == rf::RECORD_CUT;
    if (!(iflag == 0 || cut || iflag == rf::PREDEFINED_ABSENT || iflag == rf::UNKNOWN_GROUP ||
          iflag == rf::CHAIN_MORE || iflag == rf::CHAIN_LAST)) {
      // An unexpected positive flag is turned negative, 7 into -7, because the callers recognise
      // failure by the sign.
      IERR = iflag < 0 ? iflag : -iflag;
      return -1;
    }
    if (nwr < 1) continue;
    // A separate variable, since the write reports in it how many words it took, while nwr must
    // keep the number delivered.
    int32_t nrec = nwr;
    int32_t wflag = 0;
    PRES73_R(name, nwr, buf, nrec, wflag);
    if (wflag < 0) {
      IERR = wflag;
      return -1;
    }
    // There are two reasons for a remainder: the record was longer than the buffer, or the output
    // accepted only part of it.
    if (cut || wflag == rf::RECORD_CUT) {
      const int32_t f = copy_rest(name, buf, nwr, std::max(nrec, 0));
      if (f < 0) {
        IERR = f;
        return -1;
      }
    }
  }
}

void same_file_report() {
  layer_line(" *** Impossible file type for operation.");
  layer_line(rt::format("(A,A,A,I6)", std::string_view("     Input  file:"),
                        std::string_view(form_of(input_slot())), std::string_view(" Unit"),
                        number_of(input_slot())));
  layer_line(rt::format("(A,A,A,I6)", std::string_view("     Output file:"),
                        std::string_view(form_of(output_slot())), std::string_view(" Unit"),
                        number_of(output_slot())));
}

// Step 6: every data group of the addressable input file, in directory order.
void copy_groups(int32_t mode, int32_t& IERR) {
  const int32_t infile = number_of(input_slot());
  const bool seq_out = sequential(output_slot());
  DGRDIR& dir = results_layer.dir;
  for (int32_t b = 1; b <= dir.NGROUP; ++b) {
    const std::string name = dir.DGRNAM[b];
    if (rt::trim_right(name).empty()) continue;
    DirectoryEntry& e = dir.entry[b];
    // The directory also lists groups of other files; only those of the input unit are copied.
    if (e.IFTAB != infile) continue;
    const bool hierarchy = rt::trim_right(name) == "HIERARCH" || rt::trim_right(name) == "HSUPTRAN";
    // Mode 1 leaves out the two hierarchy groups, mode 2 copies nothing but them, and other modes
    // copy both kinds.
    if ((mode == 1 && hierarchy) || (mode == 2 && !hierarchy)) continue;
    if (e.IPTAB == 0) continue;
    int32_t iflag = 0;
    if (rt::trim_right(name) != "RVNODDIS" && seq_out && slots().WIDTH[output_slot()] > 16) {
      if (int32_t f = control_card("FORMAT16", {2.0f, 16.8f}); f < 0) {
        IERR = f;
        return;
      }
      slots().WIDTH[output_slot()] = 16;
    }
    // Must come before the extents are taken: e refers to the directory entry itself, so NWALL
    // below is the value as PTCL73 leaves it.
    if (e.NWALL == -1) {
      PTCL73(name, iflag);
      if (iflag < 0) {
        IERR = iflag;
        return;
      }
    }
    const int32_t code = e.NRTAB;
    // The code packs three numbers: 213 means 3 references, record type 1 and precision 2.
    const int32_t nref = code % 10, irec = (code / 10) % 10, precision = code / 100;
    if (addressable(output_slot()) &&
        (nref == 0 || nref == 2 || nref == 3 || irec == 4 || precision >= 2)) {
      // The first extent is the larger of the two sizes known for it. As many extents are passed
      // as there are references, but at least one.
      const std::array<int32_t, 3> extents{std::max<int32_t>(e.NWALL, e.NWTAB), e.NWALL2, e.NWALL3};
      PTAB73(name, std::span<const int32_t>(extents.data(), static_cast<size_t>(std::max(nref, 1))),
             code, iflag);
      if (iflag < 0) {
        IERR = iflag;
        return;
      }
    }
    RWND73(name, 0, iflag);
    // Tested before the sign of the flag, so a group with nothing to read is passed over and does
    // not end the copy.
    if (iflag == rf::END_OF_GROUP) continue;
    if (iflag < 0) {
      IERR = iflag;
      return;
    }
    if (copy_loop(name, IERR) < 0) return;
  }
}

}  // namespace

void MRES73(int32_t IOPT, int32_t& IERR) {
  IERR = 0;
  // The last digit of IOPT is the mode, and a value of 10 or more keeps the output's selection
  // from being released: 12 means mode 2 without release.
  const int32_t mode = IOPT % 10;
  const int32_t in = input_slot(), out = output_slot();
  if (results_layer.dir.IPRSW >= 3)
    layer_line("     MRES73 opt" + std::to_string(IOPT) + " from " + std::string(form_of(in)) +
               " " + std::to_string(number_of(in)) + " to " + std::string(form_of(out)) + " " +
               std::to_string(number_of(out)));
  auto fail = [&] { layer_error_return("MRES73", IERR); };
  if (in < 1 || out < 1 || (!addressable(in) && !sequential(in)) ||
      (!addressable(out) && !sequential(out))) {
    IERR = rf::ERR_FILE_TYPE;
    return fail();
  }
  // The numbers are compared only between files of the same kind, so an addressable and a
  // sequential file may share one. This refusal prints its own report and skips the common error
  // return.
  if ((addressable(in) == addressable(out)) && number_of(in) == number_of(out)) {
    IERR = rf::IMPOSSIBLE_TYPE;
    same_file_report();
    return;
  }
  if (form_of(out) == "UNFORMATTED") {
    // The slot and the IRECSIZE card must state the same size, and the card has to precede the
    // copied records.
    slots().RECSZ[out] = 1024;
    if (int32_t f = control_card("IRECSIZE", {2.0f, 1024.0f, 0.0f, 0.0f}); f < 0) {
      IERR = f;
      return fail();
    }
  }
  // The release of the output's selection would also drop the groups of an
  // addressable input, which are the ones to copy: it is made only for a
  // sequential input.
  if (addressable(out) && IOPT < 10 && !addressable(in)) {
    int32_t f = 0;
    RSEL73(f);
  }
  if (addressable(in)) {
    copy_groups(mode, IERR);
  } else {
    // Eight blanks stand for no particular group, so the loop takes records in file order until an
    // end code arrives.
    copy_loop(std::string(8, ' '), IERR);
  }
  if (IERR < 0) return fail();
  // The closing card is written only after a copy without a negative code; a failed copy leaves
  // the output without it.
  if (sequential(out)) {
    if (int32_t f = control_card("IEND", {1.0f, 0.0f, 0.0f, 0.0f}); f < 0) {
      IERR = f;
      return fail();
    }
  }
}

// LMAX is the highest load reference over the data types of category LOAD, and 0 if there are
// none. After a failure it keeps the maximum found so far.
void QIFMLC(int32_t& LMAX, int32_t& IERR) {
  LMAX = 0;
  IERR = 0;
  std::string name;
  DataTypeEntry e;
  int32_t iflag = 0;
  for (QIFDTY(1, name, e, iflag); iflag != 1; QIFDTY(2, name, e, iflag)) {
    if (iflag < 0) {
      // A bad entry is skipped, but once the cursor is past the table the walk has to end here.
      // The continue still runs the loop's step, which fetches the next entry.
      if (data_type_cursor.slot > dtytab_slots) break;
      continue;
    }
    if (e.CAT != "LOAD") continue;
    // Stays -1 when none of the first three keys is a load. If the second key is the load,
    // position is 1 and iref[1] holds its reference.
    int32_t position = -1;
    for (int32_t k = 0; k < e.NPRIM && k < 3; ++k)
      if (e.first[k].KIND == "LOAD") position = k;
    if (position < 0) continue;
    int32_t nrec = 0, nref = 0, flag = 0;
    std::array<int32_t, 3> iref{};
    GNRC73(name, nrec, iref, nref, flag);
    if (flag < 0) {
      IERR = flag;
      return;
    }
    // A type without records says nothing about loads. References 3 and 7 from two types with
    // records give 7.
    if (nrec > 0) LMAX = std::max(LMAX, iref[static_cast<size_t>(position)]);
  }
}

}  // namespace tavik::support

// Reading cards of card-image (".FEM", ".QIF") and unformatted (".QIU")
// interface files record by record: control cards, text records, counted
// and open-ended records, pointer-table cards, and records cut short.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/numeric_text.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/results/card_format.hpp"
#include "support/results/layer_messages.hpp"
#include "support/results/pointer_tables.hpp"
#include "support/results/results_state.hpp"
#include "support/results/sequential_io.hpp"
#include "support/run/file_open.hpp"

namespace tavik::support {

namespace {

// Kept in CardBeingRead between calls, this tells get_more_sequential how a card that was cut
// short goes on. With none there is nothing to continue and the call is refused. text0 is the TEXT
// and DATE cards with 72-character lines; text1 has two groups of lines, each with its own length.
enum Kind { none = 0, counted = 1, open_ended = 2, text0 = 3, text1 = 4 };
// Limits the two line lengths a text1 card gives in its header; the fixed 72 characters of text0
// are not checked against it.
constexpr int32_t longest_text_line = 64;

const std::string& blank8() {
  static const std::string blank(8, ' ');
  return blank;
}

// to := from, without a call for the usual eight characters.
inline void copy_name(std::string& to, const std::string& from) {
  if (from.size() == 8) {
    assign_group_name(to, from);
  } else {
    to = from;
  }
}

// The blocks from which the unformatted input slots take their records
// (never freed: a unit holds its block until its next statement or close).
rt::StagedReads& read_block(int32_t slot) {
  static auto* const blocks = new std::array<rt::StagedReads, max_slots + 1>();
  // Slots count from 1, so the array has one element more than max_slots and the slot number is
  // used as the index directly.
  return (*blocks)[static_cast<size_t>(slot)];
}

// One call's view of the input slot: its unit, form and width, and the
// reads of lines and records with their failures.
class CardReader {
 public:
  // The input slot, its unit and its form are taken once, at construction, so ISLIN has to be set
  // before a reader is made.
  explicit CardReader(std::string_view routine, bool twin) : routine_(routine), twin_(twin) {
    slot_ = results_layer.slots.ISLIN;
    unit_ = results_layer.slots.NUMSL[static_cast<size_t>(slot_)];
    formatted_ =
        std::string_view(results_layer.slots.RFFORM[static_cast<size_t>(slot_)]) == "FORMATTED";
  }
  int32_t slot() const { return slot_; }
  bool formatted() const { return formatted_; }
  // Looked up at each call and not stored, because a FORMAT card can change the slot's WIDTH while
  // the same reader goes on to the next card. A result of 0 marks a width that card_line refuses.
  int32_t width() const {
    return card_width(results_layer.slots.WIDTH[static_cast<size_t>(slot_)]);
  }
  // Stays 0 until a read fails; callers copy it to IFLAG when a read returns false or Got::error.
  int32_t flag() const { return flag_; }

  // An end of file is kept apart from an error because it is normal between cards and wrong inside
  // one; the caller decides which case it has.
  enum class Got { ok, end, error };

  // The next line (formatted) or record (unformatted).
  Got next(std::string& line, std::vector<std::byte>& bytes) {
    // Only one of the two buffers is filled, by the form of the slot: line for formatted files,
    // bytes for unformatted ones.
    const rt::IoStatus st = formatted_ ? rt::read_text_record(unit_, line)
                                       : rt::read_staged_record(unit_, read_block(slot_), bytes);
    if (st.end_of_file()) return Got::end;
    if (!st.ok()) {
      read_error(st.code, st.message);
      return Got::error;
    }
    return Got::ok;
  }

  // A first line or card record: the name and four values. A line of a
  // control card ("IEND", "FORMAT...") is read in its 16-column control
  // fields at any width; a pointer-table card in its 16-column fields.
  Got first_line(std::string& name, std::array<float, 4>& x) { return card_line(name, x, true); }

  // A line or record of a name and four values. A control card is read in
  // its 16-column fields wherever it stands (also where a continuation line
  // of an open-ended record could have followed); a first line of a
  // pointer-table card is read in 16-column fields too.
  Got card_line(std::string& name, std::array<float, 4>& x, bool first) {
    // Both buffers belong to results_layer and are used by every read here, so their contents last
    // only until the next one.
    std::string& line = results_layer.line_buffer;
    std::vector<std::byte>& bytes = results_layer.byte_buffer;
    const Got g = next(line, bytes);
    if (g != Got::ok) return g;
    if (!formatted_) return card_from_record(bytes, name, x) ? Got::ok : Got::error;
    name = rt::fixed(std::string_view(line).substr(0, std::min<size_t>(line.size(), 8)), 8);
    int32_t w = width();
    if (w == 0) {
      refuse_width();
      return Got::error;
    }
    if (is_control_card(name) || (first && w == 24 && sixteen_column_pointer_card(line))) w = 16;
    return fields(line, w, 4, x.data()) ? Got::ok : Got::error;
  }

  // A continuation line with its name field (open-ended records).
  Got named_line(std::string& name, std::array<float, 4>& x) { return card_line(name, x, false); }

  // count values in continuation lines of the width (8X,4Ew.d), four a line;
  // an end of file inside them is an error naming the card.
  bool values(float* out, int64_t count, int32_t w, std::string_view card) {
    std::string& line = results_layer.line_buffer;
    std::vector<std::byte>& bytes = results_layer.byte_buffer;
    // For count = 6 this reads two lines, of 4 and 2 values. A count of 0 or less reads no line at
    // all, unlike value_record, which takes a record in any case.
    for (int64_t at = 0; at < count; at += 4) {
      const Got g = next(line, bytes);
      if (g == Got::error) return false;
      if (g == Got::end) return end_inside(card);
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(4, count - at));
      if (!fields(line, w, n, out + at)) return false;
    }
    return true;
  }

  // One unformatted record of at least count reals.
  bool value_record(float* out, int64_t count, std::string_view card) {
    std::string& line = results_layer.line_buffer;
    std::vector<std::byte>& bytes = results_layer.byte_buffer;
    const Got g = next(line, bytes);
    if (g == Got::error) return false;
    if (g == Got::end) return end_inside(card);
    // A record longer than asked for is accepted and its surplus dropped; only a shorter one is an
    // error.
    if (bytes.size() < static_cast<size_t>(count) * 4) {
      read_error(rt::IOERR_SHORT_RECORD, "record of " + std::to_string(bytes.size()) +
                                             " bytes where " + std::to_string(count * 4) +
                                             " were expected");
      return false;
    }
    if (count > 0) std::memcpy(out, bytes.data(), static_cast<size_t>(count) * 4);
    return true;
  }

  // A text line of c characters: (A72) for 72, else (8X,A); unformatted a
  // record of its characters.
  bool text_line(std::string& text, int32_t c, bool full_line, std::string_view card) {
    std::string& line = results_layer.line_buffer;
    std::vector<std::byte>& bytes = results_layer.byte_buffer;
    const Got g = next(line, bytes);
    if (g == Got::error) return false;
    if (g == Got::end) return end_inside(card);
    if (!formatted_) {
      if (bytes.size() < static_cast<size_t>(c)) {
        read_error(rt::IOERR_SHORT_RECORD, "text record of " + std::to_string(bytes.size()) +
                                               " characters where " + std::to_string(c) +
                                               " were expected");
        return false;
      }
      text.assign(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(c));
      return true;
    }
    // A short formatted line is not an error: it is padded with blanks, and one of eight
    // characters or fewer gives an entirely blank text.
    const std::string_view l(line);
    text = full_line
               ? rt::fixed(l, static_cast<size_t>(c))
               : rt::fixed(l.size() > 8 ? l.substr(8) : std::string_view(), static_cast<size_t>(c));
    return true;
  }

  void fail(int32_t flag, bool with_return = true) {
    flag_ = flag;
    if (with_return) layer_error_return(routine_, flag);
  }

  // Prints the reason before the error-return line and leaves the flag for the caller to pick up.
  void refuse(int32_t flag, std::string_view why, bool with_return = true) {
    layer_line(why);
    fail(flag, with_return);
  }

  // The result is false in all cases, so callers can report and leave in one return statement.
  bool end_inside(std::string_view card) {
    read_error(rt::IOSTAT_END, "end of file inside the record of " + std::string(card));
    return false;
  }

  // The form of the slot selects both the message layout and the flag, ERR_READ_FORMATTED or
  // ERR_READ_UNFORMATTED. The converter's variant leaves the unit out of the formatted message.
  void read_error(int code, const std::string& why) {
    if (formatted_) {
      layer_line("     Error reading formatted results file.");
      layer_line("     Fortran I/O Status value:" + I(code, 6) +
                 (twin_ ? "" : " Unit" + I(unit_, 4)));
      fail_with_text(code, why, rf::ERR_READ_FORMATTED);
    } else {
      layer_line("     Error reading unformatted results file.");
      layer_line("     Status" + I(code, 8) + " Unit" + I(unit_, 4) + " Record length" +
                 I(results_layer.slots.RECSZ[static_cast<size_t>(slot_)], 8));
      fail_with_text(code, why, rf::ERR_READ_UNFORMATTED);
    }
  }

 private:
  void fail_with_text(int code, const std::string& why, int32_t flag) {
    std::string text(72, ' ');
    IOSTXT(code, text);
    layer_line("     " + std::string(rt::trim_right(text)));
    if (!why.empty()) layer_line("     " + why);
    fail(flag);
  }

  void refuse_width() {
    read_error(rt::IOERR_BAD_VALUE,
               "card width " +
                   std::to_string(results_layer.slots.WIDTH[static_cast<size_t>(slot_)]) +
                   " is not supported");
  }

  // At width 24, a line whose columns 9-24 hold a whole negative exponent
  // field is a pointer-table card, which always has 16-column fields.
  static bool sixteen_column_pointer_card(std::string_view line) {
    if (line.size() < 24)
      return line.size() > 8 && line.find('E', 8) != std::string_view::npos && line.size() <= 24;
    // Columns 9-24 must parse as one complete number with an exponent and be negative. The sign
    // matters because a negative first value is what marks a pointer-table card in get_sequential.
    const std::string_view f = line.substr(8, 16);
    float v = 0.0f;
    return f.find('E') != std::string_view::npos && rt::parse_fortran_real(f, v, 8) && v < 0.0f;
  }

  bool fields(std::string_view line, int32_t w, int32_t n, float* out) {
    // Offset 8 skips the name columns. Overflow gets its own message with the offending line;
    // other bad values go through read_error. Both end with ERR_READ_FORMATTED, as only formatted
    // lines come here.
    const FieldRead r = read_fields(line, 8, w, n, out);
    if (r == FieldRead::ok) return true;
    if (r == FieldRead::overflow) {
      layer_line("     Overflow or Underflow occurred when reading formatted results file.");
      layer_line("     Fortran I/O Status value:" + I(rt::IOERR_BAD_VALUE, 6));
      layer_line("     " + std::string(line));
      fail(rf::ERR_READ_FORMATTED);
      return false;
    }
    read_error(rt::IOERR_BAD_VALUE, "bad value in the line \"" + std::string(line) + "\"");
    return false;
  }

  bool card_from_record(const std::vector<std::byte>& bytes, std::string& name,
                        std::array<float, 4>& x) {
    // A card record is 8 name bytes followed by four 4-byte reals, 24 bytes in all; anything after
    // them is ignored.
    if (bytes.size() < 24) {
      read_error(rt::IOERR_SHORT_RECORD, "card record of " + std::to_string(bytes.size()) +
                                             " bytes where 24 were expected");
      return false;
    }
    assign_group_name(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), 8));
    std::memcpy(x.data(), bytes.data() + 8, 16);
    return true;
  }

  std::string_view routine_;
  bool twin_;
  int32_t slot_ = 0, unit_ = 0;
  bool formatted_ = true;
  int32_t flag_ = 0;
};

// RFSAVE has three uses. Beside a name in RFCARD it holds the four values of a card read ahead.
// For a counted record, word 0 is the number of words still to be delivered. For text cut short,
// words 2 and 3 are the next and the last line.
std::array<float, 4>& save_of(int32_t slot) {
  return results_layer.slots.RFSAVE[static_cast<size_t>(slot)];
}
CardBeingRead& state_of(int32_t slot) {
  return results_layer.reading[static_cast<size_t>(slot)];
}

// No card in progress (the held values' memory kept for the next card).
void reset(CardBeingRead& st) {
  assign_group_name(st.name, "");
  st.kind = none;
  st.next_line = st.last_line = 0;
  st.n1 = st.c1 = st.c2 = 0;
  st.held.clear();
  st.held_at = 0;
}

// k counts from 1, as record positions do throughout this code, and is not checked, so callers
// test the room first.
void set_word(std::span<float> REC, int64_t k, float v) {
  REC[static_cast<size_t>(k - 1)] = v;
}

// Packs a text line into REC from word p; the words used.
int32_t pack_line(std::span<float> REC, int64_t p, std::string text) {
  std::array<int32_t, max_packed_words> words{};
  int32_t nchar = 0, nwords = 0;
  TXPK73(text, nchar, words, nwords, 1);
  // The packed words are integers whose bits are stored unchanged in the float array; a conversion
  // by value would destroy the characters.
  for (int32_t k = 0; k < nwords; ++k)
    set_word(REC, p + k, std::bit_cast<float>(words[static_cast<size_t>(k)]));
  return nwords;
}

int32_t packed_size(int32_t chars) {
  // One word more than the characters fill at four a word: 72 characters give 71 / 4 + 2 = 19
  // words, 64 give 17.
  return (chars - 1) / 4 + 2;
}

// Text lines from state.next_line to state.last_line into REC from word p;
// NWR counts the words filled. A line that would pass LENREC ends the call
// with 7304 before it is read.
bool read_text_lines(CardReader& r, CardBeingRead& st, std::span<float> REC, int64_t p,
                     int32_t& NWR, int32_t& LENREC, int32_t& IFLAG, bool count_in_word1,
                     int64_t base = 0) {
  while (st.next_line <= st.last_line) {
    const bool first_group = st.kind == text1 && st.next_line <= st.n1;
    const int32_t c = st.kind == text0 ? 72 : first_group ? st.c1 : st.c2;
    const int32_t k = packed_size(c);
    // p - 1 words are already filled. With LENREC = 20 and p = 6, a 72-character line needs 5 + 19
    // = 24 words, so the call ends with LENREC = 5 and the line still unread in the file. kind is
    // left as it is, which lets get_more_sequential go on from next_line.
    if (p - 1 + k > LENREC) {
      IFLAG = rf::RECORD_CUT;
      LENREC = static_cast<int32_t>(p - 1);
      save_of(r.slot())[2] = static_cast<float>(st.next_line);
      save_of(r.slot())[3] = static_cast<float>(st.last_line);
      return true;
    }
    std::string text;
    if (!r.text_line(text, c, st.kind == text0, st.name)) return false;
    if (results_layer.dir.IPRSW >= 1) layer_line("     " + text);
    p += pack_line(REC, p, text);
    // base is the number of words earlier calls delivered, so NWR counts over the whole record
    // while p counts only within this REC.
    NWR = static_cast<int32_t>(base + p - 1);
    if (count_in_word1) set_word(REC, 1, static_cast<float>(NWR));
    ++st.next_line;
  }
  // All lines are delivered, so a further request for this card will be refused.
  st.kind = none;
  return true;
}

// Open-ended lines into REC from word p on while their name is blank.
// Returns false after an error; `any` tells whether a line was taken.
bool read_open_lines(CardReader& r, std::span<float> REC, int64_t p, int32_t& NWR, int32_t& LENREC,
                     int32_t& IFLAG, int64_t base, bool count_in_word1, bool& any) {
  const int32_t slot = r.slot();
  any = false;
  std::string name(8, ' ');
  while (true) {
    // The room for four values is tested before reading, so at a cut the next line is still in the
    // file and kind stays open_ended for the continuation.
    if (p + 3 > LENREC) {
      IFLAG = rf::RECORD_CUT;
      LENREC = static_cast<int32_t>(p - 1);
      return true;
    }
    std::array<float, 4> x{};
    const CardReader::Got g = r.named_line(name, x);
    if (g == CardReader::Got::error) return false;
    if (g == CardReader::Got::end) {
      // The end of file is stored like a card read ahead, so this record is delivered normally and
      // the next get_sequential meets ENDFILE. The zero keeps that card out of the branch for
      // negative first values, which is tested earlier.
      results_layer.slots.RFCARD[static_cast<size_t>(slot)] = "ENDFILE ";
      save_of(slot)[0] = 0.0f;
      state_of(slot).kind = none;
      return true;
    }
    if (!is_name(name, "        ")) {
      // A name can only be recognised by reading its line, so the card that ends this record is
      // kept for the next get_sequential instead of being lost.
      copy_name(results_layer.slots.RFCARD[static_cast<size_t>(slot)], name);
      save_of(slot) = x;
      state_of(slot).kind = none;
      return true;
    }
    for (int k = 0; k < 4; ++k) set_word(REC, p + k, x[static_cast<size_t>(k)]);
    any = true;
    // The last word filled is p + 3: with p = 6 the line goes to words 6 to 9 and NWR becomes 9
    // when base is 0.
    NWR = static_cast<int32_t>(base + p + 3);
    if (count_in_word1) set_word(REC, 1, static_cast<float>(p + 3));
    p += 4;
  }
}

// The unformatted continuation of a counted record: R words in records of
// RECSZ values (card-layout records of four when RECSZ is 0) into REC from
// word p. A record longer than what REC still takes is held and handed out
// in parts, so any LENREC reads the record.
bool read_counted_records(CardReader& r, std::span<float> REC, int64_t p, int64_t R, int32_t& NWR,
                          int32_t& LENREC, int32_t& IFLAG, std::string_view card,
                          bool count_lenrec) {
  const int32_t slot = r.slot();
  CardBeingRead& st = state_of(slot);
  const int32_t recsz = results_layer.slots.RECSZ[static_cast<size_t>(slot)];
  // Leaves the undelivered word count in RFSAVE, where get_more_sequential finds it. LENREC is
  // changed only for card-layout records and only when the caller asks for it.
  auto cut = [&]() {
    NWR = static_cast<int32_t>(p - 1);
    IFLAG = rf::RECORD_CUT;
    if (count_lenrec && recsz == 0) LENREC = static_cast<int32_t>(p - 1);
    save_of(slot)[0] = static_cast<float>(R);
  };
  while (R > 0) {
    if (st.held_at < st.held.size()) {
      // Values held from an earlier record go out before anything more is read. For 14 words with
      // RECSZ = 10 and LENREC = 12, four come from the card, the record of 10 is held, 8 of it
      // fill REC and 2 remain; the next call starts with those 2.
      const int64_t room = LENREC - (p - 1);
      if (room <= 0) return cut(), true;
      const int64_t n = std::min<int64_t>(room, static_cast<int64_t>(st.held.size() - st.held_at));
      std::copy_n(st.held.begin() + static_cast<std::ptrdiff_t>(st.held_at), n,
                  REC.begin() + (p - 1));
      st.held_at += static_cast<size_t>(n);
      p += n;
      R -= n;
      if (st.held_at >= st.held.size()) {
        st.held.clear();
        st.held_at = 0;
      }
    } else if (recsz > 0) {
      // The last record may be shorter: 25 words at RECSZ = 10 come as 10, 10 and 5.
      const int64_t m = std::min<int64_t>(recsz, R);
      if (p - 1 + m > LENREC) {
        // With REC exactly full the record is left unread in the file; it is read into the held
        // values only when at least one word of it can be delivered.
        if (p - 1 >= LENREC) return cut(), true;
        st.held.assign(static_cast<size_t>(m), 0.0f);
        st.held_at = 0;
        if (!r.value_record(st.held.data(), m, card)) return false;
        // Nothing is delivered in this round; the next one finds the held values and copies what
        // fits.
        continue;
      }
      if (!r.value_record(&REC[static_cast<size_t>(p - 1)], m, card)) return false;
      p += m;
      R -= m;
    } else {
      if (p + std::min<int64_t>(4, R) - 1 > LENREC) return cut(), true;
      std::string name;
      std::array<float, 4> x{};
      const CardReader::Got g = r.named_line(name, x);
      if (g == CardReader::Got::error) return false;
      if (g == CardReader::Got::end) return r.end_inside(card);
      // A named card where a continuation is due means the record ended early. The card is kept
      // for the next get_sequential before the error is reported, so reading can resume with it.
      if (!is_name(name, "        ")) {
        results_layer.slots.RFCARD[static_cast<size_t>(slot)] = name;
        save_of(slot) = x;
        return r.end_inside(card);
      }
      const int64_t n = std::min<int64_t>(4, R);
      for (int64_t k = 0; k < n; ++k) set_word(REC, p + k, x[static_cast<size_t>(k)]);
      p += n;
      R -= n;
    }
    NWR = static_cast<int32_t>(p - 1);
  }
  // Zero left to deliver is how get_more_sequential recognises a complete record.
  save_of(slot)[0] = 0.0f;
  return true;
}

// A pointer-table card: its code and references go to PTAB73 of the
// output slot. False with IFLAG set after an error.
bool pointer_table_card(CardReader& r, const std::string& name, const std::array<float, 4>& x,
                        std::span<float> REC, int32_t LENREC, int32_t& IFLAG) {
  const int32_t n = round_word(x[0]);
  int32_t J = 0;
  std::array<int32_t, 3> refs{};
  std::vector<float> v(x.begin(), x.end());
  // The short form carries everything on the card: n of -1, -2 or -3 gives J = 0, 1 or 2, with up
  // to two references in the second and third values.
  if (n >= -3) {
    J = -1 - n;
    refs = {round_word(x[1]), round_word(x[2]), 0};
  } else {
    if (-static_cast<int64_t>(n) > LENREC) {
      r.refuse(rf::ERR_TOO_LONG, "     Record is too long to fit in record array. IDGR: " + name);
      IFLAG = r.flag();
      return false;
    }
    // In the long form -n is the total word count and J is the second word. At n = -4 the card is
    // complete; at n = -7 three more words follow and the fifth becomes the third reference.
    J = round_word(x[1]);
    refs = {round_word(x[2]), round_word(x[3]), 0};
    if (n <= -5) {
      v.resize(static_cast<size_t>(-n));
      const bool ok = r.formatted() ? r.values(v.data() + 4, -n - 4, 16, name)
                                    : r.value_record(v.data() + 4, -n - 4, name);
      if (!ok) {
        IFLAG = r.flag();
        return false;
      }
      refs[2] = round_word(v[4]);
    }
    for (size_t k = 0; k < v.size() && k < REC.size(); ++k) REC[k] = v[k];
    // The last digit of J, made non-negative, is the number of references. The word after them is
    // v[nref + 2], so J = 102 has two references and takes v[4] as the width for the output slot.
    const int32_t nref = ((J % 10) + 10) % 10;
    const size_t at = static_cast<size_t>(nref + 3);
    const int32_t out = results_layer.slots.ISLOUT;
    if (v.size() >= at && out >= 1) {
      const int32_t w = static_cast<int32_t>(v[at - 1]);
      if (w == 24 && J < 200) J += 200;
      results_layer.slots.WIDTH[static_cast<size_t>(out)] = w;
    } else if (out >= 1) {
      // A table too short to hold a width word passes the input slot's width on to the output
      // slot.
      results_layer.slots.WIDTH[static_cast<size_t>(out)] =
          results_layer.slots.WIDTH[static_cast<size_t>(r.slot())];
    }
  }
  int32_t flag = 0;
  PTAB73(name, refs, J, flag);
  if (flag < 0) {
    layer_error_return("GREC73", flag);
    IFLAG = flag;
    return false;
  }
  return true;
}

}  // namespace

// Decides by peeking only, so each return of false leaves the block's records and the card read
// ahead in place for get_sequential. Once all the conditions hold, the records are handed out
// together and the slot's state is set as the general path would set it.
bool get_whole_card(std::string& IDGR, int32_t& NWR, std::span<float> REC, int32_t& LENREC,
                    int32_t& IFLAG) {
  ResultSlots& slots = results_layer.slots;
  const int32_t slot = slots.ISLIN;
  if (slot < 1 || slot > max_slots || results_layer.dir.IPRSW >= 2) return false;
  const size_t s = static_cast<size_t>(slot);
  const std::string& form = slots.RFFORM[s];
  if (form.size() != 11 || std::memcmp(form.data(), "UNFORMATTED", 11) != 0) return false;
  // Room for a card and, after an open-ended one, the next card's values.
  const int32_t capacity =
      static_cast<int32_t>(std::clamp<int64_t>(LENREC, 0, static_cast<int64_t>(REC.size())));
  // Nine words are what read_open_lines needs to look at one line after an open-ended card: 5 for
  // the count and the card's values, 4 for the line. With less room the general path would report
  // a cut.
  if (capacity < 9) return false;
  const rt::StagedReads& block = read_block(slot);
  const int32_t unit = slots.NUMSL[s];
  // The card: read ahead by the call before, else the block's next record.
  std::string& pending = slots.RFCARD[s];
  const bool ahead = !is_name(pending, "        ");
  char name[8];
  std::array<float, 4> x{};
  size_t used = 0;  // bytes of the block's records this card takes
  if (ahead) {
    if (pending.size() != 8) return false;
    std::memcpy(name, pending.data(), 8);
    x = save_of(slot);
  } else {
    uint32_t length = 0;
    const std::byte* p = block.peek(unit, 0, length);
    if (p == nullptr || length < 24) return false;
    std::memcpy(name, p, 8);
    std::memcpy(x.data(), p + 8, 16);
    // A record takes 8 bytes beyond its data in the block, so a peek at offset used finds the
    // record after it.
    used = length + 8;
  }
  const std::string_view card(name, 8);
  // The eight characters are compared as one integer. For the FORMAT cards a mask clears the last
  // two bytes, so FORMAT16 and FORMAT24 match the same key.
  uint64_t key = 0;
  std::memcpy(&key, name, 8);
  // Blank lines, pointer-table cards and the cards of kinds of their own.
  if (key == name_key("        ") || x[0] < 0.0f || key == name_key("IEND    ") ||
      key == name_key("ENDFILE ") || key == name_key("IRECSIZE") || key == name_key("TEXT    ") ||
      key == name_key("DATE    ") || key == name_key("BNWALO  ") || key == name_key("BEWALO1 ") ||
      (key & name_key("\xFF\xFF\xFF\xFF\xFF\xFF\0\0")) == name_key("FORMAT\0\0"))
    return false;
  int32_t IND = 0, NREF = 0, IREC = 0, flag = 0;
  look_up_kept(results_layer.kind_read[s], card, IND, NREF, IREC, flag);
  if (IREC == 4) return false;
  const bool counted_card = IREC == 0 || IREC == 1;
  const int32_t count = round_word(x[0]);
  // A counted card of more than four words goes on in further records.
  if (counted_card && count > 4) return false;
  // After an open-ended card, the next card with a name ends it.
  uint64_t next_key = 0;
  std::array<float, 4> next{};
  if (!counted_card) {
    uint32_t length = 0;
    const std::byte* p = block.peek(unit, used, length);
    if (p == nullptr || length < 24) return false;
    std::memcpy(&next_key, p, 8);
    // A blank name means the open-ended record has more lines, which read_open_lines collects.
    if (next_key == name_key("        ")) return false;
    std::memcpy(next.data(), p + 8, 16);
    used += length + 8;
  }
  // Taken: what get_sequential leaves after the same card.
  read_block(slot).hand_out(used);
  LENREC = capacity;
  CardBeingRead& st = state_of(slot);
  reset(st);
  assign_key(st.name, key);
  assign_key(IDGR, key);
  if (counted_card) {
    st.kind = counted;
    // The lower bound matters for a NaN count: it passes the test for negative values, round_word
    // makes it -2000000000, and NWR becomes 0.
    NWR = std::clamp(count, 0, 4);
    for (int k = 0; k < 4; ++k) REC[static_cast<size_t>(k)] = x[static_cast<size_t>(k)];
    if (ahead) assign_key(pending, name_key("        "));
    // kind stays counted with nothing left to deliver, so a following get_more_sequential answers
    // with NWR = 0 instead of an error.
    save_of(slot)[0] = 0.0f;
  } else {
    NWR = 5;
    REC[0] = 5.0f;
    for (int k = 0; k < 4; ++k) REC[static_cast<size_t>(k + 1)] = x[static_cast<size_t>(k)];
    // The card that ended this record becomes the one read ahead, name here and values in RFSAVE,
    // just as read_open_lines leaves it.
    assign_key(pending, next_key);
    save_of(slot) = next;
  }
  IFLAG = flag;
  return true;
}

// Loops until a card is to be handed out. Pointer tables, IRECSIZE, width-16 FORMAT cards and
// nameless lines take effect or are skipped inside the loop; the other kinds return. The order of
// the tests matters: a negative first value is examined before the control names, and the look-up
// by name comes last.
void get_sequential(std::string_view routine, bool twin, std::string& IDGR, int32_t& NWR,
                    std::span<float> REC, int32_t& LENREC, int32_t& IFLAG) {
  IFLAG = 0;
  CardReader r(routine, twin);
  const int32_t slot = r.slot();
  LENREC = static_cast<int32_t>(std::clamp<int64_t>(LENREC, 0, static_cast<int64_t>(REC.size())));
  // Five words are the least that can hold a count followed by the four values of a card.
  if (LENREC < 5) {
    r.refuse(rf::ERR_TOO_LONG,
             "     Record is too long to fit in record array. LENREC:" + I(LENREC, 6));
    IFLAG = r.flag();
    return;
  }
  // Starting a new card gives up an unfinished one: its held values are dropped and
  // get_more_sequential can no longer continue it.
  reset(state_of(slot));
  const int32_t iprsw = results_layer.dir.IPRSW;
  std::string name(8, ' ');
  while (true) {
    NWR = 0;  // nothing delivered until a card is handed out
    std::array<float, 4> x{};
    std::string& pending = results_layer.slots.RFCARD[static_cast<size_t>(slot)];
    if (!is_name(pending, "        ")) {
      copy_name(name, pending);
      x = save_of(slot);
      // The card is consumed by blanking its name, after name and values have been copied out;
      // otherwise the next pass would deliver it again.
      copy_name(pending, blank8());
    } else {
      const CardReader::Got g = r.first_line(name, x);
      if (g == CardReader::Got::error) return void(IFLAG = r.flag());
      if (g == CardReader::Got::end) {
        IDGR = "ENDFILE ";
        layer_line("     End of result file data.");
        IFLAG = rf::ERR_END_OF_FILE;
        return;
      }
    }
    copy_name(IDGR, name);
    if (iprsw >= 2) layer_line("     " + std::string(routine) + ", IDGR: " + name);
    if (iprsw >= 3) {
      std::string line = std::string(twin ? 21 : 19, ' ') + name;
      for (float v : x) put_trace_field(line, v);
      layer_line(line);
    }
    // A line without a name is not a card: skipped before anything is stored.
    if (is_name(name, "        ")) {
      layer_line("     Unsupported data type ignored." + name);
      continue;
    }
    NWR = round_word(x[0]);
    for (int k = 0; k < 4; ++k) REC[static_cast<size_t>(k)] = x[static_cast<size_t>(k)];

    KeptLookup& kept = results_layer.kind_read[static_cast<size_t>(slot)];
    if (x[0] < 0.0f) {
      int32_t IND = 0, NREF = 0, IREC = 0, flag = 0;
      look_up_kept(kept, name, IND, NREF, IREC, flag);
      // For the converter a formatted card with a negative first value may still be data. It is
      // taken as such when the look-up gives a non-zero IND without a flag, or an IREC of 2, 3 or
      // 4. In all other cases it is a pointer table.
      const bool as_table = !twin || !r.formatted() ||
                            ((flag != 0 || IND == 0) && IREC != 2 && IREC != 3 && IREC != 4);
      if (as_table) {
        if (!pointer_table_card(r, name, x, REC, LENREC, IFLAG)) return;
        continue;
      }
    }
    if (is_name(name, "IEND    ")) {
      const int32_t x1 = round_word(x[0]);
      if (x1 == 0 || x1 == 2 || x1 == 4) {
        IFLAG = rf::END_OF_FILE_DATA;
        if (iprsw >= 1) layer_line("     End of result file data.");
      } else if (x1 == 1) {
        IFLAG = rf::END_OF_SUPERELEMENT;
        if (iprsw >= 1) layer_line("     End of superelement results.");
      } else {
        // Handed out as it stands: its four values, never a count beyond them.
        NWR = std::clamp(x1, 0, 4);
      }
      return;
    }
    if (is_name(name, "ENDFILE ")) {
      layer_line("     End of result file data.");
      IFLAG = rf::ERR_END_OF_FILE;
      return;
    }
    if (is_name(name, "IRECSIZE")) {
      const int32_t size = round_word(x[1]);
      if (size < 0) {
        r.refuse(r.formatted() ? rf::ERR_READ_FORMATTED : rf::ERR_READ_UNFORMATTED,
                 "     Record size" + I(size, 8) + " of an IRECSIZE card is not valid.");
        IFLAG = r.flag();
        return;
      }
      // Sets how later counted records on this slot continue: a positive size means plain records
      // of that many values, 0 means card-layout records of four.
      results_layer.slots.RECSZ[static_cast<size_t>(slot)] = size;
      continue;
    }
    if (is_name(name, "TEXT    ") || is_name(name, "DATE    ")) {
      if (iprsw >= 1) layer_line(std::string(19, ' ') + name);
      // Copied from x and not shifted within REC, because the first value already stored there has
      // to make room for the count.
      for (int k = 0; k < 4; ++k) REC[static_cast<size_t>(k + 1)] = x[static_cast<size_t>(k)];
      REC[0] = 5.0f;
      NWR = 5;
      CardBeingRead& st = state_of(slot);
      reset(st);
      st.name = name;
      st.kind = text0;
      st.next_line = 1;
      st.last_line = round_word(x[2]);
      if (!read_text_lines(r, st, REC, 6, NWR, LENREC, IFLAG, true)) IFLAG = r.flag();
      return;
    }
    if (is_wall_group(name)) {
      for (int k = 0; k < 4; ++k) REC[static_cast<size_t>(k + 1)] = x[static_cast<size_t>(k)];
      const int64_t A = round_word(x[2]), B = round_word(x[3]);
      // With A = 2 and B = 3 the tail has 9 words for BNWALO and 31 for the other group.
      const int64_t K = is_name(name, "BNWALO  ") ? (A + 1) * B : (3 * A + 4) * B + 1;
      // The upper limit keeps the total, five words more than the tail, within int32_t.
      if (K < 0 || K > INT32_MAX - 5) {
        r.refuse(r.formatted() ? rf::ERR_READ_FORMATTED : rf::ERR_READ_UNFORMATTED,
                 "     Counts of the record are not valid. IDGR: " + name);
        IFLAG = r.flag();
        return;
      }
      const int64_t NW = K + 5;
      // Word 1 has the full length even when REC takes less, so the caller can see how much room
      // is needed. No state is kept for this cut, so get_more_sequential cannot fetch the rest.
      REC[0] = static_cast<float>(NW);
      NWR = static_cast<int32_t>(std::min<int64_t>(NW, LENREC));
      if (NW > LENREC) IFLAG = rf::RECORD_CUT;
      // The tail is read whole (16-column lines, or one record); what does
      // not fit REC is dropped.
      std::vector<float> tail(static_cast<size_t>(K));
      const bool ok = r.formatted() ? r.values(tail.data(), K, 16, name)
                                    : (K == 0 || r.value_record(tail.data(), K, name));
      if (!ok) return void(IFLAG = r.flag());
      for (int64_t k = 0; k + 6 <= NWR; ++k)
        REC[static_cast<size_t>(5 + k)] = tail[static_cast<size_t>(k)];
      return;
    }
    if (begins_format(name)) {
      const int32_t form = is_name(name, "FORMAT16")   ? 16
                           : is_name(name, "FORMAT24") ? 24
                                                       : static_cast<int32_t>(x[1]);
      // The new width applies from the next line on, and the loop goes on to it. Width 24 is
      // reported to the caller instead, with NWR = 0; any other value falls through to the look-up
      // by name.
      if (form <= 16) {
        results_layer.slots.WIDTH[static_cast<size_t>(slot)] = 16;
        continue;
      }
      if (form == 24) {
        results_layer.slots.WIDTH[static_cast<size_t>(slot)] = 24;
        IFLAG = rf::FORMAT24_READ;
        NWR = 0;
        return;
      }
    }
    int32_t IND = 0, NREF = 0, IREC = 0;
    look_up_kept(kept, name, IND, NREF, IREC, IFLAG);
    if (IREC == 4) {
      if (iprsw >= 3) layer_line(std::string(19, ' ') + name);
      const int32_t h1 = round_word(x[2]), h2 = round_word(x[3]);
      CardBeingRead& st = state_of(slot);
      reset(st);
      st.name = name;
      st.kind = text1;
      // Each word packs lines and length as 100 * lines + characters: 264 is 2 lines of 64, and
      // 340 in the second word is 3 lines of 40, so last_line is 5.
      st.n1 = h1 / 100;
      st.c1 = h1 % 100;
      st.c2 = h2 % 100;
      st.next_line = 1;
      st.last_line = st.n1 + h2 / 100;
      if (h1 < 0 || h2 < 0 || st.c1 > longest_text_line || st.c2 > longest_text_line) {
        r.refuse(r.formatted() ? rf::ERR_READ_FORMATTED : rf::ERR_READ_UNFORMATTED,
                 "     Text line longer than 64 characters. IDGR: " + name);
        IFLAG = r.flag();
        st.kind = none;
        return;
      }
      NWR = 4;
      // The count replaces the card's first value; words 2 to 4 keep the other three, and the text
      // starts at word 5.
      REC[0] = 4.0f;
      int32_t flag = IFLAG;
      if (!read_text_lines(r, st, REC, 5, NWR, LENREC, flag, true)) return void(IFLAG = r.flag());
      IFLAG = flag;
      return;
    }
    if (IREC == 0 || IREC == 1) {
      const int64_t NW = round_word(x[0]);
      CardBeingRead& st = state_of(slot);
      reset(st);
      st.name = name;
      st.kind = counted;
      if (r.formatted()) {
        int64_t n = NW;
        if (NW > LENREC) {
          // Only whole lines of four are read, since the rest of a partly used line would be lost.
          // For NW = 20 and LENREC = 10, 8 words are delivered and 12 are left for
          // get_more_sequential.
          n = (LENREC / 4) * 4;
          IFLAG = rf::RECORD_CUT;
          save_of(slot)[0] = static_cast<float>(NW - n);
        } else {
          save_of(slot)[0] = 0.0f;
        }
        NWR = static_cast<int32_t>(std::max<int64_t>(n, 0));
        if (n >= 5 && !r.values(&REC[4], n - 4, r.width(), name)) return void(IFLAG = r.flag());
        return;
      }
      int32_t flag = IFLAG;
      NWR = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(NW, 0), 4));
      const int64_t R = std::max<int64_t>(NW - 4, 0);
      int64_t whole = R;
      if (results_layer.slots.RECSZ[static_cast<size_t>(slot)] == 0 && NW > LENREC) {
        // The same rounding for card-layout records, less the four words already taken from the
        // card: LENREC = 10 gives 4 more. With a positive RECSZ no rounding is needed, as surplus
        // values are held.
        whole = (LENREC / 4) * 4 - 4;
        flag = rf::RECORD_CUT;
      }
      if (!read_counted_records(r, REC, 5, whole, NWR, LENREC, flag, name, true))
        return void(IFLAG = r.flag());
      // read_counted_records has just set the remainder to 0 for the part it was asked for, so the
      // true remainder has to be stored after it.
      if (whole < R && flag == rf::RECORD_CUT) save_of(slot)[0] = static_cast<float>(R - whole);
      IFLAG = flag;
      return;
    }
    // Open-ended records: the count is put in front of the values.
    for (int k = 0; k < 4; ++k) REC[static_cast<size_t>(k + 1)] = x[static_cast<size_t>(k)];
    REC[0] = 5.0f;
    NWR = 5;
    // Set before reading, so that after a cut the record can be continued under its name;
    // read_open_lines clears the kind when the record ends.
    state_of(slot).kind = open_ended;
    copy_name(state_of(slot).name, name);
    bool any = false;
    int32_t flag = IFLAG;
    if (!read_open_lines(r, REC, 6, NWR, LENREC, flag, 0, true, any)) return void(IFLAG = r.flag());
    IFLAG = flag;
    return;
  }
}

// Continues the card that the last get_sequential cut short, storing from word 1 of REC. NWR is a
// running total for text and open-ended records but counts only this call's words for counted
// ones. IFLAG is not zeroed on entry, so the value passed in takes part in the tests against
// RECORD_CUT below.
void get_more_sequential(std::string_view routine, std::string_view IDGR, int32_t& NWR, int32_t IPT,
                         std::span<float> REC, int32_t& LENREC, int32_t& IFLAG) {
  CardReader r(routine, false);
  const int32_t slot = r.slot();
  LENREC = static_cast<int32_t>(std::clamp<int64_t>(LENREC, 0, static_cast<int64_t>(REC.size())));
  if (results_layer.dir.IPRSW >= 4) layer_line("     GREM73, IDGR: " + group_name(IDGR));
  CardBeingRead& st = state_of(slot);
  if (st.kind == none || st.name != group_name(IDGR)) {
    r.refuse(rf::ERR_TOO_LONG,
             "     No record of this data group was cut short. IDGR: " + group_name(IDGR));
    IFLAG = r.flag();
    return;
  }
  const std::string card = st.name;
  if (st.kind == text0 || st.kind == text1) {
    // NWR goes on from the count the caller passes.
    if (!read_text_lines(r, st, REC, 1, NWR, LENREC, IFLAG, false, std::max(NWR, 0)))
      IFLAG = r.flag();
    return;
  }
  if (st.kind == counted) {
    const int64_t R = round_word(save_of(slot)[0]);
    // A counted card already delivered in full answers once with no words; clearing the kind makes
    // a second request an error.
    if (R <= 0) {
      NWR = 0;
      st.kind = none;
      return;
    }
    const int32_t recsz = results_layer.slots.RECSZ[static_cast<size_t>(slot)];
    if (r.formatted() || recsz == 0) {
      int64_t n = R;
      if (R > LENREC) {
        // Lines and card-layout records come four words at a time, so less room than that could
        // never make progress.
        if (LENREC < 4) {
          if (results_layer.dir.IPRSW >= 1) {
            layer_line("     Record is too long to fit in record array.");
            layer_line("     IDGR: " + card + " NWR: " + I(R, 6) + " NREC:" + I(LENREC, 6));
          }
          r.fail(rf::ERR_TOO_LONG);
          IFLAG = r.flag();
          return;
        }
        n = (LENREC / 4) * 4;
        IFLAG = rf::RECORD_CUT;
        save_of(slot)[0] = static_cast<float>(R - n);
      } else {
        save_of(slot)[0] = 0.0f;
        st.kind = none;
      }
      NWR = static_cast<int32_t>(n);
      if (r.formatted()) {
        if (!r.values(REC.data(), n, r.width(), card)) IFLAG = r.flag();
        return;
      }
      // n already fits REC, so NWR is settled above and the count and flag returned here are not
      // needed.
      int32_t got = 0, flag = 0;
      if (!read_counted_records(r, REC, 1, n, got, LENREC, flag, card, false)) IFLAG = r.flag();
      if (IFLAG == rf::RECORD_CUT) save_of(slot)[0] = static_cast<float>(R - n);
      return;
    }
    // One word of room is enough with a positive RECSZ, because a record that does not fit is held
    // and handed out in parts.
    if (LENREC < 1) {
      if (results_layer.dir.IPRSW >= 1) {
        layer_line("     Record is too long to fit in record array.");
        layer_line("     IDGR: " + card + " NWR: " + I(R, 6) + " NREC:" + I(LENREC, 6) +
                   " LENREC:" + I(recsz, 6));
      }
      r.fail(rf::ERR_TOO_LONG);
      IFLAG = r.flag();
      return;
    }
    NWR = 0;
    if (!read_counted_records(r, REC, 1, R, NWR, LENREC, IFLAG, card, false)) {
      IFLAG = r.flag();
      return;
    }
    if (IFLAG != rf::RECORD_CUT) st.kind = none;
    return;
  }
  // Open-ended: further blank-named lines.
  bool any = false;
  int32_t flag = IFLAG;
  // IPT is the position in the whole record of the first word stored here. With IPT = 10 and two
  // more lines NWR goes from 9 to 13 and then 17.
  NWR = IPT - 1;
  if (!read_open_lines(r, REC, 1, NWR, LENREC, flag, IPT - 1, false, any))
    return void(IFLAG = r.flag());
  // The next line already began another card or the file ended, so the record has no words from
  // IPT on. A cut is excluded because there the lines may still follow.
  if (!any && flag != rf::RECORD_CUT) flag = rf::POINTER_OUTSIDE;
  IFLAG = flag;
}

}  // namespace tavik::support

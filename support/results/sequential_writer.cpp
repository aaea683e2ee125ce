// Writing records as cards of card-image (".FEM", ".QIF") and unformatted
// (".QIU") interface files. A record too long for the caller's array goes
// out in pieces; the writer keeps what it needs between the pieces, so the
// file is the same whatever the piece sizes.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/results/card_format.hpp"
#include "support/results/layer_messages.hpp"
#include "support/results/results_state.hpp"
#include "support/results/sequential_io.hpp"
#include "support/results/table_access.hpp"

namespace tavik::support {

namespace {
// The name's characters without its trailing blanks (at most 8).
std::string_view stem(std::string_view name) {
  name = name.substr(0, std::min<size_t>(name.size(), 8));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}
}  // namespace

bool is_wall_group(std::string_view name) {
  if (name.size() == 8) return is_name(name, "BNWALO  ") || is_name(name, "BEWALO1 ");
  const std::string_view n = stem(name);
  return n == "BNWALO" || n == "BEWALO1";
}

bool is_control_card(std::string_view name) {
  if (name.size() == 8) return is_name(name, "IEND    ") || begins_format(name);
  const std::string_view n = stem(name);
  return n == "IEND" || n.substr(0, std::min<size_t>(n.size(), 6)) == "FORMAT";
}

bool begins_format(std::string_view name) {
  return name.size() >= 6 && std::memcmp(name.data(), "FORMAT", 6) == 0;
}

namespace {

enum Kind { none = 0, counted = 1, open_ended = 2, text0 = 3, text1 = 4, nothing = 5 };

// The blocks in which the unformatted output slots stage their records
// (never freed: a unit holds its block until its next statement or close).
rt::StagedRecords& staged_block(int32_t slot) {
  static auto* const blocks = new std::array<rt::StagedRecords, max_slots + 1>();
  return (*blocks)[static_cast<size_t>(slot)];
}

// One call's view of the output slot.
class CardWriter {
 public:
  CardWriter(std::string_view routine, std::span<const float> rec, int32_t given)
      : routine_(routine), rec_(rec) {
    slot_ = results_layer.slots.ISLOUT;
    unit_ = results_layer.slots.NUMSL[static_cast<size_t>(slot_)];
    formatted_ =
        std::string_view(results_layer.slots.RFFORM[static_cast<size_t>(slot_)]) == "FORMATTED";
    width_ = card_width(results_layer.slots.WIDTH[static_cast<size_t>(slot_)]);
    avail_ = std::clamp<int64_t>(given, 0, static_cast<int64_t>(rec.size()));
  }
  int32_t slot() const { return slot_; }
  bool formatted() const { return formatted_; }
  int32_t width() const { return width_; }
  int64_t avail() const { return avail_; }
  // Word k (1-based) of the caller's record; zero beyond the words given.
  float word(int64_t k) const {
    return k >= 1 && k <= avail_ ? rec_[static_cast<size_t>(k - 1)] : 0.0f;
  }

  bool line(const std::string& text) { return check(rt::write_text_record(unit_, text)); }
  bool values_line(std::string_view name, int64_t from, int64_t to, int32_t width) {
    std::array<float, 4> v{};
    const int64_t n = std::max<int64_t>(0, to - from + 1);
    for (int64_t k = 0; k < n; ++k) v[static_cast<size_t>(k)] = word(from + k);
    return line(card_line(name, std::span<const float>(v.data(), static_cast<size_t>(n)), width));
  }
  // Continuation lines of words from .. to, four a line.
  bool continuation_lines(int64_t from, int64_t to, int32_t width) {
    for (int64_t p = from; p <= to; p += 4)
      if (!values_line("", p, std::min(to, p + 3), width)) return false;
    return true;
  }
  bool card(std::string_view name, int64_t from) {
    std::array<float, 4> v{};
    for (int k = 0; k < 4; ++k) v[static_cast<size_t>(k)] = word(from + k);
    return card_record(name, v);
  }
  bool card_record(std::string_view name, std::span<const float, 4> v) {
    return check(write_card_record(unit_, name, v, &staged_block(slot_)));
  }
  bool value_record(std::span<const float> v) {
    return check(write_value_record(unit_, v, &staged_block(slot_)));
  }
  bool text_record(std::string_view text) {
    const std::span<const std::byte> pieces[] = {std::as_bytes(std::span<const char>(text))};
    return check(rt::write_staged_record(unit_, staged_block(slot_),
                                         std::span<const std::span<const std::byte>>(pieces)));
  }
  bool failed() const { return failed_; }
  int32_t flag() const { return flag_; }

  // A refusal with its lines.
  void refuse(int32_t flag, std::string_view why) {
    layer_line(why);
    fail(flag);
  }

 private:
  bool check(const rt::IoStatus& st) {
    if (st.ok()) return true;
    if (formatted_) {
      layer_line("     Error writing to formatted results file.");
    } else {
      layer_line("     Error writing to unformatted results file.");
    }
    layer_line("     Fortran I/O Status value:" + I(st.code, 6));
    if (!st.message.empty()) layer_line("     " + st.message);
    fail(formatted_ ? rf::ERR_WRITE_FORMATTED : rf::ERR_WRITE_UNFORMATTED);
    return false;
  }
  void fail(int32_t flag) {
    failed_ = true;
    flag_ = flag;
    layer_line(" *** ERROR RETURN FROM " + std::string(routine_) + ", ERROR FLAG =" + I(flag, 6) +
               I(dhs.safe.IERR, 6));
  }

  std::string_view routine_;
  std::span<const float> rec_;
  int32_t slot_ = 0, unit_ = 0, width_ = 16;
  bool formatted_ = true;
  int64_t avail_ = 0;
  bool failed_ = false;
  int32_t flag_ = 0;
};

// The record kind of a name on the output slot, from the look-up (kept
// for the slot's next record of the name).
Kind kind_of(int32_t slot, std::string_view IDGR, int32_t& NREF) {
  int32_t IND = 0, IREC = 0, flag = 0;
  look_up_kept(results_layer.kind_written[static_cast<size_t>(slot)], IDGR, IND, NREF, IREC, flag);
  if (IREC == 0 || IREC == 1) return counted;
  if (IREC == 4) return NREF == 0 ? text0 : NREF == 1 ? text1 : nothing;
  return open_ended;
}

// The words of the packed text at word p, checked against the words given:
// 0 when the text is damaged or not all there.
int32_t packed_words(const CardWriter& w, int64_t p) {
  if (p < 1 || p > w.avail()) return 0;
  const int32_t header = std::bit_cast<int32_t>(w.word(p));
  const int32_t k = header % 256, nchar = header / 256;
  if (k < 2 || k > max_packed_words || nchar < 1 || nchar > max_packed_chars) return 0;
  if (k - 1 > nchar || nchar > 4 * (k - 1)) return 0;
  if (p - 1 + k > w.avail()) return 0;
  return k;
}

// The characters of the packed text at word p (k words).
std::string unpacked(const CardWriter& w, int64_t p, int32_t k, int32_t& nchar) {
  std::vector<int32_t> words(static_cast<size_t>(k));
  for (int32_t i = 0; i < k; ++i)
    words[static_cast<size_t>(i)] = std::bit_cast<int32_t>(w.word(p + i));
  nchar = words[0] / 256;
  return unpack_text(words, static_cast<size_t>(nchar));
}

// The text lines of a card from line `first` on, starting at word p. Lines
// are judged against the words given before each is written: a line that
// is not all there ends the piece (7304) with the counters kept.
void text_lines(CardWriter& w, CardInProgress& card, int64_t p, int32_t& NREC, int32_t& IFLAG) {
  while (card.next_line <= card.last_line) {
    const int32_t k = packed_words(w, p);
    if (k == 0) {
      // The next line's own header says whether it is all in this piece.
      const int32_t next_words = p <= w.avail() ? std::bit_cast<int32_t>(w.word(p)) % 256 : 0;
      const bool in_next_piece =
          p > w.avail() ||
          (next_words >= 2 && next_words <= max_packed_words && p - 1 + next_words > w.avail());
      if (in_next_piece) {
        // The next line is in the next piece; the counters stay with the
        // output slot (the input slot's saved words may hold a pending card).
        NREC = static_cast<int32_t>(p - 1);
        IFLAG = rf::RECORD_CUT;
        return;
      }
      w.refuse(w.formatted() ? rf::ERR_WRITE_FORMATTED : rf::ERR_WRITE_UNFORMATTED,
               "     Packed text of the record is damaged. IDGR: " + card.name);
      card.kind = none;
      return;
    }
    int32_t nchar = 0;
    std::string text = unpacked(w, p, k, nchar);
    bool ok = true;
    if (card.kind == text0) {
      text = rt::fixed(text, 72);
      ok = w.formatted() ? w.line(text) : w.text_record(text);
    } else {
      if (nchar > 64) {
        w.refuse(w.formatted() ? rf::ERR_WRITE_FORMATTED : rf::ERR_WRITE_UNFORMATTED,
                 "     Text line longer than 64 characters. IDGR: " + card.name);
        card.kind = none;
        return;
      }
      ok = w.formatted() ? w.line(std::string(8, ' ') + text) : w.text_record(text);
    }
    if (!ok) {
      card.kind = none;
      return;
    }
    if (results_layer.dir.IPRSW >= 3) layer_line("     " + text);
    p += k;
    ++card.next_line;
  }
  NREC = static_cast<int32_t>(p - 1);
  card.kind = none;
}

// Flushes whole continuation records of an unformatted counted card (all
// of them at the record's end).
bool flush_counted(CardWriter& w, CardInProgress& card, int32_t recsz, bool all) {
  const size_t size = static_cast<size_t>(std::max(recsz, 1));
  size_t at = 0;
  while (card.values.size() - at >= size || (all && at < card.values.size())) {
    const size_t n = std::min(size, card.values.size() - at);
    if (!w.value_record(std::span<const float>(card.values.data() + at, n))) return false;
    at += n;
  }
  card.values.erase(card.values.begin(), card.values.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

// The continuation words from .. to of the card in progress.
bool continue_card(CardWriter& w, CardInProgress& card, int64_t from, int64_t to) {
  const int32_t slot = w.slot();
  if (to < from) return true;
  if (card.kind == counted) {
    if (w.formatted()) return w.continuation_lines(from, to, w.width());
    if (w.width() == 0) return true;
    const int32_t recsz = results_layer.slots.RECSZ[static_cast<size_t>(slot)];
    if (recsz <= 0) {
      // Record size 0: card-layout records of four values with a blank name.
      for (int64_t p = from; p <= to; p += 4)
        if (!w.card("", p)) return false;
      return true;
    }
    for (int64_t p = from; p <= to; ++p) card.values.push_back(w.word(p));
    return flush_counted(w, card, recsz, card.left == 0);
  }
  // Open-ended records, and the tails of the wall groups.
  const bool wall = is_wall_group(card.name);
  if (w.formatted()) return w.continuation_lines(from, to, wall ? 16 : w.width());
  if (w.width() == 0) return true;
  if (wall) {
    std::vector<float> v;
    for (int64_t p = from; p <= to; ++p) v.push_back(w.word(p));
    return w.value_record(v);
  }
  for (int64_t p = from; p <= to; p += 4) {
    std::array<float, 4> v{};
    for (int64_t k = 0; k < 4 && p + k <= to; ++k) v[static_cast<size_t>(k)] = w.word(p + k);
    if (!w.card_record("", v)) return false;
  }
  return true;
}

}  // namespace

bool put_whole_card(std::string_view IDGR, int32_t NWG, std::span<const float> REC, int32_t NREC,
                    int32_t& IFLAG) {
  ResultSlots& slots = results_layer.slots;
  const int32_t slot = slots.ISLOUT;
  if (slot < 1 || slot > max_slots || results_layer.dir.IPRSW >= 4) return false;
  const size_t s = static_cast<size_t>(slot);
  const std::string& form = slots.RFFORM[s];
  if (form.size() != 11 || std::memcmp(form.data(), "UNFORMATTED", 11) != 0) return false;
  // Record sizes and control cards change the slot.
  const uint64_t key = padded_key(IDGR);
  if (key == name_key("IRECSIZE") || key == name_key("IEND    ") ||
      (key & name_key("\xFF\xFF\xFF\xFF\xFF\xFF\0\0")) == name_key("FORMAT\0\0"))
    return false;
  const int64_t given =
      std::clamp<int64_t>(std::min(NWG, NREC), 0, static_cast<int64_t>(REC.size()));
  auto word = [&](int64_t k) { return k <= given ? REC[static_cast<size_t>(k - 1)] : 0.0f; };
  const int32_t W = round_word(word(1));
  int32_t IND = 0, NREF = 0, IREC = 0, flag = 0;
  look_up_kept(results_layer.kind_written[s], IDGR, IND, NREF, IREC, flag);
  const bool counted_card = IREC == 0 || IREC == 1;
  int64_t from = 1;
  if (counted_card) {
    // Up to four words, all given: the count (word 1) and its values.
    if (W > 4 || (W == 4 && given < 4)) return false;
  } else {
    if (IREC == 4 && NREF < 2) return false;  // text records
    // Open-ended: the words after the count, all in the first record.
    const int64_t total = W < 1 ? std::max<int64_t>(given, 1) : W;
    if (total > 5 || given < total || card_width(slots.WIDTH[s]) == 0) return false;
    from = 2;
  }
  std::array<float, 4> v{};
  for (int k = 0; k < 4; ++k) v[static_cast<size_t>(k)] = word(from + k);
  char name[8];
  std::memcpy(name, &key, 8);
  const std::span<const std::byte> pieces[] = {std::as_bytes(std::span<const char>(name)),
                                               std::as_bytes(std::span<const float>(v))};
  if (!staged_block(slot).put(slots.NUMSL[s], pieces, 24)) return false;
  CardInProgress& card = results_layer.writing[s];
  card.kind = none;
  card.left = 0;
  card.values.clear();
  card.next_line = card.last_line = 0;
  assign_key(card.name, key);
  // An open-ended record leaves no card read ahead on the slot.
  assign_key(slots.RFCARD[s], counted_card ? key : name_key("        "));
  IFLAG = 0;
  return true;
}

void put_sequential(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
                    std::span<const float> REC, int32_t& NREC, int32_t& IFLAG) {
  IFLAG = 0;
  CardWriter w(routine, REC, std::min(NWG, NREC));  // the words this call may write
  const int32_t slot = w.slot();
  CardInProgress& card = results_layer.writing[static_cast<size_t>(slot)];
  card.kind = none;
  card.left = 0;
  card.values.clear();
  card.next_line = card.last_line = 0;
  // The name as one key: stored and compared without reading back the
  // characters just stored.
  const uint64_t key = padded_key(IDGR);
  assign_key(card.name, key);
  assign_key(results_layer.slots.RFCARD[static_cast<size_t>(slot)], key);
  const bool format_card =
      (key & name_key("\xFF\xFF\xFF\xFF\xFF\xFF\0\0")) == name_key("FORMAT\0\0");
  const bool control = key == name_key("IEND    ") || format_card;
  int32_t NREF = 0;
  Kind kind = counted;
  int64_t W = round_word(w.word(1));
  if (!w.formatted() && key == name_key("IRECSIZE")) {
    results_layer.slots.RECSZ[static_cast<size_t>(slot)] = round_word(w.word(2));
  } else if (!w.formatted() && control) {
    W = 4;
  } else if (!control) {
    kind = kind_of(slot, IDGR, NREF);
    // Text groups of two or three references travel only unformatted, as
    // open-ended records.
    if (kind == nothing && !w.formatted()) kind = open_ended;
  }
  const int64_t given = std::clamp<int64_t>(std::min<int64_t>(w.avail(), NREC), 0, INT32_MAX);
  // A piece must hold a whole first line or record.
  auto too_short = [&]() {
    w.refuse(rf::ERR_TOO_LONG,
             "     Record is too long to fit in record array. IDGR: " + card.name);
    IFLAG = w.flag();
  };

  if (kind == nothing) return;
  if (kind == counted) {
    // Formatted, every word given goes out, also beyond the count (the
    // panel model's cards carry such words); unformatted, the count rules.
    int64_t total = W < 4 ? std::min<int64_t>(given, 4) : W;
    if (w.formatted()) total = std::max(total, given);
    int64_t n = std::min(given, total);
    if (n < total) {
      n = w.formatted() ? (n / 4) * 4 : n;
      if (n < 4) return too_short();
    }
    card.kind = counted;
    card.left = total - n;
    if (w.formatted()) {
      if (n <= 4) {
        if (control) {
          std::string line = rt::fixed(card.name, 8);
          for (int64_t k = 1; k <= n; ++k)
            twin ? put_short_control_field(line, w.word(k)) : put_control_field(line, w.word(k));
          if (!w.line(line)) return void(IFLAG = w.flag());
        } else if (w.width() != 0 && !w.values_line(card.name, 1, n, w.width())) {
          return void(IFLAG = w.flag());
        }
      } else if (w.width() != 0) {
        if (!w.values_line(card.name, 1, 4, w.width()) || !continue_card(w, card, 5, n))
          return void(IFLAG = w.flag());
      }
    } else {
      if (!w.card(card.name, 1) || (n > 4 && !continue_card(w, card, 5, n)))
        return void(IFLAG = w.flag());
    }
    if (card.left > 0) {
      NREC = static_cast<int32_t>(n);
      IFLAG = rf::RECORD_CUT;
    } else {
      card.kind = none;
    }
  } else if (kind == open_ended) {
    const int64_t total = W < 1 ? std::max<int64_t>(given, 1) : W;
    int64_t n = std::min(given, total);
    const bool wall = key == name_key("BNWALO  ") || key == name_key("BEWALO1 ");
    if (n < total) {
      if (wall && !w.formatted()) {
        w.refuse(rf::ERR_WRITE_UNFORMATTED,
                 "     Record must be written in one piece. IDGR: " + card.name);
        IFLAG = w.flag();
        return;
      }
      n = ((n - 1) / 4) * 4 + 1;
      if (n < 5) return too_short();
    }
    card.kind = open_ended;
    card.left = total - n;
    if (w.width() != 0) {
      const bool ok = w.formatted()
                          ? w.values_line(card.name, 2, std::min<int64_t>(n, 5), w.width())
                          : w.card(card.name, 2);
      if (!ok || !continue_card(w, card, 6, n)) return void(IFLAG = w.flag());
    }
    if (!w.formatted())
      assign_group_name(results_layer.slots.RFCARD[static_cast<size_t>(slot)], "");
    if (card.left > 0) {
      NREC = static_cast<int32_t>(n);
      IFLAG = rf::RECORD_CUT;
    } else {
      card.kind = none;
    }
  } else {
    // Text records: the header line, then one line per packed text.
    if (w.width() == 0 && w.formatted()) return;
    if (given < 5) return too_short();
    card.kind = kind;
    bool ok = true;
    int64_t p = 6;
    if (kind == text0) {
      ok = w.formatted() ? w.values_line(card.name, 2, 5, w.width()) : w.card(card.name, 2);
      card.next_line = 1;
      card.last_line = round_word(w.word(4));
    } else {
      std::array<float, 4> head{4.0f, w.word(2), w.word(3), w.word(4)};
      if (!w.formatted()) head[0] = w.word(1);
      ok = w.formatted() ? w.line(card_line(card.name, head, w.width()))
                         : w.card_record(card.name, head);
      const int32_t h1 = round_word(w.word(3)), h2 = round_word(w.word(4));
      card.next_line = 1;
      card.last_line = std::max(0, h1 / 100) + std::max(0, h2 / 100);
      p = 5;
    }
    if (!ok) return void(IFLAG = w.flag());
    NREC = static_cast<int32_t>(p - 1);
    text_lines(w, card, p, NREC, IFLAG);
    if (w.failed()) IFLAG = w.flag();
  }
  if (!w.formatted() && format_card)
    results_layer.slots.WIDTH[static_cast<size_t>(slot)] = static_cast<int32_t>(w.word(2));
  if (twin && key == name_key("IEND    "))
    results_layer.slots.RFCARD[static_cast<size_t>(slot)] = std::string(8, ' ');
}

void put_more_sequential(std::string_view routine, std::string_view IDGR, int32_t NWG,
                         std::span<const float> REC, int32_t& NREC, int32_t& IFLAG) {
  IFLAG = 0;
  CardWriter w(routine, REC, std::min(NWG, NREC));  // the words this call may write
  const int32_t slot = w.slot();
  CardInProgress& card = results_layer.writing[static_cast<size_t>(slot)];
  if (!w.formatted() && group_name(IDGR) == "IRECSIZE") {
    w.refuse(rf::ERR_EXTEND, "     Impossible data group type. IDGR: " + group_name(IDGR));
    IFLAG = w.flag();
    return;
  }
  if (!w.formatted()) results_layer.slots.RFCARD[static_cast<size_t>(slot)] = std::string(8, ' ');
  if (card.kind == none || card.name != group_name(IDGR)) {
    w.refuse(w.formatted() ? rf::ERR_WRITE_FORMATTED : rf::ERR_WRITE_UNFORMATTED,
             "     No record of this data group is being written. IDGR: " + group_name(IDGR));
    IFLAG = w.flag();
    return;
  }
  if (card.kind == text0 || card.kind == text1) {
    NREC = 0;
    text_lines(w, card, 1, NREC, IFLAG);
    if (w.failed()) IFLAG = w.flag();
    return;
  }
  const int64_t given = std::clamp<int64_t>(std::min<int64_t>(w.avail(), NREC), 0, INT32_MAX);
  int64_t n = std::min(given, card.left);
  const bool whole_lines = card.kind == open_ended || w.formatted();
  if (n < card.left) {
    if (whole_lines) n = (n / 4) * 4;
    if (n < 1) {
      w.refuse(rf::ERR_TOO_LONG,
               "     Record is too long to fit in record array. IDGR: " + card.name);
      IFLAG = w.flag();
      return;
    }
  }
  card.left -= n;
  if (!continue_card(w, card, 1, n)) {
    card.kind = none;
    IFLAG = w.flag();
    return;
  }
  NREC = static_cast<int32_t>(n);
  if (card.left > 0) {
    IFLAG = rf::RECORD_CUT;
  } else {
    card.kind = none;
  }
}

}  // namespace tavik::support

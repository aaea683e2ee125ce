/*
 * Builds names for card files, opens them and writes cards as text, as unformatted records or as
 * length-framed bytes. A caller gets a name from FILNUM, opens it with OPNBAK and passes each card
 * to WRCARD or WRCARD_TEXT. IACCESS in stru_input_state must be the same at opening and writing,
 * because OPNBAK picks stream access from it and the writers pick the framed layout. Framed cards
 * gather in the buffers of LoadCardWriter, so a card that was accepted may not have reached its
 * unit yet.
 */
#include "stru/load_cards.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "runtime/edit_fields.hpp"
#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "stru/stru_state.hpp"
#include "support/results/card_format.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::stru {

namespace {

constexpr int32_t write_failed = -1;
constexpr std::byte ident_mark{75};
constexpr std::byte iend_mark{130};

bool is_name(std::string_view name, std::string_view word) {
  return rt::trim_right(name) == word;
}

// The bytes in the framed forms. The direct form's records of one byte hold
// the same bytes as the stream form, one after the other: both are written
// as a stream.
bool put_bytes(int32_t unit, std::span<const std::byte> bytes) {
  return rt::write_stream_bytes(unit, bytes).ok();
}

// The name in 8 columns, blank-padded.
std::array<char, 8> name8(std::string_view name) {
  // The array has no terminating zero, so it is compared and copied by length. A name longer than
  // 8 characters is cut.
  std::array<char, 8> n;
  n.fill(' ');
  std::memcpy(n.data(), name.data(), std::min<size_t>(name.size(), 8));
  return n;
}

// The cards of each open framed load file are collected in one buffer and
// handed to the unit in blocks; the unit takes what is left at its close.
constexpr size_t hand_over_bytes = size_t{1} << 18;

// The unit's buffer, attached while the file is open; nullptr where the unit
// takes no staged bytes (its writes then go straight to it). The map's
// entries stay where they are, so the last unit's is kept at hand.
rt::StagedBytes* card_buffer(LoadCardWriter& cards, int32_t unit) {
  if (cards.last == nullptr || cards.last_unit != unit) {
    cards.last = &cards.staged[unit];
    cards.last_unit = unit;
  }
  rt::StagedBytes& b = *cards.last;
  if (!b.attached) {
    if (!rt::attach_staged_bytes(unit, b).ok()) return nullptr;
    // A block is handed over after the card that crosses the limit, so the extra 65536 bytes take
    // that overshoot without the buffer growing.
    b.bytes.reserve(hand_over_bytes + (size_t{1} << 16));
  }
  return &b;
}

bool framed() {
  return stru_input_state.IACCESS == 1 || stru_input_state.IACCESS == 2;
}

// A record framed by its length in one byte before and after.
bool put_framed(int32_t unit, std::span<const std::byte> record) {
  // The length must fit in one byte, so a record may hold at most 255 bytes. A text line of 72
  // characters becomes 74 bytes here.
  std::vector<std::byte> line(record.size() + 2);
  line.front() = line.back() = static_cast<std::byte>(record.size());
  std::memcpy(line.data() + 1, record.data(), record.size());
  return put_bytes(unit, line);
}

bool card_line(int32_t unit, bool LFORM, std::string_view name, std::span<const float, 4> v,
               int scale) {
  if (LFORM) {
    std::string line = rt::fixed(name, 8);
    for (const float x : v) rt::put_real_e(line, x, 16, 8, 0, scale);
    return rt::write_text_record(unit, line).ok();
  }
  const std::vector<std::byte> record = support::card_record(name, v);
  if (framed()) return put_framed(unit, record);
  return rt::write_binary_record(unit, record).ok();
}

}  // namespace

void FILNUM(std::string_view prefix, int32_t number, std::string& name, int32_t& status) {
  // One prefix character and seven digits fill the 8 columns, so 9999999 is the largest number
  // that fits. Prefix "LOAD" with number 12 gives "L12" and five blanks.
  if (number >= 10000000) {
    name.assign(8, ' ');
    status = -1;
    (void)rt::write_text_record(
        print_unit, " *** ERROR *** INTEGER PART OF FILENAME =" + rt::format("(I12)", number));
    (void)rt::write_text_record(
        print_unit, "               MUST BE SMALLER THAN      " + rt::format("(I12)", 9999999));
    return;
  }
  const std::string first = prefix.empty() ? std::string(" ") : std::string(prefix.substr(0, 1));
  name = rt::fixed(first + std::to_string(number), 8);
}

int32_t OPNBAK(int32_t unit, std::string_view prefix, std::string_view name,
               std::string_view extension, std::string_view status_text, std::string_view form_text,
               std::string* file) {
  const std::string fname = std::string(rt::trim_right(prefix)) +
                            std::string(rt::trim_right(name)) +
                            std::string(rt::trim_right(extension));
  if (file != nullptr) *file = fname;
  // With a status other than NEW nothing is opened and 0 is returned, but the caller still has the
  // joined file name.
  if (rt::trim_right(status_text) != "NEW") return 0;
  std::string form(rt::trim_right(form_text));
  int64_t recl = 0;
  // "UNFORMATTED=80" splits into the form "UNFORMATTED" and the record length 80. At most four
  // characters after the sign are read, and text that is no number counts as length 0, the same as
  // none given.
  if (const size_t eq = form.find('='); eq != std::string::npos) {
    const std::string digits = form.substr(eq + 1, 4);
    try {
      recl = std::stol(digits);
    } catch (...) {
      recl = 0;
    }
    form.resize(eq);
  }
  const bool formatted = rt::trim_right(form_text) == "FORMATTED";
  const rt::Form f = form == "FORMATTED" ? rt::Form::Formatted : rt::Form::Unformatted;
  rt::Access access = rt::Access::Sequential;
  int64_t open_recl = 0;
  // A given record length takes precedence over IACCESS: stream access is chosen only without one.
  if (recl >= 1) {
    open_recl = recl;
  } else if (!formatted && stru_input_state.IACCESS != 0) {
    access = rt::Access::Stream;
  }
  const rt::IoStatus st =
      support::open_output(unit, fname, f, access, open_recl, /*keep_backup=*/true);
  // A failed open whose code is 0 is returned as -1, so that 0 still means success.
  return st.ok() ? 0 : (st.code != 0 ? st.code : -1);
}

LoadCardWriter::~LoadCardWriter() {
  for (auto& [unit, buffer] : staged) rt::detach_staged_bytes(unit, buffer);
}

void WRCARD(LoadCardWriter& cards, int32_t unit, bool LFORM, std::string_view name,
            std::span<float> values, int32_t NW, int32_t& LINO, int32_t& status) {
  status = 0;
  // The two switch units are handled before the writing_on test; otherwise -2 could not turn
  // writing on again.
  if (unit == -1) {
    cards.writing_on = false;
    return;
  }
  if (unit == -2) {
    cards.writing_on = true;
    return;
  }
  if (!cards.writing_on) return;
  // Rounds up to whole lines of four: NW 5 gives 8, and NW 0 still gives 4, so a card has at least
  // one line.
  const int32_t NW4 = std::max(4, (NW + 3) / 4 * 4);
  for (int32_t k = std::max(NW, 0); k < NW4 && k < static_cast<int32_t>(values.size()); ++k)
    values[k] = 0.0f;
  // Values beyond the end of the span read as zero, so a span shorter than the padded card is not
  // overrun.
  auto four = [&](int32_t from) {
    std::array<float, 4> v{};
    for (int32_t k = 0; k < 4; ++k)
      if (from + k < static_cast<int32_t>(values.size())) v[k] = values[from + k];
    return v;
  };
  const bool binary_framed = !LFORM && framed();
  if (binary_framed) {
    // The whole card in one write: its lines framed by their length, the
    // marks of IDENT and IEND. Built in place, without strings.
    const std::array<char, 8> n8 = name8(name);
    const bool ident = std::memcmp(n8.data(), "IDENT   ", 8) == 0;
    const bool iend = std::memcmp(n8.data(), "IEND    ", 8) == 0;
    // An IDENT card of 6 values takes 1 + 2 * 26 = 53 bytes.
    const size_t size = (ident ? 1 : 0) + static_cast<size_t>(NW4 / 4) * 26 + (iend ? 1 : 0);
    // Room on the stack for 16 lines, or 64 values, and both marks. It serves units without a
    // staged buffer; a longer card goes to the vector.
    std::array<std::byte, 16 * 26 + 2> local;
    std::vector<std::byte> large;
    rt::StagedBytes* buffer = card_buffer(cards, unit);
    std::byte* out = local.data();
    if (buffer != nullptr) {
      const size_t used = buffer->bytes.size();
      buffer->bytes.resize(used + size);
      // The address is taken after the resize, which may move the bytes.
      out = buffer->bytes.data() + used;
    } else if (size > local.size()) {
      large.resize(size);
      out = large.data();
    }
    std::byte* at = out;
    if (ident) *at++ = ident_mark;
    const int32_t given = static_cast<int32_t>(values.size());
    for (int32_t k = 0; k < NW4; k += 4) {
      const char* line_name = k == 0 ? n8.data() : "        ";
      if (k + 4 <= given) {
        at = framed_card_line(at, line_name, values.data() + k);
      } else {
        const std::array<float, 4> v = four(k);
        at = framed_card_line(at, line_name, v.data());
      }
    }
    if (iend) *at++ = iend_mark;
    // A staged card causes a write only once the buffer holds 262144 bytes or the card is IEND;
    // the empty write makes the unit take the staged bytes. A failure can therefore show up at a
    // later card than the one whose bytes were lost.
    const bool handed_over =
        buffer == nullptr
            ? put_bytes(unit, std::span<const std::byte>(out, size))
            : (buffer->bytes.size() < hand_over_bytes && !iend) || put_bytes(unit, {});
    if (!handed_over) {
      status = write_failed;
      return;
    }
    // The lines are counted together after success, so a failed framed card adds nothing to LINO.
    // In the other forms the lines written before the failure stay counted.
    LINO += NW4 / 4;
    return;
  }
  if (binary_framed && is_name(name, "IDENT") && !put_bytes(unit, std::span(&ident_mark, 1))) {
    status = write_failed;
    return;
  }
  // With scale 1 the value 12.5 prints as 1.25000000E+01 instead of 0.12500000E+02. It applies to
  // the first line of a formatted DATE card; continuation lines pass 0.
  const int scale = rt::fixed(name, 8) == "DATE    " ? 1 : 0;
  if (!card_line(unit, LFORM, name, four(0), scale)) {
    status = write_failed;
    return;
  }
  ++LINO;
  for (int32_t k = 4; k < NW4; k += 4) {
    if (!card_line(unit, LFORM, "", four(k), 0)) {
      status = write_failed;
      return;
    }
    ++LINO;
  }
  if (binary_framed && rt::fixed(name, 8) == "IEND    " &&
      !put_bytes(unit, std::span(&iend_mark, 1)))
    status = write_failed;
}

// The room counts as staged as soon as it is returned, so the caller must fill all of it before
// anything else goes to the unit. The pointer is good until the buffer next grows. LINO is not
// touched here; the caller counts its own lines.
std::byte* framed_card_room(LoadCardWriter& cards, int32_t unit, size_t size) {
  if (stru_input_state.LFORM || !framed() || !cards.writing_on) return nullptr;
  rt::StagedBytes* buffer = card_buffer(cards, unit);
  if (buffer == nullptr) return nullptr;
  const size_t used = buffer->bytes.size();
  buffer->bytes.resize(used + size);
  return buffer->bytes.data() + used;
}

// Called once the room is filled, since framed_card_room itself never hands a block over. Below
// the limit the bytes stay staged and the result is true.
bool framed_cards_added(LoadCardWriter& cards, int32_t unit) {
  rt::StagedBytes* buffer = card_buffer(cards, unit);
  if (buffer == nullptr || buffer->bytes.size() < hand_over_bytes) return true;
  return put_bytes(unit, {});
}

void WRCARD_TEXT(LoadCardWriter& cards, int32_t unit, bool LFORM, std::string_view line,
                 int32_t& LINO, int32_t& status) {
  status = 0;
  // Obeys the switch set through WRCARD, but units -1 and -2 have no special meaning here.
  if (!cards.writing_on) return;
  const std::string text = rt::fixed(line, 72);
  bool ok = false;
  if (LFORM) {
    ok = rt::write_text_record(unit, text).ok();
  } else {
    const auto bytes = std::as_bytes(std::span(text.data(), text.size()));
    // A framed text line goes to the unit's own write and is not added to the card buffer by this
    // code.
    ok = framed() ? put_framed(unit, bytes) : rt::write_binary_record(unit, bytes).ok();
  }
  if (!ok) {
    status = write_failed;
    return;
  }
  ++LINO;
}

}  // namespace tavik::stru

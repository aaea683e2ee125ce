/*
 * Keeps the toolkit's bookkeeping in the shared toolkit_registry: a table of scratch slots, a
 * small integer stack, a start counter and an option value. It also reports the toolkit's identity
 * and maps file types to extensions. setup_scratch_registry gives each slot its first state, after
 * which SCRGET hands out free slots, SCRFND looks up slots in use and SCRFRE returns them. A
 * slot's state is 0 when free, 1 when handed out, 2 when reserved for internal arrays and -2 when
 * not opened.
 */
#include "support/results/toolkit_registry.hpp"

#include <string>

#include "support/run/message.hpp"
#include "support/run/text_utils.hpp"

namespace tavik::support {

namespace {

std::string fit(std::string_view text, size_t length) {
  std::string out(text.substr(0, std::min(text.size(), length)));
  out.resize(length, ' ');
  return out;
}

// A text into a caller's field: cut or blank-padded to the field's length
// (a field of length 0 takes the text whole).
void fill_field(std::string& field, std::string_view text) {
  field = field.empty() ? std::string(text) : fit(text, field.size());
}

// Trailing blanks make no difference, and characters past length are ignored.
bool same_padded(std::string_view a, std::string_view b, size_t length) {
  return fit(a, length) == fit(b, length);
}

// Owner names are stored and compared on six characters, so two longer names that agree in the
// first six count as one owner.
constexpr size_t owner_length = 6;
constexpr size_t desc_length = 50;

void set_slot(int32_t n, int32_t state, std::string_view owner, std::string_view desc) {
  ScratchSlot& s = toolkit_registry.SCRREG[static_cast<size_t>(n)];
  s.state = state;
  s.owner = fit(owner, owner_length);
  s.desc = fit(desc, desc_length);
}

}  // namespace

void QIFTOOLD(std::string& NAME, std::string& TITLE, std::string& VERSION, std::string& TEXT1,
              std::string& TEXT2, std::string& DATE) {
  fill_field(NAME, "QIFTOOLD");
  fill_field(TITLE, "Quarn Interface File Toolkit");
  fill_field(VERSION, "8.3-10");
  fill_field(TEXT1, "");
  fill_field(TEXT2, "");
  // The library's build date, day-month-year with the month in capitals.
  std::string month = "Oct";
  UPCASE(month, static_cast<int32_t>(month.size()));
  fill_field(DATE, "17-" + month + "-2023");
}

// The first three characters decide before the long keys are tried. The result is padded to the
// length EXT came in with, or to 20 if it was empty; an unknown type gives a message and blanks.
void QIFEXT(std::string_view FILTYP, std::string& EXT) {
  struct Row {
    std::string_view shortkey, longkey, ext;
  };
  static constexpr Row rows[] = {{"FEM", "SET-FEM", ".FEM"},
                                 {"QIF", "SET-QIF", ".QIF"},
                                 {"QIU", "SET-QIU", ".QIU"},
                                 {"QIN", "SET-QIN", ".QIN"}};
  const size_t n = EXT.empty() ? 20 : EXT.size();
  for (const Row& r : rows) {
    if (FILTYP.substr(0, 3) == r.shortkey) {
      EXT = fit(r.ext, n);
      return;
    }
  }
  // Comparing over at least the key's seven characters, and over all of a longer FILTYP, lets
  // trailing blanks pass but rejects extra text such as "SET-FEMX".
  const size_t width = std::max(FILTYP.size(), size_t{7});
  for (const Row& r : rows) {
    if (same_padded(FILTYP, r.longkey, width)) {
      EXT = fit(r.ext, n);
      return;
    }
  }
  MSGPUT("QIFEXT called with unknown file type:");
  MSGADD(1, FILTYP);
  MSGUSE(5);
  EXT = std::string(n, ' ');
}

int32_t INICNT() {
  return toolkit_registry.count;
}
void INIINC() {
  ++toolkit_registry.count;
}
int32_t SCROPT() {
  return toolkit_registry.option;
}
void SCRSET(int32_t IVAL) {
  toolkit_registry.option = IVAL;
}

// Takes the lowest-numbered free slot. With none free, IERR is -1 and ISLOT keeps its old value.
void SCRGET(std::string_view NAME, std::string_view DESC, int32_t& ISLOT, int32_t& IERR) {
  IERR = -1;
  for (int32_t n = 1; n <= scratch_slots; ++n) {
    if (toolkit_registry.SCRREG[static_cast<size_t>(n)].state != 0) continue;
    set_slot(n, 1, NAME, DESC);
    ISLOT = n;
    IERR = 0;
    return;
  }
}

// ISLOT -1 frees every handed-out slot and leaves reserved and unopened ones alone. For a single
// slot IERR is 0 when freed, 1 when it was not in use, -1 when out of range and -2 when reserved.
void SCRFRE(int32_t ISLOT, int32_t& IERR) {
  if (ISLOT == -1) {
    IERR = 0;
    for (int32_t n = 1; n <= scratch_slots; ++n)
      if (toolkit_registry.SCRREG[static_cast<size_t>(n)].state == 1)
        set_slot(n, 0, "<NONE>", "FREE");
    return;
  }
  if (ISLOT < 1 || ISLOT > scratch_slots) {
    IERR = -1;
    return;
  }
  const int32_t state = toolkit_registry.SCRREG[static_cast<size_t>(ISLOT)].state;
  if (state == 2) {
    IERR = -2;
    return;
  }
  // A slot that was never opened stays not opened, so that SCRGET can never
  // hand out an array the data handling system does not have.
  if (state == -2) {
    IERR = 1;
    return;
  }
  IERR = state == 1 ? 0 : 1;
  set_slot(ISLOT, 0, "<NONE>", "FREE");
}

// DESC is the search key on entry and the full stored description on success. The key matches as a
// prefix, so a blank one accepts any slot of the owner.
void SCRFND(std::string_view NAME, std::string& DESC, int32_t& ISLOT, int32_t& IERR) {
  std::string_view key = DESC;
  while (!key.empty() && (key.back() == ' ' || key.back() == '\0')) key.remove_suffix(1);
  key = key.substr(0, std::min(key.size(), desc_length));
  auto matches = [&](int32_t n) {
    const ScratchSlot& s = toolkit_registry.SCRREG[static_cast<size_t>(n)];
    return s.state == 1 && same_padded(s.owner, NAME, owner_length) &&
           std::string_view(s.desc).substr(0, key.size()) == key;
  };
  auto found = [&](int32_t n) {
    DESC = toolkit_registry.SCRREG[static_cast<size_t>(n)].desc;
    ISLOT = n;
    toolkit_registry.last_found = n;
    IERR = 0;
  };
  int32_t first = 0, second_end = 0;
  // A valid ISLOT is itself tried first; otherwise the search resumes after the last slot found.
  // With last_found 3 it tries 4 to the end, then wraps to 1 through 3, so repeated calls step
  // through all matches.
  if (ISLOT >= 1 && ISLOT <= scratch_slots) {
    first = ISLOT;
    second_end = ISLOT;
  } else {
    const int32_t f = toolkit_registry.last_found;
    first = f > scratch_slots - 1 ? scratch_slots + 1 : f + 1;
    second_end = f;
  }
  for (int32_t n = first; n <= scratch_slots; ++n)
    if (matches(n)) return found(n);
  for (int32_t n = 1; n <= second_end; ++n)
    if (matches(n)) return found(n);
  IERR = 1;
}

// Later passes overwrite earlier ones, so their order matters. With NSCR 50, slots 1 to 9 stay
// free, 11 to 44 go to VETRAK, and 10 and 45 to 50 end as QIFTOL.
void setup_scratch_registry(int32_t NSCR) {
  for (int32_t n = 1; n <= scratch_slots; ++n) set_slot(n, -2, "<NONE>", "NOT OPENED");
  for (int32_t n = 1; n <= std::min(NSCR, scratch_slots); ++n) set_slot(n, 0, "<NONE>", "FREE");
  if (NSCR >= 50)
    for (int32_t n = 10; n <= 50; ++n) set_slot(n, 2, "VETRAK", "INTERNAL VETRAK ARRAY");
  static constexpr int32_t large[] = {10, 45, 46, 47, 48, 49, 50};
  static constexpr int32_t small[] = {10, 7, 8, 9};
  if (NSCR >= 50) {
    for (int32_t n : large) set_slot(n, 2, "QIFTOL", "INTERNAL QIFTOOL ARRAY");
  } else {
    for (int32_t n : small) set_slot(n, 2, "QIFTOL", "INTERNAL QIFTOOL ARRAY");
  }
  toolkit_registry.last_found = 0;
}

// Element 0 of ISTACK holds the depth and the values start at element 1, so clearing the depth
// empties the stack.
void IRESET() {
  toolkit_registry.ISTACK[0] = 0;
}

void IPUSH(int32_t IVAL) {
  int32_t& depth = toolkit_registry.ISTACK[0];
  const int32_t flag = depth >= stack_capacity ? -2 : depth < 0 ? -1 : 0;
  if (flag != 0) {
    MSGPUT("ERROR RETURN FROM IPUSH, ERROR FLAG= $$$$$");
    MSGFLI(flag);
    MSGUSE(2);
    MSGSYS("IPUSH");
  }
  ++depth;
  toolkit_registry.ISTACK[static_cast<size_t>(depth)] = IVAL;
}

void IPOP(int32_t& IVAL) {
  int32_t& depth = toolkit_registry.ISTACK[0];
  const int32_t flag = depth > stack_capacity ? -2 : depth < 1 ? -1 : 0;
  if (flag != 0) {
    MSGPUT("ERROR RETURN FROM IPOP, ERROR FLAG= $$$$$ ");
    MSGFLI(flag);
    MSGUSE(2);
    MSGSYS("IPOP");
  }
  IVAL = toolkit_registry.ISTACK[static_cast<size_t>(depth)];
  --depth;
}

// Returns -1 for an empty stack and 0 otherwise.
int32_t IEMPTY() {
  return toolkit_registry.ISTACK[0] <= 0 ? -1 : 0;
}

}  // namespace tavik::support

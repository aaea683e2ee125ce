/*
 * Reads and writes namelist groups through variables registered by name, type, address and bounds.
 * Adding a member stores a pointer, so the variables must stay alive and in place while the
 * Namelist is used. For reading, a GroupReader finds the group with a ListScanner, resolves each
 * designator to an ElementCursor of storage positions and stores values along it until the scanner
 * reports something other than a value. The first failure ends the read and is returned with the
 * record at hand. Writing merges runs of equal elements of plain members into r* fields and lists
 * derived-type components element by element.
 */
#include "runtime/namelist.hpp"

#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "runtime/list_scanner.hpp"
#include "runtime/numeric_text.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::rt {

namespace {

using detail::ListScanner;
using detail::ListValue;
using detail::ScanResult;

// A scalar has rank 0 and counts as one element; a zero extent in one dimension makes the whole
// count zero.
int64_t element_count(const NamelistMember& m) {
  int64_t n = 1;
  for (int d = 0; d < m.rank; ++d) n *= m.bounds[d].extent();
  return n;
}

// linear counts elements from 0 and is not checked here. The stride is in bytes and may be wider
// than the element, as for a component inside an array of structures.
std::byte* element_at(const NamelistMember& m, int64_t linear) {
  return m.base + static_cast<size_t>(linear) * m.stride;
}

// Subscripts of the element at a storage position, as "(i,j)".
std::string subscript_text(const NamelistMember& m, int64_t linear) {
  // The first subscript varies fastest, as in Fortran storage. With bounds 1:3 and 0:1, position 4
  // gives 1 + 4 % 3 = 2, then 0 + 4 / 3 = 1, so the text is (2,1).
  std::string s = "(";
  for (int d = 0; d < m.rank; ++d) {
    const int64_t ext = m.bounds[d].extent();
    if (d > 0) s += ',';
    s += std::to_string(m.bounds[d].lo + linear % ext);
    linear /= ext;
  }
  return s + ")";
}

// The element as a designator names it: "X", "XS(3)", "DB(2)%X_MAX".
std::string element_name(const NamelistMember& m, int64_t linear) {
  if (m.rank == 0) return m.name;
  const size_t pct = m.name.find('%');
  if (pct == std::string::npos) return m.name + subscript_text(m, linear);
  return m.name.substr(0, pct) + subscript_text(m, linear) + m.name.substr(pct);
}

// ---- reading -------------------------------------------------------------

// One subscript of a designator: a single index or a section lo:hi:step.
struct Subscript {
  // read_subscripts() lets neither 0 nor INT64_MIN through as a step; the division and the
  // negation in ElementCursor rely on that.
  int64_t lo = 0, hi = 0, step = 1;
  bool section = false;
  bool has_lo = true, has_hi = true;  // a section may leave out either bound
};

// The storage positions a designator assigns, in the order values fill them.
class ElementCursor {
 public:
  // The whole array, or storage order from one element to the end.
  ElementCursor(int64_t first, int64_t count) : linear_(first), remaining_(count) {}
  // A section.
  ElementCursor(const NamelistMember& m, std::vector<Subscript> subs)
      : member_(&m), subs_(std::move(subs)), index_(subs_.size()) {
    remaining_ = 1;
    for (size_t d = 0; d < subs_.size(); ++d) {
      const Subscript& s = subs_[d];
      const bool empty = s.step > 0 ? s.hi < s.lo : s.hi > s.lo;
      // The counts of the dimensions are multiplied, so one empty dimension empties the whole
      // section. 1:10:3 has (10 - 1) / 3 + 1 = 4 elements; 10:1:-4 has -9 / -4 + 1 = 3, namely 10,
      // 6 and 2.
      remaining_ *= empty ? 0 : (s.hi - s.lo) / s.step + 1;
      index_[d] = s.lo;
    }
  }

  int64_t remaining() const { return remaining_; }

  // The next position; only called while remaining() > 0.
  int64_t next() {
    --remaining_;
    if (!member_) return linear_++;
    // The position is taken from the current subscripts before they move on, so the first call
    // returns the section's first element.
    int64_t linear = 0, scale = 1;
    for (size_t d = 0; d < subs_.size(); ++d) {
      linear += (index_[d] - member_->bounds[d].lo) * scale;
      scale *= member_->bounds[d].extent();
    }
    for (size_t d = 0; d < subs_.size(); ++d) {
      const Subscript& s = subs_[d];
      // The distance left is compared with the step, instead of adding first and testing
      // afterwards, so the index never passes the bound or overflows. For 1:6:2 it goes 1, 3, 5
      // and stops there, as 6 - 5 is less than 2.
      const bool more = s.step > 0 ? s.hi - index_[d] >= s.step : index_[d] - s.hi >= -s.step;
      if (more) {
        index_[d] += s.step;
        break;
      }
      // This dimension is used up: it starts over and the loop carries into the next one, as in a
      // counter.
      index_[d] = s.lo;
    }
    return linear;
  }

 private:
  // Null for a run in storage order, where linear_ alone is the position. Set for a section, and
  // then the member must outlive the cursor.
  const NamelistMember* member_ = nullptr;
  std::vector<Subscript> subs_;
  std::vector<int64_t> index_;
  int64_t linear_ = 0;
  int64_t remaining_ = 0;
};

// Serves a single read and holds references to the group name and member list of its Namelist. The
// helpers report a failure by filling status_ through fail() and returning false or nullopt;
// read() then hands status_ back.
class GroupReader {
 public:
  GroupReader(const std::string& group, const std::vector<NamelistMember>& members,
              bool finite_only, detail::LineSource& source)
      : group_(group), members_(members), finite_only_(finite_only), scanner_(source, true) {}

  // Each turn looks at the first character after blanks, record ends and comments. A value list
  // stops in front of a '/', '&', '$' or member name without consuming it, so this loop is where
  // those are handled.
  NamelistStatus read() {
    if (!find_group()) return status_;
    for (;;) {
      if (!scanner_.skip_space())
        return end_of_file("end of file before the end of namelist group " + group_);
      const char c = scanner_.peek();
      if (c == '/') {
        scanner_.skip_record();
        return status_;
      }
      if (c == '&' || c == '$') {
        scanner_.advance();
        if (equal_padded(to_upper(scanner_.take_name()), "END")) {
          scanner_.skip_record();
          return status_;
        }
        return fail(IOERR_NAMELIST, "namelist group " + group_ + " not ended by / or &END");
      }
      // Separators left over between two objects carry no meaning and are passed over.
      if (c == ',' || c == ';') {
        scanner_.advance();
        continue;
      }
      if (!read_object()) return status_;
    }
  }

 private:
  NamelistStatus fail(int code, std::string message) {
    status_.code = code;
    status_.message = std::move(message);
    status_.line_number = scanner_.line_number();
    // The record is copied, because the scanner's view of it does not outlive the line source.
    status_.line = std::string(scanner_.line());
    return status_;
  }
  NamelistStatus end_of_file(std::string message) {
    const IoStatus& st = scanner_.source_status();
    // A read error of the source keeps its own code and text; only a true end of file gets the
    // message passed in.
    if (!st.end_of_file()) return fail(st.code, st.message);
    return fail(IOSTAT_END, std::move(message));
  }

  // Skips records up to "&GROUP" (or "$GROUP"), case-insensitively, and
  // stops after the name. Comments and other groups on the way are skipped.
  bool find_group() {
    for (;;) {
      if (!scanner_.skip_space()) {
        end_of_file("namelist group " + group_ + " not found");
        return false;
      }
      // Every position of the record is tried, so the group may start behind other text. The name
      // must match in full: for a group RUN, neither &RUN2 nor &RUN-1 counts, but &RUN/ does.
      while (!scanner_.at_end_of_line()) {
        const char c = scanner_.peek();
        scanner_.advance();
        if (c == '!') {
          scanner_.skip_record();
          break;
        }
        if (c != '&' && c != '$') continue;
        const std::string_view name = scanner_.take_name();
        const char after = scanner_.peek();
        if (name.size() == group_.size() && equal_nocase(name, group_) &&
            (after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '/')) {
          // Stays set if the read fails later, so a caller can tell a group that is absent from
          // one that is incomplete or has bad values.
          status_.group_found = true;
          return true;
        }
      }
    }
  }

  const NamelistMember* find_member(const std::string& key) const {
    // The comparison is exact and the stored names are in upper case, so the key must be upper
    // case too. Of two members with the same name the one added first is found.
    for (const NamelistMember& m : members_)
      if (m.name == key) return &m;
    return nullptr;
  }

  std::optional<int64_t> read_index() {
    scanner_.skip_blanks();
    std::string digits;
    while (!scanner_.at_end_of_line()) {
      const char c = scanner_.peek();
      // A sign is accepted only as the first character, so 1-2 stops at the '-' and the caller
      // refuses it.
      if (!((c >= '0' && c <= '9') || ((c == '+' || c == '-') && digits.empty()))) break;
      digits.push_back(c);
      scanner_.advance();
    }
    scanner_.skip_blanks();
    int64_t v = 0;
    if (digits.empty() || !parse_fortran_integer(digits, v)) return std::nullopt;
    return v;
  }

  // "(i, lo:hi:step, ...)" after a name; missing section bounds are the
  // array's own.
  bool read_subscripts(const std::string& name, std::vector<Subscript>& subs) {
    scanner_.advance();  // '('
    for (;;) {
      Subscript s;
      std::optional<int64_t> lo = read_index(), hi, step;
      if (scanner_.peek() == ':') {
        s.section = true;
        scanner_.advance();
        hi = read_index();
        if (scanner_.peek() == ':') {
          scanner_.advance();
          step = read_index();
          // A zero stride would never move on and would divide by zero in ElementCursor, and
          // INT64_MIN cannot be negated there.
          if (!step || *step == 0 || *step == INT64_MIN) {
            fail(IOERR_NAMELIST, "bad section stride for member " + name);
            return false;
          }
        }
      } else if (!lo) {
        fail(IOERR_NAMELIST, "bad subscript for member " + name);
        return false;
      }
      s.lo = lo.value_or(0);
      s.hi = hi.value_or(0);
      s.has_lo = lo.has_value();
      s.has_hi = hi.has_value();
      s.step = step.value_or(1);
      subs.push_back(s);
      const char c = scanner_.peek();
      scanner_.advance();
      if (c == ')') return true;
      // peek() gives a line feed at the end of a record, so a subscript list that is not closed
      // within its record ends up here.
      if (c != ',') {
        fail(IOERR_NAMELIST, "bad subscript for member " + name);
        return false;
      }
    }
  }

  // Resolves the subscripts against the member's bounds.
  std::optional<ElementCursor> cursor_for(const NamelistMember& m, std::vector<Subscript>& subs,
                                          bool subscripted, const std::string& name) {
    const int64_t count = element_count(m);
    if (!subscripted) return ElementCursor(0, count);
    if (m.rank == 0) {
      fail(IOERR_NAMELIST, "subscripts given for scalar member " + name);
      return std::nullopt;
    }
    if (static_cast<int>(subs.size()) != m.rank) {
      fail(IOERR_NAMELIST, "wrong number of subscripts for member " + name);
      return std::nullopt;
    }
    bool section = false;
    for (int d = 0; d < m.rank; ++d) {
      Subscript& s = subs[d];
      const Bounds b = m.bounds[d];
      if (s.section) {
        section = true;
        // A missing bound is taken from the end the stride starts at or runs to. For an array 1:5,
        // ::-2 becomes 5:1:-2 and takes 5, 3 and 1.
        if (!s.has_lo) s.lo = s.step > 0 ? b.lo : b.hi;
        if (!s.has_hi) s.hi = s.step > 0 ? b.hi : b.lo;
        const bool empty = s.step > 0 ? s.hi < s.lo : s.hi > s.lo;
        // An empty section assigns nothing, so its bounds may lie outside the array, as in
        // Fortran: 9:8 is accepted for bounds 1:5.
        if (empty) continue;
        if (s.lo < b.lo || s.lo > b.hi || s.hi < b.lo || s.hi > b.hi) {
          fail(IOERR_NAMELIST, "section " + std::to_string(s.lo) + ":" + std::to_string(s.hi) +
                                   " of member " + name + " outside " + std::to_string(b.lo) + ":" +
                                   std::to_string(b.hi));
          return std::nullopt;
        }
      } else {
        // Next to a section in another dimension, a single index i acts as the section i:i:1, so
        // ElementCursor needs no separate case.
        s.hi = s.lo;
        s.step = 1;
      }
      if (!s.section && (s.lo < b.lo || s.lo > b.hi)) {
        fail(IOERR_NAMELIST, "subscript " + std::to_string(s.lo) + " of member " + name +
                                 " outside " + std::to_string(b.lo) + ":" + std::to_string(b.hi));
        return std::nullopt;
      }
    }
    if (section) return ElementCursor(m, subs);
    // A single element: the values fill storage order from there on.
    int64_t linear = 0, scale = 1;
    // With bounds 1:3 and 1:4, the element (2,3) lies at (2 - 1) + (3 - 1) * 3 = 7, which leaves
    // 12 - 7 = 5 positions for values.
    for (int d = 0; d < m.rank; ++d) {
      linear += (subs[d].lo - m.bounds[d].lo) * scale;
      scale *= m.bounds[d].extent();
    }
    return ElementCursor(linear, count - linear);
  }

  // name[(subscripts)][%component] = values
  bool read_object() {
    const std::string_view word = scanner_.take_name();
    if (word.empty()) {
      fail(IOERR_NAMELIST, "member name expected in namelist group " + group_);
      return false;
    }
    std::string key = to_upper(word);
    std::string shown = key;
    std::vector<Subscript> subs;
    bool subscripted = false;
    scanner_.skip_blanks();
    if (scanner_.peek() == '(') {
      subscripted = true;
      if (!read_subscripts(key, subs)) return false;
      scanner_.skip_blanks();
    }
    if (scanner_.peek() == '%') {
      scanner_.advance();
      const std::string_view component = scanner_.take_name();
      // The component is joined to the name without the subscripts: DB(2)%X_MIN is looked up as
      // DB%X_MIN, while the 2 waits in subs.
      key += '%';
      key += to_upper(component);
      shown = key;
      scanner_.skip_blanks();
    }
    const NamelistMember* m = find_member(key);
    std::vector<const NamelistMember*> components;
    if (!m && key.find('%') == std::string::npos) {
      // A whole derived-type element, DB(2) = ...: its components in order.
      for (const NamelistMember& c : members_)
        if (c.name.size() > key.size() && c.name.compare(0, key.size(), key) == 0 &&
            c.name[key.size()] == '%')
          components.push_back(&c);
      // The first component stands for the others: its bounds turn the subscripts into positions,
      // which read_values() then uses for each component.
      if (!components.empty()) m = components.front();
    }
    if (!m) {
      fail(IOERR_NAMELIST, "unknown member " + shown + " of namelist group " + group_);
      return false;
    }
    // Blanks may stand before the '=', but it has to be in the same record as the name, since
    // skip_blanks() does not cross a record end.
    if (scanner_.peek() != '=') {
      fail(IOERR_NAMELIST, "'=' must follow member " + shown);
      return false;
    }
    scanner_.advance();
    std::optional<ElementCursor> cursor = cursor_for(*m, subs, subscripted, shown);
    if (!cursor) return false;
    if (!components.empty()) {
      // One element, DB(2) = ..., takes its own components only (as GNU
      // Fortran reads it); the whole array or a section fills element after
      // element.
      bool section = !subscripted;
      for (const Subscript& sub : subs) section = section || sub.section;
      // The cursor of a single element would run on to the end of the array; cut to one position,
      // it makes a value beyond the last component an error. Calling next() is allowed, as
      // cursor_for() has found the subscripts within bounds.
      if (!section) cursor = ElementCursor(cursor->next(), 1);
      return read_values(components, *cursor, shown);
    }
    const NamelistMember* const member[1] = {m};
    return read_values(member, *cursor, shown);
  }

  // Values for the elements of a member, or of whole derived-type elements
  // (the components of an element in their declared order, element after
  // element).
  bool read_values(std::span<const NamelistMember* const> components, ElementCursor& cursor,
                   const std::string& name) {
    // An earlier object may have ended without a comma. If that state were kept, the comma in X=,5
    // would be swallowed and 5 would go to the first element instead of the second.
    scanner_.reset_separator();
    ListValue value;
    size_t c = components.size();  // next component; the size: next element
    int64_t e = 0;
    for (;;) {
      switch (scanner_.next(value)) {
        case ScanResult::Value:
          break;
        case ScanResult::Error:
          fail(IOERR_BAD_VALUE, scanner_.message() + " for member " + name);
          return false;
        // At the end of the file, the next skip_space() in read() fails again and reports it
        // there.
        default:  // the next object, the group's end or the end of file
          return true;
      }
      // Tested before anything is stored, so 5*0 for an array of three elements changes none of
      // them. With several components the limit shows only when a further element is needed, after
      // the earlier ones have been filled.
      if (components.size() == 1 && value.repeat > cursor.remaining()) {
        fail(IOERR_NAMELIST, "too many values for member " + name);
        return false;
      }
      // A repeat may run across components and elements: with two components, DB=4*0 fills both of
      // them in the first two elements.
      for (int64_t r = 0; r < value.repeat; ++r) {
        if (c == components.size()) {
          if (cursor.remaining() < 1) {
            fail(IOERR_NAMELIST, "too many values for member " + name);
            return false;
          }
          e = cursor.next();
          c = 0;
        }
        const NamelistMember& m = *components[c++];
        // A null value uses up its position but leaves the variable as it is: X=1,,3 does not
        // touch the second element.
        if (value.null) continue;
        if (!detail::store_value(m.type, element_at(m, e), m.text_len, value, true)) {
          fail(IOERR_BAD_VALUE, "bad value " + std::string(value.text) + " for member " + name);
          return false;
        }
        // The stored element is tested, not the text, so the outcome of the conversion to the
        // member's own type counts.
        if (finite_only_ && !finite_element(m.type, element_at(m, e))) {
          fail(IOERR_BAD_VALUE, "value " + std::string(value.text) + " of member " +
                                    element_name(m, e) + " is not a finite number");
          return false;
        }
      }
    }
  }

  const std::string& group_;
  const std::vector<NamelistMember>& members_;
  bool finite_only_;
  ListScanner scanner_;
  NamelistStatus status_;
};

// ---- writing -------------------------------------------------------------

// The value as the namelist shows it: numbers in their list-directed field
// (integers left-justified), complex values without blanks, texts between
// apostrophes at their declared length.
std::string member_field(const NamelistMember& m, int64_t linear) {
  const std::byte* p = element_at(m, linear);
  std::string out;
  switch (m.type) {
    case ItemType::Int32:
    case ItemType::Int64: {
      detail::append_list_field(out, m.type, p);
      // The width is kept while the digits move left: 42 in eleven characters becomes 42 followed
      // by nine blanks.
      const size_t width = out.size();
      out.erase(0, out.find_first_not_of(' '));
      out.resize(width, ' ');
      break;
    }
    case ItemType::Complex32:
    case ItemType::Complex64:
      detail::append_list_field(out, m.type, p);
      out.erase(0, out.find_first_not_of(' '));
      break;
    case ItemType::Text: {
      // Texts are formatted here, because append_list_field() expects a string_view for them while
      // the member holds a std::string.
      const auto& s = *reinterpret_cast<const std::string*>(p);
      const std::string t = m.text_len > 0 ? fixed(s, m.text_len) : s;
      out.push_back('\'');
      for (char c : t) {
        // Doubling lets the scanner restore the text on reading: it's is written as 'it''s'.
        if (c == '\'') out.push_back('\'');
        out.push_back(c);
      }
      out.push_back('\'');
      break;
    }
    default:
      detail::append_list_field(out, m.type, p);
      break;
  }
  return out;
}

// A run of equal values: " r*" and the field moved to the left of its width.
std::string repeated_field(int64_t r, const std::string& field) {
  std::string out(1, ' ');
  out += std::to_string(r);
  out += '*';
  // first is the number of leading blanks, or the whole size for a blank field. With r = 3 and a
  // field of two blanks and 1.5, the result is a blank, 3*1.5 and two blanks.
  const size_t first = std::min(field.find_first_not_of(' '), field.size());
  out.append(field, first);
  out.append(first, ' ');
  return out;
}

// True when two elements hold the same bits (texts: the same characters), so
// that their fields are equal without formatting either; elements that
// differ may still show the same field (NaNs), which the caller compares.
bool same_element(const NamelistMember& m, int64_t a, int64_t b) {
  const std::byte* pa = element_at(m, a);
  const std::byte* pb = element_at(m, b);
  if (m.type == ItemType::Text)
    return *reinterpret_cast<const std::string*>(pa) == *reinterpret_cast<const std::string*>(pb);
  // Only the element's own bytes are compared, not the stride, which may also cover neighbouring
  // data.
  return std::memcmp(pa, pb, detail::element_size(m.type)) == 0;
}

// Six items to a line, the name counting as one and a complex value as two.
void write_member(const NamelistMember& m, std::vector<std::string>& lines) {
  constexpr int slots_per_line = 6;
  const int weight = (m.type == ItemType::Complex32 || m.type == ItemType::Complex64) ? 2 : 1;
  std::string line(1, ' ');
  line += m.name;
  line += '=';
  // The name fills the first slot, so five numbers fit on the first line and six on each later
  // one. Complex values come three to a line in both cases: the slots reach 7 on the first line
  // and 6 on the others. A run with r* counts as one item.
  int slots = 1;
  const int64_t n = element_count(m);
  int64_t k = 0;
  // An array without elements skips the loop and still gives a line with its name and '='.
  std::string field = n > 0 ? member_field(m, 0) : std::string();
  while (k < n) {
    int64_t r = 1;
    std::string next;
    while (k + r < n) {
      if (same_element(m, k, k + r)) {  // a long run of one value costs no formatting
        ++r;
        continue;
      }
      // When this field ends the run, it is carried over as the first field of the next run, so it
      // is not formatted twice.
      next = member_field(m, k + r);
      if (next != field) break;
      ++r;
      next.clear();
    }
    // The line is broken before an item and not after one, so the list cannot end in an empty
    // continuation line.
    if (slots >= slots_per_line) {
      lines.push_back(line);
      line.assign(1, ' ');
      slots = 0;
    }
    line += r > 1 ? repeated_field(r, field) : field;
    line += ',';
    slots += weight;
    k += r;
    field = std::move(next);
  }
  lines.push_back(std::move(line));
}

// Components of one array of derived type, element by element:
// " DB(1)%X_MIN=...", " DB(1)%X_MAX=...", " DB(2)%X_MIN=...".
void write_components(std::span<const NamelistMember> comps, std::vector<std::string>& lines) {
  // The count of the first component serves for all, since same_parent() admits only components
  // with equal bounds to one span.
  const int64_t n = element_count(comps.front());
  for (int64_t e = 0; e < n; ++e) {
    for (const NamelistMember& m : comps) {
      const size_t pct = m.name.find('%');
      std::string line(1, ' ');
      line.append(m.name, 0, pct);
      line += subscript_text(m, e);
      line.append(m.name, pct);
      line += '=';
      line += member_field(m, e);
      line += ',';
      lines.push_back(std::move(line));
    }
  }
}

// Compares the names up to the '%', the ranks and the bounds of each dimension. DB%X_MIN and
// DB%X_MAX, both with bounds 1:2, belong together; a name without '%' has no parent and never
// matches.
bool same_parent(const NamelistMember& a, const NamelistMember& b) {
  const size_t pa = a.name.find('%'), pb = b.name.find('%');
  if (pa == std::string::npos || pb == std::string::npos) return false;
  if (a.name.compare(0, pa, b.name, 0, pb) != 0 || pa != pb || a.rank != b.rank) return false;
  for (int d = 0; d < a.rank; ++d)
    if (a.bounds[d].lo != b.bounds[d].lo || a.bounds[d].hi != b.bounds[d].hi) return false;
  return true;
}

}  // namespace

Namelist::Namelist(std::string group) : group_(to_upper(group)) {}

Namelist& Namelist::add(std::string_view name, int32_t& v) {
  return add_scalar(name, ItemType::Int32, &v, 0);
}
Namelist& Namelist::add(std::string_view name, int64_t& v) {
  return add_scalar(name, ItemType::Int64, &v, 0);
}
Namelist& Namelist::add(std::string_view name, float& v) {
  return add_scalar(name, ItemType::Real32, &v, 0);
}
Namelist& Namelist::add(std::string_view name, double& v) {
  return add_scalar(name, ItemType::Real64, &v, 0);
}
Namelist& Namelist::add(std::string_view name, bool& v) {
  return add_scalar(name, ItemType::Logical, &v, 0);
}
Namelist& Namelist::add(std::string_view name, std::complex<float>& v) {
  return add_scalar(name, ItemType::Complex32, &v, 0);
}
Namelist& Namelist::add(std::string_view name, std::complex<double>& v) {
  return add_scalar(name, ItemType::Complex64, &v, 0);
}
Namelist& Namelist::add(std::string_view name, std::string& v, size_t len) {
  // Registering already changes the variable: it is cut or blank-padded to len, so it has its
  // declared length even if no value is read for it.
  v = fixed(v, len);
  return add_scalar(name, ItemType::Text, &v, len);
}

Namelist& Namelist::add_scalar(std::string_view name, ItemType type, void* p, size_t text_len) {
  NamelistMember m{to_upper(name), type, static_cast<std::byte*>(p)};
  m.stride = detail::element_size(type);
  m.text_len = text_len;
  members_.push_back(std::move(m));
  return *this;
}

Namelist& Namelist::add_array(std::string_view name, ItemType type, std::byte* base, int rank,
                              const Bounds* bounds, size_t stride, size_t text_len) {
  NamelistMember m{to_upper(name), type, base, rank};
  for (int d = 0; d < rank; ++d) m.bounds[d] = bounds[d];
  // An unallocated array has no elements to read or write.
  if (!base)
    for (int d = 0; d < rank; ++d) m.bounds[d] = Bounds{1, 0};
  m.stride = stride;
  m.text_len = text_len;
  // Elements get their declared length at once, as scalar texts do. With a null base the bounds
  // were set to 1:0 above, so the loop touches no memory.
  if (type == ItemType::Text && text_len > 0) {
    for (int64_t e = 0; e < element_count(m); ++e) {
      auto* s = reinterpret_cast<std::string*>(element_at(m, e));
      *s = fixed(*s, text_len);
    }
  }
  members_.push_back(std::move(m));
  return *this;
}

// Const covers only the Namelist itself; the registered variables are changed through the stored
// pointers. Values stored before a failure stay in them.
NamelistStatus Namelist::read(int32_t unit) const {
  detail::UnitSource source(unit);
  GroupReader reader(group_, members_, finite_only_, source);
  return reader.read();
}

// Each call searches from the first line given, as the source is made anew.
NamelistStatus Namelist::read_lines(std::span<const std::string> lines) const {
  detail::RecordSource source(lines);
  GroupReader reader(group_, members_, finite_only_, source);
  return reader.read();
}

void Namelist::write_lines(std::vector<std::string>& lines) const {
  lines.push_back("&" + group_);
  for (size_t i = 0; i < members_.size();) {
    size_t j = i + 1;
    // Only neighbours are grouped, so the components of one parent should be added one after
    // another to be written element by element.
    if (members_[i].name.find('%') != std::string::npos) {
      while (j < members_.size() && same_parent(members_[i], members_[j])) ++j;
      write_components(std::span<const NamelistMember>(members_).subspan(i, j - i), lines);
    } else {
      write_member(members_[i], lines);
    }
    i = j;
  }
  lines.push_back(" /");
}

IoStatus Namelist::write(int32_t unit) const {
  std::vector<std::string> lines;
  write_lines(lines);
  for (const std::string& l : lines) {
    // Stops at the first record that fails; the ones before it have been written by then.
    IoStatus st = write_text_record(unit, l);
    if (!st.ok()) return st;
  }
  return IoStatus::success();
}

}  // namespace tavik::rt

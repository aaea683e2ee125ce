#pragma once
// The namelist engine: a group of members bound by name to program variables,
// read from and written to units the way GNU Fortran's runtime does it.
//
// Reading: names are case-insensitive; the group starts with &NAME (or $NAME)
// and ends with '/' (or &END / $END); '!' starts a comment; values take
// repeat counts (3*0.), null values, element, section and multi-dimensional
// subscripts (X(2)=, B(1,3)=, C(2:4)=), derived-type components (DB(2)%X_MIN=)
// and partial arrays. A failed read returns a status with the line number and
// text of the offending line; values assigned before the failure stay.
// Writing: the group in declared order, texts between apostrophes, repeated
// equal values compressed as r*value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/farray.hpp"
#include "runtime/io_item.hpp"
#include "runtime/io_status.hpp"

namespace tavik::rt {

struct NamelistStatus {
  // 0; IOSTAT_END when the file ends before the group starts or before it is
  // ended; IOERR_BAD_VALUE for a value that cannot be read as its member's
  // type; IOERR_NAMELIST for an unknown member, a subscript out of range, too
  // many values or a group not ended by / or &END; a unit's own error status.
  int code = IOSTAT_OK;
  std::string message;  // what was wrong, in the runtime's words
  // 1-based line where reading stopped, counted from the first line this
  // read took from the unit (0 if it took none).
  int64_t line_number = 0;
  std::string line;          // that line's text
  bool group_found = false;  // the group's first line was found (its end may still be missing)
  bool ok() const { return code == IOSTAT_OK; }
};

// One member: a strided view of storage with Fortran bounds.
struct NamelistMember {
  std::string name;  // upper case, as written; components as "DB%X_MIN"
  ItemType type;
  std::byte* base;  // the element at the lower bounds
  int rank = 0;     // 0 for a scalar
  std::array<Bounds, 7> bounds{};
  size_t stride = 0;    // bytes between consecutive elements in storage order
  size_t text_len = 0;  // Text: declared length
};

class Namelist {
 public:
  explicit Namelist(std::string group);  // group name, stored upper case

  const std::string& group() const { return group_; }
  const std::vector<NamelistMember>& members() const { return members_; }

  // Scalars.
  Namelist& add(std::string_view name, int32_t& v);
  Namelist& add(std::string_view name, int64_t& v);
  Namelist& add(std::string_view name, float& v);
  Namelist& add(std::string_view name, double& v);
  Namelist& add(std::string_view name, bool& v);
  Namelist& add(std::string_view name, std::complex<float>& v);
  Namelist& add(std::string_view name, std::complex<double>& v);
  // CHARACTER*len; the string is kept at exactly len characters.
  Namelist& add(std::string_view name, std::string& v, size_t len);

  // Arrays with their FArray bounds.
  template <class T, int R>
  Namelist& add(std::string_view name, FArray<T, R>& a) {
    return add_array(name, item_type_of<T>(), reinterpret_cast<std::byte*>(a.data()), R,
                     a.bounds().data(), sizeof(T), 0);
  }
  // Array of CHARACTER*len.
  template <int R>
  Namelist& add(std::string_view name, FArray<std::string, R>& a, size_t len) {
    return add_array(name, ItemType::Text, reinterpret_cast<std::byte*>(a.data()), R,
                     a.bounds().data(), sizeof(std::string), len);
  }
  // Component of an array of derived type: add_component("DB", db, "X_MIN", &Box::X_MIN)
  // binds DB(i)%X_MIN.
  template <class S, int R, class M>
  Namelist& add_component(std::string_view array, FArray<S, R>& a, std::string_view component,
                          M S::*member, size_t text_len = 0) {
    std::byte* base = a.data() ? reinterpret_cast<std::byte*>(&(a.data()->*member)) : nullptr;
    return add_array(std::string(array) + "%" + std::string(component), item_type_of<M>(), base, R,
                     a.bounds().data(), sizeof(S), text_len);
  }

  // From now on a read refuses (IOERR_BAD_VALUE, naming the member) a NaN or
  // an infinity, or a number beyond the range of its member's type, in any
  // real or complex member: for groups whose numbers must all be finite.
  Namelist& finite_only() {
    finite_only_ = true;
    return *this;
  }

  // Reads the next group of this name from the unit. Lines before the group
  // are skipped. IOSTAT_END when the file ends before the group starts.
  NamelistStatus read(int32_t unit) const;
  // Reads from lines in memory (the first line is line 1).
  NamelistStatus read_lines(std::span<const std::string> lines) const;

  // Writes the group: "&GROUP", one member per line, "/".
  IoStatus write(int32_t unit) const;
  void write_lines(std::vector<std::string>& lines) const;

 private:
  Namelist& add_scalar(std::string_view name, ItemType type, void* p, size_t text_len);
  Namelist& add_array(std::string_view name, ItemType type, std::byte* base, int rank,
                      const Bounds* bounds, size_t stride, size_t text_len);

  std::string group_;
  std::vector<NamelistMember> members_;
  bool finite_only_ = false;
};

}  // namespace tavik::rt

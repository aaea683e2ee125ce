#include "setup/sheet_header.hpp"

#include <string_view>

#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::setup {

namespace {

// Reads one sheet file from the unit and adds its sheets to the counts.
class HeaderPass {
 public:
  HeaderPass(int32_t unit, std::string file, SsgHeaderCounts& counts)
      : unit_(unit), file_(std::move(file)), counts_(counts) {}

  // The number of sheets of the file, or an error status.
  rt::IoStatus run(int32_t& sheets) {
    std::string first;
    if (!text(first)) return failure_;
    int32_t n = 0;
    std::string sym_char;
    const std::string line = rt::fixed(first, 80);
    if (line.compare(0, 7, "Version") == 0 && line.compare(8, 3, "2.0") == 0) {
      std::string title;
      float lc[6];
      bool rotate_first = false;
      if (!text(title) || !list(counts_.isym, sym_char) || !list(n) ||
          !list(lc[0], lc[1], lc[2], lc[3], lc[4], lc[5]) || !list(rotate_first))
        return failure_;
    } else {
      float unused1 = 0, unused2 = 0;
      if (!list(counts_.isym, sym_char) || !list(n, unused1, unused2)) return failure_;
    }
    if (n < 0) return bad("negative number of sheets");
    for (int32_t s = 1; s <= n; ++s) {
      int32_t I = 0, J = 0, kind = 0, code = 0;
      if (!list(I, J, kind, code)) return failure_;
      if (I < 0 || J < 0) return bad("negative panel count in a sheet size record");
      // Counted in 64 bits: panel counts near the integer limit must not wrap.
      const int64_t unknowns = (int64_t{I} + 2) * (int64_t{J} + 2);
      if (unknowns + counts_.nunk > INT32_MAX)
        return bad("more spline unknowns than can be counted");
      counts_.nunk += static_cast<int32_t>(unknowns);
      if (I + 2 > counts_.np1max) counts_.np1max = I + 2;
      if (s < n) {
        const int64_t points = (int64_t{I} + 1) * (int64_t{J} + 1);
        for (int64_t p = 0; p < points; ++p) {
          float x = 0, y = 0, z = 0;
          if (!list(x, y, z)) return failure_;
        }
      }
    }
    sheets = n;
    return {};
  }

 private:
  bool text(std::string& value) {
    ++record_;
    return check(rt::read_text_record(unit_, value));
  }
  template <class... A>
  bool list(A&... values) {
    ++record_;
    return check(rt::read_list(unit_, values...));
  }
  bool check(const rt::IoStatus& s) {
    if (s.ok()) return true;
    failure_ = rt::IoStatus::error(s.end_of_file() ? rt::IOERR_SHORT_RECORD : s.code,
                                   "file " + file_ + ", record " + std::to_string(record_) + ": " +
                                       (s.end_of_file() ? std::string("end of file") : s.message));
    return false;
  }
  rt::IoStatus bad(std::string_view what) {
    return rt::IoStatus::error(
        rt::IOERR_BAD_VALUE,
        "file " + file_ + ", record " + std::to_string(record_) + ": " + std::string(what));
  }

  int32_t unit_;
  std::string file_;
  SsgHeaderCounts& counts_;
  int64_t record_ = 0;
  rt::IoStatus failure_;
};

std::string unit_file_name(int32_t unit) {
  std::string name = rt::inquire_unit(unit).name;
  return name.empty() ? "on unit " + std::to_string(unit) : name;
}

}  // namespace

rt::IoStatus read_ssg_header(int32_t unit, const std::string& second_file,
                             SsgHeaderCounts& counts) {
  counts.nunk = 0;
  counts.np1max = 0;
  int32_t s1 = 0;
  rt::IoStatus st = HeaderPass(unit, unit_file_name(unit), counts).run(s1);
  (void)rt::close_unit(unit);
  if (!st.ok()) return st;
  counts.nsheet = s1;
  if (rt::equal_padded(second_file, "0")) return {};

  const std::string name(rt::trim_right(second_file));
  rt::OpenSpec open_spec;
  open_spec.file = name;
  open_spec.status = rt::FileStatus::Old;
  open_spec.action = rt::Action::Read;
  st = rt::open_unit(unit, open_spec);
  if (!st.ok()) return rt::IoStatus::error(st.code, "file " + name + ": " + st.message);
  int32_t s2 = 0;
  st = HeaderPass(unit, name, counts).run(s2);
  if (!st.ok()) return st;
  if (static_cast<int64_t>(s1) + s2 > INT32_MAX)
    return rt::IoStatus::error(rt::IOERR_BAD_VALUE, "file " + name + ": too many sheets");
  counts.nsheet = s1 + s2;
  return {};
}

}  // namespace tavik::setup

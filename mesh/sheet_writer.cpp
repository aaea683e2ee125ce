/*
 * Writes the records of a sheet file one at a time and reads such a file back. The writers return
 * their status and leave the order to the caller: file header, then each sheet's header and
 * points, then the Kutta block. The reader follows the same order, stops at the first record that
 * fails with a text naming it, and ends after the last sheet's points.
 */
#include "mesh/sheet_writer.hpp"

#include "mesh/mesh_state.hpp"
#include "runtime/edit_fields.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::mesh {

std::string ssg_title(std::string_view file_name) {
  const std::string_view name = rt::trim_right(file_name);
  const size_t first = (!name.empty() && name.front() == '.') ? 1 : 0;
  // Keeps the unsigned subtraction below from wrapping. ".hull.ssg" gives "hull", while ".ssg" has
  // 4 characters, fewer than 1 + 4, and gives an empty title.
  if (name.size() < first + 4) return {};
  return std::string(name.substr(first, name.size() - 4 - first));
}

rt::IoStatus write_ssg_header(int32_t unit, const SsgHeader& h) {
  // Each later record is written only if the one before succeeded, so the status returned is that
  // of the first failure.
  rt::IoStatus st = rt::write_text_record(unit, "Version 2.0");
  if (st.ok()) st = rt::write_text_record(unit, h.title);
  if (st.ok()) {
    std::string rec;
    rt::put_integer(rec, h.ISYM, 3);
    if (h.marker) rec += "   'o'";
    st = rt::write_text_record(unit, rec);
  }
  if (st.ok()) st = rt::write_list(unit, h.NSHEET);
  if (st.ok()) {
    // The reader keeps these angles in degrees, so values read back must be converted to radians
    // before they go into an SsgHeader.
    const float heel = h.HEEL * deg_per_rad;
    const float trim = h.TRIM * deg_per_rad;
    const float rotz = h.ROTZ * deg_per_rad;
    st = rt::write_list(unit, h.DX, h.DY, h.DZ, heel, trim, rotz);
  }
  if (st.ok()) st = rt::write_list(unit, h.ROTATE_FIRST);
  return st;
}

rt::IoStatus write_ssg_sheet_header(int32_t unit, int32_t n1, int32_t n2, SheetKind kind) {
  // n1 and n2 count panels; the reader expects (n1 + 1)(n2 + 1) point records after this one.
  return rt::write_list(unit, n1, n2, kind == SheetKind::free_surface ? "  3   0" : "   2   1");
}

std::string ssg_point_record(float x, float y, float z) {
  std::string rec = " ";
  for (const float v : {x, y, z}) {
    rt::put_real_e(rec, v, 13, 6, 0, 1);
    // The blanks follow the third number too, giving 1 + 3 * 16 = 49 characters.
    rec += "   ";
  }
  return rec;
}

rt::IoStatus write_ssg_point(int32_t unit, float x, float y, float z) {
  return rt::write_text_record(unit, ssg_point_record(x, y, z));
}

rt::IoStatus write_ssg_no_kutta(int32_t unit) {
  return rt::write_list(unit, "   0");
}

rt::IoStatus write_ssg_kutta_count(int32_t unit, int32_t ncon) {
  return rt::write_list(unit, ncon);
}

std::string ssg_kutta_record(const std::array<int32_t, 7>& f) {
  // The widths add up to 36 characters, with no separator added between fields.
  static constexpr std::array<int, 7> widths{8, 3, 3, 8, 8, 3, 3};
  std::string rec;
  for (size_t i = 0; i < f.size(); ++i) rt::put_integer(rec, f[i], widths[i]);
  return rec;
}

rt::IoStatus write_ssg_kutta_record(int32_t unit, const std::array<int32_t, 7>& fields) {
  return rt::write_text_record(unit, ssg_kutta_record(fields));
}

namespace {

// Returns true on failure so that callers can leave at once; error is untouched on success.
bool failed(const rt::IoStatus& st, std::string_view what, std::string& error) {
  if (st.ok()) return false;
  error = std::string(what) + (st.end_of_file() ? ": end of file" : ": " + st.message);
  return true;
}

}  // namespace

bool read_ssg_contents(int32_t unit, SsgContents& c, std::string& error) {
  // Clears whatever a reused object held. After a failure it keeps the records read up to that
  // point.
  c = SsgContents{};
  std::string version;
  if (failed(rt::read_text_record(unit, version), "version record", error)) return false;
  if (failed(rt::read_text_record(unit, c.title), "title record", error)) return false;
  // Record 3 of <prefix>.ssg carries a marker after the flag; only the flag is taken.
  std::string rec3;
  if (failed(rt::read_text_record(unit, rec3), "symmetry record", error)) return false;
  std::string flag(rec3);
  // Cuts "  1   'o'" down to the flag, so the list read sees only the integer; a record without a
  // quote is used whole.
  if (const size_t q = flag.find('\''); q != std::string::npos) flag.resize(q);
  if (failed(rt::read_list_from(flag, c.ISYM), "symmetry record", error)) return false;
  if (failed(rt::read_list(unit, c.NSHEET), "sheet count record", error)) return false;
  if (c.NSHEET < 0) {
    error = "sheet count record: negative count";
    return false;
  }
  if (failed(rt::read_list(unit, c.DX, c.DY, c.DZ, c.HEEL, c.TRIM, c.ROTZ),
             "loading condition record", error))
    return false;
  if (failed(rt::read_list(unit, c.ROTATE_FIRST), "rotation order record", error)) return false;
  for (int32_t s = 1; s <= c.NSHEET; ++s) {
    SsgSheet sh;
    const std::string where = "sheet " + std::to_string(s);
    if (failed(rt::read_list(unit, sh.N1, sh.N2, sh.KP, sh.MP), where + " header", error))
      return false;
    if (sh.N1 < 0 || sh.N2 < 0) {
      error = where + " header: negative panel count";
      return false;
    }
    // Widened before the arithmetic: 50000 by 50000 panels have 2500100001 points, more than 32
    // bits hold. Zero counts still mean one point.
    const int64_t np = (int64_t{sh.N1} + 1) * (int64_t{sh.N2} + 1);
    for (int64_t p = 1; p <= np; ++p) {
      float x = 0, y = 0, z = 0;
      if (failed(rt::read_list(unit, x, y, z), where + " point " + std::to_string(p), error))
        return false;
      sh.x.push_back(x);
      sh.y.push_back(y);
      sh.z.push_back(z);
    }
    // Only complete sheets are added, so after a failure there can be fewer than NSHEET.
    c.sheets.push_back(std::move(sh));
  }
  return true;
}

bool read_ssg_file(int32_t unit, std::string_view file_name, SsgContents& contents,
                   std::string& error) {
  rt::OpenSpec open_spec;
  open_spec.file = std::string(rt::trim_right(file_name));
  // A missing file is reported as an error instead of being created.
  open_spec.status = rt::FileStatus::Old;
  open_spec.action = rt::Action::Read;
  const rt::IoStatus st = rt::open_unit(unit, open_spec);
  if (!st.ok()) {
    error = "cannot open the file: " + st.message;
    return false;
  }
  // The result is kept until the unit is closed, so a failed read does not leave it open.
  const bool ok = read_ssg_contents(unit, contents, error);
  (void)rt::close_unit(unit);
  return ok;
}

}  // namespace tavik::mesh

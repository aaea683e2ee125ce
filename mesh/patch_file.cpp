/*
 * Reads a hull patch file and stops at the first record that is short, malformed or out of range.
 * readgeom goes through the file twice: the first pass checks counts and points and finds the
 * largest sizes, then the arrays are allocated, the unit is rewound and the second pass stores the
 * data. Both passes begin with read_head. A Reader method that fails notes the reason in
 * readgeom's result and returns false, so the code above it just returns.
 * report_patch_file_failure turns that result into listing lines and ends the program.
 */
#include "mesh/patch_file.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/sheet_file.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::mesh {

namespace {

// Largest number of entries the coordinate arrays may take; a file whose
// counts ask for more is refused like a failed allocation instead of
// exhausting memory.
constexpr int64_t max_patch_array_entries = int64_t{1} << 27;

// Keeps a reference to the result, which must outlive the reader. The argument what names the
// record for the message; a method that returns true leaves the result as it was.
class Reader {
 public:
  Reader(int32_t unit, PatchFileResult& result) : unit_(unit), result_(result) {}

  bool check(const rt::IoStatus& st, const std::string& what) {
    if (st.ok()) return true;
    result_.status = PatchFileStatus::unreadable;
    result_.detail = what + (st.end_of_file() ? ": the file ends early" : ": " + st.message);
    return false;
  }
  // The line is read to step over it; its text is not kept.
  bool text(const std::string& what) {
    std::string line;
    return check(rt::read_text_record(unit_, line), what);
  }
  // One list-directed read; a number that is not finite is refused.
  template <class... A>
  bool values(const std::string& what, A&&... args) {
    const auto items = rt::make_in_array(std::forward<A>(args)...);
    if (!check(rt::read_list_directed(unit_, items), what)) return false;
    // The variables are already overwritten when a value is refused, so the data in d must not be
    // used after a failure.
    if (!rt::all_finite(items)) return refuse(what, "a value is not a finite number");
    return true;
  }
  // A count that sizes arrays must not be negative.
  bool count(const std::string& what, int32_t& n) {
    if (!values(what, n)) return false;
    return n >= 0 || refuse(what, std::to_string(n) + " is negative");
  }
  bool point(const std::string& what, float& x, float& y, float& z) {
    if (!values(what, x, y, z)) return false;
    // The limit itself is allowed. A NaN would pass this comparison, but values() has refused it
    // before.
    for (const float v : {x, y, z})
      if (std::fabs(v) > geometry::max_hull_coordinate)
        return refuse(
            what, "a coordinate beyond " + geometry::hull_coordinate_limit_text() + " is no hull");
    return true;
  }
  bool refuse(const std::string& what, const std::string& problem) {
    result_.status = PatchFileStatus::bad_value;
    result_.detail = what + ": " + problem;
    return false;
  }
  PatchFileResult& result() { return result_; }

 private:
  int32_t unit_;
  PatchFileResult& result_;
};

std::string patch_word(int32_t k) {
  return "patch " + std::to_string(k);
}
std::string curve_word(int32_t k, int32_t c) {
  return patch_word(k) + ", curve " + std::to_string(c);
}

// Records 1 to 5; ptype is (re)allocated with npatch entries.
bool read_head(Reader& r, PatchData& d) {
  if (!r.text("title record")) return false;
  if (!r.count("number of patches", d.npatch)) return false;
  if (d.npatch == 0) return r.refuse("number of patches", "the file holds no patch of a hull");
  // This case has its own status and no detail, because the report prints the limit instead.
  if (d.npatch > max_patches) {
    r.result().status = PatchFileStatus::too_many_patches;
    return false;
  }
  // The count is known to lie between 1 and max_patches here, so the allocation stays small and is
  // not empty.
  d.ptype.allocate(d.npatch);
  if (!r.values("patch types", d.ptype)) return false;
  if (!r.values("symmetry flag", d.ISYM)) return false;
  if (d.ISYM != 0 && d.ISYM != 1)
    return r.refuse("symmetry flag",
                    std::to_string(d.ISYM) + " is neither 0 (whole hull) nor 1 (half hull)");
  if (!r.values("perpendiculars", d.xFP, d.xAP)) return false;
  for (const float x : {d.xFP, d.xAP})
    if (std::fabs(x) > geometry::max_hull_coordinate)
      return r.refuse("perpendiculars", "a position beyond " +
                                            geometry::hull_coordinate_limit_text() + " is no hull");
  return true;
}

}  // namespace

PatchFileResult readgeom(int32_t patch_unit, PatchData& d) {
  PatchFileResult result;
  Reader r(patch_unit, result);

  // First pass: sizes.
  d.maxpts = 0;
  d.maxcurv = 0;
  if (!read_head(r, d)) return result;
  for (int32_t k = 1; k <= d.npatch; ++k) {
    int32_t nc = 0;
    if (!r.text(patch_word(k) + " name") || !r.count(patch_word(k) + " curve count", nc))
      return result;
    d.maxcurv = std::max(d.maxcurv, nc);
    for (int32_t c = 1; c <= nc; ++c) {
      int32_t np = 0;
      if (!r.count(curve_word(k, c) + " point count", np)) return result;
      d.maxpts = std::max(d.maxpts, np);
      for (int32_t j = 1; j <= np; ++j) {
        // The points are checked and dropped, since X, Y and Z have no size yet.
        float x = 0, y = 0, z = 0;
        if (!r.point(curve_word(k, c) + ", point " + std::to_string(j), x, y, z)) return result;
      }
    }
  }
  // Two curves more than the longest patch has: patches of 5 and 8 curves make maxcurv 10.
  // readgeom does not fill the extra ones.
  d.maxcurv += 2;

  const int64_t n = std::max(d.npatch, 0);
  // The product is formed in 64 bits: 50000 points by 50000 curves is already 2.5e9, more than
  // int32_t holds. It is the size of one of X, Y and Z, not of the three together.
  const int64_t entries = int64_t{d.maxpts} * d.maxcurv * n;
  try {
    if (entries > max_patch_array_entries) throw std::bad_alloc();
    d.ncurv.allocate(n);
    d.npts.allocate(d.maxcurv, n);
    d.X.allocate(d.maxpts, d.maxcurv, n);
    d.Y.allocate(d.maxpts, d.maxcurv, n);
    d.Z.allocate(d.maxpts, d.maxcurv, n);
  } catch (const std::bad_alloc&) {
    result.status = PatchFileStatus::no_storage;
    return result;
  }

  if (!r.check(rt::rewind_unit(patch_unit), "rewind")) return result;

  // Second pass: the data.
  if (!read_head(r, d)) return result;
  for (int32_t k = 1; k <= d.npatch; ++k) {
    // values() is enough for the counts here: the first pass has refused negative ones and sized
    // the arrays from the same records.
    if (!r.text(patch_word(k) + " name") || !r.values(patch_word(k) + " curve count", d.ncurv(k)))
      return result;
    for (int32_t c = 1; c <= d.ncurv(k); ++c) {
      if (!r.values(curve_word(k, c) + " point count", d.npts(c, k))) return result;
      for (int32_t j = 1; j <= d.npts(c, k); ++j) {
        if (!r.point(curve_word(k, c) + ", point " + std::to_string(j), d.X(j, c, k), d.Y(j, c, k),
                     d.Z(j, c, k)))
          return result;
      }
    }
  }
  return result;
}

// The status picks the text. The default branch serves unreadable files; a file can fail before
// its patch count is known, so npatch is listed there just when it is positive.
void report_patch_file_failure(int32_t print_unit, const PatchFileResult& r, int32_t npatch) {
  switch (r.status) {
    case PatchFileStatus::too_many_patches:
      rt::write_list(print_unit, "ERROR: Too many patches");
      rt::write_list(print_unit, "Maximum allowed is", max_patches);
      break;
    case PatchFileStatus::bad_value:
      rt::write_list(print_unit, "ERROR: Error detected in readgeom:");
      rt::write_list(print_unit, "Bad value in the pln-file at the " + r.detail);
      rt::write_list(print_unit, "Execution stopped");
      break;
    case PatchFileStatus::no_storage:
      rt::write_list(print_unit, "ERROR: Unable to allocate arrays in readgeom");
      rt::write_list(print_unit, "Execution stopped");
      break;
    default:
      rt::write_list(print_unit, "ERROR: Error detected in readgeom:");
      rt::write_list(print_unit, "Error reading pln-file at the " + r.detail);
      if (npatch > 0) rt::write_list(print_unit, "Number of patches given:", npatch);
      rt::write_list(print_unit, "Execution stopped");
      break;
  }
  // Reached from all branches. The function is declared noreturn, so control must not come back
  // from this call.
  support::error_stop();
}

}  // namespace tavik::mesh

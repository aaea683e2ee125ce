#include "mesh/patch_file.hpp"

#include <algorithm>
#include <new>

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

class Reader {
 public:
  Reader(int32_t unit, PatchFileResult& result) : unit_(unit), result_(result) {}

  bool check(const rt::IoStatus& st, const std::string& what) {
    if (st.ok()) return true;
    result_.status = PatchFileStatus::unreadable;
    result_.detail = what + (st.end_of_file() ? ": the file ends early" : ": " + st.message);
    return false;
  }
  bool text(const std::string& what) {
    std::string line;
    return check(rt::read_text_record(unit_, line), what);
  }
  template <class... A>
  bool values(const std::string& what, A&&... args) {
    return check(rt::read_list(unit_, std::forward<A>(args)...), what);
  }
  PatchFileResult& result() { return result_; }

 private:
  int32_t unit_;
  PatchFileResult& result_;
};

std::string patch_word(int32_t k) { return "patch " + std::to_string(k); }
std::string curve_word(int32_t k, int32_t c) {
  return patch_word(k) + ", curve " + std::to_string(c);
}

// Records 1 to 5; ptype is (re)allocated with npatch entries.
bool read_head(Reader& r, PatchData& d) {
  if (!r.text("title record")) return false;
  if (!r.values("number of patches", d.npatch)) return false;
  if (d.npatch > max_patches) {
    r.result().status = PatchFileStatus::too_many_patches;
    return false;
  }
  d.ptype.allocate(std::max(d.npatch, 0));
  // An empty type list still takes its record.
  if (d.npatch > 0 ? !r.values("patch types", d.ptype) : !r.text("patch types")) return false;
  if (!r.values("symmetry flag", d.ISYM)) return false;
  return r.values("perpendiculars", d.xFP, d.xAP);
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
    if (!r.text(patch_word(k) + " name") || !r.values(patch_word(k) + " curve count", nc))
      return result;
    d.maxcurv = std::max(d.maxcurv, nc);
    for (int32_t c = 1; c <= nc; ++c) {
      int32_t np = 0;
      if (!r.values(curve_word(k, c) + " point count", np)) return result;
      d.maxpts = std::max(d.maxpts, np);
      for (int32_t j = 1; j <= np; ++j) {
        float x = 0, y = 0, z = 0;
        if (!r.values(curve_word(k, c) + ", point " + std::to_string(j), x, y, z)) return result;
      }
    }
  }
  d.maxcurv += 2;

  const int64_t n = std::max(d.npatch, 0);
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
    if (!r.text(patch_word(k) + " name") ||
        !r.values(patch_word(k) + " curve count", d.ncurv(k)))
      return result;
    for (int32_t c = 1; c <= d.ncurv(k); ++c) {
      if (!r.values(curve_word(k, c) + " point count", d.npts(c, k))) return result;
      for (int32_t j = 1; j <= d.npts(c, k); ++j) {
        if (!r.values(curve_word(k, c) + ", point " + std::to_string(j), d.X(j, c, k),
                      d.Y(j, c, k), d.Z(j, c, k)))
          return result;
      }
    }
  }
  return result;
}

void report_patch_file_failure(int32_t print_unit, const PatchFileResult& r, int32_t npatch) {
  switch (r.status) {
    case PatchFileStatus::too_many_patches:
      rt::write_list(print_unit, "ERROR: Too many patches");
      rt::write_list(print_unit, "Maximum allowed is", max_patches);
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
  support::error_stop();
}

}  // namespace tavik::mesh

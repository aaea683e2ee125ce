#include "solve/state/array_sizing.hpp"

#include <algorithm>
#include <new>
#include <string>

#include "geometry/debug_log.hpp"
#include "geometry/panel_arrays.hpp"
#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

namespace {

// ---- header records of the sheet, dry-geometry and mode files ------------

// Free-format reads of one input file with the record count, so that a short
// or malformed file is reported by name and record before its counts are used.
class CountReader {
 public:
  CountReader(int32_t listing, int32_t unit, std::string file)
      : listing_(listing), unit_(unit), file_(std::move(file)) {}

  void text() {
    std::string record;
    check(rt::read_text_record(unit_, record));
  }
  std::string text80() {
    std::string record;
    check(rt::read_text_record(unit_, record));
    return rt::fixed(record, 80);
  }
  template <class... A>
  void list(A&... values) {
    check(rt::read_list(unit_, values...));
  }
  [[noreturn]] void bad(const std::string& what) {
    (void)rt::write_list(listing_, "ERROR: Error detected in SetArrayDim:");
    (void)rt::write_list(listing_,
                         "File " + file_ + ", record " + std::to_string(record_) + ": " + what);
    support::error_stop();
  }
  int64_t record() const { return record_; }

 private:
  void check(const rt::IoStatus& s) {
    ++record_;
    if (s.ok()) return;
    bad(!s.end_of_file() ? s.message
        : record_ == 1   ? std::string("the file is empty")
                         : std::string("the file ends early"));
  }
  int32_t listing_, unit_;
  std::string file_;
  int64_t record_ = 0;
};

// Per-sheet counts of one sheet file, added to the dimensions.
struct SheetTotals {
  int64_t ntot = 0, nnodes = 0;
  int64_t nbodpan = 0, nbodtot = 0, nkp2pan = 0, nkp2tot = 0, nfspan = 0, nfstot = 0;
  int32_t b = 0;  // largest NP1 of the free-surface sheets
};

void count_sheets(CountReader& r, int32_t nsheets, bool mp0_to_2, SheetTotals& t) {
  for (int32_t s = 1; s <= nsheets; ++s) {
    int32_t NP1 = 0, NP2 = 0, KP = 0, MP = 0;
    r.list(NP1, NP2, KP, MP);
    // -1 marks a sheet without node records; anything smaller is no count.
    if (NP1 < -1 || NP2 < -1) r.bad("negative panel count of sheet " + std::to_string(s));
    const int64_t nodes = (int64_t{NP1} + 1) * (int64_t{NP2} + 1);
    for (int64_t k = 0; k < nodes; ++k) {
      float x = 0, y = 0, z = 0;
      r.list(x, y, z);
    }
    const int64_t coefs = (int64_t{NP1} + 2) * (int64_t{NP2} + 2);
    const int64_t panels = int64_t{NP1} * NP2;
    t.nnodes += std::max<int64_t>(nodes, 0);
    t.ntot += coefs;
    if (KP == 2) {
      bool qualifies;
      if (mp0_to_2) {
        if (MP == 0) MP = 2;
        qualifies = MP > 0;
      } else {
        qualifies = MP == 1;
      }
      if (qualifies) {
        t.nbodpan += panels;
        t.nbodtot += coefs;
      }
      t.nkp2pan += panels;
      t.nkp2tot += coefs;
    } else if (KP == 3) {
      t.nfspan += panels;
      t.nfstot += coefs;
      t.b = std::max(t.b, NP1);
    }
    if (t.ntot > INT32_MAX || t.nnodes > INT32_MAX / 4)
      r.bad("more coefficients or nodes than the solver can count");
  }
}

int32_t to_count(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool given(const std::string& name) {
  return !rt::equal_padded(name, "0");
}

std::string trimmed(const std::string& s) {
  return std::string(rt::trim_right(s));
}

void dump(const char* label, int32_t value) {
  geometry::write_debug_log(label, value);
}

// ---- the allocation sequence ---------------------------------------------

void allocate_solver_arrays(const SizingUnits& units, const input::TavikInp& inp,
                            const SOLVER_DIMS& d, const SizingCounts& counts,
                            const SizingLimits& limits, OFFBODY_ARRAYS& o,
                            geometry::PANEL_ARRAYS& pa) {
  const int64_t ntot = counts.ntot, nunk = d.nunk, npan = d.npan, nmot = d.nmot;
  const int64_t npan_dry = d.npan_dry;
  SizingAllocator alloc(units.listing, "ERROR: Detected in SET_ARRAYDIM:", limits);

  // First panel-model arrays (the geometry's panel model) and the first
  // off-body array.
  geometry::PanelModelSizes ps;
  ps.max_sheets = d.maxsh;
  ps.nodes = d.maxn;
  ps.positions = nunk;
  ps.modes = d.nmot;
  ps.panels = nunk;
  ps.body_entries = nunk;  // every position may hold a body panel (SSG2GEO's list)
  ps.dry_sheets = counts.nsheet2;
  ps.list_sizes[0] = d.nbodpan;
  ps.list_sizes[1] = d.nbodtot;
  ps.list_sizes[2] = d.nkp2pan;
  ps.list_sizes[3] = d.nkp2tot;
  ps.list_sizes[4] = d.nfspan;
  ps.list_sizes[5] = d.nfstot;
  bool overflow = false;
  const uint64_t largest = checked_byte_size({15, nunk}, 4, overflow);
  alloc.group(largest, overflow, [&] { geometry::size_panel_arrays(pa, ps); });
  for (int32_t i = 1; i <= d.nmot; ++i) pa.mode_sym(i) = symmetric_mode(d, i);
  alloc(o.panel_int_a, npan);

  // Further panel-model arrays.
  alloc(o.panel_int_b, npan);
  alloc(o.panel_real_a, npan);

  // The constant memory-flow sums.
  for (auto* v : {&o.cmf_potential, &o.cmf_normal_velocity}) alloc(*v, ntot);
  alloc(o.cmf_flow_vector, 3, ntot);
  for (auto* v :
       {&o.cmf_potential_coef, &o.cmf_normal_velocity_coef, &o.cmf_fs_wave, &o.cmf_fs_wave_coef})
    alloc(*v, ntot);

  // Geometry-pressure block.
  if (inp.GEOPRESS) {
    alloc(o.wetgeo_vec, 3, npan_dry, 2);
    for (auto* v : {&o.wetgeo_a, &o.wetgeo_b, &o.wetgeo_c, &o.wetgeo_d}) alloc(*v, 3, npan_dry);
    alloc(o.dry_panel_records, npan_dry);
    alloc(o.wetgeo_val, npan_dry, 2);
    alloc(o.mode_pair_matrix, nmot, nmot);
    alloc(o.mode_panel_matrix, nmot, npan_dry);
    alloc(o.dry_vec_a, npan_dry);
    alloc(o.panel_pos_prev, 3, npan);
    alloc(o.dry_vec_b, npan_dry);
  }
}

}  // namespace

void SizingAllocator::fail() {
  (void)rt::write_text_record(listing_, "");
  (void)rt::write_list(listing_, detected_);
  (void)rt::write_list(listing_, "Can't Allocate required memory");
  (void)rt::write_text_record(listing_, "");
  support::error_stop();
}

uint64_t checked_byte_size(std::initializer_list<int64_t> extents, uint64_t element_size,
                           bool& overflow) {
  overflow = false;
  uint64_t bytes = element_size;
  for (const int64_t e : extents) {
    const uint64_t n = e > 0 ? static_cast<uint64_t>(e) : 0;
    if (__builtin_mul_overflow(bytes, n, &bytes)) {
      overflow = true;
      return 0;
    }
  }
  return bytes;
}

void SetArrayDim(const SizingUnits& units, std::string_view prog, const input::TavikInp& inp,
                 SOLVER_DIMS& d, SizingCounts& counts, OFFBODY_ARRAYS& offbody_arrays,
                 geometry::PANEL_ARRAYS& pa, const SizingLimits& limits) {
  SizingCounts& c = counts;
  d = SOLVER_DIMS{};
  c = SizingCounts{};
  // The groups are created here, once per run, from nothing.
  offbody_arrays = OFFBODY_ARRAYS{};
  const bool mp0_to_2 = input::solver_input_scalars.KP2MP0_ALLOWED;
  const bool DEBUGLOG = input::solver_input_scalars.DEBUGLOG;
  SheetTotals t;

  // Steps 2 and 3: the hull sheet file.
  const std::string ssg = trimmed(inp.FILE_SSG);
  input::OPEN_INPUT_FILES(units.listing, units.sheet, inp.FILE_SSG, "formatted");
  {
    CountReader r(units.listing, units.sheet, ssg);
    const std::string first = r.text80();
    int32_t isym = 0, n = 0;
    if (first.compare(0, 7, "Version") == 0 && first.compare(8, 3, "2.0") == 0) {
      r.text();
      r.list(isym);
      const int64_t isym_record = r.record();
      r.list(n);
      float lc[6];
      r.list(lc[0], lc[1], lc[2], lc[3], lc[4], lc[5]);
      bool flag = false;
      r.list(flag);
      if (isym != 0 && isym != 1 && !given(inp.FILE_FS))
        r.bad("symmetry flag " + std::to_string(isym) + " of record " +
              std::to_string(isym_record) + " is neither 0 nor 1");
    } else {
      r.list(isym);
      if (isym != 0 && isym != 1 && !given(inp.FILE_FS))
        r.bad("symmetry flag " + std::to_string(isym) + " is neither 0 nor 1");
      r.list(n);
    }
    if (n < 0) r.bad("negative number of sheets");
    d.isym = isym;
    c.nsheet_ssg = n;
    count_sheets(r, n, mp0_to_2, t);
  }
  (void)rt::close_unit(units.sheet);

  // Step 4: the free-surface sheet file.
  if (given(inp.FILE_FS)) {
    const std::string fs = trimmed(inp.FILE_FS);
    rt::OpenSpec open_spec;
    open_spec.file = fs;
    open_spec.status = rt::FileStatus::Old;
    open_spec.action = rt::Action::Read;
    if (!rt::open_unit(units.sheet, open_spec).ok()) {
      (void)rt::write_list(units.listing, "ERROR: Error detected in SetArrayDim:");
      (void)rt::write_list(units.listing,
                           "The free-surface sheet file " + fs + " cannot be opened.");
      support::error_stop();
    }
    CountReader r(units.listing, units.sheet, fs);
    r.text();
    int32_t isym = 0, n = 0;
    std::string marker;
    r.list(isym, marker);
    if (isym != 0 && isym != 1)
      r.bad("symmetry flag " + std::to_string(isym) + " is neither 0 nor 1");
    float unused1 = 0, unused2 = 0;
    r.list(n, unused1, unused2);
    if (n < 0) r.bad("negative number of sheets");
    d.isym = isym;
    c.nsheet_fs = n;
    count_sheets(r, n, false, t);
  }
  (void)rt::close_unit(units.sheet);

  // Steps 5 and 6: sheet counts and band widths.
  const int64_t k = d.isym == 1 ? 2 : 1;
  d.maxsh = to_count((int64_t{c.nsheet_ssg} + c.nsheet_fs) * k);
  d.nnodes_sheets = to_count(t.nnodes * k);
  c.ntot = to_count(t.ntot);
  d.nbodpan = to_count(t.nbodpan);
  d.nbodtot = to_count(t.nbodtot);
  d.nkp2pan = to_count(t.nkp2pan);
  d.nkp2tot = to_count(t.nkp2tot);
  d.nfspan = to_count(t.nfspan);
  d.nfstot = to_count(t.nfstot);
  const int32_t b = t.b;
  d.nband = inp.SPLINES ? b + 3 : 2 * b + 4;
  d.ldbmat = inp.SPLINES ? 3 * b + 10 : 6 * b + 13;
  d.nbandc = b + 3;
  d.ldcmat = 3 * b + 10;

  // Step 7: the dry geometry.
  if (given(inp.FILE_DRYGEO)) {
    input::OPEN_INPUT_FILES(units.listing, units.dry_geometry, inp.FILE_DRYGEO, "formatted");
    CountReader r(units.listing, units.dry_geometry, trimmed(inp.FILE_DRYGEO));
    r.list(c.nsheet2, c.nnodes_dry, d.npan_dry);
    if (c.nsheet2 < 0 || c.nnodes_dry < 0 || d.npan_dry < 0) r.bad("negative count");
    (void)rt::close_unit(units.dry_geometry);
  } else if (inp.ILIN != 0 && DEBUGLOG) {
    geometry::write_debug_log("Warning: geo file missing for nonlinear run");
  }

  // Step 8: node, panel and unknown counts.
  const int64_t nnodes = int64_t{c.nnodes_dry} + d.nnodes_sheets;
  d.nnodes = d.maxn = d.maxn2 = to_count(nnodes);
  d.npan = to_count(int64_t{d.npan_dry} + d.nbodpan * k);
  d.nunk = to_count(int64_t{d.npan_dry} + t.ntot * k);
  d.npan_all = to_count(int64_t{d.npan_dry} + (t.nkp2pan + t.nfspan) * k);

  // Step 9: modes.
  const bool solve = prog == "solve";
  if (solve) {
    if (given(inp.FILE_MTX)) {
      input::OPEN_INPUT_FILES(units.listing, units.mode_file, inp.FILE_MTX, "formatted");
      CountReader r(units.listing, units.mode_file, trimmed(inp.FILE_MTX));
      for (int i = 0; i < 5; ++i) r.text();
      r.list(d.nflex, d.nflexa);
      if (d.nflex < 0 || d.nflexa < 0) r.bad("negative number of flexible modes");
      // MFFB and ADD_DAMP2 hold 100 modes.
      if (int64_t{d.nflex} + d.nflexa + 6 > input::max_modes)
        r.bad("more than " + std::to_string(input::max_modes) + " modes");
      (void)rt::close_unit(units.mode_file);
    }
    d.nmot_sym = d.nflex + 3;
    d.nmot_asym = d.nflexa + 3;
    d.nmot = d.nflex + d.nflexa + 6;
    d.ndof_aux = 0;
    for (int32_t i = 1; i <= d.nmot; ++i)
      if (inp.MFFB(i) == 0) ++d.ndof_aux;
    d.ndof = d.nmot + d.ndof_aux;
    dump("nmot:      ", d.nmot);
    dump("nmot_sym:  ", d.nmot_sym);
    dump("nmot_asym: ", d.nmot_asym);
    dump("nflex:     ", d.nflex);
    dump("nflexa:    ", d.nflexa);
    dump("ndof_aux:  ", d.ndof_aux);
    dump("ndof:      ", d.ndof);
  }
  // Step 10.
  dump("ntot:      ", c.ntot);
  dump("nnodes_dry:", c.nnodes_dry);
  dump("nnodes:    ", d.nnodes);
  dump("nsheet2:   ", c.nsheet2);
  dump("npan:      ", d.npan);
  dump("maxn:      ", d.maxn);
  dump("maxn2:     ", d.maxn2);
  dump("maxsh:     ", d.maxsh);
  // Step 11.
  if (!solve) {
    (void)rt::write_list(units.listing, "ERROR: Error detected in SetArrayDim:");
    (void)rt::write_list(units.listing, "prog = " + std::string(prog));
    (void)rt::write_list(units.listing, "Legal values = \"solve\" ");
    support::error_stop();
  }
  allocate_solver_arrays(units, inp, d, c, limits, offbody_arrays, pa);
}

bool symmetric_mode(const SOLVER_DIMS& d, int32_t i) {
  return i <= 6 ? i % 2 == 1 : i <= 6 + d.nflex;
}

void size_mode_lists(ModeLists& s, int32_t listing, const SOLVER_DIMS& d,
                     const SizingLimits& limits) {
  SizingAllocator alloc(listing, "ERROR: Detected in SET_ARRAYDIM:", limits);
  alloc(s.mode_list_sym, d.nmot_sym);
  alloc(s.mode_list_asym, d.nmot_asym);
  alloc(s.mode_is_sym, d.nmot);
  s.mode_list_sym(1) = 1, s.mode_list_sym(2) = 3, s.mode_list_sym(3) = 5;
  for (int32_t i = 1; i <= d.nflex; ++i) s.mode_list_sym(3 + i) = 6 + i;
  s.mode_list_asym(1) = 2, s.mode_list_asym(2) = 4, s.mode_list_asym(3) = 6;
  for (int32_t i = 1; i <= d.nflexa; ++i) s.mode_list_asym(3 + i) = 6 + d.nflex + i;
  for (int32_t i = 1; i <= d.nmot; ++i) s.mode_is_sym(i) = symmetric_mode(d, i) ? -1 : 0;
}

void SET_ARRAYDIMOFF(int32_t listing_unit, int32_t unit, int32_t ntot, const SOLVER_DIMS& dims,
                     OFFBODY_DIMS& od, OFFBODY_ARRAYS& o) {
  if (!(od.offbody_files_present == 1 && (od.NOFFUDF > 0 || od.INFWADD == 1))) {
    od.nout_all = 0;
    return;
  }
  const int32_t isym = dims.isym;
  SizingAllocator alloc(listing_unit, "ERROR detected in SET_ARRAYDIMOFF:");
  std::string name = rt::inquire_unit(unit).name;
  if (name.empty()) name = "on unit " + std::to_string(unit);
  int64_t record = 0;
  auto read = [&](auto&... items) {
    ++record;
    const rt::IoStatus s = rt::read_unf(unit, items...);
    if (s.ok()) return;
    (void)rt::write_list(listing_unit, "ERROR: Error detected in SET_ARRAYDIMOFF:");
    (void)rt::write_list(listing_unit,
                         "File " + name + ", record " + std::to_string(record) + ": " +
                             (s.end_of_file() ? std::string("the file ends early") : s.message));
    support::error_stop();
  };
  auto count = [&](int32_t n, const char* what) {
    if (n >= 0) return;
    (void)rt::write_list(listing_unit, "ERROR: Error detected in SET_ARRAYDIMOFF:");
    (void)rt::write_list(
        listing_unit, "File " + name + ", record " + std::to_string(record) + ": negative " + what);
    support::error_stop();
  };

  read(od.nout, od.NOFFUDF);
  count(od.nout, "number of output points");
  count(od.NOFFUDF, "number of user-defined off-body points");
  alloc(o.outpt_int1, od.nout);
  alloc(o.outpt_int2, od.nout);
  alloc(o.outpt_int3, od.nout);
  alloc(o.outpt_coord, 3, od.nout);
  alloc(o.user_point_index, od.NOFFUDF);
  for (int32_t i = 1; i <= od.nout; ++i)
    read(o.outpt_int1(i), o.outpt_int2(i), o.outpt_int3(i), o.outpt_coord(1, i),
         o.outpt_coord(2, i), o.outpt_coord(3, i));
  if (isym > 0)
    for (int32_t j = 1; j <= od.NOFFUDF; ++j) read(o.user_point_index(j));
  read(od.noff);
  count(od.noff, "number of off-body points");
  if (od.noff >= 1) {
    alloc(o.offbody_coord, 3, od.noff);
    for (int32_t i = 1; i <= od.noff; ++i)
      read(o.offbody_coord(1, i), o.offbody_coord(2, i), o.offbody_coord(3, i));
  }
  read(od.nstencil);
  count(od.nstencil, "number of stencils");
  if (od.nstencil >= 1) {
    alloc(o.stencil_int1, 4, od.nstencil);
    alloc(o.stencil_int2, 4, od.nstencil);
    alloc(o.stencil_real, 2, od.nstencil);
    for (int32_t m = 1; m <= od.nstencil; ++m) {
      int32_t unused = 0;
      read(o.stencil_int1(1, m), o.stencil_int1(2, m), o.stencil_int1(3, m), o.stencil_int1(4, m),
           o.stencil_int2(1, m), o.stencil_int2(2, m), o.stencil_int2(3, m), o.stencil_int2(4, m),
           o.stencil_real(1, m), o.stencil_real(2, m), unused);
    }
    if (isym > 0) {
      alloc(o.stencil_int3, od.nstencil);
      alloc(o.stencil_real2, od.nstencil);
      for (int32_t m = 1; m <= od.nstencil; ++m) read(o.stencil_int3(m), o.stencil_real2(m));
    }
  }
  read(od.npair);
  count(od.npair, "number of pairs");
  if (od.npair >= 1) {
    alloc(o.pair_int1, od.npair);
    alloc(o.pair_int2, od.npair);
    for (int32_t m = 1; m <= od.npair; ++m) read(o.pair_int1(m), o.pair_int2(m));
  }
  int32_t wadd_flag = 0;
  read(wadd_flag);
  if (wadd_flag > 0 && wadd_flag == od.INFWADD) {
    read(od.nwadd1);
    count(od.nwadd1, "number of added-resistance records");
    alloc(o.wadd1_value, od.nwadd1);
    alloc(o.wadd1_vector, 3, od.nwadd1);
    for (int32_t m = 1; m <= od.nwadd1; ++m)
      read(o.wadd1_value(m), o.wadd1_vector(1, m), o.wadd1_vector(2, m), o.wadd1_vector(3, m));
    read(od.nwadd2);
    count(od.nwadd2, "number of added-resistance records");
    alloc(o.wadd2_value, od.nwadd2);
    alloc(o.wadd2_vector, 2, od.nwadd2);
    for (int32_t m = 1; m <= od.nwadd2; ++m)
      read(o.wadd2_value(m), o.wadd2_vector(1, m), o.wadd2_vector(2, m));
  }
  (void)rt::close_unit(unit);

  const bool half = isym == 1;
  od.noff_anti = half ? od.noff : 1;
  od.nout_all = half ? 2 * od.nout : od.nout;
  const int64_t nout = od.nout, noff = od.noff, nall = od.nout_all;
  const rt::Bounds L4{0, 4}, L2{0, 2};
  if (half && noff >= 1) {
    alloc(o.offbody_infl1_asym, ntot, od.noff_anti);
    alloc(o.offbody_infl2_asym, ntot, od.noff_anti);
  } else if (!half) {
    alloc(o.offbody_infl1_asym, 1, 1);
    alloc(o.offbody_infl2_asym, 1, 1);
  }
  if (noff >= 1) {
    alloc(o.offbody_infl1, ntot, noff);
    alloc(o.offbody_infl2, ntot, noff);
  }
  for (auto* v :
       {&o.outpt_bf_value, &o.outpt_bf_u, &o.outpt_bf_v, &o.outpt_bf_w, &o.outpt_bf_bernoulli})
    alloc(*v, nout);
  if (noff >= 1) {
    alloc(o.offbody_local_1, 6, noff);
    alloc(o.offbody_local_2, 6, noff);
  }
  for (auto& v : o.outpt_local) alloc(v, 6, nout);
  if (noff >= 1) {
    alloc(o.offbody_scalar5_hist, L4, noff);
    alloc(o.cmf_offbody_scalar, noff);
  }
  alloc(o.outpt_scalar3_hist, L2, nout);
  alloc(o.cmf_outpt_scalar_a, nout);
  if (half && noff >= 1)
    alloc(o.offbody_scalar5_hist_asym, L4, noff);
  else if (!half)
    alloc(o.offbody_scalar5_hist_asym, rt::Bounds{0, 0}, 1);
  alloc(o.outpt_scalar3_hist_asym, L2, half ? nout : 1);
  alloc(o.outpt_scalar5_hist, L4, nout);
  alloc(o.outpt_vector_hist, L4, 3, nout);
  alloc(o.cmf_outpt_scalar_b, nout);
  alloc(o.cmf_outpt_vector, 3, nout);
  alloc(o.outpt_scalar5_hist_asym, L4, half ? nout : 1);
  alloc(o.outpt_value_all, nall);
  alloc(o.outpt_velocity, 3, nall);
  alloc(o.outpt_hist_all, L4, nall);
  alloc(o.outpt_bf_bernoulli_hist, L4, nall);
  alloc(o.outpt_bf_velocity, L4, 3, nall);
  alloc(o.outpt_pressure, nall);
  alloc(o.outpt_incident1, nout);
  alloc(o.outpt_incident2, nout);
  alloc(o.outpt_incident1_asym, half ? nout : 1);
  alloc(o.outpt_incident2_asym, half ? nout : 1);
  alloc(o.outpt_vector_hist_asym, L4, 3, half ? nout : 1);
}

}  // namespace tavik::solve

/*
 * Turns a file name and placement into a ready wave object. The file is opened, its magic checked,
 * and its version, shape and amplitude flag read; for shape 4 without a chosen implementation a
 * second header read compares the two grid directions. The resulting shape, amplitude and
 * implementation select a row in a table of makers. Failures found before that travel as a code
 * and a line of text to refused, which wraps them in an object; what goes wrong later stays with
 * the object the maker returns, so callers have to ask its error first.
 */
#include "solve/waves/swd/spectral_wave_data_allocate.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <string>

#include "runtime/text.hpp"
#include "solve/waves/swd/spectral_wave_data_shape_1_impl_1.hpp"
#include "solve/waves/swd/spectral_wave_data_shape_3_impl_1.hpp"
#include "solve/waves/swd/spectral_wave_data_shape_4_impl_1.hpp"
#include "solve/waves/swd/spectral_wave_data_shape_4_impl_2.hpp"
#include "solve/waves/swd/spectral_wave_data_shape_5_impl_1.hpp"
#include "solve/waves/swd/spectral_wave_data_shape_6_impl_1.hpp"
#include "solve/waves/swd/swd_file.hpp"

namespace tavik::waves::swd {
namespace {

constexpr const char* factory_routine =
    "spectral_wave_data_allocate_def::spectral_wave_data_allocate";

// Lives for one maker call: file and options are borrowed, so the name and the caller's options
// must outlast it.
struct Construction {
  std::string_view file;
  float x0, y0, t0, beta;
  const SwdAllocateOptions& options;
};
using Make = std::function<std::unique_ptr<SPECTRAL_WAVE_DATA>(const Construction&)>;

// One registration per class: its shape, implementation, whether it takes
// amp = 2, and how it is made (empty: the class is not in this build).
struct Registration {
  int32_t shp;
  int32_t impl;
  bool takes_amp2;
  Make make;
};

// The long-crested classes and shape 6: the factory passes nsumy as absent.
template <class T>
std::unique_ptr<SPECTRAL_WAVE_DATA> make_without_nsumy(const Construction& c) {
  auto p = std::make_unique<T>();
  // Copying into the base type drops impl and lets nsumy be cleared without touching the caller's
  // options.
  SwdOptions o = c.options;
  o.nsumy.reset();
  p->constructor(c.file, c.x0, c.y0, c.t0, c.beta, o);
  return p;
}

template <class T>
std::unique_ptr<SPECTRAL_WAVE_DATA> make_with_nsumy(const Construction& c) {
  auto p = std::make_unique<T>();
  p->constructor(c.file, c.x0, c.y0, c.t0, c.beta, c.options);
  return p;
}

// The pairs of shp and impl are unique, so at most one row can match and the order of rows does
// not matter.
const Registration registrations[] = {
    {1, 1, false, make_without_nsumy<SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1>},
    {2, 1, false, make_without_nsumy<SPECTRAL_WAVE_DATA_SHAPE_2_IMPL_1>},
    {3, 1, false, make_without_nsumy<SPECTRAL_WAVE_DATA_SHAPE_3_IMPL_1>},
    {4, 1, false, make_with_nsumy<SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_1>},
    {4, 2, false, make_with_nsumy<SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_2>},
    {5, 1, false, make_with_nsumy<SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1>},
    {6, 1, true, make_without_nsumy<SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1>},
};

// The base class is abstract, so a default-built shape 1 object carries the error. Its constructor
// member is not run, and it holds no spectra.
std::unique_ptr<SPECTRAL_WAVE_DATA> refused(int32_t code,
                                            std::initializer_list<std::string> lines) {
  auto p = std::make_unique<SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1>();
  p->error.swd_error_set(factory_routine, code, lines);
  return p;
}

// Closes a probed file: 0, or 1003 with its line where its header could not
// be read as far as asked or is not of version 100.
int32_t close_probe(int32_t unit, bool read_ok, int32_t fmt, std::string& line) {
  swd_close_stream(unit);
  // Tested before the version, because fmt means nothing when its own read failed.
  if (!read_ok) {
    line = "End of file when reading data from file:";
    return 1003;
  }
  if (fmt != 100) {
    line = "Unexpected version number of SWD-file. fmt = " + swd_int(fmt);
    return 1003;
  }
  return 0;
}

// Reads magic, fmt and (for fmt 100) shp and amp; 0 or the code of a failure
// with its line.
int32_t read_fmt_shp_amp(const std::string& name, int32_t& shp, int32_t& amp, std::string& line) {
  const SwdStream s = swd_open_stream(name, "old", true);
  if (s.iostat != 0) {
    line = "Not able to open SWD file.";
    return 1001;
  }
  SwdReader r(s.unit);
  (void)r.f32();
  const int32_t fmt = r.i32();
  // For another version shp and amp keep the caller's values, and close_probe turns that version
  // into 1003.
  if (r.ok() && fmt == 100) {
    shp = r.i32();
    amp = r.i32();
  }
  return close_probe(s.unit, r.ok(), fmt, line);
}

// True when a shape-4 file has nx = ny and equal spacings.
int32_t probe_shape4_impl(const std::string& name, bool& same, std::string& line) {
  // The answer comes back in same; the return value is 0 or an error code.
  same = false;
  const SwdStream s = swd_open_stream(name, "old", true);
  if (s.iostat != 0) {
    line = "Not able to open SWD file.";
    return 1001;
  }
  SwdReader r(s.unit);
  (void)r.f32();
  const int32_t fmt = r.i32();
  int32_t shp = 0;
  if (r.ok() && fmt == 100) shp = r.i32();
  if (r.ok() && fmt == 100 && (shp == 4 || shp == 5)) {
    (void)r.i32();
    (void)r.chars(50);
    const int32_t nid = r.i32();
    // The length nid is checked before that many characters are read. The part before the text is
    // 70 bytes: five 4-byte values and 50 characters. With nid = 30 a file of 90 bytes is refused,
    // since 100 > 90. A negative size skips the comparison.
    const int64_t size = swd_file_size(name);
    if (r.ok() && (nid < 0 || (size >= 0 && 70 + static_cast<int64_t>(nid) > size))) {
      swd_close_stream(s.unit);
      line = "End of file when reading data from file:";
      return 1003;
    }
    (void)r.chars(static_cast<size_t>(std::max(nid, 0)));
    for (int k = 0; k < 6; ++k) (void)r.i32();  // grav, lscale, nstrip, nsteps, dt, order
    const int32_t nx = r.i32();
    const int32_t ny = r.i32();
    const float dkx = r.f32();
    const float dky = r.f32();
    // The margin for the spacings is absolute, not relative to dkx.
    same = nx == ny && std::fabs(dkx - dky) < 1.1920929e-7f;
  }
  return close_probe(s.unit, r.ok(), fmt, line);
}

}  // namespace

std::unique_ptr<SPECTRAL_WAVE_DATA> spectral_wave_data_allocate(std::string_view file, float x0,
                                                                float y0, float t0, float beta,
                                                                const SwdAllocateOptions& options) {
  const std::string name(rt::trim_right(file));
  const std::string on_file = "SWD file: " + name;
  const int32_t impl_given = options.impl.value_or(0);
  try {
    // Open test
    const SwdStream s = swd_open_stream(name, "old", true);
    if (s.iostat != 0) return refused(1001, {on_file, "Not able to open SWD file."});
    swd_close_stream(s.unit);
    // Magic probe
    const std::string probe = swd_check_magic(name);
    if (!rt::trim_right(probe).empty()) return refused(1002, {on_file, probe});
    // Header
    int32_t shp = 0, amp = 0;
    std::string line;
    if (const int32_t code = read_fmt_shp_amp(name, shp, amp, line); code != 0)
      return refused(code, {on_file, line});
    // Shape-4 choice
    int32_t impl = impl_given;
    // An explicit impl skips this probe; 0 and absent mean the same.
    if (shp == 4 && impl == 0) {
      bool same = false;
      if (const int32_t code = probe_shape4_impl(name, same, line); code != 0)
        return refused(code, {on_file, line});
      impl = same ? 2 : 1;
    }
    // Shapes other than 4 fall back to implementation 1 here. The error text below still reports
    // impl_given, the caller's own value.
    const int32_t impl_row = impl == 0 ? 1 : impl;
    for (const Registration& reg : registrations) {
      // Shape 1 with amp = 2 finds its row but is passed over and ends at the 1003 below, while
      // shape 6 accepts it.
      if (reg.shp != shp || reg.impl != impl_row || (amp == 2 && !reg.takes_amp2)) continue;
      // Calling an empty std::function would throw, so a row without a maker gets its own message.
      if (!reg.make)
        return refused(1003, {on_file, "ERROR: SWD shape class " + swd_int(shp) +
                                           " is not provided by this build."});
      return reg.make(Construction{name, x0, y0, t0, beta, options});
    }
    return refused(1003,
                   {on_file, "Unsupported combination of shp/amp/impl", "shp = " + swd_int(shp),
                    "amp = " + swd_int(amp), "impl = " + swd_int(impl_given)});
  } catch (const std::bad_alloc&) {
    // Also reached when a maker runs out of memory; its unique_ptr has released the object by
    // then.
    return refused(1005, {on_file, "Not possible to allocate actual class!"});
  }
}

}  // namespace tavik::waves::swd

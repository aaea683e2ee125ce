/*
 * Chooses the wave-field class from a file's header and builds it. get_swd_data opens the file,
 * reads just far enough to learn the format flag and ny, and closes it again; hosm_swd_allocate
 * then passes the file name to the chosen constructor. Failures are reported on unit 6 and end the
 * run, so the caller gets no null pointer.
 */
#include "solve/waves/swd/hosm_swd_allocate.hpp"

#include <new>
#include <string>

#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "solve/waves/swd/hosm_swd_1d.hpp"
#include "solve/waves/swd/hosm_swd_2d.hpp"
#include "solve/waves/swd/swd_file.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves::swd {
namespace {

[[noreturn]] void probe_failure(std::initializer_list<std::string> lines) {
  (void)rt::write_list(6, "ERROR in HOSM_swd_f :: get_swd_data");
  for (const std::string& l : lines) (void)rt::write_list(6, l);
  support::error_stop();
}

}  // namespace

int32_t get_swd_data(std::string_view file, int32_t impl) {
  if (impl != 0) return 0;
  const std::string name(rt::trim_right(file));
  const SwdStream s = swd_open_stream(name, "old", true);
  if (s.iostat != 0) probe_failure({"Not able to open:", name});
  SwdReader r(s.unit);
  const auto read_failure = [&]() {
    swd_close_stream(s.unit);
    (void)rt::write_list(6, "ERROR in HOSM_swd_f :: get_swd_data");
    (void)rt::write_list(6, "Not able to read data from:", name);
    support::error_stop();
  };
  const auto need = [&]() {
    if (!r.ok()) read_failure();
  };
  (void)r.chars(20);
  (void)r.chars(20);
  const int32_t fmt = r.i32();
  need();
  if (fmt != 1 && fmt != 2) {
    swd_close_stream(s.unit);
    (void)rt::write_list(6, "ERROR in HOSM_swd_f :: get_swd_data");
    (void)rt::write_list(6, "Unknown fmt flag:", fmt);
    support::error_stop();
  }
  const int32_t nid = r.i32();
  need();
  // The probe reads 48 bytes up to and including nid and 40 after the text, so a file needs 88 +
  // nid bytes: 100 for a text of 12. The sum is widened to 64 bits so that a huge nid cannot
  // overflow it, and a negative size skips the upper limit.
  const int64_t size = swd_file_size(name);
  // The identification text must lie inside the file before it is read.
  if (nid < 0 || (size >= 0 && 88 + static_cast<int64_t>(nid) > size)) read_failure();
  (void)r.chars(static_cast<size_t>(nid));
  (void)r.f32();
  (void)r.f32();
  (void)r.i32();  // nx
  const int32_t ny = r.i32();
  (void)r.i32();
  for (int k = 0; k < 4; ++k) (void)r.f32();
  (void)r.i32();
  need();
  swd_close_stream(s.unit);
  // ny decides before the format flag does: flag 2 with ny = 4 gives 2, while flag 2 with ny = 0
  // gives 10.
  if (ny >= 1) return 2;
  return fmt == 1 ? 1 : 10;
}

std::unique_ptr<HOSM_SWD> hosm_swd_allocate(std::string_view file, float x0, float y0, float t0,
                                            float beta, const HosmAllocateOptions& options) {
  const int32_t number = get_swd_data(file, options.impl.value_or(0));
  if (number == 0) {
    (void)rt::write_list(6, "Programming error detected in HOSM_swd_f_def::hosm_swd_allocate");
    (void)rt::write_list(6, "impl_swd is not automatically assigned!");
    support::error_stop();
  }
  // The copy drops impl, which has done its work by now, and the lines below give each absent
  // option a value.
  HosmOptions o = options;
  o.rho = options.rho.value_or(1025.0f);
  o.nsumx = options.nsumx.value_or(-1);
  o.nsumy = options.nsumy.value_or(-1);
  o.msg_unit = options.msg_unit.value_or(6);
  // Covers the object itself and the tables its constructor allocates; other exceptions pass
  // through to the caller.
  try {
    if (number == 2) {
      auto p = std::make_unique<HOSM_SWD_2D>();
      p->constructor(file, x0, y0, t0, beta, o);
      return p;
    }
    // A long-crested file of format flag 2 has no class: the long-crested
    // constructor refuses its flag.
    auto p = std::make_unique<HOSM_SWD_1D>();
    p->constructor(file, x0, y0, t0, beta, o);
    return p;
  } catch (const std::bad_alloc&) {
    (void)rt::write_list(6, "ERROR detected in HOSM_swd_f_def::hosm_swd_allocate");
    (void)rt::write_list(6, "Not able to allocate HOSM_swd object!!!");
    support::error_stop();
  }
}

}  // namespace tavik::waves::swd

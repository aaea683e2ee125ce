/*
 * Opens SWD files as byte streams, recognises them by their leading magic number and reads their
 * values in sequence. The byte order is fixed when a stream is opened, so swd_check_magic opens
 * the file anew for each format it tries. SwdReader keeps its first failure: later reads return
 * zeros until seek_read_complex resets the status, so a caller can read several values and test
 * ok() once.
 */
#include "solve/waves/swd/swd_file.hpp"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "input/input_files.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::waves::swd {

SwdStream swd_open_stream(std::string_view file, std::string_view status, bool little_endian) {
  const std::string_view st = rt::trim_right(status);
  rt::OpenSpec spec;
  spec.file = std::string(rt::trim_right(file));
  spec.form = rt::Form::Unformatted;
  spec.access = rt::Access::Stream;
  spec.byte_order = little_endian ? rt::ByteOrder::Little : rt::ByteOrder::Big;
  const bool read_only = st == "old" || st == "OLD";
  spec.action = read_only ? rt::Action::Read : rt::Action::ReadWrite;
  const auto parsed = rt::parse_file_status(st);
  if (!parsed) return {0, rt::IOERR_BAD_SPEC};
  spec.status = *parsed;
  SwdStream s;
  s.unit = input::get_free_unit();
  s.iostat = rt::open_unit(s.unit, spec).code;
  // A unit of 0 marks a failed open, and swd_close_stream ignores it.
  if (s.iostat != 0) s.unit = 0;
  return s;
}

SwdStream swd_open_stream_little(std::string_view file, std::string_view status) {
  return swd_open_stream(file, status, true);
}

SwdStream swd_open_stream_big(std::string_view file, std::string_view status) {
  return swd_open_stream(file, status, false);
}

void swd_close_stream(int32_t unit) {
  if (unit > 0 && rt::is_open(unit)) (void)rt::close_unit(unit);
}

bool swd_is_magic(float value) {
  // A file too short to hold the number, or one of other bytes, gives a
  // value that is no number: not the magic number, and no floating-point halt.
  if (!std::isfinite(value)) return false;
  return std::fabs(value - swd_magic_number) / swd_magic_number < 1.0e-6f;
}

namespace {
// The first float32 (or float64, rounded to float32) of the file read in the
// given byte order; NaN when the file cannot supply it.
float first_value(std::string_view file, bool little_endian, bool eight_bytes) {
  const SwdStream s = swd_open_stream(file, "old", little_endian);
  if (s.iostat != 0) return NAN;
  float v = NAN;
  if (eight_bytes) {
    double d = 0.0;
    // The bound keeps the value within the range of float, outside of which the conversion is
    // undefined.
    if (rt::read_stream_numbers(s.unit, std::as_writable_bytes(std::span(&d, 1)), 8, 1).ok() &&
        std::isfinite(d) && std::fabs(d) < 1.0e30)
      v = static_cast<float>(d);
  } else {
    float f = 0.0f;
    if (rt::read_stream_numbers(s.unit, std::as_writable_bytes(std::span(&f, 1)), 4, 1).ok()) v = f;
  }
  swd_close_stream(s.unit);
  return v;
}
}  // namespace

std::string swd_check_magic(std::string_view file, size_t length) {
  const auto answer = [&](std::string_view text) { return rt::fixed(text, length); };
  const SwdStream s = swd_open_stream(file, "old", true);
  if (s.iostat != 0) return answer("Not able to open SWD file.");
  swd_close_stream(s.unit);
  // Blank text means that the file is accepted. The other attempts serve only to name what is
  // wrong: the other byte order first, then double precision in either order.
  if (swd_is_magic(first_value(file, true, false))) return answer("");
  if (swd_is_magic(first_value(file, false, false)))
    return answer(
        "This SWD file is written in 'big_endian' byte convention. It should be in "
        "'little_endian'.");
  if (swd_is_magic(first_value(file, true, true)))
    return answer(
        "This SWD file seems to written using double precision. It should be in single "
        "precision.");
  if (swd_is_magic(first_value(file, false, true)))
    return answer(
        "This SWD file seems to written using double precision and big endian. It should be in "
        "single precision and little endian.");
  return answer("This SWD file has the wrong initial magic number.");
}

// n is the total byte count and width the size of one number, so that the bytes are reordered
// number by number; text passes width 1. On failure dest is zeroed, which leaves no half-read
// values, and the status becomes -1 at the end of the file and 1 for other errors.
void SwdReader::bytes(void* dest, size_t n, size_t width) {
  if (status_ != 0) {
    std::memset(dest, 0, n);
    return;
  }
  const rt::IoStatus st =
      rt::read_stream_numbers(unit_, std::span(static_cast<std::byte*>(dest), n), width);
  if (!st.ok()) {
    status_ = st.code < 0 ? -1 : 1;
    std::memset(dest, 0, n);
  }
}

int32_t SwdReader::i32() {
  int32_t v = 0;
  bytes(&v, 4, 4);
  return v;
}

float SwdReader::f32() {
  float v = 0.0f;
  bytes(&v, 4, 4);
  return v;
}

std::string SwdReader::chars(size_t n) {
  std::string s(n, ' ');
  if (n > 0) bytes(s.data(), n, 1);
  return s;
}

void SwdReader::complexes(std::span<std::complex<float>> dest) {
  if (dest.empty()) return;
  // The position is taken before the read so that a bad value can be located: a record starting at
  // 101 whose third value (k = 2) is not finite gives 101 + 16 = 117.
  const int64_t start = status_ == 0 ? pos() : 0;
  bytes(dest.data(), dest.size_bytes(), 4);
  if (status_ != 0) return;
  // An amplitude that is not a finite number reaches every kinematic sum:
  // the record is refused where it is read.
  for (size_t k = 0; k < dest.size(); ++k)
    if (!std::isfinite(dest[k].real()) || !std::isfinite(dest[k].imag())) {
      status_ = non_finite_status;
      non_finite_at_ = start + static_cast<int64_t>(8 * k);
      return;
    }
}

int64_t SwdReader::pos() const {
  return rt::inquire_unit(unit_).pos;
}

// Clears an earlier failure and leaves the stream just behind the 8 bytes at position. The value
// is not tested for being finite, as it may be header bytes rather than an amplitude.
void SwdReader::seek_read_complex(int64_t position) {
  status_ = 0;
  std::complex<float> v;
  const rt::IoStatus st =
      rt::read_stream_numbers(unit_, std::as_writable_bytes(std::span(&v, 1)), 4, position);
  if (!st.ok()) status_ = st.code < 0 ? -1 : 1;
}

// Returns -1 when the size cannot be determined; callers then skip their size check.
int64_t swd_file_size(std::string_view file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::string(rt::trim_right(file)), ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

}  // namespace tavik::waves::swd

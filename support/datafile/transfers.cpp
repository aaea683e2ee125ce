#include "support/datafile/transfers.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "platform/word_file.hpp"
#include "runtime/units.hpp"
#include "support/datafile/catalogue.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/run/file_open.hpp"

namespace tavik::support {

int32_t record_status(int code) {
  if (code == rt::IOSTAT_END) return -1;
  return io_status_code(rt::IoStatus::error(code, ""));
}

namespace {

void report_block_error(bool write, std::string_view heading_read, std::string_view heading_write,
                        const std::string& text, int32_t error_number) {
  dhs_print(write ? heading_write : heading_read);
  report_text(text, true);
  if (error_number != 0) report_errno(error_number);
}

int32_t block_transfer(int32_t INDU, bool write, int32_t NW, int32_t* A, int64_t IPT,
                       int32_t INDC) {
  constexpr std::string_view check_read =
      " ** ERROR ** : Error detected in IOUT00( module IINP00) ";
  constexpr std::string_view check_write = " ** ERROR ** : Error detected in IOUT00 ";
  if (INDU == 0) {
    report_block_error(write, check_read, check_write, "     INDU equal 0 " + I(INDU, 10), 0);
    return -1;
  }
  const int32_t nws = W(INDU + ue::NWS);
  if (nws < 1 || IPT % nws != 0) {
    report_block_error(write, check_read, check_write,
                       "     Transfer address not at start of sector : " + I(IPT, 10), 0);
    return -1;
  }
  if (NW == 0) {
    report_block_error(write, check_read, check_write, "     Warning: Called with zero words", 0);
    return 0;
  }
  int64_t words = NW;
  if (write && words % nws != 0) words = (words / nws + 1) * nws;
  const int32_t mxphys = W(INDU + ue::MXPHYS);
  if (!write && mxphys >= 0 && IPT + words > mxphys) {
    words = mxphys - IPT;
    if (words <= 0) return -3;
  }
  const int32_t handle = W(INDU + ue::IUIDNT);
  int32_t error = 0;
  int64_t done = 0;
  platform::ReadWriteWords(handle, write ? 1 : 0, IPT, words, A, error, done);
  // A file-size limit (EFBIG) leaves the file no more room than a full disk.
  if (error == ENOSPC || error == EFBIG) {
    dhs.safe.IERR = -7;
    report_block_error(true, check_read, " *** ERROR ***  Error detected in IOUT00 ",
                       "     Error status from direct access CIO write:" + I(-7, 5) + " File" +
                           I(handle, 10) + " Pointer" + I(IPT, 15) + " Length" + I(words, 10) +
                           " Errno:" + I(error, 10),
                       error);
    return -7;
  }
  if (!write) {
    if (done == 0) return -3;
    if (done < 0) {
      report_block_error(false, " *** ERROR ***  Error detected in IOUT00( module IINP00) ", "",
                         "     Error status from direct access CIO read:" + I(done, 5) + " File" +
                             I(handle, 5) + " Pointer" + I(IPT, 15) + " Length" + I(words, 10) +
                             " Errno:" + I(error, 10),
                         error);
      return static_cast<int32_t>(done);
    }
  } else if (done <= 0) {
    const int32_t result = done == 0 ? -100 : static_cast<int32_t>(done);
    report_block_error(true, "", " *** ERROR ***  Error detected in IOUT00 ",
                       "     Error status from direct access CIO write:" + I(result, 5) + " File" +
                           I(handle, 10) + " Pointer" + I(IPT, 15) + " Length" + I(words, 10) +
                           " Errno:" + I(error, 10),
                       error);
    return result;
  }
  const int32_t c = static_cast<int32_t>(done);
  if (INDC > 0 && W(INDC + ue::NWASY) >= 0) W(INDC + ue::NWASY) += c;
  const int64_t reach = IPT + c;
  if (mxphys < 0 && -static_cast<int64_t>(mxphys) < reach)
    W(INDU + ue::MXPHYS) = static_cast<int32_t>(-reach);
  else if (mxphys >= 0 && write && mxphys < reach)
    W(INDU + ue::MXPHYS) = static_cast<int32_t>(reach);
  return c;
}

std::span<const std::byte> as_bytes(const int32_t* A, int32_t n) {
  return {reinterpret_cast<const std::byte*>(A), static_cast<size_t>(std::max(0, n)) * 4};
}

int32_t record_transfer(int32_t INDU, bool write, int32_t* A) {
  const int32_t unit = W(INDU + ue::IUINP);
  const int32_t nws = W(INDU + ue::NWS);
  rt::IoStatus st;
  if (write) {
    st = rt::write_binary_record(unit, as_bytes(A, nws));
  } else {
    std::vector<std::byte> bytes;
    st = rt::read_binary_record(unit, bytes);
    if (st.ok()) {
      const size_t n = std::min(bytes.size(), static_cast<size_t>(nws) * 4);
      std::memcpy(A, bytes.data(), n);
    }
  }
  if (!st.ok()) {
    const int32_t status = record_status(st.code);
    dhs_print(write ? " *** ERROR ***  Error detected in ITPO00"
                    : " *** ERROR ***  Error detected in ITPI00");
    report_text(
        write ? "     Error writing on unit : " + I(unit, 10) + ". Status is :" + I(status, 10)
              : "     Error reading on unit:" + I(unit, 10) + ". Status is:" + I(status, 10),
        true);
    std::string explanation(72, ' ');
    IOSTXT(status, explanation);
    report_text("     " + explanation);
    return -std::abs(status);  // end of file (-1) too is negative, never a count
  }
  if (W(INDU + ue::NWASY) >= 0) W(INDU + ue::NWASY) += nws;
  W(INDU + ue::IPOS) += nws;
  const int32_t ipos = W(INDU + ue::IPOS);
  if (write) {
    W(INDU + ue::MXPHYS) = ipos - 1;
  } else if (W(INDU + ue::MXPHYS) < 0 && -W(INDU + ue::MXPHYS) < ipos - 1) {
    W(INDU + ue::MXPHYS) = -(ipos - 1);
  }
  return nws;
}

}  // namespace

int32_t IINP00(int32_t index, int32_t NW, int32_t* A, int64_t IPT, int32_t INDC) {
  return block_transfer(std::abs(index), index < 0, NW, A, IPT, INDC);
}

int32_t IOUT00(int32_t index, int32_t NW, int32_t* A, int64_t IPT, int32_t INDC) {
  return block_transfer(std::abs(index), index > 0, NW, A, IPT, INDC);
}

int64_t write_blocks(int32_t INDU, const int32_t* const* blocks, int32_t n, int32_t NW,
                     int64_t IPT) {
  if (INDU <= 0 || n < 1 || NW < 1) return -1;
  const int32_t nws = W(INDU + ue::NWS);
  if (nws < 1 || IPT % nws != 0 || NW % nws != 0) return -1;
  std::vector<platform::WordPiece> pieces(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) pieces[static_cast<size_t>(k)] = {blocks[k], NW};
  const int64_t total = static_cast<int64_t>(n) * NW;
  int32_t error = 0;
  int64_t done = 0;
  platform::WriteWordsGathered(W(INDU + ue::IUIDNT), IPT, pieces.data(), n, error, done);
  if (error != 0 || done != total) return -1;
  if (W(INDU + ue::NWASY) >= 0) W(INDU + ue::NWASY) += static_cast<int32_t>(total);
  const int64_t reach = IPT + total;
  const int32_t mxphys = W(INDU + ue::MXPHYS);
  if (mxphys < 0 && -static_cast<int64_t>(mxphys) < reach)
    W(INDU + ue::MXPHYS) = static_cast<int32_t>(-reach);
  else if (mxphys >= 0 && mxphys < reach)
    W(INDU + ue::MXPHYS) = static_cast<int32_t>(reach);
  return total;
}

int64_t read_blocks(int32_t INDU, int32_t* const* blocks, int32_t n, int32_t NW, int64_t IPT) {
  if (INDU <= 0 || n < 1 || NW < 1 || int64_t{n} * NW > platform::max_words_per_transfer) return -1;
  const int32_t nws = W(INDU + ue::NWS);
  if (nws < 1 || IPT % nws != 0 || NW % nws != 0) return -1;
  int64_t words = int64_t{n} * NW;
  const int32_t mxphys = W(INDU + ue::MXPHYS);
  if (mxphys >= 0 && IPT + words > mxphys) {
    words = mxphys - IPT;
    if (words <= 0) return 0;
  }
  // The pieces as far as the known extent.
  std::array<platform::WordPlace, 64> inline_pieces;
  std::vector<platform::WordPlace> more;
  platform::WordPlace* pieces = inline_pieces.data();
  if (static_cast<size_t>(n) > inline_pieces.size()) {
    more.resize(static_cast<size_t>(n));
    pieces = more.data();
  }
  int32_t count = 0;
  for (int64_t left = words; count < n && left > 0; ++count, left -= NW)
    pieces[count] = {blocks[count], std::min<int64_t>(left, NW)};
  int32_t error = 0;
  int64_t done = 0;
  platform::ReadWordsScattered(W(INDU + ue::IUIDNT), IPT, pieces, count, error, done);
  if (done < 0) return -1;
  if (done == 0) return 0;
  if (W(INDU + ue::NWASY) >= 0) W(INDU + ue::NWASY) += static_cast<int32_t>(done);
  const int64_t reach = IPT + done;
  if (mxphys < 0 && -static_cast<int64_t>(mxphys) < reach)
    W(INDU + ue::MXPHYS) = static_cast<int32_t>(-reach);
  return done;
}

int32_t ITPI00(int32_t index, int32_t* A) {
  return record_transfer(std::abs(index), index < 0, A);
}
int32_t ITPO00(int32_t index, int32_t* A) {
  return record_transfer(std::abs(index), index > 0, A);
}

namespace {

// Rewinds (or backspaces by one record) the sequential unit of an entry.
int32_t position_unit(int32_t INDU, bool rewind) {
  const int32_t unit = W(INDU + ue::IUINP);
  const rt::IoStatus st = rewind ? rt::rewind_unit(unit) : rt::backspace_unit(unit);
  if (!st.ok()) {
    const int32_t status = record_status(st.code);
    dhs_print(rewind ? "  ** ERROR **   Error detected in ITPR00"
                     : "  ** ERROR **  Error detected in ITPB00");
    std::string text = (rewind ? "     Error rewinding unit:" : "     Error backspaceing unit:") +
                       I(unit, 10) + ". Status is:" + I(status, 10);
    if (rewind) text.replace(0, 5, " *** ");
    report_text(text);
    return -status;
  }
  W(INDU + ue::IPOS) = rewind ? 1 : std::max(1, W(INDU + ue::IPOS) - W(INDU + ue::NWS));
  return 0;
}

}  // namespace

int32_t ITPR00(int32_t INDU) {
  return position_unit(INDU, true);
}
int32_t ITPB00(int32_t INDU) {
  return position_unit(INDU, false);
}

int32_t DARW00(int32_t IOP, int32_t unit, int32_t record, int32_t* A, int32_t NW) {
  const int32_t n = std::max(0, NW);
  if (IOP == 1) return record_status(rt::write_direct_record(unit, record, as_bytes(A, n)).code);
  if (IOP != 2) return -999;
  std::vector<std::byte> bytes;
  const rt::IoStatus st = rt::read_direct_record(unit, record, bytes);
  if (st.end_of_file() || st.code == rt::IOERR_BAD_RECORD_NUMBER) return -3;
  if (st.ok()) std::memcpy(A, bytes.data(), std::min(bytes.size(), static_cast<size_t>(n) * 4));
  return record_status(st.code);
}

int32_t IASY00(int32_t INDU) {
  W(INDU + ue::NWASY) = 0;
  return 0;
}

int32_t ILEN00(int32_t index) {
  const int32_t indu = std::abs(index);
  if (W(indu + ue::NWASY) >= 0) W(indu + ue::NWASY) = 0;
  return std::abs(W(indu + ue::MXPHYS));
}

}  // namespace tavik::support

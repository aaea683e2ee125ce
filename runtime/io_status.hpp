#pragma once
// Outcome of one input/output statement, in the manner of IOSTAT= and IOMSG=:
// 0 success, negative for end of file or end of record, positive for errors.
// No I/O routine of the runtime throws or stops the process.

#include <string>

namespace tavik::rt {

constexpr int IOSTAT_OK = 0;
constexpr int IOSTAT_END = -1;  // end of file
constexpr int IOSTAT_EOR = -2;  // end of record on a non-advancing read

// Positive codes, grouped by cause.
enum IoError : int {
  IOERR_BAD_UNIT = 1,            // unit number not allowed or not connected
  IOERR_ALREADY_OPEN = 2,        // unit or file already connected elsewhere
  IOERR_NO_FILE = 3,             // STATUS='OLD' and the file does not exist
  IOERR_FILE_EXISTS = 4,         // STATUS='NEW' and the file exists
  IOERR_OS = 5,                  // the operating system refused (permissions, disk full, ...)
  IOERR_BAD_SPEC = 6,            // contradictory or unknown open/close specifiers
  IOERR_WRONG_MODE = 7,          // formatted statement on an unformatted unit and the like
  IOERR_READ_ONLY = 8,           // write on a unit opened for reading only, or the reverse
  IOERR_FORMAT = 9,              // malformed format
  IOERR_BAD_VALUE = 10,          // a field or value that cannot be read as its item's type
  IOERR_SHORT_RECORD = 11,       // more items than the record holds
  IOERR_CORRUPT_RECORD = 12,     // record markers that do not match
  IOERR_BAD_RECORD_NUMBER = 13,  // direct-access record number out of range
  IOERR_RECORD_TOO_LONG = 14,    // record longer than RECL or an internal record
  IOERR_NAMELIST = 15,           // namelist group, member, subscript or value not accepted
};

struct IoStatus {
  int code = IOSTAT_OK;
  std::string message;  // empty on success

  bool ok() const { return code == IOSTAT_OK; }
  bool end_of_file() const { return code == IOSTAT_END; }
  explicit operator bool() const { return ok(); }

  static IoStatus success() { return {}; }
  static IoStatus error(int code, std::string message) { return {code, std::move(message)}; }
};

}  // namespace tavik::rt

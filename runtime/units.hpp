#pragma once
// The unit table: files connected to unit numbers, as the programs' OPEN,
// CLOSE, INQUIRE, REWIND, BACKSPACE and ENDFILE statements use them.
//
// Preconnected units: 5 is standard input, 6 standard output and 0 standard
// error, each until the program opens a file on that number (unit 6 becomes
// the listing). Every routine returns an IoStatus; none throws. The table is
// guarded by one mutex, so diagnostics written from worker threads (inside a
// critical section or not) cannot corrupt it.
//
// Where the language leaves the runtime free (details in units.cpp): a
// statement on a unit never opened connects it to "fort.N"; after CLOSE of a
// file on 0, 5 or 6 the number is the standard stream again; a file may be
// connected to one unit only (IOERR_ALREADY_OPEN); reopening a unit on its
// own file changes nothing, on another file it closes the first.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/io_status.hpp"

namespace tavik::rt {

enum class FileStatus { Old, New, Replace, Scratch, Unknown };
enum class Form { Formatted, Unformatted };
enum class Access { Sequential, Direct, Stream };
enum class Action { ReadWrite, Read, Write };
enum class Position { AsIs, Rewind, Append };

struct OpenSpec {
  std::string file;  // file name; trailing blanks are ignored; unused for Scratch
  FileStatus status = FileStatus::Unknown;
  Form form = Form::Formatted;
  Access access = Access::Sequential;
  Action action = Action::ReadWrite;
  Position position = Position::AsIs;
  int64_t recl = 0;  // direct access: record length in bytes (required > 0)
};

// Parses the words of an OPEN statement ("OLD", "new", "FORMATTED", ...),
// case-insensitively and ignoring trailing blanks; nullopt for an unknown word.
std::optional<FileStatus> parse_file_status(std::string_view word);
std::optional<Form> parse_form(std::string_view word);
std::optional<Access> parse_access(std::string_view word);
std::optional<Action> parse_action(std::string_view word);
std::optional<Position> parse_position(std::string_view word);

IoStatus open_unit(int32_t unit, const OpenSpec& open_spec);

// CLOSE: keep the file, or delete it (STATUS='DELETE'); scratch files are
// always deleted. Closing a unit that is not open is not an error.
IoStatus close_unit(int32_t unit, bool delete_file = false);

// Flushes and closes every unit, deleting scratch files; the preconnected
// standard streams are flushed and stay usable.
void close_all();

// INQUIRE by unit.
struct UnitInfo {
  bool opened = false;
  std::string name;  // absolute-free name as given to OPEN ("" for preconnected or scratch)
  Form form = Form::Formatted;
  Access access = Access::Sequential;
  Action action = Action::ReadWrite;
  int64_t recl = 0;
  int64_t next_record = 0;  // direct access: record number the next plain read/write uses
};
UnitInfo inquire_unit(int32_t unit);
bool is_open(int32_t unit);

// INQUIRE by file name.
struct FileInfo {
  bool exists = false;
  bool opened = false;
  int32_t unit = -1;  // the unit it is connected to, -1 if none
};
FileInfo inquire_file(std::string_view name);
bool file_exists(std::string_view name);
// What the name is: "a regular file", "a directory", "a FIFO (named pipe)",
// "a character device", ...; "" when there is no such file. Opening an
// existing file for reading (status OLD or action READ) fails unless it is
// a regular file.
std::string file_kind(std::string_view name);

IoStatus rewind_unit(int32_t unit);
IoStatus backspace_unit(int32_t unit);  // one record back (formatted or unformatted sequential)
IoStatus endfile_unit(int32_t unit);    // truncates the file at the current position
IoStatus flush_unit(int32_t unit);

// ---- record transfer (the statement layers above use these) ---------------
// Formatted sequential: one record without its line terminator. A read of the
// last line without a terminator still returns it; after the last record the
// read returns IOSTAT_END.
IoStatus write_text_record(int32_t unit, std::string_view record);
IoStatus read_text_record(int32_t unit, std::string& record);

// Non-advancing formatted output (ADVANCE='NO'): text appended to the current
// record without ending it; the next write_text_record completes it.
IoStatus write_text_partial(int32_t unit, std::string_view text);

// Unformatted sequential: one record framed by 4-byte little-endian length
// markers (records over 2 GiB use the usual sub-record continuation with
// negative markers).
IoStatus write_binary_record(int32_t unit, std::span<const std::byte> bytes);
IoStatus read_binary_record(int32_t unit, std::vector<std::byte>& bytes);

// Direct access: record rec (1-based) of RECL bytes; a shorter write is padded
// with zero bytes (unformatted) or blanks (formatted).
IoStatus write_direct_record(int32_t unit, int64_t rec, std::span<const std::byte> bytes);
IoStatus read_direct_record(int32_t unit, int64_t rec, std::vector<std::byte>& bytes);

// Stream access: bytes at a 1-based position (or at the current one).
IoStatus write_stream_bytes(int32_t unit, std::span<const std::byte> bytes,
                            std::optional<int64_t> pos = std::nullopt);
IoStatus read_stream_bytes(int32_t unit, std::span<std::byte> bytes,
                           std::optional<int64_t> pos = std::nullopt);

// Largest sub-record of an unformatted sequential record (bytes; 0 or less
// restores the default of 2147483639, GNU Fortran's). Lets tests exercise
// the continuation scheme without files of gigabytes.
void set_max_subrecord_length(int32_t bytes);

}  // namespace tavik::rt

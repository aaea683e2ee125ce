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
// Where the language leaves the runtime free (details in unit_table.hpp): a
// statement on a unit never opened is refused (IOERR_BAD_UNIT; no "fort.N"
// file is ever made); after CLOSE of a file on 0, 5 or 6 the number is the
// standard stream again; a file may be connected to one unit only
// (IOERR_ALREADY_OPEN); reopening a unit on its own file changes nothing, on
// another file it closes the first.
//
// Outputs that survive. Every status of a write, flush or close is
// [[nodiscard]] where dropping it could lose data, and the first failed write
// of a unit is kept: later writes fail at once with it and the unit's close
// reports it. So one checked close per output file (close_unit) sees every
// failure of that file, even of writes whose status the caller passed over
// (the message lines of a listing). The messages name the file and give the
// system's reason ("file 'x.ssg': write: No space left on device").
//
// Replacing outputs only when the run is complete. Once the run services
// call hold_outputs(), a file opened with OpenSpec::replace_at_commit is
// written as a temporary sibling (".<name>.XXXXXX~" in the same folder) and
// becomes a pending output; the previous file of that name stays untouched.
// Within the run the name stands for the temporary: opening it again (to
// read it back), inquire_file and file_exists see the new contents.
// close_unit checks and syncs it; close_unit(unit, true) drops it, leaving
// the previous file. commit_outputs() closes what is still open, and only if
// every pending output was written whole renames them all into place (and
// removes the files given to remove_at_commit); discard_outputs() removes
// the temporaries. Without hold_outputs() (a routine used on its own, a unit
// test) replace_at_commit outputs are written in place.

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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
// Byte order of the numbers of an unformatted stream unit (CONVERT=).
enum class ByteOrder { Little, Big };

struct OpenSpec {
  std::string file;  // file name; trailing blanks are ignored; unused for Scratch
  FileStatus status = FileStatus::Unknown;
  Form form = Form::Formatted;
  Access access = Access::Sequential;
  Action action = Action::ReadWrite;
  Position position = Position::AsIs;
  int64_t recl = 0;                          // direct access: record length in bytes (required > 0)
  ByteOrder byte_order = ByteOrder::Little;  // numbers of stream reads and writes
  // A result file of the run: while the run holds its outputs it is written
  // under a temporary name and replaces the file of this name at
  // commit_outputs (status NEW, REPLACE or UNKNOWN only).
  bool replace_at_commit = false;
  // With replace_at_commit: the previous file of the name is kept as
  // "<name>.bak" (an older .bak replaced) when the new one takes its place.
  bool keep_backup = false;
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
// always deleted. Closing a unit that is not open is not an error. The
// status reports a failed flush or close, or any earlier failed write of the
// unit, naming the file. For a pending output, deleting drops it (the
// previous file stays).
[[nodiscard]] IoStatus close_unit(int32_t unit, bool delete_file = false);

// Flushes and closes every unit, deleting scratch files; the preconnected
// standard streams are flushed and stay usable. The status is the first
// failure, in unit order.
[[nodiscard]] IoStatus close_all();

// ---- outputs replaced when the run is complete (see the top of this file) ----
// From now on replace_at_commit outputs are held pending.
void hold_outputs();
bool outputs_held();
// Closes (checked and synced) every pending output still open; when all
// were written whole, renames each over the file of its name and removes
// the files named by remove_at_commit; otherwise removes the temporaries
// and changes nothing. Ends the hold either way.
[[nodiscard]] IoStatus commit_outputs();
// Closes one output, checked and synced, and when it is pending renames it
// over the file of its name at once (a file rewritten during the run, whose
// every complete version must survive a later failure: the restart file).
// A failure removes the new contents and keeps the previous file; with
// keep_backup the previous file becomes "<name>.bak". The other pending
// outputs wait for commit_outputs.
[[nodiscard]] IoStatus commit_output(int32_t unit);
// commit_output with its sync and renames left to the runtime's writer
// thread: returns once the output's bytes are written out to the system
// (a failure so far is returned, and the previous file stays), while the
// program computes on. The commits handed over complete one after another
// in the order given; until then the previous file of the name is the one
// on the disk. An open of the name, commit_outputs, discard_outputs and
// close_all wait for them first.
[[nodiscard]] IoStatus commit_output_in_background(int32_t unit);
// Waits until every commit handed to the writer thread has completed and
// returns the first failure among them since the last call (its new
// contents removed, the previous file kept), naming the file.
[[nodiscard]] IoStatus finish_background_commits();
// Closes and removes every pending output's temporary; ends the hold.
void discard_outputs();
// A file of an earlier run that this run replaces by nothing: removed at
// commit_outputs (at once when outputs are not held).
void remove_at_commit(std::string_view name);
// The names of the outputs now pending.
std::vector<std::string> pending_outputs();

// After every complete record written to the unit its bytes go to the
// file (the listing: a killed run's listing keeps its lines).
IoStatus set_flush_each_record(int32_t unit, bool on);

// Test seam: a file system that fills up. Once after_bytes bytes have gone
// to files opened from now on whose names end with file_suffix (every file
// when empty; scratch files and standard streams never), a write stores
// what still fits and every later one fails with error_number. after_bytes
// < 0 turns it off.
// With at_sync the writes pass and the sync of each such output fails with
// error_number instead (a device that loses its write-back); after_bytes is
// then not used.
struct WriteFailure {
  int64_t after_bytes = -1;
  std::string file_suffix;
  int error_number = ENOSPC;
  bool at_sync = false;
};
void inject_write_failure(const WriteFailure& failure);

// INQUIRE by unit.
struct UnitInfo {
  bool opened = false;
  std::string name;  // absolute-free name as given to OPEN ("" for preconnected or scratch)
  Form form = Form::Formatted;
  Access access = Access::Sequential;
  Action action = Action::ReadWrite;
  int64_t recl = 0;
  int64_t next_record = 0;  // direct access: record number the next plain read/write uses
  ByteOrder byte_order = ByteOrder::Little;
  int64_t pos = 0;  // stream access: 1-based position of the next transfer (INQUIRE POS=)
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
[[nodiscard]] IoStatus endfile_unit(int32_t unit);  // truncates the file at the current position
// Writes out the unit's buffer; also reports an earlier failed write.
[[nodiscard]] IoStatus flush_unit(int32_t unit);
// Writes out the unit's buffer, as flush_unit, and has the system start
// writing the file's data to the device without waiting for it, so that the
// sync at its close finds little left to do while the program computes on.
// A file that cannot be written back early (not a regular file, a system
// without the call) is left to its close; only the flush can fail.
[[nodiscard]] IoStatus start_writeback(int32_t unit);
// The byte offset in the file of the unit's next transfer (after reads the
// start of the next record, after writes the end of the last one); -1 for a
// unit that is not open on a file.
int64_t unit_position(int32_t unit);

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
[[nodiscard]] IoStatus write_binary_record(int32_t unit, std::span<const std::byte> bytes);
// The same for a record made of pieces laid end to end (a name and values
// from different places), copied once into the unit's buffer.
[[nodiscard]] IoStatus write_binary_record(int32_t unit,
                                           std::span<const std::span<const std::byte>> pieces);
IoStatus read_binary_record(int32_t unit, std::vector<std::byte>& bytes);
// The next record straight into dest, without an intermediate copy; length
// := its length in bytes. A record longer than dest is IOERR_RECORD_TOO_LONG
// (the unit is then left inside the record).
IoStatus read_binary_record_into(int32_t unit, std::span<std::byte> dest, size_t& length);

// Direct access: record rec (1-based) of RECL bytes; a shorter write is padded
// with zero bytes (unformatted) or blanks (formatted).
[[nodiscard]] IoStatus write_direct_record(int32_t unit, int64_t rec,
                                           std::span<const std::byte> bytes);
IoStatus read_direct_record(int32_t unit, int64_t rec, std::vector<std::byte>& bytes);

// Stream access: bytes at a 1-based position (or at the current one).
[[nodiscard]] IoStatus write_stream_bytes(int32_t unit, std::span<const std::byte> bytes,
                                          std::optional<int64_t> pos = std::nullopt);
IoStatus read_stream_bytes(int32_t unit, std::span<std::byte> bytes,
                           std::optional<int64_t> pos = std::nullopt);
// Numbers of `width` bytes each (4 or 8; 1 for texts), converted from the
// unit's byte order to the machine's (little-endian) one.
IoStatus read_stream_numbers(int32_t unit, std::span<std::byte> bytes, size_t width,
                             std::optional<int64_t> pos = std::nullopt);
[[nodiscard]] IoStatus write_stream_numbers(int32_t unit, std::span<const std::byte> bytes,
                                            size_t width,
                                            std::optional<int64_t> pos = std::nullopt);

// Bytes staged by a writer of one stream unit. A writer that appends many
// small pieces from one thread collects them in its own StagedBytes and
// hands them over in blocks (write_stream_bytes with no bytes), saving the
// unit table's lock per piece. While attached, every statement on the unit,
// its flush and its close first move the staged bytes to the file in order,
// so a unit closed before the writer's last hand-over loses nothing; a
// failed move is the unit's failed write, reported by its close. The close
// detaches the buffer.
struct StagedBytes {
  std::vector<std::byte> bytes;
  bool attached = false;
};
// The unit must be open for unformatted stream writing; staged must outlive
// the connection, or be detached before it goes.
[[nodiscard]] IoStatus attach_staged_bytes(int32_t unit, StagedBytes& staged);
// Moves what staged holds to the unit's file and detaches it, where it is
// attached to the unit (still open); the unit stays open.
void detach_staged_bytes(int32_t unit, StagedBytes& staged);

// A record's length marker (4 bytes, little-endian).
inline uint32_t load_marker(const std::byte* p) {
  uint32_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 4);
  } else {
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
  }
  return v;
}
inline void store_marker(std::byte* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
  } else {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<std::byte>((v >> (8 * k)) & 0xFF);
  }
}

// n bytes; the few bytes of a card's name or values by word moves, not a call.
inline void copy_short(std::byte* to, const std::byte* from, size_t n) {
  if (n >= 8 && n <= 32) {
    uint64_t a = 0, b = 0;
    if (n > 16) {
      std::memcpy(&a, from, 8);
      std::memcpy(&b, from + 8, 8);
      std::memcpy(to, &a, 8);
      std::memcpy(to + 8, &b, 8);
      from += 16;
      to += 16;
      n -= 16;
      if (n < 8) {
        // The last bytes overlap the ones just moved.
        from -= 8 - n;
        to -= 8 - n;
        n = 8;
      }
    }
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n > 0) {
    std::memcpy(to, from, n);
  }
}

// Records staged by the one thread that writes an unformatted sequential
// unit record after record (the interface files of the results layer):
// framed in the writer's own block and handed over to the file a block at
// a time, saving the unit table's lock per record. Any other statement on
// the unit (from any thread), its flush and its close first move the
// records staged so far to the file, in order and whole, and end the
// staging; the writer's next record attaches the block again. A failed
// move is the unit's failed write: the next record written (or the close)
// reports it.
class StagedRecords {
 public:
  static constexpr size_t block_bytes = 32768;
  StagedRecords() = default;
  StagedRecords(const StagedRecords&) = delete;
  StagedRecords& operator=(const StagedRecords&) = delete;

  // Frames one record made of the pieces (total bytes) in the block when
  // the block is attached to the unit and has room for it; false otherwise
  // (write_staged_record then writes it).
  bool put(int32_t unit, std::span<const std::span<const std::byte>> pieces, size_t total) {
    if (unit != unit_ || total > record_limit_ || !attached_.load(std::memory_order_acquire))
      return false;
    const size_t at = framed_.load(std::memory_order_relaxed);
    if (total + 8 > block_bytes - at) return false;
    std::byte* p = block_.get() + at;
    put_marker(p, total);
    p += 4;
    for (const auto& piece : pieces) {
      copy_short(p, piece.data(), piece.size());
      p += piece.size();
    }
    put_marker(p, total);
    // The bytes before the new count are whole records: a thread that
    // moves them (under the table's lock) sees them all.
    framed_.store(at + total + 8, std::memory_order_release);
    return true;
  }

 private:
  friend struct StagedRecordsAccess;
  static void put_marker(std::byte* p, size_t total) {
    store_marker(p, static_cast<uint32_t>(total));
  }
  std::unique_ptr<std::byte[]> block_;
  std::atomic<size_t> framed_{0};  // bytes of whole records framed by the writer
  size_t moved_ = 0;               // of them, moved to the file (under the table's lock)
  std::atomic<bool> attached_{false};
  int32_t unit_ = -1;        // the unit attached (the writer's own word)
  size_t record_limit_ = 0;  // longest record staged (one sub-record)
};
// Writes one record through staged: framed in its block when there is room,
// otherwise the block is handed over, the record written to the unit and
// the block attached for the next ones (when the unit is an unformatted
// sequential file being written). staged must outlive the connection.
[[nodiscard]] IoStatus write_staged_record_to_unit(
    int32_t unit, StagedRecords& staged, std::span<const std::span<const std::byte>> pieces);
[[nodiscard]] inline IoStatus write_staged_record(
    int32_t unit, StagedRecords& staged, std::span<const std::span<const std::byte>> pieces) {
  size_t total = 0;
  for (const auto& piece : pieces) total += piece.size();
  if (staged.put(unit, pieces, total)) return IoStatus::success();
  return write_staged_record_to_unit(unit, staged, pieces);
}

// Records read ahead for the one thread that reads an unformatted
// sequential file record after record: whole records copied from the
// unit's read-ahead into the reader's own block and handed out from there,
// saving the unit table's lock per record. Any other statement on the unit
// first puts the unit back before the records not yet handed out, and
// ends the read-ahead until the reader's next record; records that are
// not plain (continued, damaged, or at the end of the file) are always
// read from the unit, with its own statuses.
class StagedReads {
 public:
  static constexpr size_t block_bytes = 32768;
  StagedReads() = default;
  StagedReads(const StagedReads&) = delete;
  StagedReads& operator=(const StagedReads&) = delete;

  // The next record of the block into bytes (sized to it) when the block
  // is attached to the unit and holds one; false otherwise
  // (read_staged_record then reads it).
  bool take(int32_t unit, std::vector<std::byte>& bytes) {
    if (unit != unit_ || !attached_.load(std::memory_order_acquire)) return false;
    const size_t at = handed_.load(std::memory_order_relaxed);
    if (at >= taken_.load(std::memory_order_relaxed)) return false;
    const std::byte* p = block_.get() + at;
    const uint32_t len = load_marker(p);
    if (bytes.size() != len) bytes.resize(len);
    copy_short(bytes.data(), p + 4, len);
    handed_.store(at + len + 8, std::memory_order_release);
    return true;
  }

  // The record that starts `skip` bytes past the next one to hand out (0:
  // the next one), when the block is attached to the unit and holds it:
  // its bytes, with length := their count; nullptr otherwise. Nothing is
  // handed out: a reader that takes what it looked at calls hand_out with
  // the bytes of those records and their markers.
  const std::byte* peek(int32_t unit, size_t skip, uint32_t& length) const {
    if (unit != unit_ || !attached_.load(std::memory_order_acquire)) return nullptr;
    const size_t at = handed_.load(std::memory_order_relaxed) + skip;
    if (at >= taken_.load(std::memory_order_relaxed)) return nullptr;
    const std::byte* p = block_.get() + at;
    length = load_marker(p);
    return p + 4;
  }
  void hand_out(size_t bytes) {
    handed_.store(handed_.load(std::memory_order_relaxed) + bytes, std::memory_order_release);
  }

 private:
  friend struct StagedReadsAccess;
  std::unique_ptr<std::byte[]> block_;
  std::atomic<size_t> handed_{0};  // bytes of the block handed out
  std::atomic<size_t> taken_{0};   // bytes of whole records in the block
  std::atomic<bool> attached_{false};
  int32_t unit_ = -1;  // the unit attached (the reader's own word)
};
// Reads the next record through staged: from its block when it holds one,
// otherwise from the unit (as read_binary_record), the block then filled
// with the whole records read ahead behind it. staged must outlive the
// connection.
IoStatus read_staged_record_from_unit(int32_t unit, StagedReads& staged,
                                      std::vector<std::byte>& bytes);
inline IoStatus read_staged_record(int32_t unit, StagedReads& staged,
                                   std::vector<std::byte>& bytes) {
  if (staged.take(unit, bytes)) return IoStatus::success();
  return read_staged_record_from_unit(unit, staged, bytes);
}

// Largest sub-record of an unformatted sequential record (bytes; 0 or less
// restores the default of 2147483639, GNU Fortran's). Lets tests exercise
// the continuation scheme without files of gigabytes.
void set_max_subrecord_length(int32_t bytes);

}  // namespace tavik::rt

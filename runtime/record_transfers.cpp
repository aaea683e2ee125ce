// The record transfers of the unit table: formatted records, unformatted
// sequential records (with the record writers' and readers' blocks), direct
// access and stream access.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "runtime/fatal_cleanup.hpp"
#include "runtime/text.hpp"
#include "runtime/unit_file.hpp"
#include "runtime/unit_table.hpp"

namespace tavik::rt {

using namespace unit_table;

// ---- formatted records --------------------------------------------------------------
// A formatted sequential file unit that is already writing (or reading):
// every check of begin_sequential has passed for it, and nothing that would
// change the outcome has happened since.
bool continues_writing(const Unit* u) {
  // A null unit gives false, so callers pass the result of a look-up straight in. A unit with an
  // open partial record is refused too, because only the full path of put_text clears that flag.
  return u != nullptr && u->last == Last::Write && !u->partial && u->stream == nullptr &&
         u->form == Form::Formatted && u->access == Access::Sequential;
}
// Once a read has met the end of the file, last is EndFile and no longer Read, so the next read
// goes through begin_sequential again instead of this shortcut.
bool continues_reading(const Unit* u) {
  return u != nullptr && u->last == Last::Read && !u->partial && !u->standard &&
         u->form == Form::Formatted && u->access == Access::Sequential;
}

namespace {
// Writes text into the current record of a formatted sequential unit; with
// end_record the record is complete, otherwise it stays open for more text
// (non-advancing output).
IoStatus put_text(int32_t unit, std::string_view text, bool end_record, const char* R) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // Only whole records may take the shortcut: a non-advancing write has to set the partial flag,
  // which happens further down. Negative unit numbers also go the long way, through
  // unit_for_transfer.
  if (end_record && unit >= 0) {
    Unit* const u = find_unit(t, unit);
    if (continues_writing(u)) {
      if (!u->file.write_line(text.data(), text.size()) ||
          (u->flush_each_record && !u->file.flush()))
        return os_error(R, *u);
      return IoStatus::success();
    }
  }
  IoStatus st;
  Unit* u = unit_for_transfer(t, unit, st);
  if (u == nullptr) return st;
  // The checks run once per record, at its first piece. Partial "A", partial "B" and then record
  // "C" make the single line "ABC", with begin_sequential called for "A" alone.
  if (!u->partial) {
    st = begin_sequential(*u, true, Form::Formatted, R);
    if (!st.ok()) return st;
  }
  // Set before the bytes go out, so the flag follows the kind of call even when the write below
  // fails.
  u->partial = !end_record;
  // Units bound to a stdio stream are written through it and never touch u->file. The line end is
  // added here by hand.
  if (u->stream != nullptr) {
    if (std::fwrite(text.data(), 1, text.size(), u->stream) != text.size() ||
        (end_record && std::fputc('\n', u->stream) == EOF))
      return err(IOERR_OS, R, unit, std::strerror(errno));
    return st;
  }
  const bool written = end_record ? u->file.write_line(text.data(), text.size())
                                  : u->file.write(text.data(), text.size());
  // The flush waits for the end of the record; the pieces of an open record are not flushed one by
  // one.
  if (!written || (end_record && u->flush_each_record && !u->file.flush())) return os_error(R, *u);
  return st;
}
}  // namespace

// Also completes a record that write_text_partial left open: the text is appended to it and the
// line is then ended.
IoStatus write_text_record(int32_t unit, std::string_view record) {
  return put_text(unit, record, true, "write_text_record");
}

// Leaves the unit marked partial. Until a write_text_record ends the line, read_text_record
// refuses the unit with IOERR_WRONG_MODE.
IoStatus write_text_partial(int32_t unit, std::string_view text) {
  return put_text(unit, text, false, "write_text_partial");
}

IoStatus read_text_record(int32_t unit, std::string& record) {
  static constexpr const char* R = "read_text_record";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (unit >= 0) {
    Unit* const u = find_unit(t, unit);
    if (continues_reading(u)) {
      // read_line gives a negative value for a system error, 0 at the end of the file and a
      // positive value for a line.
      const int r = u->file.read_line(record);
      if (r < 0) return os_error(R, *u);
      if (r == 0) {
        u->last = Last::EndFile;
        return err(IOSTAT_END, R, unit, "end of file");
      }
      return IoStatus::success();
    }
  }
  IoStatus st;
  // The full path empties the record first, so a unit that fails the checks below does not leave
  // the text of an earlier read in it.
  record.clear();
  Unit* u = unit_for_transfer(t, unit, st);
  if (u == nullptr) return st;
  // Tested before begin_sequential, so the refusal leaves the unfinished record as it was and
  // later text can still complete it.
  if (u->partial) return err(IOERR_WRONG_MODE, R, unit, "read after a non-advancing write");
  st = begin_sequential(*u, false, Form::Formatted, R);
  if (!st.ok()) return st;
  const int r = u->file.read_line(record);
  if (r < 0) return os_error(R, *u);
  if (r == 0) {
    // Only a sequential file unit is marked as past its end. Standard units and stream access
    // report the end without this mark.
    if (!u->standard && u->access == Access::Sequential) u->last = Last::EndFile;
    return err(IOSTAT_END, R, unit, "end of file");
  }
  return st;
}

// ---- unformatted sequential records ---------------------------------------------------
namespace {
// An unformatted sequential file unit that is already writing (or reading):
// every check of begin_sequential has passed for it, and nothing that would
// change the outcome has happened since.
bool continues_writing_records(const Unit* u) {
  // The same idea as continues_writing, for unformatted records; both write_record_locked and the
  // staging of records rely on it.
  return u != nullptr && u->last == Last::Write && u->stream == nullptr &&
         u->form == Form::Unformatted && u->access == Access::Sequential;
}
bool continues_reading_records(const Unit* u) {
  return u != nullptr && u->last == Last::Read && !u->standard && u->form == Form::Unformatted &&
         u->access == Access::Sequential;
}

// Bytes at .. at + n of the record made of the pieces, to dest.
void copy_range(std::span<const std::span<const std::byte>> pieces, size_t at, size_t n,
                unsigned char* dest) {
  for (const auto& piece : pieces) {
    if (n == 0) return;
    // Pieces that lie wholly before the range are skipped and at becomes relative to the next one.
    // With pieces of 4, 6 and 5 bytes, at = 5 and n = 7, the first is skipped (at = 1), the second
    // gives its last 5 bytes and the third its first 2.
    if (at >= piece.size()) {
      at -= piece.size();
      continue;
    }
    const size_t take = std::min(n, piece.size() - at);
    std::memcpy(dest, piece.data() + at, take);
    dest += take;
    n -= take;
    // Every piece after the first one used is read from its beginning.
    at = 0;
  }
}

// n bytes; the short pieces of card records by word moves, not a call.
inline void copy_bytes(unsigned char* to, const std::byte* from, size_t n) {
  // Two 8-byte moves that may overlap cover every length from 8 to 16. For n = 11 they hold bytes
  // 0 to 7 and 3 to 10; bytes 3 to 7 are stored twice with the same values.
  if (n >= 8 && n <= 16) {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n > 0) {
    std::memcpy(to, from, n);
  }
}

// The record framed by its two markers, copied once into the unit's buffer.
inline bool put_framed(detail::UnitFile& file, std::span<const std::span<const std::byte>> pieces,
                       size_t total) {
  // The 8 extra bytes are the two 4-byte markers: a record of 12 bytes takes 20. When the buffer
  // cannot give that much, nothing has been written and the caller can still choose another way.
  auto* p = reinterpret_cast<unsigned char*>(file.reserve(total + 8));
  if (p == nullptr) return false;
  // The marker is a signed 32-bit number; callers compare total with the sub-record limit before
  // they come here.
  const auto l = static_cast<int32_t>(total);
  put_le32(p, l);
  p += 4;
  for (const auto& piece : pieces) {
    copy_bytes(p, piece.data(), piece.size());
    p += piece.size();
  }
  put_le32(p, l);
  return true;
}

// The unit the last statement used, when it has no staged bytes to move
// first; otherwise the full look-up.
inline Unit* unit_of_statement(Table& t, int32_t number) {
  if (t.cached_unit != nullptr && t.cached_number == number && t.cached_unit->staged == nullptr &&
      t.cached_unit->staged_records == nullptr && t.cached_unit->staged_reads == nullptr)
    return t.cached_unit;
  return find_unit(t, number);
}
}  // namespace

IoStatus write_binary_record(int32_t unit, std::span<const std::byte> bytes) {
  const std::span<const std::byte> one[] = {bytes};
  return write_binary_record(unit, std::span<const std::span<const std::byte>>(one));
}

namespace {
// The caller must hold the table's mutex. write_staged_record_to_unit depends on this split,
// because it moves its block and writes the record under one lock.
IoStatus write_record_locked(Table& t, int32_t unit,
                             std::span<const std::span<const std::byte>> pieces) {
  static constexpr const char* R = "write_binary_record";
  size_t total = 0;
  for (const auto& piece : pieces) total += piece.size();
  const size_t limit = static_cast<size_t>(t.max_subrecord);
  // A false from put_framed is not yet an error: control falls through to the full path, which
  // tries again and sorts out the reason.
  if (unit >= 0 && total <= limit) {
    Unit* const u = unit_of_statement(t, unit);
    if (continues_writing_records(u) && put_framed(u->file, pieces, total))
      return IoStatus::success();
  }
  IoStatus st;
  Unit* u = unit_for_transfer(t, unit, st);
  if (u == nullptr) return st;
  st = begin_sequential(*u, true, Form::Unformatted, R);
  if (!st.ok()) return st;
  if (u->stream != nullptr)
    return err(IOERR_WRONG_MODE, R, unit, "unformatted record on a standard stream");
  // Stream access has no records, so the pieces are written one after another without markers.
  if (u->access == Access::Stream) {
    for (const auto& piece : pieces)
      if (!u->file.write(piece.data(), piece.size())) return os_error(R, *u);
    return st;
  }
  if (total <= limit && put_framed(u->file, pieces, total)) return st;
  // put_framed fails both for a broken file and for a record too big for the buffer. Only the
  // first is an error; the second goes on to the loop below.
  if (u->file.write_failed()) return os_error(R, *u);
  // Records longer than the sub-record limit (or the buffer) go in pieces:
  // every sub-record but the last has a negative leading marker, every one
  // but the first a negative trailing marker.
  size_t done = 0;
  bool first = true;
  std::vector<unsigned char> chunk;
  // The test stands at the end so that a record of no bytes still gets its pair of zero markers.
  do {
    const size_t len = std::min(limit, total - done);
    const bool more = done + len < total;
    const auto l = static_cast<int32_t>(len);
    unsigned char head[4], tail[4];
    // With a limit of 10, a record of 25 bytes becomes sub-records of 10, 10 and 5. Their leading
    // markers are -10, -10 and 5, their trailing markers 10, -10 and -5.
    put_le32(head, more ? -l : l);
    put_le32(tail, first ? l : -l);
    if (!u->file.write(head, 4)) return os_error(R, *u);
    // A record in one piece is written straight from the caller's memory, with no copy into chunk.
    if (pieces.size() == 1) {
      if (!u->file.write(pieces[0].data() + done, len)) return os_error(R, *u);
    } else {
      for (size_t at = 0; at < len;) {
        // Several pieces are gathered in steps of at most 65536 bytes, so the extra memory stays
        // small for a record of any length. A sub-record of 150000 bytes takes steps of 65536,
        // 65536 and 18928.
        const size_t n = std::min<size_t>(len - at, size_t{1} << 16);
        chunk.resize(n);
        copy_range(pieces, done + at, n, chunk.data());
        if (!u->file.write(chunk.data(), n)) return os_error(R, *u);
        at += n;
      }
    }
    if (!u->file.write(tail, 4)) return os_error(R, *u);
    done += len;
    first = false;
  } while (done < total);
  return st;
}
}  // namespace

IoStatus write_binary_record(int32_t unit, std::span<const std::span<const std::byte>> pieces) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return write_record_locked(t, unit, pieces);
}

IoStatus write_staged_record_to_unit(int32_t unit, StagedRecords& staged,
                                     std::span<const std::span<const std::byte>> pieces) {
  size_t total = 0;
  for (const auto& piece : pieces) total += piece.size();
  // Tried before the mutex is taken: while the block accepts records, a write costs no lock.
  // Everything below handles a record the block did not take.
  if (staged.put(unit, pieces, total)) return IoStatus::success();
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // The block's records go first, to the unit it stays with.
  const int32_t was = StagedRecordsAccess::unit(staged);
  // The block's own unit number is not enough. The unit may be gone from the table or hold a
  // different block, so the unit's pointer must lead back to this one before it is touched.
  if (auto it = t.units.find(was); it != t.units.end() && it->second->staged_records == &staged) {
    if (was == unit) {
      StagedRecordsAccess::drain(*it->second);
    } else {
      StagedRecordsAccess::release(*it->second);
    }
  }
  StagedRecordsAccess::forget(staged);
  // Written after the block's earlier records have been moved, which keeps the file in the order
  // of the calls.
  IoStatus st = write_record_locked(t, unit, pieces);
  if (!st.ok()) return st;
  Unit* u = unit_of_statement(t, unit);
  // The block is attached only after a record has gone through the full checks. A unit that
  // flushes each record, already has staged bytes or has a failed write stays without it; the
  // record just written succeeded either way.
  if (continues_writing_records(u) && u->staged == nullptr && !u->flush_each_record &&
      !u->file.write_failed())
    StagedRecordsAccess::attach(*u, staged, unit, static_cast<size_t>(t.max_subrecord));
  return st;
}

namespace {
// The records of a sequential unformatted unit, sub-records joined: place(at,
// len) gives the memory for bytes at .. at + len of the record (nullptr: the
// record does not fit; the record is then read past and too_long() returned).
template <class Place, class TooLong>
IoStatus read_record_locked(Table& t, int32_t unit, const char* R, Place&& place,
                            TooLong&& too_long) {
  IoStatus st;
  // Unit numbers below zero skip the look-up; the null pointer then fails
  // continues_reading_records and unit_for_transfer deals with the number.
  Unit* u = unit >= 0 ? unit_of_statement(t, unit) : nullptr;
  if (!continues_reading_records(u)) {
    u = unit_for_transfer(t, unit, st);
    if (u == nullptr) return st;
    st = begin_sequential(*u, false, Form::Unformatted, R);
    if (!st.ok()) return st;
    if (u->access == Access::Stream)
      return err(IOERR_WRONG_MODE, R, unit, "record read on a stream-access unit");
  }
  // A whole record that fits the buffer, markers matching, is taken in one
  // copy (the buffer reads ahead for it when it runs past the read-ahead).
  if (const char* p = u->file.peek_ahead(4)) {
    const int32_t head = get_le32(reinterpret_cast<const unsigned char*>(p));
    // A negative leading marker announces a further sub-record. It is left to the loop below, as
    // is a record whose trailing marker does not match.
    const size_t len = head >= 0 ? static_cast<size_t>(head) : 0;
    const char* whole = head >= 0 ? u->file.peek_ahead(len + 8) : nullptr;
    if (whole != nullptr &&
        get_le32(reinterpret_cast<const unsigned char*>(whole) + 4 + len) == head) {
      // So far the bytes were only looked at. If place refuses the record, the loop below starts
      // again from the same leading marker. For an empty record a null pointer is no refusal,
      // since there is nothing to copy.
      if (std::byte* dest = place(0, len); dest != nullptr || len == 0) {
        if (len > 0) std::memcpy(dest, whole + 4, len);
        u->file.skip(len + 8);
        place(len, 0);
        return st;
      }
    }
  }
  // Bytes of the record delivered by the sub-records before the current one.
  size_t at = 0;
  bool overflow = false;
  std::vector<std::byte> discard;
  for (bool first = true;; first = false) {
    unsigned char m[4];
    const int64_t got = u->file.read(m, 4);
    if (got < 0) return os_error(R, *u);
    // Only the end before a first marker is a normal end of file. Between two sub-records, 0 bytes
    // fall through to the next test and count as a corrupt record.
    if (got == 0 && first) {
      u->last = Last::EndFile;
      return err(IOSTAT_END, R, unit, "end of file");
    }
    if (got != 4)
      return err(IOERR_CORRUPT_RECORD, R, unit, "record marker cut off by the end of the file");
    const int32_t head = get_le32(m);
    // This value has no positive counterpart in 32 bits, so it could not be negated when the
    // trailing marker is checked.
    if (head == INT32_MIN) return err(IOERR_CORRUPT_RECORD, R, unit, "bad record marker");
    const size_t len = static_cast<size_t>(head < 0 ? -int64_t{head} : head);
    // A corrupt length must not make us allocate more than the file holds.
    // A record and its trailing marker inside the read-ahead are in the file;
    // only a longer one costs the system call for the file's size.
    const bool in_buffer = len + 4 <= u->file.buffered();
    // The 0 stands for a length already known to be in the buffer and makes the loop below read it
    // in one step. A negative size means the size is unknown.
    const int64_t size = in_buffer ? 0 : u->file.size();
    if (!in_buffer && size >= 0 && static_cast<int64_t>(len) + 4 > size - u->file.tell())
      return err(IOERR_CORRUPT_RECORD, R, unit,
                 "record length " + std::to_string(len) + " exceeds the rest of the file");
    size_t have = 0;
    while (have < len) {
      // Without a known size (a pipe) the record grows as its bytes arrive.
      const size_t step = size >= 0 ? len - have : std::min<size_t>(len - have, size_t{1} << 20);
      // After the first refusal place is not asked again. The remaining bytes are read into
      // discard, so the unit still moves to the end of the record.
      std::byte* dest = overflow ? nullptr : place(at + have, step);
      if (dest == nullptr) {
        overflow = true;
        discard.resize(step);
        dest = discard.data();
      }
      const int64_t n = u->file.read(dest, step);
      if (n < 0) return os_error(R, *u);
      if (static_cast<size_t>(n) != step)
        return err(IOERR_CORRUPT_RECORD, R, unit, "record cut off by the end of the file");
      have += step;
    }
    at += len;
    if (u->file.read(m, 4) != 4)
      return err(IOERR_CORRUPT_RECORD, R, unit, "trailing record marker missing");
    const int32_t tail = get_le32(m);
    // The sign rule of the writer in reverse: positive behind the first sub-record, negative
    // behind the later ones. Leading markers -10, -10 and 5 must be followed by 10, -10 and -5.
    const int32_t expect = first ? static_cast<int32_t>(len) : -static_cast<int32_t>(len);
    if (tail != expect && !(len == 0 && tail == 0))
      return err(IOERR_CORRUPT_RECORD, R, unit,
                 "record markers do not match (" + std::to_string(head) + " and " +
                     std::to_string(tail) + ")");
    // A leading marker that is not negative belongs to the last sub-record.
    if (head >= 0) break;
  }
  // Reported only now, with the whole record consumed, so the next read starts at the following
  // record.
  if (overflow) return too_long();
  place(at, 0);  // the record's length
  return st;
}
}  // namespace

namespace {
template <class Place, class TooLong>
IoStatus read_record_with(int32_t unit, const char* R, Place&& place, TooLong&& too_long) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return read_record_locked(t, unit, R, place, too_long);
}

// The vector sized to each piece of the record as it comes.
auto into_vector(std::vector<std::byte>& bytes) {
  return [&bytes](size_t at, size_t len) {
    // The size follows the end of the current piece, growing or shrinking: sub-records of 10, 10
    // and 5 bytes give 10, 20 and 25. A resize may move the vector, so a returned pointer holds
    // only until the next call.
    if (bytes.size() != at + len) bytes.resize(at + len);
    return bytes.data() + at;
  };
}
}  // namespace

IoStatus read_staged_record_from_unit(int32_t unit, StagedReads& staged,
                                      std::vector<std::byte>& bytes) {
  // As with staged writes, a record already in the block is handed out without taking the mutex.
  if (staged.take(unit, bytes)) return IoStatus::success();
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // The block's records not handed out go back to the unit it stays with.
  const int32_t was = StagedReadsAccess::unit(staged);
  if (auto it = t.units.find(was); it != t.units.end() && it->second->staged_reads == &staged)
    StagedReadsAccess::release(*it->second);
  // The vector never refuses bytes, so the too-long callback is there only to complete the call.
  IoStatus st = read_record_locked(t, unit, "read_binary_record", into_vector(bytes),
                                   [] { return IoStatus::success(); });
  if (!st.ok()) {
    bytes.clear();
    return st;
  }
  Unit* u = unit_of_statement(t, unit);
  // The block is filled ahead only on a seekable file that is still in the middle of reading; on
  // other units each call reads its own record.
  if (continues_reading_records(u) && u->file.seekable() && u->staged == nullptr)
    StagedReadsAccess::fill(*u, staged, unit);
  return st;
}

IoStatus read_binary_record(int32_t unit, std::vector<std::byte>& bytes) {
  // The vector is sized to each piece as it comes (the last call, with no
  // bytes, gives the record's length), so a record as long as the one
  // before costs no clearing of memory that is overwritten at once.
  IoStatus st = read_record_with(
      unit, "read_binary_record",
      [&bytes](size_t at, size_t len) {
        if (bytes.size() != at + len) bytes.resize(at + len);
        return bytes.data() + at;
      },
      [] { return IoStatus::success(); });
  // A failure part way through would otherwise leave the pieces read so far in the vector.
  if (!st.ok()) bytes.clear();
  return st;
}

IoStatus read_binary_record_into(int32_t unit, std::span<std::byte> dest, size_t& length) {
  // Stays 0 on every failure, including a record that is too long; dest may by then hold the
  // sub-records that did fit.
  length = 0;
  static constexpr const char* R = "read_binary_record_into";
  size_t end = 0;
  IoStatus st = read_record_with(
      unit, R,
      [&](size_t at, size_t len) -> std::byte* {
        end = std::max(end, at + len);
        // With 16 bytes in dest and two sub-records of 10, the first is placed at 0 and the second
        // is refused, because it would end at 20.
        return at + len <= dest.size() ? dest.data() + at : nullptr;
      },
      [&] {
        return err(IOERR_RECORD_TOO_LONG, R, unit,
                   "record longer than the " + std::to_string(dest.size()) + " bytes expected");
      });
  // A record shorter than dest is a success; length tells how much of dest was filled, and the
  // rest is left alone.
  if (st.ok()) length = end;
  return st;
}

// ---- direct access ----------------------------------------------------------------------
namespace {
IoStatus begin_direct(Unit& u, int64_t rec, bool writing, const char* routine) {
  if (u.access != Access::Direct)
    return err(IOERR_WRONG_MODE, routine, u.number,
               "record number on a unit without direct access");
  if (writing ? !check_write_action(u) : !check_read_action(u))
    return err(IOERR_READ_ONLY, routine, u.number,
               writing ? "unit is open for reading only" : "unit is open for writing only");
  // The upper bound keeps rec * recl within 64 bits, so the callers can compute file offsets
  // without a check of their own. The division needs a record length other than zero.
  if (rec < 1 || rec > INT64_MAX / u.recl)
    return err(IOERR_BAD_RECORD_NUMBER, routine, u.number,
               "record number " + std::to_string(rec) + " must be positive");
  return IoStatus::success();
}
}  // namespace

IoStatus write_direct_record(int32_t unit, int64_t rec, std::span<const std::byte> bytes) {
  static constexpr const char* R = "write_direct_record";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return err(IOERR_BAD_UNIT, R, unit, "unit is not open");
  IoStatus st = begin_direct(*u, rec, true, R);
  if (!st.ok()) return st;
  const auto recl = static_cast<size_t>(u->recl);
  // Refused before the seek, so a record that is too long changes nothing in the file.
  if (bytes.size() > recl)
    return err(
        IOERR_RECORD_TOO_LONG, R, unit,
        std::to_string(bytes.size()) + " bytes exceed the record length " + std::to_string(recl));
  // Records are counted from 1: with a record length of 80, record 3 starts at byte 160.
  if (!u->file.seek((rec - 1) * u->recl) || !u->file.write(bytes.data(), bytes.size()))
    return os_error(R, *u);
  // A short record is filled up to its full length: 50 bytes in a formatted record of 80 are
  // followed by 30 blanks. Unformatted records are filled with zero bytes.
  const char pad = u->form == Form::Formatted ? ' ' : '\0';
  for (size_t i = bytes.size(); i < recl; ++i)
    if (!u->file.put(pad)) return os_error(R, *u);
  u->next_record = rec + 1;
  return st;
}

IoStatus read_direct_record(int32_t unit, int64_t rec, std::vector<std::byte>& bytes) {
  static constexpr const char* R = "read_direct_record";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  bytes.clear();
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return err(IOERR_BAD_UNIT, R, unit, "unit is not open");
  IoStatus st = begin_direct(*u, rec, false, R);
  if (!st.ok()) return st;
  const int64_t size = u->file.size();
  // The record must be there in full. With a record length of 80, a file of 200 bytes holds
  // records 1 and 2; record 3 would need 240 bytes and is reported as not existing.
  if (size < rec * u->recl)
    return err(IOERR_BAD_RECORD_NUMBER, R, unit,
               "record " + std::to_string(rec) + " does not exist");
  bytes.resize(static_cast<size_t>(u->recl));
  if (!u->file.seek((rec - 1) * u->recl)) return os_error(R, *u);
  const int64_t n = u->file.read(bytes.data(), bytes.size());
  if (n < 0) return os_error(R, *u);
  // The size was checked above, but the read can still come back short, for example when the file
  // has been cut in the meantime.
  if (n != u->recl)
    return err(IOERR_BAD_RECORD_NUMBER, R, unit,
               "record " + std::to_string(rec) + " does not exist");
  u->next_record = rec + 1;
  return st;
}

// ---- stream access ------------------------------------------------------------------------
namespace {
IoStatus begin_stream(Unit& u, std::optional<int64_t> pos, bool writing, const char* routine) {
  if (u.access != Access::Stream || u.form != Form::Unformatted)
    return err(IOERR_WRONG_MODE, routine, u.number,
               "unit is not open for unformatted stream access");
  if (writing ? !check_write_action(u) : !check_read_action(u))
    return err(IOERR_READ_ONLY, routine, u.number,
               writing ? "unit is open for reading only" : "unit is open for writing only");
  // Without a position the transfer goes on where the file stands. Positions count from 1, so
  // position 1 is byte offset 0.
  if (pos) {
    if (*pos < 1)
      return err(IOERR_BAD_RECORD_NUMBER, routine, u.number,
                 "stream position " + std::to_string(*pos) + " must be positive");
    if (!u.file.seek(*pos - 1)) return os_error(routine, u);
  }
  return IoStatus::success();
}
}  // namespace

IoStatus write_stream_bytes(int32_t unit, std::span<const std::byte> bytes,
                            std::optional<int64_t> pos) {
  static constexpr const char* R = "write_stream_bytes";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return err(IOERR_BAD_UNIT, R, unit, "unit is not open");
  IoStatus st = begin_stream(*u, pos, true, R);
  if (!st.ok()) return st;
  if (!u->file.write(bytes.data(), bytes.size())) return os_error(R, *u);
  return st;
}

IoStatus attach_staged_bytes(int32_t unit, StagedBytes& staged) {
  static constexpr const char* R = "attach_staged_bytes";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return err(IOERR_BAD_UNIT, R, unit, "unit is not open");
  // Called without a position, for its checks alone: the unit must allow unformatted stream
  // writes, and the file position is not changed.
  IoStatus st = begin_stream(*u, std::nullopt, true, R);
  if (!st.ok()) return st;
  // A unit holds one block at a time. The bytes of the previous block are moved out before the
  // pointer is replaced, and its flag is cleared so that it no longer counts as attached.
  if (u->staged != nullptr && u->staged != &staged) {
    drain_staged(*u);
    u->staged->attached = false;
  }
  staged.bytes.clear();
  staged.attached = true;
  u->staged = &staged;
  return st;
}

void detach_staged_bytes(int32_t unit, StagedBytes& staged) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  Unit* u = unit < 0 || !staged.attached ? nullptr : find_unit(t, unit);
  // Another block may have taken this one's place on the unit since; that one must stay. The flag
  // of the block passed in is cleared in every case.
  if (u != nullptr && u->staged == &staged) u->staged = nullptr;
  staged.attached = false;
}

IoStatus read_stream_bytes(int32_t unit, std::span<std::byte> bytes, std::optional<int64_t> pos) {
  static constexpr const char* R = "read_stream_bytes";
  Table& t = table();
  std::lock_guard lock(t.mutex);
  Unit* u = unit < 0 ? nullptr : find_unit(t, unit);
  if (u == nullptr) return err(IOERR_BAD_UNIT, R, unit, "unit is not open");
  IoStatus st = begin_stream(*u, pos, false, R);
  if (!st.ok()) return st;
  const int64_t n = u->file.read(bytes.data(), bytes.size());
  if (n < 0) return os_error(R, *u);
  // A short read is the end of the file, not a partial success, though the bytes that were there
  // have already been stored in the caller's span.
  if (static_cast<size_t>(n) != bytes.size()) return err(IOSTAT_END, R, unit, "end of file");
  return st;
}

namespace {
void swap_numbers(std::span<std::byte> bytes, size_t width) {
  // There is nothing to reverse in single bytes, and a width of 0 would keep the loop below from
  // advancing.
  if (width <= 1) return;
  // Each group of width bytes is reversed in place: 01 02 03 04 becomes 04 03 02 01 for width 4.
  // Bytes left over at the end that do not fill a group stay as they are.
  for (size_t at = 0; at + width <= bytes.size(); at += width)
    std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + width));
}
}  // namespace

IoStatus read_stream_numbers(int32_t unit, std::span<std::byte> bytes, size_t width,
                             std::optional<int64_t> pos) {
  IoStatus st = read_stream_bytes(unit, bytes, pos);
  // Swapped only after a complete read; after an error or an early end of file the bytes keep the
  // order they have in the file.
  if (st.ok() && inquire_unit(unit).byte_order == ByteOrder::Big) swap_numbers(bytes, width);
  return st;
}

IoStatus write_stream_numbers(int32_t unit, std::span<const std::byte> bytes, size_t width,
                              std::optional<int64_t> pos) {
  if (inquire_unit(unit).byte_order == ByteOrder::Little || width <= 1)
    return write_stream_bytes(unit, bytes, pos);
  // The caller's bytes are read-only, so the swap for a big-endian unit works on a copy as large
  // as the data.
  std::vector<std::byte> swapped(bytes.begin(), bytes.end());
  swap_numbers(swapped, width);
  return write_stream_bytes(unit, swapped, pos);
}

}  // namespace tavik::rt

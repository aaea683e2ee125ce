/*
 * Guards a run's output files from their opening to the end of the run. Outputs are opened for
 * replacement at commit; a failed write or close is reported on standard error and in the listing,
 * and the stopping variants then call error_stop. Runs that share a folder are kept apart by a
 * lock file per output stem, recorded in one process-wide table. claim_run_files checks outputs
 * against inputs and takes the locks, so it belongs before the opens; release_output_locks belongs
 * after the last output is settled.
 */
#include "support/run/run_outputs.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "runtime/fatal_cleanup.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::support {

namespace {

// The lock lasts as long as fd stays open, so the descriptor is kept here though nothing is read
// or written through it. For the stem case7 the file is case7.lock.
struct StemLock {
  std::string stem;
  std::string file;
  int fd = -1;
};

// The locks this process holds; released at the end of the run.
std::vector<StemLock>& stem_locks() {
  static std::vector<StemLock> locks;
  return locks;
}

// Lines for the listing (when it still takes them) and standard error.
void report_lines(int32_t listing_unit, std::initializer_list<std::string> lines) {
  bool listing_ok = rt::is_open(listing_unit);
  for (const std::string& line : lines) {
    std::cerr << line << "\n";
    // After the first failed write the listing is left alone, while standard error still gets the
    // remaining lines.
    if (listing_ok) listing_ok = rt::write_list(listing_unit, line).ok();
  }
  std::cerr.flush();
  if (listing_ok) (void)rt::flush_unit(listing_unit);
}

}  // namespace

rt::IoStatus open_output(int32_t unit, std::string_view name, rt::Form form, rt::Access access,
                         int64_t recl, bool keep_backup) {
  rt::OpenSpec spec;
  spec.file = std::string(rt::trim_right(name));
  spec.status = rt::FileStatus::Replace;
  spec.form = form;
  spec.access = access;
  spec.recl = recl;
  spec.replace_at_commit = true;
  spec.keep_backup = keep_backup;
  return rt::open_unit(unit, spec);
}

bool close_output_reported(int32_t unit, int32_t listing_unit, std::string_view routine) {
  const rt::IoStatus st = rt::close_unit(unit);
  if (st.ok()) return true;
  report_output_failure(listing_unit, routine, st);
  return false;
}

void close_output(int32_t unit, int32_t listing_unit, std::string_view routine) {
  if (!close_output_reported(unit, listing_unit, routine)) error_stop();
}

void drop_output(int32_t unit) {
  (void)rt::close_unit(unit, /*delete_file=*/true);
}

// An earlier write error wins over the close: the output is dropped and that error returned, so
// the caller sees the first cause.
rt::IoStatus finish_output(int32_t unit, const rt::IoStatus& written) {
  if (!written.ok()) {
    drop_output(unit);
    return written;
  }
  // Taken before the close because the removal below needs the name when the unit is no longer
  // connected to the file.
  const std::string name = rt::inquire_unit(unit).name;
  const rt::IoStatus closed = rt::close_unit(unit);
  if (!closed.ok()) {
    // A pending output that failed is never committed; one written in place
    // is removed, so that no later program reads it as good.
    if (!rt::outputs_held() && !name.empty()) std::remove(name.c_str());
  }
  return closed;
}

void remove_stale_output(std::string_view name) {
  rt::remove_at_commit(name);
}

void report_output_failure(int32_t listing_unit, std::string_view routine,
                           const rt::IoStatus& status, std::string_view what) {
  std::string reason = status.message.empty() ? std::string("output failed") : status.message;
  if (!what.empty()) reason = std::string(what) + ": " + reason;
  report_lines(listing_unit, {"ERROR: Error detected in " + std::string(routine) + ":", reason});
}

void stop_output_failure(int32_t listing_unit, std::string_view routine, const rt::IoStatus& status,
                         std::string_view what) {
  report_output_failure(listing_unit, routine, status, what);
  error_stop();
}

void stop_write_failure(int32_t listing_unit, std::string_view routine, int32_t unit,
                        const rt::IoStatus& status) {
  report_lines(
      listing_unit,
      {std::string(routine),
       "ERROR: Not able to write data to unit:  " + rt::list_directed_value(unit), status.message});
  error_stop();
}

void stop_result_failure(int32_t listing_unit, std::string_view line, std::string_view routine,
                         std::string_view file, const rt::IoStatus& status) {
  report_lines(listing_unit, {std::string(line)});
  stop_output_failure(listing_unit, routine, status, rt::trim_right(file));
}

void stop_result_failure(int32_t listing_unit, std::string_view line, std::string_view routine,
                         int32_t unit, const rt::IoStatus& status) {
  const std::string file = rt::inquire_unit(unit).name;
  // The string made here lives until the call returns, so the view passed as file stays valid.
  stop_result_failure(listing_unit, line, routine,
                      file.empty() ? "unit " + std::to_string(unit) : file, status);
}

namespace {

// The lock of one stem; false when another run holds it. Every other
// failure reports on listing_unit and stops.
bool take_stem_lock(int32_t listing_unit, const std::string& s) {
  // A stem this run already holds must succeed here: flock treats a second open of the file as a
  // rival, so the run would otherwise be refused by its own lock.
  for (const StemLock& l : stem_locks())
    if (l.stem == s) return true;
  const std::string file = s + ".lock";
  auto fail = [&](const std::string& why) {
    report_lines(listing_unit, {"ERROR: Error detected in lock_output_stem:",
                                "The lock file " + file + " of the outputs " + s + ".* " + why});
    error_stop();
  };
  // A finishing run removes its lock file while holding the lock; a lock won
  // on a file no longer under the name is taken again on the new file.
  for (int attempt = 0; attempt < 10; ++attempt) {
    // A folder where no lock file can be made takes no outputs either: their
    // own opens report it.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved first, because close may change errno.
      const int e = errno;
      ::close(fd);
      if (e == EWOULDBLOCK) return false;
      fail(std::string("cannot be locked: ") + std::strerror(e));
    }
    struct stat held {
    }, named{};
    // Compares the file that was locked with the file now under the name. If another run unlinked
    // it between the open and the flock here, this lock is on a nameless file that no newcomer can
    // open, and two runs could both believe they hold the stem.
    if (::fstat(fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      stem_locks().push_back({s, file, fd});
      // A run cut short by a crash removes it as well.
      (void)rt::add_fatal_cleanup_file(file);
      return true;
    }
    ::close(fd);
  }
  fail("keeps being replaced by another run");
  return false;  // fail stops the run; a lambda cannot say so to the compiler
}

}  // namespace

void lock_output_stem(int32_t listing_unit, std::string_view stem) {
  const std::string s(rt::trim_right(stem));
  if (take_stem_lock(listing_unit, s)) return;
  report_lines(listing_unit,
               {"ERROR: Another run is writing the outputs " + s + ".* (lock file " + s +
                ".lock); wait until it has ended, or give this run other output names."});
  error_stop();
}

// The run that gets the lock uses the plain name; one running beside it puts its own name in
// front: the fixed name plot.dat and the run name case7 give case7.plot.dat.
std::string claim_fixed_name(int32_t listing_unit, std::string_view fixed_name,
                             std::string_view run_name) {
  const std::string name(rt::trim_right(fixed_name));
  if (take_stem_lock(listing_unit, name)) return name;
  // The run's own name is locked before the file is touched, so that a
  // second run of the same name stops here.
  const std::string own(rt::trim_right(run_name));
  lock_output_stem(listing_unit, own);
  return own + "." + name;
}

void release_output_locks() {
  for (StemLock& l : stem_locks()) {
    // The unlink comes before the close, while the lock is still held. The other way round, a
    // second run could lock the file in between and have it deleted under it, letting a third lock
    // a fresh file of the same name.
    rt::forget_fatal_cleanup_file(l.file);
    ::unlink(l.file.c_str());
    ::close(l.fd);
  }
  stem_locks().clear();
}

bool same_file(std::string_view a, std::string_view b) {
  const std::string na(rt::trim_right(a)), nb(rt::trim_right(b));
  struct stat sa {
  }, sb{};
  const bool a_exists = ::stat(na.c_str(), &sa) == 0, b_exists = ::stat(nb.c_str(), &sb) == 0;
  // Device and inode numbers identify a file whatever the spelling of its path, so two links to
  // one file match too.
  if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a_exists != b_exists) return false;
  // Neither file was found, so the paths are compared. weakly_canonical resolves links in the part
  // that exists and tidies the rest, which makes out/../a.dat equal to a.dat when out is a plain
  // folder.
  std::error_code ea, eb;
  const std::filesystem::path pa =
      std::filesystem::weakly_canonical(std::filesystem::absolute(na), ea);
  const std::filesystem::path pb =
      std::filesystem::weakly_canonical(std::filesystem::absolute(nb), eb);
  // When a path cannot be resolved, the tidied spelling alone decides, without following links.
  if (ea || eb)
    return std::filesystem::absolute(na).lexically_normal() ==
           std::filesystem::absolute(nb).lexically_normal();
  return pa == pb;
}

void refuse_outputs_on_inputs(int32_t listing_unit, std::string_view routine,
                              const std::vector<RunFile>& inputs,
                              const std::vector<RunFile>& outputs) {
  for (const RunFile& out : outputs) {
    const std::string_view out_name = rt::trim_right(out.name);
    if (out_name.empty()) continue;
    for (const RunFile& in : inputs) {
      const std::string_view in_name = rt::trim_right(in.name);
      if (in_name.empty() || !same_file(out_name, in_name)) continue;
      report_lines(listing_unit,
                   {"ERROR: Error detected in " + std::string(routine) + ":",
                    "The output " + out.member + " (" + std::string(out_name) +
                        ") is the same file as the input " + in.member + " (" +
                        std::string(in_name) + ") of this run: give the output another name."});
      error_stop();
    }
  }
}

void claim_run_files(int32_t listing_unit, std::string_view routine,
                     const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs) {
  // The check runs first, so a run refused here has not yet locked its outputs. Outputs case7.out
  // and case7.res share the stem case7; the second lock call finds it in the table and returns.
  refuse_outputs_on_inputs(listing_unit, routine, inputs, outputs);
  for (const RunFile& f : outputs)
    if (!rt::trim_right(f.name).empty()) lock_output_stem(listing_unit, output_stem(f.name));
}

std::string output_stem(std::string_view name) {
  name = rt::trim_right(name);
  const size_t slash = name.find_last_of("/\\");
  // Only a dot inside the last part of the path, and not at its start, begins an extension:
  // out/case.v2.txt gives out/case.v2, while run.1/data, .setup and out/.setup come back whole.
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ||
      dot == 0 || (slash != std::string_view::npos && dot == slash + 1))
    return std::string(name);
  return std::string(name.substr(0, dot));
}

void commit_run_outputs(int32_t listing_unit) {
  const rt::IoStatus st = rt::commit_outputs();
  if (!st.ok()) stop_output_failure(listing_unit, "commit_run_outputs", st);
}

void inject_disk_full_from_environment() {
  const char* value = std::getenv(disk_full_variable);
  if (value == nullptr || *value == '\0') return;
  const std::string_view text(value);
  rt::WriteFailure failure;
  const size_t colon = text.find(':');
  // A value of 4096:.out sets after_bytes to 4096 and file_suffix to .out; without a colon the
  // whole text is the count.
  const std::string_view bytes = text.substr(0, colon);
  int64_t n = -1;
  const auto [end, ec] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), n);
  // Text such as 12k or -5 is ignored without a message, and no failure is set up.
  if (ec != std::errc() || end != bytes.data() + bytes.size() || n < 0) return;
  failure.after_bytes = n;
  if (colon != std::string_view::npos) failure.file_suffix = std::string(text.substr(colon + 1));
  rt::inject_write_failure(failure);
}

}  // namespace tavik::support

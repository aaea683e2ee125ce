#pragma once
// Services that go straight to the operating system rather than through the
// file units: running a command, deleting a file, converting a text file of
// reals to a plain binary file, and the low-level word I/O under the
// direct-access data files (open with size, read or write whole 4-byte
// words at a word offset with optional byte reversal, flush, close, rename
// with replacement, the system's error text). The exit routine is in
// exit_program.hpp.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <span>
#include <vector>

namespace tavik::support {

// Runs a program with its arguments (argv[0] is the program) and waits
// until it has ended. Nothing is reported; a program that cannot be
// started leaves the run going. No shell is involved.
void RunCommand(const std::vector<std::string>& argv);

// Deletes the file (blank-padded name). True when it is gone.
bool delete_file(std::string_view name);

// Text input: n and k, then n records of k * m reals. Output: the 32-bit
// integers 1, n, k and each record's k * m values as 4-byte reals, native
// byte order. Failures are written to "convert.log" only.
void ConvertToBinary(const std::string& input_name, const std::string& output_name,
                     const int32_t& m);
// Values one record of ConvertToBinary may hold.
inline constexpr int64_t max_convert_values = 150000;

// Byte-order flags of the word files, by handle 0 to 99; a flag that is not
// 0 means the file's words are in the opposite byte order. Handles of 100
// or more have no flag and are read as they are.
struct WordFileState {
  std::array<int32_t, 100> WordFileSwapFlags{};
};
inline WordFileState word_file_state;

// Open modes of OpenFd.
inline constexpr int32_t fd_create_new = 1;    // fails when the file exists
inline constexpr int32_t fd_open_old = 2;
inline constexpr int32_t fd_open_or_create = 3;
inline constexpr int32_t fd_temporary = 5;     // new, deleted when closed
inline constexpr int32_t fd_read_only = 6;

// Opens name (blank-padded) by mode. error: errno or 0; handle: the
// descriptor, -1 when it fails (also for a name of more than 512
// characters or an unknown mode); size: the length in whole words.
void OpenFd(int32_t mode, int32_t& error, int32_t& handle, int64_t& size, std::string_view name);
// operation 1 writes count words from buffer at word offset, any other
// value reads them into it. done: whole words moved, negative on failure.
void ReadWriteWords(int32_t handle, int32_t operation, int64_t offset, int64_t count, void* buffer,
                    int32_t& error, int64_t& done);
void CommitFd(int32_t handle, int32_t& error, int32_t& result);
void CloseFd(int32_t handle, int32_t& error, int32_t& result);
void SetSwapFlag(int32_t handle, int32_t flag);

// Renames old_name to new_name (blank-padded), replacing a file of that
// name. status 0 done, -1 rename failed, 1 no old file, 0 also when the old
// file cannot be tested (nothing done), -16 the file of the new name
// cannot be removed, -17 a name of more than 512 characters, -18 the old
// file is not writable. error: errno of a failure, else 0.
void RenameOrRemove(std::string_view old_name, std::string_view new_name, int32_t& error,
                    int32_t& status);
// The same for names held one character per word; names of at most 255
// characters (else status -2); status 0, -1 or 1.
void RenameFileChars(std::span<const int32_t> old_name, int32_t old_length,
                     std::span<const int32_t> new_name, int32_t new_length, int32_t& status);

// text (its size is the length) := the system's text for the error number,
// followed by NUL bytes, or cut at the length.
void ErrnoText(int32_t error_number, std::string& text);

}  // namespace tavik::support

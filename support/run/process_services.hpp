#pragma once
// Services that go straight to the operating system rather than through the
// file units: running a command, deleting a file, converting a text file of
// reals to a plain binary file, renaming by character words. The word layer
// under the direct-access data files is platform/word_file.hpp; the exit
// routine is in exit_program.hpp.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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

// Renames a file whose old and new names are held one character per word,
// replacing a file of the new name; names of at most 255 characters (else
// status -2); status 0 done, -1 failed, 1 no old file.
void RenameFileChars(std::span<const int32_t> old_name, int32_t old_length,
                     std::span<const int32_t> new_name, int32_t new_length, int32_t& status);

// text (its size is the length) := the system's text for the error number,
// followed by NUL bytes, or cut at the length.
void ErrnoText(int32_t error_number, std::string& text);

}  // namespace tavik::support

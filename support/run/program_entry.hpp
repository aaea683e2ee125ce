#pragma once
// The one entry of every program and its batch shell. main() hands the
// program's name and main routine to program_entry, which
//   1. builds the command text "/NOHEADER /NAME=" + program name + the
//      user's words (glued to the name, as the programs have always seen it),
//   2. parses it with the argument file (tefmain),
//   3. sets the default thread counts and runs the main routine,
//   4. takes the stop of exit_program, closes every unit and returns the
//      exit status for main to return.
// Before all this, the argc/argv entry gives the OpenMP runtime the programs'
// yielding wait policy when the user has set none, by starting the executable
// again once (platform/threads.hpp).
// A main routine that returns ends the run with status 0. Batch is the only
// mode: there is no window, message window or menu.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::support {

using MainRoutine = std::function<void()>;

// The user's words of the command line, one text: the arguments joined by
// single blanks. An argument that holds white space in the value of a
// /KEY=value word gets its value quoted, so it stays one value.
std::string user_command_text(const std::vector<std::string>& args);

// "/NOHEADER /NAME=" + program_name + user_text.
std::string build_command_text(std::string_view program_name, std::string_view user_text);

// The batch shell: reads the command text and the argument file. 0 always.
int32_t Tefmain(std::string_view program_name, const std::string& command_text);

// The whole run of one program; returns the process exit status.
int program_entry(std::string_view program_name, int argc, char** argv,
                  const MainRoutine& main_routine);
int program_entry(std::string_view program_name, const std::vector<std::string>& args,
                  const MainRoutine& main_routine);

// What a message box of the type code (100 information, 101 warning, 102
// error, 110 help) would show: the text without trailing blanks and NULs,
// after its caption, on standard error and, when unit 6 is open, in the
// listing. Never waits.
void ShowMessageBox(int32_t type_code, std::string_view text);
// No message window exists: result := 0.
int32_t MsgWindowExists(int32_t& result);
// A line meant for the message window; shown nowhere.
void MsgWindowAppend(std::string_view line);

}  // namespace tavik::support

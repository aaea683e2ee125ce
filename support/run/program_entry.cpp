#include "support/run/program_entry.hpp"

#include <cctype>
#include <cstdio>
#include <exception>
#include <iostream>

#include "platform/fatal_end.hpp"
#include "platform/process.hpp"
#include "platform/threads.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/command_line.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::support {

namespace {

bool has_space(std::string_view s) {
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

// The value part of /KEY=value in quotes when it holds white space.
std::string quoted_word(const std::string& word) {
  const size_t eq = word.find('=');
  if (!has_space(word) || word.empty() || word[0] != '/' || eq == std::string::npos) return word;
  const std::string value = word.substr(eq + 1);
  if (!value.empty() && (value[0] == '"' || value[0] == '\'')) return word;
  const char q = value.find('"') == std::string::npos ? '"' : '\'';
  if (value.find(q) != std::string::npos) return word;
  return word.substr(0, eq + 1) + q + value + q;
}

}  // namespace

std::string user_command_text(const std::vector<std::string>& args) {
  std::string text;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ' ';
    text += quoted_word(args[i]);
  }
  return text;
}

std::string build_command_text(std::string_view program_name, std::string_view user_text) {
  std::string text = "/NOHEADER /NAME=";
  text += program_name;
  text += user_text;
  return text;
}

int32_t Tefmain(std::string_view program_name, const std::string& command_text) {
  ParseCmdLine(program_name, {std::string(program_name), command_text});
  return 0;
}

int program_entry(std::string_view program_name, const std::vector<std::string>& args,
                  const MainRoutine& main_routine) {
  int status = 0;
  platform::ignore_file_size_signal();
  inject_disk_full_from_environment();
  rt::hold_outputs();
  // From here an exit() that is not this routine's return is an unfinished
  // run: status 2 with an ERROR line (platform/fatal_end.hpp).
  platform::begin_run_record(program_name);
  try {
    Tefmain(program_name, build_command_text(program_name, user_command_text(args)));
    platform::start_threads();
    if (main_routine) main_routine();
    exit_program(0);
  } catch (const ProgramExit& stop) {
    status = stop.status;
  } catch (const std::exception& e) {
    std::cerr << "ERROR: " << program_name << ": " << e.what() << "\n";
    status = error_stop_status;
  } catch (...) {
    std::cerr << "ERROR: " << program_name << ": unexpected failure\n";
    status = error_stop_status;
  }
  // A complete job keeps what it wrote; an error stop leaves the previous
  // outputs as they were.
  if (status == 0) {
    const rt::IoStatus committed = rt::commit_outputs();
    if (!committed.ok()) {
      std::cerr << "ERROR: " << program_name << ": " << committed.message << "\n";
      status = error_stop_status;
    }
  } else {
    // A restart save whose sync was still under way completes first; its
    // failure is told beside the stop's own.
    if (const rt::IoStatus saved = rt::finish_background_commits(); !saved.ok())
      std::cerr << "ERROR: " << program_name << ": " << saved.message << "\n";
    rt::discard_outputs();
    // The ERROR lines of the stop are in the listing, unless it had lost
    // lines already (a full disk): then standard error says so.
    if (const rt::IoStatus listing = rt::flush_unit(6); !listing.ok())
      std::cerr << "ERROR: " << program_name << ": the listing is incomplete: " << listing.message
                << "\n";
  }
  const rt::IoStatus closed = rt::close_all();
  if (!closed.ok() && status == 0) {
    std::cerr << "ERROR: " << program_name << ": " << closed.message << "\n";
    status = error_stop_status;
  }
  release_output_locks();
  platform::end_run_record();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  return status;
}

int program_entry(std::string_view program_name, int argc, char** argv,
                  const MainRoutine& main_routine) {
  platform::adopt_yielding_wait_policy(argv);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return program_entry(program_name, args, main_routine);
}

void ShowMessageBox(int32_t type_code, std::string_view text) {
  std::string_view caption;
  switch (type_code) {
    case 100:
      caption = "Information";
      break;
    case 101:
      caption = "Warning";
      break;
    case 102:
      caption = "Error";
      break;
    case 110:
      caption = "Help";
      break;
    default:
      break;
  }
  std::string_view body = text;
  while (!body.empty() &&
         (body.back() == '\0' || std::isspace(static_cast<unsigned char>(body.back())))) {
    body.remove_suffix(1);
  }
  std::string line = caption.empty() ? std::string(body) : std::string(caption) + ": ";
  if (!caption.empty()) line += body;
  std::cerr << line << "\n" << std::flush;
  // Unit 6 is the listing once the program has opened a file on it; before
  // that it is standard output, which does not get the line a second time.
  const rt::UnitInfo listing = rt::inquire_unit(6);
  if (listing.opened && !listing.name.empty()) rt::write_text_record(6, line);
}

int32_t MsgWindowExists(int32_t& result) {
  result = 0;
  return 0;
}

void MsgWindowAppend(std::string_view) {}

}  // namespace tavik::support

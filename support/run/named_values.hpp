#pragma once
// Process-wide stores and queries that tell a program who and where it is:
// the standard units, the named-string store (OUTNAME, INPNAME, ...), named
// text buffers, the program name, the run mode, the identifier store of site
// settings, the system queries and the version record.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::support {

inline constexpr size_t named_key_length = 90;
inline constexpr size_t max_named_strings = 100;
inline constexpr size_t max_text_buffer_lines = 120;
inline constexpr size_t max_identifier_lines = 2000;

struct InstallationRecord {
  std::string INSTALLATION;  // 50 characters
  std::string PROCESSOR;     // 50
  std::string OPSYS;         // 50
  int32_t UPPER = 0;         // -1 when output is to be upper case
};

struct NamedValues {
  int32_t input_unit = 5;
  int32_t print_unit = 6;
  std::vector<std::pair<std::string, std::string>> named;         // key, value (90 each)
  std::vector<std::pair<std::string, std::string>> text_buffers;  // name (8), line (132)
  std::string program_name = std::string(20, ' ');
  // Site settings, 70-character lines; this port starts with an empty store.
  std::vector<std::string> identifier_store;
  std::optional<std::string> computer_name, processor_type, os_version, user_name;
  std::optional<InstallationRecord> installation;
  // version record fetch status (VRSSTA)
  int32_t version_status = 0;
};

inline NamedValues named_values;

// opt 1 stores, opt 2 returns the input and print units.
void UNITPR(int32_t opt, int32_t& in, int32_t& out);

// "PUT" or "GET". GET returns the stored 90-character value cut or padded to
// the length value has on entry (all 90 characters when it is empty); a key
// never put gives blanks.
void NAMSTR(std::string_view opt, std::string_view key, std::string& value);
// The value stored under key without trailing blanks ("" when never put).
std::string named_string(std::string_view key);

// "CLEAR", "APPEND", "GET" or "PRINT" of lines under an 8-character name.
void TXTBUF(std::string_view opt, std::string_view name, std::span<std::string> text, int32_t n,
            int32_t& ngot, int32_t& ierr);

// Option starting with P puts the name (unless blank); any other returns it.
void PRGNAM(std::string_view opt, std::string& name);

// -1: this port always runs in batch mode.
int32_t RUNMOD();

// "GET", "GET-TAIL" or "IDENTS" lookups in the identifier store; every value
// left blank is set to ",".
void IDNGET(std::string_view opt, std::string_view ident, std::span<std::string> values,
            int32_t nmax, int32_t& ngot);
// "GET" returns word n + 1 of the line; "PUT" writes it there.
void WRDGET(std::string_view opt, std::string& line, int32_t n, std::string& word);

InstallationRecord GETINS();
int32_t GETMSZ(std::string_view qual);
void USRINF(std::string& user, std::string& account, int32_t& mode);

std::string COMPNM();
std::string PRCTYP();
std::string OSVERS();
std::string USRNAM();  // 20 characters
std::string ACCNAM();
// VALUE is blanked, then receives the variable's value cut to its length
// (80 characters when it is empty on entry).
void ENVVAL(std::string_view name, std::string& value);
int32_t LCASEU();

// One field of the version record registered under module: option P, S, V,
// I, R or D.
void GETVRS(std::string_view module, std::string_view option, std::string& text);
// opt 1 returns, opt 2 stores the status of the last version fetch.
void VRSSTA(int32_t opt, int32_t& status);

}  // namespace tavik::support

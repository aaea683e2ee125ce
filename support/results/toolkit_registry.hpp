#pragma once
// The small registries that the interface-file toolkit and the results
// layer share: the version record, the file-type keywords, the
// initialisation count and scratch-file option word, the MD-file units
// MDUNIT, the scratch-array registry SCRREG and the superelement-index
// stack ISTACK. One process-wide instance, `toolkit_registry`.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavik::support {

inline constexpr int32_t scratch_slots = 99;
inline constexpr int32_t stack_capacity = 200;

struct ScratchSlot {
  int32_t state = -2;               // -2 not opened, 0 free, 1 in use, 2 library's own
  std::string owner = "<NONE>";     // 6 characters
  std::string desc = "NOT OPENED";  // 50 characters, blank-padded
};

struct ToolkitRegistry {
  int32_t count = 0;                                    // INICNT: initialisations started
  int32_t option = 0;                                   // SCROPT: scratch-file option word
  std::array<int32_t, 100> MDUNIT{};                    // [0] NMD, [1..NMD] units (>= 0)
  std::array<ScratchSlot, scratch_slots + 1> SCRREG{};  // 1-based
  int32_t last_found = 0;                               // SCRFND's last slot found
  std::array<int32_t, stack_capacity + 1> ISTACK{};     // [0] depth
};
inline ToolkitRegistry toolkit_registry;

// QIFTOOLD: the version record texts, each cut or blank-padded to the
// caller's length ("QIFTOOLD", title, "8.3-10", blank, blank, "17-OCT-2023").
void QIFTOOLD(std::string& NAME, std::string& TITLE, std::string& VERSION, std::string& TEXT1,
              std::string& TEXT2, std::string& DATE);
// QIFEXT: the extension of a file-type keyword (FEM/SET-FEM ".FEM", QIF, QIU,
// QIN), blank-padded to EXT's length; blank with a message when unknown.
void QIFEXT(std::string_view FILTYP, std::string& EXT);

int32_t INICNT();
void INIINC();
int32_t SCROPT();
void SCRSET(int32_t IVAL);

// Scratch-array registry: SCRGET reserves the first free slot (IERR 0, or -1
// none free); SCRFRE releases one (or all in use for -1; IERR 0, 1 not in
// use, -1 out of range, -2 reserved); SCRFND finds one by owner and
// description prefix (IERR 0, 1 none).
void SCRGET(std::string_view NAME, std::string_view DESC, int32_t& ISLOT, int32_t& IERR);
void SCRFRE(int32_t ISLOT, int32_t& IERR);
void SCRFND(std::string_view NAME, std::string& DESC, int32_t& ISLOT, int32_t& IERR);

// The registry set-up of the toolkit's start: every slot not opened, slots
// 1..NSCR free, 10..50 the library's own when NSCR >= 50, and the toolkit's
// arrays (10, 45..50; or 10, 7, 8, 9) reserved for "QIFTOL".
void setup_scratch_registry(int32_t NSCR);

// The superelement-index stack. IPUSH beyond 200 entries and IPOP of an
// empty stack end the run through the system-error report (status 1).
void IRESET();
void IPUSH(int32_t IVAL);
void IPOP(int32_t& IVAL);
int32_t IEMPTY();

}  // namespace tavik::support

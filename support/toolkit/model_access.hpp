#pragma once
// Questions to a finite-element model that GEOSIN has loaded into the
// scratch database: superelement types, their occurrences, nodes in global
// coordinates, elements and their reference numbers.
//
// The model is seen as a flat table of first-level superelement
// occurrences, each named by a type index (1, 2, ... in order of first
// appearance) and an occurrence number. GEOCUR makes one current; GEONOD,
// GEOELE and QIFGF1 then read its nodes and elements by internal number.
// Model-access failures are fatal: the message and the system-error report,
// which ends the run with status 1.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::support {

inline constexpr int32_t model_table_entries = 999;
// Occurrence numbers stay below 1000: INDOCC holds 1000 x type index + occurrence.
inline constexpr int32_t max_occurrences = 999;

// GEOMOD: the tables of the loaded model and the current occurrence.
struct GEOMOD {
  // Transformation from the current occurrence's local coordinates to global
  // coordinates, 4 x 4 column by column, row 4 = (0, 0, 0, 1).
  std::array<float, 16> TCUR{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int32_t NENT = 0;  // entries in the three tables
  // Word 0: number of distinct superelement types; word i: index of the
  // i-th first-level superelement (walk order of GESLST).
  std::array<int32_t, model_table_entries + 1> IHIERA{};
  // Word i: index of the superelement whose nodes and elements entry i uses.
  std::array<int32_t, model_table_entries + 1> IDATA1{};
  // Word i: 1000 x type index + occurrence number of entry i.
  std::array<int32_t, model_table_entries + 1> INDOCC{};
  // Word i: highest load-case number of entry i's data superelement.
  std::array<int32_t, model_table_entries + 1> LODMAX{};
  int32_t ICUR = 0;  // entry made current by GEOCUR; 0 = none yet
  // The current record buffer and the request that filled it.
  std::vector<float> RECBUF = std::vector<float>(1024);
  int32_t NW = 0, NREF = 0, NWMAX = 0, ISTART = 0, status = 0;
  std::array<int32_t, 3> IREF{};
  // The superelement list GEOSIN fills through QIFGLS.
  std::vector<int32_t> SELIST = std::vector<int32_t>(1024);
  // QIFGF1's own buffer: the GELREF1 record of the element read last (0: none
  // yet), its length and the element's node count (-1: not looked up yet).
  std::vector<float> GELREF = std::vector<float>(420);
  int32_t gelref_element = 0, gelref_nwg = 0, gelref_nodes = -1;
  // GEOLLC's option word: 1 makes GEOSET print the DATE texts; also the load
  // case that the element-load routines read.
  int32_t LLC = 1;
};
inline GEOMOD geomod;

// Selects MD-files IFIN and IFOUT as input and output, builds the tables
// and, when the option word is 1, prints the DATE texts. IERR -1 on failure.
void GEOSET(std::string_view TEXT, int32_t IFIN, int32_t IFOUT, int32_t& IERR);
// NTYP = the number of distinct superelement types.
void GEONSE(int32_t& NTYP);
// For type index ITYP: its type number, occurrences, elements, nodes and
// highest load case (LMAX unchanged when NOCC is 0).
void GEOSEL(int32_t ITYP, int32_t& ITNUM, int32_t& NOCC, int32_t& NELM, int32_t& NNOD,
            int32_t& LMAX);
// Makes occurrence IOCC of type index ITYP current.
void GEOCUR(int32_t ITYP, int32_t IOCC);
// T(3 x 3, column by column) := the transpose of the rotation block of the
// current occurrence's local-to-global transformation, T(i, j) = TCUR(j, i).
// Without a current occurrence: the message and the system-error stop.
void GEOTRA(std::span<float, 9> T);
// ORIGIN := the translation of the current occurrence's local-to-global
// transformation (the origin of its local axes in global coordinates).
// Without a current occurrence: the message and the system-error stop.
void GEOORG(std::span<float, 3> ORIGIN);
// Node INOD of the current occurrence: external number and global coordinates.
void GEONOD(int32_t INOD, int32_t& IEXT, std::span<float, 3> XYZ);
// Element IELM of the current occurrence: external number, type, node count
// and internal node numbers (NODES holds max_element_nodes).
void GEOELE(int32_t IELM, int32_t& IEXT, int32_t& ITYP, int32_t& NNOD, std::span<int32_t> NODES);
// COPT "GET" returns the option word into IVAL, "PUT" stores IVAL.
void GEOLLC(std::string_view COPT, int32_t& IVAL);
// Prints the DATE texts of every superelement type below IHA on IUNIT.
void GEODAT(std::string_view TEXT, int32_t IUNIT, int32_t IHA);
// Builds the tables from superelement IHA; failures are fatal, IERR 0.
void GEOSRF(int32_t IHA, int32_t& IERR);
// Fields of element IELNO's GELREF1 record (IELNO 0: the one read last).
void QIFGF1(std::string_view OPTION, int32_t IELNO, int32_t MXVAL, int32_t& NVAL,
            std::span<int32_t> IVAL, int32_t& IERR);
// Position 1 ... N of ICODE in LIST(1 ... N); -1 when absent.
int32_t INDFND(int32_t ICODE, std::span<const int32_t> LIST, int32_t N);
// XYZ := the first three components of TCUR x (x, y, z, 1).
void GEOXPT(std::span<float, 3> XYZ);

}  // namespace tavik::support

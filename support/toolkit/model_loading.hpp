#pragma once
// Loading a finite-element model from interface files into the scratch
// results database: the top file and, superelement by superelement, the
// files of the types it places, completed with one HIERARCH record per
// superelement (index, type, occurrence, level, placement reference, parent,
// sub-superelements), its HSUPTRAN placement (parent to superelement
// coordinates) and an RSUPTRAN record (global to the superelement's local
// coordinates). GEOSIN does it all in one call; the other routines are its
// steps.
//
// Superelements are known by an index: 1 is the top level, the others are
// numbered 2, 3, ... in the order the hierarchy is discovered. Files:
//   card-image model file of type n:  prefix + "T" + n + ".FEM"
//   load file of type n:              prefix + "L" + n + ".FEM"
//   interface file of index i, type n (QIFRNM): "R" + n (i = 1) or
//                                     "R" + n + "H" + i, extension ".QIF"/".QIU"
//   scratch database:                 "R" + ISEL + ".QIN", status SCRATCH
//
// Every routine returns IERR (0 success) and prints its failures through
// the message module.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::support {

// Most entries of a superelement list as GEOSIN and QIFHIR ask for them.
inline constexpr int32_t superelement_list_size = 1024;
// Words of the record buffer of a HIERARCH record: at most 1016 sub-superelements.
inline constexpr int32_t hierarch_buffer_words = 1024;
// Most superelement types QIFSIN keeps track of.
inline constexpr int32_t max_loaded_types = 1000;

// What GEOSIN keeps between calls: whether its scratch database is open.
struct GeosinState {
  bool open = false;
  std::string name;  // "R" + ISEL
  int32_t MDF = 0;
};
inline GeosinState geosin_state;

// Loads the model whose top file is FILNAM + "T" + ISEL + ".FEM" into the
// scratch database on MD-file MDF, reading files on unit IUNIT. IERR -1 on
// failure, untouched on success. ISEL < 0: only (re)open the database.
void GEOSIN(std::string_view FILNAM, int32_t ISEL, int32_t MDF, int32_t IUNIT, int32_t& IERR);

// Reads the top file and builds the hierarchy. OPT "UPDATE" numbers the
// occurrences at the end; LOADOPT "NONE" skips load files, else it is the
// form tried first for them. IERR 1: the file carried its own HIERARCH
// records; 0 done; -1 failure.
void QIFHIR(std::string_view OPT, std::string_view PREFIX, int32_t ISEL, std::string_view LOADOPT,
            int32_t MDF, int32_t IUNIT, int32_t IPRINT, int32_t& IERR);

// Copies the top interface file (FILTYP "FEM", "QIF" or "QIU") into the database.
void QIFREH(std::string_view PREFIX, std::string_view NAME, int32_t ISEL, std::string_view FILTYP,
            std::string_view LOADOPT, int32_t MDF, int32_t IUNIT, int32_t IPRINT, int32_t& IERR);

// Copies the file of superelement ISEL; ITYP < 1 takes its type from its
// HIERARCH record (or, for index 1, its IDENT).
void QIFRET(std::string_view PREFIX, int32_t ISEL, int32_t ITYP, std::string_view FILTYP,
            int32_t MDF, int32_t IUNIT, int32_t IPRINT, int32_t& IERR);

// Opens PREFIX + NAME + N + ".FEM" (NAME alone when N < 1) for reading on
// IUNIT and probes its form: [in,out] FORM "FORMATTED" or "UNFORMATTED", the
// one that reads its first card. FULLNAME out; IOSTAT 0 or the failure.
void QIFOPN(std::string_view PREFIX, std::string_view NAME, int32_t N, std::string& FORM,
            int32_t IUNIT, int32_t IPRINT, std::string& FULLNAME, int32_t& IOSTAT);

// The interface-file name of index I and type N into NAME, whose length on
// entry is the room (0: unlimited). IERR -1 too long, -2 I <= 0, -3 N <= 0.
void QIFRNM(int32_t I, int32_t N, std::string& NAME, int32_t& IERR);

// Copies the load file of superelement ISEL; IERR 1 when it does not exist.
void QIFRLO(std::string_view PREFIX, int32_t ISEL, std::string_view FORM, int32_t MDF,
            int32_t IUNIT, int32_t IPRINT, int32_t& IERR);

// Writes the HIERARCH record of ISEL with parent IPAR, its sub-superelements
// numbered from IFIRST; NSUB out. RBUF holds the record (LRBUF words).
void CREHIR(int32_t IPAR, int32_t ISEL, int32_t IFIRST, int32_t& NSUB, int32_t LRBUF,
            std::span<float> RBUF, int32_t& IERR);

// Writes the HSUPTRAN record of ISEL from the IPOS-th GELMNT2 record of its parent.
void CREHSU(int32_t IPAR, int32_t ISEL, int32_t ITYP, int32_t IPOS, int32_t& IERR);

// Writes the RSUPTRAN record of ISEL; WHEN "ALWAYS", "IFDATA", "IFEMPTY".
void CRERSU(int32_t ISEL, std::string_view WHEN, int32_t& IERR);

// T(4 x 4) = H(ISEL) H(parent) ... up to (not including) ITOP; IERR -2 when
// the top is reached before ITOP.
void ACCTRA(int32_t ISEL, int32_t ITOP, float* T, int32_t& IERR);

// Gives ISEL an occurrence number among the superelements of its type.
void QIFOCC(int32_t ISEL, int32_t& IOCC, int32_t& IERR);

// Lists the superelements below IHA (SELECT "FIRST-LEVEL", "HIGHER-LEVEL",
// "ALL") into LIST(1 ... MAXN); N out. IERR 1 when LIST is full.
void QIFGLS(int32_t IHA, std::string_view SELECT, int32_t MAXN, std::span<int32_t> LIST, int32_t& N,
            int32_t& IERR);

// Lists the first-level superelements below IHA into LIST; N out. A list
// that would pass LIST's size is an error that names the limit (N = 0).
void GESLST(int32_t IHA, std::span<int32_t> LIST, int32_t& N, int32_t& IERR);

// Copies the interface files of the N superelements LIST(1 ... N). MODE
// "ONE" copies each type once; LEVELSEL "ALL" writes RSUPTRAN always,
// "NONE" never; UPD "UPDATE" numbers occurrences.
void QIFSIN(std::span<const int32_t> LIST, int32_t N, std::string_view MODE,
            std::string_view LEVELSEL, std::string_view UPD, std::string_view PREFIX,
            std::string_view FILTYP, std::string_view LOADOPT, int32_t MDF, int32_t IUNIT,
            int32_t IPRINT, int32_t& IERR);

}  // namespace tavik::support

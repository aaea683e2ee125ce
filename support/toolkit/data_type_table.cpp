/*
 * Builds the data-type table once and answers walks and name lookups on it. The first request
 * splits the names into numbered slots and fills each slot from a hand-written row or from rules
 * on its name, slot number and the dictionary of DGRDIC. QIFDTY turns a request into a slot number
 * and deliver copies that slot out. The walk position is the global data_type_cursor, so callers
 * share one walk.
 */
#include "support/toolkit/data_type_table.hpp"

#include <vector>

#include "support/datafile/packed_text.hpp"

namespace tavik::support {

namespace {

// The position of a name is its slot number, so an inserted name shifts the later slots and upsets
// the numeric ranges in category_of. Names are parted by exactly one blank, and their count, with
// the minus sign for the blank slot, must equal dtytab_used.
constexpr std::string_view slot_names =
    "IDENT TEXT DATE UNITS TDSUPNAM HIERARCH HSUPTRAN HSUPSTAT TDMATER MISOSEL MISOPL MISOHL "
    "MISOHNL MISOEML MISOAL MORSMEL MORSSEL MORSSOL MAXSPR MAXDMP MGSPRNG MGDAMP MSHGLSP MGLMASS "
    "MGLDAMP MGMASS MISTEL MTENONL TDSECT GELTH GBEAMG GIORH GUSYI GCHAN GBOX GPIPE GBARM GTONP "
    "GDOBO GLSEC GIORHR GCHANR GLSECR GPGDOW GPGBOX TSLAYER GSLAYER GSLPLATE GSLSTIFF GSEPSPEC "
    "GECC TDSCONC SCONCEPT SCONMESH SCONPLIS - SPROSELE SPROSECT SPROMATR SPROSEGM SPROHYDR "
    "SPROCODE SPROORIE SPROECCE SPROPILE SPROSOIL BNTRCOS GUNIVEC GECCEN GELINT BELFIX MTEMP "
    "TDNODE GNODE GCOORD BNBCD BNIEQ BLDEP BQDP BNDOF BNMASS TDELEM GELMNT1 GELMNT2 GELREF1 "
    "MTRSOL MTRMEL MTRSEL BEMASS1 BEDRAG1 TDSETNAM GSETMEMB TDLOAD BGRAV BNLOAD BNDISPL BRIGAC "
    "BRIGVE BRIGDI BNTEMP BNACCLO BNWALO BNLOAX BEUSLO BEUVLO BELLO2 BELOAD1 BEWALO1 BELLAX "
    "BEISTE BSELL BNINCO TDRESREF RDRESREF RDRESCMB RBLODCMB RDMLFACT RDNODRES RDNODREA RDNODBOC "
    "RDSTRESS RDSTRAIN RDFORCES RDELNFOR RDPOINTS RDIELCOR RSUPTRAN RVNODDIS RVNODVEL RVNODACC "
    "RVNODREA RVSTRESS RVSTRAIN RVFORCES RVELNFOR RVFATDAM TDSERIES RSUMLOAD RSUMREAC RSUMMASS "
    "RDSERIES RVORDINA RVABSCIS W1EXFORC W1MOTION W1VELOCI W1ACCELE W1SFORCE W2EXFDIF W2EXFSUM "
    "W2FLUDIF W2FLUSUM W2HDRIFT W2MDRIFT WBODY WDRESREF WFKPOINT WFLUIDKN WGLOBDEF WGRESPON "
    "WSECTION TDBODNAM TDRSPNAM TDSCATTE WBODCON WSCATTER W1MATRIX W1PANPRE W1PANEL AMATRIX "
    "AMDACCL AMDDAMP AMDDISP AMDFREQ AMDLOAD AMDMASS AMDSTIFF AMDVELO W2MOTDIF W2MOTSUM TSOILPRF "
    "RDSOILDI RVSOILAY RDSOIPRF RVSOILPY RVSOILQZ RVSOILTZ RVSOILBM RVSOILDM RVSOILBS RDSOIDSP "
    "IEND";

// The rows whose fields and descriptions the toolkit relies on.
struct KnownRow {
  // nprim + nsec counts the filled entries of first, and nptr those of second. GNODE has 1 + 1, so
  // both its NODE entries count and the third stays empty.
  std::string_view name, cat, desc;
  int32_t nprim, nsec;
  std::array<DataTypeField, 3> first;
  int32_t nptr;
  std::array<DataTypeField, 5> second;
};
constexpr KnownRow known_rows[] = {
    {"IDENT", "GENE", "Superelement - identification", 0, 1, {{{"SUPE", 3, 2}}}, 0, {}},
    {"HIERARCH",
     "HIER",
     "Superelement - hierarchy definition",
     1,
     1,
     {{{"HIER", 2, 1}, {"SUPE", 3, 2}}},
     3,
     {{{"HTRN", 6, 1}, {"HIER", 7, 1}, {"HIER", -1, 1}}}},
    {"HSUPTRAN", "HIER", "Superelement - transformations", 1, 0, {{{"HTRN", 2, 1}}}, 0, {}},
    {"GNODE", "MODL", "Node - identification", 1, 1, {{{"NODE", 3, 1}, {"NODE", 2, 2}}}, 0, {}},
    {"GCOORD", "MODL", "Node - coordinates", 1, 0, {{{"NODE", 2, 1}}}, 0, {}},
    {"GELMNT1",
     "MODL",
     "Element - identification",
     1,
     1,
     {{{"ELEM", 3, 1}, {"ELEM", 2, 2}}},
     1,
     {{{"NODE", -1, 1}}}},
    {"GELMNT2",
     "MODL",
     "Superelement - connection",
     1,
     0,
     {{{"ELEM", 2, 1}}},
     1,
     {{{"NODE", -1, 1}}}},
    {"GELREF1",
     "MODL",
     "Element - references",
     1,
     0,
     {{{"ELEM", 2, 1}}},
     5,
     {{{"MATE", 3, 2}, {"SECT", -1, 3}, {"TRAN", -1, 3}, {"ECCE", -1, 1}, {"FIXA", -1, 1}}}},
    {"BNLOAD", "LOAD", "Load - node force", 2, 0, {{{"LOAD", 2, 1}, {"NODE", 6, 1}}}, 0, {}},
    {"BEUSLO", "LOAD", "Surface load", 2, 0, {{{"LOAD", 2, 1}, {"ELEM", 6, 1}}}, 0, {}},
    {"RSUPTRAN", "RESU", "1st level superelement transformation", 1, 0, {{{"RTRN", 2, 1}}}, 0, {}},
    {"IEND", "GENE", "Superelement - end of file", 0, 0, {}, 0, {}},
};

// Category of a row by its name, for the rows not listed above.
std::string_view category_of(std::string_view name, int32_t slot) {
  if (slot <= 5) return "GENE";
  if (slot <= 8) return "HIER";
  if (slot >= 93 && slot <= 112) return "LOAD";  // TDLOAD ... BNINCO
  // The first match wins, so soil names must come before the test on a leading R, which would
  // otherwise make RDSOILDI a RESU type.
  if (name.starts_with("TSOIL") || name.starts_with("RDSOI") || name.starts_with("RVSOI"))
    return "SOIL";
  if (name.starts_with("AM")) return "MELE";
  if (name[0] == 'W' || (name.starts_with("TD") && slot >= 166)) return "WHYD";
  if (name == "TDSERIES" || name.starts_with("RSUM") || name == "RDSERIES" || name == "RVORDINA" ||
      name == "RVABSCIS")
    return "SERI";
  if (name[0] == 'R' || name == "TDRESREF") return "RESU";
  return "MODL";
}

std::string_view description_of(std::string_view cat) {
  if (cat == "GENE") return "General data";
  if (cat == "HIER") return "Superelement data";
  if (cat == "LOAD") return "Load data";
  if (cat == "RESU") return "Result data";
  if (cat == "SERI") return "Series data";
  if (cat == "WHYD") return "Hydrodynamic data";
  if (cat == "MELE") return "Matrix element data";
  if (cat == "SOIL") return "Soil data";
  return "Model data";
}

struct Table {
  // An empty NAME marks a slot without a data type. Slot 56 and slots 193 to 200 keep it, and
  // deliver tests for it.
  std::array<DataTypeEntry, dtytab_slots + 1> slots{};  // index 0 unused
  Table() {
    std::string_view all = slot_names;
    for (int32_t slot = 1; slot <= dtytab_used; ++slot) {
      const size_t end = all.find(' ');
      std::string_view name = all.substr(0, end);
      // At the last name end is npos, and npos + 1 would wrap to 0 and keep the same text, so the
      // rest is set empty instead.
      all = end == std::string_view::npos ? std::string_view{} : all.substr(end + 1);
      DataTypeEntry& e = slots[slot];
      // The name has already been cut from the list, so skipping here still uses up the slot
      // number.
      if (name == "-") continue;  // the blank slot
      e.NAME = std::string(name);
      e.NAME.resize(8, ' ');
      bool known = false;
      for (const KnownRow& row : known_rows)
        if (row.name == name) {
          known = true;
          e.CAT = row.cat;
          e.DESC = row.desc;
          e.NPRIM = row.nprim;
          e.NSEC = row.nsec;
          e.first = row.first;
          e.NPTR = row.nptr;
          e.second = row.second;
        }
      if (known) continue;
      e.CAT = category_of(name, slot);
      e.DESC = description_of(e.CAT);
      // The primary fields are the group's reference values: their count is
      // that of the predefined dictionary; load data are addressed by their
      // load case first, then by node or element.
      for (const DataGroupSlot& g : DGRDIC())
        if (g.name == e.NAME) e.NPRIM = g.code % 10;
      const bool load = e.CAT == "LOAD";
      // A name absent from the dictionary keeps NPRIM 0 and gets no fields. The bound of 3 is the
      // size of first.
      for (int32_t k = 0; k < e.NPRIM && k < 3; ++k) {
        // The second letter picks the kind behind the load case: with two primary fields BEUVLO
        // gets ELEM at word 6 and BNDISPL gets NODE there.
        if (load)
          e.first[k] = k == 0 ? DataTypeField{"LOAD", 2, 1}
                              : DataTypeField{name[1] == 'E' ? "ELEM" : "NODE", 6, 1};
        else
          e.first[k] = DataTypeField{"IDNO", 2 + k, 1};
      }
    }
  }
};

const Table& table() {
  static const Table t;
  return t;
}

void deliver(int32_t slot, std::string& NAME, DataTypeEntry& ENTRY, int32_t& IFLAG) {
  // The position is stored before the slot is checked, so a walk can pass blank slot 56: that call
  // returns IFLAG -3 and the next one delivers slot 57. A walking loop should therefore end on
  // IFLAG 1, not on the first negative flag.
  data_type_cursor.slot = slot;
  if (slot < 1 || slot > dtytab_slots || table().slots[slot].NAME.empty()) {
    ENTRY = DataTypeEntry{};
    NAME = "????????";
    ENTRY.NAME = NAME;
    IFLAG = -3;
    return;
  }
  ENTRY = table().slots[slot];
  NAME = ENTRY.NAME;
  IFLAG = slot == dtytab_used ? 1 : 0;
}

}  // namespace

void QIFDTY(int32_t IOP, std::string& NAME, DataTypeEntry& ENTRY, int32_t& IFLAG) {
  if (IOP == 1) return deliver(1, NAME, ENTRY, IFLAG);
  if (IOP == 2) {
    // The position stops at 201, one past the last slot, so further steps keep returning IFLAG -3.
    const int32_t next =
        data_type_cursor.slot <= dtytab_slots ? data_type_cursor.slot + 1 : data_type_cursor.slot;
    return deliver(next, NAME, ENTRY, IFLAG);
  }
  // The key is cut or padded to eight characters like the stored names, so HIERARCHY finds
  // HIERARCH and IDENT needs no trailing blanks.
  std::string key = NAME.substr(0, 8);
  key.resize(8, ' ');
  for (int32_t slot = 1; slot <= dtytab_slots; ++slot)
    if (!table().slots[slot].NAME.empty() && table().slots[slot].NAME == key)
      return deliver(slot, NAME, ENTRY, IFLAG);
  // A failed lookup leaves ENTRY and the walk position as they were. A hit moves the position, so
  // IOP 2 then continues behind the found row.
  IFLAG = -4;
}

}  // namespace tavik::support

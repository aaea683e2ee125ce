/*
 * Packs short texts into words behind a length header, unpacks them again, and serves a table of
 * named codes. TXPK73 does the work in both directions; pack_keyword and unpack_text wrap it for
 * callers with a string view or read-only words. DGRDIC returns the slots of one static
 * Dictionary, built on the first call.
 */
#include "support/datafile/packed_text.hpp"

#include <cstring>
#include <vector>

namespace tavik::support {

void TXPK73(std::string& TEXT, int32_t& NCHAR, std::span<int32_t> WORDS, int32_t& NWORDS,
            int32_t MODE) {
  if (MODE == 1) {
    NCHAR = std::min<int32_t>(static_cast<int32_t>(TEXT.size()), max_packed_chars);
    // Both counts are set before the size check, so a caller with too few WORDS still learns the
    // size needed. An empty text gives -1 / 4 + 2 = 2 words, and its header 2 unpacks as blank.
    NWORDS = (NCHAR - 1) / 4 + 2;
    if (WORDS.size() < static_cast<size_t>(NWORDS)) return;
    WORDS[0] = 256 * NCHAR + NWORDS;
    std::string chars = TEXT.substr(0, static_cast<size_t>(NCHAR));
    chars.resize(static_cast<size_t>(4 * (NWORDS - 1)), ' ');
    std::memcpy(&WORDS[1], chars.data(), chars.size());
  } else if (MODE == 2) {
    const size_t length = TEXT.size();
    TEXT.assign(length, ' ');
    if (WORDS.empty()) {
      NCHAR = 0;
      return;
    }
    const int32_t header = WORDS[0];
    NWORDS = header % 256;
    NCHAR = header / 256;
    // A negative header leaves a remainder of 0 or less and fails here. NWORDS - 1 <= NCHAR <= 80
    // also bounds the copy below.
    const bool valid = NWORDS > 1 && NCHAR > 0 && NCHAR <= max_packed_chars &&
                       NWORDS - 1 <= NCHAR && NCHAR <= 4 * (NWORDS - 1) &&
                       static_cast<size_t>(NWORDS) <= WORDS.size();
    if (!valid) {
      NCHAR = 0;
      return;
    }
    std::string chars(static_cast<size_t>(4 * (NWORDS - 1)), ' ');
    std::memcpy(chars.data(), &WORDS[1], chars.size());
    // The cut is at the caller's length, not at NCHAR, so the padding bytes come along as stored.
    TEXT = chars.substr(0, std::min(length, chars.size()));
    TEXT.resize(length, ' ');
  }
}

// Padding to 8 before packing gives every keyword the header 2051; "GCOORD" packed as it stands
// would get 1539.
std::array<int32_t, 3> pack_keyword(std::string_view keyword) {
  std::string text(keyword.substr(0, 8));
  text.resize(8, ' ');
  std::array<int32_t, 3> words{};
  int32_t nchar = 0, nwords = 0;
  TXPK73(text, nchar, words, nwords, 1);
  return words;
}

std::string unpack_text(std::span<const int32_t> words, size_t length) {
  std::string text(length, ' ');
  // TXPK73 takes writable words, although MODE 2 only reads them.
  std::vector<int32_t> copy(words.begin(), words.end());
  int32_t nchar = 0, nwords = 0;
  TXPK73(text, nchar, copy, nwords, 2);
  return text;
}

namespace {

// The names are split at single spaces. Two in a row would add a blank name, and a literal
// continued on the next line must end in a space or two names would join.
struct CodeRow {
  int32_t code;
  const char* names;
};

// The predefined data groups by code (the order of the slots has no effect).
constexpr CodeRow dictionary_rows[] = {
    {0, "CPDATA GGELDES CADATA ASTR UNITS RSUMMASS"},
    {1,
     "AMATRIX HIERARCH HSUPTRAN HSUPSTAT GPGDOW GPGBOX AMDFREQ SCONCEPT SCONMESH SCONPLIS "
     "SPROSELE SPROSECT SPROMATR SPROSEGM SPROHYDR SPROCODE SPROORIE SPROECCE SPROPILE "
     "SPROSOIL RSUMLOAD RSUMREAC WDRESREF RDSOIPRF RDSOIDSP"},
    {2, "W1PANEL W1MOTION W1VELOCI W1ACCELE RVFATDAM RDSOILDI RVSOILAY"},
    {3,
     "AMDSTIFF AMDMASS AMDDAMP AMDLOAD GSETMEMB AMDDISP AMDACCL AMDVELO W1PANPRE RVSOILPY "
     "RVSOILQZ RVSOILTZ RVSOILBM RVSOILDM RVSOILBS"},
    {20,
     "IDENT GBEAMG GIORH GUSYI GCHAN GBOX GPIPE GBARM GTONP MISOSEL MISOPL MISOHL MISOHNL "
     "MISOEML MISOAL MORSMEL MORSSEL MAXSPR MAXDMP MGSPRNG MGDAMP GLMASS BROT MORSSOL ACFD "
     "GDOBO GLSEC GIORHR GCHANR GLSECR MSHGLSP MGLMASS MGLDAMP MGMASS MCNT"},
    {21,
     "GCOORD GELREF1 GELTH ADDATA BNBCD BQDP BNDOF BNTRCOS GELMNT2 GELINT GCROINT GECCEN "
     "GUNIVEC GELSTRP BELFIX MTRSOL MTRMEL MTRSEL GSLAYER GSLPLATE GSLSTIFF GSEPSPEC GECC "
     "GSLSOLID BRIGDI BRIGVE"},
    {22, "AME BSELL BNWALO BEWALO1"},
    {31, "GNODE GELMNT1 BEMASS1 BEDRAG1"},
    {40, "DATE TEXT"},
    {41,
     "TDNODE TDELEM TDRESREF TDSERIES TDSUPNAM TDSETNAM TDLOAD TDSECT TDMATER TSLAYER "
     "TDSCONC TDFATDAM TSOILPRF"},
    {51, "BLDEP BNMASS BGRAV BRIGAC BNIEQ"},
    {52,
     "BNDISPL BNLOAD BEUSLO BEUVLO BELLO2 BELOAD1 BEISTE BNTEMP BNINCO BNACCLO BELLAX "
     "BNLOAX"},
};

// The views in slots point into names, so names must not change once slots is filled, and a copied
// object would still view the first one's strings.
struct Dictionary {
  std::vector<std::string> names;  // 8 characters each, kept for the views
  std::array<DataGroupSlot, dgrdic_slots> slots{};
  Dictionary() {
    names.reserve(dgrdic_slots);
    std::vector<int32_t> codes;
    for (const CodeRow& row : dictionary_rows) {
      std::string_view all(row.names);
      while (!all.empty()) {
        const size_t end = all.find(' ');
        std::string name(all.substr(0, end));
        name.resize(8, ' ');
        names.push_back(name);
        codes.push_back(row.code);
        all = end == std::string_view::npos ? std::string_view{} : all.substr(end + 1);
      }
    }
    // Static because the views of the unused slots outlive the constructor.
    static const std::string blank(8, ' ');
    for (size_t k = 0; k < slots.size(); ++k)
      slots[k] = k < names.size() ? DataGroupSlot{names[k], codes[k]} : DataGroupSlot{blank, 0};
  }
};

}  // namespace

const std::array<DataGroupSlot, dgrdic_slots>& DGRDIC() {
  static const Dictionary dictionary;
  return dictionary.slots;
}

}  // namespace tavik::support

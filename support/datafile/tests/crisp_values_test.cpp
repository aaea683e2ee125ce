// The figures the data handling system must reproduce exactly, each from its
// own layout rule, and the small routines' edge cases.

#include <cstring>
#include <filesystem>

#include "runtime/units.hpp"
#include "support/datafile/accounts.hpp"
#include "support/datafile/catalogue.hpp"
#include "support/datafile/cd_storage.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/datafile/record_areas.hpp"
#include "support/datafile/tests/datafile_test_support.hpp"
#include "support/datafile/transfers.hpp"
#include "support/datafile/word_transfers.hpp"

namespace tavik::support {
namespace {

using datafile_testing::DataHandlingTest;
using datafile_testing::Settings;

std::vector<int32_t> nw_values(const std::string& text, const std::string& label) {
  std::vector<int32_t> out;
  for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
    const size_t nw = text.find(" NW=", at);
    out.push_back(std::stoi(text.substr(nw + 4, 10)));
  }
  return out;
}

TEST_F(DataHandlingTest, LayoutFigures) {
  // Three MD-files of the default area: packets of 19 words from index 1,
  // then (1000000 - 58 + 1) / (1024 + 5) buffers.
  dhs = DataHandling{};
  dhs.safe.IW = datafile_testing::message_unit;
  const int32_t mnws[3] = {1, 1, 1}, units[3] = {0, 0, 0};
  int32_t len[3] = {};
  MDOP00(3, 1024, mnws, units, len);
  EXPECT_EQ(dhs.fil.NEXT, 58);
  EXPECT_EQ(dhs.fil.NBUF, 971);

  // Ten buffers: m = 3 * 10 = 30, made odd 31; the table is the first prime
  // after it, 37.
  dhs = DataHandling{};
  dhs.safe.IW = datafile_testing::message_unit;
  dhs.fil.NWR = 64;
  dhs.fil.LENGT = 1 + 202 + 10 * 72;
  dhs.fil.area.assign(static_cast<size_t>(dhs.fil.LENGT) + 2, 0);
  dhs.fil.NEXT = 1;
  BUOP01();
  EXPECT_EQ(W(dhs.fil.HTAB + 2), 37);
  EXPECT_EQ(pool_faults(), "");

  // 25 MD-files and 200 CD-arrays: NWA = 10 * 25 + 11 = 261 and the first
  // free-area record at ((200 - 2 + 261) / 1021 + 1) * 1021 + 1 = 1022.
  Settings s;
  s.NMDF = 25;
  s.NCDA = 200;
  start(s);
  EXPECT_EQ(ICDR00(10, 10), 261);
  EXPECT_EQ(ICDR00(10, 261 + 9), 1022);
  EXPECT_EQ(ICDR00(10, 2), 1021);
}

TEST_F(DataHandlingTest, PiecesOfFillsAndChunks) {
  start();
  ASSERT_EQ(open(1, "fill.QIN", "NEW"), "EMPTY");
  dhs.safe.IPSWMD = 2;
  dhs.safe.IPSWCD = 2;
  int32_t ip = 2049;
  MDCI02(1, ip, 2500, 5);
  EXPECT_EQ(ip, 2049 + 2500);
  EXPECT_EQ(nw_values(messages(), "ENTERING MAWI02"), (std::vector<int32_t>{1024, 1024, 452}));
  int32_t p = 1;
  CDAC01(12, p, 650, 9);
  EXPECT_EQ(p, 651);
  EXPECT_EQ(nw_values(messages(), "ENTERING NCDW01"), (std::vector<int32_t>{300, 300, 50}));
  dhs.safe.IPSWMD = 0;
  dhs.safe.IPSWCD = 0;
  std::vector<int32_t> back(2500);
  ip = 2049;
  MARS02(1, ip, 2500, back.data());
  EXPECT_EQ(std::count(back.begin(), back.end(), 5), 2500);
  EXPECT_EQ(ICDR00(12, 650), 9);

  // Chunks: with 100 groups, group 100 takes chunk 50 and group 51 chunk 26.
  int32_t rec = 0, status = 0;
  CHNK73("GNODE", 100, 0, 1, rec, 0, status);
  ASSERT_EQ(status, 0) << messages();
  EXPECT_EQ(dhs.chunks.NCH, 100);
  const int32_t chunk50 = dhs.chunks.START[49], chunk26 = dhs.chunks.START[25];
  CHNK73("GNODE", 100, 0, 1, rec, 10, status);
  EXPECT_EQ(rec, chunk50);
  CHNK73("GNODE", 51, 0, 1, rec, 10, status);
  EXPECT_EQ(rec, chunk26);
  // A record of a block's length bypasses the chunks.
  CHNK73("GNODE", 51, 0, 1, rec, 1024, status);
  EXPECT_EQ((rec - 1) % 1024, 0);
  EXPECT_EQ(dhs.chunks.START[25], chunk26 + 10);
  // A group below 1 and a file that is not open are refused.
  CHNK73("GNODE", 0, 0, 1, rec, 10, status);
  EXPECT_EQ(status, -7318);
  dhs.safe.IERR = 0;
  ip = 1;
  MDCI02(2, ip, 10, 0);
  EXPECT_EQ(dhs.safe.IERR, -1);
}

TEST_F(DataHandlingTest, AllocationLimitInGigabytes) {
  start();
  ASSERT_EQ(open(1, "big.QIN", "NEW"), "EMPTY");
  int32_t file = 1;
  // More than the limit 2147483641 can hold: G = ((2147483641 / 1024 + 1) /
  // 1024 / 1024) * 8 = 16.
  EXPECT_EQ(IAMS03(file, 2147483000), 0);
  EXPECT_EQ(dhs.safe.IERR, -3);
  EXPECT_NE(messages().find(" corresponding to    16GByte file size."), std::string::npos)
      << messages();
}

TEST_F(DataHandlingTest, BlockTransfersOfTheCatalogue) {
  dhs = DataHandling{};
  dhs.safe.IW = datafile_testing::message_unit;
  dhs.fil.area.assign(200, 0);
  dhs.fil.NEXT = 1;
  int32_t unit = 5, limit = 0;
  ASSERT_EQ(ICATSC(unit, 1024, limit), 0);
  const int32_t u = unit;
  EXPECT_EQ(limit, direct_file_limit);
  std::vector<int32_t> a(2048, 3);
  // An address off a sector start reads nothing.
  EXPECT_EQ(IINP00(u, 10, a.data(), 3, u), -1);
  EXPECT_NE(messages().find("Transfer address not at start of sector"), std::string::npos);
  // Ten words are written as a whole sector.
  EXPECT_EQ(IOUT00(u, 10, a.data(), 0, u), 1024);
  EXPECT_EQ(W(u + ue::MXPHYS), 1024);
  EXPECT_EQ(IOUT00(u, 1024, a.data(), 1024, u), 1024);
  EXPECT_EQ(IINP00(u, 2048, a.data(), 1024, u), 1024);  // cut at the extent
  EXPECT_EQ(IINP00(u, 10, a.data(), 2048, u), -3);      // at the extent
  // The counter: off, then counting two reads.
  EXPECT_EQ(W(u + ue::NWASY), -1);
  IASY00(u);
  IINP00(u, 1024, a.data(), 0, u);
  IINP00(u, 1024, a.data(), 1024, u);
  EXPECT_EQ(W(u + ue::NWASY), 2048);
  // The same entry written through either sign.
  EXPECT_EQ(IINP00(-u, 1024, a.data(), 0, u), 1024);
  EXPECT_EQ(IINP00(0, 10, a.data(), 0, u), -1);
  EXPECT_NE(messages().find("Error detected in IOUT00( module IINP00)"), std::string::npos);
}

TEST_F(DataHandlingTest, SequentialRecordsOfASaveFile) {
  dhs = DataHandling{};
  dhs.safe.IW = datafile_testing::message_unit;
  dhs.fil.area.assign(200, 0);
  {
    rt::OpenSpec spec;
    spec.file = "save.dat";
    spec.status = rt::FileStatus::Replace;
    spec.form = rt::Form::Unformatted;
    ASSERT_TRUE(rt::open_unit(40, spec).ok());
    std::vector<int32_t> rec(100, 4);
    for (int k = 0; k < 3; ++k)
      ASSERT_TRUE(
          rt::write_binary_record(40, {reinterpret_cast<const std::byte*>(rec.data()), 400}).ok());
    (void)rt::close_unit(40);
  }
  int32_t limit = 0, state = cat_old;
  ASSERT_EQ(ICATMD(1, 100, limit, 40, "save.dat", state, 1), 0);
  EXPECT_EQ(W(1 + ue::MXPHYS), -1);
  EXPECT_EQ(ITPB00(1), 0);  // right after opening: still at the start
  EXPECT_EQ(W(1 + ue::IPOS), 1);
  std::vector<int32_t> a(100);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ITPI00(1, a.data()), 100);
  EXPECT_EQ(W(1 + ue::IPOS), 301);
  EXPECT_EQ(W(1 + ue::MXPHYS), -300);
  EXPECT_EQ(ITPR00(1), 0);
  EXPECT_EQ(W(1 + ue::IPOS), 1);
  (void)rt::close_unit(40);
}

TEST(PackedText, KeywordsNamesAndInvalidHeaders) {
  EXPECT_EQ(pack_keyword("VETRAK")[0], 2051);
  std::string text = "GCOORD";
  std::array<int32_t, 21> w{};
  int32_t nchar = 0, nwords = 0;
  TXPK73(text, nchar, w, nwords, 1);
  EXPECT_EQ(w[0], 1539);
  EXPECT_EQ(std::memcmp(&w[2], "RD  ", 4), 0);
  std::string hundred(100, 'x');
  TXPK73(hundred, nchar, w, nwords, 1);
  EXPECT_EQ(w[0], 20501);
  // Headers that do not describe a text of at most 80 characters in the
  // words held give a blank text.
  struct Case {
    int32_t header;
    size_t held;
  };
  for (const Case c : {Case{1, 21}, Case{256 * 9 + 3, 21}, Case{256 * 100 + 254, 21},
                       Case{256 * 20 + 6, 4}, Case{-2051, 21}}) {
    std::vector<int32_t> words(c.held, 0x41414141);
    words[0] = c.header;
    std::string out(8, '?');
    TXPK73(out, nchar, words, nwords, 2);
    EXPECT_EQ(out, std::string(8, ' ')) << c.header;
    EXPECT_EQ(nchar, 0);
  }
  // DGRDIC: 154 names, and the code-41 groups the byte-order routines use.
  const auto& d = DGRDIC();
  EXPECT_EQ(std::count_if(d.begin(), d.end(),
                          [](const DataGroupSlot& s) { return s.name != "        "; }),
            154);
  EXPECT_EQ(std::count_if(d.begin(), d.end(), [](const DataGroupSlot& s) { return s.code == 41; }),
            13);
}

TEST_F(DataHandlingTest, SwappedTextsStayWithinTheirWords) {
  dhs = DataHandling{};
  BYTFLG(2, 4);
  std::vector<int32_t> t{2051, 0x01020304, 0x05060708, 99};
  EXPECT_EQ(SWPTXT(4, t), 3);
  EXPECT_EQ(t[1], 0x04030201);
  EXPECT_EQ(t[3], 99);
  std::vector<int32_t> overrun{256 * 40 + 200, 1, 2};  // 200 words claimed, 3 held
  EXPECT_EQ(SWPTXT(4, overrun), 0);
  EXPECT_EQ(overrun[1], 1);
  std::vector<int32_t> native{2051, 1, 2};
  EXPECT_EQ(SWPTXT(5, native), 0);
  // A record of a text group: its texts turned from word 5.
  std::vector<int32_t> rec{1, 2, 3, 4, 2051, 0x01020304, 0x05060708};
  SWPREC("TDNODE", 4, rec, 7);
  EXPECT_EQ(rec[5], 0x04030201);
}

TEST_F(DataHandlingTest, ParametersByKeyword) {
  dhs = DataHandling{};
  dhs.safe.IW = datafile_testing::message_unit;
  int32_t v = 5;
  IDHS00("NMDF", v, 1);
  EXPECT_NE(messages().find("Not allowed to change parameter: NMDF"), std::string::npos);
  IDHS00("NMDF", v, 2);
  EXPECT_EQ(v, 0);
  v = 2;
  IDHS00("LZERO", v, 1);
  EXPECT_TRUE(dhs.buf.LZERO);
  v = 0;
  IDHS00("LZERO", v, 1);
  IDHS00("LZERO", v, 2);
  EXPECT_EQ(v, 0);
  EXPECT_NE(messages().find("Files Not cleared: LZERO  ="), std::string::npos);
  v = 3;
  IDHS00("IPSWAL", v, 1);
  EXPECT_NE(messages().find("Leaving IDHS00"), std::string::npos);
  std::string version;
  DHSVER(version);
  EXPECT_EQ(version, "VETRAK 8.4-02 /17-OCT-2023/DP ");
  int32_t ival = 4;
  SPLMOD("PUT", "", ival);
  EXPECT_FALSE(SPLMOD("GET", "SPLIT+SUPER", ival));
  EXPECT_EQ(ival, 4);
}

TEST_F(DataHandlingTest, OpenAndCloseEdgeCases) {
  start();
  // NEW, nothing written: the high-water mark is the control area's end; OLD
  // then finds the file empty.
  ASSERT_EQ(open(1, "empty.QIN", "NEW"), "EMPTY");
  MACL02(1);
  ASSERT_EQ(dhs.safe.IERR, 0);
  EXPECT_EQ(open(1 + (1 << 30), "empty.QIN", "OLD"), "EMPTY");
  EXPECT_EQ(open(1, "empty.QIN", "OLD"), "ERROR");  // still open
  EXPECT_EQ(dhs.safe.IERR, -208);
  dhs.safe.IERR = 0;
  MACL02(1);
  MACL02(1);  // not open: a warning only
  EXPECT_EQ(dhs.safe.IERR, 209);
  EXPECT_NE(messages().find(" IS NOT OPEN."), std::string::npos);
  dhs.safe.IERR = 0;
  // A missing file, and a READ file refuses writes and allocations.
  EXPECT_EQ(open(1, "none.QIN", "OLD"), "ERROR");
  EXPECT_EQ(dhs.safe.IERR, -11);
  EXPECT_NE(messages().find("     File not found."), std::string::npos);
  dhs.safe.IERR = 0;
  EXPECT_EQ(open(1, "empty.QIN", "READ"), "READ");
  int32_t ip = 2000, word = 1;
  MAWS02(1, ip, 1, &word);
  EXPECT_EQ(dhs.safe.IERR, -219);
  dhs.safe.IERR = 0;
  int32_t file = 1;
  EXPECT_EQ(IAMS03(file, 10), 0);
  EXPECT_EQ(dhs.safe.IERR, -319);
  dhs.safe.IERR = 0;
  // While IERR is negative nothing moves, not even the pointer.
  dhs.safe.IERR = -5;
  ip = 7;
  MARS02(1, ip, 1, &word);
  EXPECT_EQ(ip, 7);
  dhs.safe.IERR = 0;
  // No free packet copy slot: an argument error, not an overrun.
  for (int32_t slot = dhs.fil.LENGT; slot - 17 > dhs.fil.NEXT; slot -= 19) W(slot) = 1;
  EXPECT_EQ(CPAK02(entry_of(1)), 0);
  EXPECT_EQ(dhs.safe.IERR, -2);
  dhs.safe.IERR = 0;
  for (int32_t slot = dhs.fil.LENGT; slot - 17 > dhs.fil.NEXT; slot -= 19) W(slot) = 0;
}

}  // namespace
}  // namespace tavik::support

namespace tavik::support {
namespace {

TEST_F(DataHandlingTest, NumbersAndUnbufferedSectors) {
  start(Settings{.NMDF = 2});
  ASSERT_EQ(open(1, "numbers.QIN", "NEW"), "EMPTY");
  std::vector<int32_t> words(16);
  for (int32_t k = 0; k < 16; ++k) words[k] = 100 + k;
  int32_t ip = 1025;
  MAWS02(1, ip, 16, words.data());
  // Size code 2: number 3 of the numbers from 1025 is words 1029 and 1030.
  W(entry_of(1) + pkt::STATUS) = 1002;
  std::vector<int32_t> got(4);
  ip = 513 + 2;  // number 515 is words 1029, 1030
  MARI02(1, ip, 2, got.data());
  EXPECT_EQ(ip, 517);
  EXPECT_EQ(got, (std::vector<int32_t>{104, 105, 106, 107}));
  // An unbuffered file of sectors of 64 words: ten words from word 1 end the
  // pointer at the next sector, and the sector's rest holds fill words.
  std::string name = "direct.dat", status = "UNKNOWN";
  MAOP02(2, -64, 13, name, status);
  ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  const std::vector<int32_t> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ip = 1;
  MAWS02(2, ip, 10, ten.data());
  EXPECT_EQ(ip, 65);
  ip = 2;
  MAWS02(2, ip, 1, ten.data());
  EXPECT_EQ(dhs.safe.IERR, -5);  // not on a sector boundary
  dhs.safe.IERR = 0;
  std::vector<int32_t> back(10);
  ip = 1;
  MARS02(2, ip, 10, back.data());
  EXPECT_EQ(back, ten);
  MACL02(2);
  EXPECT_EQ(std::filesystem::file_size("direct.dat"), 64u * 4);
}

TEST_F(DataHandlingTest, DirectRecordsOfTheRuntime) {
  rt::OpenSpec spec;
  spec.file = "records.dat";
  spec.status = rt::FileStatus::Replace;
  spec.form = rt::Form::Unformatted;
  spec.access = rt::Access::Direct;
  spec.recl = 40;
  ASSERT_TRUE(rt::open_unit(41, spec).ok());
  std::vector<int32_t> rec{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, back(10);
  EXPECT_EQ(DARW00(1, 41, 2, rec.data(), 10), 0);
  EXPECT_EQ(DARW00(2, 41, 2, back.data(), 10), 0);
  EXPECT_EQ(back, rec);
  EXPECT_EQ(DARW00(2, 41, 5, back.data(), 10), -3);
  EXPECT_EQ(DARW00(3, 41, 1, back.data(), 10), -999);
  (void)rt::close_unit(41);
}

}  // namespace
}  // namespace tavik::support

namespace tavik::support {
namespace {

// A save file laid out at start-up: a sequential scratch unit of 100-word
// records, written, rewound and read back record by record.
TEST_F(DataHandlingTest, SaveFileRecords) {
  dhs = DataHandling{};
  dhs.safe.IW = datafile_testing::message_unit;
  int32_t NSF = 1, NWR = 0;
  const int32_t mnws[1] = {1}, mcdfu[2] = {7, 8}, units[1] = {0}, mnwsr[1] = {100}, msfu[1] = {44};
  OPEN00(30, 1, NSF, NWR, mnwsr, mnws, mcdfu, units, msfu);
  ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  const int32_t E = 19 * 2;
  EXPECT_EQ(W(E + pkt::SAVE_KIND), -1);  // a sequential ("tape") save file
  EXPECT_EQ(W(E + pkt::KMAX), sequential_file_limit);
  const int32_t u = W(E + pkt::INDF);
  EXPECT_EQ(W(u + ue::NWASY), 0);  // counting from the start
  std::vector<int32_t> rec(100), back(100);
  for (int r = 0; r < 3; ++r) {
    for (int32_t k = 0; k < 100; ++k) rec[k] = 1000 * r + k;
    EXPECT_EQ(ITPO00(u, rec.data()), 100);
  }
  EXPECT_EQ(W(u + ue::MXPHYS), 300);
  EXPECT_EQ(ITPB00(u), 0);
  EXPECT_EQ(W(u + ue::IPOS), 201);
  EXPECT_EQ(ITPR00(u), 0);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(ITPI00(u, back.data()), 100);
    EXPECT_EQ(back[5], 1000 * r + 5);
  }
  EXPECT_EQ(ITPI00(u, back.data()), -1);  // end of file: negative, never a word count
  EXPECT_NE(messages().find("Error reading on unit:"), std::string::npos);
  EXPECT_EQ(W(u + ue::NWASY), 600);
  (void)rt::close_unit(44);
}

}  // namespace
}  // namespace tavik::support

namespace tavik::support {
namespace {

TEST_F(DataHandlingTest, StartUpChecks) {
  struct Case {
    int32_t ncda, nmdf, unit, code;
  };
  // 201 CD-arrays; 26 MD-files; MD-file units with fewer than 10 CD-arrays.
  for (const Case c : {Case{201, 1, 0, -2}, Case{30, 26, 0, -3}, Case{5, 1, 12, -2}}) {
    dhs = DataHandling{};
    dhs.safe.IW = datafile_testing::message_unit;
    int32_t NSF = 0, NWR = 0;
    const std::vector<int32_t> mnws(26, 1), units(26, c.unit);
    const int32_t mcdfu[2] = {7, 8};
    OPEN00(c.ncda, c.nmdf, NSF, NWR, nullptr, mnws.data(), mcdfu, units.data(), nullptr);
    EXPECT_EQ(dhs.safe.IERR, c.code) << c.ncda << " " << c.nmdf;
  }
  const std::string m = messages();
  EXPECT_NE(m.find(" *** ERROR RETURN FROM OPEN00 ***"), std::string::npos);
  EXPECT_NE(m.find("     ENTERING OPEN00 : NCDA= 201 NMDF=   1"), std::string::npos) << m;
  // A buffer area too small for three buffers.
  dhs = DataHandling{};
  dhs.safe.IW = datafile_testing::message_unit;
  dhs.fil.LENGT = 2000;
  int32_t NSF = 0, NWR = 0;
  const int32_t mnws[1] = {1}, units[1] = {0}, mcdfu[2] = {7, 8};
  OPEN00(30, 1, NSF, NWR, nullptr, mnws, mcdfu, units, nullptr);
  EXPECT_EQ(dhs.safe.IERR, -1);
  EXPECT_NE(messages().find("WORDS TOO SMALL FOR BUFFER SIZE"), std::string::npos) << messages();
}

}  // namespace
}  // namespace tavik::support

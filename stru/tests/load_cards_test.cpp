// The load files' framing: names, the four forms decoding to the same
// cards, the byte layout of the framed forms, the switch of card writing
// and the previous file kept as ".bak".

#include "stru/load_cards.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "stru/load_files.hpp"
#include "stru/stru_state.hpp"
#include "testing/test_support.hpp"

namespace tavik::stru {
namespace {

using tavik::testing::read_all;
using tavik::testing::TempWorkdir;

struct Card {
  std::string name;
  std::vector<float> values;
  bool operator==(const Card&) const = default;
};

// The file holds IDENT, DATE with four text lines, a BEUSLO card of 9
// values and IEND.
void write_sample(bool LFORM, int32_t IACCESS, const std::string& stem) {
  stru_input_state.IACCESS = IACCESS;
  ASSERT_EQ(OPNBAK(load_file_unit, "", stem, ".FEM", "NEW", LFORM ? "FORMATTED" : "UNFORMATTED"),
            0);
  LoadCardWriter cards;
  int32_t LINO = 0, st = 0;
  std::vector<float> v(12);
  v = {1.0f, 7.0f, 0.0f, 0.0f};
  v.resize(12);
  WRCARD(cards, load_file_unit, LFORM, "IDENT", v, 4, LINO, st);
  ASSERT_EQ(st, 0);
  v = {1.0f, 0.0f, 4.0f, 72.0f};
  v.resize(12);
  WRCARD(cards, load_file_unit, LFORM, "DATE", v, 4, LINO, st);
  for (int k = 0; k < 4; ++k)
    WRCARD_TEXT(cards, load_file_unit, LFORM, "LINE " + std::to_string(k), LINO, st);
  v = {3.0f, 1.0f, 0.0f, 0.0f, 12.0f, 1.0f, 0.0f, 100.0f, -1.25e4f, 9.0f, 9.0f, 9.0f};
  WRCARD(cards, load_file_unit, LFORM, "BEUSLO", v, 9, LINO, st);
  EXPECT_EQ(v[9], 0.0f) << "padding to a multiple of four";
  v = {0.0f};
  v.resize(4);
  WRCARD(cards, load_file_unit, LFORM, "IEND", v, 1, LINO, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(LINO, 10);
  ASSERT_TRUE(rt::close_unit(load_file_unit).ok());
}

float get_float(const std::string& b, size_t at) {
  float f = 0;
  std::memcpy(&f, b.data() + at, 4);
  return f;
}

// Card lines back from each form: (name or blank, four values) and text lines.
std::vector<Card> decode(bool LFORM, int32_t IACCESS, const std::string& file) {
  std::vector<Card> out;
  auto add = [&](const std::string& name, std::vector<float> v) { out.push_back({name, v}); };
  if (LFORM) {
    for (const std::string& l : tavik::testing::read_lines(file)) {
      if (l.rfind("LINE", 0) != 0) {
        std::vector<float> v;
        for (int k = 0; k < 4; ++k) v.push_back(std::stof(l.substr(8 + 16 * k, 16)));
        add(l.substr(0, 8), v);
      } else {
        add("TEXT:" + l, {});
      }
    }
    return out;
  }
  const std::string b = read_all(file);
  size_t at = 0;
  if (IACCESS != 0) {
    EXPECT_EQ(static_cast<unsigned char>(b.front()), 75u);
    EXPECT_EQ(static_cast<unsigned char>(b.back()), 130u);
    at = 1;
  }
  const size_t end = IACCESS != 0 ? b.size() - 1 : b.size();
  while (at < end) {
    size_t len = 0;
    if (IACCESS == 0) {
      int32_t n = 0;
      std::memcpy(&n, b.data() + at, 4);
      len = static_cast<size_t>(n);
      at += 4;
    } else {
      len = static_cast<unsigned char>(b[at]);
      at += 1;
    }
    const std::string rec = b.substr(at, len);
    if (len == 24) {
      add(rec.substr(0, 8),
          {get_float(rec, 8), get_float(rec, 12), get_float(rec, 16), get_float(rec, 20)});
    } else {
      add("TEXT:" + rec, {});
    }
    at += len;
    if (IACCESS == 0) {
      int32_t n = 0;
      std::memcpy(&n, b.data() + at, 4);
      EXPECT_EQ(static_cast<size_t>(n), len);
      at += 4;
    } else {
      EXPECT_EQ(static_cast<unsigned char>(b[at]), len);
      at += 1;
    }
  }
  return out;
}

TEST(LoadCards, TheFourFormsDecodeToTheSameCards) {
  TempWorkdir dir("load_cards");
  write_sample(true, 0, "F");
  write_sample(false, 0, "Q");
  write_sample(false, 1, "D");
  write_sample(false, 2, "S");
  const std::vector<Card> f = decode(true, 0, "F.FEM");
  ASSERT_EQ(f.size(), 10u);
  EXPECT_EQ(f[0].name, "IDENT   ");
  EXPECT_EQ(f[2].name, "TEXT:LINE 0" + std::string(66, ' '));
  EXPECT_EQ(f[6].values, (std::vector<float>{3, 1, 0, 0}));
  EXPECT_EQ(f[7].values, (std::vector<float>{12, 1, 0, 100}));
  EXPECT_EQ(f[8].name, "        ");
  EXPECT_EQ(f[8].values, (std::vector<float>{-1.25e4f, 0, 0, 0}));
  EXPECT_EQ(decode(false, 0, "Q.FEM"), f);
  EXPECT_EQ(decode(false, 1, "D.FEM"), f);
  EXPECT_EQ(decode(false, 2, "S.FEM"), f);
  EXPECT_EQ(read_all("D.FEM"), read_all("S.FEM")) << "direct and stream hold the same bytes";

  // The formatted value fields: E16.8, the DATE card scaled by one digit.
  const auto lines = tavik::testing::read_lines("F.FEM");
  EXPECT_EQ(lines[0].substr(8, 16), "  0.10000000E+01");
  EXPECT_EQ(lines[1].substr(8, 16), "  1.00000000E+00");
}

TEST(LoadCards, HeaderOnlyStreamFileIs376Bytes) {
  TempWorkdir dir("load_cards_376");
  stru_input_state.IACCESS = 2;
  ASSERT_EQ(OPNBAK(load_file_unit, "", "L1", ".FEM", "NEW", "UNFORMATTED"), 0);
  LoadCardWriter cards;
  int32_t LINO = 0, st = 0;
  std::vector<float> v{1, 1, 0, 0};
  WRCARD(cards, load_file_unit, false, "IDENT", v, 4, LINO, st);
  v = {1, 0, 4, 72};
  WRCARD(cards, load_file_unit, false, "DATE", v, 4, LINO, st);
  for (int k = 0; k < 4; ++k) WRCARD_TEXT(cards, load_file_unit, false, "", LINO, st);
  // Card writing off: nothing written, LINO unchanged.
  WRCARD(cards, -1, false, "", v, 0, LINO, st);
  WRCARD(cards, load_file_unit, false, "BEUSLO", v, 4, LINO, st);
  EXPECT_EQ(st, 0);
  WRCARD(cards, -2, false, "", v, 0, LINO, st);
  EXPECT_EQ(LINO, 6);
  v = {0, 0, 0, 0};
  WRCARD(cards, load_file_unit, false, "IEND", v, 1, LINO, st);
  ASSERT_TRUE(rt::close_unit(load_file_unit).ok());
  const std::string b = read_all("L1.FEM");
  ASSERT_EQ(b.size(), 376u);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 75u);
  EXPECT_EQ(static_cast<unsigned char>(b[1]), 24u);
  EXPECT_EQ(static_cast<unsigned char>(b[375]), 130u);
  EXPECT_EQ(static_cast<unsigned char>(b[374]), 24u);
}

// Each writer has its own switch and buffers: cards switched off in one
// leave another's written, and a writer that goes while its file is open
// leaves the file every card it took (the unit keeps no buffer of it).
TEST(LoadCards, TwoWritersSideBySideShareNoState) {
  TempWorkdir dir("load_cards_two_writers");
  stru_input_state.IACCESS = 2;
  LoadCardWriter silent;
  int32_t LINO = 0, st = 0;
  std::vector<float> v{1, 1, 0, 0};
  WRCARD(silent, -1, false, "", v, 0, LINO, st);
  ASSERT_EQ(OPNBAK(load_file_unit, "", "L1", ".FEM", "NEW", "UNFORMATTED"), 0);
  {
    LoadCardWriter cards;
    WRCARD(cards, load_file_unit, false, "IDENT", v, 4, LINO, st);
    EXPECT_EQ(st, 0);
  }
  WRCARD(silent, load_file_unit, false, "IEND", v, 1, LINO, st);
  EXPECT_EQ(LINO, 1);
  ASSERT_TRUE(rt::close_unit(load_file_unit).ok());
  EXPECT_EQ(read_all("L1.FEM").size(), 1u + 26u);
}

TEST(LoadCards, FileNamesFromNumbers) {
  struct Case {
    const char* prefix;
    int32_t number;
    const char* name;
    int32_t status;
  } cases[] = {{"S", 7, "S7      ", 0},
               {"L", -5, "L-5     ", 0},
               {"S", 9999999, "S9999999", 0},
               {"S", 10000000, "        ", -1}};
  for (const Case& c : cases) {
    std::string name;
    int32_t status = 0;
    FILNUM(c.prefix, c.number, name, status);
    EXPECT_EQ(name, c.name) << c.number;
    EXPECT_EQ(status, c.status) << c.number;
  }
}

TEST(LoadCards, ASecondFileKeepsThePreviousAsBak) {
  TempWorkdir dir("load_cards_bak");
  stru_input_state.IACCESS = 2;
  auto one_file = [](float n) {
    ASSERT_EQ(OPNBAK(load_file_unit, "", "L1", ".FEM", "NEW", "UNFORMATTED"), 0);
    LoadCardWriter cards;
    int32_t LINO = 0, st = 0;
    std::vector<float> v{1, n, 0, 0};
    WRCARD(cards, load_file_unit, false, "IDENT", v, 4, LINO, st);
    ASSERT_TRUE(rt::close_unit(load_file_unit).ok());
  };
  // Written in place, and held until the run completes.
  one_file(1);
  one_file(2);
  EXPECT_EQ(get_float(read_all("L1.FEM.bak"), 2 + 12), 1.0f);
  rt::hold_outputs();
  one_file(3);
  EXPECT_EQ(get_float(read_all("L1.FEM.bak"), 2 + 12), 1.0f) << "nothing moves before the commit";
  ASSERT_TRUE(rt::commit_outputs().ok());
  EXPECT_EQ(get_float(read_all("L1.FEM.bak"), 2 + 12), 2.0f);
  EXPECT_EQ(get_float(read_all("L1.FEM"), 2 + 12), 3.0f);
}

// Stream cards far beyond one block of the card buffer, a text line among
// them: the file holds every line in order however it ends, without IEND.
// The expected bytes are framed here by hand.
std::string framed_cards(int n, std::string_view text_after, int text_at) {
  std::string want;
  for (int k = 1; k <= n; ++k) {
    const std::array<float, 12> v{1, 1, 0, 0, float(k), 4, 0, 1, 0.5f * k, 0.5f * k, 0.5f * k, 0};
    for (int line = 0; line < 3; ++line) {
      want += char(24);
      want += line == 0 ? "BEUSLO  " : "        ";
      want.append(reinterpret_cast<const char*>(v.data() + 4 * line), 16);
      want += char(24);
    }
    if (k == text_at) {
      want += char(72);
      want += rt::fixed(text_after, 72);
      want += char(72);
    }
  }
  return want;
}

int write_cards(LoadCardWriter& cards, int n, int text_at) {
  int32_t LINO = 0, st = 0, failed = 0;
  for (int k = 1; k <= n; ++k) {
    std::vector<float> v{1, 1, 0, 0, float(k), 4, 0, 1, 0.5f * k, 0.5f * k, 0.5f * k, 9};
    WRCARD(cards, load_file_unit, false, "BEUSLO", v, 11, LINO, st);
    if (st != 0) ++failed;
    if (k == text_at) WRCARD_TEXT(cards, load_file_unit, false, "A TEXT LINE", LINO, st);
  }
  return failed;
}

TEST(LoadCards, StreamCardsAreAllInTheFileHoweverItIsClosed) {
  TempWorkdir dir("load_cards_closed");
  stru_input_state.IACCESS = 2;
  const int n = 4000, text_at = 1234;
  const std::string want = framed_cards(n, "A TEXT LINE", text_at);
  enum class End { Close, CommitOne, CommitAll, CloseAll };
  for (End end : {End::Close, End::CommitOne, End::CommitAll, End::CloseAll}) {
    SCOPED_TRACE(int(end));
    if (end == End::CommitOne || end == End::CommitAll) rt::hold_outputs();
    ASSERT_EQ(OPNBAK(load_file_unit, "", "L1", ".FEM", "NEW", "UNFORMATTED"), 0);
    LoadCardWriter cards;
    EXPECT_EQ(write_cards(cards, n, text_at), 0);
    // A statement on the unit sees every card written so far.
    EXPECT_EQ(rt::inquire_unit(load_file_unit).pos, int64_t(want.size()) + 1);
    switch (end) {
      case End::Close:
        ASSERT_TRUE(rt::close_unit(load_file_unit).ok());
        break;
      case End::CommitOne:
        ASSERT_TRUE(rt::commit_output(load_file_unit).ok());
        break;
      case End::CommitAll:
        ASSERT_TRUE(rt::commit_outputs().ok());
        break;
      case End::CloseAll:
        ASSERT_TRUE(rt::close_all().ok());
        break;
    }
    if (end == End::CommitOne) {
      ASSERT_TRUE(rt::commit_outputs().ok());
    }
    EXPECT_EQ(read_all("L1.FEM"), want);
  }
}

// A disk that fills while the cards are written: the failure is reported
// (by a card or at the latest by the close) and the previous file stays.
TEST(LoadCards, AFullDiskAmongStreamCardsKeepsThePreviousFile) {
  TempWorkdir dir("load_cards_full");
  stru_input_state.IACCESS = 2;
  ASSERT_EQ(OPNBAK(load_file_unit, "", "L1", ".FEM", "NEW", "UNFORMATTED"), 0);
  LoadCardWriter cards;
  EXPECT_EQ(write_cards(cards, 10, 0), 0);
  ASSERT_TRUE(rt::close_unit(load_file_unit).ok());
  const std::string previous = read_all("L1.FEM");
  for (int64_t room : {int64_t(0), int64_t(100000)}) {
    rt::hold_outputs();
    rt::inject_write_failure({room, "L1.FEM", ENOSPC});
    ASSERT_EQ(OPNBAK(load_file_unit, "", "L1", ".FEM", "NEW", "UNFORMATTED"), 0);
    const int failed = write_cards(cards, 4000, 0);
    EXPECT_GT(failed, 0) << "a card of a full disk reports it";
    const rt::IoStatus closed = rt::close_unit(load_file_unit);
    EXPECT_FALSE(closed.ok());
    EXPECT_NE(closed.message.find("No space left on device"), std::string::npos) << closed.message;
    rt::inject_write_failure({-1, "", ENOSPC});
    EXPECT_FALSE(rt::commit_outputs().ok());
    EXPECT_EQ(read_all("L1.FEM"), previous) << room;
  }
}

}  // namespace
}  // namespace tavik::stru

namespace tavik::stru {
namespace {

// The load-case table of two occurrences, two headings and two wave
// lengths: the gravity cases 1 and 2, then the dynamic cases 1 to 8 with
// the occurrence fastest, then the wave length, then the heading.
TEST(LoadCaseTable, NumbersRunOccurrenceThenLengthThenHeading) {
  TempWorkdir dir("load_case_table");
  rt::OpenSpec spec;
  spec.file = "table.txt";
  spec.status = rt::FileStatus::Replace;
  ASSERT_TRUE(rt::open_unit(70, spec).ok());
  PRLCAS(2, 2, 2, 0, 0, 1, 1, 0, 1, 1, 70);
  ASSERT_TRUE(rt::close_unit(70).ok());
  std::vector<std::array<int, 4>> gra, dyn;  // case, occurrence, heading, length
  for (const std::string& l : tavik::testing::read_lines("table.txt")) {
    if (l.size() < 20) continue;
    const std::string kind = l.substr(8, 12);
    if (kind == "     GRA    ")
      gra.push_back({std::stoi(l.substr(1, 7)), std::stoi(l.substr(20, 5)), 0, 0});
    if (kind == "     DYN-ACC")
      dyn.push_back({std::stoi(l.substr(1, 7)), std::stoi(l.substr(20, 5)),
                     std::stoi(l.substr(25, 9)), std::stoi(l.substr(34, 6))});
  }
  EXPECT_EQ(gra, (std::vector<std::array<int, 4>>{{1, 1, 0, 0}, {2, 2, 0, 0}}));
  const std::vector<std::array<int, 4>> expected = {{1, 1, 1, 1}, {2, 2, 1, 1}, {3, 1, 1, 2},
                                                    {4, 2, 1, 2}, {5, 1, 2, 1}, {6, 2, 2, 1},
                                                    {7, 1, 2, 2}, {8, 2, 2, 2}};
  EXPECT_EQ(dyn, expected);
}

}  // namespace
}  // namespace tavik::stru

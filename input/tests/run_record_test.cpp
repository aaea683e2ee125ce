#include "input/run_record.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>

#include "input/journal_setup_record.hpp"
#include "input/series_marks.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::input {
namespace {

using tavik::testing::read_all;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

std::span<const std::byte> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

// A real is written in its shortest exact form: read back it is the same
// float, so a value typed the same way in two inputs compares equal.
TEST(RunRecord, RealsRoundTripExactly) {
  for (const float v : {0.1f, 0.4f, 9.80665f, 1.0e-30f, -3.5f, 100.0f, 1.0f / 3.0f}) {
    const std::string t = value_text(v);
    float back = 0.0f;
    std::from_chars(t.data(), t.data() + t.size(), back);
    EXPECT_EQ(back, v) << t;
  }
  EXPECT_EQ(value_text(0.1f), "0.1");
  EXPECT_EQ(value_text(true), "T");
}

// Differences name the member, and in an array the item; names that one
// side lacks (a value a later build records) are passed over.
TEST(RunRecord, FirstDifferenceNamesTheMemberAndItem) {
  RunValues a, b;
  add_value(a, "TSTEP", "0.1");
  add_values(a, "PERIOD", std::span<const float>(std::vector<float>{8.0f, 10.0f}));
  add_value(a, "ONLY_RECORDED", "1");
  add_value(b, "TSTEP", "0.1");
  add_values(b, "PERIOD", std::span<const float>(std::vector<float>{8.0f, 10.0f}));
  add_value(b, "ONLY_NOW", "2");
  EXPECT_FALSE(first_difference(a, b).has_value());

  b[1].value = "8 12";
  auto d = first_difference(a, b);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->member, "PERIOD(2)");
  EXPECT_EQ(d->recorded, "10");
  EXPECT_EQ(d->now, "12");

  b[1].value = "8";  // one component fewer
  d = first_difference(a, b);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->member, "PERIOD(2)");
  EXPECT_EQ(d->now, "(none)");

  b[0].value = "0.2";  // the first member in this run's order is named
  EXPECT_EQ(first_difference(a, b)->member, "TSTEP");
}

// The fingerprint of a file is that of its bytes; one byte changed changes
// it; the same bytes cut into other records give another record fingerprint.
TEST(RunRecord, FingerprintsFollowTheContents) {
  TempWorkdir wd("run_record_fingerprint");
  const std::string text = "Version 2.0\nbox\n  1   'o'\n";
  write_file("a.ssg", text);
  ContentFingerprint f;
  f.add(bytes_of(text));
  EXPECT_EQ(file_fingerprint("a.ssg  "), f.text());
  EXPECT_EQ(f.text().substr(0, 3), std::to_string(text.size()) + " ");
  std::string other = text;
  other[15] = '0';
  write_file("b.ssg", other);
  EXPECT_NE(file_fingerprint("b.ssg"), f.text());
  EXPECT_FALSE(file_fingerprint("missing.ssg").has_value());

  ContentFingerprint one, two;
  one.add_record(bytes_of("abcd"));
  two.add_record(bytes_of("ab"));
  two.add_record(bytes_of("cd"));
  EXPECT_NE(one.text(), two.text());
}

// A marks file with the run's values reads back whole; the block of an
// earlier build (no values) reads back with none.
TEST(RunRecord, SeriesMarksCarryTheRunsValues) {
  TempWorkdir wd("run_record_marks");
  SeriesMarkBlock now{300, {{"a.mot", 4096}}, RunValues{{"TSTEP", "0.1"}, {"MFFB", "1 1 0 1 1 1"}}};
  SeriesMarkBlock old{200, {{"a.mot", 2048}}, std::nullopt};
  SeriesMarkBlock empty{100, {}, RunValues{{"RESTART_FILE", "120 00ff00ff00ff00ff"}}};
  write_file("ship.restar.series", format_series_marks({now, old, empty}));
  const auto blocks = read_series_marks("ship.restar");
  ASSERT_TRUE(blocks.has_value());
  ASSERT_EQ(blocks->size(), 3u);
  EXPECT_EQ((*blocks)[0].marks[0].bytes, 4096);
  ASSERT_TRUE((*blocks)[0].values.has_value());
  ASSERT_EQ((*blocks)[0].values->size(), 2u);
  EXPECT_EQ((*blocks)[0].values->at(1).value, "1 1 0 1 1 1");
  EXPECT_FALSE((*blocks)[1].values.has_value());
  EXPECT_EQ((*blocks)[1].marks[0].bytes, 2048);
  ASSERT_TRUE((*blocks)[2].values.has_value());
  EXPECT_EQ((*blocks)[2].values->at(0).name, "RESTART_FILE");
  // A block cut short in its values is no marks file.
  std::string text = read_all("ship.restar.series");
  write_file("ship.restar.series", text.substr(0, text.find("MFFB")));
  EXPECT_TRUE(read_series_marks("ship.restar")->empty());
  EXPECT_FALSE(read_series_marks("none.restar").has_value());
}

// The set-up record reads back as written; every depth <= 0 is deep water.
TEST(RunRecord, JournalSetupRecordRoundTrip) {
  TempWorkdir wd("run_record_setup");
  write_file("hull.ssg", "Version 2.0\nhull\n  1   'o'\n");
  EXPECT_EQ(journal_setup_record_name("runs/hull   "), "runs/hull.jousetup");
  const RunValues v = journal_setup_values(100.0f, -1.0f, 1, 1, "hull.ssg", "0");
  EXPECT_FALSE(
      first_difference(v, journal_setup_values(100.0f, 0.0f, 1, 1, "hull.ssg", "0")).has_value());
  EXPECT_EQ(first_difference(v, journal_setup_values(100.0f, 30.0f, 1, 1, "hull.ssg", "0"))->member,
            "SEA_DEPTH");
  // The influence solution's form goes by the sign of INFINVS: factors for
  // every positive value, the complete operator for every negative one.
  EXPECT_FALSE(
      first_difference(v, journal_setup_values(100.0f, 0.0f, 3, 1, "hull.ssg", "0")).has_value());
  EXPECT_EQ(first_difference(v, journal_setup_values(100.0f, 0.0f, -1, 1, "hull.ssg", "0"))->member,
            "INFINVS");
  EXPECT_EQ(first_difference(v, journal_setup_values(100.0f, 0.0f, 0, 1, "hull.ssg", "0"))->member,
            "INFINVS");
  EXPECT_EQ(find_value(v, "FILE_FS"), nullptr);
  const int32_t unit = 77;
  ASSERT_TRUE(write_journal_setup_record(unit, "hull", v).ok());
  const auto back = read_journal_setup_record("hull");
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_EQ((*back)[i].name, v[i].name);
    EXPECT_EQ((*back)[i].value, v[i].value);
  }
  EXPECT_FALSE(read_journal_setup_record("other").has_value());
  (void)rt::close_all();
}

}  // namespace
}  // namespace tavik::input

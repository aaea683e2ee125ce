// Namelist DEFAULT_VALUES: reading with the ".inp" fallback and the extension
// merge, the prompt routines, and the defaults file written back.

#include "mesh/defaults.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::mesh {
namespace {

using tavik::testing::read_lines;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

std::string name200(const char* s) {
  return rt::fixed(s, 200);
}

DefaultsReadResult read_from(const char* input, std::string& output, MeshParameters& p,
                             const char* ext = "") {
  return read_default_values(6, 13, 12, name200(input), output, name200(ext), p);
}

TEST(Defaults, ReadsTheGroupAndKeepsAnglesInRadians) {
  TempWorkdir dir;
  write_file("defaults",
             "&DEFAULT_VALUES FILNAM='hull.pln', HEEL=2.0, NBX(3)=7, MINWK=-5,"
             " ROTATE_FIRST=T, BASELINE=0.5 /\n");
  MeshParameters p;
  p.RAD = 99.0f;  // built-in defaults come first
  std::string out = name200("defaults");
  EXPECT_EQ(read_from("defaults", out, p).error_flag, 0);
  EXPECT_EQ(rt::trim_right(p.FILNAM), "hull.pln");
  EXPECT_FLOAT_EQ(p.HEEL, 2.0f / 57.29578f);
  EXPECT_EQ(p.NBX(3), 7);
  EXPECT_EQ(p.NBX(2), 40);
  EXPECT_EQ(p.NBZ(250), 12);
  EXPECT_EQ(p.MINWK, -5);
  EXPECT_TRUE(p.ROTATE_FIRST);
  EXPECT_FLOAT_EQ(p.BASELINE, 0.5f);
  EXPECT_FLOAT_EQ(p.RAD, 5.0f);
  EXPECT_EQ(rt::trim_right(out), "defaults");
}

TEST(Defaults, FallsBackToTheInpFileAndRewritesThatOne) {
  TempWorkdir dir;
  write_file("defaults.inp", "&DEFAULT_VALUES KUTTA=0 /\n");
  MeshParameters p;
  std::string out = name200("defaults");
  EXPECT_EQ(read_from("defaults", out, p).error_flag, 0);
  EXPECT_EQ(p.KUTTA, 0);
  EXPECT_EQ(rt::trim_right(out), "defaults.inp");
  // OUTPUT naming another file is left alone.
  std::string other = name200("new");
  EXPECT_EQ(read_from("defaults", other, p).error_flag, 0);
  EXPECT_EQ(rt::trim_right(other), "new");
}

TEST(Defaults, ReadFailuresSetTheErrorFlag) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
  } cases[] = {{"no file", nullptr},
               {"unknown member", "&DEFAULT_VALUES NOSUCH=1 /\n"},
               {"bad value", "&DEFAULT_VALUES NBX(1)=abc /\n"},
               {"no group", "just text\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkdir dir;
    if (c.text) write_file("defaults", c.text);
    MeshParameters p;
    std::string out = name200("defaults");
    EXPECT_EQ(read_from("defaults", out, p).error_flag, 1);
  }
}

TEST(Defaults, ExtensionFileIsMergedIntoTheGroup) {
  TempWorkdir dir;
  write_file("defaults", "&DEFAULT_VALUES\n NBX=30\n/\nafter the group\n");
  write_file("defaultsext", " KUTTA=0\n");
  MeshParameters p;
  std::string out = name200("defaults");
  EXPECT_EQ(read_from("defaults", out, p, "defaultsext").error_flag, 0);
  EXPECT_EQ(p.KUTTA, 0);
  EXPECT_EQ(p.NBX(1), 30);
  const auto lines = read_lines("defaults");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(rt::trim_right(lines[2]), " KUTTA=0");
  EXPECT_EQ(lines[3], "/");

  // Without a "/" line there is nothing to merge into: an error, not a hang.
  write_file("defaults", "&DEFAULT_VALUES NBX=30\n");
  EXPECT_EQ(read_from("defaults", out, p, "defaultsext").error_flag, 1);
}

// Answers come from unit 5, opened here on a file of answer lines.
void answers(const std::string& text) {
  write_file("answers", text);
  rt::OpenSpec open_spec;
  open_spec.file = "answers";
  open_spec.status = rt::FileStatus::Old;
  ASSERT_TRUE(rt::open_unit(5, open_spec).ok());
}

TEST(Defaults, PromptAnswersAndTheirDefaults) {
  TempWorkdir dir;
  answers("\n7\n/\nabc\n\n2.5\n/\n");
  EXPECT_EQ(ask_int_default(5, 6, 3), 3);  // empty line
  EXPECT_EQ(ask_int_default(5, 6, 3), 7);
  EXPECT_EQ(ask_int_default(5, 6, 3), 0);  // a lone slash ends the list before any value
  EXPECT_EQ(ask_int_default(5, 6, 3), 3);  // unreadable
  EXPECT_FLOAT_EQ(ask_real_default(5, 6, 1.5f), 1.5f);
  EXPECT_FLOAT_EQ(ask_real_default(5, 6, 1.5f), 2.5f);
  EXPECT_FLOAT_EQ(ask_real_default(5, 6, 1.5f), 0.0f);
  // The end of the answers stops the run instead of looping on the default.
  EXPECT_EQ(tavik::testing::stop_status([] { ask_int_default(5, 6, 1); }), 2);
}

TEST(Defaults, TextPromptShowsALongDefaultCut) {
  TempWorkdir dir;
  tavik::testing::open_output(6, "listing");
  answers("\n  spaced\n");
  const std::string def = rt::fixed(std::string(70, 'a'), 200);
  EXPECT_EQ(ask_text_default(5, 6, def), def);
  EXPECT_EQ(rt::trim_right(ask_text_default(5, 6, def)), "  spaced");
  (void)rt::close_unit(6);
  const auto lines = read_lines("listing");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "/default=" + std::string(56, 'a') + " .../");
}

TEST(Defaults, WrittenFileReadsBackWithoutBaseline) {
  TempWorkdir dir;
  MeshParameters p;
  p.FILNAM = name200("hull.pln");
  p.HEEL = 2.0f / 57.29578f;
  p.NBX(2) = 30;
  p.BASELINE = 0.5f;
  p.USE_TRANSLATION = true;
  ASSERT_TRUE(write_default_values(12, "out.inp", p).ok());
  EXPECT_FLOAT_EQ(p.HEEL, 2.0f / 57.29578f);  // memory keeps radians
  for (const auto& l : read_lines("out.inp")) EXPECT_EQ(l.find("BASELINE"), std::string::npos);
  MeshParameters q;
  std::string out = name200("out.inp");
  ASSERT_EQ(read_from("out.inp", out, q).error_flag, 0);
  EXPECT_EQ(rt::trim_right(q.FILNAM), "hull.pln");
  EXPECT_NEAR(q.HEEL, p.HEEL, 1e-6f);
  EXPECT_EQ(q.NBX(2), 30);
  EXPECT_EQ(q.NBX(250), 40);
  EXPECT_TRUE(q.USE_TRANSLATION);
  EXPECT_FLOAT_EQ(q.BASELINE, 0.0f);
}

TEST(Defaults, DialogueOffersThePreviousPatchCountForAZero) {
  TempWorkdir dir;
  tavik::testing::open_output(6, "listing");
  answers(std::string(120, '\n'));
  MeshParameters p;
  p.NBX(2) = 30;
  p.NBX(3) = 0;
  p.ROTATE_FIRST = true;
  MeshRun run;
  ask_mesh_parameters(5, 6, 3, p, run);
  EXPECT_EQ(p.NBX(3), 30);
  EXPECT_FALSE(p.ROTATE_FIRST);  // the order prompt offers 0, not the namelist value
  (void)rt::close_unit(6);
  int body_lines = 0;
  for (const auto& l : read_lines("listing"))
    body_lines += l.find("Body part no.") != std::string::npos;
  EXPECT_EQ(body_lines, 3);
}

}  // namespace
}  // namespace tavik::mesh

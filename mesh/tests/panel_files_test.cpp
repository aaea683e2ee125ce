// The writers that turn a sheet file into the panel file and the panel
// models, compared byte for byte with files laid out by hand from the record
// descriptions (tests/data/panel_files), and the sheet-file records they read.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mesh/mesh_driver.hpp"
#include "mesh/panel_file.hpp"
#include "mesh/panel_model.hpp"
#include "mesh/sheet_writer.hpp"
#include "testing/test_support.hpp"

namespace tavik::mesh {
namespace {

namespace fs = std::filesystem;
using tavik::testing::read_all;
using tavik::testing::TempWorkdir;

const fs::path data = fs::path(TAVIK_TEST_DATA) / "panel_files";

std::string expected(const std::string& name) {
  return read_all((data / name).string());
}

// A half mesh of a 2 x 1 hull sheet and a 1 x 1 free-surface sheet.
TEST(PanelFiles, TwoSheetHalfMeshMatchesTheLaidOutFiles) {
  TempWorkdir dir;
  fs::copy_file(data / "two.ssg", "two.ssg");
  int32_t status = 0;
  write_geo_file(20, "two.ssg", 21, "two.geo", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_all("two.geo"), expected("two.geo"));

  const Placement none{};
  write_panel_fem(20, "two.ssg", 21, hull_sheet_type, 7302, none, status);
  write_panel_fem(20, "two.ssg", 21, free_surface_sheet_type, 7303, none, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_all("T7302.FEM"), expected("T7302.FEM"));
  EXPECT_EQ(read_all("T7303.FEM"), expected("T7303.FEM"));

  EXPECT_TRUE(write_hierarchy_t7310("two.ssg", 21, 7310, 1));
  EXPECT_TRUE(write_hierarchy_t7320("two.ssg", 21, 7320));
  EXPECT_EQ(read_all("T7310.FEM"), expected("T7310_mirrored.FEM"));
  EXPECT_EQ(read_all("T7320.FEM"), expected("T7320.FEM"));
}

TEST(PanelFiles, ModelNodesReturnToHullCoordinates) {
  TempWorkdir dir;
  fs::copy_file(data / "two.ssg", "two.ssg");
  // A pure translation: the node of the loading-condition frame plus the origin.
  int32_t status = 0;
  write_panel_fem(20, "two.ssg", 21, hull_sheet_type, 7302, {50.0f, 0.0f, 2.0f}, status);
  const auto lines = tavik::testing::read_lines("T7302.FEM");
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[2], "GCOORD    1.00000000E+00  5.00000000E+01  1.00000000E+00  1.00000000E+00");
}

TEST(PanelFiles, HierarchyWithoutMirrorHasThreeTransformsAndFourRecords) {
  TempWorkdir dir;
  EXPECT_TRUE(write_hierarchy_t7310("run1.ssg", 21, 7310, 0));
  int tran = 0, hier = 0;
  for (const auto& l : tavik::testing::read_lines("T7310.FEM")) {
    tran += l.rfind("HSUPTRAN", 0) == 0;
    hier += l.rfind("HIERARCH", 0) == 0;
  }
  EXPECT_EQ(tran, 3);
  EXPECT_EQ(hier, 4);
}

TEST(PanelFiles, NamesFollowThePrefixAndTheSheetFileDirectory) {
  struct Case {
    const char* sheet;
    const char* model;
  } cases[] = {{"run1.ssg", "T7302.FEM"},
               {"out/run1.ssg", "out/T7302.FEM"},
               {"c:\\work\\run1.ssg", "c:\\work\\T7302.FEM"},
               {"a\\b/run1.ssg", "a\\b/T7302.FEM"}};
  for (const auto& c : cases) EXPECT_EQ(panel_model_file_name(c.sheet, 7302), c.model) << c.sheet;

  const MeshFileNames n = mesh_file_names("run1");
  EXPECT_EQ(n.ssg, "run1.ssg");
  EXPECT_EQ(n.dry_ssg, "run1_dry.ssg");
  EXPECT_EQ(n.geo, "run1.geo");
  EXPECT_EQ(n.dry_geo, "run1_dry.geo");
  EXPECT_EQ(mesh_file_names("").ssg, ".ssg");
  EXPECT_EQ(mesh_file_names(std::string(300, 'p')).ssg, std::string(196, 'p') + ".ssg");
}

TEST(SheetRecords, LayoutsOfTheFixedRecords) {
  EXPECT_EQ(ssg_point_record(0.0f, -1.5f, 12.345678f),
            "  0.000000E+00   -1.500000E+00    1.234568E+01   ");
  EXPECT_EQ(ssg_point_record(0.0f, 0.0f, 0.0f).size(), 49u);
  EXPECT_EQ(ssg_kutta_record({1234, 5, 4, 77, 78, 3, 3}), "    1234  5  4      77      78  3  3");
  struct TitleCase {
    const char* name;
    const char* title;
  } titles[] = {{"run1.ssg", "run1"}, {".ssg", ""}, {"./a/run1.ssg", "/a/run1"}, {"ab", ""}};
  for (const auto& t : titles) EXPECT_EQ(ssg_title(t.name), t.title) << t.name;
}

TEST(SheetRecords, TruncatedSheetFileIsReportedNotRead) {
  TempWorkdir dir;
  tavik::testing::write_file("cut.ssg",
                             "Version 2.0\ncut\n  0\n 1\n 0 0 0 0 0 0\n F\n 1 1 2 1\n"
                             " 0 0 0\n 1 0 0\n");
  SsgContents c;
  std::string error;
  EXPECT_FALSE(read_ssg_file(20, "cut.ssg", c, error));
  EXPECT_NE(error.find("sheet 1 point 3"), std::string::npos) << error;
  int32_t status = 0;
  write_geo_file(20, "cut.ssg", 21, "cut.geo", status);
  EXPECT_EQ(status, status_writer_failed);
  EXPECT_FALSE(fs::exists("cut.geo"));
}

}  // namespace
}  // namespace tavik::mesh

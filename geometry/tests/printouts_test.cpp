/*
 * Runs the report printers on a captured unit and compares the lines they write with literal text,
 * so a change of column, digit or blank line fails a test. The expected numbers come from a 10 x 4
 * x 2 box barge, held non-dimensionally for a length scale of 2, so lengths print doubled, areas
 * times 4 and volumes times 8. Some tests build the inputs by hand; others read the barge's sheet
 * file first, and one carries the result through the hydrostatics to the printout. The last test
 * makes the unit unwritable and checks the stop status and error message.
 */
#include "geometry/printouts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/hydrostatics.hpp"
#include "geometry/sheet_file.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

using tavik::testing::CapturedUnit;
using tavik::testing::stop_status;
using tavik::testing::TempWorkdir;

constexpr int32_t out_unit = 41;
// The rule fills columns 10 to 67.
const std::string dashes = std::string(9, ' ') + std::string(58, '-');

std::string pad(int n) {
  return std::string(n, ' ');
}
// Labels are 28 characters and values 12, so after the 18 blanks a number ends in column 58 and
// any suffix such as " (roll)" follows it.
std::string value_line(const std::string& label, const std::string& value,
                       const std::string& suffix = "") {
  return pad(18) + label + value + suffix;
}

// The sheet table of the box barge file: title, one line per sheet.
TEST(PrintGridInfo, BoxBargeTable) {
  PANEL_ARRAYS pa;
  PanelModelSizes s;
  // The sizes must cover the file: five sheets with 3 x 84 + 2 x 49 = 350 nodes, which fits in
  // 500.
  s.max_sheets = 5;
  s.nodes = 500;
  s.positions = 500;
  size_panel_arrays(pa, s);
  rt::OpenSpec open_spec;
  open_spec.file = std::string(TAVIK_TEST_DATA) + "/box_barge.ssg";
  open_spec.status = rt::FileStatus::Old;
  // The reader takes a unit number, not a path, so the file has to be open on unit 20 before the
  // call.
  ASSERT_TRUE(rt::open_unit(20, open_spec).ok());
  SheetFileModel m;
  read_sheet_file({}, 20, m, pa);
  ASSERT_EQ(m.status, 0);

  // Declared before the capture, so it is destroyed after it: the capture's file lies in this
  // directory.
  const TempWorkdir wd("geometry");
  CapturedUnit out(out_unit, wd.dir() / "grid.txt");
  print_grid_info(out_unit, m.title, m.nsheet, pa.NP1, pa.NP2, pa.NP, pa.KP, pa.MP);
  // NP is the product of the two node counts: 12 x 7 = 84 for the first three sheets, 7 x 7 = 49
  // for the last two.
  const std::vector<std::string> expect = {
      dashes,
      pad(30) + "GRID INFORMATION",
      pad(20) + "Name    :    box_barge                     ",
      dashes,
      pad(16) + "Sheet#    NP1     NP2       NP      KP      MP",
      pad(17) + "   1      12       7       84       2       1",
      pad(17) + "   2      12       7       84       2       1",
      pad(17) + "   3      12       7       84       2       1",
      pad(17) + "   4       7       7       49       2       1",
      pad(17) + "   5       7       7       49       2       1",
      dashes,
      "",
  };
  EXPECT_EQ(out.lines(), expect);
}

// Box barge 10 x 4 x 2 given non-dimensionally for L = 2, with a loading
// condition that moves the centre of buoyancy.
TEST(PrintPrincipalParticulars, ScalesInPlaceAndTransformsCentre) {
  // In order: overall length, waterline length, draft, beam, volume, wetted area, then the three
  // coordinates of the centre of buoyancy. With L = 2 the volume prints as 10 x 8 = 80 and the
  // area as 24 x 4 = 96.
  PrincipalParticulars p{5, 5, 1, 2, 10, 24, 0.25f, 0, -0.5f};
  LoadingCondition lc;
  // DX gives a printed LCB of (0.25 + 0.5) x 2 = 1.5, and DZ a VCB of (-0.5 + 0.1) x 2 = -0.8. The
  // height above the keel leaves DZ out: (-0.5 + 1) x 2 = 1.
  lc.DX = 0.5f, lc.DY = 0.25f, lc.DZ = 0.1f;
  const TempWorkdir wd("geometry");
  CapturedUnit out(out_unit, wd.dir() / "particulars.txt");
  print_principal_particulars(out_unit, p, lc, 2.0f);
  const auto lines = out.lines();
  const std::vector<std::string> expect = {
      dashes,
      pad(28) + "PRINCIPAL PARTICULARS",
      dashes,
      value_line("Overall Length        (L)  :", "   1.000E+01"),
      value_line("Waterline Length      (L)  :", "   1.000E+01"),
      value_line("Waterline Beam        (L)  :", "   4.000E+00"),
      value_line("Maximum Draft         (L)  :", "   2.000E+00"),
      value_line("Displacement        (L^3)  :", "   8.000E+01"),
      value_line("Wetted Surface Area (L^2)  :", "   9.600E+01"),
      // Translate-first frame: x = LCB + DX, z = VCB + DZ (or + draft).
      value_line("LCB (from origin)     (L)  :", "   1.500E+00"),
      value_line("TCB (from origin)     (L)  :", "   0.000E+00"),
      value_line("VCB (from origin)     (L)  :", "  -8.000E-01"),
      value_line("VCB (from keel)       (L)  :", "   1.000E+00"),
      dashes,
      "",
      "",
  };
  // Fatal, unlike the EXPECT checks, because the loop below indexes up to the last expected line.
  ASSERT_GE(lines.size(), expect.size());
  for (size_t k = 0; k < expect.size(); ++k) EXPECT_EQ(lines[k], expect[k]) << "line " << k + 1;
  EXPECT_EQ(lines.size(), expect.size() + 1);  // and the empty list-directed line
  // The call writes the dimensional values back into its arguments, so p can't serve as
  // non-dimensional input again; the case below builds a new one.
  EXPECT_EQ(p.volume, 80.0f);
  EXPECT_EQ(p.wetted_area, 96.0f);
  EXPECT_EQ(lc.DX, 1.0f);
  EXPECT_EQ(lc.DY, 0.25f);  // stays non-dimensional
  EXPECT_FLOAT_EQ(lc.DZ, 0.2f);

  // No waterline found: the length beyond 1e15 prints as 0.
  PrincipalParticulars none{5, 1.0e15f, 1, 2, 10, 24, 0, 0, -0.5f};
  LoadingCondition zero;
  CapturedUnit again(out_unit, wd.dir() / "none.txt");
  print_principal_particulars(out_unit, none, zero, 2.0f);
  // Index 4 is the waterline length: three heading lines, then the overall length at index 3.
  EXPECT_EQ(again.lines()[4], value_line("Waterline Length      (L)  :", "   0.000E+00"));
}

// The box barge 10 x 4 x 2 (non-dimensional for L = 2) floating with its
// centre of gravity 1.5 above the keel: the printed metacentric heights are
// the textbook KB + BM - KG, 1 + B^2/(12 T) - 1.5 and 1 + L^2/(12 T) - 1.5.
struct BoxMassData : ::testing::Test {
  // The report holds pointers to these matrices, so they are fixture members and live as long as d
  // does.
  rt::FArray<float, 2> M, A, H, add_rest, morison;
  MassDataReport d;
  void SetUp() override { make(6); }
  // Builds the barge for n modes; a test may call it again after SetUp to change n. The two added
  // matrices stay 6 x 6 whatever n is. Entries not assigned here are expected to print as zero.
  void make(int32_t n) {
    M.allocate(n, n), A.allocate(n, n), H.allocate(n, n);
    add_rest.allocate(6, 6), morison.allocate(6, 6);
    const float V = 10, zb = -0.5f, Lnd = 5, Bnd = 2;
    H(3, 3) = Lnd * Bnd;
    // Buoyancy and waterplane terms only, without the weight. Roll gives -5 + 5 x 8 / 12 = -1.667;
    // divided by V and less zg that is 0.0833, or 0.1667 after scaling by L, the printed roll
    // height. Pitch likewise gives 15.833, then 1.833, then 3.667.
    H(4, 4) = V * zb + Lnd * Bnd * Bnd * Bnd / 12;
    H(5, 5) = V * zb + Bnd * Lnd * Lnd * Lnd / 12;
    d.n = n;
    d.rho = 1.025f, d.g = 9.81f;
    d.draft = 1, d.beam = 2, d.V = V, d.S = 24, d.VCB = zb;
    // Mass equals displaced volume, so the box floats at its draft. zg = -0.25 is 0.5 below the
    // waterline in full size, hence 1.5 above the keel at draft 2.
    d.mass = V, d.zg = -0.25f;
    d.radii[0] = 0.4f, d.radii[1] = 1.25f, d.radii[2] = 1.3f;
    const float r[6] = {0.4f, 1.25f, 1.3f, 0, 0, 0};
    // Fills M from the same mass, centre and radii that d reports, so the printed matrix and the
    // particulars agree.
    geometry::MASSMT(n, d.mass, d.xg, d.yg, d.zg, r, M);
    d.mass_matrix = &M, d.A = &A, d.H = &H, d.ADD_REST = &add_rest, d.morison = &morison;
    d.xwl_max = 2.5f, d.xwl_min = -2.5f;
    d.L = 2;
    d.overall_length = 5;
  }
};

TEST_F(BoxMassData, ReportLayout) {
  const TempWorkdir wd("geometry");
  CapturedUnit out(out_unit, wd.dir() / "mass.txt");
  print_mass_data(out_unit, 0, d);
  const auto lines = out.lines();
  // The density prints as 0.102E+01, not 0.103E+01, because 1.025f lies just below 1.025.
  const std::vector<std::string> expect = {
      dashes,
      pad(22) + "PRINCIPAL HYDROSTATIC PARTICULARS",
      pad(12) + "density (M/L^3)=    0.102E+01  gravity (M/T^2)=    0.981E+01",
      dashes,
      value_line("Total Length          (L)  :", "   1.000E+01"),
      value_line("Waterline Length      (L)  :", "   1.000E+01"),
      value_line("Maximum Beam (WL)     (L)  :", "   4.000E+00"),
      value_line("Maximum Draft         (L)  :", "   2.000E+00"),
      value_line("Displacement        (L^3)  :", "   8.000E+01"),
      value_line("Wetted Surface Area (L^2)  :", "   9.600E+01"),
      value_line("LCB (from origin)     (L)  :", "   0.000E+00"),
      value_line("TCB (from origin)     (L)  :", "   0.000E+00"),
      value_line("VCB (from origin)     (L)  :", "  -1.000E+00"),
      value_line("VCB (from keel)       (L)  :", "   1.000E+00"),
      value_line("Waterplane Area     (L^2)  :", "   4.000E+01"),
      value_line("LCF (from origin)     (L)  :", "   0.000E+00"),
      dashes,
      value_line("Metacentric height    (L)  :", "   1.667E-01", " (roll) "),
      value_line("                      (L)  :", "   3.667E+00", " (pitch)"),
      "",
      value_line("Mass                  (M)  :", "   8.200E+01"),
      value_line("Mass/density        (L^3)  :", "   8.000E+01"),
      value_line("LCG (from origin)     (L)  :", "   0.000E+00"),
      value_line("TCG (from origin)     (L)  :", "   0.000E+00"),
      value_line("VCG (from origin)     (L)  :", "  -5.000E-01"),
      value_line("VCG (from keel)       (L)  :", "   1.500E+00"),
      value_line("Radii of Gyration     (L)  :", "   8.000E-01", " (roll)"),
      value_line("   (about CG)         (L)  :", "   2.500E+00", " (pitch)"),
      value_line("                      (L)  :", "   2.600E+00", " (yaw)"),
      dashes,
      "",
      "",
  };
  // The checks after the table read as far as 14 lines past its end.
  ASSERT_GE(lines.size(), expect.size() + 16);
  for (size_t k = 0; k < expect.size(); ++k) EXPECT_EQ(lines[k], expect[k]) << "line " << k + 1;
  // From here k is the first line after the table. The mass rows run from k + 4 to k + 9, the
  // restoring rows start at k + 12.
  size_t k = expect.size();
  EXPECT_EQ(lines[k + 1], pad(18) + "Number of motion modes     :   6");
  EXPECT_EQ(lines[k + 3], " ###########  Mass matrix ##############");
  // Row 2: m L^3 on the diagonal, -m zg L^4 in the roll column, times rho.
  EXPECT_EQ(lines[k + 5],
            "   0.000E+00   8.200E+01   0.000E+00   4.100E+01   0.000E+00   0.000E+00");
  EXPECT_EQ(lines[k + 10], "   ");
  EXPECT_EQ(lines[k + 11], " #########  Restoring matrix ###########");
  // Row 3: rho g Awp L^2.
  EXPECT_EQ(lines[k + 14],
            "   0.000E+00   0.000E+00   4.022E+02   0.000E+00   0.000E+00   0.000E+00");
  EXPECT_EQ(lines.back(), "   ");
}

TEST_F(BoxMassData, FivePlacesAndNoVolume) {
  d.V = 0;  // raised to 1e-20: the displacement is the Morison volume alone
  // Printed as 3 x 2^3 = 24.
  d.Vm = 3;
  const TempWorkdir wd("geometry");
  CapturedUnit out(out_unit, wd.dir() / "mass5.txt");
  // The second argument selects the precision: 1 prints five decimals where 0 prints three, in
  // fields of the same width.
  print_mass_data(out_unit, 1, d);
  const auto lines = out.lines();
  EXPECT_EQ(lines[2], pad(12) + "density (M/L^3)=  0.10250E+01  gravity (M/T^2)=  0.98100E+01");
  EXPECT_EQ(lines[8], value_line("Displacement        (L^3)  :", " 2.40000E+01"));
  // The raised volume is stored back in the caller's report, not just used for printing.
  EXPECT_EQ(d.V, 1e-20f);
}

// More than 100 modes: each matrix row wraps after 100 values.
TEST_F(BoxMassData, WideMatricesWrap) {
  // Each value takes 12 characters, so a row of 102 splits into a line of 1200 and one of 24.
  make(102);
  const TempWorkdir wd("geometry");
  CapturedUnit out(out_unit, wd.dir() / "wide.txt");
  print_mass_data(out_unit, 0, d);
  const auto lines = out.lines();
  size_t heading = 0;
  // The bound on the search makes a missing heading fail the assertion below instead of reading
  // past the end.
  while (heading < lines.size() && lines[heading] != " ###########  Mass matrix ##############")
    ++heading;
  ASSERT_LT(heading + 2 * 102 + 1, lines.size());
  EXPECT_EQ(lines[heading + 1].size(), 1200u);
  EXPECT_EQ(lines[heading + 2].size(), 24u);
  // Two lines for each of the 102 rows follow the heading, then the closing blank line.
  EXPECT_EQ(lines[heading + 2 * 102 + 1], "   ");
}

// Reader, hydrostatics and printout together: the box barge file read with
// ALENGTH = 2 prints its textbook particulars in metres.
TEST(PrintPrincipalParticulars, BoxBargeFromItsSheetFile) {
  PANEL_ARRAYS pa;
  PanelModelSizes s;
  s.max_sheets = 5;
  s.nodes = 500;
  s.positions = 500;
  size_panel_arrays(pa, s);
  rt::OpenSpec open_spec;
  open_spec.file = std::string(TAVIK_TEST_DATA) + "/box_barge.ssg";
  open_spec.status = rt::FileStatus::Old;
  ASSERT_TRUE(rt::open_unit(20, open_spec).ok());
  SheetFileModel m;
  read_sheet_file({2.0f, false}, 20, m, pa);
  // Needs the symmetry, sheet count and panel arrays that the reader has just filled.
  const StaticParticulars st = STATIC(m.symmetry, m.nsheet, pa);
  // The waterline length comes from the reader's extremes; the other particulars come from the
  // hydrostatics.
  PrincipalParticulars p{
      st.length, m.xwl_max - m.xwl_min, st.draft, st.beam, st.V, st.S, st.LCB, st.TCB, st.VCB};
  LoadingCondition lc{m.DX, m.DY, m.DZ, m.HEEL, m.TRIM, m.ROTZ, m.ROTATE_FIRST};
  const TempWorkdir wd("geometry");
  CapturedUnit out(out_unit, wd.dir() / "box.txt");
  print_principal_particulars(out_unit, p, lc, 2.0f);
  const auto lines = out.lines();
  // The highest index used below is 12.
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(lines[3], value_line("Overall Length        (L)  :", "   1.000E+01"));
  EXPECT_EQ(lines[4], value_line("Waterline Length      (L)  :", "   1.000E+01"));
  EXPECT_EQ(lines[5], value_line("Waterline Beam        (L)  :", "   4.000E+00"));
  EXPECT_EQ(lines[6], value_line("Maximum Draft         (L)  :", "   2.000E+00"));
  EXPECT_EQ(lines[7], value_line("Displacement        (L^3)  :", "   8.000E+01"));
  EXPECT_EQ(lines[8], value_line("Wetted Surface Area (L^2)  :", "   9.600E+01"));
  EXPECT_EQ(lines[11], value_line("VCB (from origin)     (L)  :", "  -1.000E+00"));
  EXPECT_EQ(lines[12], value_line("VCB (from keel)       (L)  :", "   1.000E+00"));
}

TEST(Printouts, FailedWriteStops) {
  const TempWorkdir wd("geometry");
  const auto& dir = wd.dir();
  // The file is created first because status Old requires it to exist; opening it for reading only
  // then makes the write fail.
  tavik::testing::write_file(dir / "readonly.txt", "");
  rt::OpenSpec open_spec;
  open_spec.file = (dir / "readonly.txt").string();
  open_spec.status = rt::FileStatus::Old;
  open_spec.action = rt::Action::Read;
  ASSERT_TRUE(rt::open_unit(out_unit, open_spec).ok());
  // The error message goes to unit 6, so that unit is captured as well.
  CapturedUnit listing(6, dir / "listing.txt");
  // With a sheet count of 0 there are no rows to print, so one dummy array can stand for all five
  // columns.
  rt::FArray<int32_t, 1> none(1);
  EXPECT_EQ(stop_status([&] { print_grid_info(out_unit, "x", 0, none, none, none, none, none); }),
            2);
  (void)rt::close_unit(out_unit);
  EXPECT_EQ(listing.lines(), std::vector<std::string>{" ERROR: Not able to write into file."});
}

}  // namespace
}  // namespace tavik::geometry

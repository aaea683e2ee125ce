// The interface files of the Fourier program: the polar interpolation and
// the rigid-body transfer of matrices against closed forms, and cards
// written by the two writers read back through the data-group layer.

#include "fourier/result_cards.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/run/named_values.hpp"
#include "support/transforms/transforms.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier {
namespace {

using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

constexpr float pi_f = 3.1415925f;
constexpr float eps = 1.2e-7f;  // single-precision unit roundoff

TEST(InterpolatePolar, BlendsThroughTheShorterArcAndKeepsEndWeights) {
  const complex_f z1 = std::polar(2.0f, 170.0f * pi_f / 180.0f);
  const complex_f z2 = std::polar(4.0f, -170.0f * pi_f / 180.0f);
  // Halfway between 170 and -170 degrees through 180: amplitude 3 on the
  // negative real axis (through 0 it would lie on the positive one).
  const complex_f mid = interpolate_polar(z1, z2, 0.5f, 0.5f);
  EXPECT_NEAR(mid.real(), -3.0f, 16 * eps * 3);
  EXPECT_NEAR(mid.imag(), 0.0f, 16 * eps * 3);
  for (const auto& [a, b] : {std::pair{z1, z2}, std::pair{complex_f(0.3f, -0.7f), z2}}) {
    const complex_f end = interpolate_polar(a, b, 1.0f, 0.0f);
    SCOPED_TRACE(std::to_string(a.real()) + " " + std::to_string(a.imag()));
    EXPECT_NEAR(std::abs(end - a), 0.0f, 8 * eps * std::abs(a));  // a cos/sin round trip
  }
}

// Column-major 6 x 6 element (i, j), 1-based.
float& el(float* M, int i, int j) {
  return M[(i - 1) + 6 * (j - 1)];
}

TEST(TransferMatrix, UnitPointMassMovedToTheReferencePoint) {
  float M[36] = {};
  for (int i = 1; i <= 3; ++i) el(M, i, i) = 1.0f;
  int32_t status = -9;
  transfer_matrix_to_point(0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, M, status);
  EXPECT_EQ(status, 0);
  float expected[36] = {};
  for (int i = 1; i <= 5; ++i) el(expected, i, i) = 1.0f;
  el(expected, 1, 5) = el(expected, 5, 1) = -1.0f;
  el(expected, 2, 4) = el(expected, 4, 2) = 1.0f;
  for (int k = 0; k < 36; ++k) EXPECT_EQ(M[k], expected[k]) << "element " << k;
}

// Parallel-axis theorem: a point mass m at the origin has, about the point
// p, the inertia m (|p|^2 I - p p^T) and the static moments m (p x .).
TEST(TransferMatrix, ParallelAxisTheoremAndInverse) {
  const float m = 3.0f, p[3] = {1.0f, -2.0f, 0.5f};
  float M[36] = {};
  for (int i = 1; i <= 3; ++i) el(M, i, i) = m;
  int32_t status = -9;
  transfer_matrix_to_point(p[0], p[1], p[2], 0.0f, 0.0f, 0.0f, M, status);
  EXPECT_EQ(status, 0);
  const float r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const float I = m * ((i == j ? r2 : 0.0f) - p[i - 1] * p[j - 1]);
      EXPECT_NEAR(el(M, i + 3, j + 3), I, 16 * eps * m * r2) << i << "," << j;
      EXPECT_EQ(el(M, i, j), i == j ? m : 0.0f);
    }

  // T inv(T) = I, also with the diagonal blocks turned.
  float T[36], Ti[36];
  rigid_transfer_matrix(p[0], p[1], p[2], 0.1f, -0.2f, 0.7f, T, status);
  EXPECT_EQ(status, 0);
  support::reorder_matrix_record(T, Ti, status);
  EXPECT_EQ(status, 0);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      float v = 0.0f;
      for (int k = 1; k <= 6; ++k) v += el(T, i, k) * el(Ti, k, j);
      EXPECT_NEAR(v, i == j ? 1.0f : 0.0f, 32 * eps * r2) << i << "," << j;
    }
}

// A card read back: its name and words.
struct Card {
  std::string name;
  std::vector<float> words;
};

int32_t last_read_flag = 0;

// Every card of a card-image file, read by the data-group layer.
std::vector<Card> read_cards(const std::string& file) {
  constexpr int32_t unit = 44;
  rt::OpenSpec spec;
  spec.file = file;
  spec.status = rt::FileStatus::Old;
  spec.action = rt::Action::Read;
  EXPECT_TRUE(rt::open_unit(unit, spec).ok()) << file;
  // The pointer tables read are declared again on an output file, as the
  // toolkit's converter does.
  constexpr int32_t copy_unit = 45;
  rt::OpenSpec copy;
  copy.file = file + ".copy";
  copy.status = rt::FileStatus::Replace;
  EXPECT_TRUE(rt::open_unit(copy_unit, copy).ok());
  int32_t in = unit, out = copy_unit, flag = 0;
  support::SRES73(in, "FORMATTED", out, "FORMATTED", 0, flag);
  EXPECT_EQ(flag, 0);
  std::vector<Card> cards;
  for (int guard = 0; guard < 10000; ++guard) {
    Card c;
    std::vector<float> rec(256);
    int32_t nwr = 0, lenrec = 256;
    support::GREC73(c.name, nwr, rec, lenrec, flag);
    // Positive flags tell what was handed out; negative ones are failures.
    if (flag < 0 || c.name.rfind("ENDFILE", 0) == 0) {
      last_read_flag = flag;
      break;
    }
    c.name = std::string(rt::trim_right(c.name));
    c.words.assign(rec.begin(), rec.begin() + std::max(nwr, 0));
    cards.push_back(c);
    if (c.name == "IEND") break;
  }
  int32_t free_in = -unit, free_out = -copy_unit;
  support::SRES73(free_in, "FORMATTED", free_out, "FORMATTED", 0, flag);
  (void)rt::close_unit(unit);
  (void)rt::close_unit(copy_unit);
  return cards;
}

std::vector<Card> named(const std::vector<Card>& cards, const std::string& name) {
  std::vector<Card> out;
  for (const Card& c : cards)
    if (c.name == name) out.push_back(c);
  return out;
}

class InterfaceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    support::results_layer = support::ResultsLayer{};
    support::dhs = support::DataHandling{};
    support::dhs.safe.IW = print_unit;
    int32_t in = 5, out = print_unit;
    support::UNITPR(1, in, out);
    fourier_scalars = {};
    fourier_arrays = {};
    FourierScalars& s = fourier_scalars;
    s.nspeeds = 1;
    s.nheadings = 1;
    s.NFREQS = 3;
    s.do_motion_means = true;
    FourierDataset d;
    d.ssg.title = rt::fixed("two-panel barge", 80);
    d.ILIN = 0;
    d.run_kind = 3;
    d.depth = 40.0f;
    d.FILEPR = rt::fixed("hull.pr", 200);
    fourier_datasets = {d};
    speed_groups = {SpeedGroup{2.0f, 1, {1}, 0}};
    FourierArrays& a = fourier_arrays;
    a.headings.allocate(1);
    a.headings(1) = pi_f;
    a.outfreqs.allocate(3);
    a.outfreqs(1) = 0.5f;
    a.outfreqs(2) = 0.6f;
    a.outfreqs(3) = 0.7f;
    a.entry_omega.allocate(2);
    a.entry_omega(1) = 0.5f;
    a.entry_omega(2) = 0.7f;
    a.entry_column.allocate(2);
    a.entry_column(1) = 1;
    a.entry_column(2) = 2;
    a.motion_rao.allocate(6, 2);
    a.motion_rao.fill(complex_f{});
    a.motion_rao(3, 1) = {0.8f, 0.0f};
    a.motion_rao(3, 2) = {0.0f, 1.2f};
    a.motion_rao(4, 1) = {1.0f, 0.0f};  // one degree of roll per metre of wave
    a.motion_rao(4, 2) = {1.0f, 0.0f};
  }
  void TearDown() override {
    close_interface_files(files_);
    fourier_datasets = {};
    speed_groups = {};
    fourier_arrays = {};
    fourier_scalars = {};
  }
  tavik::fourier::InterfaceFiles files_;
  TempWorkdir dir_{"fourier_interface"};
  tavik::testing::CapturedUnit listing_{print_unit, "listing.txt"};
};

TEST_F(InterfaceFiles, ResultsFileFramingAndInterpolatedMotions) {
  grfinit(files_, "run");
  int32_t R = 0;
  write_result_cards(files_, 1, R, 2, 3, {});
  EXPECT_EQ(R, 3);
  close_interface_files(files_);
  const std::vector<Card> cards = read_cards("runG1.QIF");
  ASSERT_GE(cards.size(), 4u) << tavik::testing::read_all("listing.txt");
  EXPECT_EQ(cards.front().name, "IDENT");
  EXPECT_EQ(cards[1].name, "DATE");
  EXPECT_EQ(cards[2].name, "TEXT");
  EXPECT_EQ(cards.back().name, "IEND");
  const std::vector<Card> glob = named(cards, "WGLOBDEF");
  ASSERT_EQ(glob.size(), 1u);
  EXPECT_EQ(glob[0].words, (std::vector<float>{5, 9.81f, 1025.0f, 1, 40.0f}));
  const std::vector<Card> speed = named(cards, "WBODCON");
  ASSERT_EQ(speed.size(), 1u);
  EXPECT_EQ(speed[0].words, (std::vector<float>{7, 1, 1, 1, 1, 1, -2.0f}));
  const std::vector<Card> refs = named(cards, "WDRESREF");
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[2].words, (std::vector<float>{10, 3, 1, 2, 1, 1, pi_f, 2, 3, 0.7f}));

  const std::vector<Card> motions = named(cards, "W1MOTION");
  ASSERT_EQ(motions.size(), 3u);
  // First and last output frequency: the dataset values (both weights on
  // one slot); between them heave 0.8 and 1.2i blend to amplitude 1 at 45
  // degrees. Rotations in radians: one degree is pi/180.
  const float roll = pi_f / 180.0f;
  const std::vector<std::vector<float>> heave = {
      {0.8f, 0.0f}, {std::sqrt(0.5f), std::sqrt(0.5f)}, {0.0f, 1.2f}};
  for (size_t j = 0; j < 3; ++j) {
    SCOPED_TRACE(j + 1);
    const std::vector<float>& w = motions[j].words;
    ASSERT_EQ(w.size(), 16u);
    EXPECT_EQ(w[1], 1.0f);
    EXPECT_EQ(w[2], static_cast<float>(j + 1));
    EXPECT_NEAR(w[8], heave[j][0], 8 * eps);
    EXPECT_NEAR(w[9], heave[j][1], 8 * eps * 1.2f);
    EXPECT_NEAR(w[10], roll, 8 * eps * roll);
  }
}

TEST_F(InterfaceFiles, LoadFileScalesPanelsPressuresAndRotations) {
  FourierScalars& s = fourier_scalars;
  s.LENGTH_SCALE = 2.0f;
  s.MASS_SCALE = 8.0f;
  s.NFREQS_LOAD = 2;
  write_file("hull.pr_geo",
             "2\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 0\n0 0 -1\n1\n"
             "0 0 -1\n2 0 -1\n2 1 -1\n0 1 -1\n1 0.5 -1\n0 0 -1\n2\n");
  FourierArrays& a = fourier_arrays;
  a.outfreqs_load.allocate(2);
  a.outfreqs_load(1) = 0.5f;
  a.outfreqs_load(2) = 0.7f;
  int32_t status = -9;
  grfinit_load(files_, "run_load", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(s.npanels, 2);
  a.panel_res.allocate(2, 2);
  a.panel_res(1, 1) = {100.0f, -50.0f};
  a.panel_res(2, 1) = {10.0f, 0.0f};
  a.panel_res(1, 2) = {0.0f, 1.0f};
  a.panel_res(2, 2) = {3.0f, 4.0f};
  int32_t R = 0;
  write_load_cards(files_, 1, R, 2, 3);
  EXPECT_EQ(R, 2);
  close_interface_files(files_);

  const std::vector<Card> cards = read_cards("run_loadG1.QIF");
  ASSERT_GE(cards.size(), 4u) << last_read_flag << tavik::testing::read_all("listing.txt")
                              << tavik::testing::read_all("run_loadG1.QIF");
  EXPECT_EQ(cards.back().name, "IEND");
  const std::vector<Card> glob = named(cards, "WGLOBDEF");
  ASSERT_EQ(glob.size(), 1u);
  // g x SL, density x SM / SL^3 (unchanged for 8 / 2^3), depth x SL.
  EXPECT_EQ(glob[0].words, (std::vector<float>{5, 19.62f, 1025.0f, 1, 80.0f}));
  const std::vector<Card> panels = named(cards, "W1PANEL");
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(panels[1].words[4], 8.0f);  // area 2 x SL^2
  EXPECT_EQ(panels[1].words[7], 2.0f);  // centroid x 1 x SL
  const std::vector<Card> pressures = named(cards, "W1PANPRE");
  ASSERT_EQ(pressures.size(), 4u);
  // m = (r - 1) npanels + i; pressures x SM / SL^2 = 2.
  const std::vector<float> head(pressures[0].words.begin(), pressures[0].words.begin() + 6);
  EXPECT_EQ(head, (std::vector<float>{10, 1, 1, 1, 1, 1}));
  EXPECT_NEAR(pressures[0].words[6], 200.0f, 8 * eps * 224);  // the polar round trip of |p| 112
  EXPECT_NEAR(pressures[0].words[7], -100.0f, 8 * eps * 224);
  EXPECT_EQ(pressures[3].words[1], 4.0f);
  EXPECT_NEAR(pressures[3].words[6], 6.0f, 8 * eps * 10);
  EXPECT_NEAR(pressures[3].words[7], 8.0f, 8 * eps * 10);
  const std::vector<Card> motions = named(cards, "W1MOTION");
  ASSERT_EQ(motions.size(), 2u);
  EXPECT_NEAR(motions[0].words[10], pi_f / 180.0f / 2.0f, 8 * eps);  // roll x (pi/180) / SL
}

TEST_F(InterfaceFiles, MissingPanelGeometryLeavesNoLoadFile) {
  fourier_scalars.NFREQS_LOAD = 1;
  fourier_arrays.outfreqs_load.allocate(1);
  fourier_arrays.outfreqs_load(1) = 0.5f;
  int32_t status = 0;
  grfinit_load(files_, "run_load", status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(tavik::testing::any_line_has(listing_.lines(),
                                           "ERROR: Error opening geometry file in grfinit"));
  close_interface_files(files_);
  EXPECT_FALSE(rt::file_exists("run_loadG1.QIF"));
}

// A nonlinear group assigns equal frequencies to consecutive output
// frequencies; where none matches at the first output frequency the
// nearest entry stands in, never an unset position.
TEST_F(InterfaceFiles, NonlinearGroupMatchesExactFrequencies) {
  fourier_datasets[0].ILIN = 1;
  FourierArrays& a = fourier_arrays;
  a.outfreqs(1) = 0.45f;  // no entry: the nearest (0.5) stands in
  a.outfreqs(2) = 0.5f;
  a.outfreqs(3) = 0.7f;
  grfinit(files_, "run");
  int32_t R = 0;
  write_result_cards(files_, 1, R, 2, 3, {});
  close_interface_files(files_);
  const std::vector<Card> motions = named(read_cards("runG1.QIF"), "W1MOTION");
  ASSERT_EQ(motions.size(), 3u);
  EXPECT_NEAR(motions[0].words[8], 0.8f, 8 * eps);
  EXPECT_NEAR(motions[1].words[8], 0.8f, 8 * eps);
  EXPECT_NEAR(motions[2].words[9], 1.2f, 8 * eps);
}

}  // namespace
}  // namespace tavik::fourier

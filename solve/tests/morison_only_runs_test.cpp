// The Morison-only run of tavik_solve without a hull: three vertical
// cylinders (KC 5 and 30 through the surface, one submerged) and a
// pressure area held at rest by prescribed motions of zeros in a regular
// deep-water Airy wave. Per step the element sums of "<FILEPR>Morison"
// follow Morison's equation in closed form (morison_closed_form.hpp), the
// wetted length of a piercing cylinder follows the incident surface, the
// pressure area carries rho g (d + A e^{kz} cos psi) pi D^2 / 4, and the
// total force file holds the sum in newtons. The same model after a
// frequency-to-time run (course B) gives the same records; the nodal
// transfer of a frequency-to-time run gives back the auxiliary forces at
// their own times and their mean halfway.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "solve/morison/tests/morison_cards.hpp"
#include "solve/morison_only.hpp"
#include "solve/tests/morison_closed_form.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

namespace fs = std::filesystem;
using morison_cards::FeNode;
using morison_closed_form::AiryWave;
using morison_closed_form::VerticalCylinder;
using ::tavik::testing::any_line_has;
using ::tavik::testing::last_line;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

constexpr double L = 10.0;  // ALENGTH [m]
const AiryWave sea{};       // T = 8 s, A = 1 m, rho 1025, g 9.80665
struct Member {
  VerticalCylinder c;
  double y;
  int nsub;
};
// KC = 2 pi A / D of 5 and 30 through the surface; a third one ending 5 m
// below it. Elements 1.25 m and 1.5 m long (not a multiple of ALENGTH).
const Member members[3] = {{{0.0, 2 * M_PI / 5, -20.0, 5.0}, 0.0, 20},
                           {{12.0, 2 * M_PI / 30, -20.0, 5.0}, 20.0, 20},
                           {{-15.0, 1.0, -20.0, -5.0}, -20.0, 10}};
// The pressure area: a node 8 m deep, pointing up (its point 1 m above).
constexpr double pae_x = 30.0, pae_depth = 8.0, pae_D = 2.0;

std::string model_input() {
  std::ostringstream s;
  s << "  MOR_TOPSEL = 1\n  MOR_PATH = 'mor'\n  M2D_NSECT = 3\n";
  for (int i = 1; i <= 3; ++i) {
    const Member& m = members[i - 1];
    s << "  M2D_SREF(" << i << ") = " << i << "\n  M2D_NSUB(" << i << ") = " << m.nsub
      << "\n  M2D_DIAM(" << i << ") = " << m.c.D << "\n  M2D_CD_KSI(" << i
      << ") = 1.0\n  M2D_CD_ETA(" << i << ") = 1.0\n  M2D_CA_KSI(" << i << ") = 1.0\n  M2D_CA_ETA("
      << i << ") = 1.0\n";
  }
  s << "  PAE_NELEM = 1\n  PAE_NODE_NO(1) = 7\n  PAE_X(1) = " << pae_x
    << "\n  PAE_Y(1) = 0.0\n  PAE_Z(1) = " << -pae_depth + 1.0 << "\n  PAE_DIAM(1) = " << pae_D
    << "\n";
  // The surface crossing found within 1e-5 ALENGTH (0.1 mm).
  s << "  MORISONABSTOL = 1.0E-5\n";
  return s.str();
}

void write_model() {
  std::vector<FeNode> nodes;
  for (const Member& m : members)
    for (double z : {m.c.z_bottom, m.c.z_top})
      nodes.push_back({int(nodes.size()) + 1, m.c.x, m.y, z});
  nodes.push_back({7, pae_x, 0.0, -pae_depth});
  write_file("morT1.FEM",
             morison_cards::beam_model(nodes, {{1, 2, 1, 1}, {3, 4, 2, 1}, {5, 6, 3, 1}}));
}

// General-format motion files base.mot, _vel, _acc: records at 0, dt, ...,
// (records - 1) dt of a surge X cos(w t) (zeros for X = 0), the other modes 0.
void write_motions(const std::string& base, int records, double dt, double X = 0, double w = 0) {
  const char* ext[3] = {".mot", ".mot_vel", ".mot_acc"};
  for (int f = 0; f < 3; ++f) {
    std::ostringstream o;
    o << "title=\"response\"\n variables=t,d1,d2,d3,d4,d5,d6,wav\nzone\n";
    for (int i = 0; i < records; ++i) {
      const double t = i * dt;
      const double x = f == 0   ? X * std::cos(w * t)
                       : f == 1 ? -X * w * std::sin(w * t)
                                : -X * w * w * std::cos(w * t);
      char buf[96];
      std::snprintf(buf, sizeof buf, "%.7f %.10e", t, x);
      o << buf << " 0.0 0.0 0.0 0.0 0.0 0.0\n";
    }
    write_file(base + ext[f], o.str());
  }
}
void write_rest(const std::string& base, int records, double dt) {
  write_motions(base, records, dt);
}

std::string namelist(const std::string& members_text) {
  return "&TAVIK_INP\n  ALENGTH = 10.0\n  GRAV = 9.80665\n  DENSITY = 1025.0\n  MODE = 0\n"
         "  LOUTGLO = F\n  UDF_LC_INPUT = T\n  FILEPMOT = 'pm'\n  IWAVE_MODEL = 3\n"
         "  SEA_DEPTH = -1.0\n  WAVE_Z = F\n  TSTEP = 0.2\n  TMAX = 8.0\n" +
         members_text + "\n/\n";
}

// Course C: the Morison-only run from the input, 0 to 8 s every 0.2 s.
std::string course_c(const std::string& filepr) {
  return namelist(
      "  MORISONLOADONLY = T\n  SHIPPAR = 'mo.par'\n  FILEMOT = 'out.mot'\n  FILEFRC = 'frc'\n  "
      "FILE_FAUX = 'faux.dat'\n"
      "  TPRESCRIBE_START = 0.0\n  TPRESCRIBE = 8.0\n"
      "  NOMEGA = 1\n  PERIOD = 8.0\n  BETA = 0.0\n  AMPLTD = 1.0\n  PHASE = 0.0\n"
      "  FILEPR = '" +
      filepr + "'\n" + model_input());
}

std::vector<std::vector<double>> numbers(const std::string& file) {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : read_lines(file)) {
    std::istringstream in(line);
    std::vector<double> v;
    double x = 0;
    while (in >> x) v.push_back(x);
    if (in.fail() && !in.eof()) continue;  // a heading
    if (!v.empty()) rows.push_back(v);
  }
  return rows;
}

double total_inline_force(double t) {
  double f = 0;
  for (const Member& m : members) f += morison_closed_form::inline_force(sea, m.c, t);
  return f;
}

// The result blocks of "<stem>Morison": per step the element sums of each
// member against the closed form, the wetted lengths and the pressure area.
// Returns the block times.
std::vector<double> check_result_blocks(const std::string& file, size_t expected_blocks) {
  const auto lines = read_lines(file);
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) return {};
  int ne = 0;
  for (const Member& m : members) ne += m.nsub;
  char header[80];
  std::snprintf(header, sizeof header, "%-54s%6d%6d%7zu",
                "2D Morison Elements, Pressure Area Elements and steps:", ne, 1, expected_blocks);
  EXPECT_EQ(lines[0], header);
  const auto rows = numbers(file);
  const size_t block = size_t(1 + ne + 1);
  EXPECT_EQ(rows.size(), expected_blocks * block);
  std::vector<double> times;
  const double k = sea.k();
  for (size_t b = 0; b + block <= rows.size(); b += block) {
    const double t = rows[b][0];
    SCOPED_TRACE(::testing::Message() << "t = " << t << " s");
    times.push_back(t);
    size_t r = b + 1;
    for (const Member& m : members) {
      double fx = 0, wet = 0;
      const double length = (m.c.z_top - m.c.z_bottom) / m.nsub;
      for (int e = 0; e < m.nsub; ++e, ++r) fx += rows[r][0], wet += std::abs(rows[r][3]) * length;
      // The sub-elements' midpoint rule: 0.33% of the force scale at the coarsest subdivision of
      // the convergence test below, so 0.5%; the wet length to 1e-3 of the cut element; the
      // pressure-area element to 2e-3 of rho g d A through its float terms.
      EXPECT_NEAR(fx, morison_closed_form::inline_force(sea, m.c, t),
                  0.005 * morison_closed_form::force_scale(sea, m.c))
          << "cylinder D = " << m.c.D;
      const double top = std::min(m.c.z_top, sea.eta(m.c.x, t));
      EXPECT_NEAR(wet, top - m.c.z_bottom, 1e-3) << "cylinder D = " << m.c.D;
    }
    const double p =
        sea.rho * sea.g *
        (pae_depth + sea.A * std::exp(-pae_depth * k) * std::cos(k * pae_x - sea.w() * t));
    EXPECT_NEAR(rows[r][2], p * M_PI * pae_D * pae_D / 4,
                2e-3 * sea.rho * sea.g * pae_depth * M_PI);
  }
  return times;
}

// One auxiliary force in the body system, Fx = 100 t [N] every second.
void write_one_aux_force() {
  std::ostringstream o;
  o << "1 1\n0.0 0.0 -9.5\n0 0 0\n";
  for (int t = 0; t <= 16; ++t) o << t << " " << 100.0 * t << " 0.0 0.0\n";
  write_file("faux.dat", o.str());
}

TEST(MorisonOnlyRuns, RestingCylindersFollowTheClosedFormWithoutHull) {
  TempWorkdir dir("solve_morison_only");
  write_model();
  write_rest("pm", 81, 0.2);
  write_one_aux_force();
  write_file("mo.inp", course_c("mo"));
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=mo"}), 0) << last_line("mo.LIS");
  const auto listing = read_lines("mo.LIS");
  EXPECT_EQ(last_line("mo.LIS"), " Morison loads FINISHED: SUCCESS");
  for (const char* l : {"COMPUTE MORISON LOADS", "START: Tavik will compute morison loads only",
                        "Read motions", "Write Morison Geo file"})
    EXPECT_TRUE(any_line_has(listing, l)) << l;
  EXPECT_FALSE(fs::exists("debug.log"));

  // The displaced volume at the start, over ALENGTH^3: the wetted lengths
  // below the calm surface.
  double volume = 0;
  for (const Member& m : members)
    volume += M_PI * m.c.D * m.c.D / 4 * (std::min(m.c.z_top, 0.0) - m.c.z_bottom);
  const std::string text = read_all("mo.LIS");
  const std::string key = "The initial displacement from Morison model is";
  const size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos);
  // Float sums of the members' volumes: ~80 float epsilons relative; the element lengths and
  // window times to the files' digits.
  EXPECT_NEAR(std::stod(text.substr(at + key.size())), volume / (L * L * L),
              1e-5 * volume / (L * L * L));

  // The geometry file: the element lengths in metres.
  const auto geo = numbers("mo_geoMorison");
  ASSERT_EQ(geo.size(), size_t(1 + 50 + 1));
  EXPECT_EQ(geo[0][0], 50);
  EXPECT_NEAR(geo[1][3], 1.25, 1e-5);
  EXPECT_NEAR(geo[50][3], 1.5, 1e-5);

  // The window starts at 0 s: 40 records from 0.2 s to 8 s.
  const std::vector<double> times = check_result_blocks("moMorison", 40);
  ASSERT_EQ(times.size(), 40u);
  EXPECT_NEAR(times.front(), 0.2, 1e-6);
  EXPECT_NEAR(times.back(), 8.0, 1e-6);

  // The total force file: time, Fx [N], ... at every window step (0 s too).
  const auto frc = numbers("frc");
  ASSERT_EQ(frc.size(), 41u);
  double scale = 0;
  for (const Member& m : members) scale += morison_closed_form::force_scale(sea, m.c);
  for (const auto& row : frc) {
    ASSERT_EQ(row.size(), 8u);
    // The midpoint rule's 0.5% of the summed force scale, as above; the elevation and the
    // auxiliary force to the records' E14.6 digits of order-1 and order-100 values (1e-4).
    EXPECT_NEAR(row[1], total_inline_force(row[0]), 0.005 * scale) << "t = " << row[0];
    EXPECT_NEAR(row[7], sea.eta(0.0, row[0]), 1e-4) << "t = " << row[0];
  }
  // The motion files of the window.
  EXPECT_EQ(read_lines("out.mot").size(), 3u + 41u);

  // The auxiliary force 9.5 m deep on the first cylinder: its nearest
  // element is the ninth (middle 9.375 m deep), its records those of the
  // file with the incident elevation of each step in metres.
  const auto aux = numbers("frc_faux");
  ASSERT_EQ(aux.size(), 1u + 1 + 1 + 41);
  EXPECT_EQ(aux[2], std::vector<double>{9});
  for (size_t n = 3; n < aux.size(); ++n) {
    const auto& r = aux[n];
    ASSERT_EQ(r.size(), 8u);
    EXPECT_NEAR(r[1], 100.0 * r[0], 1e-4) << "t = " << r[0];
    EXPECT_NEAR(r[7], sea.eta(0.0, r[0]), 1e-4) << "t = " << r[0];
  }
}

// Without a Morison output stem no model is built: the step loop still runs
// and finds no member, so the total force is zero at every step.
TEST(MorisonOnlyRuns, WithoutOutputStemTheLoopSeesNoMember) {
  TempWorkdir dir("solve_morison_only_none");
  write_model();
  write_rest("pm", 81, 0.2);
  write_one_aux_force();
  write_file("mo.inp", course_c("0"));
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=mo"}), 0) << last_line("mo.LIS");
  EXPECT_EQ(last_line("mo.LIS"), " Morison loads FINISHED: SUCCESS");
  EXPECT_FALSE(any_line_has(read_lines("mo.LIS"), "Initialize arrays for Morion model"));
  EXPECT_FALSE(fs::exists("0Morison"));
  const auto frc = numbers("frc");
  ASSERT_EQ(frc.size(), 41u);
  for (const auto& row : frc)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(row[static_cast<size_t>(j)], 0.0) << "t = " << row[0];
}

// A cylinder surging X cos(w t) in calm water without drag: the total force
// record holds its added-mass reaction -C_A rho V x'' along x (V = pi D^2 / 4
// times the draught) with the moment of that uniform line load about the
// origin.
TEST(MorisonOnlyRuns, SurgingCylinderInCalmWaterCarriesItsAddedMassAndBuoyancy) {
  TempWorkdir dir("solve_morison_only_surge");
  constexpr double D = 2.0, draught = 20.0, CA = 1.0, X = 0.5, Tm = 10.0;
  const double w = 2 * M_PI / Tm, S = M_PI * D * D / 4;
  write_file("morT1.FEM",
             morison_cards::beam_model({{1, 0, 0, -draught}, {2, 0, 0, 5}}, {{1, 2, 1, 1}}));
  write_motions("pm", 101, 0.2, X, w);
  write_file(
      "sc.inp",
      namelist(
          "  IWAVE_MODEL = 0\n  MORISONLOADONLY = T\n  SHIPPAR = 'sc.par'\n  FILEFRC = 'frc'\n  "
          "FILEMOT = 'sc.mot'\n"
          "  TPRESCRIBE_START = 2.0\n  TPRESCRIBE = 20.0\n  TMAX = 20.0\n  FILEPR = 'sc'\n"
          "  MOR_TOPSEL = 1\n  MOR_PATH = 'mor'\n  M2D_NSECT = 1\n  M2D_SREF(1) = 1\n"
          "  M2D_NSUB(1) = 25\n  M2D_DIAM(1) = 2.0\n  M2D_CD_KSI(1) = 0.0\n  M2D_CD_ETA(1) = 0.0\n"
          "  M2D_CA_KSI(1) = 1.0\n  M2D_CA_ETA(1) = 1.0\n"));
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=sc"}), 0) << last_line("sc.LIS");
  EXPECT_EQ(last_line("sc.LIS"), " Morison loads FINISHED: SUCCESS");
  const auto frc = numbers("frc");
  ASSERT_GE(frc.size(), 85u);  // 2 s to about 20 s
  const double amplitude = CA * sea.rho * S * draught * X * w * w;
  for (const auto& r : frc) {
    SCOPED_TRACE(::testing::Message() << "t = " << r[0] << " s");
    const double fx = amplitude * std::cos(w * r[0]);  // -A11 x''
    // Added mass alone, uniform along the wet length: the midpoint rule is exact, so only the
    // records' 7 digits and the float sums remain (1e-4 of the amplitude).
    EXPECT_NEAR(r[1], fx, 1e-4 * amplitude);
    EXPECT_NEAR(r[2], 0.0, 1e-4 * amplitude);
    // M_y = the integral of z f over the wetted length: -draught^2 / 2 per unit line load.
    EXPECT_NEAR(r[5], -fx * draught / 2, 1e-4 * amplitude * draught);
  }
}

// The element sum of the first cylinder (KC 5, piercing) converges on the
// closed form at second order in the element length: 5, 2.5 and 1.25 m.
// (WAVE_Z = F: the kinematics above the calm surface follow e^{kz}, as the
// closed form integrates them; the default holds them at their z = 0 values.)
TEST(MorisonOnlyRuns, ElementSumConvergesAtSecondOrder) {
  TempWorkdir dir("solve_morison_only_order");
  write_model();
  write_rest("pm", 81, 0.2);
  write_one_aux_force();
  const Member& m = members[0];
  std::vector<double> error;
  for (int nsub : {5, 10, 20}) {
    // The later member of the namelist overrides the model's own count.
    std::string input = course_c("mo");
    input.insert(input.rfind('/'), "  M2D_NSUB(1) = " + std::to_string(nsub) + "\n");
    write_file("mo.inp", input);
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=mo"}), 0) << last_line("mo.LIS");
    const auto rows = numbers("moMorison");
    const size_t block = size_t(1 + nsub + members[1].nsub + members[2].nsub + 1);
    ASSERT_EQ(rows.size(), 40 * block);
    double worst = 0;
    for (size_t b = 0; b < rows.size(); b += block) {
      double fx = 0;
      for (int e = 1; e <= nsub; ++e) fx += rows[b + size_t(e)][0];
      worst =
          std::max(worst, std::abs(fx - morison_closed_form::inline_force(sea, m.c, rows[b][0])));
    }
    error.push_back(worst / morison_closed_form::force_scale(sea, m.c));
  }
  ::testing::Test::RecordProperty(
      "relative_errors",
      std::to_string(error[0]) + " " + std::to_string(error[1]) + " " + std::to_string(error[2]));
  SCOPED_TRACE(::testing::Message() << "errors " << error[0] << " " << error[1] << " " << error[2]);
  // Measured 0.33 %, 0.084 %, 0.022 %: halving the element quarters the error.
  EXPECT_GT(error[0] / error[1], 3.5);
  EXPECT_GT(error[1] / error[2], 3.5);
  EXPECT_LT(error[2], 0.001);
}

// The frequency-to-time part on the 128 s grid of its FFT sea: motions of
// zeros every 0.5 s, one component of 8 s (bin 16) from a component file.
std::string f2t_part(const std::string& extra) {
  write_rest("pm", 257, 0.5);
  write_file("waves.txt", "1\n8.000000000000 1.000000000e+00 0.0 0.000000000\n");
  return namelist(
      "  IF2T = 1\n  IF2TP = 0\n  IWAVE_FILE = 'waves.txt'\n  F2T_OUTPUT = 0, 0, 0, 0, 0\n"
      "  FILEMOT = 'out.mot'\n  TPRESCRIBE_START = 10.0\n  TPRESCRIBE = 30.0\n" +
      extra);
}

// Course B: the Morison-only run after the frequency-to-time run.
TEST(MorisonOnlyRuns, AfterTheFrequencyToTimeRunTheRecordsAreTheSame) {
  TempWorkdir dir("solve_morison_after_f2t");
  write_model();
  write_file("mb.inp", f2t_part("  FILEPR = 'mb'\n" + model_input()));
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=mb"}), 0) << last_line("mb.LIS");
  const auto listing = read_lines("mb.LIS");
  EXPECT_EQ(last_line("mb.LIS"), " Morison loads FINISHED: SUCCESS");
  EXPECT_TRUE(any_line_has(listing, "COMPUTE MORISON LOADS"));
  EXPECT_FALSE(any_line_has(listing, "START: Tavik will compute morison loads only"));
  EXPECT_TRUE(any_line_has(listing, "Wave information output will be skipped."));
  // The geometry file of the model over the length scale, in metres.
  const auto geo = numbers("mb_geoMorison");
  ASSERT_EQ(geo.size(), size_t(1 + 50 + 1));
  EXPECT_NEAR(geo[1][3], 1.25, 1e-5);
  const std::vector<double> times = check_result_blocks("mbMorison", 41);
  ASSERT_EQ(times.size(), 41u);
  EXPECT_NEAR(times.front(), 10.0, 1e-6);
  EXPECT_NEAR(times.back(), 30.0, 1e-6);
}

// The nodal transfer of a frequency-to-time run: two auxiliary forces whose
// records (every 1 s, values t^2 + c) come back at their own times and as
// the mean of two halfway between them; no moments: components 4 to 6 are 0.
double aux_value(int force, int component, double t) {
  return t * t + 10.0 * force + component;
}
std::string aux_file(const std::string& tail) {
  std::ostringstream o;
  o << "2 1\n1.0 2.0 3.0 4.0 5.0 6.0\n0 0 0\n";
  for (int t = 0; t <= 40; ++t) {
    o << t;
    for (int f = 1; f <= 2; ++f)
      for (int c = 1; c <= 3; ++c) o << " " << aux_value(f, c, t);
    o << "\n";
    if (t == 20) o << tail;
  }
  return o.str();
}

std::string transfer_input() {
  return f2t_part(
      "  MORISONNODELTONLY = T\n  FILE_FAUX = 'faux.dat'\n  FILEFRC = 'frc'\n"
      "  FILEPR = 'lt'\n  MOR_TOPSEL = 1\n  MOR_PATH = 'mor'\n");
}

TEST(MorisonOnlyRuns, NodalTransferGivesTheAuxiliaryForcesBackAtTheWindowSteps) {
  TempWorkdir dir("solve_morison_faux");
  write_model();
  write_file("faux.dat", aux_file(""));
  write_file("lt.inp", transfer_input());
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=lt"}), 0) << last_line("lt.LIS");
  EXPECT_EQ(last_line("lt.LIS"), " F2T FINISHED: SUCCESS");
  EXPECT_TRUE(any_line_has(read_lines("lt.LIS"), "Read and write auxiliary forces."));
  EXPECT_TRUE(fs::exists("lt_geoMorison"));
  const auto lines = read_lines("frc_faux");
  ASSERT_GE(lines.size(), 3u + 1 + 1 + 2 + 41);
  EXPECT_EQ(lines[0], " title=\"prescribed auxiliary forces\"");
  const auto rows = numbers("frc_faux");
  ASSERT_EQ(rows.size(), 1u + 1 + 2 + 41);
  EXPECT_EQ(rows[0], std::vector<double>{2});
  ASSERT_EQ(rows[1].size(), 6u);
  // The records' E14.6 digits: ~1e-6 relative.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(rows[1][static_cast<size_t>(i)], i + 1.0, 1e-6);
  // The nodal-transfer model has no Morison element to be nearest.
  EXPECT_EQ(rows[2], std::vector<double>{0});
  EXPECT_EQ(rows[3], std::vector<double>{0});
  for (size_t n = 4; n < rows.size(); ++n) {
    const auto& r = rows[n];
    ASSERT_EQ(r.size(), 1u + 12 + 1);
    const double t = r[0];
    SCOPED_TRACE(::testing::Message() << "t = " << t << " s");
    const double lo = std::floor(t + 1e-9), hi = lo + 1;
    const bool halfway = std::abs(t - lo - 0.5) < 1e-6;
    for (int f = 1; f <= 2; ++f)
      for (int c = 1; c <= 6; ++c) {
        const double got = r[static_cast<size_t>(6 * (f - 1) + c)];
        const double want = c > 3     ? 0.0
                            : halfway ? 0.5 * (aux_value(f, c, lo) + aux_value(f, c, hi))
                                      : aux_value(f, c, lo);
        EXPECT_NEAR(got, want, 1e-6 * std::abs(want) + 1e-9) << "force " << f << " component " << c;
      }
  }
}

// A time record that cannot be read ends the records only at the end of the
// file: followed by further records it is an error naming it.
TEST(MorisonOnlyRuns, UnreadableAuxiliaryRecordBeforeFurtherRecordsIsAnError) {
  TempWorkdir dir("solve_morison_faux_bad");
  write_model();
  write_file("faux.dat", aux_file("21 x 1 2 3 4 5\n"));
  write_file("lt.inp", transfer_input());
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=lt"}), 2) << last_line("lt.LIS");
  EXPECT_TRUE(
      any_line_has(read_lines("lt.LIS"),
                   "ERROR: aux_forces_f2t: Not able to read time record 22 of the auxiliary force "
                   "file faux.dat"));
  // At the end of the file the same record only ends them.
  std::string text = aux_file("");
  write_file("faux.dat", text + "41 x 1 2 3 4 5\n\n");
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=lt"}), 0) << last_line("lt.LIS");
}

// The run-time text of the Morison-only run's listing.
TEST(MorisonOnlyRunTime, DaysHoursMinutesSeconds) {
  const struct {
    float t;
    const char* text;
  } cases[] = {{0.0f, " 0:00:00:00"},
               {59.9f, " 0:00:00:59"},
               {90061.0f, " 1:01:01:01"},
               {864000.0f + 3599.0f, "10:00:59:59"}};
  for (const auto& c : cases) EXPECT_EQ(write_run_time(c.t), c.text) << c.t;
}

}  // namespace
}  // namespace tavik::solve

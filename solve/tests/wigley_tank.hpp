#pragma once
// The Wigley I and Wigley IV hulls of Journee's model tests (Delft, 1992) at
// L = 100 m, made from the example's sections, and the tests' measurements
// (tests/data/wigley_tank): forced heave and pitch, the loads on the
// restrained hull and the free motions in head seas at Fn 0.2, 0.3, 0.4.
//
// Half-breadth, u = 2 x / L from midships, v = z / T from the waterline:
//   y = B/2 [(1 - v^2)(1 - u^2)(1 + 0.2 u^2) + alpha v^2 (1 - v^8)(1 - u^2)^4],
// Wigley I B = L/10, alpha 1; Wigley IV B = L/5, alpha 0; T = L/16 for both.
// Each half-breadth of the example's section file (B = L/10, y = B/2 (1 -
// u^2)(1 - v^2)) is scaled by the ratio of the two formulas; above the
// waterline the sides stay vertical at the waterline's breadth.
//
// The centre of gravity sits amidships at the height of the centre of
// buoyancy, so that the hull's pitch restoring is rho g I_wp, the restoring
// the tests' reduction takes; heave and pitch at G are those of the point
// amidships in the still waterline (the same vertical), where the tests
// measured them. Radius of gyration in pitch L/4, as loaded in the tank.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/harmonic_series.hpp"
#include "solve/tests/series_fit.hpp"
#include "testing/meshed_hulls.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test::wigley_tank {

namespace fs = std::filesystem;
constexpr double g = 9.80665, rho = 1025.0, L = 100.0, T = 6.25;
constexpr double pi = std::numbers::pi;

struct TankHull {
  std::string name;     // "I" or "IV", as in the data's hull column
  double B;             // beam at L = 100 m [m]
  double alpha;         // the V keel's term
  double model_volume;  // the tests' table at L = 3 m [m^3]
  double volume() const { return model_volume * std::pow(L / 3.0, 3); }  // at L = 100 m
};
inline const TankHull wigley_I{"I", 10.0, 1.0, 0.0946}, wigley_IV{"IV", 20.0, 0.0, 0.1560};

// Half-breadth per B/2 at u = 2x/L, v = z/T (v <= 0).
inline double half_breadth_shape(const TankHull& h, double u, double v) {
  const double a = 1 - u * u, b = 1 - v * v;
  return b * a * (1 + 0.2 * u * u) + h.alpha * v * v * (1 - std::pow(v, 8)) * a * a * a * a;
}

// The closed form's hydrostatics at L = 100 m, by the midpoint rule on a
// fine grid: volume, centre of buoyancy above the keel, waterplane area and
// its second moment about the midship section.
struct Hydrostatics {
  double volume, KB, Awp, Iwp;
};
inline Hydrostatics hydrostatics(const TankHull& h) {
  const int n = 800;
  double V = 0, Mz = 0, A = 0, I = 0;
  for (int i = 0; i < n; ++i) {
    const double u = -1 + (i + 0.5) * 2.0 / n, dx = L / n, x = u * L / 2;
    const double wl = h.B * half_breadth_shape(h, u, 0.0);
    A += wl * dx, I += wl * x * x * dx;
    for (int j = 0; j < n; ++j) {
      const double v = -1 + (j + 0.5) / n, dz = T / n;
      const double s = h.B * half_breadth_shape(h, u, v) * dx * dz;
      V += s, Mz += s * (1 + v) * T;
    }
  }
  return {V, Mz / V, A, I};
}

// The restoring the tests' reductions take (Wigley I C33 = 6119 N/m, C55 =
// 2874 N m/rad at L = 3 m; IV twice these): rho g A_wp and rho g I_wp.
inline double C33(const TankHull& h) {
  return rho * g * hydrostatics(h).Awp;
}
inline double C55(const TankHull& h) {
  return rho * g * hydrostatics(h).Iwp;
}

// --- the example's files turned into the hull's -------------------------

// The example's section file with each half-breadth scaled by the ratio of
// the hull's formula to the example's.
inline std::string hull_sections(const TankHull& h, const std::string& example) {
  std::istringstream in(example);
  std::ostringstream out;
  int line = 0;
  for (std::string l; std::getline(in, l);) {
    ++line;
    if (line == 1) {
      out << "Wigley " << h.name << " L 100 B " << h.B << " T 6.25 (half model)\n";
      continue;
    }
    std::istringstream w(l);
    std::vector<std::string> tokens{std::istream_iterator<std::string>(w),
                                    std::istream_iterator<std::string>()};
    double p[3];
    bool point = tokens.size() == 3;
    for (size_t k = 0; point && k < 3; ++k) {
      char* end = nullptr;
      p[k] = std::strtod(tokens[k].c_str(), &end);
      point = end && *end == '\0';
    }
    if (!point) {
      out << l << "\n";
      continue;
    }
    const double u = (p[0] - L / 2) / (L / 2), v = std::min((p[2] - T) / T, 0.0);
    const double example_shape = (1 - u * u) * (1 - v * v);
    const double ratio =
        example_shape > 1e-12 ? h.B / 10.0 * half_breadth_shape(h, u, v) / example_shape : 0.0;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%12.4f %12.6f %12.4f\n", p[0], p[1] * ratio, p[2]);
    out << buf;
  }
  return out.str();
}

inline double gyration_x(const TankHull& h) {
  return 0.35 * h.B;
}  // the example's 0.35 B
constexpr double gyration_y = L / 4, gyration_z = L / 4;

// The mass file of the floating hull, about the section file's origin (aft
// end, centre plane, keel), its moments by the parallel-axis theorem.
inline std::string hull_mass(const TankHull& h) {
  const Hydrostatics s = hydrostatics(h);
  const double m = rho * s.volume, xg = L / 2, zg = s.KB, kx = gyration_x(h);
  const double M[6][6] = {
      {m, 0, 0, 0, m * zg, 0},
      {0, m, 0, -m * zg, 0, m * xg},
      {0, 0, m, 0, -m * xg, 0},
      {0, -m * zg, 0, m * (kx * kx + zg * zg), 0, -m * xg * zg},
      {m * zg, 0, -m * xg, 0, m * (gyration_y * gyration_y + xg * xg + zg * zg), 0},
      {0, m * xg, 0, -m * xg * zg, 0, m * (gyration_z * gyration_z + xg * xg)}};
  std::ostringstream o;
  o.precision(9);
  o << "! Mass of Wigley " << h.name << " at L = 100 m about the aft end, centre plane, keel\n"
    << "&MASS_INP\n  MASS = " << m << "\n  XCG = " << xg << "\n  YCG = 0\n  ZCG = " << zg
    << "\n  MASSMAT =\n";
  for (int i = 0; i < 6; ++i) {
    o << "   ";
    for (int j = 0; j < 6; ++j) o << " " << M[i][j] << (i == 5 && j == 5 ? "" : ",");
    o << "\n";
  }
  o << "/\n";
  return o.str();
}

// Members of the solver input that load the hull: mass, centre of gravity,
// radii of gyration, and the motions and moments at G.
inline std::string hull_loading(const TankHull& h) {
  const Hydrostatics s = hydrostatics(h);
  std::ostringstream o;
  o.precision(9);
  o << "  MASS = " << rho * s.volume << "\n  XCG = 50.0\n  YCG = 0.0\n  ZCG = " << s.KB
    << "\n  RGYR_X = " << gyration_x(h) << "\n  RGYR_Y = " << gyration_y
    << "\n  RGYR_Z = " << gyration_z << "\n  XMTN = 50.0\n  YMTN = 0.0\n  ZMTN = " << s.KB << "\n";
  return o.str();
}

// The free-surface grid: the example's; the example's with the radial steps
// halved or quartered (SCRAD 0.5, 0.25: the first steps next to the hull
// 0.015 or 0.0075 of the scaled length, and the growing steps after them
// starting from these); its radial lines evenly divided into 53 steps out to
// 1.5 L before they grow (C_DIST, JM1); or out to 1.5 L in steps of half the
// example's (C_DIST 1.5, SCRAD 0.5, the count computed).
enum class Grid { example, half_radial, quarter_radial, fine_radial, fine_half_radial };

// The folder-name suffix and the mesh program's members of a grid.
inline std::string grid_suffix(Grid grid) {
  switch (grid) {
    case Grid::half_radial:
      return "_half";
    case Grid::quarter_radial:
      return "_quarter";
    case Grid::fine_radial:
      return "_fine";
    case Grid::fine_half_radial:
      return "_fine_half";
    default:
      return "";
  }
}
inline std::string grid_members(Grid grid) {
  switch (grid) {
    case Grid::half_radial:
      return "  SCRAD = 0.5\n";
    case Grid::quarter_radial:
      return "  SCRAD = 0.25\n";
    case Grid::fine_radial:
      return "  C_DIST = 1.5\n  JM1 = 53\n";
    case Grid::fine_half_radial:
      return "  C_DIST = 1.5\n  SCRAD = 0.5\n";
    default:
      return "";
  }
}

// The hull as an example folder under `examples` (named wigley_<hull> and
// the grid's suffix): the example's files with the sections, the mass file
// and the solver input's loading turned into the hull's. Returns its name.
inline std::string write_hull_example(const TankHull& h, Grid grid, const fs::path& examples) {
  const std::string name = "wigley_" + h.name + grid_suffix(grid);
  const fs::path src = fs::path(TAVIK_EXAMPLES) / "wigley", dst = examples / name;
  fs::create_directories(dst);
  for (const char* f : {"defaults.inp", "setup.inp", "solve.inp"})
    fs::copy_file(src / f, dst / f, fs::copy_options::overwrite_existing);
  testing::write_file(dst / "wigley.pln", hull_sections(h, testing::read_all(src / "wigley.pln")));
  testing::write_file(dst / "wigley.mass", hull_mass(h));
  std::string solve = testing::read_all(dst / "solve.inp");
  solve.insert(solve.rfind('/'), hull_loading(h));
  testing::write_file(dst / "solve.inp", solve);
  if (const std::string members = grid_members(grid); !members.empty()) {
    std::string d = testing::read_all(dst / "defaults.inp");
    d.insert(d.rfind('/'), members);
    testing::write_file(dst / "defaults.inp", d);
  }
  return name;
}

// Meshes and sets up the hull (once per build tree) and copies its files
// into the folder `into` of the working folder; returns that folder.
inline std::string mesh_hull(const TankHull& h, Grid grid, const std::string& into) {
  const fs::path examples = fs::current_path() / "tank_examples";
  const std::string name = write_hull_example(h, grid, examples);
  const fs::path dir =
      testing::meshed_hull(name, "", examples, TAVIK_TEST_CACHE, TAVIK_MESH_EXE, TAVIK_SETUP_EXE);
  fs::remove_all(examples);
  EXPECT_FALSE(dir.empty()) << "meshing or setting up " << name << " failed";
  fs::create_directories(into);
  for (const auto& e : fs::directory_iterator(dir))
    if (!e.path().filename().string().starts_with("."))
      fs::copy_file(e.path(), fs::path(into) / e.path().filename(),
                    fs::copy_options::overwrite_existing);
  return into;
}

// The displacement of the meshed hull as the set-up's listing prints it
// among the principal particulars [m^3].
inline double listed_volume(const std::string& listing) {
  for (const std::string& l : testing::read_lines(listing)) {
    if (l.find("Displacement") == std::string::npos) continue;
    const size_t c = l.find(':');
    if (c != std::string::npos) return std::strtod(l.c_str() + c + 1, nullptr);
  }
  return 0;
}

// --- the runs -------------------------------------------------------------

// One solver run in a folder of its own: the meshed hull's files copied in,
// and the hull's solver input with members added.
struct SolverRun {
  std::string folder;   // its folder and the name of its input and series
  std::string members;  // added to the hull's solve.inp
  std::string hull;     // the folder of the meshed hull (mesh_hull)
};

// Runs them side by side, at most `parallel` at once; the exit statuses.
inline std::vector<int> run_side_by_side(const std::vector<SolverRun>& runs, int parallel) {
  for (const SolverRun& r : runs) {
    fs::create_directory(r.folder);
    for (const auto& e : fs::directory_iterator(r.hull))
      if (e.is_regular_file())
        fs::copy_file(e.path(), fs::path(r.folder) / e.path().filename(),
                      fs::copy_options::overwrite_existing);
    std::string text = testing::read_all(fs::path(r.hull) / "solve.inp");
    text.insert(text.rfind('/'), r.members);
    testing::write_file(fs::path(r.folder) / (r.folder + ".inp"), text);
  }
  std::vector<int> status(runs.size(), -1);
  std::atomic<size_t> next{0};
  std::vector<std::future<void>> workers;
  for (int w = 0; w < parallel; ++w)
    workers.push_back(std::async(std::launch::async, [&] {
      for (size_t i; (i = next++) < runs.size();) {
        const platform::SpawnResult r = platform::run_program(
            {"/usr/bin/env", "-C", runs[i].folder, TAVIK_SOLVE_EXE, "/INPUT=" + runs[i].folder});
        status[i] = r.started ? r.exit_status : -1;
      }
    }));
  for (auto& w : workers) w.get();
  return status;
}

// Head seas of wave length lambda at speed U: the members of the wave.
inline std::string head_wave(double lambda, double amplitude) {
  std::ostringstream s;
  s.precision(10);
  s << "  IWAVE_MODEL = 3\n  SEA_DEPTH = -1.0\n  NOMEGA = 1\n  PERIOD(1) = "
    << 2 * pi / std::sqrt(g * 2 * pi / lambda) << "\n  AMPLTD(1) = " << amplitude
    << "\n  BETA(1) = 180.0\n  PHASE(1) = 0.0\n  ISMOOTH = 1\n  RAMP_LENGTH = 10.0\n";
  return s.str();
}

// Forced heave (0.2 m) or pitch (1 degree) about G in calm water at the
// encounter frequency w_e (a wave of that period run with MODE 3 or 5), for
// 10 s of ramp and `periods` periods; the last 8 periods are fitted.
inline SolverRun forced_run(const std::string& folder, int mode, double U, double we, double tstep,
                            int periods, int threads, const std::string& extra) {
  std::ostringstream x;
  x.precision(10);
  x << "  MODE = " << mode << "\n  FILEMOT = '" << folder << ".mot'\n  FILEFRC = '" << folder
    << ".frc'\n  DETFRC = '" << folder << "'\n  SPEEDX = " << U
    << "\n  IWAVE_MODEL = 3\n  SEA_DEPTH = -1.0\n  NOMEGA = 1\n  PERIOD(1) = " << 2 * pi / we
    << "\n  AMPLTD(1) = " << (mode == 3 ? 0.2 : 1.0)
    << "\n  BETA(1) = 180.0\n  PHASE(1) = 0.0\n  ISMOOTH = 1\n  RAMP_LENGTH = 10.0\n"
    << "  IFOUT(3) = 1\n  IFOUT(9) = 1\n  NTHRDS = " << threads << "\n  TSTEP = " << tstep
    << "\n  TMAX = " << 10 + periods * 2 * pi / we << "\n"
    << extra;
  return {folder, x.str(), ""};
}

// The forced run's impedance row: -F_j / eta over the last 8 periods, for j
// = 3 and 5 (pitch in radians).
inline std::array<std::complex<double>, 2> forced_impedance(const std::string& folder, int mode,
                                                            double we) {
  const auto mot = testing::read_lines(fs::path(folder) / (folder + ".mot"));
  const auto frc = testing::read_lines(fs::path(folder) / (folder + "_fpress.frc"));
  double t1 = 0;
  for (auto it = frc.rbegin(); it != frc.rend() && t1 == 0; ++it)
    t1 = std::strtod(it->c_str(), nullptr);
  const double t0 = t1 - 8 * 2 * pi / we;
  const std::complex<double> eta =
      harmonic_of(mot, static_cast<size_t>(mode), we, t0) * (mode == 5 ? pi / 180 : 1.0);
  return {-harmonic_of(frc, 3, we, t0) / eta, -harmonic_of(frc, 5, we, t0) / eta};
}

// The coefficients after the tests' reduction, in the tests' scales (heave
// rho V, rho V sqrt(g/L); cross rho V L, rho V L sqrt(g/L); pitch rho V L^2,
// rho V L^2 sqrt(g/L)): A = (C_report - Re Z) / w_e^2 with the report's
// restoring (0 across), B = Im Z / w_e. Self, then cross: for forced heave
// A33 B33 A53 B53, for forced pitch A55 B55 A35 B35.
struct Coefficients {
  double A_self, B_self, A_cross, B_cross;
};
inline Coefficients reduce(const TankHull& h, int mode, double we,
                           const std::array<std::complex<double>, 2>& Z) {
  const double V = hydrostatics(h).volume, w2 = we * we, s = std::sqrt(g / L);
  const double self_scale = mode == 3 ? rho * V : rho * V * L * L, cross_scale = rho * V * L;
  const std::complex<double> zs = mode == 3 ? Z[0] : Z[1], zc = mode == 3 ? Z[1] : Z[0];
  const double C = mode == 3 ? C33(h) : C55(h);
  return {(C - zs.real()) / w2 / self_scale, zs.imag() / we / (self_scale * s),
          -zc.real() / w2 / cross_scale, zc.imag() / we / (cross_scale * s)};
}

// Restrained in head seas of 1 m: the heave force per A C33 and the pitch
// moment per k A C55 about the point amidships in the still waterline, as
// leads on the wave crest amidships.
inline SolverRun restrained_run(const std::string& folder, double U, double lambda, double tstep,
                                int periods, int threads) {
  const double k = 2 * pi / lambda, we = std::sqrt(g * k) + k * U;
  std::ostringstream s;
  s.precision(10);
  s << "  MODE = -1\n  SPEEDX = " << U << "\n"
    << head_wave(lambda, 1.0) << "  FILEFRC = '" << folder << ".frc'\n  DETFRC = '" << folder
    << "'\n  ZMTN = " << T << "\n  IFOUT(3) = 1\n  NTHRDS = " << threads << "\n  TSTEP = " << tstep
    << "\n  TMAX = " << 10 + periods * 2 * pi / we << "\n";
  return {folder, s.str(), ""};
}

// Harmonic of column col against the wave elevation (column 7) amidships.
inline std::complex<double> per_wave(const std::string& file, size_t col, double we, int periods) {
  const auto rows = series_rows(file);
  const double t1 = rows.empty() ? 0 : rows.back()[0], t0 = t1 - periods * 2 * pi / we;
  std::vector<double> ts, f, wave;
  for (const auto& r : rows)
    if (r.size() >= 8 && r[0] >= t0) ts.push_back(r[0]), f.push_back(r[col]), wave.push_back(r[7]);
  if (ts.size() < 3) return 0;
  const auto x = harmonic_fit(ts, f, we), e = harmonic_fit(ts, wave, we);
  return std::complex<double>(x[1], -x[2]) / std::complex<double>(e[1], -e[2]);
}

struct Loads {
  std::complex<double> heave, pitch;  // per A C33, per k A C55
};
inline Loads restrained_loads(const TankHull& h, const std::string& folder, double U,
                              double lambda) {
  const double k = 2 * pi / lambda, we = std::sqrt(g * k) + k * U;
  const std::string f = (fs::path(folder) / (folder + "_fpress.frc")).string();
  return {per_wave(f, 3, we, 8) / C33(h), per_wave(f, 5, we, 8) / (k * C55(h))};
}

// Free in heave and pitch (surge held) in head seas of 1 m; motions at G.
inline SolverRun free_run(const std::string& folder, double U, double lambda, double tstep,
                          int periods, int threads) {
  const double k = 2 * pi / lambda, we = std::sqrt(g * k) + k * U;
  std::ostringstream s;
  s.precision(10);
  s << "  MODE = 0\n  MFFB = 0, 0, 1, 0, 1, 0\n  SPEEDX = " << U << "\n"
    << head_wave(lambda, 1.0) << "  FILEMOT = '" << folder << ".mot'\n  FILEFRC = '" << folder
    << ".frc'\n  NTHRDS = " << threads << "\n  TSTEP = " << tstep
    << "\n  TMAX = " << 10 + periods * 2 * pi / we << "\n";
  return {folder, s.str(), ""};
}

// Heave per A and pitch per k A (bow down positive) as leads on the wave
// crest amidships, over the last five periods.
struct Motions {
  std::complex<double> heave, pitch;
};
inline Motions free_motions(const std::string& folder, double U, double lambda) {
  const double k = 2 * pi / lambda, we = std::sqrt(g * k) + k * U, Te = 2 * pi / we;
  const auto mot = series_rows((fs::path(folder) / (folder + ".mot")).string());
  const auto frc = series_rows((fs::path(folder) / (folder + ".frc")).string());
  if (mot.empty() || frc.empty()) return {};
  const double t1 = mot.back()[0], t0 = t1 - 5 * Te;
  const auto fit = [&](const std::vector<std::vector<double>>& rows, size_t col) {
    std::vector<double> ts, ys;
    for (const auto& r : rows)
      if (r.size() > col && r[0] >= t0) ts.push_back(r[0]), ys.push_back(r[col]);
    const auto x = harmonic_fit(ts, ys, we);
    return std::complex<double>(x[1], -x[2]);
  };
  const std::complex<double> wave = fit(frc, 7);
  return {fit(mot, 3) / wave, fit(mot, 5) * (pi / 180) / (k * wave)};
}

// --- the tests' data ----------------------------------------------------

// The rows of a data file as numbers by column name; a blank is NaN, the
// hull column is kept as text.
struct DataRow {
  std::string hull;
  std::vector<double> v;
};
struct DataTable {
  std::vector<std::string> columns;
  std::vector<DataRow> rows;
  size_t col(const std::string& name) const {
    return static_cast<size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin());
  }
};
inline DataTable read_data(const std::string& file) {
  DataTable t;
  const auto lines = testing::read_lines(fs::path(TAVIK_TEST_DATA) / "wigley_tank" / file);
  const auto split = [](const std::string& l) {
    std::vector<std::string> f;
    std::string cell;
    std::istringstream in(l);
    while (std::getline(in, cell, ',')) f.push_back(cell);
    if (!l.empty() && l.back() == ',') f.push_back("");
    return f;
  };
  if (lines.empty()) return t;
  t.columns = split(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) {
    const auto f = split(lines[i]);
    if (f.size() != t.columns.size()) continue;
    DataRow r{f[0], {}};
    for (size_t c = 0; c < f.size(); ++c) {
      char* end = nullptr;
      const double x = std::strtod(f[c].c_str(), &end);
      r.v.push_back(c > 0 && end != f[c].c_str() ? x : std::nan(""));
    }
    t.rows.push_back(std::move(r));
  }
  return t;
}

// The tests at one condition (both groups); `match` picks the rows.
inline std::vector<const DataRow*> rows_where(const DataTable& t,
                                              const std::function<bool(const DataRow&)>& match) {
  std::vector<const DataRow*> out;
  for (const DataRow& r : t.rows)
    if (match(r)) out.push_back(&r);
  return out;
}

}  // namespace tavik::solve::test::wigley_tank

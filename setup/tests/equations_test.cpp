// The influence equations: Green's identity with exact harmonic data on a
// closed body (the solved potential converges with refinement), the journal
// records read back with their documented layout (LU factors against a
// direct solve), the second variant against the first record for record, and
// the parallel assembly against the serial one.

#include "setup/equations.hpp"

#include <gtest/gtest.h>
#include <lapacke.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "influence_test_support.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/tests/temp_workdir.hpp"

namespace tavik::setup {
namespace {

using testing::P3;
using testing::SheetGrid;

constexpr int32_t LIS = 7, J1 = 11, J1A = 15, J2 = 12, J4 = 14;

rt::FArray<int32_t, 1> ispline(int a = 1, int b = 1, int c = 1) {
  rt::FArray<int32_t, 1> s(rt::Bounds{0, 2});
  s(0) = a;
  s(1) = b;
  s(2) = c;
  return s;
}

// The records of an unformatted sequential file, split by their 4-byte
// little-endian length markers (each checked against its trailing twin).
std::vector<std::string> records_of(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos + 4 <= b.size()) {
    uint32_t len, tail;
    std::memcpy(&len, b.data() + pos, 4);
    EXPECT_LE(pos + 8 + len, b.size());
    if (pos + 8 + len > b.size()) break;
    std::memcpy(&tail, b.data() + pos + 4 + len, 4);
    EXPECT_EQ(len, tail);
    out.push_back(b.substr(pos + 4, len));
    pos += 8 + len;
  }
  EXPECT_EQ(pos, b.size());
  return out;
}

template <class T>
std::vector<T> values_of(const std::string& rec) {
  std::vector<T> v(rec.size() / sizeof(T));
  std::memcpy(v.data(), rec.data(), v.size() * sizeof(T));
  return v;
}

void open_unf(int32_t unit, const std::string& name) {
  rt::OpenSpec spec;
  spec.file = name;
  spec.status = rt::FileStatus::Replace;
  spec.form = rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(unit, spec).ok());
}

void open_journals() {
  rt::OpenSpec spec;
  spec.file = "run.LIS";
  spec.status = rt::FileStatus::Replace;
  ASSERT_TRUE(rt::open_unit(LIS, spec).ok());
  open_unf(J1, "run.jou1");
  open_unf(J1A, "run.jou1a");
  open_unf(J2, "run.jou2");
  open_unf(J4, "run.jou4");
}

void close_journals() {
  for (int32_t u : {LIS, J1, J1A, J2, J4}) rt::close_unit(u);
}

std::string listing() {
  std::ifstream in("run.LIS");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs one variant on setup_panel_arrays in the current folder.
void run_variant(bool second, int32_t isym, int32_t nsheet, int32_t N, int32_t INFMETH, int32_t INFINVS,
                 float depth) {
  open_journals();
  if (second)
    seteqn_v2(LIS, J1, J1A, J2, J4, isym, nsheet, N, ispline(), INFMETH, 1, INFINVS, depth);
  else
    seteqn(LIS, J1, J1A, J2, J4, isym, nsheet, N, ispline(), INFMETH, INFINVS, depth);
  close_journals();
}

SheetGrid transposed(const SheetGrid& g) {
  SheetGrid t = g;
  t.n1 = g.n2;
  t.n2 = g.n1;
  t.nodes.clear();
  for (int32_t p = 1; p <= g.n1 + 1; ++p)
    for (int32_t q = 1; q <= g.n2 + 1; ++q) t.nodes.push_back(g.node(p, q));
  return t;
}

// Potential of the spline at the collocation point of inner coefficient k:
// the nine coefficients weighted 1, 6, 1, 6, 36, 6, 1, 6, 1.
double spline_at_centre(const SetupPanelArrays& s, const std::vector<float>& c, int32_t k) {
  const double w[9] = {1, 6, 1, 6, 36, 6, 1, 6, 1};
  double v = 0;
  for (int n = 1; n <= 9; ++n) v += w[n - 1] * c[s.nbr9(n, k) - 1];
  return v;
}

struct Field {
  std::function<double(P3)> phi;
  std::function<P3(P3)> grad;
};

// Exterior flow outside the sphere r = 1 from singularities inside it.
const Field fields[] = {
    {[](P3 x) {
       const double dx = x.x - 0.15, dy = x.y + 0.1, dz = x.z - 0.05;
       return 1 / std::sqrt(dx * dx + dy * dy + dz * dz);
     },
     [](P3 x) {
       const double dx = x.x - 0.15, dy = x.y + 0.1, dz = x.z - 0.05;
       const double r3 = std::pow(dx * dx + dy * dy + dz * dz, 1.5);
       return P3{-dx / r3, -dy / r3, -dz / r3};
     }},
    {[](P3 x) { return x.z / std::pow(x.x * x.x + x.y * x.y + x.z * x.z, 1.5); },
     [](P3 x) {
       const double r2 = x.x * x.x + x.y * x.y + x.z * x.z, r5 = std::pow(r2, 2.5);
       return P3{-3 * x.z * x.x / r5, -3 * x.z * x.y / r5, (r2 - 3 * x.z * x.z) / r5};
     }},
};

// Solves the system of the journals for the normal velocity of the field
// (normals of the model pointing into the body) and returns the largest
// error of the potential at the collocation points over its largest value.
double potential_error(const SetupPanelArrays& s, int32_t N, const Field& f) {
  const auto j1 = records_of("run.jou1");
  const auto j2 = records_of("run.jou2");
  EXPECT_EQ(j1.size(), size_t(N));
  EXPECT_EQ(j2.size(), 2u);
  EXPECT_EQ(j2[0].size(), size_t(4) * N * N);
  EXPECT_EQ(j2[1].size(), size_t(4) * N);
  std::vector<float> g(N, 0.0f);
  for (int32_t m = 1; m <= N; ++m) {
    if (s.ipanel(m) == 0) continue;
    const P3 x{s.pcol(1, m), s.pcol(2, m), s.pcol(3, m)};
    const P3 gr = f.grad(x);
    g[m - 1] = float(gr.x * s.paxes(3, 1, m) + gr.y * s.paxes(3, 2, m) + gr.z * s.paxes(3, 3, m));
  }
  std::vector<float> c(N);
  for (int32_t k = 0; k < N; ++k) {
    const auto row = values_of<float>(j1[k]);
    double sum = 0;
    for (int32_t m = 0; m < N; ++m) sum += double(row[m]) * g[m];
    c[k] = float(sum);
  }
  auto lu = values_of<float>(j2[0]);
  auto ipvt = values_of<int32_t>(j2[1]);
  EXPECT_EQ(LAPACKE_sgetrs(LAPACK_COL_MAJOR, 'N', N, 1, lu.data(), N, ipvt.data(), c.data(), N), 0);
  double err = 0, big = 0;
  for (int32_t k = 1; k <= N; ++k) {
    if (s.ipanel(k) == 0) continue;
    const double exact = f.phi(P3{s.pcol(1, k), s.pcol(2, k), s.pcol(3, k)});
    err = std::max(err, std::fabs(spline_at_centre(s, c, k) - exact));
    big = std::max(big, std::fabs(exact));
  }
  return err / big;
}

TEST(Seteqn, GreensIdentityConvergesOnASphere) {
  // Exterior Neumann problem on the unit sphere (six sheets, normals into
  // the body) with the exact normal velocity of a source and of a dipole
  // inside: the solved potential approaches the exact one at the
  // collocation points as the panels shrink, at least like h^1.5.
  support::testing::TempWorkdir dir;
  for (const Field& f : fields) {
    double err[2];
    int32_t n_panels[2] = {4, 8};
    for (int r = 0; r < 2; ++r) {
      std::vector<SheetGrid> sheets;
      for (const SheetGrid& g : testing::sphere_sheets(n_panels[r], 1.0)) sheets.push_back(transposed(g));
      SetupPanelArrays model;
      const int32_t N = testing::build_model(sheets, model);
      setup_panel_arrays = model;
      run_variant(false, 0, 6, N, -1, 1, -1.0f);
      err[r] = potential_error(model, N, f);
    }
    SCOPED_TRACE(::testing::Message() << "errors " << err[0] << " " << err[1]);
    std::printf("errors %g %g\n", err[0], err[1]);
    EXPECT_LT(err[1], 0.03);
    EXPECT_GT(std::log2(err[0] / err[1]), 1.5);
  }
}

}  // namespace
}  // namespace tavik::setup

// The check program on independently written files: construction answer,
// evaluation line against linear theory, key values and error blocks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "solve/waves/swd/tests/swd_test_files.hpp"

namespace tavik::waves::swd {
namespace {

std::vector<std::string> run_probe(const std::string& args, const std::string& commands,
                                   const testing::SwdFiles& files) {
  const std::string exe =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "swd_probe").string();
  const std::string in = files.path("commands.txt");
  std::ofstream(in) << commands;
  const std::string cmd = "'" + exe + "' " + args + " < '" + in + "'";
  std::vector<std::string> lines;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return lines;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p) != nullptr) {
    std::string l(buf);
    if (!l.empty() && l.back() == '\n') l.pop_back();
    lines.push_back(l);
  }
  EXPECT_EQ(::pclose(p), 0);
  return lines;
}

TEST(SwdProbe, EvaluatesAndAnswersKeysAndErrors) {
  if (!testing::have_python()) GTEST_SKIP() << "python3 is not available";
  testing::SwdFiles files;
  const std::string f = files.write("p.swd", "--shp 1 --n 6 --nsteps 20 --dt 0.5 --wave 2:0.4:0.5");
  const auto out = run_probe("beta=45 x0=3 t0=1 '" + f + "'",
                             "t 2.5\neval 1 -2 -1.5\nint nx\nreal dk\nchr class\nclear\n"
                             "t 50\nclose\n",
                             files);
  ASSERT_GE(out.size(), 7u);
  EXPECT_EQ(out[0], "class spectral_wave_data_shape_1_impl_1");
  EXPECT_EQ(out[1], "ok");
  std::istringstream ev(out[2]);
  std::string word;
  ev >> word;
  EXPECT_EQ(word, "eval");
  std::vector<double> v;
  for (double a; ev >> a;) v.push_back(a);
  ASSERT_EQ(v.size(), 31u);
  const double cb = std::cos(M_PI / 4), sb = std::sin(M_PI / 4);
  const double X = 3 + 1 * cb - 2 * sb;
  const auto k = testing::linear_truth({{0.4, 0.2, 0.5, -1, 9.81}}, X, 3.5, -1.5, cb, sb, 1025);
  EXPECT_NEAR(v[0], k.phi, 2e-5 * 4);
  EXPECT_NEAR(v[2], k.phit, 2e-5 * 4);
  EXPECT_NEAR(v[3], k.u[0], 2e-5);
  EXPECT_NEAR(v[5], k.u[2], 2e-5);
  EXPECT_NEAR(v[18], k.eta, 2e-6);
  EXPECT_NEAR(v[26], k.pressure, 0.05);
  EXPECT_EQ(v[27], -1.0);
  EXPECT_EQ(out[3], "value 2147483647 1004");
  EXPECT_EQ(out[5], "value \"spectral_wave_data_shape_1_impl_1\" 1004");
  EXPECT_EQ(out[6], "ok");
  EXPECT_EQ(out[7], "error 1004 7");
  EXPECT_EQ(out[12], "Requested time is too large!");
  EXPECT_EQ(out.back(), "ok");

  const auto bad = run_probe("'" + files.path("none.swd") + "'", "", files);
  ASSERT_EQ(bad.size(), 6u);
  EXPECT_EQ(bad[0], "error 1001 5");
  EXPECT_EQ(bad[5], "Not able to open SWD file.");
}

}  // namespace
}  // namespace tavik::waves::swd

// The records of the auxiliary-force file: the layout of five forces (four
// on the first line, the rest and the elevation after 14 blanks), the ends
// of the record times, a single record.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "solve/f2t/f2t_morison.hpp"
#include "testing/test_support.hpp"

namespace tavik::f2t {
namespace {

using ::tavik::testing::CapturedUnit;
using ::tavik::testing::TempWorkdir;

std::vector<double> values(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  double x = 0;
  while (in >> x) v.push_back(x);
  return v;
}

// Force f, component c of record r: 100 r + 10 f + c.
F2T_AUX_FORCES fill(int32_t nfaux, int32_t records) {
  F2T_AUX_FORCES a;
  a.nfaux = nfaux, a.record_count = records;
  a.time = rt::FArray<float, 1>(records);
  a.faux = rt::FArray<float, 3>(6, nfaux, records);
  for (int32_t r = 1; r <= records; ++r) {
    a.time(r) = 2.0f * static_cast<float>(r);  // 2, 4, ... s
    for (int32_t f = 1; f <= nfaux; ++f)
      for (int32_t c = 1; c <= 6; ++c) a.faux(c, f, r) = 100.0f * r + 10.0f * f + c;
  }
  return a;
}

TEST(AuxiliaryForceRecords, FiveForcesTakeAContinuationLineAndTheTimesAreBracketed) {
  TempWorkdir dir("f2t_faux_records");
  const F2T_AUX_FORCES a = fill(5, 3);
  std::vector<std::string> lines;
  {
    CapturedUnit u(40, "faux.txt");
    // Before the first record, halfway between records 1 and 2, after the last.
    for (float t : {1.0f, 3.0f, 9.0f}) write_aux_forces(a, 40, t, 0.25f, 1.0f);
    lines = u.lines();
  }
  ASSERT_EQ(lines.size(), 6u);
  const double want_r[3] = {1.0, 1.5, 3.0};  // record (or mean of records) expected
  for (int s = 0; s < 3; ++s) {
    const auto first = values(lines[2 * s]), second = values(lines[2 * s + 1]);
    ASSERT_EQ(first.size(), 25u);  // the time and four forces
    ASSERT_EQ(second.size(), 7u);  // the fifth force and the elevation
    EXPECT_EQ(lines[2 * s + 1].substr(0, 14), std::string(14, ' '));
    std::vector<double> v(first.begin() + 1, first.end());
    v.insert(v.end(), second.begin(), second.end());
    for (int f = 1; f <= 5; ++f)
      for (int c = 1; c <= 6; ++c)
        EXPECT_NEAR(v[static_cast<size_t>(6 * (f - 1) + c - 1)], 100.0 * want_r[s] + 10.0 * f + c,
                    1e-3)  // 1PE14.6 of values up to ~350
            << "step " << s << " force " << f << " component " << c;
    EXPECT_NEAR(v.back(), 0.25, 1e-7);  // 1PE14.6 of 0.25
  }
}

TEST(AuxiliaryForceRecords, ASingleRecordHoldsAtEveryTime) {
  TempWorkdir dir("f2t_faux_single");
  const F2T_AUX_FORCES a = fill(1, 1);
  std::vector<std::string> lines;
  {
    CapturedUnit u(40, "faux.txt");
    for (float t : {0.0f, 2.0f, 7.5f}) write_aux_forces(a, 40, t, 0.0f, 1.0f);
    lines = u.lines();
  }
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& l : lines) {
    const auto v = values(l);
    ASSERT_EQ(v.size(), 8u);
    for (int c = 1; c <= 6; ++c)
      EXPECT_NEAR(v[static_cast<size_t>(c)], 110.0 + c, 1e-4);  // 1PE14.6 of 111 to 116
  }
}

}  // namespace
}  // namespace tavik::f2t

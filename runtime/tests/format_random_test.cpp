// Formatted and list-directed output of random reals against GNU Fortran:
// data/format/random_reals.f90 and random_doubles.f90 wrote each value's bit
// pattern, its line under a format of several descriptors and its
// list-directed record (gfortran 12.2); a sample of every 200th value is kept.
// Random bit patterns reach the exponent range's ends, subnormals and every
// rounding case no hand-made table lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"

namespace tavik::rt {
namespace {

struct Recorded {
  std::string bits, formatted, listed;
};

std::vector<Recorded> read_recorded(const std::string& name) {
  std::ifstream in(std::string(TAVIK_TEST_DATA) + "/format/" + name);
  std::vector<Recorded> all;
  Recorded r;
  while (std::getline(in, r.bits) && std::getline(in, r.formatted) && std::getline(in, r.listed))
    all.push_back(r);
  return all;
}

// The format takes the value once per descriptor (fields of them).
template <class T, class Bits>
void check_against(const std::string& file, std::string_view fmt, int fields) {
  const std::vector<Recorded> cases = read_recorded(file);
  ASSERT_GT(cases.size(), 1000u) << file;
  int mismatches = 0;
  for (const Recorded& c : cases) {
    const Bits bits = static_cast<Bits>(std::stoll(c.bits));
    T x;
    std::memcpy(&x, &bits, sizeof(T));
    std::vector<std::string> listed;
    const OutItem item = make_out_item(x);
    list_directed_records(std::span<const OutItem>(&item, 1), listed);
    const std::vector<T> repeated(static_cast<size_t>(fields), x);
    const std::string formatted = format(fmt, repeated);
    if (formatted != c.formatted || listed.at(0) != c.listed) {
      ADD_FAILURE() << "bits " << c.bits << "\n gfortran: [" << c.formatted << "]\n tavik:    ["
                    << formatted << "]\n gfortran: [" << c.listed << "]\n tavik:    ["
                    << listed.at(0) << "]";
      if (++mismatches > 10) return;
    }
  }
}

TEST(FormatRandom, RealsMatchGnuFortran) {
  check_against<float, int32_t>("random_reals.txt",
                                "(1PE16.8,1X,ES15.7,1X,F14.3,1X,G15.7,1X,E12.4E3)", 5);
}

TEST(FormatRandom, DoublesMatchGnuFortran) {
  check_against<double, int64_t>("random_doubles.txt",
                                 "(1PE25.16E3,1X,F22.6,1X,G24.15,1X,ES23.15E3)", 4);
}

}  // namespace
}  // namespace tavik::rt

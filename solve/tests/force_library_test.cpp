#include "solve/force_library.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <filesystem>

#include "platform/fp_env.hpp"
#include "runtime/units.hpp"
#include "solve/tests/solve_examples.hpp"
#include "support/run/exit_program.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

namespace fs = std::filesystem;
using testing::read_all;
using testing::read_lines;
using testing::TempWorkdir;

constexpr int32_t listing = 77;

void open_listing() {
  rt::OpenSpec o;
  o.file = "force.LIS";
  o.status = rt::FileStatus::Replace;
  ASSERT_TRUE(rt::open_unit(listing, o).ok());
}

std::string listing_text() {
  (void)rt::close_unit(listing, false);
  return read_all("force.LIS");
}

// Runs f and returns the status it stopped with (-1 when it returned).
template <class F>
int stop_status(F&& f) {
  try {
    f();
  } catch (const support::ProgramExit& e) {
    return e.status;
  }
  return -1;
}

struct LibraryRun {
  TempWorkdir wd{"force_library"};
  rt::FArray<float, 2> sdis, vel, acc, integral, points{3, 10}, FDLL;
  std::array<float, 5> tx{}, ty{};
  Mat3 R{1, 0, 0, 0, 1, 0, 0, 0, 1};
  IWAVE_REC rec;
  DllCall call;
  LibraryRun(const char* library, int32_t n) {
    force_dll_state = FORCE_DLL_STATE{};
    fs::copy_file(library, "libuser.so");
    open_listing();
    for (auto* h : {&sdis, &vel, &acc, &integral}) h->allocate(rt::Bounds{0, 4}, 6);
    FDLL.allocate(6, n);
    call.listing = listing, call.NPOSDLL = n, call.mstep = 3, call.start_step = 0;
    call.state = DllStateInput{4, &sdis, &vel, &acc, &integral, &tx, &ty, 0, 0, 100.0f, 9.80665f, 1025.0f};
    call.R = &R, call.points = &points, call.iwave = &rec;
  }
  ~LibraryRun() {
    (void)rt::close_unit(listing, false);
    free_force_dll(listing, call.NPOSDLL);
  }
};

// One point of (0, 0, 1e6 N) arrives as 1e6 / (rho g L^3); the state the
// library sees is in seconds (time sqrt(L/g)), metres per second
// (sqrt(g L)) and degrees (factor 57.2957763671875), the integral of the
// displacement scaled by time only; a bare name is the working folder's file
// and its real path is listed before the load.
TEST(ForceLibrary, ForcesAndStateInTheLibrarysUnits) {
  LibraryRun r(TAVIK_USER_FORCE_PLAIN, 3);
  load_force_dll(listing, 3, "libuser.so");
  const float L = 100.0f, g = 9.80665f, rho = 1025.0f, T = std::sqrt(L / g);
  r.sdis(4, 4) = 0.01f, r.vel(4, 4) = 0.02f, r.acc(4, 4) = 0.03f, r.integral(4, 1) = 0.5f;
  r.sdis(4, 1) = 0.001f, r.vel(4, 1) = 0.002f, r.acc(4, 1) = 0.004f;
  r.tx[4] = 0.25f, r.ty[4] = -0.125f, r.points(1, 3) = 0.3f;
  r.call.state.TIME = 2.0f, r.call.state.SPEEDX = 0.1f;
  call_force_dll(r.call, r.FDLL);
  const float cF = rho * g * L * L * L, cM = cF * L, D = 57.2957763671875f;
  const float eps = 4e-7f;  // a few float roundings of the scale and the conversion
  EXPECT_NEAR(r.FDLL(3, 1), 1.0e6f / cF, eps * 1.0e6f / cF);
  EXPECT_NEAR(r.FDLL(1, 2) * cF, 2.0f * T, eps * 2.0f * T);
  EXPECT_NEAR(r.FDLL(2, 2) * cF, 0.1f * std::sqrt(g * L), eps * 40);
  EXPECT_NEAR(r.FDLL(3, 2) * cF, 0.01f * D, eps);
  EXPECT_NEAR(r.FDLL(4, 2) * cM, 0.02f * D / T, eps);
  EXPECT_NEAR(r.FDLL(5, 2) * cM, 0.03f * D * g / L, eps);
  EXPECT_NEAR(r.FDLL(6, 2) * cM, 0.5f * T, eps * 10);
  EXPECT_NEAR(r.FDLL(1, 3) * cF, 25.0f, eps * 25);
  EXPECT_NEAR(r.FDLL(2, 3) * cF, -12.5f, eps * 25);
  EXPECT_EQ(r.FDLL(3, 3), 1.0f / cF);  // inside the time loop
  EXPECT_NEAR(r.FDLL(4, 3) * cM, 30.0f, eps * 30);
  EXPECT_NEAR(r.FDLL(6, 3) * cM, 0.1f + 0.002f * std::sqrt(g * L) + 0.004f * g, eps * 10);
  EXPECT_EQ(force_dll_state.degree_factor, 57.2957763671875f);
  const std::string text = listing_text();
  const std::string real = fs::canonical("libuser.so").string();
  EXPECT_NE(text.find("INFO: Loading the user force library " + real), std::string::npos) << text;
}

// A division by zero left raised by the library stops the run with its
// message and the error status, whatever it returned; the caller's
// floating-point environment comes back unchanged.
TEST(ForceLibrary, DivisionByZeroInsideTheLibraryStopsTheRun) {
  LibraryRun r(TAVIK_USER_FORCE_DIVIDE, 1);
  load_force_dll(listing, 1, "libuser.so");
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(stop_status([&] { call_force_dll(r.call, r.FDLL); }), support::error_stop_status);
  EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0);
  const std::string text = listing_text();
  EXPECT_NE(text.find("ERROR: An operation exception of divided by zero is captured."), std::string::npos) << text;
  EXPECT_NE(text.find("ERROR: Exception encountered in external dll forces, execution stopped."), std::string::npos);
  EXPECT_EQ(text.find("overflow is captured"), std::string::npos);
}

// Names that cannot be the library stop before anything is loaded: a
// directory, a missing file; no symbol is looked up without a library.
TEST(ForceLibrary, DirectoryOrMissingFileIsRefused) {
  for (const char* name : {"libdir.so", "missing.so"}) {
    SCOPED_TRACE(name);
    LibraryRun r(TAVIK_USER_FORCE_PLAIN, 1);
    fs::create_directory("libdir.so");
    EXPECT_EQ(stop_status([&] { load_force_dll(listing, 1, name); }), support::error_stop_status);
    EXPECT_FALSE(force_dll_state.library.is_open());
    const std::string text = listing_text();
    EXPECT_NE(text.find("ERROR:"), std::string::npos) << text;
    EXPECT_EQ(text.find("INFO: Loading"), std::string::npos) << text;
    open_listing();
    EXPECT_EQ(stop_status([&] { call_force_dll(r.call, r.FDLL); }), support::error_stop_status);
    EXPECT_NE(listing_text().find("Error: Can not find this function, CAL_FORCE_DLL,included in dll"),
              std::string::npos);
  }
}

// The test mode calls the entries in order and stops at the first missing
// one, after those before it have printed.
TEST(ForceLibrary, TestModeStopsAtTheFirstMissingEntry) {
  LibraryRun r(TAVIK_USER_FORCE_DIVIDE, -1);
  load_force_dll(listing, -1, "libuser.so");
  EXPECT_EQ(stop_status([&] { test_force_dll(0.5f, 0.1f, listing, 0, 6); }), support::error_stop_status);
  const std::string text = listing_text();
  EXPECT_NE(text.find("MAX of speed and 10*time"), std::string::npos) << text;
  EXPECT_NE(text.find("SUM of 1D array"), std::string::npos) << text;
  EXPECT_NE(text.find("Error: Can not find this function, MAX2INT, included in dll"), std::string::npos) << text;
  EXPECT_EQ(text.find("AA Array"), std::string::npos) << text;
}

// No points: nothing is loaded, with the two lines that say so.
TEST(ForceLibrary, NoPointsLoadsNothing) {
  LibraryRun r(TAVIK_USER_FORCE_PLAIN, 0);
  load_force_dll(listing, 0, "libuser.so");
  EXPECT_FALSE(force_dll_state.library.is_open());
  EXPECT_NE(listing_text().find("No external dll will be loaded"), std::string::npos);
}

}  // namespace
}  // namespace tavik::solve

#pragma once
// Test helpers of the toolkit: a fresh toolkit, results layer and data
// handling system in a temporary folder, with the message module writing to
// a captured log, and the start the programs make (QIFTOL with 100 arrays,
// the unit pair (7, 8) and eight MD-files on the units -12 ... -19).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/toolkit_registry.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"
#include "support/toolkit/copying.hpp"
#include "support/toolkit/model_access.hpp"
#include "support/toolkit/model_loading.hpp"
#include "support/toolkit/toolkit_start.hpp"
#include "testing/test_support.hpp"

namespace tavik::support::toolkit_testing {

inline constexpr int32_t log_unit = 61;

inline void reset_toolkit_state() {
  toolkit_registry = ToolkitRegistry{};
  results_layer = ResultsLayer{};
  geomod = GEOMOD{};
  geosin_state = GeosinState{};
  dhs = DataHandling{};
}

class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest() : wd_("toolkit") {
    reset_toolkit_state();
    tavik::testing::open_output(log_unit, (wd_.dir() / "log.txt").string());
    int32_t in = 5, out = log_unit, nstars = 5, mstaru = 5;
    UNITPR(1, in, out);
    MESSAG(log_unit, nstars, mstaru);
  }
  ~ToolkitTest() override {
    dhs.safe.IERR = 0;
    if (dhs.fil.HTAB > 0) MACL02(0);
    reset_toolkit_state();
  }

  // QIFTOL as the set-up and the Morison build call it; the status.
  int32_t start_toolkit(int32_t nscr = 100, int32_t nmd = 8) {
    std::vector<int32_t> units;
    for (int32_t k = 0; k < nmd; ++k) units.push_back(-12 - k);
    const std::array<int32_t, 2> iucd{7, 8};
    int32_t ierr = 0;
    QIFTOL(log_unit, log_unit, nscr, iucd, nmd, units, ierr);
    return ierr;
  }

  // The log lines written so far (the log stays open).
  std::vector<std::string> log() {
    (void)rt::flush_unit(log_unit);
    return tavik::testing::read_lines(wd_.dir() / "log.txt");
  }
  // Writes the card file `from` as the unformatted interface file `to`
  // (IRECSIZE card first) with the copier; the copier's status.
  int32_t write_unformatted(const std::string& from, const std::string& to) {
    rt::OpenSpec in, out;
    in.file = from;
    in.status = rt::FileStatus::Old;
    out.file = to;
    out.status = rt::FileStatus::Replace;
    out.form = rt::Form::Unformatted;
    if (!rt::open_unit(31, in).ok() || !rt::open_unit(32, out).ok()) return -1;
    int32_t nin = 31, nout = 32, iflag = 0, ierr = 0;
    SRES73(nin, "FORMATTED", nout, "UNFORMATTED", 0, iflag);
    MRES73(1, ierr);
    int32_t r1 = -31, r2 = -32;
    SRES73(r1, "FORMATTED", r2, "UNFORMATTED", 0, iflag);
    (void)rt::close_unit(31);
    return rt::close_unit(32).ok() ? ierr : -1;
  }

  bool log_has(const std::string& text) { return tavik::testing::any_line_has(log(), text); }
  std::string log_text() {
    std::string all;
    for (const auto& l : log()) all += l + "\n";
    return all;
  }

  tavik::testing::TempWorkdir wd_;
};

// Runs the mesh program on the bundled Wigley hull in the current folder
// (T7301 ... T7303, their hierarchy files T7310 and T7320); its status.
inline int make_wigley_model() {
  for (const char* f : {"defaults.inp", "wigley.pln"})
    std::filesystem::copy_file(std::filesystem::path(TAVIK_EXAMPLES) / "wigley" / f, f,
                               std::filesystem::copy_options::overwrite_existing);
  return tavik::testing::run({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"});
}

// The node coordinates of a card file's GCOORD cards, in node order.
inline std::vector<std::array<float, 3>> card_coordinates(const std::string& file) {
  std::vector<std::array<float, 3>> xyz;
  for (const std::string& line : tavik::testing::read_lines(file)) {
    if (!line.starts_with("GCOORD")) continue;
    std::string name;
    float n = 0, x = 0, y = 0, z = 0;
    EXPECT_TRUE(rt::read_fmt_from(line, "(A8,4E16.8)", name, n, x, y, z).ok());
    xyz.push_back({x, y, z});
  }
  return xyz;
}

}  // namespace tavik::support::toolkit_testing

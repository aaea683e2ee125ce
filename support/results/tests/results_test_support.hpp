#pragma once
// Test helpers of the results layer: a fresh layer and data handling system
// in a temporary folder with the messages captured, sequential files on
// units, and the check program's path.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/record_writers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/tests/layer_start.hpp"
#include "support/results/toolkit_registry.hpp"
#include "support/run/named_values.hpp"
#include "testing/test_support.hpp"

namespace tavik::support::results_testing {

inline constexpr int32_t message_unit = 61;
inline constexpr int32_t file_unit = 20;

inline float bits(uint32_t b) {
  return std::bit_cast<float>(b);
}
inline uint32_t bits_of(float v) {
  return std::bit_cast<uint32_t>(v);
}

class ResultsTest : public ::testing::Test {
 protected:
  ResultsTest() : wd_("results"), messages_(message_unit, wd_.dir() / "messages.txt") {
    results_layer = ResultsLayer{};
    toolkit_registry = ToolkitRegistry{};
    dhs = DataHandling{};
    dhs.safe.IW = message_unit;
    int32_t in = 5, out = message_unit;
    UNITPR(1, in, out);
  }
  ~ResultsTest() override {
    (void)rt::close_unit(file_unit);
    dhs.safe.IERR = 0;
    if (dhs.fil.HTAB > 0) MACL02(0);
    dhs = DataHandling{};
    results_layer = ResultsLayer{};
  }

  // The data handling system as the toolkit starts it, MD-file 1 reserved.
  void start_database() {
    start_results_layer();
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  }

  // A sequential output slot on file_unit; width 24 sets the slot's width.
  void open_output_file(const std::string& name, bool unformatted, int32_t width = 16) {
    rt::OpenSpec spec;
    spec.file = name;
    spec.status = rt::FileStatus::Replace;
    spec.form = unformatted ? rt::Form::Unformatted : rt::Form::Formatted;
    ASSERT_TRUE(rt::open_unit(file_unit, spec).ok());
    int32_t zero = 0, unit = file_unit, flag = 0;
    SRES73(zero, "DEFAULT", unit, unformatted ? "UNFORMATTED" : "FORMATTED", 0, flag);
    ASSERT_EQ(flag, 0);
    results_layer.slots.WIDTH[static_cast<size_t>(results_layer.slots.ISLOUT)] = width;
  }
  void close_output_file() {
    int32_t flag = 0, zero = 0, unit = -file_unit;
    const bool unformatted =
        results_layer.slots.RFFORM[static_cast<size_t>(results_layer.slots.ISLOUT)] ==
        "UNFORMATTED";
    SRES73(zero, "DEFAULT", unit, unformatted ? "UNFORMATTED" : "FORMATTED", 0, flag);
    ASSERT_TRUE(rt::close_unit(file_unit).ok());
  }
  // A sequential input slot on file_unit.
  void open_input_file(const std::string& name, bool unformatted) {
    rt::OpenSpec spec;
    spec.file = name;
    spec.status = rt::FileStatus::Old;
    spec.form = unformatted ? rt::Form::Unformatted : rt::Form::Formatted;
    spec.action = rt::Action::Read;
    ASSERT_TRUE(rt::open_unit(file_unit, spec).ok()) << name;
    int32_t zero = 0, unit = file_unit, flag = 0;
    SRES73(unit, unformatted ? "UNFORMATTED" : "FORMATTED", zero, "DEFAULT", 0, flag);
    ASSERT_EQ(flag, 0);
  }

  // Frees the input slot (its pending card goes with it) and closes the unit.
  void close_input_file() {
    int32_t flag = 0, zero = 0, unit = -file_unit;
    const bool unformatted =
        results_layer.slots.RFFORM[static_cast<size_t>(results_layer.slots.ISLIN)] == "UNFORMATTED";
    SRES73(unit, unformatted ? "UNFORMATTED" : "FORMATTED", zero, "DEFAULT", 0, flag);
    (void)rt::close_unit(file_unit);
  }

  // PRES73 of a whole record; the flag.
  int32_t put(const std::string& name, std::vector<float> rec) {
    int32_t nrec = static_cast<int32_t>(rec.size()), flag = 0;
    PRES73(name, nrec, rec, nrec, flag);
    return flag;
  }

  std::string messages() {
    (void)rt::flush_unit(message_unit);
    return testing::read_all(messages_.file());
  }
  std::string path(const std::string& name) const { return wd_.path(name); }

  testing::TempWorkdir wd_;
  testing::CapturedUnit messages_;
};

// One record read by GREC73 (and GREM73 while it is cut) into one vector.
struct Record {
  std::string name;
  std::vector<float> words;
  int32_t flag = 0;
};

}  // namespace tavik::support::results_testing

#pragma once
// Test helpers of the data handling system: a fresh system in a temporary
// folder with its messages captured, start-up with one MD-file reserved for
// opening by name, and reading the lines written.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/datafile/buffer_pool.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/run/named_values.hpp"
#include "testing/test_support.hpp"

namespace tavik::support::datafile_testing {

inline constexpr int32_t message_unit = 61;

struct Settings {
  int32_t LENGT = 1000000;
  int32_t NWR = 1024;
  int32_t NCDA = 30;
  int32_t NMDF = 1;
  int32_t DIRTRA = 16000;
  bool LASY = false;
  bool LZERO = true;
  int32_t IZERO = 0;
};

class DataHandlingTest : public ::testing::Test {
 protected:
  DataHandlingTest() : wd_("datafile"), messages_(message_unit, wd_.dir() / "messages.txt") {}
  ~DataHandlingTest() override {
    dhs.safe.IERR = 0;
    if (dhs.fil.HTAB > 0) MACL02(0);
    dhs = DataHandling{};
  }

  // Starts the system with the settings; MD-files 1 ... NMDF are reserved.
  void start(const Settings& s = Settings{}) {
    dhs = DataHandling{};
    dhs.safe.IW = message_unit;
    int32_t in = 5, out = message_unit;
    UNITPR(1, in, out);
    dhs.fil.LENGT = s.LENGT;
    dhs.fil.NWR = s.NWR;
    dhs.buf.DIRTRA = s.DIRTRA;
    dhs.buf.LASY = s.LASY;
    dhs.buf.LZERO = s.LZERO;
    dhs.buf.IZERO = s.IZERO;
    int32_t NSF = 0, NWR = 0;
    std::vector<int32_t> mnws(static_cast<size_t>(s.NMDF), 1),
        units(static_cast<size_t>(s.NMDF), 0);
    const int32_t mcdfu[2] = {7, 8};
    OPEN00(s.NCDA, s.NMDF, NSF, NWR, nullptr, mnws.data(), mcdfu, units.data(), nullptr);
    ASSERT_EQ(dhs.safe.IERR, 0) << messages();
  }

  // Opens MD-file ifile by name with an allocation account; the status back.
  std::string open(int32_t ifile, const std::string& name, const std::string& status,
                   int32_t unit = 12) {
    std::string file = name, st = status;
    MAOP02(ifile, 1, unit, file, st);
    return st;
  }

  std::string messages() {
    (void)rt::flush_unit(message_unit);
    return testing::read_all(messages_.file());
  }
  std::string path(const std::string& name) const { return wd_.path(name); }

  testing::TempWorkdir wd_;
  testing::CapturedUnit messages_;
};

}  // namespace tavik::support::datafile_testing

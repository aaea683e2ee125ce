#pragma once
// The former names of the shared test helpers, kept for the tests that still
// include this header; new tests include "testing/test_support.hpp".

#include <string>

#include "testing/test_support.hpp"

namespace tavik::support::testing {

using ::tavik::testing::open_output;
using ::tavik::testing::read_lines;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

inline std::string read_file(const std::string& name) { return ::tavik::testing::read_all(name); }

}  // namespace tavik::support::testing

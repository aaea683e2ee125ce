#pragma once
// The bundled hulls for the solver's whole-program tests: meshed by
// tavik_mesh and set up by tavik_setup once per build tree and copied into
// the working folder, and their solver input with members changed or added.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/meshed_hulls.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {

namespace examples_detail {
namespace fs = std::filesystem;
using ::tavik::testing::read_all;
using ::tavik::testing::run;
using ::tavik::testing::write_file;

// setup_extra: members added to the example's set-up input.
inline void mesh_example(const std::string& hull, const std::string& setup_extra = "") {
  const fs::path dir = testing::meshed_hull(hull, setup_extra, TAVIK_EXAMPLES, TAVIK_TEST_CACHE,
                                            TAVIK_MESH_EXE, TAVIK_SETUP_EXE);
  ASSERT_FALSE(dir.empty()) << "meshing or setting up " << hull << " failed";
  testing::copy_meshed_hull(dir);
}

// A bundled run input of the hull (examples/<hull>/<example>.inp) with
// members changed or added before its end, as <name>.inp.
inline void write_example(const std::string& hull, const std::string& example,
                          const std::string& name, const std::string& extra) {
  std::string text = read_all(fs::path(TAVIK_EXAMPLES) / hull / (example + ".inp"));
  const size_t end = text.rfind('/');
  text.insert(end, extra + "\n");
  write_file(name + ".inp", text);
}

// The example's solver input with members changed or added before its end.
inline void write_input(const std::string& hull, const std::string& name,
                        const std::string& extra) {
  write_example(hull, "solve", name, extra);
}

}  // namespace examples_detail

using examples_detail::mesh_example;
using examples_detail::write_example;
using examples_detail::write_input;

}  // namespace tavik::solve

namespace tavik::solve::test {
using examples_detail::mesh_example;
using examples_detail::write_example;
using examples_detail::write_input;
}  // namespace tavik::solve::test

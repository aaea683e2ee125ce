#pragma once
// The bundled hulls for the solver's whole-program tests: meshed by
// tavik_mesh and set up by tavik_setup once per test program and copied into
// the working folder, and their solver input with members changed or added.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "testing/test_support.hpp"

namespace tavik::solve {

namespace examples_detail {
namespace fs = std::filesystem;
using ::tavik::testing::read_all;
using ::tavik::testing::run;
using ::tavik::testing::write_file;

// The hull's example folder, meshed by tavik_mesh and set up by tavik_setup
// once per test program (in a folder of its own, removed at exit) and copied
// into the working folder.
class MeshedExamples {
 public:
  ~MeshedExamples() {
    std::error_code ec;
    for (const auto& [hull, dir] : dirs_) fs::remove_all(dir, ec);
  }
  const fs::path& dir(const std::string& hull) {
    auto it = dirs_.find(hull);
    if (it != dirs_.end()) return it->second;
    const fs::path dir = testing::make_unique_dir("solve_mesh_" + hull);
    for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / hull))
      fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    EXPECT_EQ(run({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
    EXPECT_EQ(run({TAVIK_SETUP_EXE, "/INPUT=setup"}), 0);
    fs::current_path(here);
    return dirs_.emplace(hull, dir).first->second;
  }

 private:
  std::map<std::string, fs::path> dirs_;
};

inline void mesh_example(const std::string& hull) {
  static MeshedExamples meshed;
  for (const auto& e : fs::directory_iterator(meshed.dir(hull)))
    fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
}

// The example's solver input with members changed or added before its end.
inline void write_input(const std::string& hull, const std::string& name,
                        const std::string& extra) {
  std::string text = read_all(fs::path(TAVIK_EXAMPLES) / hull / "solve.inp");
  const size_t end = text.rfind('/');
  text.insert(end, extra + "\n");
  write_file(name + ".inp", text);
}

}  // namespace examples_detail

using examples_detail::mesh_example;
using examples_detail::write_input;

}  // namespace tavik::solve

namespace tavik::solve::test {
using examples_detail::mesh_example;
using examples_detail::write_input;
}  // namespace tavik::solve::test

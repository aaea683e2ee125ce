#pragma once
// The bundled hulls meshed by tavik_mesh and set up by tavik_setup, once per
// build tree for every test process that asks for the same hull and set-up.
//
// The whole-program tests run one process per test, and meshing and setting
// up a hull is most of a short run's time (under the sanitizers above all).
// A set-up folder is keyed by everything it is made of: the hull, the members
// added to its set-up input, the example files' contents and the two
// programs' builds. It is built in a scratch folder beside the cache and
// renamed into place when complete, so a process never sees a half-built
// folder and two processes building the same one at once both succeed.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "testing/test_support.hpp"

namespace tavik::testing {

namespace meshed_hulls_detail {
namespace fs = std::filesystem;

// FNV-1a, 64 bits: a stable key across processes and builds.
inline void hash_in(uint64_t& h, const std::string& s) {
  for (const unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  h = (h ^ 0xffu) * 1099511628211ull;  // separates consecutive strings
}

inline std::string build_stamp(const fs::path& program) {
  std::error_code ec;
  const auto size = fs::file_size(program, ec);
  const auto time = fs::last_write_time(program, ec).time_since_epoch().count();
  return program.string() + ":" + std::to_string(size) + ":" + std::to_string(time);
}

inline void add_members(const fs::path& file, const std::string& extra) {
  if (extra.empty()) return;
  std::string text = read_all(file);
  text.insert(text.rfind('/'), extra + "\n");
  write_file(file, text);
}

// Every rebuild of the programs keys new folders: the complete folders made
// by other builds of them are removed, so that the cache holds one build's
// hulls and does not grow with every rebuild of a working tree.
inline void remove_earlier_builds(const fs::path& cache, const std::string& programs) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(cache, ec)) {
    const fs::path dir = e.path();
    if (!fs::exists(dir / ".complete", ec)) continue;  // being built: not ours to touch
    if (fs::exists(dir / ".programs", ec) && read_all(dir / ".programs") == programs) continue;
    fs::remove_all(dir, ec);
  }
}

}  // namespace meshed_hulls_detail

// The folder holding the example `hull` with `setup_extra` added to its
// setup.inp, meshed and set up; empty when either program failed (the caller
// asserts). The folder is shared: copy its files, never write into it.
inline std::filesystem::path meshed_hull(const std::string& hull, const std::string& setup_extra,
                                         const std::filesystem::path& examples,
                                         const std::filesystem::path& cache,
                                         const std::string& mesh_exe,
                                         const std::string& setup_exe) {
  namespace fs = std::filesystem;
  using namespace meshed_hulls_detail;
  const fs::path source = examples / hull;
  uint64_t h = 14695981039346656037ull;
  hash_in(h, hull);
  hash_in(h, setup_extra);
  hash_in(h, build_stamp(mesh_exe));
  hash_in(h, build_stamp(setup_exe));
  for (const auto& e : fs::directory_iterator(source)) {
    hash_in(h, e.path().filename().string());
    hash_in(h, read_all(e.path()));
  }
  char key[17];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(h));
  const fs::path done = cache / (hull + "_" + key);
  if (fs::exists(done / ".complete")) return done;

  fs::create_directories(cache);
  const fs::path scratch =
      cache / ("building_" + hull + "_" + key + "_" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  for (const auto& e : fs::directory_iterator(source))
    fs::copy_file(e.path(), scratch / e.path().filename(), fs::copy_options::overwrite_existing);
  add_members(scratch / "setup.inp", setup_extra);
  const fs::path here = fs::current_path();
  fs::current_path(scratch);
  const bool ok = run({mesh_exe, "/MODE=BATCH", "/INPUT=defaults.inp"}) == 0 &&
                  run({setup_exe, "/INPUT=setup"}) == 0;
  fs::current_path(here);
  std::error_code ec;
  if (!ok) {
    fs::remove_all(scratch, ec);
    return {};
  }
  const std::string programs = build_stamp(mesh_exe) + "\n" + build_stamp(setup_exe) + "\n";
  write_file(scratch / ".programs", programs);
  write_file(scratch / ".complete", "");
  fs::rename(scratch, done, ec);
  // Another process completed the same folder first: take that one.
  if (ec) fs::remove_all(scratch, ec);
  remove_earlier_builds(cache, programs);
  return fs::exists(done / ".complete") ? done : fs::path{};
}

// Copies every file of a meshed hull folder (but the cache's own marks,
// ".complete" and ".programs") into the working folder.
inline void copy_meshed_hull(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(dir))
    if (!e.path().filename().string().starts_with("."))
      fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
}

}  // namespace tavik::testing

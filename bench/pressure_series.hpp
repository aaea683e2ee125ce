#pragma once
// What the benchmarks of panel-pressure series readers share: a scratch
// folder of their own in /tmp (removed at exit), a series written there once
// per size in the solver's layout (a header line, then per step the time
// F11.3 and the pressures 1PE13.5, 100 a line), and one list-directed read
// of such a series, the bound a reader is measured against.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"

namespace tavik::bench {

// The scratch folder of this process; tag: part of its name (the first call's
// tag names it).
inline std::filesystem::path pressure_scratch(const std::string& tag) {
  namespace fs = std::filesystem;
  static const fs::path dir =
      fs::temp_directory_path() / ("tavik_" + tag + "_bench_" + std::to_string(::getpid()));
  static const bool made = [] {
    fs::create_directories(dir);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(dir, ec);
    });
    return true;
  }();
  (void)made;
  return dir;
}

// The series of npanel panels over steps steps of dt [s] in folder dir
// (pressure 1000 (k mod 17) + step at panel k): its file name.
inline std::string pressure_series(const std::filesystem::path& dir, int32_t npanel, int32_t steps,
                                   double dt) {
  namespace fs = std::filesystem;
  const fs::path file = dir / ("p" + std::to_string(steps) + ".pr");
  if (fs::exists(file)) return file.string();
  std::ofstream out(file);
  out << rt::format("(A17,I6,I7)", "Panels and steps:", npanel, steps) << "\n";
  std::vector<float> p(static_cast<size_t>(npanel));
  for (int32_t i = 0; i < steps; ++i) {
    for (int32_t k = 0; k < npanel; ++k) p[size_t(k)] = 1000.0f * float(k % 17) + float(i);
    out << rt::format("(F11.3,100(1PE13.5))", float(dt * i), std::span<const float>(p.data(), 100))
        << "\n";
    for (int32_t k = 100; k < npanel; k += 100)
      out << rt::format("(11X,100(1PE13.5))", std::span<const float>(p.data() + k, 100)) << "\n";
  }
  return file.string();
}

// One list-directed read of every step of the series file into p (npanel
// values) on unit 21; false when the file does not open.
inline bool read_series_list_directed(const std::string& file, std::span<float> p) {
  rt::OpenSpec spec;
  spec.file = file;
  spec.status = rt::FileStatus::Old;
  spec.action = rt::Action::Read;
  if (!rt::open_unit(21, spec).ok()) return false;
  std::string head;
  (void)rt::read_text_record(21, head);
  float t = 0.0f;
  while (rt::read_list(21, t, p).ok()) benchmark::DoNotOptimize(p.data());
  (void)rt::close_unit(21);
  return true;
}

}  // namespace tavik::bench

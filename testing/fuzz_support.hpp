#pragma once
// Helpers shared by the fuzz targets of the readers: a scratch folder of the
// process, bytes written to a file, a unit opened on a file, and the "%%"
// convention by which one input holds two files.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "runtime/units.hpp"

namespace tavik::fuzzing {

// The process's scratch folder, made at the first call and removed with
// everything in it when the process ends; tag names the target.
inline const std::filesystem::path& work_dir(std::string_view tag) {
  struct ScratchDir {
    std::filesystem::path path;
    ~ScratchDir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const ScratchDir dir = [tag] {
    std::filesystem::path d = std::filesystem::temp_directory_path() /
                              ("tavik_" + std::string(tag) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return ScratchDir{d};
  }();
  return dir.path;
}

inline void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool open_on(int32_t unit, const std::filesystem::path& file, rt::FileStatus status,
                    rt::Action action = rt::Action::ReadWrite) {
  rt::OpenSpec open_spec;
  open_spec.file = file.string();
  open_spec.status = status;
  open_spec.action = action;
  return rt::open_unit(unit, open_spec).ok();
}

// An input whose line "%%" splits it into a first and a second file.
inline std::pair<std::string_view, std::optional<std::string_view>> split_files(
    std::string_view all) {
  const size_t split = all.find("\n%%\n");
  if (split == std::string_view::npos) return {all, std::nullopt};
  return {all.substr(0, split + 1), all.substr(split + 4)};
}

}  // namespace tavik::fuzzing

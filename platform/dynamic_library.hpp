#pragma once
// A shared object loaded at run time (the user force library), with the
// loader's own error texts.

#include <string>
#include <string_view>

namespace tavik::platform {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

  // Loads the shared object (a name without a slash is searched the
  // loader's way). False with error() set when it cannot be loaded; a
  // library already held is released first.
  bool open(const std::string& path);
  // Address of the exported symbol, or nullptr with error() set.
  void* symbol(const std::string& name);
  // Releases the library; false with error() set when the loader refuses.
  bool close();

  // The library file a user names, resolved without the loader's search: a
  // name without a slash stands for the file of that name in the working
  // folder ("./name"); the result is the file's absolute real path. False
  // with error set when the file is missing or not a regular file.
  static bool resolve_file(const std::string& name, std::string& real_path, std::string& error);

  bool is_open() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace tavik::platform

#include "platform/dynamic_library.hpp"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tavik::platform {

namespace {
std::string loader_error(std::string_view fallback) {
  const char* e = dlerror();
  return e ? std::string(e) : std::string(fallback);
}
}  // namespace

DynamicLibrary::~DynamicLibrary() {
  close();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool DynamicLibrary::open(const std::string& path) {
  close();
  error_.clear();
  dlerror();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    error_ = loader_error("cannot load " + path);
    return false;
  }
  return true;
}

void* DynamicLibrary::symbol(const std::string& name) {
  error_.clear();
  if (!handle_) {
    error_ = "no library loaded";
    return nullptr;
  }
  dlerror();
  void* address = dlsym(handle_, name.c_str());
  if (!address) error_ = loader_error("symbol " + name + " not found");
  return address;
}

bool DynamicLibrary::resolve_file(const std::string& name, std::string& real_path,
                                  std::string& error) {
  real_path.clear();
  error.clear();
  if (name.empty()) {
    error = "no file name given";
    return false;
  }
  const std::string local = name.find('/') == std::string::npos ? "./" + name : name;
  char buffer[PATH_MAX];
  if (realpath(local.c_str(), buffer) == nullptr) {
    error = local + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (stat(buffer, &st) != 0) {
    error = std::string(buffer) + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = std::string(buffer) + ": not a regular file";
    return false;
  }
  real_path = buffer;
  return true;
}

bool DynamicLibrary::close() {
  if (!handle_) return true;
  void* h = std::exchange(handle_, nullptr);
  dlerror();
  if (dlclose(h) != 0) {
    error_ = loader_error("cannot release the library");
    return false;
  }
  return true;
}

}  // namespace tavik::platform

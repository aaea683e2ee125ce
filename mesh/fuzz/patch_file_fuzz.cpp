// Feeds arbitrary patch files to readgeom: every input ends in a status,
// never a crash, a hang or an unbounded allocation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "mesh/patch_file.hpp"
#include "runtime/units.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavik;
  const std::string name = "/tmp/tavik_patch_fuzz_" + std::to_string(::getpid()) + ".pln";
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  rt::OpenSpec open_spec;
  open_spec.file = name;
  open_spec.status = rt::FileStatus::Old;
  if (rt::open_unit(11, open_spec).ok()) {
    mesh::PatchData d;
    const mesh::PatchFileResult r = mesh::readgeom(11, d);
    if (r.status == mesh::PatchFileStatus::unreadable && r.detail.empty()) __builtin_trap();
    if (r.status == mesh::PatchFileStatus::ok && d.npatch > mesh::max_patches) __builtin_trap();
    (void)rt::close_unit(11);
  }
  std::remove(name.c_str());
  return 0;
}

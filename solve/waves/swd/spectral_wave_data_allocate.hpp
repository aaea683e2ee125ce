#pragma once
// The wave-field factory: probes an SWD file, picks the class from its shape,
// amplitude flag and the caller's implementation choice, and constructs it.
// Every failure comes back in the returned object's error record.

#include <memory>
#include <optional>
#include <string_view>

#include "solve/waves/swd/spectral_wave_data.hpp"

namespace tavik::waves::swd {

struct SwdAllocateOptions : SwdOptions {
  std::optional<int32_t> impl;  // 0 or absent: chosen from the file
};

std::unique_ptr<SPECTRAL_WAVE_DATA> spectral_wave_data_allocate(
    std::string_view file, float x0, float y0, float t0, float beta,
    const SwdAllocateOptions& options = {});

}  // namespace tavik::waves::swd

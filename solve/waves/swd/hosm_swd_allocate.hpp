#pragma once
// The HOSM wave-field factory: probes the leading header items of a HOSM
// file, picks the long- or short-crested class and constructs it. Every
// failure writes its lines and ends the run (status 2).

#include <memory>
#include <optional>
#include <string_view>

#include "solve/waves/swd/hosm_swd.hpp"

namespace tavik::waves::swd {

struct HosmAllocateOptions : HosmOptions {
  std::optional<int32_t> impl;  // must be absent or 0: the class follows from the file
};

// Implementation number of the file: 1 long-crested (format flag 1),
// 10 long-crested with format flag 2, 2 short-crested; 0 for a non-zero
// impl, which is not looked up. A file that cannot be opened or read, or an
// unknown format flag, stops the run.
int32_t get_swd_data(std::string_view file, int32_t impl);

std::unique_ptr<HOSM_SWD> hosm_swd_allocate(std::string_view file, float x0, float y0, float t0,
                                            float beta, const HosmAllocateOptions& options = {});

}  // namespace tavik::waves::swd

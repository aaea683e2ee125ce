#pragma once
// The interface-file toolkit and its databases: the data-handling
// parameters, the toolkit's start and the scratch MD-files (OPNQIF), and the
// structural model opened into the model database on MD-file 4 (GM1472).

#include <cstdint>
#include <string_view>

namespace tavik::stru {

// IERR 0 on success, else the toolkit's error code.
void OPNQIF(int32_t& IERR);
// FILPRE the model's prefix, ISEANA the top-level superelement; IERR 0 or
// the code of the toolkit routine that failed.
void GM1472(std::string_view FILPRE, int32_t ISEANA, std::string_view extension, int32_t& IERR);

}  // namespace tavik::stru

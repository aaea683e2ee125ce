#pragma once
// Record areas for the results-file layer: the chunk pool of CHNK73, which
// hands out small records of one results file from one-block chunks so that
// a data group's records lie together, and MDCI02, which fills a stretch of
// an MD-file with one value.

#include <cstdint>
#include <string_view>

namespace tavik::support {

// CHNK73: with IFILE > 0, IP := the pointer of an area of NW numbers for a
// record of group NGR (>= 1; chunk NGR, or (50 NGR - 50) / NCH + 1 beyond 50
// groups) of data group NAME; records of a block or more, and of another
// file than the pool's, go to IAMS03. NW = 0 only prepares the chunks. With
// IFILE = 0 the unused rests of the chunks are given back and the pool is
// freed; IFILE < 0 does nothing. ISTAT 0, -7319 the file may not be written
// (IERR reset to 0), -7318 another failure (also NGR < 1 or a file that is
// not open; IERR stays negative).
void CHNK73(std::string_view NAME, int32_t NGR, int32_t IDUM, int32_t IFILE, int32_t& IP,
            int32_t NW, int32_t& ISTAT);
// MDCI02 writes the value I into NW words of MD-file IFILE from pointer IP
// (in pieces of whole sectors of at most 1024 words; very large fills go
// through the work array and a temporary area of the file); IP advances.
// Errors make IERR -1 (also for a file that is not open).
void MDCI02(int32_t IFILE, int32_t& IP, int32_t NW, int32_t I);

}  // namespace tavik::support

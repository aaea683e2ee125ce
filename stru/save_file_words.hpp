#pragma once
// What the three parts of the save-file loader (record access, data groups,
// the load itself) share: the data handling system's error flag and trace
// level as the loader reads them, and the layout numbers of its records and
// arrays.

#include <cstdint>

#include "support/datafile/dhs_state.hpp"

namespace tavik::stru::save_file_words {

using support::dhs;
using support::dhs_print;
using support::I;
namespace pkt = support::pkt;

inline constexpr int32_t max_control_words = 100;
inline constexpr int32_t block_header = 3;
inline constexpr int32_t supermatrix_directory_array = 9;
inline constexpr int32_t macro_array = 8;
inline constexpr int32_t max_records_in_error = 1000;
// An element type's superelement data: its index table and its CD-arrays.
inline constexpr int32_t superelement_table_code = 29;
inline constexpr int32_t superelement_arrays_code = 30;
inline constexpr int32_t superelement_array = supermatrix_directory_array;

inline support::StateWord<int32_t>& ierr() {
  return dhs.safe.IERR;
}
inline int32_t ipsw() {
  return dhs.safe.IPSWSA;
}

}  // namespace tavik::stru::save_file_words

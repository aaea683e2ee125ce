#pragma once
// The addressable branches of the record routines (".QIN" results databases).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "support/datafile/buffer_pool.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/results/results_state.hpp"
#include "support/results/table_access.hpp"
#include "support/results/trusted_walk.hpp"

namespace tavik::support {

void get_addressable(std::string_view routine, std::string_view IDGR, int32_t& NWR,
                     std::span<float> REC, int32_t LENREC, int32_t& IFLAG);
// GREC73's next record of a group on an addressable input slot, when the
// walk finds its table word among the words read ahead (or read ahead from
// a pooled sector) and the record whole in a sector the pool holds, with
// nothing to print: the same words, flags and state as get_addressable,
// without its steps; the walk is then trusted for next_on_trusted_walk. False otherwise, having
// done no more than get_addressable's own first steps (the look-up, the words read ahead), and
// get_addressable is asked.
bool get_addressable_in_place(std::string_view IDGR, int32_t& NWR, std::span<float> REC,
                              int32_t LENREC, int32_t& IFLAG);

// Buffer X to the head of the chain of file entry E.
[[gnu::cold, gnu::noinline]] void move_to_head(int32_t E, int32_t X);

// GREC73's next record of the walk checked once by get_addressable_in_place
// and trusted since (results_layer.walk): the same words, flags and pool
// state, stored at once. False, having changed nothing but storing what the
// walk had left (settle_walk), when the walk is no longer trusted or the
// record's table word or its words lie outside the walk's two sectors.
bool next_on_trusted_walk(std::string_view IDGR, int32_t& NWR, float* REC, int32_t LENREC,
                          int32_t& IFLAG);

void get_more_addressable(std::string_view routine, std::string_view IDGR, int32_t& NWR,
                          std::span<const int32_t> IREF, int32_t NREF, int32_t IPT,
                          std::span<float> REC, int32_t LENREC, int32_t& IFLAG);
// PRES73's record of a group on an addressable output slot when it takes
// the next reference of a one-reference table kept in memory and its words
// come from the group's current chunk: the same file words, table, flags and
// state as put_addressable, without its steps. False otherwise, having done
// no more than put_addressable's own look-up, and put_addressable is asked.
bool put_addressable_in_place(std::string_view routine, bool twin, std::string_view IDGR,
                              int32_t NWG, std::span<const float> REC, int32_t& NREC,
                              int32_t& IFLAG);
void put_addressable(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
                     std::span<const float> REC, int32_t& NREC, int32_t& IFLAG);
void put_more_addressable(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
                          std::span<const int32_t> IREF, int32_t NREF, int32_t IPREC,
                          std::span<const float> REC, int32_t& NREC, int32_t& IFLAG);

// n words of the record of NWG words at A from its word IPT into out; a
// record of a file in the other byte order is read whole and its texts
// turned first.
bool read_piece(std::string_view name, int32_t file, int64_t A, int32_t NWG, int32_t IPT, int32_t n,
                float* out);

// The link word of the record at address A (the word in front of it).
bool read_link(int32_t file, int32_t A, int32_t& link);

}  // namespace tavik::support

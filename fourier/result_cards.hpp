#pragma once
// The interface files and listing tables of the Fourier program at their
// place in the run. This build writes neither interface file nor the
// frequency-domain tables: the routines stand where the run calls them and
// write nothing; grfinit_load only takes the load-transfer panel count.

#include <array>
#include <cstdint>
#include <string>

namespace tavik::fourier {

// The results interface file <input>G1.QIF (not written by this build).
void grfinit(const std::string& run_name);

// The load interface file <input>_loadG1.QIF (not written by this build):
// sets npanels from the first run's <FILEPR>_geo.
//   [out] status: 0; negative when the geometry file cannot be read
void grfinit_load(const std::string& load_stem, int32_t& status);

// The heading's cards of the two interface files (not written by this build).
void write_result_cards(int32_t ispeed, int32_t& card_counter, int32_t nentries, int32_t run_kind,
                        const std::array<int32_t, 6>& mode_start);
void write_load_cards(int32_t ispeed, int32_t& card_counter, int32_t nentries, int32_t run_kind);

// The heading's listing tables (not written by this build).
void print_result_tables(int32_t nentries, int32_t ispeed, float heading, int32_t nselected,
                         int32_t calm_flag, const std::array<int32_t, 6>& mode_start);

// The end of both interface files ("IEND" and the close) for those that
// are open; this build opens none.
void close_interface_files();

// The panel count, the first value of the first run's <FILEPR>_geo; false
// when the file does not open or its first value cannot be read.
bool read_panel_count(int32_t& npanels);

}  // namespace tavik::fourier

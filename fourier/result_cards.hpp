#pragma once
// The two interface files of the Fourier program: the results interface
// file <input>G1.QIF (all results at the output frequencies NFREQS) and the
// load interface file <input>_loadG1.QIF (panel pressures, motions and
// point forces at NFREQS_LOAD frequencies, scaled for the structural model).
// Both are card-image files written through the data-group layer.

#include <array>
#include <complex>
#include <cstdint>
#include <string>

namespace tavik::fourier {

using complex_f = std::complex<float>;

// One interface file of the run: the name it was created under, and
// whether it is open.
struct InterfaceFile {
  std::string name;
  bool open = false;
};
// The two interface files, owned by the run that writes them from their
// creation to close_interface_files.
struct InterfaceFiles {
  InterfaceFile results;  // <run_name>G1.QIF
  InterfaceFile load;     // <load_stem>G1.QIF
};

// Creates <run_name>G1.QIF and writes its definition cards and pointer
// tables from the first run. A failed write is an error stop.
void grfinit(InterfaceFiles& files, const std::string& run_name);

// Creates <load_stem>G1.QIF: definition cards, one "W1PANEL" card per panel
// of the first run's <FILEPR>_geo (sets npanels) and the pointer tables.
//   [out] status: 0; -1 when the panel geometry file does not open (the
//         unfinished file is dropped; the previous one stays)
void grfinit_load(InterfaceFiles& files, const std::string& load_stem, int32_t& status);

// The result cards of one group (a speed and heading, or the forced runs)
// at every output frequency, interpolated from the group's nentries
// frequency entries; card_counter advances by NFREQS (NFREQS_LOAD). Nothing
// where the file is not open.
void write_result_cards(const InterfaceFiles& files, int32_t ispeed, int32_t& card_counter,
                        int32_t nentries, int32_t run_kind,
                        const std::array<int32_t, 6>& mode_start);
void write_load_cards(const InterfaceFiles& files, int32_t ispeed, int32_t& card_counter,
                      int32_t nentries, int32_t run_kind);

// "IEND" and the checked close of each interface file that is open.
void close_interface_files(InterfaceFiles& files);

// The panel count, the first value of the first run's <FILEPR>_geo; false
// when the file does not open or its first value cannot be read.
bool read_panel_count(int32_t& npanels);

// A complex value blended in amplitude and phase: a = w1|z1| + w2|z2|, the
// phases unwrapped the shorter way round and blended with the same weights.
complex_f interpolate_polar(complex_f z1, complex_f z2, float w1, float w2);

// The 6 x 6 rigid-body transfer (column by column) that takes the motions
// at the point (x, y, z) to the motions at the origin; angles [rad] turn
// the diagonal blocks.
//   [out] T (36 reals)  [out] status: 0
void rigid_transfer_matrix(float x, float y, float z, float a1, float a2, float a3, float* T,
                           int32_t& status);

// A 6 x 6 mass or stiffness matrix (column by column) referred to the
// point: M := inv(T)^T M inv(T), T the rigid transfer of the point.
//   [in,out] M (36 reals)  [out] status: that of the inversion check
//   (0 exact, 1 within 1 %, -1 not an inverse)
void transfer_matrix_to_point(float x, float y, float z, float a1, float a2, float a3, float* M,
                              int32_t& status);

}  // namespace tavik::fourier

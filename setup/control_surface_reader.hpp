#pragma once
// A predefined control surface: the shell elements of a card file that
// carry the "dummy hydro pressure" of load case 1, in the input coordinate
// system, made into the control-surface model (setup/control_surface.hpp)
// and checked for closure.
//
// CsPanelCollector takes the elements one by one, in the model's internal
// order, as the interface-file toolkit delivers them; finish() checks the
// collected surface and fills the model.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tavik::setup {

inline constexpr const char* reader_header = "ERROR: Detected in gencs_fromfem:";

class CsPanelCollector {
 public:
  // ALENGTH divides the card coordinates; isym 1: a half body in y >= 0.
  CsPanelCollector(int32_t lun, float ALENGTH, int32_t isym);

  // One element: its type as stored (24 or 25, either sign), its pressure
  // marker in load case 1 (0: not on the surface) and its nodes' input
  // coordinates [m]. Stops the run on a type other than 24 or 25, a node
  // above the mean free surface or, for a half body, at negative y.
  void add_element(int32_t type, int32_t marker, std::span<const std::array<float, 3>> nodes);

  // Closure checks of the waterline and of the surface, the listing's
  // count lines, and the model filled; stops the run when a check fails.
  void finish();

  int32_t panels() const { return static_cast<int32_t>(area_.size()); }
  int32_t segments() const { return static_cast<int32_t>(wl_length_.size()); }

 private:
  int32_t lun_;
  float ALENGTH_;
  int32_t isym_;
  std::vector<std::array<float, 3>> centre_, normal_;
  std::vector<float> area_;
  std::vector<std::array<float, 2>> wl_mid_, wl_normal_;
  std::vector<float> wl_length_;
};

// The predefined control surface "T7304.FEM" of the working directory (input
// coordinates, metres, a single superelement of shells 24 or 25 that carry
// the pressure marker in load case 1) read through the interface-file
// toolkit into the control-surface model; the toolkit's files are closed
// before it returns. Stops the run with the reader's error block on a model
// it cannot take.
void gencs_fromfem(int32_t lun, float ALENGTH, int32_t isym);

// Tolerance, non-dimensional: lying on the mean free surface, and the two
// closure tests.
inline constexpr float cs_reader_tolerance = 1.0e-4f;

}  // namespace tavik::setup

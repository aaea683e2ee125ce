#pragma once
// Node counts of the finite-element types of the interface files: a table of
// the types 1 ... 70 (each legal or illegal) and one rule for the types
// 100 ... 163 (21 nodes plus the number of one bits of type - 100). The
// two-node beam is type 15, the three-node beam type 23.

#include <cstdint>

namespace tavik::support {

// IDX = the table row of type ITYP: ITYP itself for 1 ... 70, 71 for
// 100 ... 163, 0 for any other. IERR 0 for a legal type, -1 otherwise.
void ELTIDX(int32_t ITYP, int32_t& IDX, int32_t& IERR);

// NNOD = the node count of type ITYP (-1 for type 70, whose node count the
// element record gives); IERR -1 and NNOD = 0 for an illegal type.
void ELTNOD(int32_t ITYP, int32_t& NNOD, int32_t& IERR);

// Most nodes of any element type (27, types 100 ... 163 with six one bits):
// the size a node list of GEOELE must have.
inline constexpr int32_t max_element_nodes = 27;

}  // namespace tavik::support

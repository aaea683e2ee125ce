#pragma once
// Element loads of a finite-element model opened by the interface-file
// toolkit: the kind of an element type, and the pressure marker of an
// element in the toolkit's load case (the "dummy hydro pressure" that marks
// a control-surface panel and the side of it that faces the fluid).

#include <cstdint>

namespace tavik::support {

// Kind code of element type t (0 for the types without surface loads and
// for every type the toolkit's lookup rejects). status 0: accepted, -1:
// rejected (kind 0).
void ELTKND(int32_t t, int32_t& kind, int32_t& status);

// Pressure marker of internal element e in the load case of GEOLLC (the
// stored type's sign ignored): for
// shells (kinds 2, 3, 13) NINT(value x side) of its first surface load of
// load type 3, for solids (kind 5) NINT of the sum of the sides of its type-3
// loads with a value; 0 for other kinds, a missing element record or no
// such load.
void GEOELL(int32_t e, int32_t& marker);

}  // namespace tavik::support

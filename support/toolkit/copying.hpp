#pragma once
// Copying data groups from the current input results file to the current
// output results file (SRES73): an interface file (card image or
// unformatted) into the addressable database while a model is loaded, or
// an addressable file into a sequential one; and the highest load-case
// number of a superelement found through the data-type table.

#include <cstdint>

namespace tavik::support {

// IOPT mod 10 is the mode for an addressable input: 1 every group but
// HIERARCH and HSUPTRAN, 2 only those two. IOPT below 10 first releases the
// output's selection when the output is addressable. An UNFORMATTED output
// starts with an "IRECSIZE" card (2.0, 1024.0, 0, 0), a sequential output
// ends with an "IEND" card (1.0, 0, 0, 0).
// IERR 0, 7301 or 7302 (end of the sequential input) on success; 7308 when
// input and output are the same file; negative on failure.
void MRES73(int32_t IOPT, int32_t& IERR);

// LMAX = the highest load-case number among the load groups of the
// superelement selected on the input file (0 when there is none); IERR the
// first negative status met, else 0.
void QIFMLC(int32_t& LMAX, int32_t& IERR);

}  // namespace tavik::support

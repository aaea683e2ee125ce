// The record writers: the output slot's form chooses the addressable or the
// sequential branch.

#include "support/results/record_writers.hpp"

#include "support/results/layer_messages.hpp"
#include "support/results/qin_records.hpp"
#include "support/results/results_state.hpp"
#include "support/results/sequential_io.hpp"

namespace tavik::support {

namespace {

// Routes each write to the addressable or the sequential branch by the form of the current output
// slot. The four public entries differ in the routine name and twin flag they hand to put, for a
// whole record, or put_more, for a further piece. A form that neither branch serves ends in
// ERR_FILE_TYPE.
const std::string& output_form() {
  // The result is a reference that callers keep as a string_view, so the value for no slot must
  // outlive the call.
  static const std::string none;
  const int32_t out = results_layer.slots.ISLOUT;
  return out >= 1 ? results_layer.slots.RFFORM[static_cast<size_t>(out)] : none;
}

[[gnu::cold, gnu::noinline]] void refuse_form(std::string_view routine, int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
  layer_line("     Impossible file type.");
  layer_error_return(routine, IFLAG);
}

// The two quick paths are asked before the form is looked at, and the full routines run only when
// both return false. IFLAG is cleared first because either path may finish the call.
void put(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
         std::span<const float> REC, int32_t& NREC, int32_t& IFLAG) {
  IFLAG = 0;
  if (put_whole_card(IDGR, NWG, REC, NREC, IFLAG)) return;
  if (put_addressable_in_place(routine, twin, IDGR, NWG, REC, NREC, IFLAG)) return;
  const std::string_view form = output_form();
  if (form == "UNFORMATTED" || form == "FORMATTED")
    return put_sequential(routine, twin, IDGR, NWG, REC, NREC, IFLAG);
  if (form == "VETRAK") return put_addressable(routine, twin, IDGR, NWG, REC, NREC, IFLAG);
  refuse_form(routine, IFLAG);
}

void put_more(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
              std::span<const int32_t> IREF, int32_t NREF, int32_t IPREC,
              std::span<const float> REC, int32_t& NREC, int32_t& IFLAG) {
  IFLAG = 0;
  const std::string_view form = output_form();
  if (form == "VETRAK")
    return put_more_addressable(routine, twin, IDGR, NWG, IREF, NREF, IPREC, REC, NREC, IFLAG);
  // The sequential branch gets neither the references nor IPREC nor the twin flag, so there PREM73
  // and PREM73_R differ only in the name they report.
  if (form == "FORMATTED" || form == "UNFORMATTED")
    return put_more_sequential(routine, IDGR, NWG, REC, NREC, IFLAG);
  IFLAG = rf::ERR_FILE_TYPE;
  layer_line("     Impossible file type for operation. " + std::string(form));
  layer_error_return(routine, IFLAG);
}

}  // namespace

void PRES73(std::string_view IDGR, int32_t NWG, std::span<float> REC, int32_t& NREC,
            int32_t& IFLAG) {
  // The name passed down is the one layer_error_return receives when the form is refused, so it
  // must match the entry called.
  put("PRES73", false, IDGR, NWG, REC, NREC, IFLAG);
}
void PRES73_R(std::string_view IDGR, int32_t NWG, std::span<float> REC, int32_t& NREC,
              int32_t& IFLAG) {
  put("PRES73_R", true, IDGR, NWG, REC, NREC, IFLAG);
}
void PREM73(std::string_view IDGR, int32_t NWG, std::span<const int32_t> IREF, int32_t NREF,
            int32_t IPREC, std::span<const float> REC, int32_t& NREC, int32_t& IFLAG) {
  put_more("PREM73", false, IDGR, NWG, IREF, NREF, IPREC, REC, NREC, IFLAG);
}
void PREM73_R(std::string_view IDGR, int32_t NWG, std::span<const int32_t> IREF, int32_t NREF,
              int32_t IPREC, std::span<const float> REC, int32_t& NREC, int32_t& IFLAG) {
  put_more("PREM73_R", true, IDGR, NWG, IREF, NREF, IPREC, REC, NREC, IFLAG);
}

}  // namespace tavik::support

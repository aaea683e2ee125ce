// The record readers: the slot's form chooses the addressable or the
// sequential branch.

#include "support/results/record_readers.hpp"

#include <algorithm>

#include "support/results/layer_messages.hpp"
#include "support/results/qin_records.hpp"
#include "support/results/results_state.hpp"
#include "support/results/sequential_io.hpp"

namespace tavik::support {

namespace {

enum class Form { addressable, sequential, other };

[[gnu::cold, gnu::noinline]] Form refuse_form(std::string_view routine, std::string_view form,
                                              int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
  layer_line("     Impossible file type for operation. " + std::string(form));
  layer_error_return(routine, IFLAG);
  return Form::other;
}

inline Form input_form(std::string_view routine, int32_t& IFLAG) {
  const int32_t in = results_layer.slots.ISLIN;
  const std::string_view form =
      in >= 1 ? std::string_view(results_layer.slots.RFFORM[static_cast<size_t>(in)])
              : std::string_view();
  if (form == "UNFORMATTED" || form == "FORMATTED") return Form::sequential;
  if (form == "VETRAK") return Form::addressable;
  return refuse_form(routine, form, IFLAG);
}

// Every record that the trusted walk does not hand out.
[[gnu::noinline]] void get(std::string_view routine, bool twin, std::string& IDGR, int32_t& NWR,
                           std::span<float> REC, int32_t& LENREC, int32_t& IFLAG) {
  IFLAG = 0;
  // The quick paths serve different slot forms (addressable and
  // unformatted) and each declines without a change of state on the other's
  // form; the addressable one is asked first, as a walk of a data file is
  // the commoner call.
  if (get_addressable_in_place(IDGR, NWR, REC, record_capacity(REC, LENREC), IFLAG)) return;
  if (get_whole_card(IDGR, NWR, REC, LENREC, IFLAG)) return;
  const Form f = input_form(routine, IFLAG);
  if (f == Form::addressable)
    return get_addressable(routine, IDGR, NWR, REC, record_capacity(REC, LENREC), IFLAG);
  if (f == Form::sequential) get_sequential(routine, twin, IDGR, NWR, REC, LENREC, IFLAG);
}

void get_more(std::string_view routine, std::string& IDGR, int32_t& NWR,
              std::span<const int32_t> IREF, int32_t NREF, int32_t IPT, std::span<float> REC,
              int32_t& LENREC, int32_t& IFLAG) {
  int32_t IND = 0, nref = 0, irec = 0;
  IDGR73(IDGR, IND, nref, irec, IFLAG);
  if (input_form(routine, IFLAG) == Form::other) return;
  const int32_t in = results_layer.slots.ISLIN;
  if (results_layer.slots.RFFORM[static_cast<size_t>(in)] == "VETRAK") {
    IFLAG = 0;
    return get_more_addressable(routine, IDGR, NWR, IREF, NREF, IPT, REC,
                                record_capacity(REC, LENREC), IFLAG);
  }
  get_more_sequential(routine, IDGR, NWR, IPT, REC, LENREC, IFLAG);
}

}  // namespace

namespace {

// Whether the walk was trusted when its last records were handed out (what
// they left, once stored, leaves that as it is): a card file's records
// spare the trusted step's call.
inline bool walk_may_be_trusted() {
  return results_layer.walk.data_state == dhs.state;
}

}  // namespace

void get_record(std::string& IDGR, int32_t& NWR, std::span<float> REC, int32_t& LENREC,
                int32_t& IFLAG) {
  if (walk_may_be_trusted() &&
      next_on_trusted_walk(IDGR, NWR, REC.data(), record_capacity(REC, LENREC), IFLAG))
    return;
  get("GREC73", false, IDGR, NWR, REC, LENREC, IFLAG);
}

void get_record_R(std::string& IDGR, int32_t& NWR, std::span<float> REC, int32_t& LENREC,
                  int32_t& IFLAG) {
  if (walk_may_be_trusted() &&
      next_on_trusted_walk(IDGR, NWR, REC.data(), record_capacity(REC, LENREC), IFLAG))
    return;
  get("GREC73_R", true, IDGR, NWR, REC, LENREC, IFLAG);
}

void GREM73(std::string& IDGR, int32_t& NWR, std::span<const int32_t> IREF, int32_t NREF,
            int32_t IPT, std::span<float> REC, int32_t& LENREC, int32_t& IFLAG) {
  get_more("GREM73", IDGR, NWR, IREF, NREF, IPT, REC, LENREC, IFLAG);
}

void GREM73_R(std::string& IDGR, int32_t& NWR, std::span<const int32_t> IREF, int32_t NREF,
              int32_t IPT, std::span<float> REC, int32_t& LENREC, int32_t& IFLAG) {
  get_more("GREM73_R", IDGR, NWR, IREF, NREF, IPT, REC, LENREC, IFLAG);
}

}  // namespace tavik::support

// Routines whose bodies are still being built: each answers "impossible file
// type" so that a caller sees a clear error rather than a silent success.
#include "support/results/pointer_tables.hpp"
#include "support/results/record_access.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/record_writers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/superelements.hpp"

namespace tavik::support {

void PTAB73(std::string_view, std::span<const int32_t>, int32_t, int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
}
void PTCL73(std::string_view, int32_t& IFLAG) { IFLAG = rf::ERR_FILE_TYPE; }
void PHED73(std::string_view, int32_t, int32_t, int32_t& IFLAG) { IFLAG = rf::ERR_FILE_TYPE; }
int64_t table_word(int32_t, int32_t, std::span<const int32_t>) { return 0; }
void OPEN73(int32_t, std::string_view, std::string_view, std::string_view, std::string& STATUS) {
  STATUS = "ERROR";
}
void SRES73(int32_t&, std::string_view, int32_t&, std::string_view, int32_t, int32_t& IFLAG) {
  IFLAG = rf::NO_FREE_SLOT;
}
void CLOS73(int32_t, int32_t& IFLAG) { IFLAG = rf::ERR_CLOSE; }
void CSEL73(int32_t&, int32_t& IFLAG) { IFLAG = rf::ERR_FILE_TYPE; }
void PSEL73(int32_t, int32_t& IFLAG) { IFLAG = rf::ERR_FILE_TYPE; }
void RSEL73(int32_t& IFLAG) { IFLAG = rf::ERR_FILE_TYPE; }
void GRES73(std::string_view, int32_t&, std::span<const int32_t>, int32_t, std::span<float>,
            int32_t, int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
}
void GNRC73(std::string_view, int32_t&, std::span<int32_t, 3>, int32_t&, int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
}
void RWND73(std::string_view, int32_t, int32_t& IFLAG) { IFLAG = rf::ERR_FILE_TYPE; }
void GREC73(std::string&, int32_t&, std::span<float>, int32_t&, int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
}
void GREM73(std::string&, int32_t&, std::span<const int32_t>, int32_t, int32_t, std::span<float>,
            int32_t&, int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
}
void GREC73_R(std::string&, int32_t&, std::span<float>, int32_t&, int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
}
void GREM73_R(std::string&, int32_t&, std::span<const int32_t>, int32_t, int32_t, std::span<float>,
              int32_t&, int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
}
void PRES73(std::string_view, int32_t, std::span<float>, int32_t&, int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
}
void PREM73(std::string_view, int32_t, std::span<const int32_t>, int32_t, int32_t,
            std::span<const float>, int32_t&, int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
}
void PRES73_R(std::string_view, int32_t, std::span<float>, int32_t&, int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
}
void PREM73_R(std::string_view, int32_t, std::span<const int32_t>, int32_t, int32_t,
              std::span<const float>, int32_t&, int32_t& IFLAG) {
  IFLAG = rf::ERR_FILE_TYPE;
}

}  // namespace tavik::support

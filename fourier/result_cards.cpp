#include "fourier/result_cards.hpp"

#include <array>

#include "fourier/fourier_records.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::fourier {

bool read_panel_count(int32_t& npanels) {
  const FourierDataset& first = fourier_datasets[0];
  rt::OpenSpec spec;
  spec.file = std::string(rt::trim_right(first.FILEPR)) + "_geo";
  spec.status = rt::FileStatus::Old;
  if (!rt::open_unit(geometry_unit, spec).ok()) return false;
  int32_t n = 0;
  const bool ok = rt::read_list(geometry_unit, n).ok() && n >= 0;
  (void)rt::close_unit(geometry_unit);
  if (ok) npanels = n;
  return ok;
}

void grfinit(const std::string&) {}

void grfinit_load(const std::string&, int32_t& status) {
  status = read_panel_count(fourier_scalars.npanels) ? 0 : -1;
}

void write_result_cards(int32_t, int32_t&, int32_t, int32_t, const std::array<int32_t, 6>&) {}

void write_load_cards(int32_t, int32_t&, int32_t, int32_t) {}

void print_result_tables(int32_t, int32_t, float, int32_t, int32_t, const std::array<int32_t, 6>&) {
}

void close_interface_files() {}

}  // namespace tavik::fourier

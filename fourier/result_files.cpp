/*
 * Creates the result files that a run needs, heads most of them with the title block, and closes
 * them at the end. Each file opened is entered in the shared result_files lists, which is_open
 * searches and close_result_files walks, so a unit opened elsewhere stays unknown to both. The
 * scalars and datasets have to be filled before open_result_files runs, because they decide which
 * files exist.
 */
#include "fourier/result_files.hpp"

#include <algorithm>

#include "fourier/fourier_records.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::fourier {

namespace {

constexpr const char* routine = "open_result_files";

void open_file(int32_t unit, const std::string& name) {
  const rt::IoStatus st = support::open_output(unit, name);
  if (!st.ok()) support::stop_output_failure(print_unit, routine, st, "Not able to open " + name);
  // Recorded only once the open has succeeded, so the closing loop never meets a unit that was not
  // opened here.
  result_files.units.push_back(unit);
  result_files.names.push_back(name);
}

void checked(int32_t unit, const rt::IoStatus& st) {
  if (!st.ok()) support::stop_write_failure(print_unit, routine, unit, st);
}

// The head of the ship-parameter file: the sheets' lines and the 35 lines
// of the principal particulars, each whole with its trailing blanks.
void write_title_block(int32_t unit) {
  const FourierArrays& f = fourier_arrays;
  // With 40 sheets, for example, 75 lines are copied; without a dataset, none. The count is then
  // held between zero and the number of stored lines, so a short ship-parameter list is never read
  // past its end.
  const int32_t T = fourier_datasets.empty() ? 0 : fourier_datasets.front().ssg.nsheets + 35;
  const auto n = std::min(static_cast<size_t>(std::max(T, 0)), f.shippar_lines.size());
  for (size_t i = 0; i < n; ++i)
    checked(unit, rt::write_fmt(unit, "(A)", rt::fixed(f.shippar_lines[i], 80)));
}

void open_titled(int32_t unit, const std::string& name) {
  open_file(unit, name);
  write_title_block(unit);
}

}  // namespace

bool ResultFiles::is_open(int32_t unit) const {
  return std::find(units.begin(), units.end(), unit) != units.end();
}

void open_result_files(const std::string& run_name) {
  const std::string stem(rt::trim_right(run_name));
  const FourierScalars& s = fourier_scalars;
  const FourierDataset* first = fourier_datasets.empty() ? nullptr : &fourier_datasets.front();
  // This forgets earlier entries without closing their units, so close_result_files has to come
  // before a second opening.
  result_files = {};

  open_titled(fmout_unit, stem + ".fmout");
  checked(fmout_unit, rt::write_list(fmout_unit, " "));
  open_file(mean_file_unit, stem + ".mean");
  if (s.common_ncuts > 0) {
    open_titled(ldout_unit, stem + ".ldout");
    static constexpr const char* parts[] = {".ld_inertia", ".ld_gravity", ".ld_hydsta", ".ld_fk",
                                            ".ld_rad"};
    // One index ties flag, unit and extension together: p = 2 tests ILOUT[2] and opens unit 117 as
    // ".ld_hydsta". All three lists must keep the same order.
    for (size_t p = 0; p < 5; ++p)
      if (first != nullptr && first->ILOUT[p] == 1)
        open_titled(load_part_units[p], stem + parts[p]);
  }
  if (s.common_nrelmot > 0) open_titled(relout_unit, stem + ".relout");
  if (s.common_nwelev > 0) open_titled(welout_unit, stem + ".welout");
  if (s.common_noffbody > 0) open_titled(offout_unit, stem + ".offout");
  if (s.common_npress > 0) open_titled(prout_unit, stem + ".prout");
  if (s.common_nptforce > 0) open_titled(ptfor_unit, stem + ".ptfor");
  if (s.common_ndllforce > 0) open_titled(dllout_unit, stem + ".dllout");
  // Both extensions share one unit, which works because a run has a single run_kind and so opens
  // at most one of them. These files get no title block.
  if (s.npanels > 0 && s.WRITE5PFILE && first != nullptr) {
    if (first->run_kind == 1) open_file(pressure_5p_unit, stem + ".5pr");
    if (first->run_kind == 2) open_file(pressure_5p_unit, stem + ".5pd");
  }
}

void close_result_files() {
  for (const int32_t unit : result_files.units)
    support::close_output(unit, print_unit, "close_result_files");
  result_files = {};
}

}  // namespace tavik::fourier

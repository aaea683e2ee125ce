#include "fourier/analysis_driver.hpp"

#include <string>
#include <string_view>

#include "fourier/analysis_arrays.hpp"
#include "fourier/force_analysis.hpp"
#include "fourier/fourier_records.hpp"
#include "fourier/motion_analysis.hpp"
#include "fourier/unbuilt_analyses.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"

namespace tavik::fourier {

namespace {

template <class A>
void release(A& a) {
  if (a.allocated()) a.deallocate();
}

// One point quantity: its count, series, arrays and success line.
struct SeriesQuantity {
  int32_t& count;
  const std::string& file;
  rt::FArray<float, 1>& mean;
  rt::FArray<complex_f, 2>& res;
  std::string_view completed;
};

void switch_off(SeriesQuantity& q) {
  q.count = 0;
  release(q.mean);
  release(q.res);
}

void report(SeriesQuantity& q, int32_t status) {
  if (status != 0) {
    switch_off(q);
    return;
  }
  (void)rt::write_list(print_unit, " ");
  (void)rt::write_list(print_unit, q.completed);
}

void motions(int32_t dataset, int32_t entry_offset, int32_t calm_flag) {
  FourierScalars& s = fourier_scalars;
  int32_t status = 0;
  analyse_motion_means(dataset, entry_offset, calm_flag == -1, status);
  if (status == 0) return;
  s.do_motion_means = false;
  release_motion_arrays(true);
}

void forces(int32_t ispeed, int32_t dataset, int32_t entry_offset, int32_t calm_flag) {
  FourierScalars& s = fourier_scalars;
  int32_t status = 0;
  analyse_rigid_motions(dataset, entry_offset, calm_flag == -1, status);
  if (status == 0) return;
  s.do_rigid_motions = false;
  release_force_arrays(ispeed, true);
}

}  // namespace

void analyse_dataset(int32_t ispeed, int32_t dataset, int32_t entry_offset, int32_t calm_flag) {
  FourierScalars& s = fourier_scalars;
  FourierArrays& a = fourier_arrays;
  const FourierDataset& d = fourier_datasets[static_cast<size_t>(dataset - 1)];
  const int32_t u = point_series_unit;

  if (s.do_motion_means) motions(dataset, entry_offset, calm_flag);
  if (s.do_rigid_motions) forces(ispeed, dataset, entry_offset, calm_flag);
  if (s.common_ncuts > 0) {
    int32_t status = 0;
    analyse_global_loads(dataset, entry_offset, calm_flag, status);
    if (status != 0) {
      s.common_ncuts = 0;
      release_global_load_arrays(fourier_datasets[0].ILOUT);
    }
  }

  // The titled layout (IFORM 0) and the plain columns (IFORM 1); the reader
  // admits no other layout.
  const bool titled = d.IFORM == 0;
  auto run = [&](SeriesQuantity q, auto&& titled_call, auto&& plain_call) {
    if (q.count <= 0) return;
    int32_t status = 0;
    if (titled)
      titled_call(q, status);
    else
      plain_call(q, status);
    report(q, status);
  };
  const auto plain = [&](int32_t columns, int32_t parameter) {
    return [&, columns, parameter](SeriesQuantity& q, int32_t& status) {
      analysis_ld(u, q.file, columns, parameter, q.mean, q.res, entry_offset, dataset, calm_flag,
                  status);
    };
  };
  const auto titled_points = [&](int32_t values, int32_t headers, int32_t points) {
    return [&, values, headers, points](SeriesQuantity& q, int32_t& status) {
      analysis(u, q.file, values, headers, points, q.mean, q.res, entry_offset, dataset, calm_flag,
               status);
    };
  };
  const auto without_hydrostatics = [&](int32_t count, int32_t panel_switch) {
    return [&, count, panel_switch](SeriesQuantity& q, int32_t& status) {
      analysis_ld_pressure(u, q.file, d.FILEMOT, count, 1, q.mean, q.res, entry_offset, dataset,
                           panel_switch, calm_flag, d.DENSITY, d.GRAV, status);
    };
  };

  run({s.common_nrelmot, d.FILEREL, a.relmot_mean, a.relmot_res,
       "Analysis of rel. motions completed"},
      titled_points(1, 3, d.nrel_points), plain(d.nrel_points, 1));
  run({s.common_nwelev, d.FILEWEL, a.welev_mean, a.welev_res, "Analysis of wel. motions completed"},
      titled_points(1, 3, d.nwel_points), plain(2 * d.nwel_points, 1));
  run({s.common_noffbody, d.offbody_file, a.offbody_mean, a.offbody_res,
       "Analysis of fluid kinematics completed"},
      titled_points(1, 3, 4 * d.noff_points), plain(4 * d.noff_points, 3));
  if (s.HS_REMOVED)
    run({s.common_npress, d.FILEPRESS, a.prpoint_mean, a.prpoint_res,
         "Analysis of pressures completed"},
        titled_points(1, 3, d.npres_points), without_hydrostatics(d.npres_points, 0));
  else
    run({s.common_npress, d.FILEPRESS, a.prpoint_mean, a.prpoint_res,
         "Analysis of pressures completed"},
        titled_points(1, 3, d.npres_points), plain(d.npres_points, 1));
  // The panel pressures of the load transfer are always plain columns.
  if (s.npanels > 0) {
    SeriesQuantity q{s.npanels, d.FILEPR, a.panel_mean, a.panel_res,
                     "Load transfer analysis completed"};
    int32_t status = 0;
    if (s.HS_REMOVED)
      without_hydrostatics(s.npanels, 1)(q, status);
    else
      plain(s.npanels, 1)(q, status);
    report(q, status);
  }
  run({s.common_nptforce, d.FILEPF, a.ptforce_mean, a.ptforce_res,
       "Analysis of point forces completed"},
      titled_points(3, 3, d.nptforce_points), plain(3 * d.nptforce_points, 1));
  run({s.common_ndllforce, d.dll_force_file, a.dllforce_mean, a.dllforce_res,
       "Analysis of external dll forces completed"},
      titled_points(6, 6, d.ndll_forces), plain(6 * d.ndll_forces, 6));
}

}  // namespace tavik::fourier

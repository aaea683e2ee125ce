#pragma once
// The step-based wave fields (shapes 1, 2 and 5): construction from the
// header and the first three steps, and the time update over the window.
// A shape supplies its header part, its component counts and its sums.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "solve/waves/swd/spectral_wave_data.hpp"
#include "solve/waves/swd/swd_window.hpp"

namespace tavik::waves::swd {

class SteppedWaveData : public SPECTRAL_WAVE_DATA {
 public:
  SteppedWaveData() = default;
  SteppedWaveData(const SteppedWaveData&) = delete;
  SteppedWaveData& operator=(const SteppedWaveData&) = delete;
  // The object owns its file unit: it is closed with the object.
  ~SteppedWaveData() override;
  void update_time(float t) override;
  void close() override;
  void strip(float tmin, float tmax_new, std::string_view file_new) override;

  SwdWindow window;

 protected:
  // Runs the constructor steps; the hooks below fill in the shape.
  void construct(std::string_view file_name, float x0_in, float y0_in, float t0_in, float beta,
                 const SwdOptions& options);
  std::string routine(std::string_view operation) const {
    return class_name() + "::" + std::string(operation);
  }
  std::string trimmed_file() const;
  // Writes the convergence table's lines (head and rows) to csv_file; 1001
  // when it cannot be created or written.
  void write_convergence_table(std::string_view csv_file, bool short_crested, float x, float y,
                               float z, const std::vector<std::array<double, 6>>& rows);

  // The shape part of the header; false after storing an error.
  virtual bool read_shape_part(SwdReader& reader) = 0;
  // Complex values per set and step; negative counts were refused already.
  virtual int64_t values_per_set() const = 0;
  // The requested component counts against the file's; false after an error.
  virtual bool apply_counts(const SwdOptions& options) = 0;
  // A shape's own check before the window is allocated.
  virtual bool check_before_allocate() { return true; }
  // The value indices that the time update interpolates (empty: all).
  virtual std::vector<int32_t> used_values() const { return {}; }
  virtual void release_shape() {}
  // Complex values of one step record (h, ht and, when amp < 3, c, ct).
  virtual int64_t complexes_per_record() const { return (amp < 3 ? 4 : 2) * values_per_set(); }
  // A shape with a further amplitude pair in its records: allocated after
  // the window, read after the window's part of each record, extrapolated
  // with it and brought to the current time after it (x in the interval).
  virtual void allocate_extra() {}
  virtual void read_step_extra(SwdReader&, int32_t /*col*/) {}
  virtual void extrapolate_extra(int32_t /*target*/, int32_t, int32_t, int32_t, bool /*before*/) {}
  virtual void interpolate_extra(double /*x*/) {}
};

}  // namespace tavik::waves::swd

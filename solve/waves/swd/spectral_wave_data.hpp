#pragma once
// The abstract wave field read from an SWD file: the fields every file shape
// shares and the table of 26 operations in slot order. Points and results
// are float32 in the caller's earth axes (z up, z = 0 at still water); the
// interior works in float64 and in the file's units.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "solve/waves/swd/swd_error.hpp"

namespace tavik::waves::swd {

using Vec3 = std::array<float, 3>;
using Vec6 = std::array<float, 6>;

// Results of a batch evaluation, one entry per point; a null pointer marks a
// quantity that is not wanted. The names are those of the one-point slots.
struct SwdBatch {
  float* potential = nullptr;
  float* stream_function = nullptr;
  float* potential_dt = nullptr;
  Vec3* velocity = nullptr;
  Vec6* velocity_gradient = nullptr;
  Vec3* local_acceleration = nullptr;
  float* elevation = nullptr;
  float* elevation_dt = nullptr;
  Vec3* elevation_gradient = nullptr;
  Vec3* elevation_hessian = nullptr;
  float* pressure = nullptr;
};

// Optional constructor parameters (absent: std::nullopt).
struct SwdOptions {
  std::optional<float> rho;
  std::optional<int32_t> nsumx;
  std::optional<int32_t> nsumy;
  std::optional<int32_t> ipol;
  std::optional<int32_t> norder;
  std::optional<bool> dc_bias;
};

class SPECTRAL_WAVE_DATA {
 public:
  virtual ~SPECTRAL_WAVE_DATA() = default;

  std::string prog;  // 30 characters
  std::string date;  // 20 characters
  std::string file;  // 200 characters; "0" after close
  int32_t unit = 0;
  int32_t fmt = 0;
  int32_t shp = 0;
  int32_t amp = 0;
  std::optional<std::string> cid;
  int32_t nstrip = 0;
  int32_t nsteps = 0;
  int32_t order = 0;
  int32_t norder = 0;
  int32_t ipol = 0;
  double dt = 0.0;
  double t0 = 0.0;
  double x0 = 0.0;
  double y0 = 0.0;
  double tswd = 0.0;
  double grav = 0.0;
  double lscale = 0.0;
  double rho = 0.0;
  double cbeta = 0.0;
  double sbeta = 0.0;
  double tmax = 0.0;
  int32_t size_complex = 0;
  int32_t size_step = 0;
  int64_t ipos = 0;
  bool data_exhausted = false;
  bool dc_bias = false;
  SWD_ERROR error;

  // 0
  virtual void update_time(float t) = 0;
  // 1 to 14: evaluations; they only read the object.
  virtual float potential(float x, float y, float z) const = 0;
  virtual float stream_function(float x, float y, float z) const = 0;
  virtual float potential_dt(float x, float y, float z) const = 0;
  virtual Vec3 velocity(float x, float y, float z) const = 0;
  virtual Vec6 velocity_gradient(float x, float y, float z) const = 0;
  virtual Vec3 local_acceleration(float x, float y, float z) const = 0;
  // Slot 6 plus (u . grad) u, through this object's own slots 6, 4 and 5.
  virtual Vec3 particle_acceleration(float x, float y, float z) const;
  virtual float elevation(float x, float y) const = 0;
  virtual float elevation_dt(float x, float y) const = 0;
  virtual Vec3 elevation_gradient(float x, float y) const = 0;
  virtual Vec3 elevation_hessian(float x, float y) const = 0;
  virtual float pressure(float x, float y, float z) const = 0;
  virtual float depth(float x, float y) const = 0;
  virtual Vec3 bottom_normal(float x, float y) const = 0;
  // Batch form of slots 1 to 6 and 8 to 12 at the n points (x[i], y[i],
  // z[i]): every wanted quantity in one pass over the components per block
  // of points, each value equal bit for bit to its one-point slot. Only
  // reads the object, like the slots; z may be null when only slots 8 to 11
  // are wanted. This default calls the slots.
  virtual void evaluate_points(int32_t n, const float* x, const float* y, const float* z,
                               const SwdBatch& out) const;
  // 15, 16
  virtual void convergence(float x, float y, float z, std::string_view csv_file) = 0;
  virtual void strip(float tmin, float tmax_new, std::string_view file_new) = 0;
  // 17 to 20: header key queries.
  virtual int32_t get_int(std::string_view key) = 0;
  virtual bool get_logical(std::string_view key);
  virtual float get_real(std::string_view key) = 0;
  virtual std::string get_chr(std::string_view key);
  // 21
  virtual void close() = 0;
  // 22 to 25
  virtual bool error_raised() const { return error.swd_error_raised(); }
  virtual int32_t error_id() const { return error.swd_error_id(); }
  virtual std::string error_message() const { return error.swd_error_message(); }
  virtual void error_clear() { error.swd_error_clear(); }

  // Class name in lower case, as in routine names ("spectral_wave_data_shape_1_impl_1").
  virtual std::string class_name() const = 0;

 protected:
  // The keys every class answers alike; false for a key they do not hold.
  bool common_int_key(std::string_view key, int32_t& value) const;
  bool common_real_key(std::string_view key, float& value) const;
};

// Tolerance of the time guard: 10 float32 spacings at t, widened to double.
double swd_time_eps(float t);
// Trailing blanks of a key are ignored; leading blanks and case count.
bool swd_key_is(std::string_view key, std::string_view known);
// The heading in degrees in [0, 360] from its cosine and sine.
float swd_heading_degrees(double cbeta, double sbeta);
// 2 pi / k in single precision; +Infinity for a field without that wave
// number (k = 0), never a division trap.
float swd_wave_length(double k);
// Stores 1004 for an unknown key in the routine class::operation.
void swd_unknown_key(SPECTRAL_WAVE_DATA& self, std::string_view operation, std::string_view key);

}  // namespace tavik::waves::swd

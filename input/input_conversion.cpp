#include "input/input_conversion.hpp"

#include <cmath>
#include <new>
#include <string>

#include "input/numerical_utils.hpp"
#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::input {

namespace {

constexpr int32_t print_unit = 6;

using Matrix3 = std::array<std::array<float, 3>, 3>;  // [row][col], 0-based

Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k) s += a[i][k] * b[k][j];
      c[i][j] = s;
    }
  return c;
}

Matrix3 rotation_x(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
Matrix3 rotation_y(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
Matrix3 rotation_z(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// S(r) with S(r) v = r x v.
Matrix3 cross_matrix(float x, float y, float z) {
  return {{{0, -z, y}, {z, 0, -x}, {-y, x, 0}}};
}

Matrix6 multiply(const Matrix6& a, const Matrix6& b) {
  Matrix6 c{};
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) {
      float s = 0.0f;
      for (int k = 1; k <= 6; ++k) s += m6(a, i, k) * m6(b, k, j);
      m6(c, i, j) = s;
    }
  return c;
}

Matrix6 transpose(const Matrix6& a) {
  Matrix6 t{};
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) m6(t, i, j) = m6(a, j, i);
  return t;
}

// [[A, B], [C, D]] -> [[A, C], [B, D]]: the off-diagonal blocks change places.
Matrix6 exchange_off_diagonal_blocks(const Matrix6& t) {
  Matrix6 r = t;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      m6(r, i, j + 3) = m6(t, i + 3, j);
      m6(r, i + 3, j) = m6(t, i, j + 3);
    }
  return r;
}

void store_matrix(rt::FArray<float, 3>& array, int32_t c, const Matrix6& m) {
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) array(i, j, c) = m6(m, i, j);
}

[[noreturn]] void stop_insufficient_memory() {
  rt::write_list(print_unit, "error: insufficient memory for allocation");
  rt::write_list(print_unit, "       in inp2int.");
  support::error_stop();
}

[[noreturn]] void stop_too_few(const char* member, int64_t held, int32_t ncut) {
  rt::write_list(print_unit, "ERROR: Error detected in inp2int:");
  rt::write_list(print_unit, std::string("       ") + member + " holds room for", held,
                 "cuts, fewer than ncut =", ncut);
  support::error_stop();
}

}  // namespace

void build_transform6(const transform_record& record, Matrix6& T, int32_t& status) {
  const auto [x0, y0, z0, a1, a2, a3] = record;
  const Matrix3 forward = multiply(multiply(rotation_x(a1), rotation_y(a2)), rotation_z(a3));
  Matrix3 R{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R[i][j] = forward[j][i];
  const Matrix3 RS = multiply(R, cross_matrix(x0, y0, z0));
  T.fill(0.0f);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      m6(T, i, j) = R[i - 1][j - 1];
      m6(T, i + 3, j + 3) = R[i - 1][j - 1];
      m6(T, i, j + 3) = -RS[i - 1][j - 1];
    }
  status = 0;
}

void transform_matrix6(const transform_record& record, Matrix6& M, int32_t& status) {
  Matrix6 T{};
  int32_t build_status = 0;
  build_transform6(record, T, build_status);
  Matrix6 B{};
  support::reorder_matrix_record(T.data(), B.data(), status);
  M = multiply(multiply(transpose(B), M), B);
}

void inp2int(float x0, float y0, float z0, float a1, float a2, float a3, int32_t ncut,
             const rt::FArray<float, 2>& points, std::span<const float> shear_heights) {
  LoadCutData& lc = load_cut_data;
  if (ncut > 0) {
    // The section masses and the cut lists must hold every cut the transforms
    // are built for.
    if (points.extent(1) < 3 || points.extent(2) < ncut)
      stop_too_few("the cut point list", points.extent(2), ncut);
    if (static_cast<int64_t>(shear_heights.size()) < ncut) {
      stop_too_few("the shear height list", static_cast<int64_t>(shear_heights.size()), ncut);
    }
    if (!lc.cut_section_mass.allocated() || lc.cut_section_mass.extent(1) < 6 ||
        lc.cut_section_mass.extent(2) < 6 || lc.cut_section_mass.extent(3) < ncut) {
      stop_too_few("cut_section_mass", lc.cut_section_mass.extent(3), ncut);
    }
    if (lc.cut_load_transform.allocated() || lc.cut_shear_transform.allocated())
      stop_insufficient_memory();
    try {
      lc.cut_load_transform.allocate(6, 6, ncut);
      lc.cut_shear_transform.allocate(6, 6, ncut);
    } catch (const std::bad_alloc&) {
      stop_insufficient_memory();
    }
  }

  const transform_record header{x0, y0, z0, -a1, -a2, -a3};
  int32_t status = 0;

  Matrix6 body{};
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) m6(body, i, j) = lc.body_mass_matrix(i, j);
  transform_matrix6(header, body, status);
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) lc.body_mass_matrix(i, j) = m6(body, i, j);

  for (int32_t c = 1; c <= ncut; ++c) {
    const float xc = points(1, c), yc = points(2, c), zc = points(3, c);
    const float zs = shear_heights[c - 1];
    Matrix6 T{};
    build_transform6(transform_record{xc, yc, zc, 0, 0, 0}, T, status);
    store_matrix(lc.cut_load_transform, c, exchange_off_diagonal_blocks(T));
    build_transform6(transform_record{xc, yc, zs, 0, 0, 0}, T, status);
    store_matrix(lc.cut_shear_transform, c, exchange_off_diagonal_blocks(T));

    // The rigid-body block of the section mass; flexible modes beyond it are
    // left as the mass input gave them.
    Matrix6 section{};
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) m6(section, i, j) = lc.cut_section_mass(i, j, c);
    transform_matrix6(header, section, status);
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) lc.cut_section_mass(i, j, c) = m6(section, i, j);
  }
}

void transform_load6(int32_t switch_on, const float* Ms, int64_t ld_ms, const float velocity[6],
                     const float acceleration[6], const float* N, const float* A, float load[6]) {
  auto ms = [&](int i, int j) { return Ms[(i - 1) + ld_ms * (j - 1)]; };
  float v[6];
  for (int i = 1; i <= 6; ++i) {
    float s = 0.0f;
    for (int k = 1; k <= 6; ++k) s += ms(i, k) * acceleration[k - 1];
    v[i - 1] = s;
  }
  if (switch_on != 0) {
    const float w[3] = {velocity[3], velocity[4], velocity[5]};
    const float m_rg[3] = {ms(2, 6), -ms(1, 6), ms(1, 5)};
    float wxr[3], centripetal[3];
    cross_product(w, m_rg, wxr);
    cross_product(w, wxr, centripetal);
    for (int i = 0; i < 3; ++i) v[i] += centripetal[i];

    const float half_trace = 0.5f * (ms(4, 4) + ms(5, 5) + ms(6, 6));
    float qw[3];
    for (int i = 1; i <= 3; ++i) {
      float s = 0.0f;
      for (int k = 1; k <= 3; ++k)
        s += (ms(i + 3, k + 3) - (i == k ? half_trace : 0.0f)) * w[k - 1];
      qw[i - 1] = s;
    }
    float gyroscopic[3];
    cross_product(w, qw, gyroscopic);
    for (int i = 0; i < 3; ++i) v[i + 3] += gyroscopic[i];
  }
  auto row_times_v = [&](const float* M, int i) {
    float s = 0.0f;
    for (int k = 1; k <= 6; ++k) s += M[(i - 1) + 6 * (k - 1)] * v[k - 1];
    return s;
  };
  for (int i = 1; i <= 6; ++i) load[i - 1] = row_times_v(i == 4 ? A : N, i);
}

void release_load_cut_data() {
  LoadCutData& lc = load_cut_data;
  if (lc.cut_section_mass.allocated()) lc.cut_section_mass.deallocate();
  if (lc.cut_load_transform.allocated()) lc.cut_load_transform.deallocate();
  if (lc.cut_shear_transform.allocated()) lc.cut_shear_transform.deallocate();
}

}  // namespace tavik::input

#include "solve/body/mode_shapes.hpp"

#include <cmath>

#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {
namespace {

void message_lines(int32_t unit, std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) (void)rt::write_list(unit, line);
}

std::string trimmed(std::string_view s) {
  return std::string(rt::trim_right(s));
}

// The three lines of a table that cannot be used: the header, the cause with
// its line number or count, the file.
[[noreturn]] void stop_read_ft(int32_t message_unit, std::string_view what, int32_t number,
                               std::string_view file_name) {
  (void)rt::write_list(message_unit, "ERROR: Error detected in READ_FT:");
  (void)rt::write_list(message_unit, what, number);
  (void)rt::write_list(message_unit, "in file: " + trimmed(file_name));
  support::error_stop();
}

// Number of non-blank lines after the current one, each read as one
// one-character item; a read error ends the count as the end of file does.
int32_t count_pairs(int32_t unit) {
  int32_t n = 0;
  for (;;) {
    std::string c;
    if (!rt::read_list(unit, rt::fixed_text(c, 1)).ok()) return n;
    ++n;
  }
}

}  // namespace

void SHAPE_AT_POINT(const ModeShapes& m, float result[3], int32_t j, float x, float y, float z) {
  switch (j) {
    case 1:
      result[0] = 1.0f;
      result[1] = 0.0f;
      result[2] = 0.0f;
      return;
    case 2:
      result[0] = 0.0f;
      result[1] = 1.0f;
      result[2] = 0.0f;
      return;
    case 3:
      result[0] = 0.0f;
      result[1] = 0.0f;
      result[2] = 1.0f;
      return;
    case 4:
      result[0] = 0.0f;
      result[1] = -z;
      result[2] = y;
      return;
    case 5:
      result[0] = z;
      result[1] = 0.0f;
      result[2] = -x;
      return;
    case 6:
      result[0] = -y;
      result[1] = x;
      result[2] = 0.0f;
      return;
    default:
      break;
  }
  if (j < 1) return;
  result[0] = result[1] = result[2] = 0.0f;
  const size_t k = static_cast<size_t>(j - 7);
  if (k >= m.shapes.size() || trimmed(m.shapes[k].kind) != "z(x)") return;
  const auto& R = m.R;  // element (r, c) at r + 3 (c - 1)
  const float p1 = R[0] * x + R[3] * y + R[6] * z + m.d[0];
  const float f = FT_VALUE(m.shapes[k].table, p1);
  result[0] = R[2] * f;
  result[1] = R[5] * f;
  result[2] = R[8] * f;
}

void SHAPE_AT_POINT(const ModeShapes* shapes, float result[3], int32_t j, float x, float y,
                    float z) {
  if (shapes != nullptr) return SHAPE_AT_POINT(*shapes, result, j, x, y, z);
  SHAPE_AT_POINT(ModeShapes{}, result, j, x, y, z);
}

float FT_VALUE(const ft_table& table, float x) {
  const int32_t n = table.n;
  if (n < 2) return 0.0f;
  const auto& t = table.t;
  const auto& f = table.f;
  if (x < t(1)) return f(1) + (x - t(1)) * (f(2) - f(1)) / (t(2) - t(1));
  if (x > t(n)) return f(n) + (x - t(n)) * (f(n) - f(n - 1)) / (t(n) - t(n - 1));
  for (int32_t i = 2; i <= n; ++i)
    if (t(i) >= x) return f(i - 1) + (x - t(i - 1)) * (f(i) - f(i - 1)) / (t(i) - t(i - 1));
  return 0.0f;  // a NaN abscissa
}

void READ_FT(int32_t read_unit, int32_t message_unit, std::string_view file_name, ft_table& table) {
  const int32_t n = count_pairs(read_unit);
  (void)rt::rewind_unit(read_unit);
  std::string first;
  (void)rt::read_list(read_unit, rt::fixed_text(first, 1));
  table.n = n;
  table.t.allocate(n);
  table.f.allocate(n);
  for (int32_t i = 1; i <= n; ++i) {
    float ti = 0.0f, fi = 0.0f;
    const rt::IoStatus st = rt::read_list(read_unit, ti, fi);
    if (!st.ok() || !std::isfinite(ti) || !std::isfinite(fi))
      stop_read_ft(message_unit, "Cannot read (ti,fi) at line: ", i + 1, file_name);
    table.t(i) = ti;
    table.f(i) = fi;
  }
  // Two points at least and strictly ascending abscissae: the evaluation
  // divides by the differences of neighbouring abscissae.
  if (n < 2)
    stop_read_ft(message_unit, "At least two (ti,fi) pairs are needed; pairs found: ", n,
                 file_name);
  for (int32_t i = 2; i <= n; ++i)
    if (!(table.t(i) > table.t(i - 1)))
      stop_read_ft(message_unit, "The ti do not ascend strictly at line: ", i + 1, file_name);
}

void GET_SHAPES(ModeShapes& m, int32_t message_unit, int32_t read_unit, int32_t ndof,
                const std::vector<std::string>& file_names, float dx, float dy, float dz, float A,
                float B, float C) {
  const float sA = std::sin(A), cA = std::cos(A), sB = std::sin(B), cB = std::cos(B);
  const float sC = std::sin(C), cC = std::cos(C);
  // By columns: element (r, c) at r + 3 (c - 1).
  m.R = {cB * cC,
         sA * sB * cC - cA * sC,
         cA * sB * cC + sA * sC,
         cB * sC,
         sA * sB * sC + cA * cC,
         cA * sB * sC - sA * cC,
         -sB,
         sA * cB,
         cA * cB};
  m.d = {dx, dy, dz};
  m.shapes.clear();
  if (ndof <= 6) return;
  m.shapes.resize(static_cast<size_t>(ndof - 6));
  for (int32_t mode = 7; mode <= ndof; ++mode) {
    const size_t k = static_cast<size_t>(mode - 7);
    const std::string name = k < file_names.size() ? file_names[k] : std::string();
    input::OPEN_INPUT_FILES(message_unit, read_unit, name, "formatted");
    shape_definition& s = m.shapes[k];
    if (const rt::IoStatus st = rt::read_list(read_unit, rt::fixed_text(s.kind, 10)); !st.ok()) {
      message_lines(message_unit,
                    {"ERROR: Error detected in GET_SHAPES:",
                     "Cannot read the shape definition in file: " + trimmed(name),
                     st.end_of_file() ? std::string("the file is empty") : st.message});
      support::error_stop();
    }
    if (s.kind != "z(x)      ") {
      message_lines(message_unit,
                    {"ERROR: Error detected in GET_SHAPES:", "Shape definition: " + trimmed(s.kind),
                     "is not implemented...."});
      support::error_stop();
    }
    READ_FT(read_unit, message_unit, name, s.table);
    (void)rt::close_unit(read_unit);
  }
}

void scale_shape_lengths(ModeShapes& m, float length_unit) {
  if (length_unit == 1.0f) return;
  for (shape_definition& s : m.shapes)
    for (float& t : s.table.t) t /= length_unit;
}

}  // namespace tavik::solve

#include "mesh/smoothing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::mesh {

namespace {

constexpr float tolerance = 1.0e-4f;  // on the largest unrelaxed change, scaled grid units
constexpr float relaxation = 1.2f;
constexpr int32_t max_sweeps = 2000;

std::string iteration_line(int32_t k, float e) {
  return rt::format("(1X,A,I4,A,G11.4)", " No. of iteration :", k, "  Error eps: ", e);
}

void progress(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

void keep_largest(float& e, float d) {
  if (std::fabs(d) > std::fabs(e)) e = d;
}

}  // namespace

SmoothingResult smooth_grid_poisson(int32_t ld, int32_t ni, int32_t nj, rt::FArray<float, 2>& GX,
                                    rt::FArray<float, 2>& GY, const rt::FArray<float, 1>& P,
                                    const rt::FArray<float, 1>& Q) {
  const int64_t rows = std::min<int64_t>(3 * static_cast<int64_t>(ld), GX.extent(1));
  const int64_t cols = std::min<int64_t>(ld, GX.extent(2));
  if (ni > rows || nj > cols || GY.extent(1) < ni || GY.extent(2) < nj ||
      static_cast<int64_t>(P.size()) < ni || static_cast<int64_t>(Q.size()) < nj) {
    rt::write_list(6, "ERROR: Error detected in smooth_grid_poisson");
    rt::write_list(6, "The grid of", ni, "x", nj, "points exceeds the grid arrays of", rows, "x",
                   cols, "points.");
    support::error_stop();
  }

  SmoothingResult result;
  if (ni >= 3 && nj >= 3) {
    for (int32_t i = 2; i <= ni - 1; ++i) {
      for (int32_t j = 2; j <= nj - 1; ++j) {
        const float t = static_cast<float>(j - 1) / static_cast<float>(nj - 1);
        GX(i, j) = GX(i, 1) + (GX(i, nj) - GX(i, 1)) * t;
        GY(i, j) = GY(i, 1) + (GY(i, nj) - GY(i, 1)) * t;
      }
    }
  }

  for (int32_t k = 1;; ++k) {
    float e = 0.0f;
    for (int32_t i = 2; i <= ni - 1; ++i) {
      for (int32_t j = 2; j <= nj - 1; ++j) {
        const float xxi = (GX(i + 1, j) - GX(i - 1, j)) / 2.0f;
        const float yxi = (GY(i + 1, j) - GY(i - 1, j)) / 2.0f;
        const float xeta = (GX(i, j + 1) - GX(i, j - 1)) / 2.0f;
        const float yeta = (GY(i, j + 1) - GY(i, j - 1)) / 2.0f;
        const float xxe =
            (GX(i + 1, j + 1) - GX(i + 1, j - 1) + GX(i - 1, j - 1) - GX(i - 1, j + 1)) / 4.0f;
        const float yxe =
            (GY(i + 1, j + 1) - GY(i + 1, j - 1) + GY(i - 1, j - 1) - GY(i - 1, j + 1)) / 4.0f;
        const float alpha = xeta * xeta + yeta * yeta;
        const float gamma = xxi * xxi + yxi * yxi;
        const float beta = xxi * xeta + yxi * yeta;
        const float jac = xxi * yeta - xeta * yxi;
        const float d = 2.0f * (alpha + gamma);
        const float xs = (alpha * (GX(i + 1, j) + GX(i - 1, j)) - 2.0f * beta * xxe +
                          gamma * (GX(i, j + 1) + GX(i, j - 1))) /
                             d +
                         jac * jac * (P(i) * xxi + Q(j) * xeta) / d;
        const float ys = (alpha * (GY(i + 1, j) + GY(i - 1, j)) - 2.0f * beta * yxe +
                          gamma * (GY(i, j + 1) + GY(i, j - 1))) /
                             d +
                         jac * jac * (P(i) * yxi + Q(j) * yeta) / d;
        const float dx = xs - GX(i, j);
        const float dy = ys - GY(i, j);
        keep_largest(e, dx);
        keep_largest(e, dy);
        GX(i, j) += relaxation * dx;
        GY(i, j) += relaxation * dy;
        if (std::isnan(GX(i, j)) || std::isnan(GY(i, j))) {
          rt::write_list(6, " ERROR: ");
          rt::write_list(6, " Convergence is not achieved when solving Poisson equations.");
          rt::write_text_record(6, iteration_line(k, e));
          rt::write_list(6, " Please modify the input parameters.");
          support::error_stop();
        }
      }
    }
    result.iterations = k;
    result.change = e;
    if (k % 50 == 0) progress(iteration_line(k, e));
    if (std::fabs(e) < tolerance) {
      progress("");
      progress(iteration_line(k, e));
      progress("");
      result.converged = true;
      return result;
    }
    if (k + 1 > max_sweeps) return result;
  }
}

}  // namespace tavik::mesh

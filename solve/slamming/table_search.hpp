#pragma once
// Table look-ups of the slamming model: interval search, linear and bilinear
// interpolation with linear extrapolation beyond the table, nearest-point
// searches in one, two and three dimensions. Each in single (_R4) and double
// (_R8) precision. Tables are 1-based; abscissae must be non-decreasing and
// hold at least two points for the searches and interpolations.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "runtime/farray.hpp"

namespace tavik::solve::slamming {

template <class T>
using Vec = rt::FArray<T, 1>;
template <class T>
using Table2 = rt::FArray<T, 2>;

namespace detail {

template <class T>
int32_t locate(T x, const Vec<T>& X) {
  const int32_t n = std::max<int32_t>(static_cast<int32_t>(X.size()), 0);
  for (int32_t i = 1; i <= n - 1; ++i)
    if (x < X(i + 1)) return i;
  return n - 1;
}

template <class T>
T interp1_at(int32_t i, T x, const Vec<T>& X, const Vec<T>& Y) {
  return Y(i) + (Y(i + 1) - Y(i)) * (x - X(i)) / (X(i + 1) - X(i));
}

template <class T>
T interp2_at(int32_t i, int32_t j, T x, T y, const Vec<T>& X, const Vec<T>& Y,
             const Table2<T>& Tab) {
  const T fx = (x - X(i)) / (X(i + 1) - X(i));
  const T fy = (y - Y(j)) / (Y(j + 1) - Y(j));
  const T u = Tab(i, j) + (Tab(i + 1, j) - Tab(i, j)) * fx;
  const T v = Tab(i, j + 1) + (Tab(i + 1, j + 1) - Tab(i, j + 1)) * fx;
  return u + (v - u) * fy;
}

template <class T>
int32_t nearest1(T x, const Vec<T>& X) {
  const int32_t n = static_cast<int32_t>(X.size());
  if (n < 2) return 1;
  int32_t best = 1;
  T dbest = std::abs(X(1) - x);
  for (int32_t i = 2; i <= n; ++i) {
    const T d = std::abs(X(i) - x);
    if (d < dbest) {
      dbest = d;
      best = i;
    }
  }
  return best;
}

// Four independent running minima (each keeps its first smallest), merged
// with the lowest index on ties: the same index as one pass, without the
// pass's dependency from point to point.
template <class T>
int32_t nearest2(T y, T z, const Vec<T>& Y, const Vec<T>& Z) {
  const int32_t n = static_cast<int32_t>(Y.size());
  if (n < 2) return 1;
  const T* py = Y.data();
  const T* pz = Z.data();
  T best[4];
  int32_t at[4];
  for (int l = 0; l < 4; ++l) best[l] = std::numeric_limits<T>::infinity(), at[l] = -1;
  int32_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (int l = 0; l < 4; ++l) {
      const T dy = py[i + l] - y, dz = pz[i + l] - z;
      const T d = dy * dy + dz * dz;
      if (d < best[l]) best[l] = d, at[l] = i + l;
    }
  for (; i < n; ++i) {
    const T dy = py[i] - y, dz = pz[i] - z;
    const T d = dy * dy + dz * dz;
    if (d < best[0]) best[0] = d, at[0] = i;
  }
  int32_t k = -1;
  T dk = std::numeric_limits<T>::infinity();
  for (int l = 0; l < 4; ++l)
    if (at[l] >= 0 && (k < 0 || best[l] < dk || (best[l] == dk && at[l] < k)))
      k = at[l], dk = best[l];
  // Distances that are all NaN or infinite leave the first point, as one pass does.
  return k < 0 ? 1 : k + 1;
}

template <class T>
int32_t nearest3(T x, T y, T z, const Vec<T>& X, const Vec<T>& Y, const Vec<T>& Z) {
  const int32_t n = static_cast<int32_t>(X.size());
  if (n < 2) return 1;
  int32_t best = 1;
  T dbest = (X(1) - x) * (X(1) - x) + (Y(1) - y) * (Y(1) - y) + (Z(1) - z) * (Z(1) - z);
  for (int32_t i = 2; i <= n; ++i) {
    const T d = (X(i) - x) * (X(i) - x) + (Y(i) - y) * (Y(i) - y) + (Z(i) - z) * (Z(i) - z);
    if (d < dbest) {
      dbest = d;
      best = i;
    }
  }
  return best;
}

}  // namespace detail

// A 2-D point set ordered by its first coordinate, for many nearest-point
// queries on one set: the index nearest2 gives (squared distances, the
// lowest index on ties, 1 when no distance is finite or for fewer than two
// points), found from the query's place in that order by scanning outwards
// while the first coordinate's distance alone does not exceed the best
// distance. A set with a non-finite coordinate is searched point by point.
// rebuild() starts from the previous order, so a set that keeps its order
// is sorted again in one pass.
template <class T>
class NearestPoints2 {
 public:
  void rebuild(const Vec<T>& Y, const Vec<T>& Z) {
    const size_t n = static_cast<size_t>(std::max<int64_t>(Y.size(), 0));
    if (order_.size() != n) {
      order_.resize(n);
      std::iota(order_.begin(), order_.end(), 1);
    }
    searched_ = true;
    for (size_t k = 0; k < n; ++k)
      if (!std::isfinite(Y(int32_t(k + 1))) || !std::isfinite(Z(int32_t(k + 1)))) searched_ = false;
    if (!searched_) return;
    // Insertion sort by (y, index).
    auto before = [&](int32_t a, int32_t b) { return Y(a) < Y(b) || (Y(a) == Y(b) && a < b); };
    for (size_t k = 1; k < n; ++k) {
      const int32_t v = order_[k];
      size_t j = k;
      for (; j > 0 && before(v, order_[j - 1]); --j) order_[j] = order_[j - 1];
      order_[j] = v;
    }
    ys_.resize(n);
    zs_.resize(n);
    for (size_t k = 0; k < n; ++k) ys_[k] = Y(order_[k]), zs_[k] = Z(order_[k]);
  }

  // The nearest of the points (Y, Z) the set was last rebuilt from.
  int32_t nearest(T y, T z, const Vec<T>& Y, const Vec<T>& Z) const {
    const size_t n = ys_.size();
    if (!searched_ || !std::isfinite(y) || !std::isfinite(z) || n != order_.size())
      return detail::nearest2(y, z, Y, Z);
    if (n < 2) return 1;
    T best = std::numeric_limits<T>::infinity();
    int32_t at = 0;
    auto visit = [&](size_t k, T dy) {
      const T dz = zs_[k] - z;
      const T d = dy * dy + dz * dz;
      if (d < best || (d == best && at > 0 && order_[k] < at)) best = d, at = order_[k];
    };
    const size_t start =
        static_cast<size_t>(std::lower_bound(ys_.begin(), ys_.end(), y) - ys_.begin());
    for (size_t k = start; k < n; ++k) {
      const T dy = ys_[k] - y;
      if (dy * dy > best) break;
      visit(k, dy);
    }
    for (size_t k = start; k-- > 0;) {
      const T dy = ys_[k] - y;
      if (dy * dy > best) break;
      visit(k, dy);
    }
    return at > 0 ? at : 1;
  }

 private:
  std::vector<int32_t> order_;  // 1-based point indices by (y, index)
  std::vector<T> ys_, zs_;      // the points in that order
  bool searched_ = false;
};

struct CellIndex {
  int32_t i = 0, j = 0;
};

// Interval i of x: the smallest i in 1..n-1 with x < X(i+1), else n-1.
inline int32_t LOCATE_R4(float x, const Vec<float>& X) {
  return detail::locate(x, X);
}
inline int32_t LOCATE_R8(double x, const Vec<double>& X) {
  return detail::locate(x, X);
}

inline float INTERP1_AT_R4(int32_t i, float x, const Vec<float>& X, const Vec<float>& Y) {
  return detail::interp1_at(i, x, X, Y);
}
inline double INTERP1_AT_R8(int32_t i, double x, const Vec<double>& X, const Vec<double>& Y) {
  return detail::interp1_at(i, x, X, Y);
}
inline float INTERP1_R4(float x, const Vec<float>& X, const Vec<float>& Y) {
  return detail::interp1_at(detail::locate(x, X), x, X, Y);
}
inline double INTERP1_R8(double x, const Vec<double>& X, const Vec<double>& Y) {
  return detail::interp1_at(detail::locate(x, X), x, X, Y);
}

inline CellIndex LOCATE2_R4(float x, float y, const Vec<float>& X, const Vec<float>& Y) {
  return {detail::locate(x, X), detail::locate(y, Y)};
}
inline CellIndex LOCATE2_R8(double x, double y, const Vec<double>& X, const Vec<double>& Y) {
  return {detail::locate(x, X), detail::locate(y, Y)};
}
inline float INTERP2_AT_R4(int32_t i, int32_t j, float x, float y, const Vec<float>& X,
                           const Vec<float>& Y, const Table2<float>& T) {
  return detail::interp2_at(i, j, x, y, X, Y, T);
}
inline double INTERP2_AT_R8(int32_t i, int32_t j, double x, double y, const Vec<double>& X,
                            const Vec<double>& Y, const Table2<double>& T) {
  return detail::interp2_at(i, j, x, y, X, Y, T);
}
inline float INTERP2_R4(float x, float y, const Vec<float>& X, const Vec<float>& Y,
                        const Table2<float>& T) {
  const CellIndex c = LOCATE2_R4(x, y, X, Y);
  return detail::interp2_at(c.i, c.j, x, y, X, Y, T);
}
inline double INTERP2_R8(double x, double y, const Vec<double>& X, const Vec<double>& Y,
                         const Table2<double>& T) {
  const CellIndex c = LOCATE2_R8(x, y, X, Y);
  return detail::interp2_at(c.i, c.j, x, y, X, Y, T);
}

// Nearest points: squared distances compared, the lowest index on ties, 1
// for fewer than two points.
inline int32_t NEAREST1_R4(float x, const Vec<float>& X) {
  return detail::nearest1(x, X);
}
inline int32_t NEAREST1_R8(double x, const Vec<double>& X) {
  return detail::nearest1(x, X);
}
inline int32_t NEAREST2_R4(float y, float z, const Vec<float>& Y, const Vec<float>& Z) {
  return detail::nearest2(y, z, Y, Z);
}
inline int32_t NEAREST2_R8(double y, double z, const Vec<double>& Y, const Vec<double>& Z) {
  return detail::nearest2(y, z, Y, Z);
}
inline int32_t NEAREST3_R4(float x, float y, float z, const Vec<float>& X, const Vec<float>& Y,
                           const Vec<float>& Z) {
  return detail::nearest3(x, y, z, X, Y, Z);
}
inline int32_t NEAREST3_R8(double x, double y, double z, const Vec<double>& X, const Vec<double>& Y,
                           const Vec<double>& Z) {
  return detail::nearest3(x, y, z, X, Y, Z);
}

}  // namespace tavik::solve::slamming

#pragma once
// Fortran-shaped arrays: column-major, contiguous, with a lower bound per
// dimension (1 unless given), so that index arithmetic can be written exactly
// as the algorithms state it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavik::rt {

// Inclusive index range of one dimension, as in a Fortran declaration A(lo:hi).
struct Bounds {
  int64_t lo = 1;
  int64_t hi = 0;
  int64_t extent() const { return hi >= lo ? hi - lo + 1 : 0; }
};

namespace detail {
inline Bounds to_bounds(Bounds b) {
  return b;
}
template <class I>
requires std::is_integral_v<I>
inline Bounds to_bounds(I n) {
  return Bounds{1, static_cast<int64_t>(n)};
}
[[noreturn]] inline void bounds_failure(int dim, int64_t index, Bounds b) {
  std::fprintf(stderr, "FArray: subscript %lld of dimension %d outside %lld:%lld\n",
               static_cast<long long>(index), dim + 1, static_cast<long long>(b.lo),
               static_cast<long long>(b.hi));
  std::abort();
}
}  // namespace detail

template <class T, int Rank>
class FArray {
  static_assert(Rank >= 1 && Rank <= 7, "FArray rank must be 1 to 7");

 public:
  using value_type = T;
  static constexpr int rank = Rank;

  FArray() { bounds_.fill(Bounds{1, 0}); }

  // FArray<float,2> a(3, 4) is a(1:3,1:4); FArray<int,1> s(Bounds{0, 2}) is s(0:2).
  template <class... D>
  requires(sizeof...(D) == Rank) explicit FArray(D... dims) { allocate(dims...); }

  FArray(const FArray& other) : bounds_(other.bounds_), size_(other.size_) {
    if (size_ > 0) {
      data_ = std::make_unique<T[]>(size_);
      std::copy(other.data_.get(), other.data_.get() + size_, data_.get());
    }
    compute_strides();
  }
  FArray(FArray&&) noexcept = default;
  FArray& operator=(const FArray& other) {
    if (this != &other) {
      FArray copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  FArray& operator=(FArray&&) noexcept = default;

  // Allocates anew with every element set to fill (value-initialised by default).
  template <class... D>
  requires(sizeof...(D) == Rank) void allocate(D... dims) {
    bounds_ = {detail::to_bounds(dims)...};
    size_ = 1;
    for (const auto& b : bounds_) size_ *= static_cast<size_t>(b.extent());
    data_ = size_ > 0 ? std::make_unique<T[]>(size_) : nullptr;
    compute_strides();
  }

  // Allocates anew leaving the elements unset, for a caller that writes every
  // one of them before it reads any (a large table is then written once).
  template <class... D>
  requires(sizeof...(D) == Rank) void allocate_for_overwrite(D... dims) {
    bounds_ = {detail::to_bounds(dims)...};
    size_ = 1;
    for (const auto& b : bounds_) size_ *= static_cast<size_t>(b.extent());
    data_ = size_ > 0 ? std::make_unique_for_overwrite<T[]>(size_) : nullptr;
    compute_strides();
  }

  // Reallocates with new bounds; every element gets the value fill.
  template <class... D>
  requires(sizeof...(D) == Rank) void resize_fill(const T& fill, D... dims) {
    allocate(dims...);
    this->fill(fill);
  }

  void deallocate() {
    data_.reset();
    size_ = 0;
    bounds_.fill(Bounds{1, 0});
    compute_strides();
  }

  bool allocated() const { return data_ != nullptr; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int64_t lbound(int dim) const { return bounds_[dim - 1].lo; }
  int64_t ubound(int dim) const { return bounds_[dim - 1].hi; }
  int64_t extent(int dim) const { return bounds_[dim - 1].extent(); }
  const std::array<Bounds, Rank>& bounds() const { return bounds_; }

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T* begin() { return data_.get(); }
  T* end() { return data_.get() + size_; }
  const T* begin() const { return data_.get(); }
  const T* end() const { return data_.get() + size_; }

  void fill(const T& value) { std::fill(begin(), end(), value); }

  template <class... I>
  requires(sizeof...(I) == Rank && (std::is_integral_v<I> && ...)) T& operator()(I... idx) {
    return data_[offset(static_cast<int64_t>(idx)...)];
  }
  template <class... I>
  requires(sizeof...(I) == Rank && (std::is_integral_v<I> && ...)) const T& operator()(
      I... idx) const {
    return data_[offset(static_cast<int64_t>(idx)...)];
  }

  // Zero-based position of an element in storage order.
  template <class... I>
  requires(sizeof...(I) == Rank && (std::is_integral_v<I> && ...)) size_t offset_of(I... idx)
  const { return offset(static_cast<int64_t>(idx)...); }

 private:
  void compute_strides() {
    int64_t s = 1;
    for (int d = 0; d < Rank; ++d) {
      strides_[d] = s;
      s *= bounds_[d].extent();
    }
  }

  template <class... I>
  size_t offset(I... idx) const {
    const std::array<int64_t, Rank> ix{idx...};
    int64_t off = 0;
    for (int d = 0; d < Rank; ++d) {
#ifdef TAVIK_CHECK_BOUNDS
      if (ix[d] < bounds_[d].lo || ix[d] > bounds_[d].hi)
        detail::bounds_failure(d, ix[d], bounds_[d]);
#endif
      off += (ix[d] - bounds_[d].lo) * strides_[d];
    }
    return static_cast<size_t>(off);
  }

  std::array<Bounds, Rank> bounds_{};
  std::array<int64_t, Rank> strides_{};
  size_t size_ = 0;
  std::unique_ptr<T[]> data_;
};

}  // namespace tavik::rt

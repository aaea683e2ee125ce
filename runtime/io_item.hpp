#pragma once
// Items of an input or output list. An output list item views one value or a
// contiguous run of values of one type; an input list item points at the
// storage to fill. Formatted, list-directed, unformatted and direct-access
// statements all take their lists as spans of these items, so one set of
// overloads (make_out_item, make_in_item) serves every kind of statement.

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/farray.hpp"

namespace tavik::rt {

enum class ItemType {
  Int32,      // INTEGER
  Int64,      // INTEGER(8)
  Real32,     // REAL
  Real64,     // DOUBLE PRECISION
  Complex32,  // COMPLEX
  Complex64,  // DOUBLE COMPLEX
  Logical,    // LOGICAL held as bool (4 bytes, 1 for true, in unformatted files)
  Text,       // CHARACTER: count texts of text_len characters each
};

struct OutItem {
  ItemType type;
  const void* data;  // first element; for Text an array of std::string_view
  size_t count;      // number of elements (1 for a scalar)
  // For Text: the declared length of every element (values are cut or padded
  // to it); 0 means each element's own length.
  size_t text_len = 0;
};

// A character target of declared length len: reads blank-pad or cut to len,
// the way a CHARACTER*len variable receives a value.
struct FixedText {
  std::string* text;
  size_t len;
};
inline FixedText fixed_text(std::string& s, size_t len) {
  return FixedText{&s, len};
}

struct InItem {
  ItemType type;
  void* data;           // first element; for Text an array of std::string
  size_t count;         // number of elements
  size_t text_len = 0;  // for Text: declared length, 0 = variable length (no padding)
};

// Holds the string_views of text output items alive for one statement.
class OutList {
 public:
  std::vector<OutItem> items;
  std::vector<std::vector<std::string_view>> text_views;  // storage for Text views
};

// ---- output items ---------------------------------------------------------
inline OutItem make_out_item(const int32_t& v) {
  return {ItemType::Int32, &v, 1};
}
inline OutItem make_out_item(const int64_t& v) {
  return {ItemType::Int64, &v, 1};
}
inline OutItem make_out_item(const float& v) {
  return {ItemType::Real32, &v, 1};
}
inline OutItem make_out_item(const double& v) {
  return {ItemType::Real64, &v, 1};
}
inline OutItem make_out_item(const std::complex<float>& v) {
  return {ItemType::Complex32, &v, 1};
}
inline OutItem make_out_item(const std::complex<double>& v) {
  return {ItemType::Complex64, &v, 1};
}
inline OutItem make_out_item(const bool& v) {
  return {ItemType::Logical, &v, 1};
}
inline OutItem make_out_item(const std::string_view& v) {
  return {ItemType::Text, &v, 1};
}

// The item type that holds values of type T.
template <class T>
constexpr ItemType item_type_of() {
  if constexpr (std::is_same_v<T, int32_t>)
    return ItemType::Int32;
  else if constexpr (std::is_same_v<T, int64_t>)
    return ItemType::Int64;
  else if constexpr (std::is_same_v<T, float>)
    return ItemType::Real32;
  else if constexpr (std::is_same_v<T, double>)
    return ItemType::Real64;
  else if constexpr (std::is_same_v<T, bool>)
    return ItemType::Logical;
  else if constexpr (std::is_same_v<T, std::complex<float>>)
    return ItemType::Complex32;
  else if constexpr (std::is_same_v<T, std::complex<double>>)
    return ItemType::Complex64;
  else if constexpr (std::is_same_v<T, std::string>)
    return ItemType::Text;
  else
    static_assert(sizeof(T) == 0, "type cannot be an input/output item");
}

// n contiguous values from p; p may be null when n is 0.
template <class T>
OutItem make_out_span(const T* p, size_t n) {
  return OutItem{item_type_of<T>(), p, n};
}

namespace detail {
// Appends the item of one argument of a variadic statement to a store that
// keeps the views of its texts alive: push(OutItem), keep_text(view) and
// keep_texts(views) return the kept storage. Scalars, std::string, string
// literals, std::vector, std::span and FArray are accepted.
template <class Store, class T>
void add_out_argument(Store& store, const T& v) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    store.push(OutItem{ItemType::Text, store.keep_text(std::string_view(v)), 1});
  } else if constexpr (requires {
                         v.data();
                         v.size();
                         typename T::value_type;
                       }) {
    using E = std::remove_cv_t<typename T::value_type>;
    if constexpr (std::is_same_v<E, std::string>) {
      std::vector<std::string_view> views;
      views.reserve(v.size());
      for (const auto& s : v) views.emplace_back(s);
      const std::vector<std::string_view>& kept = store.keep_texts(std::move(views));
      store.push(OutItem{ItemType::Text, kept.data(), kept.size()});
    } else {
      store.push(make_out_span<E>(v.data(), v.size()));
    }
  } else {
    store.push(make_out_item(v));
  }
}
}  // namespace detail

// The item list of a statement built at run time, on the heap.
class OutListBuilder {
 public:
  template <class... A>
  static OutList build(const A&... args) {
    Store store;
    store.list.items.reserve(sizeof...(A));
    (detail::add_out_argument(store, args), ...);
    return std::move(store.list);
  }

 private:
  // The inner vectors' buffers stay put when text_views grows, so the items
  // may point into them.
  struct Store {
    OutList list;
    void push(const OutItem& item) { list.items.push_back(item); }
    const std::string_view* keep_text(std::string_view v) {
      list.text_views.push_back({v});
      return list.text_views.back().data();
    }
    const std::vector<std::string_view>& keep_texts(std::vector<std::string_view>&& views) {
      list.text_views.push_back(std::move(views));
      return list.text_views.back();
    }
  };
};

// The items of one variadic statement, built on the stack: a statement
// without texts in containers allocates nothing. Not copyable or movable,
// since the items point into its own storage.
template <size_t N>
class OutItemArray {
 public:
  template <class... A>
  explicit OutItemArray(const A&... args) {
    (detail::add_out_argument(*this, args), ...);
  }
  OutItemArray(const OutItemArray&) = delete;
  OutItemArray& operator=(const OutItemArray&) = delete;

  std::span<const OutItem> items() const { return {items_.data(), count_}; }

  // The store of add_out_argument.
  void push(const OutItem& item) { items_[count_++] = item; }
  const std::string_view* keep_text(std::string_view v) {
    views_[count_] = v;
    return &views_[count_];
  }
  const std::vector<std::string_view>& keep_texts(std::vector<std::string_view>&& views) {
    lists_.push_back(std::move(views));
    return lists_.back();
  }

 private:
  std::array<OutItem, N> items_{};
  std::array<std::string_view, N> views_{};
  // Views of texts in containers; the inner buffers stay put when it grows.
  std::vector<std::vector<std::string_view>> lists_;
  size_t count_ = 0;
};

// ---- input items ----------------------------------------------------------
inline InItem make_in_item(int32_t& v) {
  return {ItemType::Int32, &v, 1};
}
inline InItem make_in_item(int64_t& v) {
  return {ItemType::Int64, &v, 1};
}
inline InItem make_in_item(float& v) {
  return {ItemType::Real32, &v, 1};
}
inline InItem make_in_item(double& v) {
  return {ItemType::Real64, &v, 1};
}
inline InItem make_in_item(std::complex<float>& v) {
  return {ItemType::Complex32, &v, 1};
}
inline InItem make_in_item(std::complex<double>& v) {
  return {ItemType::Complex64, &v, 1};
}
inline InItem make_in_item(bool& v) {
  return {ItemType::Logical, &v, 1};
}
inline InItem make_in_item(std::string& v) {
  return {ItemType::Text, &v, 1, 0};
}
inline InItem make_in_item(FixedText v) {
  return {ItemType::Text, v.text, 1, v.len};
}

template <class T>
InItem make_in_span(T* p, size_t n) {
  return InItem{item_type_of<T>(), p, n, 0};
}

template <class T>
requires requires(T& v) {
  v.data();
  v.size();
  typename T::value_type;
}
InItem make_in_item(T& container) {
  return make_in_span(container.data(), container.size());
}

template <class T>
InItem make_in_item(std::span<T> s) {
  return make_in_span(s.data(), s.size());
}

// Whether the element at p is finite: a real or both parts of a complex
// value; integers, logicals and texts always are. Readers of values that
// must be finite refuse the NaN and Infinity that Fortran input accepts.
inline bool finite_element(ItemType type, const void* p) {
  switch (type) {
    case ItemType::Real32:
      return std::isfinite(*static_cast<const float*>(p));
    case ItemType::Real64:
      return std::isfinite(*static_cast<const double*>(p));
    case ItemType::Complex32: {
      const auto& c = *static_cast<const std::complex<float>*>(p);
      return std::isfinite(c.real()) && std::isfinite(c.imag());
    }
    case ItemType::Complex64: {
      const auto& c = *static_cast<const std::complex<double>*>(p);
      return std::isfinite(c.real()) && std::isfinite(c.imag());
    }
    default:
      return true;
  }
}

// Whether every value the items hold is finite.
inline bool all_finite(std::span<const InItem> items) {
  for (const InItem& it : items) {
    size_t size = 0;
    switch (it.type) {
      case ItemType::Real32:
        size = sizeof(float);
        break;
      case ItemType::Real64:
        size = sizeof(double);
        break;
      case ItemType::Complex32:
        size = sizeof(std::complex<float>);
        break;
      case ItemType::Complex64:
        size = sizeof(std::complex<double>);
        break;
      default:
        continue;
    }
    const auto* p = static_cast<const std::byte*>(it.data);
    for (size_t k = 0; k < it.count; ++k)
      if (!finite_element(it.type, p + k * size)) return false;
  }
  return true;
}

template <class... A>
std::vector<InItem> make_in_list(A&&... args) {
  return std::vector<InItem>{make_in_item(std::forward<A>(args))...};
}

// The same list on the stack, for the variadic statements.
template <class... A>
std::array<InItem, sizeof...(A)> make_in_array(A&&... args) {
  return {make_in_item(std::forward<A>(args))...};
}

}  // namespace tavik::rt

#pragma once
// The sums of the generalized-normal products over a list of body-panel
// entries, C(:, k) -= n(:) w(k) entry after entry, for the mode counts fixed
// at compile time. The same forms are compiled for four-lane and eight-lane
// vectors (mode_sum_runs_8wide.cpp, built for AVX2); every form takes each
// element's products in entry order, a product and a subtraction each (no
// fused multiply-add), so their sums are equal bit for bit.

#include <cstdint>
#include <cstring>

namespace tavik::geometry::mode_sum_runs {

// The entries i = 0..count-1 of one sum. Entry i counts when i < always_to
// or its panel's pressure is at least 1e-7. Its weights are w(k) = q(k) a,
// q the mode quantities of its column (slot[i], or i + 1 without slots),
// and with `mirrored` the entries from `half` on take the column of entry
// i - half with the modes of turn_sign negated.
struct EntryList {
  int32_t count = 0;
  int32_t always_to = 0;
  const int32_t* pan = nullptr;     // panel number of each entry
  const float* pressure = nullptr;  // P(panel number - 1)
  const float* area = nullptr;      // area of each entry
  const float* normal = nullptr;    // normal of entry i at normal + i * normal_stride
  int64_t normal_stride = 0;
  const float* modes = nullptr;  // quantities of column c at modes + (c - mode_lo) * mode_stride
  int64_t mode_lo = 1, mode_stride = 0;
  const int32_t* slot = nullptr;
  bool mirrored = false;
  int32_t half = 0;
  const uint32_t* turn_sign = nullptr;  // per mode: the sign bit for a turned mode, else 0
};

// The vector forms of Fixed modes in vectors V (integer lanes VI of the same
// size); each sum starts from the contents of C (Fixed x Fixed, by columns).
// Every function is a member, so that the four-lane and the eight-lane
// builds never share a definition.
template <int32_t Fixed, class V, class VI>
struct Sums {
  static constexpr int32_t W = int32_t(sizeof(V) / sizeof(float)), L = (Fixed + W - 1) / W,
                           Rows = L * W;

  typedef float V2 __attribute__((vector_size(8)));
  typedef float V4 __attribute__((vector_size(16)));

  // n reals (0 to 4) from p into four lanes, those beyond zero: whole
  // loads and one combination, no lane-by-lane inserts.
  static V4 load4(const float* p, int32_t n) {
    V4 v = {};
    if (n >= 4) {
      std::memcpy(&v, p, sizeof v);
    } else if (n >= 2) {
      V2 h;
      std::memcpy(&h, p, sizeof h);
      v = __builtin_shufflevector(h, V2{}, 0, 1, 2, 3);
      if (n == 3) v[2] = p[2];
    } else if (n == 1) {
      v[0] = p[0];
    }
    return v;
  }

  // n reals from p into the lanes of a vector, those beyond zero.
  static V load(const float* p, int32_t n) {
    V v;
    if (n >= W) {
      std::memcpy(&v, p, sizeof v);
    } else if constexpr (W == 8) {
      v = __builtin_shufflevector(load4(p, n), load4(p + 4, n - 4), 0, 1, 2, 3, 4, 5, 6, 7);
    } else {
      v = load4(p, n);
    }
    return v;
  }

  // The signs of the turned modes, lane by lane.
  static void signs(const EntryList& e, VI sign[L]) {
#pragma GCC unroll 32
    for (int32_t l = 0; l < L; ++l) {
      sign[l] = VI{};
      if (e.turn_sign != nullptr)
        std::memcpy(&sign[l], e.turn_sign + W * l,
                    sizeof(float) * size_t(Fixed - W * l < W ? Fixed - W * l : W));
    }
  }

  // acc(r, k) -= n(r) w(k), r < Rows, k < Fixed, for the `count` entries of
  // `packed` (aligned to whole vectors): each entry is its normal n (Rows
  // reals, zero beyond the modes) followed by its weights w (Fixed reals,
  // then room up to Rows); acc holds column k at k * Rows. Block columns at a
  // time, their accumulators in registers.
  static constexpr int32_t stride = 2 * Rows;
  template <int32_t Block, int32_t Lanes = L>
  static void subtract_run(const float* packed, int32_t count, float* acc) {
    static_assert(Fixed % Block == 0);
#pragma GCC unroll 32
    for (int32_t k0 = 0; k0 < Fixed; k0 += Block) {
      V a[Block][Lanes];
#pragma GCC unroll 32
      for (int32_t b = 0; b < Block; ++b)
#pragma GCC unroll 32
        for (int32_t l = 0; l < Lanes; ++l)
          std::memcpy(&a[b][l], acc + (k0 + b) * Rows + W * l, sizeof(V));
      for (int32_t j = 0; j < count; ++j) {
        const float* const p = packed + int64_t{j} * stride;
        V n[Lanes];
#pragma GCC unroll 32
        for (int32_t l = 0; l < Lanes; ++l) std::memcpy(&n[l], p + W * l, sizeof(V));
#pragma GCC unroll 32
        for (int32_t b = 0; b < Block; ++b) {
          const float wk = p[Rows + k0 + b];
#pragma GCC unroll 32
          for (int32_t l = 0; l < Lanes; ++l) a[b][l] -= n[l] * wk;
        }
      }
#pragma GCC unroll 32
      for (int32_t b = 0; b < Block; ++b)
#pragma GCC unroll 32
        for (int32_t l = 0; l < Lanes; ++l)
          std::memcpy(acc + (k0 + b) * Rows + W * l, &a[b][l], sizeof(V));
    }
  }

  // The rows beyond the whole vectors of the modes (t of them, t dividing
  // W) taken W / t columns a vector: the vector of column group j holds
  // rows Main..Fixed-1 of columns j G .. j G + G - 1, so the padding of the
  // last rows costs no products. The same products as subtract_run, each
  // element's in entry order.
  static constexpr int32_t Main = Fixed / W * W, Tail = Fixed - Main;
  static constexpr bool split = W == 8 && Main > 0 && Tail > 0 && W % (Tail > 0 ? Tail : 1) == 0;

  static void subtract_run_split(const float* packed, int32_t count, float* acc) {
    constexpr int32_t LM = Main / W, Block = 12 / LM, G = W / (Tail > 0 ? Tail : 1),
                      TV = (Fixed + G - 1) / G;
    // The whole vectors of the modes: the plain kernel on LM vectors.
    subtract_run<Block, LM>(packed, count, acc);
    // The last rows: lane g t + r of vector j is row Main + r of column
    // j G + g (zero beyond the modes).
    V T[TV] = {};
#pragma GCC unroll 32
    for (int32_t v = 0; v < TV; ++v)
#pragma GCC unroll 32
      for (int32_t e = 0; e < W; ++e) {
        const int32_t k = v * G + e / Tail, r = Main + e % Tail;
        T[v][e] = k < Fixed ? acc[k * Rows + r] : 0.0f;
      }
    VI rows_of = {}, cols_of[TV] = {};
#pragma GCC unroll 32
    for (int32_t e = 0; e < W; ++e) rows_of[e] = Main + e % Tail;
#pragma GCC unroll 32
    for (int32_t v = 0; v < TV; ++v)
#pragma GCC unroll 32
      for (int32_t e = 0; e < W; ++e) cols_of[v][e] = (v * G + e / Tail) % W;
    for (int32_t j = 0; j < count; ++j) {
      const float* const p = packed + int64_t{j} * stride;
      V last, w[L];
      std::memcpy(&last, p + Main, sizeof last);
      const V n = __builtin_shuffle(last, rows_of - Main);
#pragma GCC unroll 32
      for (int32_t l = 0; l < L; ++l) std::memcpy(&w[l], p + Rows + W * l, sizeof(V));
#pragma GCC unroll 32
      for (int32_t v = 0; v < TV; ++v) T[v] -= n * __builtin_shuffle(w[v * G / W], cols_of[v]);
    }
#pragma GCC unroll 32
    for (int32_t v = 0; v < TV; ++v)
#pragma GCC unroll 32
      for (int32_t e = 0; e < W; ++e) {
        const int32_t k = v * G + e / Tail, r = Main + e % Tail;
        if (k < Fixed) acc[k * Rows + r] = T[v][e];
      }
  }

  // The whole list in runs: the counted entries packed (normal zero-padded
  // to Rows, then the weights), each run subtracted Block columns at a time.
  // The packing keeps the gathers of an entry out of the sums' dependency
  // chains.
  template <int32_t Block>
  static void in_runs(const EntryList& list, float* C) {
    // A run of at most 12 KB: it stays in the first-level cache while its
    // column blocks pass over it.
    constexpr int32_t Run = 3072 / stride;
    const EntryList e = list;  // in registers: the packed stores cannot change it
    alignas(32) float run[Run * stride];
    alignas(32) float acc[Fixed * Rows];
    for (int32_t k = 0; k < Fixed; ++k)
      for (int32_t r = 0; r < Rows; ++r) acc[k * Rows + r] = r < Fixed ? C[k * Fixed + r] : 0.0f;
    VI sign[L];
    signs(e, sign);
    const int32_t mirror_from = e.mirrored ? e.half : e.count;
    for (int32_t i = 0; i < e.count;) {
      int32_t count = 0;
      float* p = run;
      for (; i < e.count && count < Run; ++i) {
        if (i >= e.always_to && !(e.pressure[e.pan[i] - 1] >= 1e-7f)) continue;
        const float* const n = e.normal + i * e.normal_stride;
#pragma GCC unroll 32
        for (int32_t l = 0; l < L; ++l) {
          const V v = load(n + W * l, Fixed - W * l);
          std::memcpy(p + W * l, &v, sizeof v);
        }
        const bool mirror = i >= mirror_from;
        const int32_t c = e.slot != nullptr ? e.slot[mirror ? i - e.half : i] : i + 1;
        const float* const q = e.modes + (c - e.mode_lo) * e.mode_stride;
        const float a = e.area[i];
        const VI keep = mirror ? ~VI{} : VI{};
#pragma GCC unroll 32
        for (int32_t l = 0; l < L; ++l) {
          const V w = (V)((VI)(load(q + W * l, Fixed - W * l) * a) ^ (sign[l] & keep));
          std::memcpy(p + Rows + W * l, &w, sizeof w);
        }
        p += stride;
        ++count;
      }
      if constexpr (split)
        subtract_run_split(run, count, acc);
      else
        subtract_run<Block>(run, count, acc);
    }
    for (int32_t k = 0; k < Fixed; ++k)
      for (int32_t r = 0; r < Fixed; ++r) C[k * Fixed + r] = acc[k * Rows + r];
  }
};

// The eight-lane forms of 6, 12 and 18 modes; false for another count.
bool sum_entries_8wide(int32_t ndof, const EntryList& e, float* C);

// True where the processor runs the eight-lane forms.
bool eight_wide();

}  // namespace tavik::geometry::mode_sum_runs

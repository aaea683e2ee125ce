#include "runtime/edit_fields.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

namespace tavik::rt {
namespace {

void put_asterisks(std::string& out, int w) {
  out.append(static_cast<size_t>(w > 0 ? w : 1), '*');
}

// Right-justifies the assembled text in w columns, or asterisks when it does
// not fit; w = 0 writes the text as it is.
void put_justified(std::string& out, std::string_view text, int w) {
  if (w == 0) {
    out.append(text);
  } else if (static_cast<int>(text.size()) > w) {
    put_asterisks(out, w);
  } else {
    out.append(static_cast<size_t>(w) - text.size(), ' ');
    out.append(text);
  }
}

// Digit buffer on the stack for the usual precisions, on the heap beyond.
class DigitBuffer {
 public:
  explicit DigitBuffer(size_t n) {
    if (n > sizeof(local_)) {
      heap_ = std::make_unique<char[]>(n);
      data_ = heap_.get();
      size_ = n;
    }
  }
  char* data() { return data_; }
  size_t size() const { return size_; }

 private:
  char local_[128];
  std::unique_ptr<char[]> heap_;
  char* data_ = local_;
  size_t size_ = sizeof(local_);
};

// 5^n for n <= 32, the largest whose product with a 53-bit significand fits
// in 128 bits.
constexpr std::array<unsigned __int128, 33> powers_of_five = [] {
  std::array<unsigned __int128, 33> t{};
  t[0] = 1;
  for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 5;
  return t;
}();

constexpr std::array<uint64_t, 19> powers_of_ten_u64 = [] {
  std::array<uint64_t, 19> t{};
  t[0] = 1;
  for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}();

// round(av / 10^q), ties to even, exactly: av = m * 2^e2 is m * 5^-q * 2^(e2-q)
// times 10^q. Only for q <= 0 with 5^-q within the table (false otherwise).
bool round_scaled(uint64_t m, int e2, int q, uint64_t& n) {
  if (q > 0 || -q >= static_cast<int>(powers_of_five.size())) return false;
  const unsigned __int128 a =
      static_cast<unsigned __int128>(m) * powers_of_five[static_cast<size_t>(-q)];
  const int shift = e2 - q;
  if (shift >= 0) {
    if (shift >= 64 || (a >> (64 - shift)) != 0) return false;
    n = static_cast<uint64_t>(a << shift);
    return true;
  }
  const int right = -shift;
  if (right >= 128) return false;
  const unsigned __int128 whole = a >> right;
  if ((whole >> 64) != 0) return false;
  const unsigned __int128 rest = a - (whole << right);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (right - 1);
  uint64_t r = static_cast<uint64_t>(whole);
  if (rest > half || (rest == half && (r & 1) != 0)) ++r;
  n = r;
  return true;
}

// significant_digits by integer arithmetic, exact in 128 bits, for normal
// values from about 10^(p-33) to 10^p with p <= 17 (the usual fields); false,
// with nothing written, elsewhere.
bool significant_digits_exact(double av, int p, char* digits, int& x) {
  if (p < 1 || p > 17) return false;
  uint64_t bits;
  std::memcpy(&bits, &av, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased == 0 || biased == 0x7ff) return false;  // subnormal, Inf, NaN
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int e2 = biased - 1075;
  // floor(log10(2^(e2+52))): the decimal exponent of av or one less.
  int e10 = ((e2 + 52) * 78913) >> 18;
  const uint64_t top = powers_of_ten_u64[static_cast<size_t>(p)];
  uint64_t n;
  if (!round_scaled(m, e2, e10 - p + 1, n)) return false;
  if (n > top) {
    ++e10;
    if (!round_scaled(m, e2, e10 - p + 1, n)) return false;
  }
  if (n == top) {  // rounded up to the next power of ten
    n = top / 10;
    ++e10;
  }
  // In 32-bit pieces of at most nine digits, which divide faster.
  const auto put_piece = [](uint32_t v, char* out, int count) {
    for (int i = count - 1; i >= 0; --i) {
      out[i] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
  };
  if (p > 8) {
    put_piece(static_cast<uint32_t>(n % 100000000), digits + p - 8, 8);
    put_piece(static_cast<uint32_t>(n / 100000000), digits, p - 8);
  } else {
    put_piece(static_cast<uint32_t>(n), digits, p);
  }
  x = e10;
  return true;
}

// The first p significant decimal digits of av > 0, correctly rounded (ties to
// even on the exact binary value), into digits[0..p); returns the exponent x
// of the rounded value d1.d2d3... * 10^x.
int significant_digits(double av, int p, char* digits) {
  int exact_x;
  if (significant_digits_exact(av, p, digits, exact_x)) return exact_x;
  DigitBuffer buf(static_cast<size_t>(p) + 16);
  const auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), av, std::chars_format::scientific, p - 1);
  const char* s = buf.data();
  digits[0] = s[0];
  const char* q = s + 1;
  if (p > 1) {
    std::memcpy(digits + 1, s + 2, static_cast<size_t>(p - 1));
    q = s + 1 + p;
  }
  // q points at 'e', then a sign and at least two digits
  int x = 0;
  for (const char* c = q + 2; c < r.ptr; ++c) x = x * 10 + (*c - '0');
  return q[1] == '-' ? -x : x;
}

// Decimal exponent of av > 0 (av = d.ddd * 10^x, unrounded).
int decimal_exponent(double av) {
  char digits[17];
  return significant_digits(av, 17, digits);
}

// round(av * 10^q) as decimal digits without leading zeros ("" for 0).
void scaled_integer(double av, int q, std::string& n) {
  n.clear();
  if (av == 0) return;
  if (q >= 0) {
    DigitBuffer buf(static_cast<size_t>(q) + 330);
    const auto r =
        std::to_chars(buf.data(), buf.data() + buf.size(), av, std::chars_format::fixed, q);
    for (const char* s = buf.data(); s < r.ptr; ++s) {
      if (*s == '.') continue;
      if (n.empty() && *s == '0') continue;
      n += *s;
    }
    return;
  }
  // Rounding left of the decimal point (a negative scale factor on F).
  const int x = decimal_exponent(av);
  const int p = x + 1 + q;  // significant digits kept
  if (p >= 1) {
    n.resize(static_cast<size_t>(p));
    const int xr = significant_digits(av, p, n.data());
    n.append(static_cast<size_t>(xr - x), '0');
  } else if (p == 0) {
    // av / 10^(x+1) lies in [0.1, 1): it rounds to 1 above one half, to 0
    // (the even neighbour) at exactly one half.
    std::string exact(800, '0');
    significant_digits(av, 780, exact.data());
    const bool above_half =
        exact[0] > '5' || (exact[0] == '5' && exact.find_first_not_of('0', 1) < 780);
    if (above_half) n = "1";
  }
}

// Infinity and NaN: "Infinity" where it fits, else "Inf"; a sign for -Inf (or
// +Inf under SP); asterisks below the shortest form.
void put_special(std::string& out, double v, int w, bool plus) {
  if (std::isnan(v)) {
    put_justified(out, "NaN", w);
    return;
  }
  const bool neg = std::signbit(v);
  const bool sign = neg || plus;
  const char* s = neg ? "-Infinity" : (plus ? "+Infinity" : "Infinity");
  std::string_view text(s);
  const int full = static_cast<int>(text.size());
  if (w == 0 || w < full) text = std::string_view(s, sign ? 4 : 3);
  put_justified(out, text, w);
}

// The exponent part of an E, D, ES or EN field: letter, sign and two digits
// by default (a third digit takes the letter's place); e digits when given.
// False when the exponent does not fit.
bool exponent_text(char* p, int& len, int ex, int e, char letter, bool minimal) {
  const int aex = ex < 0 ? -ex : ex;
  const int ndig = aex >= 100 ? (aex >= 1000 ? 4 : 3) : (aex >= 10 ? 2 : 1);
  int width;
  bool with_letter = true;
  if (e > 0) {
    if (ndig > e) return false;
    width = e;
  } else if (minimal) {
    width = ndig;
  } else if (ndig <= 2) {
    width = 2;
  } else if (ndig == 3) {
    width = 3;
    with_letter = false;
  } else {
    return false;
  }
  len = 0;
  if (with_letter) p[len++] = letter;
  p[len++] = ex < 0 ? '-' : '+';
  for (int i = width - 1, a = aex; i >= 0; --i, a /= 10)
    p[len + i] = static_cast<char>('0' + a % 10);
  len += width;
  return true;
}

// Ew.d[Ee], Dw.d with scale factor k, ESw.d[Ee] (es) and ENw.d[Ee] (en).
void put_exponent_form(std::string& out, double v, const RealEdit& f, bool keep_zero_exponent) {
  const bool es = f.kind == RealEdit::Kind::ES;
  const bool en = f.kind == RealEdit::Kind::EN;
  const int d = f.d;
  const int k = (es || en) ? 1 : f.scale;
  if (!es && !en && (k <= -d || k > d + 1)) {  // no significant digit left to show
    put_asterisks(out, f.w);
    return;
  }
  const double av = std::fabs(v);
  const bool neg = std::signbit(v);
  // Significant digits, and the exponent as written.
  DigitBuffer digit_buffer(static_cast<size_t>(d) + 8);
  char* const digits = digit_buffer.data();
  int p;
  int before;  // digits before the point
  int ex;
  if (en) {
    if (av == 0) {
      before = 1;
      p = d + 1;
      std::memset(digits, '0', static_cast<size_t>(p));
      ex = 0;
    } else {
      const auto engineering = [](int x) { return x >= 0 ? x / 3 * 3 : -((-x + 2) / 3 * 3); };
      const int x = decimal_exponent(av);
      ex = engineering(x);
      before = x - ex + 1;
      p = before + d;
      const int xr = significant_digits(av, p, digits);
      if (xr != x) {
        // Rounding carried into the next power of ten: the digits are 1000...,
        // one more of them before the point, or 1 after a new exponent.
        ex = engineering(xr);
        before = xr - ex + 1;
        p = before + d;
        std::memset(digits + 1, '0', static_cast<size_t>(p - 1));
      }
    }
  } else {
    p = k <= 0 ? d + k : d + 1;
    before = k <= 0 ? 0 : k;
    if (av == 0) {
      std::memset(digits, '0', static_cast<size_t>(p));
      ex = 0;
    } else {
      ex = significant_digits(av, p, digits) + 1 - k;
    }
  }

  DigitBuffer text_buffer(static_cast<size_t>(d) + static_cast<size_t>(f.e) + 16);
  char* const text = text_buffer.data();
  int n = 0;
  if (neg) {
    text[n++] = '-';
  } else if (f.plus) {
    text[n++] = '+';
  }
  int zero_at = -1;  // the optional zero before the point
  if (before == 0) {
    zero_at = n;
    text[n++] = '0';
    text[n++] = '.';
    for (int i = 0; i < -k; ++i) text[n++] = '0';
    std::memcpy(text + n, digits, static_cast<size_t>(p));
    n += p;
  } else {
    std::memcpy(text + n, digits, static_cast<size_t>(before));
    n += before;
    text[n++] = '.';
    std::memcpy(text + n, digits + before, static_cast<size_t>(p - before));
    n += p - before;
  }
  const bool minimal = f.w == 0 && f.e == 0;
  if (!(minimal && ex == 0 && !keep_zero_exponent)) {
    int elen = 0;
    if (!exponent_text(text + n, elen, ex, f.e, f.letter, minimal)) {
      put_asterisks(out, f.w);
      return;
    }
    n += elen;
  }
  if (f.w > 0 && n > f.w && zero_at >= 0 && n - 1 <= f.w) {
    std::memmove(text + zero_at, text + zero_at + 1, static_cast<size_t>(n - zero_at - 1));
    --n;
  }
  put_justified(out, std::string_view(text, static_cast<size_t>(n)), f.w);
}

// The digits of an F field: int_digits before the point (none for a value
// below one), then frac_zeros zeros and frac_len digits after it.
struct FixedDigits {
  const char* int_part;
  int int_digits;
  int frac_zeros;
  const char* frac;
  int frac_len;
};

// Lays out an F field of d decimals from its digits: sign, the optional zero
// before the point, the point; asterisks when it does not fit in w > 0.
void emit_fixed(std::string& out, const FixedDigits& fd, int w, int d, bool neg, bool plus,
                bool keep_zero) {
  const int sign = (neg || plus) ? 1 : 0;
  // Width without the optional leading zero.
  const int width = sign + fd.int_digits + 1 + d;
  bool lead_zero = false;
  if (fd.int_digits == 0) {
    // The zero before the point is optional, unless it is the only digit.
    if (w == 0) {
      lead_zero = keep_zero || d == 0;
    } else {
      lead_zero = d == 0 || width + 1 <= w;
    }
  }
  const int total = width + (lead_zero ? 1 : 0);
  if (w > 0 && total > w) {
    put_asterisks(out, w);
    return;
  }
  const int field = w > total ? w : total;
  // Assembled on the stack for the usual widths, then appended in one copy.
  char local[128];
  const size_t at = out.size();
  char* p = local;
  if (field > static_cast<int>(sizeof local)) {
    out.resize(at + static_cast<size_t>(field));
    p = out.data() + at;
  }
  char* const first = p;
  if (w > total) {
    std::memset(p, ' ', static_cast<size_t>(w - total));
    p += w - total;
  }
  if (neg) {
    *p++ = '-';
  } else if (plus) {
    *p++ = '+';
  }
  if (lead_zero) *p++ = '0';
  std::memcpy(p, fd.int_part, static_cast<size_t>(fd.int_digits));
  p += fd.int_digits;
  *p++ = '.';
  if (fd.frac_zeros > 0) {
    std::memset(p, '0', static_cast<size_t>(fd.frac_zeros));
    p += fd.frac_zeros;
  }
  std::memcpy(p, fd.frac, static_cast<size_t>(fd.frac_len));
  if (first == local) out.append(local, static_cast<size_t>(field));
}

// Fw.d with scale factor k. keep_zero keeps the zero before the point of a
// value below one even at w = 0 (the F form of G0.d).
void put_fixed_form(std::string& out, double v, int w, int d, int k, bool plus, bool keep_zero) {
  const double av = std::fabs(v);
  const bool neg = std::signbit(v);
  FixedDigits fd;
  char buf[64];
  if (k == 0 && d <= 30 && av < 1e20) {
    // The usual case: the text of round(av, d) from one conversion.
    const auto r = std::to_chars(buf, buf + sizeof buf, av, std::chars_format::fixed, d);
    const char* point = d > 0 ? r.ptr - d - 1 : r.ptr;
    const bool below_one = point - buf == 1 && buf[0] == '0';
    fd = FixedDigits{buf, below_one ? 0 : static_cast<int>(point - buf), 0,
                     d > 0 ? point + 1 : point, d};
  } else {
    thread_local std::string n;
    scaled_integer(av, d + k, n);
    const int len = static_cast<int>(n.size());
    const int int_digits = len > d ? len - d : 0;
    fd = FixedDigits{n.data(), int_digits, len < d ? d - len : 0, n.data() + int_digits,
                     len - int_digits};
  }
  emit_fixed(out, fd, w, d, neg, plus, keep_zero);
}

// 10^n for the exponents of a G interval test, each correctly rounded.
double power_of_ten(int n) {
  static const double table[] = {
      1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18,
      1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
      1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,
      1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,
      1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30};
  if (n >= -30 && n <= 30) return table[n + 30];
  return std::pow(10.0, n);
}

// The number s of digits before the point that Gw.d gives av > 0: the
// interval 10^(s-1) - r*10^(s-1-d) <= av < 10^s - r*10^(s-d) (r = 1/2) that
// holds it, with the bounds computed in double precision as GNU Fortran
// does, so values on a bound choose its interval; -1 for the E form.
int general_interval(double av, int d) {
  if (av < power_of_ten(-1) - 0.5 * power_of_ten(-1 - d)) return -1;
  if (av >= power_of_ten(d) - 0.5) return -1;
  // The smallest s below d whose upper bound exceeds av (the bounds grow
  // with s), searched from the estimate floor(log10(av)) + 1.
  const auto upper = [&](int s) { return power_of_ten(s) - 0.5 * power_of_ten(s - d); };
  // The binary exponent of av, a normal number here, from its bits.
  const int e2 = static_cast<int>((std::bit_cast<uint64_t>(av) >> 52) & 0x7ff) - 1023;
  int s = ((e2 + 1) * 1233 >> 12) + 1;  // log10(2) ~ 1233 / 4096
  if (s < 0) s = 0;
  if (s > d) s = d;
  while (s > 0 && av < upper(s - 1)) --s;
  while (s < d && av >= upper(s)) ++s;
  return s;
}

// The F form of Gw.d with s digits before the point from the d significant
// digits of av, when their rounded exponent is s - 1 (it is, except on an
// interval bound); false, with nothing written, else.
bool put_general_fixed(std::string& out, double v, int w, int d, int s, bool plus) {
  const double av = std::fabs(v);
  if (av == 0 || d > 40) return false;
  char digits[48];
  if (significant_digits(av, d, digits) != s - 1) return false;
  const FixedDigits fd{digits, s, 0, digits + s, d - s};
  emit_fixed(out, fd, w, d - s, std::signbit(v), plus, true);
  return true;
}

// Gw.d[Ee]: the F form with d significant digits and n trailing blanks where
// the rounded magnitude lies in [0.1, 10^d), else the E form with the scale
// factor.
void put_general(std::string& out, double v, const RealEdit& f) {
  if (f.d <= 0) {
    put_asterisks(out, f.w);
    return;
  }
  const int blanks = f.w == 0 ? 0 : (f.e > 0 ? f.e + 2 : 4);
  const double av = std::fabs(v);
  const int s = av == 0 ? 1 : general_interval(av, f.d);
  if (s >= 0 && s <= f.d) {
    if (f.w > 0 && f.w - blanks <= 0) {
      put_asterisks(out, f.w);
      return;
    }
    const size_t start = out.size();
    if (!put_general_fixed(out, v, f.w == 0 ? 0 : f.w - blanks, f.d, s, f.plus)) {
      put_fixed_form(out, v, f.w == 0 ? 0 : f.w - blanks, f.d - s, 0, f.plus, true);
    }
    if (out.size() > start && out[start] == '*') {
      out.resize(start);
      put_asterisks(out, f.w);
      return;
    }
    out.append(static_cast<size_t>(blanks), ' ');
    return;
  }
  RealEdit e = f;
  e.kind = RealEdit::Kind::E;
  put_exponent_form(out, v, e, true);
}

}  // namespace

void put_real(std::string& out, double v, const RealEdit& f) {
  if (!std::isfinite(v)) {
    put_special(out, v, f.w, f.plus);
    return;
  }
  switch (f.kind) {
    case RealEdit::Kind::F:
      put_fixed_form(out, v, f.w, f.d, f.scale, f.plus, false);
      return;
    case RealEdit::Kind::G:
      put_general(out, v, f);
      return;
    default:
      put_exponent_form(out, v, f, false);
      return;
  }
}

void put_integer(std::string& out, int64_t v, int w, int m, bool plus) {
  char digits[24];
  const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  int nd = 0;
  if (!(m == 0 && v == 0)) {
    nd = static_cast<int>(std::to_chars(digits, digits + sizeof digits, mag).ptr - digits);
  }
  const int zeros = m > nd ? m - nd : 0;
  const int sign = (v < 0 || (plus && !(m == 0 && v == 0))) ? 1 : 0;
  const int total = sign + zeros + nd;
  if (w > 0 && total > w) {
    put_asterisks(out, w);
    return;
  }
  if (w > total) out.append(static_cast<size_t>(w - total), ' ');
  if (sign) out += v < 0 ? '-' : '+';
  out.append(static_cast<size_t>(zeros), '0');
  out.append(digits, static_cast<size_t>(nd));
}

void put_integer(std::string& out, int64_t v, int w, int m) {
  put_integer(out, v, w, m, false);
}

void put_real_f(std::string& out, double v, int w, int d, int scale) {
  put_real(out, v, RealEdit{RealEdit::Kind::F, w, d, 0, scale, 'E', false});
}

void put_real_e(std::string& out, double v, int w, int d, int e, int scale, char letter) {
  put_real(out, v, RealEdit{RealEdit::Kind::E, w, d, e, scale, letter, false});
}

void put_real_es(std::string& out, double v, int w, int d, int e) {
  put_real(out, v, RealEdit{RealEdit::Kind::ES, w, d, e, 0, 'E', false});
}

void put_real_en(std::string& out, double v, int w, int d, int e) {
  put_real(out, v, RealEdit{RealEdit::Kind::EN, w, d, e, 0, 'E', false});
}

void put_real_g(std::string& out, double v, int w, int d, int e, int scale) {
  put_real(out, v, RealEdit{RealEdit::Kind::G, w, d, e, scale, 'E', false});
}

void put_logical(std::string& out, bool v, int w) {
  if (w > 1) out.append(static_cast<size_t>(w - 1), ' ');
  out += v ? 'T' : 'F';
}

}  // namespace tavik::rt

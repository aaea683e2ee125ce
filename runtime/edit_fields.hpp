#pragma once
// Output fields of one value, laid out exactly as GNU Fortran's runtime does.
// Each call appends w characters to out (all asterisks when the value does
// not fit); w = 0 asks for the minimal width where the descriptor allows it.
// The formatter, list-directed output and the namelist writer all build their
// numbers with these, so there is one number layout in the system.

#include <cstdint>
#include <string>

namespace tavik::rt {

// Iw and Iw.m.
void put_integer(std::string& out, int64_t v, int w, int m = -1);

// Fw.d with scale factor kP.
void put_real_f(std::string& out, double v, int w, int d, int scale = 0);

// Ew.d, Ew.dEe and Dw.d (letter 'D') with scale factor kP; e = 0 takes the
// default exponent width.
void put_real_e(std::string& out, double v, int w, int d, int e = 0, int scale = 0,
                char letter = 'E');

// ESw.d[Ee] and ENw.d[Ee].
void put_real_es(std::string& out, double v, int w, int d, int e = 0);
void put_real_en(std::string& out, double v, int w, int d, int e = 0);

// Gw.d[Ee] for a real with scale factor kP.
void put_real_g(std::string& out, double v, int w, int d, int e = 0, int scale = 0);

// Lw.
void put_logical(std::string& out, bool v, int w);

// One real output field with every control of the formatter: the descriptor,
// its w, d and e, the scale factor kP and the sign mode (SP writes '+' before
// non-negative values). The put_real_* above are shorthands of this one.
struct RealEdit {
  enum class Kind { F, E, ES, EN, G };
  Kind kind = Kind::E;
  int w = 0;
  int d = 0;
  int e = 0;          // exponent digits; 0 = default
  int scale = 0;      // kP (F, E, D and the E form of G)
  char letter = 'E';  // 'D' for the D descriptor
  bool plus = false;
};
void put_real(std::string& out, double v, const RealEdit& edit);

// Iw.m with the sign mode of SP.
void put_integer(std::string& out, int64_t v, int w, int m, bool plus);

}  // namespace tavik::rt

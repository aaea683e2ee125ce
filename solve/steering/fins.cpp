#include "solve/steering/fins.hpp"

#include <cmath>
#include <initializer_list>

#include "runtime/list_directed.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

void regs_shift_states(rt::FArray<float, 3>& PAR, int32_t i, int32_t j) {
  for (int32_t k : {23, 25, 27, 29}) {
    PAR(i, j, k) = PAR(i, j, k + 1);
    PAR(i, j, k + 1) = 0.0f;
  }
  for (int32_t first : {31, 36}) {
    for (int32_t k = first; k < first + 4; ++k) PAR(i, j, k) = PAR(i, j, k + 1);
    PAR(i, j, first + 4) = 0.0f;
  }
}

float backward_derivative5(const float q[5], float dt) {
  return (25.0f * q[4] - 48.0f * q[3] + 36.0f * q[2] - 16.0f * q[1] + 3.0f * q[0]) / (12.0f * dt);
}

namespace {

using Vec = std::array<float, 3>;

[[noreturn]] void foil_stop(int32_t listing, std::initializer_list<std::string> lines) {
  for (const std::string& l : lines) (void)rt::write_list(listing, l);
  support::error_stop();
}

std::string value_text(float v) { return rt::list_directed_value(v); }

// M v with M by columns; M^T v.
Vec times(const std::array<float, 9>& M, const Vec& v) {
  return {M[0] * v[0] + M[3] * v[1] + M[6] * v[2], M[1] * v[0] + M[4] * v[1] + M[7] * v[2],
          M[2] * v[0] + M[5] * v[1] + M[8] * v[2]};
}
Vec times_t(const std::array<float, 9>& M, const Vec& v) {
  return {M[0] * v[0] + M[1] * v[1] + M[2] * v[2], M[3] * v[0] + M[4] * v[1] + M[5] * v[2],
          M[6] * v[0] + M[7] * v[1] + M[8] * v[2]};
}

const char* response_label(int32_t IETA) {
  switch (IETA) {
    case 1: return "Regulation response: Vertical motion";
    case 2: return "Regulation response: Vertical accleration";
    case 3: return "Regulation response: Roll motion";
    default: return "Regulation response: Pitch motion";
  }
}

}  // namespace

void fins711calc(const FoilContext& c, rt::FArray<float, 3>& PAR, int32_t i, int32_t j, int32_t capacity,
                 std::vector<float>& Ffin, float* W, std::string* labels) {
  const int32_t P = c.listing;
  // Entries 41 and 42 are read: a member must hold all 42.
  if (capacity < 42)
    foil_stop(P, {"ERROR: Error detected in fins711calc!!!", "maxreg(3) < 42", "maxreg(3) = " + std::to_string(capacity)});
  auto rp = [&](int32_t k) -> float& { return PAR(i, j, k); };
  const int32_t L = c.level, ndof = c.ndof;
  const auto& S = *c.sdis;
  const auto& V = *c.vel;
  const auto& A = *c.acc;
  const Vec p{rp(3), rp(4), rp(5)};

  // The flexible modes' displacement, velocity and acceleration at the foil.
  Vec Sd{}, Sv{}, Sa{};
  for (int32_t m = 7; m <= ndof; ++m) {
    float s[3];
    SHAPE_AT_POINT(s, m, p[0], p[1], p[2]);
    for (int q = 0; q < 3; ++q) {
      Sd[q] += S(L, m) * s[q];
      Sv[q] += V(L, m) * s[q];
      Sa[q] += A(L, m) * s[q];
    }
  }
  // The foil's earth position.
  Vec X;
  if (c.ILIN != 0) {
    const Vec rp_ = times(c.R, Vec{p[0] + Sd[0], p[1] + Sd[1], p[2] + Sd[2]});
    X = {rp_[0] + S(L, 1) + c.x0, rp_[1] + S(L, 2) + c.y0, rp_[2] + S(L, 3)};
  } else {
    X = {c.x0 + p[0], c.y0 + p[1], p[2]};
  }
  // The incident wave there.
  float eta = 0.0f;
  Vec w{};
  if (c.wave == nullptr || waves::iwave_calm(*c.wave)) {
    INCVELPT(X[0], X[1], X[2], c.time, c.components, eta, w[0], w[1], w[2]);
  } else {
    eta = waves::iwave_elevation(X.data(), c.time, *c.wave);
    waves::iwave_velocity(w.data(), X.data(), c.time, *c.wave);
  }
  const float psi = S(L, 6);
  if (c.ILIN > 0) {
    const float u = w[0], v = w[1];
    w[0] = u * std::cos(psi) + v * std::sin(psi);
    w[1] = v * std::cos(psi) - u * std::sin(psi);
  }
  // The foil's own velocity in body axes and the flow relative to it.
  const Vec uf{V(L, 1) + V(L, 5) * p[2] - V(L, 6) * p[1] + Sv[0], V(L, 2) - V(L, 4) * p[2] + V(L, 6) * p[0] + Sv[1],
               V(L, 3) + V(L, 4) * p[1] - V(L, 5) * p[0] + Sv[2]};
  const Vec cu = times(c.C, uf);
  const Vec Vrel{w[0] - cu[0] - c.SPEEDX, w[1] - cu[1], w[2] - cu[2]};
  const Vec VD = times_t(c.D, Vrel);
  const Vec rn{rp(6), rp(7), rp(8)};
  const float vn = VD[0] * rn[0] + VD[1] * rn[1] + VD[2] * rn[2];
  // Incidence; a linear run at zero speed has none (no flow to divide by).
  float phi = 0.0f;
  if (c.ILIN > 0) phi = -Vrel[0] > 0.0f ? std::atan2(vn, -Vrel[0]) : 0.0f;
  else if (c.ILIN == 0 && c.SPEEDX != 0.0f) phi = vn / c.SPEEDX;
  const Vec nvec = times(c.C, rn);
  const float side = nvec[1] * nvec[1] + nvec[2] * nvec[2];
  if (side == 0.0f)
    foil_stop(P, {"ERROR: Error detected in fins711calc:", "Lift direction is along x-axis.",
                  "xpos    = " + value_text(p[0]), "ypos    = " + value_text(p[1]), "zpos    = " + value_text(p[2]),
                  "rnx     = " + value_text(rn[0]), "rny     = " + value_text(rn[1]), "rnz     = " + value_text(rn[2]),
                  "nvec(1) = " + value_text(nvec[0]), "nvec(2) = " + value_text(nvec[1]),
                  "nvec(3) = " + value_text(nvec[2])});
  const float theta_n = std::atan(nvec[0] / std::sqrt(side));

  // The measured response, its rate and its second rate.
  const int32_t IETA = static_cast<int32_t>(rp(9));
  const float xr = rp(10), yr = rp(11);
  float x = 0, xd = 0, xdd = 0;
  switch (IETA) {
    case 1:
      x = S(L, 3) + S(L, 4) * yr - S(L, 5) * xr + Sd[2];
      xd = V(L, 3) + V(L, 4) * yr - V(L, 5) * xr + Sv[2];
      xdd = A(L, 3) + A(L, 4) * yr - A(L, 5) * xr + Sa[2];
      break;
    case 2: {
      x = A(L, 3) + A(L, 4) * yr - A(L, 5) * xr + Sa[2];
      rp(33 + c.r) = x;
      const float h1[5] = {rp(31), rp(32), rp(33), rp(34), rp(35)};
      xd = backward_derivative5(h1, c.TSTEP);
      rp(38 + c.r) = xd;
      const float h2[5] = {rp(36), rp(37), rp(38), rp(39), rp(40)};
      xdd = backward_derivative5(h2, c.TSTEP);
      break;
    }
    case 3: x = S(L, 4), xd = V(L, 4), xdd = A(L, 4); break;
    case 4: x = S(L, 5), xd = V(L, 5), xdd = A(L, 5); break;
    default: {
      std::string list;
      for (int32_t k = 1; k <= 22; ++k) list += " " + value_text(rp(k));
      foil_stop(P, {"ERROR: Error detected in fins711calc: IETA = " + std::to_string(IETA),
                    "rp(" + std::to_string(i) + "," + std::to_string(j) + ",:22) = " + list});
    }
  }
  rp(33 + c.r) = x;
  rp(38 + c.r) = xd;

  // Controller: b3 d'' + b2 d' + b1 d = u, advanced explicitly; the demand
  // used is the state at the step's start.
  const float dt = c.TSTEP;
  const float u = -rp(19) * (rp(20) * x + rp(21) * xd + rp(22) * xdd);
  const float b1 = rp(16), b2 = rp(17), b3 = rp(18);
  if (b1 == 0.0f) foil_stop(P, {"ERROR: Error detected in fins711calc:", "b1=0.0 is not implemented!"});
  float dem = 0;
  if (b3 != 0.0f) {
    const float d = rp(23), dd = rp(25);
    rp(24) = d + dt * dd;
    rp(26) = dd + dt * (u - b2 * dd - b1 * d) / b3;
    dem = d;
  } else if (b2 != 0.0f) {
    const float d = rp(23);
    rp(24) = d + dt * (u - b1 * d) / b2;
    dem = d;
  } else {
    dem = u / b1;
    rp(23) = dem;
  }
  // Actuator: a3 a'' + a2 a' = a1 (dem - a).
  const float a1 = rp(13), a2 = rp(14), a3 = rp(15);
  if (a1 == 0.0f) foil_stop(P, {"ERROR: Error detected in fins711calc:", "a1=0.0 is not legal!"});
  float act = 0;
  if (a3 != 0.0f) {
    const float a = rp(27), ad = rp(29);
    rp(28) = a + dt * ad;
    rp(30) = ad + dt * (a1 * (dem - a) - a2 * ad) / a3;
    act = a;
  } else if (a2 != 0.0f) {
    const float a = rp(27);
    rp(28) = a + dt * a1 * (dem - a) / a2;
    act = a;
  } else {
    act = dem;
    rp(27) = act;
  }

  // Lift along the foil's normal.
  const float alpha_t = rp(41) + act + (phi - theta_n);
  const int32_t n = static_cast<int32_t>(std::lround(rp(42)));
  float U = c.SPEEDX, lift = 0.0f;
  if (c.ILIN != 0) U = -Vrel[0];
  if (c.ILIN == 0 || X[2] <= eta) lift = 0.5f * rp(1) * rp(2) * U * U * std::pow(alpha_t, static_cast<float>(n));
  Ffin.assign(static_cast<size_t>(ndof), 0.0f);
  for (int q = 0; q < 3; ++q) Ffin[static_cast<size_t>(q)] = lift * rn[static_cast<size_t>(q)];
  for (int32_t m = 4; m <= ndof; ++m) {
    float s[3];
    SHAPE_AT_POINT(s, m, p[0], p[1], p[2]);
    Ffin[static_cast<size_t>(m - 1)] = Ffin[0] * s[0] + Ffin[1] * s[1] + Ffin[2] * s[2];
  }

  const float values[10] = {x, alpha_t, act, dem, phi, lift, X[0], X[1], X[2], eta};
  for (int k = 0; k < 10; ++k) W[k + 1] = values[k];
  if (c.r == 1) {
    const char* names[10] = {response_label(IETA),
                             "Total angle (alpha_t)",
                             "Actual angle (alpha)",
                             "Demand angle (alpha_d)",
                             "Incidident angle (alpha_i)",
                             "Lift in normal direction (flift)",
                             "X-position of foil (earth fixed)",
                             "Y-position of foil (earth fixed)",
                             "Z-position of foil (earth fixed)",
                             "Undisturbed wave elevation at foil."};
    for (int k = 0; k < 10; ++k) labels[k + 1] = names[k];
  }
}

}  // namespace tavik::solve

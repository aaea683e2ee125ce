#include "solve/forces/force_library.hpp"

#include <cfenv>
#include <cmath>

#include "geometry/debug_log.hpp"
#include "geometry/panel_arrays.hpp"
#include "include/tavik/force_library.h"
#include "platform/fp_env.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/state/run_state.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {
namespace {

[[noreturn]] void stop_with(int32_t listing, std::string_view line) {
  (void)rt::write_list(listing, line);
  support::error_stop();
}

void debug_line(bool on, std::string_view line) {
  if (on) geometry::write_debug_log(line);
}

// The entry of the loaded library; never looked up without one.
void* entry(FORCE_DLL_STATE& st, int32_t listing, const std::string& name,
            std::string_view missing) {
  void* p = st.library.is_open() ? st.library.symbol(name) : nullptr;
  if (p == nullptr) stop_with(listing, missing);
  return p;
}

// One call into the library, marked as such for the crash handlers.
template <class Fn, class... Args>
void call_library(Fn fn, Args... args) {
  const platform::ForeignCall call;
  fn(args...);
}

}  // namespace

void load_force_dll(FORCE_DLL_STATE& st, int32_t listing, int32_t NPOSDLL,
                    const std::string& FILEDLL) {
  if (st.attempted) return;
  st.attempted = true;
  const std::string name(rt::trim_right(FILEDLL));
  st.name = rt::fixed(name, 200);
  if (NPOSDLL == 0) {
    (void)rt::write_list(listing, "NPOSDLL: user defined external dll force locations is zero.");
    (void)rt::write_list(listing, "No external dll will be loaded ");
    return;
  }
  // Only the named file is loaded: the working folder's for a bare name,
  // never one found along the loader's search path.
  std::string real, why;
  if (!platform::DynamicLibrary::resolve_file(name, real, why)) {
    (void)rt::write_list(listing, "Error: Can not load dll file", st.name);
    stop_with(listing, "ERROR: The user force library (FILEDLL) cannot be used: " + why);
  }
  (void)rt::write_list(listing, "INFO: Loading the user force library " + real);
  // A crash or an exit() inside the library, its initialisation included,
  // ends the run with a line naming it.
  platform::guard_foreign_library(name);
  bool opened = false;
  {
    const platform::ForeignCall call;
    opened = st.library.open(real);
  }
  if (!opened) {
    (void)rt::write_list(listing, "Error: Can not load dll file", st.name);
    stop_with(listing, "ERROR: The user force library could not be loaded: " + st.library.error());
  }
  st.real_path = real;
  st.pi = dll_pi;
  st.degree_factor = dll_degree_factor;
}

void set_dll_state_n(int32_t n, const DllStateInput& in, FORCE_DLL_STATE& st) {
  const int32_t L = in.L;
  const float T = std::sqrt(in.ALENGTH / in.GRAV), V = in.ALENGTH / T, D = dll_degree_factor;
  st.time = in.TIME * T;
  st.speed = in.SPEEDX * V;
  st.track_x = (*in.track_x)[static_cast<size_t>(L)] * in.ALENGTH;
  st.track_y = (*in.track_y)[static_cast<size_t>(L)] * in.ALENGTH;
  for (int k = 1; k <= 6; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    const bool rot = k >= 4;
    st.displacement[i] = (*in.sdis)(L, k) * (rot ? D : in.ALENGTH);
    st.velocity[i] = (*in.body_vel)(L, k) * (rot ? D / T : V);
    st.acceleration[i] = (*in.body_acc)(L, k) * (rot ? D * in.GRAV / in.ALENGTH : in.GRAV);
  }
  // The integral keeps solver lengths and radians: only time is scaled.
  for (int k = 1; k <= std::min(n, 6); ++k)
    st.displacement_integral[static_cast<size_t>(k - 1)] = (*in.motion_disp_integral)(L, k) * T;
}

void set_dll_state(const DllStateInput& in, FORCE_DLL_STATE& st) {
  set_dll_state_n(6, in, st);
}

int32_t fs_cell_elevation(const CellElevationInput& in, const DllStateInput& st,
                          std::vector<float>& values) {
  int32_t C = 0;
  for (int32_t p = 0; p < in.npatch; ++p) C += (in.g1[p] - 1) * (in.g2[p] - 1);
  values.assign(static_cast<size_t>(in.isym == 1 ? 2 * C : C) + 1, 0.0f);
  const int32_t L = st.L;
  float d = st.TIME * in.REFSPEEDY - (*st.track_y)[static_cast<size_t>(L)];
  if (in.ILIN == 0) d -= in.SPEEDX * (*st.motion_disp_integral)(L, 6);
  const float psi = (*st.sdis)(L, 6);
  int32_t q = 1;
  for (int32_t p = 0; p < in.npatch; ++p) {
    if (in.g1[p] < 2 || in.g2[p] < 2) continue;
    for (int32_t cell = 0; cell < (in.g1[p] - 1) * (in.g2[p] - 1); ++cell, ++q) {
      if (in.kind[p] == 2) {
        values[static_cast<size_t>(q)] = 0.0f;
      } else if (in.kind[p] == 3) {
        float s = 0.0f, a = 0.0f;
        for (int j = 1; j <= 4; ++j) s += (*in.weights)(j, q) * (*in.E_s)(2, (*in.nodes)(j, q));
        if (in.isym != 1) {
          values[static_cast<size_t>(q)] = s;
          continue;
        }
        const float xq = (*in.ref_point)(1, q), yq = (*in.ref_point)(2, q);
        const float ye = (*st.sdis)(L, 2) + xq * std::sin(psi) + yq * std::cos(psi) - d;
        if (std::fabs(ye) >= 1e-5f)
          for (int j = 1; j <= 4; ++j) a += (*in.weights)(j, q) * (*in.E_a)(2, (*in.nodes)(j, q));
        values[static_cast<size_t>(q)] = s + a;
        values[static_cast<size_t>(C + q)] = s - a;
      }
    }
  }
  return C;
}

void free_surface_nodes(const geometry::PANEL_ARRAYS& pa, int32_t nsheet, FreeSurfaceNodes& out) {
  const size_t n = static_cast<size_t>(std::max(nsheet, 0));
  out.g1.assign(n, 0), out.g2.assign(n, 0), out.kind.assign(n, 0);
  int64_t count = 0;
  for (int32_t s = 1; s <= nsheet; ++s) {
    out.g1[static_cast<size_t>(s - 1)] = pa.NP1(s), out.g2[static_cast<size_t>(s - 1)] = pa.NP2(s);
    out.kind[static_cast<size_t>(s - 1)] = pa.KP(s);
    if (pa.NP1(s) >= 2 && pa.NP2(s) >= 2) count += int64_t{pa.NP1(s) - 1} * (pa.NP2(s) - 1);
  }
  out.nodes.allocate(4, std::max<int64_t>(count, 1));
  out.weights.allocate(4, std::max<int64_t>(count, 1));
  out.ref_point.allocate(2, std::max<int64_t>(count, 1));
  int64_t q = 0, first_position = 0;
  for (int32_t s = 1; s <= nsheet; ++s) {
    const int32_t n1 = pa.NP1(s), n2 = pa.NP2(s);
    if (n1 >= 2 && n2 >= 2) {
      for (int32_t b = 1; b <= n2 - 1; ++b)
        for (int32_t a = 1; a <= n1 - 1; ++a) {
          ++q;
          int32_t used = 0;
          for (int32_t db = 0; db <= 1; ++db)
            for (int32_t da = 0; da <= 1; ++da) {
              const int32_t c = a + da, r = b + db;
              const bool panel = c >= 2 && c <= n1 - 1 && r >= 2 && r <= n2 - 1;
              out.nodes(1 + da + 2 * db, q) =
                  static_cast<int32_t>(first_position + int64_t{r - 1} * n1 + c);
              out.weights(1 + da + 2 * db, q) = panel ? 1.0f : 0.0f;
              used += panel ? 1 : 0;
            }
          for (int j = 1; j <= 4; ++j)
            out.weights(j, q) = used > 0 ? out.weights(j, q) / static_cast<float>(used) : 0.0f;
          if (q <= pa.sheet_nodes.extent(2))
            out.ref_point(1, q) = pa.sheet_nodes(1, q), out.ref_point(2, q) = pa.sheet_nodes(2, q);
        }
    }
    first_position += pa.NP(s);
  }
}

void dll_incident_elevation(int32_t n, const rt::FArray<float, 2>& points, const DllStateInput& st,
                            int32_t ILIN, int32_t MODE, const IWAVE_REC& rec, float* incident) {
  const int32_t L = st.L;
  const float psi = (*st.sdis)(L, 6);
  for (int32_t i = 1; i <= n; ++i) {
    const float x = points(1, i), y = points(2, i);
    float P[3] = {0, 0, 0};
    if (ILIN != 0) {
      P[0] = (*st.track_x)[4] + (*st.sdis)(L, 1) + x * std::cos(psi) - y * std::sin(psi);
      P[1] = (*st.track_y)[4] + (*st.sdis)(L, 2) + x * std::sin(psi) + y * std::cos(psi);
    } else {
      P[0] = (*st.track_x)[static_cast<size_t>(L)] + x;
      P[1] = y;
    }
    incident[i - 1] = MODE <= 0 ? waves::iwave_elevation(P, st.TIME, rec) : 0.0f;
  }
}

void dll_relative_motion(int32_t n, const rt::FArray<float, 2>& points, const DllStateInput& st,
                         int32_t ILIN, const Mat3& R, const float* total, float* input) {
  const auto& S = *st.sdis;
  const int32_t L = st.L;
  for (int32_t i = 1; i <= n; ++i) {
    const float x = points(1, i), y = points(2, i), z = points(3, i);
    const float heave = ILIN != 0
                            ? S(L, 3) + at(R, 3, 1) * x + at(R, 3, 2) * y + (at(R, 3, 3) - 1.0f) * z
                            : S(L, 3) + S(L, 4) * y - S(L, 5) * x;
    input[i - 1] = heave - total[i - 1];
  }
}

void dll_total_elevation(int32_t n, const int32_t* index, const float* incident,
                         const std::vector<float>& cells, float* result) {
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = index[i];
    const float c =
        k >= 1 && static_cast<size_t>(k) < cells.size() ? cells[static_cast<size_t>(k)] : 0.0f;
    result[i] = c + incident[i];
  }
}

bool library_free_surface(FORCE_DLL_STATE& st, int32_t ILIN, float REFSPEEDY, float SPEEDX,
                          const RunState& run, const geometry::PANEL_ARRAYS& pa,
                          const bvp::BvpState& bvp_state, CellElevationInput& cells) {
  if (!run.has_free_surface) return false;
  if (!st.free_surface_made) {
    free_surface_nodes(pa, run.nsheet, st.free_surface);
    st.free_surface_made = true;
  }
  const FreeSurfaceNodes& f = st.free_surface;
  cells.npatch = static_cast<int32_t>(f.g1.size());
  cells.g1 = f.g1.data(), cells.g2 = f.g2.data(), cells.kind = f.kind.data();
  cells.nodes = &f.nodes, cells.weights = &f.weights, cells.ref_point = &f.ref_point;
  cells.E_s = &bvp_state.hist_of(0).fs_wave, cells.E_a = &bvp_state.hist_of(1).fs_wave;
  cells.isym = run.dims.isym;
  cells.REFSPEEDY = REFSPEEDY, cells.SPEEDX = SPEEDX, cells.ILIN = ILIN;
  return true;
}

void call_force_dll(FORCE_DLL_STATE& st, const DllCall& c, rt::FArray<float, 2>& FDLL) {
  using namespace platform;
  // The library's own floating-point traps are off for the call, and the
  // flags it raises are judged afterwards; the caller's environment returns.
  FpEnvironmentGuard guard;
  for (int trap : {fp_trap_overflow, fp_trap_divide_by_zero, fp_trap_invalid})
    (void)disable_fp_traps(trap);
  for (int trap : {fp_trap_overflow, fp_trap_divide_by_zero, fp_trap_invalid}) clear_fp_flags(trap);
  const int32_t N = c.NPOSDLL;
  if (N <= 0) return;
  const size_t n = static_cast<size_t>(N);
  std::vector<float> positions(3 * n, 0.0f), wave(n, 0.0f), incident(n, 0.0f), cells;
  // The result ends at a guard page, so that a library writing past it is
  // stopped and named at that write; without the memory for it, a plain
  // vector.
  std::vector<float> plain_result;
  float* result = st.result_area.zeroed(6 * n);
  if (result == nullptr) {
    plain_result.assign(6 * n, 0.0f);
    result = plain_result.data();
  }
  const DllStateInput& s = c.state;
  const float cF = s.ALENGTH * s.ALENGTH * s.ALENGTH * s.GRAV * s.DENSITY, cM = cF * s.ALENGTH;
  if (c.DLL_OPTION > 0) {
    if (c.cells != nullptr) fs_cell_elevation(*c.cells, s, cells);
    dll_incident_elevation(N, *c.points, s, c.ILIN, c.MODE, *c.iwave, incident.data());
    if (c.DLL_OPTION == 1) {
      dll_total_elevation(N, c.index, incident.data(), cells, wave.data());
    } else if (c.DLL_OPTION == 2) {
      std::vector<float> total(n);
      dll_total_elevation(N, c.index, incident.data(), cells, total.data());
      dll_relative_motion(N, *c.points, s, c.ILIN, *c.R, total.data(), wave.data());
    }
  }
  set_dll_state(s, st);
  for (size_t i = 0; i < n; ++i) {
    for (int k = 1; k <= 3; ++k)
      positions[3 * i + static_cast<size_t>(k - 1)] =
          s.ALENGTH * (*c.points)(k, static_cast<int32_t>(i + 1));
    wave[i] *= s.ALENGTH;
  }
  const auto fn = reinterpret_cast<tavik_cal_force_dll_fn>(
      entry(st, c.listing, "CAL_FORCE_DLL",
            "Error: Can not find this function, CAL_FORCE_DLL,included in dll"));
  const int32_t in_loop = c.mstep > c.start_step ? 1 : 0;
  {
    const platform::ForeignCall call;
    fn(in_loop, c.ILIN, N, positions.data(), wave.data(), st.displacement.data(),
       st.velocity.data(), st.acceleration.data(), st.displacement_integral.data(), st.track_x,
       st.track_y, st.speed, st.time, result);
  }
  debug_line(c.debuglog, "CHECK ANY EXCEPTION for FDLL ");
  const int raised = raised_fp_flags(fp_trap_overflow | fp_trap_divide_by_zero | fp_trap_invalid);
  const std::pair<int, const char*> kinds[3] = {
      {fp_trap_overflow, "ERROR: An operation exception of overflow is captured."},
      {fp_trap_divide_by_zero, "ERROR: An operation exception of divided by zero is captured."},
      {fp_trap_invalid, "ERROR: An operation exception of invalid, for example 0/0, is captured."}};
  for (const auto& [bit, text] : kinds) {
    if ((raised & bit) == 0) continue;
    (void)rt::write_list(c.listing, "");
    (void)rt::write_list(c.listing, text);
  }
  if (raised != 0) {
    (void)rt::write_list(c.listing, "");
    stop_with(c.listing, "ERROR: Exception encountered in external dll forces, execution stopped.");
  }
  debug_line(c.debuglog, "CHECK NAN/INF for FDLL ");
  for (int32_t l = 1; l <= N; ++l)
    for (int32_t m = 1; m <= 6; ++m) {
      const float v = result[6 * (l - 1) + (m - 1)];
      if (std::isfinite(v)) continue;
      (void)rt::write_list(c.listing, "");
      (void)rt::write_list(c.listing,
                           std::isnan(v)
                               ? "ERROR: NaN encountered in external dll forces, execution stopped."
                               : "ERROR: An infinite value encountered in external dll forces, "
                                 "execution stopped.");
      (void)rt::write_list(c.listing, "       TIME", st.time);
      (void)rt::write_list(c.listing, "       Degree of freedom", m);
      (void)rt::write_list(c.listing, "       nposdll", l);
      support::error_stop();
    }
  debug_line(c.debuglog, "FDLLTOT SCLAED BACK ");
  for (int32_t l = 1; l <= N; ++l)
    for (int32_t m = 1; m <= 6; ++m)
      FDLL(m, l) = result[6 * (l - 1) + (m - 1)] / (m <= 3 ? cF : cM);
}

void test_force_dll(FORCE_DLL_STATE& st, float SPEEDX, float TIME, int32_t listing, int32_t ILIN,
                    int32_t ndof) {
  const float a = SPEEDX, b = 10.0f * TIME;
  auto missing = [](const char* name) {
    return std::string("Error: Can not find this function, ") + name + ", included in dll";
  };
  {
    float r = 0;
    call_library(reinterpret_cast<tavik_max2_fn>(entry(st, listing, "MAX2", missing("MAX2"))), a, b,
                 &r);
    (void)rt::write_list(listing, "MAX of speed and 10*time", a, b, r);
  }
  {
    float r = 0;
    call_library(reinterpret_cast<tavik_sum2_fn>(entry(st, listing, "SUM2", missing("SUM2"))), a, b,
                 &r);
    (void)rt::write_list(listing, "SUM of speed and 10*time", a, b, r);
  }
  {
    const float AA[2] = {0.1f, 0.2f}, BB[2] = {0.1f, 0.2f};
    float CC[2] = {0, 0};
    call_library(
        reinterpret_cast<tavik_sum2new_fn>(entry(st, listing, "SUM2NEW", missing("SUM2NEW"))), AA,
        BB, CC);
    (void)rt::write_list(listing, "1D array,AA", AA[0], AA[1]);
    (void)rt::write_list(listing, "1D array,BB", BB[0], BB[1]);
    (void)rt::write_list(listing, "SUM of 1D array", CC[0], CC[1]);
  }
  {
    int32_t r = 0;
    call_library(
        reinterpret_cast<tavik_max2int_fn>(entry(st, listing, "MAX2INT", missing("MAX2INT"))), ILIN,
        ndof, &r);
    (void)rt::write_list(listing, "MAX of ILIN and nmot", ILIN, ndof, r);
  }
  {
    float AA[12], BB[12] = {};
    for (int r = 1; r <= 4; ++r)
      for (int col = 1; col <= 3; ++col)
        AA[(r - 1) + 4 * (col - 1)] = static_cast<float>(3 * (r - 1) + col);
    call_library(reinterpret_cast<tavik_array_fn>(entry(st, listing, "ARRAY", missing("ARRAY"))),
                 AA, BB);
    (void)rt::write_list(listing, "AA Array", std::span<const float>(AA, 12));
    (void)rt::write_list(listing, "BB =2*AA", std::span<const float>(BB, 12));
  }
}

void free_force_dll(FORCE_DLL_STATE& st, int32_t listing, int32_t NPOSDLL) {
  st.attempted = false;
  if (NPOSDLL == 0 || !st.library.is_open()) return;
  (void)rt::write_list(listing, "CLOSE EXTERNAL DLL");
  bool closed = false;
  {
    const platform::ForeignCall call;  // the library's own finalisation runs here
    closed = st.library.close();
  }
  if (!closed) {
    (void)rt::write_list(listing, "Error: Can not Free the dll", st.name);
    support::error_stop();
  }
}

}  // namespace tavik::solve

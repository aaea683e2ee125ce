#include "stru/direct_input.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "input/input_checks.hpp"
#include "input/input_files.hpp"
#include "input/program_inputs.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "stru/direct_series.hpp"
#include "stru/result_type.hpp"
#include "stru/stru_main.hpp"
#include "stru/stru_state.hpp"
#include "support/results/body_cards.hpp"
#include "support/results/member_line_loads.hpp"
#include "support/results/run_files.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::stru {

namespace {

constexpr float pi = 3.1415925f;
constexpr int32_t par_lines_read = 35;       // ship-parameter lines after the sheets' read
constexpr int32_t par_lines_allocated = 43;  // the buffer's lines after the sheets'
// Lines (after the sheets') of the further ship-parameter values.
constexpr std::array<int32_t, 10> further_value_lines = {16, 17, 18, 19, 20, 23, 27, 29, 30, 31};

void line(int32_t unit, std::string_view t) {
  (void)rt::write_list(unit, t);
}

[[noreturn]] void input_error(std::string_view routine, std::string_view what) {
  line(print_unit, "ERROR: " + std::string(routine) + ": " + std::string(what));
  support::error_stop();
}

void close_run_file() {
  (void)rt::close_unit(solver_input_unit);
}

// The input arrays freed on an early return of the driver.
void free_input() {
  DEAHYD();
  DEASER();
}

// M v with the body transformation.
std::array<float, 3> turned(float x, float y, float z) {
  const auto& B = transfer_shared_state.BODY_MATRIX;
  std::array<float, 3> r{};
  for (int i = 1; i <= 3; ++i)
    r[static_cast<size_t>(i - 1)] = B(i, 1) * x + B(i, 2) * y + B(i, 3) * z;
  return r;
}
std::array<float, 3> turned(const std::array<float, 3>& v, float scale = 1.0f) {
  return turned(v[0] * scale, v[1] * scale, v[2] * scale);
}
std::array<float, 3> placed(float x, float y, float z) {
  const float* o = transfer_shared_state.BODY_ORIGIN;
  std::array<float, 3> r = turned(x, y, z);
  for (int i = 0; i < 3; ++i) r[static_cast<size_t>(i)] += o[i];
  return r;
}

support::LoadingCondition loading_condition(float SC_LEN) {
  support::LoadingCondition lc = time_series_state.ssg.placement;
  lc.dx *= SC_LEN;
  lc.dy *= SC_LEN;
  lc.dz *= SC_LEN;
  return lc;
}

// Steps 5 and 6: units, the model transform and the Froude number.
void units_and_transform(float& FROUDE) {
  StruInputState& s = stru_input_state;
  const TimeSeriesState& d = time_series_state;
  TransferSharedState& t = transfer_shared_state;
  const float SL = s.SC_LEN;
  s.LREF = d.SHIP_LENGTH * SL;
  s.GRAV_ACC = d.GRAV * SL;
  s.WATER_DEPTH = -1.0f;
  // The placement of the mesh: the rotation of heel, trim and rotz and the
  // shift (turned first when the rotation comes first).
  const std::array<float, 16> m = support::body_placement_matrix(loading_condition(1.0f), SL);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r) t.BODY_MATRIX(r, c) = m[static_cast<size_t>(4 * (c - 1) + r - 1)];
  for (int r = 0; r < 3; ++r) {
    t.BODY_ORIGIN[r] = m[static_cast<size_t>(12 + r)];
    t.BODY_ZAXIS[r] = t.BODY_MATRIX(r + 1, 3);
  }
  // The motion reference point is given in the model's axes.
  t.BODY_REF_POINT[0] = d.XMTN * SL;
  t.BODY_REF_POINT[1] = d.YMTN * SL;
  t.BODY_REF_POINT[2] = d.ZMTN * SL;
  FROUDE = 0.0f;
  if (d.SPEEDX != 0.0f) {
    if (!(s.GRAV_ACC * d.SHIP_LENGTH > 0.0f))
      input_error("RDTIMH", "The ship length (" + std::string(rt::trim(d.SHIPPAR)) +
                                ") and the gravity of the run give no Froude number.");
    FROUDE = -d.SPEEDX / std::sqrt(s.GRAV_ACC * d.SHIP_LENGTH);
  }
}

// Step 7: the force points, rudders in the mesh's axes.
void force_points() {
  StruInputState& s = stru_input_state;
  const TimeSeriesState& d = time_series_state;
  StruLoadInputArrays& a = stru_load_input_arrays;
  const int32_t n = d.NFPNT;
  s.NPOINT = std::min(s.NPOINT, n);
  if (n == 0) return;
  a.POINT_XYZ.allocate(3, n);
  a.POINT_FORCE_TD.allocate(3, std::max(s.NSNAP, 1), n);
  const support::LoadingCondition lc = loading_condition(s.SC_LEN);
  for (int32_t j = 1; j <= n; ++j) {
    float x = d.FPOINT_XYZ(1, j), y = d.FPOINT_XYZ(2, j), z = d.FPOINT_XYZ(3, j);
    if (j <= n - 2) support::to_body_frame(lc, x, y, z);
    a.POINT_XYZ(1, j) = x;
    a.POINT_XYZ(2, j) = y;
    a.POINT_XYZ(3, j) = z;
  }
}

// Step 8: the panel geometry "<FILEPR>_geo" in the model's axes. The status.
int32_t panel_geometry() {
  StruInputState& s = stru_input_state;
  HydroPanelArrays& h = hydro_panel_arrays;
  const std::string name = std::string(rt::trim_right(time_series_state.FILEPR)) + "_geo";
  input::check_input_exists(name, print_unit);
  const int32_t u = panel_geometry_unit;
  if (!input::open_existing_for_reading(u, name).ok()) return -100;
  int32_t n = 0;
  if (!rt::read_list(u, n).ok() || n < 1)
    input_error("RDTIMH", "The panel count of " + name + " (line 1) cannot be read.");
  s.NPANEL = n;
  try {
    h.PANEL_CENTRE.allocate(3, n);
    h.PANEL_AREA.allocate(n);
    h.PANEL_NORMAL.allocate(3, n);
    h.PANEL_CORNER.allocate(3, 4, n);
    if (s.ISTATIC == 0) h.PANEL_CENTRE_BODY.allocate(3, n);
  } catch (const std::bad_alloc&) {
    line(print_unit, "Error while allocating arrays");
    input_error("RDTIMH", "The " + std::to_string(n) + " panels of " + name +
                              " (line 1) do not fit in memory.");
  }
  const float SL = s.SC_LEN;
  for (int32_t p = 1; p <= n; ++p) {
    support::GeoPanel g{};
    if (!support::read_geo_panel(u, g))
      input_error("RDTIMH", name + " ends or cannot be read in panel " + std::to_string(p) +
                                " (lines " + std::to_string(7 * p - 5) + " to " +
                                std::to_string(7 * p + 1) + ").");
    h.PANEL_AREA(p) = g.area * SL * SL;
    const float c[3] = {g.centroid[0] * SL, g.centroid[1] * SL, g.centroid[2] * SL};
    if (s.ISTATIC == 0)
      for (int i = 1; i <= 3; ++i) h.PANEL_CENTRE_BODY(i, p) = c[i - 1];
    const std::array<float, 3> pc = placed(c[0], c[1], c[2]);
    const std::array<float, 3> pn = turned(g.normal[0], g.normal[1], g.normal[2]);
    for (int i = 1; i <= 3; ++i) {
      h.PANEL_CENTRE(i, p) = pc[static_cast<size_t>(i - 1)];
      h.PANEL_NORMAL(i, p) = pn[static_cast<size_t>(i - 1)];
    }
    for (int j = 1; j <= 4; ++j) {
      const auto& q = g.corner[j - 1];
      const std::array<float, 3> pq = placed(q[0] * SL, q[1] * SL, q[2] * SL);
      for (int i = 1; i <= 3; ++i) h.PANEL_CORNER(i, j, p) = pq[static_cast<size_t>(i - 1)];
    }
  }
  (void)rt::close_unit(u);
  return 0;
}

// Step 13: the motion series' time base against the run data.
void check_time_base(int32_t L) {
  StruInputState& s = stru_input_state;
  TimeSeriesState& d = time_series_state;
  const double dt = static_cast<double>(d.MOT_DT);
  if (std::fabs(dt - s.DELT) > static_cast<double>(0.0001f)) {
    line(L, "--WARNING: Time step in .mot file and Tavik_STRU are not the same.");
    line(L, "           Please check the time step in .mot file and Tavik_STRU.");
    (void)rt::write_list(L, "           Time step in .mot file:", d.MOT_DT);
    (void)rt::write_list(L, "           Time step in Tavik_STRU:", s.DELT);
    (void)rt::write_list(L, "           The difference is:", std::fabs(dt - s.DELT));
    line(L, "           Please set delt the same as the time step in .mot file");
    d.SNAP_TOL = 0.0001f;
  }
  if (s.TSTART < static_cast<double>(d.MOT_T1)) {
    line(L, "--ERROR: Tstart in Tavik_STRU is earlier than the first time step in .mot file.");
    line(L, "         Please check the time start in .mot file and Tavik_STRU.");
    (void)rt::write_list(L, "         Time start in .mot file:", d.MOT_T1);
    (void)rt::write_list(L, "         Time start in Tavik_STRU:", s.TSTART);
    line(L, "         Please set tstart in Tavik_STRU later than the first time step in mot file");
    support::error_stop();
  }
  if (s.TLAST > static_cast<double>(d.MOT_TN)) {
    line(L, "--ERROR: Tlast in Tavik_STRU is later than the last time step in.mot file.");
    line(L, "         Please check the time end in .mot file and Tavik_STRU.");
    (void)rt::write_list(L, "         Time end in .mot file:", d.MOT_TN);
    (void)rt::write_list(L, "         Time end in Tavik_STRU:", s.TLAST);
    line(L, "         Please set tlast in Tavik_STRU shorter than the last time step in .mot file");
    support::error_stop();
  }
}

// Step 19: the rigid-body motions of snapshot i from the three picked
// records (angles in degrees).
void store_motions(int32_t i) {
  const StruInputState& s = stru_input_state;
  const TimeSeriesState& d = time_series_state;
  StruLoadInputArrays& a = stru_load_input_arrays;
  const std::vector<float>& m = d.motion.picked.values;
  const std::vector<float>& v = d.velocity.picked.values;
  const std::vector<float>& c = d.acceleration.picked.values;
  const float deg = pi / 180.0f, SL = s.SC_LEN;
  const float phi = m[3] * deg, theta = m[4] * deg, psi = m[5] * deg;
  std::array<float, 3> b = {-std::sin(theta), std::cos(theta) * std::sin(phi),
                            std::cos(phi) * std::cos(theta)};
  if (s.LIN_SNAP) b = {-theta, phi, 1.0f};
  auto put = [&](rt::FArray<float, 2>& arr, int at, const std::array<float, 3>& x) {
    for (int k = 0; k < 3; ++k) arr(at + k, i) = x[static_cast<size_t>(k)];
  };
  put(a.GRAVITY_TD, 1, turned(b, -s.GRAV_ACC));
  put(a.MOTION_TD, 1, turned(m[0], m[1], m[2]));
  put(a.MOTION_TD, 4, turned(phi, theta, psi));
  put(a.VELOCITY_TD, 1, turned(v[0] * SL, v[1] * SL, v[2] * SL));
  put(a.VELOCITY_TD, 4, turned(v[3] * deg, v[4] * deg, v[5] * deg));
  put(a.ACCELERATION_TD, 1, turned(c[0] * SL, c[1] * SL, c[2] * SL));
  put(a.ACCELERATION_TD, 4, turned(c[3] * deg, c[4] * deg, c[5] * deg));
}

// Step 20: the Morison beam loads of snapshot i.
void store_beam_loads(int32_t i) {
  const StruInputState& s = stru_input_state;
  const MorisonSeriesArrays& m = morison_series_arrays;
  StruLoadInputArrays& a = stru_load_input_arrays;
  const float SL = s.SC_LEN, SM = s.SC_MAS;
  const bool hs = s.ISTATIC == 0;
  if (s.MOR_LOAD_KIND == 0) {
    for (int32_t e = 1; e <= s.NMOR_ELEM; ++e) {
      const float L = m.SEG_LENGTH(e), w = picked_wet_fraction(e);
      float s1 = 0, s2 = 0;
      support::wet_part_distances(m.MOR_SEG_INFO(3, e), m.MOR_SEG_INFO(2, e), L, w, s1, s2);
      const float wet = std::fabs(w) * L;
      auto load = [&](bool second) {
        const std::array<float, 3> F = picked_segment_force(e, second);
        return w == 0.0f || wet == 0.0f ? std::array<float, 3>{} : turned(F, SM / wet);
      };
      a.MOR_ELEM(e) = m.MOR_SEG_INFO(1, e);
      a.MOR_SECTION(1, e, i) = s1 * SL;
      a.MOR_SECTION(2, e, i) = s2 * SL;
      const std::array<float, 3> q = load(false);
      for (int k = 0; k < 3; ++k) a.MOR_LOAD(k + 1, e, i) = q[static_cast<size_t>(k)];
      if (hs) {
        a.HS_ELEM(e) = m.MOR_SEG_INFO(1, e);
        a.HS_SECTION(1, e, i) = s1 * SL;
        a.HS_SECTION(2, e, i) = s2 * SL;
        const std::array<float, 3> h = load(true);
        for (int k = 0; k < 3; ++k) a.HS_LOAD(k + 1, e, i) = h[static_cast<size_t>(k)];
      }
    }
  } else if (s.MOR_LOAD_KIND == 1) {
    for (int32_t k = 1; k <= s.NMOR_ELEM;) {
      const int32_t n = m.MOR_SEG_INFO(2, k);
      std::array<float, 9> q{};
      auto store = [&](rt::FArray<float, 3>& arr) {
        for (int p = 0; p < 3; ++p) {
          const std::array<float, 3> v =
              turned({q[size_t(3 * p)], q[size_t(3 * p + 1)], q[size_t(3 * p + 2)]}, SM);
          for (int c = 0; c < 3; ++c) arr(3 * p + c + 1, k, i) = v[static_cast<size_t>(c)];
        }
      };
      MORLL1(k, n, q);
      a.MOR_ELEM(k) = m.MOR_SEG_INFO(1, k);
      store(a.MOR_LOAD3);
      if (hs) {
        MORLL2(k, n, q);
        a.HS_ELEM(k) = m.MOR_SEG_INFO(1, k);
        store(a.HS_LOAD3);
      }
      k += n;  // a count below 1 was refused with the geometry
    }
  }
}

// Steps 21 and 22: the node loads of snapshot i, in ascending node order.
void store_node_loads(int32_t i) {
  const StruInputState& s = stru_input_state;
  const TimeSeriesState& d = time_series_state;
  const MorisonSeriesArrays& m = morison_series_arrays;
  StruLoadInputArrays& a = stru_load_input_arrays;
  const float SL = s.SC_LEN, SM = s.SC_MAS;
  const int32_t NN = s.NNODLOAD;
  if (NN < 1) return;
  // Positions left without a load (the pressure-area elements with AUX_ONLY)
  // hold zero loads at node 0.
  for (int32_t j = 1; j <= NN; ++j)
    for (int k = 1; k <= 6; ++k) a.MOR_NODE_LOAD(k, j, i) = 0.0f;
  auto put = [&](int32_t j, int at, const std::array<float, 3>& v) {
    for (int k = 0; k < 3; ++k) a.MOR_NODE_LOAD(at + k, j, i) = v[static_cast<size_t>(k)];
  };
  if (s.AUX_ONLY == 0)
    for (int32_t j = 1; j <= d.NPAE; ++j) {
      a.MOR_NODE(j) = m.PAE_ID(j);
      put(j, 1, turned(picked_node_force(j, false), SL * SM));
      if (s.ISTATIC == 0) {
        a.HS_NODE(j) = m.PAE_ID_HS(j);
        const std::array<float, 3> h = turned(picked_node_force(j, true), SL * SM);
        for (int k = 0; k < 3; ++k) a.HS_NODE_LOAD(k + 1, j, i) = h[static_cast<size_t>(k)];
      }
    }
  else
    for (int32_t j = 1; j <= d.NPAE; ++j) a.MOR_NODE(j) = 0;
  auto point_forces = [&](bool on, int32_t count, const support::ForcePointTable& t,
                          const support::SeriesBuffers& b, int32_t first) {
    if (!on || count < 1) return;
    for (int32_t j = 1; j <= count; ++j) {
      const float* f = b.picked.values.data() + 6 * (j - 1);
      a.MOR_NODE(first + j) = t.nodes(j);
      put(first + j, 1, turned(f[0] * SL * SM, f[1] * SL * SM, f[2] * SL * SM));
      put(first + j, 4, turned(f[3] * SL * SL * SM, f[4] * SL * SL * SM, f[5] * SL * SL * SM));
    }
  };
  point_forces(d.LAUXFRC, d.NAUX, d.aux_points, d.aux_force, d.NPAE);
  point_forces(d.LDLLFRC, d.NDLL, d.dll_points, d.dll_force, d.NPAE + d.NAUX);
  // Insertion by node number; equal numbers keep their order.
  for (int32_t j = 2; j <= NN; ++j) {
    const int32_t node = a.MOR_NODE(j);
    float v[6];
    for (int k = 0; k < 6; ++k) v[k] = a.MOR_NODE_LOAD(k + 1, j, i);
    int32_t q = j - 1;
    while (q >= 1 && a.MOR_NODE(q) > node) {
      a.MOR_NODE(q + 1) = a.MOR_NODE(q);
      for (int k = 1; k <= 6; ++k) a.MOR_NODE_LOAD(k, q + 1, i) = a.MOR_NODE_LOAD(k, q, i);
      --q;
    }
    a.MOR_NODE(q + 1) = node;
    for (int k = 0; k < 6; ++k) a.MOR_NODE_LOAD(k + 1, q + 1, i) = v[k];
  }
}

}  // namespace

void RDSINP(int32_t& STATUS) {
  StruInputState& s = stru_input_state;
  TimeSeriesState& d = time_series_state;
  if (!input::open_existing_for_reading(solver_input_unit, rt::trim_right(d.run_input)).ok()) {
    STATUS = 10;
    return;
  }
  auto inp = std::make_unique<input::TavikInp>();
  std::string faux, fdll;
  int32_t aux_only = 0;
  input::read_input_stru(solver_input_unit, echo_unit, *inp, faux, fdll, aux_only);
  close_run_file();
  s.AUX_ONLY = aux_only;
  s.IRESTYP = inp->IRESTYP;
  d.ALENGTH = inp->ALENGTH;
  d.GRAV = inp->GRAV;
  d.DENSITY = inp->DENSITY;
  d.SPEEDX = inp->SPEEDX;
  d.IFORM = inp->IFORM;
  const auto& sc = input::solver_input_scalars;
  d.XMTN = sc.XMTN;
  d.YMTN = sc.YMTN;
  d.ZMTN = sc.ZMTN;
  auto name = [](const std::string& v) { return rt::fixed(v, text_length); };
  d.FILEPR = name(inp->FILEPR);
  d.FILEFRC = name(inp->FILEFRC);
  d.FILEMOT = name(inp->FILEMOT);
  d.FILEPF = name(inp->FILEPF);
  d.SHIPPAR = name(inp->SHIPPAR);
  d.FILE_SSG = name(inp->FILE_SSG);
  d.FILEPRESS = name(inp->FILEPRESS);
  d.FILEREL = name(inp->FILEREL);
  d.FILLD = name(inp->FILLD);
  d.DETFRC = name(inp->DETFRC);
  d.FAUX = name(faux);
  d.FDLL = name(fdll);
  d.IRUD = std::clamp(inp->IRUD, 0, input::max_rudders);
  d.NFPNT = d.IRUD + 2;
  d.FPOINT_XYZ.allocate(3, d.NFPNT);
  for (int32_t j = 1; j <= d.IRUD; ++j) {
    d.FPOINT_XYZ(1, j) = inp->RUD_XR(j);
    d.FPOINT_XYZ(2, j) = inp->RUD_YR(j);
    d.FPOINT_XYZ(3, j) = inp->RUD_ZR(j);
  }
  STATUS = 0;
}

void RDSSGH(int32_t& STATUS) {
  TimeSeriesState& d = time_series_state;
  const std::string name(rt::trim_right(d.FILE_SSG));
  if (!input::given(name) || !input::open_existing_for_reading(solver_input_unit, name).ok()) {
    close_run_file();
    STATUS = 20;
    return;
  }
  const bool ok = support::read_sheet_file_header(solver_input_unit, d.ssg).ok();
  close_run_file();
  if (!ok || !support::holds_placement(d.ssg))
    input_error("RDSSGH", "The header (lines 1 to 6) of the sheet file " + name +
                              " is short or holds no placement of the mesh.");
}

void RDSHPP(int32_t N, int32_t& STATUS) {
  TimeSeriesState& d = time_series_state;
  try {
    d.ship_lines.assign(static_cast<size_t>(std::max(0, N + par_lines_allocated)),
                        std::string(support::ship_parameter_line_length, ' '));
  } catch (const std::bad_alloc&) {
    STATUS = 99;
    return;
  }
  const std::string name(rt::trim_right(d.SHIPPAR));
  if (!input::given(name) || !input::open_existing_for_reading(solver_input_unit, name).ok()) {
    STATUS = 30;
    return;
  }
  int32_t held = 0;
  const bool read =
      support::read_ship_parameter_lines(solver_input_unit, N + par_lines_read, d.ship_lines, &held)
          .ok();
  close_run_file();
  if (!read) {
    STATUS = 30;
    return;
  }
  if (held < N + par_lines_read)
    input_error("RDSHPP", "The ship-parameter file " + name + " ends at line " +
                              std::to_string(held) + "; it must hold " +
                              std::to_string(N + par_lines_read) + " lines.");
  auto value = [&](int32_t offset) {
    float v = 0.0f;
    if (support::ship_parameter_value(d.ship_lines, N + offset, v) ==
        support::ShipParameterField::not_a_number)
      input_error("RDSHPP", "Line " + std::to_string(N + offset) + " of the ship-parameter file " +
                                name + " holds no number in columns 47 to 58.");
    return v;
  };
  d.SHIP_LENGTH = value(support::ship_parameter_line::total_length);
  d.SHIP_BEAM = value(support::ship_parameter_line::beam);
  for (size_t k = 0; k < further_value_lines.size(); ++k)
    d.ship_values[k] = value(further_value_lines[k]);
  // The two force points on the transverse axis lie at half the beam.
  if (d.NFPNT >= 2) {
    d.FPOINT_XYZ(2, d.NFPNT - 1) = d.SHIP_BEAM / 2.0f;
    d.FPOINT_XYZ(2, d.NFPNT) = -d.SHIP_BEAM / 2.0f;
  }
  STATUS = 0;
}

float SHPVAL(int32_t LINE) {
  float v = 0.0f;
  (void)support::ship_parameter_value(time_series_state.ship_lines, LINE, v);
  return v;
}

void RDTINP(int32_t& STATUS) {
  STATUS = 0;
  int32_t code = 0;
  RDSINP(code);
  if (code == 0) RDSSGH(code);
  if (code == 0) RDSHPP(time_series_state.ssg.nsheets, code);
  STATUS = -code;
}

void ADDPT1(int32_t N, const std::string& TEXT, std::string& NAME) {
  const size_t length = NAME.size();
  const std::string head = rt::fixed(TEXT, static_cast<size_t>(std::max(N, 0)));
  NAME = rt::fixed(head + std::string(rt::trim_right(NAME)), length);
}

void ADDPTH(const std::string& DIR) {
  TimeSeriesState& d = time_series_state;
  const std::string dir(rt::trim_right(DIR));
  for (std::string* n : {&d.FILE_SSG, &d.FILEPR, &d.FILEPRESS, &d.FILEFRC, &d.FILEMOT, &d.FILEPF,
                         &d.SHIPPAR, &d.FILEREL, &d.FILLD, &d.DETFRC}) {
    if (!input::given(*n)) continue;
    *n = rt::fixed(dir + std::string(rt::trim_right(*n)), text_length);
  }
}

bool RDPARL(int32_t UNIT, std::string& GRIPRE, std::string& FILPRE, float& DISTOL, float& ANGTOL) {
  StruInputState& s = stru_input_state;
  StruInputTables& t = stru_input_tables;
  int32_t at = 0;
  std::string text;
  auto label = [&] {
    ++at;
    return rt::read_text_record(UNIT, text).ok();
  };
  auto failed = [&] {
    line(print_unit, "ERROR: RDPARL: The run parameters end or cannot be read at line " +
                         std::to_string(at) + ".");
    return false;
  };
  auto word = [&](std::string& v) {
    if (!label()) return false;
    ++at;
    if (!rt::read_text_record(UNIT, text).ok()) return false;
    v = rt::fixed(text, text_length);
    return true;
  };
  auto value = [&](auto&... v) {
    if (!label()) return false;
    ++at;
    return rt::read_list(UNIT, v...).ok();
  };
  int32_t lform = 0;
  if (!word(GRIPRE) || !word(FILPRE) || !value(s.ISEANA) || !value(DISTOL) || !value(ANGTOL) ||
      !value(s.IFLGRA) || !value(lform) || !value(s.ISTATN) || !value(s.NTNK))
    return failed();
  s.LFORM = lform == 1;
  if (s.NTNK > max_tanks) {
    line(print_unit, "ERROR: RDPARL: " + std::to_string(s.NTNK) + " tanks at line " +
                         std::to_string(at) + "; at most " + std::to_string(max_tanks) + ".");
    return false;
  }
  if (s.NTNK >= 1) {
    if (!label()) return failed();
    for (int32_t i = 1; i <= s.NTNK; ++i) {
      ++at;
      if (!rt::read_list(UNIT, t.TNKNUM(i), t.RHOTAN(i)).ok()) return failed();
    }
  }
  if (!value(s.NPOINT)) return failed();
  if (s.NPOINT > 0) {
    if (!label()) return failed();
    if (t.NODEN.extent(1) < s.NPOINT) t.NODEN.allocate(s.NPOINT);
    ++at;
    if (!rt::read_list(UNIT, std::span<int32_t>(t.NODEN.data(), size_t(s.NPOINT))).ok())
      return failed();
  }
  s.NACCPT = s.NZERPT = 0;
  // The reference points are optional: the file may end before them.
  auto points = [&](int32_t& count, rt::FArray<int32_t, 1>& user, rt::FArray<float, 2>& xyz) {
    int32_t n = 0;
    if (!label() || !rt::read_list(UNIT, n).ok()) return false;
    n = std::clamp(n, 0, max_user_points);
    if (n > 0 && !label()) return false;
    for (int32_t i = 1; i <= n; ++i)
      if (!rt::read_list(UNIT, user(i), xyz(1, i), xyz(2, i), xyz(3, i)).ok()) return false;
    count = n;
    return true;
  };
  if (!points(s.NACCPT, t.ACCUSR, t.ACCPT)) {
    s.NACCPT = 0;
    return true;
  }
  if (!points(s.NZERPT, t.ZERUSR, t.ZEROPT)) s.NZERPT = 0;
  return true;
}

void MORSPL(int32_t N, std::span<const float> V, std::span<const float> POS,
            std::span<const float> SEGLEN, float ELEN, std::array<float, 9>& LL, float& LLMAX) {
  float A[3] = {}, B[3] = {};
  for (int32_t i = 0; i < N; ++i) {
    const float l = SEGLEN[size_t(i)] / ELEN;
    const float start = POS[size_t(i)] - l / 2.0f, end = POS[size_t(i)] + l / 2.0f;
    float first = 0.0f, second = 0.0f;
    if (start >= 0.5f)
      second = 1.0f;
    else if (end <= 0.5f)
      first = 1.0f;
    else {
      second = (end - 0.5f) / l;
      first = (0.5f - start) / l;
    }
    for (int c = 0; c < 3; ++c) {
      A[c] += first * V[size_t(3 * i + c)];
      B[c] += second * V[size_t(3 * i + c)];
    }
  }
  LLMAX = 0.0f;
  for (int c = 0; c < 3; ++c) {
    LL[size_t(c)] = A[c] / (ELEN / 2.0f);
    LL[size_t(6 + c)] = B[c] / (ELEN / 2.0f);
    LL[size_t(3 + c)] = (LL[size_t(c)] + LL[size_t(6 + c)]) / 2.0f;
  }
  for (int p = 0; p < 3; ++p)
    LLMAX = std::max(LLMAX,
                     std::hypot(LL[size_t(3 * p)], LL[size_t(3 * p + 1)], LL[size_t(3 * p + 2)]));
}

void store_snapshot(int32_t i, float RHOG) {
  const StruInputState& s = stru_input_state;
  const TimeSeriesState& d = time_series_state;
  StruLoadInputArrays& a = stru_load_input_arrays;
  const HydroPanelArrays& h = hydro_panel_arrays;
  if (s.LPRESS) {
    const float* __restrict p = d.pressure.picked.values.data();
    const float ratio = s.MASS_LEN_RATIO;
    float* __restrict out = &a.PRESSURE_TD(1, i);
    // The hydrostatic pressure -rho g z is taken out of the total; a dry
    // panel (p = 0) stays 0.
    if (s.ISTATIC == 0) {
      const float* __restrict c = h.PANEL_CENTRE_BODY.data();
      for (int32_t k = 0; k < s.NPANEL; ++k) {
        const float hydrostatic = RHOG * c[3 * k + 2];
        out[k] = ratio * p[k] + (p[k] != 0.0f ? hydrostatic : 0.0f);
      }
    } else {
      for (int32_t k = 0; k < s.NPANEL; ++k) out[k] = ratio * p[k];
    }
  }
  if (d.LPFORCE)
    for (int32_t j = 1; j <= d.NFPNT; ++j) {
      const float* f = d.point_force.picked.values.data() + 3 * (j - 1);
      const std::array<float, 3> v = turned({f[0], f[1], f[2]}, s.MASS_LEN_RATIO);
      for (int k = 0; k < 3; ++k) a.POINT_FORCE_TD(k + 1, i, j) = v[static_cast<size_t>(k)];
    }
  if (d.LMOTION) store_motions(i);
  if (s.MOR_TOPSEL != 0 && s.AUX_ONLY == 0 && s.NMOR_ELEM > 0) store_beam_loads(i);
  if (s.MOR_TOPSEL != 0) store_node_loads(i);
}

void RDTIMH(const std::string& GRIPRE, float& FROUDE, int32_t LUNIT, int32_t& STATUS) {
  StruInputState& s = stru_input_state;
  TimeSeriesState& d = time_series_state;
  StruLoadInputArrays& a = stru_load_input_arrays;
  const int32_t L = LUNIT;
  STATUS = 0;
  FROUDE = 0.0f;
  s.LTIME = true;
  s.ISYM = 1;
  s.MOR_LOAD_KIND = -1;
  d.run_input = run_file_name(GRIPRE, "solve.inp");

  int32_t ierr = 0;
  support::OPNFIL(echo_unit, "", d.run_input, ".log_inp", "NEW", "FORMATTED", ierr);
  if (ierr != 0) {
    STATUS = -11;
    free_input();
    return;
  }
  RDTINP(STATUS);
  if (STATUS != 0) {
    free_input();
    return;
  }
  (void)rt::close_unit(echo_unit);

  const auto& sc = input::solver_input_scalars;
  d.LMOTION = input::given(d.FILEMOT);
  d.LPFORCE = input::given(d.FILEPF);
  d.LAUXFRC = input::given(d.FAUX);
  d.LDLLFRC = input::given(d.FDLL);
  s.LPRESS = input::given(d.FILEPR) && !sc.MORISONLOADONLY;
  if (!s.LPRESS) {
    line(L, "PRESSURE LOADS ARE NOT TRANSFERRED INTO L*.FEM");
    line(L, "THIS IS CAUSED BY NO PRESSURE INPUT OR ONLY MORISON LOADS DESIRED.");
    if (!input::given(d.FILEPR)) line(L, "filepr='0'");
    if (sc.MORISONLOADONLY) line(L, "MorisonLoadOnly=.true.");
  }
  const float SL = s.SC_LEN, SM = s.SC_MAS;
  s.MASS_LEN_RATIO = SM / SL;
  const float WATER_DENSITY = d.DENSITY * SM / (SL * SL * SL);
  units_and_transform(FROUDE);
  const float RHOG = s.GRAV_ACC * WATER_DENSITY;
  force_points();
  if (s.LPRESS && (STATUS = panel_geometry()) != 0) return;

  // The rigid-body arrays exist for every snapshot: without motion series
  // the body is at rest, gravity along the body's -z.
  const int32_t NS = s.NSNAP, NA = std::max(NS, 1);
  a.MOTION_TD.allocate(6, NA);
  a.GRAVITY_TD.allocate(3, NA);
  a.VELOCITY_TD.allocate(6, NA);
  a.ACCELERATION_TD.allocate(6, NA);
  {
    const std::array<float, 3> g = turned(0.0f, 0.0f, -s.GRAV_ACC);
    for (int32_t i = 1; i <= NA; ++i)
      for (int k = 0; k < 3; ++k) a.GRAVITY_TD(k + 1, i) = g[static_cast<size_t>(k)];
  }
  if (!d.LMOTION)
    line(L,
         "WARNING: The solver run writes no motion series (FILEMOT \"0\"); the body is "
         "taken at rest, gravity along its -z.");
  if (s.LPRESS) {
    try {
      a.PRESSURE_TD.allocate(s.NPANEL, NA);
    } catch (const std::bad_alloc&) {
      line(L, "Error while allocating pressure arrays");
      free_input();
      support::error_stop();
    }
    line(L, "--Pressure array has been allocated.");
  }
  if (s.MOR_TOPSEL != 0) {
    int32_t st = 0;
    RDGMOR(d.FILEPR, st);
    if (st != 0) {
      if (st == -100) line(L, "Error while allocating morison arrays");
      free_input();
      support::error_stop();
    }
    line(L, "--Morison geometry file has been read.");
    ALMSER(st);
    line(L, "--Morison input data has been allocated.");
  }
  RDMORS(STATUS);
  if (STATUS < 0) {
    report_series_failure(L, STATUS);
    free_input();
    return;
  }
  // The time base is that of the motion series: without one there is
  // nothing to check it against.
  if ((sc.MORISONLOADONLY || sc.IF2T != 0) && s.NSTEP > 0 && d.LMOTION) check_time_base(L);
  if (s.MOR_TOPSEL != 0) {
    int32_t st = 0;
    ALMLOD(L, st);
    if (st != 0) {
      line(L, "Error while allocating morison arrays");
      free_input();
      support::error_stop();
    }
    line(L, "--Morison output data has been allocated.");
  }

  for (int32_t i = 1; i <= NS; ++i) {
    const float T = a.SNAP_TIME(i);
    // A snapshot before the record in hand takes that record: the series
    // are read forward only.
    if (T < d.series_start - 1.0e-6f)
      line(L, "WARNING: Snapshot " + std::to_string(i) + " at" + rt::list_directed_value(T) +
                  " s lies before the last record read at" +
                  rt::list_directed_value(d.series_start) +
                  " s; it takes that record (the series are read forward only)");
    SNPVAL(T, L, STATUS, i);
    if (STATUS < 0) {
      free_input();
      return;
    }
    store_snapshot(i, RHOG);
  }
  STATUS = 0;
}

}  // namespace tavik::stru

#include "solve/output/vtf_scenes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "input/solver_input.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/output/vtf/vtf_writer.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {
namespace {

constexpr float largest_float = std::numeric_limits<float>::max();

int32_t wet_block_count(const VtfSceneModel& m) {
  return m.isym == 1 ? 2 * m.nsheet : m.nsheet;
}
int64_t sheet_nodes_of(const geometry::PANEL_ARRAYS& pa, int32_t k) {
  return int64_t{pa.NP1(k) - 1} * (pa.NP2(k) - 1);
}
int64_t sheet_panels_of(const geometry::PANEL_ARRAYS& pa, int32_t k) {
  return int64_t{pa.NP1(k) - 2} * (pa.NP2(k) - 2);
}

std::vector<float> scaled(std::span<const float> v, size_t first, size_t count, float L) {
  std::vector<float> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = v[first + i] * L;
  return out;
}

// The nodes first + 1 ... first + n, times L.
std::vector<float> node_block(const geometry::PANEL_ARRAYS& pa, int64_t first, int64_t n, float L) {
  std::vector<float> xyz(static_cast<size_t>(3 * n));
  for (int64_t i = 0; i < n; ++i)
    for (int d = 0; d < 3; ++d)
      xyz[static_cast<size_t>(3 * i + d)] = pa.sheet_nodes(d + 1, first + i + 1) * L;
  return xyz;
}

// Corner numbers of panels first + 1 ... first + m, counted from 1 within
// the block whose nodes follow node_offset.
std::vector<int32_t> element_block(const geometry::PANEL_ARRAYS& pa, int64_t first, int64_t m,
                                   int64_t node_offset) {
  std::vector<int32_t> corners(static_cast<size_t>(4 * m));
  for (int64_t i = 0; i < 4 * m; ++i)
    corners[static_cast<size_t>(i)] =
        static_cast<int32_t>(pa.pan_nodes(4 * first + i + 1) - node_offset);
  return corners;
}

int32_t morison_block_of(const VtfSceneModel& m) {
  return wet_block_count(m) + (m.nodes_dry > 0 ? 1 : 0) + 1;
}

// The same displacement written as the incoming, radiated and total kinds.
void write_three_kinds(VtfWriterState& vtf, std::span<const float> v, int32_t n, int32_t block,
                       int32_t step) {
  for (const int32_t k :
       {vtf_kind_incident_elevation, vtf_kind_radiated_elevation, vtf_kind_total_elevation})
    vtf_vector_result(vtf, v, n, block, step, k);
}

}  // namespace

VtfSceneBlocks vtf_scene_blocks(const VtfSceneModel& m, int32_t ILIN, float SEA_DEPTH) {
  const geometry::PANEL_ARRAYS& pa = *m.panels;
  VtfSceneBlocks b;
  b.W = wet_block_count(m);
  for (int32_t k = 1; k <= b.W; ++k) b.flags.push_back(pa.KP(k) == 2 || pa.KP(k) == 3 ? 3 : 0);
  if (m.nodes_dry > 0) {
    b.flags.push_back(ILIN > 0 ? 3 : 2);
    b.dry_block = static_cast<int32_t>(b.flags.size());
  }
  if (m.morison != nullptr) {
    b.flags.push_back(2);
    b.morison_block = static_cast<int32_t>(b.flags.size());
  }
  if (SEA_DEPTH > 0.0f) {
    b.flags.push_back(2);
    b.sea_bed_block = static_cast<int32_t>(b.flags.size());
  }
  return b;
}

void wet_geometry(const VtfSceneModel& m, int32_t& wet_nodes, int32_t& wet_panels) {
  const geometry::PANEL_ARRAYS& pa = *m.panels;
  wet_nodes = wet_panels = 0;
  int32_t hulls = 0, walls = 0, surfaces = 0;
  // A sheet of another kind keeps the name of the sheet before it ("Sheet"
  // when it is the first).
  std::string name = "Sheet";
  for (int32_t k = 1; k <= wet_block_count(m); ++k) {
    const int64_t n = sheet_nodes_of(pa, k), np = sheet_panels_of(pa, k);
    // The part name: the word and its counter in three columns, "Hull  1".
    const auto named = [](std::string_view word, int32_t& counter) {
      return std::string(rt::trim_right(std::string(word) + rt::format("(I3)", ++counter)));
    };
    if (pa.KP(k) == 2)
      name = pa.MP(k) == 1 ? named("Hull", hulls) : named("Wall", walls);
    else if (pa.KP(k) == 3)
      name = named("Free surface", surfaces);
    const std::vector<float> xyz = node_block(pa, wet_nodes, n, m.L);
    const std::vector<int32_t> corners = element_block(pa, wet_panels, np, wet_nodes);
    vtf_nodes_elements(*m.writer, name, k, xyz, static_cast<int32_t>(n), corners,
                       static_cast<int32_t>(np), vtf_element_quadrilateral);
    wet_nodes += static_cast<int32_t>(n);
    wet_panels += static_cast<int32_t>(np);
  }
}

void dry_geometry(const VtfSceneModel& m, int32_t wet_nodes, int32_t wet_panels, int32_t block) {
  const geometry::PANEL_ARRAYS& pa = *m.panels;
  const std::vector<float> xyz = node_block(pa, wet_nodes, m.nodes_dry, m.L);
  const std::vector<int32_t> corners = element_block(pa, wet_panels, m.panels_dry, wet_nodes);
  vtf_nodes_elements(*m.writer, "Dry part", block, xyz, m.nodes_dry, corners, m.panels_dry,
                     vtf_element_quadrilateral);
}

void vtf_morison(const VtfSceneModel& m, int32_t listing, int32_t block) {
  const MORISON_DATA& mor = *m.morison;
  std::vector<float> xyz(3 * static_cast<size_t>(mor.mor_nnode));
  for (int32_t i = 1; i <= mor.mor_nnode; ++i)
    for (int32_t c = 1; c <= 3; ++c)
      xyz[3 * static_cast<size_t>(i - 1) + static_cast<size_t>(c - 1)] =
          mor.mor_node_body(c, i) * m.L;
  std::vector<int32_t> ends;
  for (int32_t b = 1; b <= mor.mor_nfelem; ++b) {
    if (mor.mor_beam_section(b) == 0) continue;
    if (mor.mor_beam_nodes(1, b) == 0) {
      (void)rt::write_list(listing,
                           "ERROR: vtf_morison: Node reference no. = 0. Error in vtf output for "
                           "Morison model");
      support::error_stop();
    }
    ends.push_back(mor.mor_beam_nodes(1, b));
    ends.push_back(mor.mor_beam_nodes(2, b));
  }
  vtf_nodes_elements(*m.writer, "Morison", block, xyz, mor.mor_nnode, ends,
                     static_cast<int32_t>(ends.size() / 2), vtf_element_line);
}

void vtf_sea_bed(const VtfSceneModel& m, float D, std::string_view fs_mesh_kind, int32_t block,
                 std::array<float, 27>& nodes) {
  const geometry::PANEL_ARRAYS& pa = *m.panels;
  float xmin = largest_float, xmax = -largest_float, ymin = largest_float, ymax = -largest_float;
  int64_t o = 0;
  for (int32_t k = 1; k <= m.nsheet; ++k) {
    if (pa.KP(k) == 3)
      for (int64_t p = o + 1; p <= o + pa.NP(k); ++p)
        if (pa.indom(p) == 1) {
          xmin = std::min(xmin, pa.xct(1, p));
          xmax = std::max(xmax, pa.xct(1, p));
          ymin = std::min(ymin, pa.xct(2, p));
          ymax = std::max(ymax, pa.xct(2, p));
        }
    o += pa.NP(k);
  }
  if (m.isym == 1) ymin = -ymax;
  if (fs_mesh_kind.empty() || (fs_mesh_kind[0] != 'c' && fs_mesh_kind[0] != 'C'))
    for (float* v : {&xmin, &xmax, &ymin, &ymax}) *v *= 0.70710677f;
  const float xy[9][2] = {{xmax, ymax}, {0, ymax},    {xmin, ymax}, {xmax, 0},   {0, 0},
                          {xmin, 0},    {xmax, ymin}, {0, ymin},    {xmin, ymin}};
  std::vector<float> xyz(27);
  for (size_t i = 0; i < 9; ++i) {
    nodes[3 * i] = xy[i][0];
    nodes[3 * i + 1] = xy[i][1];
    nodes[3 * i + 2] = -D;
    for (size_t d = 0; d < 3; ++d) xyz[3 * i + d] = nodes[3 * i + d] * m.L;
  }
  const std::vector<int32_t> quads{1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8};
  vtf_nodes_elements(*m.writer, "Sea Bed", block, xyz, 9, quads, 4, vtf_element_quadrilateral);
}

void vtf_vector(const VtfSceneModel& m, const VtfBodyFrame& f, std::span<const float> A,
                std::span<const float> B) {
  const geometry::PANEL_ARRAYS& pa = *m.panels;
  const int32_t W = wet_block_count(m);
  int64_t o = 0;
  for (int32_t k = 1; k <= W; ++k) {
    const int64_t n = sheet_nodes_of(pa, k);
    const size_t first = static_cast<size_t>(3 * o), count = static_cast<size_t>(3 * n);
    if (pa.KP(k) == 2) {
      write_three_kinds(*m.writer, scaled(A, first, count, m.L), static_cast<int32_t>(n), k,
                        f.step);
    } else if (pa.KP(k) == 3) {
      std::vector<float> a = scaled(A, first, count, m.L);
      const std::vector<float> b = scaled(B, first, count, m.L);
      vtf_vector_result(*m.writer, a, static_cast<int32_t>(n), k, f.step,
                        vtf_kind_incident_elevation);
      vtf_vector_result(*m.writer, b, static_cast<int32_t>(n), k, f.step,
                        vtf_kind_radiated_elevation);
      // The total elevation: the incoming wave's horizontal motion, both vertical ones.
      for (int64_t i = 0; i < n; ++i)
        a[static_cast<size_t>(3 * i + 2)] += b[static_cast<size_t>(3 * i + 2)];
      vtf_vector_result(*m.writer, a, static_cast<int32_t>(n), k, f.step, vtf_kind_total_elevation);
    }
    o += n;
  }
  if (m.nodes_dry > 0) {
    std::vector<float> d(static_cast<size_t>(3 * m.nodes_dry));
    for (int32_t i = 0; i < m.nodes_dry; ++i) {
      const float x[3] = {pa.sheet_nodes(1, o + i + 1), pa.sheet_nodes(2, o + i + 1),
                          pa.sheet_nodes(3, o + i + 1)};
      const auto v = rigid_displacement(f, x);
      for (size_t c = 0; c < 3; ++c) d[static_cast<size_t>(3 * i) + c] = v[c] * m.L;
    }
    write_three_kinds(*m.writer, d, m.nodes_dry, W + 1, f.step);
  }
  if (m.morison != nullptr) {
    const MORISON_DATA& mor = *m.morison;
    std::vector<float> d(3 * static_cast<size_t>(mor.mor_nnode));
    for (int32_t i = 1; i <= mor.mor_nnode; ++i) {
      const float x[3] = {mor.mor_node_body(1, i), mor.mor_node_body(2, i),
                          mor.mor_node_body(3, i)};
      const auto v = rigid_displacement(f, x);
      for (size_t c = 0; c < 3; ++c) d[3 * static_cast<size_t>(i - 1) + c] = v[c] * m.L;
    }
    write_three_kinds(*m.writer, d, mor.mor_nnode, morison_block_of(m), f.step);
  }
  // The frame's transformation: [R, s - q; 0 0 0 1] times the start-up frame transform.
  std::array<float, 16> F{};
  for (size_t c = 0; c < 3; ++c)
    for (size_t r = 0; r < 3; ++r) F[r + 4 * c] = f.R[r + 3 * c];
  for (size_t r = 0; r < 3; ++r) F[r + 12] = f.s[r] - f.q[r];
  F[15] = 1.0f;
  std::array<float, 12> C{};
  for (size_t c = 0; c < 4; ++c)
    for (size_t r = 0; r < 3; ++r) {
      float v = 0.0f;
      for (size_t k = 0; k < 4; ++k) v += F[r + 4 * k] * f.G[k + 4 * c];
      C[r + 3 * c] = v;
    }
  vtf_transformation(*m.writer, -99, f.step, C);
}

int32_t vtf_pressure_linear(const VtfSceneModel& m, int32_t step, const VtfPanelPressures& p) {
  const geometry::PANEL_ARRAYS& pa = *m.panels;
  int32_t o = 0;
  for (int32_t k = 1; k <= wet_block_count(m); ++k) {
    const int32_t n = static_cast<int32_t>(sheet_panels_of(pa, k));
    if (pa.KP(k) == 2 || pa.KP(k) == 3) {
      const size_t first = static_cast<size_t>(o), count = static_cast<size_t>(n);
      vtf_scalar_result(*m.writer, scaled(p.incident_hydrostatic, first, count, m.L), n, k, step,
                        vtf_kind_incident_pressure);
      vtf_scalar_result(*m.writer, scaled(p.radiation, first, count, m.L), n, k, step,
                        vtf_kind_radiation_pressure);
      vtf_scalar_result(*m.writer, scaled(p.total, first, count, m.L), n, k, step,
                        vtf_kind_total_pressure);
      std::vector<float> dynamic(count);
      for (size_t i = 0; i < count; ++i)
        dynamic[i] = (p.total[first + i] - p.hydrostatic[first + i]) * m.L;
      vtf_scalar_result(*m.writer, dynamic, n, k, step, vtf_kind_dynamic_pressure);
      if (!p.slamming.empty())
        vtf_scalar_result(*m.writer, scaled(p.slamming, first, count, m.L), n, k, step,
                          vtf_kind_slamming_pressure);
    }
    o += n;
  }
  return o;
}

void vtf_pressure_dry(const VtfSceneModel& m, int32_t step, const VtfPanelPressures& p,
                      int32_t offset) {
  const int32_t n = m.panels_dry, block = wet_block_count(m) + 1;
  const size_t first = static_cast<size_t>(offset), count = static_cast<size_t>(n);
  vtf_scalar_result(*m.writer, std::vector<float>(count, 0.0f), n, block, step,
                    vtf_kind_radiation_pressure);
  const std::vector<float> total = scaled(p.total, first, count, m.L);
  vtf_scalar_result(*m.writer, total, n, block, step, vtf_kind_incident_pressure);
  vtf_scalar_result(*m.writer, total, n, block, step, vtf_kind_total_pressure);
  std::vector<float> dynamic(count);
  for (size_t i = 0; i < count; ++i)
    dynamic[i] = (p.total[first + i] - p.hydrostatic[first + i]) * m.L;
  vtf_scalar_result(*m.writer, dynamic, n, block, step, vtf_kind_dynamic_pressure);
  if (!p.slamming.empty())
    vtf_scalar_result(*m.writer, scaled(p.slamming, first, count, m.L), n, block, step,
                      vtf_kind_slamming_pressure);
}

void vtf_sea_bed_vectors(const VtfSceneModel& m, const VtfBodyFrame& f,
                         const std::array<float, 27>& sea_bed_nodes) {
  const int32_t block = morison_block_of(m) + (m.morison != nullptr ? 1 : 0);
  std::vector<float> d(27);
  for (size_t i = 0; i < 9; ++i) {
    auto v = rigid_displacement(f, &sea_bed_nodes[3 * i]);
    v[2] = 0.0f;
    for (size_t c = 0; c < 3; ++c) d[3 * i + c] = v[c] * m.L;
  }
  write_three_kinds(*m.writer, d, 9, block, f.step);
}

void vtf_global_loads(VtfWriterState& vtf, const VtfGlobalLoadFiles& f) {
  const int32_t P = f.frames;
  struct Group {
    std::vector<float> time;   // per frame
    std::vector<float> loads;  // 6 x cuts per frame
  };
  std::array<Group, 3> groups;
  int32_t series = 0;
  for (size_t g = 0; g < 3; ++g) {
    const int32_t nc = f.cuts[g];
    if (nc <= 0) continue;
    series += 6 * nc;
    Group& G = groups[g];
    G.time.assign(static_cast<size_t>(std::max(P, 0)), 0.0f);
    G.loads.assign(static_cast<size_t>(std::max(P, 0)) * 6 * static_cast<size_t>(nc), 0.0f);
    const int32_t unit = f.units[g];
    bool complete = rt::rewind_unit(unit).ok();
    std::string line;
    for (int h = 0; complete && h < (f.IFORM == 0 ? 3 : 1); ++h)
      complete = rt::read_text_record(unit, line).ok();
    // Slot L (from 0) takes the records up to the next frame step; only the
    // first P frames are kept.
    int32_t L = 0;
    std::vector<float> record(6 * static_cast<size_t>(nc));
    for (int32_t i = f.start_step + 1; complete && i <= 1000000 && f.start_step <= 999999; ++i) {
      float t = 0.0f;
      rt::IoStatus st;
      if (f.IFORM != 0) {
        st = rt::read_list(unit, t, record);
      } else {
        for (int32_t c = 0; c < nc && st.ok(); ++c) {
          std::array<float, 3> position{};
          std::span<float> loads(record.data() + 6 * c, 6);
          st = rt::read_list(unit, t, position, loads);
        }
      }
      if (st.end_of_file()) break;
      if (!st.ok()) complete = false;
      if (!complete) break;
      if (L < P) {
        G.time[static_cast<size_t>(L)] = t;
        std::copy(record.begin(), record.end(),
                  G.loads.begin() + static_cast<std::ptrdiff_t>(L) * 6 * nc);
      }
      if (i >= f.first && (i - f.first) % f.increment == 0) ++L;
    }
    if (!complete || L < P) {
      (void)rt::write_list(f.listing, "Incomplete data for global loads");
      (void)rt::write_list(f.listing, "Cannot create 2dplotseries for cut direction",
                           static_cast<int32_t>(g + 1));
      return;
    }
  }
  if (series == 0 || P <= 0) return;
  vtf_plot_header(vtf, series, P, "Global loads");
  int32_t index = 0;
  std::vector<float> xy(2 * static_cast<size_t>(P));
  for (size_t g = 0; g < 3; ++g)
    for (int32_t c = 1; c <= f.cuts[g]; ++c)
      for (int32_t j = 1; j <= 6; ++j) {
        for (int32_t k = 0; k < P; ++k) {
          xy[static_cast<size_t>(k)] = groups[g].time[static_cast<size_t>(k)];
          xy[static_cast<size_t>(P + k)] = groups[g].loads[static_cast<size_t>(k) * 6 * f.cuts[g] +
                                                           6 * static_cast<size_t>(c - 1) + j - 1];
        }
        const std::string name =
            rt::format("(A1,I1,I2,I1)", "L", static_cast<int32_t>(g + 1), c, j);
        vtf_plot_series(vtf, ++index, xy, P, series, name);
      }
}

namespace {

VtfSceneModel run_scene_model(const input::TavikInp& inp, const RunState& run,
                              const geometry::PANEL_ARRAYS& pa, const MORISON_DATA& morison,
                              VtfWriterState& vtf) {
  VtfSceneModel m;
  m.writer = &vtf;
  m.panels = &pa;
  m.nsheet = run.nsheet;
  m.isym = run.dims.isym;
  m.nodes_dry = run.dims.npan_dry > 0 ? run.sizing.nnodes_dry : 0;
  m.panels_dry = run.dims.npan_dry;
  m.L = inp.ALENGTH;
  if (inp.MOR_TOPSEL >= 1 && morison.mor_nelem >= 1) m.morison = &morison;
  return m;
}

// The animation's name of the geometry: TITLEVTF, or the sheet file's name
// without its folder and ".ssg".
std::string geometry_name(const input::TavikInp& inp) {
  const std::string title(rt::trim_right(inp.TITLEVTF));
  if (title != "0") return title;
  std::string name(rt::trim_right(inp.FILE_SSG));
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t ssg = name.rfind(".ssg");
  if (ssg != std::string::npos) name = name.substr(0, ssg);
  return name;
}

}  // namespace

void open_vtf_animation(const input::TavikInp& inp, const RunState& run,
                        const geometry::PANEL_ARRAYS& pa, const MORISON_DATA& morison,
                        VtfWriterState& vtf, VtfSceneState& scene, const std::string& path) {
  const float depth = input::solver_input_scalars.SEA_DEPTH;
  const VtfSceneModel m = run_scene_model(inp, run, pa, morison, vtf);
  scene = VtfSceneState{};
  scene.blocks = vtf_scene_blocks(m, inp.ILIN, depth);
  VtfFrames frames;
  // The frame times in seconds: the solver's step is non-dimensional here.
  frames.dt = inp.TSTEP * std::sqrt(inp.ALENGTH / inp.GRAV);
  frames.first = run.nwp_first;
  frames.increment = run.nwp_step;
  frames.last = run.nwp_last;
  frames.count = run.nwp_count;
  const auto& b = scene.blocks;
  vtf_open(vtf, path, geometry_name(inp), static_cast<int32_t>(b.flags.size()), b.flags, frames,
           rt::equal_padded(inp.FILE_SLAM, "0") ? 0 : 1);
  wet_geometry(m, scene.wet_nodes, scene.wet_panels);
  if (b.dry_block != 0) dry_geometry(m, scene.wet_nodes, scene.wet_panels, b.dry_block);
  if (b.morison_block != 0) vtf_morison(m, run.units.listing, b.morison_block);
  // The run's input names no free-surface mesh kind: the sea bed takes the
  // extent of a mesh not of kind "c".
  if (b.sea_bed_block != 0) vtf_sea_bed(m, depth, "", b.sea_bed_block, scene.sea_bed_nodes);
}

bool vtf_frame_due(const RunState& run, int32_t step) {
  return step >= run.nwp_first && (step - run.nwp_first) % run.nwp_step == 0;
}

void write_vtf_frame(const input::TavikInp& inp, const RunState& run,
                     const geometry::PANEL_ARRAYS& pa, const MORISON_DATA& morison,
                     const PressuresState& pressures, const MotionsState& motions,
                     VtfWriterState& vtf, const VtfSceneState& scene, const ANIMATION_FRAME& frame,
                     int32_t it, int32_t step, const OutptNodeFields& nodes,
                     const std::array<float, 9>& R) {
  if (!vtf_frame_due(run, step)) return;
  const VtfSceneModel m = run_scene_model(inp, run, pa, morison, vtf);

  VtfBodyFrame f;
  f.step = step;
  for (int32_t k = 1; k <= 3; ++k) f.s[static_cast<size_t>(k - 1)] = motions.SDIS(it, k);
  f.R = R;
  f.q = nodes.q;
  f.G = frame.anim_transform;
  const auto span_of = [](const rt::FArray<float, 2>& v) {
    return std::span<const float>(v.data(), static_cast<size_t>(v.size()));
  };
  vtf_vector(m, f, span_of(nodes.incident), span_of(nodes.perturbation));

  // The pressure parts by panel number, from the body points' values.
  const size_t panels = static_cast<size_t>(scene.wet_panels + m.panels_dry);
  std::vector<float> total(panels, 0.0f), hs(panels, 0.0f), fkhs(panels, 0.0f), rad(panels, 0.0f);
  // The slamming pressure of a panel: its explicit part and its part per
  // mode acceleration with the accelerations of the level.
  const bool slamming = !rt::equal_padded(inp.FILE_SLAM, "0");
  std::vector<float> slam(slamming ? panels : 0, 0.0f);
  const PressureVectors& pv = pressures.vectors;
  const FA<float, 1>& Q = pressures.panel_total_pressure;
  const FA<float, 1>& H = pressures.point_hydrostatic_pressure;
  const FA<float, 1>& K = pressures.point_froude_krylov_pressure;
  for (int32_t i = 1; i <= run.panel_counts.nbody + run.dims.npan_dry; ++i) {
    const int32_t p = pa.body_pan(i);
    if (p < 1 || static_cast<size_t>(p) > panels) continue;
    const size_t j = static_cast<size_t>(p - 1);
    total[j] = Q(p);
    hs[j] = H(i);
    fkhs[j] = H(i) + K(i);
    // What is left of the total besides the incident wave and the hydrostatics.
    rad[j] = total[j] - fkhs[j];
    if (slamming && static_cast<size_t>(i) <= pv.panel_slam_pressure.size()) {
      float ps = pv.panel_slam_pressure(i);
      for (int32_t k = 1; k <= pv.panel_slam_modal.extent(1); ++k)
        ps += pv.panel_slam_modal(k, i) * motions.body_acc_hist(it, k);
      slam[j] = ps;
    }
  }
  const VtfPanelPressures p{fkhs, rad, total, hs, slam};
  const int32_t offset = vtf_pressure_linear(m, step, p);
  if (inp.ILIN >= 1 && m.panels_dry > 0) vtf_pressure_dry(m, step, p, offset);
  if (scene.blocks.sea_bed_block != 0) vtf_sea_bed_vectors(m, f, scene.sea_bed_nodes);
}

}  // namespace tavik::solve

/*
 * Writes the sectional loads of three groups of cuts, one group per axis, as dimensional time
 * records. OPEN_LOAD_FILES names the files, reserves their units and writes the headers;
 * WRITE_LOADS then adds each step's records to those units, so the opening call must come first.
 * Both choose files by the same tests on the cut counts and on ILOUT, and a change to one must be
 * made in the other. The overloads taking the program input build plain settings, scales and
 * pointers and forward to the routines above them. A failed write ends the run through checked.
 */
#include "solve/output/sectional_load_files.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "input/input_files.hpp"
#include "input/journal_files.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/forces/forces_state.hpp"
#include "solve/forces/sectional_loads.hpp"
#include "solve/output/output_files.hpp"
#include "solve/state/array_sizing.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::solve {

namespace {

constexpr const char* group_code[3] = {"_x", "_y", "_z"};
// Serves both as the longest accepted file name and as the width of the title in the compact
// layout, so an accepted name fits the title field.
constexpr size_t name_length = 200;

// A failed header or record write: the file's reason, then the stop.
void checked(int32_t listing, const rt::IoStatus& st) {
  if (st.ok()) return;
  support::stop_result_failure(listing, "ERROR: Not able to write into file.", "sectional loads",
                               std::string_view(), st);
}

std::string load_file_name(int32_t listing, const std::string& stem, const std::string& suffix) {
  std::string name = stem + suffix;
  // A name of exactly 200 characters still passes. The check runs on stem plus suffix, so a long
  // FILLD can fail for one component and pass for another.
  if (name.size() > name_length) {
    (void)rt::write_list(listing, "ERROR: Error detected in OPEN_LOAD_FILES:");
    (void)rt::write_list(listing, "The load file name is longer than 200 characters:");
    (void)rt::write_list(listing, name);
    support::error_stop();
  }
  return name;
}

// Writes three lines for IFORM 0, one for IFORM 1 and none for other values. OPEN_LOAD_FILES hands
// the same counts to INITFIL, so a header line added here needs the count changed there.
void write_header(const LoadFileSettings& s, int32_t unit, const std::string& name, int32_t ncut) {
  if (s.IFORM == 0) {
    checked(s.listing, rt::write_text_record(unit, "TITLE= \"" + name + "\""));
    checked(s.listing, rt::write_list(unit, "VARIABLES= TIME X Y Z F1 F2 F3 F4 F5 F6"));
    checked(s.listing, rt::write_list(unit, "ZONE I=", ncut, " J=", s.nstep));
  } else if (s.IFORM == 1) {
    checked(s.listing,
            rt::write_text_record(unit, "TITLE= \"" + rt::fixed(name, name_length) + "\""));
  }
}

// Opens one load file, continuing it on a restart; true when it is new.
bool open_load_file(const LoadFileSettings& s, int32_t unit, const std::string& name,
                    int32_t header_lines) {
  int32_t fresh = 0;
  input::INITFIL(s.listing, unit, name, s.ISTART, s.restart_step, header_lines, fresh,
                 s.FILESTATUS);
  // Only a new file gets a header from the caller; a continued one already has its own.
  return fresh == 1;
}

// The 6 loads of a cut in dimensional units.
void dimensional(const float* load, const LoadFileScales& sc, float out[6]) {
  // Forces scale with DENSITY GRAV ALENGTH^3 and moments with one more ALENGTH. For 1025, 9.81 and
  // 100 the force factor is about 1.0055e10, so a load of 0.001 becomes about 1.0055e7.
  const float force = sc.DENSITY * sc.GRAV * sc.ALENGTH * sc.ALENGTH * sc.ALENGTH;
  const float moment = force * sc.ALENGTH;
  for (int l = 0; l < 3; ++l) out[l] = load[l] * force, out[3 + l] = load[3 + l] * moment;
}

// The compact record: the time and cuts 1 and 2 on the first line, then
// twelve values a line under them.
void compact_record(int32_t listing, int32_t unit, float time, const std::vector<float>& v) {
  // Three cuts give 18 values: 12 beside the time and 6 on a second line, whose 14 blanks match
  // the width of the time field. With one or two cuts the loop below does not run.
  const size_t first = std::min<size_t>(12, v.size());
  checked(listing, rt::write_fmt(unit, "(F14.6,1P,12E20.10)", time,
                                 std::span<const float>(v.data(), first)));
  for (size_t k = first; k < v.size(); k += 12) {
    const size_t n = std::min<size_t>(12, v.size() - k);
    checked(listing,
            rt::write_fmt(unit, "(14X,1P,12E20.10)", std::span<const float>(v.data() + k, n)));
  }
}

// Turns the force and the moment of every cut of a 6 x ncut block into the
// axes of the hull input.
void rotate_to_input_axes(float* loads, int32_t ncut, const LoadBoxPlacement& p) {
  for (int32_t c = 0; c < ncut; ++c)
    for (int part = 0; part < 2; ++part) {
      // Each cut holds three force values followed by three moment values, so the moment of the
      // second cut starts at offset 9. The zero offsets passed below make this a pure turn, as
      // forces and moments are directions and not points.
      float* v = loads + 6 * c + 3 * part;
      support::to_global_coords(v[0], v[1], v[2], 0, 0, 0, p.a1, p.a2, p.a3, p.order);
    }
}

}  // namespace

void OPEN_LOAD_FILES(const LoadFileSettings& s, LoadFileUnits& units) {
  // The total files sit directly above the base unit, which itself belongs to the plot file; the
  // caller must set base before this point.
  units.total = {units.base + 1, units.base + 2, units.base + 3};
  for (int j = 1; j <= load_component_count; ++j)
    for (int k = 0; k < 3; ++k)
      units.component[static_cast<size_t>(k)][static_cast<size_t>(j)] = input::get_free_unit();
  // The number of header lines that INITFIL is told of for a continued file; it has to equal what
  // write_header produces for the same IFORM.
  const int32_t h = s.IFORM == 0 ? 3 : (s.IFORM == 1 ? 1 : 0);
  const std::string stem(rt::trim_right(s.FILLD));
  for (int k = 0; k < 3; ++k) {
    const int32_t n = s.nload[static_cast<size_t>(k)];
    if (n <= 0) continue;
    const std::string total =
        load_file_name(s.listing, stem, std::string(group_code[k]) + "_total.ld");
    if (open_load_file(s, units.total[static_cast<size_t>(k)], total, h))
      write_header(s, units.total[static_cast<size_t>(k)], total, n);
    for (int j = 1; j <= load_component_count; ++j) {
      // WRITE_LOADS repeats this test before it uses the unit, so a component that is not
      // requested is neither opened nor written.
      if (s.ILOUT[static_cast<size_t>(j)] <= 0) continue;
      const int32_t unit = units.component[static_cast<size_t>(k)][static_cast<size_t>(j)];
      const std::string name = load_file_name(
          s.listing, stem,
          std::string(group_code[k]) + load_component_suffix[static_cast<size_t>(j)]);
      if (open_load_file(s, unit, name, h)) write_header(s, unit, name, n);
    }
  }
  if (rt::equal_padded(s.FILEWP, "0")) return;
  // Three curves for each x-cut and y-cut; the third group has none. With 2 x-cuts and 1 y-cut n
  // is 9, and the header has 10 lines: the count line and 9 labels.
  const int32_t n = 3 * std::max(s.nload[0], 0) + 3 * std::max(s.nload[1], 0);
  const std::string wp(rt::trim_right(s.FILEWP));
  // The plot name uses FILEWP only up to its first blank; without a blank the whole name is kept.
  const std::string plot = load_file_name(s.listing, wp.substr(0, wp.find(' ')), "_loads345.plt");
  if (!open_load_file(s, units.base, plot, 1 + n)) return;
  // The window includes both ends: steps 11 to 20 announce 10 records.
  checked(s.listing, rt::write_list(units.base, n, s.window_last - s.window_first + 1));
  // The label order is the column order of the plot record: load indices 2, 3 and 4, and within
  // each of them the cuts in turn. Reordering one without the other would put curves under wrong
  // names.
  const char* labels[2][3] = {{"t_vert.shearforce_", "torsionmoment_", "bendingmoment_"},
                              {"l_vert.shearforce_", "splitmoment_", "p-conn.moment_"}};
  for (int k = 0; k < 2; ++k)
    for (const char* label : labels[k])
      for (int32_t i = 1; i <= s.nload[static_cast<size_t>(k)]; ++i)
        checked(s.listing,
                rt::write_text_record(units.base, std::string(label) + std::to_string(i)));
}

void WRITE_LOADS(const LoadFileSettings& s, const LoadFileUnits& units, int32_t wave_profile_unit,
                 float t, bool window, const LoadFileScales& sc, const LoadBoxPlacement& p,
                 std::array<LoadGroupRecord, 3> groups) {
  // Turns the solver's time into seconds: with ALENGTH 156.96 and GRAV 9.81 the factor is 4, so t
  // = 2.5 is written as 10.
  const float time = t * std::sqrt(sc.ALENGTH / sc.GRAV);
  for (int k = 0; k < 3; ++k) {
    const LoadGroupRecord& g = groups[static_cast<size_t>(k)];
    if (g.ncut < 1) continue;
    auto component = [&](int j) {
      // Component blocks of 6 x ncut follow one another from j = 1; with 5 cuts, component 3
      // starts 60 values in. The 64-bit product keeps the offset from overflowing.
      return g.components + 6 * static_cast<int64_t>(g.ncut) * (j - 1);
    };
    if (s.IFORM == 0) {
      for (int32_t c = 0; c < g.ncut; ++c) {
        // These are copies, because the transform changes its arguments in place and the cut
        // points must stay in the body frame for the next step.
        float x = g.points[3 * c], y = g.points[3 * c + 1], z = g.points[3 * c + 2];
        support::to_global_coords(x, y, z, p.x0, p.y0, p.z0, p.a1, p.a2, p.a3, p.order);
        const float xyz[3] = {x * sc.ALENGTH, y * sc.ALENGTH, z * sc.ALENGTH};
        auto record = [&](int32_t unit, const float* loads) {
          float d[6];
          dimensional(loads + 6 * c, sc, d);
          checked(s.listing,
                  rt::write_fmt(unit, "(F14.6,1P,3E11.3,6E20.10)", time,
                                std::span<const float>(xyz, 3), std::span<const float>(d, 6)));
        };
        record(units.total[static_cast<size_t>(k)], g.total);
        for (int j = 1; j <= load_component_count; ++j)
          if (s.ILOUT[static_cast<size_t>(j)] > 0)
            record(units.component[static_cast<size_t>(k)][static_cast<size_t>(j)], component(j));
      }
    } else if (s.IFORM == 1) {
      auto record = [&](int32_t unit, float* loads) {
        // Overwrites the caller's loads, so a second call on the same arrays would turn them
        // twice. The plot record further down reads g.total after this turn and therefore has the
        // turned axes with IFORM 1.
        rotate_to_input_axes(loads, g.ncut, p);
        std::vector<float> v(6 * static_cast<size_t>(g.ncut));
        for (int32_t c = 0; c < g.ncut; ++c) dimensional(loads + 6 * c, sc, v.data() + 6 * c);
        compact_record(s.listing, unit, time, v);
      };
      record(units.total[static_cast<size_t>(k)], g.total);
      for (int j = 1; j <= load_component_count; ++j)
        if (s.ILOUT[static_cast<size_t>(j)] > 0)
          record(units.component[static_cast<size_t>(k)][static_cast<size_t>(j)], component(j));
    }
  }
  // The unit number is only a switch here; the plot record itself goes to units.base.
  if (wave_profile_unit == 0 || !window) return;
  // Vertical shear force, torsion and bending moment of the x-cuts, then of
  // the y-cuts.
  bool first = true;
  // Each group with cuts writes its own list record, and the time leads the first one written,
  // even if that is the y-group. Two x-cuts and one y-cut give 7 values and then 3.
  for (int k = 0; k < 2; ++k) {
    const LoadGroupRecord& g = groups[static_cast<size_t>(k)];
    if (g.ncut < 1) continue;
    std::vector<float> line;
    if (first) line.push_back(time);
    first = false;
    for (int l : {2, 3, 4})
      for (int32_t c = 0; c < g.ncut; ++c) {
        float d[6];
        dimensional(g.total + 6 * c, sc, d);
        line.push_back(d[l]);
      }
    checked(s.listing, rt::write_list(units.base, line));
  }
}

// ---- the program's calls -------------------------------------------------------

namespace {

LoadFileSettings load_file_settings(const input::TavikInp& inp, const RunState& run) {
  LoadFileSettings s;
  s.listing = run.units.listing;
  s.IFORM = inp.IFORM;
  s.FILLD = inp.FILLD;
  s.FILEWP = inp.FILEWP;
  for (int j = 1; j <= load_component_count; ++j) s.ILOUT[static_cast<size_t>(j)] = inp.ILOUT(j);
  s.nload = {inp.NLOAD1, inp.NLOAD2, inp.NLOAD3};
  s.nstep = run.nstep;
  s.ISTART = inp.ISTART;
  // A run that is not a restart passes step 0, whatever first_step holds.
  s.restart_step = inp.ISTART != 0 ? run.first_step : 0;
  s.window_first = run.nwp_first;
  s.window_last = run.nwp_last;
  s.FILESTATUS = inp.FILESTATUS;
  return s;
}

}  // namespace

void OPEN_LOAD_FILES(const input::TavikInp& inp, RunState& run, LoadFileUnits& units) {
  units.base = run.units.load_files;
  OPEN_LOAD_FILES(load_file_settings(inp, run), units);
}

void WRITE_LOADS(const input::TavikInp& inp, const RunState& run, ForcesState& forces,
                 const LoadFileUnits& units) {
  const LoadingFrame f = loading_frame(run);
  const LoadBoxPlacement p{f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first};
  const int32_t n[3] = {inp.NLOAD1, inp.NLOAD2, inp.NLOAD3};
  const rt::FArray<float, 2>* points[3] = {&inp.XLOAD1, &inp.XLOAD2, &inp.XLOAD3};
  std::array<LoadGroupRecord, 3> groups;
  // A group without cuts keeps the default record with ncut 0 and null pointers, which WRITE_LOADS
  // skips before it touches them.
  for (int k = 0; k < 3; ++k)
    if (n[k] >= 1)
      groups[static_cast<size_t>(k)] =
          LoadGroupRecord{n[k], points[k]->data(), forces.load_cuts[k].cut_loads.data(),
                          forces.load_cuts[k].cut_loads_parts.data()};
  WRITE_LOADS(load_file_settings(inp, run), units, run.output_units.animation[0], run.time,
              run.wp_window_flag, LoadFileScales{inp.ALENGTH, inp.GRAV, inp.DENSITY}, p, groups);
}

}  // namespace tavik::solve

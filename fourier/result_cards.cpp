/*
 * Writes the results and load interface files as sequences of named cards, taking its numbers from
 * the shared fourier_scalars, fourier_arrays and fourier_datasets. grfinit and grfinit_load come
 * first: they open a file and write its identity, definition, geometry and pointer-table cards.
 * write_result_cards and write_load_cards then add one group's cards per call, picking or
 * interpolating an entry for each output frequency, while the caller's card_counter carries the
 * heading and frequency numbering from call to call. close_interface_files ends both. The card
 * layer writes to one current file, so each public writer selects its own before its first card.
 */
#include "fourier/result_cards.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "fourier/fourier_main.hpp"
#include "fourier/fourier_records.hpp"
#include "input/numerical_utils.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/results/body_cards.hpp"
#include "support/results/interface_cards.hpp"
#include "support/results/pointer_tables.hpp"
#include "support/results/record_writers.hpp"
#include "support/results/result_files.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::fourier {

namespace {

// Which of the two interface files a card goes to.
enum class Kind { results, load };

// One interface file as its card writers see it: which it is, and its name.
struct Interface {
  Kind kind;
  // Not owned: points into the caller's InterfaceFiles, which must outlive this view.
  const InterfaceFile* file;
};

Interface interface_of(const InterfaceFiles& files, Kind k) {
  return {k, k == Kind::results ? &files.results : &files.load};
}

// Header data and points come from the first dataset alone, which stands for the whole run.
const FourierDataset& first_run() {
  return fourier_datasets[0];
}

const std::string& file_name(Interface f) {
  return f.file->name;
}

int32_t unit_of(Interface f) {
  return f.kind == Kind::results ? results_interface_unit : load_interface_unit;
}

// The result of the message write is dropped, since the run stops next in either case.
[[noreturn]] void stop_card_failure(Interface f) {
  (void)rt::write_list(print_unit, "ERROR: Error writing to QIF file " + file_name(f));
  support::error_stop();
}

// Makes the file the data-group layer's current output.
void select_file(Interface f) {
  // The card, table and close calls take no unit, so their output lands in whichever file was
  // selected last.
  int32_t nin = 0, nout = unit_of(f), flag = 0;
  support::SRES73(nin, "DEFAULT", nout, "FORMATTED", 0, flag);
  if (flag != 0) stop_card_failure(f);
}

// One card of the values given (the count word is added here).
void card(Interface f, std::string_view name, std::initializer_list<float> values) {
  std::vector<float> rec;
  rec.reserve(values.size() + 1);
  // The count word counts itself: the four values of IDENT give a first word of 5.
  rec.push_back(static_cast<float>(values.size() + 1));
  rec.insert(rec.end(), values.begin(), values.end());
  int32_t nrec = static_cast<int32_t>(rec.size()), flag = 0;
  support::PRES73(name, nrec, rec, nrec, flag);
  if (flag != 0) stop_card_failure(f);
}

// Takes a record whose first word is already its count; nothing here compares the two, so a caller
// that adds a value must also change its literal, such as 16 = 4 + 6 x 2 for W1MOTION.
void card(Interface f, std::string_view name, std::vector<float>& rec) {
  int32_t nrec = static_cast<int32_t>(rec.size()), flag = 0;
  support::PRES73(name, nrec, rec, nrec, flag);
  if (flag != 0) stop_card_failure(f);
}

// The number of extents goes along as the table's dimension count; an empty list, as for WGLOBDEF
// in the load file, passes zero.
void pointer_table(Interface f, std::string_view name, std::vector<int32_t> extents) {
  int32_t flag = 0;
  support::PTAB73(name, extents, static_cast<int32_t>(extents.size()), flag);
  if (flag != 0) stop_card_failure(f);
}

// Card words are floats, which hold integers exactly up to 16777216; past that, neighbouring
// numbers can become the same word.
float real(int32_t v) {
  return static_cast<float>(v);
}

// Values are copied unscaled; body_card hands the length and mass scales on separately.
support::BodyParticulars particulars(const FourierDataset& d) {
  support::BodyParticulars b;
  b.length = d.wllen;
  b.mass = d.wght;
  b.wetted_area = d.warea;
  b.waterplane_area = d.waterplane_area;
  b.volume = d.displ;
  b.cog = {d.xcg, d.ycg, d.zcg};
  b.cob = {d.xcb, d.ycb, d.zcb};
  b.mrp = {d.XMTN, d.YMTN, d.ZMTN};
  return b;
}

// The arguments are by-value copies that the frame change overwrites, so the caller's point stays
// as it was.
std::array<float, 3> body_point(float x, float y, float z) {
  support::to_body_frame(first_run().ssg.placement, x, y, z);
  return {x, y, z};
}

// Unscaled and in the body frame; callers multiply by the length scale where the card needs it.
std::array<float, 3> reference_point() {
  const FourierDataset& d = first_run();
  return body_point(d.XMTN, d.YMTN, d.ZMTN);
}

// The header cards both files begin with: identity, date and title.
void identity_cards(Interface f) {
  card(f, "IDENT", {1, 1, 0, 0});
  const FourierIdentity id = fourier_ident();
  int32_t lino = 0, status = 0;
  support::WRDATE(unit_of(f), true, id.name, id.version, id.date, lino, status);
  // Only a negative status stops the run; a positive one is let through.
  if (status < 0) stop_card_failure(f);
  std::string title = rt::fixed(first_run().ssg.title, 72);
  std::array<int32_t, support::max_packed_words> words{};
  int32_t nchar = 0, nwords = 0;
  support::TXPK73(title, nchar, words, nwords, 1);
  // Five words precede the text, the count included, so 18 packed words would give a count of 23.
  std::vector<float> rec = {real(5 + nwords), 1, 0, 1, 72};
  // The packed characters must keep their bit pattern; a numeric conversion to float would change
  // the text.
  for (int32_t k = 0; k < nwords; ++k)
    rec.push_back(std::bit_cast<float>(words[static_cast<size_t>(k)]));
  card(f, "TEXT", rec);
}

// Gravity scales with length and density with mass over length cubed, time being unscaled. A depth
// of zero or more writes flag 1 and the scaled depth; a negative one writes flag 0 and a card one
// value shorter.
void global_definition(Interface f, float SL, float SM) {
  const FourierDataset& d = first_run();
  if (d.depth >= 0.0f)
    card(f, "WGLOBDEF", {d.GRAV * SL, d.DENSITY * SM / (SL * SL * SL), 1, d.depth * SL});
  else
    card(f, "WGLOBDEF", {d.GRAV * SL, d.DENSITY * SM / (SL * SL * SL), 0});
}

void body_card(Interface f, float body) {
  const FourierScalars& s = fourier_scalars;
  const std::array<float, 31> v = support::body_card_values(
      body, particulars(first_run()), first_run().ssg.placement, s.LENGTH_SCALE, s.MASS_SCALE);
  std::vector<float> rec(v.begin(), v.end());
  // The 31 body values plus the count word itself make 32.
  rec.insert(rec.begin(), 32.0f);
  card(f, "WBODY", rec);
}

// "WDRESREF" for every heading and frequency of the file's list; every
// step-th frequency of a forced-oscillation list (one frequency per mode).
void result_references(Interface f, const rt::FArray<float, 1>& freqs, int32_t nfreqs,
                       int32_t step) {
  const FourierArrays& a = fourier_arrays;
  // Headings run outside and frequencies inside, so reference n = (h - 1) x (nfreqs / step) + j:
  // with 5 frequencies, heading 2 and frequency 3 give 8. The frequency cards number themselves by
  // a running counter, so for step 1 the headings must be written in this same order. With step 6
  // and 30 list entries, 5 references per heading remain, at entries 6, 12 and so on.
  int32_t n = 0;
  for (int32_t h = 1; h <= fourier_scalars.nheadings; ++h)
    for (int32_t j = 1; j <= nfreqs / step; ++j)
      card(f, "WDRESREF",
           {real(++n), 1, 2, 1, real(h), a.headings(h), 2, real(j), freqs(j * step)});
}

// The cut counts of the three groups and the sections declared.
struct Sections {
  std::array<int32_t, 3> K{};
  int32_t declared_groups = 3;
  // Counts the declared groups alone, so the W1SFORCE table agrees with the cards written: cuts of
  // 3, 2 and 4 give 9 with three groups declared and 3 with one.
  int32_t count() const {
    int32_t n = 0;
    for (int32_t g = 0; g < declared_groups; ++g) n += K[static_cast<size_t>(g)];
    return n;
  }
};

Sections sections() {
  const FourierDataset& d = first_run();
  Sections s;
  s.K = {d.NLOAD1, d.NLOAD2, d.NLOAD3};
  // From 298 cuts on, groups 2 and 3 get neither WSECTION nor W1SFORCE cards, because both writers
  // take their loops from here.
  if (fourier_scalars.common_ncuts >= 298) s.declared_groups = 1;
  return s;
}

const rt::FArray<float, 2>& cut_points(int32_t group) {
  const FourierDataset& d = first_run();
  // Any group other than 1 or 2 gets the third list.
  return group == 1 ? d.cut_points1 : group == 2 ? d.cut_points2 : d.cut_points3;
}

void section_cards(Interface f) {
  const Sections sec = sections();
  // This number runs on across the groups, and section_force_cards counts in the same order, which
  // is what ties a force card to its section. The second identifier is 100 g + m, so the third cut
  // of group 2 is 203; groups stay distinct as long as none has more than 100 cuts.
  int32_t number = 0;
  for (int32_t g = 1; g <= sec.declared_groups; ++g) {
    const rt::FArray<float, 2>& c = cut_points(g);
    // The direction written is the unit vector of the group's axis: x for group 1, y for group 2,
    // z for group 3.
    const float ux = g == 1 ? 1.0f : 0.0f, uy = g == 2 ? 1.0f : 0.0f, uz = g == 3 ? 1.0f : 0.0f;
    for (int32_t m = 1; m <= sec.K[static_cast<size_t>(g - 1)]; ++m)
      card(f, "WSECTION",
           {1, real(++number), 1, real(100 * g + m), c(1, m), c(2, m), c(3, m), ux, uy, uz, c(1, m),
            c(2, m), c(3, m)});
  }
}

void fluid_kinematics_points(Interface f) {
  const FourierScalars& s = fourier_scalars;
  const FourierDataset& d = first_run();
  // One numbering covers both kinds of point, wave elevation first. The result cards rely on it
  // when they number off-body point n as common_nwelev + n.
  int32_t n = 0;
  for (int32_t k = 1; k <= s.common_nwelev; ++k) {
    const std::array<float, 3> p =
        body_point(d.wel_points(1, k), d.wel_points(2, k), d.wel_points(3, k));
    card(f, "WFKPOINT", {real(++n), p[0], p[1], 0.0f});
  }
  for (int32_t k = 1; k <= s.common_noffbody; ++k) {
    std::array<float, 3> p = body_point(d.off_points(1, k), d.off_points(2, k), d.off_points(3, k));
    // Coordinates are unscaled here, so the tolerance is divided by the scale: at a length scale
    // of 50 a height within 0.00002 of zero is written as exactly zero.
    if (std::fabs(p[2]) < 0.001f / s.LENGTH_SCALE) p[2] = 0.0f;
    card(f, "WFKPOINT", {real(++n), p[0], p[1], p[2]});
  }
  if (n > 0) {
    // The negative count needs the vector overload, as the other one derives a positive count from
    // the values.
    std::vector<float> rec = {-4.0f, 2, real(s.nheadings * s.NFREQS), real(n)};
    card(f, "WFLUIDKN", rec);
  }
}

void relative_motion_points(Interface f) {
  const FourierScalars& s = fourier_scalars;
  const FourierDataset& d = first_run();
  const float SL = s.LENGTH_SCALE;
  pointer_table(f, "WRMPOINT", {s.nspeeds, s.common_nrelmot});
  pointer_table(f, "W1RELMOT", {s.nspeeds, s.nheadings * s.NFREQS, s.common_nrelmot});
  // Point and reference point are both in the body frame, so their difference is the offset from
  // the reference point, scaled afterwards.
  const std::array<float, 3> r = reference_point();
  for (int32_t n = 1; n <= s.common_nrelmot; ++n) {
    const std::array<float, 3> p =
        body_point(d.rel_points(1, n), d.rel_points(2, n), d.rel_points(3, n));
    card(f, "WRMPOINT", {1, real(n), (p[0] - r[0]) * SL, (p[1] - r[1]) * SL, (p[2] - r[2]) * SL});
  }
}

void selected_panel_cards(Interface f) {
  const FourierScalars& s = fourier_scalars;
  const FourierDataset& d = first_run();
  const float SL = s.LENGTH_SCALE;
  // Bounded by the common count and also by the points the first dataset really holds, so the
  // arrays are not read past their filled part.
  for (int32_t i = 1; i <= s.common_npress && i <= d.npres_points; ++i) {
    std::vector<float> rec = {25.0f,
                              1,
                              real(i),
                              1,
                              d.pres_area(i) * SL * SL,
                              real(d.pres_panel(i)),
                              1,
                              d.pres_centroid(1, i) * SL,
                              d.pres_centroid(2, i) * SL,
                              d.pres_centroid(3, i) * SL,
                              d.pres_normal(1, i),
                              d.pres_normal(2, i),
                              d.pres_normal(3, i)};
    // The coordinate is the outer loop: four corner values of the first coordinate, then four of
    // the second and third. These 12 and the 13 words above make the count of 25.
    for (int32_t c = 1; c <= 3; ++c)
      for (int32_t k = 1; k <= 4; ++k) rec.push_back(d.pres_corners(k, c, i) * SL);
    card(f, "W1PANEL", rec);
  }
  // write_panel_cards and read_panel_count use this unit as well, so it must not stay open after
  // the panel cards.
  if (rt::is_open(geometry_unit)) (void)rt::close_unit(geometry_unit);
}

InterfaceFile& file_of(InterfaceFiles& files, Kind k) {
  return k == Kind::results ? files.results : files.load;
}

// Opens the file and stops the run on failure, so a caller that gets a view back has an open file.
Interface open_interface(InterfaceFiles& files, Kind k, const std::string& name) {
  const Interface f = interface_of(files, k);
  const rt::IoStatus st = support::open_output(unit_of(f), name);
  if (!st.ok()) {
    support::report_output_failure(print_unit, k == Kind::results ? "grfinit" : "grfinit_load", st,
                                   "Not able to open " + name);
    support::error_stop();
  }
  // Recorded only once the open succeeded. The view f points at this entry, so later messages made
  // through f show the new name.
  file_of(files, k) = {name, true};
  return f;
}

// ---- Frequency selection of the result cards ----

struct Selection {
  // Positions in the frequency-ordered entry list, not columns of the result arrays; slots()
  // translates them.
  int32_t i1 = 1, i2 = 1;
  // A single entry is chosen by naming it twice with half weights, since 0.5 z + 0.5 z = z, so
  // combine needs no special case.
  float w1 = 0.5f, w2 = 0.5f;
};

// The selection of output frequency j (of nout, omega) among the group's n
// entries: interpolation for linear runs, the next unmatched exact
// frequency for nonlinear ones; where none qualifies the previous selection
// stays, and at the group's first frequency the nearest entry is taken.
void select_frequency(int32_t j, int32_t nout, float omega, int32_t n, bool linear,
                      std::vector<int32_t>& matched, Selection& sel) {
  const rt::FArray<float, 1>& wf = fourier_arrays.entry_omega;
  if (linear) {
    // The first and last output frequencies take the end entries whatever omega is. With a single
    // output frequency this first test wins and entry 1 is used.
    if (j == 1) {
      sel = {1, 1, 0.5f, 0.5f};
      return;
    }
    if (j == nout) {
      sel = {n, n, 0.5f, 0.5f};
      return;
    }
    // Needs ascending entries. With entries 0.4, 0.6, 0.8 and omega 0.65, p = 2 and t = 0.25,
    // giving weights 0.75 and 0.25. An omega equal to an entry falls in the interval that starts
    // there, with weights 1 and 0.
    for (int32_t p = 1; p <= n - 1; ++p)
      if (omega < wf(p + 1)) {
        const float t = (omega - wf(p)) / (wf(p + 1) - wf(p));
        sel = {p, p + 1, 1.0f - t, t};
        return;
      }
    // At or above the last entry no interval qualifies, and sel keeps what the previous frequency
    // chose.
    return;
  }
  // Compares floats for exact equality, so both lists must hold the identical value. The matched
  // list gives repeated frequencies successive entries: with entries 0.5, 0.5, 0.7, two outputs of
  // 0.5 take entries 1 and 2.
  for (int32_t p = 1; p <= n; ++p)
    if (wf(p) == omega && std::find(matched.begin(), matched.end(), p) == matched.end()) {
      sel = {p, p, 0.5f, 0.5f};
      matched.push_back(p);
      return;
    }
  // The nearest entry is not added to matched, so a later output frequency can still claim it
  // exactly. On a tie the lower entry stays, because the comparison is strict.
  if (j == 1) {
    int32_t best = 1;
    for (int32_t p = 2; p <= n; ++p)
      if (std::fabs(wf(p) - omega) < std::fabs(wf(best) - omega)) best = p;
    sel = {best, best, 0.5f, 0.5f};
  }
}

// Weighting real and imaginary parts can lower the amplitude when phases differ: 1 and i at half
// weights give 0.5 + 0.5i, amplitude 0.707. INTER = 1 goes through interpolate_polar instead.
complex_f combine(complex_f z1, complex_f z2, const Selection& sel) {
  if (fourier_scalars.INTER == 1) return interpolate_polar(z1, z2, sel.w1, sel.w2);
  return sel.w1 * z1 + sel.w2 * z2;
}

// The slots of the selection.
struct Slots {
  int32_t c1, c2;
};

// entry_column maps a frequency-ordered entry to the column where its results are stored; using an
// entry number directly as a column could read another frequency's results.
Slots slots(const Selection& sel) {
  const rt::FArray<int32_t, 1>& col = fourier_arrays.entry_column;
  return {col(sel.i1), col(sel.i2)};
}

// Channel ch of a (channels, columns) transfer-function array at the selection.
complex_f at(const rt::FArray<complex_f, 2>& z, int32_t ch, const Slots& c, const Selection& sel) {
  return combine(z(ch, c.c1), z(ch, c.c2), sel);
}

void push(std::vector<float>& rec, complex_f z, float scale = 1.0f) {
  rec.push_back(z.real() * scale);
  rec.push_back(z.imag() * scale);
}

// W1MOTION of the selection: rotations to radians, divided by rotation_divisor.
void motion_card(Interface f, int32_t s, int32_t r, const Slots& c, const Selection& sel,
                 float rotation_divisor) {
  std::vector<float> rec = {16.0f, real(s), real(r), 1};
  for (int32_t m = 1; m <= 6; ++m) {
    const complex_f z = at(fourier_arrays.motion_rao, m, c, sel);
    // Modes 1 to 3 are translations and go out unchanged; modes 4 to 6 are in degrees, so 18 with
    // divisor 1 becomes about 0.314.
    if (m <= 3) {
      push(rec, z);
      continue;
    }
    rec.push_back((fourier_scalars.pi * z.real()) / 180.0f / rotation_divisor);
    rec.push_back((fourier_scalars.pi * z.imag()) / 180.0f / rotation_divisor);
  }
  card(f, "W1MOTION", rec);
}

// The flag alone is not enough, since the array may not have been allocated.
bool motions_on() {
  return fourier_scalars.do_motion_means && fourier_arrays.motion_rao.allocated();
}

void section_force_cards(Interface f, int32_t s, int32_t r, const Slots& c, const Selection& sel) {
  const FourierArrays& a = fourier_arrays;
  const Sections sec = sections();
  // Must advance exactly as in section_cards, over the same groups and cuts.
  int32_t number = 0;
  for (int32_t g = 1; g <= sec.declared_groups; ++g)
    for (int32_t m = 1; m <= sec.K[static_cast<size_t>(g - 1)]; ++m) {
      std::vector<float> rec = {17.0f, real(s), real(++number), real(r), 1};
      for (int32_t k = 1; k <= 6; ++k)
        push(rec, combine(a.gload_res(g, k, m, c.c1), a.gload_res(g, k, m, c.c2), sel));
      card(f, "W1SFORCE", rec);
    }
}

// Writes what the run kind and the allocated arrays allow for one heading and frequency, r being
// the running reference number. Motions belong to kind 3 and exciting forces to kind 2; the other
// cards depend on counts and arrays alone.
void result_cards_of_frequency(Interface f, int32_t s, int32_t r, int32_t kind,
                               const Selection& sel) {
  const FourierScalars& sc = fourier_scalars;
  const FourierArrays& a = fourier_arrays;
  const Slots c = slots(sel);
  if (kind == 3 && motions_on()) motion_card(f, s, r, c, sel, 1.0f);
  if (kind == 2 && sc.do_rigid_motions && a.exc_force.allocated()) {
    std::vector<float> rec = {16.0f, real(s), real(r), 1};
    for (int32_t m = 1; m <= 6; ++m) push(rec, at(a.exc_force, m, c, sel));
    card(f, "W1EXFORC", rec);
  }
  if (sc.common_ncuts > 0 && a.gload_res.allocated()) section_force_cards(f, s, r, c, sel);
  if (sc.common_nrelmot > 0 && a.relmot_res.allocated())
    for (int32_t n = 1; n <= sc.common_nrelmot; ++n) {
      std::vector<float> rec = {11.0f, real(s), real(r), real(n), 1, 0, 0, 0, 0};
      push(rec, at(a.relmot_res, n, c, sel));
      card(f, "W1RELMOT", rec);
    }
  if (sc.common_nwelev > 0 && a.welev_res.allocated()) {
    // Elevation times density and gravity gives the pressure that the fluid kinematics card
    // carries.
    const float rho_g = first_run().DENSITY * first_run().GRAV;
    for (int32_t n = 1; n <= sc.common_nwelev; ++n) {
      std::vector<float> rec = {12.0f, real(r), real(n), 1};
      // Each point has two channels and the second is used: point 3 reads channel 6.
      push(rec, at(a.welev_res, 2 * n, c, sel), rho_g);
      // Six words are filled so far; zeros bring the record to its declared 12, the length the
      // off-body points use too.
      rec.resize(12, 0.0f);
      card(f, "WFLUIDKN", rec);
    }
  }
  if (sc.common_noffbody > 0 && a.offbody_res.allocated())
    for (int32_t n = 1; n <= sc.common_noffbody; ++n) {
      std::vector<float> rec = {12.0f, real(r), real(sc.common_nwelev + n), 1};
      // Each point has four channels, and the fourth goes out ahead of the first three: point 2
      // writes channel 8, then 5, 6 and 7.
      push(rec, at(a.offbody_res, 4 * (n - 1) + 4, c, sel));
      for (int32_t k = 1; k <= 3; ++k) push(rec, at(a.offbody_res, 4 * (n - 1) + k, c, sel));
      card(f, "WFLUIDKN", rec);
    }
  if (sc.common_npress > 0 && a.prpoint_res.allocated())
    for (int32_t i = 1; i <= sc.common_npress; ++i) {
      std::vector<float> rec = {10.0f, real(s), real(r), real(i), 0, 1};
      push(rec, at(a.prpoint_res, i, c, sel));
      rec.push_back(real(i));
      rec.push_back(1);
      card(f, "W1PANPRE", rec);
    }
  // Drift forces come from the column of the first selected entry, without interpolation, and only
  // for modes 1, 2 and 6.
  if (sc.INFWADD > 0 && a.drift_force.allocated())
    card(
        f, "W2HDRIFT",
        {real(s), real(r), a.drift_force(c.c1, 1), a.drift_force(c.c1, 2), a.drift_force(c.c1, 6)});
}

// The added-mass, damping, mass and restoring matrices of a forced group.
void matrix_cards(Interface f, int32_t n, const std::array<int32_t, 6>& mode_start) {
  const FourierScalars& s = fourier_scalars;
  const FourierArrays& a = fourier_arrays;
  if (!a.added_mass.allocated() || !a.damping.allocated() || s.nmodes <= 0) return;
  // The n entries cover all modes, so 30 entries of 6 modes are 5 frequencies.
  const int32_t nf = n / s.nmodes;
  // Numbers the matrices through the whole call: 5 frequencies give 5 added-mass, 5 damping, one
  // mass and one restoring matrix, 12 in all.
  int32_t m = 0;
  auto matrix_card = [&](float freq_number, float type, const float* M) {
    std::vector<float> rec = {42.0f, real(++m), 1, 1, freq_number, type};
    rec.insert(rec.end(), M, M + 36);
    card(f, "W1MATRIX", rec);
  };
  for (const rt::FArray<float, 3>* coef : {&a.added_mass, &a.damping}) {
    const float type = coef == &a.added_mass ? 12.0f : 21.0f;
    for (int32_t j = 1; j <= nf; ++j) {
      std::array<float, 36> M{};
      for (int32_t k = 1; k <= 6; ++k)
        for (int32_t i = 1; i <= 6; ++i) {
          // Each mode's entries lie in a block of consecutive columns: a start of 10 and frequency
          // 3 give column 13. A column outside the array leaves zeros in the matrix.
          const int32_t col = mode_start[static_cast<size_t>(k - 1)] + j;
          // Stored column by column, as the transfer and the card expect: row 2 of column 3 is
          // element 13.
          M[static_cast<size_t>((i - 1) + 6 * (k - 1))] =
              col >= 1 && col <= coef->extent(2) ? (*coef)(i, col, k) : 0.0f;
        }
      matrix_card(real(j), type, M.data());
    }
  }
  const std::array<float, 3> r = reference_point();
  for (const rt::FArray<float, 2>* source :
       {&first_run().mass_matrix, &first_run().restoring_matrix}) {
    // A copy, because the transfer below overwrites its matrix and the dataset must keep its own.
    std::array<float, 36> M{};
    for (int32_t k = 1; k <= 6; ++k)
      for (int32_t i = 1; i <= 6; ++i)
        M[static_cast<size_t>((i - 1) + 6 * (k - 1))] = (*source)(i, k);
    int32_t status = 0;
    transfer_matrix_to_point(r[0], r[1], r[2], 0.0f, 0.0f, 0.0f, M.data(), status);
    if (status != 0) stop_card_failure(f);
    // Mass and restoring matrices hold for all frequencies and carry frequency number 0.
    matrix_card(0.0f, source == &first_run().mass_matrix ? 11.0f : 31.0f, M.data());
  }
}

void load_cards_of_frequency(Interface f, int32_t s, int32_t r, int32_t kind,
                             const Selection& sel) {
  const FourierScalars& sc = fourier_scalars;
  const FourierArrays& a = fourier_arrays;
  // Results are per unit wave amplitude and time is unscaled, so a force scales with SM, a moment
  // with SM x SL, a pressure with SM / SL^2, and a rotation with 1 / SL, which is why the motion
  // card gets SL as its divisor.
  const float SL = sc.LENGTH_SCALE, SM = sc.MASS_SCALE;
  const Slots c = slots(sel);
  if ((kind == 1 || kind == 3) && motions_on()) motion_card(f, s, r, c, sel, SL);
  if (sc.npanels > 0 && a.panel_res.allocated()) {
    std::vector<float> rec;
    for (int32_t i = 1; i <= sc.npanels; ++i) {
      // Panel records are numbered through all references: with 1000 panels, reference 3 and panel
      // 5 give 2005. This npanels is the count grfinit_load stored.
      rec = {10.0f, real((r - 1) * sc.npanels + i), real(r), real(s), 1, 1};
      push(rec, at(a.panel_res, i, c, sel), SM / (SL * SL));
      rec.push_back(real(i));
      rec.push_back(1);
      card(f, "W1PANPRE", rec);
    }
  }
  if (sc.common_nptforce > 0 && a.ptforce_res.allocated())
    for (int32_t n = 1; n <= sc.common_nptforce; ++n) {
      std::vector<float> rec = {12.0f, real(s), real(r), real(n), 1, 1};
      for (int32_t k = 1; k <= 3; ++k) push(rec, at(a.ptforce_res, 3 * (n - 1) + k, c, sel), SM);
      card(f, "W1POIFOR", rec);
    }
  if (sc.common_ndllforce > 0 && a.dllforce_res.allocated())
    for (int32_t n = 1; n <= sc.common_ndllforce; ++n) {
      std::vector<float> rec = {18.0f, real(s), real(r), real(n), 1, 1};
      for (int32_t k = 1; k <= 6; ++k)
        push(rec, at(a.dllforce_res, 6 * (n - 1) + k, c, sel), k <= 3 ? SM : SM * SL);
      card(f, "W1POIFOR", rec);
    }
}

// The frequency walk both writers share.
template <typename CardsOfFrequency>
void walk_output_frequencies(const rt::FArray<float, 1>& freqs, int32_t nout, int32_t n, int32_t R,
                             CardsOfFrequency cards_of_frequency) {
  // Without entries no selection is valid, and the default one would read entry 1.
  if (n < 1) return;
  const bool linear = first_run().ILIN == 0;
  // Both live for the whole walk: matched keeps an entry from being used twice, and sel carries
  // the previous choice to a frequency that finds none.
  std::vector<int32_t> matched;
  Selection sel;
  for (int32_t j = 1; j <= nout; ++j) {
    select_frequency(j, nout, freqs(j), n, linear, matched, sel);
    cards_of_frequency(R + j, sel);
  }
}

void end_file(InterfaceFiles& files, Kind k) {
  const Interface f = interface_of(files, k);
  // The close call acts on the current file, so the selection has to precede both the end card and
  // the close.
  select_file(f);
  std::vector<float> rec = {4.0f, 2.0f, 0.0f, 0.0f};
  card(f, "IEND", rec);
  int32_t flag = 0;
  support::CLOS73(0, flag);
  if (flag != 0) {
    (void)rt::write_list(print_unit, "ERROR: Error closing QIF file " + file_name(f));
    support::error_stop();
  }
  file_of(files, k).open = false;
}

}  // namespace

complex_f interpolate_polar(complex_f z1, complex_f z2, float w1, float w2) {
  complex_f result;
  input::interpolate_amp_phase(result, z1, z2, w1, w2);
  return result;
}

// Fills T, 36 floats stored by column, with the blocks [R, R P; 0, R]. Applied to a motion (u, w)
// it gives R (u + w x r) and R w, with r = (x, y, z).
void rigid_transfer_matrix(float x, float y, float z, float a1, float a2, float a3, float* T,
                           int32_t& status) {
  status = 0;
  auto at = [T](int i, int j) -> float& { return T[(i - 1) + 6 * (j - 1)]; };
  std::fill(T, T + 36, 0.0f);
  float R[3][3];
  support::frame_rotation(a1, a2, a3, R);
  // P w equals the cross product w x r: a unit rotation about z with r = (2, 0, 0) gives a
  // translation of 2 along y.
  const float P[3][3] = {{0.0f, z, -y}, {-z, 0.0f, x}, {y, -x, 0.0f}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      at(i, j) = R[i - 1][j - 1];
      at(i + 3, j + 3) = R[i - 1][j - 1];
      float rp = 0.0f;
      for (int k = 0; k < 3; ++k) rp += R[i - 1][k] * P[k][j - 1];
      at(i, j + 3) = rp;
    }
}

// Replaces M in place by Ti^T M Ti, a form that keeps a symmetric matrix symmetric. M is
// overwritten whatever status says, so callers must test status before using it.
void transfer_matrix_to_point(float x, float y, float z, float a1, float a2, float a3, float* M,
                              int32_t& status) {
  float T[36], Ti[36];
  rigid_transfer_matrix(x, y, z, a1, a2, a3, T, status);
  support::reorder_matrix_record(T, Ti, status);
  // Holds M Ti apart, because each element of that product needs a full row of the unchanged M.
  float MT[36];
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      float v = 0.0f;
      for (int k = 0; k < 6; ++k) v += M[i + 6 * k] * Ti[k + 6 * j];
      MT[i + 6 * j] = v;
    }
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      float v = 0.0f;
      for (int k = 0; k < 6; ++k) v += Ti[k + 6 * i] * MT[k + 6 * j];
      M[i + 6 * j] = v;
    }
}

// Reads the first number of the first run's "_geo" file. On a missing file, an unreadable number
// or a negative one it returns false and leaves npanels untouched.
bool read_panel_count(int32_t& npanels) {
  const FourierDataset& first = fourier_datasets[0];
  rt::OpenSpec spec;
  spec.file = std::string(rt::trim_right(first.FILEPR)) + "_geo";
  spec.status = rt::FileStatus::Old;
  spec.action = rt::Action::Read;
  if (!rt::open_unit(geometry_unit, spec).ok()) return false;
  int32_t n = 0;
  const bool ok = rt::read_list(geometry_unit, n).ok() && n >= 0;
  (void)rt::close_unit(geometry_unit);
  if (ok) npanels = n;
  return ok;
}

void grfinit(InterfaceFiles& files, const std::string& run_name) {
  const FourierScalars& s = fourier_scalars;
  const FourierDataset& d = first_run();
  const float SL = s.LENGTH_SCALE;
  const Interface f =
      open_interface(files, Kind::results, std::string(rt::trim_right(run_name)) + "G1.QIF");
  select_file(f);
  identity_cards(f);
  // Unit scales: this file's gravity, density and depth stay in the run's own units, unlike the
  // load file's.
  global_definition(f, 1.0f, 1.0f);
  for (int32_t k = 1; k <= s.nspeeds; ++k)
    card(f, "WBODCON",
         {real(k), 1, 1, 1, real(k), -speed_groups[static_cast<size_t>(k - 1)].speed});
  body_card(f, 1.0f);
  const std::array<float, 3> r = reference_point();
  card(f, "WMRPOINT", {1, r[0] * SL, r[1] * SL, r[2] * SL});
  // In a forced-oscillation run the list holds an entry for each mode at each frequency, so
  // references take one in nmodes.
  const int32_t step = d.run_kind == 1 && s.nmodes > 0 ? s.nmodes : 1;
  result_references(f, fourier_arrays.outfreqs, s.NFREQS, step);
  if (rt::trim_right(d.FILEPRESS) != "0") selected_panel_cards(f);
  fluid_kinematics_points(f);
  if (s.common_nrelmot > 0) relative_motion_points(f);
  // Each heading with each frequency is one reference, and the tables are sized by their product.
  const int32_t nhf = s.nheadings * s.NFREQS;
  if (s.common_npress > 0) pointer_table(f, "W1PANPRE", {s.nspeeds, nhf, s.common_npress});
  if (d.run_kind == 2) pointer_table(f, "W1EXFORC", {s.nspeeds, nhf});
  if (d.run_kind == 3) pointer_table(f, "W1MOTION", {s.nspeeds, nhf});
  if (s.INFWADD == 1) pointer_table(f, "W2HDRIFT", {s.nspeeds, nhf});
  if (s.common_ncuts != 0) {
    section_cards(f);
    // Uses the count of declared sections rather than common_ncuts, to match the cards
    // section_cards wrote.
    pointer_table(f, "W1SFORCE", {s.nspeeds, sections().count(), nhf});
  }
}

void grfinit_load(InterfaceFiles& files, const std::string& load_stem, int32_t& status) {
  const FourierScalars& s = fourier_scalars;
  const FourierDataset& d = first_run();
  const float SL = s.LENGTH_SCALE;
  status = 0;
  const Interface f =
      open_interface(files, Kind::load, std::string(rt::trim_right(load_stem)) + "G1.QIF");
  select_file(f);
  identity_cards(f);
  pointer_table(f, "WGLOBDEF", {});
  global_definition(f, SL, s.MASS_SCALE);
  pointer_table(f, "WBODCON", {s.nspeeds});
  pointer_table(f, "WBODY", {s.nspeeds});
  // One table serves both kinds of load point; when both are present its extent follows the
  // ndllforce count.
  pointer_table(f, "W1POINT",
                {s.nspeeds, s.common_ndllforce > 0 ? s.common_ndllforce : s.common_nptforce, 1});
  for (int32_t k = 1; k <= s.nspeeds; ++k) {
    card(f, "WBODCON",
         {real(k), 1, 1, 1, real(k), -speed_groups[static_cast<size_t>(k - 1)].speed * SL});
    body_card(f, real(k));
    for (int32_t n = 1; n <= s.common_nptforce && n <= d.nptforce_points; ++n) {
      std::array<float, 3> p = {d.ptforce_points(1, n), d.ptforce_points(2, n),
                                d.ptforce_points(3, n)};
      // The last two points are written as stored, without the frame change: of 5 points, 1 to 3
      // are transformed.
      if (n <= d.nptforce_points - 2) p = body_point(p[0], p[1], p[2]);
      card(f, "W1POINT", {real(k), real(n), 1, p[0], p[1], p[2], 0});
    }
    for (int32_t n = 1; n <= s.common_ndllforce && n <= d.ndll_forces; ++n)
      card(f, "W1POINT",
           {real(k), real(n), 1, d.dll_points(1, n), d.dll_points(2, n), d.dll_points(3, n),
            real(d.dll_flags(n))});
  }
  result_references(f, fourier_arrays.outfreqs_load, s.NFREQS_LOAD, 1);

  int32_t n = 0, geo_status = 0;
  support::write_panel_cards(std::string(rt::trim_right(d.FILEPR)) + "_geo", geometry_unit, SL, n,
                             geo_status);
  // A geometry file that cannot be opened ends the load file but not the run: the output is
  // dropped, and the cleared open flag makes later write_load_cards calls return at once. Any
  // other failure stops the run.
  if (geo_status == -1) {
    (void)rt::write_list(print_unit, "ERROR: Error opening geometry file in grfinit");
    support::drop_output(load_interface_unit);
    files.load.open = false;
    status = -1;
    return;
  }
  if (geo_status != 0) {
    (void)rt::write_list(print_unit, "ERROR: Error writing to load output file " + file_name(f));
    support::error_stop();
  }
  // Stored globally because load_cards_of_frequency needs it for its panel loop and numbering, so
  // this must precede the first load cards.
  fourier_scalars.npanels = n;
  const int32_t nhf = s.nheadings * s.NFREQS_LOAD;
  if (s.common_nptforce > 0) pointer_table(f, "W1POIFOR", {s.nspeeds, nhf, s.common_nptforce});
  if (s.common_ndllforce > 0) pointer_table(f, "W1POIFOR", {s.nspeeds, nhf, s.common_ndllforce});
}

void write_result_cards(const InterfaceFiles& files, int32_t ispeed, int32_t& card_counter,
                        int32_t nentries, int32_t run_kind,
                        const std::array<int32_t, 6>& mode_start) {
  // With the file closed, card_counter is left as it was.
  if (!files.results.open) return;
  const FourierScalars& s = fourier_scalars;
  const Interface f = interface_of(files, Kind::results);
  select_file(f);
  walk_output_frequencies(fourier_arrays.outfreqs, s.NFREQS, nentries, card_counter,
                          [&](int32_t r, const Selection& sel) {
                            result_cards_of_frequency(f, ispeed, r, run_kind, sel);
                          });
  if (run_kind == 1) matrix_cards(f, nentries, mode_start);
  // Advances by the full list even when the group had no entries and nothing was written, so later
  // headings keep their numbers: with 5 frequencies the first call uses 1 to 5 and the second 6 to
  // 10.
  card_counter += s.NFREQS;
}

void write_load_cards(const InterfaceFiles& files, int32_t ispeed, int32_t& card_counter,
                      int32_t nentries, int32_t run_kind) {
  if (!files.load.open) return;
  const FourierScalars& s = fourier_scalars;
  const Interface f = interface_of(files, Kind::load);
  select_file(f);
  walk_output_frequencies(fourier_arrays.outfreqs_load, s.NFREQS_LOAD, nentries, card_counter,
                          [&](int32_t r, const Selection& sel) {
                            load_cards_of_frequency(f, ispeed, r, run_kind, sel);
                          });
  // Steps by the load file's own frequency count, so the two files need separate counters.
  card_counter += s.NFREQS_LOAD;
}

void close_interface_files(InterfaceFiles& files) {
  if (files.results.open) end_file(files, Kind::results);
  if (files.load.open) end_file(files, Kind::load);
  // Clears names and flags, so a second call finds nothing open and writes nothing.
  files = {};
}

}  // namespace tavik::fourier

/*
 * Writes the interface file as a sequence of named cards, first the definition cards of the whole
 * run and then the load cards of one snapshot per call. Nearly all cards pass through put_card,
 * which refuses values that are not finite and adds the count word. The numbers come from the
 * picked records in snapshot_run_data, are scaled here to the units of the structural model, and
 * so must be picked before write_snapshot_cards is called. open_snapshot_qif has to run first,
 * because it opens the unit and sets the panel count that the pressure cards loop over.
 */
#include "snapshots/snapshot_qif.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "snapshots/line_loads.hpp"
#include "snapshots/snapshot_run_data.hpp"
#include "support/datafile/packed_text.hpp"
#include "support/results/body_cards.hpp"
#include "support/results/interface_cards.hpp"
#include "support/results/pointer_tables.hpp"
#include "support/results/record_writers.hpp"
#include "support/results/result_files.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::snapshots {

namespace {

// Degrees to radians: 90 becomes about 1.5708.
constexpr float deg = pi / 180.0f;
constexpr size_t title_length = 72;

// Makes the interface file the current output of the data-group layer.
bool select_qif() {
  // PRES73 and PTAB73 are given no unit, so the file has to be selected here before cards are
  // written.
  int32_t zero = 0, unit = qif_unit, flag = 0;
  support::SRES73(zero, "DEFAULT", unit, "FORMATTED", 0, flag);
  return flag == 0;
}

// One card: the count word, then the values. The flag of the record writer;
// a card holding a value that is no finite number (a scale, an overflow) is
// not written: its failure is reported naming the card and the snapshot.
int32_t put_card(std::string_view name, std::vector<float> values) {
  SnapshotRunData& d = snapshot_run_data;
  if (!std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); })) {
    (void)rt::write_list(
        print_unit,
        "ERROR: The card " + std::string(name) +
            (d.isnap > 0 ? " of snapshot " + std::to_string(d.isnap) + " at " +
                               std::string(rt::trim(rt::list_directed_value(d.snap_time))) + " s"
                         : std::string(" of the file's head")) +
            " holds a value that is no finite number.");
    // The flag stays set until the run record is reset; the callers use it to turn the plain write
    // failure into -3503.
    d.card_not_finite = true;
    return -1;
  }
  // The count word counts itself: the four values of IDENT go out as 5, 1, 1, 0, 0.
  values.insert(values.begin(), static_cast<float>(values.size() + 1));
  int32_t n = static_cast<int32_t>(values.size()), flag = 0;
  support::PRES73(name, n, values, n, flag);
  return flag;
}

float as_real(int32_t v) {
  return static_cast<float>(v);
}

// Writes the head of the file in a fixed order and stops at the first card that fails. The result
// is 0 or -101; open_snapshot_qif refines it when a value was not finite.
int32_t write_definition_cards(std::string_view title, std::span<const float> times) {
  const SnapshotRunData& d = snapshot_run_data;
  const float SL = d.SC_LEN, SM = d.SC_MAS;
  // Which flags are failures differs by card: the title, constants, body and
  // pointer tables fail on any flag, the others on a negative one.
  auto failed_any = [](int32_t flag) { return flag != 0; };
  auto failed_negative = [](int32_t flag) { return flag < 0; };

  if (failed_negative(put_card("IDENT", {1, 1, 0, 0}))) return -101;

  const SnapshotIdentity id = snapshots_ident();
  int32_t lines = 0, status = 0;
  support::WRDATE(qif_unit, true, rt::fixed(id.name, 13), id.version, id.date, lines, status);
  if (status < 0) return -101;

  std::string text = rt::fixed(title, title_length);
  std::array<int32_t, support::max_packed_words> words{};
  int32_t nchar = 0, nwords = 0;
  support::TXPK73(text, nchar, words, nwords, 1);
  // Four leading values, then the title as packed words. The words are copied bit by bit into
  // floats, since a numeric conversion would change the characters they hold.
  std::vector<float> text_card = {1, 0, 1, static_cast<float>(title_length)};
  for (int32_t k = 0; k < nwords; ++k)
    text_card.push_back(std::bit_cast<float>(words[static_cast<size_t>(k)]));
  if (failed_any(put_card("TEXT", text_card))) return -101;

  const input::TavikInp& inp = d.inp;
  // With SL = 1000 and SM = 0.001 (metres and kilograms to millimetres and tonnes), gravity 9.81
  // becomes 9810 and density 1025 becomes 1.025e-9.
  if (failed_any(put_card("WGLOBDEF", {inp.GRAV * SL, inp.DENSITY * SM / (SL * SL * SL), 0})))
    return -101;
  if (failed_negative(put_card("WBODCON", {1, 1, 1, 1, 1, -inp.SPEEDX}))) return -101;

  support::BodyParticulars body;
  body.length = d.par_length;
  body.mass = d.par_mass;
  // read_ship_parameters fills area 1 with the wetted area and area 2 with the waterplane area;
  // likewise point 1 is the centre of buoyancy and point 2 the centre of gravity.
  body.wetted_area = d.par_area_1;
  body.waterplane_area = d.par_area_2;
  body.volume = d.par_volume;
  body.cog = {d.par_point_2[0], d.par_point_2[1], d.par_point_2[2]};
  body.cob = {d.par_point_1[0], d.par_point_1[1], d.par_point_1[2]};
  body.mrp = {d.XMTN, d.YMTN, d.ZMTN};
  const std::array<float, 31> wbody = support::body_card_values(1, body, d.ssg.placement, SL, SM);
  if (failed_any(put_card("WBODY", std::vector<float>(wbody.begin(), wbody.end())))) return -101;

  // The position in times becomes the snapshot number that the load cards repeat as isnap, so
  // times must be in its final order here.
  for (size_t i = 1; i <= times.size(); ++i) {
    const float k = static_cast<float>(i);
    if (failed_negative(put_card("WDRESREF", {k, 1, 1, 3, k, times[i - 1]}))) return -101;
  }

  if (d.npoint_force > 0) {
    int32_t flag = 0;
    support::PTAB73("W1POINT", std::vector<int32_t>{1, d.npoint_force}, 2, flag);
    if (failed_any(flag)) return -101;
    // With four points, 1 and 2 are moved to the body frame and 3 and 4 are written as they stand.
    for (int32_t j = 1; j <= d.npoint_force; ++j) {
      float x = d.point_force_positions(1, j), y = d.point_force_positions(2, j),
            z = d.point_force_positions(3, j);
      // The rudders stand in the sheet file's frame; the roll-couple points
      // are body-frame points already.
      if (j <= d.npoint_force - 2) support::to_body_frame(d.ssg.placement, x, y, z);
      if (failed_negative(put_card("W1POINT", {1, as_real(j), 1, x, y, z}))) return -101;
    }
  }
  return 0;
}

// Sets d.npanel as well as copying the geometry, so it has to precede the first pressure_cards
// call. Status -1 and -2 become -100, any other negative status becomes -101.
int32_t write_panel_geometry() {
  SnapshotRunData& d = snapshot_run_data;
  const std::string name = std::string(rt::trim_right(d.inp.FILEPR)) + "_geo";
  input::check_input_exists(name, print_unit);
  int32_t status = 0;
  support::write_panel_cards(name, panel_geometry_unit, d.SC_LEN, d.npanel, status);
  if (status == -1 || status == -2) return -100;
  if (status < 0) return -101;
  return 0;
}

// --- load cards ------------------------------------------------------------------

int32_t motion_cards(int32_t isnap) {
  const SnapshotRunData& d = snapshot_run_data;
  const float i = as_real(isnap), SL = d.SC_LEN;
  // Each of the three records holds three translations followed by three rotations.
  const std::vector<float>& m = d.motion.picked.values;
  const std::vector<float>& v = d.velocity.picked.values;
  const std::vector<float>& a = d.acceleration.picked.values;
  // The translations are written as picked; velocities and accelerations
  // are scaled, every rotation goes to radians.
  if (put_card("W1MOTION", {1, i, 0, m[0], m[1], m[2], m[3] * deg, m[4] * deg, m[5] * deg}) != 0 ||
      put_card("W1VELOCI", {1, i, 0, v[0] * SL, v[1] * SL, v[2] * SL, v[3] * deg, v[4] * deg,
                            v[5] * deg}) != 0 ||
      put_card("W1ACCELE",
               {1, i, 0, a[0] * SL, a[1] * SL, a[2] * SL, a[3] * deg, a[4] * deg, a[5] * deg}) != 0)
    return -101;
  return 0;
}

int32_t pressure_cards(int32_t isnap) {
  const SnapshotRunData& d = snapshot_run_data;
  // Pressure is mass over length and time squared, so it scales by SM / SL: with SM = 0.001 and SL
  // = 1000, 100000 Pa becomes 0.1 N/mm2.
  const float sp = d.SC_MAS / d.SC_LEN;
  const std::vector<float>& P = d.pressure.picked.values;
  // One card, with the first panel's pressure, stands for the whole file. Later snapshots write
  // none, which fits pick_snapshot_records asking for pressures only at snapshot 1 in this mode.
  if (d.inp.IRESTYP == 3) {
    if (isnap == 1 && !P.empty() && put_card("W1PANPRE", {1, 1, 1, 1, 0, P[0] * sp, 1, 1}) != 0)
      return -101;
    return 0;
  }
  const float i = as_real(isnap);
  for (int32_t p = 1; p <= d.npanel; ++p) {
    // Cards are numbered through all snapshots: with 1000 panels, panel 5 of snapshot 3 is record
    // 2005. The product is formed in 64 bits so that many snapshots of a large mesh do not
    // overflow.
    const float record = static_cast<float>(int64_t{isnap - 1} * d.npanel + p);
    if (put_card("W1PANPRE",
                 {record, i, 1, 1, 0, P[static_cast<size_t>(p - 1)] * sp, as_real(p), 1}) != 0)
      return -101;
  }
  return 0;
}

int32_t point_force_cards(int32_t isnap) {
  const SnapshotRunData& d = snapshot_run_data;
  // Force is mass times length over time squared, hence SM * SL.
  const float sf = d.SC_MAS * d.SC_LEN, i = as_real(isnap);
  const std::vector<float>& F = d.point_force.picked.values;
  for (int32_t j = 1; j <= d.npoint_force; ++j) {
    const size_t k = 3 * static_cast<size_t>(j - 1);
    if (put_card("W1POIFOR", {1, i, as_real(j), 1, 0, F[k] * sf, F[k + 1] * sf, F[k + 2] * sf}) !=
        0)
      return -101;
  }
  return 0;
}

int32_t morison_element_cards(int32_t isnap) {
  const SnapshotRunData& d = snapshot_run_data;
  const MorisonTable& m = d.morison;
  const float i = as_real(isnap), SL = d.SC_LEN, SM = d.SC_MAS;
  // Two-node beams get one card per Morison element, so a beam of several segments gets several
  // cards; three-node beams get one card for all their segments together.
  if (m.mor_elem_kind == 0) {
    for (int32_t e = 1; e <= m.n_mor_elem; ++e) {
      float a = 0, b = 0;
      loaded_part_distances(e, a, b);
      // The load is uniform over the wet part, so the same q stands twice in the card.
      const std::array<float, 3> q = two_node_line_load(e, first_load, SM);
      if (put_card("BELOAD1", {i, 1, 0, 1, as_real(m.beam_element(e)), a * SL, b * SL, 6, 0, q[0],
                               q[1], q[2], q[0], q[1], q[2], 0}) != 0)
        return -101;
    }
  } else if (m.mor_elem_kind == 1) {
    // Steps from the first segment of one beam to the first of the next: counts 3, 3, 3, 2, 2 give
    // c = 1 and 4. A count below 1 would never end the loop, which is why check_morison_table must
    // have accepted the table.
    for (int32_t c = 1; c <= m.n_mor_elem; c += m.segment_count(c)) {
      const std::array<float, 9> q = member_line_loads(c, m.segment_count(c));
      std::vector<float> values = {i, 1, 0, 1, as_real(m.beam_element(c)), 9, 0, 0, 0};
      for (float v : q) values.push_back(v * SM);
      if (put_card("BELLO2", values) != 0) return -101;
    }
  }
  return 0;
}

int32_t node_load_cards(int32_t isnap) {
  const SnapshotRunData& d = snapshot_run_data;
  // Moments carry one more length than forces, hence the separate factor sm.
  const float i = as_real(isnap), sf = d.SC_MAS * d.SC_LEN, sm = sf * d.SC_LEN;
  // The Morison nodes' loads are picked only while the Morison series is read.
  if (d.morison_series_on()) {
    // Only the first three of a node's six values are written, as forces; the moments go out as
    // zero.
    const std::vector<float>& N = d.morison_nodes.picked.values;
    for (int32_t j = 1; j <= d.morison.n_mor_node; ++j) {
      const size_t k = 6 * static_cast<size_t>(j - 1);
      if (put_card("BNLOAD", {i, 1, 0, 0, as_real(d.morison.node_number(j)), 6, N[k] * sf,
                              N[k + 1] * sf, N[k + 2] * sf, 0, 0, 0}) != 0)
        return -101;
    }
  }
  // Auxiliary and DLL forces share one layout, six values per point with forces first and moments
  // after. They are written even when the Morison series itself is not read.
  for (auto [on, table, buffers] : {std::tuple{d.aux_force_on, &d.aux_points, &d.aux_force},
                                    std::tuple{d.dll_force_on, &d.dll_points, &d.dll_force}}) {
    if (!on) continue;
    const std::vector<float>& F = buffers->picked.values;
    for (int32_t j = 1; j <= table->count; ++j) {
      const size_t k = 6 * static_cast<size_t>(j - 1);
      if (put_card("BNLOAD", {i, 1, 0, 0, as_real(table->nodes(j)), 6, F[k] * sf, F[k + 1] * sf,
                              F[k + 2] * sf, F[k + 3] * sm, F[k + 4] * sm, F[k + 5] * sm}) != 0)
        return -101;
    }
  }
  return 0;
}

}  // namespace

void open_snapshot_qif(std::string_view prefix, std::string_view title, int32_t,
                       std::span<const float> times, int32_t& status) {
  SnapshotRunData& d = snapshot_run_data;
  status = 0;
  const std::string name = std::string(rt::trim_right(prefix)) + "G1.QIF";
  // The order matters: the unit must be open before it is selected for the card writer.
  if (!support::open_output(qif_unit, name).ok() || !select_qif()) {
    status = -101;
    return;
  }
  if ((status = write_definition_cards(title, times)) != 0) {
    if (d.card_not_finite) status = -3503;
    return;
  }
  if (d.pressure_on && (status = write_panel_geometry()) != 0) return;
  // The table needs the final number of snapshots and points, and it goes out before the first
  // W1POIFOR card.
  if (d.npoint_force > 0) {
    int32_t flag = 0;
    support::PTAB73("W1POIFOR", std::vector<int32_t>{1, d.nsnap, d.npoint_force}, 3, flag);
    if (flag != 0) status = -101;
  }
}

void write_snapshot_cards(int32_t isnap, int32_t& status) {
  const SnapshotRunData& d = snapshot_run_data;
  status = 0;
  if (!select_qif()) {
    status = -101;
    return;
  }
  // Stores the outcome of one group of cards in status and tells whether to go on. A failure
  // becomes -3503 if a value was not finite, otherwise it keeps its code.
  auto written = [&](int32_t code) {
    status = code != 0 && d.card_not_finite ? -3503 : code;
    return status == 0;
  };
  if (d.motion_on && !written(motion_cards(isnap))) return;
  if (d.pressure_on && !written(pressure_cards(isnap))) return;
  if (d.point_force_on && !written(point_force_cards(isnap))) return;
  // Nodal loads still go out when only auxiliary forces pass the Morison model; the element cards
  // are then skipped, as no element records are read.
  if (d.inp.MOR_TOPSEL != 0) {
    if (!d.aux_only_via_morison && !written(morison_element_cards(isnap))) return;
    (void)written(node_load_cards(isnap));
  }
}

}  // namespace tavik::snapshots

/*
 * Prints the result tables of one speed and heading, and for forced runs the panel pressures.
 * print_result_tables first puts the frequency entries in ascending order, then calls a printer
 * for each kind of result whose arrays and output file exist. The printers reach an unsteady value
 * through entry_column, because the sort permutes the entry list and leaves the result columns in
 * place. Steady values are divided by a common divisor D; mean forces, mean motions and
 * sectional-load means are divided inside the shared arrays, so one set of stored values may pass
 * through only once.
 */
#include "fourier/result_tables.hpp"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "fourier/result_files.hpp"
#include "fourier/table_format.hpp"
#include "input/numerical_utils.hpp"
#include "runtime/format.hpp"

namespace tavik::fourier {

namespace {

constexpr const char* routine = "print_result_tables";

void line(int32_t unit, const std::string& text) {
  table_line(unit, text, routine);
}

// The header block of a table: empty lines, then rule, title, rule,
// heading, rule, units, rule.
struct Header {
  int32_t indent, length;  // of the rule lines
  std::string title, heading, units;
};

// Each of the three texts is preceded by a rule and the last is followed by one, which makes seven
// lines, or eleven with the default empty lines.
void header(int32_t unit, const Header& h, int32_t empty_lines = 4) {
  for (int32_t i = 0; i < empty_lines; ++i) line(unit, "");
  const std::string r = rule(h.indent, h.length);
  for (const std::string* t : {&h.title, &h.heading, &h.units}) {
    line(unit, r);
    line(unit, *t);
  }
  line(unit, r);
}

// What every row of a heading's tables shares.
struct RowContext {
  float speed;
  int32_t heading_deg;
  int32_t nentries;
};

// The point list of a kind and its coordinates.
struct Points {
  // The coordinates are borrowed from the first dataset, so that dataset must stay in place while
  // a table is printed. The count comes from the run's common scalars and must not exceed the
  // columns of the array.
  int32_t count;
  const rt::FArray<float, 2>* coordinates;  // (3, points)
};

// The point number k counts from 1 and selects a column; the form must take exactly three reals.
std::string coordinates(const char* form, const Points& p, int32_t k) {
  const rt::FArray<float, 2>& c = *p.coordinates;
  return rt::format(form, c(1, k), c(2, k), c(3, k));
}

// The two forms differ only in their leading blanks: r1 starts the steady rows and r2 the unsteady
// ones.
constexpr const char* r1 = "(14X,ES12.5,1X,ES12.5,1X,ES12.5)";
constexpr const char* r2 = "(10X,ES12.5,1X,ES12.5,1X,ES12.5)";

// A steady table: one row per point of the channel means divided by D.
void steady_table(int32_t unit, const Header& h, const Points& p, const char* point_form,
                  const char* speed_form, float speed,
                  const std::function<std::string(int32_t)>& values) {
  // values(k) returns finished text, so the caller picks the channel and does the division by D.
  // The closing rule is written here, unlike in unsteady_table.
  header(unit, h);
  for (int32_t k = 1; k <= p.count; ++k)
    line(unit, coordinates(point_form, p, k) + rt::format(speed_form, speed) + values(k));
  line(unit, rule(h.indent, h.length));
}

// An unsteady table: per point and frequency entry (lowest frequency first)
// the amplitude and phase of channel(k) at the entry's column.
void unsteady_table(int32_t unit, const Header& h, const Points& p, const char* point_form,
                    const RowContext& rc, const rt::FArray<complex_f, 2>& rao,
                    const std::function<int32_t(int32_t)>& channel,
                    const std::function<std::string(float, int32_t, int32_t)>& middle,
                    const char* value_form) {
  const FourierArrays& a = fourier_arrays;
  // No closing rule follows the rows: the caller writes it, which lets several tables in a row
  // share one final rule. The amplitudes are printed as stored, with no division by D.
  header(unit, h);
  for (int32_t k = 1; k <= p.count; ++k)
    for (int32_t j = 1; j <= rc.nentries; ++j) {
      // j is the position in ascending frequency and col the place where that entry's results are
      // stored. After a sort, position 1 may point to column 4, so rao must be read with col while
      // entry_period is read with j.
      const int32_t col = a.entry_column(j);
      const complex_f z = rao(channel(k), col);
      // middle receives both col and j because some row data, such as the forced mode, is stored
      // by column and not by sorted position. The phase is rounded to a whole degree to suit the
      // integer field that ends value_form.
      line(unit, coordinates(point_form, p, k) + middle(a.entry_period(j), col, j) +
                     rt::format(value_form, amplitude_of(z), rounded(input::vector_angle_deg(z))));
    }
}

// ch is the channel number in the mean array, not the point number; kinds with several channels
// per point convert before calling.
std::string steady_value(const char* form, const rt::FArray<float, 1>& mean, int32_t ch, float D) {
  return rt::format(form, mean(ch) / D);
}

// ---- The two tables of .fmout ----

void steady_forces(float speed, float Rp, float Fz, float My) {
  const int32_t u = fmout_unit;
  header(u, {4, 73, blanks(33) + "STEADY    FORCES",
             blanks(15) + "Speed      R(p)         Fz          My",
             blanks(15) + " L/T       ML/T2       ML/T2       ML2/T2"});
  line(u, rt::format("(14X,F6.3,ES12.3,ES12.3,ES12.3)", speed, Rp, Fz, My));
  line(u, rule(4, 73));
  line(u, "");
  line(u, "");
}

void steady_responses(float speed, float sinkage, float trim, float x, float y, float z) {
  const int32_t u = fmout_unit;
  const std::string r = rule(4, 73);
  // Four texts are framed here where Header holds three, so the block is written line by line. It
  // adds no empty lines of its own; the two that end steady_forces separate the tables when both
  // are printed.
  line(u, r);
  line(u, blanks(33) + "STEADY    RESPONSES");
  line(u, r);
  line(u, rt::format("(13X,A,F9.3,A,F9.3,A,F9.3,A)", "Sinkage at : (x,y,z) = (", x, ",", y, ",", z,
                     ")"));
  line(u, r);
  line(u, blanks(15) + "Speed      Sinkage            Trim");
  line(u, r);
  line(u, blanks(15) + " L/T            L             deg");
  line(u, r);
  line(u, rt::format("(14X,F6.3,ES14.3,3X,ES15.3)", speed, sinkage, trim));
  line(u, r);
}

// ---- Point quantities ----

void relative_motion_tables(const RowContext& rc, float D) {
  const FourierArrays& a = fourier_arrays;
  // Relative motion has one channel per point, so the point number serves directly as the channel
  // in both tables.
  const Points p{fourier_scalars.common_nrelmot, &fourier_datasets[0].rel_points};
  const int32_t u = relout_unit;
  steady_table(u,
               {7, 70, blanks(22) + "STEADY RELATIVE MOTION",
                blanks(20) + "X            Y           Z          Speed      Motion",
                blanks(20) + "L            L           L           L/T         L"},
               p, r1, "(F10.3)", rc.speed,
               [&](int32_t k) { return steady_value("(F12.3)", a.relmot_mean, k, D); });
  unsteady_table(
      u,
      {7, 87, blanks(26) + "UNSTEADY RELATIVE MOTIONS       ",
       blanks(14) +
           " X            Y             Z        Speed   Heading Period    |Relmot|  <Relmot",
       blanks(14) +
           " L            L             L         L/T     deg      T        L/L       deg"},
      p, r2, rc, a.relmot_res, [](int32_t k) { return k; },
      [&](float period, int32_t, int32_t) {
        return rt::format("(F8.3,I6,4X,ES9.3,1X)", rc.speed, rc.heading_deg, period);
      },
      "(ES12.3,1X,I6)");
  line(u, rule(7, 87));
}

void wave_elevation_tables(const RowContext& rc, float D) {
  const FourierArrays& a = fourier_arrays;
  // The elevation arrays are read at channel 2k, the second of a pair per point: point 3 uses
  // channel 6. The steady and unsteady tables must keep the same mapping.
  const Points p{fourier_scalars.common_nwelev, &fourier_datasets[0].wel_points};
  const int32_t u = welout_unit;
  steady_table(u,
               {7, 68, blanks(22) + "STEADY WAVE ELEVATION",
                blanks(20) + "X            Y           Z             Speed   Motion",
                blanks(20) + "L            L           L              L/T      L"},
               p, r1, "(F12.3)", rc.speed,
               [&](int32_t k) { return steady_value("(F10.3)", a.welev_mean, 2 * k, D); });
  unsteady_table(
      u,
      {7, 85, blanks(26) + "UNSTEADY WAVE ELEVATIONS       ",
       blanks(14) + " X            Y           Z        Speed   Heading Period  |Welmot|  <Welmot",
       blanks(14) + " L            L           L         L/T      deg      T      L/L       deg"},
      p, r2, rc, a.welev_res, [](int32_t k) { return 2 * k; },
      [&](float period, int32_t, int32_t) {
        return rt::format("(F8.3,I6,2X,ES9.3)", rc.speed, rc.heading_deg, period);
      },
      "(ES12.3,I6)");
  line(u, rule(7, 85));
}

void fluid_kinematics_tables(const RowContext& rc, float D) {
  const FourierArrays& a = fourier_arrays;
  const Points p{fourier_scalars.common_noffbody, &fourier_datasets[0].off_points};
  const int32_t u = offout_unit;
  const std::string xyz = "X            Y           Z           Speed      ";
  const std::string units_xyz = "L            L           L            L/T         L";
  struct Part {
    // The four channels of a point are velocity x, y, z and then pressure. For point 2 the offsets
    // 3, 2, 1 and 0 give channels 5, 6, 7 and 8.
    int32_t offset;  // channel 4p - offset
    const char* steady_title;
    std::string steady_heading, steady_units;
    const char* unsteady_title;
    const char* label;
  };
  const Part parts[4] = {
      {0, "STEADY PRESSURE       ", "X            Y           Z             Speed      PRESSURE",
       "L            L           L              L/T         L", "UNSTEADY FLUID PRESSURE       ",
       "|OffPRE|  <OffPRE"},
      {3, "STEADY FLUID KINEMATICS-X", xyz + "x-VELO", units_xyz,
       "UNSTEADY FLUID KINEMATICS X      ", "|OffVELx|  <OffVELx"},
      {2, "STEADY FLUID KINEMATICS-Y", xyz + "y-VELO", units_xyz,
       "UNSTEADY FLUID KINEMATICS  Y     ", "|OffVELy|  <OffVELy"},
      {1, "STEADY FLUID KINEMATICS-Z", xyz + "z-VELO", units_xyz,
       "UNSTEADY FLUID KINEMATICS  Z     ", "|OffVELz|  <OffVELz"},
  };
  // All four steady tables come before the first unsteady one, so the file is grouped by kind of
  // table and not by quantity.
  for (const Part& q : parts)
    steady_table(u,
                 {7, 72, blanks(22) + q.steady_title, blanks(20) + q.steady_heading,
                  blanks(20) + q.steady_units},
                 p, r1, "(F12.3)", rc.speed, [&](int32_t k) {
                   return steady_value("(F10.3)", a.offbody_mean, 4 * k - q.offset, D);
                 });
  for (const Part& q : parts) {
    unsteady_table(
        u,
        {7, 87, blanks(26) + q.unsteady_title,
         blanks(14) + " X             Y            Z        Speed  Heading Period  " + q.label,
         blanks(14) +
             " L             L            L         L/T     deg      T      L/L       deg"},
        p, r2, rc, a.offbody_res, [&](int32_t k) { return 4 * k - q.offset; },
        [&](float period, int32_t, int32_t) {
          return rt::format("(F8.3,I6,F9.3)", rc.speed, rc.heading_deg, period);
        },
        "(ES12.3,I6)");
    line(u, rule(7, 87));
  }
}

void pressure_tables(const RowContext& rc, float D) {
  const FourierArrays& a = fourier_arrays;
  const FourierDataset& first = fourier_datasets[0];
  const Points p{fourier_scalars.common_npress, &first.pres_points};
  const int32_t u = prout_unit;
  steady_table(u,
               {7, 65, blanks(22) + "STEADY PRESSURE          ",
                blanks(20) + "X             Y           Z        Speed    Pressure ",
                blanks(20) + "L             L           L         L/T      M/LT2"},
               p, r1, "(F8.3)", rc.speed,
               [&](int32_t k) { return steady_value("(ES12.3)", a.prpoint_mean, k, D); });
  // In a forced run the entries belong to different modes, so a row needs its mode number to be
  // told apart from another at the same period. If entry_mode is not allocated, the plain layout
  // is used and the mode array is not touched.
  const bool forced = first.run_kind == 1 && a.entry_mode.allocated();
  const std::string title = blanks(26) + "UNSTEADY PRESSURES              ";
  if (!forced) {
    unsteady_table(
        u,
        {7, 87, title,
         blanks(16) +
             " X            Y           Z        Speed  Heading Period   |Pressure|  <Press",
         blanks(16) +
             " L            L           L         L/T     deg      T       M/L2T2      deg"},
        p, r2, rc, a.prpoint_res, [](int32_t k) { return k; },
        [&](float period, int32_t, int32_t) {
          return rt::format("(F8.3,I6,2X,ES9.3,2X)", rc.speed, rc.heading_deg, period);
        },
        "(ES12.3,I6)");
    line(u, rule(7, 87));
    return;
  }
  unsteady_table(
      u,
      {7, 93, title,
       blanks(16) +
           " X            Y           Z        Speed  Heading Period imode |Pressure|  <Press",
       blanks(16) +
           " L            L           L         L/T     deg      T            M/L2T2      deg"},
      p, r2, rc, a.prpoint_res, [](int32_t k) { return k; },
      [&](float period, int32_t col, int32_t) {
        // entry_mode is indexed by column since the frequency sort does not move it; indexing it
        // by sorted position would label rows with the wrong mode.
        return rt::format("(F8.3,I6,2X,ES9.3,2X,I3,2X)", rc.speed, rc.heading_deg, period,
                          a.entry_mode(col));
      },
      "(ES12.3,I6)");
  line(u, rule(7, 93));
}

void point_force_tables(const RowContext& rc, float D) {
  const FourierArrays& a = fourier_arrays;
  const Points p{fourier_scalars.common_nptforce, &fourier_datasets[0].ptforce_points};
  const int32_t u = ptfor_unit;
  constexpr const char* steady_point = "(14X,E10.3,E10.3,E10.3)";
  steady_table(u,
               {7, 60, blanks(22) + "POINT FORCES             ",
                blanks(20) + "X        Y        Z        Speed         Force  ",
                blanks(20) + "L        L        L         L/T         ML/T2"},
               p, steady_point, "(F8.2)", rc.speed, [&](int32_t k) {
                 // Three channels per point, x, y and z in turn: point 2 prints channels 4, 5 and
                 // 6 in one steady row.
                 return rt::format("(3E17.5)", a.ptforce_mean(3 * k - 2) / D,
                                   a.ptforce_mean(3 * k - 1) / D, a.ptforce_mean(3 * k) / D);
               });
  const char* titles[3] = {"POINT FORCE - X-DIRECTION       ", "POINT FORCE - Y-DIRECTION       ",
                           "POINT FORCE - Z-DIRECTION       "};
  // The unsteady force gets one table per direction. For c = 3 and point 2 the channel is 3 * 2 -
  // 3 + 3 = 6, the same z channel that the steady row prints last. One rule closes the three
  // tables together.
  for (int32_t c = 1; c <= 3; ++c)
    unsteady_table(
        u,
        {7, 77, blanks(26) + titles[c - 1],
         blanks(16) + " X        Y        Z      Speed Heading Period   |Force|    <Relmot",
         blanks(16) + " L        L        L       L/T    deg      T      ML/T2        deg"},
        p, "(10X,E10.3,E10.3,E10.3)", rc, a.ptforce_res, [c](int32_t k) { return 3 * k - 3 + c; },
        [&](float period, int32_t, int32_t) {
          return rt::format("(F8.3,I6,2X,E9.3)", rc.speed, rc.heading_deg, period);
        },
        "(ES12.3,I6)");
  line(u, rule(7, 77));
}

void library_force_tables(const RowContext& rc, float D) {
  const FourierArrays& a = fourier_arrays;
  const Points p{fourier_scalars.common_ndllforce, &fourier_datasets[0].dll_points};
  const int32_t u = dllout_unit;
  constexpr const char* point_form = "(5X,F9.3,F9.3,F9.3)";
  for (int32_t part = 0; part < 2; ++part) {
    const bool moments = part == 1;
    steady_table(
        u,
        {2, 93,
         blanks(22) +
             (moments ? "STEADY DLL MOMENTS            " : "STEADY DLL FORCES             "),
         blanks(11) + (moments ? "X        Y        Z      Speed       MOMENT-X         MOMENT-Y   "
                                 "    MOMENT-Z  "
                               : "X        Y        Z      Speed        Force-X         Force-Y    "
                                 "    Force-Z  "),
         blanks(11) +
             (moments
                  ? "L        L        L       L/T        ML2/T2           ML2/T2         ML2/T2"
                  : "L        L        L       L/T         ML/T2           ML/T2          ML/T2")},
        p, point_form, "(F8.2)", rc.speed, [&](int32_t k) {
          // Six channels per point, forces before moments. For point 2 the forces start at b = 7
          // and cover 7 to 9, and the moments start at b = 10 and cover 10 to 12.
          const int32_t b = 6 * k - (moments ? 2 : 5);
          return rt::format("(3E17.5)", a.dllforce_mean(b) / D, a.dllforce_mean(b + 1) / D,
                            a.dllforce_mean(b + 2) / D);
        });
  }
  const char* axes[3] = {"X", "Y", "Z"};
  // The component number runs through forces 1 to 3 and moments 4 to 6, and the axis repeats after
  // three. c = 5 is the moment about Y, since (5 - 1) % 3 = 1, and for point 2 it reads channel
  // 11.
  for (int32_t c = 1; c <= 6; ++c) {
    const bool moment = c > 3;
    const std::string title = std::string(moment ? "DLL MOMENT - " : "DLL FORCE - ") +
                              axes[(c - 1) % 3] + "-DIRECTION       ";
    unsteady_table(
        u,
        {2, 77, blanks(21) + title,
         blanks(11) + (moment
                           ? " X        Y        Z    Speed Heading Period   |MOMENT|    <MOMDLL"
                           : " X        Y        Z    Speed Heading Period   |Force|    <ForDLL"),
         blanks(11) + (moment
                           ? " L        L        L     L/T    deg      T      ML2/T2        deg"
                           : " L        L        L     L/T    deg      T      ML/T2        deg")},
        p, point_form, rc, a.dllforce_res, [c](int32_t k) { return 6 * k - 6 + c; },
        [&](float period, int32_t, int32_t) {
          return rt::format("(F8.3,I6,2X,E9.3)", rc.speed, rc.heading_deg, period);
        },
        "(ES12.3,I6)");
  }
  line(u, rule(2, 77));
}

// ---- Sectional loads and the forced-motion panel pressures ----

struct CutGroups {
  // K[g - 1] is the number of cuts in group g, and points[g - 1] borrows that group's coordinate
  // array. The two lists have to stay in the same order, as the loops use one index for both.
  std::array<int32_t, 3> K;
  std::array<const rt::FArray<float, 2>*, 3> points;
};

CutGroups cut_groups() {
  const FourierDataset& d = fourier_datasets[0];
  return {{d.NLOAD1, d.NLOAD2, d.NLOAD3}, {&d.cut_points1, &d.cut_points2, &d.cut_points3}};
}

std::string cut_row_start(int32_t g, int32_t dir, const rt::FArray<float, 2>& c, int32_t k) {
  // The row opens with group and direction joined by a point, so "2.5" marks group 2, direction 5.
  return rt::format("(10X,I1,A,I1,2X,ES12.5,1X,ES12.5,1X,ES12.5)", g, ".", dir, c(1, k), c(2, k),
                    c(3, k));
}

void steady_loads(int32_t u, float speed, const rt::FArray<float, 3>& M) {
  const CutGroups cg = cut_groups();
  header(u, {7, 75, blanks(22) + "STEADY GLOBAL STRUCTURAL LOADS",
             blanks(8) + "CUT.DIR       X           Y           Z          " + " Speed     Load",
             blanks(20) + "  L           L           L            L/T     ML/T2:ML2/T2"});
  // Only directions 3 and 5 appear in the steady table, while the unsteady one prints all six. M
  // is printed as it stands, so the caller must have divided it by D beforehand. A group without
  // cuts adds no rows.
  for (int32_t g = 1; g <= 3; ++g)
    for (const int32_t dir : {3, 5})
      for (int32_t k = 1; k <= cg.K[static_cast<size_t>(g - 1)]; ++k)
        line(u, cut_row_start(g, dir, *cg.points[static_cast<size_t>(g - 1)], k) +
                    rt::format("(F10.3,2X,ES13.6)", speed, M(g, dir, k)));
  line(u, rule(7, 75));
}

void unsteady_loads(int32_t u, const RowContext& rc, const rt::FArray<complex_f, 4>& L) {
  const FourierArrays& a = fourier_arrays;
  const CutGroups cg = cut_groups();
  header(u,
         {7, 95, blanks(26) + "UNSTEADY GLOBAL STRUCTURAL LOADS",
          blanks(8) + "CUT.DIR      X           Y           Z            Speed   Heading Period    "
                      "  |Load|   <Load",
          blanks(20) +
              " L           L           L             L/T     deg      T       M/T2:ML/T2   deg"});
  for (int32_t g = 1; g <= 3; ++g) {
    const int32_t K = cg.K[static_cast<size_t>(g - 1)];
    // Without this skip an empty group would still write six rules, one for each direction.
    if (K <= 0) continue;
    for (int32_t dir = 1; dir <= 6; ++dir) {
      for (int32_t k = 1; k <= K; ++k)
        for (int32_t j = 1; j <= rc.nentries; ++j) {
          // The first three indices are group, direction and cut; the last is the stored column of
          // the entry, again found through the sorted list.
          const complex_f z = L(g, dir, k, a.entry_column(j));
          line(u, cut_row_start(g, dir, *cg.points[static_cast<size_t>(g - 1)], k) +
                      rt::format("(F10.3,1X,I6,ES10.3,2X,ES13.6,I6)", rc.speed, rc.heading_deg,
                                 a.entry_period(j), amplitude_of(z),
                                 rounded(input::vector_angle_deg(z))));
        }
      line(u, rule(7, 95));
    }
  }
}

// Works on the whole array in place, including the directions that steady_loads does not print.
void divide(rt::FArray<float, 3>& M, float D) {
  for (float& v : M) v /= D;
}

void sectional_load_tables(const RowContext& rc, float D) {
  FourierArrays& a = fourier_arrays;
  const FourierDataset& first = fourier_datasets[0];
  // The division must come before steady_loads. It changes the shared array, so later readers of
  // gload_mean see the divided values.
  divide(a.gload_mean, D);
  steady_loads(ldout_unit, rc.speed, a.gload_mean);
  unsteady_loads(ldout_unit, rc, a.gload_res);
  for (size_t p = 0; p < 5; ++p) {
    // A part is printed only if it was requested, both its arrays exist and its file is open. The
    // parts are independent, so one that fails the test is passed over and the next is still
    // tried.
    if (first.ILOUT[p] != 1 || !a.gload_part_mean[p].allocated() ||
        !a.gload_part_res[p].allocated() || !result_files.is_open(load_part_units[p]))
      continue;
    divide(a.gload_part_mean[p], D);
    steady_loads(load_part_units[p], rc.speed, a.gload_part_mean[p]);
    unsteady_loads(load_part_units[p], rc, a.gload_part_res[p]);
  }
}

// The load-transfer panels' pressures of forced runs on .prout, and on
// .5pr normalised by the forced motion's rigid-body pressure scale.
void radiation_pressures(int32_t n) {
  const FourierArrays& a = fourier_arrays;
  const FourierScalars& s = fourier_scalars;
  const FourierDataset& first = fourier_datasets[0];
  const int32_t np = s.npanels;
  // The two outputs are independent: the .prout block needs selected pressure points and an open
  // file, and the .5pr rows below are written whether or not this block was.
  if (s.common_npress > 0 && result_files.is_open(prout_unit)) {
    const int32_t u = prout_unit;
    for (int32_t i = 0; i < 4; ++i) line(u, "");
    const std::string r = rule(7, 92);
    line(u, r);
    line(u, blanks(26) + "Hydrodynamic PRESSURES              ");
    line(u, r);
    line(
        u,
        blanks(10) +
            " Period   Imode      M        PanelID       |Pressure|  <Press       REAL       IMAG");
    line(u, r);
    for (int32_t i = 1; i <= n; ++i) {
      // The period comes from the sorted position i, the mode and the pressures from the stored
      // column q.
      const int32_t q = a.entry_column(i), m = a.entry_mode(q);
      for (int32_t j = 1; j <= np; ++j) {
        const complex_f z = a.panel_res(j, q);
        line(u, rt::format("(10X,F8.3,1X,I6,1X,I6,1X,I12,6X,ES12.3,2X,I6,2X,ES12.3,2X,ES12.3)",
                           a.entry_period(i), m, 1, j, amplitude_of(z),
                           rounded(input::vector_angle_deg(z)), z.real(), z.imag()));
      }
    }
    line(u, rule(7, 87));
  }
  if (!result_files.is_open(pressure_5p_unit)) return;
  const float pi = s.pi, g = first.GRAV, rho = first.DENSITY, L = first.ALENGTH;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t q = a.entry_column(i), m = a.entry_mode(q);
    // The period must not be zero. omega is the circular frequency 2 pi / T, and w = omega^2 / g
    // is the deep-water wave number.
    const float omega = (pi + pi) / a.entry_period(i);
    const float w = (omega * omega) / g;
    // Since g cancels, modes 1 to 3 are scaled by omega^2 * rho * L, and modes 4 to 6 by omega^2 *
    // rho * L^2 * pi / 180, which refers a rotation to one degree. With omega = 1, rho = 1000 and
    // L = 100 in consistent units, the scales are 100000 and about 174533.
    const float unit_pressure = m <= 3 ? w * (L * rho * g) : pi * (w * (L * L * rho * g) / 180.0f);
    for (int32_t j = 1; j <= np; ++j) {
      const complex_f z = a.panel_res(j, q);
      // Amplitude, real and imaginary part share the scale, while the phase is unaffected by a
      // positive factor. The phase keeps its decimals here, where .prout has whole degrees.
      line(pressure_5p_unit,
           rt::format("(E14.6,I3,I3,I6,ES14.6,ES14.6,ES14.6,ES14.6)", a.entry_period(i), m, 1, j,
                      amplitude_of(z) / unit_pressure, input::vector_angle_deg(z),
                      z.real() / unit_pressure, z.imag() / unit_pressure));
    }
  }
}

// Forced runs: each mode's block of added mass and damping columns in the
// order of ascending frequency.
void sort_forced_blocks(int32_t n, const std::array<int32_t, 6>& mode_start) {
  FourierArrays& a = fourier_arrays;
  const int32_t nmodes = fourier_scalars.nmodes;
  // The test on nmodes also protects the division that follows.
  if (nmodes < 1 || !a.added_mass.allocated() || !a.damping.allocated()) return;
  // K is the number of frequencies per mode, on the understanding that each mode has equally many:
  // 12 entries over 2 modes give blocks of 6.
  const int32_t K = n / nmodes;
  for (int32_t m = 1; m <= 6; ++m) {
    // Each mode sorts against a fresh copy of the frequencies. entry_omega itself has to keep its
    // order, because the other modes and sort_frequency_list still need it. The extra element lets
    // the copy be indexed from 1.
    std::vector<float> w(static_cast<size_t>(n) + 1);
    for (int32_t i = 1; i <= n; ++i) w[static_cast<size_t>(i)] = a.entry_omega(i);
    // b is the offset before the block, so the mode occupies b + 1 to b + K; an offset of 6 with K
    // = 6 means entries 7 to 12. A block that would run beyond n is left unsorted.
    const int32_t b = mode_start[static_cast<size_t>(m - 1)];
    if (b + K > n) continue;
    for (int32_t i = 1; i <= K - 1; ++i)
      for (int32_t j = i + 1; j <= K; ++j) {
        if (!(w[static_cast<size_t>(b + j)] < w[static_cast<size_t>(b + i)])) continue;
        // The key moves along with its columns, so later comparisons see the frequency that
        // belongs to the data now in each position. The matrix columns are physically moved, and
        // entry_column therefore no longer describes added_mass and damping.
        std::swap(w[static_cast<size_t>(b + i)], w[static_cast<size_t>(b + j)]);
        for (int32_t c = 1; c <= 6; ++c) {
          std::swap(a.added_mass(c, b + i, m), a.added_mass(c, b + j, m));
          std::swap(a.damping(c, b + i, m), a.damping(c, b + j, m));
        }
      }
  }
}

void sort_frequency_list(int32_t n) {
  FourierArrays& a = fourier_arrays;
  for (int32_t i = 1; i <= n - 1; ++i)
    for (int32_t j = i + 1; j <= n; ++j) {
      // Frequencies 0.8, 0.4, 0.6 in columns 1, 2, 3 end as 0.4, 0.6, 0.8 with columns 2, 3, 1.
      // Equal frequencies are not exchanged with each other, but a swap with a third entry can
      // change their order, so no mode order may be assumed within one frequency.
      if (!(a.entry_omega(j) < a.entry_omega(i))) continue;
      std::swap(a.entry_omega(i), a.entry_omega(j));
      std::swap(a.entry_period(i), a.entry_period(j));
      std::swap(a.entry_column(i), a.entry_column(j));
    }
}

}  // namespace

void print_result_tables(int32_t nentries, int32_t ispeed, float heading, int32_t nselected,
                         int32_t calm_flag, const std::array<int32_t, 6>& mode_start) {
  const FourierScalars& s = fourier_scalars;
  FourierArrays& a = fourier_arrays;
  // At least one dataset must exist. Point lists, cut positions and physical constants are taken
  // from the first one for the whole run.
  const FourierDataset& first = fourier_datasets[0];
  // A calm_flag of -1 leaves the steady values undivided; otherwise nselected is the divisor and
  // must not be zero.
  const float D = calm_flag == -1 ? 1.0f : static_cast<float>(nselected);
  // The blocks have to be sorted before the frequency list: mode_start describes the unsorted
  // order, and the list sort mixes the modes by frequency.
  if (first.run_kind == 1) sort_forced_blocks(nentries, mode_start);
  sort_frequency_list(nentries);

  // ispeed counts from 1.
  const float speed = speed_groups[static_cast<size_t>(ispeed - 1)].speed;
  const bool fmout = result_files.is_open(fmout_unit);
  if (fmout && s.do_rigid_motions && a.force_mean.allocated()) {
    // All six components are divided although only 1, 3 and 5 are printed, which keeps the shared
    // array in one scale.
    for (int32_t k = 1; k <= 6; ++k) a.force_mean(k) /= D;
    steady_forces(speed, a.force_mean(1), a.force_mean(3), a.force_mean(5));
  }
  if (fmout && s.do_motion_means && a.mean_disp.allocated()) {
    for (int32_t k = 1; k <= 6; ++k) a.mean_disp(k) /= D;
    steady_responses(speed, a.mean_disp(3), a.mean_disp(5), first.XMTN, first.YMTN, first.ZMTN);
  }
  // The heading arrives in radians and is shown as whole degrees, so pi becomes 180. nentries
  // limits the rows per point in the unsteady tables.
  const RowContext rc{speed, rounded(degrees_of(heading)), nentries};
  // The test covers the unsteady array only. The printers read the matching mean array too, so
  // both must be allocated together.
  const auto on = [](int32_t count, bool allocated, int32_t unit) {
    return count > 0 && allocated && result_files.is_open(unit);
  };
  if (on(s.common_nrelmot, a.relmot_res.allocated(), relout_unit)) relative_motion_tables(rc, D);
  if (on(s.common_nwelev, a.welev_res.allocated(), welout_unit)) wave_elevation_tables(rc, D);
  if (on(s.common_noffbody, a.offbody_res.allocated(), offout_unit)) fluid_kinematics_tables(rc, D);
  if (on(s.common_npress, a.prpoint_res.allocated(), prout_unit)) pressure_tables(rc, D);
  // The mean array is tested here as well, since sectional_load_tables divides it before anything
  // is printed.
  if (s.common_ncuts > 0 && a.gload_mean.allocated() && a.gload_res.allocated() &&
      result_files.is_open(ldout_unit))
    sectional_load_tables(rc, D);
  if (on(s.common_nptforce, a.ptforce_res.allocated(), ptfor_unit)) point_force_tables(rc, D);
  if (on(s.common_ndllforce, a.dllforce_res.allocated(), dllout_unit)) library_force_tables(rc, D);
  // The pressures are labelled and scaled by forced mode, so entry_mode must exist in addition to
  // the panel results.
  if (s.npanels > 0 && s.WRITE5PFILE && first.run_kind == 1 && a.panel_res.allocated() &&
      a.entry_mode.allocated())
    radiation_pressures(nentries);
}

}  // namespace tavik::fourier

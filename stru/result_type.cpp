#include "stru/result_type.hpp"

#include <array>
#include <cmath>

#include "input/input_files.hpp"
#include "input/program_inputs.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/namelist.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "stru/direct_input.hpp"
#include "stru/interface_input.hpp"
#include "stru/save_file.hpp"
#include "stru/stru_state.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"

namespace tavik::stru {

namespace {

constexpr int32_t max_snapshot_times = 5'000'001;
constexpr int32_t sorted_list_limit = 10'000;
constexpr size_t snapshot_text_length = 212;

void line(int32_t unit, std::string_view t) {
  (void)rt::write_list(unit, t);
}
void blanks(int32_t unit, size_t n) {
  (void)rt::write_list(unit, std::string(n, ' '));
}

// The closure test of a continuous series: |NSTEP DELT + TSTART - TLAST| > 0.1 DELT.
bool series_not_closed(double TSTART, double TLAST, double DELT, int32_t NSTEP) {
  return std::fabs(NSTEP * DELT + TSTART - TLAST) > static_cast<double>(0.1f) * DELT;
}

[[noreturn]] void negative_time_stop(int32_t unit, size_t first_blanks, bool split) {
  blanks(unit, first_blanks);
  if (split) {
    line(unit, "** ERROR: THE FIRST POINT (TSTART), THE LAST ");
    line(unit, "POINT(TLAST) IN TIME");
  } else {
    line(unit, "** ERROR: THE FIRST POINT (TSTART), THE LAST POINT(TLAST) IN TIME");
  }
  line(unit, "          AND THE NUMBER OF TIME STEPS (NSTEP) ");
  line(unit, "          HAVE TO BE LARGER THAN ZERO.");
  blanks(unit, 47);
  support::error_stop();
}

[[noreturn]] void closure_stop(int32_t unit, double TSTART, double TLAST, double DELT) {
  blanks(unit, 47);
  line(unit, "** ERROR: WRONG INPUT FOR TIME DOMAIN STRUCTURE ANALYSIS.");
  line(unit, "          PLEASE CHECK THE INPUT VALUE OF NSTEP,");
  line(unit, "          TSTART,TLAST AND DELT.");
  (void)rt::write_list(unit, "          TSTART = ,", TSTART, "TLAST= ,", TLAST);
  (void)rt::write_list(unit, "          AND DELT = .", DELT);
  blanks(unit, 47);
  support::error_stop();
}

// The members of SNAPSHOT_DATA this program reads.
struct SnapshotRecord {
  std::string FILE = std::string(snapshot_text_length, ' ');
  std::string PREFIX = std::string(snapshot_text_length, ' ');
  rt::FArray<float, 1> TIME = rt::FArray<float, 1>(max_snapshot_times);
  float SC_LEN = 1.0f, SC_MAS = 1.0f;
  double TSTART = 0.0, TLAST = 0.0, DELT = 0.0;
  int32_t NSTEP = 0;
};

void read_snapshot_record(int32_t unit, SnapshotRecord& r) {
  rt::Namelist group("SNAPSHOT_DATA");
  group.add("FILE", r.FILE, snapshot_text_length)
      .add("PREFIX", r.PREFIX, snapshot_text_length)
      .add("TIME", r.TIME)
      .add("SC_LEN", r.SC_LEN)
      .add("SC_MAS", r.SC_MAS)
      .add("TSTART", r.TSTART)
      .add("TLAST", r.TLAST)
      .add("DELT", r.DELT)
      .add("NSTEP", r.NSTEP);
  const rt::NamelistStatus st = group.read(unit);
  const bool finite = std::isfinite(r.SC_LEN) && std::isfinite(r.SC_MAS) &&
                      std::isfinite(r.TSTART) && std::isfinite(r.TLAST) && std::isfinite(r.DELT);
  if (!st.ok() || !finite || !(r.SC_LEN > 0.0f) || !(r.SC_MAS > 0.0f)) {
    if (st.ok())
      line(print_unit, "ERROR: SC_LEN and SC_MAS of SNAPSHOT_DATA must be positive numbers.");
    line(print_unit, "Error: Error while reading snapshot namelist.");
    line(print_unit, "       Check the input of *_snapshot.inp.");
    support::error_stop();
  }
}

bool file_exists(const std::string& name) {
  return support::input_file_problem(name) != "does not exist";
}

void missing_snapshot_file(const std::string& name) {
  line(print_unit,
       "WARNING: The input file " + std::string(rt::trim_right(name)) + " does not exist!!!");
  line(print_unit, "         Set sc_len=1 and set sc_mas =1");
}

void series_times(double TSTART, double DELT) {
  rt::FArray<float, 1>& t = stru_load_input_arrays.SNAP_TIME;
  t.allocate(stru_input_state.NSNAP);
  for (int32_t k = 1; k <= stru_input_state.NSNAP; ++k)
    t(k) = static_cast<float>(TSTART + (k - 1) * DELT);
}

}  // namespace

std::string run_file_name(std::string_view prefix, std::string_view file_name) {
  const std::string_view p = rt::trim_right(prefix);
  if (p.size() < 4) return std::string(file_name);
  return std::string(p.substr(0, p.size() - 4)) + std::string(file_name);
}

void RDSOLV(std::string_view PREFIX, int32_t LUNIT) {
  StruInputState& s = stru_input_state;
  const std::string name = run_file_name(PREFIX, "solve.inp");
  if (!input::open_existing_for_reading(solver_input_unit, name).ok()) {
    line(LUNIT, "ERROR: Unable to open solve inp-file:" + name);
    support::exit_program(1);
  }
  input::TavikInp inp;
  input::read_input_morison_lt(solver_input_unit, LUNIT, inp, s.AUX_ONLY);
  (void)rt::close_unit(solver_input_unit);
  s.GRAV = inp.GRAV;
  s.TZ = inp.TZ;
  s.ALENGTH = inp.ALENGTH;
  s.FILEPR = rt::fixed(inp.FILEPR, text_length);
  s.IRESTYP = inp.IRESTYP;
  if (s.IRESTYP == 4) {
    if (s.TSTART < 0 || s.TLAST < 0 || s.NSTEP < 0 || s.DELT < 0)
      negative_time_stop(LUNIT, 45, false);
    if (series_not_closed(s.TSTART, s.TLAST, s.DELT, s.NSTEP))
      closure_stop(LUNIT, s.TSTART, s.TLAST, s.DELT);
  }
  line(LUNIT, "****************************************** ");
  line(LUNIT, "INFO: THIS IS TIME DOMAIN ANALYSIS         ");
  if (s.IRESTYP == 4) {
    line(LUNIT, "      ALL DATA IS HANDLED DIRECTLY         ");
    line(LUNIT, "      THROUGH TIME HISTORY FROM SOLVE      ");
  } else if (s.IRESTYP == 3) {
    line(LUNIT, "      ONLY PRESSURE DATA IS HANDLED DIRECTLY");
    line(LUNIT, "      OTHER DATA IS HANDLED THROUGH QIF    ");
  } else {
    line(LUNIT, "      ALL DATA IS HANDLED THROUGH QIF FILE ");
  }
  line(LUNIT, "****************************************** ");
}

void RDSCAL(std::string_view PREFIX) {
  StruInputState& s = stru_input_state;
  const std::string name = run_file_name(PREFIX, "snapshots.inp");
  line(print_unit, "Read mass/length scaling factors from _snapshots.inp");
  if (!file_exists(name)) {
    missing_snapshot_file(name);
    s.MASS_LEN_RATIO = 1.0f;
    return;
  }
  if (!input::open_existing_for_reading(solver_input_unit, name).ok()) {
    line(print_unit, "ERROR: Unable to open inp-file for dataset no. " + name);
    support::exit_program(1);
  }
  SnapshotRecord r;
  read_snapshot_record(solver_input_unit, r);
  (void)rt::write_list(print_unit, "sc_len: ", r.SC_LEN);
  (void)rt::write_list(print_unit, "sc_mas: ", r.SC_MAS);
  s.MASS_LEN_RATIO = r.SC_MAS / r.SC_LEN;
  (void)rt::close_unit(solver_input_unit);
}

void RDSNAP(std::string_view PREFIX) {
  StruInputState& s = stru_input_state;
  const std::string name = run_file_name(PREFIX, "snapshots.inp");
  SnapshotRecord r;
  s.SC_LEN = s.SC_MAS = s.MASS_LEN_RATIO = 1.0f;
  if (!file_exists(name)) {
    missing_snapshot_file(name);
    return;
  }
  int32_t ierr = 0;
  support::OPNFIL(snapshot_unit, "", name, "", "OLD", "FORMATTED", ierr);
  if (ierr != 0) {
    line(print_unit, "ERROR: Unable to open file:" + name);
    support::error_stop();
  }
  read_snapshot_record(snapshot_unit, r);
  s.SC_LEN = r.SC_LEN;
  s.SC_MAS = r.SC_MAS;
  s.MASS_LEN_RATIO = r.SC_MAS / r.SC_LEN;
  if (s.NSNAP != 0) {
    (void)rt::close_unit(snapshot_unit);
    return;
  }
  if (r.TSTART < 0 || r.TLAST < 0 || r.NSTEP < 0 || r.DELT < 0)
    negative_time_stop(print_unit, 47, true);
  int32_t n = 0;
  while (n < max_snapshot_times && r.TIME(n + 1) != 0.0f) ++n;
  s.NSNAP = n;
  if (r.NSTEP > 0) {
    if (series_not_closed(r.TSTART, r.TLAST, r.DELT, r.NSTEP))
      closure_stop(print_unit, r.TSTART, r.TLAST, r.DELT);
    (void)rt::write_list(print_unit, "** INFO: The input snapshots number is: ", n);
    s.NSNAP = r.NSTEP + 1;
    (void)rt::write_list(print_unit,
                         "          The real snapshots number is overwritten by NSTEP+1 ", s.NSNAP);
    line(print_unit,
         "          The real snapshots time steps are decided by TSTART/TLAST/DELT/NSTEP");
    series_times(r.TSTART, r.DELT);
  } else {
    if (n < sorted_list_limit)
      for (int32_t i = 1; i < n; ++i)
        for (int32_t j = i + 1; j <= n; ++j)
          if (r.TIME(i) > r.TIME(j)) std::swap(r.TIME(i), r.TIME(j));
    rt::FArray<float, 1>& t = stru_load_input_arrays.SNAP_TIME;
    t.allocate(s.NSNAP);
    for (int32_t k = 1; k <= s.NSNAP; ++k) t(k) = r.TIME(k);
  }
  (void)rt::close_unit(snapshot_unit);
}

namespace {

// The lines of a failed restore of the hydrodynamic results.
void restore_error_lines(int32_t L) {
  (void)rt::write_text_record(L, "");
  (void)rt::write_text_record(L, " *** ERROR RETURN FROM DAT459");
  (void)rt::write_text_record(L, "     ERROR FLAG =" + rt::format("(I10)", -1));
  (void)rt::write_text_record(
      L, std::string(" *** ERROR RESTORING HYDRODYNAMIC LOADS AND") + " MOTION DATA");
  (void)rt::write_text_record(L, "");
}

}  // namespace

void RDHYDR(const std::string& PREFIX, int32_t ISWITCH, std::string_view extension, int32_t c31,
            int32_t c7, int32_t save_file, float& FROUDE, const std::string& run_prefix,
            int32_t& IERR) {
  (void)c31;
  StruInputState& s = stru_input_state;
  const int32_t L = print_unit;
  s.IRESTYP = 1;
  if (s.LTIME) {
    (void)rt::write_text_record(L, "1");
    line(L, "READ IRESTYP FROM SOLVE.INP");
    RDSOLV(PREFIX, L);
  }
  if (ISWITCH < 1) {
    // The results restored from an old save file first.
    const std::array<int32_t, 2> marks{0, 1};
    int32_t IPFREE = 0, LDSTOP = 0;
    SaveFileLoader loader;
    loader.ADDF04(save_file, 1, marks, 0, {}, 0, c7, 0, 9, IPFREE, LDSTOP);
    if (support::dhs.safe.IERR != 0) {
      support::dhs.safe.IERR = 0;
      IERR = -1;
      restore_error_lines(L);
      return;
    }
  }
  if (!(s.IRESTYP == 4 && s.LTIME)) {
    RDQIFR(std::string(rt::trim(PREFIX)), std::string(rt::trim(extension)), FROUDE, s.ISTATIC,
           run_prefix, IERR);
    return;
  }
  (void)rt::write_text_record(L, "1");
  (void)rt::write_list(L, "IRESTYP    : ", s.IRESTYP);
  line(L, "READ TIMESTEPS IF TIME DOMAIN AND IRESTYP=4");
  if (s.NSTEP > 0) {
    s.NSNAP = s.NSTEP + 1;
    RDSNAP(PREFIX);
    series_times(s.TSTART, s.DELT);
  } else {
    s.NSNAP = 0;
    line(L, "INFO: no snapshot is specified in stru.inp");
    RDSNAP(PREFIX);
    if (s.NSNAP == 0) {
      line(L, "ERROR: no snapshot is specified in stru/snapshpts.inp");
      support::exit_program(1);
    }
  }
  (void)rt::write_list(L, "     nsnaps     : ", s.NSNAP);
  (void)rt::write_list(L, "     scale_len  : ", s.SC_LEN);
  (void)rt::write_list(L, "     mass_scale : ", s.SC_MAS);
  (void)rt::write_text_record(L, "1");
  line(L, "READING ALL DATA FROM TIME HISTORY.");
  RDTIMH(PREFIX, FROUDE, L, IERR);
  if (IERR != 0) {
    IERR = -1;
    restore_error_lines(L);
  } else {
    line(L, "ALL RELEVANT TIME HISTORY ARE IMPORTED.");
    (void)rt::write_text_record(L, "");
  }
}

}  // namespace tavik::stru

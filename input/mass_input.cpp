#include "input/mass_input.hpp"

#include <new>
#include <string>

#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::input {
namespace {

constexpr int32_t listing_unit = 6;
constexpr int32_t rigid_modes = 6;

template <class... A>
void say(const A&... args) {
  (void)rt::write_list(listing_unit, args...);
}

// The mass file reaches only the first nine of the run's forty load-output
// switches; they travel through a nine-element copy.
rt::NamelistStatus read_group(TavikInp& run) {
  rt::FArray<int32_t, 1> ilout9(9);
  for (int i = 1; i <= 9; ++i) ilout9(i) = run.ILOUT(i);
  const rt::Namelist nl = mass_inp_namelist(run, ilout9);
  rt::NamelistStatus st;
  if (const rt::IoStatus rewound = rt::rewind_unit(mass_file_unit); !rewound.ok()) {
    st.code = rewound.code;
    st.message = rewound.message;
  } else {
    st = nl.read(mass_file_unit);
  }
  for (int i = 1; i <= 9; ++i) run.ILOUT(i) = ilout9(i);
  return st;
}

// The fault of a mass file that cannot be read, with the member and line
// where the reading stopped.
void report_unreadable(const std::string& name, const rt::NamelistStatus& st) {
  say("Not able to read mass information.");
  std::string why =
      st.message.empty() ? std::string("the group MASS_INP cannot be read") : st.message;
  if (st.code == rt::IOSTAT_END && !st.group_found)
    why = "the file holds no namelist group MASS_INP";
  if (st.line_number > 0)
    why += " (line " + std::to_string(st.line_number) + ": " + std::string(rt::trim(st.line)) + ")";
  say("ERROR: The mass file " + name + " (FILE_MASS) cannot be read: " + why);
}

// Everything at and beyond the cut along the group's axis k.
void set_default_boxes(int32_t count, const rt::FArray<float, 2>& points,
                       rt::FArray<float, 2>& boxes, int k) {
  constexpr float B = mass_box_bound;
  for (int32_t i = 1; i <= count; ++i) {
    for (int axis = 1; axis <= 3; ++axis) {
      boxes(2 * axis - 1, i) = -B;
      boxes(2 * axis, i) = B;
    }
    boxes(2 * k - 1, i) = points(k, i);
  }
}

void fill_mass_matrices(const TavikInp& run) {
  const int nm = rigid_modes + mass_inp.NFLEX;
  for (int i = 1; i <= nm; ++i)
    for (int j = 1; j <= nm; ++j)
      load_cut_data.body_mass_matrix(i, j) = mass_inp.MASSMAT((i - 1) * nm + j) / run.DENSITY;

  const int64_t ncut = static_cast<int64_t>(run.NLOAD1) + run.NLOAD2 + run.NLOAD3;
  rt::FArray<float, 3>& sec = load_cut_data.cut_section_mass;
  // An array left from an earlier call is kept only when it still holds every cut.
  const bool fits =
      sec.allocated() && sec.extent(1) == nm && sec.extent(2) == nm && sec.extent(3) >= ncut;
  if (ncut > 0 && !fits) {
    try {
      sec.allocate(nm, nm, ncut);
    } catch (const std::bad_alloc&) {
      say("ERROR: INSUFFICIENT MEMORY FOR ALLOCATION.");
      support::error_stop();
    }
  }
  for (int64_t c = 1; c <= ncut; ++c)
    for (int i = 1; i <= nm; ++i)
      for (int j = 1; j <= nm; ++j)
        sec(i, j, c) = mass_inp.SECMAT((c - 1) * nm * nm + (i - 1) * nm + j) / run.DENSITY;
}

}  // namespace

rt::Namelist mass_inp_namelist(TavikInp& run, rt::FArray<int32_t, 1>& ilout9) {
  MassInp& own = mass_inp;
  rt::Namelist nl("MASS_INP");
  nl.add("NLOAD1", run.NLOAD1);
  nl.add("NLOAD2", run.NLOAD2);
  nl.add("NLOAD3", run.NLOAD3);
  nl.add("ILOUT", ilout9);
  nl.add("XLOAD1", run.XLOAD1);
  nl.add("XLOAD2", run.XLOAD2);
  nl.add("XLOAD3", run.XLOAD3);
  nl.add("BOXLOAD1", run.BOXLOAD1);
  nl.add("BOXLOAD2", run.BOXLOAD2);
  nl.add("BOXLOAD3", run.BOXLOAD3);
  nl.add("NFLEX", own.NFLEX);
  nl.add("FILEFLEX", own.FILEFLEX, 80);
  nl.add("MASS", run.MASS);
  nl.add("XCG", run.XCG);
  nl.add("YCG", run.YCG);
  nl.add("ZCG", run.ZCG);
  nl.add("RGYR_X", own.RGYR_X);
  nl.add("RGYR_Y", own.RGYR_Y);
  nl.add("RGYR_Z", own.RGYR_Z);
  nl.add("MOM_XZ", own.MOM_XZ);
  nl.add("MOM_YZ", own.MOM_YZ);
  nl.add("MOM_XY", own.MOM_XY);
  nl.add("MASSMAT", own.MASSMAT);
  nl.add("SECMAT", own.SECMAT);
  nl.finite_only();  // every number of the group is a finite quantity
  return nl;
}

int32_t read_mass_inp(TavikInp& run, rt::FArray<float, 1>& mass_properties) {
  mass_inp.FILEFLEX = rt::fixed("0", 80);

  const std::string name(rt::trim_right(run.FILE_MASS));
  rt::OpenSpec open_spec;
  open_spec.file = name;
  open_spec.status = rt::FileStatus::Old;
  open_spec.action = rt::Action::Read;
  const rt::IoStatus opened =
      name.empty() ? rt::IoStatus{} : rt::open_unit(mass_file_unit, open_spec);
  if (name.empty() || !opened.ok()) {
    say("ERROR: Not able to open mass file: " + name);
    say(name.empty() ? std::string("FILE_MASS names no file") : opened.message);
    support::error_stop();
  }

  const rt::NamelistStatus first = read_group(run);
  if (!first.ok()) report_unreadable(name, first);
  if (run.NLOAD1 > max_load_cuts || run.NLOAD2 > max_load_cuts || run.NLOAD3 > max_load_cuts) {
    say("Error: Maximum number of load cross sections");
    say("       at each direction is:");
    say(max_load_cuts);
    support::error_stop();
  }
  if (!first.ok()) support::error_stop();
  // The matrices have room for the six rigid-body modes only, and every
  // consumer takes them as 6 x 6.
  if (mass_inp.NFLEX != 0) {
    say("ERROR: Flexible modes in the mass file are not supported, NFLEX = ", mass_inp.NFLEX);
    say("       The mass matrices hold the six rigid-body modes only.");
    support::error_stop();
  }

  fill_mass_matrices(run);

  set_default_boxes(run.NLOAD1, run.XLOAD1, run.BOXLOAD1, 1);
  set_default_boxes(run.NLOAD2, run.XLOAD2, run.BOXLOAD2, 2);
  set_default_boxes(run.NLOAD3, run.XLOAD3, run.BOXLOAD3, 3);

  // The second read gives back every element the file names, the box values
  // above all, over the defaults.
  const int second = read_group(run).code;

  for (int64_t i = 1; i <= 6 && i <= mass_properties.ubound(1); ++i) mass_properties(i) = 0.0f;
  (void)rt::close_unit(mass_file_unit);
  return second;
}

}  // namespace tavik::input

/*
 * Reads, asks for and writes back the meshing parameters, with one namelist binding shared by
 * reading and writing so that the two agree on names. A read starts from the built-in values,
 * optionally rewrites the defaults file with the extension lines, then lets the group overwrite
 * the members it names. Angles are degrees in the files and prompts but radians in MeshParameters
 * between these calls, so the conversions sit at the edges of the read, the dialogue and the
 * write. The dialogue offers what the members hold on entry, so it is of use after a successful
 * read. File units are closed again before the reading and writing functions return.
 */
#include "mesh/defaults.hpp"

#include <cmath>
#include <tuple>
#include <vector>

#include "runtime/edit_fields.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"

namespace tavik::mesh {

// The group refers to the members of p, so p has to outlive the returned object, and a read
// through it changes p directly.
rt::Namelist default_values_namelist(MeshParameters& p, bool with_baseline, size_t text_len) {
  rt::Namelist nl("DEFAULT_VALUES");
  nl.add("FILNAM", p.FILNAM, text_len)
      .add("FILPRE", p.FILPRE, text_len)
      .add("DRAFTA", p.DRAFTA)
      .add("DRAFTF", p.DRAFTF)
      .add("SINK", p.SINK)
      .add("DX", p.DX)
      .add("DY", p.DY)
      .add("DZ", p.DZ)
      .add("HEEL", p.HEEL)
      .add("TRIM", p.TRIM)
      .add("ROTZ", p.ROTZ)
      .add("ROTATE_FIRST", p.ROTATE_FIRST)
      .add("USE_TRANSLATION", p.USE_TRANSLATION)
      .add("NBX", p.NBX)
      .add("NBZ", p.NBZ)
      .add("END_CURVE_METHOD", p.END_CURVE_METHOD)
      .add("RAD", p.RAD)
      .add("MINWK", p.MINWK)
      .add("MINREC", p.MINREC)
      .add("EXTEND", p.EXTEND)
      .add("SCRAD", p.SCRAD)
      .add("A", p.A)
      .add("C", p.C)
      .add("MIN_ASPECT", p.MIN_ASPECT)
      .add("NWL", p.NWL)
      .add("KUTTA", p.KUTTA);
  // The chain is broken here so that BASELINE, when bound, keeps its place between KUTTA and
  // NBXRATIO.
  if (with_baseline) nl.add("BASELINE", p.BASELINE);
  nl.add("NBXRATIO", p.NBXRATIO)
      .add("NBZRATIO", p.NBZRATIO)
      .add("C_DIST", p.C_DIST)
      .add("JM1", p.JM1);
  nl.finite_only();  // every number of the group is a finite quantity
  return nl;
}

namespace {

// Status OLD makes a missing file a failure instead of creating an empty one; the callers use that
// to try a second name or to skip the extension.
bool open_old(int32_t unit, const std::string& name) {
  int32_t ierr = 0;
  support::OPNFIL(unit, "", name, "", "OLD", "FORMATTED", ierr);
  return ierr == 0;
}

// Replaces the whole content of the file by the lines and leaves the unit closed. True means that
// the open, the writes and the close all succeeded.
bool replace_with_lines(int32_t unit, const std::string& name,
                        const std::vector<std::string>& lines) {
  rt::OpenSpec open_spec;
  open_spec.file = std::string(rt::trim_right(name));
  open_spec.status = rt::FileStatus::Replace;
  if (!rt::open_unit(unit, open_spec).ok()) return false;
  bool ok = true;
  // After the first failed record the short circuit skips the remaining writes, and ok stays
  // false.
  for (const auto& l : lines) ok = ok && rt::write_text_record(unit, l).ok();
  // The close stands first in the condition so that it also runs when a write has failed; the unit
  // number is needed again by the caller.
  return rt::close_unit(unit).ok() && ok;
}

// Appends the assignments of the extension file to the group of the
// defaults file: everything up to its first "/" line is kept, then the
// extension lines (60 characters each) and a new "/" line; whatever followed
// the old "/" line is dropped. The defaults unit is open at its start on
// entry and again on return.
bool merge_extension_file(int32_t print_unit, int32_t defaults_unit, int32_t extension_unit,
                          const std::string& defaults_name, std::string& detail) {
  std::vector<std::string> lines;
  bool found_end = false;
  for (std::string line; rt::read_text_record(defaults_unit, line).ok();) {
    // Only the first 60 characters decide whether the line ends the group, so a "/" that first
    // appears in column 61 is not seen. The line itself is kept at full length.
    const std::string first60 = rt::fixed(line, 60);
    const std::string_view left = rt::trim(first60);
    if (!left.empty() && left.front() == '/') {
      found_end = true;
      break;
    }
    lines.push_back(line);
  }
  // Without an end line there is no place to append, so the file on disk is left as it was. Both
  // units are closed here, because the caller returns at once on false.
  if (!found_end) {
    (void)rt::close_unit(extension_unit);
    rt::write_list(print_unit, "ERROR: Error detected in read_default_values:");
    rt::write_list(print_unit, "No line starting with / ends the group in the defaults file " +
                                   std::string(rt::trim_right(defaults_name)));
    rt::write_list(print_unit, "The extension file cannot be merged");
    detail = "no line ending the group";
    (void)rt::close_unit(defaults_unit);
    return false;
  }
  for (std::string line; rt::read_text_record(extension_unit, line).ok();)
    lines.push_back(rt::fixed(line, 60));
  // The new end line comes after the extension assignments, which therefore lie inside the group.
  // For a name set in both files the extension value is read last and stays.
  lines.emplace_back("/");
  (void)rt::close_unit(extension_unit);
  (void)rt::close_unit(defaults_unit);
  // The defaults unit was closed just above because the same unit number now writes the file and
  // then reopens it for the namelist read. The merge is lasting: the file on disk keeps the added
  // lines after the run.
  if (!replace_with_lines(defaults_unit, defaults_name, lines) ||
      !open_old(defaults_unit, defaults_name)) {
    rt::write_list(print_unit, "ERROR: Error detected in read_default_values:");
    rt::write_list(print_unit, "The defaults file " + std::string(rt::trim_right(defaults_name)) +
                                   " cannot be rewritten");
    detail = "defaults file cannot be rewritten";
    return false;
  }
  return true;
}

// One answer line of at most 80 (or 200) characters; the end of the
// answers is an error of the dialogue.
std::string read_answer(int32_t input_unit, int32_t print_unit, size_t len) {
  std::string line;
  const rt::IoStatus st = rt::read_text_record(input_unit, line);
  if (!st.ok()) {
    rt::write_list(print_unit, "ERROR: Error detected in ask_mesh_parameters:");
    rt::write_list(print_unit, "No answer left to read on the input");
    support::error_stop();
  }
  // Fixed length pads a short answer with blanks, so callers test the trimmed length to recognise
  // an empty one.
  return rt::fixed(line, len);
}

}  // namespace

DefaultsReadResult read_default_values(int32_t print_unit, int32_t defaults_unit,
                                       int32_t extension_unit, const std::string& INPUT,
                                       std::string& OUTPUT, const std::string& extension_name,
                                       MeshParameters& p) {
  DefaultsReadResult result;
  // Must come before the read: a member that the group does not mention keeps the value set here.
  p.set_built_in_defaults();

  // Holds the name that really opened, with or without the suffix, since the merge has to rewrite
  // that same file.
  std::string opened = std::string(rt::trim_right(INPUT));
  if (!open_old(defaults_unit, opened)) {
    opened += ".inp";
    if (!open_old(defaults_unit, opened)) {
      result.error_flag = 1;
      return result;
    }
    if (OUTPUT == INPUT) {
      const std::string_view out = rt::trim_right(OUTPUT);
      // The stem is cut to 196 characters so that the 4 of ".inp" still fit in 200.
      OUTPUT =
          rt::fixed(std::string(out.substr(0, std::min<size_t>(out.size(), 196))) + ".inp", 200);
    }
  }

  // An extension file that cannot be opened is passed over without a message, and the defaults are
  // read unmerged. Only a failure during the merge itself is an error.
  if (rt::trimmed_length(extension_name) > 0 && open_old(extension_unit, extension_name)) {
    if (!merge_extension_file(print_unit, defaults_unit, extension_unit, opened, result.detail)) {
      result.error_flag = 1;
      return result;
    }
  }

  // The texts are read one character beyond their 200, so that a longer
  // name is refused instead of being cut without a word.
  const rt::Namelist nl = default_values_namelist(p, true, 201);
  const rt::NamelistStatus st = nl.read(defaults_unit);
  if (!st.ok()) {
    rt::write_list(print_unit, "Error in namelist");
    result.detail = st.message;
    // The offending line is added to the message only when the reader gives a line number above 0.
    if (st.line_number > 0)
      result.detail +=
          " (line " + std::to_string(st.line_number) + ": " + std::string(rt::trim(st.line)) + ")";
    rt::write_list(print_unit, result.detail);
    (void)rt::close_unit(defaults_unit);
    result.error_flag = 1;
    return result;
  }
  (void)rt::close_unit(defaults_unit);
  // FILPRE leaves room for the longest extension of the 200-character file names.
  for (const auto& [name, text, limit] : {std::tuple{"FILNAM", &p.FILNAM, size_t{200}},
                                          std::tuple{"FILPRE", &p.FILPRE, size_t{196}}}) {
    // The trimmed length counts, so trailing blanks do no harm. A FILPRE of 198 characters would
    // fit its member but is refused, as its limit is 196.
    if (rt::trimmed_length(*text) > limit) {
      rt::write_list(print_unit, "Error in namelist");
      result.detail =
          std::string(name) + " is longer than " + std::to_string(limit) + " characters";
      rt::write_list(print_unit, result.detail);
      result.error_flag = 1;
      return result;
    }
    *text = rt::fixed(*text, 200);
  }
  // Reached only when the read and the length checks have passed; the earlier error returns leave
  // the angles unconverted. An angle given as 90 becomes about 1.571, and built-in values go
  // through the same division.
  p.ROTZ /= deg_per_rad;
  p.TRIM /= deg_per_rad;
  p.HEEL /= deg_per_rad;
  return result;
}

int32_t ask_int_default(int32_t input_unit, int32_t print_unit, int32_t def) {
  std::string prompt = "/default=";
  rt::put_integer(prompt, def, 10);
  prompt += "/ ";
  rt::write_text_partial(print_unit, prompt);
  const std::string line = read_answer(input_unit, print_unit, 80);
  if (rt::trimmed_length(line) == 0) return def;
  int32_t v = 0;  // a lone "/" ends the list before any value and leaves 0
  // An answer that is not an integer falls back to the default without asking again, which keeps
  // the following answers in step with their prompts.
  if (!rt::read_list_from(line, v).ok()) return def;
  return v;
}

float ask_real_default(int32_t input_unit, int32_t print_unit, float def) {
  std::string prompt = "/default=";
  rt::put_real_g(prompt, def, 12, 4);
  prompt += "/ ";
  rt::write_text_partial(print_unit, prompt);
  const std::string line = read_answer(input_unit, print_unit, 80);
  // An empty answer returns def itself, not the rounded figure shown in the prompt, so accepting a
  // default loses no digits here.
  if (rt::trimmed_length(line) == 0) return def;
  float v = 0.0f;
  // Infinity and NaN may parse as reals but are treated like an unreadable answer, so they cannot
  // enter the parameters this way.
  if (!rt::read_list_from(line, v).ok() || !std::isfinite(v)) return def;
  return v;
}

std::string ask_text_default(int32_t input_unit, int32_t print_unit, const std::string& def) {
  std::string shown = rt::fixed(def, 60);
  // Index 56 is the 57th character. A text of 57 or more is shown as its first 56 characters and "
  // ...", 60 in all; one of 56 or fewer is shown whole.
  if (def.size() >= 57 && def[56] != ' ') shown.replace(56, 4, " ...");
  rt::write_text_record(print_unit, "/default=" + shown + "/");
  const std::string line = read_answer(input_unit, print_unit, 200);
  if (rt::trimmed_length(line) > 0) return line;
  // Both returns give 200 characters, whether the text came from the answer or from the default.
  return rt::fixed(def, 200);
}

namespace {

void say(int32_t unit, std::initializer_list<std::string_view> lines) {
  for (const auto l : lines) rt::write_list(unit, l);
}

// Angles are asked in degrees and kept in radians.
float ask_angle(int32_t in, int32_t out, float radians) {
  return ask_real_default(in, out, radians * deg_per_rad) / deg_per_rad;
}

}  // namespace

// Each prompt consumes one input record, so with prepared answers the order of the prompts is the
// format of the input. Adding, removing or moving a prompt shifts every later answer.
void ask_mesh_parameters(int32_t in, int32_t out, int32_t npatch, MeshParameters& p, MeshRun& run) {
  say(out, {"Give prefix for output files"});
  p.FILPRE = ask_text_default(in, out, p.FILPRE);
  say(out, {"Give draft at aft perpendicular"});
  p.DRAFTA = ask_real_default(in, out, p.DRAFTA);
  say(out, {"Give draft at fore perpendicular"});
  p.DRAFTF = ask_real_default(in, out, p.DRAFTF);
  say(out, {"The vessel may be offset from this position",
            "This offset is described by a mean vertical", "displacement and a mean trim",
            "Give mean vertical displacement:", "(positive value is upward, i.e. reduced draft)"});
  p.SINK = ask_real_default(in, out, p.SINK);
  say(out, {"Give mean horizontal displacement:", "(positive value is translation towards port)"});
  p.DY = ask_real_default(in, out, p.DY);
  say(out, {"Give mean rotation around z-axis (in degrees):"});
  p.ROTZ = ask_angle(in, out, p.ROTZ);
  say(out, {"Give mean trim (in degrees):", "(positive value is bow down)"});
  p.TRIM = ask_angle(in, out, p.TRIM);
  say(out, {"Give mean heel (in degrees):", "(positive value is starbord side down)"});
  p.HEEL = ask_angle(in, out, p.HEEL);
  say(out, {"Give transformation order", "0 = translate first, 1 = rotate first"});
  // The raw integer is kept in run as the next default, while the flag is true for 1 alone; an
  // answer of 2 means translate first.
  run.rotate_first_answer = ask_int_default(in, out, run.rotate_first_answer);
  p.ROTATE_FIRST = run.rotate_first_answer == 1;

  for (int32_t i = 1; i <= npatch && i <= max_patches; ++i) {
    std::string line = " Body part no.";
    rt::put_integer(line, i, 4);
    rt::write_list(out, line);
    say(out, {"Give no. of panels in longitudinal direction"});
    // A count of 0 takes the previous patch's count as its default. With NBX(1) answered as 20 and
    // NBX(2) still 0, patch 2 is offered 20, and patch 3 can inherit that in turn. Patch 1 has no
    // predecessor and is offered its own value.
    p.NBX(i) = ask_int_default(in, out, (p.NBX(i) == 0 && i > 1) ? p.NBX(i - 1) : p.NBX(i));
    say(out, {"Give no. of panels in girthwise direction"});
    p.NBZ(i) = ask_int_default(in, out, (p.NBZ(i) == 0 && i > 1) ? p.NBZ(i - 1) : p.NBZ(i));
    say(out, {"Bow and stern curve handling", "Give 1 if these can intersect other curves",
              "Give 0 if intersection is not to be allowed"});
    // No inheritance here, because 0 is a valid choice and does not mean "not set".
    p.END_CURVE_METHOD(i) = ask_int_default(in, out, p.END_CURVE_METHOD(i));
  }

  say(out, {"Give minimum number of panels across wake sheet", "(if any) (positive number)",
            "      or ", "The number of panels you want to enforce", "(negative number)",
            "The absolute value of this number will be", "the number of panels"});
  p.MINWK = ask_int_default(in, out, p.MINWK);
  say(out, {"Give minimum number of panels across rectangular", "sheets (if any)"});
  p.MINREC = ask_int_default(in, out, p.MINREC);
  say(out, {"Give the extension of the waterline as fraction", "of ship length",
            "At the stern the waterline will be extended only", "if there is no transom"});
  p.EXTEND = ask_real_default(in, out, p.EXTEND);
  say(out, {"Give the aspect ratio for the radial grid", "A smaller value will give a denser grid ",
            "in the radial direction"});
  p.SCRAD = ask_real_default(in, out, p.SCRAD);
  say(out, {"Give outer radius of mesh/total ship length"});
  p.RAD = ask_real_default(in, out, p.RAD);
  say(out,
      {"Give parameters for the radial forcing term in", "the Poisson equation.",
       "The term is given by", "    q(j) = -a*exp(-c(j-1))",
       "Decreasing c or increasing a will move ", "the gridlines towards the vessel.", "Give a:"});
  p.A = ask_real_default(in, out, p.A);
  say(out, {"Give c:"});
  p.C = ask_real_default(in, out, p.C);
  say(out, {"Give minimum aspect ratio", "If the largest aspect ratio of any panel",
            "in a mesh part is smaller than this value", "the entire part will be deleted",
            "The aspect ratio is defined as the area", "divided by the maximum diagonal squared"});
  p.MIN_ASPECT = ask_real_default(in, out, p.MIN_ASPECT);
  say(out, {"Give number of elements along waterlines", "for free surface mesh",
            "Give 0 if free surface nodes are to match", "nodes on hull"});
  p.NWL = ask_int_default(in, out, p.NWL);
  say(out, {"Apply Kutta conditions to wake sheet?", "Yes: Give 1", "No:  Give 0"});
  p.KUTTA = ask_int_default(in, out, p.KUTTA);
}

rt::IoStatus write_default_values(int32_t unit, const std::string& OUTPUT, MeshParameters& p) {
  rt::OpenSpec open_spec;
  open_spec.file = std::string(rt::trim_right(OUTPUT));
  open_spec.status = rt::FileStatus::Replace;
  // Returning before the angles are scaled leaves p untouched when the file cannot be opened.
  if (rt::IoStatus opened = rt::open_unit(unit, open_spec); !opened.ok()) return opened;
  // The scaling precedes the copy below so that the copy carries degrees. It is undone after the
  // write whether or not that succeeded, so p goes back to radians.
  p.ROTZ *= deg_per_rad;
  p.TRIM *= deg_per_rad;
  p.HEEL *= deg_per_rad;
  // The texts go out at 80 characters; the members keep their 200.
  MeshParameters shown = p;
  const rt::IoStatus written = default_values_namelist(shown, false, 80).write(unit);
  p.ROTZ /= deg_per_rad;
  p.TRIM /= deg_per_rad;
  p.HEEL /= deg_per_rad;
  const rt::IoStatus closed = rt::close_unit(unit);
  // The close is attempted in either case, but a write failure is reported in preference to a
  // close failure, being the earlier cause.
  return written.ok() ? closed : written;
}

}  // namespace tavik::mesh

#include "input/run_files.hpp"

#include <initializer_list>
#include <iostream>
#include <string_view>

#include "input/journal_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::input {

namespace {

bool names_a_file(std::string_view name) {
  const std::string_view t = rt::trim_right(name);
  return !t.empty() && t != "0";
}

struct FileList {
  std::vector<support::RunFile> files;
  void add(const char* member, std::string_view name,
           std::initializer_list<const char*> suffixes = {""}) {
    if (!names_a_file(name)) return;
    for (const char* suffix : suffixes)
      files.push_back({member, std::string(rt::trim_right(name)) + suffix});
  }
};

// The general-format motion file with ".mot" added when it has no such
// extension, as the prescribed-motion reader opens it.
std::string motion_file_base(std::string_view name) {
  std::string base(rt::trim_right(name));
  const std::string ext = base.size() >= 4 ? base.substr(base.size() - 4) : std::string();
  if (ext != ".mot" && ext != ".MOT") base += ".mot";
  return base;
}

}  // namespace

std::vector<support::RunFile> run_input_files(const TavikInp& inp) {
  FileList l;
  l.add("/INPUT", read_tavik_inp_state.input_file_name);
  l.add("FILE_SSG", inp.FILE_SSG);
  l.add("FILE_FS", inp.FILE_FS);
  l.add("FILE_DRYGEO", inp.FILE_DRYGEO);
  if (names_a_file(inp.FILEJOU))
    for (const std::string& name : journal_file_names(inp.FILEJOU))
      l.files.push_back({"FILEJOU", name});
  l.add("FILE_REG", inp.FILE_REG);
  l.add("FILE_MASS", inp.FILE_MASS);
  l.add("FILE_MTX", inp.FILE_MTX);
  l.add("FILE_APRS", inp.FILE_APRS);
  l.add("FILE_DRAG", inp.FILE_DRAG);
  l.add("FILE_WLDAT0", inp.FILE_WLDAT0);
  l.add("IWAVE_FILE", inp.IWAVE_FILE);
  l.add("IWAVELEV_FILE", inp.IWAVELEV_FILE);
  if (names_a_file(inp.FILEPMOT))
    l.add("FILEPMOT", motion_file_base(inp.FILEPMOT), {"", "_vel", "_acc"});
  l.add("FILE_FAUX", inp.FILE_FAUX);
  l.add("IROTAVOSEA_FILE", inp.IROTAVOSEA_FILE);
  l.add("FILEPMOT_VREM", inp.FILEPMOT_VREM);
  l.add("IWAVELEVVREM_FILE", inp.IWAVELEVVREM_FILE);
  l.add("FILE_FAUX_VREM", inp.FILE_FAUX_VREM);
  l.add("FILE_VREMWAVEHEADING", inp.FILE_VREMWAVEHEADING);
  l.add("FILE_VREMFORCELOCATIONS", inp.FILE_VREMFORCELOCATIONS);
  l.add("FILE_ROTAVOLOCATIONS", inp.FILE_ROTAVOLOCATIONS);
  l.add("FILEDLL", inp.FILEDLL);
  l.add("FILEPMOT_LF", f2t_options.FILEPMOT_LF);
  l.add("FILE_PILOT", inp.FILE_PILOT);
  for (int32_t i = 1; i <= static_cast<int32_t>(shared_input_arrays.FILE_SHAPE.size()); ++i)
    l.add("FILE_SHAPE", shared_input_arrays.FILE_SHAPE(i));
  // The frequency-to-time run's frequency-domain pressures and panel files.
  l.add("FILEPATH_F2TP", f2t_pressure_path.FILEPATH_F2TP, {".5p", ".5pr", ".5pd"});
  l.add("FILEPATH_GDF", shared_input_arrays.FILEPATH_GDF);
  l.add("FILEPATH_PNL", shared_input_arrays.FILEPATH_PNL);
  // The Morison beam model: the finite-element file of the top superelement.
  if (inp.MOR_TOPSEL != 0 && names_a_file(inp.MOR_PATH))
    l.files.push_back({"MOR_PATH", std::string(rt::trim_right(inp.MOR_PATH)) + "T" +
                                       std::to_string(inp.MOR_TOPSEL) + ".FEM"});
  return l.files;
}

std::vector<support::RunFile> f2t_output_files(const TavikInp& inp) {
  FileList l;
  l.add("FILEMOT", inp.FILEMOT, {"", "_vel", "_acc", "_drift"});
  l.add("FILEFRC", inp.FILEFRC, {"", "_faux"});
  l.add("FILEPR", inp.FILEPR, {"", "_geo", "Morison", "_geoMorison"});
  l.add("FILEPRESS", inp.FILEPRESS);
  l.add("SHIPPAR", inp.SHIPPAR);
  // Files of fixed name: the motion amplitudes and the total pressure forces.
  for (const char* name : {"motion.AMP", "HS.frc", "Diff.frc", "Radi.frc"})
    l.files.push_back({name, name});
  return l.files;
}

std::vector<support::RunFile> morison_only_output_files(const TavikInp& inp) {
  FileList l;
  l.add("FILEMOT", inp.FILEMOT, {"", "_vel", "_acc"});
  l.add("FILEFRC", inp.FILEFRC, {"", "_faux"});
  l.add("FILEPR", inp.FILEPR, {"Morison", "_geoMorison"});
  l.add("SHIPPAR", inp.SHIPPAR);
  return l.files;
}

void require_file_member(int32_t listing_unit, std::string_view routine, std::string_view member,
                         std::string_view name) {
  if (names_a_file(name)) return;
  const std::string lines[2] = {
      "ERROR: Error detected in " + std::string(routine) + ":",
      "The member " + std::string(member) + " names no file: give it in the run input."};
  bool listing_ok = rt::is_open(listing_unit);
  for (const std::string& l : lines) {
    std::cerr << l << "\n";
    if (listing_ok) listing_ok = rt::write_list(listing_unit, l).ok();
  }
  support::error_stop();
}

}  // namespace tavik::input

#include "solve/state/drag_boxes.hpp"

#include <cmath>
#include <string>

#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {
namespace {

struct Component {
  const char* name;
  float DragBox::*member;
};
constexpr Component components[] = {
    {"X_MIN", &DragBox::X_MIN}, {"X_CEN", &DragBox::X_CEN}, {"X_MAX", &DragBox::X_MAX},
    {"Y_MIN", &DragBox::Y_MIN}, {"Y_CEN", &DragBox::Y_CEN}, {"Y_MAX", &DragBox::Y_MAX},
    {"Z_MIN", &DragBox::Z_MIN}, {"Z_CEN", &DragBox::Z_CEN}, {"Z_MAX", &DragBox::Z_MAX},
    {"CDX", &DragBox::CDX},     {"CDY", &DragBox::CDY},     {"CDZ", &DragBox::CDZ},
    {"AX", &DragBox::AX},       {"AY", &DragBox::AY},       {"AZ", &DragBox::AZ},
};

[[noreturn]] void read_failed(int32_t unit, const rt::Namelist& nl, bool end_of_data) {
  (void)rt::write_list(unit, "ERROR: Error detected in 'get_namelist'");
  if (end_of_data) {
    (void)rt::write_list(unit, "An end-of-file or end-of-record error condition");
    (void)rt::write_list(unit, "ccured during reading.");
  } else {
    (void)rt::write_list(unit, "An error condition occurred during reading.");
  }
  (void)rt::write_list(unit, "The complete namelist follows:");
  (void)nl.write(unit);
  support::error_stop();
}

// The message unit (debug.log in the solver) refused a line.
[[noreturn]] void echo_failed() {
  (void)rt::write_list(6, "ERROR: Error detected in 'get_namelist'");
  (void)rt::write_list(6, "Not able to write the drag-box input to its message unit.");
  support::error_stop();
}

}  // namespace

rt::Namelist drag_inp_namelist(DRAG_INP& d) {
  rt::Namelist nl("DRAG_INP");
  nl.add("NDRAGBOX", d.NDRAGBOX);
  for (const Component& c : components) nl.add_component("DB", d.DB, c.name, c.member);
  return nl;
}

void get_namelist(int32_t message_unit, const std::string& file_name, DRAG_INP& boxes) {
  const std::string name(rt::trim_right(file_name));
  const int32_t unit = input::get_free_unit();
  if (!input::open_existing_for_reading(unit, name).ok()) {
    (void)rt::write_list(message_unit, "ERROR: Error detected in 'get_namelist'");
    (void)rt::write_list(message_unit, "Not able to open the drag-box file (FILE_DRAG): " + name);
    support::error_stop();
  }
  if (!rt::write_list(message_unit, "Reading namelist data from: " + name).ok()) {
    (void)rt::close_unit(unit);
    echo_failed();
  }
  boxes = DRAG_INP{};
  const rt::Namelist nl = drag_inp_namelist(boxes);
  const rt::NamelistStatus s = nl.read(unit);
  (void)rt::close_unit(unit);
  if (!s.ok()) read_failed(message_unit, nl, s.code == rt::IOSTAT_END || s.code == rt::IOSTAT_EOR);
  for (int32_t i = 1; i <= max_drag_boxes; ++i)
    for (const Component& c : components)
      if (!std::isfinite(boxes.DB(i).*c.member)) {
        (void)rt::write_list(message_unit, "ERROR: Error detected in 'get_namelist'");
        (void)rt::write_list(
            message_unit, "DB(" + std::to_string(i) + ")%" + c.name + " is not a finite number.");
        support::error_stop();
      }
  if (!nl.write(message_unit).ok()) echo_failed();
}

}  // namespace tavik::solve

#pragma once
// A sheet file the mesh program wrote, read back by the solver's reader
// (lengths kept, ALENGTH = 1) into a panel model sized from its own sheets.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "geometry/panel_arrays.hpp"
#include "geometry/sheet_file.hpp"
#include "mesh/sheet_writer.hpp"
#include "runtime/units.hpp"

namespace tavik::mesh::testing {

inline geometry::SheetFileModel read_back_sheet_file(const std::string& ssg, const SsgContents& c,
                                                     geometry::PANEL_ARRAYS& pa) {
  geometry::PanelModelSizes sizes;
  sizes.max_sheets = static_cast<int32_t>(c.sheets.size());
  for (const auto& s : c.sheets) {
    sizes.nodes += int64_t(s.N1 + 1) * (s.N2 + 1);
    sizes.positions += int64_t(s.N1 + 2) * (s.N2 + 2);
  }
  geometry::size_panel_arrays(pa, sizes);
  geometry::SheetFileModel model;
  rt::OpenSpec open_spec;
  open_spec.file = ssg;
  open_spec.status = rt::FileStatus::Old;
  EXPECT_TRUE(rt::open_unit(20, open_spec).ok());
  geometry::read_sheet_file({1.0f, false}, 20, model, pa);
  return model;
}

}  // namespace tavik::mesh::testing

#pragma once
// What the run's output keeps between its writes: the panel-data stream's
// header, the load files' units, the panel wave fields of the last output
// step, the output points' values and the VTF animation's file and scene. The solver's main routine
// owns one; tests build their own.

#include "solve/output/outpt_kinematics.hpp"
#include "solve/output/point_series.hpp"
#include "solve/output/sectional_load_files.hpp"
#include "solve/output/steering_output.hpp"
#include "solve/output/vtf/vtf_writer.hpp"
#include "solve/output/vtf_scenes.hpp"

namespace tavik::solve {

struct OutputState {
  PanelDataState panel_data;
  LoadFileUnits load_files;
  PanelWaveFields panel_wave_fields;
  OutputPointValues point_values;
  VtfWriterState vtf_writer;
  VtfSceneState vtf_scene;
};

}  // namespace tavik::solve

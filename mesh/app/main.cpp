// tavik_mesh: panel meshes of a hull and its free surface from patch curves.
#include "mesh/mesh_main.hpp"
#include "support/run/program_entry.hpp"

int main(int argc, char** argv) {
  return tavik::support::program_entry("YORL_MESH", argc, argv, tavik::mesh::mesh_main);
}

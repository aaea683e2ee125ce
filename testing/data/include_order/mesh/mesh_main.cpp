#include "geometry/vec3.hpp"
#include "setup/setup_main.hpp"

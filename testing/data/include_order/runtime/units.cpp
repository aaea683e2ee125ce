#include "runtime/text.hpp"
#include "geometry/vec3.hpp"

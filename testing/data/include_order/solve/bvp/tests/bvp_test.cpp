#include "solve/output/restart.hpp"

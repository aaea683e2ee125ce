#include "runtime/text.hpp"

#include "message.hpp"
#include <vector>

// printf into a std::string, for building one-line reasons.
#pragma once

#include <string>

#include "support/printf_like.h"

namespace imageio {

SUPPORT_PRINTF_LIKE(1, 2)
std::string Format(const char* format, ...);

}  // namespace imageio

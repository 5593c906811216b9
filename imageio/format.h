// printf into a std::string, for building one-line reasons.
#pragma once

#include <string>

namespace imageio {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string
Format(const char* format, ...);

}  // namespace imageio

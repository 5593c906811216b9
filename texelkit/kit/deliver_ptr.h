// Owning a container from C++ (the programs, plug-ins, tests and the
// library's own C++ code): a unique_ptr that releases it with DeleteDeliver
// on every path out of its scope. Not part of the C interface.
//
//   texelkit::DeliverPtr texture(CreateDeliver(header));
//   if (!texture) return nullptr;         // nothing to release
//   ...                                   // early returns release it
//   return texture.release();             // handed to the caller
#pragma once

#include <memory>

#include "texelkit/texelkit.h"

namespace texelkit {

struct DeliverDeleter {
  void operator()(DELIVER* deliver) const { DeleteDeliver(deliver); }
};

using DeliverPtr = std::unique_ptr<DELIVER, DeliverDeleter>;

}  // namespace texelkit

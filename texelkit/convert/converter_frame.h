// The frame that every one-step converter shares, and its three common
// shapes: a run of texels, rows of 4-bit texels read, rows of 4-bit texels
// written.
#pragma once

#include "texelkit/container/container.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/texelkit.h"

namespace texelkit {

// A new plain container of `type` made from the source by DeriveDeliver,
// filled by fill(source, result); null when DeriveDeliver fails (it prints
// why). The source is only read.
template <typename Fill>
inline DELIVER* DeriveAndFill(const DELIVER* source, TexelType type, Fill fill) {
  DELIVER* result = DeriveDeliver(source, type);
  if (result != nullptr) fill(*source, *result);
  return result;
}

// Between types of 8 bits or more: one run, texel by texel.
template <typename In, typename Out, typename Convert>
inline DELIVER* ConvertRun(const DELIVER* source, TexelType type, Convert convert) {
  return DeriveAndFill(source, type, [convert](const DELIVER& from, DELIVER& to) {
    MapRun<In, Out>(from.texels, to.texels, TexelCount(from), convert);
  });
}

// From a 4-bit type into a run of Out.
template <typename Out, typename Convert>
inline DELIVER* ConvertFromNibbles(const DELIVER* source, TexelType type, Convert convert) {
  return DeriveAndFill(source, type, [convert](const DELIVER& from, DELIVER& to) {
    UnpackNibbleRows<Out>(from.texels, to.texels, from.header->width, from.header->height, convert);
  });
}

// From a run of In into a 4-bit type.
template <typename In, typename Convert>
inline DELIVER* ConvertToNibbles(const DELIVER* source, TexelType type, Convert convert) {
  return DeriveAndFill(source, type, [convert](const DELIVER& from, DELIVER& to) {
    PackNibbleRows<In>(from.texels, to.texels, from.header->width, from.header->height, convert);
  });
}

}  // namespace texelkit

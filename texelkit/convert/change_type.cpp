// ChangeType and the route table: every pair of texel types is either one
// step apart or reached through one intermediate type, which is itself made
// by the same table, so a route is at most six steps long.
#include <cstdint>

#include "support/console.h"
#include "texelkit/convert/converters.h"
#include "texelkit/convert/routes.h"
#include "texelkit/kit/texel_types.h"
#include "texelkit/messages.h"
#include "texelkit/texelkit.h"

namespace texelkit {
namespace {

using Converter = DELIVER* (*)(const DELIVER* source);

// The edges of the graph: the one-step converters.
struct Edge {
  TexelType from;
  TexelType to;
  Converter convert;
};

constexpr Edge kEdges[] = {
    {I4, I8, I4ToI8},
    {I8, I4, I8ToI4},
    {I8, IA88, I8ToIA88},
    {I8, YUV, I8ToYUV},
    {IA31, IA44, IA31ToIA44},
    {IA31, IA88, IA31ToIA88},
    {IA44, IA31, IA44ToIA31},
    {IA44, IA88, IA44ToIA88},
    {IA88, I8, IA88ToI8},
    {IA88, IA31, IA88ToIA31},
    {IA88, IA44, IA88ToIA44},
    {IA88, RGBA8888, IA88ToRGBA8888},
    {IA88, CI4_IA, IA88ToCI4_IA},
    {IA88, CI8_IA, IA88ToCI8_IA},
    {RGBA5551, RGBA8888, RGBA5551ToRGBA8888},
    {RGBA5551, CI4_RGBA, RGBA5551ToCI4_RGBA},
    {RGBA5551, CI8_RGBA, RGBA5551ToCI8_RGBA},
    {RGBA8888, IA88, RGBA8888ToIA88},
    {RGBA8888, RGBA5551, RGBA8888ToRGBA5551},
    {RGBA8888, YUV, RGBA8888ToYUV},
    {YUV, I8, IA88ToI8},  // the high byte of a YUV texel is its Y
    {YUV, RGBA8888, YUVToRGBA8888},
    {CI4_RGBA, CI8_RGBA, CI4ToCI8},
    {CI4_RGBA, CI4_IA, CI4_RGBAToCI4_IA},
    {CI8_RGBA, RGBA5551, CI8_RGBAToRGBA5551},
    {CI8_RGBA, CI8_IA, CI8_RGBAToCI8_IA},
    {CI4_IA, CI8_IA, CI4ToCI8},  // keeps the palette type
    {CI4_IA, CI4_RGBA, CI4_IAToCI4_RGBA},
    {CI8_IA, IA88, CI8_IAToIA88},
    {CI8_IA, CI8_RGBA, CI8_IAToCI8_RGBA},
};

constexpr bool HasEdge(unsigned from, unsigned to) {
  for (const Edge& edge : kEdges) {
    if (edge.from == from && edge.to == to) return true;
  }
  return false;
}

Converter OneStep(TexelType from, TexelType to) {
  for (const Edge& edge : kEdges) {
    if (edge.from == from && edge.to == to) return edge.convert;
  }
  return nullptr;
}

// Cells of the route table besides an intermediate type.
constexpr std::uint8_t kSelf = 0xF0;    // source and target are the same type
constexpr std::uint8_t kDirect = 0xF1;  // the one-step converter applies

// Row: target type; column: source type. A type in a cell is the
// intermediate that the source is first brought to.
constexpr std::uint8_t kRoutes[TEXELKIT_TYPE_COUNT][TEXELKIT_TYPE_COUNT] = {
    // clang-format off
    //             I4        I8        IA31      IA44      IA88      RGBA5551  RGBA8888  YUV       CI4_RGBA  CI8_RGBA  CI4_IA    CI8_IA
    /* I4 */      {kSelf,    kDirect,  I8,       I8,       I8,       I8,       I8,       I8,       I8,       I8,       I8,       I8},
    /* I8 */      {kDirect,  kSelf,    IA88,     IA88,     kDirect,  YUV,      YUV,      kDirect,  YUV,      YUV,      IA88,     IA88},
    /* IA31 */    {IA88,     IA88,     kSelf,    kDirect,  kDirect,  IA88,     IA88,     IA88,     IA88,     IA88,     IA88,     IA88},
    /* IA44 */    {IA88,     IA88,     kDirect,  kSelf,    kDirect,  IA88,     IA88,     IA88,     IA88,     IA88,     IA88,     IA88},
    /* IA88 */    {I8,       kDirect,  kDirect,  kDirect,  kSelf,    RGBA8888, kDirect,  I8,       RGBA8888, RGBA8888, CI8_IA,   kDirect},
    /* RGBA5551 */{RGBA8888, RGBA8888, RGBA8888, RGBA8888, RGBA8888, kSelf,    kDirect,  RGBA8888, CI8_RGBA, kDirect,  CI8_RGBA, CI8_RGBA},
    /* RGBA8888 */{IA88,     IA88,     IA88,     IA88,     kDirect,  kDirect,  kSelf,    kDirect,  RGBA5551, RGBA5551, IA88,     IA88},
    /* YUV */     {I8,       kDirect,  I8,       I8,       I8,       RGBA8888, kDirect,  kSelf,    RGBA8888, RGBA8888, I8,       I8},
    /* CI4_RGBA */{CI4_IA,   CI4_IA,   CI4_IA,   CI4_IA,   CI4_IA,   kDirect,  RGBA5551, RGBA5551, kSelf,    RGBA5551, kDirect,  CI4_IA},
    /* CI8_RGBA */{CI8_IA,   CI8_IA,   CI8_IA,   CI8_IA,   CI8_IA,   kDirect,  RGBA5551, RGBA5551, kDirect,  kSelf,    CI4_RGBA, kDirect},
    /* CI4_IA */  {IA88,     IA88,     IA88,     IA88,     kDirect,  IA88,     IA88,     IA88,     kDirect,  IA88,     kSelf,    IA88},
    /* CI8_IA */  {IA88,     IA88,     IA88,     IA88,     kDirect,  IA88,     IA88,     IA88,     CI4_IA,   kDirect,  kDirect,  kSelf},
    // clang-format on
};

// Conversions on the route from `source` to `target`; 0 when the table has
// no converter for a step or the route does not end within `limit` steps.
constexpr unsigned StepsOfRoute(unsigned target, unsigned source, unsigned limit = 11) {
  const std::uint8_t cell = kRoutes[target][source];
  if (cell == kSelf || limit == 0) return 0;
  if (cell == kDirect) return HasEdge(source, target) ? 1 : 0;
  if (!HasEdge(cell, target)) return 0;
  const unsigned before = StepsOfRoute(cell, source, limit - 1);
  return before == 0 ? 0 : before + 1;
}

// Every route ends, and every step has its converter.
constexpr bool EveryRouteEnds() {
  for (unsigned target = 0; target < TEXELKIT_TYPE_COUNT; ++target) {
    for (unsigned source = 0; source < TEXELKIT_TYPE_COUNT; ++source) {
      if (kRoutes[target][source] == kSelf) {
        if (target != source) return false;
      } else if (StepsOfRoute(target, source) == 0) {
        return false;
      }
    }
  }
  return true;
}
static_assert(EveryRouteEnds());

// The line each routine prints when its own step fails.
constexpr support::Message kCannotMake[TEXELKIT_TYPE_COUNT] = {
    msg::kCannotMakeI4,       msg::kCannotMakeI8,       msg::kCannotMakeIA31,     msg::kCannotMakeIA44,
    msg::kCannotMakeIA88,     msg::kCannotMakeRGBA5551, msg::kCannotMakeRGBA8888, msg::kCannotMakeYUV,
    msg::kCannotMakeCI4_RGBA, msg::kCannotMakeCI8_RGBA, msg::kCannotMakeCI4_IA,   msg::kCannotMakeCI8_IA,
};

// One row of the route table, for the routine of `target`.
DELIVER* RouteTo(const DELIVER* deliver, TexelType target) {
  if (!IsDeliverUsable(deliver)) return nullptr;
  const TexelType source = GetFmtSizFromDeliver(deliver);
  if (source == target || source >= TEXELKIT_TYPE_COUNT) return nullptr;

  const std::uint8_t cell = kRoutes[target][source];
  DELIVER* result;
  TexelType from;
  if (cell == kDirect) {
    from = source;
    result = OneStep(from, target)(deliver);
  } else {
    // The intermediate is always made from the caller's own container.
    DELIVER* mid = RouteToType(deliver, cell);
    if (mid == nullptr) return nullptr;  // the deeper route has reported
    from = cell;
    result = OneStep(from, target)(mid);
    DeleteDeliver(mid);
  }
  // YUVToRGBA8888 failing is left without a line of its own.
  const bool silent = from == YUV && target == RGBA8888;
  if (result == nullptr && !silent) support::PutMessage(kCannotMake[target]);
  return result;
}

}  // namespace

DELIVER* RouteToI4(const DELIVER* deliver) { return RouteTo(deliver, I4); }
DELIVER* RouteToI8(const DELIVER* deliver) { return RouteTo(deliver, I8); }
DELIVER* RouteToIA31(const DELIVER* deliver) { return RouteTo(deliver, IA31); }
DELIVER* RouteToIA44(const DELIVER* deliver) { return RouteTo(deliver, IA44); }
DELIVER* RouteToIA88(const DELIVER* deliver) { return RouteTo(deliver, IA88); }
DELIVER* RouteToRGBA5551(const DELIVER* deliver) { return RouteTo(deliver, RGBA5551); }
DELIVER* RouteToRGBA8888(const DELIVER* deliver) { return RouteTo(deliver, RGBA8888); }
DELIVER* RouteToYUV(const DELIVER* deliver) { return RouteTo(deliver, YUV); }
DELIVER* RouteToCI4_RGBA(const DELIVER* deliver) { return RouteTo(deliver, CI4_RGBA); }
DELIVER* RouteToCI8_RGBA(const DELIVER* deliver) { return RouteTo(deliver, CI8_RGBA); }
DELIVER* RouteToCI4_IA(const DELIVER* deliver) { return RouteTo(deliver, CI4_IA); }
DELIVER* RouteToCI8_IA(const DELIVER* deliver) { return RouteTo(deliver, CI8_IA); }

DELIVER* RouteToType(const DELIVER* deliver, unsigned target) {
  using Routine = DELIVER* (*)(const DELIVER*);
  static constexpr Routine kRoutines[TEXELKIT_TYPE_COUNT] = {
      RouteToI4,       RouteToI8,  RouteToIA31,     RouteToIA44,     RouteToIA88,   RouteToRGBA5551,
      RouteToRGBA8888, RouteToYUV, RouteToCI4_RGBA, RouteToCI8_RGBA, RouteToCI4_IA, RouteToCI8_IA,
  };
  if (!IsDeliverUsable(deliver)) return nullptr;
  target &= 0xFFu;
  if (target >= TEXELKIT_TYPE_COUNT) return nullptr;
  return kRoutines[target](deliver);
}

}  // namespace texelkit

extern "C" TEXELKIT_API DELIVER* ChangeType(const DELIVER* deliver, unsigned type) {
  if (!IsDeliverUsable(deliver)) return nullptr;
  return texelkit::RouteToType(deliver, type);
}

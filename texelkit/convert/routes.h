// The conversion graph behind ChangeType: one routine per target type, and
// the dispatcher between them. Each takes a usable container and answers a new
// container of its type, made along the route table, or null: silently when
// the container already has that type or has none, otherwise after the
// failing step's messages and the route's own line. Every intermediate made on
// the way is released before the routine returns.
#pragma once

#include "texelkit/texelkit.h"

namespace texelkit {

// Null, without a message, for a target above 11 (only its low 8 bits count).
DELIVER* RouteToType(const DELIVER* deliver, unsigned target);

DELIVER* RouteToI4(const DELIVER* deliver);
DELIVER* RouteToI8(const DELIVER* deliver);
DELIVER* RouteToIA31(const DELIVER* deliver);
DELIVER* RouteToIA44(const DELIVER* deliver);
DELIVER* RouteToIA88(const DELIVER* deliver);
DELIVER* RouteToRGBA5551(const DELIVER* deliver);
DELIVER* RouteToRGBA8888(const DELIVER* deliver);
DELIVER* RouteToYUV(const DELIVER* deliver);
DELIVER* RouteToCI4_RGBA(const DELIVER* deliver);
DELIVER* RouteToCI8_RGBA(const DELIVER* deliver);
DELIVER* RouteToCI4_IA(const DELIVER* deliver);
DELIVER* RouteToCI8_IA(const DELIVER* deliver);

}  // namespace texelkit

// Size arithmetic on values that come from outside (file headers, caller
// parameters). Each helper answers false instead of wrapping around, so a size
// is proven to fit before anything is allocated or indexed with it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace support {

// *out = a * b, false when the product does not fit in T.
template <typename T>
[[nodiscard]] constexpr bool CheckedMul(T a, T b, T* out) {
  return !__builtin_mul_overflow(a, b, out);
}

// *out = a + b, false when the sum does not fit in T.
template <typename T>
[[nodiscard]] constexpr bool CheckedAdd(T a, T b, T* out) {
  return !__builtin_add_overflow(a, b, out);
}

}  // namespace support

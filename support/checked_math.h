// Size arithmetic on values that come from outside (file headers, caller
// parameters). Each helper answers false instead of wrapping around, so a size
// is proven to fit before anything is allocated or indexed with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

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

// *out = a * b + c, false when any step does not fit in T.
template <typename T>
[[nodiscard]] constexpr bool CheckedMulAdd(T a, T b, T c, T* out) {
  T product{};
  return CheckedMul(a, b, &product) && CheckedAdd(product, c, out);
}

// *out = value rounded up to a multiple of `multiple` (a power of two),
// false when the result does not fit in T.
template <typename T>
[[nodiscard]] constexpr bool CheckedRoundUp(T value, T multiple, T* out) {
  T sum{};
  if (!CheckedAdd(value, static_cast<T>(multiple - 1), &sum)) return false;
  *out = static_cast<T>(sum & ~static_cast<T>(multiple - 1));
  return true;
}

}  // namespace support

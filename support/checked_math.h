// Size arithmetic on values that come from outside (file headers, caller
// parameters). The checked helpers answer false instead of wrapping around,
// so a size is proven to fit before anything is allocated or indexed with it;
// the saturating ones stop at the largest value, for counts that are only
// compared afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

namespace support {

// *out = a * b, false when the exact product does not fit in *out's type.
template <typename A, typename B, typename T>
[[nodiscard]] constexpr bool CheckedMul(A a, B b, T* out) {
  return !__builtin_mul_overflow(a, b, out);
}

// *out = a + b, false when the exact sum does not fit in *out's type.
template <typename A, typename B, typename T>
[[nodiscard]] constexpr bool CheckedAdd(A a, B b, T* out) {
  return !__builtin_add_overflow(a, b, out);
}

// a * b, or UINT64_MAX when the product does not fit.
constexpr std::uint64_t SaturatingMul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return CheckedMul(a, b, &product) ? product : UINT64_MAX;
}

// a + b, or UINT64_MAX when the sum does not fit.
constexpr std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return CheckedAdd(a, b, &sum) ? sum : UINT64_MAX;
}

}  // namespace support

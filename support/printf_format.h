// The conversions of a printf format, read at compile time. A message has two
// forms (CP932 bytes and UTF-8 text): these checks make sure both take the
// same arguments, and that a call passes arguments of the kinds they take,
// as the compilers' own format checks do for a single string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace support::printf_format {

// What one argument must be, signedness aside (as -Wformat takes it).
enum class Kind : unsigned char { kNone, kInt, kLong, kLongLong, kDouble, kLongDouble, kString, kPointer };

// The kind of an integer type after the default argument promotions.
template <class T>
constexpr Kind IntegerKind() {
  using Unsigned = std::make_unsigned_t<T>;
  if constexpr (sizeof(T) < sizeof(int) || std::is_same_v<Unsigned, unsigned>) return Kind::kInt;
  if constexpr (std::is_same_v<Unsigned, unsigned long>) return Kind::kLong;
  if constexpr (std::is_same_v<Unsigned, unsigned long long>) return Kind::kLongLong;
  return Kind::kNone;
}

// The kind of an argument of type T as it reaches "...".
template <class T>
constexpr Kind KindOf() {
  using V = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<V, bool>) {
    return Kind::kInt;
  } else if constexpr (std::is_integral_v<V>) {
    return IntegerKind<V>();
  } else if constexpr (std::is_enum_v<V> && std::is_convertible_v<V, int>) {
    return IntegerKind<std::underlying_type_t<V>>();
  } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
    return Kind::kDouble;
  } else if constexpr (std::is_same_v<V, long double>) {
    return Kind::kLongDouble;
  } else if constexpr (std::is_pointer_v<V>) {
    return std::is_same_v<std::remove_cv_t<std::remove_pointer_t<V>>, char> ? Kind::kString : Kind::kPointer;
  } else {
    return Kind::kNone;
  }
}

// One conversion, '%' to its conversion letter.
struct Conversion {
  std::size_t end = 0;  // just past the letter
  Kind takes[3] = {};   // the arguments it takes: any '*' width and precision, then the value
  int count = 0;
  bool valid = false;  // a conversion printf defines ("%%" included)
};

enum class Length : unsigned char { kNone, kChar, kShort, kLong, kLongLong, kLongDouble, kSize, kMax, kDifference };

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\''; }

constexpr Kind IntegerOfLength(Length length) {
  switch (length) {
    case Length::kNone:
    case Length::kChar:
    case Length::kShort:
      return Kind::kInt;
    case Length::kLong:
      return Kind::kLong;
    case Length::kLongLong:
      return Kind::kLongLong;
    case Length::kSize:
      return IntegerKind<std::size_t>();
    case Length::kMax:
      return IntegerKind<std::intmax_t>();
    case Length::kDifference:
      return IntegerKind<std::ptrdiff_t>();
    case Length::kLongDouble:
      break;
  }
  return Kind::kNone;
}

// The kind the conversion `letter` with `length` takes; kNone when printf
// defines no such conversion (or it writes through its argument, as %n).
constexpr Kind ValueKind(char letter, Length length) {
  switch (letter) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return IntegerOfLength(length);
    case 'c':
      return length == Length::kNone ? Kind::kInt : Kind::kNone;
    case 's':
      return length == Length::kNone ? Kind::kString : Kind::kNone;
    case 'p':
      return length == Length::kNone ? Kind::kPointer : Kind::kNone;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      if (length == Length::kNone || length == Length::kLong) return Kind::kDouble;
      return length == Length::kLongDouble ? Kind::kLongDouble : Kind::kNone;
    default:
      return Kind::kNone;
  }
}

constexpr Length ReadLength(const char* format, std::size_t* at) {
  const char c = format[*at];
  const char next = c == '\0' ? '\0' : format[*at + 1];
  Length length = Length::kNone;
  std::size_t size = 1;
  if (c == 'h') {
    length = next == 'h' ? Length::kChar : Length::kShort;
    size = next == 'h' ? 2 : 1;
  } else if (c == 'l') {
    length = next == 'l' ? Length::kLongLong : Length::kLong;
    size = next == 'l' ? 2 : 1;
  } else if (c == 'L') {
    length = Length::kLongDouble;
  } else if (c == 'z') {
    length = Length::kSize;
  } else if (c == 'j') {
    length = Length::kMax;
  } else if (c == 't') {
    length = Length::kDifference;
  } else {
    size = 0;
  }
  *at += size;
  return length;
}

// Reads the conversion that starts at format[start] == '%'.
constexpr Conversion ReadConversion(const char* format, std::size_t start) {
  Conversion conversion;
  std::size_t at = start + 1;
  while (IsFlag(format[at])) ++at;
  if (format[at] == '*') {
    conversion.takes[conversion.count++] = Kind::kInt;
    ++at;
  }
  while (IsDigit(format[at])) ++at;
  if (format[at] == '.') {
    ++at;
    if (format[at] == '*') {
      conversion.takes[conversion.count++] = Kind::kInt;
      ++at;
    }
    while (IsDigit(format[at])) ++at;
  }
  const Length length = ReadLength(format, &at);
  const char letter = format[at];
  if (letter == '\0') {
    conversion.end = at;
    return conversion;
  }
  conversion.end = at + 1;
  if (letter == '%') {
    conversion.valid = conversion.end == start + 2;
    return conversion;
  }
  const Kind value = ValueKind(letter, length);
  conversion.takes[conversion.count++] = value;
  conversion.valid = value != Kind::kNone;
  return conversion;
}

constexpr bool Accepts(Kind wanted, Kind given) {
  return wanted == given || (wanted == Kind::kPointer && given == Kind::kString);
}

// Whether `format` is a printf format that takes exactly arguments of the
// types Args, in order.
template <class... Args>
constexpr bool Fits(const char* format) {
  constexpr Kind kGiven[] = {KindOf<Args>()..., Kind::kNone};
  constexpr std::size_t kCount = sizeof...(Args);
  std::size_t next = 0;
  std::size_t at = 0;
  while (format[at] != '\0') {
    if (format[at] != '%') {
      ++at;
      continue;
    }
    const Conversion conversion = ReadConversion(format, at);
    if (!conversion.valid) return false;
    for (int i = 0; i < conversion.count; ++i) {
      if (next == kCount || !Accepts(conversion.takes[i], kGiven[next])) return false;
      ++next;
    }
    at = conversion.end;
  }
  return next == kCount;
}

// Whether `a` and `b` hold the same conversions, character for
// character, in the same order (whatever text lies between them).
constexpr bool SameConversions(const char* a, const char* b) {
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    while (a[i] != '\0' && a[i] != '%') ++i;
    while (b[j] != '\0' && b[j] != '%') ++j;
    if (a[i] == '\0' || b[j] == '\0') return a[i] == b[j];
    const std::size_t aEnd = ReadConversion(a, i).end;
    const std::size_t bEnd = ReadConversion(b, j).end;
    if (aEnd - i != bEnd - j) return false;
    for (; i < aEnd; ++i, ++j) {
      if (a[i] != b[j]) return false;
    }
  }
}

}  // namespace support::printf_format

// One entry of a message table: the CP932 bytes printed everywhere, and the
// same text in UTF-8 for a UTF-8 terminal (support/console.h picks the form).
// Wherever a plain string is expected an entry stands for its bytes, so the
// reasons built from it and the tests that compare output keep the bytes.
#pragma once

#include <string>

#include "support/printf_format.h"

namespace support {

// Reached only while a table is compiled, when an entry's two forms differ
// in their printf conversions: the compiler names this function in its error.
inline void TheTwoFormsOfAMessageHoldDifferentConversions() {}

class Message {
 public:
  // `text` is the readable UTF-8 form, `bytes` the CP932 one, as a table
  // lists them.
  consteval Message(const char* text, const char* bytes) : text_(text), bytes_(bytes) {
    if (!printf_format::SameConversions(text, bytes)) TheTwoFormsOfAMessageHoldDifferentConversions();
  }

  constexpr const char* text() const noexcept { return text_; }
  constexpr const char* bytes() const noexcept { return bytes_; }
  constexpr operator const char*() const noexcept { return bytes_; }

  // As for a string literal: joining and comparing with strings use the bytes.
  friend std::string operator+(std::string left, const Message& right) { return left.append(right.bytes_); }
  friend std::string operator+(const Message& left, const std::string& right) { return left.bytes_ + right; }
  friend bool operator==(const std::string& left, const Message& right) { return left == right.bytes_; }

 private:
  const char* text_;
  const char* bytes_;
};

// Whether every byte of `text` is below 0x80: plain ASCII, whose CP932 bytes
// are the text itself.
constexpr bool IsAscii(const char* text) {
  for (; *text != '\0'; ++text) {
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  }
  return true;
}

}  // namespace support

// One entry of a plain-English table, whose rows are X(name, text): the text
// is both forms of the message, and the table does not compile while any
// entry holds a byte of 0x80 or more. A table of such rows is defined with
//   namespace tool::msg { TOOL_MESSAGES(SUPPORT_ASCII_MESSAGE) }
#define SUPPORT_ASCII_MESSAGE(name, text)                                                    \
  static_assert(::support::IsAscii(text), #name " is not plain ASCII: give it CP932 bytes"); \
  inline constexpr ::support::Message name{text, text};

// One entry of a mixed table, whose rows are X(name, text, bytes) for a text
// with CP932 bytes of its own and A(name, text) for a plain-ASCII one, whose
// text is written once (and checked as SUPPORT_ASCII_MESSAGE checks it). A
// table of such rows is defined with
//   namespace tool::msg { TOOL_MESSAGES(SUPPORT_MESSAGE, SUPPORT_ASCII_MESSAGE) }
#define SUPPORT_MESSAGE(name, text, bytes) inline constexpr ::support::Message name{text, bytes};
